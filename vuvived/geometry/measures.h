#pragma once
// Measures of space triangles, quadrilaterals and polylines: the angles of a triangle, the
// split of a total over the corners of a quadrilateral by tributary area, the tributary
// patches, the centroid, polyline lengths and the abscissa of a point along a direction.
// A quadrilateral is four points in order round its boundary.

#include "geometry/punto.h"

// The angles at a, b, c in half-turns; always true.
bool AngoliTriangolo(const Punto& a, const Punto& b, const Punto& c, double& angA, double& angB,
                     double& angC);
// out[k] = corner k's share of total by its tributary area (the patch between the corner,
// the midpoints of its sides and the centre). False, out untouched, for a quadrilateral
// without area.
bool QuadCornerShares(double total, const Punto q[4], double out[4]);
// The tributary patch of each corner: corner, side midpoint, centre, other side midpoint.
bool QuadCornerPatches(const Punto q[4], Punto p0[4], Punto p1[4], Punto p2[4], Punto p3[4]);
// The area-weighted centroid of the space part (plane part zero). A quadrilateral without
// area has no weights: the result is the zero point.
Punto QuadCentroid(const Punto q[4]);
Punto QuadCentroid(const Punto& q0, const Punto& q1, const Punto& q2, const Punto& q3);
// Lengths of a polyline of n points on the plane parts and on the space parts; 0 for
// fewer than two points.
double PlaneLength(const Punto* points, int n);
double SpaceLength(const Punto* points, int n);
// The signed distance from a of the projection of c on the line a-b, positive towards b;
// 0 when a and b coincide.
double ProjectedAbscissa(const Punto& a, const Punto& b, const Punto& c);
// Not written: an error box, then 0.
int GeoFunzPlaceholder();
