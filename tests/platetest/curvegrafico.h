#pragma once
// Where the graph control draws its curves: each point of a channel shown, at the pixel
// the control computes for it from its own arrays and scale, and the points that fall
// outside its drawing area (right of the value axis, left of the right edge, between the
// top edge and the time axis).

#include "platetest/graficopiastre.h"
#include "provacomune/grafico.h"

#include <QPoint>
#include <QRect>
#include <QStringList>

#include <cstdint>

namespace curvegrafico {

// The columns the control draws (it stops there).
constexpr int kUltimaColonna = 4985;

inline int64_t div0(int64_t a, int64_t b) { return b == 0 ? 0 : a / b; }

// The drawing area: from the value axis to the last pixel column, from the top edge to
// the time axis.
inline QRect area(const TGrafico& g)
{
    return QRect(QPoint(g.Origine(), 0), QPoint(g.width() - 1, g.height() - g.Origine()));
}

// The points of the channels shown that fall outside the area, as "channel c, column i at
// (x, y)"; `disegnati` counts the points drawn.
inline QStringList puntiFuori(const TGrafico& g, int* disegnati = nullptr)
{
    const int64_t tempo = g.Tempo() == 0 ? 1 : g.Tempo();
    const int64_t divisione = g.Divisione() == 0 ? 1 : g.Divisione();
    const int X0 = g.Origine();
    const int Y0 = g.height() - g.Origine();
    const QRect a = area(g);
    const auto& y = g.ValoriY();
    const auto& v = g.ValoriX();
    QStringList fuori;
    int n = 0;
    for (int c = 0; c < TGrafico::kCanali; ++c) {
        if (!g.Canali[static_cast<std::size_t>(c)].Visible)
            continue;
        const int64_t zero = g.ValoriZero()[static_cast<std::size_t>(c)];
        const auto punto = [&](int64_t x, int i) {
            return QPoint(static_cast<int>(X0 + x), static_cast<int>(Y0 - div0(int64_t(v[c][i]) - zero - g.Offset, divisione)));
        };
        bool primo = true;
        for (int i = 1; i <= kUltimaColonna; ++i) {
            const int64_t x = div0(int64_t(y[i]) * 100, tempo) - div0(int64_t(g.Inizio()) * 100, tempo);
            if (x <= 0 || x >= g.width())
                continue;
            ++n;
            QList<QPoint> punti{punto(x, i)};
            // The first drawn point's line starts at the curve's first point.
            if (primo && i == 1)
                punti << punto(div0(int64_t(y[0]) * 100, tempo) - div0(int64_t(g.Inizio()) * 100, tempo), 1);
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
