#pragma once
// The outcome of a roller-test step: which figures of the partial summary are shown, their
// captions "value(threshold)" and whether each passed, failed or is not judged. The test
// form paints the summary panel from this record; a test reads it directly.

#include "rollertest/efficienza.h"
#include "rollertest/piano.h"

#include <QString>

#include <optional>

struct TPROGRAMMA;
struct TRISULTATIASSETOTALE;

// The look of a value label.
enum class TASPETTO {
    Invariato,      // keeps the look it had
    Superato,       // green, white text
    NonSuperato,    // red, yellow text
    NonGiudicato,   // blue, caption emptied
};

// What to do with one label: unset fields leave it as it is.
struct TETICHETTA {
    std::optional<bool> visibile;
    std::optional<QString> testo;
    TASPETTO aspetto = TASPETTO::Invariato;
};

// The partial summary of a step, one entry per label (caption label, then value label).
struct TRIEPILOGOPASSO {
    bool aggiornato = false;   // False: the step still has a test to run; nothing changes
    bool esito = true;         // no judged figure failed
    TETICHETTA RIEPILOGO_EFFICIENZA, EFFICIENZA_SERV;
    TETICHETTA RIEPILOGO_DISSIMMETRIA, DISSIMMETRIA_ASSE;
    TETICHETTA RIEPILOGO_SOCCORSO, EFFICIENZA_SOCCORSO;
    TETICHETTA RIEPILOGO_EFFICIENZA_STAZIONAMENTO, EFFICIENZA_STAZ;
    TETICHETTA RIEPILOGO_EFFICIENZA_STAZIONAMENTO_COMB, EFFICIENZA_STAZ_COMB;
    TETICHETTA RIEPILOGO_DISSIMMETRIA_STAZ, DISSIMMETRIA_STAZ;
    TETICHETTA SFORZO1LABEL, SFORZO1;
    TETICHETTA SFORZO2LABEL, SFORZO2;
    TETICHETTA LB_OVALIZZAZIONE_SX, OVALIZZAZIONE_SX;
    TETICHETTA LB_OVALIZZAZIONE_DX, OVALIZZAZIONE_DX;
};

// The progress of the test the judgement needs besides the plan.
struct TAVANZAMENTO {
    int NUMASSIESEGUITI = 0;       // service steps completed before this one
    int NUMASSISTAZESEGUITI = 0;   // parking steps completed before this one
    bool latoDX = true;            // the step's axle has a right wheel
    int TIPOPEDOMETRO = 0;         // configured command-force meter (0: none)
    // The command forces are judged even without a meter (an edition's rule).
    bool giudicaComandiSempre = false;
    // The efficiency labels are shown whatever the declared mass (an edition's rule; else
    // a vehicle with a declared mass, PORTCOMP, leaves them as they were).
    bool efficienzeSempreVisibili = false;
    // An edition that keeps its results otherwise than by plan step: the result element
    // of the step (0: the plan step PROVAINCORSO) and the entries the totals and the
    // command-force bounds run over (none: the plan's).
    int elemento = 0;
    std::optional<TELEMENTIEFFICIENZA> elementi;
};

// The ovality labels of a partial summary (an edition that measures it): hidden on a step
// that is not its entry's last, shown and judged on a service step (above the limit fails;
// the right wheel only with `latoDX`, else it keeps its look), left hidden on a parking step.
void giudicaOvalizzazione(TRIEPILOGOPASSO& r, bool ultimoPasso, bool servizio, bool latoDX, int OVALIZZAZIONESX,
                          int OVALIZZAZIONEDX, int SOGLIAOVALIZZAZIONE);

// "value(threshold)".
QString valoreSoglia(int valore, int soglia);

// Judges the step PROVAINCORSO of the plan: recomputes the efficiencies into the program
// state (and limits the command forces) first, then judges against the thresholds.
TRIEPILOGOPASSO CONTROLLO_ESITO(const TPIANOPROVE& piano, TRISULTATIASSETOTALE& RISULTATIVEICOLO,
                                const TAVANZAMENTO& avanzamento, TPROGRAMMA& programma,
                                const TTRADUCI& traduci = {});
