#pragma once
// The limits dialog "Limiti": the pass limits that will apply to the vehicle as entered
// (minimum efficiencies, maximum imbalances, maximum control forces), read-only.

#include "app/contestoform.h"

#include <QDialog>
#include <QLineEdit>

class TLimiti : public QDialog {
    Q_OBJECT
public:
    explicit TLimiti(const TCONTESTOFORM& contesto, QWidget* parent = nullptr);

    QLineEdit *EDEFFSERVIZIO = nullptr, *EDEFFSOCCORSO = nullptr, *EDEFFASSEPOSTERIORE = nullptr;
    QLineEdit *EDEFFSTAZIONAMENTO = nullptr, *EDEFFSTAZIONAMENTOCOMBINATO = nullptr;
    QLineEdit *EDDISSIMETRIASERVIZIO = nullptr, *EDDISSIMETRIASOCCORSO = nullptr, *EDDISSIMETRIASTAZIONAMENTO = nullptr;
    QLineEdit *EDSOGLIAPEDALE = nullptr, *EDSOGLIALEVASERVIZIO = nullptr, *EDSOGLIALEVASTAZIONAMENTO = nullptr;

    // Fills the boxes.
    void mostra(const TESTILIMITI& testi);

protected:
    void showEvent(QShowEvent* event) override;

private:
    TCONTESTOFORM m_contesto;
};
