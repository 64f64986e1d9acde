#pragma once
// The roller diagnostics form "Calibrazione Provafreni": the menu page and the weight,
// brake, signals and slip-test pages, the status lines, the lamps and the motor panel.
// It shows what each reading cycle leaves and forwards its keys and buttons; the cycles
// run at the common pace while the form is open.

#include "service/diagnosirulli.h"
#include "service/ridimensionaform.h"

#include <QDialog>
#include <QHash>


class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

class TFORMDIAGNOSIRULLI : public QDialog {
    Q_OBJECT
public:
    TFORMDIAGNOSIRULLI(TPROGRAMMA& programma, TSERVIZIPROVA& servizi, TconnectScheda& scheda, QWidget* parent = nullptr);
    ~TFORMDIAGNOSIRULLI() override;

    TDIAGNOSIRULLI& diagnosi() { return m_diagnosi; }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void esegui();
    void aggiorna();
    // A caption and its field on a new row of the page, or (`accanto`) beside those of the
    // last row.
    QLabel* etichetta(QWidget* pagina, const QString& nome, const QString& didascalia, bool accanto = false);
    void riga(QWidget* pagina, const QString& didascalia, QWidget* campo, bool accanto = false);
    QPushButton* pulsante(QWidget* pagina, const QString& nome, const QString& testo, int tasto);
    void premuto(int tasto);
    void imposta(const QString& nome, const QString& testo);
    void lampada(const QString& nome, bool verde);

    TPROGRAMMA& m_programma;
    TSERVIZIPROVA& m_servizi;
    TDIAGNOSIRULLI m_diagnosi;
    QStackedWidget* m_pagine = nullptr;
    QHash<QString, QLabel*> m_etichette;
    QWidget* m_pannelloMotori = nullptr;
    QPushButton* m_start = nullptr;
    QCheckBox* m_doppiaVelocita = nullptr;
    QLabel* m_tastoDoppiaVelocita = nullptr;   // its key, "F11"
    QPushButton* m_prev = nullptr;
    QPushButton* m_next = nullptr;
    QList<QPushButton*> m_menu;
    QList<QPushButton*> m_lati;   // sinistraPesoBtn, destraPesoBtn, sinistraFrenoBtn, destraFrenoBtn
    QLabel* m_titoloPressione = nullptr;
    QProgressBar* m_pressioneSX = nullptr;
    QProgressBar* m_pressioneDX = nullptr;
    TCARATTERIFORM m_caratteri;   // the texts follow the window's size
    bool m_avviata = false;
    bool m_inCiclo = false;
};
