// Figures of the Serbian roller test (see CMakeLists.txt). Prints one line per figure.
#include "rollertest/dissimetria.h"
#include "rollertest/letturefreno.h"
#include "rollertest/ovalizzazioneserbia.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

using Orologio = std::chrono::steady_clock;

double microsecondi(Orologio::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

// One braking cycle's computing of the ovality hold: the smoothed window check with its
// extremes and the sample store, over a 2000-sample curve held with a ripple.
void cicloFrenata()
{
    constexpr int kCicli = 2000;
    constexpr int kRipetizioni = 200;
    double totale = 0;
    int completate = 0;
    for (int r = 0; r < kRipetizioni; ++r) {
        TLETTUREFRENO letture;
        TACQUISIZIONEOVALIZZAZIONE tenuta({1350, 1850}, true, true, 0);
        const auto inizio = Orologio::now();
        for (int i = 1; i <= kCicli; ++i) {
            const double f = 1600 + 100 * std::sin(i * 0.236);
            const int campione = letture.indiciLetture(1);
            if (!tenuta.completa() && tenuta.passo(i * 50, f, f - 20, campione))
                ++completate;
            letture.aggiungi(1, f, f - 20, 300, 0, i * 50.0);
        }
        totale += microsecondi(Orologio::now() - inizio);
    }
    std::printf("braking cycle (ovality hold and sample store): %.3f us per cycle (%d of the holds completed)\n",
                totale / (kCicli * kRipetizioni), completate);
}

// The four-wheel-drive imbalance over two 2000-sample runs whose command forces rise by
// 1 N a sample, so that both tables hold about 2000 points.
void dissimetria4wd()
{
    TLETTUREFRENO letture;
    for (int i = 1; i <= CAMPIONIPERSERIE; ++i) {
        letture.aggiungi4wd(1, true, 3 * i + std::sin(i) * 20, i, i * 20.0, CAMPIONIPERSERIE);
        letture.aggiungi4wd(1, false, 2.7 * i, i, i * 20.0, CAMPIONIPERSERIE);
    }
    constexpr int kRipetizioni = 50;
    int valore = 0;
    const auto inizio = Orologio::now();
    for (int r = 0; r < kRipetizioni; ++r)
        valore = calcolo_dissimetria_4wd(letture, 1, 0, 0, 6000, 5400, 1, {}, CAMPIONIPERSERIE);
    const double us = microsecondi(Orologio::now() - inizio) / kRipetizioni;
    const TTABELLAPUNTI sx = ordina_letturafreno(letture, 1, true, 0, letture.indiceLettureSX(1), CAMPIONIPERSERIE);
    std::printf("4WD imbalance on 2000-point tables (%zu points a side): %.1f us per axle (imbalance %d %%)\n",
                sx.size(), us, valore);
}

// A whole Serbian test of the test program in a child process: its peak resident memory
// and CPU time.
void provaIntera(const char* programmaTest, const char* filtro, const char* descrizione)
{
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        return;
    }
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const int nulla = ::open("/dev/null", O_WRONLY);
        if (nulla >= 0) {
            dup2(nulla, 1);
            dup2(nulla, 2);
        }
        const std::string argomento = std::string("--gtest_filter=") + filtro;
        execl(programmaTest, programmaTest, argomento.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int stato = 0;
    rusage uso{};
    if (wait4(pid, &stato, 0, &uso) != pid) {
        std::perror("wait4");
        return;
    }
    const double cpu = uso.ru_utime.tv_sec + uso.ru_stime.tv_sec + (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
    std::printf("whole Serbian test (%s, simulated bench): peak memory %ld KiB, CPU %.2f s, exit %d\n", descrizione,
                uso.ru_maxrss, cpu, WIFEXITED(stato) ? WEXITSTATUS(stato) : -1);
}

} // namespace

int main(int argc, char** argv)
{
    cicloFrenata();
    dissimetria4wd();
    if (argc > 1) {
        provaIntera(argv[1], "ProvaSerbia.WholeCarTestAndFreeSingleAxleTest",
                    "car with parking brake and free axle test");
        provaIntera(argv[1], "ProvaSerbia.FourWheelDriveCarThroughTheWholeTest", "four-wheel-drive car");
    } else
        std::printf("whole Serbian test: give the path of tests_rollertest to measure it\n");
    return 0;
}
