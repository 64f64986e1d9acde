// A whole plate test of a two-axle truck on the multi-plate truck bench (ten plates in five
// rows on three plate boards) against the simulated boards under the manual clock: the
// truck drives over the rows and brakes to a standstill once per run, its per-axle
// results come from the truck analysis, F4 signs and delivers the exchange file and
// archives the test.
#include "provapiastrefixture.h"

#include "instruments/connectpiastre.h"
#include "vehicle/inserimento.h"


#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace {

class ProvaAutocarroMultipiastra : public ::testing::Test, protected BancoAutocarroMultipiastra {
protected:
    ProvaAutocarroMultipiastra() : BancoAutocarroMultipiastra("provapiastre_autocarro") {}
    OperatorePiastre vista;
    int passaggi = 0;

    void SetUp() override
    {
        // Parking brake on axle 2: a service run and a parking run.
        programma.STAZIONAMENTO = true;
        programma.VEICOLOINESAME.FRENOSTAZ = "2";
    }

    // The whole test with an operator who advances wherever the row offers it.
    std::unique_ptr<TPROVAPIASTRE> eseguiFinoAlRiepilogo()
    {
        auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
        TPROVAPIASTRE* q = p.get();
        vista.suTesto = [this, q](const QString& t1, const QString&, const QString&) {
            if (t1 == "ESECUZIONE PROVA") {
                ++passaggi;
                passaggioAutocarro(line.scenario(), clk.nowMs(), q->piano.prova(q->piano.PROVAINCORSO, q->piano.PROVAPERASSE).STAZIONAMENTO);
            }
        };
        eseguiAvanzando(clk, *p, vista, 900000);
        vista.suTesto = nullptr;
        return p;
    }
};

} // namespace

TEST_F(ProvaAutocarroMultipiastra, ServiceAndParkingRunsToTheSignedFile)
{
    ASSERT_TRUE(testutil::haveProgram("openssl"));
    const QString uscita = home + "/uscita", ingresso = home + "/ingresso";
    QDir().mkpath(uscita);
    QDir().mkpath(ingresso);
    programma.PROVAUFFICIALE = true;
    programma.VERSIONE_FIRMWARE = 200;
    programma.VERSIONESOFTWARE = "1.0.0.1";
    programma.PROTOCOLLO = "200456";
    programma.MCTC_DIR_OUT_PFR = uscita;
    programma.MCTC_DIR_IN_PFR = ingresso;
    programma.PRIVATEKEY = firmatest::chiave().xml;
    servizi.CARTELLALAVORO = home;
    testutil::writeFile(home + "/EF456GH.AC2", "[DatiVeicolo]\r\nTarga=EF456GH\r\n");
    testutil::writeFile(home + "/azk.dat", "");
    // The plate photo after the service run, from the camera stand-in.
    const QString cam = home + "/webcam";
    QDir().mkpath(cam);
    programma.MCTC_DIR_WEBCAM = cam;
    servizi.CONFIGURAZIONE.ABILITAWEBCAM = true;
    CameraAlBanco banco(clk, cam);

    auto p = eseguiFinoAlRiepilogo();
    ASSERT_TRUE(p->PROVATERMINATA) << vista.testi.join("\n").toStdString();
    EXPECT_EQ(passaggi, p->piano.TOTPROVEDAFARE) << "every run valid at the first passage";
    EXPECT_EQ(p->piano.TOTPROVEDAFARE, 2);
    // Service records of axles 1 and 2, then the parking record of axle 2.
    const TRISULTATIASSETOTALE& r = p->RISULTATIVEICOLO;
    EXPECT_NEAR(r[1].FRENOSX, 1500 * 9.81, 800);
    EXPECT_NEAR(r[1].FRENODX, 1500 * 9.81 * 0.95, 800);
    EXPECT_NEAR(r[2].FRENOSX, 1200 * 9.81, 800);
    EXPECT_NEAR(r[1].PESOSX, 2500 * 9.81, 500);
    EXPECT_NEAR(r[2].PESOSX, 2000 * 9.81, 500);
    EXPECT_TRUE(r[3].STAZIONAMENTO);
    EXPECT_NEAR(r[3].FRENOSX, 700 * 9.81, 500);
    EXPECT_NEAR(r[1].VELOCITAINGRESSO, 6.0, 0.5);
    EXPECT_TRUE(vista.finale.compilato);
    EXPECT_EQ(vista.titoli.last(), QStringLiteral("RIEPILOGO FINALE"));
    EXPECT_TRUE(vista.mostrato("Targa acquisita|Targa riconosciuta| ")) << vista.testi.join("\n").toStdString();
    EXPECT_TRUE(banco.camera.ultimaRichiesta().contains("TargaNominale=EF456GH"));
    // The truck graph of the service run: axle 1 in rows 1..4, axle 2 in rows 5..8, 8 ms a
    // column.
    ASSERT_GE(p->DATIGRAFICIASSE.size(), 1u);
    const TGRAFICOPIASTRE& g = p->DATIGRAFICIASSE[0];
    const auto massimo = [&g](std::size_t riga) { return *std::max_element(g.valori[riga].begin() + 1, g.valori[riga].begin() + 1601); };
    EXPECT_NEAR(massimo(1), 1500 * 9.81, 1500) << "brake left, axle 1";
    EXPECT_NEAR(massimo(2), 2500 * 9.81 * 1.15, 2500) << "weight left, axle 1";
    EXPECT_NEAR(massimo(5), 1200 * 9.81, 1200) << "brake left, axle 2";
    EXPECT_EQ(g.tempo[1], 8);
    EXPECT_EQ(g.tempo[1199], 8 * 1199);
    EXPECT_EQ(vista.didascalie[1], QStringLiteral("Freno SX 1"));
    EXPECT_EQ(vista.didascalie[8], QStringLiteral("Peso DX 2"));
    EXPECT_EQ(vista.didascalie[11], QStringLiteral("Sforzo ped."));
    // The board's events count the plates whose data arrived.
    EXPECT_TRUE(vista.mostrato("LANCIARE IL VEICOLO SULLE PIATTAFORME|FRENARE CON IL PEDALE|.")) << vista.testi.join("\n").toStdString();
    EXPECT_TRUE(vista.mostrato("FRENATA TERMINATA|ACQUISIZIONE DATI IN CORSO|5/20"));

    p->tastoCifra(4);
    EXPECT_EQ(vista.chiusure, 1) << vista.messaggi.join("\n").toStdString();
    const QString consegnato = uscita + "/200456.PFR";
    ASSERT_TRUE(QFile::exists(consegnato));
    const QByteArray bytes = testutil::readFile(consegnato);
    EXPECT_TRUE(bytes.contains("TipoProvaFreni=PIASTRE")) << bytes.toStdString();
    EXPECT_EQ(firmatest::verificaConOpenssl(bytes), QString());
    const QStringList archivio = QDir(home + "/ARCHIVIO").entryList(QDir::Files, QDir::Name);
    for (const char* f : {"EF456GH.AC2", "EF456GH.PFR"})
        EXPECT_TRUE(archivio.contains(f)) << f << " in " << archivio.join(",").toStdString();
    // The layout-200 exit writes no revision archive.
    EXPECT_FALSE(archivio.contains("EF456GH.bkt")) << archivio.join(",").toStdString();
}

// The bench's command channels (board 8, inputs 5..7: pedal force and two line pressures,
// the board's channels 31..33; channel 34 has no input) reach the plate-board client's
// `daticomandi` and the truck graph's rows 11..13, lined up with the plates; row 14 stays
// empty.
TEST_F(ProvaAutocarroMultipiastra, CommandChannelsReachTheTruckGraph)
{
    collegaComandi();
    const auto& livelli = kComandi;
    // Pressed from 3 s to 12 s after each run starts.
    vista.suPulsanti = nullptr;
    auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    TPROVAPIASTRE* q = p.get();
    vista.suTesto = [&, q](const QString& t1, const QString&, const QString&) {
        if (t1 != "ESECUZIONE PROVA")
            return;
        const qint64 t0 = clk.nowMs();
        passaggioAutocarro(line.scenario(), t0, q->piano.prova(q->piano.PROVAINCORSO, q->piano.PROVAPERASSE).STAZIONAMENTO);
        premiComandi(t0);
    };
    eseguiAvanzando(clk, *p, vista, 900000);
    ASSERT_TRUE(p->PROVATERMINATA) << vista.testi.join("\n").toStdString();
    // The last run's channels in the client: recorded from the synchronisation.
    for (int k = 1; k <= 3; ++k) {
        const Tcomando& c = piastre.daticomandi[k];
        EXPECT_GE(c.Delay, 1) << k;
        EXPECT_EQ(*std::max_element(c.Dati.begin() + 1, c.Dati.end()), static_cast<int32_t>(livelli[static_cast<std::size_t>(k - 1)])) << k;
    }
    EXPECT_EQ(piastre.daticomandi[4].Delay, 0);
    // The service run's graph: the pedal force times 100, the pressures as read.
    const TGRAFICOPIASTRE& g = p->DATIGRAFICIASSE[0];
    const auto massimo = [&g](std::size_t riga) { return *std::max_element(g.valori[riga].begin() + 1, g.valori[riga].begin() + 1500); };
    EXPECT_EQ(massimo(11), 4000);
    EXPECT_EQ(massimo(12), 600);
    EXPECT_EQ(massimo(13), 700);
    EXPECT_EQ(massimo(14), 0);
    // Lined up with the plates: the command channels start at the synchronisation, the
    // entry plates later, so the pressing (3 s after the run's start) shows earlier in
    // the columns than 3 s / 8 ms.
    const auto primaColonna = [&g](std::size_t riga) {
        for (std::size_t l = 1; l < 1500; ++l)
            if (g.valori[riga][l] != 0)
                return static_cast<int>(l);
        return 0;
    };
    EXPECT_GT(primaColonna(12), 0);
    EXPECT_LT(primaColonna(12), 3000 / 8);
    EXPECT_EQ(primaColonna(12), primaColonna(13));
}

// As soon as the plates have delivered, the screen says the braking was detected; the
// command channels' blocks (board 8, inputs 5 to 7) are read after that, before the
// processing.
TEST_F(ProvaAutocarroMultipiastra, TheBrakingIsShownDetectedBeforeTheCommandChannelsAreRead)
{
    collegaComandi();
    auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    TPROVAPIASTRE* q = p.get();
    int rilevata = -1, elaborata = -1;
    vista.suTesto = [&, q](const QString& t1, const QString&, const QString&) {
        if (t1 == "ESECUZIONE PROVA") {
            const qint64 t0 = clk.nowMs();
            passaggioAutocarro(line.scenario(), t0, false);
            premiComandi(t0);
        }
        if (t1 == "FRENATA RILEVATA" && rilevata < 0)
            rilevata = line.count('M', 8);
        if (t1 == "ELABORAZIONE DATI ESEGUITA" && elaborata < 0) {
            elaborata = line.count('M', 8);
            q->ESC();
        }
    };
    const quint64 guardia = clk.scheduleIn(900000, [q] { q->ESC(); });
    p->esegui();
    clk.cancel(guardia);
    ASSERT_GE(rilevata, 0) << vista.testi.join("\n").toStdString();
    ASSERT_GE(elaborata, 0) << vista.testi.join("\n").toStdString();
    EXPECT_EQ(elaborata - rilevata, 3) << "the three connected command channels, each read once";
    EXPECT_GT(piastre.daticomandi[1].Delay, 0);
}

// F4 on a truck's final summary writes, signs and delivers the files, with a pause in which
// the keys get through: any key pressed meanwhile does nothing. The test is not started
// again (F1), nothing is printed (F3) or archived (F2), the files go out once and the form
// is asked to close once.
TEST_F(ProvaAutocarroMultipiastra, AKeyWhileTheFilesGoOutDoesNothing)
{
    const QString uscita = home + "/uscita";
    programma.VERSIONE_FIRMWARE = 200;
    programma.VERSIONESOFTWARE = "1.0.0.1";
    programma.MCTC_DIR_OUT_PFR = uscita;
    programma.PRIVATEKEY = firmatest::chiave().xml;
    servizi.CARTELLALAVORO = home;
    programma.VEICOLOINESAME.TARGA = "AB123CD";
    for (const int secondo : {4, 1, 3, 2}) {
        SCOPED_TRACE(testing::Message() << "F" << secondo << " during F4");
        QDir(uscita).removeRecursively();
        QDir().mkpath(uscita);
        vista.chiusure = 0;
        vista.messaggi.clear();
        auto p = eseguiFinoAlRiepilogo();
        ASSERT_TRUE(p->PROVATERMINATA) << vista.testi.join("\n").toStdString();
        int stampe = 0;
        p->stampa = [&stampe] { ++stampe; };
        int secondi = 0;
        clk.scheduleIn(100, [&, q = p.get(), k = secondo] {
            ++secondi;
            q->tastoCifra(k);
        });
        p->tastoCifra(4);
        EXPECT_EQ(secondi, 1) << "the second key came while the files went out";
        EXPECT_TRUE(p->PROVATERMINATA) << "the test was started again";
        EXPECT_EQ(stampe, 0);
        EXPECT_EQ(vista.chiusure, 1) << vista.messaggi.join("\n").toStdString();
        EXPECT_EQ(QDir(uscita).entryList({"*.PFR"}, QDir::Files).size(), 1);
        EXPECT_TRUE(vista.messaggi.isEmpty()) << vista.messaggi.join("\n").toStdString();
    }
}

namespace {

// A truck plant of four plates tested axle by axle on its front plates (the entry form's
// single-axle mode of a truck plant without the multi-plate bench), with the three-axle
// truck: each run brakes one axle on plates 1 and 2 while the next axle stands on plates 3
// and 4.
class AutocarroAssePerAsse : public PiastreSulBanco {
protected:
    TConnectPIASTRE piastre;
    void SetUp() override
    {
        PiastreSulBanco::SetUp();
        piastre.logFolder = home;
        programma.ConnectPiatsre = &piastre;
        programma.TIPOIMPIANTO = "AUTOCARRO";
        programma.MONOASSE = true;
        programma.ASSEANTERIORE = true;
        autocarroPesante(programma);
        VEICOLO& v = programma.VEICOLOINESAME;
        v.NUMASSI = 3;
        // The parking brake is on axle 2, but this test does not include it.
        v.FRENOSTAZ = "2";
        programma.STAZIONAMENTO = false;
        servizi.CONFIGURAZIONE.TIPOPFR = "K2300";
    }
};

} // namespace

// Without the parking test the records are the axles one after the other: the final summary
// shows axle 3 from record 3 and judges its imbalance, out of limit, so the test is
// negative; no parking row.
TEST_F(AutocarroAssePerAsse, WithoutTheParkingTestTheSummaryShowsAndJudgesTheLastAxle)
{
    // Left and right brake force of each axle (kg); axle 3 pulls to the left.
    const std::array<std::pair<double, double>, 3> freni{{{1400, 1400}, {1300, 1250}, {1400, 500}}};
    auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    TPROVAPIASTRE* q = p.get();
    vista.suTesto = [&, q](const QString& t1, const QString&, const QString&) {
        if (t1 != "ESECUZIONE PROVA")
            return;
        const qint64 t0 = clk.nowMs();
        const auto& f = freni[static_cast<std::size_t>(std::clamp(q->piano.PROVATOTINCORSO, 1, 3) - 1)];
        auto& s = line.scenario();
        benchsim::ruotaSuPiastra(s, {1, 2000, t0 + 1000, t0 + 8000, f.first, t0 + 3000, 2000});
        benchsim::ruotaSuPiastra(s, {2, 2000, t0 + 1000, t0 + 8000, f.second, t0 + 3000, 2000});
        benchsim::ruotaSuPiastra(s, {3, 2000, t0 + 1000, t0 + 8000, 0, t0 + 3000, 2000});
        benchsim::ruotaSuPiastra(s, {4, 2000, t0 + 1000, t0 + 8000, 0, t0 + 3000, 2000});
    };
    eseguiAvanzando(clk, *p, vista, 900000);
    ASSERT_TRUE(p->PROVATERMINATA) << vista.testi.join("\n").toStdString();
    ASSERT_EQ(p->piano.TOTPROVEDAFARE, 3);
    const TRISULTATIASSETOTALE& r = p->RISULTATIVEICOLO;
    EXPECT_NEAR(r[3].FRENOSX, 1400 * 9.81, 700);
    EXPECT_GT(r[3].FRENODISS, programma.SOGLIADISSSERVIZIO);
    const TRIEPILOGOFINALE& f = vista.finale;
    ASSERT_EQ(f.righe.size(), 3u);
    EXPECT_TRUE(f.righeStaz.empty());
    const TRIGAAUTOCARRO& terzo = f.righe[2];
    EXPECT_EQ(terzo.passo, 3);
    EXPECT_EQ(terzo.lblAsse.testo, "3");
    EXPECT_NEAR(terzo.frenoSx.testo.toDouble(), 1400 * 9.81 / 10, 70);
    EXPECT_NEAR(terzo.massaSx.testo.toDouble(), 2000 * 9.81 / 10, 100);
    EXPECT_EQ(terzo.diss.testo, QString::number(r[3].FRENODISS));
    EXPECT_EQ(terzo.diss.giudizio, TGIUDIZIO::NonSuperato) << "axle 3's imbalance judged out of limit";
    EXPECT_FALSE(f.esito);
    EXPECT_EQ(f.ESITOFINALEAUTOCARRO.testo, "TEST NEGATIVO");
}

// A three-axle truck with the parking brake on axle 2, tested without the parking test: the
// records of the multi-plate bench keep axle 2's parking place (empty), and the summary
// shows axle 3 from the record after it. Every result file does the same: each axle's forces
// and weights, and the weight total, are those of the summary.
TEST_F(ProvaAutocarroMultipiastra, WithoutTheParkingTestTheFilesShowTheAxlesOfTheSummary)
{
    programma.STAZIONAMENTO = false;
    programma.VEICOLOINESAME.FRENOSTAZ = "2";
    programma.VEICOLOINESAME.NUMASSI = 3;
    programma.PROVAUFFICIALE = true;
    programma.VERSIONE_FIRMWARE = 100;
    programma.VERSIONESOFTWARE = "1.0.0.1";
    programma.PROTOCOLLO = "100456";
    servizi.CARTELLALAVORO = home;
    testutil::writeFile(home + "/EF456GH.AC2", "[DatiVeicolo]\r\nTarga=EF456GH\r\n");
    testutil::writeFile(home + "/azk.dat", "");
    auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    vista.suTesto = [this](const QString& t1, const QString&, const QString&) {
        if (t1 != "ESECUZIONE PROVA")
            return;
        passaggioTreAssi(line.scenario(), clk.nowMs());
    };
    eseguiAvanzando(clk, *p, vista, 900000);
    vista.suTesto = nullptr;
    ASSERT_TRUE(p->PROVATERMINATA) << vista.testi.join("\n").toStdString();
    ASSERT_EQ(p->piano.TOTPROVEDAFARE, 1);
    const TRIEPILOGOFINALE& f = vista.finale;
    ASSERT_EQ(f.righe.size(), 3u);
    ASSERT_EQ(f.righe[2].passo, 4) << "axle 3 after axle 2's parking place";
    ASSERT_GT(f.righe[2].frenoSx.testo.toInt(), 0);

    // F4 in protocol 100, no output folder: layout 100 and the weighing file stay in the
    // work folder.
    p->tastoCifra(4);
    const QStringList pfr100 = referti::comePython(home + "/REFERTO.PFR");
    const QStringList pes = referti::comePython(home + "/REFERTO.PES");
    // The measurement ends after it starts: the end of the last run (layout 100) and of the
    // first (the weighing), not the empty end time of the copied axle records.
    for (const auto& [file, sezione] : {std::pair{&pfr100, "ProvaFreni/"}, {&pes, "PesaVeicolo/"}}) {
        const QString inizio = chiave(*file, QString(sezione) + "InizioMisura");
        const QString fine = chiave(*file, QString(sezione) + "FineMisura");
        EXPECT_EQ(fine.size(), 6) << sezione;
        EXPECT_GT(fine, inizio) << sezione;
    }
    // F2: layout 200 into the work folder and the archive.
    p->tastoCifra(2);
    const QStringList pfr200 = referti::comePython(home + "/REFERTO.PFR");
    ASSERT_EQ(chiave(pfr200, "ProvaFreni/TipoProvaFreni"), "PIASTRE") << "F2 archives layout 200 in protocol 100 too";
    EXPECT_TRUE(vista.messaggi.contains("Referto provafreni archiviato con successo.")) << vista.messaggi.join("\n").toStdString();

    long long pesoStatico = 0;
    for (int a = 1; a <= 3; ++a) {
        SCOPED_TRACE(a);
        const TRIGAAUTOCARRO& riga = f.righe[static_cast<std::size_t>(a - 1)];
        const TRISULTATIASSE& r = p->RISULTATIVEICOLO[riga.passo];
        const QString asse = QStringLiteral("DettagliFreniAsse_%1/").arg(a);
        for (const QStringList* file : {&pfr100, &pfr200}) {
            EXPECT_EQ(chiave(*file, asse + "ForzaFrenanteSx").toInt() / 10, riga.frenoSx.testo.toInt());
            EXPECT_EQ(chiave(*file, asse + "ForzaFrenanteDx").toInt() / 10, riga.frenoDx.testo.toInt());
        }
        EXPECT_EQ(chiave(pfr200, asse + "PesoStaticoSx").toInt() / 10, riga.massaSx.testo.toInt());
        EXPECT_EQ(chiave(pfr200, asse + "PesoStaticoDx").toInt() / 10, riga.massaDx.testo.toInt());
        const QString peso = QStringLiteral("PesoAsse_%1/").arg(a);
        EXPECT_EQ(chiave(pes, peso + "PesoStaticoSx").toInt(), r.PESOSX);
        EXPECT_EQ(chiave(pes, peso + "PesoDinamicoSx").toInt() / 10, riga.massaSx.testo.toInt());
        pesoStatico += r.PESOSX + r.PESODX;
    }
    // The summary's total (static loads, daN) and the weighing file's.
    EXPECT_EQ(chiave(pes, "PesaVeicolo/PesoStatico").toLongLong(), pesoStatico);
    EXPECT_EQ(pesoStatico / 10, f.massaTotaleN.testo.toLongLong());
    EXPECT_FALSE(pfr100.join("\n").contains("DettagliFrenoStazionamentoAsse_"));
}

// A two-axle truck with the parking brake on axle 1: the multi-plate bench keeps axle 1's
// parking place right after its service record, so axle 2's service record is record 3.
// Every run is judged on the records the run filled (the service run on axles 1 and 2, the
// parking run on axle 1), with or without the parking test, and the truck finishes with
// axle 2 on its summary.
TEST_F(ProvaAutocarroMultipiastra, ParkingOnTheFirstAxleKeepsEveryRunValid)
{
    for (const bool stazionamento : {false, true}) {
        SCOPED_TRACE(stazionamento ? "with the parking test" : "without the parking test");
        programma.STAZIONAMENTO = stazionamento;
        programma.VEICOLOINESAME.FRENOSTAZ = "1";
        vista = OperatorePiastre{};
        passaggi = 0;
        auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
        TPROVAPIASTRE* q = p.get();
        vista.suTesto = [this, q](const QString& t1, const QString&, const QString&) {
            if (t1 != "ESECUZIONE PROVA")
                return;
            ++passaggi;
            const bool parcheggio = q->piano.prova(q->piano.PROVAINCORSO, q->piano.PROVAPERASSE).STAZIONAMENTO;
            benchsim::PassaggioAutocarro a;
            a.ingressoMs = clk.nowMs() + 1500;
            // The parking run brakes axle 1 alone.
            a.assi = {{2500, parcheggio ? 900.0 : 1500.0, 0.0}, {2000, parcheggio ? 0.0 : 1200.0, 4.0}};
            benchsim::passaggioAutocarro(line.scenario(), a);
        };
        eseguiAvanzando(clk, *p, vista, 900000);
        vista.suTesto = nullptr;
        ASSERT_TRUE(p->PROVATERMINATA) << vista.testi.join("\n").toStdString();
        EXPECT_EQ(passaggi, p->piano.TOTPROVEDAFARE) << "every run valid at the first passage";
        EXPECT_FALSE(vista.testi.join("\n").contains("Frenata non valida")) << vista.testi.join("\n").toStdString();
        for (const TRIEPILOGOPASSOPIASTRE& r : vista.passi)
            EXPECT_TRUE(r.PROVAVALIDA && r.PROVAREGOLARE) << r.MESSVELOCITA.testo.toStdString();
        const TRISULTATIASSETOTALE& r = p->RISULTATIVEICOLO;
        EXPECT_NEAR(r[3].FRENOSX, 1200 * 9.81, 800) << "axle 2 after axle 1's parking place";
        const TRIEPILOGOFINALE& f = vista.finale;
        ASSERT_EQ(f.righe.size(), 2u);
        EXPECT_EQ(f.righe[1].passo, 3);
        EXPECT_EQ(f.righeStaz.size(), stazionamento ? 1u : 0u);
        if (stazionamento) {
            EXPECT_NEAR(r[2].FRENOSX, 900 * 9.81, 500) << "axle 1's parking record";
        }
    }
}

// A three-axle truck whose entry form ticks no parking axle (its parking control then
// reads "NON PRESENTE"), confirmed as the entry form confirms every vehicle, parking test
// requested: the truck has no parking brake, so it gets no parking run, its final summary
// neither shows nor judges one, and the signed file of either layout leaves parking empty
// as the file of a parking brake that is not there.
TEST_F(ProvaAutocarroMultipiastra, ATruckWithoutParkingBrakeIsJudgedAndFiledWithoutOne)
{
    // The entry form's data of the truck.
    DATIINSERIMENTO d = camionSenzaStazionamento("3", "26000");
    CONTESTOCONFERMA conferma;
    conferma.TIPOIMPIANTO = "AUTOCARRO";
    conferma.PROVAUFFICIALE = true;

    struct Caso {
        int protocollo;
        const char* consegnato;   // the file as delivered, or left in the work folder
    };
    for (const Caso& c : {Caso{200, "/uscita/200456.PFR"}, Caso{100, "/REFERTO.PFR"}}) {
        SCOPED_TRACE(c.protocollo);
        VEICOLO& v = programma.VEICOLOINESAME;
        ASSERT_TRUE(CONTROLLI_CONFERMA(d, conferma, v).ok());
        ASSERT_TRUE(COMPILA_VEICOLO(d, conferma, v).ok());
        ASSERT_EQ(v.FRENOSTAZ, "");
        ASSERT_EQ(v.NUMASSI, 3);
        // The confirmation asks for the parking test of every vehicle.
        programma.STAZIONAMENTO = true;
        programma.PROVAUFFICIALE = true;
        programma.VERSIONE_FIRMWARE = c.protocollo;
        programma.VERSIONESOFTWARE = "1.0.0.1";
        programma.PROTOCOLLO = "200456";
        programma.PRIVATEKEY = firmatest::chiave().xml;
        const QString uscita = home + "/uscita";
        QDir(uscita).removeRecursively();
        QFile::remove(home + "/REFERTO.PFR");
        QDir().mkpath(uscita);
        programma.MCTC_DIR_OUT_PFR = c.protocollo == 200 ? uscita : QString();
        servizi.CARTELLALAVORO = home;
        testutil::writeFile(home + "/EF456GH.AC2", "[DatiVeicolo]\r\nTarga=EF456GH\r\n");
        testutil::writeFile(home + "/azk.dat", "");
        // The plate photo after the run, from the camera stand-in.
        const QString cam = home + "/webcam";
        QDir().mkpath(cam);
        programma.MCTC_DIR_WEBCAM = cam;
        servizi.CONFIGURAZIONE.ABILITAWEBCAM = true;
        CameraAlBanco banco(clk, cam);

        OperatorePiastre op;
        auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, op);
        int passaggi = 0;
        op.suTesto = [&](const QString& t1, const QString&, const QString&) {
            if (t1 != "ESECUZIONE PROVA")
                return;
            ++passaggi;
            passaggioTreAssi(line.scenario(), clk.nowMs());
        };
        eseguiAvanzando(clk, *p, vista, 900000);
        op.suTesto = nullptr;
        ASSERT_TRUE(p->PROVATERMINATA) << op.testi.join("\n").toStdString();

        // One run, the service braking of the whole truck: no parking run is asked for.
        EXPECT_EQ(p->piano.TOTPROVEDAFARE, 1);
        EXPECT_EQ(passaggi, 1);
        const QString mostrati = (op.titoli + op.testi).join("\n");
        EXPECT_FALSE(mostrati.contains("STAZIONAMENTO")) << mostrati.toStdString();
        EXPECT_FALSE(programma.STAZIONAMENTO) << "the test's parking flag follows the truck";

        // The summary: three axle rows, no parking row or total, a positive test.
        const TRIEPILOGOFINALE& f = op.finale;
        ASSERT_EQ(f.righe.size(), 3u);
        EXPECT_TRUE(f.righeStaz.empty());
        EXPECT_FALSE(f.EFFTOTALESTAZAUTOCARRO.visibile);
        EXPECT_EQ(f.ESITOFINALEAUTOCARRO.testo, "TEST POSITIVO");
        EXPECT_TRUE(f.esito);

        // F4 writes the file of the protocol: parking left empty, as not present.
        p->tastoCifra(4);
        const QString file = home + c.consegnato;
        ASSERT_TRUE(QFile::exists(file)) << file.toStdString() << "\n" << op.messaggi.join("\n").toStdString();
        if (c.protocollo == 200) {
            EXPECT_EQ(firmatest::verificaConOpenssl(testutil::readFile(file)), QString());
        }
        const QStringList pfr = referti::comePython(file);
        EXPECT_EQ(chiave(pfr, "ProvaFreni/EffFrenoStazionamento"), "");
        EXPECT_EQ(chiave(pfr, "ProvaFreni/EsitoEffFrenoStazionamento"), "");
        EXPECT_EQ(chiave(pfr, "ProvaFreni/EsitoEffFrenoServizio"), "R");
        if (c.protocollo == 200) {
            EXPECT_EQ(chiave(pfr, "ProvaFreni/AzionamentoFrenoStazionamento"), "NON PRESENTE");
            EXPECT_EQ(chiave(pfr, "ProvaFreni/Soglia%EffFrenoStaz"), "");
        }
        for (const QString& r : pfr)
            EXPECT_FALSE(r.startsWith("DettagliFrenoStazionamentoAsse_")) << r.toStdString();
        EXPECT_NE(chiave(pfr, "DettagliFreniAsse_3/ForzaFrenanteSx"), "<assente>");
    }
}

// An air-braked truck with extrapolated forces on the multi-plate bench, its command inputs
// wired and pressed: what the board sends there are its converter's counts, which the truck
// graph draws but nothing takes for a line pressure. The bench measures no line pressure:
// the extrapolated forces are those of no pressure reached (0), and so are the summary's
// and the file's line pressure and extrapolated values.
TEST_F(ProvaAutocarroMultipiastra, TheCommandChannelsCountsAreNoLinePressure)
{
    collegaComandi();
    programma.STAZIONAMENTO = false;
    programma.VEICOLOINESAME.FRENOSTAZ.clear();
    programma.FLAG_FORZE_ESTRAPOLATE = true;
    programma.VEICOLOINESAME.PRESSIONEDISTRIBUTORE = 650;
    programma.VEICOLOINESAME.PORTCOMP = 10000;
    programma.VERSIONE_FIRMWARE = 200;
    programma.VERSIONESOFTWARE = "1.0.0.1";
    servizi.CARTELLALAVORO = home;
    testutil::writeFile(home + "/EF456GH.AC2", "[DatiVeicolo]\r\nTarga=EF456GH\r\n");
    auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    vista.suTesto = [&](const QString& t1, const QString&, const QString&) {
        if (t1 != "ESECUZIONE PROVA")
            return;
        passaggioAutocarro(line.scenario(), clk.nowMs(), false);
        premiComandi(clk.nowMs());
    };
    eseguiAvanzando(clk, *p, vista, 900000);
    ASSERT_TRUE(p->PROVATERMINATA) << vista.testi.join("\n").toStdString();
    // The counts reached the graph (the lines' rows as sent).
    const TGRAFICOPIASTRE& g = p->DATIGRAFICIASSE[0];
    EXPECT_EQ(*std::max_element(g.valori[13].begin() + 1, g.valori[13].begin() + 1500), 700);
    for (int a = 1; a <= 2; ++a) {
        const TRISULTATIASSE& r = p->RISULTATIVEICOLO[a];
        SCOPED_TRACE(a);
        ASSERT_GT(r.FRENOSX, 0);
        EXPECT_EQ(r.FRENOESTRAPOLATOSX, 0);
        EXPECT_EQ(r.FRENOESTRAPOLATODX, 0);
        EXPECT_EQ(r.PRESSIONEMASSIMA, 0);
        EXPECT_EQ(vista.finale.righe[static_cast<std::size_t>(a - 1)].press.testo, "0");
    }
    // With no line pressure measured the extrapolated efficiency is neither shown nor
    // judged: the truck passes on what its plates measured.
    EXPECT_EQ(programma.EFFTOTSERVIZIOESTRAPOLATE, 0);
    EXPECT_FALSE(vista.finale.EFFTOTALESERVIZIOESTRAUTOCARRO.visibile);
    EXPECT_EQ(vista.finale.ESITOFINALEAUTOCARRO.testo, "TEST POSITIVO");
    // The trace of the computation, each axle's left side then its right side: the
    // reference pressure, the highest pressure of the test, the side's force.
    QStringList calcoli;
    for (const QString& r : QString::fromLatin1(testutil::readFile(home + "/calcoli.log")).split("\r\n", Qt::SkipEmptyParts))
        calcoli << r.section("; ", 1);
    const QStringList lato{"Pressione Max: 650", "Max pressione prova: 0"};
    const QStringList asse = lato + QStringList{"ForzamaxSX: 0"} + lato + QStringList{"ForzamaxDX: 0"};
    EXPECT_EQ(calcoli.join('\n').toStdString(), (asse + asse).join('\n').toStdString());
    // The file carries the same: no extrapolated force, no line pressure.
    p->tastoCifra(2);
    const QStringList pfr = referti::comePython(home + "/REFERTO.PFR");
    for (const char* k : {"ForzaSxEstrapolata", "ForzaDxEstrapolata", "P1Linea", "P2Cilindri"})
        EXPECT_EQ(chiave(pfr, QStringLiteral("DettagliFreniAsse_1/") + k), "0") << k;
}

// A truck with a mixed service brake on the same bench: the mixed extrapolation runs for
// every axle and side and traces it, with the error of a factor that has no span of
// pressures; from no line pressure it gives no force, and none is stored or judged.
TEST_F(ProvaAutocarroMultipiastra, TheMixedExtrapolationRunsButGivesNoForceWithoutALinePressure)
{
    programma.STAZIONAMENTO = false;
    programma.VEICOLOINESAME.FRENOSTAZ.clear();
    programma.VEICOLOINESAME.IMPIANTOFRENOSERVIZIO = "MISTO";
    programma.FLAG_FORZE_ESTRAPOLATE = true;
    programma.VEICOLOINESAME.PRESSIONEDISTRIBUTORE = 650;
    programma.VEICOLOINESAME.PORTCOMP = 10000;
    auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    vista.suTesto = [&](const QString& t1, const QString&, const QString&) {
        if (t1 == "ESECUZIONE PROVA")
            passaggioAutocarro(line.scenario(), clk.nowMs(), false);
    };
    eseguiAvanzando(clk, *p, vista, 900000);
    ASSERT_TRUE(p->PROVATERMINATA) << vista.testi.join("\n").toStdString();
    for (int a = 1; a <= 2; ++a) {
        SCOPED_TRACE(a);
        EXPECT_EQ(p->RISULTATIVEICOLO[a].FRENOESTRAPOLATOSX, 0);
        EXPECT_EQ(p->RISULTATIVEICOLO[a].FRENOESTRAPOLATODX, 0);
    }
    EXPECT_FALSE(vista.finale.EFFTOTALESERVIZIOESTRAUTOCARRO.visibile);
    const QString calcoli = QString::fromLatin1(testutil::readFile(home + "/calcoli.log"));
    EXPECT_EQ(calcoli.count("Errore durante il calcolo del fattore estrapolazione"), 4) << calcoli.toStdString();
    EXPECT_EQ(calcoli.count("Forza estr misto: "), 4) << calcoli.toStdString();
}

// A test stopped as a step starts sends no start of the synchronous acquisition to the
// boards, and analyses nothing.
TEST_F(ProvaAutocarroMultipiastra, AStepOfAStoppedTestStartsNoAcquisition)
{
    auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    TPROVAPIASTRE* q = p.get();
    vista.suTesto = [q](const QString& t1, const QString&, const QString&) {
        if (t1 == "ESECUZIONE PROVA")
            q->ESC();
    };
    const quint64 guardia = clk.scheduleIn(60000, [q] { q->ESC(); });
    p->esegui();
    clk.cancel(guardia);
    EXPECT_FALSE(p->PROVAPFRATTIVA);
    EXPECT_EQ(line.count('S', 255), 0) << "no synchro";
    const QString log = QString::fromLatin1(testutil::readFile(home + "/error.log"));
    EXPECT_TRUE(log.contains("modalita multivuvived"));
    EXPECT_FALSE(log.contains(QRegularExpression("; synchro\\s*$", QRegularExpression::MultilineOption))) << log.toStdString();
    EXPECT_FALSE(log.contains("RilevaPiccoFrenata"));
}

// The two limits of a truck's axles, each on its own: every axle and every parking axle
// keeps one of the ten result records (six axles with the parking brake on five need
// eleven), and the printed report has rows for six axles (a seventh is past them, records
// to spare or not). A vehicle past either is refused with the reason before any run, and
// nothing is recorded or written; one within both starts its first run.
namespace {

struct CasoAssi {
    const char* nome;
    int assi;
    const char* frenoStaz;
    bool accettato;
};

void PrintTo(const CasoAssi& c, std::ostream* os)
{
    *os << c.nome;
}

class AssiAutocarro : public ProvaAutocarroMultipiastra, public ::testing::WithParamInterface<CasoAssi> {};

} // namespace

TEST_P(AssiAutocarro, PastTheRecordsOrTheReportsRowsTheTestIsRefusedBeforeAnyRun)
{
    const CasoAssi& c = GetParam();
    programma.VEICOLOINESAME.NUMASSI = static_cast<quint8>(c.assi);
    programma.VEICOLOINESAME.FRENOSTAZ = QString::fromLatin1(c.frenoStaz);
    programma.PROVAUFFICIALE = true;
    servizi.CARTELLALAVORO = home;
    auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    TPROVAPIASTRE* q = p.get();
    // A run that starts is stopped as it asks the truck onto the plates.
    bool avviata = false;
    vista.suTesto = [q, &avviata](const QString& t1, const QString&, const QString&) {
        if (t1 == "ESECUZIONE PROVA" && !avviata) {
            avviata = true;
            q->ESC();
        }
    };
    const quint64 guardia = clk.scheduleIn(60000, [q] { q->ESC(); });
    p->esegui();
    clk.cancel(guardia);
    vista.suTesto = nullptr;
    const std::string testi = vista.testi.join("\n").toStdString();
    EXPECT_EQ(vista.mostrato("Numero assi del veicolo non gestito| | "), !c.accettato) << testi;
    EXPECT_EQ(avviata, c.accettato) << testi;
    EXPECT_FALSE(p->PROVAPFRATTIVA);
    EXPECT_FALSE(p->PROVATERMINATA);
    if (c.accettato)
        return;
    EXPECT_EQ(line.count('S', 255), 0) << "no synchro";
    for (int k = 1; k <= 10; ++k)
        EXPECT_EQ(p->RISULTATIVEICOLO[k].PESOSX + p->RISULTATIVEICOLO[k].FRENOSX, 0) << k;
    // F4 of the refused test closes with no file.
    p->tastoCifra(4);
    EXPECT_FALSE(QFile::exists(home + "/REFERTO.PFR"));
}

INSTANTIATE_TEST_SUITE_P(
    Casi, AssiAutocarro,
    ::testing::Values(CasoAssi{"six axles with the parking brake on five: eleven records", 6, "12345", false},
                      CasoAssi{"six axles with the parking brake on one: within both", 6, "1", true},
                      CasoAssi{"seven axles with the parking brake on one: past the report's rows", 7, "1", false}));
