#include "geometry/newcbitmapkvr.h"

#include "framework/carray.h"
#include "framework/cstring.h"
#include "framework/device.h"
#include "framework/hfile.h"
#include "framework/obj.h"
#include "geometry/cmprsbtmpkvr.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSaveFile>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int FileHeaderSize = 14;
constexpr int CoreHeaderSize = 12;
constexpr int InfoHeaderSize = 40;
constexpr int SmallestImage = FileHeaderSize + CoreHeaderSize;
constexpr int BitFields = 3;
constexpr uint32_t Rle8 = 1;
constexpr uint32_t Rle4 = 2;

uint32_t u32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
int32_t i32(const uint8_t* p) { return static_cast<int32_t>(u32(p)); }
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Bytes per row, rows padded to 4 bytes.
long long strideOf(long long bitCount, long long width) { return ((bitCount * width + 31) & ~31LL) / 8; }

// The bytes of the rows; -1 for a width below 1, and beyond INT_MAX when they cannot fit
// in a block (without overflowing on the way).
long long rowsSize(long long bitCount, long long width, long long height)
{
    if (width <= 0 || bitCount <= 0)
        return -1;
    const long long stride = strideOf(bitCount, width);
    return height > 0 && stride > INT_MAX / height ? LLONG_MAX : stride * height;
}

// A block of n bytes, all zero; the framework's allocation error when it cannot be had.
std::unique_ptr<uint8_t[]> allocate(long long n)
{
    if (n < 0 || n > INT_MAX)
        throw kvr::AllocationFailure;
    auto* p = new (std::nothrow) uint8_t[static_cast<size_t>(n) + 1]();
    if (!p)
        throw kvr::AllocationFailure;
    return std::unique_ptr<uint8_t[]>(p);
}

// Reads n bytes into a new block. When the device cannot tell how much it holds, the
// bytes are read in chunks into memory that grows only with what was really read, so that
// a damaged length never makes a large allocation before the data is there.
std::unique_ptr<uint8_t[]> readBytes(CDevice* dev, long long n)
{
    const long long left = dev->BytesLeft();
    if (n < 0 || (left >= 0 && n > left))
        return nullptr;
    if (left >= 0) {
        auto block = allocate(n);
        if (n > 0 && !dev->ReadArray(reinterpret_cast<char*>(block.get()), static_cast<int>(n)))
            return nullptr;
        return block;
    }
    std::vector<char> bytes;
    constexpr long long chunk = 1 << 16;
    for (long long done = 0; done < n;) {
        const long long part = std::min(chunk, n - done);
        bytes.resize(static_cast<size_t>(done + part));
        if (!dev->ReadArray(bytes.data() + done, static_cast<int>(part)))
            return nullptr;
        done += part;
    }
    auto block = allocate(n);
    std::memcpy(block.get(), bytes.data(), bytes.size());
    return block;
}

// The pixel bytes that a stored block of c bytes may claim for a type: positive, and no
// more than the type can make of c bytes.
bool plausiblePixels(int type, long long c, long long p)
{
    return CmprsBtmpkvr::IsKnownType(type) && c >= 0 && p > 0 && p <= CmprsBtmpkvr::MaxDecodedSize(type, c);
}

// Writes the whole buffer to the named file through a temporary file in the same folder.
// The file is replaced only once every byte is written: a failed or short write leaves
// no partial file under the name (nor truncates a good file that was there before).
bool writeWhole(const char* fileName, const uint8_t* data, long long n)
{
    CString path;
    if (!kvr::resolvePath(kvr::libraryModule(), fileName, nullptr, path) || !fileName[0])
        return false;
    QSaveFile file(QString::fromLocal8Bit(path.c_str()));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(reinterpret_cast<const char*>(data), n) != n) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

NewCBitmapkvr::NewCBitmapkvr(const NewCBitmapkvr& other) { Copy(other); }

NewCBitmapkvr& NewCBitmapkvr::operator=(const NewCBitmapkvr& other)
{
    // Assigning a bitmap to itself keeps it: Copy frees the own block first and would
    // otherwise copy from freed memory.
    if (this != &other)
        Copy(other);
    return *this;
}

void NewCBitmapkvr::Copy(const NewCBitmapkvr& other)
{
    Release();
    if (other.IsEmpty())
        return;
    auto block = allocate(other.imageSize_);
    std::memcpy(block.get(), other.image_.get(), static_cast<size_t>(other.imageSize_));
    Adopt(std::move(block), other.imageSize_);
}

void NewCBitmapkvr::Release()
{
    image_.reset();
    infoHeader_ = pixelData_ = nullptr;
    width_ = height_ = pixelDataSize_ = stride_ = bitCount_ = imageSize_ = 0;
}

int NewCBitmapkvr::PixelOffset() const { return image_ ? static_cast<int>(u32(image_.get() + 10)) : 0; }

bool NewCBitmapkvr::Adopt(std::unique_ptr<uint8_t[]> block, long long size)
{
    Release();
    if (!block || size < SmallestImage || size > INT_MAX)
        return false;
    const uint8_t* b = block.get();
    if (b[0] != 'B' || b[1] != 'M' || u32(b + 2) != size)
        return false;
    const long long h = u32(b + 10);
    const long long headerSize = u32(b + 14);
    if ((headerSize != CoreHeaderSize && headerSize < InfoHeaderSize) || FileHeaderSize + headerSize > h ||
        h > size)
        return false;
    long long width;
    long long height;
    int bitCount;
    uint32_t compression = 0;
    if (headerSize == CoreHeaderSize) {
        width = u16(b + 18);
        height = u16(b + 20);
        bitCount = u16(b + 24);
    } else {
        width = i32(b + 18);
        height = i32(b + 22);
        height = height < 0 ? -height : height;  // top-down rows
        bitCount = u16(b + 28);
        compression = u32(b + 30);
    }
    if (width <= 0 || height <= 0 || bitCount <= 0 || bitCount > 32)
        return false;
    const long long stride = strideOf(bitCount, width);
    const long long pixels = size - h;
    // Run-length coded pixels (RLE8 of 8-bit, RLE4 of 4-bit bitmaps) are as long as their
    // runs, usually far shorter than the rows they stand for: only plain rows must fill
    // the rows' size. Nothing here reads coded pixels row by row (the colour operations
    // take 24- and 32-bit bitmaps only; drawing hands the whole block to the image reader).
    const bool runLength = (compression == Rle8 && bitCount == 8) || (compression == Rle4 && bitCount == 4);
    if (runLength ? pixels <= 0 : rowsSize(bitCount, width, height) > pixels)
        return false;
    image_ = std::move(block);
    imageSize_ = static_cast<int>(size);
    infoHeader_ = image_.get() + FileHeaderSize;
    pixelData_ = image_.get() + h;
    width_ = static_cast<int>(width);
    height_ = static_cast<int>(height);
    bitCount_ = bitCount;
    stride_ = static_cast<int>(stride);
    pixelDataSize_ = static_cast<int>(pixels);
    return true;
}

int NewCBitmapkvr::StoredType(int compressionType, int pixelBytes)
{
    // The coders of 16-bit values drop the last byte of an odd block; such a block is
    // stored with LZSS alone, and the stored type says so, so that no pixel byte is lost.
    return CmprsBtmpkvr::CodesWords(compressionType) && pixelBytes % 2 != 0 ? 17 : compressionType;
}

bool NewCBitmapkvr::DecodePixels(int type, const uint8_t* src, int c, uint8_t* block, long long h, long long p)
{
    auto coder = std::make_unique<CmprsBtmpkvr>();
    if (!coder->SetCompressionType(type, static_cast<int>(p)))
        return false;
    return coder->Decode(src, block + h, c, static_cast<int>(p)) == p;
}

int NewCBitmapkvr::EncodePixels(int type, std::unique_ptr<uint8_t[]>& out, int lead) const
{
    const long long room = CmprsBtmpkvr::MaxEncodedSize(type, pixelDataSize_);
    if (room < 0 || room > INT_MAX - lead)
        return -1;
    auto coder = std::make_unique<CmprsBtmpkvr>();
    if (!coder->SetCompressionType(type, pixelDataSize_))
        return -1;
    out = allocate(lead + room);
    return coder->Encode(pixelData_, out.get() + lead, pixelDataSize_, static_cast<int>(room));
}

// ---- loading ----

bool NewCBitmapkvr::Load(CDevice* dev)
{
    int s = 0;
    const bool read = dev && dev->ReadValue(&s);
    Release();
    if (!read)
        return false;
    if (s >= 0) {
        if (s < SmallestImage)
            return false;
        auto block = readBytes(dev, s);
        return block && Adopt(std::move(block), s);
    }
    if (s == INT_MIN)
        return false;
    const long long total = -static_cast<long long>(s);
    int h = 0;
    if (!dev->ReadValue(&h) || h < SmallestImage || h > total)
        return false;
    const auto header = readBytes(dev, h);
    int c = 0;
    int p = 0;
    int type = 0;
    if (!header || !dev->ReadValue(&c) || !dev->ReadValue(&p) || !dev->ReadValue(&type))
        return false;
    // Pixels that would not fill the block to its stored total are refused as well as too
    // many: the tail of the block would show memory that no stored byte gave.
    if (static_cast<long long>(h) + p != total || !plausiblePixels(type, c, p))
        return false;
    const auto encoded = readBytes(dev, c);
    if (!encoded)
        return false;
    auto block = allocate(total);
    std::memcpy(block.get(), header.get(), static_cast<size_t>(h));
    if (!DecodePixels(type, encoded.get(), c, block.get(), h, p))
        return false;
    return Adopt(std::move(block), total);
}

bool NewCBitmapkvr::LoadFromFile(const char* fileName)
{
    ChFile file;
    if (!fileName || !file.OpenRead(kvr::libraryModule(), fileName))
        return false;
    // A block is addressed with int sizes: a file too big for one is refused before the
    // current image is freed, as a file of 4 GiB or more is.
    const long long size = file.BytesLeft();
    if (size < 0 || size >= INT_MAX)
        return false;
    Release();
    auto data = allocate(size);
    if (size < SmallestImage || file.Read(data.get(), static_cast<int>(size)) != size)
        return false;
    file.Close();
    if (data[0] == 'B' && data[1] == 'M')
        return Adopt(std::move(data), size);
    if (data[0] != 'B' || data[1] != 'X')
        return false;
    const long long h = u32(data.get() + 10);
    if (h < SmallestImage || h + 8 > size)
        return false;
    const int type = i32(data.get() + h);
    const long long p = i32(data.get() + h + 4);
    const long long c = size - h - 8;
    if (!plausiblePixels(type, c, p) || u32(data.get() + 2) != h + p)
        return false;
    auto block = allocate(h + p);
    std::memcpy(block.get(), data.get(), static_cast<size_t>(h));
    block[1] = 'M';
    if (!DecodePixels(type, data.get() + h + 8, static_cast<int>(c), block.get(), h, p))
        return false;
    data.reset();
    return Adopt(std::move(block), h + p);
}

bool NewCBitmapkvr::CreateByPackedData(const void* data, int n)
{
    Release();
    const auto* packed = static_cast<const uint8_t*>(data);
    if (!packed || n < 4)
        return false;
    const long long headerSize = u32(packed);
    if ((headerSize != CoreHeaderSize && headerSize < InfoHeaderSize) || headerSize > n)
        return false;
    // Sizes that the header leaves to the format's defaults are worked out: the full
    // palette of a palette bitmap, the rows of an uncompressed one, the three colour masks.
    long long colourBytes;
    long long imageSize;
    if (headerSize == CoreHeaderSize) {
        const int bitCount = u16(packed + 10);
        colourBytes = bitCount <= 8 ? 3LL << bitCount : 0;
        imageSize = rowsSize(bitCount, u16(packed + 4), u16(packed + 6));
    } else {
        const int bitCount = u16(packed + 14);
        const long long used = u32(packed + 32);
        colourBytes = 4 * (used != 0 ? used : bitCount <= 8 ? 1LL << bitCount : 0);
        if (headerSize == InfoHeaderSize && u32(packed + 16) == BitFields)
            colourBytes += 12;
        imageSize = u32(packed + 20);
        const long long height = std::abs(static_cast<long long>(i32(packed + 8)));
        if (imageSize == 0 && (u32(packed + 16) == 0 || u32(packed + 16) == BitFields))
            imageSize = rowsSize(bitCount, i32(packed + 4), height);
    }
    if (imageSize < 0 || imageSize > INT_MAX || colourBytes > INT_MAX)
        return false;  // no width, or rows that no block can hold
    const long long total = headerSize + colourBytes + imageSize + FileHeaderSize;
    if (total > INT_MAX)
        return false;
    if (static_cast<long long>(n) + FileHeaderSize < total) {
        CObj::ShowError("(pbmfh->bfSize > dwFileSize)", "bool NewCBitmapkvr::CreateByUser(const void* data, int n)");
        return false;
    }
    const long long h = FileHeaderSize + headerSize + colourBytes;
    if (n < total - h) {
        CObj::ShowError("(nbytes > nDataSize", "bool NewCBitmapkvr::CreateByPackedData(const void* data, int n)");
        return false;
    }
    auto block = allocate(total);
    std::memcpy(block.get() + FileHeaderSize, packed, static_cast<size_t>(total - FileHeaderSize));
    block[0] = 'B';
    block[1] = 'M';
    put32(block.get() + 2, static_cast<uint32_t>(total));
    put32(block.get() + 10, static_cast<uint32_t>(h));
    return Adopt(std::move(block), total);
}

bool NewCBitmapkvr::CreateFromClipboard(void*)
{
    // The desktop clipboard's image, written as a .bmp, stands in for the system's packed
    // bitmap (CF_DIB); its owner window is not needed to read it.
    Release();
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
    if (!mime || !mime->hasImage())
        return false;
    const QImage image = clipboard->image();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "BMP") ||
        bytes.size() <= FileHeaderSize) {
        CObj::ShowError("Errore di allocazione!");
        return false;
    }
    // The packed bitmap is the file without its file header.
    return CreateByPackedData(bytes.constData() + FileHeaderSize, static_cast<int>(bytes.size() - FileHeaderSize));
}

// ---- saving ----

bool NewCBitmapkvr::Save(CDevice* dev) const
{
    // A write the device refuses gives false rather than true, so that a caller never
    // takes a lost bitmap for a stored one.
    if (!dev || IsEmpty())
        return false;
    return dev->WriteValue(&imageSize_) &&
           dev->WriteArray(reinterpret_cast<const char*>(image_.get()), imageSize_);
}

bool NewCBitmapkvr::SaveCompressed(CDevice* dev, int compressionType) const
{
    // As Save: a refused write gives false instead of a success the device does not hold.
    if (!dev || IsEmpty() || !CmprsBtmpkvr::IsKnownType(compressionType))
        return false;
    const int type = StoredType(compressionType, pixelDataSize_);
    std::unique_ptr<uint8_t[]> encoded;
    const int c = EncodePixels(type, encoded, 0);
    if (c < 0)
        return false;
    const int negated = -imageSize_;
    const int h = PixelOffset();
    return dev->WriteValue(&negated) && dev->WriteValue(&h) &&
           dev->WriteArray(reinterpret_cast<const char*>(image_.get()), h) && dev->WriteValue(&c) &&
           dev->WriteValue(&pixelDataSize_) && dev->WriteValue(&type) &&
           dev->WriteArray(reinterpret_cast<const char*>(encoded.get()), c);
}

bool NewCBitmapkvr::SaveToFile(const char* fileName) const
{
    return fileName && !IsEmpty() && writeWhole(fileName, image_.get(), imageSize_);
}

bool NewCBitmapkvr::SaveToFileCompressed(const char* fileName, int compressionType) const
{
    if (!fileName || IsEmpty() || !CmprsBtmpkvr::IsKnownType(compressionType))
        return false;
    const int type = StoredType(compressionType, pixelDataSize_);
    const int h = PixelOffset();
    std::unique_ptr<uint8_t[]> file;
    const int c = EncodePixels(type, file, h + 8);
    if (c < 0)
        return false;
    std::memcpy(file.get(), image_.get(), static_cast<size_t>(h));
    file[1] = 'X';
    put32(file.get() + h, static_cast<uint32_t>(type));
    put32(file.get() + h + 4, static_cast<uint32_t>(pixelDataSize_));
    return writeWhole(fileName, file.get(), static_cast<long long>(h) + 8 + c);
}

// ---- colours ----

template <class Channel> void NewCBitmapkvr::ForEachPixel(Channel&& channel) const
{
    const int bytesPerPixel = bitCount_ / 8;
    for (int y = 0; y < height_; ++y) {
        uint8_t* row = pixelData_ + static_cast<size_t>(y) * static_cast<size_t>(stride_);
        for (int x = 0; x < width_; ++x)
            channel(row + static_cast<size_t>(x) * static_cast<size_t>(bytesPerPixel));
    }
}

namespace {

// The adjusted value of one channel before it is clipped to 0 .. 255.
int adjusted(int v, int gain, int intensity, int offset) { return v * intensity / 100 * gain / 100 + offset; }

} // namespace

void NewCBitmapkvr::AdjustColors(int redGain, int greenGain, int blueGain, int brightness, int intensity)
{
    if (IsEmpty() || (bitCount_ != 24 && bitCount_ != 32))
        return;
    const int offset = (brightness - 100) * 255 / 100;
    const int gains[3] = {blueGain, greenGain, redGain};
    ForEachPixel([&](uint8_t* pixel) {
        for (int k = 0; k < 3; ++k)
            pixel[k] = static_cast<uint8_t>(std::clamp(adjusted(pixel[k], gains[k], intensity, offset), 0, 255));
    });
}

bool NewCBitmapkvr::ColorHistogram(int redGain, int greenGain, int blueGain, int brightness, int intensity,
                                   CArray<int>& red, CArray<int>& green, CArray<int>& blue, int& redClipped,
                                   int& greenClipped, int& blueClipped) const
{
    CArray<int>* arrays[3] = {&blue, &green, &red};
    int* clipped[3] = {&blueClipped, &greenClipped, &redClipped};
    for (int k = 0; k < 3; ++k) {
        arrays[k]->SetSize(256);
        for (int i = 0; i < 256; ++i)
            (*arrays[k])[i] = 0;
        *clipped[k] = 0;
    }
    // An empty bitmap has no pixels: cleared histograms and true, as for any bitmap.
    if (!IsEmpty() && bitCount_ != 24 && bitCount_ != 32)
        return false;
    const int offset = (brightness - 100) * 255 / 100;
    const int gains[3] = {blueGain, greenGain, redGain};
    int largest[3] = {0, 0, 0};
    ForEachPixel([&](const uint8_t* pixel) {
        for (int k = 0; k < 3; ++k) {
            int v = adjusted(pixel[k], gains[k], intensity, offset);
            if (v > 255) {
                ++*clipped[k];
                v = 255;
            }
            v = std::max(v, 0);
            int& entry = (*arrays[k])[v];
            largest[k] = std::max(largest[k], ++entry);
        }
    });
    // Each entry is scaled by 100 / largest in whole numbers (entry * 100 / largest), not by
    // a rounded factor 100 / largest: with the rounded factor the largest entry of some
    // counts (97, 161, 167 ...) came out as 99 instead of the 100 the scale is meant to give.
    for (int k = 0; k < 3; ++k) {
        if (largest[k] == 0)
            continue;
        for (int i = 0; i < 256; ++i)
            (*arrays[k])[i] = static_cast<int>(static_cast<long long>((*arrays[k])[i]) * 100 / largest[k]);
    }
    return true;
}
