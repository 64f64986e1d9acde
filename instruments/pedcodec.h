#pragma once
// Wire format of the pedal-force meter (9600 baud). The meter sends, unasked, one of two
// frame kinds; which one is a setting of the client. No port, clock or log here.
//
// Binary frame, as the meter sends it:
//
//   offset  length  value                          meaning
//   0       1       0x10                           start; 0x10 0x20 must arrive in one chunk
//   1       1       0x20                           b0
//   2       1       any                            b1, not interpreted
//   3       1       0x40 + pedal 1 bits 0-3        b2
//   4       1       0x50 + pedal 1 bits 4-7        b3
//   5       1       0x60 + pedal 1 bits 8-11       b4
//   6       1       0x70 + pedal 2 bits 0-3        b5
//   7       1       0x80 + pedal 2 bits 4-7        b6
//   8       1       0x90 + pedal 2 bits 8-11       b7
//   9       1       0xAD                           end
//
// Inside a frame every byte but 0xAD is data (0x10 included). Pedal 1 =
// (b2 - 0x40) + (b3 - 0x50) * 16 + (b4 - 0x60) * 256, pedal 2 likewise from b5 to b7.
//
// Text frame: STX (0x02), the message, ETX (0x03). A message that contains "F1" carries
// pedal 1 in its characters 4 to 7 (counted from 1) as a decimal number; other messages
// ("DEVICE ...", the pedal 2 messages) carry nothing this client takes.

#include "instruments/framedelimitati.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

namespace pedcodec {

constexpr char kBinaryStart = 0x10;
constexpr char kBinaryB0 = 0x20;
constexpr char kBinaryEnd = static_cast<char>(0xAD);
// Bytes b0 to b7 between the start byte and the end byte.
constexpr int kBinaryFrameLength = 8;

constexpr char kTextStart = 0x02;
constexpr char kTextEnd = 0x03;
constexpr QByteArrayView kTextPedal1Tag = "F1";
// Characters 4 to 7 of the message, counted from 1.
constexpr int kTextValueFrom = 4;
constexpr int kTextValueLength = 4;

// A frame that stays open longer than this is line noise: it is dropped, and the
// assembler waits for the next start. Real frames are a few bytes long. Mends input
// handled unsafely: a start followed by noise without an end byte grew the frame without
// limit.
constexpr int kMaxOpenFrame = 1024;

struct PedalValues {
    int ped1 = 0;
    int ped2 = 0;
    friend bool operator==(const PedalValues&, const PedalValues&) = default;
};

// The two pedals from the bytes b0... of a binary frame (without the start and end
// bytes). A frame shorter than its layout gives nothing; bytes past b7 are not read.
std::optional<PedalValues> decodeBinary(QByteArrayView frame);

// Pedal 1 from the message of a text frame (without STX and ETX): nothing when the
// message has no "F1" or characters 4 to 7 (those of them it has) are no number.
std::optional<int> decodeText(QByteArrayView message);

// Reassembles binary frames from the received chunks; a frame may span chunks.
class BinaryAssembler {
public:
    // Feeds one chunk. Returns the bytes b0... of the first frame that ends in it; the rest
    // of the chunk after that frame's end byte is dropped.
    std::optional<QByteArray> feed(QByteArrayView chunk);
    bool inFrame() const { return m_open; }
    void reset();

private:
    QByteArray m_frame;
    bool m_open = false;
};

// Reassembles STX ... ETX text frames; a frame may span chunks, a chunk may close several.
class TextAssembler : public TFrameDelimitati {
public:
    TextAssembler() : TFrameDelimitati(kTextStart, kTextEnd, kMaxOpenFrame) {}
};

} // namespace pedcodec
