#pragma once
// A vehicle on the rollers of a roller bench, seen through the quantities the boards read.
// Axle after axle it drives onto the rollers (presence, and the load rising over a settling
// time), lets the rollers turn its wheels (a rolling resistance on the brake cells while
// they turn), brakes along curves that start at events of the run (motors on, slip
// command, channel switch), its sensing rolls slowing as a wheel nears locking, and
// leaves the rollers when they drive it out. It also carries the faults a run must
// survive: a sensing roll that stops, a presence that drops, spikes on the roller speeds.
//
// It installs itself as curves of the line's scenario: pesoSX/DX, frenoSX/DX, presenzaSX/DX,
// velRulloSX/DX and velRullinoSX/DX; the rollers still follow the board's motor outputs.

#include "benchsim/controllerboard.h"
#include "benchsim/scenario.h"

#include <QList>

#include <array>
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
};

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
    void nessunaFrenata() { m_frenate = {}; }

    // ---- faults ----
    // The sensing roll of a side stands still from a time of the program clock.
    void bloccaRullino(int lato, qint64 daMs);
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

private:
    void installa();
    void tick();
    // Applies an arrival that has fallen due.
    void aggiorna(qint64 clockMs) const;
    std::optional<qint64> ultimoEvento(EventoSim evento, qint64 clockMs) const;
    const AsseSim* asse() const;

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
    std::array<std::optional<qint64>, 2> m_rullinoBloccato;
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
