// The benchsim program: serves its devices on pseudo-terminals and says where, so the
// program can be pointed at it with TARVISK_PORTS.

#include "instruments/connectped.h"
#include "instruments/connectpiastre.h"
#include "instruments/connectpressuresensor.h"
#include "instruments/connectscheda.h"

#include "platform/clock.h"
#include "platform/serialport.h"

#include "testutil.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

namespace {

QString exe()
{
    return QStringLiteral(TARVISK_BINARY_DIR "/tools/benchsim/benchsim");
}

// Starts the program on a scenario of this text and collects what it prints up to its
// TARVISK_PORTS line, which it hands on to the clients through the environment.
void startSim(QProcess& sim, const QByteArray& scenarioText, QStringList args, QList<QByteArray>& lines)
{
    const QString scenario = testutil::home() + "/scenario.txt";
    testutil::writeFile(scenario, scenarioText);
    sim.start(exe(), args << "--scenario" << scenario);
    ASSERT_TRUE(sim.waitForStarted(5000));
    QByteArray printed;
    ASSERT_TRUE(platform::clock().wait(5000, [&] {
        printed += sim.readAllStandardOutput();
        return printed.contains("TARVISK_PORTS=");
    })) << printed.toStdString();
    lines = printed.trimmed().split('\n');
    qputenv("TARVISK_PORTS", lines.last().mid(int(strlen("TARVISK_PORTS="))));
}

void stopSim(QProcess& sim)
{
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
}

} // namespace

TEST(BenchsimProgram, ServesBoardsNamedOnItsCommandLine)
{
    ASSERT_TRUE(QFile::exists(exe())) << "benchsim is not built";
    QProcess sim;
    QList<QByteArray> lines;
    ASSERT_NO_FATAL_FAILURE(startSim(sim, "pesoDX 0:300\n", {"--boards", "COM6=3,4", "--fault", "COM6:4:V=silent"}, lines));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("COM6 /dev/"));

    {
        TconnectScheda c;
        c.logFlag = false;
        c.settaCom(115200, "\\\\.\\COM6");
        c.connettiSeriale();
        qunsetenv("TARVISK_PORTS");
        ASSERT_TRUE(c.FCommPortDriver->isOpen());
        c.TIMEOUT = 40;
        EXPECT_EQ(c.leggiVersione("3"), "SCHEDA SIM 1.0");
        EXPECT_EQ(c.commutaCanali("3", "A"), "OK");
        int v = 0;
        ASSERT_TRUE(c.leggiValoreCella("3", "2", v));
        EXPECT_NEAR(v, 198, 1);   // 300 kg
        c.stopFlag = true;        // board 4 is silent: do not wait for it here
        EXPECT_EQ(c.leggiVersione("4"), "ERRORE");
    }
    stopSim(sim);
}

TEST(BenchsimProgram, ServesPedalMetersAndPressureSensorsWithTheScenarioValues)
{
    ASSERT_TRUE(QFile::exists(exe())) << "benchsim is not built";
    QProcess sim;
    QList<QByteArray> lines;
    ASSERT_NO_FATAL_FAILURE(startSim(sim, "pedale1 0:125\npedale2 0:300\npressione92 0:1234\npressione91 0:50\n",
                                     {"--pedal", "COM7", "--pedal", "COM8=text", "--pressure", "COM9=92,91"}, lines));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[2].startsWith("COM9 /dev/"));

    {
        const QString logs = testutil::freshDir("simlogs");
        TconnectPed binary;
        TconnectPed text;
        for (auto [ped, com, isBinary] : {std::tuple{&binary, "\\\\.\\COM7", true}, std::tuple{&text, "\\\\.\\COM8", false}}) {
            ped->logFolder = logs;
            ped->settaComPedalometro(9600, com);
            ped->pedometroBinario = isBinary;
            ped->connettiSerialePedalometro();
            ASSERT_TRUE(ped->FCommPortDriverPed->isOpen()) << com;
        }
        TConnectPressureSensor sensors;
        sensors.logFolder = logs;
        ASSERT_TRUE(sensors.OpenPort("COM9", 57600));
        qunsetenv("TARVISK_PORTS");

        EXPECT_TRUE(platform::clock().wait(5000, [&] {
            return binary.ped1 == 125 && binary.ped2 == 300 && text.ped1 == 125 && sensors.Pressione == 1234 &&
                   sensors.Pressione2 == 50;
        })) << binary.ped1 << " " << binary.ped2 << " " << text.ped1 << " " << sensors.Pressione << " "
            << sensors.Pressione2;
    }
    stopSim(sim);
}

TEST(BenchsimProgram, PlateBoardsFallSilentAtTheTimeGiven)
{
    // Plate 1 stops answering 1.5 s after the start; plate 2 goes on.
    ASSERT_TRUE(QFile::exists(exe())) << "benchsim is not built";
    QProcess sim;
    QList<QByteArray> lines;
    ASSERT_NO_FATAL_FAILURE(startSim(sim, "pesoPiastra1 0:700\npesoPiastra2 0:900\n",
                                     {"--plates", "COM7", "--fault", "COM7:1:*=silent:1500"}, lines));
    {
        TConnectPIASTRE c;
        c.logFolder = testutil::freshDir("simplates");
        // The simulator is another process: on a busy machine its reply may come later than
        // a bench's usual silence time. The plate that falls silent is told by its silence
        // after every try, whatever the time allowed; the one that answers, by its reply.
        c.TIMEOUTLETTURA = 500;
        ASSERT_TRUE(c.OPENCOM("COM7"));
        qunsetenv("TARVISK_PORTS");
        const auto leggi = [&c](quint8 piastra) { return c.INVIA_COMANDO(c.CREA_DOMANDA(piastra, "P")) ? c.PESO : -1; };
        EXPECT_EQ(leggi(1), 700);
        platform::clock().wait(1700);
        EXPECT_EQ(leggi(1), -1);
        EXPECT_EQ(c.ERRORTYPE, 2);
        EXPECT_EQ(leggi(2), 900);
    }
    stopSim(sim);
}

TEST(BenchsimProgram, RefusesAnUnknownOption)
{
    ASSERT_TRUE(QFile::exists(exe())) << "benchsim is not built";
    struct Row {
        QStringList args;
        const char* said;
    };
    const Row rows[] = {
        {{"--boards", "COM1=1", "--fault", "COM1:1:V=loud"}, "bad fault"},
        {{"--plates", "COM7", "--fault", "COM7:1:*=checksum"}, "bad plate-board fault"},
        {{"--pedal", "COM5=morse"}, "bad pedal frame kind"},
        {{"--pressure", "COM6=92,9&1"}, "bad sensor identifier"},
        {{"--pedal", "/dev/ttyS0"}, "expected COMn"},
        {{"--toaster"}, "--boards"},
        {{"--toaster"}, "--pedal COMn=binary|text"},
        {{"--toaster"}, "--pressure COMn=ID[,ID...]"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.said);
        QByteArray out;
        EXPECT_EQ(testutil::run(exe(), r.args, &out, 5000), 2);
        EXPECT_TRUE(out.contains(r.said)) << out.toStdString();
    }
}

TEST(BenchsimProgram, DemonstrationCarDrivesOnWhenTheProgramWaits)
{
    // Real clock over a pseudo-terminal: the car of --car comes once the inputs have been
    // asked for a second and a half, not at the first look.
    ASSERT_TRUE(QFile::exists(exe())) << "benchsim is not built";
    QProcess sim;
    QList<QByteArray> lines;
    ASSERT_NO_FATAL_FAILURE(startSim(sim, "", {"--boards", "COM7=1", "--car", "COM7"}, lines));
    {
        TconnectScheda c;
        c.logFlag = false;
        c.settaCom(115200, "\\\\.\\COM7");
        c.connettiSeriale();
        qunsetenv("TARVISK_PORTS");
        ASSERT_TRUE(c.FCommPortDriver->isOpen());
        EXPECT_FALSE(c.presenzaMotoRulli("1"));
        const qint64 inizio = platform::clock().nowMs();
        bool presente = false;
        while (!presente && platform::clock().nowMs() - inizio < 5000) {
            platform::clock().wait(100);
            presente = c.presenzaMotoRulli("1");
        }
        EXPECT_TRUE(presente);
        EXPECT_GE(platform::clock().nowMs() - inizio, 1400);
    }
    stopSim(sim);
}
