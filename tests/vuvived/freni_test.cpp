// The plate electronics: the codec on tables of bytes, the session against the simulated
// cells on a pseudo-terminal.
#include "engine/vuvivedfreni.h"
#include "benchsim/pty.h"
#include "engine_support.h"

#include <QElapsedTimer>

#include <deque>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace vuvived;

// A line that delivers the given bytes, then times out.
struct Linea {
    explicit Linea(std::vector<uint8_t> b) : bytes(b.begin(), b.end()) {}
    freni::Sorgente sorgente()
    {
        // The lambda captures this, so the Linea must outlive each source or drain made from it;
        // the tests use both inside one call.
        return [this](int& c) {
            // An exhausted deque plays the read time-out, so a truncated case ends without any
            // real waiting.
            if (bytes.empty())
                return false;
            // Bytes from 0x80 up reach the codec as negative ints, 0x81 as -127, just as
            // SerialCom::ReadByte delivers them. The codec must mask before it compares or
            // combines.
            c = static_cast<signed char>(bytes.front());
            bytes.pop_front();
            return true;
        };
    }
    freni::Svuota svuota()
    {
        return [this] { bytes.clear(); };
    }
    std::deque<uint8_t> bytes;
};

// One received line and its expected outcome; address and count are compared only when esito is
// Ok.
struct CasoTrama {
    const char* nome;
    std::vector<uint8_t> bytes;
    freni::Esito esito;
    int address;
    int count;
};

TEST(CodecFreni, ReceivesFramesByTheLinesRules)
{
    // In the first frame 0x81 is address 1 with bit 7 set, and the checksum is the xor from the
    // address to the last data byte, without STX: 0x81 ^ 0x00 ^ 0x81 ^ 0x82 ^ 0x40 ^ 0x80 ^ 0x85 =
    // 0xC7. The bad one carries 0x80 where 0x81 ^ 0x06 = 0x87 is due.
    const std::vector<CasoTrama> casi = {
        {"read-cell reply", {0x02, 0x81, 0x00, 0x81, 0x82, 0x40, 0x80, 0x85, 0xC7, 0x03}, freni::Esito::Ok, 1, 6},
        // 0x81 ^ 0x82 = 0x03: the checksum 0x03 arrives while the running xor is 3.
        {"checksum 0x03", {0x02, 0x81, 0x82, 0x03, 0x03}, freni::Esito::Ok, 1, 1},
        {"bad checksum", {0x02, 0x81, 0x06, 0x80, 0x03}, freni::Esito::Checksum, 1, -1},
        {"no STX", {0x55, 0x02, 0x81, 0x06, 0x87, 0x03}, freni::Esito::SenzaStx, 0, -1},
        {"cut", {0x02, 0x81, 0x06}, freni::Esito::Troncata, 1, -1},
        {"silence", {}, freni::Esito::Silenzio, 0, -1},
    };
    for (const auto& k : casi) {
        Linea l(k.bytes);
        freni::Trama t;
        EXPECT_EQ(freni::riceviTrama(l.sorgente(), l.svuota(), {}, t), k.esito) << k.nome;
        if (k.esito == freni::Esito::Ok) {
            EXPECT_EQ(t.address, k.address) << k.nome;
            EXPECT_EQ(t.count, k.count) << k.nome;
        }
        // A complete valid frame follows the stray 0x55, yet it must be discarded too: the
        // receiver drains the line instead of searching for a later STX.
        if (k.esito == freni::Esito::SenzaStx) {
            EXPECT_TRUE(l.bytes.empty()) << "the line is drained";
        }
    }
}

TEST(CodecFreni, AFrameLongerThanTheBufferIsDroppedAndDrained)
{
    std::vector<uint8_t> b = {0x02, 0x81};
    b.insert(b.end(), 3000, 0x41);
    b.push_back(0x03);
    Linea l(b);
    freni::Trama t;
    EXPECT_EQ(freni::riceviTrama(l.sorgente(), l.svuota(), {}, t), freni::Esito::Lunga);
    // A tail left behind would be taken for the start of the next reply.
    EXPECT_TRUE(l.bytes.empty());
}

TEST(CodecFreni, DecodesCellsAndCodesValues)
{
    // Each value takes three bytes. Here 1 * 256 + 2 = 258, and 0x40 in the first byte marks a
    // negative number whose magnitude is 5. Received values are thus sign and magnitude, unlike
    // the sent ones below.
    const uint8_t d[6] = {0x00, 0x01, 0x02, 0x40, 0x00, 0x05};
    int16_t w = 0;
    int16_t b = 0;
    freni::decodificaCella(d, w, b);
    EXPECT_EQ(w, 258);
    EXPECT_EQ(b, -5);
    // The data bytes carry seven bits, so 0x10 in the first byte restores bit 7 of the low byte:
    // 0x7F7F + 0x80 = 32767.
    const uint8_t e[6] = {0x10, 0x7F, 0x7F, 0x00, 0x00, 0x00};
    freni::decodificaCella(e, w, b);
    EXPECT_EQ(w, 32767);
    // Sent values are two's complement: -5 is 0xFFFB, whose two top bits move into the first byte
    // as 0x40 and 0x10, and bit 7 is then set on all three bytes.
    EXPECT_EQ(freni::codiceValore(-5), (std::array<uint8_t, 3>{0xD0, 0xFF, 0xFB}));
    // 300 is 0x012C; neither byte has bit 7 set, so the first byte stays 0x80.
    EXPECT_EQ(freni::codiceValore(300), (std::array<uint8_t, 3>{0x80, 0x81, 0xAC}));
    EXPECT_EQ(freni::trama(1, reinterpret_cast<const uint8_t*>("P"), 1),
              (std::vector<uint8_t>{0x02, 0x81, 'P', 0x81 ^ 'P', 0x03}));
}

TEST(CodecFreni, ShortRepliesAreCheckedByteByByte)
{
    struct Caso {
        std::vector<uint8_t> bytes;
        freni::Esito esito;
    };
    // The valid checksum is 0x82 ^ 0x06 = 0x84. The third case keeps it and spoils only the final
    // ETX, so the two errors are told apart.
    for (const Caso& k : {Caso{{0x02, 0x82, 0x06, 0x84, 0x03}, freni::Esito::Ok},
                          Caso{{0x02, 0x82, 0x06, 0x85, 0x03}, freni::Esito::Checksum},
                          Caso{{0x02, 0x82, 0x06, 0x84, 0x04}, freni::Esito::FineEtx}}) {
        Linea l(k.bytes);
        int a = 0;
        int s = 0;
        EXPECT_EQ(freni::riceviRisposta(l.sorgente(), l.svuota(), a, s), k.esito);
        if (k.esito == freni::Esito::Ok) {
            EXPECT_EQ(a, 2);
            EXPECT_EQ(s, 6);
        }
    }
}

class SessioneFreni : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The map must be in place before Open(3), which looks up the simulated line through it.
        _SetPortMap_PstrFreniKvr(sim.portMap().constData());
        ASSERT_TRUE(piastre.porta.Open(3));
    }
    void TearDown() override { _SetPortMap_PstrFreniKvr(nullptr); }

    bool leggi(int cell, int16_t& w, int16_t& b)
    {
        return parallelo([&] { return piastre.LeggiCella(cell, w, b); });
    }

    // Declared before piastre, so the simulated line is destroyed after the port that uses it.
    SimHost sim;
    VuvivedFreni piastre;
};

TEST_F(SessioneFreni, ReadsAndZeroesTheCells)
{
    sim.plates().setCell(1, 258, -5);
    // The magnitude 1200 is 0x04B0, whose low byte has bit 7 set, so this cell also exercises the
    // bits carried in the first byte.
    sim.plates().setCell(4, -1200, 32000);
    int16_t w = 0;
    int16_t b = 0;
    ASSERT_TRUE(leggi(1, w, b));
    EXPECT_EQ(w, 258);
    EXPECT_EQ(b, -5);
    ASSERT_TRUE(leggi(4, w, b));
    EXPECT_EQ(w, -1200);
    EXPECT_EQ(b, 32000);
    EXPECT_TRUE(parallelo([&] { return piastre.Azzera(2); }));
    std::string v;
    EXPECT_TRUE(parallelo([&] { return piastre.LeggiVersione(3, v); }));
    EXPECT_EQ(v, "PIASTRA 2.3");
    EXPECT_TRUE(parallelo([&] { return piastre.InviaK1(1, -5); }));
    EXPECT_TRUE(parallelo([&] { return piastre.Configura(2); }));
    int f1 = 0, f2 = 0, f3 = 0, m1 = 0, m2 = 0, m3 = 0, d = 0, bb = 0;
    EXPECT_TRUE(parallelo([&] { return piastre.LeggiIdentificazione(1, v, f1, f2, f3, m1, m2, m3, d, bb); }));
    EXPECT_EQ(f1, 1);
    EXPECT_EQ(bb, 5);
}

TEST_F(SessioneFreni, RejectsWhatIsNotTheAskedReply)
{
    struct Caso {
        const char* nome;
        std::function<void(benchsim::PlateElectronics::CellFault&)> guasto;
    };
    const std::vector<Caso> casi = {
        {"another address", [](auto& f) { f.wrongAddress = 2; }},
        {"five data bytes", [](auto& f) { f.dataCount = 5; }},
        {"seven data bytes", [](auto& f) { f.dataCount = 7; }},
        {"bad checksum", [](auto& f) { f.badChecksum = true; }},
    };
    for (const auto& k : casi) {
        // Faults stay set between rounds; without this, later cases would fail for an earlier
        // reason.
        sim.plates().clearFaults();
        sim.plates().setCell(1, 500, 60);
        k.guasto(sim.plates().fault(1));
        // These differ from the cell's 500 and 60, so a rejected reply that still wrote its
        // outputs would show.
        int16_t w = 11;
        int16_t b = 22;
        EXPECT_FALSE(leggi(1, w, b)) << k.nome;
        EXPECT_EQ(w, 11) << k.nome;
        EXPECT_EQ(b, 22) << k.nome;
    }
    // A split reply still arrives within the read time-out.
    sim.plates().clearFaults();
    sim.plates().fault(1).splitAfterMs = 100;
    int16_t w = 0;
    int16_t b = 0;
    EXPECT_TRUE(leggi(1, w, b));
    EXPECT_EQ(w, 500);
}

TEST_F(SessioneFreni, NoiseWithoutStxFailsAfterHalfASecondOfSilence)
{
    sim.plates().fault(1).noise = true;
    QElapsedTimer t;
    t.start();
    int16_t w = 0;
    int16_t b = 0;
    EXPECT_FALSE(leggi(1, w, b));
    EXPECT_GE(t.elapsed(), 500);
    EXPECT_LT(t.elapsed(), 1500);
}

TEST_F(SessioneFreni, ZeroingNeedsBothAcknowledgements)
{
    sim.plates().fault(3).noZ2 = true;
    EXPECT_FALSE(parallelo([&] { return piastre.Azzera(3); }));
    // The first step succeeds alone, which pins the failure of Azzera on the missing second
    // acknowledgement.
    EXPECT_TRUE(parallelo([&] { return piastre.InviaZ1(3); }));
    EXPECT_FALSE(parallelo([&] { return piastre.InviaZ2(3); }));
}

TEST_F(SessioneFreni, TheDrainOfALineThatNeverFallsSilentIsBounded)
{
    sim.plates().fault(1).noise = true;
    // The noise outlasts the drain limit by 1500 ms while the test allows only 1000 ms beyond it,
    // so a drain that waited for silence would fail.
    sim.plates().noisyLine(VuvivedFreni::kMaxDrainMs + 1500);
    QElapsedTimer t;
    t.start();
    int16_t w = 0;
    int16_t b = 0;
    EXPECT_FALSE(leggi(1, w, b));
    EXPECT_LT(t.elapsed(), VuvivedFreni::kMaxDrainMs + 1000);
}

TEST_F(SessioneFreni, TheRawLogKeepsTheReplyFromStxToEtx)
{
    sim.plates().setCell(2, 1000, 200);
    piastre.IniziaLog();
    int16_t w = 0;
    int16_t b = 0;
    ASSERT_TRUE(leggi(2, w, b));
    // STX, address, six data bytes, checksum and ETX make 10; the request's own bytes are not
    // logged.
    ASSERT_EQ(piastre.Log().size(), 10u);
    EXPECT_EQ(piastre.Log().front(), 0x02);
    // The log holds the byte as received, 0x80 | 2, before the address is extracted.
    EXPECT_EQ(piastre.Log()[1], 0x82);
    EXPECT_EQ(piastre.Log().back(), 0x03);
    CartellaProgramma cartella;
    EXPECT_TRUE(piastre.SalvaLog("RecLog.blg"));
    EXPECT_EQ(QFileInfo(cartella.file("RecLog.blg")).size(), 10);
    // Saving also empties the log.
    EXPECT_TRUE(piastre.Log().empty());
}

} // namespace

namespace {

TEST(SerialComLinea, AVanishedLineIsWaitedOutLikeASilentOne)
{
    // Held by pointer so that the test can destroy the peer while the port is still open.
    auto pty = std::make_unique<benchsim::Pty>();
    ASSERT_TRUE(pty->isValid());
    _SetPortMap_PstrFreniKvr(("COM9=" + pty->slavePath()).toLocal8Bit().constData());
    vuvived::SerialCom com;
    com.timeouts.ReadTotalTimeoutConstant = 200;
    ASSERT_TRUE(com.Open(9));
    pty.reset();  // the peer goes away
    QElapsedTimer t;
    t.start();
    int c = 0;
    EXPECT_FALSE(com.ReadByte(c));
    EXPECT_GE(t.elapsed(), 195);
    // An interruption still ends the wait at once.
    com.Interrupt();
    t.restart();
    EXPECT_FALSE(com.ReadByte(c));
    // Far below the 200 ms time-out, so a wait that ignored the interruption would be noticed.
    EXPECT_LT(t.elapsed(), 50);
    _SetPortMap_PstrFreniKvr(nullptr);
}

TEST(SerialComLinea, BytesThatArriveTogetherAreHandedOutInOrderAndPurgeDropsThem)
{
    benchsim::Pty pty;
    ASSERT_TRUE(pty.isValid());
    _SetPortMap_PstrFreniKvr(("COM9=" + pty.slavePath()).toLocal8Bit().constData());
    vuvived::SerialCom com;
    com.timeouts.ReadTotalTimeoutConstant = 200;
    ASSERT_TRUE(com.Open(9));
    // The third byte is deliberately left unread for the purge below.
    ASSERT_TRUE(pty.write(QByteArray("\x01\x82\xff", 3)));
    int c = 0;
    ASSERT_TRUE(com.ReadByte(c));
    EXPECT_EQ(c, 1);
    ASSERT_TRUE(com.ReadByte(c));
    EXPECT_EQ(c, static_cast<signed char>(0x82));  // sign-extended
    // A request starts on an empty input: what came and was not read is gone, also when
    // it was taken from the line already.
    com.Purge();
    ASSERT_TRUE(pty.write(QByteArray("\x07", 1)));
    ASSERT_TRUE(com.ReadByte(c));
    // Had the 0xFF survived the purge, c would be -1 here.
    EXPECT_EQ(c, 7);
    // An interrupted port hands out nothing more.
    ASSERT_TRUE(pty.write(QByteArray("\x08\x09", 2)));
    ASSERT_TRUE(com.ReadByte(c));
    com.Interrupt();
    EXPECT_FALSE(com.ReadByte(c));
    com.ClearInterrupt();
    ASSERT_TRUE(com.ReadByte(c));
    // An interruption withholds the pending byte but does not discard it, unlike Purge.
    EXPECT_EQ(c, 9);
    EXPECT_FALSE(com.ReadByte(c));  // then the read time-out
    _SetPortMap_PstrFreniKvr(nullptr);
}

} // namespace
