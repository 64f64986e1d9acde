#pragma once
// A car and its driver for a bench that nobody stands at: the demonstration bench and the
// black-box tests. The car has two axles (400 kg and 300 kg on each wheel), its parking
// brake on axle 2, and drives by itself: it takes the rollers whenever the program waits for
// an axle (axle 1, then axle 2, then axle 1 again for the next test), and leaves them when
// the program waits for the axle to go. The program waits by asking the board for its
// inputs over and over with the rollers at rest; the driver reads that off the wire, the
// only thing it shares with the program.
//
// On each run (each start of the motors under an axle) the driver does what the step the
// program runs asks of it at that point, counting the time from the motors' start. It tells
// the step from what the program did on the wire since the motors last stopped: a step's
// first run follows a switch of the board's channels (the program switches to the brake
// channel before the motor start of every step, after its weighing or its end); a run whose
// motors start again with no switch since they stopped is the next run of the same step
// (the measuring run after a lock run, or a braking tried again). So a repeated step, a
// repeated test and a braking tried again each get their own pedal:
// - the base edition's runs: the pedal stays up while the program reads the idle speeds
//   and the parasitic forces, then goes down until the wheels lock;
// - Serbia: a step's first run locks the wheels (a service step's lock forces, or the
//   parking brake after the idle speeds); the run after it (the motors restarted) keeps the
//   pedal up for the idle speeds and the parasitic forces, holds the force in the middle of
//   the ovality band (0.45 of the lock force up to 500 N more) long enough for the ovality
//   reading, then goes down until the wheels lock;
// - the UK: a step's first run locks the wheels (each roller stops at its own wheel's slip;
//   the parking test is that run alone); the run after it keeps the pedal up for the
//   parasitic forces, goes down gradually just past three quarters of the lock force (where
//   the tyres creep a few percent) and comes back up until they roll freely; a braking
//   tried again after a slip does the same.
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
    // How the program began a run, as the wire shows it: after a switch of the board's
    // channels since the motors last stopped (a step's first run), or by starting the
    // motors again with no switch (the next run of the same step).
    enum class InizioCorsa { DopoCommutazione, Ripartenza };
    // The driver's pedal on a run so begun, for a wheel of `caricoKg` of a car of
    // configuration `c`. The pedal acts at 1 kg of brake force on each wheel per N.
    static PedaleSim corsa(EdizioneProva edizione, InizioCorsa inizio, double caricoKg, const VeicoloConfig& c);
    // The pedal of each run of axle `asse` (1 from the first) in the order the edition's
    // test runs them when nothing is repeated (a bench that picks the runs by their count).
    static QList<PedaleSim> corse(EdizioneProva edizione, int asse, double caricoKg, const VeicoloConfig& c);

    // The inputs asked without a gap longer than this count as one wait...
    static constexpr qint64 kPausaMassimaMs = 600;
    // ...and a wait this long, with the rollers at rest, moves the driver.
    static constexpr qint64 kAttesaMs = 1500;

private:
    void controlla();
    // The pedal of the run of axle `asse` whose motors started at `inizioMs`.
    PedaleSim sceltaCorsa(int asse, qint64 inizioMs);
    // Notes the channel switches the program sent since the last look, before the record
    // of requests is cleared.
    void annotaCommutazioni();
    // Clears the line's record of requests, the switches in it noted first.
    void pulisciRichieste();
    // How long the board's inputs have been asked, without a pause and with the rollers
    // at rest, up to the last request; nothing when they are not being asked now.
    std::optional<qint64> attesaInCorso(qint64 ora) const;

    ControllerBoardLine& m_line;
    ControllerBoard& m_board;
    EdizioneProva m_edizione;
    std::unique_ptr<VeicoloSuiRulli> m_veicolo;
    // Times of the channel switches seen (the latest ones), and how much of the record of
    // requests has been looked at.
    QList<qint64> m_commutazioni;
    qsizetype m_richiesteViste = 0;
    int m_arrivi = 0;
    qint64 m_fermiDalMs = 0;
    std::shared_ptr<bool> m_vivo = std::make_shared<bool>(true);
};

} // namespace benchsim
