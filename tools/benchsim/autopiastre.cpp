#include "benchsim/autopiastre.h"

#include "benchsim/schedepiastre.h"
#include "platform/clock.h"

#include <algorithm>

namespace benchsim {

namespace {

constexpr qint64 kControlloMs = 50;
constexpr int kTutteLeSchede = 255;
constexpr double kG = 9.81;

// The cells of model K2240 LD as its factory parameters describe them (the set the
// demonstration folder holds): the weight of a plate on four 250 kg cells at 12 V,
// 0.6 mV/V, amplifier 650; its brake force on one 1000 kg cell at 12 V, 1 mV/V,
// amplifier 355. The program turns the counts back into kilograms with the same data.
Cella cella(double tensione, double sensibilita, double portata, double numero, double guadagno)
{
    Cella c;
    c.tensione = tensione;
    c.sensibilita = sensibilita;
    c.portata = portata;
    c.numero = numero;
    c.guadagno = guadagno;
    return c;
}

// The boards of model K2240 LD (firmware "VK rev4", not the new plate board) record blocks
// of 399 positions, of which the reply carries the first 398 samples, 5 ms apart; those
// of the multi-plate bench 799 positions, 8 ms apart.
constexpr int kCampioniAuto = 398;
constexpr int kCampioniAutocarro = 798;

} // namespace

AttesaSincronismo::AttesaSincronismo(ControllerBoardLine& line, std::function<void(int)> passaggio)
    : m_line(line), m_passaggio(std::move(passaggio))
{
    controlla();
}

AttesaSincronismo::~AttesaSincronismo()
{
    *m_vivo = false;
}

void AttesaSincronismo::controlla()
{
    const QList<ReceivedRequest>& r = m_line.requests();
    // The synchronisation: S to every board, or S with no slip percentage.
    const bool sincronizzate = std::any_of(r.begin(), r.end(), [](const ReceivedRequest& q) {
        return q.letter == 'S' && (q.address == kTutteLeSchede || q.data.isEmpty());
    });
    // Only the synchronisations are looked for: the record of requests is read up to here.
    m_line.clearRequests();
    if (sincronizzate)
        m_passaggio(++m_passaggi);
    const std::weak_ptr<bool> vivo = m_vivo;
    m_line.scheduler().after(kControlloMs, [this, vivo] {
        if (const auto v = vivo.lock(); v && *v)
            controlla();
    });
}

// ---- the four-plate car bench ----

AutoSullePiastre::AutoSullePiastre(ControllerBoardLine& line)
    : m_line(line), m_sincronismo(line, [this](int) {
          Scenario& s = m_line.scenario();
          const CurvePassaggio c = passaggioAuto(passaggio(s.elapsedMs() + 1000));
          for (int k = 1; k <= 4; ++k) {
              s.set(quantity::canalePiastra(2 * k - 1), c.piastre[static_cast<std::size_t>(k - 1)].pesoKg);
              s.set(quantity::canalePiastra(2 * k), c.piastre[static_cast<std::size_t>(k - 1)].frenoKg);
          }
      })
{
    ControllerBoard* piastre = m_line.board(kIndirizzoPiastre);
    ControllerBoard* seconda = m_line.board(kIndirizzoSecondaScheda);
    if (piastre) {
        piastre->config().versione = QStringLiteral("VK rev4 2.1#A");
        piastre->config().gruppoA.clear();
        piastre->config().triggerPerPiastra = true;
        piastre->config().campioniM = kCampioniAuto;
        configuraCanaliPiastre(*piastre, 1, 8, cella(12, 0.6, 250, 4, 650), cella(12, 1, 1000, 1, 355));
    }
    if (seconda)
        seconda->config().versione = QStringLiteral("VK rev4 2.1#B");
}

PassaggioAuto AutoSullePiastre::passaggio(qint64 arrivoMs)
{
    PassaggioAuto p;
    p.arrivoMs = arrivoMs;
    return p;
}

// ---- the multi-plate truck bench ----

AutocarroSullePiastre::AutocarroSullePiastre(ControllerBoardLine& line)
    : m_line(line), m_sincronismo(line, [this](int n) {
          // Odd passages the service brake, even ones the parking brake.
          passaggioAutocarro(m_line.scenario(), passaggio(m_line.scenario().elapsedMs() + 1500, n % 2 == 0));
      })
{
    // The cells of model K3258 (its factory parameters): four 2500 kg cells at 5 V and
    // amplifier 1434 a set, 1.8 mV/V for the weight and 1 mV/V for the brake force.
    const Cella peso = cella(5, 1.8, 2500, 4, 1434);
    const Cella freno = cella(5, 1, 2500, 4, 1434);
    for (int k = 1; k <= kPiastre; ++k) {
        ControllerBoard* b = m_line.board(kPrimoIndirizzo + k - 1);
        if (!b)
            continue;
        ControllerBoardConfig& c = b->config();
        c.versione = QStringLiteral("VK rev5 3.0#P%1").arg(k);
        c.periodoCampioniMs = 8;
        c.campioniM = kCampioniAutocarro;
        c.gruppoA.clear();
        c.gruppoA.insert(12, BoardInput::cella(quantity::canalePiastra(2 * k - 1), peso));
        c.gruppoA.insert(11, BoardInput::cella(quantity::canalePiastra(2 * k), freno));
        c.triggerDa.insert(11, 12);
    }
}

PassaggioAutocarro AutocarroSullePiastre::passaggio(qint64 ingressoMs, bool stazionamento)
{
    PassaggioAutocarro p;
    p.ingressoMs = ingressoMs;
    // A three-axle truck: the front axle and a tandem 3.3 and 4.6 m behind it, which stop
    // on rows 4 and 5 when the front axle stops on row 1. The parking brake acts on the
    // tandem.
    p.assi = {{3500, stazionamento ? 0.0 : 2100.0, 0.0},
              {4500, stazionamento ? 1500.0 : 2700.0, 3.3},
              {4500, stazionamento ? 1500.0 : 2700.0, 4.6}};
    p.kmh = 6;
    p.frenataM = 4.5;
    p.frenataMs = 1000;
    p.salitaMs = 300;
    p.rilascioMs = 300;
    // Standing until the exit row has recorded its last samples.
    p.fermoMs = 5500;
    p.oscillazione = 0.005;
    return p;
}

// ---- the older plate boards ----

AutoSulleVecchiePiastre::AutoSulleVecchiePiastre(PlateBoards& piastre, bool monoasse)
    : m_piastre(piastre), m_monoasse(monoasse)
{
    controlla();
}

AutoSulleVecchiePiastre::~AutoSulleVecchiePiastre()
{
    *m_vivo = false;
}

PassaggioAuto AutoSulleVecchiePiastre::passaggio(qint64 arrivoMs, bool monoasse, int n)
{
    PassaggioAuto p;
    p.arrivoMs = arrivoMs;
    p.fermoMs = 3000;
    // These boards are read plate by plate, a round trip on the line each: on a loaded
    // machine a cycle of reads can take longer than a short braking, and a braking that falls
    // between two cycles is read as no braking at all. The driver presses the pedal down over
    // more than a second and holds the peak a little, so that a slow cycle still reads the
    // force rising to its peak (the analysis looks for the rise in the later part of the
    // braking: a long flat hold alone would give it none).
    p.salitaMs = 1200;
    p.tenutaMs = 600;
    if (monoasse) {
        // One axle onto the front plates: axle 1, then axle 2 (service, then parking).
        if (n >= 2)
            p.anteriore = p.posteriore;
        p.posteriore = {};
    }
    return p;
}

void AutoSulleVecchiePiastre::controlla()
{
    const qint64 adesso = platform::clock().nowMs();
    const QList<RichiestaPiastra>& r = m_piastre.requests();
    bool letta = false;
    for (qsizetype i = m_lette; i < r.size(); ++i) {
        if (r[i].comando.startsWith('Z'))
            m_azzerate = true;
        else if (r[i].comando == "P")
            letta = true;
    }
    m_lette = r.size();
    const bool fuori = m_partenza < 0 || adesso >= m_partenza;
    if (letta && fuori && m_primaLettura < 0)
        m_primaLettura = adesso;
    // The program has seen the plates free for longer than its own 3 s wait and still
    // polls: it waits for the next vehicle.
    if (m_azzerate && letta && fuori && (m_partenza < 0 || adesso - m_primaLettura >= 3500)) {
        Scenario& s = m_piastre.scenario();
        const qint64 ora = s.elapsedMs();
        const CurvePassaggio c = passaggioAuto(passaggio(ora + 1000, m_monoasse, ++m_passaggi));
        for (int k = 1; k <= 4; ++k) {
            const CurvePiastra& piastra = c.piastre[static_cast<std::size_t>(k - 1)];
            s.set(quantity::pesoPiastra(k), Curve::function([piastra](qint64 ms) { return piastra.pesoKg.at(ms) * kG; }));
            s.set(quantity::frenoPiastra(k), Curve::function([piastra](qint64 ms) { return piastra.frenoKg.at(ms) * kG; }));
        }
        m_partenza = adesso + (c.partenzaMs - ora);
        m_primaLettura = -1;
    }
    const std::weak_ptr<bool> vivo = m_vivo;
    m_piastre.scheduler().after(kControlloMs, [this, vivo] {
        if (const auto v = vivo.lock(); v && *v)
            controlla();
    });
}

} // namespace benchsim
