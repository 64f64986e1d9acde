// The stream compressor and its LZSS coder: the stored forms byte for byte on small
// blocks, round trips of every type, difference frames, and decoders that refuse to read
// or write beyond the sizes they are given.
#include "framework/carray.h"
#include "framework/hfile.h"
#include "geometry/cmprsbtmpkvr.h"
#include "messages.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Checks the compressor from both ends: exact stored bytes for small blocks, and decoding back to
// the input for larger ones. The helpers size the output from the class's own bounds, run the
// coder and cut the buffer to the returned length. The LZSS helpers use a new coder for each call,
// while encode takes the caller's coder, because the frame-difference types compare a block with
// the one encoded before. SetCompressionType must succeed before Encode or Decode is used. A
// result of -1 is a refusal, and the later tests look for it with short buffers and damaged
// blocks.
Bytes lzssEncode(const Bytes& in)
{
    auto coder = std::make_unique<CmprsBtmpkvr>();
    // The extra byte keeps the buffer from being empty when the input is empty.
    Bytes out(static_cast<size_t>(CmprsBtmpkvr::LzssMaxEncodedSize(static_cast<long long>(in.size()))) + 1);
    const int n = coder->LzssEncode(in.data(), static_cast<int>(in.size()), out.data(), static_cast<int>(out.size()));
    EXPECT_GE(n, 0);
    // A negative result becomes length 0. Cast directly to size_t it would ask for an enormous
    // buffer.
    out.resize(static_cast<size_t>(std::max(n, 0)));
    return out;
}

// Returns the decoded bytes, or the single byte 0xEE when the coder refuses. The capacity passed
// on is exact, while the buffer has one byte more so that it exists even for capacity 0.
Bytes lzssDecode(const Bytes& in, int capacity)
{
    auto coder = std::make_unique<CmprsBtmpkvr>();
    Bytes out(static_cast<size_t>(capacity) + 1);
    const int n = coder->LzssDecode(in.data(), static_cast<int>(in.size()), out.data(), capacity);
    if (n < 0)
        return {0xEE};  // marks a refusal
    out.resize(static_cast<size_t>(n));
    return out;
}

// Text-like bytes: words from a small vocabulary with some noise, so that matches of every
// length and position (also positions whose low byte is 0x80 or more) occur.
Bytes sample(size_t n, unsigned seed = 1)
{
    // The seed is fixed, so a given size and seed give the same bytes on each run and a failure
    // can be repeated.
    std::mt19937 random(seed);
    static const char* words[] = {"freno ", "rullo ", "piastra ", "asse ", "forza ", "kN ", "\x80\xff", "\n"};
    Bytes out;
    while (out.size() < n) {
        if (random() % 5 == 0) {
            out.push_back(static_cast<uint8_t>(random()));
            continue;
        }
        // The size is tested for each byte, so the last word is cut where needed and the result
        // has exactly n bytes.
        for (const char* p = words[random() % 8]; *p && out.size() < n; ++p)
            out.push_back(static_cast<uint8_t>(*p));
    }
    return out;
}

// Writes each value as two bytes, low byte first: 9 becomes 09 00 and 50003 (0xC353) becomes 53
// C3. The values must lie between 0 and 65535.
Bytes words16(std::initializer_list<int> values)
{
    Bytes out;
    for (int v : values) {
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    return out;
}

// Reads the words back, low byte first. An odd last byte has no partner and is left out.
std::vector<int> asWords(const uint8_t* p, int bytes)
{
    std::vector<int> out;
    for (int i = 0; i + 1 < bytes; i += 2)
        out.push_back(p[i] | (p[i + 1] << 8));
    return out;
}

// Keeps the raw return value beside the bytes, so that a refusal (-1) differs from an empty result
// (0), which both leave bytes empty.
struct Coded {
    Bytes bytes;
    int result;
};

Coded encode(CmprsBtmpkvr& coder, const Bytes& block, int type)
{
    Bytes out(static_cast<size_t>(CmprsBtmpkvr::MaxEncodedSize(type, static_cast<long long>(block.size()))) + 1);
    // The capacity given is exactly MaxEncodedSize, without the extra byte, so a block that
    // outgrows the promised bound makes Encode fail.
    const int n = coder.Encode(block.data(), out.data(), static_cast<int>(block.size()), static_cast<int>(out.size()) - 1);
    out.resize(static_cast<size_t>(std::max(n, 0)));
    return {out, n};
}

} // namespace

TEST(Lzss, StoredFormOfSmallBlocks)
{
    EXPECT_TRUE(lzssEncode({}).empty());
    // One match covers all 18 spaces, because the window already holds spaces before any input.
    // Its bit in the flag byte is clear, and the match itself takes two bytes.
    EXPECT_EQ(lzssEncode(Bytes(18, ' ')), (Bytes{0x00, 0xDC, 0xFF}));
    // A set bit marks a literal, with the first item in the lowest bit: three literals give binary
    // 111, which is 0x07.
    EXPECT_EQ(lzssEncode({'a', 'b', 'c'}), (Bytes{0x07, 'a', 'b', 'c'}));
    // Nine literals: a full group, then a group of one.
    EXPECT_EQ(lzssEncode({'1', '2', '3', '4', '5', '6', '7', '8', '9'}),
              (Bytes{0xFF, '1', '2', '3', '4', '5', '6', '7', '8', 0x01, '9'}));
}

TEST(Lzss, RoundTripsAndStaysWithinItsBound)
{
    // The sizes lie around the 18-byte match seen above and around 4096, and 70000 is more than 16
    // bits can count.
    for (size_t n : {0, 1, 17, 18, 19, 4095, 4096, 70000}) {
        for (unsigned seed : {1u, 2u}) {
            const Bytes in = seed == 1 ? sample(n) : [&] {
                Bytes noise(n);
                // Noise gives few matches, which brings the output close to its upper bound.
                std::mt19937 random(n);
                for (auto& b : noise)
                    b = static_cast<uint8_t>(random());
                return noise;
            }();
            const Bytes coded = lzssEncode(in);
            // At worst each byte is a literal with one flag byte for every eight: 17 bytes need at
            // most 17 + 3 = 20.
            EXPECT_LE(coded.size(), n + (n + 7) / 8) << n;
            EXPECT_EQ(lzssDecode(coded, static_cast<int>(n)), in) << n << " seed " << seed;
            if (n > 0) {
                // Too little room is a refusal, not a shortened result. Decoding from a device
                // differs: there the wanted length ends the work.
                EXPECT_EQ(lzssDecode(coded, static_cast<int>(n) - 1), Bytes{0xEE}) << "one byte short of room";
            }
        }
    }
}

TEST(Lzss, DecodingEndsWithItsInput)
{
    // A flag byte with no items, a match cut after its first byte, a flag byte at the end.
    EXPECT_TRUE(lzssDecode({0x00}, 100).empty());
    // Input that stops early is no refusal: the decoder returns what was complete until then, here
    // nothing.
    EXPECT_TRUE(lzssDecode({0x00, 0xDC}, 100).empty());
    EXPECT_EQ(lzssDecode({0x01, 'a', 0x00}, 100), (Bytes{'a'}));
    // A match of the prefilled spaces that overlaps what it writes.
    EXPECT_EQ(lzssDecode({0x00, 0xDC, 0xFF}, 100), Bytes(18, ' '));
}

TEST(Lzss, ThroughADevice)
{
    const QString path = testutil::freshDir("lzss") + "/stream.bin";
    const Bytes in = sample(10000, 7);
    auto coder = std::make_unique<CmprsBtmpkvr>();
    int written;
    {
        ChFile file;
        ASSERT_TRUE(file.Create(nullptr, path.toLocal8Bit().constData()));
        written = coder->LzssEncodeToDevice(&file, in.data(), static_cast<int>(in.size()));
    }
    EXPECT_EQ(Bytes(lzssEncode(in)).size(), static_cast<size_t>(written));
    // Each pass opens the file again from its start and asks for fewer bytes than the stream may
    // hold. 4321 stops in the middle and must still give an exact prefix. The same coder serves
    // the writing and all three readings, so each call has to start with a fresh window.
    for (int wanted : {10000, 4321, 1}) {
        ChFile file;
        ASSERT_TRUE(file.OpenRead(nullptr, path.toLocal8Bit().constData()));
        Bytes out(static_cast<size_t>(wanted));
        EXPECT_EQ(coder->LzssDecodeFromDevice(&file, out.data(), wanted), wanted);
        EXPECT_EQ(out, Bytes(in.begin(), in.begin() + wanted));
    }
}

TEST(Compressor, RunLengthForms)
{
    CmprsBtmpkvr coder;
    ASSERT_TRUE(coder.SetCompressionType(1, 0));
    Bytes block;
    for (int i = 0; i < 600; ++i)
        block.insert(block.end(), {0x34, 0x12});
    // Type 1 stores a value and a one-byte count, so the 600 equal values are split into 255 + 255
    // + 90.
    EXPECT_EQ(encode(coder, block, 1).bytes, (Bytes{0x34, 0x12, 255, 0x34, 0x12, 255, 0x34, 0x12, 90}));
    ASSERT_TRUE(coder.SetCompressionType(3, 0));
    // Type 3 has a two-byte count, low byte first: 0x0258 is 600, so one entry of four bytes is
    // enough.
    EXPECT_EQ(encode(coder, block, 3).bytes, (Bytes{0x34, 0x12, 0x58, 0x02}));

    // 256 distinct values keep the palette form, 257 do not.
    for (int distinct : {256, 257}) {
        Bytes values;
        // Each value is written twice in a row, which gives runs of length 2.
        for (int v = 0; v < distinct; ++v)
            values.insert(values.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v),
                                         static_cast<uint8_t>(v >> 8)});
        for (int type : {2, 4}) {
            ASSERT_TRUE(coder.SetCompressionType(type, 0));
            const Coded coded = encode(coder, values, type);
            ASSERT_GT(coded.result, 0);
            // The first byte tells the form: 1 with a palette, 0 without. A slot number has to fit
            // in one byte, so 256 values are the limit.
            EXPECT_EQ(coded.bytes[0], distinct == 256 ? 1 : 0) << type;
            if (distinct == 256) {
                EXPECT_EQ(asWords(coded.bytes.data() + 1, 4), (std::vector<int>{0, 1}));
                EXPECT_EQ(coded.bytes[513], 0);       // slot 0
                EXPECT_EQ(coded.bytes[514], 2);       // twice
                // The form byte and 256 palette words take 1 + 512 = 513 bytes. An entry is a slot
                // byte and a count of one byte in type 2 or two bytes in type 4, which makes 1025
                // or 1281 bytes in total.
                EXPECT_EQ(coded.bytes.size(), 513u + (type == 2 ? 2 : 3) * 256);
            }
        }
    }
}

TEST(Compressor, FrameDifferenceA)
{
    CmprsBtmpkvr coder;
    // The length is given in bytes: 8 bytes are a frame of four words.
    ASSERT_TRUE(coder.SetCompressionType(5, 8));
    const Bytes frame = words16({1, 2, 3, 4});
    const Coded key = encode(coder, frame, 5);
    // The first frame has nothing to be compared with, so it is stored whole after the header word
    // 0. The coder keeps it for the next call.
    EXPECT_EQ(asWords(key.bytes.data(), key.result), (std::vector<int>{0, 1, 2, 3, 4}));
    const Coded same = encode(coder, frame, 5);
    // Header 1 announces a difference, and 4 skips all four unchanged words.
    EXPECT_EQ(asWords(same.bytes.data(), same.result), (std::vector<int>{1, 4}));
    const Coded changed = encode(coder, words16({1, 9, 3, 4}), 5);
    // After the header, 1 skips one word, 0 announces a changed word, 9 is its new value and 2
    // skips the rest.
    EXPECT_EQ(asWords(changed.bytes.data(), changed.result), (std::vector<int>{1, 1, 0, 9, 2}));
}

TEST(Compressor, FrameDifferenceB)
{
    const Bytes before(40, 0);
    struct Case {
        std::vector<std::pair<int, int>> changes;  // position, new value
        std::vector<int> words;
    } cases[] = {
        {{{10, 7}, {11, 7}, {12, 7}}, {1, 10, 50003, 7, 7}},
        {{{0, 1}, {1, 2}, {2, 2}}, {1, 55001, 1, 50002, 2, 17}},
        {{{5, 3}, {6, 4}, {7, 5}}, {1, 5, 55003, 3, 4, 5, 12}},
        {{}, {1, 20}},
    };
    for (const Case& c : cases) {
        CmprsBtmpkvr coder;
        ASSERT_TRUE(coder.SetCompressionType(6, 40));
        const Coded key = encode(coder, before, 6);
        EXPECT_EQ(key.bytes[0], 0);
        EXPECT_EQ(key.bytes[1], 0);
        Bytes after = before;
        for (auto [at, v] : c.changes) {
            // Positions count words, so the byte offset is twice the position. The new values are
            // below 256 and the high byte is 0.
            after[2 * at] = static_cast<uint8_t>(v);
            after[2 * at + 1] = 0;
        }
        const Coded difference = encode(coder, after, 6);
        EXPECT_EQ(asWords(difference.bytes.data(), difference.result), c.words);
        // The decoder builds on the frame the destination holds.
        Bytes decoded = before;
        EXPECT_EQ(coder.Decode(difference.bytes.data(), decoded.data(), difference.result, 40), 40);
        EXPECT_EQ(decoded, after);
    }
}

TEST(Compressor, AudioNibbles)
{
    // A constant block: the first byte's distance from 127 (3: one nibble) and zeros.
    CmprsBtmpkvr coder;
    const Bytes audio(9, 130);
    ASSERT_TRUE(coder.SetCompressionType(18, 9));
    const Coded coded = encode(coder, audio, 18);
    ASSERT_GT(coded.result, 0);
    // The nibble stream is itself packed by LZSS, so it is unpacked before the comparison. Nine
    // samples give the nibbles 3 and eight zeros. The ninth fills the high half of the last byte,
    // and an 8 fills the low half.
    EXPECT_EQ(lzssDecode(coded.bytes, 100), (Bytes{0x30, 0x00, 0x00, 0x00, 0x08}));
    Bytes out(9);
    EXPECT_EQ(coder.Decode(coded.bytes.data(), out.data(), coded.result, 9), 9);
    EXPECT_EQ(out, audio);
    // Far from 127: an escape in the high half takes a whole byte.
    const Coded escaped = encode(coder, Bytes{10, 10}, 18);
    // 10 is 117 below 127, too far for a nibble, so it follows the escape as a whole byte. The
    // second 10 differs by 0 from the first and takes the high half of the last byte.
    EXPECT_EQ(lzssDecode(escaped.bytes, 100), (Bytes{0x80, 10, 0x08}));
}

TEST(Compressor, RoundTripOfEveryType)
{
    std::mt19937 random(5);
    std::vector<Bytes> blocks = {Bytes{}, Bytes{1, 2}, Bytes{1, 2, 3}, sample(100), sample(5001)};
    Bytes picture(200000);
    // Rows of 600 bytes, of which the first in every seven holds small random values and the rest
    // 0xFF, give long runs with breaks between them.
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = (i / 600) % 7 == 0 ? static_cast<uint8_t>(random() % 4) : 0xFF;
    blocks.push_back(picture);
    Bytes noise(3000);
    for (auto& b : noise)
        b = static_cast<uint8_t>(random());
    blocks.push_back(noise);
    for (int type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 17, 18, 99}) {
        for (const Bytes& block : blocks) {
            const int n = static_cast<int>(block.size());
            if (n == 0 && ((type >= 5 && type <= 9) || type == 18))
                continue;  // these types need a frame length
            // A new coder for each block makes the first encoding a key frame, which can be
            // decoded without an earlier frame.
            CmprsBtmpkvr coder;
            ASSERT_TRUE(coder.SetCompressionType(type, n));
            const Coded coded = encode(coder, block, type);
            ASSERT_GE(coded.result, 0) << "type " << type << " n " << n;
            // Types of 16-bit values keep every whole value.
            const int kept = CmprsBtmpkvr::CodesWords(type) ? n / 2 * 2 : n;
            Bytes out(static_cast<size_t>(n) + 1, 0xAA);
            const int produced = coder.Decode(coded.bytes.data(), out.data(), coded.result, n);
            EXPECT_EQ(produced, kept) << "type " << type << " n " << n;
            EXPECT_EQ(Bytes(out.begin(), out.begin() + kept), Bytes(block.begin(), block.begin() + kept))
                << "type " << type << " n " << n;
            if (kept > 0) {
                // The room is one less than kept, not one less than n: for 5001 bytes of a word
                // type, n - 1 = 5000 would still be enough.
                EXPECT_EQ(coder.Decode(coded.bytes.data(), out.data(), coded.result, kept - 1), -1)
                    << "type " << type << " decoded past its room";
            }
            // Without this the difference types would compare the block with itself and produce a
            // few bytes, which could fit in the reduced room.
            coder.Reset();  // a key frame again for the frame-difference types
            if (coded.result > 0) {
                Bytes room(static_cast<size_t>(coded.result));
                EXPECT_EQ(coder.Encode(block.data(), room.data(), n, coded.result - 1), -1)
                    << "type " << type << " encoded past its room";
            }
        }
    }
}

TEST(Compressor, StreamsOfFrames)
{
    std::mt19937 random(9);
    for (int type : {5, 6, 7, 8}) {
        CmprsBtmpkvr encoder;
        CmprsBtmpkvr decoder;
        ASSERT_TRUE(encoder.SetCompressionType(type, 2000));
        ASSERT_TRUE(decoder.SetCompressionType(type, 2000));
        Bytes frame(2000, 0);
        // Starts with bytes that differ from the first frame, so the key frame has to overwrite
        // the whole picture. After that the buffer is the base for the next difference and must
        // not be changed between frames.
        Bytes shown(2000, 0x55);
        for (int f = 0; f < 6; ++f) {
            // Changes accumulate in the same frame, and a byte may receive the value it already
            // had, so unchanged and changed stretches alternate irregularly.
            for (int k = 0; k < 40; ++k)  // a few changed runs, some repeated values
                frame[random() % 2000] = static_cast<uint8_t>(random() % 3);
            const Coded coded = encode(encoder, frame, type);
            ASSERT_GT(coded.result, 0);
            EXPECT_EQ(decoder.Decode(coded.bytes.data(), shown.data(), coded.result, 2000), 2000);
            EXPECT_EQ(shown, frame) << "type " << type << " frame " << f;
        }
    }
}

TEST(Compressor, DamagedBlocksAreRefused)
{
    struct Case {
        int type;
        Bytes block;
    } cases[] = {
        {1, {1, 2}},                       // an entry cut short
        {3, {1, 2, 3}},
        {2, {}},                            // no form byte
        {2, Bytes(100, 1)},                 // palette form shorter than its palette
        {6, {1, 0, 0xFF, 0xFF}},            // literal longer than the block
        {6, {1, 0, 0x51, 0xC3}},            // repeat without its data word
        {5, {1, 0, 0, 0}},                  // new value missing
        {5, {1, 0, 0x10, 0x27}},            // skip beyond the frame
        {6, {7, 0}},                        // unknown header
    };
    for (const Case& c : cases) {
        CmprsBtmpkvr coder;
        // The type is set successfully first, so the refusal comes from the block and not from a
        // missing setup.
        ASSERT_TRUE(coder.SetCompressionType(c.type, 100));
        Bytes out(100);
        EXPECT_EQ(coder.Decode(c.block.data(), out.data(), static_cast<int>(c.block.size()), 100), -1)
            << "type " << c.type;
    }
}

TEST(Compressor, TypesAndTheirNames)
{
    MessageCapture capture;
    CmprsBtmpkvr coder;
    EXPECT_FALSE(coder.SetCompressionType(16, 100));
    EXPECT_FALSE(coder.SetCompressionType(0, 100));
    // Unknown types are refused silently, while a known type without its frame length also shows a
    // message.
    EXPECT_TRUE(capture.messages().empty());
    EXPECT_FALSE(coder.SetCompressionType(7, 0));
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].text, "COMPRESSIONE TIPO 6 NECESSITA LUNGHEZZA BYTES!!!");
    EXPECT_EQ(capture.messages()[0].caption, "void CmprsBtmpkvr::SetCompressionType(int encd, int len)");
    Bytes out(10);
    // None of the three calls above succeeded, so the coder still has no type to encode with.
    EXPECT_EQ(coder.Encode("ab", out.data(), 2, 10), -1) << "not armed";

    // A type can have a name although it cannot be set: 16 is refused above but shares the name of
    // 18.
    EXPECT_STREQ(CmprsBtmpkvr::CompressionTypeName(16).c_str(), CmprsBtmpkvr::CompressionTypeName(18).c_str());
    EXPECT_STREQ(CmprsBtmpkvr::CompressionTypeName(99).c_str(), "Nessuna");
    EXPECT_STREQ(CmprsBtmpkvr::CompressionTypeName(10).c_str(), "");
    CArray<int> types;
    CmprsBtmpkvr::ListCompressionTypes(types);
    std::vector<int> listed;
    for (int i = 0; i < types.GetCount(); ++i)
        listed.push_back(types[i]);
    // Type 18 works in the round trips and is still not among the types offered here.
    EXPECT_EQ(listed, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 17, 99}));
}
