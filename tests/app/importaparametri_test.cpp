// Board parameters from the parameter store into the controller-board client, and the
// calibration points into its matrix.
#include "configtestutil.h"
#include "tests/store/dbtestutil.h"

#include "common/numeritesto.h"
#include "instruments/connectscheda.h"
#include "platform/dialogs.h"
#include "platform/inifile.h"
#include "store/parameterstore.h"

#include <QFile>
#include <QLocale>
#include <QSqlQuery>

namespace {

// Works on the main form that the base fixture provides, giving it a board client of its own. The
// tests prime the client's fields, run an import through the form and then look at which fields
// changed. A test may also call TearDown and SetUp itself to start again on an undamaged store.
class ImportaParametri : public configtest::Fixture {
protected:
    void SetUp() override
    {
        configtest::Fixture::SetUp();
        // The form's methods write to form->cypress, and s is only a shorter way to the same
        // client. SetUp renews both together; a test that replaces the form must go through
        // form->cypress, because s keeps pointing to the earlier client.
        form->cypress = new TconnectScheda(form.get());
        s = form->cypress;
        s->logFlag = false;
    }

    // Values no import sets, to see which fields an import leaves alone.
    void segna()
    {
        // The marks lie outside what the tables below expect of an import: 99, "x", 7 and 9 are
        // not defaults of these fields for any plant type. Flags are marked true, so an expected
        // false proves that the import wrote it.
        s->PARTENZA_RULLO_SX_AVANTI = s->IMPOSTA_DOPPIA_VELOCITA = 99;
        s->numValoriAzzeramento = "x";
        s->flagPesoDinamico = s->flagTaraturaZero = true;
        s->moltiplicatoreFreno = 7;
        s->portataCellaPeso = 7;
        s->canalePesoTOT = "9";
        s->foriRulli = s->foriRullini = 9;
        s->diametroRulli = s->diametroRullini = 9;
        s->flagGestioneFrenoElettrico = s->flagDoppiaVelocita = true;
        s->FRENO_ELETTRICO_ATTIVO = 0;
        s->triggerPeso = 0;
        // Marked well past the twenty channels an import fills, so that corrCH[21] still at 5
        // shows where it stops.
        for (int n = 1; n <= 40; ++n)
            s->corrCH[n] = 5;
        form->flagInvertiFreni = true;
    }

    TconnectScheda* s = nullptr;
};

} // namespace

// Nothing is stored here, so each value comes from the import's own default for the plant type. A
// type it does not know, ALTRO, is no error: the import succeeds and still sets what all types
// share, namely the channel corrections, dettaglio and gain.
TEST_F(ImportaParametri, EmptyStoreGivesTheDefaultsOfEachPlantType)
{
    struct Caso {
        const char* tipo;
        double sensPeso, sensFreno, portataFreno, celleFreno, guadagno, moltiplicatore;
        int masks;                 // PARTENZA_RULLO_SX_AVANTI (99 = untouched)
        const char* azzeramento;
        const char* canale;
        bool pesoDinamico, invertiFreni, frenoElettrico;
        int foriRulli, foriRullini, diametroRulli, diametroRullini;
        double trigger;            // 0 = untouched
    };
    // A mark in a row means the import leaves that field alone: PIASTRE keeps 99, "x" and channel
    // "9". The geometry is different: PIASTRE and ALTRO expect 0 and not the mark 9, so the import
    // overwrites holes and diameters for them too.
    const Caso casi[] = {
        {"RULLI", 1.49, 1.49, 300, 1, 432, 4.4, 1, "5", "1", true, true, false, 4, 4, 200, 50, 0},
        {"RULLIAUTOCARRO", 2, 2, 5000, 1, 432, 1.93, 1, "5", "1", false, false, true, 10, 4, 250, 60, 0},
        {"PIASTRE", 1.402, 0.9, 1000, 4, 1434, 1, 99, "x", "9", true, true, true, 0, 0, 0, 0, 15},
        {"ALTRO", 0, 0, 0, 0, 0, 7, 99, "x", "9", true, true, true, 0, 0, 0, 0, 0},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.tipo);
        // These five are not among the marks. Zeroing them lets the ALTRO row, with its five
        // zeros, show that none was written.
        s->sensCellaPeso = s->sensCellaFreno = s->portataCellaFreno = s->numeroCelleFreno = s->guadagnoADC_PESO = 0;
        // All passes share one client, so the marks are set again each time; otherwise the values
        // of RULLI would still be there and pass for something a later type had written.
        segna();
        QString errore;
        ASSERT_TRUE(form->importaParametri(c.tipo, &errore)) << errore.toStdString();
        EXPECT_DOUBLE_EQ(s->sensCellaPeso, c.sensPeso);
        EXPECT_DOUBLE_EQ(s->sensCellaFreno, c.sensFreno);
        EXPECT_DOUBLE_EQ(s->portataCellaFreno, c.portataFreno);
        EXPECT_DOUBLE_EQ(s->numeroCelleFreno, c.celleFreno);
        EXPECT_DOUBLE_EQ(s->guadagnoADC_PESO, c.guadagno);
        EXPECT_DOUBLE_EQ(s->moltiplicatoreFreno, c.moltiplicatore);
        EXPECT_EQ(s->PARTENZA_RULLO_SX_AVANTI, c.masks);
        EXPECT_EQ(s->numValoriAzzeramento, c.azzeramento);
        EXPECT_EQ(s->canalePesoTOT, c.canale);
        EXPECT_EQ(s->flagPesoDinamico, c.pesoDinamico);
        EXPECT_EQ(form->flagInvertiFreni, c.invertiFreni);
        EXPECT_EQ(s->flagGestioneFrenoElettrico, c.frenoElettrico);
        EXPECT_EQ(s->foriRulli, c.foriRulli);
        EXPECT_EQ(s->foriRullini, c.foriRullini);
        EXPECT_DOUBLE_EQ(s->diametroRulli, c.diametroRulli);
        EXPECT_DOUBLE_EQ(s->diametroRullini, c.diametroRullini);
        EXPECT_DOUBLE_EQ(s->triggerPeso, c.trigger);
        for (int n = 1; n <= 20; ++n)
            EXPECT_DOUBLE_EQ(s->corrCH[n], 1) << n;
        EXPECT_DOUBLE_EQ(s->corrCH[21], 5);
        EXPECT_EQ(s->dettaglio, "2");
        EXPECT_EQ(s->gain, "A");
    }
    EXPECT_EQ(s->NUMEROBIT, 4096);
    // segna zeroed this at the start of the last pass, so the check speaks for the ALTRO import
    // alone. The truck import below is the one that sets it.
    EXPECT_EQ(s->FRENO_ELETTRICO_ATTIVO, 0);
    segna();
    ASSERT_TRUE(form->importaParametri("RULLIAUTOCARRO"));
    EXPECT_EQ(s->FRENO_ELETTRICO_ATTIVO, 32);
    EXPECT_EQ(s->IMPOSTA_DOPPIA_VELOCITA, 16);
    EXPECT_FALSE(s->flagTaraturaZero);
    ASSERT_TRUE(form->importaParametri("RULLI"));
    EXPECT_FALSE(s->flagDoppiaVelocita);
}

// Stored texts take the place of the defaults, and how strictly they are read depends on the
// entry.
TEST_F(ImportaParametri, StoredValues)
{
    const char* R = "CaratteristicheCelleRulli";
    const char* T = "CaratteristicheCelleRulliAutocarro";
    const char* I = "CaratteristicheImpianto";
    // The channel corrections are read leniently: point and comma both give 1.02, and a text that
    // is no number gives 0 without ending the import. A missing one gives 1, as the test above
    // shows.
    form->writeEntryValue(I, "CorrCH3", "1.02");
    form->writeEntryValue(I, "CorrCH4", "1,02");
    form->writeEntryValue(I, "CorrCH5", "abc");
    form->writeEntryValue(I, "Gain", "B");
    // A cell entry takes the decimal comma and may have spaces around it. With a point it would
    // end the import, as the next test shows.
    form->writeEntryValue(R, "SensibilitaCellePeso", " 1,75 ");
    form->writeEntryValue(R, "NumeroValoriAzzeramento", "10");
    form->writeEntryValue(R, "DiametroRulli", "279");
    // The channel is stored by name and handed over as a number in text form: "DX" becomes "2".
    form->writeEntryValue(R, "CanalePESO", "DX");
    segna();
    ASSERT_TRUE(form->importaParametri("RULLI"));
    EXPECT_DOUBLE_EQ(s->corrCH[3], 1.02);
    EXPECT_DOUBLE_EQ(s->corrCH[4], 1.02);
    EXPECT_DOUBLE_EQ(s->corrCH[5], 0);
    EXPECT_EQ(s->gain, "B");
    EXPECT_DOUBLE_EQ(s->sensCellaPeso, 1.75);
    EXPECT_EQ(s->numValoriAzzeramento, "10");
    EXPECT_DOUBLE_EQ(s->diametroRulli, 279);
    EXPECT_EQ(s->canalePesoTOT, "2");

    form->writeEntryValue(R, "CanalePESO", "XX");
    // The channel holds "2" from the import before. Back at "9", it shows that an unknown name
    // leaves the field alone and does not bring in the default "1".
    s->canalePesoTOT = "9";
    ASSERT_TRUE(form->importaParametri("RULLI"));
    EXPECT_EQ(s->canalePesoTOT, "9");

    // Any text but "F" sets a flag.
    for (const auto& [testo, atteso] : {std::pair{"T", true}, {"F", false}, {"x", true}, {"f", true}}) {
        form->writeEntryValue(T, "INVERTIFRENI", testo);
        // Starting from the opposite value, the check passes only if the import writes the flag.
        // The comparison is case-sensitive: "f" counts as true.
        form->flagInvertiFreni = !atteso;
        ASSERT_TRUE(form->importaParametri("RULLIAUTOCARRO"));
        EXPECT_EQ(form->flagInvertiFreni, atteso) << testo;
    }
}

// The entries are read in a fixed order and each is set as it is read. The first one that does not
// convert stops the import with no rollback, so the client is left with new values before that
// point and old ones after it.
TEST_F(ImportaParametri, AValueThatDoesNotConvertEndsTheImport)
{
    const char* R = "CaratteristicheCelleRulli";
    // A default-constructed QLocale takes the process default of this moment. It is compared with
    // a new one after the import, to show that reading comma decimals did not switch the default.
    const QLocale prima;
    form->writeEntryValue(R, "TensioneCellePeso", "12");
    form->writeEntryValue(R, "SensibilitaCelleFreno", "1.49");
    segna();
    QString errore;
    EXPECT_FALSE(form->importaParametri("RULLI", &errore));
    EXPECT_EQ(errore, "'1.49' is not a valid floating point value");
    EXPECT_DOUBLE_EQ(s->tensioneCellaPeso, 12);   // read before: set
    EXPECT_DOUBLE_EQ(s->portataCellaPeso, 7);     // after: kept
    EXPECT_EQ(s->foriRulli, 9);                   // the geometry is not handed over
    EXPECT_DOUBLE_EQ(s->corrCH[1], 5);
    // Nothing process-wide changed: numbers are still formatted with the point.
    EXPECT_EQ(QLocale(), prima);
    EXPECT_EQ(QString::number(1.5), "1.5");

    // With the brake sensitivity corrected, the import gets as far as the next bad entry. The
    // capacity is read as an integer, so even a well-formed decimal with a comma is refused.
    form->writeEntryValue(R, "SensibilitaCelleFreno", "1,49");
    form->writeEntryValue(R, "PortataCellePeso", "1000,5");
    EXPECT_FALSE(form->importaParametri("RULLI", &errore));
    EXPECT_EQ(errore, "'1000,5' is not a valid integer value");

    form->writeEntryValue(R, "PortataCellePeso", "1000");
    EXPECT_TRUE(form->importaParametri("RULLI", &errore));
    // Still 9 after the two failed imports, the geometry is handed over only now that every entry
    // converts.
    EXPECT_EQ(s->foriRulli, 4);

    // A truck bench's weight channel "1" is set right after the cell entries: a value that
    // does not convert among them leaves the channel as it was, one after them does not.
    // The test and service forms take no error from the import: it is shown to them.
    const char* T = "CaratteristicheCelleRulliAutocarro";
    struct Caso {
        const char* entry;
        const char* canale;
    } casi[] = {{"PortataCellePeso", "9"}, {"FattoreCorrezzioneFRENO", "9"}, {"MOTORE_SX_AVANTI", "1"}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.entry);
        // One script for each pass, so that the count below is of this import's messages only.
        platform::DialogScript dialoghi;
        form->writeEntryValue(T, c.entry, "x");
        segna();
        EXPECT_FALSE(form->importaParametri("RULLIAUTOCARRO"));
        EXPECT_EQ(s->canalePesoTOT, QString::fromLatin1(c.canale));
        EXPECT_DOUBLE_EQ(s->tensioneCellaPeso, 5);   // read before: set
        ASSERT_EQ(dialoghi.texts().size(), 1);
        // The message goes on with the integer or the floating point wording depending on the
        // entry, so only the common beginning is compared.
        EXPECT_TRUE(dialoghi.texts().constFirst().startsWith("'x' is not a valid "))
            << dialoghi.texts().constFirst().toStdString();
        // A value that converts is put back, or the next case would stop at this entry before
        // reaching its own. MOTORE_SX_AVANTI, for one, would then find the channel still at "9".
        form->writeEntryValue(T, c.entry, "1");
    }
    // A caller that takes the error shows it itself; a good import shows nothing.
    {
        platform::DialogScript dialoghi;
        form->writeEntryValue(T, "PortataCellePeso", "x");
        EXPECT_FALSE(form->importaParametri("RULLIAUTOCARRO", &errore));
        EXPECT_EQ(errore, "'x' is not a valid integer value");
        form->writeEntryValue(T, "PortataCellePeso", "5000");
        // Called without an error argument, so a failure here would have reached the script and
        // the empty list below covers both calls.
        EXPECT_TRUE(form->importaParametri("RULLIAUTOCARRO"));
        EXPECT_TRUE(dialoghi.texts().isEmpty());
    }
}

// A store that cannot be read is reported and logged once; the client keeps what it had
// instead of taking the factory cell data.
TEST_F(ImportaParametri, StoreThatCannotBeReadKeepsTheValuesAndIsReported)
{
    const char* R = "CaratteristicheCelleRulli";
    struct Caso {
        const char* what;
        const char* sql;
    } casi[] = {
        {"table missing", "DROP TABLE Parametri"},
        {"row that does not decrypt", "UPDATE Parametri SET VALUE = X'00112233445566778899AABBCCDDEEFF0011223344'"},
        {"database error", nullptr},   // the file locked by another connection
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.what);
        // Each case damages or locks the database, so each starts from a newly built fixture.
        // SetUp also renews form and s.
        ASSERT_NO_FATAL_FAILURE(TearDown());
        ASSERT_NO_FATAL_FAILURE(SetUp());
        form->writeEntryValue(R, "SensibilitaCellePeso", "1,75");
        segna();
        // 3 is neither the stored 1,75 nor the default 1.49, so the checks can tell a kept value
        // from a read one and from a default.
        s->sensCellaPeso = 3;
        // The program's connection is closed while the file is altered from outside, and opened
        // again on the altered store.
        dm->closeDatabase();
        if (c.sql)
            dbtest::sqlite(dm->databaseFile(), c.sql);
        dbtest::noBusyWait(dm->connectionName());
        ASSERT_TRUE(dm->openDatabase());
        ASSERT_TRUE(dm->CONFIGURAZIONE.open());   // read before the lock, as at start-up
        // Lives to the end of the pass, so in the locked case both the import and the later
        // activation meet the lock.
        dbtest::DatabaseLock lock(c.sql ? QString() : dm->databaseFile());
        // Removed so that the count below starts at this import and not at the set-up.
        QFile::remove(home + "/TARVISK.LOG");

        QString errore;
        EXPECT_FALSE(form->importaParametri("RULLI", &errore));
        EXPECT_TRUE(errore.startsWith("Errore parametri: ")) << errore.toStdString();
        EXPECT_DOUBLE_EQ(s->sensCellaPeso, 3);
        EXPECT_DOUBLE_EQ(s->portataCellaPeso, 7);
        EXPECT_EQ(s->canalePesoTOT, "9");
        EXPECT_EQ(s->foriRulli, 9);
        EXPECT_DOUBLE_EQ(s->corrCH[1], 5);
        EXPECT_TRUE(form->flagInvertiFreni);
        const QString log = QString::fromLatin1(testutil::readFile(home + "/TARVISK.LOG"));
        EXPECT_EQ(log.count("Errore parametri"), 1) << log.toStdString();

        // The activation shows it to the operator (its one-time slip setting done before,
        // so that it reaches the parameters: a database that cannot be written would end it
        // at that setting).
        platform::IniFile ini(home + "/Tarvisk.ini");
        ini.writeBool("Impostazione", "Slittamento", true);
        ASSERT_TRUE(ini.save());
        platform::DialogScript dialoghi;
        form->TIPOPFR = 1;
        form->TIPOIMPIANTO = "AUTO";
        form->FormActivate();
        ASSERT_FALSE(dialoghi.texts().isEmpty());
        EXPECT_TRUE(dialoghi.texts().constFirst().startsWith("Errore parametri: "));
        // The activation tried the import again and failed as well; the value set by hand is still
        // there.
        EXPECT_DOUBLE_EQ(s->sensCellaPeso, 3);
    }
}

TEST_F(ImportaParametri, LogLineWhenTracing)
{
    s->logFlag = true;
    ASSERT_TRUE(form->importaParametri("PIASTRE"));
    EXPECT_TRUE(testutil::readFile(home + "/utility.log").contains("; Impostazioni importate con successo"));
}

TEST_F(ImportaParametri, CalibrationPointsIntoTheMatrix)
{
    QSqlQuery q(dm->database());
    // Adding the rowid makes each row recognisable: row 2 holds P1 = 102 and V1 = 202. Point k
    // goes to columns 2k-1 and 2k of the matrix, so P10 and V10 land in 19 and 20, and P11 lies
    // beyond the columns checked here.
    ASSERT_TRUE(q.exec("UPDATE Taratura SET P1 = 100 + rowid, V1 = 200 + rowid, P10 = 7, V10 = 8, P11 = 9"));
    // A NULL point must arrive as 0, and not leave the -1 put into the matrix below.
    ASSERT_TRUE(q.exec("UPDATE Taratura SET V1 = NULL WHERE rowid = 3"));
    // Closed so that the call has to open the table itself and reads the rows as just updated.
    dm->TARATURA.close();
    for (int i = 1; i <= 40; ++i)
        for (int j = 1; j <= 20; ++j)
            s->taratura[i][j] = -1;
    // The result is false even though the points do reach the matrix, so a caller cannot take
    // false to mean that nothing was copied.
    EXPECT_FALSE(form->sincronizzaTaratura_Matrice_Tabella());
    EXPECT_DOUBLE_EQ(s->taratura[2][1], 102);
    EXPECT_DOUBLE_EQ(s->taratura[2][2], 202);
    EXPECT_DOUBLE_EQ(s->taratura[3][2], 0);
    EXPECT_DOUBLE_EQ(s->taratura[20][19], 7);
    EXPECT_DOUBLE_EQ(s->taratura[20][20], 8);
    EXPECT_DOUBLE_EQ(s->taratura[21][1], -1);   // beyond the table's 20 rows
    // The table is left open and past its last row; a caller that wants a row must move to it
    // first.
    EXPECT_TRUE(dm->TARATURA.active());
    EXPECT_TRUE(dm->TARATURA.eof());
}

TEST(NumeriTesto, StrictStoreNumbers)
{
    struct Caso {
        const char* testo;
        bool ok;
        double valore;
    };
    // Only the comma separates decimals. Spaces around the number, an exponent and a missing digit
    // on one side of the comma are accepted: "-1,5e2" is -1.5 times 100, so -150. A point, a space
    // inside, an empty text and hexadecimal are refused.
    const Caso decimali[] = {{"1,49", true, 1.49}, {" 2 ", true, 2},     {"-1,5e2", true, -150}, {",5", true, 0.5},
                             {"3,", true, 3},       {"1.49", false, 0},  {"", false, 0},         {"1 000", false, 0},
                             {"1,2,3", false, 0},   {"e5", false, 0},    {"0x10", false, 0}};
    for (const Caso& c : decimali) {
        // -99 is in neither table, so a reader that reports success without writing the value is
        // caught. After a refusal the value is not checked.
        double v = -99;
        EXPECT_EQ(leggiDecimaleVirgola(c.testo, &v), c.ok) << c.testo;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.valore) << c.testo;
        }
    }
    // Integers are less tolerant: a leading space or sign is accepted, a trailing space is not.
    // The last text is larger than a 32-bit int can hold and is refused, not cut down.
    const Caso interi[] = {{"4096", true, 4096}, {" -2", true, -2}, {"+7", true, 7},          {"2 ", false, 0},
                           {"1,0", false, 0},    {"", false, 0},    {"99999999999", false, 0}};
    for (const Caso& c : interi) {
        int v = -99;
        EXPECT_EQ(leggiIntero(c.testo, &v), c.ok) << c.testo;
        if (c.ok) {
            EXPECT_EQ(v, static_cast<int>(c.valore)) << c.testo;
        }
    }
}

TEST_F(ImportaParametri, TheActivationLoadsTheParametersOfThePlant)
{
    platform::DialogScript dialogs;
    modello("K3353 RM", 0, 3, 1);
    // The configuration names the model row just added, and the activation derives the plant type
    // from it. The 279 stored under the truck bench's section, where the default is 250, shows
    // which type was chosen.
    config({{"TIPOPFR", "K3353 RM"}, {"PAESE", 0}});
    form->writeEntryValue("CaratteristicheCelleRulliAutocarro", "DiametroRulli", "279");
    // A new form reads the configuration from its start. s still refers to the earlier form's
    // client, so the checks go through form->cypress.
    form = std::make_unique<TFORMINIZIALE>();
    form->show();
    ASSERT_TRUE(form->startupDone());
    form->FormActivate();
    EXPECT_DOUBLE_EQ(form->cypress->diametroRulli, 279);
    EXPECT_EQ(form->cypress->FRENO_ELETTRICO_ATTIVO, 32);
    EXPECT_TRUE(dialogs.calls().isEmpty());

    // A value that does not convert is shown, and the program goes on.
    form->writeEntryValue("CaratteristicheCelleRulliAutocarro", "MoltiplicatoreFRENO", "1.93");
    // Every activation imports again, so a value spoiled while the program runs is reported at the
    // next one, here with exactly one message.
    form->FormActivate();
    EXPECT_EQ(dialogs.texts(), QStringList({"'1.93' is not a valid floating point value"}));
}

// A store that reads again has recovered: its old failure is no longer reported, and a
// new failure is logged again.
TEST_F(ImportaParametri, ARecoveredStoreStopsReportingAndANewFailureIsLoggedAgain)
{
    const char* R = "CaratteristicheCelleRulli";
    form->writeEntryValue(R, "SensibilitaCellePeso", "1,75");
    dm->closeDatabase();
    dbtest::noBusyWait(dm->connectionName());
    ASSERT_TRUE(dm->openDatabase());
    // Counts the failures logged so far. The log is removed once, before the first lock, so the
    // counts add up over both failures.
    const auto righe = [this] {
        return QString::fromLatin1(testutil::readFile(home + "/TARVISK.LOG")).count("Errore parametri");
    };
    QFile::remove(home + "/TARVISK.LOG");
    {
        dbtest::DatabaseLock lock(dm->databaseFile());
        // The failure reaches the caller: no default taken for the stored value.
        EXPECT_THROW(form->readEntryValue(R, "SensibilitaCellePeso", "2"), ErroreParametri);
        // A second failed read during the same trouble: it throws again but adds no line to the
        // log.
        EXPECT_THROW(form->readEntryValue(R, "PortataCellePeso", "1000"), ErroreParametri);
        EXPECT_FALSE(form->erroreParametri().isEmpty());
        EXPECT_EQ(righe(), 1);
    }
    // The lock has gone with its block. The read returns the stored text as it is, comma included,
    // and its success clears the remembered error.
    EXPECT_EQ(form->readEntryValue(R, "SensibilitaCellePeso", "2"), "1,75");
    EXPECT_TRUE(form->erroreParametri().isEmpty());
    {
        dbtest::DatabaseLock lock(dm->databaseFile());
        EXPECT_THROW(form->readEntryValue(R, "SensibilitaCellePeso", "2"), ErroreParametri);
        EXPECT_FALSE(form->erroreParametri().isEmpty());
        // One line from each lock. Without the successful read in between, the second failure
        // would count as the same trouble and the log would stay at 1.
        EXPECT_EQ(righe(), 2);
    }
}
