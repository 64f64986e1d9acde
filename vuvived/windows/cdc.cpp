/*
 * Implements device-context style drawing on top of QPainter. The handle dc_ leads through
 * kvr::drawContext to a context holding the painter, an optional image, the text colours and the
 * text position, so those settings belong to the context and not to the CDc object. The handle is
 * either passed in, borrowed from a widget between BeginPaint and EndPaint, or made by
 * CreateCompatible for a memory bitmap that DeleteMemDC frees. Drawing calls without a painter
 * draw nothing. Bitmap handles are QImage pointers, and the keyed calls change the pixels of the
 * bitmap they are given.
 */
#include "windows/cdc.h"

#include "windows/cwin.h"
#include "windows/winwidget.h"

#include <QFontMetrics>
#include <QPolygonF>
#include <cmath>

CDc::CDc() : CDevice()
{
    ClassIdentification(19030100);
}

// The handle is only borrowed: ownsDc_ is set by CreateCompatible alone, so the destructor leaves
// this context to its owner.
CDc::CDc(HDC dc) : CDc()
{
    dc_ = dc;
}

CDc::~CDc()
{
    DeleteMemDC();
}

QPainter* CDc::GetPainter() const
{
    kvr::DrawContext* c = kvr::drawContext(dc_);
    return c ? c->painter : nullptr;
}

// Works only while the widget has a paint context; otherwise it gives 0 and dc_ keeps its value.
int CDc::BeginPaint(HWND window)
{
    kvr::WinWidget* w = kvr::WinWidget::from(window);
    if (!w || !w->paintContext)
        return 0;
    dc_ = w->paintContext->handle();
    paintStarted_ = true;
    return 1;
}

// Only forgets the borrowed handle, since the context belongs to the widget. Without a successful
// BeginPaint, a handle set in another way stays.
void CDc::EndPaint(HWND)
{
    if (paintStarted_)
        dc_ = nullptr;
    paintStarted_ = false;
}

// The first argument is not used; only the size counts. An earlier memory bitmap is released
// first, so the object can be reused for another size.
bool CDc::CreateCompatible(const CDc&, int cx, int cy)
{
    DeleteMemDC();
    memBitmap_ = kvr::createBitmap(cx, cy);
    if (!memBitmap_)
        return false;
    auto* context = new kvr::DrawContext;
    // The context paints straight into memBitmap_, so the bitmap must live as long as the painter.
    context->image = reinterpret_cast<QImage*>(memBitmap_);
    context->painter = new QPainter(context->image);
    dc_ = context->handle();
    ownsDc_ = true;
    return true;
}

bool CDc::CreateForWindow(CWin* window)
{
    if (!window)
        return false;
    const RECT r = kvr::getClientRect(window->GetHWND());
    return CreateCompatible(*this, r.right - r.left, r.bottom - r.top);
}

// Stretching scales the whole image to the target; otherwise only the target's left and top count
// and the image keeps its size.
void CDc::Blit(HBITMAP bitmap, const RECT& target, bool stretch)
{
    QPainter* p = GetPainter();
    auto* image = reinterpret_cast<QImage*>(bitmap);
    if (!p || !image)
        return;
    if (stretch)
        p->drawImage(QRect(target.left, target.top, target.right - target.left, target.bottom - target.top), *image);
    else
        p->drawImage(QPoint(target.left, target.top), *image);
}

void CDc::BlitTo(CDc* other)
{
    if (!other || !memBitmap_)
        return;
    int w = 0, h = 0;
    kvr::bitmapSize(memBitmap_, w, h);
    other->Blit(memBitmap_, RECT{0, 0, w, h}, false);
}

// The rectangle's right and bottom serve as the width and height of the part taken from the
// bitmap's origin: {10, 20, 30, 40} copies 30 x 40 pixels to (10, 20).
void CDc::BlitTo(CDc* other, const RECT* rect)
{
    if (!other || !memBitmap_ || !rect)
        return;
    QPainter* p = other->GetPainter();
    auto* image = reinterpret_cast<QImage*>(memBitmap_);
    if (p)
        p->drawImage(QPoint(rect->left, rect->top), *image, QRect(0, 0, rect->right, rect->bottom));
}

// Gives 1 when something was freed and 0 when the handle is not owned, so a repeated call does
// nothing.
int CDc::DeleteMemDC()
{
    if (!ownsDc_)
        return 0;
    kvr::DrawContext* context = kvr::drawContext(dc_);
    if (context) {
        // The painter has to end before its image is deleted below, because a QPainter must not
        // outlive the device it paints on.
        if (context->painter)
            context->painter->end();
        delete context->painter;
        delete context;
    }
    kvr::deleteBitmap(memBitmap_);
    memBitmap_ = nullptr;
    dc_ = nullptr;
    ownsDc_ = false;
    return 1;
}

void CDc::SetBkColor(COLORREF c)
{
    if (kvr::DrawContext* context = kvr::drawContext(dc_)) {
        context->bkColor = c;
        // From now on TextAt fills the box behind each text on this context; until a colour is
        // set, text is drawn without a fill.
        context->bkColorSet = true;
    }
}

void CDc::SetTextColor(COLORREF c)
{
    if (kvr::DrawContext* context = kvr::drawContext(dc_)) {
        context->textColor = c;
        context->textColorSet = true;
    }
}

void CDc::FillRect(const RECT& r, COLORREF c)
{
    // The right and bottom edges are exclusive: {0, 0, 10, 5} fills 10 x 5 pixels.
    if (QPainter* p = GetPainter())
        p->fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), kvr::toQColor(c));
}

COLORREF CDc::GetPixel(int x, int y) const
{
    kvr::DrawContext* context = kvr::drawContext(dc_);
    // Only a context with an image can be read; the value returned otherwise has its top byte set,
    // so it cannot be mistaken for an RGB colour.
    if (!context || !context->image)
        return 0xFFFFFFFF;
    return kvr::getPixel(reinterpret_cast<HBITMAP>(context->image), x, y);
}

namespace {

// Negative widths become 0, which Qt draws as a one-pixel line whatever the scale. The default
// square cap extends past the end points, which is why Line asks for a flat one.
QPen solidPen(COLORREF colour, int width, Qt::PenCapStyle cap = Qt::SquareCap)
{
    QPen pen(kvr::toQColor(colour));
    pen.setWidth(std::max(width, 0));
    pen.setCapStyle(cap);
    return pen;
}

} // namespace

void CDc::Line(int x1, int y1, int x2, int y2, int penWidth, COLORREF colour)
{
    QPainter* p = GetPainter();
    if (!p)
        return;
    p->save();
    p->setPen(solidPen(colour, penWidth, Qt::FlatCap));
    // Such a line consists only of its end point, so nothing is drawn.
    if (x1 == x2 && y1 == y2) {
        p->restore();
        return;
    }
    // With a flat cap the end point is not drawn.
    p->drawLine(QPoint(x1, y1), QPoint(x2, y2));
    p->restore();
}

void CDc::BlackLine(int x1, int y1, int x2, int y2, int penWidth)
{
    Line(x1, y1, x2, y2, penWidth, RGB(0, 0, 0));
}

void CDc::Circle(int x, int y, int radius, COLORREF colour, int penWidth)
{
    QPainter* p = GetPainter();
    if (!p)
        return;
    p->save();
    p->setPen(solidPen(colour, penWidth));
    // Without a brush, what lies inside the circle stays visible.
    p->setBrush(Qt::NoBrush);
    p->drawEllipse(QPoint(x, y), radius, radius);
    p->restore();
}

void CDc::FilledCircle(int x, int y, int radius, COLORREF colour)
{
    QPainter* p = GetPainter();
    if (!p)
        return;
    p->save();
    p->setPen(QPen(kvr::toQColor(colour), 1));
    p->setBrush(kvr::toQColor(colour));
    p->drawEllipse(QPoint(x, y), radius, radius);
    p->restore();
}

namespace {

// Cubic between two ends: a + y0 at v = 0 and a + y1 at v = D, with slopes m0 and m1 per unit of
// v. The slopes are multiplied by D because s runs from 0 to 1. With D = 10, y0 = 0, y1 = 10 and
// flat ends, v = 5 gives a + 5. D must not be 0.
double hermite(double v, double D, double a, double y0, double m0, double y1, double m1)
{
    const double s = v / D;
    return a + y0 * (1 - 3 * s * s + 2 * s * s * s) + m0 * D * s * (1 - s) * (1 - s) +
           y1 * (3 * s * s - 2 * s * s * s) + m1 * D * s * s * (s - 1);
}

} // namespace

// Joins one point per column from x0 to x1. When x1 lies to the left, v and D are both negative,
// so s still runs upwards from 0.
void CDc::HermiteCurve(int x0, int x1, int a, double y0, double m0, double y1, double m1, int penWidth,
                       COLORREF colour)
{
    QPainter* p = GetPainter();
    const int D = x1 - x0;
    if (!p || D == 0)
        return;
    QPolygonF line;
    line << QPointF(x0, a + y0);
    // The point i columns from x0 takes the curve's value at i - 1, cut to a whole number, so the
    // curve begins with a level step.
    for (int i = 1; i <= std::abs(D); ++i)
        line << QPointF(x0 + (D > 0 ? i : -i), static_cast<int>(hermite(D > 0 ? i - 1 : -(i - 1), D, a, y0, m0, y1, m1)));
    p->save();
    p->setPen(solidPen(colour, penWidth));
    p->drawPolyline(line);
    p->restore();
}

// The same curve with the axes exchanged: v counts rows upwards, so the slopes are columns per row
// going up. From y0 = 100 to y1 = 90, D is 10 and the points go through rows 99 to 90.
void CDc::HermiteCurveVertical(int y0, int y1, int a, double x0, double m0, double x1, double m1, int penWidth,
                               COLORREF colour)
{
    QPainter* p = GetPainter();
    const int D = y0 - y1;  // upwards: rows from y0 to y1 with y1 above
    if (!p || D == 0)
        return;
    QPolygonF line;
    line << QPointF(a + x0, y0);
    for (int i = 1; i <= std::abs(D); ++i)
        line << QPointF(static_cast<int>(hermite(D > 0 ? i - 1 : -(i - 1), D, a, x0, m0, x1, m1)),
                        y0 - (D > 0 ? i : -i));
    p->save();
    p->setPen(solidPen(colour, penWidth));
    p->drawPolyline(line);
    p->restore();
}

HFONT CDc::CreateArialFont(int size, bool bold)
{
    kvr::FontSpec spec;
    spec.face = "Arial";
    // Size 4 asks for a height of 20 and a width of 8; TextAt uses the same factor of 5 for its
    // pixel size.
    spec.height = 5 * size;
    spec.width = 2 * size;
    spec.bold = bold;
    return kvr::createFont(spec);
}

// The background stays set on the context, so later TextAt calls fill with it too.
void CDc::TextAtBk(int x, int y, const char* text, int size, bool bold, COLORREF background)
{
    SetBkColor(background);
    TextAt(x, y, text, size, bold);
}

void CDc::TextAt(int x, int y, const char* text, int size, bool bold)
{
    kvr::DrawContext* context = kvr::drawContext(dc_);
    if (!context || !context->painter || !text)
        return;
    QPainter* p = context->painter;
    p->save();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(1, 5 * size));
    font.setBold(bold);
    p->setFont(font);
    p->setPen(kvr::toQColor(context->textColor));
    const QFontMetrics m(font);
    const QString s = kvr::toQt(text);
    // y is the top of the text, or its bottom once SetScale has been called. With ascent 15,
    // descent 4 and y = 100 the baseline is 115 or 96.
    const int baseline = context->alignBottom ? y - m.descent() : y + m.ascent();
    if (context->bkColorSet)
        p->fillRect(QRect(x, baseline - m.ascent(), m.horizontalAdvance(s), m.height()), kvr::toQColor(context->bkColor));
    p->drawText(QPoint(x, baseline), s);
    p->restore();
}

// Draws at the context's text position and moves it right by the text's width, so successive calls
// continue on one line. The font built here must match the one in TextAt, or gaps and overlaps
// appear.
void CDc::TextHere(const char* text, int size, bool bold)
{
    kvr::DrawContext* context = kvr::drawContext(dc_);
    if (!context || !text)
        return;
    TextAt(context->pos.x, context->pos.y, text, size, bold);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(1, 5 * size));
    font.setBold(bold);
    context->pos.x += QFontMetrics(font).horizontalAdvance(kvr::toQt(text));
}

void CDc::SetScale(int x, int y, double scale)
{
    kvr::DrawContext* context = kvr::drawContext(dc_);
    if (!context || !context->painter)
        return;
    // A scale of 80 gives k = 1 and 40 gives 0.5. The shift applies before the scaling, so (x, y)
    // lands on the origin: with x = 100 and k = 0.5, 300 is drawn at 100.
    const double k = 10.0 * scale / 800.0;
    QTransform t;
    t.scale(k, k);
    t.translate(-x, -y);
    context->painter->setTransform(t);
    context->alignBottom = true;
}

// Picks a colour shared by at least two corners. The top left is tested first, so it wins when the
// corners are split two and two, and also when all four differ.
COLORREF CDc::BackgroundColour(COLORREF tl, COLORREF tr, COLORREF br, COLORREF bl)
{
    if (tl == tr || tl == br || tl == bl)
        return tl;
    if (tr == br || tr == bl)
        return tr;
    if (br == bl)
        return br;
    return tl;
}

void CDc::ReplaceBackground(HBITMAP bitmap, COLORREF key)
{
    int w = 0, h = 0;
    if (!kvr::bitmapSize(bitmap, w, h))
        return;
    // The corners are read before the loop because the loop overwrites them. Each pixel of the
    // background colour is replaced, also inside the picture and not just around its edge.
    const COLORREF bk = BackgroundColour(kvr::getPixel(bitmap, 0, 0), kvr::getPixel(bitmap, w - 1, 0),
                                         kvr::getPixel(bitmap, w - 1, h - 1), kvr::getPixel(bitmap, 0, h - 1));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (kvr::getPixel(bitmap, x, y) == bk)
                kvr::setPixel(bitmap, x, y, key);
}

// Stretch takes precedence over natural size, and without either the bitmap is scaled to fit with
// its proportions kept. When no alignment flag is given, it goes to the right and bottom.
RECT CDc::BitmapPlacement(int w, int h, const RECT& rect, int flags)
{
    if (flags & KVR_BMP_STRETCH)
        return rect;
    const int W = rect.right - rect.left;
    const int H = rect.bottom - rect.top;
    if (flags & KVR_BMP_NATURAL) {
        const int x = (flags & KVR_BMP_LEFT) ? rect.left : (flags & KVR_BMP_HCENTER) ? rect.left + (W - w) / 2 : rect.right - w;
        const int y = (flags & KVR_BMP_TOP) ? rect.top : (flags & KVR_BMP_VCENTER) ? rect.top + (H - h) / 2 : rect.bottom - h;
        return RECT{x, y, x + w, y + h};
    }
    // Keeps the divisions below away from zero; the result is an empty rectangle at the top left
    // corner.
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0)
        return RECT{rect.left, rect.top, rect.left, rect.top};
    // A bitmap relatively narrower than the rectangle fills its height, otherwise its width. For
    // 20 x 10 in 100 x 100 the ratio 2 exceeds 1, so the scale is 5, the size 100 x 50, and
    // centring puts the top at 25.
    if (static_cast<float>(w) / static_cast<float>(h) <= static_cast<float>(W) / static_cast<float>(H)) {
        const float s = static_cast<float>(H) / static_cast<float>(h);
        const int sw = static_cast<int>(static_cast<float>(w) * s);
        const int x = (flags & KVR_BMP_LEFT) ? rect.left : (flags & KVR_BMP_HCENTER) ? rect.left + (W - sw) / 2 : rect.right - sw;
        return RECT{x, rect.top, x + sw, rect.top + H};
    }
    const float s = static_cast<float>(W) / static_cast<float>(w);
    const int sh = static_cast<int>(static_cast<float>(h) * s);
    const int y = (flags & KVR_BMP_TOP) ? rect.top : (flags & KVR_BMP_VCENTER) ? rect.top + (H - sh) / 2 : rect.bottom - sh;
    return RECT{rect.left, y, rect.left + W, y + sh};
}

void CDc::DrawBitmapInRect(HBITMAP bitmap, const RECT& rect, int flags, COLORREF key)
{
    int w = 0, h = 0;
    if (!kvr::bitmapSize(bitmap, w, h))
        return;
    // This rewrites the caller's bitmap for good, even when there is no painter to draw with.
    if (flags & KVR_BMP_KEYED)
        ReplaceBackground(bitmap, key);
    const RECT target = BitmapPlacement(w, h, rect, flags);
    // Has to follow the same precedence as BitmapPlacement, where stretch overrides natural size.
    const bool natural = !(flags & KVR_BMP_STRETCH) && (flags & KVR_BMP_NATURAL);
    QPainter* p = GetPainter();
    if (!p)
        return;
    if (natural) {
        // The block copied has the size of the rectangle; only the bitmap's part is drawn.
        p->save();
        p->setClipRect(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
        Blit(bitmap, target, false);
        p->restore();
    } else {
        Blit(bitmap, target, true);
    }
}

void CDc::DrawBitmapResize(HWND window, HBITMAP bitmap)
{
    int w = 0, h = 0;
    if (!kvr::bitmapSize(bitmap, w, h))
        return;
    // Only the size changes; the window keeps its position and its place in the stacking order.
    kvr::setWindowPos(window, 0, 0, w, h, kvr::SWP_SHOWWINDOW | kvr::SWP_NOMOVE | kvr::SWP_NOZORDER);
    Blit(bitmap, RECT{0, 0, w, h}, false);
}

void CDc::DrawBitmapKeyed(HWND window, HBITMAP bitmap, COLORREF key)
{
    ReplaceBackground(bitmap, key);
    DrawBitmapResize(window, bitmap);
}

void CDc::DrawBitmapAt(HBITMAP bitmap, int x, int y)
{
    int w = 0, h = 0;
    if (kvr::bitmapSize(bitmap, w, h))
        Blit(bitmap, RECT{x, y, x + w, y + h}, false);
}

void CDc::DrawBitmapKeyedAt(HBITMAP bitmap, int x, int y, COLORREF key)
{
    ReplaceBackground(bitmap, key);
    DrawBitmapAt(bitmap, x, y);
}

// A height of 0 means 16. The flags add up: 1 underlines, 2 slants and 4 strikes out, so 5 gives
// underlined, struck-out text.
HFONT CreateCourierFont(int height, int flags)
{
    kvr::FontSpec spec;
    spec.face = "CourierNew";
    spec.height = height ? height : 16;
    spec.underline = (flags & 1) != 0;
    spec.italic = (flags & 2) != 0;
    spec.strikeOut = (flags & 4) != 0;
    spec.fixedPitch = true;
    return kvr::createFont(spec);
}
