#pragma once
// "Veicoli in attesa": the bookings the inspection network placed in the input folders,
// one row per file with plate, booking number and make and model. Confirming a row loads
// the booking into the shared vehicle record and, in protocol 200, runs its formal check;
// a booking with findings shows them and the list stays open.

#include "app/formelenco.h"

#include <QLabel>
#include <QTableWidget>

class TFORMDIRVEICOLI : public TFORMELENCO {
    Q_OBJECT
public:
    explicit TFORMDIRVEICOLI(const TCONTESTOFORM& contesto, QWidget* parent = nullptr);
    // The size the list is laid out for: it opens over any screen at least this large.
    static constexpr QSize kProgetto{800, 600};

    // Published results, read by the creator after an accepted close.
    QString PROTOCOLLO;
    QString TIPOVEICOLO;
    QString FILEPRENOTAZIONE;   // the file of the chosen row

    QLabel* TITOLO = nullptr;   // "Veicoli in attesa"
    QTableWidget* TABACC = nullptr;
    QPushButton* AGGIORNABTN = nullptr;
    QAction* Action3 = nullptr;   // F1: AGGIORNABTN

    void FormShow();
    void Aggiorna_Veicoli();
    void OKBTNClick();
    const QList<RIGAPRENOTAZIONE>& righe() const { return m_righe; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int versione() const;
    QList<RIGAPRENOTAZIONE> m_righe;
};
