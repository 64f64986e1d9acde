// Whole roller tests against the simulated bench under the manual clock: the braking runs,
// the step flow with its summaries and roll-outs, and the final summary with its verdict.

#include "provafixtures.h"
#include "rigaconfigurazione.h"

#include "rollertest/provarulliuk.h"

#include "benchsim/pedalmeter.h"
#include "benchsim/pressuresensor.h"
#include "instruments/connectped.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <numbers>


class ProvaCompleta : public ProvaRulli {
protected:
    QElapsedTimer orologioReale;

    void SetUp() override
    {
        ProvaRulli::SetUp();
        orologioReale.start();
        autoIdraulicaConSoglie();
        operatore.suTesto = [this](const QString& a, const QString&, const QString&) { esceSeChiesto(a); };
    }

    // Milliseconds of the clock from each "Esecuzione Frenata" to the "Fine esecuzione
    // Frenata" after it, in the program log.
    QList<qint64> durateFrenate() const
    {
        QList<qint64> durate;
        qint64 inizio = -1;
        for (const QString& r : log("TARVISK.LOG").split("\n")) {
            // "hh.nn.ss.z" with the milliseconds written without leading zeros.
            const QStringList p = r.mid(11).section(';', 0, 0).split('.');
            if (p.size() != 4)
                continue;
            const qint64 t = ((p[0].toInt() * 60 + p[1].toInt()) * 60 + p[2].toInt()) * 1000LL + p[3].toInt();
            if (r.contains("; Esecuzione Frenata"))
                inizio = t;
            else if (r.contains("; Fine esecuzione Frenata") && inizio >= 0)
                durate << t - inizio;
        }
        return durate;
    }
    // Result files and charts in the work folder.
    QStringList fileRisultato() const
    {
        return QDir(cartella).entryList({"REFERTO*", "*.PFR", "*.PES", "*.SOS", "*.DER", "*.bmp", "*.pdf"}, QDir::Files);
    }

    // Esc on the first partial summary, or on the keys of an invalid braking; `nonValida`
    // (when given) tells whether those keys came.
    void escAlPrimoRiepilogo(bool* nonValida = nullptr)
    {
        operatore.suPulsanti = [this, nonValida](const std::array<QString, 4>& d) {
            const bool chiave = d == std::array<QString, 4>{"F1 - RIPETI", " ", " ", "F4 - USCITA"};
            if (nonValida)
                *nonValida = *nonValida || chiave;
            if (d[1] != QLatin1String("F2 - GRAFICO") && !chiave)
                return false;
            operatore.premiTra(100, 27);
            return true;
        };
    }

    // The four-wheel-drive car braked wheel by wheel, or a two-wheel-drive car of two axles
    // without a parking step whose sides brake up to 400 and 380 kg.
    void autoDueOQuattroRuote(bool quattro)
    {
        if (quattro) {
            auto4wdAPedale();
            return;
        }
        programma.VEICOLOINESAME.VEICOLO4WD = false;
        programma.STAZIONAMENTO = false;
        auto2Assi(5000);
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, rampa(kInizioFrenata, 400));
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, rampa(kInizioFrenata, 380));
    }

    // A car of two axles with the parking brake on axle 2; both sides brake up to
    // `piccoSX` / `piccoDX` kg, enough to lock the wheels.
    void autoConStazionamento(double piccoSX = 400, double piccoDX = 380)
    {
        programma.STAZIONAMENTO = true;
        programma.VEICOLOINESAME.FRENOSTAZ = QStringLiteral("2");
        programma.VEICOLOINESAME.AZIONAMENTOFRENOSTAZ = QStringLiteral("LEVA");
        auto2Assi(5000);
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, rampa(kInizioFrenata, piccoSX));
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, rampa(kInizioFrenata, piccoDX));
    }
};

TEST_F(ProvaCompleta, CarWithParkingBrakeOnTheRearAxle)
{
    autoConStazionamento();
    // The plate camera left its answer and image of the booking, the image's extension in
    // lower case as the camera program may write it.
    const QString camera = cartella + "/camera", uscita = cartella + "/uscita";
    QDir().mkpath(camera);
    QDir().mkpath(uscita);
    programma.PROTOCOLLO = QStringLiteral("PR0001");
    programma.MCTC_DIR_WEBCAM = camera;
    programma.MCTC_DIR_OUT_PFR = uscita;
    for (const char* nome : {"PR0001.fot", "PR0001.imm"}) {
        QFile f(camera + "/" + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(nome);
    }
    // Each valid braking leaves the measuring panel before its summary is shown.
    int riepiloghi = 0, misureSulRiepilogo = 0;
    QList<int> primiPianiAiRiepiloghi;   // the form's comings to the front as each summary opened
    operatore.suPulsanti = [&](const std::array<QString, 4>& d) {
        if (d[1] == QLatin1String("F2 - GRAFICO")) {
            ++riepiloghi;
            misureSulRiepilogo += operatore.visibile(TVISTAPROVARULLI::Pannello::MISURE) ? 1 : 0;
            primiPianiAiRiepiloghi << operatore.primiPianiSulRiepilogo;
        }
        return false;
    };
    prova->esegui();
    primiPianiAiRiepiloghi << operatore.primiPianiSulRiepilogo;
    operatore.suPulsanti = {};
    EXPECT_EQ(riepiloghi, 3);
    EXPECT_EQ(misureSulRiepilogo, 0);

    EXPECT_TRUE(prova->PROVATERMINATA);
    EXPECT_TRUE(prova->PROVAPFRATTIVA);
    EXPECT_EQ(prova->TOTPROVEDAFARE, 3);
    // The test's start time is the start-up's, in the first slot alone.
    EXPECT_GT(prova->RISULTATIVEICOLO[1].INIZIOMISURA, 0);
    for (int k = 2; k <= 3; ++k)
        EXPECT_EQ(prova->RISULTATIVEICOLO[k].INIZIOMISURA, 0) << k;
    // Service 1, roll-out, service 2, stay on the rollers, parking 2, roll-out.
    QStringList ordine;
    for (const QString& t : operatore.testi)
        if (t.startsWith("USCIRE DAI RULLI||") || t.startsWith("NON USCIRE DAI RULLI|"))
            if (ordine.isEmpty() || ordine.last() != t)
                ordine << t;
    EXPECT_EQ(ordine, QStringList({"USCIRE DAI RULLI||", "NON USCIRE DAI RULLI||", "USCIRE DAI RULLI||"}));
    EXPECT_EQ(veicolo->assiUsciti(), 2);
    // The accepted step moved both photo files to the output folder under their names.
    EXPECT_TRUE(QDir(camera).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(QDir(uscita).entryList(QDir::Files, QDir::Name), QStringList({"PR0001.fot", "PR0001.imm"}));
    QFile spostata(uscita + "/PR0001.imm");
    ASSERT_TRUE(spostata.open(QIODevice::ReadOnly));
    EXPECT_EQ(spostata.readAll(), QByteArray("PR0001.imm"));

    for (int passo = 1; passo <= 3; ++passo) {
        SCOPED_TRACE(passo);
        const TRISULTATIASSE& r = prova->RISULTATIVEICOLO[passo];
        EXPECT_GT(r.FRENOSX, 1500);
        EXPECT_GT(r.FRENODX, 1500);
        // The run stopped on the slip of a locking wheel, with its time stored.
        EXPECT_GT(r.TEMPOFRENATASX, 3000);
        EXPECT_EQ(r.TEMPOFRENATASX, r.TEMPOFRENATADX);
        EXPECT_GT(prova->lettureFreno.indiciLetture(passo), 10);
    }
    EXPECT_TRUE(prova->RISULTATIVEICOLO[3].STAZIONAMENTO || prova->piano.passoStazionamento(3));
    // The parking step took the masses of the service step before it.
    EXPECT_EQ(prova->RISULTATIVEICOLO[3].PESOSX, prova->RISULTATIVEICOLO[2].PESOSX);

    const TRIEPILOGOFINALE& f = prova->riepilogoFinale;
    ASSERT_TRUE(f.compilato);
    EXPECT_FALSE(f.autocarro);
    EXPECT_EQ(f.ESITOFINALE.testo, f.esito ? "TEST POSITIVO" : "TEST NEGATIVO");
    EXPECT_EQ(f.PESOTOTALEN.testo.toInt(),
              prova->RISULTATIVEICOLO[1].PESOSX + prova->RISULTATIVEICOLO[1].PESODX + prova->RISULTATIVEICOLO[2].PESOSX
                  + prova->RISULTATIVEICOLO[2].PESODX);
    EXPECT_TRUE(f.PANELSTAZ);
    EXPECT_EQ(f.FRENO_SXSTAZ.testo.toInt(), prova->RISULTATIVEICOLO[3].FRENOSX);
    EXPECT_EQ(operatore.pulsanti.last(), (std::array<QString, 4>{"F1 - RIPETI", "F2 - SALVA", "F3 - STAMPA", "F4 - USCITA"}));
    EXPECT_EQ(ultimaUscita(), 0);
    // Each step summary's wait brought the form to the front; this edition's roll-out waits
    // leave the windows as they are.
    ASSERT_EQ(primiPianiAiRiepiloghi.size(), 4);
    for (int i = 1; i < primiPianiAiRiepiloghi.size(); ++i)
        EXPECT_GT(primiPianiAiRiepiloghi[i], primiPianiAiRiepiloghi[i - 1]) << "summary " << i;
    EXPECT_EQ(operatore.primiPianiSulRiepilogo, operatore.primiPiani.size());
    if (HasFailure())
    {
        for (const auto& e : board1.storiaUscite())
            std::printf("uscita %lld %d\n", static_cast<long long>(e.atMs), int(e.byte));
        const QStringList z = log("zorpo.log").split("\n");
        for (const QString& r : z)
            if (r.contains("Rullino SX"))
                std::printf("%s\n", qPrintable(r));
    }
    RecordProperty("wall_ms", int(orologioReale.elapsed()));
    std::printf("car test: %lld ms wall, %lld ms bench\n", static_cast<long long>(orologioReale.elapsed()),
                static_cast<long long>(clk.nowMs()));
}

TEST_F(ProvaCompleta, BrakingWithoutSlipEndsOnTime)
{
    // Forces below the grip: no wheel locks, the car run ends after 60 s, no time stored.
    programma.STAZIONAMENTO = false;
    auto2Assi(5000);
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, rampa(kInizioFrenata, 150));
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, rampa(kInizioFrenata, 150));
    prova->esegui();
    EXPECT_TRUE(prova->PROVATERMINATA);
    for (int passo = 1; passo <= 2; ++passo) {
        const TRISULTATIASSE& r = prova->RISULTATIVEICOLO[passo];
        EXPECT_EQ(r.TEMPOFRENATASX, 0);
        // The braking force and the rolling resistance.
        EXPECT_NEAR(r.FRENOSX, (150 + 12) * 9.81, 30);
        // A minute of cycles fills the step's store to its bound and no further.
        EXPECT_EQ(prova->lettureFreno.indiciLetture(passo), CAMPIONIPERSERIE + 1);
        EXPECT_GT(prova->lettureFreno.valore(passo, 1, CAMPIONIPERSERIE), 0);
    }
    EXPECT_TRUE(log("error.log").contains("RAGGIUNTA TEMPO MASSIMO"));
}

// A four-wheel-drive car's run has no time limit: braked below the grip, its left run goes
// on past the minute that ends an ordinary car's run ("FUORI TEMPO MASSIMO"), until Esc.
TEST_F(ProvaCompleta, FourWheelDriveRunHasNoTimeLimit)
{
    for (const bool quattro : {false, true}) {
        SCOPED_TRACE(quattro);
        programma.VEICOLOINESAME.VEICOLO4WD = quattro;
        programma.STAZIONAMENTO = false;
        auto2Assi(5000);
        benchsim::PedaleSim debole;
        debole.pedaleN = rampa(kInizioFrenata, 150);
        veicolo->pedale(1, {debole});
        nuovaProva();
        operatore.avvisi.clear();
        qint64 inizio = -1, esc = -1;
        operatore.suAvviso = [&](const QString& t) {
            if (t != QLatin1String("FRENARE GRADUALMENTE") || inizio >= 0)
                return;
            inizio = clk.nowMs();
            clk.scheduleIn(90000, [&] {
                esc = clk.nowMs();
                operatore.premi(27);
            });
        };
        prova->esegui();
        ASSERT_GE(inizio, 0);
        EXPECT_EQ(operatore.avvisi.contains("FUORI TEMPO MASSIMO"), !quattro);
        if (quattro) {
            // Still braking at Esc: the motors stopped then, and no sooner.
            ASSERT_GE(esc, 0);
            EXPECT_GE(board1.storiaUscite().last().atMs, esc);
            EXPECT_FALSE(log("error.log").contains("RAGGIUNTA TEMPO MASSIMO"));
        } else {
            EXPECT_GE(operatore.tempoAvviso("FUORI TEMPO MASSIMO") - inizio, 60000);
            EXPECT_LT(operatore.tempoAvviso("FUORI TEMPO MASSIMO") - inizio, 61000);
        }
        operatore.suAvviso = {};
        veicolo.reset();
        QFile::remove(cartella + "/error.log");
    }
    programma.VEICOLOINESAME.VEICOLO4WD = false;
}

// In each run of a four-wheel-drive axle the wheel the run does not read turns backwards with
// its rolling resistance: that is no braking. The run waits for the driver with its countdown
// running (the 60 s from the step's measurement), and each wheel's parasitic force is its
// rolling resistance, from its own run. The right run keeps the left wheel's maximum on the
// dial.
TEST_F(ProvaCompleta, FourWheelDriveRunWaitsForTheDriver)
{
    auto4wdAPedale();
    // A second after each run's prompt, before the driver brakes (10 s after the motors
    // started): whether braking is present, the countdown and the dial.
    QList<bool> frenando;
    QStringList secondi, secondiAttesi;
    QList<double> quadrante;
    operatore.suAvviso = [&](const QString& t) {
        if (t == QLatin1String("FRENARE GRADUALMENTE"))
            clk.scheduleIn(1000, [&] {
                frenando << prova->startFrenata;
                secondi << operatore.secondi;
                // The seconds left when the countdown last changed.
                const qint64 mostrato = operatore.secondiNelTempo.last().second;
                secondiAttesi << QString::number(60 - (mostrato - prova->iniziomem) / 1000) + " s";
                quadrante << operatore.quadrante;
            });
    };
    prova->esegui();
    operatore.suAvviso = {};
    ASSERT_TRUE(prova->PROVATERMINATA);
    ASSERT_EQ(frenando.size(), 4);
    for (qsizetype i = 0; i < frenando.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(frenando[i]);
        EXPECT_EQ(secondi[i], secondiAttesi[i]);
        EXPECT_NE(secondi[i], QStringLiteral("0 s"));
    }
    for (int passo = 1; passo <= 2; ++passo) {
        SCOPED_TRACE(passo);
        // The left run's dial follows the left wheel; the right run's shows the left maximum.
        EXPECT_NEAR(quadrante[2 * passo - 2], 12 * 9.81, 3);
        EXPECT_GT(prova->RISULTATIVEICOLO[passo].FRENOSX, 1000);
        EXPECT_NEAR(quadrante[2 * passo - 1], prova->RISULTATIVEICOLO[passo].FRENOSX, 1);
        EXPECT_NEAR(prova->RISULTATIVEICOLO[passo].FORZAPARASSITASX, 12 * 9.81, 3);
        EXPECT_NEAR(prova->RISULTATIVEICOLO[passo].FORZAPARASSITADX, 12 * 9.81, 3);
    }
    // The merge of each axle's two runs wrote its curves into the braking log of the work
    // folder, every line as that log writes its lines ("ddmmyyyy hhnnss : " and the text).
    const QStringList righeLog = log("letturafrenata.log").split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    static const QRegularExpression formato(QStringLiteral("^\\d{8} \\d{6} : \\S"));
    for (const QString& r : righeLog)
        EXPECT_TRUE(formato.match(r).hasMatch()) << r.toStdString();
    EXPECT_EQ(righeLog.filter(QStringLiteral(" : ped4wd_dx:")).size(), 2);
    EXPECT_GT(righeLog.filter(QStringLiteral(" : frenosx:")).size(), 10);
    EXPECT_GT(righeLog.filter(QStringLiteral(" : PedDx:")).size(), 10);
}

// The parking step's braking run (the last step, right after the idle speed) while the driver
// has not braked yet: its countdown runs from the whole limit at the call, the seconds left
// of the 60 s, and never reads "0 s".
TEST_F(ProvaCompleta, ParkingCountdownRunsFromTheCallBeforeTheDriverBrakes)
{
    autoConStazionamento();
    QList<qint64> chiamate;
    operatore.suAvviso = [&](const QString& t) {
        if (t == QLatin1String("FRENARE GRADUALMENTE"))
            chiamate << clk.nowMs();
    };
    prova->esegui();
    operatore.suAvviso = {};
    ASSERT_TRUE(prova->PROVATERMINATA);
    ASSERT_EQ(chiamate.size(), 3);
    const qint64 chiamata = chiamate.last();
    // The driver brakes seconds after the call.
    ASSERT_GT(prova->time1, chiamata + 2000);
    QStringList mostrati;
    for (const auto& [testo, ms] : operatore.secondiNelTempo) {
        if (ms < chiamata || ms >= prova->time1)
            continue;
        SCOPED_TRACE(testing::Message() << testo.toStdString() << " at " << ms - chiamata << " ms");
        EXPECT_NE(testo, QStringLiteral("0 s"));
        EXPECT_EQ(testo, QString::number(60 - (ms - prova->iniziomem) / 1000) + " s");
        mostrati << testo;
    }
    ASSERT_FALSE(mostrati.isEmpty());
    EXPECT_EQ(mostrati.first(), QStringLiteral("60 s"));
    EXPECT_GT(mostrati.size(), 1);
}

// The live force of a side: the first block of three readings of a run shows its own mean,
// every later block the mean of itself and the block before it, whatever that one read. A
// brake applied at once on rollers that read nothing before shows half a block first.
TEST_F(ProvaCompleta, LiveForceIsTheMeanOfTwoBlocksOfThreeReadings)
{
    programma.STAZIONAMENTO = false;
    benchsim::VeicoloConfig c;
    c.assi = {{400, 400}, {300, 300}};
    c.resistenzaKg = 0;   // the cells read 0 until the brake is applied
    veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(line, board1, c);
    veicolo->arrivaAlle(clk.nowMs() + 5000);
    // 200 kg at once, held 2 s, then up to the lock.
    constexpr double kg = 200;
    const benchsim::Curve curva{{0, 0}, {kInizioFrenata, 0}, {kInizioFrenata + 1, kg}, {kInizioFrenata + 2000, kg},
                                {kInizioFrenata + 5000, 400}};
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, curva);
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, curva);
    escAlPrimoRiepilogo();
    prova->esegui();

    // The left labels of the first run, from its prompt.
    QStringList sx;
    bool inCorsa = false;
    for (const QString& e : operatore.storiaForze) {
        if (e == QLatin1String("!FRENARE GRADUALMENTE"))
            inCorsa = true;
        else if (inCorsa && e.startsWith('!'))
            break;
        else if (inCorsa && e.startsWith(QLatin1String("SX:")) && e != QLatin1String("SX:0"))
            sx << e.mid(3);
    }
    ASSERT_GE(sx.size(), 2);
    // The first block with the brake (mean m) follows blocks of 0: it shows m / 2, the next
    // block (all at F) (m + F) / 2.
    const double F = kg * 9.81;
    const double m = 2 * sx[1].toDouble() - F;
    EXPECT_GT(m, 0);
    EXPECT_NEAR(sx[0].toDouble(), m / 2, 2);
}

TEST_F(ProvaCompleta, EscInEveryPhaseClosesTheForm)
{
    // Each phase by its prompt (or, for the partial summary, by its key row), and the
    // braking run 4 s after the parasitic forces began. Esc inside a step interrupts it
    // ("PROVA INTERROTTA", F1 repeats, F4 ends), and the operator's Esc there leaves; Esc
    // in the start-up, on a summary or in a roll-out ends the test at once. The charts of
    // the steps advanced before Esc, and of the step whose summary Esc left, stay in the work
    // folder (the next start-up deletes them). Esc on a summary rolls nothing out: on a
    // bench with an ejector the ejector is not raised.
    struct Fase {
        QString testo;
        qint64 ritardo;
        bool interrotto;
        QStringList immagini = {};
        bool espulsore = false;
    };
    const QStringList asse1 = {"grafico1_1_asse.bmp", "grafico2_1_asse.bmp"};
    const QStringList assi12 = asse1 + QStringList{"grafico1_2_asse.bmp", "grafico2_2_asse.bmp"};
    const Fase fasi[] = {{"AZZERAMENTO SENSORI", 30, false},      {"SALIRE SUI RULLI", 30, true},
                         {"MASSA ASSE VEICOLO", 30, true},        {"PARTENZA MOTORI", 30, true},
                         {"MISURA VELOCITA' A VUOTO", 30, true},  {"MISURA FORZE PARASSITE", 30, true},
                         {"MISURA FORZE PARASSITE", 4000, true},  {"F2 - GRAFICO", 30, false, asse1, true},
                         {"NON USCIRE DAI RULLI", 30, false, assi12}, {"USCIRE DAI RULLI", 30, false, asse1}};
    for (const Fase& fase : fasi) {
        SCOPED_TRACE(fase.testo.toStdString() + " " + std::to_string(fase.ritardo));
        autoConStazionamento();
        programma.FLAG_ESPULSORE = fase.espulsore;
        nuovaProva();
        operatore.testi.clear();
        operatore.chiusure = 0;
        bool premuto = false;
        qint64 esc = -1;
        const auto premi = [&] {
            premuto = true;
            clk.scheduleIn(fase.ritardo, [&] {
                esc = clk.nowMs();
                operatore.premi(27);
            });
        };
        operatore.suTesto = [&](const QString& a, const QString& b, const QString&) {
            esceSeChiesto(a);
            if (!premuto && (a == fase.testo || b == fase.testo))
                premi();
        };
        operatore.suPulsanti = [&](const std::array<QString, 4>& d) {
            if (premuto || d[1] != fase.testo)
                return false;
            premi();
            return true;
        };
        operatore.avvisi.clear();
        prova->esegui();
        ASSERT_TRUE(premuto);
        EXPECT_EQ(operatore.avvisi.contains("PROVA INTERROTTA"), fase.interrotto);
        EXPECT_FALSE(prova->PROVATERMINATA);
        EXPECT_FALSE(prova->PROVAPFRATTIVA);
        EXPECT_EQ(operatore.chiusure, 1);
        // The motors stopped and nothing was written but the logs and the advanced steps'
        // charts.
        EXPECT_EQ(ultimaUscita(), 0);
        for (const benchsim::UsciteEvento& u : board1.storiaUscite())
            EXPECT_FALSE(u.atMs >= esc && (u.byte & 128) != 0) << "ejector up at " << u.atMs;
        QStringList attesi = fase.immagini;
        attesi.sort();
        EXPECT_EQ(fileRisultato(), attesi);
        EXPECT_FALSE(prova->riepilogoFinale.compilato);
        operatore.suTesto = {};
        operatore.suPulsanti = {};
        programma.FLAG_ESPULSORE = false;
        veicolo.reset();
    }
}

TEST_F(ProvaCompleta, StartUpDeletesThePicturesOfAStoppedTest)
{
    // Esc while the first axle rolls out: the form closes, the charts of that axle stay in
    // the work folder. The next test's start-up deletes every picture of the folder before
    // it connects to the bench.
    autoConStazionamento();
    bool premuto = false;
    operatore.suTesto = [&](const QString& a, const QString&, const QString&) {
        esceSeChiesto(a);
        if (!premuto && a == QLatin1String("USCIRE DAI RULLI")) {
            premuto = true;
            clk.scheduleIn(30, [this] { operatore.premi(27); });
        }
    };
    prova->esegui();
    ASSERT_TRUE(premuto);
    EXPECT_FALSE(prova->PROVATERMINATA);
    EXPECT_EQ(operatore.chiusure, 1);
    const QStringList immagini = {"grafico1_1_asse.bmp", "grafico2_1_asse.bmp"};
    EXPECT_EQ(QDir(cartella).entryList({"*.bmp"}, QDir::Files), immagini);
    QFile altro(cartella + "/logo.bmp");
    ASSERT_TRUE(altro.open(QIODevice::WriteOnly));
    altro.close();

    veicolo.reset();
    autoConStazionamento();
    nuovaProva();
    QStringList alCollegamento = {"-"};
    operatore.suTesto = [&](const QString& a, const QString&, const QString&) {
        if (a == QLatin1String("ATTESA COLLEGAMENTO") && alCollegamento == QStringList{"-"}) {
            alCollegamento = QDir(cartella).entryList({"*.bmp"}, QDir::Files);
            clk.scheduleIn(30, [this] { operatore.premi(27); });
        }
    };
    prova->esegui();
    operatore.suTesto = {};
    EXPECT_EQ(alCollegamento, QStringList());
}

// Esc inside a step stops the motors and interrupts it: "PROVA INTERROTTA" with F1 (repeat)
// and F4 (end). F1 repeats the step, weighing it again when Esc came before its masses were
// known, and the test then runs to its final summary, which stays on screen for the keys
// (the close Esc asked for no longer stands). F4 ends the test and closes the form.
TEST_F(ProvaCompleta, EscDuringAStepOffersItsRepeat)
{
    struct Caso {
        const char* nome;
        QString fase;         // Esc 30 ms after the first prompt of the second axle naming it
        int tasto;            // then, on the interrupted step's keys
        bool terminata;
    };
    const Caso casi[] = {
        {"F1 during the parasitic forces", "MISURA FORZE PARASSITE", 1, true},
        {"F1 before the weighing", "SALIRE SUI RULLI", 1, true},
        {"F4", "MISURA FORZE PARASSITE", 4, false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        autoConStazionamento();
        nuovaProva();
        operatore.testi.clear();
        operatore.avvisi.clear();
        operatore.chiusure = 0;
        operatore.chiusuraChiesta = false;
        operatore.escPremuto = false;
        bool secondoAsse = false, premuto = false, interrotto = false;
        int pesatureAsse2 = 0;
        qint64 esc = -1;
        operatore.suTesto = [&](const QString& a, const QString& b, const QString&) {
            esceSeChiesto(a);
            secondoAsse = secondoAsse || prova->PROVAINCORSO == 2;
            if (!secondoAsse)
                return;
            if (b == QLatin1String("MASSA ASSE VEICOLO") || a == QLatin1String("MASSA ASSE VEICOLO"))
                ++pesatureAsse2;
            if (!premuto && (a == c.fase || b == c.fase)) {
                premuto = true;
                clk.scheduleIn(30, [&] {
                    esc = clk.nowMs();
                    operatore.premi(27);
                });
            }
        };
        operatore.suPulsanti = [&](const std::array<QString, 4>& d) {
            if (d != std::array<QString, 4>{"F1 - RIPETI", "", "", "F4 - USCITA"})
                return false;
            interrotto = true;
            // The motors got their stop at Esc.
            EXPECT_EQ(ultimaUscita(), 0);
            EXPECT_EQ(operatore.avvisi.last(), "PROVA INTERROTTA");
            operatore.premiTra(500, c.tasto);
            return true;
        };
        prova->esegui();
        ASSERT_TRUE(premuto);
        EXPECT_TRUE(interrotto);
        EXPECT_GE(board1.storiaUscite().last().atMs, esc);
        EXPECT_EQ(prova->PROVATERMINATA, c.terminata);
        if (c.terminata) {
            // The repeated step and the rest ran: the final summary, the form open.
            EXPECT_TRUE(prova->riepilogoFinale.compilato);
            EXPECT_FALSE(operatore.chiusuraChiesta);
            EXPECT_TRUE(prova->PROVAPFRATTIVA);
            EXPECT_GT(prova->RISULTATIVEICOLO[2].PESOSX, 0);
            EXPECT_GT(prova->RISULTATIVEICOLO[2].FRENOSX, 0);
            // The second axle was weighed (after the repeat, when Esc came before that).
            EXPECT_GT(pesatureAsse2, 0);
        } else {
            EXPECT_FALSE(prova->PROVAPFRATTIVA);
            EXPECT_TRUE(operatore.chiusuraChiesta);
        }
        operatore.suTesto = {};
        operatore.suPulsanti = {};
        veicolo.reset();
    }
}

TEST_F(ProvaCompleta, RegularStepAdvancesAfterFourSecondsUnlessManual)
{
    // The operator answers every key row 10 s after it appears; the partial summary of a
    // regular step does not wait for that unless the advance is manual.
    for (const bool manuale : {false, true}) {
        SCOPED_TRACE(manuale);
        autoConStazionamento();
        nuovaProva();
        QFile::remove(cartella + "/error.log");
        servizi.CONFIGURAZIONE.AVANZAMENTOMANUALE = manuale;
        operatore.avantiDaSolo = false;
        operatore.ritardoMs = 10000;
        operatore.tasti = {3, 3};
        operatore.suTesto = [this](const QString& a, const QString&, const QString&) {
            if (a == QLatin1String("USCIRE DAI RULLI"))
                operatore.premi(27);
        };
        prova->esegui();
        // From the step's judgement to the F3 that closed its summary.
        const QStringList righe = log("error.log").split("\n");
        qint64 giudizio = -1, avanti = -1;
        const auto ms = [](const QString& riga) {
            const QTime t = QTime::fromString(riga.mid(11).section(';', 0, 0), "hh.mm.ss.z");
            return qint64(t.msecsSinceStartOfDay());
        };
        for (const QString& r : righe) {
            if (r.contains("FRENATA VALIDA") && giudizio < 0)
                giudizio = ms(r);
            else if (giudizio >= 0 && r.contains("PREMUTO TASTO F3") && avanti < 0)
                avanti = ms(r);
        }
        ASSERT_GE(giudizio, 0);
        ASSERT_GE(avanti, 0);
        EXPECT_NEAR(double(avanti - giudizio), manuale ? 10000 : 4000, 60);
        operatore.suTesto = {};
        veicolo.reset();
    }
}

TEST_F(ProvaCompleta, FourWheelDriveCarRunsEachAxleWheelByWheel)
{
    // The driver brakes with the pedal in each of the two runs of an axle.
    auto4wdAPedale();
    prova->esegui();
    EXPECT_TRUE(prova->PROVATERMINATA);
    EXPECT_EQ(prova->TOTPROVEDAFARE, 4);
    // The left run of each axle is followed by its right run without leaving the rollers.
    EXPECT_EQ(operatore.conta("NON USCIRE DAI RULLI"), 2);
    EXPECT_EQ(veicolo->assiUsciti(), 2);
    for (int passo = 1; passo <= 2; ++passo) {
        SCOPED_TRACE(passo);
        EXPECT_GT(prova->RISULTATIVEICOLO[passo].FRENOSX, 1500);
        EXPECT_GT(prova->RISULTATIVEICOLO[passo].FRENODX, 1500);
    }
    EXPECT_TRUE(prova->riepilogoFinale.compilato);
    EXPECT_EQ(ultimaUscita(), 0);
    if (HasFailure())
        std::printf("%s\n", qPrintable(log("error.log")));
}

// The live force labels through the braking runs of a whole test: both read 0 when a run
// starts; in a four-wheel-drive axle's runs the wheel not braked keeps 0 all through the
// run, and after the right run the left label shows the left wheel's maximum again.
TEST_F(ProvaCompleta, ForceLabelsThroughTheBrakingRuns)
{
    struct Corsa {
        QString sxInizio, dxInizio;   // when "FRENARE GRADUALMENTE" is shown
        QStringList sx, dx;           // while braking, up to the stop
        QString sxFine, dxFine;       // as the run closes
    };
    for (const bool quattro : {false, true}) {
        SCOPED_TRACE(quattro ? "4wd" : "2wd");
        nuovaProva();
        operatore.storiaForze.clear();
        autoDueOQuattroRuote(quattro);
        // The labels as the prompt of each run comes.
        QList<std::pair<QString, QString>> inizi;
        operatore.suAvviso = [&](const QString& t) {
            if (t == QLatin1String("FRENARE GRADUALMENTE"))
                inizi.append({operatore.etichettaSX, operatore.etichettaDX});
        };
        prova->esegui();
        operatore.suAvviso = {};
        ASSERT_TRUE(prova->PROVATERMINATA);

        QList<Corsa> corse;
        enum { Fuori, Frena, Chiude } stato = Fuori;
        for (const QString& e : operatore.storiaForze) {
            if (e.startsWith('!')) {
                const QString riga = e.mid(1);
                if (riga == QLatin1String("FRENARE GRADUALMENTE")) {
                    corse.append(Corsa{});
                    stato = Frena;
                } else if (stato == Frena && !riga.isEmpty()) {
                    stato = Chiude;
                } else if (riga.isEmpty()) {
                    stato = Fuori;
                }
                continue;
            }
            if (stato == Fuori || e.startsWith(QLatin1String("CMD:")))
                continue;
            Corsa& c = corse.last();
            const QString testo = e.mid(3);
            if (stato == Frena)
                (e.startsWith("SX:") ? c.sx : c.dx) << testo;
            else
                (e.startsWith("SX:") ? c.sxFine : c.dxFine) = testo;
        }
        ASSERT_EQ(corse.size(), quattro ? 4 : 2);
        ASSERT_EQ(inizi.size(), corse.size());
        for (qsizetype i = 0; i < corse.size(); ++i) {
            SCOPED_TRACE(i);
            const Corsa& c = corse[i];
            EXPECT_EQ(inizi[i].first.toStdString(), "0");
            EXPECT_EQ(inizi[i].second.toStdString(), "0");
            const bool sinistra = !quattro || i % 2 == 0;
            const bool destra = !quattro || i % 2 == 1;
            // The wheel not braked in this run keeps 0.
            for (const QString& t : sinistra ? QStringList{} : c.sx)
                EXPECT_EQ(t.toStdString(), "0");
            for (const QString& t : destra ? QStringList{} : c.dx)
                EXPECT_EQ(t.toStdString(), "0");
            if (sinistra) {
                EXPECT_GT(c.sxFine.toInt(), 1500);
            } else {
                // The right run of a four-wheel-drive axle closes with the left maximum beside it.
                EXPECT_EQ(c.sxFine, corse[i - 1].sxFine);
            }
            if (destra) {
                EXPECT_GT(c.dxFine.toInt(), 1500);
            }
        }
        veicolo.reset();
    }
}

// The force dial's section spans the two forces, judged by the step's imbalance limit: while
// a two-wheel run brakes between the two display forces, and as the run closes between the
// two maxima (in newton on a car bench). A four-wheel-drive axle's runs judge no section:
// its right run shows "-" and leaves the section as it was.
TEST_F(ProvaCompleta, DialSectionSpansTheTwoForces)
{
    for (const bool quattro : {false, true}) {
        SCOPED_TRACE(quattro ? "4wd" : "2wd");
        nuovaProva();
        autoDueOQuattroRuote(quattro);
        operatore.giudiziDissimetria.clear();
        operatore.sezione = {0, 0};
        // The section when each run stops, and when its closing clears the message line; the
        // judgements made while the runs braked.
        QList<std::pair<double, double>> fermate;
        QList<std::pair<std::pair<double, double>, std::pair<double, double>>> chiusure;   // section, maxima
        QList<std::pair<QString, std::optional<bool>>> giudiziInCorsa;
        qsizetype inizioCorsa = -1;
        bool fermata = false;
        operatore.suAvviso = [&](const QString& t) {
            if (t == QLatin1String("FRENARE GRADUALMENTE")) {
                fermata = false;
                inizioCorsa = operatore.giudiziDissimetria.size();
            } else if (t.startsWith(QLatin1String("RAGGIUNTO"))) {
                fermata = true;
                fermate << operatore.sezione;
                if (inizioCorsa >= 0)
                    giudiziInCorsa << operatore.giudiziDissimetria.mid(inizioCorsa);
                inizioCorsa = -1;
            } else if (t.isEmpty() && fermata) {
                fermata = false;
                chiusure.append({operatore.sezione, {prova->maxFrenoSX, prova->maxFrenoDX}});
            }
        };
        prova->esegui();
        operatore.suAvviso = {};
        ASSERT_TRUE(prova->PROVATERMINATA);
        if (!quattro) {
            ASSERT_EQ(fermate.size(), 2);
            ASSERT_EQ(chiusure.size(), 2);
            for (qsizetype i = 0; i < 2; ++i) {
                SCOPED_TRACE(i);
                // Live: both display forces well into the braking, neither above its maximum.
                EXPECT_GT(fermate[i].first, 1500);
                EXPECT_GT(fermate[i].second, 1500);
                EXPECT_LE(fermate[i].first, chiusure[i].second.first);
                EXPECT_LE(fermate[i].second, chiusure[i].second.second);
                EXPECT_EQ(chiusure[i].first, chiusure[i].second);
            }
            ASSERT_FALSE(giudiziInCorsa.isEmpty());
            for (const auto& [testo, entro] : giudiziInCorsa)
                EXPECT_TRUE(entro.has_value()) << testo.toStdString();
        } else {
            EXPECT_EQ(operatore.sezione, (std::pair<double, double>{0, 0}));
            ASSERT_FALSE(giudiziInCorsa.isEmpty());
            for (const auto& [testo, entro] : giudiziInCorsa) {
                EXPECT_EQ(testo, "-");
                EXPECT_FALSE(entro.has_value());
            }
        }
        veicolo.reset();
    }
}

TEST_F(ProvaCompleta, MotorcycleOnTheLeftRollers)
{
    VEICOLO& v = programma.VEICOLOINESAME;
    v.NRUOTE = 2;
    v.TIPOVEICOLO = "MOTOVEICOLO";
    v.FRENOSERVIZIO = "LEVA1_PEDALE1";
    // The masses are read again after each run: the whole axle on the left side.
    programma.FLAG_OMOLOGAZIONE = true;
    motoSuiRulli();
    prova->esegui();
    EXPECT_TRUE(prova->PROVATERMINATA);
    EXPECT_FALSE(prova->latoDX);
    for (int passo = 1; passo <= 2; ++passo) {
        SCOPED_TRACE(passo);
        EXPECT_GT(prova->RISULTATIVEICOLO[passo].FRENOSX, 700);
        EXPECT_EQ(prova->RISULTATIVEICOLO[passo].FRENODX, 0);
        EXPECT_NEAR(prova->RISULTATIVEICOLO[passo].PESODINSX, (passo == 1 ? 120 : 150) * 9.81, 15);
    }
    // Only a truck bench names its dynamic masses in the trace.
    EXPECT_FALSE(log("error.log").contains("Lettura PESO dinamico"));
    const TRIEPILOGOFINALE& f = prova->riepilogoFinale;
    ASSERT_TRUE(f.compilato);
    EXPECT_TRUE(f.FRENO_DISS1.vuota());
    EXPECT_EQ(f.immagineVeicolo, "MOTOALTO.BMP");
}

TEST_F(ProvaCompleta, RepeatOfAFourWheelDriveStepAsksWhichRun)
{
    programma.VEICOLOINESAME.VEICOLO4WD = true;
    programma.STAZIONAMENTO = false;
    auto2Assi(5000);
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, rampa(kInizioFrenata, 400));
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, rampa(kInizioFrenata, 380));
    // Left run, right run, F1 on the summary, then "F2 - LATO DX".
    operatore.tasti = {3, 3, 1, 2};
    prova->esegui();
    EXPECT_EQ(operatore.conta("ATTENZIONE|SELEZIONA PROVA DA RIPETERE|"), 1);
    EXPECT_TRUE(operatore.pulsanti.contains(std::array<QString, 4>{"F1 - INTERO ASSE", "F2 - LATO DX", "", ""}));
    EXPECT_EQ(righe("error.log", "RIPETIZIONE LATO DX 4WD"), 1);
    // The repeated right run did not weigh again and the test still ran to its end.
    EXPECT_EQ(righe("error.log", "PESATURA COMPLETATA"), 2);
    EXPECT_TRUE(prova->PROVATERMINATA);
    EXPECT_GT(prova->RISULTATIVEICOLO[1].FRENODX, 1500);
}

TEST_F(ProvaCompleta, SlipEqualToTheLimitStopsTheRun)
{
    // The sensing roll of the left wheel turns at a set share of its roller once the
    // driver brakes; with the limit at 50 % a roll at half speed stops the run on its
    // slip, one at 50.5 % of the speed leaves the run to its time limit of 60 s. The
    // rollers turn at a speed whose sensing-roll frequency halves exactly.
    // The limit as the configuration row holds it.
    const TCONFIGPROVA riga = configurazioneDallaRiga({{"NUMPORTA", 5}, {"TIPOPEDOMETRO", 0}, {"SLITTAMENTO", 50}});
    struct Caso {
        double fattore;
        bool ferma;
    };
    for (const Caso c : {Caso{0.5, true}, Caso{0.505, false}}) {
        SCOPED_TRACE(c.fattore);
        nuovaProva();
        QFile::remove(cartella + "/TARVISK.LOG");
        servizi.CONFIGURAZIONE = riga;
        board1.config().velocitaRulliKmh = 80.0 / 4.0 * std::numbers::pi * 0.05 * 3.6;   // 80.0 Hz on the sensing roll
        programma.STAZIONAMENTO = false;
        auto2Assi(5000);
        veicolo->rullinoRallentato(1, benchsim::EventoSim::MotoriAccesi, kInizioFrenata, c.fattore);
        escAlPrimoRiepilogo();
        prova->esegui();
        const TRISULTATIASSE& r = prova->RISULTATIVEICOLO[1];
        EXPECT_EQ(r.TEMPOFRENATASX > 0, c.ferma);
        EXPECT_EQ(r.TEMPOFRENATADX, r.TEMPOFRENATASX);
        const QList<qint64> durate = durateFrenate();
        ASSERT_EQ(durate.size(), 1);
        if (c.ferma) {
            EXPECT_LT(durate[0], 10000);
        } else {
            EXPECT_GE(durate[0], 60000);
            EXPECT_LT(durate[0], 60500);
        }
        operatore.suPulsanti = {};
        veicolo.reset();
    }
}

TEST_F(ProvaCompleta, AnyFailedImbalanceGivesANegativeTest)
{
    // The pedal brakes both wheels of each axle; an uneven brake leaves the right wheel
    // of the rear axle at 40 % of the left one. A failed step waits for F3.
    struct Caso {
        double destroAsse2;
        const char* esito;
    };
    for (const Caso c : {Caso{1.0, "TEST POSITIVO"}, Caso{0.4, "TEST NEGATIVO"}}) {
        SCOPED_TRACE(c.esito);
        nuovaProva();
        programma.STAZIONAMENTO = true;
        programma.VEICOLOINESAME.FRENOSTAZ = QStringLiteral("2");
        programma.VEICOLOINESAME.AZIONAMENTOFRENOSTAZ = QStringLiteral("LEVA");
        auto2Assi(5000);
        benchsim::PedaleSim pedale;
        pedale.pedaleN = benchsim::Curve{{0, 0}, {kInizioFrenata, 0}, {kInizioFrenata + 4000, 400}};
        benchsim::PedaleSim storto = pedale;
        storto.destro = c.destroAsse2;
        benchsim::PedaleSim leva = pedale;
        veicolo->pedale(1, {pedale});
        veicolo->pedale(2, {storto, leva});
        prova->esegui();
        ASSERT_TRUE(prova->PROVATERMINATA);
        const TRIEPILOGOFINALE& f = prova->riepilogoFinale;
        ASSERT_TRUE(f.compilato);
        EXPECT_EQ(f.ESITOFINALE.testo, c.esito);
        EXPECT_EQ(prova->RISULTATIVEICOLO[2].FRENODISS > programma.SOGLIADISSSERVIZIO, c.destroAsse2 < 1);
        // The brake force rose with the pedal until the wheel slipped near its adhesion limit.
        EXPECT_GT(prova->RISULTATIVEICOLO[1].FRENOSX, (0.9 * 0.8 * 400 + 12) * 9.81);
        EXPECT_LE(prova->RISULTATIVEICOLO[1].FRENOSX, (0.8 * 400 + 12) * 9.81 + 10);
        veicolo.reset();
    }
}

// ---- a three-axle truck on a truck bench with one board per side ----

class ProvaAutocarro : public ProvaCompleta {
protected:
    benchsim::PressureSensor sensori;
    std::unique_ptr<benchsim::InProcessLine> lineaSensori;
    bool pedaleVerificato = false;

    void stampaSeFallito()
    {
        if (!HasFailure())
            return;
        const qsizetype n = operatore.testi.size();
        for (qsizetype i = std::max<qsizetype>(0, n - 30); i < n; ++i)
            std::printf("%s\n", qPrintable(operatore.testi[i]));
        std::printf("%s\n", qPrintable(log("error.log").right(3000)));
    }

    void SetUp() override
    {
        ProvaCompleta::SetUp();
        programma.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
        programma.TIPOSCHEDA = 1;
        programma.PESE_SEPARATE = true;
        programma.FLAG_FORZE_ESTRAPOLATE = true;
        programma.STAZIONAMENTO = true;
        programma.SOGLIAEFFSERVIZIO = 50;
        programma.SOGLIAEFFFRENOSTAZ = 16;
        VEICOLO& v = programma.VEICOLOINESAME;
        v.CATEGORIA = QStringLiteral("AUTOCARRO");
        v.TIPOVEICOLO = QStringLiteral("PESANTE");
        v.NRUOTE = 4;
        v.NUMASSI = 3;
        v.IMPIANTOFRENOSERVIZIO = QStringLiteral("PNEUMATICO");
        v.PRESSIONEDISTRIBUTORE = 600;
        v.CONVERSIONEARIAOLIOANT = 1;
        v.CONVERSIONEARIAOLIOPOST = 1;
        v.REGOLATOREVUOTOCARICO = 1;
        v.FRENOSTAZ = QStringLiteral("3");
        v.AZIONAMENTOFRENOSTAZ = QStringLiteral("MANO");
        scheda->flagTaraturaZero = true;
        // Each board weighs on both inputs; the left board's brake cells give both sides
        // of the stream, the right board's right cell is read by the zero check.
        for (benchsim::ControllerBoard* b : {&board1, &board2}) {
            b->config().gruppoA[1].quantity = benchsim::quantity::pesoSX;
            b->config().gruppoA[2].quantity = benchsim::quantity::pesoDX;
        }
        // The line pressure from the pedal, on its own serial line.
        sensori.setScenario(&line.scenario());
        sensori.startReadings(20);
        lineaSensori = std::make_unique<benchsim::InProcessLine>(QStringLiteral("COM7"), sensori);
        // The sensor's line as the configuration row names it.
        servizi.CONFIGURAZIONE = configurazioneDallaRiga(
            {{"NUMPORTA", 5}, {"TIPOPEDOMETRO", 0}, {"SLITTAMENTO", 15}, {"PORTAPRESSSX", "COM7"}});
    }
    void TearDown() override
    {
        ProvaCompleta::TearDown();
        sensori.stopReadings();
    }

    // Three axles; the driver presses the pedal to the floor when the start-up checks the
    // largest pressure, then in every service run raises the line pressure slowly until
    // the wheels lock, and pulls the hand brake of axle 3 in its parking run.
    void autocarro3Assi()
    {
        benchsim::VeicoloConfig c;
        c.assi = {{3000, 3000}, {3500, 3500}, {3000, 3000}};
        c.kPaPerN = 2;
        c.pressioneMaxKPa = 800;
        veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(line, board1, c);
        veicolo->arrivaAlle(clk.nowMs() + 5000);
        benchsim::PedaleSim servizio;
        servizio.pedaleN = benchsim::Curve{{0, 0}, {kInizioFrenata, 0}, {kInizioFrenata + 9000, 400}};
        servizio.kgPerKPa = 3.5;
        servizio.destro = 0.95;
        benchsim::PedaleSim mano;
        mano.pedaleN = benchsim::Curve{{0, 0}, {kInizioFrenata, 0}, {kInizioFrenata + 9000, 400}};
        mano.kgPerN = 8;
        for (int asse = 1; asse <= 3; ++asse)
            veicolo->pedale(asse, asse == 3 ? QList<benchsim::PedaleSim>{servizio, mano} : QList<benchsim::PedaleSim>{servizio});
        operatore.suTesto = [this](const QString& a, const QString& b, const QString&) {
            esceSeChiesto(a);
            if (b == QLatin1String("VERIFICA PRESSIONE MASSIMA") && !pedaleVerificato) {
                pedaleVerificato = true;
                veicolo->premePedale(clk.nowMs(), benchsim::Curve{{0, 0}, {500, 400}, {3000, 400}, {3500, 0}});
            }
        };
    }
    // On axle 1 the pressure rises all through the run and the wheels never lock.
    void frenataDebole()
    {
        benchsim::PedaleSim debole;
        debole.pedaleN = benchsim::Curve{{0, 0}, {kInizioFrenata, 0}, {kInizioFrenata + 40000, 400}};
        debole.kgPerKPa = 2;
        veicolo->pedale(1, {debole});
    }
    // Requests of one letter to one board at or after a time of the clock.
    int richieste(char lettera, int indirizzo, qint64 daMs, const QByteArray& inizio = {}) const
    {
        int n = 0;
        for (const benchsim::ReceivedRequest& r : line.requests())
            n += r.atMs >= daMs && r.letter == lettera && r.address == indirizzo && r.data.startsWith(inizio) ? 1 : 0;
        return n;
    }
};

TEST_F(ProvaAutocarro, ThreeAxleTruckOnATwoBoardBench)
{
    autocarro3Assi();
    qint64 verificaZero = -1;
    const auto esceOVerifica = operatore.suTesto;
    operatore.suTesto = [&](const QString& a, const QString& b, const QString& c) {
        esceOVerifica(a, b, c);
        if (a == QLatin1String("VERIFICA TARATURA DI ZERO"))
            verificaZero = clk.nowMs();
    };
    prova->esegui();

    EXPECT_TRUE(prova->PROVATERMINATA);
    EXPECT_TRUE(prova->PROVAPFRATTIVA);
    EXPECT_EQ(prova->TOTPROVEDAFARE, 4);
    EXPECT_EQ(veicolo->assiUsciti(), 3);
    EXPECT_TRUE(pedaleVerificato);
    EXPECT_GE(programma.pressioneMaxCircuito, 600);
    // Every service step switched both boards to the weights before weighing.
    EXPECT_GE(richieste('C', 2, 0, "A"), 3);
    for (int passo = 1; passo <= 4; ++passo) {
        SCOPED_TRACE(passo);
        const TRISULTATIASSE& r = prova->RISULTATIVEICOLO[passo];
        EXPECT_GT(r.PESOSX, 25000);
        EXPECT_GT(r.PESODX, 25000);
        // The run ended on the lock of a wheel after at least 6 s of braking.
        EXPECT_GT(r.FRENOSX, 15000);
        EXPECT_GT(r.FRENODX, 15000);
        EXPECT_GT(r.TEMPOFRENATASX, 0);
    }
    EXPECT_EQ(righe("error.log", "FRENATA NON VALIDA"), 0);
    EXPECT_FALSE(operatore.mostrato("|DURATA FRENATA INSUFFICIENTE|"));
    // The end-of-test zero check: both boards weighed and read on the brake channel.
    ASSERT_GE(verificaZero, 0);
    // The last braking left the boards on the brake cells: one attempt each onto the
    // weights, then back.
    EXPECT_EQ(richieste('C', 1, verificaZero, "A"), 1);
    EXPECT_EQ(richieste('C', 2, verificaZero, "A"), 1);
    EXPECT_GE(richieste('C', 1, verificaZero, "B"), 1);
    EXPECT_GE(richieste('C', 2, verificaZero, "B"), 1);
    EXPECT_GE(richieste('R', 1, verificaZero), 2);
    EXPECT_GE(richieste('R', 2, verificaZero), 2);
    EXPECT_EQ(prova->commutazione, "FRENO");

    const TRIEPILOGOFINALE& f = prova->riepilogoFinale;
    ASSERT_TRUE(f.compilato);
    EXPECT_TRUE(f.autocarro);
    EXPECT_EQ(f.righe.size(), 3u);
    EXPECT_EQ(f.righeStaz.size(), 1u);
    EXPECT_EQ(f.ESITOFINALEAUTOCARRO.testo, f.esito ? "TEST POSITIVO" : "TEST NEGATIVO");
    EXPECT_EQ(ultimaUscita(), 0);
    stampaSeFallito();
    std::printf("truck test: %lld ms wall, %lld ms bench\n", static_cast<long long>(orologioReale.elapsed()),
                static_cast<long long>(clk.nowMs()));
}

// The line-pressure check of the start-up on a truck bench with extrapolated forces, by
// edition. The base test checks a truck whose sensor it made, whatever its brake but a
// hydraulic one, and goes on to the steps. The Serbian and UK tests check every vehicle whose
// brake is not hydraulic: a vehicle for which no sensor was made stops the test with the
// sensors' error, no step runs, and the run closes the form with the board's lines let go.
// The UK test serves air and air-over-hydraulic brakes only: a mechanical brake stops it too.
TEST_F(ProvaAutocarro, PressureCheckOfTheStartUpByEdition)
{
    enum class Edizione { Base, Serbia, UK };
    struct Caso {
        const char* nome;
        Edizione edizione;
        QString categoria, impianto;
        bool controllo, errore;
    };
    const Caso casi[] = {
        {"base, mechanical brake", Edizione::Base, "AUTOCARRO", "MECCANICO", true, false},
        {"Serbian, mechanical brake", Edizione::Serbia, "AUTOCARRO", "MECCANICO", true, false},
        {"UK, mechanical brake", Edizione::UK, "AUTOCARRO", "MECCANICO", true, true},
        {"base, no sensor made for a car", Edizione::Base, "AUTO", "PNEUMATICO", false, false},
        {"Serbian, no sensor made for a car", Edizione::Serbia, "AUTO", "PNEUMATICO", true, true},
        {"UK, no sensor made for a car", Edizione::UK, "AUTO", "PNEUMATICO", true, true},
        {"Serbian, air brakes", Edizione::Serbia, "AUTOCARRO", "PNEUMATICO", true, false},
        {"UK, air brakes", Edizione::UK, "AUTOCARRO", "PNEUMATICO", true, false},
    };
    VEICOLO& v = programma.VEICOLOINESAME;
    v.NUMASSI = 2;
    v.FRENOSTAZ = QStringLiteral("2");
    // The first five seconds of pressure satisfy a reference of 0: no pedal needed.
    v.PRESSIONEDISTRIBUTORE = 0;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        v.CATEGORIA = c.categoria;
        v.IMPIANTOFRENOSERVIZIO = c.impianto;
        if (c.edizione == Edizione::UK)
            prova = std::make_unique<TPROVARULLIUK>(programma, servizi, operatore);
        else if (c.edizione == Edizione::Serbia)
            prova = std::make_unique<TPROVARULLISERBIA>(programma, servizi, operatore);
        else
            prova = std::make_unique<TPROVARULLIBASE>(programma, servizi, operatore);
        prova->pedalometroClient = nullptr;
        operatore.prova = prova.get();
        operatore.testi.clear();
        operatore.chiusure = 0;
        // No vehicle comes: Esc while the run waits for it (and on its interrupted step).
        int attesaVeicolo = 0;
        operatore.suTesto = [&](const QString&, const QString& b, const QString&) {
            if (b == QLatin1String("SALIRE SUI RULLI") && attesaVeicolo++ == 0)
                operatore.premiTra(100, 27);
        };
        prova->esegui();
        EXPECT_EQ(operatore.conta("CONNESSIONE SENSORI PRESSIONE..."), c.controllo ? 1 : 0);
        EXPECT_EQ(operatore.mostrato("ERRORE CONNESSIONE SENSORI PRESSIONE||"), c.errore);
        EXPECT_EQ(operatore.conta("VERIFICA PRESSIONE MASSIMA") > 0, c.controllo && !c.errore);
        EXPECT_EQ(attesaVeicolo > 0, !c.errore);
        EXPECT_FALSE(prova->PROVAPFRATTIVA);
        EXPECT_FALSE(prova->PROVATERMINATA);
        EXPECT_EQ(operatore.chiusure, 1);
        EXPECT_FALSE(scheda->FCommPortDriver->isOpen());
        EXPECT_EQ(ultimaUscita(), 0);
        operatore.suTesto = {};
    }
}

TEST_F(ProvaAutocarro, RunWithoutSlipEndsAfterThirtySeconds)
{
    // A weak brake never locks a wheel: the truck run ends on its time limit, no braking
    // time is stored, and the step is still a valid measurement.
    autocarro3Assi();
    frenataDebole();
    escAlPrimoRiepilogo();
    prova->esegui();
    const TRISULTATIASSE& r = prova->RISULTATIVEICOLO[1];
    EXPECT_EQ(r.TEMPOFRENATASX, 0);
    EXPECT_EQ(r.TEMPOFRENATADX, 0);
    EXPECT_GT(r.FRENOSX, 8000);
    const QList<qint64> durate = durateFrenate();
    ASSERT_EQ(durate.size(), 1);
    EXPECT_GE(durate[0], 30000);
    EXPECT_LT(durate[0], 30500);
    EXPECT_TRUE(log("error.log").contains("RAGGIUNTA TEMPO MASSIMO"));
    EXPECT_EQ(righe("error.log", "FRENATA VALIDA"), 1);
}

TEST_F(ProvaAutocarro, InvalidOrTooShortBraking)
{
    // How fast the wheels lock and how high the line pressure rises before they do. A
    // braking that locked in under 6 s is too short but not invalid by itself; one that
    // is also invalid shows its shortness instead of the reason of its invalidity.
    struct Caso {
        const char* descrizione;
        qint64 salitaMs;   // pedal from 0 to its top
        double piccoN;     // pedal top
        double kgPerKPa;
        const char* avviso;   // "" for a valid braking
    };
    const Caso casi[] = {
        {"slow, full pressure: valid", 9000, 400, 3.5, ""},
        {"fast, full pressure: too short, valid", 3000, 400, 3.5, ""},
        {"fast, low pressure", 2000, 100, 20, "DURATA FRENATA INSUFFICIENTE"},
        {"slow, low pressure", 15000, 100, 20, "30% PRESSIONE MASSIMA NON RAGGIUNTA"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.descrizione);
        nuovaProva();
        QFile::remove(cartella + "/error.log");
        operatore.avvisi.clear();
        pedaleVerificato = false;
        autocarro3Assi();
        benchsim::PedaleSim p;
        p.pedaleN = benchsim::Curve{{0, 0}, {kInizioFrenata, 0}, {kInizioFrenata + c.salitaMs, c.piccoN}};
        p.kgPerKPa = c.kgPerKPa;
        veicolo->pedale(1, {p});
        bool nonValida = false;
        escAlPrimoRiepilogo(&nonValida);
        prova->esegui();
        EXPECT_GT(prova->RISULTATIVEICOLO[1].TEMPOFRENATASX, 0);
        EXPECT_EQ(prova->frenataTroppoVeloce, c.salitaMs < 6000);
        EXPECT_EQ(nonValida, *c.avviso != 0);
        if (*c.avviso) {
            EXPECT_TRUE(operatore.avvisi.contains(c.avviso)) << qPrintable(operatore.avvisi.mid(operatore.avvisi.size() - 4).join(" / "));
        }
        EXPECT_EQ(righe("error.log", "FRENATA NON VALIDA"), *c.avviso ? 1 : 0);
        operatore.suPulsanti = {};
        veicolo.reset();
    }
}

TEST_F(ProvaAutocarro, LostReadingsDuringBrakingAreNoSlip)
{
    // Three readings of the braking run get no reply: the speeds of the last good reading
    // stand, and the run still ends on its time limit, not on a slip.
    autocarro3Assi();
    frenataDebole();
    const auto base = operatore.suTesto;
    bool guasto = false;
    operatore.suTesto = [&](const QString& a, const QString& b, const QString& c) {
        base(a, b, c);
        if (b == QLatin1String("MISURA FORZE PARASSITE") && !guasto) {
            guasto = true;
            benchsim::BoardFault f = benchsim::BoardFault::silentFrom(clk.nowMs() + 15000);
            f.times = 9;
            board1.setFault('X', f);
        }
    };
    escAlPrimoRiepilogo();
    prova->esegui();
    ASSERT_TRUE(guasto);
    EXPECT_GE(righe("error.log", "Verifica stato rullo non riuscito : 3"), 1);
    EXPECT_EQ(prova->RISULTATIVEICOLO[1].TEMPOFRENATASX, 0);
    EXPECT_EQ(righe("error.log", "RAGGIUNTO SLITTAMENTO SINISTRO"), 0);
    EXPECT_TRUE(log("error.log").contains("RAGGIUNTA TEMPO MASSIMO"));
    if (HasFailure())
        for (const QString& r : log("error.log").split("\n"))
            if (r.contains("riuscito") || r.contains("RAGGIUNT"))
                std::printf("%s\n", qPrintable(r));
}

TEST_F(ProvaCompleta, CommandForceBarsShowThePedalMeterWhileBraking)
{
    // The pedal meter reads 150 N on its first channel and 90 N on its second while the
    // driver brakes the front axle to locking: the command-force bars under the live forces
    // show the pedal (the larger channel on the left; the right one only for a
    // motorcycle's lever), never a brake force.
    benchsim::PedalMeter meter;
    benchsim::InProcessLine lineaPedale{QStringLiteral("COM6"), meter};
    TconnectPed pedale;
    servizi.CONFIGURAZIONE.TIPOPEDOMETRO = 1;
    servizi.CONFIGURAZIONE.NUMPORTAPED = 6;
    prova->pedalometroClient = &pedale;
    meter.setPedals(150, 90);
    meter.startReadings(20);
    programma.STAZIONAMENTO = false;
    auto2Assi(5000);
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, rampa(kInizioFrenata, 400));
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, rampa(kInizioFrenata, 400));
    escAlPrimoRiepilogo();
    prova->esegui();
    meter.stopReadings();

    EXPECT_GT(prova->RISULTATIVEICOLO[1].FRENOSX, 1500);
    // The run began with both bars at 0 and their captions "000", before its prompt.
    EXPECT_EQ(operatore.comandiAzzerati, 1);
    const qsizetype azzerati = operatore.storiaForze.indexOf(QStringLiteral("CMD:000"));
    EXPECT_GE(azzerati, 0);
    EXPECT_LT(azzerati, operatore.storiaForze.indexOf(QStringLiteral("!FRENARE GRADUALMENTE")));
    ASSERT_FALSE(operatore.barraComandoSX.isEmpty());
    EXPECT_EQ(operatore.barraComandoSX.last(), 150);
    for (double x : operatore.barraComandoSX)
        EXPECT_TRUE(x == 0 || x == 150) << x;
    for (double x : operatore.barraComandoDX)
        EXPECT_EQ(x, 0);
    // Set once per change, not once per cycle; so are the prompts of the weighing and the
    // other loops.
    EXPECT_LE(operatore.barraComandoSX.size(), 4);
    EXPECT_EQ(std::adjacent_find(operatore.testi.cbegin(), operatore.testi.cend()), operatore.testi.cend());
}

// F1 during the idle-speed reading of a run that weighs nothing (a parking step, the right
// run of a four-wheel-drive axle), where no key is offered: the reading and the run go on,
// the axle is braked, and the key row of its summary takes the request back, so the test
// goes on as if F1 had not been pressed; it ends on its final summary with the motors
// stopped and every step braked, no run started again.
TEST_F(ProvaCompleta, F1DuringTheIdleSpeedReadingOfARunThatWeighsNothingLetsTheRunGoOn)
{
    for (const bool quattro : {false, true}) {
        SCOPED_TRACE(quattro ? "right run of a four-wheel-drive axle" : "parking step");
        if (quattro) {
            auto4wdAPedale();
        } else {
            autoConStazionamento();
        }
        nuovaProva();
        F1SenzaPesatura f1;
        eseguiConF1NellaLetturaSenzaPesatura(f1);
        ASSERT_TRUE(f1.premuto);
        EXPECT_EQ(f1.partenzeDopo, 0);
        EXPECT_FALSE(operatore.mostrato("ATTENZIONE|SELEZIONA PROVA DA RIPETERE|"));
        EXPECT_TRUE(prova->PROVATERMINATA);
        EXPECT_EQ(prova->TOTPROVEDAFARE, quattro ? 4 : 3);
        for (int k = 1; k <= (quattro ? 2 : 3); ++k) {
            EXPECT_GT(prova->RISULTATIVEICOLO[static_cast<std::size_t>(k)].FRENOSX, 0) << k;
            EXPECT_GT(prova->RISULTATIVEICOLO[static_cast<std::size_t>(k)].FRENODX, 0) << k;
        }
        EXPECT_EQ(ultimaUscita(), 0);
        if (HasFailure())
            std::printf("%s\n", qPrintable(operatore.testi.join('\n')));
        operatore.suTesto = [this](const QString& a, const QString&, const QString&) { esceSeChiesto(a); };
        operatore.suPulsanti = {};
        veicolo.reset();
        programma.VEICOLOINESAME = VEICOLO{};
        bancoAuto(programma, servizi, *scheda, cartella);
        autoIdraulicaConSoglie();
    }
}
