#include "graphics/colours.h"

namespace {

void addRgbTemplate()
{
    using C = kvr::DlgCtl;
    if (kvr::findDialogTemplate("KVR_RGBCOLORDLG"))
        return;
    kvr::addDialogTemplate({"KVR_RGBCOLORDLG", "Impostazione colori RGB", 8, 453, 98,
                            {{1001, C::Edit, "255", 4, 6, 20, 12, WS_BORDER | WS_TABSTOP},
                             {1002, C::Edit, "255", 4, 26, 20, 12, WS_BORDER | WS_TABSTOP},
                             {1003, C::Edit, "255", 4, 46, 20, 12, WS_BORDER | WS_TABSTOP},
                             {0, C::Static, "R", 28, 8, 8, 8, 0},
                             {0, C::Static, "G", 28, 29, 8, 8, 0},
                             {0, C::Static, "B", 29, 48, 8, 8, 0},
                             {IDOK, C::DefButton, "OK", 336, 72, 48, 14, WS_TABSTOP},
                             {IDCANCEL, C::Button, "Cancel", 392, 72, 44, 14, WS_TABSTOP}}});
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

int RgbColorDialog::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (CDialog::WndProc(msg, wParam, lParam))
        return 1;
    if (msg == WM_INITDIALOG) {
        SetItemInt(GetRValue(colour_), 1001);
        SetItemInt(GetGValue(colour_), 1002);
        SetItemInt(GetBValue(colour_), 1003);
    } else if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) {
        colour_ = ColourFromEdits();
        End(1);
    } else if (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        End(0);
    }
    return 0;
}

COLORREF ChooseRgbColor(CWin* owner, COLORREF initial)
{
    RgbColorDialog d;
    d.SetColor(initial);
    return d.ModalRun(owner) == 1 ? d.GetColor() : initial;
}
