// The window kernel: the start and its class registry, the colour index, the refusals
// (no start, another thread), the information window, the message loop's quit, the
// windows' timers and the image lists.
#include "messages.h"
#include "windows/cwin.h"
#include "windows/winwidget.h"
#include "windows_fixture.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <functional>
#include <thread>
#include <vector>

namespace {

// StartDefaultKernel returns a mask of the classes it has just registered: 2 for the base class
// and 1 for the dialog class, 3 for both and 0 when both were there already. The Reset at each end
// keeps registrations from leaking between this test and others.
TEST(Kernel, StartRegistersTheTwoClassesOncePerInstance)
{
    kvr::kernel().Reset();
    // A made-up handle; it serves as the key under which the classes are registered and looked up.
    const auto instance = reinterpret_cast<HINSTANCE>(0x77);
    EXPECT_EQ(kvr::kernel().StartDefaultKernel(instance), 3);
    EXPECT_EQ(kvr::kernel().StartDefaultKernel(instance), 0);
    EXPECT_EQ(kvr::kernel().GetInstance(), instance);  // set even when nothing registered
    KVR::ClassInfo info;
    ASSERT_TRUE(kvr::kernel().GetClassInfo(instance, "kvrbasecls", info));  // any case
    EXPECT_EQ(info.style, CS_HREDRAW | CS_VREDRAW);
    ASSERT_TRUE(kvr::kernel().GetClassInfo(instance, "KVRDIALOG", info));
    EXPECT_TRUE(info.dialogClass);
    // Only the missing one is registered: bit 1 for the base class.
    kvr::kernel().Reset();
    // Registering the dialog class by hand first leaves just the base class for the start to add.
    EXPECT_NE(kvr::kernel().RegisterNewDialogClass(instance, "KVRDIALOG", nullptr, 0), 0);
    EXPECT_EQ(kvr::kernel().StartDefaultKernel(instance), 2);
    kvr::kernel().Reset();
}

// The last five rows mark the edges: 15 is still in the table and gives white, while 0, 16 and
// negative indices fall back to black.
TEST(Kernel, ColourIndexTable)
{
    const struct {
        int index;
        COLORREF colour;
    } cases[] = {{1, RGB(0, 0, 255)},      {4, RGB(255, 0, 0)},     {7, RGB(192, 192, 192)},
                 {12, RGB(125, 125, 125)}, {15, RGB(255, 255, 255)}, {0, RGB(0, 0, 0)},
                 {16, RGB(0, 0, 0)},       {-3, RGB(0, 0, 0)}};
    for (const auto& c : cases)
        EXPECT_EQ(KVR::GetIndexColor(c.index), c.colour) << c.index;
}

// A null name and an empty one both count as missing. Each refusal returns 0 and raises one box
// that names the method refusing it.
TEST(Kernel, NamelessClassIsRefusedWithItsBox)
{
    MessageCapture capture;
    EXPECT_EQ(kvr::kernel().RegisterNewClass(reinterpret_cast<HINSTANCE>(1), nullptr, nullptr, nullptr, 0, nullptr,
                                             nullptr),
              0);
    EXPECT_EQ(kvr::kernel().RegisterNewDialogClass(reinterpret_cast<HINSTANCE>(1), "", nullptr, 0), 0);
    // Asserted rather than expected, because the lines below index into the captured texts.
    ASSERT_EQ(capture.texts().size(), 2u);
    EXPECT_EQ(capture.texts()[0], "KVR::RegisterNewClass() - Tentativo di registrare una classe senza nome");
    EXPECT_EQ(capture.texts()[1], "KVR::RegisterNewDialogClass() - Tentativo di registrare una classe senza nome");
}

// The Reset takes back any earlier start, so Create() meets a kernel with no default classes. It
// must fail with the box and leave the object in its destroyed state.
TEST(Kernel, WindowBeforeTheStartIsRefused)
{
    kvr::kernel().Reset();
    MessageCapture capture;
    CWin win;
    EXPECT_EQ(win.Create(), 0);
    EXPECT_EQ(capture.texts(), std::vector<std::string>{"CHIAMARE kvr.StartDefaultKernel() prima di creare oggetti CWin!"});
    EXPECT_TRUE(win.IsDestroyed());
}


// What a window's class information says: a class registered without a brush, cursor or
// icon gets the window colour, the arrow and the application icon; given ones are kept.
TEST(Kernel, ClassInformationTakesTheDefaultsForWhatIsNotGiven)
{
    kvr::kernel().Reset();
    const auto instance = reinterpret_cast<HINSTANCE>(0x78);
    ASSERT_EQ(kvr::kernel().StartDefaultKernel(instance), 3);
    // The brush belongs to the test. It is deleted at the very end, after the Reset has dropped
    // the class that refers to it.
    HBRUSH grey = kvr::createSolidBrush(RGB(192, 192, 192));
    HCURSOR pan = kvr::loadCursor("kvrCurPan");
    auto* icon = reinterpret_cast<HICON>(grey);  // any handle of the caller's stands for its icon
    ASSERT_NE(kvr::kernel().RegisterNewClass(instance, "MENU", "GIVENCLS", grey, 0, pan, icon), 0);
    ASSERT_NE(kvr::kernel().RegisterNewClass(instance, nullptr, "BARECLS", nullptr, 0, nullptr, nullptr), 0);
    // The expected handles are obtained by calling the same functions again, so the comparison
    // also relies on sysColorBrush, loadCursor and applicationIcon giving the same handle each
    // time. For the unregistered name the brush is null, yet brushColour still answers white for
    // it.
    const struct {
        const char* className;
        HBRUSH background;
        COLORREF colour;
        HCURSOR cursor;
        HICON icon;
        const char* menu;
        const char* registeredName;
    } cases[] = {
        {"KVRBASECLS", kvr::sysColorBrush(COLOR_WINDOW), RGB(255, 255, 255), kvr::loadCursor("arrow"),
         kvr::applicationIcon(), "", "KVRBASECLS"},
        {"BARECLS", kvr::sysColorBrush(COLOR_WINDOW), RGB(255, 255, 255), kvr::loadCursor("arrow"),
         kvr::applicationIcon(), "", "BARECLS"},
        {"GIVENCLS", grey, RGB(192, 192, 192), pan, icon, "MENU", "GIVENCLS"},
        {"NOSUCHCLS", nullptr, RGB(255, 255, 255), nullptr, nullptr, "", ""},  // not registered
    };
    for (const auto& c : cases) {
        CWin win;
        // No window is created here: an instance and a class name are enough for the lookup of
        // class information.
        win.SetInstance(instance);
        win.SetClassName(c.className);
        EXPECT_EQ(win.GetClassBackground(), c.background) << c.className;
        EXPECT_EQ(kvr::brushColour(win.GetClassBackground()), c.colour) << c.className;
        EXPECT_EQ(win.GetClassCursor(), c.cursor) << c.className;
        EXPECT_EQ(kvr::cursorShape(win.GetClassCursor()), kvr::cursorShape(c.cursor)) << c.className;
        EXPECT_EQ(win.GetClassIcon(), c.icon) << c.className;
        EXPECT_STREQ(win.GetClassMenuName().c_str(), c.menu) << c.className;
        EXPECT_STREQ(win.GetClassName().c_str(), c.registeredName) << c.className;
    }
    EXPECT_NE(kvr::applicationIcon(), nullptr);
    EXPECT_NE(kvr::loadCursor("arrow"), nullptr);
    // The system colour brushes outlive a delete.
    kvr::deleteBrush(kvr::sysColorBrush(COLOR_WINDOW));
    // The colour is asked for after the delete above; if the shared brush had really gone, later
    // windows of the default classes would lose their background.
    EXPECT_EQ(kvr::brushColour(kvr::sysColorBrush(COLOR_WINDOW)), RGB(255, 255, 255));
    kvr::kernel().Reset();
    kvr::deleteBrush(grey);
}

// These tests create windows without starting the kernel themselves, so they depend on the fixture
// for a started kernel and for instance().
class KernelWindows : public WindowsTest {};

TEST_F(KernelWindows, WindowOnAnotherThreadIsRefused)
{
    MessageCapture capture;
    // Starts at -1 so that the 0 expected below can only have come from Create() in the worker.
    int result = -1;
    std::thread worker([&] {
        CWin win;
        result = win.Create();
    });
    // Joining before result is read makes the worker's write visible here and avoids a data race.
    worker.join();
    EXPECT_EQ(result, 0);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_NE(capture.texts()[0].find("thread dell'interfaccia grafica"), std::string::npos);
}

// A window's instance is 0 until its creation takes the kernel's: till then its class
// information is empty, also for a class registered without an instance.
TEST_F(KernelWindows, ClassInformationIsEmptyWhileTheWindowsInstanceIsZero)
{
    // Registered under a null instance on purpose. A lookup with the window's own null instance
    // could find this class, so the empty answers below show that a null instance is turned away
    // first. After creation the window carries the kernel's instance and the class is still found.
    ASSERT_NE(kvr::kernel().RegisterNewClass(nullptr, "MENU", "SENZAISTANZA", nullptr, CS_SAVEBITS, nullptr, nullptr),
              0);
    const struct {
        const char* className;
        const char* menu;
        unsigned style;
    } cases[] = {{"KVRBASECLS", "", CS_HREDRAW | CS_VREDRAW}, {"SENZAISTANZA", "MENU", CS_SAVEBITS}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        CWin win;
        win.SetClassName(c.className);
        ASSERT_EQ(win.GetInstance(), nullptr);
        EXPECT_STREQ(win.GetClassName().c_str(), "");
        EXPECT_STREQ(win.GetClassMenuName().c_str(), "");
        EXPECT_EQ(win.GetClassBackground(), nullptr);
        EXPECT_EQ(win.GetClassCursor(), nullptr);
        EXPECT_EQ(win.GetClassIcon(), nullptr);
        EXPECT_EQ(win.GetClassStyle(), 0u);
        // Creation replaces the null instance with the kernel's, and from then on the same getters
        // answer from the registered class.
        ASSERT_EQ(win.Create(), 1);
        EXPECT_EQ(win.GetInstance(), instance());
        EXPECT_STREQ(win.GetClassName().c_str(), c.className);
        EXPECT_STREQ(win.GetClassMenuName().c_str(), c.menu);
        EXPECT_EQ(win.GetClassBackground(), kvr::sysColorBrush(COLOR_WINDOW));
        EXPECT_EQ(win.GetClassCursor(), kvr::loadCursor("arrow"));
        EXPECT_EQ(win.GetClassIcon(), kvr::applicationIcon());
        EXPECT_EQ(win.GetClassStyle(), c.style);
        // Given back 0, it has none again.
        win.SetInstance(nullptr);
        EXPECT_STREQ(win.GetClassName().c_str(), "");
        EXPECT_EQ(win.GetClassStyle(), 0u);
    }
}

TEST_F(KernelWindows, UnregisteredClassFailsWithTheCreationBox)
{
    MessageCapture capture;
    CWin win;
    win.SetClassName("NOSUCHCLASS");
    win.SetTitle("t");
    EXPECT_EQ(win.Create(), 0);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].caption, "FINESTRA NON CREATA CWin::Create(void)");
    // Finding the text from position 0 checks how it begins. The rest contains the instance value
    // and is left out of the comparison.
    EXPECT_EQ(capture.texts()[0].rfind("Classe : <NOSUCHCLASS>, Titolo <t>, Istanza <", 0), 0u);
    EXPECT_TRUE(win.IsDestroyed());
}

TEST_F(KernelWindows, WindowNotCreatedUnderAHandleShowsAtMost199Characters)
{
    // Class name and title that do not fit the box's 200-character buffer are cut at 199
    // characters; a short pair is shown whole.
    struct Case {
        std::string className;
        std::string title;
        std::string expected;
    };
    // "Classe : " takes 9 characters and this name 261, so the cut at 199 leaves 190 characters of
    // the name and nothing of the title.
    const std::string longName = "NOSUCHCLASS" + std::string(250, 'X');
    const Case cases[] = {
        {"NOSUCHCLASS", "t", "Classe : NOSUCHCLASS,  Titolo : t,  "},
        {longName, "t", ("Classe : " + longName).substr(0, 199)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className.size());
        MessageCapture capture;
        CWin win;
        win.SetClassName(c.className.c_str());
        win.SetTitle(c.title.c_str());
        // The cast selects the overload that takes a window handle; it words its box differently
        // from Create() without arguments.
        EXPECT_EQ(win.Create(static_cast<HWND>(nullptr)), 0);
        ASSERT_EQ(capture.texts().size(), 1u);
        EXPECT_EQ(capture.texts()[0], c.expected);
    }
}

TEST_F(KernelWindows, EachBoxShowsAsItsKind)
{
    // A failed class registration or window creation shows a plain box (no icon, OK); the
    // framework's error and information boxes keep their icons.
    struct Case {
        const char* what;
        // The lambdas capture nothing, so instance() has to stay callable without a fixture
        // object.
        std::function<void()> raise;
        int kind;
        const char* caption;
    };
    const Case cases[] = {
        {"nameless class",
         [] { kvr::kernel().RegisterNewClass(instance(), nullptr, nullptr, nullptr, 0, nullptr, nullptr); },
         kvr::MessagePlain, ""},
        {"nameless dialog class", [] { kvr::kernel().RegisterNewDialogClass(instance(), "", nullptr, 0); },
         kvr::MessagePlain, ""},
        {"window not created",
         [] {
             CWin win;
             win.SetClassName("NOSUCHCLASS");
             win.Create();
         },
         kvr::MessagePlain, "FINESTRA NON CREATA CWin::Create(void)"},
        {"window not created under a handle",
         [] {
             CWin win;
             win.SetClassName("NOSUCHCLASS");
             win.Create(static_cast<HWND>(nullptr));
         },
         kvr::MessagePlain, "FINESTRA NON CREATA CWin::Create(HWND)"},
        {"error", [] { CObj::ShowError(CString("errore")); }, kvr::MessageError, "ERRORE"},
        {"information", [] { CObj::Info("informazione"); }, kvr::MessageInfo, "Info"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh capture for each case keeps the count at one box and stops messages of an
        // earlier case from being compared.
        MessageCapture capture;
        c.raise();
        const auto messages = capture.messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind, c.kind);
        EXPECT_EQ(messages[0].caption, c.caption);
    }
}

// A window whose handler says "handled, result 0" for one message.
class ZeroResultWin : public CWin {
public:
    // Returning 1 says the message was handled, and by itself also becomes its result. A handler
    // that needs another result, 0 included, has to set it with SetHandlerResult before returning.
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (msg == WM_USER + 1) {
            SetHandlerResult(0);
            return 1;
        }
        // Handled without setting a result, so the sender receives the 1 itself.
        if (msg == WM_USER + 2)
            return 1;
        return CWin::WndProc(msg, wParam, lParam);
    }
};

TEST_F(KernelWindows, HandlerResultIsWhatTheProcedureReturns)
{
    ZeroResultWin win;
    ASSERT_EQ(win.Create(), 1);
    // Three answers are told apart: a result set to 0, handled with no result set, and not handled
    // at all.
    EXPECT_EQ(kvr::sendMessage(win.GetHWND(), WM_USER + 1, 0, 0), 0);
    EXPECT_EQ(kvr::sendMessage(win.GetHWND(), WM_USER + 2, 0, 0), 1);
    EXPECT_EQ(kvr::sendMessage(win.GetHWND(), WM_USER + 3, 0, 0), 0);  // default processing
}

// The second ShowInfo must reuse the window: the handle stays the same and the title changes.
// HideInfo destroys the window and clears the stored handle, so it does not keep pointing at a
// dead one.
TEST_F(KernelWindows, InfoWindowIsCreatedOnceAndRetitled)
{
    kvr::kernel().ShowInfo(CString("uno"));
    const HWND first = kvr::kernel().GetInfoWindow();
    ASSERT_TRUE(kvr::isWindow(first));
    kvr::kernel().ShowInfo(CString("due"));
    EXPECT_EQ(kvr::kernel().GetInfoWindow(), first);
    EXPECT_STREQ(kvr::getWindowText(first).c_str(), "due");
    kvr::kernel().HideInfo();
    EXPECT_FALSE(kvr::isWindow(first));
    EXPECT_EQ(kvr::kernel().GetInfoWindow(), nullptr);
}

TEST_F(KernelWindows, QuitEndsTheMessageLoopWithItsCode)
{
    // MessageLoop does not return until a quit arrives, so the quit has to be arranged before the
    // loop is entered.
    later([] { kvr::postQuit(5); });
    EXPECT_EQ(kvr::kernel().MessageLoop(), 5);
}

TEST_F(KernelWindows, PostToAWindowThatIsGoneIsDropped)
{
    HWND gone = nullptr;
    {
        CWin win;
        ASSERT_EQ(win.Create(), 1);
        gone = win.GetHWND();
        // Accepted while the window lives, but left undelivered: the window dies at the end of
        // this block with the message still waiting.
        EXPECT_TRUE(win.PostMessage(WM_USER, 0, 0));
    }
    // The handle value is kept after its window has died; posting to it must report failure rather
    // than queue anything.
    EXPECT_FALSE(kvr::postMessage(gone, WM_USER, 0, 0));
    flush();  // the message posted before is dropped with its window
}

TEST_F(KernelWindows, PauseStallsWindowProceduresUntilResumed)
{
    CWin win;
    ASSERT_EQ(win.Create(), 1);
    kvr::kernel().Pause();
    // Checked before the resuming thread starts, since that thread may clear the flag at once.
    EXPECT_TRUE(kvr::kernel().IsPaused());
    // It must be running before SetText, which blocks this thread until the flag is cleared;
    // resuming from this thread afterwards would never be reached.
    std::thread resumer([] { kvr::kernel().Resume(); });
    win.SetText(CString("x"));  // waits until the flag is cleared
    resumer.join();
    EXPECT_FALSE(kvr::kernel().IsPaused());
    EXPECT_STREQ(kvr::getWindowText(win.GetHWND()).c_str(), "x");
}

} // namespace

namespace {

// A parent that keeps the notifications of its controls.
class NotifiedWin : public CWin {
public:
    // Notes the wParam and then passes every message on, so the parent behaves like a plain CWin
    // otherwise.
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (msg == WM_COMMAND)
            commands.push_back(wParam);
        if (msg == WM_HSCROLL)
            scrolls.push_back(wParam);
        return CWin::WndProc(msg, wParam, lParam);
    }
    // A WM_COMMAND entry carries the control's id in the low word and the notification code in the
    // high word; a WM_HSCROLL entry carries the position in the high word.
    std::vector<uintptr_t> commands, scrolls;
};

// Creates a visible child of the given kind, with the caller's style bits added to the common
// ones. Controls made for one parent all lie at the same spot, so tests must address them by
// handle and not by position.
HWND control(HWND parent, kvr::Ctl ctl, int id, unsigned long style)
{
    kvr::CreateSpec c;
    c.style = WS_CHILD | WS_VISIBLE | style;
    c.x = 0, c.y = 0, c.width = 40, c.height = 20;
    c.parent = parent;
    c.id = id;
    c.route = kvr::Route::Control;
    c.ctl = ctl;
    return kvr::createWindow(c);
}

} // namespace

TEST_F(KernelWindows, OnlyANotifyStaticReportsItsClick)
{
    NotifiedWin parent;
    parent.SetSize(100, 100);
    ASSERT_EQ(parent.Create(), 1);
    HWND plain = control(parent.GetHWND(), kvr::Ctl::Static, 7, 0);
    HWND notify = control(parent.GetHWND(), kvr::Ctl::Static, 8, SS_NOTIFY);
    ASSERT_TRUE(plain && notify);
    leftClick(plain);
    // The plain static is clicked first, while the list is still empty; clicked second, its
    // silence would be harder to tell from the other's notification.
    EXPECT_TRUE(parent.commands.empty());
    leftClick(notify);
    ASSERT_EQ(parent.commands.size(), 1u);
    EXPECT_EQ(parent.commands[0], MAKEWPARAM(8, STN_CLICKED));
}

TEST_F(KernelWindows, ControlsGiveTheirTextBackInWindows1252)
{
    // A text of Windows-1252 bytes comes back as it was given while nobody changes it, and
    // in Windows-1252 once the user types into it (with CR LF line ends when it had them);
    // a plain ASCII or UTF-8 text comes back in Windows-1252 too, typed into or not. List
    // and combo items come back as they were added.
    NotifiedWin parent;
    parent.SetSize(200, 100);
    ASSERT_EQ(parent.Create(), 1);
    struct Case {
        const char* given;
        bool multiLine;
        const char* typed;  // appended by the user; null: nothing typed
        const char* back;
    };
    // In these texts E9 is an accented e and 80 the euro sign in Windows-1252, while C3 A9 is the
    // same accented e in UTF-8. Typed line ends follow the given text: after "uno\r\ndue" a typed
    // LF comes back as CR LF, after "uno\ndue" it stays LF. When adding rows, mind that a hex
    // escape swallows any following hex digit, so a letter from a to f must not come right after
    // one.
    const Case cases[] = {
        {"perch\xE9 \x80", false, nullptr, "perch\xE9 \x80"},
        {"perch\xE9", false, "\xE8", "perch\xE9\xE8"},
        {"perch\xC3\xA9", false, "\xE8", "perch\xE9\xE8"},
        {"perch\xC3\xA9", false, nullptr, "perch\xE9"},
        {"perch", false, " \xE8 qui", "perch \xE8 qui"},
        {"uno\r\ndue", true, "\n\x80", "uno\r\ndue\r\n\x80"},
        {"uno\r\ndue \xE9", true, nullptr, "uno\r\ndue \xE9"},
        {"uno\r\ndue \xE9", true, "\ntr\xE9", "uno\r\ndue \xE9\r\ntr\xE9"},
        {"uno\ndue", true, "\ntre", "uno\ndue\ntre"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        // The id 9 can be used again on each pass because the control is destroyed at the end of
        // the loop body. The style decides which Qt widget is inside: single-line or multi-line.
        HWND edit = control(parent.GetHWND(), kvr::Ctl::Edit, 9, c.multiLine ? ES_MULTILINE : 0);
        ASSERT_NE(edit, nullptr);
        kvr::setWindowText(edit, c.given);
        if (c.typed) {
            // Typing goes straight to the inner Qt widget, as a user's would. Using setWindowText
            // here would count as giving a new text and miss the case of a changed one.
            QWidget* inner = kvr::WinWidget::from(edit)->inner;
            const QString typed = kvr::toQt(c.typed);
            if (auto* line = qobject_cast<QLineEdit*>(inner)) {
                // Moves the cursor to the end without selecting, since insert would replace a
                // selection.
                line->end(false);
                line->insert(typed);
            } else if (auto* plain = qobject_cast<QPlainTextEdit*>(inner)) {
                plain->moveCursor(QTextCursor::End);
                plain->insertPlainText(typed);
            }
        }
        EXPECT_EQ(std::string(kvr::getWindowText(edit).c_str()), c.back);
        kvr::destroyWindow(edit);
    }

    HWND list = control(parent.GetHWND(), kvr::Ctl::ListBox, 10, 0);
    HWND combo = control(parent.GetHWND(), kvr::Ctl::ComboBox, 11, 0);
    ASSERT_TRUE(list && combo);
    const char* item = "pi\xF9 \x80";
    kvr::sendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    kvr::sendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    // An item has to be selected before the combo's window text, read at the end, can be that
    // item.
    kvr::sendMessage(combo, CB_SETCURSEL, 0, 0);
    // The text messages carry no buffer size, so the buffer must be large enough for the item and
    // its terminator; five bytes and the null fit easily.
    char buffer[32] = {};
    // Five counts Windows-1252 bytes: p, i, the accented u, a space and the euro sign. In UTF-8
    // the same text would take eight.
    ASSERT_EQ(kvr::sendMessage(list, LB_GETTEXTLEN, 0, 0), 5);
    kvr::sendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer));
    EXPECT_STREQ(buffer, item);
    kvr::sendMessage(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(buffer));
    EXPECT_STREQ(buffer, item);
    EXPECT_STREQ(kvr::getWindowText(combo).c_str(), item);
}

TEST_F(KernelWindows, TrackBarKeepsItsRangeAndReportsOnlyTheUsersMoves)
{
    NotifiedWin parent;
    parent.SetSize(100, 100);
    ASSERT_EQ(parent.Create(), 1);
    HWND bar = control(parent.GetHWND(), kvr::Ctl::TrackBar, 101, 0);
    ASSERT_NE(bar, nullptr);
    EXPECT_STREQ(kvr::getClassName(bar).Ptr(), "msctls_trackbar32");
    // The range travels in one value, the minimum in the low word and the maximum in the high
    // word.
    kvr::sendMessage(bar, TBM_SETRANGE, 1, MAKELPARAM(0, 255));
    kvr::sendMessage(bar, TBM_SETPOS, 1, 300);  // beyond the range: the maximum
    EXPECT_EQ(kvr::sendMessage(bar, TBM_GETPOS, 0, 0), 255);
    // Also sets up the key press below: from 40 the End key really moves the slider, whereas at
    // 255 there would be no change to report.
    kvr::sendMessage(bar, TBM_SETPOS, 1, 40);
    EXPECT_EQ(kvr::sendMessage(bar, TBM_GETPOS, 0, 0), 40);
    EXPECT_EQ(kvr::sendMessage(bar, TBM_GETRANGEMIN, 0, 0), 0);
    // The range and both positions were set by the program, and none of that may reach the parent
    // as a scroll.
    EXPECT_TRUE(parent.scrolls.empty());
    // The user presses End on the slider.
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    // sendEvent delivers at once, so the notification can be checked on the next line without
    // running an event loop.
    QCoreApplication::sendEvent(kvr::WinWidget::from(bar)->inner, &end);
    ASSERT_EQ(parent.scrolls.size(), 1u);
    EXPECT_EQ(HIWORD(parent.scrolls[0]), 255u);
    EXPECT_EQ(kvr::sendMessage(bar, TBM_GETPOS, 0, 0), 255);
}

namespace {

// A window that counts its timer ticks and kills its timer at the third.
class TickingWin : public CWin {
public:
    // The count grows only for WM_TIMER with id 7, because the conditions are tested from left to
    // right. The kill happens exactly when it reaches 3; ticks beyond that would still be counted
    // and so be seen by the test.
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (msg == WM_TIMER && wParam == 7 && ++ticks == 3)
            killed = kvr::killTimer(GetHWND(), 7);
        return CWin::WndProc(msg, wParam, lParam);
    }
    int ticks = 0;
    bool killed = false;
};

} // namespace

TEST_F(KernelWindows, TimersTickUntilKilledOrTheWindowIsGone)
{
    TickingWin w;
    ASSERT_EQ(w.Create(), 1);
    // A timer needs a window to deliver to, so a null handle is refused.
    EXPECT_FALSE(kvr::setTimer(nullptr, 7, 5));
    ASSERT_TRUE(kvr::setTimer(w.GetHWND(), 7, 5));
    EXPECT_TRUE(kvr::hasTimer(w.GetHWND(), 7));
    EXPECT_FALSE(kvr::hasTimer(w.GetHWND(), 8));
    QElapsedTimer t;
    t.start();
    // Ends at the third tick or after three seconds, so a timer that never fires makes the test
    // fail rather than hang. Each pass waits at most 50 ms for events.
    while (w.ticks < 3 && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Gives a tick still queued after the kill the chance to arrive and spoil the count below.
    flush();
    EXPECT_EQ(w.ticks, 3);  // killed from its own tick
    EXPECT_TRUE(w.killed);
    EXPECT_FALSE(kvr::hasTimer(w.GetHWND(), 7));
    // The timer is already gone, so a second kill reports failure.
    EXPECT_FALSE(kvr::killTimer(w.GetHWND(), 7));
    // A window destroyed with its timer running hears no more of it.
    ASSERT_TRUE(kvr::setTimer(w.GetHWND(), 7, 1));
    // Destroys the window but not the object w, so its counter can still be read afterwards.
    kvr::destroyWindow(w.GetHWND());
    const int ticks = w.ticks;
    t.restart();
    // Thirty milliseconds are many periods of a 1 ms timer; a surviving one would raise the count.
    while (t.elapsed() < 30)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(w.ticks, ticks);
}

TEST_F(KernelWindows, ImageListsSplitWideBitmapsAndRefuseWhatIsNotTheirs)
{
    // Images of 8 x 6 pixels. The 3 is the initial size and no limit: a fourth image is added
    // below.
    HIMAGELIST list = kvr::imageListCreate(8, 6, 0, 3, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(kvr::imageListCreate(0, 6, 0, 3, 0), nullptr);
    HBITMAP strip = kvr::createBitmap(24, 6, RGB(10, 20, 30));
    // A marker to check the split: 17 is 2 * 8 + 1, which is column 1 of the image with index 2.
    kvr::setPixel(strip, 17, 2, RGB(200, 0, 0));  // in the third image, at (1, 2)
    HBITMAP small = kvr::createBitmap(4, 3, RGB(1, 2, 3));
    // Add returns the index of the first image it stored. The strip's 24 pixels make three images,
    // 0 to 2, so the next bitmap gets index 3.
    EXPECT_EQ(kvr::imageListAdd(list, strip, nullptr), 0);
    EXPECT_EQ(kvr::imageListAdd(list, small, nullptr), 3);  // scaled to 8 x 6
    EXPECT_EQ(kvr::imageListAdd(list, nullptr, nullptr), -1);
    // The refused null bitmap has added nothing: three images from the strip and one from the
    // small bitmap.
    EXPECT_EQ(kvr::imageListCount(list), 4);
    const std::vector<QImage> images = kvr::imageListImages(list);
    ASSERT_EQ(images.size(), 4u);
    EXPECT_EQ(kvr::fromQColor(images[2].pixelColor(1, 2)), RGB(200, 0, 0));
    EXPECT_EQ(images[3].size(), QSize(8, 6));
    int local = 0;
    // A pointer that no create call returned. The list functions must recognise it as not theirs
    // and refuse it.
    const auto foreign = reinterpret_cast<HIMAGELIST>(&local);
    EXPECT_EQ(kvr::imageListAdd(foreign, small, nullptr), -1);
    EXPECT_FALSE(kvr::imageListDestroy(foreign));
    EXPECT_TRUE(kvr::imageListDestroy(list));
    // After the first destroy the handle counts as unknown, so a second destroy fails and the
    // count is 0.
    EXPECT_FALSE(kvr::imageListDestroy(list));
    EXPECT_EQ(kvr::imageListCount(list), 0);
    // Adding a bitmap does not hand it over: destroying the list leaves both to be deleted here.
    kvr::deleteBitmap(strip);
    kvr::deleteBitmap(small);
}
