// The reference data of a new installation: the models and limits a fresh database gets
// (read back with the sqlite3 shell), never added over existing rows, and the constant
// lists of MCTC.INI written only where there is no such file.
#include "store/database.h"
#include "store/datiriferimento.h"
#include "store/dm.h"
#include "dbtestutil.h"

#include "platform/inifile.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using dbtest::sqlite;

namespace {

QString cartella(const char* nome)
{
    return testutil::freshDir(QString("datiriferimento_") + nome);
}

QString database(const QString& folder)
{
    TDM dm;
    dm.setDatabaseFolder(folder);
    QString error;
    EXPECT_TRUE(AGGIORNA_STRUTTURA_DATABASE(dm, &error)) << error.toStdString();
    return dm.databaseFile();
}

} // namespace

TEST(DatiRiferimento, FreshDatabaseGetsModelsOfEveryEditionAndTheCategoryLimits)
{
    const QString file = database(cartella("nuovo"));
    // Each model in each edition, with its kind and layout.
    EXPECT_EQ(sqlite(file, "SELECT COUNT(DISTINCT PAESE), MIN(PAESE), MAX(PAESE) FROM Tabella"), "5|0|4");
    const struct {
        const char* modello;
        const char* riga;   // TIPOPFR|TIPOSCHEDA|CLASSE|MODELLOSTAMPA|DESCRIZIONE
    } modelli[] = {
        {"K2353 RM", "1|0|1|K2353 RM|PROVAFRENI A RULLI"},
        {"K2358", "1|1|1|K2358|PROVAFRENI A RULLI"},
        {"K3340 JU", "1|0|1|K3340 JU|PROVAFRENI A RULLI"},
        {"K2261 RM", "0|1|1|K2261 RM|PROVAFRENI A PIASTRE"},
        {"J29K", "1|0|1|J29K|PROVAFRENI A RULLI"},
        {"J76", "0|1|1|J76|PROVAFRENI A PIASTRE"},
    };
    for (const auto& m : modelli)
        for (int paese = 0; paese < datiriferimento::kEdizioni; ++paese)
            EXPECT_EQ(sqlite(file, QString("SELECT TIPOPFR, TIPOSCHEDA, CLASSE, MODELLOSTAMPA, DESCRIZIONE FROM Tabella"
                                           " WHERE MODELLO = '%1' AND PAESE = %2").arg(m.modello).arg(paese)),
                      m.riga)
                << m.modello << " " << paese;
    // The kind agrees with the code's third character wherever the code says it.
    EXPECT_EQ(sqlite(file, "SELECT COUNT(*) FROM Tabella WHERE MODELLO LIKE 'K%' AND"
                           " TIPOPFR <> (CASE substr(MODELLO, 3, 1) WHEN '3' THEN 1 ELSE 0 END)"),
              "0");

    // The limits of the base edition, one light row per category.
    const struct {
        const char* categoria;
        const char* riga;   // service eff|imbalance|secondary|parking eff|imbalance|comb|pedal|lever|parking force
    } limiti[] = {
        {"M1", "50|30|25.0|16|50|0|500|0|400"},   {"M2", "50|30|25.0|16|50|0|700|0|600"},
        {"N1", "45|30|22.5|16|50|12|700|0|600"},  {"L1e", "40|0|0.0|0|0|0|350|200|0"},
        {"L2e", "40|0|0.0|16|50|0|350|200|400"},  {"L3e", "50|0|0.0|0|0|0|350|200|0"},
        {"L4e", "50|0|0.0|0|0|0|350|200|0"},      {"L5e", "50|0|0.0|16|50|0|350|200|400"},
        {"L6e", "40|0|0.0|16|50|0|350|200|400"},  {"L7e", "50|0|0.0|16|50|0|350|200|400"},
    };
    for (const auto& l : limiti)
        EXPECT_EQ(sqlite(file, QString("SELECT SOGLIAEFFSERVIZIO, SOGLIADISSSERVIZIO, printf('%.1f', SOGLIAEFFSOCCORSO),"
                                       " SOGLIAEFFFRENOSTAZ, SOGLIADISSFRENOSTAZ, SOGLIAEFFFRENOSTAZCOMB,"
                                       " SOGLIAFORZAPEDALE, SOGLIAFORZALEVA, SOGLIAFORZASTAZ FROM LIMITI"
                                       " WHERE CATEGORIA = '%1' AND PAESE = 0 AND PESANTE = 0").arg(l.categoria)),
                  l.riga)
            << l.categoria;
    // Every edition gets the same rows under its own country, so a bench of any country finds
    // its categories at the vehicle entry; the Serbian edition also the rows of the vehicles
    // first registered from 2017, one more per category.
    const int righe = static_cast<int>(datiriferimento::limiti().size());
    for (int paese = 0; paese < datiriferimento::kEdizioni; ++paese)
        EXPECT_EQ(sqlite(file, QString("SELECT SUM(IMMDOPO2012 = 0) || '|' || SUM(IMMDOPO2012 = 1) FROM LIMITI"
                                       " WHERE PAESE = %1").arg(paese)),
                  QString("%1|%2").arg(righe).arg(paese == 2 ? righe : 0))
            << paese;
    // The light and heavy categories, listed by the entry's type boxes.
    EXPECT_EQ(sqlite(file, "SELECT group_concat(CATEGORIA, ' ') FROM LIMITI WHERE PAESE = 0 AND PESANTE = 1"),
              "M2 M3 N2 N3 O3 O4");
    EXPECT_EQ(sqlite(file, "SELECT group_concat(CATEGORIA, ' ') FROM LIMITI WHERE PAESE = 0 AND PESANTE = 0"),
              "M1 M2 N1 O1 O2 L1e L2e L3e L4e L5e L6e L7e");
    // The Serbian rows from 2017: the newer values where they are stricter, the others kept.
    const struct {
        const char* categoria;
        const char* riga;   // service eff|imbalance|secondary|rear axle
    } nuovi[] = {{"M1", "58|30|29.0|0"}, {"N1", "50|30|25.0|0"}, {"L1e", "42|0|0.0|0"}, {"L3e", "50|0|0.0|0"},
                 {"L4e", "46|30|0.0|25"}, {"L5e", "44|0|0.0|0"},  {"L7e", "44|0|0.0|0"},  {"N3", "45|30|22.5|0"}};
    for (const auto& n : nuovi)
        EXPECT_EQ(sqlite(file, QString("SELECT SOGLIAEFFSERVIZIO, SOGLIADISSSERVIZIO, printf('%.1f', SOGLIAEFFSOCCORSO),"
                                       " SOGLIAASSEPOSTERIORE FROM LIMITI WHERE CATEGORIA = '%1' AND PAESE = 2"
                                       " AND IMMDOPO2012 = 1").arg(n.categoria)),
                  n.riga)
            << n.categoria;
    // Every category's description is an entry of the description lists the entry form
    // offers (trailers: the trailer list, to which the form adds "RIMORCHIO" and
    // "SEMIRIMORCHIO").
    for (const datiriferimento::Limite& l : datiriferimento::limiti()) {
        const QChar primo = QLatin1Char(l.categoria[0]);
        const QString lista = primo == 'L' ? "DescrizioneVeicolo_L" : primo == 'O' ? "DescrizioneVeicolo_O"
                                                                                    : "DescrizioneVeicolo_MN";
        bool trovata = primo == 'O' && QStringList{"RIMORCHIO", "SEMIRIMORCHIO"}.contains(l.descrizione);
        for (const datiriferimento::Lista& x : datiriferimento::liste())
            trovata = trovata || (lista == x.nome && x.voci.contains(l.descrizione));
        EXPECT_TRUE(trovata) << l.categoria;
    }
}

TEST(DatiRiferimento, ExistingRowsAreNeverAddedTo)
{
    const QString folder = cartella("esistente");
    const QString file = folder + "/" + kDatabaseFileName;
    sqlite(file, "CREATE TABLE Tabella (CODICE INTEGER PRIMARY KEY AUTOINCREMENT, DESCRIZIONE TEXT(20),"
                 " MODELLO TEXT(20), TIPOSCHEDA INTEGER, TIPOPFR INTEGER);"
                 "INSERT INTO Tabella (DESCRIZIONE, MODELLO, TIPOSCHEDA, TIPOPFR) VALUES ('Banco', 'K9999', 3, 1);"
                 "CREATE TABLE LIMITI (ID INTEGER PRIMARY KEY AUTOINCREMENT, CATEGORIA TEXT(50),"
                 " SOGLIAEFFSERVIZIO INTEGER);"
                 "INSERT INTO LIMITI (CATEGORIA, SOGLIAEFFSERVIZIO) VALUES ('M1', 61);");
    database(folder);
    EXPECT_EQ(sqlite(file, "SELECT COUNT(*), MODELLO FROM Tabella"), "1|K9999");
    EXPECT_EQ(sqlite(file, "SELECT COUNT(*), SOGLIAEFFSERVIZIO FROM LIMITI"), "1|61");
    // A second start of a fresh installation adds nothing either.
    const QString nuovo = database(cartella("dueavvii"));
    const QString prima = sqlite(nuovo, "SELECT COUNT(*) FROM Tabella") + sqlite(nuovo, "SELECT COUNT(*) FROM LIMITI");
    database(QFileInfo(nuovo).path());
    EXPECT_EQ(sqlite(nuovo, "SELECT COUNT(*) FROM Tabella") + sqlite(nuovo, "SELECT COUNT(*) FROM LIMITI"), prima);
}

TEST(DatiRiferimento, ListsAreWrittenOnlyWhereThereAreNone)
{
    const QString folder = cartella("liste");
    ASSERT_TRUE(datiriferimento::scriviListeSeMancanti(folder));
    const platform::IniFile ini(folder + "/MCTC.INI");
    for (const datiriferimento::Lista& l : datiriferimento::liste()) {
        ASSERT_EQ(ini.readInteger(l.nome, "NumeroCostanti", -1), l.voci.size()) << l.nome;
        for (qsizetype i = 0; i < l.voci.size(); ++i)
            EXPECT_EQ(ini.readString(l.nome, "C" + QString::number(i + 1)), l.voci[i]) << l.nome;
    }
    EXPECT_EQ(ini.readString("CategorieInternazionali", "C1"), "M1");

    // The network's own file, whatever the case of its name, is kept as it is.
    const QString altra = cartella("listerete");
    testutil::writeFile(altra + "/mctc.ini", "[CategorieInternazionali]\r\nNumeroCostanti=1\r\nC1=M1\r\n");
    ASSERT_TRUE(datiriferimento::scriviListeSeMancanti(altra));
    EXPECT_EQ(QDir(altra).entryList(QDir::Files), QStringList{"mctc.ini"});
    EXPECT_EQ(testutil::readFile(altra + "/mctc.ini"), "[CategorieInternazionali]\r\nNumeroCostanti=1\r\nC1=M1\r\n");
}
