#include "rollertest/consegnauk.h"

#include "stato/programma.h"

bool TCONSEGNAUK::stampa()
{
    if (programma.VEICOLOINESAME.CATEGORIA == QLatin1String("AUTOCARRO"))
        return referto.stampa(provaReferto());
    // The suspension report follows only a printed brake report.
    if (!TCONSEGNA::stampa())
        return false;
    if (imp.PROVASOSATTIVA)
        referto.stampaSospensioni(provaReferto());
    return true;
}
