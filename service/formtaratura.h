#pragma once
// The calibration form: calibration and verification of the bench's cells in one of three
// modes — roller bench, older plate boards, plate platform — with the live readings, the
// zeroings, the calibration points, the drift plate and the plate-board service commands.
// A thin view: the calculations and board operations are in taratura.h,
// operazionitaratura.h and comandischedepiastre.h.

#include "service/ridimensionaform.h"
#include "service/taratura.h"

#include <QDialog>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QComboBox;
class QStackedWidget;
class QWidget;
struct TPROGRAMMA;
class TSERVIZITARATURA;
class TCADENZA;
class TCOMANDISCHEDEPIASTRE;
class TTABELLATARATURA;
struct TBANCORULLI;
struct TESITO;

class TFORMTARATURAPIASTRE : public QDialog {
    Q_OBJECT
public:
    TFORMTARATURAPIASTRE(TPROGRAMMA& programma, TSERVIZITARATURA& servizi, QWidget* parent = nullptr);
    ~TFORMTARATURAPIASTRE() override;

    bool tecnicoAbilitatoOrvane = false;
    ModoTaratura modo() const { return m_modo; }
    QString posizioneCalibraFreno, visualizzazionePosCalibraFreno;
    std::array<bool, 5> vuvivedattiva{};
    bool INIZIOLETTURA = false;
    bool LETTURAPESO = false;
    bool cicloContinuo = false;

    // Activation: layout of the mode, connection, start-up zeroing or plate survey.
    void FormActivate();
    void done(int r) override;

    // ---- controls (public for the keys and the tests) ----
    QLabel* Label1 = nullptr;
    // Below the panels: "Zero Sensori [F3]" (roller and plate-board modes) and "Chiudi [F12]".
    QPushButton *ZEROSENSORI = nullptr, *esciBtn = nullptr;
    // The zoom panel: one value large, weight or brake (F5, F6).
    QWidget* PanelZoom = nullptr;
    QLabel *titoloZoom = nullptr, *zoomChili = nullptr, *zoomNewton = nullptr, *zoomMillivolt = nullptr;
    QPushButton *zoomRulli = nullptr, *zoomPesoPiastreButton = nullptr, *zoomFrenoPiastreButton = nullptr;
    bool zoomPesoPiastre = true;
    QStackedWidget* pannelli = nullptr;
    // roller
    QWidget* panelTaraturaRulli = nullptr;
    QComboBox* radioGroupCanaliRulli = nullptr;
    QComboBox* rgUnitaMisura = nullptr;
    QPushButton *taraCanaleBtn = nullptr, *scriviPesoRulliBtn = nullptr, *zeroPesoRulliBtn = nullptr;
    QPushButton *visualizzaPuntiTaraturaRulliBtn = nullptr, *cancellaPuntiTaraturaRulliBtn = nullptr;
    QPushButton *letturaCanaleRulliBtn = nullptr, *btnDeriva = nullptr, *posizioneBtn = nullptr;
    QPushButton* cambioPosizioneBtn = nullptr;
    QLabel* labelPosizioneLettura = nullptr;
    QLineEdit* valorePesoScrittoRulli = nullptr;
    // The tray or dynamometer: kilograms on it times the multiplier give the written value.
    QLabel *Label11 = nullptr, *lbvassoio = nullptr;
    QLineEdit *edkgvassoio = nullptr, *edmoltiplicatore = nullptr;
    QLabel *lblPesoKg = nullptr, *lblPesoN = nullptr, *lblTensione = nullptr, *lblValoreAllaCellaKg = nullptr,
           *lblValoreAllaCellaN = nullptr, *labelMoltiplicatore = nullptr;
    // The unit of the value to write: roller ("Kg", "N") and platform.
    QLabel *labelUM = nullptr, *labelUnita = nullptr;
    // drift
    QWidget* panelDeriva = nullptr;
    QLabel *mVZero = nullptr, *tensioneDeriva = nullptr, *diffTensioneDeriva = nullptr, *mmDeriva = nullptr;
    QLineEdit *edMMCalibSX = nullptr, *edMMCalibDX = nullptr, *rapportoVoltMM = nullptr, *rapportoVoltMM2 = nullptr;
    QPushButton *startDeriva = nullptr, *zeroDeriva = nullptr, *setRapportoSX = nullptr, *setRapportoDX = nullptr;
    // plate boards
    std::array<QLabel*, 5> VUVIVED{};
    std::array<QLabel*, 5> DIVISIONE{}, FLAGDIVISO10{}, filtroconvertitore{};
    QSpinBox* EDINDVUVIVED = nullptr;
    QLineEdit *EDSCRIVIPESO = nullptr, *EDSCRIVIFRENO = nullptr, *EDVECCHIOIND = nullptr, *EDNUOVOIND = nullptr;
    QPushButton *BTNTARAVUVIVED = nullptr, *BTNZEROPESO = nullptr, *BTNZEROFRENO = nullptr, *BTNSCRIVIPESO = nullptr,
                *BTNSCRIVIFRENO = nullptr, *BTNINVIAINDIRIZZO = nullptr, *LbButton1 = nullptr, *LbButton2 = nullptr,
                *puntiTaraPesoBtn = nullptr, *puntiTaraFrenoBtn = nullptr, *cancellaPuntiPeso = nullptr,
                *cancellaPuntiFreno = nullptr;
    QLabel *EDPESO = nullptr, *EDFRENO = nullptr, *EDPESON = nullptr, *EDFRENON = nullptr;
    // platform (TARATURAPIASTREXARN)
    QWidget* TARATURAPIASTREXARN = nullptr;
    QSpinBox* INDIRIZZOPIATTAFORMA = nullptr;
    QComboBox* radioGroupUnitaMisura = nullptr;
    QPushButton *modalitaPesoBtn = nullptr, *modalitaFrenoBtn = nullptr, *AVVIOSTOPMISURA = nullptr,
                *calibraPiattaforma = nullptr, *scriviBtn = nullptr, *visualizzaPuntiBtn = nullptr,
                *cancellaPuntiBtn = nullptr, *AzzeramentoVuvivedBtn = nullptr, *dettaglioBtn = nullptr;
    QLineEdit* valoreCalibrazione = nullptr;
    QLabel *descrizionePiattaforma = nullptr, *VALORECHILI = nullptr, *VALORENEWTON = nullptr, *VALOREMILLIVOLT = nullptr;
    // The platform drawing: plates 1..6 (PLPANTSX, PLPANTDX, PLPPOSSX, PLPPOSDX, PLPANTCX,
    // PLPPOSCX), each with the shapes and labels of its weight and brake channels.
    QWidget* PIATTAFORMA = nullptr;
    std::array<QWidget*, 7> pannelloPiastra{};
    std::array<QFrame*, 13> SHAPE_CANALE{};
    std::array<QLabel*, 13> LABEL_CANALE{};
    // detail view: a page of its own in place of the platform panel, titled by the plate
    // (labelTitoloVuvived, editIndirizzoVuvived); the cells front left, front right, rear
    // left, rear right, the one brake cell (panelFreno) and the total under labelPesoMedia.
    QWidget* panelDettaglio = nullptr;
    QLabel *labelTitoloVuvived = nullptr, *labelPesoMedia = nullptr;
    QLineEdit* editIndirizzoVuvived = nullptr;
    std::array<QLabel*, 6> voltDettaglio{}, pesoDettaglio{};
    QWidget* panelFreno = nullptr;
    QWidget* panelPesoFrenoSwitch = nullptr;
    QString modalitaMisuraDettaglio = QStringLiteral("P");
    QLineEdit *indirizzoAttualeEdit = nullptr, *newAddressEdit = nullptr;
    QPushButton *startBtnDettaglio = nullptr, *zeroBtnDettaglio = nullptr, *impostaIndirizzoBtn = nullptr,
                *pesoBtnSwitch = nullptr, *frenoBtnSwitch = nullptr, *indietroBtn = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Proportional re-layout: the texts follow their controls' new sizes.
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString T(const QString& s) const;
    void messaggio(const QString& testo);
    bool chiedi(const QString& testo, const QString& titolo = {});
    int periodo() const;
    TBANCORULLI banco() const;
    void fermaLetture();

    void costruisciRulli(QWidget* p);
    void costruisciSchedePiastre(QWidget* p);
    void costruisciPiattaforma(QWidget* p);
    // The activation's work: the panel of the mode, the connection, the start-up zeroing.
    void avvio();
    void connettiSchedaCentrale();
    void connettiSchedePiastre();
    // A channel's reset before its calibration: asks, loads the model's defaults, enables
    // the controls and clears the channel's points.
    void resetCanale(const QString& domanda, std::initializer_list<QWidget*> abilita, int ch);
    // Writes a calibration point of the load typed in `casellaValore` through `scrivi`; a
    // running reading is stopped first through its START/STOP button `avvioStop`.
    void scriviPunto(const QLineEdit* casellaValore, QPushButton* avvioStop,
                     const std::function<TESITO(int, const std::function<bool()>&)>& scrivi);
    // Ends a running reading through its START/STOP button's own work (the roller reading's
    // or the platform's), so that the button reads "START [F4]" again.
    void fermaLetturaCon(QPushButton* avvioStop);
    // The work of a press that asks the controller board: now, or once the request that
    // waits for its reply has returned; then the work asked for meanwhile.
    void sullaScheda(const std::function<void()>& lavoro);
    // A request of the controller board or of the plate boards waits for its reply.
    bool richiestaInCorso() const;
    void lavoriInSospeso();
    // A reading's loop (operazionitaratura.h) that does the work asked for meanwhile after
    // each round and at its end.
    void ciclo(TCADENZA& cadenza, const std::function<bool()>& continua, const std::function<void()>& giro);

    // roller
    void radioGroupCanaliRulliClick();
    void edkgvassoioChange();
    void taraCanaleBtnClick();
    void scriviPesoRulliBtnClick();
    void visualizzaPunti(int ch, const QString& nessuno);
    void cancellaPunti(int ch, const QString& domanda, const QString& fatto);
    void letturaCanaleRulliBtnClick();
    void ZEROSENSORIClick();
    void zeroPesoRulliBtnClick();
    void posizioneBtnClick();
    void zoomMisura(bool peso);
    void btnDerivaClick();
    void zeroDerivaClick();
    void startDerivaClick();
    void setRapporto(bool sx);
    // plate boards
    void rileva();
    void BTNTARAVUVIVEDClick();
    void LbButton1Click();
    // platform
    int canalePiattaformaScelto() const;
    void disponiPiattaforma();
    void AZZERA_PIATTAFORMA();
    void AGGIORNA_PIATTAFORMA();
    void coloraCanale(int canale, const TCOLORE& colore);
    void INDIRIZZOPIATTAFORMAChange();
    void calibraPiattaformaClick();
    void scriviBtnClick();
    void AVVIOSTOPMISURAClick();
    void AzzeramentoVuvivedBtnClick();
    void dettaglioBtnClick();
    void indietroBtnClick();
    // The detail view's weight ("P") or brake ("F") cells: the chosen switch green.
    void modoDettaglio(const QString& modo);
    void coloraSwitchDettaglio(bool peso);
    void startBtnDettaglioClick();
    void zeroBtnDettaglioClick();
    void impostaIndirizzoBtnClick();

    TPROGRAMMA& m_p;
    TSERVIZITARATURA& m_s;
    ModoTaratura m_modo;
    TCARATTERIFORM m_caratteri;   // the texts follow the window's size
    bool m_attivata = false;
    bool m_avvioInCorso = false;   // shown, its activation (board requests, zeroing) not over yet
    bool m_rilevata = false;   // the survey at activation ran ("Aggiorna" keeps the points buttons)
    int canaleRulli = 1;
    int m_canaleLettura = 0;   // the channel the running roller reading reads
    bool m_nuovaMedia = false;   // the running roller reading starts a new mean (a new zero)
    QString nomeCanale, tipoCanale = QStringLiteral("P"), modalitaMisura = QStringLiteral("P");
    bool m_quattroVoci = false;
    bool letturaContinuaDettaglio = false, letturaContinuaDeriva = false;
    bool schedaCelleSingole = false;
    int valoreZeroDeriva = 0, valoreDerivaMilliVolt = 0;
    std::array<int, 13> vettoreZeri{};
    std::vector<std::function<void()>> m_sospesi;   // presses waiting for a request to return
    bool m_chiusa = false;
    std::unique_ptr<TCOMANDISCHEDEPIASTRE> m_piastre;
    std::unique_ptr<TTABELLATARATURA> m_tabella;
};
