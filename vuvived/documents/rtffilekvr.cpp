/*
 * Writes RTF from text with "|" codes and reads RTF back into the document engine's "$" markup.
 * When writing, codes change m_current, a flush turns it into control words, and the result
 * gathers in m_body between a ready-made header and trailer; with a file open, a body grown past
 * its limit is streamed out and emptied, and Close adds the rest. When reading, a load cuts the
 * body out of a whole file into the same m_body, and the reader walks it with a stack of format
 * states, sending text and format changes to a sink. A flush keeps both the last written format
 * and the one before it, because codes can ask to go back.
 */
#include "documents/rtffilekvr.h"

#include "documents/dokpkvr.h"

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// A printf-style text, however long.
std::string formatText(const char* format, va_list args)
{
    // The first vsnprintf uses up the list it is given, and a long text needs a second pass, so
    // the first one works on a copy.
    va_list copy;
    va_copy(copy, args);
    char small[512];
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0)
        return std::string();
    // The result excludes the final zero: 511 characters still fit the buffer, 512 do not.
    if (n < static_cast<int>(sizeof small))
        return std::string(small, static_cast<size_t>(n));
    // One byte more for the zero that vsnprintf writes; the resize below takes it off again.
    std::string s(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(s.data(), s.size(), format, args);
    s.resize(static_cast<size_t>(n));
    return s;
}

// The fixed header, in its fragments; OPERATOR and GEOMETRY mark the two variable ones.
const char* const OPERATOR = reinterpret_cast<const char*>(1);
// Both markers are made-up addresses that serve for comparison only; reading through them would
// crash.
const char* const GEOMETRY = reinterpret_cast<const char*>(2);
// The last fragment leaves a group open, so the body starts inside it and the trailer has to close
// it. The order of the \colortbl entries gives colour numbers their meaning, and the font table
// gives \f0 to \f3 theirs.
const char* const headerFragments[] = {
    "{\\rtf1\\ansi\\ansicpg1252\\uc1 \\deff1\\deflang1033\\deflangfe1040{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2{\\*\\pa",
    "nose 02020603050405020304}Times New Roman;}\r\n{\\f1\\fswiss\\fcharset0\\fprq2{\\*\\panose 020b0604020202020204}Arial;}",
    "{\\f3\\froman\\fcharset2\\fprq2{\\*\\panose 05050102010706020507}Symbol;}{\\f2\\fmodern\\fcharset0\\fprq1{\\*\\panos",
    "e 02070309020205020404}Courier New;}\r\n{\\f16\\froman\\fcharset238\\fprq2 Times New Roman CE;}{\\f17\\froman\\fchars",
    "et204\\fprq2 Times New Roman Cyr;}\r\n{\\f19\\froman\\fcharset161\\fprq2 Times New Rom",
    "an Greek;}{\\f20\\froman\\fcharset162\\fprq2 Times New Roman Tur;}\r\n{\\f21\\froman\\fcharset186\\fprq2 Times New Roman",
    " Baltic;}{\\f22\\fswiss\\fcharset238\\fprq2 Arial CE;}\r\n{\\f23\\fswiss\\fcharset204\\fprq2 Arial Cyr;}{\\f25\\fswiss\\",
    "fcharset161\\fprq2 Arial Greek;}\r\n{\\f26\\fswiss\\fcharset162\\fprq2 Arial Tur;}\r\n{\\f27\\fswiss\\fcharset186\\fprq2 Ari",
    "al Baltic;}}\r\n{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green255\\blue255;\\red0\\green255\\bl",
    "ue0;\\red255\\green0\\blue255;\\red255\\green0\\blue0;\\red255\\green255\\blue0;\\red255\\green255\\blue255;\\red0\\",
    "green0\\blue128;\\red0\\green128\\blue128;\r\n\\red0\\green128\\blue0;\\red128\\green0\\blue128;\\red128\\green0\\blue0;",
    "\\red128\\green128\\blue0;\\red128\\green128\\blue128;\\red192\\green192\\blue192;}{\\stylesheet{\\nowidctlpar\\widc",
    "tlpar\\adjustright \\f1\\fs20\\lang1040\\cgrid \\snext0 Normal;}\r\n{\\*\\cs10 \\additive Default Paragraph Font;}}\r\n{\\in",
    "fo{\\title TITOLO}{\\subject OGGETTO}{\\author AUTORE}{\\keywords PAROLECHIAVE}{\\doccomm COMMENTI}{\\operator ",
    OPERATOR,
    "}",
    "{\\creatim\\yr2008\\mo2\\dy27\\hr15\\min14}{\\revtim\\yr2008\\mo2\\dy28\\min32}{\\version15}{\\edmins21}\r\n{\\nofpages1",
    "}{\\nofwords1}{\\nofchars5}{\\*\\manager MANAGER}{\\*\\company SOCIETA}{\\*\\category CATEGORIA}{\\nofcharsws0}{\\vern73}}\r\n",
    GEOMETRY,
    " \\deftab709\\widowctrl\\ftnbj\\aenddoc\\hyphhotz283\\hyphcaps0\\formshade\\viewkind1\\viewscale100\\pgbrdrhead\\pgbrdrfoot \\fet0\\sectd \\linex0\\headery7",
    "09\\footery709\\colsx709\\endnhere\\sectdefaultcl{\\*\\pnseclvl1\\pnucrm\\pnstart1\\pnindent720\\pnhang{\\pntxta .}}\r\n{",
    "\\*\\pnseclvl2\\pnucltr\\pnstart1\\pnindent720\\pnhang{\\pntxta .}}\r\n{\\*\\pnseclvl3\\pndec\\pnstart1\\pnindent720\\pnh",
    "ang{\\pntxta .}}{\\*\\pnseclvl4\\pnlcltr\\pnstart1\\pnindent720\\pnhang{\\pntxta )}}\r\n{\\*\\pnseclvl5\\pndec\\pnstart1",
    "\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}}{\\*\\pnseclvl6\\pnlcltr\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}\r\n{\\",
    "pntxta )}}{\\*\\pnseclvl7\\pnlcrm\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}}\r\n{\\*\\pnseclvl8\\pnlcltr\\pn",
    "start1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}}\r\n{\\*\\pnseclvl9\\pnlcrm\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}",
    "{\\pntxta )}}",
    "\\pard\\plain \\qj\\nowidctlpar\\widctlpar\\adjustright \\f1\\fs20\\lang1040\\cgrid {",
    "\\b\\i\\fs16\\cf2 ",

};

// The group switch of a run, by script (rows) and font 1 to 4 (columns).
const char* const groupSwitch[3][4] = {
    {"}{\\lang1033\\super\\cgrid0 ", "}{\\f0\\lang1033\\super\\cgrid0 ", "}{\\f3\\lang1033\\super\\cgrid0 ",
     "}{\\f2\\lang1033\\super\\cgrid0 "},
    {"}{\\lang1033\\sub\\cgrid0 ", "}{\\f0\\lang1033\\sub\\cgrid0 ", "}{\\f3\\lang1033\\sub\\cgrid0 ",
     "}{\\f2\\lang1033\\sub\\cgrid0 "},
    {"}{\\lang1033\\cgrid0 ", "}{\\f0\\lang1033\\cgrid0 ", "}{\\f3\\lang1033\\cgrid0 ", "}{\\f2\\lang1033\\cgrid0 "},
};

} // namespace

RTFFilekvr::RTFFilekvr()
{
    // The header is a finished text made from the paper and margin fields, so a later change of
    // those fields shows in it only after another BuildHeader.
    BuildHeader();
}

// The open file is left out: m_file has a single owner, so the copy has no share in what the
// source is writing. The list is kept by hand, and a new field that belongs to the text or the
// format has to be added to it.
RTFFilekvr::RTFFilekvr(const RTFFilekvr& o)
    : m_current(o.m_current), m_written(o.m_written), m_previous(o.m_previous), m_spare(o.m_spare),
      m_plain(o.m_plain), m_tableStart(o.m_tableStart), m_nPaperWidth(o.m_nPaperWidth),
      m_nPaperHeight(o.m_nPaperHeight), m_nLeftMargin(o.m_nLeftMargin), m_nRightMargin(o.m_nRightMargin),
      m_nTopMargin(o.m_nTopMargin), m_nBottomMargin(o.m_nBottomMargin), m_nGutter(o.m_nGutter),
      m_body(o.m_body), m_header(o.m_header), m_trailer(o.m_trailer), m_reader(o.m_reader),
      m_bInTable(o.m_bInTable), m_aWidths(o.m_aWidths), m_nCurCell(o.m_nCurCell), m_nCellGap(o.m_nCellGap),
      m_bFormatWritten(o.m_bFormatWritten)
{
}

RTFFilekvr::~RTFFilekvr()
{
    // A file still open is finished and put in place here, but its success can then no longer be
    // learnt; a caller that needs it calls Close first.
    Close();
}

void RTFFilekvr::BuildHeader()
{
    m_header = CString();
    for (const char* f : headerFragments) {
        // The markers are tested by address before the general case, which would read them as
        // text.
        if (f == OPERATOR)
            m_header += OperatorName();
        else if (f == GEOMETRY)
            m_header.AppendFormat("\\gutter%d\\paperw%d\\paperh%d\\margl%d\\margr%d\\margt%d\\margb%d", m_nGutter,
                                  m_nPaperWidth, m_nPaperHeight, m_nLeftMargin, m_nRightMargin, m_nTopMargin,
                                  m_nBottomMargin);
        else
            m_header += f;
    }
    // \par ends the last paragraph, the first brace closes the group the header left open and the
    // second closes the document. TakeBody finds the end of a body by this same pattern.
    m_trailer = "\\par }}";
}

// ---- file ----

// The file is written under a temporary name and put in place by Close only when every
// write went through: with unchecked writes, a full disk would leave a cut RTF file in
// place of the old one and Close would report it written.
bool RTFFilekvr::Open(CString fileName)
{
    // An earlier file is completed first, and stays completed even if the new one cannot be
    // opened. Text already in m_body is kept and goes into the new file.
    Close();
    CString path;
    if (!kvr::resolvePath(kvr::libraryModule(), fileName.c_str(), nullptr, path))
        return false;
    auto file = std::make_unique<ChFile>();
    // The temporary file lies in the same directory as the target, so the rename in Close stays
    // within one file system.
    const CString temporary = path + ".tmp~";
    if (!file->Create(nullptr, temporary.c_str()))
        return false;
    // The members change only once the temporary file exists, so a failed creation leaves the
    // object with no file open.
    m_file = std::move(file);
    m_fileName = path;
    m_tempName = temporary;
    m_bFileOpen = 1;
    // The header goes out with the first StreamOut, not here.
    m_bHeaderWritten = 0;
    m_bWriteFailed = false;
    return true;
}

// After one failed write the later ones are skipped, and the failure stays noted until the next
// Open, so callers need not check each piece.
void RTFFilekvr::Streamed(const char* bytes, int n)
{
    if (n <= 0 || !m_file || m_bWriteFailed)
        return;
    const int before = m_file->GetCount();
    // Write's result is taken as the file's running count: with 100 bytes before and 50 to write,
    // it has to come back as 150.
    if (m_file->Write(bytes, n) - before != n)
        m_bWriteFailed = true;
}

// Sends the header once and then the present body. It does not empty m_body; Write does that after
// calling it, or the same text would go out again.
bool RTFFilekvr::StreamOut()
{
    if (!m_bHeaderWritten) {
        Streamed(m_header.Ptr(), m_header.GetLength());
        m_bHeaderWritten = 1;
    }
    Streamed(m_body.Ptr(), m_body.GetLength());
    return !m_bWriteFailed;
}

// Gives 1 only when every counted write and the rename succeeded, and 0 also when no file was
// open.
int RTFFilekvr::Close()
{
    if (!m_bFileOpen)
        return 0;
    StreamOut();
    Streamed(m_trailer.Ptr(), m_trailer.GetLength());
    // The file is closed before the rename, so that the name is given to a file no longer being
    // written.
    m_file->Close();
    m_file.reset();
    m_bFileOpen = 0;
    bool ok = !m_bWriteFailed;
    // The rename replaces an older file of that name in one step, so a reader finds either the old
    // text or the new one.
    if (ok)
        ok = std::rename(m_tempName.c_str(), m_fileName.c_str()) == 0;
    // Reached by a failed write and by a failed rename alike; the file under the real name is left
    // as it was.
    if (!ok)
        std::remove(m_tempName.c_str());
    return ok ? 1 : 0;
}

// Writes a separate file from the texts in memory and does not touch a file opened with Open.
// While such a file is open, m_body holds only what has not been streamed yet.
int RTFFilekvr::SaveAs(CString fileName)
{
    return dokp::writeWhole(fileName, [this](ChFile& file) {
               // Success is judged by the total length alone. The results of the three parts are
               // not needed, and an empty body, for which WriteBody gives false, is no failure.
               const int n = m_header.GetLength() + m_body.GetLength() + m_trailer.GetLength();
               WriteHeader(file);
               WriteBody(file);
               WriteTrailer(file);
               return file.GetCount() == n;
           })
               ? 1
               : 0;
}

bool RTFFilekvr::WriteHeader(ChFile& file) const
{
    file.Write(m_header.Ptr(), m_header.GetLength());
    return true;
}

bool RTFFilekvr::WriteBody(ChFile& file) const
{
    if (m_body.GetLength() == 0)
        return false;
    file.Write(m_body.Ptr(), m_body.GetLength());
    return true;
}

bool RTFFilekvr::WriteTrailer(ChFile& file) const
{
    file.Write(m_trailer.Ptr(), m_trailer.GetLength());
    return true;
}

// The result tells whether there is a body; header and trailer are put into the text in either
// case, which makes a valid empty document.
bool RTFFilekvr::GetText(CString& out) const
{
    out = CString();
    out.AllocSpace(m_header.GetLength() + m_body.GetLength() + m_trailer.GetLength() + 10);
    out += m_header;
    out += m_body;
    out += m_trailer;
    return m_body.GetLength() > 0;
}

// Only the body is joined; header, page measures and format state remain those of the left side.
RTFFilekvr& RTFFilekvr::operator+=(const RTFFilekvr& other)
{
    m_body += other.m_body;
    return *this;
}

RTFFilekvr operator+(const RTFFilekvr& a, const RTFFilekvr& b)
{
    // Works on a copy of the left operand, so both operands stay unchanged.
    RTFFilekvr r(a);
    r += b;
    return r;
}

void RTFFilekvr::Prepend(const RTFFilekvr& other)
{
    if (other.m_body.GetLength() == 0)
        return;
    // The joined text is built apart and assigned last, so prepending an object to itself doubles
    // its body correctly.
    CString body = other.m_body;
    body += m_body;
    m_body = body;
}

// Takes back the ten tab stops of the format before the last one written. Nothing is written here;
// the next flush finds the difference and writes it.
void RTFFilekvr::RestoreTabs()
{
    for (int i = 0; i < 10; ++i)
        m_current.aTabs[i] = m_previous.aTabs[i];
}

// ---- format changes ----

void RTFFilekvr::GroupSwitch(const runformat& f, bool always)
{
    // The columns of the table cover fonts 1 to 4; another number writes no switch and so cannot
    // reach outside it.
    if (f.nFont < 1 || f.nFont > 4)
        return;
    // Font 1 in normal script is what \plain gives under the header's \deff1, so running text
    // needs no switch for it.
    if (!always && f.nFont == 1 && f.nScript == 1)
        return;
    // Script 2 is superscript, 3 subscript, anything else normal. Script 2 with font 3 takes row
    // 0, column 2: "}{\f3\lang1033\super\cgrid0 ". Each entry closes one group and opens one,
    // which keeps the braces balanced.
    const int row = f.nScript == 2 ? 0 : f.nScript == 3 ? 1 : 2;
    m_body += groupSwitch[row][f.nFont - 1];
}

void RTFFilekvr::FormatSteps(const runformat& f)
{
    // Value 1 writes nothing, because a paragraph is left-aligned after \pard.
    if (f.nJustify == 2)
        m_body += "\\qr";
    else if (f.nJustify == 3)
        m_body += "\\qc";
    else if (f.nJustify == 4)
        m_body += "\\qj";
    if (f.nLeftIndent > 0)
        m_body.AppendFormat("\\li%d ", f.nLeftIndent);
    if (f.bItalic)
        m_body += "\\i";
    if (f.bBold)
        m_body += "\\b";
    // \fs counts half points, so size 10 becomes \fs20. Size 98 is the one for which no \fs is
    // written.
    if (f.nSize != 98)
        m_body.AppendFormat("\\fs%d ", f.nSize * 2);
    // The number is a place in the header's \colortbl: 2 is blue, 6 red. Colour 1, black, is not
    // written.
    if (f.nColour != 1)
        m_body.AppendFormat("\\cf%d ", f.nColour);
}

bool RTFFilekvr::FlushFormat()
{
    // Inside a table the comparison with the last written format does not apply, since each cell
    // is a group of its own.
    if (m_bInTable)
        return FlushCellFormat();
    // The body opens inside the header's bold italic group (blue, 8 points): the first run
    // always establishes its own format. Skipped when its format equals the initial one,
    // the first text would be shown bold, italic, blue and small, a plainly wrong result.
    if (m_bFormatWritten && m_current == m_written)
        return false;
    // \plain and \pard clear the character and paragraph formats, so the whole format follows, not
    // just what changed.
    m_body += "\r\n\\plain \\pard ";
    for (int t : m_current.aTabs)
        if (t)
            m_body.AppendFormat("\\tx%d ", t);
    GroupSwitch(m_current, false);
    FormatSteps(m_current);
    m_body += "\\nowidctlpar\\widctlpar\\sadjustright ";
    // m_previous has to take the old m_written before that is replaced. With size 10 written,
    // "|d14;" leaves m_previous at 10 and m_written at 14, and a later "|d;" goes back to 10.
    m_previous = m_written;
    m_written = m_current;
    m_bFormatWritten = true;
    return true;
}

bool RTFFilekvr::FlushCellFormat()
{
    // The switch is written even for font 1 in normal script. It closes the brace CellText has
    // just opened and opens the group that "\cell }" ends.
    GroupSwitch(m_current, true);
    FormatSteps(m_current);
    return true;
}

// ---- writing ----

namespace {

// The letters Write has a case for; "z" is handled by the default case there, so a letter added
// here needs a case of its own.
bool isCode(char c)
{
    switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'b': case 'i': case 'c': case 'd': case 'l': case 'f': case 'j': case 'z': return true;
    default: return false;
    }
}

// The number of a code's argument, read up to ';' or the end; -1 when empty or out of range.
int codeNumber(const char* a)
{
    if (*a == ';' || *a == 0)
        return -1;
    // The wide type and the check after each digit stop a long number before it can overflow:
    // 99999999999 gives -1, which callers take as "go back to the previous value".
    long long v = 0;
    for (; *a && *a != ';'; ++a) {
        v = v * 10 + (static_cast<unsigned char>(*a) - '0');
        if (v > INT_MAX || v < INT_MIN)
            return -1;
    }
    return v < 0 ? -1 : static_cast<int>(v);
}

} // namespace

// Splits the text into groups of codes and plain characters. Codes only change m_current; the
// control words follow when the group ends or, in a text that starts without codes, before its
// first character. An empty text writes nothing, not even a format.
void RTFFilekvr::Write(const char* text)
{
    if (!text)
        return;
    bool formatDone = false;
    int run = 0;  // plain characters written in a row
    const char* p = text;
    while (*p) {
        if (*p == '|' && p[1] && p[1] != '|') {
            // A group of codes.
            while (*p == '|' && p[1] && p[1] != '|') {
                const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(p[1])));
                // An unknown letter is dropped with its bar and ends the group; what follows is
                // text, so "|xab" writes "ab".
                if (!isCode(letter)) {
                    p += 2;
                    break;
                }
                const char* a = p + 2;
                const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(*a)));
                runformat& f = m_current;
                switch (letter) {
                // "|bs;" turns bold on, "|b;" returns to the previous state, and another argument
                // turns it off.
                case 'b': f.bBold = c == 's' ? 1 : c == ';' ? m_previous.bBold : 0; break;
                case 'i': f.bItalic = c == 's' ? 1 : c == '-' ? m_previous.bItalic : 0; break;
                // A missing or unusable number brings back the previous colour; size and indent
                // work the same way.
                case 'c': { const int v = codeNumber(a); f.nColour = v < 0 ? m_previous.nColour : v; break; }
                case 'd': { const int v = codeNumber(a); f.nSize = v < 0 ? m_previous.nSize : v; break; }
                case 'l': { const int v = codeNumber(a); f.nLeftIndent = v < 0 ? m_previous.nLeftIndent : v; break; }
                case 'f':
                    // The letters a, t, s and c give fonts 1 to 4, the column order of
                    // groupSwitch: Arial, Times New Roman, Symbol, Courier New. An unknown letter
                    // leaves the font alone.
                    f.nFont = c == 'a' ? 1 : c == 't' ? 2 : c == 's' ? 3 : c == 'c' ? 4 : c == ';' ? m_previous.nFont : f.nFont;
                    break;
                case 'j':
                    // The numbers are those FormatSteps expects: 1 left, 2 right, 3 centred, 4
                    // justified. The reader's own numbers differ for the last two.
                    f.nJustify = c == 's' ? 1 : c == 'd' ? 2 : c == 'c' ? 3 : c == 'g' ? 4
                               : c == ';' ? m_previous.nJustify : f.nJustify;
                    break;
                default:
                    // Only "z" comes here: n for normal, a for superscript, p for subscript.
                    f.nScript = c == 'n' ? 1 : c == 'a' ? 2 : c == 'p' ? 3 : c == ';' ? m_previous.nScript : f.nScript;
                    break;
                }
                // The argument runs to the semicolon; without one, the rest of the text is taken
                // as the argument and nothing of it is written.
                while (*a && *a != ';')
                    ++a;
                p = *a ? a + 1 : a;
            }
            // One flush for the whole group: "|bs;|d14;" counts as a single change, and m_previous
            // becomes the format before both codes.
            FlushFormat();
            formatDone = true;
            run = 0;
            continue;
        }
        if (*p == '|') {
            if (!p[1]) {  // a single bar at the very end
                ++p;
                continue;
            }
            ++p;  // "||": the second bar is written below
        }
        // Text without codes in front still needs the format once, for the first run of a body and
        // for each cell.
        if (!formatDone) {
            FlushFormat();
            formatDone = true;
        }
        const unsigned char ch = static_cast<unsigned char>(*p++);
        if (ch == '\\') {
            m_body += "\\\\";
        } else if (ch == '{' || ch == '}' || ch >= 128) {
            // Braces would be read as groups, and bytes from 128 up are not plain RTF text, so
            // both go out as hexadecimal: 0xE0 becomes \'e0. The smallest value here is 123, so
            // there are two digits without a padding blank.
            m_body.AppendFormat("\\'%2x", ch);
        } else if (ch == '\t') {
            // The space ends the control word and is not text; without it a following letter would
            // join the word.
            m_body += "\\tab ";
        } else if (ch == '\n') {
            // \line breaks the line within the cell's paragraph, where \par would start a new one.
            m_body += m_bInTable ? "\\line " : "\\par ";
        } else if (ch == 12) {
            m_body += "\\page ";
        } else if (ch >= 32) {
            // Control characters without a branch above, the carriage return among them, are left
            // out.
            m_body += static_cast<char>(ch);
            // Breaks up long runs in the file itself. RTF readers ignore such line ends, and so
            // does Read.
            if (++run >= 100) {
                m_body += "\r\n";
                run = 0;
            }
        }
    }
    // With a file open, memory use stays bounded: once the body is longer than its growth step it
    // is written out and emptied. Without one, the whole text stays in m_body.
    if (m_bFileOpen && m_body.GetLength() > m_body.GetGrowthStep()) {
        StreamOut();
        m_body.Truncate(0);
    }
}

void RTFFilekvr::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = formatText(format, args);
    va_end(args);
    // The finished text goes through Write, so a bar inside an argument acts as a code unless it
    // is doubled.
    Write(text.c_str());
}

// Sets up the table without writing anything; the first cell of each row writes the row's
// definition. While m_bInTable is set, Write uses cell formats and \line.
bool RTFFilekvr::StartTable(int cellGap, const CArray<int>& widths)
{
    if (widths.GetCount() == 0)
        return false;
    m_aWidths = widths;
    m_nCellGap = cellGap;
    m_tableStart = m_current;
    m_bInTable = 1;
    m_nCurCell = 0;
    return true;
}

void RTFFilekvr::Cell(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = formatText(format, args);
    va_end(args);
    CellText(text.c_str());
}

// Fills the table cell by cell, left to right. The counter decides when a row is opened and
// closed, so callers just pass the texts in order.
void RTFFilekvr::CellText(const char* text)
{
    const int n = m_aWidths.GetCount();
    // Without a StartTable that gave widths there is no column to write to, and m_aWidths[0] below
    // would not exist.
    if (n == 0)
        return;
    if (m_nCurCell == 0) {
        m_body.AppendFormat("\\trowd \\trgaph%d\\trleft%d\r\n", m_nCellGap, 70);
        m_body.AppendFormat("\\cellx%d\r\n", m_aWidths[0]);
        if (n == 1) {
            m_body += "\\nowidctlpar\\widctlpar\\intbl\\adjustright\r\n";
        } else {
            // \cellx takes the right edge of a cell, not its width, so the widths are added up:
            // 1000, 2000 and 1500 give 1000, 3000 and 4500. The wide type keeps the sum from
            // overflowing.
            long long sum = m_aWidths[0];
            for (int i = 1; i < n; ++i) {
                sum += m_aWidths[i];
                m_body.AppendFormat("\\cellx%lld\\nowidctlpar\\widctlpar\\intbl\\adjustright\r\n", sum);
            }
        }
    }
    m_body += "{";
    Write(text);
    m_body += "\\cell }";
    // The last cell ends the row and sets the counter back, so the next cell starts a new row with
    // its own definition.
    if (++m_nCurCell >= n) {
        m_body += "\\nowidctlpar\\widctlpar\\intbl\\adjustright {\\row }\r\n";
        m_nCurCell = 0;
    }
}

void RTFFilekvr::EndTable()
{
    // Closes the current text group and opens another, so that the trailer still finds one group
    // to close.
    m_body += "\\nowidctlpar\\widctlpar\\adjustright }{\r\n";
    m_bInTable = 0;
}

// ---- reading ----

// Where the reader's markup goes: a document (compiled at once) or a markup text.
class RTFFilekvr::Sink {
public:
    // Exactly one of the two targets is given; Emit uses the string whenever there is no document.
    Sink(Dokpkvr* document, CString* markup) : document_(document), markup_(markup) {}
    void Emit(const char* text)
    {
        if (!*text)
            return;
        if (document_)
            document_->Append(text);
        else
            *markup_ += text;
    }
    void Command(const char* format, int v)
    {
        char b[48];
        std::snprintf(b, sizeof b, format, v);
        Emit(b);
    }
    void NewLine() { Emit(document_ ? "\n" : "\r\n"); }
    // One character of text; a "$" is doubled, the markup's literal dollar.
    void Char(char c)
    {
        // Text is gathered here and sent in one piece. It has to be flushed before a command is
        // emitted, or the command would overtake the text in front of it.
        text_ += c;
        if (c == '$')
            text_ += c;
    }
    void Flush()
    {
        // Sent as a C string, which a zero byte would cut short; the reader keeps such bytes out
        // through textByte.
        Emit(text_.c_str());
        text_.clear();
    }

private:
    Dokpkvr* document_;
    CString* markup_;
    std::string text_;
};

// Finds the body by its surroundings: after the first "{" that follows the first \plain, up to the
// last \par before the final "}}". From "\plain {Ciao\par }}" it takes "Ciao". In a file with this
// class's header the body begins with the format words that end that header.
bool RTFFilekvr::TakeBody(const char* d, int size, bool append)
{
    if (!d || size <= 0)
        return false;
    // Compares at a position without reading past the end; the data need not end in a zero.
    auto at = [&](int i, const char* word) {
        for (int k = 0; word[k]; ++k)
            if (i + k >= size || d[i + k] != word[k])
                return false;
        return true;
    };
    int plain = -1;
    for (int i = 0; i + 6 <= size; ++i)
        if (at(i, "\\plain")) {
            plain = i;
            break;
        }
    if (plain < 0)
        return false;
    int brace = -1;
    for (int i = plain + 6; i < size; ++i)
        if (d[i] == '{') {
            brace = i;
            break;
        }
    if (brace < 0)
        return false;
    int close = -1;
    // Searched from the end, so that a "}}" within the text is not taken for the end of the
    // document. It starts at size - 2 because two bytes are read.
    for (int i = size - 2; i >= 0; --i)
        if (d[i] == '}' && d[i + 1] == '}') {
            close = i;
            break;
        }
    if (close < 0)
        return false;
    int par = -1;
    // Starts four bytes before the braces, so the whole mark lies in front of them.
    for (int i = close - 4; i >= 0; --i)
        if (at(i, "\\par")) {
            par = i;
            break;
        }
    // The body lies strictly between the brace and the paragraph mark, and holds something.
    if (par <= brace + 1)
        return false;
    const int n = par - brace - 1;
    // Cleared only after all the marks are found, so LoadText with unusable data leaves the old
    // body in place.
    if (!append)
        m_body = CString();
    // The growth step is also the length at which Write starts to stream, so raising it here moves
    // that limit too.
    if (m_body.GetGrowthStep() < (n & 0xFFFF))
        m_body.SetGrowthStep(n & 0xFFFF);
    // Copied with its length: taken as a C string, the body would end at a zero byte of the
    // file and the text after it be lost. The reader drops such a byte alone.
    CString bytes;
    char* to = bytes.GetBuffer(n);
    if (bytes.GetCapacity() <= n)
        return false;  // no room for the body: nothing appended
    std::memcpy(to, d + brace + 1, static_cast<size_t>(n));
    m_body += bytes;
    return true;
}

bool RTFFilekvr::LoadText(const char* data, int size, bool append)
{
    return TakeBody(data, size, append);
}

bool RTFFilekvr::TakeFile(CString fileName, bool append, bool readWrite)
{
    if (!append)
        m_body = CString();  // a load starts empty, also when the file gives no body
    ChFile file;
    const int ok = readWrite ? file.OpenReadWrite(kvr::libraryModule(), fileName.c_str())
                             : file.OpenRead(kvr::libraryModule(), fileName.c_str());
    if (!ok)
        return false;
    const int size = file.GetSize();
    if (size <= 0)
        return false;
    std::string data(static_cast<size_t>(size), '\0');
    // A short read counts as a failure; a cut text might still hold the end marks somewhere and
    // give a wrong body.
    if (file.Read(data.data(), size) != size)
        return false;
    file.Close();
    return TakeBody(data.data(), size, append);
}

bool RTFFilekvr::Load(CString fileName)
{
    return TakeFile(fileName, false, false);
}

bool RTFFilekvr::AppendFile(CString fileName)
{
    return TakeFile(fileName, true, true);
}

bool RTFFilekvr::ReadInto(Dokpkvr& document)
{
    Sink sink(&document, nullptr);
    Read(sink);
    return true;
}

// The markup is added after what the string already holds; the string is not cleared.
bool RTFFilekvr::ReadAsMarkup(CString& markup)
{
    Sink sink(nullptr, &markup);
    Read(sink);
    return true;
}

void RTFFilekvr::ControlWord(const CString& word, Dokpkvr& document, CStack<fformatstatus>& stack)
{
    Sink sink(&document, nullptr);
    ControlWord(word, sink, stack);
    // The sink lives only for this call, so characters it has gathered would be lost without the
    // flush.
    sink.Flush();
}

void RTFFilekvr::ControlWordMarkup(const CString& word, CString& markup, CStack<fformatstatus>& stack)
{
    Sink sink(nullptr, &markup);
    ControlWord(word, sink, stack);
    sink.Flush();
}

namespace {

// ASCII letters and digits only: the character classes of the machine's locale would, in a
// single-byte locale, take an accented letter that follows a word into the word, and the
// text would be lost with it.
bool wordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '\'';
}

// Whether a byte of the body may reach the text. The bytes 0, 2, 3 and 4 may not: the
// compiled text reads them as a command, the end of a table cell or of a block, and a field
// whose operands it takes from the bytes that follow, and the engine does not filter them
// out of the text it is given, so a body that held one (a damaged or foreign file) would
// corrupt the document it is read into. Every other byte is text, the control characters
// among them keeping their meaning there (new line, tab, right tab, page break, rule).
bool textByte(char c)
{
    return c != 0 && c != 2 && c != 3 && c != 4;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

bool equalsNoCase(const CString& w, const char* s)
{
    // Only the word is folded to lower case, so the text compared with has to be lower case
    // already. The lengths must agree as well: "pard" is not "par".
    const char* a = w.Ptr();
    int i = 0;
    for (; s[i]; ++i)
        if (i >= w.GetLength() || std::tolower(static_cast<unsigned char>(a[i])) != s[i])
            return false;
    return i == w.GetLength();
}

// The number after a word's first `letters` characters, when a digit follows them; the
// value is kept within 0 .. 1e9.
bool wordNumber(const CString& w, int letters, const char* prefix, int& value)
{
    if (w.GetLength() <= letters)
        return false;
    const char* a = w.Ptr();
    for (int i = 0; i < letters; ++i)
        if (a[i] != prefix[i])
            return false;
    // A digit has to follow at once. This keeps "fs20" from passing as an "f" word, so ControlWord
    // can test "f" before "fs".
    if (!std::isdigit(static_cast<unsigned char>(a[letters])))
        return false;
    long long v = 0;
    // Limited at every step, so even a very long number cannot overflow.
    for (int i = letters; i < w.GetLength() && std::isdigit(static_cast<unsigned char>(a[i])); ++i)
        v = std::min(v * 10 + (a[i] - '0'), 1000000000LL);
    value = static_cast<int>(v);
    return true;
}

} // namespace

// Walks the body once. Braces save and restore the format state, control words change it, and
// other characters gather in the sink until the next brace or control word.
void RTFFilekvr::Read(Sink& sink)
{
    m_reader = fformatstatus();
    CStack<fformatstatus> stack;
    // Puts the target into the state that a fresh m_reader stands for. Later commands are sent
    // only for differences from it, so these values must agree with the defaults of fformatstatus
    // and with ResetReader.
    sink.Emit("$s;$b;$Z;$jg;$i;$d10;$c1;$fa;$L0;$R0;");
    const char* b = m_body.Ptr();
    const int n = m_body.GetLength();
    int i = 0;
    while (i < n) {
        const char c = b[i];
        // Raw tabs and line ends only lay out the file; those of the text come as \tab and \par.
        if (c == '\t' || c == '\n' || c == '\r') {
            ++i;
        } else if (c == '{') {
            // The text so far belongs to the outer group, so it goes out before the state is
            // saved.
            sink.Flush();
            stack.Push(m_reader);
            ++i;
        } else if (c == '}') {
            sink.Flush();
            ControlWord(CString("}"), sink, stack);
            // Tested ahead of the general backslash branch, which would find no word after the
            // first backslash.
            ++i;
        } else if (c == '\\' && i + 1 < n && b[i + 1] == '\\') {
            sink.Char('\\');
            i += 2;
        } else if (c == '\\') {
            sink.Flush();
            ++i;
            int end = i;
            if (i < n && b[i] == '\'') {
                // The length is fixed: in \'e01 the "1" is text, although it could be part of a
                // word.
                end = std::min(i + 3, n);  // the apostrophe and at most two characters
            } else {
                while (end < n && wordChar(b[end]))
                    ++end;
            }
            const CString word(std::string(b + i, static_cast<size_t>(end - i)).c_str());
            if (word.GetLength() == 0) {
                sink.Char(' ');  // an escaped brace or symbol reads as a space
                continue;
            }
            i = end;
            // One space after a control word is its delimiter and is swallowed. After \'e0 a space
            // is text and stays.
            if (i < n && b[i] == ' ' && word.Ptr()[0] != '\'')
                ++i;
            ControlWord(word, sink, stack);
        } else if (!textByte(c)) {
            ++i;
        } else {
            sink.Char(c);
            ++i;
        }
    }
    // Text after the last brace or control word is still in the sink.
    sink.Flush();
}

// Translates one word into markup. Format words are compared with m_reader and send a command only
// for a real change, so repeated words add nothing. A word that matches no branch is ignored.
void RTFFilekvr::ControlWord(const CString& word, Sink& sink, CStack<fformatstatus>& stack)
{
    fformatstatus& r = m_reader;
    const char* w = word.Ptr();
    const int len = word.GetLength();
    int v = 0;
    if (len == 1 && w[0] == 'b') {
        if (!r.bBold) {
            sink.Emit("$bs;");
            r.bBold = 1;
        }
        return;
    }
    if (len == 1 && w[0] == 'i') {
        if (!r.bItalic) {
            sink.Emit("$is;");
            r.bItalic = 1;
        }
        return;
    }
    if (len == 1 && w[0] == '}') {
        if (stack.GetCount()) {
            // The markup has no groups, so the end of one is spelled out as a command for every
            // field in which the saved state differs from the present one.
            const fformatstatus s = stack.Pop();
            if (s.bBold != r.bBold)
                sink.Emit(s.bBold ? "$bs;" : "$b;");
            if (s.bItalic != r.bItalic)
                sink.Emit(s.bItalic ? "$is;" : "$i;");
            if (s.bUnderline != r.bUnderline)
                sink.Emit(s.bUnderline ? "$ss;" : "$s;");
            if (s.nSize != r.nSize)
                sink.Command("$d%d;", s.nSize);
            if (s.nColour != r.nColour)
                sink.Command("$c%d;", s.nColour);
            if (s.nScript != r.nScript)
                sink.Emit(s.nScript == 1 ? "$Z;" : s.nScript == 2 ? "$Za;" : "$Zp;");
            if (s.nFont != r.nFont)
                sink.Emit(s.nFont == 3 ? "$fs;" : s.nFont == 2 ? "$fc;" : s.nFont == -1 ? "$fa;" : "$ft;");
            // The state keeps indents in twips, as RTF gives them; they are converted only for the
            // command.
            if (s.nLeftIndent != r.nLeftIndent)
                sink.Command("$L%d;", rtf::fromTwips(s.nLeftIndent));
            if (s.nRightIndent != r.nRightIndent)
                sink.Command("$R%d;", rtf::fromTwips(s.nRightIndent));
            // In the reader 1 is left, 2 right, 3 justified and 4 centred, not the numbering of
            // the written formats. The two must not be mixed.
            if (s.nJustify != r.nJustify)
                sink.Emit(s.nJustify == 3 ? "$jg;" : s.nJustify == 1 ? "$js;" : s.nJustify == 2 ? "$jd;" : "$jc;");
            r = s;
        } else {
            // A closing brace without a saved state returns to the defaults instead of popping an
            // empty stack.
            ResetReader(sink);
        }
        return;
    }
    if (len == 1)
        return;
    if (wordNumber(word, 1, "f", v)) {
        if (v != r.nFont) {
            sink.Emit(v == 2 ? "$fc;" : v == 3 ? "$fs;" : "$ft;");
            r.nFont = v;
        }
        return;
    }
    if (w[0] == '\'') {
        // Needs exactly two hexadecimal digits, otherwise the word is dropped. For \'e0 the value
        // is 14 * 16 + 0 = 224.
        if (len == 3 && hexDigit(w[1]) >= 0 && hexDigit(w[2]) >= 0) {
            // The character goes with the text; a "$" is doubled there, so that it stays a
            // "$" of the text however the text around it is compiled. A byte that no text
            // may hold is dropped, as in the text (above).
            const char ch = static_cast<char>(hexDigit(w[1]) * 16 + hexDigit(w[2]));
            if (textByte(ch))
                sink.Char(ch);
        }
        return;
    }
    if (equalsNoCase(word, "lang1033") || equalsNoCase(word, "cgrid0"))
        return;
    if (equalsNoCase(word, "super")) {
        if (r.nScript != 2) {
            sink.Emit("$Za;");
            r.nScript = 2;
        }
        return;
    }
    if (equalsNoCase(word, "sub")) {
        if (r.nScript != 3) {
            sink.Emit("$Zp;");
            r.nScript = 3;
        }
        return;
    }
    if (equalsNoCase(word, "tab")) {
        sink.Emit("\t");
        return;
    }
    struct Just {
        const char* word;
        int value;
        const char* command;
    };
    // The values are the reader's own numbers and must match those used when a closing brace
    // restores a state.
    static const Just justs[] = {{"qj", 3, "$jg;"}, {"ql", 1, "$js;"}, {"qr", 2, "$jd;"}, {"qc", 4, "$jc;"}};
    for (const Just& j : justs)
        if (equalsNoCase(word, j.word)) {
            if (r.nJustify != j.value) {
                sink.Emit(j.command);
                r.nJustify = j.value;
            }
            return;
        }
    if (equalsNoCase(word, "ul0") || equalsNoCase(word, "ulnone")) {
        if (r.bUnderline) {
            sink.Emit("$s;");
            r.bUnderline = 0;
        }
        return;
    }
    if (equalsNoCase(word, "ul") || equalsNoCase(word, "ulw")) {
        if (!r.bUnderline) {
            sink.Emit("$ss;");
            r.bUnderline = 1;
        }
        return;
    }
    if (equalsNoCase(word, "pard")) {
        // Clears the character formats too, not just the paragraph's. That suits the runs written
        // by FlushFormat, which open with \plain and \pard and then state their format in full.
        // Saved states on the stack are not touched.
        ResetReader(sink);
        return;
    }
    if (equalsNoCase(word, "par")) {
        sink.NewLine();
        return;
    }
    if (wordNumber(word, 2, "fs", v)) {
        // \fs counts half points and the state whole ones: \fs20 gives 10, and \fs21 also gives
        // 10, so the halves are compared.
        if (v / 2 != r.nSize) {
            r.nSize = v / 2;
            sink.Command("$d%d;", r.nSize);
        }
        return;
    }
    if (wordNumber(word, 2, "cf", v)) {
        if (v != r.nColour) {
            r.nColour = v;
            sink.Command("$c%d;", v);
        }
        return;
    }
    if (wordNumber(word, 2, "li", v)) {
        if (v != r.nLeftIndent) {
            r.nLeftIndent = v;
            // The word is compared and kept in twips, so rounding in the conversion cannot hide or
            // invent a change.
            sink.Command("$L%d;", rtf::fromTwips(v));
        }
        return;
    }
    if (wordNumber(word, 2, "ri", v)) {
        if (v != r.nRightIndent) {
            r.nRightIndent = v;
            sink.Command("$R%d;", rtf::fromTwips(v));
        }
        return;
    }
}

// Sends a command for each field that is not at its default and then resets the state. The values
// in the commands are written out, so a changed default in fformatstatus has to be changed here
// and at the start of Read as well.
void RTFFilekvr::ResetReader(Sink& sink)
{
    fformatstatus& r = m_reader;
    {
        const fformatstatus z;
        if (r.bBold != z.bBold)
            sink.Emit("$b;");
        if (r.bItalic != z.bItalic)
            sink.Emit("$i;");
        if (r.bUnderline != z.bUnderline)
            sink.Emit("$s;");
        if (r.nSize != z.nSize)
            sink.Emit("$d10;");
        if (r.nColour != z.nColour)
            sink.Emit("$c1;");
        if (r.nScript != z.nScript)
            sink.Emit("$Z;");
        if (r.nFont != z.nFont)
            sink.Emit("$fa;");
        if (r.nLeftIndent != z.nLeftIndent)
            sink.Emit("$L0;");
        if (r.nRightIndent != z.nRightIndent)
            sink.Emit("$R0;");
        if (r.nJustify != z.nJustify)
            sink.Emit("$jg;");
        r = z;
    }
}
