// Space measures of triangles, quadrilaterals and polylines.
#include "geometry/cplane.h"
#include "geometry/measures.h"
#include "geometry/segment3d.h"
#include "messages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

Punto sp(double X, double Y, double Z) { return spacePoint(X, Y, Z); }

} // namespace

// Angles come back as fractions of a half turn, so 1/3 is 60 degrees and 0.5 is a right angle;
// each output belongs to the point in the same position.
TEST(Measures, TriangleAngles)
{
    double a = 0;
    double b = 0;
    double c = 0;
    EXPECT_TRUE(AngoliTriangolo(sp(0, 0, 0), sp(2, 0, 0), sp(1, std::sqrt(3.0), 0), a, b, c));
    EXPECT_NEAR(a, 1.0 / 3, 1e-6);
    EXPECT_NEAR(b, 1.0 / 3, 1e-6);
    EXPECT_NEAR(c, 1.0 / 3, 1e-6);
    // The right angle is at the first point, between two legs of length 3, hence 0.5 there and
    // 0.25 at the others.
    EXPECT_TRUE(AngoliTriangolo(sp(0, 0, 5), sp(0, 3, 5), sp(0, 0, 8), a, b, c));
    EXPECT_NEAR(a, 0.5, 1e-6);
    EXPECT_NEAR(b, 0.25, 1e-6);
    EXPECT_NEAR(c, 0.25, 1e-6);
    // Coincident points: the angles are not meaningful but are numbers.
    EXPECT_TRUE(AngoliTriangolo(sp(1, 1, 1), sp(1, 1, 1), sp(1, 1, 1), a, b, c));
    EXPECT_FALSE(std::isnan(a) || std::isnan(b) || std::isnan(c));
}

TEST(Measures, QuadrilateralShares)
{
    const Punto square[4] = {sp(0, 0, 0), sp(2, 0, 0), sp(2, 2, 0), sp(0, 2, 0)};
    double out[4] = {};
    ASSERT_TRUE(QuadCornerShares(100, square, out));
    for (const double s : out)
        EXPECT_NEAR(s, 25, 1e-5);

    // The total equals the area, 4 x 2 = 8, so each share is also the area of its patch.
    const Punto rect[4] = {sp(0, 0, 0), sp(4, 0, 0), sp(4, 2, 0), sp(0, 2, 0)};
    ASSERT_TRUE(QuadCornerShares(8, rect, out));
    for (const double s : out)
        EXPECT_NEAR(s, 2, 1e-5);
    Punto p0[4];
    Punto p1[4];
    Punto p2[4];
    Punto p3[4];
    // A patch runs from its corner to the middle of the edge that leaves it, then the centre, then
    // the middle of the edge that arrives.
    ASSERT_TRUE(QuadCornerPatches(rect, p0, p1, p2, p3));
    EXPECT_EQ(p0[0].X, 0);
    EXPECT_NEAR(p0[1].X, 2, 1e-9);  // M0
    EXPECT_NEAR(p0[2].X, 2, 1e-5);  // the centre
    EXPECT_NEAR(p0[2].Y, 1, 1e-5);
    EXPECT_NEAR(p0[3].Y, 1, 1e-9);  // M3
    EXPECT_NEAR(p2[1].Y, 2, 1e-9);  // corner 2 starts with M2
    // Patch 1 is split along its diagonal from corner to centre: two triangles of area 1.
    EXPECT_NEAR(AreaTriangolo(p1[0], p1[1], p1[2]) + AreaTriangolo(p1[2], p1[3], p1[0]), 2, 1e-5);

    // A convex quadrilateral in space: the shares add up to the total.
    const Punto skewed[4] = {sp(0, 0, 1), sp(5, 0, 1), sp(4, 3, 1), sp(1, 2, 1)};
    ASSERT_TRUE(QuadCornerShares(10, skewed, out));
    EXPECT_NEAR(out[0] + out[1] + out[2] + out[3], 10, 1e-4);

    // Without area: false, out untouched.
    const Punto same[4] = {sp(1, 1, 1), sp(1, 1, 1), sp(1, 1, 1), sp(1, 1, 1)};
    // The sevens make any write to the output visible.
    double kept[4] = {7, 7, 7, 7};
    EXPECT_FALSE(QuadCornerShares(100, same, kept));
    EXPECT_EQ(kept[0], 7);
    // Distinct points on one line have edges with length but enclose no area, so they are refused
    // too.
    const Punto line[4] = {sp(0, 0, 0), sp(1, 0, 0), sp(2, 0, 0), sp(3, 0, 0)};
    EXPECT_FALSE(QuadCornerShares(100, line, kept));
    EXPECT_EQ(kept[3], 7);
}

TEST(Measures, Centroid)
{
    const Punto unit[4] = {sp(0, 0, 0), sp(1, 0, 0), sp(1, 1, 0), sp(0, 1, 0)};
    Punto c = QuadCentroid(unit);
    EXPECT_NEAR(c.X, 0.5, 1e-7);
    EXPECT_NEAR(c.Y, 0.5, 1e-7);
    EXPECT_EQ(c.Z, 0);
    EXPECT_EQ(c.x, 0);
    // With the last two corners equal this is a triangle. Weighting by area gives 1/3, where a
    // plain mean of the four corners would give 0.25.
    const Punto tri[4] = {sp(0, 0, 0), sp(1, 0, 0), sp(0, 1, 0), sp(0, 1, 0)};
    c = QuadCentroid(tri[0], tri[1], tri[2], tri[3]);
    EXPECT_EQ(c.X, double(static_cast<float>(c.X)));  // single precision
    EXPECT_NEAR(c.X, 1.0 / 3, 1e-7);
    // A small quadrilateral (area 1e-10) far from the origin: its centroid is where it lies.
    const double e = 1e-5;
    const Punto small[4] = {sp(10, 20, 5), sp(10 + e, 20, 5), sp(10 + e, 20 + e, 5), sp(10, 20 + e, 5)};
    c = QuadCentroid(small);
    EXPECT_NEAR(c.X, 10, 1e-4);
    EXPECT_NEAR(c.Y, 20, 1e-4);
    EXPECT_NEAR(c.Z, 5, 1e-4);
    const Punto none[4] = {sp(2, 2, 2), sp(2, 2, 2), sp(2, 2, 2), sp(2, 2, 2)};
    // With no area to weigh by, the result is 0, not the shared point's 2 and not NaN.
    c = QuadCentroid(none);
    EXPECT_FALSE(std::isnan(c.X));
    EXPECT_EQ(c.X, 0);
}

TEST(Measures, LengthsAndAbscissa)
{
    Punto poly[3] = {sp(0, 0, 0), sp(3, 4, 0), sp(3, 4, 12)};
    // Plane and space coordinates are independent. In space the legs are 5 + 12; in the plane the
    // path goes out to (3, 4) and back, 5 + 5.
    poly[1].x = 3;
    poly[1].y = 4;
    EXPECT_EQ(SpaceLength(poly, 3), 17);
    EXPECT_EQ(PlaneLength(poly, 3), 10);  // back to (0, 0) in the plane
    EXPECT_EQ(SpaceLength(poly, 1), 0);
    EXPECT_EQ(PlaneLength(nullptr, 0), 0);

    EXPECT_NEAR(ProjectedAbscissa(sp(0, 0, 0), sp(10, 0, 0), sp(3, 5, 0)), 3, 1e-6);
    // The abscissa is a signed length from the first point, not clamped to the segment: a foot
    // before the start is negative.
    EXPECT_NEAR(ProjectedAbscissa(sp(0, 0, 0), sp(10, 0, 0), sp(-2, 1, 7)), -2, 1e-6);
    EXPECT_NEAR(ProjectedAbscissa(sp(1, 1, 1), sp(1, 1, 11), sp(4, 4, 3)), 2, 1e-6);
    // Coincident base points give no direction, and the answer is 0.
    EXPECT_EQ(ProjectedAbscissa(sp(1, 1, 1), sp(1, 1, 1), sp(4, 4, 3)), 0);
}

TEST(Measures, PlaceholderSaysItIsNotWritten)
{
    // The capture must exist before the calls whose messages it collects.
    MessageCapture capture;
    EXPECT_EQ(GeoFunzPlaceholder(), 0);
    EXPECT_EQ(GeoFunzPlaceholder(), 0);
    const auto messages = capture.messages();
    // Each call reports again; stopping here on a wrong count keeps the indexing below in range.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "DA FARE!!! \"GeoFunz\"");
    EXPECT_EQ(messages[0].caption, "ERRORE");
}
