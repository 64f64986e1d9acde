#pragma once
// The plate graph window: a graph of the recorded plate forces with the buttons that show
// or hide each curve, mark the sample points and the integrated zone, zoom, pan and edit
// the graph. The buttons' states live in two button sets (horizontal and vertical bar);
// a click goes through them and ends as the window's command.

#include "graphics/graphwin.h"
#include "graphics/toolparts.h"
#include "windows/cwin.h"

class GraficiCelleWin : public CWin {
public:
    struct ButtonDef {
        int command;
        const char* bitmap;
        int x, y;
        const char* tip;
        bool twoState;
    };
    static const std::vector<ButtonDef>& HorizontalButtons();
    static const std::vector<ButtonDef>& VerticalButtons();

    GraficiCelleWin();
    ~GraficiCelleWin() override;
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;

    CCGraphWin& Graph() { return graph_; }
    kvrtools::ToolButtons& Buttons() { return buttons_; }
    // A left click on a bar button (down and up): the command it sends is carried out.
    void ClickButton(int command);
    // The window's command with the pressed state of its button.
    void OnCommand(int command, bool pressed);
    // The two-state buttons take their states from the curves and the points switch.
    void SyncButtons();

private:
    CCGraphWin graph_;
    kvrtools::ToolButtons buttons_;
};
