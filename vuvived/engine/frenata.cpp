/*
 * Derives peak forces, weights, efficiencies, an impulse speed and the imbalance between the two
 * cells of an axle from the samples of one braking. The analysis first walks the samples to find
 * where each cell starts, peaks and ends, and its later steps work from those indices. Cells 0 and
 * 1 are the front axle, 2 and 3 the rear. The adhesion correction is a separate call, while the
 * rear-imbalance correction runs inside the analysis when the settings ask for it. Both rewrite
 * forces in the store, so a repeated run starts from values already corrected.
 */
#include "engine/frenata.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace vuvived {

namespace {

struct Celle {
    int primo;
    int ultimo;  // exclusive
};

Celle celleDi(Asse a)
{
    switch (a) {
    case Asse::Anteriore: return {0, 2};
    case Asse::Posteriore: return {2, 4};
    case Asse::Tutti: break;
    }
    return {0, 4};
}

double media(int16_t x, int16_t y)
{
    return (static_cast<double>(x) + static_cast<double>(y)) * 0.5;
}

int16_t tronca16(double v)
{
    // Truncated toward zero and kept in 16 bits, as the store holds them.
    const double t = std::trunc(v);
    // The clamp comes first because converting a double outside the integer's range is undefined.
    // Only the low 16 bits are then kept, so values beyond the short range wrap: 40000 is stored
    // as -25536.
    const auto i = static_cast<int64_t>(std::clamp(t, -2147483648.0, 2147483647.0));
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(i)));
}

// The imbalance of samples s0 .. s1 - 1 over windows of w samples of cells c1 and c2.
float dissimmetria(const Campioni& d, int c1, int c2, int s0, int s1, int w)
{
    // The result is the largest imbalance found, as a fraction; an empty range gives 0.
    float massimo = 0.0f;
    const int n = d.Count();
    for (int i = std::max(s0, 0); i < s1 && i < n; ++i) {
        if (i - w + 1 < 0)
            continue;  // a window that would start before the data is not computed
        double l = 0.0;
        double r = 0.0;
        for (int k = i - w + 1; k <= i; ++k) {
            l += d[k].a[c1];
            r += d[k].a[c2];
        }
        // Both sums must exceed 10, which keeps near-idle windows out and the divisor positive.
        // Sums of 300 and 240 give 60 / 300 = 0.2.
        if (l > 10 && r > 10) {
            const auto v = static_cast<float>(std::fabs(l - r) / std::max(l, r));
            massimo = std::max(massimo, v);
        }
    }
    return massimo;
}

} // namespace

void azzeraRisultati(FrenataRes& r)
{
    // -1 marks a quantity not computed, as the analysis writes many fields only when their
    // conditions hold. The indices use 0 instead.
    r.tTrigger = r.velocita = r.velImpulso = -1.0f;
    for (int c = 0; c < 4; ++c) {
        r.forzaMax[c] = r.pesoSt[c] = r.pesoDin[c] = -1;
        r.effSt[c] = r.effDin[c] = r.effImpulso[c] = -1.0f;
        r.iInizio[c] = r.iFine[c] = r.iPicco[c] = 0;
    }
    r.effAntSt = r.effPostSt = r.effAntDin = r.effPostDin = r.effTotSt = r.effTotDin = -1.0f;
    r.dissAnt = r.dissPost = r.massa = -1.0f;
    r.bCorretta = 0;
}

bool correzioneAderenza(Campioni& d, const ImpostazioniFrenata_PstrFreniKvr& s, Asse asse)
{
    const Celle celle = celleDi(asse);
    // Cells of the chosen axle restart from 0 and get a measured ratio. With a single axle the
    // other two cells keep 1.5, and the correcting loop, which covers all four cells, applies it
    // to them.
    double rapporto[4] = {1.5, 1.5, 1.5, 1.5};
    double massimo[4] = {0, 0, 0, 0};
    bool avviata[4] = {};
    bool finita[4] = {};
    for (int c = celle.primo; c < celle.ultimo; ++c)
        rapporto[c] = 0.0;
    const int n = d.Count();
    for (int i = 1; i < n; ++i)
        for (int c = celle.primo; c < celle.ultimo; ++c) {
            if (finita[c])
                continue;
            const double ab = media(d[i - 1].a[c], d[i].a[c]);
            const double pb = media(d[i - 1].p[c], d[i].p[c]);
            // The ratio is the one at the highest mean force, not the highest ratio seen. Means
            // over two neighbouring samples soften single spikes, which is why the pass begins at
            // sample 1.
            if (ab > 0 && pb > 0.1 && ab > massimo[c]) {
                massimo[c] = ab;
                rapporto[c] = ab / pb;
            }
            if (ab > 0 && ab > s.SogliaMinAttuazione && !avviata[c])
                avviata[c] = true;
            // Once a started cell drops below the stop threshold its ratio is final, and later
            // forces on it are ignored.
            if (ab < s.SogliaStopIntegrazione && avviata[c])
                finita[c] = true;
        }
    bool corretta = false;
    for (int c = 0; c < 4; ++c) {
        // A ratio up to 1 means the force at the maximum did not exceed the weight, and the cell
        // is left alone.
        if (!(rapporto[c] > 1.0))
            continue;
        const double k = 1.0 / rapporto[c] - 1.0;
        for (int i = 0; i < n; ++i) {
            const double a = d[i].a[c];
            const double w = d[i].p[c];
            if (w > 10 && a > 1) {
                // The reduction grows with the sample's own a / w. A ratio of 1.25 gives k = -0.2,
                // so a = 500 over w = 400 becomes 500 * (1 - 0.25) = 375.
                double nuovo = a * (a * k / w + 1.0);
                // The factor can turn negative: with a ratio of 2, k is -0.5, and a = 900 over w =
                // 400 gives -112.5, which is stored as 0.
                if (nuovo < 0.01)
                    nuovo = 0;
                d[i].a[c] = tronca16(nuovo);
                corretta = true;
            }
        }
    }
    return corretta;
}

void correzioneDissimmetriaPost(Campioni& d, int e0, int s1, float gamma, int cicli)
{
    e0 = std::max(e0, 0);
    s1 = std::min(s1, d.Count());
    if (s1 <= e0)
        return;
    double r = 0.0;  // before the first sample with both forces above 10: no imbalance
    // A sample where either force is 10 or less repeats the last ratio computed. That value lives
    // outside the loops, so it also passes from the averaging loop to the correcting one and on to
    // the next cycle.
    const auto rapporto = [&](int i) {
        const double a3 = d[i].a[2];
        const double a4 = d[i].a[3];
        if (a3 > 10 && a4 > 10)
            r = std::fabs(a3 - a4) / std::max(a3, a4);
        return r;
    };
    for (int ciclo = 0; ciclo < cicli; ++ciclo) {
        // Each cycle takes a fresh mean from the forces the previous one left, so the threshold
        // moves along with the correction.
        double somma = 0.0;
        for (int i = e0; i < s1; ++i)
            somma += rapporto(i);
        const double mediaR = somma / (s1 - e0 + 1);
        const double soglia = static_cast<double>(gamma) * mediaR;
        for (int i = e0; i < s1; ++i) {
            const double ri = rapporto(i);
            const double e = ri - soglia;
            // Only the excess over the threshold is worked on. Keeping it under 0.9 holds f above
            // 0.31, so the division below cannot blow up the smaller force; larger excesses stay
            // uncorrected.
            if (!(ri > soglia) || !(e < 0.9))
                continue;
            // The larger force is multiplied by f and the smaller divided by it, which keeps their
            // product apart from truncation. With a threshold of 0.2, forces 400 and 200 have a
            // ratio of 0.5 and an excess of 0.3; f is about 0.837 and they become 334 and 239.
            const double f = std::sqrt(1.0 - e);
            double a3 = d[i].a[2];
            double a4 = d[i].a[3];
            if (a3 > a4) {
                a3 *= f;
                a4 /= f;
            } else {
                a4 *= f;
                a3 /= f;
            }
            d[i].a[2] = tronca16(a3);
            d[i].a[3] = tronca16(a4);
        }
    }
}

void analizzaFrenata(Campioni& d, const ParametriAnalisi& p, FrenataRes& r)
{
    // The caller must set p.s, whose default is null.
    const ImpostazioniFrenata_PstrFreniKvr& s = *p.s;
    const Celle celle = celleDi(p.asse);
    const int n = d.Count();
    bool avviata[4] = {};
    bool finita[4] = {};
    // A cell that records no peak keeps -1000, which goes into forzaMax and fails the tests for
    // positive peaks before the imbalance steps.
    int picco[4] = {-1000, -1000, -1000, -1000};
    int iPicco[4] = {};
    int iInizio[4] = {};
    int iFine[4] = {};
    double impulso[4] = {};
    double impulsoPeso[4] = {};
    double totale = 0.0;
    bool congelato = false;

    // 1. Integration and peaks.
    for (int i = 1; i < n; ++i) {
        // Both times become doubles before the subtraction, so a sample with an earlier time gives
        // a negative dt and not a wrapped one.
        const double dt = (static_cast<double>(d[i].t) - static_cast<double>(d[i - 1].t)) * 0.001;
        for (int c = celle.primo; c < celle.ultimo; ++c) {
            if (finita[c])
                continue;
            const double ab = media(d[i - 1].a[c], d[i].a[c]);
            const double pb = media(d[i - 1].p[c], d[i].p[c]);
            if (!congelato) {
                // The start flag is set further down, so the interval that starts a cell does not
                // count as its peak here. The stored peak is truncated: a mean of 500.5 is kept as
                // 500, and a second 500.5 moves the peak index forward.
                if (ab > picco[c] && avviata[c]) {
                    iPicco[c] = i;
                    picco[c] = static_cast<int>(std::trunc(ab));
                }
                if (d[i].pdl1 > s.maxPedalometroNewton1 || d[i].pdl2 > s.maxPedalometroNewton2) {
                    // The first interval with a pedal over its limit gives every cell of the run a
                    // last chance at a peak, started or not. It must be done for all of them at
                    // once, because the flag set below stops the cells still to come in this pass
                    // from reaching their own test. Integration goes on after the freeze.
                    for (int k = celle.primo; k < celle.ultimo; ++k) {
                        const double abk = media(d[i - 1].a[k], d[i].a[k]);
                        if (abk > picco[k]) {
                            iPicco[k] = i;
                            picco[k] = static_cast<int>(std::trunc(abk));
                        }
                    }
                    congelato = true;
                }
            }
            // Force and weight are summed over the same intervals, so that their quotient is an
            // efficiency. Positive forces count even before the cell has started.
            if (ab > 0) {
                totale += ab * dt;
                impulso[c] += ab * dt;
                impulsoPeso[c] += pb * dt;
                if (ab > s.SogliaMinAttuazione && !avviata[c]) {
                    avviata[c] = true;
                    iInizio[c] = i;
                }
            }
            // An ended cell is skipped from the next sample on, so a second push adds nothing to
            // its impulse or peak.
            if (ab < s.SogliaStopIntegrazione && avviata[c]) {
                finita[c] = true;
                iFine[c] = i;
            }
        }
    }

    // 2. Impulse efficiencies.
    for (int c = celle.primo; c < celle.ultimo; ++c)
        r.effImpulso[c] = impulsoPeso[c] > 0.001 ? static_cast<float>(impulso[c] * 100.0 / impulsoPeso[c]) : -1.0f;

    // 3. Speed from the impulse. A mass of 0.01 kg or less gives -1 x the factor in the
    // test thread too, where the division by it would give an infinite or undefined speed.
    r.massa = s.MassaVeicolo;
    r.velImpulso = s.MassaVeicolo > 0.01f
                       ? static_cast<float>(s.FattoreCorrettivoMassa * (totale * 3.6 / s.MassaVeicolo))
                       : -1.0f * s.FattoreCorrettivoMassa;

    // 4. Per cell.
    int pesoSt[4] = {0, 0, 0, 0};
    int pesoDin[4] = {0, 0, 0, 0};
    int picchi[4] = {-1000, -1000, -1000, -1000};
    for (int c = celle.primo; c < celle.ultimo; ++c) {
        picchi[c] = picco[c];
        r.forzaMax[c] = picco[c];
        // The static weight is read at the fifth sample from the end. With fewer samples the local
        // weight stays 0 and the result keeps its reset value.
        if (n >= 5) {
            pesoSt[c] = d[n - 5].p[c];
            r.pesoSt[c] = pesoSt[c];
        }
        // A cell without a peak has index 0 and so takes the weight of the first sample.
        if (iPicco[c] >= 0 && iPicco[c] < n) {
            pesoDin[c] = d[iPicco[c]].p[c];
            r.pesoDin[c] = pesoDin[c];
        }
        if (n >= 5 && pesoSt[c] > 10 && pesoDin[c] > 10) {
            r.effSt[c] = static_cast<float>(picco[c] * 100.0 / pesoSt[c]);
            r.effDin[c] = static_cast<float>(picco[c] * 100.0 / pesoDin[c]);
        }
    }

    // 5. Mass from the static weights.
    if (s.bAutoMassa == 1) {
        // With fewer than five samples the weights still hold the reset -1, so the mass comes out
        // negative and the speed is set to -1. Otherwise a speed of 18 for a configured mass of
        // 1000 becomes 15 when 1200 is measured.
        double somma = 0.0;
        for (int c = celle.primo; c < celle.ultimo; ++c)
            somma += r.pesoSt[c];
        r.massa = static_cast<float>(0.1 * somma);
        // The speed of step 3 scaled by MassaVeicolo / massa. With a configured mass of
        // 0.01 kg or less that speed was not computed (-1 x the factor), and scaling it
        // would give a speed of about 0 where the measured mass gives the real one: then
        // the speed over the measured mass comes straight from the impulse.
        if (r.massa <= 0.01f)
            r.velImpulso = -1.0f;
        else if (s.MassaVeicolo > 0.01f)
            r.velImpulso = static_cast<float>(static_cast<double>(r.velImpulso) * s.MassaVeicolo / r.massa);
        else
            r.velImpulso = static_cast<float>(s.FattoreCorrettivoMassa * totale * 3.6 / r.massa);
    }

    // 6. Axle and vehicle efficiencies.
    const auto efficienza = [&](int a, int b, float& st, float& din) {
        double f = 0;
        double ps = 0;
        double pd = 0;
        for (int c = a; c < b; ++c) {
            f += picchi[c];
            ps += pesoSt[c];
            pd += pesoDin[c];
        }
        // Weights that are too low leave both outputs at their reset value. In a single-axle run
        // this is what happens for the other axle, whose local weights are 0.
        if (pd > 10 && ps > 10) {
            st = static_cast<float>(f * 100.0 / ps);
            din = static_cast<float>(f * 100.0 / pd);
        }
    };
    efficienza(0, 2, r.effAntSt, r.effAntDin);
    efficienza(2, 4, r.effPostSt, r.effPostDin);
    efficienza(0, 4, r.effTotSt, r.effTotDin);

    // These start at 0, so an axle outside the run, or one without two positive peaks, reports an
    // imbalance of 0 and not -1.
    float anteriore = 0.0f;
    float posteriore = 0.0f;
    if (p.asse == Asse::Tutti) {
        // 7. Front imbalance.
        if (picchi[0] > 0 && picchi[1] > 0 && (p.gemello || !p.stazionamento)) {
            const int w = p.gemello ? 5 : 2;
            // The range opens shortly after the earlier start and stops before the later peak.
            // With starts 10 and 12 and peaks 40 and 43, a run without gemello compares windows
            // ending at samples 13 to 42.
            const int s0 = std::min(iInizio[0], iInizio[1]) + (p.gemello ? 5 : 3);
            const int s1 = std::max(iPicco[0], iPicco[1]);
            anteriore = dissimmetria(d, 0, 1, s0, s1, w);
        }
        // 8. Rear imbalance.
        if (picchi[2] > 0 && picchi[3] > 0) {
            const int e0 = std::min(iInizio[2], iInizio[3]);
            // Except in a parking run, the rear range ends at the later front peak, not at a rear
            // one.
            const int s1 = p.stazionamento ? std::max(iPicco[2], iPicco[3]) : std::max(iPicco[0], iPicco[1]);
            // The correction has to precede the measurement, so that the reported imbalance is
            // that of the corrected forces. Peaks and efficiencies were taken earlier and still
            // reflect the forces before it.
            if (s.bCorreggiDissimmPost == 1)
                correzioneDissimmetriaPost(d, e0, s1, s.gammaCorrezDSSPost, s.CicliCorrezDSSPost);
            const int w = p.gemello ? 10 : 2;
            // Without gemello a sixth of the range is skipped too: e0 = 12 and s1 = 42 give 12 + 2
            // + 5 = 19.
            const int s0 = p.gemello ? e0 + 10 : e0 + 2 + (s1 - e0) / 6;
            posteriore = dissimmetria(d, 2, 3, s0, s1, w);
        }
    } else {
        const int a = celle.primo;
        const int b = a + 1;
        if (picchi[a] > 0 && picchi[b] > 0) {
            const int e0 = std::min(iInizio[a], iInizio[b]);
            const int s1 = std::max(iPicco[a], iPicco[b]);
            if (p.asse == Asse::Anteriore) {
                anteriore = dissimmetria(d, a, b, e0 + (p.gemello ? 3 : 4), s1, 2);
            } else {
                if (s.bCorreggiDissimmPost == 1)
                    correzioneDissimmetriaPost(d, e0, s1, s.gammaCorrezDSSPost, s.CicliCorrezDSSPost);
                int w = 2;
                int s0 = e0 + 3;
                if (!p.gemello) {
                    // A peak less than ten samples after the start leaves a short range, so single
                    // samples are compared. With e0 = 20 and s1 = 28 the search starts at 23; from
                    // s1 = 30 on, it uses pairs and starts at 24.
                    w = s1 < e0 + 10 ? 1 : 2;
                    s0 = e0 + w + 2;
                }
                posteriore = dissimmetria(d, a, b, s0, s1, w);
            }
        }
    }
    // 9. Always written.
    r.dissAnt = anteriore * 100.0f;
    r.dissPost = posteriore * 100.0f;

    // 10. Indices.
    for (int c = celle.primo; c < celle.ultimo; ++c) {
        if (iInizio[c] >= 0 && iInizio[c] < n)
            r.iInizio[c] = iInizio[c];
        // An end index of 0 means the cell never dropped below the stop threshold after starting,
        // since the pass begins at sample 1.
        if (iFine[c] >= 0 && iFine[c] < n)
            r.iFine[c] = iFine[c];
        if (iPicco[c] >= 0 && iPicco[c] < n)
            r.iPicco[c] = iPicco[c];
    }
}

} // namespace vuvived
