#pragma once
// ContextHelpManagerDialog: the editor of a dialog's help texts, a framework dialog. The
// logic works on plain values (the texts and ids of the entries, and what the controls
// hold, m_ctl), so a test can drive it without a window; the window handlers only copy
// those values from and to the controls and call these operations.

#include "documents/contexthelp.h"
#include "framework/carray.h"
#include "framework/cstring.h"
#include "windows/cdialog.h"

#include <memory>
#include <vector>

class ContextHelpManagerDialog : public CDialog {
public:
    ContextHelpManagerDialog(CContextHelpManager& manager, int id);
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    bool OnSelChange(HWND control, int id, int selection) override;

    // What the controls hold.
    struct Controls {
        CString body;          // 102
        bool audio = false;    // 118
        bool document = false; // 119
        CString width = "0";   // 121, 0.1 mm
        CString height = "0";  // 120, 0.1 mm
        CString audioFile = "-";  // 109
    };

    // Dialog start: the current index from the stored id, the list filled.
    void Init();
    void ShowEntry(int i);
    void StoreEntry(int i);
    void AddAudioLine(int i);
    void RemoveAudioLine(int i);
    void AddDokpPrefix(int i);
    void RemoveDokpPrefix(int i);
    // One line per entry: id, TAB, text cut to 200 characters.
    std::vector<CString> ListLines() const;
    // A new list selection; false when ignored.
    bool OnSelChange(int index);
    // The check boxes 118 and 119 changed.
    void OnAudioCheck(bool checked);
    void OnDocumentCheck(bool checked);
    // OK: the shown entry stored.
    void OnOk();
    // The entry's audio file: played, recorded, deleted (after the user confirmed).
    bool Play() const;
    bool Record() const;
    bool DeleteAudio() const;
    // The entry's body from the RTF file at the shared path; false, entry unchanged, when
    // it cannot be read.
    bool ImportRtf();
    // The text of the manual edit and its reading back.
    CString BuildManualText() const;
    void ApplyManualText(const CString& text);

    bool IsValid(int i) const { return i >= 0 && i < m_ids.GetCount(); }
    CString AudioFileName(int i) const;

    CArray<CString> m_texts;
    CArray<int> m_ids;
    bool m_bInitialising = true;
    bool m_bDokpUsed = false;
    bool m_bAudioUsed = false;
    CContextHelpManager* m_manager;
    int m_nCurrent;
    Controls m_ctl;

    // The RTF file last chosen, shared by all editors.
    static CString& RtfPath();

private:
    // The window's controls from the values, and the values from the controls.
    void FillList();
    void ShowControls();
    void ReadControls();
    // All entries as one text in the framework's text editor ("tmp.obj").
    void EditManually();
};

// The popups as windows of the window layer.
std::unique_ptr<ContextHelpView> makeWindowContextHelpView(CContextHelpManager& manager);
