#pragma once
// TSoccorso: the layout of the vehicle's secondary brake ("XX", "TT", "LL", "HH", "HT",
// "STAZIONAMENTO", "NESSUNO") and, for the per-axle layout "TT", the axles of its first
// circuit. "SET" stores both in the vehicle record and has the opening test recompute its
// efficiencies and redraw its final summary.

#include "vehicle/veicolo.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// What the dialog asks of the test form that opened it.
class TPROVACONRIEPILOGO {
public:
    virtual ~TPROVACONRIEPILOGO() = default;
    virtual void CALCOLO_EFFICIENZA() = 0;
    virtual void VISUALIZZA_RIEPILOGO_FINALE() = 0;
    virtual void VISUALIZZA_RIEPILOGO_FINALE_AUTOCARRO() = 0;
};

class TSoccorso : public QDialog {
    Q_OBJECT
public:
    TSoccorso(VEICOLO& veicolo, TPROVACONRIEPILOGO& prova, QWidget* owner = nullptr);

    QLabel* LbStaticText2 = nullptr;
    QComboBox* CBTIPOSOCCORSO = nullptr;
    QLabel* labelSchemaTT = nullptr;
    std::array<QCheckBox*, 8> FSASSE{};   // 1..7
    QPushButton* OKBTN = nullptr;
    QString tipoProvafreni;               // "RULLI" or "PIASTRE"
    // Translates the captions when the dialog is shown (the main window's service).
    std::function<void(QWidget*)> traduciFinestra;

    // Fills the list and the boxes; false when the vehicle has no secondary-brake layout to
    // choose (a motorcycle): the dialog then closes at once.
    bool FormShow();
    void CBTIPOSOCCORSOChange();
    void FSASSE1Click(QCheckBox* box);
    void OKBTNClick();
    // Shows the dialog modally, unless FormShow closes it at once.
    int esegui();

private:
    void mostraAssi(bool visibili);
    VEICOLO& m_veicolo;
    TPROVACONRIEPILOGO& m_prova;
    bool flagShowing = false;
};
