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
        {"a category against a vehicle type with an error mark: not judged",
         QByteArray(kPfr) + "TipoVeicolo=PES" "\x01" "ANTE\n", kAuto, "DettagliFreniAsse_2", "CategoriaInternazionale", "M1",
         {}},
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
    QString msg;
    EXPECT_FALSE(CONTROLLO_TEMPI_MISURA("GAS", lavoro, "P0000001", "InizioMisura", "101500", msg));
    EXPECT_EQ(msg, "InizioMisura non valida nella prova :PFR");
    msg.clear();
    EXPECT_TRUE(CONTROLLO_TEMPI_MISURA("GAS", lavoro, "P0000001", "InizioMisura", "101501", msg));
    EXPECT_EQ(msg, QString());
    EXPECT_FALSE(CONTROLLO_TEMPI_MISURA("GAS", lavoro, "P0000001", "FineMisura", "100000", msg));
    EXPECT_EQ(msg, "FineMisura non valida nella prova :PFR");
    // Midnight or a malformed time is not judged; without a file of its own kind, neither.
    EXPECT_TRUE(CONTROLLO_TEMPI_MISURA("GAS", lavoro, "P0000001", "InizioMisura", "000000", msg));
    EXPECT_TRUE(CONTROLLO_TEMPI_MISURA("GAS", lavoro, "P0000001", "InizioMisura", "10:15", msg));
    EXPECT_TRUE(CONTROLLO_TEMPI_MISURA("OPA", lavoro, "P0000001", "InizioMisura", "101000", msg));
    // A booking number that is no safe file name never reaches a path.
    EXPECT_FALSE(CONTROLLO_TEMPI_MISURA("GAS", lavoro, "../P0000001", "InizioMisura", "101000", msg));
    EXPECT_TRUE(msg.startsWith("Numero di prenotazione non valido")) << msg.toStdString();
    // Only the two measurement times are judged.
    EXPECT_TRUE(CONTROLLO_TEMPI_MISURA("GAS", lavoro, "P0000001", "DataMisura", "101000", msg));
    // Another program's file is read as an INI file: names whatever their case, blanks
    // around a value trimmed; its interval [10:16, 10:20] holds 10:17.
    ASSERT_TRUE(dativerifica::scriviFile(lavoro + "/P0000001.GAS",
                                         crlf("[ANALISIGAS]\ninizioMisura = 101600\nfinemisura= 102000 \n")));
    msg.clear();
    EXPECT_FALSE(CONTROLLO_TEMPI_MISURA("PFR", lavoro, "P0000001", "FineMisura", "101700", msg));
    EXPECT_EQ(msg, "FineMisura non valida nella prova :GAS");
    EXPECT_TRUE(CONTROLLO_TEMPI_MISURA("PFR", lavoro, "P0000001", "FineMisura", "102001", msg));

    // Reported by the brake-test check: the PFR start inside the gas test.
    contesto.CARTELLALAVORO = testutil::home();
    CARICA_FILEMISURA(lavoro + "/P0000001.PFR", "P0000001", contesto.FILECORRENTE);
    QString errori;
    ERRORI_FORMALI err(contesto, errori, "PFR");
    CONTROLLO_FILE_RISULTATO(contesto, "PFR", "ProvaFreni", "FineMisura", "101700", "3", err);
    EXPECT_EQ(errori, "PFR;ProvaFreni;FineMisura;101700;Orario di misura non validi FineMisura non valida nella prova "
                      ":GAS;3;;9\r\n");
}

TEST_F(ControlloRisultati, DiagnosiDiBordo)
{
    const QByteArray obd = "[Analisi_EOBD]\nTipoSondaLambda=L\nSogliaLambdaMin=0.97\nSogliaLambdaMax=1.03\n"
                           "ValoreLambda=1.02\nCodErrore=\nCodiciErroreMIL_1=\nCodiciErroreMIL_2=\nCodiciErroreMIL_3=\n";
    const QByteArray conErrore = QByteArray(obd).replace("CodErrore=\n", "CodErrore=E1\n");
    const QByteArray conCodice = QByteArray(obd).replace("CodiciErroreMIL_2=\n", "CodiciErroreMIL_2=P0300\n");
    const QByteArray benzina = "[DatiLibrettoVeicolo]\nAlimentazione_1=BENZINA\n";
    const QByteArray diesel = "[DatiLibrettoVeicolo]\nAlimentazione_1=DIESEL\n";
    const Caso casi[] = {
        {"lambda inside its window, outcome I", obd, benzina, "Analisi_EOBD", "EsitoSondaLambda", "I",
         {"OBD;Analisi_EOBD;EsitoSondaLambda;I;Esito non congruente con i valori rilevati;5;;1"}},
        {"lambda inside its window, outcome R", obd, benzina, "Analisi_EOBD", "EsitoSondaLambda", "R", {}},
        {"outcome I with an instrument fault", conErrore, benzina, "Analisi_EOBD", "EsitoSondaLambda", "I", {}},
        {"readiness with two bad characters", obd, benzina, "Analisi_EOBD", "ReadinessTestSupportati", "01x1y",
         {"OBD;Analisi_EOBD;ReadinessTestSupportati;01x1y;Valore non consentito;5;;9",
          "OBD;Analisi_EOBD;ReadinessTestSupportati;01x1y;Valore non consentito;5;;9"}},
        {"an empty fault code after an empty one", obd, benzina, "Analisi_EOBD", "CodiciErroreMIL_3", "",
         {"OBD;Analisi_EOBD;CodiciErroreMIL_3;;Entry non consentita;5;;0"}},
        {"an empty fault code after a filled one", conCodice, benzina, "Analisi_EOBD", "CodiciErroreMIL_3", "", {}},
        {"a probe type on a diesel", obd, diesel, "Analisi_EOBD", "TipoSondaLambda", "L",
         {"OBD;Analisi_EOBD;TipoSondaLambda;L;Valore non consentito;5;;9"}},
        {"no probe type on a petrol car", obd, benzina, "Analisi_EOBD", "TipoSondaLambda", "",
         {"OBD;Analisi_EOBD;TipoSondaLambda;;Dato obbligatorio mancante;5;;1"}},
        {"a current threshold with a lambda probe", obd, benzina, "Analisi_EOBD", "SogliaCorrenteMin", "1.0",
         {"OBD;Analisi_EOBD;SogliaCorrenteMin;1.0;Valore non consentito;5;;9"}},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.descrizione);
        EXPECT_EQ(righe(controlla("OBD", caso.file, caso.ac2, caso.sezione, caso.entry, caso.valore)), caso.attese);
    }
}

TEST_F(ControlloRisultati, FotoTarga)
{
    const QByteArray foto = "[FotoTarga]\nTargaNominale=AB123CD\nTargaRiconosciuta=AB%23CD\n";
    const QByteArray automobile = "[Prenotazione]\nDataAccettazione=31032026\n[DatiLibrettoVeicolo]\nTarga=AB123CD\n"
                                  "CategoriaInternazionale=M1\nDataPrimaImm=15062010\n";
    const QByteArray storica = QByteArray(automobile).replace("15062010", "00001962");
    const QByteArray roma = "[FotoTarga]\nTargaNominale=RM123456\nTargaRiconosciuta=RM12X4Y6\n";
    const QByteArray dueDiverse = "[FotoTarga]\nTargaNominale=AB123CD\nTargaRiconosciuta=AB12XCY\n";
    const Caso casi[] = {
        {"a recognised plate with an unread character", foto, automobile, "FotoTarga", "TargaRiconosciuta", "AB%23CD", {}},
        {"a recognised plate one character short", foto, automobile, "FotoTarga", "TargaRiconosciuta", "AB123C",
         {"FOT;FotoTarga;TargaRiconosciuta;AB123C;Dimensione non valida;5;;1"}},
        {"a recognised plate with a wrong character", foto, automobile, "FotoTarga", "TargaRiconosciuta", "AB1Z3CD",
         {"FOT;FotoTarga;TargaRiconosciuta;AB1Z3CD;Carattere % mancante;5;;1"}},
        {"a recognised plate with a sign", foto, automobile, "FotoTarga", "TargaRiconosciuta", "AB-23CD",
         {"FOT;FotoTarga;TargaRiconosciuta;AB-23CD;Carattere non valido;5;;1"}},
        {"a vehicle registered before 1964", foto, storica, "FotoTarga", "TargaRiconosciuta", "AB%23CD",
         {"FOT;FotoTarga;TargaRiconosciuta;AB%23CD;TargaRiconosciuta diverso dalla Targa Nominale per il veicolo prima "
          "del 1964;5;;1"}},
        {"no recognised plate, for a vehicle registered before 1964 too", foto, storica, "FotoTarga",
         "TargaRiconosciuta", "", {}},
        {"a nominal plate of another vehicle", foto, automobile, "FotoTarga", "TargaNominale", "AB123CE",
         {"FOT;FotoTarga;TargaNominale;AB123CE;Targa nominale diversa dalla targa inserita;5;;1"}},
        {"a nominal plate with an unread character", foto, automobile, "FotoTarga", "TargaNominale", "AB%23CD",
         {"FOT;FotoTarga;TargaNominale;AB%23CD;Targa nominale diversa dalla targa inserita;5;;1",
          "FOT;FotoTarga;TargaNominale;AB%23CD;Carattere non valido;5;;1"}},
        {"a nominal plate too long", foto, automobile, "FotoTarga", "TargaNominale", "AB123CDEFGH",
         {"FOT;FotoTarga;TargaNominale;AB123CDEFGH;Targa nominale diversa dalla targa inserita;5;;1",
          "FOT;FotoTarga;TargaNominale;AB123CDEFGH;Dimensione non valida;5;;1"}},
        {"two differences in a Rome plate count as recognised", roma, automobile, "FotoTarga", "EsitoRiconoscimento", "I",
         {"FOT;FotoTarga;EsitoRiconoscimento;I;Esito non congruente con i valori rilevati;5;;1"}},
        {"two differences in another plate count as not recognised", dueDiverse, automobile, "FotoTarga",
         "EsitoRiconoscimento", "R", {"FOT;FotoTarga;EsitoRiconoscimento;R;Esito non congruente con i valori rilevati;5;;1"}},
        {"no nominal plate, outcome other than N", "[FotoTarga]\nTargaNominale=\n", automobile, "FotoTarga",
         "EsitoRiconoscimento", "I", {"FOT;FotoTarga;EsitoRiconoscimento;I;Valore non consentito;5;;9"}},
        {"a photo of another day", foto, automobile, "FotoTarga", "DataScatto", "30032026",
         {"FOT;FotoTarga;DataScatto;30032026;Data Scatto diversa dalla data odierna;5;;1"}},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.descrizione);
        EXPECT_EQ(righe(controlla("FOT", caso.file, caso.ac2, caso.sezione, caso.entry, caso.valore)), caso.attese);
    }
}

TEST_F(ControlloRisultati, FotoTargaControLeAltreProve)
{
    // The brake forces of the photo against the booking's brake-test or decelerometer file.
    const QString cartella = testutil::freshDir("foto");
    const QString foto = cartella + "/P0000001.FOT";
    ASSERT_TRUE(dativerifica::scriviFile(foto, crlf("[FotoTarga]\nTargaNominale=AB123CD\n")));
    const QByteArray automobile = "[DatiLibrettoVeicolo]\nCategoriaInternazionale=M1\nTarga=AB123CD\n";
    const QByteArray triciclo = "[DatiLibrettoVeicolo]\nCategoriaInternazionale=L5e\nAsseRuotaSingola=1\n";
    const auto esegui = [&](const QByteArray& ac2, const char* entry, const char* valore) {
        contesto = CONTESTO_VERIFICA{};
        CARICA_FILEMISURA(foto, "P0000001", contesto.FILECORRENTE);
        CARICA_FILEMISURA_DA_BYTE(crlf(ac2), "P0000001.AC2", "P0000001", contesto.FILEAC2);
        QString errori;
        ERRORI_FORMALI err(contesto, errori, "FOT");
        CONTROLLO_FILE_RISULTATO(contesto, "FOT", "FotoTarga", entry, valore, "5", err);
        return righe(errori);
    };
    // Neither file: the comparison is skipped.
    EXPECT_EQ(esegui(automobile, "ForzaFrenanteDx", "2350"), QStringList());
    EXPECT_EQ(esegui(automobile, "ForzaFrenanteSingolaSx", "2300"), QStringList());
    ASSERT_TRUE(dativerifica::scriviFile(cartella + "/P0000001.pfr",
                                         crlf("[DettagliFreniAsse_2]\nForzaFrenanteDx=2350\nForzaFrenanteSx=2300\n")));
    EXPECT_EQ(esegui(automobile, "ForzaFrenanteDx", "2350"), QStringList());
    EXPECT_EQ(esegui(automobile, "ForzaFrenanteDx", "2351"),
              QStringList({"FOT;FotoTarga;ForzaFrenanteDx;2351;Valore non congruente nel file pfr;5;;1"}));
    EXPECT_EQ(esegui(automobile, "ForzaFrenanteSingolaSx", "2300"), QStringList());
    // The brake-test file is read as a profile file: names whatever their case, blanks
    // around a value dropped.
    ASSERT_TRUE(dativerifica::scriviFile(cartella + "/P0000001.pfr",
                                         crlf("[dettaglifreniasse_2]\nforzafrenantedx = 2350 \nForzaFrenanteSx=2300\n")));
    EXPECT_EQ(esegui(automobile, "ForzaFrenanteDx", "2350"), QStringList());
    EXPECT_EQ(esegui(automobile, "ForzaFrenanteSingolaSx", "2300"), QStringList());
    ASSERT_TRUE(dativerifica::scriviFile(cartella + "/P0000001.DEC", crlf("[ProvaDecelerometro]\nDecelerazione=#4.5\n")));
    EXPECT_EQ(esegui(triciclo, "ForzaFrenanteDx", "1200"),
              QStringList({"FOT;FotoTarga;ForzaFrenanteDx;1200;Valore non consentito;5;ForzaFrenanteDx=99999;9"}));
    EXPECT_EQ(esegui(triciclo, "ForzaFrenanteDx", "99999"), QStringList());
}

TEST_F(ControlloRisultati, DecelerometroPneumaticiVelocita)
{
    const QByteArray moto = "[DatiLibrettoVeicolo]\nCategoriaInternazionale=L3e\nAzionamentoFrenoServizio=LEVA1_LEVA2\n";
    const QByteArray triciclo = "[DatiLibrettoVeicolo]\nCategoriaInternazionale=L5e\nAsseRuotaSingola=2\n";
    const QByteArray gomme = "[Pneumatici]\nLimiteSpessoreBattistrada=1.6\n[Dettagli_Pneumatici_Asse_1]\n"
                             "MisuraBattistradaDx_E=1.2\n[Dettagli_Pneumatici_Asse_2]\nEsitoBattistradaDx_E=I\n";
    const QByteArray vel = "[ProvaVelocita]\nVelocitaMassimaMisurata=47.5\nLimiteVelocita=45\nCodErrore=\n";
    struct CasoTipo {
        const char* tipo;
        Caso caso;
    };
    const CasoTipo casi[] = {
        {"DEC", {"lever force 0 on a lever-braked motorcycle", "[ProvaDecelerometro]\n", moto, "ProvaDecelerometro",
                 "SforzoLeva", "0", {"DEC;ProvaDecelerometro;SforzoLeva;0;Dato obbligatorio mancante;5;;3"}}},
        {"DEC", {"pedal force on a lever-braked motorcycle", "[ProvaDecelerometro]\n", moto, "ProvaDecelerometro",
                 "SforzoPedale", "20", {"DEC;ProvaDecelerometro;SforzoPedale;20;Valore non consentito;5;;9"}}},
        {"DEC", {"a measured deceleration", "[ProvaDecelerometro]\n", moto, "ProvaDecelerometro", "Decelerazione", "4.5",
                 {"DEC;ProvaDecelerometro;Decelerazione;4.5;Valore non consentito mancanza #;5;;9"}}},
        {"DEC", {"a typed deceleration", "[ProvaDecelerometro]\n", moto, "ProvaDecelerometro", "Decelerazione", "#4.5", {}}},
        {"GOM", {"the single-wheel axle has no right tyre", gomme, triciclo, "Dettagli_Pneumatici_Asse_2",
                 "MarcaPneumDx_E", "MICHELIN",
                 {"GOM;Dettagli_Pneumatici_Asse_2;MarcaPneumDx_E;MICHELIN;Valore non consentito;5;;9"}}},
        {"GOM", {"the two-wheel axle needs its right tyre", gomme, triciclo, "Dettagli_Pneumatici_Asse_1",
                 "ModelloPneumDx_E", "", {"GOM;Dettagli_Pneumatici_Asse_1;ModelloPneumDx_E;;Dato obbligatorio mancante;5;;3"}}},
        {"GOM", {"a worn tread judged regular", gomme, triciclo, "Dettagli_Pneumatici_Asse_1", "EsitoBattistradaDx_E", "R",
                 {"GOM;Dettagli_Pneumatici_Asse_1;EsitoBattistradaDx_E;R;Esito non congruente con il valore rilevato;5;;0"}}},
        {"GOM", {"summary R with an irregular tyre", gomme, triciclo, "Pneumatici", "EsitoRiepilogativo", "R",
                 {"GOM;Pneumatici;EsitoRiepilogativo;R;Esito non congruente con il valore rilevato;5;;0"}}},
        {"GOM", {"tyre congruence not applicable on a moped without tyre designation", gomme,
                 "[DatiLibrettoVeicolo]\nCategoriaInternazionale=L1e\n", "Dettagli_Pneumatici_Asse_1",
                 "EsitoCongruenzaPneumatici", "N", {}}},
        {"GOM", {"tyre congruence not applicable on a three-wheeler", gomme, triciclo, "Dettagli_Pneumatici_Asse_1",
                 "EsitoCongruenzaPneumatici", "N",
                 {"GOM;Dettagli_Pneumatici_Asse_1;EsitoCongruenzaPneumatici;N;Valore non consentito;5;;9"}}},
        {"VEL", {"top speed above the limit, outcome R", vel, moto, "ProvaVelocita", "EsitoVelocitaMassima", "R",
                 {"VEL;ProvaVelocita;EsitoVelocitaMassima;R;Esito non congruente con il valore rilevato;5;;3"}}},
        {"VEL", {"top speed above the limit with a fault", QByteArray(vel).replace("CodErrore=", "CodErrore=E2"), moto,
                 "ProvaVelocita", "EsitoVelocitaMassima", "R", {}}},
        {"VEL", {"a temperature with decimals", vel, moto, "ProvaVelocita", "TempAmbiente", "21.5",
                 {"VEL;ProvaVelocita;TempAmbiente;21.5;Temperatura fuori limite[5°C ÷ 40°C];5;;0"}}},
        {"VEL", {"a typed temperature", vel, moto, "ProvaVelocita", "TempAmbiente", "#21", {}}},
        {"VEL", {"analyser data without the analyser", vel, moto, "ProvaVelocita", "MarcaAnalizzatore", "ACME",
                 {"VEL;ProvaVelocita;MarcaAnalizzatore;ACME;Valore non consentito;5;;9"}}},
    };
    for (const CasoTipo& c : casi) {
        SCOPED_TRACE(c.caso.descrizione);
        EXPECT_EQ(righe(controlla(c.tipo, c.caso.file, c.caso.ac2, c.caso.sezione, c.caso.entry, c.caso.valore)),
                  c.caso.attese);
    }
}

TEST_F(ControlloRisultati, GasOpacitaFari)
{
    const QByteArray gas = "[AnalisiGas]\nNumVersioneProtocollo=200\nCodErrore=\nNote=\n";
    const QByteArray automobile = "[Prenotazione]\nDataAccettazione=31032026\n[DatiLibrettoVeicolo]\nTipoVeicolo=LEGGERO\n"
                                  "CategoriaInternazionale=M1\nDirettivaEmissioniGasBenzinaAuto=98/69/CE\n"
                                  "LimiteMinLambdaMinAcc=0.970\nLimiteMaxLambdaMinAcc=1.030\nAltezzaAnab=78\n"
                                  "DataPrimaImm=00002001\nDirettivaEmissioniGasDiesel=72/306/CEE\nTurbo=N\n";
    const QByteArray rt1902 = QByteArray(automobile).replace("98/69/CE", "RT1902");
    const QByteArray lambdaFuori = QByteArray(gas) + "LambdaMinAcc=1.040\n";
    const QByteArray opa = "[AnalisiOpacita]\nOpacitaMedia=1.1\nLimiteK=2.5\nValoreK3=\nValoreK4=1.2\nCodErrore=\n";
    const QByteArray fari = "[ProvaFari]\nNumVersioneProtocollo=200\nLimiteMinLuxAnab=15000\nLimiteMaxLuxAnab=40000\n"
                            "IllumLuxAnabDx=12000\nCodErrore=\n";
    const QByteArray motoAbbagliante = "[DatiLibrettoVeicolo]\nTipoVeicolo=MOTOVEICOLO\nCategoriaInternazionale=L3e\n"
                                       "NumeroFari=2\nTipoFaroDx=ABBAGLIANTE\nTipoFaroUnicoSx=MISTO\n";
    struct CasoTipo {
        const char* tipo;
        Caso caso;
    };
    const CasoTipo casi[] = {
        {"GAS", {"a temperature with decimals", gas, automobile, "AnalisiGas", "TempAmbiente", "21.5",
                 {"GAS;AnalisiGas;TempAmbiente;21.5;Temperatura fuori limite[5°C ÷ 40°C];5;;0"}}},
        {"GAS", {"a typed temperature", gas, automobile, "AnalisiGas", "TempAmbiente", "#21", {}}},
        {"GAS", {"a lambda not rounded", gas, automobile, "AnalisiGas", "LambdaMinAcc", "1.025",
                 {"GAS;AnalisiGas;LambdaMinAcc;1.025;Arrotondamento non corretto;5;;0"}}},
        {"GAS", {"a lambda rounded", gas, automobile, "AnalisiGas", "LambdaMinAcc", "1.020", {}}},
        {"GAS", {"no lambda: required, no rounding to judge", gas, automobile, "AnalisiGas", "LambdaMinAcc", "",
                 {"GAS;AnalisiGas;LambdaMinAcc;;Dato obbligatorio mancante;5;;0"}}},
        {"GAS", {"no corrected CO: required, and too short for its rounding", gas, automobile, "AnalisiGas",
                 "COCorrettoMinAcc", "",
                 {"GAS;AnalisiGas;COCorrettoMinAcc;;Dato obbligatorio mancante;5;;0",
                  "GAS;AnalisiGas;COCorrettoMinAcc;;Arrotondamento non corretto;5;;0"}}},
        {"GAS", {"a category against a vehicle type with an error mark: judged all the same",
                 QByteArray(gas) + "TipoVeicolo=PES" "\x01" "ANTE\n", automobile, "AnalisiGas", "CategoriaInternazionale",
                 "M1",
                 {"GAS;AnalisiGas;CategoriaInternazionale;M1;Impossibile assegnare la categoria con il tipoveicolo "
                  "selezionato;5;;0"}}},
        {"GAS", {"a corrected CO not rounded", gas, automobile, "AnalisiGas", "COCorrettoMinAcc", "0,150",
                 {"GAS;AnalisiGas;COCorrettoMinAcc;0,150;Arrotondamento non corretto;5;;0"}}},
        {"GAS", {"CO2 at idle below 3 %", gas, automobile, "AnalisiGas", "CO2Min", "2.5",
                 {"GAS;AnalisiGas;CO2Min;2.5;CO2 inferiore al 3 %;5;;0"}}},
        {"GAS", {"CO2 at idle unreadable", gas, automobile, "AnalisiGas", "CO2Min", "", {}}},
        {"GAS", {"fast idle on a car without the test", gas, rt1902, "AnalisiGas", "COMinAcc", "0.1",
                 {"GAS;AnalisiGas;COMinAcc;0.1;Valore non consentito;5;;9"}}},
        {"GAS", {"a lambda outcome R outside the limits", lambdaFuori, automobile, "AnalisiGas", "EsitoLambdaMinAcc", "R",
                 {"GAS;AnalisiGas;EsitoLambdaMinAcc;R;Esito non congruente con il valore rilevato;5;;0"}}},
        {"GAS", {"an engine speed typed without a note", gas, automobile, "AnalisiGas", "NumGiriMotore", "#850",
                 {"GAS;AnalisiGas;NumGiriMotore;#850;Nota obbligatoria mancante;5;;3"}}},
        {"GAS", {"a low pressure for a car", gas, automobile, "AnalisiGas", "PressAtmosferica", "80",
                 {"GAS;AnalisiGas;PressAtmosferica;80;Pressione Atmosferica fuori limite [85hPa ÷ 102.5hPa];5;;0"}}},
        {"GAS", {"a high humidity for a car", gas, automobile, "AnalisiGas", "UmiditaRelativa", "95", {}}},
        {"OPA", {"a limit K too high for a diesel of 2001", opa, automobile, "AnalisiOpacita", "LimiteK", "2.8",
                 {"OPA;DatiLibrettoVeicolo;LimiteK;2.8;Valore non consentito;5;DirettivaEmissioniGasDiesel=72/306/CEE;9"}}},
        {"OPA", {"an acceleration value missing before a later one", opa, automobile, "AnalisiOpacita", "ValoreK3", "",
                 {"OPA;AnalisiOpacita;ValoreK3;;Dato obbligatorio mancante;5;ValoreK4=1.2;0"}}},
        {"OPA", {"outcome I below the limit", opa, automobile, "AnalisiOpacita", "Esito", "I",
                 {"OPA;AnalisiOpacita;Esito;I;Esito non congruente con il valore rilevato;5;;3"}}},
        {"FAR", {"a car's aim marked N", fari, automobile, "ProvaFari", "VertAnabDx", "N",
                 {"FAR;ProvaFari;VertAnabDx;N;Valore non consentito;5;;9"}}},
        {"FAR", {"a car's aim missing", fari, automobile, "ProvaFari", "VertAnabDx", "",
                 {"FAR;ProvaFari;VertAnabDx;;Dato obbligatorio mancante;5;;3"}}},
        {"FAR", {"dipped beam below its window judged regular", fari, automobile, "ProvaFari", "EsitoIllumLuxAnabDx", "R",
                 {"FAR;ProvaFari;EsitoIllumLuxAnabDx;R;Esito non congruente con il valore IllumLuxAnabDx;5;;3"}}},
        {"FAR", {"a motorcycle's right lamp with main beam only: dipped aim not N", fari, motoAbbagliante, "ProvaFari",
                 "VertAnabDx", "0", {"FAR;ProvaFari;VertAnabDx;0;Valore non consentito;5;;9"}}},
        {"FAR", {"a motorcycle's right lamp with main beam only: main aim N", fari, motoAbbagliante, "ProvaFari",
                 "VertAbbDx", "N", {"FAR;ProvaFari;VertAbbDx;N;Valore non consentito;5;;9"}}},
        {"FAR", {"a motorcycle's right lamp with main beam only: dipped illuminance", fari, motoAbbagliante, "ProvaFari",
                 "IllumLuxAnabDx", "12000", {"FAR;ProvaFari;IllumLuxAnabDx;12000;Valore non consentito;5;;9"}}},
        {"FAR", {"a motorcycle's main-beam illuminance missing", fari, motoAbbagliante, "ProvaFari", "IllumLuxAbbDx", "",
                 {"FAR;ProvaFari;IllumLuxAbbDx;;Dato Obbligatorio mancante;5;;3"}}},
        {"FAR", {"a motorcycle's single-lamp dipped illuminance missing", fari, motoAbbagliante, "ProvaFari",
                 "IllumLuxAnabUnicoSx", "", {"FAR;ProvaFari;IllumLuxAnabUnicoSx;;Dato Obbligatorio mancante;5;;3"}}},
        {"FAR", {"a dipped-beam height other than at acceptance", fari, automobile, "ProvaFari", "AltezzaAnab", "80",
                 {"FAR;ProvaFari;AltezzaAnab;80;Valore non combacia con il valore precedentemente inserito(78);5;;3"}}},
    };
    for (const CasoTipo& c : casi) {
        SCOPED_TRACE(c.caso.descrizione);
        EXPECT_EQ(righe(controlla(c.tipo, c.caso.file, c.caso.ac2, c.caso.sezione, c.caso.entry, c.caso.valore)),
                  c.caso.attese);
    }
}

TEST_F(ControlloRisultati, Fonometro)
{
    const auto fon = [](const char* l1, const char* l2, const char* l3) {
        return QByteArray("[Fonometro]\nNumVersioneProtocollo=200\nCodErrore=\nLimiteDecibel=95\nRumoreFondo=60\n"
                          "EsitoLivelloSonoro=R\nLivSonoroN1P1=")
               + l1 + "\nLivSonoroN1P2=" + l2 + "\nLivSonoroN1P3=" + l3 + "\nLivSonoroN2P1=\nLivSonoroN2P2=\n";
    };
    const QByteArray automobile = "[DatiLibrettoVeicolo]\nTipoVeicolo=LEGGERO\nAlimentazione_1=BENZINA\n"
                                  "DirettivaAcusticaAuto=92/97/CE\nNumeroScarichi=1\nDistanzaScarichiMaggiore30cm=N\n";
    const QByteArray moto = "[DatiLibrettoVeicolo]\nTipoVeicolo=MOTOVEICOLO\nAlimentazione_1=BENZINA\n"
                            "DirettivaEmissioneAcusticaMoto=97/24/CE\nNumeroScarichi=2\n";
    const QByteArray fondoAlto = QByteArray(fon("88.0", "88.0", "88.0")).replace("RumoreFondo=60", "RumoreFondo=80");
    const Caso casi[] = {
        {"readings spread more than 2 dB, outcome R", fon("86", "89", "87"), automobile, "Fonometro", "EsitoLivelloSonoro",
         "R", {"FON;Fonometro;EsitoLivelloSonoro;R;Esito non congruente con i valori rilevati;5;;0"}},
        {"readings close together, outcome R", fon("86", "87", "86"), automobile, "Fonometro", "EsitoLivelloSonoro", "R",
         {}},
        {"readings close together, outcome I", fon("86", "87", "86"), automobile, "Fonometro", "EsitoLivelloSonoro", "I",
         {"FON;Fonometro;EsitoLivelloSonoro;I;Esito non congruente con i valori rilevati;5;;0"}},
        {"no reading, an outcome given by hand", fon("", "", ""), automobile, "Fonometro", "EsitoLivelloSonoro", "#R", {}},
        {"no reading, a measured outcome", fon("", "", ""), automobile, "Fonometro", "EsitoLivelloSonoro", "R",
         {"FON;Fonometro;EsitoLivelloSonoro;R;Valore non consentito;5;;9"}},
        {"no reading, a measured outcome I: refused, and judged against the (absent) readings", fon("", "", ""),
         automobile, "Fonometro", "EsitoLivelloSonoro", "I",
         {"FON;Fonometro;EsitoLivelloSonoro;I;Valore non consentito;5;;9",
          "FON;Fonometro;EsitoLivelloSonoro;I;Esito non congruente con i valori rilevati;5;;0"}},
        {"a level not rounded", fon("84.5", "84", "84"), automobile, "Fonometro", "LivSonoroN1P1", "84.5",
         {"FON;Fonometro;LivSonoroN1P1;84.5;Arrotondamento non corretto;5;;0"}},
        {"background noise within 10 dB of a motorcycle level", fondoAlto, moto, "Fonometro", "LivSonoroN1P1", "88.0",
         {"FON;Fonometro;RumoreFondo;80;Rumore di fondo superiore al livello sonoro -10 dB;5;LivSonoroN1P1=88.0;0"}},
        {"a third reading of the second outlet after an empty second", fon("86", "87", "86"), moto, "Fonometro",
         "LivSonoroN2P3", "84.0", {"FON;Fonometro;LivSonoroN2P3;84.0;Valore non consentito;5;LivSonoroN2P2=;9"}},
        {"a second outlet on a single-outlet car", fon("86", "87", "86"), automobile, "Fonometro", "LivSonoroN2P2",
         "84.0",
         {"FON;Fonometro;LivSonoroN2P2;84.0;Valore non consentito;5;NumeroScarichi=1;0",
          "FON;Fonometro;LivSonoroN2P2;84.0;Valore non consentito;5;LivSonoroN2P1=;9"}},
        {"wind above 5 km/h", fon("86", "87", "86"), automobile, "Fonometro", "VelocitaVento", "6",
         {"FON;Fonometro;VelocitaVento;6;Velocità Vento fuori limite [<=5 km/h];5;;0"}},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.descrizione);
        EXPECT_EQ(righe(controlla("FON", caso.file, caso.ac2, caso.sezione, caso.entry, caso.valore)), caso.attese);
    }
}
