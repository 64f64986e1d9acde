// The input box: confirmation returns the typed text, cancel the initial one.
#include "messages.h"
#include "windows/msgbox.h"
#include "windows/winwidget.h"
#include "windows_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// MsgBoxInput returns only once its box has been answered, so a test must hand its actions to
// whenOpen before making the call. They then run from a timer while the box is up.
class MsgBoxTest : public WindowsTest {
protected:
    // The box open now (the top-level window whose title is the given one).
    static HWND openBox(const char* title)
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* win = dynamic_cast<kvr::WinWidget*>(w);
            // A widget marked destroyed or hidden can still be among the top-level widgets, so
            // both states are checked before the title is compared.
            if (win && !win->destroyed && win->isVisible() && win->windowTitle() == QString::fromUtf8(title))
                return win->handle();
        }
        return nullptr;
    }
    // Runs f once a box is open.
    static void whenOpen(std::function<void()> f)
    {
        // The timer polls every millisecond, because the box does not exist yet when this is
        // called. scope() is both the timer's parent and the connection's context object, so
        // neither outlives it.
        auto* timer = new QTimer(scope());
        timer->setInterval(1);
        QObject::connect(timer, &QTimer::timeout, scope(), [timer, f] {
            bool open = false;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* win = dynamic_cast<kvr::WinWidget*>(w);
                open = open || (win && !win->destroyed && win->isVisible());
            }
            if (!open)
                return;
            // The timer stops before f runs, so f is called once even if it processes events
            // itself. deleteLater is needed because this code runs inside the timer's own signal.
            timer->stop();
            timer->deleteLater();
            f();
        });
        timer->start();
    }
};

TEST_F(MsgBoxTest, EnterConfirmsTheTypedText)
{
    whenOpen([] {
        const HWND box = openBox("Titolo");
        ASSERT_NE(box, nullptr);
        // In the box, control 100 is the message and 101 the edit field; the buttons carry the
        // standard IDOK and IDCANCEL.
        EXPECT_STREQ(kvr::getWindowText(kvr::getDlgItem(box, 100)).c_str(), "Messaggio");
        EXPECT_STREQ(kvr::getWindowText(kvr::getDlgItem(box, IDOK)).c_str(), "Si");
        EXPECT_STREQ(kvr::getWindowText(kvr::getDlgItem(box, IDCANCEL)).c_str(), "No");
        // The control's handle leads to a wrapper widget; the real line edit is its inner widget,
        // which must receive the text and the key.
        auto* edit = static_cast<QLineEdit*>(kvr::WinWidget::from(kvr::getDlgItem(box, 101))->inner);
        EXPECT_EQ(edit->text(), QStringLiteral("iniziale"));
        edit->setText(QStringLiteral("scritto"));
        // sendEvent delivers the key synchronously, so the text has to be set first.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(edit, &enter);
    });
    const CString result = MsgBoxInput(CString("Titolo"), CString("Messaggio"), CString("iniziale"), CString("Si"),
                                       CString("No"), nullptr);
    EXPECT_STREQ(result.c_str(), "scritto");
}

TEST_F(MsgBoxTest, CancelKeepsTheInitialText)
{
    whenOpen([] {
        const HWND box = openBox("T");
        ASSERT_NE(box, nullptr);
        // The field is changed before cancelling; otherwise returning the typed text would look
        // the same as returning the initial one.
        kvr::setWindowText(kvr::getDlgItem(box, 101), "cambiato");
        kvr::sendMessage(box, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_STREQ(MsgBoxInput(CString("T"), CString("m"), CString("prima"), CString("a"), CString("b"), nullptr).c_str(),
                 "prima");
}

TEST_F(MsgBoxTest, EmptyInitialTextConfirmedGivesEmpty)
{
    whenOpen([] {
        const HWND box = openBox("E");
        ASSERT_NE(box, nullptr);
        // Confirms through the button's command instead of the Return key, leaving the field
        // untouched.
        kvr::sendMessage(box, WM_COMMAND, IDOK, 0);
    });
    EXPECT_STREQ(MsgBoxInput(CString("E"), CString("m"), CString(""), CString("a"), CString("b"), nullptr).c_str(), "");
}

} // namespace
