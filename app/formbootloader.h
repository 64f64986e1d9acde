#pragma once
// The firmware-update wizard of the controller board: instrument page, progress page
// (roller or plate bench), final page. The update itself is TBootloader's; the form shows
// its status texts and progress, and ESC stops the request in progress.

#include "instruments/bootloader.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class TconnectScheda;

// What the wizard takes from the configuration form and the main form.
struct ImpostazioniBootloader {
    QString porta;             // "\\.\COMn" or "COMn"
    quint32 baud = 115200;
    QString modello;           // configured model code
    QString numeroSerie;
    bool piastre = false;      // plate bench
    QString indirizzoScheda;   // INDIRIZZOMOTORI on roller benches, INDIRIZZOVUVIVED on plate benches
    QString cartella;          // the current folder: images under "update/", BOOTCOM logs
    TconnectScheda* linkPrincipale = nullptr;   // closed while the wizard runs
    std::function<QString(const QString&)> traduci;
    std::function<void(QWidget*)> traduciForm;   // the form in the configured language
};

class TformBootloader : public QDialog, private TBootloaderVista {
    Q_OBJECT
public:
    explicit TformBootloader(ImpostazioniBootloader imp, QWidget* parent = nullptr);
    ~TformBootloader() override;

    QLabel* intestazioneLbl = nullptr;   // "Aggiornamento firmware"
    QStackedWidget* pagine = nullptr;
    QWidget *pagina0 = nullptr, *pagina1 = nullptr, *pagina2 = nullptr, *pagina3 = nullptr;
    QLabel* marcaLbl = nullptr;
    QLabel* modelloLbl = nullptr;
    QLabel* numSerieLbl = nullptr;
    QLabel* firmwareLbl = nullptr;
    QLabel* impiantoLbl = nullptr;
    QLabel* stato1Lbl = nullptr;
    QLabel* stato2Lbl = nullptr;
    QProgressBar* totale1 = nullptr;
    QProgressBar* parziale1 = nullptr;
    QProgressBar* totale2 = nullptr;
    QProgressBar* parziale2 = nullptr;
    QComboBox* portaCombo = nullptr;
    QComboBox* baudCombo = nullptr;    // shown, not used by the update
    QLineEdit* indirizzoEdit = nullptr;   // shown, not used by the update
    QLineEdit* percorsoEdit = nullptr;
    QPushButton* sfogliaBtn = nullptr;
    QLabel* finaleLbl = nullptr;
    // The final page: the instrument as it answers after the update.
    QLabel* marca3Lbl = nullptr;
    QLabel* modello3Lbl = nullptr;
    QLabel* firmware3Lbl = nullptr;
    QLabel* numSerie3Lbl = nullptr;
    QPushButton* annullaBtn = nullptr;
    QPushButton* avantiBtn = nullptr;

    QString indirizzoScheda;
    QString percorsoFile;
    QString portaBoot;
    quint32 baudRateBoot = 0;
    TconnectScheda* cypress = nullptr;   // the form's own board client
    TBootloader boot;

    void FormActivate();
    void avantiBtnClick();
    void sfogliaBtnClick();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stato(const QString& testo) override;
    void progressoTotale(int percento) override;
    void progressoParziale(int parte) override;
    void aggiorna(bool paginaPiastre);
    QString T(const QString& t) const { return m_imp.traduci ? m_imp.traduci(t) : t; }

    ImpostazioniBootloader m_imp;
    bool m_attivato = false;
};
