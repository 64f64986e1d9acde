// The library's string: growth, C-string access, editing, formatting and its stored form.
#include "framework/cstring.h"
#include "framework/hfile.h"
#include "testutil.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Ends with a slash so that a file name can be appended directly.
QString folder()
{
    return testutil::testDir("cstring") + "/";
}

// Saves through a real file and returns the bytes written.
template <class Saveable>
QByteArray savedBytes(Saveable& value, int* result = nullptr)
{
    const QString path = folder() + "saved.bin";
    ChFile file;
    EXPECT_EQ(file.Create(nullptr, path.toLocal8Bit().constData()), 1);
    const int r = value.Save(&file);
    // The bytes are the return value, so the result of Save goes out through the optional pointer.
    if (result)
        *result = r;
    // Closed before reading back, so the bytes compared do not depend on anything the file object
    // may still hold.
    file.Close();
    return testutil::readFile(path);
}

// Loads from a file holding the bytes.
int loadFrom(CString& s, const QByteArray& bytes)
{
    const QString path = folder() + "load.bin";
    testutil::writeFile(path, bytes);
    ChFile file;
    EXPECT_EQ(file.OpenRead(nullptr, path.toLocal8Bit().constData()), 1);
    return s.Load(&file);
}

} // namespace

TEST(CString, SaveWritesLengthThenCharacters)
{
    CString abc("abc");
    int result = 0;
    // The stored form is a four-byte length, low byte first, then the characters without a
    // terminating zero.
    EXPECT_EQ(savedBytes(abc, &result), testutil::hex("03 00 00 00 61 62 63"));
    EXPECT_EQ(result, 1);
    CString empty;
    EXPECT_EQ(savedBytes(empty), testutil::hex("00 00 00 00"));
}

TEST(CString, LoadRoundTripAndCapacity)
{
    CString s;
    EXPECT_EQ(loadFrom(s, testutil::hex("03 00 00 00 61 62 63")), 1);
    EXPECT_STREQ(s.c_str(), "abc");
    // Loading leaves the same ten spare places as an assignment: 3 + 10 = 13.
    EXPECT_EQ(s.GetCapacity(), 13);

    CString zero("keep");
    // A stored length of 0 replaces the old text, and the byte after it is not taken as a
    // character.
    EXPECT_EQ(loadFrom(zero, testutil::hex("00 00 00 00 ff")), 1);
    EXPECT_EQ(zero.GetLength(), 0);
}

TEST(CString, LoadRefusesDamagedLengths)
{
    struct Row {
        const char* what;
        const char* bytes;
    };
    // The length is read as a signed 32-bit number: ff ff ff ff is -1 and ff ff ff 7f is
    // 2147483647. The second row promises 5 characters and holds 3.
    const Row table[] = {
        {"negative length", "ff ff ff ff 61"},
        {"length beyond the file", "05 00 00 00 61 62 63"},
        {"huge length", "ff ff ff 7f 61 62"},
        {"length cut short", "03 00"},
        {"nothing at all", ""},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.what);
        // Starting with a text shows that a failed load empties the string and does not keep the
        // old value.
        CString s("old");
        EXPECT_EQ(loadFrom(s, testutil::hex(row.bytes)), 0);
        EXPECT_EQ(s.GetLength(), 0);
        EXPECT_LT(s.GetCapacity(), 100);  // no allocation for the stored length
    }
}

TEST(CString, GrowsByTenBeyondTheNeed)
{
    CString s;
    s = "abc";
    EXPECT_EQ(s.GetCapacity(), 13);
    while (s.GetLength() < 12)
        s += 'x';
    EXPECT_EQ(s.GetCapacity(), 13);
    // At length 12 the terminating zero fills the last of the 13 places. The thirteenth character
    // no longer fits with it, so the capacity becomes 13 + 10 = 23.
    s += 'y';
    EXPECT_EQ(s.GetLength(), 13);
    EXPECT_EQ(s.GetCapacity(), 23);
}

TEST(CString, EmptyTextIsNotAllocated)
{
    CString s;
    // An empty string hands out a valid empty text without owning storage, so callers need no null
    // check.
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_STREQ(s.Ptr(), "");
    EXPECT_EQ(s.GetCapacity(), 0);
    CString fromNull(static_cast<const char*>(nullptr));
    EXPECT_EQ(fromNull.GetLength(), 0);
}

TEST(CString, InnerZeroByteCutsOnlyWhenAsked)
{
    CString s;
    // GetBuffer sets the length to 5 at once, before anything is written into the buffer.
    char* buffer = s.GetBuffer(5);
    memcpy(buffer, "ab\0cd", 5);
    EXPECT_EQ(s.GetLength(), 5);
    EXPECT_EQ(s.Count('c'), 1);
    EXPECT_STREQ(s.Ptr(3), "cd");
    EXPECT_EQ(s.GetLength(), 5);
    // c_str() changes the string: it shortens the length to the first zero byte. Ptr() and Count()
    // do not, so they have to be checked before it.
    EXPECT_STREQ(s.c_str(), "ab");
    EXPECT_EQ(s.GetLength(), 2);

    CString t;
    memcpy(t.GetBuffer(5), "xy\0zz", 5);
    // UpdateLength makes the same cut on request and returns the new length.
    EXPECT_EQ(t.UpdateLength(), 2);
}

TEST(CString, SearchAndEditing)
{
    CString abc("abc");
    EXPECT_EQ(abc.Find('x', 0), -1);
    // The search includes its start position, so 'c' is found from index 2, while 'a' at index 0
    // is missed from index 1.
    EXPECT_EQ(abc.Find('c', 2), 2);
    EXPECT_EQ(abc.Find('a', 1), -1);

    CString s("held");
    const char* inserted = s.Insert("X", 0);
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(*inserted, 'X');
    EXPECT_STREQ(s.c_str(), "Xheld");
    // A position equal to the length appends; one beyond the end, as below, inserts nothing and
    // returns null.
    s.Insert("YZ", 5);
    EXPECT_STREQ(s.c_str(), "XheldYZ");
    EXPECT_EQ(s.Insert("no", 99), nullptr);
    s.Truncate(3);
    EXPECT_STREQ(s.c_str(), "Xhe");
    s.Truncate(10);
    EXPECT_STREQ(s.c_str(), "Xhe");

    EXPECT_STREQ(CString::Repeat('-', 4).c_str(), "----");
    EXPECT_STREQ(CString::PadRight("ab", '.', 5).c_str(), "ab...");
    // Padding only lengthens: a text already wider than the field comes back whole.
    EXPECT_STREQ(CString::PadRight("abcdef", '.', 5).c_str(), "abcdef");

    // Release gives up the storage, but the string stays usable and allocates again on the next
    // append.
    s.Release();
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(s.GetCapacity(), 0);
    s += "again";
    EXPECT_STREQ(s.c_str(), "again");
}

TEST(CString, NumbersAndFormatting)
{
    struct Row {
        CString value;
        const char* text;
    };
    // Each row goes through another constructor or operator. The unsigned values would turn
    // negative if read as signed numbers of the same width, and a double is written with far more
    // digits than it needs: 0.1 shows the exact value of its binary form.
    const Row table[] = {
        {CString(42), "42"},
        {CString(-7L), "-7"},
        {CString(static_cast<short>(-3)), "-3"},
        {CString(static_cast<unsigned short>(65535)), "65535"},
        {CString(4000000000ul), "4000000000"},
        {CString(1.5), "1.5"},
        {CString(0.1), "0.1000000000000000055511151231257827021181583404541015625"},
        {CString(1e300), "1.000000000000000052504760255204420248704468581108159155e+300"},
        {CString("%d", 42), "42"},
        {CString('a'), "a"},
        {CString("x") + 5 + "-" + CString("y") + 'z', "x5-yz"},
        // A character of either signedness is a character, also when assigned, appended
        // or concatenated, never its number.
        {CString(static_cast<signed char>('s')), "s"},
        {CString(static_cast<unsigned char>('u')), "u"},
        {CString("x") + static_cast<signed char>('s') + static_cast<unsigned char>('u'), "xsu"},
        {[] { CString s("x"); s = static_cast<signed char>('s'); return s; }(), "s"},
        {[] { CString s("x"); s += static_cast<signed char>('s'); s += static_cast<unsigned char>('u'); return s; }(),
         "xsu"},
    };
    for (const Row& row : table)
        EXPECT_STREQ(row.value.c_str(), row.text);

    CString f;
    f.Format("%s=%03d", "n", 7);
    EXPECT_STREQ(f.c_str(), "n=007");
    f.AppendFormat(";%s", std::string(10000, 'w').c_str());  // longer than any fixed buffer
    // AppendFormat keeps the 5 characters of "n=007" and adds the semicolon and the 10000 letters.
    EXPECT_EQ(f.GetLength(), 5 + 1 + 10000);
}

TEST(CString, SelfAssignmentAndSelfAppendKeepTheText)
{
    CString s("abc");
    CString& same = s;
    s = same;
    EXPECT_STREQ(s.c_str(), "abc");
    // The source lies in the storage being replaced, so the assignment must not free or overwrite
    // that storage before it has read the text.
    s = s.Ptr(1);  // a text inside the string itself
    EXPECT_STREQ(s.c_str(), "bc");
    s += s;
    EXPECT_STREQ(s.c_str(), "bcbc");
    for (int i = 0; i < 5; ++i)
        s += s.Ptr();  // each append reallocates while reading from the old storage
    // Five doublings of a text of 4 characters: 4 * 2^5 = 128.
    EXPECT_EQ(s.GetLength(), 4 * 32);
    CString copy(s);
    EXPECT_STREQ(copy.c_str(), s.c_str());
}
