// The main form's menus driven from the keyboard, offscreen.
#include "app/forminiziale.h"
#include "app/forminserimento.h"
#include "instruments/connectscheda.h"
#include "formdb.h"
#include "modali.h"
#include "apertura.h"
#include "testitagliati.h"
#include "service/ridimensionaform.h"
#include "platform/dialogs.h"
#include "testutil.h"

#include <QAction>
#include <QPointer>
#include <QApplication>
#include <QFrame>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

enum class PannelloMenu { Principale, Service, Controlli };

struct MenuForm {
    MenuForm()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        form.EXE_DIR = testutil::freshDir("prog");
        form.argomentiProgramma = {"tarvisk"};
    }
    void mostra(PannelloMenu p)
    {
        if (p == PannelloMenu::Service)
            form.SERVICEClick();
        if (p == PannelloMenu::Controlli) {
            form.SERVICEClick();
            form.BTNCONTROLLIClick();
        }
    }
    PannelloMenu visibile() const
    {
        EXPECT_EQ(int(!form.Panel1->isHidden()) + int(!form.Panel2->isHidden()) + int(!form.Panel3->isHidden()), 1);
        if (!form.Panel2->isHidden())
            return PannelloMenu::Service;
        if (!form.Panel3->isHidden())
            return PannelloMenu::Controlli;
        return PannelloMenu::Principale;
    }
    platform::DialogScript dialogs;
    ChiudiModali modali;   // the forms the commands open
    TFORMINIZIALE form;
};

} // namespace

TEST(Menu, KeyTable)
{
    struct Case {
        PannelloMenu pannello;
        Qt::Key key;
        Qt::KeyboardModifiers mod;
        const char* button;
    } cases[] = {
        {PannelloMenu::Principale, Qt::Key_F1, Qt::NoModifier, "TESTFRENI"},
        {PannelloMenu::Principale, Qt::Key_1, Qt::NoModifier, "TESTFRENI"},
        {PannelloMenu::Principale, Qt::Key_F2, Qt::NoModifier, "TESTUFFICIALE"},
        {PannelloMenu::Principale, Qt::Key_2, Qt::KeypadModifier, "TESTUFFICIALE"},
        {PannelloMenu::Principale, Qt::Key_F3, Qt::NoModifier, "SERVICE"},
        {PannelloMenu::Principale, Qt::Key_3, Qt::NoModifier, "SERVICE"},
        {PannelloMenu::Principale, Qt::Key_F4, Qt::NoModifier, "USCITA"},
        {PannelloMenu::Principale, Qt::Key_4, Qt::NoModifier, "USCITA"},
        {PannelloMenu::Principale, Qt::Key_Escape, Qt::NoModifier, "USCITA"},
        {PannelloMenu::Service, Qt::Key_F1, Qt::NoModifier, "SETUP"},
        {PannelloMenu::Service, Qt::Key_1, Qt::NoModifier, "SETUP"},
        {PannelloMenu::Service, Qt::Key_F2, Qt::NoModifier, "CALIBRAZIONE"},
        {PannelloMenu::Service, Qt::Key_2, Qt::NoModifier, "CALIBRAZIONE"},
        {PannelloMenu::Service, Qt::Key_F3, Qt::NoModifier, "VERIFICAPERIODICA"},
        {PannelloMenu::Service, Qt::Key_3, Qt::KeypadModifier, "VERIFICAPERIODICA"},
        {PannelloMenu::Service, Qt::Key_F4, Qt::NoModifier, "USCITASERVICE"},
        {PannelloMenu::Service, Qt::Key_4, Qt::NoModifier, "USCITASERVICE"},
        {PannelloMenu::Service, Qt::Key_Escape, Qt::NoModifier, "USCITASERVICE"},
        // F6 and F7 have no binding, though the captions name them.
        {PannelloMenu::Service, Qt::Key_F6, Qt::NoModifier, nullptr},
        {PannelloMenu::Service, Qt::Key_F7, Qt::NoModifier, nullptr},
        // The controls menu's function keys press the buttons whose captions name them; its
        // digits and Esc answer as the service commands'.
        {PannelloMenu::Controlli, Qt::Key_F1, Qt::NoModifier, "LbButton3"},
        {PannelloMenu::Controlli, Qt::Key_F2, Qt::NoModifier, "LbButton2"},
        {PannelloMenu::Controlli, Qt::Key_F3, Qt::NoModifier, "LbButton4"},
        {PannelloMenu::Controlli, Qt::Key_F4, Qt::NoModifier, "USCITACONTROLLI"},
        {PannelloMenu::Controlli, Qt::Key_1, Qt::NoModifier, "SETUP"},
        {PannelloMenu::Controlli, Qt::Key_Escape, Qt::NoModifier, "USCITASERVICE"},
        // Keys that are no command.
        {PannelloMenu::Principale, Qt::Key_5, Qt::NoModifier, nullptr},
        {PannelloMenu::Principale, Qt::Key_F6, Qt::NoModifier, nullptr},
        {PannelloMenu::Principale, Qt::Key_1, Qt::ControlModifier, nullptr},
        {PannelloMenu::Service, Qt::Key_F5, Qt::NoModifier, nullptr},   // CONTROLLI hidden
        {PannelloMenu::Principale, Qt::Key_F5, Qt::NoModifier, nullptr},   // TEST LIBERO ASSE hidden
    };
    for (const auto& c : cases) {
        MenuForm m;
        m.mostra(c.pannello);
        std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> spies;
        for (QPushButton* b : m.form.findChildren<QPushButton*>())
            spies.emplace_back(b->objectName(), std::make_unique<QSignalSpy>(b, &QPushButton::clicked));
        QTest::keyClick(&m.form, c.key, c.mod);
        QStringList clicked;
        for (const auto& [name, spy] : spies)
            if (spy->size() > 0)
                clicked << name;
        const QStringList expected = c.button ? QStringList{c.button} : QStringList{};
        EXPECT_EQ(clicked, expected) << "panel " << int(c.pannello) << " key " << QTest::toString(QKeySequence(c.key));
    }
}

TEST(Menu, F5OnlyOnVisibleButtons)
{
    {
        MenuForm m;
        m.form.testAsseRulli->setVisible(true);
        QSignalSpy spy(m.form.testAsseRulli, &QPushButton::clicked);
        QTest::keyClick(&m.form, Qt::Key_F5);
        EXPECT_EQ(spy.size(), 1);
    }
    {
        MenuForm m;
        m.form.BTNCONTROLLI->setVisible(true);
        m.mostra(PannelloMenu::Service);
        QTest::keyClick(&m.form, Qt::Key_F5);
        EXPECT_EQ(m.visibile(), PannelloMenu::Controlli);
        EXPECT_EQ(m.form.TITOLO_MENU->text(), "Menu Controlli");
    }
}

TEST(Menu, EscapeStepsBackThenEndsTheProgram)
{
    FormConDb f;
    f.form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.form));
    f.form.SERVICEClick();
    f.form.BTNCONTROLLIClick();
    QTest::keyClick(&f.form, Qt::Key_Escape);
    // Back on the main menu alone.
    EXPECT_FALSE(f.form.Panel1->isHidden());
    EXPECT_TRUE(f.form.Panel2->isHidden());
    EXPECT_TRUE(f.form.Panel3->isHidden());
    EXPECT_EQ(f.form.TITOLO_MENU->text(), "Menu Principale");
    EXPECT_TRUE(f.form.isVisible());
    QTest::keyClick(&f.form, Qt::Key_Escape);
    EXPECT_FALSE(f.form.isVisible());
}

// Back from the controls menu with Esc, every key acts on the main menu: the
// controls' buttons that name the same keys are never pressed.
TEST(Menu, KeysAfterLeavingTheControlsMenuActOnTheMainMenu)
{
    struct Case {
        Qt::Key key;
        bool testLibero;   // TEST LIBERO ASSE offered
        const char* button;
    } cases[] = {
        {Qt::Key_F1, true, "TESTFRENI"},   {Qt::Key_F2, true, "TESTUFFICIALE"}, {Qt::Key_F3, true, "SERVICE"},
        {Qt::Key_F4, true, "USCITA"},      {Qt::Key_F5, true, "testAsseRulli"}, {Qt::Key_F5, false, nullptr},
        {Qt::Key_2, true, "TESTUFFICIALE"},
    };
    for (const auto& c : cases) {
        MenuForm m;
        m.form.BTNCONTROLLI->setVisible(true);
        m.mostra(PannelloMenu::Controlli);
        QTest::keyClick(&m.form, Qt::Key_Escape);
        ASSERT_FALSE(m.form.Panel1->isHidden());
        ASSERT_TRUE(m.form.Panel3->isHidden());
        m.form.testAsseRulli->setVisible(c.testLibero);
        std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> spies;
        for (QPushButton* b : m.form.findChildren<QPushButton*>())
            spies.emplace_back(b->objectName(), std::make_unique<QSignalSpy>(b, &QPushButton::clicked));
        QTest::keyClick(&m.form, c.key);
        QStringList clicked;
        for (const auto& [name, spy] : spies)
            if (spy->size() > 0)
                clicked << name;
        const QStringList expected = c.button ? QStringList{c.button} : QStringList{};
        EXPECT_EQ(clicked, expected) << QTest::toString(QKeySequence(c.key)) << " TEST LIBERO ASSE " << c.testLibero;
    }
}

TEST(Menu, PanelSwitchesAndTitles)
{
    MenuForm m;
    QTest::keyClick(&m.form, Qt::Key_F3);
    EXPECT_EQ(m.visibile(), PannelloMenu::Service);
    EXPECT_EQ(m.form.TITOLO_MENU->text(), "Menu Service");
    m.form.BTNCONTROLLIClick();
    m.form.USCITACONTROLLIClick();
    EXPECT_EQ(m.visibile(), PannelloMenu::Service);
    QTest::keyClick(&m.form, Qt::Key_4);
    EXPECT_EQ(m.visibile(), PannelloMenu::Principale);
}

TEST(Menu, CommandsWithoutTheirFormSayNotAvailable)
{
    FormConDb f;
    f.datiCompleti();
    // A truck roller bench, so TEST LIBERO ASSE stays offered after each activation.
    f.form.TIPOIMPIANTO = "AUTOCARRO";
    f.form.TIPOPFR = 1;
    const QList<QPushButton*> commands = {f.form.testAsseRulli};
    for (QPushButton* b : commands) {
        f.dialogs.clear();
        b->click();
        EXPECT_EQ(f.dialogs.texts().join("|").toStdString(), "Funzione non disponibile in questa versione.")
            << b->objectName().toStdString();
    }
    // LIVEUPDATE runs the update check: an unreachable service ends it without a word.
    f.dialogs.clear();
    f.form.LbButton1->click();
    EXPECT_TRUE(f.dialogs.calls().isEmpty());
    EXPECT_FALSE(f.form.VERIFICAAGGIORNAMENTO);
    // The marker file switches the metrological verification off altogether.
    testutil::writeFile(f.home + "/dino.dino", "");
    f.dialogs.clear();
    f.form.VERIFICAPERIODICA->click();
    EXPECT_TRUE(f.dialogs.calls().isEmpty());
}

TEST(Menu, ServiceCommandsOpenTheRollerTools)
{
    FormConDb f;
    f.datiCompleti();
    f.form.TIPOIMPIANTO = "AUTOCARRO";
    f.form.TIPOPFR = 1;
    TconnectScheda scheda;
    if (!f.form.cypress)
        f.form.cypress = &scheda;
    ChiudiModali modali;
    for (QPushButton* b : {f.form.LbButton3, f.form.LbButton2, f.form.LbButton4, f.form.LbButton5, f.form.CALIBRAZIONE})
        b->click();
    modali.classi.removeDuplicates();
    EXPECT_EQ(modali.classi, QStringList({"TFORMCONTROLLI", "TFORMDIAGNOSIRULLI"}));
    EXPECT_TRUE(f.dialogs.calls().isEmpty()) << f.dialogs.texts().join("|").toStdString();
    if (f.form.cypress == &scheda)
        f.form.cypress = nullptr;
}

// DIAGNOSI, VERIFICA METROLOGICA and the controls open their forms over the screen's free
// area (maximised whether or not a window manager maximises them), never below their design
// size, their texts whole. Also run under Xvfb and offscreen on screens of 1024 x 720 and
// 1280 x 720 (tests/CMakeLists.txt).
TEST(Menu, ServiceFormsOpenOverTheScreen)
{
    struct Banco {
        const char* nome;
        int tipoPfr;
        QStringList classi;
    };
    for (const Banco& b : {Banco{"roller bench", 1, {"TFORMCONTROLLI", "TFORMDIAGNOSIRULLI", "TFORMTARATURAPIASTRE"}},
                           Banco{"plate bench", 0, {"TFORMCALIBRAZIONEPIASTRE", "TFORMTARATURAPIASTRE"}}}) {
        SCOPED_TRACE(b.nome);
        FormConDb f;
        f.datiCompleti();
        f.form.TIPOIMPIANTO = "AUTOCARRO";
        f.form.TIPOPFR = b.tipoPfr;
        TconnectScheda scheda;
        if (!f.form.cypress)
            f.form.cypress = &scheda;
        QStringList difetti;
        QPointer<QWidget> visto;   // each window once, while it stays open
        ChiudiModali modali([&difetti, &visto](QWidget* w) {
            if (visto == w)
                return;
            visto = w;
            QApplication::processEvents();
            const QString nome = QString::fromLatin1(w->metaObject()->className());
            for (const QString& d : testutil::difettiApertura(*w, kProgettoServizio) + testutil::testiTagliati(w))
                difetti << nome + ": " + d;
            testutil::salvaSchermata(w, QStringLiteral("menu_") + nome);
        });
        QList<QPushButton*> comandi{f.form.CALIBRAZIONE, f.form.VERIFICAPERIODICA};
        if (b.tipoPfr == 1)
            comandi << f.form.LbButton3 << f.form.LbButton2 << f.form.LbButton4 << f.form.LbButton5;
        for (QPushButton* c : comandi)
            c->click();
        modali.classi.removeDuplicates();
        modali.classi.sort();
        EXPECT_EQ(modali.classi, b.classi);
        EXPECT_EQ(difetti.join("\n").toStdString(), "");
        if (f.form.cypress == &scheda)
            f.form.cypress = nullptr;
    }
}

TEST(Menu, DiagnosisOnAPlateBenchOpensTheLivePlateView)
{
    FormConDb f;
    f.datiCompleti();
    f.form.TIPOPFR = 0;
    ChiudiModali modali;
    f.form.CALIBRAZIONE->click();
    EXPECT_EQ(modali.classi, QStringList{"TFORMCALIBRAZIONEPIASTRE"});
    EXPECT_TRUE(f.dialogs.calls().isEmpty()) << f.dialogs.texts().join("|").toStdString();
}

TEST(Menu, VehicleCommandsOpenTheirForms)
{
    FormConDb f;
    f.datiCompleti();
    ChiudiModali modali;
    f.form.TESTUFFICIALE->click();
    EXPECT_TRUE(f.form.PROVAUFFICIALE);   // set by the official test, cleared by the brake test
    f.form.TESTFRENI->click();
    EXPECT_FALSE(f.form.PROVAUFFICIALE);
    f.form.BTNARCHIVIO->click();
    EXPECT_EQ(modali.classi, QStringList({"TFORMDIRVEICOLI", "TFORMINSERIMENTO", "TFORMARCHIVIOVEICOLI"}));
    EXPECT_TRUE(f.dialogs.calls().isEmpty()) << f.dialogs.texts().join("|").toStdString();
}

// TEST FRENI in the edition of the alternate vehicle source opens the entry form with the
// booking's vehicle file; a threshold in it that is no integer stops the command with its
// conversion error in the error report, before the entry form opens. On a truck bench the
// entry form shows a heavy vehicle: a first-registration date that is no date ends its
// showing with the conversion error, which the command logs; the form is not left open.
TEST(Menu, BrakeTestReadsTheBookingsVehicleFileOfTheAlternateSource)
{
    struct Caso {
        const char* nome;
        const char* file;        // the booking's vehicle file, none when null
        QStringList moduli;      // the forms shown
        const char* targa;       // the plate the entry form shows
        const char* errore;      // the error report, none when null
        const char* impianto = "AUTO";   // the bench's plant
        const char* riga = nullptr;      // the line of the program log, none when null
    } casi[] = {
        {"vehicle file", "[CARTEGRISE]\r\n0200=AB123CD\r\n0251=20\r\n0215=M1\r\n", {"TFORMINSERIMENTO"}, "AB123CD",
         nullptr},
        {"no vehicle file", nullptr, {"TFORMINSERIMENTO"}, "", nullptr},
        {"imbalance threshold no integer", "[CARTEGRISE]\r\n0200=AB123CD\r\n0251=abc\r\n", {}, nullptr,
         "'abc' is not a valid integer value"},
        {"braking threshold empty", "[CARTEGRISE]\r\n0200=AB123CD\r\n0253=\r\n", {}, nullptr,
         "'' is not a valid integer value"},
        {"parking threshold decimal", "[CARTEGRISE]\r\n0200=AB123CD\r\n0254=12.5\r\n", {}, nullptr,
         "'12.5' is not a valid integer value"},
        {"heavy vehicle, registration no date", "[CARTEGRISE]\r\n0200=AB123CD\r\n0203=31A21998\r\n", {}, nullptr,
         nullptr, "AUTOCARRO", "'31//1998' is not a valid date"},
        {"heavy vehicle, registration a date", "[CARTEGRISE]\r\n0200=AB123CD\r\n0203=31121998\r\n",
         {"TFORMINSERIMENTO"}, "AB123CD", nullptr, "AUTOCARRO"},
        {"light vehicle, registration no date", "[CARTEGRISE]\r\n0200=AB123CD\r\n0203=31A21998\r\n",
         {"TFORMINSERIMENTO"}, "AB123CD", nullptr},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        FormConDb f;
        f.datiCompleti();
        f.config({{"PAESE", 3}});
        f.form.MCTC_DIR_IN_PFR = testutil::freshDir("cg_in");
        f.form.PROTOCOLLO = "B0000001";
        f.form.TIPOIMPIANTO = c.impianto;
        f.form.VERSIONE_FIRMWARE = 200;
        if (c.file)
            testutil::writeFile(f.form.MCTC_DIR_IN_PFR + "/B0000001.cg", c.file);
        const auto attivazioni = [&f] {
            return QString::fromLatin1(testutil::readFile(f.home + "/TARVISK.LOG")).count("; FORMACTIVE.");
        };
        const qsizetype prima = attivazioni();
        QString targa;
        ChiudiModali modali([&targa](QWidget* w) {
            if (auto* e = qobject_cast<TFORMINSERIMENTO*>(w))
                targa = e->EDTARGA->text();
        });
        f.form.TESTFRENI->click();
        EXPECT_EQ(modali.classi, c.moduli);
        if (c.targa) {
            EXPECT_EQ(targa, c.targa);
        }
        if (c.errore) {
            ASSERT_EQ(f.dialogs.calls().size(), 1);
            const platform::DialogCall& rapporto = f.dialogs.calls().first();
            EXPECT_EQ(rapporto.text, c.errore);
            EXPECT_EQ(rapporto.caption, QApplication::applicationDisplayName());
            EXPECT_EQ(rapporto.icon, QMessageBox::Critical);
            EXPECT_FALSE(testutil::readFile(f.home + "/TARVISK.LOG").contains(c.errore));
        } else {
            EXPECT_TRUE(f.dialogs.calls().isEmpty()) << f.dialogs.texts().join("|").toStdString();
        }
        if (c.riga) {
            EXPECT_TRUE(testutil::readFile(f.home + "/TARVISK.LOG").contains(c.riga))
                << testutil::readFile(f.home + "/TARVISK.LOG").toStdString();
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        }
        EXPECT_FALSE(f.form.PROVAUFFICIALE);
        // The main form's activation follows the command, also after the error report.
        EXPECT_EQ(attivazioni(), prima + 1);
    }
}

TEST(Menu, OfficialTestAndVerificationNeedSerialCompanyDataAndVat)
{
    const QString serial = "Eseguire il setup del Provafreni per eseguire una prova ufficiale.";
    const QString company = "Inserire i dati aziendali mancanti.";
    struct Case {
        const char* name;
        QVariantMap change;
        QStringList official;
        QStringList verification;
    } cases[] = {
        {"complete", {}, {}, {}},
        {"no serial", {{"NUMSERIE", ""}}, {serial}, {serial}},
        {"no phone", {{"TELEFONO", ""}}, {company}, {company}},
        {"no serial nor city", {{"NUMSERIE", ""}, {"CITTA", ""}}, {serial}, {serial}},
        {"bad VAT", {{"PARTITAIVA", "00743110158"}},
         {"La partita IVA non \u00e8 valida: il codice di controllo non corrisponde."}, {}},
    };
    // The main form's activation after a command, whether it opened its form or only told
    // what is missing: one line of the program log each.
    const auto menuAttivazioni = [](const FormConDb& f) {
        return QString::fromLatin1(testutil::readFile(f.home + "/TARVISK.LOG")).count("; FORMACTIVE.");
    };
    for (const auto& c : cases) {
        FormConDb f;
        f.datiCompleti();
        f.config(c.change);
        const qsizetype attivazioniPrima = menuAttivazioni(f);
        // An invalid VAT number opens the company data form instead of the test.
        QString modale;
        QTimer::singleShot(0, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                modale = w->metaObject()->className();
                w->close();
            }
        });
        f.form.TESTUFFICIALE->click();
        QCoreApplication::processEvents();   // the check above runs before `modale` goes
        // A complete installation opens the pending bookings.
        const QString atteso = c.official.isEmpty()                                                ? "TFORMDIRVEICOLI"
                               : c.official.size() == 1 && c.official[0].startsWith("La partita") ? "TFORMDATIAZIENDALI"
                                                                                                   : "";
        EXPECT_EQ(modale, atteso) << c.name;
        EXPECT_EQ(f.dialogs.texts().join("|").toStdString(), c.official.join("|").toStdString()) << c.name;
        EXPECT_EQ(menuAttivazioni(f), attivazioniPrima + 1) << c.name;
        f.dialogs.clear();
        // Without a missing datum the verification opens the calibration form.
        // (It tells, as written, that the plate line of this installation, which has no
        // name, does not open.)
        ChiudiModali modali;
        f.form.VERIFICAPERIODICA->click();
        const QString attesi = c.verification.isEmpty() ? "Errore durante la connessione alla porta: " : c.verification.join("|");
        EXPECT_EQ(f.dialogs.texts().join("|").toStdString(), attesi.toStdString()) << c.name;
        EXPECT_EQ(modali.classi, c.verification.isEmpty() ? QStringList{"TFORMTARATURAPIASTRE"} : QStringList{})
            << c.name;
        EXPECT_EQ(menuAttivazioni(f), attivazioniPrima + 2) << c.name;
    }
}

TEST(Menu, ButtonCaptionsShrinkToOneCommonFont)
{
    FormConDb m;
    m.form.resize(1600, 1000);
    m.form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m.form));
    QTest::qWait(20);
    m.form.resize(420, 560);
    QTest::qWait(20);
    ASSERT_LT(m.form.TEXTPERMIN, 100);
    for (QPushButton* b : m.form.Panel1->findChildren<QPushButton*>()) {
        if (b->isHidden())
            continue;
        const int px = qRound(b->height() / 100.0 * m.form.TEXTPERMIN);
        EXPECT_NEAR(b->font().pixelSize(), px, 1) << b->objectName().toStdString();
        if (m.form.TEXTPERMIN > 5) {
            EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->text()), b->width() - 10)
                << b->objectName().toStdString();
        }
    }
}
