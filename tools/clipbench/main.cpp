// Clips a million curve segments against a visible area the way the force-curve graphs do
// at each redraw, and reports the time per segment and the allocations made meanwhile.
#include "geometry/linea2d.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

namespace {

std::atomic<long> allocations{0};

} // namespace

void* operator new(std::size_t n)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

int main(int argc, char** argv)
{
    const long count = argc > 1 ? std::atol(argv[1]) : 1000000;
    if (count <= 0) {
        std::fprintf(stderr, "usage: clipbench [segments > 0]\n");
        return 2;
    }

    // A noisy force curve swinging beyond the top and the bottom of the area: consecutive
    // samples form the segments, some in twenty of them crossing an edge.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-2, 2);
    std::vector<Punto> curve(static_cast<std::size_t>(count) + 1);
    double x = 0;
    for (Punto& p : curve) {
        x += 0.5;
        p = planePoint(x, 50 + 40 * std::sin(x / 3) + noise(random));
    }
    Rettangolo2D area;
    area.Set(100, 20, static_cast<double>(count) / 4, 80);

    for (int round = 0; round < 3; ++round) {
        const long before = allocations.load();
        long clipped = 0;
        double checksum = 0;
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < count; ++i) {
            Punto out1;
            Punto out2;
            if (area.ClipSegment(curve[i], curve[i + 1], out1, out2)) {
                ++clipped;
                checksum += out1.x + out2.y;
            }
        }
        const auto end = std::chrono::steady_clock::now();
        const double ns = std::chrono::duration<double, std::nano>(end - start).count();
        std::printf("%ld segments, %ld clipped: %.1f ns per segment, %ld allocations (checksum %.3f)\n",
                    count, clipped, ns / count, allocations.load() - before, checksum);
    }
    return 0;
}
