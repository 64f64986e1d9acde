// Factory parameters of the tester models, read back from the parameter store.
#include "statodb.h"

#include "stato/valoridefault.h"

#include <QSqlQuery>

namespace {

// Loads the factory parameters of a tester model and reads them back as "section/entry=value"
// texts. The result depends on more than the model name, so each test first sets the configuration
// row and the program state p that it needs, then runs carica_valori_default, then compares what
// storeEntries() returns. One test pins a complete list, one walks a table of models, and two load
// twice over the same rows to see what a repeated or a broken-off load leaves behind. The store is
// shared within a test, so a case that expects entries to be absent has to start from an emptied
// one.
class ValoriDefault : public StatoDb {
protected:
    // Deletes the rows by plain SQL on the connection of the test database. A load replaces only
    // the entries it writes, so rows of an earlier model would otherwise stay and count as written
    // by the next one.
    void svuotaStore()
    {
        QSqlQuery q(db->dm.database());
        ASSERT_TRUE(q.exec("DELETE FROM Parametri"));
    }
};

} // namespace

// Compares the whole list, so a missing entry, an extra one or a different order fails as well as
// a wrong value. With reset false nothing outside the roller cell section may appear. Decimals are
// stored with a comma, as in "MoltiplicatoreFRENO=4,4".
TEST_F(ValoriDefault, K2353RmWithoutResetWritesItsEighteenCellEntries)
{
    ASSERT_TRUE(carica_valori_default(p, &configurazione(), db->store(), "K2353 RM", false));
    QStringList atteso;
    for (const char* e : {"TensioneCellePeso=5", "TensioneCelleFreno=5", "SensibilitaCellePeso=2",
                          "SensibilitaCelleFreno=2", "PortataCellePeso=1000", "PortataCelleFreno=300",
                          "NumeroCellePeso=4", "NumeroCelleFreno=1", "GuadagnoADCPeso=432", "GuadagnoADCFreno=432",
                          "FattoreCorrezzionePESO=1", "FattoreCorrezzioneFRENO=1", "MoltiplicatoreFRENO=4,4",
                          "NumeroValoriAzzeramento=5", "DiametroRulli=279", "DiametroRullini=50",
                          "NumeroForiRulli=24", "NumeroForiRullini=4"})
        atteso << QString("CaratteristicheCelleRulli/") + e;
    EXPECT_EQ(storeEntries(), atteso);
}

// Each row gives the inputs of one load and only the entries that tell its model family apart, so
// entries named in neither list are not checked.
TEST_F(ValoriDefault, ModelFamilies)
{
    const char* R = "CaratteristicheCelleRulli/";
    const char* T = "CaratteristicheCelleRulliAutocarro/";
    const char* P = "CaratteristicheCellePiastre/";
    const char* I = "CaratteristicheImpianto/";
    const char* A = "Indirizzi/";
    // A row's inputs come first, then its expectations. An entry in presenti must match with its
    // value; one in assenti must not exist with any value. Entries of the plant and address
    // sections are expected only in rows where reset is true.
    struct Caso {
        const char* modello;
        const char* serie;
        bool sospensioni;
        const char* firmware;
        bool motoriBloccati;
        const char* cartella;      // program folder under the test's home
        const char* tipoImpianto;
        bool reset;
        std::vector<QString> presenti;   // "section/entry=value"
        std::vector<QString> assenti;    // "section/entry"
    };
    // The section constants already end in "/", so e(R, "NUMEROBIT=16384") gives
    // "CaratteristicheCelleRulli/NUMEROBIT=16384". For assenti the second part is the bare entry
    // name.
    const auto e = [](const char* sez, const char* rest) { return QString(sez) + rest; };
    // Several rows repeat a model and change one input, to pin where the choice turns. K1340 gets
    // a brake gain of 25 with serial 19036 and 249 with 12345. K2240 RM7 has a weight gain of 830
    // at serial 15536 and 650 at 15537. K2253 RMY has one weight cell when the firmware text is
    // "rev8 NP" and four when it is "rev8". For K3353 the multiplier follows the name: 2,07 with
    // "-74.8", 1,65 with "-62" and 1,83 with neither.
    const std::vector<Caso> casi = {
        {"K1340", "19036", false, "", false, "prog", "", true,
         {e(R, "GuadagnoADCFreno=25"), e(R, "NumeroForiRullini=4"), e(R, "NUMEROBIT=16384"), e(R, "CanalePESO=SX")}, {}},
        {"K1340", "12345", false, "", false, "prog", "", true,
         {e(R, "GuadagnoADCFreno=249"), e(R, "NumeroForiRullini=2")}, {}},
        {"K1340 LD", "12345", false, "", false, "prog", "", false,
         {e(R, "GuadagnoADCFreno=249")}, {e(R, "NumeroForiRullini"), e(R, "NUMEROBIT"), e(R, "CanalePESO"), e(I, "Gain")}},
        {"J27", "19036", false, "", false, "prog", "", false, {e(R, "SensibilitaCelleFreno=0,6")}, {}},
        {"K2347 RM", "", false, "", false, "prog", "", false,
         {e(R, "GuadagnoADCPeso=799"), e(R, "DiametroRulli=250")}, {e(R, "NumeroForiRullini")}},
        {"K2358", "", true, "rev5e", false, "prog", "", false,
         {e(R, "SensibilitaCellePeso=1,5"), e(R, "NumeroCellePeso=2"), e(R, "NUMEROBIT=65536")}, {}},
        {"K2369", "", false, "rev5e", false, "prog", "", false,
         {e(R, "SensibilitaCellePeso=2"), e(R, "NumeroCellePeso=1")}, {}},
        {"K2358", "", false, "rev6", false, "prog", "", false, {e(R, "NumeroCellePeso=4")}, {}},
        {"J29", "", false, "", true, "prog", "", false,
         {e(R, "PortataCellePeso=1000"), e(R, "MoltiplicatoreFRENO=1,75")}, {}},
        {"J29K", "", false, "", false, "prog", "", false,
         {e(R, "PortataCellePeso=250"), e(R, "MoltiplicatoreFRENO=1,5")}, {}},
        {"K3353-74.8 LD", "", false, "", false, "prog", "", false, {e(T, "MoltiplicatoreFRENO=2,07")}, {e(T, "DiametroRulli")}},
        {"K3353-62 JU", "", false, "", false, "prog", "", false, {e(T, "MoltiplicatoreFRENO=1,65")}, {}},
        {"K3353 JU", "", false, "", false, "prog", "", false, {e(T, "MoltiplicatoreFRENO=1,83")}, {}},
        {"K3369", "", false, "", false, "prog", "", false,
         {e(T, "CalcoloPESO=T"), e(T, "DiametroRulli=252"), e(T, "NUMEROBIT=65536")}, {}},
        {"K3340 LD", "", false, "", false, "prog", "", true,
         {e(T, "INVERTIFRENI=T"), e(T, "SensibilitaCellePeso=0,9"), e(A, "Indirizzobanco2=1"), e(A, "Indirizzomotori=4")},
         {e(A, "Indirizzovuvived")}},
        {"K3340 JU", "", false, "", false, "prog", "", true,
         {e(A, "Indirizzobanco2=2"), e(A, "Indirizzomotori=2"), e(A, "Latolettura=SX")}, {}},
        {"K2253 RMY", "", false, "rev8 NP", false, "prog", "", false,
         {e(P, "NumeroCellePeso=1"), e(P, "NumeroCelleFreno=1"), e(P, "GuadagnoADCPeso=437"), e(P, "GuadagnoADCFreno=404")}, {}},
        {"K2253 RMY", "", false, "rev8", false, "prog", "", false,
         {e(P, "NumeroCellePeso=4"), e(P, "GuadagnoADCFreno=1434"), e(P, "TriggerPeso=15")}, {}},
        {"K2253 RM", "", false, "NP", false, "prog", "", true,
         {e(A, "Indirizzovuvived=71"), e(A, "IndirizzopiastreDX=74")}, {}},
        {"K2240 RM7", "15536", false, "", false, "prog", "", false, {e(P, "GuadagnoADCPeso=830")}, {}},
        {"K2240 RM7", "15537", false, "", false, "prog", "", false, {e(P, "GuadagnoADCPeso=650")}, {}},
        {"K2240 LD", "", false, "", false, "Peltrix/prog", "", true,
         {e(P, "GuadagnoADCPeso=830"), e(A, "Indirizzovuvived=71"), e(A, "IndirizzopiastreSX=72"),
          e(A, "IndirizzopiastreCX=73"), e(A, "IndirizzopiastreDX=74")}, {}},
        {"K2240 RM", "", false, "", false, "prog", "", true, {e(P, "GuadagnoADCPeso=650")}, {e(A, "Indirizzovuvived")}},
        {"J79", "", false, "", false, "prog", "", false, {e(P, "TriggerPeso=25"), e(P, "TensioneCellePeso=12")}, {}},
        {"K2240 RM7/6", "", false, "", false, "prog", "", true,
         {e(P, "GuadagnoADCPeso=830"), e(I, "Vuvived6=1"), e(I, "Vuvived7=-1"), e(A, "Indirizzovuvived=71"),
          e(A, "IndirizzopiastreCX=71")}, {}},
        {"K3240", "", false, "", false, "prog", "", true,
         {e(P, "TriggerFreno=50"), e(P, "SensibilitaCelleFreno=0,8"), e(A, "IndirizzopiastreCX=73")}, {}},
        {"K3258", "", false, "", false, "prog", "", true,
         {e(P, "TriggerPeso=100"), e(P, "SensibilitaCellePeso=1,8"), e(I, "Vuvived1=1"), e(I, "Vuvived10=1")}, {}},
        {"K1253 RM", "", false, "", false, "prog", "MOTO", true,
         {e(I, "Vuvived1=1"), e(I, "Vuvived2=-1"), e(I, "Vuvived3=1"), e(I, "Vuvived4=-1"), e(I, "Vuvived5=-1")}, {}},
        {"K2261 RM", "", false, "", false, "prog", "MOTO", true,
         {e(I, "Vuvived2=1"), e(I, "Vuvived6=1"), e(I, "Vuvived7=-1")}, {e(A, "Indirizzovuvived")}},
        {"X999", "", false, "", false, "prog", "AUTO", true,
         {e(I, "TriggerPedalometro=5"), e(I, "ritardoMotori=1100"), e(I, "CorrCH8=1"), e(I, "Vuvived4=1"),
          e(I, "Vuvived5=-1"), e(A, "Indirizzobanco1=2"), e(A, "Indirizzomotori=4")},
         {e(I, "CorrCH9"), e(R, "TensioneCellePeso"), e(T, "TensioneCellePeso"), e(P, "TensioneCellePeso")}},
    };
    for (const Caso& c : casi) {
        // Models repeat in the table, so the trace adds serial, firmware and folder to tell which
        // row failed.
        SCOPED_TRACE(std::string(c.modello) + " " + c.serie + " " + c.firmware + " " + c.cartella);
        // Without this the K1340 row before it would leave NumeroForiRullini=2 in the store, and
        // the K1340 LD row, which expects that entry to be absent, would fail.
        svuotaStore();
        // All four fields are given for every row, blanks and false included, so that nothing
        // carries over: J29 runs with motoriBloccati true and the J29K row after it needs false.
        config({{"NUMSERIE", c.serie}, {"PROVA_SOSPENSIONI_PRESENTE", c.sospensioni}, {"VERFIRMWARE", c.firmware},
                {"MOTORIBLOCCATIDREVAN", c.motoriBloccati}});
        // Only the path text is set, and this test creates no such folder. The row with a
        // two-level folder checks that the path itself takes part in the choice.
        p.EXE_DIR = db->home + "/" + c.cartella;
        p.TIPOIMPIANTO = c.tipoImpianto;
        ASSERT_TRUE(carica_valori_default(p, &configurazione(), db->store(), c.modello, c.reset));
        const QStringList scritte = storeEntries();
        // Inside this loop p is the expected text and hides the program state of the same name.
        for (const QString& p : c.presenti)
            EXPECT_TRUE(scritte.contains(p)) << p.toStdString();
        // The "=" closes the entry name. Without it a search for DiametroRulli would also match
        // "DiametroRullini=50".
        for (const QString& a : c.assenti)
            for (const QString& s : scritte)
                EXPECT_FALSE(s.startsWith(a + "=")) << s.toStdString();
    }
}

// The exact total of 49 rows catches an entry stored twice or left out, which the lists of the
// model table cannot show.
TEST_F(ValoriDefault, ResetWritesEveryGeneralEntryOnce)
{
    p.TIPOIMPIANTO = "AUTO";
    ASSERT_TRUE(carica_valori_default(p, &configurazione(), db->store(), "K2340 GW", true));
    const QStringList scritte = storeEntries();
    // RO4 (17 cell entries), 6 + 8 general, 10 plates, 8 addresses: each stored once.
    EXPECT_EQ(scritte.size(), 17 + 14 + 10 + 8);
    // The count says nothing about values, so one address is checked too; the K3340 LD row above
    // expects 1 for the same entry.
    EXPECT_TRUE(scritte.contains("Indirizzi/Indirizzobanco2=2"));
    // Writing the same model again replaces the values and adds no row.
    ASSERT_TRUE(carica_valori_default(p, &configurazione(), db->store(), "K2340 GW", true));
    EXPECT_EQ(storeEntries().size(), scritte.size());
}

// A write the store refuses ends the writing there: the entries before it have the new
// model's values, those after it keep the old model's, and the result says why.
TEST_F(ValoriDefault, AWriteTheStoreRefusesEndsTheWriting)
{
    // The first load has to fill the store, because the trigger below fires on updates only and
    // would let the inserts into an empty table pass.
    p.TIPOIMPIANTO = "AUTO";
    ASSERT_TRUE(carica_valori_default(p, &configurazione(), db->store(), "K2340 GW", true));
    // The third row stored (SensibilitaCellePeso) can no longer be changed.
    QSqlQuery q(db->dm.database());
    // RAISE(ABORT) undoes just the statement that fired it, so the two rows already updated keep
    // their new values.
    ASSERT_TRUE(q.exec("CREATE TRIGGER blocca BEFORE UPDATE ON Parametri WHEN OLD.rowid = 3 "
                       "BEGIN SELECT RAISE(ABORT, 'riga bloccata'); END"));
    // K2353 RM is chosen because its values differ from those stored by the first load, which
    // makes the point where the writing ended visible.
    const EsitoParametri e = carica_valori_default(p, &configurazione(), db->store(), "K2353 RM", true);
    EXPECT_FALSE(e.ok);
    EXPECT_TRUE(e.errore.startsWith("Errore parametri: ")) << e.errore.toStdString();
    const QStringList scritte = storeEntries();
    const char* R = "CaratteristicheCelleRulli/";
    // The full list for K2353 RM above has SensibilitaCellePeso=2, GuadagnoADCPeso=432 and
    // DiametroRulli=279. Finding 1, 799 and 250 instead shows that the refused entry and the later
    // ones were not touched.
    for (const char* atteso : {"TensioneCellePeso=5", "TensioneCelleFreno=5", "SensibilitaCellePeso=1",
                               "GuadagnoADCPeso=799", "DiametroRulli=250"})
        EXPECT_TRUE(scritte.contains(QString(R) + atteso)) << atteso;
    // An address entry from the first load is still there, so a reset does not empty the store
    // before it writes.
    EXPECT_TRUE(scritte.contains("Indirizzi/Indirizzobanco2=2"));
}

// The whole text has to match: a trailing space is not trimmed and an empty serial is not listed.
// Serial 19036, which changes the gain of K1340 above, is not in this list, so the two choices are
// separate.
TEST(ModelloQRV, ListedSerialsOnly)
{
    EXPECT_TRUE(modelloQRV("16069"));
    EXPECT_TRUE(modelloQRV("17136"));
    EXPECT_FALSE(modelloQRV("16069 "));
    EXPECT_FALSE(modelloQRV(""));
    EXPECT_FALSE(modelloQRV("19036"));
}
