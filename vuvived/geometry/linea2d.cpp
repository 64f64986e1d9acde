#include "geometry/linea2d.h"

#include "framework/device.h"
#include "geometry/geofunz.h"

#include <algorithm>
#include <cmath>

void Vettore2D::Normalize() { Normalize2(x, y); }

bool Vettore2D::Save(CDevice& dev) const
{
    const bool ok = dev.WriteValue(&x);
    return dev.WriteValue(&y) && ok;
}

// As at Punto::Load: a read that fails is reported, and a vector half read (x taken, y
// missing) is not handed back to the caller.
bool Vettore2D::Load(CDevice& dev)
{
    double vx = 0;
    double vy = 0;
    if (!dev.ReadValue(&vx) || !dev.ReadValue(&vy))
        return false;
    x = vx;
    y = vy;
    return true;
}

void Linea2D::UpdateEquation()
{
    a = -dir.y;
    b = dir.x;
    c = dir.y * double(P.x) - double(P.y) * dir.x;
}

void Linea2D::SetFromEquation()
{
    const double n = a * a + b * b;
    if (!(n >= 1e-11))
        return;
    P.x = static_cast<float>(-a * c / n);
    P.y = static_cast<float>(-b * c / n);
    dir = Vettore2D(-b, a);
    dir.Normalize();
}

namespace {

// The parameter along l1 of its crossing with l2; false when they count as parallel.
bool crossingParameter(const Linea2D& l1, const Linea2D& l2, double& t)
{
    const double det = l1.dir.x * l2.dir.y - l1.dir.y * l2.dir.x;
    if (!(det * det > 1e-5))
        return false;
    t = ((double(l2.P.x) - l1.P.x) * l2.dir.y - (double(l2.P.y) - l1.P.y) * l2.dir.x) / det;
    return true;
}

} // namespace

bool Linea2D::Intersect(const Linea2D& other, Punto& hit) const
{
    double t = 0;
    if (!crossingParameter(*this, other, t))
        return false;
    hit.x = static_cast<float>(P.x + t * dir.x);
    hit.y = static_cast<float>(P.y + t * dir.y);
    return true;
}

bool Linea2D::Intersect(const Linea2D& other, double& x, double& y) const
{
    double t = 0;
    if (!crossingParameter(*this, other, t))
        return false;
    x = P.x + t * dir.x;
    y = P.y + t * dir.y;
    return true;
}

bool Linea2D::IsLeft(const Punto& p) const
{
    const Vettore2D n(-dir.y, dir.x);
    Linea2D perpendicular;
    perpendicular.P = p;
    perpendicular.dir = n;
    perpendicular.UpdateEquation();
    Punto foot;
    Intersect(perpendicular, foot);
    Vettore2D v(double(p.x) - foot.x, double(p.y) - foot.y);
    v.Normalize();
    return std::fabs(v.x - n.x) < 1e-5 && std::fabs(v.y - n.y) < 1e-5;
}

Linea2D Linea2D::OfSegment(const Punto& a, const Punto& b)
{
    Linea2D line;
    line.P = planePoint(a.x, a.y);
    line.Q = planePoint(b.x, b.y);
    line.dir = Vettore2D(double(b.x) - a.x, double(b.y) - a.y);
    line.dir.Normalize();
    line.UpdateEquation();
    return line;
}

void Rettangolo2D::Set(double x1, double y1, double x2, double y2)
{
    std::tie(xmin, xmax) = x1 <= x2 ? std::pair(x1, x2) : std::pair(x2, x1);
    std::tie(ymin, ymax) = y1 <= y2 ? std::pair(y1, y2) : std::pair(y2, y1);
    const struct {
        double x, y, dx, dy;
    } edges[4] = {{xmin, ymin, xmax - xmin, 0},
                  {xmin, ymax, xmax - xmin, 0},
                  {xmin, ymin, 0, ymax - ymin},
                  {xmax, ymin, 0, ymax - ymin}};
    for (int k = 0; k < 4; ++k) {
        edge[k] = Linea2D();
        edge[k].P = planePoint(edges[k].x, edges[k].y);
        edge[k].dir = Vettore2D(edges[k].dx, edges[k].dy);
        edge[k].dir.Normalize();
        edge[k].UpdateEquation();
    }
}

bool Rettangolo2D::InEdgeRange(int k, const Punto& h) const
{
    if (k < 2)
        return xmin <= h.x && h.x <= xmax;
    return ymin <= h.y && h.y <= ymax;
}

bool Rettangolo2D::StrictlyInside(const Punto& p) const
{
    return xmin < p.x && p.x < xmax && ymin < p.y && p.y < ymax;
}

namespace {

// The segment's own tolerance for its span, apart from the geometry's zero tolerance.
constexpr double SpanTolerance = 1e-6;

bool inSegmentSpan(const Punto& h, const Punto& a, const Punto& b)
{
    const double hx = h.x;
    const double hy = h.y;
    return std::min<double>(a.x, b.x) - SpanTolerance <= hx && hx <= std::max<double>(a.x, b.x) + SpanTolerance
        && std::min<double>(a.y, b.y) - SpanTolerance <= hy && hy <= std::max<double>(a.y, b.y) + SpanTolerance;
}

} // namespace

bool Rettangolo2D::ClipSegment(const Punto& a, const Punto& b, Punto& out1, Punto& out2) const
{
    const Linea2D s = Linea2D::OfSegment(a, b);
    bool found = false;
    for (int k = 0; k < 4; ++k) {
        Punto hit;
        if (!edge[k].Intersect(s, hit) || !InEdgeRange(k, hit) || !inSegmentSpan(hit, a, b))
            continue;
        if (found) {
            out2 = hit;
            return true;
        }
        out1 = hit;
        found = true;
    }

    const bool aInside = StrictlyInside(a);
    if (found) {
        // One crossing: the other end of the piece inside is an end of the segment.
        out2 = aInside ? a : b;
        return true;
    }

    // No edge gave a crossing. With both ends outside (or both inside) that stands: the
    // segment misses the rectangle, or runs so near an edge that it counts as lying along
    // it. With exactly one end inside, the segment does leave the rectangle, through an
    // edge it runs within about 0.18 degrees of (which the line crossing takes for
    // parallel): a curve in seconds x newtons is like that at almost every side edge. Its
    // exit is found along the segment itself, so that the piece inside is drawn and
    // picked instead of vanishing.
    if (aInside == StrictlyInside(b))
        return false;
    const Punto& in = aInside ? a : b;
    const Punto& away = aInside ? b : a;
    const double dx = double(away.x) - in.x;
    const double dy = double(away.y) - in.y;
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return false;
    double t = 1;
    if (dx > 0)
        t = std::min(t, (xmax - in.x) / dx);
    else if (dx < 0)
        t = std::min(t, (xmin - in.x) / dx);
    if (dy > 0)
        t = std::min(t, (ymax - in.y) / dy);
    else if (dy < 0)
        t = std::min(t, (ymin - in.y) / dy);
    if (!(t >= 0))
        return false;
    out1 = planePoint(in.x + t * dx, in.y + t * dy);
    out2 = in;
    return true;
}

bool Rettangolo2D::CutLine(const Linea2D& line, Punto& out1, Punto& out2) const
{
    Punto slot[2];
    int n = 0;
    for (int k = 0; k < 4; ++k) {
        if (!edge[k].Intersect(line, slot[n]) || !InEdgeRange(k, slot[n]))
            continue;
        if (++n == 2) {
            out1 = slot[0];
            out2 = slot[1];
            return true;
        }
    }
    return false;
}

bool Rettangolo2D::MeetsLine(const Linea2D& line) const
{
    for (int k = 0; k < 4; ++k) {
        Punto hit;
        if (edge[k].Intersect(line, hit) && InEdgeRange(k, hit))
            return true;
    }
    return false;
}

bool Rettangolo2D::MeetsSegment(const Punto& a, const Punto& b) const
{
    const Linea2D s = Linea2D::OfSegment(a, b);
    for (int k = 0; k < 4; ++k) {
        Punto hit;
        if (edge[k].Intersect(s, hit) && InEdgeRange(k, hit) && inSegmentSpan(hit, a, b))
            return true;
    }
    return false;
}
