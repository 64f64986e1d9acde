#pragma once
// The bytes of the controller-board line: request frames, the reply frame assembler, the
// packet checks and the decoding of a reply packet by the letter that was sent. No port,
// no clock, no log: TconnectScheda owns those and calls this.
//
// Request frame (client -> board):
//
//   offset  length  meaning
//   0       1       0x10 DLE
//   1       1       0x02 STX
//   2       1       bus address (255 = every board); never doubled
//   3       1       command letter; never doubled
//   4       n       data: the request items in order, each 0x10 sent twice
//   4+n     1|2     XOR of address, letter and every data byte (each counted once);
//                   sent twice when it is 0x10
//   ...     2       0x10 DLE, 0x03 ETX
//
//   A request item becomes data bytes:  "##<decimal>" -> 2 bytes, high byte first, of the
//   number's low 16 bits; "#<decimal>" -> 1 byte, its low 8 bits; any other text -> one
//   byte per character (low byte of the code); "" -> nothing. The whole frame, after
//   doubling, fits in 255 bytes.
//
// Reply frame (board -> client):
//
//   0x10 0x02, packet with every 0x10 doubled, 0x10 0x03
//   packet = data bytes, then one XOR byte over them. The board echoes neither address
//   nor letter; numbers are big-endian. "Word at bk" is bk * 256 + bk+1 (b1 = first byte).
//
//   letter sent            data layout                                      min. data
//   R, P                   word b1 = raw reading                            2
//   V, J / v               text (version / velo)                            0
//   L                      b1 counter number, text from b2                  1
//   C G F A U O T D S s    word b1 = outcome (0 = accepted)                 2
//     Y H f
//   I                      b1 inputs, words b2 b4 b6 b8 = f1..f4            9
//   X                      "STOP", or: b1 kind ('F'/'P'), words b2 b4 =     4 / 14
//                          left/right reading, b6 inputs, words b7 b9 b11
//                          b13 = f1..f4
//   M                      words b1,b3 = delay (32 bit); when 0 < delay <   4, or
//                          600000: words b5,b7 = fineClock, then            8 + 2 x samples
//                          numeroCampioni - 1 signed samples from b9
//   N                      as M with delay > 0 and 798 unsigned samples
//   K                      as M with delay > 0 and numValoriMAX unsigned samples
//   E                      six signed words b1..b11                         12
//   any other (B, Q, ...)  nothing is read                                  0

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <span>

namespace schedacodec {

inline constexpr quint8 DLE = 0x10;
inline constexpr quint8 STX = 0x02;
inline constexpr quint8 ETX = 0x03;
inline constexpr quint8 kBroadcastAddress = 255;
inline constexpr int kMaxFrameBytes = 255;
// Samples of an N block (the pedal-meter channel of a board).
inline constexpr int kSamplesN = 798;
// Room of the client's sample block (Tdati).
inline constexpr int kMaxSamples = 5000;
// An M block whose delay is at least this is not a recording.
inline constexpr qint32 kMaxDelayM = 600000;
// The longest reply packet a board sends: a block header, a full sample block and the
// checksum. A frame that grows past it without closing is line noise.
inline constexpr int kMaxPacketBytes = 8 + 2 * kMaxSamples + 1;

enum class Letter : char {
    Versione = 'V', Velo = 'v', Slittamento = 'S', SospensioneStart = 's', Trigger = 'T',
    Indirizzo = 'A', Inverter = 'U', Uscite = 'O', Bootloader = 'B', Canali = 'C',
    DatiTotali = 'X', Ingressi = 'I', Blocco = 'M', BloccoK = 'K', BloccoPedale = 'N',
    Cella = 'R', Guadagno = 'G', Filtro = 'F', Dettaglio = 'D', Rs485 = 'H',
    InverterStato = 'J', ScriviContatore = 'Y', LeggiContatore = 'L', Analogici = 'P',
    TipoPresenza = 'f', Frequenze = 'E',
};

// What a reply to a letter carries: one table for the whole mapping.
enum class ReplyKind {
    None,       // nothing is stored
    Reading,    // R, P
    Text,       // V, J
    VeloText,   // v
    Counter,    // L
    Outcome,    // C G F A U O T D S s Y H f
    Inputs,     // I
    Stream,     // X
    BlockM,
    BlockN,
    BlockK,
    Frequencies, // E
};
ReplyKind replyKind(char letter);

// Letters whose request is sent once, without waiting for the reply inside the request.
bool sentOnce(char letter);

// ---- requests ----

// The data bytes of one request item; nothing for a "#" or "##" item that is not a
// decimal number.
std::optional<QByteArray> encodeItem(const QString& item);
// The address byte of a decimal text: the number's low 8 bits; nothing for a text that is
// not a number (it must not become address 0).
std::optional<quint8> addressByte(const QString& indirizzo);
quint8 xorOf(const char* data, qsizetype count, quint8 start = 0);
enum class FrameError { None, TooLong, NotANumber };
// The whole request frame; empty when it would not fit in kMaxFrameBytes or an item is
// not a number (*error says which).
QByteArray buildFrame(quint8 address, quint8 letter, const QStringList& items, FrameError* error = nullptr);

// ---- replies ----

// Reassembles reply frames byte by byte. A DLE pairs with the next byte: DLE DLE is one
// data 0x10, DLE STX outside a frame starts one, DLE ETX inside a frame closes it; any
// other pair drops the DLE. Bytes outside a frame are ignored; a second DLE STX inside a
// frame is data (the STX without its DLE).
class FrameAssembler {
public:
    enum class Event { None, Started, Closed, Dropped };

    bool INIZIO = false;       // inside a frame
    bool RICEVUTODLE = false;  // the previous byte was an unpaired DLE
    QByteArray risposta;       // the frame being reassembled

    Event push(quint8 c)
    {
        if (c == STX && RICEVUTODLE && !INIZIO) {
            risposta.clear();
            INIZIO = true;
            RICEVUTODLE = false;
            return Event::Started;
        }
        if (c == ETX && RICEVUTODLE && INIZIO) {
            m_packet.swap(risposta);
            risposta.clear();
            INIZIO = false;
            RICEVUTODLE = false;
            return Event::Closed;
        }
        if (c == DLE) {
            if (RICEVUTODLE) {
                RICEVUTODLE = false;
                if (INIZIO) {
                    risposta.append(char(DLE));
                    if (risposta.size() > kMaxPacketBytes) {
                        risposta.clear();
                        INIZIO = false;
                        return Event::Dropped;
                    }
                }
            } else {
                RICEVUTODLE = true;
            }
            return Event::None;
        }
        if (INIZIO) {
            risposta.append(char(c));
            // Mends input handled unsafely: a start pair followed by noise that never closes
            // (a board streaming X records sends no new request that would reset it) grew
            // the frame without limit. Past the longest real reply the frame is dropped.
            if (risposta.size() > kMaxPacketBytes) {
                risposta.clear();
                INIZIO = false;
                RICEVUTODLE = false;
                return Event::Dropped;
            }
        }
        // A DLE pairs with the byte after it, inside a frame or not: the "DLE ETX" tail of
        // a reply cut by a new send must not swallow the DLE of the next reply's start.
        RICEVUTODLE = false;
        return Event::None;
    }
    // The packet of the frame closed last.
    const QByteArray& packet() const { return m_packet; }
    // Inside a frame that has not closed yet.
    bool inFrame() const { return INIZIO; }
    qsizetype openBytes() const { return risposta.size(); }
    // A new send: a half-received frame from before is dropped.
    void restart()
    {
        INIZIO = false;
        RICEVUTODLE = false;
    }

private:
    QByteArray m_packet;
};

// Block sizes the client expects.
struct BlockSizes {
    int numeroCampioni = 399;
    int numValoriMAX = 0;
};

// Whether a closed packet is taken as the reply at all: while the letter is I, a packet
// shorter than 9 bytes is not the reply to it.
bool isReplyTo(char letter, qsizetype packetSize);

// Data bytes (without the checksum) a packet must hold for the letter, read from the
// packet's own header where the layout depends on it.
int requiredDataBytes(char letter, const quint8* data, qsizetype count, const BlockSizes& sizes);

enum class PacketCheck { Valid, BadChecksum, Short };
struct PacketStatus {
    PacketCheck check = PacketCheck::Valid;
    quint8 computed = 0;  // checksum over the data
    quint8 received = 0;  // checksum byte of the packet
    int dataBytes = 0;    // data bytes the packet holds
    int required = 0;     // data bytes the letter's layout needs
};
// Checks a packet (data + checksum) field by field: the checksum byte against the XOR of
// the data, then the length against the letter's layout.
PacketStatus checkPacket(char letter, const QByteArray& packet, const BlockSizes& sizes);

// The reply fields a packet writes (the client's fields of the same names).
struct ReplyFields {
    int esito = 0;
    QString versione;
    QString velo;
    QString parametro1;
    QString parametro2;
    int valoreLettura = 0;
    quint8 statoInput = 0;
    double f1 = 0, f2 = 0, f3 = 0, f4 = 0;
    QChar TIPOCANALE;
    int valoreLetturaSX = 0;
    int valoreLetturaDX = 0;
    int delay = 0;
    int fineClock = 0;
    int frequenzaVuotoSX = 0, frequenzaVuotoDX = 0;
    int frequenzaSlittamentoSX = 0, frequenzaSlittamentoDX = 0;
    int PiccofrenoSX = 0, PiccofrenoDX = 0;
};

enum class Decoded {
    Stored,       // the letter's fields were written (or nothing, for letters without)
    StreamRecord, // an X record: the client stores it and notes its arrival
    StreamStop,   // the X stream ended ("STOP")
};

// Decodes the data of a valid packet (checkPacket said Valid) into `out`; M, N and K
// samples go to `samples`, whose element 0 is the client's sample 1.
Decoded decodeReply(char letter, const quint8* data, qsizetype count, const BlockSizes& sizes,
                    ReplyFields& out, std::span<qint32> samples);

} // namespace schedacodec
