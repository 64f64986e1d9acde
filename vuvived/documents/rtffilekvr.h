#pragma once
// RTFFilekvr: writes Rich Text Format (a fixed header with font table, colour table,
// information group and page geometry; a body of formatted runs, paragraphs and tables;
// a fixed trailer) and reads such a body back into a document or into markup.
//
// Writing takes text in a small inline-code language: "|" + letter + argument + ";"
// changes the format of the next run (b bold, i italic, c colour, d size, l left indent,
// f font, j justification, z script); "||" is a literal bar. A format change becomes RTF
// control words only where the format really changed.
//
// Every write to a file is checked: a file that could not be written whole is removed
// and reported by the call that finishes it (Close, SaveAs), never left looking complete.

#include "documents/dokpdefs.h"
#include "framework/carray.h"
#include "framework/cstring.h"
#include "framework/hfile.h"

#include <cstdint>
#include <memory>

class Dokpkvr;

class RTFFilekvr {
public:
    // The format of a run. Fonts: 1 Arial, 2 Times New Roman, 3 Symbol, 4 Courier New.
    // Script: 1 normal, 2 superscript, 3 subscript. Justification: 1 left, 2 right,
    // 3 centre, 4 justified. Lengths in twips; the size in points.
    struct runformat {
        int32_t nFont = 1;
        int32_t nSize = 98;  // no caller's size: the first run always writes its size
        int32_t nScript = 1;
        int32_t nColour = 1;
        int32_t nJustify = 1;
        int32_t nLeftIndent = 0;
        int32_t aTabs[10] = {};
        unsigned char bBold = 0;
        unsigned char bItalic = 0;
        bool operator==(const runformat&) const = default;
    };
    // The reader's format state, at its reset values ("$s;$b;$Z;$jg;$i;$d10;$c1;$fa;$L0;$R0;").
    // Justification here: 1 left, 2 right, 3 justified, 4 centre; font -1 = Arial.
    struct fformatstatus {
        int32_t nSize = 10;
        int32_t nLeftIndent = 0;
        int32_t nRightIndent = 0;
        int32_t nColour = 1;
        int32_t nScript = 1;
        int32_t nFont = -1;
        int32_t nJustify = 3;
        unsigned char bBold = 0;
        unsigned char bItalic = 0;
        unsigned char bUnderline = 0;
        bool operator==(const fformatstatus&) const = default;
    };

    RTFFilekvr();
    // A copy of the writer's formats, geometry, texts and table state; never the file.
    RTFFilekvr(const RTFFilekvr& other);
    RTFFilekvr& operator=(const RTFFilekvr&) = delete;
    ~RTFFilekvr();

    // ---- file and text ----
    void BuildHeader();
    // Creates the file (a bare name goes to the library's folder); the body streams to it.
    bool Open(CString fileName);
    // Writes what is left and the trailer and closes; 0 when no file was open or the file
    // could not be written whole (it is then removed).
    int Close();
    int SaveAs(CString fileName);
    // The header, the body and the trailer written to a file; the body's is false (nothing
    // written) when the body is empty.
    bool WriteHeader(ChFile& file) const;
    bool WriteBody(ChFile& file) const;
    bool WriteTrailer(ChFile& file) const;
    bool GetText(CString& out) const;
    bool IsOpen() const { return m_bFileOpen != 0; }

    RTFFilekvr& operator+=(const RTFFilekvr& other);
    void Prepend(const RTFFilekvr& other);
    void RestoreTabs();

    // ---- writing ----
    void Write(const char* text);
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool FlushFormat();
    bool FlushCellFormat();
    bool StartTable(int cellGap, const CArray<int>& widths);
    template <class... W> bool StartTable(int cellGap, int count, W... widths)
    {
        CArray<int> a;
        const int all[] = {static_cast<int>(widths)..., 0};
        for (int i = 0; i < count && i < static_cast<int>(sizeof...(W)); ++i)
            a.Add(all[i]);
        return StartTable(cellGap, a);
    }
    void Cell(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // One cell whose text is taken as it is (not as a printf format).
    void CellText(const char* text);
    void EndTable();
    bool InTable() const { return m_bInTable != 0; }

    // ---- reading ----
    bool Load(CString fileName);
    bool AppendFile(CString fileName);
    // The body part of an RTF text held in memory (what Load takes from a file).
    bool LoadText(const char* data, int size, bool append = false);
    bool ReadInto(Dokpkvr& document);
    bool ReadAsMarkup(CString& markup);
    // One control word (without its backslash; "}" for a group end) read into a document
    // or a markup text, against the reader state and the given group stack.
    void ControlWord(const CString& word, Dokpkvr& document, CStack<fformatstatus>& stack);
    void ControlWordMarkup(const CString& word, CString& markup, CStack<fformatstatus>& stack);

    // ---- fields callers set or read ----
    runformat m_current, m_written, m_previous, m_spare, m_plain, m_tableStart;
    int32_t m_nPaperWidth = 11906, m_nPaperHeight = 16838;
    int32_t m_nLeftMargin = 1134, m_nRightMargin = 1134, m_nTopMargin = 1417, m_nBottomMargin = 1134;
    int32_t m_nGutter = 0;
    CString m_body;
    CString m_header;
    CString m_trailer;
    fformatstatus m_reader;

    // The operator name written in the information group.
    static const char* OperatorName() { return "Tarvisk"; }

private:
    class Sink;
    bool TakeBody(const char* data, int size, bool append);
    bool TakeFile(CString fileName, bool append, bool readWrite);
    void Read(Sink& sink);
    void ControlWord(const CString& word, Sink& sink, CStack<fformatstatus>& stack);
    void ResetReader(Sink& sink);
    void GroupSwitch(const runformat& f, bool always);
    void FormatSteps(const runformat& f);
    void Streamed(const char* bytes, int n);
    bool StreamOut();

    unsigned char m_bInTable = 0;
    CArray<int> m_aWidths;
    int32_t m_nCurCell = 0;
    int32_t m_nCellGap = 0;
    std::unique_ptr<ChFile> m_file;
    CString m_fileName;   // the target name; the file is written under a temporary one
    CString m_tempName;
    unsigned char m_bFileOpen = 0;
    unsigned char m_bHeaderWritten = 0;
    bool m_bWriteFailed = false;
    bool m_bFormatWritten = false;  // the body holds a format change since the header
};

RTFFilekvr operator+(const RTFFilekvr& a, const RTFFilekvr& b);

namespace rtf {
// Twips from 0.1 mm and back, truncating. The way back multiplies by the double factor in
// extended precision, so 567 twips give 99 and 1134 give 199 (the product lies just below
// the whole number).
inline int toTwips(int tenths) { return static_cast<int>(tenths * 5.67); }
inline int fromTwips(int twips)
{
    return static_cast<int>(static_cast<long double>(twips) * static_cast<long double>(0.1763668430335097));
}
} // namespace rtf
