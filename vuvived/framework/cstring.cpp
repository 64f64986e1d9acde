/*
 * Keeps a length-counted run of characters in a growable heap block and turns numbers and
 * printf-style arguments into text. Construction, assignment and concatenation end in Assign or
 * Append, which make room through AllocSpace, copy the bytes and only then set the new length. No
 * zero byte is maintained while the text changes; c_str and Ptr write one at the length when a
 * caller asks for it. Growing can move the block, so pointers obtained earlier must be fetched
 * again after a change. Load and Save hand the same block and length to the shared counted-record
 * helpers.
 */
#include "framework/cstring.h"

#include "framework/device.h"
#include "framework/obj.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Numbers become text through a 100-character buffer, as every conversion of the string.
template <class... A>
CString numberText(const char* format, A... value)
{
    // The longest result is a double: 55 digits plus sign, point, leading zeros or exponent stay
    // well under 100 characters, and snprintf would cut anything longer.
    char buffer[100];
    std::snprintf(buffer, sizeof buffer, format, value...);
    return CString(static_cast<const char*>(buffer));
}

} // namespace

CString::CString() = default;

CString::CString(const CString& other) : CString()
{
    Assign(other.data_, other.length_);
}

CString::CString(const char* text) : CString()
{
    if (text)
        Assign(text, static_cast<int>(std::strlen(text)));
}

CString::CString(char c) : CString() { Assign(&c, 1); }
CString::CString(signed char c) : CString(static_cast<char>(c)) {}
CString::CString(unsigned char c) : CString(static_cast<char>(c)) {}
// Shorts become decimal text while the char types stay one character: the short 65 gives "65", the
// char 65 gives "A".
CString::CString(short v) : CString(static_cast<int>(v)) {}
CString::CString(unsigned short v) : CString(static_cast<int>(v)) {}
CString::CString(int v) : CString() { *this = numberText("%d", v); }
CString::CString(unsigned int v) : CString() { *this = numberText("%u", v); }
CString::CString(long v) : CString() { *this = numberText("%ld", v); }
CString::CString(unsigned long v) : CString() { *this = numberText("%lu", v); }
// Up to 55 significant digits, exponent form when the conversion chooses it (gcvt's rule).
CString::CString(double v) : CString() { *this = numberText("%.55g", v); }

CString::~CString()
{
    std::free(data_);
}

int CString::AllocSpace(int n)
{
    // Room is counted from length_, so callers set length_ to 0 first when replacing the text and
    // leave it alone when extending it.
    kvr::growBytes(data_, capacity_, length_, n, growth_);
    return 1;
}

void CString::Assign(const char* bytes, int n)
{
    if (bytes == data_ && n == length_)
        return;  // assigning a string to itself
    // Part of this string's own block, as in s = s.Ptr(2), is copied out first, because growing
    // could free the source and memcpy must not overlap. The copy has its own block, so the second
    // call takes the plain path.
    if (data_ && bytes >= data_ && bytes < data_ + capacity_) {
        CString copy;
        copy.Assign(bytes, n);
        Assign(copy.data_, copy.length_);
        return;
    }
    length_ = 0;
    if (n <= 0)
        return;
    AllocSpace(n);
    std::memcpy(data_, bytes, static_cast<size_t>(n));
    length_ = n;
}

void CString::Append(const char* bytes, int n)
{
    if (n <= 0)
        return;
    // Covers s += s: with "ab" the copy holds "ab", and the nested call appends it to give "abab".
    if (data_ && bytes >= data_ && bytes < data_ + capacity_) {
        // The text comes from this string; growing would move it.
        CString copy;
        copy.Assign(bytes, n);
        Append(copy.data_, copy.length_);
        return;
    }
    AllocSpace(n);
    std::memcpy(data_ + length_, bytes, static_cast<size_t>(n));
    length_ += n;
}

CString& CString::operator=(const CString& other)
{
    if (this != &other)
        Assign(other.data_, other.length_);
    return *this;
}

CString& CString::operator=(const char* text)
{
    // Null empties the string but keeps its block for later use.
    if (!text) {
        length_ = 0;
        return *this;
    }
    Assign(text, static_cast<int>(std::strlen(text)));
    return *this;
}

CString& CString::operator=(char c) { Assign(&c, 1); return *this; }
CString& CString::operator=(signed char c) { return *this = static_cast<char>(c); }
CString& CString::operator=(unsigned char c) { return *this = static_cast<char>(c); }
CString& CString::operator=(short v) { return *this = CString(v); }
CString& CString::operator=(unsigned short v) { return *this = CString(v); }
CString& CString::operator=(int v) { return *this = CString(v); }
CString& CString::operator=(unsigned int v) { return *this = CString(v); }
CString& CString::operator=(long v) { return *this = CString(v); }
CString& CString::operator=(unsigned long v) { return *this = CString(v); }
CString& CString::operator=(double v) { return *this = CString(v); }

CString& CString::operator+=(const CString& other) { Append(other.data_, other.length_); return *this; }
CString& CString::operator+=(const char* text)
{
    if (text)
        Append(text, static_cast<int>(std::strlen(text)));
    return *this;
}
CString& CString::operator+=(char c) { Append(&c, 1); return *this; }
CString& CString::operator+=(signed char c) { return *this += static_cast<char>(c); }
CString& CString::operator+=(unsigned char c) { return *this += static_cast<char>(c); }
CString& CString::operator+=(short v) { return *this += CString(v); }
CString& CString::operator+=(unsigned short v) { return *this += CString(v); }
CString& CString::operator+=(int v) { return *this += CString(v); }
CString& CString::operator+=(unsigned int v) { return *this += CString(v); }
CString& CString::operator+=(long v) { return *this += CString(v); }
CString& CString::operator+=(unsigned long v) { return *this += CString(v); }
CString& CString::operator+=(double v) { return *this += CString(v); }

const char* CString::c_str() const
{
    if (length_ == 0)
        return "";
    // The cut is lasting although the method is const: five characters "ab", zero, "cd" leave a
    // length of 2, and a later append continues after "ab".
    if (const void* zero = std::memchr(data_, 0, static_cast<size_t>(length_)))
        length_ = static_cast<int>(static_cast<const char*>(zero) - data_);
    data_[length_] = 0;
    return data_;
}

const char* CString::Ptr(int pos) const
{
    if (length_ == 0)
        return "";
    // The terminator goes into the spare byte beyond the length, so no character is overwritten.
    // The caller keeps pos within the text.
    data_[length_] = 0;
    return data_ + pos;
}

char* CString::GetBuffer(int n)
{
    // Nothing is allocated here; the caller gets a non-null address with one zero byte, shared by
    // such calls on the same thread.
    if (n <= 0) {
        static thread_local char none[1];
        none[0] = 0;
        return none;
    }
    AllocSpace(n);
    length_ = n;
    return data_;
}

void CString::Truncate(int pos)
{
    if (pos >= 0 && pos < length_) {
        length_ = pos;
        data_[pos] = 0;
    }
}

int CString::Find(char c, int from) const
{
    // A negative start counts as 0, and a start at or past the length finds nothing. Inner zero
    // bytes are searched like other characters.
    for (int i = std::max(from, 0); i < length_; ++i) {
        if (data_[i] == c)
            return i;
    }
    return -1;
}

int CString::UpdateLength()
{
    // Serves after a caller has filled GetBuffer's space with terminated text: GetBuffer(100)
    // followed by "abc" and its zero gives 3. Without a zero byte the length stays.
    if (length_ > 0) {
        if (const void* zero = std::memchr(data_, 0, static_cast<size_t>(length_)))
            length_ = static_cast<int>(static_cast<const char*>(zero) - data_);
    }
    return length_;
}

int CString::Count(char c) const
{
    return static_cast<int>(std::count(data_, data_ + length_, c));
}

char* CString::Insert(const char* text, int pos)
{
    if (pos < 0 || pos > length_)
        return nullptr;
    if (!text)
        return data_ ? data_ + pos : nullptr;
    const CString inserted(text);  // the text may lie in this string
    const int n = inserted.length_;
    if (n > 0) {
        AllocSpace(n);
        // The tail moves up before the gap is filled, with memmove because the ranges can overlap.
        // Inserting "cd" at 2 in "abef" moves "ef" to 4 and gives "abcdef".
        std::memmove(data_ + pos + n, data_ + pos, static_cast<size_t>(length_ - pos));
        std::memcpy(data_ + pos, inserted.data_, static_cast<size_t>(n));
        length_ += n;
    }
    return data_ ? data_ + pos : nullptr;
}

void CString::FormatV(bool append, const char* format, va_list args)
{
    if (!format)
        format = "";
    // Measuring uses up an argument list, so it runs on a copy and args stays fresh for the real
    // formatting.
    va_list measure;
    va_copy(measure, args);
    const int n = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // On a formatting error a replacing call leaves the string empty, while an appending call
    // leaves the text as it was.
    if (n < 0) {
        if (!append)
            length_ = 0;
        return;
    }
    // The whole formatted text is kept, however long.
    auto* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
    if (!buffer)
        throw kvr::AllocationFailure;
    // Formatting goes to a separate buffer, so arguments may point into this string, as in
    // s.Format("%s!", s.c_str()).
    std::vsnprintf(buffer, static_cast<size_t>(n) + 1, format, args);
    if (append)
        Append(buffer, n);
    else
        Assign(buffer, n);
    std::free(buffer);
}

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(false, format, args);
    va_end(args);
}

void CString::AppendFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(true, format, args);
    va_end(args);
}

CString CString::Repeat(char c, int n)
{
    CString s;
    if (n > 0) {
        s.AllocSpace(n);
        std::memset(s.data_, c, static_cast<size_t>(n));
        s.length_ = n;
    }
    return s;
}

CString CString::PadRight(const CString& text, char c, int width)
{
    // Text already at or over the width comes back whole, never cut. For "ab" and width 5, three
    // fill characters are added.
    if (width - text.length_ < 1)
        return text;
    CString s(text);
    s += Repeat(c, width - text.length_);
    s.Truncate(width);
    return s;
}

int CString::Release()
{
    // Unlike setting the length to 0, this gives the memory back; the null pointer and zero
    // capacity let the string grow again from nothing.
    std::free(data_);
    data_ = nullptr;
    length_ = capacity_ = 0;
    return 1;
}

int CString::Load(CDevice* dev)
{
    // The stored length and every read are checked (loadCounted): reading them unchecked
    // let a damaged file's length allocate without limit and leave stale bytes standing as
    // content after a short read. The bytes move through the typed operations, which on a
    // file move exactly the raw bytes and also say whether all of them moved.
    length_ = 0;
    // The first callback makes room and returns the address after growing, since the block may
    // have moved. The second counts the chunk in, so the next one lands behind it; the third
    // empties the string.
    return kvr::loadCounted(dev, [this](int chunk) {
        AllocSpace(chunk);
        return data_ + length_;
    }, [this](int chunk) { length_ += chunk; }, [this] { length_ = 0; }) ? 1 : 0;
}

int CString::Save(CDevice* dev)
{
    // A failed write gives 0: always answering 1 reported a file left short as saved.
    return kvr::saveCounted(dev, data_, length_) ? 1 : 0;
}

// Each form works on a copy of the left operand, so neither operand changes, and numbers are
// converted as in +=.
CString operator+(const CString& a, const CString& b) { CString r(a); r += b; return r; }
CString operator+(const CString& a, const char* b) { CString r(a); r += b; return r; }
CString operator+(const CString& a, char b) { CString r(a); r += b; return r; }
CString operator+(const CString& a, signed char b) { CString r(a); r += b; return r; }
CString operator+(const CString& a, unsigned char b) { CString r(a); r += b; return r; }
CString operator+(const CString& a, int b) { CString r(a); r += b; return r; }
CString operator+(const CString& a, long b) { CString r(a); r += b; return r; }
CString operator+(const CString& a, unsigned long b) { CString r(a); r += b; return r; }
CString operator+(const CString& a, double b) { CString r(a); r += b; return r; }
