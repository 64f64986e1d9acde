// Measures the paint of the plate graph: 11 curves of 5000 samples each (a 5-second
// recording at 1 ms) drawn by the graph window into its 1920 x 1080 memory picture with
// grid, axes and rulers, fitted to the curves and then zoomed in twice.
//   graphbench [repetitions]   (default 20)
#include "graphics/curves.h"
#include "graphics/graphwin.h"
#include "windows/cdc.h"
#include "windows/kernel.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    kvr::kernel().StartDefaultKernel(reinterpret_cast<HINSTANCE>(1));

    constexpr int samples = 5000, width = 1920, height = 1080;
    std::vector<CellInfo> data(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i) {
        CellInfo& c = data[static_cast<size_t>(i)];
        c = CellInfo{};
        c.t = static_cast<uint32_t>(i);
        for (int k = 0; k < 4; ++k) {
            c.p[k] = static_cast<int16_t>(3000 + 200 * std::sin(i * 0.01 + k));
            c.a[k] = static_cast<int16_t>(2500 * (1 - std::exp(-i / 800.0)) + 30 * std::sin(i * 0.3 + k));
        }
    }
    std::vector<std::unique_ptr<CurvaCella>> curves;
    BuildPlateCurves(data.data(), samples, curves);
    // Every curve drawn, the eleventh with its own data too.
    curves[10]->SetData(0, data.data(), samples, 13, -1, -1);
    CCGraphWin g;
    for (auto& c : curves) {
        c->shown = true;
        g.AddGraphic(c.release());
    }
    g.SetSize(width, height);
    g.FitToGraphics();

    CDc screen, mem;
    if (!mem.CreateCompatible(screen, width, height)) {
        std::fprintf(stderr, "no memory picture\n");
        return 1;
    }
    g.PaintContent(mem, width, height);  // warm-up
    long coloured = 0;  // pixels of the curves' colours, to show that the curves are drawn
    for (int y = 0; y < height; y += 2)
        for (int x = 0; x < width; x += 2) {
            const COLORREF c = mem.GetPixel(x, y);
            coloured += c == 0x0000FF || c == 0xFF0000 || c == 0x336699 || c == 0x009900;
        }
    auto measure = [&](const char* what) {
        QElapsedTimer t;
        t.start();
        for (int r = 0; r < repetitions; ++r)
            g.PaintContent(mem, width, height);
        std::printf("%-34s %8.2f ms per paint\n", what, t.nsecsElapsed() / 1e6 / repetitions);
    };
    std::printf("11 curves x %d samples, %d x %d pixels, %d paints, %ld curve pixels (1 in 4 sampled)\n", samples,
                width, height, repetitions, coloured);
    measure("whole recording");
    CurvaCella::SetPointsShown(true);
    measure("whole recording, points marked");
    CurvaCella::SetPointsShown(false);
    g.View().ZoomIn();
    g.View().ZoomIn();
    measure("zoomed in twice");
    return 0;
}
