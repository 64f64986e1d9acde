#include "app/servizimaschera.h"

#include "store/dm.h"

const TDBTable* rigaConfigurazione()
{
    return DM && DM->CONFIGURAZIONE.active() ? &DM->CONFIGURAZIONE : nullptr;
}

void leggiColonneComuni(TCONFIGPROVA& configurazione)
{
    const TDBTable* c = rigaConfigurazione();
    if (!c)
        return;
    configurazione.NUMPORTA = c->fieldByName("NUMPORTA").asInteger();
    configurazione.TIPOPEDOMETRO = c->fieldByName("TIPOPEDOMETRO").asInteger();
    configurazione.NUMPORTAPED = c->fieldByName("NUMPORTAPED").asInteger();
    configurazione.TIPOPFR = c->fieldByName("TIPOPFR").asString();
}
