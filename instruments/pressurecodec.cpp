#include "instruments/pressurecodec.h"

#include <limits>

namespace pressurecodec {

namespace {

// A decimal integer as the sensor writes it: leading blanks, an optional sign, digits,
// and nothing after them; values beyond 32 bits are no number.
std::optional<int> parseDecimal(QByteArrayView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > static_cast<qint64>(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

std::optional<Reading> decode(QByteArrayView frame)
{
    const qsizetype sep = frame.indexOf(kSeparator);
    if (sep < 0)
        return std::nullopt;   // no value field
    QByteArrayView valueField = frame.sliced(sep + 1);
    const qsizetype next = valueField.indexOf(kSeparator);
    if (next >= 0)
        valueField = valueField.first(next);
    const auto value = parseDecimal(valueField);
    if (!value)
        return std::nullopt;
    return Reading{frame.first(sep).toByteArray(), *value};
}

QList<QByteArray> Assembler::feed(QByteArrayView chunk)
{
    QList<QByteArray> closed;
    for (const char c : chunk) {
        if (c == kStart && !m_open) {
            m_frame.clear();
            m_open = true;
        } else if (c != kEnd && m_open) {
            m_frame.append(c);
            if (m_frame.size() > kMaxOpenFrame)
                reset();
        } else if (c == kEnd && m_open) {
            closed.append(std::move(m_frame));
            reset();
        }
    }
    return closed;
}

void Assembler::reset()
{
    m_frame.clear();
    m_open = false;
}

} // namespace pressurecodec
