#pragma once
// Plate channels on the controller boards: a board whose group-A inputs carry the weight
// and brake-force channels of plates, and a vehicle's passage over them as scenario
// curves. Each channel records its block from its own trigger (T) after the
// synchronisation (S); M answers "no data" (delay 0, end 0) until the block is complete,
// then delay, end and the samples at the board's sample period.

#include "benchsim/controllerboard.h"
#include "benchsim/scenario.h"

#include <QString>

namespace benchsim {

namespace quantity {
// Load on plate channel c, kg: channel 2k - 1 the weight of plate k, 2k its brake force.
inline QString canalePiastra(int c) { return QStringLiteral("canalePiastra%1").arg(c); }
} // namespace quantity

// Inputs 1..ingressi of group A of `board` carry the plate channels primoCanale,
// primoCanale + 1, ...; odd channels with the weight cells, even with the brake cells.
void configuraCanaliPiastre(ControllerBoard& board, int primoCanale, int ingressi, const Cella& peso, const Cella& freno);

// A wheel of `pesoKg` on the plate of channels (2k - 1, 2k) from `arrivoMs` to `partenzaMs`
// (scenario time), braking up to `frenoKg` in a bump centred at `piccoMs`, `durataMs` long.
struct RuotaSuPiastra {
    int piastra = 1;
    double pesoKg = 400;
    qint64 arrivoMs = 1000;
    qint64 partenzaMs = 5000;
    double frenoKg = 300;
    qint64 piccoMs = 2000;
    qint64 durataMs = 600;
};
void ruotaSuPiastra(Scenario& s, const RuotaSuPiastra& r);

} // namespace benchsim
