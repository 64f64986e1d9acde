#pragma once
// Finds the texts a window cannot show whole or shows on top of each other. Every visible
// label, button, check box and column header is measured with the font it is drawn in and
// placed as the widget aligns it:
// - cut: wider than the room the widget gives it, or its letters (their ink, from the top
//   of the tallest to the bottom of the lowest) taller than that room, or partly outside a
//   parent that clips it (a panel, the window) or under a panel laid over it;
// - too small: letters lower than a bench's screen shows readably;
// - overlapping: the letters of two texts on the same spot, or of a text on the box of a
//   control (a text box, a drop-down, a table).
// A text entirely under a panel laid over it (one that paints its background) is not
// shown, and not measured. testiCoperti finds the stricter fault of a text, picture or
// button whose box lies on another's, whatever its letters. A test lays
// a form out at its size and expects no finding; the remote operator (tools/operatore)
// checks the running program's windows with the same code. When $TARVISK_SCREENS names a
// folder, salvaSchermata saves the window there as <name>.png.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QRegularExpression>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace testutil {

// Text as drawn: without mnemonic markers.
inline QString testoVisibile(QString testo)
{
    testo.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    testo.remove(QLatin1Char('&'));
    testo.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return testo;
}

// The widest of its lines, without mnemonic markers.
inline int larghezzaTesto(const QFontMetrics& fm, const QString& testo)
{
    int w = 0;
    for (const QString& riga : testoVisibile(testo).split(QLatin1Char('\n')))
        w = std::max(w, fm.horizontalAdvance(riga));
    return w;
}

// A text as a widget draws it: the widget, the text, the room it is drawn in and the ink
// of its letters, both in the widget's coordinates.
struct TestoDisegnato {
    QWidget* widget = nullptr;
    QString testo;
    QRect spazio;
    QRect inchiostro;
};

// Where the letters of `testo` fall when it is drawn with `allineamento` in `spazio`: the
// line boxes are placed as the style places them, the ink runs from the highest point of
// the first line to the lowest of the last.
inline QRect inchiostroTesto(const QFontMetrics& fm, const QString& testo, Qt::Alignment allineamento, const QRect& spazio,
                             Qt::LayoutDirection direzione = Qt::LeftToRight)
{
    const QStringList righe = testoVisibile(testo).split(QLatin1Char('\n'));
    const int larghezza = larghezzaTesto(fm, testo);
    const int alto = fm.height() + (static_cast<int>(righe.size()) - 1) * fm.lineSpacing();
    const QRect scatola = QStyle::alignedRect(direzione, allineamento, QSize(larghezza, alto), spazio);
    int sopra = 0, sotto = 0;
    bool primo = true;
    for (qsizetype i = 0; i < righe.size(); ++i) {
        if (righe[i].trimmed().isEmpty())
            continue;
        const QRect t = fm.tightBoundingRect(righe[i]);
        const int base = scatola.top() + fm.ascent() + static_cast<int>(i) * fm.lineSpacing();
        sopra = primo ? base + t.top() : std::min(sopra, base + t.top());
        sotto = primo ? base + t.bottom() : std::max(sotto, base + t.bottom());
        primo = false;
    }
    if (primo)
        return {};
    return QRect(QPoint(scatola.left(), sopra), QPoint(scatola.right(), sotto));
}

inline QString nomeWidget(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The texts of the visible labels, buttons and check boxes of `finestra` as they are drawn.
inline std::vector<TestoDisegnato> testiDisegnati(QWidget* finestra)
{
    std::vector<TestoDisegnato> testi;
    for (QWidget* w : finestra->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(finestra) || w->width() <= 0 || w->height() <= 0)
            continue;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().trimmed().isEmpty() || Qt::mightBeRichText(l->text()) || l->wordWrap())
                continue;
            const int margine = l->margin();
            int rientro = std::max(l->indent(), 0);
            QRect spazio = l->contentsRect().adjusted(margine, margine, -margine, -margine);
            const Qt::Alignment a = QStyle::visualAlignment(l->layoutDirection(), l->alignment());
            if (a & Qt::AlignLeft)
                spazio.setLeft(spazio.left() + rientro);
            else if (a & Qt::AlignRight)
                spazio.setRight(spazio.right() - rientro);
            testi.push_back({l, l->text(), spazio,
                             inchiostroTesto(QFontMetrics(l->font()), l->text(), l->alignment(), spazio, l->layoutDirection())});
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (b->text().trimmed().isEmpty())
                continue;
            const QFontMetrics fm(b->font());
            if (qobject_cast<QPushButton*>(b)) {
                // The rectangle the style draws the caption in, inside the frame.
                QStyleOptionButton opt;
                opt.initFrom(b);
                opt.text = b->text();
                const QRect spazio = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
                testi.push_back({b, b->text(), spazio, inchiostroTesto(fm, b->text(), Qt::AlignCenter, spazio)});
            } else if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) {
                // The indicator and its spacing before the text.
                const bool radio = qobject_cast<QRadioButton*>(b) != nullptr;
                const int indicatore =
                    b->style()->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, nullptr, b)
                    + b->style()->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing,
                                              nullptr, b);
                const QRect spazio = b->rect().adjusted(indicatore, 0, 0, 0);
                testi.push_back({b, b->text(), spazio, inchiostroTesto(fm, b->text(), Qt::AlignLeft | Qt::AlignVCenter, spazio)});
            }
        }
    }
    return testi;
}

// A control that shows a box of its own (a text box, a drop-down, a spin box, a list or a
// table, a slider, a progress bar): a text on it is on top of its box.
inline bool casella(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
           || qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QAbstractSlider*>(w)
           || qobject_cast<const QProgressBar*>(w);
}

// A widget that paints its whole area: its background filled, by its palette or its style
// sheet, or a box of its own. A panel that paints nothing lets what lies under it show.
inline bool opaco(const QWidget* w)
{
    return w->autoFillBackground() || w->testAttribute(Qt::WA_OpaquePaintEvent) || w->testAttribute(Qt::WA_StyledBackground)
           || casella(w);
}

// What of `parte` (a rectangle in `w`'s coordinates) shows in `finestra`: every parent up
// to the window clips it, and a panel laid over it (a later, visible, opaque sibling of
// `w` or of a parent, that is neither a text nor a button) hides what it covers. `da`
// names the first parent or panel that hides some of it.
struct Visibilita {
    QRegion regione;   // in `w`'s coordinates
    QString da;
    bool coperto = false;    // a panel hides all of it
    bool scorrevole = false; // it lies in a scrolling area, whose content moves
};

inline Visibilita parteVisibile(QWidget* finestra, QWidget* w, const QRect& parte)
{
    Visibilita v;
    QRegion r(w->rect());
    const QRegion tutta(parte);
    QWidget* nodo = w;
    QPoint origine(0, 0);   // `nodo`'s top left in `w`'s coordinates
    while (nodo && nodo != finestra) {
        QWidget* padre = nodo->parentWidget();
        if (!padre)
            break;
        if (qobject_cast<QAbstractScrollArea*>(padre->parentWidget()))
            v.scorrevole = true;
        origine -= nodo->pos();
        r &= QRect(origine, padre->size());
        if (v.da.isEmpty() && !(tutta - r).isEmpty())
            v.da = nomeWidget(padre);
        // The siblings laid over `nodo`: later in the parent's stacking order.
        const QObjectList& figli = padre->children();
        for (qsizetype i = figli.indexOf(nodo) + 1; i >= 1 && i < figli.size(); ++i) {
            auto* sopra = qobject_cast<QWidget*>(figli[i]);
            if (!sopra || sopra->isWindow() || !sopra->isVisibleTo(finestra) || qobject_cast<QLabel*>(sopra)
                || qobject_cast<QAbstractButton*>(sopra) || !opaco(sopra))
                continue;
            const QRect copre = sopra->geometry().translated(origine);
            if (!copre.intersects(parte) || (tutta & r).isEmpty())
                continue;
            r -= copre;
            if ((tutta & r).isEmpty())
                v.coperto = true;
            if (v.da.isEmpty())
                v.da = nomeWidget(sopra);
        }
        nodo = padre;
    }
    v.regione = r;
    return v;
}

// Letters lower than this are too small to read on the bench's screen.
inline constexpr int kAltezzaMinimaTesto = 9;

// "name: text (needs N px, has M px)" for each text of `finestra` that does not show whole
// or is too small to read.
inline QStringList testiTagliati(QWidget* finestra)
{
    QStringList tagliati;
    const auto segnala = [&](const QWidget* w, const QString& testo, int serve, int ha, const char* misura = " px") {
        if (serve > ha)
            tagliati << QStringLiteral("%1 \"%2\" (needs %3%5, has %4 px)").arg(nomeWidget(w), testo).arg(serve).arg(ha).arg(QLatin1String(misura));
    };
    for (const TestoDisegnato& t : testiDisegnati(finestra)) {
        // Width, then the letters' height, within the room of the widget; and a height to
        // read.
        const QFontMetrics fm(t.widget->font());
        segnala(t.widget, t.testo, larghezzaTesto(fm, t.testo), t.spazio.width());
        if (fm.height() < kAltezzaMinimaTesto)
            tagliati << QStringLiteral("%1 \"%2\" (too small to read: letters %3 px high)").arg(nomeWidget(t.widget), t.testo).arg(fm.height());
        if (t.inchiostro.isValid() && (t.inchiostro.top() < t.spazio.top() || t.inchiostro.bottom() > t.spazio.bottom()))
            segnala(t.widget, t.testo, t.inchiostro.height(), t.spazio.height(), " px high");
        // Then what the parents and the panels over it let show: a text a panel hides
        // whole is not on show, one a scrolling area moved away neither.
        const QRect parte = t.inchiostro.intersected(t.spazio);
        if (parte.isEmpty())
            continue;
        const Visibilita v = parteVisibile(finestra, t.widget, parte);
        const QRegion vista = v.regione & parte;
        if (v.coperto || (v.scorrevole && vista.isEmpty()) || (QRegion(parte) - v.regione).isEmpty())
            continue;
        const QRect mostra = vista.boundingRect();
        tagliati << QStringLiteral("%1 \"%2\" (cut by %3: %4x%5 px of %6x%7 show)")
                        .arg(nomeWidget(t.widget), t.testo, v.da)
                        .arg(mostra.width())
                        .arg(mostra.height())
                        .arg(parte.width())
                        .arg(parte.height());
    }
    for (QWidget* w : finestra->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(finestra) || w->width() <= 0)
            continue;
        if (auto* l = qobject_cast<QLabel*>(w); l && l->wordWrap() && !l->text().isEmpty() && !Qt::mightBeRichText(l->text())) {
            // Wrapped: no single word wider than the label, and every line within its height.
            const int margini = 2 * l->margin() + std::max(l->indent(), 0);
            const int ha = l->contentsRect().width() - margini;
            const QFontMetrics fm(l->font());
            for (const QString& parola : l->text().split(QRegularExpression(QStringLiteral("\\s+"))))
                segnala(l, parola, fm.horizontalAdvance(parola), ha);
            const int alto = l->heightForWidth(l->width());
            if (alto > l->height())
                tagliati << QStringLiteral("%1 \"%2\" (needs %3 px high, has %4 px)").arg(l->objectName(), l->text()).arg(alto).arg(l->height());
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
                const int larghezza = larghezzaTesto(fm, testo) + 2 * margine;
                segnala(h, testo, larghezza, h->sectionSize(i));
                // A title that runs past the visible part of the table is cut too (the
                // title centred in its column, as the header draws it).
                const QVariant allineamento = h->model()->headerData(i, Qt::Horizontal, Qt::TextAlignmentRole);
                const Qt::Alignment a = allineamento.isValid() ? Qt::Alignment(allineamento.toInt()) : h->defaultAlignment();
                const int inizio = h->sectionViewportPosition(i);
                const int fine = a & Qt::AlignLeft ? inizio + std::min(larghezza, h->sectionSize(i))
                               : a & Qt::AlignRight ? inizio + h->sectionSize(i)
                                                    : inizio + (h->sectionSize(i) + std::min(larghezza, h->sectionSize(i))) / 2;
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

// "name "text" and name "text" overlap" for each two texts of `finestra` whose letters lie
// on the same spot. A text hidden under a panel laid over it does not count.
inline QStringList testiSovrapposti(QWidget* finestra)
{
    struct Visibile {
        const TestoDisegnato* t;
        QRect inchiostro;   // in the window's coordinates, as far as it shows
    };
    const std::vector<TestoDisegnato> testi = testiDisegnati(finestra);
    std::vector<Visibile> visibili;
    for (const TestoDisegnato& t : testi) {
        const QRect parte = t.inchiostro.intersected(t.widget->rect());
        if (parte.isEmpty())
            continue;
        const QRect visibile = (parteVisibile(finestra, t.widget, parte).regione & parte).boundingRect();
        if (visibile.isEmpty())
            continue;
        visibili.push_back({&t, visibile.translated(t.widget->mapTo(finestra, QPoint(0, 0)))});
    }
    QStringList sovrapposti;
    // A text on a control's box (a label over a text box or a drop-down).
    std::vector<std::pair<QWidget*, QRect>> caselle;
    for (QWidget* c : finestra->findChildren<QWidget*>()) {
        if (!casella(c) || !c->isVisibleTo(finestra) || c->width() <= 0 || c->height() <= 0)
            continue;
        // A box inside a box (the text box of an editable drop-down) is that box.
        bool interna = false;
        for (const QWidget* a = c->parentWidget(); a && a != finestra; a = a->parentWidget())
            interna = interna || casella(a);
        if (interna)
            continue;
        const QRect r = (parteVisibile(finestra, c, c->rect()).regione & c->rect()).boundingRect();
        if (!r.isEmpty())
            caselle.emplace_back(c, r.translated(c->mapTo(finestra, QPoint(0, 0))));
    }
    for (const Visibile& v : visibili) {
        for (const auto& [c, r] : caselle) {
            const QRect comune = v.inchiostro & r;
            if (comune.width() < 2 || comune.height() < 2 || c->isAncestorOf(v.t->widget) || v.t->widget->isAncestorOf(c))
                continue;
            sovrapposti << QStringLiteral("%1 \"%2\" lies on %3 (%4x%5 px at %6,%7)")
                               .arg(nomeWidget(v.t->widget), v.t->testo, nomeWidget(c))
                               .arg(comune.width())
                               .arg(comune.height())
                               .arg(comune.x())
                               .arg(comune.y());
        }
    }
    for (std::size_t i = 0; i < visibili.size(); ++i) {
        for (std::size_t j = i + 1; j < visibili.size(); ++j) {
            const QRect comune = visibili[i].inchiostro & visibili[j].inchiostro;
            const QWidget *a = visibili[i].t->widget, *b = visibili[j].t->widget;
            // Two pixels square at least; a text inside a button's own label is the button's.
            if (comune.width() < 2 || comune.height() < 2 || a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            sovrapposti << QStringLiteral("%1 \"%2\" and %3 \"%4\" overlap (%5x%6 px at %7,%8)")
                               .arg(nomeWidget(a), visibili[i].t->testo, nomeWidget(b), visibili[j].t->testo)
                               .arg(comune.width())
                               .arg(comune.height())
                               .arg(comune.x())
                               .arg(comune.y());
        }
    }
    return sovrapposti;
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

// Gives a shown window the size a test lays it out at. On an X server the window is first
// mapped at the size it was shown with, and the server's answer to the mapping, when it
// comes after a resize, takes the resize back: the resize waits for the mapping, then for
// its own answer, and the layouts follow. False when either does not come within 5 s.
inline bool portaA(QWidget& finestra, QSize dimensione)
{
    if (!QTest::qWaitForWindowExposed(&finestra))
        return false;
    finestra.resize(dimensione);
    if (!QTest::qWaitFor([&] { return finestra.size() == dimensione; }, 5000))
        return false;
    QTest::qWait(20);   // the layouts' requests the resize posted
    return finestra.size() == dimensione;
}

} // namespace testutil
