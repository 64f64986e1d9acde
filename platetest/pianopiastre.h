#pragma once
// The plan of a plate brake test: the braking runs the operator performs, grouped in plan
// entries of one or two runs, with the texts of each run, its parking flag and whether the
// plate photo follows it. Built once per test from the test mode of the vehicle entry and
// the vehicle record; a vehicle the plan or the summaries cannot hold is refused before
// anything is stored.
//
// The texts are stored as written; the form translates them when it shows them.

#include "provacomune/traduci.h"
#include "stato/records.h"

#include <QString>

#include <array>
#include <utility>

struct TPROGRAMMA;

struct TPIANOPIASTRE {
    std::array<TPROVEDAFARE, MAXPROVEDAFARE + 1> provedafare{};   // entries 1..10
    int numeroPassi = 0;       // entries made
    int TOTPROVEDAFARE = 0;    // runs of the whole plan
    int PROVAINCORSO = 1;      // entry
    int PROVAPERASSE = 1;      // run within the entry
    int PROVATOTINCORSO = 1;   // run over the whole plan
    int NUMASSEINCORSO = 1;    // axle in progress
    // Axle groups only: the group (1 or 2) whose axles each entry tests; 0 in other modes.
    std::array<int, MAXPROVEDAFARE + 1> gruppo{};

    // Entry n (1..10); throws std::out_of_range outside.
    TPROVEDAFARE& passo(int n) { return provedafare.at(static_cast<std::size_t>(n)); }
    const TPROVEDAFARE& passo(int n) const { return provedafare.at(static_cast<std::size_t>(n)); }
    TPROVEPERASSE& prova(int n, int k) { return passo(n).PROVEPERASSE.at(static_cast<std::size_t>(k)); }
    const TPROVEPERASSE& prova(int n, int k) const { return passo(n).PROVEPERASSE.at(static_cast<std::size_t>(k)); }

    // After a valid run: the next run; True when the plan is finished.
    bool avanza();

    // The axle group of entry n (1..10), 0 outside the axle-group mode or the plan.
    int gruppoAssi(int n) const { return n >= 1 && n <= MAXPROVEDAFARE ? gruppo.at(static_cast<std::size_t>(n)) : 0; }
    // The first and last axle a run of entry n brakes on a bench that records the whole
    // vehicle in one run (the multi-plate truck bench): every axle (1 to NUMASSI), or in the
    // axle-group mode those of the entry's group (1 to GRUPPOASSI1, or the others).
    std::pair<int, int> assiDelPasso(int n, int NUMASSI, int GRUPPOASSI1) const;
};

struct TESITOPIANOPIASTRE {
    bool valido = true;
    QString messaggio;   // why the plan was refused
};

// The axle groups typed in the vehicle entry, each a whole number (the plan checks that
// they make up the vehicle's axles). False with the groups untouched otherwise, and
// `errore` the conversion error of the first box that holds no whole number.
bool leggiGruppiAssi(const QString& testo1, const QString& testo2, int& GRUPPOASSI1, int& GRUPPOASSI2,
                     QString* errore = nullptr);

// The parking axles: distinct digits of axles 1..NUMASSI. An empty text is valid.
bool frenoStazValido(const QString& FRENOSTAZ, int NUMASSI);

// Builds the plan of programma.VEICOLOINESAME with the test-mode flags of programma
// (MONOASSE, GRUPPOASSI, LATOPERLATO, RUOTAPERUOTA, STAZIONAMENTO) and sets
// programma.TOTPROVEDAFARE; a vehicle without a parking-brake axle (FRENOSTAZ empty) gets
// no parking test, and programma.STAZIONAMENTO is cleared for it. A vehicle whose axles and
// parking axles the records, the summaries or the report cannot hold is refused with the
// reason. A refused plan leaves `piano` and `programma` untouched. In the axle-group mode
// group 1 holds axles 1..GRUPPOASSI1, group 2 the rest; each group's parking run follows
// its service run when the group holds a parking axle.
TESITOPIANOPIASTRE costruisciPianoPiastre(TPIANOPIASTRE& piano, TPROGRAMMA& programma, int GRUPPOASSI1 = 0,
                                          int GRUPPOASSI2 = 0);

// The summaries have rows for this many axles and parking axles.
constexpr int MAXASSIRIEPILOGO = 9;
constexpr int MAXASSISTAZRIEPILOGO = 5;
// The result records of a test (TRISULTATIASSETOTALE), one per axle and per parking axle.
constexpr int MAXRECORDRISULTATI = 10;
// The printed report of a vehicle of more than two axles (the truck report) has rows for
// this many axles.
constexpr int MAXASSIREFERTO = 6;
