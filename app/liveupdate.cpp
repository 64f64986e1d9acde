// Live update and the update service.
#include "app/forminiziale.h"

void TFORMINIZIALE::rapportoAggiornamento() {}
