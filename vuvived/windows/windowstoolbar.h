#pragma once
// The tool bar control as a framework window: a subclassed "ToolbarWindow32" whose object
// sees its messages first. Buttons are added with one image each (the library carries no
// bitmap resources: a framed placeholder with the resource's number stands for it) and a
// tool tip and text kept here; the parent answers the bar's notifications by passing them
// to HandleNotify (tool tips, and the descriptions a restored arrangement asks for).
//
// A click on a button reaches the parent as WM_COMMAND (command, BN_CLICKED); a check
// button flips, a grouped one is the one checked of its group. The arrangement (order and
// states) is kept in the library's registry under HKEY_USERS (windows/registro.h).

#include "framework/carray.h"
#include "framework/cstring.h"
#include "windows/editwin.h"

class CWindowsToolBar : public CSubclassWin {
public:
    CWindowsToolBar();
    // The bar under its parent object, with tool tips and customisation; 1, or 0 when the
    // window could not be created.
    int Create() override;
    // A check button (grouped: checked alone in its group of neighbours); 1.
    int AddCheckButton(int command, int bitmapId, CString tip, CString text, bool grouped);
    // The image, and the push button when asked; the command is kept for the
    // notifications either way (a button left out can be restored later); 1.
    int AddPushButton(int command, int bitmapId, CString tip, CString text, bool addButton);
    int AddSeparator();
    // The parent's handling of the bar's messages: WM_SIZE fits the bar; WM_NOTIFY from it
    // answers TBN_GETBUTTONINFOA (the index-th command added: image = index, the command,
    // enabled, its text), TBN_QUERYINSERT and TBN_QUERYDELETE (1) and TTN_NEEDTEXTA (the
    // command's tool tip). 1 when answered, else 0.
    int HandleNotify(unsigned msg, WPARAM wParam, LPARAM lParam);
    // The button of the command on the bar (command 0 when none).
    TBBUTTON GetButton(int command) const;
    // The command's place among those added (-1 when none).
    int IndexOf(int command) const;
    // Checked for a check button, pressed for a push button.
    bool IsChecked(int command) const;
    // Posted: takes effect when the bar handles it.
    void SetChecked(int command, bool state);
    bool SaveState(const char* subKey, const char* valueName);
    bool RestoreState(const char* subKey, const char* valueName);
    int GetImageIndex() const { return imageIndex_; }

private:
    int AddButton(int command, int bitmapId, const CString& tip, const CString& text, unsigned char style,
                  bool addButton);

    CArray<CString> tips_;
    CArray<CString> texts_;
    CArray<int> commands_;
    int imageIndex_ = -1;
};
