/*
 * Holds the arithmetic and threshold rules that a roller run applies to speeds, forces, times and
 * weights. The block mean and the parasitic extremes gather state reading by reading; the other
 * functions depend only on their arguments. Parasitic forces feed the braking check, and the
 * dynamic weights are written straight into the axle result.
 */
#include "rollertest/kernelcorsa.h"

#include "instruments/risultatiasse.h"
#include "rollertest/dissimetria.h"
#include "rollertest/numeri.h"

void eliminazionePicchiAnomaliVelocita(const QString& TIPOVEICOLO, double& SX, double& DX)
{
    const bool leggero = TIPOVEICOLO.toUpper() == QLatin1String("LEGGERO");
    const double H = leggero ? 6.0 : 3.0;
    const double L = leggero ? 4.5 : 1.8;
    // Light vehicle with SX 5.0 and DX 8.0: SX lies between 4.5 and 6.0, so DX becomes 5.0. The
    // comparisons are strict.
    if (DX > H && SX < H && SX > L)
        DX = SX;
    else if (DX > H && SX > H)
        DX = 0;
    if (SX > H && DX < H && DX > L)
        SX = DX;
    else if (SX > H && DX > H)
        SX = 0;
}

double TMEDIABLOCCHI::aggiungi(double forza)
{
    m_somma += forza;
    if (++m_conteggio < m_dimensione)
        return m_valore;
    const double a = m_somma / m_dimensione;
    // With m_dopoIlPrimo a first block of zeros still counts as predecessor: 0, 0, 20, 20 in
    // blocks of two ends at 10, without it at 20.
    const bool conPrecedente = m_dopoIlPrimo ? !m_primoBlocco : m_precedente > 0;
    m_valore = conPrecedente ? (a + m_precedente) / 2 : a;
    m_primoBlocco = false;
    // Keeps the plain block mean, not the smoothed value, so a block influences only the next one.
    // Block means 15 and 30 give 15, then 22.5.
    m_precedente = a;
    m_somma = 0;
    m_conteggio = 0;
    return m_valore;
}

void TFORZAPARASSITA::lettura(double valore, double forzaScheda)
{
    if (forzaScheda <= 0)
        return;
    // The first accepted reading sets both extremes; otherwise the initial 0 would remain the
    // minimum and pull the midpoint down.
    if (!m_letture) {
        m_letture = true;
        m_max = m_min = valore;
        return;
    }
    if (valore > m_max)
        m_max = valore;
    if (valore < m_min)
        m_min = valore;
}

bool frenataTroppoVeloce(int64_t ms, bool stazionamento)
{
    return ms < (stazionamento ? 3000 : 6000);
}

int32_t pesoDinamico(int32_t statico, double letto)
{
    return calcoloDissimetria(statico, letto) > 20 ? statico : arrotondaInt(letto);
}

bool servonoPesiDinamici(const TPESIDINAMICI& d)
{
    return d.bancoAutocarro ? d.flagPesoDinamico : d.moto && d.FLAG_OMOLOGAZIONE;
}

void calcolaPesiDinamici(const TPESIDINAMICI& d, TRISULTATIASSE& R)
{
    if (d.bancoAutocarro) {
        if (d.flagPesoDinamico) {
            R.PESODINSX = pesoDinamico(R.PESOSX, d.pesoSX);
            R.PESODINDX = pesoDinamico(R.PESODX, d.pesoDX);
        }
        return;
    }
    if (!d.moto)
        return;
    // Without FLAG_OMOLOGAZIONE the static masses are copied. With it the total is halved over
    // both sides, or goes whole to the left, leaving PESODINDX untouched.
    if (!d.FLAG_OMOLOGAZIONE) {
        R.PESODINSX = R.PESOSX;
        R.PESODINDX = R.PESODX;
    } else if (d.latoDX)
        R.PESODINSX = R.PESODINDX = arrotondaInt(d.pesoTOT / 2);
    else
        R.PESODINSX = arrotondaInt(d.pesoTOT);
}

bool frenataPresente(double frenoSX, double frenoDX, double parassitaSX, double parassitaDX, bool latoDX)
{
    // A parasitic force of 40 puts the threshold at 70, which must be exceeded; the fixed 10 still
    // applies when the parasitic force is 0.
    return frenoSX > 1.5 * parassitaSX + 10 || (latoDX && frenoDX > 1.5 * parassitaDX + 10);
}
