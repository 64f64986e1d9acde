// Small windows: the pop-up's placement and text layout, and the drag of a movable child.
#include "windows/smallwin.h"
#include "windows/winwidget.h"
#include "windows_fixture.h"

namespace {

// Every character 10 pixels wide, every line 10 high.
void fixed(const std::string& s, int& w, int& h)
{
    w = 10 * static_cast<int>(s.size());
    h = 10;
}

std::vector<std::pair<std::string, int>> textsAtX(const kvr::LittleLayout& layout)
{
    std::vector<std::pair<std::string, int>> out;
    for (const auto& op : layout.ops)
        if (op.kind == kvr::LittleTextOp::Text)
            out.emplace_back(op.text, op.x);
    return out;
}

TEST(LittlePlacement, LeftOfOrBelowThePoint)
{
    EXPECT_EQ(CLittleWin::Place(1000, 500, 100, 16, 1024, 768, 10, 10).x, 890);
    EXPECT_EQ(CLittleWin::Place(1000, 500, 100, 16, 1024, 768, 10, 10).y, 510);
    EXPECT_EQ(CLittleWin::Place(100, 100, 100, 16, 1024, 768, 10, 10).x, 110);
    EXPECT_EQ(CLittleWin::Place(100, 100, 100, 16, 1024, 768, 10, 10).y, 110);
    EXPECT_EQ(CLittleWin::Place(100, 760, 100, 16, 1024, 768, 10, 10).y, 734);  // above the point
}

TEST(LittleLayout, TabStopHeaderAndTabs)
{
    const auto layout = kvr::layoutLittleText("\t50\t120 word\na\tb\tc", 200, fixed);
    const auto texts = textsAtX(layout);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], std::make_pair(std::string("a"), 4));
    EXPECT_EQ(texts[1], std::make_pair(std::string("b"), 50));
    EXPECT_EQ(texts[2], std::make_pair(std::string("c"), 120));
    EXPECT_EQ(layout.ops[0].y, 11);  // after the empty first line
    EXPECT_EQ(layout.width, 130);    // 120 + the width of c
    EXPECT_EQ(layout.height, 20);
    // The header runs on over a TAB without digits: 120 is still the second stop.
    const auto bare = textsAtX(kvr::layoutLittleText("\t50\t\t120\na\tb\tc", 200, fixed));
    ASSERT_EQ(bare.size(), 3u);
    EXPECT_EQ(bare[1], std::make_pair(std::string("b"), 50));
    EXPECT_EQ(bare[2], std::make_pair(std::string("c"), 120));
}

TEST(LittleLayout, TabWithoutStopsMovesByTheSegment)
{
    const auto texts = textsAtX(kvr::layoutLittleText("ab\tc", 200, fixed));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].second, 24);
}

TEST(LittleLayout, CommandsSeparatorsAndHeights)
{
    const auto rule = kvr::layoutLittleText("x\n&V10,0,1\ny", 100, fixed);
    ASSERT_EQ(rule.ops.size(), 3u);
    EXPECT_EQ(rule.ops[1].kind, kvr::LittleTextOp::VLine);
    EXPECT_EQ(rule.ops[1].x, 10);
    EXPECT_EQ(rule.ops[1].y2 - rule.ops[1].y, 10);  // one line height
    EXPECT_EQ(rule.ops[2].y, rule.ops[1].y);        // no advance
    EXPECT_EQ(rule.height, 20);
    EXPECT_EQ(kvr::layoutLittleText("x\n&V10,0\ny", 100, fixed).ops.size(), 2u);  // no two commas: nothing
    // Fractions of a line with "." as the decimal point, whatever the machine's language.
    const auto half = kvr::layoutLittleText("x\n&v12,0.5,2.25\ny", 100, fixed);
    ASSERT_EQ(half.ops.size(), 3u);
    EXPECT_EQ(half.ops[1].x, 12);
    EXPECT_EQ(half.ops[1].y, half.ops[2].y + 5);
    EXPECT_EQ(half.ops[1].y2, half.ops[2].y + 22);
    // Only a line ended by LF is a command: the rest of the text is drawn as it is.
    const auto last = kvr::layoutLittleText("x\n&V10,0,1", 100, fixed);
    ASSERT_EQ(textsAtX(last).size(), 2u);
    EXPECT_EQ(textsAtX(last)[1].first, "&V10,0,1");
    EXPECT_EQ(last.height, 20);
    const auto bs = kvr::layoutLittleText("a\bb", 100, fixed);
    EXPECT_EQ(bs.height, 30);  // three lines
    ASSERT_EQ(bs.ops[1].kind, kvr::LittleTextOp::HLine);
    EXPECT_EQ(bs.ops[1].x2, 96);
    const auto k = kvr::layoutLittleText("mak", 100, fixed);
    ASSERT_EQ(k.ops[0].text, "ma");  // the line breaks at the k
    EXPECT_EQ(k.height, 20);
}

class SmallWinTest : public WindowsTest {};

TEST_F(SmallWinTest, PopupSizesToItsTextAndHides)
{
    CLittleWin popup;
    popup.SetText("\t50\t120 w\na\tb\tc");
    EXPECT_TRUE(kvr::isWindow(popup.GetHWND()));
    const auto layout = CLittleWin::Layout("\t50\t120 w\na\tb\tc", 100);
    EXPECT_EQ(popup.GetPopupWidth(), layout.width + 10);
    EXPECT_EQ(popup.GetPopupHeight(), layout.height + 4);
    popup.MoveTo(10, 10);
    EXPECT_TRUE(popup.IsShown());
    EXPECT_TRUE(kvr::isVisible(popup.GetHWND()));
    popup.Hide();
    EXPECT_FALSE(popup.IsShown());
    EXPECT_FALSE(kvr::isVisible(popup.GetHWND()));
}

// A popup that counts its paints.
class CountedPopup : public CLittleWin {
public:
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (msg == WM_PAINT)
            ++paints;
        return CLittleWin::WndProc(msg, wParam, lParam);
    }
    int paints = 0;
};

TEST_F(SmallWinTest, MovingAShownPopupRedrawsItsTextAtOnce)
{
    CountedPopup popup;
    popup.ShowAt("uno", 10, 10);
    kvr::processPending();
    const int before = popup.paints;
    popup.SetText("due");
    popup.MoveTo(40, 40);  // no pass of the loop in between
    EXPECT_GT(popup.paints, before);
}

TEST_F(SmallWinTest, DragOnlyOnceMoveIsEnabled)
{
    CWin parent;
    parent.SetSize(400, 400);
    ASSERT_EQ(parent.Create(), 1);
    CMovableWin movable;
    movable.SetParent(&parent);
    movable.SetPosSize(10, 10, 50, 50);
    ASSERT_EQ(movable.Create(), 1);
    const HWND h = movable.GetHWND();
    kvr::sendMessage(h, WM_LBUTTONDOWN, 1, MAKELPARAM(5, 5));
    kvr::sendMessage(h, WM_MOUSEMOVE, 1, MAKELPARAM(25, 15));
    EXPECT_EQ(movable.GetX(), 10);
    EXPECT_EQ(kvr::getCapture(), nullptr);
    movable.EnableMove();
    kvr::sendMessage(h, WM_LBUTTONDOWN, 1, MAKELPARAM(5, 5));
    EXPECT_TRUE(movable.IsDragging());
    // The window holds the mouse for the whole drag.
    EXPECT_EQ(kvr::getCapture(), h);
    kvr::sendMessage(h, WM_MOUSEMOVE, 1, MAKELPARAM(25, 15));
    EXPECT_EQ(movable.GetX(), 30);
    EXPECT_EQ(movable.GetY(), 20);
    kvr::sendMessage(h, WM_LBUTTONUP, 0, MAKELPARAM(25, 15));
    EXPECT_FALSE(movable.IsDragging());
    EXPECT_EQ(kvr::getCapture(), nullptr);
}

} // namespace
