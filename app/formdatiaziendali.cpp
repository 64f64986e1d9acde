/*
 * Lets the operator complete the company data, with kDatiAziendali driving every loop: entry i
 * ties a column, a registry value, a caption and the edit m_edits[i]. Showing the dialog fills the
 * edits from the configuration row. Confirming goes through done() to FormCloseQuery(), which
 * writes the row, copies the stored values to the registry and only then looks for missing
 * required items. DM and FORMINIZIALE are shared globals tested before use, so the dialog also
 * opens without them.
 */
#include "app/formdatiaziendali.h"

#include "store/dm.h"
#include "app/forminiziale.h"
#include "platform/dialogs.h"
#include "platform/registry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Changes the Base role in a copy of the edit's own palette, so its other colours stay as they
// were.
void colora(QLineEdit* e, const QColor& c)
{
    QPalette p = e->palette();
    p.setColor(QPalette::Base, c);
    e->setPalette(p);
}

QColor rosso()
{
    return QColor(TFORMDATIAZIENDALI::kRossoR, TFORMDATIAZIENDALI::kRossoG, TFORMDATIAZIENDALI::kRossoB);
}

// Without the main form the text comes back untranslated.
QString traduci(const QString& testo)
{
    return FORMINIZIALE ? FORMINIZIALE->TRADUCI(testo) : testo;
}

} // namespace

TFORMDATIAZIENDALI::TFORMDATIAZIENDALI(QWidget* owner) : QDialog(owner)
{
    setObjectName("FORMDATIAZIENDALI");
    setWindowTitle("Intestazione del centro di revisione");
    auto* layout = new QVBoxLayout(this);
    auto* griglia = new QGridLayout;
    // Same order as kDatiAziendali: the loop pairs the two by index, so a swapped entry would bind
    // an edit to another item's column.
    QLineEdit** campi[] = {&EDRAGIONESOCIALE, &EDPARTITAIVA, &EDINDIRIZZO, &EDCITTA, &EDCAP,
                           &EDPROVINCIA, &EDCODICEIMPRESA, &EDTELEFONO, &EDFAX, &EDRESPONSABILE};
    for (std::size_t i = 0; i < kDatiAziendali.size(); ++i) {
        const DatoAziendale& d = kDatiAziendali[i];
        auto* label = new QLabel(d.didascalia, this);
        label->setObjectName(QString("Label%1").arg(i + 1));
        auto* e = new QLineEdit(this);
        e->setObjectName(d.edit);
        // The starting colour matters: filling an empty edit with empty text emits no textChanged,
        // so a missing item stays red only because it is red from here.
        colora(e, d.obbligatorio ? rosso() : QColor(Qt::white));
        if (d.obbligatorio)
            connect(e, &QLineEdit::textChanged, this, [this, e] { EDRAGIONESOCIALEChange(e); });
        label->setBuddy(e);
        griglia->addWidget(label, static_cast<int>(i), 0);
        griglia->addWidget(e, static_cast<int>(i), 1);
        *campi[i] = e;
        m_edits[i] = e;
    }
    layout->addLayout(griglia);
    auto* pulsanti = new QHBoxLayout;
    BTNCONFERMA = new QPushButton("Conferma", this);
    BTNCONFERMA->setObjectName("BTNCONFERMA");
    BTNANNULLA = new QPushButton("Annulla", this);
    BTNANNULLA->setObjectName("BTNANNULLA");
    pulsanti->addStretch();
    pulsanti->addWidget(BTNCONFERMA);
    pulsanti->addWidget(BTNANNULLA);
    layout->addLayout(pulsanti);
    connect(BTNCONFERMA, &QPushButton::clicked, this, &QDialog::accept);
    connect(BTNANNULLA, &QPushButton::clicked, this, &QDialog::reject);
    // Keeps the window at the layout's size hint, so it follows captions that change length and
    // cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFORMDATIAZIENDALI::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimising;
    // reloading then would overwrite what the operator has typed.
    if (!event->spontaneous())
        FormShow();
}

void TFORMDATIAZIENDALI::FormShow()
{
    if (DM && DM->CONFIGURAZIONE.active()) {
        TDBTable& conf = DM->CONFIGURAZIONE;
        if (conf.eof())
            conf.first();
        for (std::size_t i = 0; i < kDatiAziendali.size(); ++i)
            m_edits[i]->setText(conf.fieldByName(kDatiAziendali[i].colonna).asString());
    }
    if (FORMINIZIALE)
        FORMINIZIALE->Imposta_lingua_programma(this);
}

void TFORMDATIAZIENDALI::EDRAGIONESOCIALEChange(QLineEdit* sender)
{
    if (sender)
        colora(sender, sender->text().isEmpty() ? rosso() : QColor(Qt::white));
}

bool TFORMDATIAZIENDALI::FormCloseQuery()
{
    if (!DM || !DM->CONFIGURAZIONE.active())
        return true;
    TDBTable& conf = DM->CONFIGURAZIONE;
    if (conf.eof())
        conf.first();
    // A row that cannot be edited (none stored) is refused like one the database will not
    // save: the error is shown and the form stays open, never closed as saved.
    bool salvati = conf.edit();
    // The && stops the writes at the first refused value, and the row is then not posted.
    for (std::size_t i = 0; i < kDatiAziendali.size(); ++i)
        salvati = salvati && conf.fieldByName(kDatiAziendali[i].colonna).setAsString(m_edits[i]->text());
    if (!salvati || !conf.post()) {
        platform::messageBox(conf.lastError(), {}, QMessageBox::Ok, QMessageBox::Critical, this);
        conf.cancel();
        return false;
    }
    // The registry gets the values as the row keeps them.
    for (const auto root : {platform::Registry::Root::LocalMachine, platform::Registry::Root::CurrentUser})
        for (const DatoAziendale& d : kDatiAziendali)
            platform::Registry::writeString(root, kChiaveDatiAziendali, d.valoreRegistro,
                                            conf.fieldByName(d.colonna).asString());
    // The check follows the save, so a partly completed form is already stored when it is refused.
    // It reads the row, not the edits, and the first missing item ends it with a single message.
    for (const DatoAziendale& d : kDatiAziendali)
        if (d.obbligatorio && conf.fieldByName(d.colonna).asString().isEmpty()) {
            platform::messageBox(traduci("Inserire i dati aziendali mancanti."), {}, QMessageBox::Ok,
                                 QMessageBox::Information, this);
            return false;
        }
    return true;
}

void TFORMDATIAZIENDALI::done(int r)
{
    // accept() and reject() both end here; only a confirmation is checked, so cancelling closes
    // without saving.
    if (r == QDialog::Accepted && !FormCloseQuery())
        return;
    QDialog::done(r);
}
