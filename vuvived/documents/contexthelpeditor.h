#pragma once
// ContextHelpManagerDialog: the editor of a dialog's help texts. The logic lives here over
// plain values (the texts and ids of the entries, and what the controls hold); the Qt
// dialog in contexthelpview.cpp only shows these values and calls these operations.

#include "documents/contexthelp.h"
#include "framework/carray.h"
#include "framework/cstring.h"

#include <memory>
#include <vector>

class ContextHelpManagerDialog {
public:
    ContextHelpManagerDialog(CContextHelpManager& manager, int id);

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
};

// The popups as windows of the window layer.
std::unique_ptr<ContextHelpView> makeWindowContextHelpView(CContextHelpManager& manager);
// The editor dialog.
int runQtContextHelpEditor(ContextHelpManagerDialog& editor);
