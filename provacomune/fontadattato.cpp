/*
 * Lowers a widget's font size one pixel at a time until the text fits its width.
 */
#include "provacomune/fontadattato.h"

#include <QFontMetrics>
#include <QString>
#include <QWidget>

#include <algorithm>

void fontAdattato(QWidget* w, const QString& testo, int pixel, int margine)
{
    QFont f = w->font();
    int px = std::max(1, pixel);
    const int spazio = w->width() - 2 * margine;
    for (; px > 1; --px) {
        f.setPixelSize(px);
        if (QFontMetrics(f).horizontalAdvance(testo) <= spazio)
            break;
    }
    // Size 1 is applied unmeasured, as setPixelSize needs a positive value.
    f.setPixelSize(px);
    w->setFont(f);
}
