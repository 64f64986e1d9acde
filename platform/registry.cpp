/*
 * Keeps a registry-like tree in registry.ini, where each key is a flat section named by its root
 * and full path. Each call loads the file anew, and a change is saved before the call returns, so
 * nothing is cached between calls.
 */
#include "platform/registry.h"

#include "platform/inifile.h"
#include "platform/paths.h"

#include <algorithm>

namespace platform {

namespace {
// Slashes are unified before the ends are trimmed, so "/Software/App/" under CurrentUser becomes
// "HKEY_CURRENT_USER\Software\App" and every spelling reaches the same section.
QString section(Registry::Root root, const QString& keyPath)
{
    QString path = keyPath;
    path.replace('/', '\\');
    while (path.startsWith('\\'))
        path.remove(0, 1);
    while (path.endsWith('\\'))
        path.chop(1);
    return (root == Registry::Root::CurrentUser ? "HKEY_CURRENT_USER\\" : "HKEY_LOCAL_MACHINE\\") + path;
}

bool isAtOrBelow(const QString& name, const QString& key)
{
    // The added backslash keeps siblings apart: "App" covers "App\Main" but not "Apple".
    return name.compare(key, Qt::CaseInsensitive) == 0 || name.startsWith(key + '\\', Qt::CaseInsensitive);
}
} // namespace

QString Registry::filePath()
{
    return dataFolder() + "/registry.ini";
}

bool Registry::keyExists(Root root, const QString& keyPath)
{
    const QString key = section(root, keyPath);
    const QStringList all = IniFile(filePath()).sections();
    // A key also exists when only a key below it has a section of its own.
    return std::any_of(all.cbegin(), all.cend(), [&](const QString& s) { return isAtOrBelow(s, key); });
}

bool Registry::valueExists(Root root, const QString& keyPath, const QString& name)
{
    return IniFile(filePath()).valueExists(section(root, keyPath), name);
}

QString Registry::readString(Root root, const QString& keyPath, const QString& name, const QString& def)
{
    return IniFile(filePath()).readString(section(root, keyPath), name, def);
}

bool Registry::writeString(Root root, const QString& keyPath, const QString& name, const QString& value)
{
    IniFile ini(filePath());
    // A refused write skips the save, leaving the file as it was.
    return ini.writeString(section(root, keyPath), name, value) && ini.save();
}

QStringList Registry::valueNames(Root root, const QString& keyPath)
{
    QStringList names = IniFile(filePath()).keys(section(root, keyPath));
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

QStringList Registry::values(Root root, const QString& keyPath)
{
    const IniFile ini(filePath());
    QStringList out;
    // Values follow the sorted order of valueNames, not their order in the file.
    for (const QString& k : valueNames(root, keyPath))
        out << ini.readString(section(root, keyPath), k);
    return out;
}

void Registry::deleteValue(Root root, const QString& keyPath, const QString& name)
{
    IniFile ini(filePath());
    // Returning here avoids rewriting the file, or creating it, when there is nothing to delete.
    if (!ini.valueExists(section(root, keyPath), name))
        return;
    ini.deleteKey(section(root, keyPath), name);
    ini.save();
}

void Registry::deleteKey(Root root, const QString& keyPath)
{
    IniFile ini(filePath());
    const QString key = section(root, keyPath);
    bool changed = false;
    // sections() returns a separate list of names, so erasing from the model inside the loop does
    // not disturb the iteration.
    for (const QString& s : ini.sections()) {
        if (isAtOrBelow(s, key)) {
            ini.eraseSection(s);
            changed = true;
        }
    }
    if (changed)
        ini.save();
}

} // namespace platform
