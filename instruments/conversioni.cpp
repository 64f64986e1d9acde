// Load conversions of the controller-board client: raw converter counts to kilograms and
// back with the cell data of the weight or brake set, and the per-channel calibration
// correction. Pure computations on the client's fields; nothing is sent to a board.

#include "instruments/connectscheda.h"

#include <cmath>
#include <limits>

namespace {

// Kilograms per count of one cell set: the converter's millivolts per count, over the
// set's millivolts per kilogram.
struct CellSet {
    double tensione, sens, portata, numero, guadagno, fattore;

    double kgPerMillivolt() const { return portata / (guadagno * tensione * sens) * numero * fattore; }
};

CellSet cellSet(const TconnectScheda& c, const QString& tipo)
{
    // Only the exact text "FORZA" selects the brake cells.
    if (tipo == QLatin1String("FORZA"))
        return {c.tensioneCellaFreno, c.sensCellaFreno,         c.portataCellaFreno,
                c.numeroCelleFreno,   c.guadagnoADC_FRENO,      c.fattoreCorrezzioneFRENO};
    return {c.tensioneCellaPeso, c.sensCellaPeso,        c.portataCellaPeso,
            c.numeroCellePeso,   c.guadagnoADC_PESO,     c.fattoreCorrezzionePESO};
}

double millivoltPerCount(int numeroBit)
{
    return 5000.0 / numeroBit;
}

} // namespace

int TconnectScheda::letturaConSegno(int raw)
{
    return raw > 32767 ? raw - 65536 : raw;
}

int TconnectScheda::arrotondaIntero(double v)
{
    if (std::isnan(v))
        return 0;
    const double r = std::nearbyint(v);
    if (r >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

void TconnectScheda::impostaTensioneIngresso(int lettura)
{
    // A resolution of 0 counts (a stored parameter) has no mid-scale: the voltage stays,
    // rather than an infinite one from a division by zero.
    if (NUMEROBIT <= 0)
        return;
    tensioneIngresso = (NUMEROBIT / 2.0 + lettura) * 5.0 / NUMEROBIT * 1000.0;
}

double TconnectScheda::conversioneADC_Chili(int valoreADC, int zero, const QString& tipo) const
{
    const double a = millivoltPerCount(NUMEROBIT) * (static_cast<double>(valoreADC) - static_cast<double>(zero));
    const double b = cellSet(*this, tipo).kgPerMillivolt();
    // A cell datum of 0 in the parameter store (gain, supply, sensitivity or resolution)
    // has no scale: the reading gives no load rather than an infinite or undefined one,
    // which would reach the efficiencies and the exchange files.
    if (!std::isfinite(a) || !std::isfinite(b))
        return 0;
    return a * b;
}

int TconnectScheda::conversioneChili_ADC(double chili, int zero, const QString& tipo) const
{
    const double k = millivoltPerCount(NUMEROBIT) * cellSet(*this, tipo).kgPerMillivolt();
    // The counts above the zero round on their own (halves to even), then the zero adds.
    const double conteggi = std::nearbyint(chili / k);
    return arrotondaIntero(static_cast<double>(zero) + conteggi);
}

double TconnectScheda::correzzioneChiliByCanale(double peso, int canale) const
{
    if (canale < corrCH.low || canale > corrCH.high)
        return peso;
    const auto& punti = taratura[canale];
    const auto P = [&](int k) { return punti[2 * k - 1]; };
    const auto V = [&](int k) { return punti[2 * k]; };
    if (P(1) <= 0)
        return peso * corrCH[canale];

    // The segment ending at the first point whose reading reaches the load (or at the
    // last used point before an empty one); beyond the ends it is extended.
    int n = 1;
    while (n <= 10 && !(V(n) >= peso || V(n) <= 0))
        ++n;
    if (n > 10)
        n = 10;
    else if (V(n) <= 0)
        --n;
    // A first point with a reference load but no reading has no segment to follow: the
    // channel is treated as without calibration.
    if (n < 1)
        return peso * corrCH[canale];

    const double va = n > 1 ? V(n - 1) : 0.0;
    const double pa = n > 1 ? P(n - 1) : 0.0;
    // Two points with the same reading (a point recorded twice) leave the segment without
    // a slope: the load is scaled by the ratio its end point gives (V(n) is above 0 here),
    // not divided by zero.
    if (V(n) == va)
        return peso * P(n) / V(n);
    return pa + (P(n) - pa) * (peso - va) / (V(n) - va);
}

int TconnectScheda::correggiADC(int valore, const QString& gainScheda) const
{
    Q_UNUSED(gainScheda)
    return valore;
}
