/*
 * Finds where segments and lines meet, in the plane and in space, and tells whether a point lies
 * on a segment. Plane crossings are handed to SegmentsCross. In space, the segments are first
 * extended to lines, which are crossed as plane lines in a shared local frame, and the hit is then
 * checked against the extent of both segments. Containment tests the coordinate ranges first and
 * then the distance to the foot of the perpendicular. A global switch decides whether space
 * crossings of segments are rounded to five digits.
 */
#include "geometry/segment3d.h"

#include "framework/cstring.h"
#include "geometry/csys3d.h"
#include "geometry/geofunz.h"
#include "geometry/linea2d.h"
#include "geometry/polygon.h"

#include <algorithm>
#include <cmath>

namespace geo {
// Off by default and shared by all threads. Relaxed loads suffice in Segment3D::Intersect because
// no other data is published through the flag.
std::atomic<bool> ArrotondaIntersezioni{false};
} // namespace geo

namespace {

using geo::TolleranzaGeometrica;

// The foot of the perpendicular may be this far from the point in each coordinate.
constexpr double FootTolerance = 0.0001;

bool notWritten(const char* signature)
{
    CObj::ShowError(CString(signature), CString("Da Implementare!"));
    return false;
}

// The ends a and b may come in either order, and both limits are widened by the tolerance. A NaN
// value counts as outside.
bool withinRange(double v, double a, double b)
{
    return std::max(a, b) + TolleranzaGeometrica >= v && v >= std::min(a, b) - TolleranzaGeometrica;
}

bool withinFoot(double d) { return d >= -FootTolerance && d <= FootTolerance; }

} // namespace

bool Segment2D::Intersect(const Segment2D& o, float* hit) const
{
    return SegmentsCross(planePoint(x1, y1), planePoint(x2, y2), planePoint(o.x1, o.y1),
                         planePoint(o.x2, o.y2), hit);
}

bool Segment2D::Intersect(const Punto& a, const Punto& b, float* hit) const
{
    return SegmentsCross(a, b, planePoint(x1, y1), planePoint(x2, y2), hit);
}

bool Segment2D::operator&(const Segment2D&) const
{
    return notWritten("bool Segment2D::operator&(const Segment2D &) const");
}

bool Segment2D::Contains(const Punto& p) const
{
    // The ranges alone accept a whole rectangle. For the segment (0, 0)-(10, 10), point (5, 6)
    // passes here, but its foot is (5.5, 5.5), half a unit away in each coordinate, so it is
    // refused below.
    if (!withinRange(p.x, x1, x2) || !withinRange(p.y, y1, y2))
        return false;
    Linea2D line;
    line.P = planePoint(x1, y1);
    line.dir = Vettore2D(x2 - x1, y2 - y1);
    line.dir.Normalize();
    // With a unit direction this product is the signed distance from the first end to the foot, so
    // no division by the length is needed.
    const double s = (double(p.x) - line.P.x) * line.dir.x + (double(p.y) - line.P.y) * line.dir.y;
    const Punto foot = planePoint(line.P.x + s * line.dir.x, line.P.y + s * line.dir.y);
    return withinFoot(double(foot.x) - p.x) && withinFoot(double(foot.y) - p.y);
}

bool Segment2D::Contains(const Vettore2D& v) const { return Contains(planePoint(v.x, v.y)); }

Linea3D::Linea3D(const Punto& a, const Punto& b) : A(a), B(b)
{
    D = b - a;
    // The plane part of D is a fixed (1, 0) and carries no direction. Segment ends from OfSegment
    // have equal plane parts, whose difference would be a zero vector to normalise.
    D.x = 1;
    D.y = 0;
    D.Normalize();
}

Linea3D Linea3D::OfSegment(const Segment3D& s)
{
    return Linea3D(spacePoint(s.x1, s.y1, s.z1), spacePoint(s.x2, s.y2, s.z2));
}

namespace {

bool sameSpacePoint(const Punto& a, const Punto& b)
{
    return std::fabs(a.X - b.X) <= TolleranzaGeometrica && std::fabs(a.Y - b.Y) <= TolleranzaGeometrica
        && std::fabs(a.Z - b.Z) <= TolleranzaGeometrica;
}

} // namespace

bool Linea3D::Intersect(const Linea3D& other, Punto& out) const
{
    // A shared point is answered before any frame is built, since the frame needs other.A to be
    // distinct from A and B. These exits come ahead of the parallel test and copy the plane part
    // of the end as well.
    if (sameSpacePoint(other.A, A)) {
        out = A;
        return true;
    }
    if (sameSpacePoint(other.A, B)) {
        out = B;
        return true;
    }
    // In the plane of this line and the other's first end, the lines are plane lines.
    CSys3D s;
    s.SetFrom3Points(A, B, other.A);
    Punto b1;
    Punto a2;
    Punto b2;
    s.ToLocal(B, &b1);
    s.ToLocal(other.A, &a2);
    s.ToLocal(other.B, &b2);
    // The frame is built through other.A, so just other.B can leave the plane. The negated
    // comparison also refuses a NaN.
    if (!(std::fabs(b2.Z) <= TolleranzaGeometrica))
        return false;
    Linea2D l1;
    // A is the origin of the frame, so the default P of l1 already lies on the line and B's local
    // coordinates are its direction.
    l1.dir = Vettore2D(b1.X, b1.Y);
    l1.dir.Normalize();
    l1.UpdateEquation();
    Linea2D l2;
    l2.P = planePoint(a2.X, a2.Y);
    l2.dir = Vettore2D(b2.X - a2.X, b2.Y - a2.Y);
    l2.dir.Normalize();
    l2.UpdateEquation();
    // For unit directions this is the sine of the angle between them. The limit 1e-5 on its square
    // means a sine of about 0.0032, so lines within roughly 0.18 degrees of parallel have no
    // crossing.
    const double det = l1.dir.x * l2.dir.y - l1.dir.y * l2.dir.x;
    if (!(det * det >= 1e-5))
        return false;
    Punto h;
    if (!l1.Intersect(l2, h))
        return false;

    Punto r = out;
    // The crossing comes from the plane part of h, so its local coordinates have single precision
    // even though r stores doubles.
    r.X = h.x;
    r.Y = h.y;
    r.Z = 0;
    s.ToGlobal(&r);
    // The plane part follows the distance from A along this line's plane ends.
    const double length = Punto::Distance3D(A, B);
    if (length > TolleranzaGeometrica) {
        const double t = Punto::Distance3D(A, r) / length;
        r.x = static_cast<float>(A.x + (double(B.x) - A.x) * t);
        r.y = static_cast<float>(A.y + (double(B.y) - A.y) * t);
    } else {
        r.x = 0;
        r.y = 0;
    }
    out = r;
    return true;
}

bool Linea3D::SpansXY() const
{
    // False when both ends project onto one point of the plane: a line from (0, 0, 0) to (0, 0, 5)
    // does not span XY but spans XZ and YZ.
    return std::fabs(A.X - B.X) > TolleranzaGeometrica || std::fabs(A.Y - B.Y) > TolleranzaGeometrica;
}

bool Linea3D::SpansXZ() const
{
    return std::fabs(A.X - B.X) > TolleranzaGeometrica || std::fabs(A.Z - B.Z) > TolleranzaGeometrica;
}

bool Linea3D::SpansYZ() const
{
    return std::fabs(A.Y - B.Y) > TolleranzaGeometrica || std::fabs(A.Z - B.Z) > TolleranzaGeometrica;
}

bool Segment3D::Intersect(const Segment3D& s, Punto* result1, Punto*, int* restype) const
{
    const Linea3D l1 = Linea3D::OfSegment(*this);
    const Linea3D l2 = Linea3D::OfSegment(s);
    Punto r;
    if (!l1.Intersect(l2, r))
        return false;
    // Rounding comes before the range test, so the point checked against both segments is the one
    // returned.
    if (geo::ArrotondaIntersezioni.load(std::memory_order_relaxed))
        ArrotondaPunto(r);
    const auto inside = [&](const Segment3D& g) {
        return withinRange(r.X, g.x1, g.x2) && withinRange(r.Y, g.y1, g.y2) && withinRange(r.Z, g.z1, g.z2);
    };
    if (!inside(*this) || !inside(s))
        return false;
    if (result1)
        *result1 = r;
    // On false neither output is written. On true the answer is one point, whose plane part is
    // zero because OfSegment gives its ends none.
    if (restype)
        *restype = 1;
    return true;
}

bool Segment3D::xyIntersect(const Segment3D&, Punto*, Punto*, int*) const
{
    return notWritten(
        "bool Segment3D::xyIntersect(const Segment3D &s,Punto *result1,Punto *result2, int *restype) const");
}

bool Segment3D::xzIntersect(const Segment3D&, Punto*, Punto*, int*) const
{
    return notWritten(
        "bool Segment3D::xzIntersect(const Segment3D &s,Punto *result1,Punto *result2, int *restype) const");
}

bool Segment3D::yzIntersect(const Segment3D&, Punto*, Punto*, int*) const
{
    return notWritten(
        "bool Segment3D::yzIntersect(const Segment3D &,Punto *result1,Punto *result2,int *restype) const");
}

bool Segment3D::operator&(const Segment3D&) const
{
    return notWritten("bool Segment3D::operator&(const Segment3D &) const");
}

bool Segment3D::Contains(const Punto& p) const
{
    if (!withinRange(p.X, x1, x2) || !withinRange(p.Y, y1, y2) || !withinRange(p.Z, z1, z2))
        return false;
    const Linea3D line = Linea3D::OfSegment(*this);
    // D has unit length in space, so s is the signed distance from A to the foot, here kept in
    // double precision throughout.
    const double s = (p.X - line.A.X) * line.D.X + (p.Y - line.A.Y) * line.D.Y + (p.Z - line.A.Z) * line.D.Z;
    return withinFoot(line.A.X + s * line.D.X - p.X) && withinFoot(line.A.Y + s * line.D.Y - p.Y)
        && withinFoot(line.A.Z + s * line.D.Z - p.Z);
}

bool Segment3D::Contains(const Vettore3D& v) const { return Contains(spacePoint(v.x, v.y, v.z)); }

double Arrotonda5(double v)
{
    // Besides clearing tiny values, this keeps zero out of the second scaling loop, which could
    // never bring it up to 10000.
    if (std::fabs(v) < 1e-11)
        return 0;
    // Not finite: there are no digits to count (and scaling would never end).
    if (!std::isfinite(v))
        return v;
    // The magnitude is scaled to five digits before the point, with e counting the steps to undo.
    // 1.234567 becomes 12345.67 with e = 4; the fraction exceeds 0.6, so it is cut to 12346 and
    // scaled back to about 1.2346. A fraction of 0.5 is dropped.
    double m = std::fabs(v);
    int e = 0;
    while (m > 100000) {
        m *= 0.1;
        --e;
    }
    while (m < 10000) {
        m *= 10;
        ++e;
    }
    if (m - std::trunc(m) > 0.6)
        m += 1;
    m = std::trunc(m);
    // Magnitudes from 10000 to 100000 needed no scaling and are returned unchanged, fraction
    // included.
    if (e == 0)
        return v;
    for (; e < 0; ++e)
        m *= 10;
    for (; e > 0; --e)
        m *= 0.1;
    // The work was done on the magnitude, so negative values round as mirror images of positive
    // ones.
    return v < 0 ? -m : m;
}

void ArrotondaPunto(Punto& p)
{
    p.X = Arrotonda5(p.X);
    p.Y = Arrotonda5(p.Y);
    p.Z = Arrotonda5(p.Z);
}
