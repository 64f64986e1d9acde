/*
 * Turns scripted dips into the load a side's panel adds to its weighing cell, and a path in
 * millimetres into the counts of a drift plate. No run state is kept: each evaluation walks the
 * board's output history to find the panel's latest start, picks that run's profile and works out
 * the place within the dip. The constructor installs the two panel curves and the destructor takes
 * them away; the drift curve stands on its own.
 */
#include "benchsim/sospensioni.h"

#include <algorithm>
#include <optional>

namespace benchsim {

namespace {

constexpr quint8 kPannelloSX = 16;
constexpr quint8 kPannelloDX = 32;
constexpr quint8 kPannelloInMoto = 64;

bool inMoto(quint8 byte, int lato)
{
    return (byte & kPannelloInMoto) != 0 && (byte & (lato == 1 ? kPannelloSX : kPannelloDX)) != 0;
}

// Depth of a dip at `t` ms from its start: 0 outside, 1 on its bottom.
double profonditaBuca(const ProfiloSospensione& p, qint64 t)
{
    const qint64 d = std::max<qint64>(p.discesaMs, 1);
    // With the default 16 ms fall and 16 ms bottom a dip lasts 48 ms: t = 8 gives 0.5, 16 to 32
    // give 1, 40 gives (48 - 40) / 16 = 0.5.
    if (t < 0 || t > 2 * d + p.fondoMs)
        return 0;
    if (t < d)
        return double(t) / double(d);
    if (t <= d + p.fondoMs)
        return 1;
    return double(2 * d + p.fondoMs - t) / double(d);
}

} // namespace

PannelliSospensione::PannelliSospensione(ControllerBoardLine& line, ControllerBoard& board) : m_line(line), m_board(board)
{
    m_board.config().pannelliSospensione = true;
    m_board.config().rallentamentoPannelloMs = kRallentamentoMs;
    // Curves count from the scenario's start, the output history from the program clock; adding
    // inizio joins the two.
    const qint64 inizio = m_line.scenario().startMs();
    for (int lato = 1; lato <= 2; ++lato)
        m_line.scenario().set(lato == 1 ? quantity::pannelloSX : quantity::pannelloDX,
                              Curve::function([this, inizio, lato](qint64 ms) { return scostamento(lato, ms + inizio); }));
}

PannelliSospensione::~PannelliSospensione()
{
    m_line.scenario().remove(quantity::pannelloSX);
    m_line.scenario().remove(quantity::pannelloDX);
}

void PannelliSospensione::profili(int lato, std::vector<ProfiloSospensione> perCorsa)
{
    if (lato == 1 || lato == 2)
        m_profili[static_cast<std::size_t>(lato - 1)] = std::move(perCorsa);
}

double PannelliSospensione::scostamento(int lato, qint64 clockMs) const
{
    const auto& profili = m_profili[static_cast<std::size_t>(lato - 1)];
    if (profili.empty())
        return 0;
    // The start of the run in force at that time.
    std::optional<qint64> avvio;
    int corsa = 0;
    quint8 prima = 0;
    for (const UsciteEvento& e : m_board.storiaUscite()) {
        if (e.atMs > clockMs)
            break;
        // Only the change from stopped to running counts, so outputs rewritten while the panel
        // turns keep the same start and profile.
        if (inMoto(e.byte, lato) && !inMoto(prima, lato)) {
            avvio = e.atMs;
            ++corsa;
        }
        prima = e.byte;
    }
    if (!avvio)
        return 0;
    const ProfiloSospensione& p = profili[static_cast<std::size_t>(std::min<int>(corsa, int(profili.size())) - 1)];
    const qint64 t = clockMs - *avvio - p.primaBucaMs;
    if (t < 0 || p.periodoMs <= 0)
        return 0;
    // With the defaults and a start at 5000, clock 6116 gives t = 116: the second dip, 16 ms into
    // it, at its bottom. A dip longer than periodoMs is cut short.
    const auto k = static_cast<std::size_t>(t / p.periodoMs);
    if (k >= p.minimiKg.size())
        return 0;
    const double profondita = profonditaBuca(p, t % p.periodoMs);
    if (profondita <= 0)
        return 0;
    // The static load of the side's cell: the quantity of the board's weight input.
    const BoardInput ingresso = m_board.config().gruppoA.value(lato);
    const double statico = ingresso.quantity.isEmpty() ? 0.0 : m_line.scenario().valueAtClock(ingresso.quantity, clockMs);
    // Scaling the gap to the static load makes the sum land on the minimum: 250 - 400 = -150 at
    // full depth.
    return (p.minimiKg[k] - statico) * profondita;
}

Curve potenziometroDeriva(const Scenario& scenario, int riposo, double mmPerConteggioSinistra, double mmPerConteggioDestra,
                          std::vector<std::pair<qint64, double>> mm)
{
    std::sort(mm.begin(), mm.end());
    const qint64 inizio = scenario.startMs();
    return Curve::function([=](qint64 ms) {
        const qint64 t = ms + inizio;
        double x = 0;
        if (!mm.empty()) {
            if (t <= mm.front().first) {
                x = mm.front().second;
            } else if (t >= mm.back().first) {
                x = mm.back().second;
            } else {
                for (std::size_t i = 1; i < mm.size(); ++i) {
                    if (t <= mm[i].first) {
                        const auto& [t0, x0] = mm[i - 1];
                        const auto& [t1, x1] = mm[i];
                        x = t1 == t0 ? x1 : x0 + (x1 - x0) * double(t - t0) / double(t1 - t0);
                        break;
                    }
                }
            }
        }
        const double passo = x > 0 ? mmPerConteggioDestra : mmPerConteggioSinistra;
        // At 0.5 mm per count, 2.5 mm to the right lowers a rest of 512 to 507. A step of 0 or
        // less leaves the reading at rest.
        const double conteggi = passo > 0 ? x / passo : 0.0;
        return double(riposo) - conteggi;
    });
}

} // namespace benchsim
