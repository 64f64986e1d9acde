#pragma once
// "Responsabili Tecnici": the list of technicians of the inspection centre, from which the
// entry form's operator is chosen. Adds a name (once, exact match) and deletes the row
// under the cursor.

#include "app/contestoform.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

class TFORMRESPONSABILETECNICO : public QDialog {
    Q_OBJECT
public:
    explicit TFORMRESPONSABILETECNICO(const TCONTESTOFORM& contesto, QWidget* parent = nullptr);

    QTableWidget* DBGrid1 = nullptr;   // column TECNICO, "Nome Tecnico"
    QLineEdit* edresponsabiletecnico = nullptr;
    QPushButton* W7SpeedButton2 = nullptr;   // Aggiungi
    QPushButton* W7SpeedButton1 = nullptr;   // Elimina
    QPushButton* BTNDATIVEICOLO = nullptr;   // Chiudi

    void W7SpeedButton2Click();
    void W7SpeedButton1Click();
    void BTNDATIVEICOLOClick() { accept(); }
    // The grid from the table, in table order.
    void aggiorna();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TDBTable* tabella() const;
    TCONTESTOFORM m_contesto;
    QList<int> m_id;   // ID of each grid row
};
