// The encrypted parameter store and the copy of the calibration table into the board
// client's matrix.
#include "store/database.h"
#include "store/dm.h"
#include "store/parameterstore.h"
#include "dbtestutil.h"
#include "platform/paths.h"

#include <QFile>

#include <gtest/gtest.h>

using dbtest::sqlite;

namespace {

class Store : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dm.setDatabaseFolder(testutil::freshDir(QString("%1_%2/DATABASX").arg(info->test_suite_name(), info->name())));
        QString error;
        ASSERT_TRUE(AGGIORNA_STRUTTURA_DATABASE(dm, &error)) << error.toStdString();
        file = dm.databaseFile();
    }
    int rows() { return sqlite(file, "SELECT COUNT(*) FROM Parametri").toInt(); }

    TDM dm;
    QString file;
};

} // namespace

TEST_F(Store, MissingEntryGivesDefaultAndStoresNothing)
{
    ParameterStore store(dm);
    EXPECT_EQ(store.readEntryValue("Indirizzi", "Indirizzobanco1", "2"), "2");
    EXPECT_EQ(store.readEntryValue("Indirizzi", "Indirizzobanco1", "2"), "2");
    EXPECT_TRUE(store.lastError().isEmpty());
    EXPECT_EQ(rows(), 0);
}

TEST_F(Store, WritesReplaceAndValuesComeBackUnchanged)
{
    ParameterStore store(dm);
    const struct {
        const char* section;
        const char* entry;
        QString value;
        QString readBack;
    } cases[] = {
        {"CaratteristicheCelleRulli", "MoltiplicatoreFRENO", "1,75", "1,75"},
        {"Sez'ione", "l'entry", "it's", "it's"},                        // quotes in names and value
        {"CaratteristicheImpianto", "Vuvived1", "", ""},                 // empty value is a value
        {"CaratteristicheImpianto", "Dettaglio", QString(60, 'x'), QString(50, 'x')},  // 50 characters
        {"CaratteristicheImpianto", "Testo", QString::fromUtf8("€ più Ω"), QString::fromUtf8("€ più ?")},  // Windows-1252
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(store.writeEntryValue(c.section, c.entry, c.value)) << store.lastError().toStdString();
        QString v;
        ASSERT_TRUE(store.read(c.section, c.entry, &v)) << c.section;
        EXPECT_EQ(v, c.readBack) << c.section << "/" << c.entry;
    }
    const int count = rows();
    EXPECT_EQ(count, 5);

    // A second write changes the row and adds none; names compare without case.
    ASSERT_TRUE(store.writeEntryValue("CaratteristicheCelleRulli", "MoltiplicatoreFRENO", "4,4"));
    ASSERT_TRUE(store.writeEntryValue("CARATTERISTICHECELLERULLI", "moltiplicatorefreno", "4,5"));
    EXPECT_EQ(rows(), count);
    EXPECT_EQ(store.readEntryValue("CaratteristicheCelleRulli", "MoltiplicatoreFRENO", "?"), "4,5");

    // Another store object (another form) sees the value at once.
    ParameterStore second(dm);
    EXPECT_EQ(second.readEntryValue("Sez'ione", "l'entry", "?"), "it's");

    // The whole store, by section, with the spelling first written.
    QList<ParameterStore::Entry> all;
    ASSERT_TRUE(store.entries(&all));
    QStringList lines;
    for (const auto& e : all)
        lines << e.section + "/" + e.entry + "=" + e.value;
    EXPECT_EQ(lines, QStringList({"CaratteristicheCelleRulli/MoltiplicatoreFRENO=4,5",
                                  "CaratteristicheImpianto/Vuvived1=",
                                  "CaratteristicheImpianto/Dettaglio=" + QString(50, 'x'),
                                  "CaratteristicheImpianto/Testo=" + QString::fromUtf8("€ più ?"),
                                  "Sez'ione/l'entry=it's"}));
}

TEST_F(Store, NothingReadableInTheFileAndWrongPasswordReadsNothing)
{
    {
        ParameterStore store(dm);
        ASSERT_TRUE(store.writeEntryValue("SezioneSegreta", "VoceRiservata", "ValoreNascosto42"));
        ASSERT_TRUE(store.writeEntryValue("Indirizzi", "Latolettura", "SX"));
    }
    dm.closeDatabase();
    const QByteArray bytes = testutil::readFile(file);
    ASSERT_FALSE(bytes.isEmpty());
    for (const char* text : {"SezioneSegreta", "VoceRiservata", "ValoreNascosto42", "Latolettura", "rvt8843"}) {
        EXPECT_FALSE(bytes.contains(text)) << text;
        EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char*>(QString(text).utf16()),
                                               static_cast<int>(strlen(text)) * 2)))
            << text;
    }
    EXPECT_FALSE(QFile::exists(file + "-journal"));
    EXPECT_FALSE(QFile::exists(file + "-wal"));

    ParameterStore wrong(dm, QString("rvt8844"));
    QString value, error;
    EXPECT_FALSE(wrong.read("SezioneSegreta", "VoceRiservata", &value, &error));
    EXPECT_TRUE(value.isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(wrong.readEntryValue("SezioneSegreta", "VoceRiservata", "def"), "def");
    EXPECT_FALSE(wrong.lastError().isEmpty());
    EXPECT_FALSE(wrong.entries(nullptr));
    EXPECT_FALSE(wrong.writeEntryValue("SezioneSegreta", "VoceRiservata", "x"));
    EXPECT_EQ(rows(), 2);

    // The password is the installation's setting; the right one reads again.
    platform::setSetting("Database/Password", "altra");
    ParameterStore fromSetting(dm);
    EXPECT_EQ(fromSetting.readEntryValue("SezioneSegreta", "VoceRiservata", "def"), "def");
    platform::setSetting("Database/Password", "rvt8843");
    EXPECT_EQ(fromSetting.readEntryValue("SezioneSegreta", "VoceRiservata", "def"), "ValoreNascosto42");
}

TEST_F(Store, TamperedRowsAreRefused)
{
    ParameterStore store(dm);
    ASSERT_TRUE(store.writeEntryValue("Indirizzi", "Indirizzobanco1", "2"));
    ASSERT_TRUE(store.writeEntryValue("Indirizzi", "Indirizzobanco2", "1"));
    // Swapping two values in the file is noticed, not read as the other entry's value.
    sqlite(file, "CREATE TEMP TABLE s AS SELECT rowid AS r, VALUE AS v FROM Parametri;"
                 "UPDATE Parametri SET VALUE = (SELECT v FROM s WHERE r <> Parametri.rowid)");
    QString error;
    EXPECT_FALSE(store.read("Indirizzi", "Indirizzobanco1", nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(store.readEntryValue("Indirizzi", "Indirizzobanco2", "def"), "def");
}

TEST_F(Store, MissingStoreIsAnError)
{
    sqlite(file, "DROP TABLE Parametri");
    ParameterStore store(dm);
    QString error;
    EXPECT_FALSE(store.writeEntryValue("a", "b", "c", &error));
    EXPECT_FALSE(error.isEmpty());
    // The upgrade creates it again, empty.
    ASSERT_TRUE(AGGIORNA_STRUTTURA_DATABASE(dm));
    EXPECT_TRUE(store.writeEntryValue("a", "b", "c"));
    EXPECT_EQ(store.readEntryValue("a", "b", ""), "c");
}

// A store that cannot be read is an error the caller sees, not a silent default; a missing
// entry still gives the default.
TEST_F(Store, ReadFailuresAreReportedNotDefaulted)
{
    struct Case {
        const char* what;
        const char* sql;   // damage done to the file after one value was stored
    } cases[] = {
        {"table missing", "DROP TABLE Parametri"},
        {"row that does not decrypt", "UPDATE Parametri SET VALUE = X'00112233445566778899AABBCCDDEEFF0011223344'"},
        {"database error", nullptr},   // the file locked by another connection
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TDM local;
        local.setDatabaseFolder(testutil::freshDir(QString("fail_%1/DATABASX").arg(c.what)));
        ASSERT_TRUE(AGGIORNA_STRUTTURA_DATABASE(local));
        ParameterStore store(local);
        ASSERT_TRUE(store.writeEntryValue("CaratteristicheCelleRulli", "PortataCellePeso", "2000"));
        EXPECT_EQ(store.readEntry("CaratteristicheCelleRulli", "NumeroCellePeso", "4"), QString("4"));
        local.closeDatabase();
        if (c.sql)
            sqlite(local.databaseFile(), c.sql);
        dbtest::DatabaseLock lock(c.sql ? QString() : local.databaseFile());
        dbtest::noBusyWait(local.connectionName());
        ASSERT_TRUE(local.openDatabase());
        QString error;
        EXPECT_EQ(store.readEntry("CaratteristicheCelleRulli", "PortataCellePeso", "1000", &error), std::nullopt);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(store.lastError(), error);
        // An entry that was never stored is no longer "missing" either when the store
        // itself cannot be read.
        if (std::string(c.what) != "row that does not decrypt") {
            EXPECT_EQ(store.readEntry("CaratteristicheCelleRulli", "NumeroCellePeso", "4"), std::nullopt);
        }
    }
}

TEST_F(Store, CalibrationTableIntoMatrix)
{
    TDBTable& t = dm.TARATURA;
    ASSERT_TRUE(t.open());
    t.first();
    t.next();  // board channel 2
    ASSERT_TRUE(t.edit());
    t.fieldByName("P1").setAsFloat(1500.0);
    t.fieldByName("V1").setAsFloat(152.96);
    t.fieldByName("P10").setAsFloat(9000.0);
    t.fieldByName("V10").setAsFloat(917.43);
    t.fieldByName("P11").setAsFloat(1.0);  // beyond the ten pairs the matrix holds
    ASSERT_TRUE(t.post());
    t.close();

    double matrix[41][21];
    for (auto& row : matrix)
        for (double& v : row)
            v = -1.0;
    EXPECT_FALSE(sincronizzaTaratura_Matrice_Tabella(t, matrix));
    EXPECT_DOUBLE_EQ(matrix[2][1], 1500.0);
    EXPECT_DOUBLE_EQ(matrix[2][2], 152.96);
    EXPECT_DOUBLE_EQ(matrix[2][19], 9000.0);
    EXPECT_DOUBLE_EQ(matrix[2][20], 917.43);
    EXPECT_DOUBLE_EQ(matrix[1][1], 0.0);    // empty cells read 0
    EXPECT_DOUBLE_EQ(matrix[20][20], 0.0);
    EXPECT_DOUBLE_EQ(matrix[21][1], -1.0);  // rows beyond the table's keep their values
    EXPECT_DOUBLE_EQ(matrix[0][0], -1.0);
    EXPECT_TRUE(t.active());
    EXPECT_TRUE(t.eof());
}
