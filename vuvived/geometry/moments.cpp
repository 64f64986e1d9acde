#include "geometry/moments.h"

#include <cmath>

namespace {

// |sum over the edges of c_i * (u_i^2 + u_i u_(i+1) + u_(i+1)^2)| / 12 with
// c_i = x_i y_(i+1) - x_(i+1) y_i: the integral of u*u over the triangle, where u is the
// coordinate the moment is taken in. A triangle without area has none.
double secondMoment(const double x[3], const double y[3], const double u[3])
{
    const double doubledArea = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    if (doubledArea == 0)
        return 0;
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const double c = x[i] * y[j] - x[j] * y[i];
        sum += c * (u[i] * u[i] + u[i] * u[j] + u[j] * u[j]);
    }
    return std::fabs(sum) / 12;
}

} // namespace

double TriangleIxx(const double* x1, const double* y1, const double* x2, const double* y2,
                   const double* x3, const double* y3)
{
    const double x[3] = {*x1, *x2, *x3};
    const double y[3] = {*y1, *y2, *y3};
    return secondMoment(x, y, y);
}

double TriangleIyy(const double* x1, const double* y1, const double* x2, const double* y2,
                   const double* x3, const double* y3)
{
    const double x[3] = {*x1, *x2, *x3};
    const double y[3] = {*y1, *y2, *y3};
    return secondMoment(x, y, x);
}

double TrianglePolarMoment(const double* x1, const double* y1, const double* x2, const double* y2,
                           const double* x3, const double* y3)
{
    return TriangleIxx(x1, y1, x2, y2, x3, y3) + TriangleIyy(x1, y1, x2, y2, x3, y3);
}

double TriangleMomentReserved1() { return 0.0; }
double TriangleMomentReserved2() { return 0.0; }
