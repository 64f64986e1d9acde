#pragma once
// The wait form: a borderless box on top, with a turning indicator, shown while the
// update check works.

#include <QDialog>
#include <QLabel>
#include <QTimer>

class TFORMATTESA : public QDialog {
    Q_OBJECT
public:
    explicit TFORMATTESA(QWidget* parent = nullptr);
    ~TFORMATTESA() override;

    QLabel* Label1 = nullptr;     // "Verifica aggiornamento in corso..."
    QWidget* ATTESA = nullptr;    // circular progress indicator
    QTimer* Timer1 = nullptr;     // 1000 ms, always enabled

protected:
    void showEvent(QShowEvent* event) override;
};

extern TFORMATTESA* FORMATTESA;
