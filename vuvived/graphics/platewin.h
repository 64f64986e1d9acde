#pragma once
// The plate graph window: a graph of the recorded plate forces with two tool bars whose
// buttons show or hide each curve, mark the sample points and the integrated zone, zoom,
// pan, edit the graph settings and set, load or save its colours.

#include "graphics/graphwin.h"
#include "graphics/toolwin.h"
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
    CToolWin& HorizontalBar() { return hbar_; }
    CToolWin& VerticalBar() { return vbar_; }
    // A bar button (null for an unknown command or before the window is created).
    CButton* FindButton(int command);
    // A left click on a bar button (pressed and released over it), handled at once.
    void ClickButton(int command);
    // The window's command with the pressed state of its button.
    void OnCommand(int command, bool pressed);
    // The two-state buttons take their states from the curves and the points switch.
    void SyncButtons();

private:
    CToolWin hbar_;
    CToolWin vbar_;
    CCGraphWin graph_;
};
