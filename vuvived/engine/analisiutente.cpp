/*
 * Evaluates a brake test from samples of brake force (a) and weight (p) on four cells, 0 and 1 for
 * the front axle, 2 and 3 for the rear. analisiFrenataByUser clears the error flags, runs the
 * whole-vehicle or the single-axle method, then copies the samples from a braking start on and
 * shifts the indices to match. Both methods first correct the weights in the caller's own samples,
 * because detection and results read them afterwards. Detection has two stages: scansione cuts the
 * force into segments, and completa turns these into one start, peak and end.
 */
#include "engine/analisiutente.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace vuvived {

namespace {

// A stretch of braking force over the half-open range [inizio, fine); integrale sums tCampione *
// force over it, without the sample that closed it.
struct Tratto {
    int inizio;
    int fine;
    long long integrale;
};

// The delay in samples, d / T; a period of 0 or less gives none.
int ritardoCampioni(int ritardo, int t)
{
    return t > 0 ? ritardo / t : 0;
}

// Segment scan over [da, a). With the maximum rule (front and passage detection) a
// segment also ends below a tenth of its maximum, which raises on and off for the rest.
std::vector<Tratto> scansione(const Campioni& d, int c, const ParametriUtente& p, int da, int a, bool regolaMassimo)
{
    // A segment still open when the range ends is dropped, so the force must fall again before a
    // for the braking to count.
    std::vector<Tratto> tratti;
    int on = p.sogliaInizio;
    int off = p.sogliaFine;
    bool aperto = false;
    int inizio = 0;
    long long integrale = 0;
    int massimo = 0;
    for (int i = std::max(da, 0); i < a; ++i) {
        const int v = d[i].a[c];
        if (v > on && !aperto) {
            aperto = true;
            inizio = i;
        }
        if (!aperto)
            continue;
        // With a maximum of 1000 so far the segment ends at the first value below 100, even if
        // sogliaFine is lower; on and off are then at least 100, so weaker ripple afterwards opens
        // nothing.
        const bool fine = regolaMassimo ? (v < off || v < massimo / 10) : v < off;
        if (fine) {
            if (regolaMassimo) {
                const int m = massimo / 10;
                off = std::max(off, m);
                on = std::max(on, m);
            }
            tratti.push_back({inizio, i, integrale});
            aperto = false;
            integrale = 0;
            massimo = 0;
        } else {
            integrale += static_cast<long long>(p.tCampione) * v;
            massimo = std::max(massimo, v);
        }
    }
    return tratti;
}

// Merging, peak and ratio test of the listed segments.
bool completa(const Campioni& d, int c, const ParametriUtente& p, const std::vector<Tratto>& tratti, int ritardo,
              Segmento& out)
{
    if (tratti.empty())
        return false;
    const int inizio = tratti[0].inizio;
    int fine = tratti[0].fine;
    for (size_t k = 1; k < tratti.size(); ++k) {
        // Later segments are joined only while each integral exceeds the one before: 100, 300, 200
        // joins the first two and stops. The start stays that of the first segment.
        if (tratti[k - 1].integrale >= tratti[k].integrale)
            break;
        fine = tratti[k].fine;
        // The pause between two segments may last at most 50 in units of tCampione. With a period
        // of 5, a gap of 10 samples is bridged, while 11 samples (55) puts the end back to that of
        // the previous segment.
        if (static_cast<long long>(p.tCampione) * (tratti[k].inizio - tratti[k - 1].fine) > 50) {
            fine = tratti[k - 1].fine;
            break;
        }
    }
    // ritardo < 0: no delay rule (front detection); else only indices after start + d / T.
    const int primoPicco = inizio + ritardoCampioni(std::max(ritardo, 0), p.tCampione);
    int picco = -1;
    int massimo = 0;
    for (int i = inizio; i < fine; ++i) {
        // A delay of 0 still excludes the start sample itself; only a negative delay lets it be
        // the peak.
        if (ritardo >= 0 && i <= primoPicco)
            continue;
        const int v = d[i].a[c];
        // Samples where either pedal value reaches its limit cannot be the peak. The strict
        // comparison keeps the first of equal maxima.
        if (v > 0 && d[i].pdl1 < p.maxPedale1 && d[i].pdl2 < p.maxPedale2 && v > massimo) {
            massimo = v;
            picco = i;
        }
    }
    if (picco < 0)
        return false;
    double pesi = 0;
    double freni = 0;
    for (int i = inizio; i < fine; ++i) {
        pesi += d[i].p[c];
        freni += d[i].a[c];
    }
    // The sums decide, not single samples: a segment whose total weight is more than 8 times its
    // total force is rejected. Testing freni first also avoids a division by zero.
    if (freni <= 0 || pesi / freni > 8)
        return false;
    out = {inizio, picco, fine};
    return true;
}

int16_t satura16(long long v)
{
    return static_cast<int16_t>(std::clamp<long long>(v, SHRT_MIN, SHRT_MAX));
}

// Raises the weights of cell c where the braking force exceeds them, writing into d. Without a
// detected braking the samples stay untouched, smoothing included.
void correzionePeso(Campioni& d, int c, const ParametriUtente& p, bool filtro)
{
    Segmento s;
    const bool trovato = c < 2 ? rilevaAnteriore(d, c, p, s) : rilevaPosteriore(d, c, p, 0, s);
    if (!trovato)
        return;
    const int n = d.Count();
    if (filtro) {
        // Both averages work in place over the whole record, so the neighbours to the left are
        // already smoothed when a sample is computed.
        for (int i = 1; i <= n - 2; ++i)
            d[i].p[c] = static_cast<int16_t>((d[i - 1].p[c] + d[i].p[c] + d[i + 1].p[c]) / 3);
        for (int i = 2; i <= n - 3; ++i)
            d[i].p[c] = static_cast<int16_t>(
                (d[i - 2].p[c] + d[i - 1].p[c] + d[i].p[c] + d[i + 1].p[c] + d[i + 2].p[c]) / 5);
    }
    int primo = -1;
    int ultimo = -1;
    for (int f = s.inizio; f < s.fine; ++f) {
        const int pf = d[f].p[c];
        const int af = d[f].a[c];
        if (!(pf > 100 && af > pf))
            continue;
        // The new weight lies about 1% above the force: for weight 200 and force 250, k is 0.2625,
        // the addition is truncated to 52 and the weight becomes 252.
        const double k = af * 1.01 / pf - 1.0;
        d[f].p[c] = satura16(pf + static_cast<long long>(std::trunc(pf * k)));
        if (primo < 0)
            primo = f;
        ultimo = f + 1;
        // The next 19 samples get a fading share of the same correction, from 98% at t = 1 to 62%
        // at t = 19, but only while the result stays below the sample before. With k = 0.2625, a
        // following 180 gains 46 and becomes 226. Later passes of the outer loop read these raised
        // values.
        if (s.fine < n - 20)
            for (int t = 1; t <= 19 && f + t < n; ++t) {
                const int q = d[f + t].p[c];
                const auto u = static_cast<long long>(std::trunc(q * k * 0.02 * (50 - t)));
                if (q + u < d[f + t - 1].p[c])
                    d[f + t].p[c] = satura16(q + u);
            }
    }
    // Single dips left in the corrected stretch are filled with the mean of three: 300, 240, 270
    // gives 270 in the middle. Requiring primo > 0 keeps i - 1 inside the data.
    if (primo > 0)
        for (int i = primo; i < ultimo && i + 1 < n; ++i) {
            const int a = d[i - 1].p[c];
            const int b = d[i].p[c];
            const int e = d[i + 1].p[c];
            if (b < a && b < e)
                d[i].p[c] = static_cast<int16_t>((a + b + e) / 3);
        }
}

// Static weights from the samples n - 20 .. n - 11; false with fewer than 250 samples or
// when the four together are below 10.
bool pesiStatici(const Campioni& d, int out[4])
{
    const int n = d.Count();
    if (n < 250)
        return false;
    long long totale = 0;
    for (int c = 0; c < 4; ++c) {
        long long somma = 0;
        for (int i = n - 20; i <= n - 11; ++i)
            somma += d[i].p[c];
        // With enough samples the averages are stored even if the total then proves too small;
        // with too few, out is not written, which is why the callers set it to zero first.
        out[c] = static_cast<int>(somma / 10);
        totale += out[c];
    }
    return totale >= 10;
}

// The brake impulse T * a over [inizio, fine).
long long impulso(const Campioni& d, int c, const ParametriUtente& p, const Segmento& s)
{
    long long somma = 0;
    for (int i = s.inizio; i < s.fine; ++i)
        somma += static_cast<long long>(p.tCampione) * d[i].a[c];
    return somma;
}

// The largest brake-force difference of two cells over [da, a), in % of the larger peak.
float dissimmetria(const Campioni& d, int c1, int c2, const Segmento& s1, const Segmento& s2, int da, int a)
{
    int m = 0;
    for (int i = std::max(da, 0); i < a && i < d.Count(); ++i)
        m = std::max(m, std::abs(d[i].a[c1] - d[i].a[c2]));
    // Both segments must have been found, as their peaks index the samples. A largest difference
    // of 60 with peaks 300 and 240 gives 20%; an empty window gives 0.
    const int picco = std::max<int>(d[s1.picco].a[c1], d[s2.picco].a[c2]);
    return picco > 0 ? static_cast<float>(m * 100.0 / picco) : 0.0f;
}

// velImpulso and nCelle over the cells da .. a - 1 (their segments found with delay 0);
// errVel when the weight W cannot be had or is below 100.
void velocita(const Campioni& d, const ParametriUtente& p, AnalisiFrenataRec& r, bool valido, double W, int da, int a,
              const Segmento* zero, const bool* trovato)
{
    if (!valido || W < 100) {
        r.velImpulso = 0;
        r.nCelle = 0;
        r.errVel = 1;
        return;
    }
    long long somma = 0;
    int celle = 0;
    for (int c = da; c < a; ++c)
        if (trovato[c]) {
            ++celle;
            somma += impulso(d, c, p, zero[c]);
        }
    // If no cell was found the result is 0 with nCelle 0, and errVel stays clear.
    r.velImpulso = static_cast<float>(somma * 0.036 / W);
    r.nCelle = celle;
}

// The per-cell quantities of cells da .. a - 1 from their segments: peak force, wheel
// efficiency, indices, dynamic weight, and the cell's flag when its braking was not found.
void perCella(const Campioni& d, AnalisiFrenataRec& r, int da, int a, const Segmento* seg, const bool* trovato)
{
    for (int c = da; c < a; ++c) {
        r.forzaMax[c] = 0;
        r.effRuota[c] = 0;
        r.pesoDin[c] = 0;
        if (!trovato[c]) {
            r.errCella[c] = 1;
            continue;
        }
        const CellInfo& picco = d[seg[c].picco];
        r.forzaMax[c] = picco.a[c];
        if (picco.p[c] > 10)
            r.effRuota[c] = static_cast<float>(picco.a[c] * 100.0 / picco.p[c]);
        r.indiciFrenata[c][0] = seg[c].inizio;
        r.indiciFrenata[c][1] = seg[c].picco;
        r.indiciFrenata[c][2] = seg[c].fine;
        r.pesoDin[c] = picco.p[c];
    }
}

// Whole-vehicle evaluation. The weights of all four cells are corrected before any result is
// taken, since the rear detection also reads the front weights. Returns 1 only if none of the
// flags tested at the end is set.
int metodoVeicolo(Campioni& d, const ParametriUtente& p, AnalisiFrenataRec& r)
{
    for (int c = 0; c < 4; ++c)
        correzionePeso(d, c, p, r.bFiltroPeso == 1);
    const int D = p.ritardoPost;
    Segmento zero[4];
    bool trovatoZero[4];
    Segmento seg[4];
    bool trovato[4];
    for (int c = 0; c < 4; ++c) {
        // Rear cells are searched twice: with delay 0 for the impulse, and with ritardoPost for
        // the peak and all that depends on it. Front cells use one segment for both.
        trovatoZero[c] = c < 2 ? rilevaAnteriore(d, c, p, zero[c]) : rilevaPosteriore(d, c, p, 0, zero[c]);
        trovato[c] = c < 2 ? trovatoZero[c] : rilevaPosteriore(d, c, p, D, seg[c]);
        if (c < 2)
            seg[c] = zero[c];
    }
    int pesoSt[4] = {};
    const bool statici = pesiStatici(d, pesoSt);
    const long long sommaStatici = static_cast<long long>(pesoSt[0]) + pesoSt[1] + pesoSt[2] + pesoSt[3];
    const bool conMassa = r.massaVeicolo > 0;
    // A given mass takes precedence over the measured static weights: 1000 gives W = 10000.
    const double W = conMassa ? r.massaVeicolo * 10.0 : static_cast<double>(sommaStatici);

    velocita(d, p, r, conMassa || statici, W, 0, 4, zero, trovatoZero);
    perCella(d, r, 0, 4, seg, trovato);
    if (statici)
        for (int c = 0; c < 4; ++c)
            r.pesoSt[c] = pesoSt[c];
    else
        r.errPesoSt = 1;
    if ((conMassa || statici) && W > 0)
        r.eff = static_cast<float>((static_cast<double>(r.forzaMax[0]) + r.forzaMax[1] + r.forzaMax[2] + r.forzaMax[3]) *
                                   100.0 / W);
    else
        r.errEff = 1;
    if (trovato[0] && trovato[1])
        r.dissAnt = dissimmetria(d, 0, 1, seg[0], seg[1], std::max(seg[0].inizio, seg[1].inizio),
                                 std::min(seg[0].fine, seg[1].fine));
    else
        r.errDissAnt = 1;
    // Unlike the front, the rear comparison starts only after the delay and stops at the earlier
    // of the two peaks.
    if (trovato[2] && trovato[3])
        r.dissPost = dissimmetria(d, 2, 3, seg[2], seg[3],
                                  std::max(seg[2].inizio, seg[3].inizio) + ritardoCampioni(D, p.tCampione),
                                  std::min(seg[2].picco, seg[3].picco));
    else
        r.errDissPost = 1;
    return r.errVel || r.errPesoSt || r.errEff || r.errDissAnt || r.errDissPost || r.errCella[0] || r.errCella[1] ||
                   r.errCella[2] || r.errCella[3]
               ? 0
               : 1;
}

// Evaluates one axle, cells a and b, in the passage numbered r.nAsse. The other axle is zeroed and
// flagged, so the caller cannot take its start index for the recorded data; those flags do not
// affect the return value.
int metodoAsse(Campioni& d, const ParametriUtente& p, AnalisiFrenataRec& r, bool anteriore)
{
    const int a = anteriore ? 0 : 2;
    const int b = a + 1;
    const int oa = anteriore ? 2 : 0;
    const int ritardo = anteriore ? 0 : p.ritardoPost;
    correzionePeso(d, a, p, r.bFiltroPeso == 1);
    correzionePeso(d, b, p, r.bFiltroPeso == 1);
    for (int c = oa; c < oa + 2; ++c) {
        r.forzaMax[c] = r.pesoSt[c] = 0;
        r.effRuota[c] = 0;
        r.errCella[c] = 1;
    }
    for (auto& cella : r.indiciFrenata)
        cella[0] = cella[1] = cella[2] = 0;
    if (anteriore) {
        r.dissPost = 0;
        r.errDissPost = 1;
    } else {
        r.dissAnt = 0;
        r.errDissAnt = 1;
    }
    int pesoSt[4] = {};
    const bool statici = pesiStatici(d, pesoSt);
    const long long asseStatici = static_cast<long long>(pesoSt[a]) + pesoSt[b];
    const bool conMassa = r.massaVeicolo > 0;

    Segmento zero[4];
    bool trovatoZero[4] = {};
    Segmento seg[4];
    bool trovato[4] = {};
    for (int c = a; c <= b; ++c) {
        trovatoZero[c] = rilevaPassaggio(d, c, p, r.nAsse, 0, zero[c]);
        trovato[c] = ritardo == 0 ? trovatoZero[c] : rilevaPassaggio(d, c, p, r.nAsse, ritardo, seg[c]);
        if (ritardo == 0)
            seg[c] = zero[c];
    }
    const double W = conMassa ? r.massaVeicolo * 10.0 : static_cast<double>(asseStatici);
    velocita(d, p, r, conMassa || statici, W, a, b + 1, zero, trovatoZero);
    perCella(d, r, a, b + 1, seg, trovato);
    if (statici) {
        r.pesoSt[a] = pesoSt[a];
        r.pesoSt[b] = pesoSt[b];
    }
    // An axle sum of 90 still has its weights stored and, without a given mass, yields an
    // efficiency, but it is flagged here and velocita refuses it.
    if (!statici || asseStatici < 100)
        r.errPesoSt = 1;
    if ((conMassa || (statici && asseStatici >= 10)) && W > 0) {
        r.eff = static_cast<float>((static_cast<double>(r.forzaMax[a]) + r.forzaMax[b]) * 100.0 / W);
    } else {
        r.eff = 0;
        r.errEff = 1;
    }
    float& diss = anteriore ? r.dissAnt : r.dissPost;
    int32_t& errDiss = anteriore ? r.errDissAnt : r.errDissPost;
    if (trovato[a] && trovato[b])
        diss = dissimmetria(d, a, b, seg[a], seg[b],
                            std::max(seg[a].inizio, seg[b].inizio) + ritardoCampioni(ritardo, p.tCampione),
                            std::min(seg[a].picco, seg[b].picco));
    else
        errDiss = 1;
    return r.errVel || r.errPesoSt || r.errEff || errDiss || r.errCella[a] || r.errCella[b] ? 0 : 1;
}

} // namespace

// Finds the braking of a front cell over the whole record; out is written only on success.
bool rilevaAnteriore(const Campioni& d, int c, const ParametriUtente& p, Segmento& out)
{
    if (d.Count() < 150)
        return false;
    return completa(d, c, p, scansione(d, c, p, 0, d.Count(), true), -1, out);
}

// Finds the braking of a rear cell; c must be 2 or 3.
bool rilevaPosteriore(const Campioni& d, int c, const ParametriUtente& p, int ritardo, Segmento& out)
{
    const int n = d.Count();
    if (n < 150)
        return false;
    const int anteriore = c - 2;  // the front cell on the same side
    int i = 0;
    // The scan begins once the front cell has been loaded above 100 and then, from that sample on,
    // the rear weight exceeds sogliaInizio. This keeps earlier force readings out of the segments.
    while (i < n && d[i].p[anteriore] <= 100)
        ++i;
    while (i < n && d[i].p[c] <= p.sogliaInizio)
        ++i;
    if (i > n - 50)
        return false;
    return completa(d, c, p, scansione(d, c, p, i, n, false), ritardo, out);
}

// Finds the braking within one passage over the cell, counted from 1, so that a record holding
// several axle passages can be evaluated one by one.
bool rilevaPassaggio(const Campioni& d, int c, const ParametriUtente& p, int passaggio, int ritardo, Segmento& out)
{
    const int n = d.Count();
    if (n < 50)
        return false;
    int i = 0;
    // Moves j to the start of the next passage, or to n. A load begins above 100 and ends only at
    // 49 or less, so in 0, 300, 60, 300, 40, 0, 200 the 60 splits nothing and j stops at the 200.
    const auto passa = [&](int& j) {
        while (j < n && d[j].p[c] <= 100)
            ++j;
        while (j < n && d[j].p[c] > 49)
            ++j;
        while (j < n && d[j].p[c] <= 100)
            ++j;
    };
    for (int k = 1; k < passaggio; ++k) {
        passa(i);
        if (n - i < 50)
            return false;
    }
    int r = i;
    passa(r);
    return completa(d, c, p, scansione(d, c, p, i, r, true), ritardo, out);
}

// datiIn and datiRegistrati must be different objects, because the output is cleared before the
// input is copied. Any metodo other than 1 or 2 runs the whole-vehicle method.
int analisiFrenataByUser(Campioni& datiIn, const ParametriUtente& p, AnalisiFrenataRec& rec, Campioni& datiRegistrati)
{
    rec.errVel = rec.errForzaMax = rec.errPesoSt = rec.errEff = rec.errEffRuota = rec.errDissAnt = rec.errDissPost = 0;
    for (auto& e : rec.errCella)
        e = 0;
    int esito = 0;
    if (rec.metodo == 1)
        esito = metodoAsse(datiIn, p, rec, true);
    else if (rec.metodo == 2)
        esito = metodoAsse(datiIn, p, rec, false);
    else
        esito = metodoVeicolo(datiIn, p, rec);

    // The recorded data: the in-data from the first braking start on.
    const int n = datiIn.Count();
    // The cut follows the lowest-numbered cell without an error, not the earliest start. If cell 0
    // starts at 120 and cell 1 at 100, s is 120 and the start of cell 1 becomes 0 below.
    int s = 0;
    for (int c = 0; c < 4; ++c)
        if (rec.errCella[c] == 0) {
            s = std::max(rec.indiciFrenata[c][0], 0);
            break;
        }
    if (s >= n)
        s = 0;
    datiRegistrati.Clear();
    if (n > 0) {
        // Times are shifted so that the first copied sample carries the time of the first input
        // sample.
        const uint32_t spostamento = datiIn[s].t - datiIn[0].t;
        datiRegistrati.Reserve(n - s);
        for (int i = s; i < n; ++i) {
            CellInfo c = datiIn[i];
            c.t -= spostamento;
            datiRegistrati.Append(c);
        }
    }
    for (auto& cella : rec.indiciFrenata)
        for (auto& v : cella)
            v = std::max(v - s, 0);
    return esito;
}

} // namespace vuvived
