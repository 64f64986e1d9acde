/*
 * Computes the left-right braking imbalance in two ways: directly from an already measured largest
 * difference, or by comparing the two wheels at equal command force. The second way reduces each
 * side's samples to a table of command and mean force, pairs the two tables into equally long
 * ones, then searches the pairs for the largest percentage. Each stage takes the previous one's
 * output, so they must run in that order. Progress and results go to the trace log.
 */
#include "rollertest/dissimetria.h"

#include "rollertest/letturefreno.h"
#include "vehicle/conversioni.h"

#include <algorithm>
#include <cmath>

namespace {

const QString FILEDISS = QStringLiteral("CALOCLODISS.log");

double arrotonda(double x)
{
    // In the default rounding mode halves go to the even integer: 101.5 gives 102, 100.5 gives
    // 100.
    return std::nearbyint(x);
}

TPUNTOFRENO punto(const TTABELLAPUNTI& t, int p)
{
    // Positions count from 1; one outside the table yields a default point instead of an
    // out-of-range access.
    return p >= 1 && p <= static_cast<int>(t.size()) ? t[static_cast<std::size_t>(p - 1)] : TPUNTOFRENO{};
}

} // namespace

int dissimetriaDaDifferenza(double deltaFrenoMAX, double maxFrenoSX, double maxFrenoDX)
{
    const double M = std::max(maxFrenoSX, maxFrenoDX);
    // A zero maximum, or a difference not below the larger maximum, skips the division and gives
    // 99.
    if (M != 0 && M > deltaFrenoMAX)
        return percentualeMezzoGiu(deltaFrenoMAX, M);
    return 99;
}

TTABELLAPUNTI ordina_letturafreno(const TLETTUREFRENO& letture, int curva, bool frenosx, int primo, int numletture,
                                  int capacita)
{
    const int sForza = frenosx ? 1 : 3;
    const int sComando = sForza + 1;
    numletture = std::min(numletture, letture.campioniPerSerie());
    TTABELLAPUNTI out;
    // Reading starts at the sample after primo; a negative primo counts as 0.
    int i = std::max(primo, 0) + 1;
    while (i <= numletture) {
        const double k = letture.valore(curva, sComando, i);
        double somma = 0;
        int n = 0;
        // Only consecutive samples with the same command merge, so a command that returns later
        // makes a second point.
        while (i <= numletture && letture.valore(curva, sComando, i) == k) {
            somma += letture.valore(curva, sForza, i);
            ++n;
            ++i;
        }
        // A group counts as complete once a different command follows it, so the one reaching the
        // last sample is dropped. Commands 10, 10, 12 with forces 100, 103, 120 give the single
        // point (10, 102).
        if (i <= numletture) {
            if (static_cast<int>(out.size()) >= capacita)
                break;
            out.push_back({k, arrotonda(somma / n)});
        }
    }
    return out;
}

void interpolazione_freno(const TTABELLAPUNTI& tabsx, const TTABELLAPUNTI& tabdx, TTABELLAPUNTI& inttabsx,
                          TTABELLAPUNTI& inttabdx, int capacita, bool almenoUnPasso)
{
    inttabsx.clear();
    inttabdx.clear();
    const int itabsx = static_cast<int>(tabsx.size());
    const int itabdx = static_cast<int>(tabdx.size());
    int i = 1, j = 1;
    double rSX = 1, rDX = 1;
    auto rapporti = [&](const TPUNTOFRENO& s, const TPUNTOFRENO& d) {
        if (s.comando > 0)
            rSX = s.forza / s.comando;
        if (d.comando > 0)
            rDX = d.forza / d.comando;
    };
    if (itabsx == 0 || itabdx == 0)
        return;
    bool primo = almenoUnPasso;
    // Both outputs grow together, so checking one size suffices. The loop stops when either side
    // reaches its last point, leaving that point unpaired; almenoUnPasso forces a first pass,
    // which lets one-point tables be compared.
    while ((primo || (j < itabdx && i < itabsx)) && static_cast<int>(inttabsx.size()) < capacita) {
        primo = false;
        const TPUNTOFRENO s = punto(tabsx, i);
        const TPUNTOFRENO d = punto(tabdx, j);
        // A zero command gives no ratio to scale by, so that point is skipped.
        if (s.comando == 0 || d.comando == 0) {
            if (s.comando == 0)
                ++i;
            if (d.comando == 0)
                ++j;
            continue;
        }
        if (std::abs(s.comando - d.comando) <= 0.5) {
            inttabsx.push_back(s);
            inttabdx.push_back(d);
            rapporti(s, d);
            ++i;
            ++j;
        } else if (s.comando > d.comando) {
            // The side with the larger command is scaled down to the other's command by its own
            // force/command ratio, and only the smaller side advances. Left (20, 200) against
            // right (10, 90) stores left (10, 100) beside right (10, 90).
            rapporti(s, d);
            inttabsx.push_back({d.comando, d.comando * rSX});
            inttabdx.push_back(d);
            ++j;
        } else {
            rapporti(s, d);
            inttabsx.push_back(s);
            inttabdx.push_back({s.comando, s.comando * rDX});
            ++i;
        }
    }
}

TDISSIMETRIAMAX estrai_valoremax_dissimetria(const TTABELLAPUNTI& tabsx, const TTABELLAPUNTI& tabdx,
                                             double maxFrenoSX, double maxFrenoDX, int PROVAINCORSO,
                                             const TTRACCIA& traccia)
{
    TDISSIMETRIAMAX r;
    // Both rounded forces must exceed this third: maxima 900 and 750 give 300, and a force of 300
    // is left out.
    const double T = arrotonda(std::max(maxFrenoSX, maxFrenoDX) / 3.0);
    const int itabsx = static_cast<int>(tabsx.size());
    const int itabdx = static_cast<int>(tabdx.size());
    // The search does not let the window's messages run between points: over at most 2000
    // points it takes well under a millisecond, and a key handled in its middle (F1, F3,
    // F4 change the plan and the run's flags) would act on a step whose results are being
    // stored. Mends that corrupted data; the keys are handled in the run's next wait.
    for (int p = 1; p == 1 || (p < itabsx && p < itabdx); ++p) {
        // A position the tables do not hold has no comparable point.
        if (p > itabsx || p > itabdx)
            continue;
        const TPUNTOFRENO s = punto(tabsx, p);
        const TPUNTOFRENO d = punto(tabdx, p);
        if (!(arrotonda(s.forza) > T && arrotonda(d.forza) > T && std::abs(s.comando - d.comando) <= 0.5))
            continue;
        const double diff = std::abs(arrotonda(s.forza) - arrotonda(d.forza));
        const int v = percentualeMezzoGiu(diff, std::max(s.forza, d.forza));
        traccia.sempre(FILEDISS, QStringLiteral("DISSIMETRIA ISTANTANEA :") + testoIntero(diff) + QStringLiteral(" = ")
                                     + QString::number(v));
        // The strict comparison keeps the first of several equal maxima.
        if (v > r.valore) {
            r.valore = v;
            r.imaxsx = r.imaxdx = p;
            traccia.sempre(FILEDISS, QStringLiteral("DISSIMETRIA MAX :%1 = %2").arg(PROVAINCORSO).arg(v));
            traccia.sempre(FILEDISS, QStringLiteral("DISSIMETRIA IMAXSX :%1").arg(p));
            traccia.sempre(FILEDISS, QStringLiteral("DISSIMETRIA IMAXDX :%1").arg(p));
        }
    }
    return r;
}

int calcolo_dissimetria_4wd(const TLETTUREFRENO& letture, int curva, int i4wdsx, int i4wddx, double maxFrenoSX,
                            double maxFrenoDX, int PROVAINCORSO, const TTRACCIA& traccia, int capacita,
                            const QString& prefissoErrore, bool almenoUnPasso)
{
    // The 0 returned here means no calculation took place; the error log tells it apart from a
    // computed 0.
    if (!letture.curvaValida(curva)) {
        traccia.sempre(QStringLiteral("errori.log"), prefissoErrore + QStringLiteral("curva %1 fuori dall'archivio").arg(curva));
        return 0;
    }
    const TTABELLAPUNTI a = ordina_letturafreno(letture, curva, true, i4wdsx, letture.indiceLettureSX(curva), capacita);
    const TTABELLAPUNTI b = ordina_letturafreno(letture, curva, false, i4wddx, letture.indiceLettureDX(curva), capacita);
    TTABELLAPUNTI a1, b1;
    interpolazione_freno(a, b, a1, b1, capacita, almenoUnPasso);
    const int risultato = estrai_valoremax_dissimetria(a1, b1, maxFrenoSX, maxFrenoDX, PROVAINCORSO, traccia).valore;
    traccia.sempre(FILEDISS, QStringLiteral("DISSIMETRIA :%1 = %2").arg(PROVAINCORSO).arg(risultato));
    return risultato;
}
