// The end-of-test files: signed delivery verified with openssl, the clean-up only after a
// delivery that succeeded, the link type and key of each mode, the alternate source's
// unsigned copies, refused names; and the decision lists of the four keys.

#include "firmachiave.h"
#include "referti_fixture.h"
#include "provacomune/consegna.h"
#include "rollertest/fileserbia.h"
#include "rollertest/tastifineprova.h"
#include "rollertest/tastiserbia.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/inifile.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>

#include <functional>

#include <gtest/gtest.h>

namespace {

using referti::RefertoFinto;

// Sorted by name so that results can be compared with literal lists. A folder that does not exist
// also gives an empty list, so tests that care about the difference check exists() as well.
QStringList file(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

// openssl's verdict on the signature line of a delivered file (its output when it fails).
::testing::AssertionResult firmaVerificata(const QByteArray& bytes)
{
    // An empty string means the signature verified; any text becomes the failure message.
    const QString errore = firmatest::verificaConOpenssl(bytes);
    if (!errore.isEmpty())
        return ::testing::AssertionFailure() << errore.toStdString();
    return ::testing::AssertionSuccess();
}

// Each test gets its own work, input and output folders, a booking and a vehicle file, then drives
// the delivery through consegna(). The members are declared in dependency order: the clock before
// the scope that installs it, and prova before the writer built from its data.
class Consegna : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs without a signing
        // key.
        ASSERT_FALSE(firmatest::chiave().xml.isEmpty());
        TPROGRAMMA& p = *prova.programma;
        // The returned path is the booking file. Whether it still exists is how the tests tell a
        // completed delivery from one that stopped.
        prenotazione = referti::preparaConsegna(p, imp);
        // This identity and date differ from what the lookup returns (11111 or 22222, 15032021),
        // so a file signed with the fields held before shows it in its last bytes.
        p.IDChiave = "00000";
        p.DATAREGCHIAVE = "01012019";
        // Distinct from OM1234, the number expected for a car, so the tests can see which approval
        // number was chosen.
        imp.OMOLOGAZIONE2R = "OM2R";
        imp.OMOLOGAZIONE34R = "OM34R";
        testutil::writeFile(imp.CARTELLALAVORO + "/AB123CD.ACC", "[DatiVeicolo]\r\n");
    }

    // Builds a new delivery on each call, so changes a test makes to imp or chiaveRete between
    // calls are in force for the next one. The lookup stands in for the key table: it fills
    // identity and date and returns true when a current key exists.
    TCONSEGNA consegna()
    {
        return TCONSEGNA(*prova.programma, scrittore, imp, referto, [this](const QString& om, const QString& coll,
                                                                           QString& id, QString& data) {
            ricerche << om + "/" + coll;
            // Without a network key the lookup refuses RETE but still answers for the direct link,
            // which is what lets the fallback be tested.
            if (coll == "RETE" && !chiaveRete)
                return false;
            // One identity for each link, so the key that was used can be read back from the
            // program fields or the file.
            id = coll == "RETE" ? "22222" : "11111";
            data = "15032021";
            return true;
        });
    }

    platform::ManualClock orologio;
    platform::ScopedClock usa{orologio};
    platform::DialogScript dialoghi;
    referti::Prova prova;
    TSCRITTOREREFERTI scrittore{*prova.programma, *prova.risultati, prova.dati};
    TIMPOSTAZIONICONSEGNA imp;
    RefertoFinto referto;
    // Each lookup as "approval number/link", in the order asked.
    QStringList ricerche;
    bool chiaveRete = false;
    QString prenotazione;
};

TEST_F(Consegna, SignedDeliveryVerifiesAndCleansUpAfterTheCopy)
{
    ASSERT_TRUE(testutil::haveProgram("openssl"));
    consegna().fileUscita(true);
    const TPROGRAMMA& p = *prova.programma;
    // An official file is named after the protocol number, not after the plate.
    const QString consegnato = p.MCTC_DIR_OUT_PFR + "/PR000123.PFR";
    const QByteArray bytes = testutil::readFile(consegnato);
    ASSERT_FALSE(bytes.isEmpty());
    // The signature line ends with the key's identity, its date, the link digit and the approval
    // number, with nothing between them: 11111, 15032021, 3, OM1234. The literals are kept apart
    // to show the fields.
    EXPECT_TRUE(bytes.endsWith("11111" "15032021" "3" "OM1234\r\n"));
    EXPECT_TRUE(firmaVerificata(bytes));
    // Consumed booking, work copy gone, the archive holds the unsigned file and the vehicle file.
    EXPECT_FALSE(QFile::exists(prenotazione));
    EXPECT_FALSE(QFile::exists(imp.CARTELLALAVORO + "/REFERTO.PFR"));
    // The vehicle file has moved here from the work folder, and the report has taken the plate as
    // its name.
    EXPECT_EQ(file(imp.CARTELLALAVORO + "/ARCHIVIO"), (QStringList{"AB123CD.ACC", "AB123CD.PFR"}));
    // Checksum= opens the signature line, so its absence shows that the archive copy was made
    // without the signature the delivered file carries.
    EXPECT_FALSE(testutil::readFile(imp.CARTELLALAVORO + "/ARCHIVIO/AB123CD.PFR").contains("Checksum="));
    EXPECT_TRUE(dialoghi.texts().isEmpty());
}

TEST_F(Consegna, FailedSignatureDeliversNothingAndKeepsEveryFile)
{
    // Without a private key the signing step fails. Booking and work copy must both survive,
    // because the clean-up belongs after a successful copy; doing it earlier would lose the test's
    // only files.
    prova.programma->PRIVATEKEY.clear();
    consegna().fileUscita(true);
    EXPECT_TRUE(file(prova.programma->MCTC_DIR_OUT_PFR).isEmpty());
    EXPECT_TRUE(QFile::exists(prenotazione));
    EXPECT_TRUE(QFile::exists(imp.CARTELLALAVORO + "/REFERTO.PFR"));
    EXPECT_EQ(dialoghi.texts(), QStringList{"Impossibile salvare il referto del provafreni\nChiave di firma non configurata"});
}

TEST_F(Consegna, AnExpiredOrEmptyKeyIdentityIsNeverUsed)
{
    // No current key in the table: the identity held before (a key since expired) is not
    // used, so nothing is signed and nothing delivered.
    auto c = TCONSEGNA(*prova.programma, scrittore, imp, referto, {});
    c.fileUscita(true);
    EXPECT_TRUE(prova.programma->IDChiave.isEmpty());
    EXPECT_EQ(dialoghi.texts(),
              QStringList{"Impossibile salvare il referto del provafreni\nidentificativo della chiave non di 5 cifre"});
    EXPECT_TRUE(file(prova.programma->MCTC_DIR_OUT_PFR).isEmpty());
    EXPECT_TRUE(QFile::exists(prenotazione));
}

// The link digit and the key must change together: 3 goes with the direct key 11111, 4 with the
// network key 22222.
TEST_F(Consegna, LinkTypeAndKeyOfEachMode)
{
    struct Caso {
        const char* modo;
        bool chiaveRete;
        const char* tipo;
        const char* id;
    };
    // Network mode without a network key falls back to the direct one, the mode is read without
    // regard to case, and direct mode ignores a network key even when there is one.
    const Caso casi[] = {{"RETE", false, "3", "11111"}, {"rete", true, "4", "22222"}, {"DIR", true, "3", "11111"}};
    for (const Caso& c : casi) {
        imp.MODALITAMCTC = c.modo;
        chiaveRete = c.chiaveRete;
        consegna().omologazioneEChiave();
        EXPECT_EQ(prova.programma->TIPOCOLLEGAMENTO, c.tipo) << c.modo;
        EXPECT_EQ(prova.programma->IDChiave, c.id) << c.modo;
    }
}

// The motorcycle approval numbers depend on wheels and plant together. Two wheels take OM2R on a
// car plant but keep OM1234 on a motorcycle plant, while three or four wheels of category MOTO
// take OM34R on either.
TEST_F(Consegna, ApprovalNumberByWheelsAndPlant)
{
    VEICOLO& v = prova.programma->VEICOLOINESAME;
    struct Caso {
        int ruote;
        const char* categoria;
        const char* impianto;
        const char* atteso;
    };
    const Caso casi[] = {{2, "MOTO", "AUTO", "OM2R"}, {2, "MOTO", "MOTO", "OM1234"}, {3, "MOTO", "MOTO", "OM34R"},
                         {4, "MOTO", "AUTO", "OM34R"}, {4, "AUTO", "AUTO", "OM1234"}};
    for (const Caso& c : casi) {
        v.NRUOTE = static_cast<quint8>(c.ruote);
        v.CATEGORIA = c.categoria;
        prova.programma->TIPOIMPIANTO = c.impianto;
        // The rows share one program state, so the number has to be worked out afresh on each
        // call: the first row leaves OM2R behind and the second expects OM1234.
        consegna().omologazioneEChiave();
        EXPECT_EQ(prova.programma->OMOLOGAZIONE, c.atteso) << c.ruote << c.categoria << c.impianto;
    }
}

TEST_F(Consegna, AlternateSourceCopiesUnsignedAndArchivesNothing)
{
    // Country 3 selects the alternate vehicle source. With both extra tests enabled, three files
    // leave under the protocol name, told apart by one-letter extensions.
    imp.PAESE = 3;
    imp.PROVASOSATTIVA = true;
    imp.PROVADERATTIVA = true;
    consegna().fileUscita(true);
    const QString out = prova.programma->MCTC_DIR_OUT_PFR;
    EXPECT_EQ(file(out), (QStringList{"PR000123.F", "PR000123.R", "PR000123.S"}));
    for (const QString& f : file(out))
        EXPECT_FALSE(testutil::readFile(out + "/" + f).contains("Checksum=")) << f.toStdString();
    // exists() rather than an empty list, because the archive folder itself must not be made.
    EXPECT_FALSE(QDir(imp.CARTELLALAVORO + "/ARCHIVIO").exists());
    EXPECT_TRUE(referto.pdfs.isEmpty());
    // This source's booking lies in the input folder and stays there after the delivery.
    EXPECT_TRUE(QFile::exists(prova.programma->MCTC_DIR_IN_PFR + "/PR000123.CG"));
}

TEST_F(Consegna, NamesFromOutsideAreRefusedBeforeAnyFile)
{
    // One name climbs out of the folder, one holds a path separator and one a control character.
    // The bad part is in the plate or in the protocol, so both have to be checked before a path is
    // built from them.
    const std::pair<QString, QString> casi[] = {{"../x", "PR000123"}, {"AB123CD", "PR/000123"}, {"AB\r123", "P1"}};
    for (const auto& [targa, protocollo] : casi) {
        prova.programma->VEICOLOINESAME.TARGA = targa;
        prova.programma->PROTOCOLLO = protocollo;
        dialoghi.clear();
        consegna().fileUscita(true);
        consegna().archivia();
        // The vehicle file from SetUp is alone in the work folder, so not even REFERTO.PFR was
        // written before the refusal.
        EXPECT_EQ(file(imp.CARTELLALAVORO), QStringList{"AB123CD.ACC"}) << targa.toStdString();
        EXPECT_TRUE(file(prova.programma->MCTC_DIR_OUT_PFR).isEmpty());
        EXPECT_TRUE(QFile::exists(prenotazione));
        EXPECT_FALSE(QDir(imp.CARTELLALAVORO + "/ARCHIVIO").exists());
        // One message from F4's call and one from F2's: each entry point checks the names itself.
        EXPECT_EQ(dialoghi.texts().size(), 2) << targa.toStdString();
    }
}

// F2 delivers just as F4 does and also makes the PDF, which is written straight into the archive
// under the plate.
TEST_F(Consegna, ArchiveKeyMakesThePdfAndDelivers)
{
    consegna().archivia();
    EXPECT_EQ(referto.pdfs, QStringList{imp.CARTELLALAVORO + "/ARCHIVIO/AB123CD.PDF"});
    EXPECT_EQ(file(imp.CARTELLALAVORO + "/ARCHIVIO"), (QStringList{"AB123CD.ACC", "AB123CD.PDF", "AB123CD.PFR"}));
    EXPECT_TRUE(QFile::exists(prova.programma->MCTC_DIR_OUT_PFR + "/PR000123.PFR"));
    // An empty plate only makes the archive folder.
    prova.programma->VEICOLOINESAME.TARGA.clear();
    const QString archivio = imp.CARTELLALAVORO + "/ARCHIVIO";
    // Clearing away the first call's archive makes the folder found below the work of the second
    // call, the one with the empty plate.
    QDir(archivio).removeRecursively();
    consegna().archivia();
    EXPECT_TRUE(QDir(archivio).exists());
    EXPECT_TRUE(file(archivio).isEmpty());
}

TEST_F(Consegna, AFreeTestIsArchivedAndDeliveredUnderItsPlate)
{
    // With no protocol number the plate names the delivered file as well. The file is still
    // signed, but the booking in the folder belongs to no protocol of this test and must stay.
    prova.programma->PROTOCOLLO.clear();
    consegna().archivia();
    EXPECT_TRUE(dialoghi.texts().isEmpty()) << dialoghi.texts().join("|").toStdString();
    EXPECT_EQ(referto.pdfs, QStringList{imp.CARTELLALAVORO + "/ARCHIVIO/AB123CD.PDF"});
    EXPECT_EQ(file(imp.CARTELLALAVORO + "/ARCHIVIO"), (QStringList{"AB123CD.ACC", "AB123CD.PDF", "AB123CD.PFR"}));
    EXPECT_EQ(file(prova.programma->MCTC_DIR_OUT_PFR), QStringList{"AB123CD.PFR"});
    EXPECT_TRUE(testutil::readFile(prova.programma->MCTC_DIR_OUT_PFR + "/AB123CD.PFR").contains("Checksum="));
    EXPECT_TRUE(QFile::exists(prenotazione));   // no booking of its own: none consumed
}

TEST_F(Consegna, AMissingOutputFolderIsShownAndKeepsEveryFile)
{
    const QString uscita = prova.programma->MCTC_DIR_OUT_PFR;
    // The folder is removed, not just emptied, so the copy has nowhere to go. The same message is
    // expected from both keys.
    ASSERT_TRUE(QDir(uscita).removeRecursively());
    // Both passes use the same booking and files. That works because a failed delivery consumes
    // nothing, so the second pass starts with all it needs.
    for (const bool tastoF4 : {false, true}) {
        SCOPED_TRACE(tastoF4);
        dialoghi.clear();
        if (tastoF4)
            consegna().fileUscita(true);
        else
            consegna().archivia();
        EXPECT_EQ(dialoghi.texts(),
                  QStringList{"Impossibile salvare il referto del provafreni\nCartella di uscita non trovata: " + uscita});
        EXPECT_TRUE(QFile::exists(prenotazione));
        EXPECT_TRUE(QFile::exists(imp.CARTELLALAVORO + "/REFERTO.PFR"));
        // The work copy is kept without a signature line, as it was before the attempt.
        EXPECT_FALSE(testutil::readFile(imp.CARTELLALAVORO + "/REFERTO.PFR").contains("Checksum="));
    }
}

TEST_F(Consegna, AValueTheFileCannotHoldStopsBeforeAnythingIsWritten)
{
    // The tab cannot be stored in the file's Operatore line. The check has to come before the
    // first write, since F2, F3 and F4 would otherwise leave a partial set of files, a PDF or a
    // printed page behind.
    prova.programma->VEICOLOINESAME.OPERATORE = "Ver\tdi";
    const struct {
        const char* nome;
        std::function<void(TCONSEGNA&)> tasto;
    } tasti[] = {{"F2", [](TCONSEGNA& c) { c.archivia(); }},
                 {"F3", [](TCONSEGNA& c) { c.stampa(); }},
                 {"F4", [](TCONSEGNA& c) { c.fileUscita(true); }}};
    for (const auto& t : tasti) {
        SCOPED_TRACE(t.nome);
        dialoghi.clear();
        auto c = consegna();
        t.tasto(c);
        // Fatal, because the next lines read the first message by index.
        ASSERT_EQ(dialoghi.texts().size(), 1);
        EXPECT_TRUE(dialoghi.texts()[0].startsWith("Impossibile salvare il referto del provafreni\n"));
        EXPECT_TRUE(dialoghi.texts()[0].contains("Operatore")) << dialoghi.texts()[0].toStdString();
        EXPECT_EQ(file(imp.CARTELLALAVORO), QStringList{"AB123CD.ACC"});
        // Holds whether or not the archive folder was made; what matters is that no file reached
        // it.
        EXPECT_TRUE(file(imp.CARTELLALAVORO + "/ARCHIVIO").isEmpty());
        EXPECT_TRUE(file(prova.programma->MCTC_DIR_OUT_PFR).isEmpty());
        EXPECT_TRUE(QFile::exists(prenotazione));
        EXPECT_TRUE(referto.pdfs.isEmpty());
        EXPECT_EQ(referto.stampe, 0);
    }
}

TEST_F(Consegna, TheFileNamesTheLinkItIsSignedFor)
{
    // Network mode without a current network key falls back to the direct key: the file
    // says so, as its signature does.
    const struct {
        const char* modo;
        bool chiaveRete;
        // The trailing line break belongs to the comparison, so the whole value must match and not
        // just its beginning.
        const char* riga;
        const char* cifra;
    } casi[] = {{"RETE", false, "TipoCollegamento=DIR\r\n", "3"},
                {"RETE", true, "TipoCollegamento=RETE\r\n", "4"},
                {"DIR", true, "TipoCollegamento=DIR\r\n", "3"}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.modo);
        imp.MODALITAMCTC = c.modo;
        chiaveRete = c.chiaveRete;
        // The delivery of the previous pass consumed the booking, so it is written again for each
        // case.
        testutil::writeFile(prenotazione, "[DatiVeicolo]\r\n");
        consegna().fileUscita(true);
        const QByteArray bytes = testutil::readFile(prova.programma->MCTC_DIR_OUT_PFR + "/PR000123.PFR");
        EXPECT_TRUE(bytes.contains(c.riga)) << bytes.toStdString();
        const qsizetype firma = bytes.lastIndexOf("Checksum=");
        ASSERT_GT(firma, 0);
        // Steps over "Checksum=" (9 characters), the 172 characters of the signature, the key
        // identity (5) and its date (8); the next character is the link digit. It must agree with
        // the TipoCollegamento line in the body of the same file.
        EXPECT_EQ(bytes.mid(firma + 9 + 172 + 5 + 8, 1), QByteArray(c.cifra));
    }
}

TEST_F(Consegna, TheReportGetsTheRunsGraphStore)
{
    auto c = consegna();
    c.archivia();
    // Until impostaGrafici is called, the report is made without a graph store and gets a null
    // pointer.
    EXPECT_EQ(referto.grafici, nullptr);
    const auto dati = std::make_unique<telencodatigrafico>();
    tindicielencodatigrafico indici{};
    // The report receives the addresses of these very objects, not copies, so they must stay alive
    // for as long as c may make a report.
    c.impostaGrafici(*dati, indici);
    c.archivia();
    EXPECT_EQ(referto.grafici, dati.get());
    EXPECT_EQ(referto.indiciGrafici, &indici);
}

TEST_F(Consegna, UnofficialTestWritesOnlyWhenTheSettingAsks)
{
    // The false argument marks an unofficial test. Without the setting nothing is written at all,
    // not even the work copy.
    consegna().fileUscita(false);
    EXPECT_TRUE(file(prova.programma->MCTC_DIR_OUT_PFR).isEmpty());
    EXPECT_FALSE(QFile::exists(imp.CARTELLALAVORO + "/REFERTO.PFR"));
    testutil::writeFile(platform::dataFolder() + "/Tarvisk.ini", "[Impostazione]\r\ngeneraFile=T\r\n");
    // The signing fields as they stand: without a link type nothing is signed and the file stays.
    consegna().fileUscita(false);
    EXPECT_TRUE(file(prova.programma->MCTC_DIR_OUT_PFR).isEmpty());
    EXPECT_TRUE(QFile::exists(imp.CARTELLALAVORO + "/REFERTO.PFR"));
    EXPECT_EQ(dialoghi.texts(), QStringList{"Impossibile salvare il referto del provafreni\ntipo collegamento non valido"});
    // The link type alone was missing. This path makes no key lookup, so the identity and date
    // from SetUp are used as they stand, and the file goes out under the plate although a protocol
    // number is set.
    prova.programma->TIPOCOLLEGAMENTO = "3";
    consegna().fileUscita(false);
    // Removed before the last checks, so the setting does not outlast this test when one of them
    // fails.
    QFile::remove(platform::dataFolder() + "/Tarvisk.ini");
    EXPECT_EQ(file(prova.programma->MCTC_DIR_OUT_PFR), QStringList{"AB123CD.PFR"});
    EXPECT_FALSE(QFile::exists(imp.CARTELLALAVORO + "/REFERTO.PFR"));
}

// ---- the Serbian edition ----

TEST_F(Consegna, SerbianFileNamesItsBrandAndTheModelOfItsCountryAndIsDeliveredSigned)
{
    ASSERT_TRUE(testutil::haveProgram("openssl"));
    struct Caso {
        const char* nome;
        std::optional<QString> modelloPaese;   // none: the country has no row of the model
        const char* tipo;
    };
    // A row found for the country is written as it stands, even when its print name is blank. Only
    // when there is no row (std::nullopt) does the configured model RB4000 appear.
    const Caso casi[] = {{"the country's row", "RB 4000 Srbija", "Tipo=RB 4000 Srbija"},
                         {"the country's row without a print name", "", "Tipo="},
                         {"a model listed only for another country", std::nullopt, "Tipo=RB4000"}};
    // The brand line is expected even with this flag off.
    prova.programma->PROGRAMMABRENVIK = false;
    // Configured for the alternate vehicle source: this edition delivers the network's file.
    imp.PAESE = 3;
    for (const Caso& c : casi) {
        prova.dati.MODELLOSTAMPAPAESE = c.modelloPaese;
        // Each pass delivers and so consumes the booking; the next one needs a new file.
        testutil::writeFile(prenotazione, "[DatiVeicolo]\r\nTarga=AB123CD\r\n");
        TSCRITTOREREFERTISERBIA serbo(*prova.programma, *prova.risultati, prova.dati);
        TCONSEGNASERBIA(*prova.programma, serbo, imp, referto, [](const QString&, const QString& coll, QString& id,
                                                                  QString& data) {
            id = coll == "RETE" ? "22222" : "11111";
            data = "15032021";
            return true;
        }).fileUscita(true);
        const QString consegnato = prova.programma->MCTC_DIR_OUT_PFR + "/PR000123.PFR";
        const QByteArray bytes = testutil::readFile(consegnato);
        EXPECT_TRUE(bytes.contains("\r\nMarca=Brenvik s.r.l.\r\n")) << c.nome;
        // The line breaks on both sides pin the whole line. Without them "Tipo=" would also match
        // a line that has a model after it.
        EXPECT_TRUE(bytes.contains(QByteArray("\r\n") + c.tipo + "\r\n")) << c.nome;
        EXPECT_TRUE(firmaVerificata(bytes)) << c.nome;
        EXPECT_EQ(file(prova.programma->MCTC_DIR_OUT_PFR), QStringList{"PR000123.PFR"}) << c.nome;
        // Taken away so that the next pass reads the file it delivered itself.
        QFile::remove(consegnato);
    }
}

// Unlike the common delivery, which signs an unofficial file with the fields as they stand, this
// edition looks up the key first.
TEST_F(Consegna, SerbianOptionalFileIsSignedOnlyWithAKeyLookedUpForIt)
{
    testutil::writeFile(platform::dataFolder() + "/Tarvisk.ini", "[Impostazione]\r\ngeneraFile=T\r\n");
    // Signing fields left by an earlier test are not used: without a current key nothing is
    // signed and the file stays.
    prova.programma->TIPOCOLLEGAMENTO = "3";
    TSCRITTOREREFERTISERBIA serbo(*prova.programma, *prova.risultati, prova.dati);
    // Captured by reference: setting it later changes the answer of the lookup inside the same
    // delivery object.
    bool chiave = false;
    TCONSEGNASERBIA c(*prova.programma, serbo, imp, referto, [&](const QString& om, const QString& coll, QString& id,
                                                                 QString& data) {
        ricerche << om + "/" + coll;
        if (!chiave)
            return false;
        id = "11111";
        data = "15032021";
        return true;
    });
    c.fileUscita(false);
    // One lookup, for the direct link, made even though a link type was already set.
    EXPECT_EQ(ricerche, QStringList{"OM1234/DIR"});
    EXPECT_TRUE(file(prova.programma->MCTC_DIR_OUT_PFR).isEmpty());
    EXPECT_TRUE(QFile::exists(imp.CARTELLALAVORO + "/REFERTO.PFR"));
    EXPECT_EQ(dialoghi.texts().size(), 1);
    chiave = true;
    // The same call now finds a key: the file is signed, goes out under the plate, and the work
    // copy is cleared.
    c.fileUscita(false);
    QFile::remove(platform::dataFolder() + "/Tarvisk.ini");
    EXPECT_EQ(file(prova.programma->MCTC_DIR_OUT_PFR), QStringList{"AB123CD.PFR"});
    EXPECT_TRUE(firmaVerificata(testutil::readFile(prova.programma->MCTC_DIR_OUT_PFR + "/AB123CD.PFR")));
    EXPECT_FALSE(QFile::exists(imp.CARTELLALAVORO + "/REFERTO.PFR"));
}

TEST_F(Consegna, SerbianExemptParkingBrakeAsksTheNoteBeforeTheFile)
{
    TPROGRAMMA& p = *prova.programma;
    // The note already held is handed to the question, so the operator can start from it.
    p.NOTAOPERATORE = "prima";
    TSCRITTOREREFERTISERBIA serbo(p, *prova.risultati, prova.dati);
    TCONSEGNASERBIA c(p, serbo, imp, referto, [](const QString&, const QString&, QString& id, QString& data) {
        id = "11111";
        data = "15032021";
        return true;
    });
    QStringList chieste;
    // The question is a callback that receives the reason and the present note. What it returns
    // becomes the Note line of the file, so it has to be asked before the file is written.
    c.chiediNota = [&](const QString& motivo, const QString& nota) {
        chieste << motivo + "|" + nota;
        return QStringLiteral("Freno di stazionamento elettrico bloccato");
    };
    c.fileUscita(true);
    // No exemption, no question: the first delivery goes through without the callback being
    // called.
    EXPECT_TRUE(chieste.isEmpty());
    p.ESENZIONE_PROVA_STAZIONAMENTO = true;
    // The first delivery consumed the booking; the second needs its own.
    testutil::writeFile(prenotazione, "[DatiVeicolo]\r\nTarga=AB123CD\r\n");
    c.fileUscita(true);
    EXPECT_EQ(chieste, QStringList{"Inserire la motivazione per non aver eseguito la prova di stazionamento|prima"});
    EXPECT_TRUE(testutil::readFile(p.MCTC_DIR_OUT_PFR + "/PR000123.PFR")
                    .contains("\r\nNote=Freno di stazionamento elettrico bloccato\r\n"));
}

// The Serbian F2 archives the vehicle file of its protocol alone: <name>.ACC in 100,
// <TARGA>.AC2 in 200, where the work copy <TARGA>.ACC goes once the brake-test file is
// delivered (and stays when it is not).
TEST_F(Consegna, SerbianArchiveKeyByProtocol)
{
    struct Caso {
        const char* nome;
        int protocollo;
        const char* targa;
        const char* veicolo;     // <name> of the vehicle files W/<name>.AC2 and W/<name>.ACC
        bool consegna;           // the output folder is there
        QStringList archivio;
        QStringList lavoro;      // the vehicle files left in the work folder
    };
    // Protocol 100 archives the weighing file and makes no PDF; protocol 200 does the reverse.
    // With the foreign plate the files take the vehicle file's name instead of the plate. In the
    // last row the missing output folder leaves the archive complete, but the .ACC work copy stays
    // because nothing was delivered.
    const Caso casi[] = {
        {"foreign plate in mixed case, protocol 100", 100, "Estero", "ZFA12300000123456", true,
         {"ZFA12300000123456.ACC", "ZFA12300000123456.PES", "ZFA12300000123456.PFR"}, {"ZFA12300000123456.AC2"}},
        {"protocol 200: the report and the files under the plate", 200, "AB123CD", "AB123CD", true,
         {"AB123CD.AC2", "AB123CD.PDF", "AB123CD.PFR"}, {}},
        {"protocol 200 not delivered", 200, "AB123CD", "AB123CD", false,
         {"AB123CD.AC2", "AB123CD.PDF", "AB123CD.PFR"}, {"AB123CD.ACC"}},
    };
    TSCRITTOREREFERTISERBIA serbo(*prova.programma, *prova.risultati, prova.dati);
    const auto chiave = [](const QString&, const QString&, QString& id, QString& data) {
        id = "11111";
        data = "15032021";
        return true;
    };
    const QString uscita = prova.programma->MCTC_DIR_OUT_PFR;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        QDir(imp.CARTELLALAVORO + "/ARCHIVIO").removeRecursively();
        // Removing the output folder as well lets each row decide through c.consegna whether a
        // delivery is possible.
        QDir(uscita).removeRecursively();
        if (c.consegna)
            QDir().mkpath(uscita);
        // The rows use different vehicle names, so leftovers of one row would show up in the next
        // one's lists.
        for (const QString& f : QDir(imp.CARTELLALAVORO).entryList({"*.AC2", "*.ACC"}, QDir::Files))
            QFile::remove(imp.CARTELLALAVORO + "/" + f);
        // Both vehicle files are there in each row, so the archive list shows which one the
        // protocol picked and the work folder shows what became of the other.
        for (const char* est : {".AC2", ".ACC"})
            testutil::writeFile(imp.CARTELLALAVORO + "/" + c.veicolo + est, "[DatiVeicolo]\r\n");
        // The protocol number is kept in this field; 100 and 200 select the two flows.
        prova.programma->VERSIONE_FIRMWARE = c.protocollo;
        prova.programma->VEICOLOINESAME.TARGA = QLatin1String(c.targa);
        TCONSEGNASERBIA(*prova.programma, serbo, imp, referto, chiave).archivia();
        EXPECT_EQ(file(imp.CARTELLALAVORO + "/ARCHIVIO"), c.archivio);
        EXPECT_EQ(QDir(imp.CARTELLALAVORO).entryList({"*.AC2", "*.ACC"}, QDir::Files, QDir::Name), c.lavoro);
        // Protocol 100's F2 archives only; 200's delivers where the output folder is there.
        EXPECT_EQ(QFile::exists(uscita + "/PR000123.PFR"), c.consegna && c.protocollo == 200);
    }
}

// F4 in protocol 100 moves the vehicle file into the archive with the brake and weighing
// files. A vehicle file that is not in the work folder is a failed archive copy, said once,
// and the rest of the flow goes on.
TEST_F(Consegna, Protocol100ExitSaysOnceWhenTheVehicleFileIsMissing)
{
    struct Caso {
        const char* nome;
        const char* targa;
        QStringList lavoro;     // vehicle files in the work folder before F4
        QStringList archivio;   // the archive afterwards
        int messaggi;           // "Impossibile archiviare il referto provafreni"
    };
    // The file is searched for under the plate or, for a foreign plate, under the chassis name,
    // and either extension will do. An .ac2 file arrives in the archive as .AC2. A missing file
    // costs one message and leaves the brake and weighing files in place.
    const Caso casi[] = {
        {"the entry form's copy", "AB123CD", {"AB123CD.ac2"}, {"AB123CD.AC2", "AB123CD.PES", "AB123CD.PFR"}, 0},
        {"no vehicle file", "AB123CD", {}, {"AB123CD.PES", "AB123CD.PFR"}, 1},
        {"the acceptance copy of a plate test", "AB123CD", {"AB123CD.ACC"},
         {"AB123CD.ACC", "AB123CD.PES", "AB123CD.PFR"}, 0},
        {"a foreign plate: the copy named after the chassis", "ESTERO", {"ZFA12300000123456.ac2"},
         {"ESTERO.PES", "ESTERO.PFR", "ZFA12300000123456.AC2"}, 0},
        {"a foreign plate without its copy", "ESTERO", {}, {"ESTERO.PES", "ESTERO.PFR"}, 1},
    };
    TPROGRAMMA& p = *prova.programma;
    p.VERSIONE_FIRMWARE = 100;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // The archive is removed before each row and is expected again afterwards, so this F4
        // makes the folder itself. The Serbian F4 does not.
        QDir(imp.CARTELLALAVORO + "/ARCHIVIO").removeRecursively();
        for (const QString& f : QDir(imp.CARTELLALAVORO).entryList({"*.ac2", "*.AC2", "*.ACC"}, QDir::Files))
            QFile::remove(imp.CARTELLALAVORO + "/" + f);
        for (const QString& f : c.lavoro)
            testutil::writeFile(imp.CARTELLALAVORO + "/" + f, "[DatiVeicolo]\r\n");
        p.VEICOLOINESAME.TARGA = QLatin1String(c.targa);
        dialoghi.clear();
        consegna().fileUscita(true);
        EXPECT_EQ(dialoghi.texts().count("Impossibile archiviare il referto provafreni"), c.messaggi)
            << dialoghi.texts().join("|").toStdString();
        // The total equals the count of that one text, so no other message may appear, for example
        // one about the weighing file.
        EXPECT_EQ(dialoghi.texts().size(), c.messaggi) << dialoghi.texts().join("|").toStdString();
        EXPECT_EQ(file(imp.CARTELLALAVORO + "/ARCHIVIO"), c.archivio);
        // The unsigned delivery of the brake-test file happens all the same.
        EXPECT_TRUE(QFile::exists(p.MCTC_DIR_OUT_PFR + "/PR000123.PFR"));
        // Otherwise the next row would find this file and pass without having delivered its own.
        QFile::remove(p.MCTC_DIR_OUT_PFR + "/PR000123.PFR");
    }
}

// The Serbian F4 makes no archive folder: without one every archive copy fails with its
// message and the delivery goes on; with one it moves only the vehicle file its protocol
// names (<TARGA>.AC2 in 100, <TARGA>.ACC in 200), and a delivered brake-test file takes
// W/<TARGA>.ACC away.
TEST_F(Consegna, SerbianExitArchivesOnlyIntoAnArchiveThatIsThere)
{
    const QString pfr = "Impossibile archiviare il referto provafreni";
    const QString pes = "Impossibile archiviare il referto pesa";
    struct Caso {
        const char* nome;
        int protocollo;
        bool archivio;           // W/ARCHIVIO is there before F4
        QStringList archiviati;  // the archive afterwards
        QStringList messaggi;
        QStringList lavoro;      // the vehicle files left in the work folder
    };
    // A vehicle file that cannot be archived uses the brake-test text, so that text comes twice
    // when the folder is missing; protocol 100 adds one for the weighing file. Protocol 200
    // without the archive still loses its .ACC, because the delivery succeeded, while protocol 100
    // leaves both vehicle files where they were.
    const Caso casi[] = {
        {"protocol 200", 200, true, {"AB123CD.ACC", "AB123CD.PFR"}, {}, {"AB123CD.AC2"}},
        {"protocol 200 without the archive", 200, false, {}, {pfr, pfr}, {"AB123CD.AC2"}},
        {"protocol 100", 100, true, {"AB123CD.AC2", "AB123CD.PES", "AB123CD.PFR"}, {}, {"AB123CD.ACC"}},
        {"protocol 100 without the archive", 100, false, {}, {pfr, pfr, pes}, {"AB123CD.AC2", "AB123CD.ACC"}},
    };
    TPROGRAMMA& p = *prova.programma;
    TSCRITTOREREFERTISERBIA serbo(p, *prova.risultati, prova.dati);
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        QDir(imp.CARTELLALAVORO + "/ARCHIVIO").removeRecursively();
        // The folder is made by the test alone. After F4 its presence must be as it was before.
        if (c.archivio)
            QDir().mkpath(imp.CARTELLALAVORO + "/ARCHIVIO");
        // Both extensions are present, so a flow that moved the file of the other protocol would
        // change both lists.
        for (const char* f : {"AB123CD.AC2", "AB123CD.ACC"})
            testutil::writeFile(imp.CARTELLALAVORO + "/" + f, "[DatiVeicolo]\r\n");
        testutil::writeFile(prenotazione, "[DatiVeicolo]\r\nTarga=AB123CD\r\n");
        p.VERSIONE_FIRMWARE = c.protocollo;
        dialoghi.clear();
        TCONSEGNASERBIA(p, serbo, imp, referto, [](const QString&, const QString&, QString& id, QString& data) {
            id = "11111";
            data = "15032021";
            return true;
        }).fileUscita(true);
        EXPECT_EQ(QDir(imp.CARTELLALAVORO + "/ARCHIVIO").exists(), c.archivio);
        EXPECT_EQ(file(imp.CARTELLALAVORO + "/ARCHIVIO"), c.archiviati);
        // Compared as a whole list: text, number and order of the messages all count.
        EXPECT_EQ(dialoghi.texts(), c.messaggi);
        EXPECT_EQ(QDir(imp.CARTELLALAVORO).entryList({"*.AC2", "*.ACC"}, QDir::Files), c.lavoro);
        // The brake-test file reached the network's folder all the same.
        EXPECT_TRUE(QFile::exists(p.MCTC_DIR_OUT_PFR + "/PR000123.PFR"));
        QFile::remove(p.MCTC_DIR_OUT_PFR + "/PR000123.PFR");
    }
}

// A Serbian motorcycle's booking is looked for, and consumed, in its output folders; its
// vehicle file comes from there too, and from nowhere when that folder is not configured.
TEST_F(Consegna, SerbianMotorcycleBookingsAreInItsOutputFolders)
{
    TPROGRAMMA& p = *prova.programma;
    p.VEICOLOINESAME.CATEGORIA = "MOTO";
    p.VEICOLOINESAME.NRUOTE = 2;
    // The booking is found by this name, not by the plate.
    p.VEICOLOINESAME.NOMEFILE = "PR000123";
    // Four separate folders, so a booking read from or deleted in the wrong one can be told from
    // the right one.
    p.MOTO_DIR_OUT_PFR = testutil::freshDir("motoUscitaPfr");
    p.MOTO_DIR_OUT_PES = testutil::freshDir("motoUscitaPes");
    p.MOTO_DIR_IN_PFR = testutil::freshDir("motoIngressoPfr");
    p.MOTO_DIR_IN_PES = testutil::freshDir("motoIngressoPes");
    TSCRITTOREREFERTISERBIA serbo(p, *prova.risultati, prova.dati);
    // A new delivery for each step, made after the protocol and folders have been changed for it.
    const auto serba = [&] {
        return TCONSEGNASERBIA(p, serbo, imp, referto, [](const QString&, const QString&, QString& id, QString& data) {
            id = "11111";
            data = "15032021";
            return true;
        });
    };
    // Writes a booking and returns its path, so the test can later ask whether that one was
    // consumed.
    const auto prenota = [&](const QString& cartella, const char* nome) {
        testutil::writeFile(cartella + "/" + nome, "[DatiVeicolo]\r\nTarga=AB123CD\r\n");
        return cartella + "/" + nome;
    };

    // Protocol 200, F4: delivered to the motorcycle output folder, whose booking is consumed;
    // the motorcycle input folder is not touched.
    p.VERSIONE_FIRMWARE = 200;
    const QString uscita200 = prenota(p.MOTO_DIR_OUT_PFR, "PR000123.AC2");
    // A booking of the same name in the input folder: if the flow looked there, this one would
    // disappear.
    const QString ingresso200 = prenota(p.MOTO_DIR_IN_PFR, "PR000123.AC2");
    serba().fileUscita(true);
    EXPECT_EQ(file(p.MOTO_DIR_OUT_PFR), QStringList{"PR000123.PFR"});
    EXPECT_FALSE(QFile::exists(uscita200));
    EXPECT_TRUE(QFile::exists(ingresso200));

    // Protocol 100, F4: both bookings of the output folders consumed once both files are
    // delivered there.
    p.VERSIONE_FIRMWARE = 100;
    // The protocol 200 file has the same name, so it must go before the next delivery can be
    // recognised. Bookings also change extension here, from .AC2 to .ACC.
    QFile::remove(p.MOTO_DIR_OUT_PFR + "/PR000123.PFR");
    const QString uscitaPfr = prenota(p.MOTO_DIR_OUT_PFR, "PR000123.ACC");
    const QString uscitaPes = prenota(p.MOTO_DIR_OUT_PES, "PR000123.ACC");
    const QString ingressoPfr = prenota(p.MOTO_DIR_IN_PFR, "PR000123.ACC");
    const QString ingressoPes = prenota(p.MOTO_DIR_IN_PES, "PR000123.ACC");
    serba().fileUscita(true);
    EXPECT_TRUE(QFile::exists(p.MOTO_DIR_OUT_PFR + "/PR000123.PFR"));
    EXPECT_TRUE(QFile::exists(p.MOTO_DIR_OUT_PES + "/PR000123.PES"));
    EXPECT_FALSE(QFile::exists(uscitaPfr));
    EXPECT_FALSE(QFile::exists(uscitaPes));
    EXPECT_TRUE(QFile::exists(ingressoPfr));
    EXPECT_TRUE(QFile::exists(ingressoPes));

    // F3's report reads the vehicle file of the motorcycle output folder; without that folder
    // configured, the work copy stays as the entry form left it.
    p.VERSIONE_FIRMWARE = 200;
    // Three versions of one vehicle file, each marked in its Targa line with the folder it came
    // from: motorcycle output, car output, or the entry form's work copy.
    testutil::writeFile(p.MOTO_DIR_OUT_PFR + "/PR000123.AC2", "[DatiVeicolo]\r\nTarga=MOTO\r\n");
    testutil::writeFile(p.MCTC_DIR_OUT_PFR + "/PR000123.AC2", "[DatiVeicolo]\r\nTarga=AUTO\r\n");
    testutil::writeFile(imp.CARTELLALAVORO + "/AB123CD.AC2", "[DatiVeicolo]\r\nTarga=INGRESSO\r\n");
    serba().stampa();
    EXPECT_TRUE(testutil::readFile(imp.CARTELLALAVORO + "/AB123CD.AC2").contains("Targa=MOTO"));
    // The first print replaced the work copy, so the entry form's version is put back.
    testutil::writeFile(imp.CARTELLALAVORO + "/AB123CD.AC2", "[DatiVeicolo]\r\nTarga=INGRESSO\r\n");
    // With no folder configured there must be no fallback: the car output folder still holds a
    // matching file, and the work copy has to stay INGRESSO.
    p.MOTO_DIR_OUT_PFR.clear();
    serba().stampa();
    EXPECT_TRUE(testutil::readFile(imp.CARTELLALAVORO + "/AB123CD.AC2").contains("Targa=INGRESSO"));
}

// The Serbian F2 (archive) and F3 (print) refresh the vehicle file the report reads,
// W/<TARGA>.AC2, from the motorcycle output folder for a car and a motorcycle alike, never
// from the car output folder; where that folder holds no file of the vehicle, the copy the
// entry form wrote stays, with no message. F2 then moves it into the archive.
TEST_F(Consegna, SerbianVehicleFileOfEveryVehicleComesFromTheMotorcycleOutputFolder)
{
    TPROGRAMMA& p = *prova.programma;
    p.VERSIONE_FIRMWARE = 200;
    p.VEICOLOINESAME.NOMEFILE = "PR000123";
    p.MOTO_DIR_OUT_PFR = testutil::freshDir("motoUscitaVeicolo");
    QDir().mkpath(p.MCTC_DIR_OUT_PFR);
    TSCRITTOREREFERTISERBIA serbo(p, *prova.risultati, prova.dati);
    struct Caso {
        const char* nome;
        const char* categoria;
        bool archivio;           // F2 (else F3)
        bool nellaCartellaMoto;  // the motorcycle output folder holds the vehicle's file
        const char* letto;       // the vehicle file the report reads
    };
    const Caso casi[] = {
        {"car, F2", "AUTO", true, true, "Targa=MOTO"},
        {"car, F3", "AUTO", false, true, "Targa=MOTO"},
        {"motorcycle, F2", "MOTO", true, true, "Targa=MOTO"},
        {"motorcycle, F3", "MOTO", false, true, "Targa=MOTO"},
        {"car, none in the motorcycle folder, F2", "AUTO", true, false, "Targa=INGRESSO"},
        {"car, none in the motorcycle folder, F3", "AUTO", false, false, "Targa=INGRESSO"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        p.VEICOLOINESAME.CATEGORIA = QLatin1String(c.categoria);
        p.VEICOLOINESAME.NRUOTE = QByteArray(c.categoria) == "MOTO" ? 2 : 4;
        QDir(imp.CARTELLALAVORO + "/ARCHIVIO").removeRecursively();
        // A copy left by an earlier row would hide the case where the motorcycle folder holds
        // nothing.
        QFile::remove(p.MOTO_DIR_OUT_PFR + "/PR000123.AC2");
        if (c.nellaCartellaMoto)
            testutil::writeFile(p.MOTO_DIR_OUT_PFR + "/PR000123.AC2", "[DatiVeicolo]\r\nTarga=MOTO\r\n");
        // A decoy, present in every row: if the car output folder were read, the report's file
        // would say AUTO.
        testutil::writeFile(p.MCTC_DIR_OUT_PFR + "/PR000123.AC2", "[DatiVeicolo]\r\nTarga=AUTO\r\n");
        testutil::writeFile(imp.CARTELLALAVORO + "/AB123CD.AC2", "[DatiVeicolo]\r\nTarga=INGRESSO\r\n");
        TCONSEGNASERBIA consegna(p, serbo, imp, referto, [](const QString&, const QString&, QString& id, QString& data) {
            id = "11111";
            data = "15032021";
            return true;
        });
        // F2 moves the vehicle file, so its content is read in the archive; F3 leaves it in the
        // work folder.
        if (c.archivio) {
            consegna.archivia();
            EXPECT_TRUE(testutil::readFile(imp.CARTELLALAVORO + "/ARCHIVIO/AB123CD.AC2").contains(c.letto));
        } else {
            consegna.stampa();
            EXPECT_TRUE(testutil::readFile(imp.CARTELLALAVORO + "/AB123CD.AC2").contains(c.letto));
        }
        // The decoy must also survive unchanged, neither moved nor overwritten.
        EXPECT_TRUE(testutil::readFile(p.MCTC_DIR_OUT_PFR + "/PR000123.AC2").contains("Targa=AUTO"));
        EXPECT_TRUE(dialoghi.texts().isEmpty()) << qPrintable(dialoghi.texts().join('\n'));
    }
}

// ---- the keys ----

// The screen and the running test as the keys see them, recording what was asked.
class VistaFinta : public IVISTATASTI, public IPROVATASTI {
public:
    void uscitaRulli(bool avanti) override { azioni << (avanti ? "avanti" : "indietro"); }
    void graficiPasso() override { azioni << "grafici"; }
    void vistaGraficoFinale(int v) override { azioni << "vista" + QString::number(v); }
    void apriGraficoFinale() override { azioni << "apri"; }
    void chiudiGraficoFinale() override { azioni << "chiudiGrafico"; }
    void riavviaProva() override { azioni << "riavvia"; }
    // Records nothing, so the exact lists in the tests do not depend on how often the buttons are
    // hidden. The same goes for tracciaTasto.
    void nascondiPulsanti() override {}
    void abbassaEspulsore() override { azioni << "espulsore"; }
    void chiudiProva() override { azioni << "chiudi"; }
    // The four captions form one entry, separated by bars; a key without a caption shows as two
    // bars in a row.
    void mostraTasti(const std::array<QString, 4>& d) override { azioni << d[0] + "|" + d[1] + "|" + d[2] + "|" + d[3]; }
    void mostraRiepilogoFinale() override { azioni << "riepilogo"; }
    void tracciaTasto(const QString&) override {}
    bool immagineTargaVisibile() const override { return immagine; }
    // Really clears the flag, so the next key press sees no photo, and a test that wants one again
    // has to set it.
    void nascondiImmagineTarga() override
    {
        immagine = false;
        azioni << "nascondiImmagine";
    }
    void nascondiTitolo() override { azioni << "nascondiTitolo"; }
    // One list for the calls of both interfaces, which makes the order between screen and test
    // actions comparable.
    QStringList azioni;
    bool immagine = false;
};

TEST_F(Consegna, F4OnThePlatePhotoStopsTheTestOnlyWhenItShowsARecognition)
{
    TSTATOTASTI stato;
    auto piano = std::make_unique<TPIANOPROVE>();
    VistaFinta vista;
    auto c = consegna();
    // The same object serves as screen and as running test.
    TTASTIFINEPROVA tasti(stato, *piano, *prova.programma, vista, vista, c);
    stato.PROVAATTIVA = stato.PROVAPFRATTIVA = true;
    vista.immagine = true;
    // No recognition is shown, so F4 merely closes the photo and goes back to the summary with its
    // captions. The test stays active.
    tasti.PULSANTE4Click();
    EXPECT_EQ(vista.azioni, (QStringList{"nascondiImmagine", "riepilogo", "F1 - RIPETI|F2 - ARCHIVIA|F3 - STAMPA|F4 - USCITA"}));
    EXPECT_TRUE(stato.PROVAPFRATTIVA);
    vista.azioni.clear();
    vista.immagine = true;
    // With a recognition on the screen the same key ends the test: both active flags fall and no
    // file is delivered.
    stato.FLAG_RICONOSCIMENTO_TARGA = true;
    tasti.PULSANTE4Click();
    EXPECT_EQ(vista.azioni, QStringList{"nascondiTitolo"});
    EXPECT_FALSE(stato.PROVAPFRATTIVA);
    EXPECT_FALSE(stato.PROVAATTIVA);
    EXPECT_TRUE(file(prova.programma->MCTC_DIR_OUT_PFR).isEmpty());
}

TEST_F(Consegna, F4WritesTheNetworksFilesForAFinishedOfficialTestOrAnyTruckTest)
{
    struct Caso {
        bool terminata, ufficiale;
        const char* impianto;
        bool completa;
    };
    // The test must be finished, and then be either official or on a truck plant. The last row
    // shows that an official truck test still counts as incomplete until it is finished.
    const Caso casi[] = {{true, true, "AUTO", true},        {true, false, "AUTO", false},
                         {true, false, "MOTO", false},       {true, false, "AUTOCARRO", true},
                         {false, true, "AUTOCARRO", false}};
    TSTATOTASTI stato;
    auto piano = std::make_unique<TPIANOPROVE>();
    VistaFinta vista;
    auto c = consegna();
    TTASTIFINEPROVA tasti(stato, *piano, *prova.programma, vista, vista, c);
    for (const Caso& k : casi) {
        stato.PROVATERMINATA = k.terminata;
        prova.programma->PROVAUFFICIALE = k.ufficiale;
        prova.programma->TIPOIMPIANTO = QLatin1String(k.impianto);
        EXPECT_EQ(tasti.provaCompleta(), k.completa) << k.impianto << k.terminata << k.ufficiale;
    }
}

TEST_F(Consegna, KeysAnswerAPendingQuestionAndNothingElse)
{
    TSTATOTASTI stato;
    auto piano = std::make_unique<TPIANOPROVE>();
    VistaFinta vista;
    auto c = consegna();
    TTASTIFINEPROVA tasti(stato, *piano, *prova.programma, vista, vista, c);
    // A finished test with the rollers' exit pending gives the keys real work to do. Only then
    // does the empty action list below prove that a pending question takes the key press for
    // itself.
    stato.PROVATERMINATA = true;
    stato.FLAG_USCITA_DAI_RULLI = true;
    for (int k = 1; k <= 4; ++k) {
        // Answering clears the flag, so it is raised again for each key.
        stato.FLAG_ATTESA_RISPOSTA = true;
        // Pointers to the four key handlers, so that key k is called as entry k - 1 and must store
        // k as the answer.
        void (TTASTIFINEPROVA::*tasto[])() = {&TTASTIFINEPROVA::PULSANTE1Click, &TTASTIFINEPROVA::PULSANTE2Click,
                                              &TTASTIFINEPROVA::PULSANTE3Click, &TTASTIFINEPROVA::PULSANTE4Click};
        (tasti.*tasto[k - 1])();
        EXPECT_EQ(stato.valoreRisposta, k);
        EXPECT_FALSE(stato.FLAG_ATTESA_RISPOSTA);
    }
    EXPECT_TRUE(vista.azioni.isEmpty());
    EXPECT_TRUE(file(prova.programma->MCTC_DIR_OUT_PFR).isEmpty());
    // Then F2 rolls the vehicle out backward, and a finished official test's F4 delivers and closes.
    tasti.PULSANTE2Click();
    // With an ejector fitted, closing the test lowers it first: "espulsore" has to come before
    // "chiudi".
    prova.programma->FLAG_ESPULSORE = true;
    tasti.PULSANTE4Click();
    EXPECT_EQ(vista.azioni, (QStringList{"indietro", "espulsore", "chiudi"}));
    EXPECT_TRUE(QFile::exists(prova.programma->MCTC_DIR_OUT_PFR + "/PR000123.PFR"));
}

TEST_F(Consegna, F3AdvancesThePlanCursor)
{
    TSTATOTASTI stato;
    auto piano = std::make_unique<TPIANOPROVE>();
    ASSERT_TRUE(SettaggioTESTI(*piano, *prova.programma, false).valido);
    // All four cursors count from 1 and are set by hand to the first step, the state the form
    // would have at the start of a test.
    piano->PROVAINCORSO = piano->PROVAPERASSE = piano->PROVATOTINCORSO = piano->NUMASSEINCORSO = 1;
    VistaFinta vista;
    auto c = consegna();
    TTASTIFINEPROVA tasti(stato, *piano, *prova.programma, vista, vista, c);
    stato.Flag_PartenzaMotori = true;
    for (int i = 0; i < piano->TOTPROVEDAFARE; ++i) {
        // Checked before each press: the test must not end early, so it takes exactly as many
        // presses as the plan has steps.
        EXPECT_FALSE(stato.PROVATERMINATA);
        // Permission to advance is given again before each press.
        stato.FLAG_AVANZA_PROVA = true;
        tasti.PULSANTE3Click();
    }
    EXPECT_TRUE(stato.PROVATERMINATA);
    // Two axles and one parking step have been counted. The axle cursor ends at 3, one past the
    // second axle, so after the last step it no longer names an axle that was tested.
    EXPECT_EQ(stato.NUMASSIESEGUITI, 2);
    EXPECT_EQ(stato.NUMASSISTAZESEGUITI, 1);
    EXPECT_EQ(piano->NUMASSEINCORSO, 3);
}

TEST_F(Consegna, FinalChartViewShowsEachAxleOnItsPlanStep)
{
    // Parking brake on axle 1: step 2 is its parking step, the second axle is step 3.
    prova.programma->VEICOLOINESAME.FRENOSTAZ = "1";
    TSTATOTASTI stato;
    auto piano = std::make_unique<TPIANOPROVE>();
    ASSERT_TRUE(SettaggioTESTI(*piano, *prova.programma, false).valido);
    // The rest depends on this layout; with the parking step elsewhere the expected step numbers
    // would be wrong.
    ASSERT_TRUE(piano->passoStazionamento(2));
    VistaFinta vista;
    auto c = consegna();
    TTASTIFINEPROVA tasti(stato, *piano, *prova.programma, vista, vista, c);
    stato.PROVATERMINATA = true;
    stato.Flag_PartenzaMotori = true;
    // Opening the chart starts on the first axle, which is view 1 and plan step 1.
    tasti.pulsanteGraficoFinaleClick();
    EXPECT_EQ(piano->PROVAINCORSO, 1);
    tasti.PULSANTE2Click();
    // The second axle is view 2 but plan step 3, because the parking step of axle 1 lies between
    // them. Taking the view number as the step would show the parking curve here.
    EXPECT_EQ(piano->PROVAINCORSO, 3);
    tasti.PULSANTE3Click();
    // The parking view is number 3 on the screen and step 2 in the plan.
    EXPECT_EQ(piano->PROVAINCORSO, 2);
    tasti.PULSANTE4Click();
    EXPECT_FALSE(stato.RIEPILOGOGRAFICO);
    // The vista entries are view numbers in the order of the keys, while PROVAINCORSO held 1, 3
    // and 2. Leaving the chart restores the captions of the summary.
    EXPECT_EQ(vista.azioni, (QStringList{"apri", "F1 - 1 ASSE|F2 - 2 ASSE|F3 - STAZ.|F4 - USCITA", "vista1", "vista2",
                                         "vista3", "chiudiGrafico", "F1 - RIPETI|F2 - ARCHIVIA|F3 - STAMPA|F4 - USCITA"}));
    // Without a parking brake there is no parking view.
    prova.programma->VEICOLOINESAME.AZIONAMENTOFRENOSTAZ = "NON PRESENTE";
    vista.azioni.clear();
    tasti.pulsanteGraficoFinaleClick();
    // The plan still contains its parking step, so the vehicle's setting alone must blank the
    // third caption and make this press do nothing.
    tasti.PULSANTE3Click();
    EXPECT_EQ(vista.azioni, (QStringList{"apri", "F1 - 1 ASSE|F2 - 2 ASSE||F4 - USCITA", "vista1"}));
    // Back on the summary, F1 runs the whole test again from the first step.
    tasti.PULSANTE4Click();
    // Drops what leaving the chart recorded, so the list below holds the action of F1 alone.
    vista.azioni.clear();
    tasti.PULSANTE1Click();
    EXPECT_EQ(vista.azioni, QStringList{"riavvia"});
    EXPECT_FALSE(stato.PROVATERMINATA);
    EXPECT_TRUE(stato.PROVAPFRATTIVA);
    // The cursor is back on the first step although the parking view, step 2, was shown earlier;
    // the restart resets the plan as well as the flags.
    EXPECT_EQ(piano->PROVAINCORSO, 1);
    // Repeating the test discards it without a delivery.
    EXPECT_TRUE(file(prova.programma->MCTC_DIR_OUT_PFR).isEmpty());
}

} // namespace
