// The formal check of exchange files, driven end to end: rule data built from
// tests/data/verifica (see dativerifica.h) in a fresh work folder, booking files of each
// vehicle category written next to it, the clock fixed at 31 March 2026, 10:00:00.
// Expected lines are written out in full: a change in the check's texts shows here.
#include "vehicle/prelievodativeicolo.h"
#include "vehicle/verificafile.h"

#include "dativerifica.h"
#include "platform/clock.h"
#include "stampa.h"
#include "testutil.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// TARVISK_TEST_DATA has to expand to a string literal, since it is joined to "/verifica" by
// literal concatenation at compile time.
const QString kDati = QStringLiteral(TARVISK_TEST_DATA "/verifica");
// One number serves as the stem of the files written to the work folder and as NOMEFILE of the
// vehicles built by hand. The two must agree, because a measurement file and its booking belong
// together through this name.
const QString kNumero = QStringLiteral("P0000001");

// The check ends each finding with CR LF, so the split leaves one empty string after the last
// line, dropped here. An empty result splits into a single empty string and comes back as an empty
// list, which lets a test compare "no findings" with {}.
QStringList righeVerifica(const QString& testo)
{
    // The split is on the CR LF pair, so a finding ended by LF alone would stay joined to the next
    // one and break the comparison with the expected list.
    QStringList out = testo.split(QStringLiteral("\r\n"));
    if (!out.isEmpty() && out.back().isEmpty())
        out.removeLast();
    return out;
}

// The lines of a result whose second field is `sezione`.
QStringList conSezione(const QString& testo, const QString& sezione)
{
    // Fields count from 0 in QString::section, so index 1 is the second: "AC2;Fine
    // riga;;;Carattere CR mancante;8;;3" gives "Fine riga". The order of the findings is kept, so
    // tests can still compare it.
    QStringList out;
    for (const QString& r : righeVerifica(testo))
        if (r.section(';', 1, 1) == sezione)
            out << r;
    return out;
}

class VerificaFile : public ::testing::Test {
protected:
    // Each test gets a folder of its own, named after suite and test, so files removed or renamed
    // by one test cannot reach another. If the rule data cannot be built, the fatal assertion in
    // SetUp keeps the test body from running.
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        cartella = testutil::freshDir(QStringLiteral("verifica_%1_%2").arg(info->test_suite_name(), info->name()));
        ASSERT_TRUE(dativerifica::costruisci(cartella, kDati));
        contesto.CARTELLALAVORO = cartella;
    }

    // A booking fixture as the booking P0000001, changed line by line.
    QString prenotazione(const char* fixture, const std::function<QByteArray(const QByteArray&)>& cambia = {})
    {
        // `cambia` is called with each fixture line without its line end. Returning the line keeps
        // it, returning an empty array drops it, and a "\n" inside the returned text starts a
        // further line. Each call writes the same P0000001.AC2, so a later booking of a test
        // replaces the earlier one.
        return dativerifica::prenotazione(kDati, QString::fromLatin1(fixture), cartella, kNumero, cambia);
    }

    VEICOLO veicoloDa(const QString& path)
    {
        // The result of the read is not looked at, so this has to be called while the file still
        // exists; tests that remove or damage the file read the vehicle first or fill it by hand.
        VEICOLO v;
        PRELIEVO_DATI_VEICOLO(path, v);
        return v;
    }

    // Runs the check of `path` with the vehicle read from it.
    bool verifica(const QString& path, QString& errori)
    {
        // The visual-inspection flag is thrown away here. Tests that judge it call VERIFICA_FILE
        // themselves.
        const VEICOLO v = veicoloDa(path);
        bool visuale = false;
        return VERIFICA_FILE(contesto, v, path, visuale, errori);
    }

    // The clock is declared before the ScopedClock that refers to it, so it is built first and
    // destroyed last. Swapping the two members would leave the scope holding a clock that does not
    // exist yet. Expected texts depend on this day: 2027 is "next year" only because the clock
    // says 2026.
    platform::ManualClock orologio{QDateTime(QDate(2026, 3, 31), QTime(10, 0, 0))};
    platform::ScopedClock scoped{orologio};
    QString cartella;
    // One context serves all the checks within a test, so whatever a check leaves in it is there
    // for the next. Tests that need a clean start per case build their own.
    CONTESTO_VERIFICA contesto;
};

// Replaces the value of one entry ("Key=" prefix) of a fixture line.
std::function<QByteArray(const QByteArray&)> poni(const QByteArray& chiave, const QByteArray& valore)
{
    // The '=' belongs to the comparison, so "Km" does not also change an entry whose name merely
    // begins with Km. An empty value leaves "Cilindrata=" in place, which is an empty entry and
    // not an absent one. The lambda copies both arguments because it outlives this call. A key the
    // fixture does not hold changes nothing.
    return [=](const QByteArray& riga) { return riga.startsWith(chiave + '=') ? chiave + '=' + valore : riga; };
}

} // namespace

TEST_F(VerificaFile, PrenotazioniCorretteDiOgniCategoria)
{
    // The category is not passed anywhere: it reaches the check through the vehicle read from each
    // booking, so this also proves that the reading picks the right rules.
    for (const char* fixture : {"auto.AC2", "autocarro.AC2", "motociclo.AC2", "ciclomotore.AC2"}) {
        SCOPED_TRACE(fixture);
        const QString path = prenotazione(fixture);
        QString errori;
        const VEICOLO v = veicoloDa(path);
        // Starting from true makes the expectation below mean something: the check itself has to
        // set the flag to false.
        bool visuale = true;
        EXPECT_TRUE(VERIFICA_FILE(contesto, v, path, visuale, errori)) << errori.toStdString();
        EXPECT_EQ(errori, QString());
        // No outcome yet: the visual items are still empty, and that is no finding.
        EXPECT_FALSE(visuale);
    }
}

TEST_F(VerificaFile, FallisceChiusoQuandoNonPuoVerificare)
{
    struct Caso {
        const char* descrizione;
        // Runs after the booking is written and the vehicle read, just before the check, so it can
        // take away the booking file as well as the rule data.
        std::function<void(const QString& path)> prepara;
        QString attesa;   // a line the result must hold
    };
    // The slashes at both ends let the path be joined between the work folder and a file name
    // without further separators.
    const QString dir200 = QStringLiteral("/FILE_MCTC_200/");
    const Caso casi[] = {
        {"the file under check is missing", [](const QString& p) { QFile::remove(p); },
         QStringLiteral("AC2;;;P0000001.AC2;File non trovato;0;;0")},
        {"no DataMctc table",
         [&](const QString&) { QFile::remove(cartella + dir200 + "DataMctc.db"); },
         QStringLiteral("AC2;;;DataMctc;Tabella di verifica non trovata;0;;0")},
        {"no ValueMctc table",
         [&](const QString&) { QFile::remove(cartella + dir200 + "ValueMctc.db"); },
         QStringLiteral("AC2;;;ValueMctc;Tabella di verifica non trovata;0;;0")},
        {"a DataMctc file without the table",
         [&](const QString&) {
             // The database opens but holds only a table named Altro, and the finding is the same
             // as for a file that is absent. A fatal assertion in this lambda leaves only the
             // lambda, not the test, so a failed write shows as a failure of its own and the loop
             // goes on.
             ASSERT_TRUE(dativerifica::scriviTabella(cartella + dir200 + "DataMctc.db",
                                                     "CREATE TABLE Altro (X TEXT)", "INSERT INTO Altro VALUES (?)", {}));
         },
         QStringLiteral("AC2;;;DataMctc;Tabella di verifica non trovata;0;;0")},
        {"no rule file", [&](const QString&) { QFile::remove(cartella + dir200 + "ACC_L_VIS.CFG"); },
         QStringLiteral("AC2;DatiLibrettoVeicolo;TipoVeicolo;LEGGERO;File di verifica non trovati:ACC_L_VIS.CFG;0;;0")},
        {"more than 4000 lines",
         [](const QString& p) {
             // The 4001 added lines exceed the limit on their own, whatever the length of the
             // booking. The value field of the expected line, 4000, is the limit and not the
             // number of lines found.
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::Append));
             for (int i = 0; i < 4001; ++i)
                 f.write("Riga=1\r\n");
         },
         QStringLiteral("AC2;;;4000;Numero di righe superiore al massimo;0;;0")},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.descrizione);
        // The rule data is built again for each case because the previous one may have removed or
        // replaced part of it.
        ASSERT_TRUE(dativerifica::costruisci(cartella, kDati));
        const QString path = prenotazione("auto.AC2");
        // Read before `prepara`, since the first case deletes the file the vehicle comes from.
        const VEICOLO v = veicoloDa(path);
        caso.prepara(path);
        QString errori;
        bool visuale = true;
        // A context per case keeps rule tables loaded by an earlier case from standing in for the
        // ones this case took away.
        CONTESTO_VERIFICA c;
        c.CARTELLALAVORO = cartella;
        EXPECT_FALSE(VERIFICA_FILE(c, v, path, visuale, errori));
        // Only the presence of the line is asked for here; other findings may stand beside it. The
        // next test pins the exact text for the absent rule file.
        EXPECT_TRUE(righeVerifica(errori).contains(caso.attesa)) << errori.toStdString();
    }
}

TEST_F(VerificaFile, FileDiVerificaMancanteDaEsattamenteUnaRiga)
{
    QFile::remove(cartella + "/FILE_MCTC_200/ACC_L_VIS.CFG");
    QString errori;
    EXPECT_FALSE(verifica(prenotazione("auto.AC2"), errori));
    // The whole text is compared, CR LF included. Without its rules no entry can be judged, and
    // that must show as one finding and not as one for each entry of the booking.
    EXPECT_EQ(errori, "AC2;DatiLibrettoVeicolo;TipoVeicolo;LEGGERO;File di verifica non trovati:ACC_L_VIS.CFG;0;;0\r\n");
}

TEST_F(VerificaFile, CartellaDelleRegoleInAltreMaiuscole)
{
    // The check looks for the rule folder without regard to case. On a file system that tells
    // cases apart, a plain path join would not find the renamed folder and this booking would
    // fail.
    ASSERT_TRUE(QDir(cartella).rename("FILE_MCTC_200", "File_Mctc_200"));
    QString errori;
    EXPECT_TRUE(verifica(prenotazione("auto.AC2"), errori)) << errori.toStdString();
}

TEST_F(VerificaFile, PassaggioDelleRighe)
{
    struct Caso {
        const char* descrizione;
        QByteArray file;           // the whole file, as bytes
        // A null string switches the comparison: the expected lines are then the first ones of the
        // result, whatever their section. It is used where one change gives findings under two
        // different sections.
        QString sezione;           // the second field of the lines looked at
        QStringList attese;
    };
    // A file made of the car booking's lines with a change at the front or the end.
    QFile f(kDati + "/auto.AC2");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The fixture is brought to CR LF line ends first, so each case below departs from a
    // well-formed file in just one place.
    const QByteArray base = dativerifica::crlf(f.readAll());
    QByteArray senzaFine = base;
    // Takes off the final CR LF, two bytes. The file keeps its number of lines, but its last line
    // now lacks both characters, and each is reported on its own.
    senzaFine.chop(2);
    QByteArray tabDopo = base;
    // The TAB sits between "]" and the CR, so the line still starts as a header. It is reported
    // twice, as an unprintable character (code 9) and as text that does not belong after a header.
    tabDopo.replace("[Vis_Sterzo]\r\n", "[Vis_Sterzo]\t\r\n");
    const Caso casi[] = {
        {"text before the first header", "abc\r\n" + base, "Sezione Errata",
         {"AC2;Sezione Errata;;a;Trovato carattere prima della sezione;1;;3",
          "AC2;Sezione Errata;;ab;Trovato carattere prima della sezione;1;;3",
          "AC2;Sezione Errata;;abc;Trovato carattere prima della sezione;1;;3"}},
        {"two empty lines first", "\r\n\r\n" + base, "Sezione Errata",
         {"AC2;Sezione Errata;;; Trovata riga vuota;3;;3"}},
        {"last line without CR LF", senzaFine, "Fine riga",
         {QStringLiteral("AC2;Fine riga;;;Carattere LF mancante;%1;;3").arg(righeVerifica(QString::fromLatin1(base)).size()),
          QStringLiteral("AC2;Fine riga;;;Carattere CR mancante;%1;;3").arg(righeVerifica(QString::fromLatin1(base)).size())}},
        {"an empty line at the end", base + "\r\n", "Fine file",
         {QStringLiteral("AC2;Fine file;;;Presenza di una riga vuota alla fine del file;%1;;3")
              .arg(righeVerifica(QString::fromLatin1(base)).size() + 1)}},
        {"a TAB after the header", tabDopo, QString(),
         {"AC2;Verifica riga;;;Rilevato carattere non stampabile (9);49;;3",
          "AC2;Vis_Sterzo;;;Trovato carattere non valido;49;;3"}},
        {"entry names differing in case", QByteArray(base).replace("Nome=MARIO\r\n", "Nome=MARIO\r\nNOME=LUCA\r\n"),
         "Prenotazione", {"AC2;Prenotazione;NOME;;Entry duplicata;9;;3"}},
        {"a LF alone ends a line", QByteArray(base).replace("Nome=MARIO\r\n", "Nome=MARIO\n"), "Fine riga",
         {"AC2;Fine riga;;;Carattere CR mancante;8;;3"}},
        {"two entries run together", QByteArray(base).replace("Nome=MARIO", "Nome=MARIOCAP=1"), "Prenotazione",
         {"AC2;Prenotazione;Nome;MARIOCAP=1;CR LF mancanti;8;;3"}},
        {"an entry line without =", QByteArray(base).replace("Nome=MARIO", "NomeMARIO"), "Prenotazione",
         {"AC2;Prenotazione;;;Riga non valida;8;La riga non contiene il segno =;3"}},
        {"a foreign section", QByteArray(base).replace("[Vis_Sterzo]", "[Vis_Ruote]"), QString(),
         {"AC2;Vis_Ruote;;;Sezione estranea;49;;3", "AC2;Vis_Sterzo;;;Sezione obbligatoria mancante;0;;3"}},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.descrizione);
        const QString path = cartella + "/" + kNumero + ".AC2";
        // The bytes are written as they are. Going through `prenotazione` would rebuild the line
        // ends that several cases are about.
        ASSERT_TRUE(dativerifica::scriviFile(path, caso.file));
        QString errori;
        CONTESTO_VERIFICA c;
        c.CARTELLALAVORO = cartella;
        // The vehicle is filled by hand, so damage to the lines of the file cannot change which
        // rules are applied to it.
        VEICOLO v;
        v.TIPOVEICOLO = "LEGGERO";
        v.CATEGORIAINT = "M1";
        v.NOMEFILE = kNumero;
        v.NUMASSI = 2;
        bool visuale = false;
        EXPECT_FALSE(VERIFICA_FILE(c, v, path, visuale, errori));
        // `mid` gives back fewer lines when the result is shorter than expected, so a finding that
        // is not there fails the comparison instead of reading past the end.
        const QStringList trovate = caso.sezione.isNull() ? righeVerifica(errori).mid(0, caso.attese.size())
                                                          : conSezione(errori, caso.sezione);
        EXPECT_EQ(trovate, caso.attese) << errori.toStdString();
    }
}

TEST_F(VerificaFile, UnBloccoDiLetturaSpezzaCrLf)
{
    // A CR that ends one read block and the LF that starts the next make one line end.
    QByteArray file = "[Prenotazione]\r\nNote=";
    // The text so far is 21 bytes: 16 for the header line and 5 for "Note=". Filling with 8192 -
    // 21 - 1 = 8170 letters brings it to 8191, so the CR takes index 8191, the last of the first
    // 8192 bytes, and the LF opens the next block.
    file += QByteArray(8192 - file.size() - 1, 'x');
    file += "\r\n";
    // The search starts at index 20 to pass over the CR of the header line, which is at index 14.
    // If the first line is ever changed, this assertion tells that the CR no longer falls on the
    // block's edge.
    ASSERT_EQ(file.indexOf('\r', 20), 8191);
    CONTESTO_VERIFICA c;
    CARICA_FILEMISURABYTE_DA_BYTE(c, file + "[Vis_Sterzo]\r\n", "P0000001.AC2");
    ASSERT_EQ(c.FILEBYTE.RIGHECOUNT, 3);
    // The count includes the line end: 5 bytes of "Note=", 8170 letters and 2 for CR LF make 8177,
    // the same as 8192 - 16 + 1. A CR LF taken as two line ends would give a fourth line and a
    // count one lower.
    EXPECT_EQ(c.FILEBYTE.RIGHE[1].RIGACOUNT, 8192 - 16 + 1);
    EXPECT_TRUE(c.FILEBYTE.RIGHE[1].RIGA.endsWith("\r\n"));

    const QString path = cartella + "/blocchi.AC2";
    ASSERT_TRUE(dativerifica::scriviFile(path, file + "[Vis_Sterzo]\r\n"));
    // The same bytes from disk must split the same way as from memory, since a read from a file
    // meets the block edge too.
    ASSERT_TRUE(CARICA_FILEMISURABYTE(c, path));
    EXPECT_EQ(c.FILEBYTE.RIGHECOUNT, 3);
    // A lone CR ends the last line; the line keeps it.
    CARICA_FILEMISURABYTE_DA_BYTE(c, "A=1\rB=2\r", "x.AC2");
    // The CR in the middle ends a line as well, and nothing is added after the last one. The count
    // also shows that a load replaces the lines of the one before: adding to them would give five.
    ASSERT_EQ(c.FILEBYTE.RIGHECOUNT, 2);
    EXPECT_EQ(c.FILEBYTE.RIGHE[1].RIGA, QByteArray("B=2\r"));
}

TEST_F(VerificaFile, RegoleDelleEntry)
{
    struct Caso {
        const char* descrizione;
        QByteArray chiave;
        QByteArray valore;
        QStringList attese;
    };
    // The first year to be refused, one after the year of the fixed clock. It would have to move
    // together with the clock.
    const QString annoProssimo = QString::number(2027);
    // Each case changes one entry and the whole result is compared, so a finding that spreads to
    // other entries shows. The code of eight characters gives two findings, the value first and
    // then the size. The last two cases leave their lists empty, because their expected lines are
    // set in the loop.
    const Caso casi[] = {
        {"an L code of 9 one-character values, one missing", "PosAssiStaz", "NSNNNNNN",
         {"AC2;DatiLibrettoVeicolo;PosAssiStaz;NSNNNNNN;Valore costante non valido;43;;3",
          "AC2;DatiLibrettoVeicolo;PosAssiStaz;NSNNNNNN;Dimensione non valida;43;AzionamentoFrenoStazionamento=LEVA;3"}},
        {"an L code with a value outside the code", "PosAssiStaz", "NSXNNNNNN",
         {"AC2;DatiLibrettoVeicolo;PosAssiStaz;NSXNNNNNN;Valore costante non valido;43;;3"}},
        {"AnnoPrimaImm 1900", "AnnoPrimaImm", "1900",
         {"AC2;DatiLibrettoVeicolo;AnnoPrimaImm;1900;Anno non valida;18;;3"}},
        {"AnnoPrimaImm next year", "AnnoPrimaImm", annoProssimo.toLatin1(),
         {"AC2;DatiLibrettoVeicolo;AnnoPrimaImm;2027;Anno non valida;18;;3"}},
        {"AnnoPrimaImm not a number", "AnnoPrimaImm", "20A0",
         {"AC2;DatiLibrettoVeicolo;AnnoPrimaImm;20A0;Anno non valida;18;;3",
          "AC2;DatiLibrettoVeicolo;AnnoPrimaImm;20A0;Valore numerico non valido;18;;3"}},
        {"a coded value outside its list", "Alimentazione_1", "KEROSENE",
         {"AC2;DatiLibrettoVeicolo;Alimentazione_1;KEROSENE;Valore costante non valido;20;;3",
          // the content rules still see the fuel and judge the entries that depend on it
          "AC2;DatiLibrettoVeicolo;DirettivaEmissioniGasBenzinaAuto;98/69/CE;Valore non consentito;29;"
          "Alimentazione_1=KEROSENE;9",
          "AC2;DatiLibrettoVeicolo;LimiteMinLambdaMinAcc;0.97;Valore non consentito;31;"
          "Alimentazione_1=KEROSENE e DirettivaEmissioniGasBenzinaAuto=98/69/CE;9",
          "AC2;DatiLibrettoVeicolo;LimiteMaxLambdaMinAcc;1.03;Valore non consentito;32;"
          "Alimentazione_1=KEROSENE e DirettivaEmissioniGasBenzinaAuto=98/69/CE;9"}},
        {"a required entry left empty", "Cilindrata", "",
         {"AC2;DatiLibrettoVeicolo;Cilindrata;;Dato Obbligatorio mancante;23;;3"}},
        {"a number with decimals where none are allowed", "Cilindrata", "1242.5",
         {"AC2;DatiLibrettoVeicolo;Cilindrata;1242.5;Dimensione non valida;23;;3"}},
        {"a number of too many characters", "Km", "12345678",
         {"AC2;DatiLibrettoVeicolo;Km;12345678;Dimensione non valida;22;;3"}},
        {"a date that does not exist", "DataUltimaRev", "31022022",
         {"AC2;DatiLibrettoVeicolo;DataUltimaRev;31022022;Valore data errata;19;;3"}},
        {"a province with a digit", "Provincia", "F1",
         {"AC2;Prenotazione;Provincia;F1;Carattere non ammesso;10;;3",
          // a letters-only code refuses a digit without a message of its own
          "AC2;Prenotazione;Provincia;F1;;10;;3"}},
        {"a vehicle description outside the list", "DescrizioneVeicolo", "TRATTORE",
         {"AC2;DatiLibrettoVeicolo;DescrizioneVeicolo;TRATTORE;Valore non consentito;14;;9"}},
        {"an entry the light vehicles do not have", "CodiceCIC", "ABC123", {}},
        {"a short note", "Note", "BREVE", {}},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.descrizione);
        QString path;
        if (caso.chiave == "CodiceCIC")
            path = prenotazione("auto.AC2", [](const QByteArray& r) {
                return r.startsWith("Targa=") ? r + "\nCodiceCIC=ABC123" : r;
            });
        else if (caso.chiave == "Note")
            path = prenotazione("auto.AC2", [](const QByteArray& r) { return r.startsWith("Provincia=") ? r + "\nNote=BREVE" : r; });
        else
            path = prenotazione("auto.AC2", poni(caso.chiave, caso.valore));
        QString errori;
        verifica(path, errori);
        // A copy, because the cases are const and two of them get their expected lines here.
        QStringList attese = caso.attese;
        if (caso.chiave == "CodiceCIC")
            attese = {"AC2;DatiLibrettoVeicolo;CodiceCIC;;Entry estranea per il tipo di veicolo;16;;3"};
        if (caso.chiave == "Note")
            attese = {"AC2;Prenotazione;Note;BREVE;Nota inferiore a 10 caratteri;11;;3"};
        EXPECT_EQ(righeVerifica(errori), attese) << errori.toStdString();
    }
}

// A rule row whose data type is neither a letter the check knows nor a code of ValueMctc
// gives its entry no value check; everything else of the rule set works, so the bookings
// of its protocol version still pass. A required entry of that type left empty is still
// missing.
TEST_F(VerificaFile, UnaRegolaDiTipoSconosciutoNonControllaIlValore)
{
    // The function passed in edits the rule rows and the value rows before the tables are written.
    // The first three fields of a rule row name the kind of file, the section and the entry; the
    // fourth is the data type changed here.
    ASSERT_TRUE(dativerifica::costruisci(cartella, kDati, [](QList<QStringList>& regole, QList<QStringList>&) {
        for (QStringList& r : regole)
            if (r.value(1) == "DatiLibrettoVeicolo" && (r.value(2) == "Km" || r.value(2) == "Cilindrata"))
                r[3] = "Z";
    }));
    QString errori;
    // "Km" of eight digits is too long for its seven as a number, but its type is unknown.
    EXPECT_TRUE(verifica(prenotazione("auto.AC2", poni("Km", "12345678")), errori)) << errori.toStdString();
    EXPECT_EQ(errori, QString());
    // Emptied before each run, so that findings of an earlier check cannot be taken for those of
    // the next.
    errori.clear();
    EXPECT_FALSE(verifica(prenotazione("auto.AC2", poni("Cilindrata", "")), errori));
    EXPECT_EQ(righeVerifica(errori), QStringList{"AC2;DatiLibrettoVeicolo;Cilindrata;;Dato Obbligatorio mancante;23;;3"});
    // The rule set is shared by the categories, so the unknown type must not make the bookings of
    // the other vehicles fail either.
    for (const char* fixture : {"autocarro.AC2", "motociclo.AC2"}) {
        errori.clear();
        EXPECT_TRUE(verifica(prenotazione(fixture), errori)) << fixture << errori.toStdString();
    }
}

TEST_F(VerificaFile, CodiceLConDimensioneTre)
{
    ASSERT_TRUE(dativerifica::costruisci(cartella, kDati, [](QList<QStringList>& regole, QList<QStringList>& valori) {
        // The fifth field is the size of the code, here 3. Three characters of the value are
        // compared with the list: "AB" fails for want of a third, "ABXC" fails on the X, and
        // "ABCD" passes although D is not in the list, because the fourth is not compared.
        regole << QStringList{"ACC", "Prenotazione", "Codici", "L", "3", "0", "0", "LHM"};
        // The L values of the test data are taken out first, so that A, B and C are the only ones
        // the code accepts.
        valori.erase(std::remove_if(valori.begin(), valori.end(), [](const QStringList& r) { return r[0] == "L"; }),
                     valori.end());
        valori << QStringList{"L", "A"} << QStringList{"L", "B"} << QStringList{"L", "C"};
    }));
    for (const auto& [valore, attesa] : std::vector<std::pair<QByteArray, QStringList>>{
             {"AB", {"AC2;Prenotazione;Codici;AB;Valore costante non valido;11;;3"}},
             {"ABCD", {}},
             {"ABXC", {"AC2;Prenotazione;Codici;ABXC;Valore costante non valido;11;;3"}},
         }) {
        SCOPED_TRACE(valore.constData());
        // The value is captured under a new name because C++17 does not let a lambda capture a
        // structured binding directly.
        const QString path = prenotazione("auto.AC2", [v = valore](const QByteArray& r) {
            if (r.startsWith("Provincia="))
                return r + "\nCodici=" + v;
            // Both entries are dropped from the booking: the list of L values has just been
            // replaced, and their findings would mix with those of Codici.
            return r.startsWith("PosAssiStaz=") || r.startsWith("ImpFrenanteStaz=") ? QByteArray() : r;
        });
        QString errori;
        VEICOLO v = veicoloDa(path);
        v.AZIONAMENTOFRENOSTAZ = "LEVA";
        bool visuale = false;
        // The result is not judged, since the two dropped entries make the check fail in any case;
        // only the lines about Codici matter here.
        VERIFICA_FILE(contesto, v, path, visuale, errori);
        // Without PosAssiStaz and ImpFrenanteStaz the mandatory pass names them.
        QStringList trovate;
        for (const QString& r : righeVerifica(errori))
            if (!r.contains("Entry obbligatoria mancante"))
                trovate << r;
        EXPECT_EQ(trovate, attesa) << errori.toStdString();
    }
}

TEST_F(VerificaFile, IntestazioneConApiceDaSoloSezioneNonConforme)
{
    // A weighing file (protocol 100) whose second header carries a quoted SQL text after
    // its axle number: the number is not a number, so the section is refused, and the
    // text reaches nothing else.
    const QString path = cartella + "/" + kNumero + ".PES";
    ASSERT_TRUE(dativerifica::scriviFile(path, "[PesoAsse_1]\r\nPeso=500\r\n[PesoAsse_2' OR '1'='1]\r\nPeso=1\r\n"));
    VEICOLO v;
    v.TIPOVEICOLO = "LEGGERO";
    v.NOMEFILE = kNumero;
    v.NUMASSI = 1;
    QString errori;
    bool visuale = false;
    EXPECT_FALSE(VERIFICA_FILE(contesto, v, path, visuale, errori));
    // The quotes come out unchanged in the section field, and the Peso line under the refused
    // header gives no finding of its own.
    EXPECT_EQ(errori, "PES;PesoAsse_2' OR '1'='1;;;Sezione non conforme;3;;3\r\n");
}

TEST_F(VerificaFile, SezioniNumerate)
{
    VEICOLO v;
    v.TIPOVEICOLO = "LEGGERO";
    v.NOMEFILE = kNumero;
    v.NUMASSI = 2;
    const QString path = cartella + "/" + kNumero + ".PES";
    struct Caso {
        QByteArray file;
        QString attese;
    };
    // With two axles, PesoAsse_3 has a valid number but exceeds the total, while PesoAsse_1X has
    // no valid number at all. An entry name made of digits is reported as $N, the mark that stands
    // for a number in the rules, and as it replaces Peso that entry is then absent. PESOASSE_1
    // counts as a second PesoAsse_1, because section names are compared without regard to case.
    const Caso casi[] = {
        {"[PesoAsse_1]\r\nPeso=500\r\n[PesoAsse_2]\r\nPeso=480\r\n", ""},
        {"[PesoAsse_1]\r\nPeso=500\r\n[PesoAsse_2]\r\nPeso=480\r\n[PesoAsse_3]\r\nPeso=1\r\n",
         "PES;PesoAsse_3;;;Superiore al totale degli assi;5;;3\r\n"},
        {"[PesoAsse_1]\r\nPeso=500\r\n[PesoAsse_2]\r\nPeso=480\r\n[PesoAsse_1X]\r\nPeso=1\r\n",
         "PES;PesoAsse_1X;;;Sezione non conforme;5;;3\r\n"},
        {"[PesoAsse_1]\r\nPeso=500\r\n[PesoAsse_2]\r\n12=480\r\n",
         "PES;PesoAsse_2;$N;;Entry non conforme;4;;3\r\nPES;PesoAsse_2;Peso;;Entry obbligatoria mancante;0;;3\r\n"},
        {"[PesoAsse_1]\r\nPeso=500\r\n", "PES;PesoAsse_2;;;Sezione obbligatoria mancante;0;;3\r\n"},
        {"[PesoAsse_1]\r\nPeso=500\r\n[PESOASSE_1]\r\n[PesoAsse_2]\r\nPeso=480\r\n",
         "PES;PESOASSE_1;;;Sezione duplicata;3;;3\r\n"},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.file.constData());
        ASSERT_TRUE(dativerifica::scriviFile(path, caso.file));
        QString errori;
        bool visuale = false;
        VERIFICA_FILE(contesto, v, path, visuale, errori);
        EXPECT_EQ(errori, caso.attese);
    }
}

TEST_F(VerificaFile, RigaChecksum)
{
    const auto senza = [](const char* chiave) {
        // The pointer is captured by value, which is enough because it points to a string literal.
        // An empty return drops the line from the booking.
        return [=](const QByteArray& r) { return r.startsWith(chiave) ? QByteArray() : r; };
    };
    QString errori;
    verifica(prenotazione("auto.AC2", senza("Checksum=")), errori);
    EXPECT_EQ(righeVerifica(errori), QStringList({"AC2;EsitoComplessivo;Checksum;;Entry obbligatoria mancante;0;;3",
                                          "AC2;EsitoComplessivo;Checksum;;Entry obbligatoria mancante;0;;3"}));

    errori.clear();
    verifica(prenotazione("auto.AC2", [](const QByteArray& r) { return r.startsWith("Checksum=") ? r + "\nOperatore=" : r; }),
             errori);
    EXPECT_EQ(righeVerifica(errori),
              QStringList({"AC2;EsitoComplessivo;Operatore;;Entry non conforme;59;;3",
                           "AC2;EsitoComplessivo;Checksum;;Entry Cecksum non posizionata nell'ultima riga;0;;3",
                           "AC2;EsitoComplessivo;Operatore;;trovata riga dopo la entry Checksum;0;;3"}));

    errori.clear();
    verifica(prenotazione("auto.AC2", poni("Checksum", "AAAA")), errori);
    // The number in brackets is the length that was found, four characters for "AAAA".
    EXPECT_EQ(righeVerifica(errori), QStringList({"AC2;EsitoComplessivo;Checksum;AAAA;Dimensione non valida (4);58;;3"}));
}

TEST_F(VerificaFile, CapSulleSegnalazioniDiUnFileOstile)
{
    // 64 KB on one line before any header: each character would be a finding whose value
    // is the text so far. The findings are capped and the text stays small.
    const QString path = cartella + "/" + kNumero + ".AC2";
    ASSERT_TRUE(dativerifica::scriviFile(path, QByteArray(65536, 'a')));
    VEICOLO v;
    v.TIPOVEICOLO = "LEGGERO";
    v.NOMEFILE = kNumero;
    QString errori;
    bool visuale = false;
    EXPECT_FALSE(VERIFICA_FILE(contesto, v, path, visuale, errori));
    // Without a cap, values that grow by one character each time would add up to 65536 * 65537 /
    // 2, about 2.1 thousand million characters. The limit is a loose one: it shows that the text
    // stays bounded, not its exact size.
    EXPECT_LT(errori.size(), 8000);
    const QStringList r = righeVerifica(errori);
    ASSERT_FALSE(r.isEmpty());
    // The last line says that findings were left out. Its fourth field is not compared, so only
    // the text around it is pinned.
    EXPECT_TRUE(r.back().startsWith("AC2;;;")) << r.back().toStdString();
    EXPECT_TRUE(r.back().contains(";Segnalazioni non riportate;0;;0")) << r.back().toStdString();
}

TEST_F(VerificaFile, DataDiAccettazioneSoloDallaPropriaPrenotazione)
{
    // A check of another booking's file must not see the acceptance of the last one.
    CONTESTO_VERIFICA c;
    c.CARTELLALAVORO = cartella;
    QString errori;
    const QString path = prenotazione("auto.AC2");
    const VEICOLO v = veicoloDa(path);
    bool visuale = false;
    VERIFICA_FILE(c, v, path, visuale, errori);
    // This first expectation is needed for the last one: it shows that the context really held an
    // acceptance date before the second file was checked.
    EXPECT_EQ(DATA_ACCETTAZIONE(c), "31032026");

    const QString altro = cartella + "/P0000002.PES";
    ASSERT_TRUE(dativerifica::scriviFile(altro, "[PesoAsse_1]\r\nPeso=500\r\n"));
    VEICOLO w;
    w.TIPOVEICOLO = "LEGGERO";
    // Another number in the same context. The folder has no booking P0000002, so the date has to
    // become empty and not stay that of P0000001.
    w.NOMEFILE = "P0000002";
    w.NUMASSI = 1;
    VERIFICA_FILE(c, w, altro, visuale, errori);
    EXPECT_EQ(DATA_ACCETTAZIONE(c), QString());
}

TEST_F(VerificaFile, DateDiScadenzaControlloAllaDataDiAccettazione)
{
    const QString path = prenotazione("auto.AC2");
    // CONTROLLO_ENTRY_SPECIALI is called without VERIFICA_FILE, so the files it reads from the
    // context must be loaded here: the booking, which gives the acceptance date, and the file
    // under check. Without the booking the dates below would have nothing to be compared with.
    CARICA_FILEMISURA(path, kNumero, contesto.FILEAC2);
    CARICA_FILEMISURA(path, kNumero, contesto.FILECORRENTE);
    struct Caso {
        const char* valore;
        QString attesa;
    };
    // The acceptance date is 31 March 2026. 15 March 2026 passes although it is earlier, while 28
    // February does not. Upwards the limit is exact: 31 March 2027 passes and the day after is
    // refused. A leading '#' does not hide the date behind it, and a value that is not a date
    // gives no finding from this rule.
    const Caso casi[] = {
        {"15032026", ""},
        {"28022026", "GAS;AnalisiGas;DataScadenza;28022026;DataScadenza inferiore alla data odierna;7;;3\r\n"},
        {"31032027", ""},
        {"01042027", "GAS;AnalisiGas;DataScadenza;01042027;DataScadenza superiore all'anno solare dalla data odierna;7;;3\r\n"},
        {"#01042027", "GAS;AnalisiGas;DataScadenza;#01042027;DataScadenza superiore all'anno solare dalla data odierna;7;;3\r\n"},
        {"3102202X", ""},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.valore);
        QString errori;
        // The collector writes into `errori`, which is therefore declared first. The lines are
        // there as soon as the rule returns, as the expectation reads them while the collector
        // still exists. Its third argument is the first field of each line.
        ERRORI_FORMALI err(contesto, errori, "GAS");
        // The 7 is just a line number handed in, and it comes back in the findings. An empty
        // vehicle is enough for these cases, since the date is judged against the booking.
        CONTROLLO_ENTRY_SPECIALI(contesto, VEICOLO{}, "AnalisiGas", "DataScadenza", caso.valore, 7, err);
        EXPECT_EQ(errori, caso.attesa);
    }
}

TEST_F(VerificaFile, IspezioneVisivaConEsito)
{
    // Setting EsitoRevisione is what makes the visual items due: in the plain fixtures there is no
    // outcome and the same empty items pass. The single parameter decides whether the steering
    // item is filled.
    const auto conEsito = [](const QByteArray& sterzo) {
        return [=](const QByteArray& r) {
            if (r.startsWith("EsitoRevisione="))
                return QByteArray("EsitoRevisione=A");
            return r.startsWith("GiocoSterzo=") ? "GiocoSterzo=" + sterzo : r;
        };
    };
    QString path = prenotazione("auto.AC2", conEsito("OK"));
    QString errori;
    bool visuale = false;
    EXPECT_TRUE(VERIFICA_FILE(contesto, veicoloDa(path), path, visuale, errori)) << errori.toStdString();
    // The flag was false before the call, so the check has set it: the outcome is there and the
    // visual items are complete.
    EXPECT_TRUE(visuale);

    path = prenotazione("auto.AC2", conEsito(""));
    // Set by hand, so that the expectation after the failed check can tell an untouched flag from
    // one that was cleared.
    visuale = true;
    EXPECT_FALSE(VERIFICA_FILE(contesto, veicoloDa(path), path, visuale, errori));
    EXPECT_EQ(errori, "AC2;Vis_Sterzo;GiocoSterzo;;Dato obbligatorio mancante;0;;1\r\n");
    EXPECT_TRUE(visuale);   // left as it was

    // A lower-case extension: the same check, the visual lines keep the extension's case.
    const QString minuscolo = cartella + "/p0000001.ac2";
    // The renamed file is still the one with the empty steering item, so the same finding is
    // expected and only the first field changes to "ac2".
    ASSERT_TRUE(QFile::rename(path, minuscolo));
    VEICOLO v = veicoloDa(minuscolo);
    errori.clear();
    EXPECT_FALSE(VERIFICA_FILE(contesto, v, minuscolo, visuale, errori));
    EXPECT_EQ(errori, "ac2;Vis_Sterzo;GiocoSterzo;;Dato obbligatorio mancante;0;;1\r\n");
}

TEST_F(VerificaFile, SezioniObbligatorie)
{
    ASSERT_TRUE(dativerifica::costruisci(cartella, kDati, [](QList<QStringList>& regole, QList<QStringList>&) {
        // $N stands for the axle number, so this one row covers SospensioniAsse_1, _2 and _3. How
        // many of them must be present follows from NUMASSI of the vehicle.
        regole << QStringList{"SOS", "SospensioniAsse_$N", "Efficienza", "N", "3", "0", "0", "OLHM"}
               << QStringList{"ACC", "Vis_CtrlSupplBus", "Porte", "S", "2", "0", "0", "LHM"};
    }));
    // Suspension file of a three-axle vehicle: one section per axle.
    const QString sos = cartella + "/" + kNumero + ".SOS";
    ASSERT_TRUE(dativerifica::scriviFile(sos, "[SospensioniAsse_1]\r\nEfficienza=80\r\n[SospensioniAsse_2]\r\n"
                                              "Efficienza=80\r\n"));
    VEICOLO v;
    v.TIPOVEICOLO = "PESANTE";
    v.NOMEFILE = kNumero;
    v.NUMASSI = 3;
    QString errori;
    bool visuale = false;
    VERIFICA_FILE(contesto, v, sos, visuale, errori);
    // Sections 1 and 2 are in the file and the vehicle has three axles, so only the third is
    // named.
    EXPECT_EQ(errori, "SOS;SospensioniAsse_3;;;Sezione obbligatoria mancante;0;;3\r\n");

    // The bus-only section: refused in a car's file, not asked of a truck, asked of a bus.
    const auto conBus = [](const QByteArray& r) { return r == "[EsitoComplessivo]" ? "[Vis_CtrlSupplBus]\nPorte=OK\n" + r : r; };
    errori.clear();
    // The bus section goes in just before [EsitoComplessivo], so Checksum remains the last line
    // and adds no finding about its place.
    QString path = prenotazione("auto.AC2", conBus);
    verifica(path, errori);
    EXPECT_EQ(errori, "AC2;Vis_CtrlSupplBus;;;Sezione non consentita;0;;3\r\n");
    errori.clear();
    path = prenotazione("autocarro.AC2");
    EXPECT_TRUE(verifica(path, errori)) << errori.toStdString();
    errori.clear();
    path = prenotazione("autocarro.AC2", poni("CategoriaInternazionale", "M3"));
    v = veicoloDa(path);
    // Set explicitly, so that the bus case does not depend on how the category is taken from the
    // changed booking.
    v.CATEGORIAINT = "M3";
    VERIFICA_FILE(contesto, v, path, visuale, errori);
    EXPECT_EQ(errori, "AC2;Vis_CtrlSupplBus;;;Sezione obbligatoria mancante;0;;3\r\n");
}

TEST_F(VerificaFile, EntrySpeciali)
{
    // Gives the booking a control period from 09:00:00 to 11:00:00, the limits the measurement
    // times below are held against.
    const QString path = prenotazione("auto.AC2", [](const QByteArray& r) {
        return r.startsWith("OraInizioControlli=") ? QByteArray("OraInizioControlli=090000")
               : r.startsWith("OraFineControlli=") ? QByteArray("OraFineControlli=110000")
                                                   : r;
    });
    CARICA_FILEMISURA(path, kNumero, contesto.FILEAC2);
    struct Caso {
        const char* tipo;
        QByteArray file;      // the file under check
        const char* sezione;
        const char* entry;
        QString valore;
        QStringList attese;
    };
    // Three small files under check. The two gas ones differ in link type and protocol version,
    // which decide whether the RS key entries are demanded, refused or left alone; the last is a
    // speed test with protocol 210.
    const QByteArray gasRS = "[AnalisiGas]\r\nTipoCollegamento=RS SENZA ESITO\r\nNumVersioneProtocollo=210\r\n"
                             "NumOmologaAnalizzatore=OM1\r\n";
    const QByteArray gasDir = "[AnalisiGas]\r\nTipoCollegamento=RS CON ESITO\r\nNumVersioneProtocollo=200\r\n";
    const QByteArray vel = "[ProvaVelocita]\r\nNumVersioneProtocolloProvaVelocita=210\r\nInizioMisura=100000\r\n";
    // The times sit right at their limits: 085959 is one second before the controls start, 110001
    // one second after they end, and an end equal to the start is refused too. The key of 171
    // characters fails on its size. The next has 4 + 1 + 167 = 172 and passes that test, so its
    // space is reported instead, at position 5 counted from 1.
    const Caso casi[] = {
        {"AC2", "", "Prenotazione", "NumVersioneProtocollo", "210", {}},
        {"PFR", "", "ProvaFreni", "NumVersioneProtocollo", "210",
         {"PFR;ProvaFreni;NumVersioneProtocollo;210;Valore non consentito;7;;9"}},
        {"PFR", "", "ProvaFreni", "DataVersioneProtocollo", "11082009", {}},
        {"PFR", "", "ProvaFreni", "DataMisura", "30032026",
         {"PFR;ProvaFreni;DataMisura;30032026;Data misura diversa dalla data di accettazione;7;"
          "DataAccettazione=31032026;3"}},
        {"PFR", "", "ProvaFreni", "InizioMisura", "085959",
         {"PFR;ProvaFreni;InizioMisura;085959;Ora inizio misura inferiore all'ora inizio controlli;7;;3"}},
        {"PFR", "[ProvaFreni]\r\nInizioMisura=100000\r\n", "ProvaFreni", "FineMisura", "100000",
         {"PFR;ProvaFreni;FineMisura;100000;Ora fine misura precedente o uguale all'inizio misura;7;;3"}},
        {"PFR", "", "ProvaFreni", "FineMisura", "110001",
         {"PFR;ProvaFreni;FineMisura;110001;Ora fine misura superiore all'ora fine controlli;7;;3"}},
        {"PFR", "", "ProvaFreni", "CodErrore", "E1",
         {"PFR;ProvaFreni;CodErrore;E1;CodErrore valorizzato: Misura non valida;7;;3"}},
        {"PFR", "", "ProvaFreni", "NumOmologa", "OM1- OM2", {"PFR;ProvaFreni;NumOmologa;OM1- OM2;Presenza spazio;7;;3"}},
        {"PFR", "", "ProvaFreni", "ChecksumRS", "QQ", {}},   // the key blocks end before a brake test
        {"GAS", gasDir, "AnalisiGas", "ChecksumRS", "QQ", {"GAS;AnalisiGas;ChecksumRS;QQ;Valore non consentito;7;;9"}},
        {"GAS", gasRS, "AnalisiGas", "ModuloChiaveRS", QString(171, 'A'),
         {"GAS;AnalisiGas;ModuloChiaveRS;" + QString(171, 'A') + ";Dimensione non valida;7;;3"}},
        {"GAS", gasRS, "AnalisiGas", "ModuloChiaveRS", QString(4, 'A') + " " + QString(167, 'A'),
         {"GAS;AnalisiGas;ModuloChiaveRS;" + QString(4, 'A') + " " + QString(167, 'A') + ";Carattere non valido (5);7;;3"}},
        {"GAS", gasRS, "AnalisiGas", "EsponenteChiaveRS", "", {"GAS;AnalisiGas;EsponenteChiaveRS;;Dato Obbligatorio mancante;7;;3"}},
        {"FAR", vel, "ProvaVelocita", "IDChiaveProvaVelocitaRS", "", {}},   // a car has no speed-test key block
        {"GAS", gasRS, "AnalisiGas", "NumVersioneProtocolloContagiri", "200",
         {"GAS;AnalisiGas;NumVersioneProtocolloContagiri;200;Valore non consentito;7;;9"}},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(std::string(caso.tipo) + " " + caso.entry);
        // Loads the bytes of the case over the previous file under check; the booking in FILEAC2
        // stays. Where the case has an empty file, the rule finds no companion entries, such as a
        // start time to compare with.
        CARICA_FILEMISURA_DA_BYTE(caso.file, QStringLiteral("P0000001.") + caso.tipo, kNumero, contesto.FILECORRENTE);
        QString errori;
        ERRORI_FORMALI err(contesto, errori, caso.tipo);
        CONTROLLO_ENTRY_SPECIALI(contesto, VEICOLO{}, caso.sezione, caso.entry, caso.valore, 7, err);
        EXPECT_EQ(righeVerifica(errori), caso.attese);
    }

    // The speed-test key block of a moped with protocol 210: all four key entries required.
    const QString moped = prenotazione("ciclomotore.AC2");
    // The moped's booking takes the place of the car's in the context. The empty
    // IDChiaveProvaVelocitaRS that gave no finding above is now required, with the same speed-test
    // file, so the difference comes from the booking alone.
    CARICA_FILEMISURA(moped, kNumero, contesto.FILEAC2);
    CARICA_FILEMISURA_DA_BYTE(vel, "P0000001.FAR", kNumero, contesto.FILECORRENTE);
    for (const char* chiave : {"IDChiaveProvaVelocitaRS", "DataRegChiaveProvaVelocitaRS", "ModuloChiaveProvaVelocitaRS",
                               "EsponenteChiaveProvaVelocitaRS"}) {
        QString errori;
        ERRORI_FORMALI err(contesto, errori, "FAR");
        CONTROLLO_ENTRY_SPECIALI(contesto, VEICOLO{}, "ProvaVelocita", chiave, "", 7, err);
        EXPECT_EQ(errori, QStringLiteral("FAR;ProvaVelocita;%1;;Dato Obbligatorio mancante;7;;3\r\n").arg(chiave));
    }
}

TEST_F(VerificaFile, ProvaFreniConLaSuaPrenotazione)
{
    // The brake-test file of the car's booking through the whole check: line pass, entry
    // rules, content rules of the brake test, mandatory sections and Checksum.
    const QString ac2 = prenotazione("auto.AC2");
    // Same folder and same number as the booking: that is how the check of the brake test finds
    // the acceptance data it compares with.
    const QString pfr = cartella + "/" + kNumero + ".PFR";
    QFile f(kDati + "/auto.PFR");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray testo = dativerifica::crlf(f.readAll());
    ASSERT_TRUE(dativerifica::scriviFile(pfr, testo));
    // The vehicle comes from the booking and not from the brake-test file, and it is kept for all
    // the runs below, also while the booking is renamed away.
    const VEICOLO v = veicoloDa(ac2);
    QString errori;
    bool visuale = false;
    EXPECT_TRUE(VERIFICA_FILE(contesto, v, pfr, visuale, errori)) << errori.toStdString();

    // Without the booking's acceptance file there is no finding of its own: the rules read
    // its fields as empty, and those that compare with its acceptance date find none.
    ASSERT_TRUE(QFile::rename(ac2, cartella + "/altro.AC2"));
    errori.clear();
    // The context is the one of the first run, which had the booking. The findings expected next
    // show that its acceptance fields are not carried over.
    EXPECT_FALSE(VERIFICA_FILE(contesto, v, pfr, visuale, errori));
    EXPECT_EQ(righeVerifica(errori),
              QStringList({"PFR;ProvaFreni;DataScadenza;31122026;DataScadenza superiore all'anno solare dalla data "
                           "odierna;4;;3",
                           "PFR;ProvaFreni;DataMisura;31032026;Data misura diversa dalla data di accettazione;34;"
                           "DataAccettazione=;3"}));
    // The booking gets its name back, otherwise the two findings about the acceptance date would
    // also appear in the cases that follow.
    ASSERT_TRUE(QFile::rename(cartella + "/altro.AC2", ac2));

    // The same file with a declared imbalance below the one of its forces, and a link
    // type that the signature does not carry.
    QByteArray errato = testo;
    // The forces in the file give 25, so a declared 25 passes and 24 does not. The signature was
    // made for DIR and carries link type 3, which is the value shown in the finding once the entry
    // says RETE.
    errato.replace("Dissimmetria%Dinamica=25", "Dissimmetria%Dinamica=24").replace("TipoCollegamento=DIR", "TipoCollegamento=RETE");
    ASSERT_TRUE(dativerifica::scriviFile(pfr, errato));
    errori.clear();
    EXPECT_FALSE(VERIFICA_FILE(contesto, v, pfr, visuale, errori));
    EXPECT_EQ(righeVerifica(errori),
              QStringList({"PFR;DettagliFreniAsse_1;Dissimmetria%Dinamica;24;Il valore di dissimmetria deve essere "
                           "superiore a 25%;40;;3",
                           "PFR;DettagliFrenoStazionamentoAsse_2;Checksum;3;Tipo collegamento non congruente alla "
                           "entry;64;TipoCollegamento=RETE;3"}));

    // A parking-brake axle section whose number is not a whole number ends the check at
    // its header with the conversion error: the finding of line 40 stays, nothing after
    // the header is judged (neither the mandatory pass nor the link type of the signature),
    // and the file does not pass.
    QByteArray numero = errato;
    // Built from the file with both errors, so that a finding already made before the bad header
    // and one that would come after it are both at hand.
    numero.replace("[DettagliFrenoStazionamentoAsse_2]", "[DettagliFrenoStazionamentoAsse_2X]");
    ASSERT_TRUE(dativerifica::scriviFile(pfr, numero));
    errori.clear();
    EXPECT_FALSE(VERIFICA_FILE(contesto, v, pfr, visuale, errori));
    EXPECT_EQ(righeVerifica(errori),
              QStringList({"PFR;DettagliFreniAsse_1;Dissimmetria%Dinamica;24;Il valore di dissimmetria deve essere "
                           "superiore a 25%;40;;3",
                           "PFR;;;'2X' is not a valid integer value;Errore interno nella verifica;0;;0"}));
}

TEST_F(VerificaFile, SegnalazioniDelFileNonLimitateDallUltimaRiga)
{
    // A booking with an outcome and eighteen empty visual items: every item is named,
    // the cap per line of the file does not apply to findings about the file as a whole.
    const QString path = prenotazione("auto.AC2", [](const QByteArray& r) {
        if (r.startsWith("EsitoRevisione="))
            return QByteArray("EsitoRevisione=A");
        if (!r.startsWith("GiocoSterzo="))
            return r;
        // The steering item keeps its own line, empty in the fixture, and Voce1 to Voce17 follow
        // it as further empty items of the same section.
        QByteArray voci = r;
        for (int i = 1; i <= 17; ++i)
            voci += "\nVoce" + QByteArray::number(i) + "=";
        return voci;
    });
    // The added items need rules of their own, or they would be reported as entries that do not
    // belong there. The rebuild touches the rule data only: the booking written just before stays
    // in the folder.
    ASSERT_TRUE(dativerifica::costruisci(cartella, kDati, [](QList<QStringList>& regole, QList<QStringList>&) {
        for (int i = 1; i <= 17; ++i)
            regole << QStringList{"ACC", "Vis_Sterzo", QStringLiteral("Voce%1").arg(i), "S", "2", "0", "0", "LHM"};
    }));
    QString errori;
    verifica(path, errori);
    // One finding for GiocoSterzo and 17 for the added items make 18.
    EXPECT_EQ(righeVerifica(errori).size(), 18) << errori.toStdString();
    EXPECT_FALSE(errori.contains("Segnalazioni non riportate"));
}

// The signature of a plate picture against the photo's file of the same booking: each part
// that differs gives its line, with the picture's part as value, on the section and the
// entry the line pass ended on. A picture that ends in an empty line ends the line pass on
// that line, which has no entry: the lines name none (the link-type line of the signature
// itself keeps naming the Checksum entry).
TEST_F(VerificaFile, FirmaDellImmagineControQuellaDellaFoto)
{
    const QString ac2 = prenotazione("auto.AC2");
    // Adds rules for the two entries the picture file has before its Checksum, so that they are
    // known entries and the results hold only findings about the signature and the empty line.
    ASSERT_TRUE(dativerifica::costruisci(cartella, kDati, [](QList<QStringList>& regole, QList<QStringList>&) {
        regole << QStringList{"IMM", "FotoTarga", "NumVersioneProtocollo", "S", "3", "3", "0", "OCLHM"}
               << QStringList{"IMM", "FotoTarga", "TipoCollegamento", "S", "60", "0", "0", "OCLHM"};
    }));
    // 172 characters in all. The parts compared by this test come directly after them in the
    // Checksum value.
    const QByteArray digest = QByteArray(170, 'A') + "==";
    ASSERT_TRUE(dativerifica::scriviFile(cartella + "/" + kNumero + ".FOT",
                                         "[FotoTarga]\r\nApprovazione=OM0001\r\nTipoCollegamento=DIR\r\nChecksum="
                                             + digest + "00001010120263OM0001\r\n"));
    struct Caso {
        const char* nome;
        // The parts follow each other without separators: "00001010120263OM0001" is key 00001,
        // date 01012026, link type 3 and approval number OM0001.
        QByteArray firma;      // the picture's key id, key date, link type and approval number
        QByteArray fine;       // what follows the Checksum line
        QStringList attese;
    };
    const Caso casi[] = {
        {"the photo's parts", "00001010120263OM0001", "", {}},
        {"the photo's parts, an empty last line", "00001010120263OM0001", "\r\n",
         {"IMM;Fine file;;;Presenza di una riga vuota alla fine del file;5;;3"}},
        {"every part another", "00002020120264OM0002", "",
         {"IMM;FotoTarga;Checksum;00002;ID chiave non congruente nel file fot;4;;3",
          "IMM;FotoTarga;Checksum;02012026;Data chiave non congruente nel file fot;4;;3",
          "IMM;FotoTarga;Checksum;4;Tipo Collegamento chiave non congruente nel file fot;4;;3",
          "IMM;FotoTarga;Checksum;OM0002;Numomologazione non congruente nel file fot;4;;3",
          "IMM;FotoTarga;Checksum;4;Tipo collegamento non congruente alla entry;4;TipoCollegamento=DIR;3"}},
        {"every part another, an empty last line", "00002020120264OM0002", "\r\n",
         {"IMM;Fine file;;;Presenza di una riga vuota alla fine del file;5;;3",
          "IMM;FotoTarga;;00002;ID chiave non congruente nel file fot;5;;3",
          "IMM;FotoTarga;;02012026;Data chiave non congruente nel file fot;5;;3",
          "IMM;FotoTarga;;4;Tipo Collegamento chiave non congruente nel file fot;5;;3",
          "IMM;FotoTarga;;OM0002;Numomologazione non congruente nel file fot;5;;3",
          "IMM;FotoTarga;Checksum;4;Tipo collegamento non congruente alla entry;5;TipoCollegamento=DIR;3"}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const QString imm = cartella + "/" + kNumero + ".IMM";
        ASSERT_TRUE(dativerifica::scriviFile(imm, "[FotoTarga]\r\nNumVersioneProtocollo=200\r\nTipoCollegamento=DIR\r\n"
                                                  "Checksum=" + digest + c.firma + "\r\n" + c.fine));
        // This context hides the one of the fixture and is new for each case, so nothing read for
        // one picture is still there for the next.
        CONTESTO_VERIFICA contesto;
        contesto.CARTELLALAVORO = cartella;
        const VEICOLO v = veicoloDa(ac2);
        QString errori;
        bool visuale = false;
        VERIFICA_FILE(contesto, v, imm, visuale, errori);
        EXPECT_EQ(righeVerifica(errori), c.attese);
    }
}
