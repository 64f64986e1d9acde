// The device context: the keyed background of a bitmap, the placements of
// DrawBitmapInRect, lines without their end point, the Courier font, and a memory
// bitmap copied to another context.
#include "windows/cdc.h"
#include "windows/kernel.h"

#include <gtest/gtest.h>

namespace {

// Checks the device context without a visible window, by drawing on memory bitmaps and reading
// single pixels back. The key colour and placement rules are tested first as plain calculations,
// then through the drawing calls that show their effect. Bitmaps and fonts created here are
// deleted by the test that made them, after the last read through their handles.
const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255), green = RGB(0, 255, 0), white = RGB(255, 255, 255);

TEST(CDcKey, BackgroundFromTheFourCorners)
{
    // A colour found at two corners wins, even when the first corner differs.
    EXPECT_EQ(CDc::BackgroundColour(red, blue, blue, green), blue);
    EXPECT_EQ(CDc::BackgroundColour(red, blue, green, red), red);
    // No two corners agree, so the first one decides.
    EXPECT_EQ(CDc::BackgroundColour(red, blue, green, RGB(1, 2, 3)), red);
    EXPECT_EQ(CDc::BackgroundColour(white, white, white, white), white);
}

TEST(CDcKey, KeyedBitmapIsChangedInPlace)
{
    // The corners become red, blue, green and blue, so blue is the key. The odd pixel at (1, 1)
    // shows that other colours survive.
    HBITMAP bmp = kvr::createBitmap(4, 3, blue);
    kvr::setPixel(bmp, 0, 0, red);
    kvr::setPixel(bmp, 0, 2, green);
    kvr::setPixel(bmp, 1, 1, RGB(9, 9, 9));
    CDc::ReplaceBackground(bmp, white);
    EXPECT_EQ(kvr::getPixel(bmp, 3, 0), white);  // was blue
    // An inner pixel: the replacement covers the whole bitmap, not just its corners.
    EXPECT_EQ(kvr::getPixel(bmp, 2, 1), white);
    EXPECT_EQ(kvr::getPixel(bmp, 0, 0), red);
    EXPECT_EQ(kvr::getPixel(bmp, 1, 1), RGB(9, 9, 9));
    kvr::deleteBitmap(bmp);
}

// With 2 the bitmap is scaled to fit, keeping its proportions: 100 x 50 doubles to 200 x 100,
// leaving 100 free rows. With 1 it keeps its size, and with 4 it fills the box. Along x, 16 aligns
// left and 32 centres; along y, 128 aligns to the top and 256 centres. Without such a flag the
// bitmap goes to the right or bottom end, so 30 x 20 starts at (170, 180), while centring gives
// (200 - 30) / 2 = 85 and (200 - 20) / 2 = 90.
TEST(CDcPlacement, Table)
{
    const RECT box{0, 0, 200, 200};
    const struct {
        int w, h, flags;
        RECT expected;
    } cases[] = {
        {100, 50, 2 | 32, {0, 100, 200, 200}},   // fit: free space along y, at the bottom
        {100, 50, 2 | 256, {0, 50, 200, 150}},   // centred vertically
        {100, 50, 2 | 128, {0, 0, 200, 100}},    // at the top
        {50, 100, 2 | 32, {50, 0, 150, 200}},    // free space along x, centred
        {50, 100, 2, {100, 0, 200, 200}},        // at the end
        {30, 20, 1 | 16 | 128, {0, 0, 30, 20}},  // natural size, top-left
        {30, 20, 1, {170, 180, 200, 200}},       // natural size, bottom-right
        {30, 20, 1 | 32 | 256, {85, 90, 115, 110}},
        {30, 20, 4, {0, 0, 200, 200}},           // stretched
    };
    // A failure prints only the flags, and two rows share 2 | 32, so compare the expected values
    // to tell them apart.
    for (const auto& c : cases) {
        const RECT r = CDc::BitmapPlacement(c.w, c.h, box, c.flags);
        EXPECT_EQ(r.left, c.expected.left) << c.flags;
        EXPECT_EQ(r.top, c.expected.top) << c.flags;
        EXPECT_EQ(r.right, c.expected.right) << c.flags;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.flags;
    }
}

TEST(CDcDrawing, BitmapInRectDrawsOnTheMemoryBitmap)
{
    CDc dc;
    ASSERT_TRUE(dc.CreateCompatible(dc, 200, 200));
    dc.FillRect(RECT{0, 0, 200, 200}, white);
    HBITMAP bmp = kvr::createBitmap(100, 50, red);
    // The doubled bitmap fills rows 100 to 199, so the checks sit on both sides of its top edge.
    dc.DrawBitmapInRect(bmp, RECT{0, 0, 200, 200}, 2 | 32, 0);
    EXPECT_EQ(dc.GetPixel(100, 99), white);
    EXPECT_EQ(dc.GetPixel(100, 100), red);
    EXPECT_EQ(dc.GetPixel(199, 199), red);
    EXPECT_EQ(dc.GetPixel(0, 100), red);
    kvr::deleteBitmap(bmp);
}

TEST(CDcDrawing, KeyedDrawingUsesTheKeyColour)
{
    CDc dc;
    ASSERT_TRUE(dc.CreateCompatible(dc, 10, 10));
    HBITMAP bmp = kvr::createBitmap(4, 4, white);
    kvr::setPixel(bmp, 1, 1, red);
    // Drawn at (2, 2), the red pixel (1, 1) of the bitmap lands on (3, 3), and the white corners
    // make white the key that turns green.
    dc.DrawBitmapKeyedAt(bmp, 2, 2, green);
    EXPECT_EQ(dc.GetPixel(2, 2), green);
    EXPECT_EQ(dc.GetPixel(3, 3), red);
    EXPECT_EQ(kvr::getPixel(bmp, 0, 0), green);  // stays keyed for later draws
    kvr::deleteBitmap(bmp);
}

TEST(CDcDrawing, LineLeavesItsEndPointOut)
{
    CDc dc;
    ASSERT_TRUE(dc.CreateCompatible(dc, 20, 5));
    dc.FillRect(RECT{0, 0, 20, 5}, white);
    // Columns 2 to 9 are painted and 10 is not, so joined segments do not paint their shared point
    // twice.
    dc.Line(2, 2, 10, 2, 1, red);
    EXPECT_EQ(dc.GetPixel(2, 2), red);
    EXPECT_EQ(dc.GetPixel(9, 2), red);
    EXPECT_EQ(dc.GetPixel(10, 2), white);
}

TEST(CDcDrawing, MemoryBitmapIsCopiedToAnotherContext)
{
    CDc source, target;
    ASSERT_TRUE(source.CreateCompatible(source, 4, 4));
    ASSERT_TRUE(target.CreateCompatible(target, 10, 10));
    target.FillRect(RECT{0, 0, 10, 10}, white);
    source.FillRect(RECT{0, 0, 4, 4}, blue);
    // Without a rectangle the copy goes to the origin at full size, covering 0 to 3 on both axes.
    source.BlitTo(&target);
    EXPECT_EQ(target.GetPixel(3, 3), blue);
    EXPECT_EQ(target.GetPixel(4, 4), white);
    // The last two fields are a size here, not edges: the copy covers 5 and 6, and 7 stays white.
    const RECT at{5, 5, 2, 2};  // left, top, width, height
    source.BlitTo(&target, &at);
    EXPECT_EQ(target.GetPixel(6, 6), blue);
    EXPECT_EQ(target.GetPixel(7, 7), white);
    EXPECT_EQ(source.DeleteMemDC(), 1);
    EXPECT_EQ(source.GetHDC(), nullptr);
}

TEST(CDcFonts, CourierFont)
{
    HFONT font = CreateCourierFont(0, 3);
    const kvr::FontSpec* spec = kvr::fontSpec(font);
    // An assertion rather than an expectation, because the lines below dereference spec.
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(spec->height, 16);
    EXPECT_TRUE(spec->underline);
    EXPECT_TRUE(spec->italic);
    EXPECT_FALSE(spec->strikeOut);
    EXPECT_EQ(spec->face, "CourierNew");
    kvr::deleteFont(font);
    HFONT arial = CDc::CreateArialFont(3, true);
    EXPECT_EQ(kvr::fontSpec(arial)->height, 15);
    EXPECT_EQ(kvr::fontSpec(arial)->width, 6);
    kvr::deleteFont(arial);
}

} // namespace
