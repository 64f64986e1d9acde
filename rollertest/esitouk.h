#pragma once
// The outcome, efficiency totals and final summaries of the UK roller test. The UK test
// keeps its results by curve vector rather than by plan step (indiceVettore_UK): 1 first
// axle service, 2 first axle parking, 3 second axle service, 4 second axle parking. These
// functions read the shared judgement and summaries of the base edition through that layout.

#include "provacomune/riepilogo.h"
#include "rollertest/efficienza.h"
#include "rollertest/esito.h"

struct TPROGRAMMA;
struct TRISULTATIASSETOTALE;

// The entries of the totals: 1 to 4, whatever the plan holds; axle d's service test is the
// service vector of d (the second axle is always entry 3).
TELEMENTIEFFICIENZA elementiEfficienzaUK();
// Efficiency totals and command-force bounds over entries 1 to 4.
void CALCOLO_EFFICIENZA_UK(const TRISULTATIASSETOTALE& RISULTATIVEICOLO, TPROGRAMMA& programma);
void CALCOLO_PEDOMETRO_UK(TRISULTATIASSETOTALE& RISULTATIVEICOLO, const TPROGRAMMA& programma);

// The partial summary of the step under the plan's cursor whose results are in `vettore`:
// the base judgement over the UK entries, the command forces judged whatever meter is
// configured. Efficiency labels are computed and judged always, shown only without a
// declared mass (PORTCOMP 0).
TRIEPILOGOPASSO CONTROLLO_ESITO_UK(const TPIANOPROVE& piano, TRISULTATIASSETOTALE& RISULTATIVEICOLO,
                                   const TAVANZAMENTO& avanzamento, TPROGRAMMA& programma, int vettore,
                                   const TTRADUCI& traduci = {});

// The entries of the car summary: the rear row from entry 3, the parking row from entry 4,
// or from entry 2 when the first axle's parking brake is tested.
TPASSIRIEPILOGO passiRiepilogoUK(const QString& FRENOSTAZ, bool STAZIONAMENTO);
// The final car summary with the command-force cells filled whatever meter is configured.
TRIEPILOGOFINALE riepilogoFinaleAutoUK(TRISULTATIASSETOTALE& RISULTATIVEICOLO, const TPROGRAMMA& programma,
                                       const TTRADUCI& traduci = {});
// The truck summary's rows by vector: each axle's service row and parking row.
TELEMENTIAUTOCARRO elementiAutocarroUK();
TRIEPILOGOFINALE riepilogoFinaleAutocarroUK(const TRISULTATIASSETOTALE& RISULTATIVEICOLO, const TPROGRAMMA& programma,
                                            const TTRADUCI& traduci = {});
