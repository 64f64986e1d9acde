// The document's main text to RTF and back.
//
// The export walks the compiled text byte by byte, collects characters into runs, maps
// the text-state commands onto the writer's current format and writes tables as RTF
// tables. Inside a table a format change that comes after the first characters of a cell
// is written into the cell's text as an inline code of the writer, so that the cell keeps
// its first characters in the format they were written in.
#include "documents/dokpkvr.h"
#include "documents/rtffilekvr.h"
#include "windows/cdialog.h"

#include <algorithm>

using namespace dokp;

namespace {

// The table widths of a row definition, in twips.
CArray<int> twipWidths(const unsigned char* w, int n)
{
    CArray<int> a;
    for (int i = 0; i < n; ++i)
        a.Add(rtf::toTwips(get16(w + 2 * i)));
    return a;
}

} // namespace

void Dokpkvr::MergeCellFormat(RTFFilekvr& rtf, const finfo& state)
{
    RTFFilekvr::runformat& f = rtf.m_current;
    if (state.bBold)
        f.bBold = 1;
    if (state.bItalic)
        f.bItalic = 1;
    if (state.nScript != 1)
        f.nScript = state.nScript;
    if (state.nColour != 1)
        f.nColour = state.nColour;
    if (state.nSize != 8)
        f.nSize = state.nSize;
}

int Dokpkvr::ExportCommandToRtf(int pos, CString& pending, finfo& state, RTFFilekvr& rtf)
{
    const unsigned char* t = Bytes();
    const int len = TextLength();
    if (pos >= len || t[pos] != 0)
        return 0;
    const int length = CmdLength(pos);
    if (length < 0)
        return len - pos - 1;  // cut off by the end: the walk ends
    if (length == 0)
        return 0;  // a byte 0 before an unknown code (damaged text): the walk drops it alone
    if (t[pos + 1] == 0)
        return 1;
    const unsigned char* c = t + pos;
    const int code = c[1];
    const bool inTable = m_nRowHeight != 0;
    const bool inlineMode = pending.GetLength() > 0 && inTable;
    if (!inlineMode && pending.GetLength() > 0) {
        rtf.Write(pending.c_str());
        pending = CString();
    }
    RTFFilekvr::runformat& f = rtf.m_current;
    auto inlineCode = [&](const char* format, int v) {
        char b[32];
        std::snprintf(b, sizeof b, format, v);
        pending += b;
    };
    switch (code) {
    case CMD_BOLD:
        state.bBold = c[2] == 2;
        if (inlineMode)
            inlineCode("|b%c;", state.bBold ? 's' : 'n');
        else
            f.bBold = state.bBold;
        break;
    case CMD_ITALIC:
        state.bItalic = c[2] == 2;
        if (inlineMode)
            inlineCode("|i%c;", state.bItalic ? 's' : 'n');
        else
            f.bItalic = state.bItalic;
        break;
    case CMD_SCRIPT:
        state.nScript = c[2];
        if (inlineMode)
            inlineCode("|Z%c;", c[2] == 1 ? 'n' : c[2] == 2 ? 'a' : 'p');
        else
            f.nScript = c[2];
        break;
    case CMD_COLOUR:
        state.nColour = c[2];
        if (inlineMode)
            inlineCode("|c%d;", c[2]);
        else
            f.nColour = c[2];
        break;
    case CMD_JUSTIFY:
        if (inlineMode)
            inlineCode("|J%c;", c[2] == 1 ? 's' : c[2] == 2 ? 'd' : c[2] == 3 ? 'c' : 'g');
        else
            f.nJustify = c[2];
        break;
    case CMD_FONT:
        if (inlineMode)
            inlineCode("|F%c;", c[2] == 1 ? 'a' : c[2] == 2 ? 't' : c[2] == 3 ? 's' : 'c');
        else
            f.nFont = c[2];
        break;
    case CMD_SIZE:
        state.nSize = c[2];
        if (inlineMode)
            inlineCode("|D%d;", c[2]);
        else
            f.nSize = c[2];
        break;
    case CMD_LEFTINDENT:
        m_page.nLeftIndent = get16(c + 2);
        m_page.nTextLeft = m_page.nGutter + m_page.nLeftMargin + m_page.nLeftIndent;
        if (!inlineMode)
            f.nLeftIndent = rtf::toTwips(get16(c + 2));
        break;
    case CMD_SETTAB:
        if (c[2] < 10)
            f.aTabs[c[2]] = rtf::toTwips(get16(c + 3));
        break;
    case CMD_CLEARTABS:
        std::fill(std::begin(f.aTabs), std::end(f.aTabs), 0);
        break;
    case CMD_SETY:
        m_y = get16(c + 2);
        break;
    case CMD_MOVEY:
        m_y += get16(c + 2);
        break;
    case CMD_TABLE:
    case CMD_TABLEHDR: {
        const int n = c[4];
        m_nRowHeight = c[2];
        m_nTableFlags = c[3];
        m_nRuleColour = c[5] == 8 ? 0 : c[5];
        m_nRuleWidth = c[6];
        m_aColWidths.SetSize(0);
        int total = 0;
        for (int i = 0; i < n; ++i) {
            m_aColWidths.Add(get16(c + 9 + 2 * i));
            total += get16(c + 9 + 2 * i);
        }
        m_nTableX = TablePlacementX(m_nTableFlags, get16(c + 7), total);
        m_nRowY = m_y;
        m_nSavedTextLeft = m_page.nTextLeft;
        m_nTableCmdPos = pos;
        m_nCurColumn = 0;
        m_nCellTextOffset = 0;
        m_rgbCellFill = 0;
        m_nHeaderRowsHeight = 0;
        m_bInHeader = code == CMD_TABLEHDR ? 1 : 0;
        rtf.StartTable(22, twipWidths(c + 9, n));
        f.nLeftIndent = 0;
        break;
    }
    case CMD_ENDTABLE:
        rtf.EndTable();
        f.nLeftIndent = rtf::toTwips(m_page.nLeftIndent);
        if (m_nRowHeight) {
            m_aColWidths.SetSize(0);
            m_nRowHeight = 0;
            m_y = m_nRowY;
        }
        m_nHeaderRowsHeight = 0;
        m_bInHeader = 0;
        break;
    case CMD_CELL:
        MergeCellFormat(rtf, state);
        if (inTable) {
            m_y = m_nRowY;
            if (c[2])
                m_rgbCellFill = rgb(c[3], c[4], c[5]);
            if (++m_nCurColumn >= m_aColWidths.GetCount()) {
                m_nCurColumn = 0;
                m_nRowY += m_nRowHeight;
                if (m_bInHeader)
                    m_nHeaderRowsHeight += m_nRowHeight;
            }
        }
        break;
    case CMD_ROW:
    case CMD_ENDHDR: {
        const int n = c[3];
        rtf.EndTable();
        rtf.StartTable(22, twipWidths(c + 4, n));
        m_nRowHeight = c[2];
        m_aColWidths.SetSize(0);
        for (int i = 0; i < n; ++i)
            m_aColWidths.Add(get16(c + 4 + 2 * i));
        m_nCurColumn = 0;
        if (code == CMD_ENDHDR)
            m_bInHeader = 0;
        break;
    }
    case CMD_CELLOFFSET:
        m_nCellTextOffset = get16(c + 2);
        break;
    case CMD_DRAWING:
        // Nothing of a drawing goes into RTF, but its box moves the text below it.
        RenderDrawing(false, MeasureDc(), pos);
        break;
    default:
        // Third style, right indent, spacing, images, rectangles, position and state
        // stacks, index entries, anchors and drawings carry nothing into RTF.
        break;
    }
    return length - 1;
}

bool Dokpkvr::WriteRtf(RTFFilekvr& rtf, bool progress)
{
    if (m_bBusy)
        return false;
    m_bBusy = 1;
    m_nRowHeight = 0;
    m_bBuildingIndex = 0;
    m_bDrawingIndex = 0;
    m_aColWidths.SetSize(0);
    finfo state;
    CBufferkvr* target = m_pTarget;
    m_pTarget = &m_bufText;
    std::unique_ptr<DokpProgress> ownProgress;
    DokpProgress* bar = progress ? RunProgress(ownProgress) : nullptr;
    if (bar)
        bar->Open("Esportazione in corso, Attendere...");
    const int len = m_bufText.GetLength();
    rtf.m_body = CString();
    // The body streams to the file about once per document length (its low 16 bits; a
    // zero step counts as 1).
    rtf.m_body.SetGrowthStep(len & 0xFFFF);
    rtf.m_nPaperWidth = rtf::toTwips(m_page.nWidth);
    rtf.m_nPaperHeight = rtf::toTwips(m_page.nHeight);
    rtf.m_nLeftMargin = rtf::toTwips(m_page.nLeftMargin);
    rtf.m_nGutter = rtf::toTwips(m_page.nGutter);
    rtf.m_nRightMargin = rtf::toTwips(m_page.nRightMargin);
    rtf.m_nTopMargin = rtf::toTwips(m_page.nTopMargin);
    rtf.m_nBottomMargin = rtf::toTwips(m_page.nBottomMargin);
    rtf.BuildHeader();
    const unsigned char* t = Bytes();
    const int step = std::max(len / 1000, 1);
    CString pending;
    for (int i = 0; i < len;) {
        if (bar && i % step == 0 && !bar->SetProgress(i, len))
            break;
        const int n = ExportCommandToRtf(i, pending, state, rtf);
        if (n) {
            i += n + 1;
            continue;
        }
        const unsigned char ch = t[i];
        if (ch == CH_CELLEND) {
            rtf.CellText(pending.c_str());
            pending = CString();
            ++i;
        } else if (ch == CH_BLOCKEND || ch == 0) {
            ++i;
        } else if (ch == CH_FIELD) {
            const int sub = i + 1 < len ? t[i + 1] : 0;
            i += sub == 2 ? 5 : sub == 3 ? 4 : 2;
        } else if (ch == '|') {
            pending += "||";
            ++i;
        } else {
            pending += static_cast<char>(ch);
            ++i;
        }
    }
    if (pending.GetLength())
        rtf.Write(pending.c_str());
    if (bar)
        bar->Close();
    m_pTarget = target;
    m_bBusy = 0;
    return true;
}

bool Dokpkvr::ExportRtfFile(CString fileName)
{
    // A busy document exports nothing and says so: opening the file first and returning
    // true for an RTF without body would report a failure as a success.
    if (m_bBusy)
        return false;
    RTFFilekvr rtf;
    if (!rtf.Open(fileName))
        return false;
    // The export always shows its progress, whatever the document asks of its pagination.
    WriteRtf(rtf, true);
    // A write that fails on close (a full disk) is reported, not taken as a success.
    return rtf.Close() != 0;
}

bool Dokpkvr::ShowInRichEdit(CString& rtfText)
{
    RTFFilekvr rtf;
    if (!WriteRtf(rtf, false))
        return false;
    rtf.GetText(rtfText);
    return true;
}

bool Dokpkvr::ShowInRichEdit(CDialog* dialog, int controlId)
{
    CString text;
    if (!dialog || !ShowInRichEdit(text))
        return false;
    return dialog->SetRtfText(controlId, text) != 0;
}

bool Dokpkvr::ImportRtf(RTFFilekvr& rtf)
{
    // While the document is being paginated (its progress dialog lets window messages
    // run) the import is refused: the text it appended would lie beyond the length the
    // pagination took at its start, and the repagination that must follow refuses while
    // busy, so the imported text would get no page and never be shown or printed while
    // the import answered that it was done.
    if (m_bBusy)
        return false;
    rtf.ReadInto(*this);
    Repaginate();
    return true;
}

bool Dokpkvr::ImportRtfFile(CString fileName, bool)
{
    RTFFilekvr rtf;
    if (!rtf.Load(fileName))
        return false;
    return ImportRtf(rtf);
}

bool Dokpkvr::RtfFileToMarkup(CString fileName, CString& markup)
{
    RTFFilekvr rtf;
    if (!rtf.Load(fileName))
        return false;
    return rtf.ReadAsMarkup(markup);
}
