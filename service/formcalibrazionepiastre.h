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
    // The bench's pages: four plates (any count but six and ten), six plates, ten plates.
    QWidget *PANELCALIBRAZIONE = nullptr, *PANELCALIBRAZIONE6PIASTRE = nullptr, *panelcalibrazione10piastre = nullptr;
    // Four-plate page. Plates 1..4 (front left, front right, rear left, rear right): the
    // caption of the plate's weight (LABPANTSX, ...) and of its brake force (LABFANTSX, ...);
    // channels 1..8 (a plate's weight 2p - 1 and brake 2p): value and raw value.
    std::array<QLabel*, 5> didascaliePiastre{}, didascalieFreni{};
    std::array<QLabel*, 9> valore{}, grezzo{};
    // The raw values' column heads: weight and brake of the four-plate page, then of the
    // six-plate page.
    std::array<QLabel*, 4> LABPPM{};
    // The totals, under the head of their newton column (LbStaticText32, "N" or "daN").
    QLabel *PESOANTKG = nullptr, *PESOANTN = nullptr, *PESOPOSKG = nullptr, *PESOPOSN = nullptr,
           *PESOTOTALEKG = nullptr, *PESOTOTALEN = nullptr, *LbStaticText32 = nullptr;
    QLabel *PEDLAB1 = nullptr, *PEDVAL1 = nullptr, *PEDLAB2 = nullptr, *PEDVAL2 = nullptr;
    // Six-plate page. Plates 1..6 (as above, then front and rear centre): the plate's
    // caption (LABPANTSX6, ...); channels 1..12: value and raw value; the totals of the
    // three front plates, the three rear ones and all six, under their newton column's head;
    // the pedal meters under their caption PEDALOMETRI6.
    std::array<QLabel*, 7> didascaliePiastre6{};
    std::array<QLabel*, 13> valore6{}, grezzo6{};
    QLabel *PESOANTKG6 = nullptr, *PESOANTN6 = nullptr, *PESOPOSKG6 = nullptr, *PESOPOSN6 = nullptr,
           *PESOTOTALEKG6 = nullptr, *PESOTOTALEN6 = nullptr, *testaNewton6 = nullptr;
    QLabel *PEDALOMETRI6 = nullptr, *PEDVAL16 = nullptr, *PEDVAL26 = nullptr;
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
    // The page of the bench's plate count.
    QWidget* paginaBanco() const;
    // The axle and vehicle totals on the four-plate page, or on the six-plate page.
    void mostra(const TVALORIVISTA& v, bool seiPiastre = false);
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
