#pragma once
// The lowest numeric routines of the plate library's geometry: the zero tolerance,
// in-place normalisation of pairs and triples with a rule for components that are
// practically zero, and plane angles measured counter-clockwise over a full turn.
//
// Everything here touches only its arguments and may run on any thread.

namespace geo {

// A coordinate difference strictly between -1e-5 and 1e-5 counts as zero; the ranges of
// segments are widened by it.
constexpr double TolleranzaGeometrica = 1e-5;
// A component strictly between -1e-7 and 1e-7 counts as zero when normalising.
constexpr double ZeroBound = 1e-7;
// The fixed values of pi and of a turn that the angle functions answer with. They are
// rounded on purpose: results are compared against them.
constexpr double QuarterTurn = 1.5707963268;
constexpr double ThreeQuarterTurns = 4.7123889804;
constexpr double HalfTurn10 = 3.141592654;    // pi to ten significant digits
constexpr double HalfTurn12 = 3.14159265359;  // pi to twelve significant digits
constexpr double FullTurn = 6.283185308;

inline bool nearZero(double c, double bound = ZeroBound) { return c > -bound && c < bound; }

} // namespace geo

// Makes (x, y) a unit pair. A component near zero becomes 0 and the other +1 or -1 (x is
// tested first); a zero pair becomes (0, -1).
void Normalize2(double& x, double& y);
void Normalize2(float& x, float& y);
// Makes (x, y, z) a unit triple. When a component is near zero the other two are made a
// unit pair and it keeps its value; a zero triple becomes (0, 0, -1).
void Normalize3(double& x, double& y, double& z);
void Normalize3(float& x, float& y, float& z);

// The counter-clockwise angle from u to v in (0, FullTurn]: a left turn gives up to a
// half turn, a right turn more; equal directions give FullTurn, never 0.
double AngleBetween(double ux, double uy, double vx, double vy);
// The angle at b from a - b to c - b; each argument points at two doubles x, y.
double AngleAtVertex(const double* a, const double* b, const double* c);
