#pragma once
// Load cells of one newton per count on both sides of the wire: the client's conversion
// and the simulated boards' cells, so a force sent by the simulator reads back unchanged.

#include "benchsim/controllerboard.h"
#include "instruments/connectscheda.h"

namespace testutil {

inline void celleUnitarie(TconnectScheda& c)
{
    c.NUMEROBIT = 5000;
    c.tensioneCellaPeso = c.tensioneCellaFreno = 1;
    c.sensCellaPeso = c.sensCellaFreno = 1;
    c.portataCellaPeso = c.portataCellaFreno = 1 / 9.81;
    c.numeroCellePeso = c.numeroCelleFreno = 1;
    c.guadagnoADC_PESO = c.guadagnoADC_FRENO = 1;
    c.fattoreCorrezzionePESO = c.fattoreCorrezzioneFRENO = 1;
    for (int i = 1; i <= 40; ++i)
        c.corrCH[i] = 1;
}

inline benchsim::Cella cellaUnitaria()
{
    benchsim::Cella k;
    k.numeroBit = 5000;
    k.tensione = 1;
    k.sensibilita = 1;
    k.portata = 1 / 9.81;
    k.numero = 1;
    k.guadagno = 1;
    return k;
}

} // namespace testutil
