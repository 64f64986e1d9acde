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

class RgbColorDialog : public CDialog {
public:
    RgbColorDialog();
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    void SetColor(COLORREF c) { colour_ = c; }
    COLORREF GetColor() const { return colour_; }

private:
    COLORREF ColourFromEdits() const;
    COLORREF colour_ = 0;
};

// The chosen colour when confirmed, the initial one when cancelled.
COLORREF ChooseRgbColor(CWin* owner, COLORREF initial);
