/*
 * Builds a read-only dialog of eleven limits in three group boxes and fills it on request. The
 * constructor lays out captions and boxes, a caller passes the formatted texts to mostra, and
 * showing the dialog runs the form translation. Nothing is computed or read back here.
 */
#include "app/formlimiti.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

TLimiti::TLimiti(const TCONTESTOFORM& contesto, QWidget* parent) : QDialog(parent), m_contesto(contesto)
{
    setObjectName("Limiti");
    setWindowTitle("Limiti");
    // The lambda below adds its groups to this layout in call order, so the order of the three
    // calls is the order on screen.
    auto* v = new QVBoxLayout(this);
    // Every box and caption carries its name, so that the form translation finds it; each
    // caption is the label of its box.
    auto gruppo = [&](const char* nome, const QString& titolo,
                      std::initializer_list<std::tuple<const char*, const char*, QLineEdit**>> righe) {
        auto* g = new QGroupBox(titolo, this);
        g->setObjectName(nome);
        auto* f = new QFormLayout(g);
        // Each row carries the address of a member pointer. Writing through it stores the new box
        // in the member, which is how mostra reaches it later.
        for (const auto& [etichetta, nomeBox, box] : righe) {
            *box = new QLineEdit("-", g);
            (*box)->setObjectName(nomeBox);
            (*box)->setReadOnly(true);
            (*box)->setFrame(false);
            auto* l = new QLabel(etichetta, g);
            // The caption's name swaps the box's two-letter prefix for LB: "EDEFFSERVIZIO" loses
            // "ED" and becomes "LBEFFSERVIZIO". A box name must therefore start with exactly two
            // letters to drop.
            l->setObjectName(QStringLiteral("LB") + QString::fromLatin1(nomeBox).mid(2));
            l->setBuddy(*box);
            f->addRow(l, *box);
        }
        v->addWidget(g);
    };
    gruppo("GBEFFICIENZE", "Limiti efficienze",
           {{"Efficienza freno di SERVIZIO", "EDEFFSERVIZIO", &EDEFFSERVIZIO},
            {"Efficienza freno di SOCCORSO", "EDEFFSOCCORSO", &EDEFFSOCCORSO},
            {"Efficienza freno ASSE POSTERIORE", "EDEFFASSEPOSTERIORE", &EDEFFASSEPOSTERIORE},
            {"Efficienza freno di STAZIONAMENTO", "EDEFFSTAZIONAMENTO", &EDEFFSTAZIONAMENTO},
            {"Efficienza freno di STAZIONAMENTO COMBINATO", "EDEFFSTAZIONAMENTOCOMBINATO", &EDEFFSTAZIONAMENTOCOMBINATO}});
    gruppo("GBDISSIMETRIE", "Limiti dissimetrie",
           {{"Dissimetria freno di SERVIZIO", "EDDISSIMETRIASERVIZIO", &EDDISSIMETRIASERVIZIO},
            {"Dissimetria freno di SOCCORSO", "EDDISSIMETRIASOCCORSO", &EDDISSIMETRIASOCCORSO},
            {"Dissimetria freno di STAZIONAMENTO", "EDDISSIMETRIASTAZIONAMENTO", &EDDISSIMETRIASTAZIONAMENTO}});
    gruppo("GBSFORZI", "Limiti sforzo al comando",
           {{"Sforzo al PEDALE freno di servizio", "EDSOGLIAPEDALE", &EDSOGLIAPEDALE},
            {"Sforzo sulla LEVA freno di servizio", "EDSOGLIALEVASERVIZIO", &EDSOGLIALEVASERVIZIO},
            {"Sforzo LEVA freno di stazionamento", "EDSOGLIALEVASTAZIONAMENTO", &EDSOGLIALEVASTAZIONAMENTO}});
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OKBTN");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    v->addWidget(ok);
    // The size hint is taken here because all rows and the button are in the layout by now.
    setFixedSize(sizeHint());
}

// Overwrites every box, so no dash or value of an earlier call remains. The texts go in as they
// come, with any formatting already done by whoever filled the structure.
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
    // Translating before the base handler runs, and at each showing, gives the captions the
    // language in force at that moment. Without a translator the Italian texts stay.
    if (m_contesto.traduciForm)
        m_contesto.traduciForm(this);
    QDialog::showEvent(event);
}
