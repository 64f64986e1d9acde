// The base window: its persistent form, anchors, stored sizes, the hook and the modal
// run (its results, its refusal of input, posted messages and timer ticks to the owner,
// the quit it drops).
#include "messages.h"
#include "windows/cwin.h"
#include "windows/winwidget.h"
#include "windows_fixture.h"

#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Bytes written and read back in order.
class MemoryDevice : public CDevice {
public:
    // Returns the total held after the call, not the size of this write: two writes of 4 bytes
    // return 4, then 8.
    int Write(const void* data, int bytes) override
    {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + bytes);
        return static_cast<int>(bytes_.size());
    }
    // Copies from the cursor on and returns the cursor's new place, again a running total. The
    // count is taken as given, so a caller must not ask for more bytes than were written behind
    // read_.
    int Read(void* data, int bytes) override
    {
        std::memcpy(data, bytes_.data() + read_, static_cast<size_t>(bytes));
        read_ += static_cast<size_t>(bytes);
        return static_cast<int>(read_);
    }
    std::vector<uint8_t> bytes_;
    // Kept apart from the write end, so the same device can be written by Save and then read from
    // its first byte by Load without a rewind.
    size_t read_ = 0;
};

class CWinTest : public WindowsTest {};

TEST(CWinForm, SaveWritesTheTwentyFiveBytesAndLoadRestoresThem)
{
    CWin win;
    win.SetBkColor(RGB(192, 192, 192));
    win.SetExStyle(WS_EX_TOPMOST);
    win.SetPosSize(10, -20, 300, 200);
    MemoryDevice dev;
    EXPECT_EQ(win.Save(&dev), 1);
    // Six little-endian 32-bit fields and one closing byte: the colour, the extended style (8), x,
    // y, height and then width. The height comes before the width: 200, then 300 = 0x12C stored as
    // 2C 01 00 00. The y of -20 is 0xFFFFFFEC, stored as EC FF FF FF.
    const std::vector<uint8_t> expected = {0xC0, 0xC0, 0xC0, 0x00, 0x08, 0, 0, 0, 10, 0, 0, 0, 0xEC, 0xFF, 0xFF, 0xFF,
                                           200,  0,    0,    0,    0x2C, 1, 0, 0, 1};
    EXPECT_EQ(dev.bytes_, expected);
    CWin other;
    EXPECT_EQ(other.Load(&dev), 1);
    EXPECT_EQ(other.GetBkColor(), RGB(192, 192, 192));
    // No colour was ever set on this object, so the flag can only have come from Load.
    EXPECT_TRUE(other.IsColorSet());
    EXPECT_EQ(other.GetExStyle(), WS_EX_TOPMOST);
    EXPECT_EQ(other.GetX(), 10);
    EXPECT_EQ(other.GetY(), -20);
    EXPECT_EQ(other.GetWidth(), 300);
    EXPECT_EQ(other.GetHeight(), 200);
}

TEST_F(CWinTest, SizeSetBeforeCreationIsUsedAndAfterItAppliedAtOnce)
{
    CWin win;
    win.SetSize(200, 100);
    ASSERT_EQ(win.Create(), 1);
    EXPECT_EQ(kvr::getClientRect(win.GetHWND()).right, 200);
    EXPECT_EQ(kvr::getClientRect(win.GetHWND()).bottom, 100);
    win.SetSize(150, 80);
    EXPECT_EQ(kvr::getClientRect(win.GetHWND()).right, 150);
    // Both sizes are packed into one value, width in the low 16 bits and height above them: 150 +
    // 80 * 65536 = 5243030.
    EXPECT_EQ(win.GetClientSize(), 150 | (80 << 16));
}

TEST_F(CWinTest, AnchorsPlaceAChildInItsParent)
{
    CWin parent;
    parent.SetSize(300, 200);
    ASSERT_EQ(parent.Create(), 1);
    // An anchor of -1 leaves that side free. In the parent's 300 pixels, both sides anchored
    // stretch the child (300 - 10 - 10 = 280), the right one alone moves it and keeps its width
    // (300 - 10 - 50 = 240), and the left one alone puts it at 5.
    const struct {
        int left, right, width;
        int x, w;
    } cases[] = {{10, 10, 50, 10, 280}, {-1, 10, 50, 240, 50}, {5, -1, 50, 5, 50}};
    for (const auto& c : cases) {
        CWin child;
        child.SetStyle(WS_CHILD | WS_VISIBLE);
        child.SetParent(&parent);
        child.SetPosSize(0, 0, c.width, 20);
        ASSERT_EQ(child.Create(), 1);
        child.SetAnchors(c.left, c.right, -1, -1);
        EXPECT_EQ(child.ApplyAnchors(), 1);
        EXPECT_EQ(child.GetX(), c.x) << c.left << " " << c.right;
        EXPECT_EQ(child.GetWidth(), c.w) << c.left << " " << c.right;
        // The getters could agree while the real window stayed as it was, so its client area is
        // checked too.
        EXPECT_EQ(kvr::getClientRect(child.GetHWND()).right, c.w);
    }
    // A window without a parent is not placed.
    CWin alone;
    alone.SetAnchors(1, 1, 1, 1);
    EXPECT_EQ(alone.ApplyAnchors(), 0);
}

TEST_F(CWinTest, SizeMessageLeavesAnAnchoredWindowsSizeAlone)
{
    CWin win;
    win.SetSize(100, 50);
    ASSERT_EQ(win.Create(), 1);
    // The message is sent without resizing the window, so a changed width can only come from the
    // handling of WM_SIZE. The width, 70, is in the low word of lParam and the height, 30, in the
    // high word.
    kvr::sendMessage(win.GetHWND(), WM_SIZE, 0, MAKELPARAM(70, 30));
    EXPECT_EQ(win.GetWidth(), 70);
    // From here on the same message must leave the stored 70 x 30 alone; the 20 x 10 sent next is
    // ignored.
    win.SetAnchors(0, 0, 0, 0);
    kvr::sendMessage(win.GetHWND(), WM_SIZE, 0, MAKELPARAM(20, 10));
    EXPECT_EQ(win.GetWidth(), 70);
    EXPECT_EQ(win.GetHeight(), 30);
}

TEST_F(CWinTest, AMovedChildKeepsItsPlaceInItsParentAndAColouredWindowPaintsItsBackground)
{
    CWin parent;
    // The parent is placed away from the origin so that a mix-up of coordinates shows: with the
    // parent's place added in, the child moved to 30, 45 would report 130, 125.
    parent.SetPosSize(100, 80, 300, 200);
    ASSERT_EQ(parent.Create(), 1);
    CWin child;
    child.SetStyle(WS_CHILD | WS_VISIBLE);
    child.SetParent(&parent);
    child.SetPosSize(10, 20, 50, 40);
    child.SetBkColor(RGB(0, 0, 255));
    ASSERT_EQ(child.Create(), 1);
    // Moved by the system, not by a setter: the place is stored in the parent's client
    // coordinates, whatever the parent's own place on the screen.
    QWidget* w = kvr::WinWidget::from(child.GetHWND());
    ASSERT_NE(w, nullptr);
    w->move(30, 45);
    EXPECT_EQ(child.GetX(), 30);
    EXPECT_EQ(child.GetY(), 45);
    // The background in the colour set, over the whole client area.
    const QImage shown = w->grab().toImage();
    EXPECT_EQ(shown.pixelColor(1, 1), QColor(0, 0, 255));
    // The client area is 50 x 40, so this point lies one pixel inside the bottom right corner.
    // Pure blue also tells swapped red and blue channels apart.
    EXPECT_EQ(shown.pixelColor(48, 38), QColor(0, 0, 255));
    child.SetBkColor(RGB(255, 0, 0));
    // grab() renders the widget anew, so this checks the colour of the next painting, not that
    // SetBkColor asked for one.
    EXPECT_EQ(w->grab().toImage().pixelColor(20, 20), QColor(255, 0, 0));
}

// A hook that records the forwarded messages and takes one of them.
class Hook : public CObj {
public:
    Hook() : CObj(1010100) {}
    // A non-zero result takes the message and becomes the result of the send; 0 lets it go on to
    // the window. Only WM_USER + 9 is taken. The message number arrives twice, in wParam and in
    // the record lParam points to, and the two must agree.
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (msg != KVR_MSG_FORWARD)
            return 0;
        const auto* record = reinterpret_cast<const KvrForwardRecord*>(lParam);
        seen.push_back(record->message);
        EXPECT_EQ(record->message, wParam);
        return record->message == WM_USER + 9;
    }
    std::vector<unsigned> seen;
};

TEST_F(CWinTest, HookSeesEveryMessageFirst)
{
    // Declared before the window, so that it outlives it even when a failed assertion leaves the
    // test before ClearHook.
    Hook hook;
    CWin win;
    win.SetHook(&hook);
    ASSERT_EQ(win.Create(), 1);
    EXPECT_EQ(kvr::sendMessage(win.GetHWND(), WM_USER + 9, 0, 0), 1);
    EXPECT_EQ(kvr::sendMessage(win.GetHWND(), WM_USER + 8, 0, 0), 0);
    // Searched for rather than expected at a fixed place, because the hook was set before Create
    // and records every message forwarded to it.
    EXPECT_NE(std::find(hook.seen.begin(), hook.seen.end(), WM_USER + 8u), hook.seen.end());
    win.ClearHook();
    EXPECT_TRUE(win.HasNoHook());
}

TEST_F(CWinTest, ModalRunResults)
{
    CWin win;
    // The action is registered first because ModalRun does not return until the run has ended.
    // Each run below follows this order.
    whenModal(win, [&] { win.Close(); });
    EXPECT_EQ(win.ModalRun(nullptr), 0);
    EXPECT_TRUE(win.IsDestroyed());
    // The run before destroyed the window, yet the same object can be run again.
    whenModal(win, [&] { win.PostEnd(7); });
    EXPECT_EQ(win.ModalRun(nullptr), 7);
    // Closing the window (its close box) ends the run with 0.
    whenModal(win, [&] { kvr::sendMessage(win.GetHWND(), WM_CLOSE, 0, 0); });
    EXPECT_EQ(win.ModalRun(nullptr), 0);
    EXPECT_FALSE(win.IsModal());
}

TEST_F(CWinTest, QuitDuringAModalRunIsDropped)
{
    CWin win;
    whenModal(win, [&] {
        win.PostQuit();
        // The end is asked for later than the quit, so the quit is met first. Had it ended the
        // run, the result would not be 3.
        later([&] { win.PostEnd(3); }, 20);
    });
    EXPECT_EQ(win.ModalRun(nullptr), 3);
}

// A window that counts its clicks, paints, timer ticks and posted messages.
class Counting : public CWin {
public:
    static constexpr unsigned Posted = WM_USER + 7;
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (msg == WM_LBUTTONDOWN)
            ++clicks;
        if (msg == WM_PAINT)
            ++paints;
        if (msg == WM_TIMER)
            ++ticks;
        if (msg == Posted)
            ++posted;
        // Counting only watches: every message still gets the base window's handling and result.
        return CWin::WndProc(msg, wParam, lParam);
    }
    int clicks = 0;
    int paints = 0;
    int ticks = 0;
    int posted = 0;
};

TEST_F(CWinTest, ClickOnTheOwnerDuringAModalRunBeepsWhileItStillRepaints)
{
    Counting owner;
    owner.SetSize(200, 200);
    ASSERT_EQ(owner.Create(), 1);
    Counting other;
    other.SetSize(50, 50);
    ASSERT_EQ(other.Create(), 1);
    CWin dialog;
    dialog.SetStyle(WS_POPUP | WS_VISIBLE);
    dialog.SetSize(50, 50);
    int beepsBefore = 0, paintsBefore = 0;
    whenModal(dialog, [&] {
        // The starting counts are taken inside the run, so that beeps or paints caused by opening
        // the dialog are not counted.
        beepsBefore = kvr::beepCount();
        paintsBefore = owner.paints;
        auto* ownerWidget = kvr::WinWidget::from(owner.GetHWND());
        auto* otherWidget = kvr::WinWidget::from(other.GetHWND());
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // sendEvent delivers before it returns, so both presses and the repaint are over when
        // PostEnd is called.
        QCoreApplication::sendEvent(ownerWidget, &press);
        QMouseEvent press2(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
        QCoreApplication::sendEvent(otherWidget, &press2);
        // repaint() paints at once, where update() would only queue a paint that might come after
        // the run.
        ownerWidget->repaint();
        dialog.PostEnd(1);
    });
    EXPECT_EQ(dialog.ModalRun(&owner), 1);
    // Exactly one beep: the owner's press gives it, and the press on the other window adds none.
    EXPECT_EQ(kvr::beepCount(), beepsBefore + 1);
    EXPECT_EQ(owner.clicks, 0);   // dropped
    EXPECT_EQ(other.clicks, 1);   // an unrelated window works
    EXPECT_GT(owner.paints, paintsBefore);
}

TEST_F(CWinTest, TheOwnersTimerTicksAndPostedMessagesAreDroppedDuringAModalRun)
{
    Counting owner, other;
    for (Counting* w : {&owner, &other}) {
        w->SetSize(100, 100);
        ASSERT_EQ(w->Create(), 1);
        ASSERT_TRUE(kvr::setTimer(w->GetHWND(), 1, 5));
    }
    CWin dialog;
    dialog.SetStyle(WS_POPUP | WS_VISIBLE);
    dialog.SetSize(50, 50);
    // Starting at -1 makes the check for 0 ticks fail if the inner action never runs.
    int ownerTicks = -1, otherTicks = -1;
    whenModal(dialog, [&] {
        // Ticks counted before the run began are cleared, for both windows.
        owner.ticks = other.ticks = 0;
        owner.PostMessage(Counting::Posted, 0, 0);
        other.PostMessage(Counting::Posted, 0, 0);
        later(
            [&] {
                // Copied while the run is still on, because the owner's timer may tick again as
                // soon as it ends. The wait of 150 leaves room for many periods of a timer set to
                // 5.
                ownerTicks = owner.ticks;
                otherTicks = other.ticks;
                dialog.PostEnd(1);
            },
            150);
    });
    EXPECT_EQ(dialog.ModalRun(&owner), 1);
    // Handles what is still queued, so a message merely held back during the run would show up in
    // the owner's count.
    flush();
    EXPECT_EQ(ownerTicks, 0);
    EXPECT_GT(otherTicks, 0);  // an unrelated window's timer goes on
    EXPECT_EQ(owner.posted, 0);  // dropped, not held back until the run is over
    EXPECT_EQ(other.posted, 1);
    // Once the run is over the owner's timer ticks again.
    QElapsedTimer clock;
    clock.start();
    // Stops at the first tick; the limit of 2000 ms makes a timer that stays silent fail the test
    // rather than hang it.
    while (owner.ticks == 0 && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_GT(owner.ticks, 0);
    kvr::killTimer(owner.GetHWND(), 1);
    kvr::killTimer(other.GetHWND(), 1);
}

TEST_F(CWinTest, AModalRunWithAParentLeavesTheParentsSiblingsWorking)
{
    // A top window holding the run's parent and its sibling, each with a child of its own.
    Counting top, parent, sibling, parentChild, siblingChild;
    top.SetSize(300, 300);
    ASSERT_EQ(top.Create(), 1);
    // Parents come before their children, since each child is created under a window that must
    // already exist.
    const std::pair<Counting*, Counting*> children[] = {
        {&parent, &top}, {&sibling, &top}, {&parentChild, &parent}, {&siblingChild, &sibling}};
    for (const auto& [child, under] : children) {
        child->SetParent(under);
        child->SetStyle(WS_CHILD | WS_VISIBLE);
        child->SetPosSize(0, 0, 60, 60);
        ASSERT_EQ(child->Create(), 1);
    }
    Counting* all[] = {&top, &parent, &sibling, &parentChild, &siblingChild};
    // A pop-up run over the parent, and a child window of the parent run modally.
    for (unsigned long style : {WS_POPUP | WS_VISIBLE, WS_CHILD | WS_VISIBLE}) {
        SCOPED_TRACE(style);
        for (Counting* w : all)
            w->clicks = 0;
        CWin run;
        run.SetStyle(style);
        run.SetPosSize(100, 100, 40, 40);
        int beeps = 0;
        whenModal(run, [&] {
            beeps = kvr::beepCount();
            for (Counting* w : all)
                leftClick(w->GetHWND());
            // Turns the starting count into the number of beeps the five clicks gave.
            beeps = kvr::beepCount() - beeps;
            run.PostEnd(1);
        });
        EXPECT_EQ(run.ModalRun(&parent), 1);
        // The parent, its children and its ancestors refuse the click, with a beep each.
        EXPECT_EQ(parent.clicks, 0);
        EXPECT_EQ(parentChild.clicks, 0);
        EXPECT_EQ(top.clicks, 0);
        // One each for the parent, its child and the top window; the clicks on the sibling and its
        // child give none.
        EXPECT_EQ(beeps, 3);
        // The parent's sibling and its child work.
        EXPECT_EQ(sibling.clicks, 1);
        EXPECT_EQ(siblingChild.clicks, 1);
    }
}

TEST_F(CWinTest, CreateWithAnInstanceFindsTheClassThereAndKeepsOrSetsTheParent)
{
    // A class of a second module, registered under that module's instance only.
    const HINSTANCE module = reinterpret_cast<HINSTANCE>(0x7B7B);
    ASSERT_NE(kvr::kernel().RegisterNewClass(module, nullptr, "KvrSecondoModulo", nullptr, 0, nullptr, nullptr), 0);
    CWin parent;
    parent.SetSize(200, 200);
    ASSERT_EQ(parent.Create(), 1);
    CWin other;
    other.SetSize(200, 200);
    ASSERT_EQ(other.Create(), 1);
    const struct {
        const char* form;
        bool withParent;
    } cases[] = {{"instance alone: the parent set before stays", false}, {"instance and parent", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        CWin child;
        child.SetClassName("KvrSecondoModulo");
        child.SetStyle(WS_CHILD | WS_VISIBLE);
        // Set in both cases: CreateWith must keep this parent when given the instance alone, and
        // replace it when given another.
        child.SetParent(&parent);
        EXPECT_EQ(c.withParent ? child.CreateWith(module, &other) : child.CreateWith(module), 1);
        EXPECT_EQ(child.GetInstance(), module);
        CWin* const expected = c.withParent ? &other : &parent;
        EXPECT_EQ(child.GetParent(), expected);
        // Checks the real window's place in the tree as well as the stored pointer.
        EXPECT_TRUE(kvr::isChild(expected->GetHWND(), child.GetHWND()));
    }
    // Under the kernel's own instance the class is not found: the creation fails with its box.
    MessageCapture capture;
    CWin plain;
    plain.SetClassName("KvrSecondoModulo");
    EXPECT_EQ(plain.Create(), 0);
    EXPECT_EQ(plain.GetInstance(), instance());
    // An assertion that stops the test, because the first message is read next.
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].caption, "FINESTRA NON CREATA CWin::Create(void)");
}

TEST_F(CWinTest, DestructorDestroysTheWindow)
{
    HWND hwnd = nullptr;
    {
        CWin win;
        ASSERT_EQ(win.Create(), 1);
        // The handle is copied out because the object is gone when it is checked again.
        hwnd = win.GetHWND();
        EXPECT_TRUE(kvr::isWindow(hwnd));
    }
    EXPECT_FALSE(kvr::isWindow(hwnd));
}

} // namespace
