#pragma once
// Simulated pedal-force meter: two pedal channels sent unasked at 9600 baud, as binary
// frames or as text frames.
//
// Binary frame (10 bytes): 10 20 b1 4x 5x 6x 7x 8x 9x AD, where the low nibbles of the
// 4x, 5x, 6x bytes are pedal 1 (bits 0-3, 4-7, 8-11) and those of 7x, 8x, 9x pedal 2;
// b1 carries no value. Text frames: STX "F1 dddd" ETX for pedal 1 and STX "F2 dddd" ETX
// for pedal 2 (four decimal digits); the meter announces itself with "DEVICE ...".
//
// Served on a line like every device (PtyLine, InProcessLine); at a baud rate other than
// 9600 its bytes are lost. Periodic readings take the pedals from the scenario's
// quantity::pedale1 and pedale2.

#include "benchsim/serialdevice.h"

#include <QByteArray>
#include <QList>
#include <utility>

namespace benchsim {

class PedalMeter : public TalkingDevice {
    Q_OBJECT
public:
    static constexpr qint32 kBaudRate = 9600;
    static constexpr int kBinaryMax = 4095;   // 12 bits per pedal
    static constexpr int kTextMax = 9999;     // four digits

    enum class FrameKind { Binary, Text };

    explicit PedalMeter(QObject* parent = nullptr) : TalkingDevice(kBaudRate, parent) {}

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

    // Sends one reading now; sends one text frame (announcements, other messages).
    void sendReading() { send(reading()); }
    void sendText(const QByteArray& message) { send(textFrame(message)); }

    // Sends the readings one after another, the first after `periodMs`, on the program
    // clock.
    void play(const QList<std::pair<int, int>>& readings, int periodMs);

protected:
    void sendScenarioReadings() override;

private:
    FrameKind m_kind = FrameKind::Binary;
    int m_pedal1 = 0;
    int m_pedal2 = 0;
};

} // namespace benchsim
