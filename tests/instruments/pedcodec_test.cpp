// Pedal-meter frames, as hex byte tables fed chunk by chunk to the assemblers.
#include "instruments/pedcodec.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using pedcodec::BinaryAssembler;
using pedcodec::PedalValues;
using pedcodec::TextAssembler;
using testutil::hex;

namespace {

// Checks how received bytes become pedal values in two steps: an assembler collects chunks into
// whole frames, then a decoder reads values from a frame or gives nothing. An assembler keeps its
// open frame between feeds, so the chunks of a table row go in order through one assembler, and a
// new row starts with a new one. A binary feed gives at most one frame, a text feed a list of
// messages.
struct BinaryCase {
    const char* name;
    std::vector<const char*> chunks;           // hex, one received chunk each
    std::vector<std::optional<PedalValues>> perChunk;   // decoded result after each chunk
    // Separates two outcomes that both decode to nothing: a frame still waiting for its end byte,
    // and one already closed or never started.
    bool openAtEnd = false;
};

} // namespace

TEST(PedCodec, BinaryFramesChunkByChunk)
{
    // Each pedal is built from the low nibbles of three bytes, lowest first: 41 52 60 gives 1 +
    // 2*16 + 0*256 = 33, and 7F 8F 90 gives 15 + 15*16 + 0 = 255. The byte after the start pair
    // does not affect either value.
    const PedalValues riferimento{33, 255};
    const std::vector<BinaryCase> cases = {
        {"the reference frame", {"10 20 30 41 52 60 7F 8F 90 AD"}, {riferimento}},
        {"full scale", {"10 20 00 4F 5F 6F 7F 8F 9F AD"}, {PedalValues{4095, 4095}}},
        {"noise before the start is ignored", {"FF 00 20 AD 10 20 30 41 52 60 7F 8F 90 AD"}, {riferimento}},
        {"two frames in one chunk: the first only, the rest dropped",
         {"10 20 30 41 52 60 7F 8F 90 AD 10 20 30 4F 5F 6F 70 80 90 AD", "AD"},
         {riferimento, std::nullopt}},
        {"a frame across chunks", {"10 20 30 41", "52 60 7F", "8F 90 AD"}, {std::nullopt, std::nullopt, riferimento}},
        {"the start pair split over two chunks starts nothing",
         {"00 10", "20 30 41 52 60 7F 8F 90 AD"}, {std::nullopt, std::nullopt}},
        {"0x10 inside a frame is data", {"10 20 10 41 52 60 70 80 90 AD"}, {PedalValues{33, 0}}},
        {"a start pair inside a frame is data, not a restart",
         {"10 20 30 41 52 10 20 AD"}, {std::nullopt}},
        {"a frame shorter than its layout is dropped; the next one decodes",
         {"10 20 30 41 52 AD", "10 20 30 41 52 60 7F 8F 90 AD"}, {std::nullopt, riferimento}},
        {"a frame without its end byte stays open", {"10 20 30 41 52 60 7F 8F 90"}, {std::nullopt}, true},
        {"bytes past b7 are not read", {"10 20 30 41 52 60 7F 8F 90 91 92 AD"}, {riferimento}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stops the test when a row's lists differ in length, since the loop below indexes both
        // with the same i.
        ASSERT_EQ(c.chunks.size(), c.perChunk.size());
        BinaryAssembler a;
        for (std::size_t i = 0; i < c.chunks.size(); ++i) {
            const auto frame = a.feed(hex(c.chunks[i]));
            // No complete frame and a frame too short to decode both end as nullopt here.
            const auto values = frame ? pedcodec::decodeBinary(*frame) : std::nullopt;
            EXPECT_EQ(values, c.perChunk[i]) << "chunk " << i;
        }
        EXPECT_EQ(a.inFrame(), c.openAtEnd);
    }
}

TEST(PedCodec, DecodeBinaryNeverReadsPastAShortFrame)
{
    for (int n = 0; n < pedcodec::kBinaryFrameLength; ++n) {
        // The sample starts at 20, without the leading 10, and is cut to n bytes, from empty
        // upwards.
        const QByteArray bytes = hex("20 30 41 52 60 7F 8F 90").left(n);
        EXPECT_FALSE(pedcodec::decodeBinary(bytes)) << n;
    }
}

TEST(PedCodec, AnEndlessOpenFrameIsDropped)
{
    BinaryAssembler a;
    QByteArray noise = hex("10 20");
    // 0x55 is neither a start nor an end byte, so only the length limit can close this frame. The
    // bytes left after the drop count as noise.
    noise += QByteArray(pedcodec::kMaxOpenFrame + 10, '\x55');
    EXPECT_FALSE(a.feed(noise));
    EXPECT_FALSE(a.inFrame());
    const auto frame = a.feed(hex("10 20 30 41 52 60 7F 8F 90 AD"));
    ASSERT_TRUE(frame);
    EXPECT_EQ(pedcodec::decodeBinary(*frame), (PedalValues{33, 255}));
}

TEST(PedCodec, TextFrames)
{
    struct Case {
        const char* name;
        std::vector<QByteArray> chunks;
        // A message without a usable value adds no entry, so an empty list means that nothing was
        // taken, not that 0 was read.
        std::vector<int> values;   // pedal 1 values taken, in order
    };
    const QByteArray stx(1, '\x02'), etx(1, '\x03');
    const std::vector<Case> cases = {
        {"F1 with digits 0125", {stx + "F1 0125" + etx}, {125}},
        {"F1 anywhere in the message", {stx + "xF10125" + etx}, {125}},
        {"a message without F1 changes nothing", {stx + "DEVICE 7" + etx, stx + "F2 0255" + etx}, {}},
        {"characters 4 to 7 that are no number", {stx + "F1 12a4" + etx, stx + "F1 " + etx}, {}},
        {"shorter than its layout: the characters it has", {stx + "F1 012" + etx, stx + "F1 5" + etx}, {12, 5}},
        {"nothing at character 4", {stx + "xF1" + etx}, {}},
        {"leading blanks", {stx + "F1   42" + etx}, {42}},
        {"across chunks", {stx + "F1 0", "125" + etx}, {125}},
        {"several frames in one chunk", {stx + "F1 0125" + etx + stx + "F1 0300" + etx}, {125, 300}},
        {"noise outside a frame is ignored", {"F1 0999" + etx + stx + "F1 0001" + etx}, {1}},
        {"an STX inside a frame is a character", {stx + "F1 0" + stx + "125" + etx}, {}},
        {"characters after 7 are not part of the value", {stx + "F1 01259999" + etx}, {125}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextAssembler a;
        std::vector<int> got;
        // Characters count from 1 after the STX: in "xF10125" characters 4 to 7 are "0125", giving
        // 125. With an STX after "F1 0" they are "0", STX, "1", "2", which is no number.
        for (const auto& chunk : c.chunks)
            for (const QByteArray& m : a.feed(chunk))
                if (const auto v = pedcodec::decodeText(m))
                    got.push_back(*v);
        EXPECT_EQ(got, c.values);
    }
}
