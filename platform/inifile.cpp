/*
 * Parses Windows-1252 text into sections of lines, edits that model in memory and turns it back
 * into bytes. Key reads and writes go through findSection, which gives the first section of a
 * matching name; a later section of the same name is written back but not searched. An untouched
 * line keeps its raw text, and writeString leaves raw null on the lines it sets, which tells
 * toBytes to rebuild them from key and value. Changes reach the disk only through save, which
 * rewrites the whole file.
 */
#include "platform/inifile.h"

#include "platform/cp1252.h"
#include "platform/fileutil.h"

#include <QFile>

#include <algorithm>

namespace platform {

IniFile::IniFile(const QString& path) : m_path(path)
{
    load(path);
}

bool IniFile::load(const QString& path)
{
    // Set before the open, so that after a failed load save() can still create the file at this
    // path.
    m_path = path;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // Empties the model too, so sections of an earlier load are not later saved under the new
        // path.
        loadBytes({});
        return false;
    }
    loadBytes(f.readAll());
    return true;
}

void IniFile::loadBytes(const QByteArray& bytes)
{
    m_preamble.clear();
    m_sections.clear();
    m_firstRefusal.clear();
    const QString text = cp1252::decode(bytes);
    // Lines end at CR LF, LF or a lone CR.
    QString current;
    QStringList lines;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == '\r' || c == '\n') {
            lines << current;
            current.clear();
            // Skips the LF of a CR LF pair; otherwise each such line end would add a blank line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            current += c;
        }
    }
    // Text that ends with a line end adds no extra line here; a last line without one gets its CR
    // LF in toBytes.
    if (!current.isEmpty())
        lines << current;

    for (const QString& raw : lines) {
        const QString t = raw.trimmed();
        if (t.startsWith('[')) {
            const int close = t.indexOf(']');
            // "[Net] x" and an unclosed "[Net" both give "Net". Only the name is stored, and
            // toBytes rebuilds the header from it.
            const QString name = (close > 0 ? t.mid(1, close - 1) : t.mid(1)).trimmed();
            m_sections.push_back(Section{name, {}});
            continue;
        }
        if (m_sections.empty()) {
            m_preamble.push_back(raw);
            continue;
        }
        const int eq = t.indexOf('=');
        // An eq of -1 means no "=", and 0 an empty key, as in "=x". Both are stored with an empty
        // key, which the lookups skip.
        if (t.startsWith(';') || eq <= 0) {
            m_sections.back().lines.push_back(Line{{}, {}, raw});
            continue;
        }
        // The first "=" splits, so "a=b=c" gives key "a" and value "b=c". Trimming comes before
        // unquoting, so blanks inside the quotes survive.
        m_sections.back().lines.push_back(Line{t.left(eq).trimmed(), unquote(t.mid(eq + 1).trimmed()), raw});
    }
}

QString IniFile::unquote(const QString& value)
{
    // With fewer than two characters, a lone quote would count as its own closing one.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == '"' || first == '\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

QByteArray IniFile::toBytes() const
{
    QString out;
    for (const QString& l : m_preamble)
        out += l + "\r\n";
    for (const Section& s : m_sections) {
        out += "[" + s.name + "]\r\n";
        // The empty key is tested as well because a blank line read from a file can also have a
        // null raw; by raw alone it would be written as "=".
        for (const Line& l : s.lines)
            out += (l.key.isEmpty() || !l.raw.isNull() ? l.raw : l.key + "=" + l.value) + "\r\n";
    }
    return cp1252::encode(out);
}

bool IniFile::save(const QString& path) const
{
    const QString target = path.isEmpty() ? m_path : path;
    if (target.isEmpty())
        return false;
    return writeFileAtomic(target, toBytes());
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    const QString n = name.trimmed();
    for (const Section& s : m_sections)
        if (s.name.compare(n, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

IniFile::Section* IniFile::findSection(const QString& name)
{
    return const_cast<Section*>(static_cast<const IniFile*>(this)->findSection(name));
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    const Section* s = findSection(section);
    if (!s)
        return def;
    const QString k = key.trimmed();
    for (const Line& l : s->lines)
        if (!l.key.isEmpty() && l.key.compare(k, Qt::CaseInsensitive) == 0)
            return l.value;
    return def;
}

// Decimal is tried first, then hexadecimal after "0x" or "$": "$1F" gives 31. A missing key, other
// text or a number too large for an int gives the default.
int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    const QString v = readString(section, key).trimmed();
    bool ok = false;
    int n = v.toInt(&ok);
    if (!ok && (v.startsWith("0x", Qt::CaseInsensitive) || v.startsWith('$')))
        n = v.mid(v.startsWith('$') ? 1 : 2).toInt(&ok, 16);
    return ok ? n : def;
}

double IniFile::readFloat(const QString& section, const QString& key, double def) const
{
    bool ok = false;
    const double d = readString(section, key).trimmed().toDouble(&ok);
    return ok ? d : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    // Only numbers count: "2" is true, while "yes" falls back to the default.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::hasControlCharacter(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // A "=" in the key would move the split at the next load: key "a=b" with value "c" would come
    // back as "a" with "b=c". A "]" would likewise cut the section name short.
    if (hasControlCharacter(section) || hasControlCharacter(key) || hasControlCharacter(value) ||
        key.trimmed().isEmpty() || key.contains('=') || section.contains(']')) {
        if (m_firstRefusal.isEmpty())
            m_firstRefusal = section + "/" + key;
        return false;
    }
    Section* s = findSection(section);
    if (!s) {
        m_sections.push_back(Section{section.trimmed(), {}});
        // Taken after push_back, since growing the vector may move the sections. The pointer holds
        // only until m_sections changes again.
        s = &m_sections.back();
    }
    const QString k = key.trimmed();
    for (Line& l : s->lines) {
        if (!l.key.isEmpty() && l.key.compare(k, Qt::CaseInsensitive) == 0) {
            l.value = value;
            // Without the null raw, toBytes would write the old text again. The key keeps its
            // spelling from the file, and only the first duplicate changes, the one readString
            // returns.
            l.raw = QString();
            return true;
        }
    }
    // After the last key of the section, before any trailing blank lines.
    auto pos = s->lines.end();
    // Comments stop the walk: after "a=1", ";note" and a blank line, the new key goes between the
    // note and the blank. The begin() test must come first, as std::prev is not valid there.
    while (pos != s->lines.begin() && std::prev(pos)->key.isEmpty() && std::prev(pos)->raw.trimmed().isEmpty())
        --pos;
    s->lines.insert(pos, Line{k, value, QString()});
    return true;
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    return writeString(section, key, value ? "1" : "0");
}

bool IniFile::sectionExists(const QString& section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    if (!s)
        return false;
    // A key with an empty value counts as present, which readString with its empty default cannot
    // tell from a missing one.
    for (const Line& l : s->lines)
        if (!l.key.isEmpty() && l.key.compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Section& s : m_sections)
        out << s.name;
    return out;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList out;
    if (const Section* s = findSection(section))
        for (const Line& l : s->lines)
            if (!l.key.isEmpty())
                out << l.key;
    return out;
}

QList<QPair<QString, QString>> IniFile::sectionValues(const QString& section) const
{
    QList<QPair<QString, QString>> out;
    if (const Section* s = findSection(section))
        for (const Line& l : s->lines)
            if (!l.key.isEmpty())
                out.append({l.key, l.value});
    return out;
}

void IniFile::eraseSection(const QString& section)
{
    const QString n = section.trimmed();
    // Removes every section of this name; erasing just the first would let findSection bring up a
    // later duplicate.
    std::erase_if(m_sections, [&](const Section& s) { return s.name.compare(n, Qt::CaseInsensitive) == 0; });
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    // All duplicates of the key go, or a later one would become the value read.
    if (Section* s = findSection(section))
        std::erase_if(s->lines, [&](const Line& l) {
            return !l.key.isEmpty() && l.key.compare(key.trimmed(), Qt::CaseInsensitive) == 0;
        });
}

} // namespace platform
