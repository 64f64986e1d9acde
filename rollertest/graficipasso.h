#pragma once
// The result charts of a braking step: what each chart shows (series, axes, titles) computed
// from the step's sample store and results, the graph store the reports read, and the
// picture of a chart saved into the work folder for the printed report.
//
// The computation (CREA_GRAFICO) touches no widget: a chart is a plain record that the
// form draws with Qt Charts and that salvaImmagineGrafico renders offscreen.
//
// Kinds:  1 brake force of each wheel and the command force against time, up to the peak;
//         2 left force against right force, with the diagonal and the two imbalance limits;
//         3 brake force against command force (four-wheel-drive service steps).

#include "rollertest/dissimetria.h"
#include "rollertest/letturefreno.h"
#include "provacomune/traccia.h"
#include "stato/records.h"

#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class QChart;

// The charts of the test form that the step outcome and the keys fill.
enum class TGRAFICOPASSO {
    graficoFreno1,        // kind 1; the left run of a four-wheel-drive step
    graficofreno1_dx,     // kind 1, four-wheel drive: the right run
    graficoFreno2,        // kind 2
    graficoFreno3,        // kind 3
    graficoFrenoFinale1,  // the final chart view
    graficoFrenoFinale2,
    graficoFrenoFinale3,
};
constexpr int NUMEROGRAFICIPASSO = 7;
QString nomeGrafico(TGRAFICOPASSO grafico);

constexpr int SERIEGRAFICOPASSO = 6;

struct TSERIECURVA {
    QString legenda;
    bool attiva = true;
    bool asseDestro = false;   // measured on the right axis (command force in daN)
    bool soloPunti = false;    // drawn as marks (the largest-imbalance marker)
    std::vector<QPointF> punti;
};

struct TASSECURVA {
    double minimo = 0;
    double massimo = 0;
    bool automatico = false;   // range taken from the points shown
    bool visibile = true;
    QString titolo;
};

// One chart as shown: six series, three axes, a title. It keeps its state from one fill to
// the next, as a chart on the form does (a kind-3 fill of a step without its curves leaves
// the series as they were).
struct TCURVEGRAFICO {
    TGRAFICOPASSO grafico = TGRAFICOPASSO::graficoFreno1;
    int tipo = 0;              // the kind of the last fill (0: never filled)
    QString titolo;
    std::array<TSERIECURVA, SERIEGRAFICOPASSO> serie;
    TASSECURVA sinistro, destro, basso;
    // The picture of the last fill: file name without folder and its size in pixels.
    QString nomeImmagine;
    QSize dimensioneImmagine;
};

// A chart before its first fill (legends and axis titles of its kind, empty series).
TCURVEGRAFICO nuovaCurvaGrafico(TGRAFICOPASSO grafico);
// Every chart of the form before its first fill, in the order of TGRAFICOPASSO.
std::array<TCURVEGRAFICO, NUMEROGRAFICIPASSO> graficiIniziali();

// The picture's name: "grafico" + kind + "_" + axle + "_asse", "_staz" for a parking step,
// and for kind 1 of a four-wheel-drive vehicle "_sx" (graficoFreno1) or "_dx" (any other).
QString nomeImmagineGrafico(int tipoGrafico, int nasse, bool passoStazionamento, bool veicolo4wd,
                            TGRAFICOPASSO grafico);
// 500 x 250 for kind 2 of a vehicle without four-wheel drive, 350 x 250 otherwise.
QSize dimensioneImmagineGrafico(int tipoGrafico, bool veicolo4wd);
// The title of a step chart before the axle number (untranslated): service or parking,
// and for four-wheel drive the run's side. Empty for the final charts.
QString testoTitoloGrafico(TGRAFICOPASSO grafico, bool veicolo4wd, bool stazionamento);

// Peak of samples da..a of one series: running maximum from 0 and its index (0 when no
// sample rises above 0). Kind 1 takes a strictly greater sample, truncated (the first of
// equal maxima wins); kind 3 a greater or equal one, rounded (the last wins), but never a
// sample of 0, so an all-zero series has no peak for either kind.
struct TPICCO {
    int indice = 0;
    double valore = 0;
};
TPICCO piccoSerie(const TLETTUREFRENO& letture, int curva, int serie, int da, int a, bool ultimoDegliUguali);

// Passes (three unless told) of the running average x[m] := Trunc((x[m-1] + x[m]) / 2) for
// m = 2..p-1, the previous sample already smoothed. A sample equal to `intatto` (when given)
// keeps its value: the step's result force survives the smoothing of its own curve.
void smorzaSerie(TLETTUREFRENO& letture, int curva, int serie, int p, const double* intatto = nullptr,
                 int passate = 3);

// Builds charts of one step. It reads the step's sample store and results and writes the
// working copy (rebuilt from the store at every call, so smoothing never accumulates), the
// graph store and the braking-log lines.
class TCREAGRAFICO {
public:
    TCREAGRAFICO(const TLETTUREFRENO& lettureFreno, TLETTUREFRENO& lettureFreno2, telencodatigrafico& datigraficofreno,
                 tindicielencodatigrafico& indicielencodatigrafico);

    // ---- the step shown ----
    int PROVAINCORSO = 1;              // curve of the store and step of the plan
    bool passoStazionamento = false;   // the step is a parking-brake step
    int FRENOSX = 0, FRENODX = 0, PED1 = 0;   // the step's results (N)
    int i4wdsx = 0, i4wddx = 0;        // last samples before the braking of each run
    double maxFrenoSX = 0, maxFrenoDX = 0;    // largest forces of the runs (imbalance threshold)

    // ---- vehicle and limits ----
    bool VEICOLO4WD = false;
    int SOGLIADISSSERVIZIO = 0;
    int SOGLIADISSFRENOSTAZ = 0;
    // Points of the four-wheel-drive comparison tables of the imbalance chart.
    int capacita4wd = PUNTIMAXTABELLA;
    // Their matching makes one pass whatever the tables' lengths (interpolazione_freno).
    bool almenoUnPasso4wd = false;
    // The braking log gets the samples of a two-sided force chart.
    bool tracceDueRuote = true;
    // The imbalance chart of a two-sided run smooths both curves (two passes, the result
    // forces kept) before it takes its pairs, and marks the first pair of the largest
    // imbalance in percent (false: the recorded pairs, and the pair of the largest
    // difference in newton).
    bool dissimmetriaSmorzata = false;
    // The time axis of a two-sided force chart follows the left curve alone (false: it
    // spans every curve drawn, the right and the command force's too).
    bool tempoCurvaSinistra = false;
    // The command axis of the force-against-command chart ends at the largest command force
    // rounded to a whole daN (half to even), plus 2 (false: at that force as it stands, plus 2).
    bool comandoArrotondato = false;
    // The imbalance chart's diagonal and limit lines go to the graph store as well (false:
    // they are drawn only, and their channels of the store stay empty; the printed report
    // draws its own).
    bool lineeRiferimentoMemorizzate = true;

    // ---- sinks ----
    // The form's charts: the axis titles and legends a kind sets go on its step charts,
    // whatever chart is drawn. None: on the chart drawn when it is that step chart.
    std::array<TCURVEGRAFICO, NUMEROGRAFICIPASSO>* graficiForm = nullptr;
    std::function<QString(const QString&)> traduci;   // none: texts as given
    // Lines of the braking log (letturafrenata.log); none: not written.
    std::function<void(const QStringList& righe)> logFrenata;
    // LettureFrenoGrafico.log (debug only), errori.log and CALOCLODISS.log.
    TTRACCIA traccia;

    // Fills `grafico` with the chart of kind `tipoGrafico` (1 to 3; another kind changes
    // nothing) for axle `nasse`. `stazionamento` hides the command force of a two-wheel
    // kind-1 chart. `stampafile` does not change the result. Sets the picture's name and
    // size; the caller saves it.
    void CREA_GRAFICO(TCURVEGRAFICO& grafico, int tipoGrafico, int nasse, bool stampafile, bool stazionamento);

    // Graph of the store that a kind of this step fills: 3 (step - 1) + kind, from 1; 0
    // when it lies beyond the store.
    int numeroGrafico(int tipoGrafico) const;

private:
    QString tr(const QString& testo) const { return traduci ? traduci(testo) : testo; }
    void logIniziale(QStringList& righe) const;
    // The form's step chart `quale` (see graficiForm), or none.
    TCURVEGRAFICO* graficoPasso(TCURVEGRAFICO& disegnato, TGRAFICOPASSO quale) const;
    void tipo1DueRuote(TCURVEGRAFICO& g, bool stazionamento, QStringList& righe);
    void tipo1QuattroRuote(TCURVEGRAFICO& g);
    void tipo2(TCURVEGRAFICO& g);
    void tipo3(TCURVEGRAFICO& g);
    // A time sample in seconds to one decimal; unless told otherwise the largest in whole
    // seconds is kept for the time axis.
    double secondi(int serieTempo, int m, bool durata = true);
    // Graph store: the points of chart series s go to channel s of the step's graph.
    void memorizza(int tipoGrafico, int serie, const std::vector<QPointF>& punti);
    void memorizzaPunto(int tipoGrafico, int canale, int indice, const QPointF& p);
    // Stores the drawn points of a series, then adds its final point, which the store keeps
    // at the peak index in place of the point drawn there.
    void chiudiSerie(int tipoGrafico, int serie, std::vector<QPointF>& punti, int picco, const QPointF& finale);

    const TLETTUREFRENO& m_letture;
    TLETTUREFRENO& m_copia;
    telencodatigrafico& m_dati;
    tindicielencodatigrafico& m_indici;
    double m_durata = 0;   // largest time drawn, whole seconds
};

// ---- drawing ----

// Puts the chart's series, axes and titles into a Qt chart (replacing what it held).
void riempiChart(QChart& chart, const TCURVEGRAFICO& grafico);
// Renders the chart on white at its picture size and saves it as a BMP file at `percorso`
// (written whole: a temporary file then renamed), its header giving `dpi` dots per inch.
// False when the picture could not be saved.
bool salvaImmagineGrafico(const TCURVEGRAFICO& grafico, const QString& percorso, int dpi = 96);
