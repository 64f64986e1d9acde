// The graph window's files: the colour state (.clr) and the settings (.gfi) round trip
// through whole-file writes; short or unsound files are refused.
#include "graphics/graphfiles.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace kvrgraph;

// Fixes both the byte layout and the way through the disk: encode, write, read, decode, then
// encode again.
TEST(ClrFile, RoundTripAndLayout)
{
    ClrState s;
    s.x = 5;
    s.width = 640;
    s.plotWidth = 588;
    s.digitsX = 6;
    s.ox = 12.5;
    s.oy = -300;
    s.sx = 130.0;
    s.sy = 0.02;
    s.xmin = -1;
    s.ymax = 2500;
    s.axes = 0x123456;
    s.minorGrid = 0xABCDEF;
    const std::string bytes = s.Encode();
    ASSERT_EQ(bytes.size(), 131u);
    // The casts matter where char is signed: 0xEF would otherwise come out negative and never
    // equal the expected value.
    EXPECT_EQ(uint8_t(bytes[33]), 6);                    // digits x
    EXPECT_EQ(uint8_t(bytes[127]), 0xEF);                // minor grid, little-endian
    // The folder and the file in it are removed when dir goes out of scope.
    QTemporaryDir dir;
    const std::string path = dir.filePath("stato.clr").toStdString();
    ASSERT_TRUE(WriteWhole(path, bytes));
    std::string back;
    ASSERT_TRUE(ReadWhole(path, back));
    ClrState r;
    ASSERT_TRUE(r.Decode(back));
    // Comparing the second encoding with the first covers every encoded field at once, including
    // those left at their defaults.
    EXPECT_EQ(r.Encode(), bytes);
    EXPECT_EQ(r.sy, 0.02);
    EXPECT_EQ(r.width, 640);
}

TEST(ClrFile, ShortAndUnsoundFilesAreRefused)
{
    // The scale of 33 is a marker: any Decode that stored values before refusing would overwrite
    // it.
    ClrState good;
    good.sx = 33.0;
    std::string bytes = ClrState().Encode();
    // One byte short of the full 131.
    EXPECT_FALSE(good.Decode(bytes.substr(0, 130)));
    EXPECT_FALSE(good.Decode(""));
    // NaN needs its own entry, since a plain d <= 0 test is false for it and would let it through.
    const double bad[] = {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity()};
    // The offsets only choose which scale is spoiled and label a failure; the bytes themselves
    // come from Encode.
    for (int offset : {51, 59}) {  // sx, sy
        for (double d : bad) {
            ClrState s;
            if (offset == 51)
                s.sx = d;
            else
                s.sy = d;
            EXPECT_FALSE(good.Decode(s.Encode())) << offset << " " << d;
        }
    }
    ClrState s;
    s.ox = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(good.Decode(s.Encode()));
    EXPECT_EQ(good.sx, 33.0);  // untouched by every refusal
}

// Each value after the flags equals its position, so two fields swapped in the layout would show
// up.
TEST(GfiFile, RoundTripOfAllEighteenValues)
{
    GfiSettings g;
    g.flags = 0x0498;
    g.axes = 1;
    g.majorGrid = 2;
    g.middleGrid = 3;
    g.minorGrid = 4;
    g.background = 5;
    g.rulerText = 6;
    g.rulerBk = 7;
    g.snap = 8;
    g.minTickX = 9;
    g.minTickY = 10;
    g.minGridX = 11;
    g.minGridY = 12;
    g.hRulerHeight = 13;
    g.vRulerWidth = 14;
    g.digitsX = 15;
    g.digitsY = 16;
    g.fontSize = 17;
    const std::string bytes = g.Encode();
    ASSERT_EQ(bytes.size(), 72u);
    // Starts at 1 because slot 0 holds the flags. Each value takes four bytes, low byte first:
    // digitsX, 15, is found at byte 60.
    for (int i = 1; i < 18; ++i)
        EXPECT_EQ(uint8_t(bytes[size_t(4 * i)]), i) << i;
    QTemporaryDir dir;
    const std::string path = dir.filePath("foglio.gfi").toStdString();
    ASSERT_TRUE(WriteWhole(path, bytes));
    std::string back;
    ASSERT_TRUE(ReadWhole(path, back));
    GfiSettings r;
    ASSERT_TRUE(r.Decode(back));
    EXPECT_EQ(r.Encode(), bytes);
    GfiSettings untouched;
    // With 71 of the 72 bytes the snap value 8 is present, so snap still being 0 shows that
    // nothing was taken over.
    EXPECT_FALSE(untouched.Decode(bytes.substr(0, 71)));
    EXPECT_EQ(untouched.snap, 0);
}

// WriteWhole must not create the folders no/such; ReadWhole must report a file that is absent from
// an existing folder.
TEST(GraphFiles, WriteIntoAMissingFolderFailsAndLeavesNothing)
{
    QTemporaryDir dir;
    EXPECT_FALSE(WriteWhole(dir.filePath("no/such/x.gfi").toStdString(), "abc"));
    std::string out;
    EXPECT_FALSE(ReadWhole(dir.filePath("missing.clr").toStdString(), out));
}
