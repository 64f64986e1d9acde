// Text measuring, command execution, line layout and pagination.
#include "documents/dokpkvr.h"

#include "geometry/newcbitmapkvr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace dokp;

int Dokpkvr::LX(int x) const
{
    return toCoord(static_cast<long double>(toCoord(x * static_cast<long double>(m_dZoom))) + m_xOrigin);
}

int Dokpkvr::LY(int y) const
{
    return -toCoord(static_cast<long double>(toCoord(y * static_cast<long double>(m_dZoom))) + m_yOrigin);
}

int Dokpkvr::LL(int l) const
{
    return toCoord(l * static_cast<long double>(m_dZoom));
}

void Dokpkvr::PrepareDc(DokpCanvas& dc)
{
    dc.SetTextAlign(DokpCanvas::AlignBaseline);
}

DokpFont Dokpkvr::CreateLayoutFont(const finfo& state) const
{
    // Sizes come from a byte in the compiled text; a file's text state is kept in that range.
    const int size = std::clamp(state.nSize, 0, 255);
    const int s = state.nScript == 1 ? 2 * size : size;
    const int h = static_cast<int>(std::trunc(s * 1.83333333L));
    DokpFont f;
    f.height = -h;
    f.weight = state.bBold ? 800 : 400;
    f.italic = state.bItalic != 0;
    f.underline = state.bStyle3 != 0;
    f.face = state.nFont >= 1 && state.nFont <= 4 ? state.nFont : 1;
    return f;
}

DokpFont Dokpkvr::CreateStateFont(DokpCanvas&, const finfo& state) const
{
    DokpFont f = CreateLayoutFont(state);
    f.height = -toCoord(-f.height * static_cast<long double>(m_dZoom));
    return f;
}

void Dokpkvr::MeasureRun(const CString& text, DokpCanvas& dc, const finfo& state, int& width, int& height)
{
    if (text.GetLength() == 0)
        return;
    int w = 0, h = 0;
    if (m_bPrinting || m_bZoomed) {
        DokpCanvas& m = MeasureDc();
        const DokpFont previous = m.GetFont();
        m.SelectFont(CreateLayoutFont(state));
        if (!m.TextExtent(text.Ptr(), text.GetLength(), w, h))
            w = h = 0;
        m.SelectFont(previous);
    } else {
        m_stateSaved = state;
        m_hFont = CreateStateFont(dc, state);
        dc.SelectFont(m_hFont);
        if (!dc.TextExtent(text.Ptr(), text.GetLength(), w, h))
            w = h = 0;
    }
    width = toCoord(static_cast<long double>(width) + w + m_nExtraRunWidth);
    height = std::max(height, h);
}

int Dokpkvr::ApplySpacing(const finfo& state, int height) const
{
    switch (state.nSpacing) {
    case 2:
        return static_cast<int>(height * 1.5);
    case 3:
        return 2 * height;
    case 4:
        return 3 * height;
    default:
        return height;
    }
}

int Dokpkvr::NextTabStop(int position, int limit) const
{
    for (int stop : m_state.aTabs)
        if (stop > position && stop < limit)
            return stop;
    return position + 20;
}

int Dokpkvr::EmptyLineHeight(DokpCanvas& dc, const finfo& state)
{
    int w = 0, h = 0;
    MeasureRun(CString("QWERTY"), dc, state, w, h);
    return h;
}

// ---------------------------------------------------------------------------------------
// Commands

bool dokp::execStateCommand(const unsigned char* t, int length, finfo& state, pagegeometry& g)
{
    const int op = length >= 3 ? t[2] : 0;
    const int op16 = length >= 4 ? get16(t + 2) : 0;
    switch (t[1]) {
    case CMD_BOLD: state.bBold = op == 2; return true;
    case CMD_ITALIC: state.bItalic = op == 2; return true;
    case CMD_STYLE3: state.bStyle3 = op == 2; return true;
    case CMD_SCRIPT: state.nScript = op; return true;
    case CMD_COLOUR: state.nColour = op; return true;
    case CMD_JUSTIFY: state.nJustify = op; return true;
    case CMD_FONT: state.nFont = op; return true;
    case CMD_SIZE: state.nSize = op; return true;
    case CMD_SPACING: state.nSpacing = op; return true;
    case CMD_LEFTINDENT:
        g.nLeftIndent = op16;
        g.nTextLeft = g.nGutter + g.nLeftMargin + g.nLeftIndent;
        return true;
    case CMD_RIGHTINDENT:
        g.nRightIndent = op16;
        g.nTextRight = g.nWidth - g.nRightMargin - g.nRightIndent;
        return true;
    case CMD_SETTAB:
        if (op <= 9)  // slots 0 to 9 exist; others are ignored
            state.aTabs[op] = get16(t + 3);
        return true;
    case CMD_ADDTAB: {
        int slot = 0;
        while (slot < 10 && state.aTabs[slot] >= 1 && state.aTabs[slot] <= op16)
            ++slot;
        if (slot < 10) {
            if (state.aTabs[slot] >= 1)
                for (int k = 9; k > slot; --k)
                    state.aTabs[k] = state.aTabs[k - 1];
            state.aTabs[slot] = op16;
        }
        return true;
    }
    case CMD_CLEARTABS:
        for (int& tab : state.aTabs)
            tab = 0;
        return true;
    default:
        return false;
    }
}

int Dokpkvr::ReadImageBlock(int pos, int& x, int& y, int& width, int& height, int& value, int& imageIndex) const
{
    const unsigned char* t = Bytes();
    if (pos < 0 || pos + 26 > TextLength() || t[pos] != 0 || t[pos + 1] != CMD_IMAGE)
        return 0;
    x = get32(t + pos + 2);
    y = get32(t + pos + 6);
    width = get32(t + pos + 10);
    height = get32(t + pos + 14);
    value = get32(t + pos + 18);
    imageIndex = get32(t + pos + 22);
    return 25;
}

int Dokpkvr::TablePlacementX(int flags, int offset, int total) const
{
    const pagegeometry& g = m_page;
    switch (flags & 7) {
    case 0: return g.nTypeLeft;
    case 1: return g.nTextLeft + (g.nTextRight - g.nTextLeft - total) / 2;
    case 2: return g.nTypeLeft + offset;
    case 3: return g.nTypeRight - total - offset;
    case 4: return g.nTextLeft + offset;
    case 5: return g.nTextRight - total - offset;
    case 6: return offset;
    default: return g.nWidth - offset;
    }
}

void Dokpkvr::ExecTableStart(DokpCanvas& dc, int pos, bool header)
{
    const unsigned char* t = Bytes() + pos;
    const int n = t[4];
    SetAlignBottom(dc);
    m_nRowHeight = t[2];
    m_nTableFlags = t[3];
    m_nRuleColour = t[5] == 8 ? 0 : t[5];
    m_nRuleWidth = t[6];
    const int p = get16(t + 7);
    m_aColWidths.SetSize(0);
    int total = 0;
    for (int i = 0; i < n; ++i) {
        m_aColWidths.Add(get16(t + 9 + 2 * i));
        total += get16(t + 9 + 2 * i);
    }
    m_nCellTextOffset = 0;
    m_rgbCellFill = 0;
    m_nCurColumn = 0;
    m_nHeaderRowsHeight = 0;
    m_nRowY = m_y;
    const pagegeometry& g = m_page;
    m_nTableX = TablePlacementX(m_nTableFlags, p, total);
    m_nSavedTextLeft = g.nTextLeft;
    m_nSavedTextRight = g.nTextRight;
    m_nTableCmdPos = pos;
    m_bInHeader = header ? 1 : 0;
    // The first row of every table gets its top rule, also of a table started without
    // header rows: with flag bit 3 (no rules between rows) such a table would otherwise be
    // drawn open at the top, the row-open flag still cleared by the previous table's end.
    m_bRowOpen = 1;
}

void Dokpkvr::ExecCell(bool drawing, DokpCanvas& dc, int pos)
{
    const unsigned char* t = Bytes() + pos;
    int cellX = m_nTableX;
    for (int i = 0; i < m_nCurColumn; ++i)
        cellX += m_aColWidths[i];
    const int cellW = m_aColWidths[m_nCurColumn];
    m_y = m_nRowY;
    pagegeometry& g = m_page;
    g.nTextLeft = cellX + 4;
    g.nLeftIndent = g.nTextLeft - g.nGutter - g.nLeftMargin;
    g.nTextRight = cellX + cellW - 4;
    g.nRightIndent = g.nWidth - g.nRightMargin - g.nTextRight;
    if (t[2])
        m_rgbCellFill = rgb(t[3], t[4], t[5]);
    if (drawing) {
        if (m_rgbCellFill)
            dc.FillRect(LX(cellX), LY(m_y), LX(cellX + cellW), LY(m_y + m_nRowHeight), m_rgbCellFill);
        if (m_nRuleColour) {
            const uint32_t c = paletteColour(m_nRuleColour);
            DrawRule(dc, cellX + cellW, m_y, cellX + cellW, m_y + m_nRowHeight, m_nRuleWidth, c);
            DrawRule(dc, cellX, m_y, cellX, m_y + m_nRowHeight, m_nRuleWidth, c);
            if (!(m_nTableFlags & 8)) {
                DrawRule(dc, cellX, m_y, cellX + cellW, m_y, m_nRuleWidth, c);
                DrawRule(dc, cellX, m_y + m_nRowHeight, cellX + cellW, m_y + m_nRowHeight, m_nRuleWidth, c);
            } else if (m_bRowOpen) {
                DrawRule(dc, cellX, m_y, cellX + cellW, m_y, m_nRuleWidth, c);
            }
        }
    }
    if (++m_nCurColumn >= m_aColWidths.GetCount()) {
        m_nCurColumn = 0;
        m_bRowOpen = 0;
        m_nRowY += m_nRowHeight;
        if (m_bInHeader)
            m_nHeaderRowsHeight += m_nRowHeight;
    }
}

void Dokpkvr::ExecEndTable(bool drawing, DokpCanvas& dc)
{
    SetAlignBaseline(dc);
    if (m_nRowHeight) {
        if (drawing && (m_nTableFlags & 8) && m_nRuleColour) {
            int total = 0;
            for (int i = 0; i < m_aColWidths.GetCount(); ++i)
                total += m_aColWidths[i];
            DrawRule(dc, m_nTableX, m_y + m_nRowHeight, m_nTableX + total, m_y + m_nRowHeight, m_nRuleWidth,
                     paletteColour(m_nRuleColour));
        }
        m_aColWidths.SetSize(0);
        m_nRowHeight = 0;
        m_page.nTextLeft = m_nSavedTextLeft;
        m_page.nTextRight = m_nSavedTextRight;
        m_y = m_nRowY;
    }
    m_nHeaderRowsHeight = 0;
    m_bInHeader = 0;
    m_bRowOpen = 0;
}

void Dokpkvr::ExecIndex(int pos, bool anchor)
{
    if (!m_bBuildingIndex)
        return;
    const unsigned char* t = Bytes() + pos;
    const int flag = t[2];
    const int head = anchor ? 9 : 5;
    const int length = get16(t + head - 2);
    for (int i = 0; i < length; ++i)
        m_bufIndex += static_cast<char>(t[head + i]);
    if (anchor)
        AddLink(get32(t + 3), m_nCurPage);
    if (flag) {
        const int n = m_bufIndex.GetLength();
        if (n > 0 && m_bufIndex.GetData()[n - 1] == CH_NEWLINE)
            m_bufIndex.GetData()[n - 1] = static_cast<char>(CH_RIGHTTAB);
        else
            m_bufIndex += static_cast<char>(CH_RIGHTTAB);
        char number[16];
        std::snprintf(number, sizeof number, "%d\n", m_nCurPage);
        for (const char* q = number; *q; ++q)
            m_bufIndex += *q;
    }
}

int Dokpkvr::ExecCommand(bool drawing, DokpCanvas& dc, int pos, finfo& state)
{
    const int length = CmdLength(pos);
    if (length == 0)
        return 0;
    if (length < 0)
        return -1;
    const unsigned char* t = Bytes() + pos;
    const int code = t[1];
    const int op16 = length >= 4 ? get16(t + 2) : 0;
    pagegeometry& g = m_page;
    auto push = [&](CStack<localpos>& stack) { stack.Push(localpos{g.nTextLeft, g.nTextRight, m_y, m_x, state}); };
    if (execStateCommand(t, length, state, g))
        return length - 1;
    switch (code) {
    case CMD_IMAGE:
        return 0;  // an image block: the callers step over it or draw it
    case CMD_SETY: m_y = op16; break;
    case CMD_MOVEY: m_y = toCoord(static_cast<long double>(m_y) + op16); break;
    case CMD_PUSHPOS: push(m_stackPos); break;
    case CMD_POPPOS:
    case CMD_PEEKPOS:
        if (const localpos* top = m_stackPos.Peek()) {
            g.nTextLeft = top->nTextLeft;
            g.nTextRight = top->nTextRight;
            m_y = top->y;
            m_x = top->x;
            if (code == CMD_POPPOS)
                m_stackPos.Pop();
        }
        break;
    case CMD_RECT:
        if (drawing) {
            const int x = get16(t + 2), y = get16(t + 4), w = get16(t + 6), h = get16(t + 8);
            const uint32_t c = paletteColour(t[11]);
            DrawRule(dc, x, y, x + w, y, t[10], c);
            DrawRule(dc, x, y, x, y + h, t[10], c);
            DrawRule(dc, x + w, y, x + w, y + h, t[10], c);
            DrawRule(dc, x, y + h, x + w, y + h, t[10], c);
        }
        break;
    case CMD_TABLE:
    case CMD_TABLEHDR:
        // A start with no columns or a row height of 0 is no table: executed, it would
        // open a table whose first cell reads a column width that is not there, or leave
        // half a table state (saved text edges, placement) behind with no table open.
        if (t[4] > 0 && t[2] > 0)
            ExecTableStart(dc, pos, code == CMD_TABLEHDR);
        break;
    case CMD_ENDTABLE: ExecEndTable(drawing, dc); break;
    case CMD_CELL:
        if (m_nRowHeight == 0 || m_nCurColumn >= m_aColWidths.GetCount())
            return 0;
        ExecCell(drawing, dc, pos);
        break;
    case CMD_ROW:
    case CMD_ENDHDR:
        // Only inside a table, and only with columns and a row height: outside one, a row
        // layout would open a table that was never started (no placement, no saved text
        // edges for its end to restore); without columns its cells would read widths that
        // are not there.
        if (t[3] > 0 && t[2] > 0 && m_nRowHeight) {
            m_nRowHeight = t[2];
            m_aColWidths.SetSize(0);
            for (int i = 0; i < t[3]; ++i)
                m_aColWidths.Add(get16(t + 4 + 2 * i));
            m_nCurColumn = 0;
            m_bRowOpen = 1;
        }
        if (code == CMD_ENDHDR)
            m_bInHeader = 0;
        break;
    case CMD_INDEX: ExecIndex(pos, false); break;
    case CMD_CELLOFFSET: m_nCellTextOffset = op16; break;
    case CMD_ANCHOR: ExecIndex(pos, true); break;
    case CMD_DRAWING: RenderDrawing(drawing, dc, pos); break;
    case CMD_PUSHSTATE: push(m_stackState); break;
    case CMD_POPSTATE:
    case CMD_PEEKSTATE:
        if (const localpos* top = m_stackState.Peek()) {
            g.nTextLeft = top->nTextLeft;
            g.nTextRight = top->nTextRight;
            state = top->state;
            if (code == CMD_POPSTATE)
                m_stackState.Pop();
        }
        break;
    default: break;  // 0 0, 14 to 17, 99
    }
    return length - 1;
}

// ---------------------------------------------------------------------------------------
// Line layout, shared by pagination (measuring only) and the line drawing (rendering).

bool Dokpkvr::LayoutLine(DokpCanvas& dc, int& lineEnd)
{
    return Line(dc, lineEnd, false);
}

bool Dokpkvr::DrawTextLine(DokpCanvas& dc, int& lineEnd, bool drawing)
{
    return Line(dc, lineEnd, drawing);
}

bool Dokpkvr::Line(DokpCanvas& dc, int& lineEnd, bool render)
{
    const unsigned char* t = Bytes();
    int len = TextLength();
    if (m_nPrintLimit >= 0 && m_nPrintLimit < len)
        len = m_nPrintLimit;
    lineEnd = 0;
    CString word;
    int lineW = 0, lineH = 0, runW = 0, runH = 0, partial = 0, seps = 0, words = 0;
    bool inWord = false;
    const bool brokeInTable = m_bBrokeInTable && m_nRowHeight >= 1;
    // After a page break inside a table the rows go on below the repeated header rows;
    // set before the leading commands place the next cell, as the page drawing does. Set
    // after them, the first cell of the page would be filled and ruled at the body top,
    // over the header rows the page drawing has just repeated there.
    const int headerRows = m_nHeaderRowsHeight;
    if (brokeInTable)
        m_nRowY = m_y = m_page.nBodyTop + headerRows;

    // Leading commands, executed once.
    while (m_nReadPos < len && t[m_nReadPos] == 0) {
        const int n = ExecCommand(render, dc, m_nReadPos, m_state);
        t = Bytes();
        if (n < 0) {
            len = m_nReadPos;
            break;
        }
        if (n == 0) {
            const int skip = CmdLength(m_nReadPos);
            if (skip != 6)  // an image block, or no command: the scan handles it
                break;
            m_nReadPos += skip;  // a cell outside a table: stepped over, not executed
            continue;
        }
        m_nReadPos += n + 1;
    }
    if (brokeInTable && m_nRowHeight == 0) {
        // The table ended before the page's first line: the page repeats no header rows.
        m_y -= headerRows;
        // Only pagination of the main text writes its page record: drawing a page must not
        // change the page table, and while the index is paginated the last main-text record
        // is not the page being laid out.
        if (m_bBusy && m_aPages.GetCount() > 0 && m_pTarget == &m_bufText)
            m_aPages[m_aPages.GetCount() - 1].nTablePos = -1;
    }
    const int start = m_nReadPos;
    int brk = start;
    finfo S = m_state;
    const finfo L = m_state;
    const pagegeometry pageAtStart = m_page;
    m_x = m_page.nTextLeft;
    m_bBrokeInTable = 0;
    auto inTable = [&] { return m_nRowHeight != 0; };
    // A line that does not fit above the body bottom moves whole to the next page, also
    // when nothing was completed on this page yet (a drawing, SETY or MOVEY at the page
    // start left m_y low). The one exception guards against a break without end: a line
    // that starts at the body top and still does not fit (taller than the page, or moved
    // down by its own commands) would not fit at the top of the next page either, and the
    // next, and so on; it stays here and runs past the body bottom.
    const bool atBodyTop = m_y == m_page.nBodyTop;

    auto pageBreakBefore = [&]() {
        lineEnd = CH_PAGEBREAK;
        ++m_nLayoutBreaks;
        m_y = m_page.nBodyTop;
        m_x = m_page.nTextLeft;
        m_state = L;
        return true;
    };
    // Renders the line from its start to `end` before m_y moves on.
    auto renderLine = [&](int end, int width, int height) {
        if (!render)
            return;
        const pagegeometry pageAfter = m_page;
        const finfo stateAfter = m_state;
        const int justify = m_state.nJustify;
        m_page = pageAtStart;
        m_state = L;
        const int readPos = m_nReadPos;
        m_nReadPos = start;
        if (inTable() && (justify == 2 || justify == 3)) {
            // The layout measures no cell text (rows have a fixed height), so its line
            // width is 0 there and would put centred text half its width right of the
            // middle, and right-aligned text past the cell's edge. The line is placed by
            // the width of its runs, as the rendering measures them, and its runs then
            // drawn from there; the vertical centring in the row is measured the same way.
            m_x = m_page.nTextLeft;
            m_bMeasuringLine = 1;
            RenderLine(dc, end, width, height, lineEnd, words);
            m_bMeasuringLine = 0;
            width = m_nLineRight - m_page.nTextLeft;
            m_page = pageAtStart;
            m_state = L;
            m_nReadPos = start;
        }
        if (lineEnd == 32 || lineEnd == 0 || justify < 2 || justify > 3)
            m_x = m_page.nTextLeft;
        else if (justify == 2)
            m_x = m_page.nTextRight - width;
        else
            m_x = m_page.nTextLeft + (m_page.nTextRight - m_page.nTextLeft - width) / 2;
        RenderLine(dc, end, width, height, lineEnd, words);
        m_nReadPos = readPos;
        m_page = pageAfter;
        m_state = stateAfter;
    };
    auto flush = [&](const finfo& st) {
        runW = lineW + partial;
        runH = lineH;
        MeasureRun(word, dc, st, runW, runH);
        word.Truncate(0);
        // A wrap goes back to the last break; with none since the line start (the words
        // were ended by commands only) the same line would be laid out again without end:
        // the word stays on the line.
        return !(m_page.nTextLeft + runW > m_page.nTextRight && words >= 1 && brk > start);
    };
    // A wrap before the word just measured.
    auto wrap = [&](bool byCommand) {
        lineEnd = 32;
        const int spaced = ApplySpacing(S, runH);
        if (!atBodyTop && !inTable() && (byCommand ? m_y + spaced >= m_page.nBodyBottom : m_y + spaced > m_page.nBodyBottom))
            return pageBreakBefore();
        renderLine(brk, lineW, lineH);
        m_y += ApplySpacing(byCommand ? m_state : S, lineH);
        m_nReadPos = brk;
        return true;
    };
    // A rule line (byte 8) drawn below a rendered line of height h (spacing applied).
    auto ruleAfter = [&](int h, bool empty) {
        if (!render) {
            m_y += h + 6;
            return;
        }
        const uint32_t colour = paletteColour(m_state.nColour);
        if (empty) {
            m_y += h + 3;
            DrawRule(dc, m_page.nTextLeft, m_y, m_page.nTextRight, m_y, 2, colour);
            m_y += 3;
        } else {
            m_y += 3;
            DrawRule(dc, m_page.nTextLeft, m_y + h, m_page.nTextRight, m_y + h, 2, colour);
            m_y += 3 + h;
        }
    };

    // A line ended by a new line, a rule line or a page break at pos. A line whose last
    // word ended before a separator breaks the page after itself when it reaches the body
    // bottom; one that ends with its word leaves that to the next line.
    auto endLine = [&](unsigned char c, int pos, bool breakAfter) {
        if (!atBodyTop && m_y + ApplySpacing(S, runH) > m_page.nBodyBottom)
            return pageBreakBefore();
        lineEnd = c == CH_PAGEBREAK ? 12 : 10;
        renderLine(pos, runW, runH);
        m_nReadPos = pos + 1;
        if (c == CH_PAGEBREAK) {
            ++m_nLayoutBreaks;
            m_y = m_page.nBodyTop;
            m_x = m_page.nTextLeft;
            return true;
        }
        const int h = ApplySpacing(S, words == 0 ? EmptyLineHeight(dc, S) : runH);
        if (c == CH_RULE)
            ruleAfter(h, words == 0);
        else
            m_y += h;
        if (breakAfter && words > 0 && m_y >= m_page.nBodyBottom) {
            lineEnd = 12;
            ++m_nLayoutBreaks;
            m_y = m_page.nBodyTop;
            m_x = m_page.nTextLeft;
        }
        return true;
    };

    int pos = start;
    for (;;) {
        if (pos >= len) {
            // End of the text.
            if (inTable()) {
                lineEnd = 0;
                return false;
            }
            // A line whose words were all followed by a separator (text ending in one space)
            // has no pending word but is still a line: returning at once would leave its
            // words undrawn and its height off the page. Only a line with nothing on it ends
            // the text without a line.
            if (word.GetLength() == 0 && words == 0 && !inWord)
                return false;
            if (word.GetLength() > 0) {
                if (!flush(m_state))
                    return wrap(false);
                ++words;
            } else {
                runW = std::max(runW, lineW);
                runH = std::max(runH, lineH);
                words += inWord ? 1 : 0;
            }
            lineEnd = 0;
            if (!atBodyTop && m_y + ApplySpacing(S, runH) > m_page.nBodyBottom)
                return pageBreakBefore();
            renderLine(len, runW, runH);
            m_y += ApplySpacing(S, runH);
            m_nReadPos = len;
            return false;
        }
        const unsigned char c = t[pos];
        if (c == 0) {
            const int length = CmdLength(pos);
            if (length < 0) {
                len = pos;
                continue;
            }
            if (length == 26 && t[pos + 1] == CMD_IMAGE) {
                if (render) {
                    int x, y, w, h, v, index;
                    ReadImageBlock(pos, x, y, w, h, v, index);
                    DrawImage(dc, index, x, y, w, h);
                }
                pos += 26;
                continue;
            }
            if (length > 0 && t[pos + 1] == CMD_CELL && (m_nRowHeight == 0 || m_nCurColumn >= m_aColWidths.GetCount())) {
                pos += length;  // a cell outside a table is stepped over
                continue;
            }
            if (length > 0) {
                if (word.GetLength() > 0 && !inTable()) {
                    if (!flush(m_state))
                        return wrap(true);
                    inWord = true;
                    lineH = runH;
                    partial = runW - lineW;
                }
                const int n = ExecCommand(render, dc, pos, S);
                t = Bytes();
                m_state = S;
                pos += n + 1;
                continue;
            }
            // No command: the byte is a character.
        }
        // Byte 2 ends a cell's text only inside a table: outside one there is no cell to end,
        // and ending the line there without moving y would print the next line over it.
        if (c == CH_CELLEND && inTable()) {
            lineEnd = 10;
            m_nReadPos = pos + 1;
            const bool empty = word.GetLength() == 0 && words == 0;
            renderLine(pos, lineW, lineH);
            if (empty)
                m_y += ApplySpacing(S, EmptyLineHeight(dc, S));
            if (m_nCurColumn == 0 && m_y + 2 * m_nRowHeight >= m_page.nBodyBottom) {
                lineEnd = 12;
                ++m_nLayoutBreaks;
                m_nRowY = m_page.nBodyTop;
                m_bBrokeInTable = 1;
                m_x = m_page.nTextLeft;
                if (empty)
                    m_state = S;
            }
            return true;
        }
        if (c == CH_BLOCKEND) {
            lineEnd = 3;
            // The pending word is measured before the line is placed: without it a text
            // of one word ended by byte 3 (a drawing's text, a header) would be placed and
            // aligned as if empty, by a width and height of 0: a centred or right-aligned
            // word would start at the centre or the right edge and run past it, and sit on
            // a line of no height.
            if (word.GetLength() > 0 && !inTable()) {
                runW = lineW + partial;
                runH = lineH;
                MeasureRun(word, dc, m_state, runW, runH);
                lineW = runW;
                lineH = runH;
            }
            renderLine(pos, lineW, lineH);
            m_nReadPos = pos + 1;
            return true;
        }
        if (c == CH_FIELD) {
            const int sub = pos + 1 < len ? t[pos + 1] : 0;
            const int wide = fieldLength(t, len, pos);
            if (wide < 0) {
                len = pos;
                continue;
            }
            if (inTable()) {  // fields are stepped over whole inside tables
                pos += wide;
                continue;
            }
            if (sub == 1 || sub == 3) {
                const int page = sub == 1 ? m_nCurPage : GetLinkPage(get16(t + pos + 2));
                if (page != 0) {
                    for (; seps > 0; --seps)
                        word += ' ';
                    word += CString(page);
                    inWord = true;
                }
                pos += wide;
                continue;
            }
            if (sub == 2) {
                pos += m_y + get16(t + pos + 2) < m_page.nBodyBottom ? 5 : 4;
                continue;
            }
            ++pos;  // an unknown sub-code is read as an ordinary byte
            continue;
        }
        const bool separator = c == ' ' || c == CH_TAB;
        const bool lineBreak = c == CH_NEWLINE || c == CH_RULE || c == CH_PAGEBREAK;
        if (separator || lineBreak) {
            if (inTable()) {
                ++pos;
                continue;
            }
            if (word.GetLength() == 0) {
                if (inWord) {
                    ++words;
                    inWord = false;
                    runW = std::max(runW, lineW);
                }
                if (lineBreak)
                    return endLine(c, pos, true);
                if (words > 0 || S.nJustify == 1)
                    word += ' ';
                ++pos;
                continue;
            }
            if (!flush(m_state))
                return wrap(false);
            ++words;
            inWord = false;
            if (lineBreak)
                return endLine(c, pos, false);
            if (c == CH_TAB) {
                // A tab leaves no pending separator: the line drawing puts the next word
                // at the stop with no space before it, and a space counted here would
                // measure that word one space wider than it is drawn and wrap a word that
                // fits.
                lineW = NextTabStop(m_page.nTextLeft + runW - m_page.nTypeLeft, m_page.nTextRight - m_page.nTypeLeft) +
                        m_page.nTypeLeft - m_page.nTextLeft;
            } else {
                lineW = runW;
                ++seps;
            }
            lineH = runH;
            partial = 0;
            brk = pos;
            ++pos;
            continue;
        }
        if (c == CH_CR) {
            ++pos;
            continue;
        }
        for (; seps > 0; --seps)
            word += ' ';
        word += static_cast<char>(c);
        inWord = true;
        ++pos;
    }
}

// ---------------------------------------------------------------------------------------
// Pagination

cmpctfinfo Dokpkvr::PageRecord() const
{
    cmpctfinfo r = cmpctfinfo::Pack(m_state);
    r.nStartPos = m_nReadPos;
    if (m_nRowHeight) {
        r.nTablePos = m_nTableCmdPos;
        r.sTextLeft = static_cast<int16_t>(m_nSavedTextLeft);
        r.sTextRight = static_cast<int16_t>(m_nSavedTextRight);
    } else {
        r.nTablePos = -1;
        r.sTextLeft = static_cast<int16_t>(m_page.nTextLeft);
        r.sTextRight = static_cast<int16_t>(m_page.nTextRight);
    }
    return r;
}

void Dokpkvr::PaginatePass(DokpCanvas& dc, CArray<cmpctfinfo>& records, int32_t& count, bool& cancelled,
                           const char* title, DokpProgress* progress)
{
    // One pass over the text m_pTarget points to, from a reset layout state: the record of
    // the first page, then one record at every page break.
    const bool main = &records == &m_aPages;
    ResetLayoutState();
    m_nReadPos = 0;
    records.SetSize(0);
    m_nRowHeight = 0;
    m_aColWidths.SetSize(0);
    m_bBrokeInTable = 0;
    count = 1;
    m_nCurPage = 1;
    records.Add(PageRecord());
    const bool shown = progress != nullptr;
    if (shown && title)
        progress->Open(title);
    if (main) {
        m_stackPos.Clear();
        m_stackState.Clear();
    }
    const int length = TextLength();
    int lineEnd = 0;
    while (LayoutLine(dc, lineEnd)) {
        if (lineEnd != CH_PAGEBREAK)
            continue;
        records.Add(PageRecord());
        ++count;
        ++m_nCurPage;
        if (main) {
            m_stackPos.Clear();
            m_stackState.Clear();
        }
        if (cancelled)
            break;
        if (shown && !progress->SetProgress(m_nReadPos, length)) {
            cancelled = true;
            break;
        }
        if (m_nMaxPages >= 1 && count > m_nMaxPages)
            break;
    }
    if (shown)
        progress->Close();
}

void Dokpkvr::Paginate(DokpCanvas& dc)
{
    PaginateImpl(dc, true);
}

void Dokpkvr::PaginateText(DokpCanvas& dc)
{
    PaginateImpl(dc, false);
}

void Dokpkvr::PaginateImpl(DokpCanvas& dc, bool withIndex)
{
    if (m_bBusy)
        return;
    const double zoom = m_dZoom;
    SetZoom(1.0);
    m_bBusy = 1;
    CBufferkvr* target = withIndex ? &m_bufText : m_pTarget;
    bool cancelled = false;
    std::unique_ptr<DokpProgress> ownProgress;
    DokpProgress* progress = m_bShowProgress ? RunProgress(ownProgress) : nullptr;
    // Links are recorded only while the index is built: the text-only pass leaves none, so
    // no page of an earlier pagination is read back as the page of a link.
    m_aLinks.SetSize(0);
    if (withIndex) {
        m_bufIndex.Release();
        m_pTarget = &m_bufIndex;
        for (int k = 0; k < 8; ++k) {
            PutCommand(CMD_SETTAB);
            *m_pTarget += static_cast<char>(k);
            Append16(50 * (k + 1));
        }
        m_pTarget = &m_bufText;
        m_bBuildingIndex = 1;
        PaginatePass(dc, m_aPages, m_nPages, cancelled, "Reimpaginazione e creazione indice in corso...", progress);
        m_bBuildingIndex = 0;
        m_pTarget = &m_bufIndex;
        PaginatePass(dc, m_aIndexPages, m_nIndexPages, cancelled, nullptr, progress);
    } else {
        m_bBuildingIndex = 0;
        PaginatePass(dc, m_aPages, m_nPages, cancelled, "Reimpaginazione in corso, Attendere...", progress);
    }
    m_pTarget = target;
    ResetLayoutState();
    m_nRowHeight = 0;
    m_aColWidths.SetSize(0);
    m_nCurPage = 1;
    m_stackPos.Clear();
    m_stackState.Clear();
    m_bBusy = 0;
    SetZoom(zoom);
}

int Dokpkvr::EnsurePaginated()
{
    if (m_bBusy)
        return 0;
    if (m_aPages.GetCount() > 0)
        return 1;
    DokpCanvas& dc = MeasureDc();
    PrepareDc(dc);
    m_hFont = CreateStateFont(dc, m_state);
    dc.SelectFont(m_hFont);
    m_stateSaved = m_state;
    Paginate(dc);
    return 1;
}
