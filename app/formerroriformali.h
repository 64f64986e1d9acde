#pragma once
// "Errori formali riscontrati": one row per formal-error line of a booking's check, and
// the details of the row clicked. Its texts and rows grow with it as the list forms'; it
// closes with its "OK" button, or with Esc; the list forms' other keys (F3, F4, "3", "4",
// Enter) leave it open.

#include "app/formelenco.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

class TFORMERRORIFORMALI : public TFORMELENCO {
    Q_OBJECT
public:
    explicit TFORMERRORIFORMALI(const TCONTESTOFORM& contesto, QWidget* parent = nullptr);

    QString ELENCOERRORI;   // error lines separated by CR LF, fields by ";"

    QTableWidget* TABERRORI = nullptr;
    QLineEdit *EDFILEMISURA = nullptr, *EDSEZIONE = nullptr, *EDENTRY = nullptr, *EDVALORE = nullptr;
    QLineEdit* EDNUMRIGA = nullptr;
    QPlainTextEdit *MEMOERRORE = nullptr, *MEMOCAUSA = nullptr;
    // OKBTN ("OK") is the list form's; its cancel button is not shown (F4, "4" and Esc).

    void FormShow();
    void TABERRORIClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
