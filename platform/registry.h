#pragma once
// The registry stand-in: an INI file ("registry.ini" in the program folder) keyed by the
// registry path, one group per hive and key ("HKEY_CURRENT_USER/Software/Orvane").

#include <QString>
#include <QStringList>

namespace platform {

class Registry {
public:
    enum class Root { CurrentUser, LocalMachine };

    static bool keyExists(Root root, const QString& keyPath);
    static bool valueExists(Root root, const QString& keyPath, const QString& name);
    static QString readString(Root root, const QString& keyPath, const QString& name, const QString& def = {});
    static void writeString(Root root, const QString& keyPath, const QString& name, const QString& value);
    static QStringList valueNames(Root root, const QString& keyPath);
    // Every value's data in the key, in name order.
    static QStringList values(Root root, const QString& keyPath);
    static void deleteValue(Root root, const QString& keyPath, const QString& name);
    static void deleteKey(Root root, const QString& keyPath);
    static QString filePath();
};

} // namespace platform
