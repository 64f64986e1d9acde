// The engine calls the geometry from its own threads: two threads running the same
// operations at once get the answers one thread gets. Run under ThreadSanitizer, this also
// shows that no operation shares state between calls.
#include "geometry/cplane.h"
#include "geometry/csys3d.h"
#include "geometry/linea2d.h"
#include "geometry/measures.h"
#include "geometry/moments.h"
#include "geometry/polygon.h"
#include "geometry/segment3d.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// A mixed round of geometry; every result folded into one number.
double workload(int seed)
{
    double sum = 0;
    Rettangolo2D r;
    r.Set(0, 0, 10, 10);
    for (int i = 0; i < 200; ++i) {
        const double k = (i + seed) % 37;
        Punto o1;
        Punto o2;
        if (r.ClipSegment(planePoint(-5 + k * 0.1, 5), planePoint(15, k * 0.3), o1, o2))
            sum += o1.x + o2.y;

        CSys3D s;
        s.SetFrom3Points(spacePoint(k, 1, 2), spacePoint(k + 3, 4, 1), spacePoint(0, k, 5));
        Punto p = spacePoint(1, 2, 3);
        s.ToLocal(&p);
        sum += p.X + s.GetRoll();
        sum += AngleBetween3D(Punto(), spacePoint(1, k, 0), Punto(), spacePoint(k, 1, 2));
        sum += AreaTriangolo(spacePoint(0, 0, 0), spacePoint(k, 0, 1), spacePoint(0, 3, k));
        sum += ProjectedAbscissa(spacePoint(0, 0, 0), spacePoint(10, k, 0), spacePoint(3, 5, 1));

        const double t[6] = {0, 0, k + 1, 0, 0, 3};
        sum += TrianglePolarMoment(&t[0], &t[1], &t[2], &t[3], &t[4], &t[5]);

        const Punto quad[4] = {spacePoint(0, 0, 0), spacePoint(2 + k, 0, 0), spacePoint(2, 2, 0), spacePoint(0, 2, 0)};
        double shares[4] = {};
        if (QuadCornerShares(100, quad, shares))
            sum += shares[0];
        sum += QuadCentroid(quad).X;

        const Punto square[4] = {spacePoint(0, 0, k), spacePoint(10, 0, k), spacePoint(10, 10, k), spacePoint(0, 10, k)};
        CArray<Punto> out;
        if (OffsetPolygon(square, 4, &out, 1))
            sum += out[0].X;

        Punto crossing;
        if (Segment3D{0, 0, 0, 2, 0, 0}.Intersect(Segment3D{1, -1, 0, 1, 1, k}, &crossing, nullptr, nullptr))
            sum += crossing.X;
        sum += Arrotonda5(123.456789 * k);
    }
    return sum;
}

} // namespace

TEST(GeometryThreads, TwoThreadsGetTheSingleThreadAnswers)
{
    const double expected[2] = {workload(1), workload(2)};
    double got[2] = {0, 0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([t, &got] { got[t] = workload(t + 1); });
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(got[0], expected[0]);
    EXPECT_EQ(got[1], expected[1]);
}
