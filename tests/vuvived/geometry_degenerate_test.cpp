// Degenerate input across the geometry: coincident points, zero-length segments,
// collinear triangles, repeated vertices and infinities. Every call ends at once with the
// defined value (or, for a value that has no meaning, with a number or NaN).
#include "geometry/cplane.h"
#include "geometry/csys3d.h"
#include "geometry/geofunz.h"
#include "geometry/linea2d.h"
#include "geometry/measures.h"
#include "geometry/moments.h"
#include "geometry/polygon.h"
#include "geometry/segment3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

namespace {

// Infinity and NaN stand in the tables both as input and as expected answer, so they are named
// once here.
constexpr double inf = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Short name that keeps each table row on one or two lines.
Punto sp(double X, double Y, double Z) { return spacePoint(X, Y, Z); }

// A value equal to the expected one, or both NaN.
bool same(double got, double expected)
{
    // NaN compares unequal even to itself, so a row that expects NaN needs the second test. The
    // first is exact: inf matches only inf of the same sign, and no rounding is allowed for.
    return got == expected || (std::isnan(got) && std::isnan(expected));
}

} // namespace

// Each row pairs a call with the one double it must return. Rows whose answer is only bounded, not
// exact, reduce it to 1.0 or 0.0 inside the lambda, since the comparison has no tolerance: the
// collinear area, for instance, passes as 0.0 when it is below 1e-12.
TEST(GeometryDegenerate, DefinedValuesTable)
{
    const Punto p = sp(1, 2, 3);
    // The calls are stored as functions and run only in the loop below, so a failure can be
    // reported under the row's own text. Rows that capture by reference rely on p outliving the
    // table.
    const struct {
        const char* what;
        std::function<double()> call;
        double expected;
    } cases[] = {
        {"distance of coincident points", [&] { return Punto::Distance3D(p, p); }, 0},
        {"polar angle of coincident points", [&] { return CSys3D::SugaAngolo(p, p); }, std::numbers::pi},
        {"slope of coincident points", [&] { return DirectionAngle(p, p); }, geo::QuarterTurn},
        {"angle between equal directions", [] { return AngleBetween(1, 0, 1, 0); }, geo::FullTurn},
        {"angle from a zero vector", [] { return AngleBetween(0, 0, 0, -1); }, geo::FullTurn},
        {"area of a collinear triangle (to rounding)",
         [] { return AreaTriangolo(sp(0, 0, 0), sp(1, 1, 1), sp(3, 3, 3)) < 1e-12 ? 0.0 : 1.0; }, 0},
        {"area of one point", [&] { return AreaTriangolo(p, p, p); }, 0},
        {"moment of a collinear triangle",
         [] {
             // Three x, y pairs: (0, 0), (1, 2) and (2, 4) all lie on y = 2x, so the triangle has
             // no area and its moment must be exactly 0.
             const double v[6] = {0, 0, 1, 2, 2, 4};
             return TriangleIxx(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
         },
         0},
        {"space length of one point", [&] { return SpaceLength(&p, 1); }, 0},
        {"abscissa along a zero axis", [&] { return ProjectedAbscissa(p, p, sp(5, 5, 5)); }, 0},
        {"arc-length segment of an empty table", [] { return double(AscissaCurvilinea().FindSegment(3)); }, -1},
        {"rounding of +inf", [] { return Arrotonda5(inf); }, inf},
        {"rounding of -inf", [] { return Arrotonda5(-inf); }, -inf},
        {"rounding of NaN", [] { return Arrotonda5(NaN); }, NaN},
        {"rounding of the largest double",
         [] { return Arrotonda5(std::numeric_limits<double>::max()) > 1e307 ? 1.0 : 0.0; }, 1},
        {"polar angle towards infinity",
         [] { return CSys3D::SugaAngolo(Punto(), planePoint(inf, 0)); }, 0},
        {"roll of -inf",
         [] {
             // Adding full turns to -inf leaves it -inf, so reducing such an angle step by step
             // would never end. The call has to return, and with NaN.
             CSys3D s;
             s.SetRotX(-inf);
             return s.GetRoll();
         },
         NaN},
        {"inclination of a system of NaN angles",
         [] {
             // Either NaN or a number from 0 up is accepted. NaN >= 0 is false, so isnan must be
             // asked separately; only a negative inclination gives 0.0 and fails the row.
             CSys3D s;
             s.Set(Punto(), NaN, NaN, NaN);
             return std::isnan(s.Inclination()) || s.Inclination() >= 0 ? 1.0 : 0.0;
         },
         1},
    };
    // The second c.call() runs only when the expectation fails, to print the value that was got.
    for (const auto& c : cases)
        EXPECT_TRUE(same(c.call(), c.expected)) << c.what << ": " << c.call();
}

// Yes-or-no answers for the same kinds of input. False is the usual answer; the two rows that
// expect true are the zero-length segments sharing their point and the plane asked about the very
// point it was built from.
TEST(GeometryDegenerate, PredicatesTable)
{
    // The unit square is sound, so in the rows that use it only the tested point is degenerate;
    // the repeated polygon reverses this, with an ordinary point and no area.
    const Vettore2D square[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Vettore2D repeated[] = {{0, 0}, {0, 0}, {0, 0}};
    Rettangolo2D area;
    area.Set(0, 0, 10, 10);
    const struct {
        const char* what;
        std::function<bool()> call;
        bool expected;
    } cases[] = {
        {"point at infinity in a polygon", [&] { return PointInPolygon(inf, 0.5, square, 4); }, false},
        {"NaN point in a polygon", [&] { return PointInPolygon(NaN, NaN, square, 4); }, false},
        {"point in a polygon of one repeated vertex", [&] { return PointInPolygon(0, 0, repeated, 3); }, false},
        {"segments of one point each",
         [] { return SegmentsCross(planePoint(1, 1), planePoint(1, 1), planePoint(2, 2), planePoint(2, 2), nullptr); },
         false},
        {"segment to infinity",
         [] {
             // Drawn on paper the diagonal would cross the other segment at (0.5, 0.5), but an
             // infinite end gives no usable direction, so the expected answer is no crossing.
             return SegmentsCross(planePoint(0, 0), planePoint(inf, inf), planePoint(0, 1), planePoint(1, 0), nullptr);
         },
         false},
        {"zero-length space segments",
         [] { return Segment3D{1, 1, 1, 1, 1, 1}.Intersect(Segment3D{1, 1, 1, 1, 1, 1}, nullptr, nullptr, nullptr); },
         true},  // the shared start answers at once
        {"segment of NaN ends in a rectangle",
         [&] {
             // Only the return value is checked; a and b merely receive output.
             Punto a;
             Punto b;
             return area.ClipSegment(planePoint(NaN, 1), planePoint(2, NaN), a, b);
         },
         false},
        {"line of NaN direction through a rectangle",
         [&] {
             // Only the direction is spoiled; the rest of the line stays as constructed.
             Linea2D l;
             l.dir = Vettore2D(NaN, NaN);
             return area.MeetsLine(l);
         },
         false},
        {"plane through one point contains another",
         [] { return CPlane(sp(0, 0, 0), sp(0, 0, 0), sp(0, 0, 0)).Contains(sp(0, 0, 0), 1e-6); }, true},
        {"arc length of one point", [] { return AscissaCurvilinea().Set(nullptr, 1); }, false},
        {"shares of a degenerate quadrilateral",
         [] {
             // Corners 0 and 1 coincide, and so do 2 and 3, which flattens the quadrilateral to a
             // segment of length 1. The out array is left unset because a refusal is expected and
             // nothing reads it.
             const Punto q[4] = {sp(0, 0, 0), sp(0, 0, 0), sp(1, 0, 0), sp(1, 0, 0)};
             double out[4];
             return QuadCornerShares(1, q, out);
         },
         false},
        {"system from a polygon of repeated points",
         [] {
             CArray<Punto> pts;
             // Five points pass any check on the count alone, yet they give no direction for an
             // axis.
             for (int i = 0; i < 5; ++i)
                 pts.Add(sp(2, 2, 2));
             return CSys3D().SetFromPolygon(pts) == 1;
         },
         false},
        {"system from a polygon with an infinite point",
         [] {
             // The first two points give a sound direction along X, so the refusal has to come
             // from the third.
             CArray<Punto> pts;
             pts.Add(sp(0, 0, 0));
             pts.Add(sp(1, 0, 0));
             pts.Add(sp(inf, inf, 0));
             return CSys3D().SetFromPolygon(pts) == 1;
         },
         false},
        {"offset of a polygon with an infinite vertex",
         [] {
             // Three corners of a unit square are finite; one infinite coordinate in the last
             // vertex must be enough to refuse the whole offset.
             const Punto pts[4] = {sp(0, 0, 0), sp(1, 0, 0), sp(1, 1, 0), sp(inf, 1, 0)};
             CArray<Punto> out;
             return OffsetPolygon(pts, 4, &out, 0.1);
         },
         false},
    };
    // EXPECT_EQ serves here because bools have no NaN case.
    for (const auto& c : cases)
        EXPECT_EQ(c.call(), c.expected) << c.what;
}
