#pragma once
// The test plan of the UK edition and its curve vectors. The UK test keeps its curves and
// results in four vectors, one per pair (axle 1 or 2, service or parking): 1 first axle
// service, 2 first axle parking, 3 second axle service, 4 second axle parking.
//
// The plan is the base plan with the UK step texts, for vehicles of one or two axles: a
// parking step follows the service step of its axle, except that the second axle's parking
// step comes before its service step when the first axle's parking brake is not tested
// (the vehicle then stays on the rollers from the parking to the service step of axle 2).
// A four-wheel-drive vehicle gets the base plan as it is (order and texts).
// A vehicle of three or more axles is refused: four vectors hold two axles.

#include "rollertest/piano.h"

#include <array>

// The curve vector of axle `asse` (1 or 2) and its parking flag; 0 for any other axle.
int indiceVettore_UK(int asse, bool stazionamento);

// The axle (1 or 2) of each plan step, index 0 unused; 0 for a step the plan does not hold.
using TASSIPIANOUK = std::array<int, MAXPROVEDAFARE + 1>;

// Builds the UK plan of the vehicle under test into `piano` and the axle of each step into
// `assi`. A refused vehicle leaves both untouched and says why.
TESITOPIANO SettaggioTESTI_UK(TPIANOPROVE& piano, TASSIPIANOUK& assi, TPROGRAMMA& programma,
                              const TTRADUCI& traduci = {});
