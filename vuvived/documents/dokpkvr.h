#pragma once
// Dokpkvr: the plate library's document engine. A document is built by appending markup
// (commands "$x...;") and by calls that add tables, images, index entries, anchors,
// rectangles and drawings; every append is compiled at once into the compiled text
// (documents/dokpdefs.h). Pagination lays the text out once at zoom 1 in 0.1 mm units and
// records where every page starts; drawing and printing repeat those decisions line by
// line, so a page breaks alike on screen, at any zoom and on paper.
//
// Every reader of a compiled text steps over a command by its length, clamped to the end
// of the text: a command cut off by the end, or whose lengths are inconsistent, ends the
// walk there (texts come from files too).

#include "documents/dokpcanvas.h"
#include "documents/dokpdefs.h"
#include "framework/bufferkvr.h"
#include "framework/carray.h"
#include "framework/cstring.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDevice;
class CDialog;
class CWin;
class ChFile;
class DokpStampaDocDialog;
class NewCBitmapkvr;
class QPrinter;
class RTFFilekvr;

// The progress dialog the engine shows while it paginates and prints; the window layer's
// progress dialog stands behind it in the program, tests script it.
class DokpProgress {
public:
    virtual ~DokpProgress() = default;
    virtual void Open(const char* title) = 0;
    // False once the user has cancelled.
    virtual bool SetProgress(int done, int total) = 0;
    virtual void Close() = 0;
};

// A print request.
struct DokpPrintJob {
    CString range;             // page list such as 1-3,7 (flag 0x10)
    int flags = 0x20 | 3;      // 1 even pages, 2 odd pages, 0x10 range, 0x20 all, 0x40 collate
    int copies = 1;
    bool index = false;        // print the generated index
    const char* printer = nullptr;  // null: the default printer
    // The printer as its properties were set in the print dialog ("Proprietà": paper,
    // orientation and the printer's other settings); the job prints on it. Null: the
    // printer as the system sets it up, with paper of the document's page size.
    std::shared_ptr<QPrinter> setup;
};

namespace dokp {
// The pages a request prints, in order, for a text of n pages: the selected pages, each
// copies times in a row, or (collated) all of them copies times over. Held as the
// selection and the count, so that any number of copies costs no more memory than one.
struct PrintSequence {
    std::vector<int> selected;
    long long copies = 0;
    bool collate = false;
    long long size() const { return copies > 0 ? copies * static_cast<long long>(selected.size()) : 0; }
    int page(long long i) const
    {
        const auto n = static_cast<long long>(selected.size());
        return selected[static_cast<size_t>(collate ? i % n : i / copies)];
    }
};
PrintSequence printSequence(const DokpPrintJob& job, int n);
// The whole sequence as a list (for short requests).
std::vector<int> printOrder(const DokpPrintJob& job, int n);
// The pages a range text selects (flag bits 0 and 1 filter parity), in the order written.
std::vector<int> rangePages(const char* range, int flags, int n);
// Executes a command that changes only the text state or the indents (codes 1 to 12, 33,
// 34); false for any other command. `length` is the command's checked length.
bool execStateCommand(const unsigned char* text, int length, finfo& state, pagegeometry& page);
// Writes a file whole or not at all: `write` fills a temporary file beside the target (a
// bare name is taken from the library's folder), which then replaces the target; false,
// the target unchanged, when the file cannot be created, `write` fails or the rename fails.
bool writeWhole(const CString& fileName, const std::function<bool(ChFile&)>& write);
// The text of a printf-style format, cut at 8195 characters.
std::string vformat(const char* format, __builtin_va_list args);
} // namespace dokp

class Dokpkvr {
public:
    struct linkinfo {
        int32_t nLinkId = 0;
        int32_t nPage = 0;
    };
    struct localpos {
        int32_t nTextLeft = 0;
        int32_t nTextRight = 0;
        int32_t y = 0;
        int32_t x = 0;
        finfo state;
    };

    Dokpkvr();
    explicit Dokpkvr(const finfo& state);
    Dokpkvr(const Dokpkvr&) = delete;
    Dokpkvr& operator=(const Dokpkvr&) = delete;
    ~Dokpkvr();

    static int GetVersion() { return 7; }

    // Housekeeping.
    void Clear();
    void ResetLayoutState();
    int ResetAll();
    bool Repaginate();
    void CopySettings(const Dokpkvr& other);
    void SetZoom(double zoom);
    void MultiplyZoom(double factor);
    // Sets the page geometry (first nine values; the rest derived).
    void SetPageGeometry(const pagegeometry& page);

    // Appending (all to the buffer m_pTarget points to).
    void Append(const char* markup);
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AppendRaw(const char* text);
    void AppendRaw(const CString& text);
    void AppendText(const Dokpkvr& other);
    bool AppendTextFile(CString fileName);
    bool PutCommand(int code);
    void Rectangle(int x, int y, int width, int height, int penWidth, int colourIndex);
    bool AddImage(int x, int y, int width, int height, int value, const char* fileName);
    int VoceIndice(int withPage, const char* format, ...) __attribute__((format(printf, 3, 4)));
    int AncoraIndice(int withPage, int linkId, const char* format, ...) __attribute__((format(printf, 4, 5)));
    bool SetBackground(CString bmpFileName);

    // Links.
    int AddLink(int linkId, int page);
    int GetLinkPage(int linkId) const;

    bool SaveText(CString fileName);

    // Tables.
    bool StartTabella(int flags, int x, int rowHeight, int ruleColour, int ruleWidth, const CArray<int>& widths);
    bool StartIntestazioneTabella(int flags, int x, int rowHeight, int ruleColour, int ruleWidth,
                                  const CArray<int>& widths);
    template <class... W>
    bool StartTabella(int flags, int x, int rowHeight, int ruleColour, int ruleWidth, int columns, W... widths)
    {
        return StartTabella(flags, x, rowHeight, ruleColour, ruleWidth, Widths(columns, widths...));
    }
    template <class... W>
    bool StartIntestazioneTabella(int flags, int x, int rowHeight, int ruleColour, int ruleWidth, int columns,
                                  W... widths)
    {
        return StartIntestazioneTabella(flags, x, rowHeight, ruleColour, ruleWidth, Widths(columns, widths...));
    }
    int Cella(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int Cella(uint32_t fill, const char* format, ...) __attribute__((format(printf, 3, 4)));
    bool ContinueTabella(int rowHeight, const CArray<int>& widths);
    bool EndIntestazioneStartTabella(int rowHeight, const CArray<int>& widths);
    template <class... W> bool ContinueTabella(int rowHeight, int columns, W... widths)
    {
        return ContinueTabella(rowHeight, Widths(columns, widths...));
    }
    template <class... W> bool EndIntestazioneStartTabella(int rowHeight, int columns, W... widths)
    {
        return EndIntestazioneStartTabella(rowHeight, Widths(columns, widths...));
    }
    void EndTabella();

    // File format.
    bool Save(CDevice* device);
    bool Load(CDevice* device);
    bool SaveFile(CString fileName);
    bool LoadFile(CString fileName);

    // Header, footer, printing.
    void SetHeader(int height, const Dokpkvr& text);
    void SetFooter(int height, const Dokpkvr& text, bool logos);
    void SetLogoKind(int kind);
    void DrawHeaderFooter(DokpCanvas& dc);
    void DrawHeader(DokpCanvas& dc);
    // Sets the printer up: the PDF output file when one is set, else the named printer,
    // else the default one; false, after a message, when there is none.
    bool OpenPrinterDC(QPrinter& printer, const char* printerName);
    bool PrintPage(int page, bool index);
    bool Print(DokpPrintJob job);
    // The print dialog modal over parent, then the pages chosen printed; false when it
    // was cancelled or the job could not start. The second form runs the dialog given.
    bool PrintDialog(CWin* parent);
    bool PrintDialog(CWin* parent, DokpStampaDocDialog& dialog);
    // The page-settings dialog modal over parent; true at OK. When the page size, a margin
    // or the gutter changed and repaginate is set, the document is paginated again.
    bool EditPageSettings(CWin* parent, bool repaginate);
    // When set, printing writes a PDF file here instead of using a printer.
    void SetPrintOutputFile(const CString& pdfPath) { m_printOutputFile = pdfPath; }

    // RTF. The export writes the main text's runs, formats and tables (figures, fields and
    // index entries carry nothing); the import reads a body written by RTFFilekvr.
    bool ExportRtfFile(CString fileName);
    bool WriteRtf(RTFFilekvr& rtf, bool progress);
    int ExportCommandToRtf(int pos, CString& pending, finfo& state, RTFFilekvr& rtf);
    static void MergeCellFormat(RTFFilekvr& rtf, const finfo& state);
    // The whole RTF text of the main text, as a rich-text control is filled with it.
    bool ShowInRichEdit(CString& rtfText);
    // Streams that text into the dialog's rich-text control; the stream's result.
    bool ShowInRichEdit(CDialog* dialog, int controlId);
    bool ImportRtf(RTFFilekvr& rtf);
    bool ImportRtfFile(CString fileName, bool flag = false);
    static bool RtfFileToMarkup(CString fileName, CString& markup);

    // Drawings.
    bool BeginDrawing(int flags, int x, int width, int height, float unit, int frameWidth, uint32_t frameColour);
    bool DrawLine(float x1, float y1, float x2, float y2);
    bool DrawCircle(float x, float y, float r);
    bool DrawPolyline(const float points[][2], int n);
    bool BeginPolyline(int n);
    bool PolylinePoint(float x, float y);
    bool DrawDot(float x, float y, float r);
    bool SetDrawColour(uint32_t colour);
    bool DrawText(int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    bool EndDrawing();
    int RenderDrawing(bool drawing, DokpCanvas& dc, int position);

    // Measuring and line layout.
    void PrepareDc(DokpCanvas& dc);
    void SetAlignBottom(DokpCanvas& dc) { dc.SetTextAlign(DokpCanvas::AlignBottom); }
    void SetAlignBaseline(DokpCanvas& dc) { dc.SetTextAlign(DokpCanvas::AlignBaseline); }
    DokpFont CreateStateFont(DokpCanvas& dc, const finfo& state) const;
    DokpFont CreateLayoutFont(const finfo& state) const;
    void MeasureRun(const CString& text, DokpCanvas& dc, const finfo& state, int& width, int& height);
    int ApplySpacing(const finfo& state, int height) const;
    int NextTabStop(int position, int limit) const;
    int EmptyLineHeight(DokpCanvas& dc, const finfo& state);
    bool LayoutLine(DokpCanvas& dc, int& lineEnd);

    // Command execution.
    int ExecCommand(bool drawing, DokpCanvas& dc, int pos, finfo& state);
    int ReadImageBlock(int pos, int& x, int& y, int& width, int& height, int& value, int& imageIndex) const;

    // Pagination.
    void Paginate(DokpCanvas& dc);
    void PaginateText(DokpCanvas& dc);
    int EnsurePaginated();

    // Lines and pages.
    bool DrawTextLine(DokpCanvas& dc, int& lineEnd, bool drawing);
    void DrawRule(DokpCanvas& dc, int x1, int y1, int x2, int y2, int penWidth, uint32_t colour);
    void DrawPageCircle(DokpCanvas& dc, int x, int y, int radius, int penWidth, uint32_t colour);
    void DrawImage(DokpCanvas& dc, int imageIndex, int x, int y, int width, int height);
    bool DrawPage(DokpCanvas& dc, int page);
    bool DrawIndexPage(DokpCanvas& dc, int page);
    bool DrawPrintPage(DokpCanvas& dc, int page);
    bool DrawPrintIndexPage(DokpCanvas& dc, int page);
    // One printed page on a printer's surface: at zoom 1, measured at zoom 1 on the
    // measuring surface, positions in page units; zoom and state are restored.
    bool DrawPrintedPage(DokpCanvas& dc, int page, bool index);

    // The surface text is measured on when printing or zoomed; a screen-compatible one is
    // made on first use when none was given.
    void SetMeasureDc(std::unique_ptr<DokpCanvas> dc);
    DokpCanvas& MeasureDc();
    // The progress reports of pagination (when m_bShowProgress is set), printing and the
    // RTF export go here; without one they go to the window layer's progress dialog.
    void SetProgress(DokpProgress* progress) { m_progress = progress; }
    DokpProgress* GetProgress() const { return m_progress; }

    // Read access.
    const CBufferkvr& GetText() const { return m_bufText; }
    const CBufferkvr& GetIndexText() const { return m_bufIndex; }
    const CBufferkvr& GetHeaderText() const { return m_bufHeader; }
    const CBufferkvr& GetFooterText() const { return m_bufFooter; }
    CBufferkvr& TargetBuffer() { return *m_pTarget; }
    const finfo& GetState() const { return m_state; }
    const pagegeometry& GetPage() const { return m_page; }
    double GetZoom() const { return m_dZoom; }
    bool IsZoomed() const { return m_bZoomed != 0; }
    int GetPages() const { return m_nPages; }
    int GetIndexPages() const { return m_nIndexPages; }
    const CArray<cmpctfinfo>& GetPageRecords() const { return m_aPages; }
    const CArray<cmpctfinfo>& GetIndexPageRecords() const { return m_aIndexPages; }
    const CArray<linkinfo>& GetLinks() const { return m_aLinks; }
    int GetImageCount() const { return m_aImages.GetCount(); }
    const NewCBitmapkvr* GetImage(int i) const;
    CString GetImageName(int i) const;
    int GetFormatVersion() const { return m_nVersion; }
    int GetCellsInRow() const { return m_nCellsInRow; }
    bool IsBusy() const { return m_bBusy != 0; }
    bool HasBackground() const { return m_bBackground != 0; }
    const NewCBitmapkvr& GetBackground() const { return *m_bmpBackground; }

    // Public settings, as callers set them directly.
    int32_t m_xOrigin = 10, m_yOrigin = 10;
    unsigned char m_bShowGuides = 0;
    unsigned char m_bMirrorMargins = 0;
    int32_t m_nMaxPages = 0;
    uint32_t m_nUserValue = 0;
    unsigned char m_bShowProgress = 1;
    unsigned char m_bReserved = 0;
    pagegeometry m_page;
    int32_t m_nHeaderHeight = 80, m_nFooterHeight = 80;
    unsigned char m_bFooterLogos = 1;
    unsigned char m_bRightTabToEdge = 0;
    int32_t m_nExtraRunWidth = 0;
    int32_t m_nCurPage = 1;
    int32_t m_nLogoKind = 2;
    finfo m_state;

private:
    template <class... W> static CArray<int> Widths(int columns, W... widths)
    {
        CArray<int> a;
        const int all[] = {static_cast<int>(widths)..., 0};
        for (int i = 0; i < columns && i < static_cast<int>(sizeof...(W)); ++i)
            a.Add(all[i]);
        if (columns > static_cast<int>(sizeof...(W)))
            a.SetSize(0);
        return a;
    }
    const unsigned char* Bytes() const { return reinterpret_cast<const unsigned char*>(m_pTarget->GetData()); }
    int TextLength() const { return m_pTarget->GetLength(); }
    int CmdLength(int pos) const;
    void AppendCompiled(const char* text, int n);
    void Append16(int v);
    void AppendVarIndex(int cmd, int withPage, int linkId, bool anchor, const char* text);
    int CellImpl(bool fill, uint32_t colour, const char* text);
    void AppendRowLayout(int code, int rowHeight, const CArray<int>& widths);
    bool TableStartImpl(unsigned char code, int flags, int x, int rowHeight, int ruleColour, int ruleWidth,
                        const CArray<int>& widths);
    void DrawingBounds(float x, float y);
    void AppendFloat(float v);
    void ShowTerminatorBox(const char* from, int n);
    cmpctfinfo PageRecord() const;
    bool Line(DokpCanvas& dc, int& lineEnd, bool render);
    void RenderLine(DokpCanvas& dc, int end, int width, int height, int lineEnd, int words);
    void ApplyStateCommand(int pos, finfo& state);
    void DrawRun(const CString& text, DokpCanvas& dc, const finfo& state, int height);
    void DrawRunAt(const CString& text, DokpCanvas& dc, const finfo& state, int height, int stop);
    bool DrawPageImpl(DokpCanvas& dc, int page, bool index, bool print);
    void DrawGuides(DokpCanvas& dc);
    void DrawBackground(DokpCanvas& dc);
    void DrawBand(DokpCanvas& dc, const CBufferkvr& text, bool header, int top);
    void PaginatePass(DokpCanvas& dc, CArray<cmpctfinfo>& records, int32_t& count, bool& cancelled, const char* title,
                      DokpProgress* progress);
    // The progress dialog of a long run: the one given with SetProgress, else the window
    // layer's progress dialog without an owner (made into `own`) while the window kernel
    // runs on this thread; null when none can be shown.
    DokpProgress* RunProgress(std::unique_ptr<DokpProgress>& own);
    void PaginateImpl(DokpCanvas& dc, bool withIndex);
    void ExecTableStart(DokpCanvas& dc, int pos, bool header);
    int TablePlacementX(int flags, int offset, int total) const;
    void ExecCell(bool drawing, DokpCanvas& dc, int pos);
    void ExecEndTable(bool drawing, DokpCanvas& dc);
    void ExecIndex(int pos, bool anchor);
    int LX(int x) const;
    int LY(int y) const;
    int LL(int l) const;
    void ClearImages();
    // The pages on the printer (on `setup` when given, as the print dialog set it up); the
    // progress dialog only for a print job, not for one page.
    bool RunPrint(const dokp::PrintSequence& pages, bool index, const char* printer, bool withProgress,
                  QPrinter* setup = nullptr);

    int32_t m_nLayoutBreaks = 0;
    int32_t m_nPages = 0;
    int32_t m_nIndexPages = 0;
    CBufferkvr* m_pTarget;
    CBufferkvr m_bufText;
    CBufferkvr m_bufIndex;
    CBufferkvr m_bufHeader;
    CBufferkvr m_bufFooter;
    int32_t m_nReadPos = 0;
    unsigned char m_bBackground = 0;
    std::unique_ptr<NewCBitmapkvr> m_bmpBackground;
    CArray<linkinfo> m_aLinks;
    CArray<NewCBitmapkvr*> m_aImages;
    CArray<CString> m_aImageNames;
    int32_t m_x = 150, m_y = 200;
    std::unique_ptr<NewCBitmapkvr> m_hLogo1, m_hLogo2;
    bool m_bLogosLoaded = false;
    CArray<cmpctfinfo> m_aPages;
    CArray<cmpctfinfo> m_aIndexPages;
    CStack<localpos> m_stackPos;
    CStack<localpos> m_stackState;
    CArray<int> m_aColWidths;
    int32_t m_nRowHeight = 0;
    int32_t m_nRuleColour = 0, m_nRuleWidth = 0;
    int32_t m_nTableX = 0;
    int32_t m_nTableFlags = 0;
    int32_t m_nCurColumn = 0;
    int32_t m_nRowY = 0;
    int32_t m_nSavedTextLeft = 0, m_nSavedTextRight = 0;
    int32_t m_nCellTextOffset = 0;
    int32_t m_nHeaderRowsHeight = 0;
    int32_t m_nTableCmdPos = 0;
    unsigned char m_bRowOpen = 0, m_bInHeader = 0, m_bBrokeInTable = 0;
    uint32_t m_rgbCellFill = 0;
    unsigned char m_bBuildingIndex = 0, m_bDrawingIndex = 0;
    std::unique_ptr<DokpCanvas> m_dc;
    DokpCanvas* m_measure = nullptr;  // m_dc, or the parent document's when borrowed
    DokpFont m_hFont;
    finfo m_stateSaved;
    unsigned char m_bBusy = 0;
    unsigned char m_bPrinting = 0;
    double m_dZoom = 1.0;
    unsigned char m_bZoomed = 0;
    int32_t m_nVersion = 7;
    int32_t m_nDrawingLenPos = 0;
    float m_fMinX = 1e20f, m_fMaxX = -1e20f, m_fMinY = 1e20f, m_fMaxY = -1e20f;
    unsigned char m_bInDrawing = 0;
    int32_t m_nHeaderHeightPos = -1;
    unsigned char m_bDefiningHeader = 0;
    int32_t m_nColumns = 0, m_nCellsInRow = 0, m_nRowHeightDef = 0, m_nHeaderTotal = 0;
    int32_t m_nPolylineLeft = 0;
    int32_t m_nDrawingDepth = 0;  // drawings nested in drawing texts being drawn
    int32_t m_nPrintLimit = -1;  // drawing of a printed page stops here; -1 = end of text
    unsigned char m_bMeasuringLine = 0;  // RenderLine places its runs without drawing them
    int32_t m_nLineRight = 0;  // where the runs of the last line rendered ended
    DokpProgress* m_progress = nullptr;
    CString m_printOutputFile;
};
