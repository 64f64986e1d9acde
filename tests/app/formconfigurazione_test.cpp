// The configuration form offscreen: saving and its number checks, the company data under
// both registry roots, the plate entries, the model change with the connection test
// against simulated boards, the firmware versions on confirmation, cancel, the equipment
// dates behind the access code of the day, and the SETUP command.

#include "configtestutil.h"

#include "app/configurazione.h"
#include "app/formconfigurazione.h"
#include "app/formdatiaziendali.h"
#include "app/formdateattrezzature.h"
#include "app/formpwd.h"
#include "app/formbootloader.h"
#include "app/formtestconnessione.h"
#include "app/provapiastreapp.h"
#include "benchsim/bootloaderdevice.h"
#include "benchsim/lineeschede.h"
#include "instruments/connectscheda.h"
#include "platetest/formprovapiastre.h"
#include "provacomune/serviziprova.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "apertura.h"
#include "modali.h"
#include "verificafinestra.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QStackedWidget>
#include <QStyleOptionComboBox>
#include <QAbstractItemView>
#include <QLocale>
#include <QStyle>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

using platform::Registry;

namespace {

class Configurazione : public configtest::Fixture {
protected:
    platform::ManualClock clk;
    platform::ScopedClock useClock{clk};
    platform::DialogScript dialoghi;
    std::unique_ptr<benchsim::LineeSchede> linee = std::make_unique<benchsim::LineeSchede>(benchsim::LineeSchede::Modo::InProcess);
    std::unique_ptr<TconnectScheda> scheda = std::make_unique<TconnectScheda>();
    std::unique_ptr<ParameterStore> parametri;
    std::unique_ptr<TFORMCONFIGURAZIONE> f;
    int applicazioni = 0;

    void SetUp() override
    {
        configtest::Fixture::SetUp();
        parametri = std::make_unique<ParameterStore>(*dm);
        scheda->logFolder = home;
        form->INDIRIZZOMOTORI = "1";
        form->INDIRIZZOBANCO1 = "2";
        form->INDIRIZZOBANCO2 = "3";
        form->INDIRIZZOVUVIVED = "2";
        config({{"PORTA", "COM1"}, {"BAUDRATE", 115200}, {"PAESE", 0}, {"LINGUA", 1040}, {"TIPOPFR", "K2340 AB"}});
        modello("K2340 AB", 0, 1, 1, "Rulli", "OM1");
        modello("K2358 CD", 0, 1, 1, "Rulli unica", "OM2");
        modello("K2250 EF", 0, 0, 0, "Piastre", "OM3");
        modello("K2261 RM", 0, 1, 0, "Sei piastre", "OM4");
        modello("K1240 LD", 0, 1, 0, "Moto", "OM5");
    }
    void TearDown() override
    {
        f.reset();
        scheda.reset();
        linee.reset();
        parametri.reset();
        configtest::Fixture::TearDown();
    }

    TFORMCONFIGURAZIONE& apri()
    {
        ServiziConfigurazione s;
        s.lista = [](const QString&) { return QStringLiteral("M1\r\nN1\r\n"); };
        s.applicaConfigurazione = [this] { ++applicazioni; };
        f = std::make_unique<TFORMCONFIGURAZIONE>(*form, *dm, *parametri, scheda.get(), s);
        f->CARICA_CONFIGURAZIONE();
        f->FormShow();
        return *f;
    }
    // The form as SETUP shows it, active, with the focus in the model box.
    TFORMCONFIGURAZIONE& apriMostrato()
    {
        ServiziConfigurazione s;
        s.lista = [](const QString&) { return QStringLiteral("M1\r\nN1\r\n"); };
        s.applicaConfigurazione = [this] { ++applicazioni; };
        f = std::make_unique<TFORMCONFIGURAZIONE>(*form, *dm, *parametri, scheda.get(), s);
        f->CARICA_CONFIGURAZIONE();
        f->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f.get()));
        f->activateWindow();
        // On an X server the activation arrives later: the focus only lands in an active window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(f.get()));
        f->MODELLO->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), f->MODELLO);
        return *f;
    }
    QString voce(const QString& entry) { return parametri->readEntryValue("CaratteristicheImpianto", entry, "assente"); }
    static void scegli(QComboBox* c, const QString& t) { c->setEditText(t); }
    // Opens a list with the pointer on its arrow and clicks the row of `t` in it.
    static void scegliDallaLista(QComboBox* c, const QString& t)
    {
        // As a user, on the form the display shows active again: after a dialog it closed
        // (the connection test) the activation comes in on the display's own time.
        ASSERT_TRUE(QTest::qWaitForWindowActive(c->window(), 20000));
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        opt.subControls = QStyle::SC_All;
        const QRect freccia = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, c);
        QTest::mouseClick(c, Qt::LeftButton, {}, freccia.center());
        ASSERT_TRUE(c->view()->isVisible()) << "the list opened";
        const QModelIndex riga = c->model()->index(c->findText(t), 0);
        ASSERT_TRUE(riga.isValid()) << t.toStdString();
        c->view()->scrollTo(riga);
        // As a user, the pointer moves from the arrow down onto the row, then clicks: the list
        // takes no release as a choice until the pointer has moved off the opening click or a
        // timer of its own has run out. A timer waited for on the real clock may not have
        // been delivered yet on a busy machine, so the click is not timed against it.
        const QPoint centro = c->view()->visualRect(riga).center();
        QWindow* lista = c->view()->window()->windowHandle();
        QTest::mouseMove(lista, lista->mapFromGlobal(c->view()->viewport()->mapToGlobal(centro)));
        QTest::mouseClick(c->view()->viewport(), Qt::LeftButton, {}, centro);
        QApplication::processEvents();
        // The choice closes the list; what it started runs inside the click.
        EXPECT_TRUE(QTest::qWaitFor([c] { return !c->view()->isVisible(); }, 10000)) << "the list closed";
        EXPECT_EQ(c->currentText(), t);
    }
    // Empties a box as a user does (Ctrl+A) and types `t` into it.
    static void digita(QWidget* w, const QString& t)
    {
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w, t);
    }
    // The connection-test form shown for a model: the models, in order; the form runs
    // against the simulated boards and is closed with its OK once it has run.
    QStringList testEseguiti;
    void registraTest(TFORMCONFIGURAZIONE& c)
    {
        c.apriTestConnessione = [this, predefinito = c.apriTestConnessione](const QString& m, QString& sos, QString& der) {
            testEseguiti << m;
            quandoModale<TtestConnessioneForm>([](TtestConnessioneForm* t) { t->okButton->click(); },
                                               [](TtestConnessioneForm* t) { return t->eseguito(); });
            predefinito(m, sos, der);
        };
    }
};

TEST_F(Configurazione, SavingPortsLanguageAndNumbers)
{
    config({{"LINGUA", 1034}});
    TFORMCONFIGURAZIONE& c = apri();
    EXPECT_EQ(c.CBLINGUA->currentIndex(), -1);
    struct Caso {
        const char* porta;
        int numero;
    } casi[] = {{"COM", -1}, {"", -1}, {"COM3", 3}, {"COM12", 12}};
    for (const auto& k : casi) {
        SCOPED_TRACE(k.porta);
        scegli(c.CBPORTA1, k.porta);
        ASSERT_TRUE(c.SALVA_CONFIGURAZIONE());
        EXPECT_EQ(dm->CONFIGURAZIONE.fieldByName("NUMPORTA").asInteger(), k.numero);
    }
    EXPECT_EQ(conf("LINGUA"), "1034");

    // A baud rate that is not a whole number keeps the form open and writes nothing.
    scegli(c.CBPORTA1, "COM7");
    scegli(c.CBBaudrate, "96OO");
    c.OKBTNClick();
    EXPECT_EQ(c.result(), 0);
    EXPECT_EQ(applicazioni, 0);
    EXPECT_EQ(dialoghi.texts(), QStringList{"Baud rate non valido: 96OO"});
    EXPECT_FALSE(c.SALVA_CONFIGURAZIONE());
    EXPECT_EQ(conf("PORTA"), "COM12");
    // The same for a port whose number is not one.
    scegli(c.CBBaudrate, "9600");
    scegli(c.CBPORTA1, "COMx");
    EXPECT_FALSE(c.SALVA_CONFIGURAZIONE());
    EXPECT_EQ(conf("BAUDRATE"), "115200");
}

TEST_F(Configurazione, CompanyDataFromTheUserKeyAndSavedToAllThree)
{
    QStringList riga;
    for (const DatoAziendale& d : kDatiAziendali) {
        riga << QString("riga ") + d.valoreRegistro;
        Registry::writeString(Registry::Root::LocalMachine, kChiaveDatiAziendali, d.valoreRegistro,
                              QString("macchina ") + d.valoreRegistro);
        Registry::writeString(Registry::Root::CurrentUser, kChiaveDatiAziendali, d.valoreRegistro,
                              QString("utente ") + d.valoreRegistro);
    }
    QList<QPair<QString, QVariant>> valori;
    for (std::size_t i = 0; i < kDatiAziendali.size(); ++i)
        valori.append({kDatiAziendali[i].colonna, riga[static_cast<int>(i)]});
    config(valori);
    // A value missing in the user's key reads empty.
    Registry::deleteValue(Registry::Root::CurrentUser, kChiaveDatiAziendali, "Fax");

    TFORMCONFIGURAZIONE& c = apri();
    EXPECT_EQ(c.EDRAGIONESOCIALE->text(), "utente RagioneSociale");
    EXPECT_EQ(c.EDRESPONSABILE->text(), "utente ResponsabileTecnico");
    EXPECT_EQ(c.EDFAX->text(), "");
    c.EDCITTA->setText("Nuova");
    ASSERT_TRUE(c.SALVA_CONFIGURAZIONE());
    for (const DatoAziendale& d : kDatiAziendali) {
        SCOPED_TRACE(d.colonna);
        const QString v = conf(d.colonna);
        EXPECT_EQ(Registry::readString(Registry::Root::LocalMachine, kChiaveDatiAziendali, d.valoreRegistro), v);
        EXPECT_EQ(Registry::readString(Registry::Root::CurrentUser, kChiaveDatiAziendali, d.valoreRegistro), v);
    }
    EXPECT_EQ(conf("CITTA"), "Nuova");
}

TEST_F(Configurazione, PlateEntriesOfTheSavedModel)
{
    TFORMCONFIGURAZIONE& c = apri();
    c.cambioModello = false;   // no model-change action: only the entries are looked at
    scegli(c.MODELLO, "K2340 AB");
    ASSERT_TRUE(c.SALVA_CONFIGURAZIONE());
    for (const char* e : {"Vuvived2", "Vuvived4", "Vuvived5", "Vuvived6"})
        EXPECT_EQ(voce(e), "assente") << e;

    scegli(c.MODELLO, "K2261 RM");
    EXPECT_TRUE(c.PANELNUMSERIE2R->isVisibleTo(&c));
    ASSERT_TRUE(c.SALVA_CONFIGURAZIONE());
    for (const char* e : {"Vuvived2", "Vuvived4", "Vuvived5", "Vuvived6"})
        EXPECT_EQ(voce(e), "1") << e;

    scegli(c.MODELLO, "K1240 LD");
    ASSERT_TRUE(c.SALVA_CONFIGURAZIONE());
    for (const char* e : {"Vuvived2", "Vuvived4", "Vuvived5", "Vuvived6"})
        EXPECT_EQ(voce(e), "-1") << e;
}

TEST_F(Configurazione, ModelPickedFromTheOpenedListRunsTheConnectionTestAndCancelRestores)
{
    linee->scheda("COM1", 1, "U4#777@S12D34");
    parametri->writeEntryValue("Indirizzi", "Indirizzomotori", "1");
    const QStringList primaStore = storeEntries();
    TFORMCONFIGURAZIONE& c = apriMostrato();
    registraTest(c);
    EXPECT_TRUE(c.OKBTN->isEnabled());

    // The stored model again from the list: nothing happens.
    scegliDallaLista(c.MODELLO, "K2340 AB");
    EXPECT_EQ(testEseguiti, QStringList{});
    EXPECT_TRUE(c.OKBTN->isEnabled());

    // A model with a board: the connection test, the serial number it read, the model's
    // factory values (its board addresses among them), and OK once the version is read.
    scegliDallaLista(c.MODELLO, "K2358 CD");
    EXPECT_EQ(testEseguiti, QStringList{"K2358 CD"});
    EXPECT_EQ(c.MODELLO->currentText(), "K2358 CD");
    EXPECT_EQ(conf("VERFIRMWARE"), "U4");
    EXPECT_EQ(c.NUMSERIE->text(), "777");
    EXPECT_EQ(c.ednumserie_sos->text(), "12");
    EXPECT_EQ(c.ednumserie_der->text(), "34");
    EXPECT_TRUE(c.OKBTN->isEnabled());
    EXPECT_EQ(c.OMOLOGAZIONE->text(), "OM2");
    EXPECT_EQ(voce("ritardoMotori"), "1100");
    EXPECT_EQ(voce("Vuvived6"), "-1");
    EXPECT_EQ(c.indirizzi[1].second->text(), parametri->readEntryValue("Indirizzi", "Indirizzobanco1", ""));
    EXPECT_NE(storeEntries(), primaStore);
    EXPECT_TRUE(c.cambioModello) << "the focus is back in the model box";

    // A plate model without a board kind reloads the defaults and keeps OK disabled.
    form->TIPOPFR = 1;
    scegliDallaLista(c.MODELLO, "K2250 EF");
    EXPECT_EQ(testEseguiti, QStringList{"K2358 CD"});
    EXPECT_FALSE(c.OKBTN->isEnabled());

    // Cancel: the row, the parameter store and the program state as they were.
    c.ANNULLABTN->click();
    EXPECT_EQ(c.result(), QDialog::Rejected);
    EXPECT_EQ(conf("VERFIRMWARE"), "");
    EXPECT_EQ(conf("NUMSERIE"), "");
    EXPECT_EQ(conf("TIPOPFR"), "K2340 AB");
    EXPECT_EQ(storeEntries(), primaStore);
    EXPECT_EQ(form->TIPOPFR, 0);
    EXPECT_EQ(form->INDIRIZZOMOTORI, "1");
}

TEST_F(Configurazione, ATypedModelCodeActsWhenWholeAndNoKeyIsLost)
{
    modello("K2240 RM", 0, 1, 0, "Piastre RM", "OM7");
    modello("K2240 RM7", 0, 1, 0, "Piastre RM7", "OM8");
    TFORMCONFIGURAZIONE& c = apriMostrato();
    c.apriTestConnessione = [this](const QString& m, QString&, QString&) { testEseguiti << m; };

    // Every key stays in the box; a partly typed code starts nothing, a whole one starts
    // the test of the model typed.
    digita(c.MODELLO, "K2358 CD");
    EXPECT_EQ(c.MODELLO->currentText(), "K2358 CD");
    EXPECT_EQ(testEseguiti, QStringList{"K2358 CD"});
    EXPECT_EQ(c.OMOLOGAZIONE->text(), "OM2");

    // A code that begins a longer one waits for the keys that may follow: the longer code
    // typed whole acts once; the shorter one acts on Enter, or when the focus leaves.
    testEseguiti.clear();
    digita(c.MODELLO, "K2240 RM7");
    EXPECT_EQ(testEseguiti, QStringList{"K2240 RM7"});
    digita(c.MODELLO, "k2240 rm");
    EXPECT_EQ(testEseguiti, QStringList{"K2240 RM7"});
    QTest::keyClick(c.MODELLO, Qt::Key_Return);
    EXPECT_EQ(testEseguiti, (QStringList{"K2240 RM7", "K2240 RM"}));
    EXPECT_EQ(c.MODELLO->currentText(), "K2240 RM");
    digita(c.MODELLO, "K2240 RM");
    QTest::keyClick(c.MODELLO, Qt::Key_Enter);
    EXPECT_EQ(testEseguiti.size(), 3) << "once for one Enter";
    digita(c.MODELLO, "K2240 RM");
    EXPECT_EQ(testEseguiti.size(), 3);
    EXPECT_TRUE(c.cambioModello);
    QTest::keyClick(c.MODELLO, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), c.MODELLO);
    EXPECT_EQ(testEseguiti, (QStringList{"K2240 RM7", "K2240 RM", "K2240 RM", "K2240 RM"}));
    EXPECT_FALSE(c.cambioModello);

    // Nothing typed is added to the list, and the box completes nothing.
    EXPECT_EQ(c.MODELLO->count(), 7);
    c.MODELLO->setFocus();
    digita(c.MODELLO, "K");
    EXPECT_EQ(c.MODELLO->currentText(), "K");
    QTest::keyClick(c.MODELLO, Qt::Key_Return);
    EXPECT_EQ(c.MODELLO->count(), 7);
    EXPECT_EQ(testEseguiti.size(), 4);
}

TEST_F(Configurazione, ModelChangeEndsWhenTheFocusFirstLeavesAModelList)
{
    // A list opened and closed keeps the focus in it: still choosing. The focus moving on
    // from it, to another model list too, ends the model change; choosing a model
    // afterwards refreshes it and runs nothing.
    struct Uscita {
        const char* come;
        std::function<void(TFORMCONFIGURAZIONE&)> esci;
        std::function<QWidget*(TFORMCONFIGURAZIONE&)> dove;
    };
    const Uscita uscite[] = {
        {"to the suspension model list with the mouse",
         [](TFORMCONFIGURAZIONE& c) { QTest::mouseClick(c.cbmodellosos, Qt::LeftButton); },
         [](TFORMCONFIGURAZIONE& c) -> QWidget* { return c.cbmodellosos; }},
        {"to the drift model list with the keys",
         [](TFORMCONFIGURAZIONE& c) { c.cbmodello_der->setFocus(Qt::TabFocusReason); },
         [](TFORMCONFIGURAZIONE& c) -> QWidget* { return c.cbmodello_der; }},
        {"to a folder box", [](TFORMCONFIGURAZIONE& c) { QTest::mouseClick(c.INPUTMCTC, Qt::LeftButton); },
         [](TFORMCONFIGURAZIONE& c) -> QWidget* { return c.INPUTMCTC; }},
    };
    for (const Uscita& u : uscite) {
        SCOPED_TRACE(u.come);
        testEseguiti.clear();
        TFORMCONFIGURAZIONE& c = apriMostrato();
        c.apriTestConnessione = [this](const QString& m, QString&, QString&) { testEseguiti << m; };
        scegliDallaLista(c.MODELLO, "K2340 AB");
        EXPECT_EQ(QApplication::focusWidget(), c.MODELLO);
        EXPECT_TRUE(c.cambioModello);
        u.esci(c);
        EXPECT_EQ(QApplication::focusWidget(), u.dove(c));
        EXPECT_FALSE(c.cambioModello);
        scegliDallaLista(c.MODELLO, "K2358 CD");
        EXPECT_EQ(c.MODELLO->currentText(), "K2358 CD");
        EXPECT_EQ(testEseguiti, QStringList{});
        EXPECT_EQ(c.OMOLOGAZIONE->text(), "OM2");
        EXPECT_TRUE(c.OKBTN->isEnabled());
        EXPECT_TRUE(c.testConnessioneBtn->isVisibleTo(&c));
        f.reset();
    }
}

TEST_F(Configurazione, FirmwareVersionsOnConfirmation)
{
    config({{"TIPOPFR", "K3353 JU"}, {"VERFIRMWARE", "VECCHIA"}});
    form->TIPOSCHEDA = 1;
    form->TIPOPFR = 1;
    form->TIPOIMPIANTO = "AUTOCARRO";
    benchsim::ControllerBoard& motori = linee->scheda("COM1", 1, "M7#1@");
    linee->linea("COM1");   // the bench-1 board at 2 is missing
    linee->scheda("COM1", 3, "B2");
    TFORMCONFIGURAZIONE& c = apri();
    c.OKBTNClick();
    EXPECT_EQ(c.result(), QDialog::Accepted);
    EXPECT_EQ(applicazioni, 1);
    EXPECT_EQ(conf("VERFIRMWARE"), "M7--B2");

    config({{"VERFIRMWARE", "VECCHIA"}});
    motori.setFault('V', benchsim::BoardFault::silence());
    TFORMCONFIGURAZIONE& d = apri();
    d.OKBTNClick();
    EXPECT_EQ(conf("VERFIRMWARE"), "VECCHIA");
}

TEST_F(Configurazione, FirmwareButtonWithoutItsForm)
{
    TFORMCONFIGURAZIONE& c = apri();
    c.parametriButton->click();
    EXPECT_EQ(dialoghi.texts(), QStringList{"Funzione non disponibile in questa versione."});
}

TEST_F(Configurazione, FolderButtonsThroughThePicker)
{
    TFORMCONFIGURAZIONE& c = apri();
    c.INPUTMCTC->setText(home);
    dialoghi.answerText(home + "/IN");
    c.LbButton2->click();
    EXPECT_EQ(c.INPUTMCTC->text(), home + "/IN");
    ASSERT_EQ(dialoghi.calls().size(), 1);
    EXPECT_EQ(dialoghi.calls()[0].kind, "folder");
    EXPECT_EQ(dialoghi.calls()[0].text, home);
    dialoghi.answerText({}, false);
    c.LbButton2->click();
    EXPECT_EQ(c.INPUTMCTC->text(), home + "/IN");

    // The picker opens on the edit's folder when it exists, otherwise on the root; each
    // button serves its own edit.
    struct Caso {
        const char* nome;
        QLineEdit* edit;
        QPushButton* bottone;
        QString testo, inizio;
    } casi[] = {
        {"existing folder", c.OUTPUTCLK, c.LbButton8, home, home},
        {"missing folder", c.INPUTMETEO, c.LbButton4, home + "/non/esiste", QDir::rootPath()},
        {"empty edit", c.OUTPUTMOTO, c.LbButton7, QString(), QDir::rootPath()},
        {"a file, not a folder", c.INPUTMOTO, c.LbButton6, home + "/file.txt", QDir::rootPath()},
    };
    testutil::writeFile(home + "/file.txt", "x");
    for (const Caso& k : casi) {
        SCOPED_TRACE(k.nome);
        k.edit->setText(k.testo);
        dialoghi.answerText(home + "/SCELTA");
        const qsizetype prima = dialoghi.calls().size();
        k.bottone->click();
        ASSERT_EQ(dialoghi.calls().size(), prima + 1);
        EXPECT_EQ(dialoghi.calls().last().caption, "Selezionare la cartella  di lavoro");
        EXPECT_EQ(dialoghi.calls().last().text, k.inizio);
        EXPECT_EQ(k.edit->text(), home + "/SCELTA");
    }
}

// The car folders stand under "Percorso dati Auto", the motorcycle folders under
// "Percorso dati Moto", each pair captioned "Input Dati" and "Output Dati".
TEST_F(Configurazione, ExchangeFoldersUnderTheirHeadings)
{
    TFORMCONFIGURAZIONE& c = apri();
    c.resize(1280, 720);
    c.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
    const auto etichetta = [&c](const QString& testo) -> QLabel* {
        for (QLabel* l : c.findChildren<QLabel*>())
            if (l->text() == testo && l->isVisible())
                return l;
        return nullptr;
    };
    const auto y = [&c](const QWidget* w) { return w->mapTo(&c, QPoint(0, 0)).y(); };
    QLabel* auto_ = etichetta("Percorso dati Auto");
    QLabel* moto = etichetta("Percorso dati Moto");
    ASSERT_TRUE(auto_ && moto);
    EXPECT_LT(y(auto_), y(c.INPUTMCTC));
    EXPECT_LT(y(c.INPUTMCTC), y(c.OUTPUTMCTC));
    EXPECT_LT(y(c.OUTPUTMCTC), y(moto));
    EXPECT_LT(y(moto), y(c.INPUTMOTO));
    EXPECT_LT(y(c.INPUTMOTO), y(c.OUTPUTMOTO));
    auto* righe = qobject_cast<QFormLayout*>(c.INPUTMCTC->parentWidget()->layout()->itemAt(0)->layout());
    ASSERT_TRUE(righe);
    for (const auto& [edit, didascalia] : {std::pair{c.INPUTMCTC, "Input Dati"}, std::pair{c.OUTPUTMCTC, "Output Dati"},
                                           std::pair{c.INPUTMOTO, "Input Dati"}, std::pair{c.OUTPUTMOTO, "Output Dati"}}) {
        bool trovata = false;
        for (int r = 0; r < righe->rowCount(); ++r) {
            QLayoutItem* campo = righe->itemAt(r, QFormLayout::FieldRole);
            QLayoutItem* nome = righe->itemAt(r, QFormLayout::LabelRole);
            if (campo && campo->layout() && campo->layout()->indexOf(edit) >= 0 && nome && nome->widget())
                trovata = qobject_cast<QLabel*>(nome->widget())->text() == QLatin1String(didascalia);
            if (trovata)
                break;
        }
        EXPECT_TRUE(trovata) << edit->objectName().toStdString();
    }
    c.hide();
}

// "Attesa Refresh" shows the plate settings' refresh wait; its arrows step on from that
// value, and nothing is written back to the settings file.
TEST_F(Configurazione, RefreshWaitShownAndSteppedFromTheSettingsFile)
{
    const QString cfg = home + "/ImpostazioneFrenata.cfg";
    testutil::writeFile(cfg, "[ImpostazioneFrenata]\r\ndt=7\r\n");
    TFORMCONFIGURAZIONE& c = apri();
    EXPECT_EQ(c.lblAttesaRefresh->text(), "7");
    EXPECT_EQ(c.UpDown1->value(), 7);
    c.UpDown1->stepUp();
    EXPECT_EQ(c.lblAttesaRefresh->text(), "8");
    c.UpDown1->setValue(10);
    c.UpDown1->stepUp();
    EXPECT_EQ(c.lblAttesaRefresh->text(), "10");
    ASSERT_TRUE(c.SALVA_CONFIGURAZIONE());
    EXPECT_EQ(testutil::readFile(cfg), "[ImpostazioneFrenata]\r\ndt=7\r\n");
}

// A stored expiry date of zero (the date type's zero, 30/12/1899) is no date: the edit
// stays empty and saving leaves the column as it was.
TEST_F(Configurazione, AnExpiryOfZeroShowsNoDate)
{
    const std::pair<const char*, QVariant> zeri[] = {
        {"days 0", QVariant(0)},
        {"date and time", QVariant(QDateTime(QDate(1899, 12, 30), QTime(0, 0)))},
    };
    for (const auto& [nome, zero] : zeri) {
        SCOPED_TRACE(nome);
        config({{"DATASCADENZA", zero}});
        TFORMCONFIGURAZIONE& c = apri();
        EXPECT_EQ(c.DATASCADENZA->text(), "");
        ASSERT_TRUE(c.SALVA_CONFIGURAZIONE());
        EXPECT_EQ(dm->CONFIGURAZIONE.fieldByName("DATASCADENZA").asDateTime(),
                  QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    }
}

// The user-check prompt as the operator sees it (no scripted answers): every character
// typed shows as "*", and switching away and back empties what was typed.
TEST(PromptUtente, ReactivationEmptiesTheTypedCode)
{
    TpwdForm p;
    p.passwordTARATURA = "abcdef1412";
    QString mostrato, dopoRiattivazione;
    quandoModale<QInputDialog>([&](QInputDialog* d) {
        auto* e = d->findChild<QLineEdit*>();
        QTest::keyClicks(e, "abc");
        mostrato = e->displayText();
        QEvent via(QEvent::WindowDeactivate), ritorno(QEvent::WindowActivate);
        QCoreApplication::sendEvent(d, &via);
        QCoreApplication::sendEvent(d, &ritorno);
        dopoRiattivazione = e->text();
        // Whatever was left, the code of the day is what gets confirmed (a wrong one would
        // open a message box no one closes).
        e->clear();
        QTest::keyClicks(e, "abcdef1412");
        QTest::keyClick(e, Qt::Key_Return);
    });
    EXPECT_TRUE(p.esegui());
    EXPECT_EQ(mostrato, "***");
    EXPECT_EQ(dopoRiattivazione, "");
    EXPECT_EQ(p.lblPassword, "abcdef1412");
}

TEST_F(Configurazione, EquipmentDatesBehindTheCodeOfTheDay)
{
    clk.setWallTime(QDateTime(QDate(2026, 12, 13), QTime(23, 59, 0)));
    const QString ieri = configurazione::codiceAccesso(QDate(2026, 12, 13));
    EXPECT_EQ(ieri.size(), 10);
    EXPECT_TRUE(ieri.endsWith("1312"));
    TFORMCONFIGURAZIONE& c = apri();
    clk.advance(2 * 60 * 1000);   // past midnight

    // Yesterday's code is refused; the operator gives up.
    dialoghi.answerText(ieri);
    dialoghi.answer(QMessageBox::Ok);
    dialoghi.answerText({}, false);
    c.BTNDATIRISERVATIClick();
    EXPECT_EQ(dialoghi.texts().filter("Password errata").size(), 1);

    // Today's code: the dates form, all five at today's date (never set); a wrong
    // last-maintenance date gives exactly its message, then a good one is stored.
    dialoghi.clear();
    dialoghi.answerText({});   // empty: asked again
    dialoghi.answer(QMessageBox::Ok);
    dialoghi.answerText(configurazione::codiceAccesso(QDate(2026, 12, 14)));
    QStringList mostrati;
    quandoModale<TFORM_INFORMAZIONI_APPARECCHIATURE>([&](TFORM_INFORMAZIONI_APPARECCHIATURE* d) {
        for (QLineEdit* e : d->edits())
            mostrati << e->text();
        d->EDDATAULTMANUTENZIONE->setText("31/02/2026");
        d->OKBTN->click();
        EXPECT_TRUE(d->isVisible());
        d->EDDATAULTMANUTENZIONE->setText("01/12/2026");
        d->OKBTN->click();
    });
    c.BTNDATIRISERVATIClick();
    EXPECT_EQ(mostrati, QStringList(5, "14/12/2026"));
    EXPECT_EQ(dialoghi.texts(), (QStringList{"PASSWORD:", "Inserire la password", "PASSWORD:",
                                             "Inserisci l'ultima data di manutenzione"}));
    EXPECT_EQ(dm->CONFIGURAZIONE.fieldByName("DATAULTMANUTENZIONE").asDateTime().date(), QDate(2026, 12, 1));
    EXPECT_EQ(dm->CONFIGURAZIONE.fieldByName("DATAMESSAINSERVIZIO").asDateTime().date(), QDate(2026, 12, 14));

    // Dates the database refuses to save: its error in the application's error report, the
    // stored dates kept.
    QSqlQuery q(dm->database());
    ASSERT_TRUE(q.exec(QString("CREATE TRIGGER rifiutaDate BEFORE UPDATE OF DATAULTMANUTENZIONE ON \"%1\" "
                               "BEGIN SELECT RAISE(ABORT, 'date rifiutate'); END")
                           .arg(dm->CONFIGURAZIONE.tableName())))
        << q.lastError().text().toStdString();
    dialoghi.clear();
    dialoghi.answerText(configurazione::codiceAccesso(QDate(2026, 12, 14)));
    quandoModale<TFORM_INFORMAZIONI_APPARECCHIATURE>([](TFORM_INFORMAZIONI_APPARECCHIATURE* d) {
        d->EDDATAULTMANUTENZIONE->setText("05/12/2026");
        d->OKBTN->click();
    });
    c.BTNDATIRISERVATIClick();
    ASSERT_EQ(dialoghi.calls().size(), 2) << dialoghi.texts().join("|").toStdString();
    EXPECT_TRUE(dialoghi.calls()[1].text.contains("date rifiutate")) << dialoghi.texts()[1].toStdString();
    EXPECT_EQ(dialoghi.calls()[1].caption, QApplication::applicationDisplayName());
    EXPECT_EQ(dialoghi.calls()[1].icon, QMessageBox::Critical);
    EXPECT_EQ(dm->CONFIGURAZIONE.fieldByName("DATAULTMANUTENZIONE").asDateTime().date(), QDate(2026, 12, 1));
}

// The access word comes from the installation settings when it is six lower-case letters;
// any other word there gives way to the built-in one (an empty word would leave a code
// read off the calendar).
TEST_F(Configurazione, AccessWordOfTheSettings)
{
    clk.setWallTime(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    const QString incorporato = configurazione::codiceAccesso(QDate(2026, 12, 14));
    ASSERT_EQ(incorporato.size(), 10);
    TFORMCONFIGURAZIONE& c = apri();
    const std::pair<QString, QString> casi[] = {
        {"abcxyz", "abcxyz1412"}, {"", incorporato},      {"ABCXYZ", incorporato},
        {"abc", incorporato},     {"abc xy", incorporato}, {"abcdefg", incorporato},
    };
    for (const auto& [parola, codice] : casi) {
        SCOPED_TRACE(parola.toStdString());
        platform::setSetting("Configurazione/ParolaDatiRiservati", parola);
        dialoghi.clear();
        dialoghi.answerText(codice);
        bool aperto = false;
        quandoModale<TFORM_INFORMAZIONI_APPARECCHIATURE>([&](TFORM_INFORMAZIONI_APPARECCHIATURE* d) {
            aperto = true;
            d->ANNULLABTN->click();
        });
        c.BTNDATIRISERVATIClick();
        EXPECT_TRUE(aperto);
        EXPECT_EQ(dialoghi.texts(), QStringList{"PASSWORD:"});
    }
}

TEST_F(Configurazione, SetupAppliesTheConfirmedModel)
{
    form->cypress = new TconnectScheda(form.get());
    form->cypress->logFolder = home;
    form->INDIRIZZOVUVIVED = "2";
    form->TIPOPFR = 0;
    bool mostrato = false;
    quandoModale<TFORMCONFIGURAZIONE>([&](TFORMCONFIGURAZIONE* c) {
        mostrato = true;
        c->MODELLOExit();   // the model list left: choosing a model runs no connection test
        c->MODELLO->setEditText("K2261 RM");
        c->CBPORTA1->setEditText("COM4");
        c->DEBUG->setChecked(true);
        c->OKBTN->click();
    });
    form->SETUPClick();
    ASSERT_TRUE(mostrato);
    EXPECT_EQ(conf("TIPOPFR"), "K2261 RM");
    EXPECT_EQ(conf("NUMPORTA"), "4");
    EXPECT_EQ(form->TIPOSCHEDA, 1);
    EXPECT_EQ(form->TIPOPFR, 0);
    EXPECT_EQ(form->TIPOIMPIANTO, "AUTO");
    EXPECT_TRUE(form->FLAGDEBUG);
    EXPECT_TRUE(form->cypress->logFlag);
    // A six-plate car bench: the channel map of its three rows.
    EXPECT_EQ(form->NUMPIASTRETOT, 6);
    EXPECT_EQ(form->cypress->canaliHARDWARE[9], 1);
    EXPECT_EQ(form->TITOLO->text(), "K2261 RM");
    EXPECT_EQ(form->TITOLO2->text(), "Sei piastre");
    EXPECT_EQ(voce("Vuvived6"), "1");

    // Cancelled: nothing saved.
    quandoModale<TFORMCONFIGURAZIONE>([](TFORMCONFIGURAZIONE* c) {
        c->CBPORTA1->setEditText("COM9");
        c->ANNULLABTN->click();
    });
    form->SETUPClick();
    EXPECT_EQ(conf("PORTA"), "COM4");
}

// The configuration form as SETUP opens it, left without confirming after a "Prova
// connessione" of the stored model against the simulated board: by Annulla, by Esc, or by
// Esc while the connection test is still open (which cancels the form from inside the
// test). The serial number and the firmware version the test read and stored stay in the
// row; the form's own edits go back.
TEST_F(Configurazione, CancelKeepsWhatATestOfTheStoredModelRead)
{
    form->cypress = new TconnectScheda(form.get());
    form->cypress->logFolder = home;
    linee->scheda("COM1", 1, "U4#777@S12D34");
    const QStringList primaStore = storeEntries();
    const struct {
        const char* come;
        bool escNelTest;
        std::function<void(TFORMCONFIGURAZIONE*)> esci;
    } casi[] = {
        {"Annulla", false, [](TFORMCONFIGURAZIONE* c) { c->ANNULLABTN->click(); }},
        {"Esc", false, [](TFORMCONFIGURAZIONE* c) { QTest::keyClick(c->CBPORTA2, Qt::Key_Escape); }},
        {"Esc in the connection test", true, [](TFORMCONFIGURAZIONE*) {}},
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(k.come);
        form->TIPOSCHEDA = 1;   // the stored model's board answers the connection test
        config({{"NUMSERIE", ""}, {"VERFIRMWARE", "VECCHIA"}, {"PORTAPED", "COM2"}});
        QString mostrato;
        int risultato = -1;
        quandoModale<TFORMCONFIGURAZIONE>([&](TFORMCONFIGURAZIONE* c) {
            quandoModale<TtestConnessioneForm>(
                [&](TtestConnessioneForm* t) {
                    if (k.escNelTest)
                        QTest::keyClick(t, Qt::Key_Escape);
                    else
                        t->okButton->click();
                },
                [](TtestConnessioneForm* t) { return t->eseguito(); });
            EXPECT_TRUE(c->testConnessioneBtn->isVisibleTo(c));
            c->testConnessioneBtn->click();
            mostrato = c->NUMSERIE->text();
            c->CBPORTA2->setEditText("COM8");
            k.esci(c);
            risultato = c->result();
        });
        form->SETUPClick();
        EXPECT_EQ(risultato, QDialog::Rejected);
        EXPECT_EQ(mostrato, "777");
        EXPECT_EQ(conf("NUMSERIE"), "777");
        EXPECT_EQ(conf("VERFIRMWARE"), "U4");
        EXPECT_EQ(conf("PORTAPED"), "COM2");
        EXPECT_EQ(conf("TIPOPFR"), "K2340 AB");
        EXPECT_EQ(storeEntries(), primaStore);
    }
}

// A model change is still undone by a cancel, also one that comes as Esc in the connection
// test the change opened: the row, the model's factory values in the parameter store and
// the program state go back once the change is done, not under its later writes.
TEST_F(Configurazione, CancelUndoesAModelChangeAlsoFromItsConnectionTest)
{
    form->cypress = new TconnectScheda(form.get());
    form->cypress->logFolder = home;
    linee->scheda("COM1", 1, "U4#777@S12D34");
    parametri->writeEntryValue("Indirizzi", "Indirizzomotori", "1");
    const QStringList primaStore = storeEntries();
    for (const bool escNelTest : {false, true}) {
        SCOPED_TRACE(escNelTest);
        QString versioneLetta;
        quandoModale<TFORMCONFIGURAZIONE>([&](TFORMCONFIGURAZIONE* c) {
            quandoModale<TtestConnessioneForm>(
                [&](TtestConnessioneForm* t) {
                    versioneLetta = conf("VERFIRMWARE");
                    if (escNelTest)
                        QTest::keyClick(t, Qt::Key_Escape);
                    else
                        t->okButton->click();
                },
                [](TtestConnessioneForm* t) { return t->eseguito(); });
            c->MODELLO->setEditText("K2358 CD");
            c->MODELLOSelect();
            if (!escNelTest)
                c->ANNULLABTN->click();
        });
        form->SETUPClick();
        EXPECT_EQ(versioneLetta, "U4") << "the change's test stored what it read";
        EXPECT_EQ(conf("VERFIRMWARE"), "");
        EXPECT_EQ(conf("NUMSERIE"), "");
        EXPECT_EQ(conf("TIPOPFR"), "K2340 AB");
        EXPECT_EQ(storeEntries(), primaStore);
        EXPECT_EQ(form->INDIRIZZOMOTORI, "1");
    }
}

// The equipment dates live only in the configuration row: confirmed in the dates form,
// they stay when the configuration form is then left by Annulla or Esc; the form's own
// edits go back.
TEST_F(Configurazione, CancelKeepsTheConfirmedEquipmentDates)
{
    config({{"PAESE", 3}});   // the reserved data are offered
    clk.setWallTime(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    const std::pair<const char*, std::function<void(TFORMCONFIGURAZIONE*)>> uscite[] = {
        {"Annulla", [](TFORMCONFIGURAZIONE* c) { c->ANNULLABTN->click(); }},
        {"Esc", [](TFORMCONFIGURAZIONE* c) { QTest::keyClick(c->CBPORTA1, Qt::Key_Escape); }},
    };
    int giorno = 1;
    for (const auto& [come, esci] : uscite) {
        SCOPED_TRACE(come);
        const QDate verifica(2026, 11, giorno++);
        dialoghi.answerText(configurazione::codiceAccesso(QDate(2026, 12, 14)));
        quandoModale<TFORMCONFIGURAZIONE>([&, esci = esci](TFORMCONFIGURAZIONE* c) {
            quandoModale<TFORM_INFORMAZIONI_APPARECCHIATURE>([&](TFORM_INFORMAZIONI_APPARECCHIATURE* d) {
                d->EDDATAULTVERIFICA->setText(verifica.toString("dd/MM/yyyy"));
                d->OKBTN->click();
            });
            EXPECT_TRUE(c->BTNDATIRISERVATI->isVisibleTo(c));
            c->BTNDATIRISERVATI->click();
            c->CBPORTA1->setEditText("COM9");
            esci(c);
        });
        form->SETUPClick();
        EXPECT_EQ(dm->CONFIGURAZIONE.fieldByName("DATAULTVERIFICA").asDateTime().date(), verifica);
        EXPECT_EQ(dm->CONFIGURAZIONE.fieldByName("DATAMESSAINSERVIZIO").asDateTime().date(), QDate(2026, 12, 14));
        EXPECT_EQ(conf("PORTA"), "COM1");
    }
}

// Esc in the firmware update opened from the form stops the update's request under way and
// leaves the wizard and the form behind it open: the port the operator typed before "Upgrade
// FW" is the one the update used, and the confirmation saves it.
TEST_F(Configurazione, EscInTheFirmwareUpdateKeepsTheFormAndItsEdits)
{
    form->cypress = new TconnectScheda(form.get());
    form->cypress->logFolder = home;
    benchsim::BootloaderDevice scheda;
    benchsim::InProcessLine linea(QStringLiteral("COM4"), scheda);
    struct Visto {
        QString portaAggiornamento;
        bool stop = false, wizardAperto = false, formAperta = false, formDopo = false;
        int risultato = -1;
    } v;
    quandoModale<TFORMCONFIGURAZIONE>([&](TFORMCONFIGURAZIONE* c) {
        c->CBPORTA1->setFocus();
        digita(c->CBPORTA1, "COM4");
        quandoModale<TformBootloader>(
            [&](TformBootloader* w) {
                v.portaAggiornamento = w->portaBoot;
                QWidget* fuoco = w->focusWidget() ? w->focusWidget() : w;
                QTest::keyClick(fuoco, Qt::Key_Escape);
                v.stop = w->boot.stopBoot;
                v.wizardAperto = w->isVisible();
                v.formAperta = c->isVisible();
                w->annullaBtn->click();
            },
            [](TformBootloader* w) { return w->avantiBtn->isEnabled(); });
        c->parametriButton->click();
        v.formDopo = c->isVisible();
        c->OKBTN->click();
        v.risultato = c->result();
    });
    form->SETUPClick();
    EXPECT_EQ(v.portaAggiornamento, "COM4");
    EXPECT_TRUE(v.stop);
    EXPECT_TRUE(v.wizardAperto);
    EXPECT_TRUE(v.formAperta);
    EXPECT_TRUE(v.formDopo);
    EXPECT_EQ(v.risultato, QDialog::Accepted);
    EXPECT_EQ(conf("PORTA"), "COM4");
    EXPECT_EQ(conf("NUMPORTA"), "4");
}

// A plate board that answers at 71 on COM3 where the program has 2 on COM1: "RICERCA"
// (every port) of the connection test finds it, or "RICERCA SU" on COM3 typed into the port
// box before the test; the form is then confirmed, cancelled, or cancelled by Esc in the
// test. Each way the program, the parameter store and the configuration row keep the port
// and the address found and the version read there together, and the next connection to
// the plate board, the plate test's start on the port the configuration gives, talks to 71
// on COM3 at once.
TEST_F(Configurazione, ABoardSearchKeepsAddressAndVersionTogether)
{
    enum class Uscita { Conferma, Annulla, EscNelTest };
    const struct Caso {
        const char* nome;
        bool suPorta;
        Uscita uscita;
    } casi[] = {
        {"RICERCA, Conferma", false, Uscita::Conferma},
        {"RICERCA, Annulla", false, Uscita::Annulla},
        {"RICERCA, Esc in the test", false, Uscita::EscNelTest},
        {"RICERCA SU, Conferma", true, Uscita::Conferma},
        {"RICERCA SU, Annulla", true, Uscita::Annulla},
        {"RICERCA SU, Esc in the test", true, Uscita::EscNelTest},
    };
    form->cypress = new TconnectScheda(form.get());
    form->cypress->logFolder = home;
    benchsim::ControllerBoardLine& configurata = linee->linea("COM1");   // nobody there
    benchsim::ControllerBoardLine& linea = linee->linea("COM3");
    linee->scheda("COM3", 71, "P71#55501@");
    for (const Caso& k : casi) {
        SCOPED_TRACE(k.nome);
        form->TIPOSCHEDA = 1;
        form->TIPOPFR = 0;
        form->INDIRIZZOVUVIVED = "2";
        parametri->writeEntryValue("Indirizzi", "Indirizzovuvived", "2");
        config({{"TIPOPFR", "K2250 EF"}, {"VERFIRMWARE", "P2"}, {"NUMSERIE", "55501"}, {"PORTA", "COM1"},
                {"NUMPORTA", 1}});
        struct Visto {
            QString trovata, casella, porta;
            int risultato = -1;
        } v;
        quandoModale<TFORMCONFIGURAZIONE>([&](TFORMCONFIGURAZIONE* c) {
            quandoModale<TtestConnessioneForm>(
                [&](TtestConnessioneForm* t) {
                    (k.suPorta ? t->ricercaBtn2 : t->ricercaBtn)->click();
                    v.trovata = t->labelRigo[1]->text();
                    if (k.uscita == Uscita::EscNelTest)
                        QTest::keyClick(t, Qt::Key_Escape);
                    else
                        t->okButton->click();
                },
                [](TtestConnessioneForm* t) { return t->eseguito() && t->ricercaBtn->isVisibleTo(t); });
            if (k.suPorta)
                c->CBPORTA1->setEditText("COM3");
            c->testConnessioneBtn->click();
            v.casella = c->indirizzi[3].second->text();
            v.porta = c->CBPORTA1->currentText();
            if (k.uscita == Uscita::Conferma)
                c->OKBTN->click();
            else if (k.uscita == Uscita::Annulla)
                c->ANNULLABTN->click();
            v.risultato = c->result();
        });
        form->SETUPClick();
        EXPECT_EQ(v.trovata, "SCHEDA MASTER VERSIONE: P71");
        EXPECT_EQ(v.risultato, k.uscita == Uscita::Conferma ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(v.casella, "71") << "the form's box of the plate address";
        EXPECT_EQ(v.porta, "COM3") << "the form's port box";
        EXPECT_EQ(form->INDIRIZZOVUVIVED, "71");
        EXPECT_EQ(parametri->readEntryValue("Indirizzi", "Indirizzovuvived", "?"), "71");
        EXPECT_EQ(conf("VERFIRMWARE"), "P71");
        EXPECT_EQ(conf("PORTA"), "COM3");
        EXPECT_EQ(conf("NUMPORTA"), "3");

        // The next connection to the plate board, the plate test's start on the line it
        // opens at the port of the configuration: the board is asked at 71 on COM3 at once,
        // never at 2, and the old port is not opened.
        linea.clearRequests();
        configurata.clearRequests();
        {
            const std::unique_ptr<TSERVIZIPROVA> servizi = serviziProvaPiastre(*form);
            TFORMPROVAPIASTRE piastre(*form, *servizi);
            form->cypress->settaCom(115200, QStringLiteral("\\\\.\\COM%1").arg(servizi->CONFIGURAZIONE.NUMPORTA));
            form->cypress->connettiSeriale();
            EXPECT_EQ(piastre.prova().versioniEIndirizzi(), "P71#55501@");
            form->cypress->disconnettiSeriale();
        }
        QList<int> indirizzi;
        for (const auto& r : linea.requests())
            if (r.letter == 'V')
                indirizzi << r.address;
        EXPECT_EQ(indirizzi, QList<int>{71});
        EXPECT_TRUE(configurata.requests().isEmpty());
    }
}

// A model change whose connection test finds the board by a search: the model's defaults,
// loaded after the test, do not take the address found back to the model's own, so the
// boxes show it and Conferma stores it with the version read there.
TEST_F(Configurazione, AModelChangesSearchKeepsTheAddressFound)
{
    form->cypress = new TconnectScheda(form.get());
    form->cypress->logFolder = home;
    form->TIPOSCHEDA = 1;
    form->TIPOPFR = 1;
    parametri->writeEntryValue("Indirizzi", "Indirizzomotori", "1");
    linee->linea("COM1");   // the configured port: nobody there
    linee->scheda("COM2", 1, "R5#2468@");
    QString casella;
    int risultato = -1;
    quandoModale<TFORMCONFIGURAZIONE>([&](TFORMCONFIGURAZIONE* c) {
        quandoModale<TtestConnessioneForm>(
            [](TtestConnessioneForm* t) {
                t->ricercaBtn->click();
                t->okButton->click();
            },
            [](TtestConnessioneForm* t) { return t->eseguito() && t->ricercaBtn->isVisibleTo(t); });
        c->MODELLO->setEditText("K2358 CD");
        c->MODELLOSelect();
        casella = c->indirizzi[0].second->text();
        c->OKBTN->click();
        risultato = c->result();
    });
    form->SETUPClick();
    EXPECT_EQ(casella, "1") << "the form's box of the motor board's address";
    EXPECT_EQ(risultato, QDialog::Accepted);
    EXPECT_EQ(conf("TIPOPFR"), "K2358 CD");
    EXPECT_EQ(conf("PORTA"), "COM2");
    EXPECT_EQ(form->INDIRIZZOMOTORI, "1");
    EXPECT_EQ(parametri->readEntryValue("Indirizzi", "Indirizzomotori", "?"), "1");
    EXPECT_EQ(conf("VERFIRMWARE"), "R5");
}

TEST_F(Configurazione, EscapeAnywhereCancels)
{
    TFORMCONFIGURAZIONE& c = apri();
    c.show();
    c.CBPORTA1->setEditText("COM9");
    // A key that reaches another window of the program still cancels the form.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_EQ(c.result(), QDialog::Rejected);
    EXPECT_FALSE(c.isVisible());
    EXPECT_EQ(conf("PORTA"), "COM1");
}

TEST_F(Configurazione, LimitsOfACategory)
{
    TDBTable& limiti = dm->LIMITI;
    limiti.setFiltered(false);
    ASSERT_TRUE(limiti.open());
    for (bool dopo : {false, true}) {
        ASSERT_TRUE(limiti.append());
        limiti.fieldByName("CATEGORIA").setValue("M1");
        limiti.fieldByName("IMMDOPO2012").setValue(dopo);
        limiti.fieldByName("SOGLIAEFFSERVIZIO").setValue(dopo ? 58 : 50);
        limiti.fieldByName("SOGLIAEFFSOCCORSO").setValue(dopo ? 29.5 : 25.24);
        ASSERT_TRUE(limiti.post()) << limiti.lastError().toStdString();
    }
    TFORMCONFIGURAZIONE& c = apri();
    EXPECT_EQ(c.CBCATEGORIA->currentText(), "M1");
    EXPECT_EQ(c.findChild<QLineEdit*>("SOGLIAEFFSERVIZIO")->text(), "50");
    EXPECT_EQ(c.findChild<QLineEdit*>("SOGLIAEFFSOCCORSO")->text(), "25.2");
    c.CheckBox1->setChecked(true);
    EXPECT_EQ(c.findChild<QLineEdit*>("SOGLIAEFFSERVIZIO")->text(), "58");
    EXPECT_EQ(c.findChild<QLineEdit*>("SOGLIAEFFSOCCORSO")->text(), "29.5");
    // A category not in the table leaves the edits as they were.
    c.CBCATEGORIA->setCurrentIndex(1);
    EXPECT_EQ(c.findChild<QLineEdit*>("SOGLIAEFFSERVIZIO")->text(), "58");
}

TEST(ConfigurazioneRegole, DatesAndAccessCode)
{
    using namespace configurazione;
    std::array<QString, 5> testi{"01/01/2020", "xx", "01/01/2020", "32/01/2020", "01/01/2020"};
    EXPECT_EQ(erroriDate(testi), (QStringList{"Inserisci la data di ultimo intervento",
                                              "Inserisci l'ultima data di manutenzione"}));
    EXPECT_EQ(verificaPassword("", "abc", ""), EsitoPassword::Vuota);
    EXPECT_EQ(verificaPassword("abc", "abc", ""), EsitoPassword::Accettata);
    EXPECT_EQ(verificaPassword("ABC", "abc", ""), EsitoPassword::Errata);
    EXPECT_EQ(numeroPorta("COM"), -1);
    EXPECT_EQ(numeroPorta("COM5"), 5);
    EXPECT_FALSE(numeroPorta("COMA"));
    EXPECT_TRUE(erroreNumeri("9600", "20", "COM1", "").isEmpty());
    EXPECT_FALSE(erroreNumeri("9600", "2O", "COM1", "").isEmpty());
}

} // namespace

TEST_F(Configurazione, ConfirmShortcutWhateverControlHasTheFocus)
{
    TFORMCONFIGURAZIONE& c = apri();
    c.resize(1280, 720);
    c.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
    c.activateWindow();
    const struct {
        const char* tipo;
        QWidget* controllo;
    } casi[] = {
        {"editable model list", c.MODELLO},       {"editable port list", c.CBPORTA1},
        {"baud-rate list", c.CBBaudrate},         {"pedal-meter list", c.PEDOMETRO},
        {"language list", c.CBLINGUA},            {"serial number edit", c.NUMSERIE},
        {"expiry edit", c.DATASCADENZA},          {"folder edit", c.INPUTMCTC},
        {"address edit", c.indirizzi[0].second},  {"read side list", c.LATOLETTURA},
        {"check box", c.DEBUG},                   {"category list", c.CBCATEGORIA},
        {"company button", c.LbButton1},          {"cancel button", c.ANNULLABTN},
        {"folder button", c.LbButton2},           {"the form itself", &c},
    };
    for (const auto& k : casi) {
        c.OKBTN->setEnabled(false);
        k.controllo->setFocus(Qt::OtherFocusReason);
        QWidget* fuoco = QApplication::focusWidget() ? QApplication::focusWidget() : k.controllo;
        QTest::keyClick(fuoco, Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier);
        EXPECT_TRUE(c.OKBTN->isEnabled()) << k.tipo;
    }
    // Backspace alone, or with Alt only, is the control's own key.
    c.OKBTN->setEnabled(false);
    QLineEdit* indirizzo = c.indirizzi[0].second;
    indirizzo->setText("123");
    indirizzo->setFocus();
    QTest::keyClick(indirizzo, Qt::Key_Backspace);
    QTest::keyClick(indirizzo, Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_FALSE(c.OKBTN->isEnabled());
    c.hide();
}

// SETUP as the program shows it: over the screen's free area (no window manager maximises
// it under a bare X server), never below its design size, every text whole and apart from
// the others on both of its pages. Also run under Xvfb and offscreen on screens of
// 1024 x 720 and 1280 x 720 (tests/CMakeLists.txt).
TEST_F(Configurazione, OpensOverTheScreenWithEveryTextWhole)
{
    TFORMCONFIGURAZIONE& c = apri();
    c.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
    for (QWidget* pannello : {c.PANELCONFIGURAZIONE, c.PANELINTESTAZIONE}) {
        SCOPED_TRACE(pannello->objectName().toStdString());
        c.pannelli->setCurrentWidget(pannello);
        QApplication::processEvents();
        const QStringList d = testutil::difettiApertura(c, TFORMCONFIGURAZIONE::kProgetto) + testutil::testiTagliati(&c)
                              + testutil::testiSovrapposti(&c);
        EXPECT_EQ(d.join("\n").toStdString(), "");
    }
    c.hide();
}

TEST_F(Configurazione, PanelsCentredInTheThirdsOfTheWidth)
{
    TFORMCONFIGURAZIONE& c = apri();
    const auto sinistre = [&c] {
        QList<int> x;
        for (const char* nome : {"CONFIGURAZIONEHARDWARE", "DATIAPPARECCHIATURA", "CONFIGURAZIONEMCTC"})
            x << c.findChild<QWidget*>(nome)->mapTo(&c, QPoint(0, 0)).x();
        return x;
    };
    c.resize(1200, 700);
    c.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
    EXPECT_EQ(TFORMCONFIGURAZIONE::kLarghezzaPannello, 300);
    EXPECT_EQ(sinistre(), (QList<int>{50, 450, 850}));
    // Recomputed on resize: third 341 at 1024.
    c.resize(1024, 720);
    QApplication::processEvents();
    EXPECT_EQ(sinistre(), (QList<int>{20, 361, 702}));
    c.hide();
}

TEST_F(Configurazione, FitsAt1024And1280By720)
{
    TFORMCONFIGURAZIONE& c = apri();
    c.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
    // A row hidden by the model rules hides its caption too.
    for (QLabel* l : c.findChildren<QLabel*>()) {
        if (l->text() == "Attesa Refresh") {
            EXPECT_FALSE(l->isVisible());
        }
    }
    for (const QSize schermo : {QSize(1024, 720), QSize(1280, 720)}) {
        for (QWidget* pannello : {c.PANELCONFIGURAZIONE, c.PANELINTESTAZIONE}) {
            c.pannelli->setCurrentWidget(pannello);
            c.resize(schermo);
            QApplication::processEvents();
            const QString dove = QString("%1x%2 %3").arg(schermo.width()).arg(schermo.height()).arg(pannello->objectName());
            EXPECT_LE(c.minimumSizeHint().height(), schermo.height()) << dove.toStdString();
            EXPECT_LE(c.width(), schermo.width()) << dove.toStdString();
            for (QWidget* w : c.findChildren<QWidget*>()) {
                if (!w->isVisibleTo(&c) || !w->isVisible())
                    continue;
                const QRect r(w->mapTo(&c, QPoint(0, 0)), w->size());
                EXPECT_TRUE(c.rect().contains(r)) << dove.toStdString() << " " << w->objectName().toStdString();
                // Each column panel has room for everything it holds.
                if (qobject_cast<QGroupBox*>(w) && w->layout()) {
                    EXPECT_LE(w->layout()->minimumSize().height(), w->height())
                        << dove.toStdString() << " " << w->objectName().toStdString();
                }
                QString testo;
                int spazio = w->width();
                if (auto* l = qobject_cast<QLabel*>(w)) {
                    testo = l->text();
                } else if (auto* b = qobject_cast<QPushButton*>(w)) {
                    testo = b->text();
                    spazio -= 8;
                } else if (auto* k = qobject_cast<QCheckBox*>(w)) {
                    testo = k->text();
                    spazio -= k->style()->pixelMetric(QStyle::PM_IndicatorWidth)
                              + k->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
                }
                if (!testo.isEmpty()) {
                    EXPECT_LE(w->fontMetrics().horizontalAdvance(testo), spazio)
                        << dove.toStdString() << " \"" << testo.toStdString() << "\"";
                }
            }
        }
    }
    c.hide();
}

TEST_F(Configurazione, FolderBoxesShowTheEndsOfALongPathWithTheWholeAsTooltip)
{
    TFORMCONFIGURAZIONE& c = apri();
    c.resize(1024, 720);
    c.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
    const QString lungo = "/srv/centro/revisioni/rete/uscita/protocollo/duecento/file/referti/firmati/ID";
    c.OUTPUTMCTC->setText(lungo);
    auto* e = qobject_cast<TCartellaEdit*>(c.OUTPUTMCTC);
    ASSERT_NE(e, nullptr);
    const QString mostrato = e->testoMostrato();
    EXPECT_NE(mostrato, lungo);
    EXPECT_GE(e->width(), 120);
    EXPECT_TRUE(mostrato.startsWith("/srv/")) << mostrato.toStdString();
    EXPECT_TRUE(mostrato.endsWith("/ID")) << mostrato.toStdString();
    EXPECT_LT(e->fontMetrics().horizontalAdvance(mostrato), e->width());
    EXPECT_EQ(e->toolTip(), lungo);
    EXPECT_EQ(e->text(), lungo);
    // A short path shows whole.
    c.OUTPUTMCTC->setText("/srv/out");
    EXPECT_EQ(e->testoMostrato(), "/srv/out");
    c.hide();
}

TEST_F(Configurazione, SerialNumberAndExpiryAreReadOnlyAndBoardAddressesAreTypedAndSaved)
{
    form->LATOLETTURA = "SX";
    const QDate scadenza(2027, 6, 30);
    config({{"NUMSERIE", "24017"}, {"DATASCADENZA", QDateTime(scadenza, QTime(0, 0))}});
    TFORMCONFIGURAZIONE& c = apriMostrato();
    // The addresses the program works with.
    QStringList mostrati;
    for (const auto& [entry, e] : c.indirizzi)
        mostrati << entry + "=" + e->text();
    EXPECT_EQ(mostrati.mid(0, 4), (QStringList{"Indirizzomotori=1", "Indirizzobanco1=2", "Indirizzobanco2=3",
                                               "Indirizzovuvived=2"}));
    // The instrument's identity is shown, not typed: keys leave both edits as they were.
    EXPECT_TRUE(c.NUMSERIE->isReadOnly());
    EXPECT_TRUE(c.DATASCADENZA->isReadOnly());
    EXPECT_EQ(c.NUMSERIE->text(), "24017");
    const QString data = c.DATASCADENZA->text();
    EXPECT_TRUE(data.contains("2027")) << data.toStdString();
    for (QLineEdit* e : {c.NUMSERIE, c.DATASCADENZA}) {
        e->setFocus();
        QTest::keyClick(e, Qt::Key_End);
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, "99");
    }
    EXPECT_EQ(c.NUMSERIE->text(), "24017");
    EXPECT_EQ(c.DATASCADENZA->text(), data);

    // An address that is not a bus address keeps the form open and writes nothing.
    c.indirizzi[0].second->setText("300");
    c.OKBTNClick();
    EXPECT_NE(c.result(), QDialog::Accepted);
    ASSERT_FALSE(dialoghi.texts().isEmpty());
    EXPECT_TRUE(dialoghi.texts().last().contains("Indirizzo scheda non valido")) << dialoghi.texts().last().toStdString();
    EXPECT_FALSE(c.SALVA_CONFIGURAZIONE());
    EXPECT_EQ(parametri->readEntryValue("Indirizzi", "Indirizzomotori", "assente"), "assente");

    c.indirizzi[0].second->setText("7");
    c.LATOLETTURA->setCurrentText("DX");
    c.OKBTNClick();
    EXPECT_EQ(c.result(), QDialog::Accepted);
    ASSERT_TRUE(c.SALVA_CONFIGURAZIONE());
    EXPECT_EQ(conf("NUMSERIE"), "24017");
    EXPECT_EQ(dm->CONFIGURAZIONE.fieldByName("DATASCADENZA").asDateTime().date(), scadenza);
    EXPECT_EQ(parametri->readEntryValue("Indirizzi", "Indirizzomotori", ""), "7");
    EXPECT_EQ(parametri->readEntryValue("Indirizzi", "Indirizzobanco2", ""), "3");
    EXPECT_EQ(parametri->readEntryValue("Indirizzi", "Latolettura", ""), "DX");
    EXPECT_EQ(form->INDIRIZZOMOTORI, "7");
    EXPECT_EQ(form->LATOLETTURA, "DX");
}

TEST_F(Configurazione, ModelDefaultsShowTheirBoardAddresses)
{
    // A board-kind-0 model typed: its defaults are loaded at once, addresses among them.
    modello("K2340 GW", 0, 0, 1, "Rulli vecchi", "OM6");
    TFORMCONFIGURAZIONE& c = apriMostrato();
    digita(c.MODELLO, "K2340 GW");
    QStringList mostrati;
    for (const auto& [entry, e] : c.indirizzi)
        mostrati << e->text();
    EXPECT_EQ(mostrati, (QStringList{"2", "2", "2", "2", "2", "4", "8"}));
    EXPECT_FALSE(c.OKBTN->isEnabled());
}

// A write the parameter store refuses reaches its caller, never taken as done. The model
// change loads the defaults of a board-kind-0 model: the store's message alone goes to the
// program log in the current folder and the confirmation stays off. SETUP, confirmed over a
// plate model: the confirmation's address writes are refused, the error is shown in the
// application's error report and the form still closes confirmed; SETUP saves the row, its
// plate entries are refused too, that message goes to the log and nothing of the new model
// is applied to the program.
TEST_F(Configurazione, AWriteTheStoreRefusesReachesItsCaller)
{
    modello("K2340 GW", 0, 0, 1, "Rulli vecchi", "OM6");
    const QString prima = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(home));
    const auto ripristina = qScopeGuard([&prima] { QDir::setCurrent(prima); });
    QSqlQuery q(dm->database());
    for (const char* quando : {"INSERT", "UPDATE"})
        ASSERT_TRUE(q.exec(QString("CREATE TRIGGER rifiuta%1 BEFORE %1 ON Parametri "
                                   "BEGIN SELECT RAISE(ABORT, 'scrittura rifiutata'); END")
                               .arg(QLatin1String(quando))))
            << q.lastError().text().toStdString();
    const auto erroriLog = [this] {
        QStringList out;
        for (const QString& r : QString::fromLatin1(testutil::readFile(home + "/TARVISK.LOG")).split('\n'))
            if (r.contains("scrittura rifiutata"))
                out << r.section("; ", 1).trimmed();
        return out;
    };

    {
        SCOPED_TRACE("model change of a board-kind-0 model");
        TFORMCONFIGURAZIONE& c = apriMostrato();
        digita(c.MODELLO, "K2340 GW");
        const QStringList righe = erroriLog();
        ASSERT_EQ(righe.size(), 1);
        EXPECT_TRUE(righe[0].startsWith("Errore parametri: ")) << righe[0].toStdString();
        EXPECT_FALSE(c.OKBTN->isEnabled());
        f.reset();
    }
    {
        SCOPED_TRACE("model change with its connection test");
        QFile::remove(home + "/TARVISK.LOG");
        linee->scheda("COM1", 1, "U4#777@S12D34");
        TFORMCONFIGURAZIONE& c = apriMostrato();
        registraTest(c);
        digita(c.MODELLO, "K2358 CD");
        EXPECT_EQ(testEseguiti, QStringList{"K2358 CD"});
        const QStringList righe = erroriLog();
        ASSERT_FALSE(righe.isEmpty());
        for (const QString& r : righe)
            EXPECT_TRUE(r.startsWith("Errore parametri: ")) << r.toStdString();
        // The model's factory values were not written: no confirmation of the model.
        EXPECT_FALSE(c.OKBTN->isEnabled());
        f.reset();
    }
    {
        SCOPED_TRACE("SETUP confirmed");
        QFile::remove(home + "/TARVISK.LOG");
        form->TIPOPFR = 1;
        dialoghi.clear();
        int risultato = -1;
        bool chiuso = false;
        quandoModale<TFORMCONFIGURAZIONE>([&](TFORMCONFIGURAZIONE* c) {
            c->MODELLOExit();
            c->MODELLO->setEditText("K2261 RM");
            c->OKBTN->click();
            risultato = c->result();
            chiuso = !c->isVisible();
        });
        form->SETUPClick();
        EXPECT_EQ(risultato, QDialog::Accepted);
        EXPECT_TRUE(chiuso);
        ASSERT_EQ(dialoghi.calls().size(), 1) << dialoghi.texts().join("|").toStdString();
        EXPECT_TRUE(dialoghi.calls()[0].text.startsWith("Errore parametri: ")) << dialoghi.texts()[0].toStdString();
        EXPECT_TRUE(dialoghi.calls()[0].text.contains("scrittura rifiutata"));
        EXPECT_EQ(dialoghi.calls()[0].caption, QApplication::applicationDisplayName());
        EXPECT_EQ(dialoghi.calls()[0].icon, QMessageBox::Critical);
        const QStringList righe = erroriLog();
        ASSERT_EQ(righe.size(), 1);
        EXPECT_TRUE(righe[0].startsWith("Errore parametri: ")) << righe[0].toStdString();
        EXPECT_EQ(conf("TIPOPFR"), "K2261 RM") << "the row was saved";
        EXPECT_EQ(voce("Vuvived6"), "assente");
        // The plate bench's kind and plant were not applied.
        EXPECT_EQ(form->TIPOPFR, 1);
        EXPECT_NE(form->TIPOIMPIANTO, "AUTO");
    }
}

// SETUP confirmed over a roller model whose stored board parameters hold a value that does
// not convert: the import's error ends the command. Its message goes to the program log in
// the current folder and nothing of the new configuration is applied after it (the assisted
// exit stays off); the row is saved.
TEST_F(Configurazione, SetupEndsAtABoardParameterThatDoesNotConvert)
{
    form->cypress = new TconnectScheda(form.get());
    form->cypress->logFolder = home;
    const QString prima = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(home));
    const auto ripristina = qScopeGuard([&prima] { QDir::setCurrent(prima); });
    struct Caso {
        const char* entry;
        const char* valore;
        const char* errore;
    } casi[] = {
        {"SensibilitaCellePeso", "1.49", "'1.49' is not a valid floating point value"},
        {"PortataCellePeso", "1000,5", "'1000,5' is not a valid integer value"},
    };
    for (const Caso& k : casi) {
        SCOPED_TRACE(k.entry);
        QFile::remove(home + "/TARVISK.LOG");
        parametri->writeEntryValue("CaratteristicheCelleRulli", "SensibilitaCellePeso", "1,49");
        parametri->writeEntryValue("CaratteristicheCelleRulli", k.entry, k.valore);
        form->TIPOPFR = 1;
        form->FLAG_RULLI_NO_BLOCK = false;
        config({{"RULLI_NO_BLOCK", false}});
        quandoModale<TFORMCONFIGURAZIONE>([](TFORMCONFIGURAZIONE* c) {
            c->RULLI_NON_AUTOBLOCCANTI->setChecked(true);
            c->OKBTN->click();
        });
        form->SETUPClick();
        QStringList righe;
        for (const QString& r : QString::fromLatin1(testutil::readFile(home + "/TARVISK.LOG")).split('\n'))
            if (r.contains("is not a valid"))
                righe << r.section("; ", 1).trimmed();
        EXPECT_EQ(righe, QStringList{QLatin1String(k.errore)});
        EXPECT_TRUE(dm->CONFIGURAZIONE.fieldByName("RULLI_NO_BLOCK").asBoolean()) << "the row was saved";
        EXPECT_FALSE(form->FLAG_RULLI_NO_BLOCK);
    }
}

// SETUP confirmed over a row whose homologation numbers the database refuses to take from
// the model application (only a write that leaves the assisted exit as it was is refused:
// the form's save, which changes it, is taken). The form's confirmation shows the model
// application's error in the application's error report and still closes confirmed; SETUP
// saves the row, its own model application ends at the same error, whose message alone goes
// to the program log in the current folder, and nothing of SETUP after it is done.
TEST_F(Configurazione, HomologationNumbersTheDatabaseRefusesEndTheModelApplication)
{
    const QString prima = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(home));
    const auto ripristina = qScopeGuard([&prima] { QDir::setCurrent(prima); });
    config({{"RULLI_NO_BLOCK", false}});
    form->FLAG_RULLI_NO_BLOCK = false;
    form->TIPOPFR = 1;
    QSqlQuery q(dm->database());
    ASSERT_TRUE(q.exec(QString("CREATE TRIGGER rifiutaOmologazione BEFORE UPDATE OF OMOLOGAZIONE ON \"%1\" "
                               "WHEN NEW.RULLI_NO_BLOCK IS OLD.RULLI_NO_BLOCK "
                               "BEGIN SELECT RAISE(ABORT, 'omologazione rifiutata'); END")
                           .arg(dm->CONFIGURAZIONE.tableName())))
        << q.lastError().text().toStdString();
    int risultato = -1;
    quandoModale<TFORMCONFIGURAZIONE>([&risultato](TFORMCONFIGURAZIONE* c) {
        c->RULLI_NON_AUTOBLOCCANTI->setChecked(true);
        c->OKBTN->click();
        risultato = c->result();
    });
    form->SETUPClick();
    EXPECT_EQ(risultato, QDialog::Accepted);
    ASSERT_EQ(dialoghi.calls().size(), 1) << dialoghi.texts().join("|").toStdString();
    EXPECT_TRUE(dialoghi.calls()[0].text.contains("omologazione rifiutata")) << dialoghi.texts()[0].toStdString();
    EXPECT_EQ(dialoghi.calls()[0].caption, QApplication::applicationDisplayName());
    EXPECT_EQ(dialoghi.calls()[0].icon, QMessageBox::Critical);
    QStringList righe;
    for (const QString& r : QString::fromLatin1(testutil::readFile(home + "/TARVISK.LOG")).split('\n'))
        if (r.contains("omologazione rifiutata"))
            righe << r.section("; ", 1).trimmed();
    ASSERT_EQ(righe.size(), 1);
    EXPECT_EQ(righe[0], dialoghi.calls()[0].text);
    EXPECT_TRUE(dm->CONFIGURAZIONE.fieldByName("RULLI_NO_BLOCK").asBoolean()) << "the row was saved";
    EXPECT_FALSE(form->FLAG_RULLI_NO_BLOCK);
    // The board type of the model row is set; its tester kind only once the row is saved.
    EXPECT_EQ(form->TIPOSCHEDA, 1);
    EXPECT_EQ(form->TIPOPFR, 0);
}

// SETUP confirmed over a configuration row the database refuses to save or that is missing:
// the database's message alone goes to the program log in the current folder, nothing of
// the new configuration is applied to the program, and the row keeps what it stored. Once
// the database takes the row again, the next SETUP saves and applies it.
TEST_F(Configurazione, ARowTheDatabaseCannotSaveEndsSetup)
{
    const QString prima = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(home));
    const auto ripristina = qScopeGuard([&prima] { QDir::setCurrent(prima); });
    struct Caso {
        const char* come;
        const char* sql;      // makes the row refused or missing
        const char* errore;   // the log line
        const char* ripristino;
        bool riletta;         // the table read again after the row was put back
    } casi[] = {
        {"refused", "CREATE TRIGGER rifiutaRiga BEFORE UPDATE ON \"%1\" BEGIN SELECT RAISE(ABORT, 'riga rifiutata'); END",
         "riga rifiutata", "DROP TRIGGER rifiutaRiga", false},
        {"missing", "DELETE FROM \"%1\"", "no row to edit",
         "INSERT INTO \"%1\" (PORTA, BAUDRATE, PAESE, LINGUA, TIPOPFR) VALUES ('COM1', 115200, 0, 1040, 'K2340 AB')", true},
    };
    for (const Caso& k : casi) {
        SCOPED_TRACE(k.come);
        QFile::remove(home + "/TARVISK.LOG");
        config({{"PORTA", "COM1"}, {"TIPOPFR", "K2340 AB"}, {"RULLI_NO_BLOCK", false}});
        form->TIPOPFR = 1;
        form->FLAG_RULLI_NO_BLOCK = false;
        const QString tabella = dm->CONFIGURAZIONE.tableName();
        QSqlQuery q(dm->database());
        ASSERT_TRUE(q.exec(QString::fromLatin1(k.sql).arg(tabella))) << q.lastError().text().toStdString();
        dm->CONFIGURAZIONE.close();
        const auto conferma = [](TFORMCONFIGURAZIONE* c) {
            c->MODELLOExit();
            c->CBPORTA1->setEditText("COM4");
            c->RULLI_NON_AUTOBLOCCANTI->setChecked(true);
            c->OKBTN->click();
        };
        quandoModale<TFORMCONFIGURAZIONE>(conferma);
        form->SETUPClick();
        QStringList righe;
        for (const QString& r : QString::fromLatin1(testutil::readFile(home + "/TARVISK.LOG")).split('\n'))
            if (r.contains(QLatin1String(k.errore)))
                righe << r.section("; ", 1).trimmed();
        ASSERT_EQ(righe.size(), 1) << testutil::readFile(home + "/TARVISK.LOG").toStdString();
        EXPECT_FALSE(form->FLAG_RULLI_NO_BLOCK);
        ASSERT_TRUE(q.exec(QString("SELECT COUNT(*) FROM \"%1\" WHERE PORTA = 'COM4'").arg(tabella)));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 0);

        // The database takes the row again: the next SETUP saves and applies it.
        const QString ripristino = QString::fromLatin1(k.ripristino);
        ASSERT_TRUE(q.exec(ripristino.contains("%1") ? ripristino.arg(tabella) : ripristino))
            << q.lastError().text().toStdString();
        if (k.riletta)
            dm->CONFIGURAZIONE.close();
        quandoModale<TFORMCONFIGURAZIONE>(conferma);
        form->SETUPClick();
        EXPECT_EQ(conf("PORTA"), "COM4");
        EXPECT_TRUE(form->FLAG_RULLI_NO_BLOCK);
    }
}

// The board addresses over a store whose rows do not decrypt: the boxes show the addresses
// the program works with, and confirming the form writes back only a box the operator
// changed; every other stored address stays as it was (still unreadable, not replaced by
// the shown value).
TEST_F(Configurazione, AddressesTheStoreCannotReadAreWrittenOnlyWhenTyped)
{
    const char* const voci[] = {"Indirizzomotori",    "Indirizzobanco1",    "Indirizzobanco2", "Indirizzovuvived",
                                "IndirizzopiastreSX", "IndirizzopiastreCX", "IndirizzopiastreDX", "Latolettura"};
    for (const char* v : voci)
        ASSERT_TRUE(parametri->writeEntryValue("Indirizzi", v, v == QLatin1String("Latolettura") ? "DX" : "20"));
    QSqlQuery q(dm->database());
    ASSERT_TRUE(q.exec("UPDATE Parametri SET VALUE = X'00112233445566778899AABBCCDDEEFF0011223344'"));
    struct Caso {
        const char* come;
        const char* digitato;   // in the motors' box; nullptr: untouched
    } casi[] = {{"confirmed untouched", nullptr}, {"the motors' address typed", "33"}};
    for (const Caso& k : casi) {
        SCOPED_TRACE(k.come);
        QString mostrato;
        int risultato = -1;
        quandoModale<TFORMCONFIGURAZIONE>([&](TFORMCONFIGURAZIONE* c) {
            mostrato = c->indirizzi[0].second->text();
            if (k.digitato)
                digita(c->indirizzi[0].second, k.digitato);
            c->OKBTN->click();
            risultato = c->result();
        });
        form->SETUPClick();
        EXPECT_EQ(risultato, QDialog::Accepted);
        EXPECT_EQ(mostrato, "1") << "the address the program works with";
        for (const char* v : voci) {
            const std::optional<QString> letto = parametri->readEntry("Indirizzi", v, "?");
            if (k.digitato && v == QLatin1String("Indirizzomotori"))
                EXPECT_EQ(letto, QString(k.digitato));
            else
                EXPECT_FALSE(letto) << v << " replaced by " << letto.value_or("").toStdString();
        }
        EXPECT_EQ(form->INDIRIZZOMOTORI, k.digitato ? k.digitato : "1");
    }
}

// A configuration column the database refuses to save during the connection test ends the
// test there: the refusal's message alone goes to the program log in the current folder, the
// test form is closed, and the serial number it read is neither stored nor shown.
TEST_F(Configurazione, AConfigurationColumnTheDatabaseRefusesEndsTheConnectionTest)
{
    linee->scheda("COM1", 1, "U4#777@S12D34");
    form->TIPOSCHEDA = 1;
    config({{"NUMSERIE", ""}, {"VERFIRMWARE", "VECCHIA"}});
    const QString prima = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(home));
    const auto ripristina = qScopeGuard([&prima] { QDir::setCurrent(prima); });
    TFORMCONFIGURAZIONE& c = apriMostrato();
    QSqlQuery q(dm->database());
    ASSERT_TRUE(q.exec(QString("CREATE TRIGGER rifiutaRiga BEFORE UPDATE ON \"%1\" "
                               "BEGIN SELECT RAISE(ABORT, 'riga rifiutata'); END")
                           .arg(dm->CONFIGURAZIONE.tableName())))
        << q.lastError().text().toStdString();
    // The operator's OK on the test form, should it stay open once it has run.
    QTimer ok;
    ok.setInterval(5);
    QObject::connect(&ok, &QTimer::timeout, [] {
        auto* t = qobject_cast<TtestConnessioneForm*>(QApplication::activeModalWidget());
        if (t && t->isVisible() && t->eseguito())
            t->okButton->click();
    });
    ok.start();
    c.testConnessioneBtn->click();
    ok.stop();
    QStringList righe;
    for (const QString& r : QString::fromLatin1(testutil::readFile(home + "/TARVISK.LOG")).split('\n'))
        if (r.contains("riga rifiutata"))
            righe << r.section("; ", 1).trimmed();
    ASSERT_EQ(righe.size(), 1) << righe.join(" | ").toStdString();
    EXPECT_TRUE(righe[0].startsWith("VERFIRMWARE non salvato: ")) << righe[0].toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(conf("NUMSERIE"), "");
    EXPECT_EQ(c.NUMSERIE->text(), "");
    EXPECT_EQ(conf("VERFIRMWARE"), "VECCHIA");
}

// A new installation, its database as the structure upgrade leaves it: no baud rate
// stored. The configuration form as SETUP opens it shows the 115200 the program runs the
// board at, and confirming it untouched is accepted and stores that rate.
class ConfigurazioneNuova : public configtest::Fixture {
protected:
    platform::DialogScript dialoghi;
};

TEST_F(ConfigurazioneNuova, UntouchedConfirmationStoresTheRateTheBoardRunsAt)
{
    ASSERT_EQ(dm->CONFIGURAZIONE.fieldByName("BAUDRATE").asInteger(), 0);
    QString mostrato;
    int risultato = -1;
    quandoModale<TFORMCONFIGURAZIONE>([&](TFORMCONFIGURAZIONE* c) {
        mostrato = c->CBBaudrate->currentText();
        c->OKBTN->click();
        risultato = c->result();
        if (c->isVisible())   // refused: left
            c->ANNULLABTN->click();
    });
    form->SETUPClick();
    EXPECT_EQ(mostrato, "115200");
    EXPECT_EQ(risultato, QDialog::Accepted);
    EXPECT_EQ(dialoghi.texts(), QStringList{});
    EXPECT_EQ(dm->CONFIGURAZIONE.fieldByName("BAUDRATE").asInteger(), 115200);
    EXPECT_EQ(form->BAUDRATE, 115200u);
}
