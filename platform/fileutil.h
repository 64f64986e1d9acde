#pragma once
#include <QByteArray>
#include <QString>

namespace platform {

// Writes a whole file or nothing: a temporary file in the same folder, then a rename, so
// another program or a later run never reads half a file. Creates missing folders.
bool writeFileAtomic(const QString& path, const QByteArray& data);

// Checks a name that came from outside (plate, chassis or booking number, a file name in
// a booking or a reply) before it becomes part of a path. Returns an empty text when the
// name is safe, otherwise the message to show: a path separator, "..", a control
// character or an empty name is refused.
QString checkOutsideName(const QString& name);
inline bool isSafeOutsideName(const QString& name) { return checkOutsideName(name).isEmpty(); }

// Finds a file in a folder whatever the case of its name; returns the path as it is on
// disk, or folder + "/" + name when no such file exists.
QString findFileNoCase(const QString& folder, const QString& name);

} // namespace platform
