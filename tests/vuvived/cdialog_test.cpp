// Dialogs: creation from templates and its refusals, modal and modeless runs, the
// notifications turned into virtual calls, the item helpers and number texts, colours,
// owner-drawn frames and the RTF marker table.
#include "messages.h"
#include "windows/cdc.h"
#include "windows/cdialog.h"
#include "windows/winwidget.h"
#include "windows_fixture.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QMouseEvent>
#include <cstring>
#include <set>
#include <string>

namespace {

// A test template: edits, check boxes 200-203, a list, a multiple list, a combo, buttons.
void addTestTemplate()
{
    using C = kvr::DlgCtl;
    // Each entry is id, kind, text, position, size and style. The tests rely on these ids: 200 to
    // 203 have to stay consecutive because the check-mask helpers walk a range of ids, 20 and 21
    // differ in LBS_MULTIPLESEL so that both kinds of selection are covered, and 10001 is the
    // owner-drawn panel.
    kvr::addDialogTemplate({"TestDlg", "Prova", 8, 200, 150,
                            {{10, C::Edit, "", 5, 5, 80, 12, WS_BORDER},
                             {11, C::Static, "", 5, 20, 80, 10, 0},
                             {200, C::CheckBox, "a", 5, 35, 30, 10, 0},
                             {201, C::CheckBox, "b", 40, 35, 30, 10, 0},
                             {202, C::CheckBox, "c", 75, 35, 30, 10, 0},
                             {203, C::CheckBox, "d", 110, 35, 30, 10, 0},
                             {20, C::ListBox, "", 5, 50, 80, 40, 0},
                             {21, C::ListBox, "", 90, 50, 80, 40, LBS_MULTIPLESEL},
                             {22, C::ComboBox, "", 5, 95, 80, 60, 0},
                             {30, C::Button, "Vai", 90, 95, 40, 14, 0},
                             {10001, C::OwnerDraw, "", 150, 5, 20, 20, 0},
                             {IDOK, C::DefButton, "OK", 100, 130, 40, 14, 0},
                             {IDCANCEL, C::Button, "Annulla", 150, 130, 40, 14, 0}}});
}

// A dialog that records its notifications and ends itself on OK / Cancel.
class Recording : public CDialog {
public:
    // Naming the template here lets the tests call ModalRun(nullptr) and CreateModeless(nullptr)
    // without a name, and lets one object be run again.
    Recording() { ResourceName("TestDlg"); }
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        // The base goes first, and what it reports as handled stops here. The counters below
        // therefore see only the messages that the base leaves over.
        if (CDialog::WndProc(msg, wParam, lParam))
            return 1;
        if (msg == WM_INITDIALOG)
            ++inits;
        // End(1) and End(0) supply the results that the modal tests expect from ModalRun: 1 for
        // OK, 0 for Cancel.
        if (msg == WM_COMMAND && LOWORD(wParam) == IDOK)
            End(1);
        if (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL)
            End(0);
        // The notification code in the high word is not looked at, so a command of button 30
        // counts whatever its code.
        if (msg == WM_COMMAND && LOWORD(wParam) == 30)
            ++clicks;
        return 0;
    }
    bool OnSelChange(HWND, int id, int selection) override
    {
        calls.push_back("sel " + std::to_string(id) + " " + std::to_string(selection));
        return false;
    }
    // Returning true marks the notification as handled, and the sender of LBN_DBLCLK then gets 1
    // back. The other two handlers return false.
    bool OnDblClk(HWND, int id, int selection) override
    {
        calls.push_back("dbl " + std::to_string(id) + " " + std::to_string(selection));
        return true;
    }
    bool OnSetFocus(HWND, int id) override
    {
        calls.push_back("focus " + std::to_string(id));
        return false;
    }
    int inits = 0;
    int clicks = 0;
    std::vector<std::string> calls;
};

class DialogTest : public WindowsTest {
protected:
    // The template is added after the base set-up and again for each test, so a test that resets
    // the kernel does not disturb the next one.
    void SetUp() override
    {
        WindowsTest::SetUp();
        addTestTemplate();
    }
};

TEST(DoubleToTextCases, Table)
{
    // The rows fix the format: no zero before the decimal point (0.25 gives ".25", -0.5 gives
    // "-.5"), no exponent (1e20 is written out in full), and digits cut instead of rounded (2/3
    // ends in 6, not 7). Values too large or too small, such as 1e250 and 1e-250, become "0", and
    // -1e-20 loses its sign as well.
    const struct {
        double value;
        const char* text;
    } cases[] = {{0, "0"},          {0.25, ".25"},           {-1.5, "-1.5"},   {100, "100"},
                 {1e250, "0"},      {1e-250, "0"},           {1.5, "1.5"},     {123456.789, "123456.789"},
                 {0.001, ".001"},   {-0.5, "-.5"},           {2.0 / 3, ".66666666666666"},
                 {1e20, "100000000000000000000"},            {-1e-20, "0"}};
    for (const auto& c : cases)
        EXPECT_STREQ(DoubleToText(c.value), c.text) << c.value;
}

TEST_F(DialogTest, EmptyResourceNameIsReportedWithoutBlocking)
{
    // The capture has to exist before the run, since the refusal is reported while ModalRun is
    // working.
    MessageCapture capture;
    CDialog dialog;
    EXPECT_EQ(dialog.ModalRun(nullptr), 0);
    ASSERT_EQ(capture.messages().size(), 1u);
    // rfind with position 0 compared with 0 is a prefix test: the message has to begin with this
    // sentence, and what follows it is left open.
    EXPECT_EQ(capture.texts()[0].rfind("CDialog::CreateDlg() è stata chiamata senza nome risorsa.", 0), 0u);
    EXPECT_FALSE(dialog.IsDialogModal());
}

TEST_F(DialogTest, MissingTemplateAndMissingKernelAreReported)
{
    MessageCapture capture;
    CDialog dialog;
    EXPECT_EQ(dialog.ModalRun(nullptr, "NoSuchDialog"), 0);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].caption, "Risorsa non trovata!");
    EXPECT_EQ(capture.texts()[0], "Risorsa: NoSuchDialog");
    // From here on the kernel is gone. The second dialog is constructed after the reset, so both
    // its construction and its creation meet the missing kernel.
    kvr::kernel().Reset();
    CDialog late;
    // The next test shows that this name is found in any case, so the refusal here comes from the
    // missing kernel and not from an unknown template.
    EXPECT_EQ(late.CreateDlg("MSGBOXDLG"), 0);
    // back() is used because the capture still holds the message of the first dialog.
    EXPECT_EQ(capture.texts().back(), "CHIAMARE kvr.Start() prima di creare oggetti CDialog!");
}

TEST_F(DialogTest, TemplateNameIsFoundWhateverItsCase)
{
    CDialog dialog;
    // The callback has to be registered before ModalRun, which does not return until the dialog
    // ends. The 4 given to End comes back as the result of the run.
    whenModal(dialog, [&] { dialog.End(4); });
    EXPECT_EQ(dialog.ModalRun(nullptr, "MsgBoxDlg"), 4);
    EXPECT_TRUE(dialog.IsDestroyed());
}

TEST_F(DialogTest, ModalRunEndsWithTheResultAndDropsQuit)
{
    Recording dialog;
    whenModal(dialog, [&] {
        EXPECT_EQ(dialog.inits, 1);
        // The quit is posted while the loop is running and the OK is sent only later. The expected
        // 1 can come only from End(1) in the OK branch, so a loop that left on the quit would fail
        // the test.
        kvr::postQuit(0);
        later([&] { kvr::sendMessage(dialog.GetHWND(), WM_COMMAND, IDOK, 0); }, 20);
    });
    EXPECT_EQ(dialog.ModalRun(nullptr), 1);
    // The same object runs again; Esc (the dialog keyboard) cancels.
    whenModal(dialog, [&] {
        // The key goes to the dialog's own widget. It has to be turned into an IDCANCEL command,
        // which Recording answers with End(0).
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(kvr::WinWidget::from(dialog.GetHWND()), &esc);
    });
    EXPECT_EQ(dialog.ModalRun(nullptr), 0);
}

TEST_F(DialogTest, ClickOnTheOwnerBeepsAndIsDropped)
{
    CWin owner;
    owner.SetSize(300, 300);
    ASSERT_EQ(owner.Create(), 1);
    Recording dialog;
    // The count is taken inside the callback, just before the press, so that beeps made earlier,
    // for instance while the dialog opens, do not enter the comparison.
    int before = 0;
    whenModal(dialog, [&] {
        before = kvr::beepCount();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // sendEvent delivers at once, so the owner's refusal and its beep are over before End(2)
        // closes the dialog.
        QCoreApplication::sendEvent(kvr::WinWidget::from(owner.GetHWND()), &press);
        dialog.End(2);
    });
    EXPECT_EQ(dialog.ModalRun(&owner), 2);
    EXPECT_EQ(kvr::beepCount(), before + 1);
}

// A dialog whose first look at the loop's key presses records them and consumes C.
class Looking : public Recording {
public:
    int PreTranslate(const MSG& msg) override
    {
        // A press with the same window and key as the last recorded one is left out, so a press
        // that is looked at twice in a row is listed once. The test for an empty list has to come
        // first, because back() needs an element.
        if (msg.message == WM_KEYDOWN && (seen.empty() || seen.back() != std::make_pair(msg.hwnd, msg.wParam)))
            seen.emplace_back(msg.hwnd, msg.wParam);
        // 1 consumes the message before it reaches its window, and 0 lets it go on.
        return msg.wParam == 'C' ? 1 : 0;
    }
    std::vector<std::pair<HWND, WPARAM>> seen;
};

// A window that counts the keys reaching it.
class Keyed : public CWin {
public:
    // The key is counted before the base sees it, so the count tells what arrived and not what was
    // handled.
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (msg == WM_KEYDOWN)
            ++keys;
        return CWin::WndProc(msg, wParam, lParam);
    }
    int keys = 0;
};

TEST_F(DialogTest, PreTranslateLooksAtTheKeysOfEveryWindowBeforeTheOwnerIsRefusedThem)
{
    Keyed owner, other;
    owner.SetSize(300, 300);
    other.SetSize(300, 300);
    ASSERT_EQ(owner.Create(), 1);
    ASSERT_EQ(other.Create(), 1);
    Looking dialog;
    whenModal(dialog, [&] {
        // Each press takes a different path: A goes to the owner, which the modal run refuses
        // input, B to a window that is not the owner, and C to that same window but is consumed by
        // PreTranslate.
        const struct {
            HWND target;
            Qt::Key key;
        } keys[] = {{owner.GetHWND(), Qt::Key_A}, {other.GetHWND(), Qt::Key_B}, {other.GetHWND(), Qt::Key_C}};
        for (const auto& k : keys) {
            QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier);
            // The events are delivered one after the other without returning to the loop, so the
            // order in seen is the order of this table.
            QCoreApplication::sendEvent(kvr::WinWidget::from(k.target), &press);
        }
        dialog.End(1);
    });
    EXPECT_EQ(dialog.ModalRun(&owner), 1);
    // The message carries the upper-case letter as its key code, which is why plain characters can
    // be compared here. All three presses are listed, including the two that no window counts.
    const std::vector<std::pair<HWND, WPARAM>> expected{
        {owner.GetHWND(), 'A'}, {other.GetHWND(), 'B'}, {other.GetHWND(), 'C'}};
    EXPECT_EQ(dialog.seen, expected);
    EXPECT_EQ(owner.keys, 0);  // looked at, then refused
    EXPECT_EQ(other.keys, 1);  // B reached it; C was consumed
}

TEST_F(DialogTest, ModelessDialog)
{
    Recording dialog;
    EXPECT_EQ(dialog.CreateModeless(nullptr), 1);
    // The handle is kept aside because it is needed after End, to show that the window itself is
    // gone and not only the dialog's record of it.
    const HWND hwnd = dialog.GetHWND();
    ASSERT_TRUE(kvr::isWindow(hwnd));
    EXPECT_EQ(dialog.CreateModeless(nullptr), 0);  // a window exists: kept
    EXPECT_EQ(dialog.GetHWND(), hwnd);
    // For a modeless dialog End destroys the window before it returns: both checks below hold
    // without any event processing in between.
    dialog.End(1);
    EXPECT_TRUE(dialog.IsDestroyed());
    EXPECT_FALSE(kvr::isWindow(hwnd));
}

// A dialog whose class-procedure hook takes WM_USER + 1 (with a result of its own) and
// WM_COMMAND of the button 30, and records the order in which the two procedures see them.
class Hooked : public Recording {
public:
    // The return value only says whether the message is taken. The answer that the sender receives
    // is set apart, through SetHandlerResult.
    int ClassProc(unsigned msg, WPARAM wParam, LPARAM) override
    {
        // Only messages from WM_USER upwards are recorded, which keeps the many messages of window
        // creation out of the expected order. The offset is stored, so WM_USER + 2 becomes "class
        // 2".
        if (msg >= WM_USER)
            order.push_back("class " + std::to_string(msg - WM_USER));
        if (msg == WM_USER + 1) {
            SetHandlerResult(7);
            return 1;
        }
        // The click is taken without setting a result, since the test looks only at whether the
        // dialog counts it.
        return msg == WM_COMMAND && LOWORD(wParam) == 30 ? 1 : 0;
    }
    // The entry is written before the inherited handling, so it shows arrival whatever the base
    // classes then do with the message.
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (msg >= WM_USER)
            order.push_back("dialog " + std::to_string(msg - WM_USER));
        return Recording::WndProc(msg, wParam, lParam);
    }
    std::vector<std::string> order;
};

TEST_F(DialogTest, ClassProcedureHookSeesEachMessageBeforeTheDialog)
{
    Hooked dialog;
    ASSERT_EQ(dialog.CreateModeless(nullptr), 1);
    EXPECT_EQ(kvr::sendMessage(dialog.GetHWND(), WM_USER + 1, 0, 0), 7);  // taken, with its result
    EXPECT_EQ(kvr::sendMessage(dialog.GetHWND(), WM_USER + 2, 0, 0), 0);  // passed on
    // Message 1 has no "dialog 1" entry because the hook took it. Message 2 appears twice, with
    // the hook first.
    EXPECT_EQ(dialog.order, (std::vector<std::string>{"class 1", "class 2", "dialog 2"}));
    kvr::sendMessage(dialog.GetHWND(), WM_COMMAND, MAKEWPARAM(30, BN_CLICKED), 0);
    EXPECT_EQ(dialog.clicks, 0);  // the hook kept the click from the dialog
    dialog.End(0);
}

TEST_F(DialogTest, NotificationsBecomeVirtualCalls)
{
    Recording dialog;
    ASSERT_EQ(dialog.CreateModeless(nullptr), 1);
    // The text arguments are printf formats. The list gets zero, uno, due and the combo gets
    // zero-1, uno-1, due-1.
    for (const char* line : {"zero", "uno", "due"}) {
        dialog.AddListLine(20, "%s", line);
        dialog.AddComboLine(22, "%s-%d", line, 1);
    }
    // Selecting by message makes no virtual call: the calls expected below come only from the
    // notifications that are sent afterwards.
    dialog.SendItemMessage(20, LB_SETCURSEL, 2, 0);
    dialog.SendItemMessage(22, CB_SETCURSEL, 1, 0);
    const HWND list = dialog.GetItem(20);
    const HWND combo = dialog.GetItem(22);
    // The notification carries the id and code in wParam and the control in lParam, but no
    // selection. The index given to OnSelChange is read from the control, hence 2 for the list and
    // 1 for the combo set above.
    kvr::sendMessage(dialog.GetHWND(), WM_COMMAND, MAKEWPARAM(20, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    kvr::sendMessage(dialog.GetHWND(), WM_COMMAND, MAKEWPARAM(22, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    // The 1 is the answer of OnDblClk, which returns true.
    EXPECT_EQ(kvr::sendMessage(dialog.GetHWND(), WM_COMMAND, MAKEWPARAM(20, LBN_DBLCLK),
                               reinterpret_cast<LPARAM>(list)),
              1);
    // List boxes and combo boxes number their notifications separately: CBN_SETFOCUS is 3, which
    // for a list box means LBN_SELCANCEL. The code alone does not tell what happened.
    kvr::sendMessage(dialog.GetHWND(), WM_COMMAND, MAKEWPARAM(22, CBN_SETFOCUS), reinterpret_cast<LPARAM>(combo));
    // A button click (code 0) reaches none of them.
    kvr::sendMessage(dialog.GetHWND(), WM_COMMAND, MAKEWPARAM(30, BN_CLICKED), 0);
    EXPECT_EQ(dialog.calls, (std::vector<std::string>{"sel 20 2", "sel 22 1", "dbl 20 2", "focus 22"}));
    EXPECT_EQ(dialog.clicks, 1);
    EXPECT_STREQ(dialog.GetComboText(22).c_str(), "uno-1");
    // A real click on the button widget arrives the same way.
    auto* button = kvr::WinWidget::from(dialog.GetItem(30));
    // inner is the Qt control inside the wrapper. The cast holds because id 30 is a push button in
    // the template, and click() raises the count from 1 to 2.
    static_cast<QAbstractButton*>(button->inner)->click();
    EXPECT_EQ(dialog.clicks, 2);
}

TEST_F(DialogTest, ItemHelpers)
{
    Recording dialog;
    ASSERT_EQ(dialog.CreateModeless(nullptr), 1);
    // Reading stops at the first character that is not part of the number, so "12abc" gives 12
    // both as int and as long.
    dialog.SetItemText(CString("12abc"), 10);
    EXPECT_EQ(dialog.GetItemInt(10), 12);
    EXPECT_EQ(dialog.GetItemLong(10), 12);
    // The text has 43 digits. The four 9s at the end lie beyond the 39 characters that are read,
    // and taking them in would make the value about ten thousand times larger.
    dialog.SetItemText(CString("1234567890123456789012345678901234567899999"), 10);
    EXPECT_EQ(dialog.GetItemDouble(10), 123456789012345678901234567890123456789.0);  // 39 characters read
    // The exponent belongs to the number, so "2.5e1" is read as 25 and only "xyz" is dropped. Text
    // with no number at all reads as 0.
    dialog.SetItemText(CString("2.5e1xyz"), 10);
    EXPECT_EQ(dialog.GetItemDouble(10), 25.0);
    dialog.SetItemText(CString("abc"), 10);
    EXPECT_EQ(dialog.GetItemDouble(10), 0.0);
    // The last argument is the smallest value shown: 0.00001 lies below 0.0001 and becomes "0.0".
    // It goes with the number of decimals too, as 1.23456789 is rounded at the fourth one to
    // 1.2346.
    dialog.SetItemDoubleMin(0.00001, 11, 0.0001);
    EXPECT_STREQ(dialog.GetItemText(11).c_str(), "0.0");
    dialog.SetItemDoubleMin(1.23456789, 11, 0.0001);
    EXPECT_STREQ(dialog.GetItemText(11).c_str(), "1.2346");
    // This form drops the zero before the point, as DoubleToText does, while SetItemDoubleMin
    // keeps it in "0.0".
    dialog.SetItemDoubleFixed(0.25, 11);
    EXPECT_STREQ(dialog.GetItemText(11).c_str(), ".25");
    dialog.SetItemInt(-42, 11);
    EXPECT_STREQ(dialog.GetItemText(11).c_str(), "-42");
    dialog.SetItemText(CString(""), 11);
    EXPECT_STREQ(dialog.GetItemText(11).c_str(), "");
    // Check masks over 200-203.
    dialog.SendItemMessage(201, BM_SETCHECK, BST_CHECKED, 0);
    dialog.SendItemMessage(203, BM_SETCHECK, BST_CHECKED, 0);
    // The first id of the range is bit 0, so 201 gives 2 and 203 gives 8, together 10.
    EXPECT_EQ(dialog.GetCheckMask(200, 203), 10);
    EXPECT_EQ(dialog.FirstChecked(200, 203), 201);
    // 5 is 1 + 4, that is 200 and 202. The boxes 201 and 203 are still checked from before and
    // have to be cleared, otherwise the mask would read 15.
    dialog.SetCheckMask(200, 203, 5);
    EXPECT_EQ(dialog.GetCheckMask(200, 203), 5);
    dialog.SetCheckMask(200, 203, 0);
    // With nothing checked the answer is -1, which cannot be mistaken for an id.
    EXPECT_EQ(dialog.FirstChecked(200, 203), -1);
}

TEST_F(DialogTest, ListSelectionAndReplacedItems)
{
    Recording dialog;
    ASSERT_EQ(dialog.CreateModeless(nullptr), 1);
    for (const char* line : {"a", "b", "c", "d"}) {
        dialog.AddListLine(20, "%s", line);
        dialog.AddListLine(21, "%s", line);
    }
    // A single-selection list with no selection gives an empty array, not an array holding -1.
    EXPECT_EQ(dialog.GetListSelection(20).GetCount(), 0);
    dialog.SendItemMessage(20, LB_SETCURSEL, 1, 0);
    ASSERT_EQ(dialog.GetListSelection(20).GetCount(), 1);
    EXPECT_EQ(dialog.GetListSelection(20)[0], 1);
    // Replacing a line must leave the selection as it was, in the single list here and in the
    // multiple list below.
    EXPECT_TRUE(dialog.ReplaceListItem(20, 1, "B"));
    EXPECT_EQ(dialog.SendItemMessage(20, LB_GETCURSEL, 0, 0), 1);  // selection kept
    dialog.SendItemMessage(21, LB_SETSEL, 1, 0);
    dialog.SendItemMessage(21, LB_SETSEL, 1, 3);
    const CArray<int> sel = dialog.GetListSelection(21);
    ASSERT_EQ(sel.GetCount(), 2);
    EXPECT_EQ(sel[0], 0);
    EXPECT_EQ(sel[1], 3);
    EXPECT_TRUE(dialog.ReplaceListItem(21, 3, "D"));
    EXPECT_EQ(dialog.SendItemMessage(21, LB_GETSEL, 3, 0), 1);
    // The list has four lines, 0 to 3, so index 9 is refused.
    EXPECT_FALSE(dialog.ReplaceListItem(21, 9, "x"));
    // LB_GETTEXT is not told the size of the buffer, so it has to have room for the longest line
    // and its terminating zero.
    char text[8] = {};
    dialog.SendItemMessage(21, LB_GETTEXT, 3, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "D");
}

TEST_F(DialogTest, TheFilesOfAFolderFillAComboAndAreReportedToTheDialog)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    // The folder sub has to exist before sub/c.cfp can be opened. note.txt is there to be left out
    // by the pattern, and sub/c.cfp to tell a flat scan from one that enters folders.
    for (const char* name : {"b.cfp", "a.cfp", "note.txt", "sub/c.cfp"}) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A dialog that records the reports and stops the scan at a chosen one.
    struct Reporting : Recording {
        int OnChildMessage(int msg, uintptr_t wParam, intptr_t lParam) override
        {
            // Other child messages are answered 0 and not recorded, so only the reports of the
            // scan enter the set.
            if (msg != 13546)
                return 0;
            const std::string path = reinterpret_cast<const char*>(wParam);
            // Only the part after the last slash is kept, because the temporary folder has a
            // different path on each run. The number after it is the kind of entry: 2 for a
            // folder, 1 for a file.
            reports.insert(path.substr(path.rfind('/') + 1) + " " + std::to_string(lParam));
            // The answer is 0 at the report that brings the set to stopAt entries. With stopAt 2
            // the first report gives 1 and the second gives 0; the initial -1 is never reached.
            return static_cast<int>(reports.size()) != stopAt;
        }
        std::set<std::string> reports;
        int stopAt = -1;
    } dialog;
    ASSERT_EQ(dialog.CreateModeless(nullptr), 1);
    // The folder without its final separator: the names without folder and extension, the
    // first one selected.
    const CString folder(dir.path().toUtf8().constData());
    // The combo ends up with a and b only: sub/c.cfp is not listed, as this call does not enter
    // sub-folders.
    EXPECT_EQ(dialog.FillComboWithFiles(22, CString("*.cfp"), folder), 1);
    ASSERT_EQ(dialog.SendItemMessage(22, CB_GETCOUNT, 0, 0), 2);
    // A set is used because the order in which a folder returns its files is not fixed.
    std::set<std::string> names;
    for (int i = 0; i < 2; ++i) {
        char text[16] = {};
        dialog.SendItemMessage(22, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        names.insert(text);
    }
    EXPECT_EQ(names, (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(dialog.SendItemMessage(22, CB_GETCURSEL, 0, 0), 0);
    // Every folder and matching file, with the sub-folders' files when asked.
    EXPECT_EQ(dialog.ReportFiles(CString("*.cfp"), folder, false), 1);
    EXPECT_EQ(dialog.reports, (std::set<std::string>{"sub 2", "a.cfp 1", "b.cfp 1"}));
    dialog.reports.clear();
    // Here the folder is given with its final separator, which has to give the same kind of result
    // as without it.
    EXPECT_EQ(dialog.ReportFiles(CString("*.cfp"), folder + "/", true), 1);
    EXPECT_EQ(dialog.reports, (std::set<std::string>{"sub 2", "c.cfp 1", "a.cfp 1", "b.cfp 1"}));
    // A report answered 0 ends the scan.
    dialog.reports.clear();
    dialog.stopAt = 2;
    EXPECT_EQ(dialog.ReportFiles(CString("*.cfp"), folder, true), 0);
    // Four entries were available, so exactly two reports show that nothing is sent after the
    // refusal.
    EXPECT_EQ(dialog.reports.size(), 2u);
}

TEST_F(DialogTest, ControlColoursAnswerTheColourMessages)
{
    Recording dialog;
    // The colours are set before there is a window. They are kept by control id and used once the
    // control asks for them.
    dialog.SetCtrlColors(10, RGB(255, 0, 0), RGB(255, 255, 0));
    ASSERT_EQ(dialog.CreateModeless(nullptr), 1);
    kvr::DrawContext dc;
    // The answer to a colour message is the brush for the background, while the text and
    // background colours are set on the device context passed in. All three have to be checked.
    const LRESULT brush = kvr::sendMessage(dialog.GetHWND(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.handle()),
                                           reinterpret_cast<LPARAM>(dialog.GetItem(10)));
    ASSERT_NE(brush, 0);
    EXPECT_EQ(kvr::brushColour(reinterpret_cast<HBRUSH>(brush)), RGB(255, 255, 0));
    EXPECT_EQ(dc.textColor, RGB(255, 0, 0));
    EXPECT_EQ(dc.bkColor, RGB(255, 255, 0));
    // The first removal answers 1 and the second 0, as nothing is left to remove. In between, the
    // message answers 0, which leaves the control its default colours.
    EXPECT_EQ(dialog.RemoveCtrlBkColor(10), 1);
    EXPECT_EQ(kvr::sendMessage(dialog.GetHWND(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.handle()),
                               reinterpret_cast<LPARAM>(dialog.GetItem(10))),
              0);
    EXPECT_EQ(dialog.RemoveCtrlBkColor(10), 0);
    // No colours were set for id 99, so there is nothing to enable.
    EXPECT_EQ(dialog.EnableCtrlTextColor(99), 0);
}

TEST_F(DialogTest, DialogColoursGoToTheDialogAndItsStatics)
{
    Recording dialog;
    // Set before creation, like the control colours above, and used for the window made
    // afterwards.
    dialog.SetBkColor(RGB(0, 255, 0));
    ASSERT_EQ(dialog.CreateModeless(nullptr), 1);
    kvr::DrawContext dc;
    const LRESULT dlgBrush = kvr::sendMessage(dialog.GetHWND(), WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc.handle()), 0);
    EXPECT_EQ(kvr::brushColour(reinterpret_cast<HBRUSH>(dlgBrush)), RGB(0, 255, 0));
    // The static has no colours of its own here, so it takes the background of the dialog.
    const LRESULT staticBrush = kvr::sendMessage(dialog.GetHWND(), WM_CTLCOLORSTATIC,
                                                 reinterpret_cast<WPARAM>(dc.handle()),
                                                 reinterpret_cast<LPARAM>(dialog.GetItem(11)));
    EXPECT_EQ(kvr::brushColour(reinterpret_cast<HBRUSH>(staticBrush)), RGB(0, 255, 0));
    // An edit keeps the system colours: kinds 5 select the dialog and the statics only.
    EXPECT_EQ(kvr::sendMessage(dialog.GetHWND(), WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc.handle()),
                               reinterpret_cast<LPARAM>(dialog.GetItem(20))),
              0);
}

TEST_F(DialogTest, FramedOwnerDrawnPanels)
{
    Recording dialog;
    CDc memory;
    ASSERT_TRUE(memory.CreateCompatible(memory, 20, 10));
    HWND item = nullptr;
    ASSERT_EQ(dialog.CreateModeless(nullptr), 1);
    item = dialog.GetItem(10001);
    // The panel is given the size of the memory picture, so that row 0 is its top edge and row 9
    // its bottom edge. SWP_NOMOVE makes the zero position ignored.
    kvr::setWindowPos(item, 0, 0, 20, 10, kvr::SWP_NOMOVE);
    EXPECT_EQ(dialog.DrawCtrlFrame(item, memory.GetHDC(), 10001), 1);
    EXPECT_EQ(memory.GetPixel(5, 0), RGB(127, 127, 127));   // sunken: grey top
    EXPECT_EQ(memory.GetPixel(5, 9), RGB(255, 255, 255));   // white bottom
    EXPECT_EQ(memory.GetPixel(5, 5), RGB(192, 192, 192));   // light grey inside
    // The frame is chosen by the id passed in, not by the window: the same item is drawn sunken
    // for 10001 and raised for 10002, and 10003 is refused.
    EXPECT_EQ(dialog.DrawCtrlFrame(item, memory.GetHDC(), 10002), 1);
    EXPECT_EQ(memory.GetPixel(5, 0), RGB(255, 255, 255));   // raised
    EXPECT_EQ(dialog.DrawCtrlFrame(item, memory.GetHDC(), 10003), 0);
}

// WM_DRAWITEM of control id on a fresh white memory picture of w x h pixels; the picture.
struct DrawnItem {
    CDc memory;
    // It stays 0 when drawItem gives up before sending the message, so a check for 1 fails in that
    // case too.
    LRESULT handled = 0;
};
// The picture comes back through out because ASSERT_TRUE needs a function that returns void.
void drawItem(CDialog& dialog, int id, int w, int h, unsigned state, DrawnItem& out)
{
    ASSERT_TRUE(out.memory.CreateCompatible(out.memory, w, h));
    // The braces set the whole structure to zero, so the fields not filled in below have a known
    // value.
    DRAWITEMSTRUCT dis{};
    dis.CtlID = static_cast<unsigned>(id);
    dis.itemState = state;
    dis.hwndItem = dialog.GetItem(id);
    dis.hDC = out.memory.GetHDC();
    // The rectangle comes from the test and not from the control, so each case chooses its item
    // size freely without resizing a window.
    dis.rcItem = RECT{0, 0, w, h};
    // The structure is local, and passing its address is fine because sendMessage returns only
    // after the message has been handled.
    out.handled = kvr::sendMessage(dialog.GetHWND(), WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&dis));
}

TEST_F(DialogTest, PictureButtonsAreScaledDownToTheItemNeverUp)
{
    const COLORREF red = RGB(255, 0, 0);
    // The scale is the smaller of the two ratios, and never above 1. For 200 x 100 in 50 x 50 the
    // ratios are 1/4 and 1/2, so 1/4 gives 50 x 25; for 20 x 10 both exceed 1 and the size stays.
    const struct {
        int bitmapW, bitmapH, itemW, itemH;
        int drawnW, drawnH;  // the red area at the top-left
    } cases[] = {
        {200, 100, 50, 50, 50, 25},  // wider than the item: scaled by the width
        {100, 200, 50, 50, 25, 50},  // taller: scaled by the height
        {20, 10, 50, 50, 20, 10},    // smaller: natural size
    };
    for (const auto& c : cases) {
        Recording dialog;
        ASSERT_EQ(dialog.CreateModeless(nullptr), 1);
        ASSERT_EQ(dialog.OwnerDrawButtons().AddButton(30, nullptr, kvr::createBitmap(c.bitmapW, c.bitmapH, red)), 1);
        DrawnItem drawn;
        drawItem(dialog, 30, c.itemW, c.itemH, 0, drawn);
        EXPECT_EQ(drawn.handled, 1);
        EXPECT_EQ(drawn.memory.GetPixel(0, 0), red) << c.bitmapW << "x" << c.bitmapH;
        // The last pixel inside the expected area has to be red and the first one beyond it must
        // not be. Together they fix the drawn size exactly.
        EXPECT_EQ(drawn.memory.GetPixel(c.drawnW - 1, c.drawnH - 1), red) << c.bitmapW << "x" << c.bitmapH;
        // When the picture fills the item in this direction there is no pixel beyond it to look
        // at.
        if (c.drawnW < c.itemW) {
            EXPECT_NE(drawn.memory.GetPixel(c.drawnW, 0), red) << c.bitmapW << "x" << c.bitmapH;
        }
        if (c.drawnH < c.itemH) {
            EXPECT_NE(drawn.memory.GetPixel(0, c.drawnH), red) << c.bitmapW << "x" << c.bitmapH;
        }
        kvr::deleteBitmap(dialog.OwnerDrawButtons().GetAt(0)->normal);  // given by handle: not owned
    }
}

TEST_F(DialogTest, StaticBitmapsAreDrawnAndReplaced)
{
    Recording dialog;
    ASSERT_EQ(dialog.CreateModeless(nullptr), 1);
    // No drawing flag: natural size.
    ASSERT_TRUE(dialog.AddStaticBitmapHandle(11, kvr::createBitmap(4, 4, RGB(0, 0, 255)), 0, 0));
    DrawnItem first;
    drawItem(dialog, 11, 10, 10, 0, first);
    EXPECT_EQ(first.handled, 1);
    EXPECT_EQ(first.memory.GetPixel(8, 8), RGB(0, 0, 255));  // at the item's lower right
    EXPECT_NE(first.memory.GetPixel(1, 1), RGB(0, 0, 255));
    // A replacement takes the bitmap's place; one with the same handle must not delete
    // the bitmap it keeps.
    HBITMAP green = kvr::createBitmap(4, 4, RGB(0, 255, 0));
    EXPECT_TRUE(dialog.ReplaceStaticBitmapHandle(11, green, true));
    EXPECT_TRUE(dialog.ReplaceStaticBitmapHandle(11, green, true));
    // Drawing after the second replacement shows that the bitmap is still alive although its own
    // handle replaced it.
    DrawnItem second;
    drawItem(dialog, 11, 10, 10, 0, second);
    EXPECT_EQ(second.memory.GetPixel(8, 8), RGB(0, 255, 0));
    // Id 12 was never given a bitmap, so there is nothing to replace. An unknown resource name is
    // refused as well.
    EXPECT_FALSE(dialog.ReplaceStaticBitmapHandle(12, green, false));
    EXPECT_FALSE(dialog.AddStaticBitmap(12, "NoSuchBitmap", 1, 0));
}

TEST_F(DialogTest, ForwardedMessagesReachTheTarget)
{
    struct Target : CObj {
        Target() : CObj(1010100) {}
        int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override
        {
            // lParam may be read as a record only when both the message and its code match. The
            // message number is copied out, and the pointer is not kept.
            if (msg == KVR_MSG_FORWARD && wParam == KVR_MSG_FORWARD_CODE)
                seen.push_back(reinterpret_cast<const KvrForwardRecord*>(lParam)->message);
            return 0;
        }
        std::vector<unsigned> seen;
    } target;
    Recording dialog;
    // The target has to be set before creation, since WM_INITDIALOG arrives while CreateModeless
    // is still running.
    dialog.SetMessageTarget(&target);
    ASSERT_EQ(dialog.CreateModeless(nullptr), 1);
    EXPECT_NE(std::find(target.seen.begin(), target.seen.end(), WM_INITDIALOG), target.seen.end());
    // From here the dialog no longer refers to the target, so its destruction at the end of the
    // test forwards nothing.
    dialog.ClearMessageTarget();
}

TEST_F(DialogTest, TheClassProcedureHookSeesEachMessageBeforeTheDialog)
{
    // A dialog whose class hook takes the clicks of button 30 and answers 7 for them.
    struct Hooked : Recording {
        // Apart from button 30 the hook answers 0, so it can count every message without keeping
        // it from the dialog.
        int ClassProc(unsigned msg, WPARAM wParam, LPARAM) override
        {
            ++seen;
            if (msg == WM_COMMAND && LOWORD(wParam) == 30) {
                SetHandlerResult(7);
                return 1;
            }
            return 0;
        }
        int seen = 0;
    } dialog;
    ASSERT_EQ(dialog.CreateModeless(nullptr), 1);
    EXPECT_GT(dialog.seen, 0);
    EXPECT_EQ(dialog.inits, 1);  // what the hook leaves reaches the dialog
    EXPECT_EQ(kvr::sendMessage(dialog.GetHWND(), WM_COMMAND, MAKEWPARAM(30, BN_CLICKED), 0), 7);
    auto* button = kvr::WinWidget::from(dialog.GetItem(30));
    // A click on the widget itself takes the same path through the hook, so the dialog's count
    // stays 0.
    static_cast<QAbstractButton*>(button->inner)->click();
    EXPECT_EQ(dialog.clicks, 0);
    // Cancel is not taken by the hook. It reaches Recording, whose End(0) destroys the window.
    kvr::sendMessage(dialog.GetHWND(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_TRUE(dialog.IsDestroyed());
}

TEST_F(DialogTest, RichTextSourcesAreStreamedAndFreed)
{
    // The common template has no rich edit, so the test registers one of its own, with the control
    // as id 50.
    kvr::addDialogTemplate({"RtfDlg", "", 8, 100, 100, {{50, kvr::DlgCtl::RichEdit, "", 0, 0, 100, 100, 0}}});
    CDialog dialog;
    ASSERT_EQ(dialog.CreateModeless(nullptr, "RtfDlg"), 1);
    EXPECT_EQ(dialog.SetRtfText(50, CString("{\\rtf1 uno}")), 1);
    EXPECT_EQ(dialog.SetRtfText(50, CString("{\\rtf1 due}")), 1);
    // Each successful call adds a source. The entry stays after its bytes are freed, so the count
    // is still 2 while both data pointers are null.
    EXPECT_EQ(dialog.GetRtfSourceCount(), 2);
    // Each stream replaces the control's text; its bytes are freed once read.
    EXPECT_STREQ(dialog.GetItemText(50).c_str(), "due");
    EXPECT_EQ(dialog.RtfSource(0).data, nullptr);
    EXPECT_EQ(dialog.RtfSource(1).data, nullptr);
    // A file that cannot be opened answers 0 and adds no source.
    EXPECT_EQ(dialog.LoadRtfFile(50, CString("/nonexistent/file.rtf")), 0);
    EXPECT_EQ(dialog.GetRtfSourceCount(), 2);
}

TEST_F(DialogTest, StreamedRichTextIsShownFormattedNotAsItsSource)
{
    kvr::addDialogTemplate({"RtfShowDlg", "", 8, 200, 100, {{50, kvr::DlgCtl::RichEdit, "", 0, 0, 200, 100, 0}}});
    CDialog dialog;
    ASSERT_EQ(dialog.CreateModeless(nullptr, "RtfShowDlg"), 1);
    const char* rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
                      "{\\colortbl;\\red255\\green0\\blue0;}{\\*\\generator nascosto;}"
                      "\\f0\\fs20 Normale {\\b grassetto} {\\i\\cf1\\f1 corsivo}\\par"
                      "\\qc\\fs32 Centrato caff\\'e8 \\u8364?\\tab{\\ul x}\\par}";
    EXPECT_EQ(dialog.SetRtfText(50, CString(rtf)), 1);
    // The text without its control words and groups, in Windows-1252.
    EXPECT_STREQ(dialog.GetItemText(50).c_str(), "Normale grassetto corsivo\nCentrato caff\xE8 \x80\tx\n");
    // Shown formatted: the format of each run as the control holds it.
    auto* edit = qtControl<QTextEdit>(dialog.GetHWND(), 50);
    ASSERT_NE(edit, nullptr);
    QTextDocument* doc = edit->document();
    // find returns a cursor with the word selected, and charFormat then gives the format of its
    // last character. Each word therefore has to occur first in the run meant; "x" works because
    // no earlier word contains that letter.
    auto formatOf = [&](const QString& word) {
        QTextCursor at = doc->find(word);
        EXPECT_FALSE(at.isNull()) << word.toStdString();
        return at.charFormat();
    };
    EXPECT_EQ(formatOf("Normale").fontWeight(), static_cast<int>(QFont::Normal));
    EXPECT_EQ(formatOf("Normale").fontPointSize(), 10);
    EXPECT_EQ(formatOf("Normale").fontFamilies().toStringList(), QStringList{"Arial"});
    EXPECT_EQ(formatOf("grassetto").fontWeight(), static_cast<int>(QFont::Bold));
    // Italic starts only after the bold group is closed, so neither format may leak into the other
    // word.
    EXPECT_FALSE(formatOf("grassetto").fontItalic());
    EXPECT_TRUE(formatOf("corsivo").fontItalic());
    EXPECT_EQ(formatOf("corsivo").foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(formatOf("corsivo").fontFamilies().toStringList(), QStringList{"Times New Roman"});
    EXPECT_EQ(formatOf("Centrato").fontPointSize(), 16);
    EXPECT_TRUE(formatOf("x").fontUnderline());
    // Each \par starts a new block, so block 0 is the first paragraph and block 1 the centred one.
    // The mask removes the vertical flags before comparing.
    auto alignment = [&](int block) {
        return static_cast<int>(doc->findBlockByNumber(block).blockFormat().alignment() & Qt::AlignHorizontal_Mask);
    };
    EXPECT_EQ(alignment(0), static_cast<int>(Qt::AlignLeft));
    EXPECT_EQ(alignment(1), static_cast<int>(Qt::AlignHCenter));
    EXPECT_FALSE(doc->toPlainText().contains("nascosto"));
}

TEST(SymbolTable, MarkersAreReplacedByTheirTexts)
{
    NSimbTab table;
    // The results 1 and 2 follow the number of entries held after each call.
    EXPECT_EQ(NSimbTab::Add(table, 7, CString("sette")), 1);
    EXPECT_EQ(NSimbTab::AddFormat(table, 12, "%d/%d", 3, 4), 2);
    EXPECT_STREQ(NSimbTab::Lookup(table, 12).c_str(), "3/4");
    // An id that is not in the table gives a single dot, and ReplaceMarkers puts the same dot in
    // the text for marker 099.
    EXPECT_STREQ(NSimbTab::Lookup(table, 99).c_str(), ".");
    CString out;
    // A marker is \'b8cmnd and three digits. Here 007 becomes "sette", 012 becomes "3/4" and 099
    // becomes ".", while the letters a, b, c and d between them are copied.
    EXPECT_TRUE(NSimbTab::ReplaceMarkers(CString("a\\'b8cmnd007b\\'b8cmnd012c\\'b8cmnd099d\\'b8cmnd007"), out, table));
    // The last marker has nothing after it and stays as it is.
    EXPECT_STREQ(out.c_str(), "asetteb3/4c.d\\'b8cmnd007");
}

TEST_F(DialogTest, ManyCreateRunDestroyCyclesLeaveNothingBehind)
{
    for (int i = 0; i < 1000; ++i) {
        Recording dialog;
        // A different result is used on each pass, so a value left over from the previous run
        // would be noticed. The lambda refers to dialog and i, which both live until ModalRun
        // returns.
        whenModal(dialog, [&] { dialog.End(i); });
        ASSERT_EQ(dialog.ModalRun(nullptr), i);
    }
    flush();
}

} // namespace
