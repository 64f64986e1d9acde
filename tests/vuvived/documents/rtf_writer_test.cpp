// The RTF writer: header, escapes, format changes, tables, files; its output read back by
// an independent RTF reader (unrtf).
#include "documents/rtffilekvr.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <csignal>
#include <string>
#include <sys/resource.h>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
// Set only under Clang's ThreadSanitizer. The outer test for __has_feature stands in an #if of its
// own, since a preprocessor that lacks it cannot parse the call.
#define RTF_NO_CHILD_PROCESSES 1
#endif
#endif

namespace {

// Copied by length, not as a C string, so a zero byte in the body would show up in a comparison
// instead of ending it.
std::string body(const RTFFilekvr& r)
{
    return std::string(r.m_body.Ptr(), static_cast<size_t>(r.m_body.GetLength()));
}

std::string homePath(const char* name)
{
    return QDir(qEnvironmentVariable("TARVISK_HOME")).filePath(name).toStdString();
}

// The header ends by opening a group that the body is written into. Of the trailer's two closing
// braces the first ends that group and the second ends the "{\\rtf1" one.
TEST(RtfWriter, HeaderHoldsOperatorGeometryAndOpenGroup)
{
    RTFFilekvr r;
    const std::string h(r.m_header.Ptr(), static_cast<size_t>(r.m_header.GetLength()));
    // A search from position 0 backwards can match only at the start, so this is a prefix test.
    EXPECT_EQ(h.rfind("{\\rtf1\\ansi\\ansicpg1252\\uc1 \\deff1\\deflang1033\\deflangfe1040{\\fonttbl", 0), 0u);
    EXPECT_NE(h.find("{\\operator Tarvisk}{\\creatim"), std::string::npos);
    EXPECT_NE(h.find("\\gutter0\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1417\\margb1134 \\deftab709"),
              std::string::npos);
    EXPECT_NE(h.find("\\red192\\green192\\blue192;}{\\stylesheet"), std::string::npos);
    const std::string tail = "\\pard\\plain \\qj\\nowidctlpar\\widctlpar\\adjustright \\f1\\fs20\\lang1040\\cgrid {"
                             "\\b\\i\\fs16\\cf2 ";
    ASSERT_GE(h.size(), tail.size());
    EXPECT_EQ(h.substr(h.size() - tail.size()), tail);
    EXPECT_STREQ(r.m_trailer.c_str(), "\\par }}");
    // The gutter is a plain field: a new value reaches the header text only when BuildHeader runs
    // again.
    r.m_nGutter = 283;
    r.BuildHeader();
    EXPECT_NE(std::string(r.m_header.c_str()).find("\\gutter283\\paperw"), std::string::npos);
}

TEST(RtfWriter, EscapesCharacters)
{
    RTFFilekvr r;
    // Braces become hex escapes (\'7b, \'7d), the backslash is doubled, tab, line feed and form
    // feed become control words, and the byte 1 leaves nothing behind.
    r.Write("a{b}c\\d\xe8\tx\ny\x0c\x01z");
    const std::string b = body(r);
    EXPECT_NE(b.find("a\\'7bb\\'7dc\\\\d\\'e8\\tab x\\par y\\page z"), std::string::npos) << b;
}

TEST(RtfWriter, FirstRunEndsTheHeadersBoldItalicGroup)
{
    // Without any code the first run still resets the format the header left open.
    RTFFilekvr r;
    r.Write("plain");
    EXPECT_EQ(body(r), "\r\n\\plain \\pard \\nowidctlpar\\widctlpar\\sadjustright plain");
    // The format is already written and has not changed, so the second call adds its text alone.
    r.Write("more");
    EXPECT_EQ(body(r), "\r\n\\plain \\pard \\nowidctlpar\\widctlpar\\sadjustright plainmore");
}

TEST(RtfWriter, CodesChangeTheFormatOnlyWhenItChanges)
{
    RTFFilekvr r;
    // Both codes wait until there is text to write, then go out together. Size 10 is written in
    // half points, as \fs20.
    r.Write("|bs;|d10;Word");
    EXPECT_EQ(body(r), "\r\n\\plain \\pard \\b\\fs20 \\nowidctlpar\\widctlpar\\sadjustright Word");
    // Emptying the body does not touch the format the writer remembers, so the repeated bold code
    // below writes no control word.
    r.m_body = CString();
    r.Write("|bs;same");
    EXPECT_EQ(body(r), "same");
    // After \plain the whole format is written again: \fs20 returns though no size code was given,
    // and bold goes off just by being left out. The "}{" closes one group and opens another, so
    // the trailer's braces still match.
    r.Write("|bn;|c6;|zA;|Ft;x");
    EXPECT_EQ(body(r), "same\r\n\\plain \\pard }{\\f0\\lang1033\\super\\cgrid0 \\fs20 \\cf6 "
                       "\\nowidctlpar\\widctlpar\\sadjustright x");
    // An empty argument restores the previous written value.
    r.m_body = CString();
    // The last write turned bold off and changed the colour from 1 to 6 and the font to \f0. The
    // empty codes go back one step, to bold 1, colour 1 and font 1.
    r.Write("|b;|c;|d;|z;|f;y");
    EXPECT_EQ(r.m_current.bBold, 1);
    EXPECT_EQ(r.m_current.nColour, 1);
    EXPECT_EQ(r.m_current.nFont, 1);
}

TEST(RtfWriter, BarsAndUnknownCodes)
{
    RTFFilekvr r;
    // A doubled bar stands for one bar of text, and a single bar at the very end is dropped.
    r.Write("a||b|");
    EXPECT_NE(body(r).find("a|b"), std::string::npos);
    EXPECT_EQ(body(r).back(), 'b');
    r.m_body = CString();
    r.Write("|xq");  // not a code: "|x" dropped, the format is flushed, "q" written
    EXPECT_EQ(body(r).back(), 'q');
    EXPECT_EQ(body(r).find("|"), std::string::npos);
}

TEST(RtfWriter, LongRunsAreBrokenEveryHundredCharacters)
{
    RTFFilekvr r;
    r.Write(std::string(250, 'a').c_str());
    const std::string b = body(r);
    // 13 is the length of "sadjustright ", so start is the first character of the run. The first
    // break sits at 100 and takes two characters, which puts the second at 102 + 100 = 202.
    const size_t start = b.find("sadjustright ") + 13;
    EXPECT_EQ(b.substr(start + 100, 2), "\r\n");
    EXPECT_EQ(b.substr(start + 202, 2), "\r\n");
}

TEST(RtfWriter, TableRowDefinitionAndCells)
{
    RTFFilekvr r;
    CArray<int> none;
    // With no column widths there is no row to define: the call is refused and no table is opened.
    EXPECT_FALSE(r.StartTable(22, none));
    EXPECT_FALSE(r.InTable());
    // The 2 is the number of widths that follow. \cellx takes right edges, not widths, so they add
    // up: 1000, then 1000 + 2000 = 3000.
    ASSERT_TRUE(r.StartTable(22, 2, 1000, 2000));
    r.Cell("%s", "A");
    r.Cell("%d%%", 5);
    const std::string b = body(r);
    EXPECT_EQ(b.rfind("\\trowd \\trgaph22\\trleft70\r\n\\cellx1000\r\n"
                      "\\cellx3000\\nowidctlpar\\widctlpar\\intbl\\adjustright\r\n{",
                      0),
              0u)
        << b;
    EXPECT_NE(b.find("A\\cell }{"), std::string::npos);
    // The second cell is the last of the row, so Cell itself writes \row; EndTable has not been
    // called yet.
    EXPECT_NE(b.find("5%\\cell }\\nowidctlpar\\widctlpar\\intbl\\adjustright {\\row }\r\n"), std::string::npos);
    r.EndTable();
    EXPECT_FALSE(r.InTable());
}

TEST(RtfWriter, CombinesBodies)
{
    RTFFilekvr a, b;
    a.Write("one");
    b.Write("two");
    // The sum keeps the order of its operands, while Prepend below puts the other body in front of
    // the writer's own.
    RTFFilekvr c = a + b;
    EXPECT_NE(body(c).find("one"), std::string::npos);
    EXPECT_LT(body(c).find("one"), body(c).find("two"));
    a.Prepend(b);
    EXPECT_LT(body(a).find("two"), body(a).find("one"));
    CString text;
    EXPECT_TRUE(a.GetText(text));
    EXPECT_EQ(std::string(text.c_str()).substr(text.GetLength() - 7), "\\par }}");
}

TEST(RtfWriter, StreamsToAFileAndCloses)
{
    const std::string path = homePath("stream.rtf");
    {
        RTFFilekvr r;
        ASSERT_TRUE(r.Open(CString(path.c_str())));
        // Bold flips on each line, so every pass writes a format change as well as text.
        for (int i = 0; i < 200; ++i)
            r.Printf("|b%c;line %d\n", i % 2 ? 's' : 'n', i);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));  // written under a temporary name
        EXPECT_EQ(r.Close(), 1);
        // The first Close ended the stream, so a second one has nothing to finish and returns 0.
        EXPECT_EQ(r.Close(), 0);
    }
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    EXPECT_TRUE(all.startsWith("{\\rtf1"));
    EXPECT_TRUE(all.endsWith("\\par }}"));
    EXPECT_TRUE(all.contains("line 199"));
    // Text streamed in many pieces still carries a single header.
    EXPECT_EQ(all.count("{\\rtf1"), 1);
}

// Header, body and trailer written one by one to a file the caller holds make the text
// GetText gives; an empty body writes nothing and says so.
TEST(RtfWriter, WritesItsPartsToAGivenFile)
{
    for (const char* text : {"", "|bs;bold{x}\n"}) {
        SCOPED_TRACE(text);
        RTFFilekvr r;
        r.Write(text);
        const std::string path = homePath("parts.rtf");
        {
            // The block ends the ChFile's life before QFile reads the same path.
            ChFile file;
            ASSERT_TRUE(file.Create(nullptr, path.c_str()));
            EXPECT_TRUE(r.WriteHeader(file));
            EXPECT_EQ(r.WriteBody(file), *text != 0);
            EXPECT_TRUE(r.WriteTrailer(file));
        }
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        CString whole;
        r.GetText(whole);
        EXPECT_EQ(f.readAll().toStdString(), std::string(whole.Ptr(), static_cast<size_t>(whole.GetLength())));
    }
}

TEST(RtfWriter, AFileThatCannotBeWrittenWholeIsNoSuccess)
{
    // A file size limit below the header's length makes the writes fail as a full disk does.
    const std::string path = homePath("full.rtf");
    const std::string streamed = homePath("fullstream.rtf");
    RTFFilekvr r;
    r.Write("text");
    RTFFilekvr s;
    // Opened before the limit is set, so for this writer it is the writing that fails and not the
    // opening.
    ASSERT_TRUE(s.Open(CString(streamed.c_str())));
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the
    // writer can report.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered, because an unprivileged process could not raise the hard one
    // again.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int saved = r.SaveAs(CString(path.c_str()));
    s.Write(std::string(5000, 'x').c_str());
    const int closed = s.Close();
    // Limit and handler are put back before the checks, so that a failure report is not held to
    // 1000 bytes.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(closed, 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(streamed)));
    EXPECT_EQ(r.SaveAs(CString("/nonexistent-folder/x.rtf")), 0);
}

TEST(RtfWriter, ReadsBackWithUnrtf)
{
#ifdef RTF_NO_CHILD_PROCESSES
    GTEST_SKIP() << "unrtf runs in a build without ThreadSanitizer";
#else
    const std::string path = homePath("read.rtf");
    RTFFilekvr r;
    // Braces, backslash and accented letter each need an escape, so reading them back tests the
    // escapes against another parser.
    r.Write("|bs;Titolo|bn;\nPrezzo {100} \\ caff\xe8\n");
    r.StartTable(22, 2, 1000, 2000);
    r.Cell("%s", "Cella1");
    r.Cell("%s", "Cella2");
    r.EndTable();
    r.Write("Fine");
    ASSERT_EQ(r.SaveAs(CString(path.c_str())), 1);
    QProcess p;
    p.start("unrtf", {"--text", QString::fromStdString(path)});
    // Waiting for the start separately tells a missing program from one that runs and fails.
    ASSERT_TRUE(p.waitForStarted(10000)) << "unrtf is missing (scripts/install-deps.sh installs it)";
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    // unrtf prints the information group first, then a rule, then the text (code page 1252).
    const QString all = QString::fromLatin1(p.readAllStandardOutput());
    const qsizetype rule = all.indexOf("-----------------\n");
    ASSERT_GE(rule, 0) << all.toStdString();
    // Cutting at the rule keeps words of the information group from satisfying the searches below.
    const QString text = all.mid(rule);
    for (const char* want : {"Titolo", "Prezzo {100} \\ caff\u00e8", "Cella1\tCella2", "Fine"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("TITOLO"));
#endif
}

} // namespace
