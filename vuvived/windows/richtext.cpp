/*
 * Fills a text document from RTF source, or from plain text when the RTF signature is missing. The
 * reader goes through the bytes once, keeping a stack with one formatting state per open group.
 * Characters collect in a pending run, which is inserted with the current state's format before a
 * brace or a control word can change that state. Font and colour tables are gathered on the way,
 * so they must come before the text that refers to them, and the content of unsupported groups is
 * dropped.
 */
#include "windows/richtext.h"

#include "windows/winwidget.h"

#include <QColor>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

namespace kvr {

namespace {

// Groups deeper than this share the state of the deepest: a text of braces alone cannot
// make the reader hold a state per byte.
constexpr size_t MaxDepth = 256;
// Twips per pixel of the document (1440 twips an inch, 96 pixels).
constexpr double TwipsPerPixel = 15.0;

// Where the characters of a group go: into the document, into one of the two tables, or nowhere.
enum class Dest { Text, FontTable, ColourTable, Skip };

// The formatting in force inside one group. An opening brace copies it and the closing brace drops
// the copy, so changes made in a group end with it.
struct State {
    Dest dest = Dest::Text;
    bool bold = false, italic = false, underline = false, strike = false;
    int halfPoints = 24;  // \fs: the size in half points (12 pt unless set)
    int font = -1;
    int colour = 0;       // index into the colour table; 0 the automatic colour
    int script = 0;       // 1 superscript, -1 subscript
    int fallback = 1;     // \uc: characters that stand in for one \u character
    Qt::Alignment align = Qt::AlignLeft;
    int leftIndent = 0, rightIndent = 0, firstIndent = 0;  // twips
    void plain()
    {
        bold = italic = underline = strike = false;
        halfPoints = 24;
        font = -1;
        colour = 0;
        script = 0;
    }
    void pard()
    {
        align = Qt::AlignLeft;
        leftIndent = rightIndent = firstIndent = 0;
    }
};

// Groups whose text is not part of the body, such as style sheets, pictures, headers and field
// instructions.
bool skippedDestination(const std::string& word)
{
    static const char* const names[] = {"stylesheet", "info",      "pict",       "header",        "headerl",
                                        "headerr",    "headerf",   "footer",     "footerl",       "footerr",
                                        "footerf",    "listtable", "listoverridetable", "pntext", "pntxta",
                                        "pntxtb",     "pn",        "fldinst",    "object",        "footnote",
                                        "annotation", "xe",        "tc",         "rxe",           "template"};
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return word == n; });
}

// Reads one text into one document. It keeps a reference to the text, which must outlive it.
class Reader {
public:
    Reader(const std::string& rtf, QTextDocument& document) : in_(rtf), cursor_(&document) {}

    void run()
    {
        states_.push_back(State{});
        while (pos_ < in_.size()) {
            const unsigned char c = static_cast<unsigned char>(in_[pos_++]);
            if (c == '{') {
                flush();
                // The bottom state counts too, so the 256th nested group is the first that gets no
                // state of its own. Its brace is only counted, so that the matching closing brace
                // pops nothing.
                if (states_.size() < MaxDepth)
                    states_.push_back(states_.back());
                else
                    ++overflow_;
            } else if (c == '}') {
                // The run must go out before the pop, or it would take the format of the outer
                // group.
                flush();
                endGroup();
            } else if (c == '\\') {
                control();
            } else if (c == '\r' || c == '\n') {
                // line ends of the RTF source are not text
            } else if (c == '\t') {
                character(QLatin1Char('\t'));
            } else {
                character(fromWindows1252(c));
            }
        }
        flush();
    }

private:
    State& st() { return states_.back(); }

    void endGroup()
    {
        if (overflow_ > 0) {
            --overflow_;
            return;
        }
        // The bottom state is never popped, so surplus closing braces do no harm and st() has a
        // state to return.
        if (states_.size() > 1) {
            const Dest ended = states_.back().dest;
            states_.pop_back();
            // Entries often sit in groups of their own inside the table, so an unfinished name is
            // dropped only when the table itself ends.
            if (ended == Dest::FontTable && st().dest != Dest::FontTable)
                fontName_.clear();
        }
    }

    // One character of the current destination.
    void character(QChar ch)
    {
        if (skipFallback_ > 0) {
            --skipFallback_;
            return;
        }
        switch (st().dest) {
        case Dest::Text: pending_ += ch; break;
        case Dest::FontTable:
            // A semicolon closes an entry: "\f1 Arial;" stores "Arial" under 1.
            if (ch == QLatin1Char(';')) {
                fonts_[fontNumber_] = fontName_.trimmed();
                fontName_.clear();
            } else {
                fontName_ += ch;
            }
            break;
        case Dest::ColourTable:
            if (ch == QLatin1Char(';')) {
                // An entry without components becomes an invalid colour, meaning automatic. The
                // table ";\red255\green0\blue0;" therefore has automatic at index 0 and red at 1,
                // the one \cf1 selects.
                colours_.push_back(colourSet_ ? QColor(red_, green_, blue_) : QColor());
                red_ = green_ = blue_ = 0;
                colourSet_ = false;
            }
            break;
        case Dest::Skip: break;
        }
    }

    // The characters collected so far, in the format of the group that holds them.
    void flush()
    {
        if (pending_.isEmpty())
            return;
        const State& s = st();
        QTextBlockFormat block;
        block.setAlignment(s.align);
        block.setLeftMargin(s.leftIndent / TwipsPerPixel);
        block.setRightMargin(s.rightIndent / TwipsPerPixel);
        block.setTextIndent(s.firstIndent / TwipsPerPixel);
        // This formats the whole paragraph at the cursor, so its last run decides alignment and
        // indents. An indent of 720 twips becomes 48 pixels.
        cursor_.setBlockFormat(block);
        QTextCharFormat f;
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.italic);
        f.setFontUnderline(s.underline);
        f.setFontStrikeOut(s.strike);
        if (s.halfPoints > 0)
            f.setFontPointSize(s.halfPoints / 2.0);
        // A font number missing from the table leaves the family unset, so the document's default
        // applies.
        if (auto it = fonts_.find(s.font); it != fonts_.end() && !it->second.isEmpty())
            f.setFontFamilies({it->second});
        // The index comes from the text and may lie outside the table; such a colour is ignored.
        if (s.colour > 0 && s.colour < static_cast<int>(colours_.size()) && colours_[static_cast<size_t>(s.colour)].isValid())
            f.setForeground(colours_[static_cast<size_t>(s.colour)]);
        if (s.script != 0)
            f.setVerticalAlignment(s.script > 0 ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignSubScript);
        cursor_.insertText(pending_, f);
        pending_.clear();
    }

    void paragraph()
    {
        // The waiting run belongs to the paragraph being closed, so it goes in before the new
        // block.
        flush();
        if (st().dest == Dest::Text)
            cursor_.insertBlock();
    }

    // A number of at most ten digits after a control word, clamped to the range of int.
    bool number(int& value)
    {
        const size_t start = pos_;
        bool negative = false;
        if (pos_ < in_.size() && in_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        long long v = 0;
        int digits = 0;
        while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]))) {
            // Digits past the tenth are consumed but not added, which keeps v well inside long
            // long and keeps them out of the text.
            if (digits < 10)
                v = v * 10 + (in_[pos_] - '0');
            ++digits;
            ++pos_;
        }
        if (digits == 0) {
            // Gives back a lone "-": in "\b-x" the word has no number and "-x" is text.
            pos_ = start;
            return false;
        }
        // Clamped before the sign is applied, so the lowest result is -2147483647 and the negation
        // cannot overflow.
        v = std::min<long long>(v, 2147483647LL);
        value = static_cast<int>(negative ? -v : v);
        return true;
    }

    // Called with pos_ just after the backslash. What follows is either one symbol or a word of
    // letters with an optional number.
    void control()
    {
        if (pos_ >= in_.size())
            return;
        const unsigned char c = static_cast<unsigned char>(in_[pos_]);
        if (!std::isalpha(c)) {
            ++pos_;
            symbol(c);
            return;
        }
        std::string word;
        while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_])) && word.size() < 32)
            word += in_[pos_++];
        while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_])))
            ++pos_;  // a word longer than any known one
        int value = 0;
        const bool hasValue = number(value);
        // One space ends the control word and is not text; a second one is.
        if (pos_ < in_.size() && in_[pos_] == ' ')
            ++pos_;
        // Text read so far keeps the old format: in "a\b b" the "a" goes out before bold is set.
        flush();
        controlWord(word, hasValue, value);
    }

    void symbol(unsigned char c)
    {
        switch (c) {
        case '\\':
        case '{':
        case '}': character(QChar(static_cast<char16_t>(c))); break;
        case '~': character(QChar(0x00A0)); break;
        case '_': character(QLatin1Char('-')); break;
        case '-': break;  // an optional hyphen
        // Marks a destination that a reader may ignore. The whole group is skipped, since groups
        // nested in it copy the state.
        case '*': st().dest = Dest::Skip; break;
        // A byte in hexadecimal: \'e9 gives 14 * 16 + 9 = 233. A single digit is accepted, and
        // with none the escape yields nothing.
        case '\'': {
            int v = 0, n = 0;
            while (n < 2 && pos_ < in_.size() && std::isxdigit(static_cast<unsigned char>(in_[pos_]))) {
                const char h = static_cast<char>(std::tolower(static_cast<unsigned char>(in_[pos_++])));
                v = v * 16 + (h <= '9' ? h - '0' : h - 'a' + 10);
                ++n;
            }
            if (n > 0)
                character(fromWindows1252(static_cast<unsigned char>(v)));
            break;
        }
        // A backslash at a line end means \par. With CR LF the CR makes the paragraph and run()
        // then ignores the LF.
        case '\r':
        case '\n': paragraph(); break;
        default: break;
        }
    }

    void controlWord(const std::string& w, bool hasValue, int v)
    {
        State& s = st();
        // A switch word without a number turns the format on: \b and \b1 set bold, \b0 clears it.
        const bool on = !hasValue || v != 0;
        // No word can bring a skipped group back; its closing brace does, by restoring the outer
        // state.
        if (s.dest == Dest::Skip)
            return;
        if (skippedDestination(w)) {
            s.dest = Dest::Skip;
            return;
        }
        // The space after the number is already consumed, so "\bin3 abc" drops exactly "abc".
        if (w == "bin") {
            // Binary data of the given length: skipped (bounded by the text's end).
            pos_ += std::min<size_t>(hasValue && v > 0 ? static_cast<size_t>(v) : 0, in_.size() - pos_);
            return;
        }
        // Other words in the font table, such as family or character set, are swallowed here so
        // that they do not change the text format.
        if (s.dest == Dest::FontTable) {
            if (w == "f" && hasValue) {
                fontNumber_ = v;
                fontName_.clear();
            }
            return;
        }
        if (s.dest == Dest::ColourTable) {
            // One component is enough to make a real colour, so \red0\green0\blue0 is black and
            // not automatic.
            colourSet_ = colourSet_ || w == "red" || w == "green" || w == "blue";
            if (w == "red") red_ = std::clamp(v, 0, 255);
            else if (w == "green") green_ = std::clamp(v, 0, 255);
            else if (w == "blue") blue_ = std::clamp(v, 0, 255);
            return;
        }
        if (w == "fonttbl") s.dest = Dest::FontTable;
        else if (w == "colortbl") {
            s.dest = Dest::ColourTable;
            colours_.clear();
        } else if (w == "b") s.bold = on;
        else if (w == "i") s.italic = on;
        else if (w == "ul") s.underline = on;
        else if (w == "ulnone") s.underline = false;
        else if (w == "strike") s.strike = on;
        else if (w == "fs" && hasValue) s.halfPoints = std::clamp(v, 1, 3276);
        else if (w == "f" && hasValue) s.font = v;
        else if (w == "cf" && hasValue) s.colour = v;
        else if (w == "super") s.script = 1;
        else if (w == "sub") s.script = -1;
        else if (w == "nosupersub") s.script = 0;
        else if (w == "plain") s.plain();
        else if (w == "pard") s.pard();
        else if (w == "ql") s.align = Qt::AlignLeft;
        else if (w == "qr") s.align = Qt::AlignRight;
        else if (w == "qc") s.align = Qt::AlignHCenter;
        else if (w == "qj") s.align = Qt::AlignJustify;
        else if (w == "li" && hasValue) s.leftIndent = std::clamp(v, -100000, 100000);
        else if (w == "ri" && hasValue) s.rightIndent = std::clamp(v, -100000, 100000);
        else if (w == "fi" && hasValue) s.firstIndent = std::clamp(v, -100000, 100000);
        else if (w == "uc" && hasValue) s.fallback = std::clamp(v, 0, 10);
        else if (w == "u" && hasValue) {
            // RTF writes the code as a signed 16-bit number, so larger codes appear negative:
            // -4064 + 65536 = 61472, which is U+F020.
            character(QChar(static_cast<char16_t>(v < 0 ? v + 65536 : v)));
            skipFallback_ = s.fallback;
        } else if (w == "par" || w == "page" || w == "row") paragraph();
        else if (w == "line") character(QChar::LineSeparator);
        else if (w == "tab" || w == "cell") character(QLatin1Char('\t'));
        else if (w == "emdash") character(QChar(0x2014));
        else if (w == "endash") character(QChar(0x2013));
        else if (w == "bullet") character(QChar(0x2022));
        else if (w == "lquote") character(QChar(0x2018));
        else if (w == "rquote") character(QChar(0x2019));
        else if (w == "ldblquote") character(QChar(0x201C));
        else if (w == "rdblquote") character(QChar(0x201D));
    }

    const std::string& in_;
    QTextCursor cursor_;
    size_t pos_ = 0;
    std::vector<State> states_;
    size_t overflow_ = 0;
    // Holds characters of a single format, which is why it is flushed before the state changes.
    QString pending_;
    int skipFallback_ = 0;
    std::map<int, QString> fonts_;
    int fontNumber_ = 0;
    QString fontName_;
    std::vector<QColor> colours_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colourSet_ = false;
};

} // namespace

void readRichText(const std::string& rtf, QTextDocument& document)
{
    document.clear();
    // Without the signature the text is shown as it stands, braces and backslashes included.
    if (rtf.compare(0, 5, "{\\rtf") != 0) {
        document.setPlainText(toQt(rtf.c_str()));
        return;
    }
    Reader(rtf, document).run();
}

} // namespace kvr
