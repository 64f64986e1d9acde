// The table builders of the document engine and the geometry of tables in the layout.
#include "dokp_fixture.h"
#include "../messages.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<unsigned char>;

TEST(DokpTables, StartTabellaWritesTheCommandAndTheHeadEnd)
{
    Dokpkvr d;
    ASSERT_TRUE(d.StartTabella(0, 0, 50, 1, 2, 2, 400, 600));
    EXPECT_EQ(bytesOf(d.GetText()), (Bytes{0, 24, 50, 0, 2, 1, 2, 0, 0, 1, 144, 2, 88, 3}));
}

TEST(DokpTables, BadLayoutsWriteNothing)
{
    Dokpkvr d;
    EXPECT_FALSE(d.StartTabella(0, 0, 0, 1, 2, 1, 400));
    EXPECT_FALSE(d.StartTabella(0, 0, 50, 1, 2, 0));
    EXPECT_FALSE(d.ContinueTabella(50, 1, 70000));
    EXPECT_FALSE(d.StartIntestazioneTabella(0, 0, 300, 1, 2, 1, 400));
    EXPECT_EQ(d.GetText().GetLength(), 0);
}

TEST(DokpTables, HeaderRowsPatchTheirHeightIntoTheConditionalBreak)
{
    Dokpkvr d;
    ASSERT_TRUE(d.StartIntestazioneTabella(1, 0, 40, 1, 1, 2, 300, 300));
    d.Cella("A");
    d.Cella("B");
    d.Cella("C");
    EXPECT_EQ(d.Cella("D"), 2);
    ASSERT_TRUE(d.EndIntestazioneStartTabella(50, 2, 300, 300));
    const Bytes b = bytesOf(d.GetText());
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 5), (Bytes{4, 2, 0, 130, 12}));
    EXPECT_EQ(b[5], 0);
    EXPECT_EQ(b[6], 28);
    EXPECT_EQ(b.back(), 3);
}

TEST(DokpTables, AThirdCellInATwoColumnRowLeavesTheRowIncomplete)
{
    MessageCapture capture;
    Dokpkvr d;
    ASSERT_TRUE(d.StartTabella(0, 0, 50, 1, 2, 2, 400, 600));
    d.Cella("a");
    d.Cella("b");
    EXPECT_EQ(d.Cella(dokp::rgb(255, 0, 0), "c"), 1);
    EXPECT_EQ(d.GetCellsInRow(), 1);
    d.EndTabella();
    const auto texts = capture.texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "EndTabella() chiamata prima di completare la o le righe precedenti");
    const Bytes b = bytesOf(d.GetText());
    EXPECT_EQ(Bytes(b.end() - 2, b.end()), (Bytes{0, 25}));
    // The coloured cell: fill flag 1 and red, green, blue.
    const Bytes cell{0, 26, 1, 255, 0, 0, 'c', 2};
    EXPECT_NE(std::search(b.begin(), b.end(), cell.begin(), cell.end()), b.end());
}

TEST(DokpTables, PlacementAndCellsInTheLayout)
{
    auto d = fixedDocument();
    d->m_nHeaderHeight = d->m_nFooterHeight = 0;
    FixedMetricCanvas dc;
    ASSERT_TRUE(d->StartTabella(5, 0, 50, 8, 2, 2, 300, 200));
    d->Cella("x");
    d->Cella("y");
    d->EndTabella();
    d->Append("after");
    d->EnsurePaginated();
    // Drawn: the cells lie side by side from text right - 500, with no rules (colour 8).
    ASSERT_TRUE(d->DrawPage(dc, 1));
    const int left = d->GetPage().nTextRight - 500 + 10;  // origin 10
    ASSERT_GE(dc.texts.size(), 3u);
    EXPECT_EQ(dc.texts[0].text, "x");
    EXPECT_EQ(dc.texts[0].x, left + 4);
    EXPECT_EQ(dc.texts[1].x, left + 300 + 4);
    EXPECT_TRUE(dc.lines.empty());
    // After the table the text goes on below the row.
    EXPECT_EQ(dc.texts[2].text, "after");
    EXPECT_EQ(dc.texts[2].x, d->GetPage().nTextLeft + 10);
}

TEST(DokpTables, CellTextIsAlignedByItsMeasuredWidth)
{
    // A cell 400 wide holds its text between its edges + 4 and - 4: left, centred and
    // right-aligned text of two runs ("ab", then " cd") is placed by the width of both.
    struct Case {
        const char* cell;
        int justify;
    };
    for (const Case& c : {Case{"ab cd", 1}, Case{"$jc;ab cd", 3}, Case{"$jd;ab cd", 2}}) {
        SCOPED_TRACE(c.cell);
        auto d = fixedDocument();
        d->m_nHeaderHeight = d->m_nFooterHeight = 0;
        ASSERT_TRUE(d->StartTabella(0, 0, 50, 0, 1, 1, 400));
        d->Cella("%s", c.cell);
        d->EndTabella();
        FixedMetricCanvas dc;
        ASSERT_TRUE(d->DrawPage(dc, 1));
        ASSERT_EQ(dc.texts.size(), 2u);
        EXPECT_EQ(dc.texts[0].text, "ab");
        EXPECT_EQ(dc.texts[1].text, " cd");
        const int charWidth = std::abs(dc.texts[0].font.height) / 2;
        const int width = 5 * charWidth;
        const int left = d->GetPage().nTypeLeft + 10 + 4;  // origin 10
        const int right = d->GetPage().nTypeLeft + 10 + 400 - 4;
        const int expected = c.justify == 1 ? left : c.justify == 3 ? left + (right - left - width) / 2 : right - width;
        EXPECT_EQ(dc.texts[0].x, expected);
        EXPECT_EQ(dc.texts[1].x, expected + 2 * charWidth);
        EXPECT_LE(dc.texts[1].x + 3 * charWidth, right);
    }
}

TEST(DokpTables, ATableEndingAtAPageBreakLeavesTheNextPageWithoutItsHeader)
{
    auto d = fixedDocument();
    d->m_nHeaderHeight = d->m_nFooterHeight = 0;
    ASSERT_TRUE(d->StartIntestazioneTabella(0, 0, 100, 1, 1, 1, 1000));
    d->Cella("HEAD");
    ASSERT_TRUE(d->EndIntestazioneStartTabella(200, 1, 1000));
    for (int i = 0; i < 12; ++i)  // exactly fills page 1: the page breaks after the last row
        d->Cella("row%d", i);
    d->EndTabella();
    d->Append("after the table\n");
    d->EnsurePaginated();
    ASSERT_EQ(d->GetPages(), 2);
    EXPECT_EQ(d->GetPageRecords()[1].nTablePos, -1);
    FixedMetricCanvas dc;
    d->DrawPage(dc, 2);
    std::string text;
    for (const auto& t : dc.texts)
        text += t.text;
    ASSERT_FALSE(dc.texts.empty());
    EXPECT_EQ(text, "after the table");
    EXPECT_EQ(dc.texts[0].y, -(200 + 38 + 10));  // at the top of the body
}

TEST(DokpTables, FlagBitThreeDrawsRulesOnlyAroundBlocksOfRows)
{
    for (int flags : {0, 8}) {
        SCOPED_TRACE(flags);
        auto d = fixedDocument();
        d->m_nHeaderHeight = d->m_nFooterHeight = 0;
        ASSERT_TRUE(d->StartTabella(flags, 0, 50, 1, 2, 2, 400, 600));
        for (int i = 0; i < 6; ++i)
            d->Cella(dokp::rgb(200, 200, 200), "c%d", i);
        d->EndTabella();
        FixedMetricCanvas dc;
        d->DrawPage(dc, 1);
        int horizontal = 0, vertical = 0;
        for (const auto& l : dc.lines)
            (l.y1 == l.y2 ? horizontal : vertical) += 1;
        EXPECT_EQ(vertical, 12);  // both edges of every cell
        EXPECT_EQ(horizontal, flags ? 2 + 1 : 12);  // with it: the first row's tops and the table's bottom
        EXPECT_EQ(dc.fills, 6);
    }
}

TEST(DokpTables, HeaderRowsRepeatOnEveryPageTheTableRunsOnto)
{
    auto d = fixedDocument();
    ASSERT_TRUE(d->StartIntestazioneTabella(0, 0, 100, 1, 1, 1, 1000));
    d->Cella("HEAD");
    ASSERT_TRUE(d->EndIntestazioneStartTabella(200, 1, 1000));
    for (int i = 0; i < 30; ++i)
        d->Cella("row%d", i);
    d->EndTabella();
    // A header band of its own, kept at the document's header height.
    Dokpkvr header;
    header.Append("Testata");
    d->SetHeader(d->m_nHeaderHeight, header);
    d->EnsurePaginated();
    ASSERT_GE(d->GetPages(), 2);
    const auto& records = d->GetPageRecords();
    EXPECT_GE(records[1].nTablePos, 0);
    if (getenv("DOKP_DEBUG"))
        for (int i = 0; i < records.GetCount(); ++i)
            printf("record %d start %d table %d text %.8s\n", i, records[i].nStartPos, records[i].nTablePos,
                   d->GetText().GetData() + records[i].nStartPos + 6);
    FixedMetricCanvas dc;
    ASSERT_TRUE(d->DrawPage(dc, 2));
    ASSERT_GE(dc.texts.size(), 2u);
    EXPECT_EQ(dc.texts[0].text, "HEAD");
    EXPECT_EQ(dc.texts[1].text.substr(0, 3), "row");
    // Every row of every page is drawn once; each page has its header band once and the
    // table's header rows once, also where they are repeated above the rows.
    int rows = 0;
    for (int p = 1; p <= d->GetPages(); ++p) {
        FixedMetricCanvas page;
        d->DrawPage(page, p);
        int bands = 0, heads = 0;
        for (const auto& t : page.texts) {
            bands += t.text == "Testata";
            heads += t.text == "HEAD";
        }
        EXPECT_EQ(bands, 1) << p;
        EXPECT_EQ(heads, 1) << p;
        for (const auto& t : page.texts) {
            rows += t.text.rfind("row", 0) == 0;
            if (getenv("DOKP_DEBUG"))
                printf("page %d: %s y %d\n", p, t.text.c_str(), t.y);
        }
    }
    EXPECT_EQ(rows, 30);
}

} // namespace
