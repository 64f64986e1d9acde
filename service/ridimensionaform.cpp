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
#include <QPointer>
#include <QEvent>
#include <QTimer>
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

// Fits one label's font by the form's rules; the label's scale under the controls' and the
// diagnostics' rules (percent), else 0 and the pixel height it took in `pixel`.
int adattaEtichetta(QLabel& l, RegoleCaratteri regole, int* pixel = nullptr)
{
    if (regole == RegoleCaratteri::Controlli || regole == RegoleCaratteri::Diagnosi) {
        const bool controlli = regole == RegoleCaratteri::Controlli;
        const int p = scalaEtichetta(l, controlli ? 2 : 5, controlli ? 15 : 20);
        imposta(l, pixelScala(l, p));
        return p;
    }
    const int regola = regole == RegoleCaratteri::Vista ? altezzaFontVista(false, l.size(), l.size()) : l.height();
    const int px = adatta(l, testoDaAdattare(l), regola);
    imposta(l, px);
    if (pixel)
        *pixel = px;
    return 0;
}

// A push button's font by the live plate view's rule (the diagnostics' buttons too), when
// the rules fit buttons.
bool adattaPulsante(QAbstractButton& b, RegoleCaratteri regole)
{
    if (!(regole == RegoleCaratteri::Vista || (regole == RegoleCaratteri::Diagnosi && qobject_cast<QPushButton*>(&b))))
        return false;
    imposta(b, adatta(b, b.text(), altezzaFontVista(true, b.size(), b.size())));
    return true;
}

} // namespace

// Watches the labels and buttons that take their room from the layout: a change of their
// size after a fitting has them fitted again, when the events of the change are done.
class TCARATTERIFORM::Osservatore : public QObject {
public:
    Osservatore(QWidget& form, TCARATTERIFORM& caratteri) : QObject(&form), m_form(form), m_caratteri(&caratteri)
    {
        form.installEventFilter(this);
    }
    void stacca() { m_caratteri = nullptr; }

    // The labels and buttons of the form that take their room from the layout, watched
    // from now on.
    void osserva()
    {
        for (QWidget* w : m_form.findChildren<QWidget*>()) {
            const auto* l = qobject_cast<QLabel*>(w);
            if ((!l && !qobject_cast<QAbstractButton*>(w)) || (l && l->wordWrap())
                || w->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored
                || w->sizePolicy().verticalPolicy() != QSizePolicy::Ignored || w->property("osservata").toBool())
                continue;
            w->setProperty("osservata", true);
            w->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A window fitted before it first showed had the layouts inside it not yet placed
        // (a page of a stack keeps its default size until then): once shown, again.
        if (watched == &m_form) {
            if (event->type() == QEvent::Show && m_caratteri && m_caratteri->m_ultima)
                QTimer::singleShot(0, this, [this] {
                    if (m_caratteri)
                        m_caratteri->adatta();
                });
            return false;
        }
        // Each label alone (its font never changes its room); the captions of the controls
        // form share one scale, which the form's next fitting sets.
        if (event->type() == QEvent::Resize && m_caratteri && m_caratteri->m_ultima
            && m_caratteri->m_regole != RegoleCaratteri::Controlli) {
            auto* w = static_cast<QWidget*>(watched);
            if (!m_cambiate.contains(w))
                m_cambiate << w;
            if (!m_inAttesa) {
                m_inAttesa = true;
                QTimer::singleShot(0, this, [this] { adattaCambiate(); });
            }
        }
        return false;
    }

private:
    void adattaCambiate()
    {
        m_inAttesa = false;
        const QList<QPointer<QWidget>> cambiate = std::exchange(m_cambiate, {});
        // A label of a group shares its font with the others: the whole form again.
        for (const QPointer<QWidget>& w : cambiate)
            if (w && m_caratteri && w->property("gruppo").toInt() > 0) {
                m_caratteri->adatta();
                return;
            }
        for (const QPointer<QWidget>& w : cambiate) {
            if (!w || !m_caratteri || !w->isVisibleTo(&m_form) || w->width() <= 0 || w->height() <= 0)
                continue;
            if (auto* l = qobject_cast<QLabel*>(w.data()))
                adattaEtichetta(*l, m_caratteri->m_regole);
            else if (auto* b = qobject_cast<QAbstractButton*>(w.data()))
                adattaPulsante(*b, m_caratteri->m_regole);
        }
    }

    QWidget& m_form;
    TCARATTERIFORM* m_caratteri;
    QList<QPointer<QWidget>> m_cambiate;
    bool m_inAttesa = false;
};

TCARATTERIFORM::TCARATTERIFORM(QWidget& form, RegoleCaratteri regole)
    : m_form(form), m_regole(regole), m_osservatore(new Osservatore(form, *this))
{
}

TCARATTERIFORM::~TCARATTERIFORM()
{
    // The form (and its watcher) may outlive its fitting for a moment while it closes.
    m_osservatore->stacca();
}

std::optional<TRIDIMENSIONA> ridimensionamentoFinestra(QSize vecchia, QSize nuova)
{
    if (!vecchia.isValid())
        return TRIDIMENSIONA{};
    return ridimensionamento(vecchia, nuova);
}

bool TCARATTERIFORM::ridimensionata(QSize vecchia, QSize nuova)
{
    // The controls are not moved and sized one by one by the resize's percentages: the
    // forms' layouts share the window out among them in the same proportions at every
    // size, in place of that scaling. What the resize leaves to do is the fonts.
    m_osservatore->osserva();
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
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->wordWrap() && (regole == RegoleCaratteri::Controlli || regole == RegoleCaratteri::Diagnosi))
                continue;
            int pixel = 0;
            const int p = adattaEtichetta(*l, regole, &pixel);
            if (regole == RegoleCaratteri::Controlli && l->property("Tag").toInt() == 0) {
                didascalie << l;
                scalaComune = scalaComune == 0 ? p : std::min(scalaComune, p);
            }
            if (const int g = l->property("gruppo").toInt(); g > 0 && pixel > 0)
                gruppi[g].emplace_back(l, pixel);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w); b && adattaPulsante(*b, regole)) {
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
