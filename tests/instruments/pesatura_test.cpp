// Roller zeroing, weighing and brake-force reading against the simulated boards under the
// manual clock: the boards turn the scenario's loads into counts through the example
// cells, and the client must get the loads back within one count.

#include "instruments/connectscheda.h"

#include "boardfixtures.h"

#include "benchsim/controllerboard.h"
#include "benchsim/scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using benchsim::BoardFault;
using namespace benchsim::quantity;

namespace {

class Pesatura : public RollerBench {
protected:
    // Input 1 of the weight group gives these raw readings, one per cell reading.
    void lettureGrezze(std::vector<double> valori)
    {
        board1.config().gruppoA[1] = {QStringLiteral("zeroGrezzo"), 1.0, 0};
        auto seq = std::make_shared<std::vector<double>>(std::move(valori));
        auto next = std::make_shared<std::size_t>(0);
        line.scenario().set("zeroGrezzo", benchsim::Curve::function([seq, next](qint64) {
            const std::size_t i = std::min(*next, seq->size() - 1);
            ++*next;
            return (*seq)[i];
        }));
    }
    // A silent cell reading: three rounds of three sends.
    static BoardFault letturaFallita(int quante)
    {
        BoardFault f = BoardFault::silence();
        f.times = 9 * quante;
        return f;
    }
};

} // namespace

TEST_F(Pesatura, RollerZeroingMeans)
{
    std::vector<double> venti(20);
    for (int i = 0; i < 20; ++i)
        venti[static_cast<std::size_t>(i)] = i < 10 ? 500 : 200 + (i - 10);   // settles at 200..209
    std::vector<double> quindici(15, 10);
    quindici[0] = 160;
    struct Row {
        const char* numero;
        int n;   // readings taken
        std::vector<double> letture;
        int zero;
    };
    const Row rows[] = {
        {"", 5, {100, 101, 101, 102, 102}, 101},        // 101.2
        {"2", 2, {100, 101}, 100},                     // 100.5: halves to even
        {"3", 3, {101, 102, 102, 0}, 102},             // 101.67
        {"20", 20, venti, 204},                        // readings 11..20: 204.5
        {"15", 15, quindici, 20},                      // all fifteen: 300 / 15
        {"5", 5, {-1, 0, -1, -1, 0}, -1},              // raw 65535 is -1
        // Settings the list has no room for, or that are no number.
        {"0", 1, {7}, 7},
        {"80", 50, std::vector<double>(50, 9), 9},
        {"tre", 5, {4, 4, 4, 4, 4}, 4},
    };
    c->logFlag = true;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.numero);
        lettureGrezze(r.letture);
        c->numValoriAzzeramento = r.numero;
        line.clearRequests();
        bool ok = false;
        // Each reading waits 50 ms, then the board answers in 5 ms.
        EXPECT_EQ(timed([&] { ok = c->azzeramentoRulliPerCanale("1", "P", "1"); }), r.n * 55);
        EXPECT_TRUE(ok);
        EXPECT_EQ(line.count('R'), r.n);
        EXPECT_EQ(c->zeri[1], r.zero);
        EXPECT_EQ(c->zeriCorretti[1], r.zero);
    }
    const QString u = log("utility.log");
    EXPECT_TRUE(u.contains("Valore Zero canale 20 : 209")) << u.toStdString();
    EXPECT_TRUE(u.contains("Valore Zero canale 11 : 200"));
    EXPECT_FALSE(u.contains("Valore Zero canale 10 :"));
    EXPECT_TRUE(u.contains("Valori di zero memorizzati"));
    EXPECT_TRUE(u.contains("Zero canale 1 : -1\r\n"));

    // "F" zeroes the brake channel of that side, "S" is a weight zeroing.
    board1.config().gruppoA[2] = {QStringLiteral("z2"), 1.0, 0};
    line.scenario().set("z2", 33);
    c->numValoriAzzeramento.clear();
    EXPECT_TRUE(c->azzeramentoRulliPerCanale("1", "F", "2"));
    EXPECT_EQ(c->zeriCorretti[4], 33);
    line.scenario().set("z2", 34);
    EXPECT_TRUE(c->azzeramentoRulliPerCanale("1", "S", "2"));
    EXPECT_EQ(c->zeriCorretti[2], 34);
    EXPECT_EQ(c->zeriCorretti[4], 33);
}

TEST_F(Pesatura, RollerZeroingStoppedKeepsTheOldZero)
{
    lettureGrezze({100, 100, 100, 100, 100});
    c->zeri[1] = c->zeriCorretti[1] = 77;
    // The operator stops during the third reading's wait.
    clk.scheduleIn(130, [&] { c->stopFlag = true; });
    bool ok = true;
    EXPECT_EQ(timed([&] { ok = c->azzeramentoRulliPerCanale("1", "P", "1"); }), 130);
    EXPECT_FALSE(ok);
    EXPECT_EQ(line.count('R'), 2);
    EXPECT_EQ(c->zeri[1], 77);
    EXPECT_EQ(c->zeriCorretti[1], 77);
}

TEST_F(Pesatura, RollerZeroingGivesUpOnASilentBoard)
{
    // A failed cell reading costs 6050 ms (the 50 ms pause, three rounds of three sends);
    // a good one 55 ms. Lost replies are retried; a board silent for three readings in a row
    // ends the zeroing as failed, with no stop from the operator.
    struct Row {
        const char* caso;
        int fallite;       // failed readings before the board answers (-1: never answers)
        bool ok;
        qint64 ms;
        int zero;
    };
    const Row rows[] = {
        {"two lost readings", 2, true, 2 * 6050 + 5 * 55, 100},
        {"silent board", -1, false, 3 * 6050, 77},
    };
    c->logFlag = true;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.caso);
        lettureGrezze({100, 100, 100, 100, 100});
        c->zeri[1] = c->zeriCorretti[1] = 77;
        board1.setFault('R', r.fallite < 0 ? BoardFault::silence() : letturaFallita(r.fallite));
        const qsizetype erroriPrima = log("utility.log").count("Errore lettura zeri");
        bool ok = !r.ok;
        EXPECT_EQ(timed([&] { ok = c->azzeramentoRulliPerCanale("1", "P", "1"); }), r.ms);
        EXPECT_EQ(ok, r.ok);
        EXPECT_EQ(c->zeri[1], r.zero);
        EXPECT_EQ(c->zeriCorretti[1], r.zero);
        EXPECT_EQ(log("utility.log").count("Errore lettura zeri") - erroriPrima, r.fallite < 0 ? 3 : r.fallite);
        EXPECT_EQ(log("utility.log").contains("AZZERAMENTO CANALE 1 INTERROTTO: LA SCHEDA NON RISPONDE"), !r.ok);
    }
    EXPECT_FALSE(c->stopFlag);
}

TEST_F(Pesatura, SingleChannelZeroingGivesUpAtTheThirdFailure)
{
    board1.config().gruppoA[3] = {QStringLiteral("p3"), 1.0, 0};
    line.scenario().set("p3", -3);
    c->zeriCorretti[12] = c->zeri[12] = 5;

    board1.setFault('R', letturaFallita(2));
    EXPECT_TRUE(c->azzeramentoSingoloCanale("1", 3, 12));
    EXPECT_EQ(c->zeriCorretti[12], -3);
    EXPECT_EQ(c->zeri[12], -3);
    EXPECT_EQ(line.count('R'), 2 * 9 + 5);

    c->zeriCorretti[12] = c->zeri[12] = 5;
    c->logFlag = true;
    board1.setFault('R', letturaFallita(3));
    EXPECT_FALSE(c->azzeramentoSingoloCanale("1", 3, 12));
    EXPECT_EQ(c->zeriCorretti[12], 5);
    EXPECT_EQ(c->zeri[12], 5);
    EXPECT_EQ(log("utility.log").count("Errore lettura zero canale 12"), 3);
}

TEST_F(Pesatura, SingleRollerChannels)
{
    auto& s = line.scenario();
    s.set(pesoDX, 300);
    s.set(frenoSX, -150);    // a brake force is read as its size, whatever its sign
    s.set(frenoDX, 200);
    c->corrCH[2] = 1.5;
    c->corrCH[3] = 2;
    struct Row {
        char gruppo;
        int canale;
        double kg;          // the load on the cells
        double corr;        // the channel's correction factor
        double kgPerCount;
    };
    const Row rows[] = {
        {'A', 2, 300, 1.5, kKgPesoPerCount},
        {'B', 3, 150, 2.0, kKgFrenoPerCount},
        {'B', 4, 200, 1.0, kKgFrenoPerCount},
    };
    for (const bool taratura : {false, true}) {
        // With the calibration flag the correction is skipped.
        c->taraturaFlag = taratura;
        for (const Row& r : rows) {
            SCOPED_TRACE(r.canale);
            ASSERT_EQ(c->commutaCanali("1", QString(QLatin1Char(r.gruppo))), "OK");
            double valore = 0;
            int adc = 0;
            ASSERT_TRUE(c->leggiSingoloCanaleRulli("1", r.canale, valore, adc));
            const double f = taratura ? 1.0 : r.corr;
            EXPECT_NEAR(valore, r.kg * f * 9.81, r.kgPerCount * f * 9.81);
            EXPECT_EQ(c->tensioneIngresso, (2048.0 + adc) * 5 / 4096 * 1000);
        }
    }
    // Channel 3 is the left input of the brake group: its count is negative.
    int adc = 0;
    double v = 0;
    ASSERT_TRUE(c->leggiSingoloCanaleRulli("1", 3, v, adc));
    EXPECT_LT(adc, 0);
    EXPECT_EQ(line.requests().back().data, QByteArray(1, '\x01'));

    board1.setFault('R', BoardFault::silence());
    v = -1;
    adc = -1;
    EXPECT_FALSE(c->leggiSingoloCanaleRulli("1", 1, v, adc));
    EXPECT_EQ(v, -1);
    EXPECT_EQ(adc, -1);
}

TEST_F(Pesatura, WeighingAnAxle)
{
    auto& s = line.scenario();
    // The cells read 37 and -12 counts empty; the zeroing finds that.
    board1.config().gruppoA[1].zero = 37;
    board1.config().gruppoA[2].zero = -12;
    ASSERT_EQ(c->commutaCanali("1", "A"), "OK");
    ASSERT_TRUE(c->azzeramentoRulliPerCanale("1", "P", "1"));
    ASSERT_TRUE(c->azzeramentoRulliPerCanale("1", "P", "2"));
    EXPECT_EQ(c->zeriCorretti[1], 37);
    EXPECT_EQ(c->zeriCorretti[2], -12);

    s.set(pesoSX, 450);
    s.set(pesoDX, 470);
    const double unConteggio = kKgPesoPerCount * 9.81;
    EXPECT_TRUE(c->pesaturaEsternaRulli("1"));
    EXPECT_NEAR(c->pesoSX, 450 * 9.81, unConteggio);
    EXPECT_NEAR(c->pesoDX, 470 * 9.81, unConteggio);
    EXPECT_DOUBLE_EQ(c->pesoTOT, c->pesoSX + c->pesoDX);

    // Weighings always correct, whatever the calibration flag says.
    c->taraturaFlag = true;
    c->corrCH[1] = 2;
    EXPECT_TRUE(c->pesaturaEsternaRulli("1"));
    EXPECT_NEAR(c->pesoSX, 900 * 9.81, 2 * unConteggio);
    c->corrCH[1] = 1;

    // The single weighing cell on the right still fills pesoSX and pesoTOT.
    c->canalePesoTOT = "2";
    c->pesoDX = -5;
    EXPECT_TRUE(c->pesaturaRulli("1"));
    EXPECT_NEAR(c->pesoSX, 470 * 9.81, unConteggio);
    EXPECT_EQ(c->pesoTOT, c->pesoSX);
    EXPECT_EQ(c->pesoDX, -5);

    // A silent side weighs 0 and the weighing is not a success.
    board1.setFault('R', letturaFallita(1));
    EXPECT_FALSE(c->pesaturaEsternaRulli("1"));
    EXPECT_EQ(c->pesoSX, 0);
    EXPECT_NEAR(c->pesoDX, 470 * 9.81, unConteggio);
    board1.setFault('R', BoardFault::silence());
    EXPECT_FALSE(c->pesaturaRulli("1"));
    EXPECT_EQ(c->pesoTOT, 0);
}

TEST_F(Pesatura, WeighingATruckAxleOnTwoBoards)
{
    auto& s = line.scenario();
    s.set(pesoSX, 2400);
    s.set(pesoDX, 2600);
    ASSERT_EQ(c->commutaCanali("1", "A"), "OK");
    ASSERT_EQ(c->commutaCanali("2", "A"), "OK");
    const double unConteggio = kKgPesoPerCount * 9.81;
    line.clearRequests();
    EXPECT_TRUE(c->pesaturaRulliAutocarro("1", "2"));
    EXPECT_NEAR(c->pesoSX, 2400 * 9.81, unConteggio);
    EXPECT_NEAR(c->pesoDX, 2600 * 9.81, unConteggio);
    EXPECT_DOUBLE_EQ(c->pesoTOT, c->pesoSX + c->pesoDX);
    // Left on the first board's input 1, right on the second board's input 2, 50 ms apart.
    ASSERT_EQ(line.requests().size(), 2);
    EXPECT_EQ(line.requests()[0].address, 1);
    EXPECT_EQ(line.requests()[0].data, QByteArray(1, '\x01'));
    EXPECT_EQ(line.requests()[1].address, 2);
    EXPECT_EQ(line.requests()[1].data, QByteArray(1, '\x02'));
    EXPECT_EQ(line.requests()[1].atMs - line.requests()[0].atMs, 5 + 50);

    // A silent board is no weighing, though its side (0 kg) is not negative.
    board2.setFault('R', BoardFault::silence());
    EXPECT_FALSE(c->pesaturaRulliAutocarro("1", "2"));
    EXPECT_EQ(c->pesoDX, 0);
    board2.clearFaults();
    s.set(pesoDX, -20);
    EXPECT_FALSE(c->pesaturaRulliAutocarro("1", "2"));
    EXPECT_LT(c->pesoDX, 0);
}

TEST_F(Pesatura, BrakeForces)
{
    auto& s = line.scenario();
    s.set(frenoSX, 310);
    s.set(frenoDX, 295);
    const double unConteggio = kKgFrenoPerCount * 9.81;
    ASSERT_EQ(c->commutaCanali("1", "B"), "OK");
    EXPECT_TRUE(c->rilevaForzaFrenanteRulli("1"));
    EXPECT_NEAR(c->frenoSX, 310 * 9.81, unConteggio);
    EXPECT_NEAR(c->frenoDX, 295 * 9.81, unConteggio);

    // A silent board: False after the left channel, both forces as they were.
    c->logFlag = true;
    c->frenoSX = 1;
    c->frenoDX = 2;
    board1.setFault('R', BoardFault::silence());
    line.clearRequests();
    EXPECT_FALSE(c->rilevaForzaFrenanteRulli("1"));
    EXPECT_EQ(line.count('R'), 9);
    EXPECT_EQ(c->frenoSX, 1);
    EXPECT_EQ(c->frenoDX, 2);
    EXPECT_TRUE(log("utility.log").contains("ERRORE LETTURA FRENO SINISTRO"));

    // Truck: left on board 1, right on board 2; the right board silent keeps frenoDX.
    board1.clearFaults();
    ASSERT_EQ(c->commutaCanali("2", "B"), "OK");
    board2.setFault('R', BoardFault::silence());
    EXPECT_FALSE(c->rilevaForzaFrenanteRulliAutocarro("1", "2"));
    EXPECT_NEAR(c->frenoSX, 310 * 9.81, unConteggio);
    EXPECT_EQ(c->frenoDX, 2);
    EXPECT_TRUE(log("utility.log").contains("ERRORE LETTURA FRENO DESTRO"));
    board2.clearFaults();
    EXPECT_TRUE(c->rilevaForzaFrenanteRulliAutocarro("1", "2"));
    EXPECT_NEAR(c->frenoDX, 295 * 9.81, unConteggio);
}

TEST_F(Pesatura, FaultyCellDataAndCalibrationGiveFiniteLoads)
{
    // A cell datum stored as 0, or a calibration point recorded twice, must not turn a
    // weighing or a brake reading into an infinite or undefined load: those values reach
    // the efficiencies, the reports and the exchange files.
    auto& s = line.scenario();
    s.set(pesoSX, 450);
    s.set(pesoDX, 470);
    s.set(frenoSX, 310);
    s.set(frenoDX, 295);
    struct Row {
        const char* caso;
        void (*guasta)(TconnectScheda&);
        bool senzaPesi;    // the weight cells have no scale: no load
        bool senzaFreni;   // the brake cells have no scale: no force
    };
    const Row rows[] = {
        {"weight sensitivity 0", [](TconnectScheda& c) { c.sensCellaPeso = 0; }, true, false},
        {"weight gain 0", [](TconnectScheda& c) { c.guadagnoADC_PESO = 0; }, true, false},
        {"weight supply 0", [](TconnectScheda& c) { c.tensioneCellaPeso = 0; }, true, false},
        {"brake sensitivity 0", [](TconnectScheda& c) { c.sensCellaFreno = 0; }, false, true},
        {"resolution 0", [](TconnectScheda& c) { c.NUMEROBIT = 0; }, true, true},
        {"points recorded twice",
         [](TconnectScheda& c) {
             for (int canale = 1; canale <= 4; ++canale) {
                 c.taratura[canale][1] = 100;   // P1, V1
                 c.taratura[canale][2] = 98;
                 c.taratura[canale][3] = 200;   // P2, V2: the same reading as point 1
                 c.taratura[canale][4] = 98;
             }
         },
         false, false},
    };
    const double unConteggio = kKgPesoPerCount * 9.81;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.caso);
        celleEsempio(*c);
        for (int canale = 1; canale <= 4; ++canale)
            for (int k = 1; k <= 20; ++k)
                c->taratura[canale][k] = 0;
        r.guasta(*c);
        c->tensioneIngresso = 1234;
        ASSERT_EQ(c->commutaCanali("1", "A"), "OK");
        EXPECT_TRUE(c->pesaturaEsternaRulli("1"));
        ASSERT_EQ(c->commutaCanali("1", "B"), "OK");
        EXPECT_TRUE(c->rilevaForzaFrenanteRulli("1"));
        for (const double v : {c->pesoSX, c->pesoDX, c->pesoTOT, c->frenoSX, c->frenoDX, c->tensioneIngresso})
            EXPECT_TRUE(std::isfinite(v)) << v;
        if (r.senzaPesi) {
            EXPECT_EQ(c->pesoSX, 0);
            EXPECT_EQ(c->pesoDX, 0);
        }
        if (r.senzaFreni) {
            EXPECT_EQ(c->frenoSX, 0);
            EXPECT_EQ(c->frenoDX, 0);
        }
        if (!r.senzaPesi && !r.senzaFreni) {
            // A segment without a slope scales the load by its end point's ratio.
            EXPECT_NEAR(c->pesoSX, 450 * 200.0 / 98 * 9.81, 3 * unConteggio);
            EXPECT_NEAR(c->pesoDX, 470 * 200.0 / 98 * 9.81, 3 * unConteggio);
        }
    }
}
