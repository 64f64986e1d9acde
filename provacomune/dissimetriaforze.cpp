/*
 * Expresses the gap between two wheel forces as a whole percentage of the larger.
 */
#include "provacomune/dissimetriaforze.h"

#include "vehicle/conversioni.h"

#include <algorithm>
#include <cmath>

int percentualeMezzoGiu(double differenza, double base)
{
    return static_cast<int>(std::trunc(ARROTONDA_DECIMALI(0, differenza / base * 100.0)));
}

int calcoloDissimetria(double frenoSX, double frenoDX)
{
    const double M = std::max(frenoSX, frenoDX);
    const double m = std::min(frenoSX, frenoDX);
    // The division in percentualeMezzoGiu has no zero check of its own.
    if (M == 0)
        return 99;
    // Forces 200 and 150 give 50 / 200, so 25, in either order.
    return percentualeMezzoGiu(M - m, M);
}
