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
