#include "rollertest/forminserimentopeso.h"

#include "platform/dialogs.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

TFORMINSERIMENTOPESO::TFORMINSERIMENTOPESO(int limiteKg, QWidget* parent) : QDialog(parent), m_limite(limiteKg)
{
    setObjectName(QStringLiteral("FORMINSERIMENTOPESO"));
    setWindowFlags(windowFlags() | Qt::Tool);
    setModal(true);
    auto* v = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Inserire peso totale in Kg"), this);
    EDITPESO = new QLineEdit(QStringLiteral("0"), this);
    EDITPESO->setAlignment(Qt::AlignRight);
    EDITPESO->installEventFilter(this);
    OKBUTTON = new QPushButton(QStringLiteral("OK"), this);
    ANNULLABUTTON = new QPushButton(QStringLiteral("Annulla"), this);
    // Each control by its name, so that the form translation's rows reach its caption.
    Label1->setObjectName(QStringLiteral("Label1"));
    EDITPESO->setObjectName(QStringLiteral("EDITPESO"));
    OKBUTTON->setObjectName(QStringLiteral("OKBUTTON"));
    ANNULLABUTTON->setObjectName(QStringLiteral("ANNULLABUTTON"));
    v->addWidget(Label1);
    v->addWidget(EDITPESO);
    auto* riga = new QHBoxLayout;
    riga->addWidget(OKBUTTON);
    riga->addWidget(ANNULLABUTTON);
    v->addLayout(riga);
    connect(OKBUTTON, &QPushButton::clicked, this, &TFORMINSERIMENTOPESO::OKBUTTONClick);
    connect(ANNULLABUTTON, &QPushButton::clicked, this, &QDialog::reject);
}

int TFORMINSERIMENTOPESO::valida(const QString& testo, int limiteKg)
{
    static const QRegularExpression intero(QStringLiteral("^\\s*\\d{1,9}\\s*$"));
    if (!intero.match(testo).hasMatch())
        return 0;
    const int v = testo.trimmed().toInt();
    return v >= 1 && v <= limiteKg ? v : 0;
}

void TFORMINSERIMENTOPESO::OKBUTTONClick()
{
    // A text that is no whole number of kilograms, or 0, keeps the dialog open with its
    // message: taken as 0 it would store an axle of no mass, a wrong result (efficiencies
    // over no weight). A mass beyond the limit given is refused the same way: its newtons
    // would overflow the integer masses and their sums (input handled unsafely).
    const int v = valida(EDITPESO->text(), m_limite);
    if (v == 0) {
        const QString testo = QStringLiteral("Inserire un valore valido");
        platform::showMessage(traduci ? traduci(testo) : testo, this);
        return;
    }
    m_peso = v;
    accept();
}

void TFORMINSERIMENTOPESO::showEvent(QShowEvent* event)
{
    EDITPESO->setText(QStringLiteral("0"));
    QDialog::showEvent(event);
}

bool TFORMINSERIMENTOPESO::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EDITPESO && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            OKBUTTON->click();
            return true;
        }
        if (k == Qt::Key_Escape) {
            ANNULLABUTTON->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
