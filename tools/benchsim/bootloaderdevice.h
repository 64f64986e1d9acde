#pragma once
// A controller board that can be switched into its bootloader, as the workstation sees it
// from the wire. Written from the device's side, apart from the workstation's client.
//
// Application mode: a simulated controller board (ControllerBoardLine) answers; after the
// command B it runs its bootloader.
//
// Bootloader mode, 57600 baud, packets 01 cmd lenLo lenHi data ckLo ckHi 17 with the
// 16-bit two's-complement checksum of everything before it:
//   38 Enter Bootloader   -> silicon id (LE 4), silicon revision, bootloader version (LE 3)
//   32 Get Flash Size     array -> first row, last row (LE 2 each)
//   34 Erase Row          array, row (LE) -> row cleared to 00
//   35 Sync Bootloader    the row buffer emptied; no reply
//   37 Send Data          bytes appended to the row buffer
//   39 Program Row        array, row (LE), bytes -> buffer + bytes written to the row, which
//                         must then hold exactly the row size (status 3 otherwise)
//   3A Verify Row         array, row (LE) -> (0 - sum of the row's bytes) mod 256
//   31 Verify Checksum    -> 1 once a row has been programmed, else 0
//   3B Exit Bootloader    back to the application; no reply
// A packet with a wrong checksum gets status 8; an unknown command status 5.

#include "benchsim/controllerboard.h"
#include "benchsim/serialdevice.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace benchsim {

struct BootFault {
    bool silent = false;            // no reply
    std::optional<int> status;      // reply with this status instead of 0
    bool wrongRowChecksum = false;  // Verify Row reports a wrong checksum
    bool badChecksum = false;       // the reply's checksum is damaged
    QList<int> splitAt;             // the reply is sent in pieces cut before these offsets
    int times = -1;                 // replies it applies to; -1 = every one
};

struct BootPacket {
    quint8 command = 0;
    QByteArray data;
};

class BootloaderDevice : public SerialDevice {
    Q_OBJECT
public:
    explicit BootloaderDevice(QObject* parent = nullptr);

    // Device identity and flash layout.
    quint32 siliconId = 0x1E9602A9;
    quint8 siliconRev = 0x00;
    quint32 bootloaderVersion = 0x010E1E;
    int rowSize = 288;
    QMap<quint8, std::pair<int, int>> arrays{{0, {20, 511}}};
    int replyDelayMs = 1;

    bool inBootloader() const { return m_boot; }
    void setInBootloader(bool on) { m_boot = on; }

    // Rows programmed (array << 16 | row -> bytes).
    const QMap<quint32, QByteArray>& flash() const { return m_flash; }
    QByteArray row(quint8 array, quint16 row) const { return m_flash.value((quint32(array) << 16) | row); }
    int erases() const { return m_erases; }
    int programs() const { return m_programs; }

    void setFault(quint8 command, BootFault fault) { m_faults[command] = fault; }
    void clearFaults() { m_faults.clear(); }

    // Every well-formed bootloader packet received, in order; the bytes of the first
    // packets as they came (a test looks at the exact wire).
    const QList<BootPacket>& packets() const { return m_packets; }
    int count(quint8 command) const;
    const QByteArray& wire() const { return m_wire; }
    qint64 bytesReceived() const { return m_received; }
    // The board of application mode (address 4 unless changed) and its line.
    ControllerBoard& board() { return *m_board; }
    ControllerBoardLine& application() { return m_application; }
    // Application-mode letters received.
    QByteArray letters() const;

    void receive(const QByteArray& bytes) override;

    // A bootloader packet (request or reply framing is the same).
    static QByteArray packet(quint8 commandOrStatus, const QByteArray& data, bool damageChecksum = false);

private:
    void receiveBoot(const QByteArray& bytes);
    void handle(quint8 command, const QByteArray& data);
    void reply(quint8 command, quint8 status, const QByteArray& data);
    const BootFault* takeFault(quint8 command);

    bool m_boot = false;
    ControllerBoardLine m_application;
    ControllerBoard* m_board = nullptr;
    // bootloader packet assembly
    QByteArray m_in;
    QByteArray m_buffer;   // row data received with Send Data
    bool m_entered = false;
    QMap<quint32, QByteArray> m_flash;
    QHash<quint8, BootFault> m_faults;
    BootFault m_taken;
    QList<BootPacket> m_packets;
    QByteArray m_wire;
    qint64 m_received = 0;
    int m_erases = 0;
    int m_programs = 0;
};

} // namespace benchsim
