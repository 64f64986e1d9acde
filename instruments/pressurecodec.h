#pragma once
// Wire format of the brake-line pressure sensors (57600 baud, text, sent unasked). No
// port, clock or log here.
//
//   field        bytes          meaning
//   start        0x23 "#"       opens a frame (a "#" inside a frame is a character of it)
//   identifier   text           channel of the sensor, "92" for the first line
//   separator    0x26 "&"
//   value        decimal digits the pressure in the sensor's own integer scale
//   more fields  "&" text ...   optional, ignored
//   end          0x40 "@"       closes the frame
//
// Example: 23 39 32 26 31 32 33 34 40 is "#92&1234@", identifier 92 with value 1234.

#include "instruments/framedelimitati.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

namespace pressurecodec {

constexpr char kStart = '#';
constexpr char kSeparator = '&';
constexpr char kEnd = '@';
// The identifier of the first brake line; every other identifier is the second.
constexpr QByteArrayView kFirstLineId = "92";

// A frame that stays open longer than this is line noise: it is dropped, and the
// assembler waits for the next start. Mends input handled unsafely: a "#" followed by
// noise without an "@" grew the frame without limit.
constexpr int kMaxOpenFrame = 1024;

struct Reading {
    QByteArray id;
    int value = 0;
    friend bool operator==(const Reading&, const Reading&) = default;
};

// The reading of one frame's content (between "#" and "@"): nothing when the value field
// is missing or is no decimal integer.
std::optional<Reading> decode(QByteArrayView frame);

// Reassembles "#" ... "@" frames from the received chunks; a frame may span chunks, a
// chunk may close several.
class Assembler : public TFrameDelimitati {
public:
    Assembler() : TFrameDelimitati(kStart, kEnd, kMaxOpenFrame) {}
};

} // namespace pressurecodec
