#pragma once
// Whole numbers from the doubles of the roller test's computations: Round (to nearest,
// halves to even) and Trunc (toward zero). A value outside the 32-bit range is clamped and
// a value that is not a number gives 0, so no computation stores garbage.

#include <QString>

#include <cstdint>

int32_t arrotondaInt(double x);
int32_t troncaInt(double x);

// The text of a force on the live force labels ("#0"): the force in units of `divisore`
// (0 counts as 1) as a whole number, halves rounded away from zero; a negative force
// reads "0".
QString testoForza(double x, int divisore = 1);
