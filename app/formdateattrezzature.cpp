#include "app/formdateattrezzature.h"

#include "app/configurazione.h"
#include "platform/dialogs.h"
#include "store/dbtable.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using configurazione::kDateAttrezzature;

TFORM_INFORMAZIONI_APPARECCHIATURE::TFORM_INFORMAZIONI_APPARECCHIATURE(QWidget* owner) : QDialog(owner)
{
    setObjectName("FORM_INFORMAZIONI_APPARECCHIATURE");
    // Its layout stands in for scaling each control's position, size and font height when the
    // window is resized: the controls follow the window at the system's font. Opened from the
    // full-screen configuration form, it shows centred over it, so centred on the screen.
    setWindowTitle("Informazioni apparecchiature");
    auto* layout = new QVBoxLayout(this);
    // The title label, named for the form's translation.
    auto* titolo = new QLabel("Informazioni apparecchiature", this);
    titolo->setObjectName("LBINFORMAZIONIAPPARECCHIATURE");
    layout->addWidget(titolo);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    QLineEdit** campi[] = {&EDDATAMESSAINSERVIZIO, &EDDATAULTINTERVENTO, &EDDATAPENULTMANUTENZIONE,
                           &EDDATAULTMANUTENZIONE, &EDDATAULTVERIFICA};
    for (std::size_t i = 0; i < m_edits.size(); ++i) {
        auto* e = new QLineEdit(this);
        e->setObjectName(kDateAttrezzature[i].edit);
        *campi[i] = e;
        m_edits[i] = e;
    }
    // On screen: commissioning, last intervention, last verification, then the two maintenances.
    for (std::size_t i : {0u, 1u, 4u, 2u, 3u})
        form->addRow(kDateAttrezzature[i].didascalia, m_edits[i]);
    auto* bottoni = new QHBoxLayout;
    OKBTN = new QPushButton("Conferma", this);
    OKBTN->setObjectName("OKBTN");
    ANNULLABTN = new QPushButton("Annulla", this);
    ANNULLABTN->setObjectName("ANNULLABTN");
    bottoni->addWidget(OKBTN);
    bottoni->addWidget(ANNULLABTN);
    layout->addLayout(bottoni);
    connect(OKBTN, &QPushButton::clicked, this, &QDialog::accept);
    connect(ANNULLABTN, &QPushButton::clicked, this, &QDialog::reject);
}

void TFORM_INFORMAZIONI_APPARECCHIATURE::carica(const TDBTable& conf, const QDate& oggi)
{
    // A date never set reads invalid; the zero of the date type (30/12/1899) is what an
    // unset date other than the commissioning date shows.
    const QDate zero(1899, 12, 30);
    const QDateTime messa = conf.fieldByName("DATAMESSAINSERVIZIO").asDateTime();
    const bool maiImpostata = !messa.isValid() || messa.date() <= zero;
    for (std::size_t i = 0; i < m_edits.size(); ++i) {
        const QDateTime d = conf.fieldByName(kDateAttrezzature[i].colonna).asDateTime();
        m_edits[i]->setText(configurazione::testoData(maiImpostata ? oggi : (d.isValid() ? d.date() : zero)));
    }
}

bool TFORM_INFORMAZIONI_APPARECCHIATURE::salva(TDBTable& conf) const
{
    std::array<QDate, 5> date;
    for (std::size_t i = 0; i < m_edits.size(); ++i) {
        const std::optional<QDate> d = configurazione::dataDaTesto(m_edits[i]->text());
        if (!d)
            return false;
        date[i] = *d;
    }
    if (!conf.edit())
        return false;
    for (std::size_t i = 0; i < date.size(); ++i)
        conf.fieldByName(kDateAttrezzature[i].colonna).setAsDateTime(QDateTime(date[i], QTime(0, 0)));
    if (conf.post())
        return true;
    conf.cancel();
    return false;
}

bool TFORM_INFORMAZIONI_APPARECCHIATURE::FormCloseQuery()
{
    std::array<QString, 5> testi;
    for (std::size_t i = 0; i < m_edits.size(); ++i)
        testi[i] = m_edits[i]->text();
    const QStringList errori = configurazione::erroriDate(testi);
    for (const QString& e : errori)
        platform::showMessage(traduci ? traduci(e) : e, this);
    return errori.isEmpty();
}

void TFORM_INFORMAZIONI_APPARECCHIATURE::done(int r)
{
    if (r == QDialog::Accepted && !FormCloseQuery())
        return;
    QDialog::done(r);
}
