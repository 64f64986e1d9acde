// The plate test form as the operator meets it: the test starts once after the form is
// shown, a bench that cannot be reached closes the form, and the keys reach the run.
#include "platetest/formprovapiastre.h"

#include "platform/clock.h"
#include "provacomune/grafico.h"

#include "provapiastrefixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

TEST(FormProvaPiastre, UnreachableBenchClosesTheForm)
{
    platform::ManualClock clk;
    platform::ScopedClock useClock{clk};
    TPROGRAMMA programma;
    programma.EXE_DIR = testutil::freshDir("formpiastre");
    programma.TIPOSCHEDA = 1;   // new plate boards, but no controller-board client
    ServiziPiastre servizi;
    auto form = std::make_unique<TFORMPROVAPIASTRE>(programma, servizi);
    QTimer::singleShot(5000, form.get(), [&] { form->reject(); });   // a guard only
    EXPECT_EQ(form->exec(), QDialog::Accepted);
    EXPECT_EQ(form->TESTOCENTRALE[0]->text(), QStringLiteral("PROVAFRENI NON CONNESSO"));
    EXPECT_FALSE(form->PROVATERMINATA());
}

TEST(FormProvaPiastre, DigitsActAsFunctionKeysAndTheButtonsFollowTheRow)
{
    TPROGRAMMA programma;
    ServiziPiastre servizi;
    TFORMPROVAPIASTRE form(programma, servizi);
    form.mostraPulsanti({"F1 - RIPETI", " ", "F3 - AVANTI", "F4 - USCITA"});
    EXPECT_TRUE(form.PULSANTE[0]->isEnabled());
    EXPECT_FALSE(form.PULSANTE[1]->isEnabled());
    form.prova().PROVAPFRATTIVA = true;
    form.prova().PROVAATTIVA = true;
    QTest::keyClick(&form, Qt::Key_1);
    EXPECT_EQ(form.prova().TASTOPREMUTO, 1);
    EXPECT_FALSE(form.prova().PROVAATTIVA);
    QTest::keyClick(&form, Qt::Key_F4);
    EXPECT_EQ(form.prova().TASTOPREMUTO, 4);
    EXPECT_FALSE(form.prova().PROVAPFRATTIVA);
}

TEST(FormProvaPiastre, GraphViewChoosesTheRunAndSavesWhatItShows)
{
    TPROGRAMMA programma;
    programma.EXE_DIR = testutil::freshDir("formpiastregrafico");
    programma.VEICOLOINESAME.NRUOTE = 4;
    programma.VEICOLOINESAME.NUMASSI = 2;
    programma.VEICOLOINESAME.CATEGORIA = "AUTO";
    programma.VEICOLOINESAME.FRENOSERVIZIO = "PEDALE";
    ServiziPiastre servizi;
    TFORMPROVAPIASTRE form(programma, servizi);
    TPROVAPIASTRE& p = form.prova();
    ASSERT_TRUE(costruisciPianoPiastre(p.piano, programma).valido);
    p.TOTPROVEPERASSE = 2;
    p.PROVATERMINATA = true;
    p.DATIGRAFICIASSE.resize(2);
    p.DATIGRAFICIASSE[1].valori[5][1] = 4321;   // column 1 is never smoothed
    p.DATIGRAFICIASSE[1].tempo[1] = 5;

    p.Image1Click();
    EXPECT_TRUE(p.RIEPILOGOGRAFICO);
    EXPECT_FALSE(form.Grafico1->isHidden());
    EXPECT_EQ(form.Grafico1->ValoriXOrig()[5][1], 0) << "the view opens on run 1";
    p.PULSANTE2Click();
    EXPECT_EQ(form.Grafico1->ValoriXOrig()[5][1], 4321);
    EXPECT_TRUE(p.PROVATERMINATA);

    // A channel label toggles its channel and back.
    QTest::mouseClick(form.etichetteCanali[3], Qt::LeftButton);
    EXPECT_FALSE(form.Grafico1->Canali[5].Visible);
    QTest::mouseClick(form.etichetteCanali[3], Qt::LeftButton);
    EXPECT_TRUE(form.Grafico1->Canali[5].Visible);

    ASSERT_TRUE(p.SalvaGrafico1Click());
    QFile f(QDir(programma.EXE_DIR).filePath("PROVAGRAFICO.PRV"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> righe = f.readAll().split('\n');
    ASSERT_GT(righe.size(), 2);
    EXPECT_TRUE(righe[2].startsWith("1:5|0|0|0|0|0|4321|")) << righe[2].toStdString();

    // F4 leaves the view for the final summary; the form stays.
    p.PULSANTE4Click();
    EXPECT_FALSE(p.RIEPILOGOGRAFICO);
    EXPECT_TRUE(form.Grafico1->isHidden());
    EXPECT_FALSE(p.chiusuraRichiesta);
}
