#pragma once
// Simulated pedal-force meter: two pedal channels sent unasked at 9600 baud, as binary
// frames or as text frames.
//
// Binary frame (10 bytes): 10 20 b1 4x 5x 6x 7x 8x 9x AD, where the low nibbles of the
// 4x, 5x, 6x bytes are pedal 1 (bits 0-3, 4-7, 8-11) and those of 7x, 8x, 9x pedal 2;
// b1 carries no value. Text frames: STX "F1 dddd" ETX for pedal 1 and STX "F2 dddd" ETX
// for pedal 2 (four decimal digits); the meter announces itself with "DEVICE ...".
//
// The meter sits on a pseudo-terminal (attach) or on an in-process port under the manual
// clock (inProcessPort). In process it checks the line's baud rate: at any rate other
// than 9600 its bytes are lost, as on a real line.

#include "benchsim/pty.h"
#include "platform/serialport.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <utility>

namespace benchsim {

class PedalMeter : public QObject {
    Q_OBJECT
public:
    static constexpr qint32 kBaudRate = 9600;
    static constexpr int kBinaryMax = 4095;   // 12 bits per pedal
    static constexpr int kTextMax = 9999;     // four digits

    enum class FrameKind { Binary, Text };

    explicit PedalMeter(QObject* parent = nullptr);

    void setFrameKind(FrameKind kind) { m_kind = kind; }
    FrameKind frameKind() const { return m_kind; }
    // Values are clamped to what the frame kind can carry.
    void setPedals(int pedal1, int pedal2);
    int pedal1() const { return m_pedal1; }
    int pedal2() const { return m_pedal2; }

    // The bytes of one reading of both pedals in the current frame kind.
    QByteArray reading() const;
    static QByteArray binaryFrame(int pedal1, int pedal2);
    static QByteArray textFrame(const QByteArray& message);

    // Where the bytes go: a pseudo-terminal, or an in-process port. For the latter, pass
    // the factory to platform::PortMap::setInProcess.
    void attach(Pty& pty);
    platform::PortMap::Factory inProcessPort();

    // Sends one reading now; sends any bytes now (noise, split frames, announcements).
    void sendReading();
    void sendRaw(const QByteArray& bytes);
    void sendText(const QByteArray& message) { sendRaw(textFrame(message)); }

    // Sends the readings one after another, the first after `periodMs`, on the installed
    // clock (scheduled on a manual clock, timers on the real one).
    void play(const QList<std::pair<int, int>>& readings, int periodMs);

    // Bytes handed to the line, and bytes lost to a wrong baud rate.
    qint64 bytesSent() const { return m_sent; }
    qint64 bytesLost() const { return m_lost; }

private:
    FrameKind m_kind = FrameKind::Binary;
    int m_pedal1 = 0;
    int m_pedal2 = 0;
    qint64 m_sent = 0;
    qint64 m_lost = 0;
    std::function<bool(const QByteArray&)> m_sink;
};

} // namespace benchsim
