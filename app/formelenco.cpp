/*
 * Gives the list forms their shared buttons, keys, scaling and vehicle pictures. Shortcuts and
 * keys click the buttons instead of calling handlers, so a derived form only connects OKBTN and
 * places both buttons in its layout. Each resize reaches FormCanResize(), which compares the new
 * size with m_dimensione and scales fonts and rows by the ratio. Pictures are drawn by kind,
 * cached in m_icone and painted over column 0 by a delegate.
 */
#include "app/formelenco.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <cmath>

TFORMELENCO::TFORMELENCO(const TCONTESTOFORM& contesto, QWidget* parent) : QDialog(parent), m_contesto(contesto)
{
    OKBTN = new QPushButton("Conferma (F3)", this);
    OKBTN->setObjectName("OKBTN");
    ANNULLABTN = new QPushButton("Annulla (F4)", this);
    ANNULLABTN->setObjectName("ANNULLABTN");
    // As auto-default buttons they could take Enter for whichever had the focus; keyPressEvent()
    // sends it to OKBTN.
    for (QPushButton* b : {OKBTN, ANNULLABTN})
        b->setAutoDefault(false);
    Action1 = new QAction(this);
    Action1->setObjectName("Action1");
    Action2 = new QAction(this);
    Action2->setObjectName("Action2");
    addAction(Action1);
    addAction(Action2);
    Action1->setShortcuts({QKeySequence(Qt::Key_F3), QKeySequence(Qt::Key_3)});
    Action2->setShortcuts({QKeySequence(Qt::Key_F4), QKeySequence(Qt::Key_4)});
    connect(Action1, &QAction::triggered, OKBTN, &QPushButton::click);
    connect(Action2, &QAction::triggered, ANNULLABTN, &QPushButton::click);
    connect(ANNULLABTN, &QPushButton::clicked, this, &QDialog::reject);
}

void TFORMELENCO::impostaCifre()
{
    // setShortcuts() replaces the whole list, so the function key is given again without its
    // digit.
    if (m_contesto.configurazione("TIPOPEDOMETRO").toInt() == 2) {
        Action1->setShortcuts({QKeySequence(Qt::Key_F3)});
        Action2->setShortcuts({QKeySequence(Qt::Key_F4)});
    }
}

void TFORMELENCO::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OKBTN->click();
        return;
    case Qt::Key_Escape:
        ANNULLABTN->click();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TFORMELENCO::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FormCanResize(width(), height());
}

namespace {

// A font whose height is `fattore` times its own, in whole pixels.
QFont fontScalato(const QFont& font, double fattore)
{
    // QFontInfo gives the pixel height even for a font set in points, where QFont::pixelSize() is
    // -1. The floor of 1 keeps the size valid when shrinking.
    QFont f = font;
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(QFontInfo(font).pixelSize() * fattore))));
    return f;
}

} // namespace

void TFORMELENCO::FormCanResize(int NewWidth, int NewHeight)
{
    // The new size becomes the base for the next call even when this one scales nothing. The first
    // call without a design size only records it.
    const QSize vecchia = m_dimensione;
    m_dimensione = QSize(NewWidth, NewHeight);
    if (!vecchia.isValid() || vecchia.isEmpty() || vecchia == m_dimensione)
        return;
    const double h = double(NewHeight - vecchia.height()) / vecchia.height() * 100;
    const double w = double(NewWidth - vecchia.width()) / vecchia.width() * 100;
    if (h == 0 || w == 0)
        return;
    // From 800x600 to 1600x900, h is 50 and w is 100, so f is 900 / 600 = 1.5 and a 68-pixel row
    // becomes 102.
    const double f = h >= w ? double(NewWidth) / vecchia.width() : double(NewHeight) / vecchia.height();
    for (QLabel* l : findChildren<QLabel*>())
        l->setFont(fontScalato(l->font(), f));
    for (QTableWidget* t : findChildren<QTableWidget*>()) {
        QHeaderView* righe = t->verticalHeader();
        // The header's own minimum section size would otherwise stop rows from shrinking below it.
        righe->setMinimumSectionSize(1);
        righe->setDefaultSectionSize(std::max(1, static_cast<int>(std::lround(righe->defaultSectionSize() * f))));
        t->setFont(fontScalato(t->font(), f));
    }
}

namespace {

// Column 0 of a vehicle list: the cell filled white and the kind's picture stretched over
// it; the kind's text stays in the cell for sorting and filters only.
class DisegnoTipo : public QStyledItemDelegate {
public:
    DisegnoTipo(bool rientro, QObject* parent) : QStyledItemDelegate(parent), m_rientro(rientro) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A cell without a kind, as in an empty row, keeps the standard painting.
        if (index.data(Qt::DisplayRole).toString().isEmpty()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QRect r = option.rect;
        painter->save();
        painter->fillRect(m_rientro ? r.adjusted(1, 1, -1, -1) : r, Qt::white);
        const QIcon icona = index.data(Qt::DecorationRole).value<QIcon>();
        // The inset leaves 5 pixels at the left and top and 10 at the right and bottom: a 100x68
        // cell gets an 85x53 picture. A cell too small for it gets only the white fill.
        const QRect dove = m_rientro ? QRect(r.left() + 5, r.top() + 5, r.width() - 15, r.height() - 15) : r;
        if (!icona.isNull() && dove.isValid())
            painter->drawPixmap(dove, icona.pixmap(QSize(128, 68)));
        painter->restore();
    }

private:
    bool m_rientro;
};

QIcon immagineTipo(const QString& tipo)
{
    QColor colore;
    if (tipo == "M")
        colore = QColor(200, 90, 40);
    else if (tipo == "AC")
        colore = QColor(40, 90, 200);
    else if (tipo == "A")
        colore = QColor(40, 160, 60);
    else
        return {};
    QPixmap pm(128, 68);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setBrush(colore);
    p.setPen(Qt::NoPen);
    // The badge is centred in the 128x68 picture, so text centred on the whole picture also sits
    // in its middle.
    p.drawRoundedRect(QRect(4, 14, 120, 40), 10, 10);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(26);
    f.setBold(true);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, tipo);
    return QIcon(pm);
}

} // namespace

void TFORMELENCO::disegnaTipo(QTableWidget* tabella, bool rientro)
{
    // The view does not take ownership of a delegate; the table as parent deletes it.
    tabella->setItemDelegateForColumn(0, new DisegnoTipo(rientro, tabella));
}

QIcon TFORMELENCO::iconaTipo(const QString& tipo) const
{
    // Drawn once per kind: a list of thousands of rows shares the pictures.
    auto it = m_icone.find(tipo);
    // An unknown kind is cached too, as a null icon.
    if (it == m_icone.end())
        it = m_icone.insert(tipo, immagineTipo(tipo));
    return *it;
}
