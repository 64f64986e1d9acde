#pragma once
// The mathematics of the graph windows, without a screen: the world/pixel transforms,
// scale normalization and label rounding, the zoom history, zooms, scrolls and pan
// drags, the right-button menu and the settings dialog's flag rules. (Curves are clipped by
// the geometry's Rettangolo2D.)
//
// Pixels are those of the plot area (origin at its top left). A view is four numbers:
//   screen x = x * sx + ox        world x = (pixel x - ox) / sx
//   screen y = -y * sy - oy       world y = -(pixel y + oy) / sy
// Every value handed in from a file or a field is checked: a scale that is not positive
// and finite, or a minimum tick spacing outside 1..MaxTickSpacing, is refused (a message
// box, the previous value kept).

#include <string>
#include <vector>

namespace kvrgraph {

// Options of a graph window (also the bits of the settings dialog and its file).
enum : int {
    FlagHRuler = 0x0001,
    FlagVRuler = 0x0002,
    FlagGrid = 0x0004,
    FlagZoomY = 0x0008,
    FlagZoomX = 0x0010,
    FlagPanX = 0x0020,
    FlagPanY = 0x0040,
    FlagZoomWin = 0x0080,
    FlagMenu = 0x0100,
    FlagAxes = 0x0200,
    FlagOwns = 0x0400,
    FlagEdit = 0x0800,
    FlagColours = 0x1000,
    FlagDelete = 0x2000,
    DefaultFlags = 0x3FFF,
};

// Tools of the mouse.
enum Tool : int { ToolNone = 0, ToolZoomWin = 1, ToolPan = 2, ToolDelete = 3, ToolColour = 4 };

// The largest minimum tick spacing accepted (pixels): a major tick is at most 100 times
// it, and a plot is at most 5000 pixels.
constexpr int MaxTickSpacing = 500;

struct WorldRect {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    bool Contains(double x, double y) const { return x >= xmin && x <= xmax && y >= ymin && y <= ymax; }
    bool Misses(const WorldRect& o) const
    {
        return o.xmax < xmin || o.xmin > xmax || o.ymax < ymin || o.ymin > ymax;
    }
};

// A double truncated toward zero into a pixel; values beyond a billion pixels are held
// there and NaN gives 0, so a wild view never overflows an int.
int TruncPixel(double v);

// Label rounding: 0 within 1e-9 of 0, else the value kept to seven significant digits with
// the seventh rounded (a last digit above 5 rounds up, the others down).
double RoundValue(double v);

// True for a scale the view accepts.
bool ValidScale(double s);
bool ValidTickSpacing(int n);

// Scale normalization: s is brought between 10n and 100n pixels by powers of ten, cut to
// a multiple of 10 (rounded up when asked) and scaled back. Returns the major tick spacing
// in pixels and leaves the new scale in s; 0 with s unchanged when s or n is refused.
int NormalizeScale(double& s, int n, bool roundUp);

struct View {
    double sx = 10.0, sy = 10.0, ox = 200.0, oy = -100.0;
};

class GraphView {
public:
    GraphView();

    // Transforms (ToScreen truncate toward zero).
    int ToScreenX(double x) const { return TruncPixel(x * view_.sx + view_.ox); }
    int ToScreenY(double y) const { return TruncPixel(-y * view_.sy - view_.oy); }
    double ToWorldX(double px) const { return (px - view_.ox) / view_.sx; }
    double ToWorldY(double py) const { return -(py + view_.oy) / view_.sy; }
    // A pixel rectangle (left, top, right, bottom) as a world rectangle.
    WorldRect PixelRectToWorld(int left, int top, int right, int bottom) const;
    // What the plot area shows.
    WorldRect Visible() const;

    const View& GetView() const { return view_; }
    double Sx() const { return view_.sx; }
    double Sy() const { return view_.sy; }
    double Ox() const { return view_.ox; }
    double Oy() const { return view_.oy; }
    int TickX() const { return tickX_; }
    int TickY() const { return tickY_; }
    int Flags() const { return flags_; }
    void SetFlags(int flags) { flags_ = flags; }
    int PlotWidth() const { return plotW_; }
    int PlotHeight() const { return plotH_; }
    // Sizes out of 1..5000 become 1.
    void SetPlotSize(int width, int height);
    int Snap() const { return snap_; }
    void SetSnap(int snap) { snap_ = snap; }
    int MinTickX() const { return minTickX_; }
    int MinTickY() const { return minTickY_; }
    // Refused (message, false) outside 1..MaxTickSpacing; else the scale renormalized.
    bool SetMinTickX(int n);
    bool SetMinTickY(int n);

    // Extent of the graphics: the first one sets it, later ones widen it.
    void ClearExtent() { hasExtent_ = false; }
    void Extend(const WorldRect& box);
    bool HasExtent() const { return hasExtent_; }
    const WorldRect& Extent() const { return extent_; }
    void SetExtent(const WorldRect& e) { extent_ = e; hasExtent_ = true; }

    // Store, normalize (rounding down) and push; refused (message, false) when not valid.
    bool SetScaleX(double sx);
    bool SetScaleY(double sy);
    // A whole view (from a saved state): refused when a scale is not valid or an origin is
    // not finite. The history is emptied and the view pushed.
    bool SetView(const View& v);
    void SetOrigin(double ox, double oy) { view_.ox = ox; view_.oy = oy; }

    // History.
    void ResetHistory();
    void Push();
    int HistoryDepth() const { return static_cast<int>(history_.size()); }
    // Fewer than two entries: nothing, false.
    bool ZoomPrevious();

    // Step zooms (no push): in by 1.1 rounding up, out by a eleventh rounding down, each
    // axis only when its zoom is allowed.
    void ZoomIn() { Step(true, true, true); }
    void ZoomOut() { Step(false, true, true); }
    void ZoomInX() { Step(true, true, false); }
    void ZoomOutX() { Step(false, true, false); }
    void ZoomInY() { Step(true, false, true); }
    void ZoomOutY() { Step(false, false, true); }
    // Zoom to a pixel rectangle; false when it is too small (nothing but a repaint).
    bool ZoomRect(int x1, int y1, int x2, int y2);
    bool ZoomInAt(int x, int y);
    bool ZoomOutAt(int x, int y);
    // Fit the extent; false without graphics or with a zero extent (refused with a message).
    bool ZoomAll();
    // Directions 1..8; false for another.
    bool Scroll(int direction);

    // Pan drag: start, moves (true when the view moved), end (pushes).
    void PanStart(int x, int y);
    bool PanMove(int x, int y);
    void PanEnd() { Push(); }

private:
    void Step(bool in, bool xAxis, bool yAxis);
    bool Renormalize(bool roundUp);

    View view_;
    int flags_ = DefaultFlags;
    int minTickX_ = 5, minTickY_ = 5;
    int tickX_ = 100, tickY_ = 100;
    int plotW_ = 1, plotH_ = 1;
    int snap_ = 0;
    int anchorX_ = 0, anchorY_ = 0;
    WorldRect extent_;
    bool hasExtent_ = false;
    std::vector<View> history_;
};

// Grid and ruler ticks along one axis of `length` pixels: major spacing M, phase from the
// origin. Kind 2 major, 1 middle, 0 minor.
struct Tick {
    int pos;
    int kind;
};
std::vector<Tick> GridTicks(int length, int major, double origin);

// The right-button menu for the flags and the tool: id 0 is a separator; ids as in
// the window's commands.
struct MenuEntry {
    int id;
    std::string text;
    bool checked;
};
std::vector<MenuEntry> PopupMenuEntries(int flags, int tool);
std::vector<MenuEntry> ColourMenuEntries();

// Settings dialog rules.
constexpr int DefaultPermissions = 999423;  // 0xF3FFF
int EffectivePermissions(int permissions);
// The check boxes 101..113 in order (index 0 = 101).
constexpr int CheckBoxCount = 13;
int CheckBoxBit(int index);
// Flags from the checked boxes, plus the window's ownership bit.
int FlagsFromChecks(const bool checked[CheckBoxCount], int windowFlags);
// Whether the box shows checked for the flags (109 only when all three zoom bits are set).
bool CheckedFromFlags(int flags, int index);
// Whether control id (check box, edit, colour field, Load/Save) is enabled.
bool ControlEnabled(int permissions, int id);

} // namespace kvrgraph
