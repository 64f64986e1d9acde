#pragma once
// The common frame of the list forms (pending bookings, archive): "Conferma (F3)" and
// "Annulla (F4)", the digit keys "3" and "4" (unless the pedal-force device is the
// remote-control program), Enter and Esc for the same two buttons wherever the focus is,
// and the kind picture of a vehicle row.

#include "app/contestoform.h"

#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QPushButton>

class QAction;

class TFORMELENCO : public QDialog {
    Q_OBJECT
public:
    explicit TFORMELENCO(const TCONTESTOFORM& contesto, QWidget* parent = nullptr);

    QPushButton* OKBTN = nullptr;
    QPushButton* ANNULLABTN = nullptr;
    QAction* Action1 = nullptr;   // F3 / "3": OKBTN
    QAction* Action2 = nullptr;   // F4 / "4": ANNULLABTN

    // The picture of a kind code "M", "AC", "A" (none for any other).
    QIcon iconaTipo(const QString& tipo) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Drops the digit keys when the pedal-force device is the remote-control program.
    void impostaCifre();
    TCONTESTOFORM m_contesto;

private:
    mutable QHash<QString, QIcon> m_icone;
};
