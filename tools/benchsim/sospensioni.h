#pragma once
// The suspension panels and the drift plate of a bench, as scripted profiles.
//
// Suspension: while a side's panel runs (outputs 16/32 with 64), the wheel bounces on the
// panel's weighing cell. A profile places dips in time from the panel's start, each falling
// to a known minimum (kg on the cell) with a flat bottom, so every recording of the cell
// sees that minimum exactly; between the dips the cell reads the wheel's static load (the
// quantity of the board's weight input). The n-th run of a side's panel takes the n-th
// profile of the side (the last one repeats). A stopped panel runs down for 7 s, its
// profile going on meanwhile.
//
// Drift: the plate's potentiometer reads its rest value, and moves away from it as the
// vehicle pushes the plate sideways: positive millimetres (towards the right) lower the
// reading, negative ones raise it, each direction with its own millimetres per count.

#include "benchsim/controllerboard.h"
#include "benchsim/scenario.h"

#include <array>
#include <utility>
#include <vector>

namespace benchsim {

struct ProfiloSospensione {
    qint64 primaBucaMs = 1000;   // the first dip's start, after the panel started
    qint64 periodoMs = 100;      // from one dip's start to the next
    qint64 discesaMs = 16;       // fall and rise of a dip
    qint64 fondoMs = 16;         // flat bottom of a dip
    std::vector<double> minimiKg;   // the minimum of each dip, in order
};

class PannelliSospensione {
public:
    static constexpr int kRallentamentoMs = 7000;

    // Installs the panel curves of the line's scenario and switches the board's panels on.
    PannelliSospensione(ControllerBoardLine& line, ControllerBoard& board);
    ~PannelliSospensione();
    PannelliSospensione(const PannelliSospensione&) = delete;
    PannelliSospensione& operator=(const PannelliSospensione&) = delete;

    // Profiles of the successive runs of a side (lato 1 left, 2 right).
    void profili(int lato, std::vector<ProfiloSospensione> perCorsa);
    // Load added to the static load of a side's cell at a time of the program clock.
    double scostamento(int lato, qint64 clockMs) const;

private:
    ControllerBoardLine& m_line;
    ControllerBoard& m_board;
    std::array<std::vector<ProfiloSospensione>, 2> m_profili;
};

// The potentiometer of a drift plate resting at `riposo` counts, moved by `mm` along the
// points (time of the program clock, millimetres), linear between them and flat outside.
Curve potenziometroDeriva(const Scenario& scenario, int riposo, double mmPerConteggioSinistra,
                          double mmPerConteggioDestra, std::vector<std::pair<qint64, double>> mm);

} // namespace benchsim
