#include "benchsim/pressuresensor.h"

#include "platform/clock.h"

#include <QTimer>

namespace benchsim {

PressureSensor::PressureSensor(const QByteArrayList& ids, QObject* parent) : QObject(parent)
{
    for (const QByteArray& id : ids)
        m_values.insert(id, 0);
}

QByteArray PressureSensor::frame(const QByteArray& id, const QByteArray& value, const QByteArrayList& extra)
{
    QByteArray f = "#" + id + "&" + value;
    for (const QByteArray& field : extra)
        f += "&" + field;
    return f + "@";
}

QByteArray PressureSensor::reading(const QByteArray& id) const
{
    return frame(id, QByteArray::number(m_values.value(id)), m_extra);
}

void PressureSensor::attach(Pty& pty)
{
    QPointer<Pty> line(&pty);
    m_sink = [line](const QByteArray& bytes) { return line && line->write(bytes); };
}

platform::PortMap::Factory PressureSensor::inProcessPort()
{
    QPointer<PressureSensor> self(this);
    return [self]() -> std::unique_ptr<platform::SerialTransport> {
        // The sensors only talk; what the client writes goes nowhere.
        auto pipe = std::make_unique<platform::PipeTransport>([](const QByteArray&) {});
        if (self) {
            QPointer<platform::PipeTransport> line(pipe.get());
            self->m_sink = [line](const QByteArray& bytes) {
                if (!line || !line->isOpen() || line->baudRate() != kBaudRate)
                    return false;
                line->deliver(bytes);
                return true;
            };
        }
        return pipe;
    };
}

void PressureSensor::sendReading(const QByteArray& id)
{
    sendRaw(reading(id));
}

void PressureSensor::sendAll()
{
    for (const QByteArray& id : m_values.keys())
        sendReading(id);
}

void PressureSensor::sendRaw(const QByteArray& bytes)
{
    if (m_sink && m_sink(bytes))
        m_sent += bytes.size();
    else
        m_lost += bytes.size();
}

void PressureSensor::play(const QList<std::pair<QByteArray, int>>& readings, int periodMs)
{
    auto* manual = dynamic_cast<platform::ManualClock*>(&platform::clock());
    QPointer<PressureSensor> self(this);
    for (qsizetype i = 0; i < readings.size(); ++i) {
        const auto r = readings[i];
        const auto fire = [self, r] {
            if (!self)
                return;
            self->setValue(r.first, r.second);
            self->sendReading(r.first);
        };
        const qint64 at = static_cast<qint64>(periodMs) * (i + 1);
        if (manual)
            manual->scheduleIn(at, fire);
        else
            QTimer::singleShot(static_cast<int>(at), this, fire);
    }
}

} // namespace benchsim
