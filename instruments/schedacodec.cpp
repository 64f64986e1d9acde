/*
 * Turns request items into a checksummed, byte-stuffed frame, and reply packets into fields by the
 * letter that was sent. On the reply side checkPacket has to come first, because decodeReply gets
 * the data without the checksum byte and cannot test it. Both take the needed length from
 * requiredDataBytes, which shares blockSamples with the decoder, so the size tested and the
 * samples read agree. Nothing is kept between calls, so the caller must pass the same letter and
 * BlockSizes to both.
 */
#include "instruments/schedacodec.h"

#include <algorithm>

namespace schedacodec {

namespace {

// A decimal text as a number; nothing for a text that is not one.
std::optional<qint64> decimal(const QString& text)
{
    // Surrounding blanks and a minus sign are accepted; empty text or a number beyond 64 bits
    // clears ok, so the failure cannot pass for a real 0.
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

// A single 0x10 in the body would pair with the byte after it on the receiving side. 0x02 and 0x03
// need no doubling, since they act as controls only after a DLE.
void appendDoubled(QByteArray& out, quint8 b)
{
    out.append(char(b));
    if (b == DLE)
        out.append(char(DLE));
}

// No length check here: the caller must know that at + 1 lies inside the data. Bytes 0x01 0x2C
// give 1 * 256 + 44 = 300.
inline int word(const quint8* d, qsizetype at)
{
    return d[at] * 256 + d[at + 1];
}

// Two's complement reading: 0xFFFE is 65534, above 32767, and becomes -2.
inline int signedWord(const quint8* d, qsizetype at)
{
    const int w = word(d, at);
    return w > 32767 ? w - 65536 : w;
}

// Two words, high first, as a 32-bit integer (wrapping like the board's own arithmetic).
inline qint32 doubleWord(const quint8* d, qsizetype at)
{
    // Bytes are widened to unsigned before shifting, so a first byte of 128 or more does not
    // overflow a signed int. 00 09 27 C0 gives 600000, the first delay an M block refuses.
    const quint32 v = (quint32(d[at]) << 24) | (quint32(d[at + 1]) << 16) | (quint32(d[at + 2]) << 8) | quint32(d[at + 3]);
    return static_cast<qint32>(v);
}

int clampSamples(int n)
{
    // Keeps a count of -1 (numeroCampioni 0) from being taken for blockSamples' "no recording"
    // result.
    return std::clamp(n, 0, kMaxSamples);
}

bool isStop(const quint8* d, qsizetype n)
{
    // The length test must stay first, as it guards the four reads. Only the beginning is
    // compared, so longer data starting with STOP also match.
    return n >= 4 && d[0] == 'S' && d[1] == 'T' && d[2] == 'O' && d[3] == 'P';
}

// Samples a block of the letter holds after its 8-byte header, once the delay is known.
int blockSamples(ReplyKind kind, qint32 delay, const BlockSizes& sizes)
{
    // -1 means the header announces no recording, while 0 is a recording without samples. With the
    // default numeroCampioni of 399, an M block holds 398.
    switch (kind) {
    case ReplyKind::BlockM:
        return delay > 0 && delay < kMaxDelayM ? clampSamples(sizes.numeroCampioni - 1) : -1;
    case ReplyKind::BlockN:
        return delay > 0 ? kSamplesN : -1;
    case ReplyKind::BlockK:
        return delay > 0 ? clampSamples(sizes.numValoriMAX) : -1;
    default:
        return -1;
    }
}

} // namespace

// Case matters: 'V' and 'v' fill different fields. An unlisted letter becomes None, which requires
// no data and stores nothing.
ReplyKind replyKind(char letter)
{
    switch (letter) {
    case 'R': case 'P':
        return ReplyKind::Reading;
    case 'V': case 'J':
        return ReplyKind::Text;
    case 'v':
        return ReplyKind::VeloText;
    case 'L':
        return ReplyKind::Counter;
    case 'C': case 'G': case 'F': case 'A': case 'U': case 'O': case 'T': case 'D':
    case 'S': case 's': case 'Y': case 'H': case 'f':
        return ReplyKind::Outcome;
    case 'I':
        return ReplyKind::Inputs;
    case 'X':
        return ReplyKind::Stream;
    case 'M':
        return ReplyKind::BlockM;
    case 'N':
        return ReplyKind::BlockN;
    case 'K':
        return ReplyKind::BlockK;
    case 'E':
        return ReplyKind::Frequencies;
    default:
        return ReplyKind::None;
    }
}

bool sentOnce(char letter)
{
    return letter == 'M' || letter == 'N' || letter == 'K' || letter == 'S' || letter == 'E';
}

std::optional<QByteArray> encodeItem(const QString& item)
{
    QByteArray out;
    // The longer prefix is tested first, because "##300" also starts with "#" and would leave
    // "#300" to the number parser.
    if (item.startsWith(QLatin1String("##"))) {
        const std::optional<qint64> n = decimal(item.mid(2));
        if (!n)
            return std::nullopt;
        // Masking keeps the low 16 bits of negatives too: "##-1" goes out as 0xFF 0xFF, "##300" as
        // 0x01 0x2C.
        const quint16 v = static_cast<quint16>(*n & 0xFFFF);
        out.append(char(v >> 8));
        out.append(char(v & 0xFF));
    } else if (item.startsWith(QLatin1Char('#'))) {
        const std::optional<qint64> n = decimal(item.mid(1));
        if (!n)
            return std::nullopt;
        out.append(char(*n & 0xFF));
    } else {
        out.reserve(item.size());
        for (const QChar c : item)
            out.append(char(c.unicode() & 0xFF));
    }
    return out;
}

std::optional<quint8> addressByte(const QString& indirizzo)
{
    const std::optional<qint64> n = decimal(indirizzo);
    if (!n)
        return std::nullopt;
    return static_cast<quint8>(*n & 0xFF);
}

// The start value folds in bytes that are not in the buffer; with a count of 0 it is returned
// unchanged.
quint8 xorOf(const char* data, qsizetype count, quint8 start)
{
    quint8 x = start;
    for (qsizetype i = 0; i < count; ++i)
        x ^= static_cast<quint8>(data[i]);
    return x;
}

QByteArray buildFrame(quint8 address, quint8 letter, const QStringList& items, FrameError* error)
{
    const auto fail = [error](FrameError e) {
        if (error)
            *error = e;
        return QByteArray();
    };
    // Cleared at the start so that a variable reused by the caller does not keep an earlier
    // failure.
    if (error)
        *error = FrameError::None;
    QByteArray data;
    for (const QString& item : items) {
        const std::optional<QByteArray> bytes = encodeItem(item);
        if (!bytes)
            return fail(FrameError::NotANumber);
        data.append(*bytes);
    }

    QByteArray frame;
    // Worst case: four opening bytes, a doubled checksum, two closing bytes, and every data byte
    // doubled.
    frame.reserve(8 + 2 * data.size());
    frame.append(char(DLE));
    frame.append(char(STX));
    frame.append(char(address));
    frame.append(char(letter));
    for (const char c : data)
        appendDoubled(frame, static_cast<quint8>(c));
    // The checksum runs over the data before doubling, seeded with address and letter. Address 1
    // with 'R' and no items gives 0x01 ^ 0x52 = 0x53, so the frame is 10 02 01 52 53 10 03.
    appendDoubled(frame, xorOf(data.constData(), data.size(), address ^ letter));
    frame.append(char(DLE));
    frame.append(char(ETX));
    // Tested only now because the length depends on how many bytes were doubled: 248 data bytes
    // just fit when neither they nor the checksum contain 0x10.
    if (frame.size() > kMaxFrameBytes)
        return fail(FrameError::TooLong);
    return frame;
}

bool isReplyTo(char letter, qsizetype packetSize)
{
    // The size includes the checksum byte, so a 9-byte packet passes here, and checkPacket, which
    // wants 9 data bytes, reports it Short if its checksum holds.
    return !(letter == 'I' && packetSize < 9);
}

int requiredDataBytes(char letter, const quint8* data, qsizetype count, const BlockSizes& sizes)
{
    const ReplyKind kind = replyKind(letter);
    switch (kind) {
    case ReplyKind::None:
    case ReplyKind::Text:
    case ReplyKind::VeloText:
        return 0;
    case ReplyKind::Counter:
        return 1;
    case ReplyKind::Reading:
    case ReplyKind::Outcome:
        return 2;
    case ReplyKind::Inputs:
        return 9;
    case ReplyKind::Stream:
        return isStop(data, count) ? 4 : 14;
    case ReplyKind::Frequencies:
        return 12;
    case ReplyKind::BlockM:
    case ReplyKind::BlockN:
    case ReplyKind::BlockK: {
        // Without four bytes the delay cannot be read, so the answer is a minimum the packet
        // fails. A positive delay in an N block then raises it to 8 + 2 * 798 = 1604.
        if (count < 4)
            return 4;
        const int samples = blockSamples(kind, doubleWord(data, 0), sizes);
        return samples < 0 ? 4 : 8 + 2 * samples;
    }
    }
    return 0;
}

PacketStatus checkPacket(char letter, const QByteArray& packet, const BlockSizes& sizes)
{
    PacketStatus st;
    const auto* bytes = reinterpret_cast<const quint8*>(packet.constData());
    // Handled apart because there is no checksum byte to read: n would be -1.
    if (packet.isEmpty()) {
        st.check = PacketCheck::Short;
        st.required = requiredDataBytes(letter, bytes, 0, sizes);
        return st;
    }
    const qsizetype n = packet.size() - 1;
    st.dataBytes = static_cast<int>(n);
    st.received = bytes[n];
    st.computed = xorOf(packet.constData(), n);
    // The checksum goes first because a block's required length comes from its own delay words,
    // which a damaged packet may have wrong. On this exit required stays 0.
    if (st.computed != st.received) {
        st.check = PacketCheck::BadChecksum;
        return st;
    }
    st.required = requiredDataBytes(letter, bytes, n, sizes);
    // Only too few bytes are refused; surplus data still count as Valid.
    if (n < st.required)
        st.check = PacketCheck::Short;
    return st;
}

// Stored does not prove that a field changed: it is also returned, with out untouched, when the
// data are too few.
Decoded decodeReply(char letter, const quint8* d, qsizetype n, const BlockSizes& sizes,
                    ReplyFields& out, std::span<qint32> samples)
{
    // Never read past the packet, whoever calls.
    if (n < requiredDataBytes(letter, d, n, sizes))
        return Decoded::Stored;

    const ReplyKind kind = replyKind(letter);
    switch (kind) {
    case ReplyKind::None:
        break;
    case ReplyKind::Reading:
        out.valoreLettura = word(d, 0);
        break;
    case ReplyKind::Text:
        out.versione = QString::fromLatin1(reinterpret_cast<const char*>(d), n);
        break;
    case ReplyKind::VeloText:
        out.velo = QString::fromLatin1(reinterpret_cast<const char*>(d), n);
        break;
    case ReplyKind::Counter:
        out.parametro1 = QString(QChar(d[0]));
        out.parametro2 = QString::fromLatin1(reinterpret_cast<const char*>(d) + 1, n - 1);
        break;
    case ReplyKind::Outcome:
        out.esito = word(d, 0);
        break;
    case ReplyKind::Inputs:
        out.statoInput = d[0];
        out.f1 = word(d, 1);
        out.f2 = word(d, 3);
        out.f3 = word(d, 5);
        out.f4 = word(d, 7);
        break;
    case ReplyKind::Stream:
        // Must precede the field reads: STOP may be only 4 bytes long, while a record is read up
        // to d[13]. The last record's fields stay as they were.
        if (isStop(d, n))
            return Decoded::StreamStop;
        out.TIPOCANALE = QChar(d[0]);
        out.valoreLetturaSX = word(d, 1);
        out.valoreLetturaDX = word(d, 3);
        out.statoInput = d[5];
        out.f1 = word(d, 6);
        out.f2 = word(d, 8);
        out.f3 = word(d, 10);
        out.f4 = word(d, 12);
        return Decoded::StreamRecord;
    case ReplyKind::BlockM:
    case ReplyKind::BlockN:
    case ReplyKind::BlockK: {
        out.delay = doubleWord(d, 0);
        const int count = blockSamples(kind, out.delay, sizes);
        // The delay has already been written, but fineClock and the samples keep their earlier
        // values.
        if (count < 0)
            break;
        out.fineClock = doubleWord(d, 4);
        // The caller's span may be shorter than the block; samples beyond its end are skipped.
        const qsizetype m = std::min<qsizetype>(count, static_cast<qsizetype>(samples.size()));
        const quint8* p = d + 8;
        if (kind == ReplyKind::BlockM) {
            // M samples are signed, so the cast turns 0xFFFE into -2; the other branch keeps it as
            // 65534.
            for (qsizetype i = 0; i < m; ++i, p += 2)
                samples[i] = static_cast<qint16>((p[0] << 8) | p[1]);
        } else {
            for (qsizetype i = 0; i < m; ++i, p += 2)
                samples[i] = (p[0] << 8) | p[1];
        }
        break;
    }
    case ReplyKind::Frequencies:
        out.frequenzaVuotoSX = signedWord(d, 0);
        out.frequenzaVuotoDX = signedWord(d, 2);
        out.frequenzaSlittamentoSX = signedWord(d, 4);
        out.frequenzaSlittamentoDX = signedWord(d, 6);
        out.PiccofrenoSX = signedWord(d, 8);
        out.PiccofrenoDX = signedWord(d, 10);
        break;
    }
    return Decoded::Stored;
}

} // namespace schedacodec
