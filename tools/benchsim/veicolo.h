#pragma once
// A vehicle on the rollers of a roller bench, seen through the quantities the boards read.
// Axle after axle it drives onto the rollers (presence, and the load rising over a settling
// time), lets the rollers turn its wheels (a rolling resistance on the brake cells while
// they turn), brakes along curves that start at events of the run (motors on, slip
// command, channel switch), its sensing rolls slowing as a wheel nears locking, and
// leaves the rollers when they drive it out. It also carries the faults a run must
// survive: a sensing roll that stops, a presence that drops, spikes on the roller speeds.
//
// Braking comes either from force curves (`frenata`) or from the driver's pedal
// (`pedale`): the brake force rises with the pedal, or, on air brakes, the line pressure
// follows the pedal and the force the pressure. A wheel grips up to its adhesion limit
// (adhesion times its load): as the force nears the limit the wheel slips more and its
// sensing roll slows; a force that reaches the limit locks the wheel, its sensing roll
// stops and the board's slip limit reports the stop. The force stays at the limit: the grip
// bounds the whole force the roller's cell reads, rolling resistance included (a locked
// wheel slides; it no longer rolls).
//
// It installs itself as curves of the line's scenario: pesoSX/DX, pesoAsse, frenoSX/DX,
// presenzaSX/DX, velRulloSX/DX, velRullinoSX/DX, pedale1 and pressione92/91; the rollers
// still follow the board's motor outputs.

#include "benchsim/controllerboard.h"
#include "benchsim/scenario.h"

#include <QList>
#include <QMap>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace benchsim {

// One axle: the static load of each wheel, kg (a single-wheel axle has 0 on the right).
struct AsseSim {
    double caricoSX = 0;
    double caricoDX = 0;
};

struct VeicoloConfig {
    std::vector<AsseSim> assi;
    // The load reaches its value this long after the wheels arrive.
    qint64 assestamentoMs = 1500;
    // Rolling resistance of a wheel on a turning roller, kg at the brake cell.
    double resistenzaKg = 12;
    // Rollers turning forward this long take a leaving axle off them.
    qint64 uscitaMs = 3000;
    // The next axle arrives this long after the previous one left (negative: never by itself).
    qint64 arrivoMs = 2000;
    // After its last axle has left, the vehicle's next arrival is its first axle again: it
    // comes round for another test (false: no axle comes after the last).
    bool ripeteGiro = false;
    // Adhesion of a tyre on the rollers: the largest brake force a wheel takes is this
    // times its load.
    double aderenza = 0.8;
    // Share of the adhesion limit from which a wheel starts to slip (1 % of slip per
    // (1 - share) / 100 of the limit beyond it, locking at the limit).
    double inizioSlittamento = 0.9;
    // A tyre's creep: the slip (a fraction) of a wheel braked at that share. Below it the
    // slip grows from nothing in proportion to the brake force, beyond it on to the lock as
    // above (0: the wheel turns with its roller up to the share).
    double slittamentoAllInizio = 0;
    // Air brakes: the line pressure is the pedal force times kPaPerN (0: no air brakes),
    // up to pressioneMaxKPa, ritardoMs behind the pedal.
    double kPaPerN = 0;
    double pressioneMaxKPa = 800;
    qint64 ritardoPressioneMs = 200;
};

// How the driver brakes in one run: the pedal (or lever) force over the time since the
// run's motors started, and how the brake turns it into force at each wheel.
struct PedaleSim {
    Curve pedaleN;
    // Hydraulic or mechanical brake: kg at each wheel per N of pedal.
    double kgPerN = 1.0;
    // Air brake (with VeicoloConfig::kPaPerN set): kg per kPa of line pressure above the
    // pressure at which the shoes touch; 0 uses kgPerN on the pedal instead.
    double kgPerKPa = 0;
    double sogliaKPa = 40;
    // Share of the force on the left and the right wheel (an uneven brake).
    double sinistro = 1.0;
    double destro = 1.0;
    // An oval disc or drum: the pedal's brake force swings by this share of itself, up and
    // down once per turn of the wheel, `giriAlSecondo` turns a second while the wheel turns.
    double ovalita = 0;
    double giriAlSecondo = 0.75;
};

// A driver who brakes gradually and then releases: the force rises from 0 at `da` ms to
// `piccoKg` over `salitaMs`, holds `tenutaMs`, and falls back to 0 over `rilascioMs`. With
// a peak just above 75 % of the wheels' lock force and a slip that starts below it, the
// wheels slip a little at the peak and roll freely again as the pedal falls, the rollers
// still turning.
Curve profiloRilascio(qint64 da, double piccoKg, qint64 salitaMs = 3000, qint64 tenutaMs = 500,
                      qint64 rilascioMs = 3000);

// Events of the run from which a brake curve counts its time.
enum class EventoSim {
    MotoriAccesi,   // the board's motor outputs went from none to some
    Slittamento,    // a slip limit (S) reached the board
    CanaleFreno,    // the board was switched to the brake group (C "B")
};

class VeicoloSuiRulli {
public:
    VeicoloSuiRulli(ControllerBoardLine& line, ControllerBoard& board, VeicoloConfig config);
    ~VeicoloSuiRulli();
    VeicoloSuiRulli(const VeicoloSuiRulli&) = delete;
    VeicoloSuiRulli& operator=(const VeicoloSuiRulli&) = delete;

    // The next axle drives onto the rollers now (or at a time of the program clock).
    void arriva();
    void arrivaAlle(qint64 clockMs);
    // The axle on the rollers is to leave: the rollers driven forward take it off.
    void inUscita();
    // The axle leaves the rollers now, by itself.
    void lascia();
    // Axle on the rollers (1 from the first), 0 when none.
    int asseSuiRulli() const;
    // Axles that have left the rollers.
    int assiUsciti() const { return m_usciti; }

    // The brake force of a side (kg) along `curva`, its time counted from the latest
    // `evento`; 0 before the event. lato 1 left, 2 right.
    void frenata(EventoSim evento, int lato, Curve curva);
    void nessunaFrenata() { m_frenate = {}; m_pedali.clear(); }
    // The pedal of each run on axle `asse` (1 from the first): the n-th motor start while
    // the axle is on the rollers runs corse[n - 1] (service, then parking, secondary, or
    // the right run of a four-wheel-drive axle), a later start the last one.
    void pedale(int asse, QList<PedaleSim> corse);
    // The driver chooses the pedal of each run when its motors start, from the axle on the
    // rollers and the time of the start (it may look at what the program did before it); a
    // run keeps its choice to its end. It takes the place of the lists of `pedale`.
    using SceltaPedale = std::function<PedaleSim(int asse, qint64 inizioCorsaMs)>;
    void sceltaPedale(SceltaPedale scelta);
    // The driver presses the pedal along `curva`, its time counted from a time of the
    // program clock, whatever the rollers do (a check of the largest line pressure).
    void premePedale(qint64 daClockMs, Curve curva);

    // ---- faults ----
    // The sensing roll of a side stands still from a time of the program clock.
    void bloccaRullino(int lato, qint64 daMs);
    // The sensing roll of a side turns at `fattore` of its roller's speed from `dopoMs`
    // after each latest `evento` on (a tyre that slips by a set amount).
    void rullinoRallentato(int lato, EventoSim evento, qint64 dopoMs, double fattore);
    // The presence of a side reads 0 between two times of the program clock.
    void caloPresenza(int lato, qint64 daMs, qint64 aMs);
    // The roller speed of a side reads `kmh` more at one time (for `durataMs`).
    void piccoVelocita(int lato, qint64 atMs, double kmh, qint64 durataMs = 1);

    // Quantities now (for tests of the model).
    double carico(int lato, qint64 clockMs) const;
    double forzaFreno(int lato, qint64 clockMs) const;
    bool presenza(int lato, qint64 clockMs) const;
    double rullo(int lato, qint64 clockMs) const;
    double rullino(int lato, qint64 clockMs) const;
    double pedaleN(qint64 clockMs) const;
    double pressioneKPa(qint64 clockMs) const;
    // Motor starts while the axle on the rollers stood there, and the time of the last.
    int corseAsse(qint64 clockMs, qint64* inizio = nullptr) const;

private:
    void installa();
    void tick();
    // Applies an arrival that has fallen due.
    void aggiorna(qint64 clockMs) const;
    std::optional<qint64> ultimoEvento(EventoSim evento, qint64 clockMs) const;
    const AsseSim* asse() const;
    // The run's pedal application now, with the time since its motors started.
    const PedaleSim* corsaPedale(qint64 clockMs, qint64& trascorso) const;
    // Force the brake asks of a wheel (kg), before the tyre's grip caps it.
    double forzaRichiesta(int lato, qint64 clockMs) const;
    double limiteAderenza(int lato) const;

    ControllerBoardLine& m_line;
    ControllerBoard& m_board;
    VeicoloConfig m_config;
    mutable int m_indice = -1;                  // axle on (or last on) the rollers, from 0
    mutable std::optional<qint64> m_arrivoMs;   // the axle on the rollers arrived then
    mutable std::optional<qint64> m_prossimoArrivoMs;
    int m_usciti = 0;
    bool m_uscitaRichiesta = false;
    qint64 m_avantiMs = 0;              // time the rollers have turned forward while leaving
    qint64 m_ultimoTickMs = 0;
    struct Frenata {
        EventoSim evento;
        Curve curva;
    };
    std::array<std::optional<Frenata>, 2> m_frenate;
    QMap<int, QList<PedaleSim>> m_pedali;
    SceltaPedale m_scelta;
    // The pedal chosen for each run, by the time its motors started.
    mutable QMap<qint64, PedaleSim> m_scelte;
    QList<std::pair<qint64, Curve>> m_premute;
    std::array<std::optional<qint64>, 2> m_rullinoBloccato;
    struct Rallentamento {
        EventoSim evento;
        qint64 dopoMs;
        double fattore;
    };
    std::array<std::optional<Rallentamento>, 2> m_rallentamenti;
    struct Intervallo {
        int lato;
        qint64 da;
        qint64 a;
        double valore;
    };
    QList<Intervallo> m_cali;
    QList<Intervallo> m_picchi;
    std::shared_ptr<bool> m_vivo = std::make_shared<bool>(true);
    bool m_tickAttivo = false;
};

} // namespace benchsim
