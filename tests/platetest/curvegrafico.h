#pragma once
// Where the graph control draws its curves: each point of a channel shown, at the pixel
// the control paints it on, and the points that fall outside its drawing area (right of
// the value axis, left of the right edge, between the top edge and the time axis).

#include "platetest/graficopiastre.h"
#include "provacomune/grafico.h"

#include <QPoint>
#include <QRect>
#include <QStringList>

#include <optional>

namespace curvegrafico {

// The columns the control draws (it stops there).
constexpr int kUltimaColonna = TGrafico::kUltimoDisegnato;

// The drawing area: from the value axis to the last pixel column, from the top edge to
// the time axis.
inline QRect area(const TGrafico& g)
{
    return QRect(QPoint(g.Origine(), 0), QPoint(g.width() - 1, g.height() - g.Origine()));
}

// The points of the channels shown that fall outside the area, as "channel c, column i at
// (x, y)"; `disegnati` counts the points drawn. The points are those the control paints.
inline QStringList puntiFuori(const TGrafico& g, int* disegnati = nullptr)
{
    const QRect a = area(g);
    const auto& y = g.ValoriY();
    const auto& v = g.ValoriX();
    QStringList fuori;
    int n = 0;
    for (int c = 0; c < TGrafico::kCanali; ++c) {
        if (!g.Canali[static_cast<std::size_t>(c)].Visible)
            continue;
        bool primo = true;
        for (int i = 1; i <= kUltimaColonna; ++i) {
            const std::optional<QPoint> punto = g.puntoCurva(c, i);
            if (!punto)
                continue;
            ++n;
            QList<QPoint> punti{*punto};
            // The first drawn point's line starts at the curve's first point.
            if (primo && i == 1)
                punti << g.inizioCurva(c);
            primo = false;
            for (const QPoint& p : punti)
                if (!a.contains(p) && fuori.size() < 10)
                    fuori << QStringLiteral("channel %1, column %2 (%3 at %4 ms) at (%5, %6) outside (%7, %8)-(%9, %10)")
                                 .arg(c).arg(i).arg(v[c][i]).arg(y[i]).arg(p.x()).arg(p.y())
                                 .arg(a.left()).arg(a.top()).arg(a.right()).arg(a.bottom());
        }
    }
    if (disegnati)
        *disegnati = n;
    return fuori;
}

} // namespace curvegrafico
