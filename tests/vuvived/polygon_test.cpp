// Polygon orientation, reversal and containment, segment crossings, the polygon offset and
// loop removal.
#include "geometry/csys3d.h"
#include "geometry/polygon.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// Sets the space coordinates X, Y, Z; the plane pair x, y is a separate part of the same Punto,
// and many checks below depend on the two not being mixed up.
Punto sp(double X, double Y, double Z) { return spacePoint(X, Y, Z); }
Punto pp(double x, double y) { return planePoint(x, y); }

CArray<Punto> planeArray(std::initializer_list<std::pair<double, double>> xy)
{
    CArray<Punto> a;
    for (const auto& [x, y] : xy)
        a.Add(pp(x, y));
    return a;
}

// Reads back only the plane pair, as floats, so whole arrays can be compared exactly; the values
// chosen for these checks are small enough to be exact in a float.
std::vector<std::pair<float, float>> planeOf(const CArray<Punto>& a)
{
    std::vector<std::pair<float, float>> r;
    for (int i = 0; i < a.GetCount(); ++i)
        r.emplace_back(a[i].x, a[i].y);
    return r;
}

} // namespace

TEST(Polygon, Orientation)
{
    const Vettore2D ccw[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Vettore2D cw[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    EXPECT_FALSE(IsClockwise(ccw, 4));
    EXPECT_TRUE(IsClockwise(cw, 4));
    // The vertex (2, 1) turns the other way from the rest, so a test on a single corner could be
    // misled. The signed area decides: the cross products add up to 20, an area of +10, hence
    // counterclockwise.
    const Vettore2D concave[] = {{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}};
    EXPECT_FALSE(IsClockwise(concave, 5));

    // Here the first point is repeated at the end; the closing edge of zero length must not change
    // the answer.
    CArray<Vettore2D> closed;
    for (const Vettore2D& v : {Vettore2D(0, 0), Vettore2D(1, 0), Vettore2D(1, 1), Vettore2D(0, 1), Vettore2D(0, 0)})
        closed.Add(v);
    EXPECT_FALSE(IsClockwise(closed));

    CArray<Punto> square = planeArray({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
    EXPECT_FALSE(IsClockwisePlane(square));
    // The end points stay in place and only those between them are reversed, so a closed polygon
    // remains closed on the same start point.
    ReversePolygon(square);
    EXPECT_EQ(planeOf(square), (std::vector<std::pair<float, float>>{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}));
    EXPECT_TRUE(IsClockwisePlane(square));

    // The space pairs: the same square in each projection.
    CArray<Punto> xz;
    for (const Punto& p : {sp(0, 9, 0), sp(1, 9, 0), sp(1, 9, 1), sp(0, 9, 1), sp(0, 9, 0)})
        xz.Add(p);
    EXPECT_FALSE(IsClockwiseXZ(xz));
    CArray<Punto> yz;
    // Taken as (Y, Z) pairs the points run (0,0), (0,1), (1,1), (1,0), which is clockwise; the
    // constant X = 5 plays no part.
    for (const Punto& p : {sp(5, 0, 0), sp(5, 0, 1), sp(5, 1, 1), sp(5, 1, 0), sp(5, 0, 0)})
        yz.Add(p);
    EXPECT_TRUE(IsClockwiseYZ(yz));
    CArray<Punto> xy;
    for (const Punto& p : {sp(0, 0, 3), sp(2, 0, 3), sp(0, 2, 3), sp(0, 0, 3)})
        xy.Add(p);
    EXPECT_FALSE(IsClockwiseXY(xy));

    CArray<Punto> none;
    EXPECT_FALSE(IsClockwisePlane(none));  // ends with an answer
    EXPECT_FALSE(IsClockwise(ccw, 0));
}

TEST(Polygon, ReverseSmallArrays)
{
    CArray<Punto> triangle = planeArray({{0, 0}, {1, 0}, {0, 1}, {0, 0}});
    ReversePolygon(triangle);
    EXPECT_EQ(planeOf(triangle), (std::vector<std::pair<float, float>>{{0, 0}, {0, 1}, {1, 0}, {0, 0}}));
    // With three points there is a single inner one, so nothing moves, even though this array
    // isn't closed.
    CArray<Punto> three = planeArray({{0, 0}, {1, 0}, {2, 0}});
    ReversePolygon(three);
    EXPECT_EQ(planeOf(three), (std::vector<std::pair<float, float>>{{0, 0}, {1, 0}, {2, 0}}));
}

// The border is half open: on this square a point on the lower edge, (0.5, 0), is inside and one
// on the upper edge, (0.5, 1), is outside. Polygons that share such an edge therefore don't both
// claim the point.
TEST(Polygon, PointInPolygonTable)
{
    const Vettore2D square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const struct {
        double x, y;
        bool inside;
    } cases[] = {{0.5, 0.5, true}, {1.5, 0.5, false}, {0.5, 1.5, false}, {0.5, 0, true},
                 {0.5, 1, false},  {-0.1, 0.5, false}};
    for (const auto& c : cases)
        EXPECT_EQ(PointInPolygon(c.x, c.y, square, 4), c.inside) << c.x << "," << c.y;
    EXPECT_FALSE(PointInPolygon(0, 0, square, 0));
    // Repeated vertices make edges of zero length, which must neither divide by zero nor count as
    // a crossing.
    const Vettore2D repeated[] = {{0, 0}, {0, 0}, {2, 0}, {2, 2}, {2, 2}, {0, 2}};
    EXPECT_TRUE(PointInPolygon(1, 1, repeated, 6));
}

// Elements 0 and 1 are the ends of the first segment, 2 and 3 those of the second, and 4 receives
// the crossing. Touching at an end counts as a crossing, a collinear overlap doesn't, and a
// segment of zero length crosses if it lies on the other one.
TEST(SegmentsCross, Table)
{
    const struct {
        const char* what;
        double x[4], y[4];
        bool crosses;
        double cx, cy;
    } cases[] = {
        {"diagonals", {0, 2, 0, 2}, {0, 2, 2, 0}, true, 1, 1},
        {"meeting at an end", {0, 1, 1, 1}, {0, 0, 0, 1}, true, 1, 0},
        {"collinear overlap", {0, 2, 1, 3}, {0, 0, 0, 0}, false, 0, 0},
        {"outside one segment", {0, 1, 2, 2}, {0, 0, -1, 1}, false, 0, 0},
        {"vertical tested along y", {0, 0, -1, 1}, {0, 2, 1, 1}, true, 0, 1},
        {"zero length on the other", {1, 1, 0, 2}, {1, 1, 0, 2}, true, 1, 1},
        {"zero length off the other", {1, 1, 0, 2}, {1.5, 1.5, 0, 2}, false, 0, 0},
    };
    for (const auto& c : cases) {
        // The -9 in the result slot shows whether it was written: without a crossing it must still
        // be there.
        double xs[5] = {c.x[0], c.x[1], c.x[2], c.x[3], -9};
        double ys[5] = {c.y[0], c.y[1], c.y[2], c.y[3], -9};
        ASSERT_EQ(SegmentsCross(xs, ys), c.crosses) << c.what;
        EXPECT_DOUBLE_EQ(xs[4], c.crosses ? c.cx : -9) << c.what;
        EXPECT_DOUBLE_EQ(ys[4], c.crosses ? c.cy : -9) << c.what;
    }

    float out[2] = {0, 0};
    // The lines y = x and x + y = 2/3 meet at x = y = 1/3, a value with no exact binary form,
    // hence the comparison with float tolerance.
    ASSERT_TRUE(SegmentsCross(pp(0, 0), pp(1, 1), pp(0, 2.0 / 3), pp(2.0 / 3, 0), out));
    EXPECT_FLOAT_EQ(out[0], 1.0f / 3);
    EXPECT_FLOAT_EQ(out[1], 1.0f / 3);

    const double inf = std::numeric_limits<double>::infinity();
    // An infinite end point has to give a plain no, not a crossing made of NaN.
    double xs[5] = {0, inf, 0, 1, 0};
    double ys[5] = {0, 1, 1, 0, 0};
    EXPECT_FALSE(SegmentsCross(xs, ys));
}

TEST(SegmentsCross, Projections)
{
    Punto out = sp(7, 7, 7);
    out.x = 3;
    // The segments lie at Z = 5 and Z = 1 and never meet in space; only their projections cross,
    // at (1, 1). Just the two projected coordinates are written, so Z = 7 and the plane x = 3
    // survive.
    ASSERT_TRUE(SegmentsCrossXY(sp(0, 0, 5), sp(2, 2, 5), sp(0, 2, 1), sp(2, 0, 1), &out));
    EXPECT_DOUBLE_EQ(out.X, 1);
    EXPECT_DOUBLE_EQ(out.Y, 1);
    EXPECT_EQ(out.Z, 7);
    EXPECT_EQ(out.x, 3);
    out = sp(7, 7, 7);
    ASSERT_TRUE(SegmentsCrossXZ(sp(0, 9, 0), sp(2, 9, 2), sp(0, 1, 2), sp(2, 1, 0), &out));
    EXPECT_DOUBLE_EQ(out.Z, 1);
    EXPECT_EQ(out.Y, 7);
    out = sp(7, 7, 7);
    ASSERT_TRUE(SegmentsCrossYZ(sp(9, 0, 0), sp(9, 2, 2), sp(1, 0, 2), sp(1, 2, 0), &out));
    EXPECT_EQ(out.X, 7);
    EXPECT_DOUBLE_EQ(out.Y, 1);
    // Seen along Z the first segment shrinks to the point (0, 0), which isn't on the other one at
    // X = 1. With no crossing to store, a null result pointer is accepted.
    EXPECT_FALSE(SegmentsCrossXY(sp(0, 0, 0), sp(0, 0, 5), sp(1, 0, 0), sp(1, 1, 0), nullptr));
}

TEST(RemoveLoops, CutsTheLoop)
{
    // The segment from (2, 2) to (2, -2) crosses the first one at (2, 0). That crossing takes the
    // place of (4, 0), and (4, 2) and (2, 2) are dropped, so seven points become five.
    CArray<Punto> p = planeArray({{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, -2}, {6, -2}, {8, 0}});
    // A mark on the vertex about to be replaced, to show that the crossing is a new point and
    // doesn't inherit the old one's space coordinates.
    p[1].Z = 9;
    RemoveLoops(p);
    EXPECT_EQ(planeOf(p), (std::vector<std::pair<float, float>>{{0, 0}, {2, 0}, {2, -2}, {6, -2}, {8, 0}}));
    EXPECT_EQ(p[1].Z, 0);  // the crossing has no space part

    // These segments do cross, at (3, 0), but an array of only five points is left uncut.
    CArray<Punto> five = planeArray({{0, 0}, {4, 0}, {4, 2}, {2, -2}, {6, -2}});
    RemoveLoops(five);
    EXPECT_EQ(five.GetCount(), 5);

    // Two loops one after the other: both are cut, without recursion.
    CArray<Punto> twice = planeArray({{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, -2}, {6, -2}, {10, -2},
                                      {10, 0}, {8, 0}, {8, -4}, {12, -4}, {14, -4}, {16, -4}});
    // The second loop is closed by the segment from (8, 0) to (8, -4), which crosses the edge at Y
    // = -2 in (8, -2). Each cut puts one point in place of three, so 13 points become 9.
    RemoveLoops(twice);
    EXPECT_EQ(planeOf(twice), (std::vector<std::pair<float, float>>{
                                  {0, 0}, {2, 0}, {2, -2}, {6, -2}, {8, -2}, {8, -4}, {12, -4}, {14, -4}, {16, -4}}));

    // A long zig-zag whose every early segment is crossed: ends promptly.
    CArray<Punto> zig;
    // The points swing between x = 0 and x = 100 while y creeps up to 19.99. The last segment,
    // vertical at x = 50, then crosses all those swings, the worst case for a search that starts
    // again after each cut.
    for (int i = 0; i < 2000; ++i)
        zig.Add(pp(i % 2 == 0 ? 0 : 100, i * 0.01));
    zig.Add(pp(50, -1));
    zig.Add(pp(50, 100));
    RemoveLoops(zig);
    EXPECT_LT(zig.GetCount(), 2002);
}

TEST(RemoveLoops, ClosedFormRemovesOneVertexThenCutsOpen)
{
    CArray<Punto> p = planeArray({{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, -2}, {6, -2}, {8, 0}, {0, 0}});
    RemoveLoopsClosed(p);
    // One vertex at the cut, then the open form over the whole array.
    EXPECT_EQ(planeOf(p).front(), (std::pair<float, float>{0, 0}));
    EXPECT_EQ(p[1].x, 2);
    EXPECT_EQ(p[1].y, 0);
    EXPECT_LT(p.GetCount(), 8);

    // A closed polygon without loops comes back whole: the meeting of its last and first edges at
    // the shared point must not be taken for a loop.
    CArray<Punto> square = planeArray({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}});
    RemoveLoopsClosed(square);
    EXPECT_EQ(square.GetCount(), 5);
    CArray<Punto> empty;
    RemoveLoopsClosed(empty);
    RemoveLoops(empty);
    EXPECT_EQ(empty.GetCount(), 0);
}

TEST(OffsetPolygon, SquareBothWaysAndBothSigns)
{
    const Punto ccw[] = {sp(0, 0, 0), sp(10, 0, 0), sp(10, 10, 0), sp(0, 10, 0)};
    // Both signs must give the same inner square, so for this polygon the sign of the distance
    // doesn't choose the side.
    for (const double d : {1.0, -1.0}) {
        CArray<Punto> out;
        ASSERT_TRUE(OffsetPolygon(ccw, 4, &out, d)) << d;
        ASSERT_EQ(out.GetCount(), 4) << d;
        const double expected[4][2] = {{1, 1}, {9, 1}, {9, 9}, {1, 9}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(out[i].X, expected[i][0], 1e-5) << d << " " << i;
            EXPECT_NEAR(out[i].Y, expected[i][1], 1e-5) << d << " " << i;
            EXPECT_NEAR(out[i].Z, 0, 1e-9);
        }
    }

    // What the caller had in out stays as it was, and does not hide an offset vertex
    // that happens to share its plane pair.
    CArray<Punto> filled;
    Punto mine = sp(100, 200, 300);
    mine.x = 9;
    mine.y = 1;
    filled.Add(mine);
    ASSERT_TRUE(OffsetPolygon(ccw, 4, &filled, 1));
    // The offset vertices are appended after what was there: one point of the caller and four new
    // ones, with the second offset vertex at index 2.
    ASSERT_EQ(filled.GetCount(), 5);
    EXPECT_EQ(filled[0].X, 100);
    EXPECT_EQ(filled[0].Z, 300);
    EXPECT_NEAR(filled[2].X, 9, 1e-5);
    EXPECT_NEAR(filled[2].Y, 1, 1e-5);

    // The same square the other way round also shrinks, and the result keeps the order of the
    // input, so out[i] still belongs to vertex i.
    const Punto cw[] = {sp(0, 0, 0), sp(0, 10, 0), sp(10, 10, 0), sp(10, 0, 0)};
    CArray<Punto> out;
    ASSERT_TRUE(OffsetPolygon(cw, 4, &out, 1));
    ASSERT_EQ(out.GetCount(), 4);
    const double expected[4][2] = {{1, 1}, {1, 9}, {9, 9}, {9, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(out[i].X, expected[i][0], 1e-5) << i;
        EXPECT_NEAR(out[i].Y, expected[i][1], 1e-5) << i;
    }
}

TEST(OffsetPolygon, PlanarityAndDegenerateInput)
{
    // The last vertex is 5 above the plane of the others. A polygon that isn't planar, or has
    // fewer than three points, is refused with nothing added to out, which the check on the tilted
    // square's count relies on.
    const Punto lifted[] = {sp(0, 0, 0), sp(10, 0, 0), sp(10, 10, 0), sp(0, 10, 5)};
    CArray<Punto> out;
    EXPECT_FALSE(OffsetPolygon(lifted, 4, &out, 1));
    EXPECT_FALSE(OffsetPolygon(lifted, 2, &out, 1));
    EXPECT_EQ(out.GetCount(), 0);

    // A tilted but planar square is offset within its own plane.
    CSys3D tilt;
    tilt.Set(sp(5, -2, 3), 0.3, 0.7, 1.1);
    Punto square[4] = {sp(0, 0, 0), sp(10, 0, 0), sp(10, 10, 0), sp(0, 10, 0)};
    for (Punto& p : square)
        tilt.ToGlobal(&p);
    ASSERT_TRUE(OffsetPolygon(square, 4, &out, 1));
    ASSERT_EQ(out.GetCount(), 4);
    // The expected corner is worked out in the square's own frame, where the offset is simply (1,
    // 1, 0), and then carried into space by the same transformation as the vertices.
    Punto corner = sp(1, 1, 0);
    tilt.ToGlobal(&corner);
    EXPECT_NEAR(out[0].X, corner.X, 1e-4);
    EXPECT_NEAR(out[0].Y, corner.Y, 1e-4);
    EXPECT_NEAR(out[0].Z, corner.Z, 1e-4);

    // Straight-through vertices (two collinear edges) give points on the moved edge, also
    // where they come first and the polygon's frame is turned over.
    const Punto withMidpoint[] = {sp(0, 0, 0), sp(5, 0, 0), sp(10, 0, 0), sp(10, 10, 0), sp(0, 10, 0)};
    CArray<Punto> mid;
    ASSERT_TRUE(OffsetPolygon(withMidpoint, 5, &mid, 1));
    ASSERT_EQ(mid.GetCount(), 5);
    EXPECT_NEAR(mid[1].X, 5, 1e-5);
    EXPECT_NEAR(mid[1].Y, 1, 1e-5);
    EXPECT_NEAR(mid[3].Y, 9, 1e-5);
    const Punto straight[] = {sp(0, 0, 0), sp(10, 0, 0), sp(10, 10, 0), sp(5, 10, 0), sp(0, 10, 0)};
    CArray<Punto> s;
    ASSERT_TRUE(OffsetPolygon(straight, 5, &s, 1));
    ASSERT_EQ(s.GetCount(), 5);
    EXPECT_NEAR(s[3].X, 5, 1e-5);
    EXPECT_NEAR(s[3].Y, 9, 1e-5);

    // Too wide an offset for a thin polygon, an infinite one, a polygon of one repeated
    // point: each ends with an answer.
    const double inf = std::numeric_limits<double>::infinity();
    const Punto thin[] = {sp(0, 0, 0), sp(10, 0, 0), sp(10, 1, 0), sp(0, 1, 0)};
    CArray<Punto> t;
    // The polygon is only 1 high, so an offset of 3 has no sensible shape; neither the result nor
    // the points are checked, just that the call returns.
    OffsetPolygon(thin, 4, &t, 3);
    CArray<Punto> u;
    EXPECT_FALSE(OffsetPolygon(thin, 4, &u, inf));
    EXPECT_FALSE(OffsetPolygon(thin, 4, &u, std::numeric_limits<double>::quiet_NaN()));
    // Four equal points have no edge direction and no plane, so the offset is refused.
    const Punto repeated[] = {sp(1, 1, 1), sp(1, 1, 1), sp(1, 1, 1), sp(1, 1, 1)};
    CArray<Punto> r;
    EXPECT_FALSE(OffsetPolygon(repeated, 4, &r, 1));
}
