// Application of the configured tester model.
#include "app/forminiziale.h"

void TFORMINIZIALE::APPLICA_CONFIGURAZIONE() {}
