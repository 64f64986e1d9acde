// The demonstration bench's cars, driven with raw board requests under the manual clock.
// On the rollers: the car takes the rollers only while the program waits for it (asks for
// the inputs with the rollers at rest), leaves only after a run on the rollers and a new
// wait, and after its second axle comes round again with its first; its driver's pedal on
// every run of every edition is what the step the program runs asks for, told from the
// channel switch before the run. On the plates: the car crosses them on each
// synchronisation of the plate boards.

#include "benchsim/autodimostrativa.h"
#include "benchsim/autopiastre.h"
#include "benchsim/piastrecanali.h"
#include "benchsim/controllerboard.h"
#include "benchsim/schedepiastre.h"
#include "platform/clock.h"

#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>

using testutil::hex;

namespace {

// Requests to board 1: the inputs (I); both rollers forward (outputs 5); all outputs off.
const char* const kIngressi = "10 02 01 49 48 10 03";
const char* const kAvanti = "10 02 01 4f 05 4b 10 03";
const char* const kFermo = "10 02 01 4f 00 4e 10 03";
// The switch of board 1 to the brake channel (C "B").
const char* const kCanaleFreno = "10 02 01 43 42 00 10 03";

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

TEST_F(AutoDimostrativa, ComesWhenAwaitedLeavesAfterARunAndComesRoundAgain)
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
    // The next test: the first axle again, whenever the program waits for it.
    clk.advance(20000);
    EXPECT_EQ(car.arrivi(), 2);
    EXPECT_EQ(car.veicolo().asseSuiRulli(), 0);
    attende(2000);
    EXPECT_EQ(car.arrivi(), 3);
    EXPECT_EQ(car.veicolo().asseSuiRulli(), 1);
    EXPECT_TRUE(presente());
}

namespace {

// The largest pedal force of a run, and the time from which the pedal is down.
struct Pedale {
    double massimo = 0;
    qint64 giu = -1;
};
Pedale pedale(const benchsim::PedaleSim& p)
{
    Pedale r;
    for (qint64 t = 0; t <= 60000; t += 10) {
        const double n = p.pedaleN.at(t);
        r.massimo = std::max(r.massimo, n);
        if (r.giu < 0 && n > 0)
            r.giu = t;
    }
    return r;
}

// What the program can measure as a wheel's lock force: the force where the wheel reaches
// the configured slip limit, somewhere from where the simulated tyre starts to slip up to
// its grip, plus the rolling resistance; never more than the grip.
std::vector<double> forzeDiBlocco(double limiteKg, const benchsim::VeicoloConfig& c)
{
    std::vector<double> f;
    for (const double quota : {c.inizioSlittamento, 0.95, 1.0})
        f.push_back(std::min(quota * limiteKg + c.resistenzaKg, limiteKg));
    return f;
}

// The slip of a tyre of the car braked with `kg` of its grip `limiteKg` (below the share
// where it slips on to the lock: its creep).
double creep(double kg, double limiteKg, const benchsim::VeicoloConfig& c)
{
    return c.slittamentoAllInizio * kg / (c.inizioSlittamento * limiteKg);
}

} // namespace

// Each run of each edition, on both axles of the car, as the edition's test needs it: the
// pedal up while the motors start and are confirmed (4.5 s), then down past the grip on a
// lock run; Serbia's measuring run holds inside the ovality band whatever lock force the
// program took, and the UK's gradual run passes three quarters of it, where the tyres creep
// more than the 1 % the release waits for and less than the 15 % of the smallest slip
// limit the configuration offers. A step's first run (after a channel switch) is a lock
// run in Serbia and the UK, the next run of the step (the motors started again) their
// measuring run; every run of the base test is its braking.
TEST(AutoDimostrativaCorse, EachRunOfEachEditionAsItsTestAsks)
{
    using benchsim::AutoDimostrativa;
    using benchsim::EdizioneProva;
    using Inizio = AutoDimostrativa::InizioCorsa;
    const benchsim::VeicoloConfig c = AutoDimostrativa::configurazione();
    enum class Corsa { Bloccaggio, Ovalizzazione, Graduale };
    struct Caso {
        EdizioneProva edizione;
        Inizio inizio;
        Corsa corsa;
    };
    const Caso casi[] = {
        {EdizioneProva::Base, Inizio::DopoCommutazione, Corsa::Bloccaggio},
        {EdizioneProva::Base, Inizio::Ripartenza, Corsa::Bloccaggio},
        {EdizioneProva::Serbia, Inizio::DopoCommutazione, Corsa::Bloccaggio},
        {EdizioneProva::Serbia, Inizio::Ripartenza, Corsa::Ovalizzazione},
        {EdizioneProva::UK, Inizio::DopoCommutazione, Corsa::Bloccaggio},
        {EdizioneProva::UK, Inizio::Ripartenza, Corsa::Graduale},
    };
    for (const Caso& k : casi) {
        for (int asse = 1; asse <= 2; ++asse) {
            SCOPED_TRACE(testing::Message() << "edition " << int(k.edizione) << " axle " << asse << " start "
                                            << int(k.inizio));
            const double carico = c.assi[static_cast<std::size_t>(asse - 1)].caricoSX;
            const double limite = c.aderenza * carico;
            const benchsim::PedaleSim p = AutoDimostrativa::corsa(k.edizione, k.inizio, carico, c);
            const Pedale v = pedale(p);
            EXPECT_GE(v.giu, 4500);
            switch (k.corsa) {
            case Corsa::Bloccaggio:
                EXPECT_GT(v.massimo * p.kgPerN, limite);
                // Serbia's first run of a step is also its parking brake: after the idle
                // speeds (the motors confirmed about 3 s after the start, then 2 s).
                if (k.edizione == EdizioneProva::Serbia) {
                    EXPECT_GE(v.giu, 6000);
                }
                break;
            case Corsa::Ovalizzazione: {
                EXPECT_GT(v.massimo * p.kgPerN, limite);
                // The idle speeds and the parasitic forces (8 s after the start) pass
                // with the pedal up; the hold then lasts well over the 5 s the reading needs.
                EXPECT_GE(v.giu, 9000);
                const double tenuta = p.pedaleN.at(v.giu + 1000) * p.kgPerN + c.resistenzaKg;
                EXPECT_GE(p.pedaleN.at(v.giu + 8000), p.pedaleN.at(v.giu + 1000));
                for (const double blocco : forzeDiBlocco(limite, c)) {
                    EXPECT_GT(tenuta, 0.45 * blocco) << blocco;
                    EXPECT_LT(tenuta, 0.45 * blocco + 500 / 9.81) << blocco;
                }
                break;
            }
            case Corsa::Graduale: {
                // Past the 75 % point of the highest lock force, below where the tyre slips
                // on to the lock, then back to nothing.
                EXPECT_GE(v.giu, 7000);
                const double picco = v.massimo * p.kgPerN;
                EXPECT_GT(picco + c.resistenzaKg, 0.75 * forzeDiBlocco(limite, c).back());
                EXPECT_LT(picco, c.inizioSlittamento * limite);
                // The brake force at the 75 % point of the smallest lock force creeps enough
                // for the release to be measured; the peak stays short of a slip stop.
                const double al75 = 0.75 * forzeDiBlocco(limite, c).front() - c.resistenzaKg;
                EXPECT_GT(creep(al75, limite, c), 0.01);
                EXPECT_LT(creep(picco, limite, c), 0.15);
                EXPECT_EQ(p.pedaleN.at(60000), 0);
                break;
            }
            }
        }
    }
}

// On the rollers the driver brakes each run by the step the program runs, as the wire shows
// it, not by the count of the motor starts: a run after a channel switch is a step's first
// run, a run started again without one the next run of the same step. So a step repeated
// (its channel switched again), a braking tried again after a slip and the parking brake
// after the service brake each get the pedal their step asks for.
TEST(AutoDimostrativaCorse, BrakesEachRunByTheStepTheProgramRuns)
{
    using benchsim::AutoDimostrativa;
    using benchsim::EdizioneProva;
    using Inizio = AutoDimostrativa::InizioCorsa;
    const benchsim::VeicoloConfig config = AutoDimostrativa::configurazione();
    struct Caso {
        EdizioneProva edizione;
        std::vector<Inizio> corse;
    };
    const Caso casi[] = {
        // Service (lock, measuring run), the service step repeated, then the parking brake.
        {EdizioneProva::Serbia,
         {Inizio::DopoCommutazione, Inizio::Ripartenza, Inizio::DopoCommutazione, Inizio::Ripartenza,
          Inizio::DopoCommutazione}},
        // Service (lock, gradual braking, the gradual braking again after a slip), parking.
        {EdizioneProva::UK, {Inizio::DopoCommutazione, Inizio::Ripartenza, Inizio::Ripartenza, Inizio::DopoCommutazione}},
        {EdizioneProva::Base, {Inizio::DopoCommutazione, Inizio::Ripartenza}},
    };
    for (const Caso& k : casi) {
        SCOPED_TRACE(int(k.edizione));
        platform::ManualClock clk;
        platform::ScopedClock use{clk};
        benchsim::ControllerBoardLine line;
        benchsim::ControllerBoard& b1 = line.addBoard(1);
        AutoDimostrativa car{line, b1, k.edizione};
        for (qint64 t = 0; t < 2000; t += 100) {
            line.receive(hex(kIngressi));
            clk.advance(100);
        }
        ASSERT_EQ(car.veicolo().asseSuiRulli(), 1);
        const benchsim::PedaleSim bloccaggio = AutoDimostrativa::corsa(k.edizione, Inizio::DopoCommutazione, 400, config);
        int n = 0;
        for (const Inizio inizio : k.corse) {
            SCOPED_TRACE(++n);
            if (inizio == Inizio::DopoCommutazione) {
                line.receive(hex(kCanaleFreno));
                clk.advance(500);
            }
            const benchsim::PedaleSim atteso = AutoDimostrativa::corsa(k.edizione, inizio, 400, config);
            line.receive(hex(kAvanti));
            const qint64 inizioMs = clk.nowMs();
            for (const qint64 t : {2000, 6000, 9000, 13000, 20000, 25000, 30000}) {
                clk.advance(inizioMs + t - clk.nowMs());
                EXPECT_DOUBLE_EQ(car.veicolo().pedaleN(clk.nowMs()), atteso.pedaleN.at(t)) << t;
            }
            line.receive(hex(kFermo));
            clk.advance(2000);
            // A run that started again is told from a step's first run.
            if (inizio == Inizio::Ripartenza && k.edizione != EdizioneProva::Base) {
                EXPECT_NE(atteso.pedaleN.at(13000), bloccaggio.pedaleN.at(13000));
            }
        }
        EXPECT_EQ(car.uscite(), 0);
    }
}

// The four-plate car bench: the car crosses the plates once for each synchronisation of
// the plate boards (S to every board, or S without a slip percentage), not for a slip
// percentage sent with S, and the record of requests does not grow.
TEST(AutoSullePiastre, CrossesThePlatesOnEachSynchronisation)
{
    platform::ManualClock clk;
    platform::ScopedClock use{clk};
    benchsim::ControllerBoardLine line;
    line.addBoard(2);
    line.addBoard(8);
    benchsim::AutoSullePiastre car(line);
    const auto peso = [&](int piastra) {
        return line.scenario().value(benchsim::quantity::canalePiastra(2 * piastra - 1));
    };
    // S to every board (address 255); a slip percentage "15" to board 2; S to board 2.
    const char* const kSincroTutte = "10 02 ff 53 ac 10 03";
    const char* const kPercentuale = "10 02 02 53 31 35 55 10 03";
    const char* const kSincro = "10 02 02 53 51 10 03";
    clk.advance(3000);
    EXPECT_EQ(peso(1), 0);
    line.receive(hex(kSincroTutte));
    // A second later its front wheels cross the rear plates; both axles are on their
    // plates 0.63 s after that, and it drives off four seconds later.
    clk.advance(1150);
    EXPECT_EQ(car.passaggi(), 1);
    EXPECT_NEAR(peso(3), 450, 1e-9);
    EXPECT_EQ(peso(1), 0);
    clk.advance(650);
    EXPECT_NEAR(peso(1), 450, 1e-9);
    EXPECT_NEAR(peso(4), 350, 1e-9);
    clk.advance(5000);
    EXPECT_EQ(peso(1), 0);
    line.receive(hex(kPercentuale));
    clk.advance(3000);
    EXPECT_EQ(car.passaggi(), 1);
    line.receive(hex(kSincro));
    clk.advance(1800);
    EXPECT_EQ(car.passaggi(), 2);
    EXPECT_NEAR(peso(2), 450, 1e-9);
    EXPECT_TRUE(line.requests().isEmpty());
}

// The car on the older plate boards reads the program's requests: it comes once the plates
// have been zeroed and the program polls them, a second later; once it has driven off it
// comes again only after the program has polled the free plates for 3.5 s (the program
// waits 3 s on free plates before the next run). A single-axle test brings axle 1, then
// axle 2 onto the front plates.
TEST(AutoSulleVecchiePiastre, ComesWhenTheProgramWaitsForIt)
{
    platform::ManualClock clk;
    platform::ScopedClock use{clk};
    benchsim::PlateBoards piastre;
    benchsim::AutoSulleVecchiePiastre car(piastre, true);
    const auto richiesta = [&](int indirizzo, const QByteArray& comando) {
        QByteArray corpo;
        corpo.append(static_cast<char>(0x80 + indirizzo));
        corpo.append(comando);
        quint8 x = 0;
        for (const char b : corpo)
            x = static_cast<quint8>(x ^ static_cast<quint8>(b));
        piastre.receive(QByteArray(1, '\x02') + corpo + QByteArray(1, static_cast<char>(x == 2 ? '2' : x == 3 ? '3' : x))
                        + QByteArray(1, '\x03'));
    };
    // The program polls plate 1 every 50 ms for `ms`.
    const auto interroga = [&](qint64 ms) {
        for (qint64 t = 0; t < ms; t += 50) {
            richiesta(1, "P");
            clk.advance(50);
        }
    };
    const auto peso = [&](int k) { return piastre.scenario().value(benchsim::quantity::pesoPiastra(k)) / 9.81; };
    interroga(2000);
    EXPECT_EQ(car.passaggi(), 0) << "the plates were not zeroed";
    richiesta(1, "Z1");
    interroga(200);
    EXPECT_EQ(car.passaggi(), 1);
    interroga(1500);
    EXPECT_NEAR(peso(1), 450, 1e-9);
    EXPECT_EQ(peso(3), 0) << "a single axle: nothing on the rear plates once it crossed them";
    // It stands three seconds and drives off.
    interroga(3000);
    EXPECT_EQ(peso(1), 0);
    interroga(3000);
    EXPECT_EQ(car.passaggi(), 1) << "the program still waits for the free plates";
    interroga(700);
    EXPECT_EQ(car.passaggi(), 2);
    interroga(1700);
    EXPECT_NEAR(peso(1), 350, 1e-9) << "axle 2";
}
