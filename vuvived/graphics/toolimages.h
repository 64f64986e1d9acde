#pragma once
// The two images of a tool bar button, made from one bitmap of w x h pixels: raised (the
// bitmap at (2, 2) in a light-over-dark frame) and pressed (the bitmap at (3, 3) in a
// dark-over-light frame with a shaded band along the top and left). Both are (w + 4) x
// (h + 4); the caller owns them (kvr::deleteBitmap).

#include "windows/winapi.h"

namespace kvrtools {

HBITMAP MakeRaisedImage(HBITMAP source);
// background: the tool bar's colour, darkened to 80 % for the band.
HBITMAP MakePressedImage(HBITMAP source, COLORREF background);
// The image of the mouse resting on a button: the bitmap at (2, 2) lightened by 1.2 (each
// component capped at 255), its light grey RGB(192,192,192) replaced by the background
// lightened the same way, in a frame white at top and left, RGB(80,80,80) at right and
// bottom.
HBITMAP MakeHoverImage(HBITMAP source, COLORREF background);

} // namespace kvrtools
