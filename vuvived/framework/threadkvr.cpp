#include "framework/threadkvr.h"

#include "framework/cstring.h"

#include <chrono>

namespace {

std::atomic<unsigned> lastThreadId{0};

} // namespace

Threadkvr::Threadkvr() : CObj(1040100) {}

Threadkvr::~Threadkvr()
{
    StopAndJoin();
}

void* Threadkvr::Entry(void* self)
{
    static_cast<Threadkvr*>(self)->Body();
    return nullptr;
}

void Threadkvr::Body()
{
    if (!nome_.empty())
        pthread_setname_np(pthread_self(), nome_.c_str());
    const int result = Run();
    std::lock_guard lock(mutex_);
    if (!killed_)
        exitCode_ = static_cast<unsigned>(result);
    // The handle goes first: whoever sees the thread ended also sees no handle.
    handle_ = 0;
    running_ = false;
}

Threadkvr::Handle Threadkvr::StartTread()
{
    std::unique_lock own(owner_);
    if (running_) {
        // One object runs one thread at a time; the running one keeps going. A second
        // thread over it would take its place in this object and leave the first one
        // without an owner: never stopped nor joined, still running the object's work.
        own.unlock();
        ShowError("Threadkvr::StartTread() - ::CreateThread() Fallito");
        return 0;
    }
    if (joinable_)
        Join();  // the previous run has ended
    {
        std::lock_guard lock(mutex_);
        event_ = Event::Armed;  // a stop event left from a previous start is replaced
        killed_ = false;
        suspended_ = false;
    }
    pthread_attr_t attr;
    const bool attributi = pthread_attr_init(&attr) == 0;
    bool creato = attributi && (stackSize_ == 0 || pthread_attr_setstacksize(&attr, stackSize_) == 0);
    running_ = true;
    creato = creato && pthread_create(&thread_, &attr, &Threadkvr::Entry, this) == 0;
    if (attributi)
        pthread_attr_destroy(&attr);
    if (!creato) {
        running_ = false;
        own.unlock();
        ShowError("Threadkvr::StartTread() - ::CreateThread() Fallito");
        return 0;
    }
    joinable_ = true;
    auto handle = static_cast<Handle>(thread_);
    if (handle == 0)
        handle = 1;
    threadId_ = ++lastThreadId;
    std::lock_guard lock(mutex_);
    if (running_)
        handle_ = handle;  // unless the thread has already ended
    return handle;
}

bool Threadkvr::Sospendi()
{
    bool started = false;
    {
        std::lock_guard own(owner_);
        started = joinable_;
    }
    if (!started)
        return ShowError("Threadkvr::Sospendi() - GetExitCodeThread() non ha funzionato!");
    if (!running_)
        return ShowError("Threadkvr::Sospendi() - Tentativo di sospendere Tread già concluso!");
    std::lock_guard lock(mutex_);
    suspended_ = true;  // a second call changes nothing
    return true;
}

bool Threadkvr::Riprendi()
{
    bool started = false;
    {
        std::lock_guard own(owner_);
        started = joinable_;
    }
    if (!started)
        return ShowError("Threadkvr::Riprendi() - GetExitCodeThread() non ha funzionato!");
    if (!running_)
        return ShowError("Threadkvr::Riprendi() - Tentativo di Riprendere un Tread già concluso!");
    std::lock_guard lock(mutex_);
    if (suspended_) {
        suspended_ = false;
        wake_.notify_all();
    }
    return true;
}

// The system's forced termination would end the thread wherever it stands: holding a
// lock, halfway through a sample or a file, with a byte of a request on the wire. Here it
// is replaced by its safe form: every safe point answers "stop" from now on, the target
// is told to interrupt its waits (Interrompi), and the thread is joined. It ends at its
// next check of its target's stop flag, which the targets keep within one read time-out.
bool Threadkvr::Kill(unsigned exitCode)
{
    bool started = false;
    bool running = false;
    {
        std::lock_guard own(owner_);
        started = joinable_;
        if (started) {
            {
                std::lock_guard lock(mutex_);
                running = running_;
                if (running) {
                    exitCode_ = exitCode;
                    killed_ = true;
                    suspended_ = false;
                    wake_.notify_all();
                }
            }
            if (running) {
                Interrompi();
                Join();
            }
        }
    }
    if (!started)
        return ShowError("Threadkvr::Kill() - GetExitCodeThread() non ha funzionato!");
    if (!running)
        return ShowError("Threadkvr::Kill() - Tentativo di eliminare un Tread già concluso!");
    return true;
}

bool Threadkvr::KillSeAttivo(unsigned exitCode)
{
    std::lock_guard own(owner_);
    if (!joinable_)
        return false;
    {
        std::lock_guard lock(mutex_);
        if (!running_)
            return false;
        exitCode_ = exitCode;
        killed_ = true;
        suspended_ = false;
        wake_.notify_all();
    }
    Interrompi();
    Join();
    return true;
}

void Threadkvr::StopAndJoin()
{
    std::lock_guard own(owner_);
    if (!joinable_)
        return;
    bool running = false;
    {
        std::lock_guard lock(mutex_);
        running = running_;
        if (running) {
            killed_ = true;
            suspended_ = false;
            wake_.notify_all();
        }
    }
    if (running)
        Interrompi();
    Join();
}

void Threadkvr::AttendiFine()
{
    std::lock_guard own(owner_);
    if (joinable_)
        Join();
}

void Threadkvr::Join()
{
    pthread_join(thread_, nullptr);
    joinable_ = false;
    handle_ = 0;
}

bool Threadkvr::Concludi()
{
    {
        std::lock_guard lock(mutex_);
        if (event_ != Event::None) {
            event_ = Event::Signalled;
            wake_.notify_all();
            return true;
        }
    }
    return ShowError("Threadkvr::Concludi()  - ::SetEvent() fallita!");
}

bool Threadkvr::SafePoint(std::unique_lock<std::mutex>& lock, int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms > 0 ? ms : 0);
    for (;;) {
        if (killed_)
            return true;
        if (suspended_) {
            wake_.wait(lock, [this] { return !suspended_ || killed_; });
            continue;
        }
        if (event_ == Event::Signalled) {
            event_ = Event::None;  // seen once: the event is closed
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        wake_.wait_until(lock, deadline);
    }
}

bool Threadkvr::StopRequested()
{
    std::unique_lock lock(mutex_);
    return SafePoint(lock, 0);
}

bool Threadkvr::StopRequestedWithin(int ms)
{
    std::unique_lock lock(mutex_);
    return SafePoint(lock, ms);
}
