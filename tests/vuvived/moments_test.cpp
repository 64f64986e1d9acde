// Second moments of area of plane triangles.
#include "geometry/moments.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Moments {
    double ixx, iyy, polar;
};

// v holds the corners as x0, y0, x1, y1, x2, y2. The functions under test take addresses, so each
// coordinate is passed as a pointer into v.
Moments of(const double v[6])
{
    return {TriangleIxx(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]),
            TriangleIyy(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]),
            TrianglePolarMoment(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5])};
}

// The same quantity by integration over the triangle with a fine midpoint grid in
// barycentric coordinates, to check the closed form independently.
double integrate(const double v[6], bool aboutX)
{
    // The grid cuts the triangle into n * n = 160000 small triangles of equal area.
    const int n = 400;
    double sum = 0;
    // The absolute value makes the area independent of whether the corners run clockwise or
    // counterclockwise.
    const double area = 0.5
        * std::fabs((v[2] - v[0]) * (v[5] - v[1]) - (v[4] - v[0]) * (v[3] - v[1]));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n - i; ++j) {
            // A cell holds an upright and an inverted small triangle, but the last cell of a row,
            // at the slanted edge, has only the upright one. With n = 2 that gives 2 + 1 in the
            // first row and 1 in the second, 4 = n * n in all.
            for (int up = 0; up < (j < n - i - 1 ? 2 : 1); ++up) {
                // The sample point is the centroid: 1/3 into the cell for the upright triangle,
                // 2/3 for the inverted one.
                const double a = (i + (up ? 2.0 / 3 : 1.0 / 3)) / n;
                const double b = (j + (up ? 2.0 / 3 : 1.0 / 3)) / n;
                const double x = v[0] + a * (v[2] - v[0]) + b * (v[4] - v[0]);
                const double y = v[1] + a * (v[3] - v[1]) + b * (v[5] - v[1]);
                // The moment about the x axis integrates y squared, and the one about the y axis x
                // squared.
                const double u = aboutX ? y : x;
                sum += u * u;
            }
        }
    }
    return sum * area / (double(n) * n);
}

} // namespace

TEST(TriangleMoments, Table)
{
    // For a right triangle with its legs on the axes, ixx = b * h^3 / 12: b = 2 and h = 3 give 2 *
    // 27 / 12 = 4.5, and iyy = 3 * 8 / 12 = 2.
    const struct {
        double v[6];
        double ixx, iyy;
    } cases[] = {
        {{0, 0, 1, 0, 0, 1}, 1.0 / 12, 1.0 / 12},
        {{0, 0, 0, 1, 1, 0}, 1.0 / 12, 1.0 / 12},
        {{0, 0, 2, 0, 0, 3}, 4.5, 2},
        {{0, 0, 1, 1, 2, 2}, 0, 0},              // collinear
        {{1, 1, 1, 4, 1, 7}, 0, 0},              // all x equal
        {{3, 3, 3, 3, 3, 3}, 0, 0},              // one point
    };
    for (const auto& c : cases) {
        const Moments m = of(c.v);
        EXPECT_NEAR(m.ixx, c.ixx, 1e-12) << c.v[0] << " " << c.v[2] << " " << c.v[4];
        EXPECT_NEAR(m.iyy, c.iyy, 1e-12);
        EXPECT_NEAR(m.polar, c.ixx + c.iyy, 1e-12);
    }
    EXPECT_EQ(TriangleMomentReserved1(), 0.0);
    EXPECT_EQ(TriangleMomentReserved2(), 0.0);
}

TEST(TriangleMoments, AgreeWithIntegration)
{
    const double general[6] = {1, 1, 4, 2, 2, 5};
    const double verticalEdge[6] = {1, 1, 1, 4, 3, 2};
    // The first two x values differ by only 1.1e-6, so that edge is almost vertical without being
    // exactly so.
    const double nearlyEqualX[6] = {2, 0, 2.0000011, 3, 5, 1};
    for (const double* v : {general, verticalEdge, nearlyEqualX}) {
        const Moments m = of(v);
        // Sampling at centroids misses at most 1 / (n * n), about 6e-6 of the moment, well inside
        // the relative tolerance of 1e-4.
        EXPECT_NEAR(m.ixx, integrate(v, true), 1e-4 * m.ixx) << v[0];
        EXPECT_NEAR(m.iyy, integrate(v, false), 1e-4 * m.iyy) << v[0];
        EXPECT_GE(m.ixx, 0);
    }
    const double inf = INFINITY;
    const double infinite[6] = {0, 0, inf, 0, 0, 1};
    const Moments m = of(infinite);  // ends with a value
    EXPECT_TRUE(std::isnan(m.ixx) || std::isinf(m.ixx) || m.ixx >= 0);
}
