#include "geometry/polygon.h"

#include "geometry/csys3d.h"
#include "geometry/geofunz.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The angle sum of a clockwise polygon of m vertices is (m - 2) pi; of a counter-clockwise
// one (m + 2) pi. The margin absorbs rounding.
bool clockwiseSum(double sum, int m) { return sum < (m - 2) * geo::HalfTurn10 + 0.3; }

// Closed array: the angle at each distinct vertex from the direction towards the
// previous vertex to the one towards the next; pair(k) gives vertex k's coordinates.
template <class Pair>
bool closedClockwise(int count, Pair pair)
{
    if (count < 2)
        return false;
    const int m = count - 1;
    const auto angleAt = [&](int previous, int k, int next) {
        const auto [px, py] = pair(previous);
        const auto [kx, ky] = pair(k);
        const auto [nx, ny] = pair(next);
        return AngleBetween(px - kx, py - ky, nx - kx, ny - ky);
    };
    double sum = angleAt(std::max(m - 1, 0), 0, 1);
    for (int k = 1; k <= m - 1; ++k)
        sum += angleAt(k - 1, k, k + 1);
    return clockwiseSum(sum, m);
}

} // namespace

bool IsClockwise(const Vettore2D* v, int n)
{
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const Vettore2D& a = v[i];
        const Vettore2D& b = v[(i + 1) % n];
        const Vettore2D& c = v[(i + 2) % n];
        const double pa[2] = {a.x, a.y};
        const double pb[2] = {b.x, b.y};
        const double pc[2] = {c.x, c.y};
        sum += AngleAtVertex(pa, pb, pc);
    }
    return clockwiseSum(sum, n);
}

bool IsClockwise(const CArray<Vettore2D>& p)
{
    return closedClockwise(p.GetCount(), [&](int k) { return std::pair(p[k].x, p[k].y); });
}

bool IsClockwisePlane(const CArray<Punto>& p)
{
    return closedClockwise(p.GetCount(), [&](int k) { return std::pair<double, double>(p[k].x, p[k].y); });
}

bool IsClockwiseXY(const CArray<Punto>& p)
{
    return closedClockwise(p.GetCount(), [&](int k) { return std::pair(p[k].X, p[k].Y); });
}

bool IsClockwiseXZ(const CArray<Punto>& p)
{
    return closedClockwise(p.GetCount(), [&](int k) { return std::pair(p[k].X, p[k].Z); });
}

bool IsClockwiseYZ(const CArray<Punto>& p)
{
    return closedClockwise(p.GetCount(), [&](int k) { return std::pair(p[k].Y, p[k].Z); });
}

void ReversePolygon(CArray<Punto>& p)
{
    const int count = p.GetCount();
    for (int k = 1; k < count / 2; ++k)
        std::swap(p[k], p[count - 1 - k]);
}

bool PointInPolygon(double x, double y, const Vettore2D* v, int n)
{
    if (n <= 0)
        return false;
    bool inside = false;
    int j = n;
    for (int i = 0; i <= n; ++i) {
        const Vettore2D& a = v[i % n];
        const Vettore2D& b = v[j % n];
        const double lhs = (x - a.x) * (b.y - a.y);
        const double rhs = (y - a.y) * (b.x - a.x);
        if (a.y <= y && y < b.y && lhs < rhs)
            inside = !inside;
        else if (b.y <= y && y < a.y && lhs > rhs)
            inside = !inside;
        j = i;
    }
    return inside;
}

bool WithinSegmentSpan(double x, double y, const double xs[2], const double ys[2])
{
    if (std::fabs(xs[1] - xs[0]) <= std::fabs(ys[1] - ys[0]))
        return std::min(ys[0], ys[1]) <= y && y <= std::max(ys[0], ys[1]);
    return std::min(xs[0], xs[1]) <= x && x <= std::max(xs[0], xs[1]);
}

namespace {

// The plane line from (x0, y0) towards (x1, y1), its point in single precision.
Linea2D constructionLine(double x0, double y0, double x1, double y1)
{
    Linea2D line;
    line.P = planePoint(x0, y0);
    line.dir = Vettore2D(x1 - x0, y1 - y0);
    line.dir.Normalize();
    line.UpdateEquation();
    return line;
}

} // namespace

bool SegmentsCross(double xs[5], double ys[5])
{
    const Linea2D l1 = constructionLine(xs[0], ys[0], xs[1], ys[1]);
    const Linea2D l2 = constructionLine(xs[2], ys[2], xs[3], ys[3]);
    Punto hit;
    if (!l1.Intersect(l2, hit))
        return false;
    if (!WithinSegmentSpan(hit.x, hit.y, xs, ys) || !WithinSegmentSpan(hit.x, hit.y, xs + 2, ys + 2))
        return false;
    xs[4] = hit.x;
    ys[4] = hit.y;
    return true;
}

bool SegmentsCross(const Punto& a1, const Punto& a2, const Punto& b1, const Punto& b2, float* out)
{
    double xs[5] = {a1.x, a2.x, b1.x, b2.x, 0};
    double ys[5] = {a1.y, a2.y, b1.y, b2.y, 0};
    if (!SegmentsCross(xs, ys))
        return false;
    if (out) {
        out[0] = static_cast<float>(xs[4]);
        out[1] = static_cast<float>(ys[4]);
    }
    return true;
}

namespace {

// The crossing in the projection on the two space coordinates u and v of a Punto.
bool crossInProjection(double Punto::*u, double Punto::*v, const Punto& a1, const Punto& a2,
                       const Punto& b1, const Punto& b2, Punto* out)
{
    double xs[5] = {a1.*u, a2.*u, b1.*u, b2.*u, 0};
    double ys[5] = {a1.*v, a2.*v, b1.*v, b2.*v, 0};
    if (!SegmentsCross(xs, ys))
        return false;
    if (out) {
        out->*u = xs[4];
        out->*v = ys[4];
    }
    return true;
}

} // namespace

bool SegmentsCrossXY(const Punto& a1, const Punto& a2, const Punto& b1, const Punto& b2, Punto* out)
{
    return crossInProjection(&Punto::X, &Punto::Y, a1, a2, b1, b2, out);
}

bool SegmentsCrossXZ(const Punto& a1, const Punto& a2, const Punto& b1, const Punto& b2, Punto* out)
{
    return crossInProjection(&Punto::X, &Punto::Z, a1, a2, b1, b2, out);
}

bool SegmentsCrossYZ(const Punto& a1, const Punto& a2, const Punto& b1, const Punto& b2, Punto* out)
{
    return crossInProjection(&Punto::Y, &Punto::Z, a1, a2, b1, b2, out);
}

namespace {

// Vertices closer than this in each plane coordinate are the same vertex.
constexpr double RepeatTolerance = 0.0001;

// Finds the first pair of crossing segments among the first m points (an early segment
// against every later one that does not touch it) and cuts there: the end of the early
// segment becomes the crossing, and either all the vertices up to the later segment or
// only the first of them are removed. False when nothing crosses.
bool cutFirstLoop(CArray<Punto>& p, int m, bool wholeLoop)
{
    for (int i = 3; i < m - 2; ++i) {
        for (int j = i; j < m; ++j) {
            if (!SegmentsCross(p[i - 3], p[i - 2], p[j - 1], p[j], nullptr))
                continue;
            const Linea2D l1 = constructionLine(p[i - 3].x, p[i - 3].y, p[i - 2].x, p[i - 2].y);
            const Linea2D l2 = constructionLine(p[j - 1].x, p[j - 1].y, p[j].x, p[j].y);
            Punto crossing;
            l1.Intersect(l2, crossing);
            p[i - 2] = crossing;
            const int remove = wholeLoop ? j - i + 1 : 1;
            for (int k = 0; k < remove; ++k)
                p.RemoveAt(i - 1);
            return true;
        }
    }
    return false;
}

} // namespace

void RemoveLoops(CArray<Punto>& polyline)
{
    // Every cut removes at least one vertex, so this ends.
    while (cutFirstLoop(polyline, polyline.GetCount(), true)) {
    }
}

void RemoveLoopsClosed(CArray<Punto>& polygon)
{
    int m = polygon.GetCount();
    if (m > 1 && Punto::Distance2D(polygon[m - 1], polygon[0]) < RepeatTolerance)
        --m;
    if (cutFirstLoop(polygon, m, false))
        RemoveLoops(polygon);
}

bool OffsetPolygon(const Punto* pts, int n, CArray<Punto>* out, double d)
{
    // A missing array or a distance that is not a number would only read through a null
    // pointer or fill out with NaN vertices: such a call is refused like a degenerate one.
    if (n < 3 || !pts || !out || !std::isfinite(d))
        return false;
    CSys3D frame;
    frame.SetFrom3Points(pts[0], pts[1], pts[2]);

    // The vertices in the polygon's own plane, closed.
    CArray<Vettore2D> v;
    v.SetSize(n + 1);
    const auto local = [&](int i) {
        Punto l;
        frame.ToLocal(pts[i], &l);
        return l;
    };
    for (int i = 3; i < n; ++i) {
        const Punto l = local(i);
        // Written so that a NaN coordinate counts as off the plane: it has no place in
        // the polygon's frame, and offsetting it would only spread NaN over the result.
        if (!(std::fabs(l.Z) <= 1e-5))
            return false;
        v[i] = Vettore2D(l.X, l.Y);
    }
    for (int i = 0; i < 3; ++i) {
        const Punto l = local(i);
        v[i] = Vettore2D(l.X, l.Y);
    }
    v[n] = v[0];

    // The side of the first edge that is the interior decides the sign of the move.
    const Punto towards = planePoint(0, IsClockwise(v) ? -d : d);
    Linea2D first;
    first.P = planePoint(v[0].x, v[0].y);
    first.dir = Vettore2D(v[1].x - v[0].x, v[1].y - v[0].y);
    first.dir.Normalize();
    const double move = (first.IsLeft(towards) ? 1.0 : -1.0) * d;

    CArray<Linea2D> lines;
    for (int i = 1; i <= n; ++i) {
        Vettore2D e(v[i].x - v[i - 1].x, v[i].y - v[i - 1].y);
        e.Normalize();
        const double wx = -e.y * move;
        const double wy = e.x * move;
        // The moved edge from A to B; its direction is taken from the moved ends.
        const double ax = v[i - 1].x + wx;
        const double ay = v[i - 1].y + wy;
        const double bx = v[i].x + wx;
        const double by = v[i].y + wy;
        Linea2D line;
        line.P = planePoint(ax, ay);
        line.dir = Vettore2D(bx - ax, by - ay);
        line.dir.Normalize();
        line.UpdateEquation();
        lines.Add(line);
    }

    // Consecutive moved edges meet at the moved corners. Where two edges run straight on
    // (their moved lines are parallel) the corner is the moved start of the later edge.
    const auto corner = [&](int k, int next) {
        Punto c;
        if (!lines[k].Intersect(lines[next], c))
            c = planePoint(lines[next].P.x, lines[next].P.y);
        return c;
    };
    CArray<Punto> w;
    w.Add(planePoint(lines[0].P.x, lines[0].P.y));
    for (int i = 1; i < lines.GetCount(); ++i)
        w.Add(corner(i - 1, i));
    const Punto closing = corner(lines.GetCount() - 1, 0);
    w.Add(closing);
    w[0] = closing;

    RemoveLoopsClosed(w);
    if (w.GetCount() < 2)
        return false;

    // The offset vertices are appended once each: the closing repeat and any vertex that
    // repeats an earlier one are dropped. Elements the caller had in out stay untouched:
    // they are neither compared with (a caller's point would silently swallow an offset
    // vertex), counted (a single new vertex is a collapsed offset however full out was),
    // nor carried through the frame a second time (which would move the caller's points).
    const int start = out->GetCount();
    out->Add(w[0]);
    for (int i = 1; i < w.GetCount(); ++i) {
        bool repeated = false;
        for (int k = start; k < out->GetCount() && !repeated; ++k)
            repeated = std::fabs(double((*out)[k].x) - w[i].x) < RepeatTolerance
                && std::fabs(double((*out)[k].y) - w[i].y) < RepeatTolerance;
        if (!repeated)
            out->Add(w[i]);
    }
    if (out->GetCount() - start < 2)
        return false;
    for (int k = start; k < out->GetCount(); ++k) {
        Punto& p = (*out)[k];
        p.X = p.x;
        p.Y = p.y;
        p.Z = 0;
        frame.ToGlobal(&p);
    }
    return true;
}
