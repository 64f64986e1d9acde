// Progress windows: the bar's drawing arithmetic, the three times of the dialog,
// "Interrompi", and the parent's messages held off while the bar takes the waiting ones.
#include "windows/progress.h"
#include "windows/question.h"
#include "windows/winwidget.h"
#include "windows_fixture.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <QWheelEvent>
#include <algorithm>

namespace {

// The clock of the tests, in milliseconds. It is a global because the tick source is a plain
// function that carries no state, and it isn't reset between tests, so a test that checks times
// must set it itself.
uint32_t fakeNow = 0;
uint32_t fakeTick() { return fakeNow; }

const COLORREF white = RGB(255, 255, 255), blue = RGB(0, 0, 255), green = RGB(0, 255, 0);

class ProgressTest : public WindowsTest {
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        // The earlier source is kept and put back in TearDown, so later tests don't run on a clock
        // that stands still.
        previous_ = ProgressBarDlgkvr::SetTickSource(&fakeTick);
    }
    void TearDown() override
    {
        ProgressBarDlgkvr::SetTickSource(previous_);
        WindowsTest::TearDown();
    }
    ProgressBarDlgkvr::TickSource previous_ = nullptr;
};

// Draws a bar of W x H on a canvas one pixel larger, over red.
struct Canvas {
    // The red ground is a colour the bar doesn't use, so a pixel left undrawn can be told from a
    // white one. The extra row and column leave room for anything drawn at x = W or y = H.
    Canvas(const ProgressBarData& data, int W, int H)
    {
        dc.CreateCompatible(dc, W + 1, H + 1);
        dc.FillRect(RECT{0, 0, W + 1, H + 1}, RGB(255, 0, 0));
        CProgressBar::Draw(dc, data, W, H);
    }
    COLORREF at(int x, int y) const { return dc.GetPixel(x, y); }
    CDc dc;
};

TEST(ProgressBarDrawing, HorizontalVerticalAndRange)
{
    ProgressBarData data;
    data.position = 50;
    Canvas h(data, 100, 10);
    EXPECT_EQ(h.at(50, 5), blue);   // 51 pixels from the left
    EXPECT_EQ(h.at(51, 5), white);
    data.horizontal = 0;
    // The vertical bar fills upwards: on a canvas 101 pixels high, rows 50 to 100 are the same 51
    // pixels that the horizontal one fills from the left.
    Canvas v(data, 10, 100);
    EXPECT_EQ(v.at(5, 50), blue);   // from the bottom
    EXPECT_EQ(v.at(5, 49), white);
    data.horizontal = 1;
    // The range from 20 to 40 is drawn over the blue that reaches up to 60, both ends included, so
    // x = 41 is blue again.
    data.position = 60;
    data.rangeStart = 20;
    data.rangeEnd = 40;
    Canvas r(data, 100, 10);
    EXPECT_EQ(r.at(20, 5), green);
    EXPECT_EQ(r.at(40, 5), green);
    EXPECT_EQ(r.at(41, 5), blue);
    EXPECT_EQ(r.at(30, 0), blue);   // one pixel shorter at the top
    EXPECT_EQ(r.at(30, 9), blue);   // and at the bottom
    // A maximum of 0 leaves no proportion to work out, so the bar draws nothing at all and the red
    // stays.
    data.maximum = 0;
    Canvas none(data, 100, 10);
    EXPECT_EQ(none.at(5, 5), RGB(255, 0, 0));  // nothing drawn
}

TEST_F(ProgressTest, TimesOfTheDialog)
{
    ProgressBarDlgkvr dialog;
    ASSERT_TRUE(dialog.Open("Esportazione in corso, Attendere...", nullptr));
    EXPECT_STREQ(kvr::getWindowText(dialog.GetHWND()).c_str(), "Esportazione in corso, Attendere...");
    // The first call only fixes the starting time, here 1000, and later times are counted from it.
    // The texts get a trailing blank once they are updated, which tells "00:00" as the dialog was
    // opened from a computed time.
    fakeNow = 1000;
    EXPECT_TRUE(dialog.SetProgress(0, 100));  // starts the clock, texts unchanged
    EXPECT_STREQ(dialog.GetItemText(101).c_str(), "00:00");
    // Elapsed is 76000 - 1000 = 75 s, or 01:15. With 25 of 100 done the estimated total is 75 *
    // 100 / 25 = 300 s, 05:00, and 300 - 75 = 225 s remain, 03:45.
    fakeNow = 76000;
    EXPECT_TRUE(dialog.SetProgress(25, 100));
    EXPECT_STREQ(dialog.GetItemText(101).c_str(), "01:15 ");
    EXPECT_STREQ(dialog.GetItemText(102).c_str(), "05:00 ");
    EXPECT_STREQ(dialog.GetItemText(103).c_str(), "03:45 ");
    EXPECT_EQ(dialog.bar.Data().position, 25);
    // Minutes are not limited to two digits.
    fakeNow = 1000 + 6000 * 1000;
    EXPECT_TRUE(dialog.SetProgress(50, 100));
    EXPECT_STREQ(dialog.GetItemText(101).c_str(), "100:00 ");
    // Done beyond the total: the estimate falls below the elapsed time and nothing remains
    // (not a wrapped unsigned time).
    EXPECT_TRUE(dialog.SetProgress(200, 100));
    EXPECT_STREQ(dialog.GetItemText(102).c_str(), "50:00 ");
    EXPECT_STREQ(dialog.GetItemText(103).c_str(), "00:00 ");
    dialog.Close();
    EXPECT_TRUE(dialog.IsDestroyed());
}

TEST_F(ProgressTest, InterruptStopsTheOperationAndClosesTheDialog)
{
    ProgressBarDlgkvr dialog;
    ASSERT_TRUE(dialog.Open("Invio dati al Driver di Stampa in corso...", nullptr));
    EXPECT_TRUE(dialog.SetProgress(0, 10));
    auto* button = kvr::WinWidget::from(dialog.GetItem(IDCANCEL));
    ASSERT_NE(button, nullptr);
    // The press goes to the Qt button inside the window wrapper, so it takes the same path as a
    // user's click.
    static_cast<QAbstractButton*>(button->inner)->click();
    // The interruption is reported by the return value: the caller must stop when it gets false. A
    // further call is harmless and gives false again, even though the dialog has closed.
    EXPECT_FALSE(dialog.SetProgress(1, 10));
    EXPECT_FALSE(dialog.SetProgress(2, 10));
    EXPECT_TRUE(dialog.IsDestroyed());
}

TEST_F(ProgressTest, ClickOnTheParentAsksBeforeInterrupting)
{
    CWin parent;
    parent.SetSize(200, 100);
    ASSERT_EQ(parent.Create(), 1);
    CProgressBar bar;
    bar.SetStyle(WS_CHILD | WS_VISIBLE);
    bar.SetParent(&parent);
    bar.SetPosSize(0, 0, 100, 10);
    ASSERT_EQ(bar.Create(), 1);
    kvr::QuestionScript script;
    // Answers are used in the order given: the first question gets No, the second Yes.
    script.answer(IDNO);
    script.answer(IDYES);
    auto click = [&] {
        // Posted and not sent, so the click waits in the queue until SetPosInteractive takes it.
        // The queue owns and deletes the event, hence a new one each time. The point (150, 50) is
        // on the parent, outside the 100 x 10 bar.
        QCoreApplication::postEvent(kvr::WinWidget::from(parent.GetHWND()),
                                    new QMouseEvent(QEvent::MouseButtonPress, QPointF(150, 50), QPointF(150, 50),
                                                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    };
    click();
    // With No the work goes on: the result is 1 and the position is updated. With Yes, below, the
    // result is 0 and the bar stays at 30.
    EXPECT_EQ(bar.SetPosInteractive(30, 100, -1, -1), 1);
    EXPECT_EQ(bar.Data().position, 30);
    click();
    EXPECT_EQ(bar.SetPosInteractive(40, 100, -1, -1), 0);
    EXPECT_EQ(bar.Data().position, 30);  // not updated
    ASSERT_EQ(script.questions().size(), 2u);
    EXPECT_EQ(script.questions()[0].text, "Si desidera interrompere il processo in corso ?");
    EXPECT_EQ(script.questions()[0].caption, "PROCESSO IN CORSO");
}

// A window that records the messages that reach it.
class RecordingWin : public CWin {
public:
    static constexpr unsigned Posted = WM_USER + 7;
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        // Recorded before the message is passed on, so what the base class does with it can't hide
        // its arrival.
        seen.push_back(msg);
        return CWin::WndProc(msg, wParam, lParam);
    }
    // Gives the total number of arrivals over the listed messages, not one figure for each.
    long count(std::initializer_list<unsigned> messages) const
    {
        return std::count_if(seen.begin(), seen.end(), [&](unsigned m) {
            return std::find(messages.begin(), messages.end(), m) != messages.end();
        });
    }
    std::vector<unsigned> seen;
};

TEST_F(ProgressTest, TheParentsFamilyGetsNoOtherMessageWhileOtherWindowsGetTheirs)
{
    RecordingWin parent, other;
    for (RecordingWin* w : {&parent, &other}) {
        w->SetPosSize(0, 0, 200, 100);
        ASSERT_EQ(w->Create(), 1);
    }
    CProgressBar bar;
    bar.SetStyle(WS_CHILD | WS_VISIBLE);
    bar.SetParent(&parent);
    bar.SetPosSize(0, 0, 100, 10);
    ASSERT_EQ(bar.Create(), 1);
    // Delivers what creating the windows left in the queue, so that it isn't counted with the
    // messages posted below.
    flush();
    kvr::QuestionScript script;  // no question may come
    // Both windows get exactly the same load, so any difference in what they record comes from the
    // bar's parentage alone.
    for (RecordingWin* w : {&parent, &other}) {
        w->seen.clear();
        ASSERT_TRUE(kvr::setTimer(w->GetHWND(), 1, 1));
        w->PostMessage(RecordingWin::Posted, 0, 0);
        QWidget* widget = kvr::WinWidget::from(w->GetHWND());
        QCoreApplication::postEvent(widget, new QWheelEvent(QPointF(150, 50), QPointF(150, 50), QPoint(),
                                                            QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                                                            Qt::NoScrollPhase, false));
        // The right button is used because a left click on the parent would bring up the question,
        // and here none may appear.
        QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonPress, QPointF(150, 50),
                                                            QPointF(150, 50), Qt::RightButton, Qt::RightButton,
                                                            Qt::NoModifier));
        QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    }
    // The timers are set to 1 ms; without this pause they might not be due during the call, and
    // the parent's zero count would prove nothing.
    QThread::msleep(20);  // both timers due
    EXPECT_EQ(bar.SetPosInteractive(30, 100, -1, -1), 1);
    EXPECT_EQ(bar.Data().position, 30);
    EXPECT_TRUE(script.questions().empty());
    EXPECT_EQ(parent.count({RecordingWin::Posted}), 0);  // dropped, not held back until the call is over
    EXPECT_EQ(parent.count({WM_MOUSEWHEEL, WM_RBUTTONDOWN, WM_KEYDOWN}), 0);
    EXPECT_EQ(parent.count({WM_TIMER}), 0);
    EXPECT_EQ(other.count({RecordingWin::Posted}), 1);
    // Three is one wheel, one right button and one key message, each delivered once.
    EXPECT_EQ(other.count({WM_MOUSEWHEEL, WM_RBUTTONDOWN, WM_KEYDOWN}), 3);
    EXPECT_GT(other.count({WM_TIMER}), 0);
    // Once the call is over the parent has its messages again.
    parent.PostMessage(RecordingWin::Posted, 0, 0);
    QThread::msleep(20);
    flush();
    // Exactly one, the message posted after the call: had the earlier one been merely delayed, the
    // count would be two.
    EXPECT_EQ(parent.count({RecordingWin::Posted}), 1);
    // The timer itself was not stopped by the call, only its messages were held off, so it starts
    // to arrive again without being set anew.
    EXPECT_GT(parent.count({WM_TIMER}), 0);
    kvr::killTimer(parent.GetHWND(), 1);
    kvr::killTimer(other.GetHWND(), 1);
}

} // namespace
