#include "benchsim/autopiastre.h"

#include "benchsim/piastrecanali.h"

#include <algorithm>

namespace benchsim {

namespace {

constexpr qint64 kControlloMs = 50;
constexpr int kTutteLeSchede = 255;

// The plate boards' factory cells, as the plate bench's parameters describe them: four
// 1000 kg cells a set, 5 V, amplifier 1434, 1.402 mV/V for the weight and 0.9 mV/V for the
// brake force.
Cella cellaPiastra(double sensibilita)
{
    Cella c;
    c.sensibilita = sensibilita;
    c.guadagno = 1434;
    return c;
}

} // namespace

AutoSullePiastre::AutoSullePiastre(ControllerBoardLine& line) : m_line(line)
{
    ControllerBoard* piastre = m_line.board(kIndirizzoPiastre);
    ControllerBoard* seconda = m_line.board(kIndirizzoSecondaScheda);
    if (piastre) {
        piastre->config().versione = QStringLiteral("VK rev4 2.1#A");
        piastre->config().gruppoA.clear();
        piastre->config().triggerPerPiastra = true;
        configuraCanaliPiastre(*piastre, 1, 8, cellaPiastra(1.402), cellaPiastra(0.9));
    }
    if (seconda)
        seconda->config().versione = QStringLiteral("VK rev4 2.1#B");
    controlla();
}

AutoSullePiastre::~AutoSullePiastre()
{
    *m_vivo = false;
}

void AutoSullePiastre::controlla()
{
    const QList<ReceivedRequest>& r = m_line.requests();
    // The synchronisation: S to every board, or S with no slip percentage.
    const bool sincronizzate = std::any_of(r.begin(), r.end(), [](const ReceivedRequest& q) {
        return q.letter == 'S' && (q.address == kTutteLeSchede || q.data.isEmpty());
    });
    // Only the synchronisations are looked for: the record of requests is read up to here.
    m_line.clearRequests();
    if (sincronizzate)
        passaggio();
    const std::weak_ptr<bool> vivo = m_vivo;
    m_line.scheduler().after(kControlloMs, [this, vivo] {
        if (const auto v = vivo.lock(); v && *v)
            controlla();
    });
}

void AutoSullePiastre::passaggio()
{
    ++m_passaggi;
    Scenario& s = m_line.scenario();
    const qint64 t0 = s.elapsedMs();
    for (int k = 1; k <= 4; ++k) {
        const bool anteriore = k <= 2;
        ruotaSuPiastra(s, {k, anteriore ? 450.0 : 350.0, t0 + 1000, t0 + 5000, anteriore ? 300.0 : 200.0, t0 + 2000,
                           1000});
    }
}

} // namespace benchsim
