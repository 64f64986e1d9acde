/*
 * Turns two pedal forces into the byte frames of a simulated meter and sends them. Listed readings
 * and scenario values both pass through setPedals(), which limits and stores them, and reading()
 * then encodes the stored pair.
 */
#include "benchsim/pedalmeter.h"

#include <algorithm>

namespace benchsim {

void PedalMeter::setPedals(int pedal1, int pedal2)
{
    const int top = m_kind == FrameKind::Binary ? kBinaryMax : kTextMax;
    m_pedal1 = std::clamp(pedal1, 0, top);
    m_pedal2 = std::clamp(pedal2, 0, top);
}

// Clamps again, since the stored values may date from text mode, where up to 9999 is allowed. 1000
// is 0x3E8, so as pedal 1 it goes out low nibble first, as 48 5E 63.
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

void PedalMeter::play(const QList<std::pair<int, int>>& readings, int periodMs)
{
    // The lambda keeps its own copy of the list because the readings are sent after play() has
    // returned.
    scheduler().series(readings.size(), periodMs, [this, readings](qsizetype i) {
        setPedals(readings[i].first, readings[i].second);
        sendReading();
    });
}

void PedalMeter::sendScenarioReadings()
{
    setPedals(scenarioValue(quantity::pedale1, m_pedal1), scenarioValue(quantity::pedale2, m_pedal2));
    sendReading();
}

} // namespace benchsim
