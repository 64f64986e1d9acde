// Feeds arbitrary bytes to the RTF import: the body is taken as from a file, read as
// markup and into a document, which is then paginated and drawn. No reader may step
// outside the text (AddressSanitizer watches) and a malformed text must be refused.
//
//   rtf_import_fuzz -runs=200000 tests/vuvived/fuzz/corpus/rtf_import
//
// The seed corpus holds RTF files as the writer makes them (runs, formats, tables,
// escapes) and small hand-made bodies with groups and cut escapes.
#include "../documents/dokp_fixture.h"
#include "documents/rtffilekvr.h"

#include "framework/obj.h"

#include <cstdint>

namespace {
void quiet(int, const char*, const char*) {}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvr::setMessageSink(quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 200000)
        return 0;
    RTFFilekvr r;
    if (!r.LoadText(reinterpret_cast<const char*>(data), static_cast<int>(size)))
        return 0;
    CString markup;
    r.ReadAsMarkup(markup);
    auto d = fixedDocument();
    d->m_nMaxPages = 20;
    if (d->ImportRtf(r)) {
        FixedMetricCanvas dc;
        d->DrawPage(dc, 1);
    }
    return 0;
}
