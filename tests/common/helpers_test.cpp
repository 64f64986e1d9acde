#include "common/helpers.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "testutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QThread>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

TEST(Helpers, ConvertiInFloat)
{
    struct Case { const char* text; double value; } cases[] = {
        {"3,75", 3.75}, {"3.75", 3.75}, {"", 0}, {"abc", 0}, {"  -12,5", -12.5}, {"1e3", 1000},
        {"+7", 7}, {",5", 0.5}, {"12,5 kg", 12.5}, {"inf", 0}, {"0x10", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ConvertiInFloat(c.text), c.value) << c.text;
}

TEST(Helpers, DecodificaBase64)
{
    struct Case { const char* in; QByteArray out; } cases[] = {
        {"TWFu", "Man"}, {"TWE=", "Ma"}, {"TQ==", "M"}, {"TWF", ""}, {"", ""},
        {"AAAA", QByteArray(3, '\0')}, {"////", "\xff\xff\xff"}, {"**//", "\xff\xff\xff"},  // unknown = 63
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringToBytes(DecodificaBase64(c.in)), c.out) << c.in;
}

TEST(Helpers, Arrotondamento)
{
    const int in[] = {0, 2, 3, 7, 8, -7, 12, 13, 15};
    const int out[] = {0, 0, 5, 5, 10, -5, 10, 15, 15};
    for (std::size_t i = 0; i < std::size(in); ++i)
        EXPECT_EQ(arrotondamento(in[i]), out[i]) << in[i];
}

TEST(Helpers, PortListSortedByNumberOnce)
{
    EXPECT_EQ(ElencoPorteSerialiDa({"COM10", "COM2", "COM2"}), "COM2\r\nCOM10\r\n");
    EXPECT_EQ(ElencoPorteSerialiDa({"COM3", "COMx", "COM1"}), "COM1\r\nCOMx\r\nCOM3\r\n");
    EXPECT_EQ(ElencoPorteSerialiDa({}), "");
}

TEST(Helpers, BytesKeepEveryCode)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString s = BytesToString(all);
    ASSERT_EQ(s.size(), 256);
    EXPECT_EQ(s[0x80].unicode(), 0x80);
    EXPECT_EQ(StringToBytes(s), all);
}

TEST(Helpers, CopyCountsFromOneAndClamps)
{
    EXPECT_EQ(Copy("K2261 RM", 4, 2), "61");
    EXPECT_EQ(Copy("K2253 RMY", 7, 3), "RMY");
    EXPECT_EQ(Copy("K2253", 7, 3), "");
    EXPECT_EQ(Copy("abc", 0, 2), "ab");
    EXPECT_EQ(Copy("abc", 2, 99), "bc");
}

TEST(ScriviLog, WritesTheLineAtTheClockTime)
{
    platform::ManualClock clock(QDateTime(QDate(2026, 12, 13), QTime(5, 5, 3, 7)));
    platform::ScopedClock use(clock);
    const QString dir = testutil::home() + "/new/LOGS";
    ScriviLog(dir, "utility.log", "text");
    clock.advance(1000);
    ScriviLog(dir, "utility.log", QString::fromUtf8("perché"));
    EXPECT_EQ(testutil::readFile(dir + "/utility.log"),
              QByteArray("13/12/2026 05.05.03.7; text\r\n13/12/2026 05.05.04.7; perch\xe9\r\n"));
}

TEST(ScriviLog, ALogRemovedOrMovedAwayIsWrittenAfresh)
{
    // The folder emptied, the log moved away or the folder removed between two lines: the
    // next line starts the file again where the log belongs.
    platform::ManualClock clock(QDateTime(QDate(2026, 12, 13), QTime(5, 5, 3, 7)));
    platform::ScopedClock use(clock);
    const QString dir = testutil::freshDir("logfresco") + "/LOGS";
    const QString log = dir + "/COM.log";
    ScriviLog(dir, "COM.log", "uno");
    ASSERT_TRUE(QFile::remove(log));
    ScriviLog(dir, "COM.log", "due");
    EXPECT_EQ(testutil::readFile(log), QByteArray("13/12/2026 05.05.03.7; due\r\n"));
    ASSERT_TRUE(QFile::rename(log, dir + "/COM.old"));
    ScriviLog(dir, "COM.log", "tre");
    EXPECT_EQ(testutil::readFile(log), QByteArray("13/12/2026 05.05.03.7; tre\r\n"));
    EXPECT_EQ(testutil::readFile(dir + "/COM.old"), QByteArray("13/12/2026 05.05.03.7; due\r\n"));
    ASSERT_TRUE(QDir(dir).removeRecursively());
    ScriviLog(dir, "COM.log", "quattro");
    EXPECT_EQ(testutil::readFile(log), QByteArray("13/12/2026 05.05.03.7; quattro\r\n"));
}

TEST(ScriviLog, ManyLogsEachKeepTheirLinesInOrder)
{
    // More logs than are kept open at a time, written in turns.
    platform::ManualClock clock(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 60)));
    platform::ScopedClock use(clock);
    const QString dir = testutil::freshDir("moltilog");
    for (int giro = 0; giro < 3; ++giro)
        for (int f = 0; f < 40; ++f)
            ScriviLog(dir, QStringLiteral("f%1.log").arg(f), QStringLiteral("%1-%2").arg(f).arg(giro));
    for (int f = 0; f < 40; ++f) {
        QByteArray atteso;
        for (int giro = 0; giro < 3; ++giro)
            atteso += QStringLiteral("02/01/2026 03.04.05.60; %1-%2\r\n").arg(f).arg(giro).toLatin1();
        EXPECT_EQ(testutil::readFile(dir + QStringLiteral("/f%1.log").arg(f)), atteso) << f;
    }
}

TEST(ScriviLog, UnwritableFolderFailsSilently)
{
    const QString file = testutil::freshDir("blocked") + "/afile";
    testutil::writeFile(file, "x");
    ScriviLog(file + "/sub", "a.log", "text");   // a file stands where the folder should be
    ScriviLog("", "", "text");
    EXPECT_FALSE(QFile::exists(file + "/sub/a.log"));
}

TEST(Attendi, ZeroProcessesPendingEventsOnce)
{
    bool served = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { served = true; }, Qt::QueuedConnection);
    Attendi(0);
    EXPECT_TRUE(served);
}

TEST(Attendi, FollowsTheManualClock)
{
    platform::ManualClock clock;
    platform::ScopedClock use(clock);
    Attendi(30000);
    EXPECT_EQ(clock.nowMs(), 30000);
}

TEST(TProcess, StartsWaitsAndRefusesEmpty)
{
    TProcess empty;
    EXPECT_FALSE(empty.EseguiSincrono());
    EXPECT_FALSE(empty.EseguiAsincrono());
    EXPECT_FALSE(empty.Chiudi(0));

    // A path and arguments with blanks, and the working folder.
    const QString folder = testutil::freshDir("con spazi");
    const QString out = folder + "/proc out.txt";
    TProcess p;
    p.NomeApplicazione = "/bin/sh";
    p.Argomenti = {"-c", "pwd > \"$0\"; echo \"$1\" >> \"$0\"", out, "due parole"};
    p.CartellaLavoro = folder;
    EXPECT_TRUE(p.EseguiSincrono());
    EXPECT_EQ(testutil::readFile(out), (folder + "\ndue parole\n").toUtf8());

    // Ended: gone, or a zombie its parent has not collected yet; waited for up to 30 s (a
    // killed program still in an uninterruptible wait, e.g. its start reading from a disk
    // busy with builds, ends only when that wait does).
    const auto finisce = [](qint64 pid) {
        const auto finito = [pid] {
            const QList<QByteArray> campi = testutil::readFile(QString("/proc/%1/stat").arg(pid)).split(' ');
            return campi.size() < 3 || campi[2] == "Z";
        };
        for (int i = 0; i < 3000 && !finito(); ++i)
            QThread::msleep(10);
        return finito();
    };

    // A detached program that runs is ended.
    TProcess sleeper;
    sleeper.LineadiComando = "/bin/sleep 30";
    ASSERT_TRUE(sleeper.EseguiAsincrono());
    EXPECT_GT(sleeper.Handle(), 0);
    EXPECT_TRUE(sleeper.Chiudi(1));
    EXPECT_TRUE(finisce(sleeper.Handle()));

    // A started program that has already ended: ending it still succeeds.
    TProcess breve;
    breve.LineadiComando = "/bin/true";
    ASSERT_TRUE(breve.EseguiAsincrono());
    ASSERT_TRUE(finisce(breve.Handle()));
    EXPECT_TRUE(breve.Chiudi(0));
}

// The nice value of a process, from its /proc entry (the field after the command, which
// holds no blank here, is the third; the nice value is the nineteenth).
namespace {
int niceDi(qint64 pid)
{
    const QList<QByteArray> campi = testutil::readFile(QString("/proc/%1/stat").arg(pid)).split(' ');
    return campi.size() > 18 ? campi[18].toInt() : 1000;
}
} // namespace

// Each priority class reaches the started program, waited for or detached. Lowering the
// priority is always allowed; a priority above the caller's needs the privilege to raise
// one: without it the program runs at the caller's and the refusal is logged.
TEST(TProcess, ThePriorityClassReachesTheStartedProgram)
{
    struct Caso {
        TPriorita priorita;
        int nice;
    } casi[] = {{TPriorita::tbIDLE, 19}, {TPriorita::tpNORMAL, 0}, {TPriorita::tpHIGH, -10}, {TPriorita::tpREALTIME, -20}};
    const int mio = ::getpriority(PRIO_PROCESS, 0);
    const QString cartella = testutil::freshDir("priorita");
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nice);
        const auto giusto = [&](int visto) {
            if (visto == c.nice)
                return true;
            // Not allowed to raise it: the caller's priority, and the log says why.
            return c.nice < mio && ::geteuid() != 0 && visto == mio
                   && testutil::readFile(platform::dataFolder() + "/TARVISK.LOG").contains("non impostata");
        };
        // Waited for: the program reads its own priority.
        const QString out = cartella + QString("/nice%1.txt").arg(c.nice);
        TProcess p;
        p.NomeApplicazione = "/bin/sh";
        p.Argomenti = {"-c", "cut -d' ' -f19 /proc/$$/stat > \"$0\"", out};
        p.Priorita = c.priorita;
        ASSERT_TRUE(p.EseguiSincrono());
        EXPECT_TRUE(giusto(testutil::readFile(out).trimmed().toInt())) << testutil::readFile(out).toStdString();
        // Detached: read while it runs.
        TProcess dormiente;
        dormiente.LineadiComando = "/bin/sleep 30";
        dormiente.Priorita = c.priorita;
        ASSERT_TRUE(dormiente.EseguiAsincrono());
        EXPECT_TRUE(giusto(niceDi(dormiente.Handle()))) << niceDi(dormiente.Handle());
        EXPECT_TRUE(dormiente.Chiudi(1));
    }
}

// A program started without waiting runs on after its starter is gone, starts in its own
// folder, and the caller's current folder stays where it was.
TEST(EseguiProgramma, DetachedStartOutlivesTheCallerAndKeepsTheCurrentFolder)
{
    const QString before = QDir::currentPath();
    const QString folder = testutil::freshDir("programma con spazi");
    const QString script = folder + "/avvia me.sh";
    // It blocks on a pipe until the test writes to it, so it must outlive the call that
    // started it; then it writes its working folder.
    testutil::writeFile(script, "#!/bin/sh\nread riga < \"$1\"\npwd > \"$2.tmp\" && mv \"$2.tmp\" \"$2\"\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString pipe = folder + "/via libera";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString done = folder + "/fatto.txt";

    EXPECT_TRUE(EseguiProgramma(script, QStringList{pipe, done}, false, true));
    EXPECT_EQ(QDir::currentPath(), before);
    EXPECT_FALSE(QFile::exists(done));   // still running after EseguiProgramma returned

    // Opening the pipe for writing waits for the program to open it for reading.
    QFile go(pipe);
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    go.write("via\n");
    go.close();
    // The program is another process: wait on the real clock, woken by the folder watch.
    QFileSystemWatcher watch({folder});
    platform::RealClock real;
    EXPECT_TRUE(real.wait(10000, [&] { return QFile::exists(done); }));
    EXPECT_EQ(testutil::readFile(done).trimmed(), folder.toUtf8());
    EXPECT_EQ(QDir::currentPath(), before);

    // The text form splits the parameters as a shell would; with wait it returns at the end.
    const QString done2 = folder + "/fatto 2.txt";
    testutil::writeFile(folder + "/riga", "x\n");
    platform::ScopedClock use(real);
    EXPECT_TRUE(EseguiProgramma(script, "\"" + folder + "/riga\" \"" + done2 + "\"", true, true));
    EXPECT_TRUE(QFile::exists(done2));
    EXPECT_EQ(QDir::currentPath(), before);
}
