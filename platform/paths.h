#pragma once
#include <QString>
#include <QVariant>

namespace platform {

// The program folder of the system: $TARVISK_HOME when set, else the XDG data folder
// (~/.local/share/tarvisk). No trailing separator. Created when missing.
QString dataFolder();

// Installation settings (port map, table password, key file): "settings.ini" in the program folder, [group]
// key=value. Keys are "Group/Key".
QVariant setting(const QString& key, const QVariant& defaultValue = {});
// Writes a setting; the file is created, and kept, readable by its owner only.
void setSetting(const QString& key, const QVariant& value);

// Joins path parts with "/" and turns a Windows "\" separator into "/".
QString joinPath(const QString& a, const QString& b);
QString toLocalSeparators(QString path);

} // namespace platform
