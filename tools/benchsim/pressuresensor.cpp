/*
 * Keeps one integer per sensor identifier and turns it into text frames for the line. Playback and
 * the periodic scenario readings both store the new value first and then build the frame from the
 * stored one, so `value()` agrees with what was just sent.
 */
#include "benchsim/pressuresensor.h"

namespace benchsim {

PressureSensor::PressureSensor(const QByteArrayList& ids, QObject* parent) : TalkingDevice(kBaudRate, parent)
{
    for (const QByteArray& id : ids)
        m_values.insert(id, 0);
}

QByteArray PressureSensor::frame(const QByteArray& id, const QByteArray& value, const QByteArrayList& extra)
{
    // Identifier "92", value "150" and one extra field "7" give "#92&150&7@".
    QByteArray f = "#" + id + "&" + value;
    for (const QByteArray& field : extra)
        f += "&" + field;
    return f + "@";
}

QByteArray PressureSensor::reading(const QByteArray& id) const
{
    return frame(id, QByteArray::number(m_values.value(id)), m_extra);
}

void PressureSensor::sendAll()
{
    for (const QByteArray& id : m_values.keys())
        sendReading(id);
}

void PressureSensor::play(const QList<std::pair<QByteArray, int>>& readings, int periodMs)
{
    scheduler().series(readings.size(), periodMs, [this, readings](qsizetype i) {
        setValue(readings[i].first, readings[i].second);
        sendReading(readings[i].first);
    });
}

void PressureSensor::sendScenarioReadings()
{
    // A sensor without a curve gets its own value back and so keeps it.
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        it.value() = scenarioValue(quantity::pressione(it.key()), it.value());
    sendAll();
}

} // namespace benchsim
