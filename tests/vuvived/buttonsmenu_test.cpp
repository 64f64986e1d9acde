// The button menu: its placements, a command chosen (and notified to the parent), and a
// press elsewhere that ends it without a choice.
#include "windows/buttonsmenu.h"
#include "windows/winwidget.h"
#include "windows_fixture.h"

#include <QMouseEvent>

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
    whenModal(menu, [&] {
        EXPECT_EQ(kvr::getClientRect(menu.GetHWND()).bottom, 48);
        kvr::WinWidget* button = kvr::WinWidget::from(kvr::getDlgItem(menu.GetHWND(), 302));
        ASSERT_NE(button, nullptr);
        button->notifyParent(BN_CLICKED);
    });
    int chosen = 0;
    EXPECT_TRUE(menu.ModalRunNotify(nullptr, 10, 10, &parent, 1, 24, &chosen));
    EXPECT_EQ(chosen, 302);
    flush();
    ASSERT_EQ(parent.commands.size(), 1u);
    EXPECT_EQ(parent.commands[0], std::make_pair(302, 0));  // a checked item: 0
    EXPECT_EQ(menu.Items()[1].tip, "");
}

TEST_F(ButtonsMenuTest, PressElsewhereEndsWithoutAChoice)
{
    Parent parent;
    ASSERT_EQ(parent.Create(), 1);
    ButtonsMenu menu;
    menu.AddItem("a", 1, "uno");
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

} // namespace
