#pragma once
// The plate library's own text: a growable, length-counted buffer of single-byte
// characters, not kept terminated; one spare byte beyond the length always exists so that
// the text can be terminated in place. Persistent form: a signed 32-bit little-endian
// length followed by the characters.

#include <type_traits>

class CDevice;

class CString {
public:
    CString();
    CString(const CString& other);
    CString(const char* text);  // null gives an empty string
    // printf-style construction; at least one argument after the format.
    template <class... Args>
        requires(sizeof...(Args) > 0 && ((std::is_arithmetic_v<Args> || std::is_pointer_v<Args>) && ...))
    CString(const char* format, Args... args) : CString()
    {
        Format(format, args...);
    }
    CString(char c);
    CString(signed char c);
    CString(unsigned char c);
    CString(short v);
    CString(unsigned short v);
    CString(int v);
    CString(unsigned int v);
    CString(long v);
    CString(unsigned long v);
    CString(double v);
    virtual ~CString();

    CString& operator=(const CString& other);
    CString& operator=(const char* text);
    // A character of either signedness is one character, never its number.
    CString& operator=(char c);
    CString& operator=(signed char c);
    CString& operator=(unsigned char c);
    CString& operator=(short v);
    CString& operator=(unsigned short v);
    CString& operator=(int v);
    CString& operator=(unsigned int v);
    CString& operator=(long v);
    CString& operator=(unsigned long v);
    CString& operator=(double v);

    CString& operator+=(const CString& other);
    CString& operator+=(const char* text);  // null appends nothing
    CString& operator+=(char c);
    CString& operator+=(signed char c);
    CString& operator+=(unsigned char c);
    CString& operator+=(short v);
    CString& operator+=(unsigned short v);
    CString& operator+=(int v);
    CString& operator+=(unsigned int v);
    CString& operator+=(long v);
    CString& operator+=(unsigned long v);
    CString& operator+=(double v);

    // The text, cut at its first zero byte; "" for an empty string (nothing allocated).
    const char* c_str() const;
    // The text terminated at the length (inner zero bytes kept), from position pos.
    const char* Ptr(int pos = 0) const;
    char* At(int i) { return data_ + i; }
    int GetLength() const { return length_; }
    int GetCapacity() const { return capacity_; }
    int GetGrowthStep() const { return growth_; }
    void SetGrowthStep(int step) { growth_ = step > 0 ? step : 1; }
    // Makes room for n characters and sets the length to n; the caller fills them.
    char* GetBuffer(int n);
    void Truncate(int pos);
    int Find(char c, int from = 0) const;
    int UpdateLength();
    int Count(char c) const;
    // Inserts text before pos (0 <= pos <= length); the address of the inserted text,
    // null when pos is outside the string.
    char* Insert(const char* text, int pos);
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    static CString Repeat(char c, int n);
    static CString PadRight(const CString& text, char c, int width);
    int Release();

    // Makes room for n more characters (one spare byte kept); 1 on success.
    int AllocSpace(int n);

    // Reads the persistent form; 0 when the stored length is negative or more than the
    // device still holds, or a read fails (the string is then empty).
    virtual int Load(CDevice* dev);
    // Writes the persistent form; 1 on success, 0 when a write failed.
    virtual int Save(CDevice* dev);

private:
    void Append(const char* bytes, int n);
    void Assign(const char* bytes, int n);
    void FormatV(bool append, const char* format, __builtin_va_list args);

    char* data_ = nullptr;
    mutable int length_ = 0;  // c_str cuts it at an inner zero byte
    int capacity_ = 0;
    int growth_ = 10;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const CString& a, char b);
CString operator+(const CString& a, signed char b);
CString operator+(const CString& a, unsigned char b);
CString operator+(const CString& a, int b);
CString operator+(const CString& a, long b);
CString operator+(const CString& a, unsigned long b);
CString operator+(const CString& a, double b);
