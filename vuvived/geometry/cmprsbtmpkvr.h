#pragma once
// The stream compressor: run-length coders of 16-bit values (with or without a palette),
// frame-difference coders for video frames, a difference-and-nibble coder for audio
// bytes, and an LZSS coder used as a second stage or alone.
//
// Use: construct, SetCompressionType(type, len), then Encode or Decode once per block.
// Every coder is told the capacity of its destination and the length of its source, and
// fails (-1) rather than write past the one or read past the other. MaxEncodedSize gives
// the destination an encoder can need; MaxDecodedSize the most a self-contained block
// (a key frame for types 5 to 8) of so many stored bytes can decode to.
//
// Types (values are 16-bit little-endian unless said otherwise):
//
// | type | stored form                                                                 |
// |------|-----------------------------------------------------------------------------|
// | 1    | {int16 value, uint8 count 1..255} per run                                   |
// | 2    | byte 0 = form; form 1: 256 int16 palette slots, then {uint8 slot, uint8     |
// |      | count}; form 0 (over 256 distinct values): the entries of type 1            |
// | 3    | {int16 value, uint16 count 1..64000} per run                                |
// | 4    | as 2 with {uint8 slot, uint16 count} and the entries of type 3              |
// | 5    | uint16 header: 0 key frame (the values), 1 difference frame: words w > 0    |
// |      | skip w values, w = 0 is followed by the new value of the next position      |
// | 6, 7 | uint16 header: 0 key frame (the type-2 form), 1 difference frame of code    |
// |      | words: 1..50000 skip, 50001..55000 repeat (one data word), 55001..65000     |
// |      | literal (code - 55000 data words)                                           |
// | 8, 9 | LZSS of the type-7 form, of the type-2 form                                 |
// | 17   | LZSS of the bytes                                                           |
// | 18   | LZSS of the audio nibbles of the byte differences                           |
// | 99   | the bytes as they are                                                       |
//
// LZSS: groups of one flag byte (bit k set: item k is a literal byte) and up to 8 items;
// a match is b0 = position & 0xFF, b1 = ((position >> 4) & 0xF0) | (length - 3), with an
// absolute position in a 4096-byte ring that starts as 4078 spaces, written from 4078.

#include "framework/cstring.h"

#include <cstdint>
#include <vector>

class CDevice;
template <class T> class CArray;

class CmprsBtmpkvr {
public:
    // LZSS constants: ring size, longest match, longest run coded as literals.
    static constexpr int N = 4096;
    static constexpr int F = 18;
    static constexpr int THRESHOLD = 2;
    static constexpr int NIL = N;

    CmprsBtmpkvr();
    ~CmprsBtmpkvr();
    CmprsBtmpkvr(const CmprsBtmpkvr&) = delete;
    CmprsBtmpkvr& operator=(const CmprsBtmpkvr&) = delete;

    // Arms the object for one type; len is the byte length of a frame (types 5 to 9
    // and 18 need it). False for an unknown type, and with an error box for a missing len.
    bool SetCompressionType(int encd, int len);
    // Forgets the previous frame: the next encode of types 5 to 8 writes a key frame.
    void Reset();
    int GetCompressionType() const { return type_; }

    // Bytes written to dst, or -1 when not armed or dst cannot hold the output.
    int Encode(const void* src, void* dst, int srcBytes, int dstCapacity);
    // Types 7 and 8: as Encode, always writing a key frame.
    int EncodeKeyFrame(const void* src, void* dst, int srcBytes, int dstCapacity);
    // Bytes produced in dst, or -1 when not armed, the block is damaged or dst is too
    // small. A difference frame builds on the frame already in dst.
    int Decode(const void* src, void* dst, int srcBytes, int dstCapacity);

    static CString CompressionTypeName(int type);
    static void ListCompressionTypes(CArray<int>& types);
    // True for the numbers SetCompressionType accepts.
    static bool IsKnownType(int type);
    // True for the types that code 16-bit values (an odd last byte is not kept).
    static bool CodesWords(int type);
    // Largest output of an encoder of the type for a block of the given bytes; -1 for an
    // unknown type.
    static long long MaxEncodedSize(int type, long long bytes);
    // Largest output of the decoder for a self-contained block of so many stored bytes.
    static long long MaxDecodedSize(int type, long long storedBytes);

    // The LZSS coder between memory blocks: bytes written or produced, -1 when the
    // destination is too small.
    int LzssEncode(const void* src, int inBytes, void* dst, int dstCapacity);
    int LzssDecode(const void* src, int inBytes, void* dst, int dstCapacity);
    // The same through a device: every output byte of the encoder is one write; the
    // decoder reads one byte at a time and stops as soon as outBytes are produced or the
    // device has no more. Bytes written or produced; -1 when a write failed.
    int LzssEncodeToDevice(CDevice* dev, const void* src, int inBytes);
    int LzssDecodeFromDevice(CDevice* dev, void* dst, int outBytes);

    static long long LzssMaxEncodedSize(long long bytes) { return bytes + (bytes + 7) / 8; }
    // A match of 18 bytes costs 2 bytes and an eighth of a flag byte: at most 9 times.
    static long long LzssMaxDecodedSize(long long bytes) { return bytes * 9; }

private:
    template <class Sink> int LzssEncodeTo(const uint8_t* src, int inBytes, Sink&& emit);
    template <class Source, class Sink> int LzssDecodeWith(Source&& next, Sink&& put);
    void InitTree();
    void InsertNode(int r);
    void DeleteNode(int p);

    int EncodeWith(int type, const uint8_t* src, uint8_t* dst, int srcBytes, int dstCapacity,
                   bool keyFrame);
    int DecodeWith(int type, const uint8_t* src, uint8_t* dst, int srcBytes, int dstCapacity);
    int EncodeRle(const uint8_t* src, int n, uint8_t* dst, int cap, bool wide) const;
    static int DecodeRle(const uint8_t* src, int srcBytes, uint8_t* dst, int cap, bool wide);
    int EncodePalette(const uint8_t* src, int n, uint8_t* dst, int cap, bool wide);
    static int DecodePalette(const uint8_t* src, int srcBytes, uint8_t* dst, int cap, bool wide);
    int EncodeFrameA(const uint8_t* src, int srcBytes, uint8_t* dst, int cap);
    int DecodeFrameA(const uint8_t* src, int srcBytes, uint8_t* dst, int cap) const;
    int EncodeFrameB(const uint8_t* src, int srcBytes, uint8_t* dst, int cap, bool keyFrame);
    int DecodeFrameB(const uint8_t* src, int srcBytes, uint8_t* dst, int cap) const;
    static int EncodeNibbles(const uint8_t* src, int srcBytes, uint8_t* dst, int cap);
    static int DecodeNibbles(const uint8_t* src, int srcBytes, uint8_t* dst, int cap);
    // True when this encode of a frame-difference type starts a new stream.
    bool StartsKeyFrame(int values, bool forced);
    uint8_t* Work(long long bytes);

    // LZSS state: the window (with the first F - 1 bytes mirrored after it), the last
    // match found, and the binary trees of the window's strings.
    uint8_t ring_[N + F - 1] = {};
    int matchPosition_ = 0;
    int matchLength_ = 0;
    int lson_[N + 1] = {};
    int rson_[N + 257] = {};
    int dad_[N + 1] = {};

    int type_ = 0;
    std::vector<uint8_t> work_;
    std::vector<int> colourIndex_;
    std::vector<uint16_t> previousFrame_;
    int frameLength_ = 0;
    bool firstFrame_ = true;
};
