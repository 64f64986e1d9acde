// The simulated vehicle on the rollers, driven with raw board requests under the manual
// clock: arrival and settling of the loads, rolling resistance while the rollers turn,
// brake curves that start at events, sensing rolls slowing near locking, roll-out and the
// next axle, and the faults a run must survive.

#include "benchsim/controllerboard.h"
#include "benchsim/veicolo.h"
#include "platform/clock.h"

#include "testutil.h"

#include <gtest/gtest.h>

using benchsim::BoardFault;
using benchsim::EventoSim;
using testutil::hex;

namespace {

// Requests to board 1: outputs 1 (left forward), 5 (both forward), 0; C "B"; S "15A"; V.
const char* const kSinistroAvanti = "10 02 01 4f 01 4f 10 03";
const char* const kFermo = "10 02 01 4f 00 4e 10 03";
const char* const kCanaleFreno = "10 02 01 43 42 00 10 03";
const char* const kSlittamento = "10 02 01 53 31 35 41 17 10 03";
const char* const kVersione = "10 02 01 56 57 10 03";

class Veicolo : public ::testing::Test {
protected:
    platform::ManualClock clk;
    platform::ScopedClock use{clk};
    benchsim::ControllerBoardLine line;
    benchsim::ControllerBoard& b1 = line.addBoard(1);
    std::unique_ptr<benchsim::VeicoloSuiRulli> v;

    void SetUp() override
    {
        benchsim::VeicoloConfig c;
        c.assi = {{400, 350}, {300, 300}};
        c.assestamentoMs = 1000;
        c.resistenzaKg = 12;
        c.uscitaMs = 3000;
        c.arrivoMs = 2000;
        v = std::make_unique<benchsim::VeicoloSuiRulli>(line, b1, c);
    }
    void manda(const char* richiesta)
    {
        line.receive(hex(richiesta));
        clk.advance(10);
    }
    double q(const QString& nome) { return line.scenario().value(nome); }
};

} // namespace

TEST_F(Veicolo, ArrivalRaisesPresenceAndLoadsOverTheSettlingTime)
{
    using namespace benchsim::quantity;
    EXPECT_EQ(q(presenzaSX), 0);
    EXPECT_EQ(v->asseSuiRulli(), 0);
    v->arrivaAlle(clk.nowMs() + 500);
    clk.advance(499);
    EXPECT_EQ(q(presenzaSX), 0);
    clk.advance(1);
    EXPECT_EQ(q(presenzaSX), 1);
    EXPECT_EQ(q(presenzaDX), 1);
    EXPECT_EQ(v->asseSuiRulli(), 1);
    clk.advance(500);
    EXPECT_DOUBLE_EQ(q(pesoSX), 200);
    clk.advance(500);
    EXPECT_DOUBLE_EQ(q(pesoSX), 400);
    EXPECT_DOUBLE_EQ(q(pesoAsse), 750);
    EXPECT_EQ(b1.byteIngressi(), 3);
}

TEST_F(Veicolo, RollingResistanceWhileTheRollersTurn)
{
    using namespace benchsim::quantity;
    v->arriva();
    clk.advance(2000);
    EXPECT_EQ(q(frenoSX), 0);
    manda(kSinistroAvanti);
    clk.advance(1500);
    EXPECT_DOUBLE_EQ(q(frenoSX), 12);
    EXPECT_DOUBLE_EQ(q(frenoDX), 0);
    EXPECT_NEAR(q(velRullinoSX), 5.0, 1e-9);
}

TEST_F(Veicolo, BrakeCurvesStartAtTheirEvents)
{
    using namespace benchsim::quantity;
    v->arriva();
    v->frenata(EventoSim::Slittamento, 1, benchsim::Curve{{0, 0}, {1000, 100}});
    v->frenata(EventoSim::CanaleFreno, 2, benchsim::Curve{{0, 50}, {1000, 50}});
    clk.advance(5000);
    EXPECT_DOUBLE_EQ(q(frenoSX), 0);   // no slip command yet
    EXPECT_DOUBLE_EQ(q(frenoDX), 0);   // nor a switch to the brake group
    manda(kCanaleFreno);
    EXPECT_DOUBLE_EQ(q(frenoDX), 50);
    manda(kSlittamento);
    clk.advance(490);
    EXPECT_NEAR(q(frenoSX), 50, 0.5);
    // A second command restarts the curve.
    manda(kSlittamento);
    EXPECT_NEAR(q(frenoSX), 1, 0.5);
}

TEST_F(Veicolo, SensingRollSlowsAsTheWheelLocks)
{
    using namespace benchsim::quantity;
    v->arriva();
    // Adhesion limit of the left wheel: 0.8 x 400 = 320 kg; slowing from 288 kg to a stop
    // at 320 kg, where the force stays.
    v->frenata(EventoSim::MotoriAccesi, 1, benchsim::Curve{{0, 0}, {1000, 0}, {2000, 320}, {3000, 640}});
    clk.advance(1000);
    manda(kSinistroAvanti);
    clk.advance(1000);
    EXPECT_NEAR(q(velRullinoSX), 5.0, 1e-9);
    clk.advance(880);   // 284.8 kg
    EXPECT_NEAR(q(velRullinoSX), 5.0, 1e-9);
    clk.advance(40);    // 297.6 kg: 30 % of the way from 288 to 320
    EXPECT_NEAR(q(velRullinoSX), 3.5, 1e-9);
    clk.advance(300);
    EXPECT_EQ(q(velRullinoSX), 0);
    EXPECT_NEAR(q(velRulloSX), 5.0, 1e-9);
    // The locked wheel slides at its grip: the cell reads no more than 320 kg, the rolling
    // resistance included.
    EXPECT_DOUBLE_EQ(q(frenoSX), 320);
}

TEST_F(Veicolo, PedalDrivesTheBrakeRunByRun)
{
    using namespace benchsim::quantity;
    v->arriva();
    // Axle 1: the service run follows the pedal, the second run (the hand brake) pulls
    // harder; a third run repeats the second.
    benchsim::PedaleSim servizio;
    servizio.pedaleN = benchsim::Curve{{0, 0}, {1000, 0}, {2000, 200}};
    servizio.kgPerN = 1;
    servizio.destro = 0.5;
    benchsim::PedaleSim mano = servizio;
    mano.kgPerN = 2;
    v->pedale(1, {servizio, mano});
    clk.advance(1000);
    EXPECT_EQ(q(pedale1), 0);
    manda(kSinistroAvanti);
    clk.advance(1490);
    EXPECT_NEAR(q(pedale1), 100, 1);
    EXPECT_NEAR(q(frenoSX), 12 + 100, 1);
    EXPECT_DOUBLE_EQ(q(frenoDX), 0);   // the right roller stands: no force
    EXPECT_EQ(v->corseAsse(clk.nowMs()), 1);
    manda(kFermo);
    clk.advance(3000);
    EXPECT_DOUBLE_EQ(q(frenoSX), 0);
    manda(kSinistroAvanti);
    clk.advance(1490);
    EXPECT_EQ(v->corseAsse(clk.nowMs()), 2);
    EXPECT_NEAR(q(frenoSX), 12 + 200, 2);
    // No air brakes: no line pressure.
    EXPECT_DOUBLE_EQ(q(pressione("92")), 0);
}

TEST_F(Veicolo, AirBrakePressureFollowsThePedal)
{
    using namespace benchsim::quantity;
    benchsim::VeicoloConfig c;
    c.assi = {{3000, 3000}};
    c.kPaPerN = 2;
    c.pressioneMaxKPa = 800;
    c.ritardoPressioneMs = 200;
    v.reset();
    v = std::make_unique<benchsim::VeicoloSuiRulli>(line, b1, c);
    v->arriva();
    // The driver presses the pedal once outside a run: the pressure follows 200 ms behind,
    // up to the circuit's largest pressure.
    v->premePedale(clk.nowMs() + 100, benchsim::Curve{{0, 0}, {1000, 500}, {2000, 0}});
    clk.advance(1100);
    EXPECT_NEAR(q(pedale1), 500, 1e-9);
    EXPECT_NEAR(q(pressione("92")), 2 * 400, 1e-9);
    clk.advance(200);
    EXPECT_NEAR(q(pressione("92")), 800, 1e-9);
    EXPECT_DOUBLE_EQ(q(pressione("91")), q(pressione("92")));
    clk.advance(2000);
    EXPECT_EQ(q(pedale1), 0);

    // In a run the force grows with the pressure above 40 kPa.
    benchsim::PedaleSim aria;
    aria.pedaleN = benchsim::Curve{{0, 0}, {1000, 0}, {5000, 400}};
    aria.kgPerKPa = 4;
    v->pedale(1, {aria});
    manda(kSinistroAvanti);
    clk.advance(3190);   // pedal at 3000 ms: 200 N, 400 kPa
    EXPECT_NEAR(q(pressione("92")), 400, 1e-9);
    EXPECT_NEAR(q(frenoSX), 12 + 4 * (400 - 40), 1e-9);
    // At the adhesion limit (2400 kg) the wheel locks and the force stays there: the grip
    // bounds the whole force, rolling resistance included.
    clk.advance(2000);
    EXPECT_EQ(q(velRullinoSX), 0);
    EXPECT_DOUBLE_EQ(q(frenoSX), 2400);
}

TEST_F(Veicolo, SensingRollAtASetShareOfItsRoller)
{
    using namespace benchsim::quantity;
    v->arriva();
    v->rullinoRallentato(1, EventoSim::MotoriAccesi, 2000, 0.5);
    clk.advance(1000);
    manda(kSinistroAvanti);
    clk.advance(1980);
    EXPECT_NEAR(q(velRullinoSX), 5.0, 1e-9);
    clk.advance(10);
    EXPECT_NEAR(q(velRullinoSX), 2.5, 1e-9);
}

TEST_F(Veicolo, RollOutThenTheNextAxle)
{
    using namespace benchsim::quantity;
    v->arriva();
    v->inUscita();
    clk.advance(100);
    manda(kSinistroAvanti);
    // The rollers turn forward (above 0.5 km/h) from about 100 ms after the command.
    clk.advance(2900);
    EXPECT_EQ(q(presenzaSX), 1);
    clk.advance(300);
    EXPECT_EQ(q(presenzaSX), 0);
    EXPECT_EQ(v->assiUsciti(), 1);
    manda(kFermo);
    // The next axle arrives 2 s after the first left.
    clk.advance(1800);
    EXPECT_EQ(v->asseSuiRulli(), 0);
    EXPECT_EQ(q(presenzaSX), 0);
    clk.advance(200);
    EXPECT_EQ(v->asseSuiRulli(), 2);
    EXPECT_EQ(q(presenzaSX), 1);
    clk.advance(1000);
    EXPECT_DOUBLE_EQ(q(pesoSX), 300);
}

TEST_F(Veicolo, Faults)
{
    using namespace benchsim::quantity;
    v->arriva();
    manda(kSinistroAvanti);
    clk.advance(2000);
    const qint64 t = clk.nowMs();
    v->bloccaRullino(1, t + 100);
    v->caloPresenza(2, t + 200, t + 300);
    v->piccoVelocita(1, t + 400, 3.0, 10);
    EXPECT_NEAR(q(velRullinoSX), 5.0, 1e-9);
    clk.advance(100);
    EXPECT_EQ(q(velRullinoSX), 0);
    clk.advance(100);
    EXPECT_EQ(q(presenzaDX), 0);
    clk.advance(100);
    EXPECT_EQ(q(presenzaDX), 1);
    clk.advance(100);
    EXPECT_NEAR(q(velRulloSX), 8.0, 1e-9);
    clk.advance(10);
    EXPECT_NEAR(q(velRulloSX), 5.0, 1e-9);

    // A board silent from a given time, and a version with "#".
    b1.config().versione = "V2#7";
    line.clearRequests();
    manda(kVersione);
    EXPECT_EQ(line.requests().size(), 1);
    b1.setFault(0, BoardFault::silentFrom(clk.nowMs() + 100));
    QByteArray uscita;
    QObject::connect(&line, &benchsim::SerialDevice::transmit, [&](const QByteArray& b) { uscita += b; });
    manda(kVersione);
    EXPECT_TRUE(uscita.contains("V2#7"));
    clk.advance(100);
    uscita.clear();
    manda(kVersione);
    clk.advance(100);
    EXPECT_TRUE(uscita.isEmpty());
}

TEST_F(Veicolo, GoneVehicleLeavesTheScenarioToTheBoard)
{
    using namespace benchsim::quantity;
    v->arriva();
    v.reset();
    EXPECT_FALSE(line.scenario().has(presenzaSX));
    manda(kSinistroAvanti);
    clk.advance(1500);
    EXPECT_NEAR(b1.velocitaRullo(1), 5.0, 1e-9);
}

TEST_F(Veicolo, OneRollerStoppedByItsOwnCommand)
{
    using namespace benchsim::quantity;
    v->arriva();
    clk.advance(1000);
    manda("10 02 01 4f 05 4b 10 03");   // both motors forward
    clk.advance(3000);
    EXPECT_NEAR(q(velRulloSX), 5.0, 1e-9);
    EXPECT_NEAR(q(velRulloDX), 5.0, 1e-9);
    manda("10 02 01 4f 04 4a 10 03");   // the left motor off, the right one on
    clk.advance(3000);
    EXPECT_EQ(q(velRulloSX), 0);
    EXPECT_NEAR(q(velRulloDX), 5.0, 1e-9);
    // The stopped roller loses its rolling resistance; the other keeps it.
    EXPECT_DOUBLE_EQ(q(frenoSX), 0);
    EXPECT_DOUBLE_EQ(q(frenoDX), 12);
}

TEST_F(Veicolo, SlipFromASetShareOfTheGripAndARelease)
{
    using namespace benchsim::quantity;
    // Grip of the left wheel 0.8 x 400 = 320 kg; slip from 72 % of it (230.4 kg).
    benchsim::VeicoloConfig c;
    c.assi = {{400, 400}};
    c.inizioSlittamento = 0.72;
    v.reset();   // the fixture's vehicle leaves the scenario first
    v = std::make_unique<benchsim::VeicoloSuiRulli>(line, b1, c);
    v->arriva();
    // Up to 77 % of the grip (246.4 kg) from 1 s to 4 s, held 0.5 s, released over 3 s.
    v->frenata(EventoSim::MotoriAccesi, 1, benchsim::profiloRilascio(1000, 0.77 * 320));
    clk.advance(2000);
    manda(kSinistroAvanti);
    clk.advance(4200);   // at the peak: (0.77 - 0.72) / 0.28 of slip
    EXPECT_NEAR(q(velRullinoSX), 5.0 * (1 - 0.05 / 0.28), 1e-6);
    clk.advance(3000);   // released: the wheel rolls with its roller again
    EXPECT_NEAR(q(velRullinoSX), 5.0, 1e-9);
    EXPECT_NEAR(q(velRulloSX), 5.0, 1e-9);
}

TEST_F(Veicolo, CreepingTyreSlipsInProportionToItsBrakeForce)
{
    using namespace benchsim::quantity;
    // Grip of the left wheel 0.8 x 400 = 320 kg; 8 % of slip at 90 % of it (288 kg), in
    // proportion to the force below, on to the lock above.
    benchsim::VeicoloConfig c;
    c.assi = {{400, 400}};
    c.slittamentoAllInizio = 0.08;
    v.reset();
    v = std::make_unique<benchsim::VeicoloSuiRulli>(line, b1, c);
    v->arriva();
    // 0.1 kg more each ms from 1 s after the motor starts: 320 kg at 4.2 s.
    v->frenata(EventoSim::MotoriAccesi, 1, benchsim::Curve{{0, 0}, {1000, 0}, {4200, 320}});
    clk.advance(2000);
    manda(kSinistroAvanti);   // the motor starts; 10 ms pass
    struct Punto {
        qint64 ms;            // since the motor started
        double slittamento;   // of the sensing roll against its roller
    };
    const Punto punti[] = {
        {990, 0},                                   // no brake force
        {2800, 0.08 * (180.0 / 320) / 0.9},         // 180 kg
        {3700, 0.08 * (270.0 / 320) / 0.9},         // 270 kg
        {4000, 0.08 + 0.92 * (300.0 / 320 - 0.9) / 0.1},   // 300 kg: beyond 90 %
        {4300, 1},                                  // at the grip: locked
    };
    qint64 ora = 10;
    for (const Punto& p : punti) {
        clk.advance(p.ms - ora);
        ora = p.ms;
        EXPECT_NEAR(1 - q(velRullinoSX) / q(velRulloSX), p.slittamento, 1e-9) << p.ms;
    }
}
