// The bitmap resources of the library: the images its windows name, compiled in from
// windows/bitmaps (bitmaps.qrc, drawn by makebitmaps.py) as .bmp files.

#include "windows/kernel.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <map>

namespace kvr {

namespace {

// Resource name in lower case -> its path among the compiled resources.
const std::map<std::string, QString>& bitmapPaths()
{
    static const std::map<std::string, QString> paths = [] {
        std::map<std::string, QString> m;
        const QDir dir(QStringLiteral(":/kvrbitmaps"));
        for (const QString& file : dir.entryList({QStringLiteral("*.bmp")}, QDir::Files))
            m.emplace(file.chopped(4).toLower().toStdString(), dir.filePath(file));
        return m;
    }();
    return paths;
}

QString bitmapPath(const char* name)
{
    if (!name || !*name)
        return {};
    const auto it = bitmapPaths().find(QString::fromLatin1(name).toLower().toStdString());
    return it == bitmapPaths().end() ? QString() : it->second;
}

} // namespace

HBITMAP loadBitmap(const char* name)
{
    const QString path = bitmapPath(name);
    if (path.isEmpty())
        return nullptr;
    QImage image(path);
    if (image.isNull())
        return nullptr;
    return reinterpret_cast<HBITMAP>(new QImage(image.convertToFormat(QImage::Format_RGB32)));
}

std::string bitmapResource(const char* name)
{
    const QString path = bitmapPath(name);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

} // namespace kvr
