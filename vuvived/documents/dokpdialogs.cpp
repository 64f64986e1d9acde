#include "documents/dokpdialogs.h"

#include <QPrinterInfo>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string>

int dokp::cmToTenths(const char* text)
{
    std::string s = text ? text : "";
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
    if (t > 1e9 || t < -1e9)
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

DokpEditPageSettingsDlgkvr::DokpEditPageSettingsDlgkvr(Dokpkvr& document) : m_doc(&document) {}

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
    m_nLogo = std::clamp(m_doc->m_nLogoKind - 1, 0, 2);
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
    const pagegeometry before = m_doc->GetPage();
    pagegeometry g = before;
    int32_t* fields[] = {&g.nWidth, &g.nHeight, &g.nLeftMargin, &g.nRightMargin, &g.nTopMargin, &g.nBottomMargin,
                         &g.nGutter};
    for (int i = 0; i < 7; ++i)
        *fields[i] = dokp::cmToTenths(m_edits[i].c_str());
    g.Update();
    // A geometry that leaves no text area is not taken: the document keeps its page.
    if (!(g == before) && m_doc->SetPageGeometry(g))
        m_bChanged = 1;
    m_doc->m_nHeaderHeight = dokp::cmToTenths(m_edits[7].c_str());
    m_doc->m_nFooterHeight = dokp::cmToTenths(m_edits[8].c_str());
    m_doc->m_bMirrorMargins = m_bMirror ? 1 : 0;
}

// ---- print ----

const char* const DokpStampaDocDialog::Parities[3] = {"Tutte le pagine nell'intervallo", "Pagine dispari",
                                                       "Pagine pari"};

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
    m_nCopies = std::atoi(m_ctl.copies.c_str());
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
    return job;
}
