#pragma once
// Simulated pedal-force meter as the plate library talks to it.
//
// Text dialect: the library sends STX "START1" / "START2" / "STOP1" / "STOP2" ETX; while a
// pedal is started the meter sends "F<n>=<value>" and a terminating byte (CR) every
// period. Binary dialect: frames 0x10 0x20 0x30 and three bytes per pedal whose low
// nibbles give the value (n0 + 16 n1 + 256 n2), sent every period while playing.
// A test may also put any bytes on the wire with send().

#include "benchsim/serialdevice.h"

#include <QByteArray>
#include <QList>

namespace benchsim {

class VuvivedPedal : public SerialDevice {
    Q_OBJECT
public:
    enum class Dialect { Text, Binary };

    explicit VuvivedPedal(QObject* parent = nullptr) : SerialDevice(9600, parent) {}

    void setDialect(Dialect d) { m_dialect = d; }
    void setPedals(int pedal1, int pedal2)
    {
        m_pedal1 = pedal1;
        m_pedal2 = pedal2;
    }
    // Sends readings every periodMs (text: only for started pedals) until stopped.
    void startReadings(int periodMs);
    void stopReadings() { ++m_generation; }

    void receive(const QByteArray& bytes) override;

    // The commands received, in order ("START1", ...).
    QList<QByteArray> commands() const { return m_commands; }
    bool started(int pedal) const { return pedal == 1 ? m_started1 : m_started2; }

    static QByteArray binaryFrame(int pedal1, int pedal2);

private:
    void tick(quint64 generation, int periodMs);

    Dialect m_dialect = Dialect::Text;
    int m_pedal1 = 0;
    int m_pedal2 = 0;
    bool m_started1 = false;
    bool m_started2 = false;
    QByteArray m_pending;
    QList<QByteArray> m_commands;
    quint64 m_generation = 0;
};

} // namespace benchsim
