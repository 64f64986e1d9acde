/*
 * Draws, hit-tests and describes the curves of a graph, and builds the fixed set of curves for a
 * plate recording. Filling a curve also computes its bounding box, which the hit tests compare
 * with the pick rectangle before they look at single samples or segments. Sampled functions are
 * drawn by pixel column, polylines segment by segment with clipping to the visible rectangle.
 * World coordinates become pixels only through the PlotTransform passed to Draw. The switch for
 * point marks is shared by all polylines of the process.
 */
#include "graphics/curves.h"

#include "geometry/linea2d.h"
#include "graphics/colours.h"
#include "windows/cdc.h"
#include "windows/winapi.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <cmath>

using kvrgraph::WorldRect;

namespace {

// Atomic, so it may be set from one thread while another draws. Draw reads it once per call, so a
// curve never mixes both settings.
std::atomic<bool> pointsShownSwitch{false};

// A sample index from a double, held inside 0..n-1 before the conversion.
long long sampleIndex(double v, long long n)
{
    // Clamping comes before the conversion because converting a double outside the integer's range
    // is undefined. With n = 10, 4.9 gives 4, 12.0 gives 9 and -3.0 gives 0. n must be at least 1.
    if (!(v > 0))  // also NaN
        return 0;
    return v >= double(n - 1) ? n - 1 : static_cast<long long>(v);
}

// A world rectangle (the visible area or a pick box) as the geometry's clipping rectangle,
// built once for all the segments of a curve.
class ClipArea {
public:
    explicit ClipArea(const WorldRect& r) { area_.Set(r.xmin, r.ymin, r.xmax, r.ymax); }
    // Whether segment a-b crosses the rectangle's edges; out1, out2 the ends of the piece
    // inside (Rettangolo2D::ClipSegment, with its parallel and span tolerances).
    bool Crosses(const CurvaCella::Point& a, const CurvaCella::Point& b, Punto& out1, Punto& out2) const
    {
        return area_.ClipSegment(planePoint(a.x, a.y), planePoint(b.x, b.y), out1, out2);
    }

private:
    Rettangolo2D area_;
};

} // namespace

CGraphic::CGraphic() : CObj(16060002) {}
CGraphic::~CGraphic() = default;

void CGraphic::SetFunction(float step, float xMin, int capacity)
{
    // Starts a new function: old samples go, and capacity only reserves memory without limiting
    // the count. The y bounds and xmax keep their old values until the first AddSample.
    samples.clear();
    samples.reserve(size_t(std::max(0, capacity)));
    xStep = step;
    xmin = xMin;
}

void CGraphic::AddSample(float y)
{
    samples.push_back(y);
    // Each sample covers one step to its right, so the box ends one step after the last sample's
    // x: three samples from 0 with step 0.5 give xmax 1.5. Computing it from the count avoids
    // adding up rounding errors.
    xmax = xmin + float(samples.size()) * xStep;
    // The first sample replaces the bounds instead of widening them; otherwise the initial -1..1
    // or an earlier function would remain in the range.
    if (samples.size() == 1) {
        ymin = ymax = y;
    } else {
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    }
}

void CGraphic::Draw(CDc& dc, const WorldRect& visible, const PlotTransform& t) const
{
    const int n = int(samples.size());
    // The step is a divisor below; the negated comparison refuses zero, negative and NaN steps
    // alike.
    if (n == 0 || !(xStep > 0.0f) || xmax < visible.xmin || xmin > visible.xmax)
        return;
    // One vertex per pixel column over the columns the samples cover.
    const int first = std::max(0, t.X(xmin));
    const int last = std::min(t.width, t.X(xmax));
    // Columns start at 0 or above, so -1 safely means that no vertex exists yet.
    int prevX = -1, prevY = 0;
    long long prevIndex = -1;
    for (int c = first; c <= last; ++c) {
        // Inverse of PlotTransform::X. With ox 200, sx 10, xmin 0 and step 0.5, columns 210 to 214
        // fall on sample 2, and normally only 210 makes a vertex. The last column is the
        // exception, so that the line reaches the right end.
        const double wx = (c - t.ox) / t.sx;
        const long long i = sampleIndex((wx - xmin) / xStep, n);
        if (i == prevIndex && c != last)
            continue;
        // Heights off the plot are held one pixel outside it, which keeps the line's direction out
        // of view without huge coordinates.
        const int y = std::clamp(t.Y(samples[size_t(i)]), -1, t.height + 1);
        if (prevX >= 0)
            dc.Line(prevX, prevY, c, y, penWidth, colour);
        prevX = c;
        prevY = y;
        prevIndex = i;
    }
}

bool CGraphic::HitTest(const WorldRect& r, const PlotTransform&) const
{
    if (Box().Misses(r) || !(xStep > 0.0f))
        return false;
    const long long n = static_cast<long long>(samples.size());
    // Must come before sampleIndex, which for n = 0 would return -1 for a positive position.
    if (n == 0)
        return false;
    // Rounding outwards includes the samples on both sides of the box: positions 2.4 and 3.2 give
    // samples 2 to 4.
    const long long a = sampleIndex(std::floor((r.xmin - xmin) / xStep), n);
    const long long b = sampleIndex(std::ceil((r.xmax - xmin) / xStep), n);
    for (long long i = a; i <= b; ++i)
        if (samples[size_t(i)] > r.ymin && samples[size_t(i)] < r.ymax)
            return true;
    return false;
}

bool CGraphic::EditColour(CWin* owner)
{
    colour = ChooseRgbColor(owner, colour);
    return true;
}

void CurvaCella::SetPointsShown(bool on) { pointsShownSwitch.store(on); }
bool CurvaCella::PointsShown() { return pointsShownSwitch.load(); }

void CurvaCella::SetData(int id, const CellInfo* data, int count, int quantity, int zs, int ze)
{
    identifier = id;
    zoneStart = zs;
    zoneEnd = ze;
    if (!data || count < 0)
        count = 0;
    // An unknown quantity leaves these default points in place, so the curve still has count
    // points. Null data or a negative count gives an empty curve.
    points.assign(size_t(count), Point{});
    for (int i = 0; i < count; ++i) {
        const CellInfo& c = data[i];
        double v;
        if (quantity >= 0 && quantity <= 3)
            v = c.p[quantity];
        else if (quantity >= 4 && quantity <= 7)
            v = c.a[quantity - 4];
        else if (quantity == 8)
            v = c.pdl1;
        else if (quantity == 11)
            v = double(c.p[0]) + c.p[1] + c.p[2] + c.p[3];
        else if (quantity == 12)
            v = double(c.a[0]) + c.a[1] + c.a[2] + c.a[3];
        else if (quantity == 13)
            v = std::abs(double(c.a[2]) - c.a[3]);
        else
            continue;
        points[size_t(i)] = Point{c.t * 0.001, v};
    }
    // SetPoints takes its argument by value, so the buffer moves out of the member and back in
    // without a copy, and the bounds are computed on the way.
    SetPoints(std::move(points));
}

void CurvaCella::SetPoints(std::vector<Point> p)
{
    // An empty list leaves the old bounds standing; the size checks in Draw, HitTest and GetText
    // keep them from being used.
    points = std::move(p);
    if (points.empty())
        return;
    double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (const Point& q : points) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    xmin = float(x0);
    xmax = float(x1);
    ymin = float(y0);
    ymax = float(y1);
}

void CurvaCella::Draw(CDc& dc, const WorldRect& visible, const PlotTransform& t) const
{
    if (!shown || points.size() < 2)
        return;
    const bool marks = PointsShown();
    // A mark already drawn at a pixel (the shared end of consecutive lines) is not redrawn.
    int markX = 0, markY = 0;
    bool marked = false;
    auto mark = [&](int x, int y) {
        if (marked && x == markX && y == markY)
            return;
        dc.FilledCircle(x, y, 3, colour);
        markX = x;
        markY = y;
        marked = true;
    };
    const ClipArea area(visible);
    for (size_t i = 1; i < points.size(); ++i) {
        double x1 = points[i - 1].x, y1 = points[i - 1].y, x2 = points[i].x, y2 = points[i].y;
        if (!(visible.Contains(x1, y1) && visible.Contains(x2, y2))) {
            // Not wholly inside: the piece between the crossings, or nothing.
            Punto out1, out2;
            if (!area.Crosses(points[i - 1], points[i], out1, out2))
                continue;
            x1 = out1.x;
            y1 = out1.y;
            x2 = out2.x;
            y2 = out2.y;
        }
        // Segment i joins points i - 1 and i. With zoneStart 2 and zoneEnd 6, segments 3, 4 and 5
        // are thick, that is points 2 to 5; the default -1, -1 thickens nothing.
        const int width = (zoneShown && int(i) > zoneStart && int(i) < zoneEnd) ? 4 : penWidth;
        const int ax = t.X(x1), ay = t.Y(y1), bx = t.X(x2), by = t.Y(y2);
        dc.Line(ax, ay, bx, by, width, colour);
        if (marks) {
            mark(ax, ay);
            mark(bx, by);
        }
    }
}

bool CurvaCella::HitTest(const WorldRect& r, const PlotTransform&) const
{
    if (!shown || points.size() < 2 || Box().Misses(r))
        return false;
    const ClipArea box(r);
    for (size_t i = 1; i < points.size(); ++i) {
        const Point& a = points[i - 1];
        const Point& b = points[i];
        Punto out1, out2;
        // The end points are tested first, which also covers a segment lying wholly inside the box
        // without crossing an edge.
        if (r.Contains(a.x, a.y) || r.Contains(b.x, b.y) || box.Crosses(a, b, out1, out2))
            return true;
    }
    return false;
}

bool CurvaCella::GetText(const WorldRect& r, int, int, std::string& out, int) const
{
    if (points.size() < 2 || Box().Misses(r))
        return false;
    const double cx = (r.xmin + r.xmax) / 2, cy = (r.ymin + r.ymax) / 2;
    const ClipArea box(r);
    for (size_t i = 1; i < points.size(); ++i) {
        const Point& a = points[i - 1];
        const Point& b = points[i];
        Point p;
        if (r.Contains(a.x, a.y)) {
            p = a;
        } else if (r.Contains(b.x, b.y)) {
            p = b;
        } else {
            Punto out1, out2;
            if (!box.Crosses(a, b, out1, out2))
                continue;
            // The reported point lies as far from a as the box centre does. For a = (0, 0), b =
            // (10, 0) and centre (4, 3) the distance is 5, so f = 0.5 and p = (5, 0). The length
            // check prevents a division by zero.
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            const double f = len > 0 ? std::hypot(cx - a.x, cy - a.y) / len : 0.0;
            p = Point{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)};
        }
        out = QString::asprintf("%s t = %.3f millisec. V = %.1f Newton", title.c_str(), p.x, p.y).toStdString();
        return true;
    }
    return false;
}

int BuildPlateCurves(const CellInfo* data, int count, std::vector<std::unique_ptr<CurvaCella>>& out)
{
    struct CurveRow {
        const char* name;
        int id;
        int quantity;
        COLORREF colour;
        int width;
        bool hidden;
    };
    // A COLORREF has red in its low byte, so 0x0000FF is red and 0x336699 is red 0x99, green 0x66,
    // blue 0x33.
    static const CurveRow rows[11] = {
        {"Forza Peso Cella 1 (Ant. SX)", 1, 0, 0x0000FF, 2, false},
        {"Forza Peso Cella 2 (Ant. DX)", 2, 1, 0x000000, 2, false},
        {"Forza Peso Cella 3 (Post. SX)", 3, 2, 0xFF0000, 2, false},
        {"Forza Peso Cella 4 (Post. DX)", 4, 3, 0x336699, 2, false},
        {"Forza Freno Cella 1 (Ant. SX)", 5, 4, 0x0000FF, 1, false},
        {"Forza Freno Cella 2 (Ant. DX)", 6, 5, 0x000000, 1, false},
        {"Forza Freno Cella 3 (Post. SX)", 7, 6, 0xFF0000, 1, false},
        {"Forza Freno Cella 4 (Post. DX)", 8, 7, 0x336699, 1, false},
        {"Forza Peso Totale", 11, 11, 0x009900, 2, true},
        {"Forza Freno Totale", 12, 12, 0x009900, 1, true},
        // No data: an identifier that matches no button.
        {"Dissimmetria posteriore", 0, -1, 0x000000, 1, true},
    };
    out.clear();
    // Two samples are the least that Draw can join. Below that the list still receives every
    // curve, with names and colours but no points.
    const bool fill = data && count >= 2;
    for (const CurveRow& s : rows) {
        auto c = std::make_unique<CurvaCella>();
        c->name = s.name;
        c->title = s.name;
        c->identifier = s.id;
        c->colour = s.colour;
        c->penWidth = int8_t(s.width);
        c->shown = !s.hidden;
        if (fill && s.quantity >= 0)
            c->SetData(s.id, data, count, s.quantity, -1, -1);
        out.push_back(std::move(c));
    }
    return fill ? 1 : 0;
}
