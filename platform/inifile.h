#pragma once
// INI files with the Windows profile behaviour that peers and stored files rely on:
// sections and keys kept in file order, section and key names matched without case,
// blanks around names and values trimmed, a value in matching quotes unquoted, the first
// of duplicate keys wins, "%" and every other character kept as it is, CR LF line ends,
// Windows-1252 bytes. Lines that are not "key=value" (comments, text) are kept in place.
// A section, key or value holding a control character (CR, LF, NUL, TAB, ...) is refused:
// the write returns false and nothing changes, so a value cannot forge a line or a section.
// QSettings sorts and escapes keys, so it is not used for these files.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <vector>

namespace platform {

class IniFile {
public:
    IniFile() = default;
    // Loads the file when it exists; an empty model otherwise.
    explicit IniFile(const QString& path);

    bool load(const QString& path);
    void loadBytes(const QByteArray& bytes);
    QByteArray toBytes() const;
    // Writes the whole file atomically (to path() when `path` is empty).
    bool save(const QString& path = {}) const;
    QString path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }

    QString readString(const QString& section, const QString& key, const QString& def = {}) const;
    int readInteger(const QString& section, const QString& key, int def = 0) const;
    double readFloat(const QString& section, const QString& key, double def = 0) const;
    bool readBool(const QString& section, const QString& key, bool def = false) const;

    // False (and nothing written) when section, key or value holds a control character
    // or the key is empty.
    bool writeString(const QString& section, const QString& key, const QString& value);
    // "section/key" of the first write refused since the file was made or loaded; empty
    // when every write was stored. A writer checks it before saving, so a file missing a
    // refused line is never saved.
    QString firstRefusal() const { return m_firstRefusal; }
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);
    static bool hasControlCharacter(const QString& text);

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;
    // key/value pairs of a section in file order (duplicates included).
    QList<QPair<QString, QString>> sectionValues(const QString& section) const;
    void eraseSection(const QString& section);
    void deleteKey(const QString& section, const QString& key);

private:
    struct Line {
        QString key;    // empty for a line kept verbatim
        QString value;
        QString raw;
    };
    struct Section {
        QString name;
        std::vector<Line> lines;
    };

    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    static QString unquote(const QString& value);

    QString m_path;
    std::vector<QString> m_preamble;   // lines before the first section
    std::vector<Section> m_sections;
    QString m_firstRefusal;
};

} // namespace platform
