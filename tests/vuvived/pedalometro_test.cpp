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
        _SetPortMap_PstrFreniKvr(sim.portMap().constData());
        ASSERT_TRUE(meter.Apri(4));
    }
    void TearDown() override
    {
        parallelo([&] { meter.Chiudi(); });
        _SetPortMap_PstrFreniKvr(nullptr);
    }
    void invia(const QByteArray& bytes)
    {
        sim.pedal().send(bytes);
    }

    SimHost sim;
    Pedalometro meter;
};

TEST_F(Pedali, BinaryFramesGiveBothPedals)
{
    ASSERT_TRUE(meter.Avvia(1));
    EXPECT_FALSE(meter.Avvia(1));  // a second start changes nothing
    invia(QByteArray::fromHex("102031") + QByteArray::fromHex("102030435261"));  // a broken frame first
    invia(QByteArray::fromHex("7F8F90"));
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
    invia("F1=12F2=34x");
    ASSERT_TRUE(attendi([&] { return meter.Pedale1() == 12; }));
    invia("F3=99xF1:55x");  // a pedal 3 and a ':' are ignored
    invia("F1=1234567890x");  // ten digits: the frame is dropped
    invia("F2=40x");
    ASSERT_TRUE(attendi([&] { return meter.Pedale2() == 40; }));
    EXPECT_EQ(meter.Pedale1(), 12);
    parallelo([&] { meter.FermaEAttendi(); });
    EXPECT_EQ(meter.Pedale1(), Pedalometro::kNessunValore);
    EXPECT_EQ(meter.Pedale2(), Pedalometro::kNessunValore);
    QList<QByteArray> comandi;
    ASSERT_TRUE(attendi([&] {
        comandi = sim.pedal().commands();
        return comandi.contains("STOP2");
    }));
    EXPECT_EQ(comandi.first(), "START1");
}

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
    attendi([] { return false; }, 1200);  // two more time-outs: only pedal 2 is asked again
    comandi = sim.pedal().commands();
    EXPECT_EQ(comandi.count("START1"), primi);
    EXPECT_GT(comandi.count("START2"), 2);
}

TEST_F(Pedali, AReaderOnAClosedPortEndsAtOnce)
{
    meter.porta.Close();
    ASSERT_TRUE(meter.Avvia(2));
    ASSERT_TRUE(attendi([&] { return meter.Fermo(); }, 500));
    EXPECT_EQ(meter.Pedale1(), Pedalometro::kNessunValore);
}

} // namespace
