#pragma once
// The framework's growable byte buffer: raw bytes with a length, grown in large steps
// (10000 bytes), with little-endian typed appends, writes and reads at an offset, and the
// persistent form of a signed 32-bit length followed by the bytes.

class CDevice;
class CString;

class CBufferkvr {
public:
    CBufferkvr() = default;
    CBufferkvr(const CBufferkvr& other);
    CBufferkvr& operator=(const CBufferkvr& other);
    ~CBufferkvr();

    CBufferkvr& operator+=(const CBufferkvr& other);
    CBufferkvr& operator+=(const CString& text);  // the characters, no terminator
    // The characters of a non-empty C string, with a zero byte after them that is not
    // counted in the length.
    CBufferkvr& operator+=(const char* text);
    CBufferkvr& operator+=(char c);

    void AppendShort(short v);
    void AppendInt(int v);
    void AppendDouble(double v);
    // Inserts the other's bytes before pos (0 <= pos <= length).
    void Insert(const CBufferkvr& other, int pos);

    // Overwrite bytes already in the buffer; the number of bytes written, 0 (nothing
    // written) when offset + size passes the length.
    int SetShortAt(int offset, short v);
    int SetIntAt(int offset, int v);
    int SetDoubleAt(int offset, double v);
    // Read a value at the offset; the number of bytes read, 0 (out untouched) when
    // offset + size passes the length.
    int GetShort(int offset, short* out) const;
    int GetInt(int offset, int* out) const;
    int GetFloat(int offset, float* out) const;
    int GetDouble(int offset, double* out) const;

    int Release();
    // Makes room for n more bytes (one spare byte kept); 1 on success.
    int AllocSpace(int n);

    // Reads the persistent form; 0 when the stored length is negative or more than the
    // device still holds, or a read fails (the buffer is then empty).
    int Load(CDevice* dev);
    // Writes the persistent form; 1 on success, 0 when a write failed.
    int Save(CDevice* dev);

    const char* GetData() const { return data_; }
    char* GetData() { return data_; }
    int GetLength() const { return length_; }
    int GetCapacity() const { return capacity_; }
    int GetGrowthStep() const { return growth_; }
    void SetGrowthStep(int step) { growth_ = step > 0 ? step : 1; }

private:
    void Append(const char* bytes, int n);
    bool Fits(int offset, int size) const;

    char* data_ = nullptr;
    int length_ = 0;
    int capacity_ = 0;
    int growth_ = 10000;
};
