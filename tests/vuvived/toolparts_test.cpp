// Sortable lists, tree levels, check trees, colours and the tool-tip ticks.
#include "graphics/colours.h"
#include "graphics/toolparts.h"
#include "windows/cdialog.h"
#include "windows/listparts.h"
#include "windows/sortablelist.h"
#include "windows/kernel.h"
#include "messages.h"
#include "windows_fixture.h"

#include <QListWidget>
#include <gtest/gtest.h>

using namespace kvrtools;

// Checks rows that sort by typed columns, a tree level clamp, a tool-tip tick counter, cell
// colours and a tree of check boxes. A row is one tab-separated string with a key, its index in
// order of adding, which stays with it while sorting changes its position. The sortable list is
// tested first as a plain object, then inside a modal dialog. The dialog tests add rows before
// ModalRun, drive the open dialog from the whenModal callback, and compare the collected results
// once ModalRun has returned.
TEST(SortableRows, IntegerTextAndRealColumns)
{
    SortableRows list({SortableRows::Text, SortableRows::Integer, SortableRows::Real});
    list.AddRow("b\t10\t2.5");
    list.AddRow("a\t9\t-1");
    list.AddRow("c\t100\t2.25");
    ASSERT_TRUE(list.Sort(1));
    EXPECT_EQ(list.GetRowKey(0), 1);  // 9 before 10 before 100
    EXPECT_EQ(list.GetRowKey(1), 0);
    EXPECT_EQ(list.GetRowKey(2), 2);
    // Three rows fill positions 0 to 2, so position 3 has no key and gives -1.
    EXPECT_EQ(list.GetRowKey(3), -1);

    SortableRows text({SortableRows::Integer, SortableRows::Text});
    text.AddRow("1\t9");
    text.AddRow("2\t10");
    ASSERT_TRUE(text.Sort(1));
    EXPECT_EQ(text.RowAt(0), "2\t10");  // as text "10" before "9"

    // As reals, -1 < 2.25 < 2.5 gives keys 1, 2, 0; whole numbers alone would leave the last two
    // tied at 2.
    ASSERT_TRUE(list.Sort(2));
    EXPECT_EQ(list.GetRowKey(0), 1);
    EXPECT_EQ(list.GetRowKey(1), 2);
    EXPECT_EQ(list.GetRowKey(2), 0);
}

// A new list counts as sorted by column 0, ascending, before any click. That is why the very first
// click on that column already reverses it.
TEST(SortableRows, HeaderClicksFlipTheSortedColumnOnly)
{
    SortableRows list({SortableRows::Integer, SortableRows::Integer});
    list.AddRow("1\t20");
    list.AddRow("2\t10");
    ASSERT_TRUE(list.HeaderClick(0));  // column 0 already sorted: descending
    EXPECT_FALSE(list.Ascending());
    EXPECT_EQ(list.GetRowKey(0), 1);
    ASSERT_TRUE(list.HeaderClick(0));
    EXPECT_TRUE(list.Ascending());
    EXPECT_EQ(list.GetRowKey(0), 0);
    ASSERT_TRUE(list.HeaderClick(1));  // another column: its own direction
    EXPECT_TRUE(list.Ascending());
    EXPECT_EQ(list.GetRowKey(0), 1);
    EXPECT_FALSE(list.HeaderClick(2));
    // The row is named by its key: key 1 stands at position 0 here. Its new number 5 is still
    // below 20, so position 0 holds with or without a new sort.
    ASSERT_TRUE(list.SetRowText(1, "2\t5"));
    EXPECT_EQ(list.RowAt(0), "2\t5");
    EXPECT_FALSE(list.SetRowText(7, "x"));
    // A text without tabs comes back whole, even when a later column is asked for.
    EXPECT_STREQ(ColumnText("no tabs", 3), "no tabs");
}

TEST(TreeLevels, ClampedToOneToEleven)
{
    EXPECT_EQ(ClampTreeLevel(-4), 1);
    EXPECT_EQ(ClampTreeLevel(0), 1);
    EXPECT_EQ(ClampTreeLevel(5), 5);
    EXPECT_EQ(ClampTreeLevel(12), 11);
}

// Tick takes the cursor position and the size of the area. It answers true just once, on the tick
// that brings the tip up; Shown and Running tell the state after that.
TEST(ToolTipTicker, ShowsAfterElevenRestingTicks)
{
    ToolTipTicker tip;
    ASSERT_TRUE(tip.Start(5, 5));
    EXPECT_FALSE(tip.Start(6, 6));  // already running
    for (int i = 1; i <= 10; ++i)
        EXPECT_FALSE(tip.Tick(5, 5, 20, 20)) << i;
    EXPECT_TRUE(tip.Tick(5, 5, 20, 20));
    EXPECT_TRUE(tip.Shown());
    EXPECT_FALSE(tip.Tick(5, 5, 20, 20));
    // Moving inside keeps it; moving out ends it.
    tip.Tick(7, 7, 20, 20);
    EXPECT_TRUE(tip.Running());
    // x = 30 lies outside the 20-wide area, which ends both the tip and the ticking.
    tip.Tick(30, 7, 20, 20);
    EXPECT_FALSE(tip.Running());
    EXPECT_FALSE(tip.Shown());
}

TEST(Colours, PaletteRuleAndComponents)
{
    EXPECT_EQ(FastColorOfCell(607), RGB(255, 0, 153));
    EXPECT_EQ(FastColorOfCell(1812), RGB(255, 255, 255));
    EXPECT_EQ(FastColorOfCell(2018), RGB(255, 255, 255));
    EXPECT_EQ(FastColorOfCell(101), RGB(0, 0, 0));
    EXPECT_EQ(FastColorOfCell(703), RGB(0, 102, 51));
    EXPECT_EQ(FastColorOfCell(2001), RGB(0, 0, 0));
    // A number outside the palette gives 0, the same value as black, so the result alone cannot
    // tell the two apart.
    EXPECT_EQ(FastColorOfCell(5000), 0u);
    // Each component keeps only its low byte: 300 - 256 = 44.
    EXPECT_EQ(RgbFromComponents(300, 0, 0), RGB(44, 0, 0));
    EXPECT_EQ(RgbFromComponents(10, 20, 30), RGB(10, 20, 30));
}

class ToolImagesTest : public WindowsTest {};

// Each item holds a pointer to the caller's bool and a checked state of its own. Toggling changes
// only that state until ApplyValues writes it back, so the bools must outlive the tree's use of
// them.
TEST(CheckTree, ImagesToggleAndApply)
{
    bool a = true, b = false;
    CheckTree tree;
    tree.AddItem(1, "A", &a);
    tree.AddItem(2, "B", &b);
    // An item with a null pointer is a plain label: it has no check image and cannot be toggled.
    tree.AddItem(1, "label", nullptr);
    ASSERT_EQ(tree.Items().size(), 3u);
    EXPECT_EQ(CheckTree::ImageOf(tree.Items()[0]), CheckTree::Checked);
    EXPECT_EQ(CheckTree::ImageOf(tree.Items()[1]), CheckTree::Unchecked);
    EXPECT_EQ(tree.Items()[1].level, 2);
    EXPECT_EQ(CheckTree::ImageOf(tree.Items()[2]), CheckTree::NoImage);
    EXPECT_EQ(tree.GetSelected(), -1);
    EXPECT_FALSE(tree.ToggleSelected());
    tree.Select(1);
    ASSERT_TRUE(tree.ToggleSelected());
    EXPECT_EQ(CheckTree::ImageOf(tree.Items()[1]), CheckTree::Checked);
    EXPECT_FALSE(b);
    tree.ApplyValues();
    EXPECT_TRUE(b);
    EXPECT_TRUE(a);
    tree.Select(2);
    EXPECT_FALSE(tree.ToggleSelected());

    MessageCapture capture;
    tree.AddItem(0, "zero", nullptr);  // below 1: the top level
    EXPECT_EQ(tree.Items().back().level, 1);
    tree.AddItem(14, "deep", nullptr);  // reported by the tree view when it shows the item
    // Only the lower bound is applied on adding; 14 is stored unchanged and no message appears
    // yet.
    EXPECT_EQ(tree.Items().back().level, 14);
    EXPECT_TRUE(capture.texts().empty());
}

namespace {

class ListDialog : public CDialog {
public:
    ListDialog() : lists(this)
    {
        using C = kvr::DlgCtl;
        kvr::addDialogTemplate({"SortTestDlg", "Liste", 8, 200, 120,
                                {{20, C::ListBox, "", 5, 5, 150, 80, 0},
                                 {31, C::Button, "Nome", 5, 90, 40, 12, 0},
                                 {32, C::Button, "Numero", 50, 90, 40, 12, 0},
                                 {IDCANCEL, C::Button, "Chiudi", 150, 100, 40, 12, 0}}});
        ResourceName("SortTestDlg");
    }
    // The base class sees each message first, and a nonzero answer from it ends the handling. The
    // header commands 31 and 32 have no case here.
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (CDialog::WndProc(msg, wParam, lParam))
            return 1;
        if (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL)
            End(0);
        return 0;
    }
    // LB_GETTEXT is given no buffer size, so a test row must fit in 64 characters with its
    // terminator.
    std::string Line(int pos) const
    {
        char text[64] = {};
        SendItemMessage(20, LB_GETTEXT, WPARAM(pos), reinterpret_cast<LPARAM>(text));
        return text;
    }
    SortableListkvr lists;
};

} // namespace

TEST_F(ToolImagesTest, SortableListInADialogSortsOnHeaderClicks)
{
    ListDialog d;
    ASSERT_TRUE(d.lists.AddList(20, {SortableRows::Text, SortableRows::Integer}, {31, 32}, {60}));
    EXPECT_FALSE(d.lists.AddList(20, {SortableRows::Text}, {31}, {}));
    for (const char* row : {"b\t10", "a\t9", "c\t100"})
        ASSERT_TRUE(d.lists.AddRow(20, row));
    std::vector<std::string> byNumber, byNumberDown, byName;
    // The starting values differ from what a successful call would leave, so the checks below can
    // show that the failed query wrote nothing to column and selection.
    int keyAfter = -2, column = -1, selection = -2;
    bool ascending = true, sortedInfo = true;
    MessageCapture capture;
    whenModal(d, [&] {
        kvr::sendMessage(d.GetHWND(), WM_COMMAND, 32, 0);  // the numbers, ascending
        byNumber = {d.Line(0), d.Line(1), d.Line(2)};
        kvr::sendMessage(d.GetHWND(), WM_COMMAND, 32, 0);  // the sorted column again: descending
        byNumberDown = {d.Line(0), d.Line(1), d.Line(2)};
        // The query of the sorted column is not built: it says so and answers false.
        sortedInfo = d.GetSortedInfo(20, &column, &selection, &ascending);
        // The names come up ascending although the numbers were last sorted descending: a column
        // does not inherit the other's direction.
        kvr::sendMessage(d.GetHWND(), WM_COMMAND, 31, 0);
        byName = {d.Line(0), d.Line(1), d.Line(2)};
        keyAfter = d.lists.GetRowKey(20, 0);
        // The new text replaces "a" in place. "z" stays at the top of an ascending list, so
        // changing a text does not sort again.
        d.lists.SetRowText(20, 1, "z\t1");
        byName[0] = d.Line(0);
        kvr::sendMessage(d.GetHWND(), WM_COMMAND, IDCANCEL, 0);
    });
    d.ModalRun(nullptr);
    EXPECT_EQ(byNumber, (std::vector<std::string>{"a\t9", "b\t10", "c\t100"}));
    EXPECT_EQ(byNumberDown, (std::vector<std::string>{"c\t100", "b\t10", "a\t9"}));
    EXPECT_EQ(byName[1], "b\t10");
    EXPECT_EQ(keyAfter, 1);  // "a" was added second
    EXPECT_EQ(byName[0], "z\t1");
    // An unknown list answers 0, which is also a valid key.
    EXPECT_EQ(d.lists.GetRowKey(99, 0), 0);
    EXPECT_FALSE(sortedInfo);
    EXPECT_EQ(column, -1);
    EXPECT_EQ(selection, -2);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].kind, kvr::MessageError);
    EXPECT_EQ(capture.messages()[0].text, "DA FARE!");
    EXPECT_EQ(capture.messages()[0].caption,
              "bool CDialog::GetSortedInfo(int ListBoxId, int *colonna, int *cursel, bool *bAscending) const");
}

TEST_F(ToolImagesTest, EveryDialogCarriesASortableListWithItsTabStopsSetOnOpening)
{
    ListDialog d;
    const int kinds[2] = {0x100 | SortableRows::Text, SortableRows::Integer};  // the low byte counts
    const int headers[2] = {31, 32};
    const int stops[1] = {60};
    ASSERT_EQ(d.AddSortableList(20, 2, kinds, headers, stops), 1);
    EXPECT_EQ(d.AddSortableList(20, 2, kinds, headers, stops), 0);
    EXPECT_EQ(d.AddSortableList(21, 2, kinds, headers, nullptr), 0);
    for (const char* row : {"b\t10", "a\t9", "c\t100"})
        EXPECT_EQ(d.AddListRow(20, row), 1);
    EXPECT_EQ(d.AddListRow(22, "x"), 0);
    QList<qreal> tabStops;
    int shownBeforeSort = -1, keyOfFirst = -1;
    bool sorted = false, renamed = false;
    std::vector<std::string> byNumber, byName;
    whenModal(d, [&] {
        // If the control is not found, tabStops stays empty and the comparison below fails instead
        // of a null pointer being used.
        auto* list = qtControl<QListWidget>(d.GetHWND(), 20);
        if (list)
            tabStops = list->property("kvrTabStops").value<QList<qreal>>();
        // Rows added before opening are not in the list box yet; the sort that follows puts them
        // there.
        shownBeforeSort = static_cast<int>(d.SendItemMessage(20, LB_GETCOUNT, 0, 0));
        sorted = d.SortList(20, 1);
        byNumber = {d.Line(0), d.Line(1), d.Line(2)};
        keyOfFirst = d.GetListRowKey(20, 0);
        // Key 1 now reads "z", and the descending sort by name uses the new text: z, c, b.
        renamed = d.SetListRowText(20, keyOfFirst, "z\t1");
        // The names: SortList leaves the sorted column as it was (the first), so its header
        // flips it to descending.
        kvr::sendMessage(d.GetHWND(), WM_COMMAND, 31, 0);
        byName = {d.Line(0), d.Line(1), d.Line(2)};
        kvr::sendMessage(d.GetHWND(), WM_COMMAND, IDCANCEL, 0);
    });
    d.ModalRun(nullptr);
    EXPECT_EQ(tabStops, (QList<qreal>{90}));  // 60 dialog units at 8 points
    EXPECT_EQ(shownBeforeSort, 0);
    EXPECT_TRUE(sorted);
    EXPECT_EQ(byNumber, (std::vector<std::string>{"a\t9", "b\t10", "c\t100"}));
    EXPECT_EQ(keyOfFirst, 1);  // "a" was added second
    EXPECT_TRUE(renamed);
    EXPECT_EQ(byName, (std::vector<std::string>{"z\t1", "c\t100", "b\t10"}));
    EXPECT_EQ(d.GetListRowKey(22, 0), 0);
    EXPECT_FALSE(d.SortList(22, 0));
    EXPECT_FALSE(d.SetListRowText(22, 0, "x"));
}
