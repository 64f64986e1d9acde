// Windows-1252, INI files with the Windows profile rules, atomic writes and names from outside.
#include "platform/cp1252.h"
#include "platform/fileutil.h"
#include "platform/inifile.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using platform::IniFile;

TEST(Cp1252, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    // The counter is an int because an 8-bit one would wrap after 255 and never end the loop.
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    // Windows-1252 leaves a few byte values, such as 0x81, without a character. They too must
    // decode to something that encodes back to the same byte, or data passed through text would
    // change.
    EXPECT_EQ(platform::cp1252::encode(platform::cp1252::decode(all)), all);
    EXPECT_EQ(platform::cp1252::decode("\x80\xe8\x9c"), QString::fromUtf8("€èœ"));
    // The sum sign has no place in the code page and becomes a question mark, so encoding text can
    // lose characters where decoding bytes cannot.
    EXPECT_EQ(platform::cp1252::encode(QString::fromUtf8("Perché € ∑")), QByteArray("Perch\xe9 \x80 ?"));
}

TEST(IniFile, ReadsWithWindowsProfileRules)
{
    IniFile ini;
    // The input mixes CR LF with a bare LF after [OTHER], and its first line stands before any
    // section, so it belongs to none.
    ini.loadBytes("top=ignored\r\n[Sec]\r\n  Key1 = spaced value  \r\n;comment=1\r\nkey1=second\r\n"
                  "Q=\"quoted\"\r\nP=100%\r\n[OTHER]\nx=1\r\n");
    EXPECT_EQ(ini.readString("sec", "KEY1"), "spaced value");   // no case, trimmed, first wins
    EXPECT_EQ(ini.readString("Sec", "Q"), "quoted");
    EXPECT_EQ(ini.readString("Sec", "P"), "100%");
    EXPECT_EQ(ini.readString("Sec", ";comment", "d"), "d");
    EXPECT_EQ(ini.readString("Missing", "x", "def"), "def");
    EXPECT_EQ(ini.readInteger("other", "X"), 1);
    // Both spellings are listed although reads find only the first; the comment line is not a key.
    EXPECT_EQ(ini.keys("Sec"), QStringList({"Key1", "key1", "Q", "P"}));
    EXPECT_EQ(ini.sections(), QStringList({"Sec", "OTHER"}));
}

TEST(IniFile, WritesInFileOrderWithCrLf)
{
    IniFile ini;
    ini.loadBytes("[A]\r\nb=2\r\n; note\r\n\r\n[C]\r\nd=4\r\n");
    ini.writeString("a", "B", "20");       // replaces in place, keeps the stored key's spelling
    ini.writeString("A", "e", "5");        // new key after the last of its section
    ini.writeString("New", "k", QString(QChar(0xE8)));   // new section at the end
    // The new key goes below the note but above the blank line that parts the section from the
    // next.
    EXPECT_EQ(ini.toBytes(), QByteArray("[A]\r\nb=20\r\n; note\r\ne=5\r\n\r\n[C]\r\nd=4\r\n[New]\r\nk=\xe8\r\n"));
    ini.deleteKey("A", "b");
    ini.eraseSection("c");
    // Erasing C takes its header and its key; the blank line above it counts as part of A and
    // stays.
    EXPECT_EQ(ini.toBytes(), QByteArray("[A]\r\n; note\r\ne=5\r\n\r\n[New]\r\nk=\xe8\r\n"));
}

TEST(IniFile, RefusesControlCharactersInSectionKeyOrValue)
{
    struct Case { const char* what; QString section, key, value; } cases[] = {
        {"CR LF forging a section", "Dati", "Targa", "AB123CD\r\n[Esito]\r\nESITO=1"},
        {"CR", "Dati", "Targa", "AB\rCD"},
        {"LF", "Dati", "Targa", "AB\nCD"},
        {"NUL", "Dati", "Targa", QString("AB") + QChar(0) + "CD"},
        {"TAB", "Dati", "Targa", "AB\tCD"},
        {"DEL", "Dati", "Targa", QString("AB") + QChar(0x7f)},
        {"LF in the key", "Dati", "Tar\nga", "AB"},
        {"TAB in the section", "Da\tti", "Targa", "AB"},
        {"CR LF in the section", "Dati]\r\n[Esito", "Targa", "AB"},
        {"empty key", "Dati", " ", "AB"},
        {"= in the key", "Dati", "ESITO=1", "AB"},
    };
    // Every case starts from a fresh one-key file, and its bytes are compared before and after, so
    // a refusal may not leave a partial edit.
    for (const auto& c : cases) {
        IniFile ini;
        ini.loadBytes("[Dati]\r\nTarga=OLD\r\n");
        const QByteArray before = ini.toBytes();
        EXPECT_FALSE(ini.writeString(c.section, c.key, c.value)) << c.what;
        EXPECT_EQ(ini.toBytes(), before) << c.what;
        EXPECT_FALSE(ini.sectionExists("Esito")) << c.what;
        // The refusal is remembered for the writer that saves the file.
        EXPECT_EQ(ini.firstRefusal(), c.section + "/" + c.key) << c.what;
        EXPECT_TRUE(ini.writeString("Dati", "Altro", "x"));
        EXPECT_EQ(ini.firstRefusal(), c.section + "/" + c.key) << c.what;
        ini.loadBytes("[Dati]\r\n");
        EXPECT_TRUE(ini.firstRefusal().isEmpty()) << c.what;
    }
    IniFile ini;
    EXPECT_TRUE(ini.writeString("Dati", "Targa", "AB 123 €"));   // blanks and non-ASCII pass
    EXPECT_TRUE(ini.firstRefusal().isEmpty());
    EXPECT_TRUE(ini.writeInteger("Dati", "N", -4));
}

TEST(IniFile, SavesAtomicallyAndLoadsBack)
{
    // The test never creates the folder sub, so save has to make it.
    const QString path = testutil::freshDir("ini") + "/sub/t.ini";
    IniFile ini;
    ini.writeString("S", "K", "V");
    ASSERT_TRUE(ini.save(path));
    EXPECT_EQ(IniFile(path).readString("S", "K"), "V");
    // The atomic write may leave no temporary file beside the target.
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList({"t.ini"}));
}

TEST(FileUtil, OutsideNamesThatWouldLeaveTheFolderAreRefused)
{
    // Blanks inside a name pass, but a name of blanks alone is refused like an empty one.
    struct Case { QString name; bool ok; } cases[] = {
        {"AB123CD", true}, {"0000123456", true}, {"targa con spazi", true},
        {"../etc", false}, {"a/b", false}, {"a\\b", false}, {"..", false},
        {"x\ny", false}, {QString("t") + QChar(0), false}, {"", false}, {"   ", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::isSafeOutsideName(c.name), c.ok) << c.name.toStdString();
}

TEST(FileUtil, FindsAFileWhateverItsCase)
{
    const QString dir = testutil::freshDir("nocase");
    testutil::writeFile(dir + "/Booking.AC2", "x");
    EXPECT_EQ(platform::findFileNoCase(dir, "BOOKING.ac2"), dir + "/Booking.AC2");
    // With no match the path comes back with the name as asked, not empty, so a result does not
    // prove that the file exists.
    EXPECT_EQ(platform::findFileNoCase(dir, "other.ac2"), dir + "/other.ac2");
}
