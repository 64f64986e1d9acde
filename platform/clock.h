#pragma once
// The one clock of the program: the current time and the waits on the bench.
//
// Every wait is one absolute deadline, woken by events (received bytes, key presses,
// timers) and by the deadline itself; the condition is checked at each wake. The real
// clock blocks in the Qt event dispatcher, so the CPU is idle while the bench is slow.
// A test installs a ManualClock, which jumps straight to the next scheduled event (a
// simulator's reply, say) or to the deadline, so a 30 s rule is checked in milliseconds.

#include <QDateTime>
#include <functional>
#include <map>
#include <memory>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;

    // Monotonic milliseconds: elapsed times never jump (midnight, clock changes).
    virtual qint64 nowMs() const = 0;
    // The local date and time of day.
    virtual QDateTime now() const = 0;
    // The fields of now() for a time stamp (log lines), in a QDateTime that carries no
    // zone: for formatting only, never for arithmetic or comparison.
    virtual QDateTime nowStamp() const
    {
        const QDateTime t = now();
        return QDateTime(t.date(), t.time(), Qt::UTC);
    }

    // Waits until `condition` holds or `ms` milliseconds have passed, letting the
    // application process its events meanwhile. Events are processed at least once, also
    // for ms <= 0. Returns whether the condition held at the end (false without one).
    virtual bool wait(qint64 ms, const std::function<bool()>& condition = {}) = 0;
};

class RealClock final : public Clock {
public:
    qint64 nowMs() const override;
    QDateTime now() const override;
    QDateTime nowStamp() const override;
    bool wait(qint64 ms, const std::function<bool()>& condition = {}) override;
};

// A clock that moves only when told to, or when a wait jumps to the next due event.
class ManualClock final : public Clock {
public:
    explicit ManualClock(const QDateTime& start = QDateTime(QDate(2026, 12, 13), QTime(5, 5, 3, 7)));

    qint64 nowMs() const override { return m_ms; }
    QDateTime now() const override;
    bool wait(qint64 ms, const std::function<bool()>& condition = {}) override;

    // Runs `action` when the clock reaches `atMs` (in the order scheduled for equal times).
    // Returns an id for cancel().
    quint64 schedule(qint64 atMs, std::function<void()> action);
    quint64 scheduleIn(qint64 delayMs, std::function<void()> action) { return schedule(m_ms + delayMs, std::move(action)); }
    void cancel(quint64 id);
    // Moves the clock forward by `ms`, running every event that falls due on the way.
    void advance(qint64 ms);
    void setWallTime(const QDateTime& t);
    bool hasPending() const { return !m_events.empty(); }

private:
    bool runNextDue(qint64 limitMs);

    qint64 m_ms = 0;
    QDateTime m_wallBase;   // wall time at m_ms == m_wallBaseMs
    qint64 m_wallBaseMs = 0;
    quint64 m_nextId = 1;
    // (time, id) -> action; id keeps the scheduling order of equal times.
    std::map<std::pair<qint64, quint64>, std::function<void()>> m_events;
};

// The clock in use. A RealClock unless a test installed another.
Clock& clock();

// Installs a clock for the life of this object (tests), restoring the previous one after.
class ScopedClock {
public:
    explicit ScopedClock(Clock& c);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* m_previous;
};

// A deadline on the current clock, for a long wait made of several shorter ones.
class Deadline {
public:
    explicit Deadline(qint64 ms) : m_end(clock().nowMs() + ms) {}
    qint64 remaining() const { return m_end - clock().nowMs(); }
    bool expired() const { return remaining() <= 0; }

private:
    qint64 m_end;
};

} // namespace platform
