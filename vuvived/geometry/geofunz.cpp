/*
 * Scales pairs and triples to unit length and measures plane angles from them. The float and
 * double overloads share one template per size, and the triple falls back on the pair when a
 * component is near zero. The angle functions normalise their own copies first, so the lengths of
 * the vectors drop out.
 */
#include "geometry/geofunz.h"

#include <algorithm>
#include <cmath>

namespace {

template <class T>
void normalizePair(T& x, T& y)
{
    if (geo::nearZero(x)) {
        x = 0;
        y = y > 0 ? 1 : -1;
    } else if (geo::nearZero(y)) {
        y = 0;
        x = x > 0 ? 1 : -1;
    } else {
        // Both components are outside the zero bound here, so the length cannot be zero.
        const double dx = x;
        const double dy = y;
        const double length = std::sqrt(dx * dx + dy * dy);
        x = static_cast<T>(dx / length);
        y = static_cast<T>(dy / length);
    }
}

template <class T>
void normalizeTriple(T& x, T& y, T& z)
{
    if (geo::nearZero(x)) {
        Normalize2(y, z);
    } else if (geo::nearZero(y)) {
        Normalize2(x, z);
    } else if (geo::nearZero(z)) {
        Normalize2(x, y);
    } else {
        const double dx = x;
        const double dy = y;
        const double dz = z;
        const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
        x = static_cast<T>(dx / length);
        y = static_cast<T>(dy / length);
        z = static_cast<T>(dz / length);
    }
}

} // namespace

void Normalize2(double& x, double& y) { normalizePair(x, y); }
void Normalize2(float& x, float& y) { normalizePair(x, y); }
void Normalize3(double& x, double& y, double& z) { normalizeTriple(x, y, z); }
void Normalize3(float& x, float& y, float& z) { normalizeTriple(x, y, z); }

double AngleBetween(double ux, double uy, double vx, double vy)
{
    Normalize2(ux, uy);
    Normalize2(vx, vy);
    // Rounding can push the product just past 1, where acos would give NaN.
    const double c = std::clamp(ux * vx + uy * vy, -1.0, 1.0);
    const double alpha = std::acos(c);
    // The side is decided in single precision, so that nearly parallel vectors count as
    // parallel.
    const auto s = static_cast<float>(ux * vy - uy * vx);
    // From (1, 0) to (0, 1) s is 1 and the answer a quarter turn; to (0, -1) s is -1 and it is
    // three quarters.
    return s > 0 ? alpha : geo::FullTurn - alpha;
}

double AngleAtVertex(const double* a, const double* b, const double* c)
{
    return AngleBetween(a[0] - b[0], a[1] - b[1], c[0] - b[0], c[1] - b[1]);
}
