// The roller test on the real clock, through the program's serial code on a
// pseudo-terminal, against the bench simulator answering at once: the loops that poll the
// bench keep to their cycle period, and the recorded curve of the step holds the braking.

#include "provafixtures.h"

#include "../instruments/uscitesulfilo.h"

#include "rollertest/formprovarulliserbia.h"
#include "rollertest/provarulliserbia.h"
#include "rollertest/provarulliuk.h"

#include "benchsim/sospensioni.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

// The operator on the real clock: F3 where the row offers it, Esc on the first partial
// summary (the step is recorded by then).
class OperatoreReale final : public OperatoreScript {
public:
    using OperatoreScript::OperatoreScript;
    bool riepilogo = false;

    void mostraPulsanti(const std::array<QString, 4>& d) override
    {
        pulsanti << d;
        int tasto = 0;
        if (d[1] == QLatin1String("F2 - GRAFICO")) {
            riepilogo = true;
            tasto = 27;
        } else if (d[2] == QLatin1String("F3 - AVANTI")) {
            tasto = 3;
        } else if (escPremuto && d == std::array<QString, 4>{"F1 - RIPETI", "", "", "F4 - USCITA"}) {
            // The keys of the step Esc interrupted: the operator leaves.
            tasto = 27;
        }
        if (tasto)
            QTimer::singleShot(100, [this, tasto] { premi(tasto); });
    }
};

// The bench's motor delay shortened so the test stays short; everything else as stored.
class ServiziBrevi final : public TSERVIZIPROVA {
public:
    QString readEntryValue(const QString& sezione, const QString& entry, const QString& valoreDefault) override
    {
        if (entry == QLatin1String("ritardoMotori"))
            return QStringLiteral("1000");
        return TSERVIZIPROVA::readEntryValue(sezione, entry, valoreDefault);
    }
};

} // namespace

// The boards of the car bench on a pseudo-terminal that answer at once, with COM5 pointed
// at it while it lives.
struct BancoPty {
    benchsim::ControllerBoardLine line;
    benchsim::PtyLine pty{line};
    benchsim::ControllerBoard& board1 = line.addBoard(1);
    benchsim::ControllerBoard& board2 = line.addBoard(2);
    BancoPty()
    {
        for (benchsim::ControllerBoard* b : {&board1, &board2}) {
            celleProva(*b);
            b->config().replyDelayMs = 0;
        }
        qputenv("TARVISK_PORTS", ("COM5=" + pty.devicePath()).toLocal8Bit());
    }
    ~BancoPty() { qunsetenv("TARVISK_PORTS"); }
    BancoPty(const BancoPty&) = delete;
    BancoPty& operator=(const BancoPty&) = delete;
};

// Runs the test, with Esc when it has not ended after `limiteMs`; false then.
static bool eseguiEntro(TPROVARULLIBASE& prova, int limiteMs)
{
    bool scaduto = false;
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, [&] {
        scaduto = true;
        prova.ESC();
    });
    limite.start(limiteMs);
    prova.esegui();
    limite.stop();
    return !scaduto;
}

// A car with a hydraulic pedal brake and a declared mass (no weighing, no roll-out at the
// start) on the car bench of the tests, no parking test.
static void autoTempoReale(TPROGRAMMA& programma, TSERVIZIPROVA& servizi, TconnectScheda& scheda,
                           const QString& cartella)
{
    bancoAuto(programma, servizi, scheda, cartella);
    programma.STAZIONAMENTO = false;
    programma.SOGLIAFORZAPEDALE = 500;
    VEICOLO& v = programma.VEICOLOINESAME;
    v.FRENOSERVIZIO = QStringLiteral("PEDALE");
    v.IMPIANTOFRENOSERVIZIO = QStringLiteral("IDRAULICO");
    v.FRENOSOCCORSO = QStringLiteral("NESSUNO");
    v.PORTCOMP = 1400;
}

// The bench on a pseudo-terminal with the car's declared data, the client and the program
// state of a run on the real clock, its files in a fresh folder `nome`.
struct CorsaReale {
    BancoPty banco;
    benchsim::ControllerBoardLine& line = banco.line;
    benchsim::ControllerBoard& board1 = banco.board1;
    const QString cartella;
    TconnectScheda scheda;
    TPROGRAMMA programma;
    ServiziBrevi servizi;
    explicit CorsaReale(const char* nome) : cartella(testutil::freshDir(QLatin1String(nome)))
    {
        autoTempoReale(programma, servizi, scheda, cartella);
    }
};

// The run of an edition (`serbia`: the Serbian one, which weighs the axle as it arrives)
// to its first partial summary.
static void corsaTempoReale(bool serbia)
{
    CorsaReale c("provatempo");
    ASSERT_TRUE(c.banco.pty.isValid());
    benchsim::ControllerBoardLine& line = c.line;
    benchsim::ControllerBoard& board1 = c.board1;
    TPROGRAMMA& programma = c.programma;
    ServiziBrevi& servizi = c.servizi;

    // The car stands on the rollers; the driver brakes 7 s after the motors start, the
    // force rising over 3 s towards a peak the tyres cannot hold, so the run stops on slip.
    benchsim::VeicoloConfig config;
    config.assi = {{400, 400}, {300, 300}};
    benchsim::VeicoloSuiRulli veicolo(line, board1, config);
    // The base edition takes the declared mass; the Serbian one weighs the car, which
    // drives on when asked.
    if (!serbia)
        veicolo.arriva();
    if (!serbia) {
        veicolo.frenata(benchsim::EventoSim::MotoriAccesi, 1, rampa(7000, 400, 3000));
        veicolo.frenata(benchsim::EventoSim::MotoriAccesi, 2, rampa(7000, 400, 3000));
    } else {
        // The Serbian step brakes to wheel lock first, then (motors started again) holds
        // the pedal for the ovality once the parasitic forces are read, then brakes.
        benchsim::PedaleSim bloccaggio, tenuta;
        // The motors turn 3.2 s after their start command; the parasitic forces end at 8.3 s.
        bloccaggio.pedaleN = benchsim::Curve{{0, 0}, {3500, 0}, {5500, 400}};
        tenuta.pedaleN = benchsim::Curve{{0, 0}, {8500, 0}, {8700, 133}, {14500, 133}, {16500, 400}};
        veicolo.pedale(1, {bloccaggio, tenuta});
    }

    platform::ManualClock nonUsato;   // the script's type wants one; the real clock runs
    OperatoreReale operatore(nonUsato);
    std::unique_ptr<TPROVARULLIBASE> corsa = serbia ? std::make_unique<TPROVARULLISERBIA>(programma, servizi, operatore)
                                                    : std::make_unique<TPROVARULLIBASE>(programma, servizi, operatore);
    TPROVARULLIBASE& prova = *corsa;
    prova.pedalometroClient = nullptr;
    bool arrivato = false;
    operatore.suTesto = [&](const QString&, const QString& b, const QString&) {
        if (serbia && !arrivato && b == QLatin1String("SALIRE SUI RULLI")) {
            arrivato = true;
            veicolo.arriva();
        }
    };
    operatore.prova = &prova;
    const bool scaduto = !eseguiEntro(prova, serbia ? 90000 : 60000);
    ASSERT_FALSE(scaduto) << "the run did not reach its first summary: " << qPrintable(operatore.testi.join('\n'));
    ASSERT_TRUE(operatore.riepilogo);

    // Prompts repeat every cycle in the loops; the screen got each one only when it changed.
    EXPECT_EQ(std::adjacent_find(operatore.testi.cbegin(), operatore.testi.cend()), operatore.testi.cend());
    EXPECT_LT(operatore.testi.size(), 100) << qPrintable(operatore.testi.join('\n'));

    const int periodo = prova.cadenza.periodo();
    EXPECT_EQ(periodo, kPeriodoCicloPredefinitoMs);
    const TRISULTATIASSE& r = prova.RISULTATIVEICOLO[1];
    ASSERT_GT(r.TEMPOFRENATASX, 0) << "the run did not stop on slip";
    EXPECT_GT(r.FRENOSX, 1500);

    // The step's curve: samples at least one period apart, the store far from full.
    const TLETTUREFRENO& l = prova.lettureFreno;
    const int n = l.indiciLetture(1) - 1;
    ASSERT_GT(n, 50);
    EXPECT_LT(n, CAMPIONIPERSERIE / 2);
    for (int i = 2; i <= n; ++i)
        ASSERT_GE(l.valore(1, 5, i) - l.valore(1, 5, i - 1), periodo) << "sample " << i;

    // The braking part of it: from the first sample of the braking to the stop, the left
    // force rises (within a cell count) to its peak at the stop.
    const double inizioFrenata = double(prova.time1 - prova.iniziomem);
    int primo = 1;
    while (primo <= n && l.valore(1, 5, primo) < inizioFrenata)
        ++primo;
    ASSERT_LT(primo, n);
    int picco = primo;
    for (int i = primo; i <= n; ++i) {
        EXPECT_GE(l.valore(1, 1, i), l.valore(1, 1, i - 1) - 5) << "sample " << i;
        if (l.valore(1, 1, i) >= l.valore(1, 1, picco))
            picco = i;
    }
    EXPECT_GE(picco, n - 2) << "peak at " << picco << " of " << n;
    EXPECT_GE(l.valore(1, 5, n), r.TEMPOFRENATASX - 2 * periodo);
    EXPECT_LE(l.valore(1, 5, n), r.TEMPOFRENATASX + 1);
    // The ramp itself: more than a second of samples, each cycle one.
    const double durata = l.valore(1, 5, picco) - l.valore(1, 5, primo);
    EXPECT_GT(durata, 1000);
    EXPECT_GE(picco - primo, int(durata / (periodo + 15)));

    // The board saw one reading per period at most in the loops of the measurement
    // (parasitic forces and braking, one reading a cycle each).
    // On a loaded machine a reply may come too late and the client asks again; the board
    // then takes both requests together, and they count as one reading.
    QList<qint64> letture;
    for (const benchsim::ReceivedRequest& q : line.requests())
        if (q.letter == 'X' && q.address == 1 && q.atMs >= prova.iniziomem
            && q.atMs <= prova.iniziomem + r.TEMPOFRENATASX && (letture.isEmpty() || q.atMs - letture.last() > 2))
            letture << q.atMs;
    ASSERT_GT(letture.size(), 100);
    // A reading moves within its cycle by what the cycle's own work takes (a machine that
    // stalls the program in a cycle brings its next reading close): no three readings fall
    // within one period, and on average they are a period apart or more.
    for (qsizetype i = 2; i < letture.size(); ++i)
        ASSERT_GE(letture[i] - letture[i - 2], periodo - 2) << "reading " << i;
    EXPECT_GE(double(letture.last() - letture.first()) / double(letture.size() - 1), periodo);
}

TEST(ProvaTempoReale, PacedLoopsRecordTheWholeBrakingOnAPseudoTerminal)
{
    corsaTempoReale(false);
}

TEST(ProvaTempoReale, SerbianRunOnAPseudoTerminal)
{
    corsaTempoReale(true);
}

// The UK step on the real clock: the lock run stops each roller at its wheel's slip, then
// (motors started again, parasitic forces read) the driver brakes past 75 % of the lock
// forces and releases; the step ends when both wheels roll freely, with its rates.
TEST(ProvaTempoReale, UKRunOnAPseudoTerminal)
{
    CorsaReale c("provatempouk");
    ASSERT_TRUE(c.banco.pty.isValid());
    benchsim::ControllerBoardLine& line = c.line;
    benchsim::ControllerBoard& board1 = c.board1;
    TPROGRAMMA& programma = c.programma;
    ServiziBrevi& servizi = c.servizi;
    servizi.CONFIGURAZIONE.SLITTAMENTO = 30;

    benchsim::VeicoloConfig config;
    config.assi = {{400, 400}, {300, 300}};
    // Slip from 40 % of the grip: the lock run stops near 58 % (30 % slip), so its 75 %
    // point lies where the wheels already slip a little.
    config.inizioSlittamento = 0.4;
    benchsim::VeicoloSuiRulli veicolo(line, board1, config);
    veicolo.arriva();
    // The motors turn about 2.5 s after their start command; the parasitic forces of the
    // second start end near 5.5 s.
    benchsim::PedaleSim bloccaggio, rilascio;
    bloccaggio.pedaleN = benchsim::Curve{{0, 0}, {3000, 0}, {7000, 480}};
    rilascio.pedaleN = benchsim::profiloRilascio(6500, 0.54 * 320, 2000, 500, 2000);
    veicolo.pedale(1, {bloccaggio, rilascio});

    platform::ManualClock nonUsato;
    OperatoreReale operatore(nonUsato);
    TPROVARULLIUK prova(programma, servizi, operatore);
    prova.pedalometroClient = nullptr;
    operatore.prova = &prova;
    const bool scaduto = !eseguiEntro(prova, 90000);
    ASSERT_FALSE(scaduto) << "the run did not reach its first summary: " << qPrintable(operatore.avvisi.join('\n'))
                          << " lock " << prova.maxFrenataSX << " " << prova.maxFrenataDX << " max " << prova.maxFrenoSX
                          << " " << prova.maxFrenoDX;
    ASSERT_TRUE(operatore.riepilogo);

    EXPECT_TRUE(operatore.avvisi.contains(QStringLiteral("RAGGIUNTO 75% FORZA MASSIMA")));
    EXPECT_TRUE(operatore.avvisi.contains(QStringLiteral("FINE TEST")));
    EXPECT_GT(prova.maxFrenataSX, 1500);
    EXPECT_TRUE(prova.rateIncCalcolato);
    EXPECT_GT(prova.RATEINC_SX, 0);
    EXPECT_TRUE(prova.rateDecCalcolato);
    EXPECT_LT(prova.RATEDEC_SX, 0);
    // The curve of vector 1: samples at least one period apart.
    const TLETTUREFRENO& l = prova.lettureFreno;
    const int n = l.indiciLetture(1) - 1;
    ASSERT_GT(n, 50);
    const int periodo = prova.cadenza.periodo();
    for (int i = 2; i <= n; ++i)
        ASSERT_GE(l.valore(1, 5, i) - l.valore(1, 5, i - 1), periodo) << "sample " << i;
    // A roller was stopped on its own in the lock run, and both were off at the end.
    bool soloUno = false;
    for (const auto& e : board1.storiaUscite())
        soloUno = soloUno || e.byte == 4 || e.byte == 1;
    EXPECT_TRUE(soloUno);
    EXPECT_EQ(board1.storiaUscite().last().byte, 0);
}

// A wheel's suspension panel in the UK edition on the real clock, through the program's
// serial code on a pseudo-terminal: the countdown, the run-up with the measurement start in
// its window, the panel's stop, the 7 s run-down before the motors' stop, and the trace.
TEST(ProvaTempoReale, UKSuspensionPanelOnAPseudoTerminal)
{
    CorsaReale c("provatemposos");
    ASSERT_TRUE(c.banco.pty.isValid());
    BancoPty& banco = c.banco;
    benchsim::ControllerBoard& board1 = banco.board1;
    // A side recorded every 5 ms: the trace is complete before the run-down ends.
    board1.config().periodoCampioniMs = 5;
    benchsim::PannelliSospensione pannelli(banco.line, board1);
    benchsim::ProfiloSospensione buche;
    buche.primaBucaMs = 4500;
    buche.minimiKg.assign(10, 250);
    buche.minimiKg[4] = 100;
    pannelli.profili(1, {buche});
    banco.line.scenario().set(benchsim::quantity::pesoAsse, 400);

    TconnectScheda& scheda = c.scheda;
    TPROGRAMMA& programma = c.programma;
    ServiziBrevi& servizi = c.servizi;
    scheda.settaCom(115200, QStringLiteral("\\\\.\\COM5"));
    scheda.connettiSeriale();
    ASSERT_TRUE(scheda.FCommPortDriver->isOpen());

    platform::ManualClock nonUsato;
    OperatoreReale operatore(nonUsato);
    TPROVARULLIUK prova(programma, servizi, operatore);
    prova.pedalometroClient = nullptr;
    operatore.prova = &prova;
    prova.PROVAPFRATTIVA = true;
    QHash<QString, qint64> prompt;
    operatore.suTesto = [&](const QString& a, const QString& b, const QString& c) {
        if (!prompt.contains(a + "|" + b + "|" + c))
            prompt.insert(a + "|" + b + "|" + c, platform::clock().nowMs());
    };
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, [&] { prova.ESC(); });
    limite.start(40000);
    const bool fermato = prova.pannelloSospensioni(QStringLiteral("S"));
    const bool traccia = fermato && prova.acquisizioneSospensioni(QStringLiteral("S"), 1);
    limite.stop();
    ASSERT_TRUE(fermato);
    EXPECT_TRUE(traccia);

    for (const char* n : {"3", "2", "1"}) {
        EXPECT_TRUE(prompt.contains(QStringLiteral("ATTENZIONE|PARTENZA PANNELLO SINISTRO|") + n)) << n;
        EXPECT_TRUE(prompt.contains(QStringLiteral("ATTENZIONE|ATTESA REGIME PANNELLO SINISTRO|") + n)) << n;
    }
    const qint64 tA = prompt.value(QStringLiteral("ATTENZIONE|PANNELLO SINISTRO AVVIATO|"), -1);
    ASSERT_GT(tA, 0);
    QStringList ordine;
    qint64 arresto = -1, motori = -1;
    int misure = 0;
    for (const benchsim::ReceivedRequest& r : banco.line.requests()) {
        QString nome;
        if (r.letter == 'O')
            nome = QStringLiteral("O%1").arg(r.data.isEmpty() ? 0 : static_cast<quint8>(r.data[0]));
        else if (r.letter == 's')
            nome = QStringLiteral("s");
        else if (r.letter == 'K')
            nome = QStringLiteral("K");
        else
            continue;
        if (nome == QLatin1String("s")) {
            ++misure;
            EXPECT_GT(r.atMs, tA + 3000 - 5);
            EXPECT_LT(r.atMs, tA + 3500 + 100);
        }
        if (nome == QLatin1String("O16") && ordine.contains(QStringLiteral("s")) && arresto < 0)
            arresto = r.atMs;
        if (nome == QLatin1String("O0") && arresto > 0 && motori < 0)
            motori = r.atMs;
        if (ordine.isEmpty() || ordine.last() != nome)
            ordine << nome;
    }
    EXPECT_EQ(ordine, (QStringList{"O16", "O80", "s", "O16", "O0", "K"}));
    EXPECT_GT(misure, 0);
    EXPECT_GT(arresto, tA + 3500 - 5);
    EXPECT_GE(motori, arresto + 7000 - 5);
    EXPECT_LT(motori, arresto + 7000 + 500);
    EXPECT_EQ(board1.uscite(), 0);
}

// A truck bench's motor start on the real clock: Esc 0.1, 0.5 or 0.9 s into the release of
// the electric brake (the form's closing makes the same stop) ends the run with no motor
// bit on the wire and the stop's first byte within 250 ms.
class RilascioTempoReale : public ::testing::TestWithParam<int> {};

TEST_P(RilascioTempoReale, EscNelRilascioNessunBitMotoreSulFilo)
{
    const qint64 ms = GetParam();
    CorsaReale c("provatemporilascio");
    ASSERT_TRUE(c.banco.pty.isValid());
    benchsim::ControllerBoard& board1 = c.board1;
    c.scheda.flagGestioneFrenoElettrico = true;
    c.scheda.FRENO_ELETTRICO_ATTIVO = kBitFrenoElettrico;
    board1.config().frenoElettrico = true;
    benchsim::VeicoloConfig config;
    config.assi = {{400, 400}, {300, 300}};
    benchsim::VeicoloSuiRulli veicolo(c.line, board1, config);
    veicolo.arriva();

    platform::ManualClock nonUsato;
    OperatoreReale operatore(nonUsato);
    TPROVARULLIBASE prova(c.programma, c.servizi, operatore);
    prova.pedalometroClient = nullptr;
    operatore.prova = &prova;
    FermataNelRilascio fermata(c.line, board1, ms, [&] { operatore.premi(27); });
    ASSERT_TRUE(eseguiEntro(prova, 30000)) << qPrintable(operatore.testi.join('\n'));
    verificaFermataNelRilascio(c.line, board1, fermata, ms, 250);
    EXPECT_FALSE(prova.PROVAPFRATTIVA);
    EXPECT_GE(operatore.chiusure, 1);
    EXPECT_EQ(board1.uscite(), 0);
}

INSTANTIATE_TEST_SUITE_P(Tempi, RilascioTempoReale, ::testing::Values(100, 500, 900),
                         [](const auto& info) { return std::to_string(info.param) + "ms"; });

// Esc on the Serbian form on the real clock, through the program's serial code on a
// pseudo-terminal, while the front axle's drift is read or while the car is told to leave
// the rollers at the start: from the key's handler (which sends the motors' stop, then
// marks the run stopped) until the form has closed the run is never active again (looked
// at every millisecond), the run is made once, and no channel switch (zeroing, weighing)
// reaches the board.
TEST(ProvaTempoReale, SerbianEscDuringTheDriftReadingOrTheStartUpRollOutNeverSetsTheRunGoingAgain)
{
    for (const bool deriva : {true, false}) {
        SCOPED_TRACE(deriva ? "drift reading" : "start-up roll-out");
        CorsaReale c("provatempoesc");
        ASSERT_TRUE(c.banco.pty.isValid());
        c.servizi.CONFIGURAZIONE.PROVADERATTIVA = deriva;
        c.programma.rapportoMillivoltMillimetri = 2;
        c.programma.VEICOLOINESAME.PORTCOMP = 0;
        c.line.scenario().set(benchsim::quantity::potenziometro, 2000);
        benchsim::VeicoloConfig config;
        config.assi = {{400, 400}, {300, 300}};
        benchsim::VeicoloSuiRulli veicolo(c.line, c.board1, config);
        if (!deriva)
            veicolo.arriva();
        TFORMPROVARULLISERBIA form(c.programma, c.servizi);
        form.prova().pedalometroClient = nullptr;
        const auto momento = [&] {
            return deriva ? !form.PULSANTI->isHidden() && form.PULSANTE[0]->text() == QLatin1String("F1 - AZZERA")
                          : form.TESTOCENTRALE1->text() == QLatin1String("VEICOLO SUI RULLI");
        };
        enum { Prima, InAttesa, Premuto } fase = Prima;
        qint64 esc = -1;
        int attivaDopoEsc = 0;
        QTimer guarda;
        guarda.setInterval(1);
        QObject::connect(&guarda, &QTimer::timeout, [&] {
            if (!form.isVisible())
                return;
            if (fase == Premuto) {
                attivaDopoEsc += form.prova().PROVAPFRATTIVA ? 1 : 0;
            } else if (fase == Prima && momento()) {
                fase = InAttesa;
                QTimer::singleShot(deriva ? 500 : 30, [&] {
                    esc = platform::clock().nowMs();
                    QTest::keyClick(&form, Qt::Key_Escape);
                    fase = Premuto;
                });
            }
        });
        guarda.start();
        form.show();
        QApplication::setActiveWindow(&form);
        QEventLoop attesa;
        QTimer limite;
        limite.setSingleShot(true);
        QObject::connect(&limite, &QTimer::timeout, &attesa, &QEventLoop::quit);
        QTimer chiusa;
        chiusa.setInterval(5);
        QObject::connect(&chiusa, &QTimer::timeout, [&] {
            if (fase == Premuto && !form.isVisible())
                attesa.quit();
        });
        chiusa.start();
        limite.start(30000);
        attesa.exec();
        const qint64 fine = platform::clock().nowMs();
        // A while more on the real clock: nothing wakes the run again.
        QTest::qWait(300);
        guarda.stop();
        ASSERT_EQ(fase, Premuto);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(attivaDopoEsc, 0);
        EXPECT_FALSE(form.prova().PROVAPFRATTIVA);
        EXPECT_EQ(form.corseAvviate(), 1);
        for (const benchsim::ReceivedRequest& q : c.line.requests()) {
            EXPECT_NE(q.letter, 'C') << "a channel switch at " << q.atMs - esc << " ms after Esc";
            EXPECT_LE(q.atMs, fine) << q.letter;
        }
        EXPECT_EQ(c.board1.uscite(), 0);
    }
}
