// The main form's factory-parameter command: the form lends its program state, the
// configuration row and its parameter store to the plain routine, and logs a failure.
#include "app/forminiziale.h"
#include "common/helpers.h"
#include "stato/valoridefault.h"
#include "store/dm.h"

#include <QDir>

bool TFORMINIZIALE::modelloQRV(const QString& numeroSerie)
{
    return ::modelloQRV(numeroSerie);
}

void TFORMINIZIALE::carica_valori_default(const QString& modellodefault, bool resetTuttiValori)
{
    const EsitoParametri esito = ::carica_valori_default(*this, DM ? &DM->CONFIGURAZIONE : nullptr, store(),
                                                         modellodefault, resetTuttiValori);
    // A store that cannot be written is logged rather than thrown to the caller: an
    // exception escaping into Qt's event loop would end the program.
    if (!esito)
        ScriviLog(EXE_DIR.isEmpty() ? QDir::currentPath() : EXE_DIR, "TARVISK.LOG", esito.errore);
}
