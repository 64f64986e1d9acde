#pragma once
// Inside the window layer: the widget that is a window of the library, the adapter from
// Qt events to window messages, the drawing record behind a device context, and the
// modal loop shared by windows and dialogs. Not for use outside vuvived/windows.

#include "windows/kernel.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CWin;
class QEventLoop;
class QScrollBar;
class QTimer;

namespace kvr {

// Library text for Qt: UTF-8, or Windows-1252 bytes when it is not valid UTF-8 (then
// *singleByte is set).
QString toQt(const char* text, bool* singleByte = nullptr);
// Qt text as the library's bytes: UTF-8, or Windows-1252 when singleByte (a character the
// code page lacks becomes '?').
QByteArray libraryBytes(const QString& text, bool singleByte);
CString fromQt(const QString& text, bool singleByte = false);
// Qt text as Windows-1252 bytes, the encoding of every text a control gives back (a
// character the code page lacks becomes '?').
QByteArray windows1252Bytes(const QString& text);
// One Windows-1252 byte as a character, and back (-1: the code page lacks it).
QChar fromWindows1252(unsigned char c);
int toWindows1252(QChar c);

// The text last given to a window or control, kept so that its text is given back in the
// library's bytes: a Windows-1252 (or ASCII) text that nobody changed, byte for byte; any
// other text in Windows-1252, with CR LF line ends when it had them. A Windows edit
// control hands back the bytes it was given; Qt's controls hold characters, and reading
// them back as UTF-8 would turn an accented Windows-1252 text that nobody touched into
// another one.
struct GivenText {
    QByteArray bytes;
    QString shown;  // what the control showed once it had the text
    bool singleByte = false;
    bool crlf = false;
    void Take(const char* text);
    QByteArray Back(const QString& now) const;
};
inline QColor toQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF fromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }
// The font a font record stands for, on the base of another.
QFont toQFont(const FontSpec& spec, QFont base);

// Which procedure a window's messages go through.
enum class Route { Window, Dialog, Subclass, Control };
// The kind of a standard control.
enum class Ctl { None, Static, Edit, Button, CheckBox, Radio, GroupBox, ComboBox, ListBox, OwnerDraw, RichEdit,
                 TrackBar, TreeView, ToolBar };

// What a device context handle stands for: a painter (of a window being painted, or of
// a memory bitmap) and the drawing state kept with it.
struct DrawContext {
    QPainter* painter = nullptr;
    QImage* image = nullptr;  // the memory bitmap drawn on, when any
    QWidget* widget = nullptr;
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF textColor = RGB(0, 0, 0);
    bool bkColorSet = false;
    bool textColorSet = false;
    POINT pos{0, 0};
    bool alignBottom = false;
    HDC handle() { return reinterpret_cast<HDC>(this); }
};
inline DrawContext* drawContext(HDC hdc) { return reinterpret_cast<DrawContext*>(hdc); }

// Everything a window is created with.
struct CreateSpec {
    unsigned long exStyle = 0;
    std::string className;
    std::string title;
    unsigned long style = 0;
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, width = CW_USEDEFAULT, height = CW_USEDEFAULT;
    HWND parent = nullptr;
    int id = 0;
    HINSTANCE instance = nullptr;
    CWin* object = nullptr;
    Route route = Route::Window;
    Ctl ctl = Ctl::None;  // for the standard classes, found from the class name when None
    int pointSize = 0;    // the font of a dialog and its controls; 0 the default
    bool notifyChange = false;  // a one-line edit reports the user's changes (EN_CHANGE)
};

class WinWidget : public QWidget {
public:
    WinWidget(QWidget* parent, Qt::WindowFlags flags);
    ~WinWidget() override;

    // The live window behind a handle; null when there is none.
    static WinWidget* from(HWND hwnd);
    HWND handle() { return reinterpret_cast<HWND>(this); }

    CWin* object = nullptr;
    Route route = Route::Window;
    Ctl ctl = Ctl::None;
    int id = 0;
    unsigned long style = 0;
    unsigned long exStyle = 0;
    std::string className;
    QWidget* inner = nullptr;     // the Qt control of a standard control
    QScrollBar* vbar = nullptr;   // the vertical scroll bar of a window with WS_VSCROLL
    bool destroyed = false;
    bool programmatic = false;    // a change made by a message, not by the user
    bool pressed = false;         // an owner-drawn button held down
    bool focused = false;         // the window or its control has the keyboard focus
    unsigned endMessage = 0;      // the message that ends a modal run of this window
    DrawContext* paintContext = nullptr;  // while WM_PAINT is handled
    std::map<uintptr_t, QTimer*> timers;  // setTimer's, children of this widget
    HIMAGELIST imageList = nullptr;  // a tree view's list as given (its images copied below)
    std::vector<QPixmap> images;
    GivenText given;              // the text of the window or control, as last set

    // Sends WM_COMMAND with the notification code to the parent window.
    void notifyParent(unsigned code);
    // F1: WM_HELP to the dialog this window belongs to, naming its control; false when it
    // belongs to no dialog.
    bool sendHelp();
    // The focus came to this window or its control (receiver), or left it.
    void focusChanged(bool gained, QWidget* receiver);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // An edit's upper-case, lower-case and digits-only styles on a typed key; true when the
    // key was taken (changed or refused).
    bool restyleTypedKey(const QKeyEvent* e);
    void applyControlColours();
    void paintOwnerDrawn();
};

// Creates the window; null when the class is not registered or another failure.
HWND createWindow(const CreateSpec& spec);
// The window procedure of the window's route (the adapter ends here).
LRESULT dispatch(WinWidget* w, unsigned msg, WPARAM wParam, LPARAM lParam);
// The default processing of windows, dialogs and standard controls.
LRESULT defWindowProc(WinWidget* w, unsigned msg, WPARAM wParam, LPARAM lParam);
LRESULT controlProc(WinWidget* w, unsigned msg, WPARAM wParam, LPARAM lParam);
// The procedure of subclassed controls (defined with CSubclassWin).
LRESULT subclassProc(WinWidget* w, unsigned msg, WPARAM wParam, LPARAM lParam);
// The tool bar control ("ToolbarWindow32"): its Qt widget, and its messages.
QWidget* createToolBar(WinWidget* w);
LRESULT toolBarProc(WinWidget* w, unsigned msg, WPARAM wParam, LPARAM lParam);
// The images of an image list (null or empty: none).
std::vector<QImage> imageListImages(HIMAGELIST list);

// The window of the library a message of the thread's queue is for: a posted message, the
// user's input, or a tick of a timer set on the window; null for any other event (paints
// among them) and for an object that is no window of the library.
WinWidget* queuedMessageWindow(QObject* o, QEvent* e);

// A modal run: a loop on the thread's events that blocks input to the owner's family.
struct ModalSpec {
    HWND own = nullptr;
    HWND owner = nullptr;
    std::vector<HWND> blocked;     // further windows whose input is refused
    // Whether the children of the blocked windows are refused too (a dialog's run), or only
    // the windows themselves (a window's run: the parent's siblings keep working).
    bool blockedChildren = true;
    bool holdOwnerPaint = false;   // owner's paint held back during the run
    std::function<bool()> holdPaint;  // owner's paint held back while it answers true
    // A first look at each key press for a window of the library while this run is the
    // innermost; true consumes it. The Qt event loop stands in for the thread's message
    // queue, and of its events the key presses are those the hook is given as messages.
    std::function<bool(const MSG&)> preTranslate;
};
// Runs until the own window receives its end message (the result: its lParam) or is
// destroyed (the result 0).
LRESULT runModal(const ModalSpec& spec);
// The same on a loop that the caller may also end (quit).
LRESULT runModalWith(const ModalSpec& spec, QEventLoop& loop);
// Number of modal runs active on this thread.
int modalDepth();

} // namespace kvr
