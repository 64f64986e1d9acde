// The document file: version 7 written, every version up to 7 read, damaged files refused.
#include "dokp_fixture.h"
#include "../messages.h"

#include "framework/hfile.h"
#include "geometry/newcbitmapkvr.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// ThreadSanitizer cannot follow a fork from this process.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define DOKP_FILE_NO_FORK 1
#endif
#endif

namespace {

using Bytes = std::vector<unsigned char>;

std::string home(const char* name)
{
    return QDir(qEnvironmentVariable("TARVISK_HOME")).filePath(name).toStdString();
}

Bytes readAll(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    f.open(QIODevice::ReadOnly);
    const QByteArray a = f.readAll();
    return Bytes(a.begin(), a.end());
}

void writeAll(const std::string& path, const Bytes& bytes)
{
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

// A hand-written file of an old version: the items in order, little-endian.
struct FileBytes {
    Bytes b;
    void u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    void u8(unsigned char v) { b.push_back(v); }
    void buffer(const std::string& s)
    {
        u32(static_cast<uint32_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
    void state()
    {
        u8(1);  // bold
        u8(0);
        u8(0);
        for (uint32_t v : {1u, 1u, 2u, 12u, 1u, 1u})
            u32(v);
        for (int i = 0; i < 10; ++i)
            u32(0);
    }
    void geometry(uint32_t width)
    {
        for (uint32_t v : {width, 2970u, 100u, 100u, 200u, 200u, 50u, 0u, 0u, 150u, width - 100, width - 100, 150u, 200u, 2770u})
            u32(v);
    }
    // A page record; its 20 spare bytes (after the ten tabs) start at `spare` and count up.
    void record(uint32_t start, unsigned char spare = 0)
    {
        u8(1);
        u8(0);
        u8(9);
        for (int i = 0; i < 2; ++i) {
            u8(150);
            u8(0);
        }
        u32(start);
        for (int i = 0; i < 20; ++i)
            u8(0);
        for (int i = 0; i < 20; ++i)
            u8(spare ? static_cast<unsigned char>(spare + i) : 0);
        u32(0xFFFFFFFFu);
    }
};

FileBytes oldFile(int version)
{
    FileBytes f;
    f.u32(179432);
    f.u32(static_cast<uint32_t>(version));
    if (version >= 5) {
        f.u32(77);
        f.u8(1);
    }
    f.u32(1);
    f.u32(1);
    f.state();
    if (version >= 2)
        f.geometry(1800);
    f.buffer("Hello");
    f.buffer("");
    f.buffer("");
    if (version >= 6) {
        f.u32(50);
        f.u32(60);
    }
    if (version >= 7)
        f.u8(0);
    f.u32(0);  // images
    f.u32(1);  // pages
    f.record(0);
    if (version >= 3) {
        f.u32(1);
        f.u32(9);
        f.u32(1);
    }
    f.buffer("IDX");
    f.u32(1);
    f.record(0);
    f.u8(0);
    return f;
}

TEST(DokpFile, SaveAndLoadKeepTheDocument)
{
    const std::string dir = qEnvironmentVariable("TARVISK_HOME").toStdString();
    QImage image(16, 16, QImage::Format_RGB888);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(QString::fromStdString(dir + "/img.bmp")));
    auto d = fixedDocument();
    d->Append("$bs;Title\n$b;Text with a $!P; field\f");
    d->AncoraIndice(1, 3, "Anchor\n");
    ASSERT_TRUE(d->AddImage(10, 10, 100, 100, 0, (dir + "/img.bmp").c_str()));
    ASSERT_TRUE(d->SetBackground(CString((dir + "/img.bmp").c_str())));
    d->m_nUserValue = 1234;
    d->m_bReserved = 1;
    d->m_nHeaderHeight = 70;
    d->EnsurePaginated();
    ASSERT_TRUE(d->SaveFile(CString(home("doc.dkp").c_str())));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(home("doc.dkp.tmp~"))));

    auto e = fixedDocument();
    ASSERT_TRUE(e->LoadFile(CString(home("doc.dkp").c_str())));
    EXPECT_EQ(bytesOf(e->GetText()), bytesOf(d->GetText()));
    EXPECT_EQ(bytesOf(e->GetIndexText()), bytesOf(d->GetIndexText()));
    EXPECT_EQ(e->GetPages(), d->GetPages());
    ASSERT_EQ(e->GetPageRecords().GetCount(), d->GetPageRecords().GetCount());
    for (int i = 0; i < d->GetPageRecords().GetCount(); ++i)
        EXPECT_TRUE(e->GetPageRecords()[i] == d->GetPageRecords()[i]);
    EXPECT_EQ(e->GetLinkPage(3), 2);
    EXPECT_EQ(e->GetImageCount(), 1);
    EXPECT_EQ(std::string(e->GetImageName(0).c_str()), dir + "/img.bmp");
    EXPECT_TRUE(e->HasBackground());
    EXPECT_EQ(e->GetBackground().GetWidth(), 16);
    EXPECT_EQ(e->m_nUserValue, 1234u);
    EXPECT_EQ(e->m_nHeaderHeight, 70);
    EXPECT_EQ(e->GetFormatVersion(), 7);
    EXPECT_TRUE(e->GetState() == d->GetState());

    // Saved again, the bytes are the same.
    ASSERT_TRUE(e->SaveFile(CString(home("doc2.dkp").c_str())));
    EXPECT_EQ(readAll(home("doc.dkp")), readAll(home("doc2.dkp")));
}

TEST(DokpFile, SpareBytesOfThePageRecordsAreStoredAsRead)
{
    // A file of this version whose page records (two of the text, one of the index) carry
    // spare bytes that another writer filled.
    FileBytes f;
    f.u32(179432);
    f.u32(7);
    f.u32(5);
    f.u8(0);
    f.u32(2);
    f.u32(1);
    f.state();
    f.geometry(2100);
    f.buffer("uno\x0c" "due");
    f.buffer("");
    f.buffer("");
    f.u32(80);
    f.u32(80);
    f.u8(0);   // no background
    f.u32(0);  // images
    f.u32(2);
    f.record(0, 0x10);
    f.record(4, 0xE0);  // bytes up to 0xF3: the high ones too
    f.u32(0);           // links
    f.buffer("IDX");
    f.u32(1);
    f.record(0, 0x81);
    f.u8(1);
    writeAll(home("spare.dkp"), f.b);

    auto d = fixedDocument();
    ASSERT_TRUE(d->LoadFile(CString(home("spare.dkp").c_str())));
    ASSERT_EQ(d->GetPageRecords().GetCount(), 2);
    EXPECT_EQ(d->GetPageRecords()[1].abSpare[0], 0xE0);
    EXPECT_EQ(d->GetPageRecords()[1].abSpare[19], 0xF3);
    ASSERT_TRUE(d->SaveFile(CString(home("spare2.dkp").c_str())));
    EXPECT_EQ(readAll(home("spare2.dkp")), f.b);

    // A page record the engine makes has zeros there.
    auto e = fixedDocument();
    e->Append("a\fb");
    e->EnsurePaginated();
    for (int i = 0; i < e->GetPageRecords().GetCount(); ++i)
        for (unsigned char c : e->GetPageRecords()[i].abSpare)
            EXPECT_EQ(c, 0);
}

TEST(DokpFile, AnEmptyDocumentWritesZeroCounts)
{
    Dokpkvr d;
    ASSERT_TRUE(d.SaveFile(CString(home("empty.dkp").c_str())));
    const Bytes b = readAll(home("empty.dkp"));
    // magic, version, user, reserved, pages, index pages, state, geometry, 3 buffers,
    // 2 heights, background flag, images, pages, links, index buffer, index pages, logos.
    EXPECT_EQ(b.size(), 4u + 4 + 4 + 1 + 4 + 4 + 67 + 60 + 12 + 8 + 1 + 4 + 4 + 4 + 4 + 4 + 1);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 8), (Bytes{0xE8, 0xBC, 0x02, 0, 7, 0, 0, 0}));
}

// Version 0 (no version of its own) reads as the oldest layout, that of version 1.
TEST(DokpFile, OldVersionsLoadWhatTheyHold)
{
    QImage image(16, 16, QImage::Format_RGB888);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(QString::fromStdString(home("back.bmp"))));
    for (int version = 0; version <= 7; ++version) {
        SCOPED_TRACE(version);
        writeAll(home("old.dkp"), oldFile(version).b);
        auto d = fixedDocument();
        ASSERT_TRUE(d->SetBackground(CString(home("back.bmp").c_str())));
        d->m_nHeaderHeight = 11;
        d->m_nFooterHeight = 22;
        d->m_nUserValue = 5;
        d->m_page.nWidth = 2000;
        ASSERT_TRUE(d->LoadFile(CString(home("old.dkp").c_str())));
        EXPECT_EQ(std::string(d->GetText().GetData(), 5), "Hello");
        EXPECT_EQ(std::string(d->GetIndexText().GetData(), 3), "IDX");
        EXPECT_EQ(d->m_nUserValue, version >= 5 ? 77u : 0u);
        EXPECT_EQ(d->m_page.nWidth, version >= 2 ? 1800 : 2000);
        EXPECT_EQ(d->m_nHeaderHeight, version >= 6 ? 50 : 11);
        EXPECT_EQ(d->m_nFooterHeight, version >= 6 ? 60 : 22);
        EXPECT_EQ(d->HasBackground(), version < 7);  // version 7 says it has none
        EXPECT_EQ(d->GetLinks().GetCount(), version >= 3 ? 1 : 0);
        EXPECT_EQ(d->GetFormatVersion(), version);
        EXPECT_TRUE(d->GetState().bBold);
    }
}

TEST(DokpFile, NewerVersionsAndForeignFilesAreRefused)
{
    MessageCapture capture;
    FileBytes f = oldFile(7);
    f.b[4] = 8;
    writeAll(home("new.dkp"), f.b);
    auto d = fixedDocument();
    d->Append("kept");
    EXPECT_FALSE(d->LoadFile(CString(home("new.dkp").c_str())));
    writeAll(home("foreign.dkp"), Bytes{1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_FALSE(d->LoadFile(CString(home("foreign.dkp").c_str())));
    const auto texts = capture.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Il file è stato realizzato con una versione successiva del programma (8), non è possibile aprirlo!");
    EXPECT_EQ(texts[1], "Il file indicato NON è un documento di tipo Dokpkvr!");
    EXPECT_EQ(std::string(d->GetText().GetData(), 4), "kept");
    EXPECT_FALSE(d->LoadFile(CString("")));
    EXPECT_FALSE(d->SaveFile(CString("")));
}

TEST(DokpFile, TruncatedAndInconsistentFilesLeaveTheDocumentAlone)
{
    MessageCapture capture;
    const Bytes whole = oldFile(7).b;
    auto d = fixedDocument();
    d->Append("kept");
    d->EnsurePaginated();
    for (size_t cut = 8; cut < whole.size(); ++cut) {
        writeAll(home("cut.dkp"), Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
        ASSERT_FALSE(d->LoadFile(CString(home("cut.dkp").c_str()))) << cut;
    }
    // A page that starts past the end of the text, and a huge image count.
    FileBytes pastEnd;
    pastEnd.b = whole;
    // The first page record's start position lies 5 + 4 bytes into the record.
    const size_t firstRecord = 4 + 4 + 4 + 1 + 4 + 4 + 67 + 60 + 9 + 4 + 4 + 8 + 1 + 4 + 4;
    pastEnd.b[firstRecord + 7] = 99;
    writeAll(home("bad.dkp"), pastEnd.b);
    EXPECT_FALSE(d->LoadFile(CString(home("bad.dkp").c_str())));
    Bytes images = whole;
    images[firstRecord - 8] = 0xFF;
    images[firstRecord - 7] = 0xFF;
    images[firstRecord - 6] = 0xFF;
    writeAll(home("images.dkp"), images);
    EXPECT_FALSE(d->LoadFile(CString(home("images.dkp").c_str())));
    EXPECT_EQ(std::string(d->GetText().GetData(), 4), "kept");
    EXPECT_EQ(d->GetPages(), 1);
    // The same file unharmed loads.
    writeAll(home("good.dkp"), whole);
    EXPECT_TRUE(d->LoadFile(CString(home("good.dkp").c_str())));
}

// The lengths of a page, and the header and footer heights that are placed from them, lie
// within 10 m either way: a file with a longer one is refused as a damaged file and the
// open document stays as it was; one of exactly 10 m loads and is drawn.
TEST(DokpFile, PageLengthsAndBandHeightsBeyondTenMetresAreRefused)
{
    // Offsets in a version 7 file: the geometry after magic, version, user value, flag,
    // the two page counts and the 67 bytes of the text state; the heights after the
    // geometry and the three texts ("Hello" and two empty ones).
    const size_t geometry = 4 + 4 + 4 + 1 + 4 + 4 + 67;
    const size_t header = geometry + 60 + (4 + 5) + 4 + 4;
    struct Case {
        const char* what;
        size_t offset;
        int32_t value;
        bool loads;
    };
    const Case cases[] = {
        {"a header of 10 m", header, 100000, true},
        {"a header beyond 10 m", header, 100001, false},
        {"a header of the largest int", header, INT32_MAX, false},
        {"a footer of -10 m", header + 4, -100000, true},
        {"a footer beyond -10 m", header + 4, -100001, false},
        {"a footer of the smallest int", header + 4, INT32_MIN, false},
        {"a page 10 m wide", geometry, 100000, true},
        {"a page wider than 10 m", geometry, 100001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = oldFile(7).b;
        for (int i = 0; i < 4; ++i)
            b[c.offset + static_cast<size_t>(i)] = static_cast<unsigned char>(static_cast<uint32_t>(c.value) >> (8 * i));
        writeAll(home("lengths.dkp"), b);
        auto d = fixedDocument();
        d->Append("kept");
        MessageCapture capture;
        EXPECT_EQ(d->LoadFile(CString(home("lengths.dkp").c_str())), c.loads);
        if (c.loads) {
            EXPECT_EQ(capture.texts(), std::vector<std::string>{});
            EXPECT_EQ(std::string(d->GetText().GetData(), 5), "Hello");
            FixedMetricCanvas dc;
            EXPECT_TRUE(d->DrawPage(dc, 1));
        } else {
            EXPECT_EQ(capture.texts(), std::vector<std::string>{"Il file indicato è danneggiato o incompleto!"});
            EXPECT_EQ(std::string(d->GetText().GetData(), d->GetText().GetLength()), "kept");
            EXPECT_EQ(d->m_nHeaderHeight, 80);
            EXPECT_EQ(d->m_nFooterHeight, 80);
        }
    }
}

// A document file and a markup text file are opened for reading and writing: a name that
// cannot be opened so (a folder; a file without write permission, where the user's
// rights apply) is a file that cannot be opened: false, no message, the document as it was.
TEST(DokpFile, FilesThatCannotBeOpenedForWritingAreNotOpened)
{
    for (const char* name : {"sola-lettura.dkp", "sola-lettura.txt"})
        QFile::remove(QString::fromStdString(home(name)));
    Dokpkvr source;
    source.Append("dal file");
    ASSERT_TRUE(source.SaveFile(CString(home("sola-lettura.dkp").c_str())));
    writeAll(home("sola-lettura.txt"), Bytes{'t', 'e', 's', 't', 'o'});
    ASSERT_TRUE(QDir(qEnvironmentVariable("TARVISK_HOME")).mkpath("cartella.dkp"));
    for (const char* name : {"sola-lettura.dkp", "sola-lettura.txt"})
        ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(home(name)), QFile::ReadOwner | QFile::ReadUser));
    // With the rights to write any file (a privileged user), a read-only file opens.
    const bool privileged = ::access(home("sola-lettura.dkp").c_str(), W_OK) == 0;
    struct Case {
        const char* name;
        bool document;  // loaded as a document, else appended as a markup text
        bool readOnlyFile;
    };
    const Case cases[] = {
        {"cartella.dkp", true, false},
        {"cartella.dkp", false, false},
        {"sola-lettura.dkp", true, true},
        {"sola-lettura.txt", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.document ? " loaded" : " appended"));
        if (c.readOnlyFile && privileged)
            continue;
        auto d = fixedDocument();
        d->Append("kept");
        MessageCapture capture;
        const CString file(home(c.name).c_str());
        EXPECT_FALSE(c.document ? d->LoadFile(file) : d->AppendTextFile(file));
        EXPECT_EQ(capture.texts(), std::vector<std::string>{});
        EXPECT_EQ(std::string(d->GetText().GetData(), d->GetText().GetLength()), "kept");
    }
}

} // namespace

namespace {

TEST(DokpFile, AFailedWriteIsReported)
{
    Dokpkvr d;
    d.Append("text");
    ASSERT_TRUE(d.SaveFile(CString(home("ro.dkp").c_str())));
    ChFile readOnly;
    ASSERT_TRUE(readOnly.OpenRead(nullptr, home("ro.dkp").c_str()));
    EXPECT_FALSE(d.Save(&readOnly));
    EXPECT_FALSE(d.SaveFile(CString(home("missing/folder/x.dkp").c_str())));
}

TEST(DokpFile, ABusyDocumentRefusesFilesPagesAndPrinting)
{
    // The progress dialog dispatches window messages while pagination runs: whatever they
    // ask of the document is refused until the pass ends.
    struct Reentrant : DokpProgress {
        Dokpkvr* doc = nullptr;
        std::vector<bool> results;
        void Open(const char*) override {}
        bool SetProgress(int, int) override
        {
            FixedMetricCanvas dc;
            results.push_back(doc->Save(nullptr));
            results.push_back(doc->SaveFile(CString(home("busy.dkp").c_str())));
            results.push_back(doc->LoadFile(CString(home("busy.dkp").c_str())));
            results.push_back(doc->Repaginate());
            results.push_back(doc->DrawPage(dc, 1));
            results.push_back(doc->PrintPage(1, false));
            return true;
        }
        void Close() override {}
    } progress;
    auto d = fixedDocument();
    progress.doc = d.get();
    d->m_bShowProgress = 1;
    d->SetProgress(&progress);
    d->Append("a\fb");
    d->EnsurePaginated();
    ASSERT_FALSE(progress.results.empty());
    for (bool result : progress.results)
        EXPECT_FALSE(result);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(home("busy.dkp"))));
    EXPECT_EQ(d->GetPages(), 2);
}

TEST(DokpFile, SaveTextWritesTheTextWholeOrLeavesTheOldFile)
{
    // The text block: its length as int32, then its bytes.
    const QString folder = QString::fromStdString(home("salvatesto"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const std::string path = QDir(folder).filePath("testo.bin").toStdString();
    Dokpkvr small;
    small.AppendRaw("vecchio");
    ASSERT_TRUE(small.SaveText(CString(path.c_str())));
    const Bytes old = readAll(path);
    FileBytes want;
    want.buffer(std::string(small.GetText().GetData(),
                            static_cast<size_t>(small.GetText().GetLength())));
    EXPECT_EQ(old, want.b);
    EXPECT_FALSE(small.SaveText(CString(home("missing/folder/t.bin").c_str())));
#ifdef DOKP_FILE_NO_FORK
    GTEST_SKIP() << "the full disk is made in a child process, which ThreadSanitizer cannot follow";
#else
    // A full disk, made by a file-size cap in a child process: SaveText fails and the old
    // file stays as it was, with no temporary file left beside it.
    Dokpkvr big;
    big.AppendRaw(std::string(20000, 'x').c_str());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit cap{};
        getrlimit(RLIMIT_FSIZE, &cap);
        cap.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &cap);
        _exit(big.SaveText(CString(path.c_str())) ? 10 : 20);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 20);  // false
    EXPECT_EQ(readAll(path), old);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"testo.bin"});
    // Without the cap the same text replaces the file.
    ASSERT_TRUE(big.SaveText(CString(path.c_str())));
    EXPECT_EQ(readAll(path).size(), 4u + static_cast<size_t>(big.GetText().GetLength()));
#endif
}

} // namespace
