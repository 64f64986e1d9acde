// Segments in the plane and in space, space lines and rounding to five digits.
#include "geometry/linea2d.h"
#include "geometry/segment3d.h"
#include "messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks plane and space segments, space lines and five-digit rounding against results worked out
// by hand. A Punto carries two positions, lower-case x, y in the plane and capital X, Y, Z in
// space, so the tests set one part and watch what happens to the other. Output arguments start
// with marker values, which shows whether a call wrote to them. The tests are independent of each
// other except for the global switch geo::ArrotondaIntersezioni, which has to be off again when a
// test ends.
Segment3D seg(double x1, double y1, double z1, double x2, double y2, double z2)
{
    return Segment3D{x1, y1, z1, x2, y2, z2};
}

} // namespace

TEST(Segment3D, IntersectTable)
{
    // X, Y, Z count only in rows with a true result. In "tilted plane" the segments are (2t, 2t,
    // 2t) and (2-2s, 2s, 2s), which meet at t = s = 0.5, giving (1, 1, 1). In "lines cross
    // outside" the lines meet at x = 3, past the first segment's end at 1.
    const struct {
        const char* what;
        Segment3D a, b;
        bool result;
        double X, Y, Z;
    } cases[] = {
        {"crossing", seg(0, 0, 0, 2, 0, 0), seg(1, -1, 0, 1, 1, 0), true, 1, 0, 0},
        {"lines cross outside", seg(0, 0, 0, 1, 0, 0), seg(3, -1, 0, 3, 1, 0), false, 0, 0, 0},
        {"skew", seg(0, 0, 0, 1, 0, 0), seg(0, 1, 1, 0, 2, 1), false, 0, 0, 0},
        {"shared start", seg(0, 0, 0, 1, 0, 0), seg(0, 0, 0, 0, 5, 5), true, 0, 0, 0},
        {"start on the other's end", seg(0, 0, 0, 1, 0, 0), seg(1, 0, 0, 1, 5, 5), true, 1, 0, 0},
        {"parallel", seg(0, 0, 0, 1, 0, 0), seg(0, 1, 0, 1, 1, 0), false, 0, 0, 0},
        {"tilted plane", seg(0, 0, 0, 2, 2, 2), seg(2, 0, 0, 0, 2, 2), true, 1, 1, 1},
        {"zero length", seg(1, 1, 1, 1, 1, 1), seg(0, 0, 0, 2, 0, 0), false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The plane parts 5 and 7 are markers: a miss must leave the 5 in place, while a hit
        // replaces the whole point and turns it into 0.
        Punto r1 = planePoint(5, 5);
        Punto r2 = planePoint(7, 7);
        int type = 0;
        ASSERT_EQ(c.a.Intersect(c.b, &r1, &r2, &type), c.result) << c.what;
        EXPECT_EQ(r2.x, 7) << c.what;  // never written
        if (!c.result) {
            EXPECT_EQ(r1.x, 5) << c.what;
            continue;
        }
        EXPECT_EQ(type, 1) << c.what;
        EXPECT_NEAR(r1.X, c.X, 1e-6) << c.what;
        EXPECT_NEAR(r1.Y, c.Y, 1e-6) << c.what;
        EXPECT_NEAR(r1.Z, c.Z, 1e-6) << c.what;
        EXPECT_EQ(r1.x, 0) << c.what;  // the segments' ends have no plane part
    }
    // Each output pointer may be null when only the yes or no answer is wanted.
    EXPECT_TRUE((seg(0, 0, 0, 2, 0, 0).Intersect(seg(1, -1, 0, 1, 1, 0), nullptr, nullptr, nullptr)));
}

TEST(Segment3D, RoundedCrossingsWhenAsked)
{
    geo::ArrotondaIntersezioni = true;
    Punto r;
    const bool crossed = seg(0, 0, 0, 3, 0, 0).Intersect(seg(1.0 / 3, -1, 0, 1.0 / 3, 1, 0), &r, nullptr, nullptr);
    // Switched off before the assertion, because a failing ASSERT_TRUE leaves the test at once and
    // later tests would then run with rounding on.
    geo::ArrotondaIntersezioni = false;
    ASSERT_TRUE(crossed);
    // The exact third is about 3.3e-6 away from 0.33333, so this tolerance passes only if the
    // crossing was rounded.
    EXPECT_NEAR(r.X, 0.33333, 1e-12);
}

TEST(Segment3D, Contains)
{
    const Segment3D s = seg(0, 0, 0, 10, 0, 0);
    EXPECT_TRUE(s.Contains(spacePoint(5, 0.00001, 0)));
    EXPECT_FALSE(s.Contains(spacePoint(11, 0, 0)));
    EXPECT_FALSE(s.Contains(spacePoint(5, 0.001, 0)));
    EXPECT_TRUE(s.Contains(Vettore3D{10, 0, 0}));
    // Length 13 with its midpoint at (1.5, 2, 6); moving Y by 0.2 takes the point off the line
    // though it stays within the segment's box.
    const Segment3D slanted = seg(0, 0, 0, 3, 4, 12);
    EXPECT_TRUE(slanted.Contains(spacePoint(1.5, 2, 6)));
    EXPECT_FALSE(slanted.Contains(spacePoint(1.5, 2.2, 6)));
}

TEST(Segment2D, IntersectAndContains)
{
    const Segment2D a{0, 0, 2, 2};
    const Segment2D b{0, 2, 2, 0};
    float hit[2] = {-1, -1};
    ASSERT_TRUE(a.Intersect(b, hit));
    EXPECT_FLOAT_EQ(hit[0], 1);
    EXPECT_FLOAT_EQ(hit[1], 1);
    EXPECT_TRUE(a.Intersect(b, nullptr));
    ASSERT_TRUE(a.Intersect(planePoint(2, 0), planePoint(0, 2), hit));
    EXPECT_FLOAT_EQ(hit[0], 1);
    const Segment2D far{5, 5, 6, 6};
    // Reset so that the miss below can be seen to leave the array alone.
    hit[0] = -1;
    EXPECT_FALSE(a.Intersect(Segment2D{3, 0, 3, 1}, hit));
    EXPECT_EQ(hit[0], -1);
    // far lies on the same line as a, but the crossing with b at (1, 1) is before its start.
    EXPECT_FALSE(far.Intersect(b, hit));

    const Segment2D s{0, 0, 10, 0};
    EXPECT_TRUE(s.Contains(planePoint(5, 0.000005)));
    EXPECT_FALSE(s.Contains(planePoint(5, 0.00005)));  // the widened range rejects it
    EXPECT_TRUE(s.Contains(planePoint(10.000005, 0)));
    EXPECT_TRUE(s.Contains(Vettore2D(3, 0)));
    EXPECT_FALSE(s.Contains(Vettore2D(-1, 0)));
    // The extra parentheses are needed: the preprocessor would otherwise split the macro argument
    // at the commas inside the braces.
    EXPECT_TRUE((Segment2D{1, 1, 1, 1}.Contains(planePoint(1, 1))));  // zero length
}

TEST(Segment, PlaceholdersSayTheyAreNotWritten)
{
    // Must exist before the calls below, since it collects the messages they raise.
    MessageCapture capture;
    const Segment2D p{};
    const Segment3D s{};
    Punto r = planePoint(3, 3);
    int type = 9;
    EXPECT_FALSE(p & p);
    EXPECT_FALSE(s.xyIntersect(s, &r, &r, &type));
    EXPECT_FALSE(s.xzIntersect(s, &r, &r, &type));
    EXPECT_FALSE(s.yzIntersect(s, &r, &r, &type));
    EXPECT_FALSE(s & s);
    EXPECT_EQ(r.x, 3);
    EXPECT_EQ(type, 9);
    const auto messages = capture.messages();
    // Stops here on a wrong count, so the indexing below stays in range; the messages come in the
    // order of the calls.
    ASSERT_EQ(messages.size(), 5u);
    for (const auto& m : messages)
        EXPECT_EQ(m.caption, "Da Implementare!");
    EXPECT_EQ(messages[0].text, "bool Segment2D::operator&(const Segment2D &) const");
    EXPECT_EQ(messages[1].text,
              "bool Segment3D::xyIntersect(const Segment3D &s,Punto *result1,Punto *result2, int *restype) const");
    EXPECT_EQ(messages[2].text,
              "bool Segment3D::xzIntersect(const Segment3D &s,Punto *result1,Punto *result2, int *restype) const");
    EXPECT_EQ(messages[3].text,
              "bool Segment3D::yzIntersect(const Segment3D &,Punto *result1,Punto *result2,int *restype) const");
    EXPECT_EQ(messages[4].text, "bool Segment3D::operator&(const Segment3D &) const");
}

TEST(Linea3D, IntersectWritesPlanePartAlongTheLine)
{
    Punto a = spacePoint(0, 0, 0);
    a.x = 10;
    a.y = 20;
    Punto b = spacePoint(4, 0, 0);
    b.x = 30;
    b.y = 20;
    const Linea3D l1(a, b);
    // The direction has length 1 in each part separately: 20 units in the plane and 4 in space
    // both become 1.
    EXPECT_EQ(l1.D.x, 1);
    EXPECT_EQ(l1.D.X, 1);
    const Linea3D l2(spacePoint(1, -1, 0), spacePoint(1, 1, 0));
    Punto out;
    ASSERT_TRUE(l1.Intersect(l2, out));
    EXPECT_NEAR(out.X, 1, 1e-6);
    EXPECT_NEAR(out.x, 15, 1e-4);  // a quarter of the way from a to b
    EXPECT_NEAR(out.y, 20, 1e-4);

    // Beyond the ends the lines still cross; the distance has no sign.
    const Linea3D l3(spacePoint(-2, -1, 0), spacePoint(-2, 1, 0));
    ASSERT_TRUE(l1.Intersect(l3, out));
    EXPECT_NEAR(out.X, -2, 1e-6);
    // The crossing is 2 from a, half of the space length 4, so half of the plane length 20 is
    // added to 10. The result is 20, not the 0 that a signed distance would give.
    EXPECT_NEAR(out.x, 20, 1e-4);

    const Linea3D vertical(spacePoint(0, 0, 0), spacePoint(0, 0, 5));
    // Along Z both ends fall on the same XY point, so only the two planes containing Z are
    // spanned.
    EXPECT_FALSE(vertical.SpansXY());
    EXPECT_TRUE(vertical.SpansXZ());
    EXPECT_TRUE(vertical.SpansYZ());
    const Linea3D tiny(spacePoint(0, 0, 0), spacePoint(1e-5, 1e-5, 0));
    EXPECT_FALSE(tiny.SpansXY());  // exactly the bound: not spanned
}

TEST(Arrotonda5, Table)
{
    const double inf = std::numeric_limits<double>::infinity();
    // A tolerance of 0 demands the exact value. 54321.7 and -99999.5 come back unchanged despite
    // their six digits, whereas 1234567.8 is cut to five, and 1e-12 becomes 0.
    const struct {
        double v, expected, tol;
    } cases[] = {
        {123.456789, 123.46, 1e-12},
        {123.455, 123.45, 1e-12},
        {54321.7, 54321.7, 0},
        {-0.000123457, -0.00012346, 1e-18},
        {1e-12, 0, 0},
        {0, 0, 0},
        {1234567.8, 1234600, 1e-6},
        {-99999.5, -99999.5, 0},
        {100000.0, 100000.0, 0},
        {1e300, 1e300, 1e288},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Arrotonda5(c.v), c.expected, c.tol) << c.v;
    // Infinities are kept out of the table because EXPECT_NEAR subtracts, and infinity minus
    // infinity is NaN, which fails any tolerance.
    EXPECT_EQ(Arrotonda5(inf), inf);
    EXPECT_EQ(Arrotonda5(-inf), -inf);
    EXPECT_TRUE(std::isnan(Arrotonda5(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(Arrotonda5(5e-324), 0);

    Punto p = spacePoint(123.456789, 1, -54321.7);
    p.x = 123.456789f;
    ArrotondaPunto(p);
    EXPECT_NEAR(p.X, 123.46, 1e-12);
    // Only the space part is rounded; the plane x keeps all its digits.
    EXPECT_EQ(p.x, 123.456789f);
}
