#pragma once
// The test plan of a roller brake test: one step per service-brake axle, each parking-brake
// axle's step right after its service step, with the operator's texts, the kind of command
// (lever or pedal), the wheels on the rollers and the parking flag of every test. The test
// form builds it once per test after the zeroing and walks it step by step.
//
// Plain data and one builder: no widget, no board. Texts marked "translated" go through the
// translator the caller gives (the main form's TRADUCI); without one they stay as written.

#include "provacomune/traduci.h"
#include "stato/records.h"

#include <QString>

#include <array>
#include <functional>

struct TPROGRAMMA;

// The plan and its cursor. Steps are numbered from 1 (index 0 unused). It is large (every
// test carries a result record): keep it in its owner, not on the stack.
struct TPIANOPROVE {
    std::array<TPROVEDAFARE, MAXPROVEDAFARE + 1> provedafare{};
    int TOTPROVEDAFARE = 0;    // tests of the plan: the last value of PROVATOTINCORSO
    int TOTPROVEPERASSE = 0;   // the same count, as the efficiency sums use it
    int PROVAINCORSO = 0;      // current step (1..numeroPassi)
    int PROVAPERASSE = 0;      // current test inside the step (1 or 2)
    int PROVATOTINCORSO = 0;   // running number of the test over the whole plan
    int NUMASSEINCORSO = 0;    // axle under test
    int numeroPassi = 0;       // steps built (a four-wheel-drive step holds two tests)

    // Step n (1..MAXPROVEDAFARE); throws std::out_of_range outside.
    TPROVEDAFARE& passo(int n) { return provedafare.at(static_cast<std::size_t>(n)); }
    const TPROVEDAFARE& passo(int n) const { return provedafare.at(static_cast<std::size_t>(n)); }
    // Test k (1..5) of step n; throws std::out_of_range outside.
    TPROVEPERASSE& prova(int n, int k) { return passo(n).PROVEPERASSE.at(static_cast<std::size_t>(k)); }
    const TPROVEPERASSE& prova(int n, int k) const { return passo(n).PROVEPERASSE.at(static_cast<std::size_t>(k)); }
    // The current test (PROVAINCORSO, PROVAPERASSE).
    const TPROVEPERASSE& provaCorrente() const { return prova(PROVAINCORSO, PROVAPERASSE); }
    // The step is a parking step: the flag of its first test.
    bool passoStazionamento(int n) const { return prova(n, 1).STAZIONAMENTO; }
};

// Outcome of the builder: valido False leaves the plan and the program state untouched and
// messaggio says why.
struct TESITOPIANO {
    bool valido = true;
    QString messaggio;
};

// Builds the plan of the vehicle under test (programma.VEICOLOINESAME) with the main form's
// parking flag programma.STAZIONAMENTO. FLAG_TEST_LIBERO_ASSE builds the free single-axle
// plan and marks the test unofficial with one axle. A vehicle whose parking axles name an
// axle it does not have, or that would need more than MAXPROVEDAFARE steps, is refused.
TESITOPIANO SettaggioTESTI(TPIANOPROVE& piano, TPROGRAMMA& programma, bool FLAG_TEST_LIBERO_ASSE,
                           const TTRADUCI& traduci = {});

// The operator's instruction and the command kind of a service step on axle d (the rule of
// the service command, the combined-brake condition of two-wheelers included). Four-wheel
// drive always reads the right lever when there are two levers.
struct TCOMANDO {
    QString TESTO3;
    QString TIPOCOMANDO;
};
TCOMANDO comandoServizio(const QString& FRENOSERVIZIO, const QString& IMPIANTOFRENOMOTO, int d,
                         bool quattroRuoteMotrici, const TTRADUCI& traduci = {});
