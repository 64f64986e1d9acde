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

} // namespace kvrtools
