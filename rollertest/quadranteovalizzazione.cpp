/*
 * Draws a round gauge from scratch: a grey ring, a green band on it and up to two needles. The
 * setters only store values and request a repaint, while the paint step turns each value into an
 * angle against the current full scale, so they can be called in any order.
 */
#include "rollertest/quadranteovalizzazione.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The dial spans 270 degrees, from the lower left (0) clockwise to the lower right.
constexpr double kInizioGradi = 225;
constexpr double kAmpiezzaGradi = 270;

} // namespace

TQUADRANTEOVALIZZAZIONE::TQUADRANTEOVALIZZAZIONE(QWidget* parent) : QWidget(parent) {}

void TQUADRANTEOVALIZZAZIONE::impostaFondoScala(double massimo)
{
    // A full scale of zero or less becomes 1, because painting divides by it.
    m_massimo = massimo > 0 ? massimo : 1;
    update();
}

void TQUADRANTEOVALIZZAZIONE::impostaBanda(double inizio, double fine)
{
    // Sorted here so that the band's sweep is never counter-clockwise when painted.
    m_inizio = std::min(inizio, fine);
    m_fine = std::max(inizio, fine);
    update();
}

void TQUADRANTEOVALIZZAZIONE::impostaValori(std::optional<double> sinistro, std::optional<double> destro)
{
    if (sinistro == m_sx && destro == m_dx)
        return;
    m_sx = sinistro;
    m_dx = destro;
    update();
}

void TQUADRANTEOVALIZZAZIONE::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int lato = std::min(width(), height()) - 20;
    const QRectF r((width() - lato) / 2.0, (height() - lato) / 2.0, lato, lato);
    // With a full scale of 7000, 3500 gives 225 - 135 = 90 degrees, the top; values beyond either
    // end stay at that end.
    const auto gradi = [&](double v) { return kInizioGradi - std::clamp(v / m_massimo, 0.0, 1.0) * kAmpiezzaGradi; };

    p.setPen(QPen(QColor(90, 90, 90), 10, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(r, int(std::lround(kInizioGradi * 16)), int(std::lround(-kAmpiezzaGradi * 16)));
    p.setPen(QPen(QColor(0, 170, 0), 14, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(r, int(std::lround(gradi(m_inizio) * 16)), int(std::lround((gradi(m_fine) - gradi(m_inizio)) * 16)));

    const QPointF centro = r.center();
    const auto lancetta = [&](double v, const QColor& colore) {
        const double a = gradi(v) * std::numbers::pi / 180;
        // The needle ends 12 pixels inside the ring's centre line, clear of the band, whose stroke
        // reaches 7 inwards.
        const double l = lato / 2.0 - 12;
        p.setPen(QPen(colore, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(centro, centro + QPointF(std::cos(a) * l, -std::sin(a) * l));
    };
    if (m_sx)
        lancetta(*m_sx, QColor(255, 255, 0));
    // Drawn last, so it covers the left needle when both values coincide.
    if (m_dx)
        lancetta(*m_dx, QColor(0, 200, 255));
}
