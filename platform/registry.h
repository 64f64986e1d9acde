#pragma once
// The registry stand-in: an INI file ("registry.ini" in the program folder) with one section
// per key, named by hive and key path ("HKEY_CURRENT_USER\Software\Orvane"). Key paths and
// value names match without regard to case, as in the registry; the spelling first written
// is kept.

#include <QString>
#include <QStringList>

namespace platform {

class Registry {
public:
    enum class Root { CurrentUser, LocalMachine };

    static bool keyExists(Root root, const QString& keyPath);
    static bool valueExists(Root root, const QString& keyPath, const QString& name);
    static QString readString(Root root, const QString& keyPath, const QString& name, const QString& def = {});
    // False when the name or data holds a control character or the file cannot be written.
    static bool writeString(Root root, const QString& keyPath, const QString& name, const QString& value);
    // Value names in name order (without case).
    static QStringList valueNames(Root root, const QString& keyPath);
    // Every value's data in the key, in name order.
    static QStringList values(Root root, const QString& keyPath);
    static void deleteValue(Root root, const QString& keyPath, const QString& name);
    // Removes the key with its values and every key below it.
    static void deleteKey(Root root, const QString& keyPath);
    static QString filePath();
};

} // namespace platform
