#pragma once
// The curves of the plate test's runs: what each acquisition path writes into the graph
// store, and the smoothed copy, channel visibility and time scale the graph display shows.
// Plain functions over the store; the run writes, the form only draws what they give.
//
// Standard row set of a car run: 0, 1 pedal forces; 2, 3 front weights; 4, 5 front brake
// forces; 6, 7 rear brake forces; 8, 9 rear weights; 10 zero. Left before right.

#include "platetest/scrittorepiastre.h"

#include "instruments/recordpiastre.h"

#include <QString>

#include <array>
#include <functional>

struct TPROGRAMMA;
struct TPIANOPIASTRE;
struct TRISULTATIASSETOTALE;
struct VEICOLO;

// Block n (1..10) of the store, made on demand; nullptr for any other n.
TGRAFICOPIASTRE* bloccoGrafico(TDATIGRAFICIASSE& d, int n);

// Column `colonna` of rows 0..10 from one sample; the pedal forces times `pedali`.
void colonnaStandard(TGRAFICOPIASTRE& g, std::size_t colonna, const CellInfo_PstrFreniKvr& c, int pedali);

// The peak analysis of a car run: 400 columns from the plate-board client's samples 1..400;
// side-by-side and wheel-by-wheel runs share the entry's block, the second run giving the
// right-hand rows. The time row goes to the run's block.
void graficoPicco(TDATIGRAFICIASSE& d, const Tdatafrenata& campioni, const TPIANOPIASTRE& piano,
                  const TPROGRAMMA& programma);
// The library's analysis of a car run: recorded samples 0..n-1 (at most 400) into
// columns 1..n of the run's block; rows 0, 1 and 10 are 0.
void graficoLibreria(TDATIGRAFICIASSE& d, const CellInfo_PstrFreniKvr* campioni, int n, int blocco);
// The truck analysis without the multi-plate bench: the first `n` samples, front cells only.
void graficoAutocarro(TDATIGRAFICIASSE& d, const Tdatafrenata& campioni, int n, int blocco);

// ---- the multi-plate truck bench ----
// Rows 1..14 of block `blocco`, columns 1..1600, cleared before its truck analysis.
void pulisciMultipiastre(TDATIGRAFICIASSE& d, int blocco);
// The truck graph of block `blocco` from the truck analysis: axle 1 in rows 1..4, axle 2 in
// rows 5..8 (brake left, weight left, brake right, weight right; columns 1..1600 from the
// axle's curve samples), smoothed in three passes; the time row 8 ms a column (1..1199).
// Rows 11..14 carry the command channels 1..4 (the pedal force times 100), each shifted by
// (its delay - `ritardoMinimo`) / 8 columns so that it lines up with the plates: the delay
// of channel k is `ritardiComandi[k - 1]` (the board's channel 30 + k) and `ritardoMinimo`
// the smaller recording start of the entry plates 9 and 10. Samples that fall outside
// columns 1..1499 are dropped.
void graficoMultipiastre(TDATIGRAFICIASSE& d, int blocco, const TRISULTATIASSETOTALE& R2, const tComandi& daticomandi,
                         const std::array<int, 4>& ritardiComandi, int ritardoMinimo);
// Its channel captions ("Freno SX 1" .. "Peso DX 2", "Sforzo ped.", "Pressione 1", "Pressione
// 2"), channels 9 and 10 empty.
std::array<QString, 20> didascalieMultipiastre();

// ---- the raw display of the "grafico.txt" marker (always block 1) ----
// New plate boards: columns 1..400 from the raw samples 1..400, the pedal forces as they are.
void graficoGrezzo(TDATIGRAFICIASSE& d, const Tdatafrenata& campioni);
// Multi-plate bench: columns 1..1200, rows 0..8 from `canale(c, campione)` of the channels
// 1, 2, 3, 7, 8, 9, 13, 14, 15; rows 9 and 10 zero; 5 ms a column.
void graficoGrezzoMultipiastre(TDATIGRAFICIASSE& d, const std::function<int32_t(int canale, int campione)>& canale);

// ---- the graph display ----
using TVISIBILITACANALI = std::array<bool, 20>;

// The channels a run's graph starts with: the standard row set (0..9) shown, the channels
// only the multi-plate truck graph fills (10..19) hidden until it shows them.
TVISIBILITACANALI visibilitaIniziale();

// The copy the graph shows: channels 0..10 smoothed in three passes over samples 2..398,
// the time row rebuilt over the same span.
TGRAFICOPIASTRE copiaSmorzata(const TGRAFICOPIASTRE& g);
// Which channels the graph of run `n` shows: channels 0..9 by the vehicle and its results;
// channels 10..19 as they are in `attuali` (the truck graph's command channels stay as it
// set them).
TVISIBILITACANALI visibilitaCanali(int n, const TPROGRAMMA& programma, const TRISULTATIASSETOTALE& risultati,
                                   const TVISIBILITACANALI& attuali);
// The time scale (ms x 100 a pixel) of a graph `larghezza` pixels wide whose time axis
// starts `origine` pixels from its left edge: the last time of the curves (the largest of
// the time row) x 100 / (width - origin), so that it falls on the graph's right edge. A graph
// too narrow to draw in gets the last time itself; a graph without times gets 0.
int scalaTempo(const std::array<int32_t, 5001>& tempo, int larghezza, int origine = 30);

// How the graph control draws: the time scale and the first time shown (ms), and the value
// at the time axis with the value units a pixel.
struct TSCALAGRAFICO {
    int tempo = 0;
    int inizio = 0;
    int offset = 0;
    int divisione = 1;
};
// The time scale a run's curves are shown with: 0 fits the whole run to the graph's width
// from time 0; otherwise that scale from the time `inizio` on (a replayed run).
struct TSCALATEMPO {
    int tempo = 0;
    int inizio = 0;
};
// The scale of a graph `larghezza` x `altezza` pixels whose axes start `origine` pixels
// from its left and bottom edges, for the curves `g` with the channels `visibili`: the time
// scale as `scala` asks, and a value scale that holds, between the time axis and the top
// edge, every value the graph draws of a channel shown (and 0, so the zero line is there),
// with round numbers on the value axis.
TSCALAGRAFICO scalaGrafico(const TGRAFICOPIASTRE& g, const TVISIBILITACANALI& visibili, int larghezza, int altezza,
                           int origine, const TSCALATEMPO& scala = {});
