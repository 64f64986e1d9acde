#pragma once
// The x/y graph window: a list of drawables over a world coordinate system (GraphView)
// with grid, axes, rulers, zooms, pan, zoom history, colour commands and the colour state
// file. Painting goes through a memory picture copied in one blit.

#include "graphics/curves.h"
#include "graphics/graphfiles.h"
#include "graphics/graphmath.h"
#include "windows/cwin.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class CDc;

struct GraphStyle {
    COLORREF rulerBk = 0xF4F4F7, rulerText = 0x00338F;
    COLORREF majorGrid = 0xAAAAFF, middleGrid = 0xBEBEFF, minorGrid = 0xDCDCFF, axes = 0x3F6AFF;
    int minGridX = 15, minGridY = 15;
    int axesPen = 1, majorPen = 1, middlePen = 1, minorPen = 1;
    int vRulerWidth = 52, hRulerHeight = 28;
    int digitsX = 7, digitsY = 7;
    int fontSize = 11;
};

class CCGraphWin : public CWin {
public:
    CCGraphWin();
    ~CCGraphWin() override;
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    // The colour state through a device (131 bytes); Load refuses a short or unsound state.
    int Save(CDevice* dev) override;
    int Load(CDevice* dev) override;

    kvrgraph::GraphView& View() { return view_; }
    const kvrgraph::GraphView& View() const { return view_; }
    GraphStyle& Style() { return style_; }

    // Graphics: owned (deleted on removal and with the window) under flag 0x0400.
    void AddGraphic(CGraphic* g);
    CGraphic* GetGraphic(int index) const;
    int GraphicCount() const { return int(graphics_.size()); }
    void ClearGraphics();
    bool RemoveGraphic(int index);
    // Takes the other window's settings (its flags without ownership, snap, digits, font,
    // origin, extent, colours, grid spacings, pens, tick spacings, ruler sizes, scales) and
    // appends its graphics, which stay the other window's: this window never deletes them.
    void CopyFrom(const CCGraphWin& other);
    // For a host's message loop: a wheel turned over this window goes to it, a left press
    // in the plot area gives it the focus; true when the message was taken.
    bool FilterMessage(unsigned msg, uintptr_t wParam, intptr_t lParam);

    int SetFlags(int flags);
    int GetFlags() const { return view_.Flags(); }
    void SetOption(int kind, bool on);
    bool GetOption(int kind) const;
    // Sizes by kind (CWin::SetSize keeps the window size): 1 horizontal ruler height, 2
    // vertical ruler width, 512 axes pen, 0x4000/0x5000/0x6000 grid pens, 0x7000/0x8000
    // minimum tick spacings x/y (refused outside 1..500); other kinds 0.
    int SetElementSize(int kind, int value);
    int GetElementSize(int kind) const;
    COLORREF SetColour(int kind, COLORREF c);
    COLORREF GetColour(int kind) const;
    COLORREF SetRulerBkColour(int kind, COLORREF c);
    COLORREF GetRulerBkColour(int kind) const;
    double SetScaleX(double sx);
    double SetScaleY(double sy);
    void SetSnap(int snap) { view_.SetSnap(snap); }
    int GetSnap() const { return view_.Snap(); }
    int GetTool() const { return tool_; }
    // The tool in use; the cursor over the window follows it.
    void SetTool(int tool);
    // Zoom window: the kernel's zoom-window cursor; pan: its pan cursor; delete and colour
    // edit: its box cursor; no tool: the arrow.
    virtual HCURSOR GetToolCursor() const;
    void UpdatePlotSize();

    // Scales and origin that show the extent of the graphics with data, each axis filling
    // its plot side; done at once when the plot has its size, else when it gets one.
    void FitToGraphics();
    void ZoomAll();
    int ZoomPrevious();
    void ZoomIn();
    void ZoomOut();
    void Scroll(int direction);
    void ZoomRect(int x1, int y1, int x2, int y2);
    void OnCommand(int id);

    // Paints the whole client area (width x height) into a context.
    void PaintContent(CDc& dc, int width, int height);
    static std::string FormatValue(double v);
    // World and pixel coordinates of the plot: x * sx + ox and -y * sy - oy truncated toward
    // zero, and back.
    int WorldToPixelX(double x) const { return view_.ToScreenX(x); }
    int WorldToPixelY(double y) const { return view_.ToScreenY(y); }
    double PixelToWorldX(int px) const { return view_.ToWorldX(px); }
    double PixelToWorldY(int py) const { return view_.ToWorldY(py); }
    // The scale labels of the horizontal and the vertical ruler: out receives "%10f" of the
    // rounded value; returns out.
    virtual CString* FormatScaleX(double v, CString* out) const;
    virtual CString* FormatScaleY(double v, CString* out) const;
    // A click on a graphic: its own click answer for the box around the point, else its
    // answer as a graphic of this window; true when it took the click.
    bool HitGraphic(CGraphic* g, const kvrgraph::WorldRect& box);

    // Colour state files; false (and the state unchanged) when not read or not sound. The
    // window keeps its place and size (a graph inside another window follows its anchors).
    kvrgraph::ClrState GetState() const;
    bool SetState(const kvrgraph::ClrState& s);
    bool SaveClr(const std::string& path) const;
    bool LoadClr(const std::string& path);

    // The text of the last hover (empty when none), as the popup shows it.
    std::string HoverText() const { return hoverText_; }
    // Whether the hover popup is on screen.
    bool HoverShown() const;
    // Forgets the last hover position shared by all graph windows.
    static void ResetHoverPosition();

protected:
    // Shows a menu at the client point and returns the chosen command (0 for none).
    virtual int TrackMenu(const std::vector<kvrgraph::MenuEntry>& entries, int x, int y);
    // OK/Cancel question before a graphic is deleted; true for OK.
    virtual bool ConfirmDelete(const CGraphic& g);

private:
    void OnMouse(unsigned msg, int x, int y);
    void OnRightButton(int x, int y);
    void Hover(int x, int y);
    PlotTransform Transform() const;
    void OnKey(unsigned key, bool control);
    void DrawHRuler(CDc& dc);
    void DrawVRuler(CDc& dc);
    void ChooseColour(COLORREF& c);

    kvrgraph::GraphView view_;
    GraphStyle style_;
    std::vector<CGraphic*> graphics_;
    std::set<const CGraphic*> borrowed_;  // graphics of another window (CopyFrom)
    int tool_ = kvrgraph::ToolPan;
    int drag_ = 0;
    int downX_ = 0, downY_ = 0, cornerX_ = 0, cornerY_ = 0;
    int anchorX_ = 0, anchorY_ = 0;
    bool fitPending_ = false;
    std::string hoverText_;
    std::unique_ptr<class CLittleWin> popup_;
};
