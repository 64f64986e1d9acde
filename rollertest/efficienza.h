#pragma once
// The vehicle's braking efficiencies from the per-step results of a brake test (service,
// rear axle of a motorcycle, parking, parking of a towing combination, secondary brake,
// and on truck benches the same from extrapolated forces against the declared mass), and
// the limiting of the recorded command forces to the thresholds of the command kind.
// Efficiency is a braking force over a weight force, times 100; declared masses in kg count
// as newton × 9.81. Every call recomputes from the results as they stand.

#include <QString>

#include <functional>

struct TPROGRAMMA;
struct TRISULTATIASSETOTALE;
struct VEICOLO;

// The plan step of axle `asse`'s service test: each axle with a tested parking brake is
// followed by its parking step.
int passoServizioAsse(const VEICOLO& v, bool STAZIONAMENTO, int asse);

// The result entries the totals read: entries 1..ultimo are summed, and axle d's service
// test is entry servizioAsse(d). The base edition follows its plan; an edition that keeps
// its results otherwise (by curve vector) gives its own.
struct TELEMENTIEFFICIENZA {
    int ultimo = 0;
    std::function<int(int asse)> servizioAsse;
};
// The plan's entries: 1..TOTPROVEPERASSE, each axle's service step by passoServizioAsse.
TELEMENTIEFFICIENZA elementiEfficienzaPiano(const TPROGRAMMA& programma, int TOTPROVEPERASSE);

// Writes EFFTOTSERVIZIO, EFFASSEPOSTERIORE (motorcycles), EFFTOTSERVIZIOESTRAPOLATE (truck
// benches with extrapolation), EFFTOTSTAZIONAMENTO, EFFTOTSTAZIONAMENTOCOMB (authorised to
// tow), EFFTOTSOCCORSO and EFFTOTSOCCORSOESTRAPOLATE of the program state from the results
// of steps 1..TOTPROVEPERASSE. A weight of 0 gives 0, never a division fault.
void CALCOLO_EFFICIENZA(const TRISULTATIASSETOTALE& RISULTATIVEICOLO, int TOTPROVEPERASSE, TPROGRAMMA& programma);
// The same over the entries `elementi` names (the second axle is servizioAsse(2)).
void CALCOLO_EFFICIENZA(const TRISULTATIASSETOTALE& RISULTATIVEICOLO, const TELEMENTIEFFICIENZA& elementi,
                        TPROGRAMMA& programma);

// Limits PED1 and PED2 of steps 1..TOTPROVEDAFARE to the threshold of their command: the
// parking threshold on parking steps, the pedal or lever threshold on service steps.
void CALCOLO_PEDOMETRO(TRISULTATIASSETOTALE& RISULTATIVEICOLO, int TOTPROVEDAFARE, const TPROGRAMMA& programma);

// Digits of the secondary-brake efficiency: 0 (whole percent) when the threshold formatted
// with one decimal ends in "0", else -1 (one decimal), as ARROTONDA_DECIMALI takes them.
int cifreSoccorso(double SOGLIAEFFSOCCORSO);
