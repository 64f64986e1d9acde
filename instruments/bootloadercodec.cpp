/*
 * Builds the request packets of the bootloader link, decodes its reply packets and parses the
 * firmware image that the update sends row by row. TBootloader wraps each request with the packet
 * builder and feeds received bytes to the decoder, which keeps its state between calls, so a reply
 * may arrive in fragments. The image is parsed whole before use; its rows are then split into
 * parts for sending, and their checksum is compared with the one the board reports. Numbers travel
 * low byte first in packets but stand high byte first in the image file.
 */
#include "instruments/bootloadercodec.h"

#include <cmath>

#include <QSet>

namespace bootcodec {

// Two's complement of the 16-bit sum, so that sum and checksum add up to zero modulo 0x10000:
// bytes summing to 0x0139 give 0xFEC7.
quint16 checksum(const QByteArray& bytes)
{
    quint16 sum = 0;
    for (const char c : bytes)
        sum = static_cast<quint16>(sum + static_cast<quint8>(c));
    return static_cast<quint16>(0x10000 - sum);
}

// The length field has two bytes, so the data must not exceed 65535 bytes.
QByteArray pacchetto(Comando comando, const QByteArray& dati)
{
    QByteArray p;
    p.reserve(dati.size() + kOverhead);
    p.append(char(kStart));
    p.append(char(static_cast<quint8>(comando)));
    p.append(char(dati.size() & 0xFF));
    p.append(char((dati.size() >> 8) & 0xFF));
    p.append(dati);
    // Taken here because it covers the start byte, command, length and data, but neither itself
    // nor the end byte.
    const quint16 ck = checksum(p);
    p.append(char(ck & 0xFF));
    p.append(char(ck >> 8));
    p.append(char(kEnd));
    return p;
}

// Prefix of the row requests; row 0x0102 goes out as 02 01. Program Row appends its data after
// these three bytes.
QByteArray arrayRiga(quint8 array, quint16 riga)
{
    QByteArray d;
    d.append(char(array));
    d.append(char(riga & 0xFF));
    d.append(char(riga >> 8));
    return d;
}

QString testoStato(int status)
{
    switch (status) {
    case 1: return QStringLiteral("CYRET_ERR_FILE : File is not accessible");
    case 2: return QStringLiteral("CYRET_ERR_EOF : Reached the end of the file");
    case 3: return QStringLiteral("CYRET_ERR_LENGTH : The number of data bytes received is not in the expected range");
    case 4: return QStringLiteral("CYRET_ERR_DATA : The data is not of the proper form");
    case 5: return QStringLiteral("CYRET_ERR_CMD : The command is not recognized");
    case 6: return QStringLiteral("CYRET_ERR_DEVICE : The expected device does not match the detected device");
    case 7: return QStringLiteral("CYRET_ERR_VERSION : The bootloader version detected is not supported");
    case 8: return QStringLiteral("CYRET_ERR_CHECKSUM : The checksum does not match the expected value");
    case 9: return QStringLiteral("CYRET_ERR_ARRAY : The flash array is not valid");
    case 10: return QStringLiteral("CYRET_ERR_ROW : The flash row is not valid");
    case 11: return QStringLiteral("CYRET_BTLDR : The bootloader is not ready to process data");
    case 12:
        return QStringLiteral("CYRET_ERR_APP : The application is not valid and cannot be set as active(valid only "
                              "for dual application bootloader)");
    case 13:
        return QStringLiteral("CYRET_ERR_ACTIVE : The application is currently marked as active (valid only for dual "
                              "application bootloader)");
    case 14: return QStringLiteral("CYRET_ERR_UNK : An unknown error occured");
    case 255: return QStringLiteral("CYRET_ABORT : The operation was aborted");
    default: return QStringLiteral("Stato ") + QString::number(status);
    }
}

// Drops a half-received packet. Called before each request, so that the start of an old reply is
// not joined to the new one.
void Ricevitore::reset()
{
    m_stato = Stato::Inizio;
    m_grezzo.clear();
    m_len = 0;
    m_risposta = {};
}

// Stops at the first finished or rejected packet and reports in `usati` the bytes consumed, its
// last one included; the caller calls again with the rest. The decoded reply stays readable until
// the next start byte or a reset.
Ricevitore::Esito Ricevitore::aggiungi(const char* p, qsizetype n, qsizetype* usati)
{
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<quint8>(p[i]);
        const auto fine = [&](Esito e) {
            if (usati)
                *usati = i + 1;
            return e;
        };
        switch (m_stato) {
        // Bytes ahead of a start byte are skipped without an error.
        case Stato::Inizio:
            if (b == kStart) {
                m_grezzo = QByteArray(1, char(b));
                m_risposta = {};
                m_stato = Stato::Status;
            }
            break;
        case Stato::Status:
            m_grezzo.append(char(b));
            m_risposta.status = b;
            m_stato = Stato::Len1;
            break;
        case Stato::Len1:
            m_grezzo.append(char(b));
            m_len = b;
            m_stato = Stato::Len2;
            break;
        case Stato::Len2:
            m_grezzo.append(char(b));
            m_len = static_cast<quint16>(m_len | (b << 8));
            // Refused before any data is stored; the remaining bytes of that packet are then
            // searched for a new start byte.
            if (m_len > kMaxDatiRisposta) {
                m_stato = Stato::Inizio;
                return fine(Esito::TroppoLungo);
            }
            // A reply without data must skip the data state, which stores a byte before comparing
            // sizes and would not stop at 0.
            m_stato = m_len ? Stato::Dati : Stato::Ck1;
            break;
        case Stato::Dati:
            m_grezzo.append(char(b));
            m_risposta.dati.append(char(b));
            if (m_risposta.dati.size() == m_len)
                m_stato = Stato::Ck1;
            break;
        case Stato::Ck1:
            m_risposta.checksumRicevuto = b;
            m_stato = Stato::Ck2;
            break;
        case Stato::Ck2:
            m_risposta.checksumRicevuto = static_cast<quint16>(m_risposta.checksumRicevuto | (b << 8));
            m_stato = Stato::Fine;
            break;
        case Stato::Fine:
            m_stato = Stato::Inizio;
            // The end byte is tested before the checksum, so a packet wrong in both reports the
            // end error.
            if (b != kEnd)
                return fine(Esito::ErroreFine);
            m_risposta.checksumAtteso = checksum(m_grezzo);
            return fine(m_risposta.checksumAtteso == m_risposta.checksumRicevuto ? Esito::Completo
                                                                                  : Esito::ErroreChecksum);
        }
    }
    if (usati)
        *usati = n;
    return Esito::Incompleto;
}

namespace {

// The digits are checked first because fromHex skips invalid characters instead of failing. Empty
// text passes and gives no bytes.
bool esadecimale(const QByteArray& t, QByteArray* out)
{
    if (t.size() % 2)
        return false;
    for (const char c : t)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    *out = QByteArray::fromHex(t);
    return true;
}

} // namespace

QString ErroreImmagine::testo() const
{
    return linea > 0 ? QStringLiteral("riga %1: %2").arg(linea).arg(motivo) : motivo;
}

bool leggiImmagine(const QByteArray& testo, Immagine& immagine, ErroreImmagine* errore)
{
    const auto rifiuta = [&](int linea, const QString& perche) {
        if (errore)
            *errore = {linea, perche};
        return false;
    };
    Immagine im;
    QList<QByteArray> linee = testo.split('\n');
    // Only trailing blank lines are tolerated; one between rows fails the ':' test below.
    while (!linee.isEmpty() && linee.last().trimmed().isEmpty())
        linee.removeLast();
    if (linee.isEmpty())
        return rifiuta(0, QStringLiteral("file vuoto"));
    QByteArray h;
    const QByteArray testa = linee[0].trimmed();
    if (testa.size() != 12 || !esadecimale(testa, &h))
        return rifiuta(1, QStringLiteral("intestazione non valida"));
    im.siliconId = (quint32(quint8(h[0])) << 24) | (quint32(quint8(h[1])) << 16) | (quint32(quint8(h[2])) << 8)
                   | quint8(h[3]);
    im.siliconRev = quint8(h[4]);
    im.tipoChecksum = quint8(h[5]);
    QSet<quint32> viste;
    for (qsizetype i = 1; i < linee.size(); ++i) {
        const int n = static_cast<int>(i + 1);
        const QByteArray l = linee[i].trimmed();
        QByteArray b;
        if (!l.startsWith(':') || !esadecimale(l.mid(1), &b))
            return rifiuta(n, QStringLiteral("cifre esadecimali non valide"));
        // Five header bytes and the checksum are the minimum; this also guards the reads of b[3]
        // and b[4].
        if (b.size() < 6)
            return rifiuta(n, QStringLiteral("riga troppo corta"));
        const int lunghezza = (quint8(b[3]) << 8) | quint8(b[4]);
        if (lunghezza == 0 || lunghezza > kMaxRiga || b.size() != 5 + lunghezza + 1)
            return rifiuta(n, QStringLiteral("lunghezza dei dati non corrispondente"));
        quint8 somma = 0;
        for (const char c : b)
            somma = static_cast<quint8>(somma + quint8(c));
        // The row's last byte is its checksum, chosen so that all bytes together sum to 0 modulo
        // 256.
        if (somma != 0)
            return rifiuta(n, QStringLiteral("checksum della riga errato"));
        RigaImmagine r;
        r.array = quint8(b[0]);
        r.riga = static_cast<quint16>((quint8(b[1]) << 8) | quint8(b[2]));
        r.dati = b.mid(5, lunghezza);
        r.linea = n;
        // Array and row in one key: array 1, row 5 gives 0x10005, so equal row numbers in
        // different arrays do not clash.
        const quint32 chiave = (quint32(r.array) << 16) | r.riga;
        if (viste.contains(chiave))
            return rifiuta(n, QStringLiteral("riga ripetuta"));
        viste.insert(chiave);
        im.righe << r;
    }
    if (im.righe.isEmpty())
        return rifiuta(0, QStringLiteral("nessuna riga da programmare"));
    immagine = im;
    return true;
}

// One row of 288 data bytes takes 590 characters: the colon, 294 bytes as hex pairs and one line
// end. 1186 bytes give 2 rows; 301 give exactly 0.5, which rounds to the even 0.
int righeStimate(qint64 dimensione)
{
    if (dimensione <= 6)
        return 0;
    return static_cast<int>(std::nearbyint(static_cast<double>(dimensione - 6) / 590.0));
}

// Parts count from 0 and the last takes whatever remains. With eight parts, 288 bytes give 36
// each; 20 bytes give a length of 2 (2.5 rounds to even), so seven parts of 2 and a last one of 6.
// With 3 bytes the length is 0 and all the data falls in the last part.
QByteArray parte(const QByteArray& dati, int parte)
{
    const auto lung = static_cast<qsizetype>(std::nearbyint(static_cast<double>(dati.size()) / kPartiRiga));
    const qsizetype da = parte * lung;
    // Rounding up can use up the data early: 12 bytes in steps of 2 end after six parts, and the
    // later ones are empty.
    if (da >= dati.size())
        return {};
    if (parte < kPartiRiga - 1)
        return dati.mid(da, lung);
    return dati.mid(da);
}

// Covers the row's data alone, without array, number or length; data summing to 0x1F5 gives 0x0B.
quint8 checksumRiga(const QByteArray& dati)
{
    quint8 s = 0;
    for (const char c : dati)
        s = static_cast<quint8>(s + quint8(c));
    return static_cast<quint8>(0 - s);
}

} // namespace bootcodec
