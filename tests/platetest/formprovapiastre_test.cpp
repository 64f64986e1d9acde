// The plate test form as the operator meets it: the test starts once after the form is
// shown, a bench that cannot be reached closes the form, and the keys reach the run.
#include "platetest/formprovapiastre.h"

#include "platetest/adattacaratteri.h"
#include "instruments/connectpiastre.h"
#include "provacomune/consegna.h"
#include "provacomune/soccorso.h"
#include "provacomune/frameconfermamessaggio.h"

#include "platform/clock.h"
#include "provacomune/grafico.h"
#include "provacomune/pannelliriepilogo.h"

#include "provapiastrefixture.h"
#include "curvegrafico.h"

#include <QApplication>
#include <QFontMetrics>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QComboBox>
#include <QCursor>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cmath>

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

// The key bar: a decision step's keys in four quarters of the form, 19 % of a quarter high
// with their text half as high; the repeat takes the bar away and the keys stay live, and the
// next row of keys brings it back.
TEST(FormProvaPiastre, TheKeyBarHidesWhileTheRunGoesOnAndReturnsInQuarters)
{
    struct Caso {
        int larghezza, altezza;
        int tasto, altezzaTasto, carattere;
    } casi[] = {{1024, 768, 254, 48, 24}, {1280, 720, 318, 60, 30}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.larghezza);
        TPROGRAMMA programma;
        ServiziPiastre servizi;
        TFORMPROVAPIASTRE form(programma, servizi);
        form.setFixedSize(c.larghezza, c.altezza);
        form.prova().VISUALIZZA_PULSANTI("F1 - RIPETI", " ", "F3 - AVANTI", "F4 - USCITA");
        EXPECT_FALSE(form.PULSANTI->isHidden());
        for (QPushButton* b : form.PULSANTE) {
            EXPECT_EQ(b->width(), c.tasto);
            EXPECT_EQ(b->height(), c.altezzaTasto);
            EXPECT_EQ(b->font().pixelSize(), c.carattere);
        }
        form.prova().PROVAPFRATTIVA = true;
        form.prova().PROVAATTIVA = true;
        QTest::keyClick(&form, Qt::Key_F1);
        EXPECT_FALSE(form.prova().PROVAATTIVA) << "the step is repeated";
        EXPECT_TRUE(form.PULSANTI->isHidden()) << "the bar goes while the step runs again";
        QTest::keyClick(&form, Qt::Key_F4);
        EXPECT_EQ(form.prova().TASTOPREMUTO, 4) << "a hidden bar's key still reaches the run";
        form.prova().VISUALIZZA_PULSANTI("F1 - RIPETI", " ", "F3 - AVANTI", "F4 - USCITA");
        EXPECT_FALSE(form.PULSANTI->isHidden());
        EXPECT_EQ(form.PULSANTE[2]->text(), "F3 - AVANTI");
    }
}

// A title is 7 % of the form's height with its text 75 % of that; a text too long for the
// line at that size gets the largest font it fits with.
TEST(FormProvaPiastre, TheTitleTakesThreeQuartersOfItsLine)
{
    TPROGRAMMA programma;
    ServiziPiastre servizi;
    TFORMPROVAPIASTRE form(programma, servizi);
    form.resize(1600, 1000);
    form.prova().VISUALIZZA_TITOLO("RIEPILOGO FINALE");
    const int altezza = static_cast<int>(std::lround(form.height() * 0.07));
    EXPECT_EQ(form.TITOLO->height(), altezza);
    EXPECT_EQ(form.TITOLO->font().pixelSize(), static_cast<int>(std::lround(altezza * 0.75)));
    form.resize(400, 1000);
    form.prova().VISUALIZZA_TITOLO("SCENDERE DALLE PIATTAFORME SCENDERE DALLE PIATTAFORME");
    EXPECT_LT(form.TITOLO->font().pixelSize(), static_cast<int>(std::lround(altezza * 0.75)));
    EXPECT_LE(QFontMetrics(form.TITOLO->font()).horizontalAdvance(form.TITOLO->text()), form.width());
    // On a 1024 x 768 screen the longest step title would run past both edges at 75 %: it
    // gets the largest font it fits with, and a short one keeps 75 %.
    form.resize(1024, 768);
    const int riga = static_cast<int>(std::lround(768 * 0.07));
    const int tre4 = static_cast<int>(std::lround(riga * 0.75));
    const QString lungo = QStringLiteral("PROVA FRENO DI SERVIZIO RUOTA SINGOLA ESEGUITA");
    QFont a75 = form.TITOLO->font();
    a75.setPixelSize(tre4);
    ASSERT_GT(QFontMetrics(a75).horizontalAdvance(lungo), 1024);
    form.prova().VISUALIZZA_TITOLO(lungo);
    EXPECT_LT(form.TITOLO->font().pixelSize(), tre4);
    EXPECT_LE(QFontMetrics(form.TITOLO->font()).horizontalAdvance(form.TITOLO->text()), form.width());
    form.prova().VISUALIZZA_TITOLO("RIEPILOGO FINALE");
    EXPECT_EQ(form.TITOLO->font().pixelSize(), tre4);
}

// The title keeps the colour the run gave it through the texts that follow.
TEST(FormProvaPiastre, TheTitleKeepsItsColourAcrossTexts)
{
    TPROGRAMMA programma;
    ServiziPiastre servizi;
    TFORMPROVAPIASTRE form(programma, servizi);
    form.coloreTitolo(TVISTAPROVAPIASTRE::TCOLORETITOLO::Giallo);
    form.mostraTitolo("SCENDERE DALLE PIATTAFORME");
    EXPECT_EQ(form.TITOLO->styleSheet(), "color: rgb(255,255,0)");
    form.mostraTitolo(QString());
    form.coloreTitolo(TVISTAPROVAPIASTRE::TCOLORETITOLO::Arancio);
    form.mostraTitolo("ASSE POSTERIORE");
    EXPECT_EQ(form.TITOLO->styleSheet(), "color: rgb(255,128,0)");
}

TEST(FormProvaPiastre, GraphViewChoosesTheRunAndSavesWhatItShows)
{
    TPROGRAMMA programma;
    programma.EXE_DIR = testutil::freshDir("formpiastregrafico");
    programma.VEICOLOINESAME.NRUOTE = 4;
    programma.VEICOLOINESAME.NUMASSI = 2;
    programma.VEICOLOINESAME.CATEGORIA = "AUTO";
    programma.VEICOLOINESAME.FRENOSERVIZIO = "PEDALE";
    // A service run and a parking run, each with its curves.
    programma.STAZIONAMENTO = true;
    programma.VEICOLOINESAME.FRENOSTAZ = "2";
    ServiziPiastre servizi;
    TFORMPROVAPIASTRE form(programma, servizi);
    TPROVAPIASTRE& p = form.prova();
    ASSERT_TRUE(costruisciPianoPiastre(p.piano, programma).valido);
    p.TOTPROVEPERASSE = 3;
    p.PROVATERMINATA = true;
    p.DATIGRAFICIASSE.resize(2);
    p.DATIGRAFICIASSE[0].valori[4][1] = 1234;
    p.DATIGRAFICIASSE[0].tempo[1] = 5;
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
    // Out of the view the graph is as wide as its row of channel labels again (the width
    // F1 gives it when the whole test starts again): from PANTSX's left edge to FPOSDX's
    // right edge, with every label of the row under it.
    const QRect grafico = rettangoloDisegno(form.Grafico1);
    EXPECT_EQ(grafico.left(), rettangoloDisegno(form.etichetteCanali[0]).left());
    EXPECT_EQ(grafico.right(), rettangoloDisegno(form.etichetteCanali[5]).right());
    for (QLabel* e : form.etichetteCanali) {
        const QRect r = rettangoloDisegno(e);
        EXPECT_TRUE(r.left() >= grafico.left() && r.right() <= grafico.right()) << e->objectName().toStdString();
    }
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

namespace {

// A finished two-axle car test: front 1500/1500 N on 4000/4000 N, rear 700/700 N on
// 3000/3000 N; no secondary brake yet.
void autoFinita(TPROGRAMMA& programma, TPROVAPIASTRE& p)
{
    VEICOLO& v = programma.VEICOLOINESAME;
    v.CATEGORIA = "AUTO";
    v.NRUOTE = 4;
    v.NUMASSI = 2;
    v.FRENOSERVIZIO = "PEDALE";
    v.FRENOSOCCORSO = "NESSUNO";
    programma.SOGLIAEFFSERVIZIO = 30;
    programma.SOGLIADISSSERVIZIO = 30;
    programma.SOGLIAEFFSOCCORSO = 25;
    programma.SOGLIAFORZAPEDALE = 500;
    auto asse = [&p](int k, int peso, int freno) {
        TRISULTATIASSE& r = p.RISULTATIVEICOLO[k];
        r.PESOSX = r.PESODX = r.PESODINSX = r.PESODINDX = peso;
        r.FRENOSX = r.FRENODX = freno;
        r.PED1 = r.PED2 = 300;
    };
    asse(1, 4000, 1500);
    asse(2, 3000, 700);
    ASSERT_TRUE(costruisciPianoPiastre(p.piano, programma).valido);
    p.TOTPROVEPERASSE = 2;
    p.PROVATERMINATA = true;
    p.PROVAPFRATTIVA = true;
}

} // namespace

// The label of the final summary opens the secondary-brake dialog; its layout recomputes
// the efficiencies and the summary judges the new secondary efficiency.
TEST(FormProvaPiastre, TheSecondaryBrakeDialogRecomputesTheFinalSummary)
{
    TPROGRAMMA programma;
    ServiziPiastre servizi;
    TFORMPROVAPIASTRE form(programma, servizi);
    TPROVAPIASTRE& p = form.prova();
    autoFinita(programma, p);
    p.mostraRiepilogoFinaleProva();
    ASSERT_TRUE(form.lblImpostaFrenoSoccorso->isVisibleTo(&form));
    EXPECT_EQ(programma.EFFTOTSERVIZIO, 31);
    EXPECT_EQ(form.ESITOFINALE->text(), "TEST POSITIVO");

    // The dialog is modal: the layout is chosen once it shows.
    QString tipoProva;
    QTimer scelta;
    QObject::connect(&scelta, &QTimer::timeout, [&] {
        auto* d = form.findChild<TSoccorso*>();
        if (!d || !d->isVisible())
            return;
        scelta.stop();
        tipoProva = d->tipoProvafreni;
        d->CBTIPOSOCCORSO->setCurrentText("TT");
        d->OKBTN->click();
    });
    scelta.start(10);
    QTest::mouseClick(form.lblImpostaFrenoSoccorso, Qt::LeftButton);
    EXPECT_EQ(tipoProva, "PIASTRE");
    EXPECT_EQ(programma.VEICOLOINESAME.FRENOSOCCORSO, "TT");
    // Front axle 3000 N against rear 1400 N over 14000 N: 10 %, below 25.
    EXPECT_DOUBLE_EQ(programma.EFFTOTSOCCORSO, 10);
    EXPECT_EQ(form.ESITOFINALE->text(), "TEST NEGATIVO");
    EXPECT_TRUE(form.EFFTOTALESOCCORSO->isVisibleTo(&form));
    EXPECT_FALSE(p.esitoFinale);
}

// Timerchiudi of the form: the final summary of a bench that closes its tests at their end
// starts it; when it fires, F4 closes the form.
TEST(FormProvaPiastre, TimerchiudiClosesTheFormAfterTheFinalSummary)
{
    TPROGRAMMA programma;
    ServiziPiastre servizi;
    servizi.CONFIGURAZIONE.CHIUDIFINEPROVA = true;
    TFORMPROVAPIASTRE form(programma, servizi);
    autoFinita(programma, form.prova());
    EXPECT_FALSE(form.Timerchiudi->isActive());
    form.prova().mostraRiepilogoFinaleProva();
    ASSERT_TRUE(form.Timerchiudi->isActive());
    EXPECT_EQ(form.Timerchiudi->interval(), 1000);
    form.show();
    QSignalSpy chiusa(&form, &QDialog::accepted);
    EXPECT_TRUE(chiusa.wait(3000));
    EXPECT_FALSE(form.prova().PROVAPFRATTIVA);
}

namespace {

// The plate library's recorded run after a replayed analysis: 400 samples 10 ms apart, the
// front left brake force rising by 10 N a sample.
int nRegistrati(VuvivedDll*, int* n)
{
    *n = 400;
    return 400;
}
void registrato(VuvivedDll*, int i, CellInfo* c)
{
    *c = CellInfo{};
    c->p[0] = 4000;
    c->a[0] = static_cast<int16_t>(10 * i);
    c->t = static_cast<uint32_t>(10 * i);
}

} // namespace

// The replay of a recorded run shows its entry speed and its curves: the library's
// recorded samples in the entry's graph rows, given to the graph on the replay's time scale
// (220) from 1310 ms on.
TEST(FormProvaPiastre, TheReplayShowsItsEntrySpeedAndItsCurves)
{
    TPROGRAMMA programma;
    programma.EXE_DIR = testutil::freshDir("formpiastrereplay");
    TConnectPIASTRE piastre;
    EsportazioniVuvived libreria;
    libreria.getNData = nRegistrati;
    libreria.readData = registrato;
    piastre.vuvived = StatoVuvived(libreria);
    programma.ConnectPiatsre = &piastre;
    ServiziPiastre servizi;
    TFORMPROVAPIASTRE form(programma, servizi);
    QFile f(QDir(programma.EXE_DIR).filePath("prova1.prv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (int k = 0; k < 501; ++k)
        f.write("-1-2-3-4-5-6-7-8-9-10-\r\n");
    f.close();
    form.prova().ingresso.analisiUtente = [](const ImpostazioniFrenata_PstrFreniKvr&, int, FrenataRes& r) {
        r.velImpulso = 11.5f;
        return true;
    };
    ASSERT_TRUE(form.prova().carica_prova());
    EXPECT_EQ(form.VELOCITA->text(), "11.50 km/h");
    // Sample k in column k + 1 of the channel rows (brake front left: channel 4), its time
    // in column k.
    const ttabvalori& x = form.Grafico1->ValoriXOrig();
    EXPECT_EQ(x[4][1], 0);
    EXPECT_EQ(x[4][251], 2500);
    EXPECT_EQ(x[4][400], 3990);
    EXPECT_EQ(x[2][100], 4000);
    EXPECT_EQ(form.Grafico1->ValoriYOrig()[250], 2500);
    EXPECT_EQ(form.Grafico1->Tempo(), 220);
    EXPECT_EQ(form.Grafico1->Inizio(), 1310);
    EXPECT_FALSE(form.Grafico1->isHidden());
    EXPECT_TRUE(form.Grafico1->Canali[4].Visible);
}

// The graph's scale holds every curve it shows inside its area, on the step summary and in
// the wide graph view: a car's run (5 ms, 400 columns, loads of a few kN), a truck's on the
// multi-plate bench (8 ms, 1199 columns, 39 kN a wheel, the pedal force times 100) and a
// curve that dips below zero.
TEST(FormProvaPiastre, EveryCurveOfTheGraphLiesInsideItsArea)
{
    struct Caso {
        const char* nome;
        int colonne, passoMs;
        std::vector<std::pair<std::size_t, int32_t>> picchi;   // channel, peak value
        int32_t minimo;
    };
    const Caso casi[] = {
        {"car", 400, 5, {{2, 4500}, {3, 4400}, {4, 2900}, {5, 2800}, {6, 2000}, {7, 1900}, {8, 3500}, {9, 3400}}, 0},
        {"truck", 1199, 8, {{1, 16000}, {2, 39000}, {3, 15000}, {4, 38500}, {5, 12000}, {6, 21000}, {11, 40000}, {12, 700}}, 0},
        {"below zero", 400, 5, {{4, 3000}, {5, 2000}}, -800},
    };
    TPROGRAMMA programma;
    ServiziPiastre servizi;
    TFORMPROVAPIASTRE form(programma, servizi);
    form.prova().PROVATERMINATA = true;   // the curves are given here, not run
    form.show();
    (void)QTest::qWaitForWindowExposed(&form);
    QTest::qWait(20);
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        auto g = std::make_unique<TGRAFICOPIASTRE>();
        TVISIBILITACANALI visibili{};
        for (const auto& [canale, picco] : c.picchi) {
            visibili[canale] = true;
            // A braking curve: up to its peak in the middle of the run, then down to a third.
            for (int k = 1; k <= c.colonne; ++k) {
                const double f = k <= c.colonne / 2 ? double(k) / (c.colonne / 2) : 1.0 - 0.66 * (k - c.colonne / 2) / (c.colonne / 2);
                g->valori[canale][static_cast<std::size_t>(k)] = static_cast<int32_t>(picco * f);
            }
            g->valori[canale][static_cast<std::size_t>(c.colonne / 4)] = c.minimo;
        }
        for (int k = 0; k <= c.colonne; ++k)
            g->tempo[static_cast<std::size_t>(k)] = c.passoMs * k;
        for (const bool vistaGrafico : {false, true}) {
            // On the step summary of a valid run, and in the graph view.
            TRIEPILOGOPASSOPIASTRE passo;
            passo.PROVAVALIDA = true;
            form.vistaGrafico(vistaGrafico);
            form.mostraRiepilogoPasso(passo, true);
            form.mostraGrafico(*g, visibili, {});
            QTest::qWait(20);
            ASSERT_GT(form.Grafico1->height(), 200) << "laid out at the form's size";
            int disegnati = 0;
            const QStringList fuori = curvegrafico::puntiFuori(*form.Grafico1, &disegnati);
            EXPECT_TRUE(fuori.isEmpty()) << vistaGrafico << "\n" << fuori.join("\n").toStdString();
            EXPECT_GE(disegnati, c.colonne * int(c.picchi.size()) * 9 / 10) << vistaGrafico << ": the whole run is drawn";
        }
        form.vistaGrafico(false);
    }
    // A larger form: the graph grows with it and its scale follows.
    form.resize(form.size() * 5 / 4);
    QTest::qWait(20);
    EXPECT_TRUE(curvegrafico::puntiFuori(*form.Grafico1).isEmpty());
    form.hide();
}

namespace {

// The report service as F2 and F3 reach it: what the form showed while it made the report.
class RefertoOsservato final : public IREFERTOPROVA {
public:
    explicit RefertoOsservato(const QPushButton* pulsante) : m_pulsante(pulsante) {}
    bool esportaPdf(const TPROVAREFERTO&, const QString&) override { return osserva(); }
    bool stampa(const TPROVAREFERTO&) override { return osserva(); }
    int fatti = 0;
    bool pulsanteAttivo = true, cursoreAttesa = false;

private:
    bool osserva()
    {
        ++fatti;
        pulsanteAttivo = pulsanteAttivo && m_pulsante->isEnabled();
        cursoreAttesa = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        return true;
    }
    const QPushButton* m_pulsante;
};

} // namespace

// F2 (archive) and F3 (print) on the final summary: their own button is disabled and the
// wait cursor shown while the report is made (F2's from its report on, after the archive
// copies, until the archiving is said), and both come back afterwards.
TEST(FormProvaPiastre, F2AndF3DisableTheirButtonWhileTheReportIsMade)
{
    struct Caso {
        Qt::Key tasto;
        int pulsante;
    };
    for (const Caso c : {Caso{Qt::Key_F3, 3}, Caso{Qt::Key_F2, 2}}) {
        SCOPED_TRACE(c.pulsante);
        TPROGRAMMA programma;
        programma.VERSIONE_FIRMWARE = 200;
        programma.EXE_DIR = testutil::freshDir("formpiastrereferto");
        programma.VEICOLOINESAME.TARGA = QStringLiteral("AB123CD");
        ServiziPiastre servizi;
        servizi.CARTELLALAVORO = programma.EXE_DIR;
        TFORMPROVAPIASTRE form(programma, servizi);
        RefertoOsservato referto(form.PULSANTE[static_cast<std::size_t>(c.pulsante - 1)]);
        servizi.REFERTO = &referto;
        TPROVAPIASTRE& p = form.prova();
        autoFinita(programma, p);
        form.show();
        p.VISUALIZZA_TITOLO("RIEPILOGO FINALE");
        p.mostraRiepilogoFinaleProva();
        // F2 says the test was archived in a message box, and, before its report, that the
        // vehicle file (none in the work folder) could not be archived: accepted as they show,
        // the button's state noted while the archiving is said.
        QPushButton* pulsante = form.PULSANTE[static_cast<std::size_t>(c.pulsante - 1)];
        QStringList durante;
        QTimer ok;
        QObject::connect(&ok, &QTimer::timeout, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                if (auto* box = qobject_cast<QMessageBox*>(w))
                    durante << box->text() + (pulsante->isEnabled() ? " (enabled)" : " (disabled)");
                QMetaObject::invokeMethod(w, "accept", Qt::QueuedConnection);
            }
        });
        ok.start(50);
        QTest::keyClick(&form, c.tasto);
        ok.stop();
        ASSERT_GT(referto.fatti, 0) << "the report was made";
        EXPECT_FALSE(referto.pulsanteAttivo);
        if (c.pulsante == 2) {
            // The archive copies come before the report: the button is still enabled then.
            EXPECT_TRUE(durante.contains("Impossibile archiviare il referto provafreni (enabled)")) << durante.join("; ").toStdString();
            EXPECT_TRUE(durante.contains("Referto provafreni archiviato con successo. (disabled)")) << durante.join("; ").toStdString();
        }
        EXPECT_TRUE(referto.cursoreAttesa);
        EXPECT_TRUE(form.PULSANTE[static_cast<std::size_t>(c.pulsante - 1)]->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        form.hide();
    }
}

// The photo button of the final summary puts the plate photo in the summary's place; F4
// takes the photo away and gives the final summary back with its four keys; F3 only takes
// the photo away, and F4 then ends the test; a click on the photo does nothing. A photo that
// matched, shown during a step, goes on with the test on F4, the title taken off the screen.
TEST(FormProvaPiastre, F4AfterThePhotoButtonShowsTheFinalSummaryAgain)
{
    TPROGRAMMA programma;
    programma.VERSIONE_FIRMWARE = 200;
    ServiziPiastre servizi;
    TFORMPROVAPIASTRE form(programma, servizi);
    TPROVAPIASTRE& p = form.prova();
    autoFinita(programma, p);
    form.show();
    p.VISUALIZZA_TITOLO("RIEPILOGO FINALE");
    p.mostraRiepilogoFinaleProva();
    ASSERT_TRUE(form.RIEPILOGOFINALE->isVisible());
    QTest::mouseClick(form.fotoButton, Qt::LeftButton);
    ASSERT_TRUE(form.PANELIMMAGINETARGA->isVisible());
    ASSERT_FALSE(form.RIEPILOGOFINALE->isVisible());
    QTest::keyClick(&form, Qt::Key_F4);
    EXPECT_FALSE(form.PANELIMMAGINETARGA->isVisible());
    EXPECT_TRUE(form.RIEPILOGOFINALE->isVisible());
    EXPECT_FALSE(form.AVVIOPROVA->isVisible());
    EXPECT_EQ(form.PULSANTE[0]->text(), QStringLiteral("F1 - RIPETI"));
    EXPECT_EQ(form.PULSANTE[1]->text(), QStringLiteral("F2 - ARCHIVIA"));
    EXPECT_EQ(form.PULSANTE[2]->text(), QStringLiteral("F3 - STAMPA"));
    EXPECT_EQ(form.PULSANTE[3]->text(), QStringLiteral("F4 - USCITA"));
    EXPECT_TRUE(form.TITOLO->isVisible());
    EXPECT_TRUE(p.PROVATERMINATA) << "the test is still on its summary";

    // A click on the photo does nothing; F3 takes it away and nothing more: no summary, no
    // report printed, the exit key alone; F4 then ends the test.
    QTest::mouseClick(form.fotoButton, Qt::LeftButton);
    QTest::mouseClick(form.PANELIMMAGINETARGA, Qt::LeftButton);
    EXPECT_TRUE(form.PANELIMMAGINETARGA->isVisible());
    EXPECT_FALSE(form.RIEPILOGOFINALE->isVisible());
    int stampe = 0;
    p.stampa = [&stampe] { ++stampe; };
    QTest::keyClick(&form, Qt::Key_F3);
    EXPECT_FALSE(form.PANELIMMAGINETARGA->isVisible());
    EXPECT_FALSE(form.RIEPILOGOFINALE->isVisible());
    EXPECT_EQ(stampe, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(form.PULSANTE[static_cast<std::size_t>(i)]->isEnabled()) << i;
    EXPECT_EQ(form.PULSANTE[3]->text(), QStringLiteral("F4 - USCITA"));
    EXPECT_TRUE(p.PROVATERMINATA);
    EXPECT_TRUE(p.PROVAPFRATTIVA);
    QTest::keyClick(&form, Qt::Key_F4);
    EXPECT_FALSE(p.PROVAPFRATTIVA) << "F4 ends the test";
    EXPECT_TRUE(programma.PROTOCOLLO.isEmpty());

    // A matched photo during a step (on the form shown again).
    form.show();
    p.PROVATERMINATA = false;
    p.PROVAPFRATTIVA = p.PROVAATTIVA = true;
    p.FLAG_RICONOSCIMENTO_TARGA = true;
    form.mostraFotoTarga("AB123CD", "AB123CD", true, QString());
    QTest::keyClick(&form, Qt::Key_F4);
    EXPECT_FALSE(form.TITOLO->isVisible());
    EXPECT_FALSE(p.PROVAPFRATTIVA);
    EXPECT_FALSE(p.PROVAATTIVA);
    form.hide();
}

// The plate diagram as the boards deliver: each plate panel holds its weight and its brake
// shape, each coloured by its own channel (yellow while read, green once its data arrived).
// Six plates lie in two rows, plates 1, 5, 2 in front and 3, 6, 4 behind; two plates in one
// column, left or right by the channel whose data arrive.
TEST(FormProvaPiastre, ThePlateDiagramLightsEachChannelWhereItsPlateLies)
{
    platform::ManualClock clk;
    platform::ScopedClock useClock{clk};
    TPROGRAMMA programma;
    programma.NUMPIASTRETOT = 6;
    programma.TIPOIMPIANTO = "AUTO";
    TconnectScheda scheda;
    programma.cypress = &scheda;
    ServiziPiastre servizi;
    auto form = std::make_unique<TFORMPROVAPIASTRE>(programma, servizi);
    TPROVAPIASTRE& p = form->prova();
    p.collegaEventiScheda();
    const auto evento = [&scheda](int canale, int tipo) {
        quint8 c = static_cast<quint8>(canale), t = static_cast<quint8>(tipo);
        scheda.ONRicevutiDatiVuvived(&scheda, c, t);
    };
    const auto colore = [&form](int c) {
        const QString s = form->SHAPE_CANALE[static_cast<std::size_t>(c)]->styleSheet();
        return s.contains("green") ? "verde" : s.contains("yellow") ? "giallo" : "-";
    };
    for (int c = 1; c <= 12; ++c) {
        evento(c, 0);
        EXPECT_STREQ(colore(c), "giallo") << c;
        evento(c, 1);
        EXPECT_STREQ(colore(c), "verde") << c;
        if (c < 12) {
            EXPECT_STREQ(colore(c + 1), "-") << c + 1;
        }
        EXPECT_EQ(form->LABEL_CANALE[static_cast<std::size_t>(c)]->parentWidget(), form->SHAPE_CANALE[static_cast<std::size_t>(c)]);
    }
    ASSERT_TRUE(form->PIATTAFORMA->isVisibleTo(form.get()));
    // The panel of each plate: its two shapes, "P.k" and "F.k".
    const auto pannello = [&form](int piastra) {
        QWidget* w = form->SHAPE_CANALE[static_cast<std::size_t>(2 * piastra - 1)]->parentWidget();
        EXPECT_EQ(form->SHAPE_CANALE[static_cast<std::size_t>(2 * piastra)]->parentWidget(), w);
        EXPECT_EQ(form->LABEL_CANALE[static_cast<std::size_t>(2 * piastra - 1)]->text(), QStringLiteral("P.%1").arg(piastra));
        EXPECT_EQ(form->LABEL_CANALE[static_cast<std::size_t>(2 * piastra)]->text(), QStringLiteral("F.%1").arg(piastra));
        EXPECT_TRUE(w->isVisibleTo(form.get())) << piastra;
        return w->geometry();
    };
    const std::array<std::array<int, 3>, 2> righe{{{1, 5, 2}, {3, 6, 4}}};
    for (std::size_t r = 0; r < 2; ++r)
        for (std::size_t i = 0; i < 3; ++i) {
            const QRect g = pannello(righe[r][i]);
            EXPECT_EQ(g.top() > 0, r == 1) << righe[r][i];
            if (i > 0) {
                EXPECT_GT(g.left(), pannello(righe[r][i - 1]).right()) << righe[r][i];
            }
            if (r == 1) {
                EXPECT_EQ(g.left(), pannello(righe[0][i]).left()) << righe[r][i];
            }
        }
    EXPECT_EQ(form->PIATTAFORMA->width(), 3 * (600 / 3) + 2);

    // Two plates: the data of channel 3 show the right column alone, one panel wide.
    for (const auto& [canale, destra] : {std::pair{3, true}, std::pair{1, false}}) {
        programma.NUMPIASTRETOT = 2;
        auto due = std::make_unique<TFORMPROVAPIASTRE>(programma, servizi);
        due->prova().collegaEventiScheda();
        quint8 c = static_cast<quint8>(canale), t = 1;
        scheda.ONRicevutiDatiVuvived(&scheda, c, t);
        EXPECT_EQ(due->pannelliPiattaforma[2]->isVisibleTo(due.get()), destra) << canale;   // PLPANTDX
        EXPECT_EQ(due->pannelliPiattaforma[5]->isVisibleTo(due.get()), destra) << canale;   // PLPPOSDX
        EXPECT_EQ(due->pannelliPiattaforma[0]->isVisibleTo(due.get()), !destra) << canale;  // PLPANTSX
        EXPECT_FALSE(due->pannelliPiattaforma[1]->isVisibleTo(due.get()));
        EXPECT_EQ(due->PIATTAFORMA->width(), 600 / 3 + 2);
        due->prova().scollegaEventiScheda();
    }
    p.scollegaEventiScheda();
}

// Timerblink: created stopped at 500 ms, and nothing of a test starts it; once started it
// blinks the title, "SCENDERE DALLE PIATTAFORME" and nothing in turn, running again after
// every blink.
TEST(FormProvaPiastre, TimerblinkBlinksTheTitleOnceStarted)
{
    TPROGRAMMA programma;
    ServiziPiastre servizi;
    TFORMPROVAPIASTRE form(programma, servizi);
    ASSERT_TRUE(form.Timerblink);
    EXPECT_FALSE(form.Timerblink->isActive());
    EXPECT_EQ(form.Timerblink->interval(), 500);
    autoFinita(programma, form.prova());
    form.prova().VISUALIZZA_TITOLO("RIEPILOGO FINALE");
    form.prova().mostraRiepilogoFinaleProva();
    EXPECT_FALSE(form.Timerblink->isActive()) << "the final summary starts no blinking";

    form.prova().VISUALIZZA_TITOLO(QString());
    QStringList titoli;
    QList<bool> attivo;
    QObject::connect(form.Timerblink, &QTimer::timeout, &form, [&] {
        titoli << form.TITOLO->text();
        attivo << form.Timerblink->isActive();
    });
    form.Timerblink->start();
    for (int i = 0; i < 300 && titoli.size() < 3; ++i)
        QTest::qWait(10);
    form.Timerblink->stop();
    EXPECT_EQ(titoli, (QStringList{"SCENDERE DALLE PIATTAFORME", "", "SCENDERE DALLE PIATTAFORME"}));
    EXPECT_EQ(attivo, (QList<bool>{true, true, true}));
}
