#include "rollertest/calcoliuk.h"

#include "provacomune/dissimetriaforze.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSerieSX = 1;
constexpr int kSerieDX = 2;
constexpr int kSerieTempo = 5;

// The last recorded sample of the curve (0 when none).
int ultimo(const TLETTUREFRENO& l, int curva)
{
    return std::clamp(l.indiciLetture(curva) - 1, 0, l.campioniPerSerie());
}

TRATAFORZAUK pendenza(const TLETTUREFRENO& l, int curva, int da, double forzaSX, double forzaDX, double tempo, int a)
{
    // The slope between the two samples, whichever was recorded first: the first sample above
    // 400 N may be the last recorded one, and a release that ends in the cycle after the
    // 75 % point has its last but one sample before the 75 % sample. Only one sample, or
    // none, gives no slope.
    TRATAFORZAUK r;
    if (a < 1 || a == da) {
        r.motivo = "campioni insufficienti";
        return r;
    }
    const double dt = l.valore(curva, kSerieTempo, a) - tempo;
    if (dt == 0 || !std::isfinite(dt)) {
        r.motivo = "intervallo di tempo nullo";
        return r;
    }
    r.calcolato = true;
    r.sx = (l.valore(curva, kSerieSX, a) - forzaSX) / dt;
    r.dx = (l.valore(curva, kSerieDX, a) - forzaDX) / dt;
    return r;
}

} // namespace

double soglia75UK(double maxFrenataSX, double maxFrenataDX, bool sx, bool dx)
{
    const double lock = sx && dx ? std::min(maxFrenataSX, maxFrenataDX) : sx ? maxFrenataSX : maxFrenataDX;
    return 0.75 * lock;
}

bool raggiunto75UK(double maxFrenoSX, double maxFrenoDX, double soglia, bool sx, bool dx)
{
    return (sx || dx) && (!sx || maxFrenoSX > soglia) && (!dx || maxFrenoDX > soglia);
}

int calcoloDissimmetriaUK(const TLETTUREFRENO& l, int curva)
{
    int massimo = 0;
    const int n = ultimo(l, curva);
    for (int i = 1; i <= n; ++i) {
        const double sx = l.valore(curva, kSerieSX, i);
        const double dx = l.valore(curva, kSerieDX, i);
        if (sx > kSogliaForzaUK && dx > kSogliaForzaUK)
            massimo = std::max(massimo, calcoloDissimetria(sx, dx));
    }
    return massimo;
}

TRATAFORZAUK rateOfIncreaseUK(const TLETTUREFRENO& l, int curva)
{
    const int n = ultimo(l, curva);
    for (int i = 1; i <= n; ++i) {
        const double sx = l.valore(curva, kSerieSX, i);
        const double dx = l.valore(curva, kSerieDX, i);
        if (sx > kSogliaForzaUK && dx > kSogliaForzaUK)
            return pendenza(l, curva, i, sx, dx, l.valore(curva, kSerieTempo, i), n - 1);
    }
    TRATAFORZAUK r;
    r.motivo = "nessun campione oltre 400 N";
    return r;
}

TRATAFORZAUK rateOfDecreaseUK(const TLETTUREFRENO& l, int curva, int indiceMax)
{
    const int n = ultimo(l, curva);
    if (indiceMax < 1 || indiceMax > n) {
        TRATAFORZAUK r;
        r.motivo = "nessun campione dopo il 75%";
        return r;
    }
    return pendenza(l, curva, indiceMax, l.valore(curva, kSerieSX, indiceMax), l.valore(curva, kSerieDX, indiceMax),
                    l.valore(curva, kSerieTempo, indiceMax), n - 1);
}
