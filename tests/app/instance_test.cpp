// The program as a process: one instance per program folder, and a stale lock of a killed
// process does not block the next start.
#include "platform/clock.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QFileInfo>
#include <QFileSystemWatcher>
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

// Waits on the real clock, woken when the lock file's folder changes.
bool waitForLock(const QString& lockFile, int ms)
{
    QDir().mkpath(QFileInfo(lockFile).path());
    QFileSystemWatcher watch({QFileInfo(lockFile).path()});
    platform::RealClock clock;
    return clock.wait(ms, [&] { return QFile::exists(lockFile); });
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

    // Another program folder is another instance's: it runs beside the first.
    QProcess other;
    QProcessEnvironment otherEnv = programEnvironment();
    otherEnv.insert("TARVISK_HOME", testutil::home() + "/program2");
    other.setProcessEnvironment(otherEnv);
    other.start(programPath(), {});
    ASSERT_TRUE(other.waitForStarted(10000));
    EXPECT_TRUE(waitForLock(testutil::home() + "/program2/TARVISKMUTEX.lock", 10000));
    EXPECT_EQ(other.state(), QProcess::Running);
    other.kill();
    other.waitForFinished(5000);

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
