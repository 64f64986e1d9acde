// The bitmap button of the tool windows and the tool tip all buttons share.
#include "graphics/toolparts.h"
#include "graphics/toolwin.h"
#include "windows/cdc.h"
#include "windows/winwidget.h"

#include <QCursor>

namespace {

// One tool tip for every button of the library: the pop-up, the ticks of the running
// timer and the button it runs on. The pop-up lives while buttons do, rather than from the
// library's loading to its unloading: a window of the toolkit cannot be made before the
// host has its application object and has started the kernel, which loading precedes.
struct SharedToolTip {
    std::unique_ptr<CLittleWin> popup;
    kvrtools::ToolTipTicker ticker;
    CButton* owner = nullptr;  // the button whose timer runs (and whose hover image is on)
    int buttons = 0;
};

SharedToolTip& shared()
{
    static SharedToolTip tip;
    return tip;
}

} // namespace

CButton::CButton()
{
    ClassIdentification(13040000);
    style_ = WS_CHILD | WS_VISIBLE;
    exStyle_ = WS_EX_TOOLWINDOW;
    SharedToolTip& tip = shared();
    if (tip.buttons++ == 0 && !tip.popup)
        tip.popup = std::make_unique<CLittleWin>();
}

CButton::~CButton()
{
    *alive_ = false;
    HideToolTip();
    // The window goes while this is still a button, so its WM_DESTROY reaches WndProc.
    if (!destroyed_ && kvr::guiThread() && kvr::WinWidget::from(hwnd_))
        kvr::destroyWindow(hwnd_);
    SharedToolTip& tip = shared();
    if (--tip.buttons == 0)
        tip.popup.reset();
}

CLittleWin* CButton::ToolTipPopup()
{
    return shared().popup.get();
}

bool CButton::ToolTipRunning()
{
    return shared().ticker.Running();
}

CButton* CButton::ToolTipButton()
{
    return shared().owner;
}

int CButton::Init(int command, HINSTANCE instance, CWin* parent, HBITMAP pressedImage, HBITMAP raised, int x, int y,
                  int mode, const char* tip)
{
    command_ = command;
    instance_ = instance;
    parent_ = parent;
    pressedBitmap_ = pressedImage;
    raisedBitmap_ = raised;
    hoverBitmap_ = nullptr;
    x_ = x;
    y_ = y;
    width_ = 100;
    height_ = 100;
    mode_ = mode;
    tip_ = tip ? tip : "";
    style_ = WS_CHILD | WS_VISIBLE;
    exStyle_ = WS_EX_TOOLWINDOW;
    if (parent && !parent->IsLive())
        return 0;  // created with the parent's window
    return Create();
}

int CButton::Init3(int command, CToolWin* parent, HBITMAP pressedImage, HBITMAP raised, HBITMAP hover, int x, int y,
                   int mode, const char* tip)
{
    const int created = Init(command, kvr::kernel().GetInstance(), parent, pressedImage, raised, x, y, mode, tip);
    hoverBitmap_ = hover;
    return created;
}

void CButton::SetExtra(int a, int b, int c, int d)
{
    extra_[0] = a;
    extra_[1] = b;
    extra_[2] = c;
    extra_[3] = d;
}

int CButton::Paint()
{
    CDc dc;
    if (dc.BeginPaint(hwnd_)) {
        HBITMAP image = pressed ? pressedBitmap_ : raisedBitmap_;
        if (!pressed && hoverShown_ && hoverBitmap_)
            image = hoverBitmap_;  // the mouse rests on it
        // The window takes the size of the pressed image (of the raised one without it).
        int w = 0, h = 0;
        if (kvr::bitmapSize(pressedBitmap_ ? pressedBitmap_ : raisedBitmap_, w, h)) {
            if (image)
                dc.DrawBitmapInRect(image, RECT{0, 0, w, h}, KVR_BMP_NATURAL | KVR_BMP_LEFT | KVR_BMP_TOP, 0);
            width_ = w;
            height_ = h;
            kvr::setWindowPos(hwnd_, 0, 0, w, h, kvr::SWP_NOMOVE | kvr::SWP_NOZORDER);
        }
        dc.EndPaint(hwnd_);
    }
    return 1;
}

int CButton::OnLButtonDown(uintptr_t, intptr_t)
{
    if (mode_ != 1) {
        pressed = 1;
        kvr::setCapture(hwnd_);  // the button holds the mouse until the release
    } else {
        pressed = pressed ? 0 : 1;
        if (parent_)
            kvr::postMessage(parent_->GetHWND(), KVR_MSG_BUTTON_CLICK, static_cast<WPARAM>(command_),
                             reinterpret_cast<LPARAM>(this));
    }
    Invalidate();
    return 1;
}

int CButton::OnLButtonUp(uintptr_t, intptr_t)
{
    if (mode_ == 1)
        return 1;
    // Reported wherever the cursor is now: the button held the mouse since the press.
    pressed = 0;
    kvr::releaseCapture();
    Invalidate();
    if (parent_)
        kvr::postMessage(parent_->GetHWND(), KVR_MSG_BUTTON_CLICK, static_cast<WPARAM>(command_),
                         reinterpret_cast<LPARAM>(this));
    return 1;
}

void CButton::StartToolTip(int x, int y)
{
    SharedToolTip& tip = shared();
    if (tip_.GetLength() == 0 || tip.ticker.Running() || !IsLive())
        return;
    if (!pressed && hoverBitmap_) {
        hoverShown_ = true;
        Invalidate();
    }
    tip.ticker.Start(x, y);
    tip.owner = this;
    kvr::setTimer(hwnd_, ToolTipTimer, ToolTipPeriodMs);
}

void CButton::ToolTipTick()
{
    SharedToolTip& tip = shared();
    if (tip.owner != this) {
        kvr::killTimer(hwnd_, ToolTipTimer);  // a tick left over: the tip is another button's
        return;
    }
    if (!IsLive()) {
        HideToolTip();
        return;
    }
    const QPoint cursor = QCursor::pos();
    const POINT p = kvr::screenToClient(hwnd_, POINT{cursor.x(), cursor.y()});
    const RECT r = kvr::getClientRect(hwnd_);
    if (tip.ticker.Tick(p.x, p.y, r.right - r.left, r.bottom - r.top)) {
        if (tip.popup)
            tip.popup->ShowAt(tip_.c_str(), cursor.x(), cursor.y());
    } else if (!tip.ticker.Running()) {
        HideToolTip();  // the mouse left the button
    }
}

void CButton::HideToolTip()
{
    SharedToolTip& tip = shared();
    if (tip.popup)
        tip.popup->Hide();
    tip.ticker.Hide();
    if (CButton* owner = tip.owner) {
        tip.owner = nullptr;
        kvr::killTimer(owner->hwnd_, ToolTipTimer);
        if (owner->hoverShown_) {
            owner->hoverShown_ = false;
            owner->Invalidate();  // the pressed or raised image again
        }
    }
}

int CButton::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    handlerResult_ = 1;
    if (CWin::WndProc(msg, wParam, lParam))
        return 1;
    last_ = LastMessage{msg, lParam, this};
    if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN)
        HideToolTip();
    if (notifyParent_ && parent_) {
        const std::shared_ptr<bool> alive = alive_;
        const int result = parent_->WndProc(KVR_MSG_BUTTON_MOUSE, wParam, reinterpret_cast<intptr_t>(&last_));
        if (!*alive)
            return 0;  // the parent's handler removed this button
        if (result) {
            handlerResult_ = result;
            return 1;
        }
    }
    switch (msg) {
    case WM_CREATE:
        // Mouse moves without a button pressed start the tool tip.
        if (auto* w = kvr::WinWidget::from(hwnd_))
            w->setMouseTracking(true);
        return 0;
    case WM_PAINT:
        return Paint();
    case WM_TIMER:
        if (wParam == ToolTipTimer)
            ToolTipTick();
        return 0;
    case WM_MOUSEMOVE:
        StartToolTip(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONDOWN:
        return OnLButtonDown(wParam, lParam);
    case WM_LBUTTONUP:
        HideToolTip();
        return OnLButtonUp(wParam, lParam);
    case WM_DESTROY:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        HideToolTip();
        return 0;
    default:
        return 0;
    }
}
