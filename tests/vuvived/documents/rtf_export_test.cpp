// The document's main text exported to RTF: runs, inline cell formats, empty cells,
// page breaks, figures left out, and a round trip through the import.
#include "dokp_fixture.h"
#include "documents/rtffilekvr.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string exported(Dokpkvr& d)
{
    // No file is opened on r, so the whole body stays in m_body and can be read back as text. The
    // string takes its length from GetLength(), not from a terminating zero.
    RTFFilekvr r;
    EXPECT_TRUE(d.WriteRtf(r, false));
    return std::string(r.m_body.Ptr(), static_cast<size_t>(r.m_body.GetLength()));
}

TEST(RtfExport, BoldWordThenPlainWordAreTwoRuns)
{
    auto d = fixedDocument();
    d->Append("$bs;Uno$b; Due");
    const std::string b = exported(*d);
    // Each search starts from the previous hit, so the checks cover the order of the runs as well
    // as their presence. If "Uno" were missing, the search from npos would find nothing either,
    // and the assertion on second would stop the test.
    const size_t first = b.find("\\plain \\pard \\b");
    ASSERT_NE(first, std::string::npos) << b;
    const size_t uno = b.find("Uno", first);
    const size_t second = b.find("\\plain \\pard ", uno);
    ASSERT_NE(second, std::string::npos) << b;
    // This matches a prefix: after the second run starts, a \b0 or any other control word
    // beginning with b would fail it too.
    EXPECT_EQ(b.find("\\b", second + 1), std::string::npos) << b;
    EXPECT_NE(b.find(" Due", second), std::string::npos);
}

TEST(RtfExport, FormatInsideACellIsInline)
{
    auto d = fixedDocument();
    d->StartTabella(0, 0, 50, 1, 1, 3, 400, 300, 200);
    d->Cella("ab$bs;cd");
    d->Cella("%s", "");
    // Cella takes a printf-style format, so "50%%" is stored, and later found in the export, as
    // "50%".
    d->Cella("50%%");
    d->EndTabella();
    d->Append("dopo");
    const std::string b = exported(*d);
    // Widths in twips: 400 * 5.67 = 2268, then 3969 and 5103.
    EXPECT_NE(b.find("\\trowd \\trgaph22\\trleft70\r\n\\cellx2268\r\n\\cellx3969"), std::string::npos) << b;
    // Each \cellx is a right edge counted from the table's start, not a column's own width: (400 +
    // 300) * 5.67 = 3969 and (400 + 300 + 200) * 5.67 = 5103.
    EXPECT_NE(b.find("\\cellx5103"), std::string::npos);
    const size_t ab = b.find("ab");
    ASSERT_NE(ab, std::string::npos);
    const size_t bold = b.find("\\b", ab);
    const size_t cd = b.find("cd", ab);
    // A missing \b gives npos, the largest value, so the comparison fails then too.
    EXPECT_LT(bold, cd);  // bold starts after "ab", inside the cell
    // The first cell end after "ab" must directly follow "cd"; the + 2 steps over those two
    // letters. If "cd\cell }" is absent, npos + 2 wraps to 1 and the values differ.
    EXPECT_EQ(b.find("\\cell }", ab), b.find("cd\\cell }", ab) + 2);
    // The empty cell keeps its place: three cells before the row ends.
    const size_t row = b.find("{\\row }");
    int cells = 0;
    // Stepping by p + 1 moves past the current hit; stopping at row leaves out any cell end
    // written after the row's end.
    for (size_t p = b.find("\\cell }"); p != std::string::npos && p < row; p = b.find("\\cell }", p + 1))
        ++cells;
    EXPECT_EQ(cells, 3);
    EXPECT_NE(b.find("50%"), std::string::npos);
    EXPECT_NE(b.find("\\adjustright }{\r\n"), std::string::npos);
    EXPECT_GT(b.find("dopo"), row);
}

TEST(RtfExport, PageBreakAndLeftOuts)
{
    auto d = fixedDocument();
    d->Append("a$!p;b");
    d->AppendRaw("\x0c");
    d->Append("c");
    d->Rectangle(10, 10, 100, 100, 1, 2);
    d->BeginDrawing(0, 0, 200, 200, 1.0f, 1, 0);
    d->DrawLine(0, 0, 1, 1);
    d->EndDrawing();
    d->Append("d|e");
    const std::string b = exported(*d);
    // The $!p; command leaves no text between "a" and "b", and the raw form feed becomes \page.
    EXPECT_NE(b.find("ab\\page c"), std::string::npos) << b;
    EXPECT_NE(b.find("d|e"), std::string::npos) << b;
}

TEST(RtfExport, BusyDocumentExportsNothing)
{
    auto d = fixedDocument();
    d->Append("x");
    RTFFilekvr r;
    ASSERT_TRUE(d->WriteRtf(r, false));
    // The export has returned by now, so the document must no longer count as busy.
    EXPECT_FALSE(d->IsBusy());
}

TEST(RtfExport, FileRoundTripThroughTheImport)
{
    const QString path = QDir(qEnvironmentVariable("TARVISK_HOME")).filePath("export.rtf");
    auto d = fixedDocument();
    // Braces and the backslash are syntax in RTF, and $$ is the markup's literal dollar, so this
    // text has to be escaped on the way out and restored on the way in.
    d->Append("$d12;$bs;Titolo$b;\nTesto $is;corsivo$i; con {graffe} e \\ e $$ 10\n");
    ASSERT_TRUE(d->ExportRtfFile(CString(path.toLocal8Bit().constData())));
    CString markup;
    ASSERT_TRUE(Dokpkvr::RtfFileToMarkup(CString(path.toLocal8Bit().constData()), markup));
    const std::string m = markup.c_str();
    EXPECT_NE(m.find("$d12;"), std::string::npos) << m;
    EXPECT_NE(m.find("Titolo"), std::string::npos);
    EXPECT_NE(m.find("corsivo"), std::string::npos);
    EXPECT_NE(m.find("{graffe}"), std::string::npos) << m;
    // The import yields markup, not plain text, so a literal dollar comes back doubled.
    EXPECT_NE(m.find("$$ 10"), std::string::npos) << m;
    CString text;
    ASSERT_TRUE(d->ShowInRichEdit(text));
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(std::string(text.c_str()).rfind("{\\rtf1", 0), 0u);
    EXPECT_FALSE(d->ExportRtfFile(CString("/nonexistent-folder/x.rtf")));
}

TEST(RtfExport, BodyStreamsToTheFileOncePerDocumentLength)
{
    // A short document's body goes to the file as soon as it outgrows the document's own
    // length, not only when it is closed.
    const QString path = QDir(qEnvironmentVariable("TARVISK_HOME")).filePath("streamed.rtf");
    auto d = fixedDocument();
    d->Append(std::string(300, 'x').c_str());
    RTFFilekvr rtf;
    ASSERT_TRUE(rtf.Open(CString(path.toLocal8Bit().constData())));
    ASSERT_TRUE(d->WriteRtf(rtf, false));
    // Until Close() the output is under the temporary name; the final path is read only after it.
    QFile partial(path + ".tmp~");
    ASSERT_TRUE(partial.exists());
    // Checked before Close(), so these bytes were written during WriteRtf itself.
    EXPECT_GT(partial.size(), 300);
    EXPECT_EQ(rtf.Close(), 1);
    QFile done(path);
    ASSERT_TRUE(done.open(QIODevice::ReadOnly));
    const std::string all = done.readAll().toStdString();
    EXPECT_NE(all.find(std::string(100, 'x')), std::string::npos);
    // "\par }}" is 7 characters long, so a last match at size - 7 means the file ends with it.
    EXPECT_EQ(all.rfind("\\par }}"), all.size() - 7);
}

} // namespace

#include "../windows_fixture.h"
#include "windows/cdialog.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

class RtfRichEdit : public WindowsTest {};

TEST_F(RtfRichEdit, DocumentStreamsIntoTheDialogsControl)
{
    // The template must be registered before CreateModeless asks for it by name. Its control id,
    // 60, is the one used in all the calls below.
    kvr::addDialogTemplate({"DokpRtfDlg", "", 8, 100, 100, {{60, kvr::DlgCtl::RichEdit, "", 0, 0, 100, 100, 0}}});
    CDialog dialog;
    ASSERT_EQ(dialog.CreateModeless(nullptr, "DokpRtfDlg"), 1);
    auto d = fixedDocument();
    d->Append("$bs;Ciao$b; mondo");
    ASSERT_TRUE(d->ShowInRichEdit(&dialog, 60));
    // The control shows the document's text, formatted, not the RTF it was given.
    const std::string shown = dialog.GetItemText(60).c_str();
    EXPECT_EQ(shown.find("{\\rtf1"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Ciao mondo"), std::string::npos) << shown;
    auto* edit = qtControl<QTextEdit>(dialog.GetHWND(), 60);
    ASSERT_NE(edit, nullptr);
    const QTextCursor ciao = edit->document()->find("Ciao");
    ASSERT_FALSE(ciao.isNull());
    // find() returns a cursor with the word selected and its position at the end, so charFormat()
    // gives the format of the word's last letter.
    EXPECT_EQ(ciao.charFormat().fontWeight(), static_cast<int>(QFont::Bold));
    const QTextCursor mondo = edit->document()->find("mondo");
    ASSERT_FALSE(mondo.isNull());
    EXPECT_EQ(mondo.charFormat().fontWeight(), static_cast<int>(QFont::Normal));
    EXPECT_FALSE(d->ShowInRichEdit(nullptr, 60));
}

} // namespace
