#pragma once
// Inside the window layer: rich text read into the document of a rich-edit control, as the
// control shows text streamed into it as RTF (EM_STREAMIN with SF_RTF). Not for use outside
// vuvived/windows.
//
// What is read: groups and their formatting state; the font and colour tables; character
// formatting (\b \i \ul \ulnone \strike \fs \f \cf \super \sub \nosupersub \plain);
// paragraphs (\par \pard \ql \qr \qc \qj \li \ri \fi, \page as a paragraph end); \line,
// \tab, table cells and rows (\cell as a tab, \row as a paragraph end); characters as
// themselves, \'hh as a Windows-1252 byte, \uN with its \ucN fallback characters skipped,
// \~ \_ \- and the escaped \\ \{ \}. Destinations that hold no text of the document
// (\*-groups, style sheet, information, pictures, headers and footers, list and numbering
// texts, field instructions) are skipped whole. Any other control word is ignored.

#include <string>

class QTextDocument;

namespace kvr {

// Replaces the document's contents with the rich text. A text that does not begin with
// "{\rtf" is no rich text: it is shown as it stands, as plain text.
void readRichText(const std::string& rtf, QTextDocument& document);

} // namespace kvr
