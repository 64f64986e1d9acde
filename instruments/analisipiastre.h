#pragma once
// The analyses of a plate braking run, as plain functions over plain records: the
// brake-peak analysis of a four-plate run and the multi-plate truck analysis.

#include "instruments/recordpiastre.h"
#include "instruments/risultatiasse.h"

#include <QString>

#include <functional>

// Trace lines of the analyses: (file name, text). Empty: no trace.
using TracciaPiastre = std::function<void(const QString& file, const QString& text)>;

// One smoothing round of a curve of n positions: every inner position becomes the mean
// of its two neighbours in `copia` (halved toward zero); the first and the last stay.
void lisciaRiga(const int32_t* copia, int32_t* riga, int n);

// Imbalance percentages: the integer part, plus one when the first decimal digit is 6 or
// more (20.5 gives 20, 20.6 gives 21); for non-negative values.
int arrotondaDissimmetria(double percentuale);

// Start of the braking part of a four-plate curve (rows 1..n): the first row in which
// plate 1 or 2 weighs more than 200; 1 when none or when it is the last row. The car
// variant also measures the speed between the rear and the front plates.
int elimina_curva_salita_piastre_ant(const Tdatafrenata& curva, int n, double lunghezzaVuvived, double& VELPIASTRE,
                                     const TracciaPiastre& traccia = {});
int elimina_curva_moto(const Tdatafrenata& curva, int n, const TracciaPiastre& traccia = {});

struct ParametriPicco {
    QString categoria;             // "MOTO", "AUTO" or another
    tdatiVeicolo veicolo;
    quint8 TIPOFRENATA = 3;        // 1, 2: single-axle step; 3: both axles
    bool ASSEDOPPIO = false;       // left/right imbalance of each axle
    double lunghezzaVuvived = 0;   // m
    bool USAVELOCITAPIASTRE = false;
    // The list of the results in error.log; the trace of the start, the cut and the peaks
    // goes to the trace whenever one is given.
    bool FLAGLOG = true;
};

// The brake-peak analysis of a run of `n` rows (at most 800) of `curva`. Fills
// `risultati` and the words of `condivisi` it produces, leaves the trimmed curve in
// `curva` (through `prova`), and the admissible brake forces of the last wheel.
void RilevaPiccoFrenata(Tdatafrenata& curva, Tdatafrenata& prova, int n, const ParametriPicco& parametri,
                        trisultatifrenata& risultati, TrisultatiAnalisiFrenata& condivisi, int& FrenoAmmissibile,
                        int& FrenoAmmissibile2, const TracciaPiastre& traccia = {});

// 100 when the larger is 0, otherwise the rounded difference in percent of the larger.
int percentualeDissimmetria(double a, double b);

// Axles of a vehicle the truck analysis takes.
inline constexpr int kMaxAssiAutocarro = 10;

// The multi-plate truck analysis. False for an axle count outside 1..10: above 10
// touching nothing, with 0 after clearing the entries (no axle analysed).
bool ElaborazioneCurvaAutocarro(tMultiPiattaforme& piastre, bool LEGGERO, TRISULTATIASSETOTALE& RISULTATIVEICOLO,
                                quint8 ASSIMOTRICE, quint8 ASSIVEICOLO);
