// The QPainter drawing surface and the one table of the document's faces.
#include "documents/dokpcanvas.h"

#include "geometry/newcbitmapkvr.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace dokp {

// Valid face numbers index the table directly as face - 1, so the rows must stay in face order: 3
// gives the Symbol row, while 0 or 9 falls back to Arial.
const FaceEntry& faceEntry(int face)
{
    static const FaceEntry faces[] = {
        {1, "Arial", {"Arial", "Liberation Sans", "DejaVu Sans"}, false},
        {2, "Times New Roman", {"Times New Roman", "Liberation Serif", "DejaVu Serif"}, false},
        {3, "Symbol", {"Symbol", "Standard Symbols PS", "DejaVu Sans"}, false},
        {4, "Courier New", {"Courier New", "Liberation Mono", "DejaVu Sans Mono"}, true},
    };
    return face >= 1 && face <= 4 ? faces[face - 1] : faces[0];
}

QFont qtFont(const DokpFont& font)
{
    const FaceEntry& entry = faceEntry(font.face);
    QFont f;
    f.setFamilies(QStringList{entry.families[0], entry.families[1], entry.families[2]});
    // The sign of the height is dropped, so -33 becomes 33 pixels, and a height of 0 becomes 1
    // because Qt accepts only sizes above zero.
    f.setPixelSize(std::clamp(std::abs(font.height), 1, 20000));
    f.setWeight(font.weight >= 700 ? QFont::Bold : QFont::Normal);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setFixedPitch(entry.fixedPitch);
    f.setStyleHint(entry.fixedPitch ? QFont::Monospace : QFont::AnyStyle);
    // Without hinting and kerning, advances follow the font size and not the neighbouring
    // characters, so widths measured in logical units still fit once the painter scales the text.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

} // namespace dokp

namespace {

// Document text is Windows-1252: bytes 0x80 to 0x9F are not the Latin-1 controls.
QString fromAnsi(const char* text, int n)
{
    // Indexed by byte - 0x80: 0x80 gives 0x20AC, the euro sign. The five bytes that Windows-1252
    // leaves undefined give the replacement character 0xFFFD.
    static const char16_t high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    QString out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        // Where char is signed, a byte such as 0xE9 would be negative and be dropped below as a
        // control byte.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 32)
            continue;  // control bytes take no room and draw nothing
        out += c >= 0x80 && c < 0xA0 ? QChar(high[c - 0x80]) : QChar(c);
    }
    return out;
}

QColor toColour(uint32_t c)
{
    // Red is in the lowest byte: 0xE6FFFF gives red 255, green 255, blue 230.
    return QColor(static_cast<int>(c & 255), static_cast<int>((c >> 8) & 255), static_cast<int>((c >> 16) & 255));
}

} // namespace

DokpPainterCanvas::DokpPainterCanvas(QPainter* painter, double scale) : painter_(painter), scale_(scale)
{
    // The scale multiplies the transform the painter already has, and the destructor's restore
    // undoes it, so the painter must outlive the canvas. The transform does not flip y, which
    // would mirror the text; each drawing method negates y itself.
    if (painter_) {
        painter_->save();
        painter_->scale(scale_, scale_);
    }
}

DokpPainterCanvas::~DokpPainterCanvas()
{
    if (painter_)
        painter_->restore();
}

const QFontMetricsF& DokpPainterCanvas::Metrics()
{
    // SelectFont only stores the record, so a change is noticed here. The null test is needed
    // because cached_ and font_ start out equal.
    if (!metrics_ || !(cached_ == font_)) {
        qfont_ = std::make_unique<QFont>(dokp::qtFont(font_));
        metrics_ = std::make_unique<QFontMetricsF>(*qfont_);
        cached_ = font_;
    }
    return *metrics_;
}

bool DokpPainterCanvas::TextExtent(const char* text, int n, int& width, int& height)
{
    width = height = 0;
    if (n <= 0)
        return true;
    const QFontMetricsF& metrics = Metrics();
    width = static_cast<int>(std::lround(metrics.horizontalAdvance(fromAnsi(text, n))));
    height = static_cast<int>(std::lround(metrics.height()));
    return true;
}

void DokpPainterCanvas::TextOut(int x, int y, const char* text, int n)
{
    if (!painter_ || n <= 0)
        return;
    // This call must precede the use of qfont_, which it creates or renews.
    const QFontMetricsF& metrics = Metrics();
    painter_->setFont(*qfont_);
    painter_->setPen(toColour(textColour_));
    // With y = -500 the baseline is at 500; for AlignBottom and a descent of 8 it rises to 492, so
    // the descent ends at 500.
    double baseline = -y;
    if (align_ == AlignBottom)
        baseline -= metrics.descent();
    painter_->drawText(QPointF(x, baseline), fromAnsi(text, n));
}

void DokpPainterCanvas::Line(int x1, int y1, int x2, int y2, int penWidth, uint32_t colour)
{
    if (!painter_)
        return;
    QPen pen(toColour(colour));
    // Qt draws a pen of width 0 one device pixel wide at any scale; the minimum of 1 keeps lines
    // proportional to the page.
    pen.setWidthF(std::max(1, penWidth));
    // Flat caps end the line exactly at its end points, where Qt's default square cap would add
    // half the pen width.
    pen.setCapStyle(Qt::FlatCap);
    painter_->setPen(pen);
    painter_->drawLine(QPointF(x1, -y1), QPointF(x2, -y2));
}

void DokpPainterCanvas::Circle(int x, int y, int radius, uint32_t colour, int penWidth)
{
    if (!painter_)
        return;
    QPen pen(toColour(colour));
    pen.setWidthF(std::max(1, penWidth));
    painter_->setPen(pen);
    painter_->setBrush(Qt::NoBrush);
    painter_->drawEllipse(QPointF(x, -y), radius, radius);
}

void DokpPainterCanvas::FilledCircle(int x, int y, int radius, uint32_t colour)
{
    if (!painter_)
        return;
    painter_->setPen(Qt::NoPen);
    painter_->setBrush(toColour(colour));
    painter_->drawEllipse(QPointF(x, -y), radius, radius);
    painter_->setBrush(Qt::NoBrush);
}

void DokpPainterCanvas::FillRect(int x1, int y1, int x2, int y2, uint32_t colour)
{
    // Negating y can swap top and bottom, so normalized() allows the corners in either order.
    if (painter_)
        painter_->fillRect(QRectF(QPointF(x1, -y1), QPointF(x2, -y2)).normalized(), toColour(colour));
}

void DokpPainterCanvas::SetPixel(int x, int y, uint32_t colour)
{
    if (!painter_)
        return;
    // One device pixel, or one logical unit when the device is coarser.
    const double side = std::max(1.0 / scale_, 1.0);
    // At scale 0.5 the side is 2 units, one device pixel; at scale 4 it is 1 unit, four device
    // pixels.
    painter_->fillRect(QRectF(x, -y, side, side), toColour(colour));
}

void DokpPainterCanvas::Polyline(const std::vector<int>& xy, int penWidth, uint32_t colour)
{
    if (!painter_ || xy.size() < 4)
        return;
    QPolygonF points;
    // Values are x, y pairs; an odd last value is ignored.
    for (size_t i = 0; i + 1 < xy.size(); i += 2)
        points << QPointF(xy[i], -xy[i + 1]);
    QPen pen(toColour(colour));
    pen.setWidthF(std::max(1, penWidth));
    painter_->setPen(pen);
    painter_->drawPolyline(points);
}

void DokpPainterCanvas::StretchImage(int x, int y, int width, int height, const NewCBitmapkvr& bitmap)
{
    if (!painter_ || bitmap.IsEmpty() || !bitmap.GetPixelData() || bitmap.GetImageSize() <= 0)
        return;
    QImage image;
    if (!image.loadFromData(bitmap.GetImage(), bitmap.GetImageSize(), "BMP"))
        return;
    // With y = -100 and height = -300 the image spans 100 to 400 down the page.
    painter_->drawImage(QRectF(QPointF(x, -y), QPointF(x + width, -(y + height))).normalized(), image);
}

void DokpPainterCanvas::Clear()
{
    // Dividing by the scale turns device pixels back into logical units: 1000 pixels at scale 0.5
    // are 2000 units.
    if (painter_ && painter_->device())
        painter_->fillRect(QRectF(0, 0, painter_->device()->width() / scale_, painter_->device()->height() / scale_),
                           Qt::white);
}

double dokp::screenDpi()
{
    const QScreen* screen = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}
