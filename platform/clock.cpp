#include "platform/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <limits>
#include <memory>
#include <vector>

namespace platform {

namespace {
RealClock g_realClock;
Clock* g_clock = &g_realClock;

void processPending()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}
} // namespace

Clock& clock()
{
    return *g_clock;
}

ScopedClock::ScopedClock(Clock& c) : m_previous(g_clock)
{
    g_clock = &c;
}

ScopedClock::~ScopedClock()
{
    g_clock = m_previous;
}

// ---- real clock ----

qint64 RealClock::nowMs() const
{
    static QElapsedTimer timer = [] { QElapsedTimer t; t.start(); return t; }();
    return timer.elapsed();
}

QDateTime RealClock::now() const
{
    return QDateTime::currentDateTime();
}

QDateTime RealClock::nowStamp() const
{
    // The local time of a stamp from the C library, which reads the zone once: the local
    // time of a QDateTime checks the zone file again at each call, a file-system call for
    // every line of a client that traces hundreds of exchanges a second. A zone changed
    // while the program runs reaches the stamps at its next start.
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    const auto secondi = static_cast<std::time_t>(ms / 1000);
    std::tm campi{};
    if (!localtime_r(&secondi, &campi))
        return Clock::nowStamp();
    return QDateTime(QDate(campi.tm_year + 1900, campi.tm_mon + 1, campi.tm_mday),
                     QTime(campi.tm_hour, campi.tm_min, std::min(campi.tm_sec, 59), static_cast<int>(ms % 1000)), Qt::UTC);
}

namespace {
// The wake-up timers of the waits in progress, one per nesting level (a wait inside an
// event handler that runs during another wait), made once and reused: a device client
// waits for every reply, hundreds of times a second.
class SvegliePerLivello {
public:
    QTimer& prendi()
    {
        if (m_livello == m_timer.size()) {
            m_timer.push_back(std::make_unique<QTimer>());
            m_timer.back()->setSingleShot(true);
            m_timer.back()->setTimerType(Qt::PreciseTimer);
        }
        return *m_timer[m_livello++];
    }
    void rendi(QTimer& t)
    {
        t.stop();
        --m_livello;
    }

private:
    std::vector<std::unique_ptr<QTimer>> m_timer;
    std::size_t m_livello = 0;
};
} // namespace

bool RealClock::wait(qint64 ms, const std::function<bool()>& condition)
{
    const auto met = [&] { return condition && condition(); };
    auto* app = QCoreApplication::instance();
    // Nothing to wait for: the events go through once.
    if (ms <= 0 || !app || met()) {
        processPending();
        return met();
    }

    const qint64 end = nowMs() + ms;
    // The timer only wakes the dispatcher at the deadline; the loop below blocks in the
    // dispatcher between events (and dispatches the pending ones first), so nothing spins
    // and the events are processed at least once.
    static thread_local SvegliePerLivello sveglie;
    QTimer& wake = sveglie.prendi();
    wake.start(static_cast<int>(std::min<qint64>(ms, std::numeric_limits<int>::max())));
    bool esito = false;
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (met()) {
            esito = true;
            break;
        }
        const qint64 left = end - nowMs();
        if (left <= 0)
            break;
        if (!wake.isActive())
            wake.start(static_cast<int>(left));
    }
    sveglie.rendi(wake);
    if (esito)
        return true;
    // A program held up past the deadline (a loaded machine, a long handler) may not have
    // handled yet what came before it: a key pressed in time, a timer due in time. They are
    // handled before the wait gives up, so a stop asked inside the wait still ends it.
    processPending();
    return met();
}

// ---- manual clock ----

ManualClock::ManualClock(const QDateTime& start) : m_wallBase(start) {}

QDateTime ManualClock::now() const
{
    return m_wallBase.addMSecs(m_ms - m_wallBaseMs);
}

void ManualClock::setWallTime(const QDateTime& t)
{
    m_wallBase = t;
    m_wallBaseMs = m_ms;
}

quint64 ManualClock::schedule(qint64 atMs, std::function<void()> action)
{
    const quint64 id = m_nextId++;
    m_events.emplace(std::make_pair(std::max(atMs, m_ms), id), std::move(action));
    return id;
}

void ManualClock::cancel(quint64 id)
{
    for (auto it = m_events.begin(); it != m_events.end(); ++it) {
        if (it->first.second == id) {
            m_events.erase(it);
            return;
        }
    }
}

bool ManualClock::runNextDue(qint64 limitMs)
{
    if (m_events.empty())
        return false;
    auto it = m_events.begin();
    if (it->first.first > limitMs)
        return false;
    m_ms = std::max(m_ms, it->first.first);
    auto action = std::move(it->second);
    m_events.erase(it);
    action();
    return true;
}

void ManualClock::advance(qint64 ms)
{
    const qint64 end = m_ms + std::max<qint64>(ms, 0);
    while (runNextDue(end))
        processPending();
    m_ms = end;
    processPending();
}

bool ManualClock::wait(qint64 ms, const std::function<bool()>& condition)
{
    const auto met = [&] { return condition && condition(); };
    const qint64 end = m_ms + std::max<qint64>(ms, 0);
    processPending();
    for (;;) {
        if (met())
            return true;
        if (!runNextDue(end))
            break;
        processPending();
    }
    m_ms = std::max(m_ms, end);
    processPending();
    return met();
}

} // namespace platform
