/*
 * Splits one closed frame's content at its separators into identifier and integer value, keeping
 * no state between calls.
 */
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
    // Later fields are cut off before parsing: "92&1234&x" leaves "1234".
    if (next >= 0)
        valueField = valueField.first(next);
    const auto value = leggiIntero(valueField);
    if (!value)
        return std::nullopt;
    return Reading{frame.first(sep).toByteArray(), *value};
}

} // namespace pressurecodec
