/*
 * Runs a bar of bitmap buttons: it makes their images, owns the buttons, keeps radio groups
 * consistent and passes commands on. Each AddButton form ends in Append, which stores an entry and
 * then starts the button. A click comes back as KVR_MSG_BUTTON_CLICK, OnButtonClick settles the
 * pressed states, and WM_COMMAND goes to the listener or, without one, to the parent. Named groups
 * are only definitions until Show turns one of them into real buttons, replacing the group shown
 * before. Destroying the window deletes the buttons but keeps the definitions.
 */
#include "graphics/toolwin.h"

#include "windows/cdc.h"
#include "windows/kernel.h"

#include <algorithm>
#include <strings.h>

// ---- the images of a button ----

namespace {

// Lines with the end point excluded, as the device context draws them.
void hline(HBITMAP b, int x1, int x2, int y, COLORREF c)
{
    for (int x = x1; x < x2; ++x)
        kvr::setPixel(b, x, y, c);
}

void vline(HBITMAP b, int x, int y1, int y2, COLORREF c)
{
    for (int y = y1; y < y2; ++y)
        kvr::setPixel(b, x, y, c);
}

// A (w + 4) x (h + 4) bitmap with the source copied at (at, at); null without a source.
HBITMAP framedCopy(HBITMAP source, int at, int& w, int& h)
{
    if (!kvr::bitmapSize(source, w, h) || w <= 0 || h <= 0)
        return nullptr;
    HBITMAP out = kvr::createBitmap(w + 4, h + 4);
    if (!out)
        return nullptr;
    for (int y = 0; y < h && y + at < h + 4; ++y)
        for (int x = 0; x < w && x + at < w + 4; ++x)
            kvr::setPixel(out, x + at, y + at, kvr::getPixel(source, x, y));
    return out;
}

COLORREF lightened(COLORREF c)
{
    // 192 becomes 230; 230 would give 276 and is held at 255, as a larger value would not fit its
    // byte.
    auto up = [](int v) { return std::min(255, int(v * 1.2)); };
    return RGB(up(GetRValue(c)), up(GetGValue(c)), up(GetBValue(c)));
}

constexpr COLORREF White = RGB(255, 255, 255);

} // namespace

HBITMAP CToolWin::MakeRaisedImage(CDc*, HBITMAP bitmap)
{
    int w = 0, h = 0;
    HBITMAP b = framedCopy(bitmap, 2, w, h);
    if (!b)
        return nullptr;
    const COLORREF light = RGB(215, 215, 215), dark = RGB(90, 90, 90);
    hline(b, 1, w + 2, 1, light);
    vline(b, 1, 1, h + 2, light);
    vline(b, w + 2, 1, h + 2, dark);
    hline(b, 1, w + 3, h + 2, dark);
    hline(b, 0, w + 3, 0, White);
    vline(b, 0, 0, h + 3, White);
    vline(b, w + 3, 0, h + 3, RGB(0, 0, 0));
    hline(b, 0, w + 4, h + 3, RGB(0, 0, 0));
    return b;
}

// The band takes 80 % of the bar's colour at the time of the call, truncated, so 192 gives 153. A
// later SetBkColor does not alter images already made: set the colour before adding buttons.
HBITMAP CToolWin::MakePressedImage(CDc*, HBITMAP bitmap)
{
    int w = 0, h = 0;
    HBITMAP b = framedCopy(bitmap, 3, w, h);
    if (!b)
        return nullptr;
    kvr::setPixel(b, w + 3, 0, RGB(192, 192, 192));
    kvr::setPixel(b, 0, h + 3, RGB(192, 192, 192));
    const COLORREF shadow = RGB(80, 80, 80);
    hline(b, 0, w + 3, 0, shadow);
    vline(b, 0, 0, h + 3, shadow);
    vline(b, w + 3, 1, h + 4, White);
    hline(b, 1, w + 3, h + 3, White);
    const COLORREF bk = GetBkColor();
    const COLORREF band = RGB(int(GetRValue(bk) * 0.8), int(GetGValue(bk) * 0.8), int(GetBValue(bk) * 0.8));
    hline(b, 1, w + 3, 1, band);
    hline(b, 1, w + 3, 2, band);
    vline(b, 1, 1, h + 3, band);
    vline(b, 2, 1, h + 3, band);
    return b;
}

HBITMAP CToolWin::MakeHoverImage(CDc*, HBITMAP bitmap)
{
    int w = 0, h = 0;
    HBITMAP b = framedCopy(bitmap, 2, w, h);
    if (!b)
        return nullptr;
    const COLORREF ground = lightened(GetBkColor());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = kvr::getPixel(bitmap, x, y);
            // Only the exact grey 192, 192, 192 counts as background and takes the lightened
            // colour of the bar; a grey of 191 is lightened like the rest of the picture.
            kvr::setPixel(b, x + 2, y + 2, c == RGB(192, 192, 192) ? ground : lightened(c));
        }
    const COLORREF shadow = RGB(80, 80, 80);
    hline(b, 0, w + 3, 0, White);
    vline(b, 0, 0, h + 3, White);
    vline(b, w + 3, 0, h + 4, shadow);
    hline(b, 0, w + 4, h + 3, shadow);
    return b;
}

// ---- CButtonInfo ----

CButtonInfo::CButtonInfo() : CObj(21030103) {}

// ---- GestToolButtonsGroups ----

int GestToolButtonsGroups::Find(const char* groupName) const
{
    if (!groupName)
        return -1;
    for (int i = 0; i < groups_.GetCount(); ++i)
        if (strcasecmp(groups_[i].name.c_str(), groupName) == 0)
            return i;
    return -1;
}

// Adds one button to the group's seven parallel arrays, where an index stands for the same button
// in each; the group is made at its first definition. A button defined for the group now on the
// bar does not appear there, since Show returns early for that group; it comes with the next Show
// after a Hide.
bool GestToolButtonsGroups::Define(const char* groupName, const char* bitmapName, int command, int x, int y,
                                   const char* tip, int mode, int group)
{
    if (!groupName)
        return false;
    int g = Find(groupName);
    if (g < 0) {
        buttonsgroup fresh;
        fresh.name = groupName;
        if (!groups_.Add(fresh))
            return false;
        g = groups_.GetCount() - 1;
    }
    buttonsgroup& d = groups_[g];
    const int before = d.GetCount();
    // The bitmap name and the tip are copied: a group keeping the caller's pointers would
    // read freed text when the caller's strings go before the group is shown.
    const bool stored = d.bitmapNames.Add(CString(bitmapName ? bitmapName : "")) && d.tips.Add(CString(tip ? tip : "")) &&
                        d.xs.Add(x) && d.ys.Add(y) && d.modes.Add(mode) && d.groups.Add(group) && d.commands.Add(command);
    // The chain stops at the first Add that fails, leaving the arrays uneven. With 3 definitions
    // before and a failure at ys, the names, tips and xs hold 4; cutting all to 3 lines them up
    // again.
    if (!stored) {
        // A definition is whole or absent.
        for (auto* a : {&d.xs, &d.ys, &d.modes, &d.groups, &d.commands})
            a->SetSize(before);
        d.bitmapNames.SetSize(before);
        d.tips.SetSize(before);
    }
    return stored;
}

// Needs shown_ to be a valid index, which both callers test first. A command no longer on the bar
// is passed over, as RemoveButton just returns 0 for it.
void GestToolButtonsGroups::RemoveShownButtons(CToolWin* toolWin)
{
    const buttonsgroup& shown = groups_[shown_];
    for (int i = 0; i < shown.GetCount(); ++i)
        toolWin->RemoveButton(shown.commands[i]);
}

bool GestToolButtonsGroups::Show(const char* groupName, CToolWin* toolWin)
{
    const int g = Find(groupName);
    if (g < 0 || !toolWin)
        return false;
    if (g == shown_)
        return true;
    if (shown_ >= 0)
        RemoveShownButtons(toolWin);
    shown_ = g;
    const buttonsgroup& d = groups_[g];
    for (int i = 0; i < d.GetCount(); ++i)
        toolWin->AddButton(d.bitmapNames[i].c_str(), d.commands[i], d.xs[i], d.ys[i], d.tips[i].c_str(), d.modes[i],
                           d.groups[i]);
    return true;
}

// The definitions stay, so the group can be shown again.
bool GestToolButtonsGroups::Hide(CToolWin* toolWin)
{
    if (shown_ < 0 || !toolWin)
        return false;
    RemoveShownButtons(toolWin);
    shown_ = -1;
    return true;
}

void GestToolButtonsGroups::Clear()
{
    groups_.SetSize(0);
    shown_ = -1;
}

// ---- CToolWin ----

CToolWin::CToolWin() : groups_(std::make_unique<GestToolButtonsGroups>())
{
    SetStyle(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CAPTION | WS_THICKFRAME);
    SetTitle("Ti piace?");
    SetBkColor(KVR::GetIndexColor(7));
    SetSize(200, 50);
}

CToolWin::CToolWin(HINSTANCE instance, CWin* parent) : groups_(std::make_unique<GestToolButtonsGroups>())
{
    SetStyle(WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME);
    SetTitle("Ti piace?");
    SetSize(200, 50);
    CreateWith(instance, parent);
}

// Messages sent while the window goes still find groups_ and buttons_, because members are
// destroyed only after this body.
CToolWin::~CToolWin()
{
    // The window goes while this is still a tool window: its WM_DESTROY deletes the
    // buttons; those that never had a window go here.
    if (!destroyed_ && kvr::guiThread() && kvr::isWindow(hwnd_))
        kvr::destroyWindow(hwnd_);
    DeleteButtons();
}

// Gives null outside the range. The cast holds because Append stores CButtonInfo entries.
CButtonInfo* CToolWin::GetButtonInfo(int i) const
{
    return i >= 0 && i < buttons_.GetCount() ? static_cast<CButtonInfo*>(buttons_.GetAt(i)) : nullptr;
}

int CToolWin::IndexOf(int command) const
{
    for (int i = 0; i < buttons_.GetCount(); ++i)
        if (GetButtonInfo(i)->button->GetCommand() == command)
            return i;
    return -1;
}

// Compares addresses and never reads through the pointer, so it can be asked about a button that
// has already been deleted.
int CToolWin::IndexOf(const CButton* button) const
{
    for (int i = 0; i < buttons_.GetCount(); ++i)
        if (button && GetButtonInfo(i)->button == button)
            return i;
    return -1;
}

CButton* CToolWin::FindButton(int command) const
{
    const int i = IndexOf(command);
    return i < 0 ? nullptr : GetButtonInfo(i)->button;
}

CObj* CToolWin::Target() const
{
    return listener_ ? listener_ : static_cast<CObj*>(parent_);
}

// Returns the new number of buttons, or 0 on failure. The entry owns the images unless shared is
// set, so on failure DeleteEntry frees them along with the button.
int CToolWin::Append(HBITMAP pressedImage, HBITMAP raised, bool shared, int command, int x, int y, const char* tip,
                     int mode, int group)
{
    auto* info = new CButtonInfo;
    info->shared = shared ? 1 : 0;
    info->pressed = pressedImage;
    info->raised = raised;
    // Group 0 means alone: command 101 gets group -101, and a negative group lets a click release
    // the button.
    info->group = group == 0 ? -command : group;
    info->button = new CButton;
    // The entry first: the button's first messages ask the tool window about it.
    if (!buttons_.Add(info)) {
        DeleteEntry(info);
        return 0;
    }
    info->button->Init(command, instance_, this, pressedImage, raised, x, y, mode, tip);
    return buttons_.GetCount();
}

int CToolWin::AddButton(const char* bitmapName, int command, int x, int y, const char* tip, int mode, int group)
{
    HBITMAP bitmap = kvr::loadBitmap(bitmapName);
    if (!bitmap) {
        CObj::ShowError(CString("BITMAP: ") + (bitmapName ? bitmapName : "") + " NON CARICATA in CToolWin::AddButton()",
                        CString("ERRORE"));
        return 0;
    }
    CDc dc;
    HBITMAP pressedImage = MakePressedImage(&dc, bitmap);
    HBITMAP raised = MakeRaisedImage(&dc, bitmap);
    kvr::deleteBitmap(bitmap);
    return Append(pressedImage, raised, false, command, x, y, tip, mode, group);
}

int CToolWin::AddButton(const char* pressedName, const char* raisedName, int command, int x, int y, const char* tip,
                        int mode, int group)
{
    HBITMAP pressedImage = kvr::loadBitmap(pressedName);
    if (!pressedImage) {
        CObj::ShowError(CString("BITMAP -ON- NON CARICATA in CToolWin::AddButton()"), CString("ERRORE"));
        return 0;
    }
    HBITMAP raised = kvr::loadBitmap(raisedName);
    if (!raised) {
        // The first picture belongs to no entry yet, so it has to be freed here.
        kvr::deleteBitmap(pressedImage);
        CObj::ShowError(CString("BITMAP -OFF- NON CARICATA in CToolWin::AddButton()"), CString("ERRORE"));
        return 0;
    }
    return Append(pressedImage, raised, false, command, x, y, tip, mode, group);
}

// The caller keeps ownership of both images: they are marked shared, DeleteEntry leaves them
// alone, and they must last as long as the button.
int CToolWin::AddButton(HBITMAP pressedImage, HBITMAP raised, int command, int x, int y, const char* tip, int mode,
                        int group)
{
    return Append(pressedImage, raised, true, command, x, y, tip, mode, group);
}

// The entry must be out of buttons_ by now, or a message during the deletion could find it. The
// button goes before the images it was given.
void CToolWin::DeleteEntry(CButtonInfo* info)
{
    delete info->button;  // its window too
    if (!info->shared) {
        kvr::deleteBitmap(info->pressed);
        kvr::deleteBitmap(info->raised);
        kvr::deleteBitmap(info->hover);
    }
    delete info;
}

int CToolWin::RemoveButton(int command)
{
    const int i = IndexOf(command);
    if (i < 0)
        return 0;
    auto* info = GetButtonInfo(i);
    buttons_.RemoveAt(i);
    DeleteEntry(info);
    return 1;
}

void CToolWin::DeleteButtons()
{
    // Taken out one by one, so the array never holds a deleted entry.
    while (buttons_.GetCount() > 0) {
        auto* info = GetButtonInfo(buttons_.GetCount() - 1);
        buttons_.RemoveAt(buttons_.GetCount() - 1);
        DeleteEntry(info);
    }
}

// Drops the group definitions as well as the buttons, so groups must be defined again before
// ShowGroup can find one.
void CToolWin::RemoveAllButtons()
{
    groups_->Clear();
    DeleteButtons();
}

// value is separate from on because WS_DISABLED runs the other way: EnableButton clears the bit
// yet passes true to enableWindow.
int CToolWin::SetButtonStyle(int command, unsigned long bit, bool on, void (*apply)(HWND, bool), bool value)
{
    CButton* b = FindButton(command);
    if (!b)
        return 0;
    // Kept in the style too, for a button whose window comes later.
    b->SetStyle(on ? b->GetStyle() | bit : b->GetStyle() & ~bit);
    if (b->IsLive())
        apply(b->GetHWND(), value);
    return 1;
}

int CToolWin::EnableButton(int command)
{
    return SetButtonStyle(command, WS_DISABLED, false, kvr::enableWindow, true);
}

int CToolWin::DisableButton(int command)
{
    return SetButtonStyle(command, WS_DISABLED, true, kvr::enableWindow, false);
}

int CToolWin::ShowButton(int command)
{
    return SetButtonStyle(command, WS_VISIBLE, true, kvr::showWindow, true);
}

int CToolWin::HideButton(int command)
{
    return SetButtonStyle(command, WS_VISIBLE, false, kvr::showWindow, false);
}

// Acts like a click without the mouse: pressed is flipped before the message, because
// OnButtonClick expects the new state. A radio button that was already pressed is flipped back
// there. b is not used afterwards, since the command's receiver may remove the button.
bool CToolWin::ToggleButton(int command)
{
    CButton* b = FindButton(command);
    if (!b)
        return false;
    b->pressed = b->pressed ? 0 : 1;
    b->Invalidate();
    WndProc(KVR_MSG_BUTTON_CLICK, static_cast<uintptr_t>(command), reinterpret_cast<intptr_t>(b));
    return true;
}

bool CToolWin::DefineGroupButton(const char* groupName, const char* bitmapName, int command, int x, int y,
                                 const char* tip, int mode, int group)
{
    return groups_->Define(groupName, bitmapName, command, x, y, tip, mode, group);
}

bool CToolWin::ShowGroup(const char* groupName)
{
    return groups_->Show(groupName, this);
}

bool CToolWin::HideGroup()
{
    return groups_->Hide(this);
}

// Expects pressed to hold the state after the click. With two-state buttons 11 and 12 in group 3
// and 11 pressed, a click on 12 releases 11 and sends command 12; a second click on 12 finds
// pressed at 0, sets it back to 1 and sends nothing. In a negative group the button just toggles,
// and each change sends the command.
int CToolWin::OnButtonClick(CButton* button)
{
    const int i = IndexOf(button);
    if (i < 0)
        return 0;  // not (or no longer) a button of this window
    if (button->GetMode() == 1) {
        const int g = GetButtonInfo(i)->group;
        if (!button->pressed && g >= 0) {
            // A radio button is not released by a click.
            button->pressed = 1;
            button->Invalidate();
            return 0;
        }
        for (int j = 0; j < buttons_.GetCount(); ++j) {
            CButtonInfo* other = GetButtonInfo(j);
            if (j != i && other->group == g) {
                other->button->pressed = 0;
                other->button->Invalidate();
            }
        }
        button->Invalidate();
    }
    // Sent after the states are settled, so the receiver can read pressed on the bar's buttons.
    CObj* target = Target();
    return target ? target->WndProc(WM_COMMAND, static_cast<uintptr_t>(button->GetCommand()),
                                    reinterpret_cast<intptr_t>(button))
                  : 0;
}

int CToolWin::OnButtonMouse(CButton* button, int command, unsigned msg, uintptr_t, intptr_t)
{
    if (msg != WM_RBUTTONDOWN)
        return 0;
    CObj* target = Target();
    return target ? target->WndProc(KVR_MSG_TOOL_RBUTTON, static_cast<uintptr_t>(command),
                                    reinterpret_cast<intptr_t>(button))
                  : 0;
}

int CToolWin::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (CMovableWin::WndProc(msg, wParam, lParam))
        return 1;
    int result = 0;
    switch (msg) {
    case WM_CREATE:
        // Buttons added before the window existed get their windows now.
        for (int i = 0; i < buttons_.GetCount(); ++i) {
            CButton* b = GetButtonInfo(i)->button;
            if (!b->IsLive())
                b->Create();
        }
        return 0;
    // The shown group has to be forgotten along with the buttons: with the old index still set,
    // Show would return early for that group in a new window and leave the bar empty.
    case WM_DESTROY:
        DeleteButtons();
        groups_->ForgetShown();
        return 0;
    case KVR_MSG_BUTTON_CLICK:
        result = OnButtonClick(reinterpret_cast<CButton*>(lParam));
        break;
    case KVR_MSG_BUTTON_MOUSE: {
        const auto* record = reinterpret_cast<const CButton::LastMessage*>(lParam);
        // The button is checked against the bar before its command is read, as the record may name
        // one that is gone.
        if (!record || IndexOf(record->button) < 0)
            return 0;
        result = OnButtonMouse(record->button, record->button->GetCommand(), record->message, wParam, record->lParam);
        break;
    }
    default:
        return 0;
    }
    handlerResult_ = result;
    return result;
}
