#pragma once
// Brake imbalance of an axle from its two wheels' forces, as the result files and the
// roller test's step computations give it.

// Percent of `differenza` over `base`, rounded half down and truncated.
int percentualeMezzoGiu(double differenza, double base);

// Imbalance in percent of two forces, rounded half down to a whole number; 99 when the
// larger force is 0.
int calcoloDissimetria(double frenoSX, double frenoDX);
