#pragma once
// Colour choice: the RGB dialog (red, green and blue typed as decimal numbers, each taken
// modulo 256) and the palette rule of the quick colour grid.

#include "windows/cdialog.h"

// Cell n of the palette: 101..699 blue 0 (153 for rows 7..12), 701..1299 blue 51 (204),
// 1301..1899 blue 102 (255); red 51 a, green 51 b from (n - first) = 100 a + b; greys
// 2001..2099 at 15 (n - 2001); any other cell black.
COLORREF FastColorOfCell(int n);
// R + 256 G + 65536 B, each component modulo 256 (a negative one as its low byte).
COLORREF RgbFromComponents(int r, int g, int b);

// The preview of a colour: a child window filled with it.
class RectColorWin : public CWin {
public:
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    void SetColor(COLORREF c) { colour_ = c; }
    COLORREF GetColor() const { return colour_; }
    // Stores the colour and repaints at once.
    void ShowColor(COLORREF c);
    // The colour of the last paint and the number of paints.
    COLORREF PaintedColor() const { return painted_; }
    int PaintCount() const { return paints_; }

private:
    COLORREF colour_ = 0;
    COLORREF painted_ = 0;
    int paints_ = 0;
};

// Three sliders (ids 101..103) and three edits (1001..1003) for red, green and blue, with
// a live preview; a slider moved writes its edit, shows the colour and tells the listener
// (Notify 1000, colour, 0).
class RgbColorDialog : public CDialog {
public:
    RgbColorDialog();
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    void SetColor(COLORREF c) { colour_ = c; }
    COLORREF GetColor() const { return colour_; }
    void SetListener(CObj* listener) { listener_ = listener; }
    const RectColorWin& Preview() const { return preview_; }
    // Called at every slider movement; nothing by default.
    virtual void OnColorChange(COLORREF) {}

private:
    COLORREF ColourFromEdits() const;
    RectColorWin preview_;
    COLORREF colour_ = 0;
    CObj* listener_ = nullptr;
    int lastPos_ = 0;
    int lastSlider_ = 0;
};

// The quick colour grid: 216 cells and 18 greys (clickable statics), Enter opens the RGB
// dialog on the current colour, Esc cancels.
class FastColor : public CDialog {
public:
    FastColor();
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    void SetColor(COLORREF c) { colour_ = c; }
    COLORREF GetColor() const { return colour_; }

private:
    void Store(COLORREF c);
    COLORREF colour_ = 0;
    int red_ = 0, green_ = 0, blue_ = 0;
};

// The chosen colour when confirmed, the initial one when cancelled.
COLORREF ChooseRgbColor(CWin* owner, COLORREF initial);
// The colour picked on the grid (or through its RGB dialog); the initial one when cancelled.
COLORREF ChooseFastColor(CWin* owner, COLORREF initial);
