#pragma once
// A device-independent bitmap held as the whole image of a .bmp file in one block, with
// the values that drawing needs worked out from its headers.
//
// Image block (little-endian), as in a .bmp file:
//
// | offset          | size  | field                                                    |
// |-----------------|-------|----------------------------------------------------------|
// | 0               | 2     | "BM"                                                     |
// | 2               | 4     | total size S                                             |
// | 6, 8            | 2 + 2 | reserved, 0                                              |
// | 10              | 4     | pixel offset H                                           |
// | 14              | 4     | info header size (12: core header)                       |
// | 18, 20 (core)   | 2 + 2 | width, height (unsigned); 24: bit count                  |
// | 18, 22 (others) | 4 + 4 | width, height (signed, negative: rows top-down)          |
// | 28 (others)     | 2     | bit count; 34: image size; 46: colours used              |
//
// Stored forms on a device: plain, int32 S then the block; compressed, int32 -S, int32 H,
// the first H bytes, int32 C, int32 P (pixel bytes), int32 T (compression type), then C
// bytes of encoded pixels. A compressed file ("BX") is the first H bytes with the second
// byte 'X', int32 T, int32 P and the encoded pixels to the end of the file.
//
// Every loader checks the sizes against each other and against what the source holds
// before it allocates, and leaves an empty bitmap when they do not fit.

#include <cstdint>
#include <memory>

class CDevice;
template <class T> class CArray;

class NewCBitmapkvr {
public:
    NewCBitmapkvr() = default;
    ~NewCBitmapkvr() = default;
    NewCBitmapkvr(const NewCBitmapkvr& other);
    NewCBitmapkvr& operator=(const NewCBitmapkvr& other);
    void Copy(const NewCBitmapkvr& other);

    // Loading: true when a bitmap was loaded; a refused source leaves an empty bitmap.
    bool Load(CDevice* dev);
    // A .bmp or "BX" file; a file that cannot be opened leaves the current image.
    bool LoadFromFile(const char* fileName);
    // A packed bitmap: info header, colour table and pixel rows, without file header.
    bool CreateByPackedData(const void* data, int n);
    // The clipboard's image; owner is the window asking (unused).
    bool CreateFromClipboard(void* owner = nullptr);

    // Saving: false when there is no image, the type is refused or a write failed.
    bool Save(CDevice* dev) const;
    bool SaveCompressed(CDevice* dev, int compressionType) const;
    bool SaveToFile(const char* fileName) const;
    bool SaveToFileCompressed(const char* fileName, int compressionType) const;

    // Colour operations on 24- and 32-bit bitmaps.
    void AdjustColors(int redGain, int greenGain, int blueGain, int brightness, int intensity);
    bool ColorHistogram(int redGain, int greenGain, int blueGain, int brightness, int intensity,
                        CArray<int>& red, CArray<int>& green, CArray<int>& blue, int& redClipped,
                        int& greenClipped, int& blueClipped) const;

    void Release();
    bool IsEmpty() const { return !image_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetPixelDataSize() const { return pixelDataSize_; }
    int GetStride() const { return stride_; }
    int GetBitCount() const { return bitCount_; }
    // The whole block and its size S; null and 0 when empty.
    const uint8_t* GetImage() const { return image_.get(); }
    int GetImageSize() const { return image_ ? imageSize_ : 0; }
    const uint8_t* GetInfoHeader() const { return infoHeader_; }
    const uint8_t* GetPixelData() const { return pixelData_; }
    uint8_t* GetPixelData() { return pixelData_; }

    // The type a block of the given pixel bytes is stored with: a type that codes 16-bit
    // values cannot keep the last byte of an odd block, which then goes with LZSS alone.
    static int StoredType(int compressionType, int pixelBytes);

private:
    // Takes the block if its headers fit its size; otherwise frees it. True when taken.
    bool Adopt(std::unique_ptr<uint8_t[]> block, long long size);
    // Encodes the pixels with the stored type into a buffer after `lead` spare bytes; the
    // encoded length, -1 on failure.
    int EncodePixels(int type, std::unique_ptr<uint8_t[]>& out, int lead) const;
    // Decodes exactly p bytes into the block at offset h; false otherwise.
    static bool DecodePixels(int type, const uint8_t* src, int c, uint8_t* block, long long h, long long p);
    template <class Channel> void ForEachPixel(Channel&& channel) const;
    int PixelOffset() const;

    int width_ = 0;
    int height_ = 0;
    int pixelDataSize_ = 0;
    int stride_ = 0;
    int bitCount_ = 0;
    int imageSize_ = 0;
    std::unique_ptr<uint8_t[]> image_;
    uint8_t* infoHeader_ = nullptr;
    uint8_t* pixelData_ = nullptr;
};
