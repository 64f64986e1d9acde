#include "instruments/pedcodec.h"

#include "common/numeritesto.h"

#include <algorithm>
#include <limits>

namespace pedcodec {

namespace {

int nibble(char byte, unsigned tag)
{
    return static_cast<int>(static_cast<unsigned char>(byte)) - static_cast<int>(tag);
}

} // namespace

std::optional<PedalValues> decodeBinary(QByteArrayView frame)
{
    if (frame.size() < kBinaryFrameLength)
        return std::nullopt;
    PedalValues v;
    v.ped1 = nibble(frame[2], 0x40) + nibble(frame[3], 0x50) * 16 + nibble(frame[4], 0x60) * 256;
    v.ped2 = nibble(frame[5], 0x70) + nibble(frame[6], 0x80) * 16 + nibble(frame[7], 0x90) * 256;
    return v;
}

std::optional<int> decodeText(QByteArrayView message)
{
    if (!message.contains(kTextPedal1Tag))
        return std::nullopt;
    // Characters 4 to 7 as far as the message reaches: a short message such as "F1 12"
    // still carries its value in the characters it has.
    if (message.size() < kTextValueFrom)
        return std::nullopt;
    return leggiIntero(message.sliced(kTextValueFrom - 1).first(
        std::min<qsizetype>(kTextValueLength, message.size() - (kTextValueFrom - 1))));
}

// ---- binary frames ----

std::optional<QByteArray> BinaryAssembler::feed(QByteArrayView chunk)
{
    for (qsizetype i = 0; i < chunk.size(); ++i) {
        const char c = chunk[i];
        if (c == kBinaryStart && !m_open && i + 1 < chunk.size() && chunk[i + 1] == kBinaryB0) {
            // The 0x20 that follows is b0, taken on the next step.
            m_frame.clear();
            m_open = true;
        } else if (c == kBinaryEnd && m_open) {
            QByteArray frame = std::move(m_frame);
            reset();
            return frame;   // the rest of the chunk is dropped
        } else if (m_open) {
            m_frame.append(c);
            if (m_frame.size() > kMaxOpenFrame)
                reset();
        }
    }
    return std::nullopt;
}

void BinaryAssembler::reset()
{
    m_frame.clear();
    m_open = false;
}

} // namespace pedcodec
