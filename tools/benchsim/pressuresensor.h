#pragma once
// Simulated brake-line pressure sensors on one serial line at 57600 baud. Each sensor
// has an identifier ("92" the first brake line, "91" the second by default) and sends,
// unasked, the text frame "#" id "&" value "@" with its value as a decimal integer in
// its own scale; extra "&" fields may follow the value.
//
// Served on a line like every device (PtyLine, InProcessLine); at a baud rate other than
// 57600 its bytes are lost. Periodic readings send every sensor's frame, in identifier
// order, with the value of the scenario's quantity::pressione(id).

#include "benchsim/serialdevice.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QMap>
#include <utility>

namespace benchsim {

class PressureSensor : public TalkingDevice {
    Q_OBJECT
public:
    static constexpr qint32 kBaudRate = 57600;

    explicit PressureSensor(const QByteArrayList& ids = {"92", "91"}, QObject* parent = nullptr);

    QByteArrayList ids() const { return m_values.keys(); }
    // Sets a sensor's value; an unknown identifier adds a sensor.
    void setValue(const QByteArray& id, int value) { m_values[id] = value; }
    int value(const QByteArray& id) const { return m_values.value(id); }
    // Fields sent after the value of every frame ("&" + field each).
    void setExtraFields(const QByteArrayList& fields) { m_extra = fields; }

    // The frame one sensor sends for its current value.
    QByteArray reading(const QByteArray& id) const;
    static QByteArray frame(const QByteArray& id, const QByteArray& value, const QByteArrayList& extra = {});

    // Sends one sensor's frame, or every sensor's frame.
    void sendReading(const QByteArray& id) { send(reading(id)); }
    void sendAll();

    // Sends each (id, value) one after another, the first after `periodMs`, on the
    // program clock.
    void play(const QList<std::pair<QByteArray, int>>& readings, int periodMs);

protected:
    void sendScenarioReadings() override;

private:
    QMap<QByteArray, int> m_values;
    QByteArrayList m_extra;
};

} // namespace benchsim
