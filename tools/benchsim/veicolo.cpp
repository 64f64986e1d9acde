/*
 * Models axles driving over the rollers and answers, for a time of the program clock, what the
 * board's inputs read. The constructor installs curves that call the quantity methods on demand;
 * these combine the axle in place, the board's output and request history, and the configured
 * brakes and faults. Arrivals are applied lazily, when a call asks for the axle, while a driven
 * departure is timed by a tick on the line's scheduler. History is searched up to clockMs, but the
 * axle and the motor speeds are those of now, whatever clockMs is.
 */
#include "benchsim/veicolo.h"

#include "platform/clock.h"

#include <algorithm>
#include <cmath>

namespace benchsim {

Curve profiloRilascio(qint64 da, double piccoKg, qint64 salitaMs, qint64 tenutaMs, qint64 rilascioMs)
{
    return Curve{{0, 0},
                 {da, 0},
                 {da + salitaMs, piccoKg},
                 {da + salitaMs + tenutaMs, piccoKg},
                 {da + salitaMs + tenutaMs + rilascioMs, 0}};
}

namespace {
constexpr double kPi = 3.14159265358979323846;
}


namespace {

qint64 now()
{
    return platform::clock().nowMs();
}

constexpr qint64 kTickMs = 20;
constexpr quint8 kMotori = 1 | 2 | 4 | 8;
// A wheel starts to slip at this share of its adhesion limit; its slip then rises with
// the force until the wheel locks at the limit.

const QString& nome(const QString& sx, const QString& dx, int lato)
{
    return lato == 1 ? sx : dx;
}

} // namespace

VeicoloSuiRulli::VeicoloSuiRulli(ControllerBoardLine& line, ControllerBoard& board, VeicoloConfig config)
    : m_line(line), m_board(board), m_config(std::move(config))
{
    installa();
}

VeicoloSuiRulli::~VeicoloSuiRulli()
{
    *m_vivo = false;
    using namespace quantity;
    // The list must name each quantity installa sets, or a curve would stay behind for a vehicle
    // that is gone.
    const QString p92 = pressione("92");
    const QString p91 = pressione("91");
    for (const QString* q : {&pesoAsse, &pesoSX, &pesoDX, &frenoSX, &frenoDX, &presenzaSX, &presenzaDX, &velRulloSX, &velRulloDX,
                             &velRullinoSX, &velRullinoDX, &pedale1, &p92, &p91})
        m_line.scenario().remove(*q);
}

void VeicoloSuiRulli::installa()
{
    Scenario& s = m_line.scenario();
    // Each curve shifts scenario time to the program clock and checks m_vivo before f touches
    // this, so a curve that outlives the vehicle reads 0. The scenario is held by reference and
    // must outlast the curves.
    const auto curva = [this, &s](auto f) {
        const std::weak_ptr<bool> vivo = m_vivo;
        return Curve::function([vivo, f, &s](qint64 ms) {
            const auto v = vivo.lock();
            return v && *v ? f(s.startMs() + ms) : 0.0;
        });
    };
    using namespace quantity;
    s.set(pesoAsse, curva([this](qint64 t) { return carico(1, t) + carico(2, t); }));
    for (int lato = 1; lato <= 2; ++lato) {
        s.set(nome(pesoSX, pesoDX, lato), curva([this, lato](qint64 t) { return carico(lato, t); }));
        s.set(nome(frenoSX, frenoDX, lato), curva([this, lato](qint64 t) { return forzaFreno(lato, t); }));
        s.set(nome(presenzaSX, presenzaDX, lato), curva([this, lato](qint64 t) { return presenza(lato, t) ? 1.0 : 0.0; }));
        s.set(nome(velRulloSX, velRulloDX, lato), curva([this, lato](qint64 t) { return rullo(lato, t); }));
        s.set(nome(velRullinoSX, velRullinoDX, lato), curva([this, lato](qint64 t) { return rullino(lato, t); }));
    }
    s.set(pedale1, curva([this](qint64 t) { return pedaleN(t); }));
    // Both brake circuits carry the same line pressure.
    s.set(pressione("92"), curva([this](qint64 t) { return pressioneKPa(t); }));
    s.set(pressione("91"), curva([this](qint64 t) { return pressioneKPa(t); }));
}

// ---- axles ----

void VeicoloSuiRulli::aggiorna(qint64 clockMs) const
{
    // The arrival keeps its scheduled time, not that of the call that notices it, so settling does
    // not depend on polling. m_indice goes from -1 to 0 at the first arrival; past the last axle
    // asse gives none, unless ripeteGiro wraps it.
    if (m_prossimoArrivoMs && clockMs >= *m_prossimoArrivoMs) {
        m_arrivoMs = *m_prossimoArrivoMs;
        m_prossimoArrivoMs.reset();
        ++m_indice;
        if (m_config.ripeteGiro && m_indice >= static_cast<int>(m_config.assi.size()))
            m_indice = 0;
    }
}

const AsseSim* VeicoloSuiRulli::asse() const
{
    aggiorna(now());
    if (!m_arrivoMs || m_indice < 0 || m_indice >= static_cast<int>(m_config.assi.size()))
        return nullptr;
    return &m_config.assi[static_cast<std::size_t>(m_indice)];
}

void VeicoloSuiRulli::arriva()
{
    arrivaAlle(now());
}

void VeicoloSuiRulli::arrivaAlle(qint64 clockMs)
{
    // An arrival already due is applied first, and its axle then blocks the new one. Otherwise the
    // given time replaces a pending arrival, and one not in the future takes effect at once.
    aggiorna(now());
    if (m_arrivoMs)
        return;
    m_prossimoArrivoMs = clockMs;
    aggiorna(now());
}

void VeicoloSuiRulli::lascia()
{
    aggiorna(now());
    if (!m_arrivoMs)
        return;
    m_arrivoMs.reset();
    m_uscitaRichiesta = false;
    m_avantiMs = 0;
    ++m_usciti;
    // m_indice still names the axle that left; aggiorna moves it on. After the last axle nothing
    // is scheduled, even with ripeteGiro: the next round waits for arriva or arrivaAlle.
    if (m_config.arrivoMs >= 0 && m_indice + 1 < static_cast<int>(m_config.assi.size()))
        m_prossimoArrivoMs = now() + m_config.arrivoMs;
}

void VeicoloSuiRulli::inUscita()
{
    m_uscitaRichiesta = true;
    m_avantiMs = 0;
    m_ultimoTickMs = now();
    // A tick still pending carries on with the reset count; starting another would run two chains.
    if (!m_tickAttivo)
        tick();
}

int VeicoloSuiRulli::asseSuiRulli() const
{
    return asse() ? m_indice + 1 : 0;
}

void VeicoloSuiRulli::tick()
{
    m_tickAttivo = false;
    const qint64 t = now();
    const qint64 passo = t - m_ultimoTickMs;
    m_ultimoTickMs = t;
    if (!m_uscitaRichiesta || !asse())
        return;
    const bool avanti = m_board.velocitaMotoreOra(1) > 0.5 || m_board.velocitaMotoreOra(2) > 0.5;
    // Only unbroken forward turning counts: either side above 0.5 adds the time since the last
    // tick, and a stop starts again from 0. With uscitaMs 3000, ticks 20 ms apart take the axle
    // off after 150 of them.
    m_avantiMs = avanti ? m_avantiMs + passo : 0;
    if (m_avantiMs >= m_config.uscitaMs) {
        lascia();
        return;
    }
    m_tickAttivo = true;
    // The action sits in the line's scheduler, which may outlast the vehicle, hence the check
    // before tick.
    const std::weak_ptr<bool> vivo = m_vivo;
    m_line.scheduler().after(kTickMs, [this, vivo] {
        if (const auto v = vivo.lock(); v && *v)
            tick();
    });
}

// ---- events and curves ----

std::optional<qint64> VeicoloSuiRulli::ultimoEvento(EventoSim evento, qint64 clockMs) const
{
    std::optional<qint64> ultimo;
    if (evento == EventoSim::MotoriAccesi) {
        quint8 prima = 0;
        for (const UsciteEvento& e : m_board.storiaUscite()) {
            if (e.atMs > clockMs)
                break;
            // Going from output 1 to 3 is no new start; 1, 0, then 2 is.
            if ((prima & kMotori) == 0 && (e.byte & kMotori) != 0)
                ultimo = e.atMs;
            prima = e.byte;
        }
        return ultimo;
    }
    for (const ReceivedRequest& r : m_line.requests()) {
        if (r.atMs > clockMs)
            break;
        if (r.address != m_board.address())
            continue;
        if (evento == EventoSim::Slittamento && r.letter == 'S' && !r.data.isEmpty())
            ultimo = r.atMs;
        if (evento == EventoSim::CanaleFreno && r.letter == 'C' && r.data.startsWith('B'))
            ultimo = r.atMs;
    }
    return ultimo;
}

void VeicoloSuiRulli::frenata(EventoSim evento, int lato, Curve curva)
{
    if (lato == 1 || lato == 2)
        m_frenate[static_cast<std::size_t>(lato - 1)] = Frenata{evento, std::move(curva)};
}

void VeicoloSuiRulli::pedale(int asse, QList<PedaleSim> corse)
{
    m_pedali[asse] = std::move(corse);
}

void VeicoloSuiRulli::sceltaPedale(SceltaPedale scelta)
{
    // Choices of the former function are dropped, so a run under way is asked again. An empty
    // function brings back the lists of pedale.
    m_scelta = std::move(scelta);
    m_scelte.clear();
}

void VeicoloSuiRulli::premePedale(qint64 daClockMs, Curve curva)
{
    // Presses accumulate and pedaleN takes the largest. They raise the pedal and the line
    // pressure, so they brake a wheel only through an air brake during a run.
    m_premute.append({daClockMs, std::move(curva)});
}

int VeicoloSuiRulli::corseAsse(qint64 clockMs, qint64* inizio) const
{
    if (!asse())
        return 0;
    int n = 0;
    // Starting from the outputs at arrival keeps motors already running from counting as a start
    // for this axle.
    quint8 prima = m_board.usciteAt(*m_arrivoMs);
    for (const UsciteEvento& e : m_board.storiaUscite()) {
        if (e.atMs > clockMs)
            break;
        if (e.atMs >= *m_arrivoMs && (prima & kMotori) == 0 && (e.byte & kMotori) != 0) {
            ++n;
            if (inizio)
                *inizio = e.atMs;
        }
        prima = e.byte;
    }
    return n;
}

const PedaleSim* VeicoloSuiRulli::corsaPedale(qint64 clockMs, qint64& trascorso) const
{
    if (m_scelta) {
        qint64 inizio = 0;
        if (corseAsse(clockMs, &inizio) <= 0)
            return nullptr;
        trascorso = clockMs - inizio;
        // The choice is made when a quantity first asks about the run, and kept under its start
        // time so later readings see the same pedal. The returned pointer leads into m_scelte, or
        // m_pedali below, and is to be used before either changes.
        auto it = m_scelte.find(inizio);
        if (it == m_scelte.end())
            it = m_scelte.insert(inizio, m_scelta(asseSuiRulli(), inizio));
        return &*it;
    }
    const auto it = m_pedali.constFind(asseSuiRulli());
    if (it == m_pedali.constEnd() || it->isEmpty())
        return nullptr;
    qint64 inizio = 0;
    const int n = corseAsse(clockMs, &inizio);
    if (n <= 0)
        return nullptr;
    trascorso = clockMs - inizio;
    // With two entries, starts 1, 2 and 3 take indices 0, 1 and 1.
    return &(*it)[std::min<qsizetype>(n, it->size()) - 1];
}

void VeicoloSuiRulli::bloccaRullino(int lato, qint64 daMs)
{
    if (lato == 1 || lato == 2)
        m_rullinoBloccato[static_cast<std::size_t>(lato - 1)] = daMs;
}

void VeicoloSuiRulli::rullinoRallentato(int lato, EventoSim evento, qint64 dopoMs, double fattore)
{
    if (lato == 1 || lato == 2)
        m_rallentamenti[static_cast<std::size_t>(lato - 1)] = Rallentamento{evento, dopoMs, fattore};
}

void VeicoloSuiRulli::caloPresenza(int lato, qint64 daMs, qint64 aMs)
{
    m_cali.append({lato, daMs, aMs, 0});
}

void VeicoloSuiRulli::piccoVelocita(int lato, qint64 atMs, double kmh, qint64 durataMs)
{
    // The end is exclusive, so a spike needs at least 1 ms to be seen at all.
    m_picchi.append({lato, atMs, atMs + std::max<qint64>(durataMs, 1), kmh});
}

// ---- quantities ----

double VeicoloSuiRulli::carico(int lato, qint64 clockMs) const
{
    const AsseSim* a = asse();
    if (!a || !presenza(lato, clockMs))
        return 0;
    const double pieno = lato == 1 ? a->caricoSX : a->caricoDX;
    const qint64 da = clockMs - *m_arrivoMs;
    if (m_config.assestamentoMs <= 0 || da >= m_config.assestamentoMs)
        return pieno;
    // A 600 kg wheel, 500 ms into a settling time of 1500 ms, weighs 200 kg.
    return pieno * double(std::max<qint64>(da, 0)) / double(m_config.assestamentoMs);
}

bool VeicoloSuiRulli::presenza(int lato, qint64 clockMs) const
{
    const AsseSim* a = asse();
    if (!a || clockMs < *m_arrivoMs)
        return false;
    if ((lato == 1 ? a->caricoSX : a->caricoDX) <= 0)
        return false;
    for (const Intervallo& c : m_cali)
        if (c.lato == lato && clockMs >= c.da && clockMs < c.a)
            return false;
    return true;
}

double VeicoloSuiRulli::pedaleN(qint64 clockMs) const
{
    double n = 0;
    for (const auto& [da, curva] : m_premute)
        if (clockMs >= da)
            n = std::max(n, curva.at(clockMs - da));
    qint64 trascorso = 0;
    if (const PedaleSim* p = corsaPedale(clockMs, trascorso))
        n = std::max(n, p->pedaleN.at(trascorso));
    return std::max(n, 0.0);
}

double VeicoloSuiRulli::pressioneKPa(qint64 clockMs) const
{
    if (m_config.kPaPerN <= 0)
        return 0;
    // The pedal is read ritardoPressioneMs earlier: at 2 kPa per N, 300 N then gives 600 kPa now,
    // and 500 N is capped at the default 800.
    return std::min(m_config.pressioneMaxKPa, m_config.kPaPerN * pedaleN(clockMs - m_config.ritardoPressioneMs));
}

double VeicoloSuiRulli::limiteAderenza(int lato) const
{
    const AsseSim* a = asse();
    // The limit uses the full static load even while carico is still settling: 0.8 * 500 kg = 400
    // kg.
    return a ? m_config.aderenza * (lato == 1 ? a->caricoSX : a->caricoDX) : 0;
}

double VeicoloSuiRulli::forzaRichiesta(int lato, qint64 clockMs) const
{
    double kg = 0;
    const auto& f = m_frenate[static_cast<std::size_t>(lato - 1)];
    if (f) {
        // This curve acts whether or not the roller turns; the pedal's force below adds to it.
        if (const auto t0 = ultimoEvento(f->evento, clockMs))
            kg += f->curva.at(clockMs - *t0);
    }
    // The brake holds the wheel against a turning roller only.
    qint64 trascorso = 0;
    const PedaleSim* p = corsaPedale(clockMs, trascorso);
    if (p && std::abs(m_board.velocitaMotoreOra(lato)) > 0.1) {
        const double quota = lato == 1 ? p->sinistro : p->destro;
        // An ovalita of 0.1 swings the force between 0.9 and 1.1 times its value, at a fixed rate
        // counted from the run's start, not from the roller speed.
        const double giro = 1 + p->ovalita * std::sin(2 * kPi * p->giriAlSecondo * double(trascorso) / 1000.0);
        // At 300 kPa, with a threshold of 40 and 0.5 kg per kPa, a full share gives 130 kg; below
        // the threshold, nothing.
        if (m_config.kPaPerN > 0 && p->kgPerKPa > 0)
            kg += giro * quota * p->kgPerKPa * std::max(0.0, pressioneKPa(clockMs) - p->sogliaKPa);
        else
            kg += giro * quota * p->kgPerN * std::max(0.0, p->pedaleN.at(trascorso));
    }
    return std::max(kg, 0.0);
}

double VeicoloSuiRulli::forzaFreno(int lato, qint64 clockMs) const
{
    if (!presenza(lato, clockMs))
        return 0;
    const double richiesta = forzaRichiesta(lato, clockMs);
    double kg = richiesta;
    if (std::abs(m_board.velocitaMotoreOra(lato)) > 0.1)
        kg += m_config.resistenzaKg;
    // A braked tyre passes no more than its grip to the roller: a locked wheel slides at it.
    // A wheel rolling free gives the rolling resistance alone (also on the weightless axle
    // the friction controls use for empty rollers).
    const double limite = limiteAderenza(lato);
    // With a limit of 400, a demand of 395 plus 12 of resistance makes 407 and is capped to 400.
    return limite > 0 && richiesta > 0 ? std::min(kg, limite) : kg;
}

double VeicoloSuiRulli::rullo(int lato, qint64 clockMs) const
{
    double v = m_board.velocitaMotoreOra(lato);
    // A spike enlarges the speed in the direction of turning: 3 on top of -5 gives -8.
    for (const Intervallo& p : m_picchi)
        if (p.lato == lato && clockMs >= p.da && clockMs < p.a)
            v += v < 0 ? -p.valore : p.valore;
    return v;
}

double VeicoloSuiRulli::rullino(int lato, qint64 clockMs) const
{
    const auto& blocco = m_rullinoBloccato[static_cast<std::size_t>(lato - 1)];
    if (blocco && clockMs >= *blocco)
        return 0;
    // The sensing roll's speed carries no sign, unlike that of rullo.
    double v = std::abs(m_board.velocitaMotoreOra(lato));
    if (!presenza(lato, clockMs))
        return v;
    if (const auto& r = m_rallentamenti[static_cast<std::size_t>(lato - 1)]) {
        if (const auto t0 = ultimoEvento(r->evento, clockMs); t0 && clockMs - *t0 >= r->dopoMs)
            v *= r->fattore;
    }
    // The wheel turns with its roller until the brake force nears its adhesion limit,
    // slips a little more as the force rises towards the limit, and locks there.
    const double limite = limiteAderenza(lato);
    if (limite <= 0)
        return v;
    // The ratio takes the force asked, before the grip caps it and without rolling resistance, so
    // it can pass 1.
    const double r = forzaRichiesta(lato, clockMs) / limite;
    // Stopping at 0.999 keeps the divisor 1 - inizio above 0.
    const double inizio = std::clamp(m_config.inizioSlittamento, 0.0, 0.999);
    const double creep = std::clamp(m_config.slittamentoAllInizio, 0.0, 1.0);
    // With a start of 0.9 and a creep of 0.02, r = 0.45 slips 0.01, 0.9 slips 0.02, 0.95 slips
    // 0.51, and 1 or more locks the wheel.
    const double scorrimento = r < inizio ? (inizio > 0 ? creep * std::max(r, 0.0) / inizio : creep)
                                          : creep + (1 - creep) * std::min((r - inizio) / (1 - inizio), 1.0);
    return v * (1.0 - scorrimento);
}

} // namespace benchsim
