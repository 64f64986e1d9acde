// Feeds arbitrary bytes to the context help's file loading: as a help file with and
// without a section, and as a block read from a device. Counts and lengths that the file
// cannot hold must be refused without allocating for them (AddressSanitizer and the
// fuzzer's memory limit watch); every loaded text must be shown without harm.
//
//   help_file_fuzz -runs=200000 tests/vuvived/fuzz/corpus/help_file
//
// The seed corpus holds help files of one block, of several sections, with document and
// audio prefixes, and a few damaged ones.
#include "documents/contexthelp.h"

#include "framework/hfile.h"
#include "framework/obj.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string filePath;

void quiet(int, const char*, const char*) {}

class NoView : public ContextHelpView {
public:
    void ShowText(int, int, const CString&) override {}
    void ShowDocument(int, int, int, int, Dokpkvr&) override {}
    bool IsShown(bool) const override { return false; }
    void Close(bool) override {}
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvr::setMessageSink(quiet);
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/help_fuzz_XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        std::abort();
    close(fd);
    filePath = pattern;
    std::atexit([] { unlink(filePath.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 100000)
        return 0;
    FILE* f = std::fopen(filePath.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    NoView view;
    CContextHelpManager m;
    m.SetView(&view);
    m.Load(CString(filePath.c_str()), nullptr);
    m.Load(CString(filePath.c_str()), "DokpSetPageDlg");
    {
        ChFile file;
        if (file.OpenRead(nullptr, filePath.c_str()))
            m.Load(&file);
    }
    for (int i = 0; i < m.GetEntryCount() && i < 4; ++i)
        m.ShowHelp(0, 0, m.GetEntry(i).m_text);
    return 0;
}
