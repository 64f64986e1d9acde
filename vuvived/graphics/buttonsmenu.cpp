#include "graphics/buttonsmenu.h"

#include "windows/winwidget.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QMouseEvent>

namespace {

bool menuClassRegistered = false;

std::string bounded(const char* text)
{
    std::string s(text ? text : "");
    if (s.size() > 255)
        s.resize(255);
    return s;
}

bool inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace

ButtonsMenu::ButtonsMenu() = default;

ButtonsMenu::~ButtonsMenu()
{
    HideTip();
    if (!destroyed_ && kvr::WinWidget::from(hwnd_))
        kvr::destroyWindow(hwnd_);
}

bool ButtonsMenu::AddItem(const char* bitmapName, int commandId, const char* tip)
{
    items_.push_back({bounded(bitmapName), commandId, bounded(tip), 0});
    return true;
}

bool ButtonsMenu::AddItem(const char* bitmapName, int commandId, const char* tip, unsigned char checked)
{
    items_.push_back({bounded(bitmapName), commandId, bounded(tip), static_cast<unsigned char>(checked ? 1 : 0)});
    return true;
}

bool ButtonsMenu::LeavesHover(const RECT& band, POINT cursor)
{
    return cursor.x >= band.left && cursor.x <= band.right && (cursor.y < band.top || cursor.y > band.bottom);
}

bool ButtonsMenu::Placement(int mode, int n, int buttonSize, int x, int y, RECT& out)
{
    const int total = n * buttonSize;
    switch (mode) {
    case 1: out = RECT{x, y, x + buttonSize, y + total}; return true;
    case 2: out = RECT{x, y - total, x + buttonSize, y}; return true;
    case 3: out = RECT{x - total, y, x, y + buttonSize}; return true;
    case 4: out = RECT{x, y, x + total, y + buttonSize}; return true;
    default: return false;
    }
}

void ButtonsMenu::HideTip()
{
    popup_.Hide();
    if (hwnd_)
        kvr::killTimer(hwnd_, TipTimer);
}

bool ButtonsMenu::HoverMove(POINT screen)
{
    cursor_ = screen;
    const bool overOwner = owner_ && owner_->IsLive() && inside(kvr::getWindowRect(owner_->GetHWND()), screen);
    if (!overOwner) {
        HideTip();
        return false;
    }
    if (owner_->GetTip().GetLength() > 0 && !kvr::hasTimer(hwnd_, TipTimer))
        kvr::setTimer(hwnd_, TipTimer, TipDelayMs);
    return true;
}

int ButtonsMenu::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (CWin::WndProc(msg, wParam, lParam))
        return 1;
    switch (msg) {
    case WM_CREATE: {
        // The buttons: an inner tool window over the whole menu, the menu its listener.
        const int n = static_cast<int>(items_.size());
        toolWin_.RemoveAllButtons();
        toolWin_.SetPosSize(1, 1, column_ ? buttonSize_ : buttonSize_ * n, column_ ? buttonSize_ * n : buttonSize_);
        toolWin_.SetParent(this);
        toolWin_.SetListener(this);
        toolWin_.SetStyle(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
        toolWin_.SetExStyle(WS_EX_TOOLWINDOW);
        toolWin_.SetBkColor(GetBkColor());
        if (!toolWin_.Create())
            return 0;
        for (int i = 0; i < n; ++i) {
            const btninfo& item = items_[static_cast<size_t>(i)];
            const int at = i * buttonSize_;
            toolWin_.AddButton(item.bitmapName.c_str(), item.commandId, column_ ? 0 : at, column_ ? at : 0,
                               item.tip.empty() ? nullptr : item.tip.c_str(), item.checked ? 1 : 0, 0);
            if (item.checked)
                if (CButton* b = toolWin_.FindButton(item.commandId))
                    b->pressed = 1;
        }
        return 0;
    }
    case WM_COMMAND:
        chosenId_ = static_cast<int>(LOWORD(wParam));
        endRequested_ = true;
        kvr::postMessage(hwnd_, KVR_MSG_WIN_END, 0, 1);
        return 1;
    case WM_TIMER:
        if (wParam == TipTimer) {
            if (!popup_.IsShown() && owner_ && owner_->GetTip().GetLength() > 0)
                popup_.ShowAt(owner_->GetTip().c_str(), cursor_.x, cursor_.y);
            return 1;
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        popup_.Hide();
        return 0;
    case WM_DESTROY:
        HideTip();
        return 0;
    default:
        return 0;
    }
}

bool ButtonsMenu::Run(Kind kind, CButton* owner, int x, int y, CWin* parent, int mode, int buttonSize, int* chosen)
{
    RECT r{};
    if (!Placement(mode, static_cast<int>(items_.size()), buttonSize, x, y, r))
        return false;
    column_ = mode == 1 || mode == 2;
    style_ = WS_POPUP | WS_VISIBLE;
    exStyle_ = WS_EX_TOOLWINDOW;
    x_ = r.left;
    y_ = r.top;
    width_ = r.right - r.left;
    height_ = r.bottom - r.top;
    parent_ = parent;
    buttonSize_ = buttonSize;
    chosenId_ = 0;
    newModalRun(parent, owner, kind == Kind::Hover);
    for (const btninfo& item : items_) {
        if (chosenId_ == 0 || item.commandId != chosenId_)
            continue;
        if (chosen)
            *chosen = chosenId_;
        if (kind == Kind::Notify && parent)
            parent->PostMessage(WM_COMMAND, chosenId_, item.checked ? 0 : 1);
        return true;
    }
    return false;
}

bool ButtonsMenu::ModalRun(CButton* owner, int x, int y, CWin* parent, int mode, int buttonSize, int* chosen)
{
    return Run(Kind::Plain, owner, x, y, parent, mode, buttonSize, chosen);
}

bool ButtonsMenu::ModalRunNotify(CButton* owner, int x, int y, CWin* parent, int mode, int buttonSize, int* chosen)
{
    return Run(Kind::Notify, owner, x, y, parent, mode, buttonSize, chosen);
}

bool ButtonsMenu::ModalRunHover(CButton* owner, int x, int y, CWin* parent, int mode, int buttonSize, int* chosen)
{
    return Run(Kind::Hover, owner, x, y, parent, mode, buttonSize, chosen);
}

namespace {

// The menu's loop: ends on a press outside the menu (which still reaches its window, unless
// that is of the parent's family) or, hovering, when the cursor leaves the widened menu
// above or below; every message for the parent's family is dropped: its input, the
// messages posted to it and the ticks of its timers.
//
// Paints are no messages of the queue here. A paint the toolkit is refused leaves the
// window's area blank and is not asked for again, where a dropped paint message keeps its
// region invalid and comes back once the run is over; so the parent's family keeps its
// paints, and with everything else held off it paints the state it had when the run began.
class MenuFilter : public QObject {
public:
    MenuFilter(ButtonsMenu& menu, HWND owner, HWND parent, RECT band, bool hover, QEventLoop& loop)
        : menu_(menu), owner_(owner), parent_(parent), band_(band), hover_(hover), loop_(loop)
    {
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The toolkit hands the user's input first to the top-level window the system gave
        // it, then to the widget under the cursor. Of a press only the second is a message
        // of a window: taken for a press on no window of the library, the first would end
        // the run on every press, on the menu's own buttons too, and no item could be chosen
        // by a click. Moves are still looked at there: a window that does not track the
        // mouse gets no move of its own, and the hover run follows the cursor over it too.
        if (o->isWindowType() && e->type() != QEvent::MouseMove)
            return false;
        // The window of the library the message is for: null for what is no message, and
        // for a press or a move over a widget that is no window of the library.
        kvr::WinWidget* w = kvr::queuedMessageWindow(o, e);
        const HWND h = w ? w->handle() : nullptr;
        const HWND menu = menu_.GetHWND();
        const bool inMenu = h && (h == menu || kvr::isChild(menu, h));
        const bool parentFamily = !inMenu && h && parent_ && (h == parent_ || kvr::isChild(parent_, h));
        const QEvent::Type t = e->type();
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove)
            return parentFamily;
        const QPoint cursor = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
        if (t == QEvent::MouseMove && hover_) {
            if (ButtonsMenu::LeavesHover(band_, POINT{cursor.x(), cursor.y()})) {
                ended = true;
                loop_.quit();
                return false;
            }
            // Over the owner the move is the menu's (its tool tip), not the owner's. Anywhere
            // else it goes the way of any other message: the parent's family does not get
            // it, so no other button of the parent starts its tip under the menu.
            if (menu_.HoverMove(POINT{cursor.x(), cursor.y()}))
                return true;
        }
        if (t == QEvent::MouseButtonPress && !inMenu) {
            // A press outside the menu ends the run.
            ended = true;
            loop_.quit();
            const RECT ownerRect = kvr::getWindowRect(owner_);
            const bool onOwner = owner_ && cursor.x() >= ownerRect.left && cursor.x() < ownerRect.right &&
                                 cursor.y() >= ownerRect.top && cursor.y() < ownerRect.bottom;
            if (onOwner && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
                // A left press on the owner reaches it once the menu is gone.
                pressOnOwner = true;
                const POINT at = kvr::screenToClient(owner_, POINT{cursor.x(), cursor.y()});
                pressAt = MAKELPARAM(at.x, at.y);
                return true;
            }
        }
        return parentFamily;
    }
    bool ended = false;
    bool pressOnOwner = false;
    LPARAM pressAt = 0;

private:
    ButtonsMenu& menu_;
    HWND owner_, parent_;
    RECT band_;
    bool hover_;
    QEventLoop& loop_;
};

} // namespace

int ButtonsMenu::newModalRun(CWin* parent, CButton* owner, bool hover)
{
    endRequested_ = false;
    owner_ = owner;
    if (destroyed_) {
        kvr::processPending();
        if (!instance_)
            instance_ = kvr::kernel().GetInstance();
        if (!menuClassRegistered) {
            KVR::ClassInfo info;
            menuClassRegistered = kvr::kernel().RegisterNewClass(nullptr, nullptr, "Kvr32BtnmnuToolWin", nullptr,
                                                                 CS_SAVEBITS, nullptr, nullptr) != 0 ||
                                  kvr::kernel().GetClassInfo(nullptr, "Kvr32BtnmnuToolWin", info);
        }
        if (!menuClassRegistered) {
            CObj::ShowError(CString("IMPOSSIBILE REGISTRARE CLASSE"), CString("ButtonsMenu::newModalRun()"));
            return 0;
        }
        className_ = "Kvr32BtnmnuToolWin";
        if (!Create())
            return 0;
    }
    modal_ = true;
    RECT band = kvr::getWindowRect(hwnd_);
    if (column_) {
        band.top -= buttonSize_;
        band.bottom += buttonSize_;
    } else {
        band.left -= buttonSize_;
        band.right += buttonSize_;
    }
    kvr::WinWidget* own = kvr::WinWidget::from(hwnd_);
    if (!own) {
        modal_ = false;
        return 0;
    }
    own->endMessage = KVR_MSG_WIN_END;
    QEventLoop loop;
    MenuFilter filter(*this, owner ? owner->GetHWND() : nullptr, parent ? parent->GetHWND() : nullptr, band, hover,
                      loop);
    // The run ends on the menu's end message (a command chosen) or by the filter.
    qApp->installEventFilter(&filter);
    kvr::ModalSpec spec;
    spec.own = hwnd_;
    kvr::runModalWith(spec, loop);
    qApp->removeEventFilter(&filter);
    HideTip();
    modal_ = false;
    owner_ = nullptr;
    if (!destroyed_)
        kvr::destroyWindow(hwnd_);
    if (filter.pressOnOwner && owner) {
        owner->WndProc(WM_LBUTTONDOWN, MK_LBUTTON, filter.pressAt);
        chosenId_ = 0;
        return 0;
    }
    return 1;
}
