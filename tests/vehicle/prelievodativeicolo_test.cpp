// The booking-file reader over variations of one fixture booking
// (tests/data/vehicle/prenotazione.AC2, kept as UTF-8 with LF; the test writes each
// variation as Windows-1252 with CR LF, as the network does). Date numbers are literals
// (days since 30/12/1899).
#include "vehicle/prelievodativeicolo.h"

#include "platform/cp1252.h"
#include "stampa.h"
#include "testutil.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace {

// "Section/Key" -> new value, or nullopt to remove the key; "Section/*" -> nullopt
// removes the whole section.
using Modifiche = std::vector<std::pair<QString, std::optional<QString>>>;

// The fixture is read afresh on each call and the changes are applied to its lines in list order,
// so one variation cannot leak into the next. A later change works on the result of the earlier
// ones; entries added to the same section therefore keep the order they were listed in. The
// returned path can go straight to the reader.
QString scriviPrenotazione(const QString& folder, const QString& name, const Modifiche& modifiche)
{
    // Dropping the empty pieces removes blank lines and the piece after the final LF. An entry
    // appended at the end then follows the last one directly, and the single CR LF added at the
    // write closes the text.
    QStringList righe = QString::fromUtf8(testutil::readFile(TARVISK_TEST_DATA "/vehicle/prenotazione.AC2"))
                            .split('\n', Qt::SkipEmptyParts);
    for (const auto& [dove, valore] : modifiche) {
        const QString sezione = dove.section('/', 0, 0);
        const QString chiave = dove.section('/', 1);
        // The header must match a whole line, case included. A section that is not there gives -1,
        // and the guards on inizio below keep that from being used as an index.
        const qsizetype inizio = righe.indexOf('[' + sezione + ']');
        qsizetype fine = inizio + 1;
        // Leaves fine one past the last entry of the section, at the next header or at the end of
        // the list, so [inizio, fine) is the section with its header.
        while (inizio >= 0 && fine < righe.size() && !righe[fine].startsWith('['))
            ++fine;
        // The header goes together with its entries, and the value is ignored. The continue also
        // keeps a removal in a missing section from falling through to the code that adds entries.
        if (chiave == QLatin1String("*")) {
            if (inizio >= 0)
                righe.remove(inizio, fine - inizio);
            continue;
        }
        bool fatto = false;
        // The '=' is part of the match, so a key that is just the beginning of a longer key does
        // not hit it.
        for (qsizetype i = inizio + 1; inizio >= 0 && i < fine; ++i)
            if (righe[i].startsWith(chiave + '=')) {
                // An empty string still counts as a value and writes "Key=", while nullopt takes
                // the line out. The table below relies on telling an empty entry from a missing
                // one.
                if (valore)
                    righe[i] = chiave + '=' + *valore;
                else
                    righe.removeAt(i);
                fatto = true;
                // Needed after removeAt, because the list is then one line shorter and fine no
                // longer marks the end of the section.
                break;
            }
        // A key that is to be removed but is not there needs no work; a key with a value is added.
        if (!fatto && valore) {
            // A new section goes to the end of the file with its entry. In an existing one the
            // entry is placed at fine, after the last entry and before the next header, so that it
            // does not land in the following section.
            if (inizio < 0)
                righe << '[' + sezione + ']' << chiave + '=' + *valore;
            else
                righe.insert(fine, chiave + '=' + *valore);
        }
    }
    const QString path = folder + '/' + name;
    // The encoding matters for accented text: the last letter of "FORLÌ" is one byte in
    // Windows-1252 but two in UTF-8.
    testutil::writeFile(path, platform::cp1252::encode(righe.join("\r\n") + "\r\n"));
    return path;
}

} // namespace

TEST(PrelievoDatiVeicolo, LetturaDellaPrenotazioneCompleta)
{
    const QString folder = testutil::freshDir("booking-base");
    const QString path = scriviPrenotazione(folder, "12345678.AC2", {});
    VEICOLO v;
    v.TEL = "vecchio";   // the record comes back whole and new
    PRELIEVO_DATI_VEICOLO(path, v);

    EXPECT_EQ(v.TEL, "");
    // The name without folder and extension, while NOMEFILEACC keeps the full path.
    EXPECT_EQ(v.NOMEFILE, "12345678");
    EXPECT_EQ(v.NOMEFILEACC, path);
    EXPECT_EQ(v.INTESTATARIO, "ROSSI MARIO");
    EXPECT_EQ(v.CITTA, QString::fromUtf8("FORLÌ"));
    EXPECT_EQ(v.PROV, "FC");
    EXPECT_EQ(v.TARGA, "AB123CD");
    EXPECT_EQ(v.TELAIO, "ZFA19900001234567");
    EXPECT_EQ(v.OPERATORE, "VERDI");   // the visual-inspection operator wins
    EXPECT_DOUBLE_EQ(v.DATAPRIMAIMM, 40344);   // 15/06/2010
    EXPECT_EQ(v.ANNOPRIMAIMM, "2010");
    // The eight digits are kept as they stand in the booking, next to the date number and the year
    // worked out from them.
    EXPECT_EQ(v.DATAPRIMAIMMORIG, "15062010");
    EXPECT_DOUBLE_EQ(v.PORTCOMP, 1580.5);
    EXPECT_DOUBLE_EQ(v.POTMAXKW, 51.5);
    EXPECT_DOUBLE_EQ(v.VELMAXDICHIARATA, 165.5);
    EXPECT_EQ(v.CILINDRATA, 1242);
    EXPECT_EQ(v.DECIBEL, 74);
    EXPECT_EQ(v.GIRIMOTOREDB, 4500);
    EXPECT_EQ(v.NUMASSI, 2);
    EXPECT_EQ(v.NRAPPORTI, 5);
    EXPECT_EQ(v.NCILINDRI, 4);
    EXPECT_EQ(v.NSCARICHI, 2);   // from DatiRiferimentoVeicolo, not DatiLibrettoVeicolo
    EXPECT_EQ(v.TIPOCAMBIO, "MANUALE 5");
    EXPECT_EQ(v.NTEMPI, 4);
    EXPECT_TRUE(v.IMPIANTOABS);
    EXPECT_TRUE(v.AUTORIZZATOALTRAINO);
    EXPECT_TRUE(v.CORRETTOREPRESSIONE);
    EXPECT_FALSE(v.VEICOLO4WD);
    EXPECT_EQ(v.TIPOFRENOSTAZ, "LEVA");
    EXPECT_EQ(v.FRENOSERVIZIO, "PEDALE");
    // The position of the S in "NS" gives the axle: second place, axle "2", and one axle counted
    // below.
    EXPECT_EQ(v.FRENOSTAZ, "2");
    EXPECT_EQ(v.NUMFRENOASSI, 1);
    EXPECT_EQ(v.NUMALIM, 1);
    EXPECT_EQ(v.TIPOALIMENTAZIONE, "GAS");
    EXPECT_EQ(v.SPECIEVEICOLO, "AUTOVETTURA");
    EXPECT_EQ(v.CATEGORIA, "AUTO");
    EXPECT_EQ(v.NRUOTE, 4);
    EXPECT_TRUE(v.VEICOLO34R);
    EXPECT_EQ(v.DIRETTIVAEMISSIONI, "98/69/CE");
    EXPECT_EQ(v.CATALITICA, "CAT");
    EXPECT_TRUE(v.VEICOLOCATALITICO);
    // Each tyre size is closed by a line feed, even when there is just one.
    EXPECT_EQ(v.SIGLAPNEUMATICO, "185/65 R15 88T\n");
    // category limits: M1 of 2010 with ABS; exhaust limits of 98/69/CE with the file's lambda
    EXPECT_EQ(v.SogliaEffServizio, 50);
    EXPECT_DOUBLE_EQ(v.SogliaEffSoccorso, 25.0);
    EXPECT_EQ(v.SogliaForzaPedale, 500);
    EXPECT_DOUBLE_EQ(v.LimiteCOCorrettoMin, 0.3);
    EXPECT_DOUBLE_EQ(v.LimiteMinLambdaMinAcc, 0.98);
    EXPECT_DOUBLE_EQ(v.LimiteMaxLambdaMinAcc, 1.02);
    EXPECT_EQ(v.LimiteMinLuxAnab, 3750);
    EXPECT_DOUBLE_EQ(v.SogliaLivSonoroAvv7m, 93.0);
    EXPECT_EQ(v.LimiteDecibel, 74);
    EXPECT_DOUBLE_EQ(v.LimiteDeriva, 0);
}

// Each case changes a few entries and its lambda checks the fields that should follow from them;
// the rest of the booking stays as in the fixture.
TEST(PrelievoDatiVeicolo, TabellaDelleVarianti)
{
    // The extension in nome is part of the input: without PosAssiStaz, .ACC and .AC2 give
    // different results.
    struct Caso {
        const char* descrizione;
        const char* nome;
        Modifiche modifiche;
        std::function<void(const VEICOLO&)> verifica;
    };
    const Caso casi[] = {
        {".ACC without PosAssiStaz: the second axle", "A0000001.ACC",
         {{"DatiLibrettoVeicolo/PosAssiStaz", std::nullopt}},
         [](const VEICOLO& v) {
             // The second axle is assumed here, but POSASSISTAZIONAMENTO stays empty because it
             // holds what the booking says, not the assumption.
             EXPECT_EQ(v.FRENOSTAZ, "2");
             EXPECT_EQ(v.NUMFRENOASSI, 1);
             EXPECT_EQ(v.POSASSISTAZIONAMENTO, "");
         }},
        {".AC2 without PosAssiStaz: none", "A0000002.AC2",
         {{"DatiLibrettoVeicolo/PosAssiStaz", std::nullopt}},
         [](const VEICOLO& v) {
             EXPECT_EQ(v.FRENOSTAZ, "");
             EXPECT_EQ(v.NUMFRENOASSI, 0);
         }},
        {"PosAssiStaz SNS", "A0000003.AC2", {{"DatiLibrettoVeicolo/PosAssiStaz", "SNS"}},
         [](const VEICOLO& v) {
             // S stands at places 1 and 3, which gives the axle list "13" and a count of 2.
             EXPECT_EQ(v.FRENOSTAZ, "13");
             EXPECT_EQ(v.NUMFRENOASSI, 2);
             EXPECT_EQ(v.POSASSISTAZIONAMENTO, "SNS");
         }},
        {"DataPrimaImm 00002005", "A0000004.AC2", {{"DatiLibrettoVeicolo/DataPrimaImm", "00002005"}},
         [](const VEICOLO& v) {
             // Day and month 00 become 1 January of the year, while the original text keeps its
             // zeros.
             EXPECT_DOUBLE_EQ(v.DATAPRIMAIMM, 38353);   // 01/01/2005
             EXPECT_EQ(v.ANNOPRIMAIMM, "2005");
             EXPECT_EQ(v.DATAPRIMAIMMORIG, "00002005");
         }},
        {"DataPrimaImm that is no day", "A0000005.AC2", {{"DatiLibrettoVeicolo/DataPrimaImm", "31022005"}},
         [](const VEICOLO& v) {
             // 31 February gives date number 0, yet the year is still taken from the last four
             // digits.
             EXPECT_DOUBLE_EQ(v.DATAPRIMAIMM, 0);
             EXPECT_EQ(v.ANNOPRIMAIMM, "2005");
         }},
        {"DataPrimaImm with letters", "A0000006.AC2", {{"DatiLibrettoVeicolo/DataPrimaImm", "xx062005"}},
         [](const VEICOLO& v) {
             // With letters in the text no year is taken either, although its last four characters
             // are digits.
             EXPECT_DOUBLE_EQ(v.DATAPRIMAIMM, 0);
             EXPECT_EQ(v.ANNOPRIMAIMM, "");
             EXPECT_EQ(v.DATAPRIMAIMMORIG, "xx062005");
         }},
        {"AnnoPrimaImm wins over DataPrimaImm", "A0000007.AC2", {{"DatiLibrettoVeicolo/AnnoPrimaImm", "1990"}},
         [](const VEICOLO& v) {
             EXPECT_DOUBLE_EQ(v.DATAPRIMAIMM, 32874);   // 01/01/1990
             EXPECT_EQ(v.ANNOPRIMAIMM, "1990");
             // Stays empty although the fixture still carries DataPrimaImm, since the year entry
             // is the one used.
             EXPECT_EQ(v.DATAPRIMAIMMORIG, "");
             // 1990 lies before 02/10/1991, where an M1 without ABS would get 48.
             EXPECT_EQ(v.SogliaEffServizio, 50);   // with ABS
         }},
        {"SiglaPneumatici split into lines", "A0000008.AC2",
         {{"DatiLibrettoVeicolo/SiglaPneumatici", "195/65 R15 91H-205/55 R16 91V"}},
         [](const VEICOLO& v) { EXPECT_EQ(v.SIGLAPNEUMATICO, "195/65 R15 91H\n205/55 R16 91V\n"); }},
        // Not given: 0, so the roller test weighs the axles.
        {"MassaComplessiva missing", "A0000009.AC2", {{"DatiLibrettoVeicolo/MassaComplessiva", std::nullopt}},
         [](const VEICOLO& v) { EXPECT_DOUBLE_EQ(v.PORTCOMP, 0); }},
        {"MassaRimorchiabile not a number", "A0000009.AC2", {{"DatiLibrettoVeicolo/MassaRimorchiabile", "NO"}},
         [](const VEICOLO& v) { EXPECT_DOUBLE_EQ(v.PORTRIMO, 0); }},
        {"petrol and LPG", "A0000010.AC2", {{"DatiLibrettoVeicolo/Alimentazione_2", "GPL"}},
         [](const VEICOLO& v) {
             // The second fuel raises the count, but petrol with LPG remains of type GAS.
             EXPECT_EQ(v.NUMALIM, 2);
             EXPECT_EQ(v.TIPOALIMENTAZIONE, "GAS");
         }},
        {"petrol with RT1902 is not catalytic", "A0000011.AC2",
         {{"DatiLibrettoVeicolo/DirettivaEmissioniGasBenzinaAuto", "RT1902"}},
         [](const VEICOLO& v) {
             EXPECT_EQ(v.CATALITICA, "NO CAT");
             EXPECT_FALSE(v.VEICOLOCATALITICO);
         }},
        {"empty NumeroScarichi in DatiRiferimentoVeicolo", "A0000012.AC2",
         {{"DatiRiferimentoVeicolo/NumeroScarichi", ""}},
         [](const VEICOLO& v) { EXPECT_EQ(v.NSCARICHI, 1); }},
        {"no DatiRiferimentoVeicolo: cylinders and outlets from the document", "A0000013.ACC",
         {{"DatiRiferimentoVeicolo/*", std::nullopt}},
         [](const VEICOLO& v) {
             // The 1 comes from DatiLibrettoVeicolo; the next case empties that entry too and gets
             // 0.
             EXPECT_EQ(v.NSCARICHI, 1);
             EXPECT_EQ(v.NCILINDRI, 4);
             EXPECT_EQ(v.NRAPPORTI, 0);
             // With no gear count the text loses its number: "MANUALE" instead of "MANUALE 5".
             EXPECT_EQ(v.TIPOCAMBIO, "MANUALE");
             // A top speed that is not given is -1, unlike the masses above, which become 0.
             EXPECT_DOUBLE_EQ(v.VELMAXDICHIARATA, -1);
         }},
        {"no DatiRiferimentoVeicolo and no NumeroScarichi: no outlets", "A0000017.ACC",
         {{"DatiRiferimentoVeicolo/*", std::nullopt}, {"DatiLibrettoVeicolo/NumeroScarichi", ""}},
         [](const VEICOLO& v) { EXPECT_EQ(v.NSCARICHI, 0); }},
        {"the section present with its entries empty", "A0000018.AC2",
         {{"DatiRiferimentoVeicolo/NumCilindri", ""}, {"DatiRiferimentoVeicolo/NumeroScarichi", "x"},
          {"DatiRiferimentoVeicolo/CambioRapporti", ""}},
         [](const VEICOLO& v) {
             EXPECT_EQ(v.NSCARICHI, 1);
             // A section that is present but has an empty cylinder entry gives 0 and does not fall
             // back to the 4 of the document.
             EXPECT_EQ(v.NCILINDRI, 0);
             EXPECT_EQ(v.TIPOCAMBIO, "MANUALE");
         }},
        {"diesel, two strokes by CicliMotore, no towing entry", "A0000014.AC2",
         {{"DatiLibrettoVeicolo/Alimentazione_1", "DIESEL"}, {"DatiLibrettoVeicolo/CicliMotore", "2 TEMPI"},
          {"DatiLibrettoVeicolo/AutorizzatoTraino", ""}, {"DatiLibrettoVeicolo/DirettivaEmissioniGasDiesel", "EURO5"}},
         [](const VEICOLO& v) {
             EXPECT_EQ(v.TIPOALIMENTAZIONE, "OPA");
             // The stroke count is found from "2 TEMPI" while TEMPIMOTORE itself stays empty.
             EXPECT_EQ(v.NTEMPI, 2);
             EXPECT_EQ(v.TEMPIMOTORE, "");
             // The fixture has towing allowed, so the empty entry must turn it off.
             EXPECT_FALSE(v.AUTORIZZATOALTRAINO);
             EXPECT_EQ(v.DIRETTIVAEMISSIONI, "EURO5");
             EXPECT_DOUBLE_EQ(v.LimiteMinLambdaMinAcc, 0);   // lambda limits only for petrol
         }},
        {"motorcycle: kind from the category, conforming by directive", "A0000015.AC2",
         {{"DatiLibrettoVeicolo/TipoVeicolo", "MOTOVEICOLO"}, {"DatiLibrettoVeicolo/CategoriaInternazionale", "L3e"},
          {"DatiLibrettoVeicolo/DescrizioneVeicolo", "MOTOCICLO"},
          {"DatiLibrettoVeicolo/DirettivaEmissioniGasMotociclo", "97/24/CE"}},
         [](const VEICOLO& v) {
             EXPECT_EQ(v.SPECIEVEICOLO, "MOTOCICLO");
             EXPECT_EQ(v.CATEGORIA, "MOTO");
             EXPECT_EQ(v.NRUOTE, 2);
             EXPECT_EQ(v.DIRETTIVAEMISSIONI, "97/24/CE");
             // Follows from 97/24/CE, and in turn leads to the CO limit of 4.5 checked next.
             EXPECT_TRUE(v.CONFORME);
             EXPECT_DOUBLE_EQ(v.LimiteCOCorrettoMin, 4.5);
             EXPECT_EQ(v.SogliaForzaLeva, 200);
         }},
        {"operator from the booking when the inspection has none", "A0000016.AC2",
         {{"Vis_IdentificazioneVeicolo/Operatore", ""}},
         [](const VEICOLO& v) { EXPECT_EQ(v.OPERATORE, "BIANCHI"); }},
    };
    // The folder is shared by the whole table. A name used twice is overwritten, which does no
    // harm because each file is read right after it is written.
    const QString folder = testutil::freshDir("booking-table");
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.descrizione);
        VEICOLO v;
        PRELIEVO_DATI_VEICOLO(scriviPrenotazione(folder, c.nome, c.modifiche), v);
        // Shows that the booking was found and read; an expected 0 or empty text alone could also
        // come from a record that was not filled.
        EXPECT_EQ(v.TARGA, "AB123CD");
        c.verifica(v);
    }
}

// Covers a request whose letter case differs from the name on disk, then a request for a file that
// does not exist, with both calls writing to the same log.
TEST(PrelievoDatiVeicolo, NomeConAltreMaiuscoleERegistroDiScambio)
{
    const QString folder = testutil::freshDir("booking-case");
    scriviPrenotazione(folder, "ab12cd34.ac2", {});
    const QString chiesto = folder + "/AB12CD34.AC2";
    const TLOGSCAMBIO log{testutil::home() + "/LOGS", "scambio.log"};
    VEICOLO v;
    PRELIEVO_DATI_VEICOLO(chiesto, v, log);
    EXPECT_EQ(v.TARGA, "AB123CD");
    // The record takes the name found on disk, not the spelling that was asked for.
    EXPECT_EQ(v.NOMEFILE, "ab12cd34");
    EXPECT_EQ(v.NOMEFILEACC, folder + "/ab12cd34.ac2");
    EXPECT_EQ(v.FRENOSTAZ, "2");   // PosAssiStaz "NS" of the fixture

    // A booking that is not there leaves the record as it was, and is still logged.
    VEICOLO intatto;
    // A marker value, so that a record cleared before the file is looked up would show.
    intatto.TARGA = "GIA LETTO";
    PRELIEVO_DATI_VEICOLO(folder + "/NONCE.AC2", intatto, log);
    EXPECT_EQ(intatto.TARGA, "GIA LETTO");

    const QStringList righe = QString::fromLatin1(testutil::readFile(log.CARTELLA + "/scambio.log")).split("\r\n", Qt::SkipEmptyParts);
    // One line per call, which needs a log with no earlier lines. ASSERT stops the test here, as
    // the indexes below would be out of range on a shorter list.
    ASSERT_EQ(righe.size(), 2);
    // The log holds the path as asked, in upper case, not the one found. The start of the line is
    // left unchecked.
    EXPECT_TRUE(righe[0].endsWith("; " + QStringLiteral(" Inizio prelievo dati veicolo :") + chiesto)) << righe[0].toStdString();
    EXPECT_TRUE(righe[1].endsWith(" Inizio prelievo dati veicolo :" + folder + "/NONCE.AC2"));
}
