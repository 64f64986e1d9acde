// Plate force curves: the eleven curves of a recording, hover texts, hit tests and
// drawing into a memory picture.
#include "graphics/curves.h"
#include "windows/cdc.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

using kvrgraph::WorldRect;

namespace {

std::vector<CellInfo> recording(int n)
{
    std::vector<CellInfo> data(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        CellInfo& c = data[size_t(i)];
        c = CellInfo{};
        c.t = uint32_t(500 * i);
        for (int k = 0; k < 4; ++k) {
            c.p[k] = int16_t(1000 * (k + 1) + i);
            c.a[k] = int16_t(100 * (k + 1) + i);
        }
    }
    data[3].p[0] = 2500;  // t = 1500 ms
    return data;
}

// A plot of 200 x 100 pixels: world (0, 0) at pixel (0, 100), (20, 10) at (200, 0).
PlotTransform plot200x100()
{
    return PlotTransform{.width = 200, .height = 100, .sx = 10, .sy = 10, .ox = 0, .oy = -100};
}

} // namespace

TEST(PlateCurves, ElevenCurvesAsListed)
{
    const auto data = recording(5);
    std::vector<std::unique_ptr<CurvaCella>> curves;
    ASSERT_EQ(BuildPlateCurves(data.data(), int(data.size()), curves), 1);
    ASSERT_EQ(curves.size(), 11u);
    struct Row {
        const char* name;
        int id;
        COLORREF colour;
        int width;
        bool shown;
    } rows[] = {{"Forza Peso Cella 1 (Ant. SX)", 1, 0x0000FF, 2, true},
                {"Forza Peso Cella 2 (Ant. DX)", 2, 0x000000, 2, true},
                {"Forza Peso Cella 3 (Post. SX)", 3, 0xFF0000, 2, true},
                {"Forza Peso Cella 4 (Post. DX)", 4, 0x336699, 2, true},
                {"Forza Freno Cella 1 (Ant. SX)", 5, 0x0000FF, 1, true},
                {"Forza Freno Cella 2 (Ant. DX)", 6, 0x000000, 1, true},
                {"Forza Freno Cella 3 (Post. SX)", 7, 0xFF0000, 1, true},
                {"Forza Freno Cella 4 (Post. DX)", 8, 0x336699, 1, true},
                {"Forza Peso Totale", 11, 0x009900, 2, false},
                {"Forza Freno Totale", 12, 0x009900, 1, false},
                {"Dissimmetria posteriore", 0, 0x000000, 1, false}};
    for (size_t i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(curves[i]->name, rows[i].name);
        EXPECT_EQ(curves[i]->identifier, rows[i].id);
        EXPECT_EQ(curves[i]->colour, rows[i].colour);
        EXPECT_EQ(curves[i]->penWidth, rows[i].width);
        EXPECT_EQ(curves[i]->shown, rows[i].shown);
        EXPECT_EQ(curves[i]->points.size(), i < 10 ? 5u : 0u);
        EXPECT_EQ(curves[i]->zoneStart, -1);
    }
    // x = t * 0.001, y the quantity; the totals are sums.
    EXPECT_DOUBLE_EQ(curves[0]->points[3].x, 1.5);
    EXPECT_DOUBLE_EQ(curves[0]->points[3].y, 2500.0);
    EXPECT_DOUBLE_EQ(curves[5]->points[1].y, 201.0);
    EXPECT_DOUBLE_EQ(curves[8]->points[0].y, 10000.0);
    EXPECT_DOUBLE_EQ(curves[9]->points[2].y, 1008.0);
    EXPECT_FLOAT_EQ(curves[0]->xmax, 2.0f);
    EXPECT_FLOAT_EQ(curves[0]->ymax, 2500.0f);

    // Fewer than two samples: empty curves, result 0.
    ASSERT_EQ(BuildPlateCurves(data.data(), 1, curves), 0);
    ASSERT_EQ(curves.size(), 11u);
    for (const auto& c : curves)
        EXPECT_TRUE(c->points.empty());
}

TEST(PlateCurves, HoverTextOverAPointAndOnASegment)
{
    const auto data = recording(5);
    CurvaCella c;
    c.title = "Peso 1";
    c.SetData(1, data.data(), 5, 0, -1, -1);
    std::string text;
    ASSERT_TRUE(c.GetText({1.49, 2490.0, 1.51, 2510.0}, 0, 0, text, 0));
    EXPECT_EQ(text, "Peso 1 t = 1.500 millisec. V = 2500.0 Newton");
    // Hidden curves still answer.
    c.shown = false;
    EXPECT_TRUE(c.GetText({1.49, 2490.0, 1.51, 2510.0}, 0, 0, text, 0));
    EXPECT_FALSE(c.HitTest({1.49, 2490.0, 1.51, 2510.0}, PlotTransform{}));

    // Between (1, 100) and (2, 300), no point in the box: the fraction of the centre's
    // distance from the first point over the segment's length.
    CurvaCella s;
    s.title = "S";
    s.SetPoints({{1.0, 100.0}, {2.0, 300.0}});
    ASSERT_TRUE(s.GetText({1.4, 150.0, 1.6, 250.0}, 0, 0, text, 0));
    const double f = std::hypot(0.5, 100.0) / std::hypot(1.0, 200.0);
    char expected[100];
    std::snprintf(expected, sizeof expected, "S t = %.3f millisec. V = %.1f Newton", 1.0 + f, 100.0 + 200.0 * f);
    EXPECT_EQ(text, expected);
    EXPECT_FALSE(s.GetText({5.0, 0.0, 6.0, 1.0}, 0, 0, text, 0));
    EXPECT_TRUE(s.HitTest({1.4, 150.0, 1.6, 250.0}, PlotTransform{}));

    CurvaCella one;
    one.SetPoints({{1.0, 1.0}});
    EXPECT_FALSE(one.HitTest({0, 0, 2, 2}, PlotTransform{}));
    EXPECT_FALSE(one.GetText({0, 0, 2, 2}, 0, 0, text, 0));
}

TEST(PlateCurves, DrawingClipsAndMarksPoints)
{
    CDc screen;
    CDc mem;
    ASSERT_TRUE(mem.CreateCompatible(screen, 200, 100));
    mem.FillRect({0, 0, 200, 100}, 0xFFFFFF);
    const PlotTransform t = plot200x100();
    const WorldRect visible{0.0, 0.0, 20.0, 10.0};
    CurvaCella c;
    c.colour = 0x0000FF;
    c.SetPoints({{1.0, 5.0}, {30.0, 5.0}});  // leaves the window on the right
    CurvaCella::SetPointsShown(true);
    c.Draw(mem, visible, t);
    CurvaCella::SetPointsShown(false);
    EXPECT_EQ(mem.GetPixel(100, 50), 0x0000FFu);
    EXPECT_EQ(mem.GetPixel(12, 50), 0x0000FFu);
    // A dot where the segment crosses the edge, above the line.
    EXPECT_EQ(mem.GetPixel(199, 48), 0x0000FFu);
    EXPECT_EQ(mem.GetPixel(100, 48), 0xFFFFFFu);
    c.shown = false;
    mem.FillRect({0, 0, 200, 100}, 0xFFFFFF);
    c.Draw(mem, visible, t);
    EXPECT_EQ(mem.GetPixel(100, 50), 0xFFFFFFu);
}

// The columns of a memory picture that hold a pixel of the colour.
std::vector<int> columnsOf(CDc& mem, int width, int height, COLORREF colour)
{
    std::vector<int> columns;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (mem.GetPixel(x, y) == colour) {
                columns.push_back(x);
                break;
            }
    return columns;
}

TEST(PlateCurves, SegmentsAreClippedByTheGeometrysRectangle)
{
    // The visible area is all of the plot.
    CDc screen, mem;
    ASSERT_TRUE(mem.CreateCompatible(screen, 200, 100));
    const PlotTransform t = plot200x100();
    const WorldRect visible{0.0, 0.0, 20.0, 10.0};
    const struct {
        const char* what;
        CurvaCella::Point a, b;
        int first, last;  // the columns drawn (-1: none)
    } cases[] = {
        {"across the area, edge to edge", {-5, 5}, {25, 5}, 0, 199},
        {"wholly above the area", {-5, 20}, {25, 20}, -1, -1},
        {"wholly inside, drawn as it is", {2, 2}, {8, 8}, 20, 80},
        // 6.3 degrees from the top edge: cut where it leaves, at x 10.
        {"leaves through the top", {1, 9}, {19, 11}, 10, 100},
        // Within 0.18 degrees of the top edge the two count as parallel, yet the piece
        // inside is drawn up to where the segment leaves, at x 10.
        {"leaves through the top within 0.18 degrees", {1, 9.99}, {19, 10.01}, 10, 100},
        // Nearly vertical, as a force curve in seconds x newtons: cut at the side edges.
        {"leaves through the left edge nearly vertically", {0.001, 1}, {-0.001, 9}, 0, 0},
        {"leaves through the right edge nearly vertically", {19.999, 1}, {20.001, 9}, 199, 199},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mem.FillRect({0, 0, 200, 100}, 0xFFFFFF);
        CurvaCella curve;
        curve.colour = 0x0000FF;
        curve.SetPoints({c.a, c.b});
        curve.Draw(mem, visible, t);
        const std::vector<int> drawn = columnsOf(mem, 200, 100, 0x0000FF);
        if (c.first < 0) {
            EXPECT_TRUE(drawn.empty()) << drawn.size() << " columns drawn from " << drawn.front();
            continue;
        }
        ASSERT_FALSE(drawn.empty());
        EXPECT_NEAR(drawn.front(), c.first, 1);
        EXPECT_NEAR(drawn.back(), c.last, 1);
    }

    // Picking: a box the shallow segment runs through (its ends outside) is hit through
    // the box's left and right edges, and the value shown is on the segment.
    CurvaCella shallow;
    shallow.title = "S";
    shallow.SetPoints({{1, 9.99}, {19, 10.01}});
    EXPECT_TRUE(shallow.HitTest({9.9, 9.9, 10.1, 10.1}, t));
    std::string text;
    ASSERT_TRUE(shallow.GetText({9.9, 9.9, 10.1, 10.1}, 0, 0, text, 0));
    EXPECT_EQ(text, "S t = 10.000 millisec. V = 10.0 Newton");
    EXPECT_FALSE(shallow.HitTest({9.9, 10.5, 10.1, 10.7}, t));
}

TEST(SampledGraphic, DrawsOneVertexPerColumnAndHitsInsideItsRange)
{
    CGraphic g;
    g.SetFunction(0.5f, 0.0f, 4);
    for (float y : {1.0f, 3.0f, 2.0f, 5.0f})
        g.AddSample(y);
    EXPECT_FLOAT_EQ(g.xmax, 2.0f);
    EXPECT_FLOAT_EQ(g.ymin, 1.0f);
    EXPECT_FLOAT_EQ(g.ymax, 5.0f);
    PlotTransform t;
    EXPECT_TRUE(g.HitTest({0.4, 2.5, 0.6, 3.5}, t));
    EXPECT_FALSE(g.HitTest({0.4, 3.5, 0.6, 4.5}, t));
    // Extreme views neither crash nor index outside the samples.
    EXPECT_FALSE(g.HitTest({-1e300, 9.0, 1e300, 10.0}, t));
    CDc screen, mem;
    ASSERT_TRUE(mem.CreateCompatible(screen, 100, 100));
    t.width = t.height = 100;
    t.sx = 1e-300;
    g.Draw(mem, {-1e300, -1e300, 1e300, 1e300}, t);
    t.sx = 40;
    t.ox = 0;
    t.sy = 10;
    t.oy = -90;
    mem.FillRect({0, 0, 100, 100}, 0xFFFFFF);
    g.Draw(mem, {0, 0, 2.5, 9}, t);
    EXPECT_EQ(mem.GetPixel(0, 80), 0x00FF00u);  // the first sample, y 1
}
