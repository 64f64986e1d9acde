#pragma once
// The camera request of a roller test (Serbian and UK editions): the second axle's service
// forces and the vehicle's identity, for the camera program that photographs and reads the
// plate.

#include "provacomune/fotocamera.h"
#include "stato/records.h"
#include "vehicle/veicolo.h"

// The result element whose forces the Serbian request carries: 3 when axle 1 has its own
// parking step (FRENOSTAZ holds "1" and parking tests are on), else 2 (the second axle's
// step).
int elementoForzeFotoSerbia(const VEICOLO& veicolo, bool stazionamento);

// The request with the forces of result element `forze`. The right force is left empty for
// a single-track vehicle (L1e, L3e, L4e) and for a three-wheeler (L2e, L5e) whose single
// wheel is not on axle 1; AsseRuotaSingola is written for a motorcycle only, and last.
TRICHIESTAFOTO richiestaFotoRulli(const VEICOLO& veicolo, const TRISULTATIASSE& forze);
