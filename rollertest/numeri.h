#pragma once
// Whole numbers from the doubles of the roller test's computations: Round (to nearest,
// halves to even) and Trunc (toward zero). A value outside the 32-bit range is clamped and
// a value that is not a number gives 0, so no computation stores garbage.

#include <cstdint>

int32_t arrotondaInt(double x);
int32_t troncaInt(double x);
