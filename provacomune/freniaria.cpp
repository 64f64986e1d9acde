/*
 * Turns the readings of a service braking into a fit of force against pressure and into
 * extrapolated forces. Each stored reading goes into a ring that the R² and line calculations then
 * read through coppie(), so only slots written since the last restart count. The extrapolation
 * functions don't use the ring: they work from the minima and maxima held in TVALORICORSA and
 * bring line pressures to cylinder pressures where the mixed system needs it.
 */
#include "provacomune/freniaria.h"

#include "provacomune/valoricorsa.h"
#include "vehicle/veicolo.h"

#include <algorithm>
#include <cmath>

namespace {
const QString CALCOLI = QStringLiteral("calcoli.log");
bool sinistro(const QString& lato) { return lato == QLatin1String("SX"); }
bool destro(const QString& lato) { return lato == QLatin1String("DX"); }
} // namespace

TANELLOFRENATA::TANELLOFRENATA(int dimensione)
    : m_dimensione(std::max(dimensione, 1))
{
    // One extra element per series lets slots be numbered from 1; slot 0 is never written.
    for (auto& s : m_serie)
        s.assign(static_cast<std::size_t>(m_dimensione) + 1, 0.0);
}

double TANELLOFRENATA::slot(int serie, int i) const
{
    if (serie < 1 || serie > 6 || i < 1 || i > m_dimensione)
        return 0;
    return m_serie[static_cast<std::size_t>(serie)][static_cast<std::size_t>(i)];
}

double& TANELLOFRENATA::cella(int serie, int i)
{
    // No range check here, unlike slot(): the caller must pass a valid series and slot.
    return m_serie[static_cast<std::size_t>(serie)][static_cast<std::size_t>(i)];
}

void TANELLOFRENATA::riavvia()
{
    // Old values stay in the slots; coppie() falling to 0 is what hides them.
    indice = 1;
    vettoreCompleto = false;
}

void TANELLOFRENATA::azzera()
{
    for (auto& s : m_serie)
        std::fill(s.begin(), s.end(), 0.0);
    riavvia();
}

void TANELLOFRENATA::avanza()
{
    ++indice;
    if (indice > m_dimensione) {
        vettoreCompleto = true;
        indice = 1;
    }
}

void TANELLOFRENATA::MEMORIZZAZIONE_VALORI_FRENATA(double frenoSX, double frenoDX, double pressioneSX,
                                                   double pressioneDX, bool misto)
{
    // indice is public, so it is brought into range before cella() uses it unchecked.
    indice = std::clamp(indice, 1, m_dimensione);
    const std::array<double, 5> nuovi{0, frenoSX, frenoDX, pressioneSX, misto ? pressioneDX : pressioneSX};
    // With 100 then 200 stored, the slots receive 100, 150, 200. The midpoint comes first because
    // it reads the previous pair from the slot just before.
    if (indice > 1) {
        for (int s = 1; s <= 4; ++s)
            cella(s, indice) = (cella(s, indice - 1) + nuovi[static_cast<std::size_t>(s)]) / 2;
        // This step may itself wrap: with 100 slots the midpoint can land in slot 100 and its pair
        // in slot 1.
        avanza();
    }
    for (int s = 1; s <= 4; ++s)
        cella(s, indice) = nuovi[static_cast<std::size_t>(s)];
    avanza();
}

double TANELLOFRENATA::CALCOLO_COEFFICIENTE_R2(const QString& lato, const TTRACCIA& traccia) const
{
    const int sx = sinistro(lato) ? 1 : 2;   // force series
    const int sy = sx + 2;                   // pressure series
    const int n = coppie();
    const QString file = QStringLiteral("DATIR2_") + lato + QStringLiteral(".log");
    if (n <= 0) {
        traccia.seDebug(file, QStringLiteral("R2 LATO ") + lato + QStringLiteral(": ") + testoDecimali(0, 3));
        return 0;
    }
    double mx = 0, my = 0;
    for (int i = 1; i <= n; ++i) {
        mx += slot(sx, i);
        my += slot(sy, i);
        if (traccia.attiva())
            traccia.seDebug(file, testoIntero(slot(sx, i)) + QLatin1Char(';') + testoDecimali(slot(sy, i), 2)
                                      + QLatin1Char(';'));
    }
    mx /= n;
    my /= n;
    // Pressures 1, 2, 3 with forces 100, 200, 300 give means 2 and 200, then sxx 6666.7, syy
    // 0.667, sxy 66.7, so R² is 1. After a wrap the slots are out of time order, which doesn't
    // affect these sums.
    double sxx = 0, syy = 0, sxy = 0;
    for (int i = 1; i <= n; ++i) {
        const double dx = slot(sx, i) - mx;
        const double dy = slot(sy, i) - my;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    sxx /= n;
    syy /= n;
    sxy /= n;
    const double r2 = sxx * syy > 0 ? sxy * sxy / (sxx * syy) : 0;
    traccia.seDebug(file, QStringLiteral("R2 LATO ") + lato + QStringLiteral(": ") + testoDecimali(r2, 3));
    return r2;
}

bool TANELLOFRENATA::CALCOLO_RETTA_ESTRAPOLATA(const QString& lato, bool pneumatico, bool PRESSSXATTIVO)
{
    const bool sx = sinistro(lato);
    const int sy = sx ? 1 : 2;   // forces
    // With an air system and PRESSSXATTIVO both sides are fitted against series 3; otherwise each
    // side uses its own series.
    const int sp = pneumatico && PRESSSXATTIVO ? 3 : (sx ? 3 : 4);
    const int n = coppie();
    double Sx = 0, Sy = 0, Sxx = 0, Sxy = 0;
    for (int i = 1; i <= n; ++i) {
        const double x = slot(sp, i);
        const double y = slot(sy, i);
        Sx += x;
        Sy += y;
        Sxx += x * x;
        Sxy += x * y;
    }
    // D is zero when all pressures are equal, as with a single pair, and the line would then
    // divide by zero. Pressures 1, 2, 3 and forces 100, 200, 300 give D = 3×14 − 36 = 6, m = 100,
    // q = 0.
    const double D = n * Sxx - Sx * Sx;
    if (n > 0 && D > 0) {
        const double m = (n * Sxy - Sx * Sy) / D;
        const double q = (Sxx * Sy - Sx * Sxy) / D;
        (sx ? m_SX : m_DX) = m;
        (sx ? q_SX : q_DX) = q;
    }
    return true;
}

double PRESSIONE_CALCOLATA(const VEICOLO& v, double pressione, bool asseAnteriore, const TTRACCIA& traccia)
{
    double r = pressione * (asseAnteriore ? v.CONVERSIONEARIAOLIOANT : v.CONVERSIONEARIAOLIOPOST);
    if (!asseAnteriore || v.REGOLATOREVUOTOCARICOANT)
        r *= v.REGOLATOREVUOTOCARICO;
    traccia.seDebug(CALCOLI, QStringLiteral("Pressione calcolata: ") + testoIntero(r));
    return r;
}

double pressioneRiferimento(const VEICOLO& v, double pressioneMaxCircuito)
{
    return pressioneMaxCircuito <= v.PRESSIONEDISTRIBUTORE ? pressioneMaxCircuito : v.PRESSIONEDISTRIBUTORE;
}

double FATTORE_ESTRAPOLAZIONE(const VEICOLO& v, const TVALORICORSA& c, const QString& lato, bool asseAnteriore,
                              const TTRACCIA& traccia)
{
    if (!sinistro(lato) && !destro(lato))
        return 1;
    const bool sx = sinistro(lato);
    const double dp = PRESSIONE_CALCOLATA(v, sx ? c.maxPressSX : c.maxPressDX, asseAnteriore, traccia)
                    - PRESSIONE_CALCOLATA(v, sx ? c.minPressSX : c.minPressDX, asseAnteriore, traccia);
    // The factor stays 1 if the pressure did not rise, which also avoids dividing by zero.
    double f = 1;
    if (dp <= 0)
        traccia.sempre(CALCOLI, QStringLiteral("Errore durante il calcolo del fattore estrapolazione"));
    else
        f = ((sx ? c.maxFrenoSX : c.maxFrenoDX) - (sx ? c.minFrenoSX : c.minFrenoDX)) / dp;
    traccia.seDebug(CALCOLI, QStringLiteral("fattoreEstrapolazione: ") + testoIntero(f));
    return f;
}

double FORZA_ESTRAPOLATA_MISTO(const VEICOLO& v, const TVALORICORSA& c, double pressioneMaxCircuito,
                               const QString& lato, bool asseAnteriore, const TTRACCIA& traccia)
{
    if (!sinistro(lato) && !destro(lato))
        return 0;
    const bool sx = sinistro(lato);
    const double pc = PRESSIONE_CALCOLATA(v, pressioneRiferimento(v, pressioneMaxCircuito), asseAnteriore, traccia);
    // With a maximum of 5000 at cylinder pressure 60, a factor of 100 and a reference of 80, the
    // result is 20 × 100 + 5000 = 7000. A reference below the measured pressure lowers the force
    // instead.
    const double r = (pc - PRESSIONE_CALCOLATA(v, sx ? c.maxPressSX : c.maxPressDX, asseAnteriore, traccia))
                       * FATTORE_ESTRAPOLAZIONE(v, c, lato, asseAnteriore, traccia)
                   + (sx ? c.maxFrenoSX : c.maxFrenoDX);
    traccia.seDebug(CALCOLI, QStringLiteral("Forza estr misto: ") + testoIntero(r));
    return r;
}

double FORZA_ESTRAPOLATA_PNEUMATICO(const VEICOLO& v, const TVALORICORSA& c, double pressioneMaxCircuito,
                                    const QString& lato, const TTRACCIA& traccia)
{
    const double P = pressioneRiferimento(v, pressioneMaxCircuito);
    const double Pmax = c.pressioneMassimaRaggiunta;
    traccia.seDebug(CALCOLI, QStringLiteral("Pressione Max: ") + testoIntero(P));
    traccia.seDebug(CALCOLI, QStringLiteral("Forzamaxsx: ") + testoIntero(c.maxFrenoSX));
    traccia.seDebug(CALCOLI, QStringLiteral("Max pressione prova: ") + testoIntero(Pmax));
    // Keeps the divisor below strictly positive.
    if (Pmax - 40 <= 0 || (!sinistro(lato) && !destro(lato)))
        return 0;
    // Rounded before scaling, so the result itself can have decimals. A force of 3000 with P = 100
    // and Pmax = 70 gives 3000 × 60 / 30 = 6000.
    const double forza = std::nearbyint(sinistro(lato) ? c.maxFrenoSX : c.maxFrenoDX);
    return forza * (P - 40) / (Pmax - 40);
}
