/*
 * Draws a plot of graphics with grid, axes and rulers, and lets the user zoom, pan, pick, recolour
 * and delete them by mouse, keyboard and menu. WndProc receives the messages and hands them to
 * OnMouse, OnKey, OnRightButton or OnCommand; these change view_, the tool or the graphics and ask
 * for a repaint, which PaintContent answers from the current state. view_ holds the flags, scales,
 * origin, extent and zoom history, and style_ the colours and sizes. The plot size depends on the
 * client area and on the rulers shown, so UpdatePlotSize must run after a change to either.
 * Graphics are held by pointer, and the owning flag together with borrowed_ decides which of them
 * the window deletes.
 */
#include "graphics/graphwin.h"

#include "framework/device.h"
#include "graphics/colours.h"
#include "windows/cdc.h"
#include "windows/question.h"
#include "windows/smallwin.h"
#include "windows/winwidget.h"

#include <QCursor>
#include <QFont>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cmath>

using namespace kvrgraph;

namespace {


constexpr unsigned MB_OKCANCEL_WARNING = MB_OKCANCEL | MB_ICONWARNING;
// Far from any 16-bit mouse coordinate, so the first move after a reset passes the distance test
// in Hover.
constexpr int FarAway = -100000;

// The last hover position, shared by all graph windows.
std::atomic<int> hoverX{FarAway}, hoverY{FarAway};

// Mouse coordinates are signed 16-bit halves of lParam. Without the sign extension 0xFFFF would
// read as 65535 instead of -1, the pixel just left of or above the origin, as happens on a screen
// placed left of the main one.
int lowSigned(intptr_t l) { return static_cast<int16_t>(l & 0xFFFF); }
int highSigned(intptr_t l) { return static_cast<int16_t>((l >> 16) & 0xFFFF); }

} // namespace

CCGraphWin::CCGraphWin() : popup_(std::make_unique<CLittleWin>())
{
    CWin::SetBkColor(0xF2F7F7);
    popup_->SetOffsetX(30);
    popup_->SetOffsetY(30);
}

// Graphics the window owns are deleted here; borrowed ones are left to the window that lent them.
CCGraphWin::~CCGraphWin()
{
    popup_->Hide();
    ClearGraphics();
}

bool CCGraphWin::HoverShown() const
{
    return popup_->IsShown();
}

// Makes the next mouse move count as a new position even if the mouse is on the same pixel. The
// position is shared, so this holds for whichever graph window gets that move.
void CCGraphWin::ResetHoverPosition()
{
    hoverX = FarAway;
    hoverY = FarAway;
}

// Gives the graphics' hit tests the same mapping that painting uses. PaintContent fills the same
// fields itself, so a field added to one must be added to the other, or clicks and drawing would
// disagree.
PlotTransform CCGraphWin::Transform() const
{
    PlotTransform t;
    t.width = view_.PlotWidth();
    t.height = view_.PlotHeight();
    t.sx = view_.Sx();
    t.sy = view_.Sy();
    t.ox = view_.Ox();
    t.oy = view_.Oy();
    return t;
}

// Shows the menu at a client position and waits for the choice. The result is the id of the chosen
// entry, or 0 when the menu is dismissed; 0 also marks a separator in the list, so no command can
// use it. Negative ids come back as 0 too.
int CCGraphWin::TrackMenu(const std::vector<MenuEntry>& entries, int x, int y)
{
    QMenu menu;
    for (const MenuEntry& e : entries) {
        if (e.id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(QString::fromStdString(e.text));
        a->setData(e.id);
        // An entry is made checkable just when it is checked, so the others show no empty tick
        // box.
        a->setCheckable(e.checked);
        a->setChecked(e.checked);
    }
    const POINT p = kvr::clientToScreen(hwnd_, POINT{x, y});
    QAction* chosen = menu.exec(QPoint(p.x, p.y));
    return chosen ? std::max(0, chosen->data().toInt()) : 0;
}

bool CCGraphWin::ConfirmDelete(const CGraphic& g)
{
    const std::string text = "Il grafico " + g.name + " sta per essere eliminato";
    return kvr::askQuestion(hwnd_, text.c_str(), "RICHIESTA CONFERMA", MB_OKCANCEL_WARNING) == IDOK;
}

void CCGraphWin::OnRightButton(int x, int y)
{
    if (!(view_.Flags() & FlagMenu))
        return;
    // Kept for the colour menu, which OnCommand opens at the same place when its entry is chosen
    // from this one.
    anchorX_ = x;
    anchorY_ = y;
    const int id = TrackMenu(PopupMenuEntries(view_.Flags(), tool_), x, y);
    if (id)
        OnCommand(id);
}

// Looks for the first graphic, in list order, that has a text for the box of 3 pixels on each side
// of the mouse. The text is kept in hoverText_ even without a live window; the popup needs one.
void CCGraphWin::Hover(int x, int y)
{
    // Moves under 2 pixels on both axes keep the present text. The stored position is not updated
    // by them, so slow movement adds up: from x = 100, a move to 101 is ignored and the next to
    // 102 is handled.
    if (std::abs(x - hoverX.load()) < 2 && std::abs(y - hoverY.load()) < 2)
        return;
    hoverX = x;
    hoverY = y;
    popup_->Hide();
    hoverText_.clear();
    const WorldRect box = view_.PixelRectToWorld(x - 3, y - 3, x + 3, y + 3);
    for (CGraphic* g : graphics_) {
        std::string text;
        if (g->GetText(box, view_.PlotWidth(), view_.PlotHeight(), text, 0)) {
            hoverText_ = text;
            if (IsLive()) {
                const POINT p = kvr::clientToScreen(hwnd_, POINT{x, y - 20});
                popup_->ShowAt(text.c_str(), p.x, p.y);
            }
            return;
        }
    }
}

// The pointer is stored, not a copy. Whether the window will delete it is decided by the flags at
// the time of removal, not now. A null is ignored, and no repaint is asked for.
void CCGraphWin::AddGraphic(CGraphic* g)
{
    if (!g)
        return;
    // The first graphic of the list sets the extent, also after the delete tool emptied
    // the list: the extent is that of the graphics the window holds.
    if (graphics_.empty())
        view_.ClearExtent();
    view_.Extend(g->Box());
    graphics_.push_back(g);
}

CGraphic* CCGraphWin::GetGraphic(int index) const
{
    return index >= 0 && index < int(graphics_.size()) ? graphics_[size_t(index)] : nullptr;
}

// Deletes what the window owns, then forgets the rest. Both containers are emptied together, since
// a stale pointer left in borrowed_ could match a later graphic allocated at the same address and
// keep it from being deleted.
void CCGraphWin::ClearGraphics()
{
    if (view_.Flags() & FlagOwns)
        for (CGraphic* g : graphics_)
            if (!borrowed_.count(g))
                delete g;
    graphics_.clear();
    borrowed_.clear();
    view_.ClearExtent();
}

void CCGraphWin::SetTool(int tool)
{
    tool_ = tool;
    kvr::setCursor(hwnd_, GetToolCursor());
}

HCURSOR CCGraphWin::GetToolCursor() const
{
    switch (tool_) {
    case ToolZoomWin: return kvr::kernel().GetCursor(0);
    case ToolPan: return kvr::kernel().GetCursor(2);
    case ToolDelete:
    case ToolColour: return kvr::kernel().GetCursor(3);
    default: return kvr::loadCursor("arrow");
    }
}

// Takes over the other window's view, style and graphics. The graphics are shared pointers to the
// same objects and are added after those already here, so the other window must keep them alive
// while this one shows them.
void CCGraphWin::CopyFrom(const CCGraphWin& other)
{
    // Copying onto itself would append to graphics_ while the loop below walks it, which
    // invalidates the loop's iterators.
    if (&other == this)
        return;
    // The other window's flags without 0x0400: the copy owns none of its graphics.
    view_.SetFlags(other.view_.Flags() & ~FlagOwns);
    view_.SetSnap(other.view_.Snap());
    style_ = other.style_;
    view_.SetOrigin(other.view_.Ox(), other.view_.Oy());
    if (other.view_.HasExtent())
        view_.SetExtent(other.view_.Extent());
    else
        view_.ClearExtent();
    view_.SetMinTickX(other.view_.MinTickX());
    view_.SetMinTickY(other.view_.MinTickY());
    SetScaleX(other.view_.Sx());
    SetScaleY(other.view_.Sy());
    // The other window's graphics are also kept apart as borrowed. Mends a crash: given
    // 0x0400 again later (SetFlags, a loaded state), the copy would delete them with
    // itself while their own window still holds them, and that window would delete them a
    // second time.
    for (CGraphic* g : other.graphics_) {
        graphics_.push_back(g);
        borrowed_.insert(g);
    }
    // The plot size is not copied: it is worked out from this window's own size with the flags and
    // ruler sizes just taken over.
    UpdatePlotSize();
    Invalidate();
}

// Picks out wheel and left-button messages before normal handling. The two carry different
// coordinates: the wheel's are on the screen, the button's are taken as client pixels. A wheel
// over the visible window is handled at once through WndProc; a press inside the plot just takes
// the focus. Anything else gives false.
bool CCGraphWin::FilterMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (!IsLive())
        return false;
    if (msg == WM_MOUSEWHEEL) {
        // The cursor on the screen travels with the wheel message.
        const POINT p{lowSigned(lParam), highSigned(lParam)};
        // The whole window counts here, rulers included, while WndProc zooms just inside the plot.
        // A wheel turn over a ruler therefore gives true without zooming.
        const RECT r = kvr::getWindowRect(hwnd_);
        if (!kvr::isVisible(hwnd_) || p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom)
            return false;
        WndProc(msg, wParam, lParam);
        return true;
    }
    if (msg == WM_LBUTTONDOWN) {
        const int x = lowSigned(lParam), y = highSigned(lParam);
        if (x < 0 || y < 0 || x >= view_.PlotWidth() || y >= view_.PlotHeight())
            return false;
        kvr::setFocus(hwnd_);
        return true;
    }
    return false;
}

// Takes the graphic out of the list and deletes it if the window owns it. Later graphics move down
// by one index, and pointers to an owned graphic are dead after the call. The extent stays as it
// was and no repaint is asked for; both are left to the caller.
bool CCGraphWin::RemoveGraphic(int index)
{
    CGraphic* g = GetGraphic(index);
    if (!g)
        return false;
    graphics_.erase(graphics_.begin() + index);
    // Erasing serves as the test as well: a count above 0 means the graphic was borrowed, and its
    // entry is gone whatever the flags say.
    const bool borrowed = borrowed_.erase(g) > 0;
    if ((view_.Flags() & FlagOwns) && !borrowed)
        delete g;
    return true;
}

// Zero leaves the flags as they are and serves to read them, so this call cannot clear every flag.
// The plot size is renewed because the flags decide which rulers take space.
int CCGraphWin::SetFlags(int flags)
{
    if (flags != 0)
        view_.SetFlags(flags);
    UpdatePlotSize();
    return view_.Flags();
}

// Switches a ruler, the grid or the axes. Other bits are ignored, so ownership and the mouse
// permissions cannot be changed through here.
void CCGraphWin::SetOption(int kind, bool on)
{
    if (kind != FlagHRuler && kind != FlagVRuler && kind != FlagGrid && kind != FlagAxes)
        return;
    const int f = view_.Flags();
    view_.SetFlags(on ? (f | kind) : (f & ~kind));
    UpdatePlotSize();
}

bool CCGraphWin::GetOption(int kind) const { return view_.Flags() & kind; }

// Sizes are chosen by kind: 1 and 2 are the ruler sizes and change the plot area, the pens change
// just the drawing, and 0x7000 and 0x8000 are the minimum tick spacings. An unknown kind gives 0.
int CCGraphWin::SetElementSize(int kind, int value)
{
    switch (kind) {
    case 1: style_.hRulerHeight = value; UpdatePlotSize(); break;
    case 2: style_.vRulerWidth = value; UpdatePlotSize(); break;
    case 512: style_.axesPen = value; break;
    case 0x4000: style_.majorPen = value; break;
    case 0x5000: style_.middlePen = value; break;
    case 0x6000: style_.minorPen = value; break;
    case 0x7000: view_.SetMinTickX(value); break;
    case 0x8000: view_.SetMinTickY(value); break;
    default: return 0;
    }
    // Read back rather than echoed, because the view may refuse a tick spacing; the caller then
    // sees the value still in force.
    return GetElementSize(kind);
}

int CCGraphWin::GetElementSize(int kind) const
{
    switch (kind) {
    case 1: return style_.hRulerHeight;
    case 2: return style_.vRulerWidth;
    case 512: return style_.axesPen;
    case 0x4000: return style_.majorPen;
    case 0x5000: return style_.middlePen;
    case 0x6000: return style_.minorPen;
    case 0x7000: return view_.MinTickX();
    case 0x8000: return view_.MinTickY();
    default: return 0;
    }
}

// The kinds 1, 2 and 3 share one ruler text colour, so setting it for one ruler changes both. An
// unknown kind gives 0, which is also the value of black, so 0 alone does not tell a refusal.
COLORREF CCGraphWin::SetColour(int kind, COLORREF c)
{
    switch (kind) {
    case 1: case 2: case 3: style_.rulerText = c; break;
    case 512: style_.axes = c; break;
    case 0x4000: style_.majorGrid = c; break;
    case 0x5000: style_.middleGrid = c; break;
    case 0x6000: style_.minorGrid = c; break;
    default: return 0;
    }
    return c;
}

COLORREF CCGraphWin::GetColour(int kind) const
{
    switch (kind) {
    case 1: case 2: case 3: return style_.rulerText;
    case 512: return style_.axes;
    case 0x4000: return style_.majorGrid;
    case 0x5000: return style_.middleGrid;
    case 0x6000: return style_.minorGrid;
    default: return 0;
    }
}

COLORREF CCGraphWin::SetRulerBkColour(int kind, COLORREF c)
{
    if (kind < 1 || kind > 3)
        return 0;
    style_.rulerBk = c;
    return c;
}

COLORREF CCGraphWin::GetRulerBkColour(int kind) const { return kind >= 1 && kind <= 3 ? style_.rulerBk : 0; }

// The result is the scale the view holds afterwards, which a caller can compare with the one it
// asked for.
double CCGraphWin::SetScaleX(double sx)
{
    view_.SetScaleX(sx);
    Invalidate();
    return view_.Sx();
}

double CCGraphWin::SetScaleY(double sy)
{
    view_.SetScaleY(sy);
    Invalidate();
    return view_.Sy();
}

// Takes the client area of a live window, or else the stored size with the default marker counted
// as 0, and subtracts the visible rulers. These lie on the right and at the bottom, so plot pixels
// and client pixels share the same origin. A client area of 500 by 300 with a vertical ruler 60
// wide and a horizontal one 40 high leaves a plot of 440 by 260.
void CCGraphWin::UpdatePlotSize()
{
    int w = width_ == CW_USEDEFAULT ? 0 : width_;
    int h = height_ == CW_USEDEFAULT ? 0 : height_;
    if (IsLive()) {
        const RECT r = kvr::getClientRect(hwnd_);
        w = r.right - r.left;
        h = r.bottom - r.top;
    }
    if (view_.Flags() & FlagVRuler)
        w -= style_.vRulerWidth;
    if (view_.Flags() & FlagHRuler)
        h -= style_.hRulerHeight;
    view_.SetPlotSize(w, h);
}

// Scales the view so that the graphics' common box fills the plot width and 90% of its height.
// Without a usable plot size the request is kept in fitPending_ and carried out at creation or at
// a later resize.
void CCGraphWin::FitToGraphics()
{
    UpdatePlotSize();
    const int w = view_.PlotWidth(), h = view_.PlotHeight();
    if (w <= 1 || h <= 1) {
        fitPending_ = true;
        return;
    }
    fitPending_ = false;
    bool any = false;
    WorldRect e;
    for (const CGraphic* g : graphics_) {
        const auto* c = dynamic_cast<const CurvaCella*>(g);
        if (c && c->points.size() < 2)
            continue;  // a curve without data keeps the box of a new one
        const WorldRect b = g->Box();
        if (!any)
            e = b;
        e.xmin = std::min(e.xmin, b.xmin);
        e.ymin = std::min(e.ymin, b.ymin);
        e.xmax = std::max(e.xmax, b.xmax);
        e.ymax = std::max(e.ymax, b.ymax);
        any = true;
    }
    // A box without width or height would give a division by zero, so the view is left alone; a
    // flat horizontal curve on its own is such a case. The negated comparisons also turn away NaN.
    const double xs = e.xmax - e.xmin, ys = e.ymax - e.ymin;
    if (!any || !(xs > 0) || !(ys > 0))
        return;
    view_.SetExtent(e);
    // For a plot of 400 by 200 and a box of x 10 to 20, y 0 to 5, the scales are 400/10 = 40 and
    // 180/5 = 36. The origin becomes -400 and -180 - 10 = -190, so the line y = 0 is painted at
    // pixel 190 and y = 5 at pixel 10, leaving 10 pixels free above and below. If a scale is
    // refused, the origin stays and nothing is added to the zoom history.
    if (view_.SetScaleX(w / xs) && view_.SetScaleY(h * 0.9 / ys)) {
        view_.SetOrigin(std::trunc(-e.xmin * view_.Sx()), std::trunc(-e.ymax * view_.Sy()) - std::trunc(h * 0.05));
        view_.Push();
    }
    Invalidate();
}

void CCGraphWin::ZoomAll()
{
    if (graphics_.empty())
        return;  // nothing to show, also when the delete tool took the last graphic
    view_.ZoomAll();
    Invalidate();
}

int CCGraphWin::ZoomPrevious()
{
    const bool done = view_.ZoomPrevious();
    Invalidate();
    return done ? 1 : 0;
}

void CCGraphWin::ZoomIn()
{
    view_.ZoomIn();
    Invalidate();
}

void CCGraphWin::ZoomOut()
{
    view_.ZoomOut();
    Invalidate();
}

void CCGraphWin::Scroll(int direction)
{
    view_.Scroll(direction);
    Invalidate();
}

void CCGraphWin::ZoomRect(int x1, int y1, int x2, int y2)
{
    view_.ZoomRect(x1, y1, x2, y2);
    Invalidate();
}

void CCGraphWin::ChooseColour(COLORREF& c)
{
    c = ChooseRgbColor(this, c);
    Invalidate();
}

// Carries out menu choices, whether they come from the right button or as WM_COMMAND. Unknown ids
// do nothing.
void CCGraphWin::OnCommand(int id)
{
    switch (id) {
    case 10001: SetTool(ToolNone); break;
    case 10002: SetTool(ToolPan); break;
    case 10003: SetTool(ToolZoomWin); break;
    case 10004: ZoomAll(); break;
    case 10015: {
        const int id2 = TrackMenu(ColourMenuEntries(), anchorX_, anchorY_);
        // The range lets through just the colour commands, so the nested call cannot open this
        // menu again.
        if (id2 >= 10016 && id2 <= 10022)
            OnCommand(id2);
        break;
    }
    case 10016: ChooseColour(style_.majorGrid); break;
    case 10017: ChooseColour(style_.axes); break;
    case 10018: {
        // ChooseColour writes through a reference, so the background goes through a local copy and
        // is then handed to the base class.
        COLORREF c = GetBkColor();
        ChooseColour(c);
        CWin::SetBkColor(c);
        break;
    }
    case 10019: ChooseColour(style_.rulerBk); break;
    case 10020: ChooseColour(style_.middleGrid); break;
    case 10021: ChooseColour(style_.minorGrid); break;
    case 10022: ChooseColour(style_.rulerText); break;
    case 10023: ZoomPrevious(); break;
    case 10024: SetTool(ToolDelete); break;
    case 10025: SetTool(ToolColour); break;
    default: break;
    }
}

// Gives six decimals, padded on the left to ten characters: 1.5 becomes two spaces and 1.500000.
// The rulers cut this text to their number of digits and the leading spaces count, so with 6
// digits that label keeps two spaces and 1.50.
std::string CCGraphWin::FormatValue(double v)
{
    return QString::asprintf("%10f", RoundValue(v)).toStdString();
}

CString* CCGraphWin::FormatScaleX(double v, CString* out) const
{
    if (out)
        *out = CString(FormatValue(v).c_str());
    return out;
}

CString* CCGraphWin::FormatScaleY(double v, CString* out) const
{
    if (out)
        *out = CString(FormatValue(v).c_str());
    return out;
}

// Paints from back to front: background, grid, axes, graphics, zoom rectangle, rulers. The rulers
// come last so that they cover what reaches past the plot, such as a zoom rectangle dragged beyond
// its edge. width and height are the whole client area, W and H the plot alone.
void CCGraphWin::PaintContent(CDc& dc, int width, int height)
{
    // A repaint follows a change of the view (zoom, pan, scroll): the hover text no longer
    // belongs to the point under the mouse.
    popup_->Hide();
    hoverText_.clear();
    const int f = view_.Flags();
    const int W = view_.PlotWidth(), H = view_.PlotHeight();
    dc.FillRect({0, 0, width, height}, GetBkColor());
    if (f & FlagGrid) {
        // The distance between minor lines, a tenth of the major one. Minor lines are left out
        // unless this exceeds the style's minimum: with a minimum of 5, a major distance of 50
        // gives 5 and no minor lines, while 60 gives 6 and draws them.
        const int stepY = view_.TickY() / 10, stepX = view_.TickX() / 10;
        // The vertical origin is kept with the opposite sign to pixels, hence the minus here and
        // for the x axis line below.
        for (const Tick& t : GridTicks(H, view_.TickY(), -view_.Oy())) {
            if (t.kind == 2)
                dc.Line(0, t.pos, W - 1, t.pos, style_.majorPen, style_.majorGrid);
            else if (t.kind == 1)
                dc.Line(0, t.pos, W - 1, t.pos, style_.middlePen, style_.middleGrid);
            else if (style_.minGridY < stepY)
                dc.Line(0, t.pos, W - 1, t.pos, style_.minorPen, style_.minorGrid);
        }
        for (const Tick& t : GridTicks(W, view_.TickX(), view_.Ox())) {
            if (t.kind == 2)
                dc.Line(t.pos, 0, t.pos, H - 1, style_.majorPen, style_.majorGrid);
            else if (t.kind == 1)
                dc.Line(t.pos, 0, t.pos, H - 1, style_.middlePen, style_.middleGrid);
            else if (style_.minGridX < stepX)
                dc.Line(t.pos, 0, t.pos, H - 1, style_.minorPen, style_.minorGrid);
        }
    }
    if (f & FlagAxes) {
        const int ax = TruncPixel(view_.Ox()), ay = TruncPixel(-view_.Oy());
        // An axis past the right or bottom edge is skipped. One at a negative pixel is still
        // drawn, but falls outside the bitmap and does not show.
        if (view_.Ox() <= W)
            dc.Line(ax, 0, ax, H, style_.axesPen, style_.axes);
        if (-view_.Oy() <= H)
            dc.Line(0, ay, W, ay, style_.axesPen, style_.axes);
    }
    PlotTransform t;
    t.width = W;
    t.height = H;
    t.sx = view_.Sx();
    t.sy = view_.Sy();
    t.ox = view_.Ox();
    t.oy = view_.Oy();
    const WorldRect visible = view_.Visible();
    if (QPainter* p = dc.GetPainter()) {
        // The clip keeps curves off the rulers. The restore after the loop must match this save,
        // or the rulers themselves would be clipped away.
        p->save();
        p->setClipRect(0, 0, W, H);
    }
    // List order is drawing order, so a later graphic covers an earlier one.
    for (CGraphic* g : graphics_)
        g->Draw(dc, visible, t);
    if (QPainter* p = dc.GetPainter())
        p->restore();
    if (drag_ == 1) {
        // The zoom window being dragged, in the inverse of the background. It stands in for
        // the inverting (R2_NOT) rectangle drawn straight on the window at each mouse move:
        // Qt draws on a window only while it paints, so the move repaints and the rectangle
        // is drawn here.
        const COLORREF c = ~GetBkColor() & 0xFFFFFF;
        // The drag may go in any direction, so the corners are sorted: from (80, 60) to (20, 90)
        // gives left 20, right 80, top 60, bottom 90.
        const int l = std::min(downX_, cornerX_), r = std::max(downX_, cornerX_);
        const int t2 = std::min(downY_, cornerY_), b = std::max(downY_, cornerY_);
        dc.Line(l, t2, r, t2, 1, c);
        dc.Line(r, t2, r, b, 1, c);
        dc.Line(r, b, l, b, 1, c);
        dc.Line(l, b, l, t2, 1, c);
    }
    if (f & FlagHRuler)
        DrawHRuler(dc);
    if (f & FlagVRuler)
        DrawVRuler(dc);
}

// Draws the strip below the plot. It runs on under the vertical ruler when that is shown, so the
// corner between the two is filled.
void CCGraphWin::DrawHRuler(CDc& dc)
{
    const int W = view_.PlotWidth(), top = view_.PlotHeight();
    const int right = W + ((view_.Flags() & FlagVRuler) ? style_.vRulerWidth : 0);
    dc.FillRect({0, top, right, top + style_.hRulerHeight}, style_.rulerBk);
    dc.Line(0, top, W, top, 1, style_.rulerText);
    const int n = view_.MinTickX(), M = view_.TickX();
    // Kept at 0 or above because it becomes an unsigned length when the label is cut; a state file
    // can hold a negative count.
    const int digits = std::clamp(style_.digitsX, 0, 32);
    QPainter* p = dc.GetPainter();
    if (p)
        p->setFont(QFont("Courier New", std::clamp(style_.fontSize, 1, 100)));
    for (const Tick& t : GridTicks(W, M, view_.Ox())) {
        // Tick lengths grow with the minimum tick spacing: with 5 they are 5, 10 and 15 pixels for
        // minor, middle and major ticks.
        const int len = t.kind == 2 ? 3 * n : (t.kind == 1 ? 2 * n : n);
        dc.Line(t.pos, top, t.pos, top + len, 1, style_.rulerText);
        // Major ticks get a label whatever the room, middle ones just when there is space. With
        // font size 8 and 6 digits the limit is 8 * 6 * 3 / 2 = 72, so middle labels appear from a
        // major distance of 73 pixels. Minor ticks have none.
        const bool label = t.kind == 2 || (t.kind == 1 && style_.fontSize * digits * 3 / 2 < M);
        if (label && p) {
            p->setPen(QColor(GetRValue(style_.rulerText), GetGValue(style_.rulerText), GetBValue(style_.rulerText)));
            CString label;
            FormatScaleX(view_.ToWorldX(t.pos), &label);
            const std::string s = std::string(label.c_str()).substr(0, size_t(digits));
            // The text starts a little left of its tick, 8 * 6 / 5 = 9 pixels with the same
            // figures. Qt takes y as the baseline, so adding the font size puts the letters below
            // the longest tick.
            p->drawText(t.pos - style_.fontSize * digits / 5, top + 3 * n + style_.fontSize, QString::fromStdString(s));
        }
    }
}

// Draws the strip right of the plot, down past the horizontal ruler when that is shown. Labels are
// stacked here, so their height decides which ones fit, not the number of digits.
void CCGraphWin::DrawVRuler(CDc& dc)
{
    const int W = view_.PlotWidth(), H = view_.PlotHeight();
    const int bottom = H + ((view_.Flags() & FlagHRuler) ? style_.hRulerHeight : 0);
    dc.FillRect({W, 0, W + style_.vRulerWidth, bottom}, style_.rulerBk);
    dc.Line(W, 0, W, H, 1, style_.rulerText);
    const int M = view_.TickY(), step = M / 10;
    const int digits = std::clamp(style_.digitsY, 0, 32);
    QPainter* p = dc.GetPainter();
    if (p)
        p->setFont(QFont("Courier New", std::clamp(style_.fontSize, 1, 100)));
    for (const Tick& t : GridTicks(H, M, -view_.Oy())) {
        const int len = t.kind == 2 ? 15 : (t.kind == 1 ? 10 : 5);
        dc.Line(W, t.pos, W + len, t.pos, 1, style_.rulerText);
        // With font size 8, 16 must be below 5 * step for middle labels and below step for minor
        // ones. As step is a tenth of the major distance, middle labels start at 40 pixels and
        // minor ones at 170.
        const bool label = t.kind == 2 || (t.kind == 1 && 2 * style_.fontSize < 5 * step) ||
                           (t.kind == 0 && 2 * style_.fontSize < step);
        if (label && p) {
            p->setPen(QColor(GetRValue(style_.rulerText), GetGValue(style_.rulerText), GetBValue(style_.rulerText)));
            CString label;
            FormatScaleY(view_.ToWorldY(t.pos), &label);
            const std::string s = std::string(label.c_str()).substr(0, size_t(digits));
            // Two pixels beyond the longest tick of 15; half the font size moves the baseline down
            // so that the text sits about level with its tick.
            p->drawText(W + 17, t.pos + style_.fontSize / 2, QString::fromStdString(s));
        }
    }
}

// OnClickInWin is asked just when OnClick did not take the click.
bool CCGraphWin::HitGraphic(CGraphic* g, const WorldRect& box)
{
    return g->OnClick(box, view_.PlotWidth(), view_.PlotHeight()) ||
           g->OnClickInWin(this, box, view_.PlotWidth(), view_.PlotHeight());
}

// drag_ carries a gesture across messages: 0 is none, 1 a zoom rectangle, 2 a pan. A press starts
// it if the tool and the flags agree, moves update it, and the release ends it. The hover text is
// looked up just while no drag is on.
void CCGraphWin::OnMouse(unsigned msg, int x, int y)
{
    const int f = view_.Flags();
    if (msg == WM_LBUTTONDOWN) {
        if (tool_ == ToolZoomWin && (f & (FlagZoomWin | FlagZoomX | FlagZoomY))) {
            drag_ = 1;
            downX_ = cornerX_ = x;
            downY_ = cornerY_ = y;
        } else if (tool_ == ToolPan && (f & (FlagPanX | FlagPanY))) {
            drag_ = 2;
            view_.PanStart(x, y);
        } else if (tool_ == ToolDelete) {
            // Every graphic under the box is offered, one confirmation each.
            const WorldRect box = view_.PixelRectToWorld(x, y, x + 6, y + 6);
            const PlotTransform t = Transform();
            bool changed = false;
            // The index advances just when nothing was removed, because a removal brings the next
            // graphic to the same place: after index 1 of three goes, the former third one is at
            // 1. Advancing then would skip it.
            for (size_t i = 0; i < graphics_.size();) {
                if (graphics_[i]->HitTest(box, t) && ConfirmDelete(*graphics_[i])) {
                    RemoveGraphic(int(i));
                    changed = true;
                } else {
                    ++i;
                }
            }
            if (changed)
                Invalidate();
        } else if (tool_ == ToolColour && (f & FlagEdit)) {
            const WorldRect box = view_.PixelRectToWorld(x, y, x + 6, y + 6);
            const PlotTransform t = Transform();
            // Unlike a plain click, this does not stop at the first hit: each graphic under the
            // box gets its colour edited in turn.
            for (CGraphic* g : graphics_)
                if (g->HitTest(box, t))
                    g->EditColour(this);
            Invalidate();
        } else if (tool_ == ToolNone) {
            const WorldRect box = view_.PixelRectToWorld(x - 3, y - 3, x + 3, y + 3);
            // The first graphic that takes the click ends the search, so overlapping ones do not
            // both react.
            for (CGraphic* g : graphics_)
                if (HitGraphic(g, box))
                    break;
        }
    } else if (msg == WM_MOUSEMOVE) {
        if (drag_ == 1) {
            cornerX_ = x;
            cornerY_ = y;
            Invalidate();
        } else if (drag_ == 2) {
            if (view_.PanMove(x, y))
                Invalidate();
        } else {
            Hover(x, y);
        }
    } else if (msg == WM_LBUTTONUP) {
        if (drag_ == 1) {
            // Cleared before the zoom, so that the repaint it asks for no longer draws the
            // rectangle.
            drag_ = 0;
            ZoomRect(downX_, downY_, x, y);
        } else if (drag_ == 2) {
            drag_ = 0;
            view_.PanEnd();
        }
    }
}

// Control turns the arrows' directions 5 to 8 into 1 to 4. Page Up and Page Down send 3 and 4, the
// same as Control with Up and Down.
void CCGraphWin::OnKey(unsigned key, bool control)
{
    switch (key) {
    case VK_HOME: ZoomAll(); break;
    case VK_LEFT: Scroll(control ? 2 : 6); break;
    case VK_UP: Scroll(control ? 3 : 7); break;
    case VK_RIGHT: Scroll(control ? 1 : 5); break;
    case VK_DOWN: Scroll(control ? 4 : 8); break;
    case VK_PRIOR: Scroll(3); break;
    case VK_NEXT: Scroll(4); break;
    default: break;
    }
}

int CCGraphWin::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    // The background is never erased: painting covers the whole client area in one blit.
    if (msg == WM_ERASEBKGND)
        return 1;
    // The base class goes first, and a message it reports as handled does not reach the switch
    // below.
    if (CWin::WndProc(msg, wParam, lParam))
        return 1;
    switch (msg) {
    case WM_CREATE:
        // Mouse moves without a button pressed drive the hover text.
        if (auto* w = kvr::WinWidget::from(hwnd_))
            w->setMouseTracking(true);
        kvr::setCursor(hwnd_, GetToolCursor());
        UpdatePlotSize();
        // The history starts afresh with the view at creation, after the plot size is known. A
        // waiting fit comes after this and adds its own view, so ZoomPrevious can still go back to
        // the first.
        view_.ResetHistory();
        view_.Push();
        if (fitPending_)
            FitToGraphics();
        return 0;
    case WM_SIZE:
        UpdatePlotSize();
        if (fitPending_)
            FitToGraphics();
        return 0;
    case WM_PAINT: {
        CDc dc;
        if (!dc.BeginPaint(hwnd_))
            return 0;
        const RECT r = kvr::getClientRect(hwnd_);
        UpdatePlotSize();
        CDc mem;
        // The content is drawn in a memory bitmap and copied in one go, which avoids flicker. If
        // the bitmap cannot be made, drawing is skipped, but EndPaint must still close the paint.
        if (mem.CreateCompatible(dc, r.right - r.left, r.bottom - r.top)) {
            PaintContent(mem, r.right - r.left, r.bottom - r.top);
            mem.BlitTo(&dc);
        }
        dc.EndPaint(hwnd_);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        // Taking the focus on a click is what lets the arrow and zoom keys work afterwards.
        if (IsLive())
            kvr::setFocus(hwnd_);
        OnMouse(msg, lowSigned(lParam), highSigned(lParam));
        return 0;
    case WM_MOUSEMOVE:
        OnMouse(msg, lowSigned(lParam), highSigned(lParam));
        return 0;
    case WM_RBUTTONDOWN:
        OnRightButton(lowSigned(lParam), highSigned(lParam));
        return 0;
    case WM_KEYDOWN:
        OnKey(unsigned(wParam), QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
        return 0;
    case WM_CHAR: {
        // With Control along y only, with Shift along x only.
        const auto mods = QGuiApplication::keyboardModifiers();
        const bool in = wParam == '+';
        if (wParam != '+' && wParam != '-')
            return 0;
        if (mods & Qt::ControlModifier)
            in ? view_.ZoomInY() : view_.ZoomOutY();
        else if (mods & Qt::ShiftModifier)
            in ? view_.ZoomInX() : view_.ZoomOutX();
        else
            in ? view_.ZoomIn() : view_.ZoomOut();
        Invalidate();
        return 0;
    }
    case WM_MOUSEWHEEL: {
        // The wheel carries screen coordinates, unlike the other mouse messages. Without a live
        // window there is nothing to convert against, and they are taken as client pixels.
        const POINT p = IsLive() ? kvr::screenToClient(hwnd_, POINT{lowSigned(lParam), highSigned(lParam)})
                                 : POINT{lowSigned(lParam), highSigned(lParam)};
        if (p.x < 0 || p.y < 0 || p.x >= view_.PlotWidth() || p.y >= view_.PlotHeight())
            return 0;
        if (IsLive())
            kvr::setFocus(hwnd_);
        // The wheel step is signed: -120 arrives as 0xFF88 and would read as 65416, a forward
        // turn, without the cast.
        const bool forward = static_cast<int16_t>(HIWORD(wParam)) > 0;
        const unsigned keys = LOWORD(wParam);
        // Shift is tested before Control here, while the + and - characters test Control first.
        // With both held, the wheel zooms along x and the characters along y.
        if (keys & MK_SHIFT)
            forward ? view_.ZoomInX() : view_.ZoomOutX();
        else if (keys & MK_CONTROL)
            forward ? view_.ZoomInY() : view_.ZoomOutY();
        else
            forward ? view_.ZoomInAt(p.x, p.y) : view_.ZoomOutAt(p.x, p.y);
        Invalidate();
        return 0;
    }
    case WM_COMMAND:
        OnCommand(int(LOWORD(wParam)));
        return 0;
    case WM_GETDLGCODE:
        // Arrows, tabs, all keys and characters come to the window inside a dialog.
        SetHandlerResult(DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTCHARS);
        // The answer itself travels through SetHandlerResult; the 1 just marks the message as
        // handled.
        return 1;
    default:
        return 0;
    }
}

// Gathers the state that Save and SaveClr write. Flags, pen widths, font size and minimum tick
// spacings are not part of it, so a load leaves those of the window in place.
ClrState CCGraphWin::GetState() const
{
    ClrState s;
    s.bkColour = bkColor_;
    s.exStyle = uint32_t(exStyle_);
    s.x = x_;
    s.y = y_;
    s.height = height_;
    s.width = width_;
    s.colourSet = colorSet_ ? 1 : 0;
    s.plotWidth = view_.PlotWidth();
    s.plotHeight = view_.PlotHeight();
    s.digitsX = int8_t(style_.digitsX);
    s.digitsY = int8_t(style_.digitsY);
    s.ox = view_.Ox();
    s.oy = view_.Oy();
    s.sx = view_.Sx();
    s.sy = view_.Sy();
    const WorldRect e = view_.Extent();
    s.xmin = e.xmin;
    s.xmax = e.xmax;
    s.ymax = e.ymax;
    s.ymin = e.ymin;
    s.rulerBk = style_.rulerBk;
    s.rulerText = style_.rulerText;
    s.majorGrid = style_.majorGrid;
    s.axes = style_.axes;
    s.vRulerWidth = style_.vRulerWidth;
    s.hRulerHeight = style_.hRulerHeight;
    s.middleGrid = style_.middleGrid;
    s.minorGrid = style_.minorGrid;
    return s;
}

// The view is tried first because it is the one part that can be refused: on false nothing of the
// window has changed. The plot size is renewed after the ruler sizes are in, as it depends on
// them.
bool CCGraphWin::SetState(const ClrState& s)
{
    // The window block's position and size, and the plot size, are not taken from the
    // file: a load moves and sizes no window, so the values read would name a place and a
    // size the window does not have, and the next colour file saved would carry them as
    // the window's (a plainly wrong result); the plot size follows the window's client
    // area, as every paint computes it.
    if (!view_.SetView(kvrgraph::View{s.sx, s.sy, s.ox, s.oy}))
        return false;
    bkColor_ = s.bkColour;
    colorSet_ = s.colourSet != 0;
    exStyle_ = s.exStyle;
    style_.digitsX = s.digitsX;
    style_.digitsY = s.digitsY;
    // The extent goes in as both minimums and then both maximums, which is not the order in which
    // GetState fills the record.
    view_.SetExtent({s.xmin, s.ymin, s.xmax, s.ymax});
    style_.rulerBk = s.rulerBk;
    style_.rulerText = s.rulerText;
    style_.majorGrid = s.majorGrid;
    style_.axes = s.axes;
    style_.vRulerWidth = s.vRulerWidth;
    style_.hRulerHeight = s.hRulerHeight;
    style_.middleGrid = s.middleGrid;
    style_.minorGrid = s.minorGrid;
    UpdatePlotSize();
    Invalidate();
    return true;
}

int CCGraphWin::Save(CDevice* dev)
{
    if (!dev)
        return 0;
    const std::string bytes = GetState().Encode();
    return dev->Write(bytes.data(), int(bytes.size())) > 0 ? 1 : 0;
}

// The state reaches the window just after the whole record has been read and decoded, so a short
// or damaged one leaves it as it was. Such a record is reported to the user; a view that SetState
// refuses gives 0 without a message.
int CCGraphWin::Load(CDevice* dev)
{
    if (!dev)
        return 0;
    std::string bytes(size_t(ClrState::Size), '\0');
    ClrState s;
    const long long left = dev->BytesLeft();  // -1: the device cannot tell
    // The length is checked before reading, so a device known to hold too little is turned away
    // without being read. One that cannot tell its length goes on to the read.
    if ((left >= 0 && left < ClrState::Size) || dev->Read(bytes.data(), ClrState::Size) <= 0 || !s.Decode(bytes)) {
        kvr::showMessage(kvr::MessageError, "ERRORE", "Stato del grafico non valido");
        return 0;
    }
    return SetState(s) ? 1 : 0;
}

bool CCGraphWin::SaveClr(const std::string& path) const { return WriteWhole(path, GetState().Encode()); }

// Reads from a file the same record that Load takes from a device. An unreadable or undecodable
// file is reported with its path; a view refused by SetState gives false without a message.
bool CCGraphWin::LoadClr(const std::string& path)
{
    std::string bytes;
    ClrState s;
    if (!ReadWhole(path, bytes) || !s.Decode(bytes)) {
        kvr::showMessage(kvr::MessageError, "ERRORE", ("File colori non valido: " + path).c_str());
        return false;
    }
    return SetState(s);
}
