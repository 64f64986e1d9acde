#pragma once
// Two small windows: CMovableWin, a child window the user drags with the left button, and
// CLittleWin, the pale yellow pop-up that shows a short multi-line text near a point.
//
// The pop-up's text has a small layout language:
// - a text that begins with TAB starts with a tab-stop header: each TAB followed by
//   decimal digits gives the next stop (pixels from the left edge); the rest of that first
//   line is ignored;
// - LF ends a line; a line that begins with "&" is a command, not drawn: "&V" (or "&v")
//   followed by x, f1, f2 draws a vertical rule at x from f1 to f2 line heights below the
//   line's top; a command line takes no height;
// - BS ends a line and draws a horizontal separator on an empty line of its own;
// - "k" ends a line the same way, the separator over half of the next line;
// - TAB moves to the next stop of the line (or by the segment's width when none is left).

#include "framework/cstring.h"
#include "windows/cwin.h"

#include <functional>
#include <string>
#include <vector>

class CMovableWin : public CWin {
public:
    CMovableWin();
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    int Create() override;
    void EnableMove() { moveEnabled_ = true; }
    void DisableMove() { moveEnabled_ = false; }
    bool CanMove() const { return moveEnabled_; }
    bool IsDragging() const { return dragging_; }

private:
    bool moveEnabled_ = false;
    bool dragging_ = false;
    int dragOffsetX_ = 0, dragOffsetY_ = 0;
    POINT dragPoint_{0, 0};
};

namespace kvr {

// One drawing step of a pop-up text.
struct LittleTextOp {
    enum Kind { Text, HLine, VLine } kind;
    int x, y, x2, y2;
    std::string text;
};
struct LittleLayout {
    std::vector<LittleTextOp> ops;
    int width = 0;   // the content's size
    int height = 0;
};
// The width and height of a segment of text.
using TextMeasure = std::function<void(const std::string& text, int& width, int& height)>;
// Lays the text out from x 4, y 1 in a pop-up of the given width.
LittleLayout layoutLittleText(const std::string& text, int popupWidth, const TextMeasure& measure);

} // namespace kvr

class CLittleWin : public CWin {
public:
    CLittleWin();
    ~CLittleWin() override;
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    int Create() override;

    bool IsShown() const { return shown_; }
    CString GetText() const { return text_; }
    void SetOffsetX(int x) { offsetX_ = x; }
    void SetOffsetY(int y) { offsetY_ = y; }
    int SetText(const char* text);
    void MoveTo(int x, int y);
    void ShowAt(const char* text, int x, int y);
    void ShowTextAt(const char* text, int x, int y);
    void Hide();
    int GetPopupWidth() const { return popupWidth_; }
    int GetPopupHeight() const { return popupHeight_; }

    // Where a w x h pop-up shown at (x, y) goes on a desktop whose right and bottom edges
    // are R and B.
    static POINT Place(int x, int y, int w, int h, int R, int B, int offsetX, int offsetY);
    // The layout of a text in the pop-up's font.
    static kvr::LittleLayout Layout(const std::string& text, int popupWidth);

private:
    void Measure();

    int popupWidth_ = 100;
    int popupHeight_ = 16;
    int offsetX_ = 10;
    int offsetY_ = 10;
    bool shown_ = false;
    CString text_;
};
