/*
 * Walks a directory tree and reports entries to OnFile, whose 0 result ends the whole walk. Scan
 * stores the pattern and starts ScanDir at level 1. Each directory is read twice: first its
 * sub-directories are reported and entered, then its files are matched, so files deep in the tree
 * come before those at the top. The find data can be reached through current only while OnFile
 * runs.
 */
#include "geometry/cfilescan.h"

#include "framework/hfile.h"

#include <cctype>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};
using Dir = std::unique_ptr<DIR, DirCloser>;

Dir openDir(const CString& dir) { return Dir(opendir(dir.GetLength() > 0 ? dir.c_str() : ".")); }

bool globMatch(const char* name, const char* pattern)
{
    // Iterative matching with one backtrack point for the last '*'.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' ||
                   (*pattern && std::tolower(static_cast<unsigned char>(*pattern)) ==
                                    std::tolower(static_cast<unsigned char>(*name)))) {
            ++pattern;
            ++name;
        } else if (star) {
            // Lets the last star take one more character and retries. For a.b.c against *.c the
            // first dot matches but b is not c, so the name advances until the second dot fits.
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    return !*pattern;
}

// The entry's find data; false when it vanished.
bool describe(const std::string& path, const char* name, FileFindData& data)
{
    struct stat st {};
    // lstat sees the link itself, which stat would follow; only this way can ScanDir tell a linked
    // directory from a real one.
    if (lstat(path.c_str(), &st) != 0)
        return false;
    data.name = name;
    data.link = S_ISLNK(st.st_mode);
    if (data.link) {
        struct stat target {};
        if (stat(path.c_str(), &target) == 0)
            st = target;  // a dangling link stays a file
    }
    data.directory = S_ISDIR(st.st_mode);
    data.size = data.directory ? 0 : static_cast<long long>(st.st_size);
    data.modified = st.st_mtime;
    return true;
}

} // namespace

bool MatchFilePattern(const char* name, const char* pattern)
{
    if (!name || !pattern)
        return false;
    if (globMatch(name, pattern))
        return true;
    // A final ".*" also matches a name that has no extension at all.
    const size_t n = std::strlen(pattern);
    // With the pattern *.* the name readme is tried again against * alone and matches.
    if (n >= 2 && std::strcmp(pattern + n - 2, ".*") == 0 && !std::strchr(name, '.'))
        return globMatch(name, std::string(pattern, n - 2).c_str());
    return false;
}

CFileScan::CFileScan() : CObj(9040200) {}

CFileScan::~CFileScan() = default;

int CFileScan::Scan(CString path, CString pattern_)
{
    pattern = pattern_;
    directory = ExtractFileDir(path);
    return ScanDir(directory, 1);
}

// dir must be empty or end in a slash, because entry names are appended directly. With maxDepth 2
// the start directory enters its sub-directories, which report their own but enter none.
int CFileScan::ScanDir(CString dir, int level)
{
    FileFindData data;
    // Directory pass: every sub-directory, each followed by its own walk.
    if (Dir d = openDir(dir)) {
        while (const dirent* entry = readdir(d.get())) {
            // Besides hidden entries this drops "." and "..", which would otherwise send the
            // recursion round in circles.
            if (entry->d_name[0] == '.')
                continue;
            CString path = dir + entry->d_name;
            if (!describe(path.c_str(), entry->d_name, data) || !data.directory)
                continue;
            current = &data;
            const int r = OnFile(path, CFS_DIRECTORY);
            current = nullptr;
            if (r == 0)
                return 0;
            // A link to a directory is reported but not entered: a link loop would make
            // the walk endless.
            if (recursive && level < maxDepth && !data.link && ScanDir(path + "/", level + 1) == 0)
                return 0;
        }
    }
    // File pass: the names that match the pattern.
    if (Dir d = openDir(dir)) {
        while (const dirent* entry = readdir(d.get())) {
            if (entry->d_name[0] == '.' || !MatchFilePattern(entry->d_name, pattern.c_str()))
                continue;
            CString path = dir + entry->d_name;
            if (!describe(path.c_str(), entry->d_name, data) || data.directory)
                continue;
            current = &data;
            const int r = OnFile(path, CFS_FILE);
            current = nullptr;
            if (r == 0)
                return 0;
        }
    }
    // A directory that cannot be opened also ends here, so it is passed over without stopping the
    // walk.
    return 1;
}

int CFileScan::OnFile(CString path, int kind)
{
    // The target gets the address of this call's own copy of the path, valid only until Notify
    // returns.
    if (target)
        return target->Notify(EntryMessage, reinterpret_cast<uintptr_t>(&path), kind);
    ShowError(CString("CFileScan::OnFile(\"") + path + "\", " + (kind == CFS_FILE ? "CFS_FILE)" : "CFS_DIRECTORY)"),
              "Chiamata funzione virtuale");
    return 1;
}
