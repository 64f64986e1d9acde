// The button menu: its placements, a command chosen on its inner tool window (and notified
// to the parent), a press elsewhere that ends it without a choice, a press on the owner
// that reaches the owner, and the tool tips: the inner buttons' own, and the owner's
// after the mouse rests on it for 800 ms in a hover run; during a run the parent's family
// gets no message at all (a wheel turn, a posted message, a timer tick) while other windows
// get theirs.
#include "documents/dokp_fixture.h"
#include "graphics/buttonsmenu.h"
#include "graphics/graphwin.h"
#include "windows/winwidget.h"
#include "windows_fixture.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

namespace {

TEST(ButtonsMenuPlacement, Modes)
{
    const struct {
        int mode;
        RECT r;
    } cases[] = {{1, {100, 50, 120, 110}}, {2, {100, -10, 120, 50}}, {3, {40, 50, 100, 70}}, {4, {100, 50, 160, 70}}};
    for (const auto& c : cases) {
        RECT r{};
        ASSERT_TRUE(ButtonsMenu::Placement(c.mode, 3, 20, 100, 50, r));
        EXPECT_EQ(r.left, c.r.left) << c.mode;
        EXPECT_EQ(r.top, c.r.top) << c.mode;
        EXPECT_EQ(r.right, c.r.right) << c.mode;
        EXPECT_EQ(r.bottom, c.r.bottom) << c.mode;
    }
    RECT r{};
    EXPECT_FALSE(ButtonsMenu::Placement(5, 3, 20, 0, 0, r));
}

// A parent that records the commands posted to it.
class Parent : public CWin {
public:
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (msg == WM_COMMAND)
            commands.emplace_back(static_cast<int>(wParam), static_cast<int>(lParam));
        return CWin::WndProc(msg, wParam, lParam);
    }
    std::vector<std::pair<int, int>> commands;
};

class ButtonsMenuTest : public WindowsTest {};

TEST_F(ButtonsMenuTest, ChosenCommandIsReturnedAndNotified)
{
    Parent parent;
    ASSERT_EQ(parent.Create(), 1);
    ButtonsMenu menu;
    menu.AddItem("kvrBtmpPanOn", 301, "Sposta");
    menu.AddItem("kvrBtmpZoomPlusOn", 302, nullptr, 1);
    menu.AddItem("kvrBtmpPanOn", 303, "Sposta", 0);
    bool toggle = false, startsPressed = false, tipStarted = false, uncheckedIsPush = false;
    RECT inner{};
    whenModal(menu, [&] {
        EXPECT_EQ(kvr::getClientRect(menu.GetHWND()).bottom, 72);
        // The buttons are the inner tool window's: a push button and, for the checked
        // item, a toggle button that starts pressed, one button size apart.
        CToolWin& bar = menu.ToolWindow();
        inner = kvr::getClientRect(bar.GetHWND());
        CButton* checked = bar.FindButton(302);
        ASSERT_NE(checked, nullptr);
        toggle = checked->GetMode() == 1;
        startsPressed = checked->pressed;
        // An item given the checked byte 0 is a push button, like one of the first form.
        CButton* unchecked = bar.FindButton(303);
        ASSERT_NE(unchecked, nullptr);
        uncheckedIsPush = unchecked->GetMode() == 0 && unchecked->pressed == 0;
        EXPECT_EQ(checked->GetX(), 0);
        EXPECT_EQ(checked->GetY(), 24);
        ASSERT_NE(bar.FindButton(301), nullptr);
        EXPECT_STREQ(bar.FindButton(301)->GetTip().c_str(), "Sposta");
        // Resting on a button with a tip starts the buttons' tool tip.
        kvr::sendMessage(bar.FindButton(301)->GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        tipStarted = CButton::ToolTipRunning();
        // A toggle button reports its click on the press.
        kvr::sendMessage(checked->GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
    });
    int chosen = 0;
    EXPECT_TRUE(menu.ModalRunNotify(nullptr, 10, 10, &parent, 1, 24, &chosen));
    EXPECT_EQ(chosen, 302);
    EXPECT_TRUE(toggle);
    EXPECT_TRUE(startsPressed);
    EXPECT_TRUE(uncheckedIsPush);
    EXPECT_TRUE(tipStarted);
    EXPECT_EQ(inner.right, 24);
    EXPECT_EQ(inner.bottom, 72);
    flush();
    ASSERT_EQ(parent.commands.size(), 1u);
    EXPECT_EQ(parent.commands[0], std::make_pair(302, 0));  // a checked item: 0
    EXPECT_EQ(menu.Items()[1].tip, "");
}

// The user's click on a button of the menu, as the window system delivers it: the press
// and, a moment later, the release, each to the menu's top-level window first.
TEST_F(ButtonsMenuTest, AClickOnAButtonOfTheMenuChoosesItsItem)
{
    [[maybe_unused]] NoPaintingUnderTsan noPainting;  // the menu is shown
    Parent parent;
    ASSERT_EQ(parent.Create(), 1);
    ButtonsMenu menu;
    menu.AddItem("kvrBtmpPanOn", 301, "Sposta");
    menu.AddItem("kvrBtmpZoomPlusOn", 302, "Ingrandisce");
    bool modalAfterPress = false;
    whenModal(menu, [&] {
        QWindow* window = kvr::WinWidget::from(menu.GetHWND())->windowHandle();
        ASSERT_NE(window, nullptr);
        // The second button: the inner tool window starts 1 pixel in, buttons of 24.
        const QPoint at(12, 1 + 24 + 12);
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        later([&, window, at] {
            modalAfterPress = menu.IsModal();
            QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        }, 20);
        later([&] {
            if (menu.IsModal())
                menu.PostEnd(0);  // bound: the click did not choose
        }, 2000);
    });
    int chosen = -1;
    EXPECT_TRUE(menu.ModalRun(nullptr, 10, 10, &parent, 1, 24, &chosen));
    EXPECT_TRUE(modalAfterPress);
    EXPECT_EQ(chosen, 302);
}

TEST_F(ButtonsMenuTest, PressElsewhereEndsWithoutAChoice)
{
    Parent parent;
    ASSERT_EQ(parent.Create(), 1);
    ButtonsMenu menu;
    menu.AddItem("PanBtmp", 1, "uno");
    whenModal(menu, [&] {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(kvr::WinWidget::from(parent.GetHWND()), &press);
    });
    int chosen = -1;
    EXPECT_FALSE(menu.ModalRun(nullptr, 10, 10, &parent, 4, 24, &chosen));
    EXPECT_EQ(chosen, -1);
    EXPECT_TRUE(menu.IsDestroyed());
}

// A window that records the mouse presses that reach it.
class Pressed : public CWin {
public:
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN)
            presses.push_back(msg);
        return CWin::WndProc(msg, wParam, lParam);
    }
    std::vector<unsigned> presses;
};

TEST_F(ButtonsMenuTest, APressOutsideTheMenuEndsItAndReachesItsWindowUnlessThatIsTheParents)
{
    Pressed parent, other;
    ASSERT_EQ(parent.Create(), 1);
    ASSERT_EQ(other.Create(), 1);
    const struct {
        Pressed* target;
        Qt::MouseButton button;
        std::vector<unsigned> reached;
    } cases[] = {
        {&other, Qt::LeftButton, {WM_LBUTTONDOWN}},
        {&other, Qt::RightButton, {WM_RBUTTONDOWN}},
        {&other, Qt::MiddleButton, {WM_MBUTTONDOWN}},
        {&parent, Qt::LeftButton, {}},  // the parent's family gets no input during the run
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.button));
        parent.presses.clear();
        other.presses.clear();
        ButtonsMenu menu;
        menu.AddItem("PanBtmp", 1, "uno");
        whenModal(menu, [&] {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), c.button, c.button,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(kvr::WinWidget::from(c.target->GetHWND()), &press);
        });
        int chosen = -1;
        EXPECT_FALSE(menu.ModalRun(nullptr, 10, 10, &parent, 1, 24, &chosen));
        EXPECT_EQ(chosen, -1);
        EXPECT_TRUE(menu.IsDestroyed());
        EXPECT_EQ(c.target->presses, c.reached);
        EXPECT_TRUE((c.target == &other ? parent : other).presses.empty());
    }
}

// The button that opens the menu, recording the presses passed to it.
class Owner : public CButton {
public:
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (msg == WM_LBUTTONDOWN)
            presses.push_back(lParam);
        return CButton::WndProc(msg, wParam, lParam);
    }
    std::vector<intptr_t> presses;
};

// A mouse event on the widget at a point of its client area, as the user makes it.
void mouse(QEvent::Type type, HWND hwnd, int x, int y)
{
    QWidget* w = kvr::WinWidget::from(hwnd);
    ASSERT_NE(w, nullptr);
    const QPointF at(x, y);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, w->mapToGlobal(at), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

TEST_F(ButtonsMenuTest, TheHoverRunShowsTheOwnersToolTipAfterTheMouseRestsOnIt)
{
    [[maybe_unused]] NoPaintingUnderTsan noPainting;  // the tool tip is a text window
    Parent parent;
    parent.SetPosSize(0, 0, 400, 300);
    ASSERT_EQ(parent.Create(), 1);
    Owner owner;
    HBITMAP image = kvr::loadBitmap("ZoomPiuBtmp");
    ASSERT_EQ(owner.Init(77, nullptr, &parent, image, image, 0, 0, 0, "Apre il menu dello zoom"), 1);
    ButtonsMenu menu;
    menu.AddItem("ZoomPiuBtmp", 360, "Incrementa Zoom");
    menu.AddItem("ZoomMenoBtmp", 370, "Decrementa Zoom");
    bool timerAtOnce = false, shownAtOnce = true, shownLater = false, hiddenAway = true, timerAway = true;
    std::string text;
    qint64 waited = 0;
    whenModal(menu, [&] {
        const HWND h = menu.GetHWND();
        // The mouse comes onto the owner's button and rests there.
        mouse(QEvent::MouseMove, owner.GetHWND(), 5, 5);
        timerAtOnce = kvr::hasTimer(h, ButtonsMenu::TipTimer);
        shownAtOnce = menu.ToolTipPopup().IsShown();
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        auto* poll = new QTimer(scope());
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, scope(), [&, clock, poll] {
            if (!menu.ToolTipPopup().IsShown() && clock->elapsed() < 3000)
                return;
            poll->stop();
            poll->deleteLater();
            waited = clock->elapsed();
            shownLater = menu.ToolTipPopup().IsShown();
            text = menu.ToolTipPopup().GetText().c_str();
            // Elsewhere (on the parent, not across the menu): the tip goes, the timer stops.
            mouse(QEvent::MouseMove, parent.GetHWND(), 150, 280);
            hiddenAway = menu.ToolTipPopup().IsShown();
            timerAway = kvr::hasTimer(h, ButtonsMenu::TipTimer);
            // A press on the owner ends the run without a choice and reaches the owner.
            mouse(QEvent::MouseButtonPress, owner.GetHWND(), 6, 7);
        });
        poll->start();
    });
    int chosen = -1;
    EXPECT_FALSE(menu.ModalRunHover(&owner, 200, 100, &parent, 1, 24, &chosen));
    EXPECT_EQ(chosen, -1);
    EXPECT_TRUE(timerAtOnce);
    EXPECT_FALSE(shownAtOnce);
    EXPECT_TRUE(shownLater);
    EXPECT_GE(waited, ButtonsMenu::TipDelayMs - 100);
    EXPECT_EQ(text, "Apre il menu dello zoom");
    EXPECT_FALSE(hiddenAway);
    EXPECT_FALSE(timerAway);
    EXPECT_TRUE(menu.IsDestroyed());
    EXPECT_EQ(owner.presses, std::vector<intptr_t>{MAKELPARAM(6, 7)});
    EXPECT_FALSE(menu.ToolTipPopup().IsShown());
    kvr::destroyWindow(owner.GetHWND());
    kvr::deleteBitmap(image);
}

// A window that records the mouse moves it is given.
template <class Base> class MoveRecorder : public Base {
public:
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (msg == WM_MOUSEMOVE)
            ++moves;
        return Base::WndProc(msg, wParam, lParam);
    }
    int moves = 0;
};

TEST_F(ButtonsMenuTest, EveryRunDropsTheMovesOfTheParentsFamilyAwayFromTheOwner)
{
    [[maybe_unused]] NoPaintingUnderTsan noPainting;
    HBITMAP image = kvr::loadBitmap("ZoomPiuBtmp");
    const struct {
        const char* run;
        bool hover;
    } runs[] = {{"plain run", false}, {"hover run", true}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.run);
        MoveRecorder<Parent> parent;
        parent.SetPosSize(0, 0, 400, 300);
        ASSERT_EQ(parent.Create(), 1);
        Owner owner;
        ASSERT_EQ(owner.Init(77, nullptr, &parent, image, image, 0, 0, 0, "Apre il menu dello zoom"), 1);
        // Another button of the parent, with a tip of its own, away from the menu's band.
        MoveRecorder<CButton> other;
        ASSERT_EQ(other.Init(78, nullptr, &parent, image, image, 10, 180, 0, "Sposta il grafico"), 1);
        ButtonsMenu menu;
        menu.AddItem("ZoomPiuBtmp", 360, "Incrementa Zoom");
        menu.AddItem("ZoomMenoBtmp", 370, "Decrementa Zoom");
        bool running = false, tipUnderTheMenu = true;
        whenModal(menu, [&] {
            mouse(QEvent::MouseMove, other.GetHWND(), 5, 5);
            mouse(QEvent::MouseMove, parent.GetHWND(), 300, 250);
            running = menu.IsModal();
            tipUnderTheMenu = CButton::ToolTipRunning();
            menu.PostMessage(KVR_MSG_WIN_END, 0, 1);
        });
        int chosen = -1;
        if (r.hover)
            menu.ModalRunHover(&owner, 200, 100, &parent, 1, 24, &chosen);
        else
            menu.ModalRun(&owner, 200, 100, &parent, 1, 24, &chosen);
        EXPECT_TRUE(running);
        EXPECT_EQ(other.moves, 0);
        EXPECT_FALSE(tipUnderTheMenu);
        EXPECT_EQ(parent.moves, 0);
        EXPECT_EQ(chosen, -1);
        // Once the run is over the parent's buttons have their moves again.
        mouse(QEvent::MouseMove, other.GetHWND(), 6, 6);
        EXPECT_EQ(other.moves, 1);
        kvr::destroyWindow(other.GetHWND());
        kvr::destroyWindow(owner.GetHWND());
    }
    kvr::deleteBitmap(image);
}

TEST_F(ButtonsMenuTest, AHoverRunEndsWhenTheCursorLeavesAboveOrBelowInEveryMode)
{
    [[maybe_unused]] NoPaintingUnderTsan noPainting;
    Parent parent;
    parent.SetPosSize(0, 0, 400, 300);
    ASSERT_EQ(parent.Create(), 1);
    QWidget* host = kvr::WinWidget::from(parent.GetHWND());
    // Two items of 24 pixels placed at (200, 100) on the screen. The first move stays
    // within the widened menu's left and right edges or leaves it sideways, so the run goes
    // on; the second leaves above or below within them and ends it.
    const struct {
        int mode;
        QPoint goesOn, ends;
    } cases[] = {
        {1, {240, 110}, {210, 180}},  // column (200,100)-(224,148), widened 76..172
        {2, {240, 80}, {210, 20}},    // column (200,52)-(224,100), widened 28..124
        {3, {100, 110}, {160, 130}},  // row (152,100)-(200,124), widened 128..224: past its end
        {4, {300, 110}, {210, 90}},   // row (200,100)-(248,124), widened 176..272: past its end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ButtonsMenu menu;
        menu.AddItem("ZoomPiuBtmp", 360, "Incrementa Zoom");
        menu.AddItem("ZoomMenoBtmp", 370, "Decrementa Zoom");
        QObject scope;  // the steps below die with the case
        bool stillRunning = false;
        auto move = [&](QPoint global) {
            const QPointF local = host->mapFromGlobal(QPointF(global));
            QMouseEvent e(QEvent::MouseMove, local, QPointF(global), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(host, &e);
        };
        whenModal(menu, [&] {
            move(c.goesOn);
            QTimer::singleShot(50, &scope, [&] {
                stillRunning = menu.IsModal();
                move(c.ends);
            });
        });
        bool bounded = false;
        QTimer::singleShot(3000, &scope, [&] {  // a bound: a run the move did not end
            bounded = true;
            menu.PostMessage(KVR_MSG_WIN_END, 0, 1);
        });
        int chosen = -1;
        EXPECT_FALSE(menu.ModalRunHover(nullptr, 200, 100, &parent, c.mode, 24, &chosen));
        EXPECT_TRUE(stillRunning);
        EXPECT_FALSE(bounded);
        EXPECT_EQ(chosen, -1);
        EXPECT_TRUE(menu.IsDestroyed());
    }
}

// A graph window that counts the timer ticks, the posted messages and the presses that reach
// it.
class CountingGraph : public CCGraphWin {
public:
    static constexpr unsigned Posted = WM_USER + 7;
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        ticks += msg == WM_TIMER ? 1 : 0;
        posted += msg == Posted ? 1 : 0;
        presses += msg == WM_LBUTTONDOWN ? 1 : 0;
        return CCGraphWin::WndProc(msg, wParam, lParam);
    }
    int ticks = 0, posted = 0, presses = 0;
};

// A wheel turned forward over the middle of the graph window's plot, as the user turns it.
void wheelOver(CCGraphWin& g)
{
    QWidget* w = kvr::WinWidget::from(g.GetHWND());
    ASSERT_NE(w, nullptr);
    const QPointF local(100, 100);
    QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
}

TEST_F(ButtonsMenuTest, TheParentsFamilyGetsNoMessageDuringARunWhileOtherWindowsGetTheirs)
{
    [[maybe_unused]] NoPaintingUnderTsan noPainting;
    // The menu's parent graph window, and another graph window of the program.
    CountingGraph parent, other;
    for (CountingGraph* g : {&parent, &other}) {
        g->SetPosSize(0, 0, 400, 300);
        g->SetFlags(kvrgraph::DefaultFlags & ~(kvrgraph::FlagHRuler | kvrgraph::FlagVRuler));
        ASSERT_EQ(g->Create(), 1);
        ASSERT_TRUE(kvr::setTimer(g->GetHWND(), 1, 5));
    }
    const double parentScale = parent.View().Sx(), otherScale = other.View().Sx();
    ButtonsMenu menu;
    menu.AddItem("ZoomPiuBtmp", 360, "Incrementa Zoom");
    menu.AddItem("ZoomMenoBtmp", 370, "Decrementa Zoom");
    int parentTicks = -1, otherTicks = -1;
    double parentScaleIn = 0, otherScaleIn = 0;
    whenModal(menu, [&] {
        parent.ticks = other.ticks = 0;
        wheelOver(parent);
        wheelOver(other);
        parentScaleIn = parent.View().Sx();
        otherScaleIn = other.View().Sx();
        parent.PostMessage(CountingGraph::Posted, 0, 0);
        other.PostMessage(CountingGraph::Posted, 0, 0);
        later(
            [&] {
                parentTicks = parent.ticks;
                otherTicks = other.ticks;
                // A press on the parent ends the run and does not reach it either.
                leftClick(parent.GetHWND(), 100, 100);
            },
            150);
    });
    int chosen = -1;
    EXPECT_FALSE(menu.ModalRun(nullptr, 500, 10, &parent, 1, 24, &chosen));
    EXPECT_TRUE(menu.IsDestroyed());
    flush();
    EXPECT_EQ(parentScaleIn, parentScale);  // the wheel did not zoom the parent
    EXPECT_GT(otherScaleIn, otherScale);    // nor was it kept from the other window
    EXPECT_EQ(parentTicks, 0);
    EXPECT_GT(otherTicks, 0);
    EXPECT_EQ(parent.posted, 0);  // dropped, not held back until the run is over
    EXPECT_EQ(other.posted, 1);
    EXPECT_EQ(parent.presses, 0);
    // Once the run is over the parent has its messages again.
    wheelOver(parent);
    EXPECT_GT(parent.View().Sx(), parentScale);
    QElapsedTimer clock;
    clock.start();
    while (parent.ticks == 0 && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_GT(parent.ticks, 0);
    kvr::killTimer(parent.GetHWND(), 1);
    kvr::killTimer(other.GetHWND(), 1);
}

} // namespace
