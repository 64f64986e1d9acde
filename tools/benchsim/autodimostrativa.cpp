#include "benchsim/autodimostrativa.h"

#include "benchsim/controllerboard.h"
#include "platform/clock.h"

#include <algorithm>

namespace benchsim {

namespace {

constexpr qint64 kControlloMs = 100;
constexpr qsizetype kRichiesteMassime = 20000;
constexpr qsizetype kCommutazioniTenute = 64;
constexpr quint8 kMotori = 1 | 2 | 4 | 8;
constexpr double kNewtonPerKg = 9.81;

// Times from the motors' start (the left motor's, the first to start). Both motors run
// and are confirmed about three seconds after it; the idle speeds take two seconds more,
// the parasitic forces three more.
// The base edition's runs: the brake goes on once the parasitic forces are measured.
constexpr qint64 kBloccaggioBaseMs = 10000;
// The UK's lock run, right after the motor start (its lock forces, its parking brake).
constexpr qint64 kBloccaggioMs = 5000;
// Serbia's first run of a step: a lock run right after the motor start (the lock forces),
// or the parking brake after the idle speeds; the brake goes on once both are past.
constexpr qint64 kBloccaggioSerbiaMs = 7000;
// Serbia's measuring run: the ovality hold after the parasitic forces, long enough for
// the program's second to settle and four seconds in the band, then the lock.
constexpr qint64 kTenutaDaMs = 12000;
constexpr qint64 kTenutaAMs = 24000;
// The UK's gradual braking, after the parasitic forces.
constexpr qint64 kGradualeDaMs = 9000;

// The pedal stays up until `daMs`, then goes down over three seconds well past the grip
// of a wheel of `limiteKg`: the wheel locks.
PedaleSim bloccaggio(qint64 daMs, double limiteKg)
{
    PedaleSim p;
    p.pedaleN = Curve{{0, 0}, {daMs, 0}, {daMs + 3000, 1.5 * limiteKg}};
    return p;
}

// Serbia's measuring run. The program takes the lock force where the wheel reaches its
// slip limit, a little below its grip, plus the rolling resistance; its ovality band runs
// from 0.45 of that force to 500 N above. The driver holds the middle of the band (the
// brake cell reads the brake force and the rolling resistance), then locks the wheel.
PedaleSim ovalizzazione(double limiteKg, double resistenzaKg)
{
    const double blocco = 0.95 * limiteKg + resistenzaKg;
    const double tenuta = 0.45 * blocco + 250.0 / kNewtonPerKg - resistenzaKg;
    PedaleSim p;
    p.pedaleN = Curve{{0, 0}, {kTenutaDaMs, 0}, {kTenutaDaMs + 500, tenuta}, {kTenutaAMs, tenuta},
                      {kTenutaAMs + 3000, 1.5 * limiteKg}};
    return p;
}

// The UK's gradual braking: up to just past three quarters of the lock force, where the
// tyres creep a few percent, then the release, down to where they roll freely again.
PedaleSim graduale(double limiteKg)
{
    PedaleSim p;
    p.pedaleN = profiloRilascio(kGradualeDaMs, 0.77 * limiteKg);
    return p;
}

} // namespace

EdizioneProva edizioneDaPaese(int paese)
{
    switch (paese) {
    case 1:
        return EdizioneProva::UK;
    case 2:
        return EdizioneProva::Serbia;
    default:
        return EdizioneProva::Base;
    }
}

VeicoloConfig AutoDimostrativa::configurazione()
{
    VeicoloConfig c;
    c.assi = {{400, 400}, {300, 300}};
    // Tyres that creep as they brake (8 % of slip at 90 % of their grip), as a tyre does:
    // braked past three quarters of the lock force they slip a few percent, and roll
    // freely again once released.
    c.slittamentoAllInizio = 0.08;
    // The driver brings each axle when the program waits for it, and comes round again
    // after the last one.
    c.arrivoMs = -1;
    c.ripeteGiro = true;
    return c;
}

PedaleSim AutoDimostrativa::corsa(EdizioneProva edizione, InizioCorsa inizio, double caricoKg, const VeicoloConfig& c)
{
    const double limite = c.aderenza * caricoKg;
    const bool primaCorsa = inizio == InizioCorsa::DopoCommutazione;
    switch (edizione) {
    case EdizioneProva::Serbia:
        return primaCorsa ? bloccaggio(kBloccaggioSerbiaMs, limite) : ovalizzazione(limite, c.resistenzaKg);
    case EdizioneProva::UK:
        return primaCorsa ? bloccaggio(kBloccaggioMs, limite) : graduale(limite);
    case EdizioneProva::Base:
        break;
    }
    return bloccaggio(kBloccaggioBaseMs, limite);
}

QList<PedaleSim> AutoDimostrativa::corse(EdizioneProva edizione, int asse, double caricoKg, const VeicoloConfig& c)
{
    const PedaleSim prima = corsa(edizione, InizioCorsa::DopoCommutazione, caricoKg, c);
    const PedaleSim seguente = corsa(edizione, InizioCorsa::Ripartenza, caricoKg, c);
    switch (edizione) {
    case EdizioneProva::Serbia:
        // Service: lock forces, then the measuring run; the parking brake after it.
        return {prima, seguente, prima};
    case EdizioneProva::UK:
        // Service: lock forces, then the gradual braking. The parking brake of axle 2
        // comes first on its axle, that of axle 1 after the service brake.
        if (asse == kAsseStazionamento && asse > 1)
            return {prima, prima, seguente};
        return {prima, seguente, prima};
    case EdizioneProva::Base:
        break;
    }
    return {prima};
}

AutoDimostrativa::AutoDimostrativa(ControllerBoardLine& line, ControllerBoard& board, EdizioneProva edizione)
    : m_line(line), m_board(board), m_edizione(edizione)
{
    Cella peso;
    peso.sensibilita = 2;
    Cella freno = peso;
    freno.portata = 300;
    freno.numero = 1;
    freno.moltiplicatore = 4.4;
    m_board.config().setCelle(peso, freno);
    // The whole axle on the first weighing input, as a car bench weighs it.
    m_board.config().gruppoA[1].quantity = quantity::pesoAsse;
    m_veicolo = std::make_unique<VeicoloSuiRulli>(line, board, configurazione());
    m_veicolo->sceltaPedale([this](int asse, qint64 inizio) { return sceltaCorsa(asse, inizio); });
    m_fermiDalMs = platform::clock().nowMs();
    controlla();
}

PedaleSim AutoDimostrativa::sceltaCorsa(int asse, qint64 inizioMs)
{
    const VeicoloConfig c = configurazione();
    const std::size_t i = static_cast<std::size_t>(std::clamp(asse, 1, static_cast<int>(c.assi.size())) - 1);
    const double carico = std::max(c.assi[i].caricoSX, c.assi[i].caricoDX);
    // Since when the motors stood: their last stop before this start.
    qint64 fermi = 0;
    quint8 prima = 0;
    for (const UsciteEvento& e : m_board.storiaUscite()) {
        if (e.atMs >= inizioMs)
            break;
        if ((prima & kMotori) != 0 && (e.byte & kMotori) == 0)
            fermi = e.atMs;
        prima = e.byte;
    }
    // A channel switch since then, in the record of requests or among those noted before
    // the record was cleared.
    bool commutato = std::any_of(m_commutazioni.cbegin(), m_commutazioni.cend(),
                                 [&](qint64 t) { return t >= fermi && t <= inizioMs; });
    for (const ReceivedRequest& r : m_line.requests())
        commutato = commutato || (r.letter == 'C' && r.atMs >= fermi && r.atMs <= inizioMs);
    return corsa(m_edizione, commutato ? InizioCorsa::DopoCommutazione : InizioCorsa::Ripartenza, carico, c);
}

void AutoDimostrativa::annotaCommutazioni()
{
    const QList<ReceivedRequest>& r = m_line.requests();
    if (m_richiesteViste > r.size())
        m_richiesteViste = 0;
    for (; m_richiesteViste < r.size(); ++m_richiesteViste)
        if (r[m_richiesteViste].letter == 'C')
            m_commutazioni.append(r[m_richiesteViste].atMs);
    if (m_commutazioni.size() > kCommutazioniTenute)
        m_commutazioni.remove(0, m_commutazioni.size() - kCommutazioniTenute);
}

void AutoDimostrativa::pulisciRichieste()
{
    annotaCommutazioni();
    m_line.clearRequests();
    m_richiesteViste = 0;
}

AutoDimostrativa::~AutoDimostrativa()
{
    *m_vivo = false;
}

std::optional<qint64> AutoDimostrativa::attesaInCorso(qint64 ora) const
{
    const QList<ReceivedRequest>& r = m_line.requests();
    std::optional<qint64> inizio, ultima;
    qint64 successiva = ora;
    for (qsizetype i = r.size() - 1; i >= 0; --i) {
        if (r[i].letter != 'I')
            continue;
        if (successiva - r[i].atMs > kPausaMassimaMs)
            break;
        if (!ultima)
            ultima = r[i].atMs;
        inizio = r[i].atMs;
        successiva = r[i].atMs;
    }
    if (!inizio)
        return std::nullopt;
    // From the later of its start and the rollers' stop to the last request.
    return *ultima - std::max(*inizio, m_fermiDalMs);
}

void AutoDimostrativa::controlla()
{
    const qint64 ora = platform::clock().nowMs();
    if ((m_board.uscite() & kMotori) != 0)
        m_fermiDalMs = ora;
    annotaCommutazioni();
    const std::optional<qint64> attesa = attesaInCorso(ora);
    if (attesa && *attesa >= kAttesaMs) {
        // The car comes whenever the program waits for it: the next axle, and after the
        // last one the first again for the next test.
        if (m_veicolo->asseSuiRulli() == 0) {
            ++m_arrivi;
            m_veicolo->arriva();
        } else if (m_veicolo->corseAsse(ora) > 0) {
            m_veicolo->lascia();
        }
        // The next move waits for a new wait.
        pulisciRichieste();
    } else if (m_line.requests().size() > kRichiesteMassime && !attesa) {
        // A long session: the line's record of requests is only read back to the last wait.
        pulisciRichieste();
    }
    const std::weak_ptr<bool> vivo = m_vivo;
    m_line.scheduler().after(kControlloMs, [this, vivo] {
        if (const auto v = vivo.lock(); v && *v)
            controlla();
    });
}

} // namespace benchsim
