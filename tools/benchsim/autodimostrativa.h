#pragma once
// A car and its driver for a bench that nobody stands at: the demonstration bench and the
// black-box tests. The car has two axles (400 kg and 300 kg on each wheel) and drives by
// itself: it takes the rollers when the program waits for an axle, and leaves them when
// the program waits for the axle to go. The program waits by asking the board for its
// inputs over and over with the rollers at rest; the driver reads that off the wire, the
// only thing it shares with the program. On each run the driver presses the pedal a while
// after the motors start, hard enough to lock the wheels on the rollers.

#include "benchsim/veicolo.h"

#include <memory>

namespace benchsim {

class AutoDimostrativa {
public:
    // The car on `board` of `line`; the board's cells become those of a car bench (weight
    // cells of 1000 kg, brake cells of 300 kg on a lever of 4.4).
    AutoDimostrativa(ControllerBoardLine& line, ControllerBoard& board);
    ~AutoDimostrativa();
    AutoDimostrativa(const AutoDimostrativa&) = delete;
    AutoDimostrativa& operator=(const AutoDimostrativa&) = delete;

    VeicoloSuiRulli& veicolo() { return *m_veicolo; }
    // Axles that have driven on, and off.
    int arrivi() const { return m_arrivi; }
    int uscite() const { return m_veicolo->assiUsciti(); }

    // The inputs asked without a gap longer than this count as one wait...
    static constexpr qint64 kPausaMassimaMs = 600;
    // ...and a wait this long, with the rollers at rest, moves the driver.
    static constexpr qint64 kAttesaMs = 1500;

private:
    void controlla();
    // How long the board's inputs have been asked, without a pause and with the rollers
    // at rest, up to the last request; nothing when they are not being asked now.
    std::optional<qint64> attesaInCorso(qint64 ora) const;

    ControllerBoardLine& m_line;
    ControllerBoard& m_board;
    std::unique_ptr<VeicoloSuiRulli> m_veicolo;
    int m_arrivi = 0;
    qint64 m_fermiDalMs = 0;
    std::shared_ptr<bool> m_vivo = std::make_shared<bool>(true);
};

} // namespace benchsim
