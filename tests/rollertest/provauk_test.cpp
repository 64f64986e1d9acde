// The UK edition of the roller test against the simulated bench under the manual clock:
// the plan by curve vectors, the declared mass, the maximum braking that stops each roller
// at its own wheel's slip, the gradual braking with its release, and whole tests.

#include "provaukfixture.h"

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

TEST_F(ProvaUK, MaximumBrakingStopsEachRollerOnItsOwn)
{
    struct Caso {
        const char* nome;
        double destro;        // share of the pedal's force on the right wheel
        bool stabile;         // both wheels slip a steady 15 % instead of locking
        QStringList avvisi;   // in this order among the messages
        QList<int> uscite;    // the last output bytes, in order
    };
    const QList<Caso> casi = {
        {"left wheel locks", 0.5, false,
         {"RAGGIUNTO SLITTAMENTO SX", "ATTESA 3 s", "ATTESA 2 s", "ATTESA 1 s", "STOP RULLI"}, {5, 4, 0}},
        {"both lock together", 1.0, false, {"RAGGIUNTO SLITTAMENTO SX", "RAGGIUNTO SLITTAMENTO"}, {5, 4, 0, 0}},
        {"steady readings", 1.0, true, {"LETTURE STABILI"}, {5, 0}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        autoUK(QString());
        benchsim::PedaleSim corsa;
        if (c.stabile) {
            corsa.pedaleN = benchsim::Curve{{0, 0}, {5000, 0}, {6000, 100}};
            veicolo->rullinoRallentato(1, benchsim::EventoSim::MotoriAccesi, 4000, 0.85);
            veicolo->rullinoRallentato(2, benchsim::EventoSim::MotoriAccesi, 4000, 0.85);
        } else {
            corsa.pedaleN = benchsim::Curve{{0, 0}, {5000, 0}, {9000, 480}};
            corsa.destro = c.destro;
        }
        veicolo->pedale(1, {corsa});
        nuovaUK();
        collega();
        clk.advance(8000);
        uk->SettaggioTESTI();
        uk->preparazionePasso();
        ASSERT_TRUE(uk->partenzaMotori(1));
        operatore.avvisi.clear();
        const qint64 inizio = clk.nowMs();
        EXPECT_TRUE(uk->frenataMax(1));
        qsizetype da = 0;
        for (const QString& a : c.avvisi) {
            const qsizetype i = operatore.avvisi.indexOf(a, da);
            EXPECT_GE(i, da) << a.toStdString();
            da = std::max(da, i);
        }
        const QList<int> b = uscite();
        ASSERT_GE(b.size(), c.uscite.size());
        EXPECT_EQ(b.mid(b.size() - c.uscite.size()), c.uscite);
        EXPECT_FALSE(uk->motoreSinistroInMovimento || uk->motoreDestroInMovimento);
        if (c.stabile) {
            EXPECT_LT(clk.nowMs() - inizio, 20000);
        }
        veicolo.reset();
    }
}

TEST_F(ProvaUK, DeclaredMassIsNotWeighed)
{
    autoUK(QString());
    programma.VEICOLOINESAME.PORTCOMP = 1500;
    collega();
    clk.advance(8000);
    uk->SettaggioTESTI();
    uk->preparazionePasso();
    operatore.testi.clear();
    const qint64 inizio = clk.nowMs();
    uk->pesaturaVeicolo();
    EXPECT_DOUBLE_EQ(scheda->pesoTOT, 7357.5);
    const TRISULTATIASSE& r = prova->RISULTATIVEICOLO[1];
    EXPECT_EQ(r.PESOSX, 3679);
    EXPECT_EQ(r.PESODX, 3679);
    EXPECT_EQ(r.PESODINSX, 3679);
    EXPECT_EQ(r.PESODINDX, 3679);
    EXPECT_EQ(operatore.conta(QStringLiteral("MASSA ASSE VEICOLO")), 0);
    EXPECT_LT(clk.nowMs() - inizio, 3000);
}

TEST_F(ProvaUK, ParkingOfTheSecondAxleIsWeighedIntoItsServiceElement)
{
    autoUK(QStringLiteral("2"));
    nuovaUK();
    esceQuandoChiesto();
    prova->esegui();
    EXPECT_TRUE(prova->PROVATERMINATA);
    const auto& R = prova->RISULTATIVEICOLO;
    EXPECT_TRUE(R[4].STAZIONAMENTO);
    EXPECT_GT(R[4].FRENOSX, 1500);
    EXPECT_GT(R[3].PESOSX, 2000);
    EXPECT_GT(R[3].FRENOSX, 1000);
    EXPECT_EQ(R[2].FRENOSX, 0);
    // The car stays on the rollers from the parking to the service step of axle 2.
    EXPECT_EQ(operatore.conta(QStringLiteral("NON USCIRE DAI RULLI")), 1);
    EXPECT_EQ(veicolo->assiUsciti(), 2);
}

TEST_F(ProvaUK, ThreeAxleVehicleIsRefused)
{
    autoUK(QString());
    programma.VEICOLOINESAME.NUMASSI = 3;
    nuovaUK();
    prova->esegui();
    EXPECT_FALSE(prova->PROVATERMINATA);
    ASSERT_FALSE(operatore.messaggi.isEmpty());
    EXPECT_TRUE(operatore.messaggi.last().contains(QStringLiteral("DUE ASSI")));
}
