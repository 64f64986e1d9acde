/*
 * Turns the stored brake samples of a test step into chart curves, keeps the points in the arrays
 * the report reads, shows the charts on the form and writes them as BMP pictures. The
 * TPROVARULLIBASE methods at the end set a chart's title, load a TCREAGRAFICO with the step's
 * results and settings and let it fill a TCURVEGRAFICO. That class works on a second sample store
 * refilled at each call, where peaks are searched before the samples are smoothed. The filled
 * chart then goes to salvaImmagineGrafico, which draws it through riempiChart, and to the view.
 * The picture's name and size are set by the filling, so saving must come after it.
 */
#include "rollertest/graficipasso.h"

#include "rollertest/dissimetria.h"
#include "rollertest/numeri.h"
#include "rollertest/provarullibase.h"
#include "vehicle/conversioni.h"

#include "common/helpers.h"

#include <QChart>
#include <QColor>
#include <QFont>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QSaveFile>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// Series of the sample store (see letturefreno.h).
constexpr int S1 = 1, S2 = 2, S3 = 3, S4 = 4, TEMPO = 5, TEMPODX = 6;
// Index 0 lies outside the counted run: memorizza writes from index 1, while memorizzaPunto can
// also reach index 0. This value is also the last index both may write.
constexpr int PUNTIMEMORIZZABILI = PUNTIGRAFICO - 1;   // points 1..2000 of a channel

const QString kCreaGrafico = QStringLiteral("Creazione grafico servizio 2wd :");

// Empties the points of series 0 up to and including ultima; legends, active flags and axes stay.
// A series above ultima keeps its old points, so each chart type passes the last series it refills
// or wants blank.
void svuota(TCURVEGRAFICO& g, int ultima)
{
    for (int s = 0; s <= ultima; ++s)
        g.serie[static_cast<std::size_t>(s)].punti.clear();
}

// Gives a reference into g, valid as long as g is. The index is not checked here; the callers use
// 0 to 5.
TSERIECURVA& serie(TCURVEGRAFICO& g, int s)
{
    return g.serie[static_cast<std::size_t>(s)];
}

} // namespace

// There is no default label, so a compiler that checks enum switches can report an enumerator left
// out. A value outside the enum ends in the empty string.
QString nomeGrafico(TGRAFICOPASSO grafico)
{
    switch (grafico) {
    case TGRAFICOPASSO::graficoFreno1: return QStringLiteral("graficoFreno1");
    case TGRAFICOPASSO::graficofreno1_dx: return QStringLiteral("graficofreno1_dx");
    case TGRAFICOPASSO::graficoFreno2: return QStringLiteral("graficoFreno2");
    case TGRAFICOPASSO::graficoFreno3: return QStringLiteral("graficoFreno3");
    case TGRAFICOPASSO::graficoFrenoFinale1: return QStringLiteral("graficoFrenoFinale1");
    case TGRAFICOPASSO::graficoFrenoFinale2: return QStringLiteral("graficoFrenoFinale2");
    case TGRAFICOPASSO::graficoFrenoFinale3: return QStringLiteral("graficoFrenoFinale3");
    }
    return {};
}

// Builds an empty chart with the legends, axes and ranges of its kind. The imbalance charts plot
// left force against right force; the others plot force against time, or against command force
// when sforzo is set.
TCURVEGRAFICO nuovaCurvaGrafico(TGRAFICOPASSO grafico)
{
    TCURVEGRAFICO g;
    g.grafico = grafico;
    const bool dissimmetria = grafico == TGRAFICOPASSO::graficoFreno2 || grafico == TGRAFICOPASSO::graficoFrenoFinale2;
    const bool sforzo = grafico == TGRAFICOPASSO::graficoFreno3 || grafico == TGRAFICOPASSO::graficoFrenoFinale3;
    if (dissimmetria) {
        const char* legende[] = {"R", "R 0", "R +", "R -", "", ""};
        for (int s = 0; s < SERIEGRAFICOPASSO; ++s)
            serie(g, s).legenda = QString::fromLatin1(legende[s]);
        // Series 4 holds the single marker pair. It is drawn as a dot, since a line through one
        // point would show nothing.
        serie(g, 4).soloPunti = true;
        // The two zeros are not a real range: with the automatic flag set, riempiChart takes the
        // limits from the points themselves.
        g.sinistro = {0, 0, true, true, QStringLiteral("Freno SX [N]")};
        g.basso = {0, 0, true, true, QStringLiteral("Freno DX [N]")};
        // With this flag off riempiChart creates no right axis at all, and the series are measured
        // on the left one.
        g.destro.visibile = false;
    } else {
        const char* legende[] = {"Freno SX", "Freno DX", "Forza Pedale SX", "Forza Pedale DX", "", ""};
        for (int s = 0; s < SERIEGRAFICOPASSO; ++s)
            serie(g, s).legenda = QString::fromLatin1(legende[s]);
        g.sinistro = {0, 5000, false, true, QStringLiteral("Freno [N]")};
        if (sforzo) {
            g.basso = {0, 100, false, true, QStringLiteral("Forza Pedale [daN]")};
            g.destro.visibile = false;
        } else {
            // Command forces go on the right axis because their scale, up to 100 daN, would be
            // lost against thousands of newtons on the left.
            serie(g, 2).asseDestro = serie(g, 3).asseDestro = true;
            g.basso = {0, 10, false, true, QStringLiteral("Tempo [s]")};
            g.destro = {0, 100, false, true, QStringLiteral("Forza Pedale [daN]")};
        }
    }
    // Series 5 starts switched off, and riempiChart skips inactive series.
    serie(g, 5).attiva = false;
    return g;
}

// The position in the array equals the enum value, which is why the rest of the code indexes the
// charts with the cast enumerator. The enumerators must therefore run from 0 without gaps.
std::array<TCURVEGRAFICO, NUMEROGRAFICIPASSO> graficiIniziali()
{
    std::array<TCURVEGRAFICO, NUMEROGRAFICIPASSO> g;
    for (int i = 0; i < NUMEROGRAFICIPASSO; ++i)
        g[static_cast<std::size_t>(i)] = nuovaCurvaGrafico(static_cast<TGRAFICOPASSO>(i));
    return g;
}

// Builds the picture's file name from the type, the axle and the suffixes. Type 1, axle 2,
// parking, four-wheel drive and graficoFreno1 give "grafico1_2_asse_staz_sx.bmp".
QString nomeImmagineGrafico(int tipoGrafico, int nasse, bool passoStazionamento, bool veicolo4wd,
                            TGRAFICOPASSO grafico)
{
    QString nome = QStringLiteral("grafico%1_%2_asse").arg(tipoGrafico).arg(nasse);
    if (passoStazionamento)
        nome += QStringLiteral("_staz");
    // The two halves of a four-wheel-drive axle are separate type 1 charts, so they need separate
    // files. A chart other than graficoFreno1 counts as the right half, the same choice as in
    // tipo1QuattroRuote.
    if (tipoGrafico == 1 && veicolo4wd)
        nome += grafico == TGRAFICOPASSO::graficoFreno1 ? QStringLiteral("_sx") : QStringLiteral("_dx");
    return nome + QStringLiteral(".bmp");
}

QSize dimensioneImmagineGrafico(int tipoGrafico, bool veicolo4wd)
{
    return tipoGrafico == 2 && !veicolo4wd ? QSize(500, 250) : QSize(350, 250);
}

// The text ends with a space because disegnaGrafici appends the axle number to it. The final
// charts get an empty string here: graficoFinale builds their titles.
QString testoTitoloGrafico(TGRAFICOPASSO grafico, bool veicolo4wd, bool stazionamento)
{
    const char* tipo = stazionamento ? "stazionamento" : "servizio";
    switch (grafico) {
    case TGRAFICOPASSO::graficoFreno1:
        // The second argument brings its own leading space, so a two-wheel-drive title has no
        // double space: "Grafico freni servizio asse " against "Grafico freni servizio sx asse ".
        return QStringLiteral("Grafico freni %1%2 asse ").arg(QLatin1String(tipo), veicolo4wd ? QStringLiteral(" sx") : QString());
    case TGRAFICOPASSO::graficofreno1_dx:
        return QStringLiteral("Grafico freni %1 dx asse ").arg(QLatin1String(tipo));
    case TGRAFICOPASSO::graficoFreno2:
        return QStringLiteral("Grafico dissimmetria freno %1 asse ").arg(QLatin1String(tipo));
    case TGRAFICOPASSO::graficoFreno3:
        return QStringLiteral("Grafico freno/sforzo %1 asse ").arg(QLatin1String(tipo));
    default:
        return {};
    }
}

// Finds the largest sample of a series between da and a, with its index. For 500, 800, 800 the
// strict comparison keeps index 2; with ultimoDegliUguali the later equal sample wins and the
// index is 3.
TPICCO piccoSerie(const TLETTUREFRENO& letture, int curva, int s, int da, int a, bool ultimoDegliUguali)
{
    TPICCO p;
    // Samples are numbered from 1, and a caller's end may lie past the store, so both ends are
    // clamped. If da ends up above a, the loop does not run and p keeps its initial state.
    da = std::max(da, 1);
    a = std::min(a, letture.campioniPerSerie());
    for (int m = da; m <= a; ++m) {
        const double v = letture.valore(curva, s, m);
        // The test for v > 0 keeps a run of zeros from carrying the index along when equal values
        // are accepted.
        if (ultimoDegliUguali ? v > 0 && v >= p.valore : v > p.valore) {
            p.valore = ultimoDegliUguali ? arrotondaInt(v) : troncaInt(v);
            p.indice = m;
        }
    }
    return p;
}

// Replaces each sample from 2 to p - 1 by the truncated mean of itself and the sample before it.
// With 100, 200, 400 and p = 4 one pass gives 100, 150, 275, and a second gives 100, 125, 200.
// Sample p is left alone, so passing a peak's index keeps the peak at full height. A sample equal
// to *intatto is not changed.
void smorzaSerie(TLETTUREFRENO& letture, int curva, int s, int p, const double* intatto, int passate)
{
    // p is an exclusive end, so one past the last sample is still a valid value.
    p = std::min(p, letture.campioniPerSerie() + 1);
    for (int passata = 0; passata < passate; ++passata) {
        for (int m = 2; m <= p - 1; ++m) {
            const double v = letture.valore(curva, s, m);
            if (intatto && v == *intatto)
                continue;
            // The sample at m - 1 has already been smoothed in this pass, so each result carries
            // part of all the samples before it. Reversing the loop would give a different curve.
            letture.imposta(curva, s, m, troncaInt((letture.valore(curva, s, m - 1) + v) / 2.0));
        }
    }
}

// ---- TCREAGRAFICO ----

TCREAGRAFICO::TCREAGRAFICO(const TLETTUREFRENO& lettureFreno, TLETTUREFRENO& lettureFreno2,
                           telencodatigrafico& datigraficofreno, tindicielencodatigrafico& indicielencodatigrafico)
    : m_letture(lettureFreno)
    , m_copia(lettureFreno2)
    , m_dati(datigraficofreno)
    , m_indici(indicielencodatigrafico)
{
}

// Each step owns three consecutive graph blocks, numbered from 1: step 1 has 1 to 3, and type 3 of
// step 2 is 3 * 1 + 3 = 6. Zero means there is no block, and the callers then store nothing.
int TCREAGRAFICO::numeroGrafico(int tipoGrafico) const
{
    const int g = 3 * (PROVAINCORSO - 1) + tipoGrafico;
    // The type is checked as well as the block number, because type 4 of step 1 would otherwise
    // land on block 4, which belongs to step 2.
    return g >= 1 && g <= BLOCCHIGRAFICO && tipoGrafico >= 1 && tipoGrafico <= 3 ? g : 0;
}

// Copies the points into a channel from index 1 and sets the channel's count. Points past
// PUNTIMEMORIZZABILI are dropped. Index 0 and older points beyond the new count stay in the array,
// so a reader has to go by the count.
void TCREAGRAFICO::memorizza(int tipoGrafico, int s, const std::vector<QPointF>& punti)
{
    const int g = numeroGrafico(tipoGrafico);
    if (g == 0 || s < 0 || s >= CANALIGRAFICO)
        return;
    auto& canale = m_dati[static_cast<std::size_t>(g - 1)][static_cast<std::size_t>(s)];
    const int n = std::min(static_cast<int>(punti.size()), PUNTIMEMORIZZABILI);
    for (int i = 0; i < n; ++i)
        canale[static_cast<std::size_t>(i + 1)] = {punti[static_cast<std::size_t>(i)].x(),
                                                   punti[static_cast<std::size_t>(i)].y()};
    // An empty vector gives a count of 0, which is how a channel is reset.
    m_indici[static_cast<std::size_t>(g - 1)][static_cast<std::size_t>(s)] = n;
}

// Closes a curve with the step's result. The points are stored before finale is appended, so the
// count leaves it out, and finale then overwrites the stored point at index picco. With picco = 40
// and 40 points, the drawn curve has 41 points, while the channel counts 40 and its fortieth is
// the result.
void TCREAGRAFICO::chiudiSerie(int tipoGrafico, int s, std::vector<QPointF>& punti, int picco, const QPointF& finale)
{
    memorizza(tipoGrafico, s, punti);
    punti.push_back(finale);
    memorizzaPunto(tipoGrafico, s, picco, finale);
}

// Writes one point without touching the channel's count; a caller that wants it counted must set
// the count itself. Index 0 is accepted here.
void TCREAGRAFICO::memorizzaPunto(int tipoGrafico, int canale, int indice, const QPointF& p)
{
    const int g = numeroGrafico(tipoGrafico);
    if (g == 0 || canale < 0 || canale >= CANALIGRAFICO || indice < 0 || indice > PUNTIMEMORIZZABILI)
        return;
    m_dati[static_cast<std::size_t>(g - 1)][static_cast<std::size_t>(canale)][static_cast<std::size_t>(indice)] = {
        p.x(), p.y()};
}

// Converts a sample's time from milliseconds to seconds, rounded to a tenth: 3449 ms gives 3.4. As
// a side effect, unless durata is false, it raises m_durata to the time in whole seconds, here 3,
// from which the time axis gets its end.
double TCREAGRAFICO::secondi(int serieTempo, int m, bool durata)
{
    const double t = m_copia.valore(PROVAINCORSO, serieTempo, m);
    if (durata)
        m_durata = std::max(m_durata, std::nearbyint(t / 1000.0));
    return std::nearbyint(t / 100.0) / 10.0;
}

// Runs before any smoothing, so the lines show the samples as they were recorded.
void TCREAGRAFICO::logIniziale(QStringList& righe) const
{
    const int k = PROVAINCORSO;
    righe << QString(37, QLatin1Char('*')) + QStringLiteral("CREAGRAFICO") + QString(47, QLatin1Char('*'));
    righe << QStringLiteral("I4WDSX :") + QString::number(i4wdsx);
    // The reading index stands one past the last sample, hence the - 1 here and wherever a run's
    // length is taken from it.
    for (int m = 1; m <= m_copia.indiceLettureSX(k) - 1; ++m)
        righe << QStringLiteral("Valore frenata in creagrafico :") + testoBreve(m_copia.valore(k, S1, m));
    righe << QStringLiteral("I4WDDX :") + QString::number(i4wddx);
    for (int m = 1; m <= m_copia.indiceLettureDX(k) - 1; ++m)
        righe << QStringLiteral("Valore frenata in creagrafico :") + testoBreve(m_copia.valore(k, S3, m));
}

void TCREAGRAFICO::CREA_GRAFICO(TCURVEGRAFICO& grafico, int tipoGrafico, int nasse, bool /*stampafile*/,
                                bool stazionamento)
{
    if (tipoGrafico < 1 || tipoGrafico > 3)
        return;
    // The working copy is rebuilt from the store, so two calls draw the same curves.
    m_copia = m_letture;
    // Reset for each chart, since secondi can only raise it: a longer curve drawn earlier would
    // otherwise stretch this time axis.
    m_durata = 0;
    QStringList righe;
    logIniziale(righe);

    // Axis titles and legends go on the step charts of the kind, whatever chart was drawn
    // (a final chart keeps its design texts).
    const auto titolaForze = [this](TCURVEGRAFICO* g, bool tempo) {
        // graficoPasso gives null when there is no array of form charts and the chart being drawn
        // is a different one.
        if (!g)
            return;
        g->sinistro.titolo = tr(QStringLiteral("Freno [N]"));
        if (tempo) {
            g->destro.titolo = tr(QStringLiteral("Forza Pedale [daN]"));
            g->basso.titolo = tr(QStringLiteral("Tempo [s]"));
        } else {
            g->basso.titolo = tr(QStringLiteral("Forza Pedale [daN]"));
        }
        serie(*g, 0).legenda = tr(QStringLiteral("Freno SX"));
        serie(*g, 1).legenda = tr(QStringLiteral("Freno DX"));
    };
    switch (tipoGrafico) {
    case 1:
        if (VEICOLO4WD)
            tipo1QuattroRuote(grafico);
        else
            tipo1DueRuote(grafico, stazionamento, righe);
        titolaForze(graficoPasso(grafico, TGRAFICOPASSO::graficoFreno1), true);
        titolaForze(graficoPasso(grafico, TGRAFICOPASSO::graficofreno1_dx), true);
        break;
    case 2:
        tipo2(grafico);
        if (TCURVEGRAFICO* g = graficoPasso(grafico, TGRAFICOPASSO::graficoFreno2)) {
            g->sinistro.titolo = tr(QStringLiteral("Freno SX [N]"));
            g->basso.titolo = tr(QStringLiteral("Freno DX [N]"));
        }
        break;
    default:
        // In a four-wheel-drive curve channels S2 and S4 hold command forces, which tipo3 plots
        // against. In a two-wheel-drive curve S2 is the right wheel's force, so the chart would
        // make no sense there.
        if (VEICOLO4WD && !passoStazionamento)
            tipo3(grafico);
        titolaForze(graficoPasso(grafico, TGRAFICOPASSO::graficoFreno3), false);
        break;
    }
    grafico.tipo = tipoGrafico;
    // The name follows the passoStazionamento member, not the stazionamento argument.
    grafico.nomeImmagine = nomeImmagineGrafico(tipoGrafico, nasse, passoStazionamento, VEICOLO4WD, grafico.grafico);
    grafico.dimensioneImmagine = dimensioneImmagineGrafico(tipoGrafico, VEICOLO4WD);
    if (logFrenata)
        logFrenata(righe);
}

// Finds the chart whose texts are to be changed. With graficiForm set it is the form's own chart,
// even if another is being drawn; without it, the drawn chart qualifies if it is the one asked
// for. The pointer refers to existing charts and passes no ownership.
TCURVEGRAFICO* TCREAGRAFICO::graficoPasso(TCURVEGRAFICO& disegnato, TGRAFICOPASSO quale) const
{
    if (graficiForm)
        return &(*graficiForm)[static_cast<std::size_t>(quale)];
    return disegnato.grafico == quale ? &disegnato : nullptr;
}

// Draws both wheels' forces against time, each up to its own peak, and the command force up to the
// later of the two peaks. Samples after the peak, the release, are not drawn.
void TCREAGRAFICO::tipo1DueRuote(TCURVEGRAFICO& g, bool stazionamento, QStringList& righe)
{
    const int k = PROVAINCORSO;
    const int n = m_copia.indiciLetture(k) - 1;
    if (tracceDueRuote)
        righe << kCreaGrafico + QString::number(n + 1);
    svuota(g, 5);
    // Whether the command curve is visible follows the argument, while its points further down are
    // filled according to passoStazionamento.
    serie(g, 2).attiva = !stazionamento;
    serie(g, 3).attiva = false;

    // The peaks are taken from the raw samples first, because their indexes tell smorzaSerie where
    // to stop.
    const TPICCO sx = piccoSerie(m_copia, k, S1, 1, n, false);
    const TPICCO dx = piccoSerie(m_copia, k, S2, 1, n, false);
    const TPICCO ped = piccoSerie(m_copia, k, S3, 1, n, false);
    const double frenoSX = FRENOSX, frenoDX = FRENODX;
    // Smoothing ends just before the peak, and a sample equal to the step's result force is kept,
    // so both heights survive on the curve.
    smorzaSerie(m_copia, k, S1, sx.indice, &frenoSX);
    smorzaSerie(m_copia, k, S2, dx.indice, &frenoDX);
    smorzaSerie(m_copia, k, S3, ped.indice);

    // The last sample drawn of a side: its peak.
    const auto ultimo = [](const TPICCO& p) { return p.indice; };
    auto& s0 = serie(g, 0).punti;
    for (int m = 1; m <= ultimo(sx); ++m) {
        if (tracceDueRuote)
            righe << QStringLiteral("Creazione grafico servizio 2wd : FSX:") + testoBreve(m_copia.valore(k, S1, m));
        s0.emplace_back(secondi(TEMPO, m), m_copia.valore(k, S1, m));
    }
    auto& s1 = serie(g, 1).punti;
    for (int m = 1; m <= ultimo(dx); ++m) {
        if (tracceDueRuote)
            righe << QStringLiteral("Creazione grafico servizio 2wd : FDX:") + testoBreve(m_copia.valore(k, S2, m));
        // With tempoCurvaSinistra the right curve leaves m_durata alone. With a left peak at 4 s
        // and a right peak at 6 s the axis ends at 6 s instead of 8 s.
        s1.emplace_back(secondi(TEMPO, m, !tempoCurvaSinistra), m_copia.valore(k, S2, m));
    }
    memorizza(1, 0, s0);
    memorizza(1, 1, s1);

    // The time axis ends two seconds after the last time drawn (of the left curve alone
    // where the edition says so).
    if (!passoStazionamento) {
        // The command force belongs to both wheels, so its curve has to reach the later peak.
        // Dividing by 10 turns newtons into the daN of the right axis.
        const int fine = std::max(sx.indice, dx.indice);
        auto& s2 = serie(g, 2).punti;
        for (int m = 1; m <= fine; ++m)
            s2.emplace_back(secondi(TEMPO, m, !tempoCurvaSinistra), m_copia.valore(k, S3, m) / 10.0);
        chiudiSerie(1, 2, s2, fine, QPointF(secondi(TEMPO, fine, !tempoCurvaSinistra), PED1 / 10.0));
    }

    g.sinistro.minimo = 0;
    // The 500 N on top leave room above the higher of the two peaks.
    g.sinistro.massimo = std::max(sx.valore, dx.valore) + 500;
    g.basso.minimo = 0;
    g.basso.massimo = m_durata + 2;
    g.destro.minimo = 0;
    g.destro.massimo = 100;
    // One command curve serves both wheels, so its legend names no side; tipo1QuattroRuote puts
    // the sides back on its charts.
    if (TCURVEGRAFICO* f1 = graficoPasso(g, TGRAFICOPASSO::graficoFreno1))
        serie(*f1, 2).legenda = tr(QStringLiteral("Forza Pedale"));
}

// Draws one half of a four-wheel-drive axle per call. The two sides are braked in separate runs
// with their own force, command and time channels, so the chart to be drawn decides which set is
// read.
void TCREAGRAFICO::tipo1QuattroRuote(TCURVEGRAFICO& g)
{
    const int k = PROVAINCORSO;
    svuota(g, 5);
    // graficoFreno1 selects the left run; every other chart, the final one included, selects the
    // right run.
    const bool sinistro = g.grafico == TGRAFICOPASSO::graficoFreno1;
    // Left run: force S1, command S2, time T; right run: S3, S4, TR.
    const int sForza = sinistro ? S1 : S3;
    const int sComando = sinistro ? S2 : S4;
    const int sTempo = sinistro ? TEMPO : TEMPODX;
    const int serieForza = sinistro ? 0 : 1;
    const int serieComando = sinistro ? 2 : 3;
    // The peak is searched after the start index of the latest run: with i4wdsx at 120 the search
    // begins at sample 121. The curve itself is still drawn from sample 1.
    const int primo = std::max(sinistro ? i4wdsx : i4wddx, 0) + 1;
    const int n = (sinistro ? m_copia.indiceLettureSX(k) : m_copia.indiceLettureDX(k)) - 1;
    const double risultato = sinistro ? FRENOSX : FRENODX;

    // The other side's series are switched off, because that side has its own chart.
    for (int s = 0; s < 4; ++s)
        serie(g, s).attiva = s == serieForza || (!passoStazionamento && s == serieComando);
    if (TCURVEGRAFICO* l = graficoPasso(g, sinistro ? TGRAFICOPASSO::graficoFreno1 : TGRAFICOPASSO::graficofreno1_dx)) {
        serie(*l, 2).legenda = tr(QStringLiteral("Forza Pedale SX"));
        serie(*l, 3).legenda = tr(QStringLiteral("Forza Pedale DX"));
    }

    const TPICCO forza = piccoSerie(m_copia, k, sForza, primo, n, false);
    const TPICCO comando = piccoSerie(m_copia, k, sComando, primo, n, false);
    smorzaSerie(m_copia, k, sForza, forza.indice, &risultato);
    smorzaSerie(m_copia, k, sComando, comando.indice);

    // Force and command are both cut at the force's peak, so the two curves end at the same time.
    const int w = forza.indice;
    auto& pf = serie(g, serieForza).punti;
    for (int m = 1; m <= w; ++m)
        pf.emplace_back(secondi(sTempo, m), m_copia.valore(k, sForza, m));
    chiudiSerie(1, serieForza, pf, w, QPointF(secondi(sTempo, w), risultato));

    // A parking run draws no command-force curve, not even its closing point. Mends a plainly wrong result:
    // a curve of that one point, counted over the whole run, would have the printed report
    // draw the run's command force as a line along zero up to the step's command force.
    if (!passoStazionamento) {
        auto& pc = serie(g, serieComando).punti;
        for (int m = 1; m <= w; ++m)
            pc.emplace_back(secondi(sTempo, m), m_copia.valore(k, sComando, m) / 10.0);
        chiudiSerie(1, serieComando, pc, w, QPointF(secondi(sTempo, w), PED1 / 10.0));
    }

    g.sinistro.minimo = 0;
    g.sinistro.massimo = forza.valore + 500;
    g.destro.minimo = 0;
    g.destro.massimo = 100;
    g.basso.minimo = 0;
    g.basso.massimo = m_durata + 2;
}

// Plots left force (vertical) against right force (horizontal) for samples where both exceed a
// third of the larger result, with the largest imbalance marked. Two-wheel-drive samples are
// paired by index; four-wheel-drive halves come from separate runs and are paired through
// interpolated tables.
void TCREAGRAFICO::tipo2(TCURVEGRAFICO& g)
{
    const int k = PROVAINCORSO;
    const int L = passoStazionamento ? SOGLIADISSFRENOSTAZ : SOGLIADISSSERVIZIO;
    svuota(g, 4);
    for (int s = 2; s <= 4; ++s)
        serie(g, s).attiva = true;
    serie(g, 0).legenda = QStringLiteral("R");
    serie(g, 1).legenda = QStringLiteral("R 0");
    serie(g, 2).legenda = QStringLiteral("R +") + QString::number(L);
    serie(g, 3).legenda = QStringLiteral("R -") + QString::number(L);
    g.sinistro.automatico = g.basso.automatico = true;

    // Store: the opening point (a third of each result force) is point 0 of channel 0, the
    // plotted pairs follow from point 1 and are its count; the closing pair at the result
    // forces of a four-wheel-drive chart is drawn only. The printed report draws the
    // opening and the closing point itself around the stored pairs: stored among them they
    // would be drawn twice.
    auto& s0 = serie(g, 0).punti;
    // With results of 3000 N left and 2400 N right the opening point is (800, 1000), and a pair is
    // plotted when both its forces are above Q = 1000.
    const QPointF apertura(FRENODX / 3, FRENOSX / 3);
    s0.push_back(apertura);
    // The pairs are collected apart from series 0, because the stored channel must not contain the
    // opening point that the drawn series starts with.
    std::vector<QPointF> coppie;
    const double Q = std::max(FRENOSX, FRENODX) / 3;
    bool marcatore = false;
    QPointF puntoMarcatore;

    if (!VEICOLO4WD) {
        const int n = m_copia.indiciLetture(k) - 1;
        if (dissimmetriaSmorzata) {
            const double frenoSX = FRENOSX, frenoDX = FRENODX;
            // n + 1 as the exclusive end smooths the whole run, not just the part before a peak.
            smorzaSerie(m_copia, k, S1, n + 1, &frenoSX, 2);
            smorzaSerie(m_copia, k, S2, n + 1, &frenoDX, 2);
        }
        // The marker is the first pair of the largest imbalance: in percent, or as the
        // difference in newton. A balanced run marks its first plotted pair: the report
        // draws point 0 of channel 4 whatever its count, so it must not keep a pair of an
        // earlier chart.
        int maxDiss = -1;
        for (int m = 1; m <= n; ++m) {
            const double sx = m_copia.valore(k, S1, m);
            const double dx = m_copia.valore(k, S2, m);
            if (!(sx > Q && dx > Q))
                continue;
            // The right force comes first because it is the horizontal coordinate; the marker
            // below uses the same order.
            coppie.emplace_back(dx, sx);
            traccia.seDebug(QStringLiteral("LettureFrenoGrafico.log"), QStringLiteral("Freno SX: ")
                                                                          + QString::number(arrotondaInt(sx))
                                                                          + QStringLiteral("- Freno DX: ")
                                                                          + QString::number(arrotondaInt(dx)));
            const int a = arrotondaInt(sx), b = arrotondaInt(dx);
            const int maggiore = std::max(a, b);
            // For 1000 N left and 800 N right the smoothed edition gets 200 * 100 / 1000 = 20 %,
            // the other one 200 N. The check on maggiore avoids a division by zero when both
            // forces round to 0.
            const int diss = !dissimmetriaSmorzata ? std::abs(b - a)
                             : maggiore > 0 ? arrotondaInt(ARROTONDA_DECIMALI(0, std::abs(b - a) * 100.0 / maggiore))
                                            : 0;
            // Strictly greater, so among pairs at 20, 25 and 25 % the second one is marked. The
            // start value of -1 lets a perfectly balanced pair through.
            if (diss > maxDiss) {
                maxDiss = diss;
                marcatore = true;
                puntoMarcatore = QPointF(dx, sx);
            }
        }
        s0.insert(s0.end(), coppie.begin(), coppie.end());
    } else {
        TTABELLAPUNTI intsx, intdx;
        TDISSIMETRIAMAX massimo;
        // A failure in the tables is logged and the chart goes on with whatever they hold, so the
        // reference lines are still drawn.
        try {
            const TTABELLAPUNTI a = ordina_letturafreno(m_copia, k, true, i4wdsx, m_copia.indiceLettureSX(k), capacita4wd);
            const TTABELLAPUNTI b = ordina_letturafreno(m_copia, k, false, i4wddx, m_copia.indiceLettureDX(k), capacita4wd);
            interpolazione_freno(a, b, intsx, intdx, capacita4wd, almenoUnPasso4wd);
            massimo = estrai_valoremax_dissimetria(intsx, intdx, maxFrenoSX, maxFrenoDX, PROVAINCORSO, traccia);
        } catch (const std::exception& e) {
            traccia.sempre(QStringLiteral("errori.log"), QStringLiteral("Primo ciclo:") + QString::fromLocal8Bit(e.what()));
        }
        try {
            // The two tables may differ in length; the shorter one bounds the loop so that both
            // indexes stay valid.
            const std::size_t n = std::min(intsx.size(), intdx.size());
            for (std::size_t j = 0; j < n; ++j)
                if (intdx[j].forza > Q && intsx[j].forza > Q)
                    coppie.emplace_back(intdx[j].forza, intsx[j].forza);
            s0.insert(s0.end(), coppie.begin(), coppie.end());
            s0.emplace_back(FRENODX, FRENOSX);
        } catch (const std::exception& e) {
            traccia.sempre(QStringLiteral("errori.log"), QStringLiteral("Carica grafico:") + QString::fromLocal8Bit(e.what()));
        }
        // Table positions count from 1. A position outside the table gives null, and then no
        // marker is set.
        const auto pos = [](const TTABELLAPUNTI& t, int p) -> const TPUNTOFRENO* {
            return p >= 1 && p <= static_cast<int>(t.size()) ? &t[static_cast<std::size_t>(p - 1)] : nullptr;
        };
        const TPUNTOFRENO* psx = pos(intsx, massimo.imaxsx);
        const TPUNTOFRENO* pdx = pos(intdx, massimo.imaxdx);
        if (psx && pdx) {
            marcatore = true;
            puntoMarcatore = QPointF(pdx->forza, psx->forza);
        }
    }
    // Only the pairs are counted. The opening point goes to index 0 afterwards, where memorizza
    // does not write.
    memorizza(2, 0, coppie);
    memorizzaPunto(2, 0, 0, apertura);
    // The marker is point 0 of channel 4, counted as one point (none: no count).
    if (marcatore) {
        serie(g, 4).punti.push_back(puntoMarcatore);
        memorizzaPunto(2, 4, 0, puntoMarcatore);
    }
    // memorizzaPunto leaves counts alone, so the marker's count is set here. Writing 0 as well
    // keeps an earlier chart's marker from still being counted.
    if (const int gr = numeroGrafico(2); gr != 0)
        m_indici[static_cast<std::size_t>(gr - 1)][4] = marcatore ? 1 : 0;

    // The diagonal and the two limit lines, from 10 N to 5000 N.
    const double f = 1.0 - L / 100.0;
    // With a limit of 30 % the factor is 0.7: at 1000 N the two lines pass through (700, 1000) and
    // (1000, 700), where the weaker side has 70 % of the stronger. Each line gets 500 points.
    for (int x = 10; x <= 5000; x += 10) {
        serie(g, 1).punti.emplace_back(x, x);
        serie(g, 2).punti.emplace_back(x * f, x);
        serie(g, 3).punti.emplace_back(x, x * f);
    }
    // When the edition does not store the lines, the empty vectors set their counts to 0, so lines
    // left by an earlier chart are not counted.
    for (int s = 1; s <= 3; ++s)
        memorizza(2, s, lineeRiferimentoMemorizzate ? serie(g, s).punti : std::vector<QPointF>{});
}

// Plots each run's force against its own command force. Command samples are smoothed over the
// whole run, forces are left as read.
void TCREAGRAFICO::tipo3(TCURVEGRAFICO& g)
{
    const int k = PROVAINCORSO;
    svuota(g, 3);
    serie(g, 2).attiva = serie(g, 3).attiva = false;
    const int nsx = m_copia.indiceLettureSX(k) - 1;
    const int ndx = m_copia.indiceLettureDX(k) - 1;
    smorzaSerie(m_copia, k, S2, nsx + 1);
    smorzaSerie(m_copia, k, S4, ndx + 1);
    // Command forces in daN from here on.
    for (int m = 1; m <= m_copia.campioniPerSerie(); ++m) {
        m_copia.imposta(k, S2, m, m_copia.valore(k, S2, m) / 10.0);
        m_copia.imposta(k, S4, m, m_copia.valore(k, S4, m) / 10.0);
    }

    // Each run: its force against its command force up to the force's peak, then the
    // step's result; C is the largest command force of both runs.
    double C = 0;
    // Draws one side and returns its peak force. It also raises C, so both calls must be made
    // before the command axis is set.
    const auto lato = [&](int sForza, int sComando, int n, int s, int risultato) {
        // Of equal peak samples the last is taken, so a force that stays level at its maximum is
        // drawn to the end of that stretch.
        const TPICCO picco = piccoSerie(m_copia, k, sForza, 1, n, true);
        // All samples of the run count for C, including those after the force peak that are not
        // drawn.
        for (int m = 1; m <= n; ++m)
            C = std::max(C, m_copia.valore(k, sComando, m));
        auto& punti = serie(g, s).punti;
        for (int m = 1; m <= picco.indice; ++m)
            punti.emplace_back(m_copia.valore(k, sComando, m), m_copia.valore(k, sForza, m));
        chiudiSerie(3, s, punti, picco.indice, QPointF(PED1 / 10.0, risultato));
        return picco.valore;
    };
    const double ML = lato(S1, S2, nsx, 0, FRENOSX);
    const double MR = lato(S3, S4, ndx, 1, FRENODX);

    g.sinistro.minimo = 0;
    g.sinistro.massimo = std::max(ML, MR) + 500;
    // The command axis ends two daN past the largest command force, as it stands or
    // rounded to a whole daN by the edition.
    g.basso.minimo = 0;
    // With C at 31.4 daN the axis ends at 33.4, or at 33 when the edition rounds.
    g.basso.massimo = (comandoArrotondato ? std::nearbyint(C) : C) + 2;
}

// ---- drawing ----

namespace {

// The position is the series number, so this order must follow the series: 0 is the left force, 1
// the right force.
const std::array<QColor, SERIEGRAFICOPASSO> kColori = {QColor(0xD0, 0x20, 0x20), QColor(0x20, 0x40, 0xD0),
                                                        QColor(0x00, 0x90, 0x30), QColor(0xE0, 0x80, 0x00),
                                                        QColor(0x80, 0x00, 0x80), QColor(0x60, 0x60, 0x60)};

// Creates an axis, gives it a range with round ticks and adds it to the chart, which takes
// ownership. The returned pointer serves to attach series.
QValueAxis* asse(QChart& chart, const TASSECURVA& a, Qt::Alignment lato, double minimo, double massimo,
                 const QFont& font)
{
    auto* x = new QValueAxis;
    x->setTitleText(a.titolo);
    x->setTitleFont(font);
    x->setLabelsFont(font);
    // An empty or reversed range is widened to one unit, because the logarithm below needs a
    // positive value.
    if (massimo <= minimo)
        massimo = minimo + 1;
    // Ticks at a round step: 1, 2, 5 or 10 times a power of ten, about five divisions over
    // the range; an automatic range widens to whole steps.
    const double grezzo = (massimo - minimo) / 5.0;
    const double potenza = std::pow(10.0, std::floor(std::log10(grezzo)));
    const double r = grezzo / potenza;
    // For 0 to 3500 the raw step is 700, the power 100 and r = 7, which gives a step of 500 and
    // seven divisions.
    const double passo = potenza * (r < 1.5 ? 1 : r < 3.5 ? 2 : r < 7.5 ? 5 : 10);
    // An automatic range from 850 to 3120 has a step of 500 and becomes 500 to 3500, so the end
    // points do not sit on the frame.
    if (a.automatico) {
        minimo = std::floor(minimo / passo) * passo;
        massimo = std::ceil(massimo / passo) * passo;
    }
    x->setRange(minimo, massimo);
    // The anchor and interval set below take effect with dynamic ticks; the default type divides
    // the range by a tick count instead.
    x->setTickType(QValueAxis::TicksDynamic);
    x->setTickAnchor(minimo);
    x->setTickInterval(passo);
    // A step below 1 needs a decimal: a range of 0 to 3 gets a step of 0.5, and whole-number
    // labels would repeat.
    x->setLabelFormat(passo < 1 ? QStringLiteral("%.1f") : QStringLiteral("%.0f"));
    x->setVisible(a.visibile);
    chart.addAxis(x, lato);
    return x;
}

// The range of the points of the active series measured on one axis.
std::pair<double, double> intervallo(const TCURVEGRAFICO& g, bool suX, bool destro)
{
    double lo = 0, hi = 0;
    // The first point sets both limits, so 0 does not creep into a range that lies well above it.
    // Without any point the result is {0, 0}, which asse widens to 0 to 1.
    bool primo = true;
    for (const TSERIECURVA& s : g.serie) {
        if (!s.attiva || s.asseDestro != destro)
            continue;
        for (const QPointF& p : s.punti) {
            const double v = suX ? p.x() : p.y();
            lo = primo ? v : std::min(lo, v);
            hi = primo ? v : std::max(hi, v);
            primo = false;
        }
    }
    return {lo, hi};
}

// A 32-bit BMP file (BITMAPINFOHEADER, bottom-up rows of blue, green, red, unused), the
// depth a report expects of the pictures; QImage's writer keeps only 24 bits. The header
// gives the resolution `dpi` in pixels per metre, rounded.
QByteArray bitmap32(const QImage& sorgente, int dpi)
{
    // 300 dpi gives 11811 pixels per metre. The clamp keeps the value positive and well within 32
    // bits.
    const auto pixelPerMetro = static_cast<quint32>(std::lround(std::clamp(dpi, 1, 100000) / 0.0254));
    // After this conversion each pixel is a 32-bit QRgb, which the cast of the scan lines below
    // relies on.
    const QImage img = sorgente.convertToFormat(QImage::Format_RGB32);
    // At four bytes a pixel every row is already a multiple of four bytes, as BMP requires, so no
    // padding is written. A 350 by 250 picture has 350000 bytes of pixels and a file size of
    // 350054.
    const quint32 riga = static_cast<quint32>(img.width()) * 4;
    const quint32 dati = riga * static_cast<quint32>(img.height());
    QByteArray out;
    out.reserve(static_cast<qsizetype>(54 + dati));
    // BMP numbers are little-endian; building them with shifts gives the same bytes on any host.
    const auto u16 = [&](quint16 v) {
        out.append(static_cast<char>(v & 0xFF));
        out.append(static_cast<char>(v >> 8));
    };
    const auto u32 = [&](quint32 v) {
        u16(static_cast<quint16>(v & 0xFFFF));
        u16(static_cast<quint16>(v >> 16));
    };
    out.append("BM", 2);
    u32(54 + dati);
    u32(0);
    // The pixels start after the 14-byte file header and the 40-byte info header.
    u32(54);
    u32(40);
    u32(static_cast<quint32>(img.width()));
    // A positive height announces bottom-up rows, so the loop below must start with the last row.
    u32(static_cast<quint32>(img.height()));
    u16(1);
    u16(32);
    u32(0);   // no compression
    u32(dati);
    u32(pixelPerMetro);
    u32(pixelPerMetro);
    u32(0);
    u32(0);
    for (int y = img.height() - 1; y >= 0; --y) {
        const auto* px = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = px[x];
            out.append(static_cast<char>(qBlue(c)));
            out.append(static_cast<char>(qGreen(c)));
            out.append(static_cast<char>(qRed(c)));
            out.append('\0');
        }
    }
    return out;
}

} // namespace

// Rebuilds the chart from nothing at each call, so it can be used on a chart already shown as well
// as on a new one.
void riempiChart(QChart& chart, const TCURVEGRAFICO& g)
{
    chart.removeAllSeries();
    for (QAbstractAxis* a : chart.axes()) {
        // removeAxis hands ownership back to the caller, so the axis must be deleted here or each
        // redraw would leak it. The loop runs over a returned list, which the removal does not
        // disturb.
        chart.removeAxis(a);
        delete a;
    }
    // A picture is rendered right after this call, and an animated curve would be caught partly
    // drawn.
    chart.setAnimationOptions(QChart::NoAnimation);
    chart.setBackgroundBrush(Qt::white);
    chart.setTitle(g.titolo);
    QFont font = chart.font();
    font.setPointSizeF(6.5);
    QFont titolo = font;
    titolo.setBold(true);
    chart.setTitleFont(titolo);
    chart.legend()->setFont(font);
    chart.legend()->setAlignment(Qt::AlignBottom);
    chart.setMargins(QMargins(2, 2, 2, 2));

    const auto range = [&](const TASSECURVA& a, bool suX, bool destro) {
        return a.automatico ? intervallo(g, suX, destro) : std::pair{a.minimo, a.massimo};
    };
    const auto [bx0, bx1] = range(g.basso, true, false);
    const auto [sy0, sy1] = range(g.sinistro, false, false);
    QValueAxis* basso = asse(chart, g.basso, Qt::AlignBottom, bx0, bx1, font);
    QValueAxis* sinistro = asse(chart, g.sinistro, Qt::AlignLeft, sy0, sy1, font);
    QValueAxis* destro = nullptr;
    if (g.destro.visibile) {
        const auto [dy0, dy1] = range(g.destro, false, true);
        destro = asse(chart, g.destro, Qt::AlignRight, dy0, dy1, font);
    }

    for (int i = 0; i < SERIEGRAFICOPASSO; ++i) {
        const TSERIECURVA& s = g.serie[static_cast<std::size_t>(i)];
        // Skipping empty series also keeps their names out of the legend.
        if (!s.attiva || s.punti.empty())
            continue;
        QXYSeries* xy = nullptr;
        if (s.soloPunti) {
            auto* marcatori = new QScatterSeries;
            marcatori->setMarkerSize(7);
            xy = marcatori;
        } else {
            xy = new QLineSeries;
        }
        xy->setName(s.legenda);
        QPen penna(kColori[static_cast<std::size_t>(i)]);
        penna.setWidthF(1.5);
        xy->setPen(penna);
        xy->setColor(kColori[static_cast<std::size_t>(i)]);
        QList<QPointF> punti;
        punti.reserve(static_cast<qsizetype>(s.punti.size()));
        for (const QPointF& p : s.punti)
            punti.append(p);
        xy->replace(punti);
        // A series must belong to the chart before an axis can be attached to it, and its legend
        // markers exist only from here on.
        chart.addSeries(xy);
        xy->attachAxis(basso);
        // A series meant for the right axis falls back to the left one if the right axis was not
        // created.
        xy->attachAxis(s.asseDestro && destro ? destro : sinistro);
        if (s.legenda.isEmpty())
            for (QLegendMarker* m : chart.legend()->markers(xy))
                m->setVisible(false);
    }
}

// Draws the chart off screen at its own size and writes it as a 32-bit BMP. Returns false when the
// name or size is not set yet, or when the file cannot be written completely.
bool salvaImmagineGrafico(const TCURVEGRAFICO& g, const QString& percorso, int dpi)
{
    if (g.nomeImmagine.isEmpty() || !g.dimensioneImmagine.isValid())
        return false;
    const QSize dim = g.dimensioneImmagine;
    QGraphicsScene scena;
    auto* chart = new QChart;   // owned by the scene
    scena.addItem(chart);
    riempiChart(*chart, g);
    chart->setGeometry(QRectF(QPointF(0, 0), QSizeF(dim)));
    // Layouts normally wait for the event loop; activating it here puts the plot and legend in
    // place before the scene is rendered.
    if (chart->layout())
        chart->layout()->activate();
    scena.setSceneRect(QRectF(QPointF(0, 0), QSizeF(dim)));

    QImage immagine(dim, QImage::Format_RGB32);
    immagine.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read for the file.
        QPainter p(&immagine);
        p.setRenderHint(QPainter::Antialiasing);
        scena.render(&p, QRectF(QPointF(0, 0), QSizeF(dim)), scena.sceneRect());
    }
    // QSaveFile replaces the target at commit, so a failed or short write leaves an earlier
    // picture as it was.
    QSaveFile file(percorso);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bmp = bitmap32(immagine, dpi);
    return file.write(bmp) == bmp.size() && file.commit();
}

// ---- the charts of the roller test ----

void TPROVARULLIBASE::CREA_GRAFICO(TGRAFICOPASSO quale, int tipoGrafico, int nasse, bool stampafile, bool stazionamento)
{
    // The entry's curves, results and graph slot are its result element; its parking flag
    // is the plan step's.
    const int k = std::clamp(elementoCorrente(), 1, MAXPROVEDAFARE);
    // The results are numbered from 1, which is why k is clamped to at least 1.
    const TRISULTATIASSE& r = RISULTATIVEICOLO[static_cast<std::size_t>(k)];
    TCREAGRAFICO c(lettureFreno, lettureFreno2, *datigraficofreno, indicielencodatigrafico);
    c.PROVAINCORSO = k;
    c.passoStazionamento = piano.passoStazionamento(std::clamp(PROVAINCORSO, 1, MAXPROVEDAFARE));
    c.FRENOSX = r.FRENOSX;
    c.FRENODX = r.FRENODX;
    c.PED1 = r.PED1;
    c.i4wdsx = corsa.i4wdsx;
    c.i4wddx = corsa.i4wddx;
    c.maxFrenoSX = maxFrenoSX;
    c.maxFrenoDX = maxFrenoDX;
    c.VEICOLO4WD = programma.VEICOLOINESAME.VEICOLO4WD;
    c.SOGLIADISSSERVIZIO = programma.SOGLIADISSSERVIZIO;
    c.SOGLIADISSFRENOSTAZ = programma.SOGLIADISSFRENOSTAZ;
    c.capacita4wd = capacitaTabella4wd();
    c.almenoUnPasso4wd = interpolazione4wdAlmenoUnPasso();
    c.tracceDueRuote = tracceGraficoDueRuote();
    c.dissimmetriaSmorzata = dissimmetriaGraficoSmorzata();
    c.tempoCurvaSinistra = asseTempoCurvaSinistra();
    c.comandoArrotondato = asseComandoArrotondato();
    c.lineeRiferimentoMemorizzate = lineeRiferimentoGraficoMemorizzate();
    c.traduci = [this](const QString& t) { return TRADUCI(t); };
    c.logFrenata = [this](const QStringList& righe) { salva_log_frenata(righe); };
    c.traccia.debug = programma.FLAGDEBUG;
    // The log writer captures its own copy of the folder instead of reading it through this.
    const QString cartella = programma.EXE_DIR;
    c.traccia.scrivi = [cartella](const QString& file, const QString& riga) { ScriviLog(cartella, file, riga); };

    // Must be set before the drawing call, so that titles and legends reach the form's step charts
    // even when a final chart is being drawn.
    c.graficiForm = &grafici;
    TCURVEGRAFICO& g = grafici[static_cast<std::size_t>(quale)];
    c.CREA_GRAFICO(g, tipoGrafico, nasse, stampafile, stazionamento);
    // A picture that cannot be written is logged and leaves the report without it. Mends lost
    // data: the error raised to the caller ended the test at the advance of a step whose
    // measurements were sound, or the key that drew the charts.
    if (!g.nomeImmagine.isEmpty() && !salvaImmagineGrafico(g, fileLavoro(g.nomeImmagine), risoluzioneImmaginiGrafico()))
        tracciaSempre(QStringLiteral("Salvataggio grafico non riuscito: ") + g.nomeImmagine);
    // Reached after a failed save too, so the operator still sees the chart.
    vista.mostraGrafico(g);
}

namespace {

// The step charts of the axle under way, each titled and filled: at the advance of a step
// (the title's words translated, then the axle) or on F2 (the whole title translated).
void disegnaGrafici(TPROVARULLIBASE& p, bool avanzamento)
{
    const bool q = p.programma.VEICOLOINESAME.VEICOLO4WD;
    const bool staz = p.passoStazionamento();
    const QString asse = QString::number(p.NUMASSEINCORSO);
    const auto disegna = [&](TGRAFICOPASSO quale, int tipo) {
        const QString testo = testoTitoloGrafico(quale, q, staz);
        TCURVEGRAFICO& g = p.grafici[static_cast<std::size_t>(quale)];
        g.titolo = avanzamento ? p.TRADUCI(testo) + asse : p.TRADUCI(testo + asse);
        // A chart that is not to be recalculated is still shown, with its new title and the points
        // it already holds.
        if (p.disegnaGrafico(quale))
            p.CREA_GRAFICO(quale, tipo, p.NUMASSEINCORSO, avanzamento, staz);
        else
            p.vista.mostraGrafico(g);
    };
    disegna(TGRAFICOPASSO::graficoFreno1, 1);
    if (q)
        disegna(TGRAFICOPASSO::graficofreno1_dx, 1);
    // At the advance a four-wheel-drive parking step has neither the imbalance nor the
    // force/command chart; F2 shows the imbalance chart of every step.
    if (!q || !staz || !avanzamento)
        disegna(TGRAFICOPASSO::graficoFreno2, 2);
    if (q && (!staz || !avanzamento))
        disegna(TGRAFICOPASSO::graficoFreno3, 3);
}

} // namespace

void TPROVARULLIBASE::disegnaGraficiPasso()
{
    disegnaGrafici(*this, true);
}

// F2 works as a switch: if the chart panel is visible it is hidden and nothing is drawn, otherwise
// it is opened and the charts are filled.
void TPROVARULLIBASE::graficiPassoF2()
{
    const bool q = programma.VEICOLOINESAME.VEICOLO4WD;
    if (vista.pannelloGraficiVisibile()) {
        dimenticaVista();
        vista.mostraPannelloGrafici(false, q);
        return;
    }
    dimenticaVista();
    vista.mostraPannelloGrafici(true, q);
    disegnaGrafici(*this, false);
}

// Draws the final charts of one view: 1 and 2 are the first and second axle, any other value takes
// the second axle's parking texts.
void TPROVARULLIBASE::graficoFinale(int quale)
{
    // The first and second axle show their service braking, the parking view the
    // second axle's parking braking.
    const bool staz = quale == 3;
    const int asse = quale == 1 ? 1 : 2;
    const QString parola = quale == 1   ? QStringLiteral("PRIMO ASSE")
                           : quale == 2 ? QStringLiteral("SECONDO ASSE")
                                        : QStringLiteral("ASSE STAZIONAMENTO");
    const auto disegna = [&](TGRAFICOPASSO grafico, int tipo, const QString& testo) {
        TCURVEGRAFICO& g = grafici[static_cast<std::size_t>(grafico)];
        g.titolo = TRADUCI(testo + parola);
        // The axle number passed on goes into the picture's name alone. The curves come from the
        // current result element, so the caller must have made the wanted step current.
        if (disegnaGrafico(grafico))
            CREA_GRAFICO(grafico, tipo, asse, false, staz);
        else
            vista.mostraGrafico(g);
    };
    disegna(TGRAFICOPASSO::graficoFrenoFinale1, 1, QStringLiteral("Grafico forze frenanti e sforzi al comando - "));
    disegna(TGRAFICOPASSO::graficoFrenoFinale2, 2, QStringLiteral("Grafico dissimmetria freno servizio - "));
    // The force/command chart needs the separate left and right runs, which exist on
    // four-wheel-drive vehicles.
    if (programma.VEICOLOINESAME.VEICOLO4WD)
        disegna(TGRAFICOPASSO::graficoFrenoFinale3, 3, QStringLiteral("Grafico freno/sforzo servizio - "));
}
