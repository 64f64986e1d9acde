#include "benchsim/serialdevice.h"

#include "benchsim/pty.h"
#include "platform/clock.h"
#include "platform/serialport.h"

#include <QTimer>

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
        if (manual != m_manual) {
            m_pending->clear();
            m_manual = manual;
        }
        auto pending = m_pending;
        auto id = std::make_shared<quint64>(0);
        *id = m_manual->scheduleIn(std::max<qint64>(ms, 0), [pending, id, action = std::move(action)] {
            if (pending->erase(*id) == 0)
                return;
            action();
        });
        pending->insert(*id);
        return;
    }
    const quint64 generation = *m_generation;
    auto current = m_generation;
    QTimer::singleShot(static_cast<int>(std::max<qint64>(ms, 0)), m_context, [current, generation, action = std::move(action)] {
        if (*current == generation)
            action();
    });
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

// ---- pseudo-terminal ----

PtyLine::PtyLine(SerialDevice& device, QObject* parent) : QObject(parent), m_pty(std::make_unique<Pty>())
{
    connect(m_pty.get(), &Pty::received, &device, &SerialDevice::receive);
    Pty* pty = m_pty.get();
    connect(&device, &SerialDevice::transmit, this, [pty](const QByteArray& bytes) { pty->write(bytes); });
}

PtyLine::~PtyLine() = default;

bool PtyLine::isValid() const
{
    return m_pty->isValid();
}

QString PtyLine::devicePath() const
{
    return m_pty->slavePath();
}

// ---- in-process pipe ----

InProcessLine::InProcessLine(const QString& comName, SerialDevice& device)
    : m_comName(comName), m_pipe(std::make_shared<QPointer<platform::PipeTransport>>())
{
    QPointer<SerialDevice> target(&device);
    auto pipe = m_pipe;
    platform::PortMap::setInProcess(comName, [pipe, target] {
        auto transport = std::make_unique<platform::PipeTransport>([target](const QByteArray& bytes) {
            if (target)
                target->receive(bytes);
        });
        *pipe = transport.get();
        return transport;
    });
    m_connection = QObject::connect(&device, &SerialDevice::transmit, [pipe](const QByteArray& bytes) {
        if (*pipe)
            (*pipe)->deliver(bytes);
    });
}

InProcessLine::~InProcessLine()
{
    QObject::disconnect(m_connection);
    platform::PortMap::setInProcess(m_comName, {});
}

} // namespace benchsim
