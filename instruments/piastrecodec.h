#pragma once
// Wire format of the plate boards (460800 baud): one board under each plate, all on one
// line, each answering to its plate number. No port, clock or log here.
//
// Request, workstation -> board:
//
//   offset  length  value
//   0       1       0x02 (STX)
//   1       1       address + 0x80 (plate 1 is 0x81)
//   2       n       the command characters ("P", "Z1", "K1" + value code, ...)
//   n+2     1       XOR of byte 1 and the command bytes; 0x02 goes out as 0x32, 0x03 as 0x33
//   n+3     1       0x03 (ETX)
//
// Reply, board -> workstation: 0x02, the content, 0x03. The content starts with the
// address byte (address + 0x80) and ends with a checksum byte formed like the request's
// over the content before it:
//
//   reply to     content (after the address, before the checksum)
//   P            weight (value code, 3 bytes), brake force (value code, 3 bytes)
//   D, B         one decimal digit character
//   F            three characters
//   others       status: 0x06 ACK, 0x15 NAK. This short reply may also come without
//                the checksum byte (address + status only), or as two bytes whose
//                first is the status itself.
//
// The short reply is read in the same layout as the others (address first, status second,
// checksum last), not as a two-byte reply whose first byte is the status. Every board
// reply starts with the board's address (the "P" reply's values follow it), and the
// boards' status replies do too: the status of a two-byte reply is its second byte, so
// taking the first one would read the address (0x81..0x84) as the status and see neither
// ACK nor NAK, and a zeroing or calibration write the board refused would pass unnoticed.
// The address also tells a reply of another board on the shared line from this board's,
// and the checksum, where the board sends it, keeps a damaged NAK from reading as an ACK.
//
// Value code, three bytes for a signed integer of magnitude below 2^20:
//   byte 0: bits 0-3 = bits 16-19 of the magnitude; 0x10 = low byte has bit 7 set;
//           0x20 = middle byte has bit 7 set; 0x40 = negative
//   byte 1: middle byte of the magnitude with bit 7 forced to 1
//   byte 2: low byte of the magnitude with bit 7 forced to 1

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <optional>

namespace piastrecodec {

constexpr char kStx = 0x02;
constexpr char kEtx = 0x03;
constexpr quint8 kAddressBit = 0x80;
constexpr quint8 kAck = 0x06;
constexpr quint8 kNak = 0x15;
// Content bytes the receive buffer keeps.
constexpr int kMaxContent = 32;
// Content of a complete "P" reply: address, two value codes, checksum.
constexpr int kLunghezzaRispostaP = 8;
// Value of a value code that is not three bytes long.
constexpr int kValoreNonValido = -99999;
// Largest magnitude the value code carries.
constexpr int kMaxMagnitudine = (1 << 20) - 1;

// The checksum byte as it goes on the wire: 0x02 and 0x03 become '2' and '3'.
quint8 checksumSulFilo(quint8 xorValue);
// XOR of the bytes, as a checksum on the wire.
quint8 checksum(QByteArrayView bytes);

// The request frame for the board at `canale`; empty for an empty command.
QByteArray creaDomanda(quint8 canale, QByteArrayView comando);

// Value code of `massa` (magnitude clamped to 20 bits) and back; a text that is not
// three bytes long decodes to kValoreNonValido.
QByteArray massaToAdc(int massa);
int adcToMassa(QByteArrayView adc);

// The "DOMANDA:" and similar traffic texts: the decimal code of every byte, each followed
// by "-".
QByteArray codiciDecimali(QByteArrayView bytes);

// One received frame, content bytes only (at most kMaxContent).
struct Frame {
    QByteArray contenuto;
    bool troncato = false;   // the board sent more than the buffer holds
};

// Reassembles reply frames across received chunks. Bytes outside a frame are ignored; a
// 0x02 inside an open frame is content. A frame longer than the buffer is dropped at its
// ETX.
class Assembler {
public:
    // Feeds bytes; every frame completed in them is appended to `out`.
    void feed(QByteArrayView chunk, QList<Frame>& out);
    bool inFrame() const { return m_open; }
    void reset();

private:
    QByteArray m_content;
    bool m_open = false;
    bool m_overflow = false;
};

enum class Esito {
    Ok,
    Troncato,          // longer than the buffer
    Vuoto,             // no address byte
    AltroIndirizzo,    // another board's reply
    Checksum,          // the checksum byte does not hold
    Corto,             // shorter than the reply to this command
};

// What a reply carries for the command it answers.
struct Risposta {
    Esito esito = Esito::Vuoto;
    // The short reply's status (ACK or NAK), when the reply is one.
    std::optional<quint8> stato;
    // "P": weight and brake force.
    int peso = 0;
    int freno = 0;
    // "D", "B": the digit; "F": the three characters.
    int cifra = 0;
    QByteArray filtro;
};

// Checks a frame for the board at `canale` answering `comando` (the command characters
// sent) and decodes it.
Risposta analizza(const Frame& frame, quint8 canale, QByteArrayView comando);

const char* testoEsito(Esito e);

} // namespace piastrecodec
