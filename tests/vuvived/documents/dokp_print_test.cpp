// Printing: the page selection and order, drawings, and a PDF read back with pdfinfo and
// pdftotext.
#include "dokp_fixture.h"
#include "../messages.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinterInfo>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <map>
#include <gtest/gtest.h>

// ThreadSanitizer cannot follow a fork from this process: there the PDF readers are not run.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define DOKP_NO_CHILD_PROCESSES 1
#endif
#endif

namespace {

struct OrderCase {
    const char* range;
    int flags;
    int copies;
    int pages;
    std::vector<int> printed;
};

class PrintOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(PrintOrder, PagesInOrder)
{
    const OrderCase& c = GetParam();
    DokpPrintJob job;
    job.range = c.range;
    job.flags = c.flags;
    job.copies = c.copies;
    EXPECT_EQ(dokp::printOrder(job, c.pages), c.printed) << c.range << " flags " << c.flags;
}

INSTANTIATE_TEST_SUITE_P(
    Dokp, PrintOrder,
    ::testing::Values(OrderCase{"", 0x20 | 2, 2, 5, {1, 1, 3, 3, 5, 5}},
                      OrderCase{"", 0x20 | 0x40 | 2, 2, 5, {1, 3, 5, 1, 3, 5}},
                      OrderCase{"2-5,7", 0x10 | 3, 1, 10, {2, 3, 4, 5, 7}}, OrderCase{"5-3", 0x10 | 3, 1, 10, {5}},
                      OrderCase{"0", 0x10 | 3, 1, 10, {}}, OrderCase{"3-", 0x10 | 3, 1, 10, {3}},
                      OrderCase{"12", 0x10 | 3, 1, 10, {}}, OrderCase{"1-3", 0x10 | 3, 1, 10, {1, 2, 3}},
                      OrderCase{"1-3", 0x10 | 1, 1, 10, {2}}, OrderCase{"-3", 0x10 | 3, 1, 10, {2, 3}},
                      OrderCase{"2 x4", 0x10 | 3, 2, 10, {2, 2, 4, 4}},
                      OrderCase{"9-99999999999", 0x10 | 3, 1, 10, {9, 10}},
                      OrderCase{"", 0x20 | 3, 0, 3, {}},  // no copies: nothing
                      OrderCase{"2", 0x10 | 3, -1, 3, {}},
                      OrderCase{"2", 0x10 | 3, 1200, 3, std::vector<int>(1200, 2)}));

// Any number of copies is printed as asked, the order held as the selection and its count.
TEST(DokpPrintSequence, ManyCopiesCostNoMoreThanOne)
{
    DokpPrintJob job;
    job.range = "2,3";
    job.flags = 0x10 | 3;
    job.copies = 2000000000;
    const dokp::PrintSequence uncollated = dokp::printSequence(job, 3);
    EXPECT_EQ(uncollated.size(), 4000000000LL);
    EXPECT_EQ(uncollated.page(1999999999), 2);
    EXPECT_EQ(uncollated.page(2000000000), 3);
    job.flags |= 0x40;
    const dokp::PrintSequence collated = dokp::printSequence(job, 3);
    EXPECT_EQ(collated.page(3999999998), 2);
    EXPECT_EQ(collated.page(3999999999), 3);
}

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(DokpPrint, APdfHoldsTheChosenPagesAsText)
{
    auto d = std::make_unique<Dokpkvr>();  // the installed fonts, measured by Qt
    d->Append("Prezzo \x80 5, qualit\xe0\n");  // Windows-1252 text
    for (int i = 1; i <= 5; ++i)
        d->Printf("Body of page %d%s", i, i < 5 ? "\f" : "");
    const QString pdf = QDir(qEnvironmentVariable("TARVISK_HOME")).filePath("out.pdf");
    d->SetPrintOutputFile(CString(pdf.toLocal8Bit().constData()));
    DokpPrintJob job;
    job.flags = 0x20 | 2;
    job.copies = 2;
    ASSERT_TRUE(d->Print(job));
#ifdef DOKP_NO_CHILD_PROCESSES
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    GTEST_SKIP() << "the PDF readers run in a build without ThreadSanitizer";
#endif
    const QString info = run("pdfinfo", {pdf});
    ASSERT_FALSE(info.isEmpty()) << "pdfinfo is missing";
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+6\\b"))) << info.toStdString();
    EXPECT_TRUE(info.contains("595")) << info.toStdString();  // A4 width in points
    const int expected[] = {1, 1, 3, 3, 5, 5};
    for (int i = 0; i < 6; ++i) {
        const QString text = run("pdftotext", {"-f", QString::number(i + 1), "-l", QString::number(i + 1), pdf, "-"});
        EXPECT_TRUE(text.contains(QString("Body of page %1").arg(expected[i]))) << text.toStdString();
        // The default header carries the page number.
        EXPECT_TRUE(text.contains(QRegularExpression(QString("(^|\\s)%1(\\s|$)").arg(expected[i])))) << text.toStdString();
    }
    EXPECT_TRUE(run("pdftotext", {"-f", "1", "-l", "1", pdf, "-"}).contains(QString::fromUtf8("Prezzo € 5, qualità")));
    // Nothing chosen: the request is done and nothing printed; no job, not even a blank sheet.
    job.flags = 0x10 | 3;
    job.range = "12";
    EXPECT_TRUE(d->Print(job));
    EXPECT_TRUE(run("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+6\\b")));
    // As many copies as asked.
    job.range = "4";
    job.copies = 1001;
    EXPECT_TRUE(d->Print(job));
    EXPECT_TRUE(run("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+1001\\b")));
    EXPECT_TRUE(run("pdftotext", {"-f", "1001", "-l", "1001", pdf, "-"}).contains("Body of page 4"));
}

TEST(DokpDrawing, AFigureThatFitsAtOneToTenIsDrawnAtThatScale)
{
    struct Case {
        int width;
        int flags;
        const char* label;
    };
    for (const Case& c : {Case{1500, 0x80, "Scala 1:10"}, Case{560, 0x80, "Scala 1:50"}, Case{1500, 0, nullptr}}) {
        SCOPED_TRACE(c.width);
        auto d = fixedDocument();
        d->m_nHeaderHeight = d->m_nFooterHeight = 0;
        d->Append("before\n");
        d->BeginDrawing(c.flags, 150, c.width, 800, -20000000.f, 1, 0);
        d->DrawLine(0, 0, 1, 0);
        d->DrawCircle(0.5f, 0, 0.1f);
        const float points[][2] = {{0, 0}, {0.5f, 0}, {1, 0}};
        d->DrawPolyline(points, 3);
        d->DrawDot(0.2f, 0, 5);
        d->DrawText(0, 0, "inside");
        d->Printf("ab");  // a short text at the very end of the drawing
        d->EndDrawing();
        d->Append("after\n");
        FixedMetricCanvas dc;
        ASSERT_TRUE(d->DrawPage(dc, 1));
        std::vector<std::string> texts;
        for (const auto& t : dc.texts) {
            texts.push_back(t.text);
            if (getenv("DOKP_DEBUG"))
                printf("%s y %d x %d\n", t.text.c_str(), t.y, t.x);
        }
        const bool labelled = std::find(texts.begin(), texts.end(), std::string("Scala 1:10")) != texts.end() ||
                              std::find(texts.begin(), texts.end(), std::string("Scala 1:50")) != texts.end();
        if (c.label)
            EXPECT_NE(std::find(texts.begin(), texts.end(), std::string(c.label)), texts.end());
        else
            EXPECT_FALSE(labelled);
        EXPECT_NE(std::find(texts.begin(), texts.end(), std::string("inside")), texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(), std::string("ab")), texts.end());
        EXPECT_EQ(dc.circles, 2);
        EXPECT_EQ(dc.polylines, 1);
        if (c.width == 1500) {
            // The line from (0, 0) to (1 m, 0) at 1:10 is 1000 units long.
            bool found = false;
            for (const auto& l : dc.lines)
                found |= l.x2 - l.x1 == 1000 || l.x2 - l.x1 == 1440;
            EXPECT_TRUE(found);
        }
        // The text after the drawing lies below the box.
        int afterY = 0, beforeY = 0;
        for (const auto& t : dc.texts) {
            if (t.text == "after")
                afterY = -t.y;
            if (t.text == "before")
                beforeY = -t.y;
        }
        EXPECT_GT(afterY - beforeY, 800);
    }
}

} // namespace

namespace {

TEST(DokpPrint, PagesDrawOnAnImageWithTheInstalledFonts)
{
    const QString dir = qEnvironmentVariable("TARVISK_HOME");
    QImage picture(20, 20, QImage::Format_RGB888);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(dir + "/blue.bmp"));
    Dokpkvr d;
    d.m_bShowProgress = 0;
    d.VoceIndice(1, "Entry\n");
    d.Append("$bs;Heading$b;\n$c6;red text$c1;\n");
    ASSERT_TRUE(d.AddImage(1000, 300, 200, 200, 0, (dir + "/blue.bmp").toLocal8Bit().constData()));
    d.StartTabella(0, 0, 60, 1, 2, 2, 400, 400);
    d.Cella(dokp::rgb(0, 255, 0), "green");
    d.Cella("cell");
    d.EndTabella();
    d.BeginDrawing(0, 150, 1000, 600, 1.f, 2, dokp::rgb(0, 0, 0));
    d.DrawCircle(0, 0, 1);
    d.DrawDot(0.5f, 0.5f, 20);
    d.BeginPolyline(2);
    d.PolylinePoint(0, 0);
    d.PolylinePoint(1, 1);
    d.EndDrawing();
    QImage page(2100 / 4, 2970 / 4, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        DokpPainterCanvas canvas(&painter, 0.25);
        ASSERT_TRUE(d.DrawPage(canvas, 1));
    }
    auto count = [&](QRgb colour) {
        int n = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                n += page.pixel(x, y) == colour;
        return n;
    };
    EXPECT_GT(count(qRgb(0, 0, 255)), 100);   // the image
    EXPECT_GT(count(qRgb(0, 255, 0)), 100);   // the filled cell
    int black = 0;  // text, rules, the drawing
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            black += qGray(page.pixel(x, y)) < 80;
    EXPECT_GT(black, 300);
    if (qEnvironmentVariableIsSet("DOKP_PICTURE"))
        page.save(qEnvironmentVariable("DOKP_PICTURE"));
    QImage index(2100 / 4, 2970 / 4, QImage::Format_RGB32);
    index.fill(Qt::white);
    {
        QPainter painter(&index);
        DokpPainterCanvas canvas(&painter, 0.25);
        ASSERT_TRUE(d.DrawIndexPage(canvas, 1));
    }
    int dark = 0;
    for (int y = 0; y < index.height(); ++y)
        for (int x = 0; x < index.width(); ++x)
            dark += qGray(index.pixel(x, y)) < 128;
    EXPECT_GT(dark, 20);
}

} // namespace

namespace {

TEST(DokpDrawing, AGivenFactorIsKeptWithFlag0x80WhenTheFigureFitsAtIt)
{
    // A line of 1 m (10000 stored units) in a box 1500 wide: the fitting factor is
    // (1500 - 60) / 10000 = 0.144, so the line is 1440 long when fitted.
    struct Case {
        int flags;
        float unit;
        int length;
    };
    for (const Case& c : {Case{0x80, 0.05f, 500}, Case{0x80, 0.125f, 1250}, Case{0x80, 0.5f, 1440},
                          Case{0, 0.05f, 1440}}) {
        SCOPED_TRACE(c.unit);
        auto d = fixedDocument();
        d->m_nHeaderHeight = d->m_nFooterHeight = 0;
        d->BeginDrawing(c.flags, 150, 1500, 800, c.unit, 0, 0);
        d->DrawLine(0, 0, 1, 0);
        d->EndDrawing();
        FixedMetricCanvas dc;
        ASSERT_TRUE(d->DrawPage(dc, 1));
        ASSERT_EQ(dc.lines.size(), 1u);  // no frame: the figure's line alone
        EXPECT_EQ(dc.lines[0].x2 - dc.lines[0].x1, c.length);
        EXPECT_TRUE(dc.texts.empty());   // a factor of its own has no scale label
    }
}

TEST(DokpDrawing, PrimitivesAfterATextHoldingAThreeAreReadWhereTheTextEnds)
{
    // Texts whose commands or fields carry the byte 3 as an operand (colour 3, centred,
    // subscript, link 3), followed by a red line: the line is drawn, red, and nothing is
    // read from the middle of the text.
    for (const char* text : {"$c3;verde", "$jc;centro", "$Zp;basso", "link $!K3;"}) {
        SCOPED_TRACE(text);
        auto d = fixedDocument();
        d->m_nHeaderHeight = d->m_nFooterHeight = 0;
        d->BeginDrawing(0, 150, 1000, 800, 1.f, 0, 0);
        d->Printf("%s", text);
        d->SetDrawColour(dokp::rgb(255, 0, 0));
        d->DrawLine(0, 0, 1, 1);
        d->EndDrawing();
        FixedMetricCanvas dc;
        ASSERT_TRUE(d->DrawPage(dc, 1));
        ASSERT_EQ(dc.lines.size(), 1u);  // no frame: the figure's line alone
        EXPECT_EQ(dc.lines[0].colour, dokp::rgb(255, 0, 0));
        EXPECT_NE(dc.lines[0].x1, dc.lines[0].x2);
        EXPECT_EQ(dc.circles + dc.polylines, 0);
        ASSERT_FALSE(dc.texts.empty());
    }
}

TEST(DokpDrawing, AOneWordTextIsAlignedByItsWidth)
{
    // A placed text of one word ends with the text's own end, not with a new line: it is
    // aligned and placed as the same word ended by a new line is.
    for (const char* align : {"", "$jc;", "$jd;"}) {
        SCOPED_TRACE(align);
        auto at = [align](const char* end) {
            auto d = fixedDocument();
            d->m_nHeaderHeight = d->m_nFooterHeight = 0;
            d->BeginDrawing(0, 150, 1000, 800, 1.f, 0, 0);
            d->DrawText(0, 300, "%sparola%s", align, end);
            d->EndDrawing();
            FixedMetricCanvas dc;
            d->DrawPage(dc, 1);
            EXPECT_EQ(dc.texts.size(), 1u);
            return dc.texts.empty() ? std::pair(0, 0) : std::pair(dc.texts[0].x, dc.texts[0].y);
        };
        EXPECT_EQ(at(""), at("\n"));
    }
}

TEST(DokpDrawing, PlacementInTheTextFlow)
{
    // Flag 0x10: the text after the drawing starts at the drawing's top line.
    auto d = fixedDocument();
    d->m_nHeaderHeight = d->m_nFooterHeight = 0;
    d->BeginDrawing(0x10, 150, 1000, 800, 1.f, 1, 0);
    d->DrawLine(0, 0, 1, 1);
    d->EndDrawing();
    d->Append("beside\n");
    FixedMetricCanvas dc;
    d->DrawPage(dc, 1);
    ASSERT_EQ(dc.texts.size(), 1u);
    EXPECT_EQ(dc.texts[0].y, -(200 + 38 + 10));

    // A text placed in the box (kind 7) leaves the flowing texts (kind 6) where they were:
    // the flowing text after it continues on the line after the first one.
    auto f = fixedDocument();
    f->m_nHeaderHeight = f->m_nFooterHeight = 0;
    f->BeginDrawing(0, 150, 1000, 800, 1.f, 0, 0);
    f->Printf("one\n");
    f->DrawText(0, 500, "placed\n");
    f->Printf("two\n");
    f->EndDrawing();
    FixedMetricCanvas flow;
    f->DrawPage(flow, 1);
    std::map<std::string, int> pageY;
    for (const auto& t : flow.texts)
        pageY[t.text] = -t.y;
    ASSERT_EQ(pageY.count("one") + pageY.count("two") + pageY.count("placed"), 3u);
    EXPECT_GT(pageY["two"], pageY["one"]);
    EXPECT_LT(pageY["two"], pageY["placed"]);
    EXPECT_GE(pageY["placed"], 200 + 500);

    // A drawing taller than the room left starts a new page.
    auto e = fixedDocument();
    for (int i = 0; i < 60; ++i)
        e->Append("line\n");
    e->BeginDrawing(0, 150, 1000, 800, 1.f, 1, 0);
    e->DrawLine(0, 0, 1, 1);
    e->EndDrawing();
    e->EnsurePaginated();
    EXPECT_EQ(e->GetPages(), 2);
    FixedMetricCanvas page2;
    e->DrawPage(page2, 2);
    EXPECT_GE(page2.lines.size(), 5u);  // the frame and the line
}

} // namespace

namespace {

TEST(DokpPrint, WithoutAPrinterNothingIsPrintedAndTheUserIsTold)
{
    if (!QPrinterInfo::defaultPrinterName().isEmpty())
        GTEST_SKIP() << "this machine has a default printer";
    MessageCapture capture;
    auto d = fixedDocument();
    d->Append("text");
    DokpPrintJob job;
    job.printer = "NoSuchPrinter";
    EXPECT_FALSE(d->Print(job));
    const auto messages = capture.messages();
    ASSERT_EQ(messages.size(), 1u);
    // The name is the default printer's, the last one tried: here there is none.
    EXPECT_EQ(messages[0].caption, "ATTENZIONE: Valore restituito da CreateDC() nel file print = NULL a =   ''  ''");
    EXPECT_EQ(messages[0].kind, kvr::MessagePlain);  // a plain box, OK button
    EXPECT_EQ(messages[0].text, "");
    EXPECT_EQ(d->GetZoom(), 1.0);
}

} // namespace
