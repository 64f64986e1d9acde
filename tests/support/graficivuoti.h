#pragma once
// Finds the charts of a window that show no curve: every visible Qt Charts view whose
// visible series draw no pixel of their colour inside the plot area (no series, no points,
// points outside the axes, or a view that paints nothing), and every visible painted
// graph (TGrafico, by its class name) whose plot area holds nothing but its background,
// grid and axes. The chart is drawn as it is now, into an image.

#include "testitagliati.h"

#include <QChart>
#include <QChartView>
#include <QImage>
#include <QScatterSeries>
#include <QXYSeries>

#include <cstdlib>

namespace testutil {

// Pixels of `img` inside `area` within a small distance of `colore`.
inline int pixelDelColore(const QImage& img, const QRect& area, const QColor& colore, int tolleranza = 48)
{
    int n = 0;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* riga = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = riga[x];
            if (std::abs(qRed(p) - colore.red()) + std::abs(qGreen(p) - colore.green()) + std::abs(qBlue(p) - colore.blue())
                <= tolleranza)
                ++n;
        }
    }
    return n;
}

// A curve shows when this many of its pixels are drawn.
inline constexpr int kPixelCurva = 15;

// A painted graph of the program (TGrafico), known by its class name.
inline bool graficoDipinto(const QWidget* g)
{
    return qstrcmp(g->metaObject()->className(), "TGrafico") == 0;
}

// The charts and graphs on show in `finestra`.
inline int graficiVisibili(QWidget* finestra)
{
    int n = 0;
    for (QWidget* g : finestra->findChildren<QWidget*>())
        if ((qobject_cast<QChartView*>(g) || graficoDipinto(g)) && g->isVisibleTo(finestra))
            ++n;
    return n;
}

inline QStringList graficiVuoti(QWidget* finestra)
{
    QStringList vuoti;
    for (QChartView* v : finestra->findChildren<QChartView*>()) {
        if (!v->isVisibleTo(finestra) || v->width() <= 0 || v->height() <= 0 || !v->chart())
            continue;
        const QImage img = v->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect area = v->mapFromScene(v->chart()->mapToScene(v->chart()->plotArea())).boundingRect();
        QStringList serie;
        bool disegnata = false;
        for (QAbstractSeries* s : v->chart()->series()) {
            auto* xy = qobject_cast<QXYSeries*>(s);
            if (!xy || !xy->isVisible() || xy->count() == 0)
                continue;
            const int pixel = pixelDelColore(img, area, xy->color());
            serie << QStringLiteral("%1: %2 points, %3 px").arg(xy->name()).arg(xy->count()).arg(pixel);
            disegnata = disegnata || pixel >= kPixelCurva;
        }
        if (!disegnata)
            vuoti << QStringLiteral("chart %1 \"%2\" is blank (%3)")
                         .arg(nomeWidget(v), v->chart()->title(), serie.isEmpty() ? QStringLiteral("no series with points") : serie.join(QStringLiteral("; ")));
    }
    for (QWidget* g : finestra->findChildren<QWidget*>()) {
        if (!graficoDipinto(g) || !g->isVisibleTo(finestra) || g->width() < 80
            || g->height() < 80)
            continue;
        // The plot area right of the value axis and above the time axis (30 pixels in):
        // anything but the background, the dotted grid, the axes and the marker lines is
        // a curve.
        const QImage img = g->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QColor sfondo = img.pixelColor(img.width() - 2, 2);
        const QRect area(33, 2, img.width() - 36, img.height() - 36);
        int altri = area.width() * area.height();
        for (const QColor c : {sfondo, QColor(0x55, 0x55, 0x55), QColor(0xFE, 0, 0), QColor(0xFF, 0x80, 0), QColor(Qt::white)})
            altri -= pixelDelColore(img, area, c, 12);
        if (altri < kPixelCurva)
            vuoti << QStringLiteral("graph %1 is blank").arg(nomeWidget(g));
    }
    return vuoti;
}

} // namespace testutil
