// The pressure-sensor client against the simulated sensors: over a pseudo-terminal
// through the real serial port, and in process under the manual clock.
#include "benchsim/pressuresensor.h"
#include "benchsim/serialdevice.h"
#include "instruments/connectpressuresensor.h"
#include "platform/clock.h"
#include "platform/serialport.h"
#include "testutil.h"

#include <gtest/gtest.h>

using benchsim::PressureSensor;
using testutil::hex;

namespace {

// Each log line's bytes after its time stamp (CR LF removed).
QList<QByteArray> pressureLogTexts(const QString& folder)
{
    QList<QByteArray> texts;
    const QByteArray all = testutil::readFile(folder + "/ComPressure.log");
    for (const QByteArray& line : all.split('\n')) {
        // The piece after the last line feed is empty and is not a log line.
        if (line.isEmpty())
            continue;
        QByteArray l = line;
        // At most one CR is removed, so a CR that belongs to the received bytes stays.
        if (l.endsWith('\r'))
            l.chop(1);
        // The cut is at the first "; ", which ends the time stamp; a later one inside the raw
        // bytes is kept.
        texts << l.mid(l.indexOf("; ") + 2);
    }
    return texts;
}

} // namespace

TEST(PressureSensorSim, WireBytes)
{
    PressureSensor sensors;
    sensors.setValue("92", 1234);
    EXPECT_EQ(sensors.reading("92"), hex("23 39 32 26 31 32 33 34 40"));
    sensors.setExtraFields({"9"});
    EXPECT_EQ(sensors.reading("92"), hex("23 39 32 26 31 32 33 34 26 39 40"));
}

TEST(PressureSensorClient, ReadsBothLinesOverAPseudoTerminal)
{
    PressureSensor sensors;
    benchsim::PtyLine line{sensors};
    ASSERT_TRUE(line.isValid());
    // The variable maps COM9 to the pseudo-terminal's device path. It has to be set before
    // OpenPort looks the name up, and is removed afterwards so that later tests do not inherit it.
    qputenv("TARVISK_PORTS", QString("COM9=%1").arg(line.devicePath()).toLocal8Bit());

    TConnectPressureSensor client;
    client.logFolder = testutil::freshDir("presspty");
    EXPECT_FALSE(client.IsConnected());
    ASSERT_TRUE(client.OpenPort("COM9", PressureSensor::kBaudRate));
    qunsetenv("TARVISK_PORTS");
    EXPECT_TRUE(client.IsConnected());

    sensors.setValue("92", 1234);
    sensors.setValue("91", 50);
    sensors.sendAll();
    // No manual clock is installed here and the bytes travel through a real port, so the test
    // waits up to 3000 ms for both values instead of checking them at once.
    EXPECT_TRUE(platform::clock().wait(3000, [&] { return client.Pressione == 1234 && client.Pressione2 == 50; }))
        << client.Pressione << " " << client.Pressione2;
    EXPECT_TRUE(client.TASTIERAATTIVA);
    EXPECT_FALSE(pressureLogTexts(client.logFolder).isEmpty());

    EXPECT_TRUE(client.ClosePort());
    EXPECT_FALSE(client.IsConnected());
}

class PressureInProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        client = std::make_unique<TConnectPressureSensor>();
        client->logFolder = testutil::freshDir("presslog");
        ASSERT_TRUE(client->OpenPort("COM4", PressureSensor::kBaudRate));
    }
    void TearDown() override { client.reset(); }

    platform::ManualClock clock;
    platform::ScopedClock use{clock};
    // The second sensor is "7" here and "91" in the pseudo-terminal test; both end up in
    // Pressione2.
    PressureSensor sensors{{"92", "7"}};
    benchsim::InProcessLine joined{"COM4", sensors};
    // Declared last, so it is destroyed before the line, sensors and clock it works with.
    std::unique_ptr<TConnectPressureSensor> client;
};

TEST_F(PressureInProcess, AFrameSplitOverTwoChunksIsOneReadingAndTwoLogLines)
{
    const QByteArray frame = hex("23 39 32 26 31 32 33 34 40");
    // The first six bytes are "#92&12". Decoding them early would give 12, so the 0 expected below
    // shows that the client waits for '@'.
    sensors.send(frame.left(6));
    clock.advance(1);
    EXPECT_EQ(client->Pressione, 0);
    sensors.send(frame.mid(6));
    clock.advance(1);
    EXPECT_EQ(client->Pressione, 1234);
    EXPECT_EQ(client->Pressione2, 0);
    // The log follows the chunks as they were read, not the frames, hence two lines for one
    // reading.
    EXPECT_EQ(pressureLogTexts(client->logFolder), (QList<QByteArray>{"RISPOSTA:#92&12", "RISPOSTA:34@"}));
}

TEST_F(PressureInProcess, OtherIdentifiersAndFramesWithoutAValue)
{
    sensors.play({{"92", 1234}, {"7", 50}}, 20);
    clock.advance(40);
    EXPECT_EQ(client->Pressione, 1234);
    EXPECT_EQ(client->Pressione2, 50);

    // These are "#92&@", "#7&@", "#92&1x@" and "#92@". Each is dropped whole: the last good values
    // stay and are not reset to 0.
    for (const char* bad : {"23 39 32 26 40", "23 37 26 40", "23 39 32 26 31 78 40", "23 39 32 40"}) {
        SCOPED_TRACE(bad);
        sensors.send(hex(bad));
        clock.advance(1);
        EXPECT_EQ(client->Pressione, 1234);
        EXPECT_EQ(client->Pressione2, 50);
    }
}

TEST_F(PressureInProcess, TheLogKeepsTheRawBytes)
{
    // The zero byte in the middle would cut the text short if it were logged as a C string. A line
    // feed is left out because pressureLogTexts splits the file on it.
    const QByteArray noise = hex("80 FF 0D 00 41");
    sensors.send(noise);
    clock.advance(1);
    EXPECT_EQ(pressureLogTexts(client->logFolder), (QList<QByteArray>{"RISPOSTA:" + noise}));
}

TEST(PressureSensorClient, APortThatWillNotOpenFailsAfterSixSeconds)
{
    platform::ManualClock clock;
    platform::ScopedClock use(clock);
    TConnectPressureSensor client;
    client.logFolder = testutil::freshDir("pressfail");
    const qint64 before = clock.nowMs();
    EXPECT_FALSE(client.OpenPort("COM250", PressureSensor::kBaudRate));   // no such device here
    // OpenPort spends its retry time on the platform clock, so the six seconds can be measured
    // exactly without the test really waiting.
    EXPECT_EQ(clock.nowMs() - before, 6000);
    EXPECT_FALSE(client.IsConnected());
}
