// The report charts, checked on their model: axis ranges, legends and series.

#include "reports/grafico.h"
#include "reports/refertofreni.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

struct Blocco {
    std::unique_ptr<tdatigrafico> dati = std::make_unique<tdatigrafico>();
    tindicidatigrafico indici{};
    void metti(int canale, int i, double x, double y) {
        (*dati)[static_cast<std::size_t>(canale)][static_cast<std::size_t>(i)] = {x, y};
        indici[static_cast<std::size_t>(canale)] = std::max(indici[static_cast<std::size_t>(canale)], i);
    }
};

TGRAFICO tempo() { return nuovoGrafico(TipoGrafico::FrenoTempo, QStringLiteral("g"), QStringLiteral("t")); }

} // namespace

TEST(GraficoReferto, AxisScanCoversTheFirst501PointsOrAllOfThem) {
    Blocco b;
    b.metti(0, 1, 0.1, 100);
    b.metti(0, 300, 3.0, 3456.7);
    TCONTESTOGRAFICO c;
    TGRAFICO g = tempo();
    CREA_GRAFICO(g, *b.dati, b.indici, 1, 1, true, false, 1, false, c);
    EXPECT_EQ(g.sinistro.minimo, 0);
    EXPECT_EQ(g.sinistro.massimo, 3956);
    EXPECT_EQ(g.serie[0].punti.size(), 300);

    Blocco tardi;
    tardi.metti(0, 600, 6.0, 3456.7);
    CREA_GRAFICO(g, *tardi.dati, tardi.indici, 1, 1, true, false, 1, false, c);
    EXPECT_EQ(g.sinistro.massimo, 500);          // the peak past point 500 is not scanned
    EXPECT_EQ(g.serie[0].punti.size(), 600);     // but it is plotted
    c.ultimoPuntoScansione = 2000;
    CREA_GRAFICO(g, *tardi.dati, tardi.indici, 1, 1, true, false, 1, false, c);
    EXPECT_EQ(g.sinistro.massimo, 3956);

    int massimo = -1, indice = 7;
    EXPECT_EQ(MASSIMO_Y_CANALE(5, *b.dati, massimo, indice), 0);
    EXPECT_EQ(indice, 7);   // unchanged when no point exceeds 0
}

TEST(GraficoReferto, TimeAxisFromTheRoundedLargestTime) {
    for (const auto& [t, fine] : {std::pair{7.5, 10.0}, {6.5, 8.0}, {0.0, 2.0}}) {
        Blocco b;
        b.metti(0, 1, 0.5, 10);
        b.metti(0, 2, t, 20);
        TGRAFICO g = tempo();
        CREA_GRAFICO(g, *b.dati, b.indici, 1, 1, true, false, 1, false, {});
        EXPECT_EQ(g.basso.massimo, fine) << t;
        EXPECT_EQ(g.destro.massimo, 100);
        EXPECT_EQ(g.basso.titolo, "Tempo [s]");
    }
}

TEST(GraficoReferto, ImbalanceChartLociAndFinalForces) {
    Blocco b;
    b.metti(0, 1, 400, 450);
    (*b.dati)[4][0] = {123, 456};
    TCONTESTOGRAFICO c;
    c.SOGLIADISSSERVIZIO = 20;
    c.SOGLIADISSFRENOSTAZ = 30;
    c.forzeFinali[1] = {1000, 901};
    TGRAFICO g = nuovoGrafico(TipoGrafico::Dissimmetria, QStringLiteral("d"), QStringLiteral("t"));
    CREA_GRAFICO(g, *b.dati, b.indici, 2, 2, true, false, 2, false, c);
    EXPECT_EQ(g.serie[2].legenda, "R +20");
    EXPECT_EQ(g.serie[3].legenda, "R -20");
    EXPECT_EQ(g.serie[2].punti.front(), QPointF(8, 10));
    EXPECT_EQ(g.serie[3].punti.front(), QPointF(10, 8));
    EXPECT_EQ(g.serie[1].punti.size(), 500);
    ASSERT_EQ(g.serie[0].punti.size(), 3);
    EXPECT_EQ(g.serie[0].punti.front(), QPointF(300, 333));
    EXPECT_EQ(g.serie[0].punti.back(), QPointF(901, 1000));
    EXPECT_EQ(g.serie[4].punti, QVector<QPointF>{QPointF(123, 456)});
    CREA_GRAFICO(g, *b.dati, b.indici, 2, 2, true, true, 2, false, c);
    EXPECT_EQ(g.serie[2].legenda, "R +30");
    // A step number out of range reads no final forces.
    CREA_GRAFICO(g, *b.dati, b.indici, 2, 2, true, false, 11, false, c);
    EXPECT_EQ(g.serie[0].punti.front(), QPointF(0, 0));
}

TEST(GraficoReferto, PedalSeriesAndBrakePedalChart) {
    Blocco b;
    for (int i = 1; i <= 10; ++i) {
        b.metti(0, i, i, 100.0 * i);
        b.metti(1, i, i, 90.0 * i);
        b.metti(2, i, i, 5.0 * i);
        b.metti(3, i, i, 6.0 * i);
    }
    TGRAFICO g = tempo();
    CREA_GRAFICO(g, *b.dati, b.indici, 1, 1, true, true, 1, false, {});
    EXPECT_FALSE(g.serie[2].attiva);   // a parking step shows no pedal series
    EXPECT_TRUE(g.serie[2].punti.isEmpty());

    TCONTESTOGRAFICO c4;
    c4.veicolo4wd = true;
    CREA_GRAFICO(g, *b.dati, b.indici, 1, 1, true, false, 1, false, c4);
    EXPECT_FALSE(g.serie[0].attiva);
    EXPECT_TRUE(g.serie[1].attiva);
    EXPECT_TRUE(g.serie[3].attiva);
    EXPECT_EQ(g.serie[3].punti.size(), 10);
    EXPECT_EQ(g.serie[3].legenda, "Forza Pedale DX");
    EXPECT_EQ(g.sinistro.massimo, 1400);
    // A pedal channel shorter than its brake channel: its curve ends with its last sample
    // and never drops back to the origin.
    b.indici[3] = 6;
    CREA_GRAFICO(g, *b.dati, b.indici, 1, 1, true, false, 1, false, c4);
    EXPECT_EQ(g.serie[1].punti.size(), 10);
    ASSERT_EQ(g.serie[3].punti.size(), 6);
    EXPECT_EQ(g.serie[3].punti.back(), QPointF(6, 36));
    b.indici[3] = 10;

    TGRAFICO p = nuovoGrafico(TipoGrafico::FrenoPedale, QStringLiteral("p"), QStringLiteral("t"));
    p.serie[0].punti = {QPointF(1, 1)};
    CREA_GRAFICO(p, *b.dati, b.indici, 3, 1, true, false, 1, false, {});   // two-wheel drive: unchanged
    EXPECT_EQ(p.serie[0].punti.size(), 1);
    EXPECT_EQ(p.sinistro.titolo, "Freno [N]");
    CREA_GRAFICO(p, *b.dati, b.indici, 3, 1, true, false, 1, false, c4);
    EXPECT_EQ(p.serie[0].punti.size(), 10);
    EXPECT_EQ(p.sinistro.massimo, 1500);
    EXPECT_EQ(p.basso.massimo, 12);
}

TEST(GraficoReferto, CountsPastTheBlockAreClamped) {
    Blocco b;
    b.indici.fill(2500);
    b.indici[1] = -4;
    TGRAFICO g = tempo();
    CREA_GRAFICO(g, *b.dati, b.indici, 1, 1, true, false, 1, false, {});
    EXPECT_EQ(g.serie[0].punti.size(), PUNTIGRAFICO - 1);
    EXPECT_TRUE(g.serie[1].punti.isEmpty());
    TGRAFICO d = nuovoGrafico(TipoGrafico::Dissimmetria, QStringLiteral("d"), QStringLiteral("t"));
    CREA_GRAFICO(d, *b.dati, b.indici, 2, 1, true, false, 1, false, {});
    EXPECT_EQ(d.serie[0].punti.size(), PUNTIGRAFICO + 1);
    TGRAFICO nulla = tempo();
    CREA_GRAFICO(nulla, *b.dati, b.indici, 7, 1, true, false, 1, false, {});
    EXPECT_TRUE(nulla.serie[0].punti.isEmpty());
}

TEST(GraficoReferto, UkCurveVectorsByAxleAndBrake) {
    using referto::RefertoFreniUK;
    EXPECT_EQ(RefertoFreniUK::indiceVettore_UK(1, false), 1);
    EXPECT_EQ(RefertoFreniUK::indiceVettore_UK(1, true), 2);
    EXPECT_EQ(RefertoFreniUK::indiceVettore_UK(2, false), 3);
    EXPECT_EQ(RefertoFreniUK::indiceVettore_UK(2, true), 4);
    EXPECT_EQ(RefertoFreniUK::indiceVettore_UK(3, false), 0);
}

TEST(GraficoReferto, ReportFillsItsChartsFromTheStepSlots) {
    using namespace referto;
    auto curve = std::make_shared<TCURVEFRENI>();
    // Step 3 of the base report is axle 2's service test (axle 1 has no parking brake).
    curve->datigraficofreno[6][0][1] = {7.5, 2000};
    curve->indicielencodatigrafico[6][0] = 1;
    // The UK report reads axle 2's service curves from vector 3 as well, its parking from 4.
    curve->datigraficofreno[9][0][1] = {6.5, 1000};
    curve->indicielencodatigrafico[9][0] = 1;
    TDATIREFERTOFRENI d;
    d.risultato.letto = d.risultato.provaFreni = true;
    d.risultato.prova.NumTotaleAssi = QStringLiteral("2");
    d.risultato.assi[0].presente = d.risultato.assi[1].presente = true;
    d.risultato.staz[0].presente = true;   // parking on axle 1: step 2
    d.curve = curve;
    d.ATTIVAGRAFICI = true;
    auto base = nuovoRefertoFreni(Edizione::Base, d);
    base->crea();
    // base: axle 1 step 1, parking step 2, axle 2 step 3 -> block 6
    EXPECT_EQ(base->grafico(QStringLiteral("QRgraficoFrenoServizio2"))->basso.massimo, 10);
    EXPECT_EQ(base->grafico(QStringLiteral("qrgraficofrenoservizio2"))->sinistro.massimo, 2500);
    EXPECT_EQ(base->grafico(QStringLiteral("QRgraficoFrenoStaz1"))->basso.massimo, 2);
    auto uk = nuovoRefertoFreni(Edizione::UK, d);
    uk->crea();
    EXPECT_EQ(uk->grafico(QStringLiteral("QRgraficoFrenoServizio2"))->basso.massimo, 10);   // vector 3
    EXPECT_EQ(uk->grafico(QStringLiteral("QRgraficoFrenoStaz1"))->basso.massimo, 2);        // vector 2
    EXPECT_EQ(uk->grafico(QStringLiteral("nessuno")), nullptr);
}

namespace {

// Short dark marks just under the plot of a chart painted at 300 dpi: the bottom axis's
// ticks. The plot's lower edge is the lowest long dark line inside the chart's frame.
int taccheSottoIlPiano(const TGRAFICO& g) {
    const double dpi = 300, k = dpi / 25.4;
    QImage img(static_cast<int>(94 * k), static_cast<int>(94 * k), QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        disegnaGrafico(p, QRectF(0, 0, img.width(), img.height()), g, dpi);
    }
    auto scuro = [&](int x, int y) { return qGray(img.pixel(x, y)) < 100; };
    int fondo = -1;
    for (int y = img.height() - 6; y > 0 && fondo < 0; --y) {
        int n = 0;
        for (int x = 6; x < img.width() - 6; ++x)
            n += scuro(x, y);
        if (n > img.width() / 4)
            fondo = y;
    }
    if (fondo < 0)
        return -1;
    const int riga = fondo + 3;   // inside the 0.5 mm ticks, above the labels
    int tacche = 0;
    for (int x = 7; x < img.width() - 6; ++x)
        tacche += scuro(x, riga) && !scuro(x - 1, riga);
    return tacche;
}

} // namespace

// Minor ticks between the labelled values of every axis: four, and nine on the bottom axis
// of the UK report's two-wheel-drive imbalance charts; painted under the plot.
TEST(GraficoReferto, MinorTicksBetweenTheLabels) {
    using namespace referto;
    TDATIREFERTOFRENI d;
    auto base = nuovoRefertoFreni(Edizione::Base, d);
    auto uk = nuovoRefertoFreni(Edizione::UK, d);
    base->crea();
    uk->crea();
    for (const char* nome : {"QRgraficoDissimmetriaServizioAsse1", "QRgraficoDissimmetriaServizioAsse2"}) {
        SCOPED_TRACE(nome);
        const TGRAFICO* b = base->grafico(QString::fromLatin1(nome));
        const TGRAFICO* u = uk->grafico(QString::fromLatin1(nome));
        ASSERT_TRUE(b && u);
        EXPECT_EQ(b->basso.tacchetteMinori, 4);
        EXPECT_EQ(u->basso.tacchetteMinori, 9);
        EXPECT_EQ(u->sinistro.tacchetteMinori, 4);
        const int nb = taccheSottoIlPiano(*b);
        const int nu = taccheSottoIlPiano(*u);
        // The same labels (0 to 5000), so nine ticks an interval against four.
        EXPECT_GT(nb, 0);
        EXPECT_EQ(nu * 4, nb * 9) << nb << " " << nu;
    }
    EXPECT_EQ(uk->grafico(QStringLiteral("QRdiss_4wd_asse1"))->basso.tacchetteMinori, 4);
    EXPECT_EQ(uk->grafico(QStringLiteral("QRgraficoFrenoServizio1"))->basso.tacchetteMinori, 4);
}

// A brake curve is drawn smoothed through its samples: between a rise from 0 to 4000 N
// and the fall after it the curve bulges above the straight chord, yet it still passes
// through the peak sample. Read from the chart painted at 300 dpi, found by its black
// frame. Where the frame lands depends on the height of the labels' font; the chart is
// painted at every quarter-pixel offset, so the reading holds whatever font the machine
// gives the chart (a frame greyed by the grid lines over it was found at one offset only).
TEST(GraficoReferto, CurvesAreDrawnSmoothedThroughTheirSamples) {
    Blocco b;
    b.metti(0, 1, 0, 0);
    b.metti(0, 2, 10, 4000);
    b.metti(0, 3, 20, 0);
    TGRAFICO g = tempo();
    CREA_GRAFICO(g, *b.dati, b.indici, 1, 1, true, false, 1, false, TCONTESTOGRAFICO{});
    ASSERT_EQ(g.basso.massimo, 22);
    ASSERT_EQ(g.sinistro.massimo, 4500);

    const double dpi = 300, k = dpi / 25.4;
    for (const double scosta : {0.0, 0.25, 0.5, 0.75}) {
        SCOPED_TRACE(scosta);
        QImage img(static_cast<int>(94 * k), static_cast<int>(94 * k), QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            disegnaGrafico(p, QRectF(0, scosta, img.width(), img.height() - 1), g, dpi);
        }
        auto nero = [&](int x, int y) {
            const QRgb c = img.pixel(x, y);
            return std::max({qRed(c), qGreen(c), qBlue(c)}) < 90;
        };
        auto rosso = [&](int x, int y) {
            const QRgb c = img.pixel(x, y);
            return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90;
        };
        // The plot's frame: the long lines inside the chart's own frame.
        auto riga = [&](int y) {
            int n = 0;
            for (int x = 6; x < img.width() - 6; ++x)
                n += nero(x, y);
            return n > img.width() / 4;
        };
        // Its sides lie under the grid lines of the first and last time labels: not white.
        auto colonna = [&](int x) {
            int n = 0;
            for (int y = 6; y < img.height() - 6; ++y)
                n += qGray(img.pixel(x, y)) < 230;
            return n > img.height() / 4;
        };
        int alto = 6, basso = img.height() - 6, sinistra = 6, destra = img.width() - 6;
        while (alto < basso && !riga(alto))
            ++alto;
        while (basso > alto && !riga(basso))
            --basso;
        while (sinistra < destra && !colonna(sinistra))
            ++sinistra;
        while (destra > sinistra && !colonna(destra))
            --destra;
        ASSERT_GT(basso - alto, 200) << alto << " " << basso << " " << sinistra << " " << destra;
        ASSERT_GT(destra - sinistra, 200);
        // The highest red pixel over a time, as a force.
        auto forzaA = [&](double t) {
            const int x = static_cast<int>(std::lround(sinistra + t / 22 * (destra - sinistra)));
            for (int y = alto + 3; y < basso - 3; ++y)
                if (rosso(x, y))
                    return (basso - y) * 4500.0 / (basso - alto);
            return -1.0;
        };
        // The straight chord gives 2000 N at 5 s; the smoothed curve about 2550 N.
        EXPECT_GT(forzaA(5), 2300);
        EXPECT_LT(forzaA(5), 2800);
        EXPECT_NEAR(forzaA(10), 4000, 120);
    }
}
