#pragma once
// The reference-system dialog: shows one CSys3D (origin, axes, rotations) and redefines it
// by its origin, by origin and a point of the x axis, by three points, or by its three
// rotations in degrees. The change takes effect at once; Cancel does not undo it.

#include "geometry/csys3d.h"
#include "windows/cdialog.h"

// A child window kept for a picture of the system; it paints only its background.
class ShowSysRifWin : public CWin {
public:
    explicit ShowSysRifWin(CSys3D* system) : system_(system) {}
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override { return CWin::WndProc(msg, wParam, lParam); }
    CSys3D* System() const { return system_; }

private:
    CSys3D* system_;
};

class EditSysRifDlg : public CDialog {
public:
    explicit EditSysRifDlg(CSys3D* system);
    ~EditSysRifDlg() override;
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    // Applies one of the buttons 501-504 to the system.
    void Apply(int button);
    // Empties the input fields and shows the system.
    void Refresh();

private:
    CSys3D* system_;
    ShowSysRifWin view_;
};
