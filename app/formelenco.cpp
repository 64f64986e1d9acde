#include "app/formelenco.h"

#include <QAction>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

TFORMELENCO::TFORMELENCO(const TCONTESTOFORM& contesto, QWidget* parent) : QDialog(parent), m_contesto(contesto)
{
    OKBTN = new QPushButton("Conferma (F3)", this);
    OKBTN->setObjectName("OKBTN");
    ANNULLABTN = new QPushButton("Annulla (F4)", this);
    ANNULLABTN->setObjectName("ANNULLABTN");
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

namespace {

QIcon disegnaTipo(const QString& tipo)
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

QIcon TFORMELENCO::iconaTipo(const QString& tipo) const
{
    // Drawn once per kind: a list of thousands of rows shares the pictures.
    auto it = m_icone.find(tipo);
    if (it == m_icone.end())
        it = m_icone.insert(tipo, disegnaTipo(tipo));
    return *it;
}
