// RTF import: the body taken from a file, control words turned into markup, groups
// restored, malformed input refused without change.
#include "dokp_fixture.h"
#include "documents/rtffilekvr.h"

#include <QDir>
#include <clocale>
#include <QFile>
#include <gtest/gtest.h>
#include <string>

namespace {

const char* const Reset = "$s;$b;$Z;$jg;$i;$d10;$c1;$fa;$L0;$R0;";

// The markup of a body, without the leading reset.
std::string markupOf(const char* body)
{
    RTFFilekvr r;
    r.m_body = body;
    CString m;
    EXPECT_TRUE(r.ReadAsMarkup(m));
    std::string s(m.Ptr(), static_cast<size_t>(m.GetLength()));
    EXPECT_EQ(s.rfind(Reset, 0), 0u);
    return s.substr(std::string(Reset).size());
}

struct WordCase {
    const char* body;
    const char* markup;
};

class RtfControlWords : public ::testing::TestWithParam<WordCase> {};

TEST_P(RtfControlWords, BecomeMarkup)
{
    EXPECT_EQ(markupOf(GetParam().body), GetParam().markup);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RtfControlWords,
    ::testing::Values(
        WordCase{"\\li567 x", "$L99;x"}, WordCase{"\\li1134 x", "$L199;x"}, WordCase{"\\ri567 x", "$R99;x"},
        WordCase{"\\fs30\\fs21 x", "$d15;$d10;x"},  // 21 half points: size 10
        WordCase{"\\fs24 x", "$d12;x"}, WordCase{"\\f1 x", "$ft;x"}, WordCase{"\\f2 x", "$fc;x"},
        WordCase{"\\f3 x", "$fs;x"}, WordCase{"\\cf6 x", "$c6;x"}, WordCase{"\\b x\\b0 y", "$bs;xy"},
        WordCase{"\\i x", "$is;x"}, WordCase{"\\super x\\sub y", "$Za;x$Zp;y"}, WordCase{"\\qc x", "$jc;x"},
        WordCase{"\\qj x", "x"}, WordCase{"\\ql\\qr x", "$js;$jd;x"}, WordCase{"\\ul x\\ulnone y", "$ss;x$s;y"},
        WordCase{"a\\par b", "a\r\nb"}, WordCase{"a\\tab b", "a\tb"}, WordCase{"\\'e8abc", "\xe8" "abc"},
        WordCase{"5$", "5$$"}, WordCase{"a\\\\b", "a\\b"}, WordCase{"\\{x}y", " xy"},
        WordCase{"\\lang1033\\cgrid0 \\plain x", "x"},
        // The bytes no text may hold are dropped, written or escaped; the other control
        // characters are text (tab, line feed and carriage return written in the body are
        // not). A cut escape is no text.
        WordCase{"a\\'00b\\'02c\\'03\\'04\\'09d", "ab" "c\td"},
        WordCase{"a\\'0cb\\'0ac\\'08d\\'0be\\'0df", "a\fb\nc\bd\ve\rf"},
        WordCase{"a\fb\x02" "c\x03" "d\x04" "e\bf\vg\x01" "h", "a\fbcde\bf\vg\x01" "h"},
        WordCase{"x\\'4", "x"}, WordCase{"x\\'", "x"},
        WordCase{"x\\'zz", "x"}));

// One control word at a time, into a markup text and into a document, against the
// reader's state and a group stack the caller holds.
TEST(RtfImport, ControlWordsOneByOne)
{
    RTFFilekvr r;
    CStack<RTFFilekvr::fformatstatus> stack;
    struct Case {
        const char* word;
        const char* markup;
    };
    for (const Case c : {Case{"b", "$bs;"}, Case{"b", ""}, Case{"fs24", "$d12;"}, Case{"'24", "$$"},
                         Case{"'0c", "\f"}, Case{"'02", ""}, Case{"}", "$b;$d10;"}}) {
        SCOPED_TRACE(c.word);
        CString m;
        r.ControlWordMarkup(CString(c.word), m, stack);
        EXPECT_STREQ(m.c_str(), c.markup);
    }
    // A group saved on the stack is restored by its end.
    stack.Push(r.m_reader);
    CString m;
    r.ControlWordMarkup(CString("i"), m, stack);
    r.ControlWordMarkup(CString("}"), m, stack);
    EXPECT_STREQ(m.c_str(), "$is;$i;");
    EXPECT_EQ(stack.GetCount(), 0);

    // Into a document an escaped dollar stays a dollar of the text.
    auto d = fixedDocument();
    r.ControlWord(CString("'24"), *d, stack);
    d->Append("5");
    const std::string text(d->GetText().GetData(), static_cast<size_t>(d->GetText().GetLength()));
    EXPECT_NE(text.find("$5"), std::string::npos);
}

// A load starts from an empty body: a file that gives none leaves nothing of an earlier one.
TEST(RtfImport, ALoadThatFindsNoBodyLeavesItEmpty)
{
    const QString path = QDir(qEnvironmentVariable("TARVISK_HOME")).filePath("first.rtf");
    RTFFilekvr w;
    w.Write("earlier text");
    ASSERT_EQ(w.SaveAs(CString(path.toLocal8Bit().constData())), 1);
    RTFFilekvr r;
    ASSERT_TRUE(r.Load(CString(path.toLocal8Bit().constData())));
    EXPECT_GT(r.m_body.GetLength(), 0);
    EXPECT_FALSE(r.Load(CString("missing-file.rtf")));
    EXPECT_EQ(r.m_body.GetLength(), 0);
    CString m;
    r.ReadAsMarkup(m);
    EXPECT_STREQ(m.c_str(), Reset);
}

TEST(RtfImport, GroupsRestoreAndResets)
{
    EXPECT_EQ(markupOf("{\\i x}y"), "$is;x$i;y");
    EXPECT_EQ(markupOf("\\b\\cf3 x}y"), "$bs;$c3;x$b;$c1;y");
    EXPECT_EQ(markupOf("\\qc\\b x\\pard y"), "$jc;$bs;x$b;$jg;y");
    EXPECT_EQ(markupOf("{\\fs30 {\\cf2 x}y}z"), "$d15;$c2;x$c1;y$d10;z");
}

TEST(RtfImport, WritersBoldThenPlainRun)
{
    RTFFilekvr w;
    w.Write("|bs;Bold|bn;plain");
    CString text;
    w.GetText(text);
    RTFFilekvr r;
    ASSERT_TRUE(r.LoadText(text.Ptr(), text.GetLength()));
    CString m;
    r.ReadAsMarkup(m);
    const std::string s = m.c_str();
    // The body opens in the header's bold italic group; the first run's "\\pard" resets it.
    const size_t word = s.find("Bold");
    ASSERT_NE(word, std::string::npos);
    const size_t reset = s.rfind("$b;", word);
    ASSERT_NE(reset, std::string::npos);
    const size_t bold = s.find("$bs;", reset);
    EXPECT_LT(bold, word);
    const size_t off = s.find("$b;", word);
    EXPECT_LT(off, s.find("plain"));
    EXPECT_NE(off, std::string::npos);
}

// A control word is made of ASCII letters and digits, whatever the machine's character
// classes: in a single-byte locale an accented letter right after a word stays text.
TEST(RtfImport, AccentedTextAfterAWordStaysTextInASingleByteLocale)
{
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    if (!std::setlocale(LC_CTYPE, "en_US.iso885915"))
        GTEST_SKIP() << "no single-byte locale here";
    const std::string bold = markupOf("\\b\xe9t\xe9");
    const std::string size = markupOf("\\fs24\xe8 x");
    std::setlocale(LC_CTYPE, before.c_str());
    EXPECT_EQ(bold, "$bs;\xe9t\xe9");
    EXPECT_EQ(size, "$d12;\xe8 x");
}

TEST(RtfImport, MalformedIsRefusedAndChangesNothing)
{
    for (const char* bad : {"", "{\\rtf1 no plain}}", "\\plain no brace \\par }}", "\\plain {body without end",
                            "}}\\par \\plain {", "\\plain {\\par }}"}) {
        RTFFilekvr r;
        r.m_body = "kept";
        EXPECT_FALSE(r.LoadText(bad, static_cast<int>(std::string(bad).size()))) << bad;
        EXPECT_STREQ(r.m_body.c_str(), "kept") << bad;
    }
}

TEST(RtfImport, FileIntoDocumentAndMarkup)
{
    const QString path = QDir(qEnvironmentVariable("TARVISK_HOME")).filePath("in.rtf");
    RTFFilekvr w;
    w.Write("|bs;Ciao|bn; mondo\n");
    ASSERT_EQ(w.SaveAs(CString(path.toLocal8Bit().constData())), 1);
    CString markup;
    ASSERT_TRUE(Dokpkvr::RtfFileToMarkup(CString(path.toLocal8Bit().constData()), markup));
    EXPECT_NE(std::string(markup.c_str()).find("Ciao"), std::string::npos);
    auto d = fixedDocument();
    ASSERT_TRUE(d->ImportRtfFile(CString(path.toLocal8Bit().constData())));
    EXPECT_GE(d->GetPages(), 1);
    const std::string text(d->GetText().GetData(), static_cast<size_t>(d->GetText().GetLength()));
    EXPECT_NE(text.find("Ciao"), std::string::npos);
    EXPECT_NE(text.find(" mondo\n"), std::string::npos);

    // A page break the file carries, escaped or written, breaks the page; a cell end
    // does not reach the text.
    const QString breaks = QDir(qEnvironmentVariable("TARVISK_HOME")).filePath("pagine.rtf");
    QFile file(breaks);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\\rtf1\\ansi \\plain {uno\\'0cdue\x0ctre\\'02\x02\\par }}");
    file.close();
    auto paged = fixedDocument();
    ASSERT_TRUE(paged->ImportRtfFile(CString(breaks.toLocal8Bit().constData())));
    EXPECT_EQ(paged->GetPages(), 3);
    const std::string pagedText(paged->GetText().GetData(), static_cast<size_t>(paged->GetText().GetLength()));
    const std::string pages = "uno\fdue\ftre";  // the file's last text, without the cell ends
    ASSERT_GE(pagedText.size(), pages.size());
    EXPECT_EQ(pagedText.substr(pagedText.size() - pages.size()), pages);

    // A zero byte in the file's body is dropped alone: the text after it reaches the
    // markup and the document.
    const QString zero = QDir(qEnvironmentVariable("TARVISK_HOME")).filePath("zero.rtf");
    QFile zeroFile(zero);
    ASSERT_TRUE(zeroFile.open(QIODevice::WriteOnly));
    const char raw[] = "{\\rtf1\\ansi \\plain {first\0second \\b third\\par }}";
    zeroFile.write(raw, sizeof raw - 1);
    zeroFile.close();
    CString zeroMarkup;
    ASSERT_TRUE(Dokpkvr::RtfFileToMarkup(CString(zero.toLocal8Bit().constData()), zeroMarkup));
    EXPECT_EQ(std::string(zeroMarkup.Ptr(), static_cast<size_t>(zeroMarkup.GetLength())),
              std::string(Reset) + "firstsecond $bs;third");
    auto zeroDocument = fixedDocument();
    ASSERT_TRUE(zeroDocument->ImportRtfFile(CString(zero.toLocal8Bit().constData())));
    const std::string zeroText(zeroDocument->GetText().GetData(),
                               static_cast<size_t>(zeroDocument->GetText().GetLength()));
    EXPECT_NE(zeroText.find("firstsecond "), std::string::npos);
    EXPECT_NE(zeroText.find("third"), std::string::npos);

    auto untouched = fixedDocument();
    untouched->Append("before");
    const int length = untouched->GetText().GetLength();
    EXPECT_FALSE(untouched->ImportRtfFile(CString("missing-file.rtf")));
    EXPECT_EQ(untouched->GetText().GetLength(), length);
    CString none = "x";
    EXPECT_FALSE(Dokpkvr::RtfFileToMarkup(CString("missing-file.rtf"), none));
    EXPECT_STREQ(none.c_str(), "x");
}

} // namespace
