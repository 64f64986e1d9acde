#pragma once
// Plane polygons: orientation, reversal, containment, the crossing of two segments (in
// the plane and in the three axis projections of space points), the parallel offset of a
// planar space polygon and the removal of the loops an offset leaves.
//
// A polygon comes either as an open list (n vertices, the last joined back to the first)
// or as a closed array whose last element repeats the first.

#include "framework/carray.h"
#include "geometry/linea2d.h"
#include "geometry/punto.h"

// Open list: true when the vertices run clockwise.
bool IsClockwise(const Vettore2D* vertices, int n);
// Closed arrays, on the coordinate pair each name gives.
bool IsClockwise(const CArray<Vettore2D>& polygon);
bool IsClockwisePlane(const CArray<Punto>& polygon);
bool IsClockwiseXY(const CArray<Punto>& polygon);
bool IsClockwiseXZ(const CArray<Punto>& polygon);
bool IsClockwiseYZ(const CArray<Punto>& polygon);
// Reverses a closed array in place; the first and the repeated last element stay.
void ReversePolygon(CArray<Punto>& polygon);
// Even-odd test of (x, y) against an open list.
bool PointInPolygon(double x, double y, const Vettore2D* vertices, int n);

// True when (x, y) lies within the segment's span along its dominant axis (ends included).
bool WithinSegmentSpan(double x, double y, const double xs[2], const double ys[2]);
// Crossing of the segments (xs[0], ys[0])-(xs[1], ys[1]) and (xs[2], ys[2])-(xs[3], ys[3]);
// on true the crossing is in xs[4], ys[4]. Collinear or nearly parallel segments do not
// cross.
bool SegmentsCross(double xs[5], double ys[5]);
// The same on the plane parts of a1-a2 and b1-b2; out (two floats, may be null).
bool SegmentsCross(const Punto& a1, const Punto& a2, const Punto& b1, const Punto& b2, float* out);
// The same on two space coordinates; only those two fields of out (may be null) change.
bool SegmentsCrossXY(const Punto& a1, const Punto& a2, const Punto& b1, const Punto& b2, Punto* out);
bool SegmentsCrossXZ(const Punto& a1, const Punto& a2, const Punto& b1, const Punto& b2, Punto* out);
bool SegmentsCrossYZ(const Punto& a1, const Punto& a2, const Punto& b1, const Punto& b2, Punto* out);

// The polygon of n space points (planar, not closed) with every edge moved abs(d)
// towards its interior, appended to out with plane part (x, y in the polygon's own frame)
// and space part. False for fewer than three points, a point off the plane of the first
// three, or an offset that collapses.
bool OffsetPolygon(const Punto* pts, int n, CArray<Punto>* out, double d);
// Cuts the loops of an open polyline: where an early segment crosses a later one, the
// vertices between them are replaced by the crossing.
void RemoveLoops(CArray<Punto>& polyline);
// The same for a closed polygon (its last element may repeat the first).
void RemoveLoopsClosed(CArray<Punto>& polygon);
