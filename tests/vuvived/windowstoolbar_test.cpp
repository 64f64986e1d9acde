// The tool bar control as a framework window: buttons added with their images (framed
// placeholders), clicks reaching the parent, check buttons and groups, the tool tip asked
// of the parent, the notifications the parent answers through HandleNotify, and the
// arrangement saved to and restored from the library's registry file.
#include "engine/pstrfrenikvr.h"
#include "framework/hfile.h"
#include "windows/registro.h"
#include "windows/windowstoolbar.h"
#include "windows/winwidget.h"
#include "windows_fixture.h"

#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLayout>
#include <QToolButton>

namespace {

// The bar's parent: records the commands and passes the notifications to the bar.
class Host : public CWin {
public:
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (CWin::WndProc(msg, wParam, lParam))
            return 1;
        if (msg == WM_COMMAND) {
            commands.push_back(static_cast<int>(LOWORD(wParam)));
            return 1;
        }
        if (msg == WM_NOTIFY && bar) {
            notes.push_back(reinterpret_cast<const NMHDR*>(lParam)->code);
            if (refuseInsert && notes.back() == TBN_QUERYINSERT) {
                SetHandlerResult(0);
                return 1;
            }
            SetHandlerResult(bar->HandleNotify(msg, wParam, lParam));
            return 1;
        }
        return 0;
    }
    CWindowsToolBar* bar = nullptr;
    bool refuseInsert = false;
    std::vector<int> commands;
    std::vector<unsigned> notes;
};

class WindowsToolBarTest : public WindowsTest {
protected:
    // The library started, as the program starts it, in a program folder of its own: its
    // files (its registry) go there.
    void SetUp() override
    {
        previous_ = QDir::currentPath();
        folder_ = QDir(qEnvironmentVariable("TARVISK_HOME")).filePath("barra");
        QDir().mkpath(folder_);
        QDir::setCurrent(folder_);
        kvr::kernel().Reset();
        ASSERT_EQ(_Inizializza_PstrFreniKvr(reinterpret_cast<intptr_t>(instance())), 3);
        QDir::setCurrent(previous_);  // the folder current later does not matter
        host.SetPosSize(0, 0, 400, 120);
        ASSERT_EQ(host.Create(), 1);
        bar.SetParent(&host);
        host.bar = &bar;
        ASSERT_EQ(bar.Create(), 1);
    }
    void TearDown() override
    {
        WindowsTest::TearDown();
        QDir(folder_).removeRecursively();
        kvr::setProgramFolder(std::string());  // a library not started again
    }
    // The Qt buttons of the bar, in order (separators left out).
    std::vector<QToolButton*> buttons() const
    {
        std::vector<QToolButton*> all;
        kvr::WinWidget* w = kvr::WinWidget::from(bar.GetHWND());
        if (!w || !w->inner)
            return all;
        for (int i = 0; i < w->inner->layout()->count(); ++i)
            if (auto* b = qobject_cast<QToolButton*>(w->inner->layout()->itemAt(i)->widget()))
                all.push_back(b);
        return all;
    }
    std::vector<int> order() const
    {
        std::vector<int> commands;
        const auto n = static_cast<int>(kvr::sendMessage(bar.GetHWND(), TB_BUTTONCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            TBBUTTON b{};
            kvr::sendMessage(bar.GetHWND(), TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b));
            commands.push_back((b.fsStyle & TBSTYLE_SEP) ? 0 : b.idCommand);
        }
        return commands;
    }

    Host host;
    CWindowsToolBar bar;
    QString folder_;  // the program folder

private:
    QString previous_;
};

} // namespace

TEST_F(WindowsToolBarTest, ButtonsReachTheParentAndCheckButtonsKeepTheirState)
{
    EXPECT_NE(kvr::getStyle(bar.GetHWND()) & TBSTYLE_TOOLTIPS, 0u);
    EXPECT_STREQ(kvr::getClassName(bar.GetHWND()).c_str(), "ToolbarWindow32");
    EXPECT_EQ(bar.AddPushButton(501, 7001, CString("Apre"), CString("Apri"), true), 1);
    EXPECT_EQ(bar.AddSeparator(), 1);
    EXPECT_EQ(bar.AddCheckButton(502, 7002, CString("Griglia"), CString(""), false), 1);
    EXPECT_EQ(bar.AddCheckButton(503, 7003, CString("Zoom"), CString(""), true), 1);
    EXPECT_EQ(bar.AddCheckButton(504, 7004, CString("Pan"), CString(""), true), 1);
    EXPECT_EQ(bar.AddPushButton(505, 7005, CString("Stampa"), CString("Stampa"), false), 1);  // image only
    EXPECT_EQ(bar.GetImageIndex(), 4);
    EXPECT_EQ(order(), (std::vector<int>{501, 0, 502, 503, 504}));
    EXPECT_EQ(bar.IndexOf(505), 4);
    EXPECT_EQ(bar.IndexOf(999), -1);
    EXPECT_EQ(bar.GetButton(505).idCommand, 0);  // not on the bar
    const TBBUTTON check = bar.GetButton(503);
    EXPECT_EQ(check.idCommand, 503);
    EXPECT_EQ(check.iBitmap, 2);
    EXPECT_EQ(check.fsStyle, TBSTYLE_CHECKGROUP);
    EXPECT_EQ(check.fsState, TBSTATE_ENABLED);

    // The images the library does not carry: framed placeholders.
    const auto qt = buttons();
    ASSERT_EQ(qt.size(), 4u);
    const QImage icon = qt[0]->icon().pixmap(16, 15).toImage();
    EXPECT_EQ(kvr::fromQColor(icon.pixelColor(0, 0)), RGB(255, 255, 255));
    EXPECT_EQ(kvr::fromQColor(icon.pixelColor(15, 14)), RGB(0, 0, 0));
    // A button shows its image only; its text is its description for the parent.
    EXPECT_EQ(qt[0]->text(), "");

    // Clicks: the push button, a check button twice, then the group.
    for (int i : {0, 1, 1, 2, 3, 3})
        qt[static_cast<size_t>(i)]->click();
    EXPECT_EQ(host.commands, (std::vector<int>{501, 502, 502, 503, 504, 504}));
    EXPECT_FALSE(bar.IsChecked(502));
    EXPECT_FALSE(bar.IsChecked(503));  // the group's other button took the check
    EXPECT_TRUE(bar.IsChecked(504));   // clicked again: still the one checked
    EXPECT_FALSE(bar.IsChecked(501));

    // SetChecked is posted: it takes effect when the bar handles it.
    bar.SetChecked(502, true);
    bar.SetChecked(501, true);  // a push button: pressed
    EXPECT_FALSE(bar.IsChecked(502));
    flush();
    EXPECT_TRUE(bar.IsChecked(502));
    EXPECT_TRUE(bar.IsChecked(501));
    EXPECT_TRUE(qt[1]->isChecked());
    EXPECT_TRUE(qt[0]->isDown());
    bar.SetChecked(501, false);
    flush();
    EXPECT_FALSE(bar.IsChecked(501));
}

TEST_F(WindowsToolBarTest, TheToolTipAndTheButtonDescriptionsComeFromTheParent)
{
    bar.AddPushButton(601, 1, CString("Apre un file"), CString("Apri"), true);
    bar.AddCheckButton(602, 2, CString("Mostra la griglia"), CString("Griglia"), false);
    const auto qt = buttons();
    ASSERT_EQ(qt.size(), 2u);
    // The user rests the mouse on the second button: the bar asks its parent.
    QHelpEvent help(QEvent::ToolTip, QPoint(3, 3), qt[1]->mapToGlobal(QPoint(3, 3)));
    QCoreApplication::sendEvent(qt[1], &help);
    kvr::WinWidget* w = kvr::WinWidget::from(bar.GetHWND());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->inner->property("kvrToolTip").toString(), "Mostra la griglia");
    EXPECT_EQ(host.notes, std::vector<unsigned>{TTN_NEEDTEXTA});

    // The descriptions the parent gives: image = index, command, enabled, text; none past
    // the last; insertions and deletions allowed.
    char text[32] = {};
    NMTOOLBARA nm{};
    nm.hdr.hwndFrom = bar.GetHWND();
    nm.hdr.code = TBN_GETBUTTONINFOA;
    nm.iItem = 1;
    nm.cchText = 4;  // the text is cut to fit
    nm.pszText = text;
    EXPECT_EQ(bar.HandleNotify(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm)), 1);
    EXPECT_EQ(nm.tbButton.iBitmap, 1);
    EXPECT_EQ(nm.tbButton.idCommand, 602);
    EXPECT_EQ(nm.tbButton.fsState, TBSTATE_ENABLED);
    EXPECT_STREQ(text, "Gri");
    nm.iItem = 2;
    EXPECT_EQ(bar.HandleNotify(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm)), 0);
    for (unsigned code : {TBN_QUERYINSERT, TBN_QUERYDELETE}) {
        nm.hdr.code = code;
        EXPECT_EQ(bar.HandleNotify(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm)), 1);
    }
    NMTTDISPINFOA tip{};
    tip.hdr.hwndFrom = bar.GetHWND();
    tip.hdr.code = TTN_NEEDTEXTA;
    tip.hdr.idFrom = 601;
    EXPECT_EQ(bar.HandleNotify(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip)), 1);
    EXPECT_STREQ(tip.lpszText, "Apre un file");
    tip.hdr.idFrom = 999;
    EXPECT_EQ(bar.HandleNotify(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip)), 0);
    // Another window's notification is not the bar's.
    tip.hdr.hwndFrom = host.GetHWND();
    tip.hdr.idFrom = 601;
    EXPECT_EQ(bar.HandleNotify(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip)), 0);
    // WM_SIZE of the parent fits the bar to its width.
    host.SetPosSize(0, 0, 500, 120);
    kvr::setWindowPos(host.GetHWND(), 0, 0, 500, 120, kvr::SWP_NOZORDER);
    bar.HandleNotify(WM_SIZE, 0, MAKELPARAM(500, 120));
    EXPECT_EQ(kvr::getClientRect(bar.GetHWND()).right, 500);
}

TEST(LibraryFiles, BeforeTheStartTheyAreInTheDataFolder)
{
    // Until _Inizializza_PstrFreniKvr names the program folder, the library keeps its
    // files (the registry, the serial settings) in its data folder, never beside its code.
    kvr::setProgramFolder(std::string());
    const QString data = qEnvironmentVariable("TARVISK_HOME");
    EXPECT_EQ(QString::fromStdString(kvr::registryFile()), QDir(data).filePath("Registro.ini"));
    EXPECT_EQ(QString::fromStdString(kvr::programFile("Piastre.set")), QDir(data).filePath("Piastre.set"));
    ASSERT_TRUE(kvr::registryWriteBinary(HKEY_USERS, "Software\\Tarvisk\\Prova", "Valore", "\x01\x02"));
    EXPECT_TRUE(QFile::exists(QDir(data).filePath("Registro.ini")));
    std::string value;
    ASSERT_TRUE(kvr::registryReadBinary(HKEY_USERS, "Software\\Tarvisk\\Prova", "Valore", value));
    EXPECT_EQ(value, "\x01\x02");
    QFile::remove(QDir(data).filePath("Registro.ini"));
}

TEST_F(WindowsToolBarTest, TheArrangementIsSavedToTheRegistryAndRestored)
{
    bar.AddPushButton(701, 1, CString("Uno"), CString("uno"), true);
    bar.AddCheckButton(702, 2, CString("Due"), CString("due"), false);
    bar.AddSeparator();
    bar.AddPushButton(703, 3, CString("Tre"), CString("tre"), false);  // offered, not shown
    ASSERT_EQ(order(), (std::vector<int>{701, 702, 0}));
    buttons()[1]->click();  // 702 checked
    ASSERT_TRUE(bar.SaveState("Software\\Tarvisk\\Barra", "Disposizione"));
    // In the program folder, never beside the library's code.
    EXPECT_EQ(QString::fromStdString(kvr::registryFile()), QDir(folder_).filePath("Registro.ini"));
    EXPECT_TRUE(QFile::exists(QDir(folder_).filePath("Registro.ini")));
    EXPECT_NE(QDir(folder_).absolutePath() + "/",
              QString(ExtractFileDir(kvr::moduleFileName(kvr::libraryModule())).c_str()));
    QFile file(QString::fromStdString(kvr::registryFile()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    EXPECT_TRUE(saved.startsWith("[HKEY_USERS\\Software\\Tarvisk\\Barra]\r\nDisposizione="));
    EXPECT_TRUE(saved.endsWith("\r\n"));

    // The user's own arrangement: the check unset, 701 removed, 703 added in front; saved.
    std::string arrangement;
    ASSERT_TRUE(kvr::registryReadBinary(HKEY_USERS, "software\\TARVISK\\barra", "disposizione", arrangement));
    ASSERT_EQ(arrangement.size(), 36u);
    // Records: 703 image 3 enabled push; 702 image 1 enabled|checked check; a separator.
    const std::string mine = std::string("\xBF\x02\0\0\x03\0\0\0\x04\0\0\0", 12) + arrangement.substr(12, 12) +
                             arrangement.substr(24, 12);
    ASSERT_TRUE(kvr::registryWriteBinary(HKEY_USERS, "Software\\Tarvisk\\Barra", "Disposizione", mine));
    bar.SetChecked(702, false);
    flush();
    host.notes.clear();
    ASSERT_TRUE(bar.RestoreState("Software\\Tarvisk\\Barra", "Disposizione"));
    EXPECT_EQ(order(), (std::vector<int>{703, 702, 0}));
    EXPECT_TRUE(bar.IsChecked(702));  // the saved state
    EXPECT_EQ(buttons()[0]->text(), "tre");  // the parent's description of 703
    // 703 asked of the parent and allowed in; 701's deletion allowed.
    EXPECT_EQ(std::count(host.notes.begin(), host.notes.end(), TBN_GETBUTTONINFOA), 3);
    EXPECT_EQ(std::count(host.notes.begin(), host.notes.end(), TBN_QUERYINSERT), 1);
    EXPECT_EQ(std::count(host.notes.begin(), host.notes.end(), TBN_QUERYDELETE), 1);
    buttons()[0]->click();
    EXPECT_EQ(host.commands.back(), 703);

    // A parent that refuses an insertion: 701 stays out (703 and 702, not in this
    // arrangement, go). A missing value, a root other than HKEY_USERS, a name with a
    // control character and a key path with "]" are refused.
    host.refuseInsert = true;
    ASSERT_TRUE(kvr::registryWriteBinary(HKEY_USERS, "Software\\Tarvisk\\Barra", "Sola", arrangement.substr(0, 12)));
    ASSERT_TRUE(bar.RestoreState("Software\\Tarvisk\\Barra", "Sola"));
    EXPECT_EQ(order(), std::vector<int>{});
    EXPECT_FALSE(bar.RestoreState("Software\\Tarvisk\\Barra", "Nessuno"));
    EXPECT_FALSE(kvr::registryWriteBinary(reinterpret_cast<HKEY>(1), "Software", "x", "y"));
    EXPECT_FALSE(kvr::registryWriteBinary(HKEY_USERS, "Software", "a\r\n[b]", "y"));
    EXPECT_FALSE(kvr::registryWriteBinary(HKEY_USERS, "Soft]ware", "x", "y"));
    // The other values of the file are kept.
    std::string again;
    EXPECT_TRUE(kvr::registryReadBinary(HKEY_USERS, "Software\\Tarvisk\\Barra", "Disposizione", again));
    EXPECT_EQ(again, mine);
}
