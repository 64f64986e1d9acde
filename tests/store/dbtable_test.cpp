// The dataset the program walks its tables with, and the index check.
#include "store/database.h"
#include "store/dbtable.h"
#include "store/dm.h"
#include "dbtestutil.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

using dbtest::sqlite;

namespace {

// A data module on a fresh, upgraded data folder.
class DbTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = testutil::freshDir(QString("%1_%2/DATABASX").arg(info->test_suite_name(), info->name()));
        dm.setDatabaseFolder(folder);
        QString error;
        ASSERT_TRUE(AGGIORNA_STRUTTURA_DATABASE(dm, &error)) << error.toStdString();
        file = dm.databaseFile();
    }
    QString folder;
    QString file;
    TDM dm;
};

} // namespace

TEST_F(DbTable, FieldsConvertAndTextIsCutToItsSize)
{
    TDBTable& conf = dm.CONFIGURAZIONE;
    ASSERT_TRUE(conf.open());
    ASSERT_TRUE(conf.edit());
    EXPECT_TRUE(conf.fieldByName("CAP").setAsString("201001"));          // TEXT(5)
    EXPECT_TRUE(conf.fieldByName("baudrate").setAsInteger(57600));       // names without case
    EXPECT_TRUE(conf.fieldByName("RPM_OMOLOGAZIONE_SX").setAsString("145,5"));
    EXPECT_TRUE(conf.fieldByName("DEBUG").setAsBoolean(true));
    EXPECT_TRUE(conf.fieldByName("DATAULTVERIFICA").setValue(QDate(2026, 12, 13)));
    EXPECT_TRUE(conf.fieldByName("RAGIONESOCIALE").clear());            // required: '' not NULL
    EXPECT_TRUE(conf.post());

    EXPECT_EQ(sqlite(file, "SELECT CAP, BAUDRATE, RPM_OMOLOGAZIONE_SX, DEBUG, DATAULTVERIFICA, quote(RAGIONESOCIALE)"
                           " FROM Configurazione"),
              "20100|57600|145.5|1|2026-12-13|''");
    EXPECT_EQ(conf.fieldByName("CAP").asString(), "20100");
    EXPECT_EQ(conf.fieldByName("BAUDRATE").asString(), "57600");
    EXPECT_DOUBLE_EQ(conf.fieldByName("RPM_OMOLOGAZIONE_SX").asFloat(), 145.5);
    EXPECT_EQ(conf.fieldByName("RPM_OMOLOGAZIONE_SX").asInteger(), 146);
    EXPECT_EQ(conf.fieldByName("DEBUG").asString(), "True");
    EXPECT_TRUE(conf.fieldByName("DEBUG").asBoolean());
    EXPECT_EQ(conf.fieldByName("DATAULTVERIFICA").asDateTime().date(), QDate(2026, 12, 13));
    EXPECT_EQ(conf.fieldByName("VERSIONEMCTC").asInteger(), 200);
    // Empty cells and unknown columns read as empty values.
    EXPECT_EQ(conf.fieldByName("RAPPORTOVOLTMM").asFloat(), 0.0);
    EXPECT_FALSE(conf.fieldByName("DATASCADENZA").asDateTime().isValid());
    EXPECT_FALSE(conf.fieldByName("NOSUCHCOLUMN").isValid());
    EXPECT_EQ(conf.fieldByName("NOSUCHCOLUMN").asString(), "");
    // Writing outside edit mode is refused.
    EXPECT_FALSE(conf.fieldByName("CAP").setAsString("1"));

    // A date stored by another program as a day number is read the same way.
    sqlite(file, "UPDATE Configurazione SET DATASCADENZA = 46369.5");
    ASSERT_TRUE(conf.refresh());
    EXPECT_EQ(conf.fieldByName("DATASCADENZA").asDateTime(), QDateTime(QDate(2026, 12, 13), QTime(12, 0)));
}

TEST_F(DbTable, AppendEditCancelAndWalk)
{
    TDBTable& t = dm.RESPONSABILITECNICI;
    ASSERT_TRUE(t.open());
    EXPECT_TRUE(t.isEmpty());
    EXPECT_TRUE(t.eof());
    for (const char* name : {"Rossi", "Bianchi", "Verdi"}) {
        ASSERT_TRUE(t.append());
        t.fieldByName("TECNICO").setAsString(name);
        ASSERT_TRUE(t.post()) << t.lastError().toStdString();
        EXPECT_EQ(t.fieldByName("TECNICO").asString(), name);  // stays on the new row
    }
    EXPECT_EQ(t.fieldByName("ID").asInteger(), 3);

    // Moving with a pending edit posts it; cancel drops one.
    t.first();
    ASSERT_TRUE(t.edit());
    t.fieldByName("TECNICO").setAsString("Rossi Mario");
    t.next();
    ASSERT_TRUE(t.edit());
    t.fieldByName("TECNICO").setAsString("dropped");
    t.cancel();
    EXPECT_EQ(t.fieldByName("TECNICO").asString(), "Bianchi");

    QStringList walked;
    for (t.first(); !t.eof(); t.next())
        walked << t.fieldByName("TECNICO").asString();
    EXPECT_EQ(walked, QStringList({"Rossi Mario", "Bianchi", "Verdi"}));
    EXPECT_EQ(sqlite(file, "SELECT group_concat(TECNICO, ',') FROM responsabilitecnici"), "Rossi Mario,Bianchi,Verdi");

    EXPECT_TRUE(t.locate("tecnico", "verdi", true));
    EXPECT_EQ(t.recNo(), 3);
    EXPECT_FALSE(t.locate("TECNICO", "verdi"));
    EXPECT_EQ(t.recNo(), 3);
    EXPECT_TRUE(t.locate("ID", "2"));
    EXPECT_EQ(t.fieldByName("TECNICO").asString(), "Bianchi");

    // A missing table does not open.
    TDBTable missing(dm.connectionName(), "NonEsiste");
    EXPECT_FALSE(missing.open());
    EXPECT_FALSE(missing.lastError().isEmpty());
    EXPECT_FALSE(missing.active());
}

TEST_F(DbTable, FilterValuesAreBoundNeverPasted)
{
    // Only these rows: the reference models of a new installation go first.
    sqlite(file, "DELETE FROM Tabella; INSERT INTO Tabella (MODELLO, PAESE, TIPOSCHEDA) VALUES ('K2358 RM', 0, 3), ('K2358 RM', 1, 4),"
                 " ('K''Q', 0, 5), ('K3358', 0, 6)");
    TDBTable& t = dm.TABELLA;
    ASSERT_TRUE(t.open());
    EXPECT_EQ(t.recordCount(), 4);

    t.setFilter("PAESE = ?", {1});
    EXPECT_EQ(t.recordCount(), 4);  // not yet switched on
    t.setFiltered(true);
    ASSERT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.fieldByName("TIPOSCHEDA").asInteger(), 4);

    t.setFilter("PAESE = ? AND MODELLO = ?", {0, "K'Q"});
    ASSERT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.fieldByName("TIPOSCHEDA").asInteger(), 5);

    // A value that looks like SQL is only a value.
    t.setFilter("MODELLO = ?", {"x' OR '1'='1"});
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_TRUE(t.eof());

    t.setFilter("PAESE = :p", {0});
    EXPECT_TRUE(t.locate("MODELLO", "K3358"));
    EXPECT_EQ(t.fieldByName("TIPOSCHEDA").asInteger(), 6);

    t.setFiltered(false);
    EXPECT_EQ(t.recordCount(), 4);

    // A broken filter is an error, not a crash.
    t.setFilter("PAESE = = ?", {0});
    t.setFiltered(true);
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_FALSE(t.lastError().isEmpty());
}

TEST_F(DbTable, VerificaIndiceCreatesFindsAndOrders)
{
    sqlite(file, "INSERT INTO Language (FORMNAME, OBJECTNAME, PROPERTYNAME) VALUES"
                 " ('TFORMB', 'Label2', 'Caption'), ('TFORMA', 'Label9', 'Caption'), ('TFORMA', 'Label1', 'Caption')");
    TDBTable& t = dm.LANGUAGE;
    ASSERT_TRUE(t.open());

    const QString name = VerificaIndice(t, "FORMNAME;OBJECTNAME", 1);
    EXPECT_EQ(name, "LANGUAGE_FORMNAME_OBJECTNAME.IND");
    EXPECT_EQ(sqlite(file, "SELECT group_concat(name, ';') FROM pragma_index_info('LANGUAGE_FORMNAME_OBJECTNAME')"),
              "FORMNAME;OBJECTNAME");
    EXPECT_EQ(VerificaIndice(t, "FORMNAME;OBJECTNAME", 1), name);
    EXPECT_EQ(sqlite(file, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Language'"), "1");

    // The caller makes it the active index: rows come in its order.
    ASSERT_TRUE(t.setIndexName(name));
    QStringList order;
    for (t.first(); !t.eof(); t.next())
        order << t.fieldByName("OBJECTNAME").asString();
    EXPECT_EQ(order, QStringList({"Label1", "Label9", "Label2"}));

    // An index made by someone else on the same fields is found, not duplicated.
    sqlite(file, "CREATE INDEX MIO ON MESSAGETEXT (ITA)");
    EXPECT_EQ(VerificaIndice(dm.MESSAGETEXT, "ITA", 1), "MIO.IND");

    // No index to be had: an empty name, and the table runs without an active index.
    EXPECT_EQ(VerificaIndice(t, "FORMNAME", 0), "");
    EXPECT_EQ(t.indexName(), "");
    EXPECT_EQ(VerificaIndice(t, "NOSUCHFIELD", 1), "");
    EXPECT_EQ(VerificaIndice(t, "", 1), "");
    TDBTable missing(dm.connectionName(), "NonEsiste");
    EXPECT_EQ(VerificaIndice(missing, "ITA", 1), "");
    EXPECT_FALSE(t.setIndexName("NOSUCH.IND"));
}

TEST_F(DbTable, DataModulesAreIndependent)
{
    TDM other;
    other.setDatabaseFolder(folder + "/../DATABASY");
    ASSERT_TRUE(AGGIORNA_STRUTTURA_DATABASE(other));
    ASSERT_NE(other.connectionName(), dm.connectionName());
    ASSERT_TRUE(dm.CONFIGURAZIONE.open());
    ASSERT_TRUE(other.CONFIGURAZIONE.open());
    ASSERT_TRUE(other.CONFIGURAZIONE.edit());
    other.CONFIGURAZIONE.fieldByName("TIPOPFR").setAsString("K3358");
    ASSERT_TRUE(other.CONFIGURAZIONE.post());
    ASSERT_TRUE(dm.CONFIGURAZIONE.refresh());
    EXPECT_EQ(dm.CONFIGURAZIONE.fieldByName("TIPOPFR").asString(), "");
    EXPECT_EQ(other.CONFIGURAZIONE.fieldByName("TIPOPFR").asString(), "K3358");
}

// A row another connection deleted after this one read it: saving an edit of it stores
// nothing, and says so; the edit stays open, so the caller can cancel it.
TEST_F(DbTable, AnEditOfARowDeletedMeanwhileIsNotReportedAsSaved)
{
    ASSERT_TRUE(dm.CONFIGURAZIONE.open());
    ASSERT_FALSE(dm.CONFIGURAZIONE.eof());
    {
        QSqlQuery q(dm.database());
        ASSERT_TRUE(q.exec(QString("DELETE FROM \"%1\"").arg(dm.CONFIGURAZIONE.tableName())));
    }
    ASSERT_TRUE(dm.CONFIGURAZIONE.edit());
    dm.CONFIGURAZIONE.fieldByName("TIPOPFR").setAsString("K3358");
    EXPECT_FALSE(dm.CONFIGURAZIONE.post());
    EXPECT_TRUE(dm.CONFIGURAZIONE.lastError().contains("no longer in the table")) << dm.CONFIGURAZIONE.lastError().toStdString();
    dm.CONFIGURAZIONE.cancel();
    // A row that is there still saves, also with a value equal to the stored one.
    ASSERT_TRUE(dm.CONFIGURAZIONE.append());
    ASSERT_TRUE(dm.CONFIGURAZIONE.post()) << dm.CONFIGURAZIONE.lastError().toStdString();
    for (const char* valore : {"K3358", "K3358"}) {
        ASSERT_TRUE(dm.CONFIGURAZIONE.edit());
        dm.CONFIGURAZIONE.fieldByName("TIPOPFR").setAsString(valore);
        EXPECT_TRUE(dm.CONFIGURAZIONE.post()) << dm.CONFIGURAZIONE.lastError().toStdString();
    }
}
