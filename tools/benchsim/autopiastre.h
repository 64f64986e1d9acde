#pragma once
// The vehicles of the plate benches, each driven by what the program sends on the wire,
// the only thing a driver shares with the program:
//
// - AutoSullePiastre: the four-plate car bench (the plates' channels on the controller
//   boards at addresses 2 and 8 of one line, as model K2240 LD has them). Its car crosses
//   the plates whenever the program synchronises the plate boards for a run. A passage:
//   the two-axle car (450 kg on each front wheel, 350 kg on each rear one) comes a second
//   after the synchronisation at 12 km/h onto the rear plates, its axles (2.1 m apart,
//   the distance of the plate pairs) are both on the plates 0.63 s later; it brakes to a
//   stop in 0.6 s, holding 300 kg and 200 kg a wheel for 0.2 s, stands four seconds and
//   drives off. The boards' blocks (2 s from each plate's weight trigger) hold the whole
//   braking. The speed the braking alone gives is below 8 km/h: only the plates' speed
//   (12 km/h) makes the run valid.
// - AutocarroSullePiastre: the multi-plate truck bench (model K3258: ten plates in five
//   rows, one controller board a plate at addresses 2 to 11, the weight on input 12 and
//   the brake force on input 11, 8 ms a sample). Its three-axle truck drives over the rows
//   at 6 km/h whenever the program synchronises the boards, brakes to a standstill with
//   its front axle on the exit row and each axle on a row of its own, stands and drives
//   on. Passages alternate: the service brake on every wheel, then the parking brake on
//   the rear axles.
// - AutoSulleVecchiePiastre: the older plate boards (one board a plate on their own line):
//   the car comes whenever the program waits for it, once the plates have been zeroed and
//   the program has polled them for 3.5 s since the last vehicle left (the program waits
//   3 s on free plates before the next run). For a single-axle test one axle at a time
//   comes onto the front plates: axle 1, axle 2, then axle 2 again for its parking brake.

#include "benchsim/controllerboard.h"
#include "benchsim/piastrecanali.h"

#include <functional>
#include <memory>
#include <vector>

namespace benchsim {

class PlateBoards;

// Calls `passaggio` (with the passages so far, from 1) whenever the program synchronises
// the boards of `line`, looking every 50 ms; the line's record of requests is read up to
// there each time.
class AttesaSincronismo {
public:
    AttesaSincronismo(ControllerBoardLine& line, std::function<void(int)> passaggio);
    ~AttesaSincronismo();
    AttesaSincronismo(const AttesaSincronismo&) = delete;
    AttesaSincronismo& operator=(const AttesaSincronismo&) = delete;
    int passaggi() const { return m_passaggi; }

private:
    void controlla();
    ControllerBoardLine& m_line;
    std::function<void(int)> m_passaggio;
    int m_passaggi = 0;
    std::shared_ptr<bool> m_vivo = std::make_shared<bool>(true);
};

class AutoSullePiastre {
public:
    // The boards at 2 and 8 of `line` become the bench's plate boards: plates 1 to 4
    // (front left, front right, rear left, rear right) on inputs 1 to 8 of the board at 2,
    // odd inputs the weights and even ones the brake forces, each brake channel recording
    // from its plate's weight trigger. Both boards must be on the line.
    explicit AutoSullePiastre(ControllerBoardLine& line);
    int passaggi() const { return m_sincronismo.passaggi(); }

    static constexpr int kIndirizzoPiastre = 2;
    static constexpr int kIndirizzoSecondaScheda = 8;
    // The car: what it puts on each plate.
    static PassaggioAuto passaggio(qint64 arrivoMs);

private:
    ControllerBoardLine& m_line;
    AttesaSincronismo m_sincronismo;
};

class AutocarroSullePiastre {
public:
    // The boards at 2 to 11 of `line` become the plate boards of plates 1 to 10; all must
    // be on the line.
    explicit AutocarroSullePiastre(ControllerBoardLine& line);
    int passaggi() const { return m_sincronismo.passaggi(); }

    static constexpr int kPrimoIndirizzo = 2;
    static constexpr int kPiastre = 10;
    // The truck of a passage (service or parking brake), entering at `ingressoMs`.
    static PassaggioAutocarro passaggio(qint64 ingressoMs, bool stazionamento);

private:
    ControllerBoardLine& m_line;
    AttesaSincronismo m_sincronismo;
};

class AutoSulleVecchiePiastre {
public:
    AutoSulleVecchiePiastre(PlateBoards& piastre, bool monoasse);
    ~AutoSulleVecchiePiastre();
    AutoSulleVecchiePiastre(const AutoSulleVecchiePiastre&) = delete;
    AutoSulleVecchiePiastre& operator=(const AutoSulleVecchiePiastre&) = delete;
    int passaggi() const { return m_passaggi; }

    // Passage n (from 1): the whole car, or in a single-axle test the axle of that run.
    static PassaggioAuto passaggio(qint64 arrivoMs, bool monoasse, int n);

private:
    void controlla();
    PlateBoards& m_piastre;
    bool m_monoasse;
    int m_passaggi = 0;
    qsizetype m_lette = 0;
    bool m_azzerate = false;
    qint64 m_partenza = -1;      // when the last vehicle drove off (program clock)
    qint64 m_primaLettura = -1;  // the program's first poll since then
    std::shared_ptr<bool> m_vivo = std::make_shared<bool>(true);
};

} // namespace benchsim
