#pragma once
// The page-settings and print dialogs of the document engine: framework dialogs over
// plain logic. The logic works on the values the controls hold (m_edits, m_ctl), so a test
// can drive it without a window; the window handlers only copy those values from and to
// the controls. Lengths are 0.1 mm in the document and centimetres in the dialog.

#include "documents/dokpkvr.h"
#include "framework/cstring.h"
#include "windows/cdialog.h"
#include "windows/cwin.h"
#include "windows/progress.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dokp {
// The part of an edit's text that a dialog reads a number from: its first 39 characters.
std::string itemNumberText(const char* text);
// Centimetres as typed (a point or a comma as decimal separator) to 0.1 mm, truncated
// towards zero: "29.7" gives 2969. Text that is no number, or a length beyond
// MaxPageLength either way, reads as 0. The number is read from itemNumberText.
int cmToTenths(const char* text);
// 0.1 mm as centimetres with 5 significant digits, decimal point: 2969 gives "29.69".
std::string tenthsToCm(int tenths);
} // namespace dokp

class DokpEditPageSettingsDlgkvr : public CDialog {
public:
    // The scaled preview of the page: nine values in 0.1 mm and the pixels per 0.1 mm.
    class WinPage : public CWin {
    public:
        int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
        void SetValues(int w, int h, int l, int r, int t, int b, int g, int hd, int ft);
        void Rescale();
        // Place and size in dialog units inside the owner dialog; creates the window.
        void CreateInDialog(int x, int y, int size);
        // A length in pixels on the preview.
        int X(int v) const { return static_cast<int>(v * scale + 5); }

        DokpEditPageSettingsDlgkvr* owner = nullptr;
        int px = 0, cx = 0, py = 0, cy = 0;  // pixels
        int width = 10, height = 10, left = 0, right = 0, top = 0, bottom = 0, gutter = 0, header = 0, footer = 0;
        double scale = 0;
    };
    enum { IdWidth = 201, IdHeight, IdLeft, IdRight, IdTop, IdBottom, IdGutter, IdHeader, IdFooter };
    enum { IdMirror = 120, IdLogo = 122, IdFormat = 210 };

    explicit DokpEditPageSettingsDlgkvr(Dokpkvr& document);
    ~DokpEditPageSettingsDlgkvr() override;
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    bool OnSelChange(HWND control, int id, int selection) override;

    static const char* const Formats[7];
    static const char* const LogoKinds[3];

    // Dialog start: the edits from the document, the lists, the preview.
    void FillControls();
    // An edit changed (id 201 to 209): the preview follows.
    void OnEditChange(int id);
    // A list selection: 210 paper format, 122 footer logo kind (applied at once).
    void OnSelChange(int id, int index);
    // OK: changed cleared, then the values applied.
    void OnOk();
    // The document takes the values of the edits and the check box, whatever page they
    // make; changed tells whether the size, a margin or the gutter moved.
    void ApplyValues();
    void OnCancel() { m_bChanged = 0; }

    CString& Edit(int id) { return m_edits[id - IdWidth]; }
    unsigned char m_bChanged = 0;
    bool m_bMirror = false;
    bool m_bSizeEnabled = true;
    int m_nFormat = 0;
    int m_nLogo = 0;
    WinPage m_preview;

private:
    // The window's controls from the values, and the values from the window's edits.
    void ShowValues();
    void ReadEdits();

    Dokpkvr* m_doc;
    CString m_edits[9];
    // Set while the dialog writes its own edits (shared by all instances).
    static bool s_filling;
};

class DokpStampaDocDialog : public CDialog {
public:
    enum { IdPrinters = 210, IdProperties = 11, IdAll = 201, IdCurrent, IdRange, IdRangeText, IdCopies, IdCollate,
           IdDocument, IdIndex, IdParity };
    static const char* const Parities[3];

    DokpStampaDocDialog();
    ~DokpStampaDocDialog() override;
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    bool OnSelChange(HWND control, int id, int selection) override;

    // The names of the machine's printers (of printerSource when set), the default printer
    // first, into the list, which is emptied first.
    void ListPrinters(CArray<CString>& list) const;
    // Dialog start over the printer list (the default printer first).
    void OnInitDialog(std::vector<std::string> printers);
    void OnSelChangePrinter(int index);
    // OK: the fields from the controls.
    void ReadValues();
    // The request for printing, the current page for "Pagina corrente".
    DokpPrintJob Job(int currentPage) const;
    // "Proprietà": the selected printer's own settings; nothing with an empty list.
    void ShowPrinterProperties();

    // What the controls hold.
    struct Controls {
        bool all = true, current = false, range = false;  // 201, 202, 203
        CString rangeText;                                 // 204
        CString copies = "1";                              // 205
        bool collate = true;                               // 206
        bool index = false;                                // 208 (207 the document)
        int parity = 0;                                    // 209
    } m_ctl;

    CString m_range;
    int m_nCopies = 1;
    unsigned char m_bCollate = 0, m_bEven = 0, m_bOdd = 0, m_bAll = 0, m_bCurrent = 0, m_bRange = 0, m_bIndex = 0;
    const char* m_printerName = nullptr;
    std::vector<std::string> m_printers;
    int m_nSelected = 0;

    // The printer whose properties were set ("Proprietà"), kept for the job; the name of
    // the printer it stands for.
    std::shared_ptr<QPrinter> m_setup;
    std::string m_setupFor;

    // Where the printer list and the printer's settings come from (the machine's printers
    // and the system's page set-up dialog unless set). The settings are made on `setup`,
    // the named printer's; true when they were confirmed.
    std::function<std::vector<std::string>()> printerSource;
    std::function<bool(const std::string& printer, QPrinter& setup, CWin& over)> propertiesShower;

private:
    void FillCombos();
    void ReadControls();
};

// The printers of the machine, the default one first.
std::vector<std::string> listPrinters();

// The engine's progress reports shown in the window layer's progress dialog.
class DokpProgressDlgkvr : public DokpProgress {
public:
    explicit DokpProgressDlgkvr(CWin* owner = nullptr) : m_owner(owner) {}
    void Open(const char* title) override;
    bool SetProgress(int done, int total) override;
    void Close() override;

private:
    CWin* m_owner;
    std::unique_ptr<ProgressBarDlgkvr> m_dialog;
};

// While it lives, a document without a progress of its own shows its progress in the
// window layer's progress dialog over the owner.
class DokpProgressScope {
public:
    DokpProgressScope(Dokpkvr& document, CWin* owner);
    ~DokpProgressScope();
    DokpProgressScope(const DokpProgressScope&) = delete;
    DokpProgressScope& operator=(const DokpProgressScope&) = delete;

private:
    Dokpkvr& m_doc;
    DokpProgressDlgkvr m_dialog;
};
