#pragma once
// Walks a directory and, optionally, its sub-directories, and reports every sub-directory
// and every file whose name matches a pattern to OnFile. Within one directory all
// sub-directories (each followed by its own walk when recursion is on) come before the
// files; names beginning with '.' are never reported. Patterns follow the Windows rules:
// '*' and '?', no case distinction, and "*.*" also matches a name without a dot.
//
// A symbolic link is reported as what it points to (a link to a directory as a
// directory) but never descended into, so that a link loop cannot multiply the walk.

#include "framework/cstring.h"
#include "framework/obj.h"

#include <ctime>

// What is known of the entry being reported.
struct FileFindData {
    CString name;
    bool directory = false;
    bool link = false;
    long long size = 0;
    std::time_t modified = 0;
};

class CFileScan : public CObj {
public:
    enum Kind : int { CFS_FILE = 1, CFS_DIRECTORY = 2 };
    // The message a target receives for each entry: the address of the path as wParam,
    // the kind as lParam.
    static constexpr int EntryMessage = 10000;

    CFileScan();
    ~CFileScan() override;

    // Scans the directory part of path (up to and including its last '/'); 1 when the
    // walk completed, 0 when OnFile stopped it.
    int Scan(CString path, CString pattern);
    int ScanDir(CString dir, int level);
    // Non-zero to go on, 0 to stop the whole walk. By default hands the entry to the
    // target, or without one shows it in a box and goes on.
    virtual int OnFile(CString path, int kind);

    const FileFindData* current = nullptr;  // during OnFile only
    int recursive = 0;
    int maxDepth = 99;  // the start directory is level 1
    CString pattern;
    CString directory;
    CObj* target = nullptr;  // not owned
};

// True when the name matches the pattern under the Windows rules.
bool MatchFilePattern(const char* name, const char* pattern);
