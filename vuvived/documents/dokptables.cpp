// The table builders: each call appends table commands to the compiled text.
#include "documents/dokpkvr.h"

#include "framework/obj.h"

#include <cstdarg>
#include <cstdio>

using namespace dokp;

namespace {

// Column counts and row heights are stored in one byte and widths in 16 bits: a call
// whose values do not fit is refused like one with no columns.
bool fits(int rowHeight, const CArray<int>& widths)
{
    // The limits are those of the stored fields: 256 columns cast to one byte would be written as
    // a count of 0, while 256 widths still followed.
    if (widths.GetCount() < 1 || widths.GetCount() > 255 || rowHeight < 1 || rowHeight > 255)
        return false;
    for (int i = 0; i < widths.GetCount(); ++i)
        if (widths[i] < 0 || widths[i] > 0xFFFF)
            return false;
    return true;
}

// Only reports: the callers take no result from it and go on with their own work.
void incomplete(const char* call)
{
    CObj::ShowError(CString("%s chiamata prima di completare la o le righe precedenti", call));
}

} // namespace

// Writes the table definition in the byte order ExportCommandToRtf reads: row height at offset 2
// from the command's start, flags at 3, column count at 4, rule colour at 5, rule width at 6, x at
// 7 and the widths from 9. The callers must have passed the values through fits() first, because
// the casts here cut them silently.
bool Dokpkvr::TableStartImpl(unsigned char code, int flags, int x, int rowHeight, int ruleColour, int ruleWidth,
                             const CArray<int>& widths)
{
    PutCommand(code);
    *m_pTarget += static_cast<char>(rowHeight);
    *m_pTarget += static_cast<char>(flags);
    *m_pTarget += static_cast<char>(widths.GetCount());
    *m_pTarget += static_cast<char>(ruleColour);
    *m_pTarget += static_cast<char>(ruleWidth);
    Append16(x);
    for (int i = 0; i < widths.GetCount(); ++i)
        Append16(widths[i]);
    // These three values drive CellImpl, which learns from them when a row is full and how high it
    // is.
    m_nColumns = widths.GetCount();
    m_nCellsInRow = 0;
    m_nRowHeightDef = rowHeight;
    return true;
}

bool Dokpkvr::StartTabella(int flags, int x, int rowHeight, int ruleColour, int ruleWidth, const CArray<int>& widths)
{
    if (!fits(rowHeight, widths))
        return false;
    TableStartImpl(CMD_TABLE, flags, x, rowHeight, ruleColour, ruleWidth, widths);
    *m_pTarget += static_cast<char>(CH_BLOCKEND);
    // Without this, rows completed in a plain table would be added to the header total.
    m_bDefiningHeader = 0;
    return true;
}

bool Dokpkvr::StartIntestazioneTabella(int flags, int x, int rowHeight, int ruleColour, int ruleWidth,
                                       const CArray<int>& widths)
{
    if (!fits(rowHeight, widths))
        return false;
    *m_pTarget += static_cast<char>(CH_FIELD);
    *m_pTarget += static_cast<char>(2);
    // The header's height is known only when its rows are complete, so two zero bytes hold its
    // place. Their position is kept as an offset, which stays right while text is appended.
    m_nHeaderHeightPos = m_pTarget->GetLength();
    Append16(0);
    *m_pTarget += static_cast<char>(CH_PAGEBREAK);
    m_bDefiningHeader = 1;
    m_nHeaderTotal = 0;
    return TableStartImpl(CMD_TABLEHDR, flags, x, rowHeight, ruleColour, ruleWidth, widths);
}

// Returns the cell's number in its row: with three columns the calls give 1, 2, 3 and then 1
// again. The colour is stored low byte first, so 0x030201 becomes the bytes 1, 2, 3.
int Dokpkvr::CellImpl(bool fill, uint32_t colour, const char* text)
{
    PutCommand(CMD_CELL);
    *m_pTarget += static_cast<char>(fill ? 1 : 0);
    *m_pTarget += static_cast<char>(fill ? colour & 255 : 0);
    *m_pTarget += static_cast<char>(fill ? (colour >> 8) & 255 : 0);
    *m_pTarget += static_cast<char>(fill ? (colour >> 16) & 255 : 0);
    Append(text);
    *m_pTarget += static_cast<char>(CH_CELLEND);
    if (++m_nCellsInRow >= m_nColumns) {
        m_nCellsInRow = 0;
        if (m_bDefiningHeader)
            m_nHeaderTotal += m_nRowHeightDef;
    }
    return m_nCellsInRow == 0 ? m_nColumns : m_nCellsInRow;
}

int Dokpkvr::Cella(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string buffer = dokp::vformat(format, args);
    va_end(args);
    return CellImpl(false, 0, buffer.c_str());
}

// Colour 0 still sets the fill flag here; only the overload without a colour writes an unfilled
// cell.
int Dokpkvr::Cella(uint32_t fill, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string buffer = dokp::vformat(format, args);
    va_end(args);
    return CellImpl(true, fill, buffer.c_str());
}

void Dokpkvr::AppendRowLayout(int code, int rowHeight, const CArray<int>& widths)
{
    PutCommand(code);
    *m_pTarget += static_cast<char>(rowHeight);
    *m_pTarget += static_cast<char>(widths.GetCount());
    for (int i = 0; i < widths.GetCount(); ++i)
        Append16(widths[i]);
}

bool Dokpkvr::ContinueTabella(int rowHeight, const CArray<int>& widths)
{
    if (!fits(rowHeight, widths))
        return false;
    if (m_nCellsInRow != 0)
        incomplete("ContinueTabella()");
    AppendRowLayout(CMD_ROW, rowHeight, widths);
    m_nColumns = widths.GetCount();
    // Restarted even after the message, so that the next cell counts as the first of the new
    // layout.
    m_nCellsInRow = 0;
    m_nRowHeightDef = rowHeight;
    return true;
}

bool Dokpkvr::EndIntestazioneStartTabella(int rowHeight, const CArray<int>& widths)
{
    if (!fits(rowHeight, widths))
        return false;
    AppendRowLayout(CMD_ENDHDR, rowHeight, widths);
    *m_pTarget += static_cast<char>(CH_BLOCKEND);
    if (m_nCellsInRow != 0)
        incomplete("EndIntestazioneStartTabella()");
    m_nCellsInRow = 0;
    // The total holds the completed header rows plus this row height: two rows of 50 followed by a
    // height of 40 give 140, stored below as the bytes 0 and 140.
    m_nHeaderTotal += rowHeight;
    if (m_bDefiningHeader && m_nHeaderHeightPos >= 0 && m_nHeaderHeightPos + 2 <= m_pTarget->GetLength()) {
        m_pTarget->GetData()[m_nHeaderHeightPos] = static_cast<char>((m_nHeaderTotal >> 8) & 255);
        m_pTarget->GetData()[m_nHeaderHeightPos + 1] = static_cast<char>(m_nHeaderTotal & 255);
    }
    // With -1 in place, a later call cannot write into the height field of this header again.
    m_nHeaderHeightPos = -1;
    m_bDefiningHeader = 0;
    m_nColumns = widths.GetCount();
    m_nRowHeightDef = rowHeight;
    return true;
}

void Dokpkvr::EndTabella()
{
    if (m_nCellsInRow != 0)
        incomplete("EndTabella()");
    PutCommand(CMD_ENDTABLE);
}
