#pragma once
// The demonstration car on the four-plate car bench (the plates' channels on the
// controller boards at addresses 2 and 8 of one line, as model K2240 LD has them): it
// crosses the plates whenever the program synchronises the plate boards for a run. The
// program starts every run by that synchronisation and then waits for the car; the
// driver reads it off the wire, the only thing it shares with the program.
//
// A passage: the two-axle car (450 kg on each front wheel, 350 kg on each rear one) is on
// the plates a second after the synchronisation, brakes a second later, holding 300 kg
// and 200 kg a wheel for 0.4 s within the second of its braking, stands four seconds and
// drives off. Each block the boards record (2 s from a plate's weight trigger) holds the
// whole braking.

#include "benchsim/controllerboard.h"

#include <memory>

namespace benchsim {

class AutoSullePiastre {
public:
    // The boards at 2 and 8 of `line` become the bench's plate boards: plates 1 to 4
    // (front left, front right, rear left, rear right) on inputs 1 to 8 of the board at 2,
    // odd inputs the weights and even ones the brake forces, each brake channel recording
    // from its plate's weight trigger. Both boards must be on the line.
    explicit AutoSullePiastre(ControllerBoardLine& line);
    ~AutoSullePiastre();
    AutoSullePiastre(const AutoSullePiastre&) = delete;
    AutoSullePiastre& operator=(const AutoSullePiastre&) = delete;

    // Passages over the plates so far.
    int passaggi() const { return m_passaggi; }

    static constexpr int kIndirizzoPiastre = 2;
    static constexpr int kIndirizzoSecondaScheda = 8;

private:
    void controlla();
    void passaggio();

    ControllerBoardLine& m_line;
    int m_passaggi = 0;
    std::shared_ptr<bool> m_vivo = std::make_shared<bool>(true);
};

} // namespace benchsim
