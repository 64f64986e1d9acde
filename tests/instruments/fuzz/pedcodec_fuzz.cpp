// Pedal-meter frames from arbitrary line bytes. The first byte of each run chooses how the
// rest is cut into chunks, so frames that span chunks are exercised too.
#include "instruments/pedcodec.h"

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

    pedcodec::BinaryAssembler binary;
    pedcodec::TextAssembler text;
    for (std::size_t at = 0; at < n; at += chunk) {
        const QByteArrayView piece(bytes + at, static_cast<qsizetype>(std::min(chunk, n - at)));
        if (const auto frame = binary.feed(piece)) {
            if (frame->size() > pedcodec::kMaxOpenFrame)
                std::abort();
            if (const auto v = pedcodec::decodeBinary(*frame); v && frame->size() < pedcodec::kBinaryFrameLength)
                std::abort();
        }
        for (const QByteArray& message : text.feed(piece)) {
            if (message.size() > pedcodec::kMaxOpenFrame)
                std::abort();
            (void)pedcodec::decodeText(message);
        }
    }
    // The decoders alone, on the raw input.
    (void)pedcodec::decodeBinary(QByteArrayView(bytes, static_cast<qsizetype>(n)));
    (void)pedcodec::decodeText(QByteArrayView(bytes, static_cast<qsizetype>(n)));
    return 0;
}
