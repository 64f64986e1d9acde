// The demonstration bench's car, driven with raw board requests under the manual clock: it
// takes the rollers only while the program waits for it (asks for the inputs with the
// rollers at rest), leaves only after a run on the rollers and a new wait, and stops after
// its second axle.

#include "benchsim/autodimostrativa.h"
#include "benchsim/controllerboard.h"
#include "platform/clock.h"

#include "testutil.h"

#include <gtest/gtest.h>

using testutil::hex;

namespace {

// Requests to board 1: the inputs (I); both rollers forward (outputs 5); all outputs off.
const char* const kIngressi = "10 02 01 49 48 10 03";
const char* const kAvanti = "10 02 01 4f 05 4b 10 03";
const char* const kFermo = "10 02 01 4f 00 4e 10 03";

class AutoDimostrativa : public ::testing::Test {
protected:
    platform::ManualClock clk;
    platform::ScopedClock use{clk};
    benchsim::ControllerBoardLine line;
    benchsim::ControllerBoard& b1 = line.addBoard(1);
    benchsim::AutoDimostrativa car{line, b1};

    // The program asks for the inputs every 100 ms for `ms`.
    void attende(qint64 ms)
    {
        for (qint64 t = 0; t < ms; t += 100) {
            line.receive(hex(kIngressi));
            clk.advance(100);
        }
    }
    // A run of the rollers of `ms`, with no wait meanwhile.
    void corsa(qint64 ms)
    {
        line.receive(hex(kAvanti));
        clk.advance(ms);
        line.receive(hex(kFermo));
        clk.advance(100);
    }
    bool presente() { return line.scenario().value(benchsim::quantity::presenzaSX) > 0.5; }
};

} // namespace

TEST_F(AutoDimostrativa, ComesWhenAwaitedLeavesAfterARunAndStopsAfterTwoAxles)
{
    // Nobody waits: nobody comes.
    clk.advance(10000);
    EXPECT_EQ(car.arrivi(), 0);
    // A short look at the inputs is not a wait.
    attende(1000);
    clk.advance(1000);
    EXPECT_EQ(car.arrivi(), 0);
    // A wait brings the first axle.
    attende(2000);
    EXPECT_EQ(car.arrivi(), 1);
    EXPECT_TRUE(presente());
    // Waiting again before any run (the weighing) keeps it there.
    attende(3000);
    EXPECT_EQ(car.veicolo().asseSuiRulli(), 1);
    EXPECT_EQ(car.uscite(), 0);
    // After a run, the rollers at rest and a wait: it leaves; then the next wait brings
    // the second axle.
    corsa(5000);
    attende(2500);
    EXPECT_EQ(car.uscite(), 1);
    EXPECT_FALSE(presente());
    attende(2500);
    EXPECT_EQ(car.arrivi(), 2);
    EXPECT_EQ(car.veicolo().asseSuiRulli(), 2);
    // Inputs asked while the rollers turn are not a wait.
    line.receive(hex(kAvanti));
    attende(3000);
    line.receive(hex(kFermo));
    EXPECT_EQ(car.uscite(), 1);
    attende(2500);
    EXPECT_EQ(car.uscite(), 2);
    // No third axle.
    attende(5000);
    EXPECT_EQ(car.arrivi(), 2);
    EXPECT_EQ(car.veicolo().asseSuiRulli(), 0);
}
