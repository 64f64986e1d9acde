#pragma once
// TFORMPROVAPIASTRE: the full-screen form of the plate test. It shows the run's prompts,
// keys, partial and final summaries and the plate photo (it is the run's view), binds the
// keys F1..F4 and their digits and Esc, and runs the test once after it is first shown.
// The title blinks while the boards wait for the vehicle to leave the plates.

#include "platetest/provapiastre.h"
#include "provacomune/soccorso.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <memory>

class QLabel;
class QFrame;
class QPushButton;
class QPlainTextEdit;
class QTimer;
class TFRAMECONFERMAMESSAGGIO;
class TGrafico;

class TFORMPROVAPIASTRE : public QDialog, public TVISTAPROVAPIASTRE, public TPROVACONRIEPILOGO {
public:
    TFORMPROVAPIASTRE(TPROGRAMMA& programma, TSERVIZIPROVA& servizi, QWidget* parent = nullptr);
    ~TFORMPROVAPIASTRE() override;

    TPROVAPIASTRE& prova() { return *m_prova; }
    bool PROVATERMINATA() const { return m_prova->PROVATERMINATA; }
    // Set by the opener before the form is shown.
    int ASSIMOTRICE = 0, GRUPPOASSI1 = 0, GRUPPOASSI2 = 0;

    // The test; once per form while it runs (a re-activation during a test is ignored).
    void FormActivate();
    // The in-form message box with its OK button only; 0 when one is already open.
    int Conferma_Messaggio(const QString& MSG1, const QString& MSG2);
    // The photo button of the final summary: the plate photo and "F4 - USCITA" alone.
    void fotoButtonClick();
    // The parking summary of a vehicle with two parking axles: axle 1 or axle 2.
    void LbStaticText23Click();
    // The secondary-brake layout of the final summary: the dialog sets it, and the
    // efficiencies and the summary follow.
    void lblImpostaFrenoSoccorsoClick();
    // Timerchiudi fired: the run decides whether the test ends by itself.
    void TimerchiudiTimer();

    // ---- TPROVACONRIEPILOGO: the secondary-brake dialog recomputes and repaints ----
    void CALCOLO_EFFICIENZA() override;
    void VISUALIZZA_RIEPILOGO_FINALE() override;
    void VISUALIZZA_RIEPILOGO_FINALE_AUTOCARRO() override;

    // ---- TVISTAPROVAPIASTRE ----
    void mostraTesti(const QString& t1, const QString& t2, const QString& t3) override;
    void mostraPulsanti(const std::array<QString, 4>& didascalie) override;
    void mostraTitolo(const QString& testo) override;
    void mostraPedometri(bool visibili) override;
    void valoriPedometri(int ped1, int ped2) override;
    int consenso_proseguire(const QString& msg1, const QString& msg2) override;
    void messaggio(const QString& testo) override;
    void richiestaChiusura() override;
    void mostraRiepilogoFinale(const TRIEPILOGOFINALE& riepilogo, const QString& cartellaDati) override;
    void mostraPiattaforma(bool visibile, int numPiastre) override;
    void canalePiattaforma(int canale, bool ricevuto) override;
    void mostraRiepilogoPasso(const TRIEPILOGOPASSOPIASTRE& r, bool visibile) override;
    void mostraFotoTarga(const QString& targa, const QString& riconosciuta, bool ok, const QString& foto) override;
    void nascondiFotoTarga() override;
    bool fotoTargaVisibile() const override;
    QString chiediNota(const QString& motivo, const QString& nota) override;
    void mostraGrafico(const TGRAFICOPIASTRE& copia, const TVISIBILITACANALI& visibili) override;
    void didascalieGrafico(const std::array<QString, 20>& testi) override;
    void vistaGrafico(bool attiva) override;
    bool salvaGrafico(const QString& file) override;
    void chiusuraAutomatica() override;
    void mostraVelocita(const QString& testo) override;

    // Widgets (names as the screen calls them).
    QLabel* TITOLO = nullptr;
    std::array<QLabel*, 3> TESTOCENTRALE{};
    QLabel* PEDSX = nullptr;
    QLabel* PEDDX = nullptr;
    QFrame* PIATTAFORMA = nullptr;
    QPlainTextEdit* RIEPILOGO = nullptr;
    QPlainTextEdit* RIEPILOGOFINALE = nullptr;
    QFrame* PANELIMMAGINETARGA = nullptr;
    QLabel* IMMAGINETARGA = nullptr;
    QLabel* TARGAINSERITA = nullptr;
    QLabel* TARGARICONOSCIUTA = nullptr;
    QFrame* PANELMESSAGGICONFERMA = nullptr;
    std::array<QPushButton*, 4> PULSANTE{};
    // The graph of the partial summary, its eight channel labels (PANTSX .. PPOSDX, the
    // channel in their property "Tag") and the graph icon of the final summary.
    TGrafico* Grafico1 = nullptr;
    std::array<QLabel*, 8> etichetteCanali{};
    QPushButton* Image1 = nullptr;
    QPushButton* fotoButton = nullptr;
    // Shows the other parking axle's summary: "2" while axle 1 is shown, "1" while axle 2 is.
    QLabel* LbStaticText23 = nullptr;
    // Opens the secondary-brake dialog from the final summary of a car or a truck.
    QLabel* lblImpostaFrenoSoccorso = nullptr;
    // The entry speed of the run (or of a replayed one).
    QLabel* VELOCITA = nullptr;
    // Ends a finished test by itself (see the run's TimerchiudiTimer).
    QTimer* Timerchiudi = nullptr;

protected:
    // The plate library's notifications reach the run as posted events.
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    // Fonts follow the size of their labels.
    void resizeEvent(QResizeEvent* e) override;

private:
    // The yes/no box (siNo) or the OK box inside PANELMESSAGGICONFERMA; 0 when one is open.
    int confermaNelForm(const QString& msg1, const QString& msg2, bool siNo);
    void mostraFinale();
    void adattaFont();
    TSERVIZIPROVA& m_servizi;
    TRIEPILOGOFINALE m_finale;
    bool m_panelStaz2 = false;
    std::unique_ptr<TPROVAPIASTRE> m_prova;
    QPointer<TFRAMECONFERMAMESSAGGIO> m_conferma;
    bool m_avviata = false;
    bool m_chiudi = false;
};
