/*
 * Does the arithmetic, distances, turns, mirror images, text forms and stored records of points
 * that hold a float plane position beside a double space position, and of plain three-component
 * vectors. Sums and normalising treat the two positions separately, while the plane turn and the
 * space turn each touch just their own. Mirror images and the space angle go through a CSys3D
 * frame: into local coordinates, then a simple step there, and back again where a point is
 * changed. Records move field by field in one fixed order, so a Save and its Load must change
 * together.
 */
#include "geometry/punto.h"

#include "framework/device.h"
#include "geometry/csys3d.h"
#include "geometry/geofunz.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

Punto& Punto::operator+=(const Punto& o)
{
    x += o.x;
    y += o.y;
    X += o.X;
    Y += o.Y;
    Z += o.Z;
    return *this;
}

Punto& Punto::operator-=(const Punto& o)
{
    x -= o.x;
    y -= o.y;
    X -= o.X;
    Y -= o.Y;
    Z -= o.Z;
    return *this;
}

Punto Punto::operator+(const Punto& o) const
{
    Punto r = *this;
    return r += o;
}

Punto Punto::operator-(const Punto& o) const
{
    Punto r = *this;
    return r -= o;
}

void Punto::Normalize()
{
    Normalize2(x, y);
    Normalize3(X, Y, Z);
}

namespace {

// The length of a difference vector whose components within the tolerance are dropped.
double lengthWithoutSmall(std::initializer_list<double> components)
{
    int left = 0;
    double sum = 0;
    double only = 0;
    for (const double d : components) {
        if (geo::nearZero(d, geo::TolleranzaGeometrica))
            continue;
        ++left;
        only = d;
        sum += d * d;
    }
    if (left == 0)
        return 0;
    // A single component left over is returned as it is, so a distance along one axis picks up no
    // rounding from the square and the root.
    if (left == 1)
        return std::fabs(only);
    return std::sqrt(sum);
}

} // namespace

double Punto::Distance2D(const Punto& a, const Punto& b)
{
    // Widening to double before the subtraction keeps the difference of two close floats from
    // being rounded to single precision.
    return lengthWithoutSmall({double(a.x) - b.x, double(a.y) - b.y});
}

double Punto::Distance3D(const Punto& a, const Punto& b)
{
    return lengthWithoutSmall({a.X - b.X, a.Y - b.Y, a.Z - b.Z});
}

// The buffer is the caller's; the forms are fixed, so the sizes the header states hold.
char* Punto::Format(char* buffer) const
{
    // %8.4f is a minimum width, and -999.9999 takes nine characters: 18 fixed characters and five
    // such numbers make 63, plus the terminator 64.
    std::sprintf(buffer, "xy: (%8.4f,%8.4f) rxyz: (%8.4f,%8.4f,%8.4f)", x, y, X, Y, Z);
    return buffer;
}

char* Punto::Format3D(char* buffer) const
{
    std::sprintf(buffer, "%8.4f,%8.4f,%8.4f", X, Y, Z);
    return buffer;
}

char* Punto::Format2D(char* buffer) const
{
    std::sprintf(buffer, "%8.4f,%8.4f", x, y);
    return buffer;
}

// The 32 bytes go through the device's typed writes rather than raw copies of memory:
// the same bytes on a little-endian machine, and still the stored little-endian layout on
// any other. A byte that does not move is reported (0), and Load then leaves the point as
// it was: answering 1 regardless would report a short or failed write or read as success
// and hand half-read coordinates to the caller.
int Punto::Save(CDevice& dev) const
{
    bool ok = dev.WriteValue(&x);
    // The write stands before && ok so that it still runs after an earlier failure; swapping the
    // operands would skip the remaining fields.
    ok = dev.WriteValue(&y) && ok;
    ok = dev.WriteValue(&X) && ok;
    ok = dev.WriteValue(&Y) && ok;
    ok = dev.WriteValue(&Z) && ok;
    return ok ? 1 : 0;
}

int Punto::Load(CDevice& dev)
{
    Punto p;
    // Reading goes into a local point and stops at the first failure, so fields already read never
    // reach this point.
    if (!dev.ReadValue(&p.x) || !dev.ReadValue(&p.y) || !dev.ReadValue(&p.X) || !dev.ReadValue(&p.Y)
        || !dev.ReadValue(&p.Z))
        return 0;
    *this = p;
    return 1;
}

void Punto::RotatePlane(const Punto& centre, float angle)
{
    // Both offsets are taken before x is overwritten, because y needs the old x. With centre (1,
    // 0), point (2, 0) and a quarter turn, dx = 1 and dy = 0 give (1, 1).
    const double dx = double(x) - centre.x;
    const double dy = double(y) - centre.y;
    const double c = std::cos(double(angle));
    const double s = std::sin(double(angle));
    x = static_cast<float>(dx * c - dy * s + centre.x);
    y = static_cast<float>(dx * s + dy * c + centre.y);
}

// Each turn works on the coordinates the one before has left, so the order Z, Y, X is part of the
// result and the offsets are taken afresh for every turn. A positive sine carries +X towards +Y in
// the first turn, +X towards +Z in the second and +Y towards +Z in the third.
Punto& Punto::Rotate3D(const Punto& centre, const Punto& sines, const Punto& cosines)
{
    double dX = X - centre.X;
    double dY = Y - centre.Y;
    X = dX * cosines.Z - dY * sines.Z + centre.X;
    Y = dX * sines.Z + dY * cosines.Z + centre.Y;

    dX = X - centre.X;
    double dZ = Z - centre.Z;
    X = dX * cosines.Y - dZ * sines.Y + centre.X;
    Z = dX * sines.Y + dZ * cosines.Y + centre.Z;

    dY = Y - centre.Y;
    dZ = Z - centre.Z;
    Y = dY * cosines.X - dZ * sines.X + centre.Y;
    Z = dY * sines.X + dZ * cosines.X + centre.Z;
    return *this;
}

Punto& Punto::MirrorXY(const CSys3D& s)
{
    s.ToLocal(this);
    Z = -Z;
    s.ToGlobal(this);
    return *this;
}

Punto& Punto::MirrorAxisX(const CSys3D& s)
{
    s.ToLocal(this);
    // Two sign changes make a rotation that keeps handedness: local (1, 2, 3) becomes (1, -2, -3).
    // The single change in MirrorXY reverses handedness.
    Y = -Y;
    Z = -Z;
    s.ToGlobal(this);
    return *this;
}

Punto& Punto::MirrorPoint(const Punto& centre)
{
    X = 2 * centre.X - X;
    Y = 2 * centre.Y - Y;
    Z = 2 * centre.Z - Z;
    return *this;
}

namespace {

// Three raw items of 8 (or 4) bytes, through the typed writes for the reasons given at
// Punto::Save; a failed move is reported and a failed read changes nothing.
template <class V>
bool saveTriple(CDevice& dev, const V& v)
{
    // The field type of V sets the item size, which gives 24 bytes for doubles and 12 for floats.
    bool ok = dev.WriteValue(&v.x);
    ok = dev.WriteValue(&v.y) && ok;
    return dev.WriteValue(&v.z) && ok;
}

template <class V>
bool loadTriple(CDevice& dev, V& v)
{
    V r;
    if (!dev.ReadValue(&r.x) || !dev.ReadValue(&r.y) || !dev.ReadValue(&r.z))
        return false;
    v = r;
    return true;
}

template <class V>
void zeroSmall(V& v, double tol)
{
    for (auto* c : {&v.x, &v.y, &v.z})
        if (*c > -tol && *c < tol)
            *c = 0;
}

} // namespace

void Vettore3D::Normalize() { Normalize3(x, y, z); }
void Vettore3D::ZeroSmall(double tol) { zeroSmall(*this, tol); }
bool Vettore3D::Save(CDevice& dev) const { return saveTriple(dev, *this); }
bool Vettore3D::Load(CDevice& dev) { return loadTriple(dev, *this); }

void Vettore3Df::Normalize() { Normalize3(x, y, z); }
void Vettore3Df::ZeroSmall(double tol) { zeroSmall(*this, tol); }
bool Vettore3Df::Save(CDevice& dev) const { return saveTriple(dev, *this); }
bool Vettore3Df::Load(CDevice& dev) { return loadTriple(dev, *this); }

namespace {

// Lower and upper limits are compared independently for each of the five fields: x limits 2 to 5
// and a new value 7 become 2 to 7. A new NaN fails both comparisons and leaves the limits alone.
void widen(Ingombro::Corner& lo, Ingombro::Corner& hi, const Ingombro::Corner& newLo,
           const Ingombro::Corner& newHi)
{
    float Ingombro::Corner::*const fields[] = {&Ingombro::Corner::x, &Ingombro::Corner::y,
                                               &Ingombro::Corner::X, &Ingombro::Corner::Y,
                                               &Ingombro::Corner::Z};
    for (auto f : fields) {
        if (newLo.*f < lo.*f)
            lo.*f = newLo.*f;
        if (newHi.*f > hi.*f)
            hi.*f = newHi.*f;
    }
}

} // namespace

Ingombro& Ingombro::Add(const Punto& p)
{
    const Corner c{p.x, p.y, static_cast<float>(p.X), static_cast<float>(p.Y), static_cast<float>(p.Z)};
    widen(min, max, c, c);
    return *this;
}

Ingombro& Ingombro::Add(const Ingombro& o)
{
    // The other box has to be filled as well: a default one holds zeros and would stretch this box
    // to the origin.
    widen(min, max, o.min, o.max);
    return *this;
}

double Riferimento2D::SetAngle(double a)
{
    // The angle and its sine and cosine belong together. The conversions read just sinA and cosA,
    // so assigning angle directly would not turn the frame.
    angle = a;
    sinA = std::sin(a);
    cosA = std::cos(a);
    return a;
}

Punto& Riferimento2D::ToGlobal(Punto& p) const
{
    const double px = p.x;
    const double py = p.y;
    p.x = static_cast<float>(px * cosA - py * sinA + origin.x);
    p.y = static_cast<float>(px * sinA + py * cosA + origin.y);
    return p;
}

Punto& Riferimento2D::ToLocal(Punto& p) const
{
    const double px = p.x;
    const double py = p.y;
    const double ox = origin.x;
    const double oy = origin.y;
    // This is the inverse of ToGlobal, with the turned origin subtracted. For origin (1, 0) and a
    // quarter turn, ToGlobal takes (2, 0) to (1, 2), and here (1, 2) gives 2 - 0 = 2 and -1 + 1 =
    // 0.
    p.x = static_cast<float>(px * cosA + py * sinA - ox * cosA - oy * sinA);
    p.y = static_cast<float>(-px * sinA + py * cosA + ox * sinA - oy * cosA);
    return p;
}

double DirectionAngle(const Punto& a, const Punto& b)
{
    const double dx = double(b.x) - a.x;
    const double dy = double(b.y) - a.y;
    // This test comes first, so it guards the division below and also makes two coinciding points
    // answer a quarter turn.
    if (std::fabs(dx) < geo::TolleranzaGeometrica)
        return geo::QuarterTurn;
    if (std::fabs(dy) < geo::TolleranzaGeometrica)
        return 0;
    const double t = dy / dx;
    const double r = std::atan(t);
    // atan gives a negative angle for a falling slope, and half a turn lifts it into the range:
    // slope -1 gives -pi/4, then 3 pi/4. Swapping a and b leaves the slope, and so the answer, the
    // same.
    return t >= 0 ? r : r + geo::HalfTurn12;
}

double AngleBetweenDirections(const Punto& a, const Punto& b, const Punto& c, const Punto& d)
{
    return AngleBetween(double(b.x) - a.x, double(b.y) - a.y, double(d.x) - c.x, double(d.y) - c.y);
}

double AngleBetween3D(const Punto& a, const Punto& b, const Punto& c, const Punto& d)
{
    Punto u = b - a;
    Punto v = d - c;
    CSys3D s;
    s.SetFrom3Points(Punto(), u, v);
    Punto w;
    s.ToLocal(v, &w);
    v.x = static_cast<float>(w.X);
    v.y = static_cast<float>(w.Y);
    // The first direction is written as the plane vector (1, 0), which takes the frame's X axis to
    // run along a -> b.
    u.x = 1;
    u.y = 0;
    v.Normalize();
    // Rounding can push the product of two unit vectors slightly past 1, where acos would return
    // NaN.
    const double cosine = std::clamp(double(u.x) * v.x + double(u.y) * v.y, -1.0, 1.0);
    const double alpha = std::acos(cosine);
    const auto side = static_cast<float>(double(u.x) * v.y - double(u.y) * v.x);
    // A side of exactly zero takes the second branch, so equal directions give FullTurn rather
    // than 0.
    return side > 0 ? alpha : geo::FullTurn - alpha;
}

double AngleAtVertex3D(const Punto& a, const Punto& b, const Punto& c)
{
    return AngleBetween3D(a, b, a, c);
}
