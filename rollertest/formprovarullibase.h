#pragma once
// TFORMPROVARULLIBASE: the full-screen form of the base edition's roller test. It shows the
// run's prompts, keys and live values (it is the run's view), binds the keys, and runs the
// test once after it is first shown. Esc and F5 reach it through an application-wide key
// filter while the form is open. The editions derive from it and make their own run.

#include "rollertest/provarullibase.h"
#include "provacomune/pannelliriepilogo.h"
#include "provacomune/soccorso.h"
#include "rollertest/quadranteforza.h"
#include "rollertest/vistaprovarulli.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QSize>
#include <QSizeF>

#include <array>
#include <memory>
#include <utility>
#include <vector>

class QChartView;
class QDial;
class QTabWidget;
class QFrame;
class QLabel;
class QProgressBar;
class QSlider;
class QPushButton;
class QTimer;
class TFRAMECONFERMAMESSAGGIO;
class TGrafico;
class TNUMDISPLAY;

// The final summary panels are the shared ones (TPANNELLIRIEPILOGOFINALE).
class TFORMPROVARULLIBASE : public QDialog,
                            public TVISTAPROVARULLI,
                            public TPROVACONRIEPILOGO,
                            public TPANNELLIRIEPILOGOFINALE {
    Q_OBJECT
public:
    TFORMPROVARULLIBASE(TPROGRAMMA& programma, TSERVIZIPROVA& servizi, QWidget* parent = nullptr);
    ~TFORMPROVARULLIBASE() override;

    // The size the form is built at, and the sheet its controls are drawn on; the form's
    // source says why the two differ.
    static constexpr QSize kProgetto{800, 600};
    static constexpr QSize kFoglio{1024, 720};

    // The run; made on first use by creaProva (the editions make theirs).
    TPROVARULLIBASE& prova();
    bool PROVATERMINATA() { return prova().PROVATERMINATA; }

    // ---- handlers ----
    void FormCreate();
    void FormShow();
    // The test. It stands in for the window's activation event (Qt's WindowActivate), and
    // is called once, after the form's first showing: the window system activates the form
    // again each time it becomes the active window, as when a dialog or message box over it
    // closes, and such an activation starts nothing. During the run it would nest a second
    // test inside the running one (two runs driving the motors and the board at once);
    // after a run stopped in its start-up it would start the test again behind the message
    // that waits for Esc; after a finished test it does nothing anyway. F1 on the final
    // summary runs the test again through eseguiDiNuovo.
    void FormActivate();
    void FormCanResize(int NewWidth, int NewHeight);
    void TimerchiudiTimer();
    void LabelFrenoSXChange();
    void LabelFrenoDXChange();
    void lblDissimetriaChange();
    void lblImpostaFrenoSoccorsoClick();
    // The photo button of the final summary: the plate photo panel in its place, with only
    // the exit key; F3 or F4 hide it again.
    void fotoButtonClick();
    void VISUALIZZA_TITOLO(const QString& MESSAGGIO);

    // ---- TPROVACONRIEPILOGO: the secondary-brake dialog recomputes and repaints the summary ----
    void CALCOLO_EFFICIENZA() override;
    void VISUALIZZA_RIEPILOGO_FINALE() override;
    void VISUALIZZA_RIEPILOGO_FINALE_AUTOCARRO() override;

    // ---- TVISTAPROVARULLI ----
    void mostraTesti(const QString& testo1, const QString& testo2, const QString& testo3) override;
    void mostraPulsanti(const std::array<QString, 4>& didascalie) override;
    void nascondiPulsanti() override;
    void mostraPannello(Pannello pannello, bool visibile) override;
    void mostraPannelloSenzaPortareAvanti(Pannello pannello) override;
    void mostraTitolo(const QString& testo) override { VISUALIZZA_TITOLO(testo); }
    void mostraPresenza(bool sx, bool dx) override;
    void coloraPresenza(bool sx, bool dx) override;
    void mostraControlliDestri(bool visibili) override;
    void mostraIconeSforzo(const TICONESFORZO& icone) override;
    void mostraControlliMisure(const TCONTROLLIMISURE& controlli) override;
    void impostaMassimoComando(int massimo) override;
    void valoriPressione(int sx, std::optional<int> dx) override;
    void azzeraLancetta() override;
    void mostraPedometri(bool visibili) override;
    void valoriPedometri(int ped1, int ped2) override;
    void impostaUnita(const QString& unita) override;
    void impostaFondoScala(int massimo) override;
    void azzeraIndicatori() override;
    void mostraSecondi(const QString& testo) override;
    void mostraAvviso(const QString& testo) override;
    void trasparenzaQuadrante() override;
    void AGGIORNA_BARRA_1(double x) override;
    void AGGIORNA_BARRA_2(double x) override;
    void azzeraSforzoComando() override;
    void AGGIORNA_LANCETTA(int divisore, double x) override;
    void AGGIORNA_INDICATORE(int divisore, double x) override;
    void valoreQuadrante(int divisore, double x) override;
    void mostraForzaSinistra(int divisore, double x) override;
    void testiForza(const QString& testo) override;
    int consenso_proseguire(const QString& msg1, const QString& msg2) override;
    bool inserimentoPeso(int limiteKg, int& kg) override;
    void messaggio(const QString& testo) override;
    void richiestaChiusura() override;
    void annullaChiusura() override;
    void primoPiano() override;
    void eseguiDiNuovo(const std::function<void()>& corsa) override;
    // ---- IVISTATASTI (the end-of-test keys) ----
    // F2 during a test: the run fills the step charts and shows or hides their panel.
    void graficiPasso() override { prova().graficiPassoF2(); }
    // The final chart view over the summary: opened by its button, each view key asks the
    // run for the charts of its axle, F4 closes it.
    void apriGraficoFinale() override;
    void vistaGraficoFinale(int vista) override;
    void chiudiGraficoFinale() override;
    bool immagineTargaVisibile() const override;
    void nascondiImmagineTarga() override;
    void mostraFotoTarga(const QString& inserita, const QString& riconosciuta, const QColor& fondo, const QColor& testo,
                         const QByteArray& foto) override;
    void nascondiTitolo() override;
    void abilitaTastoStampa(bool abilitato) override;
    QString chiediNota(const QString& motivo, const QString& nota) override;
    bool riepilogoSosDerVisibile() const override;
    void nascondiRiepilogoSosDer() override;
    void chiusuraAutomatica() override;
    void mostraDissimetria(const QString& testo, std::optional<bool> entroLimite) override;
    void sezioneQuadrante(double inizio, double fine) override;
    void mostraRiepilogoPasso(const TRIEPILOGOPASSO& riepilogo) override;
    void mostraRiepilogoFinale(const TRIEPILOGOFINALE& riepilogo, const QString& cartellaDati) override;
    void mostraBarraDeriva(int mm) override;
    void mostraValoreDeriva(const QString& testo) override;
    void mostraRiepilogoDeriva(const TRIEPILOGODERIVA& riepilogo) override;
    void mostraEusama(const TPANNELLOEUSAMA& pannello) override;
    void mostraGraficiSospensioni(const std::vector<int32_t>& sx, const std::vector<int32_t>& dx, int asse,
                                  int fattoreTempo) override;
    void mostraGraficoSospensioniRuota(const std::vector<int32_t>& traccia, int ruota, int fattoreTempo) override;
    void mostraRiepilogoSospensioni(const TRIEPILOGOSOSPENSIONI& riepilogo) override;
    void mostraGrafico(const TCURVEGRAFICO& grafico) override;
    void mostraPannelloGrafici(bool visibile, bool veicolo4wd) override;
    bool pannelloGraficiVisibile() const override;

    // ---- visual groups and controls ----
    QFrame* PanelTESTI = nullptr;
    QFrame* PANELTESTO3D = nullptr;
    QLabel* TESTOCENTRALE1 = nullptr;
    QLabel* TESTOCENTRALE2 = nullptr;
    QLabel* TESTOCENTRALE3 = nullptr;
    QLabel* TITOLO = nullptr;
    QFrame* ShapePresenzaSX = nullptr;
    QFrame* ShapePresenzaDX = nullptr;
    QProgressBar* PEDSX = nullptr;
    QProgressBar* PEDDX = nullptr;
    QFrame* PanelMISURE = nullptr;
    QLabel* LabelFrenoSX = nullptr;
    QLabel* LabelFrenoDX = nullptr;
    QProgressBar* PROGRESSFRENOSX = nullptr;
    QProgressBar* PROGRESSFRENODX = nullptr;
    QLabel* lblDissimetria = nullptr;
    TQUADRANTEFORZA* NewCompass = nullptr;   // value: the left force; section: left to right
    QDial* NewCompassAgo = nullptr;    // needle 0: the right force
    QLabel* lblUnita = nullptr;
    QLabel* sforzoComandoSX = nullptr;
    QLabel* sforzoComandoDX = nullptr;
    QProgressBar* SFORZOCOMANDO_BAR_SX = nullptr;
    QProgressBar* SFORZOCOMANDO_BAR_DX = nullptr;
    // The command icons over the command-force captions: hand lever, pedal and parking
    // lever of each side (pictures drawn by the form, scaled with their labels).
    QLabel *iconaSforzoLevaSX = nullptr, *iconaSforzoLevaDX = nullptr;
    QLabel *iconaSforzoPedaleSX = nullptr, *iconaSforzoPedaleDX = nullptr;
    QLabel *iconaSforzoLevaStazSX = nullptr, *iconaSforzoLevaStazDX = nullptr;
    QProgressBar* GAUGEPRESSIONESX = nullptr;
    QProgressBar* GAUGEPRESSIONEDX = nullptr;
    QLabel* labelSinistra = nullptr;
    QLabel* labelDestra = nullptr;
    QLabel* lblSecondi = nullptr;
    QLabel* Label4 = nullptr;
    QFrame* PanelOVALIZZAZIONE = nullptr;
    QFrame* panelDeriva = nullptr;
    TNUMDISPLAY* panelValoreDeriva = nullptr;
    QFrame* RIEPILOGO_FINALE_DERIVA = nullptr;
    QFrame* PanelGraficoSOS = nullptr;
    TGrafico* Grafico1 = nullptr;
    TGrafico* Grafico2 = nullptr;
    QFrame* RIEPILOGO_FINALE_SOS = nullptr;
    // Suspension and drift panels and summaries.
    QLabel* titoloProva = nullptr;
    QLabel* labelSuperiore = nullptr;
    QLabel* labelCentrale = nullptr;
    QSlider* derivaTrackBar = nullptr;
    QLabel* TitoloSuperiore = nullptr;
    QLabel* titoloLabelDerivaANT = nullptr;
    QLabel* labelDerivaFinaleANT = nullptr;
    QLabel* labelDirezioneANT = nullptr;
    QLabel* titoloLabelDerivaPOS = nullptr;
    QLabel* labelDerivaFinalePOS = nullptr;
    QLabel* labelDirezionePOS = nullptr;
    QLabel* valoreEUSAMASX = nullptr;
    QLabel* ValoreeusamaDX = nullptr;
    QLabel* labelSbilanciamento = nullptr;
    QLabel* valoreSbilanciamento = nullptr;
    QLabel* valoreAntSX = nullptr;
    QLabel* valoreAntDX = nullptr;
    QLabel* valorePosSX = nullptr;
    QLabel* valorePosDX = nullptr;
    QLabel* sbilanciamentoAnteriore = nullptr;
    QLabel* sbilanciamentoPosteriore = nullptr;
    QLabel* pesoRuotaAntSX = nullptr;
    QLabel* pesoRuotaAntDX = nullptr;
    QLabel* pesoRuotaPosSX = nullptr;
    QLabel* pesoRuotaPosDX = nullptr;
    QLabel* pesoTotaleVeicolo = nullptr;
    QFrame* RIEPILOGO = nullptr;
    // The partial summary of a step: caption label, then value label.
    QLabel *RIEPILOGO_EFFICIENZA = nullptr, *EFFICIENZA_SERV = nullptr;
    QLabel *RIEPILOGO_DISSIMMETRIA = nullptr, *DISSIMMETRIA_ASSE = nullptr;
    QLabel *RIEPILOGO_SOCCORSO = nullptr, *EFFICIENZA_SOCCORSO = nullptr;
    QLabel *RIEPILOGO_EFFICIENZA_STAZIONAMENTO = nullptr, *EFFICIENZA_STAZ = nullptr;
    QLabel *RIEPILOGO_EFFICIENZA_STAZIONAMENTO_COMB = nullptr, *EFFICIENZA_STAZ_COMB = nullptr;
    QLabel *RIEPILOGO_DISSIMMETRIA_STAZ = nullptr, *DISSIMMETRIA_STAZ = nullptr;
    QLabel *SFORZO1LABEL = nullptr, *SFORZO1 = nullptr, *SFORZO2LABEL = nullptr, *SFORZO2 = nullptr;
    QLabel *LB_OVALIZZAZIONE_SX = nullptr, *OVALIZZAZIONE_SX = nullptr;
    QLabel *LB_OVALIZZAZIONE_DX = nullptr, *OVALIZZAZIONE_DX = nullptr;
    QFrame* RIEPILOGOFINALE = nullptr;
    QLabel* lblImpostaFrenoSoccorso = nullptr;
    QLabel *sosLink = nullptr, *derLink = nullptr;
    // The plate photo of the test, on its final summary: shown when the webcam is enabled
    // or the network protocol is 200.
    QPushButton* fotoButton = nullptr;
    QFrame* PANELIMMAGINETARGA = nullptr;
    QLabel *IMMAGINETARGA = nullptr, *TARGAINSERITA = nullptr, *TARGARICONOSCIUTA = nullptr;
    QFrame* PANELMESSAGGICONFERMA = nullptr;
    // The step charts (F2 during a test): force/time (the right run's beside it on
    // four-wheel drive), imbalance, and force against command force; null until first shown.
    QFrame* panelGrafico = nullptr;
    QTabWidget* AdvPageControlAsseRiepilogo = nullptr;
    QWidget* AdvTabSheet3 = nullptr;
    QChartView* graficoFreno1 = nullptr;
    QChartView* graficofreno1_dx = nullptr;
    QChartView* graficoFreno2 = nullptr;
    QChartView* graficoFreno3 = nullptr;
    // The final charts, opened by the "Grafici" button of the final summary: force/time,
    // imbalance, and for four-wheel drive force against command force. The pages and
    // charts are null until the view is first opened.
    QPushButton* pulsanteGraficoFinale = nullptr;
    QFrame* panelGraficiFinale = nullptr;
    QTabWidget* AdvPageControlRiepilogoFinale = nullptr;
    QWidget* AdvTabSheet6 = nullptr;
    QChartView* graficoFrenoFinale1 = nullptr;
    QChartView* graficoFrenoFinale2 = nullptr;
    QChartView* graficoFrenoFinale3 = nullptr;
    QFrame* PULSANTI = nullptr;
    std::array<QPushButton*, 4> PULSANTE{};
    QTimer* Timerchiudi = nullptr;
    // The confirmation frame while it is shown.
    QPointer<TFRAMECONFERMAMESSAGGIO> frameConferma;

    // Colour thresholds of the force bars (no phase assigns them).
    int sogliaRossaGraficoSX = 0, sogliaRossaGraficoDX = 0, sogliaGiallaGraficoSX = 0, sogliaGiallaGraficoDX = 0;
    std::array<int, 31> TEXTPERMIN{};   // per shared scale (scalaComune), the smallest font scale
    bool resized = false;               // a layout pass has run

    // Runs of the test started by this form (one in normal use).
    int corseAvviate() const { return m_corse; }

protected:
    virtual std::unique_ptr<TPROVARULLIBASE> creaProva();
    // The force labels and bars turn grey for a vehicle with a declared mass.
    virtual bool forzaGrigiaConMassaDichiarata() const { return true; }
    void showEvent(QShowEvent* event) override;
    // The edition's part of the first showing.
    virtual void FormShowEdizione() {}
    // The suspension panel's value labels: the left wheel's (or the one wheel's, where the
    // edition shows a wheel at a time) and the right wheel's (none where it shows one).
    virtual QLabel* etichettaEusamaSinistra() const { return valoreEUSAMASX; }
    virtual QLabel* etichettaEusamaDestra() const { return ValoreeusamaDX; }
    // After a scaling pass each control of a pair is centred under the second (the force
    // bars under their labels, the dial under the imbalance, the side captions on their
    // bars, the command bars under their labels).
    virtual std::vector<std::pair<QWidget*, const QWidget*>> controlliCentrati() const;
    // The slot of TEXTPERMIN whose common font scale a static text of group `gruppo` shares
    // after a scaling pass; -1: it keeps the scale it fits at. Here each group 1..30 shares
    // one scale.
    virtual int scalaComune(int gruppo) const { return gruppo >= 1 && gruppo <= 30 ? gruppo : -1; }
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

    TPROGRAMMA& programma;
    TSERVIZIPROVA& servizi;

protected:
    // A centred static text drawn at `r` on the sheet; `gruppo` (1..30) is the group whose
    // captions share one font scale.
    static QLabel* etichetta(QWidget* padre, const char* nome, const QString& testo, QRect r, int gruppo = 0);
    // The design fonts: each static text's font fitted to its box as the layout pass fits
    // it, the texts that share a scale at the smallest of theirs. A constructor calls it once
    // its texts are built.
    void caratteriDiProgetto();
    // Every static text inside `dentro` (itself included) whose text is wider or taller than
    // its box takes the largest font, up to the one the layout gave it, at which it shows
    // whole.
    void adattaTesti(QWidget* dentro);

private:
    void costruisci();
    // The partial and final summary panels (their captions are translated with the form).
    void costruisciRiepiloghi();
    // The partial summary's captions in one font, the largest up to their design size at
    // which each of them fits its label.
    void adattaDidascalieRiepilogo();
    void costruisciSospensioniDeriva();
    QFrame* gruppo(const char* nome);
    // A label whose font the layout fits: made as a static text, not a picture's, not one
    // that wraps its words, not the confirmation frame's (it lays itself out).
    bool testoStatico(const QLabel* l) const;
    // Fits the font of a static text to its box: the largest scale of its height, in steps
    // of 2 %, at which its caption fits with 15 pixels to spare both ways. The scale.
    int adattaCarattere(QLabel* l);
    // Each static text of a shared scale whose smallest, `minimi`, was found takes it.
    void applicaScaleComuni(const std::array<int, 31>& minimi);
    void coloraForza(QLabel* label, QProgressBar* barra, int rossa, int gialla);
    void chiudiSeRichiesto();
    // The step charts and their pages, made once, when the panel or a chart is first shown.
    void creaGraficiPasso();
    void creaGraficiFinali();
    void eseguiProva(const std::function<void()>& corsa);

    std::unique_ptr<TPROVARULLIBASE> m_prova;
    std::array<QFrame*, 10> m_pannelli{};
    QSize m_dimensione = kProgetto;
    // From the sheet to the form's size: the design's, then as the layout passes scaled it.
    QSizeF m_fattoreFoglio{double(kProgetto.width()) / kFoglio.width(), double(kProgetto.height()) / kFoglio.height()};
    bool m_mostrata = false;
    bool m_inCorso = false;
    bool m_chiusuraRichiesta = false;
    bool m_stampaAbilitata = true;   // the print key as it was before a report
    int m_corse = 0;
    const QKeyEvent* m_ultimoTasto = nullptr;
    ulong m_ultimoTempoTasto = 0;
    int m_ultimoCodice = 0;
};
