#pragma once
// The common frame of the list forms (pending bookings, archive): "Conferma (F3)" and
// "Annulla (F4)", the digit keys "3" and "4" (unless the pedal-force device is the
// remote-control program), Enter and Esc for the same two buttons wherever the focus is,
// the kind picture of a vehicle row, and the proportional growth of texts and rows when
// the form is resized.

#include "app/contestoform.h"

#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QPushButton>
#include <QSize>

class QAction;
class QTableWidget;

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

    // The proportional resize from the size the form had to the proposed one: nothing when
    // both are equal, or when the height or the width is unchanged; otherwise every label's
    // font and the table's font and row height grow by the factor of the side that grew
    // less (the layouts move and size the controls themselves). The form then has that size.
    void FormCanResize(int NewWidth, int NewHeight);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Drops the digit keys when the pedal-force device is the remote-control program.
    void impostaCifre();
    // Column 0 of `tabella` shows the kind picture of its row, stretched over the cell (or
    // inset by `rientro` as the archive draws it), never the kind's text.
    void disegnaTipo(QTableWidget* tabella, bool rientro);
    // The size the form's texts are laid out for before it is first shown.
    void dimensioneProgetto(QSize dimensione) { m_dimensione = dimensione; }
    TCONTESTOFORM m_contesto;

private:
    mutable QHash<QString, QIcon> m_icone;
    QSize m_dimensione;   // the size the texts were last scaled for
};
