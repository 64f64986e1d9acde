#pragma once
// Simulated plate electronics of the plate library: four measuring cells (addresses 1 to
// 4) on one line, any baud rate.
//
// Frame, both directions: STX 0x02 | address | data ... | checksum | ETX 0x03. Commands
// carry the address with bit 7 set; the checksum is the exclusive or of the address byte
// and the data bytes. A frame ends at an ETX that arrives while the running exclusive
// or is not 3 (an 0x03 while it is 3 is the checksum itself).
//
//   command        reply
//   'P'            6 data bytes: weight then brake, each as flags (0x40 negative, 0x10
//                  bit 7 of the magnitude), high byte, low 7 bits; bit 7 set on all
//   'Z' '1'/'2'    1 data byte, 6 (ACK)
//   'V'            the version text
//   'F' 'M'        3 bytes;  'D' 'B'  1 byte
//   others         short reply: status 6
//
// Weights and brake forces follow a scripted profile (a function of the cell and of the
// milliseconds since startProfile) or fixed values. Faults per cell: silence, a reply
// split in two sends, a reply from another address, a bad checksum, a 'P' reply with
// another number of data bytes, noise without STX, no ACK to 'Z' '2'. Line fault: noise
// sent without pause for a while (a line that never goes quiet).

#include "benchsim/serialdevice.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>

#include <array>
#include <functional>

namespace benchsim {

class PlateElectronics : public SerialDevice {
    Q_OBJECT
public:
    using Profile = std::function<std::pair<int, int>(int cell, qint64 ms)>;

    struct CellFault {
        bool silent = false;
        int splitAfterMs = -1;   // >= 0: the reply goes in two halves, this far apart
        int wrongAddress = 0;    // != 0: replies carry this address
        bool badChecksum = false;
        int dataCount = 6;       // data bytes of a 'P' reply
        bool noise = false;      // replies are bytes without STX
        bool noZ2 = false;       // 'Z' '2' is not answered
    };

    explicit PlateElectronics(QObject* parent = nullptr);

    void receive(const QByteArray& bytes) override;

    void setCell(int cell, int weight, int brake);
    void setProfile(Profile profile);
    void startProfile() { m_clock.start(); }
    CellFault& fault(int cell) { return m_faults[static_cast<size_t>(index(cell))]; }
    void clearFaults() { m_faults = {}; }
    // Noise for `ms`, one burst every 2 ms.
    void noisyLine(int ms);

    // Frames the device answered, per command letter.
    int requests(char letter) const;
    int zeroings(int cell) const { return m_zeroings[static_cast<size_t>(index(cell))]; }

    // The bytes of a reply frame from a cell.
    static QByteArray frame(int address, const QByteArray& data);
    static QByteArray cellData(int weight, int brake);

private:
    static int index(int cell) { return cell >= 1 && cell <= 4 ? cell - 1 : 0; }
    void command(int address, const QByteArray& data);
    void reply(int cell, const QByteArray& bytes);
    void noiseBurst(qint64 until);

    QByteArray m_pending;
    QElapsedTimer m_clock;
    Profile m_profile;
    std::array<std::pair<int, int>, 4> m_values{};
    std::array<CellFault, 4> m_faults{};
    std::array<int, 4> m_zeroings{};
    QList<char> m_letters;
    QElapsedTimer m_noiseClock;
};

} // namespace benchsim
