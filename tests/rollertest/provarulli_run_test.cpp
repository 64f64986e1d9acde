// The roller test run against the simulated bench under the manual clock: start-up,
// channel switching and zeroing, vehicle wait and weighing, motor start, periodic checks,
// idle speed and parasitic forces, and the keys, with a scripted operator.

#include "provafixtures.h"

#include "benchsim/pedalmeter.h"
#include "common/helpers.h"
#include "instruments/connectped.h"

#include <QDir>

#include <functional>
#include <memory>

using benchsim::BoardFault;

// ---- start-up ----

TEST_F(ProvaRulli, PortNotOpenWaitsForEsc)
{
    servizi.CONFIGURAZIONE.NUMPORTA = 7;   // nothing answers on COM7
    prova->esegui();
    EXPECT_TRUE(operatore.testi.endsWith("PROVAFRENI NON CONNESSO|VERIFICARE IMPOSTAZIONI|PREMI ESC PER USCIRE"));
    EXPECT_FALSE(prova->PROVAPFRATTIVA);
    EXPECT_FALSE(prova->PROVATERMINATA);
    // The form stays on the message: no close request until Esc.
    EXPECT_EQ(operatore.chiusure, 0);
    prova->ESC();
    EXPECT_EQ(operatore.chiusure, 1);
}

TEST_F(ProvaRulli, MotorBoardVersion)
{
    struct Caso {
        QString versione;
        bool silenziosa;
        QString salvata;
        bool connessa;
    };
    const Caso casi[] = {
        {"V2#7", false, "V2", true},
        {"V3.1", false, "V3.1", true},
        {"", true, "prima", false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.versione.toStdString());
        board1.clearFaults();
        board1.config().versione = c.versione;
        if (c.silenziosa)
            board1.setFault('V', BoardFault::silence());
        servizi.CONFIGURAZIONE.VERFIRMWARE = "prima";
        operatore.testi.clear();
        nuovaProva();
        const bool avviata = prova->avvioProva();
        EXPECT_EQ(servizi.CONFIGURAZIONE.VERFIRMWARE, c.salvata);
        EXPECT_EQ(avviata, c.connessa);
        if (!c.connessa) {
            EXPECT_TRUE(operatore.mostrato("CONNESSIONE AL PROVAFRENI|SCHEDA CONTROLLO MOTORI|..."));
            EXPECT_EQ(operatore.testi.last(), "PROVAFRENI NON CONNESSO|VERIFICARE IMPOSTAZIONI|PREMI ESC PER USCIRE");
            EXPECT_TRUE(log("error.log").contains("ERRORE COMUNICAZIONE SCHEDA MOTORI"));
        } else {
            EXPECT_TRUE(operatore.mostrato("CONNESSIONE AL PROVAFRENI|SCHEDA CONTROLLO MOTORI|OK"));
        }
        scheda->disconnettiSeriale();
    }
}

TEST_F(ProvaRulli, StartUpZeroesAndLeavesTheMotorsStopped)
{
    EXPECT_TRUE(prova->avvioProva());
    EXPECT_TRUE(operatore.mostrato("AZZERAMENTO SENSORI|NON SALIRE SUI RULLI|"));
    EXPECT_EQ(prova->commutazione, "FRENO");
    EXPECT_EQ(scheda->TIMEOUT, 500);
    EXPECT_EQ(prova->limiteFault, 8);
    EXPECT_EQ(prova->ritardoMotori, 1300);
    EXPECT_EQ(prova->tempoAttesaComando, 10);
    EXPECT_EQ(prova->provaSucc, 1);
    EXPECT_EQ(ultimaUscita(), 0);
}

// The pedal meter's port at the start-up, by the configured kind of pedal-force device:
// the serial meter (1) is connected at 9600 baud on its port; no device (0) and the keypad
// program (2) open no port, so a port that does not exist is never tried and nothing is
// logged about it.
TEST_F(ProvaRulli, StartUpOpensThePedalMeterPortOnlyForASerialMeter)
{
    benchsim::PedalMeter meter;
    benchsim::InProcessLine lineaPedale{QStringLiteral("COM6"), meter};
    struct Caso {
        int tipo;
        int porta;     // COM6 the meter, COM99 no device at all
        bool aperta;
    };
    for (const Caso& c : {Caso{0, 99, false}, Caso{2, 99, false}, Caso{1, 6, true}}) {
        SCOPED_TRACE(c.tipo);
        QFile::remove(cartella + "/utility.log");
        TconnectPed pedale;
        pedale.logFolder = cartella;
        servizi.CONFIGURAZIONE.TIPOPEDOMETRO = c.tipo;
        servizi.CONFIGURAZIONE.NUMPORTAPED = c.porta;
        nuovaProva();
        prova->pedalometroClient = &pedale;
        ASSERT_TRUE(prova->avvioProva());
        EXPECT_EQ(pedale.FCommPortDriverPed->isOpen(), c.aperta);
        EXPECT_EQ(pedale.FCommPortDriverPed->port().isEmpty(), !c.aperta);
        if (c.aperta) {
            EXPECT_EQ(pedale.FCommPortDriverPed->baudRate(), 9600);
            EXPECT_TRUE(pedale.pedometroBinario);
        }
        EXPECT_FALSE(log("utility.log").contains("PEDALOMETRO")) << log("utility.log").toStdString();
        prova->pedalometroClient = nullptr;
        scheda->disconnettiSeriale();
    }
}

// The bench parameters and the cycle period come from the parameter store: a store that
// cannot be read is shown to the operator and the test goes on with the values it had;
// a period that is not a whole number of milliseconds within bounds gives the default.
TEST_F(ProvaRulli, StartUpShowsAParameterStoreFailureAndTakesTheCyclePeriod)
{
    class Servizi final : public TSERVIZIPROVA {
    public:
        bool leggibile = true;
        QString periodo = QStringLiteral("45");
        QString readEntryValue(const QString& s, const QString& e, const QString& d) override
        {
            return e == QLatin1String("periodoCiclo") ? periodo : TSERVIZIPROVA::readEntryValue(s, e, d);
        }
        bool importaParametri(const QString&, QString* errore) override
        {
            if (!leggibile && errore)
                *errore = QStringLiteral("database locked");
            return leggibile;
        }
    };
    struct Caso {
        bool leggibile;
        const char* periodo;
        int atteso;
    };
    for (const Caso c : {Caso{true, "45", 45}, Caso{false, "0", 30}, Caso{true, "abc", 30}}) {
        SCOPED_TRACE(c.periodo);
        Servizi s;
        s.CONFIGURAZIONE = servizi.CONFIGURAZIONE;
        s.CARTELLALAVORO = servizi.CARTELLALAVORO;
        s.leggibile = c.leggibile;
        s.periodo = c.periodo;
        operatore.messaggi.clear();
        TPROVARULLIBASE p(programma, s, operatore);
        p.pedalometroClient = nullptr;
        operatore.prova = &p;
        EXPECT_TRUE(p.avvioProva());
        EXPECT_EQ(p.cadenza.periodo(), c.atteso);
        EXPECT_EQ(operatore.messaggi.contains("Errore parametri: database locked"), !c.leggibile);
        scheda->disconnettiSeriale();
        operatore.prova = prova.get();
    }
}

TEST_F(ProvaRulli, RollOutOfAVehicleLeftOnTheRollers)
{
    programma.FLAG_RULLI_NO_BLOCK = true;
    // A bench with clamps: F7 and F8 move none while the rollers the roll-out drove run
    // down, up to the first step.
    servizi.CONFIGURAZIONE.TIPOPFR = "K1340 LD";
    auto2Assi();
    veicolo->inUscita();
    int morse = -1;
    operatore.suTesto = [&](const QString& a, const QString&, const QString&) {
        if (morse < 0 && a == QLatin1String("AZZERAMENTO SENSORI")) {
            const int prima = line.count('O', 1);
            prova->MorsaAnterioreExecute();
            prova->MorsaPosterioreExecute();
            morse = line.count('O', 1) - prima;
        }
    };
    EXPECT_TRUE(prova->avvioProva());
    // The operator drove the rollers forward with F3 and the axle left them.
    EXPECT_TRUE(operatore.mostrato("USCIRE DAI RULLI|AZIONAMENTO RULLI|"));
    EXPECT_EQ(veicolo->assiUsciti(), 1);
    EXPECT_EQ(ultimaUscita(), 0);
    bool avanti = false;
    for (const auto& e : board1.storiaUscite())
        avanti = avanti || (e.byte & 1) != 0;
    EXPECT_TRUE(avanti);
    EXPECT_EQ(morse, 0);
}

// A car on a clamp bench whose rollers the operator drives to roll each axle out: after the
// last roll-out the final summary puts nothing more on the wire, and the clamps stay as they
// were while the motor flags stand as the roll-out left them.
TEST_F(ProvaRulli, TheFinalSummaryAfterADrivenRollOutSendsNothing)
{
    programma.FLAG_RULLI_NO_BLOCK = true;
    servizi.CONFIGURAZIONE.TIPOPFR = "K1340 LD";
    // The rear axle comes onto the rollers once the roll-out of the front one is over.
    benchsim::VeicoloConfig c;
    c.assi = {{400, 400}, {300, 300}};
    c.arrivoMs = 8000;
    veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(line, board1, c);
    veicolo->arrivaAlle(clk.nowMs() + 5000);
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, rampa(kInizioFrenata, 400));
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, rampa(kInizioFrenata, 380));
    operatore.suTesto = [this](const QString& a, const QString& b, const QString&) {
        if (a == QLatin1String("USCIRE DAI RULLI") && b == QLatin1String("AZIONAMENTO RULLI"))
            veicolo->inUscita();
    };
    qint64 riepilogo = -1;
    operatore.suPulsanti = [&](const std::array<QString, 4>& d) {
        if (d[1] == QLatin1String("F2 - SALVA") && riepilogo < 0)
            riepilogo = clk.nowMs();
        return false;
    };
    prova->esegui();
    ASSERT_GE(riepilogo, 0);
    EXPECT_TRUE(prova->PROVATERMINATA);
    EXPECT_EQ(veicolo->assiUsciti(), 2);
    // Both axles were driven off the rollers, each roll-out ended with the motors' stop.
    EXPECT_GE(operatore.conta("USCIRE DAI RULLI|AZIONAMENTO RULLI|"), 2);
    EXPECT_EQ(ultimaUscita(), 0);
    const auto frameDa = [&](qint64 da) {
        int n = 0;
        for (const benchsim::ReceivedRequest& r : line.requests())
            n += r.letter == 'O' && r.atMs >= da ? 1 : 0;
        return n;
    };
    EXPECT_EQ(frameDa(riepilogo), 0);
    const qint64 dopo = clk.nowMs();
    prova->MorsaAnterioreExecute();
    prova->MorsaPosterioreExecute();
    EXPECT_EQ(frameDa(dopo), 0);
}

// ---- channel switching and zeroing ----

TEST_F(ProvaRulli, WeightChannelAttempts)
{
    collega();
    board1.setFault('C', BoardFault::outcome(1));
    prova->COMMUTA_CANALE_PESO();
    EXPECT_EQ(righe("error.log", "Tentativo commutazione canale PESO"), 11);
    EXPECT_EQ(prova->commutazione, "NESSUNA");

    // A two-board truck bench tries the second board 11 times too.
    QFile::remove(cartella + "/error.log");
    programma.TIPOIMPIANTO = "AUTOCARRO";
    programma.TIPOSCHEDA = 1;
    board2.setFault('C', BoardFault::outcome(1));
    prova->COMMUTA_CANALE_PESO();
    EXPECT_EQ(righe("error.log", "Tentativo commutazione canale PESO"), 11);
    EXPECT_EQ(righe("error.log", "Tentativo commutazione canale PESO seconda scheda"), 11);

    // The first board switches, the second never: the channel stays as it was.
    board1.clearFaults();
    prova->COMMUTA_CANALE_PESO();
    EXPECT_EQ(prova->commutazione, "NESSUNA");

    // A test already stopped still makes the attempt under way on each board, then stops.
    QFile::remove(cartella + "/error.log");
    board1.setFault('C', BoardFault::outcome(1));
    prova->PROVAPFRATTIVA = false;
    prova->COMMUTA_CANALE_PESO();
    prova->COMMUTA_CANALE_FRENO();
    EXPECT_EQ(righe("error.log", "Tentativo commutazione canale PESO"), 1);
    EXPECT_EQ(righe("error.log", "Tentativo commutazione canale PESO seconda scheda"), 1);
    EXPECT_EQ(righe("error.log", "Tentativo commutazione canale FRENO"), 1);
}

TEST_F(ProvaRulli, BrakeChannelAttempts)
{
    collega();
    board1.setFault('C', BoardFault::outcome(1));
    prova->COMMUTA_CANALE_FRENO();
    EXPECT_EQ(righe("error.log", "Tentativo commutazione canale FRENO"), 8);
    EXPECT_EQ(prova->commutazione, "NESSUNA");
}

// Passes of the brake zeroing and the closing trace: the passes are used up once the fifth
// is made, whether it succeeded or not (a left cell whose readings fail for four passes).
TEST_F(ProvaRulli, BrakeZeroingPasses)
{
    const QString superato = QStringLiteral("Azzeramento celle FRENO - SUPERATO NUMERO MAX TENTATIVI");
    const QString eccessiva = QStringLiteral(
        "Azzeramento celle FRENO - ECCESSIVA DIFFERENZA TRA VALORI A ZERO DEI FRENI SINISTRO E DESTRO");
    const QString successo = QStringLiteral("Azzeramento celle FRENO ESEGUITO CON SUCCESSO");
    struct Caso {
        int zeroDX;
        QString impianto;
        int richiesteMute;   // cell readings the board leaves unanswered before it answers again
        int passate;
        int sinistroErrato;
        QStringList chiusura;
    };
    const Caso casi[] = {
        {1500, "AUTO", 0, 5, 0, {superato, eccessiva}},
        {1499, "AUTO", 0, 1, 0, {successo}},
        {1500, "MOTO", 0, 1, 0, {successo}},
        // A pass fails after 27 unanswered requests (three readings, each asked three times
        // three times): four failed passes, then the fifth succeeds; three, then the fourth.
        {0, "AUTO", 4 * 27, 1, 4, {superato}},
        {0, "AUTO", 3 * 27, 1, 3, {successo}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.zeroDX).arg(c.impianto).arg(c.richiesteMute).toStdString());
        QFile::remove(cartella + "/error.log");
        programma.TIPOIMPIANTO = c.impianto;
        board1.clearFaults();
        board1.config().gruppoB[1].zero = 100;
        board1.config().gruppoB[2].zero = 100 + c.zeroDX;
        if (c.richiesteMute > 0) {
            BoardFault muta = BoardFault::silence();
            muta.times = c.richiesteMute;
            board1.setFault('R', muta);
        }
        collega();
        prova->AZZERAMENTO_FRENO();
        EXPECT_EQ(righe("error.log", "Azzeramento celle FRENO SINISTRO eseguito"), c.passate);
        EXPECT_EQ(righe("error.log", "Azzeramento cella FRENO SINISTRO ERRATO"), c.sinistroErrato);
        for (const QString& riga : {superato, eccessiva, successo})
            EXPECT_EQ(righe("error.log", riga), c.chiusura.contains(riga) ? 1 : 0) << riga.toStdString();
        EXPECT_EQ(prova->commutazione, "FRENO");
    }
    board1.clearFaults();
}

// A pass whose right cell fails keeps the result of an earlier pass that zeroed both cells:
// when the zero values then differ by less than 1500 counts, the passes end there and the
// zeroing is traced as done with the right zero of the earlier pass.
TEST_F(ProvaRulli, BrakeZeroingKeepsTheResultOfAnEarlierPass)
{
    board1.config().gruppoB[1].zero = 100;
    board1.config().gruppoB[2].zero = 2100;
    collega();
    // After the first pass the left cell settles at 1000 counts; the right cell of the
    // second pass gets no reply.
    std::function<void()> guarda;
    guarda = [&] {
        if (righe("error.log", "Azzeramento celle FRENO DESTRO eseguito") == 1)
            board1.config().gruppoB[1].zero = 1000;
        if (righe("error.log", "Azzeramento celle FRENO SINISTRO eseguito") == 2) {
            BoardFault muta = BoardFault::silence();
            muta.times = 27;
            board1.setFault('R', muta);
            return;
        }
        clk.scheduleIn(10, guarda);
    };
    clk.scheduleIn(10, guarda);
    prova->AZZERAMENTO_FRENO();
    EXPECT_EQ(righe("error.log", "Azzeramento celle FRENO SINISTRO eseguito"), 2);
    EXPECT_EQ(righe("error.log", "Azzeramento cella FRENO DESTRO ERRATO"), 1);
    EXPECT_EQ(righe("error.log", "Azzeramento celle FRENO ESEGUITO CON SUCCESSO"), 1);
    EXPECT_EQ(righe("error.log", "Azzeramento celle FRENO - SUPERATO NUMERO MAX TENTATIVI"), 0);
    EXPECT_LT(std::abs(scheda->zeri[3] - scheda->zeri[4]), 1500);
    board1.clearFaults();
}

// The brake channel of the zeroing is switched again until the board answers "OK", with
// no question to the operator however long that takes; a board that never answers keeps
// it trying until Esc, after which one zeroing pass follows and the channel is left as it
// was.
TEST_F(ProvaRulli, BrakeZeroingSwitchIsRetriedUntilItAnswersOrEsc)
{
    collega();
    BoardFault quindici = BoardFault::outcome(1);
    quindici.times = 15;
    board1.setFault('C', quindici);
    prova->AZZERAMENTO_FRENO();
    EXPECT_EQ(righe("error.log", "Tentativo commutazione canale FRENO"), 16);
    EXPECT_EQ(righe("error.log", "Commutazione canale FRENO ERRATA"), 15);
    EXPECT_EQ(prova->commutazione, "FRENO");
    EXPECT_TRUE(operatore.pulsanti.isEmpty());
    EXPECT_TRUE(prova->PROVAPFRATTIVA);

    QFile::remove(cartella + "/error.log");
    prova->commutazione = QStringLiteral("NESSUNA");
    board1.setFault('C', BoardFault::outcome(1));
    const qint64 inizio = clk.nowMs();
    operatore.premiTra(20000, 27);
    prova->AZZERAMENTO_FRENO();
    EXPECT_GE(clk.nowMs() - inizio, 20000);
    EXPECT_GT(righe("error.log", "Tentativo commutazione canale FRENO"), 100);
    EXPECT_TRUE(operatore.pulsanti.isEmpty());
    EXPECT_EQ(prova->commutazione, "NESSUNA");
    EXPECT_EQ(righe("error.log", "Azzeramento celle FRENO SINISTRO eseguito"), 1);

    // On a two-board truck bench the second board is switched after the first whatever the
    // first answered: stopped by Esc, it still gets its one attempt.
    QFile::remove(cartella + "/error.log");
    programma.TIPOIMPIANTO = "AUTOCARRO";
    programma.TIPOSCHEDA = 1;
    prova->PROVAPFRATTIVA = false;
    prova->AZZERAMENTO_FRENO();
    EXPECT_EQ(righe("error.log", "Tentativo commutazione canale FRENO DESTRO"), 1);
    EXPECT_EQ(righe("error.log", "Commutazione canale FRENO DESTRO eseguita"), 1);
    EXPECT_EQ(prova->commutazione, "FRENO");
}

// Which weight cells the start-up's zeroing takes, by bench, separate scales and board
// layout: the right cell's zero (weight input 2) comes from the board that carries it, and
// each cell leaves its trace line. The two boards' right inputs rest at different counts,
// so the zero taken tells which board was read; -1 is a zero no zeroing took.
TEST_F(ProvaRulli, WeightZeroingTakesTheCellsOfTheBench)
{
    const QString peso = QStringLiteral("Azzeramento celle PESO eseguito");
    const QString pesoDX = QStringLiteral("Azzeramento celle PESO DX eseguito");
    const QString destro = QStringLiteral("Azzeramento celle PESO DESTRO eseguito");
    const QString destroErrato = QStringLiteral("Azzeramento celle PESO DESTRO ERRATO");
    constexpr int zeroScheda1 = 120, zeroScheda2 = 640;
    struct Caso {
        const char* banco;
        bool separate;
        int tipoScheda;
        int zeroDestro;
        QStringList tracce;
    };
    const Caso casi[] = {
        {"AUTO", false, 0, -1, {peso}},
        {"AUTO", true, 0, zeroScheda1, {peso, pesoDX}},
        {"AUTOCARRO", false, 0, zeroScheda1, {peso, destro}},
        {"AUTOCARRO", false, 1, zeroScheda2, {peso, destro}},
        // A layout of neither kind zeroes no right cell.
        {"AUTOCARRO", false, 2, -1, {peso, destroErrato}},
    };
    board1.config().gruppoA[2].zero = zeroScheda1;
    board2.config().gruppoA[2].zero = zeroScheda2;
    for (const Caso& c : casi) {
        SCOPED_TRACE(QStringLiteral("%1%2 TIPOSCHEDA %3")
                         .arg(QLatin1String(c.banco), c.separate ? QStringLiteral(" separate") : QString())
                         .arg(c.tipoScheda)
                         .toStdString());
        programma.TIPOIMPIANTO = c.banco;
        programma.PESE_SEPARATE = c.separate;
        programma.TIPOSCHEDA = static_cast<quint8>(c.tipoScheda);
        nuovaProva();
        collega();
        QFile::remove(cartella + "/error.log");
        scheda->zeri[2] = scheda->zeriCorretti[2] = -1;
        prova->AZZERAMENTO_PESO();
        EXPECT_EQ(scheda->zeriCorretti[2], c.zeroDestro);
        for (const QString& riga : {peso, pesoDX, destro, destroErrato})
            EXPECT_EQ(righe("error.log", riga), c.tracce.contains(riga) ? 1 : 0) << riga.toStdString();
        EXPECT_EQ(prova->commutazione, "PESO");
    }
}

// With external scales no weight cell is read: the stability is judged on the weight the
// board client already holds, and the axle is stored from it after 5 s plus 8 s.
TEST_F(ProvaRulli, WeighingOnExternalScalesReadsNoCell)
{
    collega();
    programma.FLAG_PESE_ESTERNE = true;
    prova->latoDX = true;
    // 800 kg on the cells, 6000 N held from the scales.
    auto2Assi();
    scheda->pesoTOT = scheda->pesoSX = 6000;
    line.clearRequests();
    const qint64 t0 = clk.nowMs();
    EXPECT_TRUE(prova->pesaturaVeicolo());
    // Only the switch to the weight channel went to the boards.
    for (const benchsim::ReceivedRequest& r : line.requests())
        EXPECT_EQ(r.letter, 'C') << r.letter;
    EXPECT_GE(clk.nowMs() - t0, 13000 + 3000);
    EXPECT_EQ(prova->RISULTATIVEICOLO[1].PESOSX, 3000);
    EXPECT_EQ(prova->RISULTATIVEICOLO[1].PESODX, 3000);
    EXPECT_DOUBLE_EQ(prova->sogliaAcquisizioneFreno, 1000);
    EXPECT_TRUE(operatore.mostrato("MASSA ASSE VEICOLO|612 Kg|"));
}

// The end-of-test zero check: weight readings that keep failing end after 10 s with no
// switch back; a brake-channel switch that fails is tried again 20 ms after the board's
// answer, for 10 s.
TEST_F(ProvaRulli, ZeroCheckEndsFailedWeighingsAndPacesItsBrakeSwitches)
{
    collega();
    programma.FLAGDEBUG = true;
    // Every weight reading comes back cut short.
    board1.setFault('R', BoardFault::shortPacket(1));
    prova->commutazione = QStringLiteral("PESO");
    line.clearRequests();
    const qint64 inizio = clk.nowMs();
    prova->verificaTaraturaZero();
    EXPECT_GE(clk.nowMs() - inizio, 10000);
    EXPECT_EQ(righe("error.log", "Lettura canali PESO errata"), 1);
    EXPECT_EQ(line.count('C', 1), 0);

    // The weights read; the brake channel never switches.
    board1.clearFaults();
    board1.setFault('C', BoardFault::outcome(1));
    prova->commutazione = QStringLiteral("PESO");
    line.clearRequests();
    QFile::remove(cartella + "/error.log");
    prova->verificaTaraturaZero();
    EXPECT_EQ(righe("error.log", "Tentativo lettura canali peso"), 1);
    qint64 ultima = -1;
    int commutazioni = 0;
    for (const benchsim::ReceivedRequest& r : line.requests()) {
        if (r.letter != 'C' || !r.data.startsWith("B"))
            continue;
        if (ultima >= 0) {
            EXPECT_GE(r.atMs - ultima, 20) << r.atMs;
        }
        ultima = r.atMs;
        ++commutazioni;
    }
    EXPECT_GT(commutazioni, 20);
    EXPECT_EQ(righe("error.log", "Tentativo commutazione canale FRENO"), commutazioni);
    EXPECT_EQ(prova->commutazione, "PESO");
}

// ---- vehicle wait and weighing ----

TEST_F(ProvaRulli, WeighingStableAtTheEarliestAfterFivePlusEightSeconds)
{
    collega();
    auto2Assi();
    clk.advance(3000);   // loads settled
    const qint64 t0 = clk.nowMs();
    qint64 fine = -1;
    QStringList conteggio;
    operatore.suTesto = [&](const QString& a, const QString&, const QString& c) {
        if (a == "MASSA ASSE VEICOLO" && c.isEmpty() && fine < 0 && righe("error.log", "PESATURA COMPLETATA") == 1)
            fine = clk.nowMs();
        if (a == "MASSA ASSE VEICOLO" && !c.isEmpty() && (conteggio.isEmpty() || conteggio.last() != c))
            conteggio << c;
    };
    EXPECT_TRUE(prova->pesaturaVeicolo());
    ASSERT_GE(fine, 0);
    EXPECT_GE(fine - t0, 13000);
    EXPECT_LT(fine - t0, 13500);
    // The countdown of the 8 s confirmation goes on below 0.
    EXPECT_EQ(conteggio, (QStringList{"3", "2", "1", "0", "-1", "-2", "-3", "-4", "-5"}));
    const TRISULTATIASSE& r = prova->RISULTATIVEICOLO[1];
    // 800 kg on one input: counts of 1.1303 kg, halves of the axle stored per side.
    EXPECT_NEAR(r.PESOSX, 800 * 9.81 / 2, 6);
    EXPECT_EQ(r.PESOSX, r.PESODX);
    EXPECT_NEAR(prova->sogliaAcquisizioneFreno, scheda->pesoSX / 6, 1e-9);
    EXPECT_TRUE(operatore.testi.last().startsWith("MASSA ASSE VEICOLO|"));
}

TEST_F(ProvaRulli, WeighingOfALightAxleNeverEnds)
{
    collega();
    benchsim::VeicoloConfig c;
    c.assi = {{9.5, 9.5}};   // 19 kg: about 186 N, under 196 N
    veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(line, board1, c);
    veicolo->arriva();
    clk.scheduleIn(120000, [this] { prova->ESC(); });
    EXPECT_FALSE(prova->pesaturaVeicolo());
    EXPECT_EQ(operatore.conta("ATTENZIONE|PESATURA NON CORRETTA|RIPETERE"), 2);
    EXPECT_EQ(prova->RISULTATIVEICOLO[1].PESOSX, 0);
}

TEST_F(ProvaRulli, WeighingWarnsAfterFiftySeconds)
{
    collega();
    // A load that swings by 200 kg every 50 ms is never within 300 N of its mean.
    line.scenario().set(benchsim::quantity::pesoAsse,
                        benchsim::Curve::function([](qint64 ms) { return (ms / 50) % 2 ? 900.0 : 700.0; }));
    qint64 avviso = -1;
    const qint64 t0 = clk.nowMs();
    operatore.suTesto = [&](const QString&, const QString& b, const QString&) {
        if (b == "PESATURA NON CORRETTA" && avviso < 0) {
            avviso = clk.nowMs();
            prova->ESC();
        }
    };
    EXPECT_FALSE(prova->pesaturaVeicolo());
    EXPECT_GT(avviso - t0, 50000);
    EXPECT_LT(avviso - t0, 50300);
}

TEST_F(ProvaRulli, DeclaredMassAndBenchClass)
{
    collega();
    programma.VEICOLOINESAME.PORTCOMP = 1000;
    EXPECT_TRUE(prova->pesaturaVeicolo());
    EXPECT_DOUBLE_EQ(scheda->pesoTOT, 4905);
    EXPECT_EQ(prova->RISULTATIVEICOLO[1].PESOSX, 2452);
    EXPECT_EQ(prova->RISULTATIVEICOLO[1].PESODX, 2452);

    // A heavy truck axle: the two sides sum to about 121000 N.
    programma.VEICOLOINESAME.PORTCOMP = 0;
    programma.TIPOIMPIANTO = "AUTOCARRO";
    programma.PESE_SEPARATE = true;
    board1.config().gruppoA[1].quantity = benchsim::quantity::pesoSX;
    board1.config().gruppoA[2].quantity = benchsim::quantity::pesoDX;
    line.scenario().set(benchsim::quantity::pesoSX, 6170);
    line.scenario().set(benchsim::quantity::pesoDX, 6170);
    struct Caso {
        int classe;
        bool ferma;
    };
    for (const Caso& c : {Caso{1, true}, Caso{2, false}}) {
        SCOPED_TRACE(c.classe);
        nuovaProva();
        collega();
        programma.CLASSE_BANCO = static_cast<quint8>(c.classe);
        operatore.testi.clear();
        prova->pesaturaVeicolo();
        EXPECT_EQ(prova->PROVAPFRATTIVA, !c.ferma);
        EXPECT_EQ(operatore.conta("PESO OLTRE LIMITI CONSENTITI PER LA CLASSE DEL BANCO") > 0, c.ferma);
        // The over-limit message stays on screen: no axle mass is shown over it.
        if (c.ferma) {
            EXPECT_TRUE(operatore.testi.last().contains("PESO OLTRE LIMITI CONSENTITI PER LA CLASSE DEL BANCO"))
                << operatore.testi.last().toStdString();
        }
        EXPECT_EQ(prova->RISULTATIVEICOLO[1].PESOSX > 0, !c.ferma);
    }
}

// Which sides' masses a weighing stores, by bench, scales and wheels on the axle: a
// declared mass of 1000 kg gives an axle of 4905 N and 2452.5 N a side. An axle with one
// wheel weighed as a whole stores the whole axle on the left and leaves the right as it is.
TEST_F(ProvaRulli, WeighingStoresTheSidesTheAxleHas)
{
    struct Caso {
        const char* banco;
        bool separate;
        bool latoDX;
        int sx, dx;
    };
    const int prima = 1234;   // the right mass the step held before
    for (const Caso& c : {Caso{"AUTO", false, true, 2452, 2452}, Caso{"AUTO", false, false, 4905, prima},
                          Caso{"AUTOCARRO", false, true, 2452, 2452}, Caso{"AUTOCARRO", false, false, 4905, prima},
                          Caso{"AUTOCARRO", true, false, 2452, 2452}, Caso{"AUTO", true, false, 2452, 2452}}) {
        SCOPED_TRACE(std::string(c.banco) + (c.separate ? " separate" : "") + (c.latoDX ? " two wheels" : " one wheel"));
        programma.TIPOIMPIANTO = c.banco;
        programma.PESE_SEPARATE = c.separate;
        programma.VEICOLOINESAME.PORTCOMP = 1000;
        nuovaProva();
        collega();
        prova->latoDX = c.latoDX;
        prova->RISULTATIVEICOLO[1].PESODX = prova->RISULTATIVEICOLO[1].PESODINDX = prima;
        EXPECT_TRUE(prova->pesaturaVeicolo());
        const TRISULTATIASSE& r = prova->RISULTATIVEICOLO[1];
        EXPECT_EQ(r.PESOSX, c.sx);
        EXPECT_EQ(r.PESODINSX, c.sx);
        EXPECT_EQ(r.PESODX, c.dx);
        EXPECT_EQ(r.PESODINDX, c.dx);
    }
}

TEST_F(ProvaRulli, VehicleWaitReadsEachBoardOfATwoBoardTruckBench)
{
    collega();
    programma.TIPOIMPIANTO = "AUTOCARRO";
    programma.TIPOSCHEDA = 1;
    // The left board sees its wheel on value 2, the right board on value 1.
    board1.config().ingressi = "ingressi1";
    board2.config().ingressi = "ingressi2";
    line.scenario().set("ingressi1", benchsim::Curve{{0, 0}, {4999, 0}, {5000, 2}});
    line.scenario().set("ingressi2", benchsim::Curve{{0, 0}, {7999, 0}, {8000, 1}});
    const qint64 t0 = clk.nowMs();
    prova->AttesaVeicolo();
    EXPECT_GE(clk.nowMs() - t0, 8000);
    EXPECT_LT(clk.nowMs() - t0, 8300);

    // A test stopped before the wait (Esc during the weighing before it) stays stopped: the
    // wait ends at once and reads no board.
    line.clearRequests();
    prova->PROVAPFRATTIVA = false;
    prova->AttesaVeicolo();
    EXPECT_FALSE(prova->PROVAPFRATTIVA);
    for (const benchsim::ReceivedRequest& q : line.requests())
        EXPECT_NE(q.letter, 'I') << "an input read at " << q.atMs;
}

TEST_F(ProvaRulli, ManualMassDialog)
{
    collega();
    // A typed mass is taken whatever the bench class: 13000 kg is beyond the 120000 N of a
    // class-1 bench and the 130000 N of a class-2 one. The dialog's limit is only the
    // largest mass the integer results hold.
    struct Caso {
        int classe, kg, atteso;
    };
    for (const Caso& c : {Caso{1, 1000, 4905}, Caso{1, 13000, 63765}, Caso{2, 14000, 68670}}) {
        SCOPED_TRACE(c.kg);
        programma.CLASSE_BANCO = static_cast<quint8>(c.classe);
        operatore.pesoManuale = c.kg;
        operatore.pesoManualeOk = true;
        prova->inserimentoPesoManuale();
        EXPECT_EQ(operatore.limitePeso, 9'999'999);
        EXPECT_EQ(prova->RISULTATIVEICOLO[1].PESOSX, c.atteso);
        EXPECT_EQ(prova->RISULTATIVEICOLO[1].PESODINDX, c.atteso);
        EXPECT_DOUBLE_EQ(scheda->pesoTOT, 2 * c.atteso);
    }
    operatore.pesoManuale = 2000;
    operatore.pesoManualeOk = false;
    prova->inserimentoPesoManuale();
    EXPECT_EQ(prova->RISULTATIVEICOLO[1].PESOSX, 68670);
}

// ---- motor start ----

TEST_F(ProvaRulli, FourWheelDriveStartsTheMotorsInOppositeDirections)
{
    collega();
    auto2Assi();
    programma.VEICOLOINESAME.VEICOLO4WD = true;
    clk.advance(2000);
    EXPECT_TRUE(prova->partenzaMotori(2));
    // Left backward (2), right forward (4).
    bool visto = false;
    for (const auto& e : board1.storiaUscite())
        visto = visto || e.byte == (2 | 4);
    EXPECT_TRUE(visto);
    EXPECT_EQ(prova->maxPressSX, -1);
    EXPECT_TRUE(prova->motoreSinistroInMovimento);
    EXPECT_TRUE(prova->motoreDestroInMovimento);
    // The simultaneous start sends the slip limit with 5 % more.
    EXPECT_EQ(board1.percentualeSlittamento(), 20);
}

TEST_F(ProvaRulli, SequentialStartSendsTheSlipLimitOnlyWithContinuousReading)
{
    for (const bool continuo : {false, true}) {
        SCOPED_TRACE(continuo);
        nuovaProva();
        collega();
        auto2Assi();
        clk.advance(2000);
        line.clearRequests();
        if (continuo)
            testutil::writeFile(cartella + "/COMANDOCONTINUO.TXT", "");
        prova->ritardoMotoreDestro = 1300;
        EXPECT_TRUE(prova->partenzaMotori(1));
        EXPECT_EQ(line.count('S', 1) > 0, continuo);
        if (continuo) {
            EXPECT_EQ(board1.percentualeSlittamento(), 15);
        }
        EXPECT_TRUE(operatore.mostrato("ATTENZIONE|PARTENZA MOTORE SINISTRO|3"));
        QFile::remove(cartella + "/COMANDOCONTINUO.TXT");
        scheda->fermaMotori("1");
        veicolo.reset();
    }
}

TEST_F(ProvaRulli, BlockedRollAtStartAndRepeat)
{
    collega();
    auto2Assi();
    clk.advance(2000);
    veicolo->bloccaRullino(1, 0);
    operatore.tasti = {3, 4};   // F3 to start, then F4 after the failed start
    EXPECT_FALSE(prova->partenzaMotori(1));
    EXPECT_TRUE(operatore.mostrato("ATTENZIONE|RUOTA SX BLOCCATA|"));
    EXPECT_FALSE(prova->PROVAPFRATTIVA);
    EXPECT_EQ(ultimaUscita(), 0);
}

// A wheel whose sensing roll does not turn at its run-up check fails the start: the right
// wheel of a sequential start (its roller turns: the wheel is blocked), and either wheel of a
// simultaneous start. Both motors get their stop on the wire, and F4 ends the test.
TEST_F(ProvaRulli, FailedRunUpCheckStopsBothMotors)
{
    struct Caso {
        const char* nome;
        bool quattro;
        int rullinoFermo;
        const char* avviso;
    };
    const Caso casi[] = {
        {"sequential, right", false, 2, "ATTENZIONE|RUOTA DX BLOCCATA|"},
        {"simultaneous, left", true, 1, "ATTENZIONE|MOTORI NON AVVIATI|"},
        {"simultaneous, right", true, 2, "ATTENZIONE|MOTORI NON AVVIATI|"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        nuovaProva();
        collega();
        auto2Assi();
        programma.VEICOLOINESAME.VEICOLO4WD = c.quattro;
        clk.advance(2000);
        prova->ritardoMotoreDestro = 1300;
        veicolo->bloccaRullino(c.rullinoFermo, 0);
        operatore.testi.clear();
        operatore.tasti = {3, 4};   // F3 to start, then F4 after the failed start
        EXPECT_FALSE(prova->partenzaMotori(1));
        EXPECT_TRUE(operatore.mostrato(c.avviso));
        EXPECT_FALSE(prova->motoreSinistroInMovimento);
        EXPECT_FALSE(prova->motoreDestroInMovimento);
        EXPECT_FALSE(prova->PROVAPFRATTIVA);
        EXPECT_EQ(ultimaUscita(), 0);
        programma.VEICOLOINESAME.VEICOLO4WD = false;
        veicolo.reset();
    }
}

// A motor is judged on speeds read once its wait is over. The board stops answering the
// speed requests 0.3 s after the motor's start (its roller still running up, below the
// least speed) for three requests of three attempts each, 3 s, past the wait of the
// check: the last speeds read before the check are the run-up's. The motor is judged on
// the first speeds read after its wait: it started, and the run goes on.
TEST_F(ProvaRulli, RunUpCheckJudgesSpeedsReadAfterItsWait)
{
    const struct {
        const char* nome;
        bool quattro;
        int avvio;   // the motor start judged: the n-th start of a motor on the wire
    } casi[] = {
        {"sequential, left", false, 1},
        {"sequential, right", false, 2},
        {"simultaneous", true, 1},
    };
    for (const auto& k : casi) {
        SCOPED_TRACE(k.nome);
        nuovaProva();
        collega();
        auto2Assi();
        programma.VEICOLOINESAME.VEICOLO4WD = k.quattro;
        clk.advance(2000);
        prova->ritardoMotoreDestro = 1300;
        operatore.testi.clear();
        // The n-th output change that starts a motor.
        const auto avvii = [this] {
            QList<qint64> t;
            quint8 prima = 0;
            for (const auto& e : board1.storiaUscite()) {
                if ((e.byte & ~prima & 0x0F) != 0)
                    t << e.atMs;
                prima = e.byte;
            }
            return t;
        };
        const qsizetype primi = avvii().size();
        bool guasto = false;
        // The look-out ends with its case.
        const auto vivo = std::make_shared<bool>(true);
        std::function<void()> guarda = [&, vivo] {
            if (!*vivo)
                return;
            const QList<qint64> t = avvii();
            if (t.size() - primi < k.avvio) {
                clk.scheduleIn(1, guarda);
                return;
            }
            BoardFault f = BoardFault::silence();
            f.fromMs = t[primi + k.avvio - 1] + 300;
            f.times = 9;
            board1.setFault('X', f);
            guasto = true;
        };
        clk.scheduleIn(1, guarda);
        EXPECT_TRUE(prova->partenzaMotori(1));
        *vivo = false;
        EXPECT_TRUE(guasto);
        EXPECT_TRUE(prova->motoreSinistroInMovimento);
        EXPECT_TRUE(prova->motoreDestroInMovimento);
        for (const QString& testo : operatore.testi)
            EXPECT_FALSE(testo.contains("BLOCCATA") || testo.contains("NON AVVIAT")) << testo.toStdString();
        scheda->fermaMotori("1");
        programma.VEICOLOINESAME.VEICOLO4WD = false;
        veicolo.reset();
    }
}

// A board that stops answering for good while the left motor runs up is never judged on
// the speeds it left: the fifth failed reading raises the connection alarm, which stops the
// motors on the wire, and F4 ends the test.
TEST_F(ProvaRulli, BoardSilentForGoodDuringTheRunUpRaisesTheConnectionAlarm)
{
    collega();
    auto2Assi();
    clk.advance(2000);
    prova->ritardoMotoreDestro = 1300;
    operatore.suTesto = [this](const QString&, const QString& b, const QString&) {
        if (b == QLatin1String("VERIFICA MOTORE SX"))
            board1.setFault('X', BoardFault::silentFrom(clk.nowMs() + 300));
    };
    operatore.suPulsanti = [this](const std::array<QString, 4>& d) {
        if (d[1] != QLatin1String("F2 - VERIFICA COM "))
            return false;
        operatore.premiTra(200, 4);
        return true;
    };
    EXPECT_FALSE(prova->partenzaMotori(1));
    EXPECT_TRUE(operatore.mostrato("ATTENZIONE|CONNESSIONE INTERROTTA|"));
    for (const QString& testo : operatore.testi)
        EXPECT_FALSE(testo.contains("BLOCCATA") || testo.contains("NON AVVIAT")) << testo.toStdString();
    EXPECT_EQ(righe("error.log", "Verifica stato rullo non riuscito : 5"), 1);
    EXPECT_FALSE(prova->motoreSinistroInMovimento);
    EXPECT_FALSE(prova->PROVAPFRATTIVA);
    EXPECT_EQ(ultimaUscita(), 0);
}

// ---- periodic checks ----

TEST_F(ProvaRulli, StaleStreamRecordReadsWithX)
{
    collega();
    auto2Assi();
    clk.advance(2000);
    testutil::writeFile(cartella + "/COMANDOCONTINUO.TXT", "");
    prova->impostaPercentualeSlittamento = true;
    scheda->finecomandocontinuo = false;
    struct Caso {
        qint64 eta;
        int letture;
    };
    for (const Caso& c : {Caso{599, 0}, Caso{600, 1}}) {
        SCOPED_TRACE(c.eta);
        scheda->lastcomandocontinuo = clk.nowMs() - c.eta;
        line.clearRequests();
        prova->controlliPeriodici(true, false);
        EXPECT_EQ(line.count('X', 1), c.letture);
    }
}

TEST_F(ProvaRulli, BlockedWheelAlarmNeedsFourPassesInARow)
{
    rullinoSinistroFermo();
    operatore.tasti = {4};
    for (int i = 0; i < 3; ++i)
        prova->controlliPeriodici(false, true);
    EXPECT_EQ(prova->faultMovimentoMotori, 3);
    // A pass with the roll turning resets the count.
    veicolo->bloccaRullino(1, 1LL << 60);
    prova->controlliPeriodici(false, true);
    EXPECT_EQ(prova->faultMovimentoMotori, 0);
    veicolo->bloccaRullino(1, 0);
    for (int i = 0; i < 3; ++i)
        prova->controlliPeriodici(false, true);
    EXPECT_EQ(operatore.conta("RUOTA SX BLOCCATA"), 0);
    prova->controlliPeriodici(false, true);
    EXPECT_EQ(operatore.conta("ATTENZIONE|RUOTA SX BLOCCATA|"), 1);
    EXPECT_FALSE(prova->PROVAPFRATTIVA);
    EXPECT_EQ(ultimaUscita(), 0);
    EXPECT_TRUE(log("error.log").contains("Controllo velocità motori V_SX:0.0"));
}

TEST_F(ProvaRulli, FifthFailedReadingInterruptsTheConnection)
{
    collega();
    auto2Assi();
    prova->limiteFault = 5;
    scheda->TIMEOUT = 250;
    board1.setFault('X', BoardFault::silentFrom(clk.nowMs()));
    operatore.tasti = {2};   // check the connection, then leave
    // The motors are stopped at the question; their flags stay as they were, so the
    // clamp key does nothing while it is open.
    prova->motoreSinistroInMovimento = prova->motoreDestroInMovimento = true;
    servizi.CONFIGURAZIONE.TIPOPFR = "K1340 LD";
    bool flagDuranteDomanda = false;
    int morse = -1;
    operatore.suTesto = [&](const QString&, const QString&, const QString& c) {
        if (c == "VERIFICA OK") {
            flagDuranteDomanda = prova->motoreSinistroInMovimento && prova->motoreDestroInMovimento;
            line.clearRequests();
            prova->MorsaAnterioreExecute();
            morse = line.count('O', 1);
            operatore.premiTra(100, 4);
        }
    };
    for (int i = 1; i <= 4; ++i) {
        prova->controlliPeriodici(true, false);
        EXPECT_EQ(prova->contatoreFault, i);
    }
    EXPECT_EQ(prova->tempoAttesaComando, 10 + 4 * 20);
    EXPECT_EQ(operatore.conta("CONNESSIONE INTERROTTA"), 0);
    prova->controlliPeriodici(true, false);
    EXPECT_TRUE(operatore.mostrato("ATTENZIONE|CONNESSIONE INTERROTTA|"));
    EXPECT_TRUE(operatore.mostrato("ATTENZIONE|CONNESSIONE INTERROTTA|VERIFICA OK"));
    EXPECT_FALSE(prova->PROVAPFRATTIVA);
    EXPECT_EQ(righe("error.log", "Verifica stato rullo non riuscito : 5"), 1);
    EXPECT_TRUE(flagDuranteDomanda);
    EXPECT_EQ(morse, 0);
}

TEST_F(ProvaRulli, SpeedSpikeFilter)
{
    struct Caso {
        const char* tipo;
        double sx, dx, attesoSx, attesoDx;
    };
    const Caso casi[] = {
        {"LEGGERO", 5.0, 7.0, 5.0, 5.0},
        {"LEGGERO", 7.0, 7.0, 7.0, 0.0},
        {"PESANTE", 3.5, 3.5, 3.5, 0.0},
        {"leggero", 7.0, 5.0, 5.0, 5.0},
        {"PESANTE", 2.0, 2.5, 2.0, 2.5},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.tipo);
        programma.VEICOLOINESAME.TIPOVEICOLO = c.tipo;
        prova->velRulloSx = c.sx;
        prova->velRulloDx = c.dx;
        prova->eliminazionePicchiAnomaliVelocita();
        EXPECT_DOUBLE_EQ(prova->velRulloSx, c.attesoSx);
        EXPECT_DOUBLE_EQ(prova->velRulloDx, c.attesoDx);
    }
}

TEST_F(ProvaRulli, SpikeOnTheSimulatedRollerIsFiltered)
{
    collega();
    auto2Assi();
    clk.advance(2000);
    scheda->partenzaMotoreSinistroAvanti("1");
    scheda->partenzaMotoreDestroAvanti("1");
    clk.advance(2000);
    veicolo->piccoVelocita(2, clk.nowMs(), 3.0, 100);   // 5 -> 8 km/h on the right
    prova->controlliPeriodici(false, true);
    EXPECT_NEAR(prova->velRulloDx, prova->velRulloSx, 1e-9);
    EXPECT_NEAR(prova->velRulloSx, 5.0, 0.2);
}

TEST_F(ProvaRulli, PresenceDropStopsTheMotorsUntilF3)
{
    collega();
    auto2Assi();
    clk.advance(2000);
    scheda->partenzaMotoreSinistroAvanti("1");
    veicolo->caloPresenza(2, clk.nowMs(), clk.nowMs() + 1000);
    prova->controlliPeriodici(false, true);
    EXPECT_TRUE(operatore.mostrato("ATTENZIONE|VEICOLO USCITO DAI RULLI|"));
    EXPECT_FALSE(prova->PresenzaRulli);
    EXPECT_TRUE(prova->Flag_PartenzaMotori);   // the operator's F3
    EXPECT_EQ(ultimaUscita(), 0);
}

// ---- idle speed and parasitic forces ----

TEST_F(ProvaRulli, ParasiticForceFromTheExtremes)
{
    collega();
    auto2Assi();
    clk.advance(2000);
    scheda->commutaCanali("1", "B");
    prova->maxFrenoSX = prova->maxFrenoDX = 1;
    prova->minFrenoSX = prova->minFrenoDX = 499;
    // Left readings 120, 135, 128 N over the window; one count is one newton.
    const qint64 t = line.scenario().elapsedMs();
    line.scenario().set(benchsim::quantity::frenoSX,
                        benchsim::Curve{{t, 120 / 9.81}, {t + 999, 120 / 9.81}, {t + 1000, 135 / 9.81},
                                        {t + 1999, 135 / 9.81}, {t + 2000, 128 / 9.81}});
    line.scenario().set(benchsim::quantity::frenoDX, 0.0);
    prova->iniziomem = clk.nowMs();
    const qint64 t0 = clk.nowMs();
    EXPECT_TRUE(prova->rilevaForzeParassite());
    EXPECT_GE(clk.nowMs() - t0, 3000);
    EXPECT_NEAR(prova->forzaParassitaSx, 127.5, 1e-6);
    // The right side never read a force above 0: no parasitic force, not the midpoint of the
    // extremes the motor start left (1 and 499).
    EXPECT_DOUBLE_EQ(prova->forzaParassitaDx, 0);
    EXPECT_DOUBLE_EQ(prova->maxFrenoSX, 135);
    EXPECT_DOUBLE_EQ(prova->minFrenoSX, 120);
    EXPECT_GT(prova->lettureFreno.indiciLetture(1), 1);
    EXPECT_NEAR(prova->lettureFreno.valore(1, 1, 1), 120, 1e-6);
    EXPECT_TRUE(log("TARVISK.LOG").contains("Fine esecuzione Rileva Forze Parassite"));
}

TEST_F(ProvaRulli, IdleSpeedAfterTwoSeconds)
{
    collega();
    auto2Assi();
    clk.advance(2000);
    scheda->partenzaMotoreSinistroAvanti("1");
    scheda->partenzaMotoreDestroAvanti("1");
    clk.advance(2000);
    const qint64 t0 = clk.nowMs();
    EXPECT_TRUE(prova->letturaVelocitaVuoto());
    EXPECT_GE(clk.nowMs() - t0, 2000);
    EXPECT_NEAR(prova->velRullinoSxVuoto, 5.0, 0.2);
    EXPECT_NEAR(prova->velRullinoDxVuoto, 5.0, 0.2);
    EXPECT_TRUE(operatore.conta("NON FRENARE|MISURA VELOCITA' A VUOTO|SX:") > 0);
}

// ---- the whole run and the keys ----

TEST_F(ProvaRulli, StepBeforeBraking)
{
    auto2Assi(5000);
    // Each axle leaves the rollers when asked to.
    operatore.suTesto = [this](const QString& a, const QString&, const QString&) {
        if (a == QLatin1String("USCIRE DAI RULLI"))
            clk.scheduleIn(500, [this] { veicolo->lascia(); });
    };
    prova->esegui();
    // Both steps of the plan, each with the operator's instruction.
    EXPECT_EQ(operatore.conta("AVVIO PROVA|SALIRE SUI RULLI|USARE IL PEDALE"), 2);
    EXPECT_TRUE(operatore.conta("MISURA FORZE PARASSITE") > 0);
    EXPECT_GT(prova->RISULTATIVEICOLO[1].PESOSX, 0);
    EXPECT_NEAR(prova->forzaParassitaSx, 12 * 9.81, 2);
    EXPECT_EQ(prova->piano.numeroPassi, 2);
    EXPECT_EQ(prova->TOTPROVEDAFARE, 2);

    EXPECT_EQ(ultimaUscita(), 0);
    EXPECT_TRUE(prova->PROVAPFRATTIVA);
}

TEST_F(ProvaRulli, EscInEachPhaseStopsTheMotors)
{
    const QStringList fasi = {"NON SALIRE SUI RULLI", "SALIRE SUI RULLI", "MASSA ASSE VEICOLO",
                              "PREMERE AVANTI PER CONTINUARE", "VERIFICA MOTORE SX", "MISURA VELOCITA' A VUOTO",
                              "MISURA FORZE PARASSITE"};
    for (const QString& fase : fasi) {
        SCOPED_TRACE(fase.toStdString());
        escNellaFase(fase, [this] { nuovaProva(); });
        veicolo.reset();
    }
}

TEST_F(ProvaRulli, F5StopsTheMotorsAndTheTestGoesOn)
{
    collega();
    auto2Assi();
    clk.advance(2000);
    scheda->partenzaMotoreSinistroAvanti("1");
    EXPECT_EQ(ultimaUscita(), 1);
    operatore.premi(116);
    EXPECT_EQ(ultimaUscita(), 0);
    EXPECT_TRUE(prova->PROVAPFRATTIVA);
    EXPECT_EQ(operatore.chiusure, 0);
}

TEST_F(ProvaRulli, ClampKeys)
{
    collega();
    struct Caso {
        QString modello;
        bool anteriore, posteriore;
    };
    const Caso casi[] = {{"K1340", false, true}, {"K1340 LD", true, true}, {"J27", true, true}, {"X100", false, false}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.modello.toStdString());
        servizi.CONFIGURAZIONE.TIPOPFR = c.modello;
        scheda->statoCorrenteUscite = 0;
        line.clearRequests();
        prova->MorsaAnterioreExecute();
        EXPECT_EQ(line.count('O', 1), c.anteriore ? 1 : 0);
        line.clearRequests();
        prova->MorsaPosterioreExecute();
        EXPECT_EQ(line.count('O', 1), c.posteriore ? 1 : 0);
    }
    // F8 toggles the rear clamp bit (8) ...
    servizi.CONFIGURAZIONE.TIPOPFR = "K1340";
    scheda->statoCorrenteUscite = 0;
    prova->MorsaPosterioreExecute();
    EXPECT_EQ(ultimaUscita(), 8);
    prova->MorsaPosterioreExecute();
    EXPECT_EQ(ultimaUscita(), 0);
    // ... but not while the left motor runs, nor after Esc stopped it: the stop goes out,
    // and the clamps stay locked while the rollers run down.
    prova->motoreSinistroInMovimento = true;
    line.clearRequests();
    prova->MorsaPosterioreExecute();
    EXPECT_EQ(line.count('O', 1), 0);
    line.clearRequests();
    prova->ESC();
    EXPECT_GE(line.count('O', 1), 1);
    line.clearRequests();
    prova->MorsaPosterioreExecute();
    EXPECT_EQ(line.count('O', 1), 0);
}

TEST_F(ProvaRulli, EjectorKeysOnlyWithAnEjector)
{
    collega();
    for (const bool espulsore : {false, true}) {
        programma.FLAG_ESPULSORE = espulsore;
        line.clearRequests();
        prova->EspulsoreSU_ActionExecute();
        EXPECT_EQ(ultimaUscita(), espulsore ? 128 : 0);
        prova->EspulsoreGIU_ActionExecute();
        EXPECT_EQ(line.count('O', 1), espulsore ? 2 : 0);
    }
}

TEST_F(ProvaRulli, PromptsTranslateTextsWithoutDigits)
{
    struct Traduttore : TSERVIZIPROVA {
        QString TRADUCI(const QString& t) override { return "<" + t + ">"; }
    } tr;
    TPROVARULLIBASE p(programma, tr, operatore);
    p.VISUALIZZA_AVVIOPROVA("AZZERAMENTO SENSORI", "800 Kg", "");
    EXPECT_EQ(operatore.testi.last(), "<AZZERAMENTO SENSORI>|800 Kg|");
    p.VISUALIZZA_AVVIOPROVA_SENZA_TRADUCI("AZZERAMENTO SENSORI", "x", "");
    EXPECT_EQ(operatore.testi.last(), "AZZERAMENTO SENSORI|x|");
    operatore.avantiDaSolo = false;
    p.VISUALIZZA_PULSANTI("", "", "", "F4 - USCITA");
    EXPECT_EQ(operatore.pulsanti.last()[0], "");
    EXPECT_EQ(operatore.pulsanti.last()[3], "<F4 - USCITA>");
}

TEST_F(ProvaRulli, BrakingLogLines)
{
    prova->salva_log_frenata("uno");
    prova->salva_log_frenata("due");
    const QString testo = log("letturafrenata.log");
    EXPECT_EQ(testo.count(" : "), 2);
    EXPECT_TRUE(testo.contains(clk.now().toString("ddMMyyyy hhmmss") + " : due\r\n"));
    // A log that cannot be written is logged and the test goes on.
    servizi.CARTELLALAVORO = cartella + "/manca/ancora";
    prova->salva_log_frenata("tre");
    EXPECT_TRUE(log("error.log").contains("letturafrenata.log"));
}
