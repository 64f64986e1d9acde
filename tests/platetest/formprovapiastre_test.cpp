// The plate test form as the operator meets it: the test starts once after the form is
// shown, a bench that cannot be reached closes the form, and the keys reach the run.
#include "platetest/formprovapiastre.h"

#include "platetest/adattacaratteri.h"
#include "provacomune/frameconfermamessaggio.h"

#include "platform/clock.h"
#include "provacomune/grafico.h"

#include "provapiastrefixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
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

TEST(FormProvaPiastre, PhotoButtonAndTheGraphBackgroundFollowTheSetUp)
{
    struct Caso {
        bool webcam;
        int protocollo;
        bool fotoVisibile;
    };
    const QString dati = testutil::freshDir("formpiastresfondo");
    QImage sfondo(40, 20, QImage::Format_RGB32);
    sfondo.fill(Qt::darkGreen);
    ASSERT_TRUE(sfondo.save(dati + "/GRAFICO.BMP", "BMP"));
    for (const Caso& c : {Caso{false, 100, false}, Caso{true, 100, true}, Caso{false, 200, true}}) {
        TPROGRAMMA programma;
        programma.DATA_DIR = dati;
        programma.VERSIONE_FIRMWARE = c.protocollo;
        ServiziPiastre servizi;
        servizi.CONFIGURAZIONE.ABILITAWEBCAM = c.webcam;
        TFORMPROVAPIASTRE form(programma, servizi);
        form.show();   // the test itself starts later, from the event loop
        EXPECT_EQ(!form.fotoButton->isHidden(), c.fotoVisibile) << c.webcam << " " << c.protocollo;
        EXPECT_EQ(form.Grafico1->Picture().width(), 40);
        form.hide();
    }
    // Without the picture the graph keeps its plain background.
    TPROGRAMMA programma;
    programma.DATA_DIR = testutil::freshDir("formpiastresenzasfondo");
    ServiziPiastre servizi;
    TFORMPROVAPIASTRE form(programma, servizi);
    form.show();
    EXPECT_TRUE(form.Grafico1->Picture().isNull());
    // The photo button: the plate photo and the exit key alone.
    form.RIEPILOGOFINALE->show();
    form.fotoButtonClick();
    EXPECT_TRUE(form.RIEPILOGOFINALE->isHidden());
    EXPECT_FALSE(form.PANELIMMAGINETARGA->isHidden());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(form.PULSANTE[static_cast<std::size_t>(i)]->isEnabled()) << i;
    EXPECT_EQ(form.PULSANTE[3]->text(), QStringLiteral("F4 - USCITA"));
    form.hide();
}

TEST(FormProvaPiastre, TheLabelSwitchesTheParkingSummaryBetweenTwoAxles)
{
    TPROGRAMMA programma;
    ServiziPiastre servizi;
    TFORMPROVAPIASTRE form(programma, servizi);
    TRIEPILOGOFINALE r;
    r.compilato = true;
    r.PANELSTAZ = true;
    r.LABSTAZ.testo = "ASSE STAZ 1";
    r.LbStaticText26.testo = "2";   // two parking axles
    r.FRENO_SXSTAZ.testo = "1111";
    r.FRENO_SXSTAZ2.testo = "2222";
    form.mostraRiepilogoFinale(r, {});
    ASSERT_FALSE(form.LbStaticText23->isHidden());
    EXPECT_EQ(form.LbStaticText23->text(), "2");
    EXPECT_EQ(form.LABSTAZ->text(), "ASSE STAZ 1");
    EXPECT_EQ(form.FRENO_SXSTAZ->text(), "1111");
    EXPECT_TRUE(form.PANELSTAZ2->isHidden());
    QTest::mouseClick(form.LbStaticText23, Qt::LeftButton);
    EXPECT_EQ(form.LbStaticText23->text(), "1");
    EXPECT_EQ(form.LABSTAZ->text(), "ASSE STAZ 2");
    EXPECT_FALSE(form.PANELSTAZ2->isHidden());
    EXPECT_EQ(form.FRENO_SXSTAZ2->text(), "2222");
    form.LbStaticText23Click();
    EXPECT_EQ(form.LbStaticText23->text(), "2");
    EXPECT_EQ(form.LABSTAZ->text(), "ASSE STAZ 1");
    EXPECT_TRUE(form.PANELSTAZ2->isHidden());
    // One parking axle: no switch.
    r.LbStaticText26.testo.clear();
    form.mostraRiepilogoFinale(r, {});
    EXPECT_TRUE(form.LbStaticText23->isHidden());
}

TEST(FormProvaPiastre, ConfirmationMessageWithItsOkButtonOnly)
{
    TPROGRAMMA programma;
    ServiziPiastre servizi;
    TFORMPROVAPIASTRE form(programma, servizi);
    form.prova().PROVAPFRATTIVA = true;
    int secondo = -1;
    bool soloOk = false;
    QTimer::singleShot(20, &form, [&] {
        auto* frame = form.findChild<TFRAMECONFERMAMESSAGGIO*>();
        ASSERT_NE(frame, nullptr);
        soloOk = frame->BTNOK->isVisibleTo(&form) && !frame->BTNSI->isVisibleTo(&form) && !frame->BTNNO->isVisibleTo(&form);
        // A second box while one is open does nothing.
        secondo = form.Conferma_Messaggio("ALTRO", "MESSAGGIO");
        frame->BTNOKClick();
    });
    EXPECT_EQ(form.Conferma_Messaggio("PROVA", "MESSAGGIO"), 3);
    EXPECT_TRUE(soloOk);
    EXPECT_EQ(secondo, 0);
    EXPECT_TRUE(form.PANELMESSAGGICONFERMA->isHidden());
}

TEST(FormProvaPiastre, FontsFitTheirLabelsAndNeverGetTooSmall)
{
    QFont f;
    const QSize grande(800, 80);
    const int corto = percentualeCarattere(f, "OK", grande);
    const int lungo = percentualeCarattere(f, "RILEVAMENTO PICCO FRENATA IN CORSO, ATTENDERE PREGO", grande);
    EXPECT_LE(lungo, corto);
    EXPECT_LT(lungo, 100);
    // A tiny label gets the smallest readable font, not a smaller one.
    EXPECT_EQ(percentualeCarattere(f, "RILEVAMENTO PICCO FRENATA IN CORSO", QSize(40, 12)), 75);

    TPROGRAMMA programma;
    ServiziPiastre servizi;
    TFORMPROVAPIASTRE form(programma, servizi);
    form.mostraTesti("ESECUZIONE PROVA", "SALIRE SULLE PIATTAFORME", "FRENARE CON IL PEDALE");
    for (const QSize s : {QSize(1200, 900), QSize(160, 120)}) {
        form.resize(s);
        form.show();
        QTest::qWait(10);
        const int px = form.TESTOCENTRALE[0]->font().pixelSize();
        EXPECT_GE(px, kCarattereMinimoPx) << s.width();
        for (QLabel* l : form.TESTOCENTRALE)
            EXPECT_EQ(l->font().pixelSize(), px) << "the centre lines share one size";
        form.hide();
    }
}
