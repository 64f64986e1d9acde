#pragma once
// Simulated plate boards: up to four boards, one under each plate, on one line at
// 460800 baud, each answering to its plate number. Written from the boards' side of the
// protocol, apart from the workstation's client.
//
// Request (workstation -> board): 02, address + 0x80, command characters, checksum,
// 03. The checksum is the XOR of the address byte and the command bytes, sent as '2'
// when it is 0x02 and as '3' when it is 0x03.
// Reply (board -> workstation): 02, address + 0x80, data, checksum over the address
// byte and the data (formed like the request's), 03.
//
//   command        reply data
//   P              weight and brake force, three bytes each (value code below)
//   D, B           one digit character
//   F              three characters
//   Z1 Z2 K1 K2 V  06 (ACK) or 15 (NAK)
//   c + char       06; the board answers to char - 64 afterwards (char - 128 for a
//                  char of 128 or more)
//   others         06
//
// Value code: byte 0 = bits 16-19 of the magnitude, 0x10 when the low byte has bit 7
// set, 0x20 when the middle byte has, 0x40 when negative; bytes 1 and 2 = middle and low
// byte of the magnitude with bit 7 set.
//
// Weights and brake forces (newton) come from the scenario: quantity "pesoPiastra<k>" and
// "frenoPiastra<k>" for plate k, or the board's own values when no curve is set.

#include "benchsim/serialdevice.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace benchsim {

namespace quantity {
inline QString pesoPiastra(int plate) { return QStringLiteral("pesoPiastra%1").arg(plate); }
inline QString frenoPiastra(int plate) { return QStringLiteral("frenoPiastra%1").arg(plate); }
} // namespace quantity

// What a plate board does wrong.
struct GuastoPiastra {
    enum class Tipo {
        Nessuno,
        Silenzio,          // no reply
        Spezzata,          // the reply in pieces, `pausaMs` apart
        AltraScheda,       // the reply carries another board's address
        Checksum,          // a wrong checksum byte
        Rumore,            // bytes without STX instead of the reply
        SenzaEtx,          // 40 bytes after STX and no ETX
        Corta,             // address and status only, no checksum (short replies)
        Rifiuto,           // NAK instead of ACK
    };
    Tipo tipo = Tipo::Nessuno;
    int pezzo = 3;         // bytes per piece of a split reply
    int pausaMs = 0;
    int volte = -1;        // replies it applies to; -1 = every one
    qint64 daMs = -1;      // applies from this time of the program clock on; -1 = always
    // Short replies come as two bytes, the status first and its checksum after it, with no
    // address byte (with any `tipo`).
    bool statoPrimo = false;
};

// A request as a board received it.
struct RichiestaPiastra {
    qint64 atMs = 0;
    int address = 0;
    QByteArray comando;
};

class PlateBoards : public SerialDevice {
    Q_OBJECT
public:
    static constexpr qint32 kBaudRate = 460800;

    explicit PlateBoards(int boards = 4, QObject* parent = nullptr);

    void receive(const QByteArray& bytes) override;

    // Reply latency of every board, ms.
    void setReplyDelay(int ms) { m_replyDelayMs = ms; }
    // Board `plate` (1..4) answers to `address`; 0 takes it off the line.
    void setAddress(int plate, int address) { m_address.at(static_cast<std::size_t>(plate - 1)) = address; }
    int address(int plate) const { return m_address.at(static_cast<std::size_t>(plate - 1)); }
    // The board's own values when the scenario has no curve for them.
    void setValues(int plate, int peso, int freno);
    void setFault(int plate, GuastoPiastra guasto) { m_guasto.at(static_cast<std::size_t>(plate - 1)) = guasto; }
    void clearFaults() { m_guasto.fill({}); }
    void setDigits(char divisione, char diviso10, const QByteArray& filtro);

    const QList<RichiestaPiastra>& requests() const { return m_requests; }
    int requestsFor(int address, const QByteArray& comando) const;
    int zeroings(int plate, int channel) const;

    // The value code and the frames, as a board builds them.
    static QByteArray codice(int value);
    static QByteArray replyFrame(int address, const QByteArray& data, bool damageChecksum = false);

    // A car driving forward over four plates at `kmh`, `distanza` metres between the rear
    // and the front pair: its front axle crosses plates 3 and 4 first and reaches plates 1
    // and 2, its rear axle comes onto plates 3 and 4 one wheelbase after the front one came
    // there, and the driver brakes on both pairs at once, to a stop within the boards'
    // recording. Each axle's wheels weigh `pesoAsse` / 2 N on a plate and brake up to
    // `frenoMax` N on the front plates and `frenoMaxPosteriore` on the rear ones from
    // `inizioFrenataMs` for `durataFrenataMs` (a parking run: the rear ones only).
    struct Passaggio {
        qint64 arrivoMs = 1000;          // front axle onto plates 3 and 4
        double kmh = 12;                 // the entry speed of a plate test (10 km/h at least)
        double distanza = 2.1;
        double passo = 2.5;               // wheelbase, m
        int pesoAnteriore = 8000;        // N per axle
        int pesoPosteriore = 6000;
        int frenoMax = 3000;             // N per front wheel
        int frenoMaxPosteriore = 1800;   // N per rear wheel
        int inizioFrenataMs = 200;       // after the front axle reaches plates 1 and 2
        int durataFrenataMs = 1300;      // the forces above stop the car from 12 km/h
        int permanenzaMs = 4000;         // the vehicle stays on the plates this long
    };
    static void passaggio(Scenario& s, const Passaggio& p);

private:
    void dispatch(const QByteArray& body);
    void reply(int plate, const QByteArray& data, bool breve);

    int m_replyDelayMs = 1;
    std::array<int, 4> m_address{};
    std::array<int, 4> m_peso{};
    std::array<int, 4> m_freno{};
    std::array<GuastoPiastra, 4> m_guasto{};
    std::array<std::array<int, 3>, 4> m_zeri{};
    char m_divisione = '5';
    char m_diviso10 = '0';
    QByteArray m_filtro = QByteArrayLiteral("7B6");
    QByteArray m_buffer;
    bool m_open = false;
    QList<RichiestaPiastra> m_requests;
};

} // namespace benchsim
