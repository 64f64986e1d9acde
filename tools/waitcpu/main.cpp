// Prints how much CPU a wait for the bench costs: Attendi(ms) with the real clock, while
// the event loop runs, measured as process CPU time over wall time.
//   waitcpu [milliseconds]   (default 2000)
#include "common/helpers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <ctime>

static double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int ms = argc > 1 ? std::atoi(argv[1]) : 2000;
    // Some event traffic during the wait, as the user interface would have.
    QTimer tick;
    tick.start(100);
    QElapsedTimer wall;
    const double cpu0 = cpuSeconds();
    wall.start();
    Attendi(ms);
    const double cpu = cpuSeconds() - cpu0;
    const double elapsed = wall.nsecsElapsed() / 1e9;
    std::printf("Attendi(%d): wall %.3f s, cpu %.4f s, %.2f %% of a core\n", ms, elapsed, cpu, 100.0 * cpu / elapsed);
    return 0;
}
