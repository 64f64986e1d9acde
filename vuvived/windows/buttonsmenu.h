#pragma once
// The button menu: a row or column of command buttons that pops up next to the button
// that opens it and runs modally until a command is chosen or the user presses elsewhere.

#include "windows/cwin.h"

#include <string>
#include <vector>

class ButtonsMenu : public CWin {
public:
    struct btninfo {
        std::string bitmapName;  // at most 255 characters
        int commandId = 0;
        std::string tip;         // at most 255 characters
        unsigned char checkable = 0;
        unsigned char checked = 0;
    };

    ButtonsMenu();
    ~ButtonsMenu() override;
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;

    bool AddItem(const char* bitmapName, int commandId, const char* tip);
    bool AddItem(const char* bitmapName, int commandId, const char* tip, unsigned char checked);
    const std::vector<btninfo>& Items() const { return items_; }

    // Placement modes: 1 a column from (x, y) down, 2 a column ending at y, 3 a row ending
    // at x, 4 a row from (x, y). False for another mode.
    static bool Placement(int mode, int n, int buttonSize, int x, int y, RECT& out);

    // The three runs: true and *chosen when a command was chosen. The notifying run also
    // posts WM_COMMAND (id, 0 for a checked item, else 1) to the parent; the hover run
    // also ends when the cursor leaves the menu across its axis.
    bool ModalRun(CWin* owner, int x, int y, CWin* parent, int mode, int buttonSize, int* chosen);
    bool ModalRunNotify(CWin* owner, int x, int y, CWin* parent, int mode, int buttonSize, int* chosen);
    bool ModalRunHover(CWin* owner, int x, int y, CWin* parent, int mode, int buttonSize, int* chosen);
    using CWin::ModalRun;

private:
    enum class Kind { Plain, Notify, Hover };
    bool Run(Kind kind, CWin* owner, int x, int y, CWin* parent, int mode, int buttonSize, int* chosen);
    int newModalRun(CWin* parent, CWin* owner, bool hover, bool column);

    std::vector<btninfo> items_;
    int chosenId_ = 0;
    int buttonSize_ = 0;
};
