/*
 * Rounding and truncation happen in double first; one clamping helper then narrows the result,
 * because casting a NaN or an out-of-range double to an integer is undefined behaviour.
 */
#include "rollertest/numeri.h"

#include <cmath>
#include <limits>

namespace {
int32_t intero(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (x <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);
}
} // namespace

int32_t arrotondaInt(double x)
{
    return intero(std::nearbyint(x));
}

int32_t troncaInt(double x)
{
    return intero(std::trunc(x));
}

QString testoForza(double x, int divisore)
{
    // The negated comparison also catches NaN, which fails every ordering test.
    if (!(x >= 0))
        return QStringLiteral("0");
    const double v = std::round(x / (divisore == 0 ? 1 : divisore));
    return QString::number(intero(v));
}
