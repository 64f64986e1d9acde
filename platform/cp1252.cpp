/*
 * Both directions share the kHigh table, one UTF-16 unit per byte: decode indexes it, while encode
 * passes each unit to encodeChar, which searches it.
 */
#include "platform/cp1252.h"

#include <array>

namespace platform::cp1252 {

namespace {
// Code points of bytes 0x80..0x9F; the rest equal their byte value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

QString decode(const QByteArray& bytes)
{
    QString out;
    out.resize(bytes.size());
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and miss the table range
        // without this cast.
        const auto b = static_cast<unsigned char>(bytes[i]);
        d[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return out;
}

char encodeChar(QChar c)
{
    const char16_t u = c.unicode();
    // Units 0x80 to 0x9F fall through to the table: 0x81 is found at index 1 and returns 0x81, but
    // 0x80 is absent and gives '?'.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<char>(u);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == u)
            return static_cast<char>(0x80 + i);
    return '?';
}

QByteArray encode(const QString& text)
{
    QByteArray out;
    out.resize(text.size());
    // A character stored as a surrogate pair yields two '?', so the length stays equal to
    // text.size().
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = encodeChar(text[i]);
    return out;
}

} // namespace platform::cp1252
