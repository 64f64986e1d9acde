/*
 * Keeps all samples in one flat vector, addressed by curve, series and sample, with three separate
 * write indexes per curve. The two adding methods read the index, check it against the bounds,
 * write their series at that position and then advance. Clearing samples does not move any index;
 * rewinding a curve takes a separate call to the index setters.
 */
#include "rollertest/letturefreno.h"

#include <algorithm>
#include <cmath>

// The counts are raised to at least 0 before the vectors are sized from them, since a negative
// count cast to size_t would become huge. This relies on m_curve and m_campioni being declared
// first. Index vectors get one extra element because curves count from 1.
TLETTUREFRENO::TLETTUREFRENO(int numeroCurve, int campioniPerSerie)
    : m_curve(std::max(numeroCurve, 0))
    , m_campioni(std::max(campioniPerSerie, 0))
    , m_valori(static_cast<std::size_t>(m_curve) * SERIEPERCURVA * static_cast<std::size_t>(m_campioni), 0.0)
    , m_indici(static_cast<std::size_t>(m_curve) + 1, 1)
    , m_indiciSX(static_cast<std::size_t>(m_curve) + 1, 1)
    , m_indiciDX(static_cast<std::size_t>(m_curve) + 1, 1)
{
}

bool TLETTUREFRENO::dentro(int curva, int serie, int campione) const
{
    return curvaValida(curva) && serie >= 1 && serie <= SERIEPERCURVA && campione >= 1 && campione <= m_campioni;
}

std::size_t TLETTUREFRENO::posizione(int curva, int serie, int campione) const
{
    // The samples of a series are contiguous. With 2000 samples per series, curve 2, series 3,
    // sample 5 lies at (1 * 6 + 2) * 2000 + 4 = 16004. Callers check the range first; nothing is
    // checked here.
    return (static_cast<std::size_t>(curva - 1) * SERIEPERCURVA + static_cast<std::size_t>(serie - 1))
             * static_cast<std::size_t>(m_campioni)
         + static_cast<std::size_t>(campione - 1);
}

double TLETTUREFRENO::valore(int curva, int serie, int campione) const
{
    return dentro(curva, serie, campione) ? m_valori[posizione(curva, serie, campione)] : 0.0;
}

bool TLETTUREFRENO::imposta(int curva, int serie, int campione, double v)
{
    if (!dentro(curva, serie, campione))
        return false;
    m_valori[posizione(curva, serie, campione)] = v;
    return true;
}

void TLETTUREFRENO::azzeraSerie(int curva, int serie, int da, int a)
{
    if (!curvaValida(curva) || serie < 1 || serie > SERIEPERCURVA)
        return;
    // If the clamped range is empty, the loop does nothing.
    da = std::max(da, 1);
    a = std::min(a, m_campioni);
    for (int i = da; i <= a; ++i)
        m_valori[posizione(curva, serie, i)] = 0.0;
}

void TLETTUREFRENO::azzeraCurva(int curva, int campioni)
{
    for (int s = 1; s <= SERIEPERCURVA; ++s)
        azzeraSerie(curva, s, 1, campioni);
}

int TLETTUREFRENO::indice(const std::vector<int>& v, int curva)
{
    // The 0 for an invalid curve is a sample number that dentro refuses, so the adding methods
    // need no separate curve check.
    return curva >= 1 && static_cast<std::size_t>(curva) < v.size() ? v[static_cast<std::size_t>(curva)] : 0;
}

void TLETTUREFRENO::impostaIndice(std::vector<int>& v, int curva, int i)
{
    // m_campioni + 1 is allowed on purpose: it is the index of a full curve, at which adding is
    // refused.
    if (curvaValida(curva))
        v[static_cast<std::size_t>(curva)] = std::clamp(i, 1, m_campioni + 1);
}

bool TLETTUREFRENO::aggiungi(int curva, double frenoSX, double frenoDX, double ped1, double ped2, double tempoMs,
                             int limiteIndice)
{
    const int i = indiciLetture(curva);
    // Checking series 1 is enough, as every series has the same length.
    if (!dentro(curva, 1, i))
        return false;
    m_valori[posizione(curva, 1, i)] = std::trunc(frenoSX);
    m_valori[posizione(curva, 2, i)] = std::trunc(frenoDX);
    m_valori[posizione(curva, 3, i)] = std::trunc(ped1);
    m_valori[posizione(curva, 4, i)] = std::trunc(ped2);
    m_valori[posizione(curva, 5, i)] = std::trunc(tempoMs);
    // With the default limit, sample 2000 of 2000 moves the index to 2001 and the next call
    // returns false. With a limit of 1000 the index stops there, and calls keep returning true.
    if (i < limiteIndice)
        m_indici[static_cast<std::size_t>(curva)] = i + 1;
    return true;
}

bool TLETTUREFRENO::aggiungi4wd(int curva, bool sinistro, double forza, double comando, double tempoMs, int limiteIndice)
{
    std::vector<int>& indici = sinistro ? m_indiciSX : m_indiciDX;
    const int i = indice(indici, curva);
    if (!dentro(curva, 1, i))
        return false;
    // Force and command sit in neighbouring series, 1 and 2 or 3 and 4, so the two runs of a curve
    // never overwrite each other.
    const int sForza = sinistro ? 1 : 3;
    m_valori[posizione(curva, sForza, i)] = std::trunc(forza);
    m_valori[posizione(curva, sForza + 1, i)] = std::trunc(comando);
    m_valori[posizione(curva, sinistro ? 5 : 6, i)] = std::trunc(tempoMs);
    if (i < limiteIndice)
        indici[static_cast<std::size_t>(curva)] = i + 1;
    return true;
}
