#pragma once
// Simulated brake-line pressure sensors on one serial line at 57600 baud. Each sensor
// has an identifier ("92" the first brake line, "91" the second by default) and sends,
// unasked, the text frame "#" id "&" value "@" with its value as a decimal integer in
// its own scale; extra "&" fields may follow the value.
//
// The line sits on a pseudo-terminal (attach) or on an in-process port under the manual
// clock (inProcessPort). In process it checks the line's baud rate: at any rate other
// than 57600 its bytes are lost, as on a real line.

#include "benchsim/pty.h"
#include "platform/serialport.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <functional>

namespace benchsim {

class PressureSensor : public QObject {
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

    void attach(Pty& pty);
    platform::PortMap::Factory inProcessPort();

    // Sends one sensor's frame, every sensor's frame, or any bytes (split frames, noise).
    void sendReading(const QByteArray& id);
    void sendAll();
    void sendRaw(const QByteArray& bytes);

    // Sends each (id, value) one after another, the first after `periodMs`, on the
    // installed clock.
    void play(const QList<std::pair<QByteArray, int>>& readings, int periodMs);

    qint64 bytesSent() const { return m_sent; }
    qint64 bytesLost() const { return m_lost; }

private:
    QMap<QByteArray, int> m_values;
    QByteArrayList m_extra;
    qint64 m_sent = 0;
    qint64 m_lost = 0;
    std::function<bool(const QByteArray&)> m_sink;
};

} // namespace benchsim
