#pragma once
// Plate channels on the controller boards: a board whose group-A inputs carry the weight
// and brake-force channels of plates, and a vehicle's passage over them as scenario
// curves. Each channel records its block from its own trigger (T) after the
// synchronisation (S); M answers "no data" (delay 0, end 0) until the block is complete,
// then delay, end and the samples at the board's sample period.

#include "benchsim/controllerboard.h"
#include "benchsim/scenario.h"

#include <QString>

#include <vector>

namespace benchsim {

namespace quantity {
// Load on plate channel c, kg: channel 2k - 1 the weight of plate k, 2k its brake force.
inline QString canalePiastra(int c) { return QStringLiteral("canalePiastra%1").arg(c); }
} // namespace quantity

// Inputs 1..ingressi of group A of `board` carry the plate channels primoCanale,
// primoCanale + 1, ...; odd channels with the weight cells, even with the brake cells.
void configuraCanaliPiastre(ControllerBoard& board, int primoCanale, int ingressi, const Cella& peso, const Cella& freno);

// A wheel of `pesoKg` on the plate of channels (2k - 1, 2k) from `arrivoMs` to `partenzaMs`
// (scenario time), braking up to `frenoKg` in a bump centred at `piccoMs`, `durataMs` long,
// that holds its peak for the middle `tenutaMs` of it (0: a sharp peak).
struct RuotaSuPiastra {
    int piastra = 1;
    double pesoKg = 400;
    qint64 arrivoMs = 1000;
    qint64 partenzaMs = 5000;
    double frenoKg = 300;
    qint64 piccoMs = 2000;
    qint64 durataMs = 600;
    qint64 tenutaMs = 0;
};
void ruotaSuPiastra(Scenario& s, const RuotaSuPiastra& r);

// The multi-plate truck bench: five rows of two plates, each row kFilaM long, row 5 the
// entry and row 1 the exit; plate 2r - 1 is the left and 2r the right plate of row r.
// A vehicle drives in at a steady speed, brakes to a standstill with its front axle on
// row 1, stands, and drives on off the bench. A tyre's contact patch (kImprontaM long)
// shares its load between two rows while it crosses their joint, so loads rise and fall
// over a few samples. Braking moves load from the rear axles to the front one, and the
// body sways a little on its springs, so no load reads flat.
inline constexpr double kFilaM = 1.1;
inline constexpr double kImprontaM = 0.2;
struct AsseAutocarro {
    double caricoRuotaKg = 2500;   // static load of each wheel
    double frenoKg = 1500;         // peak brake force of the left wheel
    double distanzaM = 0;          // behind the front axle
};
struct PassaggioAutocarro {
    std::vector<AsseAutocarro> assi;
    double kmh = 6;
    qint64 ingressoMs = 1000;      // the front axle reaches row 5 (scenario time)
    double frenataM = 4.5;         // front axle's distance from the entry where braking starts
    qint64 frenataMs = 600;        // braking to a standstill
    qint64 rilascioMs = 300;       // the brake released after the stop
    qint64 fermoMs = 8000;         // standing on the plates
    double destra = 0.95;          // right brake force over the left one
    double trasferimento = 0.15;   // share of the load moved forward at the peak
    double oscillazione = 0.01;    // the body's sway on its springs: share of the load,
    double oscillazioneHz = 1.5;   // at this frequency
};
void passaggioAutocarro(Scenario& s, const PassaggioAutocarro& p);

} // namespace benchsim
