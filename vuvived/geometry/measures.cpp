#include "geometry/measures.h"

#include "framework/cstring.h"
#include "geometry/cplane.h"
#include "geometry/csys3d.h"
#include "geometry/geofunz.h"
#include "geometry/segment3d.h"

#include <cmath>

bool AngoliTriangolo(const Punto& a, const Punto& b, const Punto& c, double& angA, double& angB,
                     double& angC)
{
    Vettore3D angles;
    Triangolo{a, b, c}.Angles(angles);
    angA = angles.x;
    angB = angles.y;
    angC = angles.z;
    return true;
}

namespace {

Punto midpoint(const Punto& p, const Punto& q)
{
    Punto m = p + q;
    m.x *= 0.5f;
    m.y *= 0.5f;
    m.X *= 0.5;
    m.Y *= 0.5;
    m.Z *= 0.5;
    return m;
}

// The side midpoints M0 (q0-q1), M1, M2, M3 (q3-q0) and the crossing of the bimedians.
bool quadCentre(const Punto q[4], Punto M[4], Punto& X)
{
    for (int k = 0; k < 4; ++k)
        M[k] = midpoint(q[k], q[(k + 1) % 4]);
    const Linea3D first(M[0], M[2]);
    const Linea3D second(M[1], M[3]);
    return first.Intersect(second, X);
}

} // namespace

bool QuadCornerShares(double total, const Punto q[4], double out[4])
{
    Punto M[4];
    Punto X;
    if (!quadCentre(q, M, X))
        return false;
    const double S = AreaTriangolo(q[0], q[1], q[2]) + AreaTriangolo(q[2], q[3], q[0]);
    // Written so that a NaN area (a NaN corner) is refused as well: out keeps its values
    // instead of receiving NaN shares.
    if (!(S >= 1e-8))
        return false;
    out[0] = total * (AreaTriangolo(q[0], M[0], X) + AreaTriangolo(X, M[3], q[0])) / S;
    out[1] = total * (AreaTriangolo(q[1], M[0], X) + AreaTriangolo(X, M[1], q[1])) / S;
    out[2] = total * (AreaTriangolo(q[2], M[2], X) + AreaTriangolo(X, M[1], q[2])) / S;
    out[3] = total * (AreaTriangolo(q[3], M[3], X) + AreaTriangolo(X, M[2], q[3])) / S;
    return true;
}

bool QuadCornerPatches(const Punto q[4], Punto p0[4], Punto p1[4], Punto p2[4], Punto p3[4])
{
    Punto M[4];
    Punto X;
    if (!quadCentre(q, M, X))
        return false;
    const auto fill = [&](Punto* p, const Punto& a, const Punto& b, const Punto& c, const Punto& d) {
        p[0] = a;
        p[1] = b;
        p[2] = c;
        p[3] = d;
    };
    fill(p0, q[0], M[0], X, M[3]);
    fill(p1, q[1], M[0], X, M[1]);
    fill(p2, q[2], M[2], X, M[1]);
    fill(p3, q[3], M[3], X, M[2]);
    return true;
}

namespace {

// The value rounded to single precision. Kept out of line: g++ 12 at -O2 vectorises the
// three coordinates and loses the rounding of an inline conversion.
[[gnu::noinline]] double toSingle(double v)
{
    volatile float f = static_cast<float>(v);
    return f;
}

Punto weightedCentroid(double t1, double t2, const Punto& q0, const Punto& q1, const Punto& q2,
                       const Punto& q3)
{
    // A quadrilateral without area would divide by zero: its triangles get no share and
    // the result is the zero point. Any area at all weights the triangles, however small:
    // a small quadrilateral far from the origin has its centroid where it lies.
    const double total = t1 + t2;
    const bool hasArea = total > 0;
    double result[3] = {0, 0, 0};
    const double Punto::*const fields[3] = {&Punto::X, &Punto::Y, &Punto::Z};
    for (int k = 0; k < 3 && hasArea; ++k) {
        const double Punto::*f = fields[k];
        const double c1 = toSingle((q0.*f + q1.*f + q2.*f) / 3);
        const double c2 = toSingle((q0.*f + q2.*f + q3.*f) / 3);
        result[k] = toSingle((t1 * c1 + t2 * c2) / total);
    }
    return spacePoint(result[0], result[1], result[2]);
}

} // namespace

Punto QuadCentroid(const Punto q[4])
{
    const double t1 = Triangolo{q[0], q[1], q[2]}.Area();
    const double t2 = AreaTriangolo(q[0], q[2], q[3]);
    return weightedCentroid(t1, t2, q[0], q[1], q[2], q[3]);
}

Punto QuadCentroid(const Punto& q0, const Punto& q1, const Punto& q2, const Punto& q3)
{
    return weightedCentroid(AreaTriangolo(q0, q1, q2), AreaTriangolo(q0, q2, q3), q0, q1, q2, q3);
}

double PlaneLength(const Punto* p, int n)
{
    double length = 0;
    for (int i = 1; i < n; ++i) {
        const double dx = double(p[i].x) - p[i - 1].x;
        const double dy = double(p[i].y) - p[i - 1].y;
        length += std::sqrt(dx * dx + dy * dy);
    }
    return length;
}

double SpaceLength(const Punto* p, int n)
{
    double length = 0;
    for (int i = 1; i < n; ++i) {
        const double dx = p[i].X - p[i - 1].X;
        const double dy = p[i].Y - p[i - 1].Y;
        const double dz = p[i].Z - p[i - 1].Z;
        length += std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    return length;
}

double ProjectedAbscissa(const Punto& a, const Punto& b, const Punto& c)
{
    if (Punto::Distance3D(a, b) == 0)
        return 0;
    CSys3D s;
    s.SetFrom3Points(a, b, c);
    Punto local;
    s.ToLocal(c, &local);
    return local.X;
}

int GeoFunzPlaceholder()
{
    CObj::ShowError(CString("DA FARE!!! \"GeoFunz\""));
    return 0;
}
