#pragma once
// The live plate view: connects to the plate electronics (controller board or the older
// plate boards), zeroes the cells and then shows, until closed, the weight and brake force
// of every plate with the axle and vehicle totals, on a four-, six- or ten-plate page.
// The values are computed by taratura.h; this form reads and shows them.

#include "service/ridimensionaform.h"
#include "service/taratura.h"

#include <QDialog>

#include <array>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
struct TPROGRAMMA;
class TSERVIZITARATURA;
class TCOMANDISCHEDEPIASTRE;

class TFORMCALIBRAZIONEPIASTRE : public QDialog {
    Q_OBJECT
public:
    TFORMCALIBRAZIONEPIASTRE(TPROGRAMMA& programma, TSERVIZITARATURA& servizi, QWidget* parent = nullptr);
    ~TFORMCALIBRAZIONEPIASTRE() override;

    // The reading loop runs while it holds; clearing it ends the loop and closes the form.
    bool AVVIACALIBRAZIONE = false;
    int RISP = 0;
    int VUVIVEDDAVISUALIZZARE = 1;
    // Rounds of the reading loop so far (what a benchmark counts).
    quint64 giri() const { return m_giri; }

    // Connection and reading loop until the form is closed; F1 repeats the connection in
    // place.
    void FormActivate();
    void done(int r) override;

    // ---- controls ----
    QStackedWidget* pagine = nullptr;
    // Plates 1..6 (front left, front right, rear left, rear right, front and rear centre):
    // the row's caption (LABPANTSX, ...); channels 1..12 (a plate's weight 2p - 1 and brake
    // 2p): value and raw value; the raw values' column heads.
    std::array<QLabel*, 7> didascaliePiastre{};
    std::array<QLabel*, 13> valore{}, grezzo{};
    std::array<QLabel*, 2> LABPPM{};
    // The totals, under the head of their newton column (LbStaticText32, "N" or "daN").
    QLabel *PESOANTKG = nullptr, *PESOANTN = nullptr, *PESOPOSKG = nullptr, *PESOPOSN = nullptr,
           *PESOTOTALEKG = nullptr, *PESOTOTALEN = nullptr, *LbStaticText32 = nullptr;
    QLabel *PEDLAB1 = nullptr, *PEDVAL1 = nullptr, *PEDLAB2 = nullptr, *PEDVAL2 = nullptr;
    std::array<QPushButton*, 11> P{};   // ten-plate selectors 1..10
    QLabel *LbStaticText35 = nullptr, *LbStaticText37 = nullptr, *EDVALOREPESOTOT = nullptr,
           *EDVALOREPESOTOTN = nullptr, *EDVALOREFRENO = nullptr, *EDVALOREFRENON = nullptr,
           *EDSFORZOCOMANDO = nullptr, *EDSFORZOCOMANDON = nullptr;
    QPushButton *ZEROSENSORI = nullptr, *VERIFICAPERIODICABTN = nullptr, *OKBTN = nullptr;
    // The periodic-verification panel: the four plates' weight and brake again (1..8).
    QWidget* PANELVERIFICAPERIODICA = nullptr;
    std::array<QLabel*, 9> valoreVerifica{};

protected:
    // The plate library's notifications: a live block is shown, an error of the zeroing
    // ends the reading and closes the view.
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Proportional re-layout: the texts follow their controls' new sizes.
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool connessione();
    void giroScheda();
    void giroDieciPiastre();
    void giroSchedePiastre();
    void mostra(const TVALORIVISTA& v);
    // The captions of the plates and the pedal meters after the connection's outcome RISP.
    void coloraDidascalie();
    void Visualizza_Valori(const CellInfo_PstrFreniKvr& campione);
    void ZEROSENSORIClick();
    // The zeroing pressed while a request waited, once no request waits.
    void zeroInSospeso();
    void segna(QWidget* w, bool rispose);
    void log(const QString& testo, bool sempre);
    // The closing's release of the controller board's line and the pedal meter's.
    void scollega();

    TPROGRAMMA& m_p;
    TSERVIZITARATURA& m_s;
    std::unique_ptr<TCOMANDISCHEDEPIASTRE> m_piastre;
    TVISTASCHEDEPIASTRE m_vista;
    std::array<bool, 11> m_rossa{};
    // Six plates with one board each: whether the board of plate 2..6 answered its version
    // request at the last connection step (none for the boards not asked).
    std::array<std::optional<bool>, 7> m_schedaPiastra{};
    // done() ran: the view is closing or closed.
    bool m_chiusa = false;
    bool m_pedaleRosso = false;
    bool m_riavvia = false;
    bool m_zeroRichiesto = false;   // F1 came while a request waited for its reply
    bool m_attivata = false;
    bool m_inCorso = false;
    QString m_ultimaRisposta;
    quint64 m_giri = 0;
    TCARATTERIFORM m_caratteri;   // the texts follow the window's size
};
