// The markup compiler, appends, images, text files, links and zoom of the document engine.
#include "dokp_fixture.h"
#include "../messages.h"

#include "framework/hfile.h"
#include "geometry/newcbitmapkvr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<unsigned char>;

// Each call builds a new document, so no state from one markup string leaks into the next. The
// result is the raw command bytes mixed with the text, not displayed text.
Bytes compile(const char* markup)
{
    Dokpkvr d;
    d.Append(markup);
    return bytesOf(d.GetText());
}

// One row of the table below: the markup as typed and the exact bytes it must give. An empty list
// means that nothing at all is written.
struct MarkupCase {
    const char* markup;
    Bytes compiled;
};

class Markup : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(Markup, CompilesToTheBytes)
{
    // The capture must exist before compile runs, because a box would be raised during the append.
    // None is expected here, not even for markup that ends before its ';', such as "ab$b" or
    // "$d12".
    MessageCapture capture;
    EXPECT_EQ(compile(GetParam().markup), GetParam().compiled) << GetParam().markup;
    EXPECT_TRUE(capture.messages().empty());
}

// Commands become a lead byte, a code and operands. An operand of one byte wraps, so $d300; stores
// 300 - 256 = 44, while $T250; uses two bytes, 0 and 250. An unknown letter loses only its '$'
// ("$x;" leaves "x;"), but a known command with an unknown operand, such as "$jq;", vanishes
// whole. A '$' as the last character stays as text.
INSTANTIATE_TEST_SUITE_P(
    Dokp, Markup,
    ::testing::Values(MarkupCase{"A$$B", {'A', '$', 'B'}}, MarkupCase{"A$", {'A', '$'}},
                      MarkupCase{"$bs;x", {0, 1, 2, 'x'}}, MarkupCase{"$bx;", {0, 1, 1}},
                      MarkupCase{"$BS;", {0, 1, 2}}, MarkupCase{"$is;$i;", {0, 2, 2, 0, 2, 1}},
                      MarkupCase{"$ss;", {0, 3, 2}}, MarkupCase{"$x;", {'x', ';'}}, MarkupCase{"$jq;", {}},
                      MarkupCase{"$d;", {0, 8, 10}}, MarkupCase{"$d12;", {0, 8, 12}}, MarkupCase{"$d300;", {0, 8, 44}},
                      MarkupCase{"$c;", {0, 5, 1}}, MarkupCase{"$R;", {0, 10, 2, 98}}, MarkupCase{"$L;", {0, 9, 0, 10}},
                      MarkupCase{"$A;", {0, 31, 0, 0}}, MarkupCase{"$T;", {0, 34}},
                      MarkupCase{"$T250;", {0, 33, 0, 250}}, MarkupCase{"$!P;", {4, 1}},
                      MarkupCase{"$!K7;", {4, 3, 0, 7}}, MarkupCase{"$!K;", {}},
                      MarkupCase{"$Za;$Zp;$Z;", {0, 4, 2, 0, 4, 3, 0, 4, 1}},
                      MarkupCase{"$ft;$fc;$f;", {0, 7, 2, 0, 7, 4, 0, 7, 1}},
                      MarkupCase{"$jg;$jd;", {0, 6, 4, 0, 6, 2}}, MarkupCase{"$Ht;$H;", {0, 11, 4, 0, 11, 1}},
                      MarkupCase{"ab$b", {'a', 'b', 0, 1, 1}},
                      MarkupCase{"$bs;$is;Word", {0, 1, 2, 0, 2, 2, 'W', 'o', 'r', 'd'}},
                      MarkupCase{"$d12", {}}));  // a number cut off by the end: nothing written

// After $b the compiler looks at eleven characters for the ';'. In the first case a to k hold
// none, so they are dropped, the box shows the first ten of them and the text resumes at 'l'. With
// only ten characters left the end of the text is met first: they are dropped too, but without a
// box. When the ';' is found, as in "$bab;cd", what stands before it is skipped silently.
TEST(DokpMarkup, MissingTerminatorShowsTheTextAroundIt)
{
    const struct {
        const char* markup;
        Bytes compiled;
        const char* box;  // null: no box
    } cases[] = {
        {"$babcdefghijklmno", {0, 1, 1, 'l', 'm', 'n', 'o'}, "abcdefghij"},
        {"$babcdefghijk", {0, 1, 1}, "abcdefghij"},  // the eleven looked at are all there
        {"$babcdefghij", {0, 1, 1}, nullptr},        // the end of the text comes first
        {"$bab;cd", {0, 1, 1, 'c', 'd'}, nullptr},
    };
    for (const auto& c : cases) {
        // A new capture for each case keeps the count of boxes from adding up over the loop.
        MessageCapture capture;
        EXPECT_EQ(compile(c.markup), c.compiled) << c.markup;
        const auto messages = capture.messages();
        if (!c.box) {
            EXPECT_TRUE(messages.empty()) << c.markup;
            continue;
        }
        // This has to be an ASSERT: the next lines index messages[0], which does not exist if no
        // box was raised.
        ASSERT_EQ(messages.size(), 1u) << c.markup;
        EXPECT_EQ(messages[0].caption, "ATTENZIONE, PROBABILE ASSENZA DEL TERMINATORE ';' dopo un carattere di comando");
        EXPECT_EQ(messages[0].text, c.box) << c.markup;
    }
}

// Appending alone updates the state, with no page drawn. The values are the operand bytes of the
// compiled commands, so $Za; leaves nScript at 2 and $ft; leaves nFont at 2, while $c6; and $d14;
// leave their own numbers.
TEST(DokpMarkup, TheCompilerKeepsTheStateOfTheEnd)
{
    Dokpkvr d;
    d.Append("$bs;$is;$ss;$Za;$c6;$d14;$ft;$jc;$Hd;text");
    const finfo& s = d.GetState();
    EXPECT_TRUE(s.bBold && s.bItalic && s.bStyle3);
    EXPECT_EQ(s.nScript, 2);
    EXPECT_EQ(s.nColour, 6);
    EXPECT_EQ(s.nSize, 14);
    EXPECT_EQ(s.nFont, 2);
    EXPECT_EQ(s.nJustify, 3);
    EXPECT_EQ(s.nSpacing, 3);
}

// The length is held in two bytes, high byte first, and counts the compiled text after its format
// is filled in: "Cap 1\n" gives 0, 6. For the anchor, "$bs;X" is five characters of markup but
// four bytes once compiled, hence 0, 4. The id 258 is stored low byte first in four bytes: 2, 1,
// 0, 0.
TEST(DokpMarkup, IndexEntriesAndAnchorsCarryTheirLength)
{
    Dokpkvr d;
    d.VoceIndice(1, "Cap %d\n", 1);
    EXPECT_EQ(bytesOf(d.GetText()), (Bytes{0, 30, 1, 0, 6, 'C', 'a', 'p', ' ', '1', '\n'}));
    Dokpkvr a;
    a.AncoraIndice(0, 258, "$bs;X");
    EXPECT_EQ(bytesOf(a.GetText()), (Bytes{0, 35, 0, 2, 1, 0, 0, 0, 4, 0, 1, 2, 'X'}));
}

// A zoom very near zero or very near 1 becomes exactly 1.0, so 1.005 does not count as zoomed.
// MultiplyZoom works on the current value: 1.5 * 2 = 3.0.
TEST(DokpMarkup, ZoomIsNormalised)
{
    Dokpkvr d;
    d.SetZoom(0.005);
    EXPECT_EQ(d.GetZoom(), 1.0);
    d.SetZoom(1.005);
    EXPECT_EQ(d.GetZoom(), 1.0);
    EXPECT_FALSE(d.IsZoomed());
    d.SetZoom(1.5);
    EXPECT_EQ(d.GetZoom(), 1.5);
    EXPECT_TRUE(d.IsZoomed());
    d.MultiplyZoom(2);
    EXPECT_EQ(d.GetZoom(), 3.0);
}

TEST(DokpMarkup, TextFileDropsLineBreaksAndReadsEscapes)
{
    const QString path = QDir(qEnvironmentVariable("TARVISK_HOME")).filePath("testo.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // In the file itself the backslashes are single. The leading blanks, the comment and the real
    // CR LF disappear, the two characters \n become a line feed, and $bs; is compiled as usual.
    // The unknown escape \q and the lone backslash at the end add nothing.
    f.write("  /* comment */  Hello\r\nWorld\\n$bs;!\\q\\");
    f.close();
    Dokpkvr d;
    ASSERT_TRUE(d.AppendTextFile(CString(path.toLocal8Bit().constData())));
    EXPECT_EQ(bytesOf(d.GetText()), (Bytes{'H', 'e', 'l', 'l', 'o', 'W', 'o', 'r', 'l', 'd', '\n', 0, 1, 2, '!'}));
    EXPECT_FALSE(d.AppendTextFile(CString((path + ".missing").toLocal8Bit().constData())));
}

// The text file that the message box of the first compiled part cuts short.
QString* cutOnMessage = nullptr;
int boxes = 0;
// Runs inside AppendTextFile, in the middle of the reading, which is what makes the moment of the
// cut repeatable. The path and the counter are namespace variables because the sink's parameters
// carry neither.
void cutFileOnMessage(int, const char*, const char*)
{
    ++boxes;
    if (cutOnMessage)
        QFile::resize(*cutOnMessage, 5000);
}

TEST(DokpMarkup, ATextFileCutShortWhileItIsReadGivesWhatWasRead)
{
    // 25000 visible characters, starting with a command without its ';': the box that the
    // first compiled part (2048 characters) shows is the moment another program cuts the
    // file to 5000 bytes. The first 10000 bytes were read already; the rest cannot be:
    // the text ends there, as if the file had ended.
    QString path = QDir(qEnvironmentVariable("TARVISK_HOME")).filePath("tagliato.txt");
    // The opening command is 17 characters long, so the filler brings the file to exactly 25000.
    const std::string content = "$babcdefghijklmno" + std::string(25000 - 17, 'x');
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content.data(), static_cast<qint64>(content.size()));
    }
    // The expected document raises the same box. The capture takes it and ends with this block,
    // before the cutting sink is installed, so that box neither cuts the file nor counts in boxes.
    Dokpkvr expected;
    {
        MessageCapture capture;
        expected.Append(content.substr(0, 10000).c_str());
    }
    cutOnMessage = &path;
    boxes = 0;
    const kvr::MessageSink previous = kvr::setMessageSink(&cutFileOnMessage);
    Dokpkvr d;
    const bool appended = d.AppendTextFile(CString(path.toLocal8Bit().constData()));
    kvr::setMessageSink(previous);
    cutOnMessage = nullptr;
    EXPECT_TRUE(appended);
    EXPECT_EQ(boxes, 1);
    // Proves that the cut really took place; without it the comparison below would not test a
    // shortened file.
    EXPECT_EQ(QFileInfo(path).size(), 5000);
    EXPECT_EQ(bytesOf(d.GetText()), bytesOf(expected.GetText()));
}

TEST(DokpMarkup, AnImageFileIsStoredOnceAndAppendedDocumentsAreRenumbered)
{
    const QString dir = qEnvironmentVariable("TARVISK_HOME");
    QImage image(12, 12, QImage::Format_RGB888);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(dir + "/logo.bmp"));
    QImage other(12, 12, QImage::Format_RGB888);
    other.fill(Qt::blue);
    ASSERT_TRUE(other.save(dir + "/other.bmp"));
    const QByteArray logo = (dir + "/logo.bmp").toLocal8Bit(), logoUpper = (dir + "/LOGO.BMP").toLocal8Bit();

    Dokpkvr d;
    // The second name is matched without regard to case, so both commands share one stored image.
    // Each command takes 26 bytes, which gives the length of 52 checked below; the missing file
    // adds neither an image nor bytes.
    ASSERT_TRUE(d.AddImage(1, 2, 3, 4, 5, logo.constData()));
    ASSERT_TRUE(d.AddImage(1, 2, 3, 4, 5, logoUpper.constData()));  // same name in another case
    EXPECT_EQ(d.GetImageCount(), 1);
    EXPECT_FALSE(d.AddImage(0, 0, 1, 1, 0, (dir + "/none.bmp").toLocal8Bit().constData()));
    EXPECT_EQ(d.GetText().GetLength(), 52);

    Dokpkvr source;
    // The images are added in the reverse order on purpose, so that both indexes must change:
    // other.bmp goes from 0 to 1 and logo.bmp from 1 to 0. Their commands start at 52 and at 52 +
    // 26 = 78.
    ASSERT_TRUE(source.AddImage(0, 0, 10, 10, 0, (dir + "/other.bmp").toLocal8Bit().constData()));
    ASSERT_TRUE(source.AddImage(0, 0, 10, 10, 0, logo.constData()));
    d.AppendText(source);
    ASSERT_EQ(d.GetImageCount(), 2);  // other.bmp copied, logo.bmp shared
    int x, y, w, h, v, index;
    ASSERT_EQ(d.ReadImageBlock(52, x, y, w, h, v, index), 25);
    EXPECT_EQ(index, 1);
    ASSERT_EQ(d.ReadImageBlock(78, x, y, w, h, v, index), 25);
    EXPECT_EQ(index, 0);
}

TEST(DokpMarkup, AppendingKeepsTheOperandsOfFieldsThatLookLikeAnImage)
{
    // Fields whose two operand bytes are 0, 13 (the bytes of an image command): a link to
    // id 13, the conditional break of a table head 13 high, that of a drawing 13 high.
    // Appended, they stay as they are; only the real image gets its new index.
    const QString dir = qEnvironmentVariable("TARVISK_HOME");
    QImage image(4, 4, QImage::Format_RGB888);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(dir + "/fields.bmp"));
    ASSERT_TRUE(image.save(dir + "/first.bmp"));

    Dokpkvr source;
    source.Printf("pagina $!K13;\n");
    ASSERT_TRUE(source.StartIntestazioneTabella(0, 0, 12, 1, 1, 1, 400));
    source.Cella("testa");
    ASSERT_TRUE(source.EndIntestazioneStartTabella(1, 1, 400));
    source.Cella("corpo");
    source.EndTabella();
    source.BeginDrawing(0, 0, 1000, 13, 1.f, 0, 0);
    source.DrawLine(0, 0, 1, 1);
    source.EndDrawing();
    const int imageAt = source.GetText().GetLength();
    ASSERT_TRUE(source.AddImage(0, 0, 10, 10, 0, (dir + "/fields.bmp").toLocal8Bit().constData()));
    const Bytes sourceBytes = bytesOf(source.GetText());
    // Checks that the source really holds the misleading byte sequences; otherwise the comparison
    // at the end would pass without testing them.
    for (const Bytes& field : {Bytes{4, 3, 0, 13}, Bytes{4, 2, 0, 13, 12, 0, 28}, Bytes{4, 2, 0, 13, 12, 0, 36}})
        ASSERT_NE(std::search(sourceBytes.begin(), sourceBytes.end(), field.begin(), field.end()), sourceBytes.end());

    Dokpkvr d;
    ASSERT_TRUE(d.AddImage(0, 0, 10, 10, 0, (dir + "/first.bmp").toLocal8Bit().constData()));
    const int own = d.GetText().GetLength();
    d.AppendText(source);
    ASSERT_EQ(d.GetImageCount(), 2);
    Bytes expected = sourceBytes;
    // The index sits 22 bytes into the image command. It is the one byte allowed to differ from
    // the source.
    expected[static_cast<size_t>(imageAt) + 22] = 1;  // the appended image is the second here
    const Bytes all = bytesOf(d.GetText());
    EXPECT_EQ(Bytes(all.begin() + own, all.end()), expected);
}

TEST(DokpMarkup, ADocumentAppendedToItselfIsDoubled)
{
    // The text grows while it is read: longer than the buffer's growth step, so that its
    // storage must move, with an image whose command keeps its index (the image is this
    // document's own) and a field.
    const QString dir = qEnvironmentVariable("TARVISK_HOME");
    QImage image(4, 4, QImage::Format_RGB888);
    image.fill(Qt::yellow);
    ASSERT_TRUE(image.save(dir + "/self.bmp"));
    Dokpkvr d;
    ASSERT_TRUE(d.AddImage(0, 0, 10, 10, 0, (dir + "/self.bmp").toLocal8Bit().constData()));
    for (int i = 0; i < 1000; ++i)
        d.Printf("$bs;riga %d $!K13;$b;\n", i);
    // A precondition of the test: with a shorter text the storage might not have to move during
    // the append.
    ASSERT_GT(d.GetText().GetLength(), d.GetText().GetGrowthStep());
    const Bytes once = bytesOf(d.GetText());
    d.AppendText(d);
    Bytes twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(bytesOf(d.GetText()), twice);
    EXPECT_EQ(d.GetImageCount(), 1);
    // The index starts at -2 so that a value left unwritten cannot pass for the expected 0. The
    // image command opens the document, so its copy starts exactly at the old length.
    int x, y, w, h, v, index = -2;
    ASSERT_EQ(d.ReadImageBlock(static_cast<int>(once.size()), x, y, w, h, v, index), 25);
    EXPECT_EQ(index, 0);
}

TEST(DokpMarkup, LinksGiveTheFirstPage)
{
    Dokpkvr d;
    d.AddLink(4, 2);
    d.AddLink(4, 7);
    EXPECT_EQ(d.GetLinkPage(4), 2);
    EXPECT_EQ(d.GetLinkPage(5), 0);
}

// Each $T command compiles to four bytes, so the second starts at offset 4, and ExecCommand
// returns 3, one less than that length. 100 goes between 50 and 150, and a stop equal to an
// existing one is kept as a duplicate. Once ten stops are set, a further one leaves the state
// untouched.
TEST(DokpMarkup, TabStopsAreInsertedInOrder)
{
    auto d = fixedDocument();
    FixedMetricCanvas dc;
    finfo s;
    s.aTabs[0] = 50;
    s.aTabs[1] = 150;
    d->Append("$T100;$T150;");
    // Execute the two commands on the state.
    EXPECT_EQ(d->ExecCommand(false, dc, 0, s), 3);
    EXPECT_EQ(std::vector<int>(s.aTabs, s.aTabs + 4), (std::vector<int>{50, 100, 150, 0}));
    d->ExecCommand(false, dc, 4, s);
    EXPECT_EQ(std::vector<int>(s.aTabs, s.aTabs + 5), (std::vector<int>{50, 100, 150, 150, 0}));
    finfo full;
    for (int i = 0; i < 10; ++i)
        full.aTabs[i] = 10 * (i + 1);
    const finfo before = full;
    Dokpkvr big;
    big.Append("$T500;");
    big.ExecCommand(false, dc, 0, full);
    EXPECT_TRUE(before == full);
}

TEST(DokpMarkup, StateCommandsTurnOnOnlyWithTwo)
{
    Dokpkvr d;
    FixedMetricCanvas dc;
    // The bytes go straight into the text buffer, bypassing the markup compiler, so that operands
    // can be chosen freely. The commands start at offsets 0, 3 and 6; the last one is five bytes
    // long, hence the 4 returned for it.
    const unsigned char raw[] = {0, 1, 2, 0, 1, 3, 0, 12, 12, 0, 9, 0};  // bold 3 is off; slot 12 ignored
    CBufferkvr& t = d.TargetBuffer();
    for (unsigned char c : raw)
        t += static_cast<char>(c);
    finfo s;
    d.ExecCommand(false, dc, 0, s);
    EXPECT_TRUE(s.bBold);
    d.ExecCommand(false, dc, 3, s);
    EXPECT_FALSE(s.bBold);
    const finfo before = s;
    EXPECT_EQ(d.ExecCommand(false, dc, 6, s), 4);
    EXPECT_TRUE(before == s);
}

} // namespace
