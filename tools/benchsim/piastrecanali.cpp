/*
 * Builds the weight and brake-force curves of plate channels and binds board inputs to those
 * channels. ruotaSuPiastra() and passaggioAutocarro() write their curves straight into the
 * scenario, while passaggioAuto() returns them for the caller to place. Single-wheel and car
 * passages are lists of time points computed once; the truck passage is a set of functions that
 * work out position and braking anew for the time asked.
 */
#include "benchsim/piastrecanali.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <memory>

namespace benchsim {

void configuraCanaliPiastre(ControllerBoard& board, int primoCanale, int ingressi, const Cella& peso, const Cella& freno)
{
    for (int i = 1; i <= ingressi; ++i) {
        const int c = primoCanale + i - 1;
        // The cell follows the parity of the channel, not of the input: with primoCanale 9, input
        // 1 gets channel 9 and the weight cell, input 2 channel 10 and the brake cell.
        board.config().gruppoA.insert(i, BoardInput::cella(quantity::canalePiastra(c), c % 2 == 1 ? peso : freno));
    }
}

void ruotaSuPiastra(Scenario& s, const RuotaSuPiastra& r)
{
    const int cp = 2 * r.piastra - 1;
    s.set(quantity::canalePiastra(cp), Curve{{0, 0},
                                             {r.arrivoMs - 1, 0},
                                             {r.arrivoMs, r.pesoKg},
                                             {r.partenzaMs, r.pesoKg},
                                             {r.partenzaMs + 1, 0}});
    const qint64 mezzo = r.durataMs / 2;
    // Half the hold, kept below half the bump so that both ramps last at least 1 ms; durataMs must
    // be at least 2 for the clamp's range to be valid. With a peak at 2000, durataMs 600 and
    // tenutaMs 200 the points fall at 1700, 1900, 2100 and 2300. A hold of 1 ms halves to 0 and
    // gives the sharp peak.
    const qint64 tenuta = std::clamp<qint64>(r.tenutaMs, 0, r.durataMs - 2) / 2;
    if (tenuta > 0)
        s.set(quantity::canalePiastra(cp + 1), Curve{{0, 0},
                                                     {r.piccoMs - mezzo, 0},
                                                     {r.piccoMs - tenuta, r.frenoKg},
                                                     {r.piccoMs + tenuta, r.frenoKg},
                                                     {r.piccoMs + mezzo, 0}});
    else
        s.set(quantity::canalePiastra(cp + 1),
              Curve{{0, 0}, {r.piccoMs - mezzo, 0}, {r.piccoMs, r.frenoKg}, {r.piccoMs + mezzo, 0}});
}

// With the default values 12 km/h is 300 ms per metre, so the front axle reaches the front plates
// at 1630, braking runs from 1730 to 2330 and the car starts to leave at 5630.
CurvePassaggio passaggioAuto(const PassaggioAuto& p)
{
    const double msMetro = 3600.0 / std::max(p.kmh, 0.1);
    const auto dopo = [&](double metri) { return p.arrivoMs + std::max<qint64>(1, std::llround(metri * msMetro)); };
    const qint64 anterioreSuRetro = p.arrivoMs;
    const qint64 anterioreSuFronte = dopo(p.distanzaM);
    const bool posteriore = p.posteriore.caricoRuotaKg > 0;
    const qint64 posterioreSuRetro = dopo(p.passoM);
    // The front wheels leave plates 3 and 4 once they have crossed them, before anything
    // else comes onto them.
    const qint64 anterioreFuoriRetro =
        std::min({dopo(p.piastraM), anterioreSuFronte - 2, posteriore ? posterioreSuRetro - 2 : anterioreSuFronte - 2});
    const qint64 frenata = (posteriore ? std::max(anterioreSuFronte, posterioreSuRetro) : anterioreSuFronte) + p.inizioFrenataMs;
    // Each phase lasts at least 1 ms, so the points of the brake curve keep rising times even when
    // a duration is 0.
    const qint64 picco = frenata + std::max<qint64>(p.salitaMs, 1);
    const qint64 fineTenuta = picco + std::max<qint64>(p.tenutaMs, 1);
    const qint64 fineFrenata = fineTenuta + std::max<qint64>(p.rilascioMs, 1);
    // The wheels stay until the brake force is back to 0, even if fermoMs is shorter than the
    // braking.
    const qint64 partenza = std::max(anterioreSuFronte + p.fermoMs, fineFrenata + 1);
    const auto freno = [&](double kg) {
        return Curve{{0, 0}, {frenata, 0}, {picco, kg}, {fineTenuta, kg}, {fineFrenata, 0}};
    };
    const double a = p.anteriore.caricoRuotaKg;
    CurvePiastra fronte{Curve{{0, 0}, {anterioreSuFronte - 1, 0}, {anterioreSuFronte, a}, {partenza, a}, {partenza + 1, 0}},
                        freno(p.anteriore.frenoKg)};
    CurvePiastra retro{Curve{{0, 0}, {anterioreSuRetro - 1, 0}, {anterioreSuRetro, a}, {anterioreFuoriRetro, a},
                             {anterioreFuoriRetro + 1, 0}},
                       Curve{{0, 0}}};
    if (posteriore) {
        const double w = p.posteriore.caricoRuotaKg;
        // The front axle's load is gone at anterioreFuoriRetro + 1 and the rear one's rise starts
        // at posterioreSuRetro - 1; the margin of 2 ms taken above keeps these two points in
        // order.
        retro.pesoKg = Curve{{0, 0},
                             {anterioreSuRetro - 1, 0},
                             {anterioreSuRetro, a},
                             {anterioreFuoriRetro, a},
                             {anterioreFuoriRetro + 1, 0},
                             {posterioreSuRetro - 1, 0},
                             {posterioreSuRetro, w},
                             {partenza, w},
                             {partenza + 1, 0}};
        retro.frenoKg = freno(p.posteriore.frenoKg);
    }
    return {{fronte, fronte, retro, retro}, partenza + 1};
}

namespace {

// Position of the front axle from the entry (m) and share of the peak braking (0..1) at
// a scenario time.
struct MotoAutocarro {
    PassaggioAutocarro p;
    double v = 0;          // m/ms
    double tFrenata = 0;   // braking starts
    double tArresto = 0;   // standstill
    double tPartenza = 0;  // drives on

    explicit MotoAutocarro(const PassaggioAutocarro& passaggio) : p(passaggio)
    {
        v = std::max(p.kmh, 0.1) / 3.6 / 1000.0;
        tFrenata = static_cast<double>(p.ingressoMs) + p.frenataM / v;
        tArresto = tFrenata + static_cast<double>(p.frenataMs);
        tPartenza = tArresto + static_cast<double>(p.fermoMs);
    }
    double posizione(double t) const
    {
        // Steady deceleration to 0 covers half the distance of steady speed: at 6 km/h over 600 ms
        // that is 0.5 m, which with frenataM 4.5 stops the front axle at 5.0 m, on row 1 (4.4 to
        // 5.5 m).
        const double spazioFrenata = v * static_cast<double>(p.frenataMs) / 2.0;
        if (t < tFrenata)
            return v * (t - static_cast<double>(p.ingressoMs));
        if (t < tArresto) {
            const double tau = t - tFrenata;
            return p.frenataM + v * tau - v / (2.0 * static_cast<double>(p.frenataMs)) * tau * tau;
        }
        if (t < tPartenza)
            return p.frenataM + spazioFrenata;
        return p.frenataM + spazioFrenata + v * (t - tPartenza);
    }
    double frenata(double t) const
    {
        if (t < tFrenata)
            return 0;
        if (t < tArresto) {
            // A rise shorter than the braking holds the peak until standstill; a longer one is cut
            // so that the peak is still reached by the stop.
            const qint64 salita = p.salitaMs > 0 ? std::min(p.salitaMs, p.frenataMs) : p.frenataMs;
            return std::min(1.0, (t - tFrenata) / std::max<double>(static_cast<double>(salita), 1.0));
        }
        if (t < tArresto + static_cast<double>(p.rilascioMs))
            return 1.0 - (t - tArresto) / std::max<double>(static_cast<double>(p.rilascioMs), 1.0);
        return 0;
    }
};

// Share of a contact patch centred at x that lies on row r (1..5).
double suFila(double x, int r)
{
    // x is measured from the entry, where row 5 starts at 0. A patch centred at 1.15 m spans 1.05
    // to 1.25 and gives 0.25 to row 5 and 0.75 to row 4.
    const double inizio = (5 - r) * kFilaM;
    const double fine = inizio + kFilaM;
    const double sovrapposto = std::min(x + kImprontaM / 2, fine) - std::max(x - kImprontaM / 2, inizio);
    return std::clamp(sovrapposto / kImprontaM, 0.0, 1.0);
}

} // namespace

void passaggioAutocarro(Scenario& s, const PassaggioAutocarro& p)
{
    // One motion shared by the curves of all ten plates, which keep it alive after this call and
    // so stay in step.
    const auto moto = std::make_shared<const MotoAutocarro>(p);
    for (int k = 1; k <= 10; ++k) {
        const int fila = (k + 1) / 2;
        const bool destra = k % 2 == 0;
        s.set(quantity::canalePiastra(2 * k - 1), Curve::function([moto, fila](qint64 ms) {
                  const double t = static_cast<double>(ms);
                  const double x = moto->posizione(t);
                  const double f = moto->frenata(t);
                  const double oscilla =
                      moto->p.oscillazione * std::sin(2.0 * std::numbers::pi * moto->p.oscillazioneHz * t / 1000.0);
                  // The front axle gains its share of load, the other axles lose the same
                  // load between them in proportion to theirs: the total stays.
                  const double anteriore = moto->p.assi.empty() ? 0.0 : moto->p.assi.front().caricoRuotaKg;
                  double posteriori = 0;
                  for (std::size_t a = 1; a < moto->p.assi.size(); ++a)
                      posteriori += moto->p.assi[a].caricoRuotaKg;
                  // The first entry of assi must be the front axle. Leaving the sway aside, full
                  // braking with 0.15 of 2500 kg moves 375 kg; rear axles of 2000 and 3000 kg give
                  // up 150 and 225 of it.
                  const double spostato = (moto->p.trasferimento * f + oscilla) * anteriore;
                  double kg = 0;
                  for (std::size_t a = 0; a < moto->p.assi.size(); ++a) {
                      const AsseAutocarro& asse = moto->p.assi[a];
                      const double delta = a == 0 ? spostato
                                                  : posteriori > 0 ? -spostato * asse.caricoRuotaKg / posteriori : 0.0;
                      kg += suFila(x - asse.distanzaM, fila) * (asse.caricoRuotaKg + delta);
                  }
                  return kg;
              }));
        s.set(quantity::canalePiastra(2 * k), Curve::function([moto, fila, destra](qint64 ms) {
                  const double t = static_cast<double>(ms);
                  const double x = moto->posizione(t);
                  const double f = moto->frenata(t);
                  double kg = 0;
                  // A plate gets brake force only for the share of each tyre standing on it; the
                  // axles peak together because they use the same f.
                  for (const AsseAutocarro& asse : moto->p.assi)
                      kg += suFila(x - asse.distanzaM, fila) * asse.frenoKg * f;
                  return destra ? kg * moto->p.destra : kg;
              }));
    }
}

} // namespace benchsim
