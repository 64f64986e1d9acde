#include "geometry/csys3d.h"

#include "framework/cstring.h"
#include "framework/device.h"
#include "geometry/geofunz.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double TwoPi = 2 * std::numbers::pi;

// A point with the given space part and a zero plane part.
Punto at(double X, double Y, double Z) { return spacePoint(X, Y, Z); }

// A plane pair for SugaAngolo, rounded to single precision.
Punto planePair(double x, double y) { return planePoint(x, y); }

} // namespace

void CSys3D::Refresh()
{
    cosY = std::cos(rotY);
    sinY = std::sin(rotY);
    cosZ = std::cos(rotZ);
    sinZ = std::sin(rotZ);
    cosX = std::cos(rotX);
    sinX = std::sin(rotX);
}

// A write that did not complete answers false rather than true: a caller told that a cut
// record was stored would lose the system without knowing.
bool CSys3D::Save(CDevice* dev) const
{
    if (!dev)
        return false;
    bool ok = origin.Save(*dev) == 1;
    ok = dev->WriteValue(&rotY) && ok;
    ok = dev->WriteValue(&rotZ) && ok;
    return dev->WriteValue(&rotX) && ok;
}

// A short or failed read answers false and leaves the system as it was, rather than
// answering true over a system made of the bytes that came and whatever the others held:
// a truncated file would otherwise give a corrupted system reported as loaded.
bool CSys3D::Load(CDevice* dev)
{
    if (!dev)
        return false;
    Punto o;
    double angles[3] = {};
    if (!o.Load(*dev) || !dev->ReadValue(&angles[0]) || !dev->ReadValue(&angles[1])
        || !dev->ReadValue(&angles[2]))
        return false;
    origin = o;
    rotY = angles[0];
    rotZ = angles[1];
    rotX = angles[2];
    Refresh();
    return true;
}

void CSys3D::Set(const Punto& o, double y, double z, double x)
{
    origin = o;
    rotY = y;
    rotZ = z;
    rotX = x;
    Refresh();
}

void CSys3D::SetRotations(const Punto& o, const Vettore3D& rot) { Set(o, rot.y, rot.z, rot.x); }

// rotY and rotZ that turn the x axis from O towards P1. When w is given (a point relative
// to O), it is turned along, so that w[1], w[2] end as its local y and z (before the
// roll). The pairs go through single precision, as the angle function reads them.
void CSys3D::SetAxisAngles(const Punto& O, const Punto& P1, double* w)
{
    double uX = P1.X - O.X;
    const double uY = P1.Y - O.Y;
    const double uZ = P1.Z - O.Z;
    if (std::fabs(uZ) > geo::ZeroBound) {
        const Punto u = planePair(uX, uZ);
        SetRotY(SugaAngolo(Punto(), u));
        uX = double(u.x) * cosY + double(u.y) * sinY;
        if (w) {
            const Punto v = planePair(w[0], w[2]);
            w[0] = double(v.x) * cosY + double(v.y) * sinY;
            w[2] = -double(v.x) * sinY + double(v.y) * cosY;
        }
    } else {
        SetRotY(0);
    }
    SetRotZ(SugaAngolo(Punto(), planePair(uX, uY)));
    if (w) {
        const Punto v = planePair(w[0], w[1]);
        w[0] = double(v.x) * cosZ + double(v.y) * sinZ;
        w[1] = -double(v.x) * sinZ + double(v.y) * cosZ;
    }
}

void CSys3D::SetFrom3Points(Punto O, Punto P1, Punto P2)
{
    origin = O;
    double w[3] = {P2.X - O.X, P2.Y - O.Y, P2.Z - O.Z};
    SetAxisAngles(O, P1, w);
    SetRotX(SugaAngolo(Punto(), planePair(w[1], w[2])));
}

void CSys3D::SetFrom3Points(const Vettore3D& O, const Vettore3D& P1, const Vettore3D& P2)
{
    Punto o = origin;
    o.X = O.x;
    o.Y = O.y;
    o.Z = O.z;
    SetFrom3Points(o, at(P1.x, P1.y, P1.z), at(P2.x, P2.y, P2.z));
}

void CSys3D::SetFromAxis(Punto O, Punto P1, double roll)
{
    origin = O;
    SetAxisAngles(O, P1, nullptr);
    SetRotX(roll);
}

bool CSys3D::SetUpright(const Punto& O, const Punto& P1, double tol)
{
    const double dx = P1.X - O.X;
    const double dy = P1.Y - O.Y;
    if (!(std::fabs(dx) > tol || std::fabs(dy) > tol)) {
        SetFrom3Points(O, P1, at(O.X + 100, O.Y, O.Z));
        return false;
    }
    // A horizontal helper point square to the axis fixes the x-y plane.
    SetFrom3Points(O, P1, at(O.X + dy, O.Y - dx, O.Z));
    Punto up = at(0, 0, 100);
    Punto down = at(0, 0, -100);
    ToGlobal(&up);
    ToGlobal(&down);
    if (down.Z > up.Z)
        SetRotX(rotX + Pi);
    // The angle is tidied without touching its cosine and sine, which stay valid.
    if (std::fabs(rotX - TwoPi) < tol)
        rotX = 0;
    else if (rotX > TwoPi)
        rotX -= TwoPi;
    return true;
}

int CSys3D::SetFromPolygon(const CArray<Punto>& pts)
{
    int n = pts.GetCount();
    if (n <= 2)
        return 0;
    const Punto& first = pts[0];
    const Punto& last = pts[n - 1];
    if (std::fabs(last.X - first.X) <= 1e-5 && std::fabs(last.Y - first.Y) <= 1e-5
        && std::fabs(last.Z - first.Z) <= 1e-5)
        --n;
    if (n <= 2)
        return 0;
    Vettore3D u{pts[1].X - first.X, pts[1].Y - first.Y, pts[1].Z - first.Z};
    u.Normalize();
    // The point that leaves the first edge's line the most (a sine above 0.01).
    double best = 1e-4;
    int k = -1;
    for (int i = 2; i < n; ++i) {
        Vettore3D v{pts[i].X - first.X, pts[i].Y - first.Y, pts[i].Z - first.Z};
        v.Normalize();
        const double cx = u.y * v.z - u.z * v.y;
        const double cy = u.z * v.x - u.x * v.z;
        const double cz = u.x * v.y - u.y * v.x;
        const double s = cx * cx + cy * cy + cz * cz;
        if (s > best) {
            best = s;
            k = i;
        }
    }
    if (k < 0)
        return 0;
    SetFrom3Points(pts[0], pts[1], pts[k]);
    return 1;
}

double CSys3D::SetRotY(double angle)
{
    rotY = angle;
    cosY = std::cos(angle);
    sinY = std::sin(angle);
    return angle;
}

double CSys3D::SetRotZ(double angle)
{
    rotZ = angle;
    cosZ = std::cos(angle);
    sinZ = std::sin(angle);
    return angle;
}

double CSys3D::SetRotX(double angle)
{
    rotX = angle;
    cosX = std::cos(angle);
    sinX = std::sin(angle);
    return angle;
}

void CSys3D::AddRotX(double d) { SetRotX(rotX + d); }

void CSys3D::Move(Punto delta, double dRotY, double dRotZ, double dRotX)
{
    origin.X += delta.X;
    origin.Y += delta.Y;
    origin.Z += delta.Z;
    SetRotY(rotY + dRotY);
    SetRotZ(rotZ + dRotZ);
    SetRotX(rotX + dRotX);
}

void CSys3D::Translate(const Vettore3D& v)
{
    origin.X += v.x;
    origin.Y += v.y;
    origin.Z += v.z;
}

void CSys3D::Translate(const Punto& p) { origin += p; }

double CSys3D::GetRoll() const
{
    Punto q = at(100, 0, 0);
    ToGlobal(&q);
    CSys3D upright;
    upright.SetUpright(origin, q, 1e-5);
    double r = rotX - upright.rotX;
    // Reduced by remainder rather than by repeated turns: an infinite angle (one loaded from
    // a damaged file keeps whatever it holds) would add turns for ever and hang the caller,
    // input handled unsafely; a huge one would take billions of rounds. Such an angle now
    // ends at once, as NaN when it has no remainder.
    if (r < 0) {
        r = std::fmod(r, TwoPi);
        if (r < 0)
            r += TwoPi;
    }
    if (std::fabs(r) < geo::ZeroBound)
        r = 0;
    return r;
}

double CSys3D::SetRoll(double roll) { return SetRotX(rotX - GetRoll() + roll); }

double RollToRotX(const Punto& O, const Punto& P1, double rotX, double roll)
{
    CSys3D t;
    t.SetFromAxis(O, P1, rotX);
    return t.SetRoll(roll);
}

void RotateAxisAboutX(const CSys3D& about, Punto* O, Punto* P1, double* rotX, double angle)
{
    CSys3D t;
    t.SetFromAxis(*O, *P1, *rotX);
    Punto q = at(0, 100, 0);
    t.ToGlobal(&q);
    about.RotateAboutX(O, angle);
    about.RotateAboutX(P1, angle);
    about.RotateAboutX(&q, angle);
    t.SetFrom3Points(*O, *P1, q);
    *rotX = t.rotX;
}

void CSys3D::TurnAboutY(double angle)
{
    const double c = static_cast<float>(std::cos(angle));
    const double s = static_cast<float>(std::sin(angle));
    Punto P = at(c, 0, s);
    Punto Q = at(0, 1, 0);
    Punto R = at(-s, 0, c);
    ToGlobal(&P);
    ToGlobal(&Q);
    ToGlobal(&R);
    SetFrom3Points(origin, P, Q);
    ToLocal(&R);
    if (R.Z < 0)
        SetRotX(rotX + Pi);
}

void CSys3D::TurnAboutZ(double angle)
{
    const double c = static_cast<float>(std::cos(angle));
    const double s = static_cast<float>(std::sin(angle));
    Punto P = at(c, s, 0);
    Punto Q = at(-s, c, 0);
    Punto R = at(0, 0, 1);
    ToGlobal(&P);
    ToGlobal(&Q);
    ToGlobal(&R);
    SetFrom3Points(origin, P, Q);
    ToLocal(&R);
    if (R.Z < 0)
        SetRotX(rotX + Pi);
}

template <class Op>
void CSys3D::TransformWhole(Op op)
{
    Punto O = origin;
    Punto A = at(100, 0, 0);
    Punto B = at(0, 100, 0);
    Punto C = at(0, 0, 100);
    ToGlobal(&A);
    ToGlobal(&B);
    ToGlobal(&C);
    op(O);
    op(A);
    op(B);
    op(C);
    SetFrom3Points(O, A, B);
    ToLocal(&C);
    // The operation reversed the sense of the axes (a mirror): the roll takes half a turn.
    if (C.Z < -1e-6)
        SetRotX(rotX + geo::HalfTurn10);
}

void CSys3D::Rotate(const Punto& centre, const Punto& sines, const Punto& cosines)
{
    TransformWhole([&](Punto& p) { p.Rotate3D(centre, sines, cosines); });
}

void CSys3D::RotateAboutAxisOf(const CSys3D& other, double angle)
{
    const CSys3D about = other;  // other may be this system
    TransformWhole([&](Punto& p) { about.RotateAboutX(&p, angle); });
}

void CSys3D::MirrorXY(const CSys3D& other)
{
    const CSys3D mirror = other;
    TransformWhole([&](Punto& p) { p.MirrorXY(mirror); });
}

void CSys3D::HalfTurnX(const CSys3D& other)
{
    const CSys3D axis = other;
    TransformWhole([&](Punto& p) { p.MirrorAxisX(axis); });
}

void CSys3D::MirrorPoint(const Punto& c)
{
    const Punto centre = c;
    TransformWhole([&](Punto& p) { p.MirrorPoint(centre); });
}

void CSys3D::RotateToLocal(double x, double y, double z, double out[3]) const
{
    const double x1 = x * cosY + z * sinY;
    const double z1 = -x * sinY + z * cosY;
    const double x2 = x1 * cosZ + y * sinZ;
    const double y2 = -x1 * sinZ + y * cosZ;
    out[0] = x2;
    out[1] = y2 * cosX + z1 * sinX;
    out[2] = -y2 * sinX + z1 * cosX;
}

void CSys3D::RotateToGlobal(double x, double y, double z, double out[3]) const
{
    const double y2 = y * cosX - z * sinX;
    const double z1 = y * sinX + z * cosX;
    const double x1 = x * cosZ - y2 * sinZ;
    out[1] = x * sinZ + y2 * cosZ;
    out[0] = x1 * cosY - z1 * sinY;
    out[2] = x1 * sinY + z1 * cosY;
}

void CSys3D::LocalCoordinates(double X, double Y, double Z, double out[3]) const
{
    RotateToLocal(X - origin.X, Y - origin.Y, Z - origin.Z, out);
}

void CSys3D::GlobalCoordinates(double x, double y, double z, double out[3]) const
{
    RotateToGlobal(x, y, z, out);
    out[0] += origin.X;
    out[1] += origin.Y;
    out[2] += origin.Z;
}

Punto* CSys3D::ToLocal(Punto* p) const { return ToLocal(*p, p); }
Punto* CSys3D::ToGlobal(Punto* p) const { return ToGlobal(*p, p); }

Punto* CSys3D::ToLocal(const Punto& in, Punto* out) const
{
    double r[3];
    LocalCoordinates(in.X, in.Y, in.Z, r);
    out->X = r[0];
    out->Y = r[1];
    out->Z = r[2];
    return out;
}

Punto* CSys3D::ToGlobal(const Punto& in, Punto* out) const
{
    double r[3];
    GlobalCoordinates(in.X, in.Y, in.Z, r);
    out->X = r[0];
    out->Y = r[1];
    out->Z = r[2];
    return out;
}

namespace {

template <class V>
void store(V* v, const double r[3])
{
    v->x = r[0];
    v->y = r[1];
    v->z = r[2];
}

} // namespace

Vettore3D* CSys3D::ToLocal(Vettore3D* v) const
{
    double r[3];
    LocalCoordinates(v->x, v->y, v->z, r);
    store(v, r);
    return v;
}

Vettore3D* CSys3D::ToGlobal(Vettore3D* v) const
{
    double r[3];
    GlobalCoordinates(v->x, v->y, v->z, r);
    store(v, r);
    return v;
}

Terna3D* CSys3D::ToLocal(Terna3D* t) const
{
    double r[3];
    LocalCoordinates(t->x, t->y, t->z, r);
    store(t, r);
    return t;
}

Terna3D* CSys3D::ToGlobal(Terna3D* t) const
{
    double r[3];
    GlobalCoordinates(t->x, t->y, t->z, r);
    store(t, r);
    return t;
}

Vettore3D CSys3D::DirToGlobal(double x, double y, double z) const
{
    double r[3];
    RotateToGlobal(x, y, z, r);
    return {r[0], r[1], r[2]};
}

Vettore3D CSys3D::DirToLocal(double x, double y, double z) const
{
    double r[3];
    RotateToLocal(x, y, z, r);
    return {r[0], r[1], r[2]};
}

Vettore3D CSys3D::DirToGlobal(const Vettore3D& v) const { return DirToGlobal(v.x, v.y, v.z); }
Vettore3D CSys3D::DirToLocal(const Vettore3D& v) const { return DirToLocal(v.x, v.y, v.z); }

Terna3D CSys3D::DirToGlobal(const Terna3D& t) const
{
    Terna3D r = t;
    double d[3];
    RotateToGlobal(t.x, t.y, t.z, d);
    store(&r, d);
    return r;
}

Terna3D CSys3D::DirToLocal(const Terna3D& t) const
{
    Terna3D r = t;
    double d[3];
    RotateToLocal(t.x, t.y, t.z, d);
    store(&r, d);
    return r;
}

void CSys3D::RotateAboutX(Punto* p, double angle) const
{
    Punto l;
    ToLocal(*p, &l);
    l.x = static_cast<float>(l.Y);
    l.y = static_cast<float>(l.Z);
    l.RotatePlane(Punto(), static_cast<float>(angle));
    l.Y = l.x;
    l.Z = l.y;
    ToGlobal(l, p);
}

double CSys3D::SugaAngolo(const Punto& a, const Punto& b)
{
    const double dx = double(b.x) - a.x;
    const double dy = double(b.y) - a.y;
    if (std::fabs(dy) < geo::ZeroBound)
        return dx > 0 ? 0 : Pi;
    if (std::fabs(dx) < geo::ZeroBound)
        return dy > 0 ? geo::QuarterTurn : geo::ThreeQuarterTurns;
    const double t = std::atan(std::fabs(dy / dx));
    if (dx > 0)
        return dy > 0 ? t : TwoPi - t;
    return dy > 0 ? Pi - t : Pi + t;
}

Punto* ChangeSystem(const CSys3D& from, const CSys3D& to, Punto* p)
{
    return to.ToLocal(from.ToGlobal(p));
}

Punto* ChangeSystem(const CSys3D& from, const CSys3D& to, Punto* p, int n)
{
    for (int i = n - 1; i >= 0; --i)
        ChangeSystem(from, to, p + i);
    return p;
}

Vettore3D* ChangeSystem(const CSys3D& from, const CSys3D& to, Vettore3D* v)
{
    return to.ToLocal(from.ToGlobal(v));
}

Vettore3D* ChangeSystem(const CSys3D& from, const CSys3D& to, Vettore3D* v, int n)
{
    for (int i = n - 1; i >= 0; --i)
        ChangeSystem(from, to, v + i);
    return v;
}

Terna3D* ChangeSystem(const CSys3D& from, const CSys3D& to, Terna3D* t)
{
    return to.ToLocal(from.ToGlobal(t));
}

Terna3D* ChangeSystem(const CSys3D& from, const CSys3D& to, Terna3D* t, int n)
{
    for (int i = n - 1; i >= 0; --i)
        ChangeSystem(from, to, t + i);
    return t;
}

Vettore3D DirChangeSystem(const CSys3D& from, const CSys3D& to, const Vettore3D& v)
{
    return to.DirToLocal(from.DirToGlobal(v));
}
