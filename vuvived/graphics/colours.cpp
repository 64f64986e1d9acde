/*
 * Implements two modal colour pickers and the colour arithmetic they share. Each picker registers
 * its dialog template in its constructor, takes a start colour, runs modally, and gives its result
 * through GetColor once ModalRun has returned 1. In the RGB picker the three edits hold the
 * working colour: a slider writes its edit, and the preview, the listener and the final result
 * take the colour computed from the edits. In the grid picker a cell's control id is also its
 * palette number, so one rule both paints the cells and decodes a click.
 */
#include "graphics/colours.h"

#include "windows/cdc.h"
#include "windows/winwidget.h"

namespace {

void addRgbTemplate()
{
    using C = kvr::DlgCtl;
    // The constructor runs for each dialog object, so an already registered template is left
    // alone.
    if (kvr::findDialogTemplate("KVR_RGBCOLORDLG"))
        return;
    // Slider 101 + i belongs to edit 1001 + i; RgbColorDialog::WndProc relies on this distance of
    // 900.
    kvr::addDialogTemplate({"KVR_RGBCOLORDLG", "Impostazione colori RGB", 8, 453, 98,
                            {{101, C::TrackBar, "", 39, 2, 408, 20, WS_TABSTOP},
                             {102, C::TrackBar, "", 39, 22, 408, 20, WS_TABSTOP},
                             {103, C::TrackBar, "", 39, 42, 408, 20, WS_TABSTOP},
                             {1001, C::Edit, "255", 4, 6, 20, 12, WS_BORDER | WS_TABSTOP},
                             {1002, C::Edit, "255", 4, 26, 20, 12, WS_BORDER | WS_TABSTOP},
                             {1003, C::Edit, "255", 4, 46, 20, 12, WS_BORDER | WS_TABSTOP},
                             {0, C::Static, "R", 28, 8, 8, 8, 0},
                             {0, C::Static, "G", 28, 29, 8, 8, 0},
                             {0, C::Static, "B", 29, 48, 8, 8, 0},
                             {IDOK, C::DefButton, "OK", 336, 72, 48, 14, WS_TABSTOP},
                             {IDCANCEL, C::Button, "Cancel", 392, 72, 44, 14, WS_TABSTOP}}});
}

void addFastColorTemplate()
{
    if (kvr::findDialogTemplate("SELECTCOLORONE"))
        return;
    kvr::DlgTemplate t{"SELECTCOLORONE", "Select color (Esc to cancel, enter to RGB color Dlg)", 8, 216, 132, {}};
    // The id is 100 * column + row, both counted from 1: column 3, row 2 gets id 302 at x 24, y
    // 10. SS_NOTIFY is needed for a static control to report clicks.
    for (int c = 1; c <= 18; ++c)
        for (int r = 1; r <= 12; ++r)
            t.items.push_back({100 * c + r, kvr::DlgCtl::Static, "", 12 * (c - 1), 10 * (r - 1), 12, 10, SS_NOTIFY});
    for (int id = 2001; id <= 2018; ++id)
        t.items.push_back({id, kvr::DlgCtl::Static, "", 12 * (id - 2001), 122, 12, 10, SS_NOTIFY});
    kvr::addDialogTemplate(t);
}

// Tells cells from other command ids: 713 splits into column 7 and row 13 and is refused, while
// 2001 fails the column test but falls in the grey range.
bool isFastColorCell(int id)
{
    const int c = id / 100, r = id % 100;
    return (c >= 1 && c <= 18 && r >= 1 && r <= 12) || (id >= 2001 && id <= 2018);
}

} // namespace

COLORREF FastColorOfCell(int n)
{
    int base = 0, blueLow = 0, blueHigh = 0;
    if (n >= 101 && n <= 699) {
        base = 101, blueLow = 0, blueHigh = 153;
    } else if (n >= 700 && n <= 1299) {
        base = 701, blueLow = 51, blueHigh = 204;
    } else if (n >= 1300 && n <= 1899) {
        base = 1301, blueLow = 102, blueHigh = 255;
    } else if (n >= 2001 && n <= 2099) {
        const int g = 15 * (n - 2001);
        return RgbFromComponents(g, g, g);
    } else {
        return 0;
    }
    // Example: n = 908 has base 701, so 207 remains, a = 2 and b = 7. As b is at least 6, blue
    // becomes 204 and b drops to 1, which gives red 102, green 51, blue 204.
    const int a = (n - base) / 100;
    int b = (n - base) % 100;
    int blue = blueLow;
    if (b >= 6) {
        blue = blueHigh;
        b -= 6;
    }
    return RgbFromComponents(51 * a, 51 * b, blue);
}

COLORREF RgbFromComponents(int r, int g, int b)
{
    // The masks stop a component from spilling into its neighbour: 300 counts as 44 and -1 as 255.
    return static_cast<COLORREF>((r & 0xFF) + 256 * (g & 0xFF) + 65536 * (b & 0xFF));
}

RgbColorDialog::RgbColorDialog()
{
    addRgbTemplate();
    ResourceName("KVR_RGBCOLORDLG");
}

COLORREF RgbColorDialog::ColourFromEdits() const
{
    return RgbFromComponents(GetItemInt(1001), GetItemInt(1002), GetItemInt(1003));
}

int RectColorWin::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (CWin::WndProc(msg, wParam, lParam))
        return 1;
    if (msg == WM_PAINT) {
        CDc dc;
        if (dc.BeginPaint(GetHWND())) {
            const RECT r = kvr::getClientRect(GetHWND());
            dc.FillRect(r, colour_);
            dc.EndPaint(GetHWND());
            painted_ = colour_;
            ++paints_;
        }
    }
    return 0;
}

void RectColorWin::ShowColor(COLORREF c)
{
    // Stored before the widget lookup, so the colour is kept for a later paint even when there is
    // no widget to repaint.
    colour_ = c;
    if (kvr::WinWidget* w = kvr::WinWidget::from(GetHWND()))
        w->repaint();
}

int RgbColorDialog::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (CDialog::WndProc(msg, wParam, lParam))
        return 1;
    if (msg == WM_INITDIALOG) {
        preview_.SetParent(this);
        preview_.SetStyle(WS_CHILD | WS_VISIBLE);
        preview_.SetExStyle(WS_EX_STATICEDGE);
        preview_.SetPosSize(10, 110, 480, 40);
        preview_.Create();
        // The edits are filled before the loop below, which reads each one back to place its
        // slider. The range also goes first, because a position beyond the slider's current range
        // would be clamped.
        SetItemInt(GetRValue(colour_), 1001);
        SetItemInt(GetGValue(colour_), 1002);
        SetItemInt(GetBValue(colour_), 1003);
        preview_.SetColor(colour_);
        for (int i = 0; i < 3; ++i) {
            SendItemMessage(101 + i, TBM_SETRANGE, 1, MAKELPARAM(0, 255));
            SendItemMessage(101 + i, TBM_SETPOS, 1, GetItemInt(1001 + i));
        }
    } else if (msg == WM_HSCROLL) {
        const int t = kvr::getDlgCtrlID(reinterpret_cast<HWND>(lParam));
        if (t < 101 || t > 103)
            return 0;
        lastSlider_ = t;
        lastPos_ = static_cast<int>(SendItemMessage(t, TBM_GETPOS, 0, 0));
        // The edit must be written before ColourFromEdits runs, or the preview and the listener
        // would get the previous value. colour_ stays as it was until OK, so Cancel discards the
        // movements.
        SetItemInt(lastPos_, t + 900);
        const COLORREF c = ColourFromEdits();
        preview_.ShowColor(c);
        OnColorChange(c);
        if (listener_)
            listener_->Notify(1000, c, 0);
    } else if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) {
        colour_ = ColourFromEdits();
        End(1);
    } else if (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        End(0);
    }
    return 0;
}

FastColor::FastColor()
{
    addFastColorTemplate();
    ResourceName("SELECTCOLORONE");
}

void FastColor::Store(COLORREF c)
{
    colour_ = c;
    red_ = GetRValue(c);
    green_ = GetGValue(c);
    blue_ = GetBValue(c);
}

int FastColor::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (CDialog::WndProc(msg, wParam, lParam))
        return 1;
    if (msg == WM_INITDIALOG) {
        for (int c = 1; c <= 18; ++c)
            for (int r = 1; r <= 12; ++r)
                SetCtrlBkColor(100 * c + r, FastColorOfCell(100 * c + r), false);
        for (int id = 2001; id <= 2018; ++id)
            SetCtrlBkColor(id, FastColorOfCell(id), false);
    } else if (msg == WM_COMMAND) {
        const int id = static_cast<int>(LOWORD(wParam));
        if (id == IDCANCEL) {
            End(0);
        } else if (id == IDOK) {
            // A cancelled RGB dialog gives colour_ back, so the grid then closes with 1 and the
            // colour it already had.
            Store(ChooseRgbColor(this, colour_));
            End(1);
        } else if (HIWORD(wParam) == STN_CLICKED && isFastColorCell(id)) {
            // Only a click on a cell chooses: any other command (a double-click notification,
            // the WM_COMMAND (0, 0) that closes a help popup) would otherwise end the dialog
            // with black as if the user had picked it.
            Store(FastColorOfCell(id));
            End(1);
        }
    }
    return 0;
}

COLORREF ChooseFastColor(CWin* owner, COLORREF initial)
{
    FastColor d;
    d.SetColor(initial);
    // A result other than 1 yields the initial colour, whatever the dialog holds by then.
    return d.ModalRun(owner) == 1 ? d.GetColor() : initial;
}

COLORREF ChooseRgbColor(CWin* owner, COLORREF initial)
{
    RgbColorDialog d;
    d.SetColor(initial);
    return d.ModalRun(owner) == 1 ? d.GetColor() : initial;
}
