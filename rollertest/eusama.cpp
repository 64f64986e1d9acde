#include "rollertest/eusama.h"

#include "rollertest/numeri.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {
constexpr int PRIMO_CAMPIONE = 200;
constexpr int ULTIMO_CAMPIONE = 1199;
constexpr double MS_PER_CAMPIONE = 8;
} // namespace

int frequenzaMinimo(int campioni)
{
    return campioni > 0 ? arrotondaInt(1.0 / (campioni * MS_PER_CAMPIONE / 1000.0)) : 0;
}

TRISULTATOEUSAMA calcoloEUSAMA(std::span<const int32_t> campioni, int32_t P)
{
    TRISULTATOEUSAMA r;
    if (P <= 0) {
        r.valido = true;
        r.valore = 99;
        return r;
    }
    // Dips below the threshold: the lowest value of each and its frequency against the previous one.
    const int64_t T = static_cast<int64_t>(P) - 300;
    std::vector<int64_t> minimi{0};          // index 1..K
    std::vector<int> frequenze{0};
    const int ultimo = std::min<int>(ULTIMO_CAMPIONE, static_cast<int>(campioni.size()));
    bool inBuca = false;
    int64_t m = 0;
    int nMin = 0, nPrec = 0;
    for (int n = PRIMO_CAMPIONE; n <= ultimo; ++n) {
        const int64_t x = campioni[static_cast<std::size_t>(n - 1)];
        if (x < T) {
            if (!inBuca || x < m) {
                m = x;
                nMin = n;
            }
            inBuca = true;
            continue;
        }
        if (!inBuca)
            continue;
        inBuca = false;
        if (x < 0)
            continue;
        minimi.push_back(m);
        frequenze.push_back(nPrec > 0 ? frequenzaMinimo(nMin - nPrec) : 0);
        nPrec = nMin;
    }
    const int K = static_cast<int>(minimi.size()) - 1;
    r.numeroMinimi = K;
    const int contati = K - 1;   // the last minimum is left out
    // No dip to measure, or below no positive minimum: a failed acquisition, whose value
    // is 0 (not measured). Computed on the 999999 of "no minimum" it would show an adhesion
    // of thousands of percent.
    if (contati < 1)
        return r;

    // Mean of the steady oscillation: minima 20 to 50 that exist, or every counted minimum
    // of an acquisition too short to reach minimum 20, divided by their number. A sum divided
    // by 31 whatever the number of minima makes the mean 0 (or a fraction of the load) for a
    // shorter trace, and the adhesion then comes out well above 100 %.
    int64_t somma = 0, quanti = 0;
    for (int i = 20; i <= std::min(50, contati); ++i, ++quanti)
        somma += minimi[static_cast<std::size_t>(i)];
    if (quanti == 0)
        for (int i = 1; i <= contati; ++i, ++quanti)
            somma += minimi[static_cast<std::size_t>(i)];
    const int64_t M = somma / quanti;

    // One smoothing pass: a minimum well above the midpoint of its neighbours takes it.
    for (int i = 1; i <= contati; ++i) {
        const int64_t prima = i > 1 ? minimi[static_cast<std::size_t>(i - 1)] : 0;
        const int64_t a = (prima + minimi[static_cast<std::size_t>(i + 1)]) / 2;
        int64_t& mi = minimi[static_cast<std::size_t>(i)];
        if (mi > a && mi != 0 && arrotondaInt(std::abs(static_cast<double>(a - mi)) / static_cast<double>(mi) * 100) > 10)
            mi = a;
    }

    int64_t minimo = 999999;
    int freq = 0;
    bool trovato = false;
    for (int i = 1; i <= contati; ++i) {
        const int64_t mi = minimi[static_cast<std::size_t>(i)];
        if (mi > 0 && mi < minimo) {
            minimo = mi;
            freq = frequenze[static_cast<std::size_t>(i)];
            trovato = true;
        }
    }
    if (!trovato)
        return r;   // no positive minimum: nothing to measure either

    r.valido = true;
    r.minimo = static_cast<int>(minimo);
    r.frequenza = freq;
    r.oscillazione = static_cast<int>(std::llabs(M - P));
    r.valore = arrotondaInt(static_cast<double>(r.oscillazione + minimo) / P * 100);
    return r;
}

QString rigaEusama(int canale, int32_t P, const TRISULTATOEUSAMA& r)
{
    const bool sx = canale % 2 == 1;
    return QStringLiteral("Lato sx: P%1: %2; OSC%1: %3; F%1: %4; E%1:%5; M%1: %6")
        .arg(sx ? QStringLiteral("SX") : QStringLiteral("DX"))
        .arg(P)
        .arg(r.oscillazione)
        .arg(r.frequenza)
        .arg(r.valore)
        .arg(r.minimo);
}

std::optional<int> sbilanciamentoEusama(int L, int R)
{
    if (R <= L && L > 0)
        return arrotondaInt(static_cast<double>(L - R) / L * 100);
    if (L <= R && R > 0)
        return arrotondaInt(static_cast<double>(R - L) / R * 100);
    return std::nullopt;
}

TCLASSECOLORE assegna_esito_eusama(int v)
{
    if (v < 0 || v > 100)
        return TCLASSECOLORE::Invariato;
    if (v <= 20)
        return TCLASSECOLORE::Rosso;
    if (v <= 40)
        return TCLASSECOLORE::Giallo;
    if (v <= 60)
        return TCLASSECOLORE::Lime;
    return TCLASSECOLORE::Verde;
}

TCLASSECOLORE assegna_esito_sbilanciamento_eusama(int v)
{
    if (v < 0)
        return TCLASSECOLORE::Invariato;
    return v <= 30 ? TCLASSECOLORE::Verde : TCLASSECOLORE::Rosso;
}

bool TRISULTATISOSPENSIONI::registraEusama(int canale, int valore)
{
    if (canale < 1 || canale > 4)
        return false;
    valoriEusama[static_cast<std::size_t>(canale)] = valore;
    return true;
}

bool TRISULTATISOSPENSIONI::registraSbilanciamento(int asse, int valore)
{
    if (asse < 1 || asse > 2)
        return false;
    sbilanciamento[static_cast<std::size_t>(asse)] = valore;
    return true;
}
