#include "service/ridimensionaform.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace {

// The room a control draws its text in: a push button's inside its frame and padding.
QSize spazioTesto(const QWidget& w)
{
    if (const auto* b = qobject_cast<const QPushButton*>(&w)) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        const QRect r = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        // The fitting keeps 10 pixels to spare: within the button, and the text within
        // its contents.
        return (r.size() + QSize(10, 10)).boundedTo(b->size());
    }
    return w.size();
}

// The largest pixel height, at most `massimo`, at which `testo` fits in `w`.
int adatta(const QWidget& w, const QString& testo, int massimo)
{
    QFont f = w.font();
    const auto misura = [&](int pixel) {
        f.setPixelSize(std::max(1, pixel));
        return QFontMetrics(f).size(Qt::TextSingleLine, testo.isEmpty() ? QStringLiteral("0") : testo);
    };
    return std::min(massimo, altezzaFontEtichetta(spazioTesto(w), misura));
}

// The text a label is fitted to: its own, or the longest it will show.
QString testoDaAdattare(const QLabel& l)
{
    const QString massimo = l.property("testoMassimo").toString();
    return massimo.size() > l.text().size() ? massimo : l.text();
}

// The largest scale (percent of the label's height, from 100 down in steps of `passo`) at
// which the text fits with `margine` pixels to spare each way; the lowest scale that keeps
// kMinimoPixelFont when none does.
int scalaEtichetta(const QLabel& l, int passo, int margine)
{
    QFont f = l.font();
    const QString testo = testoDaAdattare(l);
    const int h = l.height();
    int p = 100;
    for (; p > passo; p -= passo) {
        const int pixel = static_cast<int>(std::lround(h * p / 100.0));
        if (pixel <= kMinimoPixelFont)
            break;
        f.setPixelSize(pixel);
        const QSize t = QFontMetrics(f).size(Qt::TextSingleLine, testo.isEmpty() ? QStringLiteral("0") : testo);
        if (t.height() <= h - margine && t.width() <= l.width() - margine)
            return p;
    }
    return std::max(p, h > 0 ? static_cast<int>(std::ceil(kMinimoPixelFont * 100.0 / h)) : 100);
}

int pixelScala(const QWidget& w, int percento)
{
    return std::max(kMinimoPixelFont, static_cast<int>(std::lround(w.height() * percento / 100.0)));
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

std::optional<TRIDIMENSIONA> ridimensionamentoFinestra(QSize vecchia, QSize nuova)
{
    if (!vecchia.isValid())
        return TRIDIMENSIONA{};
    return ridimensionamento(vecchia, nuova);
}

bool TCARATTERIFORM::ridimensionata(QSize vecchia, QSize nuova)
{
    const std::optional<TRIDIMENSIONA> d = ridimensionamentoFinestra(vecchia, nuova);
    if (!d)
        return false;
    m_ultima = d;
    m_scala = ridimensionaCaratteri(m_form, *d, m_regole);
    return true;
}

void TCARATTERIFORM::adatta()
{
    if (m_ultima)
        m_scala = ridimensionaCaratteri(m_form, *m_ultima, m_regole);
}

void TCARATTERIFORM::testoCambiato(const QLabel& l)
{
    if (m_ultima && QFontMetrics(l.font()).horizontalAdvance(l.text()) > l.contentsRect().width())
        adatta();
}

int ridimensionaCaratteri(QWidget& form, const TRIDIMENSIONA& d, RegoleCaratteri regole)
{
    // The layout places the controls at the window's size before their texts follow them.
    if (QLayout* l = form.layout())
        l->activate();
    int scalaComune = 0;
    QList<QLabel*> didascalie;
    std::map<int, std::vector<std::pair<QLabel*, int>>> gruppi;
    for (QWidget* w : form.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&form) || w->height() <= 0 || w->width() <= 0)
            continue;
        const int attuale = QFontInfo(w->font()).pixelSize();
        if (auto* l = qobject_cast<QLabel*>(w); l && (regole == RegoleCaratteri::Controlli || regole == RegoleCaratteri::Diagnosi)) {
            if (l->wordWrap())
                continue;
            const bool controlli = regole == RegoleCaratteri::Controlli;
            const int p = scalaEtichetta(*l, controlli ? 2 : 5, controlli ? 15 : 20);
            imposta(*l, pixelScala(*l, p));
            if (controlli && l->property("Tag").toInt() == 0) {
                didascalie << l;
                scalaComune = scalaComune == 0 ? p : std::min(scalaComune, p);
            }
        } else if (auto* e = qobject_cast<QLabel*>(w)) {
            const int regola = regole == RegoleCaratteri::Vista ? altezzaFontVista(false, e->size(), e->size())
                                                                : e->height();
            const int pixel = adatta(*e, testoDaAdattare(*e), regola);
            imposta(*e, pixel);
            if (const int g = e->property("gruppo").toInt(); g > 0)
                gruppi[g].emplace_back(e, pixel);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w);
                   b && (regole == RegoleCaratteri::Vista || (regole == RegoleCaratteri::Diagnosi && qobject_cast<QPushButton*>(w)))) {
            imposta(*b, adatta(*b, b->text(), altezzaFontVista(true, b->size(), b->size())));
        } else if (regole == RegoleCaratteri::Taratura && (qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w))) {
            const int extra = qobject_cast<QComboBox*>(w) ? 1 : 0;
            const int regola = static_cast<int>(std::nearbyint(d.fattoreFont * attuale)) + extra;
            const QString testo = qobject_cast<QComboBox*>(w) ? static_cast<QComboBox*>(w)->currentText()
                                                              : static_cast<QLineEdit*>(w)->text();
            imposta(*w, adatta(*w, testo, regola));
        }
    }
    // The captions share one scale: the smallest any of them needed.
    for (QLabel* l : std::as_const(didascalie))
        imposta(*l, pixelScala(*l, scalaComune));
    // So do the labels of a group (property "gruppo"): the smallest size any of them fits.
    for (const auto& [g, etichette] : gruppi) {
        int minimo = 0;
        for (const auto& [l, pixel] : etichette)
            minimo = minimo == 0 ? pixel : std::min(minimo, pixel);
        for (const auto& [l, pixel] : etichette)
            imposta(*l, minimo);
    }
    return scalaComune;
}
