// The benchsim program: serves its boards on pseudo-terminals and says where, so the
// program can be pointed at it with TARVISK_PORTS.

#include "instruments/connectscheda.h"

#include "platform/clock.h"
#include "platform/serialport.h"

#include "testutil.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

TEST(BenchsimProgram, ServesBoardsNamedOnItsCommandLine)
{
    const QString exe = QStringLiteral(TARVISK_BINARY_DIR "/tools/benchsim/benchsim");
    if (!QFile::exists(exe))
        GTEST_SKIP() << "benchsim not built";
    const QString scenario = testutil::home() + "/scenario.txt";
    testutil::writeFile(scenario, "pesoDX 0:300\n");

    QProcess sim;
    sim.start(exe, {"--boards", "COM6=3,4", "--scenario", scenario, "--fault", "COM6:4:V=silent"});
    ASSERT_TRUE(sim.waitForStarted(5000));
    QByteArray printed;
    ASSERT_TRUE(platform::clock().wait(5000, [&] {
        printed += sim.readAllStandardOutput();
        return printed.contains("TARVISK_PORTS=");
    })) << printed.toStdString();
    const QList<QByteArray> lines = printed.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("COM6 /dev/"));
    qputenv("TARVISK_PORTS", lines[1].mid(int(strlen("TARVISK_PORTS="))));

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
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
}

TEST(BenchsimProgram, RefusesAnUnknownOption)
{
    const QString exe = QStringLiteral(TARVISK_BINARY_DIR "/tools/benchsim/benchsim");
    if (!QFile::exists(exe))
        GTEST_SKIP() << "benchsim not built";
    QByteArray out;
    EXPECT_EQ(testutil::run(exe, {"--boards", "COM1=1", "--fault", "COM1:1:V=loud"}, &out, 5000), 2);
    EXPECT_TRUE(out.contains("bad fault")) << out.toStdString();
    EXPECT_EQ(testutil::run(exe, {"--toaster"}, &out, 5000), 2);
    EXPECT_TRUE(out.contains("--boards"));
}
