/*
 * Turns a recorded run into newton curves: each reading becomes kilograms above its side's weight
 * zero, is corrected by that side's calibration, then scaled by kG.
 */
#include "instruments/elaborazionesospensioni.h"

#include "instruments/connectscheda.h"

TRisultatoSospensioni elaboraSospensioni(const TRegistrazioneSospensioni& run, const TconnectScheda& celle)
{
    constexpr int N = TRegistrazioneSospensioni::kCampioni;
    TRisultatoSospensioni out;
    for (int p = 1; p <= TRegistrazioneSospensioni::kCanali; ++p) {
        const auto i = static_cast<std::size_t>(p);
        out.attivo[i] = run.delays[i] > 0;
        if (!out.attivo[i])
            continue;
        // Odd channels are left sides, even ones right sides, whatever the axle.
        const int lato = p % 2 == 1 ? 1 : 2;
        // The extra element lets sample s sit at index s, as in the recording; index 0 stays 0.
        out.newton[i].assign(N + 1, 0.0);
        out.arrotondati[i].assign(N + 1, 0);
        for (int s = 1; s <= N; ++s) {
            const auto k = static_cast<std::size_t>(s);
            const int v = celle.correggiADC(run.campioni[i][k], celle.gain);
            double kg = celle.conversioneADC_Chili(v, run.zeriCorretti[static_cast<std::size_t>(lato)], QStringLiteral("PESO"));
            // The calibration is chosen by side, not by p: channels 1 and 3 both use entry 1,
            // channels 2 and 4 entry 2.
            kg = celle.correzzioneChiliByCanale(kg, lato);
            out.newton[i][k] = kg * kG;
            out.arrotondati[i][k] = TconnectScheda::arrotondaIntero(out.newton[i][k]);
        }
    }
    return out;
}
