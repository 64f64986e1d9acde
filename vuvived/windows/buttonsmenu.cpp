/*
 * Builds a popup strip of owner-drawn buttons and blocks in a nested event loop until the run
 * ends. The public runs go through Run, which places the strip and stores its geometry, and then
 * newModalRun, which creates the windows and runs the loop under an application-wide MenuFilter. A
 * chosen command comes back as WM_COMMAND to WndProc, which records it in chosenId_ and posts the
 * end message; Run then looks that id up among the items. Items have to be added before a run,
 * because the buttons are created from them when it starts.
 */
#include "windows/buttonsmenu.h"

#include "windows/cdc.h"
#include "windows/winwidget.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QMouseEvent>

namespace {

// Shared by every menu of the process: registration is attempted once, and a failure is
// remembered, so later runs only report it again.
bool menuClassTried = false;
bool menuClassRegistered = false;

// A null text becomes an empty string, and a longer one is cut to 255 characters, the limit
// btninfo states.
std::string bounded(const char* text)
{
    std::string s(text ? text : "");
    if (s.size() > 255)
        s.resize(255);
    return s;
}

} // namespace

ButtonsMenu::ButtonsMenu() = default;

ButtonsMenu::~ButtonsMenu()
{
    // A window that was already destroyed, or whose handle no longer belongs to a widget, must not
    // be destroyed again.
    if (!destroyed_ && kvr::WinWidget::from(hwnd_))
        kvr::destroyWindow(hwnd_);
}

// The id has to lie in 1..65535 for the choice to be reported: WndProc keeps only the low word of
// the command, and Run takes 0 as nothing chosen. Ids should also differ within one menu, since
// both painting and lookup go by id.
bool ButtonsMenu::AddItem(const char* bitmapName, int commandId, const char* tip)
{
    items_.push_back({bounded(bitmapName), commandId, bounded(tip), 0, 0});
    return true;
}

bool ButtonsMenu::AddItem(const char* bitmapName, int commandId, const char* tip, unsigned char checked)
{
    items_.push_back({bounded(bitmapName), commandId, bounded(tip), 1, static_cast<unsigned char>(checked ? 1 : 0)});
    return true;
}

bool ButtonsMenu::Placement(int mode, int n, int buttonSize, int x, int y, RECT& out)
{
    // Three buttons of 20 at (100, 200) have a total of 60: mode 1 gives (100, 200, 120, 260),
    // mode 2 (100, 140, 120, 200), mode 3 (40, 200, 100, 220) and mode 4 (100, 200, 160, 220). For
    // another mode, out is left untouched.
    const int total = n * buttonSize;
    switch (mode) {
    case 1: out = RECT{x, y, x + buttonSize, y + total}; return true;
    case 2: out = RECT{x, y - total, x + buttonSize, y}; return true;
    case 3: out = RECT{x - total, y, x, y + buttonSize}; return true;
    case 4: out = RECT{x, y, x + total, y + buttonSize}; return true;
    default: return false;
    }
}

int ButtonsMenu::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (CWin::WndProc(msg, wParam, lParam))
        return 1;
    if (msg == WM_COMMAND) {
        // The id is stored before the end message is posted, so it is in place when the loop stops
        // and Run reads it.
        chosenId_ = static_cast<int>(LOWORD(wParam));
        endRequested_ = true;
        kvr::postMessage(hwnd_, KVR_MSG_WIN_END, 0, 0);
        return 1;
    }
    // The button's control id is the item's command id, which is how the item to paint is found
    // again.
    if (msg == WM_DRAWITEM) {
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        CDc dc(dis->hDC);
        const RECT r = dis->rcItem;
        dc.FillRect(r, (dis->itemState & ODS_SELECTED) ? RGB(160, 160, 160) : RGB(212, 208, 200));
        for (const btninfo& item : items_) {
            if (item.commandId != static_cast<int>(dis->CtlID))
                continue;
            // loadBitmap makes a new image at each call, so each paint has to delete the one it
            // loaded. An unknown name leaves the button with just its fill and frame.
            if (HBITMAP bmp = kvr::loadBitmap(item.bitmapName.c_str())) {
                dc.DrawBitmapInRect(bmp, r, KVR_BMP_FIT | KVR_BMP_HCENTER | KVR_BMP_VCENTER, 0);
                kvr::deleteBitmap(bmp);
            }
            // The frame's colour is what tells a checked item from the others: black when checked,
            // grey otherwise.
            const COLORREF edge = item.checked ? RGB(0, 0, 0) : RGB(127, 127, 127);
            dc.Line(0, 0, r.right - 1, 0, 1, edge);
            dc.Line(0, 0, 0, r.bottom - 1, 1, edge);
            dc.Line(0, r.bottom - 1, r.right - 1, r.bottom - 1, 1, edge);
            dc.Line(r.right - 1, 0, r.right - 1, r.bottom - 1, 1, edge);
        }
        return 1;
    }
    return 0;
}

// The result of newModalRun is not needed here: when it fails or the owner was pressed, chosenId_
// is 0 and the lookup below finds nothing, so the run gives false and *chosen is not written.
bool ButtonsMenu::Run(Kind kind, CWin* owner, int x, int y, CWin* parent, int mode, int buttonSize, int* chosen)
{
    RECT r{};
    if (!Placement(mode, static_cast<int>(items_.size()), buttonSize, x, y, r))
        return false;
    const bool column = mode == 1 || mode == 2;
    style_ = WS_POPUP | WS_VISIBLE;
    exStyle_ = WS_EX_TOOLWINDOW;
    x_ = r.left;
    y_ = r.top;
    width_ = r.right - r.left;
    height_ = r.bottom - r.top;
    parent_ = parent;
    buttonSize_ = buttonSize;
    // Cleared so that a choice from an earlier run of the same menu is not reported again.
    chosenId_ = 0;
    newModalRun(parent, owner, kind == Kind::Hover, column);
    for (const btninfo& item : items_) {
        if (chosenId_ == 0 || item.commandId != chosenId_)
            continue;
        if (chosen)
            *chosen = chosenId_;
        // The second value is the state the item would change to; the stored checked flag itself
        // is not altered.
        if (kind == Kind::Notify && parent)
            parent->PostMessage(WM_COMMAND, chosenId_, item.checked ? 0 : 1);
        return true;
    }
    return false;
}

bool ButtonsMenu::ModalRun(CWin* owner, int x, int y, CWin* parent, int mode, int buttonSize, int* chosen)
{
    return Run(Kind::Plain, owner, x, y, parent, mode, buttonSize, chosen);
}

bool ButtonsMenu::ModalRunNotify(CWin* owner, int x, int y, CWin* parent, int mode, int buttonSize, int* chosen)
{
    return Run(Kind::Notify, owner, x, y, parent, mode, buttonSize, chosen);
}

bool ButtonsMenu::ModalRunHover(CWin* owner, int x, int y, CWin* parent, int mode, int buttonSize, int* chosen)
{
    return Run(Kind::Hover, owner, x, y, parent, mode, buttonSize, chosen);
}

namespace {

// The menu's loop: ends on a press outside the menu or, hovering, when the cursor leaves
// across the menu's axis; input for the parent's family is dropped.
class MenuFilter : public QObject {
public:
    // The filter keeps a reference to the loop, so the loop must outlive it; newModalRun declares
    // the loop first for that.
    MenuFilter(HWND menu, HWND owner, HWND parent, RECT band, bool hover, bool column, QEventLoop& loop)
        : menu_(menu), owner_(owner), parent_(parent), band_(band), hover_(hover), column_(column), loop_(loop)
    {
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::KeyPress)
            return false;
        kvr::WinWidget* w = nullptr;
        // The receiver need not be a window of the library, so its ancestors are searched for the
        // nearest one. With none, h is null and the event counts as outside the menu.
        for (QObject* p = o; p && !w; p = p->parent())
            w = dynamic_cast<kvr::WinWidget*>(p);
        const HWND h = w ? w->handle() : nullptr;
        const bool inMenu = h && (h == menu_ || kvr::isChild(menu_, h));
        // A key event carries no position and must not be cast to a mouse event, so the current
        // cursor position stands in.
        const QPoint cursor = t == QEvent::KeyPress ? QCursor::pos()
                                                    : static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
        // With a column of 20-pixel buttons at (100, 200, 120, 260) the band is (100, 180, 120,
        // 280). A move to (110, 285) ends the run; (130, 285) does not, because x is outside the
        // band.
        if (t == QEvent::MouseMove && hover_) {
            const bool across = column_ ? (cursor.x() >= band_.left && cursor.x() <= band_.right &&
                                           (cursor.y() < band_.top || cursor.y() > band_.bottom))
                                        : (cursor.y() >= band_.top && cursor.y() <= band_.bottom &&
                                           (cursor.x() < band_.left || cursor.x() > band_.right));
            if (across) {
                ended = true;
                loop_.quit();
            }
            // Returning before the parent test below lets moves reach the parent's windows during
            // a hover run.
            return false;
        }
        if (t == QEvent::MouseButtonPress && !inMenu) {
            ended = true;
            const RECT ownerRect = kvr::getWindowRect(owner_);
            const bool onOwner = owner_ && cursor.x() >= ownerRect.left && cursor.x() < ownerRect.right &&
                                 cursor.y() >= ownerRect.top && cursor.y() < ownerRect.bottom;
            // The press is swallowed here and only noted; newModalRun hands it to the owner once
            // the menu is gone.
            if (onOwner && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
                pressOnOwner = true;
            loop_.quit();
            return true;
        }
        // Presses outside the menu have returned above, so this drops keys, and moves when the run
        // is not a hover run.
        if (!inMenu && h && parent_ && (h == parent_ || kvr::isChild(parent_, h)))
            return true;  // the parent's family gets no input during the run
        return false;
    }
    bool ended = false;
    bool pressOnOwner = false;

private:
    HWND menu_, owner_, parent_;
    RECT band_;
    bool hover_, column_;
    QEventLoop& loop_;
};

} // namespace

// Gives 1 when the loop ended normally, and 0 when the window could not be made or the owner was
// pressed.
int ButtonsMenu::newModalRun(CWin* parent, CWin* owner, bool hover, bool column)
{
    endRequested_ = false;
    if (destroyed_) {
        kvr::processPending();
        if (!instance_)
            instance_ = kvr::kernel().GetInstance();
        if (!menuClassTried) {
            menuClassTried = true;
            KVR::ClassInfo info;
            // A failed registration still counts as success when the class is already known under
            // that name.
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
        // One owner-drawn button per item.
        for (size_t i = 0; i < items_.size(); ++i) {
            kvr::CreateSpec spec;
            spec.style = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;
            spec.className = "BUTTON";
            // Positions are relative to the menu window: in a column of 20-pixel buttons the third
            // one sits at (0, 40).
            spec.x = column ? 0 : static_cast<int>(i) * buttonSize_;
            spec.y = column ? static_cast<int>(i) * buttonSize_ : 0;
            spec.width = buttonSize_;
            spec.height = buttonSize_;
            spec.parent = hwnd_;
            spec.id = items_[i].commandId;
            spec.instance = instance_;
            spec.route = kvr::Route::Control;
            kvr::createWindow(spec);
        }
    }
    modal_ = true;
    RECT band = kvr::getWindowRect(hwnd_);
    // The hover band reaches one button beyond both ends of the strip, so the cursor may overshoot
    // by that much.
    if (column) {
        band.top -= buttonSize_;
        band.bottom += buttonSize_;
    } else {
        band.left -= buttonSize_;
        band.right += buttonSize_;
    }
    kvr::WinWidget* own = kvr::WinWidget::from(hwnd_);
    if (!own)
        return 0;
    // This must be the message WndProc posts after a command, and it has to be set before the loop
    // starts.
    own->endMessage = KVR_MSG_WIN_END;
    QEventLoop loop;
    MenuFilter filter(hwnd_, owner ? owner->GetHWND() : nullptr, parent ? parent->GetHWND() : nullptr, band, hover,
                      column, loop);
    // The run ends on the menu's end message (a command chosen) or by the filter.
    qApp->installEventFilter(&filter);
    kvr::ModalSpec spec;
    spec.own = hwnd_;
    kvr::runModalWith(spec, loop);
    // Removed before the owner's handler runs below, so that input handled there no longer passes
    // through this run's filter.
    qApp->removeEventFilter(&filter);
    modal_ = false;
    if (filter.pressOnOwner && owner) {
        // The menu goes first, so the owner handles the press without the old popup on screen.
        if (!destroyed_)
            kvr::destroyWindow(hwnd_);
        owner->WndProc(WM_LBUTTONDOWN, 1, 0);
        // Makes Run report no choice, even if a command was recorded before the press.
        chosenId_ = 0;
        return 0;
    }
    // The window may already have been destroyed while the loop ran.
    if (!destroyed_)
        kvr::destroyWindow(hwnd_);
    return 1;
}
