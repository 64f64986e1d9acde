#pragma once
// The computations of the UK braking over a recorded curve (series 1 left force, 2 right
// force, 5 time in ms): the UK imbalance and the rates of force increase and decrease.
// They read only recorded samples (1 .. indiciLetture - 1 of the curve) and never divide
// by a time span that is not positive.

#include "rollertest/letturefreno.h"

// Force above which a sample takes part in the UK imbalance and starts the rate of increase.
inline constexpr double kSogliaForzaUK = 400;

// The 75 % point of the gradual braking: 75 % of the smaller lock force of the side(s) the
// run measures (`sx`, `dx`), and whether the run's maxima passed it: every measured side
// above it (a force equal to it does not count), and at least one side measured.
double soglia75UK(double maxFrenataSX, double maxFrenataDX, bool sx, bool dx);
bool raggiunto75UK(double maxFrenoSX, double maxFrenoDX, double soglia, bool sx, bool dx);

// The largest left/right imbalance (percent, as calcoloDissimetria counts it) over the
// recorded samples of the curve whose two forces both exceed 400 N; 0 when none does.
int calcoloDissimmetriaUK(const TLETTUREFRENO& letture, int curva);

// A rate of force change of each wheel, N per ms; `calcolato` false when the curve gives
// no two distinct recorded samples with a positive time span (the reason in `motivo`).
struct TRATAFORZAUK {
    bool calcolato = false;
    double sx = 0;
    double dx = 0;
    const char* motivo = "";
};

// The rate of increase: from the first recorded sample with both forces above 400 N to the
// last but one recorded sample.
TRATAFORZAUK rateOfIncreaseUK(const TLETTUREFRENO& letture, int curva);
// The rate of decrease: from sample `indiceMax` (the first recorded after the 75 % point)
// to the last but one recorded sample; negative while the forces fall.
TRATAFORZAUK rateOfDecreaseUK(const TLETTUREFRENO& letture, int curva, int indiceMax);
