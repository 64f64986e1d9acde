#include "geometry/cplane.h"

#include "framework/obj.h"
#include "geometry/geofunz.h"
#include "geometry/linea2d.h"

#include <algorithm>
#include <cmath>
#include <new>

CPlane::CPlane() : sys(std::make_unique<CSys3D>()) {}

CPlane::CPlane(const Punto& a, const Punto& b, const Punto& c) : CPlane() { Set(a, b, c); }

CPlane::CPlane(const Punto& p, const CSys3D& s) : CPlane() { Set(p, s); }

CPlane::~CPlane() = default;

void CPlane::SetNormal(const Punto& p)
{
    const Vettore3D n = sys->DirToGlobal(0, 0, 1);
    nx = n.x;
    ny = n.y;
    nz = n.z;
    d = nx * p.X + ny * p.Y + nz * p.Z;
}

bool CPlane::Set(const Punto& a, const Punto& b, const Punto& c)
{
    sys->SetFrom3Points(a, b, c);
    SetNormal(a);
    return true;
}

bool CPlane::Set(const Punto& p, const CSys3D& s)
{
    // The system keeps s's orientation but is moved onto p, so that the plane it spans
    // is the plane through p that n and d describe. Kept at s's own origin, Contains and
    // the coincidence test of Intersect would answer for the plane through s's origin
    // while n and d describe the one through p: p would not even lie in its own plane.
    *sys = s;
    sys->origin.X = p.X;
    sys->origin.Y = p.Y;
    sys->origin.Z = p.Z;
    SetNormal(p);
    return true;
}

bool CPlane::Contains(const Punto& p, double tol) const
{
    Punto q;
    sys->ToLocal(p, &q);
    return std::fabs(q.Z) < tol;
}

bool CPlane::Intersect(const CPlane& o, Punto& p1, Punto& p2) const
{
    const double c = nx * o.nx + ny * o.ny + nz * o.nz;
    const double den = c * c - 1;
    if (std::fabs(den) >= geo::TolleranzaGeometrica) {
        const double k1 = (o.d * c - d) / den;
        const double k2 = (d * c - o.d) / den;
        const double P[3] = {k1 * nx + k2 * o.nx, k1 * ny + k2 * o.ny, k1 * nz + k2 * o.nz};
        const double W[3] = {ny * o.nz - nz * o.ny, nz * o.nx - nx * o.nz, nx * o.ny - ny * o.nx};
        p1.X = P[0];
        p1.Y = P[1];
        p1.Z = P[2];
        p2.X = P[0] + W[0];
        p2.Y = P[1] + W[1];
        p2.Z = P[2] + W[2];
        p1.x = p2.x = 1;
        return true;
    }
    if (std::fabs(o.d - d) >= 0.0001)
        return false;
    // Parallel at the same distance from the origin: the same plane only when a point of
    // this one lies on the other (their normals may point opposite ways).
    Punto probe = spacePoint(100, 100, 0);
    sys->ToGlobal(&probe);
    o.sys->ToLocal(&probe);
    if (!(std::fabs(probe.Z) < 0.0001))
        return false;
    p1 = planePoint(-1, 0);
    p2 = planePoint(-1, 0);
    return true;
}

namespace {

// The local plane coordinates of b and c in the triangle's own system (a is its origin).
void triangleInPlane(const Punto& a, const Punto& b, const Punto& c, Punto& A, Punto& B, Punto& C)
{
    CSys3D s;
    s.SetFrom3Points(a, b, c);
    s.ToLocal(a, &A);
    s.ToLocal(b, &B);
    s.ToLocal(c, &C);
}

// The angle between two plane directions, without side, in [0, pi].
double cornerAngle(double ux, double uy, double vx, double vy)
{
    Vettore2D u(ux, uy);
    Vettore2D v(vx, vy);
    u.Normalize();
    v.Normalize();
    return std::acos(std::clamp(u.x * v.x + u.y * v.y, -1.0, 1.0));
}

} // namespace

double AreaTriangolo(const Punto& a, const Punto& b, const Punto& c)
{
    Punto A;
    Punto B;
    Punto C;
    triangleInPlane(a, b, c, A, B, C);
    return 0.5
        * std::fabs(B.X * C.Y + C.X * A.Y + A.X * B.Y - B.X * A.Y - C.X * B.Y - A.X * C.Y);
}

double Triangolo::Area() const { return AreaTriangolo(a, b, c); }

bool Triangolo::Angles(Vettore3D& out) const
{
    Punto A;
    Punto B;
    Punto C;
    triangleInPlane(a, b, c, A, B, C);
    const double atA = cornerAngle(B.X, B.Y, C.X, C.Y);
    const double atB = cornerAngle(-B.X, -B.Y, C.X - B.X, C.Y - B.Y);
    const double atC = cornerAngle(-C.X, -C.Y, B.X - C.X, B.Y - C.Y);
    out.x = atA * (1 / geo::HalfTurn10);
    out.y = atB * (1 / geo::HalfTurn10);
    out.z = atC * (1 / geo::HalfTurn10);
    return true;
}

AscissaCurvilinea::AscissaCurvilinea(const AscissaCurvilinea& other) { CopyFrom(other); }

AscissaCurvilinea& AscissaCurvilinea::operator=(const AscissaCurvilinea& other)
{
    if (this != &other) {
        Free();
        CopyFrom(other);
    }
    return *this;
}

AscissaCurvilinea::~AscissaCurvilinea() { Free(); }

void AscissaCurvilinea::Free()
{
    delete[] s;
    s = nullptr;
    count = 0;
}

void AscissaCurvilinea::CopyFrom(const AscissaCurvilinea& other)
{
    if (!other.s || other.count <= 0)
        return;
    s = new (std::nothrow) double[static_cast<size_t>(other.count)];
    if (!s)
        throw kvr::AllocationFailure;
    count = other.count;
    std::copy(other.s, other.s + count, s);
}

bool AscissaCurvilinea::Set(const Vettore3D* pts, int n)
{
    if (n < 2 || !pts)
        return false;
    Free();
    s = new (std::nothrow) double[static_cast<size_t>(n)];
    if (!s)
        throw kvr::AllocationFailure;
    count = n;
    s[0] = 0;
    for (int i = 1; i < n; ++i) {
        const double dx = pts[i - 1].x - pts[i].x;
        const double dy = pts[i - 1].y - pts[i].y;
        const double dz = pts[i - 1].z - pts[i].z;
        s[i] = s[i - 1] + std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    return true;
}

int AscissaCurvilinea::FindSegment(double x) const
{
    if (count < 2)
        return -1;
    for (int i = 1; i <= count - 2; ++i)
        if (x < s[i])
            return i - 1;
    return count - 2;
}
