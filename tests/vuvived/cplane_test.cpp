// Planes, triangles and arc-length tables.
#include "geometry/cplane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Fills the space triple X, Y, Z of a Punto. Tests that need the separate plane pair x, y build it
// with planePoint.
Punto sp(double X, double Y, double Z) { return spacePoint(X, Y, Z); }

} // namespace

TEST(CPlane, ThroughThreePoints)
{
    // The normal follows the order of the points: (1,0,0) x (0,1,0) = (0,0,1), so nz is +1 and not
    // -1.
    const CPlane p(sp(0, 0, 0), sp(1, 0, 0), sp(0, 1, 0));
    EXPECT_NEAR(p.nz, 1, 1e-12);
    EXPECT_NEAR(p.nx, 0, 1e-12);
    EXPECT_NEAR(p.d, 0, 1e-12);
    EXPECT_TRUE(p.Contains(sp(5, 5, 0.00001), 1e-4));
    EXPECT_FALSE(p.Contains(sp(5, 5, 0.001), 1e-4));

    // d is the dot product of the unit normal with a point of the plane, here 1 * 3 = 3.
    const CPlane lifted(sp(0, 0, 3), sp(1, 0, 3), sp(0, 1, 3));
    EXPECT_NEAR(lifted.d, 3, 1e-12);

    CSys3D s;
    s.SetRotX(std::numbers::pi / 2);  // local z along global -y
    const CPlane fromSystem(sp(0, 2, 0), s);
    EXPECT_NEAR(fromSystem.ny, -1, 1e-12);
    // d takes its sign from the normal: (0,-1,0) times (0,2,0) gives -2.
    EXPECT_NEAR(fromSystem.d, -2, 1e-12);
    // The plane's own system lies in the plane: containment agrees with n and d.
    EXPECT_TRUE(fromSystem.Contains(sp(7, 2, -4), 1e-9));
    EXPECT_FALSE(fromSystem.Contains(sp(7, 0, -4), 1e-9));

    const CPlane fresh;
    EXPECT_EQ(fresh.nx, 1);
    EXPECT_EQ(fresh.d, 1);
}

TEST(CPlane, IntersectTable)
{
    const CPlane z0(sp(0, 0, 0), sp(1, 0, 0), sp(0, 1, 0));
    const CPlane x0(sp(0, 0, 0), sp(0, 1, 0), sp(0, 0, 1));
    Punto p1 = planePoint(0, 7);
    Punto p2 = planePoint(0, 8);
    // Crossing planes give true, a 1 in the x of both points, and two space points one unit apart
    // on the common line, here the Y axis.
    ASSERT_TRUE(z0.Intersect(x0, p1, p2));
    EXPECT_EQ(p1.x, 1);
    EXPECT_EQ(p2.x, 1);
    EXPECT_EQ(p1.y, 7);  // untouched
    EXPECT_NEAR(p1.X, 0, 1e-12);
    EXPECT_NEAR(p1.Z, 0, 1e-12);
    EXPECT_NEAR(std::fabs(p2.Y - p1.Y), 1, 1e-12);
    EXPECT_NEAR(p2.X - p1.X, 0, 1e-9);

    const CPlane z5(sp(0, 0, 5), sp(1, 0, 5), sp(0, 1, 5));
    Punto q1 = planePoint(9, 9);
    Punto q2;
    // Parallel planes 5 apart give false and leave the caller's point as it was.
    EXPECT_FALSE(z0.Intersect(z5, q1, q2));
    EXPECT_EQ(q1.x, 9);

    // Coincident planes also return true, so a caller has to read x to tell a shared plane (-1)
    // from a line (1).
    ASSERT_TRUE(z0.Intersect(z0, q1, q2));
    EXPECT_EQ(q1.x, -1);
    EXPECT_EQ(q2.y, 0);
    EXPECT_EQ(q1.X, 0);

    // Same plane, normal the other way round.
    const CPlane flipped(sp(0, 0, 0), sp(0, 1, 0), sp(1, 0, 0));
    // The normal is now (0,0,-1), so the planes match only if opposite normals count as equal.
    EXPECT_TRUE(z0.Intersect(flipped, q1, q2));
    EXPECT_EQ(q1.x, -1);
}

TEST(Triangolo, AreaAndAngles)
{
    EXPECT_NEAR(AreaTriangolo(sp(0, 0, 0), sp(4, 0, 0), sp(0, 3, 0)), 6, 1e-9);
    CSys3D s;
    s.Set(sp(10, -3, 7), 0.4, 1.1, -2.3);
    Punto a = sp(0, 0, 0);
    Punto b = sp(4, 0, 0);
    Punto c = sp(0, 3, 0);
    s.ToGlobal(&a);
    s.ToGlobal(&b);
    s.ToGlobal(&c);
    EXPECT_NEAR(AreaTriangolo(a, b, c), 6, 1e-6);
    // Swapping two vertices reverses the winding, yet the area stays positive.
    EXPECT_NEAR((Triangolo{a, c, b}.Area()), 6, 1e-6);

    Vettore3D angles;
    // Angles come in units of pi and in vertex order: the right angle at the first vertex is 0.5,
    // and the three add up to 1.
    EXPECT_TRUE((Triangolo{sp(0, 0, 0), sp(1, 0, 0), sp(0, 1, 0)}.Angles(angles)));
    EXPECT_NEAR(angles.x, 0.5, 1e-6);
    EXPECT_NEAR(angles.y, 0.25, 1e-6);
    EXPECT_NEAR(angles.z, 0.25, 1e-6);

    // Degenerate triangles end with a defined value.
    EXPECT_NEAR(AreaTriangolo(sp(0, 0, 0), sp(1, 1, 1), sp(2, 2, 2)), 0, 1e-9);
    EXPECT_EQ(AreaTriangolo(sp(1, 1, 1), sp(1, 1, 1), sp(1, 1, 1)), 0);
    EXPECT_TRUE((Triangolo{sp(1, 1, 1), sp(1, 1, 1), sp(1, 1, 1)}.Angles(angles)));
    EXPECT_FALSE(std::isnan(angles.x));
}

TEST(AscissaCurvilinea, SetFindAndCopy)
{
    const Vettore3D pts[] = {{0, 0, 0}, {3, 4, 0}, {3, 4, 12}};
    AscissaCurvilinea a;
    ASSERT_TRUE(a.Set(pts, 3));
    ASSERT_EQ(a.GetCount(), 3);
    // Entry i is the length travelled from the first point: 5 for the 3-4-5 step, then 5 + 12 =
    // 17.
    EXPECT_EQ(a[1], 5);
    EXPECT_EQ(a[2], 17);
    EXPECT_EQ(a.FindSegment(4.9), 0);
    // A value exactly on a joint belongs to the segment that starts there. Values past either end
    // go to the last or first segment.
    EXPECT_EQ(a.FindSegment(5), 1);
    EXPECT_EQ(a.FindSegment(100), 1);
    EXPECT_EQ(a.FindSegment(-1), 0);

    EXPECT_FALSE(a.Set(pts, 1));  // the previous table stays
    EXPECT_EQ(a.GetCount(), 3);

    AscissaCurvilinea copy(a);
    EXPECT_EQ(copy[2], 17);
    AscissaCurvilinea assigned;
    assigned = copy;
    AscissaCurvilinea& self = assigned;
    assigned = self;  // assigning a table to itself keeps it
    EXPECT_EQ(assigned[1], 5);
    AscissaCurvilinea empty;
    assigned = empty;
    EXPECT_EQ(assigned.GetCount(), 0);
    // With no segment to clamp to, the search answers -1, which must not be used as an index.
    EXPECT_EQ(assigned.FindSegment(1), -1);
    const AscissaCurvilinea emptyCopy(empty);
    EXPECT_EQ(emptyCopy.GetCount(), 0);
}
