#pragma once
// "Errori formali riscontrati": one row per formal-error line of a booking's check, and
// the details of the row clicked.

#include "app/contestoform.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

class TFORMERRORIFORMALI : public QDialog {
    Q_OBJECT
public:
    explicit TFORMERRORIFORMALI(const TCONTESTOFORM& contesto, QWidget* parent = nullptr);

    QString ELENCOERRORI;   // error lines separated by CR LF, fields by ";"

    QTableWidget* TABERRORI = nullptr;
    QLineEdit *EDFILEMISURA = nullptr, *EDSEZIONE = nullptr, *EDENTRY = nullptr, *EDVALORE = nullptr;
    QLineEdit* EDNUMRIGA = nullptr;
    QPlainTextEdit *MEMOERRORE = nullptr, *MEMOCAUSA = nullptr;
    QPushButton* OKBTN = nullptr;

    void FormShow();
    void TABERRORIClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TCONTESTOFORM m_contesto;
};
