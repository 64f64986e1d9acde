// Start-up clean-ups, the config.ini import, the company data in the registry and
// the company data dialog.
#include "configtestutil.h"

#include "app/formdatiaziendali.h"
#include "platform/dialogs.h"
#include "platform/registry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>

namespace {

using platform::Registry;

// Fixture for the start-up and company data tests. A test prepares files, registry values or the
// configuration row, calls the main form or opens the company dialog, then checks folders, entry
// store, columns and recorded dialogs. Many steps build on what earlier ones left behind, so
// reordering them changes the expected values.
class Pulizia : public configtest::Fixture {
protected:
    // Folders are listed along with files, so a test can also see that a folder survived. The sort
    // is case-sensitive, which puts "Tarvisk.ini" before "chip.dll" in the expected lists.
    QStringList files(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Adds or overwrites just the listed values. Those written by an earlier call stay in the key,
    // and the tests rely on that.
    void scriviAzienda(Registry::Root root, const QList<QPair<QString, QString>>& valori)
    {
        for (const auto& [nome, valore] : valori)
            Registry::writeString(root, kChiaveDatiAziendali, nome, valore);
    }

    // Records the message boxes of the test; an empty call list at the end proves that nothing was
    // shown.
    platform::DialogScript dialogs;
};

// Reads the palette's Base role, so it sees a warning colour only if the form sets it through the
// palette.
QColor sfondo(const QLineEdit* e)
{
    return e->palette().color(QPalette::Base);
}

// Background expected on a required edit while it is empty.
const QColor kRosso(255, 152, 102);

} // namespace

TEST_F(Pulizia, WorkFilesOfAnInterruptedRunAndObsoleteFilesAreDeleted)
{
    for (const char* f : {"a.MOV", "b.net", "c.tdbl", "d.TDBV", "keep.dat"})
        testutil::writeFile(dataDir + "/" + f, "x");
    // Near misses sit beside the names to delete: oldConfig2.INI goes while Tarvisk.ini and
    // config.txt stay, and flashCHIP1.EXE goes while chip.dll stays. The mixed case shows that
    // matching ignores case.
    for (const char* f : {"x.FOT", "y.imm", "z.ACC", "w.ac2", "keep.PFR", "config.ini", "oldConfig2.INI", "chip.exe",
                          "flashCHIP1.EXE", "Tarvisk.ini", "config.txt", "chip.dll"})
        testutil::writeFile(home + "/" + f, "x");
    // A folder whose name ends in an obsolete extension must not be deleted.
    QDir().mkpath(home + "/folder.ACC");

    form->PULIZIA_FILE_LAVORO();
    // Comparing the whole listing also catches a file deleted by mistake, such as the database
    // itself.
    EXPECT_EQ(files(dataDir), QStringList({"keep.dat", "tarvisk.db"}));
    // The first clean-up leaves config.ini alone but the second deletes it, so an import has to
    // run before ELIMINA_FILE_OBSOLETI or its settings are lost.
    EXPECT_TRUE(QFile::exists(home + "/config.ini"));
    form->ELIMINA_FILE_OBSOLETI();
    EXPECT_EQ(files(home), QStringList({"DATABASX", "Tarvisk.ini", "chip.dll", "config.txt", "folder.ACC", "keep.PFR"}));
}

TEST_F(Pulizia, ConfigFileIsImportedIntoTheStoreAndDeleted)
{
    // Two entries exist beforehand: the file overwrites the first (1 becomes 2) and does not
    // mention the second, which must keep its 4.
    form->writeEntryValue("Indirizzi", "Indirizzobanco1", "1");
    form->writeEntryValue("Indirizzi", "Indirizzomotori", "4");
    testutil::writeFile(home + "/Config.INI",
                        "[Indirizzi]\r\nIndirizzobanco1=2\r\nLatolettura=DX\r\nLatolettura=SX\r\n"
                        "[CaratteristicheImpianto]\r\nCorrCH1=1,05\r\nVuoto=\r\n");
    form->IMPORTA_CONFIG_INI();
    EXPECT_FALSE(QFile::exists(home + "/Config.INI"));
    // Of the repeated Latolettura the first value, DX, wins. Vuoto is stored although empty, and
    // 1,05 keeps its decimal comma.
    const QStringList atteso{"CaratteristicheImpianto/CorrCH1=1,05", "CaratteristicheImpianto/Vuoto=",
                             "Indirizzi/Indirizzobanco1=2", "Indirizzi/Indirizzomotori=4",
                             "Indirizzi/Latolettura=DX"};
    EXPECT_EQ(storeEntries(), atteso);
    // Nothing to import the second time.
    form->IMPORTA_CONFIG_INI();
    EXPECT_EQ(storeEntries(), atteso);
    EXPECT_TRUE(dialogs.calls().isEmpty());
}

TEST_F(Pulizia, CompanyDataFromTheRegistry)
{
    config({{"RAGIONESOCIALE", "Vecchia"}, {"CAP", "00100"}, {"FAX", "06 1"}});
    // The machine's key without a company name is ignored.
    scriviAzienda(Registry::Root::LocalMachine, {{"RagioneSociale", ""}, {"CAP", "20100"}});
    // The empty RagioneSociale rules out the whole key, so its CAP of 20100 is not taken either.
    form->CARICA_DATI_AZIENDALI_REGISTRO();
    EXPECT_EQ(conf("RAGIONESOCIALE"), "Vecchia");
    EXPECT_EQ(conf("CAP"), "00100");

    // With a name, the ten columns are replaced; a missing value empties its column.
    scriviAzienda(Registry::Root::LocalMachine, {{"RagioneSociale", "Officina Macchina"}, {"PartitaIVA", "111"}});
    form->CARICA_DATI_AZIENDALI_REGISTRO();
    EXPECT_EQ(conf("RAGIONESOCIALE"), "Officina Macchina");
    EXPECT_EQ(conf("PARTITAIVA"), "111");
    // Still in the machine's key from the first call of scriviAzienda; the second did not write
    // CAP.
    EXPECT_EQ(conf("CAP"), "20100");
    EXPECT_EQ(conf("FAX"), "");

    // The user's key wins over the machine's.
    scriviAzienda(Registry::Root::CurrentUser,
                  {{"RagioneSociale", "Officina Utente"}, {"Citta", "Roma"}, {"ResponsabileTecnico", "Rossi"}});
    form->CARICA_DATI_AZIENDALI_REGISTRO();
    EXPECT_EQ(conf("RAGIONESOCIALE"), "Officina Utente");
    EXPECT_EQ(conf("CITTA"), "Roma");
    EXPECT_EQ(conf("RESPONSABILE"), "Rossi");
    // The two keys are not merged: the machine's still holds 111, but the user's key has no
    // PartitaIVA, so the column is emptied.
    EXPECT_EQ(conf("PARTITAIVA"), "");
    EXPECT_TRUE(dialogs.calls().isEmpty());

    // A row the database refuses: its error in the log and in the application's error
    // report, the columns as they were.
    QSqlQuery q(dm->database());
    // Fires only for an UPDATE that sets RAGIONESOCIALE; ABORT undoes the whole statement, so no
    // other column can change with it.
    ASSERT_TRUE(q.exec(QString("CREATE TRIGGER rifiutaAzienda BEFORE UPDATE OF RAGIONESOCIALE ON \"%1\" "
                               "BEGIN SELECT RAISE(ABORT, 'azienda rifiutata'); END")
                           .arg(dm->CONFIGURAZIONE.tableName())))
        << q.lastError().text().toStdString();
    scriviAzienda(Registry::Root::CurrentUser, {{"RagioneSociale", "Officina Nuova"}, {"Citta", "Milano"}});
    form->CARICA_DATI_AZIENDALI_REGISTRO();
    // An ASSERT, because the lines below index the first call. No dialog had been shown before, so
    // this one comes from the refused save.
    ASSERT_EQ(dialogs.calls().size(), 1) << dialogs.texts().join("|").toStdString();
    EXPECT_TRUE(dialogs.calls()[0].text.contains("azienda rifiutata")) << dialogs.texts()[0].toStdString();
    EXPECT_EQ(dialogs.calls()[0].caption, QApplication::applicationDisplayName());
    EXPECT_EQ(dialogs.calls()[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(testutil::readFile(home + "/TARVISK.LOG").contains("Dati aziendali non salvati: "));
    EXPECT_EQ(conf("RAGIONESOCIALE"), "Officina Utente");
    EXPECT_EQ(conf("CITTA"), "Roma");
}

TEST_F(Pulizia, CompanyDialogSavesAndInsistsOnTheRequiredItems)
{
    config({{"RAGIONESOCIALE", "Officina"}, {"PARTITAIVA", "01234567890"}, {"INDIRIZZO", "Via Roma 1"},
            {"CITTA", "Roma"}, {"CAP", ""}, {"PROV", "RM"}, {"CODICEIMPRESA", "C1"}, {"TELEFONO", "06 123"},
            {"FAX", ""}, {"RESPONSABILE", "Rossi"}});
    TFORMDATIAZIENDALI f(form.get());
    f.show();
    EXPECT_EQ(f.EDRAGIONESOCIALE->text(), "Officina");
    EXPECT_EQ(sfondo(f.EDRAGIONESOCIALE), QColor(Qt::white));
    EXPECT_EQ(sfondo(f.EDCAP), kRosso);
    EXPECT_EQ(sfondo(f.EDFAX), QColor(Qt::white));   // the fax edit never warns
    // The colour follows the text as it changes, without waiting for a confirmation.
    f.EDCITTA->clear();
    EXPECT_EQ(sfondo(f.EDCITTA), kRosso);
    f.EDCITTA->setText("Milano");
    EXPECT_EQ(sfondo(f.EDCITTA), QColor(Qt::white));

    // Confirming with an empty CAP saves what was entered, says what is missing and stays.
    f.BTNCONFERMA->click();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(dialogs.texts(), QStringList({"Inserire i dati aziendali mancanti."}));
    EXPECT_EQ(conf("CITTA"), "Milano");
    // Confirming writes the registry as well as the row, under both the machine's and the user's
    // key.
    EXPECT_EQ(Registry::readString(Registry::Root::LocalMachine, kChiaveDatiAziendali, "Citta"), "Milano");
    EXPECT_EQ(Registry::readString(Registry::Root::CurrentUser, kChiaveDatiAziendali, "Citta"), "Milano");

    // Complete but for the fax: closes.
    f.EDCAP->setText("00100");
    f.BTNCONFERMA->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(conf("CAP"), "00100");
    // Still the one message from the first confirmation: the empty fax brings up no other.
    EXPECT_EQ(dialogs.calls().size(), 1);

    // Cancel saves nothing.
    TFORMDATIAZIENDALI g(form.get());
    g.show();
    g.EDCITTA->setText("Napoli");
    g.BTNANNULLA->click();
    EXPECT_FALSE(g.isVisible());
    EXPECT_EQ(conf("CITTA"), "Milano");
}

// The company form over a configuration row the database refuses to save or that is
// missing: the error is shown, the form stays open, and neither the row nor the registry
// takes the values.
TEST_F(Pulizia, CompanyDialogOverARowTheDatabaseCannotSave)
{
    // One way to make the save fail: a label for the trace, the statement that causes it, with %1
    // for the table name, and a text the error must contain.
    struct Caso {
        const char* come;
        const char* sql;
        const char* errore;
    } casi[] = {
        {"refused", "CREATE TRIGGER rifiutaAzienda BEFORE UPDATE ON \"%1\" BEGIN SELECT RAISE(ABORT, 'azienda rifiutata'); END",
         "azienda rifiutata"},
        {"missing", "DELETE FROM \"%1\"", "no row to edit"},
    };
    for (const Caso& k : casi) {
        SCOPED_TRACE(k.come);
        // Without this the second case would also count the first one's dialog.
        dialogs.clear();
        Registry::writeString(Registry::Root::CurrentUser, kChiaveDatiAziendali, "Citta", "Roma");
        config({{"RAGIONESOCIALE", "Officina"}, {"CITTA", "Roma"}});
        QSqlQuery q(dm->database());
        ASSERT_TRUE(q.exec(QString::fromLatin1(k.sql).arg(dm->CONFIGURAZIONE.tableName())))
            << q.lastError().text().toStdString();
        // Reopened so that the dataset reflects the statement just run, above all the deleted row.
        dm->CONFIGURAZIONE.close();
        ASSERT_TRUE(dm->CONFIGURAZIONE.open());
        TFORMDATIAZIENDALI f(form.get());
        f.show();
        f.EDCITTA->setText("Milano");
        f.BTNCONFERMA->click();
        EXPECT_TRUE(f.isVisible());
        ASSERT_EQ(dialogs.calls().size(), 1) << dialogs.texts().join("|").toStdString();
        EXPECT_TRUE(dialogs.calls()[0].text.contains(QLatin1String(k.errore))) << dialogs.texts()[0].toStdString();
        EXPECT_EQ(dialogs.calls()[0].icon, QMessageBox::Critical);
        // The registry keeps Roma, so the form must not write it when the row cannot be saved.
        EXPECT_EQ(Registry::readString(Registry::Root::CurrentUser, kChiaveDatiAziendali, "Citta"), "Roma");
        f.BTNANNULLA->click();
        // The trigger refuses every update of the table, so it must be gone before the next case
        // sets up its row.
        ASSERT_TRUE(q.exec("DROP TRIGGER IF EXISTS rifiutaAzienda"));
        // Puts a row back only if the table is empty: nothing is inserted after "refused", one row
        // after "missing".
        ASSERT_TRUE(q.exec(QString("INSERT INTO \"%1\" (LINGUA) SELECT 1040 WHERE NOT EXISTS (SELECT 1 FROM \"%1\")")
                               .arg(dm->CONFIGURAZIONE.tableName())));
        dm->CONFIGURAZIONE.close();
        ASSERT_TRUE(dm->CONFIGURAZIONE.open());
    }
}

TEST_F(Pulizia, CompanyDialogIsShownInTheConfiguredLanguage)
{
    config({{"LINGUA", 2057}});
    QSqlQuery q(dm->database());
    // MESSAGETEXT pairs each Italian text with its English one; Language names the control
    // properties to translate. The window title gets no Language row here, yet is expected in
    // English.
    for (const char* sql : {"INSERT INTO MESSAGETEXT (ITA, ENG) VALUES ('Ragione Sociale', 'Company name')",
                            "INSERT INTO MESSAGETEXT (ITA, ENG) VALUES ('Conferma', 'Confirm')",
                            "INSERT INTO MESSAGETEXT (ITA, ENG) VALUES ('Annulla', 'Cancel')",
                            "INSERT INTO MESSAGETEXT (ITA, ENG) VALUES "
                            "('Intestazione del centro di revisione', 'Inspection centre heading')",
                            "INSERT INTO Language (FORMNAME, OBJECTNAME, PROPERTYNAME) VALUES "
                            "('FORMDATIAZIENDALI', 'Label1', 'Caption')",
                            "INSERT INTO Language (FORMNAME, OBJECTNAME, PROPERTYNAME) VALUES "
                            "('FORMDATIAZIENDALI', 'BTNCONFERMA', 'Caption')",
                            "INSERT INTO Language (FORMNAME, OBJECTNAME, PROPERTYNAME) VALUES "
                            "('FORMDATIAZIENDALI', 'BTNANNULLA', 'Caption')"})
        ASSERT_TRUE(q.exec(sql)) << sql;
    // The rows went in through a separate query, so both tables are closed before the dialog needs
    // them.
    dm->MESSAGETEXT.close();
    dm->LANGUAGE.close();
    TFORMDATIAZIENDALI f(form.get());
    f.show();
    EXPECT_EQ(f.windowTitle(), "Inspection centre heading");
    EXPECT_EQ(f.findChild<QLabel*>("Label1")->text(), "Company name");
    // Has no Language row, so it keeps its Italian caption.
    EXPECT_EQ(f.findChild<QLabel*>("Label2")->text(), "Partita IVA");   // not listed
    EXPECT_EQ(f.BTNCONFERMA->text(), "Confirm");
    EXPECT_EQ(f.BTNANNULLA->text(), "Cancel");
}

TEST_F(Pulizia, StartUpImportsConfigAndCompanyData)
{
    testutil::writeFile(home + "/config.ini", "[Indirizzi]\r\nIndirizzobanco2=7\r\n");
    testutil::writeFile(home + "/TEMP/a.tmp", "x");
    testutil::writeFile(home + "/b.FOT", "x");
    scriviAzienda(Registry::Root::CurrentUser, {{"RagioneSociale", "Officina Utente"}, {"Prov", "MI"}});
    // Files and registry are prepared first because this new main form must find them during its
    // own start-up. It replaces the fixture's form.
    form = std::make_unique<TFORMINIZIALE>();
    form->show();
    // No events are processed after show(), so start-up must already be complete when it returns.
    ASSERT_TRUE(form->startupDone());
    EXPECT_FALSE(QFile::exists(home + "/config.ini"));
    EXPECT_FALSE(QFile::exists(home + "/b.FOT"));
    // The 7 exists only in config.ini, so the import has to come before the form reads its
    // addresses.
    EXPECT_EQ(form->INDIRIZZOBANCO2, "7");
    EXPECT_EQ(conf("RAGIONESOCIALE"), "Officina Utente");
    EXPECT_EQ(conf("PROV"), "MI");
}
