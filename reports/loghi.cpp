/*
 * Paints the brand picture in code, with its measures scaled from the requested height. coloreLogo
 * picks the colour, immagineLogo measures the name to size a transparent canvas and then paints
 * disc, name and underline on it, and disegnaLogo converts that same image to a pixmap.
 */
#include "reports/loghi.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// A brake disc seen from the side of the wheel: the ring with its ventilation holes, the
// hub with the wheel bolts.
void disco(QPainter& p, const QRectF& r, const QColor& colore)
{
    const QPointF c = r.center();
    const qreal raggio = r.width() / 2;
    QPainterPath anello;
    anello.addEllipse(c, raggio, raggio);
    // QPainterPath fills by the odd-even rule by default, so this second circle inside the first
    // cuts a hole and leaves a ring.
    anello.addEllipse(c, raggio * 0.45, raggio * 0.45);
    p.setPen(Qt::NoPen);
    p.setBrush(colore);
    p.drawPath(anello);
    // Holes in the ring, the hub and its bolts.
    p.setBrush(Qt::white);
    for (int i = 0; i < 12; ++i) {
        const qreal a = i * M_PI / 6;
        p.drawEllipse(c + QPointF(std::cos(a), std::sin(a)) * raggio * 0.72, raggio * 0.07, raggio * 0.07);
    }
    p.setBrush(colore.lighter(150));
    p.drawEllipse(c, raggio * 0.32, raggio * 0.32);
    p.setBrush(Qt::white);
    for (int i = 0; i < 5; ++i) {
        // Starts at minus 90 degrees, straight up on screen, then steps 72 degrees.
        const qreal a = -M_PI / 2 + i * 2 * M_PI / 5;
        p.drawEllipse(c + QPointF(std::cos(a), std::sin(a)) * raggio * 0.2, raggio * 0.05, raggio * 0.05);
    }
}

} // namespace

QColor coloreLogo(const QString& marca)
{
    return marca == QLatin1String("ORVANE") ? QColor(0, 64, 128) : QColor(160, 24, 36);
}

QImage immagineLogo(const QString& marca, int altezza)
{
    // Below 8 the integer margin altezza / 8 would be 0; at 8 it is 1 and the letters are 4 pixels
    // high.
    altezza = std::max(altezza, 8);
    const QColor colore = coloreLogo(marca);
    QFont carattere(QStringLiteral("DejaVu Sans"));
    carattere.setBold(true);
    carattere.setPixelSize(std::max(1, altezza * 11 / 20));
    carattere.setLetterSpacing(QFont::PercentageSpacing, 108);
    const QFontMetrics fm(carattere);
    const int margine = altezza / 8;
    // The width depends on the text, so the font must be measured before the image can be created.
    const int larghezza = altezza + margine + fm.horizontalAdvance(marca) + margine;
    QImage logo(larghezza, altezza, QImage::Format_ARGB32_Premultiplied);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    disco(p, QRectF(1, 1, altezza - 2, altezza - 2), colore);
    p.setFont(carattere);
    p.setPen(colore);
    p.drawText(QRect(altezza + margine, 0, larghezza - altezza - margine, altezza), Qt::AlignLeft | Qt::AlignVCenter,
               marca);
    // The brand's line under the name.
    p.fillRect(QRectF(altezza + margine, altezza * 0.80, fm.horizontalAdvance(marca), altezza * 0.06), colore);
    return logo;
}

QPixmap disegnaLogo(const QString& marca, int altezza) { return QPixmap::fromImage(immagineLogo(marca, altezza)); }
