/*
 * Supplies the device base class's do-nothing defaults, the codec between values and their stored
 * bytes, and the load and save of length-prefixed byte buffers. The codec builds every form from
 * two little-endian helpers, so stored bytes do not depend on the host's byte order or type sizes.
 * A concrete device overrides the typed operations and calls encodeValue and decodeValue in them;
 * loadCounted and saveCounted work only through those virtual operations and so run on any device.
 */
#include "framework/device.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

int CDevice::Write(const void*, int) { return 1; }
int CDevice::Read(void*, int) { return 1; }
void CDevice::Printf(const char*, ...) {}

// Unlike the raw calls above, which answer 1 without moving anything, the typed defaults answer
// false, so a load or save on a device that does not override them fails.
#define KVR_DEFINE_DEFAULTS(T)                                                                     \
    bool CDevice::WriteArray(const T*, int) { return false; }                                     \
    bool CDevice::ReadArray(T*, int) { return false; }                                            \
    bool CDevice::WriteValue(const T*) { return false; }                                          \
    bool CDevice::ReadValue(T*) { return false; }
KVR_DEVICE_TYPES(KVR_DEFINE_DEFAULTS)
#undef KVR_DEFINE_DEFAULTS

namespace kvr {
namespace {

void putLittle(uint64_t v, int bytes, uint8_t* out)
{
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Each byte is widened before the shift, because a promoted int could not hold shifts up to 56
// bits.
uint64_t getLittle(const uint8_t* in, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<uint64_t>(in[i]) << (8 * i);
    return v;
}

// The x87 80-bit extended format: 64-bit mantissa with an explicit integer bit, then 15
// bits of exponent (bias 16383) and the sign. Built arithmetically, so that it does not
// depend on how this machine lays out its long double.
void encodeExtended(long double v, uint8_t* out)
{
    uint64_t mantissa = 0;
    unsigned exponent = 0;
    // signbit also sees the sign of negative zero, which a comparison with 0 would miss.
    const bool negative = std::signbit(v);
    if (std::isnan(v)) {
        exponent = 0x7FFF;
        mantissa = 0xC000000000000000ull;
    } else if (std::isinf(v)) {
        exponent = 0x7FFF;
        mantissa = 0x8000000000000000ull;
    } else if (v != 0) {
        int e = 0;
        const long double m = std::frexp(std::fabs(v), &e);  // |v| = m * 2^e, 0.5 <= m < 1
        // frexp's fraction lies in [0.5, 1) but the format counts from [1, 2), hence e - 1. For
        // 1.0, m is 0.5 and e is 1: the biased exponent is 16383 and the mantissa 2^63, just the
        // integer bit.
        const int biased = e - 1 + 16383;
        if (biased >= 0x7FFF) {
            exponent = 0x7FFF;
            mantissa = 0x8000000000000000ull;
        } else if (biased <= 0) {
            // Below the normal range the exponent field stays 0 and the mantissa carries the scale
            // 2^-16445, which decodeExtended undoes with the same power.
            mantissa = static_cast<uint64_t>(std::ldexp(std::fabs(v), 16382 + 63));
        } else {
            exponent = static_cast<unsigned>(biased);
            mantissa = static_cast<uint64_t>(std::ldexp(m, 64));
        }
    }
    putLittle(mantissa, 8, out);
    putLittle(exponent | (negative ? 0x8000u : 0u), 2, out + 8);
}

long double decodeExtended(const uint8_t* in)
{
    const uint64_t mantissa = getLittle(in, 8);
    const auto signExponent = static_cast<unsigned>(getLittle(in + 8, 2));
    const unsigned exponent = signExponent & 0x7FFF;
    long double v;
    // The shift drops the explicit integer bit, so only the fraction tells infinity from NaN.
    if (exponent == 0x7FFF)
        v = (mantissa << 1) == 0 ? HUGE_VALL : std::nanl("");
    else if (exponent == 0)
        v = std::ldexp(static_cast<long double>(mantissa), 1 - 16383 - 63);
    else
        v = std::ldexp(static_cast<long double>(mantissa), static_cast<int>(exponent) - 16383 - 63);
    return (signExponent & 0x8000) ? -v : v;
}

} // namespace

template <class T> void encodeValue(const T& value, uint8_t* out)
{
    if constexpr (std::is_same_v<T, bool>) {
        out[0] = value ? 1 : 0;
    } else if constexpr (std::is_same_v<T, float>) {
        putLittle(std::bit_cast<uint32_t>(value), 4, out);
    } else if constexpr (std::is_same_v<T, double>) {
        putLittle(std::bit_cast<uint64_t>(value), 8, out);
    } else if constexpr (std::is_same_v<T, long double>) {
        encodeExtended(value, out);
    } else {
        putLittle(static_cast<uint64_t>(value), storedSize<T>, out);
    }
}

template <class T> T decodeValue(const uint8_t* in)
{
    if constexpr (std::is_same_v<T, bool>) {
        return in[0] != 0;
    } else if constexpr (std::is_same_v<T, float>) {
        return std::bit_cast<float>(static_cast<uint32_t>(getLittle(in, 4)));
    } else if constexpr (std::is_same_v<T, double>) {
        return std::bit_cast<double>(getLittle(in, 8));
    } else if constexpr (std::is_same_v<T, long double>) {
        return decodeExtended(in);
    } else {
        constexpr int size = storedSize<T>;
        uint64_t v = getLittle(in, size);
        if constexpr (std::is_signed_v<T>) {
            // A short -2 is stored as FE FF and read as 0xFFFE; bit 15 is set, so the upper 48
            // bits are filled and the cast gives -2.
            if (v & (uint64_t{1} << (8 * size - 1)))
                v |= ~uint64_t{0} << (8 * size);  // sign-extend the stored bits
        }
        return static_cast<T>(v);
    }
}

#define KVR_INSTANTIATE(T)                                                                         \
    template void encodeValue<T>(const T&, uint8_t*);                                              \
    template T decodeValue<T>(const uint8_t*);
// The templates are defined only in this source, so other sources link against these
// instantiations.
KVR_DEVICE_TYPES(KVR_INSTANTIATE)
#undef KVR_INSTANTIATE

bool loadCounted(CDevice* dev, const std::function<char*(int)>& room,
                 const std::function<void(int)>& grown, const std::function<void()>& failed)
{
    int n = 0;
    if (!dev || !dev->ReadValue(&n) || n < 0) {
        failed();
        return false;
    }
    const long long left = dev->BytesLeft();
    // A negative answer means the size is unknown, and then only the chunked reading limits
    // growth.
    if (left >= 0 && n > left) {
        failed();
        return false;
    }
    // Even on a device that cannot tell its size, memory grows only with bytes read.
    constexpr int chunkSize = 1 << 16;
    // A length of 150000 is read as 65536, 65536 and 18928 bytes; with 0 neither room nor grown is
    // called.
    for (int done = 0; done < n;) {
        const int chunk = std::min(chunkSize, n - done);
        if (!dev->ReadArray(room(chunk), chunk)) {
            failed();
            return false;
        }
        // Called only after a full read, so the target never counts bytes that did not arrive.
        grown(chunk);
        done += chunk;
    }
    return true;
}

bool saveCounted(CDevice* dev, const char* data, int length)
{
    if (!dev || !dev->WriteValue(&length))
        return false;
    // An empty buffer ends with its length, so data is not touched then.
    return length == 0 || dev->WriteArray(data, length);
}

} // namespace kvr
