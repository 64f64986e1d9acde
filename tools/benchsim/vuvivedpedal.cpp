/*
 * Plays the meter's side of the line. receive() cuts commands out of the incoming bytes and sets
 * the started flags, which tick() reads in the text dialect to choose what to send. tick() keeps
 * itself going with single-shot timers, and m_generation ties each chain to the startReadings()
 * call that began it.
 */
#include "benchsim/vuvivedpedal.h"

#include <QTimer>

namespace benchsim {

QByteArray VuvivedPedal::binaryFrame(int pedal1, int pedal2)
{
    QByteArray f("\x10\x20\x30", 3);
    // Just the low 12 bits travel, lowest nibble first: 0x123 becomes 0x43 0x52 0x61, and 4096
    // reads as 0.
    for (int v : {pedal1, pedal2})
        for (int k = 0; k < 3; ++k)
            f.append(static_cast<char>(0x40 + 0x10 * k + ((v >> (4 * k)) & 0x0F)));
    return f;
}

void VuvivedPedal::receive(const QByteArray& bytes)
{
    m_pending.append(bytes);
    for (;;) {
        const qsizetype s = m_pending.indexOf('\x02');
        if (s < 0) {
            m_pending.clear();
            return;
        }
        const qsizetype e = m_pending.indexOf('\x03', s);
        if (e < 0) {
            // Keeps the unfinished command from its STX on, so the next call can complete it.
            m_pending.remove(0, s);
            return;
        }
        const QByteArray c = m_pending.mid(s + 1, e - s - 1);
        m_pending.remove(0, e + 1);
        m_commands.append(c);
        if (c == "START1")
            m_started1 = true;
        else if (c == "START2")
            m_started2 = true;
        else if (c == "STOP1")
            m_started1 = false;
        else if (c == "STOP2")
            m_started2 = false;
    }
}

void VuvivedPedal::startReadings(int periodMs)
{
    const quint64 g = ++m_generation;
    QTimer::singleShot(periodMs, this, [this, g, periodMs] { tick(g, periodMs); });
}

void VuvivedPedal::tick(quint64 generation, int periodMs)
{
    // stopReadings() or a newer startReadings() has moved the counter on, so this chain ends
    // without re-arming.
    if (generation != m_generation)
        return;
    if (m_dialect == Dialect::Binary) {
        send(binaryFrame(m_pedal1, m_pedal2));
    } else {
        if (m_started1)
            send("F1=" + QByteArray::number(m_pedal1) + "\r");
        if (m_started2)
            send("F2=" + QByteArray::number(m_pedal2) + "\r");
    }
    QTimer::singleShot(periodMs, this, [this, generation, periodMs] { tick(generation, periodMs); });
}

} // namespace benchsim
