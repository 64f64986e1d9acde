// The scripted suspension panels and drift plate of the simulator: the dips a running panel
// puts on its weighing cell, and the potentiometer of the drift plate.

#include "benchsim/sospensioni.h"

#include "benchsim/controllerboard.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace {

class PannelliSim : public ::testing::Test {
protected:
    platform::ManualClock clk;
    platform::ScopedClock use{clk};
    benchsim::ControllerBoardLine line;
    benchsim::ControllerBoard& b1 = line.addBoard(1);

    void SetUp() override
    {
        using namespace benchsim::quantity;
        b1.config().gruppoA[1] = {pesoSX, 1.0, 0};
        b1.config().gruppoA[2] = {pesoDX, 1.0, 0};
        line.scenario().set(pesoSX, 400);
        line.scenario().set(pesoDX, 350);
    }
    void uscite(quint8 byte) { b1.handle('O', QByteArray(1, char(byte)), false, nullptr); }
};

} // namespace

TEST_F(PannelliSim, DipsFallToTheirMinimaWhileThePanelRuns)
{
    benchsim::PannelliSospensione p(line, b1);
    benchsim::ProfiloSospensione a;
    a.minimiKg = {250, 100};
    benchsim::ProfiloSospensione b = a;
    b.minimiKg = {300};
    p.profili(1, {a, b});
    EXPECT_TRUE(b1.config().pannelliSospensione);

    uscite(16);
    clk.advance(750);
    uscite(16 | 64);   // the left panel runs from 750 ms
    const qint64 avvio = clk.nowMs();
    // Dip k starts 1000 + 100 k ms after the start: 16 ms down, 16 ms flat, 16 ms up.
    EXPECT_EQ(b1.conteggio('A', 1, avvio + 999), 400);
    EXPECT_EQ(b1.conteggio('A', 1, avvio + 1008), 325);
    EXPECT_EQ(b1.conteggio('A', 1, avvio + 1016), 250);
    EXPECT_EQ(b1.conteggio('A', 1, avvio + 1032), 250);
    EXPECT_EQ(b1.conteggio('A', 1, avvio + 1048), 400);
    EXPECT_EQ(b1.conteggio('A', 1, avvio + 1120), 100);
    EXPECT_EQ(b1.conteggio('A', 1, avvio + 1220), 400);   // no third dip
    // The right cell is untouched while the left panel runs.
    EXPECT_EQ(b1.conteggio('A', 2, avvio + 1120), 350);

    clk.advance(2000);
    uscite(16);        // stopped: the static load
    EXPECT_EQ(b1.conteggio('A', 1, clk.nowMs()), 400);
    // The second run of the left panel takes the second profile.
    uscite(16 | 64);
    EXPECT_EQ(b1.conteggio('A', 1, clk.nowMs() + 1020), 300);
}

TEST_F(PannelliSim, AStoppedPanelRunsDownForSevenSeconds)
{
    // Dips 4 s and 11 s after the start; the panel stops at 3 s and runs down until 10 s.
    benchsim::PannelliSospensione p(line, b1);
    benchsim::ProfiloSospensione a;
    a.primaBucaMs = 4000;
    a.periodoMs = 7000;
    a.minimiKg = {200, 150};
    p.profili(1, {a});
    uscite(16 | 64);
    const qint64 avvio = clk.nowMs();
    clk.advance(3000);
    uscite(16);
    EXPECT_EQ(b1.conteggio('A', 1, avvio + 4020), 200);
    clk.advance(1000);
    uscite(0);   // the motors' stop changes nothing of the run-down
    EXPECT_EQ(b1.conteggio('A', 1, avvio + 4020), 200);
    EXPECT_EQ(b1.conteggio('A', 1, avvio + 11020), 400);
}

TEST_F(PannelliSim, DriftPlatePotentiometer)
{
    // 0.5 mm per count to the left, 0.25 to the right; at rest 2000.
    const benchsim::Curve c = benchsim::potenziometroDeriva(line.scenario(), 2000, 0.5, 0.25,
                                                            {{1000, 0}, {2000, 4}, {3000, -3}});
    const auto a = [&](qint64 clockMs) { return c.at(clockMs - line.scenario().startMs()); };
    EXPECT_EQ(a(0), 2000);
    EXPECT_EQ(a(2000), 2000 - 16);   // 4 mm to the right
    EXPECT_EQ(a(1500), 2000 - 8);
    EXPECT_EQ(a(5000), 2000 + 6);    // 3 mm to the left
}
