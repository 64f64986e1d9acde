#include "benchsim/autodimostrativa.h"

#include "benchsim/controllerboard.h"
#include "platform/clock.h"

namespace benchsim {

namespace {

constexpr qint64 kControlloMs = 100;
constexpr qsizetype kRichiesteMassime = 20000;
constexpr quint8 kMotori = 1 | 2 | 4 | 8;

VeicoloConfig configurazione()
{
    VeicoloConfig c;
    c.assi = {{400, 400}, {300, 300}};
    // The driver brings each axle when the program waits for it.
    c.arrivoMs = -1;
    return c;
}

} // namespace

AutoDimostrativa::AutoDimostrativa(ControllerBoardLine& line, ControllerBoard& board)
    : m_line(line), m_board(board)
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
    // Every run: the pedal stays up while the program measures the rollers turning free,
    // then goes down over three seconds to 600 N; with 1 kg per N the wheels lock.
    PedaleSim pedale;
    pedale.pedaleN = Curve{{0, 0}, {10000, 0}, {13000, 600}};
    for (int asse = 1; asse <= 2; ++asse)
        m_veicolo->pedale(asse, {pedale});
    m_fermiDalMs = platform::clock().nowMs();
    controlla();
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
    const std::optional<qint64> attesa = attesaInCorso(ora);
    if (attesa && *attesa >= kAttesaMs) {
        if (m_veicolo->asseSuiRulli() == 0) {
            if (m_arrivi < 2) {
                ++m_arrivi;
                m_veicolo->arriva();
            }
        } else if (m_veicolo->corseAsse(ora) > 0) {
            m_veicolo->lascia();
        }
        // The next move waits for a new wait.
        m_line.clearRequests();
    } else if (m_line.requests().size() > kRichiesteMassime && !attesa) {
        // A long session: the line's record of requests is only read back to the last wait.
        m_line.clearRequests();
    }
    const std::weak_ptr<bool> vivo = m_vivo;
    m_line.scheduler().after(kControlloMs, [this, vivo] {
        if (const auto v = vivo.lock(); v && *v)
            controlla();
    });
}

} // namespace benchsim
