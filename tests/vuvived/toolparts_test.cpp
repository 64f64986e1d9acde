// Sortable lists, tree levels, tool bar buttons and the tool-tip ticks.
#include "graphics/colours.h"
#include "graphics/toolimages.h"
#include "graphics/toolparts.h"
#include "graphics/toolwin.h"
#include "windows/cdialog.h"
#include "windows/listparts.h"
#include "windows/sortablelist.h"
#include "windows/kernel.h"
#include "messages.h"
#include "windows_fixture.h"

#include <QListWidget>
#include <gtest/gtest.h>

using namespace kvrtools;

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
    EXPECT_EQ(list.GetRowKey(3), -1);

    SortableRows text({SortableRows::Integer, SortableRows::Text});
    text.AddRow("1\t9");
    text.AddRow("2\t10");
    ASSERT_TRUE(text.Sort(1));
    EXPECT_EQ(text.RowAt(0), "2\t10");  // as text "10" before "9"

    ASSERT_TRUE(list.Sort(2));
    EXPECT_EQ(list.GetRowKey(0), 1);
    EXPECT_EQ(list.GetRowKey(1), 2);
    EXPECT_EQ(list.GetRowKey(2), 0);
}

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
    ASSERT_TRUE(list.SetRowText(1, "2\t5"));
    EXPECT_EQ(list.RowAt(0), "2\t5");
    EXPECT_FALSE(list.SetRowText(7, "x"));
    EXPECT_STREQ(ColumnText("no tabs", 3), "no tabs");
}

TEST(TreeLevels, ClampedToOneToEleven)
{
    EXPECT_EQ(ClampTreeLevel(-4), 1);
    EXPECT_EQ(ClampTreeLevel(0), 1);
    EXPECT_EQ(ClampTreeLevel(5), 5);
    EXPECT_EQ(ClampTreeLevel(12), 11);
}

TEST(ToolButtons, RadioGroupsTogglesAndPushButtons)
{
    ToolButtons bar;
    bar.Add(1, true, 5);
    bar.Add(2, true, 5);
    bar.Add(3, true, 5);
    bar.Add(4, true, 0);
    bar.Add(5, false, 0);
    EXPECT_EQ(bar.LButtonDown(1), 1);
    EXPECT_EQ(bar.LButtonDown(2), 2);
    EXPECT_FALSE(bar.Find(1)->pressed);
    EXPECT_TRUE(bar.Find(2)->pressed);
    EXPECT_FALSE(bar.Find(3)->pressed);
    EXPECT_EQ(bar.LButtonDown(2), 0);  // stays pressed, nothing sent
    EXPECT_TRUE(bar.Find(2)->pressed);
    // A toggle of its own flips at each click and reports each.
    EXPECT_EQ(bar.LButtonDown(4), 4);
    EXPECT_TRUE(bar.Find(4)->pressed);
    EXPECT_EQ(bar.LButtonDown(4), 4);
    EXPECT_FALSE(bar.Find(4)->pressed);
    EXPECT_TRUE(bar.Find(2)->pressed);
    // A push button reports on release only.
    EXPECT_EQ(bar.LButtonDown(5), 0);
    EXPECT_TRUE(bar.Find(5)->pressed);
    EXPECT_EQ(bar.LButtonUp(5), 5);
    EXPECT_FALSE(bar.Find(5)->pressed);
    EXPECT_EQ(bar.RButtonDown(3), 3);
    EXPECT_EQ(bar.LButtonDown(99), 0);
}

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
    EXPECT_EQ(FastColorOfCell(5000), 0u);
    EXPECT_EQ(RgbFromComponents(300, 0, 0), RGB(44, 0, 0));
    EXPECT_EQ(RgbFromComponents(10, 20, 30), RGB(10, 20, 30));
}

class ToolImagesTest : public WindowsTest {};

TEST_F(ToolImagesTest, RaisedAndPressedImagesFrameTheBitmap)
{
    HBITMAP src = kvr::createBitmap(4, 3, RGB(1, 2, 3));
    HBITMAP raised = kvrtools::MakeRaisedImage(src);
    HBITMAP pressed = kvrtools::MakePressedImage(src, RGB(200, 100, 50));
    ASSERT_NE(raised, nullptr);
    ASSERT_NE(pressed, nullptr);
    int w = 0, h = 0;
    ASSERT_TRUE(kvr::bitmapSize(raised, w, h));
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 7);
    struct Px {
        HBITMAP b;
        int x, y;
        COLORREF c;
    } cases[] = {
        {raised, 2, 2, RGB(1, 2, 3)},        {raised, 5, 4, RGB(1, 2, 3)},
        {raised, 1, 1, RGB(215, 215, 215)},  {raised, 6, 2, RGB(90, 90, 90)},
        {raised, 3, 5, RGB(90, 90, 90)},     {raised, 0, 0, RGB(255, 255, 255)},
        {raised, 7, 0, RGB(0, 0, 0)},        {raised, 7, 6, RGB(0, 0, 0)},
        {pressed, 3, 3, RGB(1, 2, 3)},       {pressed, 6, 5, RGB(1, 2, 3)},
        {pressed, 7, 0, RGB(192, 192, 192)}, {pressed, 0, 6, RGB(192, 192, 192)},
        {pressed, 3, 0, RGB(80, 80, 80)},    {pressed, 7, 4, RGB(255, 255, 255)},
        {pressed, 4, 6, RGB(255, 255, 255)}, {pressed, 4, 2, RGB(160, 80, 40)},
        {pressed, 2, 5, RGB(160, 80, 40)},
    };
    for (const Px& p : cases)
        EXPECT_EQ(kvr::getPixel(p.b, p.x, p.y), p.c) << (p.b == raised ? "raised " : "pressed ") << p.x << "," << p.y;
    EXPECT_EQ(kvrtools::MakeRaisedImage(nullptr), nullptr);
    kvr::deleteBitmap(src);
    kvr::deleteBitmap(raised);
    kvr::deleteBitmap(pressed);
}

namespace {

// A listener that records what a tool bar sends.
class Listener : public CObj {
public:
    Listener() : CObj(21030103) {}
    std::vector<std::pair<unsigned, int>> got;
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t) override
    {
        got.emplace_back(msg, int(wParam));
        return 1;
    }
};

LPARAM at(int x, int y) { return MAKELPARAM(x, y); }

} // namespace

TEST_F(ToolImagesTest, ToolBarClicksReachTheListener)
{
    CWin parent;
    parent.SetPosSize(0, 0, 300, 100);
    ASSERT_EQ(parent.Create(), 1);
    CToolWin bar;
    Listener listener;
    bar.SetParent(&parent);
    bar.SetListener(&listener);
    bar.SetPosSize(0, 0, 200, 40);
    ASSERT_EQ(bar.Create(), 1);
    ASSERT_EQ(bar.AddButton("NoSuchBtmp", 1, 0, 0, "uno", 1, 5), 1);
    ASSERT_EQ(bar.AddButton("NoSuchBtmp", 2, 30, 0, "due", 1, 5), 2);
    ASSERT_EQ(bar.AddButton("NoSuchBtmp", 3, 60, 0, "tre", 1, 5), 3);
    ASSERT_EQ(bar.AddButton("NoSuchBtmp", 9, 90, 0, "push", 0, 0), 4);
    EXPECT_EQ(bar.AddButton("NoSuchBtmp", 9, 120, 0, "", 0, 0), 0);
    const HWND h = bar.GetHWND();
    kvr::sendMessage(h, WM_LBUTTONDOWN, 1, at(35, 5));
    EXPECT_TRUE(bar.FindButton(2)->pressed);
    kvr::sendMessage(h, WM_LBUTTONDOWN, 1, at(35, 5));  // a radio button stays pressed
    EXPECT_TRUE(bar.FindButton(2)->pressed);
    kvr::sendMessage(h, WM_LBUTTONDOWN, 1, at(65, 5));
    EXPECT_FALSE(bar.FindButton(2)->pressed);
    // The push button reports on release, also outside it.
    kvr::sendMessage(h, WM_LBUTTONDOWN, 1, at(95, 5));
    const size_t before = listener.got.size();
    kvr::sendMessage(h, WM_LBUTTONUP, 0, at(180, 35));
    kvr::sendMessage(h, WM_RBUTTONDOWN, 1, at(5, 5));
    const std::vector<std::pair<unsigned, int>> expected = {
        {WM_COMMAND, 2}, {WM_COMMAND, 3}, {WM_COMMAND, 9}, {KVR_MSG_TOOL_RBUTTON, 1}};
    EXPECT_EQ(listener.got, expected);
    EXPECT_EQ(before, 2u);
    // Resting on a button starts the tool-tip timer.
    kvr::sendMessage(h, WM_MOUSEMOVE, 0, at(5, 5));
    EXPECT_TRUE(bar.ToolTip().Running());
    EXPECT_TRUE(bar.RemoveButton(3));
    EXPECT_EQ(bar.FindButton(3), nullptr);
    EXPECT_FALSE(bar.RemoveButton(3));
    EXPECT_TRUE(bar.FindButton(9) != nullptr);
}

TEST(CheckTree, ImagesToggleAndApply)
{
    bool a = true, b = false;
    CheckTree tree;
    tree.AddItem(1, "A", &a);
    tree.AddItem(2, "B", &b);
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
    tree.AddItem(14, "deep", nullptr);
    EXPECT_EQ(tree.Items().back().level, 11);
    EXPECT_EQ(capture.texts(), std::vector<std::string>{"Consentiti Max 10 livelli di indentazione!"});
}

TEST_F(ToolImagesTest, ButtonGroupsSwapInAndOut)
{
    CToolWin bar;
    ASSERT_TRUE(bar.DefineGroupButton("Zoom", "ZoomPiuBtmp", 360, 0, 0, "Incrementa Zoom", 0, 0));
    ASSERT_TRUE(bar.DefineGroupButton("zoom", "ZoomMenoBtmp", 370, 30, 0, "Decrementa Zoom", 0, 0));
    ASSERT_TRUE(bar.DefineGroupButton("Pan", "PanBtmp", 300, 0, 0, "Sposta foglio", 0, 0));
    EXPECT_EQ(bar.FindGroup("ZOOM"), 0);
    EXPECT_EQ(bar.FindGroup("none"), -1);
    EXPECT_FALSE(bar.HideGroup());
    ASSERT_TRUE(bar.ShowGroup("zoom"));
    EXPECT_EQ(bar.ButtonCount(), 2);
    bar.FindButton(360)->pressed = true;
    ASSERT_TRUE(bar.ShowGroup("Zoom"));  // already shown: untouched
    EXPECT_TRUE(bar.FindButton(360)->pressed);
    ASSERT_TRUE(bar.ShowGroup("pan"));
    EXPECT_EQ(bar.ButtonCount(), 1);
    EXPECT_EQ(bar.FindButton(360), nullptr);
    EXPECT_NE(bar.FindButton(300), nullptr);
    EXPECT_FALSE(bar.ShowGroup("other"));
    EXPECT_TRUE(bar.HideGroup());
    EXPECT_EQ(bar.ButtonCount(), 0);
    bar.RemoveAllButtons();
    EXPECT_EQ(bar.FindGroup("Pan"), -1);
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
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (CDialog::WndProc(msg, wParam, lParam))
            return 1;
        if (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL)
            End(0);
        return 0;
    }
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
    int keyAfter = -2, column = -1, selection = -2;
    bool ascending = true;
    whenModal(d, [&] {
        kvr::sendMessage(d.GetHWND(), WM_COMMAND, 32, 0);  // the numbers, ascending
        byNumber = {d.Line(0), d.Line(1), d.Line(2)};
        kvr::sendMessage(d.GetHWND(), WM_COMMAND, 32, 0);  // the sorted column again: descending
        byNumberDown = {d.Line(0), d.Line(1), d.Line(2)};
        d.SendItemMessage(20, LB_SETCURSEL, 2, 0);
        EXPECT_TRUE(d.GetSortedInfo(20, &column, &selection, &ascending));
        EXPECT_FALSE(d.GetSortedInfo(21, &column, nullptr, nullptr));
        kvr::sendMessage(d.GetHWND(), WM_COMMAND, 31, 0);
        byName = {d.Line(0), d.Line(1), d.Line(2)};
        keyAfter = d.lists.GetRowKey(20, 0);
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
    EXPECT_EQ(d.lists.GetRowKey(99, 0), 0);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(selection, 2);
    EXPECT_FALSE(ascending);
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
        auto* list = qtControl<QListWidget>(d.GetHWND(), 20);
        if (list)
            tabStops = list->property("kvrTabStops").value<QList<qreal>>();
        shownBeforeSort = static_cast<int>(d.SendItemMessage(20, LB_GETCOUNT, 0, 0));
        sorted = d.SortList(20, 1);
        byNumber = {d.Line(0), d.Line(1), d.Line(2)};
        keyOfFirst = d.GetListRowKey(20, 0);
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

TEST_F(ToolImagesTest, HoverImageIsALightenedFramedCopyShownWhileTheMouseRests)
{
    HBITMAP src = kvr::createBitmap(4, 3, RGB(100, 200, 250));
    kvr::setPixel(src, 1, 1, RGB(192, 192, 192));
    HBITMAP hover = kvrtools::MakeHoverImage(src, RGB(100, 150, 50));
    ASSERT_NE(hover, nullptr);
    const struct {
        int x, y;
        COLORREF c;
    } cases[] = {{2, 2, RGB(120, 240, 255)},  // lightened, capped
                 {3, 3, RGB(120, 180, 60)},   // light grey: the lightened background
                 {0, 0, RGB(255, 255, 255)}, {3, 0, RGB(255, 255, 255)}, {0, 4, RGB(255, 255, 255)},
                 {7, 2, RGB(80, 80, 80)},    {4, 6, RGB(80, 80, 80)},    {7, 6, RGB(80, 80, 80)}};
    for (const auto& p : cases)
        EXPECT_EQ(kvr::getPixel(hover, p.x, p.y), p.c) << p.x << "," << p.y;
    EXPECT_EQ(kvrtools::MakeHoverImage(nullptr, 0), nullptr);

    CWin parent;
    parent.SetPosSize(0, 0, 300, 100);
    ASSERT_EQ(parent.Create(), 1);
    CToolWin bar;
    bar.SetParent(&parent);
    bar.SetPosSize(0, 0, 200, 40);
    ASSERT_EQ(bar.Create(), 1);
    ASSERT_EQ(bar.AddButton("NoSuchBtmp", 1, 0, 0, "uno", 1, 5), 1);
    ASSERT_EQ(bar.AddButton("NoSuchBtmp", 2, 30, 0, "due", 1, 5), 2);
    EXPECT_TRUE(bar.SetHoverImage(1, hover));
    EXPECT_FALSE(bar.SetHoverImage(7, hover));
    const HWND h = bar.GetHWND();
    kvr::sendMessage(h, WM_MOUSEMOVE, 0, at(5, 5));
    EXPECT_EQ(bar.HoveredButton(), 1);
    kvr::sendMessage(h, WM_MOUSEMOVE, 0, at(35, 5));  // a button without a hover image
    EXPECT_EQ(bar.HoveredButton(), 0);
    kvr::sendMessage(h, WM_LBUTTONDOWN, 1, at(5, 5));  // pressed: no hover image
    kvr::sendMessage(h, WM_MOUSEMOVE, 0, at(35, 5));
    kvr::sendMessage(h, WM_MOUSEMOVE, 0, at(5, 5));
    EXPECT_EQ(bar.HoveredButton(), 0);
    bar.RemoveAllButtons();
    kvr::deleteBitmap(src);
    kvr::deleteBitmap(hover);
}
