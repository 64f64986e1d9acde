#pragma once
// The framework's dialog: a CWin whose window is built from a dialog template of the
// library and which runs modally (a loop that blocks input to its owner) or modelessly.
// It turns its controls' notifications into virtual calls, reads and writes control texts
// as strings and numbers, and carries the dialog's colours, owner-drawn buttons, static
// bitmaps and rich-text sources.
//
// Templates are C++ tables: control ids, kinds, texts and rectangles in dialog units. A
// dialog unit is a quarter of the base width and an eighth of the base height of the
// template's font; the base units are fixed (6 x 13 pixels at 8 points, 7 x 15 at 9).

#include "framework/carray.h"
#include "framework/cstring.h"
#include "framework/obj.h"
#include "windows/cwin.h"

#include <memory>
#include <string>
#include <vector>

class CContextHelpManager;
class SortableListkvr;
class TreeViewListkvr;

namespace kvr {

enum class DlgCtl { Static, CenteredStatic, Edit, Button, DefButton, CheckBox, Radio, GroupBox, ComboBox,
                    ListBox, OwnerDraw, RichEdit, TrackBar, TreeView };

struct DlgItem {
    int id;
    DlgCtl kind;
    const char* text;
    int x, y, cx, cy;       // dialog units
    unsigned long style;    // further styles (ES_..., LBS_..., WS_DISABLED, ...)
};

struct DlgTemplate {
    std::string name;
    std::string title;
    int pointSize;          // 8 or 9
    int cx, cy;             // dialog units
    std::vector<DlgItem> items;
};

// Options of a dialog (CDialog::SetOption): the owner's paint held back during a modal
// run; the one-line edits report the user's changes with EN_CHANGE.
enum : unsigned { DlgHoldOwnerPaint = 1, DlgNotifyEditChange = 4 };

// The template of that name, found without regard to case; null when there is none.
const DlgTemplate* findDialogTemplate(const char* name);
// Adds a template to the library's set (a template of the same name is replaced).
void addDialogTemplate(const DlgTemplate& t);
// Dialog units to pixels for a font size.
int dialogUnitsToPixelsX(int units, int pointSize);
int dialogUnitsToPixelsY(int units, int pointSize);

// Formats printf-style into a growing string.
CString formatV(const char* format, va_list args);

} // namespace kvr

// The number as plain decimal text: at most 15 significant digits, trailing zeros and
// point removed, no leading zero before the point; "0" beyond an exponent of +-200. A
// number with more integer digits than fit is written whole. The text lives in a buffer
// of the calling thread that the next call overwrites.
const char* DoubleToText(double value);

// A facility bound to a dialog that sees every message of it before the dialog's own
// handling (the tree views and the sortable lists every dialog carries, in that order).
class CDialogHelper {
public:
    virtual ~CDialogHelper() = default;
    virtual int HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) = 0;
};

class CDialog : public CWin {
public:
    // Per-control colours and attached object.
    class CControlInfo : public CObj {
    public:
        CControlInfo() : CObj(16060000) {}
        ~CControlInfo() override;
        int id = 0;
        int flags = 0;  // 1 background colour set, 2 text colour on, 4 brush created
        COLORREF bkColor = 0;
        COLORREF textColor = 0;
        HBRUSH brush = nullptr;
        CObj* attached = nullptr;
    };
    class CControlInfoArray : public CmArray<CControlInfo, CObjArray::OwnsItems> {};

    // A button drawn from bitmaps.
    class COwnerDrawButton : public CObj {
    public:
        COwnerDrawButton() : CObj(23030007) {}
        ~COwnerDrawButton() override;
        virtual int HandleDraw(HWND window, unsigned msg, WPARAM wParam, LPARAM lParam);
        int id = 0;
        HBITMAP pressed = nullptr;
        HBITMAP normal = nullptr;
        unsigned char owned = 0;
        COLORREF keyColor = 0;
        int keyed = 0;
    };
    class COwnerDrawButtonArray : public CmArray<COwnerDrawButton, CObjArray::OwnsItems> {
    public:
        // A button with bitmaps given by handle, not owned; the new count.
        int AddButton(int id, HBITMAP pressed, HBITMAP normal);
        // Asks the buttons in order; true when one drew or measured.
        bool Handle(HWND window, unsigned msg, WPARAM wParam, LPARAM lParam);
    };

    struct staticctrlbitmap {
        HBITMAP bitmap = nullptr;
        int flags = 0;
        int id = 0;
        unsigned char owned = 0;
        COLORREF keyColor = 0;
    };
    struct RTFEditInfoStruct {
        RTFEditInfoStruct() = default;
        RTFEditInfoStruct(const RTFEditInfoStruct& other);
        RTFEditInfoStruct& operator=(const RTFEditInfoStruct& other);
        ~RTFEditInfoStruct();
        char* data = nullptr;
        uint32_t length = 0;
        uint32_t position = 0;
    };

    CDialog();
    ~CDialog() override;

    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    int ModalRun(CWin* owner) override { return ModalRun(owner, nullptr); }
    virtual int ModalRun(CWin* owner, const char* resourceName);
    virtual int ClassProc(unsigned msg, WPARAM wParam, LPARAM lParam) { return 0; }
    virtual bool OnSelChange(HWND control, int id, int selection) { return false; }
    virtual bool OnDropDown(HWND control, int id) { return false; }
    virtual bool OnCloseUp(HWND control, int id) { return false; }
    virtual bool OnKillFocus(HWND control, int id) { return false; }
    virtual bool OnSetFocus(HWND control, int id) { return false; }
    virtual bool OnDblClk(HWND control, int id, int selection) { return false; }
    virtual int PreTranslate(const MSG& msg) { return 0; }
    virtual void End(int result);
    virtual int CreateModeless(CWin* owner, const char* resourceName = nullptr);
    // The tree views (TreeList): a new selection (its item number, -1 for none, and the
    // control's notification), a double click (the selected item number after the check
    // item under it flipped), a tree without items filled (its control).
    virtual void OnTreeSelChange(int id, int item, const NMTREEVIEWA* notification) {}
    virtual void OnTreeItemToggle(int id, int item) {}
    virtual void OnTreeEmpty(HWND tree, int id) {}
    virtual int DrawCtrlFrame(HWND item, HDC dc, int id);

    void ResourceName(const char* name) { resourceName_ = name; }
    CString GetResourceName() const { return resourceName_; }
    int CreateDlg(const char* resourceName = nullptr);
    void SetMessageTarget(CObj* target);
    void ClearMessageTarget();
    bool HasMessageTarget() const { return messageTarget_ != nullptr; }
    void SetOption(unsigned bits, bool set);
    unsigned GetOptions() const { return options_; }
    bool IsDialogModal() const { return modalRun_; }

    // ---- controls ----
    HWND GetItem(int id) const;
    LRESULT SendItemMessage(int id, unsigned msg, WPARAM wParam, LPARAM lParam) const;
    void SetItemText(CString text, int id);
    void SetItemInt(int value, int id);
    void SetItemUInt(unsigned value, int id);
    void SetItemDouble(double value, int id, int digits);
    void SetItemDoubleFixed(double value, int id);
    void SetItemDoubleMin(double value, int id, double minimum);
    void SetItemDoubleFixedMin(double value, int id, double minimum);
    char* GetItemTextBuf(char* buffer, int id, int capacity) const;
    CString GetItemText(int id) const;
    int GetItemInt(int id) const;
    int GetItemLong(int id) const;
    double GetItemDouble(int id) const;
    CString GetComboText(int id) const;
    bool ReplaceListItem(int id, int index, const char* text);
    CArray<int> GetListSelection(int id) const;
    void AddListLine(int id, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void AddComboLine(int id, const char* format, ...) __attribute__((format(printf, 3, 4)));
    int GetCheckMask(int first, int last) const;
    void SetCheckMask(int first, int last, int mask);
    int FirstChecked(int first, int last) const;
    int FillComboWithFiles(int id, CString pattern, CString folder);
    int ReportFiles(CString pattern, CString folder, bool subfolders);
    int DlgToPixelX(int units) const;
    int DlgToPixelY(int units) const;
    // Not built: says so in an error box ("DA FARE!") and answers false, the outputs left
    // as they are.
    bool GetSortedInfo(int listId, int* column, int* selection, bool* ascending) const;
    // Helpers see the messages in the order added; they remove themselves before they go.
    void AddHelper(CDialogHelper* helper);
    void RemoveHelper(CDialogHelper* helper);
    // The dialog's tree views and sortable lists.
    TreeViewListkvr& TreeList() { return *treeList_; }
    SortableListkvr& SortableList() { return *sortableList_; }

    // ---- sortable lists (SortableList) ----
    // A list box of `columns` columns: their kinds (0 text, 1 integer, 2 real; the low
    // byte of each), header button ids, and columns - 1 tab stops in dialog units; 0 when
    // the id is already registered or a table is missing, else 1.
    int AddSortableList(int id, int columns, const int* kinds, const int* headerIds, const int* tabStops);
    // Appends a row (TAB-separated columns) shown from the next sort; 1, 0 for a list not
    // registered.
    int AddListRow(int id, const char* text);
    bool SortList(int id, int column);
    bool SetListRowText(int id, int key, const char* text);
    // The key (number in order of addition) of the row shown at a position; 0 for a list
    // not registered.
    int GetListRowKey(int id, int position) const;

    // ---- context help ----
    // Every dialog carries a help manager; while the switch is on, it sees each message
    // of the dialog first (F1 arrives as WM_HELP and shows the control's help).
    void EnableContextHelp() { contextHelpOn_ = 1; }
    void DisableContextHelp() { contextHelpOn_ = 0; }
    bool IsContextHelpEnabled() const { return contextHelpOn_ != 0; }
    // Switches help on and loads the section of the file (a bare name from the library's
    // folder); 1 loaded, 0 not (the help texts then stay as they were).
    int LoadContextHelp(CString file, const char* section);
    // Switches help on and sets the help text of a control; 1.
    int SetContextHelp(int id, CString text);
    // The text shown for a control without help ("Nulla associato a questo oggetto" until
    // set); returns a copy of it.
    CString SetDefaultHelpText(CString text);
    void EnableAudioHelp(CString programDir, const char* programName, CString audioDir);
    // CContextHelpManager::SetAudio of the dialog's manager.
    void SetContextHelpAudio(CString program, const char* name, CString prefix);
    CContextHelpManager& ContextHelp() { return *helpManager_; }
    bool IsHelpPopupShown() const;

    // ---- dialog-wide colours ----
    void SetDialogBkColor(COLORREF c);
    void SetDialogBkColorIndex(int index) { SetDialogBkColor(KVR::GetIndexColor(index)); }
    COLORREF SetBkColor(COLORREF c);
    COLORREF GetBkColor() const { return (colourFlags_ & 4) ? dialogBkColor_ : 0; }
    void SetCtrlsBkColor(COLORREF c);
    void SetCtrlsBkColorIndex(int index) { SetCtrlsBkColor(KVR::GetIndexColor(index)); }
    COLORREF GetCtrlsBkColor() const { return (colourFlags_ & 4) ? ctrlsBkColor_ : 0; }
    void SetTextColor(COLORREF c);
    void SetTextColorIndex(int index) { SetTextColor(KVR::GetIndexColor(index)); }
    void SetStaticTextColor(COLORREF c);
    COLORREF GetTextColor() const { return (colourFlags_ & 8) ? textColor_ : 0; }
    void SetTextColorKinds(int mask) { textKinds_ = mask; }
    void SetBkColorKinds(int mask) { bkKinds_ = mask; }

    // ---- per-control colours ----
    int SetCtrlColors(int id, COLORREF text, COLORREF background);
    int SetCtrlBkColor(int id, COLORREF colour, bool textOn);
    int GetCtrlBkColor(int id, COLORREF* colour) const;
    int GetCtrlTextColor(int id, COLORREF* colour) const;
    HBRUSH GetCtrlBrush(int id) const;
    int RemoveCtrlBkColor(int id);
    int EnableCtrlTextColor(int id);
    int DisableCtrlTextColor(int id);
    int FindCtrlInfo(int id, int* index) const;
    int RemoveCtrlInfo(int id);
    int AttachCtrlObject(int id, CObj* object);
    CObj* GetCtrlObject(int id) const;
    HBRUSH ApplyCtrlColors(int id, HDC dc);

    // ---- owner-drawn buttons, static bitmaps ----
    int AddOwnerDrawBtn(int id, const char* pressedName, const char* normalName);
    int AddOwnerDrawBtn(int id, const char* pressedName, const char* normalName, COLORREF key);
    int AddBitmap(int id, const char* name);
    COwnerDrawButtonArray& OwnerDrawButtons() { return buttons_; }
    bool AddStaticBitmap(int id, const char* name, int flags, COLORREF key);
    bool AddStaticBitmapHandle(int id, HBITMAP bitmap, int flags, COLORREF key);
    bool ReplaceStaticBitmap(int id, const char* name);
    bool ReplaceStaticBitmapHandle(int id, HBITMAP bitmap, bool owned);
    int GetStaticBitmapCount() const { return staticBitmaps_.GetCount(); }

    // ---- rich text ----
    // Rich-edit controls need nothing loaded: a non-null handle for callers that check.
    static const void* LoadRichEditLibrary() { return &kvr::kernel(); }
    int SetRtfText(int id, CString rtf);
    int LoadRtfFile(int id, CString file);
    // Copies up to `requested` bytes of the source into buffer; 1 once nothing is left.
    static unsigned EditStreamCallback(uintptr_t cookie, unsigned char* buffer, int requested, int* got);
    int GetRtfSourceCount() const { return rtfSources_.GetCount(); }
    const RTFEditInfoStruct& RtfSource(int i) const { return rtfSources_[i]; }

protected:
    // The dialog-wide colour step of the dispatch; true when handled.
    bool ApplyDialogColors(unsigned msg, WPARAM wParam, LPARAM lParam);
    int PointSize() const;
    int StreamIn(int id, int index);

    COwnerDrawButtonArray buttons_;
    CControlInfoArray controlColours_;
    CString resourceName_;
    CObj* messageTarget_ = nullptr;
    COLORREF textColor_ = 0;
    COLORREF dialogBkColor_ = 0;
    COLORREF ctrlsBkColor_ = 0;
    HBRUSH dialogBrush_ = nullptr;
    HBRUSH ctrlsBrush_ = nullptr;
    int colourFlags_ = 0;  // 2 forwarding on, 4 a background colour set, 8 a text colour set
    int textKinds_ = 4095;
    int bkKinds_ = 4095;
    int ctrlsBkExplicit_ = 0;
    unsigned char modalRun_ = 0;
    unsigned char contextHelpOn_ = 0;
    unsigned options_ = 0;
    CArray<RTFEditInfoStruct> rtfSources_;
    CArray<staticctrlbitmap> staticBitmaps_;
    std::unique_ptr<CContextHelpManager> helpManager_;
    std::vector<CDialogHelper*> helpers_;
    // After helpers_: they take themselves out of it when they go.
    std::unique_ptr<TreeViewListkvr> treeList_;
    std::unique_ptr<SortableListkvr> sortableList_;
};

// The library's symbol table of numbered RTF markers.
struct NSimbTabInf {
    int key = 0;
    CString text;
};
class NSimbTab : public CArray<NSimbTabInf> {
public:
    using inf = NSimbTabInf;
    // The new count; 0 when the table cannot grow.
    static int Add(NSimbTab& table, int key, CString text);
    static int AddFormat(NSimbTab& table, int key, const char* format, int a, int b);
    // The text of the first entry with that key, else ".".
    static CString Lookup(const NSimbTab& table, int key);
    // Copies source into destination with every marker \'b8cmnd + three digits replaced
    // by the lookup of its number (a marker at the very end of the source is kept).
    static bool ReplaceMarkers(const CString& source, CString& destination, const NSimbTab& table);
};

namespace kvr {
// The library's one symbol table.
NSimbTab& symbolTable();
} // namespace kvr
