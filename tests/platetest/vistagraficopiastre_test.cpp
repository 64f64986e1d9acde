// The graph of a car's plate test as the form opens on the screen (run offscreen and, on
// screens of 1024 x 720, 1024 x 768 and 1280 x 720, under Xvfb and offscreen: the
// platetest.schermo tests of tests/CMakeLists.txt): on each step summary and in the graph
// view of the final summary, on every key that view offers and on those it does not, the
// graph shows curves, and no text of the form nor label of the graph's axes is cut.

#include "provacompletafixture.h"
#include "operatoreform.h"

#include "platetest/formprovapiastre.h"
#include "platform/dialogs.h"
#include "provacomune/grafico.h"

#include "graficivuoti.h"
#include "testitagliati.h"

#include <QApplication>
#include <QImage>
#include <QTest>

namespace {

// The labels of the graph's axes that are cut or run into each other: each label's letters
// inside the graph and apart from the next label of its axis; and, in the picture of the
// graph, no label's colour in its outermost columns and rows beside the labels (a label
// drawn past the edge shows there).
QStringList etichetteTagliate(TGrafico& g, const QString& dove)
{
    QStringList d;
    const std::vector<TGrafico::TETICHETTA> etichette = g.etichetteAssi();
    if (etichette.size() < 4)
        d << dove + QStringLiteral(": %1 axis labels").arg(etichette.size());
    for (std::size_t i = 0; i < etichette.size(); ++i) {
        const TGrafico::TETICHETTA& e = etichette[i];
        if (!g.rect().contains(e.riquadro))
            d << dove + QStringLiteral(": label \"%1\" cut").arg(e.testo);
        for (std::size_t j = i + 1; j < etichette.size(); ++j)
            if (e.riquadro.intersects(etichette[j].riquadro))
                d << dove + QStringLiteral(": labels \"%1\" and \"%2\" overlap").arg(e.testo, etichette[j].testo);
    }
    const QImage img = g.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor arancio(0xFF, 0x80, 0x00);
    const int y0 = img.height() - g.Origine();
    // The time labels' band below the ticks, at the right edge.
    if (testutil::pixelDelColore(img, QRect(img.width() - 2, y0 + 12, 2, img.height() - y0 - 12), arancio, 40) > 0)
        d << dove + QStringLiteral(": a time label runs past the right edge");
    // The value labels' column left of the ticks, at the top edge.
    if (testutil::pixelDelColore(img, QRect(0, 0, g.Origine() - 12, 1), arancio, 40) > 0)
        d << dove + QStringLiteral(": a value label runs past the top edge");
    return d;
}

class VistaGraficoPiastre : public ProvaCompletaPiastre {};

} // namespace

TEST_F(VistaGraficoPiastre, EveryGraphShowsItsCurvesWithItsLabelsWhole)
{
    platform::DialogScript dialoghi;
    TFORMPROVAPIASTRE form(programma, servizi);
    OperatoreForm operatore(clk, form);
    operatore.passaggio = [this](qint64 t0) { passaggio(t0); };
    QStringList difetti;
    int riepiloghi = 0;
    operatore.guarda = [&] {
        if (!form.RIEPILOGO->isVisibleTo(&form) || !form.Grafico1->isVisibleTo(&form) || riepiloghi >= 2)
            return;
        ++riepiloghi;
        QApplication::processEvents();
        const QString dove = QStringLiteral("step summary %1").arg(riepiloghi);
        difetti << etichetteTagliate(*form.Grafico1, dove);
        for (const QString& v : testutil::graficiVuoti(&form))
            difetti << dove + ": " + v;
    };
    const quint64 guardia = clk.scheduleIn(900000, [&] { form.prova().ESC(); });
    // Shown as exec() shows it: the test starts from the event loop.
    form.show();
    (void)QTest::qWaitForWindowExposed(&form);
    for (int i = 0; i < 2000 && !(form.prova().avviato && !form.prova().inEsecuzione); ++i)
        QTest::qWait(1);
    clk.cancel(guardia);
    ASSERT_TRUE(form.PROVATERMINATA()) << form.TESTOCENTRALE[0]->text().toStdString();
    EXPECT_EQ(riepiloghi, 2);

    // The graph view: the service run, then each key.
    form.Image1->click();
    QApplication::processEvents();
    ASSERT_TRUE(form.prova().RIEPILOGOGRAFICO);
    const auto guarda = [&](const QString& dove) {
        QApplication::processEvents();
        EXPECT_TRUE(form.Grafico1->isVisibleTo(&form)) << dove.toStdString();
        difetti << etichetteTagliate(*form.Grafico1, dove);
        for (const QString& v : testutil::graficiVuoti(&form) + testutil::testiTagliati(&form))
            difetti << dove + ": " + v;
        testutil::salvaSchermata(&form, QStringLiteral("vista_grafico_piastre_") + QString(dove).replace(' ', '_'));
    };
    guarda(QStringLiteral("graph view"));
    // F3 offers no graph here (a whole-vehicle test of two runs): its key leaves the graph
    // as it is.
    EXPECT_TRUE(form.PULSANTE[2]->text().trimmed().isEmpty());
    for (const Qt::Key k : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F1, Qt::Key_3, Qt::Key_2, Qt::Key_1}) {
        QTest::keyClick(&form, k);
        guarda(QStringLiteral("graph view key ") + QKeySequence(k).toString());
    }
    EXPECT_TRUE(difetti.isEmpty()) << difetti.join("\n").toStdString();
    QTest::keyClick(&form, Qt::Key_F4);
    EXPECT_FALSE(form.prova().RIEPILOGOGRAFICO);
    form.hide();
}
