#pragma once
// The Serbian edition's cells of the final car summary: the ovality of the wheels of the
// two axle rows, judged against the category's ovality limit.

#include "provacomune/riepilogo.h"
#include "provacomune/traduci.h"

struct TPROGRAMMA;
struct TRISULTATIASSETOTALE;

// Fills the ovality column of a car summary already built (riepilogoFinaleAuto): row 1 from
// plan step 1, row 2 from the step its other cells come from; a right cell is empty where
// the row's right side is. A shown value above SOGLIAOVALIZZAZIONE fails and makes the test
// negative; a value at the limit passes; an empty cell is not judged.
void colonnaOvalizzazione(TRIEPILOGOFINALE& r, const TRISULTATIASSETOTALE& RISULTATIVEICOLO, const TPROGRAMMA& programma,
                          const TTRADUCI& traduci = {});
