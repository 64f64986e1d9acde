// Start-up clean-ups, import of the legacy configuration file and the company data.
#include "app/forminiziale.h"

void TFORMINIZIALE::PULIZIA_FILE_LAVORO() {}
void TFORMINIZIALE::IMPORTA_CONFIG_INI() {}
void TFORMINIZIALE::ELIMINA_FILE_OBSOLETI() {}
void TFORMINIZIALE::CARICA_DATI_AZIENDALI_REGISTRO() {}
