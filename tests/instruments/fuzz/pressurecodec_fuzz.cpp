// Pressure-sensor frames from arbitrary line bytes. The first byte of each run chooses how
// the rest is cut into chunks, so frames that span chunks are exercised too.
#include "instruments/pressurecodec.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t chunk = 1 + data[0] % 16;
    const auto* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t n = size - 1;

    pressurecodec::Assembler assembler;
    for (std::size_t at = 0; at < n; at += chunk) {
        const QByteArrayView piece(bytes + at, static_cast<qsizetype>(std::min(chunk, n - at)));
        for (const QByteArray& frame : assembler.feed(piece)) {
            if (frame.size() > pressurecodec::kMaxOpenFrame || frame.contains(pressurecodec::kEnd))
                std::abort();
            if (const auto r = pressurecodec::decode(frame); r && r->id.contains(pressurecodec::kSeparator))
                std::abort();
        }
    }
    (void)pressurecodec::decode(QByteArrayView(bytes, static_cast<qsizetype>(n)));
    return 0;
}
