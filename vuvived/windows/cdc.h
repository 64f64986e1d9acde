#pragma once
// The device-context wrapper through which the library's windows paint: lines, circles,
// Arial text, bitmaps with a transparent key colour, aligned and scaled bitmaps, and
// memory bitmaps for flicker-free drawing. A device context is a painter: of a window
// while it handles WM_PAINT (BeginPaint), or of a memory bitmap (CreateCompatible).
//
// The wrapper deletes only what it made itself (a memory bitmap and its painter).

#include "framework/device.h"
#include "windows/winapi.h"

class CWin;
class QPainter;

// Flags of DrawBitmapInRect.
enum : int {
    KVR_BMP_NATURAL = 1,   // natural size
    KVR_BMP_FIT = 2,       // scaled to fit, aspect kept
    KVR_BMP_STRETCH = 4,   // stretched over the rectangle
    KVR_BMP_KEYED = 8,     // background colour replaced by the key colour
    KVR_BMP_LEFT = 16,
    KVR_BMP_HCENTER = 32,
    KVR_BMP_TOP = 128,
    KVR_BMP_VCENTER = 256,
};

class CDc : public CDevice {
public:
    CDc();
    explicit CDc(HDC dc);
    CDc(const CDc&) = delete;
    CDc& operator=(const CDc&) = delete;
    ~CDc() override;

    HDC GetHDC() const { return dc_; }
    void Attach(HDC dc) { dc_ = dc; }
    // The painter behind the context; null when there is none.
    QPainter* GetPainter() const;
    // The memory bitmap made by CreateCompatible (null when none).
    HBITMAP GetMemBitmap() const { return memBitmap_; }

    // Paints a window: the context of the WM_PAINT being handled; 0 outside one.
    int BeginPaint(HWND window);
    void EndPaint(HWND window);

    // A memory context compatible with the other, with a cx x cy bitmap selected.
    bool CreateCompatible(const CDc& other, int cx, int cy);
    bool CreateForWindow(CWin* window);
    // Copies the whole memory bitmap to (0, 0) of the other.
    void BlitTo(CDc* other);
    // Copies from (0, 0) into the rectangle whose fields are taken as left, top, width and
    // height (right holds the width, bottom the height).
    void BlitTo(CDc* other, const RECT* rect);
    int DeleteMemDC();

    void SetBkColor(COLORREF c);
    void SetTextColor(COLORREF c);
    void FillRect(const RECT& r, COLORREF c);
    COLORREF GetPixel(int x, int y) const;

    // End point excluded.
    void Line(int x1, int y1, int x2, int y2, int penWidth, COLORREF colour);
    void BlackLine(int x1, int y1, int x2, int y2, int penWidth);
    void Circle(int x, int y, int radius, COLORREF colour, int penWidth);
    void FilledCircle(int x, int y, int radius, COLORREF colour);
    // y(v) = a + y0(1 - 3s² + 2s³) + m0 D s(1 - s)² + y1(3s² - 2s³) + m1 D s²(s - 1),
    // D = x1 - x0, s = v / D, one vertex per pixel column.
    void HermiteCurve(int x0, int x1, int a, double y0, double m0, double y1, double m1, int penWidth,
                      COLORREF colour);
    // The same curve along y, one vertex per pixel row upwards from y0 (x offset a).
    void HermiteCurveVertical(int y0, int y1, int a, double x0, double m0, double x1, double m1, int penWidth,
                              COLORREF colour);
    static HFONT CreateArialFont(int size, bool bold);
    void TextAt(int x, int y, const char* text, int size, bool bold);
    void TextAtBk(int x, int y, const char* text, int size, bool bold, COLORREF background);
    void TextHere(const char* text, int size, bool bold);
    void SetScale(int x, int y, double scale);

    void DrawBitmapResize(HWND window, HBITMAP bitmap);
    void DrawBitmapKeyed(HWND window, HBITMAP bitmap, COLORREF key);
    void DrawBitmapAt(HBITMAP bitmap, int x, int y);
    void DrawBitmapKeyedAt(HBITMAP bitmap, int x, int y, COLORREF key);
    void DrawBitmapInRect(HBITMAP bitmap, const RECT& rect, int flags, COLORREF key);

    // The background colour of a bitmap from its four corners (top-left, top-right,
    // bottom-right, bottom-left): the top-left one when another corner shares it, else
    // the one two of the other three share, else the top-left one.
    static COLORREF BackgroundColour(COLORREF tl, COLORREF tr, COLORREF br, COLORREF bl);
    // Every pixel of the bitmap's background colour becomes the key colour.
    static void ReplaceBackground(HBITMAP bitmap, COLORREF key);
    // Where DrawBitmapInRect puts a w x h bitmap: {left, top, right, bottom}.
    static RECT BitmapPlacement(int w, int h, const RECT& rect, int flags);

private:
    void Blit(HBITMAP bitmap, const RECT& target, bool stretch);

    HDC dc_ = nullptr;
    bool paintStarted_ = false;
    HBITMAP memBitmap_ = nullptr;
    bool ownsDc_ = false;
};

// A fixed-pitch "CourierNew" font: height (16 when 0), flags bit 0 underline, bit 1
// italic, bit 2 strike-out.
HFONT CreateCourierFont(int height, int flags);
