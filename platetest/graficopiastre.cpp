#include "platetest/graficopiastre.h"

#include <algorithm>
#include <limits>

#include "platetest/pianopiastre.h"
#include "instruments/risultatiasse.h"
#include "stato/programma.h"

#include <algorithm>

TGRAFICOPIASTRE* bloccoGrafico(TDATIGRAFICIASSE& d, int n)
{
    if (n < 1 || n > MAXPROVEDAFARE)
        return nullptr;
    if (static_cast<int>(d.size()) < n)
        d.resize(static_cast<std::size_t>(n));
    return &d[static_cast<std::size_t>(n - 1)];
}

void colonnaStandard(TGRAFICOPIASTRE& g, std::size_t k, const CellInfo_PstrFreniKvr& c, int pedali)
{
    if (k >= g.tempo.size())
        return;
    g.valori[0][k] = c.pdl1 * pedali;
    g.valori[1][k] = c.pdl2 * pedali;
    g.valori[2][k] = c.p[0];
    g.valori[3][k] = c.p[1];
    g.valori[4][k] = c.a[0];
    g.valori[5][k] = c.a[1];
    g.valori[6][k] = c.a[2];
    g.valori[7][k] = c.a[3];
    g.valori[8][k] = c.p[2];
    g.valori[9][k] = c.p[3];
    g.valori[10][k] = 0;
}

void graficoPicco(TDATIGRAFICIASSE& d, const Tdatafrenata& campioni, const TPIANOPIASTRE& piano, const TPROGRAMMA& p)
{
    const bool perLato = p.LATOPERLATO || p.RUOTAPERUOTA;
    const bool moto = p.TIPOIMPIANTO == QLatin1String("MOTO");
    bool secondoLato = false;
    if (perLato) {
        if (moto) {
            const int numProve = piano.PROVAINCORSO >= 1 && piano.PROVAINCORSO <= MAXPROVEDAFARE
                                     ? piano.passo(piano.PROVAINCORSO).NUMPROVE
                                     : 0;
            secondoLato = numProve == piano.PROVAPERASSE && numProve > 1;
        } else
            secondoLato = piano.PROVATOTINCORSO % 2 == 0;
    }
    // Both blocks are made before either is addressed (making one may move the other).
    const int bloccoRighe = perLato ? piano.PROVAINCORSO : piano.PROVATOTINCORSO;
    bloccoGrafico(d, std::max(bloccoRighe, piano.PROVATOTINCORSO));
    TGRAFICOPIASTRE* righe = bloccoGrafico(d, bloccoRighe);
    TGRAFICOPIASTRE* tempi = bloccoGrafico(d, piano.PROVATOTINCORSO);
    for (std::size_t c = 1; c <= 400; ++c) {
        const CellInfo_PstrFreniKvr& s = campioni[c];
        if (righe) {
            if (secondoLato) {
                TGRAFICOPIASTRE& g = *righe;
                g.valori[0][c] = s.pdl1 * 5;
                g.valori[1][c] = s.pdl2 * 5;
                const std::size_t l = moto ? 0 : 1;
                g.valori[3][c] = s.p[l];
                g.valori[5][c] = s.a[l];
                g.valori[7][c] = s.a[l + 2];
                g.valori[9][c] = s.p[l + 2];
                g.valori[10][c] = 0;
            } else
                colonnaStandard(*righe, c, s, 5);
        }
        if (tempi)
            tempi->tempo[c - 1] = static_cast<int32_t>(5 * (c - 1));
    }
}

void graficoLibreria(TDATIGRAFICIASSE& d, const CellInfo_PstrFreniKvr* campioni, int n, int blocco)
{
    TGRAFICOPIASTRE* g = bloccoGrafico(d, blocco);
    if (!g || !campioni)
        return;
    n = std::clamp(n, 0, 400);
    for (int i = 0; i < n; ++i) {
        const auto c = static_cast<std::size_t>(i + 1);
        colonnaStandard(*g, c, campioni[i], 0);
        g->tempo[static_cast<std::size_t>(i)] = 5 * i;
    }
}

void graficoAutocarro(TDATIGRAFICIASSE& d, const Tdatafrenata& campioni, int n, int blocco)
{
    TGRAFICOPIASTRE* g = bloccoGrafico(d, blocco);
    if (!g)
        return;
    n = std::clamp(n, 0, kRigheFrenata);
    for (int j = 1; j <= n; ++j) {
        const auto c = static_cast<std::size_t>(j);
        const CellInfo_PstrFreniKvr& s = campioni[c];
        for (std::size_t r = 0; r <= 10; ++r)
            g->valori[r][c] = 0;
        g->valori[2][c] = s.p[0];
        g->valori[3][c] = s.p[1];
        g->valori[4][c] = s.a[0];
        g->valori[5][c] = s.a[1];
        g->tempo[c - 1] = static_cast<int32_t>(5 * (j - 1));
    }
}

void pulisciMultipiastre(TDATIGRAFICIASSE& d, int blocco)
{
    TGRAFICOPIASTRE* g = bloccoGrafico(d, blocco);
    if (!g)
        return;
    for (std::size_t r = 1; r <= 14; ++r)
        for (std::size_t c = 1; c <= 1600; ++c)
            g->valori[r][c] = 0;
}

void graficoMultipiastre(TDATIGRAFICIASSE& d, int blocco, const TRISULTATIASSETOTALE& R2, const tComandi& daticomandi,
                         const std::array<int, 4>& ritardiComandi, int ritardoMinimo)
{
    TGRAFICOPIASTRE* g = bloccoGrafico(d, blocco);
    if (!g)
        return;
    // Axles 1 and 2 only; a curve sample holds brake left [1], brake right [2], weight
    // right [3], weight left [4].
    for (int asse = 1; asse <= 2; ++asse) {
        const auto& curva = R2[asse].datifrenata;
        const std::size_t m = asse == 1 ? 1 : 5;
        for (std::size_t l = 1; l <= 1600; ++l) {
            g->valori[m][l] = curva[l][1];
            g->valori[m + 1][l] = curva[l][4];
            g->valori[m + 2][l] = curva[l][2];
            g->valori[m + 3][l] = curva[l][3];
        }
    }
    for (int passata = 0; passata < 3; ++passata)
        for (std::size_t r = 1; r <= 8; ++r)
            for (std::size_t l = 2; l <= 1600; ++l)
                g->valori[r][l] = static_cast<int32_t>((static_cast<int64_t>(g->valori[r][l - 1]) + g->valori[r][l + 1]) / 2);
    // The command channels, lined up with the plates by their recording starts.
    for (int k = 1; k <= 4; ++k) {
        const qint64 spostamento = (static_cast<qint64>(ritardiComandi[static_cast<std::size_t>(k - 1)]) - ritardoMinimo) / 8;
        const qint64 fattore = k == 1 ? 100 : 1;
        auto& riga = g->valori[static_cast<std::size_t>(10 + k)];
        for (int l = 1; l <= kRighePiattaforma; ++l) {
            const qint64 colonna = l + spostamento;
            if (colonna < 1 || colonna > 1499)
                continue;
            const qint64 v = daticomandi[k].Dati[static_cast<std::size_t>(l)] * fattore;
            riga[static_cast<std::size_t>(colonna)] = static_cast<int32_t>(
                std::clamp<qint64>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
        }
    }
    for (std::size_t l = 1; l <= 1199; ++l)
        g->tempo[l] = static_cast<int32_t>(8 * l);
}

std::array<QString, 20> didascalieMultipiastre()
{
    std::array<QString, 20> t;
    const std::array<const char*, 8> assi{"Freno SX 1", "Peso SX 1", "Freno DX 1", "Peso DX 1",
                                          "Freno SX 2", "Peso SX 2", "Freno DX 2", "Peso DX 2"};
    for (std::size_t r = 0; r < assi.size(); ++r)
        t[r + 1] = QString::fromLatin1(assi[r]);
    t[11] = QStringLiteral("Sforzo ped.");
    t[12] = QStringLiteral("Pressione 1");
    t[13] = QStringLiteral("Pressione 2");
    return t;
}

void graficoGrezzo(TDATIGRAFICIASSE& d, const Tdatafrenata& campioni)
{
    TGRAFICOPIASTRE* g = bloccoGrafico(d, 1);
    if (!g)
        return;
    for (std::size_t c = 1; c <= 400; ++c) {
        colonnaStandard(*g, c, campioni[c], 1);
        g->tempo[c - 1] = static_cast<int32_t>(5 * (c - 1));
    }
}

void graficoGrezzoMultipiastre(TDATIGRAFICIASSE& d, const std::function<int32_t(int, int)>& canale)
{
    TGRAFICOPIASTRE* g = bloccoGrafico(d, 1);
    if (!g || !canale)
        return;
    static constexpr std::array<int, 9> kCanali{1, 2, 3, 7, 8, 9, 13, 14, 15};
    for (std::size_t c = 1; c <= 1200; ++c) {
        for (std::size_t r = 0; r < kCanali.size(); ++r)
            g->valori[r][c] = canale(kCanali[r], static_cast<int>(c));
        g->valori[9][c] = g->valori[10][c] = 0;
        g->tempo[c - 1] = static_cast<int32_t>(5 * (c - 1));
    }
}

TGRAFICOPIASTRE copiaSmorzata(const TGRAFICOPIASTRE& g)
{
    TGRAFICOPIASTRE c = g;
    for (int passata = 0; passata < 3; ++passata)
        for (std::size_t r = 0; r <= 10; ++r)
            for (std::size_t k = 2; k <= 398; ++k)
                c.valori[r][k] = static_cast<int32_t>((static_cast<int64_t>(c.valori[r][k - 1]) + c.valori[r][k + 1]) / 2);
    for (std::size_t k = 2; k <= 398; ++k)
        c.tempo[k] = c.tempo[k - 1] < c.tempo[k + 1]
                         ? static_cast<int32_t>((static_cast<int64_t>(c.tempo[k - 1]) + c.tempo[k + 1]) / 2)
                         : 0;
    return c;
}

TVISIBILITACANALI visibilitaIniziale()
{
    TVISIBILITACANALI v{};
    for (std::size_t c = 0; c <= 9; ++c)
        v[c] = true;
    return v;
}

TVISIBILITACANALI visibilitaCanali(int n, const TPROGRAMMA& p, const TRISULTATIASSETOTALE& ris,
                                   const TVISIBILITACANALI& attuali)
{
    TVISIBILITACANALI v = attuali;
    for (int i = 0; i <= 9; ++i)
        v[static_cast<std::size_t>(i)] = true;
    auto imposta = [&v](std::initializer_list<int> canali, bool visibile) {
        for (const int c : canali)
            v[static_cast<std::size_t>(c)] = visibile;
    };
    const int voce = std::clamp(n, 1, 10);
    const TRISULTATIASSE& r = ris[voce];
    if (p.MONOASSE) {
        imposta({2, 3, 4, 5}, false);
        if (n != 1) {
            imposta({2, 3, 4, 5}, true);
            if (r.FRENOSX < 100)
                imposta({2, 4}, false);
            if (r.FRENODX < 100)
                imposta({3, 5}, false);
        } else if (p.VEICOLOINESAME.NRUOTE > 3)
            imposta({2, 3, 4, 5}, true);
        else {
            if (r.FRENOSX < 100)
                imposta({6, 8}, false);
            if (r.FRENODX < 100)
                imposta({7, 9}, false);
        }
    } else if (p.VEICOLOINESAME.NRUOTE == 2) {
        if (r.FRENODX >= 100)
            imposta({2, 4, 6, 8}, false);
        else
            imposta({3, 5, 7, 9}, false);
    }
    return v;
}

int scalaTempo(const std::array<int32_t, 5001>& tempo, int larghezza, int origine)
{
    // The whole run, whatever its sampling: the largest time of the row. Mends a plainly wrong
    // result, a cut graph: taken from column 399 down, as for the 400 columns of a car run, the
    // truck graph's 8 ms columns (to column 1199) were drawn to 3.2 s of their 9.6 s, the rest
    // off the graph.
    const int ultimo = std::max(0, *std::max_element(tempo.cbegin(), tempo.cend()));
    if (ultimo == 0)
        return 0;
    const int disegno = larghezza - origine;
    if (disegno <= 0)
        return ultimo;
    // The last time lands on the graph's right edge, which the graph control draws on its
    // last pixel column.
    return static_cast<int>(static_cast<int64_t>(ultimo) * 100 / disegno);
}

namespace {

// Integer division truncating toward zero, 0 for a zero divisor: the graph's pixel
// arithmetic.
int64_t div0(int64_t a, int64_t b) { return b == 0 ? 0 : a / b; }

// The value units a pixel from the round steps 1, 2, 5, 10, 20, 50, ...: the n-th one.
int64_t passoTondo(int n)
{
    static constexpr std::array<int64_t, 3> kMantisse{1, 2, 5};
    int64_t decade = 1;
    for (int k = 0; k < n / 3; ++k)
        decade *= 10;
    return kMantisse[static_cast<std::size_t>(n % 3)] * decade;
}

} // namespace

TSCALAGRAFICO scalaGrafico(const TGRAFICOPIASTRE& g, const TVISIBILITACANALI& visibili, int larghezza, int altezza,
                           int origine, const TSCALATEMPO& scala)
{
    TSCALAGRAFICO s;
    s.tempo = scala.tempo > 0 ? scala.tempo : scalaTempo(g.tempo, larghezza, origine);
    s.inizio = scala.tempo > 0 ? scala.inizio : 0;
    // The columns the graph draws: the first (its curves start there) and every one whose
    // time falls right of the axis and left of the edge.
    const int64_t tempo = std::max(s.tempo, 1);
    const int64_t inizio = div0(int64_t(s.inizio) * 100, tempo);
    int64_t minimo = 0, massimo = 0;
    for (std::size_t k = 1; k < g.tempo.size(); ++k) {
        const int64_t x = div0(int64_t(g.tempo[k]) * 100, tempo) - inizio;
        if (k != 1 && (x <= 0 || x >= larghezza))
            continue;
        for (std::size_t c = 0; c < visibili.size(); ++c)
            if (visibili[c]) {
                minimo = std::min<int64_t>(minimo, g.valori[c][k]);
                massimo = std::max<int64_t>(massimo, g.valori[c][k]);
            }
    }
    // A margin of 1/40 of the span below the lowest value and above the highest; the axis
    // labels (every 20 pixels) at multiples of 20 steps.
    const int64_t margine = std::max<int64_t>(1, (massimo - minimo) / 40);
    const int64_t alto = std::max<int64_t>(altezza - origine, 1);
    // Steps up to 5 x 10^10: more than any span of 32-bit values needs on one pixel.
    for (int n = 0; n < 33; ++n) {
        const int64_t d = passoTondo(n);
        const int64_t etichetta = 20 * d;
        int64_t fondo = minimo - margine;
        fondo = fondo >= 0 ? fondo / etichetta * etichetta : -((-fondo + etichetta - 1) / etichetta) * etichetta;
        if (massimo + margine - fondo <= d * alto || n == 32) {
            s.offset = static_cast<int>(std::clamp<int64_t>(fondo, std::numeric_limits<int>::min(), 0));
            s.divisione = static_cast<int>(std::min<int64_t>(d, std::numeric_limits<int>::max()));
            break;
        }
    }
    return s;
}

// ---- the run's graph display ----

#include "platetest/provapiastre.h"

#include <QDir>

namespace {

// A block that holds a run's curves: times and some channel value.
bool curveRegistrate(const TGRAFICOPIASTRE& g)
{
    const auto nonZero = [](int32_t v) { return v != 0; };
    if (!std::any_of(g.tempo.cbegin() + 1, g.tempo.cend(), nonZero))
        return false;
    return std::any_of(g.valori.cbegin(), g.valori.cend(), [&](const auto& riga) { return std::any_of(riga.cbegin(), riga.cend(), nonZero); });
}

} // namespace

void TPROVAPIASTRE::VISUALIZZA_GRAFICO(int n)
{
    if (n < 1 || n > MAXPROVEDAFARE)
        return;
    static const TGRAFICOPIASTRE vuoto{};
    const TGRAFICOPIASTRE& g = static_cast<std::size_t>(n) <= DATIGRAFICIASSE.size()
                                   ? DATIGRAFICIASSE[static_cast<std::size_t>(n - 1)]
                                   : vuoto;
    // The curves are drawn on the step summary's panel: it comes in front first, so that
    // whatever follows (the operator's OK of the raw display included) is read over them.
    vista.riepilogoInPrimoPiano();
    // A run that recorded no curve gets no graph. Mends a plainly wrong result: the multi-plate
    // truck bench tested in axle groups or axle by axle writes no curve of its runs (its truck
    // graph is the whole vehicle's), so the step summary and the graph view drew an empty
    // chart, as if the truck had braked with no force at all.
    if (!curveRegistrate(g)) {
        m_graficoMostrato.reset();
        vista.nascondiGrafico();
        return;
    }
    canaliVisibili = visibilitaCanali(n, programma, RISULTATIVEICOLO, canaliVisibili);
    mostraCurve(copiaSmorzata(g));
}

bool TPROVAPIASTRE::graficiRegistrati() const
{
    const auto conCurve = std::min<std::size_t>(DATIGRAFICIASSE.size(), MAXPROVEDAFARE);
    return std::any_of(DATIGRAFICIASSE.cbegin(), DATIGRAFICIASSE.cbegin() + static_cast<std::ptrdiff_t>(conCurve),
                       [](const TGRAFICOPIASTRE& g) { return curveRegistrate(g); });
}

void TPROVAPIASTRE::mostraCurve(const TGRAFICOPIASTRE& g, const TSCALATEMPO& scala)
{
    m_graficoMostrato = std::make_unique<TGRAFICOPIASTRE>(g);
    m_scalaMostrata = scala;
    vista.mostraGrafico(*m_graficoMostrato, canaliVisibili, m_scalaMostrata);
}

void TPROVAPIASTRE::Image1Click()
{
    // The icon is not offered when no run recorded a curve (offriGrafico): an empty graph
    // view is never entered.
    if (!graficiRegistrati())
        return;
    RIEPILOGOGRAFICO = true;
    vista.vistaGrafico(true);
    // The step summary's panel comes back as it stands, its values hidden: its checks are
    // not made again. A finished test's plan stands past its last run, so they would judge
    // an empty step on the last run's speed and could put "Frenata non valida" with its keys
    // over the graph of a test that passed; the verdicts they give are read by no key once
    // the test has finished.
    vista.mostraRiepilogoPasso(riepilogoPasso, true);
    VISUALIZZA_GRAFICO(1);
    // F2 and F3 offer the graph of plan entry 2 and (axle by axle) 3 only when the test
    // recorded its curves: their keys act on that offer alone. Offered by the records in
    // use (TOTPROVEPERASSE), a car tested as a whole vehicle with its parking brake (two
    // runs, three records) showed an empty graph on F3, whose key named no run, and a car
    // without the parking test one on F2: mends that plainly wrong result.
    m_graficiOfferti = {};
    auto descrizione = [this](int voce) {
        const bool offerto = voce <= piano.numeroPassi && (voce < 3 || programma.MONOASSE)
                             && static_cast<std::size_t>(voce) <= DATIGRAFICIASSE.size()
                             && curveRegistrate(DATIGRAFICIASSE[static_cast<std::size_t>(voce - 1)]);
        m_graficiOfferti[static_cast<std::size_t>(voce)] = offerto;
        return offerto ? piano.prova(voce, 1).DESCRIZIONE : QString(" ");
    };
    VISUALIZZA_PULSANTI(descrizione(1), descrizione(2), descrizione(3), "F4 - USCITA");
}

bool TPROVAPIASTRE::graficoOfferto(int n) const
{
    return n >= 1 && n < static_cast<int>(m_graficiOfferti.size()) && m_graficiOfferti[static_cast<std::size_t>(n)];
}

void TPROVAPIASTRE::PANTSXClick(int canale)
{
    if (canale < 0 || canale >= static_cast<int>(canaliVisibili.size()) || !m_graficoMostrato)
        return;
    canaliVisibili[static_cast<std::size_t>(canale)] = !canaliVisibili[static_cast<std::size_t>(canale)];
    vista.mostraGrafico(*m_graficoMostrato, canaliVisibili, m_scalaMostrata);
}

bool TPROVAPIASTRE::SalvaGrafico1Click()
{
    // The program folder stands in for the root of the system drive, where the Windows
    // layout kept this file.
    return vista.salvaGrafico(QDir(programma.EXE_DIR).filePath(QStringLiteral("PROVAGRAFICO.PRV")));
}
