#pragma once
// A car and its driver for a bench that nobody stands at: the demonstration bench and the
// black-box tests. The car has two axles (400 kg and 300 kg on each wheel), its parking
// brake on axle 2, and drives by itself: it takes the rollers when the program waits for
// an axle, and leaves them when the program waits for the axle to go. The program waits by
// asking the board for its inputs over and over with the rollers at rest; the driver reads
// that off the wire, the only thing it shares with the program.
//
// On each run (each start of the motors under an axle) the driver does what the edition's
// test asks of it at that point, counting the time from the motors' start:
// - the base edition's runs: the pedal stays up while the program reads the idle speeds
//   and the parasitic forces, then goes down until the wheels lock;
// - Serbia: each service test first locks the wheels (the lock forces); after the motors
//   restart the pedal stays up for the idle speeds and the parasitic forces, holds the
//   force in the middle of the ovality band (0.45 of the lock force up to 500 N more) long
//   enough for the ovality reading, then goes down until the wheels lock; the parking test
//   locks the wheels;
// - the UK: each service test first locks the wheels (each roller stops at its own
//   wheel's slip); after the restart the pedal stays up for the parasitic forces, goes
//   down gradually just past three quarters of the lock force (where the tyres creep a
//   few percent) and comes back up until they roll freely; the
//   parking test locks the wheels. The UK test brakes axle 2's parking brake before its
//   service brake.
// When the program stops the motors the brake no longer holds a turning roller; the next
// start begins the next run.

#include "benchsim/veicolo.h"

#include <QList>

#include <memory>

namespace benchsim {

// The test the driver follows: the configuration's country edition (PAESE 1 the UK,
// 2 Serbia; every other edition runs the base test).
enum class EdizioneProva { Base, UK, Serbia };
EdizioneProva edizioneDaPaese(int paese);

class AutoDimostrativa {
public:
    // The car on `board` of `line`; the board's cells become those of a car bench (weight
    // cells of 1000 kg, brake cells of 300 kg on a lever of 4.4).
    AutoDimostrativa(ControllerBoardLine& line, ControllerBoard& board, EdizioneProva edizione = EdizioneProva::Base);
    ~AutoDimostrativa();
    AutoDimostrativa(const AutoDimostrativa&) = delete;
    AutoDimostrativa& operator=(const AutoDimostrativa&) = delete;

    VeicoloSuiRulli& veicolo() { return *m_veicolo; }
    // Axles that have driven on, and off.
    int arrivi() const { return m_arrivi; }
    int uscite() const { return m_veicolo->assiUsciti(); }

    // The car's configuration, and the axle that carries its parking brake.
    static VeicoloConfig configurazione();
    static constexpr int kAsseStazionamento = 2;
    // The pedal of each run of axle `asse` (1 from the first) in the order the edition's
    // test runs them, for a wheel of `caricoKg` of a car of configuration `c`. The pedal
    // acts at 1 kg of brake force on each wheel per N.
    static QList<PedaleSim> corse(EdizioneProva edizione, int asse, double caricoKg, const VeicoloConfig& c);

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
