/*
 * Computes the ovality hold and its result, plus the lock curve cut and the suspension values of
 * the same test. finestraOvalizzazione gives the force band, TACQUISIZIONEOVALIZZAZIONE is fed one
 * pass at a time until it reports completion, and spreadOvalizzazione measures a recorded window
 * whose spread percentualeOvalizzazione turns into a percentage. A hold object serves one hold,
 * since nothing sets it back once complete. The free functions keep no state, though
 * taglioCurvaMaxFreno changes the curve store it is given.
 */
#include "rollertest/ovalizzazioneserbia.h"

#include "rollertest/letturefreno.h"

#include <algorithm>
#include <cmath>
#include <vector>

TFINESTRAFORZA finestraOvalizzazione(double maxFrenataSX, double maxFrenataDX, bool quattroRuoteMotrici)
{
    // Lock forces of 2000 and 3000 N give a band from 900 to 1850 N: the weaker side sets the
    // lower bound, the stronger one the upper.
    if (!quattroRuoteMotrici)
        return {0.45 * std::min(maxFrenataSX, maxFrenataDX), 0.45 * std::max(maxFrenataSX, maxFrenataDX) + 500};
    // Without a left lock force the difference has no measure: the right one stands.
    double riferimento = maxFrenataDX;
    // The percentage is truncated before the comparison: 3000 against 3170 N is 5.67, counts as 5
    // and takes the left force, so the band is 1350 to 1850 N.
    if (maxFrenataSX > 0 && std::trunc(std::abs(maxFrenataSX - maxFrenataDX) / maxFrenataSX * 100) <= 5)
        riferimento = maxFrenataSX;
    return {0.45 * riferimento, 0.45 * riferimento + 500};
}

int tempoMassimoFrenata(int PROVAINCORSO, bool quattroRuoteMotrici, int PROVAPERASSE)
{
    return PROVAINCORSO > 1 && (!quattroRuoteMotrici || PROVAPERASSE == 2) ? 30000 : 20000;
}

TACQUISIZIONEOVALIZZAZIONE::TACQUISIZIONEOVALIZZAZIONE(TFINESTRAFORZA finestra, bool sinistro, bool destro,
                                                       qint64 adessoMs, bool quattroRuoteMotrici)
    : m_finestra(finestra), m_sinistro(sinistro), m_destro(destro), m_quattro(quattroRuoteMotrici),
      m_verificaDX(destro || !quattroRuoteMotrici), m_time1(adessoMs)
{
}

void TACQUISIZIONEOVALIZZAZIONE::marcatoreInizio(bool sinistro, int campione)
{
    if (m_quattro)
        (sinistro ? iovasx : iovadx) = campione;
    else
        iovasx = iovadx = campione;
}

bool TACQUISIZIONEOVALIZZAZIONE::passo(qint64 adessoMs, double frenoSchedaSX, double frenoSchedaDX, int campione)
{
    // A finished hold is frozen: later passes change no average, marker or spread.
    if (m_completa)
        return true;
    if (m_sinistro)
        m_mediaSX.aggiungi(frenoSchedaSX);
    if (m_verificaDX)
        m_mediaDX.aggiungi(frenoSchedaDX);

    // Either side out of the band restarts the window; the last side checked decides.
    m_inFinestra = false;
    // If the left side is out and the right one in, m_inFinestra ends true, but m_time1 has just
    // become this pass's time, so the elapsed time is 0 and nothing is acquired or completed.
    const auto verifica = [&](double f) {
        if (!m_finestra.contiene(f)) {
            m_inFinestra = false;
            m_time1 = adessoMs;
        } else {
            m_inFinestra = true;
        }
    };
    if (m_sinistro)
        verifica(m_mediaSX.valore());
    if (m_verificaDX)
        verifica(m_mediaDX.valore());

    // m_time1 is the last pass out of the band, or the construction time. Last out at 5000 ms, the
    // hold acquires from 6000 and completes from 9000.
    const bool acquisisce = adessoMs - m_time1 >= kAcquisizioneMs && m_inFinestra;
    // The band check uses the average, but the extremes take the board's own force, so the
    // smoothing does not flatten the ripple being measured.
    const auto estremi = [](double f, double& max, double& min) {
        if (f > max && f > 0)
            max = f;
        if (f < min && f > 0)
            min = f;
    };
    // An ordinary vehicle's side that does not acquire clears both markers: the right side's
    // unsettled pass moves the left window's start too (its extremes are its own).
    if (m_sinistro) {
        if (acquisisce) {
            estremi(frenoSchedaSX, m_maxSX, m_minSX);
            if (iovasx == -1)
                marcatoreInizio(true, campione);
        } else {
            m_maxSX = kMassimoIniziale;
            m_minSX = kMinimoIniziale;
            marcatoreInizio(true, -1);
        }
    }
    if (m_destro) {
        // The right side also waits for a settled force (above 100 N, within 500 N of the
        // previous pass).
        const bool stabile = m_destroPrecedente > 100 && std::abs(m_destroPrecedente - m_mediaDX.valore()) < 500;
        // On an ordinary vehicle the left block has already run in this pass. If it sets both
        // markers to 10 and the right side is unsettled, both return to -1; at sample 11 the left
        // sets them again and a settled right side keeps 11.
        if (acquisisce && stabile) {
            estremi(frenoSchedaDX, m_maxDX, m_minDX);
            if (iovadx == -1)
                marcatoreInizio(false, campione);
        } else {
            m_maxDX = kMassimoIniziale;
            m_minDX = kMinimoIniziale;
            marcatoreInizio(false, -1);
        }
        // Stored after the check above; stored earlier, the average would be compared with itself
        // and the 500 N limit could never fail.
        m_destroPrecedente = m_mediaDX.valore();
    }

    if (adessoMs - m_time1 >= kDurataMs && m_inFinestra) {
        // A minimum still at its initial 9000 means no reading came below it, so the spread is 0.
        // Extremes of 2100 and 1950 give 150.
        if (m_sinistro)
            m_variazioneSX = m_minSX >= kMinimoIniziale ? 0 : m_maxSX - m_minSX;
        if (m_destro)
            m_variazioneDX = m_minDX >= kMinimoIniziale ? 0 : m_maxDX - m_minDX;
        // The end marker is the sample after this pass's (the one the next pass stores).
        if (!m_quattro)
            iovasx_f = iovadx_f = campione + 1;
        else
            (m_sinistro ? iovasx_f : iovadx_f) = campione + 1;
        m_completa = true;
    }
    return m_completa;
}

std::optional<int> spreadOvalizzazione(const TLETTUREFRENO& letture, int curva, int serie, int inizio, int fine,
                                       std::optional<double> mantieni)
{
    // Only the samples of the store exist.
    const int n = letture.campioniPerSerie();
    const int ultimo = std::min(fine, n);
    if (ultimo < 1 || inizio > ultimo)
        return std::nullopt;
    // Samples are numbered from 1, so the copy has one extra place and index 0 stays unused.
    // Smoothing works on this copy and leaves the store as recorded.
    std::vector<double> x(static_cast<std::size_t>(ultimo) + 1, 0);
    for (int s = 1; s <= ultimo; ++s)
        x[static_cast<std::size_t>(s)] = letture.valore(curva, serie, s);
    for (int passata = 0; passata < 3; ++passata) {
        // Each pass works in place, averaging a sample with its already smoothed predecessor: 100,
        // 200, 300 become 100, 150, 225 in the first pass if `fine` is above 3. Sample 1 is never
        // changed.
        for (int s = 2; s <= fine - 1 && s <= ultimo; ++s) {
            double& v = x[static_cast<std::size_t>(s)];
            // A kept sample is not altered, but it still enters the mean of the sample after it.
            if (mantieni && v == *mantieni)
                continue;
            v = std::trunc((x[static_cast<std::size_t>(s) - 1] + v) / 2);
        }
    }
    std::optional<long long> max, min;
    // A start below 1, such as a marker still at -1, reads from sample 1.
    for (int s = std::max(inizio, 1); s <= ultimo; ++s) {
        const double v = x[static_cast<std::size_t>(s)];
        if (v <= 0)
            continue;
        const long long r = std::llround(std::nearbyint(v));
        max = max ? std::max(*max, r) : r;
        min = min ? std::min(*min, r) : r;
    }
    if (!max)
        return std::nullopt;
    return static_cast<int>(std::min<long long>(*max - *min, kSpreadNonMisurato));
}

std::optional<int> percentualeOvalizzazione(std::optional<int> spread, double maxFreno)
{
    if (!(maxFreno > 0))
        return std::nullopt;
    // A side whose window held no positive sample was not measured: its spread counts as
    // the largest (999999), above any force, so it fails rather than passing unmeasured.
    if (!spread)
        return 99;
    // This also bounds the division below: 150 over 3000 gives 5.
    if (*spread >= maxFreno)
        return 99;
    return static_cast<int>(std::nearbyint(*spread / maxFreno * 100));
}

bool taglioCurvaMaxFreno(TLETTUREFRENO& m, int curva, double maxpedsx, double maxpedDx, TFORZEBLOCCAGGIO& forze)
{
    if (maxpedDx >= maxpedsx)
        return false;
    const auto taglia = [&](int serieForza, int seriePedale, bool sinistro) {
        const int c = sinistro ? m.indiceLettureSX(curva) : m.indiceLettureDX(curva);
        // The counter is one past the last sample, and the old end must be taken before the
        // counter is overwritten.
        const int vecchio = c - 1;
        int j = 1;
        // With pedal forces 50, 80, 120 and a limit of 100, j stops at 3: samples 1 and 2 stay and
        // the counter becomes 3. If none exceeds the limit, j reaches c and the range to clear is
        // empty.
        while (j < c && !(m.valore(curva, seriePedale, j) > maxpedDx))
            ++j;
        if (sinistro)
            m.impostaIndiceLettureSX(curva, j);
        else
            m.impostaIndiceLettureDX(curva, j);
        m.azzeraSerie(curva, serieForza, j, vecchio);
        m.azzeraSerie(curva, seriePedale, j, vecchio);
        double massimo = 0;
        for (int s = 1; s < j; ++s)
            massimo = std::max(massimo, m.valore(curva, serieForza, s));
        return massimo;
    };
    forze.maxFrenataSX = taglia(1, 2, true);
    forze.maxFrenataDX = taglia(3, 4, false);
    return true;
}

int32_t caricoMinimoEusama(std::span<const int32_t> campioni)
{
    int32_t minimo = 100000;
    const std::size_t n = std::min<std::size_t>(campioni.size(), 1199);
    for (std::size_t i = 0; i < n; ++i)
        if (campioni[i] > 0 && campioni[i] < minimo)
            minimo = campioni[i];
    return minimo;
}

std::optional<int> eusamaSemplice(int32_t caricoMinimo, double caricoStatico)
{
    if (!(caricoStatico > 0))
        return std::nullopt;
    return static_cast<int>(std::nearbyint(caricoMinimo / caricoStatico * 100));
}

std::vector<int32_t> tracciaSospensioneSerbia(std::vector<int32_t> x)
{
    // Each step reads x[i + 1], so the last index smoothed is the one before the end. The size
    // test prevents unsigned wrap-around on traces shorter than 2.
    const std::size_t ultimo = std::min<std::size_t>(398, x.size() >= 2 ? x.size() - 2 : 0);
    // A sample's own value does not enter its mean: neighbours 10 and 21 give 15. The 64-bit sum
    // cannot overflow.
    for (int passata = 0; passata < 3; ++passata)
        for (std::size_t i = 2; i <= ultimo; ++i)
            x[i] = static_cast<int32_t>((static_cast<int64_t>(x[i - 1]) + x[i + 1]) / 2);
    return x;
}
