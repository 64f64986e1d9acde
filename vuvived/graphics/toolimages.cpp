/*
 * Turns one bitmap into the raised and the pressed look of a button, pixel by pixel. Both
 * functions start from framedCopy, which makes a bitmap 4 pixels larger each way with the picture
 * inside it, then draw light and dark edges around the picture; null comes back when the source
 * has no size or the new bitmap cannot be made.
 */
#include "graphics/toolimages.h"

#include "windows/kernel.h"

namespace kvrtools {

namespace {

// Lines with the end point excluded, as the device context draws them.
void hline(HBITMAP b, int x1, int x2, int y, COLORREF c)
{
    for (int x = x1; x < x2; ++x)
        kvr::setPixel(b, x, y, c);
}

void vline(HBITMAP b, int x, int y1, int y2, COLORREF c)
{
    for (int y = y1; y < y2; ++y)
        kvr::setPixel(b, x, y, c);
}

HBITMAP framedCopy(HBITMAP source, int at, int& w, int& h)
{
    if (!kvr::bitmapSize(source, w, h) || w <= 0 || h <= 0)
        return nullptr;
    HBITMAP out = kvr::createBitmap(w + 4, h + 4);
    if (!out)
        return nullptr;
    for (int y = 0; y < h && y + at < h + 4; ++y)
        for (int x = 0; x < w && x + at < w + 4; ++x)
            kvr::setPixel(out, x + at, y + at, kvr::getPixel(source, x, y));
    return out;
}

} // namespace

HBITMAP MakeRaisedImage(HBITMAP source)
{
    int w = 0, h = 0;
    HBITMAP b = framedCopy(source, 2, w, h);
    if (!b)
        return nullptr;
    const COLORREF light = RGB(215, 215, 215), dark = RGB(90, 90, 90);
    // For a 16 x 16 source the picture covers 2 to 17; the inner frame lies on 1 and 18, the outer
    // one on 0 and 19.
    hline(b, 1, w + 2, 1, light);
    vline(b, 1, 1, h + 2, light);
    vline(b, w + 2, 1, h + 2, dark);
    hline(b, 1, w + 3, h + 2, dark);
    hline(b, 0, w + 3, 0, RGB(255, 255, 255));
    vline(b, 0, 0, h + 3, RGB(255, 255, 255));
    vline(b, w + 3, 0, h + 3, RGB(0, 0, 0));
    hline(b, 0, w + 4, h + 3, RGB(0, 0, 0));
    return b;
}

HBITMAP MakePressedImage(HBITMAP source, COLORREF background)
{
    int w = 0, h = 0;
    HBITMAP b = framedCopy(source, 3, w, h);
    if (!b)
        return nullptr;
    // These are the corners where dark and light edges meet; the lines below stop short of both,
    // so the grey stays.
    kvr::setPixel(b, w + 3, 0, RGB(192, 192, 192));
    kvr::setPixel(b, 0, h + 3, RGB(192, 192, 192));
    const COLORREF shadow = RGB(80, 80, 80), white = RGB(255, 255, 255);
    hline(b, 0, w + 3, 0, shadow);
    vline(b, 0, 0, h + 3, shadow);
    vline(b, w + 3, 1, h + 4, white);
    hline(b, 1, w + 3, h + 3, white);
    const COLORREF band = RGB(int(GetRValue(background) * 0.8), int(GetGValue(background) * 0.8),
                              int(GetBValue(background) * 0.8));
    // The picture starts at 3, so rows and columns 1 and 2 are free for the band.
    hline(b, 1, w + 3, 1, band);
    hline(b, 1, w + 3, 2, band);
    vline(b, 1, 1, h + 3, band);
    vline(b, 2, 1, h + 3, band);
    return b;
}

} // namespace kvrtools
