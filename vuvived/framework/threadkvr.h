#pragma once
// The framework's worker thread: a CObj that runs its virtual Run on a std::thread.
//
// The owner asks the thread to end through a stop event that the worker sees once
// (StopRequested). Threads are never killed: "suspend" pauses the worker at its next safe
// point (StopRequested or StopRequestedWithin) until it is resumed, and Kill and the
// destructor make every safe point answer "stop" and join the thread. A Run that never
// reaches a safe point therefore cannot be ended from outside.
//
// A class that derives from Threadkvr must call StopAndJoin in its own destructor, so
// that its Run never sees a half-destroyed object.

#include "framework/obj.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class Threadkvr : public CObj {
public:
    using Handle = uintptr_t;  // non-zero while a thread exists

    Threadkvr();
    Threadkvr(const Threadkvr&) = delete;
    Threadkvr& operator=(const Threadkvr&) = delete;
    ~Threadkvr() override;

    // The thread's body; its result is the thread's exit code.
    virtual int Run() { return 0; }
    // Creates the stop event and starts the thread; its handle, 0 after an error box.
    virtual Handle StartTread();

    bool IsRunning() const { return running_.load(); }
    bool Sospendi();
    bool Riprendi();
    // Makes every safe point answer "stop", waits for the thread to end and forgets it.
    bool Kill(unsigned exitCode);
    // Signals the stop event; false after an error box when there is none.
    bool Concludi();

    // Worker side. True once after the stop event was signalled (the event is then
    // closed, so a second call gives false), and always after Kill. Waits here while the
    // thread is suspended.
    bool StopRequested();
    // As StopRequested, waiting up to ms milliseconds for the stop event.
    bool StopRequestedWithin(int ms);

    Handle GetThreadHandle() const { return handle_.load(); }
    unsigned GetStackSize() const { return stackSize_; }
    void SetStackSize(unsigned size) { stackSize_ = size; }
    unsigned GetCreationFlags() const { return creationFlags_; }
    void SetCreationFlags(unsigned flags) { creationFlags_ = flags; }
    unsigned GetThreadId() const { return threadId_; }
    void SetThreadId(unsigned id) { threadId_ = id; }
    void* GetSecurityAttributes() const { return securityAttributes_; }
    void SetSecurityAttributes(void* attributes) { securityAttributes_ = attributes; }
    // Run's result, or the code given to Kill.
    unsigned GetExitCode() const { return exitCode_.load(); }

protected:
    // Ends a running thread as Kill does, without error boxes, and joins it.
    void StopAndJoin();

private:
    enum class Event { None, Armed, Signalled };

    void Body();
    // Waits while suspended; then consumes a signalled event. Called with the lock held.
    bool SafePoint(std::unique_lock<std::mutex>& lock, int ms);

    std::thread thread_;
    std::atomic<Handle> handle_{0};
    std::atomic<bool> running_{false};
    std::atomic<unsigned> exitCode_{0};
    void* securityAttributes_ = nullptr;  // kept for the caller; std::thread has no use for it
    unsigned stackSize_ = 0;              // likewise: std::thread takes the default stack
    unsigned creationFlags_ = 0;
    unsigned threadId_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    Event event_ = Event::None;  // guarded by mutex_
    bool suspended_ = false;     // guarded by mutex_
    bool killed_ = false;        // guarded by mutex_
};
