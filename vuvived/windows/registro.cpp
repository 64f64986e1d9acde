/*
 * Keeps binary values in an INI text file, held in memory as a plain list of lines. A write or a
 * read first turns the key into a section name and checks the value name, then loads the whole
 * file and looks the value up. A read decodes the hexadecimal digits it finds; a write changes or
 * adds lines in the list and saves the whole list again. Nothing is cached between calls, so each
 * one sees the file as it is on disk.
 */
#include "windows/registro.h"

#include "framework/hfile.h"

#include <QFile>
#include <QSaveFile>

#include <cctype>
#include <vector>

namespace kvr {

namespace {

// The section of a key; empty when the root or the path cannot be one.
std::string sectionOf(HKEY root, const char* keyPath)
{
    if (root != HKEY_USERS || !keyPath)
        return {};
    // Backslashes at both ends are dropped, so "\Software\Tarvisk\" and "Software\Tarvisk" give
    // the same section.
    std::string path = keyPath;
    while (!path.empty() && path.front() == '\\')
        path.erase(0, 1);
    while (!path.empty() && path.back() == '\\')
        path.pop_back();
    // A line end inside the path would split the section header over two lines.
    for (char c : path)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == ']')
            return {};
    return path.empty() ? std::string() : "HKEY_USERS\\" + path;
}

// The name ends at the first "=" of its line, so it cannot hold one itself.
bool validName(const char* name)
{
    if (!name || !*name)
        return false;
    for (const char* p = name; *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F || *p == '=')
            return false;
    return true;
}

// A file that cannot be opened gives an empty list, which is how the first write starts. Lines
// come back without their LF or CR LF.
std::vector<std::string> readLines()
{
    std::vector<std::string> lines;
    QFile f(QString::fromStdString(registryFile()));
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    const QByteArray all = f.readAll();
    std::string line;
    for (char c : all) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // Keeps a last line that has no line end.
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// The casts matter: tolower is undefined for a negative char.
bool sameText(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The name of a section line ("[name]"), or false.
bool sectionLine(const std::string& line, std::string& name)
{
    if (line.size() < 2 || line.front() != '[' || line.back() != ']')
        return false;
    name = line.substr(1, line.size() - 2);
    return true;
}

// The index of the value's line in the section, and the end of the section (the index
// after its last line); the value's index is -1 when it is not there, the end -1 when the
// section is not there.
void find(const std::vector<std::string>& lines, const std::string& section, const std::string& name, int& value,
          int& end)
{
    value = end = -1;
    bool inside = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string s;
        if (sectionLine(lines[i], s)) {
            // The section ends at the next header, so a second section of the same name further
            // down is not looked at.
            if (inside)
                return;
            inside = sameText(s, section);
            // An empty section ends just after its header, where a first value can be inserted.
            if (inside)
                end = static_cast<int>(i) + 1;
            continue;
        }
        if (!inside)
            continue;
        end = static_cast<int>(i) + 1;
        const size_t eq = lines[i].find('=');
        // The first of two lines with the same name wins. With the header at index 0, "Barra=4B"
        // at 1 and another header at 2, value is 1 and end is 2.
        if (value < 0 && eq != std::string::npos && sameText(lines[i].substr(0, eq), name))
            value = static_cast<int>(i);
    }
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::string registryFile()
{
    // With the library's other files, never beside its code.
    return programFile("Registro.ini");
}

bool registryWriteBinary(HKEY root, const char* keyPath, const char* valueName, const std::string& data)
{
    const std::string section = sectionOf(root, keyPath);
    if (section.empty() || !validName(valueName))
        return false;
    static const char digits[] = "0123456789ABCDEF";
    std::string line = std::string(valueName) + "=";
    // The high digit comes first: byte 75 becomes "4B". Empty data leaves "name=", which reads
    // back as an empty string.
    for (unsigned char c : data) {
        line += digits[c >> 4];
        line += digits[c & 15];
    }
    std::vector<std::string> lines = readLines();
    int value = -1, end = -1;
    find(lines, section, valueName, value, end);
    if (value >= 0) {
        const size_t eq = lines[static_cast<size_t>(value)].find('=');
        // Takes the name from the file and the digits from the new line: writing "BARRA" over
        // "Barra=01" gives "Barra=4B".
        line = lines[static_cast<size_t>(value)].substr(0, eq) + line.substr(line.find('='));
        lines[static_cast<size_t>(value)] = line;
    } else if (end >= 0) {
        lines.insert(lines.begin() + end, line);
    } else {
        lines.push_back("[" + section + "]");
        lines.push_back(line);
    }
    QByteArray bytes;
    for (const std::string& l : lines)
        bytes += QByteArray::fromStdString(l) + "\r\n";
    QSaveFile f(QString::fromStdString(registryFile()));
    // Returning before commit leaves the old file untouched.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return false;
    return f.commit();
}

bool registryReadBinary(HKEY root, const char* keyPath, const char* valueName, std::string& data)
{
    const std::string section = sectionOf(root, keyPath);
    if (section.empty() || !validName(valueName))
        return false;
    const std::vector<std::string> lines = readLines();
    int value = -1, end = -1;
    find(lines, section, valueName, value, end);
    if (value < 0)
        return false;
    const std::string& line = lines[static_cast<size_t>(value)];
    const std::string hex = line.substr(line.find('=') + 1);
    if (hex.size() % 2)
        return false;
    // Decoded apart, so data keeps its old content when a bad digit turns up.
    std::string out;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    data = out;
    return true;
}

} // namespace kvr
