/*
 * Runs the dialog that edits a graph window's settings, with GfiSettings as the carrier between
 * window, controls and file. At WM_INITDIALOG the window's values are copied into a record and
 * shown by WriteControls; Apply reads the controls back and hands them to the window. Load and
 * Save exchange the same record between the controls and a .gfi file, so a loaded file reaches the
 * window only through Apply. Control ids and their order must agree between the template, the
 * reading and writing code and CheckBoxBit.
 */
#include "graphics/graphsettings.h"

#include "framework/hfile.h"
#include "graphics/colours.h"
#include "graphics/graphmath.h"
#include "graphics/graphwin.h"

using namespace kvrgraph;

namespace {

// The order is shared by the template captions and the colour arrays of ReadControls and
// WriteControls: axes, major, middle and minor grid, background, ruler text, ruler background.
const int colourIds[7] = {501, 502, 503, 504, 505, 506, 507};

// Runs for each dialog built; the lookup keeps the template from being added twice.
void addSettingsTemplate()
{
    using C = kvr::DlgCtl;
    if (kvr::findDialogTemplate("EditCCGraphSettings"))
        return;
    kvr::DlgTemplate t{"EditCCGraphSettings", "Impostazioni foglio grafico", 8, 300, 230, {}};
    // Entry i labels box 101 + i and must match CheckBoxBit(i): "Zoom Finestra" is entry 8, box
    // 109. A caption moved alone would name another flag.
    const char* boxes[CheckBoxCount] = {"Griglia", "Assi", "Righello orizzontale", "Righello verticale",
                                        "Pan direzione X", "Pan direzione Y", "Zoom direzione X",
                                        "Zoom direzione Y", "Zoom Finestra", "Menù flottante", "Consenti Edit",
                                        "Consenti modifica colori", "Consenti Delete"};
    for (int i = 0; i < CheckBoxCount; ++i)
        t.items.push_back({101 + i, C::CheckBox, boxes[i], 6, 6 + 12 * i, 110, 10, WS_TABSTOP});
    const char* labels[4] = {"Distanza minima tacche", "Distanza minima line griglia", "Dimensione (in pixel)",
                             "n° cifre da rappresentare"};
    // Each row pairs a value for x or the horizontal ruler (301 + r) with one for y or the
    // vertical ruler (401 + r); row 2 gives 303 and 403.
    for (int r = 0; r < 4; ++r) {
        t.items.push_back({0, C::Static, labels[r], 124, 8 + 14 * r, 100, 10, 0});
        t.items.push_back({301 + r, C::Edit, "", 226, 6 + 14 * r, 30, 12, WS_BORDER | WS_TABSTOP});
        t.items.push_back({401 + r, C::Edit, "", 262, 6 + 14 * r, 30, 12, WS_BORDER | WS_TABSTOP});
    }
    t.items.push_back({0, C::Static, "Dimensione Font", 124, 64, 100, 10, 0});
    // Continues the 14-unit row spacing, but one font size serves both rulers, so there is no 405.
    t.items.push_back({305, C::Edit, "", 226, 62, 30, 12, WS_BORDER | WS_TABSTOP});
    t.items.push_back({0, C::Static, "Snap", 124, 78, 100, 10, 0});
    t.items.push_back({250, C::Edit, "", 226, 76, 30, 12, WS_BORDER | WS_TABSTOP});
    const char* colours[7] = {" Assi", " Grid (maior tick)", " Grid (middle tick)", " Grid (minor tick)",
                              " Sfondo finestra", " Testo Righello", " Sfondo Righello"};
    // The colour fields: buttons showing their colour as background, clicked to choose it.
    for (int i = 0; i < 7; ++i)
        t.items.push_back({colourIds[i], C::Button, colours[i], 124, 96 + 12 * i, 100, 10, 0});
    t.items.push_back({3, C::Button, "Load...", 6, 200, 50, 14, WS_TABSTOP});
    t.items.push_back({4, C::Button, "Save...", 60, 200, 50, 14, WS_TABSTOP});
    t.items.push_back({2, C::Button, "Annulla", 130, 200, 50, 14, WS_TABSTOP});
    // The default button applies and leaves the dialog open; OK, with id 5, applies and closes.
    t.items.push_back({1, C::DefButton, "Applica", 186, 200, 50, 14, WS_TABSTOP});
    t.items.push_back({5, C::Button, "OK", 242, 200, 50, 14, WS_TABSTOP});
    kvr::addDialogTemplate(t);
}

// The help shown by F1 on each control.
const struct {
    int id;
    const char* text;
} helpTexts[] = {
    {101, "Visualizzazione della griglia ON/Off"},
    {102, "Visualizzazione degli assi ON/Off"},
    {103, "Visualizzazione del righello orizzontale ON/Off"},
    {104, "Visualizzazione del righello verticale ON/Off"},
    {105, "Abilitazione al PAN secondo X"},
    {106, "Abilitazione al PAN secondo Y"},
    {107, "Abilitazione allo ZOOM secondo X"},
    {108, "Abilitazione allo ZOOM secondo Y"},
    {109, "Abilitazione della funzionalità di ZOOM FINESTRA"},
    {110, "Abilitazione della funzionalità menù flottante"},
    {111, "Abilitazione della funzionalità di EDIT"},
    {112, "Abilitazione Alla modifica dei colori tramite menù flottante"},
    {113, "Abilitazione della funzionalità di CANCELLAZIONE"},
    {301, "Distanza minima consentita fra le tacche del righello orizzontale"},
    {401, "Distanza minima consentita fra le tacche del righello verticale"},
    {302, "Distanza minima consentita fra due linee orizzontali della griglia"},
    {402, "Distanza minima consentita fra due linee verticali della griglia"},
    {303, "Altezza (in pixel) del righello orizzontale"},
    {403, "Larghezza (in pixel) del righello verticale"},
    {304, "nà di cifre (Punto_old decimale compreso) che saranno rappresentate nel righello orizzontale"},
    {404, "nà di cifre (Punto decimale compreso) che saranno rappresentate nel righello verticale"},
    {305, "Dimensione (punti) del font che verrà usato nei righelli"},
    {250, "Valore dello snap durante il pan."},
    {3, "Lettura della configurazione da disco"},
    {4, "Scrittura della configurazione su disco"},
    {2, "Non applica le impostazioni alla finestra grafica ed esce"},
    {1, "Applica le impostazioni alla finestra grafica"},
    {5, "Applica le impostazioni alla finestra grafica ed esce"},
};

} // namespace

// A null file name becomes an empty one, which makes Load and Save ask for a path. permissions_
// holds the effective value, so 0 has already become the default and WndProc can test its bits
// directly.
EditSettingsDlg::EditSettingsDlg(CCGraphWin* window, int permissions, const char* fileName)
    : window_(window), fileName_(fileName ? fileName : ""), permissions_(EffectivePermissions(permissions))
{
    addSettingsTemplate();
    ResourceName("EditCCGraphSettings");
    for (const auto& h : helpTexts)
        SetContextHelp(h.id, CString(h.text));
}

// Collects what the controls show, applied or not, and does no range check on the numbers.
GfiSettings EditSettingsDlg::ReadControls() const
{
    GfiSettings g;
    bool checked[CheckBoxCount];
    for (int i = 0; i < CheckBoxCount; ++i)
        checked[i] = SendItemMessage(101 + i, BM_GETCHECK, 0, 0) == BST_CHECKED;
    // The ownership bit has no check box, so it is taken from the window; without a window it
    // stays clear.
    g.flags = FlagsFromChecks(checked, window_ ? window_->GetFlags() : 0);
    // Zeroed so that a field whose colour is not filled in counts as black.
    COLORREF c[7] = {};
    for (int i = 0; i < 7; ++i)
        GetCtrlBkColor(colourIds[i], &c[i]);
    g.axes = c[0];
    g.majorGrid = c[1];
    g.middleGrid = c[2];
    g.minorGrid = c[3];
    g.background = c[4];
    g.rulerText = c[5];
    g.rulerBk = c[6];
    g.snap = GetItemInt(250);
    g.minTickX = GetItemInt(301);
    g.minTickY = GetItemInt(401);
    g.minGridX = GetItemInt(302);
    g.minGridY = GetItemInt(402);
    g.hRulerHeight = GetItemInt(303);
    g.vRulerWidth = GetItemInt(403);
    g.digitsX = GetItemInt(304);
    g.digitsY = GetItemInt(404);
    g.fontSize = GetItemInt(305);
    return g;
}

// Changes the controls alone, and the window keeps its settings until Apply. An ownership bit in g
// is not shown and so has no effect.
void EditSettingsDlg::WriteControls(const GfiSettings& g)
{
    for (int i = 0; i < CheckBoxCount; ++i)
        SendItemMessage(101 + i, BM_SETCHECK, CheckedFromFlags(g.flags, i) ? BST_CHECKED : BST_UNCHECKED, 0);
    const COLORREF c[7] = {g.axes, g.majorGrid, g.middleGrid, g.minorGrid, g.background, g.rulerText, g.rulerBk};
    for (int i = 0; i < 7; ++i)
        SetCtrlColors(colourIds[i], 0, c[i]);
    SetItemInt(g.snap, 250);
    SetItemInt(g.minTickX, 301);
    SetItemInt(g.minTickY, 401);
    SetItemInt(g.minGridX, 302);
    SetItemInt(g.minGridY, 402);
    SetItemInt(g.hRulerHeight, 303);
    SetItemInt(g.vRulerWidth, 403);
    SetItemInt(g.digitsX, 304);
    SetItemInt(g.digitsY, 404);
    SetItemInt(g.fontSize, 305);
}

// The snap edit, the colour fields and buttons 1, 2 and 5 are not in the list, so they are left as
// created; clicks on colour fields are checked in WndProc instead.
void EditSettingsDlg::EnableControls()
{
    const int ids[] = {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 301, 302, 303,
                       304, 305, 401, 402, 403, 404, 3, 4};
    for (int id : ids)
        kvr::enableWindow(GetItem(id), ControlEnabled(permissions_, id));
}

// The codes given to SetColour, SetRulerBkColour and SetElementSize must be the ones read at
// WM_INITDIALOG, or opening the dialog and applying it would move values between elements.
void EditSettingsDlg::Apply()
{
    if (!window_)
        return;
    const GfiSettings g = ReadControls();
    window_->SetFlags(g.flags);
    window_->SetColour(512, g.axes);
    window_->SetColour(0x4000, g.majorGrid);
    window_->SetColour(0x5000, g.middleGrid);
    window_->SetColour(0x6000, g.minorGrid);
    window_->SetBkColor(g.background);
    window_->SetColour(3, g.rulerText);
    window_->SetRulerBkColour(3, g.rulerBk);
    window_->SetSnap(g.snap);
    window_->SetElementSize(0x7000, g.minTickX);
    window_->SetElementSize(0x8000, g.minTickY);
    window_->Style().minGridX = g.minGridX;
    window_->Style().minGridY = g.minGridY;
    window_->SetElementSize(1, g.hRulerHeight);
    window_->SetElementSize(2, g.vRulerWidth);
    // The casts keep 8 bits, so digits and font size must lie in -128 to 127 to arrive unchanged.
    window_->Style().digitsX = static_cast<int8_t>(g.digitsX);
    window_->Style().digitsY = static_cast<int8_t>(g.digitsY);
    window_->Style().fontSize = static_cast<int8_t>(g.fontSize);
    // Needed after the direct writes to Style(), which are plain assignments, to have the new
    // values drawn.
    window_->Invalidate();
}

// A file name with a title is read without asking. One that names just a folder has an empty title
// and only sets where the file dialog starts.
bool EditSettingsDlg::LoadFile()
{
    CString path = fileName_;
    if (ExtractFileTitle(fileName_).GetLength() == 0)
        path = OpenFileDialog(this, "Impostazioni foglio *.gfi|*.gfi|", "Impostazioni Foglio Grafico",
                              fileName_.GetLength() ? ExtractFileDir(fileName_).c_str() : nullptr);
    if (path.GetLength() == 0)
        return false;
    std::string bytes;
    GfiSettings g;
    // The bytes are decoded into a local record, so an unreadable or short file leaves the
    // controls as they were.
    if (!ReadWhole(path.c_str(), bytes) || !g.Decode(bytes)) {
        kvr::showMessage(kvr::MessageError, "ERRORE",
                         (std::string("File impostazioni non valido: ") + path.c_str()).c_str());
        return false;
    }
    WriteControls(g);
    // The fields show their colour as background, so the dialog is repainted to bring the loaded
    // ones up.
    Invalidate();
    return true;
}

// Writes the controls as they stand, including edits not yet applied. A cancelled file dialog
// gives false without a message, a failed write gives false with one.
bool EditSettingsDlg::SaveFile()
{
    std::string path;
    if (ExtractFileTitle(fileName_).GetLength() > 0) {
        path = fileName_.c_str();
    } else {
        const CString chosen = SaveFileDialog(this, "Impostazioni foglio *.gfi|*.gfi|", "Salva impostazioni correnti",
                                              fileName_.GetLength() ? ExtractFileDir(fileName_).c_str() : nullptr);
        if (chosen.GetLength() == 0)
            return false;
        // The chosen name is rebuilt so that it ends in .gfi. No separator is added between the
        // parts, so the directory has to end with its own. A name given to the constructor is used
        // unchanged.
        path = std::string(ExtractFileDir(chosen).c_str()) + ExtractFileTitle(chosen).c_str() + ".gfi";
    }
    if (!WriteWhole(path, ReadControls().Encode())) {
        kvr::showMessage(kvr::MessageError, "ERRORE", ("Impossibile scrivere il file " + path).c_str());
        return false;
    }
    return true;
}

int EditSettingsDlg::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    // The base class gets each message first, and one it handles goes no further.
    if (CDialog::WndProc(msg, wParam, lParam))
        return 1;
    // The reverse of Apply. Without a window this is skipped, so the controls are neither filled
    // nor enabled by permission.
    if (msg == WM_INITDIALOG && window_) {
        GfiSettings g;
        g.flags = window_->GetFlags();
        g.axes = window_->GetColour(512);
        g.majorGrid = window_->GetColour(0x4000);
        g.middleGrid = window_->GetColour(0x5000);
        g.minorGrid = window_->GetColour(0x6000);
        g.background = window_->GetBkColor();
        g.rulerText = window_->GetColour(3);
        g.rulerBk = window_->GetRulerBkColour(3);
        g.snap = window_->GetSnap();
        g.minTickX = window_->GetElementSize(0x7000);
        g.minTickY = window_->GetElementSize(0x8000);
        g.minGridX = window_->Style().minGridX;
        g.minGridY = window_->Style().minGridY;
        g.hRulerHeight = window_->GetElementSize(1);
        g.vRulerWidth = window_->GetElementSize(2);
        g.digitsX = window_->Style().digitsX;
        g.digitsY = window_->Style().digitsY;
        g.fontSize = window_->Style().fontSize;
        WriteControls(g);
        EnableControls();
        return 0;
    }
    if (msg != WM_COMMAND)
        return 0;
    const int id = int(LOWORD(wParam));
    switch (id) {
    case 1: Apply(); break;
    // Apply reads the controls, so it has to run before the dialog is ended.
    case 5: Apply(); End(1); break;
    case 2: End(0); break;
    // The same permissions as in ControlEnabled, where 0x20000 is extra & 2 and 0x40000 is extra &
    // 4. Testing them here too stops a command that arrives while its button is disabled.
    case 3: if (permissions_ & 0x20000) LoadFile(); break;
    case 4: if (permissions_ & 0x40000) SaveFile(); break;
    default:
        // EnableControls leaves the colour fields alone, so this bit is what bars a change. The
        // field's background is both the starting colour and the only place the new one is kept
        // until ReadControls.
        if (id >= 501 && id <= 507 && (permissions_ & 0x10000)) {
            COLORREF c = 0;
            GetCtrlBkColor(id, &c);
            SetCtrlColors(id, 0, ChooseRgbColor(this, c));
            Invalidate();
        }
        break;
    }
    return 0;
}

// Gives 1 only when the dialog was closed with OK. "Applica" followed by "Annulla" gives 0
// although the window has already changed, so 0 does not mean that nothing was altered.
int EditGraphSettings(CCGraphWin* window, CWin* parent, int permissions, const char* fileName)
{
    EditSettingsDlg d(window, permissions, fileName);
    return d.ModalRun(parent) == 1 ? 1 : 0;
}
