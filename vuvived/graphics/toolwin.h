#pragma once
// The tool bar: a child window (movable only when allowed) that lays out bitmap buttons at
// given positions and paints their raised or pressed images; toggle buttons can form
// radio groups. A left click reaches the listener (or the parent) as WM_COMMAND (command,
// this bar) — a push button on release, a toggle button on press — a right click as
// message 2989 (command, this bar). Resting the mouse on a button shows its tool tip after
// 11 ticks of 50 ms.
//
// A button whose bitmap the library's resources do not hold is drawn as a framed square
// labelled with its command (kvr::placeholderBitmap), so the bar stays usable.

#include "graphics/toolparts.h"
#include "windows/smallwin.h"

#include <memory>
#include <string>
#include <vector>

class QTimer;

constexpr unsigned KVR_MSG_TOOL_RBUTTON = 2989;

class CToolWin : public CMovableWin {
public:
    CToolWin();
    ~CToolWin() override;
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;

    void SetListener(CObj* listener) { listener_ = listener; }
    // mode 0 push, 1 toggle; group 0 a group of its own. The count of buttons, 0 when the
    // command is already there.
    int AddButton(const char* bitmapName, int command, int x, int y, const char* tip, int mode, int group);
    bool RemoveButton(int command);
    // Deletes the group definitions too.
    void RemoveAllButtons();

    // Named sets of buttons swapped in and out: a definition is stored in its group
    // (created when missing); showing a group removes the buttons of the group shown and
    // adds the named group's (nothing when it is already shown); names ignore letter case.
    bool DefineGroupButton(const char* groupName, const char* bitmapName, int command, int x, int y,
                           const char* tip, int mode, int group);
    bool ShowGroup(const char* groupName);
    bool HideGroup();
    // The index of a group (-1 when none), and of the group shown.
    int FindGroup(const char* groupName) const;
    int ShownGroup() const { return shownGroup_; }
    kvrtools::ToolButtons::Button* FindButton(int command) { return logic_.Find(command); }
    int ButtonCount() const { return int(buttons_.size()); }
    // The button under a client point (its command), 0 when none.
    int ButtonAt(int x, int y) const;
    // A button's tool tip ("" for none or an unknown command).
    std::string ButtonTip(int command) const;
    // The side of the buttons added later without a bitmap (24 at the start).
    void SetButtonSize(int size) { buttonSize_ = size > 0 ? size : ButtonSize; }
    // Where a button lies (false for an unknown command).
    bool ButtonRect(int command, RECT& r) const;
    // The image shown while the mouse rests on a raised button (null: none). The caller
    // keeps it; false for an unknown command.
    bool SetHoverImage(int command, HBITMAP hover);
    // The command of the button drawn with its hover image now (0 when none).
    int HoveredButton() const { return hovered_; }
    // The tool-tip ticker and one tick of it (the timer calls it every 50 ms).
    const kvrtools::ToolTipTicker& ToolTip() const { return tip_; }
    void ToolTipTick();
    CLittleWin& ToolTipPopup() { return *popup_; }
    static constexpr int ButtonSize = 24;

private:
    struct Btn {
        int command;
        int x, y, w, h;
        std::string tip;
        HBITMAP raised = nullptr, pressed = nullptr;
        HBITMAP hover = nullptr;  // the caller's
    };
    Btn* Find(int command);
    void Send(unsigned msg, int command);
    void PaintButtons();
    void HideTip();

    struct GroupDef {
        std::string bitmap;
        int command, x, y;
        std::string tip;
        int mode, group;
    };
    struct Group {
        std::string name;
        std::vector<GroupDef> defs;
    };

    std::vector<Btn> buttons_;
    std::vector<Group> groups_;
    int shownGroup_ = -1;
    kvrtools::ToolButtons logic_;
    kvrtools::ToolTipTicker tip_;
    std::unique_ptr<CLittleWin> popup_;
    std::unique_ptr<QTimer> timer_;
    CObj* listener_ = nullptr;
    int tipButton_ = 0;
    int captured_ = 0;
    int hovered_ = 0;
    int buttonSize_ = ButtonSize;
};
