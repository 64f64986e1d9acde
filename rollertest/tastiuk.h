#pragma once
// How F3 of the UK roller test moves the axle under test on.

#include "rollertest/piano.h"

#include <QString>

// The axle under test once the UK plan has moved past step `passoFinito`. Only the first
// axle moves on, and only to the second: at once when the first axle's parking brake is not
// tested (FRENOSTAZ without "1"), else once the step just finished is that parking test.
// Every later axle is tested as the second (its results go to the second axle's vectors).
int asseDopoAvanzamentoUK(const TPIANOPROVE& piano, int passoFinito, const QString& FRENOSTAZ);
