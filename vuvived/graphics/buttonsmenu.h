#pragma once
// The button menu: a row or column of command buttons that pops up next to the button
// that opens it and runs modally until a command is chosen or the user presses elsewhere.
// Its buttons are those of an inner tool window (CToolWin: push buttons, and toggle
// buttons for the checked items, each with its tool tip); the hover run also shows, in
// the menu's own pop-up, the tool tip of the owner (the button that opens the menu) after
// the mouse has rested on it for 800 ms (timer 1965).

#include "graphics/toolwin.h"
#include "windows/cwin.h"
#include "windows/smallwin.h"

#include <string>
#include <vector>

class ButtonsMenu : public CWin {
public:
    struct btninfo {
        std::string bitmapName;  // at most 255 characters
        int commandId = 0;
        std::string tip;         // at most 255 characters
        unsigned char checked = 0;
    };
    static constexpr uintptr_t TipTimer = 1965;
    static constexpr int TipDelayMs = 800;

    ButtonsMenu();
    ~ButtonsMenu() override;
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;

    bool AddItem(const char* bitmapName, int commandId, const char* tip);
    // An item with its checked byte: a checked item (1) is a toggle button pressed at the
    // start, an unchecked one (0) a push button like those of the first form.
    bool AddItem(const char* bitmapName, int commandId, const char* tip, unsigned char checked);
    const std::vector<btninfo>& Items() const { return items_; }

    // Placement modes: 1 a column from (x, y) down, 2 a column ending at y, 3 a row ending
    // at x, 4 a row from (x, y). False for another mode.
    static bool Placement(int mode, int n, int buttonSize, int x, int y, RECT& out);
    // Whether a mouse move at a point on the screen ends a hover run: the menu's screen
    // rectangle widened by one button on both ends of its axis (band), the cursor between
    // its left and right edges and above its top or below its bottom. One rule for columns
    // and rows alike: a row ends when the cursor leaves it upwards or downwards.
    static bool LeavesHover(const RECT& band, POINT cursor);

    // The three runs: true and *chosen when a command was chosen. The notifying run also
    // posts WM_COMMAND (id, 0 for a checked item, else 1) to the parent; the hover run
    // also ends when the cursor leaves the menu (LeavesHover), and shows the owner's tool
    // tips. A press outside the menu ends a run without a choice and is dispatched to its
    // window, unless that belongs to the parent's family; a left press on the owner reaches
    // the owner after the menu is destroyed.
    bool ModalRun(CButton* owner, int x, int y, CWin* parent, int mode, int buttonSize, int* chosen);
    bool ModalRunNotify(CButton* owner, int x, int y, CWin* parent, int mode, int buttonSize, int* chosen);
    bool ModalRunHover(CButton* owner, int x, int y, CWin* parent, int mode, int buttonSize, int* chosen);
    using CWin::ModalRun;

    // The inner tool window that holds the buttons during a run.
    CToolWin& ToolWindow() { return toolWin_; }
    // The menu's own tool-tip pop-up (the owner's tips).
    CLittleWin& ToolTipPopup() { return popup_; }
    // A mouse move of the hover run at a point on the screen: over the owner it starts the
    // tool-tip timer once (when the owner has a tip there), elsewhere it hides the tip and
    // stops the timer. True when it was over the owner.
    bool HoverMove(POINT screen);

private:
    enum class Kind { Plain, Notify, Hover };
    bool Run(Kind kind, CButton* owner, int x, int y, CWin* parent, int mode, int buttonSize, int* chosen);
    int newModalRun(CWin* parent, CButton* owner, bool hover);
    void HideTip();

    std::vector<btninfo> items_;
    CToolWin toolWin_;
    int chosenId_ = 0;
    bool column_ = true;
    int buttonSize_ = 0;
    CLittleWin popup_;
    CButton* owner_ = nullptr;
    POINT cursor_{0, 0};
};
