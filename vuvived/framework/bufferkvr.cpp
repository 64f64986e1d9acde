#include "framework/bufferkvr.h"

#include "framework/cstring.h"
#include "framework/device.h"
#include "framework/obj.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

CBufferkvr::CBufferkvr(const CBufferkvr& other)
{
    Append(other.data_, other.length_);
}

CBufferkvr& CBufferkvr::operator=(const CBufferkvr& other)
{
    if (this != &other) {
        length_ = 0;
        Append(other.data_, other.length_);
    }
    return *this;
}

CBufferkvr::~CBufferkvr()
{
    std::free(data_);
}

int CBufferkvr::AllocSpace(int n)
{
    kvr::growBytes(data_, capacity_, length_, n, growth_);
    return 1;
}

void CBufferkvr::Append(const char* bytes, int n)
{
    if (n <= 0 || !bytes)
        return;
    if (bytes == data_) {  // appending the buffer to itself
        const CBufferkvr copy(*this);
        Append(copy.data_, n);
        return;
    }
    AllocSpace(n);
    std::memcpy(data_ + length_, bytes, static_cast<size_t>(n));
    length_ += n;
}

CBufferkvr& CBufferkvr::operator+=(const CBufferkvr& other)
{
    Append(other.data_, other.length_);
    return *this;
}

CBufferkvr& CBufferkvr::operator+=(const CString& text)
{
    Append(text.Ptr(), text.GetLength());
    return *this;
}

CBufferkvr& CBufferkvr::operator+=(const char* text)
{
    if (text && *text) {
        Append(text, static_cast<int>(std::strlen(text)));
        data_[length_] = 0;  // the spare byte
    }
    return *this;
}

CBufferkvr& CBufferkvr::operator+=(char c)
{
    Append(&c, 1);
    return *this;
}

// Typed values go in one byte at a time, least significant first.
void CBufferkvr::AppendShort(short v)
{
    const auto u = static_cast<uint16_t>(v);
    for (int i = 0; i < 2; ++i)
        *this += static_cast<char>(u >> (8 * i));
}

void CBufferkvr::AppendInt(int v)
{
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        *this += static_cast<char>(u >> (8 * i));
}

void CBufferkvr::AppendDouble(double v)
{
    uint8_t bytes[8];
    kvr::encodeValue(v, bytes);
    for (uint8_t b : bytes)
        *this += static_cast<char>(b);
}

void CBufferkvr::Insert(const CBufferkvr& other, int pos)
{
    if (other.length_ == 0 || pos < 0 || pos > length_)
        return;
    if (&other == this) {
        const CBufferkvr copy(other);
        Insert(copy, pos);
        return;
    }
    const int k = other.length_;
    AllocSpace(k);
    std::memmove(data_ + pos + k, data_ + pos, static_cast<size_t>(length_ - pos));
    std::memcpy(data_ + pos, other.data_, static_cast<size_t>(k));
    length_ += k;
}

// Offsets come from stored records and documents: one past the bytes in use would write
// or read outside the buffer, so such a value moves nothing and the answer is 0 bytes.
bool CBufferkvr::Fits(int offset, int size) const
{
    return offset >= 0 && offset <= length_ - size;
}

int CBufferkvr::SetShortAt(int offset, short v)
{
    if (!Fits(offset, 2))
        return 0;
    kvr::encodeValue(v, reinterpret_cast<uint8_t*>(data_ + offset));
    return 2;
}

int CBufferkvr::SetIntAt(int offset, int v)
{
    if (!Fits(offset, 4))
        return 0;
    kvr::encodeValue(v, reinterpret_cast<uint8_t*>(data_ + offset));
    return 4;
}

int CBufferkvr::SetDoubleAt(int offset, double v)
{
    if (!Fits(offset, 8))
        return 0;
    kvr::encodeValue(v, reinterpret_cast<uint8_t*>(data_ + offset));
    return 8;
}

int CBufferkvr::GetShort(int offset, short* out) const
{
    if (!Fits(offset, 2) || !out)
        return 0;
    *out = kvr::decodeValue<short>(reinterpret_cast<const uint8_t*>(data_ + offset));
    return 2;
}

int CBufferkvr::GetInt(int offset, int* out) const
{
    if (!Fits(offset, 4) || !out)
        return 0;
    *out = kvr::decodeValue<int>(reinterpret_cast<const uint8_t*>(data_ + offset));
    return 4;
}

int CBufferkvr::GetFloat(int offset, float* out) const
{
    if (!Fits(offset, 4) || !out)
        return 0;
    *out = kvr::decodeValue<float>(reinterpret_cast<const uint8_t*>(data_ + offset));
    return 4;
}

int CBufferkvr::GetDouble(int offset, double* out) const
{
    if (!Fits(offset, 8) || !out)
        return 0;
    *out = kvr::decodeValue<double>(reinterpret_cast<const uint8_t*>(data_ + offset));
    return 8;
}

int CBufferkvr::Release()
{
    std::free(data_);
    data_ = nullptr;
    length_ = capacity_ = 0;
    return 1;
}

int CBufferkvr::Load(CDevice* dev)
{
    // The stored length and every read are checked (loadCounted): reading them unchecked
    // let a damaged file's length allocate without limit and leave stale bytes standing as
    // content after a short read. The bytes move through the typed operations, which on a
    // file move exactly the raw bytes and also say whether all of them moved.
    length_ = 0;
    return kvr::loadCounted(dev, [this](int chunk) {
        AllocSpace(chunk);
        return data_ + length_;
    }, [this](int chunk) { length_ += chunk; }, [this] { length_ = 0; }) ? 1 : 0;
}

int CBufferkvr::Save(CDevice* dev)
{
    // A failed write gives 0: always answering 1 reported a file left short as saved.
    return kvr::saveCounted(dev, data_, length_) ? 1 : 0;
}
