/*
 * Wraps a tool bar control and drives it purely through messages. Each button added is recorded in
 * three parallel arrays (command, tip, text), so one index finds all three. The control itself
 * holds the buttons on display and their state. Create comes first, since the other calls message
 * its window. The parent must pass its WM_NOTIFY and WM_SIZE messages to HandleNotify, which
 * answers the control's questions about buttons and tool tips from those arrays.
 */
#include "windows/windowstoolbar.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr WPARAM kButtonStructSize = 20;
}

CWindowsToolBar::CWindowsToolBar() : CSubclassWin("ToolbarWindow32") {}

int CWindowsToolBar::Create()
{
    style_ = WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS | CCS_ADJUSTABLE;
    // A bar whose window could not be created answers 0: reporting it made (1) would
    // send the button messages that follow to no window.
    if (!CSubclassWin::Create())
        return 0;
    kvr::sendMessage(hwnd_, TB_BUTTONSTRUCTSIZE, kButtonStructSize, 0);
    return 1;
}

// With addButton false the image and the descriptions are still recorded but no button appears;
// the bar can then offer it through TBN_GETBUTTONINFOA. The answer is 1 whatever the messages
// returned.
int CWindowsToolBar::AddButton(int command, int bitmapId, const CString& tip, const CString& text,
                               unsigned char style, bool addButton)
{
    kvr::sendMessage(hwnd_, TB_BUTTONSTRUCTSIZE, kButtonStructSize, 0);
    // Without an instance of its own the bar loads the bitmap from the kernel's module instance.
    TBADDBITMAP bitmap{instance_ ? instance_ : kvr::kernel().GetInstance(), static_cast<uintptr_t>(bitmapId)};
    imageIndex_ = static_cast<int>(kvr::sendMessage(hwnd_, TB_ADDBITMAP, 1, reinterpret_cast<LPARAM>(&bitmap)));
    // The three arrays must grow together, or an index found in commands_ would pick another
    // button's tip or text.
    commands_.Add(command);
    tips_.Add(tip);
    texts_.Add(text);
    if (addButton) {
        TBBUTTON b{};
        b.iBitmap = imageIndex_;
        b.idCommand = command;
        b.fsState = TBSTATE_ENABLED;
        b.fsStyle = style;
        // The button carries its image only: its text is the description the bar asks of
        // its parent when it is customised or restored (TBN_GETBUTTONINFOA).
        kvr::sendMessage(hwnd_, TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&b));
        kvr::sendMessage(hwnd_, TB_AUTOSIZE, 0, 0);
    }
    return 1;
}

int CWindowsToolBar::AddCheckButton(int command, int bitmapId, CString tip, CString text, bool grouped)
{
    return AddButton(command, bitmapId, tip, text, grouped ? TBSTYLE_CHECKGROUP : TBSTYLE_CHECK, true);
}

int CWindowsToolBar::AddPushButton(int command, int bitmapId, CString tip, CString text, bool addButton)
{
    return AddButton(command, bitmapId, tip, text, TBSTYLE_BUTTON, addButton);
}

int CWindowsToolBar::AddSeparator()
{
    kvr::sendMessage(hwnd_, TB_BUTTONSTRUCTSIZE, kButtonStructSize, 0);
    TBBUTTON b{};
    b.fsState = TBSTATE_ENABLED;
    b.fsStyle = TBSTYLE_SEP;
    kvr::sendMessage(hwnd_, TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&b));
    return 1;
}

// Answers non-zero only for a notification it has handled. WM_SIZE is dealt with first because its
// lParam is not a pointer to a header.
int CWindowsToolBar::HandleNotify(unsigned msg, WPARAM, LPARAM lParam)
{
    if (msg == WM_SIZE) {
        kvr::sendMessage(hwnd_, TB_AUTOSIZE, 0, 0);
        return 0;
    }
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    // Only this bar's own notifications are answered: a parent holding other bars or
    // controls passes every WM_NOTIFY here, and answering another bar's TBN_GETBUTTONINFOA
    // or tool tip with this bar's buttons would describe the wrong buttons.
    if (msg != WM_NOTIFY || !hdr || !hwnd_ || hdr->hwndFrom != hwnd_)
        return 0;
    switch (hdr->code) {
    case TBN_GETBUTTONINFOA: {
        auto* nm = reinterpret_cast<NMTOOLBARA*>(lParam);
        // The 0 past the last command ends the control's enumeration, which asks for items 0, 1, 2
        // and so on.
        if (nm->iItem < 0 || nm->iItem >= commands_.GetCount())
            return 0;
        nm->tbButton = TBBUTTON{};
        // The item number doubles as the image index, which relies on AddButton adding one image
        // for each recorded command, in the same order.
        nm->tbButton.iBitmap = nm->iItem;
        nm->tbButton.idCommand = commands_[nm->iItem];
        nm->tbButton.fsState = TBSTATE_ENABLED;
        if (nm->pszText && nm->cchText > 0) {
            const CString& text = texts_[nm->iItem];
            // One byte is kept for the terminator: a 12-byte text with cchText 8 gives n = 7, and
            // the zero goes to index 7.
            const size_t n = std::min<size_t>(static_cast<size_t>(text.GetLength()), static_cast<size_t>(nm->cchText) - 1);
            std::memcpy(nm->pszText, text.c_str(), n);
            nm->pszText[n] = 0;
        }
        return 1;
    }
    case TBN_QUERYINSERT:
    case TBN_QUERYDELETE:
        return 1;
    case TTN_NEEDTEXTA: {
        const int i = IndexOf(static_cast<int>(hdr->idFrom));
        if (i < 0)
            return 0;
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(lParam);
        // The tip is lent, not copied into szText, so the receiver must not write to it or keep it
        // after tips_ changes.
        info->lpszText = const_cast<char*>(tips_[i].c_str());
        return 1;
    }
    default:
        return 0;
    }
}

// Looks among the buttons now in the bar, not the recorded ones; an unknown command gives a zeroed
// TBBUTTON. Separators are skipped because their idCommand is 0 and would match command 0.
TBBUTTON CWindowsToolBar::GetButton(int command) const
{
    const auto n = static_cast<int>(kvr::sendMessage(hwnd_, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        TBBUTTON b{};
        if (kvr::sendMessage(hwnd_, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b)) &&
            !(b.fsStyle & TBSTYLE_SEP) && b.idCommand == command)
            return b;
    }
    return TBBUTTON{};
}

// With a command recorded twice, the first entry wins.
int CWindowsToolBar::IndexOf(int command) const
{
    for (int i = 0; i < commands_.GetCount(); ++i)
        if (commands_[i] == command)
            return i;
    return -1;
}

bool CWindowsToolBar::IsChecked(int command) const
{
    const TBBUTTON b = GetButton(command);
    const LRESULT state = kvr::sendMessage(hwnd_, TB_GETSTATE, static_cast<WPARAM>(command), 0);
    if (state < 0)
        return false;
    // A check button keeps its state in the checked bit, any other in the pressed bit. Grouped
    // check buttons (0x06) contain TBSTYLE_CHECK (0x02), so they take the first branch.
    return (state & ((b.fsStyle & TBSTYLE_CHECK) ? TBSTATE_CHECKED : TBSTATE_PRESSED)) != 0;
}

void CWindowsToolBar::SetChecked(int command, bool state)
{
    const TBBUTTON b = GetButton(command);
    // Posted, not sent: IsChecked called straight afterwards may still report the old state.
    kvr::postMessage(hwnd_, (b.fsStyle & TBSTYLE_CHECK) ? TB_CHECKBUTTON : TB_PRESSBUTTON,
                     static_cast<WPARAM>(command), MAKELPARAM(state ? 1 : 0, 0));
}

bool CWindowsToolBar::SaveState(const char* subKey, const char* valueName)
{
    TBSAVEPARAMSA p{HKEY_USERS, subKey, valueName};
    return kvr::sendMessage(hwnd_, TB_SAVERESTOREA, 1, reinterpret_cast<LPARAM>(&p)) != 0;
}

bool CWindowsToolBar::RestoreState(const char* subKey, const char* valueName)
{
    TBSAVEPARAMSA p{HKEY_USERS, subKey, valueName};
    return kvr::sendMessage(hwnd_, TB_SAVERESTOREA, 0, reinterpret_cast<LPARAM>(&p)) != 0;
}
