#pragma once
// Windows-1252, the code page of every text our peers read (exchange files, INI files,
// logs). Qt 6 has no such codec. Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D are unassigned and
// map to the control characters of the same value, as Windows does, so every byte
// survives a round trip. A character with no byte becomes "?".

#include <QByteArray>
#include <QString>

namespace platform::cp1252 {

QString decode(const QByteArray& bytes);
QByteArray encode(const QString& text);
// One character as its byte, or '?' when it has none.
char encodeChar(QChar c);

} // namespace platform::cp1252
