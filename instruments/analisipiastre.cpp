/*
 * Analyses sampled weight and brake-force curves along two independent paths. The four-wheel path
 * finds where the load reaches the plates, scans each wheel twice (braking window, then peak),
 * replaces the caller's curve with the trimmed one and derives efficiency, imbalance and speed for
 * the shared results. The multi-plate path walks ten plates from the tenth to the first, counts
 * axles as they climb and leave, and merges the findings into one entry per axle. Rows, plates and
 * axles count from 1, wheel indexes inside a row from 0. No state outlives a call except in the
 * caller's tables and records.
 */
#include "instruments/analisipiastre.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr auto kErrorLog = "error.log";
// The start and cut lines and the "Peso Dinamico Minimo" lines of one analysis share this
// file: "DatiFrenata.log" is this same file where names ignore case, and a second file
// differing only by case would split one analysis's trace in two.
constexpr auto kDatiFrenataLog = "datifrenata.log";

// nearbyint follows the current rounding mode; in the default one halves go to the even number, so
// 2.5 gives 2 and 3.5 gives 4.
int arrotonda(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

// An empty callback turns tracing off here, so callers need not test it first.
void trace(const TracciaPiastre& t, const char* file, const QString& text)
{
    if (t)
        t(QString::fromLatin1(file), text);
}

} // namespace

// Replaces each inner value with the mean of its two neighbours, leaving out the value itself:
// 100, 900, 200 gives 150 in the middle. The first and last entries are not written. copia must be
// a separate copy of the row, otherwise values already smoothed would feed the next ones. The
// 64-bit sum keeps two large readings from overflowing.
void lisciaRiga(const int32_t* copia, int32_t* riga, int n)
{
    for (int i = 1; i <= n - 2; ++i)
        riga[i] = static_cast<int32_t>((static_cast<int64_t>(copia[i - 1]) + copia[i + 1]) / 2);
}

// Cuts to tenths, then rounds up only from six tenths: 12.5 and 12.59 give 12, 12.6 gives 13. The
// small addend keeps a value such as 12.6, stored slightly low, from dropping to 12.5.
int arrotondaDissimmetria(double percentuale)
{
    // Written as a negated comparison so that NaN, as well as a negative value, ends in 0; the
    // upper bound keeps the integer conversions in range.
    if (!(percentuale >= 0) || percentuale > 1e9)
        return 0;
    const auto decimi = static_cast<long long>(std::floor(percentuale * 10.0 + 0.00001));
    return static_cast<int>(decimi / 10 + (decimi % 10 >= 6 ? 1 : 0));
}

// One pass finds both the start row, where a front wheel (index 0 or 1) first exceeds 200, and the
// time each wheel first reaches 200. A start that is missing or falls on the last row becomes row
// 1, so the caller gets a usable row. VELPIASTRE is written on every call, 0 when neither wheel
// pair gives a speed.
int elimina_curva_salita_piastre_ant(const Tdatafrenata& curva, int n, double lunghezzaVuvived, double& VELPIASTRE,
                                     const TracciaPiastre& traccia)
{
    n = std::clamp(n, 0, kRigheFrenata);
    int inizio = 0;
    std::array<double, 4> arrivo{};
    std::array<bool, 4> arrivato{};
    for (int f = 1; f <= n; ++f) {
        const auto& r = curva[static_cast<std::size_t>(f)];
        if (inizio == 0 && (r.p[0] > 200 || r.p[1] > 200)) {
            inizio = f;
            trace(traccia, kDatiFrenataLog, QStringLiteral("RILEVATO pesi > 200: ") + QString::number(f));
        }
        for (int k = 0; k < 4; ++k) {
            if (!arrivato[k] && r.p[k] >= 200) {
                arrivato[k] = true;
                arrivo[k] = r.t;
                trace(traccia, kErrorLog, QStringLiteral("RILEVATO SALITA VUVIVED ") + QString::number(k)
                                              + QStringLiteral(" TEMPO: ") + QString::number(arrivo[k], 'f', 2));
            }
        }
    }
    if (inizio == 0 || inizio == n)
        inizio = 1;
    // Speed from the delay between two arrivals in milliseconds: a length of 1 metre and a delay
    // of 500 ms give 1 / 0.5 * 3.6 = 7.2 km/h. A time of 0 counts as no arrival, and the front
    // wheel must arrive after the rear one; otherwise -1 tells the caller to try the other pair.
    const auto velocita = [&](int ant, int post) {
        const double d = arrivo[ant] - arrivo[post];
        if (arrivo[ant] > 0 && arrivo[post] > 0 && d > 0)
            return lunghezzaVuvived / (d / 1000.0) * 3.6;
        return -1.0;
    };
    VELPIASTRE = velocita(0, 2);
    if (VELPIASTRE < 0)
        VELPIASTRE = velocita(1, 3);
    if (VELPIASTRE < 0)
        VELPIASTRE = 0;
    return inizio;
}

// Uses the same threshold of 200 on the first two wheel indexes, but measures no speed. Row 1 is
// the answer when nothing exceeds it or only the last row does.
int elimina_curva_moto(const Tdatafrenata& curva, int n, const TracciaPiastre& traccia)
{
    n = std::clamp(n, 0, kRigheFrenata);
    for (int f = 1; f <= n; ++f) {
        const auto& r = curva[static_cast<std::size_t>(f)];
        for (int k = 0; k < 2; ++k) {
            if (r.p[k] > 200) {
                trace(traccia, kErrorLog, QStringLiteral("RILEVATO SALITA VUVIVED ANTERIORE ") + QString::number(k));
                return f == n ? 1 : f;
            }
        }
    }
    return 1;
}

namespace {

// The force limit of the control that actuates wheel `w` (1..4).
int limiteComando(const ParametriPicco& par, int w)
{
    // The parking test comes first and overrides category and control layout. Only a motorcycle
    // with LEVA1_PEDALE1 can get LIMITE2: on wheels 3 and 4 when TIPOFRENATA is 3, on every wheel
    // when it is 2.
    const tdatiVeicolo& v = par.veicolo;
    if (v.STAZIONAMENTO)
        return v.LIMITESTAZ;
    if (par.categoria != QLatin1String("MOTO"))
        return v.LIMITE1;
    const QString& az = v.AZIONAMENTOFRENOSERVIZIO;
    if (az == QLatin1String("LEVA1_PEDALE1")) {
        if (par.TIPOFRENATA == 3)
            return w <= 2 ? v.LIMITE1 : v.LIMITE2;
        if (par.TIPOFRENATA == 2)
            return v.LIMITE2;
    }
    // "LEVA1_LEVA2", "PEDALE", a single-axle front step, and every undefined case.
    return v.LIMITE1;
}

// Tells whether the control readings of a row allow its brake force to count as a peak. The
// comparison is strict, so a reading equal to L already refuses the row. Which reading is tested
// depends on category, scheme and step: scheme II with TIPOFRENATA 3 tests pdl1 for wheels 1 and 2
// and pdl2 for 3 and 4, while CC needs both below L. An unknown scheme or category passes without
// a test.
bool controlloPassa(const ParametriPicco& par, int w, int L, int pdl1, int pdl2)
{
    const tdatiVeicolo& v = par.veicolo;
    if (par.categoria == QLatin1String("MOTO")) {
        if (v.STAZIONAMENTO)
            return pdl2 < L;
        const QString& s = v.SCHEMAFRENOMOTO;
        const bool anteriore = w <= 2;
        if (s == QLatin1String("II")) {
            if (par.TIPOFRENATA == 3)
                return anteriore ? pdl1 < L : pdl2 < L;
            if (par.TIPOFRENATA == 1)
                return pdl1 < L;
            return pdl2 < L;
        }
        if (s == QLatin1String("IC")) {
            if (par.TIPOFRENATA == 3)
                return anteriore ? (pdl1 < L && pdl2 < L) : pdl2 < L;
            if (par.TIPOFRENATA == 1)
                return pdl1 < L && pdl2 < L;
            return pdl2 < L;
        }
        if (s == QLatin1String("CC"))
            return pdl1 < L && pdl2 < L;
        return true;
    }
    if (par.categoria == QLatin1String("AUTO"))
        return v.STAZIONAMENTO ? pdl2 < L : pdl1 < L;
    return true;
}

// Serves both as the candidate being followed and as the best peak accepted for a wheel; in the
// accepted record aperto means that a peak has been stored. inizio and fine are curve rows, tempo
// is the time between them, and differenza is the largest gap to the partner wheel.
struct Picco {
    bool aperto = false;
    int picco = 0;
    int peso = 0;
    int inizio = 0;
    int fine = 0;
    int tempo = 0;
    int pesoMinimo = 0;
    int differenza = 0;
};

// A max of 0 cannot crash: the division is done in double, and the infinity or NaN it yields is
// turned into 0 by the rounding.
int percento(int diff, int max)
{
    return arrotondaDissimmetria(static_cast<double>(diff) / max * 100.0);
}

} // namespace

void RilevaPiccoFrenata(Tdatafrenata& curva, Tdatafrenata& prova, int n, const ParametriPicco& par,
                        trisultatifrenata& ris, TrisultatiAnalisiFrenata& condivisi, int& FrenoAmmissibile,
                        int& FrenoAmmissibile2, const TracciaPiastre& traccia)
{
    // The resampled curve has at most 800 rows; the trim reads one row past the last
    // analysed one, always inside the table.
    const int N = std::clamp(n, 0, kMaxLettureFrenata);
    ris = trisultatifrenata{};
    // The arrivals on the plates are always looked for (they give the speed measured by the
    // plates, a motorcycle's too); a motorcycle's braking part starts where its own variant says.
    int S = elimina_curva_salita_piastre_ant(curva, N, par.lunghezzaVuvived, ris.VELPIASTRE, traccia);
    if (par.categoria == QLatin1String("MOTO"))
        S = elimina_curva_moto(curva, N, traccia);
    // The last 20 rows are left out of the analysis and of the trimmed curve.
    const int ultima = N - 20;
    FrenoAmmissibile = 100;
    FrenoAmmissibile2 = 100;
    std::fill(prova.begin(), prova.begin() + kMaxLettureFrenata + 1, CellInfo_PstrFreniKvr{});

    std::array<Picco, 4> accettato{};
    std::array<int, 4> istantanea{};
    std::array<long long, 4> sommaPeso{};
    // Clamping the index lets the code ask for the row before or after the current one at the ends
    // of the table.
    const auto riga = [&](int l) -> const CellInfo_PstrFreniKvr& { return curva[static_cast<std::size_t>(std::clamp(l, 0, kRigheFrenata))]; };

    // The trimmed curve: row 1 zero, row 2 the row after the start, times from the start.
    {
        int c = 1;
        for (int l = S; l <= ultima; ++l) {
            ++c;
            if (c > kMaxLettureFrenata)
                break;
            // Works on a copy, since the peak search below still needs the original rows and times
            // in curva.
            CellInfo_PstrFreniKvr r = riga(l + 1);
            r.t -= riga(S).t;
            prova[static_cast<std::size_t>(c)] = r;
        }
    }

    for (int w = 1; w <= 4; ++w) {
        const int i = w - 1;
        // With ASSEDOPPIO, wheels 1 and 3 are compared with the next wheel, 2 or 4. For wheel 4
        // the partner index would be 4, past the array, so it may be used only when conPartner is
        // true.
        const bool conPartner = par.ASSEDOPPIO && (w == 1 || w == 3);
        const int q_i = i + 1;
        const int L = limiteComando(par, w);
        const QString ruota = QString::number(i);

        // Pre-scan: braking start and end, maxima.
        int massimo = 0;
        int massimoPartner = 0;
        int inizio = 0;
        int fine = 0;
        // Braking starts at the first force above 100 and ends at the first later one below a
        // fifth of the maximum so far. The division is on integers: a maximum of 1250 gives 12 *
        // 20 = 240. Once set, the end does not move.
        for (int l = S; l <= ultima; ++l) {
            const int b = riga(l).a[static_cast<std::size_t>(i)];
            massimo = std::max(massimo, b);
            if (inizio == 0 && b > 100)
                inizio = l;
            else if (inizio != 0 && fine == 0 && massimo > 100 && b < (massimo / 100) * 20)
                fine = l;
            if (conPartner)
                massimoPartner = std::max(massimoPartner, riga(l).a[static_cast<std::size_t>(q_i)]);
        }
        // A third of the wheel's maximum is the lowest force accepted as part of a peak. Both
        // thresholds are recomputed for each wheel, so the caller is left with those of wheel 4.
        FrenoAmmissibile = arrotonda(massimo / 3.0);
        FrenoAmmissibile2 = arrotonda(massimoPartner / 3.0);
        // With no braking found the start falls back to S, and with no end found the window is
        // empty. Otherwise the peak search skips the first third: start 100 and end 190 give row
        // 130.
        inizio = std::max(inizio, S);
        fine = std::max(fine, inizio);
        const int analisi = inizio + (fine - inizio) / 3;
        trace(traccia, kDatiFrenataLog, ruota + QStringLiteral(": Inizio Taglio: ") + QString::number(S));
        trace(traccia, kDatiFrenataLog, ruota + QStringLiteral(": Inizio:") + QString::number(inizio)
                                            + QStringLiteral(" - fine:") + QString::number(fine));
        trace(traccia, kDatiFrenataLog, ruota + QStringLiteral(": Inizio Analisi ") + QString::number(analisi));

        Picco cand;
        int pesoMinimo = 9999999;
        for (int l = S; l <= ultima; ++l) {
            const auto& r = riga(l);
            // The static weight sums rows N-69 to N-20, fifty in all when the trimmed part covers
            // them, which is the divisor used in the totals. It comes before the skip below
            // because these rows count even when they precede the peak search.
            if (l > N - 70)
                sommaPeso[static_cast<std::size_t>(i)] += r.p[static_cast<std::size_t>(i)];
            if (l < analisi)
                continue;
            const int b = r.a[static_cast<std::size_t>(i)];
            const int bPrima = riga(l - 1).a[static_cast<std::size_t>(i)];
            const int p = r.p[static_cast<std::size_t>(i)];
            const int q = conPartner ? r.a[static_cast<std::size_t>(q_i)] : 0;
            // The minimum weight is sampled only while the force is falling and is not reset
            // between candidates, so a later peak may report a minimum seen earlier on the same
            // wheel.
            if (b < bPrima && p < pesoMinimo)
                pesoMinimo = p;
            // Only a rise above the candidate's own peak gets here. The candidate opens even if
            // the control check then refuses the row, in which case peak and weight keep their
            // previous values.
            if (b > bPrima && b > cand.picco && b >= FrenoAmmissibile) {
                if (!cand.aperto) {
                    cand.aperto = true;
                    cand.inizio = l;
                }
                if (controlloPassa(par, w, L, r.pdl1, r.pdl2)) {
                    cand.picco = b;
                    cand.peso = p;
                    const int diff = std::abs(b - q);
                    if (conPartner && diff > cand.differenza && q >= FrenoAmmissibile2 && b >= 0 && q >= 0) {
                        cand.differenza = diff;
                        istantanea[static_cast<std::size_t>(i)] = percento(diff, std::max(b, q));
                    }
                }
            } else if (cand.aperto) {
                // A candidate closes when the force drops below the threshold or loses more than
                // 40 percent of the peak: after a peak of 1000 it closes under 600. One still open
                // at the last row is not accepted, so a peak needs its fall inside the analysed
                // rows.
                if (b < FrenoAmmissibile || cand.picco - b > cand.picco / 100.0 * 40.0) {
                    auto& acc = accettato[static_cast<std::size_t>(i)];
                    // Of several closed candidates the highest stays; on a tie the earlier one
                    // does.
                    if (!acc.aperto || cand.picco > acc.picco) {
                        acc = cand;
                        acc.aperto = true;
                        acc.fine = l;
                        acc.tempo = static_cast<int>(r.t) - static_cast<int>(riga(cand.inizio).t);
                        acc.pesoMinimo = pesoMinimo;
                    }
                    trace(traccia, kDatiFrenataLog, QStringLiteral("Peso Dinamico Minimo: ") + QString::number(w)
                                                        + QStringLiteral(" - ") + QString::number(pesoMinimo));
                    cand = Picco{};
                } else if (conPartner && b > 0 && q > 0 && std::abs(b - q) > cand.differenza) {
                    cand.differenza = std::abs(b - q);
                }
            }
        }
        ris.TFrenata[static_cast<std::size_t>(i)] = accettato[static_cast<std::size_t>(i)].tempo;
    }

    // Totals.
    std::copy(prova.begin(), prova.end(), curva.begin());
    for (std::size_t i = 0; i < 4; ++i) {
        const Picco& acc = accettato[i];
        ris.pesoSt[i] = static_cast<int32_t>(sommaPeso[i] / 50);
        ris.ForzaMax[i] = acc.picco;
        ris.pesodin[i] = acc.peso;
        ris.pesodinMinimo[i] = acc.pesoMinimo;
        ris.Eff[i] = acc.peso > 0 ? arrotonda(static_cast<double>(acc.picco) / acc.peso * 100.0) : 0;
        ris.pesoStTot += ris.pesoSt[i];
        ris.pesodinTot += ris.pesodin[i];
        ris.ForzaMaxTot += ris.ForzaMax[i];
        ris.TMaxFrenata = std::max(ris.TMaxFrenata, ris.TFrenata[i]);
    }
    // Speed lost in braking as time by deceleration, with mass taken as weight / 9.81. For 500 ms,
    // a total force of 6000 and a total weight of 9810: 0.5 * (6000 / 1000) * 3.6 = 10.8. Below a
    // total weight of 1 it is 0, which also avoids dividing by zero.
    ris.Vel = ris.pesodinTot >= 1
                  ? ris.TMaxFrenata / 1000.0 * (ris.ForzaMaxTot / (ris.pesodinTot / 9.81)) * 3.6
                  : 0.0;
    ris.DissAntIstantanea = accettato[0].differenza > 0 ? istantanea[0] : 0;
    ris.DissPosIstantanea = accettato[2].differenza > 0 ? istantanea[2] : 0;
    // Relates the largest gap seen during the accepted peak of the first wheel to the higher of
    // the two peak forces. w is the index of the first wheel of the axle, 0 or 2.
    const auto dissDifferenza = [&](std::size_t w) {
        const int d = accettato[w].differenza;
        const int m = std::max(ris.ForzaMax[w], ris.ForzaMax[w + 1]);
        return d > 0 && m > 0 ? percento(d, m) : 0;
    };
    ris.DissAnt = dissDifferenza(0);
    ris.DissPos = dissDifferenza(2);
    // Compares the two peaks even if they fell on different rows: 3000 and 2400 give 600 / 3000 =
    // 20. If either wheel has no peak the result is 0, not 100.
    const auto dissPicchi = [&](std::size_t w) {
        const int f1 = ris.ForzaMax[w];
        const int f2 = ris.ForzaMax[w + 1];
        return f1 > 0 && f2 > 0 ? percento(std::abs(f1 - f2), std::max(f1, f2)) : 0;
    };
    ris.DissAntPicco = dissPicchi(0);
    ris.DissPosPicco = dissPicchi(2);

    if (traccia && par.FLAGLOG) {
        const auto riga4 = [&](const char* label, const std::array<int32_t, 4>& v) {
            for (int k = 0; k < 4; ++k)
                trace(traccia, kErrorLog, QString::fromLatin1(label).arg(k) + QString::number(v[static_cast<std::size_t>(k)]));
        };
        trace(traccia, kErrorLog, QStringLiteral("///////////////////////Funzione RilevaPiccoFrenata//////////////////////"));
        riga4("PESODIN %1        :", ris.pesodin);
        riga4("PESODINMIN %1     :", ris.pesodinMinimo);
        riga4("PESOST %1         :", ris.pesoSt);
        // The labels do not match the field names: DissAnt in the log prints DissAntPicco, and the
        // field DissAnt appears as DissDinAnt. The rear axle follows the same scheme.
        trace(traccia, kErrorLog, QStringLiteral("DissAntNew       :") + QString::number(ris.DissAntIstantanea));
        trace(traccia, kErrorLog, QStringLiteral("DissPosNew       :") + QString::number(ris.DissPosIstantanea));
        trace(traccia, kErrorLog, QStringLiteral("DissAnt          :") + QString::number(ris.DissAntPicco));
        trace(traccia, kErrorLog, QStringLiteral("DissPos          :") + QString::number(ris.DissPosPicco));
        trace(traccia, kErrorLog, QStringLiteral("DissDinAnt       :") + QString::number(ris.DissAnt));
        trace(traccia, kErrorLog, QStringLiteral("DissDinPos       :") + QString::number(ris.DissPos));
        riga4("FORZA %1          :", ris.ForzaMax);
        riga4("TEMPO %1          :", ris.TFrenata);
        trace(traccia, kErrorLog, QStringLiteral("Velocit\u00e0 rilevata:") + QString::number(ris.Vel));
        trace(traccia, kErrorLog, QStringLiteral("Velocit\u00e0 Piastre rilevata:") + QString::number(ris.VELPIASTRE));
        trace(traccia, kErrorLog, QStringLiteral("///////////////////////Funzione RilevaPiccoFrenata//////////////////"));
    }

    condivisi.velocita = static_cast<float>(par.USAVELOCITAPIASTRE ? ris.VELPIASTRE : ris.Vel);
    for (std::size_t i = 0; i < 4; ++i) {
        condivisi.forzaFreno[i] = ris.ForzaMax[i];
        condivisi.pesoStatico[i] = ris.pesoSt[i];
        // A wheel without an accepted peak has no dynamic weight, so the static one takes its
        // place in the shared results.
        condivisi.pesoDinamico[i] = ris.pesodin[i] < 1 ? ris.pesoSt[i] : ris.pesodin[i];
        condivisi.efficienza[i] = static_cast<float>(ris.Eff[i]);
    }
    condivisi.dissimmetriaAnt = static_cast<float>(ris.DissAntPicco);
    condivisi.dissimmetriaPost = static_cast<float>(ris.DissPosPicco);
    condivisi.dissimmetriaAntMax = static_cast<float>(std::max(ris.DissAnt, ris.DissAntPicco));
    condivisi.dissimmetriaPostMax = static_cast<float>(std::max(ris.DissPos, ris.DissPosPicco));
}

// Difference as a percentage of the larger value: 3000 and 2400 give 20. Two zeros give 100, so an
// axle without any braking shows full imbalance.
int percentualeDissimmetria(double a, double b)
{
    const double M = std::max(a, b);
    const double m = std::min(a, b);
    if (M == 0)
        return 100;
    return arrotonda((M - m) / M * 100.0);
}

// Returns false for too many axles or none. ASSIMOTRICE is the number of axles that pass first and
// are counted but not recorded: with 2 of them, the third axle on a plate goes to entry 1.
bool ElaborazioneCurvaAutocarro(tMultiPiattaforme& piastre, bool LEGGERO, TRISULTATIASSETOTALE& R, quint8 ASSIMOTRICE,
                                quint8 ASSIVEICOLO)
{
    // More axles than the ten entries would write past the results: refused, untouched.
    if (ASSIVEICOLO > kMaxAssiAutocarro)
        return false;
    const int assi = ASSIVEICOLO;
    const int motrice = ASSIMOTRICE;
    // Weight above which a plate counts as loaded.
    const int W = LEGGERO ? 100 : 500;

    for (int e = 1; e <= 10; ++e) {
        TRISULTATIASSE& r = R[e];
        r.PESOSX = r.PESODX = r.PESODINSX = r.PESODINDX = r.PESODISS = 0;
        r.FRENOSX = r.FRENODX = r.FRENODISS = 0;
        // Every curve row the accumulation may reach.
        for (auto& row : r.datifrenata)
            std::fill(row.begin(), row.begin() + 5, 0);
    }
    // Plates i and i-2 lie on the same side, and the delay between them gives the speed: 400 ms
    // gives 1.1 / 0.4 * 3.6 = 9.9. With ASSIMOTRICE above 0, or a delay that is not positive,
    // velocitaMedia keeps its value.
    if (motrice == 0) {
        for (int i = 10; i >= 3; --i) {
            const int d = piastre[i - 2].Delay - piastre[i].Delay;
            if (d > 0)
                piastre[i].velocitaMedia = 1.1 / (d / 1000.0) * 3.6;
        }
    }
    // No axle to analyse: the entries stay cleared, so no earlier run's results remain.
    if (assi == 0)
        return false;
    // The earlier of plates 9 and 10 is the origin of the time axis shared by all plates.
    const int O = std::min(piastre[9].Delay, piastre[10].Delay);

    for (int i = 10; i >= 1; --i) {
        const Tpiattaforma& pl = piastre[i];
        const bool sinistra = i % 2 == 1;
        const auto C = [&](int k) { return pl.DatiFrenata[static_cast<std::size_t>(k)][3]; };
        const auto B = [&](int k) { return pl.DatiFrenata[static_cast<std::size_t>(k)][4]; };
        // State of one plate: v and h are the highest brake force and its row, u the highest
        // weight, n the axles counted so far, r0 the row of the last climb, o the weight still
        // present from row 770 on, and ultimaVoce the last entry filled. sopra means an axle is on
        // the plate, finito that it has been closed.
        int v = 0, h = 0, u = 0, n = 0, r0 = 0, arrivo = 0, o = 0, ultimaVoce = 0;
        bool sopra = false, finito = false;
        const int pair = (i + 1) / 2;
        // Shift of this plate's rows on the common axis, one row per 8 units of delay: a plate 800
        // later than the origin puts its row 5 at row 105.
        const int offsetCurva = (pl.Delay - O) / 8;

        for (int k = 1; k <= 790; ++k) {
            const int c = C(k);
            const int b = B(k);
            int a = n - motrice;
            // Adds the sample to the curve of the axle now on the plate, so its passes over
            // successive plates join into one curve. Columns 1 and 2 take left and right brake
            // force, 4 and 3 left and right weight.
            if (sopra && n > 0 && a >= 1 && a <= assi) {
                const long long cr = static_cast<long long>(offsetCurva) + k;
                if (cr >= 1 && cr <= 2600) {
                    auto& row = R[a].datifrenata[static_cast<std::size_t>(cr)];
                    if (sinistra) {
                        row[4] += c;
                        row[1] += b;
                    } else {
                        row[3] += c;
                        row[2] += b;
                    }
                }
            }
            if (c >= 200000)
                continue;
            // Plates 9 and 10 ignore the first 20 rows after the climb. On equal forces the later
            // row is kept.
            if (sopra && !finito && b >= v && (i <= 8 || k >= r0 + 20)) {
                v = b;
                h = k;
            }
            if (k >= 770 && c > o && c > W)
                o = c;
            if (c >= u && !finito) {
                u = c;
                if (c > W && !sopra) {
                    a = n - motrice;
                    // A plate pair counts at most as many recorded axles as its own number, and no
                    // more than the vehicle has: plates 3 and 4 form pair 2, so a third axle there
                    // is not counted.
                    const int limite = assi < pair ? assi : pair;
                    if (!(a > 0 && a == limite)) {
                        sopra = true;
                        ++n;
                        r0 = k;
                        arrivo = i;
                    }
                }
                continue;
            }
            // Falling weight, or the axle has finished.
            const bool lascia = (c <= (u / 100) * 30 && std::abs(k - r0) > 30) || o > W;
            if (lascia && !(n - motrice > assi || finito)) {
                finito = true;
                sopra = false;
                // An axle of the group that is not recorded only resets the maxima.
                if (n <= motrice) {
                    v = 0;
                    u = 0;
                } else {
                    a = n - motrice;
                    TRISULTATIASSE& e = R[a];
                    ultimaVoce = a;
                    int32_t& freno = sinistra ? e.FRENOSX : e.FRENODX;
                    // Keeps the highest force over all plates, together with its row, its plate
                    // and the weight at that row, which becomes the dynamic weight. These must
                    // change together, since the row means nothing without its plate.
                    if (freno < v) {
                        e.FRENATAVALIDA = ((sinistra && i == 1) || (!sinistra && i == 2)) && (LEGGERO || freno >= 500);
                        (sinistra ? e.IPICCOFRENOSX : e.IPICCOFRENODX) = h;
                        (sinistra ? e.VUVIVEDPICCOFRENOSX : e.VUVIVEDPICCOFRENODX) = i;
                        freno = v;
                        (sinistra ? e.PESODINSX : e.PESODINDX) = C(std::max(h, 1));
                    }
                    // Climb and leave positions are replaced by each later plate whose force
                    // exceeds 500, so the lowest-numbered such plate remains.
                    if (v > 500) {
                        (sinistra ? e.IFRONTESALITAPESOSX : e.IFRONTESALITAPESODX) = r0;
                        (sinistra ? e.IFRONTEDISCESAPESOSX : e.IFRONTEDISCESAPESODX) = k;
                        (sinistra ? e.VUVIVED_FRONTESALITAPESOSX : e.VUVIVED_FRONTESALITAPESODX) = arrivo;
                        (sinistra ? e.VUVIVED_FRONTEDISCESAPESOSX : e.VUVIVED_FRONTEDISCESAPESODX) = i;
                    }
                    if (i == 9 || i == 10) {
                        (sinistra ? e.PESOSX : e.PESODX) = o;
                        (sinistra ? e.FORZAPARASSITASX : e.FORZAPARASSITADX) = v;
                        e.VELOCITAINGRESSO = pl.velocitaMedia;
                    }
                    if (o > W)
                        (sinistra ? e.PESOSX : e.PESODX) = o;
                }
                continue;
            }
            const int prossimo = C(k + 1);
            // After an axle has left, a next sample more than a tenth higher announces another:
            // from 1000, 1101 rearms the plate and 1100 does not. Clearing u lets the next sample
            // count as a new climb.
            if (prossimo > c + c / 10 && c > W && finito) {
                finito = false;
                v = 0;
                u = 0;
            } else if (o > W && ultimaVoce >= 1 && ultimaVoce <= assi) {
                int32_t& peso = sinistra ? R[ultimaVoce].PESOSX : R[ultimaVoce].PESODX;
                peso = std::max(peso, o);
            }
        }
    }

    for (int a = 1; a <= assi; ++a) {
        TRISULTATIASSE& e = R[a];
        // The check avoids a division by zero; without a dynamic weight the efficiency field is
        // not written.
        if (e.PESODINSX > 0)
            e.EFFSX = arrotonda(static_cast<double>(e.FRENOSX) / e.PESODINSX * 100.0);
        if (e.PESODINDX > 0)
            e.EFFDX = arrotonda(static_cast<double>(e.FRENODX) / e.PESODINDX * 100.0);
        e.FRENODISS = percentualeDissimmetria(e.FRENOSX, e.FRENODX);
    }
    return true;
}
