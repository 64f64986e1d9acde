#pragma once
// Plane analytic geometry: the plane vector, the plane line and the axis-parallel
// rectangle with its four edge lines, with the tests of a line or a segment against the
// rectangle. The force-curve graphs clip every curve segment through
// Rettangolo2D::ClipSegment at each redraw and pick, so nothing here allocates.
//
// Lines and the rectangle read only the plane part of their points; the space part is
// carried along unchanged.

#include "geometry/punto.h"

class CDevice;

struct Vettore2D {
    double x = 1;
    double y = 0;

    Vettore2D() = default;
    Vettore2D(double vx, double vy) : x(vx), y(vy) {}

    // A unit vector; a component near zero becomes 0 and the other +-1; (0, 0) gives
    // (0, -1).
    void Normalize();
    // x then y as typed doubles; false when a value did not move (Load then changes
    // nothing).
    bool Save(CDevice& dev) const;
    bool Load(CDevice& dev);
};

// The line a*x + b*y + c = 0 through P with the unit direction dir. Q is the far end when
// the line was made from a segment, otherwise zero.
struct Linea2D {
    double a = 0;
    double b = 1;
    double c = 0;
    Punto P;
    Vettore2D dir;
    Punto Q;

    // The equation from P and dir.
    void UpdateEquation();
    // P and dir from the equation: P the foot of the perpendicular from the origin; dir
    // the opposite of the one UpdateEquation would have used. Nothing changes when a and b
    // are both (nearly) zero.
    void SetFromEquation();
    // The crossing with another line; false when the two count as parallel (within about
    // 0.18 degrees), the output then untouched. The Punto form writes only hit.x, hit.y.
    bool Intersect(const Linea2D& other, Punto& hit) const;
    bool Intersect(const Linea2D& other, double& x, double& y) const;
    // True when p lies to the left of the direction of travel.
    bool IsLeft(const Punto& p) const;

    // The line of the segment from a to b (zero space parts, Q = b); a zero-length
    // segment gives the vertical line through its point.
    static Linea2D OfSegment(const Punto& a, const Punto& b);
};

// An axis-parallel rectangle with its edge lines: [0] lower, [1] upper, [2] left,
// [3] right. Crossings are reported in this order.
struct Rettangolo2D {
    double xmin = 0;
    double ymin = 0;
    double xmax = 0;
    double ymax = 0;
    Linea2D edge[4];

    // From two opposite corners in any order.
    void Set(double x1, double y1, double x2, double y2);

    // The stretch of the segment a-b inside the rectangle: true with its ends in out1, out2
    // (a crossing has a zero space part, an end inside is copied whole). False when the
    // segment does not cross an edge: wholly outside, wholly inside (the caller draws such
    // a segment unchanged), or, with both ends outside, crossing only edges it runs within
    // about 0.18 degrees of (those count as parallel and give no crossing). A segment with
    // one end inside that leaves through such an edge is cut where it leaves, found along
    // the segment: out1 that exit, out2 the end inside.
    bool ClipSegment(const Punto& a, const Punto& b, Punto& out1, Punto& out2) const;
    // The two points where the line crosses the rectangle's edges.
    bool CutLine(const Linea2D& line, Punto& out1, Punto& out2) const;
    bool MeetsLine(const Linea2D& line) const;
    bool MeetsSegment(const Punto& a, const Punto& b) const;

private:
    bool InEdgeRange(int k, const Punto& h) const;
    bool StrictlyInside(const Punto& p) const;
};
