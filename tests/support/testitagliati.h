#pragma once
// Finds the texts a window cannot show whole: every visible label, button, check box and
// column header whose text, measured with the font it is drawn in, is wider than the room
// the widget gives it; and the texts one widget hides behind another (testiCoperti). A test
// lays a form out at its design size and expects none; when $TARVISK_SCREENS names a
// folder, the window is also saved there as <name>.png.

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace testutil {

// Text as drawn: without mnemonic markers, the widest of its lines.
inline int larghezzaTesto(const QFontMetrics& fm, QString testo)
{
    testo.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    testo.remove(QLatin1Char('&'));
    testo.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    int w = 0;
    for (const QString& riga : testo.split(QLatin1Char('\n')))
        w = std::max(w, fm.horizontalAdvance(riga));
    return w;
}

// "name: text (needs N px, has M px)" for each text of `finestra` that does not fit.
inline QStringList testiTagliati(QWidget* finestra)
{
    QStringList tagliati;
    const auto segnala = [&](const QWidget* w, const QString& testo, int serve, int ha) {
        if (serve > ha)
            tagliati << QStringLiteral("%1 \"%2\" (needs %3 px, has %4 px)")
                            .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                           : w->objectName(),
                                 testo)
                            .arg(serve)
                            .arg(ha);
    };
    for (QWidget* w : finestra->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(finestra) || w->width() <= 0)
            continue;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().isEmpty() || Qt::mightBeRichText(l->text()))
                continue;
            const int margini = 2 * l->margin() + std::max(l->indent(), 0);
            const int ha = l->contentsRect().width() - margini;
            if (l->wordWrap()) {
                // Wrapped: no single word wider than the label, and every line within its height.
                const QFontMetrics fm(l->font());
                for (const QString& parola : l->text().split(QRegularExpression(QStringLiteral("\\s+"))))
                    segnala(l, parola, fm.horizontalAdvance(parola), ha);
                const int alto = l->heightForWidth(l->width());
                if (alto > l->height())
                    tagliati << QStringLiteral("%1 \"%2\" (needs %3 px high, has %4 px)")
                                    .arg(l->objectName(), l->text())
                                    .arg(alto)
                                    .arg(l->height());
                continue;
            }
            segnala(l, l->text(), larghezzaTesto(QFontMetrics(l->font()), l->text()), ha);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (b->text().isEmpty())
                continue;
            const int testo = larghezzaTesto(QFontMetrics(b->font()), b->text());
            if (qobject_cast<QPushButton*>(b)) {
                // The rectangle the style draws the caption in, inside the frame.
                QStyleOptionButton opt;
                opt.initFrom(b);
                opt.text = b->text();
                const QRect r = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
                segnala(b, b->text(), testo, r.width());
            } else {
                // Check boxes and radio buttons: the indicator and its spacing before the text.
                const bool radio = qobject_cast<QRadioButton*>(b) != nullptr;
                const int indicatore =
                    b->style()->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, nullptr, b)
                    + b->style()->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing,
                                              nullptr, b);
                segnala(b, b->text(), indicatore + testo, b->width());
            }
        } else if (auto* h = qobject_cast<QHeaderView*>(w)) {
            if (h->orientation() != Qt::Horizontal || !h->model())
                continue;
            const QFontMetrics fm(h->font());
            const int margine = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
            for (int i = 0; i < h->count(); ++i) {
                if (h->isSectionHidden(i) || h->sectionSize(i) <= 0)
                    continue;
                const QString testo = h->model()->headerData(i, Qt::Horizontal).toString();
                if (testo.isEmpty())
                    continue;
                segnala(h, testo, larghezzaTesto(fm, testo) + 2 * margine, h->sectionSize(i));
                // A column that runs past the visible part of the table is cut too.
                const int fine = h->sectionViewportPosition(i) + h->sectionSize(i);
                if (fine > h->viewport()->width())
                    segnala(h, testo, fine, h->viewport()->width());
            }
            // The cells of a table: their texts within their columns.
            if (auto* t = qobject_cast<QTableWidget*>(h->parentWidget())) {
                for (int r = 0; r < t->rowCount(); ++r)
                    for (int c = 0; c < t->columnCount(); ++c)
                        if (const QTableWidgetItem* cella = t->item(r, c); cella && !t->isColumnHidden(c))
                            segnala(t, cella->text(), larghezzaTesto(QFontMetrics(t->font()), cella->text()) + 2 * margine,
                                    t->columnWidth(c));
            }
        }
    }
    return tagliati;
}

// "a / b" for each two texts, pictures or buttons of `finestra` shown where the other is:
// one of them hides the other, at least in part (a value nothing may cover).
inline QStringList testiCoperti(QWidget* finestra)
{
    struct Voce {
        const QWidget* w;
        QRect r;
    };
    std::vector<Voce> voci;
    for (QWidget* w : finestra->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(finestra) || w->width() <= 0 || w->height() <= 0)
            continue;
        const auto* l = qobject_cast<QLabel*>(w);
        const bool mostra = l ? !l->text().isEmpty() || !l->pixmap().isNull() : qobject_cast<QAbstractButton*>(w) != nullptr;
        if (mostra)
            voci.push_back({w, QRect(w->mapTo(finestra, QPoint(0, 0)), w->size())});
    }
    const auto nome = [](const QWidget* w) {
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    };
    QStringList coperti;
    for (std::size_t i = 0; i < voci.size(); ++i)
        for (std::size_t j = i + 1; j < voci.size(); ++j)
            if (voci[i].r.intersects(voci[j].r) && !voci[i].w->isAncestorOf(voci[j].w) && !voci[j].w->isAncestorOf(voci[i].w))
                coperti << nome(voci[i].w) + QStringLiteral(" / ") + nome(voci[j].w);
    return coperti;
}

// Saves the window as $TARVISK_SCREENS/<nome>.png when the variable names a folder.
inline void salvaSchermata(QWidget* finestra, const QString& nome)
{
    const QString cartella = qEnvironmentVariable("TARVISK_SCREENS");
    if (cartella.isEmpty())
        return;
    QDir().mkpath(cartella);
    finestra->grab().save(cartella + QLatin1Char('/') + nome + QStringLiteral(".png"));
}

} // namespace testutil
