// The checks of a window as it shows (tests/support: testitagliati.h, verificafinestra.h,
// graficivuoti.h), which the form tests and the remote operator's walk of the running
// program use: each kind of fault on a small window of its own is found and named, and a
// window without it gives no finding.

#include "provacomune/grafico.h"

#include "graficivuoti.h"
#include "verificafinestra.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTest>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The window or panel passed as padre owns the label, and r is in that parent's coordinates. The
// font size is in pixels, not points, so the room a text needs does not follow the screen's dots
// per inch.
QLabel* etichetta(QWidget* padre, const QString& testo, QRect r, int pixel = 14)
{
    auto* l = new QLabel(testo, padre);
    l->setGeometry(r);
    QFont f = l->font();
    f.setPixelSize(pixel);
    l->setFont(f);
    return l;
}

// A window of 400 x 300 with what `prepara` puts in it, shown; the findings about its texts.
QStringList testi(const std::function<void(QWidget&)>& prepara)
{
    // The dialog is on the stack and deletes the children the cases make with a bare new; the
    // findings are strings and outlive it.
    QDialog w;
    w.resize(400, 300);
    // The children go in before show(): Qt shows them along with their parent, while a child added
    // to a window already on show stays hidden until it is shown itself.
    prepara(w);
    w.show();
    (void)QTest::qWaitForWindowExposed(&w);
    // The findings of both checks are joined, so a row that expects one finding also requires the
    // other check to stay silent.
    return testutil::testiTagliati(&w) + testutil::testiSovrapposti(&w);
}

} // namespace

// Each row builds its own window through testi() and expects either no finding or exactly one,
// recognised by a piece of its wording.
TEST(VerificaSchermo, TextsThatDoNotShowWhole)
{
    const struct {
        const char* caso;
        std::function<void(QWidget&)> prepara;
        const char* trovato;   // part of the one finding expected; null: none
    } casi[] = {
        {"a caption that fits", [](QWidget& w) { etichetta(&w, "EFFICIENZA:", {10, 10, 200, 30}); }, nullptr},
        {"a right-aligned caption cut at its left edge",
         [](QWidget& w) { etichetta(&w, "DISSIMMETRIA STAZIONAMENTO:", {10, 10, 120, 30})->setAlignment(Qt::AlignRight); },
         "needs"},
        {"a button's letters taller than the button",
         [](QWidget& w) {
             auto* b = new QPushButton("PESO (F8)", &w);
             b->setGeometry(10, 10, 380, 40);
             QFont f = b->font();
             // Letters of 60 pixels in a button 40 high: the 380 pixels of width leave the height
             // as the only thing short.
             f.setPixelSize(60);
             b->setFont(f);
         },
         "px high"},
        {"a title too small to read", [](QWidget& w) { etichetta(&w, "VERIFICA METROLOGICA", {10, 10, 300, 10}, 4); },
         "too small"},
        {"a text half outside its panel",
         [](QWidget& w) {
             auto* p = new QFrame(&w);
             // The label runs from x 40 to 160 in a panel 100 wide, and Qt clips a child to its
             // parent, so its last 60 pixels never show.
             p->setGeometry(0, 0, 100, 100);
             etichetta(p, "PESO TOTALE", {40, 10, 120, 30});
         },
         "cut by"},
        {"a text wholly under a panel laid over it: not on show",
         [](QWidget& w) {
             etichetta(&w, "SOTTO", {10, 10, 100, 30});
             auto* p = new QFrame(&w);
             // A plain QFrame paints no background unless told to; this makes it opaque. Being
             // created after the label, it is stacked above it.
             p->setAutoFillBackground(true);
             p->setGeometry(0, 0, 200, 100);
         },
         nullptr},
        {"a text half under a panel laid over it",
         [](QWidget& w) {
             etichetta(&w, "MEZZO COPERTO", {10, 10, 150, 30});
             auto* p = new QFrame(&w);
             p->setAutoFillBackground(true);
             // The panel starts at x 60 and the label at 10, so the first 50 pixels of the text
             // stay on show and the rest is hidden.
             p->setGeometry(60, 0, 200, 100);
         },
         "cut by"},
        {"a text under a panel that paints nothing shows through it",
         [](QWidget& w) {
             etichetta(&w, "VISIBILE", {10, 10, 100, 30});
             auto* p = new QFrame(&w);
             // Without a filled background the frame hides nothing. SOPRA spans x 20 to 120 of the
             // window and VISIBILE 10 to 110, on the same line, so both are seen at once.
             p->setGeometry(0, 0, 200, 100);
             etichetta(p, "SOPRA", {20, 10, 100, 30});
         },
         "overlap"},
        {"two values on one spot",
         [](QWidget& w) {
             etichetta(&w, "2283", {100, 100, 80, 30});
             // The labels span x 100 to 180 and 120 to 200; the second value begins before the
             // four digits of the first have ended.
             etichetta(&w, "78", {120, 100, 80, 30});
         },
         "overlap"},
        {"a caption on a text box",
         [](QWidget& w) {
             auto* e = new QLineEdit("COM1", &w);
             e->setGeometry(10, 10, 150, 30);
             // The caption is a child of the window, not of the text box: it is a sibling stacked
             // above it.
             etichetta(&w, "N° Serie", {20, 10, 100, 30});
         },
         "lies on"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        const QStringList trovati = testi(c.prepara);
        if (!c.trovato) {
            EXPECT_TRUE(trovati.isEmpty()) << trovati.join("\n").toStdString();
            continue;
        }
        // An assertion, not an expectation, because the next line reads the first finding. A fault
        // reported twice fails here too.
        ASSERT_EQ(trovati.size(), 1) << trovati.join("\n").toStdString();
        EXPECT_TRUE(trovati[0].contains(QLatin1String(c.trovato))) << trovati[0].toStdString();
    }
}

// The same window is built once with both faults and once with neither, so the findings can only
// come from the width and the hidden control.
TEST(VerificaSchermo, AWindowOutsideItsScreenAndAnEmptyPanel)
{
    for (const bool difettosa : {true, false}) {
        SCOPED_TRACE(difettosa ? "too wide, its panel empty" : "within the screen, its control on show");
        QDialog w;
        const QRect schermo = w.screen()->geometry();
        // The width is taken from the screen the test runs on, so the fault is there whatever its
        // size: a screen 1920 wide gets a window of 2120.
        w.setGeometry(schermo.x(), schermo.y(), difettosa ? schermo.width() + 200 : 400, 300);
        auto* pannello = new QFrame(&w);
        pannello->setObjectName("panelGrafico");
        pannello->setGeometry(0, 0, 300, 200);
        auto* controllo = new QLabel("grafico", pannello);
        // An explicit hide survives the window's show(), so the panel appears with nothing in it.
        // In the good case the label appears with the window.
        controllo->setVisible(!difettosa);
        w.show();
        (void)QTest::qWaitForWindowExposed(&w);
        const QStringList d = testutil::difettiGeometria(w);
        if (!difettosa) {
            EXPECT_EQ(d, QStringList());
            continue;
        }
        // The order matters below: the window's own finding comes first, then the panel's, which
        // carries the object name set above.
        ASSERT_EQ(d.size(), 2) << d.join("\n").toStdString();
        EXPECT_TRUE(d[0].startsWith("runs past the screen")) << d[0].toStdString();
        EXPECT_TRUE(d[1].startsWith("panel panelGrafico shows none of its controls")) << d[1].toStdString();
    }
}

// A chart counts as empty both when its series has no points and when it has points but none falls
// inside the axes.
TEST(VerificaSchermo, ChartsWithoutTheirCurves)
{
    const struct {
        const char* caso;
        QList<QPointF> punti;
        double massimo;   // of both axes
        bool vuoto;
    } casi[] = {
        {"a curve within its axes", {{0, 0}, {5, 5}, {10, 2}}, 10, false},
        {"no point", {}, 10, true},
        {"every point outside the axes", {{50, 50}, {60, 70}}, 10, true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        QDialog w;
        w.resize(400, 300);
        auto* v = new QChartView(&w);
        v->setGeometry(0, 0, 400, 300);
        auto* s = new QLineSeries;
        s->setName("Freno SX");
        s->append(c.punti);
        QPen penna(Qt::red);
        penna.setWidth(3);
        s->setPen(penna);
        // The chart takes ownership of the series here and of the axes in addAxis. All three must
        // belong to it before attachAxis can tie them together.
        v->chart()->addSeries(s);
        auto* x = new QValueAxis;
        auto* y = new QValueAxis;
        // The range is fixed rather than fitted to the points, so with a maximum of 10 the points
        // from 50 to 70 stay off the plot.
        x->setRange(0, c.massimo);
        y->setRange(0, c.massimo);
        v->chart()->addAxis(x, Qt::AlignBottom);
        v->chart()->addAxis(y, Qt::AlignLeft);
        s->attachAxis(x);
        s->attachAxis(y);
        w.show();
        (void)QTest::qWaitForWindowExposed(&w);
        // The chart is counted as on show even without a curve, so a missing finding below cannot
        // come from a chart that was overlooked.
        EXPECT_EQ(testutil::graficiVisibili(&w), 1);
        EXPECT_EQ(testutil::graficiVuoti(&w).size(), c.vuoto ? 1 : 0) << testutil::graficiVuoti(&w).join("\n").toStdString();
    }
}

// The same question for the program's own graph widget. The grid is on in both runs, so its lines
// alone must not pass for a curve.
TEST(VerificaSchermo, APaintedGraphWithoutItsCurves)
{
    for (const bool curva : {false, true}) {
        SCOPED_TRACE(curva ? "a curve" : "no curve");
        QDialog w;
        w.resize(700, 320);
        auto* g = new TGrafico(&w);
        g->setGeometry(0, 0, 630, 291);
        g->setAutoAdattaX(true);
        g->setAutoAdattaY(true);
        g->setGrigliaX(true);
        g->setGrigliaY(true);
        if (curva) {
            auto x = std::make_unique<ttabvalori>();
            auto t = std::make_unique<TGrafico::TVALORI>();
            // The 300 samples make a sawtooth in row 2 of the first table, from 1000 up to 2960
            // and back every 50 samples, against a second table rising steadily from 0 to 2990.
            for (int i = 0; i < 300; ++i) {
                (*x)[2][i] = 1000 + (i % 50) * 40;
                (*t)[i] = i * 10;
            }
            g->setValoriXOrig(*x);
            g->setValoriYOrig(*t);
            g->setValoriX(*x);
            g->setValoriY(*t);
        }
        w.show();
        (void)QTest::qWaitForWindowExposed(&w);
        EXPECT_EQ(testutil::graficiVuoti(&w).size(), curva ? 0 : 1) << testutil::graficiVuoti(&w).join("\n").toStdString();
    }
}
