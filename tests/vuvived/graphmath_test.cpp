// Graph mathematics without a screen: transforms, scale normalization and label
// rounding, zooms and their history, scrolls and pan snap, the right-button menu and the
// settings dialog's flag rules.
#include "graphics/graphmath.h"
#include "messages.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace kvrgraph;

TEST(GraphView, NewViewMapsTheWorldOriginAndNormalizes)
{
    GraphView v;
    EXPECT_EQ(v.Sx(), 10.0);
    EXPECT_EQ(v.Sy(), 10.0);
    EXPECT_EQ(v.TickX(), 100);
    EXPECT_EQ(v.TickY(), 100);
    EXPECT_EQ(v.ToScreenX(0), 200);
    EXPECT_EQ(v.ToScreenY(0), 100);
    EXPECT_DOUBLE_EQ(v.ToWorldX(200), 0.0);
    EXPECT_DOUBLE_EQ(v.ToWorldY(100), 0.0);
    // Screen y grows downwards and Oy is held negated, so row 90 gives (100 - 90) / 10 = 1. A sign
    // slip here would turn the plot upside down while the origin checks still passed.
    EXPECT_DOUBLE_EQ(v.ToWorldY(90), 1.0);  // up the screen is up the world
    // Round trip of a point through the two transforms.
    EXPECT_EQ(v.ToScreenX(v.ToWorldX(345)), 345);
}

TEST(GraphView, ZoomInStepsAndZoomPrevious)
{
    GraphView v;
    EXPECT_FALSE(v.ZoomPrevious());  // right after creation: nothing
    // The first step from 10 adds 1 and the later ones add 2, so a step is neither a fixed amount
    // nor a fixed factor.
    const double expected[] = {11.0, 13.0, 15.0, 17.0, 19.0, 21.0};
    for (double e : expected) {
        v.ZoomIn();
        EXPECT_DOUBLE_EQ(v.Sx(), e);
        EXPECT_DOUBLE_EQ(v.Sy(), e);
    }
    v.ZoomOut();
    EXPECT_LT(v.Sx(), 21.0);
    // Step zooms do not push; one scroll does and zoom previous restores the creation view.
    v.SetPlotSize(500, 400);
    ASSERT_TRUE(v.Scroll(6));
    // The scale must come back as 10, not as the value the steps had reached just before the
    // scroll.
    ASSERT_TRUE(v.ZoomPrevious());
    EXPECT_EQ(v.Ox(), 200.0);
    EXPECT_EQ(v.Sx(), 10.0);
    EXPECT_FALSE(v.ZoomPrevious());
}

TEST(GraphView, ZoomOnlyAlongAllowedAxes)
{
    GraphView v;
    v.SetFlags(DefaultFlags & ~FlagZoomY);
    v.ZoomIn();
    EXPECT_EQ(v.Sx(), 11.0);
    EXPECT_EQ(v.Sy(), 10.0);
    // The flag also blocks the call meant for y alone, not just the y half of ZoomIn.
    v.ZoomInY();
    EXPECT_EQ(v.Sy(), 10.0);
}

TEST(ScaleMath, RoundValueAndNormalize)
{
    // Rounding goes to the nearest value: cutting digits off would give 4.999 here and -123.456
    // below.
    EXPECT_NEAR(RoundValue(4.9999999), 5.0, 1e-12);
    EXPECT_EQ(RoundValue(5e-10), 0.0);
    EXPECT_NEAR(RoundValue(-123.45678), -123.457, 1e-9);
    EXPECT_NEAR(RoundValue(123.45648), 123.456, 1e-9);
    // 2.5e9 is beyond a 32-bit int, so rounding through an int would spoil it.
    EXPECT_NEAR(RoundValue(2.5e9), 2.5e9, 1.0);
    double s = 10.0;
    // The result is the tick spacing in pixels, and the scale is passed by reference. With false
    // the scale keeps its value: 3.7 gives 370 pixels, which is 100 world units.
    EXPECT_EQ(NormalizeScale(s, 5, false), 100);
    s = 3.7;
    EXPECT_EQ(NormalizeScale(s, 5, false), 370);
    EXPECT_DOUBLE_EQ(s, 3.7);
    s = 12345.0;
    // With true the scale itself is rounded up to two digits and written back: 12345 becomes
    // 13000, not the nearer 12000, and a tick of 130 pixels is then 0.01 world units.
    EXPECT_EQ(NormalizeScale(s, 5, true), 130);
    EXPECT_DOUBLE_EQ(s, 13000.0);
}

TEST(ScaleMath, BadScalesAndSpacingsAreRefusedWithoutLooping)
{
    // NaN fails every ordered comparison, so a plain test for s <= 0 lets it through, and infinity
    // stays infinite however often it is divided by ten.
    const double bad[] = {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity()};
    for (double b : bad) {
        double s = b;
        EXPECT_EQ(NormalizeScale(s, 5, false), 0) << b;
    }
    double s = 10.0;
    EXPECT_EQ(NormalizeScale(s, 0, false), 0);
    EXPECT_EQ(NormalizeScale(s, -3, true), 0);
    // A refused spacing must leave the caller's scale as it was.
    EXPECT_EQ(s, 10.0);
    // The smallest positive double still normalizes.
    s = std::numeric_limits<double>::denorm_min();
    // No result is checked; the call only has to return, although the value lies over 320 decades
    // below 1.
    NormalizeScale(s, 5, false);

    MessageCapture capture;
    GraphView v;
    EXPECT_FALSE(v.SetScaleX(0.0));
    EXPECT_FALSE(v.SetScaleY(std::nan("")));
    EXPECT_FALSE(v.SetMinTickX(0));
    EXPECT_EQ(v.Sx(), 10.0);
    EXPECT_EQ(v.MinTickX(), 5);
    // One message for each of the three refused setters. The capture keeps counting, so the 4
    // further down means ZoomAll added exactly one.
    EXPECT_EQ(capture.messages().size(), 3u);
    // A zero extent cannot be fitted.
    v.SetPlotSize(400, 300);
    // The order is xmin, ymin, xmax, ymax, so this is the single point (1, 2), with neither width
    // nor height.
    v.SetExtent({1.0, 2.0, 1.0, 2.0});
    EXPECT_FALSE(v.ZoomAll());
    EXPECT_EQ(v.Sx(), 10.0);
    EXPECT_EQ(capture.messages().size(), 4u);
}

TEST(GraphView, ZoomWindow)
{
    GraphView v;
    v.SetPlotSize(400, 300);
    // Kept to show that a refused rectangle leaves no history entry behind.
    const int depth = v.HistoryDepth();
    // Ordered by x, y2 is not 11 pixels below y1: nothing.
    EXPECT_FALSE(v.ZoomRect(50, 100, 150, 40));
    EXPECT_EQ(v.Sx(), 10.0);
    EXPECT_EQ(v.HistoryDepth(), depth);
    // Right-to-left acts as left-to-right.
    GraphView a, b;
    a.SetPlotSize(400, 300);
    b.SetPlotSize(400, 300);
    // The two corners are swapped as a pair when x runs backwards, giving (40, 20) to (150, 140).
    // The y values are not sorted on their own, which is why the upward drag above is refused.
    ASSERT_TRUE(a.ZoomRect(150, 140, 40, 20));
    ASSERT_TRUE(b.ZoomRect(40, 20, 150, 140));
    EXPECT_EQ(a.Sx(), b.Sx());
    EXPECT_EQ(a.Ox(), b.Ox());
    EXPECT_EQ(a.Oy(), b.Oy());
    EXPECT_GT(a.Sx(), 10.0);
    // The world point at the rectangle's top left lands at the plot's top left.
    GraphView c;
    c.SetPlotSize(400, 300);
    const double wx = c.ToWorldX(40), wy = c.ToWorldY(20);
    c.ZoomRect(40, 20, 240, 170);  // half the plot: scale doubles
    EXPECT_EQ(c.Sx(), 20.0);
    // One pixel of slack, because screen positions are whole pixels.
    EXPECT_NEAR(c.ToScreenX(wx), 0, 1);
    EXPECT_NEAR(c.ToScreenY(wy), 0, 1);
    EXPECT_TRUE(c.ZoomPrevious());
    EXPECT_EQ(c.Sx(), 10.0);
}

TEST(GraphView, ZoomAtAPointKeepsItInPlace)
{
    GraphView v;
    v.SetPlotSize(400, 300);
    const double wx = v.ToWorldX(100), wy = v.ToWorldY(100);
    // The scale doubles about the point. World x is (100 - 200) / 10 = -10 there, so the origin
    // has to move to about 300 to keep it at pixel 100.
    ASSERT_TRUE(v.ZoomInAt(100, 100));
    EXPECT_EQ(v.Sx(), 20.0);
    EXPECT_NEAR(v.ToScreenX(wx), 100, 1);
    EXPECT_NEAR(v.ToScreenY(wy), 100, 1);
    ASSERT_TRUE(v.ZoomOutAt(100, 100));
    EXPECT_EQ(v.Sx(), 10.0);
    EXPECT_NEAR(v.ToScreenX(wx), 100, 1);
}

TEST(GraphView, ZoomAllFitsTheExtent)
{
    GraphView v;
    v.SetPlotSize(1000, 500);
    v.Extend({0.0, 0.0, 5.0, 2500.0});
    // The extents are merged, not replaced: x runs from -1 to 5 and y from -100 to 2500.
    v.Extend({-1.0, -100.0, 4.0, 100.0});
    ASSERT_TRUE(v.ZoomAll());
    const WorldRect vis = v.Visible();
    // 1 / Sx is the world width of one pixel.
    EXPECT_NEAR(vis.xmin, -1.0, 1.0 / v.Sx());
    EXPECT_GE(vis.xmax, 5.0);
    EXPECT_EQ(v.ToScreenY(2500.0), 50);  // the highest value 50 pixels below the top
}

TEST(GraphView, ScrollAndPanSnap)
{
    GraphView v;
    v.SetPlotSize(500, 400);
    // Directions 1 to 4 move by the plot size less 10 pixels (500 - 10 = 490, 400 - 10 = 390), and
    // 5 to 8 by a tenth of it (50 and 40).
    struct Case {
        int dir;
        double dox, doy;
    } cases[] = {{1, -490, 0}, {2, 490, 0}, {3, 0, -390}, {4, 0, 390},
                 {5, -50, 0},  {6, 50, 0},  {7, 0, -40},  {8, 0, 40}};
    for (const Case& c : cases) {
        // Read afresh for each case, since the scrolls add up on the same view.
        const double ox = v.Ox(), oy = v.Oy();
        ASSERT_TRUE(v.Scroll(c.dir));
        EXPECT_EQ(v.Ox() - ox, c.dox) << c.dir;
        EXPECT_EQ(v.Oy() - oy, c.doy) << c.dir;
    }
    EXPECT_FALSE(v.Scroll(9));

    GraphView p;
    p.SetSnap(5);
    p.PanStart(100, 100);
    EXPECT_FALSE(p.PanMove(103, 100));
    EXPECT_EQ(p.Ox(), 200.0);
    // Once the snap of 5 is passed, the origin takes the whole distance from the start: 200 + 6 =
    // 206, not just the part beyond the snap.
    EXPECT_TRUE(p.PanMove(106, 100));
    EXPECT_EQ(p.Ox(), 206.0);
    EXPECT_TRUE(p.PanMove(106, 120));
    // Dragging 20 pixels down lowers Oy from -100 to -120, as Oy is the negated screen row of
    // world y 0.
    EXPECT_EQ(p.Oy(), -120.0);
    const int depth = p.HistoryDepth();
    p.PanEnd();
    EXPECT_EQ(p.HistoryDepth(), depth + 1);
}

TEST(GraphView, ExtremeViewsStayInsideIntPixels)
{
    GraphView v;
    // Converting a double outside the int range to int is undefined in C++, so positions are held
    // at 1000000000 and NaN becomes 0.
    v.SetOrigin(1e300, -1e300);
    EXPECT_EQ(v.ToScreenX(0), 1000000000);
    EXPECT_EQ(v.ToScreenY(0), 1000000000);
    EXPECT_EQ(TruncPixel(std::nan("")), 0);
}

TEST(GraphGrid, TicksFollowThePhase)
{
    // Lines come every 10 pixels, a tenth of the tick. The origin at 200 is a multiple of 100, so
    // pixel 0 is a major line (kind 2), index 5 a middle one (kind 1) and index 3 a minor one
    // (kind 0).
    const auto ticks = GridTicks(250, 100, 200.0);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks[0].pos, 0);
    EXPECT_EQ(ticks[0].kind, 2);
    EXPECT_EQ(ticks[5].pos, 50);
    EXPECT_EQ(ticks[5].kind, 1);
    EXPECT_EQ(ticks[3].kind, 0);
    EXPECT_TRUE(GridTicks(250, 5, 0.0).empty());  // no step: no line, no endless loop
}

namespace {

// Entries with id 0 are dropped, so the tests compare just the commands and their order.
std::vector<int> ids(const std::vector<MenuEntry>& m)
{
    std::vector<int> out;
    for (const MenuEntry& e : m)
        if (e.id)
            out.push_back(e.id);
    return out;
}

} // namespace

TEST(GraphMenu, EntriesFollowTheFlags)
{
    EXPECT_EQ(ids(PopupMenuEntries(0x3FFF, ToolPan)),
              (std::vector<int>{10001, 10023, 10003, 10004, 10002, 10025, 10024, 10015}));
    EXPECT_EQ(ids(PopupMenuEntries(0x0100, ToolNone)), (std::vector<int>{10001}));
    EXPECT_EQ(PopupMenuEntries(0x0100, ToolNone)[0].text, "Esci");
    // The tick follows the active tool: 10002 is the pan command.
    for (const MenuEntry& e : PopupMenuEntries(0x3FFF, ToolPan))
        EXPECT_EQ(e.checked, e.id == 10002);
    // Zoom window without zoom along an axis: only "Zoom Win".
    EXPECT_EQ(ids(PopupMenuEntries(FlagZoomWin, ToolNone)), (std::vector<int>{10001, 10003}));
}

TEST(GraphSettingsRules, PermissionsAndFlags)
{
    // Zero does not mean that nothing is allowed: it is replaced by 0xF3FFF, and the loop below
    // finds all the listed controls enabled.
    EXPECT_EQ(EffectivePermissions(0), 999423);
    const int all[] = {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113,
                       301, 302, 303, 304, 305, 401, 402, 403, 404, 250, 3, 4, 501, 507};
    for (int id : all)
        EXPECT_TRUE(ControlEnabled(0, id)) << id;
    // Only the horizontal ruler.
    for (int id = 101; id <= 113; ++id)
        EXPECT_EQ(ControlEnabled(1, id), id == 103) << id;
    for (int id : {401, 402, 403, 404, 302, 3, 4, 501})
        EXPECT_FALSE(ControlEnabled(1, id)) << id;
    // These stay enabled beside the horizontal ruler's check box 103, while 302 and the 400 group
    // do not.
    for (int id : {301, 303, 304, 305})
        EXPECT_TRUE(ControlEnabled(1, id)) << id;

    bool checks[CheckBoxCount] = {};
    checks[8] = true;  // "Zoom Finestra"
    // Index 8 belongs to control 109. Its one tick sets three bits, 0x80, 0x10 and 0x08.
    EXPECT_EQ(FlagsFromChecks(checks, 0), 0x0098);
    // Of the old flags, 0x0400 is carried over because no check box governs it; the other old bits
    // are cleared.
    EXPECT_EQ(FlagsFromChecks(checks, 0x3FFF), 0x0498);
    EXPECT_TRUE(CheckedFromFlags(0x98, 8));
    // 0x80 alone does not show the box as ticked.
    EXPECT_FALSE(CheckedFromFlags(0x80, 8));
}
