#pragma once
// Segments in the plane and in space, the space line through two points, and rounding to
// five significant digits.

#include "geometry/punto.h"

#include <atomic>

struct Vettore2D;
struct Vettore3D;

struct Segment2D {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;

    // The crossing with another segment; hit (two floats, may be null) receives it.
    bool Intersect(const Segment2D& o, float* hit) const;
    // The crossing of the segment a-b with this one.
    bool Intersect(const Punto& a, const Punto& b, float* hit) const;
    // Not written: an error box, then false.
    bool operator&(const Segment2D& o) const;
    // True when the plane point lies on the segment within the tolerances.
    bool Contains(const Punto& p) const;
    bool Contains(const Vettore2D& v) const;
};

struct Segment3D {
    double x1 = 0;
    double y1 = 0;
    double z1 = 0;
    double x2 = 0;
    double y2 = 0;
    double z2 = 0;

    // The crossing with another space segment: result1 (may be null) receives it and
    // restype (may be null) 1; result2 is not used.
    bool Intersect(const Segment3D& s, Punto* result1, Punto* result2, int* restype) const;
    // Not written: an error box, then false.
    bool xyIntersect(const Segment3D& s, Punto* result1, Punto* result2, int* restype) const;
    bool xzIntersect(const Segment3D& s, Punto* result1, Punto* result2, int* restype) const;
    bool yzIntersect(const Segment3D& s, Punto* result1, Punto* result2, int* restype) const;
    bool operator&(const Segment3D& o) const;
    // True when the space point lies on the segment within the tolerances.
    bool Contains(const Punto& p) const;
    bool Contains(const Vettore3D& v) const;
};

// The space line through A and B; D is the unit direction from A to B in its space part,
// (1, 0) in its plane part.
struct Linea3D {
    Punto A;
    Punto D;
    Punto B;

    Linea3D() = default;
    // The line through a and b, direction set from them.
    Linea3D(const Punto& a, const Punto& b);
    static Linea3D OfSegment(const Segment3D& s);

    // The crossing of two lines in one plane; out (written only on true) gets it in its
    // space part and, in its plane part, the matching point between this line's plane
    // ends. False for skew or parallel lines.
    bool Intersect(const Linea3D& other, Punto& out) const;

    // True when the line does not collapse to a point in the projection.
    bool SpansXY() const;
    bool SpansXZ() const;
    bool SpansYZ() const;
};

namespace geo {
// When set, Segment3D::Intersect rounds its crossing to five significant digits before
// the range checks. Off unless a caller turns it on.
extern std::atomic<bool> ArrotondaIntersezioni;
} // namespace geo

// Five significant digits; a fraction above 0.6 rounds up, anything less is dropped.
// Values within 1e-11 of zero give 0; a value already of five integer digits, and a value
// that is not finite, is returned as it is.
double Arrotonda5(double v);
// Rounds X, Y, Z with Arrotonda5; the plane part is not touched.
void ArrotondaPunto(Punto& p);
