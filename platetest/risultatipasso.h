#pragma once
// The results of one analysed plate run, per plate cell, turned into the per-axle result
// records of the vehicle. Cells: 0 front left, 1 front right, 2 rear left, 3 rear right.
// Which cell goes to which record and side depends on the test mode of the plan.

#include "instruments/recordpiastre.h"
#include "instruments/risultatiasse.h"

#include <QString>

#include <array>
#include <functional>

struct TPROGRAMMA;
struct TPIANOPIASTRE;

// Below this dynamic weight (N) a side-by-side wheel is taken to be on the other plate.
constexpr int PESOPRESENZALATO = 51;

// Stores the run PROVAPERASSE of plan entry PROVAINCORSO (counters of `piano`) into
// RISULTATIVEICOLO by the plan's mode, from the analysis results (per cell the peak brake
// force, static and dynamic weight and efficiency; the dynamic imbalances of the front and
// rear axle; the entry speed) and the braking time of each cell (TFrenata of the plate-board
// client's peak results): negative weights, forces and efficiencies count 0.
// MAXVALOREPED1/2 are the pedal peaks of the run. `traccia` takes the trace lines of the
// mode (single axle, parking, side by side with the cells chosen).
void memorizzaRisultatiPasso(const TrisultatiAnalisiFrenata& analisi, const std::array<int32_t, 4>& tempoFrenata,
                             const TPIANOPIASTRE& piano, const TPROGRAMMA& programma, int MAXVALOREPED1,
                             int MAXVALOREPED2, TRISULTATIASSETOTALE& RISULTATIVEICOLO,
                             const std::function<void(const QString&)>& traccia = {});
