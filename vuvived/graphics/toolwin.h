#pragma once
// The tool bar of the plate library: a movable child window (CToolWin) holding bitmap
// buttons (CButton, child windows of their own) at given positions.
//
// From one bitmap per button the tool window makes a raised and a pressed image with a
// three-dimensional frame; a button is a push button (mode 0) or a toggle button (mode 1),
// and toggle buttons sharing a radio group (group > 0) release each other. A button with a
// tool-tip text shows it after the mouse rests on it for 11 ticks of 50 ms.
//
// Messages between them:
// - 1281 (KVR_MSG_BUTTON_CLICK): a button was clicked, wParam its command, lParam the
//   CButton; posted by the button to its tool window (a push button on release, a toggle
//   button on press). The tool window settles the radio group and passes WM_COMMAND
//   (command, the CButton) to the listener's WndProc, or to its parent's.
// - 1282 (KVR_MSG_BUTTON_MOUSE): every message of a button, wParam its wParam, lParam the
//   button's last message record; passed straight to the button's parent object.
// - 2989 (KVR_MSG_TOOL_RBUTTON): the right button pressed on a button, wParam its command,
//   lParam the CButton; passed to the listener's WndProc, or the parent's.
//
// GestToolButtonsGroups keeps named sets of button definitions that a tool window swaps in
// and out (CToolWin::ShowGroup). Everything here runs on the GUI thread.

#include "framework/carray.h"
#include "framework/cstring.h"
#include "framework/obj.h"
#include "graphics/toolparts.h"
#include "windows/smallwin.h"

#include <memory>

class CDc;
class CToolWin;

constexpr unsigned KVR_MSG_BUTTON_CLICK = 1281;
constexpr unsigned KVR_MSG_BUTTON_MOUSE = 1282;
constexpr unsigned KVR_MSG_TOOL_RBUTTON = 2989;

class CButton : public CWin {
public:
    // The tool tip's timer on the button, and its period.
    static constexpr uintptr_t ToolTipTimer = kvrtools::ToolTipTicker::TimerId;
    static constexpr int ToolTipPeriodMs = kvrtools::ToolTipTicker::PeriodMs;

    // The record of the last message a button received (lParam of 1282).
    struct LastMessage {
        unsigned message = 0;
        intptr_t lParam = 0;
        CButton* button = nullptr;
    };

    CButton();
    ~CButton() override;
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    virtual int Paint();
    virtual int OnLButtonDown(uintptr_t wParam, intptr_t lParam);
    virtual int OnLButtonUp(uintptr_t wParam, intptr_t lParam);

    // Stores the values (a null tip is empty; no hover image; 100 x 100 until the first
    // paint sizes it to the pressed image) and creates the child window; mode 0 push, 1
    // toggle. Under a parent that has no window yet, the window comes when the parent's
    // does (a tool window creates its buttons' windows at its creation); then 0.
    int Init(int command, HINSTANCE instance, CWin* parent, HBITMAP pressed, HBITMAP raised, int x, int y, int mode,
             const char* tip);
    // The same with a hover image (drawn while the mouse rests on the raised button) and
    // the kernel's instance.
    int Init3(int command, CToolWin* parent, HBITMAP pressed, HBITMAP raised, HBITMAP hover, int x, int y, int mode,
              const char* tip);
    // Four values kept for the caller.
    void SetExtra(int a, int b, int c, int d);
    int GetExtra(int i) const { return i >= 0 && i < 4 ? extra_[i] : 0; }

    int GetCommand() const { return command_; }
    int GetMode() const { return mode_; }
    const CString& GetTip() const { return tip_; }
    HBITMAP GetPressedBitmap() const { return pressedBitmap_; }
    HBITMAP GetRaisedBitmap() const { return raisedBitmap_; }
    HBITMAP GetHoverBitmap() const { return hoverBitmap_; }
    const LastMessage& GetLastMessage() const { return last_; }
    // Whether every message goes to the parent as 1282 first (set at construction).
    bool NotifiesParent() const { return notifyParent_ != 0; }
    void SetNotifyParent(bool notify) { notifyParent_ = notify ? 1 : 0; }
    // The hover image is on the button now.
    bool IsHoverShown() const { return hoverShown_; }

    // The tool tip shared by every button: its pop-up (null while no button exists) and
    // whether its timer runs, and on which button.
    static CLittleWin* ToolTipPopup();
    static bool ToolTipRunning();
    static CButton* ToolTipButton();

    // 0 released, 1 pressed: the owners read and write it directly (a toggle button's
    // state; a tool window reads it back only for its radio groups).
    int pressed = 0;

private:
    void StartToolTip(int x, int y);
    void ToolTipTick();
    void HideToolTip();

    CString tip_;
    int extra_[4] = {0, 0, 0, 0};
    int command_ = 0;
    int mode_ = 0;
    HBITMAP pressedBitmap_ = nullptr;
    HBITMAP raisedBitmap_ = nullptr;
    HBITMAP hoverBitmap_ = nullptr;
    LastMessage last_;
    unsigned char notifyParent_ = 1;
    bool hoverShown_ = false;
    // Cleared when the button is deleted, so a handler that deletes it during its own
    // message is seen.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// One button of a tool window and its images.
class CButtonInfo : public CObj {
public:
    CButtonInfo();
    unsigned char shared = 0;   // 1: the images belong to the caller
    HBITMAP pressed = nullptr;
    HBITMAP raised = nullptr;
    HBITMAP hover = nullptr;
    CButton* button = nullptr;
    int group = 0;              // the radio group; the negated command for group 0
};

// Named sets of button definitions that a tool window swaps in and out. Names are matched
// without regard to letter case; the texts are copied.
class GestToolButtonsGroups {
public:
    struct buttonsgroup {
        CArray<CString> bitmapNames;
        CArray<CString> tips;
        CArray<int> xs, ys, commands, modes, groups;
        CString name;
        int GetCount() const { return commands.GetCount(); }
    };

    GestToolButtonsGroups() = default;
    virtual ~GestToolButtonsGroups() = default;

    // Stores a definition in the named group (created when missing); false for a null name
    // or an array that cannot grow.
    bool Define(const char* groupName, const char* bitmapName, int command, int x, int y, const char* tip, int mode,
                int group);
    // Swaps the named group in: the buttons of the group shown are removed and the named
    // group's added (nothing when it is shown already); false for an unknown name.
    bool Show(const char* groupName, CToolWin* toolWin);
    // Removes the buttons of the group shown; false when none is.
    bool Hide(CToolWin* toolWin);
    // The index of a group, -1 when there is none of that name.
    int Find(const char* groupName) const;
    // Forgets every group.
    void Clear();

    int GetCount() const { return groups_.GetCount(); }
    const buttonsgroup* GetGroup(int i) const { return i >= 0 && i < groups_.GetCount() ? groups_.GetAt(i) : nullptr; }
    int GetShown() const { return shown_; }
    void ForgetShown() { shown_ = -1; }

private:
    void RemoveShownButtons(CToolWin* toolWin);

    CArray<buttonsgroup> groups_;
    int shown_ = -1;
};

class CToolWin : public CMovableWin {
public:
    CToolWin();
    // The same, created at once under the parent.
    CToolWin(HINSTANCE instance, CWin* parent);
    ~CToolWin() override;
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    // A message of a button (1282): the right button's press goes to the listener, or the
    // parent, as 2989 (command, button) with its result; other messages give 0.
    virtual int OnButtonMouse(CButton* button, int command, unsigned msg, uintptr_t wParam, intptr_t lParam);
    // The images of a button, made from one bitmap of w x h pixels as new bitmaps of
    // (w + 4) x (h + 4) (null for no bitmap): pressed (the bitmap at (3, 3) in a dark-over-
    // light frame with a band of the background at 80 % along the top and left), raised
    // (the bitmap at (2, 2) in a light-over-dark frame) and hover (a lightened copy at
    // (2, 2), its light grey RGB(192,192,192) in the background lightened by 1.2, framed
    // white at the top and left, RGB(80,80,80) at the right and bottom).
    virtual HBITMAP MakePressedImage(CDc* dc, HBITMAP bitmap);
    virtual HBITMAP MakeRaisedImage(CDc* dc, HBITMAP bitmap);
    virtual HBITMAP MakeHoverImage(CDc* dc, HBITMAP bitmap);

    // Who receives the commands (null: the parent).
    void SetListener(CObj* listener) { listener_ = listener; }
    CObj* GetListener() const { return listener_; }

    // Adds a button: mode 0 push, 1 toggle; group 0 a group of its own. The count of
    // buttons, or 0 (a bitmap the library does not carry, after an error box). A command
    // already on the bar gets a further button; the operations by command find the first.
    // - one bitmap of the library: its pressed and raised images are made here;
    int AddButton(const char* bitmapName, int command, int x, int y, const char* tip, int mode, int group);
    // - a pressed and a raised bitmap of the library, shown as they are;
    int AddButton(const char* pressedName, const char* raisedName, int command, int x, int y, const char* tip,
                  int mode, int group);
    // - the caller's images, which the tool window never deletes.
    int AddButton(HBITMAP pressed, HBITMAP raised, int command, int x, int y, const char* tip, int mode, int group);
    // 1 when the button was there and is gone with its images (unless the caller's).
    int RemoveButton(int command);
    // Forgets the group definitions, then removes every button.
    void RemoveAllButtons();
    CButton* FindButton(int command) const;
    // 1, or 0 for an unknown command.
    int EnableButton(int command);
    int DisableButton(int command);
    int ShowButton(int command);
    int HideButton(int command);
    // Flips the button's pressed state and handles it as a click (1281); false for an
    // unknown command.
    bool ToggleButton(int command);

    // Named groups of buttons (GestToolButtonsGroups).
    bool DefineGroupButton(const char* groupName, const char* bitmapName, int command, int x, int y, const char* tip,
                           int mode, int group);
    bool ShowGroup(const char* groupName);
    bool HideGroup();
    GestToolButtonsGroups& Groups() { return *groups_; }

    int ButtonCount() const { return buttons_.GetCount(); }
    CButtonInfo* GetButtonInfo(int i) const;

private:
    int Append(HBITMAP pressed, HBITMAP raised, bool shared, int command, int x, int y, const char* tip, int mode,
               int group);
    int IndexOf(const CButton* button) const;
    int SetButtonStyle(int command, unsigned long bit, bool on, void (*apply)(HWND, bool), bool value);
    int IndexOf(int command) const;
    void DeleteEntry(CButtonInfo* info);
    void DeleteButtons();
    int OnButtonClick(CButton* button);
    CObj* Target() const;

    CObjArray buttons_;  // of CButtonInfo, deleted here
    CObj* listener_ = nullptr;
    std::unique_ptr<GestToolButtonsGroups> groups_;
};
