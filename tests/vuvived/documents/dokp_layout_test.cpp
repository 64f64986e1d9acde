// Line layout, pagination, index and rendering of the document engine, with the fixed
// metric of dokp_fixture.h: size 9 is 32 units high and 16 wide per character, a line of
// it 38 high; size 10 is 36 high, 18 wide, 43 a line.
#include "dokp_fixture.h"

#include <chrono>
#include <gtest/gtest.h>
#include <map>

namespace {

// The texts of a drawn page grouped by line (their baseline y), top to bottom.
std::vector<std::string> linesOf(const FixedMetricCanvas& dc, double zoom = 1.0)
{
    // Downward positions are negative, so negating y makes the map's ascending keys run from the
    // top of the page down. Texts sharing a baseline are joined in drawing order. A superscript
    // has its own baseline and counts as a separate line.
    std::map<int, std::string> byY;
    for (const auto& t : dc.texts)
        byY[static_cast<int>(-t.y / zoom)] += t.text;
    // Dividing by the zoom merges no lines by itself: two baselines end up in one entry only when
    // they truncate to the same whole unit.
    std::vector<std::string> out;
    for (const auto& [y, text] : byY)
        out.push_back(text);
    return out;
}

// A printer whose fonts measure wider than the layout's.
class WidePrinter : public FixedMetricCanvas {
public:
    bool TextExtent(const char* text, int n, int& width, int& height) override
    {
        // The base result is scaled as a whole run, with integer division: one character of 16
        // becomes 17, four of them (64) become 70. The height is left alone, so only line breaks
        // could differ from the layout's, not line positions.
        FixedMetricCanvas::TextExtent(text, n, width, height);
        width = width * 11 / 10;
        return true;
    }
};

TEST(DokpLayout, FontsFollowTheTextState)
{
    Dokpkvr d;
    finfo s;
    s.nSize = 10;
    EXPECT_EQ(d.CreateLayoutFont(s).height, -36);
    s.nScript = 2;  // superscript: half size
    // Half of the 36 units that size 10 gives without a script.
    EXPECT_EQ(d.CreateLayoutFont(s).height, -18);
    s.nScript = 1;
    s.bBold = 1;
    s.nFont = 4;
    EXPECT_EQ(d.CreateLayoutFont(s).weight, 800);
    EXPECT_EQ(d.CreateLayoutFont(s).face, 4);
    d.SetZoom(2);
    FixedMetricCanvas dc;
    // The state still has size 10 with nScript 1, so the 36 units are only doubled by the zoom:
    // this script value does not halve the height, unlike 2.
    EXPECT_EQ(d.CreateStateFont(dc, s).height, -72);
    EXPECT_STREQ(dokp::faceEntry(2).name, "Times New Roman");
    EXPECT_TRUE(dokp::faceEntry(4).fixedPitch);
    // Value 2 is one and a half lines, 43 * 3 / 2 = 64 after truncation, and value 4 is three
    // lines, 43 * 3 = 129.
    EXPECT_EQ(d.ApplySpacing(finfo{.nSpacing = 2}, 43), 64);
    EXPECT_EQ(d.ApplySpacing(finfo{.nSpacing = 4}, 43), 129);
}

// Pagination has to leave one page record even with nothing to lay out, so that page 1 exists and
// starts at position 0.
TEST(DokpLayout, AnEmptyTextHasOnePageAndOneIndexPage)
{
    auto d = fixedDocument();
    ASSERT_EQ(d->EnsurePaginated(), 1);
    EXPECT_EQ(d->GetPages(), 1);
    ASSERT_EQ(d->GetPageRecords().GetCount(), 1);
    EXPECT_EQ(d->GetPageRecords()[0].nStartPos, 0);
    EXPECT_EQ(d->GetIndexPages(), 1);
}

TEST(DokpLayout, TwoPageBreaksGiveAnEmptyPage)
{
    auto d = fixedDocument();
    // The first form feed ends page 1 and the second ends page 2 before anything is put on it, so
    // "two" starts page 3.
    d->Append("one\f\ftwo");
    d->EnsurePaginated();
    ASSERT_EQ(d->GetPages(), 3);
    FixedMetricCanvas p2, p3;
    // Without the header and footer bands the canvas records body text only. The default header
    // would draw a page number and page 2 would not come out empty.
    d->m_nHeaderHeight = d->m_nFooterHeight = 0;
    d->DrawPage(p2, 2);
    d->DrawPage(p3, 3);
    EXPECT_TRUE(p2.texts.empty());
    EXPECT_EQ(linesOf(p3), std::vector<std::string>{"two"});
}

TEST(DokpLayout, AnOverWideWordStaysAloneOnItsLine)
{
    auto d = fixedDocument();
    d->m_nHeaderHeight = d->m_nFooterHeight = 0;
    // At size 9 the word takes 200 * 16 = 3200 units, more than the text column holds.
    const std::string wide(200, 'w');
    d->Append(("short " + wide + " next").c_str());
    FixedMetricCanvas dc;
    ASSERT_TRUE(d->DrawPage(dc, 1));
    // The space between two words belongs to the word after it: when a line breaks there, the
    // space opens the new line instead of ending the old one.
    EXPECT_EQ(linesOf(dc), (std::vector<std::string>{"short", " " + wide, " next"}));
}

TEST(DokpLayout, ALastLineEndingInASpaceIsStillDrawn)
{
    // One trailing space, none and two: the end of the text must flush the pending last line in
    // each case, though no newline follows it.
    for (const char* text : {"first\nlast words ", "first\nlast words", "first\nlast words  "}) {
        auto d = fixedDocument();
        d->m_nHeaderHeight = d->m_nFooterHeight = 0;
        d->Append(text);
        FixedMetricCanvas dc;
        ASSERT_TRUE(d->DrawPage(dc, 1));
        const auto lines = linesOf(dc);
        ASSERT_EQ(lines.size(), 2u) << text;
        // rfind from position 0 is a prefix test, so it does not matter whether the trailing
        // spaces are drawn.
        EXPECT_EQ(lines[1].rfind("last words", 0), 0u) << text;
    }
}

TEST(DokpLayout, HugeTripleSpacedLinesPaginateInBoundedTime)
{
    auto d = fixedDocument();
    // Going by sizes 9 and 10, a size unit is about 3.5 units high, so size 255 gives characters
    // of about 900 and lines of over 1000. Tripled, that is more than 3000, against a body of
    // 2570.
    d->Append("$d255;$Ht;");
    for (int i = 0; i < 20; ++i)
        d->Append("Word\n");
    // The time limit catches a layout that keeps retrying a line that cannot fit. A loop that
    // never ended would hang in EnsurePaginated and not reach the check.
    const auto start = std::chrono::steady_clock::now();
    d->EnsurePaginated();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // Each line is taller than the body: one line a page, never laid out again.
    EXPECT_EQ(d->GetPages(), 20);
}

TEST(DokpLayout, TabStopsAndJustification)
{
    auto d = fixedDocument();
    d->m_nHeaderHeight = d->m_nFooterHeight = 0;
    pagegeometry g = d->GetPage();
    // The right margin is derived backwards to give a column of 135 units: "aa" is 32, " bb" and "
    // cc" are 48 each, and 7 remain. " dd" needs 48 more, so it wraps.
    g.nRightMargin = g.nWidth - (g.nGutter + g.nLeftMargin) - (32 + 48 + 48 + 7);  // 7 units to spare
    d->SetPageGeometry(g);
    d->Append("$jg;aa bb cc dd");
    FixedMetricCanvas dc;
    ASSERT_TRUE(d->DrawPage(dc, 1));
    ASSERT_GE(dc.texts.size(), 4u);
    // The 10 added to expected positions throughout these tests is the document's default drawing
    // origin (m_xOrigin, m_yOrigin).
    const int left = g.nGutter + g.nLeftMargin + 10;
    EXPECT_EQ(dc.texts[0].x, left);
    // The 7 spare units are shared by two gaps: 3 each, with the odd unit going to the first. The
    // gaps grow by 4 and 3, and "cc" ends exactly at 135.
    EXPECT_EQ(dc.texts[1].x, left + 32 + 3 + 1);
    EXPECT_EQ(dc.texts[2].x, left + 32 + 4 + 48 + 3);
    EXPECT_EQ(dc.texts[3].text, "dd");  // the last line is not spread

    auto t = fixedDocument();
    t->m_nHeaderHeight = t->m_nFooterHeight = 0;
    t->Append("$T300;a\tb\n");
    FixedMetricCanvas tab;
    t->DrawPage(tab, 1);
    // The tab only moves the position; it is not recorded as a text of its own.
    ASSERT_EQ(tab.texts.size(), 2u);
    // The stop is measured from nTypeLeft, not from the end of the text before the tab.
    EXPECT_EQ(tab.texts[1].x, t->GetPage().nTypeLeft + 300 + 10);

    // A word after a tab is measured from the stop as it is drawn there, without a space:
    // one that ends exactly at the right edge stays on the tab's line, one unit more wraps.
    for (const int spare : {0, -1}) {
        auto e = fixedDocument();
        e->m_nHeaderHeight = e->m_nFooterHeight = 0;
        pagegeometry eg = e->GetPage();
        // The column is 364 or 363 units wide: the stop at 300 plus "bbbb", 4 * 16 = 64. Counting
        // a leading space of 16 for that word would wrap it in both cases.
        eg.nRightMargin = eg.nWidth - (eg.nGutter + eg.nLeftMargin) - (300 + 64 + spare);
        e->SetPageGeometry(eg);
        e->Append("$T300;a\tbbbb\n");
        FixedMetricCanvas edge;
        ASSERT_TRUE(e->DrawPage(edge, 1));
        EXPECT_EQ(linesOf(edge).size(), spare == 0 ? 1u : 2u) << spare;
    }
}

TEST(DokpLayout, CentredParagraphsCentreOnlyTheirLastLine)
{
    auto d = fixedDocument();
    d->m_nHeaderHeight = d->m_nFooterHeight = 0;
    std::string text = "$jc;";
    // Thirty words of 80 units make 2400, enough to wrap. If everything fitted on one line, that
    // line would also be the last and would be centred, and the check on the first text would
    // fail.
    for (int i = 0; i < 30; ++i)
        text += "word ";
    text += "end\n";
    d->Append(text.c_str());
    FixedMetricCanvas dc;
    d->DrawPage(dc, 1);
    const int left = d->GetPage().nTextLeft + 10;
    EXPECT_EQ(dc.texts.front().x, left);
    EXPECT_GT(dc.texts.back().x, left + 100);
}

TEST(DokpLayout, IndexEntriesGetTheirPageRightAlignedWithLeaders)
{
    // Both index entries are made on page 2. VoceIndice's entry gets a page number in the index,
    // while AncoraIndice's only ties the id 42 to its page.
    auto d = fixedDocument();
    d->Append("first page\f");
    d->VoceIndice(1, "Chapter\n");
    d->Append("second page\n");
    d->AncoraIndice(0, 42, "Anchor\n");
    // The reference is resolved to the page number of anchor 42, so the drawn line begins with
    // "2".
    d->Append("$!K42; is the anchor's page\n");
    d->EnsurePaginated();
    EXPECT_EQ(d->GetLinkPage(42), 2);
    const auto idx = bytesOf(d->GetIndexText());
    // Only the last 17 bytes are compared, 10 for "Chapter\v2\n" and 7 for "Anchor\n", because
    // other bytes come before the entries. Pagination has put "\v2" in front of the first entry's
    // newline.
    const std::string tail(idx.end() - 17, idx.end());
    EXPECT_EQ(tail, std::string("Chapter\v2\nAnchor\n"));
    FixedMetricCanvas dc;
    d->m_nHeaderHeight = d->m_nFooterHeight = 0;
    ASSERT_TRUE(d->DrawIndexPage(dc, 1));
    ASSERT_GE(dc.texts.size(), 2u);
    EXPECT_EQ(dc.texts[1].text, "2");
    // The number is right aligned: its one character of 16 ends 2 units short of the text's right
    // edge.
    EXPECT_EQ(dc.texts[1].x, d->GetPage().nTextRight - 2 - 16 + 10);
    // The leaders are drawn as single pixels, so they show up in the pixel count and not among the
    // texts.
    EXPECT_GT(dc.pixels, 10);
    FixedMetricCanvas page2;
    d->DrawPage(page2, 2);
    EXPECT_EQ(linesOf(page2).back(), "2 is the anchor's page");
}

TEST(DokpLayout, PaginatingTheTextAloneLeavesNoLinks)
{
    auto d = fixedDocument();
    d->Append("first page\f");
    d->AncoraIndice(0, 42, "Anchor\n");
    d->Append("second page\n");
    d->EnsurePaginated();
    ASSERT_EQ(d->GetLinkPage(42), 2);
    // Run on its own, this step drops the links gathered by EnsurePaginated and does not rebuild
    // them. An id without a link then gives page 0, while the page count stays valid.
    d->PaginateText(d->MeasureDc());
    EXPECT_EQ(d->GetLinks().GetCount(), 0);
    EXPECT_EQ(d->GetLinkPage(42), 0);
    EXPECT_EQ(d->GetPages(), 2);
}

// What starts a page (a line position set by SETY or MOVEY, or a drawing moved there by
// its conditional break) leaves m_y 20 units above the body bottom: the next line (38 high)
// does not fit there and goes to the next page.
TEST(DokpLayout, ALineThatDoesNotFitBelowWhatStartsThePageGoesToTheNextOne)
{
    enum class Start { SetY, MoveY, Drawing };
    for (Start start : {Start::SetY, Start::MoveY, Start::Drawing}) {
        SCOPED_TRACE(static_cast<int>(start));
        auto d = fixedDocument();
        d->m_nHeaderHeight = d->m_nFooterHeight = 0;
        const pagegeometry g = d->GetPage();
        const int low = g.nBodyBottom - 20;
        // Writes a command followed by its 16-bit parameter, high byte first. The bytes must
        // follow the command directly, since they are read as its parameter.
        auto command16 = [&](int code, int value) {
            d->PutCommand(code);
            d->TargetBuffer() += static_cast<char>(value >> 8);
            d->TargetBuffer() += static_cast<char>(value & 255);
        };
        switch (start) {
        case Start::SetY:
            d->Append("first\f");
            command16(dokp::CMD_SETY, low);
            break;
        case Start::MoveY:
            d->Append("first\f");
            // MOVEY is relative, so from the body top it needs the distance to the position that
            // SETY is given as an absolute value.
            command16(dokp::CMD_MOVEY, low - g.nBodyTop);
            break;
        case Start::Drawing:
            // Too tall for the room left below "first": its conditional break moves it to the
            // top of page 2.
            d->Append("first\n");
            // The drawing is 20 units shorter than the body. Below "first", which took 38, it
            // cannot fit. At the top of page 2 it can, and it leaves just those 20 units.
            d->BeginDrawing(0, 150, 1000, g.nBodyBottom - g.nBodyTop - 20, 1.f, 1, 0);
            d->DrawLine(0, 0, 1, 1);
            d->EndDrawing();
            break;
        }
        d->Append("next\nlast\n");
        d->EnsurePaginated();
        // Page 1 holds "first", page 2 only what moved the position down, and page 3 both
        // remaining lines.
        EXPECT_EQ(d->GetPages(), 3);
        FixedMetricCanvas page2, page3;
        ASSERT_TRUE(d->DrawPage(page2, 2));
        ASSERT_TRUE(d->DrawPage(page3, 3));
        EXPECT_TRUE(page2.texts.empty());
        EXPECT_EQ(linesOf(page3), (std::vector<std::string>{"next", "last"}));
    }
}

// A line that does not fit even where it starts at the body top (moved down by its own
// command) stays there: moved to the next page it would not fit again, page after page.
TEST(DokpLayout, ALineThatFitsOnNoPageStaysAtTheTopOfItsPage)
{
    auto d = fixedDocument();
    d->m_nHeaderHeight = d->m_nFooterHeight = 0;
    for (int i = 0; i < 2; ++i) {
        d->Append("a ");
        // The move sits inside the line, so it is repeated wherever the line is laid out again. At
        // 3000 units (bytes 11 and 184, as 11 * 256 + 184 = 3000) it exceeds any body of 2570.
        d->PutCommand(dokp::CMD_MOVEY);
        d->TargetBuffer() += static_cast<char>(3000 >> 8);
        d->TargetBuffer() += static_cast<char>(3000 & 255);
        d->Append("b\n");
    }
    const auto started = std::chrono::steady_clock::now();
    d->EnsurePaginated();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(d->GetPages(), 2);
    FixedMetricCanvas page2;
    ASSERT_TRUE(d->DrawPage(page2, 2));
    EXPECT_FALSE(page2.texts.empty());
}

TEST(DokpLayout, PageLimitAndCancel)
{
    auto d = fixedDocument();
    d->Append("a\fb\fc\fd\fe");
    d->m_nMaxPages = 1;
    d->EnsurePaginated();
    // The limit stops pagination after page 1, but the start of the next page is already recorded:
    // position 2, just past "a" and its form feed.
    ASSERT_EQ(d->GetPageRecords().GetCount(), 2);
    EXPECT_EQ(d->GetPageRecords()[1].nStartPos, 2);

    struct Cancel : DokpProgress {
        int calls = 0;
        std::string title;
        void Open(const char* t) override { title = t; }
        // Returning false asks the engine to stop. The first call lets it go on and the second
        // cancels, which leaves three records where the text would fill five pages.
        bool SetProgress(int, int) override { return ++calls < 2; }
        void Close() override {}
    } progress;
    auto c = fixedDocument();
    // fixedDocument switches progress off, so it has to be turned on again for the engine to call
    // the object. That object is declared before the document and therefore outlives it.
    c->m_bShowProgress = 1;
    c->SetProgress(&progress);
    c->Append("a\fb\fc\fd\fe");
    c->EnsurePaginated();
    EXPECT_EQ(c->GetPageRecords().GetCount(), 3);
    EXPECT_EQ(progress.title, "Reimpaginazione e creazione indice in corso...");
}

// Line breaks are fixed by the pagination's metric. Drawing at another zoom, or on a device whose
// fonts are wider, must place the same words on the same lines and not measure them afresh.
TEST(DokpLayout, ScreenZoomAndPrintBreakLinesAlike)
{
    auto d = fixedDocument();
    std::string text = "$jg;";
    // A long word among every seven gives the lines uneven amounts of spare room, so a break
    // decided by another metric would be likely to show.
    for (int i = 0; i < 400; ++i)
        text += (i % 7 == 0) ? "longerword " : "w ";
    text += "\n$jc;$d14;centred heading\n$js;$d9;$T400;col\tone\tend\n";
    for (int i = 0; i < 6; ++i)
        d->Append(text.c_str());
    d->StartTabella(0, 0, 60, 1, 1, 3, 300, 400, 500);
    for (int i = 0; i < 90; ++i)
        d->Cella("c%d", i);
    d->EndTabella();
    d->Append(text.c_str());
    d->EnsurePaginated();
    ASSERT_GE(d->GetPages(), 3);
    for (int page = 1; page <= d->GetPages(); ++page) {
        SCOPED_TRACE(page);
        FixedMetricCanvas screen, zoomed;
        WidePrinter printer;
        ASSERT_TRUE(d->DrawPage(screen, page));
        d->SetZoom(2.0);
        ASSERT_TRUE(d->DrawPage(zoomed, page));
        d->SetZoom(1.0);
        // The print is drawn without the origin offset. The offset is put back afterwards because
        // the next pass draws the screen page with it again.
        d->m_xOrigin = d->m_yOrigin = 0;
        ASSERT_TRUE(d->DrawPrintedPage(printer, page, false));
        d->m_xOrigin = d->m_yOrigin = 10;
        const auto lines = linesOf(screen);
        EXPECT_GT(lines.size(), 3u);
        std::vector<std::string> zoomLines;
        for (const auto& t : zoomed.texts)
            (void)t;
        // Zoomed and printed: the same texts in the same order on the same lines.
        auto texts = [](const FixedMetricCanvas& c) {
            std::vector<std::string> v;
            for (const auto& t : c.texts)
                v.push_back(t.text);
            return v;
        };
        EXPECT_EQ(texts(zoomed), texts(screen));
        EXPECT_EQ(texts(printer), texts(screen));
        EXPECT_EQ(linesOf(zoomed).size(), lines.size());
        EXPECT_EQ(linesOf(printer).size(), lines.size());
        for (size_t i = 0; i < screen.texts.size() && i < zoomed.texts.size(); ++i) {
            // The origin is not scaled by the zoom, so it is taken off before halving. A baseline
            // at -248 on screen is -238 without it, and -486 zoomed is -476, half of which is
            // -238. The tolerance of 1 is for rounding.
            EXPECT_NEAR(-(zoomed.texts[i].y + 10) / 2.0, -(screen.texts[i].y + 10), 1.0);
            EXPECT_EQ(printer.texts[i].y, screen.texts[i].y + 10);
        }
    }
}

TEST(DokpLayout, MirroredMarginsKeepTheLineBreaks)
{
    auto d = fixedDocument();
    d->m_nHeaderHeight = d->m_nFooterHeight = 0;
    d->m_bMirrorMargins = 1;
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "word ";
    d->Append(text.c_str());
    d->EnsurePaginated();
    ASSERT_GE(d->GetPages(), 2);
    FixedMetricCanvas odd, even;
    d->DrawPage(odd, 1);
    d->DrawPage(even, 2);
    // All words are alike, so an equal length means an equal column width. The second lines are
    // compared because the very first line of the text has no leading space, while a wrapped line
    // starts with one.
    EXPECT_EQ(linesOf(odd)[1].size(), linesOf(even)[1].size());
    // The gutter moves to the right on even pages.
    EXPECT_EQ(odd.texts.front().x, 150 + 10);
    EXPECT_EQ(even.texts.front().x, 100 + 10);
}

// Mirrored margins apply to every even page drawn, of the text and of the index alike.
TEST(DokpLayout, MirroredMarginsApplyToIndexPagesToo)
{
    auto d = fixedDocument();
    d->m_nHeaderHeight = d->m_nFooterHeight = 0;
    d->m_bMirrorMargins = 1;
    // The body text alone is 200 lines of 38, or 7600 units, so it runs over several pages, and
    // the entries are meant to do the same in the index.
    for (int i = 0; i < 200; ++i) {
        d->VoceIndice(0, "Entry %d\n", i);
        d->Append("Some text of the chapter, long enough to fill pages.\n");
    }
    d->EnsurePaginated();
    ASSERT_GE(d->GetPages(), 2);
    ASSERT_GE(d->GetIndexPages(), 2);
    struct Case {
        bool index;
        int page, x;
    };
    for (const Case c : {Case{false, 1, 150 + 10}, Case{false, 2, 100 + 10}, Case{true, 1, 150 + 10},
                         Case{true, 2, 100 + 10}}) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " page " << c.page);
        FixedMetricCanvas dc;
        ASSERT_TRUE(c.index ? d->DrawIndexPage(dc, c.page) : d->DrawPage(dc, c.page));
        ASSERT_FALSE(dc.texts.empty());
        EXPECT_EQ(dc.texts.front().x, c.x);
    }
}

// The first drawing of an unpaginated document paginates it on the surface it draws on.
TEST(DokpLayout, TheFirstDrawingPaginatesOnItsOwnSurface)
{
    // This document's own measuring canvas has the normal metric, so its page starts can match
    // those of the other document only if the drawing surface did the measuring.
    auto d = fixedDocument();
    d->m_nHeaderHeight = d->m_nFooterHeight = 0;
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "word ";
    d->Append(text.c_str());
    auto wide = fixedDocument();
    wide->SetMeasureDc(std::make_unique<WidePrinter>());
    wide->m_nHeaderHeight = wide->m_nFooterHeight = 0;
    wide->Append(text.c_str());
    wide->EnsurePaginated();
    WidePrinter dc;
    // EnsurePaginated must not be called before this: the page would then already be broken with
    // the narrower metric.
    ASSERT_TRUE(d->DrawPage(dc, 1));
    EXPECT_EQ(d->GetPages(), wide->GetPages());
    EXPECT_EQ(d->GetPageRecords()[1].nStartPos, wide->GetPageRecords()[1].nStartPos);
}

TEST(DokpLayout, HeaderAndFooterBands)
{
    auto d = fixedDocument();
    d->Append("body\fsecond");
    FixedMetricCanvas dc;
    ASSERT_TRUE(d->DrawPage(dc, 2));
    // The default header: the page number at the right edge above a rule.
    bool number = false;
    for (const auto& t : dc.texts)
        number |= t.text == "2" && t.x == d->GetPage().nTextRight - 2 - 14 + 10;  // size 8: 29 high, 14 wide
    EXPECT_TRUE(number);
    EXPECT_FALSE(dc.lines.empty());

    Dokpkvr header;
    // The band of 80 units is expected to show the first line only. Page 1 is drawn because the
    // body of page 2 contains the word "second" too and would confuse the check.
    header.Append("My header line\nsecond line");
    d->SetHeader(80, header);
    d->m_nFooterHeight = 0;
    FixedMetricCanvas custom;
    d->DrawPage(custom, 1);
    bool first = false, second = false;
    for (const auto& t : custom.texts) {
        first |= t.text.find("header") != std::string::npos;
        second |= t.text.find("second") != std::string::npos;
    }
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
}

TEST(DokpLayout, AConditionalBreakNeedsItsRoom)
{
    // Room left on page 1 after 60 lines of 38: 2570 - 2280 = 290.
    for (int wanted : {200, 289, 290, 400}) {
        SCOPED_TRACE(wanted);
        auto d = fixedDocument();
        for (int i = 0; i < 60; ++i)
            d->Append("line\n");
        // The break is written byte by byte since its parameter can contain a zero, as 200 does in
        // its high byte, and a C string would end there.
        CBufferkvr& t = d->TargetBuffer();
        for (int b : {4, 2, wanted >> 8, wanted & 255, 12})
            t += static_cast<char>(b);
        d->Append("kept together\n");
        d->EnsurePaginated();
        // The wanted room must be strictly less than what is left: 289 stays on page 1, while 290
        // equals the room and already breaks.
        EXPECT_EQ(d->GetPages(), wanted < 290 ? 1 : 2);
    }
}

TEST(DokpLayout, PageNumbersAreBroughtIntoRange)
{
    auto d = fixedDocument();
    d->m_nHeaderHeight = d->m_nFooterHeight = 0;
    d->Append("one\ftwo\fthree");
    FixedMetricCanvas low, high;
    // Numbers below 1 are drawn as the first page and those past the end as the last, and the call
    // still succeeds.
    ASSERT_TRUE(d->DrawPage(low, 0));
    ASSERT_TRUE(d->DrawPage(high, 99));
    EXPECT_EQ(linesOf(low), std::vector<std::string>{"one"});
    EXPECT_EQ(linesOf(high), std::vector<std::string>{"three"});
}

TEST(DokpLayout, SuperscriptSitsAtTheTopAndRulesFollowTheirLine)
{
    auto d = fixedDocument();
    d->m_nHeaderHeight = d->m_nFooterHeight = 0;
    d->Append("x$Za;2$Z;\b");
    FixedMetricCanvas dc;
    d->DrawPage(dc, 1);
    ASSERT_EQ(dc.texts.size(), 2u);
    EXPECT_EQ(dc.texts[0].y, -(200 + 38 + 10));      // baseline at the bottom of the line
    // The superscript's run is 16 high, so its line height is 16 + 16 / 5 = 19, measured down from
    // the top of the line at 200.
    EXPECT_EQ(dc.texts[1].y, -(200 + 10) - 19);      // one run height below the top, half size
    EXPECT_EQ(dc.texts[1].font.height, -16);
    ASSERT_EQ(dc.lines.size(), 1u);                  // the rule under the line
    EXPECT_EQ(dc.lines[0].y1, -(200 + 3 + 38 + 10));
}

TEST(DokpLayout, PositionAndStateStacks)
{
    auto d = fixedDocument();
    d->m_nHeaderHeight = d->m_nFooterHeight = 0;
    // The two stacks are separate: PUSHSTATE keeps the text edges and font state, PUSHPOS the
    // vertical position. Each pop must undo only its own kind.
    d->PutCommand(dokp::CMD_PUSHSTATE);
    d->Append("$L500;$bs;indented\n");
    d->PutCommand(dokp::CMD_POPSTATE);  // text edges and the whole state back
    d->Append("back\n");
    d->PutCommand(dokp::CMD_PUSHPOS);
    d->Append("one\ntwo\n");
    d->PutCommand(dokp::CMD_POPPOS);  // y back to before "one"
    d->Append("over\n");
    d->PutCommand(dokp::CMD_POPPOS);  // an empty stack changes nothing
    d->Append("end\n");
    FixedMetricCanvas dc;
    ASSERT_TRUE(d->DrawPage(dc, 1));
    ASSERT_EQ(dc.texts.size(), 6u);
    const int left = d->GetPage().nTextLeft + 10;
    EXPECT_EQ(dc.texts[0].x, left + 500);
    EXPECT_EQ(dc.texts[0].font.weight, 800);
    EXPECT_EQ(dc.texts[1].x, left);
    EXPECT_EQ(dc.texts[1].font.weight, 400);
    EXPECT_EQ(dc.texts[4].text, "over");
    EXPECT_EQ(dc.texts[4].y, dc.texts[2].y);
    // "end" lands at the height of "two", one line below "over". Had the second pop moved the
    // position, it would be elsewhere.
    EXPECT_EQ(dc.texts[5].y, dc.texts[3].y);
}

TEST(DokpLayout, ACutOffCommandEndsTheText)
{
    auto d = fixedDocument();
    d->m_nHeaderHeight = d->m_nFooterHeight = 0;
    CBufferkvr& t = d->TargetBuffer();
    // The bytes go straight into the buffer because the cut-off command contains a zero, which a C
    // string cannot carry.
    for (char c : std::string("text "))
        t += c;
    t += static_cast<char>(0);
    t += static_cast<char>(24);  // a table start cut off
    t += static_cast<char>(9);
    d->EnsurePaginated();
    EXPECT_EQ(d->GetPages(), 1);
    FixedMetricCanvas dc;
    d->DrawPage(dc, 1);
    // The text before the incomplete command is still drawn whole, trailing space included.
    EXPECT_EQ(linesOf(dc).front(), "text ");
}

} // namespace
