// Subclassed edits and the edit windows: style flags, text helpers, the object seeing
// messages first, the file editor and its dialog.
#include "documents/dokp_fixture.h"
#include "messages.h"
#include "windows/editwin.h"
#include "windows/winwidget.h"
#include "windows_fixture.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTest>

namespace {

// Gives these tests a suite name of their own on the WindowsTest set-up. The flag test below is a
// plain TEST because it creates no window.
class EditWinTest : public WindowsTest {};

TEST(CEditFlags, SetAndClear)
{
    CEdit edit;
    // The flags are bits: 9 is 8 (read-only) plus 1 (upper case).
    edit.SetEditFlags(9);
    EXPECT_TRUE(edit.GetStyle() & ES_UPPERCASE);
    EXPECT_TRUE(edit.GetStyle() & ES_READONLY);
    EXPECT_FALSE(edit.GetStyle() & ES_PASSWORD);
    // Zero clears the five styles the flags govern, while ES_MULTILINE, which is not one of them,
    // stays set.
    edit.SetEditFlags(0);
    EXPECT_EQ(edit.GetStyle() & (ES_UPPERCASE | ES_LOWERCASE | ES_PASSWORD | ES_READONLY | ES_NUMBER), 0ul);
    EXPECT_TRUE(edit.GetStyle() & ES_MULTILINE);
}

TEST_F(EditWinTest, EditTextHelpers)
{
    CWin parent;
    ASSERT_EQ(parent.Create(), 1);
    CEdit edit;
    edit.SetParent(&parent);
    ASSERT_EQ(edit.Create(), 1);
    edit.TypeText("12");
    EXPECT_EQ(edit.lastMsg, static_cast<unsigned>(WM_CHAR));  // the object saw it first
    EXPECT_STREQ(edit.GetText().c_str(), "12");
    // Appending adds at the end and keeps the typed "12".
    edit.AppendText(CString("abc"));
    EXPECT_STREQ(edit.GetText().c_str(), "12abc");
    // Only the window goes away here; the CEdit object lives on and can still be asked about it.
    kvr::destroyWindow(edit.GetHWND());
    EXPECT_TRUE(edit.IsDestroyed());
}

// The edit flags take effect at the next creation, on characters sent as WM_CHAR and on
// keys the user types into the control alike.
TEST_F(EditWinTest, EditFlagsShapeWhatTheEditTakes)
{
    struct Case {
        int flags;
        const char* typed;
        const char* taken;
    };
    // Flag 1 makes upper case, 2 lower case, 16 lets only digits through ("a1B2!" gives "12") and
    // 8 takes nothing. In 9 read-only wins over upper case.
    const Case cases[] = {
        {0, "aB1!", "aB1!"}, {1, "aB1!", "AB1!"}, {2, "aB1!", "ab1!"},
        {16, "a1B2!", "12"}, {8, "aB1", ""},      {9, "aB1", ""},
    };
    CWin parent;
    ASSERT_EQ(parent.Create(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        for (const bool byKeys : {false, true}) {
            SCOPED_TRACE(byKeys ? "typed on the keyboard" : "sent as WM_CHAR");
            // A new edit for each round, since flags set on an existing window would wait for its
            // next creation.
            CEdit edit;
            edit.SetParent(&parent);
            edit.SetEditFlags(c.flags);
            ASSERT_EQ(edit.Create(), 1);
            // Real key events must go to the inner widget that does the editing, whereas TypeText
            // goes through the window's messages.
            if (byKeys)
                QTest::keyClicks(kvr::WinWidget::from(edit.GetHWND())->inner, QString::fromLatin1(c.typed));
            else
                edit.TypeText(c.typed);
            EXPECT_STREQ(edit.GetText().c_str(), c.taken);
            kvr::destroyWindow(edit.GetHWND());
        }
    }
}

TEST_F(EditWinTest, EditWithoutAValidParentFails)
{
    MessageCapture capture;
    CWin gone;
    ASSERT_EQ(gone.Create(), 1);
    // The parent object still exists but its window does not, so a non-null parent pointer is not
    // enough for Create.
    kvr::destroyWindow(gone.GetHWND());
    CEdit edit;
    edit.SetParent(&gone);
    EXPECT_EQ(edit.Create(), 0);
    // The failure is reported exactly once, besides the 0 that Create returns.
    EXPECT_EQ(capture.texts(), std::vector<std::string>{"CSubclassWin::Create() FALLITA!"});
}

// A frame that takes the edit's WM_CHAR of "!" before the control sees it.
class HookedFrame : public CEditWin {
public:
    // A non-zero result consumes the message, so "!" never reaches the control; with 0 the others
    // go on to it.
    int EditHook(unsigned msg, WPARAM wParam, LPARAM) override { return msg == WM_CHAR && wParam == '!'; }
};

TEST_F(EditWinTest, FrameSeesTheEditsMessagesFirstAndKeepsItsColours)
{
    HookedFrame frame;
    frame.SetBkColor(RGB(1, 2, 3));
    frame.SetTextColor(RGB(4, 5, 6));
    ASSERT_EQ(frame.Create(), 1);
    frame.edit.TypeText("a!b");
    EXPECT_STREQ(frame.edit.GetText().c_str(), "ab");
    kvr::DrawContext dc;
    // An edit asks its parent for colours with WM_CTLCOLOREDIT: the answer is the background
    // brush, and the text colour is set on the device context passed in.
    const LRESULT brush = kvr::sendMessage(frame.GetHWND(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.handle()),
                                           reinterpret_cast<LPARAM>(frame.edit.GetHWND()));
    EXPECT_EQ(kvr::brushColour(reinterpret_cast<HBRUSH>(brush)), RGB(1, 2, 3));
    EXPECT_EQ(dc.textColor, RGB(4, 5, 6));
    // The edit follows the frame's size.
    frame.SetPosSize(0, 0, 300, 150);
    EXPECT_EQ(kvr::getClientRect(frame.edit.GetHWND()).right, 300);
    // The window's anchors are the edit's: resized, the frame keeps its edit 10 pixels
    // inside it all round.
    EXPECT_EQ(frame.SetAnchors(10, 10, 10, 10), 1);
    frame.SetPosSize(5, 5, 200, 100);
    // The expected place is worked out from the frame's client area. The frame's own position (5,
    // 5) plays no part, as a child's geometry is relative to its parent.
    const QRect client = kvr::WinWidget::from(frame.GetHWND())->rect();
    EXPECT_EQ(kvr::WinWidget::from(frame.edit.GetHWND())->geometry(), client.adjusted(10, 10, -10, -10));
}

TEST_F(EditWinTest, FileEditorCreatesAMissingFileAndSavesUnlessReadOnly)
{
    const std::string name = (QDir::currentPath() + "/aiuto.txt").toStdString();
    // A file left by an earlier run would hide whether Open creates a missing one.
    QFile::remove(QString::fromStdString(name));
    CDialog owner;
    ASSERT_EQ(owner.CreateModeless(nullptr, "MSGBOXDLG"), 1);
    CFileEditWin editor;
    ASSERT_EQ(editor.Open(&owner, "aiuto.txt", nullptr), 1);  // a bare name: the kernel's folder
    EXPECT_TRUE(QFile::exists(QString::fromStdString(name)));
    EXPECT_STREQ(editor.edit.GetText().c_str(), "");
    kvr::setWindowText(editor.edit.GetHWND(), "riga 1\nriga 2");
    EXPECT_EQ(editor.SaveFile("aiuto.txt"), 1);
    // Six characters, a line feed and six more make 13 bytes: the line feed is saved as it is, not
    // as a carriage return and line feed pair.
    EXPECT_EQ(QFile(QString::fromStdString(name)).size(), 13);
    CFileEditWin again;
    ASSERT_EQ(again.Open(&owner, "aiuto.txt", nullptr), 1);
    EXPECT_STREQ(again.edit.GetText().c_str(), "riga 1\nriga 2");
    // A file that cannot be created is not reported saved.
    EXPECT_EQ(again.SaveFile("aiuto.txt", "/nonexistent-folder-r6b/"), 0);
    // The flag is read when saving, so setting it after the file was opened is enough to refuse
    // the save.
    again.readOnly = 1;
    EXPECT_EQ(again.SaveFile("aiuto.txt"), 0);
}

// The dialog shows every byte of the file but a zero byte, wherever it falls in the
// blocks the file is read in, and Save writes the text back without losing the rest.
TEST_F(EditWinTest, TheEditorKeepsTheTextAfterAZeroByteThroughLoadAndSave)
{
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::string file;
        std::string shown;
    };
    // Indexes 999 and 1000 are the last byte of one 1000-byte block and the first of the next, the
    // places where a zero could cost the rest of a block. 2500 bytes need a third, partly filled
    // block.
    const Case cases[] = {
        {"one zero inside a short file", "riga\0 dopo lo zero"s, "riga dopo lo zero"},
        {"zero closing the first block", std::string(999, 'a') + '\0' + "coda"s, std::string(999, 'a') + "coda"},
        {"zero opening the second block", std::string(1000, 'a') + '\0' + std::string(1500, 'b'),
         std::string(1000, 'a') + std::string(1500, 'b')},
        {"several zeros", "x\0\0y"s + std::string(2000, 'z') + '\0', "xy" + std::string(2000, 'z')},
        {"no zero over three blocks", std::string(2500, 'c'), std::string(2500, 'c')},
    };
    const QString path = QDir::currentPath() + "/testo.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The inner block closes the file, and so flushes it, before the dialog reads it.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.file.data(), static_cast<qint64>(c.file.size()));
        }
        CFileEditDialog dialog;
        std::string shown;
        // Run does not return until the dialog ends, so the steps to take inside it are handed
        // over beforehand.
        whenModal(dialog, [&] {
            shown = dialog.editor.edit.GetText().c_str();
            // Item 3 is the Save button; this message is what a click on it sends to the dialog.
            kvr::sendMessage(dialog.GetHWND(), WM_COMMAND, MAKEWPARAM(3, BN_CLICKED), 0);
            dialog.End(1);
        });
        EXPECT_EQ(dialog.Run(nullptr, "testo.txt", false, nullptr), 1);
        EXPECT_EQ(shown, c.shown);
        QFile saved(path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        // The saved file equals the shown text, so the zero bytes are gone from the disk too.
        EXPECT_EQ(saved.readAll().toStdString(), c.shown);
    }
    QFile::remove(path);
}

TEST_F(EditWinTest, EscapeInTheEditorEndsTheDialogWithZero)
{
    CFileEditDialog dialog;
    dialog.SetDialogTitle("Testo");
    whenModal(dialog, [&] {
        EXPECT_STREQ(kvr::getWindowText(dialog.GetHWND()).c_str(), "Testo");
        // The key goes to the control inside the edit, where a user's typing would arrive, and
        // must still end the dialog.
        QWidget* inner = kvr::WinWidget::from(dialog.editor.edit.GetHWND())->inner;
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(inner, &esc);
    });
    EXPECT_EQ(dialog.Run(nullptr, "nota.txt", false, nullptr), 0);
}

TEST_F(EditWinTest, ReadOnlyEditorDisablesSave)
{
    CFileEditDialog dialog;
    whenModal(dialog, [&] {
        // Read-only shows in two places: the Save button is disabled and the edit itself refuses
        // typing.
        EXPECT_FALSE(kvr::isEnabled(dialog.GetItem(3)));
        EXPECT_TRUE(dialog.editor.edit.GetStyle() & ES_READONLY);
        dialog.End(1);
    });
    EXPECT_EQ(dialog.Run(nullptr, "nota.txt", true, nullptr), 1);
}

// A frame that records what its edit sees of the focus, and the edit's notifications.
class FocusFrame : public CEditWin {
public:
    int EditHook(unsigned msg, WPARAM wParam, LPARAM) override
    {
        // For both messages wParam names the other window: the one that lost the focus on
        // WM_SETFOCUS, the one that gains it on WM_KILLFOCUS.
        if (msg == WM_SETFOCUS || msg == WM_KILLFOCUS)
            seen.emplace_back(msg, reinterpret_cast<HWND>(wParam));
        // Returning 0 lets the edit handle the message itself; this hook only watches.
        return 0;
    }
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        // The high word of a control's WM_COMMAND is its notification code. The message is then
        // passed on, so the frame behaves as usual.
        if (msg == WM_COMMAND)
            notes.push_back(HIWORD(wParam));
        return CEditWin::WndProc(msg, wParam, lParam);
    }
    std::vector<std::pair<unsigned, HWND>> seen;
    std::vector<unsigned> notes;
};

TEST_F(EditWinTest, TheFocusMovingBetweenEditsIsReportedToBothAndToTheirFrames)
{
    [[maybe_unused]] NoPaintingUnderTsan noPainting;  // the window is shown
    CWin host;
    host.SetPosSize(0, 0, 400, 200);
    ASSERT_EQ(host.Create(), 1);
    FocusFrame first, second;
    for (FocusFrame* f : {&first, &second}) {
        f->SetParent(&host);
        f->SetStyle(WS_CHILD | WS_VISIBLE);
        ASSERT_EQ(f->Create(), 1);
    }
    // Moved to the right half of the host so that it does not lie over the first frame.
    second.SetPosSize(200, 0, 200, 100);
    QWidget* window = kvr::WinWidget::from(host.GetHWND());
    window->show();
    window->activateWindow();
    // Focus changes are delivered only in an active window, and some platforms never activate one;
    // the test is then skipped, not failed.
    if (!QTest::qWaitForWindowActive(window, 2000))
        GTEST_SKIP() << "the platform gives the window no focus";
    kvr::setFocus(first.edit.GetHWND());
    ASSERT_FALSE(first.seen.empty());
    // Only the last message is compared, which leaves room for earlier focus messages while the
    // window was being activated.
    EXPECT_EQ(first.seen.back().first, static_cast<unsigned>(WM_SETFOCUS));
    EXPECT_EQ(first.notes, std::vector<unsigned>{EN_SETFOCUS});
    // Both records are emptied so that the checks below see only the move from the first edit to
    // the second.
    first.seen.clear();
    first.notes.clear();

    kvr::setFocus(second.edit.GetHWND());
    // The edit that lost it is told which window gained it, and tells its frame.
    ASSERT_EQ(first.seen.size(), 1u);
    EXPECT_EQ(first.seen[0], std::make_pair(static_cast<unsigned>(WM_KILLFOCUS), second.edit.GetHWND()));
    EXPECT_EQ(first.notes, std::vector<unsigned>{EN_KILLFOCUS});
    ASSERT_FALSE(second.seen.empty());
    // The second edit is told in turn that the focus came from the first, so each side names the
    // other.
    EXPECT_EQ(second.seen.back(), std::make_pair(static_cast<unsigned>(WM_SETFOCUS), first.edit.GetHWND()));
    EXPECT_EQ(second.notes, std::vector<unsigned>{EN_SETFOCUS});
}

} // namespace
