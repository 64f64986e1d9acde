// Roller-bench inputs and outputs against the simulated boards: the output bytes the
// board takes (with their times on the manual clock), the rollers that follow them, the
// presence inputs, the streamed records and the potentiometer.

#include "instruments/connectscheda.h"

#include "boardfixtures.h"

#include "benchsim/controllerboard.h"
#include "benchsim/scenario.h"

#include <gtest/gtest.h>

#include <functional>

using benchsim::BoardFault;
using namespace benchsim::quantity;

namespace {

class Motori : public RollerBench {
protected:
    // The bytes board 1 took since the last call, and their times.
    QList<int> inviati()
    {
        QList<int> out;
        const auto& h = board1.storiaUscite();
        for (qsizetype i = m_visti; i < h.size(); ++i)
            out << h[i].byte;
        m_tempi.clear();
        for (qsizetype i = m_visti; i < h.size(); ++i)
            m_tempi << h[i].atMs;
        m_visti = h.size();
        return out;
    }
    QList<qint64> m_tempi;

    void frenoElettrico()
    {
        c->flagGestioneFrenoElettrico = true;
        c->FRENO_ELETTRICO_ATTIVO = 32;
        board1.config().frenoElettrico = true;
    }

private:
    qsizetype m_visti = 0;
};

} // namespace

TEST_F(Motori, OutputBytes)
{
    using Op = std::function<bool()>;
    struct Row {
        const char* what;
        int da;          // statoCorrenteUscite before, -1 = as left by the row before
        Op op;
        QList<int> bytes;
        int dopo;
    };
    const Row rows[] = {
        {"left forward", 0, [&] { return c->partenzaMotoreSinistroAvanti("1"); }, {1}, 1},
        {"double speed", 0, [&] { return c->impostaDoppiaVelocita("1") && c->partenzaMotoreSinistroAvanti("1"); }, {17}, 17},
        {"then right backward", -1, [&] { return c->partenzaMotoreDestroIndietro("1"); }, {25}, 25},
        {"left backward clears forward", -1, [&] { return c->partenzaMotoreSinistroIndietro("1"); }, {26}, 26},
        {"normal speed keeps the bit", -1, [&] { return c->impostaVelocitaNormale("1") && c->partenzaMotoreDestroAvanti("1"); }, {22}, 22},
        {"4WD left forward right backward", 0, [&] { return c->partenzaMotoreSinistroAvanti_MotoreDestroIndietro_4WD("1"); }, {9}, 9},
        {"4WD left backward right forward", 9, [&] { return c->partenzaMotoreSinistroIndietro_MotoreDestroAvanti_4WD("1"); }, {6}, 6},
        {"QUAD", 10, [&] { return c->partenzaMotoreSinistroAvanti_MotoreDestroAvanti_QUAD("1"); }, {5}, 5},
        {"stop left", 5, [&] { return c->fermaMotore("1", "S"); }, {4}, 4},
        {"stop right", 5, [&] { return c->fermaMotore("1", "D"); }, {1}, 1},
        {"stop another side: nothing", 5, [&] { return !c->fermaMotore("1", "X"); }, {}, 5},
        {"front clamp on", 0, [&] { return c->morsaAnteriore("1"); }, {4}, 4},
        {"front clamp off", -1, [&] { return c->morsaAnteriore("1"); }, {0}, 0},
        {"rear clamp on, left motor kept", 1, [&] { return c->morsaPosteriore("1"); }, {9}, 9},
        {"ejector up stops the motors", 5, [&] { return c->espulsoreSU("1"); }, {128}, 128},
        {"ejector down", -1, [&] { return c->espulsoreGIU("1"); }, {0}, 0},
        {"stop all", 25, [&] { return c->fermaMotori("1"); }, {0}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.da >= 0)
            c->statoCorrenteUscite = static_cast<quint8>(r.da);
        inviati();
        EXPECT_TRUE(r.op());
        EXPECT_EQ(inviati(), r.bytes);
        EXPECT_EQ(c->statoCorrenteUscite, r.dopo);
    }

    // The stop leaves the board 75 ms.
    c->statoCorrenteUscite = 5;
    EXPECT_EQ(timed([&] { c->fermaMotori("1"); }), 5 + 75);

    // Not acknowledged: False, but the client's byte already holds the new value.
    board1.setFault('O', BoardFault::silence());
    c->statoCorrenteUscite = 0;
    EXPECT_FALSE(c->partenzaMotoreDestroAvanti("1"));
    EXPECT_EQ(c->statoCorrenteUscite, 4);
    // A one-side stop tries four times, 75 ms after each.
    line.clearRequests();
    EXPECT_EQ(timed([&] { EXPECT_FALSE(c->fermaMotore("1", "D")); }), 4 * (3 * 500 + 150 + 75));
    EXPECT_EQ(line.count('O'), 4 * 3);
}

TEST_F(Motori, ElectricBrakeSequence)
{
    frenoElettrico();
    inviati();
    EXPECT_TRUE(c->partenzaMotoreSinistroAvanti("1"));
    EXPECT_EQ(inviati(), (QList<int>{32, 33}));
    EXPECT_EQ(m_tempi[1] - m_tempi[0], 5 + 1000);
    EXPECT_EQ(board1.avviiControFreno(), 0);

    EXPECT_TRUE(c->fermaMotori("1"));
    EXPECT_EQ(inviati(), (QList<int>{32, 0}));
    EXPECT_EQ(m_tempi[1] - m_tempi[0], 5 + 75 + 1000);
    // From a byte already 0 it sends 0 twice.
    EXPECT_TRUE(c->fermaMotori("1"));
    EXPECT_EQ(inviati(), (QList<int>{0, 0}));

    c->impostaDoppiaVelocita("1");
    c->IMPOSTA_DOPPIA_VELOCITA = 0;   // the brake sequence uses 16 whatever it was
    EXPECT_TRUE(c->partenzaMotoreSinistroAvanti("1"));
    EXPECT_EQ(inviati(), (QList<int>{48, 49}));
    EXPECT_EQ(c->IMPOSTA_DOPPIA_VELOCITA, 16);
    EXPECT_EQ(board1.avviiControFreno(), 0);

    // The second byte follows even when the first was not acknowledged.
    c->fermaMotori("1");
    inviati();
    BoardFault once = BoardFault::outcome(1);
    once.times = 1;
    board1.setFault('O', once);
    EXPECT_TRUE(c->partenzaMotoreDestroAvanti("1"));
    EXPECT_EQ(inviati(), (QList<int>{48, 52}));

    // A stop whose first byte is refused four times ends there: the brake stays.
    board1.setFault('O', BoardFault::silence());
    line.clearRequests();
    EXPECT_FALSE(c->fermaMotori("1"));
    EXPECT_EQ(line.count('O'), 4 * 3);
    EXPECT_EQ(c->statoCorrenteUscite, 32);

    // Started without the sequence, the motors fight the brake.
    board1.clearFaults();
    c->flagGestioneFrenoElettrico = false;
    c->statoCorrenteUscite = 0;
    c->fermaMotori("1");
    c->partenzaMotoreSinistroAvanti("1");
    EXPECT_EQ(board1.avviiControFreno(), 1);
}

// A stop inside the second between the brake release and the motor bits ends the wait at
// once, and the motor bits never reach the board: a stop flag (a stop waiting for the start
// to return), a stop sent from a key handler meanwhile, the ejector lowered. The operator's
// next start makes the whole sequence again.
TEST_F(Motori, StopDuringTheBrakeReleaseSendsNoMotorBit)
{
    frenoElettrico();
    struct Via {
        const char* nome;
        std::function<void()> ferma;
        QList<int> bytes;   // what the board takes, the release first
        qint64 fineMs;      // when the start returns, after the stop
    };
    const Via vie[] = {
        {"stop flag", [&] { c->stopFlag = true; }, {32}, 0},
        {"fermaMotori from a handler", [&] { c->fermaMotori("1"); }, {32, 32, 0}, 5 + 75 + 1000 + 5 + 75},
        {"ejector down", [&] { c->espulsoreGIU("1"); }, {32, 0}, 5},
    };
    for (const Via& via : vie) {
        for (const qint64 ms : {100, 500, 900}) {
            SCOPED_TRACE(std::string(via.nome) + " at " + std::to_string(ms));
            c->stopFlag = false;
            c->statoCorrenteUscite = 0;
            inviati();
            const qint64 t0 = clk.nowMs();
            // The board took the release 5 ms after the start began.
            clk.scheduleIn(5 + ms, via.ferma);
            EXPECT_FALSE(c->partenzaMotoreSinistroAvanti("1"));
            EXPECT_TRUE(c->partenzaInterrotta);
            EXPECT_EQ(clk.nowMs() - t0, 5 + ms + via.fineMs);
            EXPECT_EQ(inviati(), via.bytes);
            EXPECT_EQ(board1.uscite() & 0x0F, 0);
            EXPECT_EQ(c->statoCorrenteUscite & 0x0F, 0);
        }
    }
    EXPECT_EQ(board1.avviiControFreno(), 0);

    // A start asked while a stop waits to go out sends nothing, with or without the brake.
    for (const bool freno : {true, false}) {
        c->flagGestioneFrenoElettrico = freno;
        c->stopFlag = true;
        inviati();
        EXPECT_FALSE(c->partenzaMotoreDestroAvanti("1"));
        EXPECT_TRUE(c->partenzaInterrotta);
        EXPECT_EQ(inviati(), QList<int>{});
    }
    c->flagGestioneFrenoElettrico = true;

    // A board that does not answer the release gets no motor bits either.
    c->stopFlag = false;
    c->fermaMotori("1");
    board1.setFault('O', BoardFault::silence());
    line.clearRequests();
    EXPECT_FALSE(c->partenzaMotoreSinistroAvanti("1"));
    EXPECT_FALSE(c->partenzaInterrotta);
    EXPECT_EQ(line.count('O'), 3);
    for (const benchsim::ReceivedRequest& r : line.requests())
        EXPECT_EQ(static_cast<quint8>(r.data.at(0)) & 0x0F, 0);

    // The operator starts again: release, then the motor a second later.
    board1.clearFaults();
    c->fermaMotori("1");
    inviati();
    EXPECT_TRUE(c->partenzaMotoreSinistroAvanti("1"));
    EXPECT_FALSE(c->partenzaInterrotta);
    EXPECT_EQ(inviati(), (QList<int>{32, 33}));
    EXPECT_EQ(m_tempi[1] - m_tempi[0], 5 + 1000);
    EXPECT_EQ(board1.avviiControFreno(), 0);
}

// The motors' stop asked from an event handler (a key) while a request waits for its reply:
// the request ends at once as failed, and the stop is on the wire as soon as the wait has
// returned, whatever the request and its reply (late, lost, being sent again, or the wait
// that follows the sends), with the electric brake's sequence where the bench has one.
TEST_F(Motori, StopAskedWhileARequestWaitsGoesOutAtOnce)
{
    quint8 stato = 0;
    double v1 = 0, v2 = 0, v3 = 0, v4 = 0;
    int valore = 0;
    struct Caso {
        const char* nome;
        char lettera;
        BoardFault guasto;
        qint64 dopoMs;                 // the stop is asked this long after the request began
        std::function<bool()> domanda;
        bool freno;
        QList<int> fermata;            // the bytes of the stop, in order
    };
    const Caso casi[] = {
        {"inputs, reply late", 'I', BoardFault::delay(400), 100, [&] { return c->leggiStatoInput("1"); }, false, {0}},
        {"inputs, reply lost", 'I', BoardFault::silence(), 100, [&] { return c->leggiStatoInput("1"); }, false, {0}},
        {"inputs, sent again", 'I', BoardFault::silence(), 700, [&] { return c->leggiStatoInput("1"); }, false, {0}},
        {"inputs, the wait after the sends", 'I', BoardFault::silence(), 1700,
         [&] { return c->leggiInputDigitali("1", stato, v1, v2, v3, v4); }, false, {0}},
        {"cell read in its rounds", 'R', BoardFault::silence(), 2200,
         [&] { return c->leggiValoreCella("1", "1", valore); }, false, {0}},
        {"record read, electric brake", 'X', BoardFault::silence(), 100,
         [&] { return c->leggiDatiTotali("1", stato, v1, v2, v3, v4); }, true, {32, 0}},
    };
    for (const Caso& k : casi) {
        SCOPED_TRACE(k.nome);
        board1.clearFaults();
        c->stopFlag = false;
        c->flagGestioneFrenoElettrico = false;
        c->fermaMotori("1");
        if (k.freno)
            frenoElettrico();
        ASSERT_TRUE(c->partenzaMotoreSinistroAvanti("1"));
        inviati();
        board1.setFault(k.lettera, k.guasto);
        const qint64 t0 = clk.nowMs();
        clk.scheduleIn(k.dopoMs, [&] { c->fermaMotori("1"); });
        EXPECT_FALSE(k.domanda());
        EXPECT_EQ(inviati(), k.fermata);
        ASSERT_FALSE(m_tempi.isEmpty());
        EXPECT_LE(m_tempi.first() - (t0 + k.dopoMs), 10);
        EXPECT_EQ(board1.uscite() & 0x0F, 0);
        EXPECT_EQ(c->statoCorrenteUscite, 0);
        board1.clearFaults();
        // The client takes requests again.
        EXPECT_TRUE(c->leggiStatoInput("1"));
        c->flagGestioneFrenoElettrico = false;
    }
}

TEST_F(Motori, RollersFollowTheMotors)
{
    quint8 stato = 0;
    double rullinoDX = 0, rullinoSX = 0, rulloDX = 0, rulloSX = 0;
    const auto leggi = [&] { ASSERT_TRUE(c->leggiInputDigitali("1", stato, rullinoDX, rullinoSX, rulloDX, rulloSX)); };

    line.scenario().set(slittamentoSX, 20);
    ASSERT_TRUE(c->partenzaMotoreSinistroAvanti("1"));
    clk.advance(500);
    leggi();
    EXPECT_NEAR(rulloSX, 2.5, 0.1);   // half-way up to speed
    clk.advance(1000);
    leggi();
    EXPECT_NEAR(rulloSX, 5.0, 0.05);
    EXPECT_NEAR(rullinoSX, 4.0, 0.02);
    EXPECT_EQ(rulloDX, 0);

    c->impostaDoppiaVelocita("1");
    ASSERT_TRUE(c->partenzaMotoreDestroIndietro("1"));
    clk.advance(3000);
    leggi();
    EXPECT_NEAR(rulloSX, 10.0, 0.05);
    EXPECT_NEAR(rulloDX, 10.0, 0.05);   // backward, counted the same

    ASSERT_TRUE(c->fermaMotori("1"));
    clk.advance(2000);
    leggi();
    EXPECT_EQ(rulloSX, 0);
    EXPECT_EQ(rullinoSX, 0);

    // With the electric brake the rollers start only once it is released.
    frenoElettrico();
    c->impostaVelocitaNormale("1");
    c->flagGestioneFrenoElettrico = false;
    ASSERT_TRUE(c->partenzaMotoreSinistroAvanti("1"));
    clk.advance(2000);
    leggi();
    EXPECT_EQ(rulloSX, 0);
    c->fermaMotori("1");
    c->flagGestioneFrenoElettrico = true;
    ASSERT_TRUE(c->partenzaMotoreSinistroAvanti("1"));
    clk.advance(1000);
    leggi();
    EXPECT_NEAR(rulloSX, 5.0, 0.05);
}

TEST_F(Motori, PresenceInputs)
{
    board1.config().ingressi = QStringLiteral("ingressi");
    struct Row {
        int ingressi;
        bool auto_, moto, sx, dx;
    };
    const Row rows[] = {
        {0, false, false, false, false}, {1, false, true, false, true}, {2, false, true, true, false},
        {3, true, true, true, true},     {7, true, true, true, true},   {4, false, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ingressi);
        line.scenario().set("ingressi", r.ingressi);
        EXPECT_EQ(c->presenzaAutoRulli("1"), r.auto_);
        EXPECT_EQ(c->presenzaMotoRulli("1"), r.moto);
        EXPECT_EQ(c->presenzaMotoSXRulli("1"), r.sx);
        EXPECT_EQ(c->presenzaMotoDXRulli("1"), r.dx);
    }
    // A silent board reports no vehicle.
    board1.setFault('I', BoardFault::silence());
    EXPECT_FALSE(c->presenzaAutoRulli("1"));
    EXPECT_FALSE(c->presenzaMotoRulli("1"));
    EXPECT_FALSE(c->leggiStatoInput("1"));
}

TEST_F(Motori, TruckPresenceOnTwoBoards)
{
    board1.config().ingressi = QStringLiteral("ingressi1");
    board2.config().ingressi = QStringLiteral("ingressi2");
    auto& s = line.scenario();
    struct Row {
        int primo, secondo;
        bool silenzioso1, silenzioso2;
        bool presente;
        int richiesteSeconda;
    };
    const Row rows[] = {
        {1, 2, false, false, true, 1},
        {3, 3, false, false, true, 1},
        {1, 1, false, false, false, 1},
        {2, 2, false, false, false, 0},   // the first board decides alone
        {1, 2, true, false, false, 0},
        {1, 2, false, true, false, 3},    // a silent second board: no vehicle, no motors
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.primo << "/" << r.secondo << " " << r.silenzioso1 << r.silenzioso2);
        s.set("ingressi1", r.primo);
        s.set("ingressi2", r.secondo);
        board1.clearFaults();
        board2.clearFaults();
        if (r.silenzioso1)
            board1.setFault('I', BoardFault::silence());
        if (r.silenzioso2)
            board2.setFault('I', BoardFault::silence());
        line.clearRequests();
        EXPECT_EQ(c->presenzaAutocarroRulli("1", "2"), r.presente);
        EXPECT_EQ(line.count('I', 2), r.richiesteSeconda);
    }
}

TEST_F(Motori, StreamedRecords)
{
    auto& s = line.scenario();
    s.set(pesoSX, 420);
    s.set(pesoDX, -3);    // below the zero: a negative count
    s.set(frenoSX, 250);
    s.set(frenoDX, 180);
    s.set(velRulloSX, 5.0);
    s.set(velRullinoDX, 4.5);
    c->corrCH[3] = 1.2;
    quint8 stato = 0;
    double v1 = 0, v2 = 0, v3 = 0, v4 = 0;

    ASSERT_EQ(c->commutaCanali("1", "A"), "OK");
    c->frenoSX = c->frenoDX = 7;
    ASSERT_TRUE(c->leggiDatiTotali("1", stato, v1, v2, v3, v4));
    EXPECT_EQ(c->TIPOCANALE, QLatin1Char('P'));
    EXPECT_NEAR(c->pesoSX, 420 * 9.81, kKgPesoPerCount * 9.81);
    EXPECT_NEAR(c->pesoDX, -3 * 9.81, kKgPesoPerCount * 9.81);
    EXPECT_EQ(c->pesoTOT, c->pesoSX);   // the left weight, not the sum
    EXPECT_EQ(c->frenoSX, 7);
    EXPECT_EQ(c->frenoDX, 7);
    EXPECT_LT(c->valoreLetturaDX, 0);   // stored back as the signed reading
    EXPECT_EQ(c->tensioneIngresso, (2048.0 + c->valoreLetturaDX) * 5 / 4096 * 1000);
    EXPECT_NEAR(v4, 5.0, 0.05);
    EXPECT_NEAR(v1, 4.5, 0.01);

    ASSERT_EQ(c->commutaCanali("1", "B"), "OK");
    const double pesoSX = c->pesoSX;
    ASSERT_TRUE(c->leggiDatiTotali("1", stato, v1, v2, v3, v4));
    EXPECT_EQ(c->TIPOCANALE, QLatin1Char('F'));
    EXPECT_NEAR(c->frenoSX, 250 * 1.2 * 9.81, kKgFrenoPerCount * 1.2 * 9.81);
    EXPECT_NEAR(c->frenoDX, 180 * 9.81, kKgFrenoPerCount * 9.81);
    EXPECT_EQ(c->pesoSX, pesoSX);

    // With the calibration flag the streamed forces are not corrected.
    c->taraturaFlag = true;
    ASSERT_TRUE(c->leggiDatiTotali("1", stato, v1, v2, v3, v4));
    EXPECT_NEAR(c->frenoSX, 250 * 9.81, kKgFrenoPerCount * 9.81);

    // Brake forces stream in during the slip test, with the rollers under the motors.
    c->taraturaFlag = false;
    s.set(frenoSX, benchsim::Curve{{0, 0}, {clk.nowMs() + 400, 0}, {clk.nowMs() + 1400, 500}});
    c->corrCH[3] = 1;
    ASSERT_EQ(c->impostaPercentualeSlittamento("1", "30", "A"), "OK");
    c->comando = "X";
    clk.advance(1000);
    EXPECT_NEAR(c->frenoSX, 300 * 9.81, 2 * kKgFrenoPerCount * 9.81);
}

TEST_F(Motori, Potentiometer)
{
    line.scenario().set(potenziometro, 40000);
    int v = 0;
    EXPECT_TRUE(c->leggiTensionePotenziometro("1", v));
    EXPECT_EQ(v, 40000);   // the raw value, unsigned

    board1.setFault('P', BoardFault::silence());
    v = -7;
    line.clearRequests();
    bool ok = true;
    EXPECT_EQ(timed([&] { ok = c->leggiTensionePotenziometro("1", v); }), 3 * (3 * 500 + 500));
    EXPECT_FALSE(ok);
    EXPECT_EQ(v, -7);
    EXPECT_EQ(line.count('P'), 9);
}

// Over a real pseudo-terminal: a weighing and a motor start, as on a bench.
TEST_F(BoardPty, WeighingAndMotorsOverTheSerialLine)
{
    celleEsempio(*c);
    celleEsempio(board);
    c->PARTENZA_RULLO_SX_AVANTI = 1;
    c->PARTENZA_RULLO_DX_AVANTI = 4;
    line.scenario().set(benchsim::quantity::pesoSX, 450);
    line.scenario().set(benchsim::quantity::pesoDX, 470);
    line.scenario().set(benchsim::quantity::presenzaSX, 1);
    line.scenario().set(benchsim::quantity::presenzaDX, 1);
    ASSERT_EQ(c->commutaCanali("1", "A"), "OK");
    ASSERT_TRUE(c->pesaturaEsternaRulli("1"));
    EXPECT_NEAR(c->pesoSX, 450 * 9.81, kKgPesoPerCount * 9.81);
    EXPECT_NEAR(c->pesoDX, 470 * 9.81, kKgPesoPerCount * 9.81);
    ASSERT_TRUE(c->presenzaAutoRulli("1"));
    ASSERT_TRUE(c->partenzaMotoreSinistroAvanti("1"));
    ASSERT_TRUE(c->partenzaMotoreDestroAvanti("1"));
    EXPECT_EQ(board.uscite(), 5);
    ASSERT_TRUE(c->fermaMotori("1"));
    EXPECT_EQ(board.uscite(), 0);
}
