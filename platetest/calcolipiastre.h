#pragma once
// The computations of the plate test over its result records (one per run record of the
// plan, axle order): the command forces capped at the vehicle's limits, the left/right
// imbalance of the first three records, and the efficiencies of the whole vehicle into the
// program state. Repeated calls give the same results.

struct TPROGRAMMA;
struct TRISULTATIASSETOTALE;

// The test mode and configuration the computations read besides the program state.
struct TMODOCALCOLO {
    int TIPOPEDOMETRO = 0;     // 3: the two parking command forces are kept apart
    int TOTPROVEPERASSE = 0;   // records in use: NUMASSI + the parking axles
};

// Caps PED1 and PED2 of records 1..3.
void CALCOLA_PEDOMETRO(TRISULTATIASSETOTALE& RISULTATIVEICOLO, const TPROGRAMMA& programma, int TIPOPEDOMETRO);
// FRENODISS of records 1..3.
void CALCOLO_DISSIMMETRIA(TRISULTATIASSETOTALE& RISULTATIVEICOLO, const TPROGRAMMA& programma);
// The vehicle's efficiencies into programma. EFFTOTSERVIZIOESTRAPOLATE is computed anew
// every time (0 when extrapolated forces are not available).
// In its own namespace: the roller test's efficiencies have the same name and signature,
// and one program links both.
namespace piastre {
void CALCOLO_EFFICIENZA(const TRISULTATIASSETOTALE& RISULTATIVEICOLO, int TOTPROVEPERASSE, TPROGRAMMA& programma);
}
using piastre::CALCOLO_EFFICIENZA;

// The imbalance of two forces: |SX - DX| / max x 100, half down; 100 when both are <= 0.
int dissimmetriaPiastre(int FRENOSX, int FRENODX);
// Whole-number efficiency: quotient x 100, half down, limited to 99; 0 when peso <= 0.
int efficienzaPiastre(double forza, double peso);
// Decimals of the secondary efficiency: -1 (one decimal) when SOGLIAEFFSOCCORSO has a
// first decimal other than 0, else 0.
int decimaliSoccorso(double SOGLIAEFFSOCCORSO);
// The extrapolated forces can be used: not hydraulic, not mixed (the plates give no points
// of its force/pressure slope), the bench uses extrapolated forces, and the test measured a
// line pressure on some axle (PRESSIONEMASSIMA of a record of R above 0).
bool estrapolateDisponibili(const TPROGRAMMA& programma, const TRISULTATIASSETOTALE& R);
// Record of the second axle's service run for the efficiencies: 3 when FRENOSTAZ contains
// "1" and MONOASSE is set, else 2.
int recordSecondoAsse(const TPROGRAMMA& programma);
// Records 2 and 3 for the imbalance and the summaries: (second axle, parking), swapped
// when FRENOSTAZ contains "1" with STAZIONAMENTO and MONOASSE or RUOTAPERUOTA.
struct TRUOLIRECORD {
    int secondoAsse = 2;
    int stazionamento = 3;
};
TRUOLIRECORD ruoliRecord(const TPROGRAMMA& programma);
// A truck's records run axle by axle; whether axle `asse`'s service record is followed by a
// place for its parking record. The axle carries the parking brake (FRENOSTAZ) and either
// the parking test was asked for (its runs fill that place) or the multi-plate bench's
// truck analysis laid the results out (it keeps the place whether or not the parking test
// runs). A bench tested axle by axle without the parking test has no such place: its
// records are the axles one after the other.
bool stazionamentoDopoServizio(const TPROGRAMMA& programma, int asse);
// That layout's record of axle `asse`'s service run, or of its parking run: 0 for an axle
// without a parking place, outside the vehicle or past the ten records.
int recordAsseAutocarro(const TPROGRAMMA& programma, int asse, bool stazionamento);
