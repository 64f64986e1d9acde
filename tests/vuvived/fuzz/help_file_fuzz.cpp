// Feeds arbitrary bytes to the context help's file loading: as a help file with and
// without a section, and as a block read from a device; then writes the section back into
// the file and reads it again. Counts and lengths that the file cannot hold must be
// refused without allocating for them (AddressSanitizer and the fuzzer's memory limit
// watch); every loaded text must be shown without harm.
//
//   help_file_fuzz -runs=200000 tests/vuvived/fuzz/corpus/help_file
//
// The seed corpus holds help files of one block, of several sections, with document and
// audio prefixes, and a few damaged ones.
#include "documents/contexthelp.h"

#include "framework/hfile.h"
#include "framework/obj.h"

#include "fuzz_file.h"

#include <cstdint>

namespace {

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
    fuzzFile::create("help_fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 100000)
        return 0;
    fuzzFile::write(data, size);
    const CString file(fuzzFile::path().c_str());
    NoView view;
    CContextHelpManager m;
    m.SetView(&view);
    m.Load(file, nullptr);
    m.Load(file, "DokpSetPageDlg");
    {
        ChFile device;
        if (device.OpenRead(nullptr, fuzzFile::path().c_str()))
            m.Load(&device);
    }
    for (int i = 0; i < m.GetEntryCount() && i < 4; ++i)
        m.ShowHelp(0, 0, m.GetEntry(i).m_text);
    // Written back into the same file, as the help editor's OK does, and read again.
    m.SetHelp(7, CString("sette"));
    if (m.SaveHelpFile()) {
        CContextHelpManager back;
        back.SetView(&view);
        back.Load(file, "DokpSetPageDlg");
    }
    return 0;
}
