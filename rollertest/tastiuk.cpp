#include "rollertest/tastiuk.h"

#include "rollertest/esitouk.h"

#include <algorithm>

int asseDopoAvanzamentoUK(const TPIANOPROVE& piano, int passoFinito, const QString& FRENOSTAZ)
{
    if (piano.NUMASSEINCORSO != 1)
        return piano.NUMASSEINCORSO;
    if (!FRENOSTAZ.contains(QLatin1Char('1')))
        return 2;
    const bool finitoStaz = passoFinito >= 1 && passoFinito <= MAXPROVEDAFARE && piano.passoStazionamento(passoFinito);
    return finitoStaz ? 2 : 1;
}

int vettorePassoUK(const TPIANOPROVE& piano, int passo, int NUMASSEINCORSO)
{
    const bool staz = passo >= 1 && passo <= MAXPROVEDAFARE && piano.passoStazionamento(passo);
    return vettoreAsseUK(NUMASSEINCORSO, staz);
}

int vettoreVistaFinaleUK(int quale, const QString& FRENOSTAZ)
{
    if (quale == 1)
        return vettoreAsseUK(1, false);
    if (quale == 2)
        return vettoreAsseUK(2, false);
    return vettoreAsseUK(FRENOSTAZ.contains(QLatin1Char('1')) ? 1 : 2, true);
}

bool disegnaForzeEDissimmetriaUK(int vettore)
{
    return vettore != 2 && vettore != 4;
}
