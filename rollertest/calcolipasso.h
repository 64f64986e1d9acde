#pragma once
// The computations of a measured step of the roller test: the four-wheel-drive curve cut,
// the tail hold and the largest left-right difference of the samples, the air-brake
// linearity and lines, the step's results (forces, efficiencies, parasitic forces,
// extrapolated forces, imbalance, command forces) and the validity of the braking.
// Called once per measured run, after the end-of-step computations.

#include "rollertest/dissimetria.h"
#include "provacomune/traccia.h"

#include <QString>

#include <functional>

struct TPROGRAMMA;
struct TPIANOPROVE;
struct TRISULTATIASSE;
struct TVALORICORSA;
class TLETTUREFRENO;
class TANELLOFRENATA;

// Validity code of a braking.
enum TVALIDITA : int {
    FRENATA_VALIDA = -1,
    PRESSIONE_NON_RAGGIUNTA = 0,   // below 30 % of the start-up maximum pressure
    VALORI_INSUFFICIENTI = 1,      // fewer than 40 force/pressure pairs
    LINEARITA_NON_CONFORME = 2,    // R² outside (0.8, 1]
};
// The message of the invalid-braking screen for a code; empty for a valid braking.
QString messaggioValidita(int V);

// How the computations treat the curves of an ordinary step (not four-wheel drive) and
// which imbalance they store for it on a car bench.
enum class TCURVAORDINARIA {
    // Every sample after the last one that reaches the side's maximum less 1 N is raised to
    // the maximum; the imbalance from the largest left-right difference of the samples.
    TenutaAlPicco,
    // The curves keep their recorded release; the imbalance from the largest difference.
    Registrata,
    // The curves end where the first of the two sides last reached its peak, both sides held
    // at their peaks there; the imbalance is the larger of the peaks' one and the largest
    // imbalance of a twice-smoothed copy of the curves (the running imbalance).
    TaglioAlPicco,
};

// What the computations work on. The form owns all of it; the references stay valid for
// the call.
struct TPASSO {
    TPASSO(const TPROGRAMMA& programma_, const TPIANOPROVE& piano_, TVALORICORSA& corsa_, TLETTUREFRENO& letture,
           TLETTUREFRENO& temp4wd, TLETTUREFRENO& letture2, TANELLOFRENATA& anello_, TRISULTATIASSE& R_)
        : programma(programma_), piano(piano_), corsa(corsa_), lettureFreno(letture), lettureFrenotemp4wd(temp4wd),
          lettureFreno2(letture2), anello(anello_), R(R_)
    {
    }

    const TPROGRAMMA& programma;    // bench, thresholds, vehicle under test
    const TPIANOPROVE& piano;       // PROVAINCORSO, PROVAPERASSE, NUMASSEINCORSO and the step's flags
    TVALORICORSA& corsa;            // the run's values; the four-wheel-drive cut corrects them
    TLETTUREFRENO& lettureFreno;    // the sample store; the tail hold raises the step's tail
    TLETTUREFRENO& lettureFrenotemp4wd;   // out: the corrected copy of a four-wheel-drive step
    TLETTUREFRENO& lettureFreno2;         // out: the copy the imbalance compared (four-wheel drive,
                                          // or the smoothed copy of TaglioAlPicco)
    TANELLOFRENATA& anello;         // the air-brake pairs; m and q are written
    TRISULTATIASSE& R;              // the step's results
    int curva = 0;                  // the step's curve in the store (the plan step; 0: PROVAINCORSO)
    bool latoDX = true;             // the step has a right wheel
    bool esegui_calcolo_dissimmetria_picco = false;   // imbalance from the peak forces only
    bool PRESSSXATTIVO = false;     // the left pressure sensor answered at start-up
    bool pedometroConfigurato = true;   // a command-force meter is configured
    TCURVAORDINARIA curvaOrdinaria = TCURVAORDINARIA::TenutaAlPicco;
    // The four-wheel-drive cut keeps the right run's command force at the peak of its cut
    // curve (the last sample that reaches it), not its highest.
    bool pedaleAlPiccoDestro4wd = false;
    // The two runs of a four-wheel-drive axle were merged already (at the end of the right
    // run): the copy and the run's values hold the cut curves.
    bool unione4wdFatta = false;
    int capacita4wd = PUNTIMAXTABELLA;  // points of the four-wheel-drive comparison tables
    bool almenoUnPasso4wd = false;      // their matching makes one pass whatever their lengths
    QString prefissoErrore4wd = QStringLiteral("Primo ciclo:");   // its failure's words in errori.log
    TTRACCIA traccia;
    // The braking log of the work folder (salva_log_frenata): the four-wheel-drive cut's
    // lines, always; none: they are not written.
    std::function<void(const QStringList& righe)> logFrenata;
    // An edition's own results of the step, written once the common ones are (before they
    // are logged); none: nothing more.
    std::function<void()> risultatiEdizione;
};

// The stage's outcome: the validity code and the linearity coefficients it judged.
struct TESITOPASSO {
    int V = FRENATA_VALIDA;
    double r2SX = 0, r2DX = 0;
};

TESITOPASSO calcoliPasso(TPASSO& p);

// Its stages, for the forms that run them on their own.

// Four-wheel-drive cut: when the right run reached a smaller command force than the left,
// both curves of the copy end at their first sample above it; the left results and the
// run's maxima come from the shortened curves, and the command force is the right run's
// (its highest, or with pedaleAlPiccoDestro4wd the one at its cut curve's peak).
void taglioCurve4wd(TPASSO& p);

// Tail hold of an ordinary step (every sample after the last one that reaches the side's
// maximum less 1 N is raised to the maximum; only with TCURVAORDINARIA::TenutaAlPicco) and
// the largest left-right difference over the samples where both sides are above a third of
// the larger maximum: corsa.deltaFrenoMAX.
void codaEDifferenza(TPASSO& p);

// Peak cut of an ordinary step and its running imbalance (TCURVAORDINARIA::TaglioAlPicco).
// With n the last sample: the last sample whose rounded force equals the side's truncated
// maximum is found for each side; from the earlier of the two up to n both sides read their
// truncated maxima and the curve ends at that sample (its fill index is lowered). A side
// whose maximum is not among its samples does not take part (neither side: nothing is
// cut). lettureFreno2 is then a copy whose left and then right series are smoothed twice
// from sample 2 to the last one (each sample not exactly at the side's maximum becomes the
// truncated mean of the one before, already smoothed, and itself). The result is the
// largest calcoloDissimetria of the smoothed pair over the samples where both exceed a third
// of the larger maximum, truncated (0 when none does).
int taglioEDissimetriaCorrente(TPASSO& p);

// The validity code of an air-brake braking: the run's largest pressure against 30 % of the
// start-up maximum, the number of pairs in the ring, then both R² within (0.8, 1].
int codiceValidita(double maxPressione, double pressioneMassimaRaggiunta, bool vettoreCompleto, int indice,
                   double r2SX, double r2DX);

// The imbalance FRENODISS of a car-bench (or truck-bench) ordinary step from its peaks and
// its largest difference (TenutaAlPicco, Registrata).
int dissimetriaPasso(bool bancoAutocarro, bool picco, int FRENOSX, int FRENODX, double deltaFrenoMAX,
                     double maxFrenoSX, double maxFrenoDX);
// The same with the running imbalance (TaglioAlPicco): from the peaks on a truck bench, the
// larger of the peaks' imbalance and the running one on the other benches.
int dissimetriaPassoCorrente(bool bancoAutocarro, int FRENOSX, int FRENODX, int dissimetriaCorrente);
