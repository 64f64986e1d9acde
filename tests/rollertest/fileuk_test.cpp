// The UK edition's end-of-test files: REFERTO.PFR with the axle sections, parking sections
// and masses read from the curve vectors, the signed delivery verified with openssl, the
// archive without a report, and F3's report by vehicle class.

#include "firmachiave.h"
#include "referti_fixture.h"
#include "rollertest/consegnauk.h"
#include "rollertest/fileuk.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/inifile.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Only plain files count, so a subfolder such as ARCHIVIO never shows up in the list. The order is
// by name, which lets a test compare the whole list with a literal one; a folder that does not
// exist gives an empty list.
QStringList file(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

// A two-axle car tested on the UK bench: every vector filled with values that tell it apart
// (forces 1000 × vector, weights 3000 + 100 × vector).
struct ProvaUK : referti::Prova {
    // The results are reset before the loop fills vectors 1 to 4, so each reading found later in a
    // file comes from this loop. Vector 4, for example, gets weights 3400 and 3450, forces 4000
    // and 4010 and the effort 304. The even vectors are marked as parking and the odd ones as
    // service.
    explicit ProvaUK(const char* frenostaz)
    {
        programma->VEICOLOINESAME.FRENOSTAZ = frenostaz;
        *risultati = TRISULTATIASSETOTALE{};
        for (int v = 1; v <= 4; ++v) {
            passo(v, 3000 + 100 * v, 3050 + 100 * v, 1000 * v, 1000 * v + 10, v, 300 + v);
            (*risultati)[v].STAZIONAMENTO = v % 2 == 0;
        }
    }
};

struct CasoFile {
    const char* frenostaz;
    // The key is joined to the value with "=" and must match a whole line, as in
    // "ProvaFreni/PesoStatico=12900".
    std::vector<std::pair<const char*, const char*>> righe;   // section/key, value
    // A section counts as absent when no line contains its name followed by "/".
    std::vector<const char*> assenti;                         // sections not written
};

TEST(FileUK, AxleSectionsParkingSectionsAndMassesFromTheVectors)
{
    platform::ManualClock orologio;
    platform::ScopedClock usa{orologio};
    // Service sections from vectors 1 and 3; parking of axle 1 from 2, of axle 2 from 4;
    // the masses from the service vectors 1 and 3 whatever the plan: (3100 + 3150) +
    // (3300 + 3350) = 12900 N, 1315 kg.
    const CasoFile casi[] = {
        {"12",
         {{"DettagliFreniAsse_1/ForzaFrenanteSx", "1000"},
          {"DettagliFreniAsse_2/ForzaFrenanteSx", "3000"},
          {"DettagliFreniAsse_2/PesoStaticoAsse", "6650"},
          {"DettagliFrenoStazionamentoAsse_1/ForzaFrenanteSx", "2000"},
          {"DettagliFrenoStazionamentoAsse_2/ForzaFrenanteDx", "4010"},
          {"ProvaFreni/PesoStatico", "12900"},
          {"ProvaFreni/MassaVeicolo", "1315"}},
         {}},
        {"1",
         {{"DettagliFreniAsse_2/ForzaFrenanteSx", "3000"},
          {"DettagliFrenoStazionamentoAsse_1/ForzaFrenanteSx", "2000"},
          {"ProvaFreni/PesoStatico", "12900"}},
         {"DettagliFrenoStazionamentoAsse_2"}},
        {"2",
         {{"DettagliFreniAsse_2/ForzaFrenanteSx", "3000"},
          {"DettagliFreniAsse_2/PesoStaticoSx", "3300"},
          {"DettagliFrenoStazionamentoAsse_2/ForzaFrenanteSx", "4000"},
          {"DettagliFrenoStazionamentoAsse_2/SforzoStaz", "304"},
          {"ProvaFreni/PesoStatico", "12900"},
          {"ProvaFreni/Marca", "Brenvik s.r.l."},
          {"ProvaFreni/Tipo", "RB 4000 UK"}},
         {"DettagliFrenoStazionamentoAsse_1"}},
    };
    for (const CasoFile& c : casi) {
        SCOPED_TRACE(c.frenostaz);
        // A new fixture for each case, so no result or setting carries over from the plan before.
        ProvaUK prova(c.frenostaz);
        prova.programma->PROGRAMMABRENVIK = false;
        // Case "2" expects this model back as ProvaFreni/Tipo.
        prova.dati.MODELLOSTAMPAPAESE = "RB 4000 UK";
        TSCRITTOREREFERTIUK scrittore(*prova.programma, *prova.risultati, prova.dati);
        const QString dir = testutil::freshDir("pfruk");
        // A failed save ends the whole test here, remaining cases included, since the checks below
        // would have no file to read.
        ASSERT_TRUE(scrittore.SALVA_FILE_PFR_200(dir));
        const QStringList righe = referti::comePython(dir + "/REFERTO.PFR");
        for (const auto& [chiave, valore] : c.righe)
            EXPECT_TRUE(righe.contains(QString(chiave) + "=" + valore)) << chiave << " " << righe.join("\n").toStdString();
        for (const char* sezione : c.assenti)
            EXPECT_FALSE(righe.join("\n").contains(QString(sezione) + "/")) << sezione;
        // The exchange-file loader reads the same file.
        EXPECT_NE(referti::comeLoader(dir + "/REFERTO.PFR").value(0), "<non caricato>");
        // The weighing file (protocol 100) takes the same axles and total.
        ASSERT_TRUE(scrittore.SALVA_FILE_PES(dir));
        const QStringList pes = referti::comePython(dir + "/REFERTO.PES");
        EXPECT_TRUE(pes.contains("PesaVeicolo/PesoStatico=12900")) << pes.join("\n").toStdString();
        EXPECT_TRUE(pes.contains("PesoAsse_2/PesoStaticoAsse=6650"));
    }
}

// The switched-off parking test wins over the "2" of the parking plan: slot 0 means that the axle
// has no parking vector. Axle 2's service stays on vector 3 and does not move down to the unused
// vector 2.
TEST(FileUK, WithoutParkingStepsOnlyServiceSections)
{
    platform::ManualClock orologio;
    platform::ScopedClock usa{orologio};
    ProvaUK prova("2");
    prova.programma->STAZIONAMENTO = false;
    TSCRITTOREREFERTIUK scrittore(*prova.programma, *prova.risultati, prova.dati);
    EXPECT_EQ(scrittore.slotServizio(1), 1);
    EXPECT_EQ(scrittore.slotServizio(2), 3);
    EXPECT_EQ(scrittore.slotStazionamento(2), 0);
    const QString dir = testutil::freshDir("pfruk");
    ASSERT_TRUE(scrittore.SALVA_FILE_PFR_200(dir));
    // The raw text is read here, because the check below also covers the CRLF line ends and that
    // ForzaParrSx comes straight after the section header.
    const QString testo = QString::fromLatin1(testutil::readFile(dir + "/REFERTO.PFR"));
    EXPECT_FALSE(testo.contains("DettagliFrenoStazionamento"));
    EXPECT_TRUE(testo.contains("[DettagliFreniAsse_2]\r\nForzaParrSx=103\r\n")) << testo.toStdString();
}

// The report: what was asked of it, in order.
class RefertoUK : public IREFERTOPROVA {
public:
    bool esportaPdf(const TPROVAREFERTO&, const QString& pdf) override
    {
        // Only the file name is recorded, so an expected list does not depend on the test's
        // temporary folder.
        ordine << "pdf " + QFileInfo(pdf).fileName();
        return true;
    }
    bool stampa(const TPROVAREFERTO& p) override
    {
        // The call is recorded before the result is returned, so a print that fails still appears
        // in the order.
        ordine << "freni " + p.programma.VEICOLOINESAME.CATEGORIA;
        return stampaRiesce;
    }
    bool stampaSospensioni(const TPROVAREFERTO&) override
    {
        ordine << "sospensioni";
        return true;
    }
    QStringList ordine;
    bool stampaRiesce = true;
};

class ConsegnaUK : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no delivery is tried
        // without a signing key.
        ASSERT_FALSE(firmatest::chiave().xml.isEmpty());
        TPROGRAMMA& p = *prova.programma;
        // The returned path is the booking file; the tests look at whether it still exists to tell
        // a completed delivery from a failed one.
        prenotazione = referti::preparaConsegna(p, imp);
        p.MOTO_DIR_OUT_PFR = testutil::freshDir("uscitamoto");
        testutil::writeFile(p.MCTC_DIR_OUT_PFR + "/PR000123.AC2", "[DatiVeicolo]\r\nTarga=AB123CD\r\n");
        testutil::writeFile(p.MOTO_DIR_OUT_PFR + "/PR000123.AC2", "[DatiVeicolo]\r\nTarga=AB123CD\r\n");
    }

    // Each call builds a new delivery over the fixture's members, so a test can change the key,
    // the class or the settings between two calls. The callback always succeeds with the same id
    // and date.
    TCONSEGNAUK consegna()
    {
        return TCONSEGNAUK(*prova.programma, scrittore, imp, referto,
                           [](const QString&, const QString&, QString& id, QString& data) {
                               id = "11111";
                               data = "15032021";
                               return true;
                           });
    }

    // Members are built in the order they are declared: the clock is in force before the test data
    // exist, and `prova` must come before `scrittore`, whose initialiser dereferences its
    // pointers.
    platform::ManualClock orologio;
    platform::ScopedClock usa{orologio};
    platform::DialogScript dialoghi;
    ProvaUK prova{"2"};
    TSCRITTOREREFERTIUK scrittore{*prova.programma, *prova.risultati, prova.dati};
    TIMPOSTAZIONICONSEGNA imp;
    RefertoUK referto;
    QString prenotazione;
};

TEST_F(ConsegnaUK, ArchiveMakesNoReportAndTheDeliveredFileVerifies)
{
    ASSERT_TRUE(testutil::haveProgram("openssl"));
    consegna().archivia();
    EXPECT_TRUE(referto.ordine.isEmpty());
    // The archive names the file by plate, while the delivered one below carries the booking
    // number PR000123.
    EXPECT_EQ(file(imp.CARTELLALAVORO + "/ARCHIVIO"), QStringList{"AB123CD.PFR"});
    EXPECT_FALSE(QFile::exists(imp.CARTELLALAVORO + "/AB123CD.AC2"));   // no vehicle copy for a report
    const QByteArray bytes = testutil::readFile(prova.programma->MCTC_DIR_OUT_PFR + "/PR000123.PFR");
    EXPECT_TRUE(bytes.contains("[DettagliFrenoStazionamentoAsse_2]\r\nForzaFrenanteSx=4000\r\n"));
    // The check returns an empty string when openssl accepts the signature, otherwise a text that
    // the failed comparison prints.
    EXPECT_EQ(firmatest::verificaConOpenssl(bytes), QString());
    // This delivery succeeded: the booking and the work copy go.
    EXPECT_FALSE(QFile::exists(prenotazione));
    EXPECT_FALSE(QFile::exists(imp.CARTELLALAVORO + "/REFERTO.PFR"));
    EXPECT_TRUE(dialoghi.texts().isEmpty()) << dialoghi.texts().join("|").toStdString();
}

TEST_F(ConsegnaUK, AFailedSignatureDeliversAndDeletesNothing)
{
    // Without a key the signature fails, after the work copy REFERTO.PFR has been written. Both
    // routes, archiving and the F4 output, must then leave the same state and show the same single
    // message.
    prova.programma->PRIVATEKEY.clear();
    for (const bool tastoF4 : {false, true}) {
        SCOPED_TRACE(tastoF4);
        // Cleared so that the second round's list holds its own message only.
        dialoghi.clear();
        if (tastoF4)
            consegna().fileUscita(true);
        else
            consegna().archivia();
        // The vehicle file that SetUp put there is still the only one: no PFR has reached the
        // output folder.
        EXPECT_EQ(file(prova.programma->MCTC_DIR_OUT_PFR), QStringList{"PR000123.AC2"});
        EXPECT_TRUE(QFile::exists(prenotazione));
        EXPECT_TRUE(QFile::exists(imp.CARTELLALAVORO + "/REFERTO.PFR"));
        EXPECT_EQ(dialoghi.texts(),
                  QStringList{"Impossibile salvare il referto del provafreni\nChiave di firma non configurata"});
    }
}

TEST_F(ConsegnaUK, PrintChoosesTheReportByClass)
{
    const struct {
        const char* categoria;
        bool sospensioni;
        bool stampaRiesce;
        QStringList ordine;
        // Whether REFERTO.PFR and the vehicle copy are expected in the work folder. The last row
        // has them although its print fails, so they do not depend on the report's outcome.
        bool fileScritti;
    } casi[] = {
        {"AUTOCARRO", true, true, {"freni AUTOCARRO"}, false},
        {"AUTO", true, true, {"freni AUTO", "sospensioni"}, true},
        {"AUTO", false, true, {"freni AUTO"}, true},
        {"AUTO", true, false, {"freni AUTO"}, true},   // no suspension report after a failed brake report
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(std::string(c.categoria) + (c.sospensioni ? " sos" : "") + (c.stampaRiesce ? "" : " fails"));
        // Emptied before each row, otherwise files left by an earlier row would answer for this
        // one.
        for (const QString& f : file(imp.CARTELLALAVORO))
            QFile::remove(imp.CARTELLALAVORO + "/" + f);
        prova.programma->VEICOLOINESAME.CATEGORIA = c.categoria;
        imp.PROVASOSATTIVA = c.sospensioni;
        referto.ordine.clear();
        referto.stampaRiesce = c.stampaRiesce;
        // The result follows the brake report: false in the last row, where the suspension report
        // is not reached either.
        EXPECT_EQ(consegna().stampa(), c.stampaRiesce);
        EXPECT_EQ(referto.ordine, c.ordine);
        // A truck's print writes no brake-test file and copies no vehicle file.
        EXPECT_EQ(QFile::exists(imp.CARTELLALAVORO + "/REFERTO.PFR"), c.fileScritti);
        EXPECT_EQ(QFile::exists(imp.CARTELLALAVORO + "/AB123CD.AC2"), c.fileScritti);
    }
}

} // namespace
