// The dialog templates of the library: control ids, kinds, texts and rectangles in
// dialog units.
#include "windows/cdialog.h"

namespace kvr {

void addLibraryTemplates(std::vector<DlgTemplate>& all)
{
    using C = DlgCtl;
    all.push_back({"MSGBOXDLG", "", 8, 287, 60,
                   {{100, C::CenteredStatic, "", 8, 4, 272, 20, 0},
                    {101, C::Edit, "", 8, 28, 272, 14, WS_BORDER | WS_TABSTOP},
                    {IDOK, C::DefButton, "", 8, 44, 62, 14, WS_TABSTOP},
                    {IDCANCEL, C::Button, "", 220, 44, 60, 14, WS_TABSTOP}}});
    all.push_back({"PROGRESSBARDIALOGKVR", "Operazione in corso...", 9, 349, 25,
                   {{109, C::Static, " Tempo trascorso:", 2, 13, 62, 10, 0},
                    {101, C::CenteredStatic, "00:00", 64, 13, 28, 10, 0},
                    {120, C::Static, " Tempo totale (stimato):", 92, 13, 80, 10, 0},
                    {102, C::CenteredStatic, "00:00", 172, 13, 28, 10, 0},
                    {121, C::Static, " Tempo Restante:", 200, 13, 60, 10, 0},
                    {103, C::CenteredStatic, "00:00", 260, 13, 28, 10, 0},
                    {IDCANCEL, C::Button, "Interrompi", 300, 4, 44, 14, WS_TABSTOP}}});
    all.push_back({"KVRABOUTDLG", "About", 8, 496, 324,
                   {{IDOK, C::DefButton, "&Ok", 456, 8, 36, 14, WS_TABSTOP},
                    {IDCANCEL, C::Button, "&Cancel", 456, 28, 36, 14, WS_TABSTOP},
                    {3, C::Button, "&Save", 456, 48, 36, 14, WS_TABSTOP},
                    {4, C::Button, "&Font...", 456, 114, 36, 14, WS_TABSTOP},
                    {200, C::OwnerDraw, "", 459, 68, 28, 32, WS_DISABLED}}});
    // The reference-system dialog: input fields, apply buttons and output fields, in
    // columns X, Y, Z. Everything lies right of the system's picture, the child window the
    // dialog places at 10, 10 with 100 x 100 pixels (about 73 x 62 dialog units), and the
    // output fields hold a value of five significant digits with its exponent
    // ("-1.2346e+06").
    DlgTemplate sys{"EDITCSYS3DDLG", "Sistema di riferimento", 8, 372, 204, {}};
    const char* columns[3] = {"X", "Y", "Z"};
    for (int k = 0; k < 3; ++k)
        sys.items.push_back({0, C::CenteredStatic, columns[k], 154 + 56 * k, 3, 52, 9, 0});
    const char* rows[4] = {"Origine", "Punto asse x", "Punto piano xy", "Rotazioni (gradi)"};
    for (int r = 0; r < 4; ++r) {
        sys.items.push_back({0, C::Static, rows[r], 80, 16 + 18 * r, 70, 10, 0});
        for (int k = 0; k < 3; ++k)
            sys.items.push_back({1001 + 100 * r + k, C::Edit, "", 154 + 56 * k, 14 + 18 * r, 52, 12,
                                 WS_BORDER | WS_TABSTOP});
        sys.items.push_back({501 + r, C::Button, "Applica", 324, 14 + 18 * r, 40, 12, WS_TABSTOP});
    }
    const char* outputs[5] = {"Origine", "Asse x", "Asse y", "Asse z", "Rotazioni (gradi)"};
    for (int r = 0; r < 5; ++r) {
        sys.items.push_back({0, C::Static, outputs[r], 80, 96 + 16 * r, 70, 10, 0});
        for (int k = 0; k < 3; ++k)
            sys.items.push_back({2001 + 100 * r + k, C::Static, "", 154 + 56 * k, 96 + 16 * r, 52, 10, 0});
    }
    sys.items.push_back({IDOK, C::DefButton, "OK", 254, 182, 50, 14, WS_TABSTOP});
    sys.items.push_back({IDCANCEL, C::Button, "Annulla", 314, 182, 50, 14, WS_TABSTOP});
    all.push_back(sys);
}

} // namespace kvr
