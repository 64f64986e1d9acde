#include "benchsim/autopiastre.h"

#include "benchsim/piastrecanali.h"

#include <algorithm>

namespace benchsim {

namespace {

constexpr qint64 kControlloMs = 50;
constexpr int kTutteLeSchede = 255;

// The cells of model K2240 LD as its factory parameters describe them (the set the
// demonstration folder holds): the weight of a plate on four 250 kg cells at 12 V,
// 0.6 mV/V, amplifier 650; its brake force on one 1000 kg cell at 12 V, 1 mV/V,
// amplifier 355. The program turns the counts back into kilograms with the same data.
Cella cellaPeso()
{
    Cella c;
    c.tensione = 12;
    c.sensibilita = 0.6;
    c.portata = 250;
    c.numero = 4;
    c.guadagno = 650;
    return c;
}

Cella cellaFreno()
{
    Cella c;
    c.tensione = 12;
    c.sensibilita = 1;
    c.portata = 1000;
    c.numero = 1;
    c.guadagno = 355;
    return c;
}

// The boards of this model (firmware "VK rev4", not the new plate board) record blocks of
// 399 positions, of which the reply carries the first 398 samples, 5 ms apart.
constexpr int kCampioniBlocco = 398;

} // namespace

AutoSullePiastre::AutoSullePiastre(ControllerBoardLine& line) : m_line(line)
{
    ControllerBoard* piastre = m_line.board(kIndirizzoPiastre);
    ControllerBoard* seconda = m_line.board(kIndirizzoSecondaScheda);
    if (piastre) {
        piastre->config().versione = QStringLiteral("VK rev4 2.1#A");
        piastre->config().gruppoA.clear();
        piastre->config().triggerPerPiastra = true;
        piastre->config().campioniM = kCampioniBlocco;
        configuraCanaliPiastre(*piastre, 1, 8, cellaPeso(), cellaFreno());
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
                           1000, 400});
    }
}

} // namespace benchsim
