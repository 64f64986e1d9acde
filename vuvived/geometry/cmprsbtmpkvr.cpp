/*
 * Compresses and restores blocks of 16-bit values or plain bytes by one of several numbered
 * methods. SetCompressionType picks the method and clears the history; Encode and Decode then pass
 * through EncodeWith and DecodeWith, which check the arguments and dispatch to run-length,
 * palette, frame-difference, nibble or LZSS coders. Types 8, 9 and 18 chain two stages: the
 * encoder puts a first stage into the shared work buffer and LZSS packs it, and the decoder undoes
 * the two in reverse. The difference types code against previousFrame_, so blocks have to be
 * decoded in the order they were encoded, into a buffer that still holds the preceding frame.
 * Coders return the number of bytes produced, or -1 on failure.
 */
#include "geometry/cmprsbtmpkvr.h"

#include "framework/carray.h"
#include "framework/device.h"
#include "framework/obj.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The largest count that fits the one-byte count field; the wide variants use a 16-bit count and
// stop at 64000.
constexpr int RleMax255 = 255;
constexpr int RleMax64000 = 64000;
constexpr int PaletteSlots = 256;
constexpr int PaletteFormStart = 1 + 2 * PaletteSlots;  // byte 0 form, 256 int16 slots
// In difference format A a non-zero word up to this limit skips that many unchanged values, and
// zero announces one new value.
constexpr int SkipMaxA = 64000;
// Difference format B splits the 16-bit code range in three: up to 50000 skips values, 50001 to
// 55000 repeats the following value, and above 55000 a literal run follows. So 50003 means one
// value three times, and 55004 means four values copied as they stand. Encoder and decoder both
// depend on these borders, and the highest code written, 65000, still fits a word.
constexpr int SkipMaxB = 50000;
constexpr int RepeatBase = 50000;
constexpr int RepeatMax = 5000;
constexpr int LiteralBase = 55000;
constexpr int LiteralMax = 10000;
constexpr int HeaderKey = 0;
constexpr int HeaderDifference = 1;

// Reads low byte first, one byte at a time, so the source needs no alignment and the format does
// not depend on the machine's byte order.
uint16_t word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// A bounded output: once a write would pass the capacity nothing more is written and the
// result is -1.
class Out {
public:
    // A negative capacity counts as zero, which lets callers pass cap - 1 without checking it
    // first.
    Out(uint8_t* dst, int capacity) : dst_(dst), cap_(capacity < 0 ? 0 : capacity) {}
    void byte(int v)
    {
        if (pos_ >= cap_) {
            overflow_ = true;
            return;
        }
        dst_[pos_++] = static_cast<uint8_t>(v);
    }
    void word(int v)
    {
        byte(v & 0xFF);
        byte((v >> 8) & 0xFF);
    }
    // Patches a word that was written earlier as a placeholder. A position outside the written
    // part is ignored: the placeholder did not fit then, and the overflow is already recorded.
    void wordAt(int at, int v)
    {
        if (at >= 0 && at + 2 <= pos_) {
            dst_[at] = static_cast<uint8_t>(v & 0xFF);
            dst_[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
        }
    }
    // Replaces a byte inside the capacity without moving the write position; EncodeNibbles uses it
    // to fill in the low half of a byte it has already output.
    void setByte(int at, int v)
    {
        if (at >= 0 && at < cap_)
            dst_[at] = static_cast<uint8_t>(v);
        else
            overflow_ = true;
    }
    void seek(int at)
    {
        if (at > cap_)
            overflow_ = true;
        else
            pos_ = at;
    }
    int pos() const { return pos_; }
    int result() const { return overflow_ ? -1 : pos_; }

private:
    uint8_t* dst_;
    int cap_;
    int pos_ = 0;
    bool overflow_ = false;
};

// Writes count copies of a 16-bit value (given as its two bytes) to a bounded output.
bool fillValues(uint8_t* dst, int cap, int& pos, uint8_t lo, uint8_t hi, int count)
{
    // The whole run is checked in 64-bit arithmetic before the first byte is written, so a refused
    // run leaves both the output and pos unchanged. A count of zero succeeds and writes nothing.
    if (count < 0 || static_cast<long long>(pos) + 2LL * count > cap)
        return false;
    for (int k = 0; k < count; ++k) {
        dst[pos++] = lo;
        dst[pos++] = hi;
    }
    return true;
}

// The runs of equal consecutive values: calls emit(first index, count) for each entry of
// at most maxCount values.
template <class Emit> void forEachRun(const uint8_t* src, int n, int maxCount, Emit&& emit)
{
    // The run is measured in full and then cut into pieces, and the inner loop advances i. With a
    // maximum of 255, a run of 600 values gives entries of 255, 255 and 90.
    for (int i = 0; i < n;) {
        const uint16_t v = word(src + 2 * i);
        int run = 1;
        while (i + run < n && word(src + 2 * (i + run)) == v)
            ++run;
        while (run > 0) {
            const int count = std::min(run, maxCount);
            emit(i, count);
            i += count;
            run -= count;
        }
    }
}

} // namespace

CmprsBtmpkvr::CmprsBtmpkvr() = default;

CmprsBtmpkvr::~CmprsBtmpkvr() = default;

// Drops the frame history and the work buffer, so the next difference-type encode starts with a
// key frame. The selected type stays as it is, but the frame length is lost and has to be set
// again through SetCompressionType.
void CmprsBtmpkvr::Reset()
{
    previousFrame_.clear();
    previousFrame_.shrink_to_fit();
    work_.clear();
    work_.shrink_to_fit();
    frameLength_ = 0;
    firstFrame_ = true;
}

bool CmprsBtmpkvr::IsKnownType(int type)
{
    return (type >= 1 && type <= 9) || type == 17 || type == 18 || type == 99;
}

// These types treat the input as 16-bit values, so an odd last byte is not encoded; the others
// work on bytes.
bool CmprsBtmpkvr::CodesWords(int type) { return type >= 1 && type <= 9; }

// The old state is cleared before the new type is checked. After a refusal type_ is 0, and Encode
// and Decode return -1 until a valid type is set.
bool CmprsBtmpkvr::SetCompressionType(int encd, int len)
{
    Reset();
    type_ = 0;
    if (!IsKnownType(encd))
        return false;
    // Decoding of types 5, 8, 9 and 18 reads this length back, to limit a key frame or to size the
    // first-stage buffer.
    const bool needsLength = (encd >= 5 && encd <= 9) || encd == 18;
    // A negative length is refused like a missing one: it would size the frame and the
    // work buffer below zero.
    if (needsLength && len <= 0) {
        // Types 6, 7 and 8 share one message, which names type 6.
        const int named = encd >= 6 && encd <= 8 ? 6 : encd;
        CObj::ShowError(CString("COMPRESSIONE TIPO %d NECESSITA LUNGHEZZA BYTES!!!", named),
                        "void CmprsBtmpkvr::SetCompressionType(int encd, int len)");
        Reset();
        return false;
    }
    if (needsLength)
        frameLength_ = len;
    type_ = encd;
    return true;
}

CString CmprsBtmpkvr::CompressionTypeName(int type)
{
    switch (type) {
    case 1: return "Vid: comp. max 255 col. ripetuti";
    case 2: return "Vid: comp. max 255 col. rip. + indice colori";
    case 3: return "Vid: comp. max 64000 col. ripetuti";
    case 4: return "Vid: comp. max 64000 col. rip. + indice colori";
    case 5: return "Vid: Mvex - R solo Sequenziale- No frame rate";
    case 6: return "Vid: Mvex - Versione 2";
    case 7: return "Vid: Mvex - Random Read Access";
    case 8: return "Vid: Mvex+cmprs Random Read Access";
    case 9: return "Vid: Comp+cmprs R/W/Ins/Del";
    case 17: return "Au-Vi: cmprs - R/W/Ins/Del - REVERSIBILE TOTALMENTE";
    case 16:
    case 18: return "Au-Vi: Mvea+cmprs - R/W/Ins/Del - REVERSIBILE TOTALMENTE";
    case 99: return "Nessuna";
    default: return "";
    }
}

// The caller's array is emptied first. Type 18 is accepted by SetCompressionType but does not
// appear in this list.
void CmprsBtmpkvr::ListCompressionTypes(CArray<int>& types)
{
    types.SetSize(0);
    for (int t : {1, 2, 3, 4, 5, 6, 7, 8, 9, 17, 99})
        types.Add(t);
}

// Gives the worst case for a source of the given size, or -1 for a negative size or unknown type.
// A run-length entry may hold a single value, costing 3 or 4 bytes for 2. The palette form adds a
// fixed 513 bytes, which dominates in small blocks: 8 bytes are 4 values, so type 2 needs max(513
// + 8, 1 + 12) = 521. In a difference block a changed value costs at most a code word and the
// value itself, hence twice the source size.
long long CmprsBtmpkvr::MaxEncodedSize(int type, long long bytes)
{
    if (bytes < 0)
        return -1;
    const long long n = bytes / 2;
    const long long palette255 = std::max(PaletteFormStart + 2 * n, 1 + 3 * n);
    const long long frameB = std::max(2 + palette255, 4 + 2 * bytes);
    switch (type) {
    case 1: return 3 * n;
    case 2: return palette255;
    case 3: return 4 * n;
    case 4: return std::max(PaletteFormStart + 3 * n, 1 + 4 * n);
    case 5: return 2 + 2 * bytes;
    case 6:
    case 7: return frameB;
    case 8: return LzssMaxEncodedSize(frameB);
    case 9: return LzssMaxEncodedSize(palette255);
    case 17: return LzssMaxEncodedSize(bytes);
    case 18: return LzssMaxEncodedSize(2 * bytes + 1);
    case 99: return bytes;
    default: return -1;
    }
}

long long CmprsBtmpkvr::MaxDecodedSize(int type, long long storedBytes)
{
    if (storedBytes < 0)
        return -1;
    const long long s = storedBytes;
    // Largest expansion of each entry: 3 bytes give 255 values, 4 bytes 64000 values;
    // a palette entry of 2 bytes 255 values, of 3 bytes 64000 values.
    const long long rle255 = s / 3 * 2 * RleMax255;
    // Covers both palette forms: entries of 3 bytes in the plain form and of 2 in the indexed one.
    // The form byte and the palette are not deducted, so the figure errs upward.
    const long long palette255 = std::max(rle255, s / 2 * 2 * RleMax255);
    switch (type) {
    case 1: return rle255;
    case 2: return palette255;
    case 3: return s / 4 * 2 * RleMax64000;
    case 4: return std::max(s / 4, s / 3) * 2 * RleMax64000;
    case 5: return s;
    case 6:
    case 7: return palette255;
    case 8:
    case 9: return LzssMaxDecodedSize(s) / 2 * 2 * RleMax255;
    case 17: return LzssMaxDecodedSize(s);
    case 18: return 2 * LzssMaxDecodedSize(s);
    case 99: return s;
    default: return -1;
    }
}

// The work buffer of the two-stage types is sized here, for the block being coded, rather
// than from the frame length when the type is set: four (or two) times the frame length is
// less than a short block's first stage needs (a palette form alone takes 515 bytes), and
// the first stage would write past the buffer. Its allocation failure still throws the
// framework's integer, now from the encode or decode that needs the buffer.
uint8_t* CmprsBtmpkvr::Work(long long bytes)
{
    // Refusing sizes beyond INT32_MAX here is what lets the callers cast the same size to int
    // afterwards.
    if (bytes < 0 || bytes > INT32_MAX)
        return nullptr;
    // The buffer grows but does not shrink until Reset, and its old content is not cleared. The
    // extra byte keeps the pointer non-null for a request of zero bytes. A later call may move the
    // buffer, so the pointer holds good only until then.
    if (work_.size() < static_cast<size_t>(bytes) + 1) {
        try {
            work_.resize(static_cast<size_t>(bytes) + 1);
        } catch (const std::bad_alloc&) {
            throw kvr::AllocationFailure;
        }
    }
    return work_.data();
}

// Decides whether the frame is coded whole or as a difference. On true the history has been
// resized and zeroed, and the caller must fill it with the new frame; on false it still holds the
// preceding one. The 10 spare elements are part of the stored size, so the length comparison has
// to add them too.
bool CmprsBtmpkvr::StartsKeyFrame(int values, bool forced)
{
    // A frame of another length than the previous one cannot be a difference from it.
    if (!firstFrame_ && static_cast<size_t>(values) + 10 == previousFrame_.size() && !forced)
        return false;
    firstFrame_ = false;
    previousFrame_.assign(static_cast<size_t>(values) + 10, 0);
    return true;
}

int CmprsBtmpkvr::Encode(const void* src, void* dst, int srcBytes, int dstCapacity)
{
    return EncodeWith(type_, static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dst), srcBytes,
                      dstCapacity, false);
}

// Forces a frame that can be decoded without its predecessors. The other types are refused with
// -1.
int CmprsBtmpkvr::EncodeKeyFrame(const void* src, void* dst, int srcBytes, int dstCapacity)
{
    if (type_ != 7 && type_ != 8)
        return -1;
    return EncodeWith(type_, static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dst), srcBytes,
                      dstCapacity, true);
}

int CmprsBtmpkvr::Decode(const void* src, void* dst, int srcBytes, int dstCapacity)
{
    return DecodeWith(type_, static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dst), srcBytes,
                      dstCapacity);
}

int CmprsBtmpkvr::EncodeWith(int type, const uint8_t* src, uint8_t* dst, int srcBytes, int cap,
                             bool keyFrame)
{
    // A null pointer passes only together with a zero size, so the coders below can use their
    // pointers without checking again.
    if (srcBytes < 0 || (srcBytes > 0 && !src) || (cap > 0 && !dst) || cap < 0)
        return -1;
    const int n = srcBytes / 2;
    switch (type) {
    case 1: return EncodeRle(src, n, dst, cap, false);
    case 2: return EncodePalette(src, n, dst, cap, false);
    case 3: return EncodeRle(src, n, dst, cap, true);
    case 4: return EncodePalette(src, n, dst, cap, true);
    case 5: return EncodeFrameA(src, srcBytes, dst, cap);
    case 6:
    case 7: return EncodeFrameB(src, srcBytes, dst, cap, keyFrame);
    case 8:
    case 9: {
        // The first stage of type 8 is the format of type 7, and that of type 9 the format of type
        // 2. Using their worst case means the first stage cannot run out of room; only the final
        // LZSS output is limited by cap.
        const long long first = MaxEncodedSize(type == 8 ? 7 : 2, srcBytes);
        uint8_t* work = Work(first);
        if (!work)
            return -1;
        const int m = type == 8 ? EncodeFrameB(src, srcBytes, work, static_cast<int>(first), keyFrame)
                                : EncodePalette(src, n, work, static_cast<int>(first), false);
        return m < 0 ? -1 : LzssEncode(work, m, dst, cap);
    }
    case 17: return LzssEncode(src, srcBytes, dst, cap);
    case 18: {
        // An escaped sample takes two bytes, hence twice the input. Work has refused anything
        // above INT32_MAX, so the int product passed to EncodeNibbles cannot overflow.
        uint8_t* work = Work(2LL * srcBytes + 1);
        if (!work)
            return -1;
        const int m = EncodeNibbles(src, srcBytes, work, 2 * srcBytes + 1);
        return m < 0 ? -1 : LzssEncode(work, m, dst, cap);
    }
    case 99:
        if (srcBytes > cap)
            return -1;
        // memmove allows source and destination to overlap, and the size test keeps null pointers
        // of an empty block away from it.
        if (srcBytes > 0)
            std::memmove(dst, src, static_cast<size_t>(srcBytes));
        return srcBytes;
    default: return -1;
    }
}

int CmprsBtmpkvr::DecodeWith(int type, const uint8_t* src, uint8_t* dst, int srcBytes, int cap)
{
    if (srcBytes < 0 || (srcBytes > 0 && !src) || (cap > 0 && !dst) || cap < 0)
        return -1;
    switch (type) {
    case 1: return DecodeRle(src, srcBytes, dst, cap, false);
    case 2: return DecodePalette(src, srcBytes, dst, cap, false);
    case 3: return DecodeRle(src, srcBytes, dst, cap, true);
    case 4: return DecodePalette(src, srcBytes, dst, cap, true);
    case 5: return DecodeFrameA(src, srcBytes, dst, cap);
    case 6:
    case 7: return DecodeFrameB(src, srcBytes, dst, cap);
    case 8:
    case 9:
    case 18: {
        // The first stage's output for one frame, but never more than the input can give.
        const long long frameStage = type == 18 ? 2LL * frameLength_ + 1
                                                : MaxEncodedSize(type == 8 ? 7 : 2, frameLength_);
        // An LZSS result larger than this is refused with -1, so the frame length given to
        // SetCompressionType has to cover the longest block that will be decoded.
        const long long room = std::min(frameStage, LzssMaxDecodedSize(srcBytes));
        uint8_t* work = Work(room);
        if (!work)
            return -1;
        const int m = LzssDecode(src, srcBytes, work, static_cast<int>(room));
        if (m < 0)
            return -1;
        if (type == 8)
            return DecodeFrameB(work, m, dst, cap);
        if (type == 9)
            return DecodePalette(work, m, dst, cap, false);
        return DecodeNibbles(work, m, dst, cap);
    }
    case 17: return LzssDecode(src, srcBytes, dst, cap);
    case 99:
        if (srcBytes > cap)
            return -1;
        if (srcBytes > 0)
            std::memmove(dst, src, static_cast<size_t>(srcBytes));
        return srcBytes;
    default: return -1;
    }
}

// ---- run-length coders ----

int CmprsBtmpkvr::EncodeRle(const uint8_t* src, int n, uint8_t* dst, int cap, bool wide) const
{
    Out out(dst, cap);
    // An entry is the value, low byte first, followed by its count. 300 values of 0x1234 become 34
    // 12 FF and 34 12 2D (255 + 45) in the narrow form, and the single entry 34 12 2C 01 in the
    // wide one.
    forEachRun(src, n, wide ? RleMax64000 : RleMax255, [&](int i, int count) {
        out.byte(src[2 * i]);
        out.byte(src[2 * i + 1]);
        if (wide)
            out.word(count);
        else
            out.byte(count);
    });
    return out.result();
}

int CmprsBtmpkvr::DecodeRle(const uint8_t* src, int srcBytes, uint8_t* dst, int cap, bool wide)
{
    const int entry = wide ? 4 : 3;
    int pos = 0;
    for (int i = 0; i < srcBytes; i += entry) {
        if (srcBytes - i < entry)
            return -1;  // an entry cut short
        // A count of zero is accepted and produces nothing.
        const int count = wide ? word(src + i + 2) : src[i + 2];
        if (!fillValues(dst, cap, pos, src[i], src[i + 1], count))
            return -1;
    }
    return pos;
}

int CmprsBtmpkvr::EncodePalette(const uint8_t* src, int n, uint8_t* dst, int cap, bool wide)
{
    Out out(dst, cap);
    colourIndex_.assign(65536, -1);  // a direct table of every 16-bit value
    int distinct = 0;
    uint16_t palette[PaletteSlots] = {};
    // Stops as soon as a 257th distinct value turns up, since one index byte can no longer name
    // them all. That value gets an index but no palette slot, and the block then falls back to
    // plain run-length entries.
    for (int i = 0; i < n && distinct <= PaletteSlots; ++i) {
        const uint16_t v = word(src + 2 * i);
        if (colourIndex_[v] == -1) {
            if (distinct < PaletteSlots)
                palette[distinct] = v;
            colourIndex_[v] = distinct++;
        }
    }
    if (distinct > PaletteSlots) {
        out.byte(0);
        // With no room at all the pointer stays at dst, and Out turns the capacity of -1 into
        // zero, so nothing is written before -1 is returned.
        const int rest = EncodeRle(src, n, dst + std::min(cap, 1), cap - 1, wide);
        return rest < 0 || cap < 1 ? -1 : 1 + rest;
    }
    out.byte(1);
    // All 256 slots are written, unused ones as zero, so the entries start at the fixed offset 513
    // where the decoder looks for them.
    for (uint16_t v : palette)
        out.word(v);
    forEachRun(src, n, wide ? RleMax64000 : RleMax255, [&](int i, int count) {
        // The index byte replaces the two-byte value: 300 values of the first colour become 00 FF
        // and 00 2D in the narrow form.
        out.byte(colourIndex_[word(src + 2 * i)]);
        if (wide)
            out.word(count);
        else
            out.byte(count);
    });
    return out.result();
}

int CmprsBtmpkvr::DecodePalette(const uint8_t* src, int srcBytes, uint8_t* dst, int cap, bool wide)
{
    if (srcBytes < 1)
        return -1;
    if (src[0] == 0) {
        if (wide && srcBytes < 2)
            return 0;
        const int produced = DecodeRle(src + 1, srcBytes - 1, dst, cap, wide);
        return produced;
    }
    // The full palette must be present before any slot is read, so a block too short for it is
    // refused along with unknown form bytes.
    if (src[0] != 1 || srcBytes < PaletteFormStart)
        return -1;
    const int entry = wide ? 3 : 2;
    int pos = 0;
    for (int i = PaletteFormStart; i < srcBytes; i += entry) {
        if (srcBytes - i < entry)
            return -1;
        // No range check is needed: the largest index, 255, reaches bytes 511 and 512, the last
        // two of the palette.
        const uint8_t* slot = src + 1 + 2 * src[i];
        const int count = wide ? word(src + i + 1) : src[i + 1];
        if (!fillValues(dst, cap, pos, slot[0], slot[1], count))
            return -1;
    }
    return pos;
}

// ---- frame-difference coders ----

int CmprsBtmpkvr::EncodeFrameA(const uint8_t* src, int srcBytes, uint8_t* dst, int cap)
{
    const int n = srcBytes / 2;
    Out out(dst, cap);
    // A key frame is the header followed by the plain values, which are stored in the history at
    // the same time for the next difference.
    if (StartsKeyFrame(n, false)) {
        out.word(HeaderKey);
        for (int i = 0; i < n; ++i) {
            previousFrame_[static_cast<size_t>(i)] = word(src + 2 * i);
            out.word(previousFrame_[static_cast<size_t>(i)]);
        }
        return out.result();
    }
    out.word(HeaderDifference);
    for (int i = 0;;) {
        int k = 0;
        // Besides the end of the frame, the limit stops the count so that it stays a valid skip
        // code; a longer stretch continues with another skip word on the next pass.
        while (i + k < n && k < SkipMaxA && word(src + 2 * (i + k)) == previousFrame_[static_cast<size_t>(i + k)])
            ++k;
        if (i + k == n) {
            if (k > 0)
                out.word(k);
            break;
        }
        // Zero here tells the decoder that the next word is a new value. With a previous frame of
        // 5 5 5 5 and a new one of 5 5 9 5, the block is 1 (header), 2, 0, 9, 1.
        out.word(k);
        if (k > 0) {
            i += k;
            continue;
        }
        const uint16_t c = word(src + 2 * i);
        out.word(c);
        previousFrame_[static_cast<size_t>(i)] = c;
        ++i;
    }
    return out.result();
}

// In a difference block the skipped values are not written, so dst must already contain the
// previously decoded frame. The result counts skipped values too, and so gives the length of the
// frame rather than the bytes changed.
int CmprsBtmpkvr::DecodeFrameA(const uint8_t* src, int srcBytes, uint8_t* dst, int cap) const
{
    if (srcBytes < 2)
        return -1;
    const int values = frameLength_ / 2;
    if (word(src) == HeaderKey) {
        // The values the block holds, up to one frame: a whole frame copied from a shorter
        // block would read past its end (input handled unsafely), and the length returned is
        // the bytes really produced, not a frame length the destination never received.
        const int n = std::min(values, (srcBytes - 2) / 2);
        if (2LL * n > cap)
            return -1;
        if (n > 0)
            std::memcpy(dst, src + 2, static_cast<size_t>(2 * n));
        return 2 * n;
    }
    if (word(src) != HeaderDifference)
        return -1;
    const int words = srcBytes / 2 - 1;
    const long long slots = cap / 2;
    long long pos = 0;
    for (int w = 0; w < words; ++w) {
        const uint16_t code = word(src + 2 + 2 * w);
        if (code != 0) {
            pos += code;
            // A skip may end exactly at the end of the buffer, but a new value needs a free slot,
            // hence the stricter test below.
            if (pos > slots)
                return -1;
            continue;
        }
        if (++w >= words || pos >= slots)
            return -1;
        std::memcpy(dst + 2 * pos, src + 2 + 2 * w, 2);
        ++pos;
    }
    return static_cast<int>(2 * pos);
}

// A key frame is the header and a narrow palette block. In a difference frame, unchanged values
// become skip words and changed ones are gathered into repeat or literal runs whose code word is
// filled in when the run ends. If five values all changed, to 7 7 7 8 9, the words are 1 (header),
// 50003, 7, 55002, 8, 9.
int CmprsBtmpkvr::EncodeFrameB(const uint8_t* src, int srcBytes, uint8_t* dst, int cap, bool keyFrame)
{
    const int n = srcBytes / 2;
    Out out(dst, cap);
    if (StartsKeyFrame(n, keyFrame)) {
        for (int i = 0; i < n; ++i)
            previousFrame_[static_cast<size_t>(i)] = word(src + 2 * i);
        out.word(HeaderKey);
        // Must precede the call below, where dst + 2 would otherwise lie beyond the buffer.
        if (cap < 2)
            return -1;
        const int rest = EncodePalette(src, n, dst + 2, cap - 2, false);
        return rest < 0 ? -1 : 2 + rest;
    }
    out.word(HeaderDifference);
    // The open code word: its position, the repeat count and the literal count. They live
    // in this call only (not in storage shared by every coder of the type), so that two
    // encoders running on two threads cannot corrupt each other's frames.
    int open = -1;
    int repeat = 0;
    int literal = 0;
    uint16_t last = n > 0 ? word(src) : 0;
    const auto close = [&] {
        // A single value is closed as a repeat of one, code 50001.
        if (repeat != 0)
            out.wordAt(open, literal < 2 ? repeat + RepeatBase : literal + LiteralBase);
    };
    const auto skip = [&](int k) {
        // A long stretch is split: 120000 unchanged values give 50000, 50000 and 20000.
        for (; k > SkipMaxB; k -= SkipMaxB)
            out.word(SkipMaxB);
        if (k > 0)
            out.word(k);
    };
    const auto openCode = [&](uint16_t c) {
        open = out.pos();
        // Reserves the code word, because the length of the run is not yet known.
        out.word(0);
        out.word(c);
        last = c;
        literal = 1;
        repeat = 1;
    };
    for (int i = 0;;) {
        int k = 0;
        while (i + k < n && word(src + 2 * (i + k)) == previousFrame_[static_cast<size_t>(i + k)])
            ++k;
        if (i + k == n) {
            close();
            skip(k);
            break;
        }
        if (k > 0) {
            // The values of a run lie next to each other in the frame, so even one unchanged value
            // ends it. The counters are cleared so that the next changed value opens a new code
            // word.
            close();
            repeat = literal = 0;
            skip(k);
            i += k;
            continue;
        }
        const uint16_t c = word(src + 2 * i);
        // The history follows the frame being coded, so that it equals what the decoder will hold
        // after this block.
        previousFrame_[static_cast<size_t>(i)] = c;
        if (repeat == 0) {
            openCode(c);
        } else if (c == last && literal >= 2) {
            // The literal run ends one value earlier; its last value opens a repeat.
            out.wordAt(open, 54999 + literal);
            // The word that held the last literal becomes the new code word, and the value is
            // written again behind it. After literals a b, another b turns code, a, b into 55001,
            // a, code, b with a repeat count of 2.
            open = out.pos() - 2;
            out.word(c);
            repeat = 2;
            literal = 1;
        } else if (c == last) {
            if (++repeat == RepeatMax) {
                // A full run is closed at once, as one more repeat would move its code into the
                // literal range. With both counters at zero the next changed value opens a new
                // run, even if it is equal.
                out.wordAt(open, repeat + RepeatBase);
                repeat = literal = 0;
            }
        } else if (repeat > 1) {
            out.wordAt(open, repeat + RepeatBase);
            openCode(c);
        } else {
            ++literal;
            out.word(c);
            last = c;
            if (literal == LiteralMax) {
                out.wordAt(open, literal + LiteralBase);
                repeat = literal = 0;
            }
        }
        ++i;
    }
    return out.result();
}

// Applies a difference block to the frame already in dst, as skips advance the position without
// writing. A key frame overwrites dst through DecodePalette and needs no earlier content.
int CmprsBtmpkvr::DecodeFrameB(const uint8_t* src, int srcBytes, uint8_t* dst, int cap) const
{
    if (srcBytes < 2)
        return -1;
    if (word(src) == HeaderKey)
        return DecodePalette(src + 2, srcBytes - 2, dst, cap, false);
    if (word(src) != HeaderDifference)
        return -1;
    const int words = srcBytes / 2 - 1;
    const uint8_t* w = src + 2;
    int pos = 0;
    for (int k = 0; k < words; ++k) {
        const int code = word(w + 2 * k);
        if (code <= SkipMaxB) {
            if (static_cast<long long>(pos) + 2LL * code > cap)
                return -1;
            pos += 2 * code;
        } else if (code <= LiteralBase) {
            // The word after the code is the value to repeat; a block that ends before it is
            // refused.
            if (++k >= words || !fillValues(dst, cap, pos, w[2 * k], w[2 * k + 1], code - RepeatBase))
                return -1;
        } else {
            const int count = code - LiteralBase;
            // Both the words left in the block and the room in dst are checked before the copy.
            if (count > words - k - 1 || static_cast<long long>(pos) + 2LL * count > cap)
                return -1;
            std::memcpy(dst + pos, w + 2 * (k + 1), static_cast<size_t>(2 * count));
            pos += 2 * count;
            // Steps over the literals; the loop's own increment then passes the code word.
            k += count;
        }
    }
    return pos;
}

// ---- audio nibbles ----

int CmprsBtmpkvr::EncodeNibbles(const uint8_t* src, int srcBytes, uint8_t* dst, int cap)
{
    Out out(dst, cap);
    int current = -1;  // position of the byte whose low half is still free
    int highHalf = 0;  // and its high half
    const auto finishByte = [&](int low) {
        out.setByte(current, highHalf | low);
        current = -1;
    };
    for (int i = 0; i < srcBytes; ++i) {
        // Differences are taken modulo 256 and shifted by 127, the first sample being stored as it
        // is. A rise of 200 gives e = 71 and so d = -56, which leads to the same byte once the
        // decoder keeps the low 8 bits. Adding 256 keeps the remainder from going negative.
        const int e = i == 0 ? src[0] : (src[i] - src[i - 1] + 127 + 256) % 256;
        const int d = e - 127;
        const int magnitude = d < 0 ? -d : d;
        // Bit 3 is the sign and the low bits the magnitude. The pattern 8 would be minus zero,
        // which no difference produces, so it is free to serve as the escape that announces a full
        // byte e. The samples 130, 132, 100 become 32 80 5F: nibbles 3 and 2, then an escape for
        // -32 with e = 95.
        const int nibble = magnitude <= 7 ? ((d < 0 ? 8 : 0) | magnitude) : 8;
        if (current < 0) {
            if (nibble == 8) {
                out.byte(0x80);  // an escape in a high half takes the whole byte
                out.byte(e);
            } else {
                current = out.pos();
                highHalf = nibble << 4;
                // The byte is output with an empty low half, and finishByte rewrites it when the
                // next nibble is known.
                out.byte(highHalf);
            }
        } else {
            finishByte(nibble);
            if (nibble == 8)
                out.byte(e);
        }
    }
    if (current >= 0)
        finishByte(8);  // end mark
    return out.result();
}

int CmprsBtmpkvr::DecodeNibbles(const uint8_t* src, int srcBytes, uint8_t* dst, int cap)
{
    int pos = 0;
    bool high = true;
    int produced = 0;
    int a = 0;
    const auto value = [](int nibble) { return (nibble & 8) ? -(nibble & 7) : (nibble & 7); };
    for (;;) {
        int d = 0;
        if (pos >= srcBytes)
            break;
        if (high) {
            const int nibble = src[pos] >> 4;
            if (nibble == 8) {
                // An escape without its following byte ends the data normally; this is how the
                // mark left by an odd number of nibbles is recognised.
                if (pos + 1 >= srcBytes)
                    break;
                d = src[pos + 1] - 127;
                pos += 2;
            } else {
                d = value(nibble);
                // The position stays on this byte, since its low half is read on the next pass.
                high = false;
            }
        } else {
            const int nibble = src[pos] & 0x0F;
            ++pos;
            high = true;
            if (nibble == 8) {
                if (pos >= srcBytes)
                    break;
                d = src[pos] - 127;
                ++pos;
            } else {
                d = value(nibble);
            }
        }
        if (produced >= cap)
            return -1;
        a = produced == 0 ? d : a + d;
        dst[produced++] = static_cast<uint8_t>((a + 127) & 0xFF);
    }
    return produced;
}

// ---- LZSS ----

void CmprsBtmpkvr::InitTree()
{
    // The 256 entries above N are the tree roots, one for each possible first byte. A dad_ of NIL
    // marks a ring position that is not in a tree.
    for (int i = N + 1; i <= N + 256; ++i)
        rson_[i] = NIL;
    for (int i = 0; i < N; ++i)
        dad_[i] = NIL;
}

// Adds the string starting at ring position r to the search tree and, on the way down, leaves the
// longest match found in matchPosition_ and matchLength_. Each call overwrites those two, so the
// encoder has to use them before the next insertion.
void CmprsBtmpkvr::InsertNode(int r)
{
    int cmp = 1;
    const uint8_t* key = &ring_[r];
    int p = N + 1 + key[0];
    rson_[r] = lson_[r] = NIL;
    matchLength_ = 0;
    for (;;) {
        if (cmp >= 0) {
            if (rson_[p] != NIL) {
                p = rson_[p];
            } else {
                rson_[p] = r;
                dad_[r] = p;
                return;
            }
        } else {
            if (lson_[p] != NIL) {
                p = lson_[p];
            } else {
                lson_[p] = r;
                dad_[r] = p;
                return;
            }
        }
        // The first byte is known to be equal, as the tree was chosen by it.
        int i = 1;
        for (; i < F; ++i) {
            cmp = key[i] - ring_[p + i];
            if (cmp != 0)
                break;
        }
        if (i > matchLength_) {
            matchPosition_ = p;
            matchLength_ = i;
            if (matchLength_ >= F)
                break;
        }
    }
    // An equal string: the new node takes the old one's place in the tree.
    dad_[r] = dad_[p];
    lson_[r] = lson_[p];
    rson_[r] = rson_[p];
    dad_[lson_[p]] = r;
    dad_[rson_[p]] = r;
    if (rson_[dad_[p]] == p)
        rson_[dad_[p]] = r;
    else
        lson_[dad_[p]] = r;
    dad_[p] = NIL;
}

void CmprsBtmpkvr::DeleteNode(int p)
{
    // Ring positions that were not inserted yet are met at the start of a block and need no work.
    if (dad_[p] == NIL)
        return;
    int q;
    if (rson_[p] == NIL) {
        q = lson_[p];
    } else if (lson_[p] == NIL) {
        q = rson_[p];
    } else {
        // With two children, the largest node of the left subtree takes the place of p, which
        // keeps the order of the tree. If it lies deeper, its own left child first moves up into
        // its old position.
        q = lson_[p];
        if (rson_[q] != NIL) {
            do {
                q = rson_[q];
            } while (rson_[q] != NIL);
            rson_[dad_[q]] = lson_[q];
            dad_[lson_[q]] = dad_[q];
            lson_[q] = lson_[p];
            dad_[lson_[p]] = q;
        }
        rson_[q] = rson_[p];
        dad_[rson_[p]] = q;
    }
    dad_[q] = dad_[p];
    if (rson_[dad_[p]] == p)
        rson_[dad_[p]] = q;
    else
        lson_[dad_[p]] = q;
    dad_[p] = NIL;
}

// Slides a window of N bytes over the source and writes either single bytes or references to
// earlier text, in groups of eight items behind a flag byte. The sink receives one group at a time
// and stops the coding by returning false, which gives -1. An empty or null source produces no
// output and returns 0.
template <class Sink> int CmprsBtmpkvr::LzssEncodeTo(const uint8_t* src, int inBytes, Sink&& emit)
{
    if (inBytes <= 0 || !src)
        return 0;
    InitTree();
    // One flag byte and at most eight items of two bytes.
    uint8_t group[17];
    group[0] = 0;
    int groupLength = 1;
    unsigned mask = 1;
    int s = 0;
    int r = N - F;
    // LzssDecodeWith fills its ring with the same spaces and starts at the same position. The two
    // must agree, since the first references may point into this area.
    std::memset(ring_, ' ', static_cast<size_t>(r));
    std::memset(ring_ + r, 0, sizeof ring_ - static_cast<size_t>(r));
    int in = 0;
    int len = 0;
    for (; len < F && in < inBytes; ++len)
        ring_[r + len] = src[in++];
    // Puts strings that begin with the initial spaces into the tree, so that leading spaces can
    // already be matched. Position r comes last, because its match is the one the loop uses first.
    for (int i = 1; i <= F; ++i)
        InsertNode(r - i);
    InsertNode(r);
    int written = 0;
    bool failed = false;
    const auto flush = [&] {
        if (!emit(group, groupLength))
            failed = true;
        written += groupLength;
        group[0] = 0;
        groupLength = 1;
        mask = 1;
    };
    do {
        // Near the end of the input a match can run on into old ring content, so it is cut to the
        // bytes that remain.
        if (matchLength_ > len)
            matchLength_ = len;
        // A match this short is coded as one plain byte, and its flag bit is set to tell it from a
        // reference.
        if (matchLength_ <= THRESHOLD) {
            matchLength_ = 1;
            group[0] = static_cast<uint8_t>(group[0] | mask);
            group[groupLength++] = ring_[r];
        } else {
            // A reference holds a 12-bit position and a 4-bit length, counted from THRESHOLD + 1.
            // Position 0x123 with length THRESHOLD + 4 is stored as 23 13.
            group[groupLength++] = static_cast<uint8_t>(matchPosition_ & 0xFF);
            group[groupLength++] =
                static_cast<uint8_t>(((matchPosition_ >> 4) & 0xF0) | (matchLength_ - (THRESHOLD + 1)));
        }
        mask <<= 1;
        if (mask == 0x100) {
            flush();
            if (failed)
                return -1;
        }
        const int lastMatch = matchLength_;
        int i = 0;
        for (; i < lastMatch && in < inBytes; ++i) {
            // The string at s has to leave the tree before its first byte is overwritten, because
            // the tree is ordered by the ring's content.
            DeleteNode(s);
            const uint8_t c = src[in++];
            ring_[s] = c;
            // The first F - 1 bytes are repeated behind the ring, so that InsertNode can compare a
            // string that starts near the end without wrapping its index.
            if (s < F - 1)
                ring_[s + N] = c;
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            InsertNode(r);
        }
        // The input is used up, so the window moves on without new bytes and len shrinks; the
        // outer loop ends when it reaches zero.
        while (i++ < lastMatch) {
            DeleteNode(s);
            s = (s + 1) & (N - 1);
            r = (r + 1) & (N - 1);
            if (--len)
                InsertNode(r);
        }
    } while (len > 0);
    // Writes the last, incomplete group; a group holding just its flag byte is dropped.
    if (groupLength > 1)
        flush();
    return failed ? -1 : written;
}

int CmprsBtmpkvr::LzssEncode(const void* src, int inBytes, void* dst, int dstCapacity)
{
    auto* out = static_cast<uint8_t*>(dst);
    int pos = 0;
    return LzssEncodeTo(static_cast<const uint8_t*>(src), inBytes, [&](const uint8_t* bytes, int n) {
        // A group that does not fit is refused whole, and the encoding then returns -1.
        if (!out || n > dstCapacity - pos)
            return false;
        std::memcpy(out + pos, bytes, static_cast<size_t>(n));
        pos += n;
        return true;
    });
}

int CmprsBtmpkvr::LzssEncodeToDevice(CDevice* dev, const void* src, int inBytes)
{
    if (!dev)
        return -1;
    return LzssEncodeTo(static_cast<const uint8_t*>(src), inBytes, [&](const uint8_t* bytes, int n) {
        for (int i = 0; i < n; ++i) {
            const char c = static_cast<char>(bytes[i]);
            if (!dev->WriteValue(&c))
                return false;
        }
        return true;
    });
}

// Decodes items taken one byte at a time from next() (false: no byte left) and hands each
// produced byte to put() (false: stop). Returns the bytes produced, or -1 when put() failed
// for want of room.
template <class Source, class Sink> int CmprsBtmpkvr::LzssDecodeWith(Source&& next, Sink&& put)
{
    // Both coders use this ring, so one object cannot encode and decode at the same time.
    std::memset(ring_, ' ', N - F);
    int r = N - F;
    unsigned flags = 0;
    int produced = 0;
    // The sink answers with a positive value for an accepted byte, zero to stop normally and a
    // negative value for lack of room. The ring takes over accepted bytes only.
    const auto emit = [&](uint8_t c) {
        const int result = put(c);
        if (result <= 0)
            return result;
        ring_[r] = c;
        r = (r + 1) & (N - 1);
        ++produced;
        return 1;
    };
    for (;;) {
        uint8_t b0;
        uint8_t b1;
        flags >>= 1;
        // The ones placed above the flag byte count its items: after eight shifts bit 8 is zero
        // and a new flag byte is due.
        if ((flags & 0x100) == 0) {
            if (!next(b0))
                break;
            flags = b0 | 0xFF00u;
        }
        if (flags & 1) {
            if (!next(b0))
                break;
            const int result = emit(b0);
            if (result <= 0)
                return result < 0 ? -1 : produced;
        } else {
            // Input that ends inside a reference ends the decoding normally, with the bytes
            // produced so far.
            if (!next(b0) || !next(b1))
                break;
            const int position = b0 | ((b1 & 0xF0) << 4);
            const int length = (b1 & 0x0F) + THRESHOLD + 1;
            for (int k = 0; k < length; ++k) {
                // Copies byte by byte through the ring, because a reference may overlap its own
                // output: a reference to the byte just written repeats that byte for the whole
                // length.
                const int result = emit(ring_[(position + k) & (N - 1)]);
                if (result <= 0)
                    return result < 0 ? -1 : produced;
            }
        }
    }
    return produced;
}

int CmprsBtmpkvr::LzssDecode(const void* src, int inBytes, void* dst, int dstCapacity)
{
    const auto* in = static_cast<const uint8_t*>(src);
    auto* out = static_cast<uint8_t*>(dst);
    int pos = 0;
    int done = 0;
    return LzssDecodeWith(
        [&](uint8_t& b) {
            if (!in || pos >= inBytes)
                return false;
            b = in[pos++];
            return true;
        },
        [&](uint8_t c) {
            // More output than the destination holds is an error here, whereas
            // LzssDecodeFromDevice treats a full destination as the normal end.
            if (!out || done >= dstCapacity)
                return -1;
            out[done++] = c;
            return 1;
        });
}

int CmprsBtmpkvr::LzssDecodeFromDevice(CDevice* dev, void* dst, int outBytes)
{
    if (!dev || !dst || outBytes <= 0)
        return 0;
    auto* out = static_cast<uint8_t*>(dst);
    int done = 0;
    return LzssDecodeWith(
        [&](uint8_t& b) {
            // Once the requested bytes are out, the device is not read any further, so whatever
            // follows the block stays there for the next reader.
            if (done >= outBytes)
                return false;
            char c;
            if (!dev->ReadValue(&c))
                return false;
            b = static_cast<uint8_t>(c);
            return true;
        },
        [&](uint8_t c) {
            if (done >= outBytes)
                return 0;  // enough: stop, also inside a match
            out[done++] = c;
            return 1;
        });
}
