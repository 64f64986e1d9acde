// Figures of the plate engine against the simulated plate electronics and pedal meter on
// pseudo-terminals, on the real clock:
//   - lateness of the service test's samples at dt 10 ms (t[k] - k * dt, histogram);
//   - CPU share of the worker thread during that test, and of an idle pedal reader;
//   - latency from _Stop_PstrFreniKvr to notification 1006 (test waiting for the vehicle);
//   - _AnalisiFrenataByUser_PstrFreniKvr on 5000 samples;
//   - CPU share of the worker thread and readings per second while the service test waits
//     for a vehicle that never comes, and the entry time and speed of a passage whose front
//     axle reaches the plates a known time after the rear (the error against it), at the
//     default sampling period and at 100 ms.
//   vuvivedbench [samples of the service test]   (default 600)
#include "benchsim/plateelectronics.h"
#include "benchsim/serialdevice.h"
#include "benchsim/vuvivedpedal.h"
#include "engine/pedalometro.h"
#include "engine/pstrfrenikvr.h"
#include "engine/pstrnotify.h"
#include "engine/vuvivedfreni.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class Finestra : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() != PstrNotifyEvent::eventType())
            return QObject::event(e);
        codes.push_back(static_cast<PstrNotifyEvent*>(e)->code());
        when.push_back(std::chrono::steady_clock::now());
        if (loop_ && codes.back() == awaited_)
            loop_->quit();
        return true;
    }
    // The same, blocked in the event loop: the simulator on this thread answers at once.
    bool attendi(int code, int ms)
    {
        if (std::find(codes.begin(), codes.end(), code) != codes.end())
            return true;
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop_ = &loop;
        awaited_ = code;
        loop.exec();
        loop_ = nullptr;
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    }
    bool waitFor(int code, int ms, const std::function<void()>& each = {})
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (std::find(codes.begin(), codes.end(), code) != codes.end())
                return true;
            if (each)
                each();
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }
    std::vector<int> codes;
    std::vector<std::chrono::steady_clock::time_point> when;

private:
    QEventLoop* loop_ = nullptr;
    int awaited_ = 0;
};

// Runs the event loop for ms milliseconds (idle between events).
void attendiMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// CPU seconds of the process's threads with the given name: their run time in
// nanoseconds (schedstat) where the kernel keeps it, else their user and system ticks.
double cpuOfThreads(const std::string& name)
{
    double total = 0;
    DIR* d = opendir("/proc/self/task");
    if (!d)
        return 0;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        const std::string base = std::string("/proc/self/task/") + e->d_name;
        std::ifstream comm(base + "/comm");
        std::string n;
        std::getline(comm, n);
        if (n != name)
            continue;
        std::ifstream sched(base + "/schedstat");
        double ns = 0;
        if (sched >> ns) {
            total += ns / 1e9;
            continue;
        }
        std::ifstream stat(base + "/stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        std::istringstream rest(line.substr(close + 2));
        std::string field;
        std::vector<std::string> f;
        while (rest >> field)
            f.push_back(field);
        if (f.size() > 12)
            total += (std::stod(f[11]) + std::stod(f[12])) / tick;
    }
    closedir(d);
    return total;
}

void pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int campioni = argc > 1 ? std::max(100, std::atoi(argv[1])) : 600;
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    _Inizializza_PstrFreniKvr(0);

    benchsim::PlateElectronics plates;
    benchsim::VuvivedPedal pedal;
    benchsim::PtyLine platesLine(plates);
    benchsim::PtyLine pedalLine(pedal);
    const QByteArray map = ("COM3=" + platesLine.devicePath() + ",COM4=" + pedalLine.devicePath()).toLocal8Bit();
    _SetPortMap_PstrFreniKvr(map.constData());
    {
        vuvived::VuvivedFreni f;
        f.porta.SaveToFile("Piastre.set");
        vuvived::Pedalometro p;
        p.porta.SaveToFile("Pedalometro.set");
    }

    // 1. The service test: vehicle on the plates at once, a braking held for the run.
    const int durata = campioni * 10;
    plates.setProfile([durata](int cell, qint64 ms) {
        const int peso = cell >= 3 ? 3000 : (ms >= 300 ? 4000 : 0);
        const int freno = ms >= 400 && ms < durata + 300 ? 1500 : 0;
        return std::pair<int, int>{peso, freno};
    });
    pedal.setDialect(benchsim::VuvivedPedal::Dialect::Binary);
    pedal.setPedals(100, 0);
    pedal.startReadings(20);
    VuvivedDll* e = nullptr;
    _Allocate_PstrFreniKvr(&e);
    int mask = 0;
    _Open_PstrFreniKvr(e, 3, 4, 1, &mask);
    ImpostazioniFrenata_PstrFreniKvr s{};
    _ImpostazioniToDefault_PstrFreniKvr(&s);
    s.nLetturemin = campioni;
    s.nLetturemax = campioni;
    s.nTentativiAzzeramento = 1;
    Finestra finestra;
    QElapsedTimer wall;
    wall.start();
    _StartProva_PstrFreniKvr(e, &finestra, &s);
    // The worker's CPU, read while it runs (an ended thread leaves /proc).
    double cpuLavoro = 0;
    QElapsedTimer letto;
    letto.start();
    const auto misura = [&] {
        if (letto.elapsed() >= 50) {
            cpuLavoro = std::max(cpuLavoro, cpuOfThreads("vuvived-lavoro"));
            letto.restart();
        }
    };
    if (!finestra.waitFor(1004, durata + 10000, misura)) {
        std::printf("the service test did not complete (notifications:");
        for (int c : finestra.codes)
            std::printf(" %d", c);
        std::printf(")\n");
    } else {
        const double wallS = wall.nsecsElapsed() / 1e9;
        int n = 0;
        CellInfo* dati = nullptr;
        _GetCellInfo_PstrFreniKvr(e, &n, &dati);
        std::map<int, int> istogramma;
        int peggiore = 0;
        for (int k = 0; k < n; ++k) {
            const int ritardo = static_cast<int>(dati[k].t) - k * s.dt;
            peggiore = std::max(peggiore, ritardo);
            istogramma[std::min(ritardo, 10)]++;
        }
        std::printf("service test: %d samples at dt %d ms, mask %d\n", n, s.dt, mask);
        std::printf("  lateness t[k] - k*dt (ms): ");
        for (auto [ms, count] : istogramma)
            std::printf("%s%d: %d  ", ms == 10 ? ">=" : "", ms, count);
        std::printf("\n  worst lateness %d ms\n", peggiore);
        std::printf("  worker CPU %.2f s over %.2f s wall (%.1f %% of a core)\n", cpuLavoro, wallS,
                    100.0 * cpuLavoro / wallS);
    }

    // 2. The idle pedal reader: a text meter that stays silent.
    {
        pedal.stopReadings();
        vuvived::Pedalometro idle;
        idle.Apri(4);
        const double c0 = cpuOfThreads("vuvived-pedali");
        idle.Avvia(1);
        pump(3000);
        const double c1 = cpuOfThreads("vuvived-pedali");
        idle.Chiudi();
        std::printf("idle pedal reader: %.3f s CPU over 3 s (%.2f %% of a core)\n", c1 - c0, 100.0 * (c1 - c0) / 3.0);
    }

    // 3. _Stop -> 1006 while the test waits for the vehicle.
    plates.setProfile([](int, qint64) { return std::pair<int, int>{0, 0}; });
    std::vector<double> latenze;
    for (int i = 0; i < 20; ++i) {
        Finestra f;
        _StartProva_PstrFreniKvr(e, &f, &s);
        if (!f.waitFor(1008, 3000))
            continue;
        pump(30);
        const auto t0 = std::chrono::steady_clock::now();
        _Stop_PstrFreniKvr(e);
        if (!f.waitFor(1006, 3000))
            continue;
        const auto it = std::find(f.codes.begin(), f.codes.end(), 1006);
        latenze.push_back(std::chrono::duration<double, std::milli>(f.when[static_cast<size_t>(it - f.codes.begin())] - t0).count());
    }
    std::sort(latenze.begin(), latenze.end());
    if (!latenze.empty())
        std::printf("_Stop -> 1006 (%zu runs): min %.2f ms, median %.2f ms, max %.2f ms\n", latenze.size(),
                    latenze.front(), latenze[latenze.size() / 2], latenze.back());

    // 4. The analysis by user method on 5000 samples.
    const int m = 5000;
    _SetInDataNumber_PstrFreniKvr(e, m);
    const int ripetizioni = 50;
    double totale = 0;
    for (int r = 0; r < ripetizioni; ++r) {
        for (int i = 0; i < m; ++i) {
            const int front = i >= 1000 ? 4000 : 0;
            const int f = i >= 1200 && i < 2200 ? 2000 * std::min(i - 1200, 2200 - i) / 500 : 0;
            _SetInDataSingles_PstrFreniKvr(e, i, front, front, 3000, 3000, f, f * 9 / 10, f / 2, f * 4 / 10, 0, 0, i * 5);
        }
        AnalisiFrenataRec rec{};
        const auto t0 = std::chrono::steady_clock::now();
        _AnalisiFrenataByUser_PstrFreniKvr(e, &rec, nullptr);
        totale += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    std::printf("_AnalisiFrenataByUser on %d samples: %.3f ms per call (mean of %d)\n", m, totale / ripetizioni,
                ripetizioni);

    // 5. The wait for a vehicle that never comes: the worker's CPU and the readings.
    {
        plates.setProfile([](int, qint64) { return std::pair<int, int>{0, 0}; });
        Finestra f;
        _StartProva_PstrFreniKvr(e, &f, &s);
        if (f.attendi(1008, 3000)) {
            attendiMs(200);
            // Five windows of two seconds: on a shared machine the least loaded one shows
            // the wait's own cost best; the whole span is given too.
            const int finestre = 5, attesaMs = 2000;
            std::vector<double> quote;
            double cpu = 0, secondi = 0;
            int letture = 0;
            for (int k = 0; k < finestre; ++k) {
                const double c0 = cpuOfThreads("vuvived-lavoro");
                const int r0 = plates.requests('P');
                QElapsedTimer t;
                t.start();
                attendiMs(attesaMs);
                const double c1 = cpuOfThreads("vuvived-lavoro");
                const double w = t.nsecsElapsed() / 1e9;
                quote.push_back(100.0 * (c1 - c0) / w);
                cpu += c1 - c0;
                secondi += w;
                letture += plates.requests('P') - r0;
            }
            std::sort(quote.begin(), quote.end());
            std::printf("waiting for a vehicle (dt %d ms): worker CPU %.3f s over %.2f s (%.2f %% of a core; "
                        "%d windows of %d s: least %.2f %%, median %.2f %%), %.0f readings a second\n",
                        s.dt, cpu, secondi, 100.0 * cpu / secondi, finestre, attesaMs / 1000, quote.front(),
                        quote[quote.size() / 2], letture / secondi);
        }
        _Stop_PstrFreniKvr(e);
        f.attendi(1006, 3000);
    }

    // 6. The entry: the rear cells see the vehicle 200 ms after the start of the profile,
    // the front cells `passaggio` ms later; tTrigger against that, and the speed. With the
    // default sampling period and a long one: the error must not grow with the period.
    for (const int dt : {s.dt, 100}) {
        constexpr int passaggio = 300;
        s.dt = dt;
        std::vector<double> errori;
        float velocita = 0;
        for (int i = 0; i < 10; ++i) {
            Finestra f;
            plates.setProfile([](int, qint64) { return std::pair<int, int>{0, 0}; });
            _StartProva_PstrFreniKvr(e, &f, &s);
            if (!f.attendi(1008, 3000))
                continue;
            // Started from the loop of this thread, as the simulator answers from it.
            plates.setProfile([](int cell, qint64 ms) {
                const int da = cell >= 3 ? 200 : 200 + passaggio;
                return std::pair<int, int>{ms >= da ? 4000 : 0, 0};
            });
            const bool entrato = f.attendi(1003, 3000);
            _Stop_PstrFreniKvr(e);
            f.attendi(1006, 3000);
            if (!entrato)
                continue;
            FrenataRes* r = _GetFrenataRes_PstrFreniKvr(e, nullptr);
            if (!r)
                continue;
            errori.push_back(r->tTrigger - passaggio);
            velocita = r->velocita;
        }
        std::sort(errori.begin(), errori.end());
        if (!errori.empty())
            std::printf("entry over %d ms (%zu passages, dt %d ms): tTrigger error min %+.0f ms, median %+.0f ms, "
                        "max %+.0f ms; last speed %.2f km/h (exact %.2f km/h)\n",
                        passaggio, errori.size(), s.dt, errori.front(), errori[errori.size() / 2], errori.back(),
                        velocita, s.dlmetri * 3600.0 / passaggio);
    }
    _Delete_PstrFreniKvr(&e);
    return 0;
}
