/*
 * Builds a framed display with a caption above a value and keeps its colours and font sizes up to
 * date. State and active flag both change the stored colours, which one shared step turns into the
 * value label's style sheet; for the text colour the later call wins. Each resize redoes the
 * layout and derives the fonts from it.
 */
#include "rollertest/numdisplay.h"

#include <QLabel>

#include <cmath>

namespace {

// Background, text and light colour of states 1..5.
struct Colori {
    QRgb sfondo, testo, luce;
};
constexpr Colori kStati[] = {
    {0xCACACA, 0x000000, 0xFFFFFF},
    {0x008000, 0xFFFFFF, 0x00B900},
    {0xFF0000, 0xFFFF00, 0xFF6666},
    {0xFFFF00, 0x000000, 0xFFFFCE},
    {0xCACACA, 0xC0C0C0, 0xFFFFFF},
};

int pixel(int altezza, int percento)
{
    // A label 66 pixels high at 70 percent gives 46.2, so 46.
    return static_cast<int>(std::nearbyint(altezza / 100.0 * percento));
}

} // namespace

TNUMDISPLAY::TNUMDISPLAY(QWidget* parent) : QFrame(parent)
{
    LbTesto = new QLabel(this);
    LbTesto->setObjectName(QStringLiteral("TESTO"));
    LbTesto->setAlignment(Qt::AlignCenter);
    LbTesto->setAutoFillBackground(true);
    LbTesto->setStyleSheet(QStringLiteral("background-color: #000040; color: white;"));
    LbValore = new QLabel(this);
    LbValore->setObjectName(QStringLiteral("VALORE"));
    LbValore->setAlignment(Qt::AlignCenter);
    LbValore->setAutoFillBackground(true);
    applicaColori();
}

void TNUMDISPLAY::setStato(quint8 stato)
{
    m_stato = stato;
    // A state outside 1 to 5 is stored, but the colours stay as they were.
    if (stato >= 1 && stato <= 5) {
        const Colori& c = kStati[stato - 1];
        // The table entries carry no alpha; fromRgb ignores it and yields opaque colours.
        m_sfondo = QColor::fromRgb(c.sfondo);
        m_testo = QColor::fromRgb(c.testo);
        m_luce = QColor::fromRgb(c.luce);
    }
    applicaColori();
}

void TNUMDISPLAY::setAttivo(bool attivo)
{
    if (attivo)
        m_testo = AttivoColor;
    else if (m_attivo)
        m_testo = QColor(103, 103, 103);
    m_attivo = attivo;
    applicaColori();
    update();
}

void TNUMDISPLAY::applicaColori()
{
    LbValore->setStyleSheet(QStringLiteral("background-color: %1; color: %2;").arg(m_sfondo.name(), m_testo.name()));
}

void TNUMDISPLAY::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The value label takes the rest of the division: height 100 splits into 33 and 67.
    const int hTesto = height() / 3;
    LbTesto->setGeometry(0, 0, width(), hTesto);
    LbValore->setGeometry(0, hTesto, width(), height() - hTesto);
    for (auto [label, percento] : {std::pair{LbTesto, 70}, std::pair{LbValore, 80}}) {
        const int px = pixel(label->height(), percento);
        // A very low label can give 0, which is no valid pixel size; an unchanged size is not set
        // again.
        if (px > 0 && label->font().pixelSize() != px) {
            QFont f = label->font();
            f.setPixelSize(px);
            label->setFont(f);
        }
    }
}
