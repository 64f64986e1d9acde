// The engine's worker threads against the simulated plate electronics and pedal meter on
// pseudo-terminals, on the real clock: live reading and recording, the service, parking
// and single-axle tests with their notifications, the direct operations, and starting,
// stopping and deleting from the host thread while the worker reads.
#include "engine/pedalometro.h"
#include "engine/pstrfrenikvr.h"
#include "engine/vuviveddll.h"
#include "engine/vuvivedfreni.h"
#include "engine_support.h"
#include "messages.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A car, timed from the start of the wait for the vehicle (see entraDopoAttesa): rear axle
// on the rear plates at 600 ms, front axle on the front plates at 900 ms; braking from
// 1000 ms to a peak of 2000 N at 1400 ms, released by 1800 ms.
std::pair<int, int> auto_(int cell, qint64 ms)
{
    const bool rear = cell >= 3;
    const int peso = rear ? (ms >= 600 ? 3000 : 0) : (ms >= 900 ? 4000 : 0);
    int f = 0;
    if (ms >= 1000 && ms < 1400)
        f = static_cast<int>(2000 * (ms - 1000) / 400);
    else if (ms >= 1400 && ms < 1800)
        f = static_cast<int>(2000 * (1800 - ms) / 400);
    const int freno = cell == 1 ? f : cell == 2 ? f * 9 / 10 : cell == 3 ? f / 2 : f * 4 / 10;
    return {peso, freno};
}

ImpostazioniFrenata_PstrFreniKvr veloci()
{
    ImpostazioniFrenata_PstrFreniKvr s{};
    _ImpostazioniToDefault_PstrFreniKvr(&s);
    s.nLetturemin = 30;
    s.nLetturemax = 150;
    s.tdelayAzzeramento = 20;
    s.nTentativiAzzeramento = 2;
    s.maxerrordt = 1500;  // a loaded machine (sanitizers) may be late; only one test is about it
    return s;
}

class Prove : public ::testing::Test {
protected:
    // The plates stay empty until the engine waits for the vehicle (1008), then the car's
    // clock starts: a zeroing slowed by a loaded machine cannot swallow the rear trigger.
    bool entraDopoAttesa(std::pair<int, int> (*profilo)(int, qint64))
    {
        sim.plates().setProfile([](int, qint64) { return std::pair<int, int>{0, 0}; });
        if (!finestra.waitFor({1008, 1005, 1006, 1007}, 15000) || finestra.codes().back() != 1008)
            return false;
        sim.plates().setProfile(profilo);
        return true;
    }

    void SetUp() override
    {
        _SetPortMap_PstrFreniKvr(sim.portMap().constData());
        // The settings files with the devices' own defaults (read time-out 500 ms).
        vuvived::VuvivedFreni piastre;
        ASSERT_TRUE(piastre.porta.SaveToFile("Piastre.set"));
        vuvived::Pedalometro pedali;
        ASSERT_TRUE(pedali.porta.SaveToFile("Pedalometro.set"));
        _Allocate_PstrFreniKvr(&e);
        int mask = 0;
        _Open_PstrFreniKvr(e, 3, 4, 1, &mask);
        ASSERT_EQ(mask, 3);
    }
    void TearDown() override
    {
        parallelo([&] { _Delete_PstrFreniKvr(&e); });
    }

    CartellaProgramma cartella;
    SimHost sim;
    Finestra finestra;
    VuvivedDll* e = nullptr;
};

TEST_F(Prove, AServiceTestPostsItsNotificationsInOrder)
{
    const auto s = veloci();
    _StartProva_PstrFreniKvr(e, &finestra, &s);
    ASSERT_TRUE(entraDopoAttesa(auto_));
    ASSERT_TRUE(finestra.waitFor({1004, 1005, 1006, 1007}, 15000));
    ASSERT_EQ(finestra.codes(), (std::vector<int>{1002, 1008, 1003, 1004}));
    const FrenataRes& r = finestra.last(1004)->risultati;
    // The triggers are live readings: 300 ms apart give about 25.2 km/h over 2.1 m (the
    // exact figure is the twin's test); a slow machine widens the spread.
    EXPECT_NEAR(r.tTrigger, 300.0f, 120.0f);
    EXPECT_NEAR(r.velocita, 2.1f * 3600.0f / r.tTrigger, 0.01f);
    EXPECT_NEAR(r.forzaMax[0], 2000, 300);
    EXPECT_EQ(r.pesoSt[0], 4000);
    // The copy in the notification is the engine's result block.
    EXPECT_EQ(std::memcmp(&r, _GetFrenataRes_PstrFreniKvr(e, nullptr), sizeof r), 0);
    EXPECT_GT(_GetNData_PstrFreniKvr(e, nullptr), 30);
}

TEST_F(Prove, AStopWhileWaitingForTheVehicleEndsWith1006)
{
    const auto s = veloci();
    _StartProva_PstrFreniKvr(e, &finestra, &s);
    ASSERT_TRUE(finestra.waitFor({1008}, 10000));
    finestra.pump(50);
    _Stop_PstrFreniKvr(e);
    ASSERT_TRUE(finestra.waitFor({1006}, 5000));
    EXPECT_EQ(finestra.codes(), (std::vector<int>{1002, 1008, 1006}));
}

// The wait for the vehicle reads the cells as the line answers, not once per sampling
// period: with a period of 200 ms and the front axle 300 ms behind the rear one, the
// entry time comes out within a few milliseconds of 300 (a poll paced at 200 ms would
// give 200 or 400), and the speed is 25.2 km/h over 2.1 m.
TEST_F(Prove, TheEntrySpeedKeepsTheResolutionOfTheTickCount)
{
    auto s = veloci();
    s.dt = 200;
    std::vector<float> tempi;
    for (int passaggio = 0; passaggio < 3; ++passaggio) {
        SCOPED_TRACE(passaggio);
        finestra.notes.clear();
        _StartProva_PstrFreniKvr(e, &finestra, &s);
        ASSERT_TRUE(entraDopoAttesa([](int cell, qint64 ms) {
            const int da = cell >= 3 ? 200 : 500;
            return std::pair<int, int>{ms >= da ? 4000 : 0, 0};
        }));
        ASSERT_TRUE(finestra.waitFor({1003, 1005, 1006}, 10000));
        _Stop_PstrFreniKvr(e);
        ASSERT_TRUE(finestra.waitFor({1006}, 5000));
        ASSERT_EQ(finestra.codes(), (std::vector<int>{1002, 1008, 1003, 1006}));
        const FrenataRes* r = _GetFrenataRes_PstrFreniKvr(e, nullptr);
        EXPECT_NEAR(r->velocita, 2.1f * 3600.0f / r->tTrigger, 0.01f);
        tempi.push_back(r->tTrigger);
    }
    // The middle of three passages: a loaded machine may delay one reading now and then.
    std::sort(tempi.begin(), tempi.end());
    EXPECT_NEAR(tempi[1], 300.0f, 40.0f);
    EXPECT_NEAR(2.1f * 3600.0f / 300.0f, 25.2f, 0.001f);
}

// A line on which every reading fails at once (here: the rear cells answer from another
// address) gets one pair of readings per sampling period, the processor idle in between,
// instead of a loop that spins as fast as the replies come back.
TEST_F(Prove, ADeadLineIsReadOncePerSamplingPeriod)
{
    auto s = veloci();
    s.dt = 50;
    _StartProva_PstrFreniKvr(e, &finestra, &s);
    ASSERT_TRUE(finestra.waitFor({1008}, 10000));
    sim.plates().fault(3).wrongAddress = 1;
    sim.plates().fault(4).wrongAddress = 1;
    finestra.pump(100);
    const int prima = sim.plates().requests('P');
    QElapsedTimer t;
    t.start();
    finestra.pump(1000);
    const auto letture = sim.plates().requests('P') - prima;
    const auto periodi = static_cast<int>(t.elapsed() / s.dt);
    EXPECT_LE(letture, 2 * (periodi + 2));
    EXPECT_GE(letture, periodi / 2);  // a slow machine may lose some
    _Stop_PstrFreniKvr(e);
    ASSERT_TRUE(finestra.waitFor({1006}, 5000));
    EXPECT_EQ(finestra.codes(), (std::vector<int>{1002, 1008, 1006}));
}

// The worker and the pedal meter's reader are the framework's background operations on
// their object; a thread the system does not start is reported with the framework's box
// and leaves the engine idle, so that the next start works.
TEST_F(Prove, TheWorkersAreBackgroundOperationsAndAFailedStartIsReported)
{
    EXPECT_EQ(e->operazione.GetOggetto(), e);
    EXPECT_EQ(e->pedalometro.reader.GetOggetto(), &e->pedalometro);
    {
        MessageCapture messages;
        e->operazione.SetStackSize(1);  // a stack no system gives a thread
        e->pedalometro.reader.SetStackSize(1);
        _StartRead_PstrFreniKvr(e, &finestra);
        EXPECT_EQ(messages.texts(), (std::vector<std::string>(2, "Threadkvr::StartTread() - ::CreateThread() Fallito")));
        EXPECT_FALSE(e->operazione.IsRunning());
        EXPECT_FALSE(e->pedalometro.reader.IsRunning());
        EXPECT_EQ(e->bFermo.load(), 1);
        EXPECT_TRUE(e->pedalometro.Fermo());
        finestra.pump(50);
        EXPECT_TRUE(finestra.notes.empty());
    }
    e->operazione.SetStackSize(0);
    e->pedalometro.reader.SetStackSize(0);
    sim.plates().setCell(1, 1000, 10);
    _StartRead_PstrFreniKvr(e, &finestra);
    EXPECT_TRUE(e->operazione.IsRunning());
    EXPECT_TRUE(e->pedalometro.reader.IsRunning());
    ASSERT_TRUE(finestra.waitFor({1001}, 5000));
    _Stop_PstrFreniKvr(e);
    int n = 0;
    parallelo([&] { _GetNData_PstrFreniKvr(e, &n); });  // waits for the stopped worker
    EXPECT_FALSE(e->operazione.IsRunning());
}

TEST_F(Prove, ASilentCellAtZeroingEndsWith1007)
{
    sim.plates().fault(2).silent = true;
    const auto s = veloci();
    _StartProva_PstrFreniKvr(e, &finestra, &s);
    ASSERT_TRUE(finestra.waitFor({1007, 1008}, 15000));
    finestra.pump(20);
    EXPECT_EQ(finestra.codes(), (std::vector<int>{1002, 1007}));
}

// A stop during the zeroing ends the test at once as stopped: no wait for the remaining
// tries and pauses, and no zeroing error for cells that were never given their tries.
TEST_F(Prove, AStopDuringTheZeroingEndsWith1006)
{
    sim.plates().fault(4).noZ2 = true;  // cell 4 is never zeroed: the pauses are taken
    auto s = veloci();
    s.nTentativiAzzeramento = 3;
    s.tdelayAzzeramento = 5000;
    _StartProva_PstrFreniKvr(e, &finestra, &s);
    ASSERT_TRUE(finestra.waitFor({1002}, 5000));
    finestra.pump(300);
    QElapsedTimer t;
    t.start();
    _Stop_PstrFreniKvr(e);
    ASSERT_TRUE(finestra.waitFor({1006, 1007, 1008}, 8000));
    EXPECT_LT(t.elapsed(), 2000);
    finestra.pump(50);
    EXPECT_EQ(finestra.codes(), (std::vector<int>{1002, 1006}));
    EXPECT_EQ(e->bFermo.load(), 1);
}

// Opening the ports again while a test waits for the vehicle stops the test (1006) and
// opens them once it has ended; the next test runs on the reopened lines.
TEST_F(Prove, AnOpeningWhileATestRunsStopsItAndOpensThePorts)
{
    const auto s = veloci();
    _StartProva_PstrFreniKvr(e, &finestra, &s);
    ASSERT_TRUE(finestra.waitFor({1008}, 10000));
    int mask = -1;
    EXPECT_EQ(parallelo([&] { return _Open_PstrFreniKvr(e, 3, 4, 1, &mask); }), 3);
    EXPECT_EQ(mask, 3);
    ASSERT_TRUE(finestra.waitFor({1006}, 5000));
    EXPECT_EQ(finestra.codes(), (std::vector<int>{1002, 1008, 1006}));
    finestra.notes.clear();
    _StartProva_PstrFreniKvr(e, &finestra, &s);
    ASSERT_TRUE(entraDopoAttesa(auto_));
    ASSERT_TRUE(finestra.waitFor({1004, 1005, 1006, 1007}, 15000));
    EXPECT_EQ(finestra.codes(), (std::vector<int>{1002, 1008, 1003, 1004}));
}

TEST_F(Prove, ACellSilentDuringSamplingEndsWith1005)
{
    // A cell that stays silent for its read time-out (500 ms) makes the next sample later
    // than maxerrordt (200 ms).
    auto s = veloci();
    s.maxerrordt = 200;
    _StartProva_PstrFreniKvr(e, &finestra, &s);
    ASSERT_TRUE(entraDopoAttesa(auto_));
    ASSERT_TRUE(finestra.waitFor({1003}, 10000));
    sim.plates().fault(4).silent = true;
    ASSERT_TRUE(finestra.waitFor({1004, 1005, 1006}, 10000));
    EXPECT_EQ(finestra.codesWithout(0).back(), 1005);
}

TEST_F(Prove, AParkingTestComputesNoFrontImbalanceInTheThread)
{
    auto s = veloci();
    s.blglog = 1;
    s.bScriviFrenataTXT = 1;
    _StartProvaStazionamento_PstrFreniKvr(e, &finestra, &s);
    ASSERT_TRUE(entraDopoAttesa(auto_));
    ASSERT_TRUE(finestra.waitFor({1004, 1005, 1006, 1007}, 15000));
    ASSERT_EQ(finestra.codes().back(), 1004);
    EXPECT_EQ(finestra.last(1004)->risultati.dissAnt, 0.0f);
    EXPECT_GT(finestra.last(1004)->risultati.forzaMax[1], 0);
    // The raw log holds the read-cell replies of the sampling (10 bytes each), Frenata.txt
    // one line per sample.
    const int n = _GetNData_PstrFreniKvr(e, nullptr);
    EXPECT_EQ(QFileInfo(cartella.file("RecLog.blg")).size(), 4 * 10 * n);
    QFile f(cartella.file("Frenata.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().count('\n'), n);
}

// A start while the test runs starts no second thread and replaces the engine's settings
// copy: the running test took its settings when it started, and reads only the vehicle
// mass, Frenata.txt and the rear-imbalance correction's factor and passes again when it
// reaches the analysis.
TEST_F(Prove, AStartWhileRunningReplacesTheSettingsAndStartsNoSecondThread)
{
    auto s = veloci();
    s.bAutoMassa = 0;
    _StartProva_PstrFreniKvr(e, &finestra, &s);
    sim.plates().setProfile([](int, qint64) { return std::pair<int, int>{0, 0}; });
    ASSERT_TRUE(finestra.waitFor({1008, 1005, 1006, 1007}, 15000));
    ASSERT_EQ(finestra.codes().back(), 1008);
    auto t = s;
    t.dlmetri = 4.2f;         // read at the start: the running test keeps 2.1
    t.MassaVeicolo = 2000.0f; // read at the analysis: the second call's
    t.bScriviFrenataTXT = 1;
    _StartProva_PstrFreniKvr(e, &finestra, &t);
    sim.plates().setProfile(auto_);
    ASSERT_TRUE(finestra.waitFor({1004, 1005, 1006, 1007}, 15000));
    finestra.pump(50);
    ASSERT_EQ(finestra.codes(), (std::vector<int>{1002, 1008, 1003, 1004}));
    const FrenataRes& r = finestra.last(1004)->risultati;
    EXPECT_NEAR(r.velocita, 2.1f * 3600.0f / r.tTrigger, 0.01f);
    EXPECT_EQ(r.massa, 2000.0f);
    EXPECT_TRUE(QFileInfo::exists(cartella.file("Frenata.txt")));
}

// One axle on the front plates from the start of the wait for the vehicle: a braking of
// 800 N (below MinFrenoAmmissibile), released, then one that rises to 2400 N, holds it for
// 100 ms and is released.
std::pair<int, int> asse(int cell, qint64 ms)
{
    const int peso = cell <= 2 ? 3000 : 0;
    int f = 0;
    if (ms >= 200 && ms < 400)
        f = static_cast<int>(800 * (ms < 300 ? ms - 200 : 400 - ms) / 100);
    else if (ms >= 600 && ms < 800)
        f = static_cast<int>(2400 * (ms - 600) / 200);
    else if (ms >= 800 && ms < 900)
        f = 2400;
    else if (ms >= 900 && ms < 1100)
        f = static_cast<int>(2400 * (1100 - ms) / 200);
    return {peso, cell == 2 ? f * 9 / 10 : (cell <= 2 ? f : 0)};
}

TEST_F(Prove, SingleAxleDropsAWeakBrakingAndLeavesTheOtherCellsAtMinusOne)
{
    const auto s = veloci();
    _StartProvaMonoAsse_PstrFreniKvr(e, &finestra, &s, 1);
    ASSERT_TRUE(entraDopoAttesa(asse));
    ASSERT_TRUE(finestra.waitFor({1004, 1005, 1006, 1007}, 15000));
    ASSERT_EQ(finestra.codes(), (std::vector<int>{1002, 1008, 1003, 1004}));
    const FrenataRes& r = finestra.last(1004)->risultati;
    EXPECT_NEAR(r.forzaMax[0], 2400, 100);
    EXPECT_EQ(r.forzaMax[2], -1);
    EXPECT_EQ(r.pesoSt[3], -1);
    EXPECT_EQ(r.pesoDin[3], -1);
    EXPECT_EQ(r.velocita, -1.0f);
    EXPECT_EQ(r.tTrigger, 0.0f);
}

// A cell whose readings fail during sampling repeats its last reading, and the brake
// coefficient scales that reading once: the recorded force stays where it was instead of
// doubling with every failed reading. Cell 2 brakes with a steady 1000 N whenever its
// plate is loaded; its replies turn bad 100 ms after 1003.
TEST_F(Prove, AFailedReadingRepeatsTheLastForceScaledOnceByTheCoefficient)
{
    struct Caso {
        const char* nome;
        bool monoAsse;
        std::pair<int, int> (*profilo)(int, qint64);
    };
    const Caso casi[] = {
        {"service test", false,
         [](int cell, qint64 ms) {
             auto v = auto_(cell, ms);
             if (cell == 2 && v.first > 0)
                 v.second = 1000;
             return v;
         }},
        {"front single-axle test", true,
         [](int cell, qint64 ms) {
             auto v = asse(cell, ms);
             if (cell == 2)
                 v.second = 1000;
             return v;
         }},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        sim.plates().clearFaults();
        finestra.notes.clear();
        auto s = veloci();
        s.CoeffForzaFreno = 2.0f;
        s.bCorreggi = 0;
        if (caso.monoAsse)
            _StartProvaMonoAsse_PstrFreniKvr(e, &finestra, &s, 1);
        else
            _StartProva_PstrFreniKvr(e, &finestra, &s);
        ASSERT_TRUE(entraDopoAttesa(caso.profilo));
        ASSERT_TRUE(finestra.waitFor({1003, 1005, 1006}, 15000));
        finestra.pump(100);
        sim.plates().fault(2).badChecksum = true;
        ASSERT_TRUE(finestra.waitFor({1004, 1005, 1006, 1007}, 15000));
        ASSERT_EQ(finestra.codes().back(), 1004);
        const int n = _GetNData_PstrFreniKvr(e, nullptr);
        ASSERT_GT(n, 0);
        for (int i = 0; i < n; ++i) {
            CellInfo c{};
            _ReadData_PstrFreniKvr(e, i, &c);
            ASSERT_EQ(c.a[1], 2000) << "sample " << i;
        }
    }
}

TEST_F(Prove, LiveReadingAndRecording)
{
    sim.plates().setCell(1, 1000, 10);
    sim.plates().setCell(4, 4000, 40);
    sim.pedal().setDialect(benchsim::VuvivedPedal::Dialect::Binary);
    sim.pedal().setPedals(123, 45);
    sim.pedal().startReadings(10);
    _StartRead_PstrFreniKvr(e, &finestra);
    ASSERT_TRUE(finestra.waitFor({1001}, 5000));
    finestra.pump(100);
    _Stop_PstrFreniKvr(e);
    const auto* n = finestra.last(1001);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->lettura.cella[0].peso, 1000);
    EXPECT_EQ(n->lettura.cella[3].freno, 40);

    finestra.notes.clear();
    _StartReadAndRecord_PstrFreniKvr(e, &finestra);
    finestra.pump(300);
    _Stop_PstrFreniKvr(e);
    // Right after the stop: the data exports wait for the stopped worker to end.
    int count = 0;
    parallelo([&] { _GetNData_PstrFreniKvr(e, &count); });
    EXPECT_GT(count, 5);  // about 30 at 10 ms; fewer on a slow machine
    EXPECT_LT(count, 40);
    CellInfo c{};
    _ReadData_PstrFreniKvr(e, count - 1, &c);
    EXPECT_EQ(c.p[3], 4000) << count << " " << c.p[0] << " " << c.a[3] << " t " << c.t;
    EXPECT_EQ(c.pdl1, 123);
    // Paced from the start: sample k is never taken before k x 10 ms.
    for (int k = 0; k < count; ++k) {
        _ReadData_PstrFreniKvr(e, k, &c);
        EXPECT_GE(c.t, static_cast<uint32_t>(k * 10));
    }
    QFile f(cartella.file("Lettura.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    EXPECT_EQ(lines.size() - 1, count);
    // One line a sample with its weights and brakes (the first sample's, whatever a slow
    // machine let it read).
    _ReadData_PstrFreniKvr(e, 0, &c);
    const QByteArray pesi = QString::asprintf("| %6d %6d %6d %6d |", c.p[0], c.p[1], c.p[2], c.p[3]).toLatin1();
    EXPECT_TRUE(lines[0].startsWith("     1 |"));
    EXPECT_TRUE(lines[0].contains(pesi)) << lines[0].constData();
    EXPECT_TRUE(lines[0].endsWith("|\r"));
}

TEST_F(Prove, DirectOperations)
{
    sim.plates().setCell(2, 777, -12);
    sim.plates().fault(4).noZ2 = true;
    int w = 0, b = 0, ok = 0;
    parallelo([&] { _DirectReadCella_PstrFreniKvr(e, 2, &w, &b, &ok); });
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(w, 777);
    EXPECT_EQ(b, -12);
    parallelo([&] { _DirectReadCella_PstrFreniKvr(e, 9, &w, &b, &ok); });
    EXPECT_EQ(ok, 0);
    int mask = 0;
    EXPECT_EQ(parallelo([&] { return _Azzeramento_PstrFreniKvr(e, &mask, 3, 10); }), 7);
    EXPECT_EQ(mask, 7);
    int zeroings = 0;
    zeroings = sim.plates().zeroings(1);
    EXPECT_EQ(zeroings, 3);  // every try zeroes every cell again
    EXPECT_EQ(_Azzeramento_PstrFreniKvr(e, &mask, 0, 10), 0);

    // Exit wait: one cell above its limit until the time-out; then all below twice.
    int out = -1;
    EXPECT_EQ(parallelo([&] { return _AttesaUscita_PstrFreniKvr(e, &out, 500, 500, 500, 500, 10, 150); }), 0);
    sim.plates().setCell(2, 100, 0);
    EXPECT_EQ(parallelo([&] { return _AttesaUscita_PstrFreniKvr(e, &out, 500, 500, 500, 500, 10, 1000); }), 1);
    int requests = 0;
    requests = sim.plates().requests('P');
    EXPECT_GE(requests, 8);  // two series of four readings at least
}

TEST_F(Prove, StartStopAndDeleteWhileTheWorkerReads)
{
    sim.plates().setCell(1, 1000, 10);
    parallelo([&] {
    for (int i = 0; i < 100; ++i) {
        VuvivedDll* f = nullptr;
        _Allocate_PstrFreniKvr(&f);
        int mask = 0;
        _Open_PstrFreniKvr(f, 3, 4, i % 2 ? 2 : 1, &mask);
        _StartRead_PstrFreniKvr(f, &finestra);
        if (i % 3 == 0)
            QThread::usleep(2000);
        if (i % 2)
            _Stop_PstrFreniKvr(f);
        _StartReadAndRecord_PstrFreniKvr(f, &finestra);
        _Delete_PstrFreniKvr(&f);
        EXPECT_EQ(f, nullptr);
    }
    });
    QCoreApplication::processEvents();
}

TEST_F(Prove, DeleteOfARunningTestReturnsWithinOneReadTimeOut)
{
    sim.plates().fault(3).silent = true;
    const auto s = veloci();
    _StartProva_PstrFreniKvr(e, &finestra, &s);
    // The worker has begun (1002) and reads for the zeroing, plate 3 silent. A worker killed
    // before its first notification posts none, so the delete waits for it.
    ASSERT_TRUE(finestra.waitFor({1002}, 10000));
    finestra.pump(100);
    QElapsedTimer t;
    t.start();
    parallelo([&] { _Delete_PstrFreniKvr(&e); });
    EXPECT_LT(t.elapsed(), 500);
    // Killed, the worker posts nothing more (no 1007 for the zeroing it was in).
    finestra.pump(100);
    EXPECT_EQ(finestra.codes(), std::vector<int>{1002});
}

} // namespace

namespace {

TEST(Apertura, APortNumberOutsideOneTo255OpensTheStoredPort)
{
    CartellaProgramma cartella;
    SimHost sim;
    _SetPortMap_PstrFreniKvr(sim.portMap().constData());
    vuvived::VuvivedFreni piastre;
    piastre.porta.portNumber = 3;
    ASSERT_TRUE(piastre.porta.SaveToFile("Piastre.set"));
    vuvived::Pedalometro pedali;
    pedali.porta.portNumber = 4;
    ASSERT_TRUE(pedali.porta.SaveToFile("Pedalometro.set"));
    for (int porta : {0, 256, 300}) {
        VuvivedDll* e = nullptr;
        _Allocate_PstrFreniKvr(&e);
        int mask = 0;
        EXPECT_EQ(_Open_PstrFreniKvr(e, porta, porta, 1, &mask), 3) << porta;
        parallelo([&] { _Delete_PstrFreniKvr(&e); });
    }
    // _Create opens both and starts the pedal meter's reader; an opening afterwards does
    // not stop that reader, which goes on reading the reopened line.
    sim.pedal().setDialect(benchsim::VuvivedPedal::Dialect::Binary);
    sim.pedal().setPedals(123, 45);
    sim.pedal().startReadings(10);
    VuvivedDll* e = nullptr;
    EXPECT_EQ(_Create_PstrFreniKvr(&e, 0, 1), 3);
    EXPECT_TRUE(attendi([&] { return _DirectReadPedalometri_PstrFreniKvr(e, nullptr, nullptr) == 45; }));
    int mask = 0;
    EXPECT_EQ(parallelo([&] { return _Open_PstrFreniKvr(e, 0, 0, 1, &mask); }), 3);
    sim.pedal().setPedals(321, 54);
    EXPECT_TRUE(attendi([&] { return _DirectReadPedalometri_PstrFreniKvr(e, nullptr, nullptr) == 54; }));
    parallelo([&] { _Delete_PstrFreniKvr(&e); });
}

// A settings file that opens is read, even when it is not exactly one block: a longer
// one gives its first block, and no settings dialog is shown for it.
TEST(Apertura, ASettingsFileLongerThanOneBlockIsReadWithoutTheDialog)
{
    CartellaProgramma cartella;
    SimHost sim;
    _SetPortMap_PstrFreniKvr(sim.portMap().constData());
    static std::atomic<int> dialoghi{0};
    const auto hook = _SetSerialDialogHook_PstrFreniKvr([](const char*, unsigned char*) {
        ++dialoghi;
        return PSTR_DIALOGO_ANNULLATO;
    });
    vuvived::VuvivedFreni piastre;
    piastre.porta.portNumber = 3;
    ASSERT_TRUE(piastre.porta.SaveToFile("Piastre.set"));
    vuvived::Pedalometro pedali;
    pedali.porta.portNumber = 4;
    ASSERT_TRUE(pedali.porta.SaveToFile("Pedalometro.set"));
    for (const char* nome : {"Piastre.set", "Pedalometro.set"}) {
        QFile f(cartella.file(nome));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("\r\n\r\n");
    }
    VuvivedDll* e = nullptr;
    _Allocate_PstrFreniKvr(&e);
    int mask = 0;
    EXPECT_EQ(_Open_PstrFreniKvr(e, 0, 0, 1, &mask), 3);
    EXPECT_EQ(dialoghi.load(), 0);
    EXPECT_EQ(QFileInfo(cartella.file("Pedalometro.set")).size(), 60);  // not written anew
    parallelo([&] { _Delete_PstrFreniKvr(&e); });
    _SetSerialDialogHook_PstrFreniKvr(hook);
}

} // namespace
