// Plane vectors, lines and the clipping rectangle that the force-curve graphs draw and
// pick through.
#include "framework/hfile.h"
#include "geometry/linea2d.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

Punto pt(double x, double y) { return planePoint(x, y); }

Punto withSpace(double x, double y, double X, double Y, double Z)
{
    Punto p = planePoint(x, y);
    p.X = X;
    p.Y = Y;
    p.Z = Z;
    return p;
}

Rettangolo2D square10()
{
    Rettangolo2D r;
    r.Set(10, 10, 0, 0);  // corners in either order
    return r;
}

} // namespace

TEST(Vettore2D, DefaultsAndNormalize)
{
    const Vettore2D d;
    EXPECT_EQ(d.x, 1);
    EXPECT_EQ(d.y, 0);

    const struct {
        double x, y, ex, ey;
    } cases[] = {
        {0, 0, 0, -1},     {3, 4, 0.6, 0.8}, {1e-8, -3, 0, -1}, {5, 0, 1, 0},
        {-5, 1e-9, -1, 0}, {1e-7, 1e-7, std::sqrt(0.5), std::sqrt(0.5)},  // the bound is strict
    };
    for (const auto& c : cases) {
        Vettore2D v(c.x, c.y);
        v.Normalize();
        EXPECT_NEAR(v.x, c.ex, 1e-12) << c.x << "," << c.y;
        EXPECT_NEAR(v.y, c.ey, 1e-12) << c.x << "," << c.y;
    }
}

TEST(Vettore2D, StoredAsTwoDoublesAndAHalfRecordChangesNothing)
{
    const QString path = testutil::testDir("vettore2d") + "/v.bin";
    {
        ChFile f;
        ASSERT_TRUE(f.Create(nullptr, path.toLocal8Bit().constData()));
        EXPECT_TRUE(Vettore2D(0.5, -2).Save(f));
        EXPECT_TRUE(Vettore2D(3, 4).Save(f));
    }
    QByteArray bytes = testutil::readFile(path);
    ASSERT_EQ(bytes.size(), 32);
    EXPECT_EQ(bytes.left(16), testutil::hex("00 00 00 00 00 00 E0 3F 00 00 00 00 00 00 00 C0"));

    // The second vector cut after its x: the read fails and the vector stays as it was.
    testutil::writeFile(path, bytes.left(24));
    ChFile f;
    ASSERT_TRUE(f.OpenRead(nullptr, path.toLocal8Bit().constData()));
    Vettore2D v(9, 9);
    ASSERT_TRUE(v.Load(f));
    EXPECT_EQ(v.x, 0.5);
    EXPECT_EQ(v.y, -2);
    EXPECT_FALSE(v.Load(f));
    EXPECT_EQ(v.x, 0.5);
    EXPECT_EQ(v.y, -2);
}

TEST(Linea2D, NewLineIsTheXAxis)
{
    const Linea2D l;
    EXPECT_EQ(l.a, 0);
    EXPECT_EQ(l.b, 1);
    EXPECT_EQ(l.c, 0);
    EXPECT_EQ(l.dir.x, 1);
    EXPECT_EQ(l.dir.y, 0);
    EXPECT_EQ(l.P.x, 0);
    EXPECT_EQ(l.Q.X, 0);
}

TEST(Linea2D, EquationAndItsInverse)
{
    Linea2D l;
    l.P = pt(2, 3);
    l.P.Z = 7;
    l.dir = Vettore2D(0, 1);
    l.UpdateEquation();
    EXPECT_EQ(l.a, -1);
    EXPECT_EQ(l.b, 0);
    EXPECT_EQ(l.c, 2);  // the line x = 2

    l.SetFromEquation();
    EXPECT_EQ(l.P.x, 2);
    EXPECT_EQ(l.P.y, 0);
    EXPECT_EQ(l.P.Z, 7);  // the space part stays
    EXPECT_EQ(l.dir.x, 0);
    EXPECT_EQ(l.dir.y, -1);

    Linea2D flat;
    flat.a = 0;
    flat.b = 0;
    flat.c = 5;
    flat.P = pt(1, 1);
    flat.SetFromEquation();
    EXPECT_EQ(flat.P.x, 1);
    EXPECT_EQ(flat.dir.x, 1);
}

TEST(Linea2D, IntersectAndParallelLimit)
{
    Linea2D h;  // y = 0
    Linea2D v;
    v.P = pt(3, -1);
    v.dir = Vettore2D(0, 1);
    v.UpdateEquation();
    Punto hit = withSpace(9, 9, 1, 2, 3);
    ASSERT_TRUE(h.Intersect(v, hit));
    EXPECT_EQ(hit.x, 3);
    EXPECT_EQ(hit.y, 0);
    EXPECT_EQ(hit.X, 1);  // only the plane part is written
    double x = 0;
    double y = 0;
    ASSERT_TRUE(v.Intersect(h, x, y));
    EXPECT_DOUBLE_EQ(x, 3);
    EXPECT_DOUBLE_EQ(y, 0);

    // Within about 0.18 degrees the lines count as parallel and nothing is written.
    Linea2D nearly;
    nearly.dir = Vettore2D(0.9999995, 0.001);
    nearly.P = pt(0, 1);
    Punto untouched = pt(42, 42);
    EXPECT_FALSE(h.Intersect(nearly, untouched));
    EXPECT_EQ(untouched.x, 42);
    nearly.dir = Vettore2D(0.99999, 0.005);  // det^2 = 2.5e-5: crosses
    EXPECT_TRUE(h.Intersect(nearly, untouched));
}

TEST(Linea2D, IsLeft)
{
    const Linea2D l;
    EXPECT_TRUE(l.IsLeft(pt(3, 2)));
    EXPECT_FALSE(l.IsLeft(pt(3, -2)));
    EXPECT_FALSE(l.IsLeft(pt(3, 0)));
    Linea2D down;
    down.dir = Vettore2D(0, -1);
    EXPECT_TRUE(down.IsLeft(pt(5, 0)));  // heading down, +x is on the left
}

TEST(Rettangolo2D, SetOrdersTheBoundsAndFillsTheEdges)
{
    Rettangolo2D r;
    r.Set(8, 1, 2, 5);
    EXPECT_EQ(r.xmin, 2);
    EXPECT_EQ(r.xmax, 8);
    EXPECT_EQ(r.ymin, 1);
    EXPECT_EQ(r.ymax, 5);
    EXPECT_EQ(r.edge[1].P.y, 5);
    EXPECT_EQ(r.edge[3].P.x, 8);
    EXPECT_EQ(r.edge[2].dir.y, 1);
    EXPECT_EQ(r.edge[0].dir.x, 1);

    r.Set(0, 0, 0, 4);  // zero width: the lower and upper edges point down
    EXPECT_EQ(r.edge[0].dir.x, 0);
    EXPECT_EQ(r.edge[0].dir.y, -1);
}

TEST(Rettangolo2D, ClipSegmentTable)
{
    const Rettangolo2D r = square10();
    const struct {
        const char* what;
        Punto a, b;
        bool result;
        double x1, y1, x2, y2;
    } cases[] = {
        {"across, parallel to two edges", pt(-5, 5), pt(15, 5), true, 0, 5, 10, 5},
        {"one crossing, the inside end", pt(-5, 5), pt(5, 5), true, 0, 5, 5, 5},
        {"both ends inside", pt(2, 2), pt(8, 8), false, 0, 0, 0, 0},
        {"through two corners", pt(-5, -5), pt(15, 15), true, 0, 0, 10, 10},
        {"touching one corner", pt(-5, 5), pt(5, -5), true, 0, 0, 0, 0},
        {"on the lower edge", pt(-5, 0), pt(15, 0), true, 0, 0, 10, 0},
        {"wholly outside", pt(-5, -5), pt(-1, 20), false, 0, 0, 0, 0},
        {"inside end first", pt(5, 5), pt(5, 15), true, 5, 10, 5, 5},
        {"steep enough over the top edge", pt(1, 9), pt(9, 11), true, 5, 10, 1, 9},
        {"steep enough, inside end last", pt(9, 11), pt(1, 9), true, 5, 10, 1, 9},
        // Within about 0.18 degrees of the edge it leaves through, the segment and the
        // edge count as parallel; with one end inside, the piece up to where the segment
        // leaves is kept, cut along the segment itself.
        {"shallow over the top edge", pt(1, 9.99), pt(9, 10.01), true, 5, 10, 1, 9.99},
        {"shallow, inside end last", pt(9, 10.01), pt(1, 9.99), true, 5, 10, 1, 9.99},
        {"shallow under the bottom edge", pt(2, 0.005), pt(8, -0.005), true, 5, 0, 2, 0.005},
        {"nearly vertical over the left edge", pt(0.001, 3), pt(-0.001, 9), true, 0, 6, 0.001, 3},
        {"nearly vertical over the right edge", pt(9.999, 7), pt(10.001, 1), true, 10, 4, 9.999, 7},
        // No end strictly inside: the tolerances stand. Nothing is found below the bottom
        // or from an end on an edge; one that comes in by the left edge and leaves shallow
        // over the top has only its left crossing, and the far end closes the piece.
        {"shallow below the bottom", pt(-3, -0.01), pt(4, -0.03), false, 0, 0, 0, 0},
        {"shallow from an end on the edge", pt(0, 5), pt(-0.0001, 9), false, 0, 0, 0, 0},
        {"in by the left, out shallow over the top", pt(-1, 9.99), pt(9, 10.01), true, 0, 9.992, 9, 10.01},
    };
    for (const auto& c : cases) {
        Punto o1 = withSpace(-1, -1, 0, 0, 0);
        Punto o2 = withSpace(-1, -1, 0, 0, 0);
        ASSERT_EQ(r.ClipSegment(c.a, c.b, o1, o2), c.result) << c.what;
        if (!c.result) {
            EXPECT_EQ(o1.x, -1) << c.what;  // untouched
            continue;
        }
        EXPECT_NEAR(o1.x, c.x1, 1e-4) << c.what;
        EXPECT_NEAR(o1.y, c.y1, 1e-4) << c.what;
        EXPECT_NEAR(o2.x, c.x2, 1e-4) << c.what;
        EXPECT_NEAR(o2.y, c.y2, 1e-4) << c.what;
    }
}

TEST(Rettangolo2D, ClipSegmentCopiesTheInsideEndWhole)
{
    const Rettangolo2D r = square10();
    Punto o1;
    Punto o2;
    ASSERT_TRUE(r.ClipSegment(withSpace(-5, 5, 1, 2, 3), withSpace(5, 5, 4, 5, 6), o1, o2));
    EXPECT_EQ(o1.X, 0);  // a crossing has no space part
    EXPECT_EQ(o2.X, 4);  // the end b, whole
    EXPECT_EQ(o2.Z, 6);

    ASSERT_TRUE(r.ClipSegment(withSpace(1, 9, 1, 2, 3), pt(9, 11), o1, o2));
    EXPECT_EQ(o1.Z, 0);
    EXPECT_EQ(o2.Z, 3);
    // Cut along a shallow segment: the exit has no space part either, the end inside is
    // copied whole.
    o1 = withSpace(0, 0, 7, 7, 7);
    ASSERT_TRUE(r.ClipSegment(pt(9, 10.01), withSpace(1, 9.99, 1, 2, 3), o1, o2));
    EXPECT_EQ(o1.X, 0);
    EXPECT_EQ(o1.Z, 0);
    EXPECT_EQ(o2.X, 1);
    EXPECT_EQ(o2.Z, 3);
}

TEST(Rettangolo2D, SpanToleranceOfTheSegment)
{
    const Rettangolo2D r = square10();
    Punto o1;
    Punto o2;
    // The segment stops 5e-7 short of the left edge: the crossing still counts.
    EXPECT_TRUE(r.ClipSegment(pt(5, 5), pt(5e-7, 5), o1, o2));
    EXPECT_FLOAT_EQ(o1.x, 0);
    // 2e-6 short it does not (and both ends are inside).
    EXPECT_FALSE(r.ClipSegment(pt(5, 5), pt(2e-6, 5), o1, o2));
}

TEST(Rettangolo2D, CutAndMeet)
{
    const Rettangolo2D r = square10();
    Linea2D diagonal;
    diagonal.dir = Vettore2D(1, 1);
    diagonal.dir.Normalize();
    Punto o1;
    Punto o2;
    ASSERT_TRUE(r.CutLine(diagonal, o1, o2));
    EXPECT_FLOAT_EQ(o1.x, 0);
    EXPECT_FLOAT_EQ(o2.x, 10);
    EXPECT_TRUE(r.MeetsLine(diagonal));

    Linea2D away;
    away.P = pt(20, 0);
    away.dir = Vettore2D(0, 1);
    away.UpdateEquation();
    EXPECT_FALSE(r.CutLine(away, o1, o2));
    EXPECT_FALSE(r.MeetsLine(away));

    EXPECT_TRUE(r.MeetsSegment(pt(-1, 5), pt(1, 5)));
    EXPECT_FALSE(r.MeetsSegment(pt(2, 5), pt(8, 5)));  // inside: no edge crossed
    EXPECT_FALSE(r.MeetsSegment(pt(-8, 5), pt(-1, 5)));
}

TEST(Rettangolo2D, DegenerateInputEndsWithAnAnswer)
{
    const Rettangolo2D r = square10();
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Punto o1;
    Punto o2;
    // A zero-length segment acts as a vertical line through its point.
    EXPECT_FALSE(r.ClipSegment(pt(5, 5), pt(5, 5), o1, o2));
    EXPECT_FALSE(r.ClipSegment(pt(0, 5), pt(0, 5), o1, o2));
    ASSERT_TRUE(r.ClipSegment(pt(5, 0), pt(5, 0), o1, o2));  // on the lower edge
    EXPECT_EQ(o1.x, 5);
    EXPECT_EQ(o2.y, 0);
    // An end at infinity: along an axis the direction is still known, otherwise there is
    // no crossing to report.
    EXPECT_FALSE(r.ClipSegment(pt(inf, 5), pt(5, 5), o1, o2));
    ASSERT_TRUE(r.ClipSegment(pt(5, 5), pt(5, -inf), o1, o2));
    EXPECT_EQ(o1.y, 0);
    EXPECT_EQ(o2.y, 5);
    EXPECT_FALSE(r.ClipSegment(pt(nan, nan), pt(nan, 5), o1, o2));
    EXPECT_FALSE(r.MeetsSegment(pt(nan, 0), pt(1, 1)));

    Rettangolo2D flat;
    flat.Set(0, 0, 0, 0);
    EXPECT_FALSE(flat.ClipSegment(pt(3, 3), pt(4, 4), o1, o2));
}
