#pragma once
// The controls form: the panel of its mode, the message line, the values with their pass
// or fail look, the presence lamps, the R2 memo and the four function-key buttons. It
// shows what the controls tell it and forwards F2, F3, F4, Esc (and the keys 2, 3, 4);
// closing it stops the motors and ends the run.

#include "service/controlli.h"
#include "service/ridimensionaform.h"

#include <QDialog>
#include <QHash>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

class TFORMCONTROLLI : public QDialog, public TVISTACONTROLLI {
    Q_OBJECT
public:
    TFORMCONTROLLI(TPROGRAMMA& programma, TSERVIZIPROVA& servizi, TconnectScheda& scheda, int modo,
                   QWidget* parent = nullptr);
    ~TFORMCONTROLLI() override;

    TCONTROLLI& controlli() { return m_controlli; }
    TCONFIGCONTROLLI& config() { return m_controlli.config; }

    // Layout scaling: the common font scale of the captions (percent), once the window was
    // resized.
    int TEXTPERMIN = 0;
    bool resized = false;

    // TVISTACONTROLLI
    void messaggio(const QString& testo) override;
    void pulsanti(const QStringList& didascalie) override;
    void valore(const QString& nome, const QString& testo, Aspetto aspetto) override;
    void lampada(const QString& nome, bool verde) override;
    void rigaMemo(const QString& riga) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void reject() override;
    // The keys "2", "3", "4" act as F2, F3, F4 whichever control of the form has the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tasto(int n);
    QLabel* etichetta(const QString& nome, const QString& testo);
    QLabel* didascaliaScalata(const QString& testo, QWidget* controllo = nullptr, const QString& nome = {});
    void dimensionaPulsanti();
    void leggiScelte();

    TCONTROLLI m_controlli;
    QStackedWidget* m_pannelli = nullptr;
    QHash<QString, QLabel*> m_etichette;
    QList<QLabel*> m_messaggi;
    std::array<QPushButton*, 4> m_pulsanti{};
    QCheckBox* m_chkSX = nullptr;
    QCheckBox* m_chkDX = nullptr;
    QComboBox* m_tipoVerifica = nullptr;
    QComboBox* m_latoMotore = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    bool m_inEsecuzione = false;
    TCARATTERIFORM m_caratteri;   // the texts follow the window's size
};
