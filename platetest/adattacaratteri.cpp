/*
 * Searches downward for the largest font that fits each label's text, then gives every label of a
 * group one common pixel size taken from its smallest percentage and lowest height.
 */
#include "platetest/adattacaratteri.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMargine = 15;

QFont conAltezza(QFont f, int pixel)
{
    // Qt accepts only pixel sizes above 0, and the integer division in the callers can give 0.
    f.setPixelSize(std::max(pixel, 1));
    return f;
}

} // namespace

int percentualeCarattere(const QFont& base, const QString& testo, const QSize& etichetta, int minimoPx)
{
    const int altezza = etichetta.height();
    if (altezza <= 0)
        return 100;
    const int minimo = std::clamp(static_cast<int>(std::ceil(100.0 * minimoPx / altezza)), 2, 100);
    int percento = 100;
    for (; percento > minimo; percento -= 2) {
        const QFontMetrics m(conAltezza(base, altezza * percento / 100));
        const QSize testoPx = m.size(Qt::TextSingleLine, testo);
        if (testoPx.width() + kMargine <= etichetta.width() && testoPx.height() + kMargine <= altezza)
            break;
    }
    // The steps of 2 can jump past the floor: height 40 with 9 pixels gives a floor of 23, the
    // loop ends at 22, and 23 is returned.
    return std::max(percento, minimo);
}

void adattaCaratteri(const std::vector<std::vector<QLabel*>>& gruppi, int minimoPx)
{
    for (const auto& gruppo : gruppi) {
        int percento = 100;
        int altezza = 0;
        for (QLabel* l : gruppo) {
            if (!l)
                continue;
            altezza = altezza == 0 ? l->height() : std::min(altezza, l->height());
            if (!l->text().isEmpty())
                percento = std::min(percento, percentualeCarattere(l->font(), l->text(), l->size(), minimoPx));
        }
        // Labels 60 and 40 high at 50 % and 70 % all get 40 * 50 / 100 = 20 pixels.
        const int pixel = std::max(altezza * percento / 100, minimoPx);
        for (QLabel* l : gruppo) {
            if (!l)
                continue;
            QFont f = l->font();
            f.setPixelSize(pixel);
            l->setFont(f);
        }
    }
}
