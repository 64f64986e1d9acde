#pragma once
// The window kernel of the plate library: the one KVR object, its class registry, the
// colour index, the message loops, the information window and the pause flag; and the
// window functions every window class of the library uses (send, post, destroy, find a
// control, read a rectangle), over Qt widgets.
//
// Threads: windows exist on the GUI thread only (the thread of the QApplication). A call
// that would create a window on another thread, or without a QApplication, gets an error
// message and a failure result. Posting a message is allowed from any thread; it is
// dropped when the window is gone.
//
// The global kernel object is reached through kvr::kernel(); it is built on first use
// and creates no widget until a window is asked for.

#include "framework/cstring.h"
#include "framework/obj.h"
#include "windows/winapi.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class CWin;

class KVR : public CObj {
public:
    KVR();
    KVR(const KVR&) = delete;
    KVR& operator=(const KVR&) = delete;
    ~KVR() override;

    // The library's own resources: the tool bitmaps are loaded from them (windows/bitmaps).
    void SetDllIst(HINSTANCE library, const char* iconName);
    // Kernel instance = instance; the classes "KVRDIALOG" (bit 0) and "KVRBASECLS" (bit 1)
    // registered under it: 3 both, 2 only the base class, 1 only the dialog class, 0 none.
    // The folder current now becomes the folder of the kernel's files.
    int StartDefaultKernel(HINSTANCE instance);
    // The same, with the resources in the caller's module.
    int Start(HINSTANCE instance, const char* iconName);
    // 0 for a class without a name (after a box) or one already registered there.
    ATOM RegisterNewClass(HINSTANCE instance, const char* menuName, const char* className,
                          HBRUSH background, unsigned style, HCURSOR cursor, HICON icon);
    ATOM RegisterNewDialogClass(HINSTANCE instance, const char* className, HBRUSH background,
                                unsigned style);
    // The registration of a class, when there is one.
    struct ClassInfo {
        std::string name;
        std::string menuName;
        HBRUSH background = nullptr;
        unsigned style = 0;
        HCURSOR cursor = nullptr;
        HICON icon = nullptr;
        bool dialogClass = false;
        ATOM atom = 0;
    };
    bool GetClassInfo(HINSTANCE instance, const char* className, ClassInfo& info) const;

    // Runs until PostQuit; its code. Blocks on events.
    int MessageLoop();
    // The same; the accelerator table is looked for and, when missing, reported.
    int AcceleratorLoop(CWin* window, const char* acceleratorName);
    // Dispatches what is already waiting and returns 1.
    int ProcessMessages();

    int ShowInfo(CString text, CString caption = CString("Info"));
    int HideInfo();
    HWND GetInfoWindow() const { return info_; }

    // The pause flag stalls every window procedure until it is cleared.
    void Pause();
    bool IsPaused() const { return paused_.load(); }
    void Resume();
    // Waits while the flag is set (called at the start of every window procedure).
    void WaitWhilePaused();

    static COLORREF GetIndexColor(int index);

    HINSTANCE GetInstance() const { return instance_.load(); }
    HINSTANCE GetResourceInstance() const { return resourceInstance_.load(); }
    // The object that stands for the desktop: the parent of top-level pop-ups.
    CWin& Desktop();
    // Bitmaps and cursors of the kernel (null when not in the resources).
    HBITMAP GetToolBitmap(int i) const { return i >= 0 && i < 10 ? toolBitmaps_[i] : nullptr; }
    HBITMAP GetExtraBitmap() const { return extraBitmap_; }
    // The four tool cursors: 0 zoom window, 1 custom zoom, 2 pan, 3 box (null beyond).
    HCURSOR GetCursor(int i) const;

    // Forgets the start, the classes and the information window (a fresh kernel).
    void Reset();

private:
    int RegisterDefaultClasses(HINSTANCE instance, HICON icon);
    ATOM Register(HINSTANCE instance, ClassInfo info, const char* namelessText);

    std::unique_ptr<CWin> desktop_;
    HBITMAP toolBitmaps_[10] = {};
    HBITMAP extraBitmap_ = nullptr;
    std::atomic<HINSTANCE> instance_{nullptr};
    std::atomic<HINSTANCE> resourceInstance_{nullptr};
    HWND info_ = nullptr;

    mutable std::mutex classMutex_;
    std::map<std::string, ClassInfo> classes_;  // key: instance and lower-case name
    ATOM nextAtom_ = 0xC000;

    std::atomic<bool> paused_{false};
    std::mutex pauseMutex_;
    std::condition_variable pauseChanged_;
};

namespace kvr {

// The kernel object of the library.
KVR& kernel();

// True on the thread of a QApplication; otherwise false, and when `what` is given an
// error message names the refused operation.
bool guiThread(const char* what = nullptr);

// ---- window functions ----
LRESULT sendMessage(HWND hwnd, unsigned msg, WPARAM wParam, LPARAM lParam);
// Queues the message for the window; false when it does not exist. Any thread.
bool postMessage(HWND hwnd, unsigned msg, WPARAM wParam, LPARAM lParam);
bool isWindow(HWND hwnd);
// Delivers WM_DESTROY to the window and its children and removes it.
bool destroyWindow(HWND hwnd);
HWND getParent(HWND hwnd);
// True when hwnd is child or a descendant of parent.
bool isChild(HWND parent, HWND hwnd);
HWND getDlgItem(HWND dialog, int id);
int getDlgCtrlID(HWND hwnd);
CString getClassName(HWND hwnd);
unsigned long getStyle(HWND hwnd);
void setWindowText(HWND hwnd, const char* text);
CString getWindowText(HWND hwnd);
// The client rectangle (0, 0, width, height) and the window rectangle on the screen.
RECT getClientRect(HWND hwnd);
RECT getWindowRect(HWND hwnd);
POINT clientToScreen(HWND hwnd, POINT p);
POINT screenToClient(HWND hwnd, POINT p);
// The desktop's rectangle (the primary screen; 1024 x 768 without one).
RECT desktopRect();
// Moves and sizes; negative width or height keep the size, flags as below.
enum : unsigned { SWP_NOSIZE = 1, SWP_NOMOVE = 2, SWP_NOZORDER = 4, SWP_SHOWWINDOW = 0x40,
                  SWP_HIDEWINDOW = 0x80, SWP_TOPMOST = 0x1000, SWP_NOTOPMOST = 0x2000,
                  SWP_BOTTOM = 0x4000 };
void setWindowPos(HWND hwnd, int x, int y, int width, int height, unsigned flags);
// The vertical scroll bar of a window created with WS_VSCROLL (nothing for another
// window): its range, its position, and what it shows now (false without one). A user's
// move reaches the window as WM_VSCROLL; the bar then shows the position the window sets.
void setScrollRange(HWND hwnd, int min, int max);
void setScrollPos(HWND hwnd, int pos);
bool getScrollInfo(HWND hwnd, int& min, int& max, int& pos);
// Acts on the window's scroll bar as the user does (WM_VSCROLL with the code and position).
void scrollBarAction(HWND hwnd, unsigned code, int position);
void showWindow(HWND hwnd, bool show);
bool isVisible(HWND hwnd);
void invalidate(HWND hwnd);
// The keyboard focus moves to the window (its control when it is a standard one). A window
// that gains the focus receives WM_SETFOCUS (wParam the window that lost it), one that loses
// it WM_KILLFOCUS (wParam the window that gains it, null when the focus leaves the
// program's windows); a subclassed edit control also tells its parent (WM_COMMAND with
// EN_SETFOCUS or EN_KILLFOCUS).
void setFocus(HWND hwnd);
// Mouse capture: every mouse message of the program's windows goes to the capturing window
// until it releases the capture or is destroyed. Returns the window that held it before.
HWND setCapture(HWND hwnd);
bool releaseCapture();
HWND getCapture();
// The deepest visible window of the library at a point on the screen, or null.
HWND windowFromPoint(POINT screen);
void enableWindow(HWND hwnd, bool enable);
bool isEnabled(HWND hwnd);

// A timer of the window: WM_TIMER (wParam the id) every ms milliseconds until killed or
// the window is destroyed; setting an id again restarts it. False for no window.
bool setTimer(HWND hwnd, uintptr_t id, int ms);
bool killTimer(HWND hwnd, uintptr_t id);
bool hasTimer(HWND hwnd, uintptr_t id);

// The simple beep of a refused click; counted so that tests can see it.
void beep();
int beepCount();

// Nested loops: ends the innermost running MessageLoop with the code (a quit posted
// inside the library never quits the host program); dropped during a modal run.
void postQuit(int code);

// Dispatches every message already waiting on this thread.
void processPending();

// ---- brushes, fonts, bitmaps ----
HBRUSH createSolidBrush(COLORREF colour);
// The stock light grey brush (never deleted).
HBRUSH stockLightGrayBrush();
// The brush of a system colour (COLOR_WINDOW, COLOR_BTNFACE), as a class background
// names one; never deleted. Null for another index.
HBRUSH sysColorBrush(int colorIndex);
COLORREF brushColour(HBRUSH brush);
void deleteBrush(HBRUSH brush);

struct FontSpec {
    std::string face;
    int height = 0;  // pixels; 0 the default
    int width = 0;
    bool bold = false, italic = false, underline = false, strikeOut = false, fixedPitch = false;
};
HFONT createFont(const FontSpec& spec);
const FontSpec* fontSpec(HFONT font);
void deleteFont(HFONT font);

HBITMAP createBitmap(int width, int height, COLORREF fill = RGB(255, 255, 255));
// A bitmap of the library's resources by name (letter case ignored, as for resource
// names); null for a name the library does not carry. The caller deletes it.
HBITMAP loadBitmap(const char* name);
// The bytes of that bitmap resource as a .bmp file; empty for a name not carried.
std::string bitmapResource(const char* name);
// What stands for an image the library does not carry: a framed light square (dark
// over light when pressed) with the label in its top-left corner.
HBITMAP placeholderBitmap(int width, int height, const char* label, bool pressed = false);
bool bitmapSize(HBITMAP bitmap, int& width, int& height);
COLORREF getPixel(HBITMAP bitmap, int x, int y);
void setPixel(HBITMAP bitmap, int x, int y, COLORREF colour);
void deleteBitmap(HBITMAP bitmap);

// ---- image lists ----
// A list of images of cx x cy pixels. Adding a bitmap wider than cx adds one image per cx
// columns (at least one, scaled when narrower); the index of the first, -1 on failure.
HIMAGELIST imageListCreate(int cx, int cy, unsigned flags, int initial, int grow);
int imageListAdd(HIMAGELIST list, HBITMAP image, HBITMAP mask);
int imageListCount(HIMAGELIST list);
bool imageListDestroy(HIMAGELIST list);

// ---- cursors ----
// The cursors are built in: "kvrCurZoomWin" a cross, "kvrCurCustom" a pointing hand,
// "kvrCurPan" the four-way arrows, "kvrCurBox" a hand for picking; "arrow" the arrow.
// Null for another name. Handles are never deleted.
HCURSOR loadCursor(const char* name);
// The application icon: what a class registered without an icon of its own shows.
HICON applicationIcon();
// The Qt cursor shape (Qt::CursorShape) of a handle; -1 for null or not a cursor.
int cursorShape(HCURSOR cursor);
// The cursor shown over the window (null: the arrow).
void setCursor(HWND hwnd, HCURSOR cursor);

} // namespace kvr
