#include "rollertest/esitouk.h"

#include "instruments/risultatiasse.h"
#include "rollertest/pianouk.h"
#include "stato/programma.h"

#include <algorithm>

namespace {
constexpr int kUltimoVettoreUK = 4;
}

TELEMENTIEFFICIENZA elementiEfficienzaUK()
{
    return {kUltimoVettoreUK, [](int asse) { return indiceVettore_UK(asse, false); }};
}

void CALCOLO_EFFICIENZA_UK(const TRISULTATIASSETOTALE& R, TPROGRAMMA& programma)
{
    CALCOLO_EFFICIENZA(R, elementiEfficienzaUK(), programma);
}

void CALCOLO_PEDOMETRO_UK(TRISULTATIASSETOTALE& R, const TPROGRAMMA& programma)
{
    CALCOLO_PEDOMETRO(R, kUltimoVettoreUK, programma);
}

TRIEPILOGOPASSO CONTROLLO_ESITO_UK(const TPIANOPROVE& piano, TRISULTATIASSETOTALE& R, const TAVANZAMENTO& avanzamento,
                                   TPROGRAMMA& programma, int vettore, const TTRADUCI& traduci)
{
    TAVANZAMENTO a = avanzamento;
    a.giudicaComandiSempre = true;
    a.elemento = std::clamp(vettore, 1, kUltimoVettoreUK);
    a.elementi = elementiEfficienzaUK();
    return CONTROLLO_ESITO(piano, R, a, programma, traduci);
}

TPASSIRIEPILOGO passiRiepilogoUK(const QString& FRENOSTAZ, bool STAZIONAMENTO)
{
    TPASSIRIEPILOGO p = passiRiepilogoAuto(FRENOSTAZ, STAZIONAMENTO);
    p.q = indiceVettore_UK(2, false);
    p.p = FRENOSTAZ.contains(QLatin1Char('1')) && STAZIONAMENTO ? indiceVettore_UK(1, true) : indiceVettore_UK(2, true);
    return p;
}

TRIEPILOGOFINALE riepilogoFinaleAutoUK(TRISULTATIASSETOTALE& R, const TPROGRAMMA& programma, const TTRADUCI& traduci)
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    return riepilogoFinaleAuto(R, programma, true, passiRiepilogoUK(v.FRENOSTAZ, programma.STAZIONAMENTO), traduci);
}

// Mends a plainly wrong result: the base truck summary counts plan steps (the next element per axle, one
// more after a tested parking brake), which in this layout reads the first axle's parking
// vector (element 2, empty unless that brake is tested) as the second axle's service row and
// leaves the second axle's own results (element 3) out; the rows read each axle's service
// and parking vectors instead, the same elements the efficiency totals and the result file use.
TELEMENTIAUTOCARRO elementiAutocarroUK()
{
    return {[](int asse) { return indiceVettore_UK(asse, false); }, [](int asse) { return indiceVettore_UK(asse, true); }};
}

TRIEPILOGOFINALE riepilogoFinaleAutocarroUK(const TRISULTATIASSETOTALE& R, const TPROGRAMMA& programma,
                                            const TTRADUCI& traduci)
{
    return riepilogoFinaleAutocarro(R, programma, traduci, elementiAutocarroUK());
}
