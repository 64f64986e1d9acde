#include "benchsim/pedalmeter.h"

#include "platform/clock.h"

#include <QTimer>

#include <algorithm>

namespace benchsim {

PedalMeter::PedalMeter(QObject* parent) : QObject(parent) {}

void PedalMeter::setPedals(int pedal1, int pedal2)
{
    const int top = m_kind == FrameKind::Binary ? kBinaryMax : kTextMax;
    m_pedal1 = std::clamp(pedal1, 0, top);
    m_pedal2 = std::clamp(pedal2, 0, top);
}

QByteArray PedalMeter::binaryFrame(int pedal1, int pedal2)
{
    const auto p1 = static_cast<unsigned>(std::clamp(pedal1, 0, kBinaryMax));
    const auto p2 = static_cast<unsigned>(std::clamp(pedal2, 0, kBinaryMax));
    QByteArray f;
    f.append(char(0x10));
    f.append(char(0x20));
    f.append(char(0x30));   // status byte of the meter; carries no pedal value
    f.append(char(0x40 | (p1 & 0x0F)));
    f.append(char(0x50 | ((p1 >> 4) & 0x0F)));
    f.append(char(0x60 | ((p1 >> 8) & 0x0F)));
    f.append(char(0x70 | (p2 & 0x0F)));
    f.append(char(0x80 | ((p2 >> 4) & 0x0F)));
    f.append(char(0x90 | ((p2 >> 8) & 0x0F)));
    f.append(char(0xAD));
    return f;
}

QByteArray PedalMeter::textFrame(const QByteArray& message)
{
    return char(0x02) + message + char(0x03);
}

QByteArray PedalMeter::reading() const
{
    if (m_kind == FrameKind::Binary)
        return binaryFrame(m_pedal1, m_pedal2);
    const auto digits = [](int v) { return QByteArray::number(v).rightJustified(4, '0'); };
    return textFrame("F1 " + digits(m_pedal1)) + textFrame("F2 " + digits(m_pedal2));
}

void PedalMeter::attach(Pty& pty)
{
    QPointer<Pty> line(&pty);
    m_sink = [line](const QByteArray& bytes) { return line && line->write(bytes); };
}

platform::PortMap::Factory PedalMeter::inProcessPort()
{
    QPointer<PedalMeter> self(this);
    return [self]() -> std::unique_ptr<platform::SerialTransport> {
        // The meter only talks; what the client writes goes nowhere.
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

void PedalMeter::sendReading()
{
    sendRaw(reading());
}

void PedalMeter::sendRaw(const QByteArray& bytes)
{
    if (m_sink && m_sink(bytes))
        m_sent += bytes.size();
    else
        m_lost += bytes.size();
}

void PedalMeter::play(const QList<std::pair<int, int>>& readings, int periodMs)
{
    auto* manual = dynamic_cast<platform::ManualClock*>(&platform::clock());
    QPointer<PedalMeter> self(this);
    for (qsizetype i = 0; i < readings.size(); ++i) {
        const auto values = readings[i];
        const auto fire = [self, values] {
            if (!self)
                return;
            self->setPedals(values.first, values.second);
            self->sendReading();
        };
        const qint64 at = static_cast<qint64>(periodMs) * (i + 1);
        if (manual)
            manual->scheduleIn(at, fire);
        else
            QTimer::singleShot(static_cast<int>(at), this, fire);
    }
}

} // namespace benchsim
