// Normalisation and plane angles, points and vectors: distances, text forms, the stored
// records, rotations, extent boxes, plane frames and angles between directions.
#include "framework/hfile.h"
#include "geometry/csys3d.h"
#include "geometry/geofunz.h"
#include "geometry/punto.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

// Fills all five fields: spacePoint sets the space triple X, Y, Z, then the plane pair x, y is
// assigned separately. The two parts are independent, so a test can give them unrelated values and
// see which part an operation touches.
Punto full(float x, float y, double X, double Y, double Z)
{
    Punto p = spacePoint(X, Y, Z);
    p.x = x;
    p.y = y;
    return p;
}

QString folder()
{
    return testutil::testDir("punto") + "/";
}

} // namespace

TEST(Normalize, PairsAndTriples)
{
    // Each row is an input pair and its expected unit vector. In the second row plain division by
    // the length would leave about -3.3e-9 or 3.3e-9 in the small component, well outside the
    // 1e-12 tolerance, so that component has to be dropped. A null pair becomes (0, -1) instead of
    // dividing by zero.
    const struct {
        double x, y, ex, ey;
    } pairs[] = {{3, 4, 0.6, 0.8}, {1e-8, -3, 0, -1}, {5, 0, 1, 0}, {-5, 1e-9, -1, 0}, {0, 0, 0, -1}};
    for (const auto& c : pairs) {
        double x = c.x;
        double y = c.y;
        Normalize2(x, y);
        EXPECT_NEAR(x, c.ex, 1e-12);
        EXPECT_NEAR(y, c.ey, 1e-12);
        float fx = static_cast<float>(c.x);
        float fy = static_cast<float>(c.y);
        Normalize2(fx, fy);
        EXPECT_NEAR(fx, c.ex, 1e-6);
        EXPECT_NEAR(fy, c.ey, 1e-6);
    }
    // Three components treat a small value differently from two: in the first row x stays at 1e-8,
    // where division by the length 5 would give 2e-9. The null triple becomes (0, 0, -1).
    const struct {
        double x, y, z, ex, ey, ez;
    } triples[] = {{1e-8, 3, 4, 1e-8, 0.6, 0.8}, {0, 0, 0, 0, 0, -1}, {2, 0, 0, 1, 0, 0},
                   {2, 3, 6, 2.0 / 7, 3.0 / 7, 6.0 / 7}};
    for (const auto& c : triples) {
        double x = c.x;
        double y = c.y;
        double z = c.z;
        Normalize3(x, y, z);
        EXPECT_NEAR(x, c.ex, 1e-12);
        EXPECT_NEAR(y, c.ey, 1e-12);
        EXPECT_NEAR(z, c.ez, 1e-12);
    }
}

TEST(AngleBetween, CounterClockwiseOverAFullTurn)
{
    // The arguments are two direction vectors, and the angle runs counter-clockwise from the first
    // to the second. Swapping them therefore gives the rest of the turn: a quarter here, three
    // quarters in the next check.
    EXPECT_NEAR(AngleBetween(1, 0, 0, 1), Pi / 2, 1e-12);
    EXPECT_NEAR(AngleBetween(0, 1, 1, 0), geo::FullTurn - Pi / 2, 1e-12);
    EXPECT_EQ(AngleBetween(1, 0, 2, 0), geo::FullTurn);  // never 0
    EXPECT_NEAR(AngleBetween(1, 0, -1, 0), geo::FullTurn - Pi, 1e-12);
    // The reflex side at a corner of a counter-clockwise square.
    const double a[2] = {0, 0};
    const double b[2] = {1, 0};
    const double c[2] = {1, 1};
    // The vertex is the middle argument. From b, a lies at 180 degrees and c at 90, so turning
    // counter-clockwise from a to c takes 270 degrees.
    EXPECT_NEAR(AngleAtVertex(a, b, c), geo::FullTurn - Pi / 2, 1e-12);
}

TEST(Punto, ArithmeticOnAllFiveFields)
{
    Punto a = full(1, 2, 3, 4, 5);
    const Punto b = full(10, 20, 30, 40, 50);
    const Punto s = a + b;
    EXPECT_EQ(s.x, 11);
    EXPECT_EQ(s.Z, 55);
    const Punto d = b - a;
    EXPECT_EQ(d.y, 18);
    EXPECT_EQ(d.Y, 36);
    a += b;
    a -= b;
    EXPECT_EQ(a.X, 3);
    EXPECT_EQ(Punto().Z, 0);
}

TEST(Punto, DistancesDropSmallComponents)
{
    // The third row is the one that proves the dropping: two components of 0.000005 would
    // otherwise give about 0.000007, beyond the 1e-6 tolerance. In the second row the small
    // component changes the result by far less than the tolerance either way.
    const struct {
        Punto a, b;
        double d2;
    } plane[] = {
        {full(0, 0, 0, 0, 0), full(3, 4, 0, 0, 0), 5},
        {full(0, 0, 0, 0, 0), full(3, 0.000005f, 0, 0, 0), 3},
        {full(0, 0, 0, 0, 0), full(0.000005f, 0.000005f, 0, 0, 0), 0},
        {full(0, 0, 0, 0, 0), full(0, -2, 0, 0, 0), 2},
    };
    for (const auto& c : plane)
        EXPECT_NEAR(Punto::Distance2D(c.a, c.b), c.d2, 1e-6);
    EXPECT_EQ(Punto::Distance3D(spacePoint(1, 1, 7), spacePoint(1, 1, 0)), 7);
    EXPECT_NEAR(Punto::Distance3D(spacePoint(0, 0, 0), spacePoint(1, 2, 2)), 3, 1e-12);
}

TEST(Punto, TextForms)
{
    char buffer[128];
    const Punto p = full(1, 2, 3, 4, 5);
    EXPECT_STREQ(p.Format(buffer), "xy: (  1.0000,  2.0000) rxyz: (  3.0000,  4.0000,  5.0000)");
    EXPECT_EQ(std::strlen(buffer), 58u);
    EXPECT_STREQ(p.Format3D(buffer), "  3.0000,  4.0000,  5.0000");
    EXPECT_STREQ(p.Format2D(buffer), "  1.0000,  2.0000");
    // With fields 8 characters wide the full text takes 58. Four of these values need 9, which
    // makes 62, so the text and its terminator still fit in 64 bytes.
    const Punto wide = full(-999.9999f, 0, -999.9999, -999.9999, -999.9999);
    EXPECT_LE(std::strlen(wide.Format(buffer)), 63u);
}

TEST(Punto, StoredRecordsAndShortReads)
{
    const QString path = folder() + "punto.bin";
    {
        ChFile f;
        ASSERT_TRUE(f.Create(nullptr, path.toLocal8Bit().constData()));
        EXPECT_EQ(full(1, -2, 0.5, 3, -1).Save(f), 1);
        EXPECT_TRUE((Vettore3D{1, 2, 3}).Save(f));
        EXPECT_TRUE((Vettore3Df{1, 2, 3}).Save(f));
    }
    const QByteArray bytes = testutil::readFile(path);
    // The three records follow one another without headers: two floats and three doubles, then
    // three doubles, then three floats.
    EXPECT_EQ(bytes.size(), 32 + 24 + 12);
    EXPECT_EQ(bytes.left(32), testutil::hex("00 00 80 3F 00 00 00 C0 00 00 00 00 00 00 E0 3F"
                                            " 00 00 00 00 00 00 08 40 00 00 00 00 00 00 F0 BF"));
    // Offset 56 is where the third record starts, after 32 and 24 bytes.
    EXPECT_EQ(bytes.mid(56), testutil::hex("00 00 80 3F 00 00 00 40 00 00 40 40"));

    ChFile f;
    ASSERT_TRUE(f.OpenRead(nullptr, path.toLocal8Bit().constData()));
    // The loads must follow the order of the saves, because each one continues where the previous
    // one stopped and the records carry no type mark.
    Punto p;
    ASSERT_EQ(p.Load(f), 1);
    EXPECT_EQ(p.y, -2);
    EXPECT_EQ(p.X, 0.5);
    Vettore3D v;
    ASSERT_TRUE(v.Load(f));
    EXPECT_EQ(v.z, 3);
    Vettore3Df vf;
    ASSERT_TRUE(vf.Load(f));
    EXPECT_EQ(vf.y, 2);
    // At the end of the file nothing is read and nothing changes.
    Punto kept = full(7, 7, 7, 7, 7);
    EXPECT_EQ(kept.Load(f), 0);
    EXPECT_EQ(kept.X, 7);
    EXPECT_FALSE(v.Load(f));
    EXPECT_EQ(v.x, 1);
}

TEST(Punto, Rotations)
{
    Punto p = full(2, 1, 1, 0, 0);
    // Relative to the centre (1, 1) the point is at (1, 0). A counter-clockwise quarter turn takes
    // that to (0, 1), hence (1, 2).
    p.RotatePlane(full(1, 1, 0, 0, 0), static_cast<float>(Pi / 2));
    EXPECT_NEAR(p.x, 1, 1e-6);
    EXPECT_NEAR(p.y, 2, 1e-6);
    EXPECT_EQ(p.X, 1);  // the space part is not touched

    const Punto centre;
    const Punto zeroSines;
    const Punto unitCosines = spacePoint(1, 1, 1);
    Punto q = spacePoint(1, 2, 3);
    q.Rotate3D(centre, zeroSines, unitCosines);
    EXPECT_EQ(q.X, 1);
    EXPECT_EQ(q.Z, 3);
    Punto r = spacePoint(1, 0, 0);
    // Rotate3D takes the sines and cosines of the three axis angles, not the angles. Sine 1 and
    // cosine 0 in the Z place are a quarter turn about Z, which carries the X axis onto Y.
    r.Rotate3D(centre, spacePoint(0, 0, 1), spacePoint(1, 1, 0));
    EXPECT_NEAR(r.X, 0, 1e-15);
    EXPECT_NEAR(r.Y, 1, 1e-15);

    Punto m = spacePoint(1, 2, 3);
    // Each coordinate becomes twice the centre minus itself: 2 - 1, 2 - 2 and 2 - 3.
    m.MirrorPoint(spacePoint(1, 1, 1));
    EXPECT_EQ(m.X, 1);
    EXPECT_EQ(m.Y, 0);
    EXPECT_EQ(m.Z, -1);

    CSys3D s;
    // With null angles the frame's XY plane is the horizontal plane Z = 1, so a height of 3
    // mirrors to 2 - 3 = -1. Mirroring about its X axis below also reverses Y, since that axis
    // passes through Y = 0, Z = 1.
    s.Set(spacePoint(0, 0, 1), 0, 0, 0);
    Punto a = full(9, 9, 1, 2, 3);
    a.MirrorXY(s);
    EXPECT_NEAR(a.Z, -1, 1e-12);
    EXPECT_EQ(a.x, 9);
    Punto b = spacePoint(1, 2, 3);
    b.MirrorAxisX(s);
    EXPECT_NEAR(b.X, 1, 1e-12);
    EXPECT_NEAR(b.Y, -2, 1e-12);
    EXPECT_NEAR(b.Z, -1, 1e-12);
}

TEST(Vettore3D, ZeroSmallAndNormalize)
{
    Vettore3D v{1e-10, -1e-9, 2};
    v.ZeroSmall(1e-9);
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.y, -1e-9);  // a value equal to the bound stays
    v.Normalize();
    EXPECT_EQ(v.z, 1);
    Vettore3Df f{0, 0, 0};
    // A null vector takes the same fallback direction as Normalize3, so z is -1 and not a division
    // by zero.
    f.Normalize();
    EXPECT_EQ(f.z, -1);
}

TEST(Ingombro, AddPointsAndBoxes)
{
    Ingombro box;
    const Punto first = full(1, 2, 3, 4, 5);
    // Both corners start on the first point, so adding that point again must leave the box
    // unchanged.
    box.min = {1, 2, 3, 4, 5};
    box.max = box.min;
    box.Add(first);
    EXPECT_EQ(box.min.Z, 5);
    EXPECT_EQ(box.max.x, 1);
    box.Add(full(-1, 5, 3, 0, 9));
    EXPECT_EQ(box.min.x, -1);
    EXPECT_EQ(box.max.y, 5);
    EXPECT_EQ(box.min.Y, 0);
    EXPECT_EQ(box.max.Z, 9);
    Ingombro other;
    other.min = {-5, 0, 0, 0, 0};
    other.max = {0, 0, 0, 0, 100};
    // Adding a box merges each field by itself: x takes the new minimum -5 and Z the new maximum
    // 100, while the maximum y stays 5 because the other box reaches only 0.
    box.Add(other);
    EXPECT_EQ(box.min.x, -5);
    EXPECT_EQ(box.max.Z, 100);
    EXPECT_EQ(box.max.y, 5);
}

TEST(Riferimento2D, GlobalAndBack)
{
    Riferimento2D r;
    r.origin = full(3, -2, 0, 0, 0);
    EXPECT_EQ(r.SetAngle(0.7), 0.7);
    Punto p = full(1.5f, 4, 0, 0, 0);
    // ToLocal must undo ToGlobal. The plane pair is stored in single precision, so the round trip
    // is compared to 1e-5 and not exactly.
    r.ToGlobal(p);
    r.ToLocal(p);
    EXPECT_NEAR(p.x, 1.5, 1e-5);
    EXPECT_NEAR(p.y, 4, 1e-5);

    r.SetAngle(Pi / 2);
    Punto q = full(1, 0, 0, 0, 0);
    // The rotation comes before the shift: (1, 0) turns to (0, 1), and the origin (3, -2) then
    // moves it to (3, -1).
    r.ToGlobal(q);
    EXPECT_NEAR(q.x, 3, 1e-6);
    EXPECT_NEAR(q.y, -1, 1e-6);
}

TEST(Angles, DirectionAndSpaceAngles)
{
    const Punto o;
    // A horizontal difference of 0.000001 counts as zero, so the result is exactly the
    // quarter-turn constant. Two coincident points give the same value further down.
    EXPECT_EQ(DirectionAngle(o, full(0.000001f, 5, 0, 0, 0)), geo::QuarterTurn);
    // The angle is that of the line, without its sense: (-1, -1) gives 45 degrees and not 225, and
    // (-1, 1) gives 135.
    EXPECT_NEAR(DirectionAngle(o, full(-1, -1, 0, 0, 0)), Pi / 4, 1e-12);
    EXPECT_NEAR(DirectionAngle(o, full(-1, 1, 0, 0, 0)), geo::HalfTurn12 - Pi / 4, 1e-12);
    EXPECT_EQ(DirectionAngle(o, o), geo::QuarterTurn);
    EXPECT_EQ(DirectionAngle(o, full(5, 0.000001f, 0, 0, 0)), 0);

    EXPECT_NEAR(AngleBetweenDirections(o, full(1, 0, 0, 0, 0), o, full(0, 1, 0, 0, 0)), Pi / 2, 1e-12);

    EXPECT_NEAR(AngleBetween3D(o, spacePoint(1, 0, 0), o, spacePoint(0, 1, 0)), Pi / 2, 1e-6);
    // Parallel directions give a full turn, not 0, as in AngleBetween. Callers that look for a
    // null angle must allow for this.
    EXPECT_EQ(AngleBetween3D(o, spacePoint(1, 0, 0), o, spacePoint(3, 0, 0)), geo::FullTurn);
    // Measured in the plane the two directions span, whatever its place in space.
    EXPECT_NEAR(AngleAtVertex3D(spacePoint(1, 1, 1), spacePoint(1, 1, 5), spacePoint(1, 4, 4)), Pi / 4,
                1e-6);
}
