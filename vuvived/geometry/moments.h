#pragma once
// Second moments of area of a plane triangle given as six doubles x1, y1, x2, y2, x3, y3
// (either orientation). Each is computed from its arguments alone, so any thread may call
// them.

// The integral of y*y over the triangle (about the x axis), at least 0.
double TriangleIxx(const double* x1, const double* y1, const double* x2, const double* y2,
                   const double* x3, const double* y3);
// The integral of x*x over the triangle (about the y axis), at least 0.
double TriangleIyy(const double* x1, const double* y1, const double* x2, const double* y2,
                   const double* x3, const double* y3);
// The polar moment about the origin: TriangleIxx + TriangleIyy.
double TrianglePolarMoment(const double* x1, const double* y1, const double* x2, const double* y2,
                           const double* x3, const double* y3);
// Reserved members of the family; 0.
double TriangleMomentReserved1();
double TriangleMomentReserved2();
