#include "service/ridimensionaform.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// The largest pixel height, at most `massimo`, at which `testo` fits in `w`.
int adatta(const QWidget& w, const QString& testo, int massimo)
{
    QFont f = w.font();
    const auto misura = [&](int pixel) {
        f.setPixelSize(std::max(1, pixel));
        return QFontMetrics(f).size(Qt::TextSingleLine, testo.isEmpty() ? QStringLiteral("0") : testo);
    };
    return std::min(massimo, altezzaFontEtichetta(w.size(), misura));
}

void imposta(QWidget& w, int pixel)
{
    if (pixel < 1 || QFontInfo(w.font()).pixelSize() == pixel)
        return;
    QFont f = w.font();
    f.setPixelSize(pixel);
    w.setFont(f);
}

} // namespace

void ridimensionaCaratteri(QWidget& form, const TRIDIMENSIONA& d, RegoleCaratteri regole)
{
    for (QWidget* w : form.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&form) || w->height() <= 0 || w->width() <= 0)
            continue;
        const int attuale = QFontInfo(w->font()).pixelSize();
        if (auto* l = qobject_cast<QLabel*>(w)) {
            const int regola = regole == RegoleCaratteri::Vista ? altezzaFontVista(false, l->size(), l->size())
                                                                : l->height();
            imposta(*l, adatta(*l, l->text(), regola));
        } else if (auto* b = qobject_cast<QAbstractButton*>(w); b && regole == RegoleCaratteri::Vista) {
            imposta(*b, adatta(*b, b->text(), altezzaFontVista(true, b->size(), b->size())));
        } else if (regole == RegoleCaratteri::Taratura && (qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w))) {
            const int extra = qobject_cast<QComboBox*>(w) ? 1 : 0;
            const int regola = static_cast<int>(std::nearbyint(d.fattoreFont * attuale)) + extra;
            const QString testo = qobject_cast<QComboBox*>(w) ? static_cast<QComboBox*>(w)->currentText()
                                                              : static_cast<QLineEdit*>(w)->text();
            imposta(*w, adatta(*w, testo, regola));
        }
    }
}
