// The content rules of the result files, called as the formal check calls them: one entry
// at a time, with the file under check and the booking's acceptance file loaded into the
// check's state. The clock is fixed at 31 March 2026, 10:00:00.
#include "vehicle/controllorisultati.h"

#include "dativerifica.h"
#include "platform/clock.h"
#include "stampa.h"
#include "testutil.h"

#include <gtest/gtest.h>

namespace {

QStringList righe(const QString& testo)
{
    QStringList out = testo.split(QStringLiteral("\r\n"));
    if (!out.isEmpty() && out.back().isEmpty())
        out.removeLast();
    return out;
}

QByteArray crlf(const QByteArray& b) { return dativerifica::crlf(b); }

const QByteArray kAuto = "[Prenotazione]\nDataAccettazione=31032026\n[DatiLibrettoVeicolo]\nTipoVeicolo=LEGGERO\n"
                         "CategoriaInternazionale=M1\nAzionamentoFrenoServizio=PEDALE\n"
                         "AzionamentoFrenoStazionamento=MANO\nDataPrimaImm=15062010\nVeicolo4WD=N\n"
                         "AutorizzatoTraino=S\n";

class ControlloRisultati : public ::testing::Test {
protected:
    // The result file `file` (kind `tipo`, version from its content) and the acceptance
    // file `ac2`; then one entry of section `sezione` is checked.
    QString controlla(const char* tipo, const QByteArray& file, const QByteArray& ac2, const char* sezione,
                      const char* entry, const QString& valore)
    {
        contesto = CONTESTO_VERIFICA{};
        contesto.CARTELLALAVORO = testutil::home();
        CARICA_FILEMISURA_DA_BYTE(crlf(file), QStringLiteral("P0000001.") + tipo, "P0000001", contesto.FILECORRENTE);
        if (!ac2.isEmpty())
            CARICA_FILEMISURA_DA_BYTE(crlf(ac2), "P0000001.AC2", "P0000001", contesto.FILEAC2);
        QString errori;
        ERRORI_FORMALI err(contesto, errori, tipo);
        CONTROLLO_FILE_RISULTATO(contesto, tipo, sezione, entry, valore, "5", err);
        return errori;
    }

    platform::ManualClock orologio{QDateTime(QDate(2026, 3, 31), QTime(10, 0, 0))};
    platform::ScopedClock scoped{orologio};
    CONTESTO_VERIFICA contesto;
};

struct Caso {
    const char* descrizione;
    QByteArray file;
    QByteArray ac2;
    const char* sezione;
    const char* entry;
    QString valore;
    QStringList attese;
};

const QByteArray kPfr = "[ProvaFreni]\nNumVersioneProtocollo=200\nTipoProvaFreni=RULLI\nSogliaForzaLeva=30\n"
                        "EffFrenoServizio=48\nSoglia%EffServizio=50\nCodErrore=\n"
                        "[DettagliFreniAsse_1]\nForzaFrenanteSx=2000\nForzaFrenanteDx=1500\nNumTotaleAssi=2\n"
                        "[DettagliFreniAsse_2]\nForzaFrenanteSx=1000\nForzaFrenanteDx=1000\n";

} // namespace

TEST_F(ControlloRisultati, ProvaFreni)
{
    const QByteArray moto = "[DatiLibrettoVeicolo]\nTipoVeicolo=MOTOVEICOLO\nCategoriaInternazionale=L3e\n"
                            "AsseRuotaSingola=\nAzionamentoFrenoServizio=LEVA1_PEDALE1\nImpiantoFrenoMoto=IC\n";
    const QByteArray triciclo = "[DatiLibrettoVeicolo]\nTipoVeicolo=MOTOVEICOLO\nCategoriaInternazionale=L5e\n"
                                "AsseRuotaSingola=1\n";
    QByteArray codErrore = kPfr;
    codErrore.replace("CodErrore=\n", "CodErrore=E7\n");
    QByteArray versione210 = kPfr;
    versione210.replace("NumVersioneProtocollo=200", "NumVersioneProtocollo=210");
    const QByteArray quattroRuote = QByteArray(kAuto).replace("Veicolo4WD=N", "Veicolo4WD=S");
    const Caso casi[] = {
        {"declared imbalance below the recomputed one", kPfr, kAuto, "DettagliFreniAsse_1", "Dissimmetria%Dinamica", "24",
         {"PFR;DettagliFreniAsse_1;Dissimmetria%Dinamica;24;Il valore di dissimmetria deve essere superiore a 25%;5;;3"}},
        {"declared imbalance equal to the recomputed one", kPfr, kAuto, "DettagliFreniAsse_1", "Dissimmetria%Dinamica",
         "25", {}},
        {"lever force above its threshold", kPfr, kAuto, "DettagliFreniAsse_1", "SforzoLeva", "35",
         {"PFR;DettagliFreniAsse_1;SforzoLeva;35;Valore non consentito;5;SogliaForzaLeva=30;9"}},
        {"lever force at its threshold", kPfr, kAuto, "DettagliFreniAsse_1", "SforzoLeva", "30", {}},
        {"a motorcycle: single-wheel force required", kPfr, moto, "DettagliFreniAsse_1", "ForzaFrenanteRuotaSingola", "",
         {"PFR;DettagliFreniAsse_1;ForzaFrenanteRuotaSingola;;Dato obbligatorio mancante;5;;3"}},
        {"a motorcycle: left force not allowed", kPfr, moto, "DettagliFreniAsse_1", "ForzaFrenanteSx", "2000",
         {"PFR;DettagliFreniAsse_1;ForzaFrenanteSx;2000;Valore non consentito;5;;9"}},
        {"a three-wheeler, single wheel at the front: axle 2 has two wheels", kPfr, triciclo, "DettagliFreniAsse_2",
         "ForzaFrenanteRuotaSingola", "900", {"PFR;DettagliFreniAsse_2;ForzaFrenanteRuotaSingola;900;Valore non consentito;5;;9"}},
        {"a three-wheeler: axle 1 takes the single wheel", kPfr, triciclo, "DettagliFreniAsse_1", "ForzaFrenanteRuotaSingola",
         "900", {}},
        {"service outcome R below the threshold", kPfr, kAuto, "ProvaFreni", "EsitoEffFrenoServizio", "R",
         {"PFR;ProvaFreni;EsitoEffFrenoServizio;R;Esito non congruente con il valore rilevato;5;;3"}},
        {"service outcome I below the threshold", kPfr, kAuto, "ProvaFreni", "EsitoEffFrenoServizio", "I", {}},
        {"service outcome R with an instrument fault", codErrore, kAuto, "ProvaFreni", "EsitoEffFrenoServizio", "R", {}},
        {"parking axles beyond the axle count", kPfr, kAuto, "DettagliFreniAsse_1", "PosAssiStaz", "SSSNNNNNN",
         {"PFR;DettagliFreniAsse_1;PosAssiStaz;SSSNNNNNN;Posizione asse stazionamento maggiore al totale degli assi;5;;3",
          "PFR;DettagliFreniAsse_1;PosAssiStaz;SSSNNNNNN;Numero asse stazionamento maggiore al totale degli assi;5;;3"}},
        {"no parking test of a four-wheel drive on rollers", kPfr, quattroRuote, "ProvaFreni", "Note", "",
         {"PFR;ProvaFreni;Note;;Nota obbligatoria mancante;5;Freno Stazionamento non eseguito;3"}},
        {"no parking test of a car on rollers", kPfr, kAuto, "ProvaFreni", "Note", "", {}},
        {"a version-210 file: the key entries are required", versione210, kAuto, "ProvaFreni", "ModuloChiaveRS", "",
         {"PFR;ProvaFreni;ModuloChiaveRS;;Dato Obbligatorio mancante;5;;3"}},
        {"the brake-system texts against the acceptance file", kPfr,
         QByteArray(kAuto) + "ImpFrenanteServ=IDRAULICO\n", "ProvaFreni", "ImpFrenanteServ", "PNEUMATICO",
         {"PFR;ProvaFreni;ImpFrenanteServ;PNEUMATICO;Valore non congruente nel file AC2;5;;3"}},
        {"a category of another vehicle type", QByteArray(kPfr) + "TipoVeicolo=PESANTE\n", kAuto, "DettagliFreniAsse_2",
         "CategoriaInternazionale", "M1",
         {"PFR;DettagliFreniAsse_2;CategoriaInternazionale;M1;Impossibile assegnare la categoria con il tipoveicolo "
          "selezionato;5;;0"}},
        {"without an acceptance file the rows that need it are skipped", kPfr, "", "DettagliFreniAsse_1",
         "Dissimmetria%Dinamica", "24", {}},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.descrizione);
        EXPECT_EQ(righe(controlla("PFR", caso.file, caso.ac2, caso.sezione, caso.entry, caso.valore)), caso.attese);
    }
}

TEST_F(ControlloRisultati, TempiDiMisura)
{
    const QString lavoro = testutil::freshDir("LAVORO");
    ASSERT_TRUE(dativerifica::scriviFile(lavoro + "/P0000001.PFR",
                                         crlf("[ProvaFreni]\nInizioMisura=100000\nFineMisura=101500\n")));
    ASSERT_TRUE(dativerifica::scriviFile(lavoro + "/P0000001.GAS",
                                         crlf("[AnalisiGas]\nInizioMisura=101600\nFineMisura=102000\n")));
    CONTESTO_VERIFICA c;
    QString msg;
    EXPECT_FALSE(CONTROLLO_TEMPI_MISURA(c, "GAS", lavoro, "P0000001", "InizioMisura", "101500", msg));
    EXPECT_EQ(msg, "InizioMisura non valida nella prova :PFR");
    msg.clear();
    EXPECT_TRUE(CONTROLLO_TEMPI_MISURA(c, "GAS", lavoro, "P0000001", "InizioMisura", "101501", msg));
    EXPECT_EQ(msg, QString());
    EXPECT_FALSE(CONTROLLO_TEMPI_MISURA(c, "GAS", lavoro, "P0000001", "FineMisura", "100000", msg));
    EXPECT_EQ(msg, "FineMisura non valida nella prova :PFR");
    // Midnight or a malformed time is not judged; without a file of its own kind, neither.
    EXPECT_TRUE(CONTROLLO_TEMPI_MISURA(c, "GAS", lavoro, "P0000001", "InizioMisura", "000000", msg));
    EXPECT_TRUE(CONTROLLO_TEMPI_MISURA(c, "GAS", lavoro, "P0000001", "InizioMisura", "10:15", msg));
    EXPECT_TRUE(CONTROLLO_TEMPI_MISURA(c, "OPA", lavoro, "P0000001", "InizioMisura", "101000", msg));
    // A booking number that is no safe file name never reaches a path.
    EXPECT_FALSE(CONTROLLO_TEMPI_MISURA(c, "GAS", lavoro, "../P0000001", "InizioMisura", "101000", msg));
    EXPECT_TRUE(msg.startsWith("Numero di prenotazione non valido")) << msg.toStdString();

    // Reported by the brake-test check: the PFR start inside the gas test.
    contesto.CARTELLALAVORO = testutil::home();
    CARICA_FILEMISURA(lavoro + "/P0000001.PFR", "P0000001", contesto.FILECORRENTE);
    QString errori;
    ERRORI_FORMALI err(contesto, errori, "PFR");
    CONTROLLO_FILE_RISULTATO(contesto, "PFR", "ProvaFreni", "FineMisura", "101700", "3", err);
    EXPECT_EQ(errori, "PFR;ProvaFreni;FineMisura;101700;Orario di misura non validi FineMisura non valida nella prova "
                      ":GAS;3;;9\r\n");
}
