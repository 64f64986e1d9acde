// Every service form opened as the program opens it: shown by itself over the screen's
// free area (maximised, whether or not a window manager maximises it), never below the
// size it was designed for, with every text whole on each of its pages and in each of its
// modes. Run offscreen and, on screens of 1024 x 720 and 1280 x 720, under Xvfb and
// offscreen (the service.schermo tests of tests/CMakeLists.txt).

#include "controllifixture.h"
#include "diagnosifixture.h"
#include "tasto.h"

#include "service/formcalibrazionepiastre.h"
#include "service/formcontrolli.h"
#include "service/formdiagnosirulli.h"
#include "service/formtaratura.h"
#include "service/ridimensionaform.h"
#include "service/servizitaratura.h"

#include "instruments/connectpiastre.h"
#include "stato/programma.h"

#include "platform/dialogs.h"
#include "platform/functionkeys.h"

#include "../support/apertura.h"
#include "../support/testitagliati.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <iterator>
#include <map>
#include <set>

namespace {

// What the window of a form and its texts show wrong, as `nome` ("form page").
QStringList difetti(QWidget& form, const QString& nome)
{
    QApplication::processEvents();
    QStringList d;
    for (const QString& t : testutil::difettiApertura(form, kProgettoServizio) + testutil::testiTagliati(&form))
        d << nome + ": " + t;
    testutil::salvaSchermata(&form, QString(nome).replace(' ', '_'));
    return d;
}

// Shown as exec() shows it, once its window is up.
void apri(QWidget& form)
{
    form.show();
    (void)QTest::qWaitForWindowExposed(&form);
    QApplication::processEvents();
}

class ServiziTaratura : public TSERVIZITARATURA {};

// What the table of a page of the live plate view shows wrong: a text of a captioned row
// (its caption in column 0, not marked as a head) under no column head (the nearest row
// above without a caption has nothing in its column), a text of a row without a caption
// that heads no captioned row below it (a value nobody names, or a head over nothing), and
// the pixel sizes its texts take when they are not one.
QStringList tabellaSenzaDidascalie(const QWidget& pagina)
{
    QStringList difetti;
    const auto* g = qobject_cast<const QGridLayout*>(pagina.layout());
    if (!g)
        return {QStringLiteral("no table")};
    // The shown labels by row and first column.
    std::map<int, std::map<int, const QLabel*>> righe;
    std::set<int> pixel;
    for (int i = 0; i < g->count(); ++i) {
        const auto* l = qobject_cast<const QLabel*>(g->itemAt(i)->widget());
        if (!l || !l->isVisibleTo(&pagina))
            continue;
        int r = 0, c = 0, rs = 0, cs = 0;
        g->getItemPosition(i, &r, &c, &rs, &cs);
        righe[r][c] = l;
        pixel.insert(QFontInfo(l->font()).pixelSize());
    }
    // A text in column 0 marked "testa" heads the captions below it: its row is a head.
    const auto didascalia = [&](int r) {
        const auto it = righe[r].find(0);
        return it != righe[r].end() && !it->second->text().trimmed().isEmpty() && !it->second->property("testa").toBool();
    };
    for (const auto& [r, celle] : righe) {
        if (didascalia(r)) {
            for (const auto& [c, l] : celle) {
                auto testa = std::make_reverse_iterator(righe.find(r));
                while (testa != righe.rend() && didascalia(testa->first))
                    ++testa;
                if (c > 0 && (testa == righe.rend() || testa->second.count(c) == 0))
                    difetti << QStringLiteral("%1 \"%2\" (row %3) is under no head").arg(l->objectName(), l->text()).arg(r);
            }
            continue;
        }
        for (const auto& [c, l] : celle) {
            // A head: the captioned rows right below it have something in its column.
            bool sotto = false;
            for (auto it = righe.upper_bound(r); it != righe.end() && didascalia(it->first); ++it)
                sotto = sotto || it->second.count(c) > 0;
            if (!sotto)
                difetti << QStringLiteral("%1 \"%2\" (row %3) has no caption").arg(l->objectName(), l->text()).arg(r);
        }
    }
    if (pixel.size() > 1) {
        QStringList dimensioni;
        for (int p : pixel)
            dimensioni << QString::number(p);
        difetti << QStringLiteral("texts in %1 sizes: %2 px").arg(pixel.size()).arg(dimensioni.join(", "));
    }
    return difetti;
}

class AperturaDiagnosi : public DiagnosiBanco {};

TEST_F(AperturaDiagnosi, EveryPageOnCarAndTruckBenches)
{
    for (const bool camion : {false, true}) {
        SCOPED_TRACE(camion ? "truck" : "car");
        programma.TIPOIMPIANTO = camion ? QStringLiteral("AUTOCARRO") : QStringLiteral("AUTO");
        programma.TIPOSCHEDA = camion ? 1 : 0;
        programma.FLAG_FORZE_ESTRAPOLATE = camion;
        autoSuiRulli();
        TFORMDIAGNOSIRULLI form(programma, servizi, *scheda);
        QStringList trovati;
        bool finito = false;
        const QString banco = camion ? QStringLiteral("diagnosi_camion ") : QStringLiteral("diagnosi_auto ");
        // Once connected: the menu, then F8 the weight page and NEXT (F5) through the brake,
        // signals and slip-test pages.
        const std::pair<int, const char*> pagine[] = {
            {Qt::Key_F8, "menu"}, {Qt::Key_F5, "peso"}, {Qt::Key_F5, "freno"}, {Qt::Key_F5, "segnali"}, {0, "slittamento"}};
        // (the truck bench zeroes two boards before its menu is enabled)
        qint64 t = clk.nowMs() + 7000;
        for (const auto& [dopo, nome] : pagine) {
            clk.schedule(t += 1000, [&, dopo = dopo, nome = nome] {
                EXPECT_TRUE(form.diagnosi().menuAbilitato) << form.diagnosi().statusLabel3.toStdString();
                trovati << difetti(form, banco + nome);
                if (dopo)
                    tasto(form, dopo);
            });
        }
        clk.schedule(t += 1000, [&] {
            finito = true;
            form.close();
        });
        // The activation and the reading cycles run inside the showing, until the close.
        form.show();
        QApplication::processEvents();
        EXPECT_TRUE(finito);
        EXPECT_EQ(trovati.join("\n").toStdString(), "");
        veicolo.reset();
    }
}

class AperturaControlli : public ControlliBanco {};

TEST_F(AperturaControlli, EveryMode)
{
    for (int modo = 1; modo <= 4; ++modo) {
        SCOPED_TRACE(modo);
        TFORMCONTROLLI form(programma, servizi, *scheda, modo);
        apri(form);
        EXPECT_EQ(difetti(form, QStringLiteral("controlli %1").arg(modo)).join("\n").toStdString(), "");
        form.close();
        QApplication::processEvents();
    }
}

TEST(AperturaTaratura, EveryModeAndPanel)
{
    platform::DialogScript dialoghi;
    struct Caso {
        const char* nome;
        int tipoPfr, tipoScheda;
        const char* impianto;
    };
    // Boards of no kind the form connects to: the layouts alone (the plate-board mode finds
    // no plate line and says so).
    for (const Caso& c : {Caso{"rulli", 1, 2, "AUTO"}, Caso{"rulli_camion", 1, 2, "AUTOCARRO"},
                          Caso{"schede_piastre", 0, 0, "AUTO"}, Caso{"piattaforma", 0, 1, "AUTO"}}) {
        SCOPED_TRACE(c.nome);
        TPROGRAMMA p;
        p.TIPOPFR = c.tipoPfr;
        p.TIPOSCHEDA = c.tipoScheda;
        p.TIPOIMPIANTO = QString::fromLatin1(c.impianto);
        p.NUMPIASTRETOT = 6;
        p.flagNuovaSchedaPiastre = true;
        p.EXE_DIR = testutil::freshDir(QStringLiteral("aperturataratura"));
        ServiziTaratura s;
        s.CONFIGURAZIONE.NUMPORTA = 250;   // no such line
        s.CONFIGURAZIONE.TIPOPFR = QStringLiteral("K2358 RM");
        TFORMTARATURAPIASTRE form(p, s);
        form.tecnicoAbilitatoOrvane = true;
        apri(form);
        const QString nome = QStringLiteral("taratura_") + c.nome;
        EXPECT_EQ(difetti(form, nome).join("\n").toStdString(), "");
        if (c.tipoPfr == 1) {
            form.btnDeriva->click();
            EXPECT_FALSE(form.panelDeriva->isHidden());
            EXPECT_EQ(difetti(form, nome + " deriva").join("\n").toStdString(), "");
            form.btnDeriva->click();
        } else if (c.tipoScheda == 1) {
            form.dettaglioBtn->click();
            EXPECT_EQ(difetti(form, nome + " dettaglio").join("\n").toStdString(), "");
        }
        if (c.tipoScheda != 1 || c.tipoPfr == 1) {
            tasto(form, Qt::Key_F5);   // the large display of the weight
            EXPECT_FALSE(form.PanelZoom->isHidden());
            EXPECT_EQ(difetti(form, nome + " zoom").join("\n").toStdString(), "");
        }
        form.reject();
        QApplication::processEvents();
    }
}

// VERIFICA METROLOGICA's keys with the focus on each of its drop-downs, pressed as the
// keyboard does with the program's function keys installed: F4 presses START (the drop-down
// does not open its list), F5 ZOOM, F12 "Chiudi". The button is only marked as pressed.
TEST(AperturaTaratura, KeysPressTheirButtonsWhateverHasTheFocus)
{
    platform::FunctionKeys::install();
    platform::DialogScript dialoghi;
    TPROGRAMMA p;
    p.TIPOPFR = 1;
    p.TIPOSCHEDA = 2;
    p.TIPOIMPIANTO = QStringLiteral("AUTO");
    p.EXE_DIR = testutil::freshDir(QStringLiteral("tastitaratura"));
    ServiziTaratura s;
    s.CONFIGURAZIONE.NUMPORTA = 250;
    s.CONFIGURAZIONE.TIPOPFR = QStringLiteral("K2358 RM");
    TFORMTARATURAPIASTRE form(p, s);
    apri(form);
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    for (QWidget* fuoco : std::initializer_list<QWidget*>{form.radioGroupCanaliRulli, form.rgUnitaMisura}) {
        for (const auto& [tasto, bottone] : {std::pair{Qt::Key_F4, form.letturaCanaleRulliBtn}, std::pair{Qt::Key_F5, form.zoomRulli},
                                             std::pair{Qt::Key_F12, form.findChild<QPushButton*>("esciBtn")}}) {
            SCOPED_TRACE(fuoco->objectName().toStdString() + " " + QKeySequence(tasto).toString().toStdString());
            fuoco->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(form.focusWidget(), fuoco);
            bottone->setCheckable(true);
            bottone->setChecked(false);
            const bool bloccato = bottone->blockSignals(true);
            QTest::keyClick(form.windowHandle(), tasto);
            EXPECT_TRUE(bottone->isChecked()) << "the key did not press " << bottone->objectName().toStdString();
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the drop-down opened its list";
            if (QWidget* lista = QApplication::activePopupWidget())
                lista->close();
            bottone->blockSignals(bloccato);
            bottone->setChecked(false);
            bottone->setCheckable(false);
        }
    }
    form.reject();
    QApplication::processEvents();
}

TEST(AperturaVistaPiastre, FourSixAndTenPlates)
{
    for (const int piastre : {4, 6, 10}) {
        SCOPED_TRACE(piastre);
        TPROGRAMMA p;
        p.TIPOSCHEDA = 2;   // nothing to connect: the page as it opens
        p.NUMPIASTRETOT = piastre;
        p.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
        p.FLAGDEBUG = piastre == 6;   // with the raw values' column
        p.EXE_DIR = testutil::freshDir(QStringLiteral("aperturavista"));
        ServiziTaratura s;
        TFORMCALIBRAZIONEPIASTRE form(p, s);
        apri(form);
        const QString nome = QStringLiteral("vista_piastre_%1").arg(piastre);
        EXPECT_EQ(difetti(form, nome).join("\n").toStdString(), "");
        // Every row of the page has its caption, all in one font; four plates show no
        // centre plates' rows.
        EXPECT_EQ(tabellaSenzaDidascalie(*form.pagine->currentWidget()).join("\n").toStdString(), "");
        // Each count its own page: four plates (a caption for each plate's weight and one for
        // its brake force), six plates (the centre plates between the sides), ten plates.
        EXPECT_EQ(form.pagine->currentWidget()->objectName().toStdString(),
                  piastre == 4 ? "PANELCALIBRAZIONE" : piastre == 6 ? "PANELCALIBRAZIONE6PIASTRE" : "panelcalibrazione10piastre");
        EXPECT_EQ(form.didascalieFreni[4]->isVisibleTo(&form), piastre == 4);
        EXPECT_EQ(form.didascaliePiastre6[6]->isVisibleTo(&form), piastre == 6);
        EXPECT_EQ(form.VERIFICAPERIODICABTN->isVisibleTo(&form), piastre == 4);
        // A truck bench: both newton columns in decanewtons.
        EXPECT_EQ(form.LbStaticText32->text() + " " + form.testaNewton6->text(), "daN daN");
        if (piastre == 4) {
            form.VERIFICAPERIODICABTN->click();
            EXPECT_EQ(difetti(form, nome + " verifica").join("\n").toStdString(), "");
            EXPECT_EQ(tabellaSenzaDidascalie(*form.PANELVERIFICAPERIODICA).join("\n").toStdString(), "");
        }
        form.AVVIACALIBRAZIONE = false;
        form.reject();
        QApplication::processEvents();
    }
}

// The four-plate page at its longest texts, as the program shows them: a truck bench read
// through the older plate boards whose line does not open, every plate "-10000" under the
// newton column's "daN", in the page and in the periodic-verification panel.
TEST(AperturaVistaPiastre, FourPlatesWithoutAReplyShowWhole)
{
    TPROGRAMMA p;
    p.TIPOSCHEDA = 0;
    p.NUMPIASTRETOT = 4;
    p.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
    p.EXE_DIR = testutil::freshDir(QStringLiteral("aperturavistasenzarisposta"));
    TConnectPIASTRE piastre;
    piastre.logFolder = p.EXE_DIR;
    p.ConnectPiatsre = &piastre;
    ServiziTaratura s;
    s.CONFIGURAZIONE.NUMPORTA = 250;   // no such line
    TFORMCALIBRAZIONEPIASTRE form(p, s);
    QStringList d, valori;
    bool visto = false;
    // While the reading runs, a few rounds after it started (the plate line's opening may
    // take its time); a view that never reads fails the test instead of hanging.
    QElapsedTimer attesa;
    attesa.start();
    QTimer guarda;
    QObject::connect(&guarda, &QTimer::timeout, &form, [&] {
        if (form.giri() < 3 && attesa.elapsed() < 30000)
            return;
        guarda.stop();
        visto = form.giri() >= 3;
        for (std::size_t c = 1; c <= 8; ++c)
            valori << form.valore[c]->text() << form.valoreVerifica[c]->text();
        d << difetti(form, QStringLiteral("vista_piastre_senza_risposta"));
        d << tabellaSenzaDidascalie(*form.PANELCALIBRAZIONE);
        form.VERIFICAPERIODICABTN->click();
        d << difetti(form, QStringLiteral("vista_piastre_senza_risposta verifica"));
        form.AVVIACALIBRAZIONE = false;
        form.reject();
    });
    guarda.start(100);
    apri(form);
    QTest::qWait(50);
    ASSERT_TRUE(visto);
    EXPECT_EQ(valori, QStringList(16, QStringLiteral("-10000")));
    EXPECT_EQ(form.LbStaticText32->text(), "daN");
    EXPECT_EQ(d.join("\n").toStdString(), "");
}

} // namespace
