// Encode and decode throughput of the LZSS coder and of every type of the bitmap
// compressor on a picture of a printed page: an A4 sheet at 150 dpi, 24 bits (1240 x 1754,
// 6.5 MB of pixels) with lines of text, a table, a grey-scale photograph and a logo.
//
//   bitmapbench [seconds per figure, default 1]
#include "geometry/cmprsbtmpkvr.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int Width = 1240;
constexpr int Height = 1754;
// Rows are padded to a multiple of 4 bytes. Here (29760 + 31) / 32 * 4 gives 3720, exactly 3 *
// 1240, so no padding bytes arise.
constexpr int Stride = (24 * Width + 31) / 32 * 4;

std::vector<uint8_t> pagePicture()
{
    std::vector<uint8_t> pixels(static_cast<size_t>(Stride) * Height, 0xFF);
    // The fixed seed gives the same picture on each run, so figures from different runs can be
    // compared.
    std::mt19937 random(42);
    const auto set = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        // Rows are stored bottom-up, so y = 0 is the last row in the buffer, and each pixel holds
        // blue, green, red in that order.
        uint8_t* p = pixels.data() + static_cast<size_t>(Height - 1 - y) * Stride + 3 * static_cast<size_t>(x);
        p[0] = b;
        p[1] = g;
        p[2] = r;
    };
    // Lines of text: words of glyph-like strokes with anti-aliased edges.
    for (int line = 0; line < 40; ++line) {
        const int top = 120 + line * 24;
        for (int x = 100; x < 1140;) {
            const int word = 20 + static_cast<int>(random() % 70);
            for (int gx = x; gx < std::min(x + word, 1140); ++gx)
                for (int gy = top; gy < top + 14; ++gy)
                    if (random() % 3 == 0) {
                        // About a quarter of the inked pixels get a grey from 96 to 195, the
                        // others a near-black 16.
                        const auto ink = static_cast<uint8_t>(random() % 4 == 0 ? 96 + random() % 100 : 16);
                        set(gx, gy, ink, ink, ink);
                    }
            x += word + 12;
        }
    }
    // A table with rules.
    for (int y = 1100; y <= 1400; y += 30)
        for (int x = 100; x < 1140; ++x)
            set(x, y, 0, 0, 0);
    // Six vertical rules from x = 100 to x = 1140 bound five columns 208 pixels wide.
    for (int x = 100; x <= 1140; x += 208)
        for (int y = 1100; y <= 1400; ++y)
            set(x, y, 0, 0, 0);
    // A photograph: smooth shading with sensor noise.
    for (int y = 1450; y < 1700; ++y)
        for (int x = 100; x < 600; ++x) {
            // Without the clamp the bottom right corner would wrap round to dark: 60 + 166 + 62 +
            // 4 is 292, beyond a byte.
            const auto v = static_cast<uint8_t>(std::clamp(60 + (x - 100) / 3 + (y - 1450) / 4 + static_cast<int>(random() % 9) - 4, 0, 255));
            set(x, y, v, v, v);
        }
    // A coloured logo.
    for (int y = 40; y < 100; ++y)
        for (int x = 1000; x < 1140; ++x)
            set(x, y, 200, 30, 40);
    return pixels;
}

// Repeats the work until the time is up, but at least once, so a zero or non-numeric argument
// still gives a figure from a single run.
template <class Work> double megabytesPerSecond(double seconds, size_t bytes, Work&& work)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    int runs = 0;
    do {
        work();
        ++runs;
    } while (std::chrono::duration<double>(Clock::now() - start).count() < seconds);
    // Read again after the loop, so the last run counts in full even when it overshoots the
    // requested time.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // Megabytes are 1e6 bytes of pixels, for encoding and decoding alike: ten runs over 6,524,880
    // bytes in one second give 65.2.
    return static_cast<double>(bytes) * runs / elapsed / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
    const std::vector<uint8_t> pixels = pagePicture();
    const int n = static_cast<int>(pixels.size());
    std::printf("page picture: %d x %d x 24 bits, %d bytes of pixels\n", Width, Height, n);
    std::printf("%-8s %12s %8s %14s %14s\n", "coder", "stored", "ratio", "encode MB/s", "decode MB/s");

    auto coder = std::make_unique<CmprsBtmpkvr>();
    std::vector<uint8_t> decoded(pixels.size());
    {
        // Allocated ahead of the timed work, so the figures leave the allocation out.
        std::vector<uint8_t> out(static_cast<size_t>(CmprsBtmpkvr::LzssMaxEncodedSize(n)));
        int c = 0;
        const double enc = megabytesPerSecond(seconds, pixels.size(), [&] {
            c = coder->LzssEncode(pixels.data(), n, out.data(), static_cast<int>(out.size()));
        });
        // The decoder reads the c bytes left by the last encoding run. Just the returned length is
        // checked inside the timing; the contents are compared once afterwards.
        const double dec = megabytesPerSecond(seconds, pixels.size(), [&] {
            if (coder->LzssDecode(out.data(), c, decoded.data(), n) != n)
                std::abort();
        });
        if (decoded != pixels)
            return 1;
        std::printf("%-8s %12d %7.1f%% %14.1f %14.1f\n", "LZSS", c, 100.0 * c / n, enc, dec);
    }
    for (int type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 17, 18, 99}) {
        std::vector<uint8_t> out(static_cast<size_t>(CmprsBtmpkvr::MaxEncodedSize(type, n)));
        int c = 0;
        const double enc = megabytesPerSecond(seconds, pixels.size(), [&] {
            coder->SetCompressionType(type, n);  // every save starts a new stream
            c = coder->Encode(pixels.data(), out.data(), n, static_cast<int>(out.size()));
        });
        // Decode takes no type argument; the last SetCompressionType call of the encoding loop is
        // the one in force here.
        const double dec = megabytesPerSecond(seconds, pixels.size(), [&] {
            if (coder->Decode(out.data(), decoded.data(), c, n) != n)
                std::abort();
        });
        if (decoded != pixels)
            return 1;
        char name[16];
        std::snprintf(name, sizeof name, "type %d", type);
        // The ratio is the stored size as a share of the pixels, so lower is better: half the
        // bytes prints 50.0%.
        std::printf("%-8s %12d %7.1f%% %14.1f %14.1f\n", name, c, 100.0 * c / n, enc, dec);
    }
    return 0;
}
