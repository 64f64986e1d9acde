#pragma once
// The final summary of a roller brake test as plain data: every cell of the car table or
// of the truck table with its text, whether it is shown and, for a judged cell, whether it
// passed; the totals and the overall verdict. The test form paints its labels from it, the
// result files and the reports read it: none of them reads a caption or a colour back.
//
// Built once the efficiencies are computed (CALCOLO_EFFICIENZA, CALCOLO_PEDOMETRO). The
// car summary also empties the side of a two- or three-wheeler that carried no wheel, in
// the results as in the table.

#include "provacomune/traduci.h"
#include "stato/records.h"

#include <QString>

#include <functional>
#include <vector>

struct TPROGRAMMA;
struct TRISULTATIASSETOTALE;

// How a cell is judged.
enum class TGIUDIZIO {
    NonGiudicato,   // plain cell
    Superato,       // green, white text
    NonSuperato,    // red, yellow text
};

struct TCELLA {
    QString testo;
    bool visibile = true;
    TGIUDIZIO giudizio = TGIUDIZIO::NonGiudicato;

    bool vuota() const { return testo.isEmpty(); }
    bool superata() const { return giudizio != TGIUDIZIO::NonSuperato; }
};

// One row of the truck table (service or parking axle).
struct TRIGAAUTOCARRO {
    int asse = 0;    // axle number
    int passo = 0;   // plan step the row comes from
    bool stazionamento = false;
    TCELLA lblAsse, massaSx, massaDx, massaTot, frenoSx, diss, frenoDx, effSx, effDx, ped, press, rrSX, rrDX;
};

struct TRIEPILOGOFINALE {
    bool compilato = false;      // built for this test
    bool autocarro = false;      // the truck table (else the car table)
    QString immagineVeicolo;     // vehicle picture of the data folder ("" none)

    // ---- car table: rows 1 and 2 (front axle step 1, rear axle step q) ----
    TCELLA PESO_SX1, FRENO_SX1, EFF_SX1, FRENO_DISS1, FRENO_DX1, EFF_DX1;
    TCELLA PESO_SX2, FRENO_SX2, EFF_SX2, FRENO_DISS2, FRENO_DX2, EFF_DX2;
    TCELLA TipoPed1, PED1, TipoPed2, PED2;
    // The parking command force where the summary shows it (hidden otherwise).
    TCELLA TipoPedStaz{QString(), false}, PEDSTAZ{QString(), false};
    // Parking rows (step p and step 4).
    TCELLA LABSTAZ, LbStaticText26;
    TCELLA FRENO_SXSTAZ, EFF_SXSTAZ, FRENO_DXSTAZ, EFF_DXSTAZ, FRENO_DISSSTAZ;
    TCELLA FRENO_SXSTAZ2, EFF_SXSTAZ2, FRENO_DXSTAZ2, EFF_DXSTAZ2, FRENO_DISSSTAZ2;
    bool PANELSTAZ = false;
    bool FRECCIASX = false, FRECCIADX = false;
    TCELLA PESOTOTALEN, PESOTOTALEKG;
    TCELLA EFFTOTALESERVIZIO, ESITOEFFSERVIZIO;
    TCELLA LABEFFTOTALESOCCORSO, EFFTOTALESOCCORSO, ESITOEFFSOCCORSO;
    TCELLA EFFTOTALESTAZ, ESITOEFFSTAZ;
    TCELLA EFFTOTALESTAZCOMB, ESITOEFFSTAZCOMB;
    TCELLA ESITOFINALE;
    // The ovality column of an edition that judges it (rows 1 and 2, left and right).
    bool colonnaOvalizzazione = false;
    TCELLA OVAL_SX1, OVAL_DX1, OVAL_SX2, OVAL_DX2;
    // The right wheel's load beside the left one's (a summary whose PESO_SX cells hold the
    // left wheel alone), in a column after the imbalance.
    bool colonnaPesoDestro = false;
    TCELLA PESO_DX1, PESO_DX2;

    // ---- truck table ----
    std::vector<TRIGAAUTOCARRO> righe;         // service rows, axle order
    std::vector<TRIGAAUTOCARRO> righeStaz;     // parking rows (at most five)
    TCELLA massaTotaleN, massaTotaleKg;
    TCELLA EFFTOTALESERVIZIOAUTOCARRO, EFFTOTALESERVIZIOESTRAUTOCARRO;
    TCELLA EFFTOTALESOCCORSOAUTOCARRO, EFFTOTALESOCCORSOESTRAUTOCARRO;
    TCELLA EFFTOTALESTAZAUTOCARRO, EFFTOTALESTAZCOMBAUTOCARRO;
    TCELLA ESITOFINALEAUTOCARRO;

    bool esito = true;   // the overall verdict: every judged cell passed
};

// The plan steps the car summary reads: rear service q, first parking p, third axle t.
struct TPASSIRIEPILOGO {
    int q = 2, p = 3, t = 3;
};
TPASSIRIEPILOGO passiRiepilogoAuto(const QString& FRENOSTAZ, bool STAZIONAMENTO);

// The car and motorcycle summary. Without `celleComando` (no pedal meter configured) the
// command-force cells are hidden. The empty side of a two- or three-wheeler is zeroed in
// RISULTATIVEICOLO. Both summaries show and judge the parking brake only where the test has
// a parking test (TPROGRAMMA::provaStazionamento).
TRIEPILOGOFINALE riepilogoFinaleAuto(TRISULTATIASSETOTALE& RISULTATIVEICOLO, const TPROGRAMMA& programma,
                                     bool celleComando, const TTRADUCI& traduci = {});
// The same reading the rear row from passi.q and the first parking row from passi.p (an
// edition that keeps its results otherwise than by plan step).
TRIEPILOGOFINALE riepilogoFinaleAuto(TRISULTATIASSETOTALE& RISULTATIVEICOLO, const TPROGRAMMA& programma,
                                     bool celleComando, const TPASSIRIEPILOGO& passi, const TTRADUCI& traduci = {});
// The overall verdict cell ("TEST POSITIVO" or "TEST NEGATIVO") and the summary's verdict.
void esitoFinaleRiepilogo(TRIEPILOGOFINALE& r, bool esito, const TTRADUCI& traduci = {});

// Where the truck summary's rows come from: the result entry of axle l's service test and
// of its parking test (0: none). Without them the rows follow the plan.
struct TELEMENTIAUTOCARRO {
    std::function<int(int asse)> servizio;
    std::function<int(int asse)> stazionamento;
};

// The truck summary: one row per axle, parking rows after their axles (at most five).
TRIEPILOGOFINALE riepilogoFinaleAutocarro(const TRISULTATIASSETOTALE& RISULTATIVEICOLO, const TPROGRAMMA& programma,
                                          const TTRADUCI& traduci = {}, const TELEMENTIAUTOCARRO& elementi = {});
