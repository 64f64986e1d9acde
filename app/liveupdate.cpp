// Live update and the update service.
#include "app/forminiziale.h"
#include "platform/dialogs.h"

void TFORMINIZIALE::rapportoAggiornamento() {}

// The module registry entry the updater reads comes with the update service client.
void TFORMINIZIALE::registraModulo() {}

void TFORMINIZIALE::VERIFICA_AGGIORNAMENTO_MODULO(bool SHOW)
{
    // The update service client is not part of this version.
    if (SHOW)
        platform::messageBox(TRADUCI("Funzione non disponibile in questa versione."));
}
