// Pressure-sensor frames, as hex byte tables fed chunk by chunk to the assembler.
#include "instruments/pressurecodec.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <vector>

using pressurecodec::Reading;
using testutil::hex;

// A frame is '#', an identifier, '&', a decimal value and '@': the first row spells "#92&1234@".
TEST(PressureCodec, FramesChunkByChunk)
{
    struct Case {
        const char* name;
        std::vector<const char*> chunks;
        std::vector<Reading> readings;
        bool openAtEnd = false;
    };
    // Two stages can reject input. A frame without '@' never leaves the assembler, while a
    // complete one such as "#92&@" leaves it but decodes to nothing. 9999999999 is refused because
    // it exceeds 2147483647, not wrapped.
    const std::vector<Case> cases = {
        {"identifier 92, value 1234", {"23 39 32 26 31 32 33 34 40"}, {{"92", 1234}}},
        {"identifier 91", {"23 39 31 26 35 30 40"}, {{"91", 50}}},
        {"identifier 7", {"23 37 26 35 30 40"}, {{"7", 50}}},
        {"no value", {"23 39 32 26 40"}, {}},
        {"no separator at all", {"23 39 32 40"}, {}},
        {"a value that is no number", {"23 39 32 26 31 32 41 34 40"}, {}},
        {"a third field after the value", {"23 39 32 26 31 32 33 34 26 39 40"}, {{"92", 1234}}},
        {"split after the sixth byte", {"23 39 32 26 31 32", "33 34 40"}, {{"92", 1234}}},
        {"two frames in one chunk", {"23 39 32 26 31 40 23 39 31 26 32 40"}, {{"92", 1}, {"91", 2}}},
        {"bytes outside a frame are ignored", {"31 32 40 26 23 39 32 26 37 40"}, {{"92", 7}}},
        {"a # inside a frame is kept", {"23 39 32 23 26 35 40"}, {{"92#", 5}}},
        {"a frame without its end stays open", {"23 39 32 26 35"}, {}, true},
        {"a value beyond 32 bits is no number", {"23 39 32 26 39 39 39 39 39 39 39 39 39 39 40"}, {}},
        {"a negative value", {"23 39 32 26 2D 35 40"}, {{"92", -5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new assembler for each row keeps a frame left open by one row from swallowing the
        // start of the next.
        pressurecodec::Assembler a;
        std::vector<Reading> got;
        for (const char* chunk : c.chunks)
            for (const QByteArray& f : a.feed(hex(chunk)))
                if (const auto r = pressurecodec::decode(f))
                    got.push_back(*r);
        EXPECT_EQ(got, c.readings);
        EXPECT_EQ(a.inFrame(), c.openAtEnd);
    }
}

TEST(PressureCodec, AnEndlessOpenFrameIsDropped)
{
    pressurecodec::Assembler a;
    // One byte past the limit without '@' closes the frame unreported.
    EXPECT_TRUE(a.feed("#" + QByteArray(pressurecodec::kMaxOpenFrame + 1, '1')).isEmpty());
    EXPECT_FALSE(a.inFrame());
    // Had the old frame stayed open, this '#' would have counted as content, and the good reading
    // would have been lost in the run of ones.
    const auto frames = a.feed(hex("23 39 32 26 31 32 33 34 40"));
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(pressurecodec::decode(frames[0]), (Reading{"92", 1234}));
}
