// The reference system's projections onto its coordinate planes, the comparison of two
// systems' axes, the inclination of the z axis and the self-test of the polar angle.
#include "framework/cstring.h"
#include "geometry/csys3d.h"
#include "geometry/geofunz.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Derives a system's axes in global coordinates from its cached cosines and sines, then uses them
// to compare systems, measure tilt and project points. The axis comparisons and the inclination
// read the axes from GetAxes, while Project gets its plane normal from DirToGlobal, which applies
// the same rotations. The public projections all funnel into Project, which picks the formula and
// hands a per-point function back to the caller's loop. The rotation angles themselves are never
// read here, so the cached values must already match them. Projections change the points in place
// and leave the system as it was.
void CSys3D::GetAxes(Vettore3D* x, Vettore3D* y, Vettore3D* z) const
{
    // Each triple is RotateToGlobal applied to a unit vector, with the zero terms dropped; a
    // change to the rotation order there must be repeated here.
    if (x)
        *x = {cosY * cosZ, sinZ, sinY * cosZ};
    // With rotX a quarter turn and the other angles 0, y comes out as (0, 0, 1) and z as (0, -1,
    // 0).
    if (y)
        *y = {-cosY * sinZ * cosX - sinY * sinX, cosZ * cosX, -sinY * sinZ * cosX + cosY * sinX};
    if (z)
        *z = {cosY * sinZ * sinX - sinY * cosX, -cosZ * sinX, sinY * sinZ * sinX + cosY * cosX};
}

// first and second index the axes as 0 for x, 1 for y and 2 for z; a negative index means that no
// axis is to be compared.
bool CSys3D::SameAxes(const CSys3D& other, double tol, int first, int second) const
{
    Vettore3D mine[3];
    Vettore3D theirs[3];
    GetAxes(&mine[0], &mine[1], &mine[2]);
    other.GetAxes(&theirs[0], &theirs[1], &theirs[2]);
    for (const int k : {first, second}) {
        if (k < 0)
            continue;
        const double d[3] = {mine[k].x - theirs[k].x, mine[k].y - theirs[k].y, mine[k].z - theirs[k].z};
        // The negated test makes a NaN component count as different. Opposite axes are different
        // too: (1, 0, 0) against (-1, 0, 0) gives a difference of 2.
        for (const double c : d)
            if (!(std::fabs(c) < tol))
                return false;
    }
    return true;
}

bool CSys3D::SameAxesXY(const CSys3D& other, double tol) const { return SameAxes(other, tol, 0, 1); }
bool CSys3D::SameAxesXZ(const CSys3D& other, double tol) const { return SameAxes(other, tol, 0, 2); }
bool CSys3D::SameAxesYZ(const CSys3D& other, double tol) const { return SameAxes(other, tol, 1, 2); }
bool CSys3D::SameAxisX(const CSys3D& other, double tol) const { return SameAxes(other, tol, 0, -1); }
bool CSys3D::SameAxisY(const CSys3D& other, double tol) const { return SameAxes(other, tol, 1, -1); }
bool CSys3D::SameAxisZ(const CSys3D& other, double tol) const { return SameAxes(other, tol, 2, -1); }

double CSys3D::Inclination() const
{
    // The axis is reduced to its horizontal length h and its height n.z, whose sign tells up from
    // down. With rotX at 60 degrees and the other angles 0, n is (0, -0.866, 0.5), so the pairs
    // are (0.866, 0) and (0.866, 0.5), 30 degrees apart.
    Vettore3D n;
    GetAxes(nullptr, nullptr, &n);
    const auto h = static_cast<float>(std::sqrt(n.x * n.x + n.y * n.y));
    return AngleBetween(h, 0, h, static_cast<float>(n.z));
}

// The report is filled as the test runs, so after a failure it still holds the rows up to and
// including the failing angle. It is used without a null check.
bool CSys3D::TestSugaAngolo(CString* report, double precision)
{
    constexpr double Pi = std::numbers::pi;
    // The report is Windows-1252 bytes, like the unit names ("\xE0" is "à", "\xE8" "è").
    *report += "\r\nInizio test per il funzionamento di double CSys3D::SugaAngolo(Punto &a, Punto &b)\r\n";
    *report += "Un angolo a passer\xE0 dal valore 0 a 360 con step di 0.1 gradi;\r\n";
    *report += "Per ogni valore di tale angolo saranno determinati due punti uno di coordinare fiss";
    *report += "e a(0,0) e l'altro di coordinate: b(100.0 * cos(a), 100.0 * sin(a)).\r\nAlla funzio";
    *report += "ne SugaAngolo() saranno passati i due punti e l'angolo alfa che essa restituir\xE0 sar";
    *report += "\xE0 confrontato con l'angolo iniziale a.\r\nIl test fallisce se, per almeno un angolo";
    *report += " a si ha che [ fabs(a-alfa) > precisiontest ].\r\n\t\tIl valore di precision test \xE8:";
    *report += precision;
    *report += " gradi.\r\n\r\n";

    double maxdiff = -1;
    for (int i = 1; i <= 3600; ++i) {
        // Computed from the integer step, so that rounding does not build up over the 3600
        // additions.
        const double deg = i * 0.1;
        double rad = deg * Pi / 180;
        const Punto a;
        // SugaAngolo reads the plane pair, which is single precision, so the measured differences
        // include that rounding as well as the function's own error.
        const Punto b = planePoint(100.0 * std::cos(rad), 100.0 * std::sin(rad));
        const double alfa = SugaAngolo(a, b);
        // The last step is a full turn, which SugaAngolo reports as 0; without this fold the
        // difference would be about 360 degrees.
        if (std::fabs(rad - 2 * Pi) < geo::ZeroBound)
            rad = 0;
        const double diff = rad - alfa;
        const double diffDeg = diff * 180 / Pi;
        report->AppendFormat("|%6.1f | %12.8f | %12.8f | %12.8f | %12.8f |\r\n", deg, rad, alfa, diff, diffDeg);
        // A difference that is not a number fails the test too: it must not pass as exact.
        if (!(std::fabs(diffDeg) <= precision)) {
            *report += "\r\n\r\n\t\t------ TEST FALLITO! -------\r\n\r\n\t\tfabs(a-alfa) =";
            *report += diffDeg;
            *report += " >  precisiontest = ";
            *report += precision;
            *report += "\r\n\r\n";
            return false;
        }
        maxdiff = std::max(maxdiff, std::fabs(diffDeg));
    }
    *report += "\r\n\r\nTEST CONCLUSO CORRETTAMENTE! - Massima differenza rilevata: ";
    *report += maxdiff;
    *report += "   gradi\r\n";
    return true;
}

// Applies `each` with the plane's unit normal (local axis `axis`) and either null, for an
// orthogonal projection, or the direction with its s = n . dir.
template <class Each>
void CSys3D::Project(int axis, const Vettore3D* dir, Each each) const
{
    // The normal is in global coordinates, as are the points and dir.
    Vettore3D n = DirToGlobal(axis == 0 ? 1 : 0, axis == 1 ? 1 : 0, axis == 2 ? 1 : 0);
    if (!dir) {
        // Orthogonal case: the point goes to local coordinates, loses its component along the
        // normal and comes back. The references are written only after the whole result is known.
        each([&](double& X, double& Y, double& Z) {
            double l[3];
            LocalCoordinates(X, Y, Z, l);
            l[axis] = 0;
            double g[3];
            GlobalCoordinates(l[0], l[1], l[2], g);
            X = g[0];
            Y = g[1];
            Z = g[2];
        });
        return;
    }
    const double s = n.x * dir->x + n.y * dir->y + n.z * dir->z;
    // A NaN is refused here as well. s grows with the length of dir, so the limit depends on that
    // length and not just on the angle.
    if (!(s >= geo::ZeroBound))
        return;
    // The plane is the set of points p with n . p = nOrigin.
    const double nOrigin = n.x * origin.X + n.y * origin.Y + n.z * origin.Z;
    // Copied so that the direction stays fixed even if dir points to one of the vectors being
    // projected.
    const Vettore3D d = *dir;
    each([&](double& X, double& Y, double& Z) {
        // t is the number of dir lengths from the point to the plane, negative when the plane lies
        // behind it. For ProjectXY on a default system with dir (1, 0, 2), s is 2; the point (3,
        // 4, 6) gives t = -3 and lands on (0, 4, 0).
        const double t = (nOrigin - (n.x * X + n.y * Y + n.z * Z)) / s;
        X += t * d.x;
        Y += t * d.y;
        Z += t * d.z;
    });
}

namespace {

// Calls f on the space coordinates of each element.
template <class F> void eachPoint(Punto* p, int n, F& f)
{
    // Uses the capital X, Y, Z, so the point's plane pair x, y is left alone. A count of zero or
    // less does nothing.
    for (int i = 0; i < n; ++i)
        f(p[i].X, p[i].Y, p[i].Z);
}

template <class F> void eachPoint(Vettore3D* v, int n, F& f)
{
    for (int i = 0; i < n; ++i)
        f(v[i].x, v[i].y, v[i].z);
}

} // namespace

// axis is the local axis normal to the plane. The inner lambda takes auto because Project passes
// it one of two different function types. Vettore3D elements are projected as positions, with the
// origin taking part, not as directions.
#define KVR_DEFINE_PROJECTION(Name, axis)                                                          \
    void CSys3D::Name(Punto* p, const Vettore3D* dir) const                                        \
    {                                                                                              \
        Project(axis, dir, [&](auto f) { eachPoint(p, 1, f); });                                   \
    }                                                                                              \
    void CSys3D::Name(Vettore3D* v, const Vettore3D* dir) const                                    \
    {                                                                                              \
        Project(axis, dir, [&](auto f) { eachPoint(v, 1, f); });                                   \
    }                                                                                              \
    void CSys3D::Name(SlimArray<Punto, 1>* points, const Vettore3D* dir) const                     \
    {                                                                                              \
        Project(axis, dir, [&](auto f) { eachPoint(points->GetData(), points->GetCount(), f); });  \
    }                                                                                              \
    void CSys3D::Name(CArray<Punto>* points, const Vettore3D* dir) const                           \
    {                                                                                              \
        Project(axis, dir, [&](auto f) { eachPoint(points->GetAt(0), points->GetCount(), f); });   \
    }                                                                                              \
    void CSys3D::Name(SlimArray<Vettore3D, 1>* points, const Vettore3D* dir) const                 \
    {                                                                                              \
        Project(axis, dir, [&](auto f) { eachPoint(points->GetData(), points->GetCount(), f); });  \
    }                                                                                              \
    void CSys3D::Name(CArray<Vettore3D>* points, const Vettore3D* dir) const                       \
    {                                                                                              \
        Project(axis, dir, [&](auto f) { eachPoint(points->GetAt(0), points->GetCount(), f); });   \
    }                                                                                              \
    void CSys3D::Name(Vettore3D* points, int n, const Vettore3D* dir) const                        \
    {                                                                                              \
        Project(axis, dir, [&](auto f) { eachPoint(points, n, f); });                              \
    }
// The index names the axis left out of the plane: 2, the z axis, for x-y. Each line defines the
// seven overloads that KVR_DECLARE_PROJECTION declares in the header, so the two lists must stay
// in step.
KVR_DEFINE_PROJECTION(ProjectXY, 2)
KVR_DEFINE_PROJECTION(ProjectXZ, 1)
KVR_DEFINE_PROJECTION(ProjectYZ, 0)
#undef KVR_DEFINE_PROJECTION
