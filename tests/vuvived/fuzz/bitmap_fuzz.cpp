// Feeds arbitrary bytes to the bitmap loaders and to every decoder of the stream
// compressor. The first byte chooses what is fed:
//
// | byte 0 % 6 | fed to                                                                |
// |------------|-----------------------------------------------------------------------|
// | 0          | NewCBitmapkvr::Load, the rest as a device's stored form                |
// | 1          | NewCBitmapkvr::LoadFromFile, the rest as a .bmp or "BX" file           |
// | 2          | NewCBitmapkvr::CreateByPackedData, the rest as packed data             |
// | 3          | CmprsBtmpkvr::Decode: byte 1 the type, bytes 2-3 the capacity (and     |
// |            | frame length), the rest the stored block                               |
// | 4          | CmprsBtmpkvr::Encode then Decode: byte 1 the type, the rest the block  |
// | 5          | CmprsBtmpkvr::LzssDecodeFromDevice: bytes 1-2 the bytes wanted         |
//
// A decoder must stay inside its source and destination (AddressSanitizer watches the
// exact-size buffers), a loader must leave either an empty bitmap or one whose sizes fit,
// and no single allocation may exceed what the input could decode to.
//
//   bitmap_fuzz -runs=200000 tests/vuvived/fuzz/corpus/bitmap
//
// The seed corpus holds a valid stored form of each kind, a .bmp and a "BX" file, packed
// data, blocks of several types and the named refusals (total size INT_MIN, pixel offset
// beyond the total, offset plus pixels beyond the total).
#include "framework/hfile.h"
#include "framework/obj.h"
#include "geometry/cmprsbtmpkvr.h"
#include "geometry/newcbitmapkvr.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#define BITMAP_FUZZ_WATCHES_ALLOCATIONS 1
#endif
#endif

namespace {

std::string filePath;
std::atomic<bool> watching{false};
std::atomic<size_t> largest{0};

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

#ifdef BITMAP_FUZZ_WATCHES_ALLOCATIONS
void onMalloc(const volatile void*, size_t size)
{
    if (watching.load(std::memory_order_relaxed) && size > largest.load(std::memory_order_relaxed))
        largest.store(size, std::memory_order_relaxed);
}
void onFree(const volatile void*) {}
#endif

const int types[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 17, 18, 99};

void writeFile(const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(filePath.c_str(), "wb");
    if (!f)
        std::abort();
    if (size > 0)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
}

void checkBitmap(const NewCBitmapkvr& bitmap, bool loaded)
{
    check(loaded != bitmap.IsEmpty());
    if (!loaded)
        return;
    check(bitmap.GetWidth() > 0 && bitmap.GetHeight() > 0);
    // Plain rows fill the pixel data; run-length coded pixels (RLE8 of 8-bit, RLE4 of
    // 4-bit bitmaps) only have to be there.
    const uint8_t* info = bitmap.GetInfoHeader();
    const bool core = info[0] == 12 && info[1] == 0 && info[2] == 0 && info[3] == 0;
    const int bits = core ? info[10] | info[11] << 8 : info[14] | info[15] << 8;
    const uint32_t compression = core ? 0 : info[16] | info[17] << 8 | info[18] << 16 | static_cast<uint32_t>(info[19]) << 24;
    const bool runLength = (compression == 1 && bits == 8) || (compression == 2 && bits == 4);
    check(runLength ? bitmap.GetPixelDataSize() > 0
                    : static_cast<long long>(bitmap.GetStride()) * bitmap.GetHeight() <= bitmap.GetPixelDataSize());
    check(bitmap.GetPixelData() + bitmap.GetPixelDataSize() == bitmap.GetImage() + bitmap.GetImageSize());
    // The colour operations read the pixels row by row: they must stay inside them.
    NewCBitmapkvr adjusted(bitmap);
    adjusted.AdjustColors(90, 110, 100, 120, 100);
}

// A heap copy of exactly n bytes, so that a read beyond it is caught.
std::unique_ptr<uint8_t[]> exact(const uint8_t* data, size_t n)
{
    std::unique_ptr<uint8_t[]> copy(new uint8_t[n > 0 ? n : 1]);
    if (n > 0)
        std::memcpy(copy.get(), data, n);
    return copy;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bitmap_fuzz_XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        std::abort();
    close(fd);
    filePath = pattern;
    std::atexit([] { unlink(filePath.c_str()); });
    kvr::setMessageSink([](int, const char*, const char*) {});
#ifdef BITMAP_FUZZ_WATCHES_ALLOCATIONS
    __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t* rest = data + 1;
    const size_t restSize = size - 1;
    largest = 0;
    watching = true;
    switch (data[0] % 6) {
    case 0: {
        writeFile(rest, restSize);
        ChFile file;
        check(file.OpenRead(nullptr, filePath.c_str()) == 1);
        NewCBitmapkvr bitmap;
        checkBitmap(bitmap, bitmap.Load(&file));
        break;
    }
    case 1: {
        writeFile(rest, restSize);
        NewCBitmapkvr bitmap;
        checkBitmap(bitmap, bitmap.LoadFromFile(filePath.c_str()));
        break;
    }
    case 2: {
        const auto packed = exact(rest, restSize);
        NewCBitmapkvr bitmap;
        checkBitmap(bitmap, bitmap.CreateByPackedData(packed.get(), static_cast<int>(restSize)));
        break;
    }
    case 3: {
        if (size < 4)
            return 0;
        const int type = types[data[1] % std::size(types)];
        const int capacity = data[2] | (data[3] << 8);
        const auto block = exact(data + 4, size - 4);
        std::unique_ptr<uint8_t[]> out(new uint8_t[capacity > 0 ? capacity : 1]());
        auto coder = std::make_unique<CmprsBtmpkvr>();
        if (coder->SetCompressionType(type, capacity)) {
            const int produced = coder->Decode(block.get(), out.get(), static_cast<int>(size - 4), capacity);
            check(produced >= -1 && produced <= capacity);
        }
        break;
    }
    case 4: {
        const int type = types[data[1] % std::size(types)];
        const int n = static_cast<int>(size - 2);
        const auto block = exact(data + 2, size - 2);
        auto coder = std::make_unique<CmprsBtmpkvr>();
        if (!coder->SetCompressionType(type, n))
            break;
        const long long room = CmprsBtmpkvr::MaxEncodedSize(type, n);
        std::unique_ptr<uint8_t[]> encoded(new uint8_t[static_cast<size_t>(room) + 1]);
        const int c = coder->Encode(block.get(), encoded.get(), n, static_cast<int>(room));
        check(c >= 0 && c <= room);
        std::unique_ptr<uint8_t[]> decoded(new uint8_t[static_cast<size_t>(n)]());
        const int kept = CmprsBtmpkvr::CodesWords(type) ? n / 2 * 2 : n;
        check(coder->Decode(encoded.get(), decoded.get(), c, n) == kept);
        check(std::memcmp(decoded.get(), block.get(), static_cast<size_t>(kept)) == 0);
        break;
    }
    default: {
        if (size < 3)
            return 0;
        const int wanted = data[1] | (data[2] << 8);
        writeFile(data + 3, size - 3);
        ChFile file;
        check(file.OpenRead(nullptr, filePath.c_str()) == 1);
        std::unique_ptr<uint8_t[]> out(new uint8_t[wanted > 0 ? wanted : 1]);
        auto coder = std::make_unique<CmprsBtmpkvr>();
        const int produced = coder->LzssDecodeFromDevice(&file, out.get(), wanted);
        check(produced >= 0 && produced <= wanted);
        break;
    }
    }
    watching = false;
    // The coder's own tables and the decoders' output aside, nothing grows with what a
    // header claims: the most that so many input bytes can decode to bounds every block.
    const size_t bound = (size_t{1} << 20) + restSize * 43000 + 65536 * 2;
    check(largest <= bound);
    return 0;
}
