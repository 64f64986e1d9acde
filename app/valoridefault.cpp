// The main form's factory-parameter command: the form lends its program state, the
// configuration row and its parameter store to the plain routine; a failure reaches the
// caller.
#include "app/forminiziale.h"
#include "stato/valoridefault.h"
#include "store/dm.h"
#include "store/parameterstore.h"

bool TFORMINIZIALE::modelloQRV(const QString& numeroSerie)
{
    return ::modelloQRV(numeroSerie);
}

void TFORMINIZIALE::carica_valori_default(const QString& modellodefault, bool resetTuttiValori)
{
    const EsitoParametri esito = ::carica_valori_default(*this, DM ? &DM->CONFIGURAZIONE : nullptr, store(),
                                                         modellodefault, resetTuttiValori);
    // A write the store refuses reaches the caller, never reported as done.
    if (!esito)
        throw ErroreParametri(esito.errore);
}
