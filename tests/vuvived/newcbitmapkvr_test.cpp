// Device-independent bitmaps: plain and compressed stored forms and files of every
// compression type reload the same image; sizes that do not add up are refused; the
// colour operations; packed data and the clipboard.
#include "framework/carray.h"
#include "framework/hfile.h"
#include "geometry/cmprsbtmpkvr.h"
#include "geometry/newcbitmapkvr.h"
#include "messages.h"
#include "testutil.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <thread>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Writes v in little-endian order, as BMP fields need, whatever the host's byte order: 0x12345678
// becomes 78 56 34 12. Going byte by byte also allows unaligned offsets such as 2. A negative
// number cast to uint32_t is written in two's complement. The caller must make sure that at + 4
// lies within b.
void put32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
void put16(Bytes& b, size_t at, uint16_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// The image of a .bmp file: a 40-byte info header (or a 12-byte core header), a grey
// palette for 8 bits, and `pixelBytes` bytes of pixels (at least the rows need) drawn like
// a page: white with dark lines and a few shades.
Bytes bmpImage(int width, int height, int bitCount, int pixelBytes = 0, bool core = false)
{
    const int headerSize = core ? 12 : 40;
    // A palette entry takes 4 bytes after an info header and 3 after a core header. For 8 bits the
    // shift gives 4 << 8 = 1024 or 3 << 8 = 768 bytes; above 8 bits there is no palette.
    const int paletteBytes = bitCount <= 8 ? (core ? 3 : 4) << bitCount : 0;
    // Rows are padded to a multiple of 4 bytes. Three pixels at 24 bits are 72 bits: (72 + 31) /
    // 32 = 3 words, so 12 bytes instead of 9.
    const int stride = (bitCount * width + 31) / 32 * 4;
    const int rows = stride * (height < 0 ? -height : height);
    // A given pixelBytes can make the block longer than its rows: 1 x 1 at 8 bits needs a 4-byte
    // row, and passing 5 adds one trailing byte.
    const int pixels = pixelBytes > 0 ? pixelBytes : rows;
    const int h = 14 + headerSize + paletteBytes;
    Bytes b(static_cast<size_t>(h + pixels), 0);
    b[0] = 'B';
    b[1] = 'M';
    // The offsets follow the BMP format: total size at 2, pixel offset at 10, and the info or core
    // header from 14 on. The loader checks these fields against each other, so they must agree for
    // the image to be accepted.
    put32(b, 2, static_cast<uint32_t>(b.size()));
    put32(b, 10, static_cast<uint32_t>(h));
    put32(b, 14, static_cast<uint32_t>(headerSize));
    if (core) {
        // A core header has 16-bit width and height fields, so the bit count sits at 24 instead of
        // 28.
        put16(b, 18, static_cast<uint16_t>(width));
        put16(b, 20, static_cast<uint16_t>(height));
        put16(b, 22, 1);
        put16(b, 24, static_cast<uint16_t>(bitCount));
    } else {
        put32(b, 18, static_cast<uint32_t>(width));
        put32(b, 22, static_cast<uint32_t>(height));
        put16(b, 26, 1);
        put16(b, 28, static_cast<uint16_t>(bitCount));
        put32(b, 34, static_cast<uint32_t>(rows));
    }
    // Every byte of an entry equals the entry's index, which makes the palette a grey ramp.
    for (int i = 0; i < paletteBytes; ++i)
        b[static_cast<size_t>(14 + headerSize + i)] = static_cast<uint8_t>(i / (core ? 3 : 4));
    for (int i = 0; i < pixels; ++i) {
        // The pattern depends on the byte position, not on pixels, so it works for any bit count.
        // Ink covers the first 3 of every 23 rows, in the first 60 of every 97 bytes, with values
        // 20 to 22. Elsewhere the first 4 of every 200 rows are 0xC0 and the rest is white.
        const int row = i / std::max(stride, 1);
        const bool ink = row % 23 < 3 && (i % stride) % 97 < 60;
        b[static_cast<size_t>(h + i)] = ink ? static_cast<uint8_t>(20 + i % 3) : (row % 200 < 4 ? 0xC0 : 0xFF);
    }
    return b;
}

// The block runs from the file header through the palette to the last pixel byte, so it can be
// compared directly with the contents of a .bmp file.
Bytes blockOf(const NewCBitmapkvr& bitmap)
{
    return Bytes(bitmap.GetImage(), bitmap.GetImage() + bitmap.GetImageSize());
}

QString folder()
{
    return testutil::testDir("bitmaps") + "/";
}

std::string path(const char* name) { return (folder() + name).toLocal8Bit().toStdString(); }

void writeBytes(const std::string& file, const Bytes& bytes)
{
    testutil::writeFile(QString::fromLocal8Bit(file.c_str()),
                        QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
}

Bytes readBytes(const std::string& file)
{
    const QByteArray b = testutil::readFile(QString::fromLocal8Bit(file.c_str()));
    return Bytes(b.begin(), b.end());
}

// Goes through LoadFromFile, so the image must be one the loader accepts. Every call overwrites
// the same source.bmp. If loading fails the test is marked as failed, but the bitmap is still
// returned.
NewCBitmapkvr fromBlock(const Bytes& image)
{
    NewCBitmapkvr bitmap;
    writeBytes(path("source.bmp"), image);
    EXPECT_TRUE(bitmap.LoadFromFile(path("source.bmp").c_str()));
    return bitmap;
}

// Saves through a file device with save(), then loads with a fresh bitmap.
template <class Save> NewCBitmapkvr throughDevice(Save&& save, bool* saved = nullptr)
{
    const std::string file = path("stored.bin");
    {
        // The inner scope ends the writing device before the same file is opened for reading.
        ChFile out;
        EXPECT_TRUE(out.Create(nullptr, file.c_str()));
        const bool ok = save(out);
        if (saved)
            *saved = ok;
    }
    NewCBitmapkvr loaded;
    ChFile in;
    EXPECT_TRUE(in.OpenRead(nullptr, file.c_str()));
    // The result of Load is not checked here; callers compare the returned block with the one they
    // saved.
    loaded.Load(&in);
    return loaded;
}

// Loads stored bytes written by hand.
bool loadStored(const Bytes& stored, NewCBitmapkvr& bitmap)
{
    writeBytes(path("hand.bin"), stored);
    ChFile in;
    EXPECT_TRUE(in.OpenRead(nullptr, path("hand.bin").c_str()));
    return bitmap.Load(&in);
}

// The compressed stored form of an image, built here from its fields.
Bytes compressedForm(const Bytes& image, int type, int* pixelField = nullptr)
{
    // Only the two low bytes of the pixel offset are read, which is enough while the headers stay
    // below 64 KB; the largest built here are 14 + 40 + 1024 = 1078 bytes.
    const int h = static_cast<int>(image[10] | (image[11] << 8));
    const int p = static_cast<int>(image.size()) - h;
    CmprsBtmpkvr coder;
    EXPECT_TRUE(coder.SetCompressionType(type, p));
    // The buffer gets the largest size the coder may need for p bytes; only the c bytes actually
    // produced are copied into the result.
    Bytes encoded(static_cast<size_t>(CmprsBtmpkvr::MaxEncodedSize(type, p)));
    const int c = coder.Encode(image.data() + h, encoded.data(), p, static_cast<int>(encoded.size()));
    Bytes out(static_cast<size_t>(20 + h + c));
    // The negative size marks the compressed form; the plain form starts with the positive size.
    // Then come h at 4, the h header bytes at 8, and after them the coded size c, the pixel size p
    // and the type, 4 bytes each, followed by the coded data from 20 + h.
    put32(out, 0, static_cast<uint32_t>(-static_cast<int>(image.size())));
    put32(out, 4, static_cast<uint32_t>(h));
    std::memcpy(out.data() + 8, image.data(), static_cast<size_t>(h));
    put32(out, static_cast<size_t>(8 + h), static_cast<uint32_t>(c));
    put32(out, static_cast<size_t>(12 + h), static_cast<uint32_t>(p));
    put32(out, static_cast<size_t>(16 + h), static_cast<uint32_t>(type));
    std::memcpy(out.data() + 20 + h, encoded.data(), static_cast<size_t>(c));
    if (pixelField)
        *pixelField = 12 + h;
    return out;
}

} // namespace

TEST(Bitmap, EveryStoredFormReloadsTheSameImage)
{
    // Pixel blocks of 4 bytes (1 x 1 at 24 bits), 5 (an odd block: 1 x 1 at 8 bits and one
    // byte more), 100 (5 x 5 at 32 bits) and 6 MB (a 2048 x 1024 page at 24 bits).
    const Bytes images[] = {bmpImage(1, 1, 24), bmpImage(1, 1, 8, 5), bmpImage(5, 5, 32),
                            bmpImage(2048, 1024, 24)};
    for (const Bytes& image : images) {
        const NewCBitmapkvr bitmap = fromBlock(image);
        // The bitmap keeps the file's bytes unchanged, which makes the later comparisons with
        // image meaningful.
        ASSERT_EQ(blockOf(bitmap), image);
        EXPECT_EQ(blockOf(throughDevice([&](ChFile& f) { return bitmap.Save(&f); })), image);
        for (int type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 17, 18, 99}) {
            bool saved = false;
            // The type asked for may not be the one written, as the odd-block test shows, so only
            // the reloaded image is compared, not the stored type.
            const NewCBitmapkvr stored =
                throughDevice([&](ChFile& f) { return bitmap.SaveCompressed(&f, type); }, &saved);
            EXPECT_TRUE(saved);
            EXPECT_TRUE(blockOf(stored) == image) << "stored with type " << type << ", pixels " << bitmap.GetPixelDataSize();

            // The file form shares the coders; on the large page one type stands for all.
            if (bitmap.GetPixelDataSize() > 1000000 && type != 8)
                continue;
            ASSERT_TRUE(bitmap.SaveToFileCompressed(path("page.bx").c_str(), type));
            const Bytes file = readBytes(path("page.bx"));
            // A compressed file has X as its second byte where a plain bitmap has M. LoadFromFile
            // takes both kinds.
            EXPECT_EQ(file[1], 'X');
            NewCBitmapkvr reloaded;
            EXPECT_TRUE(reloaded.LoadFromFile(path("page.bx").c_str()));
            EXPECT_TRUE(blockOf(reloaded) == image) << "file of type " << type << ", pixels " << bitmap.GetPixelDataSize();
        }
        ASSERT_TRUE(bitmap.SaveToFile(path("page.bmp").c_str()));
        EXPECT_TRUE(readBytes(path("page.bmp")) == image);
    }
}

TEST(Bitmap, AnOddBlockIsStoredWithATypeThatKeepsEveryByte)
{
    const NewCBitmapkvr bitmap = fromBlock(bmpImage(1, 1, 8, 5));
    // Type 8 is asked for with 5 pixel bytes, and type 17 is written instead.
    ASSERT_TRUE(bitmap.SaveToFileCompressed(path("odd.bx").c_str(), 8));
    const Bytes file = readBytes(path("odd.bx"));
    // The headers are 14 + 40 + 1024 = 1078 bytes; the type field follows them directly, and its
    // low byte comes first.
    const size_t h = file[10] | (file[11] << 8);
    EXPECT_EQ(file[h], 17);
    // StoredType takes the type and the pixel size: type 1 stays with an even size, and 99 stays
    // even with an odd one.
    EXPECT_EQ(NewCBitmapkvr::StoredType(1, 6), 1);
    EXPECT_EQ(NewCBitmapkvr::StoredType(99, 5), 99);
}

TEST(Bitmap, HeadersGiveTheDrawingValues)
{
    const NewCBitmapkvr core = fromBlock(bmpImage(100, 50, 24, 0, true));
    EXPECT_EQ(core.GetWidth(), 100);
    EXPECT_EQ(core.GetHeight(), 50);
    // 100 pixels at 24 bits fill 300 bytes, already a multiple of 4, so there is no padding and 50
    // rows take 15000 bytes.
    EXPECT_EQ(core.GetStride(), 300);
    EXPECT_EQ(core.GetPixelDataSize(), 15000);
    EXPECT_EQ(core.GetInfoHeader(), core.GetImage() + 14);

    const NewCBitmapkvr topDown = fromBlock(bmpImage(3, -7, 24));
    // A negative height means that the rows run from the top down. The getter gives the absolute
    // value, while the pixels still begin after 14 + 40 = 54 header bytes.
    EXPECT_EQ(topDown.GetHeight(), 7);
    EXPECT_EQ(topDown.GetStride(), 12);
    EXPECT_EQ(topDown.GetPixelData(), topDown.GetImage() + 54);

    NewCBitmapkvr copy;
    copy = topDown;
    EXPECT_EQ(blockOf(copy), blockOf(topDown));
    // Equal contents at different addresses show that assignment copies the block instead of
    // sharing it.
    EXPECT_NE(copy.GetImage(), topDown.GetImage());
    const NewCBitmapkvr& same = copy;
    copy = same;  // assigned to itself, the bitmap keeps its image
    EXPECT_EQ(blockOf(copy), blockOf(topDown));
    copy = NewCBitmapkvr();
    EXPECT_TRUE(copy.IsEmpty());
}

TEST(Bitmap, RunLengthCodedFilesLoadAsQtReadsThem)
{
    // 16 x 4 pixels, two colours (red 0, blue 1), rows coded bottom row first: red; blue;
    // 8 red then 8 blue; blue. The runs are far shorter than the rows they stand for.
    struct Case {
        const char* what;
        int bitCount, compression;
        Bytes runs;
    };
    // Each pair is a count and a value; 0, 0 ends a row and 0, 1 ends the bitmap. In RLE4 the
    // value holds two 4-bit pixels, so blue is 0x11, while the count still counts pixels. Both
    // forms take 20 bytes, against 64 and 32 bytes for the plain rows.
    const Case cases[] = {
        {"RLE8", 8, 1, {16, 0, 0, 0, 16, 1, 0, 0, 8, 0, 8, 1, 0, 0, 16, 1, 0, 0, 0, 1}},
        {"RLE4", 4, 2, {16, 0x00, 0, 0, 16, 0x11, 0, 0, 8, 0x00, 8, 0x11, 0, 0, 16, 0x11, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int h = 14 + 40 + 2 * 4;
        Bytes file(static_cast<size_t>(h), 0);
        file.insert(file.end(), c.runs.begin(), c.runs.end());
        file[0] = 'B';
        file[1] = 'M';
        put32(file, 2, static_cast<uint32_t>(file.size()));
        put32(file, 10, static_cast<uint32_t>(h));
        put32(file, 14, 40);
        put32(file, 18, 16);
        put32(file, 22, 4);
        put16(file, 26, 1);
        put16(file, 28, static_cast<uint16_t>(c.bitCount));
        put32(file, 30, static_cast<uint32_t>(c.compression));
        // For coded pixels the image size cannot be worked out from width and height, so the field
        // must hold the length of the runs.
        put32(file, 34, static_cast<uint32_t>(c.runs.size()));
        // Two colours used: with 0 here the format would expect a full palette of 256 or 16
        // entries, and the pixel offset of 62 would not fit.
        put32(file, 46, 2);
        const uint8_t palette[8] = {0, 0, 255, 0, 255, 0, 0, 0};  // blue, green, red, 0 each
        std::memcpy(file.data() + 54, palette, sizeof palette);
        ASSERT_LT(c.runs.size(), static_cast<size_t>((c.bitCount * 16 + 31) / 32 * 4 * 4));  // shorter than the rows
        writeBytes(path("runs.bmp"), file);

        const QImage qt(QString::fromLocal8Bit(path("runs.bmp").c_str()), "BMP");
        ASSERT_FALSE(qt.isNull());
        NewCBitmapkvr bitmap;
        ASSERT_TRUE(bitmap.LoadFromFile(path("runs.bmp").c_str()));
        EXPECT_EQ(bitmap.GetWidth(), 16);
        EXPECT_EQ(bitmap.GetHeight(), 4);
        // The pixel data size is the 20 coded bytes, not the size of the decoded rows.
        EXPECT_EQ(bitmap.GetPixelDataSize(), static_cast<int>(c.runs.size()));
        QImage drawn;
        ASSERT_TRUE(drawn.loadFromData(bitmap.GetImage(), bitmap.GetImageSize(), "BMP"));
        EXPECT_EQ(drawn.convertToFormat(QImage::Format_RGB32), qt.convertToFormat(QImage::Format_RGB32));
        // The first coded row is the bottom one, y = 3 in Qt's coordinates. The row that is half
        // red and half blue is coded third and so appears at y = 1, changing colour between x = 7
        // and x = 8.
        EXPECT_EQ(QColor(drawn.pixel(0, 3)), QColor(Qt::red));
        EXPECT_EQ(QColor(drawn.pixel(0, 0)), QColor(Qt::blue));
        EXPECT_EQ(QColor(drawn.pixel(7, 1)), QColor(Qt::red));
        EXPECT_EQ(QColor(drawn.pixel(8, 1)), QColor(Qt::blue));

        // Stored in a document's way and read back: the same block.
        EXPECT_EQ(blockOf(throughDevice([&](ChFile& out) { return bitmap.Save(&out); })), file);
        EXPECT_EQ(blockOf(throughDevice([&](ChFile& out) { return bitmap.SaveCompressed(&out, 8); })), file);

        // The colour operations take 24- and 32-bit bitmaps only: coded pixels stay.
        bitmap.AdjustColors(100, 100, 100, 200, 100);
        EXPECT_EQ(blockOf(bitmap), file);

        // A 24-bit bitmap that claims run-length coding must still fill its rows.
        Bytes wrong = file;
        // At 24 bits, 16 pixels need 48 bytes a row, 192 for the four rows, but only the 20 bytes
        // of runs are there.
        put16(wrong, 28, 24);
        writeBytes(path("wrong.bmp"), wrong);
        EXPECT_FALSE(bitmap.LoadFromFile(path("wrong.bmp").c_str()));
    }
}

TEST(Bitmap, FilesWhoseSizesDoNotAddUpAreRefused)
{
    // 4 x 4 pixels at 24 bits make 4 rows of 12 bytes: 54 + 48 = 102 bytes. Each case changes one
    // field. A height of 5 would need 60 pixel bytes, and a width of 0x40000000 times 24 bits is a
    // multiple of 2^32, so in 32-bit arithmetic the row size would come out as 0.
    const Bytes good = bmpImage(4, 4, 24);
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
        bool wide;
    } cases[] = {
        {"total size one less", 2, static_cast<int32_t>(good.size()) - 1, true},
        {"total size one more", 2, static_cast<int32_t>(good.size()) + 1, true},
        {"pixel offset beyond the file", 10, static_cast<int32_t>(good.size()) + 1, true},
        {"pixel offset inside the info header", 10, 40, true},
        {"info header of 20 bytes", 14, 20, true},
        {"info header beyond the file", 14, 0x7FFFFFF0, true},
        {"width 0", 18, 0, true},
        {"negative width", 18, -4, true},
        {"height INT_MIN", 22, INT_MIN, true},
        {"rows beyond the pixels", 22, 5, true},
        {"rows overflowing 32 bits", 18, 0x40000000, true},
        {"width beyond any block", 18, 0x7FFFFFFF, true},
        {"bit count 0", 28, 0, false},
        {"not a bitmap", 0, 0x4D43, false},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        if (c.wide)
            put32(bad, c.at, static_cast<uint32_t>(c.value));
        else
            put16(bad, c.at, static_cast<uint16_t>(c.value));
        writeBytes(path("bad.bmp"), bad);
        // The bitmap starts with a valid image, so finding it empty afterwards shows that a
        // refused file also drops the old image.
        NewCBitmapkvr bitmap = fromBlock(good);
        EXPECT_FALSE(bitmap.LoadFromFile(path("bad.bmp").c_str())) << c.what;
        EXPECT_TRUE(bitmap.IsEmpty()) << c.what;
        // The same bad block is offered in the plain stored form, with a leading size that matches
        // its length. The refusal must therefore come from the block's own fields.
        EXPECT_FALSE(loadStored([&] {
            Bytes stored(4);
            put32(stored, 0, static_cast<uint32_t>(bad.size()));
            stored.insert(stored.end(), bad.begin(), bad.end());
            return stored;
        }(), bitmap)) << c.what;
    }
    // A file that cannot be opened leaves the current image.
    NewCBitmapkvr bitmap = fromBlock(good);
    EXPECT_FALSE(bitmap.LoadFromFile(path("missing.bmp").c_str()));
    EXPECT_EQ(blockOf(bitmap), good);
}

TEST(Bitmap, StoredFormsWhoseSizesDoNotAddUpAreRefused)
{
    const Bytes image = bmpImage(6, 6, 24);
    const int h = 54;
    NewCBitmapkvr bitmap;
    int pField = 0;
    // The untouched form has to load first; only then do the refusals below show the effect of the
    // changed field.
    ASSERT_TRUE(loadStored(compressedForm(image, 1), bitmap));
    EXPECT_EQ(blockOf(bitmap), image);

    // The decoder yields one byte less than the pixels announced.
    Bytes oneShort = compressedForm(Bytes(image.begin(), image.end() - 1), 17, &pField);
    // The form was coded from 119 pixel bytes, an odd number, with type 17. The three fields are
    // now raised to the full image, 174 bytes in all and 120 of pixels, so they agree with each
    // other and only the decoded length gives the mismatch away.
    put32(oneShort, 0, static_cast<uint32_t>(-static_cast<int>(image.size())));
    put32(oneShort, 8 + 2, static_cast<uint32_t>(image.size()));
    put32(oneShort, static_cast<size_t>(pField), static_cast<uint32_t>(image.size()) - h);
    EXPECT_FALSE(loadStored(oneShort, bitmap));
    EXPECT_TRUE(bitmap.IsEmpty());

    struct Case {
        const char* what;
        size_t at;  // 0: the size field; 4: H; else relative to H
        int32_t value;
    } cases[] = {
        {"S = INT_MIN", 0, INT_MIN},
        {"H > S", 4, static_cast<int32_t>(image.size()) + 1},
        {"H below two headers", 4, 20},
        {"H + P > S", 12, static_cast<int32_t>(image.size())},
        {"negative P", 12, -1},
        {"negative C", 8, -5},
        {"C beyond the data", 8, 1 << 20},
        {"unknown type", 16, 12},
    };
    for (const Case& c : cases) {
        Bytes stored = compressedForm(image, 1);
        // Offsets below 8 are used as they are. The others are counted from the end of the header
        // bytes: 8 becomes 8 + h, the coded size, 12 the pixel size and 16 the type. In the case H
        // + P > S, P is 174, so 54 + 174 = 228 exceeds 174.
        put32(stored, c.at < 8 ? c.at : static_cast<size_t>(h) + c.at, static_cast<uint32_t>(c.value));
        EXPECT_FALSE(loadStored(stored, bitmap)) << c.what;
        EXPECT_TRUE(bitmap.IsEmpty()) << c.what;
    }
    // More pixels than the stored bytes can give with their type.
    Bytes greedy = compressedForm(image, 1);
    // The total and the pixel size are raised together, so their sum still fits: 54 + 1000000.
    // What remains to object to is that the few coded bytes cannot yield that many pixels.
    put32(greedy, 0, static_cast<uint32_t>(-(h + 1000000)));
    put32(greedy, static_cast<size_t>(h) + 12, 1000000);
    EXPECT_FALSE(loadStored(greedy, bitmap));

    // A plain form longer than the device, and shorter than two headers.
    Bytes plain(8, 0);
    // Announces 1 GB although only 4 bytes follow the size field.
    put32(plain, 0, 1 << 30);
    EXPECT_FALSE(loadStored(plain, bitmap));
    put32(plain, 0, 4);
    EXPECT_FALSE(loadStored(plain, bitmap));
}

// A device that cannot tell how much it holds (a pipe): the bytes are read as they come,
// and a length beyond them is a refusal, not a wait or a large block.
TEST(Bitmap, StoredFormsThroughAPipe)
{
    const Bytes image = bmpImage(9, 9, 24);
    Bytes plain(image.size() + 4);
    put32(plain, 0, static_cast<uint32_t>(image.size()));
    std::copy(image.begin(), image.end(), plain.begin() + 4);
    Bytes claimsMore = plain;
    put32(claimsMore, 0, 1 << 30);
    Bytes hugeHeader(100, 0);
    // Here the compressed form announces 1 GB in total and a header of 512 MB, with 92 bytes
    // behind the two fields.
    put32(hugeHeader, 0, static_cast<uint32_t>(-(1 << 30)));
    put32(hugeHeader, 4, 1 << 29);
    const std::string fifo = path("pipe");
    // mkfifo fails if the path already exists, so the name must be unused when the test starts.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const Bytes* stored : {&plain, &claimsMore, &hugeHeader}) {
        // Opening a pipe blocks until the other end is opened too, so the writer needs its own
        // thread. The lambda refers to the loop variable, which is why the thread is joined within
        // the same round.
        std::thread writer([&] {
            FILE* f = std::fopen(fifo.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fwrite(stored->data(), 1, stored->size(), f);
            std::fclose(f);
        });
        ChFile in;
        ASSERT_TRUE(in.OpenRead(nullptr, fifo.c_str()));
        EXPECT_EQ(in.BytesLeft(), -1);
        NewCBitmapkvr bitmap;
        // Only the plain form whose size matches its bytes may load; the other two must come back
        // with a refusal once the writer has closed its end.
        EXPECT_EQ(bitmap.Load(&in), stored == &plain);
        in.Close();
        writer.join();
        if (stored == &plain) {
            EXPECT_EQ(blockOf(bitmap), image);
        }
    }
}

TEST(Bitmap, CompressedFilesWhoseSizesDoNotAddUpAreRefused)
{
    const NewCBitmapkvr bitmap = fromBlock(bmpImage(6, 6, 24));
    ASSERT_TRUE(bitmap.SaveToFileCompressed(path("good.bx").c_str(), 3));
    // After the 54 header bytes, a compressed file holds the type at 54 and the pixel size at 58,
    // then the coded data. For 6 x 6 at 24 bits a row is 18 bytes padded to 20, so the true pixel
    // size is 120, and 119 and 121 are the nearest wrong values.
    const Bytes good = readBytes(path("good.bx"));
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
    } cases[] = {
        {"total not H + P", 2, 1000},
        {"H beyond the file", 10, 100000},
        {"P one more", 54 + 4, 121},
        {"P one less", 54 + 4, 119},
        {"refused type", 54, 16},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        put32(bad, c.at, static_cast<uint32_t>(c.value));
        writeBytes(path("bad.bx"), bad);
        NewCBitmapkvr loaded;
        EXPECT_FALSE(loaded.LoadFromFile(path("bad.bx").c_str())) << c.what;
        EXPECT_TRUE(loaded.IsEmpty());
    }
}

TEST(Bitmap, SavesReportFailures)
{
    const NewCBitmapkvr bitmap = fromBlock(bmpImage(2, 2, 24));
    EXPECT_FALSE(bitmap.SaveToFile((folder() + "no/such/folder/x.bmp").toLocal8Bit().constData()));
    // Type 10 is refused when saving, unlike 99, which the round-trip test stores successfully.
    EXPECT_FALSE(bitmap.SaveToFileCompressed(path("x.bx").c_str(), 10));
    EXPECT_FALSE(NewCBitmapkvr().SaveToFile(path("empty.bmp").c_str()));
    // A device opened for reading accepts no writes, so both stored forms must report the failure.
    // The empty file is created first because OpenRead needs an existing one.
    ChFile readOnly;
    writeBytes(path("ro.bin"), {});
    ASSERT_TRUE(readOnly.OpenRead(nullptr, path("ro.bin").c_str()));
    EXPECT_FALSE(bitmap.Save(&readOnly));
    EXPECT_FALSE(bitmap.SaveCompressed(&readOnly, 1));
}

TEST(Bitmap, AdjustColors)
{
    // Brightness 100 changes nothing; other values add (brightness - 100) * 255 / 100. So 120 adds
    // 51 and turns 100 into 151, 150 turns 200 into more than 255 and is cut there, and 0
    // subtracts 255, which ends at 0.
    struct Case {
        int brightness;
        int channelBefore;
        int expected;
    } cases[] = {{100, 200, 200}, {200, 17, 255}, {0, 240, 0}, {150, 200, 255}, {120, 100, 151}};
    for (const Case& c : cases) {
        Bytes image = bmpImage(3, 2, 32);
        // Fills the fourth byte of each pixel with the same value, so the check below can tell
        // whether it was left alone.
        for (size_t i = 54; i < image.size(); ++i)
            image[i] = static_cast<uint8_t>(c.channelBefore);
        NewCBitmapkvr bitmap = fromBlock(image);
        bitmap.AdjustColors(100, 100, 100, c.brightness, 100);
        const uint8_t* p = bitmap.GetPixelData();
        for (int i = 0; i < bitmap.GetPixelDataSize(); ++i) {
            // The fourth byte of a 32-bit pixel is not a colour.
            EXPECT_EQ(p[i], i % 4 == 3 ? c.channelBefore : c.expected) << "brightness " << c.brightness;
        }
    }
    // Gains and intensity apply per channel: blue, green, red.
    NewCBitmapkvr bitmap = fromBlock(bmpImage(1, 1, 24));
    bitmap.GetPixelData()[0] = 100;
    bitmap.GetPixelData()[1] = 100;
    bitmap.GetPixelData()[2] = 100;
    // The gains are passed as red, green, blue, while the pixel bytes are stored blue first. The
    // last argument, 50, halves every channel: green gives 100 * 50 / 100 = 50, and red 100 * 50 /
    // 100 * 50 / 100 = 25.
    bitmap.AdjustColors(50, 100, 200, 100, 50);
    EXPECT_EQ(bitmap.GetPixelData()[0], 100);  // 100 * 50 / 100 * 200 / 100
    EXPECT_EQ(bitmap.GetPixelData()[1], 50);
    EXPECT_EQ(bitmap.GetPixelData()[2], 25);
}

TEST(Bitmap, ColorHistogram)
{
    Bytes image = bmpImage(3, 3, 24);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            // Three pixels take 9 bytes but a row is 12 bytes long, hence the step of 12 per row.
            const size_t at = 54 + static_cast<size_t>(y) * 12 + static_cast<size_t>(x) * 3;
            image[at] = 10;       // blue
            image[at + 1] = 252;  // green
            image[at + 2] = 128;  // red
        }
    const NewCBitmapkvr bitmap = fromBlock(image);
    CArray<int> red, green, blue;
    // Starting from -1 shows that the call sets the counters even when nothing is clipped.
    int redClipped = -1, greenClipped = -1, blueClipped = -1;
    ASSERT_TRUE(bitmap.ColorHistogram(100, 100, 100, 102, 100, red, green, blue, redClipped, greenClipped, blueClipped));
    ASSERT_EQ(red.GetCount(), 256);
    // Brightness 102 adds 5: green 255 clipped for each of the nine pixels.
    for (int i = 0; i < 256; ++i) {
        // All nine pixels share one colour, so each channel has a single filled entry, scaled to
        // 100. The entries lie at the shifted values: 10 + 5 = 15, 128 + 5 = 133, and 257 cut to
        // 255.
        EXPECT_EQ(blue[i], i == 15 ? 100 : 0) << i;
        EXPECT_EQ(green[i], i == 255 ? 100 : 0) << i;
        EXPECT_EQ(red[i], i == 133 ? 100 : 0) << i;
    }
    EXPECT_EQ(greenClipped, 9);
    EXPECT_EQ(redClipped, 0);
    EXPECT_EQ(blueClipped, 0);
    // The adjustments are applied only for counting; the bitmap itself stays unchanged.
    EXPECT_EQ(blockOf(bitmap), image);

    // The largest entry becomes exactly 100 for any count of pixels, also for counts
    // whose factor 100 / count is not exact in binary (97, 161); smaller entries are cut
    // (32 of 65 and 53 of 108 pixels both give 49).
    for (const int width : {97, 161}) {
        Bytes one = bmpImage(width, 1, 24);
        for (int x = 0; x < width; ++x) {
            const size_t at = 54 + static_cast<size_t>(x) * 3;
            one[at] = 40;
            // For width 97 this gives 32 pixels of 50 and 65 of 60; for 161 it gives 53 and 108.
            // The larger group sets the scale, so 32 * 100 / 65 = 49.2 is cut to 49.
            one[at + 1] = x < width / 3 ? 50 : 60;
            one[at + 2] = 70;
        }
        ASSERT_TRUE(fromBlock(one).ColorHistogram(100, 100, 100, 100, 100, red, green, blue, redClipped,
                                                  greenClipped, blueClipped));
        EXPECT_EQ(blue[40], 100) << width;
        EXPECT_EQ(red[70], 100) << width;
        EXPECT_EQ(green[60], 100) << width;
        EXPECT_EQ(green[50], 49) << width;
    }

    // A bitmap without pixels gives cleared histograms, and the call still succeeds.
    redClipped = greenClipped = blueClipped = -1;
    ASSERT_TRUE(NewCBitmapkvr().ColorHistogram(100, 100, 100, 200, 100, red, green, blue, redClipped, greenClipped,
                                               blueClipped));
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(red[i] + green[i] + blue[i], 0) << i;
    EXPECT_EQ(redClipped + greenClipped + blueClipped, 0);
}

TEST(Bitmap, PackedData)
{
    const Bytes image = bmpImage(7, 3, 8);
    NewCBitmapkvr bitmap;
    // Packed data is a bitmap without its 14-byte file header. The equal block afterwards shows
    // that the call rebuilds that header, including the total size and the pixel offset.
    ASSERT_TRUE(bitmap.CreateByPackedData(image.data() + 14, static_cast<int>(image.size()) - 14));
    EXPECT_EQ(blockOf(bitmap), image);

    // Colours used and image size left at 0 take the format's defaults.
    Bytes defaults = image;
    // Counted from the info header, 20 is the image size and 32 the number of colours used. With
    // both at 0 the size comes from the rows, 8 bytes each after padding, so 3 * 8 = 24, and the
    // palette has its full 256 entries.
    put32(defaults, 14 + 20, 0);
    put32(defaults, 14 + 32, 0);
    ASSERT_TRUE(bitmap.CreateByPackedData(defaults.data() + 14, static_cast<int>(defaults.size()) - 14));
    EXPECT_EQ(bitmap.GetPixelDataSize(), 24);

    MessageCapture capture;
    // One byte less than the headers, palette and rows need. The call refuses the data, empties
    // the bitmap and reports one message, which the capture collects.
    EXPECT_FALSE(bitmap.CreateByPackedData(image.data() + 14, static_cast<int>(image.size()) - 15));
    EXPECT_TRUE(bitmap.IsEmpty());
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].text, "(pbmfh->bfSize > dwFileSize)");
    // Three bytes do not even hold the 4-byte size field that opens the info header.
    EXPECT_FALSE(bitmap.CreateByPackedData(image.data() + 14, 3));
    // A negative width with the image size left to the default.
    Bytes negative = defaults;
    put32(negative, 14 + 4, static_cast<uint32_t>(-7));
    EXPECT_FALSE(bitmap.CreateByPackedData(negative.data() + 14, static_cast<int>(negative.size()) - 14));
    EXPECT_FALSE(bitmap.CreateByPackedData(nullptr, 100));
}

TEST(Bitmap, FromTheClipboard)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);
    QImage picture(5, 3, QImage::Format_RGB32);
    picture.fill(QColor(10, 20, 30));
    picture.setPixelColor(0, 0, QColor(200, 100, 50));
    clipboard->setImage(picture);
    // Some platforms do not hand a clipboard image back; the test is skipped there, since a
    // failure would say nothing about the bitmap.
    if (clipboard->image().isNull())
        GTEST_SKIP() << "this platform keeps no clipboard";
    NewCBitmapkvr bitmap;
    ASSERT_TRUE(bitmap.CreateFromClipboard());
    EXPECT_EQ(bitmap.GetWidth(), 5);
    EXPECT_EQ(bitmap.GetHeight(), 3);
    // The clipboard's image may arrive with 24 or 32 bits per pixel. Blue, green and red are the
    // first three bytes in both, so the checks below work for either.
    const int bytesPerPixel = bitmap.GetBitCount() / 8;
    ASSERT_GE(bytesPerPixel, 3);
    // The top row is the last row of a bottom-up bitmap.
    const uint8_t* topLeft = bitmap.GetPixelData() + 2 * bitmap.GetStride();
    EXPECT_EQ(topLeft[0], 50);
    EXPECT_EQ(topLeft[2], 200);
    // The first stored pixel is the bottom left one, which keeps the fill colour with blue 30.
    EXPECT_EQ(bitmap.GetPixelData()[0], 30);

    clipboard->clear();
    // With nothing on the clipboard the call must report failure.
    EXPECT_FALSE(bitmap.CreateFromClipboard());
}
