// The structure upgrade of the database: a database written by an older version (built here
// with the sqlite3 shell) is brought up to the current structure with its content kept, a
// new data folder gets every table, and a second run changes nothing.
#include "store/database.h"
#include "store/datiriferimento.h"
#include "store/dm.h"
#include "dbtestutil.h"

#include <QDir>

#include <gtest/gtest.h>

using dbtest::dump;
using dbtest::sqlite;

namespace {

// A configuration table of an old version: country as text, firmware text of 30,
// integer roller speeds; no company data, no protocol version, no language, no dates.
const char* kOldConfigurazione =
    "CREATE TABLE Configurazione (CODICE INTEGER PRIMARY KEY AUTOINCREMENT,"
    " PORTA TEXT(10) NOT NULL DEFAULT '', NUMPORTA INTEGER, OMOLOGAZIONE TEXT(50),"
    " NUMSERIE TEXT(35), TIPOPFR TEXT(15), VERFIRMWARE TEXT(30), PAESE TEXT(20),"
    " RPM_OMOLOGAZIONE_SX INTEGER, RPM_OMOLOGAZIONE_DX INTEGER, SLITTAMENTO TINYINT);"
    "CREATE INDEX CONFIGURAZIONE_TIPOPFR ON Configurazione (TIPOPFR);"
    "CREATE TABLE Tabella (CODICE INTEGER PRIMARY KEY AUTOINCREMENT, DESCRIZIONE TEXT(20),"
    " MODELLO TEXT(20), TIPOSCHEDA INTEGER, TIPOPFR INTEGER);"
    "INSERT INTO Tabella (DESCRIZIONE, MODELLO, TIPOSCHEDA, TIPOPFR) VALUES ('Rulli auto', 'K2358 RM', 3, 1);";

// Builds the folder name from the running test, so tests do not share a database. It works only
// while a test runs, since there is no current test info outside one. A second call in the same
// test asks for the same name, which is why tests with several databases add a subfolder of their
// own.
QString freshFolder()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QString name = QString("%1_%2").arg(info->test_suite_name(), info->name());
    // Names of parameterized tests contain "/", which would otherwise add folder levels.
    name.replace('/', '_');
    return testutil::freshDir(name + "/DATABASX");
}

// Writes the file with the sqlite3 shell, so the code under test has no part in building its own
// input. rowSql is run after the old schema and may hold several statements, such as another table
// or a view.
QString oldDatabase(const QString& folder, const QString& rowSql)
{
    const QString file = folder + "/" + kDatabaseFileName;
    sqlite(file, QString(kOldConfigurazione) + rowSql);
    return file;
}

// The TDM lives only for this call, so each upgrade starts with a new one that has to learn the
// structure from the file, and the shell reads the result after it is gone. The error text is
// optional.
bool upgrade(const QString& folder, QString* error = nullptr)
{
    TDM dm;
    dm.setDatabaseFolder(folder);
    return AGGIORNA_STRUTTURA_DATABASE(dm, error);
}

} // namespace

TEST(Upgrade, OldStructureGainsColumnsConversionsAndTables)
{
    const QString folder = freshFolder();
    // The values are picked to show losses: the firmware text fills all 30 characters of the old
    // column, the speeds are integers that must become reals, the country is a text that must
    // become 1, and the 0 in SLITTAMENTO must come out as 18.
    const QString file = oldDatabase(folder,
        "INSERT INTO Configurazione (PORTA, TIPOPFR, VERFIRMWARE, PAESE, RPM_OMOLOGAZIONE_SX,"
        " RPM_OMOLOGAZIONE_DX, SLITTAMENTO) VALUES ('COM3', 'K2358 RM', '123456789012345678901234567890',"
        " 'UNITED KINGDOM', 1450, 1461, 0);"
        // A calibration table that already has points keeps them.
        "CREATE TABLE Taratura (CH INTEGER PRIMARY KEY AUTOINCREMENT, P1 FLOAT(2), V1 FLOAT(2));"
        "INSERT INTO Taratura (P1, V1) VALUES (10.5, 200.25);");
    QString error;
    ASSERT_TRUE(upgrade(folder, &error)) << error.toStdString();

    // Content kept and converted.
    EXPECT_EQ(sqlite(file, "SELECT PORTA, TIPOPFR, VERFIRMWARE, PAESE, typeof(PAESE), RPM_OMOLOGAZIONE_SX,"
                           " typeof(RPM_OMOLOGAZIONE_DX), VERSIONEMCTC, LINGUA, SLITTAMENTO FROM Configurazione"),
              "COM3|K2358 RM|123456789012345678901234567890|1|integer|1450.0|real|200|1040|18");
    // The expected text lists the columns in the order of the old table, so a converted column has
    // to keep its place and not move to the end.
    EXPECT_EQ(sqlite(file, "SELECT group_concat(name || ' ' || type, ', ') FROM pragma_table_info('Configurazione')"
                           " WHERE name IN ('PAESE', 'VERFIRMWARE', 'RPM_OMOLOGAZIONE_SX', 'RPM_OMOLOGAZIONE_DX')"),
              "VERFIRMWARE TEXT(50), PAESE INTEGER, RPM_OMOLOGAZIONE_SX FLOAT(1), RPM_OMOLOGAZIONE_DX FLOAT(1)");
    // Every column the upgrade looks after is there with its declared type; added ones read
    // as their defaults.
    const QStringList added = QString(
        "RAGIONESOCIALE RESPONSABILE INDIRIZZO CAP CITTA PROV TELEFONO FAX VISELENCO NUOVAATTREZZATURA DEBUG"
        " INPUTMOTO PAESE OUTPUTMOTO OUTPUTCLK OVALIZZAZIONE SLITTAMENTO NUMSERIE2R ABILITAWEBCAM RULLI_NO_BLOCK"
        " RPM_OMOLOGAZIONE_SX RPM_OMOLOGAZIONE_DX PORTAPRESSSX PORTAPRESSDX COEFF_ADERENZA_RULLO_SX"
        " COEFF_ADERENZA_RULLO_DX CALCOLOFORZEESTRAPOLATE PARTITAIVA CODICEIMPRESA BAUDRATE VERSIONEMCTC LINGUA"
        " VERFIRMWARE CHIUDIFINEPROVA MOTORIBLOCCATIDREVAN DATAMESSAINSERVIZIO DATAULTINTERVENTO"
        " DATAPENULTMANUTENZIONE DATAULTMANUTENZIONE DATAULTVERIFICA MODELLOSOS NUMSERIESOS MODELLODER NUMSERIEDER")
        .split(' ');
    // The expected types come from the program's own table definition, so a column whose declared
    // type changes there needs no edit here.
    const TableDef& conf = *findTable("CONFIGURAZIONE");
    for (const QString& name : added) {
        // The ASSERT ends the test on an unknown name, because c is dereferenced just below.
        const ColumnDef* c = findColumn(conf, name);
        ASSERT_TRUE(c) << name.toStdString();
        // A column missing from the file gives an empty answer, which differs from every declared
        // type and so fails too.
        EXPECT_EQ(sqlite(file, QString("SELECT type FROM pragma_table_info('Configurazione') WHERE name = '%1'").arg(name))
                      .toStdString(),
                  declaredType({c->type, c->size}).toStdString())
            << name.toStdString();
    }
    // quote() keeps the two kinds of empty apart: a text column such as RAGIONESOCIALE reads as ''
    // for the old row, while DEBUG and the date read as NULL. The shell prints both as nothing by
    // default.
    EXPECT_EQ(sqlite(file, "SELECT quote(RAGIONESOCIALE), quote(INPUTMOTO), quote(DEBUG), quote(DATAULTVERIFICA)"
                           " FROM Configurazione"),
              "''|''|NULL|NULL");
    // SQLite cannot change a column's type in place, and dropping a table drops its indexes. The
    // index has to exist again after the conversion, and be the only one.
    EXPECT_EQ(sqlite(file, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Configurazione'"),
              "CONFIGURAZIONE_TIPOPFR");
    // The old row keeps its values, and the columns it lacked, CLASSE and PAESE, stay NULL instead
    // of getting a guessed value.
    EXPECT_EQ(sqlite(file, "SELECT DESCRIZIONE, MODELLO, TIPOSCHEDA, quote(CLASSE), quote(PAESE) FROM Tabella"),
              "Rulli auto|K2358 RM|3|NULL|NULL");

    // Missing tables created; the existing calibration table keeps its one row.
    EXPECT_EQ(sqlite(file, "SELECT COUNT(*), P1, V1 FROM Taratura"), "1|10.5|200.25");
    // The parameter table is created without rows; the upgrade alone writes no factory parameters.
    EXPECT_EQ(sqlite(file, "SELECT COUNT(*) FROM Parametri"), "0");
    for (const TableDef& def : databaseTables())
        EXPECT_EQ(sqlite(file, QString("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = '%1'")
                                   .arg(def.tableName)),
                  "1")
            << def.tableName;

    // A second run adds nothing and changes nothing.
    const QString before = dump(file);
    // This run meets a country that is already a number and a SLITTAMENTO of 18, so it also shows
    // that converted values are not converted again.
    ASSERT_TRUE(upgrade(folder, &error)) << error.toStdString();
    EXPECT_EQ(dump(file), before);
}

// Known names get their number, and an unlisted, empty or NULL country becomes 0, so the column
// holds an integer in every case tried here.
TEST(Upgrade, CountryTextBecomesItsNumber)
{
    // The texts carry their own SQL quotes because they are pasted into the INSERT as they are;
    // that lets NULL be passed as the keyword and not as a word.
    const struct {
        const char* text;
        int paese;
    } cases[] = {{"'UNITED KINGDOM'", 1}, {"'SERBIA'", 2}, {"'PORTUGAL'", 4},
                 {"'BASE'", 0},           {"''", 0},       {"NULL", 0}};
    for (const auto& c : cases) {
        // The number alone would not separate the three cases that give 0. With the text added
        // they become "0BASE", "0" and "0NULL".
        const QString folder = freshFolder() + "/" + QString::number(c.paese) + QString(c.text).remove('\'');
        // The sqlite3 shell creates a file but not the folder it goes in.
        QDir().mkpath(folder);
        // A SLITTAMENTO of 25 has to survive, unlike the 0 that other tests see replaced by 18.
        const QString file = oldDatabase(folder, QString("INSERT INTO Configurazione (PORTA, PAESE, SLITTAMENTO)"
                                                         " VALUES ('COM1', %1, 25);").arg(c.text));
        ASSERT_TRUE(upgrade(folder)) << c.text;
        // Joining with || gives NULL as soon as one part is NULL, so a country left NULL would
        // print an empty line and not match "0 integer 25".
        EXPECT_EQ(sqlite(file, "SELECT PAESE || ' ' || typeof(PAESE) || ' ' || SLITTAMENTO FROM Configurazione"),
                  QString("%1 integer 25").arg(c.paese))
            << c.text;
    }
}

// The version and language already in the row must win over the values 200 and 1040 that an
// upgrade fills in when the columns are missing.
TEST(Upgrade, ExistingProtocolVersionAndLanguageAreKept)
{
    const QString folder = freshFolder();
    const QString file = folder + "/" + kDatabaseFileName;
    // Both columns are added before the INSERT so the row can carry values of its own, and 100 and
    // 2074 differ from the filled-in ones.
    sqlite(file, QString(kOldConfigurazione)
                     + "ALTER TABLE Configurazione ADD COLUMN VERSIONEMCTC TEXT(10) NOT NULL DEFAULT '';"
                       "ALTER TABLE Configurazione ADD COLUMN LINGUA INTEGER;"
                       "INSERT INTO Configurazione (PORTA, PAESE, VERSIONEMCTC, LINGUA, SLITTAMENTO)"
                       " VALUES ('COM1', 'SERBIA', '100', 2074, 0);");
    ASSERT_TRUE(upgrade(folder));
    // The other conversions still take place in the same run: 'SERBIA' becomes 2 and the 0 becomes
    // 18.
    EXPECT_EQ(sqlite(file, "SELECT VERSIONEMCTC, LINGUA, PAESE, SLITTAMENTO FROM Configurazione"), "100|2074|2|18");
}

// Uses one TDM throughout instead of upgrade(), so the tables are opened and read through the same
// object that created them.
TEST(Upgrade, EmptyFolderGetsEveryTableAndOneConfigurationRow)
{
    const QString folder = freshFolder();
    TDM dm;
    dm.setDatabaseFolder(folder);
    QString error;
    ASSERT_TRUE(AGGIORNA_STRUTTURA_DATABASE(dm, &error)) << error.toStdString();

    // The start-up opens these eight and works on the configuration's first row.
    for (TDBTable* t : {&dm.TABELLA, &dm.CONFIGURAZIONE, &dm.TARATURA, &dm.NOTE, &dm.LIMITI, &dm.LANGUAGE,
                        &dm.RESPONSABILITECNICI, &dm.MESSAGETEXT})
        EXPECT_TRUE(t->open()) << t->tableName().toStdString() << ": " << t->lastError().toStdString();
    // Stops here if the row is missing, because the field checks below read the current row.
    ASSERT_EQ(dm.CONFIGURAZIONE.recordCount(), 1);
    EXPECT_EQ(dm.CONFIGURAZIONE.fieldByName("VERSIONEMCTC").asString(), "200");
    EXPECT_EQ(dm.CONFIGURAZIONE.fieldByName("LINGUA").asInteger(), 1040);
    EXPECT_EQ(dm.CONFIGURAZIONE.fieldByName("SLITTAMENTO").asInteger(), 18);
    EXPECT_EQ(dm.CONFIGURAZIONE.fieldByName("PAESE").asInteger(), 0);
    EXPECT_EQ(dm.CONFIGURAZIONE.fieldByName("TIPOPFR").asString(), "");
    EXPECT_FALSE(dm.CONFIGURAZIONE.fieldByName("DEBUG").asBoolean());
    // A newly created calibration table gets 20 numbered rows, whereas the old one with a single
    // point above was not filled up.
    EXPECT_EQ(dm.TARATURA.recordCount(), 20);
    EXPECT_EQ(dm.TARATURA.fieldByName("CH").asInteger(), 1);
    // An unset point is NULL, which keeps it distinct from a measured 0.
    EXPECT_TRUE(dm.TARATURA.fieldByName("P1").isNull());
    // The reference data of a new installation.
    EXPECT_EQ(dm.TABELLA.recordCount(),
              static_cast<int>(datiriferimento::modelli().size()) * datiriferimento::kEdizioni);
    // Every edition's limits, and the Serbian edition's of the vehicles registered from 2017.
    EXPECT_EQ(dm.LIMITI.recordCount(), static_cast<int>(datiriferimento::limiti().size()) * datiriferimento::kEdizioni
                                           + static_cast<int>(datiriferimento::limitiDopo2012().size()));

    // The second upgrade runs on the same TDM with its tables already opened, unlike the repeat in
    // the first test.
    const QString file = dm.databaseFile();
    const QString before = dump(file);
    ASSERT_TRUE(AGGIORNA_STRUTTURA_DATABASE(dm, &error)) << error.toStdString();
    EXPECT_EQ(dump(file), before);
}

// The upgrade is all or nothing: an error at a late step also takes back the steps that had
// succeeded.
TEST(Upgrade, FailureChangesNothing)
{
    const QString folder = freshFolder();
    // A view where the calibration table should be: creating the table fails late, after
    // the configuration table has been restructured.
    const QString file = oldDatabase(folder, "INSERT INTO Configurazione (PORTA, PAESE) VALUES ('COM1', 'SERBIA');"
                                             "CREATE VIEW Taratura AS SELECT 1 AS CH;");
    // The dump is taken before the upgrade and holds the country as the text 'SERBIA'. Had the
    // first steps been kept, the later dump would show the number 2 and the new columns.
    const QString before = dump(file);
    QString error;
    EXPECT_FALSE(upgrade(folder, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(dump(file), before);

    // A file that is not a database: an error, no crash.
    const QString other = freshFolder() + "/broken";
    QDir().mkpath(other);
    // SQLite looks at the file header when it first reads, and 4096 bytes of 'x' have none, so the
    // failure can come after the opening itself.
    testutil::writeFile(other + "/" + kDatabaseFileName, QByteArray(4096, 'x'));
    EXPECT_FALSE(upgrade(other, &error));
    EXPECT_FALSE(error.isEmpty());
}
