/*
 * Chooses the next axle from the current one, FRENOSTAZ and the finished step.
 */
#include "rollertest/tastiuk.h"

int asseDopoAvanzamentoUK(const TPIANOPROVE& piano, int passoFinito, const QString& FRENOSTAZ)
{
    if (piano.NUMASSEINCORSO != 1)
        return piano.NUMASSEINCORSO;
    if (!FRENOSTAZ.contains(QLatin1Char('1')))
        return 2;
    // A step outside the plan is not looked up; axle 1 stays.
    const bool finitoStaz = passoFinito >= 1 && passoFinito <= MAXPROVEDAFARE && piano.passoStazionamento(passoFinito);
    return finitoStaz ? 2 : 1;
}
