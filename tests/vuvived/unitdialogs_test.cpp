// The unit-aware dialog base and the reference-system dialog, driven by messages.
#include "geometry/nomium.h"
#include "messages.h"
#include "testitagliati.h"
#include "windows/dlgzembrakvr.h"
#include "windows/editsysrifdlg.h"
#include "windows/winwidget.h"
#include "windows_fixture.h"

#include <QApplication>

#include <cmath>

namespace {

constexpr int mm = 0x0103, m = 0x0105;
constexpr int N = 0x0301, DN = 0x0302, KN = 0x0303;

class UnitDialog : public DlgZembrakvr {
public:
    UnitDialog()
    {
        kvr::addDialogTemplate({"UnitDlg", "Unita'", 8, 200, 100,
                                {{10, kvr::DlgCtl::Static, "", 5, 5, 60, 10, 0},
                                 {11, kvr::DlgCtl::ComboBox, "", 70, 5, 60, 60, 0},
                                 {20, kvr::DlgCtl::Edit, "", 5, 25, 60, 12, 0},
                                 {21, kvr::DlgCtl::ComboBox, "", 70, 25, 60, 60, 0},
                                 {30, kvr::DlgCtl::ComboBox, "", 5, 45, 120, 60, 0},
                                 {40, kvr::DlgCtl::ComboBox, "", 5, 65, 120, 60, 0}}});
        ResourceName("UnitDlg");
    }
    // The user picks entry p of a selector.
    void pick(int selector, int p)
    {
        SendItemMessage(selector, CB_SETCURSEL, static_cast<WPARAM>(p), 0);
        kvr::sendMessage(GetHWND(), WM_COMMAND, MAKEWPARAM(selector, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(GetItem(selector)));
    }
    std::string text(int id) const { return GetItemText(id).c_str(); }
};

class UnitDialogTest : public WindowsTest {
protected:
    void SetUp() override
    {
        WindowsTest::SetUp();
        ASSERT_EQ(dialog.CreateModeless(nullptr), 1);
    }
    UnitDialog dialog;
};

TEST_F(UnitDialogTest, StaticConvertsFromItsOwnValue)
{
    EXPECT_TRUE(dialog.SetStaticUM(1500, 10, 11, nullptr, mm, m));
    EXPECT_EQ(dialog.text(10), "1.5");
    EXPECT_EQ(dialog.SendItemMessage(11, CB_GETCURSEL, 0, 0), 4);  // "m"
    dialog.pick(11, 3);  // cm
    EXPECT_EQ(dialog.text(10), "150");
    dialog.pick(11, 2);  // mm
    EXPECT_EQ(dialog.text(10), "1500");
    // Again for the same selector: the control and the format of the first call stay.
    EXPECT_TRUE(dialog.SetStaticUM(2, 99, 11, "%.3f", m, 0));
    EXPECT_EQ(dialog.text(10), "2");
    dialog.pick(11, 2);
    EXPECT_EQ(dialog.text(10), "2000");
}

TEST_F(UnitDialogTest, EditConvertsWhatItHoldsNow)
{
    dialog.SetEditUM(10, 20, 21, DN, 0);
    EXPECT_EQ(dialog.text(20), "10");
    dialog.SetItemText(CString("25"), 20);  // typed by the user
    dialog.pick(21, 0);                     // N
    EXPECT_EQ(dialog.text(20), "250");
    dialog.pick(21, 2);  // KN
    EXPECT_EQ(dialog.text(20), ".25");
    // Read back in DN whatever the user chose.
    dialog.pick(21, 0);
    EXPECT_EQ(dialog.text(20), "250");
    EXPECT_DOUBLE_EQ(dialog.GetEditUM(20, 21, DN), 25);
}

TEST_F(UnitDialogTest, NoUnitSelectedIsReported)
{
    MessageCapture capture;
    EXPECT_EQ(dialog.GetUMCombo(40, N), 0);
    EXPECT_EQ(dialog.GetEditUM(20, 40, N), 0.0);
    EXPECT_EQ(capture.texts(), (std::vector<std::string>{"UNITA' DI MISURA NON SELEZIONATA!",
                                                          "UNITA' DI MISURA NON SELEZIONATA!"}));
    dialog.SetUMCombo(40, KN);
    EXPECT_EQ(dialog.GetUMCombo(40, N), KN);
}

TEST_F(UnitDialogTest, ValueComboListsTheValueInEveryUnit)
{
    EXPECT_TRUE(dialog.FillUMValueCombo(30, 1, nullptr, m, 0));
    EXPECT_EQ(dialog.SendItemMessage(30, CB_GETCOUNT, 0, 0), 5);
    const char* expected[] = {"100000  cmm", "10000  dmm", "1000  mm", "100  cm", "1  m"};
    for (int i = 0; i < 5; ++i) {
        char buffer[64] = {};
        dialog.SendItemMessage(30, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
        EXPECT_STREQ(buffer, expected[i]);
    }
    EXPECT_EQ(dialog.SendItemMessage(30, CB_GETCURSEL, 0, 0), 4);
    EXPECT_FALSE(dialog.FillUMValueCombo(30, 1, nullptr, 0x7700 | 1, 0));  // unlisted quantity
}

TEST_F(UnitDialogTest, UnregisteredSelectorAndUnitNumberZero)
{
    dialog.SetStaticUM(1, 10, 11, nullptr, m, 0);
    dialog.SetUMCombo(40, 0x0100);  // unit number 0: filled, nothing selected
    EXPECT_EQ(dialog.SendItemMessage(40, CB_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(dialog.SendItemMessage(40, CB_GETCURSEL, 0, 0), -1);
    dialog.pick(40, 1);  // not a registered selector: nothing converted
    EXPECT_EQ(dialog.text(10), "1");
}

class SysRifTest : public WindowsTest {};

TEST_F(SysRifTest, ButtonsApplyAndTheFieldsAreEmptiedAgain)
{
    CSys3D system;
    EditSysRifDlg dialog(&system);
    ASSERT_EQ(dialog.CreateModeless(nullptr), 1);
    const HWND h = dialog.GetHWND();
    // The identity is shown.
    EXPECT_STREQ(dialog.GetItemText(2101).c_str(), "1");
    EXPECT_STREQ(dialog.GetItemText(2202).c_str(), "1");
    EXPECT_STREQ(dialog.GetItemText(2303).c_str(), "1");
    // Rotation about x by 90 degrees: the y axis becomes (0, 0, 1).
    dialog.SetItemText(CString("90"), 1301);
    kvr::sendMessage(h, WM_COMMAND, 504, 0);
    EXPECT_DOUBLE_EQ(system.rotX, 90 * 3.141592654 / 180);
    EXPECT_STREQ(dialog.GetItemText(2401).c_str(), "90");
    EXPECT_STREQ(dialog.GetItemText(2201).c_str(), "0");
    EXPECT_STREQ(dialog.GetItemText(2202).c_str(), "0");
    EXPECT_STREQ(dialog.GetItemText(2203).c_str(), "1");
    EXPECT_STREQ(dialog.GetItemText(1301).c_str(), "");
    // A notification beside a button's id (here a double click) is not a press.
    dialog.SetItemText(CString("3"), 1001);
    kvr::sendMessage(h, WM_COMMAND, MAKEWPARAM(501, 5), 0);
    EXPECT_EQ(system.origin.X, 0);
    EXPECT_STREQ(dialog.GetItemText(1001).c_str(), "3");
    dialog.SetItemText(CString(""), 1001);
    // Origin from empty fields: (0, 0, 0), the angles kept.
    system.origin.X = 5;
    kvr::sendMessage(h, WM_COMMAND, 501, 0);
    EXPECT_EQ(system.origin.X, 0);
    EXPECT_DOUBLE_EQ(system.rotX, 90 * 3.141592654 / 180);
    // Three points giving the identity.
    dialog.SetItemText(CString("1"), 1101);
    dialog.SetItemText(CString("1"), 1202);
    kvr::sendMessage(h, WM_COMMAND, 503, 0);
    EXPECT_STREQ(dialog.GetItemText(2101).c_str(), "1");
    EXPECT_STREQ(dialog.GetItemText(2202).c_str(), "1");
    EXPECT_STREQ(dialog.GetItemText(2303).c_str(), "1");
    EXPECT_STREQ(dialog.GetItemText(2401).c_str(), "0");
    dialog.End(0);
}

TEST_F(SysRifTest, EveryTextShowsWholeBesideThePictureOfTheSystem)
{
    // Values as long as five significant digits make them, in every output field.
    CSys3D system;
    system.Set(spacePoint(-1234567.8, -0.00012345, 98765.4), 0.3, -2.5, 4.1);
    EditSysRifDlg dialog(&system);
    ASSERT_EQ(dialog.CreateModeless(nullptr), 1);
    QWidget* window = kvr::WinWidget::from(dialog.GetHWND());
    ASSERT_NE(window, nullptr);
    window->show();
    QCoreApplication::processEvents();
    ASSERT_STREQ(dialog.GetItemText(2001).c_str(), "-1.2346e+06");
    ASSERT_STREQ(dialog.GetItemText(2002).c_str(), "-0.00012345");
    const QStringList faults = testutil::testiTagliati(window) + testutil::testiSovrapposti(window);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    // The picture of the system (10, 10, 100 x 100) lies on no caption, field or button.
    const QRect picture(10, 10, 100, 100);
    int controls = 0;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->parentWidget() != window || w->geometry() == picture)
            continue;
        ++controls;
        EXPECT_FALSE(w->geometry().intersects(picture))
            << testutil::nomeWidget(w).toStdString() << " at " << w->x() << ", " << w->y();
    }
    EXPECT_GT(controls, 0);
    testutil::salvaSchermata(window, QStringLiteral("EditCSys3DDlg"));
    dialog.End(0);
}

TEST_F(SysRifTest, EditRunsTheDialogModally)
{
    CSys3D system;
    // Once the dialog is the open top-level window of the library (the modal run first
    // dispatches what waits, so a timer may fire before the dialog exists).
    auto* poll = new QTimer(scope());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, scope(), [poll] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* win = dynamic_cast<kvr::WinWidget*>(w);
            if (win && !win->destroyed && win->isVisible() && kvr::getDlgItem(win->handle(), 1001)) {
                poll->stop();
                poll->deleteLater();
                kvr::setWindowText(kvr::getDlgItem(win->handle(), 1001), "7");
                kvr::sendMessage(win->handle(), WM_COMMAND, 501, 0);
                kvr::sendMessage(win->handle(), WM_COMMAND, IDCANCEL, 0);
                return;
            }
        }
    });
    poll->start();
    system.Edit(nullptr);
    EXPECT_EQ(system.origin.X, 7);  // Cancel does not undo
}

} // namespace
