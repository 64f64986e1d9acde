#pragma once
// TFORMPROVAPIASTRE: the full-screen form of the plate test. It shows the run's prompts,
// keys, partial and final summaries and the plate photo (it is the run's view), binds the
// keys F1..F4 and their digits and Esc, and runs the test once after it is first shown.
// The title blinks while the boards wait for the vehicle to leave the plates.
//
// The step summary RIEPILOGO (graph, channel labels, values with their verdict colours) and
// the final summaries (the panels every test form shares) are laid out on a design of
// 1024 pixels' width and follow the size of the form.

#include "platetest/piattaformapiastre.h"
#include "platetest/provapiastre.h"
#include "provacomune/pannelliriepilogo.h"
#include "provacomune/soccorso.h"

#include <QDialog>
#include <QPointer>
#include <QSize>

#include <array>
#include <memory>

class QLabel;
class QFrame;
class QPushButton;
class QTimer;
class TFRAMECONFERMAMESSAGGIO;
class TGrafico;

class TFORMPROVAPIASTRE : public QDialog,
                          public TVISTAPROVAPIASTRE,
                          public TPANNELLIRIEPILOGOFINALE,
                          public TPROVACONRIEPILOGO {
public:
    // The size the form is designed for: it opens over its screen's free area, never
    // smaller than this (provacomune/aperturaform.h).
    static constexpr QSize kProgetto{1024, 720};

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
    // Timerblink fired: stopped, the title blinks once (the run's TimerblinkTimer), the
    // pending events are let through, and the timer runs again, whatever happened.
    void TimerblinkTimer();

    // ---- TPROVACONRIEPILOGO: the secondary-brake dialog recomputes and repaints ----
    void CALCOLO_EFFICIENZA() override;
    void VISUALIZZA_RIEPILOGO_FINALE() override;
    void VISUALIZZA_RIEPILOGO_FINALE_AUTOCARRO() override;

    // ---- TVISTAPROVAPIASTRE ----
    void mostraTesti(const QString& t1, const QString& t2, const QString& t3) override;
    void mostraPulsanti(const std::array<QString, 4>& didascalie) override;
    void nascondiPulsanti() override;
    void mostraTitolo(const QString& testo) override;
    void coloreTitolo(TCOLORETITOLO colore) override;
    void mostraPedometri(bool visibili) override;
    void valoriPedometri(int ped1, int ped2) override;
    int consenso_proseguire(const QString& msg1, const QString& msg2) override;
    void messaggio(const QString& testo) override;
    void richiestaChiusura() override;
    void mostraRiepilogoFinale(const TRIEPILOGOFINALE& riepilogo, const QString& cartellaDati) override;
    void mostraPiattaforma(bool visibile, int numPiastre, int canale = 0) override;
    void canalePiattaforma(int canale, bool ricevuto) override;
    void riepilogoInPrimoPiano() override;
    void riportaRiepilogoFinale() override;
    void nascondiTitolo() override;
    void nascondiAvvioProva() override;
    void nascondiMessaggioVelocita() override;
    void fineEsecuzione() override;
    // The form closes once the run is out of an aborted or failed test (or a close was
    // asked for). Qt has no idle notification: the check runs after the events pending when
    // the run returns from the test or asks for the close, the moments its state changes.
    void ApplicationEvents1Idle();
    void mostraRiepilogoPasso(const TRIEPILOGOPASSOPIASTRE& r, bool visibile) override;
    void nascondiRiepilogoFinale() override;
    void mostraVelocita(const QString& testo) override;
    void mostraFotoTarga(const QString& targa, const QString& riconosciuta, bool ok, const QString& foto) override;
    void nascondiFotoTarga() override;
    bool fotoTargaVisibile() const override;
    QString chiediNota(const QString& motivo, const QString& nota) override;
    void mostraGrafico(const TGRAFICOPIASTRE& copia, const TVISIBILITACANALI& visibili, const TSCALATEMPO& scala) override;
    void nascondiGrafico() override;
    void offriGrafico(bool offerto) override;
    void didascalieGrafico(const std::array<QString, 20>& testi) override;
    void vistaGrafico(bool attiva) override;
    void graficoSulleEtichette() override;
    bool salvaGrafico(const QString& file) override;
    void chiusuraAutomatica() override;
    void attesaPulsante(int pulsante, bool inCorso) override;

    // Widgets (names as the screen calls them).
    QLabel* TITOLO = nullptr;
    // The start panel: the three centre lines, the pedal gauges and the plate diagram.
    QFrame* AVVIOPROVA = nullptr;
    std::array<QLabel*, 3> TESTOCENTRALE{};
    QLabel* PEDSX = nullptr;
    QLabel* PEDDX = nullptr;
    QFrame* PIATTAFORMA = nullptr;
    // Its plate panels (PLPANTSX, PLPANTCX, PLPANTDX, PLPPOSSX, PLPPOSCX, PLPPOSDX) and the
    // shapes of channels 1..12 (odd: a plate's weight "P.k", even: its brake "F.k") with
    // their labels; index 0 unused.
    std::array<QFrame*, 6> pannelliPiattaforma{};
    std::array<QFrame*, 13> SHAPE_CANALE{};
    std::array<QLabel*, 13> LABEL_CANALE{};
    // The diagram's initial width, taken on its first layout and given back to every one.
    int dimorigpattiaforme = 0;
    // The step summary: the graph with its eight channel labels (PANTSX .. PPOSDX, the
    // channel in their property "Tag") and the values of the run.
    QFrame* RIEPILOGO = nullptr;
    TGrafico* Grafico1 = nullptr;
    std::array<QLabel*, 8> etichetteCanali{};
    QLabel* TITOLO_RIEPILOGO = nullptr;
    QLabel *LABVELOCITA = nullptr, *VELOCITA = nullptr;
    QLabel *LABEFFSERV = nullptr, *EFFSERV = nullptr;
    QLabel *LABDISSANT = nullptr, *DISSANT = nullptr;
    QLabel *LABEFFSOCC = nullptr, *EFFSOCC = nullptr;
    QLabel *LABDISSPOS = nullptr, *DISSPOS = nullptr;
    QLabel *LABELPED1 = nullptr, *PED1PARZIALE = nullptr, *LABELPED2 = nullptr, *PED2PARZIALE = nullptr;
    QFrame* panelForzeRuoteAutocarro = nullptr;
    QLabel *forzaFrenoSXAutocarro = nullptr, *forzaFrenoDXAutocarro = nullptr;
    // The reason of an invalid run or the out-of-limit lines, at the bottom of the panel.
    QLabel* MESSVELOCITA = nullptr;
    // The final summaries (the shared panels) with the graph icon and the photo button.
    QFrame* RIEPILOGOFINALE = nullptr;
    QPushButton* Image1 = nullptr;
    QPushButton* fotoButton = nullptr;
    // Shows the other parking axle's summary: "2" while axle 1 is shown, "1" while axle 2 is
    // (the parking panel's axle-number label).
    QLabel* LbStaticText23 = nullptr;
    // Opens the secondary-brake dialog from the final summary of a car or a truck.
    QLabel* lblImpostaFrenoSoccorso = nullptr;
    // Ends a finished test by itself (see the run's TimerchiudiTimer).
    QTimer* Timerchiudi = nullptr;
    // Blinks the title every 500 ms once started. Created stopped; nothing in the program
    // starts it (the boards' own wait for the vehicle to leave blinks the title,
    // AttesaDiscesa).
    QTimer* Timerblink = nullptr;
    QFrame* PANELIMMAGINETARGA = nullptr;
    QLabel* IMMAGINETARGA = nullptr;
    QLabel* TARGAINSERITA = nullptr;
    QLabel* TARGARICONOSCIUTA = nullptr;
    QFrame* PANELMESSAGGICONFERMA = nullptr;
    // The button bar of the four function keys.
    QFrame* PULSANTI = nullptr;
    std::array<QPushButton*, 4> PULSANTE{};

protected:
    // The plate library's notifications reach the run as posted events.
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Fonts follow the size of their labels.
    void resizeEvent(QResizeEvent* e) override;

private:
    // The yes/no box (siNo) or the OK box inside PANELMESSAGGICONFERMA; 0 when one is open.
    int confermaNelForm(const QString& msg1, const QString& msg2, bool siNo);
    void costruisciRiepilogo();
    void costruisciPiattaforma();
    // The plate panels and their shapes placed inside the diagram as it is laid out.
    void posizionaPiattaforma();
    TDISPOSIZIONEPIATTAFORMA m_piattaforma;
    void adattaFont();
    void dimensionaPulsanti();
    // The title line's height and its font: `percento` of the line's height, or as large as
    // fits when the text would not show whole at that size.
    void adattaTitolo(int percento = 100);
    // The summary panels laid out at the form's size, their fonts fitted to their labels.
    void scalaRiepiloghi();
    void adattaFontPannello(QWidget* pannello);
    // The values of the step summary stacked from the efficiency line down.
    void impilaValori();
    // The out-of-limit lines at the bottom of the step summary, as tall as their lines.
    void posizionaMessaggio();
    // The channel labels: the channel's colour, the text dark blue when shown, white when not.
    void coloraCanali();
    // The graph's scale for the curves shown and its size: every curve inside its area
    // (again whenever the graph changes size).
    void adattaScalaGrafico();
    std::unique_ptr<TGRAFICOPIASTRE> m_curve;
    TVISIBILITACANALI m_canali{};
    TSCALATEMPO m_scala;
    TSERVIZIPROVA& m_servizi;
    bool m_vistaGrafico = false;
    // Command values are coloured as forces off a truck bench.
    bool m_bancoAutocarro = false;
    std::unique_ptr<TPROVAPIASTRE> m_prova;
    QPointer<TFRAMECONFERMAMESSAGGIO> m_conferma;
    bool m_avviata = false;
    bool m_chiudi = false;
    bool m_chiusa = false;
};
