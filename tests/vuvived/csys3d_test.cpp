// Reference systems in space: setting them from points, angles and polygons, the
// transforms between frames, turning and mirroring, the stored record, projections,
// comparisons and the self-test of the polar angle.
#include "framework/cstring.h"
#include "framework/hfile.h"
#include "geometry/csys3d.h"
#include "geometry/geofunz.h"
#include "messages.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

namespace {

constexpr double Pi = std::numbers::pi;

// Fills the space triple X, Y, Z. Tests that need the plane pair x, y set those members
// afterwards.
Punto sp(double X, double Y, double Z) { return spacePoint(X, Y, Z); }

// Compares the space triple only; a change in the plane pair x, y goes unnoticed here. A tolerance
// of 0 asks for equal values.
void expectNear(const Punto& p, double X, double Y, double Z, double tol, const char* what = "")
{
    EXPECT_NEAR(p.X, X, tol) << what;
    EXPECT_NEAR(p.Y, Y, tol) << what;
    EXPECT_NEAR(p.Z, Z, tol) << what;
}

void expectNear(const Vettore3D& v, double x, double y, double z, double tol, const char* what = "")
{
    EXPECT_NEAR(v.x, x, tol) << what;
    EXPECT_NEAR(v.y, y, tol) << what;
    EXPECT_NEAR(v.z, z, tol) << what;
}

QString folder()
{
    return testutil::testDir("csys3d") + "/";
}

// ChFile takes a plain char path, so the name is converted to the local encoding. The returned
// string owns the bytes, and its c_str() lives until the end of the calling expression.
std::string local(const QString& path) { return path.toLocal8Bit().toStdString(); }

} // namespace

TEST(CSys3D, DefaultSystemIsTheGlobalFrame)
{
    const CSys3D s;
    Punto p = sp(1.5, -2, 3);
    s.ToLocal(&p);
    expectNear(p, 1.5, -2, 3, 0);
    EXPECT_EQ(s.GetRoll(), 0);
    Vettore3D x;
    Vettore3D y;
    Vettore3D z;
    s.GetAxes(&x, &y, &z);
    expectNear(x, 1, 0, 0, 0);
    expectNear(y, 0, 1, 0, 0);
    expectNear(z, 0, 0, 1, 0);
}

TEST(CSys3D, SugaAngoloTable)
{
    // The angle is that of the second point seen from the first, counted counterclockwise from 0
    // up to a full turn, so (1,-1) gives 7pi/4 and not -pi/4. Coincident points have no direction
    // and give pi, not 0.
    const struct {
        double x, y, angle;
    } cases[] = {
        {1, 0, 0}, {0, 1, geo::QuarterTurn}, {-1, 0, Pi}, {0, -1, geo::ThreeQuarterTurns},
        {1, -1, 7 * Pi / 4}, {0, 0, Pi}, {1, 1, Pi / 4}, {-1, 1, 3 * Pi / 4}, {-1, -1, 5 * Pi / 4},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(CSys3D::SugaAngolo(Punto(), planePoint(c.x, c.y)), c.angle, 1e-12) << c.x << "," << c.y;
}

TEST(CSys3D, SetFrom3Points)
{
    CSys3D s;
    s.SetFrom3Points(sp(0, 0, 0), sp(1, 0, 0), sp(0, 1, 0));
    EXPECT_EQ(s.rotX, 0);
    EXPECT_EQ(s.rotY, 0);
    EXPECT_EQ(s.rotZ, 0);

    s.SetFrom3Points(sp(0, 0, 0), sp(0, 0, 1), sp(0, 1, 0));
    // rotY is the rise of the x axis above the horizontal. For a vertical axis the heading has no
    // meaning, and rotZ is 0.
    EXPECT_NEAR(s.rotY, Pi / 2, 1e-9);
    EXPECT_EQ(s.rotZ, 0);
    EXPECT_NEAR(s.DirToGlobal(1, 0, 0).z, 1, 1e-9);  // the local x axis is the global z axis

    // Degenerate: P1 = O, and P2 on the line of the x axis.
    s.SetFrom3Points(sp(1, 1, 1), sp(1, 1, 1), sp(5, 5, 5));
    EXPECT_EQ(s.rotY, 0);
    // Without a direction for the x axis the heading becomes pi, the same value the polar angle
    // has for coincident points.
    EXPECT_EQ(s.rotZ, Pi);
    s.SetFrom3Points(sp(0, 0, 0), sp(2, 0, 0), sp(7, 0, 0));
    // P2 on the x axis cannot fix the roll, and rotX ends at pi in the same way.
    EXPECT_EQ(s.rotX, Pi);

    // The origin comes whole; the vector form keeps the plane pair it had.
    Punto o = sp(1, 2, 3);
    o.x = 4;
    s.SetFrom3Points(o, sp(2, 2, 3), sp(1, 3, 3));
    EXPECT_EQ(s.origin.x, 4);
    s.SetFrom3Points(Vettore3D{0, 0, 0}, Vettore3D{1, 0, 0}, Vettore3D{0, 1, 0});
    // A Vettore3D has no plane pair to give, so the 4 from the previous call remains while X goes
    // back to 0.
    EXPECT_EQ(s.origin.x, 4);
    EXPECT_EQ(s.origin.X, 0);

    // Through three general points: O at the origin, P1 on +x, P2 in the x-y plane, +y side.
    const Punto O = sp(1, -2, 0.5);
    const Punto P1 = sp(4, 2, -1);
    const Punto P2 = sp(-3, 5, 2);
    s.SetFrom3Points(O, P1, P2);
    Punto l1;
    Punto l2;
    s.ToLocal(P1, &l1);
    s.ToLocal(P2, &l2);
    EXPECT_NEAR(l1.Y, 0, 1e-5);
    EXPECT_NEAR(l1.Z, 0, 1e-5);
    EXPECT_GT(l1.X, 0);
    EXPECT_NEAR(l2.Z, 0, 1e-5);
    EXPECT_GT(l2.Y, 0);
    // Angles derived from points are brought into [0, 2pi), unlike those handed to the setters,
    // which keep what they are given.
    for (const double a : {s.rotX, s.rotY, s.rotZ}) {
        EXPECT_GE(a, 0);
        EXPECT_LT(a, 2 * Pi);
    }
}

TEST(CSys3D, GlobalAndLocalAreInverseOnRandomSystems)
{
    // The fixed seed makes a failing system repeatable.
    std::mt19937 random(20261214);
    std::uniform_real_distribution<double> coordinate(-1000, 1000);
    // From -10 to 10 radians is more than a full turn each way, so the transforms are also tried
    // with angles outside [0, 2pi).
    std::uniform_real_distribution<double> angle(-10, 10);
    for (int k = 0; k < 200; ++k) {
        CSys3D s;
        s.Set(sp(coordinate(random), coordinate(random), coordinate(random)), angle(random), angle(random),
              angle(random));
        const Punto p = sp(coordinate(random), coordinate(random), coordinate(random));
        Punto q = p;
        // ToLocal returns the pointer it was given, so the calls nest and work on the same point
        // in place. The vector below takes the opposite order.
        s.ToGlobal(s.ToLocal(&q));
        expectNear(q, p.X, p.Y, p.Z, 1e-9);

        Vettore3D v{p.X, p.Y, p.Z};
        s.ToLocal(s.ToGlobal(&v));
        expectNear(v, p.X, p.Y, p.Z, 1e-9);
        // Directions are only turned, without the shift by the origin, and come back as new
        // values.
        const Vettore3D d = s.DirToLocal(s.DirToGlobal(v));
        expectNear(d, v.x, v.y, v.z, 1e-9);

        Terna3D t{p.X, p.Y, p.Z, {7, 9}};
        s.ToLocal(&t);
        s.ToGlobal(&t);
        EXPECT_NEAR(t.x, p.X, 1e-9);
        EXPECT_EQ(t.tag[1], 9u);  // the tag is carried along
        EXPECT_EQ(s.DirToGlobal(t).tag[0], 7u);

        Punto c = p;
        // From a system to itself the point goes out to the global frame and back, which must
        // change nothing.
        ChangeSystem(s, s, &c);
        expectNear(c, p.X, p.Y, p.Z, 1e-9);

        // The axes are orthonormal and right-handed.
        Vettore3D x;
        Vettore3D y;
        Vettore3D z;
        s.GetAxes(&x, &y, &z);
        EXPECT_NEAR(x.x * y.x + x.y * y.y + x.z * y.z, 0, 1e-12);
        // Here and on the next line two components of x cross y are compared with z. A left-handed
        // frame would give them the opposite sign.
        EXPECT_NEAR(x.y * y.z - x.z * y.y, z.x, 1e-12);
        EXPECT_NEAR(x.z * y.x - x.x * y.z, z.y, 1e-12);
    }
}

TEST(CSys3D, ChangeSystemOfArrays)
{
    CSys3D from;
    from.Set(sp(1, 0, 0), 0, 0, 0);
    CSys3D to;
    // Set takes its angles in the order rotY, rotZ, rotX, so this is a quarter turn about z.
    to.Set(sp(0, 0, 5), 0, Pi / 2, 0);
    Punto pts[3] = {sp(0, 0, 0), sp(1, 0, 0), sp(0, 1, 0)};
    ChangeSystem(from, to, pts, 3);
    // Global (1,0,0) seen from to: origin (0,0,5), turned a quarter about z.
    expectNear(pts[0], 0, -1, -5, 1e-12);
    // The point (1,0,0) of from is global (2,0,0). Seen from to, whose x axis is global +Y and y
    // axis is global -X, it has x = 0, y = -2 and z = 0 - 5.
    expectNear(pts[1], 0, -2, -5, 1e-12);
    // Neither origin takes part for a direction: global +X lies along the negative y axis of to,
    // hence (0,-1,0) without the -5.
    const Vettore3D d = DirChangeSystem(from, to, Vettore3D{1, 0, 0});
    expectNear(d, 0, -1, 0, 1e-12);
}

TEST(CSys3D, UprightAndRoll)
{
    CSys3D s;
    // A vertical x axis has no upright position. The call returns false but still sets a usable
    // system, with y in a fixed direction.
    EXPECT_FALSE(s.SetUpright(sp(1, 1, 1), sp(1, 1, 9), 1e-5));
    Vettore3D y;
    // GetAxes accepts null for an axis the caller does not want.
    s.GetAxes(nullptr, &y, nullptr);
    EXPECT_NEAR(y.x, 1, 1e-6);  // towards +X

    EXPECT_TRUE(s.SetUpright(sp(0, 0, 0), sp(10, 0, 0), 1e-5));
    Vettore3D z;
    s.GetAxes(nullptr, nullptr, &z);
    expectNear(z, 0, 0, 1, 1e-9);
    EXPECT_NEAR(s.GetRoll(), 0, 1e-7);

    CSys3D r;
    r.SetFromAxis(sp(0, 0, 0), sp(3, 4, 1), 0.3);
    const double wanted = 1.25;
    // Roll is measured from the upright position and rotX from the system's own zero, so SetRoll
    // has to work out the rotX that gives the wanted roll.
    r.SetRoll(wanted);
    EXPECT_NEAR(r.GetRoll(), wanted, 1e-6);
    // RollToRotX finds the same angle from the two axis points, the rotX before the change and the
    // wanted roll, without needing a system.
    EXPECT_NEAR(RollToRotX(sp(0, 0, 0), sp(3, 4, 1), 0.3, wanted), r.rotX, 1e-12);

    // A roll below zero is brought into [0, 2pi).
    r.SetRoll(0);
    r.AddRotX(-0.5);
    // Half a radian below zero reads as 2pi - 0.5, about 5.783.
    EXPECT_NEAR(r.GetRoll(), 2 * Pi - 0.5, 1e-6);
}

TEST(CSys3D, NonFiniteRollsEndAtOnce)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Adding 2pi again and again would never bring these values into range: at 1e300 the step is
    // lost in rounding, and infinity does not move at all.
    for (const double roll : {-inf, -1e300, inf, std::numeric_limits<double>::quiet_NaN()}) {
        CSys3D s;
        s.SetRotX(roll);
        const double r = s.GetRoll();
        // For values that are not finite it is enough that the call returns. NaN, the unchanged
        // input or a roll in range are all accepted.
        EXPECT_TRUE(std::isnan(r) || r == roll || (r >= 0 && r < 2 * Pi)) << roll;
        s.SetRoll(roll);
        // The result is not checked; the call only has to come back.
        RollToRotX(sp(0, 0, 0), sp(1, 2, 3), roll, roll);
    }
    CSys3D huge;
    huge.SetRotX(-1e300);
    const double r = huge.GetRoll();
    // A finite roll, however large, must still end inside [0, 2pi).
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 2 * Pi);
}

TEST(CSys3D, SetFromPolygon)
{
    CArray<Punto> square;
    // The polygon is closed: its last point repeats the first.
    for (const Punto& p : {sp(0, 0, 2), sp(1, 0, 2), sp(1, 1, 2), sp(0, 1, 2), sp(0, 0, 2)})
        square.Add(p);
    CSys3D s;
    ASSERT_EQ(s.SetFromPolygon(square), 1);
    CSys3D first3;
    first3.SetFrom3Points(square[0], square[1], square[2]);
    // For this square the axes are those of its first three corners, and the origin is the first
    // corner.
    EXPECT_TRUE(s.SameAxesXY(first3, 1e-9));
    expectNear(s.origin, 0, 0, 2, 0);

    CArray<Punto> line;
    for (const Punto& p : {sp(0, 0, 0), sp(1, 1, 1), sp(2, 2, 2), sp(0, 0, 0)})
        line.Add(p);
    CSys3D kept;
    kept.Set(sp(9, 9, 9), 1, 2, 3);
    // Points on one line span no plane. The call returns 0 and leaves origin and angles alone;
    // rotZ is still 2, the second angle given to Set.
    EXPECT_EQ(kept.SetFromPolygon(line), 0);
    EXPECT_EQ(kept.origin.X, 9);
    EXPECT_EQ(kept.rotZ, 2);

    CArray<Punto> two;
    two.Add(sp(0, 0, 0));
    two.Add(sp(1, 0, 0));
    // Two points are too few for a plane and are refused in the same way.
    EXPECT_EQ(kept.SetFromPolygon(two), 0);
}

TEST(CSys3D, TurnsAndWholeSystemTransforms)
{
    CSys3D s;
    // A positive angle turns x towards y.
    s.TurnAboutZ(Pi / 2);
    Vettore3D x;
    Vettore3D y;
    Vettore3D z;
    s.GetAxes(&x, &y, &z);
    expectNear(x, 0, 1, 0, 1e-6);
    expectNear(z, 0, 0, 1, 1e-6);

    CSys3D t;
    // The sense about y is from x towards z, the reverse of the right-hand rule, so the z axis
    // ends at global -X.
    t.TurnAboutY(Pi / 2);
    t.GetAxes(&x, nullptr, &z);
    expectNear(x, 0, 0, 1, 1e-6);  // the x axis goes to the local (cos, 0, sin)
    expectNear(z, -1, 0, 0, 1e-6);

    // Mirroring in its own x-y plane keeps the origin and the x axis and reverses y and z.
    CSys3D m;
    m.SetFrom3Points(sp(1, 2, 3), sp(2, 2, 3), sp(1, 3, 3));
    const double before = m.rotX;
    // The system is its own mirror here, so the plane must be taken from it before its members
    // change.
    m.MirrorXY(m);
    expectNear(m.origin, 1, 2, 3, 1e-9);
    m.GetAxes(&x, &y, &z);
    expectNear(x, 1, 0, 0, 1e-6);
    // Reversing z alone would leave a left-handed frame. With y reversed as well the result is a
    // half turn about x, which is why rotX grows by HalfTurn10.
    expectNear(y, 0, -1, 0, 1e-6);
    expectNear(z, 0, 0, -1, 1e-6);
    EXPECT_NEAR(m.rotX, before + geo::HalfTurn10, 1e-6);

    // A half turn about another system's x axis.
    CSys3D h;
    h.Set(sp(0, 5, 0), 0, 0, 0);
    CSys3D about;
    h.HalfTurnX(about);
    // Half a turn about the global x axis takes (0,5,0) to (0,-5,0): the origin moves along with
    // the axes.
    expectNear(h.origin, 0, -5, 0, 1e-9);
    h.GetAxes(nullptr, &y, &z);
    expectNear(y, 0, -1, 0, 1e-6);
    expectNear(z, 0, 0, -1, 1e-6);

    // Point reflection moves the origin through the centre.
    CSys3D p;
    p.Set(sp(1, 1, 1), 0, 0, 0);
    p.MirrorPoint(sp(0, 0, 0));
    expectNear(p.origin, -1, -1, -1, 1e-9);

    // Turning the whole system about the global Z.
    CSys3D r;
    r.Set(sp(1, 0, 0), 0, 0, 0);
    r.Rotate(sp(0, 0, 0), sp(0, 0, 1), sp(1, 1, 0));
    // Origin and x axis make the same quarter turn, from (1,0,0) to (0,1,0), so the system moves
    // as one rigid body.
    expectNear(r.origin, 0, 1, 0, 1e-9);
    r.GetAxes(&x, nullptr, nullptr);
    expectNear(x, 0, 1, 0, 1e-6);

    // About another system's x axis by a quarter turn: the y axis becomes z.
    CSys3D q;
    q.RotateAboutAxisOf(CSys3D(), Pi / 2);
    q.GetAxes(nullptr, &y, nullptr);
    expectNear(y, 0, 0, 1, 1e-6);
}

TEST(CSys3D, RotateAxisAboutX)
{
    const CSys3D about;  // the global x axis
    Punto O = sp(0, 1, 0);
    Punto P1 = sp(5, 1, 0);
    double rotX = 0;
    // Both points are moved in place and rotX is updated with them. The line from O to P1 is
    // parallel to the turning axis and keeps its direction, so only rotX can record the turn.
    RotateAxisAboutX(about, &O, &P1, &rotX, Pi / 2);
    expectNear(O, 0, 0, 1, 1e-6);
    expectNear(P1, 5, 0, 1, 1e-6);
    CSys3D t;
    // A system rebuilt from the three results must show the turn: its y axis has become global z.
    // With the old rotX it would still point along global y.
    t.SetFromAxis(O, P1, rotX);
    Vettore3D y;
    t.GetAxes(nullptr, &y, nullptr);
    expectNear(y, 0, 0, 1, 1e-5);
}

TEST(CSys3D, MovesAndTranslations)
{
    CSys3D s;
    Punto delta = sp(1, 2, 3);
    delta.x = 5;
    // The angles come in the order rotY, rotZ, rotX, as in Set, so 0.2 is added to rotZ and 0.3 to
    // rotX.
    s.Move(delta, 0.1, 0.2, 0.3);
    EXPECT_EQ(s.origin.X, 1);
    EXPECT_EQ(s.origin.x, 0);  // the plane pair is not moved
    EXPECT_EQ(s.rotZ, 0.2);
    // The sine and cosine are kept beside each angle, so whatever changes an angle must refresh
    // them too.
    EXPECT_DOUBLE_EQ(s.cosX, std::cos(0.3));
    s.Translate(Vettore3D{1, 1, 1});
    EXPECT_EQ(s.origin.Z, 4);
    s.Translate(delta);
    // Translate with a Punto does move the plane pair, 0 + 5 = 5, which Move above leaves alone.
    EXPECT_EQ(s.origin.x, 5);
    // More than a full turn is stored without reduction, and the returned value is the angle as
    // set.
    EXPECT_EQ(s.SetRotY(7.5), 7.5);  // kept as given
    EXPECT_DOUBLE_EQ(s.sinY, std::sin(7.5));
    Vettore3D rot{0.1, 0.2, 0.3};
    // The vector is read as rotX, rotY, rotZ, a different order from the angles of Set.
    s.SetRotations(sp(0, 0, 0), rot);
    EXPECT_EQ(s.rotX, 0.1);
    EXPECT_EQ(s.rotY, 0.2);
    EXPECT_EQ(s.rotZ, 0.3);

    Punto p = sp(0, 1, 0);
    CSys3D().RotateAboutX(&p, Pi / 2);
    expectNear(p, 0, 0, 1, 1e-6);
}

TEST(CSys3D, StoredRecord)
{
    CSys3D s;
    Punto o = sp(0.5, 3, -1);
    o.x = 1;
    o.y = -2;
    s.Set(o, 1.0, 2.0, -0.5);
    const QString path = folder() + "sys.bin";
    {
        ChFile f;
        ASSERT_TRUE(f.Create(nullptr, local(path).c_str()));
        EXPECT_TRUE(s.Save(&f));
    }
    const QByteArray bytes = testutil::readFile(path);
    // The record has 56 bytes, low byte first: the plane pair as two 4-byte floats, then six
    // 8-byte doubles with rotX last. The sines and cosines are not stored.
    EXPECT_EQ(bytes, testutil::hex("00 00 80 3F 00 00 00 C0"    // x, y
                                   " 00 00 00 00 00 00 E0 3F"   // X
                                   " 00 00 00 00 00 00 08 40"   // Y
                                   " 00 00 00 00 00 00 F0 BF"   // Z
                                   " 00 00 00 00 00 00 F0 3F"   // rotY
                                   " 00 00 00 00 00 00 00 40"   // rotZ
                                   " 00 00 00 00 00 00 E0 BF")); // rotX

    CSys3D back;
    ChFile f;
    ASSERT_TRUE(f.OpenRead(nullptr, local(path).c_str()));
    ASSERT_TRUE(back.Load(&f));
    EXPECT_EQ(back.origin.y, -2);
    EXPECT_EQ(back.rotZ, 2.0);
    // Load works out the sines and cosines again from the angles it has read.
    EXPECT_DOUBLE_EQ(back.cosZ, std::cos(2.0));
    EXPECT_DOUBLE_EQ(back.sinX, std::sin(-0.5));

    // One byte short: false, and the system keeps what it was.
    const QString shortPath = folder() + "short.bin";
    // Keeps 55 of the 56 bytes, so the record breaks off inside rotX, its last value.
    testutil::writeFile(shortPath, bytes.left(55));
    ChFile g;
    ASSERT_TRUE(g.OpenRead(nullptr, local(shortPath).c_str()));
    CSys3D kept;
    kept.Set(sp(9, 9, 9), 0.25, 0.5, 0.75);
    // A failure at the very last value must not leave half a record behind, so no member may
    // change until everything has been read.
    EXPECT_FALSE(kept.Load(&g));
    EXPECT_EQ(kept.origin.X, 9);
    EXPECT_EQ(kept.rotX, 0.75);
    EXPECT_DOUBLE_EQ(kept.cosX, std::cos(0.75));
    EXPECT_FALSE(kept.Load(nullptr));
}

TEST(CSys3D, Projections)
{
    const CSys3D s;
    Punto p = sp(1, 2, 3);
    // A null direction projects at right angles to the plane, here along the system's own z.
    s.ProjectXY(&p, nullptr);
    expectNear(p, 1, 2, 0, 0);
    p = sp(1, 2, 3);
    const Vettore3D up{0, 0, 1};
    s.ProjectXY(&p, &up);
    expectNear(p, 1, 2, 0, 0);
    p = sp(1, 2, 3);
    const Vettore3D down{0, 0, -1};
    s.ProjectXY(&p, &down);
    expectNear(p, 1, 2, 3, 0);  // from the negative side: unchanged

    // Along an oblique direction onto a shifted, turned plane.
    CSys3D t;
    t.Set(sp(0, 0, 2), 0, 0, 0);
    Vettore3D v{4, 4, 5};
    const Vettore3D slant{1, 0, 1};
    t.ProjectXY(&v, &slant);
    // The point lies 3 above the plane z = 2, so it goes back 3 times along (1,0,1): x is 4 - 3 =
    // 1 and y stays 4.
    expectNear(v, 1, 4, 2, 1e-12);

    CArray<Punto> arr;
    arr.Add(sp(1, 2, 3));
    arr.Add(sp(-1, -2, -3));
    s.ProjectXZ(&arr, nullptr);
    // The second element is checked to show that the whole array is projected, not just its first
    // point.
    expectNear(arr[1], -1, 0, -3, 0);
    SlimArray<Punto, 1> slim;
    slim.Add(sp(1, 2, 3));
    slim.Add(sp(4, 5, 6));
    s.ProjectYZ(&slim, nullptr);
    expectNear(slim[1], 0, 5, 6, 0);
    SlimArray<Vettore3D, 1> slimV;
    slimV.Add(Vettore3D{1, 2, 3});
    s.ProjectXY(&slimV, nullptr);
    expectNear(slimV[0], 1, 2, 0, 0);
    CArray<Vettore3D> arrV;
    arrV.Add(Vettore3D{1, 2, 3});
    s.ProjectYZ(&arrV, nullptr);
    expectNear(arrV[0], 0, 2, 3, 0);
    Vettore3D raw[2] = {{1, 2, 3}, {4, 5, 6}};
    // A plain array carries no length, so the count is passed separately.
    s.ProjectXZ(raw, 2, nullptr);
    expectNear(raw[1], 4, 0, 6, 0);
    CArray<Punto> empty;
    // With no elements there is nothing to project, and the array must stay empty.
    s.ProjectXY(&empty, &up);
    EXPECT_EQ(empty.GetCount(), 0);
}

TEST(CSys3D, ComparisonsAndInclination)
{
    CSys3D a;
    EXPECT_TRUE(a.SameAxesXY(a, 1e-12));
    // The comparison is strict: a difference of 0 is not below a tolerance of 0, so even a system
    // compared with itself fails.
    EXPECT_FALSE(a.SameAxesXY(a, 0));
    CSys3D b;
    b.Set(sp(5, 5, 5), 0, 0, 0);
    EXPECT_TRUE(a.SameAxesXZ(b, 1e-9));  // the origin does not count
    CSys3D c;
    c.Set(sp(0, 0, 0), 0, 0, 0.1);  // rolled: x axis the same, y and z not
    EXPECT_TRUE(a.SameAxisX(c, 1e-9));
    EXPECT_FALSE(a.SameAxisY(c, 1e-3));
    EXPECT_FALSE(a.SameAxisZ(c, 1e-3));
    EXPECT_FALSE(a.SameAxesYZ(c, 1e-3));
    // A roll of 0.1 moves the tips of y and z by 2 * sin(0.05), about 0.09996. That is above 1e-3
    // and below 0.2.
    EXPECT_TRUE(a.SameAxesYZ(c, 0.2));

    // An upright z axis does not give 0 but FullTurn - Pi, and a horizontal one gives FullTurn.
    EXPECT_NEAR(a.Inclination(), geo::FullTurn - Pi, 1e-12);
    CSys3D lying;
    lying.SetRotX(Pi / 2);  // z axis horizontal
    EXPECT_NEAR(lying.Inclination(), geo::FullTurn, 1e-6);
}

TEST(CSys3D, SelfTestOfThePolarAngle)
{
    CString report;
    // The second argument is the largest accepted difference, in degrees.
    ASSERT_TRUE(CSys3D::TestSugaAngolo(&report, 1e-3));
    const std::string text = report.c_str();
    // The introduction byte for byte, in Windows-1252 ("\xE0" is "à", "\xE8" "è").
    const std::string head =
        "\r\nInizio test per il funzionamento di double CSys3D::SugaAngolo(Punto &a, Punto &b)\r\n"
        "Un angolo a passer\xE0 dal valore 0 a 360 con step di 0.1 gradi;\r\n"
        "Per ogni valore di tale angolo saranno determinati due punti uno di coordinare fisse a(0,0) e l'altro di "
        "coordinate: b(100.0 * cos(a), 100.0 * sin(a)).\r\nAlla funzione SugaAngolo() saranno passati i due punti e "
        "l'angolo alfa che essa restituir\xE0 sar\xE0 confrontato con l'angolo iniziale a.\r\nIl test fallisce se, "
        "per almeno un angolo a si ha che [ fabs(a-alfa) > precisiontest ].\r\n\t\tIl valore di precision test "
        "\xE8:";
    CString precision;
    precision += 1e-3;  // the precision as the string class writes a number
    const std::string intro = head + precision.c_str() + " gradi.\r\n\r\n";
    EXPECT_EQ(text.substr(0, intro.size()), intro);
    // A row shows the angle in degrees, then the expected and the measured angle in radians: 0.1
    // degrees is 0.00174533.
    EXPECT_NE(text.find("|   0.1 |   0.00174533 |   0.00174533 |"), std::string::npos);
    // At 360 degrees both angles are written as 0, so the full turn is not counted as a difference
    // of 2pi.
    EXPECT_NE(text.find("| 360.0 |   0.00000000 |   0.00000000 |"), std::string::npos);
    EXPECT_NE(text.find("TEST CONCLUSO CORRETTAMENTE! - Massima differenza rilevata: "), std::string::npos);
    int lines = 0;
    for (size_t at = text.find("\r\n|"); at != std::string::npos; at = text.find("\r\n|", at + 1))
        ++lines;
    // One row for each step of 0.1 from 0.1 to 360.0 makes 3600.
    EXPECT_EQ(lines, 3600);

    CString failed;
    // At 1e-12 degrees at least one angle differs by more than the tolerance, which reaches the
    // failing branch. The report is written in that case too.
    EXPECT_FALSE(CSys3D::TestSugaAngolo(&failed, 1e-12));
    EXPECT_NE(std::string(failed.c_str()).find("------ TEST FALLITO! -------"), std::string::npos);
}

TEST(CSys3D, EditWithoutAWindowKernelLeavesTheSystemAsItWas)
{
    // Set up before Edit so that the message box is recorded.
    MessageCapture capture;
    CSys3D s;
    s.Set(sp(1, 2, 3), 0.1, 0.2, 0.3);
    s.Edit(nullptr);  // the dialog cannot be created: its box, and no run
    const auto messages = capture.messages();
    // An ASSERT, because the next line reads the first message and must not run on an empty list.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "CHIAMARE kvr.Start() prima di creare oggetti CDialog!");
    EXPECT_EQ(s.rotZ, 0.2);
}
