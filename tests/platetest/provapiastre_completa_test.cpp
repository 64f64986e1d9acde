// A whole plate test on new plate boards against the simulated boards under the manual
// clock: a two-axle car crosses the four plates once per run of the plan, the operator
// advances, and the final summary follows.
#include "provacompletafixture.h"
#include "operatoreform.h"

#include "instruments/connectpiastre.h"
#include "platform/dialogs.h"
#include "provacomune/consegna.h"
#include "provacomune/grafico.h"

#include "firmachiave.h"
#include "vehicle/firmafile.h"

#include "../rollertest/referti_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <tuple>

TEST_F(ProvaCompletaPiastre, TwoAxleCarOverThePlates)
{
    // A photo left by an earlier vehicle never reaches this test's report.
    testutil::writeFile(home + "/referto.jpg", "an earlier vehicle's photo");
    auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    int passaggi = 0;
    vista.suTesto = [&](const QString& t1, const QString&, const QString&) {
        if (t1 == "ESECUZIONE PROVA") {
            ++passaggi;
            passaggio(clk.nowMs());
        }
    };
    eseguiAvanzando(clk, *p, vista);
    EXPECT_TRUE(p->PROVATERMINATA);
    EXPECT_TRUE(p->PROVAPFRATTIVA);
    EXPECT_EQ(p->piano.TOTPROVEDAFARE, 2);
    EXPECT_EQ(passaggi, p->piano.TOTPROVEDAFARE);
    EXPECT_TRUE(vista.finale.compilato);
    EXPECT_EQ(vista.titoli.last(), QStringLiteral("RIEPILOGO FINALE"));
    EXPECT_GT(p->RISULTATIVEICOLO[1].FRENOSX, 2500);
    EXPECT_GT(p->RISULTATIVEICOLO[1].PESODINSX, 4000);
    EXPECT_EQ(vista.chiusure, 0) << "the final summary waits for the keys";
    // The board's events: each channel read shows its dots, and the title blinks while
    // the boards wait for the car to leave.
    EXPECT_TRUE(vista.mostrato("SALIRE SULLE PIATTAFORME|FRENARE CON IL PEDALE|........")) << vista.testi.join("\n").toStdString();
    int lampeggi = 0;
    for (qsizetype i = 1; i < vista.titoli.size(); ++i)
        lampeggi += vista.titoli[i - 1] == "SCENDERE DALLE PIATTAFORME" && vista.titoli[i].isEmpty() ? 1 : 0;
    EXPECT_GE(lampeggi, 2);
    // The blinking title is yellow; orange once the car has left the plates, each time.
    const qsizetype giallo = vista.eventi.indexOf("giallo");
    ASSERT_GE(giallo, 0);
    EXPECT_LT(giallo, vista.eventi.indexOf("titolo SCENDERE DALLE PIATTAFORME", giallo));
    EXPECT_GT(vista.eventi.indexOf("arancio", giallo), giallo);
    EXPECT_EQ(vista.eventi.count("arancio"), p->piano.TOTPROVEDAFARE);
    EXPECT_FALSE(cypress.ONAttesa) << "the closed test left the board's events";
    EXPECT_FALSE(QFile::exists(home + "/referto.jpg"));
    // Each step summary judged the efficiency the final summary gives; the run's traces
    // follow the computations' order.
    ASSERT_GE(vista.passi.size(), 2);
    EXPECT_EQ(vista.passi.first().EFFSERV.testo, vista.finale.EFFTOTALESERVIZIO.testo);
    EXPECT_NE(vista.passi.first().EFFSERV.testo, "0");
    EXPECT_EQ(vista.passi.last().EFFSERV.testo, vista.finale.EFFTOTALESTAZ.testo);
    const QString log = QString::fromLatin1(testutil::readFile(home + "/error.log"));
    qsizetype da = 0;
    for (const char* riga : {"Analisi frenata effettuata", "err_Vel          :", "ASSE ANTERIORE ", "Inizio Calcolo Dissimmetria",
                             "Fine Calcolo Efficienza", "Fine Visualizza riepilogo", "Inizio Visualizza grafico", "STAZIONAMENTO"}) {
        const qsizetype i = log.indexOf(QLatin1String(riga), da);
        EXPECT_GE(i, 0) << riga;
        da = std::max(da, i);
    }
    EXPECT_FALSE(cypress.ONRicevutiDatiVuvived);
}

// Wheel by wheel, a car's rear-axle run that is not the last of its step shows the
// secondary-brake line on its partial summary, as the front axle's does not; the car has
// no secondary brake, and the line is shown all the same.
TEST_F(ProvaCompletaPiastre, ThePartialSummaryOfTheRearAxleShowsTheSecondaryBrakeLine)
{
    programma.RUOTAPERUOTA = true;
    programma.STAZIONAMENTO = false;
    programma.VEICOLOINESAME.FRENOSTAZ.clear();
    auto p = eseguiFinoAlRiepilogo(servizi);
    ASSERT_TRUE(p->PROVATERMINATA) << vista.testi.join("\n").toStdString();
    QList<TRIEPILOGOPASSOPIASTRE> parziali;
    for (const TRIEPILOGOPASSOPIASTRE& r : vista.passi)
        if (r.TITOLO_RIEPILOGO.testo == "Esito Parziale")
            parziali << r;
    ASSERT_EQ(parziali.size(), 2);
    EXPECT_FALSE(parziali[0].LABEFFSOCC.visibile);
    EXPECT_TRUE(parziali[1].LABEFFSOCC.visibile);
    EXPECT_TRUE(parziali[1].EFFSOCC.visibile);
    EXPECT_EQ(parziali[1].LABEFFSOCC.testo, "Eff. Freno Soccorso");
}

// A result file that cannot be written keeps the form open, with the booking, and says
// why; the files of the next attempt go out.
TEST_F(ProvaCompletaPiastre, AResultFileThatCannotBeWrittenKeepsTheForm)
{
    const QString uscita = home + "/uscita", pes = home + "/uscitapes";
    QDir().mkpath(pes);
    ServiziFilePiastre sf;
    ufficiale(sf, 100, "100124", uscita);
    programma.MCTC_DIR_OUT_PES = pes;
    auto p = eseguiFinoAlRiepilogo(sf);
    ASSERT_TRUE(p->PROVATERMINATA);
    const QString operatore = programma.VEICOLOINESAME.OPERATORE;
    programma.VEICOLOINESAME.OPERATORE = "ROSSI\r\nCodErrore=";   // a value no file line can hold
    p->tastoCifra(4);
    EXPECT_EQ(vista.chiusure, 0);
    EXPECT_EQ(programma.PROTOCOLLO, QStringLiteral("100124"));
    EXPECT_TRUE(vista.messaggi.join("\n").contains("Valore non ammesso")) << vista.messaggi.join("\n").toStdString();
    EXPECT_FALSE(QFile::exists(uscita + "/100124.PFR"));

    programma.VEICOLOINESAME.OPERATORE = operatore;
    p->tastoCifra(4);
    EXPECT_EQ(vista.chiusure, 1) << vista.messaggi.join("\n").toStdString();
    EXPECT_TRUE(programma.PROTOCOLLO.isEmpty());
    // The efficiencies and their verdicts are those of the final summary.
    const QStringList f = referti::comeLoader(uscita + "/100124.PFR");
    auto valore = [&f](const QString& k) {
        for (const QString& r : f)
            if (r.startsWith("ProvaFreni/" + k + "="))
                return r.section('=', 1);
        return QStringLiteral("<assente>");
    };
    EXPECT_EQ(valore("EffFrenoServizio"), vista.finale.EFFTOTALESERVIZIO.testo);
    EXPECT_EQ(valore("EsitoEffFrenoServizio"), vista.finale.ESITOEFFSERVIZIO.testo.left(1));
    EXPECT_EQ(valore("EffFrenoStazionamento"), vista.finale.EFFTOTALESTAZ.testo);
    EXPECT_EQ(valore("EsitoEffFrenoStazionamento"), vista.finale.ESITOEFFSTAZ.testo.left(1));
}

// An official test with the plate photo, whose camera answers as scripted; a photo of an
// earlier answer lies in the program folder. The photos shown.
QList<QByteArray> ProvaCompletaPiastre::fotoMostrate(const benchsim::CameraScript& script)
{
    const auto banco = cameraConGuasto(script.guasto);
    banco->camera.script = script;
    const QString out = programma.MCTC_DIR_OUT_PFR;
    testutil::writeFile(home + "/referto.jpg", "an earlier photo");
    EXPECT_TRUE(eseguiFinoAlRiepilogo(servizi)->PROVATERMINATA);
    EXPECT_TRUE(vista.mostrato("Targa acquisita|Targa riconosciuta| ")) << vista.testi.join("\n").toStdString();
    EXPECT_GE(banco->camera.richiestePrese(), 1);
    EXPECT_TRUE(banco->camera.ultimaRichiesta().contains("TargaNominale=AB123CD"));
    EXPECT_TRUE(QFile::exists(out + "/200123.FOT")) << "the answer moves to the output folder";
    EXPECT_FALSE(QFile::exists(home + "/200123.FOT")) << "the working copy is removed";
    EXPECT_EQ(vista.fileFoto.size(), vista.foto.size());
    return vista.foto;
}

TEST_F(ProvaCompletaPiastre, OfficialTestWithThePlatePhotoAndTheCamera)
{
    const QList<QByteArray> foto = fotoMostrate({});
    const QByteArray attesa = benchsim::CameraScript().foto;
    EXPECT_EQ(foto, QList<QByteArray>{attesa});
    EXPECT_EQ(testutil::readFile(home + "/referto.jpg"), attesa);
    // The camera's stages in the trace, in their order.
    const QString log = QString::fromLatin1(testutil::readFile(home + "/error.log"));
    qsizetype da = 0;
    for (const QString& riga : {QStringLiteral("Inizio procedura telecamera"), QStringLiteral("PesoStatitcoTotale: "),
                                QStringLiteral("Inizio creazione file clk"), QStringLiteral("Fine creazione file clk"),
                                QStringLiteral("Copia file clk :") + home + "/webcam",
                                QStringLiteral("Inzio attesa eliminazione file clk"), QStringLiteral("file clk eliminato"),
                                QStringLiteral("Attesa presenza file fot"), QStringLiteral("Fine Attesa presenza file fot"),
                                QStringLiteral("Prova eseguita")}) {
        const qsizetype i = log.indexOf(riga, da);
        EXPECT_GE(i, da) << riga.toStdString();
        da = std::max(da, i);
    }
}

// The camera's answer is said taken on the first centre line, the wait's lines kept below
// it, before it is judged.
TEST_F(ProvaCompletaPiastre, TheAnswerIsSaidTakenBeforeItIsJudged)
{
    fotoMostrate({});
    qsizetype presa = -1;
    for (qsizetype i = 0; i < vista.testi.size() && presa < 0; ++i)
        if (vista.testi[i].startsWith("Targa acquisita|Acquisizione Targa in corso...|"))
            presa = i;
    ASSERT_GE(presa, 0) << vista.testi.join("\n").toStdString();
    EXPECT_GT(vista.testi.indexOf("Targa acquisita|Targa riconosciuta| ", presa), presa);
}

TEST_F(ProvaCompletaPiastre, ACorruptPhotoGivesNoPhoto)
{
    benchsim::CameraScript script;
    script.guasto = benchsim::CameraScript::Guasto::Base64Errato;
    script.conImmagine = false;
    ASSERT_EQ(fotoMostrate(script).size(), 1);
    EXPECT_TRUE(vista.fileFoto[0].isEmpty()) << "no picture is shown";
    EXPECT_FALSE(QFile::exists(home + "/referto.jpg")) << "nor the earlier one left for the report";
}

TEST_F(ProvaCompletaPiastre, F4DeliversTheSignedFileAndArchivesTheTest)
{
    ASSERT_TRUE(testutil::haveProgram("openssl"));
    ASSERT_FALSE(firmatest::chiave().xml.isEmpty());
    const QString uscita = home + "/uscita", ingresso = home + "/ingresso";
    QDir().mkpath(ingresso);
    ServiziFilePiastre sf;
    ufficiale(sf, 200, "201123", uscita);   // no plate photo for this booking
    sf.CONFIGURAZIONE.PAESE = 3;   // the French edition's plate bench writes the network's file too
    programma.VERSIONESOFTWARE = "1.0.0.1";
    programma.MCTC_DIR_IN_PFR = ingresso;
    programma.PRIVATEKEY = firmatest::chiave().xml;
    servizi.CARTELLALAVORO = home;
    testutil::writeFile(home + "/AB123CD.AC2", "[DatiVeicolo]\r\nTarga=AB123CD\r\n");

    auto p = eseguiFinoAlRiepilogo(sf);
    ASSERT_TRUE(p->PROVATERMINATA);
    ASSERT_TRUE(p->codiceErrore.isEmpty());
    p->tastoCifra(4);
    EXPECT_EQ(vista.chiusure, 1) << vista.messaggi.join("\n").toStdString();
    EXPECT_TRUE(programma.PROTOCOLLO.isEmpty());

    const QString consegnato = uscita + "/201123.PFR";
    ASSERT_TRUE(QFile::exists(consegnato));
    const QByteArray bytes = testutil::readFile(consegnato);
    EXPECT_TRUE(bytes.contains("TipoProvaFreni=PIASTRE"));
    EXPECT_EQ(firmatest::verificaConOpenssl(bytes), QString()) << "openssl accepts the signature";
    const QStringList archivio = QDir(home + "/ARCHIVIO").entryList(QDir::Files, QDir::Name);
    for (const char* f : {"AB123CD.AC2", "AB123CD.PFR"})
        EXPECT_TRUE(archivio.contains(f)) << f << " in " << archivio.join(",").toStdString();
    // The revision archive is written by F2 and by the protocol-100 exit, not by this one.
    EXPECT_FALSE(archivio.contains("AB123CD.bkt")) << archivio.join(",").toStdString();
    EXPECT_FALSE(QFile::exists(home + "/REFERTO.PFR")) << "the delivered work file is removed";
}

TEST_F(ProvaCompletaPiastre, AFailedSignatureKeepsTheFilesAndClosesTheForm)
{
    const QString uscita = home + "/uscita";
    ServiziFilePiastre sf;
    ufficiale(sf, 200, "201123", uscita);
    programma.PRIVATEKEY = "<RSAKeyValue><Modulus>AQAB</Modulus></RSAKeyValue>";
    auto p = eseguiFinoAlRiepilogo(sf);
    ASSERT_TRUE(p->PROVATERMINATA);
    p->tastoCifra(4);
    EXPECT_TRUE(vista.messaggi.join("\n").contains("Impossibile salvare il referto del provafreni"))
        << vista.messaggi.join("\n").toStdString();
    EXPECT_FALSE(QFile::exists(uscita + "/201123.PFR"));
    // The test ends as any finished test does; its written file and the booking's files stay
    // in the work folder for a later delivery.
    EXPECT_EQ(vista.chiusure, 1);
    EXPECT_TRUE(QFile::exists(home + "/REFERTO.PFR"));
    EXPECT_TRUE(QFile::exists(home + "/ARCHIVIO/AB123CD.PFR"));
}

// F4 in protocol 200 delivers the signed file to the folder of the vehicle: a motorcycle
// to the motorcycle output folder when that folder is set, and then consumes the booking in
// the motorcycle input folder; a motorcycle without it, as any other vehicle, to the car
// output folder, consuming the booking in the car input folder.
struct CasoConsegnaMotoPiastre {
    const char* nome;
    const char* categoria;
    bool cartelleMoto;    // the motorcycle folders are set
    bool consegnaMoto;    // delivered to (and booking consumed from) the motorcycle folders
};

class ConsegnaMotoPiastre : public ProvaCompletaPiastre,
                            public ::testing::WithParamInterface<CasoConsegnaMotoPiastre> {};

TEST_P(ConsegnaMotoPiastre, F4DeliversTheSignedFileToTheVehiclesFolder)
{
    ASSERT_TRUE(testutil::haveProgram("openssl"));
    ASSERT_FALSE(firmatest::chiave().xml.isEmpty());
    const CasoConsegnaMotoPiastre c = GetParam();
    const QString uscita = home + "/uscita", ingresso = home + "/ingresso";
    const QString uscitaMoto = home + "/uscita_moto", ingressoMoto = home + "/ingresso_moto";
    for (const QString& d : {ingresso, uscitaMoto, ingressoMoto})
        QDir().mkpath(d);
    ServiziFilePiastre sf;
    ufficiale(sf, 200, "201124", uscita);
    programma.MCTC_DIR_IN_PFR = ingresso;
    programma.MOTO_DIR_OUT_PFR = c.cartelleMoto ? uscitaMoto : QString();
    programma.MOTO_DIR_IN_PFR = c.cartelleMoto ? ingressoMoto : QString();
    programma.PRIVATEKEY = firmatest::chiave().xml;
    servizi.CARTELLALAVORO = home;
    testutil::writeFile(home + "/AB123CD.AC2", "[DatiVeicolo]\r\nTarga=AB123CD\r\n");
    for (const QString& d : {ingresso, ingressoMoto})
        testutil::writeFile(d + "/201124.AC2", "[DatiVeicolo]\r\nTarga=AB123CD\r\n");

    auto p = eseguiFinoAlRiepilogo(sf);
    ASSERT_TRUE(p->PROVATERMINATA);
    // The vehicle's category as the exit reads it.
    programma.VEICOLOINESAME.CATEGORIA = c.categoria;
    p->tastoCifra(4);
    EXPECT_EQ(vista.chiusure, 1) << vista.messaggi.join("\n").toStdString();

    const QString arrivo = c.consegnaMoto ? uscitaMoto : uscita;
    const QString altro = c.consegnaMoto ? uscita : uscitaMoto;
    EXPECT_TRUE(QFile::exists(arrivo + "/201124.PFR")) << vista.messaggi.join("\n").toStdString();
    EXPECT_FALSE(QFile::exists(altro + "/201124.PFR"));
    EXPECT_FALSE(QFile::exists(home + "/REFERTO.PFR")) << "the delivered work file is removed";
    // The booking of the folders delivered to is consumed, the other stays.
    EXPECT_EQ(QFile::exists(ingresso + "/201124.AC2"), c.consegnaMoto);
    EXPECT_EQ(QFile::exists(ingressoMoto + "/201124.AC2"), !c.consegnaMoto);
}

INSTANTIATE_TEST_SUITE_P(CartellaDelVeicolo, ConsegnaMotoPiastre,
                         ::testing::Values(CasoConsegnaMotoPiastre{"Auto", "AUTO", true, false},
                                           CasoConsegnaMotoPiastre{"MotoConLeSueCartelle", "MOTO", true, true},
                                           CasoConsegnaMotoPiastre{"MotoSenzaLeSueCartelle", "MOTO", false, false}),
                         [](const auto& info) { return std::string(info.param.nome); });

// F4 in protocol 100 archives the vehicle file with the brake and weighing files and the
// revision archive, in whichever form the work folder holds it: the acceptance copy
// <TARGA>.ACC, the entry form's <TARGA>.AC2, or both. One already moved by F2 is archived,
// not missing. Only a vehicle file found neither here nor in the archive is a failed copy,
// said once. The files are delivered, and the work folder keeps no acceptance copy.
struct CasoVeicolo100 {
    const char* nome;
    bool acc, ac2, f2Prima;
    int messaggi;
};

class Protocollo100Piastre : public ProvaCompletaPiastre, public ::testing::WithParamInterface<CasoVeicolo100> {};

TEST_P(Protocollo100Piastre, ExitArchivesTheVehicleFileInEitherForm)
{
    const CasoVeicolo100 c = GetParam();
    const QString uscita = home + "/uscita", pes = home + "/uscitapes";
    QDir().mkpath(pes);
    ServiziFilePiastre sf;
    ufficiale(sf, 100, "100123", uscita);
    programma.MCTC_DIR_OUT_PES = pes;
    servizi.CARTELLALAVORO = home;
    if (c.ac2)
        testutil::writeFile(home + "/AB123CD.ac2", "[DatiVeicolo]\r\nTarga=AB123CD\r\n");
    if (c.acc)
        testutil::writeFile(home + "/AB123CD.acc", "[DatiVeicolo]\r\nTarga=AB123CD\r\n");
    auto p = eseguiFinoAlRiepilogo(sf);
    ASSERT_TRUE(p->PROVATERMINATA);
    if (c.f2Prima) {
        p->tastoCifra(2);
        ASSERT_TRUE(vista.messaggi.contains("Referto provafreni archiviato con successo."))
            << vista.messaggi.join("\n").toStdString();
        vista.messaggi.clear();
    }
    p->tastoCifra(4);
    EXPECT_EQ(vista.messaggi.count("Impossibile archiviare il referto provafreni"), c.messaggi)
        << vista.messaggi.join("\n").toStdString();
    const QStringList archivio = QDir(home + "/ARCHIVIO").entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(archivio.contains("AB123CD.ACC"), c.acc) << archivio.join(",").toStdString();
    EXPECT_EQ(archivio.contains("AB123CD.AC2"), c.ac2) << archivio.join(",").toStdString();
    EXPECT_FALSE(QFile::exists(home + "/AB123CD.ac2"));
    EXPECT_FALSE(QFile::exists(home + "/AB123CD.acc"));
    for (const char* f : {"AB123CD.PFR", "AB123CD.PES", "AB123CD.bkt"})
        EXPECT_TRUE(archivio.contains(f)) << f << " in " << archivio.join(",").toStdString();
    EXPECT_TRUE(QFile::exists(uscita + "/100123.PFR"));
    EXPECT_TRUE(QFile::exists(pes + "/100123.PES"));
}

INSTANTIATE_TEST_SUITE_P(CopiaVeicolo, Protocollo100Piastre,
                         ::testing::Values(CasoVeicolo100{"EntrambeLeCopie", true, true, false, 0},
                                           CasoVeicolo100{"SoloLaCopiaDellInserimento", false, true, false, 0},
                                           CasoVeicolo100{"SoloLaCopiaDiAccettazione", true, false, false, 0},
                                           CasoVeicolo100{"NessunaCopia", false, false, false, 1},
                                           CasoVeicolo100{"F2HaGiaArchiviatoLaCopia", false, true, true, 0}),
                         [](const auto& info) { return std::string(info.param.nome); });

// F2 before F4 in protocol 100: F2 archives the layout-200 file with the booking's ".AC2"
// copy only, so the ".ACC" copy is still in the work folder for F4, which archives it with
// the protocol-100 files and says nothing failed.
TEST_F(ProvaCompletaPiastre, F2LeavesTheAccCopyForTheExitOfProtocol100)
{
    const QString uscita = home + "/uscita", pes = home + "/uscitapes";
    QDir().mkpath(pes);
    ServiziFilePiastre sf;
    ufficiale(sf, 100, "100123", uscita);
    programma.MCTC_DIR_OUT_PES = pes;
    servizi.CARTELLALAVORO = home;
    testutil::writeFile(home + "/AB123CD.ACC", "[DatiVeicolo]\r\nTarga=AB123CD\r\n");
    testutil::writeFile(home + "/AB123CD.AC2", "[DatiVeicolo]\r\nTarga=AB123CD\r\n");
    auto p = eseguiFinoAlRiepilogo(sf);
    ASSERT_TRUE(p->PROVATERMINATA);
    p->tastoCifra(2);
    EXPECT_TRUE(vista.messaggi.contains("Referto provafreni archiviato con successo.")) << vista.messaggi.join("\n").toStdString();
    EXPECT_TRUE(QFile::exists(home + "/ARCHIVIO/AB123CD.AC2"));
    EXPECT_TRUE(QFile::exists(home + "/AB123CD.ACC")) << "F2 archives the .AC2 copy only";
    p->tastoCifra(4);
    EXPECT_EQ(vista.messaggi.count("Impossibile archiviare il referto provafreni"), 0) << vista.messaggi.join("\n").toStdString();
    EXPECT_FALSE(QFile::exists(home + "/AB123CD.ACC"));
    EXPECT_TRUE(QFile::exists(home + "/ARCHIVIO/AB123CD.ACC"));
    EXPECT_TRUE(QFile::exists(uscita + "/100123.PFR"));
}

// F2 without the vehicle's ".AC2" copy in the work folder (nor the booking to refresh it
// from): its move into the archive has failed, and that is said once; the brake-test file
// is archived all the same.
TEST_F(ProvaCompletaPiastre, F2SaysAMissingVehicleFile)
{
    servizi.CARTELLALAVORO = home;
    auto p = eseguiFinoAlRiepilogo(servizi);
    ASSERT_TRUE(p->PROVATERMINATA);
    p->tastoCifra(2);
    EXPECT_EQ(vista.messaggi.count("Impossibile archiviare il referto provafreni"), 1) << vista.messaggi.join("\n").toStdString();
    EXPECT_TRUE(QFile::exists(home + "/ARCHIVIO/AB123CD.PFR"));
    EXPECT_TRUE(vista.messaggi.contains("Referto provafreni archiviato con successo."));
}

namespace {

// The report service as F2 reaches it: the brake-test file of the work folder the report
// reads, and where its PDF goes.
class RefertoLettoF2Piastre final : public IREFERTOPROVA {
public:
    QString cartella;
    QByteArray letto;
    QString pdf;
    bool esportaPdf(const TPROVAREFERTO&, const QString& file) override
    {
        letto = testutil::readFile(cartella + "/REFERTO.PFR");
        pdf = file;
        return true;
    }
    bool stampa(const TPROVAREFERTO&) override { return true; }
};

} // namespace

// F2 makes its report from the brake-test file it has just written and archived, in the
// work folder as it is: the report and the archive hold one file of the test (written
// twice, the second write of a test with a parking brake takes the parking thresholds its
// first write set, and the two would differ).
TEST_F(ProvaCompletaPiastre, F2ReportsFromTheFileItArchived)
{
    ServiziFilePiastre sf;
    ufficiale(sf, 200, "201125", home + "/uscita");
    RefertoLettoF2Piastre referto;
    referto.cartella = home;
    sf.REFERTO = &referto;
    sf.CARTELLALAVORO = home;
    testutil::writeFile(home + "/AB123CD.AC2", "[DatiVeicolo]\r\nTarga=AB123CD\r\n");
    auto p = eseguiFinoAlRiepilogo(sf);
    ASSERT_TRUE(p->PROVATERMINATA);
    ASSERT_TRUE(programma.STAZIONAMENTO) << "a test with its parking run";
    p->tastoCifra(2);
    ASSERT_FALSE(referto.letto.isEmpty()) << "the report was made from the work folder's file";
    EXPECT_EQ(referto.letto, testutil::readFile(home + "/ARCHIVIO/AB123CD.PFR"));
    EXPECT_EQ(referto.letto, testutil::readFile(home + "/REFERTO.PFR")) << "the work file stays as archived";
    EXPECT_EQ(referto.pdf, home + "/ARCHIVIO/AB123CD.PDF");
    EXPECT_TRUE(vista.messaggi.contains("Referto provafreni archiviato con successo.")) << vista.messaggi.join("\n").toStdString();
}

// F3 refreshes the report's copy of the vehicle file from the car output folder, for a
// four-wheeled motorcycle too, whose own output folder is set.
TEST_F(ProvaCompletaPiastre, F3RefreshesTheVehicleFileFromTheCarFolder)
{
    VEICOLO& v = programma.VEICOLOINESAME;
    v.CATEGORIA = "MOTO";
    v.NOMEFILE = "201999";
    servizi.CARTELLALAVORO = home;
    programma.MCTC_DIR_OUT_PFR = testutil::freshDir("piastre_uscita_auto");
    programma.MOTO_DIR_OUT_PFR = testutil::freshDir("piastre_uscita_moto");
    testutil::writeFile(programma.MCTC_DIR_OUT_PFR + "/201999.AC2", "[DatiLibrettoVeicolo]\r\nTipo=AUTO\r\n");
    testutil::writeFile(programma.MOTO_DIR_OUT_PFR + "/201999.AC2", "[DatiLibrettoVeicolo]\r\nTipo=MOTO\r\n");
    auto p = eseguiFinoAlRiepilogo(servizi);
    ASSERT_TRUE(p->PROVATERMINATA) << vista.testi.join("\n").toStdString();
    p->tastoCifra(3);
    EXPECT_TRUE(testutil::readFile(home + "/AB123CD.AC2").contains("Tipo=AUTO"));
}

TEST_F(ProvaCompletaPiastre, CameraFaultsInTheRun)
{
    using G = benchsim::CameraScript::Guasto;
    struct Caso {
        const char* nome;
        G guasto;
        bool clkPsw;
        const char* mostrato;     // a centre text, or a question of the yes/no box
        qint64 attesaMinimaMs;    // from the request to the question
        qint64 partenzaMs = 200000;   // when the car leaves the plates
    };
    const Caso casi[] = {
        {"forces that differ: the step repeats", G::ForzeErrate, false, "Foto acquisita|Freni massimi ricevuti non coincidenti| ", 0},
        {"never takes the request", G::MaiPrende, false, "ERRORE DI TIMEOUT|Si vuole ripetere il test?", 15000},
        {"never takes the request, clk.psw", G::MaiPrende, true, "ERRORE DI TIMEOUT|Si vuole ripetere il test?", 60000},
        {"outcome X", G::EsitoX, false, "Esito riconoscimento irregolare|Si vuole ripetere il test?", 0},
        {"the car leaves during the wait", G::MaiPrende, false, "Veicolo uscito dalle piattaforma|Ripetere la prova?", 0, 9000},
    };
    for (const auto& c : casi) {
        const QString cam = testutil::freshDir("webcam_run"), out = testutil::freshDir("out_run");
        programma.MCTC_DIR_WEBCAM = cam;
        programma.MCTC_DIR_OUT_PFR = out;
        programma.PROTOCOLLO = "200123";
        servizi.CONFIGURAZIONE.ABILITAWEBCAM = true;
        QFile::remove(home + "/clk.psw");
        if (c.clkPsw)
            testutil::writeFile(home + "/clk.psw", "");
        auto banco = std::make_unique<CameraAlBanco>(clk, cam);
        banco->camera.script.guasto = c.guasto;
        vista.testi.clear();
        vista.messaggi.clear();
        auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
        int passaggi = 0;
        qint64 richiesta = 0;
        vista.suTesto = [&](const QString& t1, const QString& t2, const QString&) {
            if (t1 == "ESECUZIONE PROVA") {
                // The second passage shows the step repeating: the test ends there.
                if (++passaggi == 2) {
                    p->ESC();
                    return;
                }
                // The car stays on the plates while the camera is awaited.
                auto& s = line.scenario();
                const qint64 t0 = clk.nowMs();
                for (int k = 1; k <= 4; ++k)
                    benchsim::ruotaSuPiastra(s, {k, k <= 2 ? 450.0 : 350.0, t0 + 1000, t0 + c.partenzaMs, k <= 2 ? 300.0 : 200.0,
                                                 t0 + 3000, 2000});
            }
            if (t2 == "Acquisizione Targa in corso..." && richiesta == 0)
                richiesta = clk.nowMs();
        };
        // The operator repeats the step when asked.
        vista.risposte = {1, 1};
        const quint64 guardia = clk.scheduleIn(600000, [&] { p->ESC(); });
        p->esegui();
        clk.cancel(guardia);
        banco.reset();
        const QString tutto = vista.testi.join("\n") + "\n" + vista.messaggi.join("\n");
        EXPECT_TRUE(tutto.contains(c.mostrato)) << c.nome << "\n" << tutto.toStdString();
        EXPECT_EQ(passaggi, 2) << c.nome << ": the step is repeated";
        EXPECT_GE(clk.nowMs() - richiesta, c.attesaMinimaMs) << c.nome;
        EXPECT_FALSE(QFile::exists(home + "/REFERTO.PFR")) << c.nome << ": Esc writes nothing";
    }
}

// While the camera's answer lies beside a request it has not taken, the plates are not
// weighed: a vehicle leaving then is not seen, and the request left after the wait is the
// camera's time-out.
TEST_F(ProvaCompletaPiastre, AnAnswerBesideTheRequestStopsTheWeighing)
{
    auto banco = cameraConGuasto(benchsim::CameraScript::Guasto::MaiPrende);
    const QString cam = programma.MCTC_DIR_WEBCAM;
    auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    int passaggi = 0;
    bool scritta = false;
    vista.suTesto = [&](const QString& t1, const QString& t2, const QString& t3) {
        if (t1 == "ESECUZIONE PROVA") {
            if (++passaggi == 2) {
                p->ESC();
                return;
            }
            // The car leaves the plates 9 s after the run starts, while the camera is awaited.
            const qint64 t0 = clk.nowMs();
            for (int k = 1; k <= 4; ++k)
                benchsim::ruotaSuPiastra(line.scenario(), {k, k <= 2 ? 450.0 : 350.0, t0 + 1000, t0 + 9000,
                                                           k <= 2 ? 300.0 : 200.0, t0 + 3000, 2000});
        }
        // An answer beside the request, once the request is in the camera folder.
        if (t2 == "Acquisizione Targa in corso..." && t3.startsWith('.') && !scritta) {
            scritta = true;
            testutil::writeFile(cam + "/200123.FOT", "[FotoTarga]\nEsitoRiconoscimento=R\n");
        }
    };
    vista.risposte = {1};
    const quint64 guardia = clk.scheduleIn(600000, [&] { p->ESC(); });
    p->esegui();
    clk.cancel(guardia);
    banco.reset();
    ASSERT_TRUE(scritta) << vista.testi.join("\n").toStdString();
    EXPECT_TRUE(vista.messaggi.contains("ERRORE DI TIMEOUT|Si vuole ripetere il test?")) << vista.messaggi.join("\n").toStdString();
    EXPECT_FALSE(vista.messaggi.contains("Veicolo uscito dalle piattaforma|Ripetere la prova?"));
}

// A six-plate bench waiting for eight blocks: a run in which the front centre plate
// delivers and the rear left plate does not (the wheel ran beside it) has its eight
// blocks but no weight of the rear left wheel. The step says so and is repeated.
TEST_F(ProvaCompletaPiastre, AWeightChannelWithoutDataRepeatsTheStep)
{
    programma.NUMPIASTRETOT = 6;
    programma.INDIRIZZOPIASTRECX = "4";
    line.addBoard(4).config().replyDelayMs = 2;
    // Plates 5 and 6 (the centre row) on inputs 9 to 12 of the first board; both channels
    // of a plate start at its weight trigger.
    board.config().triggerPerPiastra = true;
    benchsim::configuraCanaliPiastre(board, 1, 12, cellaUnitaria(), cellaUnitaria());
    for (int ch = 9; ch <= 12; ++ch) {
        cypress.canaliINDIRIZZO[ch] = 2;
        cypress.canaliHARDWARE[ch] = ch;
        cypress.canali[ch] = true;
    }
    servizi.suApplica = [this] {
        for (int ch = 1; ch <= 12; ++ch)
            cypress.canaliINDIRIZZO[ch] = programma.INDIRIZZOVUVIVED.toInt();
    };
    for (int k = 5; k <= 6; ++k)
        servizi.parametri[QStringLiteral("CaratteristicheImpianto/Vuvived%1").arg(k)] = "1";
    testutil::writeFile(home + "/azk.dat", "");

    auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    int passaggi = 0;
    vista.suTesto = [&](const QString& t1, const QString&, const QString&) {
        if (t1 != "ESECUZIONE PROVA")
            return;
        if (++passaggi > 1) {
            passaggio(clk.nowMs());
            return;
        }
        auto& s = line.scenario();
        const qint64 t0 = clk.nowMs();
        for (int k : {1, 2, 4, 5})
            benchsim::ruotaSuPiastra(s, {k, k == 4 ? 350.0 : 450.0, t0 + 1000, t0 + 8000, k == 4 ? 200.0 : 300.0, t0 + 3000, 2000});
        s.set(benchsim::quantity::canalePiastra(5), 0.0);
        s.set(benchsim::quantity::canalePiastra(6), 0.0);
    };
    eseguiAvanzando(clk, *p, vista);
    EXPECT_TRUE(vista.mostrato("Errore Lettura|Errore di acquisizione| ")) << vista.testi.join("\n").toStdString();
    EXPECT_EQ(passaggi, p->piano.TOTPROVEDAFARE + 1) << "the first step ran twice";
    EXPECT_TRUE(p->PROVATERMINATA);
    EXPECT_GT(p->RISULTATIVEICOLO[2].FRENOSX, 1500) << "the repeated run measured the rear left wheel";
    // The run without data traces its error and waits for the plates to empty; the traces of
    // the leaving itself are those of the runs measured.
    const QString log = QString::fromLatin1(testutil::readFile(home + "/error.log"));
    EXPECT_EQ(log.count("ERROREACQUISIZIONE"), 1);
    EXPECT_EQ(log.count(QRegularExpression("Attesa discesa dalle piattaforme: \\d+/\\d+")), p->piano.TOTPROVEDAFARE);
    EXPECT_EQ(log.count("Discesa dalle piattaforma eseguita"), p->piano.TOTPROVEDAFARE);
}

// A bench that computes the parking brake from standstill: the car crosses the plates once,
// and the parking run takes the samples of the service run. The reference is a bench that
// records the parking run while the car crosses the plates the same way again.
TEST_F(ProvaCompletaPiastre, ParkingFromStandstillIsAnalysedOnTheRunBefore)
{
    struct Esito {
        TRISULTATIASSE parcheggio;
        int passaggiSullePiastre = 0;
        QString richiesteDelParcheggio;   // the letters put on the wire from the parking run on
        bool terminata = false;
    };
    auto prova = [&](bool daFermo) {
        programma.CalcoloFrenoStazDaFermo = daFermo;
        line.clearRequests();
        auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
        Esito e;
        int passi = 0;
        qsizetype dalParcheggio = -1;
        vista.suTesto = [&](const QString& t1, const QString&, const QString&) {
            if (t1 != "ESECUZIONE PROVA")
                return;
            if (++passi == 2)
                dalParcheggio = line.requests().size();
            if (passi == 1 || !daFermo) {
                ++e.passaggiSullePiastre;
                passaggio(clk.nowMs());
            }
        };
        eseguiAvanzando(clk, *p, vista);
        for (qsizetype i = std::max<qsizetype>(dalParcheggio, 0); i < line.requests().size(); ++i)
            e.richiesteDelParcheggio += QChar::fromLatin1(static_cast<char>(line.requests()[i].letter));
        e.parcheggio = p->RISULTATIVEICOLO[3];
        e.terminata = p->PROVATERMINATA;
        return e;
    };
    const Esito registrato = prova(false);
    const Esito daFermo = prova(true);
    ASSERT_TRUE(registrato.terminata);
    ASSERT_TRUE(daFermo.terminata);
    EXPECT_EQ(registrato.passaggiSullePiastre, 2);
    EXPECT_EQ(daFermo.passaggiSullePiastre, 1);
    // Synchronisation (S) and the channel reads (M, N, K) are the recording.
    EXPECT_TRUE(registrato.richiesteDelParcheggio.contains('S'));
    EXPECT_TRUE(registrato.richiesteDelParcheggio.contains('M'));
    for (const char lettera : {'S', 'M', 'N', 'K'})
        EXPECT_FALSE(daFermo.richiesteDelParcheggio.contains(QLatin1Char(lettera)))
            << lettera << " in " << daFermo.richiesteDelParcheggio.toStdString();
    // The same samples, the same parking result.
    const TRISULTATIASSE& a = registrato.parcheggio;
    const TRISULTATIASSE& b = daFermo.parcheggio;
    EXPECT_TRUE(b.STAZIONAMENTO);
    EXPECT_GT(b.FRENOSX, 1000);
    EXPECT_EQ(std::tie(a.FRENOSX, a.FRENODX, a.PESOSX, a.PESODX, a.PESODINSX, a.PESODINDX),
              std::tie(b.FRENOSX, b.FRENODX, b.PESOSX, b.PESODX, b.PESODINSX, b.PESODINDX));
}

// CALCOLOVELPIASTRE: the run is judged on the plate-board client's measured entry speed,
// which the step summary shows; without it, on the analysis' own speed.
TEST_F(ProvaCompletaPiastre, TheMeasuredEntrySpeedJudgesTheRunWhenTheBenchSaysSo)
{
    struct Caso {
        bool misurata;
        double velocitaIngresso;
        bool valida;
        QString testo;   // empty: the analysis' speed, whatever it is
    };
    const QList<Caso> casi{{true, 7.5, false, "7.50 km/h"}, {true, 14.25, true, "14.25 km/h"}, {false, 7.5, true, ""}};
    for (const Caso& c : casi) {
        programma.CALCOLOVELPIASTRE = c.misurata;
        piastre.velocitaIngresso = c.velocitaIngresso;
        // The first run's summary is all this looks at.
        const auto p = primaCorsa();
        ASSERT_TRUE(p);
        const TRIEPILOGOPASSOPIASTRE& r = p->riepilogoPasso;
        EXPECT_EQ(r.PROVAVALIDA, c.valida) << c.velocitaIngresso;
        EXPECT_EQ(r.VELOCITA.testo == "7.50 km/h", !c.valida);
        if (!c.testo.isEmpty()) {
            EXPECT_EQ(r.VELOCITA.testo, c.testo);
        }
        if (!c.valida) {
            EXPECT_EQ(r.avvioTesto2, QStringLiteral("Velocit\u00e0 inferiore a 10 Km/h"));
            // The repeat is asked for on the start panel, its third line empty, with F1 and F4.
            EXPECT_TRUE(vista.mostrato(QStringLiteral("Frenata non valida|Velocit\u00e0 inferiore a 10 Km/h|")))
                << vista.testi.join("\n").toStdString();
            const std::array<QString, 4> ripeti{"F1 - RIPETI", "", "", "F4 - USCITA"};
            EXPECT_TRUE(vista.pulsanti.contains(ripeti));
        }
        // The car drives off before the next test zeroes the plates.
        clk.advance(10000);
    }
}

// A single-axle run keeps in its record the speed it was judged on: the plate-board
// client's measured entry speed when the bench says so.
TEST_F(ProvaCompletaPiastre, ASingleAxleRecordKeepsTheMeasuredEntrySpeed)
{
    programma.MONOASSE = true;
    programma.ASSEANTERIORE = true;
    programma.CALCOLOVELPIASTRE = true;
    piastre.velocitaIngresso = 14.25;
    const auto p = primaCorsa();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->riepilogoPasso.VELOCITA.testo, "14.25 km/h");
    EXPECT_DOUBLE_EQ(p->RISULTATIVEICOLO[1].VELOCITAINGRESSO, 14.25);
    EXPECT_GT(p->RISULTATIVEICOLO[1].FRENOSX, 1000);
    clk.advance(10000);
}

// The step summary and the vehicle leaving the plates: with manual advance the summary goes
// with the operator's F3, before the wait for the vehicle to leave; a run that advanced by
// itself keeps it up while the vehicle leaves and hides it once the plates are free. The
// wait's outcome is traced with the plates in use.
TEST_F(ProvaCompletaPiastre, TheStepSummaryGoesWithTheDecisionOrOnceTheVehicleHasLeft)
{
    // The driver presses the pedal: the runs are regular.
    PedalometroAlBanco pedalometro(line.scenario(), programma, servizi, home, 6);
    line.scenario().set(benchsim::quantity::pedale1, 420.0);
    for (const bool manuale : {true, false}) {
        SCOPED_TRACE(manuale ? "manual advance" : "automatic advance");
        QFile::remove(home + "/error.log");
        vista.eventi.clear();
        servizi.CONFIGURAZIONE.AVANZAMENTOMANUALE = manuale;
        auto p = eseguiFinoAlRiepilogo(servizi);
        ASSERT_TRUE(p->PROVATERMINATA) << vista.testi.join("\n").toStdString();
        ASSERT_TRUE(vista.passi.first().PROVAREGOLARE) << vista.passi.first().fuoriLimite.join("; ").toStdString();
        vista.passi.clear();
        // The first step: from its summary to the next step's title.
        const QStringList& e = vista.eventi;
        const qsizetype mostrato = e.indexOf("riepilogo mostrato");
        const qsizetype scendere = e.indexOf("titolo SCENDERE DALLE PIATTAFORME", mostrato);
        const qsizetype prossimo = e.indexOf("titolo ESECUZIONE FRENO DI STAZIONAMENTO", scendere);
        ASSERT_GE(mostrato, 0);
        ASSERT_GT(scendere, mostrato) << e.join("\n").toStdString();
        ASSERT_GT(prossimo, scendere) << e.join("\n").toStdString();
        EXPECT_EQ(e.mid(mostrato, scendere - mostrato).contains("riepilogo nascosto"), manuale) << e.join("\n").toStdString();
        // Once the plates are free (and again as the next step starts).
        EXPECT_EQ(e.mid(scendere, prossimo - scendere).count("riepilogo nascosto"), manuale ? 1 : 2)
            << e.join("\n").toStdString();
        EXPECT_TRUE(testutil::readFile(home + "/error.log").contains("Veicolo uscito: 4/4"));
    }
}

// F1 on the final summary runs the whole test again on the form: the old final summary,
// its verdict included, goes as the test starts again, the start panel alone takes its
// place, and a final summary comes back only as the new test's own.
TEST_F(ProvaCompletaPiastre, F1OnTheFinalSummaryHidesItUntilTheNewOne)
{
    platform::DialogScript dialoghi;
    TFORMPROVAPIASTRE form(programma, servizi);
    OperatoreForm operatore(clk, form);
    operatore.passaggio = [this](qint64 t0) { passaggio(t0); };
    bool ripetuta = false;
    QStringList vecchioVerdetto;
    operatore.guarda = [&] {
        TPROVAPIASTRE& p = form.prova();
        if (ripetuta && !p.PROVATERMINATA && form.RIEPILOGOFINALE->isVisibleTo(&form) && vecchioVerdetto.size() < 5)
            vecchioVerdetto << form.TITOLO->text() + " / " + form.TESTOCENTRALE[0]->text();
    };
    const quint64 guardia = clk.scheduleIn(1200000, [&] { form.prova().ESC(); });
    form.FormActivate();
    ASSERT_TRUE(form.PROVATERMINATA()) << form.TESTOCENTRALE[0]->text().toStdString();
    ASSERT_TRUE(form.RIEPILOGOFINALE->isVisibleTo(&form));
    EXPECT_FALSE(form.AVVIOPROVA->isVisibleTo(&form));
    const QString verdetto = form.ESITOFINALE->text();
    EXPECT_FALSE(verdetto.isEmpty());
    EXPECT_EQ(operatore.passaggi, 2);

    ripetuta = true;
    QTest::keyClick(&form, Qt::Key_F1);
    clk.cancel(guardia);
    ASSERT_TRUE(form.PROVATERMINATA()) << form.TESTOCENTRALE[0]->text().toStdString();
    EXPECT_EQ(operatore.passaggi, 4) << "the whole plan again";
    EXPECT_TRUE(vecchioVerdetto.isEmpty()) << "the old final summary under the new test: "
                                          << vecchioVerdetto.join("; ").toStdString();
    EXPECT_TRUE(form.RIEPILOGOFINALE->isVisibleTo(&form));
    EXPECT_FALSE(form.AVVIOPROVA->isVisibleTo(&form));
    EXPECT_EQ(form.ESITOFINALE->text(), verdetto);
    EXPECT_TRUE(dialoghi.calls().isEmpty()) << dialoghi.texts().join("\n").toStdString();
}

// The same through the run's view: after F1 the final summary is taken away before the
// first step and shown again only after the last one.
TEST_F(ProvaCompletaPiastre, F1OnTheFinalSummaryTakesItAwayBeforeTheFirstStep)
{
    auto p = eseguiFinoAlRiepilogo(servizi);
    ASSERT_TRUE(p->PROVATERMINATA);
    vista.eventi.clear();
    vista.suPulsanti = [this, q = p.get()](const std::array<QString, 4>& d) {
        if (d[2] == "F3 - AVANTI")
            clk.scheduleIn(300, [q] { q->PULSANTE3Click(); });
    };
    p->tastoCifra(1);
    vista.suPulsanti = nullptr;
    ASSERT_TRUE(p->PROVATERMINATA) << vista.testi.join("\n").toStdString();
    const QStringList& e = vista.eventi;
    const qsizetype nascosto = e.indexOf("finale nascosto");
    const qsizetype primoPasso = e.indexOf(QRegularExpression("titolo ESECUZIONE FRENO.*"));
    ASSERT_GE(nascosto, 0) << e.join("\n").toStdString();
    ASSERT_GT(primoPasso, nascosto) << e.join("\n").toStdString();
    EXPECT_EQ(e.count("finale mostrato"), 1) << e.join("\n").toStdString();
    EXPECT_GT(e.lastIndexOf("finale mostrato"), e.lastIndexOf(QRegularExpression("titolo ESECUZIONE FRENO.*")));
}

// After F1 on the final summary the whole test runs again from the key. Whatever ends it
// early (Esc or F4 during one of its steps, a start-up that fails) closes the form once the
// run is back out of it, as the first test's would; one F4 on the repeated test's own final
// summary closes it too. The four plates' shapes of the first test were lit by their data.
TEST_F(ProvaCompletaPiastre, TheTestRunAgainWithF1ClosesTheFormAsTheFirstOne)
{
    enum class Fine { Esc, F4, AvvioFallito, F4SulRiepilogo };
    for (const Fine fine : {Fine::Esc, Fine::F4, Fine::AvvioFallito, Fine::F4SulRiepilogo}) {
        SCOPED_TRACE(static_cast<int>(fine));
        // The plates of the case before are free again.
        clk.advance(30000);
        servizi.CONFIGURAZIONE.NUMPORTA = 5;
        platform::DialogScript dialoghi;
        TFORMPROVAPIASTRE form(programma, servizi);
        OperatoreForm operatore(clk, form);
        operatore.passaggio = [this](qint64 t0) { passaggio(t0); };
        QSignalSpy chiusa(&form, &QDialog::accepted);
        const quint64 guardia = clk.scheduleIn(2400000, [&] { form.prova().ESC(); });
        form.FormActivate();
        ASSERT_TRUE(form.PROVATERMINATA()) << form.TESTOCENTRALE[0]->text().toStdString();
        for (int c = 1; c <= 12; ++c)
            EXPECT_EQ(form.SHAPE_CANALE[static_cast<std::size_t>(c)]->styleSheet().contains("green"), c <= 8) << c;
        QCoreApplication::processEvents();
        EXPECT_EQ(chiusa.count(), 0) << "the final summary waits for the keys";

        bool premuto = false;
        operatore.guarda = [&] {
            if (premuto || !form.prova().inEsecuzione || !form.TITOLO->text().startsWith("ESECUZIONE FRENO"))
                return;
            if (fine == Fine::Esc || fine == Fine::F4) {
                premuto = true;
                QTest::keyClick(&form, fine == Fine::Esc ? Qt::Key_Escape : Qt::Key_F4);
            }
        };
        if (fine == Fine::AvvioFallito)
            servizi.CONFIGURAZIONE.NUMPORTA = 9;   // no bench on that line
        QTest::keyClick(&form, Qt::Key_F1);
        if (fine == Fine::F4SulRiepilogo) {
            ASSERT_TRUE(form.PROVATERMINATA()) << form.TESTOCENTRALE[0]->text().toStdString();
            EXPECT_EQ(chiusa.count(), 0);
            QTest::keyClick(&form, Qt::Key_F4);
        } else if (fine == Fine::AvvioFallito) {
            EXPECT_EQ(form.TESTOCENTRALE[0]->text(), QStringLiteral("PROVAFRENI NON CONNESSO"));
        } else {
            EXPECT_TRUE(premuto);
        }
        EXPECT_FALSE(form.prova().inEsecuzione);
        clk.cancel(guardia);
        EXPECT_TRUE(chiusa.count() == 1 || chiusa.wait(2000)) << form.TESTOCENTRALE[0]->text().toStdString();
        clk.advance(5000);
        QCoreApplication::processEvents();
        EXPECT_EQ(chiusa.count(), 1);
    }
}

// The end of the measurement in the brake-test file is the time the final summary was built
// (the manual clock's), not the time of the key that writes the file.
TEST_F(ProvaCompletaPiastre, FineMisuraIsTheTimeOfTheFinalSummary)
{
    servizi.CARTELLALAVORO = home;
    programma.VERSIONE_FIRMWARE = 200;
    auto p = eseguiFinoAlRiepilogo(servizi);
    ASSERT_TRUE(p->PROVATERMINATA);
    const qsizetype finale = vista.eventi.lastIndexOf("finale mostrato");
    ASSERT_GE(finale, 0);
    const QString riepilogo = clk.now().time().toString("hhmmss");
    clk.advance(125000);
    ASSERT_NE(clk.now().time().toString("hhmmss"), riepilogo);
    p->tastoCifra(2);   // F2: the layout-200 file into the work folder
    const QStringList righe = referti::comePython(home + "/REFERTO.PFR");
    EXPECT_TRUE(righe.contains("ProvaFreni/FineMisura=" + riepilogo)) << righe.filter("Misura").join("\n").toStdString();
}

namespace {

// The form of a plate test as it asks for the operator's OK of the raw curves ("Attesa"):
// whether the step summary's panel and its graph were on screen at that moment.
class FormConAttesa : public TFORMPROVAPIASTRE {
public:
    using TFORMPROVAPIASTRE::TFORMPROVAPIASTRE;
    QStringList allAttesa;
    void messaggio(const QString& testo) override
    {
        if (testo == QLatin1String("Attesa"))
            allAttesa << QStringLiteral("riepilogo %1 grafico %2").arg(RIEPILOGO->isVisibleTo(this)).arg(Grafico1->isVisibleTo(this));
        TFORMPROVAPIASTRE::messaggio(testo);
    }
};

} // namespace

// With the "grafico.txt" marker in the work folder each recorded run's raw curves are shown
// before the operator's OK: the graph is on screen when "Attesa" is asked.
TEST_F(ProvaCompletaPiastre, TheRawCurvesAreOnScreenWhenAttesaIsAsked)
{
    servizi.CARTELLALAVORO = home;
    testutil::writeFile(home + "/grafico.txt", "");
    platform::DialogScript dialoghi;
    FormConAttesa form(programma, servizi);
    OperatoreForm operatore(clk, form);
    operatore.passaggio = [this](qint64 t0) { passaggio(t0); };
    const quint64 guardia = clk.scheduleIn(1200000, [&] { form.prova().ESC(); });
    form.FormActivate();
    clk.cancel(guardia);
    ASSERT_TRUE(form.PROVATERMINATA()) << form.TESTOCENTRALE[0]->text().toStdString();
    ASSERT_EQ(form.allAttesa.size(), 2) << "one OK a recorded run";
    for (const QString& s : form.allAttesa)
        EXPECT_EQ(s, "riepilogo 1 grafico 1");
}

// Esc pressed in the "Attesa" box over a running test (the raw curves' pause) closes the box
// alone: each run goes on to its summary and the test to its final summary.
TEST_F(ProvaCompletaPiastre, EscInTheRawCurvesPauseClosesThePauseAlone)
{
    servizi.CARTELLALAVORO = home;
    testutil::writeFile(home + "/grafico.txt", "");
    TFORMPROVAPIASTRE form(programma, servizi);
    OperatoreForm operatore(clk, form);
    operatore.passaggio = [this](qint64 t0) { passaggio(t0); };
    int chiuse = 0;
    QTimer esc;
    QObject::connect(&esc, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->text() != QLatin1String("Attesa"))
            return;
        QTest::keyClick(box, Qt::Key_Escape);
        chiuse += box->isVisible() ? 0 : 1;
    });
    esc.start(20);
    const quint64 guardia = clk.scheduleIn(1200000, [&] { form.prova().ESC(); });
    form.FormActivate();
    clk.cancel(guardia);
    esc.stop();
    EXPECT_EQ(chiuse, 2) << "one pause a recorded run, each closed by its Esc";
    EXPECT_TRUE(form.PROVATERMINATA()) << form.TESTOCENTRALE[0]->text().toStdString();
    EXPECT_TRUE(form.prova().PROVAPFRATTIVA);
    EXPECT_EQ(form.TITOLO->text(), QStringLiteral("RIEPILOGO FINALE"));
}

// On the form: the plate photo takes the start panel's place; once a step's decision is
// taken (F1 on an invalid run, F3 on a valid one) neither the start panel with its texts nor
// the summary's out-of-limit lines stay up while the vehicle leaves the plates. The first
// run is invalid (no entry speed measured), the service runs fall short of the efficiency
// limit.
TEST_F(ProvaCompletaPiastre, ThePhotoAndTheWayOffThePlatesLeaveTheStartPanelAway)
{
    const auto banco = cameraConGuasto(benchsim::CameraScript::Guasto::Nessuno);
    programma.SOGLIAEFFSERVIZIO = 95;
    programma.CALCOLOVELPIASTRE = true;   // the plate-board client measured no speed: 0 km/h
    // The driver presses the pedal: only the efficiency is out of its limit.
    PedalometroAlBanco pedalometro(line.scenario(), programma, servizi, home, 6);
    line.scenario().set(benchsim::quantity::pedale1, 420.0);
    platform::DialogScript dialoghi;
    TFORMPROVAPIASTRE form(programma, servizi);
    OperatoreForm operatore(clk, form);
    operatore.passaggio = [this](qint64 t0) { passaggio(t0); };
    int conFoto = 0, avvioConFoto = 0, scendendo = 0, avvioScendendo = 0, messaggioScendendo = 0;
    bool nonValida = false, messaggio = false;
    operatore.guarda = [&] {
        TPROVAPIASTRE& p = form.prova();
        if (form.PANELIMMAGINETARGA->isVisibleTo(&form)) {
            ++conFoto;
            avvioConFoto += form.AVVIOPROVA->isVisibleTo(&form) ? 1 : 0;
        }
        messaggio = messaggio || form.MESSVELOCITA->isVisibleTo(&form);
        if (!p.PROVAATTIVA && p.titolo == QLatin1String("SCENDERE DALLE PIATTAFORME")) {
            ++scendendo;
            avvioScendendo += form.AVVIOPROVA->isVisibleTo(&form) ? 1 : 0;
            messaggioScendendo += form.MESSVELOCITA->isVisibleTo(&form) ? 1 : 0;
        }
        // The invalid run is repeated, now with a speed measured.
        if (form.TESTOCENTRALE[0]->text() == QLatin1String("Frenata non valida") && form.PULSANTE[0]->isEnabled()
            && p.PROVAATTIVA && !nonValida) {
            nonValida = true;
            programma.CALCOLOVELPIASTRE = false;
            QTest::keyClick(&form, Qt::Key_F1);
        }
    };
    // On screen: the photo stays up while it is visible.
    form.show();
    const quint64 guardia = clk.scheduleIn(1200000, [&] { form.prova().ESC(); });
    form.FormActivate();
    clk.cancel(guardia);
    form.hide();
    ASSERT_TRUE(form.PROVATERMINATA()) << form.TESTOCENTRALE[0]->text().toStdString();
    ASSERT_TRUE(nonValida);
    EXPECT_EQ(operatore.passaggi, 3);
    ASSERT_GT(conFoto, 0) << "the photo was shown";
    EXPECT_EQ(avvioConFoto, 0);
    ASSERT_TRUE(messaggio) << "a summary showed its out-of-limit lines";
    ASSERT_GT(scendendo, 0);
    EXPECT_EQ(avvioScendendo, 0);
    EXPECT_EQ(messaggioScendendo, 0);
}

// Esc, or F4, while the camera has not yet taken the request: the request is withdrawn from
// the camera's folder (a camera that took it later would photograph whatever stands there
// next), nothing is asked, and the test closes as any stopped test does.
TEST_F(ProvaCompletaPiastre, EscBeforeTheCameraTookTheRequestWithdrawsIt)
{
    struct Caso {
        const char* nome;
        std::function<void(TPROVAPIASTRE&)> tasto;
    };
    const Caso casi[] = {
        {"Esc", [](TPROVAPIASTRE& p) { p.ESC(); }},
        // The form's F4 (and its digit key) with the buttons hidden.
        {"F4", [](TPROVAPIASTRE& p) { p.tastoCifra(4); }},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        auto banco = cameraConGuasto(benchsim::CameraScript::Guasto::MaiPrende);
        const QString cam = programma.MCTC_DIR_WEBCAM;
        vista.messaggi.clear();
        vista.eventi.clear();
        vista.chiusure = 0;
        auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
        TPROVAPIASTRE* q = p.get();
        bool richiesta = false;
        vista.suTesto = [&, q](const QString& t1, const QString& t2, const QString&) {
            // The car stays on the plates while the camera is awaited.
            if (t1 == "ESECUZIONE PROVA")
                for (int k = 1; k <= 4; ++k)
                    benchsim::ruotaSuPiastra(line.scenario(), {k, k <= 2 ? 450.0 : 350.0, clk.nowMs() + 1000,
                                                               clk.nowMs() + 200000, k <= 2 ? 300.0 : 200.0,
                                                               clk.nowMs() + 3000, 2000});
            if (t2 == "Acquisizione Targa in corso..." && !richiesta) {
                richiesta = true;
                clk.scheduleIn(3000, [q, &c] { c.tasto(*q); });
            }
        };
        const quint64 guardia = clk.scheduleIn(600000, [q] { q->ESC(); });
        p->esegui();
        clk.cancel(guardia);
        banco.reset();
        ASSERT_TRUE(richiesta);
        EXPECT_FALSE(p->PROVAPFRATTIVA);
        EXPECT_TRUE(QDir(cam).entryList({"*.CLK"}, QDir::Files).isEmpty()) << QDir(cam).entryList().join(",").toStdString();
        EXPECT_TRUE(vista.messaggi.isEmpty()) << vista.messaggi.join("\n").toStdString();
        // Neither key is an early end: the test is not finished and carries no error.
        EXPECT_FALSE(p->PROVATERMINATA);
        EXPECT_TRUE(p->codiceErrore.isEmpty());
        EXPECT_FALSE(vista.eventi.contains("finale mostrato"));
        EXPECT_GE(vista.chiusure, 1);
        passaggio(clk.nowMs() - 9000);   // the car has left before the next case
    }
}

// The pedal meter's delay of a run: the bench's RitardoLettura (250 ms when the entry is
// missing) for a service run, none for a parking run.
TEST_F(ProvaCompletaPiastre, ThePedalDelayHoldsForServiceRunsAndNotForParking)
{
    PedalometroAlBanco pedalometro(line.scenario(), programma, servizi, home, 6);
    line.scenario().set(benchsim::quantity::pedale1, 420.0);
    struct Caso {
        const char* nome;
        const char* voce;   // nullptr: no entry in the parameter store
        QList<int> ritardi;
    };
    const Caso casi[] = {
        {"the bench's delay", "120", {120, 0}},
        {"no entry", nullptr, {250, 0}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        if (c.voce)
            servizi.parametri["CaratteristicheImpianto/RitardoLettura"] = c.voce;
        else
            servizi.parametri.remove("CaratteristicheImpianto/RitardoLettura");
        pedalometro.ped.RitardoLettura = -1;
        QList<int> ritardi;
        auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
        vista.suTesto = [&](const QString& t1, const QString&, const QString&) {
            if (t1 == "ESECUZIONE PROVA")
                passaggio(clk.nowMs());
            if (t1 == "FRENATA RILEVATA")
                ritardi << pedalometro.ped.RitardoLettura;
        };
        eseguiAvanzando(clk, *p, vista);
        ASSERT_TRUE(p->PROVATERMINATA) << vista.testi.join("\n").toStdString();
        EXPECT_EQ(ritardi, c.ritardi);
    }
}

// When a valid run that asks for the photo gets it: a camera enabled in the set-up takes it
// for every test identifier; protocol 200 without it only for identifiers whose third
// character is "0"; no identifier, no photo.
TEST_F(ProvaCompletaPiastre, ThePhotoIsTakenByTheSetUpAndTheTestIdentifier)
{
    struct Caso {
        const char* nome;
        bool webcam;
        int protocollo;
        const char* identificativo;
        bool foto;
    };
    const Caso casi[] = {
        {"protocol 200, third character 0", false, 200, "200123", true},
        {"protocol 200, another third character", false, 200, "201123", false},
        {"camera enabled, any identifier", true, 100, "201123", true},
        {"protocol 100 without the camera", false, 100, "200123", false},
        {"no identifier", true, 200, "", false},
    };
    const QString cam = home + "/webcam", out = home + "/out";
    QDir().mkpath(cam);
    QDir().mkpath(out);
    programma.MCTC_DIR_WEBCAM = cam;
    programma.MCTC_DIR_OUT_PFR = out;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        servizi.CONFIGURAZIONE.ABILITAWEBCAM = c.webcam;
        programma.VERSIONE_FIRMWARE = c.protocollo;
        programma.PROTOCOLLO = c.identificativo;
        vista.testi.clear();
        CameraAlBanco banco(clk, cam);
        ASSERT_TRUE(eseguiFinoAlRiepilogo(servizi)->PROVATERMINATA) << vista.testi.join("\n").toStdString();
        EXPECT_EQ(vista.mostrato("Attendere|Acquisizione Targa in corso...| "), c.foto) << vista.testi.join("\n").toStdString();
        EXPECT_EQ(banco.camera.richiestePrese() > 0, c.foto);
    }
}
