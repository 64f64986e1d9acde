// Vector drawings: one command 36 holding a box and a figure in its own coordinates
// (metres, y upwards), fitted to the box or drawn at a standard scale.
//
// | item          | bytes                    | content                                     |
// |---------------|--------------------------|---------------------------------------------|
// | break         | 5                        | 4, 2, height (16-bit), 12                   |
// | command       | 2                        | 0, 36                                       |
// | flags         | 4 (1 in texts up to v3)  | placement 0-7, 0x10 0x20 0x40 0x80 0x100 0x200 |
// | height        | 2                        | box height, high byte first                 |
// | length        | 4                        | bytes from this field to the block's end    |
// | bounds        | 16                       | min x, max x, min y, max y (floats)         |
// | x, width      | 2 + 2                    | high byte first                             |
// | frame         | 1 + 3                    | pen width, red, green, blue                 |
// | unit          | 4                        | float: factor or scale code                 |
// | primitives    | rest                     | kind byte and its data                      |
#include "documents/dokpkvr.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

using namespace dokp;

void Dokpkvr::AppendFloat(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    m_pTarget->AppendInt(static_cast<int>(bits));
}

void Dokpkvr::DrawingBounds(float x, float y)
{
    m_fMinX = std::min(m_fMinX, x);
    m_fMaxX = std::max(m_fMaxX, x);
    m_fMinY = std::min(m_fMinY, y);
    m_fMaxY = std::max(m_fMaxY, y);
}

bool Dokpkvr::BeginDrawing(int flags, int x, int width, int height, float unit, int frameWidth, uint32_t frameColour)
{
    *m_pTarget += static_cast<char>(CH_FIELD);
    *m_pTarget += static_cast<char>(2);
    Append16(height);
    *m_pTarget += static_cast<char>(CH_PAGEBREAK);
    PutCommand(CMD_DRAWING);
    m_pTarget->AppendInt(flags);
    Append16(height);
    m_nDrawingLenPos = m_pTarget->GetLength();
    for (int i = 0; i < 5; ++i)
        m_pTarget->AppendInt(0);
    Append16(x);
    Append16(width);
    *m_pTarget += static_cast<char>(frameWidth);
    *m_pTarget += static_cast<char>(frameColour & 255);
    *m_pTarget += static_cast<char>((frameColour >> 8) & 255);
    *m_pTarget += static_cast<char>((frameColour >> 16) & 255);
    AppendFloat(unit);
    m_fMinX = m_fMinY = 1e20f;
    m_fMaxX = m_fMaxY = -1e20f;
    m_nPolylineLeft = 0;
    m_bInDrawing = 1;
    return true;
}

bool Dokpkvr::DrawLine(float x1, float y1, float x2, float y2)
{
    *m_pTarget += static_cast<char>(2);
    for (float v : {x1, y1, x2, y2})
        AppendFloat(v * 10000);
    DrawingBounds(x1 * 10000, y1 * 10000);
    DrawingBounds(x2 * 10000, y2 * 10000);
    return true;
}

bool Dokpkvr::DrawCircle(float x, float y, float r)
{
    *m_pTarget += static_cast<char>(3);
    for (float v : {x, y, r})
        AppendFloat(v * 10000);
    DrawingBounds((x - r) * 10000, (y - r) * 10000);
    DrawingBounds((x + r) * 10000, (y + r) * 10000);
    return true;
}

bool Dokpkvr::DrawPolyline(const float points[][2], int n)
{
    *m_pTarget += static_cast<char>(4);
    m_pTarget->AppendInt(n);
    for (int i = 0; i < n; ++i) {
        const float x = std::trunc(points[i][0] * 10000), y = std::trunc(points[i][1] * 10000);
        AppendFloat(x);
        AppendFloat(y);
        DrawingBounds(x, y);
    }
    return true;
}

bool Dokpkvr::BeginPolyline(int n)
{
    *m_pTarget += static_cast<char>(4);
    m_pTarget->AppendInt(n);
    m_nPolylineLeft = std::max(n, 0);
    return true;
}

bool Dokpkvr::PolylinePoint(float x, float y)
{
    if (m_nPolylineLeft <= 0)
        return false;  // more points than announced would corrupt the block
    --m_nPolylineLeft;
    AppendFloat(x * 10000);
    AppendFloat(y * 10000);
    DrawingBounds(x * 10000, y * 10000);
    return true;
}

bool Dokpkvr::DrawDot(float x, float y, float r)
{
    *m_pTarget += static_cast<char>(5);
    AppendFloat(x * 10000);
    AppendFloat(y * 10000);
    AppendFloat(r);
    DrawingBounds(x * 10000 - r, y * 10000 - r);
    DrawingBounds(x * 10000 + r, y * 10000 + r);
    return true;
}

bool Dokpkvr::SetDrawColour(uint32_t colour)
{
    *m_pTarget += static_cast<char>(1);
    *m_pTarget += static_cast<char>(colour & 255);
    *m_pTarget += static_cast<char>((colour >> 8) & 255);
    *m_pTarget += static_cast<char>((colour >> 16) & 255);
    return true;
}

bool Dokpkvr::DrawText(int x, int y, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string buffer = dokp::vformat(format, args);
    va_end(args);
    *m_pTarget += static_cast<char>(7);
    m_pTarget->AppendInt(x);
    m_pTarget->AppendInt(y);
    Append(buffer.c_str());
    *m_pTarget += static_cast<char>(CH_BLOCKEND);
    return true;
}

bool Dokpkvr::EndDrawing()
{
    // Without an open drawing there is no placeholder of this drawing to fill: writing at
    // the stale position of an earlier one would overwrite the bytes of the text there.
    if (!m_bInDrawing || m_nDrawingLenPos + 20 > m_pTarget->GetLength())
        return false;
    m_pTarget->SetIntAt(m_nDrawingLenPos, m_pTarget->GetLength() - m_nDrawingLenPos);
    int pos = m_nDrawingLenPos + 4;
    for (float v : {m_fMinX, m_fMaxX, m_fMinY, m_fMaxY}) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        m_pTarget->SetIntAt(pos, static_cast<int>(bits));
        pos += 4;
    }
    m_bInDrawing = 0;
    return true;
}

int Dokpkvr::RenderDrawing(bool drawing, DokpCanvas& dc, int position)
{
    const int total = CmdLength(position);
    if (total <= 0)
        return total < 0 ? -1 : 0;
    const unsigned char* t = Bytes() + position;
    const int lenOff = drawingLengthOffset(m_nVersion);
    const int flags = m_nVersion <= 3 ? t[2] | 0x300 : get32(t + 2);
    const int storedHeight = get16(t + lenOff - 2);
    if (!drawing) {
        if (!(flags & 0x10))
            m_y += storedHeight;
        return total - 1;
    }
    const unsigned char* h = t + lenOff + 4;
    const float minX = getFloat(h), maxX = getFloat(h + 4), minY = getFloat(h + 8), maxY = getFloat(h + 12);
    const int storedX = get16(h + 16), storedWidth = get16(h + 18);
    const int frameWidth = h[20];
    const uint32_t frameColour = rgb(h[21], h[22], h[23]);
    const float unit = getFloat(h + 24);
    const pagegeometry& g = m_page;

    // Box.
    const int y = m_y;
    int width = std::min(storedWidth, g.nTypeRight - g.nTypeLeft);
    int height = std::min(storedHeight, g.nBodyBottom - g.nBodyTop);
    int x = 0;
    switch (flags & 7) {
    case 0: x = storedX; break;
    case 1: x = g.nTextLeft + (g.nTextRight - g.nTextLeft - width) / 2; break;
    case 2: x = g.nTextLeft; break;
    case 3: x = g.nTextRight - width; break;
    case 4: x = std::min(g.nTypeLeft + storedX, g.nTypeRight - 100); break;
    case 5: x = std::max(g.nTypeRight - width - storedX, g.nTypeLeft); break;
    case 6: x = std::max(g.nGutter + storedX, 0); break;
    default: x = std::max(g.nWidth - width - storedX, g.nTypeLeft); break;
    }
    if ((flags & 0x20) || x + width > g.nTypeRight)
        width = g.nTypeRight - x;
    if ((flags & 0x40) || y + height > g.nBodyBottom)
        height = g.nBodyBottom - y;

    // Extent, fitting factor and scale.
    const long double dx = std::max<long double>(static_cast<long double>(maxX) - minX, 1e-10L);
    const long double dy = std::max<long double>(static_cast<long double>(maxY) - minY, 1e-10L);
    const long double fit = std::min((width - 60) / dx, (height - 60) / dy);
    struct Code {
        float below;
        int a, b;
        long double factor;
    };
    static const Code codes[] = {{-10000000.f, 1, 10, 0.1L},   {-1000000.f, 1, 100, 0.01L}, {-100000.f, 1, 1000, 0.001L},
                                 {-10000.f, 1, 10000, 0.0001L}, {-1000.f, 10, 1, 10.L},      {-100.f, 100, 1, 100.L},
                                 {-10.f, 1000, 1, 1000.L},      {-1.f, 10000, 1, 10000.L}};
    const Code* code = nullptr;
    for (const Code& c : codes)
        if (unit < c.below) {
            code = &c;
            break;
        }
    long double factor = code ? code->factor : static_cast<long double>(unit);
    int labelA = 0, labelB = 0;
    if (!(flags & 0x80)) {
        factor = fit;
    } else if (factor <= fit) {
        // The scale of step 3 is kept whenever the figure fits at it: a standard scale with
        // its label, or a factor given as the unit itself, without one.
        if (code) {
            labelA = code->a;
            labelB = code->b;
        }
    } else {
        bool found = false;
        if (code && code->a == 1 && code->b <= 1000) {
            static const long double steps[] = {0.5L, 0.2L, 0.1L, 0.05L, 0.02L, 0.01L, 0.005L, 0.002L, 0.001L};
            for (long double s : steps) {
                const long double d = code->b / s;
                if (factor * s < fit && d <= 10000.0L + 1e-9L) {
                    factor *= s;
                    labelA = 1;
                    labelB = static_cast<int>(std::llround(static_cast<double>(d)));
                    found = true;
                    break;
                }
            }
        }
        if (!found)
            factor = fit;
    }
    if (labelA) {
        char label[48];
        std::snprintf(label, sizeof label, "Scala %d:%d", labelA, labelB);
        const DokpCanvas::Align align = dc.GetTextAlign();
        dc.SetTextAlign(DokpCanvas::AlignBottom);
        dc.SelectFont(CreateStateFont(dc, m_state));
        dc.SetTextColor(paletteColour(m_state.nColour));
        dc.TextOut(LX(x + 10), LY(y + height), label, static_cast<int>(std::strlen(label)));
        dc.SetTextAlign(align);
    }
    const long double left = (flags & 0x100) ? (width - dx * factor) / 2 : 30;
    const long double top = (flags & 0x200) ? (height - dy * factor) / 2 : 30;
    if (frameWidth > 0) {
        DrawRule(dc, x, y, x + width, y, frameWidth, frameColour);
        DrawRule(dc, x, y, x, y + height, frameWidth, frameColour);
        DrawRule(dc, x + width, y, x + width, y + height, frameWidth, frameColour);
        DrawRule(dc, x, y + height, x + width, y + height, frameWidth, frameColour);
    }
    auto px = [&](float v) { return toCoord((v - minX) * factor + x + left); };
    auto py = [&](float v) { return toCoord((maxY - v) * factor + y + top); };

    // Texts are laid out with the box as the page.
    const pagegeometry savedPage = m_page;
    const finfo savedState = m_state;
    const int savedHeader = m_nHeaderHeight, savedFooter = m_nFooterHeight, savedBreaks = m_nLayoutBreaks;
    const int savedPage_ = m_nCurPage, savedRead = m_nReadPos, savedLimit = m_nPrintLimit;
    pagegeometry& p = m_page;
    p.nLeftMargin = x + 30;
    p.nRightMargin = p.nWidth - (x + width) + 30;
    p.nTopMargin = y + 30;
    p.nBottomMargin = p.nHeight - y - height + 30;
    p.nLeftIndent = p.nRightIndent = 0;
    p.Update();
    m_nHeaderHeight = m_nFooterHeight = 0;

    const int end = position + total;
    int pos = position + lenOff + DrawingHeaderAfterLength;
    int penWidth = 1;
    uint32_t pen = 0;
    // A text of a drawing may itself hold a drawing: beyond four levels the rest of the
    // block is skipped, so a text that nests drawings without end cannot exhaust the stack.
    ++m_nDrawingDepth;
    auto drawText = [&](int from) {
        // Lines up to the text's byte 3 (or the block's end).
        m_nReadPos = from;
        m_nPrintLimit = end;
        m_x = m_page.nTextLeft;
        int lineEnd = 0;
        while (m_nReadPos < end && DrawTextLine(dc, lineEnd, true) && lineEnd != CH_BLOCKEND) {
        }
        // The text ends where its line layout ended, behind the byte 3 that ended its last
        // line. The first raw byte 3 from its start is not that end when the text holds a
        // command or a field whose operand is 3 (colour 3, centred, subscript, link 3...):
        // the primitives after the text would be read from the middle of it.
        if (lineEnd == CH_BLOCKEND && m_nReadPos > from && m_nReadPos <= end)
            return m_nReadPos;
        return end;  // a text without its byte 3 runs to the block's end
    };
    while (pos < end) {
        const unsigned char* q = Bytes() + pos;
        const int left_ = end - pos - 1;
        const int kind = q[0];
        if (kind == 0 && left_ >= 1) {
            penWidth = q[1];
            pos += 2;
        } else if (kind == 1 && left_ >= 3) {
            pen = rgb(q[1], q[2], q[3]);
            pos += 4;
        } else if (kind == 2 && left_ >= 16) {
            DrawRule(dc, px(getFloat(q + 1)), py(getFloat(q + 5)), px(getFloat(q + 9)), py(getFloat(q + 13)), penWidth, pen);
            pos += 17;
        } else if (kind == 3 && left_ >= 12) {
            DrawPageCircle(dc, px(getFloat(q + 1)), py(getFloat(q + 5)),
                           toCoord(getFloat(q + 9) * factor), penWidth, pen);
            pos += 13;
        } else if (kind == 4 && left_ >= 4) {
            const int n = get32(q + 1);
            if (n < 0 || n > (left_ - 4) / 8)
                break;
            std::vector<int> xy;
            for (int i = 0; i < n; ++i) {
                xy.push_back(LX(px(getFloat(q + 5 + 8 * i))));
                xy.push_back(LY(py(getFloat(q + 9 + 8 * i))));
            }
            if (n >= 1)
                dc.Polyline(xy, std::max(1, LL(penWidth)), pen);
            pos += 5 + 8 * n;
        } else if (kind == 5 && left_ >= 12) {
            dc.FilledCircle(LX(px(getFloat(q + 1))), LY(py(getFloat(q + 5))),
                            toCoord(getFloat(q + 9) * static_cast<long double>(m_dZoom)), pen);
            pos += 13;
        } else if (kind == 6) {
            pos = m_nDrawingDepth <= 4 ? drawText(pos + 1) : end;
        } else if (kind == 7 && left_ >= 8) {
            // A text's place inside its box: kept within 10 m of the box.
            const int tx = std::clamp(get32(q + 1), -100000, 100000), ty = std::clamp(get32(q + 5), -100000, 100000);
            const int indent = m_page.nLeftIndent, textY = m_y;
            m_page.nLeftIndent = tx;
            m_page.nTextLeft = toCoord(static_cast<long double>(m_page.nGutter) + m_page.nLeftMargin + tx);
            m_y = toCoord(static_cast<long double>(y) + ty);
            pos = m_nDrawingDepth <= 4 ? drawText(pos + 9) : end;
            m_page.nLeftIndent = indent;
            m_page.nTextLeft = m_page.nGutter + m_page.nLeftMargin + indent;
            m_y = textY;  // a placed text leaves the flow of the box's other texts where it was
        } else if (kind <= 7) {
            break;  // a primitive cut off by the block's end
        } else {
            ++pos;  // an unknown kind byte is skipped
        }
    }
    --m_nDrawingDepth;
    m_page = savedPage;
    m_state = savedState;
    m_nHeaderHeight = savedHeader;
    m_nFooterHeight = savedFooter;
    m_nLayoutBreaks = savedBreaks;
    m_nCurPage = savedPage_;
    m_nReadPos = savedRead;
    m_nPrintLimit = savedLimit;
    m_y = y + ((flags & 0x10) ? 0 : height);
    return total - 1;
}
