/*
 * Turns plate readings into signed drift and tracks its extremes; the ratio's absolute value
 * leaves the sign to the reading difference.
 */
#include "rollertest/deriva.h"

#include "rollertest/numeri.h"

#include <cmath>
#include <cstdint>

int derivaMillimetri(int riferimento, int lettura, double r1, double r2)
{
    const double d = static_cast<double>(riferimento) - lettura;
    return arrotondaInt(d * std::abs(d > 0 ? r2 : r1));
}

int derivaMetriKm(int mm)
{
    // The product is widened to 64 bits first, since mm × 1000 could overflow an int.
    return arrotondaInt(static_cast<double>(static_cast<int64_t>(mm) * 1000) / 460.0);
}

std::optional<int> TESTREMIDERIVA::lettura(int mm)
{
    if (mm > m_max)
        m_max = mm;
    if (mm < m_min)
        m_min = mm;
    if (m_max != 0)
        return m_max;
    if (m_min != 0)
        return m_min;
    return std::nullopt;
}
