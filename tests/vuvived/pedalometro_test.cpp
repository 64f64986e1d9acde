// The pedal-force meter: its binary and text readers against the simulated meter on a
// pseudo-terminal.
#include "engine/pedalometro.h"
#include "engine_support.h"

#include <gtest/gtest.h>

namespace {

using vuvived::Pedalometro;

class Pedali : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The port map must be set before Apri, since port 4 is to be found on the simulated
        // meter's pseudo-terminal and not on a real one.
        _SetPortMap_PstrFreniKvr(sim.portMap().constData());
        ASSERT_TRUE(meter.Apri(4));
    }
    void TearDown() override
    {
        // The meter is closed while the map and the simulator are still there; the map is removed
        // only afterwards, so it doesn't leak into other tests.
        parallelo([&] { meter.Chiudi(); });
        _SetPortMap_PstrFreniKvr(nullptr);
    }
    void invia(const QByteArray& bytes)
    {
        sim.pedal().send(bytes);
    }

    // Declared before the meter, so it is destroyed after it and the pseudo-terminal outlasts its
    // reader.
    SimHost sim;
    Pedalometro meter;
};

TEST_F(Pedali, BinaryFramesGiveBothPedals)
{
    ASSERT_TRUE(meter.Avvia(1));
    EXPECT_FALSE(meter.Avvia(1));  // a second start changes nothing
    // The broken frame stops at 31 where 30 is due. The reader must drop it and take the following
    // 10 as a new start, otherwise pedal 1 would never reach 291.
    invia(QByteArray::fromHex("102031") + QByteArray::fromHex("102030435261"));  // a broken frame first
    invia(QByteArray::fromHex("7F8F90"));
    // The bytes are read asynchronously, so the test waits for pedal 2, the last value sent; pedal
    // 1 can then be checked without waiting.
    ASSERT_TRUE(attendi([&] { return meter.Pedale2() == 255; }));
    EXPECT_EQ(meter.Pedale1(), 291);
    parallelo([&] { meter.FermaEAttendi(); });
    EXPECT_EQ(meter.Pedale1(), 291);  // a stopped binary run keeps its values
}

TEST_F(Pedali, TextFramesOfTheLibrarysDialect)
{
    ASSERT_TRUE(meter.Avvia(2));
    ASSERT_TRUE(attendi([&] { return sim.pedal().started(1) && sim.pedal().started(2); }));
    invia("F1=250x");
    ASSERT_TRUE(attendi([&] { return meter.Pedale1() == 250; }));
    invia("f2=17");  // ended by the read time-out
    ASSERT_TRUE(attendi([&] { return meter.Pedale2() == 17; }));
    // The F that ends the number 12 is used up as its terminator, so what follows is no frame and
    // the 34 is lost.
    invia("F1=12F2=34x");
    ASSERT_TRUE(attendi([&] { return meter.Pedale1() == 12; }));
    invia("F3=99xF1:55x");  // a pedal 3 and a ':' are ignored
    invia("F1=1234567890x");  // ten digits: the frame is dropped
    // A marker sent after the frames to be ignored: once 40 is seen, all earlier bytes have been
    // read, and pedal 1 still at 12 proves that none of them counted.
    invia("F2=40x");
    ASSERT_TRUE(attendi([&] { return meter.Pedale2() == 40; }));
    EXPECT_EQ(meter.Pedale1(), 12);
    parallelo([&] { meter.FermaEAttendi(); });
    // Unlike a binary run, a stopped text run clears both pedals to the no-value mark.
    EXPECT_EQ(meter.Pedale1(), Pedalometro::kNessunValore);
    EXPECT_EQ(meter.Pedale2(), Pedalometro::kNessunValore);
    QList<QByteArray> comandi;
    // STOP2 may reach the simulator after the reader has ended, so the list is fetched again until
    // it appears.
    ASSERT_TRUE(attendi([&] {
        comandi = sim.pedal().commands();
        return comandi.contains("STOP2");
    }));
    EXPECT_EQ(comandi.first(), "START1");
}

// A pedal is asked again only while it has no value: after F1=5x the number of START1 stays fixed
// while that of START2 goes on growing.
TEST_F(Pedali, ASilentTextMeterIsAskedAgainAtEveryTimeOut)
{
    ASSERT_TRUE(meter.Avvia(2));
    QList<QByteArray> comandi;
    ASSERT_TRUE(attendi(
        [&] {
            comandi = sim.pedal().commands();
            return comandi.count("START1") >= 2;
        },
        2500));
    invia("F1=5x");
    ASSERT_TRUE(attendi([&] { return meter.Pedale1() == 5; }));
    comandi = sim.pedal().commands();
    const auto primi = comandi.count("START1");
    // The condition is never true, so this is a plain wait of 1200 ms whose result is of no
    // interest.
    attendi([] { return false; }, 1200);  // two more time-outs: only pedal 2 is asked again
    comandi = sim.pedal().commands();
    EXPECT_EQ(comandi.count("START1"), primi);
    EXPECT_GT(comandi.count("START2"), 2);
}

TEST_F(Pedali, AReaderOnAClosedPortEndsAtOnce)
{
    // The port is closed behind the reader's back: Avvia still succeeds, and the reader has to end
    // by itself within half a second, leaving no value.
    meter.porta.Close();
    ASSERT_TRUE(meter.Avvia(2));
    ASSERT_TRUE(attendi([&] { return meter.Fermo(); }, 500));
    EXPECT_EQ(meter.Pedale1(), Pedalometro::kNessunValore);
}

} // namespace

namespace {

using namespace vuvived::pedali;

// Feeds bytes ('~' stands for a read time-out) and lists the values that came out.
template <class Codec>
std::vector<std::pair<int, int>> valori(Codec& codec, const QByteArray& bytes)
{
    std::vector<std::pair<int, int>> out;
    for (char ch : bytes) {
        Evento e;
        if (ch == '~') {
            // Only the text codec's time-out yields an event that is used here; for the binary one
            // the call just resets the frame, and e stays without a pedal.
            if constexpr (std::is_same_v<Codec, CodecTesto>)
                e = codec.Silenzio();
            else
                codec.Silenzio();
        } else {
            e = codec.Byte(static_cast<uint8_t>(ch));
        }
        // Pedal 0 means that the byte completed no value.
        if (e.pedale)
            out.emplace_back(e.pedale, e.valore);
    }
    return out;
}

TEST(CodecPedali, BinaryFrames)
{
    struct Caso {
        QByteArray bytes;
        std::vector<std::pair<int, int>> attesi;
    };
    // The high half of each byte is its place in the frame, the low half its data. In 10 20 30 43
    // 52 61 the last three carry 3, 2 and 1, lowest digit first: 0x123 = 291. In 7F 8F 90 they
    // carry F, F and 0: 0x0FF = 255.
    const std::vector<Caso> casi = {
        {QByteArray::fromHex("102030435261") + QByteArray::fromHex("7F8F90"), {{1, 291}, {2, 255}}},
        {QByteArray::fromHex("1020314352611020304152617F8F90"), {{1, 0x121}, {2, 255}}},  // 0x31: not a frame
        {QByteArray::fromHex("10203043") + "~" + QByteArray::fromHex("5261"), {}},  // broken by a time-out
        {QByteArray::fromHex("102030435261") + "~", {{1, 291}}},  // pedal 1 stands alone
    };
    for (const auto& k : casi) {
        CodecBinario c;
        EXPECT_EQ(valori(c, k.bytes), k.attesi) << k.bytes.toHex().constData();
    }
}

TEST(CodecPedali, TextFrames)
{
    struct Caso {
        QByteArray bytes;
        std::vector<std::pair<int, int>> attesi;
    };
    // Nine digits are the longest number accepted; a tenth drops the frame, but the next frame is
    // still read.
    const std::vector<Caso> casi = {
        {"F1=250x", {{1, 250}}},
        {"f2=17~", {{2, 17}}},
        {"F1=12F2=34x", {{1, 12}}},
        {"F3=99xF1:55x", {}},
        {"F1=1234567890xF2=5x", {{2, 5}}},
        {"F1=123456789x", {{1, 123456789}}},
    };
    for (const auto& k : casi) {
        CodecTesto c;
        EXPECT_EQ(valori(c, k.bytes), k.attesi) << k.bytes.constData();
    }
    CodecTesto c;
    EXPECT_TRUE(c.Silenzio().silenzio);  // waiting for a frame: the meter is asked again
    c.Byte('F');
    // Once an F has come the time-out falls inside a frame, so it must not ask for a new start.
    EXPECT_FALSE(c.Silenzio().silenzio);
}

} // namespace
