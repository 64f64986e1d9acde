/*
 * Carries a Win32-style window system on Qt widgets: a handle is the address of a WinWidget, and a
 * standard control is a WinWidget with a Qt control inside it. Qt events are turned into messages,
 * and dispatch takes each to the window's object, its default processing or its control by the
 * window's route. A set of live windows under a mutex is checked before a handle is followed, and
 * a dispatch depth decides whether a destroyed window is deleted at once or later. Modal runs are
 * nested event loops kept on a per-thread stack, with an application-wide filter that holds back
 * the owner's input. Brushes, fonts, bitmaps, image lists and cursors are handles to small objects
 * made here, and the kernel object keeps the registered classes that window creation and painting
 * look up.
 */
#include "windows/kernel.h"

#include "framework/hfile.h"
#include "windows/cdialog.h"
#include "windows/cwin.h"
#include "windows/richtext.h"
#include "windows/winwidget.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QCursor>
#include <QEventLoop>
#include <QTextLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QScreen>
#include <QSlider>
#include <QStringDecoder>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>
#include <algorithm>
#include <cctype>
#include <set>

namespace kvr {

// ---- texts ----

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the others are those of Latin-1. The five bytes the
// code page leaves undefined keep their Latin-1 control characters, so that every byte
// reads back as itself.
constexpr char16_t High1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

// Only 0x80 to 0x9F go through the table, at index c - 0x80: byte 0x80 gives U+20AC, while 0xE8 is
// outside that range and stays U+00E8.
QChar fromWindows1252(unsigned char c)
{
    return c >= 0x80 && c < 0xA0 ? QChar(High1252[c - 0x80]) : QChar(static_cast<char16_t>(c));
}

// The inverse of fromWindows1252: -1 says that the code page has no byte for the character. U+20AC
// is found at index 0 and gives 0x80; U+0081 is found at index 1 and gives 0x81.
int toWindows1252(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i)
        if (High1252[i] == u)
            return 0x80 + i;
    return -1;
}

// Reads the bytes as UTF-8 and, if they are not valid UTF-8, again as Windows-1252. singleByte
// becomes true only in the second case, so plain ASCII reports false. The bytes C3 A8 give one
// accented letter as UTF-8; a lone E8 is invalid there and gives the same letter through the
// fallback. A null text gives a null string.
QString toQt(const char* text, bool* singleByte)
{
    if (singleByte)
        *singleByte = false;
    if (!text)
        return QString();
    const QByteArray bytes(text);
    // Stateless makes a sequence cut off at the end of the text count as an error, rather than be
    // kept back for a further call that never comes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8(bytes);
    if (!utf8.hasError())
        return s;
    if (singleByte)
        *singleByte = true;
    // The failed decoding may have left replacement characters in s, so it is emptied before the
    // bytes are read again one by one.
    s.clear();
    s.reserve(bytes.size());
    for (const char c : bytes)
        s += fromWindows1252(static_cast<unsigned char>(c));
    return s;
}

QByteArray libraryBytes(const QString& text, bool singleByte)
{
    if (!singleByte)
        return text.toUtf8();
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const int b = toWindows1252(c);
        // Both -1 (no such byte) and 0 become '?', so the single-byte result holds no zero byte
        // that would end it early as a C string.
        out += b > 0 ? static_cast<char>(b) : '?';
    }
    return out;
}

CString fromQt(const QString& text, bool singleByte)
{
    return CString(libraryBytes(text, singleByte).constData());
}

QByteArray windows1252Bytes(const QString& text)
{
    return libraryBytes(text, true);
}

namespace {

bool asciiOnly(const QByteArray& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

// Records how a text was given: its bytes, whether it had CR LF line ends, and whether it was
// single-byte. It does not set shown; the caller must do that once the control has the text,
// because Back compares the control's present text with it.
void GivenText::Take(const char* text)
{
    bytes = QByteArray(text ? text : "");
    crlf = bytes.contains("\r\n");
    toQt(bytes.constData(), &singleByte);
}

QByteArray GivenText::Back(const QString& now) const
{
    // A text nobody changed comes back byte for byte when it is Windows-1252 already (or
    // plain ASCII). Any other text comes back in Windows-1252, whatever it was given in:
    // the library's texts are Windows-1252 (help files, documents, the files it writes),
    // and a text typed into a control that had held plain ASCII, or a text given as UTF-8,
    // came back as UTF-8, two bytes for one accented letter, which the help editor stored
    // as such and its popup then showed as two letters.
    if (now == shown && (singleByte || asciiOnly(bytes)))
        return bytes;
    QString t = now;
    // Pairs are first reduced to a bare LF, otherwise an existing CR LF would become CR CR LF.
    // "a\r\nb\nc" turns into "a\nb\nc" and then "a\r\nb\r\nc". A text given without CR LF keeps
    // the line ends the control returns.
    if (crlf) {
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    }
    return windows1252Bytes(t);
}

// Lays the spec over the font passed in: an empty face or a height of zero or less leaves that
// font's own family or size, while the style flags are set in either case.
QFont toQFont(const FontSpec& spec, QFont f)
{
    if (!spec.face.empty())
        f.setFamily(toQt(spec.face.c_str()));
    if (spec.height > 0)
        f.setPixelSize(spec.height);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    f.setStrikeOut(spec.strikeOut);
    f.setFixedPitch(spec.fixedPitch);
    return f;
}

namespace {

// Lower-cases byte by byte for class and cursor names; null gives an empty string. The cast to
// unsigned char is needed because tolower is undefined for negative values other than EOF.
std::string lower(const char* s)
{
    std::string r(s ? s : "");
    for (char& c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// Every live window of the library; posting checks it so that no event reaches a
// widget that is gone.
std::mutex liveMutex;
std::set<const void*> liveWindows;  // guarded by liveMutex

// Only the address of this byte matters: it is a handle that no widget can have. There is no
// WinWidget behind it, so WinWidget::from refuses it and the functions that accept the desktop
// compare with it first.
char desktopAnchor;
HWND desktopHandle() { return reinterpret_cast<HWND>(&desktopAnchor); }

// How many guarded calls are on this thread's stack. While it is not zero, destroyWindow must not
// delete a widget at once, since a caller further up may still be using it.
thread_local int dispatchDepth = 0;
std::atomic<int> beeps{0};

// The window that holds the mouse capture, and the last one that lost the focus (windows
// live on the GUI thread only).
QPointer<WinWidget> captureWindow;
// Read when another window gains the focus, to name the window it came from in WM_SETFOCUS. As
// QPointers, both variables become null by themselves when their widget is deleted.
QPointer<WinWidget> focusLostBy;

// The window a Qt widget belongs to: the widget itself or its nearest window ancestor.
WinWidget* windowOf(QWidget* w)
{
    // The search ends at the nearest library window even when that one is destroyed: the answer is
    // then null, not a window further out.
    for (; w; w = w->parentWidget())
        if (auto* win = dynamic_cast<WinWidget*>(w))
            return win->destroyed ? nullptr : win;
    return nullptr;
}

// Counts dispatchDepth up for the life of a scope, so that it comes down again on a return or an
// exception as well.
struct DepthGuard {
    DepthGuard() { ++dispatchDepth; }
    ~DepthGuard() { --dispatchDepth; }
};

// A message posted to a window.
class MessageEvent : public QEvent {
public:
    static QEvent::Type type()
    {
        // The static local registers the event type once, at the first call; later calls return
        // the same number, which is how event() and the modal filter recognise posted messages.
        static const int t = QEvent::registerEventType();
        return static_cast<QEvent::Type>(t);
    }
    MessageEvent(unsigned m, WPARAM w, LPARAM l) : QEvent(type()), msg(m), wParam(w), lParam(l) {}
    unsigned msg;
    WPARAM wParam;
    LPARAM lParam;
};

// The active modal runs and message loops of this thread, innermost last.
struct ActiveRun {
    // The window whose destruction or end message ends the run; it stays null for a message loop,
    // which is ended through postQuit instead.
    HWND own = nullptr;
    QEventLoop* loop = nullptr;
    // Set once, so that the first result given to a run stands and a later destruction of the same
    // window does not replace it with 0.
    bool ended = false;
    LRESULT result = 0;
    bool modal = true;  // false for a MessageLoop
    int quitCode = 0;
};
thread_local std::vector<ActiveRun*> activeRuns;

// Ends the modal runs of a window: the end message supplies its lParam as the result, and
// destruction gives 0. It only marks the run and asks its loop to quit; runModalWith takes the
// entry off the stack. An outer run that is ended while an inner one is still going returns only
// after the inner loop has returned.
void endRunsOf(HWND hwnd, bool byEndMessage, LRESULT result)
{
    for (ActiveRun* run : activeRuns) {
        if (run->modal && run->own == hwnd && !run->ended) {
            run->ended = true;
            run->result = byEndMessage ? result : 0;
            run->loop->quit();
        }
    }
}

// Expects the name already in lower case. None means that it is no built-in control, and
// createWindow then looks for a registered class of that name.
Ctl ctlOfClass(const std::string& cls)
{
    if (cls == "edit")
        return Ctl::Edit;
    if (cls == "static")
        return Ctl::Static;
    if (cls == "button")
        return Ctl::Button;
    if (cls == "combobox")
        return Ctl::ComboBox;
    if (cls == "listbox")
        return Ctl::ListBox;
    if (cls == "richedit" || cls == "richedit20a")
        return Ctl::RichEdit;
    if (cls == "msctls_trackbar32")
        return Ctl::TrackBar;
    if (cls == "systreeview32")
        return Ctl::TreeView;
    if (cls == "toolbarwindow32")
        return Ctl::ToolBar;
    return Ctl::None;
}

// Gives a window created without a class name the name of its control; the button variants share
// "Button", as they share that class.
const char* classNameOf(Ctl ctl)
{
    switch (ctl) {
    case Ctl::Edit: return "Edit";
    case Ctl::Static: return "Static";
    case Ctl::ComboBox: return "ComboBox";
    case Ctl::ListBox: return "ListBox";
    case Ctl::RichEdit: return "RichEdit";
    case Ctl::TrackBar: return "msctls_trackbar32";
    case Ctl::TreeView: return "SysTreeView32";
    case Ctl::ToolBar: return "ToolbarWindow32";
    case Ctl::Button:
    case Ctl::CheckBox:
    case Ctl::Radio:
    case Ctl::GroupBox:
    case Ctl::OwnerDraw: return "Button";
    case Ctl::None: break;
    }
    return "";
}

// Returns 0 for a key that has no code here. The function keys are counted from F1, so F5 gives
// VK_F1 + 4. Printable ASCII keys use their upper-case character, so the code does not tell 'a'
// from 'A'; the typed character travels separately in WM_CHAR.
unsigned virtualKey(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    default: break;
    }
    if (e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F24)
        return VK_F1 + static_cast<unsigned>(e->key() - Qt::Key_F1);
    if (e->key() >= 0x20 && e->key() < 0x7F)
        return static_cast<unsigned>(std::toupper(e->key()));
    return 0;
}

// A scroll bar that reports the user's actions as WM_VSCROLL and shows the position the
// window sets (setScrollPos), not one of its own.
void addVerticalScrollBar(WinWidget* w)
{
    auto* bar = new QScrollBar(Qt::Vertical, w);
    bar->setFocusPolicy(Qt::NoFocus);
    // An empty range until the window calls setScrollRange; setScrollPos is limited to whatever
    // range is set.
    bar->setRange(0, 0);
    w->vbar = bar;
    // Qt emits this signal after moving the slider position but before changing the value. That
    // gap lets the window be asked first, and the value changes only if its handler calls
    // setScrollPos.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, w, [w, bar](int action) {
        unsigned code = SB_ENDSCROLL;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
        case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
        default: return;
        }
        const int position = bar->sliderPosition();
        // The WM_VSCROLL handler may destroy the window and its bar with it, so the bar is touched
        // afterwards only if it is still there.
        const QPointer<QScrollBar> alive(bar);
        scrollBarAction(w->handle(), code, position);
        // Puts the slider back on the accepted value. If the value is 10, the user steps to 11 and
        // the handler does not call setScrollPos, the slider returns to 10; if the handler sets
        // 11, the value is already 11 and it stays there.
        if (alive)
            alive->setSliderPosition(alive->value());
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, w, [w, bar] {
        scrollBarAction(w->handle(), SB_THUMBPOSITION, bar->sliderPosition());
    });
}

// wParam of a button-down message: the left button alone as 1 (MK_LBUTTON; no left-button
// handler of the library reads key flags), the right and middle buttons with the Shift and
// Ctrl flags.
WPARAM buttonFlags(const QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        return MK_LBUTTON;
    WPARAM flags = e->button() == Qt::RightButton ? MK_RBUTTON : MK_MBUTTON;
    if (e->modifiers() & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

} // namespace

// ---- threads ----

bool guiThread(const char* what)
{
    // Three things must hold: an application exists, it is one with widgets, and the caller is on
    // its thread. Failure is silent unless what is given, in which case an error naming that
    // operation is shown.
    QCoreApplication* app = QCoreApplication::instance();
    const bool ok = app && qobject_cast<QApplication*>(app) && QThread::currentThread() == app->thread();
    if (!ok && what) {
        CObj::ShowError(CString("%s: le finestre si creano solo nel thread dell'interfaccia grafica "
                                "di un'applicazione con finestre",
                                what));
    }
    return ok;
}

// ---- the widget ----

WinWidget::WinWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    // The handle becomes valid here: from() and postMessage refuse an address that is not in this
    // set.
    std::lock_guard lock(liveMutex);
    liveWindows.insert(this);
}

WinWidget::~WinWidget()
{
    {
        // The address leaves the set before anything else, so that during the WM_DESTROY sent
        // below no lookup or post by this handle can reach a widget that is half gone.
        std::lock_guard lock(liveMutex);
        liveWindows.erase(this);
    }
    if (!destroyed) {
        // Deleted by Qt (a parent widget went away) without passing through destroyWindow.
        destroyed = true;
        // The object is told directly through dispatch, since sendMessage would no longer find the
        // handle. It is then detached so that nothing below calls it, and any modal run of this
        // window ends with 0.
        if (object) {
            DepthGuard guard;
            dispatch(this, WM_DESTROY, 0, 0);
            object = nullptr;
        }
        endRunsOf(handle(), false, 0);
    }
}

// Turns a handle into a widget, or null for a null handle, the desktop, an address not in the live
// set, or a window already destroyed. The address is looked up before it is followed, so a stale
// handle is compared but not read.
WinWidget* WinWidget::from(HWND hwnd)
{
    if (!hwnd || hwnd == desktopHandle())
        return nullptr;
    {
        std::lock_guard lock(liveMutex);
        if (!liveWindows.count(hwnd))
            return nullptr;
    }
    auto* w = reinterpret_cast<WinWidget*>(hwnd);
    return w->destroyed ? nullptr : w;
}

// Reports an event of the control to its parent as WM_COMMAND, the id in the low word and the code
// in the high word: id 100 with code 1 gives 0x00010064. Changes made by a message rather than the
// user stay silent, because programmatic is set while controlProc runs.
void WinWidget::notifyParent(unsigned code)
{
    if (programmatic)
        return;
    auto* parent = dynamic_cast<WinWidget*>(parentWidget());
    if (parent && !parent->destroyed)
        sendMessage(parent->handle(), WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), code),
                    reinterpret_cast<LPARAM>(handle()));
}

bool WinWidget::event(QEvent* e)
{
    // With the depth raised, a handler that destroys this window only gets it scheduled for
    // deletion, so the members read after dispatch below are still there.
    DepthGuard guard;
    try {
        if (e->type() == MessageEvent::type()) {
            auto* m = static_cast<MessageEvent*>(e);
            // A message posted before the window was destroyed can still arrive afterwards; it is
            // then not given to any handler.
            if (!destroyed)
                dispatch(this, m->msg, m->wParam, m->lParam);
            // A posted end message ends the window's modal runs only after its handler has run,
            // with lParam as the result. sendMessage does the same for a sent one.
            if (endMessage && m->msg == endMessage)
                endRunsOf(handle(), true, m->lParam);
            return true;
        }
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)
            focusChanged(e->type() == QEvent::FocusIn, this);
        return QWidget::event(e);
    } catch (...) {
        // A fault mended: nothing else in the library catches its allocation failure (the
        // int it throws) or any other exception, and one that left a handler here would
        // cross Qt's event loop, which does not carry exceptions and ends the program. It
        // is caught at the window's event, reported, and the message counts as handled.
        CObj::ShowError(CString("Eccezione nella gestione di un messaggio della finestra"));
        return true;
    }
}

namespace {

// The character an edit control of that style takes for a typed character c: upper or
// lower case with ES_UPPERCASE or ES_LOWERCASE; none (an empty text) for a character
// other than a digit under ES_NUMBER. Control characters pass unchanged.
QString editCharacter(unsigned long style, QChar c)
{
    if (c.unicode() < 0x20 || c.unicode() == 0x7F)
        return QString(c);
    // Digits are tested first, so with ES_NUMBER a letter is refused whatever case style is set
    // too.
    if ((style & ES_NUMBER) && !(c >= u'0' && c <= u'9'))
        return QString();
    // The result is a text and not a single character because upper-casing may lengthen it: the
    // German sharp s becomes "SS".
    if (style & ES_UPPERCASE)
        return QString(c).toUpper();
    if (style & ES_LOWERCASE)
        return QString(c).toLower();
    return QString(c);
}

// Inserts a typed character into the edit inner as the edit's style takes it; false when
// the edit is read-only or the style refuses the character.
bool typeIntoEdit(QWidget* inner, unsigned long style, QChar c)
{
    // Handles the single-line and multi-line plain edits; for any other control, including the
    // rich edit, both casts are null and it returns false.
    auto* line = qobject_cast<QLineEdit*>(inner);
    auto* plain = qobject_cast<QPlainTextEdit*>(inner);
    if ((line && line->isReadOnly()) || (plain && plain->isReadOnly()) || (!line && !plain))
        return false;
    const QString taken = editCharacter(style, c);
    if (taken.isEmpty())
        return false;
    if (line)
        line->insert(taken);
    else
        plain->insertPlainText(taken);
    return true;
}

} // namespace

// Sees the events of the Qt control inside this window before the control does; returning true
// keeps an event from it. createWindow installs it on inner, and events of other objects are let
// through.
bool WinWidget::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != inner || destroyed)
        return false;
    DepthGuard guard;
    // The control's focus is the window's.
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
        // The event is only observed: false lets the Qt control handle its own focus as usual.
        focusChanged(e->type() == QEvent::FocusIn, inner);
        return false;
    }
    // Input of a subclassed control goes to its object first.
    if (route != Route::Subclass)
        return ctl == Ctl::Edit && e->type() == QEvent::KeyPress && restyleTypedKey(static_cast<QKeyEvent*>(e));
    if (e->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(e);
        const QPoint p = me->position().toPoint();
        const unsigned msg = me->button() == Qt::LeftButton    ? WM_LBUTTONDOWN
                             : me->button() == Qt::RightButton ? WM_RBUTTONDOWN
                             : me->button() == Qt::MiddleButton ? WM_MBUTTONDOWN
                                                                : 0;
        // A non-zero result from the subclass object keeps the press from the control. The
        // position needs no conversion, because the control fills the window without margins.
        if (msg)
            return dispatch(this, msg, buttonFlags(me), MAKELPARAM(p.x(), p.y())) != 0;
    } else if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        dispatch(this, WM_KEYDOWN, virtualKey(ke), 0);
        // The result of WM_KEYDOWN does not stop the key; only a restyled character does. The
        // handler may have destroyed the window, so that is tested before the style is applied.
        return !destroyed && ctl == Ctl::Edit && restyleTypedKey(ke);
    }
    return false;
}

bool WinWidget::restyleTypedKey(const QKeyEvent* e)
{
    // The Qt edits know no upper-case, lower-case or digits-only style: a typed character
    // those styles change or refuse is taken here (true: the edit does not see the key).
    if (!(style & (ES_UPPERCASE | ES_LOWERCASE | ES_NUMBER)) || e->text().size() != 1)
        return false;
    const QChar c = e->text().at(0);
    const QString taken = editCharacter(style, c);
    // A character that the style leaves unchanged goes on to the edit. With ES_UPPERCASE, 'A'
    // passes and 'a' is replaced by "A" here; with ES_NUMBER, 'x' gives an empty text, nothing is
    // inserted and the key is still swallowed.
    if (taken == QString(c))
        return false;
    typeIntoEdit(inner, style, c);
    return true;
}

// Turns Qt focus events into WM_SETFOCUS and WM_KILLFOCUS. Events arrive both from the window and
// from the control inside it, and focused makes the two count as one focus. receiver is the widget
// that got the event. Subclassed edits also notify their parent, after their own object has had
// the message and only if it did not destroy the window.
void WinWidget::focusChanged(bool gained, QWidget* receiver)
{
    if (destroyed)
        return;
    DepthGuard guard;
    const bool subclassedEdit = ctl == Ctl::Edit && route == Route::Subclass;
    if (gained) {
        if (focused)
            return;
        focused = true;
        WinWidget* before = focusLostBy;
        // wParam names the window that lost the focus last; it is null when that is this window
        // itself or one already destroyed.
        const HWND from = before && before != this && !before->destroyed ? before->handle() : nullptr;
        dispatch(this, WM_SETFOCUS, reinterpret_cast<WPARAM>(from), 0);
        if (subclassedEdit && !destroyed)
            notifyParent(EN_SETFOCUS);
        return;
    }
    // The widget that has the focus now; still the one losing it when the focus leaves the
    // program's windows.
    QWidget* now = QApplication::focusWidget();
    // If the focus widget is still the one losing the focus, no library window is gaining it, and
    // WM_KILLFOCUS carries a null handle.
    WinWidget* to = now == receiver ? nullptr : windowOf(now);
    if (to == this || !focused)
        return;  // a move between the window and its own control
    // The flag and focusLostBy are set before the message, so a handler that moves the focus again
    // finds them up to date and this loss is not reported twice.
    focused = false;
    focusLostBy = this;
    dispatch(this, WM_KILLFOCUS, reinterpret_cast<WPARAM>(to ? to->handle() : nullptr), 0);
    if (subclassedEdit && !destroyed)
        notifyParent(EN_KILLFOCUS);
}

// Asks the parent for the control's colours at each paint, through the WM_CTLCOLOR message for its
// kind. A returned brush colours the backgrounds, and a text colour the handler set in the context
// is applied with it. A zero answer gives back the application's standard palette.
void WinWidget::applyControlColours()
{
    auto* parent = dynamic_cast<WinWidget*>(parentWidget());
    if (!inner || !parent || parent->destroyed)
        return;
    // Kinds not named in the switch, such as labels, check boxes and track bars, ask with the
    // static control's message.
    unsigned msg = WM_CTLCOLORSTATIC;
    switch (ctl) {
    case Ctl::Edit:
    case Ctl::RichEdit: msg = WM_CTLCOLOREDIT; break;
    case Ctl::ListBox:
    case Ctl::ComboBox: msg = WM_CTLCOLORLISTBOX; break;
    case Ctl::Button: msg = WM_CTLCOLORBTN; break;
    default: break;
    }
    // No painter is attached: this context only collects the text colour the parent's handler
    // sets.
    DrawContext dc;
    const LRESULT r = sendMessage(parent->handle(), msg, reinterpret_cast<WPARAM>(dc.handle()),
                                  reinterpret_cast<LPARAM>(handle()));
    QPalette pal = QApplication::palette(inner);
    if (r) {
        const QColor bk = toQColor(brushColour(reinterpret_cast<HBRUSH>(r)));
        pal.setColor(QPalette::Window, bk);
        pal.setColor(QPalette::Base, bk);
        pal.setColor(QPalette::Button, bk);
        if (dc.textColorSet) {
            pal.setColor(QPalette::WindowText, toQColor(dc.textColor));
            pal.setColor(QPalette::Text, toQColor(dc.textColor));
            pal.setColor(QPalette::ButtonText, toQColor(dc.textColor));
        }
        inner->setAutoFillBackground(true);
    }
    // Setting a palette causes a repaint, and the repaint comes back here; applying only a changed
    // palette keeps that from going round without end.
    if (inner->palette() != pal)
        inner->setPalette(pal);
}

// The window draws nothing itself: the parent paints it in answer to WM_DRAWITEM. The structure,
// the context and the painter live on this stack, so the handler must finish with them before it
// returns.
void WinWidget::paintOwnerDrawn()
{
    auto* parent = dynamic_cast<WinWidget*>(parentWidget());
    QPainter painter(this);
    DrawContext dc;
    dc.painter = &painter;
    dc.widget = this;
    DRAWITEMSTRUCT dis{};
    dis.CtlType = 4;
    dis.CtlID = static_cast<unsigned>(id);
    dis.itemState = pressed ? ODS_SELECTED : 0;
    dis.hwndItem = handle();
    dis.hDC = dc.handle();
    dis.rcItem = RECT{0, 0, width(), height()};
    if (parent && !parent->destroyed)
        sendMessage(parent->handle(), WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&dis));
}

// An owner-drawn button is painted by its parent, and a window with a Qt control only refreshes
// its colours, since that control paints itself. A plain window gets its background first and then
// WM_PAINT.
void WinWidget::paintEvent(QPaintEvent*)
{
    if (destroyed)
        return;
    if (ctl == Ctl::OwnerDraw) {
        paintOwnerDrawn();
        return;
    }
    if (inner) {
        applyControlColours();
        return;
    }
    QPainter painter(this);
    DrawContext dc;
    dc.painter = &painter;
    dc.widget = this;
    // A non-zero answer means that the handler has painted the background. Otherwise a dialog asks
    // for a brush with WM_CTLCOLORDLG and is left as it is if none comes, while another window is
    // filled with its class's brush, or white if there is none.
    if (!dispatch(this, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.handle()), 0) && !destroyed) {
        if (route == Route::Dialog) {
            const LRESULT brush = dispatch(this, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc.handle()),
                                           reinterpret_cast<LPARAM>(handle()));
            if (brush)
                painter.fillRect(rect(), toQColor(brushColour(reinterpret_cast<HBRUSH>(brush))));
        } else {
            KVR::ClassInfo info;
            COLORREF bk = RGB(255, 255, 255);
            if (object && kernel().GetClassInfo(object->GetInstance(), className.c_str(), info) && info.background)
                bk = brushColour(info.background);
            painter.fillRect(rect(), toQColor(bk));
        }
    }
    if (destroyed)
        return;
    // The context lives on this stack, so the pointer is valid only during WM_PAINT. dispatch
    // catches exceptions, so the line that clears it is reached even when a handler throws.
    paintContext = &dc;
    dispatch(this, WM_PAINT, 0, 0);
    paintContext = nullptr;
}

void WinWidget::resizeEvent(QResizeEvent*)
{
    // The bar is in no layout and has to be placed by hand at the right edge: in a window 200
    // wide, a bar of 16 starts at x 184.
    if (vbar) {
        const int bw = vbar->sizeHint().width();
        vbar->setGeometry(width() - bw, 0, bw, height());
    }
    if (!destroyed)
        dispatch(this, WM_SIZE, 0, MAKELPARAM(width(), height()));
}

void WinWidget::moveEvent(QMoveEvent*)
{
    if (!destroyed)
        dispatch(this, WM_MOVE, 0, MAKELPARAM(x(), y()));
}

void WinWidget::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    const unsigned msg = e->button() == Qt::LeftButton    ? WM_LBUTTONDOWN
                         : e->button() == Qt::RightButton ? WM_RBUTTONDOWN
                                                          : WM_MBUTTONDOWN;
    if (ctl == Ctl::OwnerDraw && e->button() == Qt::LeftButton) {
        // paintOwnerDrawn reports this state as ODS_SELECTED; the repaint asked for here is what
        // shows the button pressed.
        pressed = true;
        update();
    }
    dispatch(this, msg, buttonFlags(e), MAKELPARAM(p.x(), p.y()));
}

void WinWidget::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    const unsigned msg = e->button() == Qt::LeftButton    ? WM_LBUTTONUP
                         : e->button() == Qt::RightButton ? WM_RBUTTONUP
                                                          : WM_MBUTTONUP;
    // Worked out before pressed is cleared. A click counts only if the press began on this button
    // and the release below is still inside it, so dragging off cancels it.
    const bool click = ctl == Ctl::OwnerDraw && pressed && e->button() == Qt::LeftButton;
    pressed = false;
    if (click)
        update();
    dispatch(this, msg, 0, MAKELPARAM(p.x(), p.y()));
    // The window's own button-up message goes first and may destroy it, hence the test before the
    // parent is notified.
    if (click && !destroyed && rect().contains(p))
        notifyParent(BN_CLICKED);
    // A static control with the notify style reports a left click released over it.
    if (ctl == Ctl::Static && (style & SS_NOTIFY) && e->button() == Qt::LeftButton && !destroyed &&
        rect().contains(p))
        notifyParent(STN_CLICKED);
}

void WinWidget::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    dispatch(this, WM_MOUSEMOVE, 0, MAKELPARAM(p.x(), p.y()));
}

void WinWidget::wheelEvent(QWheelEvent* e)
{
    // Wheel messages carry screen coordinates, unlike the other mouse messages here, which use the
    // window's own.
    const QPoint g = e->globalPosition().toPoint();
    unsigned keys = 0;
    if (e->modifiers() & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier)
        keys |= MK_CONTROL;
    // The delta goes into the high word as a signed 16-bit value: -120 becomes 0xFF88, and a
    // handler must read it back as signed to see the direction.
    const int delta = e->angleDelta().y();
    dispatch(this, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<unsigned>(static_cast<int16_t>(delta))),
             MAKELPARAM(g.x(), g.y()));
}

void WinWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    dispatch(this, WM_LBUTTONDBLCLK, 0, MAKELPARAM(p.x(), p.y()));
}

// Receives keys pressed in this window and those its control or a child window left unused,
// because Qt passes an ignored key on to the parent widget. F1 becomes a help request first; Enter
// and Esc then become the dialog's commands.
void WinWidget::keyPressEvent(QKeyEvent* e)
{
    const unsigned vk = virtualKey(e);
    if (vk == VK_F1 && sendHelp()) {
        e->accept();
        return;
    }
    if (route == Route::Dialog) {
        // The keyboard of a dialog: Enter confirms, Esc cancels.
        if (vk == VK_RETURN) {
            // Sent as if the button were clicked, with no control handle in lParam. The return
            // leaves the key accepted, so it does not travel on to a window around the dialog.
            dispatch(this, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return;
        }
        if (vk == VK_ESCAPE) {
            dispatch(this, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return;
        }
    }
    if (!inner) {
        // WM_KEYDOWN goes before WM_CHAR, and the window may be gone after the first. The results
        // are joined, so handling either one is enough to keep the key.
        LRESULT handled = dispatch(this, WM_KEYDOWN, vk, 0);
        // The character as its Windows-1252 byte (a character the code page lacks as '?'),
        // the byte an edit takes back with WM_CHAR.
        if (!destroyed && !e->text().isEmpty()) {
            const int b = toWindows1252(e->text().at(0));
            handled |= dispatch(this, WM_CHAR, static_cast<unsigned char>(b > 0 ? b : '?'), 0);
        }
        // A key a window took for itself does not travel on to the window around it.
        if (handled && route == Route::Window) {
            e->accept();
            return;
        }
    }
    // An unhandled key goes on to the parent widget; this is how Enter typed in a child window
    // reaches the dialog.
    e->ignore();
}

// Sends WM_HELP to the nearest dialog around this window. False means that there is none, and F1
// then goes on as an ordinary key.
bool WinWidget::sendHelp()
{
    // The dialog this window belongs to, and its child that holds this window.
    WinWidget* control = nullptr;
    WinWidget* dialog = this;
    while (dialog && dialog->route != Route::Dialog) {
        // Left on the dialog's direct child: for an edit inside a framed window in a dialog, the
        // help request carries the frame's id, not the edit's. Pressed on the dialog itself, the
        // id is 0.
        control = dialog;
        dialog = dynamic_cast<WinWidget*>(dialog->parentWidget());
    }
    if (!dialog || dialog->destroyed)
        return false;
    const QPoint mouse = QCursor::pos();
    HELPINFO info{control ? control->id : 0, mouse.x(), mouse.y()};
    dispatch(dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    return true;
}

void WinWidget::closeEvent(QCloseEvent* e)
{
    // Qt is kept from closing the window by itself. WM_CLOSE decides, and its default processing
    // destroys a window or sends a dialog IDCANCEL.
    e->ignore();
    if (!destroyed)
        dispatch(this, WM_CLOSE, 0, 0);
}

namespace {
// The notifications of a tree view to its parent (WM_NOTIFY).
void notifyTree(WinWidget* w, unsigned code, NMTREEVIEWA* record);
void notifyTreeSelection(WinWidget* w, QTreeWidgetItem* now, QTreeWidgetItem* before);
} // namespace

// ---- creation ----

HWND createWindow(const CreateSpec& spec)
{
    // Creation runs in this order: check the class and the parent, make the widget, attach the
    // object, build the Qt control, set size and position, send the creation messages, show. Each
    // failure on the way returns null.
    if (!guiThread())
        return nullptr;
    const std::string cls = lower(spec.className.c_str());
    Ctl ctl = spec.ctl != Ctl::None ? spec.ctl : ctlOfClass(cls);
    // A window that is neither a built-in control nor a dialog needs a class registered for its
    // instance, or one registered without an instance.
    if (ctl == Ctl::None && spec.route != Route::Dialog) {
        KVR::ClassInfo info;
        if (!kernel().GetClassInfo(spec.instance, spec.className.c_str(), info))
            return nullptr;
    }
    if (ctl == Ctl::Button && (spec.style & 0xF) == BS_OWNERDRAW)
        ctl = Ctl::OwnerDraw;
    WinWidget* parent = WinWidget::from(spec.parent);
    // A parent handle that names no live window is refused. The desktop is accepted but has no
    // widget, so a window created on it becomes a top-level window.
    if (spec.parent && spec.parent != desktopHandle() && !parent)
        return nullptr;
    // WS_CHILD alone is not enough: without a live parent the window is top-level. A window with a
    // parent but without WS_CHILD is also top-level, though Qt still deletes it together with that
    // parent.
    const bool child = (spec.style & WS_CHILD) && parent;
    Qt::WindowFlags flags;
    if (!child) {
        flags = spec.route == Route::Dialog ? Qt::Dialog : Qt::Window;
        if (spec.exStyle & WS_EX_TOOLWINDOW)
            flags = Qt::Tool;
        // A child of the desktop (a pop-up text, a help popup) is never activated: the
        // window the user works in keeps the focus.
        if (spec.style & WS_CHILD)
            flags |= Qt::WindowDoesNotAcceptFocus;
        // A pop-up, or a window without a caption, gets no frame from the system; a dialog keeps
        // its frame unless it is marked as a pop-up.
        if ((spec.style & WS_POPUP) || (!(spec.style & WS_CAPTION) && spec.route != Route::Dialog))
            flags |= Qt::FramelessWindowHint;
        if (spec.exStyle & WS_EX_TOPMOST)
            flags |= Qt::WindowStaysOnTopHint;
    }
    auto* w = new WinWidget(parent, flags);
    // Together with the flag that refuses the focus, this lets a text over the desktop appear
    // without taking the active state from the user's window.
    if (!child && (spec.style & WS_CHILD))
        w->setAttribute(Qt::WA_ShowWithoutActivating);
    // The route and the object must be in place before the first message, because dispatch chooses
    // by them.
    w->route = spec.route;
    w->ctl = ctl;
    w->id = spec.id;
    w->style = spec.style;
    w->exStyle = spec.exStyle;
    w->className = spec.className.empty() ? std::string(classNameOf(ctl)) : spec.className;
    w->object = spec.object;
    if (spec.pointSize > 0) {
        QFont f = w->font();
        f.setPointSize(spec.pointSize);
        w->setFont(f);
    }
    // The object gets its handle before WM_NCCREATE and WM_CREATE, so their handlers can already
    // work with the window.
    if (spec.object)
        spec.object->AttachHandle(w->handle());

    const QString title = toQt(spec.title.c_str());
    w->given.Take(spec.title.c_str());
    // The control is built from this same title below, so shown starts as what it displays.
    w->given.shown = title;
    QWidget* inner = nullptr;
    switch (ctl) {
    case Ctl::Static: {
        auto* label = new QLabel(title, w);
        if ((spec.style & 0x3) == 1)
            label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        inner = label;
        break;
    }
    case Ctl::Edit:
        if (spec.style & ES_MULTILINE) {
            auto* edit = new QPlainTextEdit(title, w);
            edit->setReadOnly(spec.style & ES_READONLY);
            // Tab moves to the next control unless the edit asked for returns; in that case Tab is
            // typed into the text.
            edit->setTabChangesFocus(!(spec.style & ES_WANTRETURN));
            inner = edit;
        } else {
            auto* edit = new QLineEdit(title, w);
            edit->setReadOnly(spec.style & ES_READONLY);
            if ((spec.style & 0x3) == ES_RIGHT)
                edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            else if ((spec.style & 0x3) == ES_CENTER)
                edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            if (spec.style & ES_PASSWORD)
                edit->setEchoMode(QLineEdit::Password);
            // Only a single-line edit whose creator asked for it reports EN_CHANGE; text set by a
            // message stays silent because notifyParent tests programmatic.
            if (spec.notifyChange)
                QObject::connect(edit, &QLineEdit::textChanged, w, [w] { w->notifyParent(EN_CHANGE); });
            inner = edit;
        }
        break;
    case Ctl::RichEdit: {
        auto* edit = new QTextEdit(w);
        edit->setPlainText(title);
        inner = edit;
        break;
    }
    case Ctl::Button: {
        auto* button = new QPushButton(title, w);
        button->setAutoDefault(false);
        button->setDefault((spec.style & 0xF) == BS_DEFPUSHBUTTON);
        QObject::connect(button, &QPushButton::clicked, w, [w] { w->notifyParent(BN_CLICKED); });
        inner = button;
        break;
    }
    case Ctl::CheckBox: {
        auto* box = new QCheckBox(title, w);
        QObject::connect(box, &QCheckBox::clicked, w, [w] { w->notifyParent(BN_CLICKED); });
        inner = box;
        break;
    }
    case Ctl::Radio: {
        auto* radio = new QRadioButton(title, w);
        // Checking one radio button clears no other by itself. Each sits alone in its own window,
        // so Qt could not group them anyway; their states are otherwise set with BM_SETCHECK.
        radio->setAutoExclusive(false);
        QObject::connect(radio, &QRadioButton::clicked, w, [w] { w->notifyParent(BN_CLICKED); });
        inner = radio;
        break;
    }
    case Ctl::GroupBox:
        inner = new QGroupBox(title, w);
        break;
    case Ctl::ComboBox: {
        auto* combo = new QComboBox(w);
        // activated is emitted only for a choice made by the user, so CB_SETCURSEL causes no
        // CBN_SELCHANGE.
        QObject::connect(combo, &QComboBox::activated, w, [w](int) { w->notifyParent(CBN_SELCHANGE); });
        inner = combo;
        break;
    }
    case Ctl::ListBox: {
        auto* list = new QListWidget(w);
        // Without either style the list keeps Qt's single selection; when both are given, the
        // extended selection is used.
        if (spec.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))
            list->setSelectionMode(spec.style & LBS_EXTENDEDSEL ? QAbstractItemView::ExtendedSelection
                                                                 : QAbstractItemView::MultiSelection);
        QObject::connect(list, &QListWidget::itemSelectionChanged, w, [w] { w->notifyParent(LBN_SELCHANGE); });
        QObject::connect(list, &QListWidget::itemDoubleClicked, w, [w] { w->notifyParent(LBN_DBLCLK); });
        inner = list;
        break;
    }
    case Ctl::TrackBar: {
        auto* slider = new QSlider(Qt::Horizontal, w);
        slider->setRange(0, 100);
        slider->setTickPosition(QSlider::TicksBelow);
        // A move by the user (mouse or keys) reaches the parent as WM_HSCROLL.
        QObject::connect(slider, &QSlider::valueChanged, w, [w](int pos) {
            auto* parent = dynamic_cast<WinWidget*>(w->parentWidget());
            if (w->programmatic || w->destroyed || !parent || parent->destroyed)
                return;
            sendMessage(parent->handle(), WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, static_cast<unsigned>(pos)),
                        reinterpret_cast<LPARAM>(w->handle()));
        });
        inner = slider;
        break;
    }
    case Ctl::TreeView: {
        auto* tree = new QTreeWidget(w);
        tree->setHeaderHidden(true);
        tree->setColumnCount(1);
        // Unlike the other controls, the tree reports selection changes made by messages too:
        // notifyTree does not test programmatic, so TVM_SELECTITEM also leads to TVN_SELCHANGEDA.
        QObject::connect(tree, &QTreeWidget::currentItemChanged, w,
                         [w](QTreeWidgetItem* now, QTreeWidgetItem* before) { notifyTreeSelection(w, now, before); });
        QObject::connect(tree, &QTreeWidget::itemDoubleClicked, w, [w] { notifyTree(w, NM_DBLCLK, nullptr); });
        inner = tree;
        break;
    }
    case Ctl::ToolBar:
        inner = createToolBar(w);
        break;
    case Ctl::OwnerDraw:
    case Ctl::None:
        break;
    }
    if (inner) {
        auto* layout = new QHBoxLayout(w);
        // Without margins the control covers the whole window, so that the window's size and mouse
        // positions are also the control's.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(inner);
        w->inner = inner;
        // The window now sees the control's events first; eventFilter compares the sender with
        // inner, which is set just before.
        inner->installEventFilter(w);
        if (spec.style & WS_DISABLED)
            inner->setEnabled(false);
    } else if (!child) {
        w->setWindowTitle(title);
    }
    if (spec.style & WS_DISABLED)
        w->setEnabled(false);
    if (ctl == Ctl::None && (spec.style & WS_VSCROLL))
        addVerticalScrollBar(w);

    // One default coordinate makes the whole position default, and likewise for the size. A child
    // of default size starts at 0 by 0, a top-level window at 640 by 480; a negative width or
    // height becomes 0.
    const bool defaultPos = spec.x == CW_USEDEFAULT || spec.y == CW_USEDEFAULT;
    const bool defaultSize = spec.width == CW_USEDEFAULT || spec.height == CW_USEDEFAULT;
    if (!defaultSize)
        w->resize(std::max(0, spec.width), std::max(0, spec.height));
    else if (child)
        w->resize(0, 0);
    else
        w->resize(640, 480);
    if (!defaultPos)
        w->move(spec.x, spec.y);

    {
        // Holds back deletion: a creation handler may destroy the window, and destroyed must still
        // be readable below, where such a window makes creation return null.
        DepthGuard guard;
        // Registered and subclassed windows get both creation messages, and a plain control gets
        // only WM_CREATE. A dialog gets neither and is not shown here even with WS_VISIBLE.
        if (w->route == Route::Window || w->route == Route::Subclass)
            dispatch(w, WM_NCCREATE, 0, 0);
        if (!w->destroyed && w->route != Route::Dialog)
            dispatch(w, WM_CREATE, 0, 0);
    }
    if (w->destroyed)
        return nullptr;
    if ((spec.style & WS_VISIBLE) && spec.route != Route::Dialog)
        w->show();
    return w->handle();
}

// ---- the procedures ----

// The four window procedures (the registered classes', the dialogs' and the dialog
// class's, the subclassed controls') stand here as the routes of one dispatch: this
// platform has no system that calls a procedure by its address, so the library exports
// none (its only exports are its C functions) and every message of its windows comes in
// through this function, which keeps each procedure's steps for its route.
LRESULT dispatch(WinWidget* w, unsigned msg, WPARAM wParam, LPARAM lParam)
{
    // While the kernel is paused, the message waits here before any handler sees it, and the whole
    // thread waits with it.
    kernel().WaitWhilePaused();
    DepthGuard guard;
    try {
        CWin* obj = w->object;
        switch (w->route) {
        case Route::Window:
            // The window procedure of the registered classes.
            if (obj) {
                // The result is preset to 1 and a handler may set another. The value returned by
                // WndProc only says whether the message was handled; when it is zero, the default
                // processing supplies the result.
                obj->SetHandlerResult(1);
                if (obj->WndProc(msg, wParam, lParam))
                    return obj->GetHandlerResult();
            }
            return defWindowProc(w, msg, wParam, lParam);
        case Route::Dialog:
            // The procedure of the class "KVRDIALOG" comes first: a dialog's class-procedure
            // hook sees each message before the dialog procedure, and a non-zero answer
            // ends the message with the handler result.
            if (auto* dialog = dynamic_cast<CDialog*>(obj); dialog && lower(w->className.c_str()) == "kvrdialog") {
                dialog->SetHandlerResult(1);
                if (dialog->ClassProc(msg, wParam, lParam))
                    return dialog->GetHandlerResult();
                // The class procedure may have destroyed the window, and the object may be gone
                // with it, so obj must not be used after that.
                if (w->destroyed)
                    return 0;
            }
            // The dialog procedure: FALSE when not handled, then the default processing.
            if (obj) {
                obj->SetHandlerResult(1);
                if (obj->WndProc(msg, wParam, lParam))
                    return obj->GetHandlerResult();
            }
            return defWindowProc(w, msg, wParam, lParam);
        case Route::Subclass:
            return subclassProc(w, msg, wParam, lParam);
        case Route::Control:
            return controlProc(w, msg, wParam, lParam);
        }
    } catch (int code) {
        // A fault mended: the library throws its allocation failure (the int 4443) and
        // lets it unwind through every object on the way, and nothing else in it catches
        // it. Every message of the library's windows comes through here from Qt's event
        // loop, which does not carry exceptions: one that crossed it would end the
        // program. It is caught here and reported, and the message's result is 0.
        CObj::ShowError(CString("Errore %d nella gestione del messaggio %u", code, msg));
    } catch (...) {
        CObj::ShowError(CString("Eccezione nella gestione del messaggio %u", msg));
    }
    // Reached only after an exception was caught and reported; a caller cannot tell it from a
    // handler's result of 0.
    return 0;
}

LRESULT defWindowProc(WinWidget* w, unsigned msg, WPARAM wParam, LPARAM lParam)
{
    // A window built around a Qt control leaves the message to that control's processing; the
    // cases below serve plain windows and dialogs, whose text is their title.
    if (w->inner)
        return controlProc(w, msg, wParam, lParam);
    switch (msg) {
    case WM_SETTEXT:
        w->given.Take(reinterpret_cast<const char*>(lParam));
        w->setWindowTitle(toQt(w->given.bytes.constData()));
        w->given.shown = w->windowTitle();
        return 1;
    case WM_GETTEXTLENGTH:
        // Counts the bytes that WM_GETTEXT would give, after conversion and line-end expansion,
        // without the closing zero.
        return w->given.Back(w->windowTitle()).size();
    case WM_GETTEXT: {
        const QByteArray text = w->given.Back(w->windowTitle());
        auto* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam == 0)
            return 0;
        // One place is kept for the closing zero: with room for 10 and a text of 12 bytes, 9 are
        // copied, buffer[9] is 0 and the result is 9.
        const int n = std::min(static_cast<int>(wParam) - 1, static_cast<int>(text.size()));
        std::copy_n(text.constData(), n, buffer);
        buffer[n] = 0;
        return n;
    }
    case WM_CLOSE:
        // Closing a dialog is turned into a Cancel, so its own handler decides how it ends;
        // another window is destroyed.
        if (w->route == Route::Dialog)
            dispatch(w, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        else
            destroyWindow(w->handle());
        return 0;
    case WM_SETFONT: {
        if (const FontSpec* spec = fontSpec(reinterpret_cast<HFONT>(wParam)))
            w->setFont(toQFont(*spec, w->font()));
        return 0;
    }
    default:
        return 0;
    }
}

namespace {

QString itemText(LPARAM lParam)
{
    return toQt(reinterpret_cast<const char*>(lParam));
}

// The library's bytes of a list or combo item: as they were given, while the item shows
// what they gave.
constexpr int GivenBytesRole = Qt::UserRole + 16;
QVariant givenBytes(LPARAM lParam)
{
    const auto* text = reinterpret_cast<const char*>(lParam);
    return QVariant(QByteArray(text ? text : ""));
}
QByteArray itemBytes(const QString& shown, const QVariant& given)
{
    // As a control's text (GivenText::Back): as added while the item shows it and it is
    // Windows-1252 or ASCII, else in Windows-1252.
    if (!given.isValid())
        return windows1252Bytes(shown);
    // The stored bytes are used only while they still decode to the text on show. An item added as
    // the single byte E8 comes back as E8; one added as the UTF-8 pair C3 A8 comes back as the one
    // byte E8.
    const QByteArray bytes = given.toByteArray();
    bool singleByte = false;
    return toQt(bytes.constData(), &singleByte) == shown && (singleByte || asciiOnly(bytes))
               ? bytes
               : windows1252Bytes(shown);
}

// Copies a text and its closing zero and returns the length without that zero. A capacity of 0
// means no limit, for the list and combo messages that carry none: the caller must then supply a
// buffer at least one byte longer than the length message reports.
LRESULT copyOut(const QByteArray& bytes, WPARAM capacity, LPARAM buffer)
{
    auto* out = reinterpret_cast<char*>(buffer);
    if (!out)
        return 0;
    const int n = capacity ? std::min(static_cast<int>(capacity) - 1, static_cast<int>(bytes.size()))
                           : static_cast<int>(bytes.size());
    std::copy_n(bytes.constData(), n, out);
    out[n] = 0;
    return n;
}

// Marks a window while a message acts on its control, so that notifyParent and the track bar's
// slot do not report the change as the user's. The destructor clears the mark on every way out.
struct Programmatic {
    explicit Programmatic(WinWidget* w) : w_(w) { w_->programmatic = true; }
    ~Programmatic() { w_->programmatic = false; }
    WinWidget* w_;
};

} // namespace

// ---- tree views ----

namespace {

// The item data roles that hold a tree item's parameter, its two image indexes and its state bits.
constexpr int TreeParamRole = Qt::UserRole;
constexpr int TreeImageRole = Qt::UserRole + 1;
constexpr int TreeSelectedImageRole = Qt::UserRole + 2;
constexpr int TreeStateRole = Qt::UserRole + 3;

HTREEITEM treeHandle(QTreeWidgetItem* item) { return reinterpret_cast<HTREEITEM>(item); }

// The item behind a handle, when it is one of this tree's.
QTreeWidgetItem* treeItem(QTreeWidget* tree, HTREEITEM h)
{
    // The special handles are markers and stand for no item. Any other is searched for by walking
    // the whole tree, so a handle of a deleted item is only compared, not followed; the cost grows
    // with the number of items.
    if (!h || h == TVI_ROOT || h == TVI_FIRST || h == TVI_LAST)
        return nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (treeHandle(*it) == h)
            return *it;
    return nullptr;
}

// The item's icon from the tree's images: its image, and its selected image when selected
// (none for an image the tree does not have).
void applyTreeIcon(WinWidget* w, QTreeWidgetItem* item)
{
    const auto pixmap = [w](int i) {
        // An index of -1, which a new item has, or one past the end gives an empty pixmap, and the
        // icon then lacks that state.
        return i >= 0 && i < static_cast<int>(w->images.size()) ? w->images[static_cast<size_t>(i)] : QPixmap();
    };
    const QPixmap normal = pixmap(item->data(0, TreeImageRole).toInt());
    const QPixmap selected = pixmap(item->data(0, TreeSelectedImageRole).toInt());
    QIcon icon;
    if (!normal.isNull())
        icon.addPixmap(normal, QIcon::Normal);
    if (!selected.isNull())
        icon.addPixmap(selected, QIcon::Selected);
    item->setIcon(0, icon);
}

// Fills in the item's handle and data but leaves mask and the text fields alone. cChildren says
// only whether there are children, not how many.
void fillTreeItem(QTreeWidgetItem* item, TVITEMA& tv)
{
    tv.hItem = treeHandle(item);
    tv.lParam = item->data(0, TreeParamRole).value<qlonglong>();
    tv.iImage = item->data(0, TreeImageRole).toInt();
    tv.iSelectedImage = item->data(0, TreeSelectedImageRole).toInt();
    tv.state = item->data(0, TreeStateRole).toUInt();
    tv.cChildren = item->childCount() > 0 ? 1 : 0;
}

// A check box follows the state image: 1 unchecked, 2 checked, others none. The user
// changes values through the tree's owner (a double click), not by the box.
void applyTreeState(QTreeWidgetItem* item, unsigned state, bool checkBoxes)
{
    item->setData(0, TreeStateRole, state);
    // The state image number sits above the lowest 12 bits: a state of 0x2000 gives 2, a checked
    // box, and 0x1000 gives 1, an unchecked one.
    const unsigned image = (state & TVIS_STATEIMAGEMASK) >> 12;
    // Without this flag a click does not toggle the box; only a new state given by message changes
    // it.
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    if (!checkBoxes || image == 0 || image > 2)
        item->setData(0, Qt::CheckStateRole, QVariant());
    else
        item->setCheckState(0, image == 2 ? Qt::Checked : Qt::Unchecked);
}

// Changes only what the mask names, so the same function serves both a new item and a later
// change.
void setTreeItem(WinWidget* w, QTreeWidgetItem* item, const TVITEMA& tv, bool checkBoxes)
{
    if ((tv.mask & TVIF_TEXT) && tv.pszText)
        item->setText(0, toQt(tv.pszText));
    if (tv.mask & TVIF_PARAM)
        item->setData(0, TreeParamRole, static_cast<qlonglong>(tv.lParam));
    if (tv.mask & TVIF_IMAGE)
        item->setData(0, TreeImageRole, tv.iImage);
    if (tv.mask & TVIF_SELECTEDIMAGE)
        item->setData(0, TreeSelectedImageRole, tv.iSelectedImage);
    if (tv.mask & TVIF_STATE) {
        const unsigned old = item->data(0, TreeStateRole).toUInt();
        // Only the bits in stateMask change: an old state of 0x1020 with mask 0xF000 and new state
        // 0x2000 gives 0x2020.
        applyTreeState(item, (old & ~tv.stateMask) | (tv.state & tv.stateMask), checkBoxes);
    }
    // Done after both indexes are stored, because the icon is built from the two together.
    if (tv.mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE))
        applyTreeIcon(w, item);
}

void notifyTree(WinWidget* w, unsigned code, NMTREEVIEWA* record)
{
    auto* parent = dynamic_cast<WinWidget*>(w->parentWidget());
    if (w->destroyed || !parent || parent->destroyed)
        return;
    NMTREEVIEWA local{};
    // A caller with details passes its own record; for a bare notice such as a double click, a
    // zeroed one is used. The header is filled in here in both cases.
    NMTREEVIEWA& nm = record ? *record : local;
    nm.hdr.hwndFrom = w->handle();
    nm.hdr.idFrom = static_cast<uintptr_t>(w->id);
    nm.hdr.code = code;
    sendMessage(parent->handle(), WM_NOTIFY, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&nm));
}

void notifyTreeSelection(WinWidget* w, QTreeWidgetItem* now, QTreeWidgetItem* before)
{
    // With no previous or no new item, that half stays zero, and so its handle is null.
    NMTREEVIEWA nm{};
    if (before)
        fillTreeItem(before, nm.itemOld);
    if (now)
        fillTreeItem(now, nm.itemNew);
    nm.itemOld.mask = nm.itemNew.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_IMAGE | TVIF_STATE;
    notifyTree(w, TVN_SELCHANGEDA, &nm);
}

LRESULT treeProc(WinWidget* w, QTreeWidget* tree, unsigned msg, WPARAM wParam, LPARAM lParam)
{
    const bool boxes = (w->style & TVS_CHECKBOXES) != 0;
    switch (msg) {
    case TVM_INSERTITEMA: {
        auto* ins = reinterpret_cast<TVINSERTSTRUCTA*>(lParam);
        if (!ins)
            return 0;
        QTreeWidgetItem* parent = treeItem(tree, ins->hParent);
        // A parent handle that is given but not in the tree is refused, rather than the item
        // landing at the top level.
        if (ins->hParent && ins->hParent != TVI_ROOT && !parent)
            return 0;
        auto* item = new QTreeWidgetItem;
        item->setData(0, TreeParamRole, 0);
        // Minus one means no image; it must be set because a missing value would read as 0, the
        // first image.
        item->setData(0, TreeImageRole, -1);  // none until given
        item->setData(0, TreeSelectedImageRole, -1);
        item->setData(0, TreeStateRole, 0u);
        setTreeItem(w, item, ins->item, boxes);
        const int count = parent ? parent->childCount() : tree->topLevelItemCount();
        // The end is the default place. TVI_FIRST gives 0, and a sibling gives the place after it:
        // behind the item at index 2 the new one goes to 3. A handle that is unknown or under
        // another parent leaves the item at the end.
        int at = count;
        if (ins->hInsertAfter == TVI_FIRST) {
            at = 0;
        } else if (QTreeWidgetItem* after = treeItem(tree, ins->hInsertAfter)) {
            if (after->parent() == parent)
                at = (parent ? parent->indexOfChild(after) : tree->indexOfTopLevelItem(after)) + 1;
        }
        if (parent)
            parent->insertChild(at, item);
        else
            tree->insertTopLevelItem(at, item);
        // The item's address is its handle, valid until the item is deleted; treeItem checks it at
        // each use.
        return reinterpret_cast<LRESULT>(treeHandle(item));
    }
    case TVM_DELETEITEM: {
        const auto h = reinterpret_cast<HTREEITEM>(lParam);
        if (h == TVI_ROOT || !h) {
            tree->clear();
            return 1;
        }
        // Deleting the item takes it out of the tree together with everything below it; an unknown
        // handle gives null and the result 0.
        QTreeWidgetItem* item = treeItem(tree, h);
        delete item;
        return item ? 1 : 0;
    }
    case TVM_EXPAND: {
        QTreeWidgetItem* item = treeItem(tree, reinterpret_cast<HTREEITEM>(lParam));
        if (!item)
            return 0;
        item->setExpanded((wParam & 3) == TVE_EXPAND);
        return 1;
    }
    case TVM_GETCOUNT: {
        int n = 0;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            ++n;
        return n;
    }
    case TVM_GETNEXTITEM: {
        QTreeWidgetItem* item = treeItem(tree, reinterpret_cast<HTREEITEM>(lParam));
        QTreeWidgetItem* r = nullptr;
        switch (wParam) {
        case TVGN_ROOT: r = tree->topLevelItem(0); break;
        case TVGN_CARET: r = tree->currentItem(); break;
        // Without an item, or with TVI_ROOT, the first child is the first top-level item, so a
        // walk can start from the root. An unknown handle gives null.
        case TVGN_CHILD: r = item ? item->child(0) : (lParam == 0 || reinterpret_cast<HTREEITEM>(lParam) == TVI_ROOT
                                                           ? tree->topLevelItem(0) : nullptr);
            break;
        case TVGN_PARENT: r = item ? item->parent() : nullptr; break;
        case TVGN_NEXT:
            if (item) {
                QTreeWidgetItem* p = item->parent();
                const int i = p ? p->indexOfChild(item) : tree->indexOfTopLevelItem(item);
                // Past the last sibling Qt returns null, which becomes the zero handle that ends a
                // caller's walk.
                r = p ? p->child(i + 1) : tree->topLevelItem(i + 1);
            }
            break;
        default: break;
        }
        return reinterpret_cast<LRESULT>(r ? treeHandle(r) : nullptr);
    }
    case TVM_SELECTITEM: {
        if (wParam != TVGN_CARET)
            return 0;
        QTreeWidgetItem* item = treeItem(tree, reinterpret_cast<HTREEITEM>(lParam));
        // A zero handle clears the current item, while a handle that is given but unknown changes
        // nothing and returns 0.
        if (!item && lParam)
            return 0;
        tree->setCurrentItem(item);
        return 1;
    }
    case TVM_GETITEMA: {
        auto* tv = reinterpret_cast<TVITEMA*>(lParam);
        QTreeWidgetItem* item = tv ? treeItem(tree, tv->hItem) : nullptr;
        if (!item)
            return 0;
        // The caller's mask, buffer and capacity are held over the fill and put back, as the text
        // is then copied into that buffer. The other fields are filled whatever the mask says;
        // only the text depends on it.
        const unsigned mask = tv->mask;
        char* text = tv->pszText;
        const int capacity = tv->cchTextMax;
        fillTreeItem(item, *tv);
        tv->mask = mask;
        tv->pszText = text;
        tv->cchTextMax = capacity;
        if ((mask & TVIF_TEXT) && text && capacity > 0)
            copyOut(windows1252Bytes(item->text(0)), static_cast<WPARAM>(capacity), reinterpret_cast<LPARAM>(text));
        return 1;
    }
    case TVM_SETITEMA: {
        auto* tv = reinterpret_cast<TVITEMA*>(lParam);
        QTreeWidgetItem* item = tv ? treeItem(tree, tv->hItem) : nullptr;
        if (!item)
            return 0;
        setTreeItem(w, item, *tv, boxes);
        return 1;
    }
    case TVM_GETIMAGELIST:
        return wParam == TVSIL_NORMAL ? reinterpret_cast<LRESULT>(w->imageList) : 0;
    case TVM_SETIMAGELIST: {
        if (wParam != TVSIL_NORMAL)
            return 0;
        const HIMAGELIST previous = w->imageList;
        w->imageList = reinterpret_cast<HIMAGELIST>(lParam);
        // The images are copied into pixmaps now, so pictures added to the list later appear only
        // after it is set again. The previous list is handed back and not destroyed here, and the
        // existing items are then given icons from the new one.
        w->images.clear();
        for (const QImage& image : imageListImages(w->imageList))
            w->images.push_back(QPixmap::fromImage(image));
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            applyTreeIcon(w, *it);
        return reinterpret_cast<LRESULT>(previous);
    }
    default:
        return 0;
    }
}

} // namespace

namespace {

// Draws a list item with the TABs of its text moved on to the list's stops (pixels from
// the text's left edge).
class TabStopDelegate : public QStyledItemDelegate {
public:
    TabStopDelegate(QList<qreal> stops, QObject* parent) : QStyledItemDelegate(parent), stops_(std::move(stops)) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QString text = o.text;
        // The style first draws the item without its text: background, selection and icon. The
        // text is then painted over it with the tab stops, which the style's own drawing would not
        // apply.
        o.text.clear();
        const QWidget* widget = o.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &o, painter, widget);
        QTextOption layout;
        layout.setTabArray(stops_);
        layout.setWrapMode(QTextOption::NoWrap);
        const QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &o, widget);
        painter->save();
        painter->setPen(o.palette.color((o.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(QRectF(r), text, layout);
        painter->restore();
    }

private:
    QList<qreal> stops_;
};

void setListTabStops(QListWidget* list, const QList<qreal>& pixels)
{
    QAbstractItemDelegate* old = list->itemDelegate();
    list->setItemDelegate(new TabStopDelegate(pixels, list));
    // Only a delegate made by an earlier call is deleted; the list's original one belongs to the
    // view.
    if (dynamic_cast<TabStopDelegate*>(old))
        old->deleteLater();
    list->setProperty("kvrTabStops", QVariant::fromValue(pixels));
    list->viewport()->update();
}

} // namespace

// Carries out a control's messages on the Qt widget inside the window. The casts find which kind
// it is, so at most a few of the pointers are set, and the cases test them. Messages shared by
// several kinds come first, then those of combo boxes, sliders and lists; an unknown one returns
// 0.
LRESULT controlProc(WinWidget* w, unsigned msg, WPARAM wParam, LPARAM lParam)
{
    // In force until the function returns: what the message changes is not reported to the parent
    // as the user's action.
    Programmatic guard(w);
    QWidget* inner = w->inner;
    auto* label = qobject_cast<QLabel*>(inner);
    auto* line = qobject_cast<QLineEdit*>(inner);
    auto* plain = qobject_cast<QPlainTextEdit*>(inner);
    auto* rich = qobject_cast<QTextEdit*>(inner);
    auto* button = qobject_cast<QAbstractButton*>(inner);
    auto* group = qobject_cast<QGroupBox*>(inner);
    auto* combo = qobject_cast<QComboBox*>(inner);
    auto* list = qobject_cast<QListWidget*>(inner);
    auto* slider = qobject_cast<QSlider*>(inner);
    if (auto* tree = qobject_cast<QTreeWidget*>(inner); tree && msg >= TVM_INSERTITEMA && msg <= TVM_SETITEMA)
        return treeProc(w, tree, msg, wParam, lParam);
    if (w->ctl == Ctl::ToolBar && msg > WM_USER && msg <= TB_AUTOSIZE)
        return toolBarProc(w, msg, wParam, lParam);
    auto text = [&]() -> QString {
        if (label) return label->text();
        if (line) return line->text();
        if (plain) return plain->toPlainText();
        if (rich) return rich->toPlainText();
        if (button) return button->text();
        if (group) return group->title();
        if (combo) return combo->currentText();
        return w->windowTitle();
    };
    // The text in the library's bytes: a combo's chosen item as it was given; any other
    // control's text as it was set, or in the encoding it was set in once changed.
    auto libraryText = [&]() -> QByteArray {
        const QString now = text();
        // The chosen item's own bytes apply only while the combo shows that item; a text typed
        // into an editable combo goes through given instead.
        if (combo && combo->currentIndex() >= 0 && combo->itemText(combo->currentIndex()) == now)
            return itemBytes(now, combo->itemData(combo->currentIndex(), GivenBytesRole));
        return w->given.Back(now);
    };
    switch (msg) {
    case WM_SETTEXT: {
        w->given.Take(reinterpret_cast<const char*>(lParam));
        const QString t = toQt(w->given.bytes.constData());
        if (label) label->setText(t);
        else if (line) line->setText(t);
        else if (plain) plain->setPlainText(t);
        else if (rich) rich->setPlainText(t);
        else if (button) button->setText(t);
        else if (group) group->setTitle(t);
        else if (combo && combo->isEditable()) combo->setEditText(t);
        else w->setWindowTitle(t);
        // Read back from the control, which may have altered the text, for example by dropping
        // what exceeds its length limit. Comparing with the original would then make an untouched
        // text look edited.
        w->given.shown = text();
        return 1;
    }
    case WM_GETTEXTLENGTH:
        return libraryText().size();
    case WM_GETTEXT:
        return copyOut(libraryText(), wParam, lParam);
    case WM_CHAR:
        // As the edit's style takes it; a read-only edit takes no character.
        typeIntoEdit(inner, w->style, fromWindows1252(static_cast<unsigned char>(wParam & 0xFF)));
        return 0;
    case WM_SETFONT: {
        if (const FontSpec* spec = fontSpec(reinterpret_cast<HFONT>(wParam))) {
            // The Qt control draws the text, so the font goes on it; the window itself takes it
            // only when there is no control.
            QWidget* target = inner ? inner : w;
            target->setFont(toQFont(*spec, target->font()));
        }
        return 0;
    }
    case EM_GETLINECOUNT: {
        // Other controls, a single-line edit among them, count as one line.
        if (!plain)
            return 1;
        // Wrapped at the control's width less the frame and the document's margins.
        const qreal width = w->width() - 2 * plain->frameWidth() - 2 * plain->document()->documentMargin();
        LRESULT lines = 0;
        for (const QString& paragraph : plain->toPlainText().split('\n')) {
            QTextLayout layout(paragraph, plain->font());
            layout.beginLayout();
            int n = 0;
            // Each paragraph is laid out again at the control's width and its wrapped lines are
            // counted. A width of zero or less ends the loop at once.
            for (QTextLine l = layout.createLine(); l.isValid() && width > 0; l = layout.createLine()) {
                l.setLineWidth(width);
                ++n;
            }
            layout.endLayout();
            // An empty paragraph is still a line: three paragraphs, the second empty and the third
            // wrapped in two, make 1 + 1 + 2 = 4.
            lines += std::max(n, 1);
        }
        return lines;
    }
    case EM_STREAMIN: {
        // The rich-edit control reads until the callback has nothing more or ends the
        // stream; what it read replaces its contents, shown formatted when it is RTF.
        auto* stream = reinterpret_cast<EDITSTREAM*>(lParam);
        if (!rich || !stream || !stream->pfnCallback)
            return 0;
        std::string bytes;
        unsigned char chunk[4096];
        for (;;) {
            int got = 0;
            const unsigned error = stream->pfnCallback(stream->dwCookie, chunk, static_cast<int>(sizeof chunk), &got);
            if (error != 0) {
                // The callback's error is left for the caller in the stream record, and what was
                // read before it is still shown below.
                stream->dwError = error;
                break;
            }
            if (got <= 0)
                break;
            // The count comes from the callback, so it is limited to the size of the chunk before
            // it is used.
            bytes.append(reinterpret_cast<const char*>(chunk), static_cast<size_t>(std::min<int>(got, sizeof chunk)));
        }
        // The former text's record no longer applies. It is filled again only for plain text;
        // after RTF it stays empty, and the text is read back converted from what the control
        // shows.
        w->given = GivenText();
        if (wParam & SF_RTF) {
            readRichText(bytes, *rich->document());
        } else {
            w->given.Take(bytes.c_str());
            rich->setPlainText(toQt(bytes.c_str()));
            w->given.shown = text();
        }
        return static_cast<LRESULT>(bytes.size());
    }
    case EM_LIMITTEXT:
        // Zero asks for the default limit, here 32767 characters; only a single-line edit is
        // limited.
        if (line)
            line->setMaxLength(wParam ? static_cast<int>(wParam) : 32767);
        return 0;
    case BM_GETCHECK:
        return button && button->isCheckable() && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        if (button && button->isCheckable())
            button->setChecked(wParam == BST_CHECKED);
        return 0;
    case WM_CLOSE:
        // A message is being dispatched, so the deletion is put off and the guard can still reach
        // the window on return.
        destroyWindow(w->handle());
        return 0;
    default:
        break;
    }
    if (combo) {
        switch (msg) {
        case CB_ADDSTRING:
            combo->addItem(itemText(lParam));
            // The original bytes go with the item so that its text can be returned exactly as it
            // was given.
            combo->setItemData(combo->count() - 1, givenBytes(lParam), GivenBytesRole);
            return combo->count() - 1;
        case CB_INSERTSTRING: {
            // A negative index or one past the end adds at the end: with 3 items, both -1 and 7
            // insert at 3. The place actually used is returned.
            const int at = static_cast<int>(wParam) < 0 || static_cast<int>(wParam) > combo->count()
                               ? combo->count() : static_cast<int>(wParam);
            combo->insertItem(at, itemText(lParam));
            combo->setItemData(at, givenBytes(lParam), GivenBytesRole);
            return at;
        }
        case CB_DELETESTRING:
            if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= combo->count())
                return CB_ERR;
            combo->removeItem(static_cast<int>(wParam));
            return combo->count();
        case CB_RESETCONTENT: combo->clear(); return 0;
        case CB_GETCOUNT: return combo->count();
        case CB_GETCURSEL: return combo->currentIndex();
        case CB_SETCURSEL: {
            const int i = static_cast<int>(wParam);
            // An index out of range leaves nothing chosen and returns CB_ERR; so does -1, the
            // usual way to clear the choice.
            combo->setCurrentIndex(i >= 0 && i < combo->count() ? i : -1);
            return i >= 0 && i < combo->count() ? i : CB_ERR;
        }
        case CB_GETLBTEXTLEN: {
            const int i = static_cast<int>(wParam);
            // The length in the library's bytes without the closing zero, so a buffer for
            // CB_GETLBTEXT needs one byte more.
            return i >= 0 && i < combo->count() ? itemBytes(combo->itemText(i), combo->itemData(i, GivenBytesRole)).size()
                                                : CB_ERR;
        }
        case CB_GETLBTEXT: {
            const int i = static_cast<int>(wParam);
            if (i < 0 || i >= combo->count())
                return CB_ERR;
            return copyOut(itemBytes(combo->itemText(i), combo->itemData(i, GivenBytesRole)), 0, lParam);
        }
        default: break;
        }
    }
    if (slider) {
        switch (msg) {
        case TBM_GETPOS: return slider->value();
        case TBM_GETRANGEMIN: return slider->minimum();
        case TBM_GETRANGEMAX: return slider->maximum();
        case TBM_SETPOS: slider->setValue(static_cast<int>(lParam)); return 0;
        case TBM_SETRANGE: {
            // The low word is the minimum and the high word the maximum, both signed 16-bit:
            // 0x00640000 means 0 to 100. A maximum below the minimum is raised to it.
            const int lo = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam)));
            const int hi = static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lParam)));
            slider->setRange(lo, std::max(lo, hi));
            // About sixteen ticks over the range: 0 to 100 gives a tick each 100 / 16 = 6, and
            // short ranges fall back to 1.
            slider->setTickInterval(std::max(1, (std::max(lo, hi) - lo) / 16));
            return 0;
        }
        default: break;
        }
    }
    if (list) {
        // wParam is an index for most list messages, but for some a count or a flag; those below
        // do not test valid.
        const int i = static_cast<int>(wParam);
        const bool valid = i >= 0 && i < list->count();
        switch (msg) {
        case LB_ADDSTRING:
            list->addItem(itemText(lParam));
            list->item(list->count() - 1)->setData(GivenBytesRole, givenBytes(lParam));
            return list->count() - 1;
        case LB_INSERTSTRING: {
            const int at = i < 0 || i > list->count() ? list->count() : i;
            list->insertItem(at, itemText(lParam));
            list->item(at)->setData(GivenBytesRole, givenBytes(lParam));
            return at;
        }
        case LB_DELETESTRING:
            if (!valid)
                return LB_ERR;
            delete list->takeItem(i);
            return list->count();
        case LB_RESETCONTENT: list->clear(); return 0;
        case LB_GETCOUNT: return list->count();
        case LB_GETCURSEL: {
            // A single-selection list reports its selected row, or LB_ERR when none is selected.
            // With multiple selection the answer is the current row, which need not be selected.
            if (list->selectionMode() == QAbstractItemView::SingleSelection) {
                const auto sel = list->selectedItems();
                return sel.isEmpty() ? LB_ERR : list->row(sel.first());
            }
            return list->currentRow();
        }
        case LB_SETCURSEL:
            // Any invalid index clears the selection, but only -1, the request to do so, counts as
            // success.
            if (!valid) {
                list->clearSelection();
                list->setCurrentRow(-1);
                return i == -1 ? 0 : LB_ERR;
            }
            list->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
            return i;
        case LB_GETSEL: return valid ? (list->item(i)->isSelected() ? 1 : 0) : LB_ERR;
        case LB_SETSEL: {
            // Here lParam is the row and wParam the new state; row -1 applies it to all rows.
            const int at = static_cast<int>(lParam);
            if (at == -1) {
                for (int k = 0; k < list->count(); ++k)
                    list->item(k)->setSelected(wParam != 0);
                return 0;
            }
            if (at < 0 || at >= list->count())
                return LB_ERR;
            list->item(at)->setSelected(wParam != 0);
            return 0;
        }
        case LB_GETSELCOUNT: return list->selectedItems().size();
        case LB_GETSELITEMS: {
            auto* out = reinterpret_cast<int*>(lParam);
            int n = 0;
            // wParam is the room in the caller's array, so at most that many rows are written, in
            // ascending order; the result is the number written.
            for (int k = 0; k < list->count() && n < i; ++k)
                if (list->item(k)->isSelected())
                    out[n++] = k;
            return n;
        }
        case LB_SETTABSTOPS: {
            const auto* stops = reinterpret_cast<const int*>(lParam);
            QList<qreal> pixels;
            // wParam is the number of stops, given in dialog units and turned into pixels with the
            // window's font size. At most 256 are read, and a null array sets an empty list.
            for (int k = 0; stops && k < i && k < 256; ++k)
                pixels.append(dialogUnitsToPixelsX(stops[k], w->font().pointSize()));
            setListTabStops(list, pixels);
            return 1;
        }
        case LB_GETTEXTLEN:
            return valid ? itemBytes(list->item(i)->text(), list->item(i)->data(GivenBytesRole)).size() : LB_ERR;
        case LB_GETTEXT:
            return valid ? copyOut(itemBytes(list->item(i)->text(), list->item(i)->data(GivenBytesRole)), 0, lParam)
                         : LB_ERR;
        default: break;
        }
    }
    return 0;
}

// ---- the modal loop ----

namespace {

WinWidget* windowOf(QObject* o)
{
    // Unlike the version for widgets, this starts from any object, such as a timer, and also
    // returns a window already marked destroyed.
    for (QObject* p = o; p; p = p->parent()) {
        if (auto* w = dynamic_cast<WinWidget*>(p))
            return w;
    }
    return nullptr;
}

// The events that count as user input; a modal run keeps them from its owner's windows.
bool isInput(QEvent::Type t)
{
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Close:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TouchBegin:
        return true;
    default:
        return false;
    }
}

bool inFamily(HWND root, WinWidget* w)
{
    // The family is the window and everything below it by Qt parentage. That includes top-level
    // windows owned by it, not only child controls.
    return root && w && (w->handle() == root || isChild(root, w->handle()));
}

// A tick of a timer that setTimer gave a window (the toolkit's own timers are not the
// window's messages).
bool isWindowTimer(QObject* o, QEvent::Type t)
{
    if (t != QEvent::Timer)
        return false;
    auto* timer = qobject_cast<QTimer*>(o);
    auto* w = timer ? dynamic_cast<WinWidget*>(timer->parent()) : nullptr;
    if (!w)
        return false;
    // Only a timer listed in the window's own table counts, so another timer parented to the
    // window is not mistaken for one of its messages.
    for (const auto& [id, own] : w->timers)
        if (own == timer)
            return true;
    return false;
}

} // namespace

WinWidget* queuedMessageWindow(QObject* o, QEvent* e)
{
    const QEvent::Type t = e->type();
    // Posted messages, user input and window timer ticks are what a thread's message queue would
    // carry; any other event gives null and is left alone.
    if (t != MessageEvent::type() && !isInput(t) && !isWindowTimer(o, t))
        return nullptr;
    return windowOf(o);
}

namespace {

// Installed on the application during a modal run, it sees each event of the GUI thread before its
// receiver does. Returning true drops the event. It holds a reference to the caller's spec, so the
// spec must outlive the run.
class ModalFilter : public QObject {
public:
    explicit ModalFilter(const ModalSpec& spec) : spec_(spec) {}

    bool eventFilter(QObject* o, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        const bool paint = t == QEvent::Paint || t == QEvent::UpdateRequest;
        // Paint events are looked up separately, since they are not queued messages but may have
        // to be held for the owner.
        WinWidget* w = paint ? windowOf(o) : queuedMessageWindow(o, e);
        if (!w)
            return false;  // not a message, or not for a window of the library
        // The run's first look at a key press, whichever window of the library it is for,
        // before the owner's family is refused it. Only the innermost run looks: its loop is
        // the one taking the thread's messages. The toolkit's event loop stands in for the
        // thread's message loop, and of what it carries only key presses are given to a
        // dialog's first look (PreTranslate): mouse input, paints, posted messages and
        // timer ticks go by the rules below without it.
        if (t == QEvent::KeyPress && spec_.preTranslate && !activeRuns.empty() &&
            activeRuns.back()->own == spec_.own) {
            const MSG msg{w->handle(), WM_KEYDOWN, virtualKey(static_cast<QKeyEvent*>(e)), 0};
            if (spec_.preTranslate(msg))
                return true;
        }
        // Tested before the owner's family because the two overlap: a dialog whose parent is the
        // owner is below the owner too, and would otherwise lose its own input.
        if (inFamily(spec_.own, w))
            return false;
        // Without an owner the run holds nothing back, whatever the list of further blocked
        // windows says.
        if (!spec_.owner)
            return false;
        bool blocked = inFamily(spec_.owner, w);
        // Each further window is blocked alone, or with everything below it when blockedChildren
        // is set.
        for (HWND b : spec_.blocked)
            blocked = blocked || (spec_.blockedChildren ? inFamily(b, w) : w->handle() == b);
        if (!blocked)
            return false;
        // Painting of the blocked windows goes on unless the spec holds it, either outright or by
        // its callback's answer at that moment.
        if (paint)
            return spec_.holdOwnerPaint || (spec_.holdPaint && spec_.holdPaint());
        // Only a left press sounds; moves and keys are dropped in silence.
        if (t == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            beep();
        return true;  // input, posted messages and timer ticks for the owner's family are dropped
    }

private:
    const ModalSpec& spec_;
};

} // namespace

int modalDepth()
{
    // Message loops share the stack but are not modal, so they are left out of the count.
    int n = 0;
    for (ActiveRun* run : activeRuns)
        n += run->modal ? 1 : 0;
    return n;
}

LRESULT runModal(const ModalSpec& spec)
{
    QEventLoop loop;
    // For callers that need no hold on the loop; runModalWith takes one from outside so that the
    // caller can quit it as well.
    return runModalWith(spec, loop);
}

LRESULT runModalWith(const ModalSpec& spec, QEventLoop& loop)
{
    WinWidget* own = WinWidget::from(spec.own);
    // A window that is gone, or was never one, cannot end a run, so the loop is not entered and
    // the result is 0.
    if (!own)
        return 0;
    ActiveRun run;
    run.own = spec.own;
    run.loop = &loop;
    ModalFilter filter(spec);
    qApp->installEventFilter(&filter);
    // From here on endRunsOf can find the run. The entry points to this stack frame and must be
    // taken out before the function returns.
    activeRuns.push_back(&run);
    if (!run.ended)
        loop.exec();
    activeRuns.erase(std::find(activeRuns.begin(), activeRuns.end(), &run));
    qApp->removeEventFilter(&filter);
    // Still 0 when the loop was quit from outside or the window was destroyed; otherwise the
    // lParam of the end message.
    return run.result;
}

void processPending()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void postQuit(int code)
{
    if (!guiThread())
        return;
    // Taken by the innermost loop: a modal run drops it, a message loop ends with it.
    QTimer::singleShot(0, qApp, [code] {
        if (activeRuns.empty())
            return;
        ActiveRun* run = activeRuns.back();
        if (run->modal)
            return;
        run->ended = true;
        run->quitCode = code;
        run->loop->quit();
    });
}

// ---- window functions ----

LRESULT sendMessage(HWND hwnd, unsigned msg, WPARAM wParam, LPARAM lParam)
{
    // Runs the handler at once and returns its result. Away from the GUI thread, or for a handle
    // that is not live, nothing is sent and the result is 0, which cannot be told from a handler's
    // 0.
    WinWidget* w = WinWidget::from(hwnd);
    if (!w || !guiThread())
        return 0;
    DepthGuard guard;
    const LRESULT r = dispatch(w, msg, wParam, lParam);
    // w can still be read because the guard puts off its deletion. If the handler destroyed the
    // window, its runs have already ended with 0, so the lookup fails and nothing more is done.
    if (w->endMessage && msg == w->endMessage && WinWidget::from(hwnd))
        endRunsOf(hwnd, true, lParam);
    return r;
}

bool postMessage(HWND hwnd, unsigned msg, WPARAM wParam, LPARAM lParam)
{
    // Held until the event is posted: the destructor takes the same lock to remove the window, so
    // the widget cannot go between the test and the post. There is no test for the GUI thread, so
    // other threads may post. Pointers carried in the parameters must stay valid until the message
    // is delivered.
    std::lock_guard lock(liveMutex);
    if (!hwnd || !liveWindows.count(hwnd) || !QCoreApplication::instance())
        return false;
    QCoreApplication::postEvent(reinterpret_cast<WinWidget*>(hwnd), new MessageEvent(msg, wParam, lParam));
    return true;
}

namespace {

// The windows of the library below a window (its direct children, or all descendants).
std::vector<WinWidget*> windowChildren(QWidget* parent, bool all)
{
    std::vector<WinWidget*> result;
    for (QObject* o : parent->children()) {
        auto* w = dynamic_cast<WinWidget*>(o);
        if (w)
            result.push_back(w);
        // The descent also goes through Qt widgets that are not library windows, so a window
        // nested inside one is found. Each window comes before those below it.
        if (all && o->isWidgetType()) {
            for (WinWidget* c : windowChildren(static_cast<QWidget*>(o), true))
                result.push_back(c);
        }
    }
    return result;
}

} // namespace

bool isWindow(HWND hwnd)
{
    // The desktop counts as a window although from() does not return it.
    return hwnd == desktopHandle() || WinWidget::from(hwnd) != nullptr;
}

bool destroyWindow(HWND hwnd)
{
    WinWidget* w = WinWidget::from(hwnd);
    if (!w || !guiThread())
        return false;
    // The window first, then its children, as they are found now.
    std::vector<WinWidget*> all{w};
    for (WinWidget* c : windowChildren(w, true))
        all.push_back(c);
    for (WinWidget* c : all) {
        // A handler called earlier in this loop may already have destroyed this one; it must not
        // get WM_DESTROY twice.
        if (c->destroyed)
            continue;
        {
            DepthGuard guard;
            // Sent while the window is still live and its object attached, so the handler can use
            // the handle. Only afterwards is it marked, its object dropped and its modal runs
            // ended with 0.
            dispatch(c, WM_DESTROY, 0, 0);
        }
        for (auto& [id, timer] : c->timers)
            timer->stop();
        c->destroyed = true;
        c->object = nullptr;
        endRunsOf(c->handle(), false, 0);
    }
    {
        std::lock_guard lock(liveMutex);
        // The addresses leave the set together, so from here on nothing can be posted to them.
        for (WinWidget* c : all)
            liveWindows.erase(c);
    }
    // A window that goes gives the mouse capture up.
    if (captureWindow && std::find(all.begin(), all.end(), captureWindow.data()) != all.end())
        releaseCapture();
    w->hide();
    // Deleted at once only when no handler is on the stack; otherwise the event loop does it
    // later. The children go with w, as Qt deletes them with their parent.
    if (dispatchDepth == 0)
        delete w;
    else
        w->deleteLater();
    return true;
}

HWND getParent(HWND hwnd)
{
    WinWidget* w = WinWidget::from(hwnd);
    if (!w)
        return nullptr;
    auto* p = dynamic_cast<WinWidget*>(w->parentWidget());
    // Also gives the owner of a top-level window, which is its Qt parent; null when there is none
    // or it is destroyed.
    return p && !p->destroyed ? p->handle() : nullptr;
}

bool isChild(HWND parent, HWND hwnd)
{
    WinWidget* p = WinWidget::from(parent);
    WinWidget* w = WinWidget::from(hwnd);
    if (!p || !w || p == w)
        return false;
    // The walk passes through widgets that are not library windows, so any depth of nesting
    // counts; a window is not its own child.
    for (QWidget* q = w->parentWidget(); q; q = q->parentWidget()) {
        if (q == p)
            return true;
    }
    return false;
}

HWND getDlgItem(HWND dialog, int id)
{
    WinWidget* d = WinWidget::from(dialog);
    if (!d)
        return nullptr;
    // Only direct children are searched, so an id inside a nested window must be asked of that
    // window.
    for (WinWidget* c : windowChildren(d, false)) {
        if (c->id == id && !c->destroyed)
            return c->handle();
    }
    return nullptr;
}

int getDlgCtrlID(HWND hwnd)
{
    WinWidget* w = WinWidget::from(hwnd);
    return w ? w->id : 0;
}

CString getClassName(HWND hwnd)
{
    WinWidget* w = WinWidget::from(hwnd);
    return w ? CString(w->className.c_str()) : CString();
}

unsigned long getStyle(HWND hwnd)
{
    WinWidget* w = WinWidget::from(hwnd);
    return w ? w->style : 0;
}

void setWindowText(HWND hwnd, const char* text)
{
    // A null text is sent as an empty one, which clears the window's text.
    sendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

CString getWindowText(HWND hwnd)
{
    const int n = static_cast<int>(sendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
    CString text;
    // Room for the reported length, the closing zero and a little more; the text is then cut to
    // what WM_GETTEXT says it copied, with a negative answer taken as 0.
    char* buffer = text.GetBuffer(n + 10);
    const int got = static_cast<int>(sendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(n + 10),
                                                 reinterpret_cast<LPARAM>(buffer)));
    text.Truncate(got < 0 ? 0 : got);
    return text;
}

RECT desktopRect()
{
    if (guiThread()) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect g = screen->geometry();
            // Right and bottom are exclusive, so they are taken from the width and height: a
            // screen 1920 wide from 0 gives 1920, where QRect::right() would give 1919.
            return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
        }
    }
    // Without a GUI or a screen a fixed size stands in, so callers still get a usable rectangle.
    return RECT{0, 0, 1024, 768};
}

RECT getClientRect(HWND hwnd)
{
    if (hwnd == desktopHandle()) {
        const RECT d = desktopRect();
        return RECT{0, 0, d.right - d.left, d.bottom - d.top};
    }
    WinWidget* w = WinWidget::from(hwnd);
    if (!w)
        return RECT{0, 0, 0, 0};
    // A window's scroll bar is not part of its client area.
    const int bar = w->vbar && !w->vbar->isHidden() ? w->vbar->sizeHint().width() : 0;
    // A window 200 wide with a visible bar of 16 has a client width of 184; a window narrower than
    // its bar gets 0.
    return RECT{0, 0, std::max(0, w->width() - bar), w->height()};
}

void setScrollRange(HWND hwnd, int min, int max)
{
    WinWidget* w = WinWidget::from(hwnd);
    if (!w || !w->vbar)
        return;
    // Signals are blocked so that a change made by the window does not come back to it; a maximum
    // below the minimum is raised to it.
    const QSignalBlocker block(w->vbar);
    w->vbar->setRange(min, std::max(min, max));
}

void setScrollPos(HWND hwnd, int pos)
{
    WinWidget* w = WinWidget::from(hwnd);
    if (!w || !w->vbar)
        return;
    const QSignalBlocker block(w->vbar);
    // Qt limits the value to the range, so the range must be set first: 50 in a range of 0 to 0
    // becomes 0. The slider position is set as well, to show the value even during a drag.
    w->vbar->setValue(pos);
    w->vbar->setSliderPosition(pos);
}

bool getScrollInfo(HWND hwnd, int& min, int& max, int& pos)
{
    WinWidget* w = WinWidget::from(hwnd);
    if (!w || !w->vbar)
        return false;
    min = w->vbar->minimum();
    max = w->vbar->maximum();
    pos = w->vbar->value();
    return true;
}

void scrollBarAction(HWND hwnd, unsigned code, int position)
{
    WinWidget* w = WinWidget::from(hwnd);
    // The action goes in the low word and the position in the high word, so the position arrives
    // as 16 bits; getScrollInfo gives the bar's own numbers in full.
    if (w && !w->destroyed)
        dispatch(w, WM_VSCROLL, MAKEWPARAM(code, static_cast<unsigned>(position)), 0);
}

RECT getWindowRect(HWND hwnd)
{
    if (hwnd == desktopHandle())
        return desktopRect();
    WinWidget* w = WinWidget::from(hwnd);
    if (!w)
        return RECT{0, 0, 0, 0};
    // pos() of a top-level window is in the same terms as the move() in setWindowPos, so a
    // position read here can be set again; a child's place has to be mapped to the screen.
    const QPoint tl = w->isWindow() ? w->pos() : w->mapToGlobal(QPoint(0, 0));
    return RECT{tl.x(), tl.y(), tl.x() + w->width(), tl.y() + w->height()};
}

POINT clientToScreen(HWND hwnd, POINT p)
{
    WinWidget* w = WinWidget::from(hwnd);
    if (!w)
        return p;
    const QPoint q = w->mapToGlobal(QPoint(p.x, p.y));
    return POINT{q.x(), q.y()};
}

POINT screenToClient(HWND hwnd, POINT p)
{
    WinWidget* w = WinWidget::from(hwnd);
    if (!w)
        return p;
    const QPoint q = w->mapFromGlobal(QPoint(p.x, p.y));
    return POINT{q.x(), q.y()};
}

void setWindowPos(HWND hwnd, int x, int y, int width, int height, unsigned flags)
{
    WinWidget* w = WinWidget::from(hwnd);
    if (!w)
        return;
    // A negative width or height leaves the size as it is, as SWP_NOSIZE does.
    if (!(flags & SWP_NOSIZE) && width >= 0 && height >= 0)
        w->resize(width, height);
    if (!(flags & SWP_NOMOVE))
        w->move(x, y);
    if (flags & (SWP_TOPMOST | SWP_NOTOPMOST)) {
        // Qt hides a window when its flags change, so a visible one has to be shown again. If both
        // flags are given, SWP_TOPMOST wins.
        const bool visible = w->isVisible();
        w->setWindowFlag(Qt::WindowStaysOnTopHint, (flags & SWP_TOPMOST) != 0);
        if (visible)
            w->show();
    }
    if (flags & SWP_BOTTOM)
        w->lower();
    if (flags & SWP_SHOWWINDOW)
        w->show();
    if (flags & SWP_HIDEWINDOW)
        w->hide();
}

void showWindow(HWND hwnd, bool show)
{
    WinWidget* w = WinWidget::from(hwnd);
    if (!w)
        return;
    w->setVisible(show);
    // Only a visible window can hold the mouse: a capture taken before the showing takes
    // effect now.
    if (show && captureWindow == w && QWidget::mouseGrabber() != w)
        w->grabMouse();
}

bool isVisible(HWND hwnd)
{
    WinWidget* w = WinWidget::from(hwnd);
    return w && w->isVisible();
}

void invalidate(HWND hwnd)
{
    if (WinWidget* w = WinWidget::from(hwnd))
        w->update();
}

void setFocus(HWND hwnd)
{
    if (WinWidget* w = WinWidget::from(hwnd))
        (w->inner ? w->inner : w)->setFocus();
}

HWND setCapture(HWND hwnd)
{
    const HWND previous = getCapture();
    WinWidget* w = WinWidget::from(hwnd);
    if (!w || !guiThread())
        return previous;
    // Qt's grab is given up by the old window before the new one takes it, and only if the old one
    // really holds it.
    if (captureWindow && captureWindow != w && QWidget::mouseGrabber() == captureWindow)
        captureWindow->releaseMouse();
    captureWindow = w;
    // A hidden window is only recorded as the capture; showWindow makes the grab when it appears.
    if (w->isVisible())
        w->grabMouse();
    return previous;
}

bool releaseCapture()
{
    if (!guiThread())
        return false;
    if (captureWindow && QWidget::mouseGrabber() == captureWindow)
        captureWindow->releaseMouse();
    captureWindow = nullptr;
    return true;
}

HWND getCapture()
{
    if (!guiThread())
        return nullptr;
    // A window destroyed but not yet deleted no longer counts as holding the capture.
    WinWidget* w = captureWindow;
    return w && !w->destroyed ? w->handle() : nullptr;
}

HWND windowFromPoint(POINT screen)
{
    if (!guiThread())
        return nullptr;
    // Null when the point is over no widget of this program, or over one that belongs to no
    // library window.
    WinWidget* w = windowOf(QApplication::widgetAt(screen.x, screen.y));
    return w ? w->handle() : nullptr;
}

void enableWindow(HWND hwnd, bool enable)
{
    if (WinWidget* w = WinWidget::from(hwnd))
        w->setEnabled(enable);
}

bool isEnabled(HWND hwnd)
{
    WinWidget* w = WinWidget::from(hwnd);
    return w && w->isEnabled();
}

bool setTimer(HWND hwnd, uintptr_t id, int ms)
{
    WinWidget* w = WinWidget::from(hwnd);
    if (!w || !guiThread())
        return false;
    // The reference leads into the window's table, so a new timer is stored there at once. A known
    // id keeps its timer and start() below restarts it with the new interval; the slot is
    // connected only once.
    QTimer*& timer = w->timers[id];
    if (!timer) {
        timer = new QTimer(w);
        QObject::connect(timer, &QTimer::timeout, w, [w, id] {
            if (!w->destroyed)
                dispatch(w, WM_TIMER, id, 0);
        });
    }
    // The timer repeats until it is killed. Zero or a negative interval makes it fire whenever the
    // event loop has nothing else waiting.
    timer->start(std::max(ms, 0));
    return true;
}

bool killTimer(HWND hwnd, uintptr_t id)
{
    WinWidget* w = WinWidget::from(hwnd);
    if (!w)
        return false;
    const auto it = w->timers.find(id);
    if (it == w->timers.end())
        return false;
    it->second->stop();
    it->second->deleteLater();  // it may be the timer whose tick is being handled
    w->timers.erase(it);
    return true;
}

bool hasTimer(HWND hwnd, uintptr_t id)
{
    WinWidget* w = WinWidget::from(hwnd);
    // The count is tested first because indexing the table would add an empty entry for an unknown
    // id.
    return w && w->timers.count(id) && w->timers[id]->isActive();
}

void beep()
{
    // Counted even where no sound can be made, so beepCount does not depend on a GUI.
    ++beeps;
    if (guiThread())
        QApplication::beep();
}

int beepCount()
{
    return beeps.load();
}

// ---- brushes, fonts, bitmaps ----

namespace {

struct Brush {
    COLORREF colour;
};

} // namespace

HBRUSH createSolidBrush(COLORREF colour)
{
    // The handle points to a new Brush, which whoever holds it releases with deleteBrush.
    return reinterpret_cast<HBRUSH>(new Brush{colour});
}

HBRUSH stockLightGrayBrush()
{
    static Brush grey{RGB(192, 192, 192)};
    return reinterpret_cast<HBRUSH>(&grey);
}

HBRUSH sysColorBrush(int colorIndex)
{
    // Shared for the whole run and not to be deleted, which deleteBrush sees to; an index other
    // than these two gives null.
    static Brush window{RGB(255, 255, 255)};
    static Brush buttonFace{RGB(240, 240, 240)};
    switch (colorIndex) {
    case COLOR_WINDOW: return reinterpret_cast<HBRUSH>(&window);
    case COLOR_BTNFACE: return reinterpret_cast<HBRUSH>(&buttonFace);
    default: return nullptr;
    }
}

COLORREF brushColour(HBRUSH brush)
{
    // A null brush reads as white, the same colour a window without a class brush is filled with.
    return brush ? reinterpret_cast<Brush*>(brush)->colour : RGB(255, 255, 255);
}

void deleteBrush(HBRUSH brush)
{
    if (brush && brush != stockLightGrayBrush() && brush != sysColorBrush(COLOR_WINDOW) &&
        brush != sysColorBrush(COLOR_BTNFACE))
        delete reinterpret_cast<Brush*>(brush);
}

HFONT createFont(const FontSpec& spec)
{
    // The handle owns a copy of the spec, so the caller's may change or go; deleteFont releases
    // it.
    return reinterpret_cast<HFONT>(new FontSpec(spec));
}

const FontSpec* fontSpec(HFONT font)
{
    return reinterpret_cast<const FontSpec*>(font);
}

void deleteFont(HFONT font)
{
    delete reinterpret_cast<FontSpec*>(font);
}

HBITMAP createBitmap(int width, int height, COLORREF fill)
{
    // The upper bound keeps the memory in hand: 16384 by 16384 pixels at 4 bytes each is already 1
    // GiB.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return nullptr;
    auto* image = new QImage(width, height, QImage::Format_RGB32);
    image->fill(toQColor(fill));
    return reinterpret_cast<HBITMAP>(image);
}

HBITMAP placeholderBitmap(int width, int height, const char* label, bool pressed)
{
    HBITMAP b = createBitmap(width, height, pressed ? RGB(200, 200, 200) : RGB(235, 235, 235));
    if (!b)
        return nullptr;
    QPainter p(reinterpret_cast<QImage*>(b));
    const QColor light(255, 255, 255), dark = pressed ? QColor(80, 80, 80) : QColor(0, 0, 0);
    // Light at the top and left and dark at the bottom and right look raised; pressed swaps the
    // two and looks sunk.
    p.setPen(pressed ? dark : light);
    p.drawLine(0, 0, width - 1, 0);
    p.drawLine(0, 0, 0, height - 1);
    p.setPen(pressed ? light : dark);
    p.drawLine(width - 1, 0, width - 1, height - 1);
    p.drawLine(0, height - 1, width - 1, height - 1);
    // Text needs the fonts of a GUI application; without one the frame alone stands.
    if (label && *label && width > 4 && height > 4 && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QFont f = p.font();
        // Half the height, kept between 6 and 12 pixels: a height of 16 gives 8, and one of 40
        // gives 12.
        f.setPixelSize(std::clamp(height / 2, 6, 12));
        p.setFont(f);
        p.setPen(QColor(0, 0, 0));
        p.drawText(QRect(2, 1, width - 4, height - 2), Qt::AlignLeft | Qt::AlignVCenter, toQt(label));
    }
    return b;
}

bool bitmapSize(HBITMAP bitmap, int& width, int& height)
{
    if (!bitmap)
        return false;
    auto* image = reinterpret_cast<QImage*>(bitmap);
    width = image->width();
    height = image->height();
    return true;
}

COLORREF getPixel(HBITMAP bitmap, int x, int y)
{
    auto* image = reinterpret_cast<QImage*>(bitmap);
    // Returned for a missing bitmap or a point outside it; a colour made with RGB has its top byte
    // zero, so the two cannot be confused.
    if (!image || !image->valid(x, y))
        return 0xFFFFFFFF;
    return fromQColor(image->pixelColor(x, y));
}

void setPixel(HBITMAP bitmap, int x, int y, COLORREF colour)
{
    auto* image = reinterpret_cast<QImage*>(bitmap);
    if (image && image->valid(x, y))
        image->setPixelColor(x, y, toQColor(colour));
}

void deleteBitmap(HBITMAP bitmap)
{
    delete reinterpret_cast<QImage*>(bitmap);
}

// ---- image lists ----

namespace {

struct ImageList {
    int cx = 0, cy = 0;
    std::vector<QImage> images;
};
std::mutex imageListMutex;
std::set<const void*> liveImageLists;  // guarded by imageListMutex; a list is used by one thread

// Looks the handle up before using it, so one already destroyed gives null. The lock covers only
// the lookup, not the later use of the list.
ImageList* imageListOf(HIMAGELIST list)
{
    std::lock_guard lock(imageListMutex);
    return list && liveImageLists.count(list) ? reinterpret_cast<ImageList*>(list) : nullptr;
}

} // namespace

HIMAGELIST imageListCreate(int cx, int cy, unsigned, int, int)
{
    if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096)
        return nullptr;
    auto* list = new ImageList{cx, cy, {}};
    std::lock_guard lock(imageListMutex);
    liveImageLists.insert(list);
    return reinterpret_cast<HIMAGELIST>(list);
}

int imageListAdd(HIMAGELIST handle, HBITMAP image, HBITMAP)
{
    ImageList* list = imageListOf(handle);
    const auto* source = reinterpret_cast<const QImage*>(image);
    if (!list || !source || source->isNull())
        return -1;
    const int first = static_cast<int>(list->images.size());
    // A wide bitmap is cut into as many whole tiles as fit: with tiles 16 wide, a strip of 50
    // gives 3 and the last 2 pixels are left out. One narrower than a tile counts as a single
    // image.
    const int n = std::max(1, source->width() / list->cx);
    for (int i = 0; i < n; ++i) {
        const QImage tile = source->width() >= list->cx ? source->copy(i * list->cx, 0, list->cx, source->height())
                                                         : *source;
        // Each tile is stretched to the list's exact size without keeping its proportions.
        list->images.push_back(tile.scaled(list->cx, list->cy));
    }
    // The index of the first image added; the others follow it in order.
    return first;
}

int imageListCount(HIMAGELIST handle)
{
    const ImageList* list = imageListOf(handle);
    return list ? static_cast<int>(list->images.size()) : 0;
}

bool imageListDestroy(HIMAGELIST handle)
{
    ImageList* list = imageListOf(handle);
    if (!list)
        return false;
    {
        std::lock_guard lock(imageListMutex);
        // Taken off the register before it is deleted, so a second call with the same handle finds
        // nothing and returns false.
        liveImageLists.erase(list);
    }
    delete list;
    return true;
}

std::vector<QImage> imageListImages(HIMAGELIST handle)
{
    const ImageList* list = imageListOf(handle);
    return list ? list->images : std::vector<QImage>{};
}

// ---- cursors ----

namespace {

struct CursorEntry {
    const char* name;
    Qt::CursorShape shape;
};
const CursorEntry cursorTable[] = {{"kvrCurZoomWin", Qt::CrossCursor},
                                   {"kvrCurCustom", Qt::PointingHandCursor},
                                   {"kvrCurPan", Qt::SizeAllCursor},
                                   {"kvrCurBox", Qt::OpenHandCursor},
                                   {"arrow", Qt::ArrowCursor}};
constexpr int cursorCount = int(sizeof cursorTable / sizeof cursorTable[0]);
// One byte per table entry, whose address serves as the cursor's handle; its position in the array
// leads back to the name and shape.
char cursorAnchors[cursorCount];

int cursorIndex(HCURSOR cursor)
{
    for (int i = 0; i < cursorCount; ++i)
        if (cursor == reinterpret_cast<HCURSOR>(&cursorAnchors[i]))
            return i;
    return -1;
}

} // namespace

HCURSOR loadCursor(const char* name)
{
    // Compared without regard to case; an unknown name gives null.
    const std::string wanted = lower(name);
    for (int i = 0; i < cursorCount; ++i)
        if (wanted == lower(cursorTable[i].name))
            return reinterpret_cast<HCURSOR>(&cursorAnchors[i]);
    return nullptr;
}

HICON applicationIcon()
{
    static const char anchor = 0;
    return reinterpret_cast<HICON>(const_cast<char*>(&anchor));
}

int cursorShape(HCURSOR cursor)
{
    const int i = cursorIndex(cursor);
    return i < 0 ? -1 : int(cursorTable[i].shape);
}

void setCursor(HWND hwnd, HCURSOR cursor)
{
    WinWidget* w = WinWidget::from(hwnd);
    if (!w)
        return;
    const int i = cursorIndex(cursor);
    if (i < 0)
        w->unsetCursor();
    else
        w->setCursor(cursorTable[i].shape);
}

KVR& kernel()
{
    // Made at the first call, which also loads the bitmaps, and destroyed at the end of the
    // program.
    static KVR instance;
    return instance;
}

} // namespace kvr

// ---- KVR ----

KVR::KVR() : CObj(25030100)
{
    SetDllIst(kvr::libraryModule(), "kvrIcon");
}

KVR::~KVR()
{
    for (HBITMAP& b : toolBitmaps_) {
        kvr::deleteBitmap(b);
        b = nullptr;
    }
}

CWin& KVR::Desktop()
{
    if (!desktop_) {
        desktop_ = std::make_unique<CWin>();
        desktop_->AttachHandle(kvr::desktopHandle());
    }
    // Renewed at each call, since Start may have given the kernel another instance after the
    // desktop object was made.
    desktop_->SetInstance(GetInstance());
    return *desktop_;
}

HCURSOR KVR::GetCursor(int i) const
{
    static const char* const names[4] = {"kvrCurZoomWin", "kvrCurCustom", "kvrCurPan", "kvrCurBox"};
    return i >= 0 && i < 4 ? kvr::loadCursor(names[i]) : nullptr;
}

void KVR::SetDllIst(HINSTANCE library, const char*)
{
    resourceInstance_ = library;
    static const char* const names[10] = {"kvrBtmpPanOn", "kvrBtmpPanOff", "kvrBtmpZoomPlusOn",
                                          "kvrBtmpZoomPlusOff", "kvrBtmpZoomMinusOn", "kvrBtmpZoomMinusOff",
                                          "kvrBtmpZoomWinOn", "kvrBtmpZoomWinOff", "kvrBtmpZoomCustomOn",
                                          "kvrBtmpZoomCustomOff"};
    // Each tool has two neighbouring entries, on and then off: 4 is the zoom-minus bitmap when on
    // and 5 the same when off, so the order of the names matters.
    for (int i = 0; i < 10; ++i)
        toolBitmaps_[i] = kvr::loadBitmap(names[i]);
    extraBitmap_ = kvr::loadBitmap("kvr32Bitmpap");
}

int KVR::RegisterDefaultClasses(HINSTANCE instance, HICON icon)
{
    int result = 0;
    // The result is a set of bits, 1 for the dialog class and 2 for the base class, so 3 means
    // that both were registered now. A repeated start for the same instance gives 0, because
    // Register refuses a name it already has.
    if (RegisterNewDialogClass(instance, "KVRDIALOG", nullptr, CS_HREDRAW | CS_VREDRAW))
        result |= 1;
    if (RegisterNewClass(instance, nullptr, "KVRBASECLS", nullptr, CS_HREDRAW | CS_VREDRAW, nullptr, icon))
        result |= 2;
    return result;
}

int KVR::StartDefaultKernel(HINSTANCE instance)
{
    instance_ = instance;
    kvr::setKernelModule(instance, kvr::fromQt(QDir::currentPath()));
    return RegisterDefaultClasses(instance, nullptr);
}

int KVR::Start(HINSTANCE instance, const char* iconName)
{
    instance_ = instance;
    resourceInstance_ = instance;
    kvr::setKernelModule(instance, kvr::fromQt(QDir::currentPath()));
    // The icon of that name would come from the caller's module resources, which this
    // platform does not carry: the base class gets the application icon, as it does for a
    // name the resources lack. The bitmaps and cursors are the library's built-in ones.
    (void)iconName;
    return RegisterDefaultClasses(instance, nullptr);
}

ATOM KVR::Register(HINSTANCE instance, ClassInfo info, const char* namelessText)
{
    if (info.name.empty()) {
        kvr::showMessage(kvr::MessagePlain, "", namelessText);  // a plain box, without caption
        return 0;
    }
    // Classes are kept per instance and without regard to case: instance 16 with "KVRBASECLS" has
    // the key "16/kvrbasecls", and a null instance has the prefix "0/".
    const std::string key =
        std::to_string(reinterpret_cast<uintptr_t>(instance)) + "/" + kvr::lower(info.name.c_str());
    std::lock_guard lock(classMutex_);
    // The first registration stands; a second under the same key changes nothing and returns 0.
    if (classes_.count(key))
        return 0;
    info.atom = nextAtom_++;
    classes_[key] = info;
    return info.atom;
}

ATOM KVR::RegisterNewClass(HINSTANCE instance, const char* menuName, const char* className,
                           HBRUSH background, unsigned style, HCURSOR cursor, HICON icon)
{
    ClassInfo info;
    info.name = className ? className : "";
    info.menuName = menuName ? menuName : "";
    // A class given no brush, cursor or icon gets the window colour, the arrow and the
    // application icon.
    info.background = background ? background : kvr::sysColorBrush(COLOR_WINDOW);
    info.style = style;
    info.cursor = cursor ? cursor : kvr::loadCursor("arrow");
    info.icon = icon ? icon : kvr::applicationIcon();
    return Register(instance, info, "KVR::RegisterNewClass() - Tentativo di registrare una classe senza nome");
}

ATOM KVR::RegisterNewDialogClass(HINSTANCE instance, const char* className, HBRUSH background, unsigned style)
{
    ClassInfo info;
    info.name = className ? className : "";
    // Kept as given: unlike RegisterNewClass, a null brush here is not replaced with the window
    // colour.
    info.background = background;
    info.style = style;
    info.dialogClass = true;
    return Register(instance, info, "KVR::RegisterNewDialogClass() - Tentativo di registrare una classe senza nome");
}

bool KVR::GetClassInfo(HINSTANCE instance, const char* className, ClassInfo& info) const
{
    if (!className)
        return false;
    std::lock_guard lock(classMutex_);
    // A class registered without an instance serves every instance of the process.
    for (const std::string& key : {std::to_string(reinterpret_cast<uintptr_t>(instance)) + "/" + kvr::lower(className),
                                   "0/" + kvr::lower(className)}) {
        auto it = classes_.find(key);
        if (it != classes_.end()) {
            info = it->second;
            return true;
        }
    }
    return false;
}

int KVR::MessageLoop()
{
    if (!kvr::guiThread("KVR::MessageLoop()"))
        return 0;
    QEventLoop loop;
    kvr::ActiveRun run;
    // As it is not modal and has no window, destroying windows does not end it; postQuit does, and
    // supplies the code returned.
    run.modal = false;
    run.loop = &loop;
    kvr::activeRuns.push_back(&run);
    loop.exec();
    kvr::activeRuns.erase(std::find(kvr::activeRuns.begin(), kvr::activeRuns.end(), &run));
    return run.quitCode;
}

int KVR::AcceleratorLoop(CWin*, const char* acceleratorName)
{
    // Accelerator tables would be resources of the kernel's module; the modules of this
    // platform carry none, so the table is never found: its box, then the loop without
    // accelerators.
    CObj::ShowError(CString("Risorsa Accellerator: <%s> non trovata!", acceleratorName ? acceleratorName : ""));
    return MessageLoop();
}

int KVR::ProcessMessages()
{
    if (kvr::guiThread())
        kvr::processPending();
    return 1;
}

int KVR::ShowInfo(CString text, CString)
{
    if (!kvr::guiThread("KVR::ShowInfo()"))
        return 1;
    // One window is shared by all calls: it is made when there is none or the old one is gone, and
    // otherwise only its text changes.
    if (!kvr::isWindow(info_)) {
        // The shared window goes when the application quits.
        static bool cleanupConnected = false;
        // The flag keeps a window that is made again from connecting a second time.
        if (!cleanupConnected) {
            cleanupConnected = true;
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { kvr::kernel().HideInfo(); });
        }
        kvr::CreateSpec spec;
        spec.exStyle = WS_EX_TOPMOST;
        spec.className = "EDIT";
        spec.title = text.c_str();
        spec.style = WS_VISIBLE | WS_DLGFRAME;
        spec.width = 300;
        spec.height = 100;
        spec.instance = GetInstance();
        // A plain control without an object: its messages go straight to controlProc.
        spec.route = kvr::Route::Control;
        info_ = kvr::createWindow(spec);
    } else {
        kvr::setWindowText(info_, "");
        kvr::setWindowText(info_, text.c_str());
    }
    return 1;
}

int KVR::HideInfo()
{
    if (info_)
        kvr::destroyWindow(info_);
    info_ = nullptr;
    return 1;
}

void KVR::Pause()
{
    std::lock_guard lock(pauseMutex_);
    paused_ = true;
}

void KVR::Resume()
{
    {
        std::lock_guard lock(pauseMutex_);
        // Changed under the mutex so that a waiter between its test and its sleep cannot miss the
        // change; the wake-up follows after the lock is released.
        paused_ = false;
    }
    pauseChanged_.notify_all();
}

void KVR::WaitWhilePaused()
{
    // A test without the lock keeps the usual case cheap, as this runs for each message
    // dispatched.
    if (!paused_.load())
        return;
    // Waits stand idle until their event wakes them, never sleeping in steps.
    // The procedure waits on the flag's change and goes on as soon as Resume clears it,
    // where a sleep of one second between tests would hold it up to a second longer.
    std::unique_lock lock(pauseMutex_);
    // The condition is tested again after each wake-up, so a spurious one does not let the message
    // through. A thread waiting here handles no messages, so Resume has to come from another
    // thread.
    pauseChanged_.wait(lock, [this] { return !paused_.load(); });
}

COLORREF KVR::GetIndexColor(int index)
{
    static const COLORREF table[16] = {
        RGB(0, 0, 0),       RGB(0, 0, 255),     RGB(0, 128, 0),     RGB(0, 255, 255),
        RGB(255, 0, 0),     RGB(128, 0, 255),   RGB(128, 64, 0),    RGB(192, 192, 192),
        RGB(128, 128, 128), RGB(0, 128, 255),   RGB(0, 255, 128),   RGB(128, 255, 255),
        RGB(125, 125, 125), RGB(255, 128, 192), RGB(255, 255, 0),   RGB(255, 255, 255)};
    // Index 0, a negative index and one above 15 all give black.
    return index >= 1 && index <= 15 ? table[index] : RGB(0, 0, 0);
}

void KVR::Reset()
{
    // Comes before the lock: destroying the window runs message handling, which may look up a
    // class and need the same mutex.
    HideInfo();
    instance_ = nullptr;
    kvr::setKernelModule(nullptr, CString());
    std::lock_guard lock(classMutex_);
    // Classes registered without an instance stay, as they do for the process.
    for (auto it = classes_.begin(); it != classes_.end();)
        it = it->first.rfind("0/", 0) == 0 ? std::next(it) : classes_.erase(it);
}
