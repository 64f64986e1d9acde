#include "framework/threadkvr.h"

#include "framework/cstring.h"

#include <chrono>
#include <system_error>

namespace {

std::atomic<unsigned> lastThreadId{0};

} // namespace

Threadkvr::Threadkvr() : CObj(1040100) {}

Threadkvr::~Threadkvr()
{
    StopAndJoin();
}

void Threadkvr::Body()
{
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
    if (running_) {
        // One object runs one thread at a time; the running one keeps going.
        ShowError("Threadkvr::StartTread() - ::CreateThread() Fallito");
        return 0;
    }
    if (thread_.joinable())
        thread_.join();  // the previous run has ended
    {
        std::lock_guard lock(mutex_);
        event_ = Event::Armed;  // a stop event left from a previous start is replaced
        killed_ = false;
        suspended_ = false;
    }
    running_ = true;
    try {
        thread_ = std::thread([this] { Body(); });
    } catch (const std::system_error&) {
        running_ = false;
        ShowError("Threadkvr::StartTread() - ::CreateThread() Fallito");
        return 0;
    }
    auto handle = static_cast<Handle>(thread_.native_handle());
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
    if (!thread_.joinable())
        return ShowError("Threadkvr::Sospendi() - GetExitCodeThread() non ha funzionato!");
    if (!running_)
        return ShowError("Threadkvr::Sospendi() - Tentativo di sospendere Tread già concluso!");
    std::lock_guard lock(mutex_);
    suspended_ = true;  // a second call changes nothing
    return true;
}

bool Threadkvr::Riprendi()
{
    if (!thread_.joinable())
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

bool Threadkvr::Kill(unsigned exitCode)
{
    if (!thread_.joinable())
        return ShowError("Threadkvr::Kill() - GetExitCodeThread() non ha funzionato!");
    if (!running_)
        return ShowError("Threadkvr::Kill() - Tentativo di eliminare un Tread già concluso!");
    {
        std::lock_guard lock(mutex_);
        exitCode_ = exitCode;
    }
    StopAndJoin();
    return true;
}

void Threadkvr::StopAndJoin()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        killed_ = true;
        suspended_ = false;
        wake_.notify_all();
    }
    thread_.join();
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
