#include "platform/registry.h"

#include "platform/paths.h"

#include <QSettings>

namespace platform {

namespace {
QString group(Registry::Root root, const QString& keyPath)
{
    QString path = keyPath;
    path.replace('\\', '/');
    while (path.startsWith('/'))
        path.remove(0, 1);
    while (path.endsWith('/'))
        path.chop(1);
    return (root == Registry::Root::CurrentUser ? "HKEY_CURRENT_USER/" : "HKEY_LOCAL_MACHINE/") + path;
}
} // namespace

QString Registry::filePath()
{
    return dataFolder() + "/registry.ini";
}

bool Registry::keyExists(Root root, const QString& keyPath)
{
    QSettings s(filePath(), QSettings::IniFormat);
    s.beginGroup(group(root, keyPath));
    return !s.childKeys().isEmpty() || !s.childGroups().isEmpty();
}

bool Registry::valueExists(Root root, const QString& keyPath, const QString& name)
{
    QSettings s(filePath(), QSettings::IniFormat);
    s.beginGroup(group(root, keyPath));
    return s.contains(name);
}

QString Registry::readString(Root root, const QString& keyPath, const QString& name, const QString& def)
{
    QSettings s(filePath(), QSettings::IniFormat);
    s.beginGroup(group(root, keyPath));
    return s.value(name, def).toString();
}

void Registry::writeString(Root root, const QString& keyPath, const QString& name, const QString& value)
{
    QSettings s(filePath(), QSettings::IniFormat);
    s.beginGroup(group(root, keyPath));
    s.setValue(name, value);
    s.endGroup();
    s.sync();
}

QStringList Registry::valueNames(Root root, const QString& keyPath)
{
    QSettings s(filePath(), QSettings::IniFormat);
    s.beginGroup(group(root, keyPath));
    return s.childKeys();
}

QStringList Registry::values(Root root, const QString& keyPath)
{
    QSettings s(filePath(), QSettings::IniFormat);
    s.beginGroup(group(root, keyPath));
    QStringList out;
    for (const QString& k : s.childKeys())
        out << s.value(k).toString();
    return out;
}

void Registry::deleteValue(Root root, const QString& keyPath, const QString& name)
{
    QSettings s(filePath(), QSettings::IniFormat);
    s.beginGroup(group(root, keyPath));
    s.remove(name);
    s.endGroup();
    s.sync();
}

void Registry::deleteKey(Root root, const QString& keyPath)
{
    QSettings s(filePath(), QSettings::IniFormat);
    s.remove(group(root, keyPath));
    s.sync();
}

} // namespace platform
