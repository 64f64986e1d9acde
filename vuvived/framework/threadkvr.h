#pragma once
// The framework's worker thread: a CObj that runs its virtual Run on a POSIX thread of its
// own (created with pthread_create, so that the stack size set on the object reaches the
// system).
//
// The owner asks the thread to end through a stop event that the worker sees once
// (StopRequested). Threads are never killed: "suspend" pauses the worker at its next safe
// point (StopRequested or StopRequestedWithin) until it is resumed, and Kill and the
// destructor make every safe point answer "stop", let the thread's target interrupt its
// own waits (Interrompi) and join the thread. A Run that never reaches a safe point and
// whose target cannot be interrupted therefore cannot be ended from outside.
//
// A class that derives from Threadkvr must call StopAndJoin in its own destructor, so
// that its Run never sees a half-destroyed object.

#include "framework/obj.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <pthread.h>
#include <string>

class Threadkvr : public CObj {
public:
    using Handle = uintptr_t;  // non-zero while a thread exists

    Threadkvr();
    Threadkvr(const Threadkvr&) = delete;
    Threadkvr& operator=(const Threadkvr&) = delete;
    ~Threadkvr() override;

    // The thread's body; its result is the thread's exit code.
    virtual int Run() { return 0; }
    // Creates the stop event and starts the thread; its handle, 0 after an error box
    // (the system refused the thread, or this object's thread still runs).
    virtual Handle StartTread();

    bool IsRunning() const { return running_.load(); }
    bool Sospendi();
    bool Riprendi();
    // Ends the thread and forgets it; false after an error box when none runs. See the
    // definition for how it stands in for the system's forced termination.
    bool Kill(unsigned exitCode);
    // Kill when the thread still runs, in one step (a thread that ends meanwhile is not
    // reported as already ended); false when none ran.
    bool KillSeAttivo(unsigned exitCode);
    // Signals the stop event; false after an error box when there is none.
    bool Concludi();
    // Waits for a thread that is ending on its own (its target was told to stop) and
    // forgets it; at once when there is none. It asks nothing of the thread.
    void AttendiFine();

    // Worker side. True once after the stop event was signalled (the event is then
    // closed, so a second call gives false), and always after Kill. Waits here while the
    // thread is suspended.
    bool StopRequested();
    // As StopRequested, waiting up to ms milliseconds for the stop event.
    bool StopRequestedWithin(int ms);

    Handle GetThreadHandle() const { return handle_.load(); }
    // The stack size is given to the system at the next start (0: its default); a size
    // the system refuses makes that start fail.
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
    // The name the system shows for the thread (at most 15 characters), from the next start.
    void SetNome(const std::string& nome) { nome_ = nome.substr(0, 15); }

protected:
    // Ends a running thread as Kill does, without error boxes, and joins it.
    void StopAndJoin();
    // Called by Kill and StopAndJoin before they join: wakes a Run that waits on its
    // target rather than on this object's safe points. Nothing by default.
    virtual void Interrompi() {}

private:
    enum class Event { None, Armed, Signalled };

    static void* Entry(void* self);
    void Body();
    // Waits while suspended; then consumes a signalled event. Called with the lock held.
    bool SafePoint(std::unique_lock<std::mutex>& lock, int ms);
    // Joins the thread (the owner lock held).
    void Join();

    // The owner's side: start, kill, join. Serialises the owner's calls.
    std::mutex owner_;
    pthread_t thread_{};
    bool joinable_ = false;  // guarded by owner_

    std::atomic<Handle> handle_{0};
    std::atomic<bool> running_{false};
    std::atomic<unsigned> exitCode_{0};
    void* securityAttributes_ = nullptr;  // kept for the caller; the system has no use for it here
    unsigned stackSize_ = 0;
    // Kept for the caller: POSIX threads have no suspended start, so a thread always starts
    // at once (a caller that wants it held calls Sospendi, which holds it at its first safe
    // point).
    unsigned creationFlags_ = 0;
    unsigned threadId_ = 0;
    std::string nome_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    Event event_ = Event::None;  // guarded by mutex_
    bool suspended_ = false;     // guarded by mutex_
    bool killed_ = false;        // guarded by mutex_
};
