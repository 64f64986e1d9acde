#pragma once
// The results of one analysed plate run, per plate cell, turned into the per-axle result
// records of the vehicle. Cells: 0 front left, 1 front right, 2 rear left, 3 rear right.
// Which cell goes to which record and side depends on the test mode of the plan.

#include "instruments/risultatiasse.h"

#include <array>

struct TPROGRAMMA;
struct TPIANOPIASTRE;

// What an analysis of a braking run gives (the plate library's analysis or the plate-board
// client's peak detection fill it).
struct TRISULTATIANALISIFRENATA {
    std::array<int, 4> forza{};        // peak brake force, N
    std::array<int, 4> pesoStatico{};  // static weight, N
    std::array<int, 4> pesoDinamico{}; // weight at the brake peak, N
    std::array<float, 4> efficienza{}; // wheel efficiency, %
    float dissAnt = 0, dissPost = 0;         // static imbalances, %
    float dissDinAnt = 0, dissDinPost = 0;   // dynamic imbalances, %
    float velocita = 0;                      // entry speed, km/h
    std::array<int, 4> tempoFrenata{};       // braking time per cell, ms
    // failure flags of the analysis
    bool err_Vel = false, err_Freno = false, err_Peso = false, err_EffTot = false, err_EffDin = false;
    bool err_DissAnt = false, err_DissPost = false;
    bool err_IntervASX = false, err_IntervADX = false, err_IntervPSX = false, err_IntervPDX = false;
};

// Below this dynamic weight (N) a side-by-side wheel is taken to be on the other plate.
constexpr int PESOPRESENZALATO = 51;

// Stores the run PROVAPERASSE of plan entry PROVAINCORSO (counters of `piano`) into
// RISULTATIVEICOLO by the plan's mode: negative weights, forces and efficiencies count 0.
// MAXVALOREPED1/2 are the pedal peaks of the run. V: the entry speed to store.
void memorizzaRisultatiPasso(const TRISULTATIANALISIFRENATA& analisi, const TPIANOPIASTRE& piano,
                             const TPROGRAMMA& programma, int MAXVALOREPED1, int MAXVALOREPED2,
                             TRISULTATIASSETOTALE& RISULTATIVEICOLO);
