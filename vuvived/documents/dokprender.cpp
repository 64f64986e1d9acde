// Line and run rendering, page drawing, header and footer.
#include "documents/dokpkvr.h"

#include "framework/hfile.h"
#include "geometry/newcbitmapkvr.h"
#include "windows/kernel.h"

#include <cmath>

using namespace dokp;

namespace {

// A bitmap of the library's resources (empty when the library does not carry it).
void loadResourceBitmap(NewCBitmapkvr& bitmap, const char* name)
{
    constexpr size_t fileHeader = 14;
    const std::string bmp = kvr::bitmapResource(name);
    if (bmp.size() > fileHeader)
        bitmap.CreateByPackedData(bmp.data() + fileHeader, static_cast<int>(bmp.size() - fileHeader));
}

} // namespace

void Dokpkvr::DrawRule(DokpCanvas& dc, int x1, int y1, int x2, int y2, int penWidth, uint32_t colour)
{
    dc.Line(LX(x1), LY(y1), LX(x2), LY(y2), std::max(1, LL(penWidth)), colour);
}

void Dokpkvr::DrawPageCircle(DokpCanvas& dc, int x, int y, int radius, int penWidth, uint32_t colour)
{
    dc.Circle(LX(x), LY(y), LL(radius), colour, penWidth);
}

void Dokpkvr::DrawImage(DokpCanvas& dc, int imageIndex, int x, int y, int width, int height)
{
    const NewCBitmapkvr* bitmap = GetImage(imageIndex);
    if (!bitmap || bitmap->IsEmpty() || !bitmap->GetPixelData())
        return;
    dc.StretchImage(LX(x), LY(y), LL(width), -LL(height), *bitmap);
}

void Dokpkvr::ApplyStateCommand(int pos, finfo& state)
{
    const int length = CmdLength(pos);
    if (length > 0)
        execStateCommand(Bytes() + pos, length, state, m_page);
}

// Printing uses these same line, line-rendering and run operations with m_bPrinting set;
// there are no separate printing variants. The printer here is a Qt painter surface in
// 0.1 mm page units standing in for the Windows printer device context: runs advance by
// the width measured on the measuring surface at zoom 1, so printed lines break, align and
// justify exactly where the layout put them, and no second (printer) measure with its own
// justification is taken.
void Dokpkvr::DrawRun(const CString& text, DokpCanvas& dc, const finfo& state, int height)
{
    int layoutW = 0;
    if (m_bPrinting || m_bZoomed) {
        int h = 0;
        const unsigned char printing = m_bPrinting, zoomed = m_bZoomed;
        MeasureRun(text, dc, state, layoutW, h);  // on the measuring surface at zoom 1
        m_bPrinting = printing;
        m_bZoomed = zoomed;
    }
    m_stateSaved = state;
    m_hFont = CreateStateFont(dc, state);
    dc.SelectFont(m_hFont);
    dc.SetTextColor(paletteColour(state.nColour));
    const int h = m_nRowHeight ? m_nRowHeight : height;
    int w = 0, eh = 0;
    if (!dc.TextExtent(text.Ptr(), text.GetLength(), w, eh))
        w = eh = 0;
    const int deviceW = w + m_nExtraRunWidth;
    if (m_bMeasuringLine) {
        // the line is only measured: the run is placed, not drawn
    } else if (state.nScript == 2) {
        dc.TextOut(LX(m_x), LY(m_y) - eh, text.Ptr(), text.GetLength());
    } else {
        dc.TextOut(LX(m_x), LY(m_y + h), text.Ptr(), text.GetLength());
    }
    m_x = toCoord(static_cast<long double>(m_x) + ((m_bPrinting || m_bZoomed) ? layoutW : deviceW));
}

void Dokpkvr::DrawRunAt(const CString& text, DokpCanvas& dc, const finfo& state, int height, int stop)
{
    int width = 0, h = 0;
    if (m_bPrinting || m_bZoomed) {
        MeasureRun(text, dc, state, width, h);
    } else {
        const DokpFont previous = dc.GetFont();
        dc.SelectFont(CreateStateFont(dc, state));
        int w = 0;
        dc.TextExtent(text.Ptr(), text.GetLength(), w, h);
        dc.SelectFont(previous);
        width = w + m_nExtraRunWidth;
    }
    const int before = m_x;
    m_x = stop - width;
    DrawRun(text, dc, state, height);
    if (m_bDrawingIndex && !m_bMeasuringLine) {
        const uint32_t colour = paletteColour(state.nColour);
        const int y = LY(m_y + (m_nRowHeight ? m_nRowHeight : height));
        const int last = LX(m_page.nTextRight - 2 - width) - 10;
        int dots = 0;
        for (int x = LX(before) + 10; x < last && dots < 20000; x += 10, ++dots)
            dc.SetPixel(x, y, colour);
    }
    m_x = stop;
}

void Dokpkvr::RenderLine(DokpCanvas& dc, int end, int width, int height, int lineEnd, int words)
{
    const unsigned char* t = Bytes();
    finfo run = m_state;
    finfo work = m_state;
    int gap = 0, remainder = 0;
    if (m_state.nJustify == 4 && lineEnd == 32 && words > 1) {
        const int extra = m_page.nTextRight - m_page.nTextLeft - width;
        gap = extra / (words - 1);
        remainder = extra % (words - 1);
        while (end > m_nReadPos && t[end - 1] == ' ')
            --end;
    }
    CString pending;
    bool drawn = false, chars = false;
    int rightStop = -1;
    auto drawPending = [&]() {
        if (pending.GetLength() == 0)
            return;
        const int y = m_y;
        if (m_nRowHeight) {
            // Centred by the run's own height, not the line height passed in: inside a
            // table the layout measures no words (separators are stepped over), so that
            // height is 0 and would put the bottom of the cell text at the middle of the
            // row instead of centring it.
            int w = 0, h = 0;
            MeasureRun(pending, dc, run, w, h);
            if (m_nCellTextOffset)
                m_y += m_nCellTextOffset - m_nRowHeight;
            else
                m_y -= (m_nRowHeight - h) / 2;
        }
        if (rightStop >= 0) {
            DrawRunAt(pending, dc, run, height, rightStop);
            rightStop = -1;
        } else {
            DrawRun(pending, dc, run, height);
        }
        m_y = y;
        pending.Truncate(0);
        drawn = true;
    };
    int pos = m_nReadPos;
    while (pos < end) {
        const unsigned char c = t[pos];
        if (c == 0) {
            const int length = CmdLength(pos);
            if (length < 0)
                break;
            if (length > 0) {
                if (!(length == 26 && t[pos + 1] == CMD_IMAGE)) {
                    drawPending();
                    // Only the commands of the text state, the indents and the tab stops are
                    // applied again here. The line scan has already executed every command
                    // once; executing the others a second time for the same line would move
                    // m_y twice (SETY, MOVEY), push the stacks twice or step past table cells.
                    ApplyStateCommand(pos, work);
                    m_state = run = work;
                }
                pos += length;
                continue;
            }
        }
        if (c == CH_CELLEND || c == CH_RULE || c == CH_NEWLINE || c == CH_PAGEBREAK)
            break;
        if (c == CH_FIELD) {
            const int sub = pos + 1 < end ? t[pos + 1] : 0;
            if (sub == 1) {
                pending += CString(m_nCurPage);
                chars = true;
                pos += 2;
                continue;
            }
            if (sub == 2 && pos + 5 <= end && t[pos + 4] == CH_PAGEBREAK) {
                pos += 5;  // a break the layout did not take
                continue;
            }
            if ((sub == 2 || sub == 3) && pos + 4 <= TextLength()) {
                if (sub == 3) {
                    const int page = GetLinkPage(get16(t + pos + 2));
                    if (page) {
                        pending += CString(page);
                        chars = true;
                    }
                }
                pos += 4;
                continue;
            }
            ++pos;
            continue;
        }
        if (c == CH_TAB || c == CH_RIGHTTAB || c == ' ') {
            drawPending();
            if (chars) {
                m_x = toCoord(static_cast<long double>(m_x) + gap + (remainder > 0 ? 1 : 0));
                remainder -= remainder > 0 ? 1 : 0;
            }
            chars = false;
            const int limit = m_page.nTextRight - m_page.nTypeLeft;
            if (c == CH_TAB)
                m_x = m_page.nTypeLeft + NextTabStop(m_x - m_page.nTypeLeft, limit);
            else if (c == CH_RIGHTTAB)
                rightStop = (m_bDrawingIndex || m_bRightTabToEdge) ? m_page.nTextRight - 2
                                                                   : m_page.nTypeLeft + NextTabStop(m_x - m_page.nTypeLeft, limit);
            else if (drawn || m_state.nJustify == 1)
                pending += ' ';
            ++pos;
            continue;
        }
        if (c != CH_CR) {
            pending += static_cast<char>(c);
            chars = true;
        }
        ++pos;
    }
    drawPending();
    m_nLineRight = m_x;
    m_x = m_page.nTextLeft;
}

// ---------------------------------------------------------------------------------------
// Pages

void Dokpkvr::DrawGuides(DokpCanvas& dc)
{
    const pagegeometry& g = m_page;
    for (int pass = 0; pass < 2; ++pass) {
        const uint32_t colour = pass == 0 ? rgb(222, 222, 222) : rgb(234, 234, 234);
        for (int x = pass * 50; x < g.nWidth; x += 100)
            DrawRule(dc, x, 0, x, g.nHeight, 1, colour);
        for (int y = pass * 50; y < g.nHeight; y += 100)
            DrawRule(dc, 0, y, g.nWidth, y, 1, colour);
    }
    const uint32_t green = rgb(0, 192, 0);
    DrawRule(dc, 0, g.nBodyTop, g.nWidth, g.nBodyTop, 1, green);
    DrawRule(dc, 0, g.nBodyBottom, g.nWidth, g.nBodyBottom, 1, green);
    DrawRule(dc, g.nTypeLeft, 0, g.nTypeLeft, g.nHeight, 1, green);
    DrawRule(dc, g.nTypeRight, 0, g.nTypeRight, g.nHeight, 1, green);
    DrawRule(dc, g.nGutter, 0, g.nGutter, g.nHeight, 1, rgb(255, 0, 0));
    const uint32_t black = 0;
    for (int x = 0; x < g.nWidth; x += 10)
        DrawRule(dc, x, 0, x, 15, 1, black);
    for (int y = 0; y < g.nHeight; y += 10)
        DrawRule(dc, 0, y, 15, y, 1, black);
    for (int x = 50; x < g.nWidth; x += 100)
        DrawRule(dc, x, 15, x, 30, 1, black);
    for (int y = 50; y < g.nHeight; y += 100)
        DrawRule(dc, 15, y, 30, y, 1, black);
    for (int x = 100; x < g.nWidth; x += 100)
        DrawRule(dc, x, 15, x, 40, 1, black);
    for (int y = 100; y < g.nHeight; y += 100)
        DrawRule(dc, 15, y, 40, y, 1, black);
}

void Dokpkvr::DrawBackground(DokpCanvas& dc)
{
    const NewCBitmapkvr& b = *m_bmpBackground;
    const int w = b.GetWidth(), h = std::abs(b.GetHeight());
    if (w <= 10 || h <= 10 || !b.GetPixelData())
        return;
    const pagegeometry& g = m_page;
    // Mends a crash (a division by zero): the page settings take a page without width or height,
    // which has no area to fit the picture into.
    if (g.nWidth <= 0 || g.nHeight <= 0)
        return;
    if (static_cast<double>(g.nHeight) / g.nWidth > static_cast<double>(h) / w) {
        const int height = toCoord(static_cast<long double>(g.nWidth) / w * h);
        const int y = (g.nHeight - height) / 2;
        dc.StretchImage(LX(0), LY(y), LL(g.nWidth), -LL(height), b);
    } else {
        const int width = toCoord(static_cast<long double>(g.nHeight) / h * w);
        const int x = (g.nWidth - width) / 2;
        dc.StretchImage(LX(x), LY(0), LL(width), -LL(g.nHeight), b);
    }
}

bool Dokpkvr::DrawPageImpl(DokpCanvas& dc, int page, bool index, bool print)
{
    if (m_bBusy)
        return false;
    if (!print)
        m_bInDrawing = 0;
    PrepareDc(dc);
    const DokpFont oldFont = dc.GetFont();
    m_hFont = CreateStateFont(dc, m_state);
    dc.SelectFont(m_hFont);
    m_stateSaved = m_state;
    m_pTarget = &m_bufText;
    if (m_aPages.GetCount() == 0)
        Paginate(dc);
    if (index) {
        m_pTarget = &m_bufIndex;
        ResetLayoutState();
    }
    const CArray<cmpctfinfo>& records = index ? m_aIndexPages : m_aPages;
    const int count = std::min(index ? m_nIndexPages : m_nPages, records.GetCount());
    if (count < 1) {
        dc.SelectFont(oldFont);
        return false;
    }
    page = std::clamp(page, 1, count);
    const cmpctfinfo record = records[page - 1];
    const pagegeometry kept = m_page;
    const bool mirrored = m_bMirrorMargins && page % 2 == 0 && kept.nGutter > 0;
    auto mirror = [&]() {
        m_page.nGutter = 0;
        m_page.nLeftMargin = kept.nRightMargin;
        m_page.nRightMargin = kept.nLeftMargin + kept.nGutter;
        m_page.nTypeLeft = m_page.nLeftMargin;
        m_page.nTypeRight = m_page.nWidth - m_page.nRightMargin;
    };
    if (mirrored)
        mirror();
    if (m_bShowGuides)
        DrawGuides(dc);
    m_page = kept;
    auto fromRecord = [&]() {
        m_state = record.Unpack();
        if (mirrored) {
            mirror();
            m_page.nRightIndent = record.sTextLeft - kept.nTextLeft;
            m_page.nLeftIndent = kept.nWidth - record.sTextRight - kept.nRightMargin;
            m_page.nTextLeft = m_page.nLeftMargin + m_page.nLeftIndent;
            m_page.nTextRight = m_page.nWidth - m_page.nRightMargin - m_page.nRightIndent;
        } else {
            m_page.nTextLeft = record.sTextLeft;
            m_page.nTextRight = record.sTextRight;
        }
    };
    fromRecord();
    m_y = m_page.nBodyTop;
    m_nRowHeight = 0;
    m_bBuildingIndex = 0;
    m_bDrawingIndex = index ? 1 : 0;
    m_aColWidths.SetSize(0);
    m_bBrokeInTable = 0;
    m_nCurPage = page;
    if (!index && !print && m_bBackground && !m_bShowGuides)
        DrawBackground(dc);
    const int length = TextLength();
    int lineEnd = 0;
    if (!index && record.nTablePos >= 0 && record.nTablePos < length) {
        m_nReadPos = record.nTablePos;
        while (DrawTextLine(dc, lineEnd, true) && lineEnd != CH_BLOCKEND) {
        }
        fromRecord();
    }
    if (!index || print) {
        m_stackPos.Clear();
        m_stackState.Clear();
    }
    if (print)
        m_nPrintLimit = page < records.GetCount() ? std::clamp(records[page].nStartPos, 0, length) : length;
    m_nReadPos = std::clamp(record.nStartPos, 0, length);
    m_x = m_page.nTextLeft;
    while (DrawTextLine(dc, lineEnd, true) && lineEnd != CH_PAGEBREAK) {
    }
    m_nPrintLimit = -1;
    // The page has ended (a page break or the end of the text): the line drawing's page
    // end is done here, once per page, so a header repeated above a table never draws the
    // header and footer a second time.
    if (m_bBrokeInTable && m_nRowHeight) {
        if ((m_nTableFlags & 8) && m_nRuleColour) {
            int total = 0;
            for (int i = 0; i < m_aColWidths.GetCount(); ++i)
                total += m_aColWidths[i];
            DrawRule(dc, m_nTableX, m_y + m_nRowHeight, m_nTableX + total, m_y + m_nRowHeight, m_nRuleWidth,
                     paletteColour(m_nRuleColour));
        }
        m_bRowOpen = 1;
    }
    DrawHeaderFooter(dc);
    if (!index || print) {
        m_stackPos.Clear();
        m_stackState.Clear();
    }
    m_page = kept;
    m_page.nLeftIndent = 0;
    m_page.nTextLeft = m_page.nGutter + m_page.nLeftMargin;
    m_page.nRightIndent = 0;
    m_page.nTextRight = m_page.nWidth - m_page.nRightMargin;
    m_nRowHeight = 0;
    m_aColWidths.SetSize(0);
    m_bDrawingIndex = 0;
    m_pTarget = &m_bufText;
    dc.SelectFont(oldFont);
    return true;
}

bool Dokpkvr::DrawPage(DokpCanvas& dc, int page)
{
    return DrawPageImpl(dc, page, false, false);
}

bool Dokpkvr::DrawIndexPage(DokpCanvas& dc, int page)
{
    return DrawPageImpl(dc, page, true, false);
}

bool Dokpkvr::DrawPrintPage(DokpCanvas& dc, int page)
{
    return DrawPageImpl(dc, page, false, true);
}

bool Dokpkvr::DrawPrintIndexPage(DokpCanvas& dc, int page)
{
    return DrawPageImpl(dc, page, true, true);
}

// ---------------------------------------------------------------------------------------
// Header and footer

void Dokpkvr::SetHeader(int height, const Dokpkvr& text)
{
    m_nHeaderHeight = height;
    if (height >= 1)
        m_bufHeader = *text.m_pTarget;
}

void Dokpkvr::SetFooter(int height, const Dokpkvr& text, bool logos)
{
    m_nFooterHeight = height;
    if (height >= 1) {
        m_bFooterLogos = logos ? 1 : 0;
        m_bufFooter = *text.m_pTarget;
    }
}

void Dokpkvr::SetLogoKind(int kind)
{
    m_nLogoKind = kind;
    m_hLogo1.reset();
    m_hLogo2.reset();
    m_bLogosLoaded = false;
}

void Dokpkvr::DrawBand(DokpCanvas& dc, const CBufferkvr& text, bool header, int top)
{
    Dokpkvr band;
    band.m_measure = &MeasureDc();
    band.m_nHeaderHeight = band.m_nFooterHeight = 0;
    band.m_page = m_page;
    band.ResetLayoutState();
    band.Append("$L0;$R0;");
    band.m_xOrigin = m_xOrigin;
    band.m_yOrigin = m_yOrigin;
    band.SetZoom(m_dZoom);
    band.m_nCurPage = m_nCurPage;
    // Besides what the band takes over by rule: the printing flag, so that on paper its
    // runs advance by the widths measured for the page as the page's own text does, and
    // the links, without which a link's page field in a header or footer would show
    // nothing.
    band.m_bPrinting = m_bPrinting;
    band.m_nExtraRunWidth = m_nExtraRunWidth;
    band.m_aLinks = m_aLinks;
    pagegeometry& g = band.m_page;
    if (header) {
        g.nTopMargin = g.nBodyTop = top;
    } else {
        g.nBottomMargin = 0;
        g.nHeight = g.nBodyBottom = m_page.nHeight + 2000;
        band.m_bFooterLogos = m_bFooterLogos;
    }
    g.nLeftIndent = g.nRightIndent = 0;
    g.nTextLeft = g.nGutter + g.nLeftMargin;
    g.nTextRight = g.nWidth - g.nRightMargin;
    band.m_y = top;
    band.m_bRightTabToEdge = 1;
    band.PutCommand(CMD_CLEARTABS);
    if (text.GetLength() > 0) {
        band.m_bufText += text;
    } else {
        band.PutCommand(CMD_SETTAB);
        band.m_bufText += static_cast<char>(0);
        band.Append16(header ? g.nTextRight - g.nTypeLeft - 2 : 750);
        if (header) {
            band.Append("$js;$d8;$b;$i;\v$!P;");
            band.m_bufText += static_cast<char>(CH_RULE);
            band.m_bufText += static_cast<char>(CH_NEWLINE);
        }
    }
    band.m_nReadPos = 0;
    band.m_x = g.nTextLeft;
    int lineEnd = 0;
    band.DrawTextLine(dc, lineEnd, true);
}

void Dokpkvr::DrawHeader(DokpCanvas& dc)
{
    if (m_nHeaderHeight >= 1)
        DrawBand(dc, m_bufHeader, true, m_page.nTopMargin - m_nHeaderHeight);
}

void Dokpkvr::DrawHeaderFooter(DokpCanvas& dc)
{
    const finfo state = m_state;
    const DokpCanvas::Align align = dc.GetTextAlign();
    dc.SetTextAlign(DokpCanvas::AlignBaseline);
    DrawHeader(dc);
    if (m_nFooterHeight >= 1) {
        const int ft = m_page.nBodyBottom + m_nFooterHeight;
        if (m_bFooterLogos) {
            if (!m_bLogosLoaded) {
                // The logos are bitmaps of the library's resources, by logo kind.
                const char* kind = m_nLogoKind == 1 ? "ColoriBtmp" : m_nLogoKind == 2 ? "StilizzataBtmp" : "Stilizzata_bnBtmp";
                m_hLogo1 = std::make_unique<NewCBitmapkvr>();
                m_hLogo2 = std::make_unique<NewCBitmapkvr>();
                loadResourceBitmap(*m_hLogo1, CString("FendorPonte01_%s", kind).c_str());
                loadResourceBitmap(*m_hLogo2, CString("FendorPonte02_%s", kind).c_str());
                m_bLogosLoaded = true;
            }
            const pagegeometry& g = m_page;
            if (!m_hLogo1->IsEmpty())
                dc.StretchImage(LX(g.nTypeLeft), LY(ft), LL(162), -LL(77), *m_hLogo1);
            if (!m_hLogo2->IsEmpty())
                dc.StretchImage(LX(g.nTypeLeft + 162), LY(ft), LL(g.nTypeRight - g.nTypeLeft - 162), -LL(77), *m_hLogo2);
        }
        DrawBand(dc, m_bufFooter, false, ft + 16);
    }
    dc.SetTextAlign(align);
    m_state = state;
}
