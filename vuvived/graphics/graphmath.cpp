/*
 * Keeps the scale and origin of a plot, changes them for zooms, scrolls and drags, and works out
 * tick positions, menu entries and settings rules. New scales go through NormalizeScale, which
 * also yields the major tick spacing held in tickX_ and tickY_. Step, ZoomRect and ZoomAll work on
 * copies and store a scale only once it is accepted. Finished moves push the view on history_, and
 * ZoomPrevious drops the last entry to return to the one before.
 */
#include "graphics/graphmath.h"

#include "framework/obj.h"

#include <algorithm>
#include <cmath>

namespace kvrgraph {

namespace {

constexpr double PixelLimit = 1e9;

void refuse(const char* text) { kvr::showMessage(kvr::MessageError, "ERRORE", text); }

} // namespace

int TruncPixel(double v)
{
    // std::clamp lets NaN through and casting NaN to int is undefined, so it is caught first.
    if (std::isnan(v))
        return 0;
    v = std::clamp(v, -PixelLimit, PixelLimit);
    return static_cast<int>(v);
}

// Scales the magnitude until seven digits stand before the point, rounds the last to a ten and
// undoes the steps. 1234.5678 becomes 1234567.8 in 3 steps; b is 1234560 and c 1234567, the
// difference 7 is above 5, so b becomes 1234570 and the result 1234.57.
double RoundValue(double v)
{
    if (v > -1e-9 && v < 1e-9)
        return 0.0;
    // Infinity would never leave the second loop, since a tenth of it is still infinite.
    if (!std::isfinite(v))
        return v;
    double w = std::fabs(v);
    int steps = 0;
    const bool up = w < 1000000.0;
    if (up) {
        do {
            w *= 10.0;
            ++steps;
        } while (w < 1000000.0);
    } else {
        do {
            w *= 0.1;
            ++steps;
        } while (w > 1000000.0);
    }
    double b = std::trunc(w * 0.1) * 10.0;
    const double c = std::trunc(w);
    if (c - b > 5.0)
        b += 10.0;
    for (int i = 0; i < steps; ++i)
        b = up ? b / 10.0 : b * 10.0;
    return v < 0 ? -b : b;
}

bool ValidScale(double s) { return std::isfinite(s) && s > 0.0; }
bool ValidTickSpacing(int n) { return n >= 1 && n <= MaxTickSpacing; }

// With n = 5 the range is 50 to 500: a scale of 12.34 is multiplied once to 123.4 and cut to 120,
// so s becomes 12 and 120 is returned. With roundUp the cut gives 130 and s becomes 13.
int NormalizeScale(double& s, int n, bool roundUp)
{
    // The loops below depend on this test: zero would never grow to lo, and infinity would never
    // shrink to hi.
    if (!ValidScale(s) || !ValidTickSpacing(n))
        return 0;
    const double lo = 10.0 * n;
    const double hi = 100.0 * n;
    double w = s;
    int k = 0;  // > 0: multiplied by 10 k times; < 0: by 0.1
    while (w < lo) {
        w *= 10.0;
        ++k;
    }
    while (w > hi) {
        w *= 0.1;
        --k;
    }
    const long long whole = static_cast<long long>(w);
    long long m = whole - whole % 10;
    if (roundUp && m != whole)
        m += 10;
    double r = static_cast<double>(m);
    for (int i = 0; i < k; ++i)
        r /= 10.0;
    for (int i = 0; i < -k; ++i)
        r *= 10.0;
    if (!ValidScale(r))  // a scale so small that the cut leaves nothing
        return 0;
    s = r;
    return static_cast<int>(m);
}

GraphView::GraphView()
{
    // Must come before the push, so that the first history entry holds the normalized scale.
    Renormalize(false);
    Push();
}

WorldRect GraphView::PixelRectToWorld(int left, int top, int right, int bottom) const
{
    WorldRect r;
    r.xmin = ToWorldX(left);
    r.xmax = ToWorldX(right);
    // Pixel y grows downwards: the bottom edge is the lower world y.
    r.ymin = ToWorldY(bottom);
    r.ymax = ToWorldY(top);
    if (r.xmin > r.xmax)
        std::swap(r.xmin, r.xmax);
    if (r.ymin > r.ymax)
        std::swap(r.ymin, r.ymax);
    return r;
}

// Solves the transforms for the plot's edges. With ox 200, sx 10 and a width of 800, x runs from
// -20 to 60; with oy -100, sy 10 and a height of 600, y runs from 10 at the top to -50.
WorldRect GraphView::Visible() const
{
    WorldRect r;
    r.xmin = -view_.ox / view_.sx;
    r.xmax = r.xmin + plotW_ / view_.sx;
    r.ymax = -view_.oy / view_.sy;
    r.ymin = r.ymax - plotH_ / view_.sy;
    return r;
}

// Never stores zero, because the zooms divide by plotW_ and plotH_.
void GraphView::SetPlotSize(int width, int height)
{
    plotW_ = (width > 5000 || width <= 0) ? 1 : width;
    plotH_ = (height > 5000 || height <= 0) ? 1 : height;
}

// Can change the tick spacing while the scale stays: at sx 10, going from n = 5 to 20 moves the
// range to 200..2000 and the tick from 100 to 1000. Nothing is pushed.
bool GraphView::SetMinTickX(int n)
{
    if (!ValidTickSpacing(n)) {
        refuse("Distanza minima tacche non valida: valore precedente mantenuto");
        return false;
    }
    minTickX_ = n;
    tickX_ = NormalizeScale(view_.sx, minTickX_, false);
    return true;
}

bool GraphView::SetMinTickY(int n)
{
    if (!ValidTickSpacing(n)) {
        refuse("Distanza minima tacche non valida: valore precedente mantenuto");
        return false;
    }
    minTickY_ = n;
    tickY_ = NormalizeScale(view_.sy, minTickY_, false);
    return true;
}

void GraphView::Extend(const WorldRect& box)
{
    // The first box replaces extent_, since merging would take in the initial zeros or the box
    // left behind by ClearExtent.
    if (!hasExtent_) {
        extent_ = box;
        hasExtent_ = true;
        return;
    }
    extent_.xmin = std::min(extent_.xmin, box.xmin);
    extent_.ymin = std::min(extent_.ymin, box.ymin);
    extent_.xmax = std::max(extent_.xmax, box.xmax);
    extent_.ymax = std::max(extent_.ymax, box.ymax);
}

// The axes are independent: a refused one keeps its tick spacing while the other is updated.
bool GraphView::Renormalize(bool roundUp)
{
    const int tx = NormalizeScale(view_.sx, minTickX_, roundUp);
    const int ty = NormalizeScale(view_.sy, minTickY_, roundUp);
    if (tx)
        tickX_ = tx;
    if (ty)
        tickY_ = ty;
    return tx && ty;
}

bool GraphView::SetScaleX(double sx)
{
    // Normalizing a copy leaves view_, tick and history alone on refusal.
    double s = sx;
    const int t = NormalizeScale(s, minTickX_, false);
    if (!t) {
        refuse("Scala non valida: valore precedente mantenuto");
        return false;
    }
    view_.sx = s;
    tickX_ = t;
    Push();
    return true;
}

bool GraphView::SetScaleY(double sy)
{
    double s = sy;
    const int t = NormalizeScale(s, minTickY_, false);
    if (!t) {
        refuse("Scala non valida: valore precedente mantenuto");
        return false;
    }
    view_.sy = s;
    tickY_ = t;
    Push();
    return true;
}

// Tests both scales and both origins before the first store, so the view is replaced whole or not
// at all. Clearing the history keeps ZoomPrevious from going back past the loaded view.
bool GraphView::SetView(const View& v)
{
    double sx = v.sx, sy = v.sy;
    const int tx = NormalizeScale(sx, minTickX_, false);
    const int ty = NormalizeScale(sy, minTickY_, false);
    if (!tx || !ty || !std::isfinite(v.ox) || !std::isfinite(v.oy)) {
        refuse("Scala non valida: valore precedente mantenuto");
        return false;
    }
    view_ = View{sx, sy, v.ox, v.oy};
    tickX_ = tx;
    tickY_ = ty;
    ResetHistory();
    Push();
    return true;
}

void GraphView::ResetHistory() { history_.clear(); }

void GraphView::Push() { history_.push_back(view_); }

bool GraphView::ZoomPrevious()
{
    if (history_.size() < 2)
        return false;
    history_.pop_back();
    view_ = history_.back();
    // The history holds no tick spacings, and the minimum spacing may have changed since the push,
    // so the ticks are worked out again.
    Renormalize(false);
    return true;
}

void GraphView::Step(bool in, bool xAxis, bool yAxis)
{
    auto step = [in](double& s, int n, int& tick) {
        // Taking away an eleventh undoes a tenth added. Zooming in has to round up to get
        // anywhere: with n = 5 a scale of 5 becomes 5.5, or 55 pixels, which cut down would be 50
        // again; rounded up it gives 60 and a scale of 6.
        double w = in ? s * 1.1 : s - s * 0.09090909090909091;
        const int t = NormalizeScale(w, n, in);
        if (t) {
            s = w;
            tick = t;
        }
    };
    if (xAxis && (flags_ & FlagZoomX))
        step(view_.sx, minTickX_, tickX_);
    if (yAxis && (flags_ & FlagZoomY))
        step(view_.sy, minTickY_, tickY_);
}

bool GraphView::ZoomRect(int x1, int y1, int x2, int y2)
{
    // Whole corners are swapped, so a drag from bottom right to top left equals the opposite one.
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (!(x2 > x1 + 10 && y2 > y1 + 10))
        return false;
    if (flags_ & (FlagZoomX | FlagZoomY)) {
        // The larger ratio is used so that the whole rectangle fits: 200 x 100 in a plot of 800 x
        // 600 gives f = 0.25, and a scale of 10 becomes 40.
        const double f = std::max(double(std::abs(x2 - x1)) / plotW_, double(std::abs(y2 - y1)) / plotH_);
        const double oldSx = view_.sx, oldSy = view_.sy;
        double newSx = oldSx / f;
        const int tx = NormalizeScale(newSx, minTickX_, false);
        if (tx) {
            double newSy = newSx * oldSy / oldSx;
            const int ty = NormalizeScale(newSy, minTickY_, false);
            if (ty) {
                const double r = oldSx / newSx;
                // Brings x1 to pixel 0: with ox 200, x1 300 and r 0.25, ox becomes -400, and world
                // x 10 is drawn at 10 * 40 - 400 = 0. The next line does the same for y1.
                view_.ox = std::trunc((view_.ox - x1) / r);
                view_.oy = std::trunc((y1 + view_.oy) * newSy / oldSy);
                view_.sx = newSx;
                view_.sy = newSy;
                tickX_ = tx;
                tickY_ = ty;
            }
        }
    }
    Push();
    return true;
}

// Gives ZoomRect a half-size rectangle in which the point has the same relative place as in the
// plot, so it stays about where it was. For width 800 and x 200 it runs from 100 to 500. A plot
// under 22 pixels either way makes it too small.
bool GraphView::ZoomInAt(int x, int y)
{
    const long long w = plotW_, h = plotH_;
    const long long left = x - x * (w / 2) / w, top = y - y * (h / 2) / h;
    return ZoomRect(int(left), int(top), int(left + w / 2), int(top + h / 2));
}

// The double-size rectangle reaches outside the plot: for width 800 and x 200 it runs from -200 to
// 1400, so f is 2 and the scale is halved.
bool GraphView::ZoomOutAt(int x, int y)
{
    const long long w = plotW_, h = plotH_;
    const long long left = x - x * (w * 2) / w, top = y - y * (h * 2) / h;
    return ZoomRect(int(left), int(top), int(left + w * 2), int(top + h * 2));
}

bool GraphView::ZoomAll()
{
    if (!hasExtent_)
        return false;
    // Both ratios are taken at the present scale, and the smaller one fits both directions. A zero
    // width or height gives infinity, so the other ratio is used; if both are zero, an axis
    // allowed to zoom gets an infinite scale, refused below.
    const double a = plotW_ / ((extent_.xmax - extent_.xmin) * view_.sx);
    const double b = plotH_ / ((extent_.ymax - extent_.ymin) * view_.sy);
    const double f = std::min(a, b);
    double sx = view_.sx, sy = view_.sy;
    if (flags_ & FlagZoomX)
        sx *= f;
    if (flags_ & FlagZoomY)
        sy *= f;
    const int tx = NormalizeScale(sx, minTickX_, false);
    const int ty = NormalizeScale(sy, minTickY_, false);
    if (!tx || !ty || !std::isfinite(extent_.xmin) || !std::isfinite(extent_.ymax)) {
        refuse("Zoom impossibile: estensione del grafico nulla");
        return false;
    }
    view_.sx = sx;
    view_.sy = sy;
    tickX_ = tx;
    tickY_ = ty;
    // Puts xmin on pixel 0; the 50 taken off oy leaves ymax 50 pixels below the top edge.
    view_.ox = TruncPixel(-extent_.xmin * sx);
    view_.oy = TruncPixel(-extent_.ymax * sy) - 50;
    Push();
    return true;
}

// Directions 1 to 4 move by a whole plot less a 10-pixel strip that stays in view, 5 to 8 by a
// tenth. Lowering ox moves the drawing left, lowering oy moves it down.
bool GraphView::Scroll(int direction)
{
    const int w = plotW_, h = plotH_;
    switch (direction) {
    case 1: view_.ox -= w - 10; break;
    case 2: view_.ox += w - 10; break;
    case 3: view_.oy -= h - 10; break;
    case 4: view_.oy += h - 10; break;
    case 5: view_.ox -= w / 10; break;
    case 6: view_.ox += w / 10; break;
    case 7: view_.oy -= h / 10; break;
    case 8: view_.oy += h / 10; break;
    default: return false;
    }
    Push();
    return true;
}

void GraphView::PanStart(int x, int y)
{
    anchorX_ = x;
    anchorY_ = y;
}

bool GraphView::PanMove(int x, int y)
{
    const int dx = x - anchorX_, dy = y - anchorY_;
    // The anchor is kept here, so small moves add up until they pass the snap.
    if (std::abs(dx) <= snap_ && std::abs(dy) <= snap_)
        return false;
    if (flags_ & FlagPanX)
        view_.ox += dx;
    if (flags_ & FlagPanY)
        view_.oy -= dy;
    anchorX_ = x;
    anchorY_ = y;
    return true;
}

// Starts on a major tick at or before pixel 0 and steps by a tenth of the spacing. For major 100
// and origin 250 the phase is -50: pixel 0 is a middle tick, 50 and 150 are major. A spacing under
// 10 would give step 0 and an endless loop, so the result is empty.
std::vector<Tick> GridTicks(int length, int major, double origin)
{
    std::vector<Tick> out;
    const int step = major / 10;
    if (step < 1 || length <= 0)
        return out;
    int phase = TruncPixel(origin) % major;
    if (phase > 0)
        phase -= major;
    for (long long p = phase; p < length; p += step) {
        if (p < 0)
            continue;
        const long long d = p - phase;
        const int kind = d % major == 0 ? 2 : (d % (major / 2) == 0 ? 1 : 0);
        out.push_back({int(p), kind});
    }
    return out;
}

// Separators are added whatever the flags, so two can follow each other. FlagZoomWin alone offers
// the window zoom without the previous and all entries.
std::vector<MenuEntry> PopupMenuEntries(int flags, int tool)
{
    std::vector<MenuEntry> m;
    const bool zoom = flags & (FlagZoomX | FlagZoomY);
    const bool zoomWin = flags & (FlagZoomWin | FlagZoomX | FlagZoomY);
    m.push_back({10001, "Esci", false});
    m.push_back({0, "", false});
    if (zoom)
        m.push_back({10023, "Zoom previous", false});
    if (zoomWin)
        m.push_back({10003, "Zoom Win", tool == ToolZoomWin});
    if (zoom)
        m.push_back({10004, "Zoom All", false});
    m.push_back({0, "", false});
    if (flags & (FlagPanX | FlagPanY))
        m.push_back({10002, "Pan", tool == ToolPan});
    m.push_back({0, "", false});
    if (flags & FlagEdit)
        m.push_back({10025, "Edit", tool == ToolColour});
    if (flags & FlagDelete)
        m.push_back({10024, "Delete", tool == ToolDelete});
    m.push_back({0, "", false});
    if (flags & FlagColours)
        m.push_back({10015, "Colori...", false});
    return m;
}

std::vector<MenuEntry> ColourMenuEntries()
{
    return {{-1, "Annulla", false},
            {0, "", false},
            {10016, "Griglia (Maior tic)", false},
            {10020, "Griglia (Middle tic)", false},
            {10021, "Griglia (Minor tic)", false},
            {10017, "Assi", false},
            {10018, "Sfondo", false},
            {10019, "Sfondo righello", false},
            {10022, "Testo righello", false}};
}

int EffectivePermissions(int permissions) { return permissions == 0 ? DefaultPermissions : permissions; }

// The order follows the check box ids. Box 109 stands for three bits, and FlagOwns has no box.
int CheckBoxBit(int index)
{
    static const int bits[CheckBoxCount] = {FlagGrid,  FlagAxes,  FlagHRuler, FlagVRuler,  FlagPanX,
                                            FlagPanY,  FlagZoomX, FlagZoomY,  FlagZoomWin | FlagZoomX | FlagZoomY,
                                            FlagMenu,  FlagEdit,  FlagColours, FlagDelete};
    return index >= 0 && index < CheckBoxCount ? bits[index] : 0;
}

int FlagsFromChecks(const bool checked[CheckBoxCount], int windowFlags)
{
    int flags = windowFlags & FlagOwns;
    for (int i = 0; i < CheckBoxCount; ++i)
        if (checked[i])
            flags |= CheckBoxBit(i);
    return flags;
}

// All bits of a box are needed: flags 0x0090 check box 107 but not 109, whose mask is 0x0098.
// Testing bit first keeps an index out of range from showing as checked.
bool CheckedFromFlags(int flags, int index)
{
    const int bit = CheckBoxBit(index);
    return bit && (flags & bit) == bit;
}

// Takes permissions as three bytes: flags 0 to 7, flags 8 to 15, then colours, Load and Save. With
// 0x10001, box 103, edits 301 and 303 to 305, and the colour fields are enabled, besides the
// controls that need no permission.
bool ControlEnabled(int permissions, int id)
{
    const int p = EffectivePermissions(permissions);
    const int low = p & 0xFF;
    const int menu = (p >> 8) & 0xFF;
    const int extra = (p >> 16) & 0xFF;
    if (id >= 101 && id <= 113) {
        const int bit = CheckBoxBit(id - 101);
        if (bit & 0xFF00)
            return (menu << 8) & bit;
        if (id == 109)
            return low & (FlagZoomWin | FlagZoomX | FlagZoomY);
        return low & bit;
    }
    switch (id) {
    case 301: case 303: case 304: case 305: return low & FlagHRuler;
    case 401: case 403: case 404: return low & FlagVRuler;
    case 302: case 402: return low & FlagGrid;
    case 250: return true;
    case 3: return extra & 2;
    case 4: return extra & 4;
    default:
        if (id >= 501 && id <= 507)
            return extra & 1;
        return true;
    }
}

} // namespace kvrgraph
