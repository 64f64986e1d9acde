/*
 * Checks DM before its table, so a missing data module also gives null.
 */
#include "app/servizimaschera.h"

#include "store/dm.h"

const TDBTable* rigaConfigurazione()
{
    return DM && DM->CONFIGURAZIONE.active() ? &DM->CONFIGURAZIONE : nullptr;
}
