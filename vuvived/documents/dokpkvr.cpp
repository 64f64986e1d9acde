// The document object, the compiled text's records and the markup compiler.
#include "documents/dokpkvr.h"

#include "framework/hfile.h"
#include "framework/obj.h"
#include "geometry/newcbitmapkvr.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <strings.h>

namespace dokp {

// Colour indexes count from 1, so the lookup subtracts one: index 3 reads entry 2, rgb(0, 255,
// 255). An index outside 1 to 16 gives 0 instead of reading beyond the table.
uint32_t paletteColour(int index)
{
    static const uint32_t palette[16] = {
        rgb(0, 0, 0),     rgb(0, 0, 255),   rgb(0, 255, 255), rgb(0, 255, 0),   rgb(255, 0, 255), rgb(255, 0, 0),
        rgb(255, 255, 0), rgb(255, 255, 255), rgb(0, 0, 128), rgb(0, 128, 128), rgb(0, 128, 0),   rgb(128, 0, 128),
        rgb(128, 0, 0),   rgb(128, 128, 0), rgb(128, 128, 128), rgb(192, 192, 192)};
    return index >= 1 && index <= 16 ? palette[index - 1] : 0;
}

// Returns the whole length of the command at pos, its leading 0 and code byte included. 0 means
// that no command starts here, so a walk takes a single byte; -1 means that the text ends inside
// the command, or that its own length is inconsistent. Walks must test for -1 before they advance.
int commandLength(const unsigned char* text, int len, int pos, int version)
{
    if (pos < 0 || pos >= len || text[pos] != 0)
        return 0;
    if (pos + 1 >= len)
        return -1;
    const int code = text[pos + 1];
    const int left = len - pos;
    int total = 0;
    // Turns a length that would run past the end of the text into -1, so a positive result can be
    // read in full without another bounds check.
    auto need = [&](int n) { return n <= left ? n : -1; };
    switch (code) {
    // These have no operands, and the check above has already established that both bytes are
    // there, so need() isn't called.
    case 0:
    case CMD_PUSHPOS: case CMD_POPPOS: case CMD_PEEKPOS: case CMD_ENDTABLE: case CMD_CLEARTABS:
    case CMD_PUSHSTATE: case CMD_POPSTATE: case CMD_PEEKSTATE: case CMD_NOP:
        return 2;
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 11:
        return need(3);
    case 9: case 10: case 14: case 15: case 16: case 17: case 18: case 19: case 31: case 33:
        return need(4);
    case 12:
        return need(5);
    case 13:
        return need(26);
    case 23:
        return need(12);
    // Variable length: byte 4 holds a count of two-byte values that follow nine fixed bytes, so a
    // count of 3 gives 15. The count must be known to lie inside the text before it is read.
    case 24: case 28:
        if (left < 5)
            return -1;
        return need(9 + 2 * text[pos + 4]);
    case 26:
        return need(6);
    case 27: case 29:
        if (left < 4)
            return -1;
        return need(4 + 2 * text[pos + 3]);
    // The 16-bit length at offset 3 counts the bytes after the five-byte head, the layout
    // AppendVarIndex writes when there is no link id. A text of 5 compiled bytes makes a command
    // of 10.
    case 30:
        if (left < 5)
            return -1;
        return need(5 + get16(text + pos + 3));
    // As for 30, but four bytes of link id come before the length, which moves it to offset 7 and
    // the text to offset 9.
    case 35:
        if (left < 9)
            return -1;
        return need(9 + get16(text + pos + 7));
    case 36: {
        // The length field sits at an offset that depends on the format version, and its value is
        // counted from the field itself, so the total is off + length. The sum is made in 64 bits
        // so that a huge stored length can't wrap round and pass the test.
        const int off = drawingLengthOffset(version);
        if (left < off + 4)
            return -1;
        const long long length = get32(text + pos + off);
        if (length < DrawingHeaderAfterLength || off + length > left)
            return -1;
        total = off + static_cast<int>(length);
        return total;
    }
    default:
        return 0;  // 32, 40 to 98, 100 and above: no command
    }
}

} // namespace dokp

using namespace dokp;

std::string dokp::vformat(const char* format, va_list args)
{
    // vsnprintf writes at most 8195 characters and the terminator here, so longer output is cut
    // and can't overrun the array. A null format produces an empty string.
    char buffer[8196];
    std::vsnprintf(buffer, sizeof buffer, format ? format : "", args);
    return buffer;
}

// Squeezes a text state into the compact form that page records keep. Unpack is its inverse, so a
// change to a bit position here has to be made there too.
cmpctfinfo cmpctfinfo::Pack(const finfo& s)
{
    cmpctfinfo c;
    // The font takes the low three bits and each flag one bit above them. Script 1 sets neither of
    // the top bits. Font 2, bold, script 3 gives 0x02 | 0x08 | 0x80 = 0x8A.
    c.byStyle = static_cast<unsigned char>((s.nFont & 7) | (s.bBold ? 0x08 : 0) | (s.bItalic ? 0x10 : 0) |
                                           (s.bStyle3 ? 0x20 : 0) | (s.nScript == 2 ? 0x40 : 0) |
                                           (s.nScript == 3 ? 0x80 : 0));
    // Justification and spacing run from 1 to 4 and are stored less one in two bits each; a value
    // out of range is packed as 1. Colour 3, justification 2 and spacing 4 give 2 | 0x10 | 0xC0 =
    // 0xD2.
    const int just = s.nJustify >= 2 && s.nJustify <= 4 ? (s.nJustify - 1) << 4 : 0;
    const int spacing = s.nSpacing >= 2 && s.nSpacing <= 4 ? (s.nSpacing - 1) << 6 : 0;
    c.byColour = static_cast<unsigned char>(((s.nColour - 1) & 15) | just | spacing);
    // One byte holds the size, so only values from 0 to 255 come back unchanged from Unpack.
    c.bySize = static_cast<unsigned char>(s.nSize);
    for (int i = 0; i < 10; ++i)
        c.asTabs[i] = static_cast<int16_t>(s.aTabs[i]);
    return c;
}

finfo cmpctfinfo::Unpack() const
{
    finfo s;
    s.nFont = byStyle & 7;
    s.bBold = (byStyle & 0x08) ? 1 : 0;
    s.bItalic = (byStyle & 0x10) ? 1 : 0;
    s.bStyle3 = (byStyle & 0x20) ? 1 : 0;
    // Pack sets at most one of these two bits. Should a record have both, script 2 wins; with
    // neither, the script is 1.
    s.nScript = (byStyle & 0x40) ? 2 : (byStyle & 0x80) ? 3 : 1;
    s.nColour = (byColour & 15) + 1;
    s.nJustify = ((byColour >> 4) & 3) + 1;
    s.nSpacing = ((byColour >> 6) & 3) + 1;
    s.nSize = bySize;
    for (int i = 0; i < 10; ++i)
        s.aTabs[i] = asTabs[i];
    return s;
}

// Appends go to the main text from the start. m_pTarget is declared before m_bufText, which does
// no harm because only the address is taken here. The page geometry must be updated before m_x and
// m_y are read from its derived edges.
Dokpkvr::Dokpkvr() : m_pTarget(&m_bufText), m_bmpBackground(std::make_unique<NewCBitmapkvr>())
{
    m_page.Update();
    m_x = m_page.nTextLeft;
    m_y = m_page.nBodyTop;
}

Dokpkvr::Dokpkvr(const finfo& state) : Dokpkvr()
{
    m_state = state;
}

// m_aImages holds plain owning pointers, which the array doesn't delete, so Clear has to do it.
Dokpkvr::~Dokpkvr()
{
    Clear();
}

// Takes ownership of dc; m_measure is just a plain pointer to it. Passing null drops the current
// surface, and the next MeasureDc call then makes its own.
void Dokpkvr::SetMeasureDc(std::unique_ptr<DokpCanvas> dc)
{
    m_dc = std::move(dc);
    m_measure = m_dc.get();
    if (m_measure)
        PrepareDc(*m_measure);
}

DokpCanvas& Dokpkvr::MeasureDc()
{
    if (!m_measure) {
        m_dc = std::make_unique<DokpPainterCanvas>(nullptr, 1.0);
        m_measure = m_dc.get();
        PrepareDc(*m_measure);
    }
    return *m_measure;
}

// The document keeps ownership of the bitmap: the pointer is good only until the images are
// cleared. An index out of range gives null.
const NewCBitmapkvr* Dokpkvr::GetImage(int i) const
{
    return i >= 0 && i < m_aImages.GetCount() ? m_aImages[i] : nullptr;
}

CString Dokpkvr::GetImageName(int i) const
{
    return i >= 0 && i < m_aImageNames.GetCount() ? m_aImageNames[i] : CString();
}

// Images and names are parallel arrays matched by index, so both are emptied together.
void Dokpkvr::ClearImages()
{
    for (int i = 0; i < m_aImages.GetCount(); ++i)
        delete m_aImages[i];
    m_aImages.SetSize(0);
    m_aImageNames.SetSize(0);
}

// Empties the content and what was derived from it. The text state, the page geometry and the
// background bitmap are left alone; ResetAll resets the state and indents as well.
void Dokpkvr::Clear()
{
    m_bufText.Release();
    m_bufIndex.Release();
    m_bufHeader.Release();
    m_bufFooter.Release();
    m_aPages.SetSize(0);
    m_aIndexPages.SetSize(0);
    m_aLinks.SetSize(0);
    m_aColWidths.SetSize(0);
    ClearImages();
    m_hLogo1.reset();
    m_hLogo2.reset();
    m_bLogosLoaded = false;
    m_nReadPos = 0;
    m_nLayoutBreaks = 0;
    m_nPages = 0;
    m_nRowHeight = 0;
    m_nExtraRunWidth = 0;
    m_bBuildingIndex = 0;
    m_bInDrawing = 0;
    m_bDefiningHeader = 0;
    m_xOrigin = m_yOrigin = 10;
    m_bBusy = 0;
    // Going through SetZoom also clears m_bZoomed, which must agree with m_dZoom.
    SetZoom(1.0);
}

// Puts the state and the reading position back to the start of the text. The text edges are worked
// out again from the margins, because indents may have moved them: a width of 2100 with a right
// margin of 100 puts the right edge at 2000. nTextLeft must be set before m_x copies it.
void Dokpkvr::ResetLayoutState()
{
    m_state = finfo();
    m_page.nLeftIndent = 0;
    m_page.nRightIndent = 0;
    m_page.nTextLeft = m_page.nGutter + m_page.nLeftMargin;
    m_page.nTextRight = m_page.nWidth - m_page.nRightMargin;
    m_nReadPos = 0;
    m_x = m_page.nTextLeft;
    m_y = m_page.nBodyTop;
    m_nLayoutBreaks = 0;
}

int Dokpkvr::ResetAll()
{
    ResetLayoutState();
    Clear();
    return 0;
}

// Refuses while the document is busy. Links are dropped along with the page records because
// AddLink doesn't replace entries and GetLinkPage returns the first match: an old entry would hide
// the page found by the new run.
bool Dokpkvr::Repaginate()
{
    if (m_bBusy)
        return false;
    m_bInDrawing = 0;
    m_aPages.SetSize(0);
    m_aIndexPages.SetSize(0);
    m_aLinks.SetSize(0);
    return EnsurePaginated() != 0;
}

// Copies settings, page geometry, text state and the header and footer texts. The main text, the
// images and the zoom are not taken over.
void Dokpkvr::CopySettings(const Dokpkvr& o)
{
    m_bShowGuides = o.m_bShowGuides;
    m_bMirrorMargins = o.m_bMirrorMargins;
    m_nMaxPages = o.m_nMaxPages;
    m_bFooterLogos = o.m_bFooterLogos;
    m_nHeaderHeight = o.m_nHeaderHeight;
    m_nFooterHeight = o.m_nFooterHeight;
    m_xOrigin = o.m_xOrigin;
    m_yOrigin = o.m_yOrigin;
    m_nUserValue = o.m_nUserValue;
    m_bReserved = o.m_bReserved;
    m_page = o.m_page;
    m_state = o.m_state;
    m_bRightTabToEdge = o.m_bRightTabToEdge;
    m_nExtraRunWidth = o.m_nExtraRunWidth;
    m_bufHeader = o.m_bufHeader;
    m_bufFooter = o.m_bufFooter;
    SetLogoKind(o.m_nLogoKind);
}

void Dokpkvr::SetPageGeometry(const pagegeometry& page)
{
    m_page = page;
    m_page.Update();
}

// The multiplication by 1.0 runs the new value through the limits and the flag update in
// MultiplyZoom.
void Dokpkvr::SetZoom(double zoom)
{
    m_dZoom = zoom;
    MultiplyZoom(1.0);
}

void Dokpkvr::MultiplyZoom(double factor)
{
    m_dZoom *= factor;
    if (!(m_dZoom >= 0.01))  // also a NaN
        m_dZoom = 1.0;
    // A factor within 0.01 of 1 becomes exactly 1, so zooming by 1.1 and then by 0.91, which gives
    // 1.001, returns to the unzoomed state. The flag and the factor change together.
    if (std::fabs(m_dZoom - 1.0) >= 0.01) {
        m_bZoomed = 1;
    } else {
        m_dZoom = 1.0;
        m_bZoomed = 0;
    }
}

// ---------------------------------------------------------------------------------------
// Markup compilation

void Dokpkvr::Append16(int v)
{
    *m_pTarget += static_cast<char>((v >> 8) & 255);
    *m_pTarget += static_cast<char>(v & 255);
}

// The fragment isn't zero-terminated at n, hence the string built from pointer and length. The
// caller must have n readable bytes at from.
void Dokpkvr::ShowTerminatorBox(const char* from, int n)
{
    CObj::ShowError(CString(std::string(from, static_cast<size_t>(n)).c_str()),
                    CString("ATTENZIONE, PROBABILE ASSENZA DEL TERMINATORE ';' dopo un carattere di comando"));
}

void Dokpkvr::Append(const char* markup)
{
    if (!markup)
        return;
    AppendCompiled(markup, static_cast<int>(std::strlen(markup)));
}

// Translates markup in one pass: ordinary bytes are copied, and a command becomes a 0 byte, its
// code and its operands. m_state follows the style commands as they are written. "$Bs;Hi" yields
// 0, CMD_BOLD, 2, 'H', 'i'. Each command then passes through the terminator check at the bottom,
// which decides where reading resumes.
void Dokpkvr::AppendCompiled(const char* t, int n)
{
    CBufferkvr& out = *m_pTarget;
    auto put = [&](int a, int b) {
        out += static_cast<char>(a);
        out += static_cast<char>(b);
    };
    auto put3 = [&](int a, int b, int c) {
        put(a, b);
        out += static_cast<char>(c);
    };
    int i = 0;
    while (i < n) {
        const char c = t[i];
        if (c != '$') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 >= n) {  // a final "$"
            out += '$';
            ++i;
            continue;
        }
        if (t[i + 1] == '$') {
            out += '$';
            i += 2;
            continue;
        }
        // Command letters and variants are accepted in either case. The casts matter because
        // toupper and tolower are undefined for negative char values, which accented bytes can be.
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(t[i + 1])));
        int p = i + 2;  // after the letter
        const char variant = p < n ? static_cast<char>(std::tolower(static_cast<unsigned char>(t[p]))) : '\0';
        // Reads the number up to ';' (not consumed); false when there is no ';' before the end.
        auto number = [&](uint32_t& value, bool& empty) {
            value = 0;
            int q = p;
            while (q < n && t[q] != ';') {
                // Unsigned arithmetic makes a very long number wrap instead of overflowing. "120"
                // builds up as 1, 12, 120.
                value = value * 10u + static_cast<uint32_t>(static_cast<unsigned char>(t[q]) - '0');
                ++q;
            }
            empty = q == p;
            const bool ended = q < n;
            // Leaves p on the ';', where the terminator check then finds it at once, however many
            // digits came before.
            p = q;
            return ended;
        };
        uint32_t v = 0;
        bool empty = false;
        switch (letter) {
        case 'B': case 'I': case 'S': {
            // The operand is 2 for on and 1 for off, while m_state keeps plain 1 or 0. Anything
            // but 's' after the letter switches the style off.
            const int on = variant == 's' ? 2 : 1;
            const int code = letter == 'B' ? CMD_BOLD : letter == 'I' ? CMD_ITALIC : CMD_STYLE3;
            put3(0, code, on);
            (code == CMD_BOLD ? m_state.bBold : code == CMD_ITALIC ? m_state.bItalic : m_state.bStyle3) = on == 2;
            break;
        }
        // The first choice of each command is also its default, so "$J;" equals "$Js;", and "$Jc;"
        // writes 3. An unknown variant leaves value at 0: nothing is written and m_state stays as
        // it was, but the command is still consumed.
        case 'Z': case 'F': case 'J': case 'H': {
            int value = 0;
            if (letter == 'Z')
                value = variant == ';' || variant == 'n' ? 1 : variant == 'a' ? 2 : variant == 'p' ? 3 : 0;
            else if (letter == 'F')
                value = variant == ';' || variant == 'a' ? 1 : variant == 't' ? 2 : variant == 's' ? 3 : variant == 'c' ? 4 : 0;
            else if (letter == 'J')
                value = variant == ';' || variant == 's' ? 1 : variant == 'd' ? 2 : variant == 'c' ? 3 : variant == 'g' ? 4 : 0;
            else
                value = variant == ';' || variant == 's' ? 1 : variant == 'm' ? 2 : variant == 'd' ? 3 : variant == 't' ? 4 : 0;
            if (value) {
                const int code = letter == 'Z' ? CMD_SCRIPT : letter == 'F' ? CMD_FONT : letter == 'J' ? CMD_JUSTIFY : CMD_SPACING;
                put3(0, code, value);
                (code == CMD_SCRIPT ? m_state.nScript : code == CMD_FONT ? m_state.nFont
                                    : code == CMD_JUSTIFY ? m_state.nJustify : m_state.nSpacing) = value;
            }
            break;
        }
        case '!':
            if (variant == 'p') {
                put(CH_FIELD, 1);
            } else if (variant == 'k') {
                // Steps over the 'k' so that number() starts at the first digit. "$!k25;" writes
                // CH_FIELD, 3, 0, 25; without a number, nothing is written.
                ++p;
                if (number(v, empty) && !empty) {
                    put(CH_FIELD, 3);
                    Append16(static_cast<int>(v));
                }
            }
            break;
        case 'C': case 'D':
            if (!number(v, empty))
                break;  // cut off by the end of the text: nothing written
            // An empty number means colour 1 or size 10. The operand is one byte, so m_state is
            // given the same low eight bits as the text and the two agree.
            if (letter == 'C') {
                v = empty ? 1 : v;
                put3(0, CMD_COLOUR, static_cast<int>(v & 255));
                m_state.nColour = static_cast<int>(v & 255);
            } else {
                v = empty ? 10 : v;
                put3(0, CMD_SIZE, static_cast<int>(v & 255));
                m_state.nSize = static_cast<int>(v & 255);
            }
            break;
        case 'L': case 'R': case 'A': case 'T':
            if (!number(v, empty))
                break;
            // "$T;" clears the tab stops, whereas "$T300;" adds one, with the operand bytes 1 and
            // 44 since 300 = 256 + 44.
            if (letter == 'T' && empty) {
                put(0, CMD_CLEARTABS);
                break;
            }
            if (empty)
                v = letter == 'L' ? 10 : letter == 'R' ? 610 : 0;
            put(0, letter == 'L' ? CMD_LEFTINDENT : letter == 'R' ? CMD_RIGHTINDENT : letter == 'A' ? CMD_CELLOFFSET : CMD_ADDTAB);
            Append16(static_cast<int>(v & 0xFFFF));
            break;
        default:
            // No command: the "$" is dropped and the letter is copied as text.
            i += 1;
            continue;
        }
        // Terminator check, from where the command ended.
        const int start = p;
        int q = start;
        bool found = false;
        while (q < n && q - start < 11) {
            if (t[q] == ';') {
                found = true;
                break;
            }
            ++q;
        }
        if (found) {
            // Whatever stands between the part already read and the ';' is skipped, so it doesn't
            // show up as text.
            i = q + 1;
        } else if (q - start >= 11) {
            // No ';' among the 11 characters scanned: the message quotes the first ten and reading
            // resumes after the eleventh. The command itself has already been written.
            ShowTerminatorBox(t + start, 10);
            i = start + 11;
        } else {
            i = n;  // the end of the text ends the check silently
        }
    }
}

// The format is expanded before compilation, so a '$' that comes from an argument acts as markup
// too; it must be doubled to print as itself. Inside a drawing the text is enclosed between the
// byte 6 and CH_BLOCKEND.
void Dokpkvr::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string buffer = dokp::vformat(format, args);
    va_end(args);
    if (m_bInDrawing)
        *m_pTarget += static_cast<char>(6);
    Append(buffer.c_str());
    if (m_bInDrawing)
        *m_pTarget += static_cast<char>(CH_BLOCKEND);
}

// Copies bytes without compiling them: a '$' stays a '$' and m_state doesn't change.
void Dokpkvr::AppendRaw(const char* text)
{
    if (!text)
        return;
    for (const char* p = text; *p; ++p)
        *m_pTarget += *p;
}

void Dokpkvr::AppendRaw(const CString& text)
{
    *m_pTarget += text;
}

void Dokpkvr::AppendText(const Dokpkvr& other)
{
    // The other's images join this document's (a name already here is shared), and the
    // image commands are renumbered; an index that names no image becomes -1. Copied as
    // they are, the other's image commands would show this document's image of the same
    // index, or none.
    std::vector<int> map(static_cast<size_t>(other.m_aImages.GetCount()), -1);
    // The bound is the map's size, fixed before the loop, so images added here don't lengthen it.
    for (int i = 0; i < static_cast<int>(map.size()); ++i) {
        const CString name = other.GetImageName(i);
        for (int k = 0; k < m_aImageNames.GetCount(); ++k)
            if (strcasecmp(m_aImageNames[k].c_str(), name.c_str()) == 0)
                map[static_cast<size_t>(i)] = k;
        if (map[static_cast<size_t>(i)] < 0 && other.m_aImages[i]) {
            auto copy = std::make_unique<NewCBitmapkvr>(*other.m_aImages[i]);
            // The array owns the bitmap only once Add has succeeded; until then the unique_ptr
            // frees it. The name follows at once to keep both arrays in step.
            if (m_aImages.Add(copy.get())) {
                copy.release();
                m_aImageNames.Add(name);
                map[static_cast<size_t>(i)] = m_aImages.GetCount() - 1;
            }
        }
    }
    // The walk reads a copy of the other's text. Appending a document to itself, it would
    // otherwise read the buffer it writes to, whose storage moves as it grows, and go on
    // reading freed memory (the framework's own append of a buffer to itself copies it
    // first for the same reason).
    const std::string source = other.m_bufText.GetLength() > 0
                                   ? std::string(other.m_bufText.GetData(),
                                                 static_cast<size_t>(other.m_bufText.GetLength()))
                                   : std::string();
    const auto* t = reinterpret_cast<const unsigned char*>(source.data());
    const int len = static_cast<int>(source.size());
    // The result goes to the main text, whichever buffer m_pTarget points to.
    CBufferkvr& out = m_bufText;
    int pos = 0;
    while (pos < len) {
        // The walk steps over commands and fields whole: the operands of a field (a link id
        // or a conditional break's height of 13, say) may hold the bytes 0, 13, which read
        // one by one would pass for an image command and have an index written over the
        // bytes that follow them.
        const int n = t[pos] == CH_FIELD ? fieldLength(t, len, pos) : commandLength(t, len, pos, other.m_nVersion);
        if (n < 0) {  // a cut-off command or field ends the text
            for (; pos < len; ++pos)
                out += static_cast<char>(t[pos]);
            break;
        }
        // An image command is two head bytes and six 32-bit values. The image index is the last of
        // them, at 2 + 5 * 4 = 22, so the first 22 bytes are copied and the index is replaced.
        if (n == 26 && t[pos] == 0 && t[pos + 1] == CMD_IMAGE) {
            const int index = get32(t + pos + 22);
            const int mapped = index >= 0 && index < static_cast<int>(map.size()) ? map[static_cast<size_t>(index)] : -1;
            for (int k = 0; k < 22; ++k)
                out += static_cast<char>(t[pos + k]);
            out.AppendInt(mapped);
            pos += 26;
            continue;
        }
        // A length of 0 marks an ordinary byte; stepping by at least one keeps the walk moving.
        const int step = n > 0 ? n : 1;
        for (int k = 0; k < step; ++k)
            out += static_cast<char>(t[pos + k]);
        pos += step;
    }
}

bool Dokpkvr::AppendTextFile(CString fileName)
{
    ChFile file;
    if (!file.OpenReadWrite(kvr::libraryModule(), fileName.c_str()))
        return false;
    // Declared after the file it reads, so it is destroyed first, while the file still exists.
    FileBufferkvr cache;
    if (!cache.Attach(&file, 10000))
        return false;
    int size = cache.GetFileSize();
    // A byte that can no longer be read (the file cut short by another program while it is
    // read) ends the text there: the read would otherwise go on through a null address (a
    // crash). The byte, or -1 at the end.
    const auto at = [&cache, &size](int p) -> int {
        const char* b = p < size ? cache.At(p) : nullptr;
        if (!b) {
            size = std::min(size, p);
            return -1;
        }
        return static_cast<unsigned char>(*b);
    };
    int pos = 0;
    // Leading blanks, control characters and comments.
    while (pos < size) {
        const int c = at(pos);
        if (c < 0)
            break;
        if (c <= 32) {
            ++pos;
        } else if (c == '/' && at(pos + 1) == '*') {
            pos += 2;
            while (pos < size && !(at(pos) == '*' && at(pos + 1) == '/'))
                ++pos;
            // A comment that is never closed swallows the rest of the file, and nothing is
            // appended.
            pos = pos < size ? pos + 2 : size;
        } else {
            break;
        }
    }
    // Spaces are counted and written only when the next character arrives. Unescaped line breaks
    // and control characters are dropped without ending the run, so two spaces, a line break and
    // three spaces give five spaces. A line break in the text has to be written as \n.
    std::string text;
    int spaces = 0;
    auto add = [&](char c) {
        text.append(static_cast<size_t>(spaces), ' ');
        spaces = 0;
        text += c;
        if (text.size() > 2047) {
            Append(text.c_str());
            text.clear();
        }
    };
    for (; pos < size; ++pos) {
        const int u = at(pos);
        if (u < 0)
            break;
        const char c = static_cast<char>(u);
        if (c == ' ') {
            ++spaces;
        } else if (c == '\\') {
            const int escaped = at(++pos);
            if (escaped < 0)
                break;
            const char e = static_cast<char>(escaped);
            // An unknown escape maps to 0, and both the backslash and its letter are left out.
            const char mapped = e == '\\' ? '\\' : e == 'b' ? 8 : e == 'f' ? 12 : e == 'n' ? 10 : e == 'r' ? 13
                              : e == 't' ? 9 : e == 'v' ? 11 : 0;
            if (mapped)
                add(mapped);
        } else if (u > 32) {
            add(c);
        }
    }
    // Spaces at the very end have no following character to bring them out, so they are added
    // here.
    text.append(static_cast<size_t>(spaces), ' ');
    if (!text.empty())
        Append(text.c_str());
    return true;
}

// Writes only the two head bytes. The caller must append exactly the operands that commandLength
// expects for the code, or later walks lose their place.
bool Dokpkvr::PutCommand(int code)
{
    *m_pTarget += static_cast<char>(0);
    *m_pTarget += static_cast<char>(code);
    return true;
}

// Two head bytes, four 16-bit values and two single bytes make 12. Coordinates and sizes keep
// their low 16 bits, the high byte first.
void Dokpkvr::Rectangle(int x, int y, int width, int height, int penWidth, int colourIndex)
{
    PutCommand(CMD_RECT);
    Append16(x);
    Append16(y);
    Append16(width);
    Append16(height);
    *m_pTarget += static_cast<char>(penWidth);
    *m_pTarget += static_cast<char>(colourIndex);
}

bool Dokpkvr::AddImage(int x, int y, int width, int height, int value, const char* fileName)
{
    if (!fileName)
        return false;
    int index = -1;
    // Names are compared without regard to case, so a file used several times is loaded and stored
    // once.
    for (int i = 0; i < m_aImageNames.GetCount(); ++i)
        if (strcasecmp(m_aImageNames[i].c_str(), fileName) == 0) {
            index = i;
            break;
        }
    if (index < 0) {
        auto bitmap = std::make_unique<NewCBitmapkvr>();
        // Loading comes before any output: when it fails, the text and the image arrays are
        // unchanged.
        if (!bitmap->LoadFromFile(fileName) || bitmap->IsEmpty())
            return false;
        if (!m_aImages.Add(bitmap.get()))
            return false;
        bitmap.release();
        index = m_aImages.GetCount() - 1;
        m_aImageNames.Add(CString(fileName));
    }
    PutCommand(CMD_IMAGE);
    for (int v : {x, y, width, height, value, index})
        m_pTarget->AppendInt(v);
    return true;
}

// The length isn't known until the markup is compiled, so a zero placeholder is written first and
// filled in afterwards. It counts compiled bytes: "$Bs;Hi" counts as 5. Style commands in the
// entry change m_state as in any other append.
void Dokpkvr::AppendVarIndex(int cmd, int withPage, int linkId, bool anchor, const char* text)
{
    PutCommand(cmd);
    *m_pTarget += static_cast<char>(withPage);
    if (anchor)
        m_pTarget->AppendInt(linkId);
    const int lengthPos = m_pTarget->GetLength();
    Append16(0);
    Append(text);
    int length = m_pTarget->GetLength() - lengthPos - 2;
    if (length > 0xFFFF) {  // the length field holds 16 bits: the entry's text is cut
        CBufferkvr cut;
        for (int i = 0; i < lengthPos + 2 + 0xFFFF; ++i)
            cut += m_pTarget->GetData()[i];
        *m_pTarget = cut;
        length = 0xFFFF;
    }
    // GetData is called again here because appending may have moved the storage. A length of 300
    // is stored as 1, 44.
    m_pTarget->GetData()[lengthPos] = static_cast<char>(length >> 8);
    m_pTarget->GetData()[lengthPos + 1] = static_cast<char>(length & 255);
}

int Dokpkvr::VoceIndice(int withPage, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string buffer = dokp::vformat(format, args);
    va_end(args);
    AppendVarIndex(CMD_INDEX, withPage, 0, false, buffer.c_str());
    return 1;
}

int Dokpkvr::AncoraIndice(int withPage, int linkId, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string buffer = dokp::vformat(format, args);
    va_end(args);
    AppendVarIndex(CMD_ANCHOR, withPage, linkId, true, buffer.c_str());
    return 1;
}

// The new bitmap is loaded aside and swapped in only on success. A failure keeps the old bitmap
// but turns the background off.
bool Dokpkvr::SetBackground(CString bmpFileName)
{
    auto bitmap = std::make_unique<NewCBitmapkvr>();
    const bool ok = bitmap->LoadFromFile(bmpFileName.c_str()) && !bitmap->IsEmpty();
    if (ok)
        m_bmpBackground = std::move(bitmap);
    m_bBackground = ok ? 1 : 0;
    return ok;
}

int Dokpkvr::AddLink(int linkId, int page)
{
    return m_aLinks.Add(linkinfo{linkId, page});
}

// With several entries for one id, the earliest added wins. 0 means that the id isn't known.
int Dokpkvr::GetLinkPage(int linkId) const
{
    for (int i = 0; i < m_aLinks.GetCount(); ++i)
        if (m_aLinks[i].nLinkId == linkId)
            return m_aLinks[i].nPage;
    return 0;
}

// Writes the compiled main text alone, without images, page records or settings.
bool Dokpkvr::SaveText(CString fileName)
{
    // Whole or not at all: a full disk leaves the file that was there.
    return dokp::writeWhole(fileName, [this](ChFile& file) { return m_bufText.Save(&file) != 0; });
}

// Measures in the buffer m_pTarget points to, so pos must be an offset into that buffer.
int Dokpkvr::CmdLength(int pos) const
{
    return commandLength(Bytes(), TextLength(), pos, m_nVersion);
}
