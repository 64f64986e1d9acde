/*
 * Pure calculations for the bench controls, except that TFORZALISCIATA carries a partial block and
 * the previous block mean between aggiungi calls; the peak moves only through alzaMassimo or
 * impostaMassimo.
 */
#include "service/controllicalcoli.h"

#include <cmath>

int classeSlittamento(double c)
{
    // On the shown two-decimal value, compared in whole hundredths.
    const long h = std::isfinite(c) ? std::lround(c * 100.0) : 0;
    if (h >= 70)
        return 24;
    if (h >= 69)
        return 25;
    if (h >= 68)
        return 26;
    if (h >= 66)
        return 27;
    if (h >= 64)
        return 28;
    if (h >= 62)
        return 29;
    return 30;
}

QString rigaCoeffAderenza(double sx, double dx)
{
    return QStringLiteral("SX;") + QString::number(sx, 'f', 3) + QStringLiteral(";DX;") + QString::number(dx, 'f', 3) +
           QStringLiteral(";");
}

QString testoCoefficiente(double c)
{
    return QString::number(c, 'f', 2);
}

// The maximum survives this reset.
void TFORZALISCIATA::azzera()
{
    m_somma = 0;
    m_conta = 0;
    m_mediaPrecedente = 0;
    m_valore = 0;
}

void TFORZALISCIATA::aggiungi(double forza)
{
    m_somma += forza;
    if (++m_conta < 3)
        return;
    const double m = m_somma / 3.0;
    m_valore = static_cast<int>(std::nearbyint(m_mediaPrecedente > 0 ? (m + m_mediaPrecedente) / 2.0 : m));
    // Keeps the raw block mean, not the smoothed value: block means 100, 200, 300 give 100, 150,
    // 250.
    m_mediaPrecedente = m;
    m_somma = 0;
    m_conta = 0;
}

void TFORZALISCIATA::alzaMassimo()
{
    if (m_valore > 0 && m_valore > m_massimo)
        m_massimo = m_valore;
}

double tolleranzaVerifica(int voce)
{
    return voce == 0 ? 0.5 : 1.0;
}

bool velocitaEntroTolleranza(double riferimento, double velocita, double tolleranza)
{
    // Also avoids dividing by zero below.
    if (riferimento == 0)
        return true;
    // The tiny margin keeps floating-point error from failing a drop exactly at the limit.
    return (riferimento - velocita) / riferimento * 100.0 <= tolleranza + 1e-9;
}

bool slittamentoLato(double rullo, double rullino, double soglia)
{
    return rullo * soglia < rullo - rullino;
}
