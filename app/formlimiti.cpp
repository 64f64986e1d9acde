#include "app/formlimiti.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

TLimiti::TLimiti(const TCONTESTOFORM& contesto, QWidget* parent) : QDialog(parent), m_contesto(contesto)
{
    setObjectName("Limiti");
    setWindowTitle("Limiti");
    auto* v = new QVBoxLayout(this);
    auto gruppo = [&](const QString& titolo, std::initializer_list<std::pair<const char*, QLineEdit**>> righe) {
        auto* g = new QGroupBox(titolo, this);
        auto* f = new QFormLayout(g);
        for (const auto& [etichetta, box] : righe) {
            *box = new QLineEdit("-", g);
            (*box)->setReadOnly(true);
            (*box)->setFrame(false);
            f->addRow(etichetta, *box);
        }
        v->addWidget(g);
    };
    gruppo("Limiti efficienze", {{"Efficienza freno di SERVIZIO", &EDEFFSERVIZIO},
                                 {"Efficienza freno di SOCCORSO", &EDEFFSOCCORSO},
                                 {"Efficienza freno ASSE POSTERIORE", &EDEFFASSEPOSTERIORE},
                                 {"Efficienza freno di STAZIONAMENTO", &EDEFFSTAZIONAMENTO},
                                 {"Efficienza freno di STAZIONAMENTO COMBINATO", &EDEFFSTAZIONAMENTOCOMBINATO}});
    gruppo("Limiti dissimetrie", {{"Dissimetria freno di SERVIZIO", &EDDISSIMETRIASERVIZIO},
                                  {"Dissimetria freno di SOCCORSO", &EDDISSIMETRIASOCCORSO},
                                  {"Dissimetria freno di STAZIONAMENTO", &EDDISSIMETRIASTAZIONAMENTO}});
    gruppo("Limiti sforzo al comando", {{"Sforzo al PEDALE freno di servizio", &EDSOGLIAPEDALE},
                                        {"Sforzo sulla LEVA freno di servizio", &EDSOGLIALEVASERVIZIO},
                                        {"Sforzo LEVA freno di stazionamento", &EDSOGLIALEVASTAZIONAMENTO}});
    auto* ok = new QPushButton("OK", this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    v->addWidget(ok);
    setFixedSize(sizeHint());
}

void TLimiti::mostra(const TESTILIMITI& t)
{
    EDEFFSERVIZIO->setText(t.EFFSERVIZIO);
    EDEFFSOCCORSO->setText(t.EFFSOCCORSO);
    EDEFFASSEPOSTERIORE->setText(t.EFFASSEPOSTERIORE);
    EDEFFSTAZIONAMENTO->setText(t.EFFSTAZIONAMENTO);
    EDEFFSTAZIONAMENTOCOMBINATO->setText(t.EFFSTAZIONAMENTOCOMBINATO);
    EDDISSIMETRIASERVIZIO->setText(t.DISSIMETRIASERVIZIO);
    EDDISSIMETRIASOCCORSO->setText(t.DISSIMETRIASOCCORSO);
    EDDISSIMETRIASTAZIONAMENTO->setText(t.DISSIMETRIASTAZIONAMENTO);
    EDSOGLIAPEDALE->setText(t.SOGLIAPEDALE);
    EDSOGLIALEVASERVIZIO->setText(t.SOGLIALEVASERVIZIO);
    EDSOGLIALEVASTAZIONAMENTO->setText(t.SOGLIALEVASTAZIONAMENTO);
}

void TLimiti::showEvent(QShowEvent* event)
{
    if (m_contesto.traduciForm)
        m_contesto.traduciForm(this);
    QDialog::showEvent(event);
}
