/*
 * Paints one coloured arc over a standard dial. The setters store the section's bounds, colour and
 * opacity and ask for a repaint only when something changed; the paint step draws the base dial
 * first and the arc on top. Values become angles in one conversion shared by the arc and the point
 * lookup, so both stay aligned on the same radius.
 */
#include "rollertest/quadranteforza.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The dial's scale (not wrapping): from its minimum at 240 degrees (lower left) clockwise
// over 300 degrees to its maximum at -60 degrees (lower right), as the dial draws its notches.
constexpr double kInizioScalaForza = 240;
constexpr double kAmpiezzaScalaForza = 300;
// The section's width, a share of the dial's radius.
constexpr double kLarghezzaSezione = 0.14;

} // namespace

TQUADRANTEFORZA::TQUADRANTEFORZA(QWidget* parent) : QDial(parent) {}

void TQUADRANTEFORZA::impostaSezione(double inizio, double fine)
{
    if (inizio == m_inizio && fine == m_fine)
        return;
    m_inizio = inizio;
    m_fine = fine;
    update();
}

void TQUADRANTEFORZA::impostaColoreSezione(const QColor& colore)
{
    if (colore == m_colore)
        return;
    m_colore = colore;
    update();
}

void TQUADRANTEFORZA::impostaOpacitaSezione(int opacita)
{
    opacita = std::clamp(opacita, 0, 255);
    if (opacita == m_opacita)
        return;
    m_opacita = opacita;
    update();
}

// The fraction of the range is clamped, so a value off the scale lands on its nearer end; on a 0
// to 100 dial, 50 gives 240 - 150 = 90 degrees, straight up. The range counts as at least 1, which
// keeps an empty scale from dividing by zero.
double TQUADRANTEFORZA::gradi(double valore) const
{
    const double campo = std::max(maximum() - minimum(), 1);
    return kInizioScalaForza - std::clamp((valore - minimum()) / campo, 0.0, 1.0) * kAmpiezzaScalaForza;
}

QRectF TQUADRANTEFORZA::arcoSezione() const
{
    const double lato = std::min(width(), height());
    // The radius stops half a stroke plus 2 pixels short of the edge, so the thick pen is not cut
    // off: a 200 pixel widget gives 91, and its 14 pixel stroke covers 84 to 98.
    const double raggio = lato / 2 * (1 - kLarghezzaSezione / 2) - 2;
    const QPointF centro(width() / 2.0, height() / 2.0);
    return {centro.x() - raggio, centro.y() - raggio, 2 * raggio, 2 * raggio};
}

QPointF TQUADRANTEFORZA::puntoSezione(double valore) const
{
    const QRectF r = arcoSezione();
    const double a = gradi(valore) * std::numbers::pi / 180;
    // The sine is negated because widget y grows downwards.
    return r.center() + QPointF(std::cos(a) * r.width() / 2, -std::sin(a) * r.height() / 2);
}

void TQUADRANTEFORZA::paintEvent(QPaintEvent* e)
{
    QDial::paintEvent(e);
    if (m_opacita <= 0 || m_inizio == m_fine)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = m_colore;
    c.setAlpha(m_opacita);
    p.setPen(QPen(c, std::max(2.0, std::min(width(), height()) / 2 * kLarghezzaSezione), Qt::SolidLine, Qt::FlatCap));
    const double da = gradi(std::min(m_inizio, m_fine));
    const double a = gradi(std::max(m_inizio, m_fine));
    // Qt takes sixteenths of a degree, and a negative span runs clockwise, from the lower value to
    // the higher.
    p.drawArc(arcoSezione(), int(std::lround(da * 16)), int(std::lround((a - da) * 16)));
}
