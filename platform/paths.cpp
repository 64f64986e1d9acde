/*
 * Resolves the program folder, keeps the settings in an INI file inside it and joins paths with
 * forward slashes. Each settings call works out the path again through dataFolder, so TARVISK_HOME
 * is read every time and the folder is made on first use.
 */
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace platform {

QString dataFolder()
{
    QString dir = QString::fromLocal8Bit(qgetenv("TARVISK_HOME"));
    if (dir.isEmpty()) {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        dir = (base.isEmpty() ? QDir::homePath() + "/.local/share" : base) + "/tarvisk";
    }
    // A relative TARVISK_HOME is resolved against the current directory, and cleanPath drops a
    // trailing separator, which callers rely on when they append "/name".
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    QDir().mkpath(dir);
    return dir;
}

static QString settingsPath()
{
    return dataFolder() + "/settings.ini";
}

QVariant setting(const QString& key, const QVariant& defaultValue)
{
    QSettings s(settingsPath(), QSettings::IniFormat);
    return s.value(key, defaultValue);
}

void setSetting(const QString& key, const QVariant& value)
{
    // The settings hold secrets (the parameter store's password): the file is made
    // readable by its owner only before anything is written into it, and kept so.
    const QString path = settingsPath();
    const QFileDevice::Permissions soloProprietario = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!QFileInfo::exists(path)) {
        QFile nuovo(path);
        // NewOnly makes the open fail when another process has just created the file, rather than
        // truncating its settings.
        if (nuovo.open(QIODevice::WriteOnly | QIODevice::NewOnly, soloProprietario))
            nuovo.close();
    }
    QFile::setPermissions(path, soloProprietario);
    QSettings s(path, QSettings::IniFormat);
    s.setValue(key, value);
    s.sync();
}

QString toLocalSeparators(QString path)
{
    return path.replace('\\', '/');
}

QString joinPath(const QString& a, const QString& b)
{
    QString left = toLocalSeparators(a);
    QString right = toLocalSeparators(b);
    while (left.endsWith('/') && left.size() > 1)
        left.chop(1);
    // Leading separators go, so a second part like "\in\x.txt" still lands below the first: with
    // "C:\data\" it gives "C:/data/in/x.txt".
    while (right.startsWith('/'))
        right.remove(0, 1);
    if (left.isEmpty())
        return right;
    return left + "/" + right;
}

} // namespace platform
