// The pedal-meter client against the simulated meter: over a pseudo-terminal through the
// real serial port, and in process under the manual clock for the recording times.
#include "benchsim/pedalmeter.h"
#include "benchsim/serialdevice.h"
#include "instruments/connectped.h"
#include "instruments/connectscheda.h"
#include "platform/clock.h"
#include "platform/serialport.h"
#include "testutil.h"

#include <QFile>
#include <gtest/gtest.h>

#include <memory>

using benchsim::PedalMeter;
using testutil::hex;

namespace {

// Drives the pedal-meter client with a simulated meter and checks the live values, the recorded
// samples and the log. One fixture uses a pseudo-terminal and waits in real time for values to
// arrive; the other joins client and meter in process, so that advancing a manual clock fixes
// every sample time. Received or directly written values update the live pedals, and during a run
// a pedal that has passed its trigger also fills its sample and time arrays. A run has to be
// started first, and the peak calculation afterwards readies the client for the next one.
QStringList logLines(const QString& folder, const QString& file)
{
    QStringList lines;
    for (const QByteArray& l : testutil::readFile(folder + "/" + file).split('\n'))
        if (!l.trimmed().isEmpty())
            lines << QString::fromLatin1(l.trimmed());
    return lines;
}

// The text after the time stamp of each log line.
QStringList logTexts(const QString& folder, const QString& file)
{
    QStringList texts;
    // Only the first "; " ends the stamp, so a later one inside the message is kept.
    for (const QString& l : logLines(folder, file))
        texts << l.mid(l.indexOf("; ") + 2);
    return texts;
}

} // namespace

TEST(PedalMeterSim, WireBytesOfBothFrameKinds)
{
    PedalMeter meter;
    meter.setPedals(33, 255);
    EXPECT_EQ(meter.reading(), hex("10 20 30 41 52 60 7F 8F 90 AD"));
    meter.setFrameKind(PedalMeter::FrameKind::Text);
    meter.setPedals(125, 7);
    // The literals are split because a hex escape takes in every hex digit that follows: written
    // as one literal, "\x02F1" would be read as a single escape. Text readings send one frame per
    // pedal, with the value padded to four digits.
    EXPECT_EQ(meter.reading(), QByteArray("\x02" "F1 0125" "\x03" "\x02" "F2 0007" "\x03"));
}

class PedMeterOnPty : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(line.isValid());
        // Maps the port name to the pseudo-terminal's path, so it has to be set before a test
        // calls connect. The variable belongs to the whole process, which is why TearDown removes
        // it.
        qputenv("TARVISK_PORTS", QString("COM5=%1").arg(line.devicePath()).toLocal8Bit());
        ped.logFolder = testutil::freshDir("pedpty");
    }
    void TearDown() override { qunsetenv("TARVISK_PORTS"); }

    void connect(bool binary)
    {
        // Port, speed and frame kind are set before opening. The ASSERT below leaves only this
        // helper when it fails; the calling test carries on.
        ped.settaComPedalometro(PedalMeter::kBaudRate, "\\\\.\\COM5");
        ped.pedometroBinario = binary;
        ped.connettiSerialePedalometro();
        ASSERT_TRUE(ped.FCommPortDriverPed->isOpen()) << ped.FCommPortDriverPed->lastError().toStdString();
    }

    PedalMeter meter;
    // Declared after the meter it refers to and before the client. Members are destroyed in
    // reverse order, so the client goes first and the meter last.
    benchsim::PtyLine line{meter};
    TconnectPed ped;
};

TEST_F(PedMeterOnPty, BinaryFrameGivesBothPedals)
{
    connect(true);
    meter.setPedals(33, 255);
    meter.sendReading();
    // The bytes cross a real terminal, so their arrival time is not fixed; the wait allows up to
    // 3000 ms for both values.
    EXPECT_TRUE(platform::clock().wait(3000, [&] { return ped.ped1 == 33 && ped.ped2 == 255; }))
        << ped.ped1 << " " << ped.ped2;
    EXPECT_EQ(ped.pedalometro1(), 33);
    EXPECT_EQ(ped.pedalometro2(), 255);

    ped.disconnettiSerialePedalometro();
    EXPECT_FALSE(ped.FCommPortDriverPed->isOpen());
}

TEST_F(PedMeterOnPty, TextFrameGivesPedalOneOnly)
{
    connect(false);
    meter.setFrameKind(PedalMeter::FrameKind::Text);
    // Contains no F1, so it must leave pedal 1 alone.
    meter.sendText("DEVICE PEDOMETRO");
    meter.setPedals(125, 255);
    meter.sendReading();
    EXPECT_TRUE(platform::clock().wait(3000, [&] { return ped.ped1 == 125; })) << ped.ped1;
    meter.setPedals(9, 0);
    meter.sendText("F2 0300");   // pedal 2 messages carry nothing this client takes
    meter.sendReading();
    // The F2 message went out before this reading, so once pedal 1 shows 9 the client has already
    // passed over F2 0300, and the check that pedal 2 is still 0 means something.
    EXPECT_TRUE(platform::clock().wait(3000, [&] { return ped.ped1 == 9; })) << ped.ped1;
    EXPECT_EQ(ped.ped2, 0);
}

// ---- in process, under the manual clock ----

class PedMeterInProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Created here rather than with the fixture's members, when the manual clock is in use and
        // COM6 is joined to the meter.
        ped = std::make_unique<TconnectPed>();
        logs = testutil::freshDir("pedlog");
        ped->logFolder = logs;
        ped->settaComPedalometro(PedalMeter::kBaudRate, "\\\\.\\COM6");
        ped->pedometroBinario = true;
        ped->connettiSerialePedalometro();
        ASSERT_TRUE(ped->FCommPortDriverPed->isOpen());
        QObject::connect(ped.get(), &TconnectPed::OnTrigger, [this](QObject* sender) {
            EXPECT_EQ(sender, ped.get());
            ++triggers;
        });
    }
    // The trigger handler captures this fixture. Destroying the client here ends that connection
    // while the counter it increments still exists.
    void TearDown() override { ped.reset(); }

    // What a test form does at the start of a braking run.
    void startRun(int ritardo)
    {
        // Sample times count from timeInizioPed minus RitardoLettura: a value 200 ms into a run
        // with a delay of 50 is stored as 150. azzera_dati does not lower the trigger flags, so a
        // second run triggers again only after CalcoloPiccoPedalometri has done so.
        ped->RitardoLettura = ritardo;
        ped->timeInizioPed = clock.now();
        ped->azzera_dati();
        ped->provaIniziata = true;
    }

    platform::ManualClock clock;
    // Has to follow the clock it installs and precede the client, which takes its times from it.
    platform::ScopedClock use{clock};
    PedalMeter meter;
    benchsim::InProcessLine joined{"COM6", meter};
    std::unique_ptr<TconnectPed> ped;
    QString logs;
    int triggers = 0;
};

TEST_F(PedMeterInProcess, NothingIsRecordedOutsideARun)
{
    // Both values lie far above the trigger, so only the missing run start keeps them from being
    // recorded.
    meter.play({{500, 600}}, 10);
    clock.advance(10);
    EXPECT_EQ(ped->ped1, 500);
    EXPECT_EQ(ped->ped2, 600);
    EXPECT_FALSE(ped->ped1Flag);
    EXPECT_EQ(ped->indexPedalometro1, 0);
    EXPECT_EQ(triggers, 0);
    EXPECT_TRUE(logLines(logs, "utility.log").isEmpty());
}

TEST_F(PedMeterInProcess, TriggerAboveTheThresholdOnlyAndTimesFromTheRunStart)
{
    startRun(50);
    // One pair arrives every 100 ms, so the five pairs land at 100, 200, 300, 400 and 500 ms.
    meter.play({{20, 0}, {21, 0}, {30, 25}, {5, 26}, {40, 0}}, 100);

    clock.advance(100);   // equal to the trigger: not above it
    EXPECT_EQ(ped->ped1, 20);
    EXPECT_FALSE(ped->ped1Flag);
    EXPECT_EQ(triggers, 0);

    clock.advance(100);   // 21 triggers pedal 1 and is its first sample
    EXPECT_TRUE(ped->ped1Flag);
    EXPECT_EQ(triggers, 1);
    EXPECT_EQ(ped->delayPedalometro1, 200 - 50);
    EXPECT_EQ(ped->indexPedalometro1, 1);
    EXPECT_EQ(ped->datiPedalometro[1][1], 21);
    EXPECT_EQ(ped->timePedalometro[1][1], 150);

    clock.advance(300);   // pedal 2 triggers without the event; pedal 1 falling and rising again does not re-trigger
    EXPECT_EQ(triggers, 1);
    EXPECT_TRUE(ped->ped2Flag);
    EXPECT_EQ(ped->delayPedalometro2, 300 - 50);
    // Pedal 1 has samples from 200, 300, 400 and 500 ms, pedal 2 from 300, 400 and 500 ms. Once
    // triggered, a pedal also records values below the threshold, such as 5 and 0.
    EXPECT_EQ(ped->indexPedalometro1, 4);
    EXPECT_EQ(ped->indexPedalometro2, 3);   // every later value adds a sample to each triggered pedal
    EXPECT_EQ((std::vector<int>{ped->datiPedalometro[1][2], ped->datiPedalometro[1][3], ped->datiPedalometro[1][4]}),
              (std::vector<int>{30, 5, 40}));
    EXPECT_EQ((std::vector<int>{ped->datiPedalometro[2][1], ped->datiPedalometro[2][2], ped->datiPedalometro[2][3]}),
              (std::vector<int>{25, 26, 0}));
    EXPECT_EQ(ped->timePedalometro[2][3], 500 - 50);

    // The log holds the plain time since the run start; only the stored delays have the 50 ms
    // taken off.
    EXPECT_EQ(logTexts(logs, "utility.log"), (QStringList{"DELAY_ped1_V = 200", "DELAY_ped2_V = 300"}));
}

TEST_F(PedMeterInProcess, RecordingStopsAfter300Samples)
{
    startRun(250);
    QList<std::pair<int, int>> ramp;
    // Value 100 + i arrives at (i + 1) * 10 ms. Sample 300 is therefore 399 at 3000 ms, stored as
    // 2750 after the 250 ms delay.
    for (int i = 0; i < 310; ++i)
        ramp.append({100 + i, 0});
    meter.play(ramp, 10);
    clock.advance(3100);
    // The live value goes on to the last one, 100 + 309, although recording stopped ten values
    // earlier.
    EXPECT_EQ(ped->ped1, 409);
    EXPECT_EQ(ped->indexPedalometro1, TconnectPed::kMaxCampioniRegistrati);
    EXPECT_EQ(ped->datiPedalometro[1][300], 399);
    EXPECT_EQ(ped->timePedalometro[1][300], 3000 - 250);
    EXPECT_EQ(ped->datiPedalometro[1][301], 0);
    EXPECT_EQ(ped->timePedalometro[1][301], 0);
    EXPECT_EQ(ped->indexPedalometro2, 0);
}

TEST_F(PedMeterInProcess, AChunkWithTwoFramesYieldsTheFirst)
{
    startRun(0);
    // Joined into one send so that both frames reach the client as one chunk.
    meter.send(PedalMeter::binaryFrame(33, 255) + PedalMeter::binaryFrame(1000, 2000));
    clock.advance(1);
    EXPECT_EQ(ped->ped1, 33);
    EXPECT_EQ(ped->ped2, 255);
    EXPECT_EQ(ped->indexPedalometro1, 1);   // one frame, one sample
    EXPECT_EQ(ped->indexPedalometro2, 1);

    // A short frame is dropped and changes nothing.
    meter.send(hex("10 20 30 4F 5F AD"));
    clock.advance(1);
    EXPECT_EQ(ped->ped1, 33);
    EXPECT_EQ(ped->indexPedalometro1, 1);
}

TEST_F(PedMeterInProcess, TextFramesWhenTheClientIsSetSo)
{
    // Changed with the port already open, so the client has to follow the flag without
    // reconnecting.
    ped->pedometroBinario = false;
    meter.setFrameKind(PedalMeter::FrameKind::Text);
    const QByteArray frame = meter.textFrame("F1 0125");
    // The first piece is the STX, "F1" and the blank, so no digit has arrived yet and pedal 1
    // stays 0.
    meter.send(frame.left(4));
    clock.advance(1);
    EXPECT_EQ(ped->ped1, 0);
    meter.send(frame.mid(4));
    clock.advance(1);
    EXPECT_EQ(ped->ped1, 125);
    // A message shorter than seven characters carries its value in those it has.
    meter.send(meter.textFrame("F1 42"));
    clock.advance(1);
    EXPECT_EQ(ped->ped1, 42);
}

TEST_F(PedMeterInProcess, PeaksOverTheBoardsBlockLengthThenACleanNextRun)
{
    struct Case {
        int numeroCampioni;
        int expectedMax1;
    };
    // Samples 1 to 4 are 25, 30, 35 and 900. A block length of 4 leaves sample 4 out and the peak
    // is 35; 399 and 5000 both reach beyond the recorded samples and find 900.
    for (const Case c : {Case{399, 900}, Case{4, 35}, Case{5000, 900}}) {
        SCOPED_TRACE(c.numeroCampioni);
        ped->impostaPedalometro1(0);   // between runs: not recorded
        startRun(0);
        // Keypad path: the owner writes the values through the properties.
        ped->impostaPedalometro2(77);
        for (int v : {25, 30, 35, 900}) {
            clock.advance(10);
            ped->setProperty("pedalometro1", v);
        }
        ASSERT_EQ(ped->indexPedalometro1, 4);
        ped->provaIniziata = false;
        ped->numeroCampioni = c.numeroCampioni;
        // Removes the trigger lines written during the run, so the comparison below sees only the
        // peak lines.
        QFile::remove(logs + "/utility.log");

        ped->CalcoloPiccoPedalometri();
        EXPECT_EQ(ped->maxPed1, c.expectedMax1);
        EXPECT_EQ(ped->maxPed2, 77);
        EXPECT_FALSE(ped->ped1Flag);
        EXPECT_FALSE(ped->ped2Flag);
        EXPECT_EQ(ped->datiPedalometro[1][4], 0);   // values cleared
        EXPECT_EQ(ped->datiPedalometro[2][1], 0);
        EXPECT_EQ(ped->indexPedalometro1, 4);         // indexes and times kept
        EXPECT_EQ(ped->timePedalometro[1][4], 40);
        EXPECT_EQ(logTexts(logs, "utility.log"),
                  (QStringList{"Max Valore Ped1:" + QString::number(c.expectedMax1), "Max Valore Ped2:77"}));
    }
    // Shows that lowering the flags after each peak calculation lets the next run trigger again.
    // Pedal 2 also passed its trigger in each run but raises no event.
    EXPECT_EQ(triggers, 3);   // once per run
}

TEST_F(PedMeterInProcess, ClearingKeepsTimesFlagsAndPeaks)
{
    startRun(0);
    clock.advance(40);
    ped->impostaPedalometro1(50);
    ped->maxPed1 = 12;
    ped->azzera_dati();
    EXPECT_EQ(ped->indexPedalometro1, 0);
    EXPECT_EQ(ped->datiPedalometro[1][1], 0);
    // The old time outlives the clearing, so the index, not the content of the time array, tells
    // which entries belong to the current run.
    EXPECT_EQ(ped->timePedalometro[1][1], 40);
    EXPECT_TRUE(ped->ped1Flag);
    EXPECT_EQ(ped->maxPed1, 12);
}
