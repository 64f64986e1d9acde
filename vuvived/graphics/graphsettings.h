#pragma once
// The graph settings dialog: options, colours and sizes of a graph window, applied with
// "Applica" or "OK", loaded from and saved to a settings file (.gfi). Values that the
// window refuses (a minimum tick spacing out of range) are reported and not applied.

#include "graphics/graphfiles.h"
#include "windows/cdialog.h"

class CCGraphWin;

class EditSettingsDlg : public CDialog {
public:
    EditSettingsDlg(CCGraphWin* window, int permissions, const char* fileName);
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;

    // The controls' values as a settings record (flags with the window's 0x0400).
    kvrgraph::GfiSettings ReadControls() const;
    void WriteControls(const kvrgraph::GfiSettings& g);
    void Apply();
    bool LoadFile();
    bool SaveFile();

private:
    void EnableControls();
    CCGraphWin* window_;
    CString fileName_;
    int permissions_;
};

// Runs the dialog over the parent: 1 after "OK", 0 after "Annulla" or closing.
int EditGraphSettings(CCGraphWin* window, CWin* parent, int permissions, const char* fileName);
