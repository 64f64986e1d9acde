#pragma once
// Plate channels on the controller boards: a board whose group-A inputs carry the weight
// and brake-force channels of plates, and a vehicle's passage over them as scenario
// curves. Each channel records its block from its own trigger (T) after the
// synchronisation (S); M answers "no data" (delay 0, end 0) until the block is complete,
// then delay, end and the samples at the board's sample period.

#include "benchsim/controllerboard.h"
#include "benchsim/scenario.h"

#include <QString>

#include <array>
#include <vector>

namespace benchsim {

namespace quantity {
// Load on plate channel c, kg: channel 2k - 1 the weight of plate k, 2k its brake force.
inline QString canalePiastra(int c) { return QStringLiteral("canalePiastra%1").arg(c); }
// Command input k (1..4) of a multi-plate truck bench, read by the program as its channel
// 30 + k (the pedal force, two line pressures, a spare), in the board's converter counts:
// the bench gives these inputs no cell, scale or unit, so the simulation sets the count the
// board records and sends (a signed 16-bit word; below 0 a count under the converter's
// mid-scale).
inline QString comandoAutocarro(int k) { return QStringLiteral("comandoAutocarro%1").arg(k); }
} // namespace quantity

// An input that records quantity `conteggi` as the converter's count itself.
inline BoardInput ingressoConteggi(const QString& conteggi) { return BoardInput{conteggi, 1.0, 0}; }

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

// A two-axle car driving forward over a four-plate bench, plates 3 and 4 the rear pair it
// reaches first and 1 and 2 the front pair `distanzaM` further on: its front axle crosses
// plates 3 and 4 (`piastraM` long) and comes onto plates 1 and 2, its rear axle comes onto
// plates 3 and 4 one wheelbase after the front one came there; once both are on, the
// driver brakes, each wheel's force rising to its peak, holding it and falling as the car
// stops; the car stands and drives off. An axle without load is not there (a single axle
// driven onto the front plates). Loads and forces in kg, per plate (element 0 = plate 1).
struct AssePassaggio {
    double caricoRuotaKg = 0;
    double frenoKg = 0;
};
struct PassaggioAuto {
    qint64 arrivoMs = 1000;          // the front axle onto plates 3 and 4 (scenario time)
    double kmh = 12;
    double distanzaM = 2.1;
    double passoM = 2.1;
    double piastraM = 0.8;
    AssePassaggio anteriore{450, 300};
    AssePassaggio posteriore{350, 200};
    qint64 inizioFrenataMs = 100;    // after the last axle came onto its plates
    qint64 salitaMs = 300;
    qint64 tenutaMs = 200;
    qint64 rilascioMs = 100;
    qint64 fermoMs = 4000;           // standing, from the front axle's arrival on plates 1 and 2
};
struct CurvePiastra {
    Curve pesoKg;
    Curve frenoKg;
};
struct CurvePassaggio {
    std::array<CurvePiastra, 4> piastre;
    qint64 partenzaMs = 0;           // the car has left every plate (scenario time)
};
CurvePassaggio passaggioAuto(const PassaggioAuto& p);

// The multi-plate truck bench: five rows of two plates, each row kFilaM long, row 5 the
// entry and row 1 the exit; plate 2r - 1 is the left and 2r the right plate of row r.
// A vehicle drives in at a steady speed, brakes to a standstill with its front axle on
// row 1, stands, and drives on off the bench. A tyre's contact patch (kImprontaM long)
// shares its load between two rows while it crosses their joint, so loads rise and fall
// over a few samples. Braking moves load from the rear axles to the front one (the total
// stays), and the body sways a little on its springs, so no load reads flat.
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
    qint64 salitaMs = 0;           // the brake force's rise to its peak (0: over the whole braking)
    qint64 rilascioMs = 300;       // the brake released after the stop
    qint64 fermoMs = 8000;         // standing on the plates
    double destra = 0.95;          // right brake force over the left one
    double trasferimento = 0.15;   // share of the front axle's load moved onto it at the peak
    double oscillazione = 0.01;    // the body's sway on its springs: share of that load,
    double oscillazioneHz = 1.5;   // at this frequency
};
void passaggioAutocarro(Scenario& s, const PassaggioAutocarro& p);

} // namespace benchsim
