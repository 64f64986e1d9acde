#pragma once
// Records and byte values of the document engine's compiled text.
//
// A compiled text is a byte stream: characters, the control bytes below, and commands
// introduced by byte 0. 16-bit operands are stored high byte first; int32 and float
// operands low byte first.
//
// | code  | operands after the code                                       | total bytes |
// |-------|---------------------------------------------------------------|-------------|
// | 0     | none (the pair 0, 0)                                          | 2           |
// | 1-8   | one byte                                                      | 3           |
// | 9, 10 | 16-bit                                                        | 4           |
// | 11    | one byte                                                      | 3           |
// | 12    | slot byte, 16-bit value                                       | 5           |
// | 13    | six int32: x, y, width, height, value, image index            | 26          |
// | 14-19 | 16-bit                                                        | 4           |
// | 20-22 | none                                                          | 2           |
// | 23    | x, y, width, height (16-bit), pen width, colour index         | 12          |
// | 24,28 | row height, flags, n, rule colour, rule width, x (16), n x 16 | 9 + 2n      |
// | 25    | none                                                          | 2           |
// | 26    | fill flag, red, green, blue                                   | 6           |
// | 27,29 | row height, n, n x 16-bit widths                              | 4 + 2n      |
// | 30    | flag, 16-bit length L, L bytes                                | 5 + L       |
// | 31,33 | 16-bit                                                        | 4           |
// | 34    | none                                                          | 2           |
// | 35    | flag, int32 link id, 16-bit length L, L bytes                 | 9 + L       |
// | 36    | drawing block, its own length field                           | variable    |
// | 37-39 | none                                                          | 2           |
// | 99    | none                                                          | 2           |
//
// Codes 32, 40 to 98 and 100 and above are no commands.

#include <cstdint>
#include <cstring>

namespace dokp {

enum : unsigned char {
    CH_CELLEND = 2,
    CH_BLOCKEND = 3,
    CH_FIELD = 4,
    CH_RULE = 8,
    CH_TAB = 9,
    CH_NEWLINE = 10,
    CH_RIGHTTAB = 11,
    CH_PAGEBREAK = 12,
    CH_CR = 13,
};

enum : unsigned char {
    CMD_BOLD = 1,
    CMD_ITALIC = 2,
    CMD_STYLE3 = 3,
    CMD_SCRIPT = 4,
    CMD_COLOUR = 5,
    CMD_JUSTIFY = 6,
    CMD_FONT = 7,
    CMD_SIZE = 8,
    CMD_LEFTINDENT = 9,
    CMD_RIGHTINDENT = 10,
    CMD_SPACING = 11,
    CMD_SETTAB = 12,
    CMD_IMAGE = 13,
    CMD_SETY = 18,
    CMD_MOVEY = 19,
    CMD_PUSHPOS = 20,
    CMD_POPPOS = 21,
    CMD_PEEKPOS = 22,
    CMD_RECT = 23,
    CMD_TABLE = 24,
    CMD_ENDTABLE = 25,
    CMD_CELL = 26,
    CMD_ROW = 27,
    CMD_TABLEHDR = 28,
    CMD_ENDHDR = 29,
    CMD_INDEX = 30,
    CMD_CELLOFFSET = 31,
    CMD_ADDTAB = 33,
    CMD_CLEARTABS = 34,
    CMD_ANCHOR = 35,
    CMD_DRAWING = 36,
    CMD_PUSHSTATE = 37,
    CMD_POPSTATE = 38,
    CMD_PEEKSTATE = 39,
    CMD_NOP = 99,
};

// The total length of the command at pos of a text of len bytes (byte 0 at pos), or:
// 0 when the bytes there are no command (not byte 0, or a code that is none);
// -1 when the command is cut off by the end of the text or its lengths are inconsistent:
// every reader ends its walk there. `version` is the text's format version (drawings of
// version 3 or less carry one-byte flags).
int commandLength(const unsigned char* text, int len, int pos, int version);

// The length of the field at pos (byte 4 and what belongs to it): 2 for the page number
// (sub-code 1), 4 for a conditional page break and a link's page number (sub-codes 2 and
// 3, with their two operand bytes; the 12 after a conditional break is a byte of its own);
// 1 for a 4 with any other sub-code, which is then an ordinary byte; -1 when the operands
// are cut off by the end of the text. Like a command's operands, a field's operands may
// hold any byte value, 0 and 13 among them, and are never read as text bytes.
inline int fieldLength(const unsigned char* text, int len, int pos)
{
    const int sub = pos + 1 < len ? text[pos + 1] : 0;
    const int n = sub == 2 || sub == 3 ? 4 : sub == 1 ? 2 : 1;
    return pos + n <= len ? n : -1;
}

// Position of a drawing block's length field relative to its byte 0.
inline int drawingLengthOffset(int version) { return version <= 3 ? 5 : 8; }
// Bytes from the length field to the first primitive.
constexpr int DrawingHeaderAfterLength = 4 + 16 + 2 + 2 + 1 + 3 + 4;

inline int get16(const unsigned char* p) { return p[0] * 256 + p[1]; }
inline int32_t get32(const unsigned char* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
inline float getFloat(const unsigned char* p)
{
    const uint32_t bits = static_cast<uint32_t>(get32(p));
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The longest length of a page, either way, in 0.1 mm (10 m): the page settings take no
// longer one, and the document's file holds none. An unbounded length would be input
// handled unsafely: the int sums of a page's lengths that the layout makes would overflow.
constexpr int MaxPageLength = 100000;

// A coordinate computed in floating point, truncated towards zero and kept within
// +-1e9 (a figure or zoom from a file can be anything); NaN gives 0.
inline int toCoord(long double v)
{
    if (!(v == v))
        return 0;
    if (v > 1e9L)
        return 1000000000;
    if (v < -1e9L)
        return -1000000000;
    return static_cast<int>(v);
}

// Palette: indices 1 to 16; anything else is black.
uint32_t paletteColour(int index);  // 0x00BBGGRR like a COLORREF
inline uint32_t rgb(int r, int g, int b)
{
    return static_cast<uint32_t>(r & 255) | static_cast<uint32_t>(g & 255) << 8 | static_cast<uint32_t>(b & 255) << 16;
}

} // namespace dokp

// The expanded text state.
struct finfo {
    unsigned char bBold = 0;
    unsigned char bItalic = 0;
    unsigned char bStyle3 = 0;
    int32_t nSpacing = 1;
    int32_t nScript = 1;
    int32_t nColour = 1;
    int32_t nSize = 9;
    int32_t nFont = 1;
    int32_t nJustify = 1;
    int32_t aTabs[10] = {};

    // Differs in bold, italic, third style, script, size or font.
    bool operator!=(const finfo& o) const
    {
        return bBold != o.bBold || bItalic != o.bItalic || bStyle3 != o.bStyle3 || nScript != o.nScript ||
               nSize != o.nSize || nFont != o.nFont;
    }
    bool operator==(const finfo& o) const = default;
};

// Page size, margins and the derived text area, in 0.1 mm (A4 portrait).
struct pagegeometry {
    int32_t nWidth = 2100;
    int32_t nHeight = 2970;
    int32_t nLeftMargin = 100;
    int32_t nRightMargin = 100;
    int32_t nTopMargin = 200;
    int32_t nBottomMargin = 200;
    int32_t nGutter = 50;
    int32_t nRightIndent = 0;
    int32_t nLeftIndent = 0;
    int32_t nTextLeft = 150;
    int32_t nTextRight = 2000;
    int32_t nTypeRight = 2000;
    int32_t nTypeLeft = 150;
    int32_t nBodyTop = 200;
    int32_t nBodyBottom = 2770;

    // Recomputes the six derived values from the first nine.
    void Update()
    {
        nTextLeft = nGutter + nLeftMargin + nLeftIndent;
        nTextRight = nWidth - nRightMargin - nRightIndent;
        nTypeRight = nWidth - nRightMargin;
        nTypeLeft = nGutter + nLeftMargin;
        nBodyTop = nTopMargin;
        nBodyBottom = nHeight - nBottomMargin;
    }
    bool operator==(const pagegeometry&) const = default;
};

// The compact page-start record (55 bytes in its stored form).
struct cmpctfinfo {
    unsigned char byStyle = 1;
    unsigned char byColour = 0;
    unsigned char bySize = 9;
    int16_t sTextLeft = 0;
    int16_t sTextRight = 0;
    int16_t asTabs[10] = {};
    unsigned char abSpare[20] = {};
    int32_t nStartPos = 0;
    int32_t nTablePos = -1;

    static cmpctfinfo Pack(const finfo& state);
    finfo Unpack() const;
    bool operator==(const cmpctfinfo&) const = default;
};

// A growable stack of records copied by value, grown in steps of 5.
template <class T>
class CStack {
public:
    CStack() = default;
    CStack(const CStack&) = delete;
    CStack& operator=(const CStack&) = delete;
    ~CStack() { Clear(); }

    void Push(const T& item)
    {
        if (count_ >= capacity_ - 1) {
            T* items = new T[static_cast<size_t>(capacity_ + growth_)];
            for (int i = 0; i < count_; ++i)
                items[i] = items_[i];
            delete[] items_;
            items_ = items;
            capacity_ += growth_;
        }
        items_[count_++] = item;
    }
    // The top element, removed; a default element when the stack is empty.
    T Pop()
    {
        if (count_ == 0)
            return T();
        return items_[--count_];
    }
    // The top element; null when empty.
    const T* Peek() const { return count_ ? &items_[count_ - 1] : nullptr; }
    void RemoveAt(int i)
    {
        if (i < 0 || i >= count_)
            return;
        for (int k = i; k < count_ - 1; ++k)
            items_[k] = items_[k + 1];
        --count_;
    }
    void Clear()
    {
        delete[] items_;
        items_ = nullptr;
        count_ = capacity_ = 0;
    }
    int GetCount() const { return count_; }

private:
    T* items_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
    int growth_ = 5;
};
