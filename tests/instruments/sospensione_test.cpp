// Suspension-tester acquisition against a simulated motor board with panels, under the
// manual clock: the side's start, the panel bytes, the 1199-sample block and its
// conversion to newton, and the 12-second limit.

#include "instruments/connectscheda.h"
#include "instruments/elaborazionesospensioni.h"

#include "boardfixtures.h"

#include "benchsim/controllerboard.h"
#include "benchsim/scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using benchsim::BoardFault;
using namespace benchsim::quantity;

namespace {

class Sospensione : public RollerBench {
protected:
    void SetUp() override
    {
        RollerBench::SetUp();
        board1.config().pannelliSospensione = true;
        board1.config().ampiezzaPannelloKg = 150;
    }
    QList<int> uscite() const
    {
        QList<int> out;
        for (const auto& e : board1.storiaUscite())
            out << e.byte;
        return out;
    }
    // One side as the test forms run it: start, panel on, about three seconds, panel off,
    // fetch.
    bool misuraLato(const QString& lato, int indice)
    {
        if (c->startMisura("1", lato) != "OK")
            return false;
        const bool partito = lato == "S" ? c->partenzaPannelloSinistroSospensioni("1", 25, "singola")
                                         : c->partenzaPannelloDestroSospensioni("1", 25, "singola");
        if (!partito)
            return false;
        clk.advance(3000);
        return c->fermaSospensioni("1", "singola") && c->acquisisciDatiSospensioni("1", lato, indice);
    }
};

} // namespace

TEST_F(Sospensione, BothSidesOfAnAxle)
{
    auto& s = line.scenario();
    s.set(pesoSX, 400);
    s.set(pesoDX, 380);
    QList<int> eventi;
    c->ONRicevutiDatiVuvived = [&](TconnectScheda*, quint8& v, quint8& t) { eventi << v * 10 + t; };

    ASSERT_TRUE(misuraLato("S", 1));
    // Left panel selected, started 750 ms later, then stopped with its select bit kept.
    EXPECT_EQ(uscite(), (QList<int>{16, 80, 16}));
    const auto& h = board1.storiaUscite();
    EXPECT_EQ(h[1].atMs - h[0].atMs, 5 + 750);
    EXPECT_TRUE(c->canaleOk[1]);
    EXPECT_GT(c->delays[1], 0);
    EXPECT_GT(c->fine[1], c->delays[1]);
    EXPECT_EQ(eventi.first(), 10);
    EXPECT_EQ(eventi.last(), 11);

    ASSERT_TRUE(misuraLato("D", 2));
    EXPECT_EQ(uscite().mid(3), (QList<int>{32, 96, 32}));
    EXPECT_EQ(line.requests().back().data, QByteArray(1, '\x02'));   // K of input 2
    ASSERT_TRUE(c->fermaMotori("1"));
    EXPECT_EQ(board1.uscite(), 0);

    c->delays[3] = 0;
    c->delays[4] = 0;
    ASSERT_TRUE(c->elaborazione_dati_sospensioni());
    EXPECT_EQ(c->numElementiGrafico, 1199);
    for (int p = 1; p <= 2; ++p) {
        SCOPED_TRACE(p);
        const double statico = (p == 1 ? 400 : 380) * 9.81;
        double minimo = 1e9, massimo = -1e9;
        for (int j = 1; j <= 1199; ++j) {
            const double v = c->valoriFrenata[p][j];
            ASSERT_EQ(c->datiInterpolati[p][j], std::nearbyint(v)) << j;
            minimo = std::min(minimo, v);
            massimo = std::max(massimo, v);
        }
        // Before the panel starts the cell holds the wheel's static weight.
        EXPECT_NEAR(c->valoriFrenata[p][10], statico, kKgPesoPerCount * 9.81);
        // While it runs the load swings by the panel's amplitude either way.
        // (The 25 Hz swing sampled every 5 ms misses its crest by up to 1.2 %.)
        EXPECT_NEAR(massimo - statico, 150 * 9.81, 3 * kKgPesoPerCount * 9.81);
        EXPECT_NEAR(statico - minimo, 150 * 9.81, 3 * kKgPesoPerCount * 9.81);
    }
    for (int p = 0; p <= 10; ++p)
        for (int j = 1200; j <= 5000; ++j)
            ASSERT_EQ(c->datiInterpolati[p][j], 0) << p << " " << j;
    EXPECT_EQ(c->datiInterpolati[3][1], 0);
}

TEST_F(Sospensione, SidesConvertWithTheirZeroAndCalibration)
{
    // The same raw block under indexes 1 (left), 2 (right) and 3 (second axle, left).
    std::vector<quint16> campioni(1199, 300);
    campioni[0] = 65535;
    board1.setBlock('K', 1, {700, 3800, campioni});
    board1.setBlock('K', 2, {720, 3810, campioni});
    c->zeriCorretti[1] = 10;
    c->zeriCorretti[2] = -20;
    c->corrCH[2] = 2;
    c->logFlag = true;
    ASSERT_TRUE(c->acquisisciDatiSospensioni("1", "S", 1));
    ASSERT_TRUE(c->acquisisciDatiSospensioni("1", "D", 2));
    ASSERT_TRUE(c->acquisisciDatiSospensioni("1", "S", 3));
    EXPECT_EQ(c->delays[2], 720);
    EXPECT_EQ(c->fine[2], 3810);
    EXPECT_EQ(c->datiAcquisiti[1][1], -1);
    EXPECT_EQ(c->datiAcquisiti[1][2], 300);
    ASSERT_TRUE(c->elaborazione_dati_sospensioni());

    EXPECT_NEAR(c->valoriFrenata[1][2], (300 - 10) * kKgPesoPerCount * 9.81, 1e-6);
    EXPECT_NEAR(c->valoriFrenata[2][2], (300 + 20) * kKgPesoPerCount * 9.81 * 2, 1e-6);
    EXPECT_NEAR(c->valoriFrenata[1][1], (-1 - 10) * kKgPesoPerCount * 9.81, 1e-6);
    for (int j = 1; j <= 1199; ++j)
        ASSERT_EQ(c->valoriFrenata[3][j], c->valoriFrenata[1][j]) << j;
    // The calibration correction applies whatever the calibration flag says.
    c->taraturaFlag = true;
    ASSERT_TRUE(c->elaborazione_dati_sospensioni());
    EXPECT_NEAR(c->valoriFrenata[2][2], (300 + 20) * kKgPesoPerCount * 9.81 * 2, 1e-6);

    // The dump files: one line per raw sample, signed, appended at each processing.
    const QStringList righe = log("sospensione_1.log").split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(righe.size(), 2 * 1199);
    EXPECT_TRUE(righe[0].endsWith("; -1")) << righe[0].toStdString();
    EXPECT_TRUE(righe[1].endsWith("; 300"));
    EXPECT_EQ(log("sospensione_3.log").split("\r\n", Qt::SkipEmptyParts).size(), 2 * 1199);
    EXPECT_TRUE(log("error.log").contains("Inizio elaborazione dati"));
    const QString u = log("utility.log");
    EXPECT_TRUE(u.contains("Dati canale 2 acquisiti dopo 720ms dal synchro e interrotti dopo 3810 ms"));
    EXPECT_TRUE(u.contains("CANALE 3 ATTIVO : -1"));
    EXPECT_TRUE(u.contains("CANALE 4 ATTIVO : 0"));
    EXPECT_TRUE(u.contains("DELAY[2] = 720"));
}

TEST_F(Sospensione, TimeLimitAndStop)
{
    // A channel that may not be fetched: nothing is asked, False after 12 s, also
    // across midnight.
    clk.setWallTime(QDateTime(QDate(2026, 12, 13), QTime(23, 59, 55)));
    c->canali[1] = false;
    c->logFlag = true;
    bool ok = true;
    EXPECT_EQ(timed([&] { ok = c->acquisisciDatiSospensioni("1", "S", 1); }), 12000);
    EXPECT_FALSE(ok);
    EXPECT_EQ(c->messaggioErrore, "TEMPO DI ATTESA OLTRE I LIMITI");
    EXPECT_EQ(line.count('K'), 0);
    EXPECT_TRUE(log("utility.log").contains("RAGGIUNTO TIMEOUT 12s"));

    // Without a start the board has nothing recorded: it is asked until the limit.
    c->canali[1] = true;
    c->messaggioErrore.clear();
    const qint64 ms = timed([&] { ok = c->acquisisciDatiSospensioni("1", "D", 1); });
    EXPECT_GE(ms, 12000);
    EXPECT_LT(ms, 12000 + 10);
    EXPECT_FALSE(ok);
    EXPECT_EQ(c->messaggioErrore, "TEMPO DI ATTESA OLTRE I LIMITI");
    EXPECT_GT(line.count('K'), 1000);
    EXPECT_EQ(line.requests().back().data, QByteArray(1, '\x02'));

    // A silent board: each fetch waits 10 s and is logged; the limit is seen after it.
    board1.setFault('K', BoardFault::silence());
    line.clearRequests();
    EXPECT_EQ(timed([&] { ok = c->acquisisciDatiSospensioni("1", "S", 1); }), 20000);
    EXPECT_FALSE(ok);
    EXPECT_EQ(line.count('K'), 2);
    EXPECT_EQ(log("utility.log").count("ERRORE CANALE 1 - TIMEOUT"), 2);

    // The operator's stop.
    clk.scheduleIn(2500, [&] { c->stopFlag = true; });
    EXPECT_EQ(timed([&] { ok = c->acquisisciDatiSospensioni("1", "S", 1); }), 2500);
    EXPECT_FALSE(ok);
    EXPECT_EQ(c->messaggioErrore, "PROVA INTERROTTA");
    EXPECT_FALSE(c->canaleOk[1]);
}

TEST_F(Sospensione, StartAndPanelFailures)
{
    c->logFlag = true;
    board1.setFault('s', BoardFault::outcome(3));
    EXPECT_EQ(c->startMisura("1", "S"), "ERRORE");
    EXPECT_TRUE(log("utility.log").contains("Esito start lettura sospensioni:3"));

    board1.setFault('s', BoardFault::silence());
    line.clearRequests();
    QString r;
    EXPECT_EQ(timed([&] { r = c->startMisura("1", "D"); }), 3 * (3 * 500 + 500));
    EXPECT_EQ(r, "ERRORE TIMEOUT");
    EXPECT_EQ(line.count('s'), 9);

    // A panel whose first byte is not taken: nothing more is sent.
    board1.setFault('O', BoardFault::silence());
    line.clearRequests();
    c->statoCorrenteUscite = 5;
    EXPECT_FALSE(c->partenzaPannelloDestroSospensioni("1", 25, "singola"));
    EXPECT_EQ(line.count('O'), 3);
    EXPECT_EQ(c->statoCorrenteUscite, 32);
}

TEST_F(Sospensione, AStopWhileThePanelIsSelectedKeepsItStill)
{
    // The motors' stop (Esc, a closing form) comes between the selection and the start: the
    // panel is not started after it.
    clk.scheduleIn(300, [&] { c->fermaMotori("1"); });
    EXPECT_FALSE(c->partenzaPannelloSinistroSospensioni("1", 25, "singola"));
    EXPECT_EQ(uscite(), (QList<int>{16, 0}));
    EXPECT_EQ(board1.uscite(), 0);
}

// The processing replays a recorded run with no bench and no client state but the cells.
TEST(ElaborazioneSospensioni, RecordedRunGivesTheCurvesOfEachSide)
{
    TconnectScheda celle;
    celle.logFlag = false;
    celleEsempio(celle);
    celle.corrCH[2] = 2;
    auto run = std::make_unique<TRegistrazioneSospensioni>();
    run->delays = {0, 700, 720, 0, 0};   // channels 1 and 2 recorded, 3 and 4 not
    run->zeriCorretti = {0, 10, -20};
    for (int s = 1; s <= TRegistrazioneSospensioni::kCampioni; ++s) {
        run->campioni[1][static_cast<std::size_t>(s)] = 300 + s;
        run->campioni[2][static_cast<std::size_t>(s)] = 300;
        run->campioni[3][static_cast<std::size_t>(s)] = 999;   // not recorded: ignored
    }
    const TRisultatoSospensioni r = elaboraSospensioni(*run, celle);
    EXPECT_TRUE(r.attivo[1]);
    EXPECT_TRUE(r.attivo[2]);
    EXPECT_FALSE(r.attivo[3]);
    EXPECT_TRUE(r.newton[3].empty());
    ASSERT_EQ(r.newton[1].size(), 1200u);
    EXPECT_NEAR(r.newton[1][1], (301 - 10) * kKgPesoPerCount * 9.81, 1e-6);
    EXPECT_NEAR(r.newton[1][1199], (1499 - 10) * kKgPesoPerCount * 9.81, 1e-6);
    EXPECT_NEAR(r.newton[2][5], (300 + 20) * kKgPesoPerCount * 9.81 * 2, 1e-6);   // right side: its zero and correction
    EXPECT_EQ(r.arrotondati[2][5], TconnectScheda::arrotondaIntero(r.newton[2][5]));
    // The same run gives the same curves again: nothing in the cells changed.
    EXPECT_EQ(elaboraSospensioni(*run, celle).newton[1], r.newton[1]);
}
