/*
 * Gives simulated devices their timing and their connection to a port. The scheduler runs delayed
 * actions on the manual clock when one is in use and on Qt timers otherwise. A device sends
 * through a carrier function that the attached line installs, and the line hands the client's
 * bytes to `receive()`. Two lines exist, a pseudo-terminal and an in-process pipe; both detach
 * from the device when they are destroyed. Periodic readings are a chain of single delayed
 * actions, each of which schedules the next.
 */
#include "benchsim/serialdevice.h"

#include "benchsim/pty.h"
#include "platform/clock.h"
#include "platform/serialport.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace benchsim {

// ---- scheduler ----

Scheduler::Scheduler(QObject* context) : m_context(context) {}

Scheduler::~Scheduler()
{
    cancelAll();
}

void Scheduler::after(qint64 ms, std::function<void()> action)
{
    if (auto* manual = dynamic_cast<platform::ManualClock*>(&platform::clock())) {
        // Ids from an earlier clock mean nothing to the new one, so they are forgotten.
        if (manual != m_manual) {
            m_pending->clear();
            m_manual = manual;
        }
        // The action holds the pending set itself, not the scheduler. The id sits in a shared box
        // because it is known only after `scheduleIn` returns.
        auto pending = m_pending;
        auto id = std::make_shared<quint64>(0);
        *id = m_manual->scheduleIn(std::max<qint64>(ms, 0), [pending, id, action = std::move(action)] {
            // An id no longer in the set was cancelled, so its action is skipped.
            if (pending->erase(*id) == 0)
                return;
            action();
        });
        pending->insert(*id);
        return;
    }
    // These timers are not stopped one by one. Each remembers the generation it was made in, and
    // `cancelAll()` raises the counter, so older actions find a mismatch and do nothing.
    const quint64 generation = *m_generation;
    auto current = m_generation;
    QTimer::singleShot(static_cast<int>(std::max<qint64>(ms, 0)), m_context, [current, generation, action = std::move(action)] {
        if (*current == generation)
            action();
    });
}

void Scheduler::series(qsizetype count, qint64 periodMs, std::function<void(qsizetype)> step)
{
    auto shared = std::make_shared<std::function<void(qsizetype)>>(std::move(step));
    // Three steps with a period of 100 ms run at 100, 200 and 300 ms.
    for (qsizetype i = 0; i < count; ++i)
        after(periodMs * (i + 1), [shared, i] { (*shared)(i); });
}

void Scheduler::cancelAll()
{
    ++*m_generation;
    // Only while that manual clock is still the one in use (a test may have dropped it).
    if (m_manual && &platform::clock() == m_manual)
        for (const quint64 id : *m_pending)
            m_manual->cancel(id);
    m_pending->clear();
}

// ---- devices ----

SerialDevice::SerialDevice(qint32 baudRate, QObject* parent) : QObject(parent), m_baudRate(baudRate) {}

SerialDevice::~SerialDevice() = default;

// Bytes count as lost when no line is attached or the carrier refuses them; `transmit` is emitted
// in either case.
void SerialDevice::send(const QByteArray& bytes)
{
    if (m_carrier && m_carrier(bytes))
        m_sent += bytes.size();
    else
        m_lost += bytes.size();
    emit transmit(bytes);
}

void SerialDevice::attachLine(const void* line, Carrier carrier)
{
    m_line = line;
    m_carrier = std::move(carrier);
}

void SerialDevice::detachLine(const void* line)
{
    // A line may remove only its own carrier, so destroying an old line does not cut off a newer
    // one.
    if (m_line != line)
        return;
    m_line = nullptr;
    m_carrier = nullptr;
}

void TalkingDevice::startReadings(qint64 periodMs)
{
    stopReadings();
    // A period of at least 1 ms keeps the chain from rescheduling itself without any time passing.
    m_readingsPeriodMs = std::max<qint64>(periodMs, 1);
    const quint64 generation = m_readingsGeneration;
    scheduler().after(m_readingsPeriodMs, [this, generation] { readingTick(generation); });
}

void TalkingDevice::readingTick(quint64 generation)
{
    // A tick from an earlier run ends its chain here, so two chains do not send side by side.
    if (generation != m_readingsGeneration)
        return;
    sendScenarioReadings();
    scheduler().after(m_readingsPeriodMs, [this, generation] { readingTick(generation); });
}

int TalkingDevice::scenarioValue(const QString& quantity, int own) const
{
    if (!scenario().has(quantity))
        return own;
    // Limiting before rounding keeps the cast to `int` within range.
    const double v = std::clamp(scenario().value(quantity), double(std::numeric_limits<int>::min()),
                                double(std::numeric_limits<int>::max()));
    return static_cast<int>(std::lround(v));
}

// ---- pseudo-terminal ----

PtyLine::PtyLine(SerialDevice& device, QObject* parent)
    : QObject(parent), m_pty(std::make_unique<Pty>()), m_device(&device)
{
    connect(m_pty.get(), &Pty::received, &device, &SerialDevice::receive);
    Pty* pty = m_pty.get();
    device.attachLine(this, [pty](const QByteArray& bytes) { return pty->write(bytes); });
}

PtyLine::~PtyLine()
{
    // The carrier holds a plain pointer to the pseudo-terminal, so it is removed before that
    // member is destroyed.
    if (m_device)
        m_device->detachLine(this);
}

bool PtyLine::isValid() const
{
    return m_pty->isValid();
}

QString PtyLine::devicePath() const
{
    return m_pty->slavePath();
}

// ---- in-process pipe ----

InProcessLine::InProcessLine(const QString& comName, SerialDevice& device) : m_comName(comName), m_device(&device)
{
    // Shared by the factory and the carrier: the factory stores each transport it makes, and the
    // carrier finds the latest one, or null before the first or after its destruction.
    auto pipe = std::make_shared<QPointer<platform::PipeTransport>>();
    QPointer<SerialDevice> target(&device);
    platform::PortMap::setInProcess(comName, [pipe, target] {
        auto transport = std::make_unique<platform::PipeTransport>([target](const QByteArray& bytes) {
            if (target)
                target->receive(bytes);
        });
        *pipe = transport.get();
        return transport;
    });
    // The device's bytes reach the port only while it is open at the device's rate.
    const qint32 rate = device.baudRate();
    device.attachLine(this, [pipe, rate](const QByteArray& bytes) {
        platform::PipeTransport* port = *pipe;
        // A device rate of 0 accepts any port rate. Returning false makes `send()` count the bytes
        // as lost.
        if (!port || !port->isOpen() || (rate != 0 && port->baudRate() != rate))
            return false;
        port->deliver(bytes);
        return true;
    });
}

InProcessLine::~InProcessLine()
{
    if (m_device)
        m_device->detachLine(this);
    // Replaces the factory registered under this name with an empty one.
    platform::PortMap::setInProcess(m_comName, {});
}

} // namespace benchsim
