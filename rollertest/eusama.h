#pragma once
// The suspension test's numbers: the EUSAMA adhesion value of one wheel from its load trace
// on the vibrating plate, the left/right imbalance of an axle, and the colour classes of
// both. A trace is one load value per 8 ms in the unit of the static wheel load (newton).

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

// Outcome of one wheel.
struct TRISULTATOEUSAMA {
    bool valido = false;     // False: the trace had no dip to measure (failed acquisition)
    int valore = 0;          // EUSAMA in percent
    int frequenza = 0;       // Hz at the smallest minimum
    int minimo = 0;          // smallest positive minimum
    int oscillazione = 0;    // |mean of the minima − static load|
    int numeroMinimi = 0;    // minima found (the last one included)
};

// EUSAMA of one wheel: `campioni[0]` is sample 1 of the trace, `P` the static wheel load.
// The dips below P − 300 from sample 200 to 1199 give the minima; the last one is left out.
// The oscillation is measured against the mean of minima 20 to 50 (of every minimum when
// the acquisition has fewer). A static load of 0 gives 99; a trace without a dip to
// measure is a failed acquisition (valido False).
TRISULTATOEUSAMA calcoloEUSAMA(std::span<const int32_t> campioni, int32_t P);

// Frequency in Hz of a minimum `campioni` samples (8 ms each) after the previous one,
// rounded half to even; 0 when there is no previous one (or no distance).
int frequenzaMinimo(int campioni);

// The eusama.log line of a wheel (left channels 1 and 3, right channels 2 and 4).
QString rigaEusama(int canale, int32_t P, const TRISULTATOEUSAMA& r);

// Imbalance in percent of an axle's two EUSAMA values: the difference over the larger one;
// none when both are 0 (or below).
std::optional<int> sbilanciamentoEusama(int sinistro, int destro);

// Colour classes of the labels.
enum class TCLASSECOLORE { Invariato, Rosso, Giallo, Lime, Verde };
// 0-20 red, 21-40 yellow, 41-60 lime, 61-100 green, anything else unchanged.
TCLASSECOLORE assegna_esito_eusama(int valore);
// 0-30 green, above 30 red, below 0 unchanged.
TCLASSECOLORE assegna_esito_sbilanciamento_eusama(int valore);

// The suspension results of a test: EUSAMA of channels 1..4 (front left, front right, rear
// left, rear right) and the imbalance of axles 1 and 2. A channel or axle outside the store
// is refused.
struct TRISULTATISOSPENSIONI {
    std::array<int, 5> valoriEusama{};     // index 1..4
    std::array<int, 3> sbilanciamento{};   // index 1..2
    bool registraEusama(int canale, int valore);
    bool registraSbilanciamento(int asse, int valore);
};
