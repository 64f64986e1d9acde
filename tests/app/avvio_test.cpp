// The start-up of the main form on a fresh or configured program folder.
#include "store/database.h"
#include "store/dm.h"
#include "store/parameterstore.h"
#include "store/multilanguage.h"
#include "app/attivazione.h"
#include "app/chiusura.h"
#include "app/forminiziale.h"
#include "instruments/connectpiastre.h"
#include "instruments/connectscheda.h"
#include "platform/dialogs.h"
#include "platform/inifile.h"
#include "platform/registry.h"
#include "app/moduloupdate.h"
#include "testutil.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QSqlQuery>
#include <QTimer>
#include "programmadb.h"
#include "engine/pstrfrenikvr.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// True when the label shows a picture of more than one colour.
bool disegnato(const QLabel& l)
{
    const QImage im = l.pixmap().toImage();
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x)
            if (im.pixel(x, y) != im.pixel(0, 0))
                return true;
    return false;
}

// A program folder whose database has been created and whose configuration row is set
// from `config` before the start-up runs.
class Avvio : public ::testing::Test {
protected:
    void prepare(const QString& home, const QList<QPair<QString, QVariant>>& config)
    {
        qputenv("TARVISK_HOME", home.toLocal8Bit());
        QDir().mkpath(home + "/DATABASX");
        TDM dm;
        dm.setDatabaseFolder(home + "/DATABASX");
        ASSERT_TRUE(AGGIORNA_STRUTTURA_DATABASE(dm));
        senzaDatiRiferimento(dm);
        ASSERT_TRUE(dm.CONFIGURAZIONE.open());
        dm.CONFIGURAZIONE.first();
        dm.CONFIGURAZIONE.edit();
        for (const auto& [col, value] : config)
            dm.CONFIGURAZIONE.fieldByName(col).setValue(value);
        ASSERT_TRUE(dm.CONFIGURAZIONE.post());
        ASSERT_TRUE(dm.TABELLA.open());
        for (const auto& [modello, paese, tiposcheda, tipopfr] :
             std::initializer_list<std::tuple<QString, int, int, int>>{{"K3353 RM", 0, 3, 1}, {"K2261 RM", 0, 2, 0},
                                                                         {"K2358", 0, 5, 1}}) {
            dm.TABELLA.append();
            dm.TABELLA.fieldByName("MODELLO").setValue(modello);
            dm.TABELLA.fieldByName("PAESE").setValue(paese);
            dm.TABELLA.fieldByName("TIPOSCHEDA").setValue(tiposcheda);
            dm.TABELLA.fieldByName("TIPOPFR").setValue(tipopfr);
            dm.TABELLA.fieldByName("CLASSE").setValue(2);
            ASSERT_TRUE(dm.TABELLA.post());
        }
    }

    // A program folder whose main form has a caption to translate: the start-up translates
    // the form, and pending events run meanwhile.
    void preparaConTraduzione(const QString& home)
    {
        prepare(home, {});
        TDM d;
        d.setDatabaseFolder(home + "/DATABASX");
        ASSERT_TRUE(d.LANGUAGE.open());
        QSqlQuery q(d.database());
        ASSERT_TRUE(q.exec("INSERT INTO Language (FORMNAME, OBJECTNAME, PROPERTYNAME) "
                           "VALUES ('FORMINIZIALE', 'TITOLO_MENU', 'Caption')"));
    }

    void start()
    {
        dm = std::make_unique<TDM>();
        form = std::make_unique<TFORMINIZIALE>();
        form->show();
        ASSERT_TRUE(form->startupDone());
    }

    void TearDown() override
    {
        form.reset();
        dm.reset();
        qputenv("TARVISK_HOME", m_home);
    }

    const QByteArray m_home = qgetenv("TARVISK_HOME");
    platform::DialogScript dialogs;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TFORMINIZIALE> form;
};

} // namespace

TEST_F(Avvio, FreshProgramFolderStarts)
{
    const QString home = testutil::freshDir("fresh");
    qputenv("TARVISK_HOME", home.toLocal8Bit());
    testutil::writeFile(home + "/TEMP/old.tmp", "x");
    start();
    for (const char* sub : {"LOGS", "TEMP", "ARCHIVIO", "DATABASX"})
        EXPECT_TRUE(QDir(home + "/" + sub).exists()) << sub;
    EXPECT_FALSE(QFile::exists(home + "/TEMP/old.tmp"));
    EXPECT_FALSE(form->Panel1->isHidden());
    EXPECT_EQ(form->TITOLO_MENU->text(), "Menu Principale");
    EXPECT_EQ(form->LABELVERSIONE->text(), "Versione Tarvisk: " + form->VERSIONESOFTWARE);
    EXPECT_EQ(form->VERSIONESOFTWARE, TARVISK_FILE_VERSION);   // the running program's version
    // The program registered as a module for the updater, and its update component named.
    using platform::Registry;
    for (const Registry::Root root : {Registry::Root::CurrentUser, Registry::Root::LocalMachine}) {
        EXPECT_EQ(Registry::readString(root, "Software\\Lorsin\\TARVISKEST", "ModName"), "TARVISKEST");
        EXPECT_EQ(Registry::readString(root, "Software\\Lorsin\\TARVISKEST", "ModPath"), form->EXE_DIR);
        EXPECT_EQ(Registry::readString(root, "Software\\Lorsin\\TARVISKEST", "ModDatabasePath"), form->DATA_DIR);
    }
    ASSERT_TRUE(form->MODULOUPDATE1);
    EXPECT_EQ(form->MODULOUPDATE1->NomeModulo(), "TARVISK2");
    EXPECT_EQ(form->MODULOUPDATE1->MutexModulo, "MUTEXTARVISK");
    EXPECT_EQ(form->MODULOUPDATE1->Denominazione, "Tarvisk.exe");
    EXPECT_EQ(form->IDChiave, "00001");
    EXPECT_EQ(form->DATAREGCHIAVE, "60286980");
    EXPECT_EQ(form->INDIRIZZOBANCO1, "2");
    EXPECT_EQ(form->INDIRIZZOPIASTREDX, "8");
    EXPECT_EQ(form->LATOLETTURA, "SX");
    EXPECT_TRUE(form->TIPOIMPIANTO.isEmpty());
    EXPECT_EQ(form->TIPOSCHEDA, 0);
    // No rate configured: the first activation, which follows the start-up also without a
    // window manager, gives the board's 115200.
    QCoreApplication::processEvents();
    EXPECT_EQ(form->BAUDRATE, 115200u);
    EXPECT_TRUE(form->PROGRAMMABRENVIK);
    // A folder without the maker's name shows the other brand's logo.
    EXPECT_TRUE(form->LOGOORVANE->isHidden());
    EXPECT_FALSE(form->LOGOBRENVIK->isHidden());
    EXPECT_TRUE(disegnato(*form->LOGOBRENVIK));
    // No key file: the key stays empty and the log says so once, naming only the file.
    EXPECT_TRUE(form->PRIVATEKEY.isEmpty());
    EXPECT_EQ(testutil::readFile(home + "/TARVISK.LOG").count("Chiave privata non disponibile"), 1);
    EXPECT_TRUE(dialogs.calls().isEmpty());
    // The plate library's settings defaults are in place from the start.
    EXPECT_EQ(form->ConnectPiatsre->ImpostazioniFrenata.nLetturemin, 200);
    EXPECT_FLOAT_EQ(form->ConnectPiatsre->ImpostazioniFrenata.dlmetri, 2.1f);
    EXPECT_EQ(form->ConnectPiatsre->ImpostazioniFrenata.CicliCorrezDSSPost, 10);
    EXPECT_EQ(form->ConnectPiatsre->ImpostazioniFrenata.lunghezzaVuvived, 0.0f);
}

TEST_F(Avvio, PrivateKeyComesFromTheKeyFileAndIsNeverLogged)
{
    const QString home = testutil::freshDir("key");
    const QByteArray key = "<RSAKeyValue><Modulus>secretmodulus</Modulus><D>secretd</D></RSAKeyValue>";
    const QString keyFile = home + "/DATABASX/chiave.xml";
    testutil::writeFile(keyFile, key + "\r\n");
    ASSERT_TRUE(QFile::setPermissions(keyFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    qputenv("TARVISK_HOME", home.toLocal8Bit());
    start();
    EXPECT_EQ(form->PRIVATEKEY, QString::fromLatin1(key));
    EXPECT_TRUE(dialogs.calls().isEmpty());
    // No file the start-up wrote under the program folder (logs, database, settings,
    // identification files) holds any part of the key, in 8-bit or UTF-16 text.
    form.reset();
    dm.reset();
    int scanned = 0;
    QDirIterator it(home, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (file == keyFile)
            continue;
        ++scanned;
        const QByteArray bytes = testutil::readFile(file);
        for (const char* part : {"secretmodulus", "secretd"}) {
            EXPECT_FALSE(bytes.contains(part)) << file.toStdString() << " holds " << part;
            const QString text = QString::fromLatin1(part);
            EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)))
                << file.toStdString() << " holds " << part << " as UTF-16";
        }
    }
    EXPECT_GE(scanned, 1);   // the database at least
}

TEST_F(Avvio, AKeyFileOthersCanReadIsReported)
{
    const QString home = testutil::freshDir("keyopen");
    const QString keyFile = home + "/DATABASX/chiave.xml";
    testutil::writeFile(keyFile, "<RSAKeyValue><Modulus>m</Modulus></RSAKeyValue>");
    ASSERT_TRUE(QFile::setPermissions(keyFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                   | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    qputenv("TARVISK_HOME", home.toLocal8Bit());
    start();
    EXPECT_FALSE(form->PRIVATEKEY.isEmpty());
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts()[0].contains(keyFile)) << dialogs.texts()[0].toStdString();
}

TEST_F(Avvio, SpecialModelsForceAddressesAndBaudRate)
{
    const QString home = testutil::freshDir("k2358");
    prepare(home, {{"TIPOPFR", "K2358"}, {"BAUDRATE", 115200}});
    start();
    EXPECT_EQ(form->readEntryValue("Indirizzi", "Indirizzomotori", "x"), "2");
    EXPECT_EQ(form->readEntryValue("Indirizzi", "Indirizzobanco2", "x"), "2");
    EXPECT_EQ(form->INDIRIZZOBANCO2, "2");
    EXPECT_EQ(DM->CONFIGURAZIONE.fieldByName("BAUDRATE").asInteger(), 57600);
    // The first activation gives the board the forced rate.
    QCoreApplication::processEvents();
    EXPECT_EQ(form->BAUDRATE, 57600u);
    EXPECT_EQ(form->TIPOSCHEDA, 5);
    EXPECT_EQ(form->TIPOPFR, 1);
}

// The board addresses at the start-up, over a parameter store that fails: a K2358 whose
// store refuses to write its forced addresses, and a store whose rows do not decrypt. The
// start-up takes no address as written or read: it shows the store's error, logged, and
// goes on with the addresses stored before (none here: the defaults).
TEST_F(Avvio, AddressesTheStoreFailsOnAreReportedAndTheStartUpGoesOn)
{
    const QString rifiuta =
        "CREATE TRIGGER rifiuta%1 BEFORE %1 ON Parametri BEGIN SELECT RAISE(ABORT, 'scrittura rifiutata'); END";
    struct Caso {
        const char* nome;
        const char* modello;
        QStringList sql;
        const char* segno;    // in the error shown
        bool latoLetto;       // the stored reading side is read
    } casi[] = {
        {"write refused", "K2358", {rifiuta.arg("INSERT"), rifiuta.arg("UPDATE")}, "scrittura rifiutata", true},
        {"read fails", "K2340 GW", {"UPDATE Parametri SET VALUE = X'00112233445566778899AABBCCDDEEFF0011223344'"}, "",
         false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const QString home = testutil::freshDir(QString("indirizzi%1").arg(QLatin1String(c.nome).left(4)));
        prepare(home, {{"TIPOPFR", c.modello}, {"BAUDRATE", 115200}});
        {
            TDM d;
            d.setDatabaseFolder(home + "/DATABASX");
            ASSERT_TRUE(d.CONFIGURAZIONE.open());
            ParameterStore store(d);
            ASSERT_TRUE(store.writeEntryValue("Indirizzi", "Latolettura", "DX"));
            QSqlQuery q(d.database());
            for (const QString& istruzione : c.sql)
                ASSERT_TRUE(q.exec(istruzione)) << istruzione.toStdString();
        }
        dialogs.clear();
        start();
        ASSERT_EQ(dialogs.calls().size(), 1) << dialogs.texts().join("|").toStdString();
        EXPECT_TRUE(dialogs.calls()[0].text.startsWith("Errore parametri: ")) << dialogs.texts()[0].toStdString();
        EXPECT_TRUE(dialogs.calls()[0].text.contains(QLatin1String(c.segno)));
        EXPECT_EQ(dialogs.calls()[0].icon, QMessageBox::Critical);
        EXPECT_TRUE(QString::fromLatin1(testutil::readFile(home + "/TARVISK.LOG")).contains("Errore parametri: "));
        EXPECT_EQ(form->INDIRIZZOBANCO2, "1");
        EXPECT_EQ(form->INDIRIZZOMOTORI, "4");
        EXPECT_EQ(form->LATOLETTURA, c.latoLetto ? "DX" : "SX");
        form.reset();
        dm.reset();
    }
}

// An error that ends the model application at the start-up: a stored plate-board address
// that is not a number (used by the truck map of the new plate board only), the model's
// homologation numbers the database refuses to save, the camera folder's default it refuses
// (which also ends the start-up's own folder block). Each error is shown in the
// application's error report; the model application's later steps did not run (no module
// information); the start-up went on with its language and the country taken from it.
TEST_F(Avvio, AModelApplicationErrorIsShownAndTheStartUpGoesOn)
{
    struct Caso {
        const char* nome;
        const char* indirizzoCX;
        const char* rifiutata;      // the column whose write the database refuses
        const char* errore;
        int riquadri;               // error reports shown
        int tipoPfr;                // 0: the tester kind is taken only once the row is saved
        const char* omologazione;   // in the row afterwards
        int canale1;                // plate channel 1: 1 the start-up's map, 12 the model's
    } casi[] = {
        {"address", "4x", nullptr, "'4x' is not a valid integer value", 1, 1, "", 1},
        {"homologation", "4", "OMOLOGAZIONE", "scrittura rifiutata", 1, 0, "OM-PRIMA", 1},
        {"camera folder", "4", "OUTPUTCLK", "scrittura rifiutata", 2, 1, "", 12},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const QString home = testutil::freshDir(QString("applica%1").arg(QLatin1String(c.nome).left(4)));
        prepare(home, {{"TIPOPFR", "K3353 RM"}, {"VERFIRMWARE", "U4-NP"}, {"PAESE", 0}, {"LINGUA", 2057},
                       {"OMOLOGAZIONE", "OM-PRIMA"}, {"MODALITAMCTC", "RETE"}, {"INPUTMCTC", home + "/IN"},
                       {"OUTPUTMCTC", home + "/OUT"}, {"OUTPUTCLK", ""}});
        {
            TDM d;
            d.setDatabaseFolder(home + "/DATABASX");
            ASSERT_TRUE(d.CONFIGURAZIONE.open());
            ParameterStore store(d);
            ASSERT_TRUE(store.writeEntryValue("Indirizzi", "IndirizzopiastreCX", c.indirizzoCX));
            QSqlQuery q(d.database());
            if (c.rifiutata) {
                ASSERT_TRUE(q.exec(QString("CREATE TRIGGER rifiuta BEFORE UPDATE OF %1 ON \"%2\" "
                                           "BEGIN SELECT RAISE(ABORT, 'scrittura rifiutata'); END")
                                       .arg(QLatin1String(c.rifiutata), d.CONFIGURAZIONE.tableName())));
            }
        }
        dialogs.clear();
        start();
        ASSERT_EQ(dialogs.calls().size(), c.riquadri) << dialogs.texts().join("|").toStdString();
        for (const platform::DialogCall& d : dialogs.calls()) {
            EXPECT_TRUE(d.text.contains(QLatin1String(c.errore))) << d.text.toStdString();
            EXPECT_EQ(d.caption, QApplication::applicationDisplayName());
            EXPECT_EQ(d.icon, QMessageBox::Critical);
        }
        EXPECT_EQ(form->TIPOSCHEDA, 3);
        EXPECT_EQ(form->TIPOPFR, c.tipoPfr);
        EXPECT_EQ(DM->CONFIGURAZIONE.fieldByName("OMOLOGAZIONE").asString(), c.omologazione);
        EXPECT_EQ(form->NUMPIASTRETOT, 4);
        EXPECT_EQ(form->cypress->canaliHARDWARE[1], c.canale1);
        EXPECT_EQ(form->MCTC_DIR_WEBCAM.isEmpty(), QLatin1String(c.nome) == "camera folder");
        EXPECT_TRUE(form->FILEINFORMAZIONE.isEmpty());
        ASSERT_NE(form->TRADUTTORE, nullptr);
        EXPECT_EQ(form->TRADUTTORE->Lingua(), 2057);
        EXPECT_EQ(DM->CONFIGURAZIONE.fieldByName("PAESE").asInteger(), 1);
        form.reset();
        dm.reset();
    }
}

// A stored plate-board address that is not a number, used by the start-up's own channel
// map: its conversion error is shown in the application's error report and that map is
// not applied, neither whole nor in part (with the address read as 0, the plates would be
// asked at a board that is not theirs). The start-up goes on: its model application meets
// the same address and shows its own error, and the language is applied.
TEST_F(Avvio, AStartUpMapAddressThatIsNoNumberIsShownAndTheMapNotApplied)
{
    struct Caso {
        const char* modello;
        const char* entry;
        const char* valore;
    } casi[] = {
        {"K2261 RM", "IndirizzopiastreCX", "4x"},   // six plates: the centre row's boards
        {"K1240 LD", "Indirizzovuvived", "x2"},     // motorcycle plates
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.modello);
        const QString home = testutil::freshDir(QString("mappa%1").arg(QLatin1String(c.entry).right(2)));
        prepare(home, {{"TIPOPFR", c.modello}, {"PAESE", 0}, {"LINGUA", 2057}});
        {
            TDM d;
            d.setDatabaseFolder(home + "/DATABASX");
            ASSERT_TRUE(d.CONFIGURAZIONE.open());
            ParameterStore store(d);
            ASSERT_TRUE(store.writeEntryValue("Indirizzi", c.entry, c.valore));
        }
        dialogs.clear();
        start();
        const QString errore = QString("'%1' is not a valid integer value").arg(QLatin1String(c.valore));
        ASSERT_EQ(dialogs.calls().size(), 2) << dialogs.texts().join("|").toStdString();
        for (const platform::DialogCall& d : dialogs.calls()) {
            EXPECT_EQ(d.text, errore);
            EXPECT_EQ(d.caption, QApplication::applicationDisplayName());
            EXPECT_EQ(d.icon, QMessageBox::Critical);
        }
        TconnectScheda nuova;
        for (int i = 1; i <= 12; ++i) {
            EXPECT_EQ(form->cypress->canaliHARDWARE[i], nuova.canaliHARDWARE[i]) << i;
            EXPECT_EQ(form->cypress->canaliINDIRIZZO[i], nuova.canaliINDIRIZZO[i]) << i;
        }
        EXPECT_EQ(form->NUMPIASTRETOT, 0);
        ASSERT_NE(form->TRADUTTORE, nullptr);
        EXPECT_EQ(form->TRADUTTORE->Lingua(), 2057);
        EXPECT_EQ(DM->CONFIGURAZIONE.fieldByName("PAESE").asInteger(), 1);
        form.reset();
        dm.reset();
    }
}

// Pending events run while the main form translates itself during the start-up (as in every
// translation of a form), and its first activation still comes once, after the start-up.
TEST_F(Avvio, EventsRunWhileTheMainFormTranslatesItselfAndTheActivationFollows)
{
    const QString home = testutil::freshDir("eventiavvio");
    ASSERT_NO_FATAL_FAILURE(preparaConTraduzione(home));
    const auto attivazioni = [&home] {
        return QString::fromLatin1(testutil::readFile(home + "/TARVISK.LOG")).count("; FORMACTIVE.");
    };
    bool durante = false;
    int attivazioniDurante = -1;
    QTimer::singleShot(0, [&] {
        durante = form && !form->startupDone();
        attivazioniDurante = attivazioni();
    });
    start();
    EXPECT_TRUE(durante);
    EXPECT_EQ(attivazioniDurante, 0);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(attivazioni(), 1);
}

// The system asks the program to end (the call its signal handler makes) while the main
// form translates itself during the start-up: the start-up ends whole with the form on
// show, then the program closes its windows, the plate library released, and its event
// loop ends, without an activation.
TEST_F(Avvio, AnEndAskedDuringTheStartUpComesOnceTheStartUpIsOver)
{
    const QString home = testutil::freshDir("fineavvio");
    ASSERT_NO_FATAL_FAILURE(preparaConTraduzione(home));
    bool durante = false;
    QTimer::singleShot(0, [&] {
        durante = form && !form->startupDone();
        chiudiProgramma();
    });
    start();
    ASSERT_TRUE(durante) << "the end was not asked during the start-up";
    EXPECT_TRUE(form->isVisible());

    // A bound on the wait: a program that does not end within it fails.
    bool scaduto = false;
    QTimer guardia;
    guardia.setSingleShot(true);
    QObject::connect(&guardia, &QTimer::timeout, [&scaduto] {
        scaduto = true;
        QCoreApplication::exit(1);
    });
    guardia.start(10000);
    const int rc = QApplication::exec();
    guardia.stop();
    EXPECT_FALSE(scaduto) << "the program did not end";
    EXPECT_EQ(rc, 0);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(QString::fromLatin1(testutil::readFile(home + "/TARVISK.LOG")).count("; FORMACTIVE."), 0);
}

// The start-up's own changes to the configuration row (a K2358's rate of 57600 baud, the
// country taken from the language) over a database that refuses one of them: the refusal
// is shown in the application's error report, that change is not kept, and the other one
// and the rest of the start-up still are.
TEST_F(Avvio, AConfigurationChangeTheDatabaseRefusesIsShownAndTheStartUpGoesOn)
{
    struct Caso {
        const char* rifiutata;   // the column whose write the database refuses
        int baud;                // stored afterwards
        int paese;
    } casi[] = {{"BAUDRATE", 115200, 1}, {"PAESE", 57600, 0}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.rifiutata);
        const QString home = testutil::freshDir(QString("riga%1").arg(QLatin1String(c.rifiutata)));
        prepare(home, {{"TIPOPFR", "K2358"}, {"BAUDRATE", 115200}, {"PAESE", 0}, {"LINGUA", 2057}});
        {
            TDM d;
            d.setDatabaseFolder(home + "/DATABASX");
            ASSERT_TRUE(d.CONFIGURAZIONE.open());
            QSqlQuery q(d.database());
            ASSERT_TRUE(q.exec(QString("CREATE TRIGGER rifiuta BEFORE UPDATE OF %1 ON \"%2\" "
                                       "BEGIN SELECT RAISE(ABORT, 'scrittura rifiutata'); END")
                                   .arg(QLatin1String(c.rifiutata), d.CONFIGURAZIONE.tableName())));
        }
        dialogs.clear();
        start();
        ASSERT_EQ(dialogs.calls().size(), 1) << dialogs.texts().join("|").toStdString();
        EXPECT_TRUE(dialogs.calls()[0].text.contains("scrittura rifiutata")) << dialogs.texts()[0].toStdString();
        EXPECT_EQ(dialogs.calls()[0].caption, QApplication::applicationDisplayName());
        EXPECT_EQ(dialogs.calls()[0].icon, QMessageBox::Critical);
        {
            QSqlQuery q(DM->database());
            ASSERT_TRUE(q.exec(QString("SELECT BAUDRATE, PAESE FROM \"%1\"").arg(DM->CONFIGURAZIONE.tableName())));
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.value(0).toInt(), c.baud);
            EXPECT_EQ(q.value(1).toInt(), c.paese);
        }
        EXPECT_EQ(DM->CONFIGURAZIONE.fieldByName("PAESE").asInteger(), c.paese);
        ASSERT_NE(form->TRADUTTORE, nullptr);
        EXPECT_EQ(form->TRADUTTORE->Lingua(), 2057);
        EXPECT_TRUE(form->LABELVERSIONE->text().endsWith(form->VERSIONESOFTWARE))
            << form->LABELVERSIONE->text().toStdString();
        form.reset();
        dm.reset();
    }
}

TEST_F(Avvio, CountryFollowsTheLanguageOnABasePlant)
{
    struct Case { int lingua; int paese; } cases[] = {{2057, 1}, {1036, 3}, {2074, 2}, {2070, 4}, {1040, 0}, {1031, 0}};
    for (const auto& c : cases) {
        const QString home = testutil::freshDir(QString("lang%1").arg(c.lingua));
        prepare(home, {{"PAESE", 0}, {"LINGUA", c.lingua}});
        start();
        EXPECT_EQ(DM->CONFIGURAZIONE.fieldByName("PAESE").asInteger(), c.paese) << c.lingua;
        form.reset();
        dm.reset();
    }
}

TEST_F(Avvio, ModelLookupAndPlantKind)
{
    const QString home = testutil::freshDir("model");
    prepare(home, {{"TIPOPFR", "K3353 RM"}, {"PAESE", 0}});
    start();
    EXPECT_EQ(form->TIPOSCHEDA, 3);
    EXPECT_EQ(form->TIPOPFR, 1);
    EXPECT_EQ(form->CLASSE_BANCO, 2);
    EXPECT_EQ(form->TIPOIMPIANTO, "AUTOCARRO");
    EXPECT_FALSE(form->BTNCONTROLLI->isHidden());
    EXPECT_EQ(form->NUMPIASTRETOT, 4);
    EXPECT_EQ(form->cypress->canaliHARDWARE[8], 8);
    EXPECT_EQ(form->cypress->canaliINDIRIZZO[8], 2);
    EXPECT_EQ(form->cypress->canaliINDIRIZZO[9], -1);
    EXPECT_FALSE(form->cypress->logFlag);
}

TEST_F(Avvio, UnknownModelKeepsPlateBenchAndNoBoard)
{
    // A code no country knows, and a code known only in another country: neither takes a
    // board type, a tester kind or a class, and the start-up completes without a dialog.
    struct Caso {
        const char* modello;
        int paese;
        const char* tipoImpianto;   // from the code's second character alone
    } casi[] = {{"K9999", 1, ""}, {"K3353 RM", 1, "AUTOCARRO"}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.modello);
        const QString home = testutil::freshDir(QString("unknown%1").arg(c.paese) + c.modello);
        prepare(home, {{"TIPOPFR", c.modello}, {"PAESE", c.paese}});
        start();
        EXPECT_EQ(form->TIPOSCHEDA, 0);
        EXPECT_EQ(form->TIPOPFR, 0);
        EXPECT_EQ(form->CLASSE_BANCO, 0);
        EXPECT_EQ(form->TIPOIMPIANTO, c.tipoImpianto);
        // The controls menu belongs to truck roller benches: not with an unknown model.
        EXPECT_TRUE(form->BTNCONTROLLI->isHidden());
        EXPECT_TRUE(dialogs.calls().isEmpty());
        // Found in its own country, the same code takes its row.
        form.reset();
        dm.reset();
    }
    const QString home = testutil::freshDir("known");
    prepare(home, {{"TIPOPFR", "K3353 RM"}, {"PAESE", 0}});
    start();
    EXPECT_EQ(form->TIPOSCHEDA, 3);
    EXPECT_EQ(form->TIPOPFR, 1);
}

TEST_F(Avvio, IdentificationFilesPerInstrument)
{
    // A program folder that names the maker in mixed case shows the maker's logo but writes
    // the other brand: the logo test ignores case, the files' brand does not.
    const QString home = testutil::freshDir("Orvane");
    const QString out = home + "/OUT";
    QDir().mkpath(out + "/ID");
    prepare(home, {{"TIPOPFR", "K3353 RM"}, {"NUMSERIE", "SN 01"}, {"OUTPUTMCTC", out},
                   {"PROVA_SOSPENSIONI_PRESENTE", true}, {"MODELLOSOS", "SOS1"}, {"NUMSERIESOS", "77"},
                   {"PROVA_DERIVA_PRESENTE", false}, {"DATAMESSAINSERVIZIO", QDate(2020, 3, 1)}});
    start();
    EXPECT_FALSE(form->PROGRAMMABRENVIK);
    EXPECT_FALSE(form->LOGOORVANE->isHidden());
    EXPECT_TRUE(form->LOGOBRENVIK->isHidden());
    EXPECT_TRUE(disegnato(*form->LOGOORVANE));
    EXPECT_NE(form->LOGOORVANE->pixmap().toImage(), form->LOGOBRENVIK->pixmap().toImage());
    const QStringList files = QDir(out + "/ID").entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, QStringList({"BRENVIKK3353RMSN01.F", "BRENVIKSOS177.S"}));
    platform::IniFile f(out + "/ID/BRENVIKK3353RMSN01.F");
    EXPECT_EQ(f.readString("IDENTIFICATION", "0300"), "BRENVIK");
    EXPECT_EQ(form->DATISOS.MODELLO, "SOS1");
}

// An identification file that cannot be written is logged, the others are written and the
// start-up goes on.
TEST_F(Avvio, IdentificationFileNotWrittenIsLogged)
{
    const QString home = testutil::freshDir("idfail");
    const QString out = home + "/OUT";
    // A folder where the suspension tester's file belongs: the file cannot take its place.
    QDir().mkpath(out + "/ID/BRENVIKSOS177.S");
    prepare(home, {{"TIPOPFR", "K3353 RM"}, {"NUMSERIE", "SN01"}, {"OUTPUTMCTC", out},
                   {"PROVA_SOSPENSIONI_PRESENTE", true}, {"MODELLOSOS", "SOS1"}, {"NUMSERIESOS", "77"}});
    start();
    EXPECT_TRUE(QFileInfo(out + "/ID/BRENVIKK3353RMSN01.F").isFile());
    const QString log = QString::fromLatin1(testutil::readFile(home + "/TARVISK.LOG"));
    EXPECT_TRUE(log.contains("Identificazione non scritta: " + out + "/ID/BRENVIKSOS177.S")) << log.toStdString();
    EXPECT_FALSE(log.contains("BRENVIKK3353RMSN01.F")) << log.toStdString();
    EXPECT_EQ(form->TIPOIMPIANTO, "AUTOCARRO");
}

// The start-up starts the plate library in the program folder, whatever folder the
// program was started from: a recording the library writes lands under the program folder.
TEST_F(Avvio, PlateLibraryKeepsItsFilesInTheProgramFolder)
{
    const QString home = testutil::freshDir("libreria");
    const QString altrove = testutil::freshDir("altrove");
    for (const QString& d : {home, altrove})
        QDir().mkpath(d + "/Logs");
    const QString corrente = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(altrove));
    qputenv("TARVISK_HOME", home.toLocal8Bit());
    start();
    EXPECT_EQ(QDir::currentPath(), altrove);   // left as it was
    VuvivedDll* motore = nullptr;
    _Allocate_PstrFreniKvr(&motore);
    _SetInDataNumber_PstrFreniKvr(motore, 1);
    _SetInDataSingles_PstrFreniKvr(motore, 0, 100, 100, 100, 100, 10, 10, 10, 10, 0, 0, 0);
    int scritto = 0;
    _WriteFrenataInData_PstrFreniKvr(motore, &scritto);
    _Delete_PstrFreniKvr(&motore);
    QDir::setCurrent(corrente);
    EXPECT_EQ(scritto, 1);
    EXPECT_EQ(QDir(home + "/Logs").entryList({"*.pnf"}, QDir::Files).size(), 1);
    EXPECT_EQ(QDir(altrove + "/Logs").entryList({"*.pnf"}, QDir::Files), QStringList{});
}

namespace {

// A pseudo-terminal's slave path; the master stays open with the object.
struct Terminale {
    Terminale()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            path = ptsname(master);
    }
    ~Terminale()
    {
        if (master >= 0)
            ::close(master);
    }
    // True while someone holds the device as the serial ports do (an exclusive lock).
    bool occupato() const
    {
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return false;
        const bool libero = flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        return !libero;
    }
    int master = -1;
    std::string path;
};

int annullaDialogo(const char*, unsigned char*) { return PSTR_DIALOGO_ANNULLATO; }

} // namespace

// The plate library opens its ports by COM number: after the start-up a number names the
// same device for it as for the program's own clients, whether the installation settings
// map the port or the environment maps it over the settings.
TEST_F(Avvio, PlateLibraryOpensTheDeviceTheProgramNamesForAPort)
{
    Terminale daImpostazioni, daAmbiente;
    ASSERT_FALSE(daImpostazioni.path.empty());
    ASSERT_FALSE(daAmbiente.path.empty());
    const QString home = testutil::freshDir("porte");
    qputenv("TARVISK_HOME", home.toLocal8Bit());
    {
        QFile f(home + "/settings.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("[Ports]\nCOM9=" + daImpostazioni.path + "\nCOM5=/dev/nessuna-porta\n").c_str());
    }
    const QByteArray porte = qgetenv("TARVISK_PORTS");
    qputenv("TARVISK_PORTS", ("COM5=" + daAmbiente.path).c_str());
    const PstrSerialDialogHook prima = _SetSerialDialogHook_PstrFreniKvr(&annullaDialogo);  // no settings files yet
    start();
    for (const auto& [numero, terminale] : {std::pair{9, &daImpostazioni}, std::pair{5, &daAmbiente}}) {
        VuvivedDll* motore = nullptr;
        _Allocate_PstrFreniKvr(&motore);
        int aperte = 0;
        _Open_PstrFreniKvr(motore, numero, 0, 1, &aperte);
        EXPECT_EQ(aperte & 1, 1) << numero;
        EXPECT_TRUE(terminale->occupato()) << numero;
        _Delete_PstrFreniKvr(&motore);
    }
    _SetSerialDialogHook_PstrFreniKvr(prima);
    qputenv("TARVISK_PORTS", porte);
    _SetPortMap_PstrFreniKvr(nullptr);
}

TEST(MappaCanali, StartUpTable)
{
    using M = TFORMINIZIALE;
    const int p = 2;
    IndirizziPiastre a("2", "2", "4", "8");   // P, SX, CX, DX
    auto hw = [](const M::MappaCanali& m) { return std::vector<int>(m.hardware.begin() + 1, m.hardware.end()); };
    auto ind = [](const M::MappaCanali& m) { return std::vector<int>(m.indirizzo.begin() + 1, m.indirizzo.end()); };

    auto six = M::mappaCanaliAvvio("AUTO", "K2261 RM", false, "SX", a);
    EXPECT_EQ(six.numPiastre, 6);
    EXPECT_EQ(hw(six), (std::vector<int>{1, 2, 1, 2, 5, 6, 5, 6, 1, 2, 5, 6}));
    EXPECT_EQ(ind(six), (std::vector<int>{2, 2, 8, 8, 2, 2, 8, 8, 4, 4, 4, 4}));

    auto rmy = M::mappaCanaliAvvio("AUTO", "K2253 RMY", false, "SX", a);
    EXPECT_EQ(rmy.numPiastre, 4);
    EXPECT_EQ(hw(rmy), (std::vector<int>{1, 2, 1, 2, 5, 6, 5, 6, -1, -1, -1, -1}));
    EXPECT_EQ(ind(rmy), (std::vector<int>{2, 2, 8, 8, 2, 2, 8, 8, -1, -1, -1, -1}));

    auto motoDx = M::mappaCanaliAvvio("MOTO", "K1240 LD", true, "DX", a);
    EXPECT_EQ(motoDx.numPiastre, 2);
    EXPECT_EQ(hw(motoDx), (std::vector<int>{3, 4, -1, -1, 7, 8, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(ind(motoDx), std::vector<int>(12, p));
    auto motoOld = M::mappaCanaliAvvio("MOTO", "K1240 RM", false, "DX", a);
    EXPECT_EQ(hw(motoOld), (std::vector<int>{1, 2, -1, -1, 5, 6, -1, -1, -1, -1, -1, -1}));
    auto motoOther = M::mappaCanaliAvvio("MOTO", "K1250", false, "DX", a);
    EXPECT_EQ(hw(motoOther), (std::vector<int>{1, 2, -1, -1, 5, 6, -1, -1, -1, -1, -1, -1}));

    auto truck = M::mappaCanaliAvvio("AUTOCARRO", "K3253", false, "SX", a);
    EXPECT_EQ(hw(truck), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, -1, -1, -1, -1}));
    EXPECT_EQ(ind(truck), (std::vector<int>{2, 2, 2, 2, 2, 2, 2, 2, -1, -1, -1, -1}));
    EXPECT_FALSE(M::mappaCanaliAvvio("", "", false, "SX", a).changed);
}
