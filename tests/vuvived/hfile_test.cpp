// Files: the module-folder rule for names, the path texts, the stored form of every typed
// value, failure reporting and the block cache.
#include "framework/hfile.h"
#include "testutil.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The slash at the end lets callers append a bare file name directly; without it "hfile" and the
// name would run together.
QString folder()
{
    return testutil::testDir("hfile") + "/";
}

// Returns the bytes in the local 8-bit encoding that the char-based file calls take. As the string
// is a temporary, local(x).c_str() may be passed straight into a call but must not be kept in a
// pointer; the path-rule test stores its strings in named variables for that reason.
std::string local(const QString& path)
{
    return path.toLocal8Bit().toStdString();
}

// A copy of the built plate library in a folder of its own, loaded, so that the rule for
// bare names meets a real module outside the build tree.
class LoadedLibraryCopy {
public:
    // A failed copy or a failed dlopen leaves handle_ null and raises nothing. module() then
    // returns null, and the test using this object skips itself.
    LoadedLibraryCopy()
    {
        const QString built = QStringLiteral(TARVISK_BINARY_DIR "/vuvived/libvuvived.so");
        dir_ = testutil::freshDir("module") + "/";
        if (!QFile::copy(built, dir_ + "libvuvived.so"))
            return;
        // RTLD_NOW resolves every function symbol during the load, so an unresolved one makes
        // dlopen fail here instead of at a later call. RTLD_LOCAL keeps the copy's symbols out of
        // the lookup for other libraries.
        handle_ = dlopen(local(dir_ + "libvuvived.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    // The object owns the handle. Once it is closed, addresses got from module() may no longer be
    // mapped, so the object has to outlive every use of them.
    ~LoadedLibraryCopy()
    {
        if (handle_)
            dlclose(handle_);
    }
    // An address inside the copy.
    kvr::Module module() const { return handle_ ? dlsym(handle_, "_ImpostazioniToDefault_PstrFreniKvr") : nullptr; }
    QString dir() const { return dir_; }

private:
    QString dir_;
    void* handle_ = nullptr;
};

} // namespace

TEST(PathRule, BareNamesLiveInTheModuleFolder)
{
    // Declared before the ChFile, so it is destroyed after it and the module stays loaded while
    // the file is in use.
    LoadedLibraryCopy library;
    if (!library.module())
        GTEST_SKIP() << "the built library could not be loaded: " << dlerror();
    EXPECT_EQ(QString(kvr::moduleFileName(library.module()).c_str()), library.dir() + "libvuvived.so");

    testutil::writeFile(library.dir() + "Piastre.set", "module");
    ChFile file;
    // No directory argument is given, so the name has to be completed from the module's own
    // address.
    ASSERT_EQ(file.OpenRead(library.module(), "Piastre.set"), 1);
    EXPECT_EQ(QString(file.GetPath().c_str()), library.dir() + "Piastre.set");
    // Six bytes hold exactly "module" with no terminator, which is why the comparison below gives
    // the length explicitly.
    char text[6] = {};
    EXPECT_TRUE(file.ReadArray(text, 6));
    EXPECT_EQ(QByteArray(text, 6), QByteArray("module"));
}

TEST(PathRule, WhereEachNameIsLookedFor)
{
    struct Row {
        const char* name;
        const char* dir;
        std::string expected;  // the path tried
    };
    // Both strings are named because the table keeps raw c_str() pointers into them; they must
    // live as long as the rows are used.
    const std::string d = local(folder());
    const std::string absolute = d + "abs.cfg";
    // The deciding question is whether a slash stands after the first character. "/x.cfg" has only
    // the leading one and still counts as a bare name, so the directory, which ends in a slash
    // itself, is put in front and a double slash results. "sub/x.cfg" and the absolute path have a
    // later slash, and their directory argument is ignored.
    const Row table[] = {
        {"x.cfg", d.c_str(), d + "x.cfg"},                              // directory in front
        {"/x.cfg", d.c_str(), d + "/x.cfg"},                            // only a leading "/"
        {"sub/x.cfg", d.c_str(), "sub/x.cfg"},                          // used as it stands
        {absolute.c_str(), "/elsewhere/", absolute},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        ChFile file;
        // The result is not checked, since the subject is the path: GetPath() must tell what was
        // tried even when there is no such file to open.
        file.OpenRead(nullptr, row.name, row.dir);
        EXPECT_EQ(file.GetPath().c_str(), row.expected);
    }
    // Without a directory, a bare name goes with the module; a null module is the program.
    ChFile file;
    file.OpenRead(nullptr, "y.cfg");
    EXPECT_EQ(QString(file.GetPath().c_str()), QCoreApplication::applicationDirPath() + "/y.cfg");
    EXPECT_EQ(QString(GetModuleDir().c_str()), QCoreApplication::applicationDirPath() + "/");
}

TEST(PathTexts, DirTitleExtension)
{
    struct Row {
        const char* path;
        const char* dir;
        const char* title;
        const char* ext;
        const char* withCfp;
        const char* withoutExt;
    };
    // The extension starts after the last dot of the name part, and a dot that opens the name does
    // not count: ".cfg" is all title. Extensions are given and returned without their dot. Giving
    // "" to ChangeFileExt removes the dot as well, so "/a/b.txt" becomes "/a/b". A path ending in
    // a slash still receives ".cfp", while an empty path stays empty.
    const Row table[] = {
        {"/a/b.txt", "/a/", "b", "txt", "/a/b.cfp", "/a/b"},
        {"/a/b.c.txt", "/a/", "b.c", "txt", "/a/b.c.cfp", "/a/b.c"},
        {"b.txt", "", "b", "txt", "b.cfp", "b"},
        {".cfg", "", ".cfg", "", ".cfg.cfp", ".cfg"},
        {"/a/", "/a/", "", "", "/a/.cfp", "/a/"},
        {"/a.b/c", "/a.b/", "c", "", "/a.b/c.cfp", "/a.b/c"},  // a folder's dot is no extension
        {"/a/.cfg", "/a/", ".cfg", "", "/a/.cfg.cfp", "/a/.cfg"},
        {"", "", "", "", "", ""},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.path);
        EXPECT_STREQ(ExtractFileDir(row.path).c_str(), row.dir);
        EXPECT_STREQ(ExtractFileTitle(row.path).c_str(), row.title);
        EXPECT_STREQ(ExtractFileExt(row.path).c_str(), row.ext);
        EXPECT_STREQ(ChangeFileExt(row.path, "cfp").c_str(), row.withCfp);
        EXPECT_STREQ(ChangeFileExt(row.path, "").c_str(), row.withoutExt);
    }
}

TEST(ChFile, OpenModes)
{
    const std::string missing = local(folder() + "missing.bin");
    ChFile file;
    EXPECT_EQ(file.OpenReadWrite(nullptr, missing.c_str()), 0);
    // This also shows that the failed OpenReadWrite did not leave a new file behind.
    EXPECT_EQ(file.OpenRead(nullptr, missing.c_str()), 0);
    EXPECT_EQ(file.OpenOrCreate(nullptr, missing.c_str()), 1);
    EXPECT_EQ(file.GetSize(), 0);
    EXPECT_EQ(file.OpenOrCreate(nullptr, missing.c_str()), 0);  // already open
    int v = 5;
    // The refused second open must leave the first one working, so this write still succeeds and
    // puts four bytes in the file.
    EXPECT_TRUE(file.WriteValue(&v));
    file.Close();
    // Closing sets the running count back to 0 from the 4 it had after the write.
    EXPECT_EQ(file.GetCount(), 0);

    EXPECT_EQ(file.OpenOrCreate(nullptr, missing.c_str()), 1);  // an existing file is kept
    EXPECT_EQ(file.GetSize(), 4);
    file.Close();
    EXPECT_EQ(file.Create(nullptr, missing.c_str()), 1);  // truncated
    EXPECT_EQ(file.GetSize(), 0);
}

// Write and Read return the running count, not the bytes moved by that call. Writing 0, 4 and 10
// bytes gives 0, 4 and 14, the text "n-42" adds 4 to make 18, and a seek sets the count to the new
// position.
TEST(ChFile, RunningCountAndSeeks)
{
    ChFile file;
    ASSERT_EQ(file.Create(nullptr, local(folder() + "count.bin").c_str()), 1);
    const char bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(file.Write(bytes, 0), 0);
    EXPECT_EQ(file.Write(bytes, 4), 4);
    EXPECT_EQ(file.Write(bytes, 10), 14);
    file.Printf("%s-%d", "n", 42);
    EXPECT_EQ(file.GetCount(), 18);
    EXPECT_EQ(file.GetSize(), 18);
    EXPECT_EQ(file.Seek(4), 4);
    char back[4] = {};
    EXPECT_EQ(file.Read(back, 4), 8);
    // Offsets 4 to 7 hold the first four bytes of the ten-byte write, 1 2 3 4, so the last one
    // read is 4.
    EXPECT_EQ(back[3], 4);
    EXPECT_EQ(file.SeekEnd(), 18);
    EXPECT_EQ(file.Read(back, 4), 18);  // nothing left to read
}

TEST(ChFile, TypedValuesHaveTheirStoredBytes)
{
    const QString path = folder() + "typed.bin";
    {
        // The inner block ends the writer's life before the file is read back for comparison.
        ChFile file;
        ASSERT_EQ(file.Create(nullptr, local(path).c_str()), 1);
        const char c = 'A';
        const unsigned char uc = 0xC8;
        const short s = -2;
        const unsigned short us = 0xBEEF;
        const int i = 258;
        const unsigned int ui = 0xDEADBEEF;
        const long l = -3;
        const unsigned long ul = 0x01020304;
        const float f = 1.0f;
        const double d = -2.5;
        const long double ld = 1.0L;
        const bool b = true;
        EXPECT_TRUE(file.WriteValue(&c));
        EXPECT_TRUE(file.WriteValue(&uc));
        EXPECT_TRUE(file.WriteValue(&s));
        EXPECT_TRUE(file.WriteValue(&us));
        EXPECT_TRUE(file.WriteValue(&i));
        EXPECT_TRUE(file.WriteValue(&ui));
        EXPECT_TRUE(file.WriteValue(&l));
        EXPECT_TRUE(file.WriteValue(&ul));
        EXPECT_TRUE(file.WriteValue(&f));
        EXPECT_TRUE(file.WriteValue(&d));
        EXPECT_TRUE(file.WriteValue(&ld));
        EXPECT_TRUE(file.WriteValue(&b));
        const short three[3] = {1, -1, 256};
        EXPECT_TRUE(file.WriteArray(three, 3));
    }
    // Numbers lie with their low byte first and without padding between them. A long takes four
    // bytes, whatever its size in memory: -3 is FD FF FF FF. The long double takes ten, and 1.0L
    // ends in 80 FF 3F. The whole comes to 51 bytes.
    const QByteArray expected = testutil::hex(
        "41 C8 FE FF EF BE 02 01 00 00 EF BE AD DE FD FF FF FF 04 03 02 01 00 00 80 3F"
        " 00 00 00 00 00 00 04 C0"
        " 00 00 00 00 00 00 00 80 FF 3F"
        " 01"
        " 01 00 FF FF 00 01");
    EXPECT_EQ(testutil::readFile(path).toHex(' '), expected.toHex(' '));

    ChFile file;
    ASSERT_EQ(file.OpenRead(nullptr, local(path).c_str()), 1);
    char c;
    unsigned char uc;
    short s;
    unsigned short us;
    int i;
    unsigned int ui;
    long l;
    unsigned long ul;
    float f;
    double d;
    long double ld;
    bool b;
    short three[3];
    // Values carry no type mark in the file, so they must be read in the order of writing. The &&
    // chain keeps that order and stops at the first failure.
    EXPECT_TRUE(file.ReadValue(&c) && file.ReadValue(&uc) && file.ReadValue(&s) && file.ReadValue(&us));
    EXPECT_TRUE(file.ReadValue(&i) && file.ReadValue(&ui) && file.ReadValue(&l) && file.ReadValue(&ul));
    EXPECT_TRUE(file.ReadValue(&f) && file.ReadValue(&d));
    const int before = file.GetCount();
    EXPECT_TRUE(file.ReadValue(&ld));
    // The count must advance by the stored ten bytes, not by sizeof(long double), which can be
    // larger because of padding.
    EXPECT_EQ(file.GetCount() - before, 10);
    EXPECT_TRUE(file.ReadValue(&b) && file.ReadArray(three, 3));
    EXPECT_EQ(c, 'A');
    EXPECT_EQ(uc, 0xC8);
    EXPECT_EQ(s, -2);
    EXPECT_EQ(us, 0xBEEF);
    EXPECT_EQ(i, 258);
    EXPECT_EQ(ui, 0xDEADBEEFu);
    EXPECT_EQ(l, -3);
    EXPECT_EQ(ul, 0x01020304ul);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(d, -2.5);
    EXPECT_EQ(ld, 1.0L);
    EXPECT_TRUE(b);
    EXPECT_EQ(three[2], 256);
    EXPECT_FALSE(file.ReadValue(&b));  // the end of the file is a failure
}

TEST(ChFile, ExtendedPrecisionRoundTrips)
{
    // The values include some a double cannot hold: 1e-4940L would become 0 and 1e4000L infinity,
    // so storing through a double would be noticed.
    const long double values[] = {0.0L, -0.0L, 1.0L, -1.5L, 3.141592653589793238L, 1e-4940L,
                                  1e4000L, std::numeric_limits<long double>::infinity(),
                                  -std::numeric_limits<long double>::infinity()};
    const QString path = folder() + "extended.bin";
    {
        ChFile file;
        ASSERT_EQ(file.Create(nullptr, local(path).c_str()), 1);
        EXPECT_TRUE(file.WriteArray(values, 9));
        const long double nan = std::numeric_limits<long double>::quiet_NaN();
        EXPECT_TRUE(file.WriteValue(&nan));
    }
    ChFile file;
    ASSERT_EQ(file.OpenRead(nullptr, local(path).c_str()), 1);
    // Nine array elements and the NaN at ten bytes each make 100, so arrays are packed as tightly
    // as single values.
    EXPECT_EQ(file.GetSize(), 100);
    long double back[9];
    ASSERT_TRUE(file.ReadArray(back, 9));
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(back[k], values[k]) << k;
        // 0.0L and -0.0L compare equal, so the sign is checked separately.
        EXPECT_EQ(std::signbit(back[k]), std::signbit(values[k])) << k;
    }
    long double nan = 0;
    EXPECT_TRUE(file.ReadValue(&nan));
    // A NaN is unequal even to itself; that is why it is kept out of the array compared with
    // EXPECT_EQ.
    EXPECT_TRUE(std::isnan(nan));
}

TEST(ChFile, FailedWritesAndReadsAreFailures)
{
    const std::string path = local(folder() + "readonly.bin");
    testutil::writeFile(QString::fromStdString(path), "ab");
    ChFile file;
    ASSERT_EQ(file.OpenRead(nullptr, path.c_str()), 1);
    const int v = 1;
    EXPECT_FALSE(file.WriteValue(&v));
    EXPECT_FALSE(file.WriteArray(&v, 1));
    EXPECT_EQ(file.Write(&v, 4), 0);  // the count holds only bytes really moved
    int r = 0;
    EXPECT_FALSE(file.ReadValue(&r));  // two bytes cannot make an int
    // The failed read of an int from a two-byte file leaves the count at 0.
    EXPECT_EQ(file.GetCount(), 0);
    file.Close();
    EXPECT_FALSE(file.ReadValue(&r));  // closed
}

TEST(FileBufferkvr, LoadsTheBlockHoldingAnOffset)
{
    QByteArray data(25000, '\0');
    // The pattern's period of 251 does not divide the block size of 10000, so equal places in
    // different blocks hold different bytes. Offset 20050 holds 221, while place 50 of the first
    // block holds 50; serving the wrong block would show.
    for (int k = 0; k < data.size(); ++k)
        data[k] = static_cast<char>(k % 251);
    const QString path = folder() + "blocks.bin";
    testutil::writeFile(path, data);
    ChFile file;
    ASSERT_EQ(file.OpenRead(nullptr, local(path).c_str()), 1);
    // The cache reads through the ChFile it is attached to, so it is declared after the file and
    // destroyed before it.
    FileBufferkvr cache;
    ASSERT_TRUE(cache.Attach(&file, 10000));
    const char* p = cache.GetAt(20050);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, static_cast<char>(20050 % 251));
    // Blocks start at multiples of the size given to Attach: 20050 / 10000 is 2, hence 20000.
    EXPECT_EQ(cache.GetBlockOffset(), 20000);
    EXPECT_EQ(file.GetCount(), 25000);  // 5000 bytes read from 20000
    EXPECT_EQ(*cache.At(20060), static_cast<char>(20060 % 251));
    EXPECT_EQ(file.GetCount(), 25000);  // no read for a byte in the block
    EXPECT_EQ(*cache.At(5), static_cast<char>(5));
    EXPECT_EQ(cache.GetBlockOffset(), 0);
    // The last valid offset is 24999. One past it and a negative offset both give null.
    EXPECT_EQ(cache.At(25000), nullptr);
    EXPECT_EQ(cache.At(-1), nullptr);
}
