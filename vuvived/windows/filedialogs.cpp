// The file pickers of the plate library and the file device's open and create through
// them.
#include "framework/hfile.h"
#include "windows/cwin.h"
#include "windows/question.h"

namespace {

// Builds the filter and start folder for both pickers and returns the chosen path, or an empty
// string when pickFile reports no choice, which callers test by length. The all-files entry is
// appended directly, so the caller's filter must be empty or end in "|": "Testo|*.txt|" becomes
// "Testo|*.txt|Tutti i file (*.*)|*.*|".
CString pick(bool save, CWin* parent, const char* filter, const char* title, const char* dir)
{
    const CString start = dir && *dir ? CString(dir) : GetModuleDir();
    CString fullFilter(filter);
    fullFilter += "Tutti i file (*.*)|*.*|";
    CString chosen;
    if (!kvr::pickFile(save, parent ? parent->GetHWND() : nullptr, fullFilter.c_str(), title, start.c_str(), chosen))
        return CString();
    return chosen;
}

// ext comes without its dot: "Testo" and "txt" give "Testo|*.txt|", closed by the bar that pick
// relies on.
CString fileFilter(const char* description, const char* ext)
{
    CString filter(description);
    filter += "|*.";
    filter += ext;
    filter += "|";
    return filter;
}

} // namespace

CString OpenFileDialog(CWin* parent, const char* filter, const char* title, const char* dir)
{
    return pick(false, parent, filter, title, dir);
}

CString SaveFileDialog(CWin* parent, const char* filter, const char* title, const char* dir)
{
    return pick(true, parent, filter, title, dir);
}

int ChFile::OpenWithDialog(CWin* parent, const char* description, const char* ext, const char* title,
                           const char* dir)
{
    const CString chosen = OpenFileDialog(parent, fileFilter(description, ext).c_str(), title, dir);
    if (chosen.GetLength() == 0)
        return 0;
    // Set before the open, so path_ keeps the chosen name even when OpenOrCreate fails;
    // CreateWithDialog sets it only after success.
    path_ = chosen;
    return OpenOrCreate(kvr::kernelModule(), chosen.c_str());
}

int ChFile::CreateWithDialog(CWin* parent, const char* description, const char* ext, const char* title,
                             const char* dir)
{
    const CString chosen = SaveFileDialog(parent, fileFilter(description, ext).c_str(), title, dir);
    if (chosen.GetLength() == 0)
        return 0;
    // The name is rebuilt from the title and ext, so the file asked about and created can differ
    // from the one chosen.
    const CString name = ExtractFileTitle(chosen) + "." + ext;
    const CString path = ExtractFileDir(chosen) + name;
    ChFile probe;
    if (probe.OpenRead(kvr::kernelModule(), path.c_str())) {
        // The probe only tests that the file exists and is closed before Create opens the same
        // path.
        probe.Close();
        const CString question =
            CString("Sovrascrivere il file:\r\n\r\n[") + name + "]\r\n\r\nattualmente presente ?";
        if (kvr::askQuestion(parent ? parent->GetHWND() : nullptr, question.c_str(), "Nome file già presente!",
                             MB_ICONWARNING | MB_YESNO) != IDYES)
            return 0;
    }
    if (!Create(kvr::kernelModule(), path.c_str()))
        return 0;
    path_ = path;
    return 1;
}
