#pragma once
// CContextHelpManager: the context help of a framework dialog. It keeps one help string
// per control id, loads them from help files, and shows the string of a control when the
// user asks for help on it: as plain text or, behind a document prefix, as a page of the
// document engine. A help string may name a recorded audio file, played by starting an
// external audio program.
//
// Help string: [audio line "&QAF" name LF] [document prefix "&Dokp" [,width [,height]] ;]
// body. Keywords match in any letter case; width and height are in 0.1 mm.
//
// Help file: one block, or a sequence of sections, each the section name's bytes followed
// directly by a block (little-endian):
//
// | field   | type                                          |
// |---------|-----------------------------------------------|
// | magic   | int32 16061965                                |
// | count   | int32 number of entries                       |
// | entries | count x (int32 id, int32 length n, n bytes)   |
//
// A section is found by a plain byte search for its name (the first occurrence counts, also
// one inside another section's texts) and its block read from just behind it; a count or a
// length that does not fit in what the file still holds ends the block read before anything
// is allocated for it. Saving one section parses the file into its sections and rewrites
// it whole under a temporary name, then renames it, the other sections' bytes unchanged.
//
// The popups are drawn by a view (the manager's own popup windows of the window layer,
// or a recorder in tests); the manager decides what they show.

#include "documents/dokpkvr.h"
#include "framework/cstring.h"
#include "framework/obj.h"
#include "windows/editwin.h"

#include <memory>
#include <string>
#include <vector>

class CDevice;
class ChFile;

namespace dokp {

constexpr int32_t HelpMagic = 16061965;

// The parts of a help string.
struct HelpText {
    bool audio = false;      // an audio line came first
    CString audioName;       // its file name (TAB, CR and ',' removed)
    bool document = false;   // a document prefix follows
    int width = 0, height = 0;  // popup size, 0.1 mm
    int bodyStart = 0;       // where the body begins
};
HelpText parseHelpText(const CString& text);

// A file name the audio program may be given: not empty, no "/", no "..", no control
// character.
bool safeAudioName(const CString& name);

// One section of a help file: its name and the raw bytes of its block.
struct HelpSection {
    std::string name;
    std::string block;
};
// Splits a help file's bytes into sections; false when they are not a sequence of
// well-formed blocks.
bool splitHelpFile(const std::string& bytes, std::vector<HelpSection>& sections);

// Where a popup goes near the screen point x, y inside the desktop (right, bottom): the
// text popup w = 400 wide moves left of the point by its width + 30 near the right edge
// and narrows at the left edge; its height follows its line count. The document popup
// moves by its own size.
struct PopupPlace {
    int x, y, width, height;
};
PopupPlace placeTextPopup(int x, int y, int lines, int right, int bottom);
PopupPlace placeDocumentPopup(int x, int y, int width, int height, int right, int bottom);

// Pixels of a length in 0.1 mm at a resolution in dots per inch, truncated.
inline int tenthsToPixels(int tenths, double dpi) { return static_cast<int>(tenths * dpi / 254.0); }

} // namespace dokp

class CContextHelpManager;

// How the manager's popups reach the screen.
class ContextHelpView {
public:
    virtual ~ContextHelpView() = default;
    // Plain text near the screen point x, y.
    virtual void ShowText(int x, int y, const CString& text) = 0;
    // The document's page 1, width x height in 0.1 mm, near the screen point x, y.
    virtual void ShowDocument(int x, int y, int width, int height, Dokpkvr& document) = 0;
    virtual bool IsShown(bool document) const = 0;
    virtual void Close(bool document) = 0;
};

// Runs the help editor modally; 1 confirmed, 0 cancelled.
class ContextHelpManagerDialog;
class ContextHelpEditorRunner {
public:
    virtual ~ContextHelpEditorRunner() = default;
    virtual int Run(ContextHelpManagerDialog& editor) = 0;
};

class CContextHelpManager : public CObjArray {
public:
    // One help entry.
    class CObjStr : public CObj {
    public:
        CObjStr(int id, const CString& text) : CObj(16060001), m_text(text), m_nId(id) {}
        CString m_text;
        int32_t m_nId;
    };

    // The editor code the popups pass to EditHelp to open the editor.
    static constexpr int EditorCode = 0x4B48;
    // Audio help plays only while this and the manager's own flag are set.
    static bool m_bGlobalAudioEnabled;

    // Window messages the manager answers (the library's internal message set).
    enum : unsigned {
        MsgSetFocus = 0x0007,
        MsgKillFocus = 0x0008,
        MsgHelp = 0x0053,
        MsgChar = 0x0102,
        MsgCommand = 0x0111,
        MsgLButtonDown = 0x0201,
        MsgRButtonDown = 0x0204,
        MsgMButtonDown = 0x0207,
    };
    // What a help message carries: the control and the mouse position on the screen.
    using HelpInfo = HELPINFO;

    // The plain-text popup: a framed read-only edit in Courier, pale yellow, 400 pixels
    // wide and as high as its wrapped lines; created anew for every help.
    class CContextHelpWin : public CEditWin {
    public:
        explicit CContextHelpWin(CContextHelpManager& owner);
        int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
        int EditHook(unsigned msg, WPARAM wParam, LPARAM lParam) override;
        void Popup(int x, int y, const CString& text);
        void ClosePopup();
        int m_bShown = 0;

    private:
        // A click closes the popup; a Shift or Ctrl right click then opens the editor.
        int OnButton(unsigned msg, WPARAM wParam);
        CContextHelpManager& m_owner;
    };

    // The document popup: page 1 of the manager's popup document. An open popup keeps its
    // place and size and only shows the new document.
    class CContextHelpDokpWin : public CWin {
    public:
        explicit CContextHelpDokpWin(CContextHelpManager& owner);
        int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
        // width and height in 0.1 mm.
        void Popup(int x, int y, int width, int height, Dokpkvr& document);
        void ClosePopup();
        int m_bShown = 0;

    private:
        CContextHelpManager& m_owner;
        Dokpkvr* m_document = nullptr;
    };

    CContextHelpManager();
    ~CContextHelpManager() override;

    // Entries.
    void AddEntry(int id, const CString& text);
    int FindEntry(int id) const;
    void SetHelp(int id, const CString& text);
    CString GetHelp(int id) const;
    int GetEntryCount() const { return GetCount(); }
    const CObjStr& GetEntry(int i) const { return *static_cast<const CObjStr*>(GetAt(i)); }

    // Blocks and files.
    int Save(CDevice* device) override;
    int Load(CDevice* device) override;
    // The help of a file: without a section the block at its start, with one the block
    // just behind the first occurrence of the section name's bytes; 1 when a block was read
    // (whatever it held), 0 when the file cannot be opened or the name does not occur.
    int Load(const CString& file, const char* section);
    // The offset just behind the first occurrence of the name's bytes anywhere in the file,
    // searched from its current position; the file's size when there is none, or when the
    // file is empty or the name is.
    int FindSection(const CString& name, ChFile* file);
    // Writes the manager's entries into its help file: the file anew without a section,
    // else this section replaced or appended with the other sections unchanged. False,
    // with nothing changed, when the file cannot be written whole.
    bool SaveHelpFile();
    const CString& GetHelpFileName() const { return m_helpFile; }
    const CString& GetSectionName() const { return m_section; }

    // Audio.
    void EnableAudioHelp(const CString& programDir, const char* programName, const CString& audioDir);
    // The same switch under the name the dialogs' callers use: audio on, the command
    // program + name + " ", the file-name prefix.
    void SetAudio(const CString& program, const char* name, const CString& prefix)
    {
        EnableAudioHelp(program, name, prefix);
    }
    bool IsAudioEnabled() const { return m_bAudio; }
    const CString& GetAudioCommand() const { return m_audioCommand; }
    const CString& GetAudioProgram() const { return m_audioProgram; }
    const CString& GetAudioDir() const { return m_audioDir; }
    // Starts the audio program on audio directory + name, program and file as separate
    // arguments; false, nothing started, for a name that is no plain file name.
    bool PlayAudio(const CString& name) const;

    // Showing help.
    int HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam);
    void ShowHelp(int x, int y, const CString& text);
    int IsPopupShown() const;
    void ClosePopup();
    bool IsDocumentPopup() const { return m_bDokpPopup; }
    int GetCurrentId() const { return m_nCurrentId; }
    Dokpkvr& PopupDocument() { return *m_popupDocument; }
    uint32_t GetPopupBkColor() const { return m_popupBk; }
    uint32_t SetPopupBkColor(uint32_t c) { return m_popupBk = c; }
    uint32_t GetPopupTextColor() const { return m_popupText; }
    uint32_t SetPopupTextColor(uint32_t c) { return m_popupText = c; }

    // The help editor on the current id (Shift or Ctrl right click on a popup).
    int EditHelp(int code);
    CContextHelpWin& GetTextPopup() { return *m_textPopup; }
    CContextHelpDokpWin& GetDokpPopup() { return *m_dokpPopup; }

    // Views: the popups and the editor; the Qt ones unless set.
    void SetView(ContextHelpView* view) { m_view = view; }
    void SetEditorRunner(ContextHelpEditorRunner* runner) { m_runner = runner; }

    // The text shown for a control without help.
    const CString& GetDefaultText() const { return m_defaultText; }
    void SetDefaultText(const CString& text) { m_defaultText = text; }

private:
    ContextHelpView& View();

    CString m_defaultText = "Nulla associato a questo oggetto";
    CString m_helpFile;
    CString m_section;
    bool m_bAudio = false;
    CString m_audioCommand;  // program directory + program name + " ", as shown
    CString m_audioProgram;  // the program itself
    CString m_audioDir;
    bool m_bDokpPopup = false;
    int32_t m_nCurrentId = 0;
    uint32_t m_popupBk = 0xE6FFFF, m_popupText = 0;
    std::unique_ptr<Dokpkvr> m_popupDocument;
    // After the document: a popup is gone before the document it shows.
    std::unique_ptr<CContextHelpWin> m_textPopup;
    std::unique_ptr<CContextHelpDokpWin> m_dokpPopup;
    ContextHelpView* m_view = nullptr;
    std::unique_ptr<ContextHelpView> m_ownView;
    ContextHelpEditorRunner* m_runner = nullptr;
};
