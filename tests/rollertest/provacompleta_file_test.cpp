// A whole car test against the simulated bench, ended with the keys of its final summary:
// F2 saves the result files, archives them with the vehicle file and the PDF report, and
// delivers the signed brake-test file to the network's folder; F4 delivers and closes.
// The files are compared byte for byte with reviewed references, the signature is checked
// with openssl against a key made at test time, and the refusals (bad names, failed
// signature) leave every file as it was.
//
// References: tests/data/rollertest/provacompleta/. To regenerate them on purpose run
//   TARVISK_RIGENERA_REFERTI=1 build/tests/tests_rollertest --gtest_filter='ProvaCompletaFile.*'
// and review the diff before committing.

#include "firmachiave.h"
#include "formedizioni.h"
#include "provafixtures.h"
#include "rigaconfigurazione.h"
#include "referti_fixture.h"

#include "provacomune/consegna.h"
#include "rollertest/formprovarullibase.h"
#include "provacomune/scrittorereferti.h"

#include "platform/dialogs.h"
#include "platform/inifile.h"
#include "vehicle/firmafile.h"
#include "vehicle/nordiva.h"

#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QPushButton>
#include <QTest>

namespace {

QStringList fileCartella(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

// The main window's part: configuration and limits row, the signing key, the report.
class ServiziFile : public TSERVIZIPROVA {
public:
    // The configuration and limits row of the file tests (the run adds its own values).
    void datiReferto(TDATIREFERTO& d) override { d = referti::Prova().dati; }
    bool GET_IDCHIAVE(const QString& omologazione, const QString& collegamento, QString& id, QString& data) override
    {
        ricerche << omologazione + "/" + collegamento;
        if (collegamento != "DIR")
            return false;
        id = "11111";
        data = "15032021";
        return true;
    }
    QStringList ricerche;
};

class ProvaCompletaFile : public ProvaRulli {
protected:
    ServiziFile serviziFile;
    referti::RefertoFinto referto;
    platform::DialogScript dialoghi;
    QString uscita = testutil::freshDir("uscita");
    QString ingresso = testutil::freshDir("ingresso");
    QString prenotazione = ingresso + "/PR000123.AC2";
    QString archivio = cartella + "/ARCHIVIO";

    void SetUp() override
    {
        ProvaRulli::SetUp();
        ASSERT_FALSE(firmatest::chiave().xml.isEmpty());
        TPROGRAMMA& p = programma;
        p.SOGLIAEFFSERVIZIO = 50;
        p.SOGLIADISSSERVIZIO = 30;
        p.SOGLIAEFFFRENOSTAZ = 16;
        p.SOGLIADISSFRENOSTAZ = 30;
        p.SOGLIAEFFSOCCORSO = 25;
        p.SOGLIADISSSOCCORSO = 30;
        p.SOGLIAEFFFRENOSTAZCOMB = 12;
        p.SOGLIAFORZAPEDALE = 500;
        p.SOGLIAFORZASTAZ = 400;
        p.STAZIONAMENTO = true;
        p.PROVAUFFICIALE = true;
        p.VERSIONE_FIRMWARE = 200;
        p.VERSIONESOFTWARE = "1.0.0.1";
        p.PROTOCOLLO = "PR000123";
        p.MCTC_DIR_OUT_PFR = uscita;
        p.MCTC_DIR_IN_PFR = ingresso;
        p.PRIVATEKEY = firmatest::chiave().xml;
        p.DATIAMBIENTALIINS.PRESSIONE = "1013";
        p.DATIAMBIENTALIINS.TEMPERATURA = "18";
        p.DATIAMBIENTALIINS.UMIDITA = "55";
        // The car of the file tests (two axles, parking brake on axle 2, pedal), with a
        // diagonal secondary brake.
        VEICOLO& v = p.VEICOLOINESAME;
        v = referti::Prova().programma->VEICOLOINESAME;
        v.FRENOSOCCORSO = "XX";
        servizi.CONFIGURAZIONE.TIPOPEDOMETRO = 0;
        serviziFile.CONFIGURAZIONE = servizi.CONFIGURAZIONE;
        serviziFile.CARTELLALAVORO = cartella;
        serviziFile.REFERTO = &referto;
        prova = std::make_unique<TPROVARULLIBASE>(programma, serviziFile, operatore);
        prova->pedalometroClient = nullptr;
        operatore.prova = prova.get();
        // The operator drives each axle off as soon as asked.
        operatore.suTesto = [this](const QString& a, const QString&, const QString&) {
            if (a == QLatin1String("USCIRE DAI RULLI") && veicolo)
                clk.scheduleIn(500, [this] {
                    if (veicolo)
                        veicolo->lascia();
                });
        };
        testutil::writeFile(prenotazione, "[DatiVeicolo]\r\nTarga=AB123CD\r\n");
        testutil::writeFile(cartella + "/AB123CD.AC2", "[DatiVeicolo]\r\nTarga=AB123CD\r\n");
    }

    // The car of two axles, parking brake on axle 2, run to its final summary.
    void provaAuto()
    {
        auto2Assi(5000);
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, rampa(10000, 400));
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, rampa(10000, 380));
        prova->esegui();
        ASSERT_TRUE(prova->PROVATERMINATA);
        ASSERT_EQ(operatore.pulsanti.last(),
                  (std::array<QString, 4>{"F1 - RIPETI", "F2 - SALVA", "F3 - STAMPA", "F4 - USCITA"}));
    }

    // A written file against its reference (rewritten instead when asked to).
    void confronta(const QByteArray& scritto, const QString& riferimento)
    {
        const QString percorso = QString(TARVISK_TEST_DATA) + "/rollertest/provacompleta/" + riferimento;
        if (qEnvironmentVariableIsSet("TARVISK_RIGENERA_REFERTI")) {
            QDir().mkpath(QFileInfo(percorso).path());
            testutil::writeFile(percorso, scritto);
        }
        EXPECT_EQ(scritto, testutil::readFile(percorso)) << riferimento.toStdString();
    }

    // The delivered file: the reference followed by one signature line that openssl
    // verifies with the test key over every byte before it.
    void verificaConsegnato(const QString& consegnato, const QString& riferimento)
    {
        const QByteArray bytes = testutil::readFile(consegnato);
        const qsizetype riga = bytes.lastIndexOf("\r\nChecksum=") + 2;
        ASSERT_GT(riga, 2) << consegnato.toStdString();
        confronta(bytes.left(riga), riferimento);
        EXPECT_EQ(bytes.mid(riga + 9 + FIRMA_LUNGHEZZA), QByteArray("11111" "15032021" "3" "OM1234\r\n"));
        EXPECT_EQ(firmatest::verificaConOpenssl(bytes), QString());
    }
};

TEST_F(ProvaCompletaFile, SaveKeyWritesArchivesAndDeliversTheSignedFile)
{
    ASSERT_TRUE(testutil::haveProgram("openssl"));
    ASSERT_TRUE(testutil::haveProgram("python3"));
    provaAuto();
    operatore.premi(2);

    // The archive: the vehicle file moved from the work folder, the unsigned result file and
    // the report, made with the summary's outcome.
    EXPECT_EQ(fileCartella(archivio), (QStringList{"AB123CD.AC2", "AB123CD.PDF", "AB123CD.PFR"}));
    EXPECT_EQ(referto.pdfs, QStringList{archivio + "/AB123CD.PDF"});
    EXPECT_EQ(referto.esiti, QList<bool>{prova->riepilogoFinale.esito});
    confronta(testutil::readFile(archivio + "/AB123CD.PFR"), "AB123CD.PFR");
    EXPECT_EQ(referti::comePython(archivio + "/AB123CD.PFR"), referti::comeLoader(archivio + "/AB123CD.PFR"));
    // The step results reached the file, not the captions of the summary.
    const QStringList righe = referti::comeLoader(archivio + "/AB123CD.PFR");
    EXPECT_TRUE(righe.contains("DettagliFrenoStazionamentoAsse_2/ForzaFrenanteSx="
                               + QString::number(prova->RISULTATIVEICOLO[3].FRENOSX)));
    EXPECT_TRUE(righe.contains("ProvaFreni/EsitoEffFrenoServizio="
                               + QString(programma.EFFTOTSERVIZIO >= programma.SOGLIAEFFSERVIZIO ? "R" : "I")));

    // The delivery: signed under the current "DIR" key of the car approval number, the
    // booking consumed and the work copy gone.
    EXPECT_EQ(fileCartella(uscita), QStringList{"PR000123.PFR"});
    verificaConsegnato(uscita + "/PR000123.PFR", "AB123CD.PFR");
    EXPECT_EQ(serviziFile.ricerche, QStringList{"OM1234/DIR"});
    EXPECT_FALSE(QFile::exists(prenotazione));
    EXPECT_EQ(fileCartella(cartella).filter(".PFR", Qt::CaseInsensitive), QStringList{});
    EXPECT_TRUE(dialoghi.texts().isEmpty());

    // F3 prints the report of the file it writes again.
    operatore.premi(3);
    EXPECT_EQ(referto.stampe, 1);
    confronta(testutil::readFile(cartella + "/REFERTO.PFR"), "AB123CD.PFR");

    // F4 writes the file again, delivers it over the earlier one and closes the form.
    operatore.premi(4);
    EXPECT_EQ(operatore.chiusure, 1);
    EXPECT_FALSE(prova->PROVAPFRATTIVA);
    verificaConsegnato(uscita + "/PR000123.PFR", "AB123CD.PFR");
}

TEST_F(ProvaCompletaFile, SaveKeyInProtocol100ArchivesTheBrakeAndWeighingFiles)
{
    ASSERT_TRUE(testutil::haveProgram("python3"));
    programma.VERSIONE_FIRMWARE = 100;
    provaAuto();
    operatore.premi(2);
    EXPECT_EQ(fileCartella(archivio), (QStringList{"AB123CD.AC2", "AB123CD.PES", "AB123CD.PFR"}));
    for (const QString f : {"AB123CD.PFR", "AB123CD.PES"}) {
        confronta(testutil::readFile(archivio + "/" + f), "v100/" + f);
        EXPECT_EQ(referti::comePython(archivio + "/" + f), referti::comeLoader(archivio + "/" + f)) << f.toStdString();
    }
    // The messages of the keys reach the test's screen, not a message box.
    EXPECT_EQ(operatore.messaggi, (QStringList{"Referto provafreni archiviato", "Referto pesa archiviato"}));
    EXPECT_TRUE(dialoghi.texts().isEmpty());
    // Nothing is signed or delivered by this key in protocol 100.
    EXPECT_TRUE(fileCartella(uscita).isEmpty());
    EXPECT_TRUE(QFile::exists(prenotazione));
}

// F4 on a finished test in protocol 100 traces the making of its files once, into
// error.log, and only while debugging (the parameter).
class TracciaFile100 : public ProvaCompletaFile, public ::testing::WithParamInterface<bool> {};

TEST_P(TracciaFile100, ExitInProtocol100TracesTheFilesOnlyWhileDebugging)
{
    const bool debug = GetParam();
    programma.VERSIONE_FIRMWARE = 100;
    provaAuto();
    QFile::remove(cartella + "/error.log");
    programma.FLAGDEBUG = debug;
    operatore.premi(4);
    EXPECT_EQ(operatore.chiusure, 1);
    EXPECT_TRUE(QFile::exists(uscita + "/PR000123.PFR"));
    const QString log = QString::fromLatin1(testutil::readFile(cartella + "/error.log"));
    EXPECT_EQ(log.count("Prova Terminata: creazione file PFR-PES"), debug ? 1 : 0) << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(ProvaCompletaFile, TracciaFile100, ::testing::Bool());

TEST_F(ProvaCompletaFile, RefusedNamesAndAFailedSignatureDeliverNothing)
{
    provaAuto();
    const QStringList lavoroPrima = fileCartella(cartella);

    // A plate or booking number that could name another folder: refused with a message,
    // nothing written, archived or deleted.
    const std::pair<QString, QString> nomi[] = {{"../x", "PR000123"}, {"AB123CD", "PR/000123"}};
    for (const auto& [targa, protocollo] : nomi) {
        SCOPED_TRACE(targa.toStdString() + " " + protocollo.toStdString());
        programma.VEICOLOINESAME.TARGA = targa;
        programma.PROTOCOLLO = protocollo;
        operatore.messaggi.clear();
        operatore.premi(2);
        EXPECT_EQ(operatore.messaggi.size(), 1);
        EXPECT_EQ(fileCartella(cartella), lavoroPrima);
        EXPECT_FALSE(QDir(archivio).exists());
        EXPECT_TRUE(fileCartella(uscita).isEmpty());
        EXPECT_TRUE(QFile::exists(prenotazione));
        EXPECT_TRUE(referto.pdfs.isEmpty());
    }
    programma.VEICOLOINESAME.TARGA = "AB123CD";
    programma.PROTOCOLLO = "PR000123";

    // A key that cannot sign: archived, but nothing delivered; the work copy and the
    // booking stay for the next attempt.
    programma.PRIVATEKEY = "<RSAKeyValue><Modulus>AQAB</Modulus></RSAKeyValue>";
    operatore.messaggi.clear();
    operatore.premi(2);
    EXPECT_EQ(operatore.messaggi, QStringList{"Impossibile salvare il referto del provafreni\nFirma o copia non riuscita"});
    EXPECT_TRUE(fileCartella(uscita).isEmpty());
    EXPECT_TRUE(QFile::exists(prenotazione));
    EXPECT_TRUE(QFile::exists(cartella + "/REFERTO.PFR"));
    EXPECT_FALSE(testutil::readFile(cartella + "/REFERTO.PFR").contains("Checksum="));
    EXPECT_EQ(fileCartella(archivio), (QStringList{"AB123CD.AC2", "AB123CD.PDF", "AB123CD.PFR"}));

    // With the key back, the next F2 delivers what the failed one kept.
    programma.PRIVATEKEY = firmatest::chiave().xml;
    operatore.messaggi.clear();
    operatore.premi(2);
    EXPECT_TRUE(operatore.messaggi.isEmpty());
    EXPECT_EQ(fileCartella(uscita), QStringList{"PR000123.PFR"});
    EXPECT_FALSE(QFile::exists(prenotazione));
}

// The form as the keys' screen: F4 on the plate picture or on the suspension and drift
// summaries goes back to the final summary and its keys; F4 there closes the form.
class FormFineProva : public ProvaRulli {};

TEST_F(FormFineProva, F4ReturnsFromThePanelsOverTheSummaryThenCloses)
{
    TFORMPROVARULLIBASE form(programma, servizi);
    TPROVARULLIBASE& p = form.prova();
    p.PROVATERMINATA = true;
    for (auto pannello : {TVISTAPROVARULLI::Pannello::IMMAGINETARGA, TVISTAPROVARULLI::Pannello::RIEPILOGO_FINALE_SOS,
                          TVISTAPROVARULLI::Pannello::RIEPILOGO_FINALE_DERIVA}) {
        SCOPED_TRACE(int(pannello));
        form.mostraPannello(TVISTAPROVARULLI::Pannello::RIEPILOGOFINALE, false);
        form.mostraPannello(pannello, true);
        p.PULSANTE4Click();
        EXPECT_TRUE(form.PANELIMMAGINETARGA->isHidden());
        EXPECT_TRUE(form.RIEPILOGO_FINALE_SOS->isHidden());
        EXPECT_TRUE(form.RIEPILOGO_FINALE_DERIVA->isHidden());
        EXPECT_FALSE(form.RIEPILOGOFINALE->isHidden());
        EXPECT_EQ(form.PULSANTE[1]->text(), "F2 - ARCHIVIA");
        EXPECT_FALSE(form.PULSANTI->isHidden());
    }
    // An unofficial test on a car plant: nothing written, the form closes.
    p.PULSANTE4Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(QFile::exists(cartella + "/REFERTO.PFR"));
}

// While a report is made (F3's print, F2's PDF) the form's print key is off; afterwards it
// is as it was.
TEST_F(FormFineProva, ThePrintKeyIsOffWhileAReportIsMade)
{
    struct Referto : referti::RefertoFinto {
        QPushButton* f3 = nullptr;
        QList<bool> abilitato;
        bool stampa(const TPROVAREFERTO& prova) override
        {
            abilitato << f3->isEnabled();
            return RefertoFinto::stampa(prova);
        }
        bool esportaPdf(const TPROVAREFERTO& prova, const QString& pdf) override
        {
            abilitato << f3->isEnabled();
            return RefertoFinto::esportaPdf(prova, pdf);
        }
    } referto;
    platform::DialogScript dialoghi;
    servizi.REFERTO = &referto;
    programma.VEICOLOINESAME.TARGA = "AB123CD";
    programma.PROVAUFFICIALE = true;
    TFORMPROVARULLIBASE form(programma, servizi);
    referto.f3 = form.PULSANTE[2];
    TPROVARULLIBASE& p = form.prova();
    p.PROVATERMINATA = true;
    p.Flag_PartenzaMotori = true;
    p.FLAG_STAMPA = true;
    p.VISUALIZZA_PULSANTI("F1 - RIPETI", "F2 - ARCHIVIA", "F3 - STAMPA", "F4 - USCITA");
    ASSERT_TRUE(form.PULSANTE[2]->isEnabled());
    p.BTNPULSANT3Execute();
    EXPECT_EQ(referto.stampe, 1);
    p.PULSANTE2Click();
    EXPECT_EQ(referto.pdfs.size(), 1);
    EXPECT_EQ(referto.abilitato, (QList<bool>{false, false}));
    EXPECT_TRUE(form.PULSANTE[2]->isEnabled());
}

// The photo button of the final summary, on the form of each edition: shown when the webcam
// is enabled or the network protocol is 200; pressed, the plate photo panel takes the
// summary's place with only the exit key; F4 goes back to the summary and its four keys,
// and on the photo shown once more F3 hides it (the key acts though its button shows no
// caption); the form stays open.
TEST_F(FormFineProva, PhotoButtonShowsThePlatePhotoUntilF4)
{
    const std::vector<FORMEDIZIONE> edizioni = formEdizioni(programma, servizi);
    const struct {
        bool webcam;
        int protocollo;
        bool foto;
    } configurazioni[] = {{false, 100, false}, {true, 100, true}, {false, 200, true}};
    // The webcam switch as the configuration row holds it.
    std::array<TCONFIGPROVA, 2> righe;
    {
        ProgrammaDb db(QStringLiteral("rigaconfigurazione"));
        for (const bool webcam : {false, true})
            righe[webcam] = configurazioneDallaRiga(
                db.dm, {{"NUMPORTA", 5}, {"TIPOPEDOMETRO", 2}, {"SLITTAMENTO", 15}, {"ABILITAWEBCAM", webcam}});
    }
    for (const auto& edizione : edizioni) {
        for (const auto& c : configurazioni) {
            SCOPED_TRACE(testing::Message() << edizione.nome << " webcam " << c.webcam << " protocol " << c.protocollo);
            servizi.CONFIGURAZIONE = righe[c.webcam];
            programma.VERSIONE_FIRMWARE = c.protocollo;
            const std::unique_ptr<TFORMPROVARULLIBASE> form = edizione.crea();
            TPROVARULLIBASE& p = form->prova();
            p.PROVATERMINATA = true;   // showing the form starts no run
            form->show();
            (void)QTest::qWaitForWindowExposed(form.get());
            // The final summary as the end of a test leaves it.
            form->mostraPannello(TVISTAPROVARULLI::Pannello::RIEPILOGOFINALE, true);
            p.VISUALIZZA_PULSANTI("F1 - RIPETI", "F2 - ARCHIVIA", "F3 - STAMPA", "F4 - USCITA");
            QCoreApplication::processEvents();
            ASSERT_EQ(form->fotoButton->isVisible(), c.foto);
            if (!c.foto)
                continue;
            QTest::mouseClick(form->fotoButton, Qt::LeftButton);
            const auto tasti = [&] {
                QStringList t;
                for (QPushButton* b : form->PULSANTE)
                    t << (b->isEnabled() ? b->text() : QString());
                return t.join('|');
            };
            EXPECT_TRUE(form->RIEPILOGOFINALE->isHidden());
            EXPECT_TRUE(form->PANELIMMAGINETARGA->isVisible());
            EXPECT_EQ(tasti(), "|||F4 - USCITA");
            QTest::keyClick(form.get(), Qt::Key_F4);
            EXPECT_TRUE(form->PANELIMMAGINETARGA->isHidden());
            EXPECT_TRUE(form->RIEPILOGOFINALE->isVisible());
            EXPECT_EQ(tasti().count("F"), 4) << tasti().toStdString();
            EXPECT_TRUE(tasti().endsWith("F4 - USCITA")) << tasti().toStdString();
            EXPECT_TRUE(form->isVisible());
            // The photo again: F3 hides it, the test goes on.
            QTest::mouseClick(form->fotoButton, Qt::LeftButton);
            ASSERT_TRUE(form->PANELIMMAGINETARGA->isVisible());
            EXPECT_EQ(tasti(), "|||F4 - USCITA");
            QTest::keyClick(form.get(), Qt::Key_F3);
            EXPECT_TRUE(form->PANELIMMAGINETARGA->isHidden());
            EXPECT_TRUE(form->isVisible());
            EXPECT_TRUE(p.PROVATERMINATA);
        }
    }
}

} // namespace

// The brake-test, suspension and drift files of a two-axle test carry the start-up time of
// the test as their start, not the start of a later step's measurement.
TEST_F(ProvaCompletaFile, ResultFilesCarryTheStartUpTimeOfTheTest)
{
    QTime avvio;
    const auto esce = operatore.suTesto;
    operatore.suTesto = [&](const QString& a, const QString& b, const QString& c) {
        if (!avvio.isValid() && a == QLatin1String("AVVIO PROVA") && b == QLatin1String("SALIRE SUI RULLI"))
            avvio = clk.now().time();
        esce(a, b, c);
    };
    provaAuto();
    ASSERT_TRUE(avvio.isValid());
    const QString atteso = avvio.toString("hhmmss");
    // The first braking began well after the start-up.
    EXPECT_GT(avvio.secsTo(clk.now().time()), 30);

    TDATIREFERTO dati;
    prova->datiReferto(dati);
    TSCRITTOREREFERTI scrittore(programma, prova->RISULTATIVEICOLO, dati);
    const QString dir = testutil::freshDir("inizio");
    ASSERT_TRUE(scrittore.SALVA_FILE_PFR_200(dir));
    ASSERT_TRUE(scrittore.SALVA_FILE_SOS_200(dir));
    ASSERT_TRUE(scrittore.SALVA_FILE_DER_200(dir));
    const std::pair<const char*, const char*> file[] = {
        {"REFERTO.PFR", "ProvaFreni"}, {"REFERTO.SOS", "Sospensioni"}, {"REFERTO.DER", "Deriva"}};
    for (const auto& [nome, sezione] : file)
        EXPECT_EQ(platform::IniFile(dir + "/" + nome).readString(sezione, "InizioMisura"), atteso) << nome;
}

// The alternate vehicle source's brake file of a motorcycle, delivered by F4: its secondary
// total is the one of the final summary, the rear-axle efficiency from 2012 on, whatever
// secondary brake the vehicle has; before 2012 the secondary-brake efficiency of a vehicle
// that has one.
TEST_F(ProvaCompletaFile, AlternateSourceMotorcycleFileCarriesTheSummarysSecondaryTotal)
{
    serviziFile.CONFIGURAZIONE.PAESE = 3;
    struct Caso {
        QDate immatricolazione;
        const char* soccorso;
        bool assePosteriore;
    };
    const Caso casi[] = {{QDate(2015, 3, 1), "NESSUNO", true},
                         {QDate(2012, 1, 1), "XX", true},
                         {QDate(2011, 12, 31), "XX", false},
                         {QDate(2011, 12, 31), "NESSUNO", false}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.immatricolazione.toString(Qt::ISODate).toStdString());
        VEICOLO& v = programma.VEICOLOINESAME;
        v.NRUOTE = 2;
        v.TIPOVEICOLO = "MOTOVEICOLO";
        v.FRENOSERVIZIO = "LEVA1_PEDALE1";
        v.FRENOSOCCORSO = c.soccorso;
        v.DATAPRIMAIMM = QDate(1899, 12, 30).daysTo(c.immatricolazione);
        motoSuiRulli();
        prova = std::make_unique<TPROVARULLIBASE>(programma, serviziFile, operatore);
        prova->pedalometroClient = nullptr;
        operatore.prova = prova.get();
        prova->esegui();
        ASSERT_TRUE(prova->PROVATERMINATA);
        operatore.premi(4);
        const QString f = uscita + "/PR000123.F";
        ASSERT_TRUE(QFile::exists(f));
        const QString valore = platform::IniFile(f).readString("MESURES", "0470");
        EXPECT_GT(programma.EFFASSEPOSTERIORE, 0);
        const QString secondario = QString(c.soccorso) == "NESSUNO" ? QString()
                                                                     : formatireferto::unDecimale(programma.EFFTOTSOCCORSO);
        EXPECT_EQ(valore, c.assePosteriore ? QString::number(programma.EFFASSEPOSTERIORE) : secondario);
        EXPECT_EQ(prova->riepilogoFinale.EFFTOTALESOCCORSO.visibile, c.assePosteriore);
        if (c.assePosteriore) {
            EXPECT_EQ(valore, prova->riepilogoFinale.EFFTOTALESOCCORSO.testo);
        }
        EXPECT_EQ(platform::IniFile(f).readString("CRC", "0470"), QString::number(CRC_NORDIVA(valore)));
        QFile::remove(f);
        prova.reset();
        veicolo.reset();
    }
}
