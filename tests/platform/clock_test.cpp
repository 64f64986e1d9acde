#include "platform/clock.h"

#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <ctime>

using platform::ManualClock;
using platform::RealClock;
using platform::ScopedClock;

TEST(ManualClock, WaitJumpsToDeadlineWithoutRealTime)
{
    ManualClock c;
    ScopedClock use(c);
    const qint64 start = c.nowMs();
    EXPECT_FALSE(platform::clock().wait(30000, [] { return false; }));
    EXPECT_EQ(c.nowMs() - start, 30000);
}

TEST(ManualClock, WaitStopsAtTheEventThatMeetsTheCondition)
{
    ManualClock c;
    ScopedClock use(c);
    bool replied = false;
    int order = 0, first = 0, second = 0;
    c.scheduleIn(250, [&] { replied = true; first = ++order; });
    c.scheduleIn(250, [&] { second = ++order; });
    c.scheduleIn(5000, [] { FAIL() << "ran past the condition"; });
    EXPECT_TRUE(c.wait(1000, [&] { return replied; }));
    EXPECT_EQ(c.nowMs(), 250);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);   // the next event of the same time waits for the next wake
}

TEST(ManualClock, EventsBeyondTheDeadlineStayPending)
{
    ManualClock c;
    int ran = 0;
    const auto id = c.scheduleIn(100, [&] { ++ran; });
    c.scheduleIn(2000, [&] { ++ran; });
    c.cancel(id);
    c.advance(1000);
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(c.hasPending());
    c.advance(1000);
    EXPECT_EQ(ran, 1);
}

TEST(ManualClock, WallTimeFollowsTheMonotonicCount)
{
    ManualClock c(QDateTime(QDate(2026, 12, 13), QTime(23, 59, 59, 500)));
    c.advance(600);
    EXPECT_EQ(c.now(), QDateTime(QDate(2026, 12, 14), QTime(0, 0, 0, 100)));
}

// A stamp carries the local date and time of now(), in Rome's zone (daylight time on the
// day of the run or not); the manual clock's stamp is its own wall time.
TEST(Clock, TheStampHasTheLocalFieldsOfNow)
{
    const QByteArray zona = qgetenv("TZ");
    qputenv("TZ", "Europe/Rome");
    tzset();
    platform::RealClock reale;
    const QDateTime prima = reale.now();
    const QDateTime stamp = reale.nowStamp();
    const QDateTime dopo = reale.now();
    const auto campi = [](const QDateTime& t) { return QDateTime(t.date(), t.time(), Qt::UTC); };
    EXPECT_LE(campi(prima), stamp);
    EXPECT_LE(stamp, campi(dopo));
    if (zona.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zona);
    tzset();

    platform::ManualClock manuale;
    EXPECT_EQ(manuale.nowStamp().toString("dd/MM/yyyy HH.mm.ss.zzz"), "13/12/2026 05.05.03.007");
}

TEST(RealClock, WaitEndsWhenAnEventMeetsTheCondition)
{
    RealClock c;
    bool fired = false;
    QTimer::singleShot(30, [&] { fired = true; });
    const qint64 t0 = c.nowMs();
    EXPECT_TRUE(c.wait(5000, [&] { return fired; }));
    EXPECT_LT(c.nowMs() - t0, 2000);
}

// The program is held up past the deadline (here a handler that blocks); an event that
// came due inside the wait is still handled before the wait gives up, and it ends the wait.
TEST(RealClock, AnEventDueBeforeTheDeadlineWinsOverAHoldUp)
{
    RealClock c;
    bool fermata = false;
    QTimer::singleShot(10, [] { QThread::msleep(200); });
    QTimer::singleShot(60, [&] { fermata = true; });
    EXPECT_TRUE(c.wait(100, [&] { return fermata; }));
}

TEST(RealClock, WaitWithoutConditionLastsItsTimeAndZeroReturnsAtOnce)
{
    RealClock c;
    qint64 t0 = c.nowMs();
    EXPECT_FALSE(c.wait(120));
    EXPECT_GE(c.nowMs() - t0, 120);
    t0 = c.nowMs();
    bool served = false;
    QTimer::singleShot(0, [&] { served = true; });
    c.wait(0);
    EXPECT_TRUE(served);   // pending events are processed even for a zero wait
    EXPECT_LT(c.nowMs() - t0, 100);
}

TEST(RealClock, WaitsInsideAWaitKeepTheirOwnDeadlines)
{
    // A key handler that waits (a message shown for a while) runs inside the wait of a
    // device exchange: each wait keeps its own time, however often waits come and go.
    RealClock c;
    qint64 interna = -1;
    QTimer::singleShot(20, [&] {
        const qint64 t = c.nowMs();
        c.wait(100);
        interna = c.nowMs() - t;
    });
    const qint64 t0 = c.nowMs();
    EXPECT_FALSE(c.wait(300));
    const qint64 esterna = c.nowMs() - t0;
    EXPECT_GE(interna, 100);
    EXPECT_GE(esterna, 300);
    EXPECT_LT(esterna, 2000);
    for (int i = 0; i < 50; ++i)
        c.wait(1);
    const qint64 t1 = c.nowMs();
    EXPECT_FALSE(c.wait(50));
    EXPECT_GE(c.nowMs() - t1, 50);
}

TEST(RealClock, AConditionAlreadyMetStillLetsTheEventsThrough)
{
    RealClock c;
    bool served = false;
    QTimer::singleShot(0, [&] { served = true; });
    EXPECT_TRUE(c.wait(5000, [] { return true; }));
    EXPECT_TRUE(served);
}
