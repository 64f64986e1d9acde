#pragma once
// The bytes of the controller board's bootloader host protocol and its .cyacd image files.
// No port, no clock, no log: TBootloader owns those and calls this.
//
// Request packet (host -> device), 57600 baud:
//
//   offset  length  meaning
//   0       1       0x01 start
//   1       1       command byte (Comando)
//   2       2       data length n, low byte first
//   4       n       data
//   4+n     2       checksum, low byte first: 16-bit two's complement of the sum of the
//                   bytes from the start byte to the last data byte
//   6+n     1       0x17 end
//
// Reply packet (device -> host): the same frame with the status byte in place of the
// command (0 = success). A reply is framed by its length field, so 0x01 and 0x17 may
// appear as data or checksum bytes.
//
//   request           cmd   request data                        reply data
//   Verify Checksum   0x31  -                                   1: application valid (non-zero)
//   Get Flash Size    0x32  array id                            4: first row, last row (LE)
//   Erase Row         0x34  array id, row (LE)                  -
//   Sync Bootloader   0x35  -                                   (no reply)
//   Send Data         0x37  a chunk of row data                 -
//   Enter Bootloader  0x38  -                                   8: silicon id (4, LE), silicon
//                                                                  revision, bootloader version (3, LE)
//   Program Row       0x39  array id, row (LE), last chunk      -
//   Verify Row        0x3A  array id, row (LE)                  1: row checksum
//   Exit Bootloader   0x3B  -                                   (no reply; the application starts)
//
// Image file (.cyacd), text lines:
//   header   8 hex digits silicon id (most significant first), 2 silicon revision,
//            2 checksum type
//   row      ":" array id (2 hex), row number (4 hex, high first), data length (4 hex, high
//            first), data (2 hex per byte), row checksum (2 hex): the two's complement of
//            the sum of every byte of the line before it.

#include <QByteArray>
#include <QList>
#include <QString>

namespace bootcodec {

inline constexpr quint8 kStart = 0x01;
inline constexpr quint8 kEnd = 0x17;
inline constexpr int kOverhead = 7;           // start, command/status, length (2), checksum (2), end
inline constexpr int kMaxDatiRisposta = 64;   // longest reply data accepted
inline constexpr int kMaxRiga = 1024;         // longest row accepted from an image
inline constexpr int kPartiRiga = 8;          // a row travels as eight chunks

enum class Comando : quint8 {
    VerifyChecksum = 0x31,
    GetFlashSize = 0x32,
    EraseRow = 0x34,
    SyncBootloader = 0x35,
    SendData = 0x37,
    EnterBootloader = 0x38,
    ProgramRow = 0x39,
    VerifyRow = 0x3A,
    ExitBootloader = 0x3B,
};

// The two's complement of the 16-bit sum of the bytes.
quint16 checksum(const QByteArray& bytes);
QByteArray pacchetto(Comando comando, const QByteArray& dati = {});
// Array id and row number (LE), as Erase Row, Program Row and Verify Row carry them.
QByteArray arrayRiga(quint8 array, quint16 riga);

// The text of a non-zero status.
QString testoStato(int status);

// Assembles one reply from received bytes: waits for the start byte, reads status and
// length, then exactly that many data bytes, the checksum and the end byte. The packet is
// framed by its length, not by an end byte that closes the received chunk: a data or
// checksum byte 0x17 that happens to end a chunk would otherwise cut a good reply and
// lose it. Both checksum bytes are compared: a reply whose high byte is damaged is not
// taken for good.
class Ricevitore {
public:
    enum class Esito { Incompleto, Completo, ErroreChecksum, ErroreFine, TroppoLungo };
    struct Risposta {
        quint8 status = 0;
        QByteArray dati;
        quint16 checksumRicevuto = 0;
        quint16 checksumAtteso = 0;
    };

    void reset();
    // Feeds bytes; stops at the end of a packet (complete or refused). *usati tells how
    // many bytes were taken.
    Esito aggiungi(const char* p, qsizetype n, qsizetype* usati = nullptr);
    const Risposta& risposta() const { return m_risposta; }

private:
    enum class Stato { Inizio, Status, Len1, Len2, Dati, Ck1, Ck2, Fine };
    Stato m_stato = Stato::Inizio;
    QByteArray m_grezzo;   // the packet's bytes from the start byte to the last data byte
    quint16 m_len = 0;
    Risposta m_risposta;
};

struct RigaImmagine {
    quint8 array = 0;
    quint16 riga = 0;
    QByteArray dati;
    int linea = 0;   // line number in the file, from 1
};

struct Immagine {
    quint32 siliconId = 0;
    quint8 siliconRev = 0;
    quint8 tipoChecksum = 0;
    QList<RigaImmagine> righe;
};

// Why an image was refused: the line of the file (0: the file as a whole) and the reason.
struct ErroreImmagine {
    int linea = 0;
    QString motivo;
    QString testo() const;   // "riga <n>: <reason>", or the reason alone
};

// Reads and checks a whole image: header, hex digits, line lengths, each row's checksum,
// no row twice, at least one row. False with the reason (and the line) otherwise.
bool leggiImmagine(const QByteArray& testo, Immagine& immagine, ErroreImmagine* errore);

// The number of rows an image file of `dimensione` bytes holds, estimated as a file of
// 288-byte rows (590 characters a line) after its header: round((size - 6) / 590), halves
// to even; 0 for a smaller file.
int righeStimate(qint64 dimensione);

// Chunk `parte` (0..7) of a row: seven equal parts of round(length / 8) bytes (halves to
// even), the last one carries the rest; a part past the row's end is empty.
QByteArray parte(const QByteArray& dati, int parte);
// The checksum Verify Row reports for a row holding these bytes: (0 - sum) mod 256.
quint8 checksumRiga(const QByteArray& dati);

} // namespace bootcodec
