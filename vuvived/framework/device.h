#pragma once
// The byte device through which all persistence of the plate library goes.
//
// Values move in the stored files' fixed 32-bit little-endian layout,
// whatever this machine's sizes are:
//
// | type           | bytes | form                                      |
// |----------------|-------|-------------------------------------------|
// | char, uchar    | 1     |                                           |
// | short, ushort  | 2     | least significant byte first              |
// | int, uint      | 4     | least significant byte first              |
// | long, ulong    | 4     | 32 bits, least significant byte first     |
// | float          | 4     | IEEE 754 single                           |
// | double         | 8     | IEEE 754 double                           |
// | long double    | 10    | x87 80-bit extended                       |
// | bool           | 1     | 0 or 1                                    |
//
// Strings and byte buffers are a signed 32-bit length followed by their bytes.

#include "framework/obj.h"

#include <cstdint>
#include <functional>

// Every type that the typed operations move, in the order of their groups.
#define KVR_DEVICE_TYPES(X)                                                                        \
    X(char) X(unsigned char) X(short) X(unsigned short) X(int) X(unsigned int) X(long)             \
    X(unsigned long) X(float) X(double) X(long double) X(bool)

class CDevice : public CObj {
public:
    CDevice() : CObj(19030101) {}

    virtual int Reserved7() { return 0; }
    virtual int Reserved8() { return 0; }
    virtual int Reserved9() { return 0; }
    virtual int Reserved10() { return 0; }
    virtual int Reserved11() { return 0; }
    // Raw bytes. A file returns its running count of bytes moved; the default returns 1.
    virtual int Write(const void* data, int bytes);
    virtual int Read(void* data, int bytes);
    virtual void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Typed operations: true when every byte of the value(s) was moved.
#define KVR_DECLARE_WRITE_ARRAY(T) virtual bool WriteArray(const T* items, int n);
#define KVR_DECLARE_READ_ARRAY(T) virtual bool ReadArray(T* items, int n);
#define KVR_DECLARE_WRITE_VALUE(T) virtual bool WriteValue(const T* value);
#define KVR_DECLARE_READ_VALUE(T) virtual bool ReadValue(T* value);
    KVR_DEVICE_TYPES(KVR_DECLARE_WRITE_ARRAY)
    KVR_DEVICE_TYPES(KVR_DECLARE_READ_ARRAY)
    KVR_DEVICE_TYPES(KVR_DECLARE_WRITE_VALUE)
    KVR_DEVICE_TYPES(KVR_DECLARE_READ_VALUE)
#undef KVR_DECLARE_WRITE_ARRAY
#undef KVR_DECLARE_READ_ARRAY
#undef KVR_DECLARE_WRITE_VALUE
#undef KVR_DECLARE_READ_VALUE

    // Bytes the device still holds from the current position; -1 when it cannot say.
    // The loaders check every stored length against it before they allocate.
    virtual long long BytesLeft() { return -1; }
};

namespace kvr {

// Stored size of one value of each type (the table above).
template <class T> constexpr int storedSize = sizeof(T);
template <> inline constexpr int storedSize<long> = 4;
template <> inline constexpr int storedSize<unsigned long> = 4;
template <> inline constexpr int storedSize<long double> = 10;
template <> inline constexpr int storedSize<bool> = 1;

// The stored bytes of one value, and back.
template <class T> void encodeValue(const T& value, uint8_t* out);
template <class T> T decodeValue(const uint8_t* in);

// Reads a signed 32-bit length and then that many bytes, in chunks, so that a damaged
// length never makes a large allocation. room(chunk) returns where the next chunk goes,
// grown(chunk) records it, failed() resets the target. False on a negative length, a
// length beyond what the device holds, or a short read.
bool loadCounted(CDevice* dev, const std::function<char*(int)>& room,
                 const std::function<void(int)>& grown, const std::function<void()>& failed);
// Writes the length and the bytes; false when a write failed.
bool saveCounted(CDevice* dev, const char* data, int length);

} // namespace kvr
