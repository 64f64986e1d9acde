// The roller test form and its dialogs, offscreen: one run per form, Esc through the
// application key filter, the confirmation frame, the manual mass dialog, the secondary
// brake dialog, label colours and the resize rules.

#include "rollertest/formprovarullibase.h"
#include "rollertest/formprovarulliserbia.h"
#include "rollertest/formprovarulliuk.h"
#include "rollertest/esito.h"
#include "rollertest/graficipasso.h"
#include "rollertest/forminserimentopeso.h"
#include "provacomune/frameconfermamessaggio.h"
#include "provacomune/soccorso.h"

#include "formedizioni.h"
#include "provafixtures.h"
#include "riepilogofixture.h"
#include "valoridaleggere.h"

#include "platform/dialogs.h"
#include "platform/paths.h"
#include "altezzacifre.h"
#include "apertura.h"
#include "graficivuoti.h"
#include "verificafinestra.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QDial>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <map>

class FormProvaRulli : public ProvaRulli {};

TEST_F(FormProvaRulli, ADialogClosingMidTestStartsNoSecondRun)
{
    auto2Assi(5000);
    TFORMPROVARULLIBASE form(programma, servizi);
    form.prova().pedalometroClient = nullptr;
    // While the operator is asked to drive on, a dialog opens and closes over the form, and
    // the form is activated once more.
    clk.scheduleIn(1500, [&] {
        QDialog d(&form);
        d.show();
        QCoreApplication::processEvents();
        d.close();
        QCoreApplication::processEvents();
        form.activateWindow();
        form.FormActivate();
    });
    clk.scheduleIn(2500, [&] { QTest::keyClick(&form, Qt::Key_Escape); });
    form.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(form.corseAvviate(), 1);
    EXPECT_EQ(line.count('V', 1), 1);
    EXPECT_FALSE(form.PROVATERMINATA());
    EXPECT_FALSE(form.prova().PROVAPFRATTIVA);
    EXPECT_EQ(ultimaUscita(), 0);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(FormProvaRulli, PromptLinesAndKeyRow)
{
    TFORMPROVARULLIBASE form(programma, servizi);
    form.prova().VISUALIZZA_AVVIOPROVA("AZZERAMENTO SENSORI", "800 Kg", "");
    EXPECT_EQ(form.TESTOCENTRALE1->text(), "AZZERAMENTO SENSORI");
    EXPECT_EQ(form.TESTOCENTRALE2->text(), "800 Kg");
    EXPECT_EQ(form.TESTOCENTRALE3->text(), "");
    EXPECT_FALSE(form.PanelTESTI->isHidden());
    form.prova().VISUALIZZA_PULSANTI("", "", "", "F4 - USCITA");
    EXPECT_FALSE(form.PULSANTE[0]->isEnabled());
    EXPECT_TRUE(form.PULSANTE[3]->isEnabled());
    form.prova().VISUALIZZA_PULSANTI("F1 - RIPETI", "F2 - GRAFICO", "F3 - AVANTI", "F4 - USCITA");
    for (QPushButton* b : form.PULSANTE)
        EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(form.PULSANTE[2]->text(), "F3 - AVANTI");
    form.prova().NASCONDI_PULSANTI();
    EXPECT_TRUE(form.PULSANTI->isHidden());
}

// Every edition's form opened as the program opens it (maximised over the screen, never
// below its design of 1024 x 720): every phase's captions, the title, the key row and the
// command icons show whole, on every panel of the form. Run offscreen and, on screens of
// 1024 x 720 and 1280 x 720, under Xvfb and offscreen (tests/CMakeLists.txt).
TEST_F(FormProvaRulli, EveryPhaseFitsAtTheOpeningSize)
{
    const std::vector<FORMEDIZIONE> edizioni = formEdizioni(programma, servizi);
    for (const auto& edizione : edizioni) {
        SCOPED_TRACE(edizione.nome);
        const std::unique_ptr<TFORMPROVARULLIBASE> form = edizione.crea();
        TPROVARULLIBASE& p = form->prova();
        p.PROVATERMINATA = true;   // showing the form starts no run
        // The form's typeface reaches its texts: they are fitted with the font they are drawn in.
        EXPECT_EQ(form->TITOLO->font().family(), "Tahoma");
        EXPECT_EQ(form->LabelFrenoSX->font().family(), "Tahoma");
        form->show();
        (void)QTest::qWaitForWindowExposed(form.get());
        QCoreApplication::processEvents();
        const QString prefisso = QString("prova_rulli_") + edizione.nome + "_";
        const auto difetti = [&](const QString& nome) {
            QCoreApplication::processEvents();
            testutil::salvaSchermata(form.get(), prefisso + nome);
            return (testutil::difettiApertura(*form, TFORMPROVARULLIBASE::kProgetto) + testutil::testiTagliati(form.get()))
                .join("\n")
                .toStdString();
        };
        const struct {
            const char* nome;
            const char *testo1, *testo2, *testo3;
        } fasi[] = {
            {"non_connesso", "PROVAFRENI NON CONNESSO", "VERIFICARE IMPOSTAZIONI", "PREMI ESC PER USCIRE"},
            {"azzeramento", "AZZERAMENTO SENSORI", "NON SALIRE SUI RULLI", ""},
            {"pesatura", "MASSA ASSE VEICOLO", "SX: 1250 Kg - DX: 1250 Kg", "TOTALE: 2500 Kg"},
            {"servizio", "ESECUZIONE FRENO DI SERVIZIO 1° ASSE", "PREMERE AVANTI PER CONTINUARE", ""},
            {"stazionamento", "ESECUZIONE FRENO DI STAZIONAMENTO 2° ASSE", "PREMERE AVANTI PER CONTINUARE", ""},
            {"motori", "PARTENZA MOTORI", "PREMERE AVANTI PER CONTINUARE", "F3 - AVANTI"},
        };
        for (const auto& f : fasi) {
            SCOPED_TRACE(f.nome);
            p.VISUALIZZA_AVVIOPROVA(f.testo1, f.testo2, f.testo3);
            p.VISUALIZZA_PULSANTI("F1 - RIPETI", "F2 - VERIFICA COM ", "F3 - AVANTI", "F4 - USCITA");
            EXPECT_EQ(difetti(f.nome), "");
        }
        form->VISUALIZZA_TITOLO("ESECUZIONE FRENO DI STAZIONAMENTO 2° ASSE");
        // Every command icon over its caption.
        TICONESFORZO icone;
        icone.iconaSforzoLevaSX = icone.iconaSforzoPedaleDX = true;
        form->mostraIconeSforzo(icone);
        const std::pair<TVISTAPROVARULLI::Pannello, const char*> pannelli[] = {
            {TVISTAPROVARULLI::Pannello::MISURE, "misure"},
            {TVISTAPROVARULLI::Pannello::OVALIZZAZIONE, "ovalizzazione"},
            {TVISTAPROVARULLI::Pannello::DERIVA, "deriva"},
            {TVISTAPROVARULLI::Pannello::RIEPILOGO_FINALE_DERIVA, "riepilogo_deriva"},
            {TVISTAPROVARULLI::Pannello::GRAFICOSOS, "grafico_sospensioni"},
            {TVISTAPROVARULLI::Pannello::RIEPILOGO_FINALE_SOS, "riepilogo_sospensioni"},
            {TVISTAPROVARULLI::Pannello::RIEPILOGO, "riepilogo"},
            {TVISTAPROVARULLI::Pannello::RIEPILOGOFINALE, "riepilogo_finale"},
        };
        for (const auto& [pannello, nome] : pannelli) {
            SCOPED_TRACE(nome);
            form->mostraPannello(pannello, true);
            EXPECT_EQ(difetti(nome), "");
            form->mostraPannello(pannello, false);
        }
        // The icons stay over the command-force captions whatever the size.
        for (const auto& [icona, didascalia] : {std::pair{form->iconaSforzoLevaSX, form->sforzoComandoSX},
                                                std::pair{form->iconaSforzoPedaleDX, form->sforzoComandoDX}}) {
            EXPECT_FALSE(icona->isHidden());
            EXPECT_LT(icona->geometry().bottom(), didascalia->y());
            EXPECT_TRUE(didascalia->geometry().contains(icona->geometry().center().x(), didascalia->y()));
        }
        form->close();
        QCoreApplication::processEvents();
    }
}

// The step summary's captions as each edition's form shows them, with the summary the run
// builds painted on it: where the summary leaves a caption as it is, the form's own shows
// (the service efficiency of the last axle, the combined parking efficiency of a car that
// may tow, the command forces of a service brake the summary names no command for), each
// whole.
TEST_F(FormProvaRulli, StepSummaryCaptionsAreEachFormsOwn)
{
    struct Atteso {
        const char* servizio;
        const char* combinazione;
        const char* sforzo1;
        const char* sforzo2;
    };
    const std::map<std::string, Atteso> attesi = {
        {"base", {"EFFICIENZA SERVIZIO:", "EFFICIENZA STAZ. COMBINAZIONE:", "PEDALE", "LEVA"}},
        {"serbia", {"EFFICIENZA FRENO SERVIZIO:", "EFF.STAZ. COMB.:", "SFORZO 1", "SFORZO 2"}},
        {"uk", {"EFFICIENZA FRENO SERVIZIO:", "EFF.STAZ. COMB.:", "SFORZO 1", "SFORZO 2"}},
    };
    autoIdraulicaConSoglie();
    VEICOLO& v = programma.VEICOLOINESAME;
    v.NUMASSI = 1;
    v.FRENOSTAZ = QStringLiteral("1");
    v.AZIONAMENTOFRENOSTAZ = QStringLiteral("MANO");
    v.AUTORIZZATOALTRAINO = true;
    v.FRENOSERVIZIO = QString();
    programma.STAZIONAMENTO = true;
    servizi.CONFIGURAZIONE.TIPOPEDOMETRO = 1;
    for (const FORMEDIZIONE& edizione : formEdizioni(programma, servizi)) {
        SCOPED_TRACE(edizione.nome);
        const Atteso& a = attesi.at(edizione.nome);
        const std::unique_ptr<TFORMPROVARULLIBASE> form = edizione.crea();
        TPROVARULLIBASE& p = form->prova();
        p.PROVATERMINATA = true;   // showing the form starts no run
        form->show();
        (void)QTest::qWaitForWindowExposed(form.get());
        p.SettaggioTESTI();
        form->mostraPannello(TVISTAPROVARULLI::Pannello::RIEPILOGO, true);
        TAVANZAMENTO avanzamento;
        avanzamento.TIPOPEDOMETRO = 1;
        for (const int passo : {1, 2}) {   // the service step, then the parking step
            p.PROVAINCORSO = passo;
            p.PROVAPERASSE = 1;
            p.latoDX = true;
            TRISULTATIASSE& r = p.RISULTATIVEICOLO[std::size_t(p.elementoCorrente())];
            r.FRENOSX = r.FRENODX = 2000;
            r.PESOSX = r.PESODX = r.PESODINSX = r.PESODINDX = 4000;
            r.PED1 = r.PED2 = 300;
            form->mostraRiepilogoPasso(p.esitoPassoCorrente(avanzamento));
            QCoreApplication::processEvents();
            if (passo == 1) {
                EXPECT_TRUE(form->RIEPILOGO_EFFICIENZA->isVisibleTo(form.get()));
                EXPECT_EQ(form->RIEPILOGO_EFFICIENZA->text(), a.servizio);
                EXPECT_TRUE(form->SFORZO2LABEL->isVisibleTo(form.get()));
                EXPECT_EQ(form->SFORZO1LABEL->text(), a.sforzo1);
                EXPECT_EQ(form->SFORZO2LABEL->text(), a.sforzo2);
            } else {
                EXPECT_TRUE(form->RIEPILOGO_EFFICIENZA_STAZIONAMENTO_COMB->isVisibleTo(form.get()));
                EXPECT_EQ(form->RIEPILOGO_EFFICIENZA_STAZIONAMENTO_COMB->text(), a.combinazione);
            }
            EXPECT_EQ((testutil::testiTagliati(form.get()) + testutil::testiSovrapposti(form.get())).join("\n").toStdString(),
                      "");
        }
        form->close();
        QCoreApplication::processEvents();
    }
}

// A step's summary as each edition shows it: the parking lines' long captions whole (all
// the captions take the font the longest fits), and F2's charts, made the first time they
// are asked for with their panel already on show, on show with their curves.
TEST_F(FormProvaRulli, StepSummaryAndItsChartsShowWhole)
{
    for (const FORMEDIZIONE& edizione : formEdizioni(programma, servizi)) {
        SCOPED_TRACE(edizione.nome);
        const std::unique_ptr<TFORMPROVARULLIBASE> form = edizione.crea();
        form->prova().PROVATERMINATA = true;   // showing the form starts no run
        form->show();
        (void)QTest::qWaitForWindowExposed(form.get());
        form->mostraPannello(TVISTAPROVARULLI::Pannello::RIEPILOGO, true);
        // The parking step's lines.
        TRIEPILOGOPASSO r;
        r.aggiornato = true;
        const auto riga = [](TETICHETTA& didascalia, TETICHETTA& valore, const char* testo, const char* cifra) {
            didascalia.visibile = valore.visibile = true;
            didascalia.testo = QString::fromLatin1(testo);
            valore.testo = QString::fromLatin1(cifra);
            valore.aspetto = TASPETTO::Superato;
        };
        riga(r.RIEPILOGO_EFFICIENZA_STAZIONAMENTO, r.EFFICIENZA_STAZ, "EFFICIENZA STAZIONAMENTO:", "33(16)");
        riga(r.RIEPILOGO_EFFICIENZA_STAZIONAMENTO_COMB, r.EFFICIENZA_STAZ_COMB, "EFFICIENZA STAZ. COMBINAZIONE:", "20(12)");
        riga(r.RIEPILOGO_DISSIMMETRIA_STAZ, r.DISSIMMETRIA_STAZ, "DISSIMMETRIA STAZIONAMENTO:", "5(30)");
        riga(r.SFORZO1LABEL, r.SFORZO1, "LEVA", "250");
        for (TETICHETTA* nascosta : {&r.RIEPILOGO_EFFICIENZA, &r.EFFICIENZA_SERV, &r.RIEPILOGO_DISSIMMETRIA, &r.DISSIMMETRIA_ASSE})
            nascosta->visibile = false;
        form->mostraRiepilogoPasso(r);
        QCoreApplication::processEvents();
        EXPECT_EQ((testutil::testiTagliati(form.get()) + testutil::testiSovrapposti(form.get())).join("\n").toStdString(), "");
        // F2: the panel first, then its charts.
        form->mostraPannelloGrafici(true, false);
        TCURVEGRAFICO curve = nuovaCurvaGrafico(TGRAFICOPASSO::graficoFreno1);
        curve.tipo = 1;
        curve.serie[0].punti = {{0, 0}, {1, 1500}, {2, 3000}};
        curve.serie[1].punti = {{0, 0}, {1, 1400}, {2, 2900}};
        curve.sinistro = {0, 3500, false, true, "Freno [N]"};
        curve.basso = {0, 4, false, true, "Tempo [s]"};
        form->mostraGrafico(curve);
        QCoreApplication::processEvents();
        testutil::salvaSchermata(form.get(), QString("prova_rulli_") + edizione.nome + "_grafici");
        EXPECT_GT(testutil::graficiVisibili(form.get()), 0);
        // Over the whole room of the groups, above the key row, whatever the window's size.
        EXPECT_EQ(form->panelGrafico->geometry(), form->RIEPILOGO->geometry());
        // The pages: force/time, left against right, force against command force.
        const auto didascalie = [](const QTabWidget* pagine) {
            QStringList testi;
            for (int i = 0; i < pagine->count(); ++i)
                testi << pagine->tabText(i);
            return testi;
        };
        EXPECT_EQ(didascalie(form->AdvPageControlAsseRiepilogo), QStringList({"GRAFICO 1", "GRAFICO 2", "GRAFICO 3"}));
        const QRect pagine = form->AdvPageControlAsseRiepilogo->geometry();
        EXPECT_TRUE(form->panelGrafico->rect().contains(pagine));
        EXPECT_GT(pagine.width(), form->panelGrafico->width() - 30);
        EXPECT_EQ(testutil::graficiVuoti(form.get()).join("\n").toStdString(), "");
        // The charts' panel shows them (its place on a screen smaller than the design is
        // another test's).
        const QString geometria = testutil::difettiGeometria(*form).join("\n");
        EXPECT_FALSE(geometria.contains("panelGrafico")) << geometria.toStdString();
        // The final chart view's pages, captioned as the step's.
        form->apriGraficoFinale();
        EXPECT_EQ(didascalie(form->AdvPageControlRiepilogoFinale), QStringList({"GRAFICO 1", "GRAFICO 2", "GRAFICO 3"}));
        form->close();
        QCoreApplication::processEvents();
    }
}

// The values an operator reads from the driver's seat, on the screen each edition's form
// opens over: the braking screen's live forces and the seconds left, the ovality hold's
// forces and count-down (the Serbian form and the UK form built on it), a step summary's
// figures and the final summary's numbers.
// Measured in a picture of the screen, their digits stand at least 40 % of their boxes'
// height (the final summary's, in rows drawn 40 pixels high, at least a third: the fitting
// keeps 15 pixels of a box free), every text whole; the braking screen
// spans the whole width. The figures are printed ("digits: ...") for the record of each
// screen size. The screens are the benches' (the rollertest.schermo and rollertest.xvfb tests
// of tests/CMakeLists.txt); a smaller one is none of them.
TEST_F(FormProvaRulli, ValuesReadFromTheDriversSeat)
{
    DatiRiepilogo dati;   // a two-axle car, the parking brake on axle 2
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (area.width() < TFORMPROVARULLIBASE::kFoglio.width() || area.height() < TFORMPROVARULLIBASE::kFoglio.height())
        GTEST_SKIP() << "a screen smaller than a bench's";
    const QString schermo = QStringLiteral("%1x%2").arg(area.width()).arg(area.height());
    QStringList difetti;
    for (const FORMEDIZIONE& edizione : formEdizioni(dati.programma, servizi)) {
        SCOPED_TRACE(edizione.nome);
        const std::unique_ptr<TFORMPROVARULLIBASE> form = edizione.crea();
        TPROVARULLIBASE& p = form->prova();
        p.PROVATERMINATA = true;   // showing the form starts no run
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        const auto guarda = [&](const QString& fase, const std::vector<const QLabel*>& valori, double minimo = 0.4) {
            QCoreApplication::processEvents();
            const QString dove = QString::fromLatin1(edizione.nome) + QLatin1Char(' ') + schermo + QLatin1Char(' ') + fase;
            testutil::salvaSchermata(form.get(), QStringLiteral("valori_") + QString(dove).replace(' ', '_'));
            difetti << testutil::cifrePiccole(testutil::schermata(*form), *form, dove, valori, minimo);
            for (const QString& t : testutil::testiTagliati(form.get()))
                difetti << dove + ": " + t;
        };

        // The braking screen as the run fills it.
        guarda(QStringLiteral("braking"), mostraFrenataDaLeggere(*form));
        // Both sides' forces as far apart as the screen is wide: no side of it left empty.
        const QRect sx(form->LabelFrenoSX->mapTo(form.get(), QPoint(0, 0)), form->LabelFrenoSX->size());
        const QRect dx(form->LabelFrenoDX->mapTo(form.get(), QPoint(0, 0)), form->LabelFrenoDX->size());
        EXPECT_GE(dx.right(), form->width() * 9 / 10) << testutil::testoRettangolo(dx).toStdString();
        EXPECT_NEAR(sx.left(), form->width() - 1 - dx.right(), 3) << testutil::testoRettangolo(sx).toStdString();
        form->mostraPannello(TVISTAPROVARULLI::Pannello::MISURE, false);

        // A service step's summary.
        guarda(QStringLiteral("step_summary"), mostraRiepilogoPassoDaLeggere(*form));
        form->mostraPannello(TVISTAPROVARULLI::Pannello::RIEPILOGO, false);

        if (auto* serbia = dynamic_cast<TFORMPROVARULLISERBIA*>(form.get())) {
            guarda(QStringLiteral("ovality"), mostraOvalizzazioneDaLeggere(*serbia));
            serbia->mostraPannello(TVISTAPROVARULLI::Pannello::OVALIZZAZIONE, false);
        }

        // The final summary as the run paints it.
        p.RISULTATIVEICOLO = *dati.R;
        form->VISUALIZZA_RIEPILOGO_FINALE();
        ASSERT_TRUE(form->RIEPILOGOAUTO->isVisibleTo(form.get()));
        guarda(QStringLiteral("final_summary"),
               {form->PESO_SX1, form->FRENO_SX1, form->FRENO_DX1, form->FRENO_DISS1, form->PESOTOTALEN, form->EFFTOTALESERVIZIO},
               1 / 3.0);
        form->close();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(difetti.join("\n").toStdString(), "");
}

TEST_F(FormProvaRulli, TheUKFormTakesBackTheFrontAndTheFocus)
{
    // A window opened over the test has the focus; a pass of the UK test's waits gives it
    // back to the form.
    TFORMPROVARULLIUK form(programma, servizi);
    form.prova().PROVATERMINATA = true;   // the window alone, no run
    form.show();
    QWidget altra;
    altra.resize(200, 100);
    altra.show();
    const auto attivaDopo = [](QWidget& w) {
        for (int i = 0; i < 100 && !w.isActiveWindow(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return w.isActiveWindow();
    };
    altra.activateWindow();
    ASSERT_TRUE(attivaDopo(altra));
    ASSERT_FALSE(form.isActiveWindow());
    static_cast<TVISTAPROVARULLI&>(form).primoPiano();
    EXPECT_TRUE(attivaDopo(form));
}

TEST_F(FormProvaRulli, ConfirmationAnsweredByItsKey)
{
    TFORMPROVARULLIBASE form(programma, servizi);
    form.prova().PROVATERMINATA = true;   // no run: the form only asks
    form.show();
    QApplication::setActiveWindow(&form);
    // The operator answers "2" two seconds after the frame appears; the wait ends on the key.
    clk.scheduleIn(2000, [&] {
        ASSERT_TRUE(form.frameConferma);
        QTest::keyClick(form.frameConferma.data(), Qt::Key_2);
    });
    const int r = form.consenso_proseguire("Chiusura morse", "Confermare");
    EXPECT_EQ(r, 2);
    EXPECT_EQ(clk.nowMs(), 2000);
    EXPECT_FALSE(form.frameConferma);
    EXPECT_TRUE(form.PANELMESSAGGICONFERMA->isHidden());
    // The form's keys are back.
    for (QAction* a : form.actions())
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
}

// F1..F4 and the digits on the form while the run waits for an answer: each only answers
// (1..4), whatever the key row offers (the suspension result row has no F2, the plate
// photo's row only F4) and whatever is on screen (the photo stays).
TEST_F(FormProvaRulli, KeysAnswerAPendingQuestionWhateverTheRowShows)
{
    struct Schermo {
        const char* nome;
        std::array<QString, 4> tasti;
        bool foto;
    } schermi[] = {
        {"suspension result", {"F1 - RIPETI", " ", "F3 - AVANTI", "F4 - USCITA"}, false},
        {"plate photo", {"", "", "", "F4 - USCITA"}, true},
    };
    const std::pair<Qt::Key, int> tasti[] = {{Qt::Key_F1, 1}, {Qt::Key_F2, 2}, {Qt::Key_F3, 3}, {Qt::Key_F4, 4},
                                             {Qt::Key_1, 1},  {Qt::Key_2, 2},  {Qt::Key_3, 3},  {Qt::Key_4, 4}};
    TFORMPROVARULLIBASE form(programma, servizi);
    TPROVARULLIBASE& p = form.prova();
    p.PROVATERMINATA = true;   // showing the form starts no run
    form.show();
    (void)QTest::qWaitForWindowExposed(&form);
    QApplication::setActiveWindow(&form);
    p.PROVATERMINATA = false;
    p.PROVAPFRATTIVA = true;   // the run asks
    for (const Schermo& sc : schermi) {
        for (const auto& [tasto, risposta] : tasti) {
            SCOPED_TRACE(testing::Message() << sc.nome << " key " << risposta << (tasto >= Qt::Key_F1 ? " F" : ""));
            form.mostraPannello(TVISTAPROVARULLI::Pannello::IMMAGINETARGA, sc.foto);
            p.VISUALIZZA_PULSANTI(sc.tasti[0], sc.tasti[1], sc.tasti[2], sc.tasti[3]);
            clk.scheduleIn(500, [&form, k = tasto] { QTest::keyClick(&form, k); });
            EXPECT_EQ(p.attendiRisposta(), risposta);
            EXPECT_EQ(!form.PANELIMMAGINETARGA->isHidden(), sc.foto);
            EXPECT_FALSE(form.PULSANTI->isHidden());
            EXPECT_TRUE(p.PROVAPFRATTIVA);
            EXPECT_FALSE(p.FLAG_RIPETI_PROVA);
            EXPECT_TRUE(form.isVisible());
        }
    }
    p.PROVAPFRATTIVA = false;
    p.PROVATERMINATA = true;
    form.close();
}

// While the motor start of a step waits for F3 (key row F3 and F4 only), F2 shows and hides
// the step charts and F1 asks the step again, on the form of the base and the Serbian test.
TEST_F(FormProvaRulli, F1AndF2WhileTheMotorStartWaits)
{
    const FORMEDIZIONE edizioni[] = {formEdizioni(programma, servizi)[0], formEdizioni(programma, servizi)[1]};
    for (const FORMEDIZIONE& edizione : edizioni) {
        SCOPED_TRACE(edizione.nome);
        testutil::writeFile(cartella + "/azk.dat", "");   // no pedal-meter check
        auto2Assi(5000);
        const std::unique_ptr<TFORMPROVARULLIBASE> form = edizione.crea();
        TFORMPROVARULLIBASE& f = *form;
        TPROVARULLIBASE& p = f.prova();
        p.pedalometroClient = nullptr;
        struct Visto {
            QString riga;
            bool grafici = false, graficiDopo = true;
            bool ripeti = false, attiva = true, pulsanti = true, interrotta = false;
            qint64 esc = -1;
        } v;
        bool fatto = false;
        std::function<void()> guarda = [&] {
            if (fatto || !f.isVisible())
                return;
            if (f.TESTOCENTRALE2->text() != QLatin1String("PREMERE AVANTI PER CONTINUARE")) {
                clk.scheduleIn(100, guarda);
                return;
            }
            fatto = true;
            QStringList riga;
            for (QPushButton* b : f.PULSANTE)
                riga << (b->isEnabled() ? b->text() : QString());
            v.riga = riga.join('|');
            QTest::keyClick(&f, Qt::Key_F2);
            v.grafici = !f.panelGrafico->isHidden();
            QTest::keyClick(&f, Qt::Key_F2);
            v.graficiDopo = !f.panelGrafico->isHidden();
            QTest::keyClick(&f, Qt::Key_F1);
            v.ripeti = p.FLAG_RIPETI_PROVA;
            v.attiva = p.PROVAATTIVA;
            v.pulsanti = !f.PULSANTI->isHidden();
            clk.scheduleIn(200, [&] {
                v.esc = clk.nowMs();
                QTest::keyClick(&f, Qt::Key_Escape);
                // The step is interrupted: Esc again on its keys leaves.
                clk.scheduleIn(200, [&] {
                    v.interrotta = f.Label4->text() == QLatin1String("PROVA INTERROTTA");
                    QTest::keyClick(&f, Qt::Key_Escape);
                });
            });
        };
        clk.scheduleIn(100, guarda);
        f.show();
        QApplication::setActiveWindow(&f);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        ASSERT_TRUE(fatto);
        EXPECT_EQ(v.riga, "||F3 - AVANTI|F4 - USCITA");
        EXPECT_TRUE(v.grafici);
        EXPECT_FALSE(v.graficiDopo);
        EXPECT_TRUE(v.ripeti);
        EXPECT_FALSE(v.attiva);
        EXPECT_FALSE(v.pulsanti);
        // Esc still ends the test: motors stopped after it, the form closed (in the base
        // test after the interrupted step's keys, in the Serbian test at once).
        EXPECT_GE(v.esc, 0);
        EXPECT_EQ(v.interrotta, std::string(edizione.nome) == "base");
        EXPECT_EQ(ultimaUscita(), 0);
        EXPECT_FALSE(p.PROVATERMINATA);
        EXPECT_FALSE(f.isVisible());
        veicolo.reset();
        QFile::remove(cartella + "/azk.dat");
    }
}

// A motorcycle on a bench with clamps: F8 through the form locks and frees the rear clamp
// while the vehicle is awaited; Esc in the middle of a braking stops the motors, and on
// "PROVA INTERROTTA" F7 and F8 move no clamp while the rollers run down.
TEST_F(FormProvaRulli, ClampsStayAfterEscInABraking)
{
    testutil::writeFile(cartella + "/azk.dat", "");   // no pedal-meter check
    servizi.CONFIGURAZIONE.TIPOPFR = "K1340 LD";
    VEICOLO& v = programma.VEICOLOINESAME;
    v.NRUOTE = 2;
    v.TIPOVEICOLO = "MOTOVEICOLO";
    v.FRENOSERVIZIO = "LEVA1_PEDALE1";
    motoSuiRulli();
    TFORMPROVARULLIBASE f(programma, servizi);
    TPROVARULLIBASE& p = f.prova();
    p.pedalometroClient = nullptr;
    const auto usciteDa = [&](qint64 da) {
        QList<int> u;
        for (const auto& e : board1.storiaUscite())
            if (e.atMs >= da)
                u << e.byte;
        return u;
    };
    QList<int> inAttesa, dopoTasti;
    bool interrotta = false, motoriAllEsc = false, avviato = false;
    qint64 esc = -1;
    std::function<void()> guarda = [&] {
        if (!f.isVisible())
            return;
        if (!avviato && f.TESTOCENTRALE2->text() == QLatin1String("PREMERE AVANTI PER CONTINUARE")) {
            avviato = true;
            QTest::keyClick(&f, Qt::Key_F3);
        }
        if (inAttesa.isEmpty() && f.TESTOCENTRALE2->text() == QLatin1String("SALIRE SUI RULLI")) {
            const qint64 t = clk.nowMs();
            QTest::keyClick(&f, Qt::Key_F8);
            QTest::keyClick(&f, Qt::Key_F8);
            inAttesa = usciteDa(t);
        }
        if (esc < 0 && !f.PanelMISURE->isHidden() && p.maxFrenoSX > 500) {
            motoriAllEsc = p.motoreSinistroInMovimento;
            esc = clk.nowMs();
            QTest::keyClick(&f, Qt::Key_Escape);
            clk.scheduleIn(300, [&] {
                interrotta = f.Label4->text() == QLatin1String("PROVA INTERROTTA");
                const qint64 t = clk.nowMs();
                QTest::keyClick(&f, Qt::Key_F7);
                QTest::keyClick(&f, Qt::Key_F8);
                // The keys' time by value: this callback has returned when the check runs.
                clk.scheduleIn(200, [&, t] {
                    dopoTasti = usciteDa(t);
                    QTest::keyClick(&f, Qt::Key_Escape);
                });
            });
            return;
        }
        clk.scheduleIn(50, guarda);
    };
    clk.scheduleIn(50, guarda);
    f.show();
    QApplication::setActiveWindow(&f);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(inAttesa, (QList<int>{8, 0}));
    ASSERT_GE(esc, 0);
    EXPECT_TRUE(motoriAllEsc);
    EXPECT_TRUE(interrotta);
    EXPECT_TRUE(dopoTasti.isEmpty()) << dopoTasti.size();
    // Only stops went out after Esc.
    for (const int u : usciteDa(esc))
        EXPECT_EQ(u, 0);
    EXPECT_FALSE(p.PROVATERMINATA);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(FormProvaRulli, ConfirmationEndsWhenTheTestStops)
{
    TFORMPROVARULLIBASE form(programma, servizi);
    TFRAMECONFERMAMESSAGGIO frame;
    bool stop = false;
    frame.interrotto = [&] { return stop; };
    clk.scheduleIn(5000, [&] { stop = true; });
    bool flag = false;
    EXPECT_EQ(frame.ShowMessageConferma(flag, "a", "b", true, true, false), 0);
    EXPECT_EQ(clk.nowMs(), 5000);
}

TEST(FrameConferma, CaptionsByLanguage)
{
    struct Caso {
        int lingua;
        const char* titolo;
        const char* si;
    };
    for (const Caso& c : {Caso{2057, "Warning", "YES [F1]"}, Caso{1036, "Attenzione ", "SI [F1]"},
                          Caso{1040, "Attenzione", "SI [F1]"}}) {
        TFRAMECONFERMAMESSAGGIO frame;
        frame.lingua = c.lingua;
        QTimer::singleShot(0, &frame, [&] { frame.BTNOK->click(); });
        bool flag = false;
        EXPECT_EQ(frame.ShowMessageConferma(flag, "uno", "due", true, false, true), 3);
        EXPECT_EQ(frame.LbStaticText1->text(), c.titolo);
        EXPECT_EQ(frame.BTNSI->text(), c.si);
        EXPECT_EQ(frame.MESSAGGIO2->text(), "due");
        EXPECT_TRUE(frame.BTNNO->isHidden());
    }
}

TEST(FrameConferma, LetteringFollowsTheSizeOfItsParts)
{
    // A button takes 40 % of its height when wider than high, else 30 % of its width,
    // smaller only where its caption would not fit; every line fits across its frame.
    struct Caso {
        const char* nome;
        QSize dimensione;
    };
    for (const Caso& c : {Caso{"full panel", {1024, 700}}, Caso{"small panel", {500, 300}},
                          Caso{"tall narrow panel", {240, 900}}}) {
        SCOPED_TRACE(c.nome);
        TFRAMECONFERMAMESSAGGIO frame;
        frame.resize(c.dimensione);
        frame.show();
        QTimer::singleShot(0, &frame, [&] { frame.BTNSI->click(); });
        bool flag = false;
        ASSERT_EQ(frame.ShowMessageConferma(flag, "ATTENZIONE VEICOLO SUI RULLI", "PROSEGUIRE CON LA PROVA?", true,
                                            true, true),
                  1);
        frame.resize(c.dimensione + QSize(0, 20));
        QCoreApplication::processEvents();
        for (QPushButton* b : {frame.BTNSI, frame.BTNOK, frame.BTNNO}) {
            SCOPED_TRACE(b->text().toStdString());
            const QSize d = b->size();
            const int atteso = static_cast<int>(std::nearbyint(d.height() < d.width() ? 0.4 * d.height() : 0.3 * d.width()));
            const int px = b->font().pixelSize();
            EXPECT_LE(px, atteso);
            EXPECT_GT(px, atteso / 4);
            EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->text()), d.width() - 8);
            if (px < atteso) {
                QFont f = b->font();
                f.setPixelSize(px + 1);
                EXPECT_GT(QFontMetrics(f).horizontalAdvance(b->text()), d.width() - 8);
            }
        }
        for (QLabel* l : {frame.LbStaticText1, frame.MESSAGGIO1, frame.MESSAGGIO2}) {
            SCOPED_TRACE(l->text().toStdString());
            EXPECT_LE(l->font().pixelSize(), std::lround(0.5 * l->height()));
            EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(l->text()), l->width() - 8);
        }
    }
}

TEST(FormInserimentoPeso, OnlyAWholeMassWithinTheLimitCloses)
{
    platform::DialogScript script;
    TFORMINSERIMENTOPESO d(9'999'999);
    d.show();
    for (const char* testo : {"abc", "0", "-5", "10000000", "1000.5", ""}) {
        SCOPED_TRACE(testo);
        d.EDITPESO->setText(testo);
        d.OKBUTTON->click();
        EXPECT_TRUE(d.isVisible());
    }
    EXPECT_EQ(script.calls().size(), 6);
    EXPECT_EQ(script.calls().first().text, "Inserire un valore valido");
    // Beyond a class-1 bench's axle load, still a mass.
    d.EDITPESO->setText("12233");
    QTest::keyClick(d.EDITPESO, Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.pesoKg(), 12233);
}

namespace {

struct Riepilogo : TPROVACONRIEPILOGO {
    QStringList chiamate;
    void CALCOLO_EFFICIENZA() override { chiamate << "efficienza"; }
    void VISUALIZZA_RIEPILOGO_FINALE() override { chiamate << "auto"; }
    void VISUALIZZA_RIEPILOGO_FINALE_AUTOCARRO() override { chiamate << "autocarro"; }
};

QStringList voci(const QComboBox* c)
{
    QStringList v;
    for (int i = 0; i < c->count(); ++i)
        v << c->itemText(i);
    return v;
}

} // namespace

TEST(Soccorso, LayoutsByCategory)
{
    Riepilogo r;
    VEICOLO v;
    v.CATEGORIA = "AUTOCARRO";
    v.NUMASSI = 3;
    v.FRENOSOCCORSO = "TT";
    v.POSFRENOSOCCORSO = "13";
    TSoccorso d(v, r);
    ASSERT_TRUE(d.FormShow());
    EXPECT_EQ(voci(d.CBTIPOSOCCORSO), QStringList({"TT", "HH", "STAZIONAMENTO", "NESSUNO"}));
    EXPECT_TRUE(d.FSASSE[1]->isChecked());
    EXPECT_FALSE(d.FSASSE[2]->isChecked());
    EXPECT_TRUE(d.FSASSE[3]->isChecked());
    EXPECT_TRUE(d.FSASSE[3]->isEnabled());
    EXPECT_FALSE(d.FSASSE[4]->isEnabled());

    v.CATEGORIA = "AUTO";
    v.NUMASSI = 2;
    ASSERT_TRUE(d.FormShow());
    EXPECT_EQ(voci(d.CBTIPOSOCCORSO), QStringList({"XX", "TT", "LL", "HH", "HT", "STAZIONAMENTO", "NESSUNO"}));

    // A motorcycle closes it at once and keeps its layout.
    v.CATEGORIA = "MOTO";
    TSoccorso moto(v, r);
    EXPECT_EQ(moto.esegui(), QDialog::Rejected);
    EXPECT_EQ(v.FRENOSOCCORSO, "TT");
    EXPECT_TRUE(r.chiamate.isEmpty());
}

TEST(Soccorso, FirstCircuitNeverEmptyNorAllAxles)
{
    platform::DialogScript script;
    Riepilogo r;
    VEICOLO v;
    v.CATEGORIA = "AUTOCARRO";
    v.NUMASSI = 2;
    v.FRENOSOCCORSO = "TT";
    v.POSFRENOSOCCORSO = "1";
    TSoccorso d(v, r);
    ASSERT_TRUE(d.FormShow());
    d.show();
    d.FSASSE[2]->click();   // both axles
    EXPECT_FALSE(d.FSASSE[2]->isChecked());
    EXPECT_TRUE(script.calls().last().text.contains("TUTTI gli assi"));
    d.FSASSE[1]->click();   // none
    EXPECT_TRUE(d.FSASSE[1]->isChecked());
    EXPECT_TRUE(script.calls().last().text.contains("almeno un asse"));

    // A one-axle vehicle: one message per click, no loop.
    v.NUMASSI = 1;
    v.POSFRENOSOCCORSO = "";
    script.clear();
    TSoccorso uno(v, r);
    ASSERT_TRUE(uno.FormShow());
    uno.show();
    uno.FSASSE[1]->click();
    EXPECT_EQ(script.calls().size(), 1);
    EXPECT_FALSE(uno.FSASSE[1]->isChecked());
}

TEST(Soccorso, SetStoresTheLayoutAndRecomputes)
{
    Riepilogo r;
    VEICOLO v;
    v.CATEGORIA = "AUTO";
    v.NUMASSI = 2;
    v.FRENOSOCCORSO = "TT";
    v.POSFRENOSOCCORSO = "2";
    TSoccorso d(v, r);
    ASSERT_TRUE(d.FormShow());
    d.CBTIPOSOCCORSO->setCurrentText("HH");
    EXPECT_TRUE(d.FSASSE[1]->isHidden());
    d.OKBTN->click();
    EXPECT_EQ(v.FRENOSOCCORSO, "HH");
    EXPECT_EQ(v.POSFRENOSOCCORSO, "2");   // hidden boxes keep their marks
    EXPECT_EQ(r.chiamate, QStringList({"efficienza", "auto"}));
}

TEST_F(FormProvaRulli, ForceLabelColours)
{
    TFORMPROVARULLIBASE form(programma, servizi);
    form.impostaFondoScala(7000);
    form.AGGIORNA_INDICATORE(1, 250);
    EXPECT_TRUE(form.LabelFrenoSX->styleSheet().contains(QColor(0, 128, 0).name()));
    EXPECT_EQ(form.LabelFrenoSX->text(), "250");
    form.AGGIORNA_INDICATORE(10, -30);
    EXPECT_EQ(form.LabelFrenoSX->text(), "0");
    EXPECT_EQ(form.NewCompass->value(), 0);   // -3 clamped by the dial's range
    programma.VEICOLOINESAME.PORTCOMP = 1500;
    form.AGGIORNA_LANCETTA(1, 300);
    EXPECT_TRUE(form.LabelFrenoDX->styleSheet().contains(QColor(192, 192, 192).name()));
    form.AGGIORNA_BARRA_1(12.5);
    EXPECT_EQ(form.sforzoComandoDX->text(), "12");
    form.AGGIORNA_BARRA_2(13.5);
    EXPECT_EQ(form.sforzoComandoSX->text(), "14");
}

// The force labels show whole units of the bench with halves away from zero, a negative
// force as 0; the bars round halves to even. The left label and bar can be shown alone,
// the dial keeping its value.
TEST_F(FormProvaRulli, ForceLabelTexts)
{
    TFORMPROVARULLIBASE form(programma, servizi);
    form.impostaFondoScala(7000);
    struct Caso {
        int divisore;
        double x;
        const char* testo;
        int barra;
    };
    for (const Caso& c : {Caso{1, 2.5, "3", 2}, Caso{1, 3.5, "4", 4}, Caso{1, 2.4, "2", 2}, Caso{1, 1234.5, "1235", 1234},
                          Caso{10, 25, "3", 2}, Caso{10, 24.9, "2", 2}, Caso{10, 35, "4", 4}, Caso{1, 0.5, "1", 0},
                          Caso{1, -0.5, "0", 0}, Caso{1, -2.5, "0", 0}, Caso{0, 7.5, "8", 8}}) {
        SCOPED_TRACE(c.x);
        SCOPED_TRACE(c.divisore);
        form.AGGIORNA_INDICATORE(c.divisore, c.x);
        EXPECT_EQ(form.LabelFrenoSX->text().toStdString(), c.testo);
        EXPECT_EQ(form.PROGRESSFRENOSX->value(), c.barra);
        form.AGGIORNA_LANCETTA(c.divisore, c.x);
        EXPECT_EQ(form.LabelFrenoDX->text().toStdString(), c.testo);
        EXPECT_EQ(form.PROGRESSFRENODX->value(), c.barra);
    }
    form.AGGIORNA_INDICATORE(1, 300);
    form.mostraForzaSinistra(10, 4125);
    EXPECT_EQ(form.LabelFrenoSX->text(), "413");
    EXPECT_EQ(form.PROGRESSFRENOSX->value(), 412);
    EXPECT_EQ(form.NewCompass->value(), 300);
    form.testiForza("0");
    EXPECT_EQ(form.LabelFrenoSX->text(), "0");
    EXPECT_EQ(form.LabelFrenoDX->text(), "0");
}

TEST_F(FormProvaRulli, ResizeRules)
{
    TFORMPROVARULLIBASE form(programma, servizi);
    const QSize progetto = TFORMPROVARULLIBASE::kProgetto;
    const QRect prima = form.TESTOCENTRALE1->geometry();
    form.FormCanResize(progetto.width(), progetto.height());
    EXPECT_EQ(form.TESTOCENTRALE1->geometry(), prima);
    form.FormCanResize(2 * progetto.width(), progetto.height());   // height unchanged: nothing scaled
    EXPECT_EQ(form.TESTOCENTRALE1->geometry(), prima);
    form.FormCanResize(progetto.width(), progetto.height());
    form.FormCanResize(2 * progetto.width(), 2 * progetto.height());
    EXPECT_EQ(form.TESTOCENTRALE1->width(), prima.width() * 2);
    // The labels of group 1 share one font scale.
    const int scala = form.TEXTPERMIN[1];
    EXPECT_LT(scala, 255);
    EXPECT_EQ(form.TITOLO->font().pixelSize(), qRound(form.TITOLO->height() / 100.0 * scala));
    EXPECT_EQ(form.Label4->font().pixelSize(), qRound(form.Label4->height() / 100.0 * scala));
}

// The Serbian and UK forms: every untagged static text takes the smallest scale any of them
// fits at, the tagged ones keep their own; a pass that scales nothing still gives the
// untagged texts the common scale.
TEST_F(FormProvaRulli, TheSerbianFormsUntaggedTextsShareOneScale)
{
    for (const bool uk : {false, true}) {
        SCOPED_TRACE(uk ? "uk" : "serbia");
        std::unique_ptr<TFORMPROVARULLISERBIA> form = uk ? std::make_unique<TFORMPROVARULLIUK>(programma, servizi)
                                                         : std::make_unique<TFORMPROVARULLISERBIA>(programma, servizi);
        form->FormShow();
        EXPECT_FALSE(form->resized);
        form->FormCanResize(TFORMPROVARULLIBASE::kProgetto.width(), TFORMPROVARULLIBASE::kProgetto.height());
        form->FormCanResize(1280, 900);
        EXPECT_TRUE(form->resized);
        const int comune = form->TEXTPERMIN[0];
        ASSERT_LT(comune, 255);
        EXPECT_EQ(form->TEXTPERMIN[1], 255);   // the tagged texts share nothing
        const auto scala = [](const QLabel* l, int s) {
            return std::max(1, static_cast<int>(std::nearbyint(l->height() / 100.0 * s)));
        };
        for (const QLabel* l : {form->LabelFrenoSX, form->LabelFrenoDX, form->lblDissimetria})
            EXPECT_EQ(l->font().pixelSize(), scala(l, comune)) << l->objectName().toStdString();
        // A tagged text keeps the scale it fits at: the warning line, a low box, fits "NON
        // FRENARE" smaller than the common scale of the values.
        EXPECT_LT(form->Label4->font().pixelSize(), scala(form->Label4, comune));
        // A pass whose width change rounds to 0 % moves nothing, and the force value, given a
        // font of its own meanwhile, takes the common scale again.
        QFont f = form->LabelFrenoSX->font();
        f.setPixelSize(3);
        form->LabelFrenoSX->setFont(f);
        const QRect prima = form->LabelFrenoSX->geometry();
        form->FormCanResize(1282, 1000);
        EXPECT_EQ(form->LabelFrenoSX->geometry(), prima);
        EXPECT_EQ(form->LabelFrenoSX->font().pixelSize(), scala(form->LabelFrenoSX, comune));
    }
}

TEST_F(FormProvaRulli, EscAndF5ThroughTheApplicationFilter)
{
    TFORMPROVARULLIBASE form(programma, servizi);
    form.prova().pedalometroClient = nullptr;
    collega();
    form.prova().PROVAPFRATTIVA = true;
    form.prova().cypress = scheda.get();
    scheda->partenzaMotoreSinistroAvanti("1");
    form.prova().PROVATERMINATA = true;   // the keys alone, no run
    form.show();
    QTest::keyClick(form.PULSANTE[0], Qt::Key_F5);
    EXPECT_EQ(ultimaUscita(), 0);
    EXPECT_TRUE(form.prova().PROVAPFRATTIVA);
    scheda->partenzaMotoreSinistroAvanti("1");
    QTest::keyClick(&form, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(ultimaUscita(), 0);
    EXPECT_FALSE(form.prova().PROVAPFRATTIVA);
    // Two starts, F5 once, Esc once, and the stop of the closing form.
    EXPECT_EQ(line.count('O', 1), 5);
}

TEST_F(FormProvaRulli, EscOnTheStartUpMessageClosesTheConnection)
{
    board1.config().versione = "V1";
    board1.setFault('V', benchsim::BoardFault::silence());
    TFORMPROVARULLIBASE form(programma, servizi);
    form.prova().pedalometroClient = nullptr;
    form.show();
    QCoreApplication::processEvents();
    // The form waits on the message with the board's port still open.
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.TESTOCENTRALE1->text(), "PROVAFRENI NON CONNESSO");
    EXPECT_TRUE(scheda->FCommPortDriver->isOpen());
    QTest::keyClick(&form, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(scheda->FCommPortDriver->isOpen());
    EXPECT_EQ(form.corseAvviate(), 1);
}

// ---- a test that stops in its start-up ----

// With the configuration's close at the end of the test set (CHIUDIFINEPROVA) and
// generaFile=T, a test stopped in its start-up is never ended by the program with F4 (which
// would sign and deliver a file of a vehicle never tested, named after the plate): a board
// that does not answer, or a plan refused, leaves its message on the form until Esc; a
// truck whose pressure sensor does not open runs no step, and the form closes by itself with
// the board's and the pedal meter's lines let go. Nothing is written either way.
TEST_F(FormProvaRulli, AStartUpFailureWaitsForEscAndWritesNothing)
{
    platform::DialogScript dialoghi;
    servizi.CONFIGURAZIONE.CHIUDIFINEPROVA = true;
    testutil::writeFile(platform::dataFolder() + "/Tarvisk.ini", "[Impostazione]\r\ngeneraFile=T\r\n");
    programma.MCTC_DIR_OUT_PFR = cartella + "/OUT";
    QDir().mkpath(programma.MCTC_DIR_OUT_PFR);
    programma.VEICOLOINESAME.TARGA = QStringLiteral("AB123CD");
    enum class Dopo { Esc, ChiudeDaSola };
    struct Caso {
        const char* nome;
        int edizione;   // in formEdizioni: 0 base, 2 UK
        std::function<void()> prepara;
        const char* messaggio;
        Dopo dopo;
    };
    const Caso casi[] = {
        {"the board does not answer", 0, [&] { board1.setFault('V', benchsim::BoardFault::silence()); },
         "PROVAFRENI NON CONNESSO", Dopo::Esc},
        {"a plan of three axles in the UK test", 2, [&] { programma.VEICOLOINESAME.NUMASSI = 3; }, "ATTENZIONE",
         Dopo::Esc},
        {"the pressure sensor does not open", 0,
         [&] {
             programma.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
             programma.FLAG_FORZE_ESTRAPOLATE = true;
             programma.VEICOLOINESAME.CATEGORIA = QStringLiteral("AUTOCARRO");
             programma.VEICOLOINESAME.IMPIANTOFRENOSERVIZIO = QStringLiteral("PNEUMATICO");
             servizi.CONFIGURAZIONE.PORTAPRESSSX = QStringLiteral("COM9");   // nothing there
         },
         "ERRORE CONNESSIONE SENSORI PRESSIONE", Dopo::ChiudeDaSola},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        board1.clearFaults();
        programma.PROTOCOLLO = QStringLiteral("P0001");
        c.prepara();
        // A serial pedal meter on COM6.
        servizi.CONFIGURAZIONE.TIPOPEDOMETRO = 1;
        servizi.CONFIGURAZIONE.NUMPORTAPED = 6;
        PedalometroCom6 pedalometro(line.scenario());
        const std::unique_ptr<TFORMPROVARULLIBASE> form = formEdizioni(programma, servizi)[static_cast<std::size_t>(c.edizione)].crea();
        form->prova().pedalometroClient = &pedalometro.client;
        form->show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(form->corseAvviate(), 1);
        EXPECT_FALSE(form->prova().PROVAPFRATTIVA);
        EXPECT_FALSE(form->Timerchiudi->isActive());
        // Well past the close timer's second, nothing happened by itself.
        QTest::qWait(1300);
        if (c.dopo == Dopo::Esc) {
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(form->TESTOCENTRALE1->text(), c.messaggio);
            QTest::keyClick(form.get(), Qt::Key_Escape);
            QCoreApplication::processEvents();
        } else {
            EXPECT_EQ(form->TESTOCENTRALE1->text(), c.messaggio);
        }
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(form->result(), QDialog::Rejected);
        EXPECT_FALSE(scheda->FCommPortDriver->isOpen());
        EXPECT_FALSE(pedalometro.client.FCommPortDriverPed->isOpen());
        EXPECT_EQ(ultimaUscita(), 0);
        // Nothing written, the booking number left as it was.
        EXPECT_EQ(QDir(programma.MCTC_DIR_OUT_PFR).entryList(QDir::Files), QStringList());
        EXPECT_FALSE(QFile::exists(cartella + "/REFERTO.PFR"));
        EXPECT_EQ(programma.PROTOCOLLO, "P0001");
        scheda->disconnettiSeriale();
        programma.TIPOIMPIANTO = QStringLiteral("AUTO");
        programma.FLAG_FORZE_ESTRAPOLATE = false;
        programma.VEICOLOINESAME.CATEGORIA = QStringLiteral("AUTO");
        programma.VEICOLOINESAME.NUMASSI = 2;
    }
}

// On a truck bench that offers the manual axle mass (wman.txt) the motor start asks for the
// go-ahead with "F2" on the F2 button: a click on it opens the manual mass, whose mass the
// question then shows; a click on the F1 button does nothing there.
TEST_F(FormProvaRulli, TheF2ButtonOpensTheManualMass)
{
    programma.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
    programma.VEICOLOINESAME.PORTCOMP = 2000;   // declared: no weighing
    testutil::writeFile(cartella + "/wman.txt", "");
    auto2Assi(5000);
    TFORMPROVARULLIBASE form(programma, servizi);
    form.prova().pedalometroClient = nullptr;
    struct Visto {
        QString riga, massaPrima, massaDopo;
        bool dialogoDaF1 = false, dialogo = false;
    } v;
    // The manual mass dialog, answered as soon as it is up with 13000 kg: more than the
    // 120000 N a class-1 bench carries, and still taken.
    auto* cerca = new QTimer(&form);
    cerca->setInterval(5);
    QObject::connect(cerca, &QTimer::timeout, [&] {
        auto* d = qobject_cast<TFORMINSERIMENTOPESO*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        v.dialogo = true;
        d->EDITPESO->setText(QStringLiteral("13000"));
        d->OKBUTTON->click();
    });
    cerca->start();
    bool cliccato = false;
    std::function<void()> guarda = [&] {
        if (!form.isVisible())
            return;
        if (!cliccato && form.TESTOCENTRALE2->text() == QLatin1String("PREMERE AVANTI PER CONTINUARE")) {
            cliccato = true;
            QStringList riga;
            for (QPushButton* b : form.PULSANTE)
                riga << (b->isEnabled() ? b->text() : QString());
            v.riga = riga.join('|');
            v.massaPrima = form.TESTOCENTRALE3->text();
            QTest::mouseClick(form.PULSANTE[0], Qt::LeftButton);
            v.dialogoDaF1 = v.dialogo;
            QTest::mouseClick(form.PULSANTE[1], Qt::LeftButton);
        } else if (cliccato && form.TESTOCENTRALE3->text() != v.massaPrima
                   && form.TESTOCENTRALE2->text() == QLatin1String("PREMERE AVANTI PER CONTINUARE")) {
            v.massaDopo = form.TESTOCENTRALE3->text();
            // Esc ends the test: Esc on the interrupted step leaves.
            QTest::keyClick(&form, Qt::Key_Escape);
            clk.scheduleIn(200, [&] { QTest::keyClick(&form, Qt::Key_Escape); });
            return;
        }
        clk.scheduleIn(100, guarda);
    };
    clk.scheduleIn(100, guarda);
    form.show();
    QApplication::setActiveWindow(&form);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_TRUE(cliccato);
    EXPECT_EQ(v.riga, "|F2|F3 - AVANTI|F4 - USCITA");
    EXPECT_EQ(v.massaPrima, "[1000 Kg]");
    EXPECT_FALSE(v.dialogoDaF1);
    EXPECT_TRUE(v.dialogo);
    EXPECT_EQ(v.massaDopo, "[13000 Kg]");
    // 13000 kg: 127530 N, half on each side.
    EXPECT_EQ(form.prova().RISULTATIVEICOLO[1].PESOSX, 63765);
    EXPECT_EQ(form.prova().RISULTATIVEICOLO[1].PESODINDX, 63765);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(ultimaUscita(), 0);
}
