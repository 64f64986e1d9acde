// The content rules of the booking and acceptance files, called as the formal check calls
// them: one entry at a time, on a file loaded into the check's state. The clock is fixed
// at 31 March 2026, 10:00:00.
#include "vehicle/controlloaccettazione.h"

#include "platform/clock.h"
#include "stampa.h"

#include <gtest/gtest.h>

namespace {

// Takes the findings text apart at each CRLF. A finding ends with CRLF, so the split leaves one
// empty string at the end.
QStringList righe(const QString& testo)
{
    QStringList out = testo.split(QStringLiteral("\r\n"));
    // Just the last empty string goes. For an empty text the split gives a list of one empty
    // string, so the result is an empty list, which is what a case with no expected findings
    // compares with. A blank line in the middle would stay and make the comparison fail.
    if (!out.isEmpty() && out.back().isEmpty())
        out.removeLast();
    return out;
}

// One row of a table of checks. The value under check is given apart from the file, so a row can
// judge a value that the file's own line does not hold.
struct Caso {
    const char* descrizione;
    const char* tipo;          // kind of the file under check
    QByteArray file;           // its lines, LF-separated
    const char* sezione;
    const char* entry;
    const char* valore;
    // The expected findings in the order they are reported, without their CRLF; an empty list
    // means that the entry must pass.
    QStringList attese;
};

class ControlloAccettazione : public ::testing::Test {
protected:
    // Loads the file as the file under check and as the booking's acceptance file of its
    // protocol, then checks one entry.
    QString controlla(const char* tipo, const QByteArray& file, const char* sezione, const char* entry,
                      const char* valore, const char* riga = "5")
    {
        // A new state for each call, so an entry marked wrong by one check cannot silence a rule
        // in the next.
        CONTESTO_VERIFICA c;
        QByteArray bytes = file;
        // The texts in the tests must use a bare LF: one already written with CRLF would end up
        // with two carriage returns.
        bytes.replace("\n", "\r\n");
        const QString nome = QStringLiteral("P0000001.") + QLatin1String(tipo);
        CARICA_FILEMISURA_DA_BYTE(bytes, nome, "P0000001", c.FILECORRENTE);
        // ACC and PRE go to one slot, all other kinds to the other, so the PFR row of the vehicle
        // table also lands in FILEAC2.
        if (QLatin1String(tipo) == QLatin1String("ACC") || QLatin1String(tipo) == QLatin1String("PRE"))
            c.FILEACC = c.FILECORRENTE;
        else
            c.FILEAC2 = c.FILECORRENTE;
        QString errori;
        ERRORI_FORMALI err(c, errori, tipo);
        // Both rule sets run whatever the kind, and their findings gather in the same text. An
        // expected list therefore also proves that the other set stays silent: an AC2 file with
        // version 200 must draw nothing from either, while an ACC file with it draws one line.
        CONTROLLO_ACC(c, tipo, sezione, entry, valore, riga, err);
        CONTROLLO_AC2(c, tipo, sezione, entry, valore, riga, err);
        // Kept so that a test can read the marks left on the entries after the call; the next call
        // replaces it.
        ultimo = c;
        return errori;
    }

    // The trace adds the row's description to a failure, which would otherwise point at this
    // shared line for every row. A failed row does not stop the ones after it.
    void esegui(const Caso& caso)
    {
        SCOPED_TRACE(caso.descrizione);
        EXPECT_EQ(righe(controlla(caso.tipo, caso.file, caso.sezione, caso.entry, caso.valore)), caso.attese);
    }

    // The clock must stay declared before the object that installs it: members are built in this
    // order and destroyed in reverse, so the clock outlives its use. GoogleTest builds a new
    // fixture for each test, so time advanced in one test does not reach another.
    platform::ManualClock orologio{QDateTime(QDate(2026, 3, 31), QTime(10, 0, 0))};
    platform::ScopedClock scoped{orologio};
    CONTESTO_VERIFICA ultimo;
};

const char* const kDL = "DatiLibrettoVeicolo";

} // namespace

TEST_F(ControlloAccettazione, CiclomotoreSenzaCodiceCIC)
{
    // A moped (L1e) with the code left empty. The file stays the same for both checks below; the
    // second one passes a filled value, and that passed value is what the rule judges.
    const QByteArray file = "[DatiLibrettoVeicolo]\nCategoriaInternazionale=L1e\nTarga=X12345\nCodiceCIC=\n";
    EXPECT_EQ(controlla("AC2", file, kDL, "CodiceCIC", ""),
              "AC2;DatiLibrettoVeicolo;CodiceCIC;;Dato obbligatorio mancante;0;;0\r\n");
    EXPECT_EQ(controlla("AC2", file, kDL, "CodiceCIC", "ABC123"), QString());
    // Filled on a car: refused, and the entry is marked wrong for the later rules.
    const QByteArray automobile = "[DatiLibrettoVeicolo]\nCategoriaInternazionale=M1\nTarga=AB123CD\nCodiceCIC=ABC123\n";
    // The value field of this finding is empty although ABC123 was passed. The closing 9 is the
    // type that marks the entry.
    EXPECT_EQ(controlla("AC2", automobile, kDL, "CodiceCIC", "ABC123"),
              "AC2;DatiLibrettoVeicolo;CodiceCIC;;Valore non consentito;0;;9\r\n");
    TENTRY e;
    // Reads the state of the latest check, so it has to come before another call of controlla.
    LEGGI_ENTRY(ultimo.FILECORRENTE, kDL, "CodiceCIC", e);
    EXPECT_TRUE(e.ERRATO);
    EXPECT_EQ(e.TIPOERRORE, "Valore non consentito;0;");
}

TEST_F(ControlloAccettazione, OraInizioControlliFinoACinqueMinutiDopoOra)
{
    // Acceptance and controls are both on the clock's day. At 10:00:00 the latest start allowed is
    // 10:05:00 itself, so 100500 passes and 100501 is refused.
    const QByteArray file = "[Prenotazione]\nDataAccettazione=31032026\n[Vis_IdentificazioneVeicolo]\n"
                            "DataControlli=31032026\nOraInizioControlli=100500\n";
    const char* vis = "Vis_IdentificazioneVeicolo";
    EXPECT_EQ(controlla("AC2", file, vis, "OraInizioControlli", "100500"), QString());
    EXPECT_EQ(controlla("AC2", file, vis, "OraInizioControlli", "100501"),
              "AC2;Vis_IdentificazioneVeicolo;OraInizioControlli;100501;Ora Inizio controlli successiva all'ora "
              "attuale;5;;3\r\n");
    // One second in milliseconds: the clock reads 10:00:01, the limit moves to 10:05:01, and the
    // value refused just before now passes.
    orologio.advance(1000);
    EXPECT_EQ(controlla("AC2", file, vis, "OraInizioControlli", "100501"), QString());
    // With the controls dated the day before, the time of day is no longer held against the clock,
    // so even 23:59:59 passes.
    QByteArray altroGiorno = file;
    altroGiorno.replace("DataControlli=31032026", "DataControlli=30032026");
    EXPECT_EQ(controlla("AC2", altroGiorno, vis, "OraInizioControlli", "235959"), QString());
    // A PR2 file has no acceptance yet: the start time is not judged.
    EXPECT_EQ(controlla("PR2", file, vis, "OraInizioControlli", "235959"), QString());
}

TEST_F(ControlloAccettazione, IntestazioneEDateDiAccettazione)
{
    // The two files differ in the outcome alone. For an AC2, yesterday's acceptance is refused
    // while there is no outcome and passes once there is one; tomorrow's is refused even then,
    // with another message.
    const QByteArray senzaEsito = "[Prenotazione]\nDataAccettazione=30032026\n";
    const QByteArray conEsito = "[Prenotazione]\nDataAccettazione=30032026\n[EsitoComplessivo]\nEsitoRevisione=A\n";
    // Expected lines are compared character by character, blanks included: the last row has a
    // blank after the first semicolon and another before the message, and its value field is
    // empty.
    const Caso casi[] = {
        {"PR2 version 210", "PR2", "[Prenotazione]\nVersione=210\n", "Prenotazione", "Versione", "210",
         {"PR2;Prenotazione;Versione;210;Valore non consentito;5;;9"}},
        {"AC2 version 200", "AC2", "[Prenotazione]\nVersione=200\n", "Prenotazione", "Versione", "200", {}},
        {"ACC version 200", "ACC", "[Prenotazione]\nVersione=200\n", "Prenotazione", "Versione", "200",
         {"ACC;Prenotazione;Versione;200;Valore non consentito;5;;9"}},
        {"AC2 data date", "AC2", "[Prenotazione]\nData=11082009\n", "Prenotazione", "Data", "11082009", {}},
        {"ACC data date", "ACC", "[Prenotazione]\nData=11082009\n", "Prenotazione", "Data", "11082009",
         {"ACC;Prenotazione;Data;11082009;Valore non consentito;5;;9"}},
        {"PR2 with an acceptance date", "PR2", "[Prenotazione]\nDataAccettazione=31032026\n", "Prenotazione",
         "DataAccettazione", "31032026", {"PR2;Prenotazione;DataAccettazione;31032026;Valore non consentito;5;;9"}},
        {"AC2 accepted yesterday, no outcome", "AC2", senzaEsito, "Prenotazione", "DataAccettazione", "30032026",
         {"AC2;Prenotazione;DataAccettazione;30032026;Data accettazione diverso dalla data odierna;5;;3"}},
        {"AC2 accepted yesterday, outcome present", "AC2", conEsito, "Prenotazione", "DataAccettazione", "30032026", {}},
        {"AC2 accepted tomorrow, outcome present", "AC2", conEsito, "Prenotazione", "DataAccettazione", "01042026",
         {"AC2;Prenotazione;DataAccettazione;01042026;Data accettazione superiore alla data odierna;5;;3"}},
        {"ACC accepted tomorrow, outcome present", "ACC", conEsito, "Prenotazione", "DataAccettazione", "01042026",
         {"ACC;Prenotazione;DataAccettazione;01042026;Data accettazione diverso dalla data odierna;5;;3"}},
        {"ACC without an acceptance date", "ACC", senzaEsito, "Prenotazione", "DataAccettazione", "",
         {"ACC;Prenotazione;DataAccettazione;;Data accettazione diverso dalla data odierna;5;;3"}},
        {"booking date tomorrow", "AC2", senzaEsito, "Prenotazione", "DataPrenotazione", "01042026",
         {"AC2;Prenotazione;DataPrenotazione;01042026;Data prenotazione superiore alla data odierna;5;;3"}},
        {"controls on another day than the acceptance", "AC2",
         "[Prenotazione]\nDataAccettazione=31032026\n[Vis_IdentificazioneVeicolo]\nDataControlli=30032026\n",
         "Vis_IdentificazioneVeicolo", "DataControlli", "30032026",
         {"AC2; Vis_IdentificazioneVeicolo;DataControlli;; DataControlli diverso dalla data di accettazione;5;;0"}},
    };
    for (const Caso& caso : casi)
        esegui(caso);
}

TEST_F(ControlloAccettazione, OraFineControlliDopoInizio)
{
    // The end must be later than the start: 093000 against a start of 093000 is refused, 093001
    // passes. The rule holds for both kinds, each reporting under its own name.
    for (const char* tipo : {"ACC", "AC2"}) {
        const QByteArray file = "[Vis_IdentificazioneVeicolo]\nOraInizioControlli=093000\n";
        const QString atteso = QString::fromLatin1(tipo)
                               + ";Vis_IdentificazioneVeicolo;OraFineControlli;093000;Ora fine controlli minore o "
                                 "uguale alla entry OraInizioControlli;5;;3";
        // The test looks for one line among the findings instead of comparing the whole list, so
        // other findings on this short file do not matter.
        QStringList trovate = righe(controlla(tipo, file, "Vis_IdentificazioneVeicolo", "OraFineControlli", "093000"));
        EXPECT_TRUE(trovate.contains(atteso)) << tipo;
        trovate = righe(controlla(tipo, file, "Vis_IdentificazioneVeicolo", "OraFineControlli", "093001"));
        // The same line with the new value in it must be absent. This says something only because
        // the check above has already pinned the wording. The replacement works on a copy, as it
        // changes the string in place.
        EXPECT_FALSE(trovate.contains(QString(atteso).replace("093000;Ora", "093001;Ora"))) << tipo;
    }
}

TEST_F(ControlloAccettazione, DatiDelVeicolo)
{
    // A first registration may give the year alone, with zeros for day and month. 1975 draws the
    // finding and 1974 does not, so the two files stand on either side of the limit.
    const QByteArray benzina = "[DatiLibrettoVeicolo]\nAlimentazione_1=BENZINA\nDirettivaEmissioniGasBenzinaAuto=NESSUNA\n"
                               "DataPrimaImm=00001975\n";
    const QByteArray benzina74 = QByteArray(benzina).replace("00001975", "00001974");
    const QByteArray diesel = "[DatiLibrettoVeicolo]\nAlimentazione_1=DIESEL\nDataPrimaImm=00001979\n";
    // With two axles, the value SSS gives three findings: one for its size, one for the third
    // position and one for the count of three.
    const QByteArray posAssi = "[DatiLibrettoVeicolo]\nNumTotaleAssi=2\nAzionamentoFrenoStazionamento=LEVA\n";
    const QByteArray stazione = "[EsitoComplessivo]\nEsitoRevisione=\n";
    // Where a finding depends on another entry, its last but one field can quote that entry as
    // name=value, so changing the files above also changes the expected lines. The order of the
    // SSS row's three lines counts too.
    const Caso casi[] = {
        {"petrol without directive registered in 1975", "AC2", benzina, kDL, "DataPrimaImm", "00001975",
         {"AC2;DatiLibrettoVeicolo;DataPrimaImm;00001975;Direttiva Emissioni Benzina auto non congruente con la data "
          "di prima immatricolazione;5;DirettivaEmissioniGasBenzinaAuto=NESSUNA;1"}},
        {"petrol without directive registered in 1974", "AC2", benzina74, kDL, "DataPrimaImm", "00001974", {}},
        {"a first registration that is no date skips the directive rules", "AC2", benzina, kDL, "DataPrimaImm",
         "15002010", {"AC2;DatiLibrettoVeicolo;DataPrimaImm;15002010;Data prima immatricolazione errata;5;;1"}},
        {"last inspection in 1900", "AC2", "[DatiLibrettoVeicolo]\n", kDL, "DataUltimaRev", "01011900",
         {"AC2;DatiLibrettoVeicolo;DataUltimaRev;01011900;Data Ultima Revisioneve data non consentita;5;Inferiore a "
          "1900;1"}},
        {"last inspection with a letter in the year", "AC2", "[DatiLibrettoVeicolo]\n", kDL, "DataUltimaRev",
         "0101190A", {}},
        {"parking axles SSS on two axles", "AC2", posAssi, kDL, "PosAssiStaz", "SSS",
         {"AC2;DatiLibrettoVeicolo;PosAssiStaz;SSS;Dimensione non valida;5;AzionamentoFrenoStazionamento=LEVA;3",
          "AC2;DatiLibrettoVeicolo;PosAssiStaz;SSS;Posizione asse stazionamento maggiore al totale degli assi;5;;9",
          "AC2;DatiLibrettoVeicolo;PosAssiStaz;SSS;Numero asse stazionamento maggiore al totale degli assi;5;;9"}},
        {"no parking axle selected", "AC2", posAssi, kDL, "PosAssiStaz", "NNNNNNNNN",
         {"AC2;DatiLibrettoVeicolo;PosAssiStaz;NNNNNNNNN;Valore non consentito;5;Selezionare almeno un asse di "
          "stazionamento;9"}},
        {"diesel directive 98/69/CE registered in 1979", "AC2", diesel, kDL, "DirettivaEmissioniGasDiesel", "98/69/CE",
         {"AC2;DatiLibrettoVeicolo;DirettivaEmissioniGasDiesel;98/69/CE;Valore non consentito;5;DataPrimaImm="
          "00001979;9"}},
        {"no diesel directive on a petrol car", "AC2", benzina, kDL, "DirettivaEmissioniGasDiesel", "",
         {"AC2;DatiLibrettoVeicolo;DirettivaEmissioniGasDiesel;;Valore non consentito;5;Alimentazione_1=BENZINA;9"}},
        {"diesel directive NESSUNA on a petrol car", "AC2", benzina, kDL, "DirettivaEmissioniGasDiesel", "NESSUNA", {}},
        {"the second fuel equal to the first", "AC2", benzina, kDL, "Alimentazione_2", "BENZINA",
         {"AC2;DatiLibrettoVeicolo;Alimentazione_2;BENZINA;Valore non consentito;5;Alimentazione_1=BENZINA;9"}},
        {"a limit K on a petrol car", "AC2", benzina, kDL, "LimiteK", "1.5",
         {"AC2;DatiLibrettoVeicolo;LimiteK;1.5;Valore non consentito;5;Alimentazione_1=BENZINA;9"}},
        {"a limit K on a PR2 of a petrol car", "PR2", benzina, kDL, "LimiteK", "1.5", {}},
        {"the category of another vehicle type", "AC2", "[DatiLibrettoVeicolo]\nTipoVeicolo=LEGGERO\n", kDL,
         "CategoriaInternazionale", "N3",
         {"AC2;DatiLibrettoVeicolo;CategoriaInternazionale;N3;Impossibile assegnare la categoria con il tipoveicolo "
          "selezionato;5;;0"}},
        {"a misspelt required entry message", "AC2", "[DatiLibrettoVeicolo]\nCategoriaInternazionale=M1\n", kDL,
         "AltezzaAnab", "", {"AC2;DatiLibrettoVeicolo;AltezzaAnab;;Dato obbligaotrio mancante;5;;9"}},
        {"station data before the outcome", "AC2", stazione, "EsitoComplessivo", "MarcaStazione", "ACME",
         {"AC2;EsitoComplessivo;MarcaStazione;ACME;Valore non consentito;5;EsitoRevisione=;9"}},
        {"a file of another kind", "PFR", benzina, kDL, "DataPrimaImm", "00001975", {}},
    };
    for (const Caso& caso : casi)
        esegui(caso);
}

TEST_F(ControlloAccettazione, UnaRegolaDiTipoNoveEsclusaDalleRegoleSeguenti)
{
    // A rule that needs a related entry usable skips it once a type-9 line marked it:
    // the plate length of a moped is judged only while its category is usable.
    const QByteArray file = "[DatiLibrettoVeicolo]\nTipoVeicolo=MOTOVEICOLO\nCategoriaInternazionale=L1e\n"
                            "Targa=X1234\nVeicolo4WD=S\n";
    // The state is built by hand because both checks must share it; controlla would start afresh
    // and lose the mark set between them.
    CONTESTO_VERIFICA c;
    QByteArray bytes = file;
    bytes.replace("\n", "\r\n");
    CARICA_FILEMISURA_DA_BYTE(bytes, "P0000001.AC2", "P0000001", c.FILECORRENTE);
    c.FILEAC2 = c.FILECORRENTE;
    QString errori;
    ERRORI_FORMALI err(c, errori, "AC2");
    CONTROLLO_AC2(c, "AC2", kDL, "Targa", "X1234", "4", err);
    EXPECT_EQ(righe(errori), QStringList({"AC2;DatiLibrettoVeicolo;Targa;;Lunghezza targa non consentita;0;;0"}));
    // The category keeps its value L1e and is just marked wrong. The plate is still five
    // characters long, so the silence that follows can come from the mark alone.
    SEGNA_ENTRY_ERRATA(c.FILECORRENTE, kDL, "CategoriaInternazionale", "Valore non consentito;3;");
    // err goes on writing into this same string, so it is emptied for the second check to be read
    // by itself.
    errori.clear();
    CONTROLLO_AC2(c, "AC2", kDL, "Targa", "X1234", "4", err);
    EXPECT_EQ(errori, QString());
}

TEST_F(ControlloAccettazione, RighePerLimiteContateESegnate)
{
    // The lines of one entry past the per-line cap are counted by the closing line, and a
    // type-9 line past the cap still marks its entry for the rules that follow.
    const QByteArray file = "[DatiLibrettoVeicolo]\nTipoVeicolo=LEGGERO\nCategoriaInternazionale=M1\nTarga=AB123CD\n"
                            "NumTotaleAssi=2\nAzionamentoFrenoStazionamento=MANO\nCodiceCIC=ABC123\n";
    CONTESTO_VERIFICA c;
    QByteArray bytes = file;
    bytes.replace("\n", "\r\n");
    CARICA_FILEMISURA_DA_BYTE(bytes, "P0000001.AC2", "P0000001", c.FILECORRENTE);
    c.FILEAC2 = c.FILECORRENTE;

    // 40 axles marked on a two-axle vehicle: one size line, 38 position lines, one count line.
    QString errori;
    ERRORI_FORMALI err(c, errori, "AC2");
    // Opens the count for one line of the file before the rules report; the cap applies from here.
    err.nuovaRiga();
    const QString assi(40, 'S');
    CONTROLLO_AC2(c, "AC2", kDL, "PosAssiStaz", assi, "6", err);
    // Closes the report before the text is read, so that the line with the number of omitted
    // findings is there as the last one.
    err.chiudi();
    const QStringList l = righe(errori);
    // Fatal on purpose: the last element is read next, which an empty list does not have.
    ASSERT_EQ(l.size(), ERRORI_FORMALI::kMassimoPerRiga + 1);
    // The closing line names no section or entry and carries the omitted count in the value field:
    // 40 findings less those that fit under the cap.
    EXPECT_EQ(l.back(), QStringLiteral("AC2;;;%1;Segnalazioni non riportate;0;;0").arg(40 - ERRORI_FORMALI::kMassimoPerRiga));

    // The line's cap already filled by other findings: the car's CodiceCIC still gets its mark.
    errori.clear();
    // A second collector on the same state, so the omitted findings of the first are not counted
    // in its total.
    ERRORI_FORMALI pieno(c, errori, "AC2");
    pieno.nuovaRiga();
    // Fills the cap exactly with findings of type 0, so the next finding is the first to be left
    // out.
    for (int i = 0; i < ERRORI_FORMALI::kMassimoPerRiga; ++i)
        pieno.aggiungi(kDL, "CodiceCIC", "ABC123", "Dimensione non valida;7;", 0);
    CONTROLLO_AC2(c, "AC2", kDL, "CodiceCIC", "ABC123", "7", pieno);
    TENTRY e;
    LEGGI_ENTRY(c.FILECORRENTE, kDL, "CodiceCIC", e);
    EXPECT_TRUE(e.ERRATO);
    // The text is the rule's own and not that of the filler lines, which shows that the omitted
    // type-9 finding set the mark.
    EXPECT_EQ(e.TIPOERRORE, "Valore non consentito;0;");
    // The filler lines all fitted, so the one omitted finding is the rule's.
    EXPECT_EQ(pieno.omesse(), 1);
}
