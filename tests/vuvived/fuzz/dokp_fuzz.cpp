// Feeds arbitrary bytes to the document engine: as a document file to Dokpkvr::Load, or as
// a compiled text, which is then paginated and whose pages are drawn. The first byte
// chooses:
//
// | byte 0 % 3 | fed to                                                                  |
// |------------|-------------------------------------------------------------------------|
// | 0          | Dokpkvr::LoadFile, the rest as a .dkp file; a loaded document is drawn  |
// | 1          | the rest as the compiled main text, paginated and drawn page by page,   |
// |            | then appended to another document                                       |
// | 2          | the rest as markup, compiled, paginated and drawn                       |
//
// No reader may step outside a text or a file (AddressSanitizer watches), and pagination
// must end. Measuring uses the tests' fixed metric, so no display is needed.
//
//   dokp_fuzz -runs=200000 tests/vuvived/fuzz/corpus/dokp
//
// The seed corpus holds saved documents (text, tables with header rows, an index, a
// drawing, an image) and compiled texts and markup of the same.
#include "../documents/dokp_fixture.h"

#include "framework/obj.h"

#include "fuzz_file.h"

#include <cstdint>
#include <string>

namespace {

void quiet(int, const char*, const char*) {}

void drawAll(Dokpkvr& d)
{
    d.EnsurePaginated();
    FixedMetricCanvas dc;
    const int pages = std::min(d.GetPages(), 8);
    for (int p = 1; p <= pages; ++p)
        d.DrawPage(dc, p);
    d.DrawIndexPage(dc, 1);
    d.DrawPrintedPage(dc, 1, false);
    d.SetZoom(2.0);
    d.DrawPage(dc, pages);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvr::setMessageSink(quiet);
    fuzzFile::create("dokp_fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 200000)
        return 0;
    auto d = fixedDocument();
    d->m_nMaxPages = 50;
    switch (data[0] % 3) {
    case 0: {
        fuzzFile::write(data + 1, size - 1);
        if (d->LoadFile(CString(fuzzFile::path().c_str())))
            drawAll(*d);
        break;
    }
    case 1: {
        CBufferkvr& t = d->TargetBuffer();
        for (size_t i = 1; i < size; ++i)
            t += static_cast<char>(data[i]);
        drawAll(*d);
        // Appended to another document, the text keeps its length: commands and fields
        // are stepped over whole, and only image indices are written.
        auto other = fixedDocument();
        other->AppendText(*d);
        if (other->GetText().GetLength() != d->GetText().GetLength())
            __builtin_trap();
        break;
    }
    default: {
        const std::string markup(reinterpret_cast<const char*>(data + 1), size - 1);
        d->Append(markup.c_str());
        drawAll(*d);
        break;
    }
    }
    return 0;
}
