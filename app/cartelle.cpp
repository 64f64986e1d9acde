// Exchange, camera, motorcycle and weather folders.
#include "app/forminiziale.h"

void TFORMINIZIALE::cartelleAvvio() {}
