// The byte buffer: little-endian typed appends and reads, its growth and its stored form.
#include "framework/bufferkvr.h"
#include "framework/cstring.h"
#include "framework/hfile.h"
#include "testutil.h"

#include <gtest/gtest.h>

namespace {

QByteArray bytesOf(const CBufferkvr& b)
{
    // The explicit length keeps zero bytes inside the data and leaves out the terminator.
    return QByteArray(b.GetData(), b.GetLength());
}

QString folder()
{
    // Callers append the file name directly, hence the closing slash.
    return testutil::testDir("bufferkvr") + "/";
}

} // namespace

TEST(CBufferkvr, TypedAppendsAreLittleEndian)
{
    CBufferkvr b;
    b.AppendInt(258);
    // 258 is 0x0102, so the low byte 02 comes first.
    EXPECT_EQ(bytesOf(b), testutil::hex("02 01 00 00"));
    // The first byte allocates its own length plus the growth step, 1 + 10000; the other three fit
    // in that.
    EXPECT_EQ(b.GetCapacity(), 10001);  // appended byte by byte
    int v = 0;
    EXPECT_EQ(b.GetInt(0, &v), 4);
    EXPECT_EQ(v, 258);

    CBufferkvr s;
    s.AppendShort(-2);
    EXPECT_EQ(bytesOf(s), testutil::hex("FE FF"));

    CBufferkvr d;
    d.AppendDouble(1.0);
    EXPECT_EQ(bytesOf(d), testutil::hex("00 00 00 00 00 00 F0 3F"));
    double x = 0;
    EXPECT_EQ(d.GetDouble(0, &x), 8);
    EXPECT_EQ(x, 1.0);
}

TEST(CBufferkvr, OverwriteAndReadAtOffsets)
{
    CBufferkvr b;
    // The setters overwrite within the current length and do not extend it, so twelve bytes must
    // exist first.
    for (int i = 0; i < 12; ++i)
        b += '\0';
    int offset = 0;
    // Each setter returns the bytes it wrote, so the offsets run 0, 2, 6 and end at 8.
    offset += b.SetShortAt(offset, -300);
    offset += b.SetIntAt(offset, -70000);
    offset += b.SetShortAt(offset, 7);
    EXPECT_EQ(offset, 8);
    // 5 + 8 = 13, one more than the 12 bytes held.
    EXPECT_EQ(b.SetDoubleAt(5, 2.0), 0);  // would pass the length: nothing written
    short sv = 0;
    int iv = 0;
    EXPECT_EQ(b.GetShort(0, &sv), 2);
    EXPECT_EQ(sv, -300);
    EXPECT_EQ(b.GetInt(2, &iv), 4);
    EXPECT_EQ(iv, -70000);
    float fv = 1;
    EXPECT_EQ(b.GetFloat(10, &fv), 0);  // passes the length: out untouched
    EXPECT_EQ(fv, 1.0f);
    EXPECT_EQ(b.GetInt(-1, &iv), 0);
}

TEST(CBufferkvr, TextsAndGrowth)
{
    CBufferkvr c;
    c += "abc";
    EXPECT_EQ(c.GetCapacity(), 10003);
    EXPECT_EQ(c.GetLength(), 3);
    EXPECT_EQ(c.GetData()[3], 0);  // terminator after it, not counted

    CBufferkvr s;
    s += CString("ab");
    EXPECT_EQ(bytesOf(s), QByteArray("ab"));
    // Null and empty text both append nothing; the cast selects the character pointer overload.
    s += static_cast<const char*>(nullptr);
    s += "";
    EXPECT_EQ(s.GetLength(), 2);

    CBufferkvr big;
    for (int i = 0; i < 10001; ++i)
        big += 'x';
    // The first append gave 10001 bytes; the last would fill them exactly, so the buffer grows by
    // another 10000.
    EXPECT_EQ(big.GetCapacity(), 20001);
}

TEST(CBufferkvr, InsertCopyAndAssign)
{
    CBufferkvr abc;
    abc += CString("abc");
    CBufferkvr xy;
    xy += CString("XY");
    abc.Insert(xy, 1);
    EXPECT_EQ(bytesOf(abc), QByteArray("aXYbc"));
    abc.Insert(xy, 99);  // outside: nothing
    EXPECT_EQ(abc.GetLength(), 5);

    CBufferkvr copy(abc);
    // Source and target are the same buffer, which must still double from 5 to 10 bytes.
    copy += copy;
    EXPECT_EQ(bytesOf(copy), QByteArray("aXYbcaXYbc"));
    copy = xy;
    EXPECT_EQ(bytesOf(copy), QByteArray("XY"));
    EXPECT_EQ(copy.Release(), 1);
    EXPECT_EQ(copy.GetLength(), 0);
    EXPECT_EQ(copy.GetGrowthStep(), 10000);
}

TEST(CBufferkvr, SaveAndLoad)
{
    const QString path = folder() + "buffer.bin";
    CBufferkvr empty;
    CBufferkvr data;
    data.AppendInt(-1);
    {
        // The inner block ends this file object's life before the path is read back.
        ChFile file;
        ASSERT_EQ(file.Create(nullptr, path.toLocal8Bit().constData()), 1);
        EXPECT_EQ(empty.Save(&file), 1);
        EXPECT_EQ(data.Save(&file), 1);
    }
    // Each record is a four-byte little-endian length, then the data; the empty buffer is just a
    // zero length.
    EXPECT_EQ(testutil::readFile(path), testutil::hex("00 00 00 00 04 00 00 00 FF FF FF FF"));

    ChFile file;
    ASSERT_EQ(file.OpenRead(nullptr, path.toLocal8Bit().constData()), 1);
    CBufferkvr a;
    // Earlier content shows that loading an empty record replaces what was there.
    a += 'z';
    CBufferkvr b;
    EXPECT_EQ(a.Load(&file), 1);
    EXPECT_EQ(a.GetLength(), 0);
    EXPECT_EQ(b.Load(&file), 1);
    EXPECT_EQ(bytesOf(b), testutil::hex("FF FF FF FF"));
    EXPECT_EQ(b.Load(&file), 0);  // the end of the file
    EXPECT_EQ(b.GetLength(), 0);
}

TEST(CBufferkvr, LoadRefusesALengthTheFileCannotHold)
{
    const QString path = folder() + "short.bin";
    testutil::writeFile(path, testutil::hex("00 00 00 40 01 02"));  // 1 GiB announced
    ChFile file;
    ASSERT_EQ(file.OpenRead(nullptr, path.toLocal8Bit().constData()), 1);
    CBufferkvr b;
    EXPECT_EQ(b.Load(&file), 0);
    // Zero capacity shows the length was refused before any memory was allocated for it.
    EXPECT_EQ(b.GetCapacity(), 0);
}
