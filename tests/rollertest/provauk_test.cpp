// The UK edition of the roller test against the simulated bench under the manual clock:
// the plan by curve vectors, the declared mass, the maximum braking that stops each roller
// at its own wheel's slip, the gradual braking with its release, and whole tests.

#include "rollertest/provarulliuk.h"

#include "provafixtures.h"

namespace {

// The driver's pedal of a UK axle of `caricoKg` a wheel (adhesion 0.8, slip from 72 % of
// the grip): the lock run ramps past the grip from 5 s after the motors start; the gradual
// braking (after the new start and the parasitic forces) rises to 77 % of the grip, where
// the wheels slip a little, and releases; the parking brake locks like the lock run.
QList<benchsim::PedaleSim> corseUK(double caricoKg, bool parcheggio)
{
    const double presa = 0.8 * caricoKg;
    benchsim::PedaleSim bloccaggio, rilascio;
    bloccaggio.pedaleN = benchsim::Curve{{0, 0}, {5000, 0}, {9000, 1.5 * presa}};
    rilascio.pedaleN = benchsim::profiloRilascio(9000, 0.77 * presa);
    QList<benchsim::PedaleSim> corse{bloccaggio, rilascio};
    if (parcheggio)
        corse << bloccaggio;
    return corse;
}

} // namespace

class ProvaUK : public ProvaRulli {
protected:
    TPROVARULLIUK* uk = nullptr;

    void SetUp() override
    {
        ProvaRulli::SetUp();
        nuovaUK();
    }
    void nuovaUK()
    {
        auto p = std::make_unique<TPROVARULLIUK>(programma, servizi, operatore);
        uk = p.get();
        prova = std::move(p);
        prova->pedalometroClient = nullptr;
        operatore.prova = prova.get();
    }
    void esceQuandoChiesto()
    {
        operatore.suTesto = [this](const QString& a, const QString&, const QString&) {
            if (a == QLatin1String("USCIRE DAI RULLI") && veicolo)
                clk.scheduleIn(500, [this] {
                    if (veicolo)
                        veicolo->lascia();
                });
        };
    }
    // A two-axle car (400 kg and 300 kg a wheel) arriving after 5 s, its wheels slipping
    // from 72 % of their grip.
    void autoUK(const QString& frenostaz)
    {
        autoIdraulicaConSoglie();
        servizi.CONFIGURAZIONE.SLITTAMENTO = 30;
        programma.STAZIONAMENTO = !frenostaz.isEmpty();
        programma.VEICOLOINESAME.FRENOSTAZ = frenostaz;
        programma.VEICOLOINESAME.AZIONAMENTOFRENOSTAZ = QStringLiteral("LEVA");
        benchsim::VeicoloConfig c;
        c.assi = {{400, 400}, {300, 300}};
        c.inizioSlittamento = 0.72;
        veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(line, board1, c);
        veicolo->arrivaAlle(clk.nowMs() + 5000);
        veicolo->pedale(1, corseUK(400, frenostaz.contains('1')));
        veicolo->pedale(2, corseUK(300, frenostaz.contains('2')));
    }
    // The output bytes the board took, in order.
    QList<int> uscite() const
    {
        QList<int> b;
        for (const auto& e : board1.storiaUscite())
            b << e.byte;
        return b;
    }
};

TEST_F(ProvaUK, WholeCarWithParkingBrakeOnTheFirstAxle)
{
    autoUK(QStringLiteral("1"));
    nuovaUK();
    esceQuandoChiesto();
    prova->esegui();
    EXPECT_TRUE(prova->PROVATERMINATA);
    EXPECT_EQ(prova->TOTPROVEDAFARE, 3);
    const auto& R = prova->RISULTATIVEICOLO;
    // Service results of both axles in vectors 1 and 3, the parking result in vector 2.
    EXPECT_GT(R[1].FRENOSX, 1500);
    EXPECT_GT(R[1].FRENODX, 1500);
    EXPECT_GT(R[1].PESOSX, 3000);
    EXPECT_TRUE(R[2].STAZIONAMENTO);
    EXPECT_GT(R[2].FRENOSX, 2500);
    EXPECT_FALSE(R[3].STAZIONAMENTO);
    EXPECT_GT(R[3].FRENOSX, 1000);
    EXPECT_GT(R[3].PESOSX, 2000);
    EXPECT_EQ(R[4].FRENOSX, 0);
    // The braking reached its 75 % point and the release ended it.
    EXPECT_TRUE(uk->rateIncCalcolato);
    EXPECT_GT(uk->RATEINC_SX, 0);
    EXPECT_TRUE(operatore.avvisi.contains(QStringLiteral("RAGGIUNTO 75% FORZA MASSIMA")));
    EXPECT_TRUE(operatore.avvisi.contains(QStringLiteral("FINE TEST")));
    // A roller was stopped on its own: the right motor alone ran after a left stop.
    EXPECT_TRUE(uscite().contains(4));
    EXPECT_EQ(ultimaUscita(), 0);
}
