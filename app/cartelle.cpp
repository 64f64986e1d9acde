// The main form's folder routines: the form lends its program state and the configuration
// row to the plain routines.
#include "app/forminiziale.h"
#include "stato/cartelle.h"
#include "store/dm.h"

void TFORMINIZIALE::cartelleMoto()
{
    if (DM)
        ::cartelleMoto(*this, DM->CONFIGURAZIONE);
}

void TFORMINIZIALE::cartelleAvvio()
{
    if (DM)
        ::cartelleAvvio(*this, DM->CONFIGURAZIONE);
}

void TFORMINIZIALE::cartelleApplicaConfigurazione()
{
    if (DM)
        ::cartelleApplicaConfigurazione(*this, DM->CONFIGURAZIONE);
}

void TFORMINIZIALE::cartelleConfigurazione()
{
    if (DM)
        ::cartelleConfigurazione(*this, DM->CONFIGURAZIONE);
}
