// Worker threads: the stop event seen once, suspend and resume at the safe point, the
// refusals with their error texts, and threads stopped in the middle of a wait; the
// background operations that run a member function of their target, and their end.
#include "framework/bkoperation.h"
#include "framework/threadkvr.h"
#include "messages.h"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A worker whose loop is driven by the test one step at a time.
class Worker : public Threadkvr {
public:
    ~Worker() override
    {
        quit();
        StopAndJoin();
    }

    // Lets the worker take one more turn of its loop, and waits until it has.
    int step()
    {
        std::unique_lock lock(mutex_);
        ++allowed_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return done_ == allowed_ || finished_; });
        return done_;
    }
    // What StopRequested answered at each turn.
    std::vector<bool> answers()
    {
        std::lock_guard lock(mutex_);
        return answers_;
    }
    void waitFinished()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return finished_; });
    }

    int Run() override
    {
        for (int turn = 0;; ++turn) {
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this, turn] { return allowed_ > turn || quit_; });
                if (quit_)
                    break;
            }
            const bool stop = StopRequested();
            std::lock_guard lock(mutex_);
            answers_.push_back(stop);
            ++done_;
            changed_.notify_all();
            if (answers_.size() >= 3)
                break;
        }
        std::lock_guard lock(mutex_);
        finished_ = true;
        changed_.notify_all();
        return 7;
    }

    void quit()
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int allowed_ = 0;
    int done_ = 0;
    bool quit_ = false;
    bool finished_ = false;
    std::vector<bool> answers_;
};

// A worker that waits on its stop event for a long time at each turn.
class Waiter : public Threadkvr {
public:
    explicit Waiter(int waitMs) : waitMs_(waitMs) {}
    ~Waiter() override { StopAndJoin(); }
    int Run() override
    {
        while (!StopRequestedWithin(waitMs_))
            turns.fetch_add(1);
        return 1;
    }
    std::atomic<int> turns{0};

private:
    int waitMs_;
};

} // namespace

TEST(Threadkvr, NeverStarted)
{
    MessageCapture messages;
    Threadkvr idle;
    EXPECT_FALSE(idle.IsRunning());
    EXPECT_EQ(idle.GetThreadHandle(), 0u);
    EXPECT_EQ(idle.GetClassIdentification(), 1040100ul);
    EXPECT_FALSE(idle.Sospendi());
    EXPECT_FALSE(idle.Riprendi());
    EXPECT_FALSE(idle.Kill(0));
    EXPECT_FALSE(idle.Concludi());
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{
                                    "Threadkvr::Sospendi() - GetExitCodeThread() non ha funzionato!",
                                    "Threadkvr::Riprendi() - GetExitCodeThread() non ha funzionato!",
                                    "Threadkvr::Kill() - GetExitCodeThread() non ha funzionato!",
                                    "Threadkvr::Concludi()  - ::SetEvent() fallita!",
                                }));
}

TEST(Threadkvr, StopRequestIsSeenOnceThenFalse)
{
    Worker worker;
    ASSERT_NE(worker.StartTread(), 0u);
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_NE(worker.GetThreadHandle(), 0u);
    worker.step();
    EXPECT_TRUE(worker.Concludi());
    worker.step();
    worker.step();
    EXPECT_EQ(worker.answers(), (std::vector<bool>{false, true, false}));
    worker.waitFinished();
}

TEST(Threadkvr, EndedThreadIsRefusedAndCanStartAgain)
{
    MessageCapture messages;
    Worker worker;
    ASSERT_NE(worker.StartTread(), 0u);
    worker.quit();
    worker.waitFinished();
    while (worker.IsRunning())
        std::this_thread::yield();  // Run has returned; the end is published just after
    EXPECT_EQ(worker.GetThreadHandle(), 0u);
    EXPECT_EQ(worker.GetExitCode(), 7u);
    EXPECT_FALSE(worker.Kill(0));
    EXPECT_FALSE(worker.Sospendi());
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{
                                    "Threadkvr::Kill() - Tentativo di eliminare un Tread già concluso!",
                                    "Threadkvr::Sospendi() - Tentativo di sospendere Tread già concluso!",
                                }));

    Waiter again(60000);
    ASSERT_NE(again.StartTread(), 0u);
    EXPECT_EQ(again.StartTread(), 0u);  // one thread at a time
    EXPECT_TRUE(again.Concludi());
}

TEST(Threadkvr, SuspendPausesAtTheSafePointUntilResumed)
{
    Waiter waiter(1);
    ASSERT_NE(waiter.StartTread(), 0u);
    while (waiter.turns.load() < 3)
        std::this_thread::yield();
    EXPECT_TRUE(waiter.Sospendi());
    EXPECT_TRUE(waiter.Sospendi());  // twice: suspended once, true both times
    // Once the worker has reached its safe point, it turns no more.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int paused = waiter.turns.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(waiter.turns.load(), paused);
    EXPECT_TRUE(waiter.Riprendi());
    EXPECT_TRUE(waiter.Riprendi());  // not suspended: true at once
    while (waiter.turns.load() < paused + 3)
        std::this_thread::yield();
    EXPECT_TRUE(waiter.Concludi());
}

TEST(Threadkvr, StopDuringAWaitEndsTheWait)
{
    const int longWait = 600000;  // ten minutes: only a wake-up can end it in time
    {
        Waiter waiter(longWait);
        ASSERT_NE(waiter.StartTread(), 0u);
        const auto start = Clock::now();
        EXPECT_TRUE(waiter.Concludi());
        while (waiter.IsRunning())
            std::this_thread::yield();
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(longWait / 2));
        EXPECT_EQ(waiter.GetExitCode(), 1u);
    }
    {
        // Destroyed while it waits, and while it is suspended.
        auto waiter = std::make_unique<Waiter>(longWait);
        ASSERT_NE(waiter->StartTread(), 0u);
        EXPECT_TRUE(waiter->Sospendi());
        const auto start = Clock::now();
        waiter.reset();
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(longWait / 2));
    }
    {
        Waiter waiter(longWait);
        ASSERT_NE(waiter.StartTread(), 0u);
        EXPECT_TRUE(waiter.Kill(99));
        EXPECT_FALSE(waiter.IsRunning());
        EXPECT_EQ(waiter.GetThreadHandle(), 0u);
        EXPECT_EQ(waiter.GetExitCode(), 99u);
    }
}

// ---- background operations ----

namespace {

// A target whose loop runs until its own stop flag is set, as the engine's loops do.
struct Bersaglio {
    std::atomic<bool> fermo{false};
    std::atomic<int> giri{0};
    std::atomic<int> fermate{0};
    std::atomic<int> somma{0};

    int Somma(int a, int b, int c)
    {
        somma = a + b + c;
        return a * 100 + b * 10 + c;
    }
    int Ciclo(int, int, int)
    {
        while (!fermo.load()) {
            giri.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 5;
    }
    void Ferma()
    {
        fermate.fetch_add(1);
        fermo = true;
    }
};

} // namespace

TEST(BKOperation, RunsTheMemberFunctionWithItsArguments)
{
    MessageCapture messages;
    Bersaglio b;
    bool chiuso = false;
    {
        BKOperation<Bersaglio> op(&b, &Bersaglio::Ferma, "prova-somma");
        EXPECT_EQ(op.GetClassIdentification(), 1040100ul);
        op.SetEvento(std::shared_ptr<void>(&chiuso, [](void* p) { *static_cast<bool*>(p) = true; }));
        ASSERT_NE(op.Avvia(&Bersaglio::Somma, 1, 2, 3), 0u);
        op.AttendiFine();
        EXPECT_FALSE(op.IsRunning());
        EXPECT_EQ(op.GetExitCode(), 123u);
        EXPECT_EQ(b.somma.load(), 6);
        EXPECT_FALSE(chiuso);
        // Destroyed once ended: only its handles are closed, its target is not told to stop.
    }
    EXPECT_TRUE(chiuso);
    EXPECT_EQ(b.fermate.load(), 0);
    EXPECT_TRUE(messages.texts().empty());
}

TEST(BKOperation, DestroyingARunningOperationStopsItsTargetAndJoins)
{
    MessageCapture messages;
    Bersaglio b;
    {
        BKOperation<Bersaglio> op(&b, &Bersaglio::Ferma, "prova-ciclo");
        ASSERT_NE(op.Avvia(&Bersaglio::Ciclo, 0, 0, 0), 0u);
        while (b.giri.load() < 3)
            std::this_thread::yield();
        EXPECT_TRUE(op.IsRunning());
        // A second start while it runs is refused; the running one keeps its loop.
        EXPECT_EQ(op.Avvia(&Bersaglio::Somma, 1, 1, 1), 0u);
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"Threadkvr::StartTread() - ::CreateThread() Fallito"});
    }
    // The destructor's Kill(0): the target told to stop once, the loop ended, nothing left.
    EXPECT_EQ(b.fermate.load(), 1);
    EXPECT_TRUE(b.fermo.load());
    EXPECT_EQ(b.somma.load(), 0);
    EXPECT_EQ(messages.texts().size(), 1u);

    // Kill itself: the exit code is the one given, not the loop's.
    Bersaglio c;
    BKOperation<Bersaglio> op(&c, &Bersaglio::Ferma, "prova-kill");
    ASSERT_NE(op.Avvia(&Bersaglio::Ciclo, 0, 0, 0), 0u);
    EXPECT_TRUE(op.Kill(0));
    EXPECT_FALSE(op.IsRunning());
    EXPECT_EQ(op.GetThreadHandle(), 0u);
    EXPECT_EQ(op.GetExitCode(), 0u);
    EXPECT_EQ(c.fermate.load(), 1);
    EXPECT_FALSE(op.KillSeAttivo(0));  // nothing runs: no box either
    EXPECT_EQ(messages.texts().size(), 1u);
}

TEST(BKOperation, AThreadTheSystemRefusesIsReported)
{
    MessageCapture messages;
    Bersaglio b;
    BKOperation<Bersaglio> op(&b, &Bersaglio::Ferma, "prova-rifiuto");
    op.SetStackSize(1);  // below any stack the system gives a thread
    EXPECT_EQ(op.Avvia(&Bersaglio::Somma, 1, 2, 3), 0u);
    EXPECT_FALSE(op.IsRunning());
    EXPECT_EQ(b.somma.load(), 0);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Threadkvr::StartTread() - ::CreateThread() Fallito"});
    op.SetStackSize(0);
    ASSERT_NE(op.Avvia(&Bersaglio::Somma, 1, 2, 3), 0u);
    op.AttendiFine();
    EXPECT_EQ(b.somma.load(), 6);
}
