#pragma once
// The page-settings and print dialogs of the document engine, as plain logic over the
// values their controls hold; the Qt dialogs (dokpwidgets.cpp) only show these values.
// Lengths are 0.1 mm in the document and centimetres in the dialog.

#include "documents/dokpkvr.h"
#include "framework/cstring.h"

#include <functional>
#include <string>
#include <vector>

namespace dokp {
// Centimetres as typed (a point or a comma as decimal separator) to 0.1 mm, truncated
// towards zero: "29.7" gives 2969. Text that is no number reads as 0.
int cmToTenths(const char* text);
// 0.1 mm as centimetres with 5 significant digits, decimal point: 2969 gives "29.69".
std::string tenthsToCm(int tenths);
} // namespace dokp

class DokpEditPageSettingsDlgkvr {
public:
    // The scaled preview: nine values in 0.1 mm and the pixels per 0.1 mm.
    struct WinPage {
        int width = 10, height = 10, left = 0, right = 0, top = 0, bottom = 0, gutter = 0, header = 0, footer = 0;
        int cx = 0, cy = 0;  // its size in pixels
        double scale = 0;
        void SetValues(int w, int h, int l, int r, int t, int b, int g, int hd, int ft);
        void Rescale();
        // A length in pixels on the preview.
        int X(int v) const { return static_cast<int>(v * scale + 5); }
    };
    enum { IdWidth = 201, IdHeight, IdLeft, IdRight, IdTop, IdBottom, IdGutter, IdHeader, IdFooter };

    explicit DokpEditPageSettingsDlgkvr(Dokpkvr& document);

    static const char* const Formats[7];
    static const char* const LogoKinds[3];

    // Dialog start: the edits from the document, the lists, the preview.
    void FillControls();
    // An edit changed (id 201 to 209): the preview follows.
    void OnEditChange(int id);
    // A list selection: 210 paper format, 122 footer logo kind (applied at once).
    void OnSelChange(int id, int index);
    // OK: the document takes the values; changed tells whether size, margins or gutter moved.
    void OnOk();
    void OnCancel() { m_bChanged = 0; }

    CString& Edit(int id) { return m_edits[id - IdWidth]; }
    unsigned char m_bChanged = 0;
    bool m_bMirror = false;
    bool m_bSizeEnabled = true;
    int m_nFormat = 0;
    int m_nLogo = 0;
    WinPage m_preview;

private:
    Dokpkvr* m_doc;
    CString m_edits[9];
};

class DokpStampaDocDialog {
public:
    static const char* const Parities[3];

    // Dialog start over the printer list (the default printer first).
    void OnInitDialog(std::vector<std::string> printers);
    void OnSelChangePrinter(int index);
    // OK: the fields from the controls.
    void ReadValues();
    // The request for printing, the current page for "Pagina corrente".
    DokpPrintJob Job(int currentPage) const;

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
};

// The printers of the machine, the default one first.
std::vector<std::string> listPrinters();
