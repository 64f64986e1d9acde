// The graph control: smoothing, automatic fit of both axes, the graph text file, panning.

#include "provacomune/grafico.h"
#include "rollertest/numdisplay.h"

#include "testutil.h"

#include <QFontMetrics>
#include <QImage>
#include <QMap>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

std::unique_ptr<TGrafico> grafico(int w = 630, int h = 291)
{
    auto g = std::make_unique<TGrafico>();
    g->resize(w, h);
    return g;
}

// Times of the first samples, the rest 0.
TGrafico::TVALORI tempi(std::initializer_list<qint32> t)
{
    TGrafico::TVALORI v{};
    int i = 0;
    for (qint32 x : t)
        v[i++] = x;
    return v;
}

} // namespace

TEST(Grafico, SmoothingOfTheTimes)
{
    struct Caso {
        std::initializer_list<qint32> in;
        std::array<qint32, 4> out;
    };
    const Caso casi[] = {{{0, 10, 20, 30}, {0, 10, 15, 22}}, {{0, 10, 10, 40}, {0, 10, 0, 20}}};
    for (const Caso& c : casi) {
        auto g = grafico();
        g->setLivelloSmorzamento(0);
        ttabvalori x{};
        x[0][2] = 100;
        g->setValoriXOrig(x);
        g->setValoriYOrig(tempi(c.in));
        g->setSmorzamento(true);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(g->ValoriY()[i], c.out[static_cast<std::size_t>(i)]) << i;
        // Level 0: the values stay as they are; the copies stay unsmoothed.
        EXPECT_EQ(g->ValoriX()[0][2], 100);
        EXPECT_EQ(g->ValoriYOrig()[2], c.in.begin()[2]);
    }
}

TEST(Grafico, SmoothingOfTheValues)
{
    auto g = grafico();
    ttabvalori x{};
    x[3][0] = 7;
    x[3][1] = 0;
    x[3][2] = 101;
    x[3][3] = 1;
    g->setValoriXOrig(x);
    g->setValoriYOrig(tempi({0, 1, 2, 3}));
    g->setLivelloSmorzamento(1);
    g->setSmorzamento(true);
    // Samples 0 and 1 stay; then each is the truncated mean with the smoothed one before.
    EXPECT_EQ(g->ValoriX()[3][0], 7);
    EXPECT_EQ(g->ValoriX()[3][1], 0);
    EXPECT_EQ(g->ValoriX()[3][2], 50);
    EXPECT_EQ(g->ValoriX()[3][3], 25);
}

TEST(Grafico, AutomaticFitOfTheTimeAxis)
{
    auto g = grafico(630);
    g->setAutoAdattaX(true);
    TGrafico::TVALORI t{};
    for (int i = 1; i <= 250; ++i)
        t[i] = i * 10;
    g->setValoriY(t);
    EXPECT_EQ(g->Tempo(), 2500 * 100 / 600);
    for (int i = 1; i <= 5000; ++i)
        t[i] = i * 10;
    g->setValoriY(t);
    EXPECT_EQ(g->Tempo(), 3990 * 100 / 600);
    g->setValoriY(TGrafico::TVALORI{});
    EXPECT_EQ(g->Tempo(), 0);
    // A control narrower than the axis margin divides by 1, not by zero or less.
    auto stretto = grafico(20, 20);
    stretto->setAutoAdattaX(true);
    t[399] = 500;   // the scan from sample 399 down stops at the first fall: 3980 at 398
    stretto->setValoriY(t);
    EXPECT_EQ(stretto->Tempo(), 3980 * 100);
}

TEST(Grafico, AutomaticFitOfTheValueAxis)
{
    auto g = grafico(630, 291);
    g->setAutoAdattaY(true);
    ttabvalori x{};
    for (int c = 0; c < TGrafico::kCanali; ++c)
        for (int i = 0; i <= 5000; ++i)
            x[c][i] = 100 + c;
    x[5][10] = -200;
    g->Canali[5].Visible = false;   // the hidden channel counts as 0 .. 0
    g->setValoriX(x);
    EXPECT_EQ(g->Offset, 0);
    EXPECT_EQ(g->Divisione(), 1);   // round(119 / (291 - 30)) + 1
    auto basso = grafico(100, 0);
    basso->setAutoAdattaY(true);
    basso->setValoriX(x);
    EXPECT_EQ(basso->Divisione(), 320);   // (119 - -200) / 1 + 1: the height taken as 1
    EXPECT_EQ(basso->Offset, -200);

    // A tall curve (981 N to 3924 N) is fitted to the 261 rows above the time axis: its top
    // is drawn inside the graph, not above its top edge (as fitted to all 291 rows, 19
    // pixels above it).
    auto alto = grafico(630, 291);
    alto->setAutoAdattaY(true);
    alto->setTempo(10);
    for (TCANALE& c : alto->Canali)
        c.Visible = false;
    alto->Canali[1].Visible = true;
    ttabvalori y{};
    TGrafico::TVALORI t{};
    for (int i = 0; i <= 5000; ++i) {
        y[1][i] = i % 40 < 5 ? 981 : 3924;
        t[i] = i <= 400 ? 10 * i : 0;
    }
    alto->setValoriY(t);
    alto->setValoriX(y);
    EXPECT_EQ(alto->Offset, 0);          // the hidden channels count as 0 .. 0
    EXPECT_EQ(alto->Divisione(), 16);   // round(3924 / 261) + 1
    int cima = 291, fondo = 0;
    for (int i = 1; i <= 400; ++i)
        if (const auto q = alto->puntoCurva(1, i)) {
            cima = std::min(cima, q->y());
            fondo = std::max(fondo, q->y());
        }
    EXPECT_GE(cima, 0);
    EXPECT_EQ(cima, 261 - 3924 / 16);
    EXPECT_EQ(fondo, 261 - 981 / 16);
}

TEST(Grafico, GraphTextFileOfAFreshControl)
{
    auto g = grafico();
    const QString file = testutil::freshDir("grafico") + "/prova.prv";
    ASSERT_TRUE(g->Salva_Grafico(file));
    const QList<QByteArray> righe = testutil::readFile(file).split('\n');
    ASSERT_EQ(righe.size(), 5003);   // 5002 lines, each ended by CR LF
    EXPECT_EQ(righe[0], "Zero:0|" + QByteArray("0|").repeated(20) + "\r");
    EXPECT_EQ(righe[1], "0:0|" + QByteArray("0|").repeated(20) + "\r");
    EXPECT_EQ(righe[5001], "5000:0|" + QByteArray("0|").repeated(20) + "\r");
    EXPECT_TRUE(righe[5002].isEmpty());
    EXPECT_FALSE(g->Salva_Grafico("/proc/non/qui.prv"));
}

TEST(Grafico, GraphTextFileHoldsTheUnsmoothedCopies)
{
    auto g = grafico();
    ttabvalori x{};
    x[1][2] = 40;
    g->setValoriXOrig(x);
    g->setValoriYOrig(tempi({0, 5, 10}));
    g->setSmorzamento(true);
    const QString file = testutil::freshDir("grafico2") + "/g.prv";
    ASSERT_TRUE(g->Salva_Grafico(file));
    const QList<QByteArray> righe = testutil::readFile(file).split('\n');
    EXPECT_EQ(righe[3], "2:10|0|40|" + QByteArray("0|").repeated(18) + "\r");
}

TEST(Grafico, DragPansAndStopsAtTheStart)
{
    auto g = grafico();
    g->show();
    QTest::mousePress(g.get(), Qt::LeftButton, {}, QPoint(200, 100));
    QTest::mouseMove(g.get(), QPoint(260, 100));
    EXPECT_EQ(g->Inizio(), 60);
    QTest::mouseMove(g.get(), QPoint(100, 100));
    EXPECT_EQ(g->Inizio(), 0);
    QTest::mouseRelease(g.get(), Qt::LeftButton, {}, QPoint(100, 100));
}

TEST(Grafico, ReadOutOfTheCurveUnderThePointer)
{
    // The time is written "###.0": below one unit without its integer 0.
    struct Caso {
        int tempo, x;
        const char* lettura;
    };
    const Caso casi[] = {{100, 130, "Freno Ant Sx: N: 100 ms:100.0"}, {1, 60, "Freno Ant Sx: N: 100 ms:.3"}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.tempo);
        auto g = grafico(630, 291);
        g->Offset = 0;
        g->setDivisione(1);
        g->setTempo(c.tempo);
        for (TCANALE& canale : g->Canali)
            canale.Visible = false;
        g->Canali[4].Visible = true;
        g->Canali[4].Penna = 5;
        auto x = std::make_unique<ttabvalori>();
        TGrafico::TVALORI t{};
        for (int i = 0; i <= 5000; ++i) {
            (*x)[4][i] = 100;
            t[i] = i;
        }
        g->setValoriXOrig(*x);
        g->setValoriYOrig(t);
        g->show();
        g->repaint();
        QTest::mouseMove(g.get(), QPoint(c.x, 291 - 30 - 100));
        EXPECT_EQ(g->lettura(), c.lettura);
        QTest::mouseMove(g.get(), QPoint(c.x, 20));
        EXPECT_EQ(g->lettura(), "");
    }
}

// A time scale that fits a run to the graph (the last time x 100 / (width - axis)) puts the
// last time on the right edge itself: that point is drawn on the last pixel column, with
// every pen, and every other point where its time puts it.
TEST(Grafico, TheLastPointOfACurveFittedToTheWidthIsDrawnOnTheLastColumn)
{
    for (const quint8 penna : {1, 2, 3}) {
        SCOPED_TRACE(int(penna));
        auto g = grafico(270, 120);
        g->Offset = 0;
        g->setDivisione(10);
        g->setTempo(2400 * 100 / (270 - 30));
        for (TCANALE& canale : g->Canali)
            canale.Visible = false;
        g->Canali[4].Visible = true;
        g->Canali[4].Penna = penna;
        auto x = std::make_unique<ttabvalori>();
        TGrafico::TVALORI t{};
        for (int i = 0; i <= 480; ++i) {
            (*x)[4][i] = i < 480 ? 200 : 800;   // the last point stands well above the others
            t[i] = 5 * i;
        }
        g->setValoriXOrig(*x);
        g->setValoriYOrig(t);
        EXPECT_EQ(g->puntoCurva(4, 480), QPoint(269, 120 - 30 - 80));
        EXPECT_EQ(g->puntoCurva(4, 240), QPoint(30 + 120, 120 - 30 - 20));
        EXPECT_FALSE(g->puntoCurva(4, 481).has_value()) << "time 0 is on the axis: not drawn";
        const QImage img = g->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(img.pixelColor(269, 10).rgb() & 0xFFFFFF, 0x00BEFFu);
        EXPECT_EQ(img.pixelColor(150, 70).rgb() & 0xFFFFFF, 0x00BEFFu);
    }
}

// The axis labels where their ticks are, the top of their letters at the point the graph
// gives: a value at the left edge 5 pixels above its row, every DivisioneGrigliaY rows from
// the time axis up; a time 5 pixels left of its column and 20 pixels below the time axis,
// every DivisioneGrigliaX columns, in hundredths of a time unit per pixel shown as seconds
// ("###0.##"). A graph whose band under the time axis is lower than the letters raises
// that row just enough for them to show whole.
TEST(Grafico, AxisLabelsStandAtTheirTicks)
{
    struct Caso {
        const char* nome;
        int origine;
    } casi[] = {{"designed band", 30}, {"band lower than the letters", 12}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        auto g = grafico(630, 291);
        g->setOrigine(c.origine);
        g->Offset = -100;
        g->setDivisione(5);
        g->setTempo(2);
        g->setDivisioneGrigliaX(60);
        g->setDivisioneGrigliaY(40);
        const QFontMetrics fm(QFont(QStringLiteral("Verdana"), 6));
        const int Y0 = 291 - c.origine;
        const int cimaTempi = std::min(Y0 + 20, 291 - fm.height());
        QMap<QString, QPoint> valori, tempi;
        for (const TGrafico::TETICHETTA& e : g->etichetteAssi()) {
            EXPECT_TRUE(QRect(0, 0, 630, 291).contains(e.riquadro)) << e.testo.toStdString();
            EXPECT_EQ(e.riquadro.top(), e.base.y() - fm.ascent()) << e.testo.toStdString();
            (e.base.x() == 1 ? valori : tempi).insert(e.testo, e.base);
        }
        // Values: row Y0 - k for k = 0, 40, 80 ... reads -100 + k x 5.
        for (int k = 40; k <= 200; k += 40) {
            const QString v = QString::number(-100 + k * 5);
            ASSERT_TRUE(valori.contains(v)) << v.toStdString();
            EXPECT_EQ(valori[v], QPoint(1, Y0 - k - 5 + fm.ascent())) << v.toStdString();
        }
        // Times: column X0 + k is time k x 2, labelled x 10 / 1000.
        const std::pair<int, const char*> attesi[] = {{0, "0"}, {60, "1.2"}, {120, "2.4"}, {300, "6"}, {540, "10.8"}};
        for (const auto& [k, testo] : attesi) {
            ASSERT_TRUE(tempi.contains(testo)) << testo;
            EXPECT_EQ(tempi[testo], QPoint(c.origine + k - 5, cimaTempi + fm.ascent())) << testo;
        }
    }
}

TEST(NumDisplay, StatesColourTheValue)
{
    TNUMDISPLAY d;
    struct Caso {
        quint8 stato;
        QRgb sfondo, testo;
    };
    const Caso casi[] = {{2, 0x008000, 0xFFFFFF}, {3, 0xFF0000, 0xFFFF00}, {4, 0xFFFF00, 0x000000},
                         {5, 0xCACACA, 0xC0C0C0}, {1, 0xCACACA, 0x000000}};
    for (const Caso& c : casi) {
        d.setStato(c.stato);
        EXPECT_EQ(d.sfondoValore().rgb() & 0xFFFFFF, c.sfondo);
        EXPECT_EQ(d.testoValore().rgb() & 0xFFFFFF, c.testo);
    }
    d.setStato(9);   // no colour of its own
    EXPECT_EQ(d.sfondoValore().rgb() & 0xFFFFFF, 0xCACACAu);
    d.setAttivo(false);
    EXPECT_EQ(d.testoValore(), QColor(103, 103, 103));
    d.AttivoColor = Qt::blue;
    d.setAttivo(true);
    EXPECT_EQ(d.testoValore(), QColor(Qt::blue));
    d.show();
    d.resize(300, 150);
    QCoreApplication::processEvents();
    EXPECT_EQ(d.LbTesto->height(), 50);
    EXPECT_EQ(d.LbTesto->font().pixelSize(), 35);
    EXPECT_EQ(d.LbValore->font().pixelSize(), 80);
    EXPECT_EQ(d.LbTesto->objectName(), "TESTO");
    EXPECT_EQ(d.LbValore->objectName(), "VALORE");
}
