/*
 * Writes whole files, vets names before they enter a path and finds files whatever their case. The
 * functions share no state: failure comes back as false, as a message to show, or as the plain
 * joined path.
 */
#include "platform/fileutil.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace platform {

bool writeFileAtomic(const QString& path, const QByteArray& data)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write, as on a full disk, drops the temporary file, so an existing file at the path
    // stays as it was.
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString checkOutsideName(const QString& name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("Nome non valido: vuoto");
    for (const QChar c : name) {
        if (c == '/' || c == '\\')
            return QStringLiteral("Nome non valido (separatore di percorso): %1").arg(name);
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("Nome non valido (carattere di controllo): %1").arg(name);
    }
    // Refused anywhere in the name, so "a..b" fails just as ".." does.
    if (name.contains(QLatin1String("..")))
        return QStringLiteral("Nome non valido (\"..\"): %1").arg(name);
    return {};
}

QString findFileNoCase(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    const QString exact = dir.filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    // Hidden is needed to match names that start with a dot.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return exact;
}

} // namespace platform
