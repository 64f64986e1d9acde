#pragma once
// Small rules of the phases of a roller-test step, kept apart from the board and the form:
// the roller-speed spike filter of the periodic checks, the smoothing of board forces in
// blocks, the parasitic (rolling-resistance) force as the midpoint of the forces seen, the
// too-fast rule of a truck braking and the dynamic wheel masses at the end of a step.

#include <QString>

#include <cstdint>
#include <optional>

struct TRISULTATIASSE;

// Removes an implausible main-roller speed: a side above the high limit takes the other
// side's speed when that lies between the limits, and drops to 0 when both are above it.
// Limits 6.0 / 4.5 km/h for a light vehicle ("LEGGERO"), 3.0 / 1.8 otherwise.
void eliminazionePicchiAnomaliVelocita(const QString& TIPOVEICOLO, double& velRulloSx, double& velRulloDx);

// Mean of the board forces over blocks of `dimensione` readings: after each block the value
// becomes the mean of this block and the previous one (the block mean alone while the
// previous one is not above 0, or, with `dopoIlPrimo`, for the first block alone); in
// between it keeps its value.
class TMEDIABLOCCHI {
public:
    explicit TMEDIABLOCCHI(int dimensione = 2, bool dopoIlPrimo = false)
        : m_dimensione(dimensione < 1 ? 1 : dimensione), m_dopoIlPrimo(dopoIlPrimo)
    {
    }
    // Adds a reading; the smoothed value (unchanged until a block completes).
    double aggiungi(double forza);
    double valore() const { return m_valore; }
    void azzera() { *this = TMEDIABLOCCHI(m_dimensione, m_dopoIlPrimo); }

private:
    int m_dimensione;
    bool m_dopoIlPrimo;
    bool m_primoBlocco = true;
    int m_conteggio = 0;
    double m_somma = 0;
    double m_precedente = 0;
    double m_valore = 0;
};

// Parasitic force of one side: the midpoint of the largest and the smallest force seen while
// the wheel turns unbraked. Only readings the board gave above 0 count; the extremes start
// at the first of them, and a side that gave none has a parasitic force of 0.
class TFORZAPARASSITA {
public:
    // `valore`: the (possibly smoothed) force of the side; `forzaScheda`: the board's reading.
    void lettura(double valore, double forzaScheda);
    bool haLetture() const { return m_letture; }
    double massimo() const { return m_max; }
    double minimo() const { return m_min; }
    double forza() const { return m_letture ? (m_max + m_min) / 2 : 0; }

private:
    bool m_letture = false;
    double m_max = 0, m_min = 0;
};

// Braking is present when a side's force is above 1.5 times its parasitic force plus
// 10 N (the right side counts only on a bench that measures it).
bool frenataPresente(double frenoSX, double frenoDX, double parassitaSX, double parassitaDX, bool latoDX);

// A truck braking is too fast below 6000 ms from its start to its stop (3000 ms for a
// parking braking).
bool frenataTroppoVeloce(int64_t msDaInizioFrenata, bool stazionamento);

// The dynamic wheel mass of a truck bench: the reading, unless it differs from the static
// mass by more than 20 % (then the static mass stands).
int32_t pesoDinamico(int32_t statico, double letto);

// The dynamic masses of the end of a step into R.PESODINSX / R.PESODINDX.
struct TPESIDINAMICI {
    bool bancoAutocarro = false;     // TIPOIMPIANTO "AUTOCARRO"
    bool flagPesoDinamico = false;   // the board reads dynamic masses at the end of a truck run
    bool moto = false;               // CATEGORIA "MOTO"
    bool FLAG_OMOLOGAZIONE = false;  // a motorcycle's masses are read after each run
    bool latoDX = true;
    double pesoSX = 0, pesoDX = 0, pesoTOT = 0;   // the board's current weights (N)
};
// True when the board's weights were read (the caller switches to the weight channel first).
bool servonoPesiDinamici(const TPESIDINAMICI& d);
void calcolaPesiDinamici(const TPESIDINAMICI& d, TRISULTATIASSE& R);
