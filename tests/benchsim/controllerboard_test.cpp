// The simulated controller boards on their own, driven with raw request bytes under the
// manual clock: what goes in and what comes out is written as hex, so the simulator is
// checked apart from the workstation's client.

#include "benchsim/controllerboard.h"
#include "benchsim/scenario.h"
#include "platform/clock.h"

#include "testutil.h"

#include <gtest/gtest.h>

using benchsim::BoardFault;
using testutil::hex;

namespace {

class Boards : public ::testing::Test {
protected:
    platform::ManualClock clk;
    platform::ScopedClock use{clk};
    benchsim::ControllerBoardLine line;
    benchsim::ControllerBoard& b1 = line.addBoard(1);
    QList<QPair<qint64, QByteArray>> out;

    void SetUp() override
    {
        QObject::connect(&line, &benchsim::SerialDevice::transmit,
                         [this](const QByteArray& bytes) { out << qMakePair(clk.nowMs(), bytes); });
    }
    // Sends raw bytes and lets `ms` pass; returns everything the line sent, joined.
    QByteArray ask(const char* request, qint64 ms = 50)
    {
        out.clear();
        line.receive(hex(request));
        clk.advance(ms);
        QByteArray all;
        for (const auto& o : out)
            all += o.second;
        return all;
    }
};

std::string h(const QByteArray& b)
{
    return b.toHex(' ').toStdString();
}

} // namespace

TEST_F(Boards, RequestsAndReplies)
{
    using benchsim::quantity::pesoSX;
    line.scenario().set(pesoSX, 450);
    struct Row {
        const char* what;
        const char* request;
        const char* reply;
    };
    const Row rows[] = {
        {"V", "10 02 01 56 57 10 03", "10 02 53 43 48 45 44 41 20 53 49 4d 20 31 2e 30 60 10 03"},
        {"C A accepted", "10 02 01 43 41 03 10 03", "10 02 00 00 00 10 03"},
        {"R input 1 of the weights: 297 counts", "10 02 01 52 01 52 10 03", "10 02 01 29 28 10 03"},
        {"O 16, a doubled DLE in the request", "10 02 01 4f 10 10 5e 10 03", "10 02 00 00 00 10 03"},
        {"I with nothing on the bench", "10 02 01 49 48 10 03", "10 02 00 00 00 00 00 00 00 00 00 00 10 03"},
        {"B: empty", "10 02 01 42 43 10 03", "10 02 00 10 03"},
        {"M before any synchronisation", "10 02 01 4d 01 4d 10 03", "10 02 00 00 00 00 00 00 00 00 00 10 03"},
        {"damaged request: no reply", "10 02 01 56 58 10 03", ""},
        {"other board: no reply", "10 02 02 56 54 10 03", ""},
        {"broadcast: no reply", "10 02 ff 53 ac 10 03", ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(h(ask(r.request)), h(hex(r.reply))) << r.what;
    EXPECT_EQ(b1.uscite(), 16);
    EXPECT_EQ(line.damagedRequests(), 1);
    EXPECT_EQ(line.count('V'), 2);
}

TEST_F(Boards, AddressSixteenAndDoubledChecksum)
{
    line.addBoard(16);
    // Address 16 comes as one byte; V from board 16 has checksum 0x46.
    EXPECT_FALSE(ask("10 02 10 56 46 10 03").isEmpty());
    // Board 70 with V: checksum 0x10, sent twice.
    line.addBoard(70);
    EXPECT_FALSE(ask("10 02 46 56 10 10 10 03").isEmpty());
    EXPECT_EQ(line.count('V', 70), 1);
    // A reply whose XOR is 0x10 doubles it too.
    EXPECT_EQ(h(benchsim::ControllerBoardLine::frame(hex("10"))), h(hex("10 02 10 10 10 10 10 03")));
}

TEST_F(Boards, Faults)
{
    const char* v = "10 02 01 56 57 10 03";
    const QByteArray good = ask(v);

    b1.setFault('V', BoardFault::silence());
    EXPECT_TRUE(ask(v).isEmpty());

    b1.setFault('V', BoardFault::damagedChecksum());
    QByteArray bad = ask(v);
    ASSERT_EQ(bad.size(), good.size());
    EXPECT_NE(bad, good);
    EXPECT_EQ(bad.left(bad.size() - 3), good.left(good.size() - 3));

    b1.setFault('V', BoardFault::delay(300));
    const qint64 t0 = clk.nowMs();
    EXPECT_TRUE(ask(v, 299).isEmpty());
    clk.advance(1);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].first - t0, 300);

    b1.setFault('V', BoardFault::split({2, 7}, 10));
    EXPECT_EQ(ask(v), good);
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out[0].second, good.left(2));
    EXPECT_EQ(out[2].first - out[0].first, 20);

    b1.setFault('V', BoardFault::shortPacket(3));
    EXPECT_EQ(h(ask(v)), h(hex("10 02 53 43 48 58 10 03")));

    b1.setFault('C', BoardFault::outcome(2));
    EXPECT_EQ(h(ask("10 02 01 43 41 03 10 03")), h(hex("10 02 00 02 02 10 03")));

    // A fault for every letter, used up after two replies; the letter's own wins.
    b1.clearFaults();
    BoardFault twice = BoardFault::silence();
    twice.times = 2;
    b1.setFault(0, twice);
    b1.setFault('B', BoardFault::outcome(1));
    EXPECT_FALSE(ask("10 02 01 42 43 10 03").isEmpty());
    EXPECT_TRUE(ask(v).isEmpty());
    EXPECT_TRUE(ask(v).isEmpty());
    EXPECT_EQ(ask(v), good);

    BoardFault parsed;
    ASSERT_TRUE(BoardFault::parse("split:3,5*2", parsed));
    EXPECT_EQ(parsed.splitAt, (QList<int>{3, 5}));
    EXPECT_EQ(parsed.times, 2);
    EXPECT_FALSE(BoardFault::parse("loud", parsed));
    ASSERT_TRUE(BoardFault::parse("silent:1500", parsed));
    EXPECT_TRUE(parsed.silent);
    EXPECT_EQ(parsed.fromMs, 1500);
    ASSERT_TRUE(BoardFault::parse("silent", parsed));
    EXPECT_EQ(parsed.fromMs, -1);
    EXPECT_FALSE(BoardFault::parse("silent:soon", parsed));
}

TEST_F(Boards, StreamAfterSlipEndsWithStop)
{
    using namespace benchsim::quantity;
    auto& s = line.scenario();
    s.set(velRulloSX, 10);
    s.set(velRulloDX, 10);
    s.set(velRullinoDX, 10);
    s.set(velRullinoSX, benchsim::Curve{{0, 10}, {1000, 10}, {2000, 0}});
    // S "15" "A": accepted, then records every 100 ms until 15 % slip (at 1150 ms).
    EXPECT_EQ(h(ask("10 02 01 53 31 35 41 17 10 03", 20)), h(hex("10 02 00 00 00 10 03")));
    out.clear();
    clk.advance(2000);
    ASSERT_EQ(out.size(), 12);
    EXPECT_EQ(out[0].first, 100);
    EXPECT_EQ(out[0].second.size(), 2 + 15 + 2);
    EXPECT_EQ(out[0].second[2], 'P');
    EXPECT_EQ(h(out.back().second), h(hex("10 02 53 54 4f 50 18 10 03")));
    EXPECT_EQ(out.back().first, 1200);
    EXPECT_FALSE(b1.streaming());
    // X after the stop keeps answering STOP; a new slip percentage clears it.
    EXPECT_EQ(h(ask("10 02 01 58 59 10 03")), h(hex("10 02 53 54 4f 50 18 10 03")));
    b1.config().streamDopoSlittamento = false;
    ask("10 02 01 53 31 35 41 17 10 03");
    EXPECT_EQ(ask("10 02 01 58 59 10 03").at(2), 'P');
}

TEST_F(Boards, RecordsAndFrequencies)
{
    using namespace benchsim::quantity;
    auto& s = line.scenario();
    s.set(frenoSX, 100);   // about 200 counts at 0.5 kg per count
    s.set(presenzaSX, 1);
    s.set(velRulloSX, 3.6 * M_PI * 0.2);   // one turn a second: 4 holes = 4 Hz = 40 tenths
    ask("10 02 01 43 42 00 10 03");
    EXPECT_EQ(b1.gruppo(), 'B');
    const QByteArray x = ask("10 02 01 58 59 10 03");
    // 10 02 | 'F' | SX | DX | inputs | f1 f2 f3 f4 | cks | 10 03
    EXPECT_EQ(x[2], 'F');
    EXPECT_EQ(static_cast<quint8>(x[3]) * 256 + static_cast<quint8>(x[4]), 200);
    EXPECT_EQ(x[7], 2);
    EXPECT_EQ(static_cast<quint8>(x[12]) * 256 + static_cast<quint8>(x[13]), 0);
    EXPECT_EQ(static_cast<quint8>(x[14]) * 256 + static_cast<quint8>(x[15]), 40);
}

TEST_F(Boards, BlocksFollowSynchronisationAndTrigger)
{
    b1.config().gruppoA[1] = {QStringLiteral("p"), 1.0, 0};
    b1.config().campioniM = 3;
    b1.config().periodoCampioniMs = 10;
    line.scenario().set("p", benchsim::Curve{{0, 0}, {100, 100}});
    ask("10 02 ff 53 ac 10 03", 0);                       // synchronisation at 0
    // T input 1 threshold 50 counts, then M input 1 at 200 ms.
    EXPECT_FALSE(ask("10 02 01 54 01 00 32 66 10 03", 200).isEmpty());
    EXPECT_EQ(b1.trigger(1), 50);
    EXPECT_EQ(h(ask("10 02 01 4d 01 4d 10 03")),
              h(hex("10 02 00 00 00 32 00 00 00 50 00 32 00 3c 00 46 2a 10 03")));
    // K uses the side start of s; before it, nothing is recorded for K.
    b1.config().campioniK = 2;
    b1.config().gruppoA[2] = {QStringLiteral("p"), 1.0, 0};
    EXPECT_EQ(h(ask("10 02 01 4b 02 48 10 03")), h(hex("10 02 00 00 00 00 00 00 00 00 00 10 03")));
    // s "D" starts input 2; 21 ms later its two samples are there.
    ask("10 02 01 73 44 36 10 03", 21);
    EXPECT_EQ(h(ask("10 02 01 4b 02 48 10 03")), h(hex("10 02 00 00 00 01 00 00 00 15 00 64 00 64 14 10 03")));
}

TEST(Scenario, CurvesAndText)
{
    platform::ManualClock clk;
    platform::ScopedClock use(clk);
    benchsim::Scenario s;
    QString error;
    ASSERT_TRUE(s.load("# a car on the rollers\npesoSX 0:0 1000:450\npresenzaSX 0:1\n", &error)) << error.toStdString();
    EXPECT_EQ(s.value("pesoSX"), 0);
    clk.advance(500);
    EXPECT_EQ(s.value("pesoSX"), 225);
    clk.advance(5000);
    EXPECT_EQ(s.value("pesoSX"), 450);
    EXPECT_EQ(s.value("presenzaSX"), 1);
    EXPECT_EQ(s.value("nothing"), 0);
    s.restart();
    EXPECT_EQ(s.value("pesoSX"), 0);
    EXPECT_FALSE(s.load("pesoSX 10:1 5:2", &error));
    EXPECT_TRUE(error.contains("line 1"));
    EXPECT_FALSE(s.load("pesoDX", &error));
    EXPECT_EQ(benchsim::Curve::function([](qint64 t) { return t * 2.0; }).at(21), 42);
}

namespace {

// A request frame to board 1, every 10 of the data and checksum doubled.
QByteArray richiesta(char letter, QByteArray data = {})
{
    quint8 x = 1 ^ static_cast<quint8>(letter);
    QByteArray f = QByteArray::fromHex("1002") + char(1) + letter;
    const auto put = [&](char c) {
        f += c;
        if (static_cast<quint8>(c) == 0x10)
            f += c;
    };
    for (const char c : data) {
        x ^= static_cast<quint8>(c);
        put(c);
    }
    put(static_cast<char>(x));
    return f + QByteArray::fromHex("1003");
}

} // namespace

TEST_F(Boards, CellDataGiveTheScale)
{
    benchsim::Cella peso;
    peso.sensibilita = 2;
    EXPECT_NEAR(peso.kgPerCount(), 1.1303, 0.0001);
    benchsim::Cella freno = peso;
    freno.portata = 300;
    freno.numero = 1;
    freno.moltiplicatore = 4.4;
    b1.config().gruppoA[1].zero = 40;
    b1.config().setCelle(peso, freno);
    EXPECT_EQ(b1.config().gruppoA[1].zero, 40);   // the zeros stay
    line.scenario().set(benchsim::quantity::pesoSX, 113.03);
    line.scenario().set(benchsim::quantity::frenoDX, -20);
    EXPECT_EQ(b1.conteggio('A', 1, clk.nowMs()), 40 + 100);
    EXPECT_EQ(b1.conteggio('B', 2, clk.nowMs()), 65536 + std::lround(-20 / freno.kgPerCount()));
}

TEST_F(Boards, RollersFollowTheMotorOutputs)
{
    line.receive(richiesta('O', QByteArray(1, char(1))));   // left forward
    EXPECT_EQ(b1.velocitaRullo(1), 0);
    clk.advance(500);
    EXPECT_DOUBLE_EQ(b1.velocitaRullo(1), 2.5);
    clk.advance(500);
    EXPECT_DOUBLE_EQ(b1.velocitaRullo(1), 5.0);
    EXPECT_EQ(b1.velocitaRullo(2), 0);
    line.scenario().set(benchsim::quantity::slittamentoSX, 10);
    EXPECT_DOUBLE_EQ(b1.velocitaRullino(1), 4.5);

    // Double speed and the right motor backward; the I reply counts the holes either way.
    line.receive(richiesta('O', QByteArray(1, char(16 | 8 | 1))));
    clk.advance(2000);
    EXPECT_DOUBLE_EQ(b1.velocitaRullo(1), 10.0);
    EXPECT_DOUBLE_EQ(b1.velocitaRullo(2), -10.0);
    const auto f = b1.frequenze();
    EXPECT_EQ(f[2], f[3]);
    EXPECT_EQ(f[3], std::lround(10 / 3.6 / (M_PI * 0.2) * 4 * 10));

    // The motors stop: the rollers run down over the same time.
    line.receive(richiesta('O', QByteArray(1, char(0))));
    clk.advance(1000);
    EXPECT_DOUBLE_EQ(b1.velocitaRullo(1), 5.0);
    clk.advance(1000);
    EXPECT_EQ(b1.velocitaRullo(1), 0);
    // A scenario curve for the roller wins over the motors.
    line.scenario().set(benchsim::quantity::velRulloSX, 3);
    EXPECT_EQ(b1.velocitaRullo(1), 3);

    ASSERT_EQ(b1.storiaUscite().size(), 3);
    EXPECT_EQ(b1.usciteAt(b1.storiaUscite()[1].atMs), 25);
    EXPECT_EQ(b1.usciteAt(-1), 0);
}

TEST_F(Boards, ElectricBrakeTiming)
{
    b1.config().frenoElettrico = true;
    line.receive(richiesta('O', QByteArray(1, char(1))));   // motors against the brake
    clk.advance(2000);
    EXPECT_EQ(b1.avviiControFreno(), 1);
    EXPECT_EQ(b1.velocitaRullo(1), 0);

    line.receive(richiesta('O', QByteArray(1, char(32))));   // released...
    clk.advance(999);
    line.receive(richiesta('O', QByteArray(1, char(33))));   // ...one ms too short
    EXPECT_EQ(b1.avviiControFreno(), 2);
    line.receive(richiesta('O', QByteArray(1, char(0))));
    line.receive(richiesta('O', QByteArray(1, char(32))));
    clk.advance(1000);
    line.receive(richiesta('O', QByteArray(1, char(33))));
    EXPECT_EQ(b1.avviiControFreno(), 2);
    clk.advance(1000);
    EXPECT_DOUBLE_EQ(b1.velocitaRullo(1), 5.0);
    // Brake applied again: the rollers are held.
    line.receive(richiesta('O', QByteArray(1, char(1))));
    clk.advance(1000);
    EXPECT_EQ(b1.velocitaRullo(1), 0);
}

TEST_F(Boards, SuspensionPanelReachesTheRecordedCell)
{
    using namespace benchsim::quantity;
    b1.config().pannelliSospensione = true;
    b1.config().gruppoA[1] = {pesoSX, 1.0, 0};
    b1.config().campioniK = 400;
    line.scenario().set(pesoSX, 300);
    line.scenario().set(pannelloSX, 50);
    line.receive(richiesta('s', "S"));                          // recording starts at 0
    clk.advance(500);
    line.receive(richiesta('O', QByteArray(1, char(16))));     // left selected
    clk.advance(500);
    line.receive(richiesta('O', QByteArray(1, char(80))));     // runs from 1000 ms
    clk.advance(500);
    line.receive(richiesta('O', QByteArray(1, char(16))));     // stops at 1500 ms
    EXPECT_TRUE(b1.pannelloInMoto(1, 1200));
    EXPECT_FALSE(b1.pannelloInMoto(2, 1200));
    EXPECT_FALSE(b1.pannelloInMoto(1, 1500));
    clk.advance(1000);
    const QByteArray k = ask("10 02 01 4b 01 4b 10 03");
    // 10 02, delay (4), end (4), samples from byte 10 on: sample i at 1 + 5 i ms.
    const auto campione = [&](int i) {
        return static_cast<quint8>(k[10 + 2 * i]) * 256 + static_cast<quint8>(k[11 + 2 * i]);
    };
    EXPECT_EQ(campione(0), 300);
    EXPECT_EQ(campione(199), 300);   // 996 ms
    EXPECT_EQ(campione(200), 350);   // 1001 ms
    EXPECT_EQ(campione(299), 350);   // 1496 ms
    EXPECT_EQ(campione(300), 300);   // 1501 ms
}
