#pragma once
// TFORMINSERIMENTOPESO: the manual axle mass of a truck bench, typed in kilograms. OK is
// accepted only with a whole number from 1 to the limit given (the largest mass the
// results can hold); otherwise the dialog stays open with a message and nothing is stored.

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class TFORMINSERIMENTOPESO : public QDialog {
    Q_OBJECT
public:
    // limiteKg: the largest mass taken.
    explicit TFORMINSERIMENTOPESO(int limiteKg, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* EDITPESO = nullptr;
    QPushButton* OKBUTTON = nullptr;
    QPushButton* ANNULLABUTTON = nullptr;
    // The program's translation of its message; none: shown as written.
    std::function<QString(const QString&)> traduci;

    // The mass typed when the dialog closed with OK.
    int pesoKg() const { return m_peso; }
    // Checks the text of EDITPESO: the mass, or 0 when it is not a whole number in 1..limite.
    static int valida(const QString& testo, int limiteKg);
    void OKBUTTONClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_limite;
    int m_peso = 0;
};
