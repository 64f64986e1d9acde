#pragma once
// The camera request of a roller test (Serbian and UK editions): the second axle's service
// forces and the vehicle's identity, for the camera program that photographs and reads the
// plate.

#include "provacomune/fotocamera.h"
#include "stato/records.h"
#include "vehicle/veicolo.h"

// The forces come from result slot 3 when axle 1 has its own parking step (FRENOSTAZ
// holds "1" and parking tests are on), else from slot 2. The right force is left empty for
// a single-track vehicle (L1e, L3e, L4e) and for a three-wheeler (L2e, L5e) whose single
// wheel is not on axle 1; AsseRuotaSingola is written for a motorcycle only, and last.
TRICHIESTAFOTO richiestaFotoRulli(const VEICOLO& veicolo, const TRISULTATIASSETOTALE& risultati, bool stazionamento);
