#include "documents/dokpdialogs.h"

#include "windows/cdc.h"
#include "windows/kernel.h"
#include "windows/winwidget.h"

#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <charconv>
#include <new>
#include <cstdlib>
#include <cstring>
#include <string>

// The part of an edit's text that a dialog reads a number from: its first 39 characters.
std::string dokp::itemNumberText(const char* text)
{
    return text ? std::string(text, ::strnlen(text, 39)) : std::string();
}

// Centimetres typed in an edit, as 0.1 mm. Two guards mend wrong results of reading the
// text with strtod: a decimal comma, as an Italian operator writes it, would stop the
// number there ("2,5" silently read as 2 cm), so it is read as a point; a length beyond
// 10 m either way (or not a number) reads as 0 like an edit without a number. Without that
// limit the typed length would be input handled unsafely: lengths of tens of kilometres
// overflow the int sums of a page's lengths that the page settings and the layout make
// (undefined behaviour, a page placed at wrapped positions). The document's file holds
// lengths within the same limit, so a page set here can also be loaded back.
int dokp::cmToTenths(const char* text)
{
    std::string s = dokp::itemNumberText(text);
    for (char& c : s)
        if (c == ',')
            c = '.';
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    if (i < s.size() && s[i] == '+')
        ++i;
    double v = 0;
    const auto r = std::from_chars(s.data() + i, s.data() + s.size(), v);
    if (r.ec != std::errc() || !(v == v))
        return 0;
    // Extended precision, so that "29.7" gives 2969 as the product lies just below 2970.
    const long double t = static_cast<long double>(v) * 100;
    if (t > dokp::MaxPageLength || t < -dokp::MaxPageLength)
        return 0;
    return static_cast<int>(t);
}

std::string dokp::tenthsToCm(int tenths)
{
    char b[64];
    const auto r = std::to_chars(b, b + sizeof b, tenths * 0.01, std::chars_format::general, 5);
    return std::string(b, r.ptr);
}

// ---- page settings ----

const char* const DokpEditPageSettingsDlgkvr::Formats[7] = {
    "personalizzate",
    "A4 Verticale (21 x 29.7 cm)",
    "A4 Orizzontale (29.7 x 21 cm)",
    "A5 Verticale (14.8 x 21.0 cm)",
    "A5 Orizzontale (21 x 14.8 cm)",
    "A6 Verticale (10.5 x 14.8 cm)",
    "A6 Orizzontale (14.8 x 10.5 cm)",
};
const char* const DokpEditPageSettingsDlgkvr::LogoKinds[3] = {"Img piè pagina a colori", "Stilizzato toni di grigio",
                                                             "Stilizzato B/N"};

void DokpEditPageSettingsDlgkvr::WinPage::SetValues(int w, int h, int l, int r, int t, int b, int g, int hd, int ft)
{
    if (w > 0)
        width = w;
    if (h > 0)
        height = h;
    int* rest[] = {&left, &right, &top, &bottom, &gutter, &header, &footer};
    const int values[] = {l, r, t, b, g, hd, ft};
    for (int i = 0; i < 7; ++i)
        if (values[i] >= 0)
            *rest[i] = values[i];
    Rescale();
}

void DokpEditPageSettingsDlgkvr::WinPage::Rescale()
{
    scale = height >= width ? (cy - 14) / static_cast<double>(height) : (cx - 14) / static_cast<double>(width);
}

namespace {

// The dialog templates of the two dialogs, added to the library's set once.
void addTemplates()
{
    static const bool added = [] {
        using C = kvr::DlgCtl;
        kvr::DlgTemplate page{"DokpSetPageDlg", "Impostazione Pagina", 9, 245, 164, {}};
        auto& p = page.items;
        p.push_back({103, C::GroupBox, "", 1, 2, 105, 90, 0});
        p.push_back({104, C::CenteredStatic, "Margini di stampa", 4, 4, 99, 10, 0});
        struct Row {
            int label, edit, unit;
            const char* text;
            int y;
        };
        static const Row rows[9] = {{106, 203, 105, " Sinistro", 14},    {108, 204, 107, " Destro", 23},
                                    {110, 205, 109, " Superiore", 32},   {113, 206, 112, " Inferiore", 41},
                                    {114, 207, 111, " Rilegatura", 50},  {124, 208, 121, " Intestazione", 59},
                                    {125, 209, 117, " Piè pagina", 68}, {116, 201, 115, " Larghezza", 105},
                                    {119, 202, 118, " Altezza", 114}};
        for (const Row& r : rows) {
            p.push_back({r.label, C::Static, r.text, 4, r.y, 52, 9, 0});
            p.push_back({r.edit, C::Edit, "", 55, r.y, 32, 9, WS_BORDER | WS_TABSTOP | ES_RIGHT});
            p.push_back({r.unit, C::Static, " cm", 87, r.y, 16, 9, 0});
        }
        p.push_back({122, C::ComboBox, "", 4, 77, 99, 60, WS_TABSTOP});
        p.push_back({101, C::GroupBox, "", 1, 93, 105, 46, 0});
        p.push_back({102, C::CenteredStatic, "Dimensioni Pagina", 4, 95, 99, 10, 0});
        p.push_back({210, C::ComboBox, "", 4, 124, 99, 60, WS_TABSTOP});
        p.push_back({123, C::GroupBox, "", 1, 140, 105, 23, 0});
        p.push_back({120, C::CheckBox, "Pagine affiancate", 8, 145, 92, 12, WS_TABSTOP});
        p.push_back({IDCANCEL, C::Button, "Annulla", 129, 146, 29, 12, WS_TABSTOP});
        p.push_back({IDOK, C::DefButton, "OK", 195, 146, 32, 12, WS_TABSTOP});
        kvr::addDialogTemplate(page);

        kvr::DlgTemplate print{"DokpStampaDocDlg", "Stampa Documento", 8, 307, 160, {}};
        print.items = {
            {126, C::GroupBox, "Stampante ", 3, 1, 296, 36, 0},
            {127, C::Static, "Nome", 11, 16, 20, 8, 0},
            {210, C::ComboBox, "", 35, 15, 188, 70, WS_TABSTOP},
            {11, C::Button, "Proprietà", 234, 14, 56, 14, WS_TABSTOP},
            {128, C::GroupBox, "Pagine da stampare ", 3, 40, 168, 73, 0},
            {201, C::Radio, "&Tutte", 10, 51, 33, 8, WS_TABSTOP},
            {202, C::Radio, "Pagina corr&ente", 10, 64, 69, 8, 0},
            {203, C::Radio, "P&agine", 10, 77, 37, 8, 0},
            {204, C::Edit, "", 52, 77, 112, 10, WS_BORDER | WS_TABSTOP},
            {132, C::Static,
             "Immettere i numeri di pagina e/o gli intervalli di pagina separati da virgole. Es.: 1,3,5-12", 11, 92,
             156, 18, 0},
            {133, C::GroupBox, "Copie ", 175, 40, 124, 73, 0},
            {106, C::Static, "Numero di copie", 185, 52, 63, 9, 0},
            {205, C::Edit, "", 257, 52, 32, 9, WS_BORDER | WS_TABSTOP},
            {206, C::CheckBox, " &Fascicola", 185, 65, 54, 8, WS_TABSTOP},
            {135, C::Static,
             "Se l'opzione è attiva, saranno stampate in sequenza, altrimenti prima tutte le prime pagine, "
             "poi tutte le seconde, e così via",
             183, 77, 113, 33, 0},
            {101, C::GroupBox, "Selezione ", 3, 116, 101, 40, 0},
            {207, C::Radio, "Stampa il documento", 11, 130, 88, 8, WS_TABSTOP},
            {208, C::Radio, "Stampa l'Indice", 11, 142, 72, 8, 0},
            {129, C::Static, "Stampa", 123, 122, 32, 8, 0},
            {209, C::ComboBox, "", 156, 121, 143, 59, WS_TABSTOP},
            {IDCANCEL, C::Button, "Annulla", 161, 140, 45, 12, WS_TABSTOP},
            {IDOK, C::DefButton, "OK", 241, 140, 44, 12, WS_TABSTOP},
        };
        kvr::addDialogTemplate(print);
        return true;
    }();
    (void)added;
}

bool isChecked(const CDialog& d, int id)
{
    return d.SendItemMessage(id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void setChecked(CDialog& d, int id, bool on)
{
    d.SendItemMessage(id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

void fillCombo(CDialog& d, int id, const char* const* items, size_t n, int selected)
{
    d.SendItemMessage(id, CB_RESETCONTENT, 0, 0);
    for (size_t i = 0; i < n; ++i)
        d.SendItemMessage(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items[i]));
    // Sent also for an index outside the list, which leaves no item selected: a filled
    // list of the window layer would otherwise show its first item as chosen.
    d.SendItemMessage(id, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

} // namespace

bool DokpEditPageSettingsDlgkvr::s_filling = false;

DokpEditPageSettingsDlgkvr::DokpEditPageSettingsDlgkvr(Dokpkvr& document) : m_doc(&document)
{
    addTemplates();
    m_preview.owner = this;
    ResourceName("DokpSetPageDlg");
    SetOption(kvr::DlgNotifyEditChange, true);
    LoadContextHelp(CString("Dokp32hlp.dat"), "DokpSetPageDlg");
    SetBkColor(RGB(192, 192, 192));
    SetCtrlColors(110, RGB(0, 0, 0), RGB(225, 225, 225));
}

DokpEditPageSettingsDlgkvr::~DokpEditPageSettingsDlgkvr()
{
    if (kvr::isWindow(m_preview.GetHWND()) && !m_preview.IsDestroyed())
        kvr::destroyWindow(m_preview.GetHWND());
}

void DokpEditPageSettingsDlgkvr::ShowValues()
{
    const bool filling = s_filling;
    s_filling = true;
    for (int id = IdWidth; id <= IdFooter; ++id)
        SetItemText(Edit(id), id);
    kvr::enableWindow(GetItem(IdWidth), m_bSizeEnabled);
    kvr::enableWindow(GetItem(IdHeight), m_bSizeEnabled);
    s_filling = filling;
}

void DokpEditPageSettingsDlgkvr::ReadEdits()
{
    for (int id = IdWidth; id <= IdFooter; ++id)
        Edit(id) = GetItemText(id);
    m_bMirror = isChecked(*this, IdMirror);
}

int DokpEditPageSettingsDlgkvr::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (CDialog::WndProc(msg, wParam, lParam))
        return 1;
    if (msg == WM_INITDIALOG) {
        s_filling = true;
        FillControls();
        ShowValues();
        setChecked(*this, IdMirror, m_bMirror);
        fillCombo(*this, IdFormat, Formats, 7, 0);
        fillCombo(*this, IdLogo, LogoKinds, 3, m_nLogo);
        m_preview.CreateInDialog(107, 2, 137);
        s_filling = false;
        return 0;
    }
    if (msg != WM_COMMAND)
        return 0;
    const int id = static_cast<int>(LOWORD(wParam));
    const unsigned code = HIWORD(wParam);
    if (code == EN_CHANGE) {
        if (!s_filling && id >= IdWidth && id <= IdFooter) {
            s_filling = true;
            Edit(id) = GetItemText(id);
            OnEditChange(id);
            s_filling = false;
            m_preview.Invalidate();
        }
    } else if (code == BN_CLICKED && id == IDOK) {
        ReadEdits();
        OnOk();
        End(1);
    } else if (code == BN_CLICKED && id == IDCANCEL) {
        OnCancel();
        End(0);
    }
    return 0;
}

bool DokpEditPageSettingsDlgkvr::OnSelChange(HWND, int id, int selection)
{
    if (id == IdFormat) {
        ReadEdits();
        OnSelChange(id, selection);
        ShowValues();
    } else if (id == IdLogo) {
        OnSelChange(id, selection);
    }
    m_preview.Invalidate();
    return false;
}

void DokpEditPageSettingsDlgkvr::WinPage::CreateInDialog(int x, int y, int size)
{
    px = owner->DlgToPixelX(x);
    cx = owner->DlgToPixelX(size);
    py = owner->DlgToPixelY(y);
    cy = owner->DlgToPixelY(size);
    SetPosSize(px, py, cx, cy);
    SetParent(owner);
    SetStyle(WS_CHILD | WS_VISIBLE);
    SetExStyle(WS_EX_CLIENTEDGE);
    SetBkColor(RGB(100, 100, 100));
    Rescale();
    Create();
}

int DokpEditPageSettingsDlgkvr::WinPage::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (CWin::WndProc(msg, wParam, lParam))
        return 1;
    if (msg != WM_PAINT)
        return 0;
    CDc dc;
    if (!dc.BeginPaint(hwnd_))
        return 0;
    dc.FillRect(RECT{5, 5, X(width), X(height)}, RGB(255, 255, 255));
    dc.FillRect(RECT{5, 5, X(gutter), X(height)}, RGB(255, 200, 200));
    const int l = X(left + gutter), r = X(width - right);
    dc.FillRect(RECT{l, X(top), r, X(height - bottom)}, RGB(200, 200, 220));
    const int f = X(height - bottom + footer), h = X(top - header);
    dc.FillRect(RECT{l, f, r, f + 4}, RGB(255, 200, 200));
    dc.FillRect(RECT{l, h, r, h + 4}, RGB(255, 200, 255));
    dc.EndPaint(hwnd_);
    return 0;
}

void DokpEditPageSettingsDlgkvr::FillControls()
{
    const pagegeometry& g = m_doc->GetPage();
    const int values[9] = {g.nWidth,  g.nHeight, g.nLeftMargin, g.nRightMargin, g.nTopMargin, g.nBottomMargin,
                           g.nGutter, m_doc->m_nHeaderHeight, m_doc->m_nFooterHeight};
    for (int i = 0; i < 9; ++i)
        m_edits[i] = dokp::tenthsToCm(values[i]).c_str();
    m_bMirror = m_doc->m_bMirrorMargins != 0;
    m_nFormat = 0;
    m_bSizeEnabled = true;
    m_nLogo = m_doc->m_nLogoKind - 1;  // a kind outside 1 to 3 selects no item
    m_preview.SetValues(values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7], values[8]);
}

void DokpEditPageSettingsDlgkvr::OnEditChange(int id)
{
    if (id < IdWidth || id > IdFooter)
        return;
    int v[9];
    for (int& x : v)
        x = -1;
    v[id - IdWidth] = dokp::cmToTenths(Edit(id).c_str());
    m_preview.SetValues(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
}

void DokpEditPageSettingsDlgkvr::OnSelChange(int id, int s)
{
    if (id == 210) {
        static const char* const sizes[7][2] = {{nullptr, nullptr}, {"21.0", "29.7"}, {"29.7", "21.0"},
                                                {"14.8", "21.0"},   {"21.0", "14.8"}, {"10.5", "14.8"},
                                                {"14.8", "10.5"}};
        if (s < 0 || s > 6)
            return;
        m_nFormat = s;
        if (s > 0) {
            Edit(IdWidth) = sizes[s][0];
            Edit(IdHeight) = sizes[s][1];
        }
        m_bSizeEnabled = s == 0;
        m_preview.SetValues(dokp::cmToTenths(Edit(IdWidth).c_str()), dokp::cmToTenths(Edit(IdHeight).c_str()), -1, -1,
                            -1, -1, -1, -1, -1);
    } else if (id == 122 && s >= 0 && s <= 2) {
        m_nLogo = s;
        m_doc->SetLogoKind(s + 1);
    }
}

void DokpEditPageSettingsDlgkvr::OnOk()
{
    m_bChanged = 0;
    ApplyValues();
}

void DokpEditPageSettingsDlgkvr::ApplyValues()
{
    pagegeometry& g = m_doc->m_page;
    int32_t* fields[] = {&g.nWidth, &g.nHeight, &g.nLeftMargin, &g.nRightMargin, &g.nTopMargin, &g.nBottomMargin,
                         &g.nGutter};
    bool changed = false;
    for (int i = 0; i < 7; ++i) {
        const int v = dokp::cmToTenths(m_edits[i].c_str());
        changed = changed || v != *fields[i];
        *fields[i] = v;
        g.Update();
    }
    m_doc->m_nHeaderHeight = dokp::cmToTenths(m_edits[7].c_str());
    m_doc->m_nFooterHeight = dokp::cmToTenths(m_edits[8].c_str());
    m_doc->m_bMirrorMargins = m_bMirror ? 1 : 0;
    m_bChanged = changed ? 1 : 0;
}

// ---- print ----

const char* const DokpStampaDocDialog::Parities[3] = {"Tutte le pagine nell'intervallo", "Pagine dispari",
                                                       "Pagine pari"};

// Stands in for the system's printer enumeration: the default printer first, then the
// others in the order the print system gives them, so that the dialog's first printer,
// selected at its start, is the default one.
std::vector<std::string> listPrinters()
{
    std::vector<std::string> names;
    const QString def = QPrinterInfo::defaultPrinterName();
    if (!def.isEmpty())
        names.push_back(def.toStdString());
    for (const QString& n : QPrinterInfo::availablePrinterNames())
        if (n != def)
            names.push_back(n.toStdString());
    return names;
}

void DokpStampaDocDialog::ListPrinters(CArray<CString>& list) const
{
    list.SetSize(0);
    // The printers are gathered in a work area first: when it cannot be had, the library's
    // allocation failure (the int it throws for every failed memory request), not the
    // toolkit's exception.
    std::vector<std::string> names;
    try {
        names = printerSource ? printerSource() : listPrinters();
    } catch (const std::bad_alloc&) {
        throw kvr::AllocationFailure;
    }
    for (const std::string& name : names)
        list.Add(CString(name.c_str()));
}

void DokpStampaDocDialog::OnInitDialog(std::vector<std::string> printers)
{
    m_printers = std::move(printers);
    m_nSelected = 0;
    m_printerName = nullptr;
    m_ctl = Controls();
}

void DokpStampaDocDialog::OnSelChangePrinter(int index)
{
    if (index >= 0 && index < static_cast<int>(m_printers.size()))
        m_nSelected = index;
}

void DokpStampaDocDialog::ReadValues()
{
    m_range = m_ctl.rangeText;
    m_bEven = m_bOdd = 1;
    if (m_ctl.parity == 1)
        m_bEven = 0;
    else if (m_ctl.parity == 2)
        m_bOdd = 0;
    m_bAll = m_bCurrent = m_bRange = 0;
    if (m_ctl.all)
        m_bAll = 1;
    else if (m_ctl.current)
        m_bCurrent = 1;
    else
        m_bRange = 1;
    m_bIndex = m_ctl.index ? 1 : 0;
    m_bCollate = m_ctl.collate ? 1 : 0;
    m_nCopies = static_cast<int>(std::atol(dokp::itemNumberText(m_ctl.copies.c_str()).c_str()));
    m_printerName = m_nSelected >= 0 && m_nSelected < static_cast<int>(m_printers.size())
                        ? m_printers[static_cast<size_t>(m_nSelected)].c_str()
                        : nullptr;
}

DokpPrintJob DokpStampaDocDialog::Job(int currentPage) const
{
    DokpPrintJob job;
    job.flags = (m_bEven ? 1 : 0) | (m_bOdd ? 2 : 0) | (m_bCollate ? 0x40 : 0);
    if (m_bAll) {
        job.flags |= 0x20;
    } else {
        job.flags |= 0x10;
        job.range = m_bCurrent ? CString("%d", currentPage) : m_range;
    }
    job.copies = m_nCopies;
    job.index = m_bIndex != 0;
    job.printer = m_printerName;
    if (m_setup && m_printerName && m_setupFor == m_printerName)
        job.setup = m_setup;  // the properties set for the printer the job goes to
    return job;
}

DokpStampaDocDialog::DokpStampaDocDialog()
{
    addTemplates();
    ResourceName("DokpStampaDocDlg");
    SetBkColor(RGB(192, 192, 192));
    SetCtrlColors(110, RGB(0, 0, 0), RGB(225, 225, 225));
}

DokpStampaDocDialog::~DokpStampaDocDialog() = default;

void DokpStampaDocDialog::FillCombos()
{
    SendItemMessage(IdPrinters, CB_RESETCONTENT, 0, 0);
    for (const std::string& p : m_printers)
        SendItemMessage(IdPrinters, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.c_str()));
    if (m_nSelected >= 0 && m_nSelected < static_cast<int>(m_printers.size()))
        SendItemMessage(IdPrinters, CB_SETCURSEL, static_cast<WPARAM>(m_nSelected), 0);
    fillCombo(*this, IdParity, Parities, 3, 0);
}

void DokpStampaDocDialog::ReadControls()
{
    m_ctl.all = isChecked(*this, IdAll);
    m_ctl.current = isChecked(*this, IdCurrent);
    m_ctl.range = isChecked(*this, IdRange);
    m_ctl.rangeText = GetItemText(IdRangeText);
    m_ctl.copies = GetItemText(IdCopies);
    m_ctl.collate = isChecked(*this, IdCollate);
    m_ctl.index = isChecked(*this, IdIndex);
    m_ctl.parity = static_cast<int>(SendItemMessage(IdParity, CB_GETCURSEL, 0, 0));
}

int DokpStampaDocDialog::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (CDialog::WndProc(msg, wParam, lParam))
        return 1;
    if (msg == WM_INITDIALOG) {
        CArray<CString> list;
        ListPrinters(list);
        std::vector<std::string> names;
        for (int i = 0; i < list.GetCount(); ++i)
            names.emplace_back(list[i].c_str());
        OnInitDialog(std::move(names));
        FillCombos();
        setChecked(*this, IdAll, true);
        setChecked(*this, IdCollate, true);
        setChecked(*this, IdDocument, true);
        SetItemText(CString("1"), IdCopies);
        return 0;
    }
    if (msg != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
        return 0;
    const int id = static_cast<int>(LOWORD(wParam));
    switch (id) {
    case IDOK:
        ReadControls();
        ReadValues();
        End(1);
        break;
    case IDCANCEL: End(0); break;
    case IdProperties: ShowPrinterProperties(); break;
    // Each group of radio buttons keeps one checked: the one clicked.
    case IdAll:
    case IdCurrent:
    case IdRange:
        for (int r = IdAll; r <= IdRange; ++r)
            setChecked(*this, r, r == id);
        break;
    case IdDocument:
    case IdIndex:
        setChecked(*this, IdDocument, id == IdDocument);
        setChecked(*this, IdIndex, id == IdIndex);
        break;
    default: break;
    }
    return 0;
}

bool DokpStampaDocDialog::OnSelChange(HWND, int id, int selection)
{
    if (id == IdPrinters)
        OnSelChangePrinter(selection);
    return false;
}

void DokpStampaDocDialog::ShowPrinterProperties()
{
    if (m_nSelected < 0 || m_nSelected >= static_cast<int>(m_printers.size()))
        return;
    const std::string& name = m_printers[static_cast<size_t>(m_nSelected)];
    // The settings are made on a printer that the dialog keeps and the job prints on: as a
    // printer's own properties reach every job on it, the paper and orientation chosen
    // here reach the print. (A fault mended: shown on a printer that was thrown away
    // afterwards, nothing chosen here reached the print.) A printer set up before keeps
    // its settings when its properties are shown again.
    std::shared_ptr<QPrinter> printer = m_setup && m_setupFor == name ? m_setup : nullptr;
    if (!printer) {
        printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setPrinterName(QString::fromStdString(name));
    }
    bool confirmed = false;
    if (propertiesShower) {
        confirmed = propertiesShower(name, *printer, *this);
    } else {
        if (!printer->isValid())
            return;  // a printer that cannot be opened shows nothing
        // Over the print dialog, as the printer's own settings are.
        QPageSetupDialog dialog(printer.get(), kvr::WinWidget::from(hwnd_));
        confirmed = dialog.exec() == QDialog::Accepted;
    }
    if (confirmed) {
        m_setup = std::move(printer);
        m_setupFor = name;
    }
}

// ---- progress ----

void DokpProgressDlgkvr::Open(const char* title)
{
    m_dialog = std::make_unique<ProgressBarDlgkvr>();
    m_dialog->Open(title, m_owner);
}

bool DokpProgressDlgkvr::SetProgress(int done, int total)
{
    return !m_dialog || m_dialog->SetProgress(done, total);
}

void DokpProgressDlgkvr::Close()
{
    if (m_dialog)
        m_dialog->Close();
    m_dialog.reset();
}

DokpProgress* Dokpkvr::RunProgress(std::unique_ptr<DokpProgress>& own)
{
    if (m_progress)
        return m_progress;
    // Dialogs exist on the window thread of a started kernel only.
    if (!kvr::kernel().GetInstance() || !kvr::guiThread())
        return nullptr;
    own = std::make_unique<DokpProgressDlgkvr>(nullptr);
    return own.get();
}

DokpProgressScope::DokpProgressScope(Dokpkvr& document, CWin* owner) : m_doc(document), m_dialog(owner)
{
    if (!document.GetProgress())
        document.SetProgress(&m_dialog);
}

DokpProgressScope::~DokpProgressScope()
{
    if (m_doc.GetProgress() == &m_dialog)
        m_doc.SetProgress(nullptr);
}

// ---- the document's dialogs ----

bool Dokpkvr::EditPageSettings(CWin* parent, bool repaginate)
{
    DokpEditPageSettingsDlgkvr dialog(*this);
    if (dialog.ModalRun(parent) != 1)
        return false;
    if (dialog.m_bChanged && repaginate) {
        DokpProgressScope progress(*this, parent);
        Repaginate();
    }
    return true;
}

bool Dokpkvr::PrintDialog(CWin* parent)
{
    DokpStampaDocDialog dialog;
    return PrintDialog(parent, dialog);
}

bool Dokpkvr::PrintDialog(CWin* parent, DokpStampaDocDialog& dialog)
{
    if (dialog.ModalRun(parent) != 1)
        return false;
    // The printer name points into the dialog's list, which lives until the job is done.
    const DokpPrintJob job = dialog.Job(m_nCurPage);
    DokpProgressScope progress(*this, parent);
    // A job that could not start (no printer, a busy document) is not reported as printed.
    return Print(job);
}
