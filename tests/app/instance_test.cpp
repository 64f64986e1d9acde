// The program as a process: one instance per program folder, and a stale lock of a killed
// process does not block the next start.
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

QString programPath()
{
    return QString(TARVISK_BINARY_DIR) + "/tarvisk";
}

QProcessEnvironment programEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TARVISK_HOME", testutil::home() + "/program");
    return env;
}

bool waitForLock(const QString& lockFile, int ms)
{
    for (int waited = 0; waited < ms; waited += 50) {
        if (QFile::exists(lockFile))
            return true;
        QThread::msleep(50);
    }
    return false;
}

} // namespace

TEST(Program, SecondInstanceEndsAtOnceAndStaleLockIsTakenOver)
{
    const QString lockFile = testutil::home() + "/program/TARVISKMUTEX.lock";
    QProcess first;
    first.setProcessEnvironment(programEnvironment());
    first.start(programPath(), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(waitForLock(lockFile, 10000));

    QProcess second;
    second.setProcessEnvironment(programEnvironment());
    second.start(programPath(), {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    // A killed owner leaves its lock file behind; the next start takes it over and runs.
    ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
    first.waitForFinished(5000);
    ASSERT_TRUE(QFile::exists(lockFile));

    QProcess third;
    third.setProcessEnvironment(programEnvironment());
    third.start(programPath(), {});
    ASSERT_TRUE(third.waitForStarted(10000));
    EXPECT_FALSE(third.waitForFinished(2000)) << third.readAll().toStdString();
    EXPECT_EQ(third.state(), QProcess::Running);
    third.kill();
    third.waitForFinished(5000);
}
