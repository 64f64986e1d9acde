// Figures of the UK roller test (see CMakeLists.txt). Prints one line per figure.
#include "provacomune/dissimetriaforze.h"
#include "rollertest/calcoliuk.h"
#include "rollertest/letturefreno.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

using Orologio = std::chrono::steady_clock;

double microsecondi(Orologio::duration d)
{
    // A duration counted in double keeps the fractions: 1500 ns gives 1.5, where a whole-number
    // microsecond count would give 1.
    return std::chrono::duration<double, std::micro>(d).count();
}

// A braking of 2000 samples: rising to 3000 N and 2700 N, then released.
TLETTUREFRENO curvaFrenata()
{
    TLETTUREFRENO l;
    l.impostaIndiciLetture(1, 1);
    for (int i = 1; i <= CAMPIONIPERSERIE; ++i) {
        // x climbs to 1 at sample 1500 and falls back to 0 at sample 2000: 0.5 at sample 750 and
        // again at 1750. The literals assume a series of 2000 samples.
        const double x = i <= 1500 ? i / 1500.0 : (2000 - i) / 500.0;
        // The forces are cut to whole newtons. At sample 750 the left is 1500 and the right, 1350
        // less about 11.6 of ripple, is stored as 1338.
        l.aggiungi(1, std::trunc(3000 * x), std::trunc(2700 * x + 30 * std::sin(i * 0.1)), 0, 0, 50.0 * i);
    }
    return l;
}

} // namespace

int main()
{
    // One braking cycle's computing: the sample, the live imbalance and the 75 % check.
    {
        constexpr int kRipetizioni = 200;
        double totale = 0;
        int dissimetria = 0;
        for (int r = 0; r < kRipetizioni; ++r) {
            // Each repetition fills a new store from its first sample, and the store is built
            // before the clock starts, so its construction is not timed.
            TLETTUREFRENO l;
            l.impostaIndiciLetture(1, 1);
            double maxSX = 0, maxDX = 0;
            bool raggiunto = false;
            const auto inizio = Orologio::now();
            for (int i = 1; i <= CAMPIONIPERSERIE; ++i) {
                const double sx = 3000.0 * i / CAMPIONIPERSERIE;
                const double dx = 0.9 * sx + 30 * std::sin(i * 0.1);
                maxSX = std::max(maxSX, sx);
                maxDX = std::max(maxDX, dx);
                l.aggiungi(1, std::trunc(sx), std::trunc(dx), 0, 0, 50.0 * i);
                dissimetria += calcoloDissimetria(sx, dx);
                // 2250 N is 75 % of the 3000 N the left side reaches. The flag stays set once both
                // maxima have passed it; the right side, at about 0.9 of the left, gets there
                // last.
                raggiunto = raggiunto || (maxSX > 2250 && maxDX > 2250);
            }
            totale += microsecondi(Orologio::now() - inizio);
            // The results feed a sum that is printed, so the compiler cannot drop the timed work
            // as unused.
            dissimetria += raggiunto ? 1 : 0;
        }
        std::printf("UK braking cycle computing: %.3f us per cycle (check %d)\n",
                    totale / (kRipetizioni * double(CAMPIONIPERSERIE)), dissimetria % 7);
    }
    // The UK imbalance and the two rates over a full 2000-sample curve.
    {
        // The curve is built once, outside both timings, and only read by them.
        const TLETTUREFRENO l = curvaFrenata();
        constexpr int kRipetizioni = 2000;
        int somma = 0;
        auto inizio = Orologio::now();
        for (int r = 0; r < kRipetizioni; ++r)
            somma += calcoloDissimmetriaUK(l, 1);
        const double diss = microsecondi(Orologio::now() - inizio) / kRipetizioni;
        double rate = 0;
        inizio = Orologio::now();
        // 1500 is the sample at which curvaFrenata peaks and the release begins.
        for (int r = 0; r < kRipetizioni; ++r)
            rate += rateOfIncreaseUK(l, 1).sx + rateOfDecreaseUK(l, 1, 1500).sx;
        const double rt = microsecondi(Orologio::now() - inizio) / kRipetizioni;
        // Every repetition works on the same curve, so dividing the sum gives back the percentage
        // of a single one.
        std::printf("calcoloDissimmetriaUK over %d samples: %.1f us (imbalance %d %%)\n", CAMPIONIPERSERIE, diss,
                    somma / kRipetizioni);
        std::printf("rates of increase and decrease over %d samples: %.2f us (%.3f)\n", CAMPIONIPERSERIE, rt,
                    rate / kRipetizioni);
    }
    return 0;
}
