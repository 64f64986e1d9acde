#include "instruments/pressurecodec.h"

#include "common/numeritesto.h"

#include <limits>

namespace pressurecodec {

std::optional<Reading> decode(QByteArrayView frame)
{
    const qsizetype sep = frame.indexOf(kSeparator);
    if (sep < 0)
        return std::nullopt;   // no value field
    QByteArrayView valueField = frame.sliced(sep + 1);
    const qsizetype next = valueField.indexOf(kSeparator);
    if (next >= 0)
        valueField = valueField.first(next);
    const auto value = leggiIntero(valueField);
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
