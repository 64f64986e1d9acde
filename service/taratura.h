#pragma once
// The calculations of the calibration tools, apart from any window: the calibration
// points of a channel, the averaging and rounding of the live readings, the millivolts of
// a plate cell, the zero of a channel from several readings, the drift-plate ratio, the
// mode of the calibration form and the values of the live plate view.

#include "instruments/recordpiastre.h"

#include "engine/pstrfrenikvr.h"

#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <optional>

inline constexpr double kGravita = 9.81;

// ---- calibration points ----

// The points of one channel, slots 1..10 (index 0 unused): reference load P and reading V,
// kilograms. A slot with P <= 0 is empty and ends the list.
struct TPUNTITARATURA {
    static constexpr int kSlot = 10;
    std::array<double, kSlot + 1> P{};
    std::array<double, kSlot + 1> V{};
    void azzera() { P.fill(0); V.fill(0); }
};

enum class EsitoPunto { Inserito, Sostituito, Invariato };

// Inserts (P, V) keeping the points in ascending P; a P already held asks `conferma`
// (true replaces it, false changes nothing). A full channel gives up its largest point.
EsitoPunto inserisciPunto(TPUNTITARATURA& punti, double P, double V, const std::function<bool()>& conferma);
// The positive P of the slots in order, " | " between them; empty when slot 1 is empty.
QString elencoPunti(const TPUNTITARATURA& punti);

// The reference of a roller write: kilograms; the tray and dynamometer models K2369 and
// K2358 take a value typed in newton ("N") back to kilograms.
double riferimentoRulli(double valore, const QString& modello, bool newton);
// The value box of the tray or dynamometer: round(kg × multiplier); none when a box is
// empty or not a number.
std::optional<int> valoreVassoio(const QString& kg, const QString& moltiplicatore);
// The tray (K2369, K2358) or dynamometer (K3369) of a roller model: the caption of its
// box and the multiplier to kilograms at the cell; none for the other models.
struct TVASSOIO {
    QString etichetta, moltiplicatore;
};
std::optional<TVASSOIO> vassoioModello(const QString& modello);

// ---- live readings ----

// A mean over a fixed number of good readings; the sum restarts after each mean.
class TMEDIA {
public:
    explicit TMEDIA(int letture) : m_letture(letture) {}
    // The mean when this reading completes a group.
    std::optional<double> aggiungi(double valore);
    void riavvia() { m_somma = 0; m_conteggio = 0; }
    int conteggio() const { return m_conteggio; }

private:
    int m_letture;
    double m_somma = 0;
    int m_conteggio = 0;
};

inline constexpr int kLettureRulli = 15;
inline constexpr int kLetturePiattaforma = 5;

// A roller mean in kilograms as shown: below 6 kg (negatives included) 0.
int chiliRulliMostrati(double media);
// A platform mean in newton as shown: nearest multiple of 5 N.
int newtonPiattaformaMostrati(double media);
// Kilograms of a newton value, rounded.
int chiliDaNewton(double newton);

// Millivolts of a plate cell and of a board's total; a cell outside 500..3500 mV is marked.
double millivoltCella(int valore, int numeroBit);
double millivoltTotale(int valore, int numeroBit);
bool cellaFuoriScala(double millivolt);

// ---- zeroing ----

// The zero of a channel from its good readings: their rounded mean; the old zero when no
// reading succeeded.
class TZEROMEDIO {
public:
    void aggiungi(int valore) { m_somma += valore; ++m_buone; }
    int buone() const { return m_buone; }
    int zero(int vecchioZero) const;

private:
    long long m_somma = 0;
    int m_buone = 0;
};

// ---- drift plate ----

// The drift in millimetres of a difference (zero minus reading, mV): × the SX ratio when
// positive, × the DX ratio otherwise.
double derivaMillimetri(int differenzaMv, double rapportoSX, double rapportoDX);
// The ratio millimetres / millivolts from the typed millimetres; none with the message to
// show when the text is empty or not a whole number, or the difference is 0.
struct EsitoRapporto {
    std::optional<double> rapporto;
    QString messaggio;
};
EsitoRapporto rapportoDeriva(const QString& millimetri, int differenzaMv);
// A ratio as its box holds it, with ',' or '.' as the decimal separator; none when the
// box is empty or holds no number.
std::optional<double> rapportoDaTesto(const QString& testo);

// ---- the calibration form ----

enum class ModoTaratura { Rulli, SchedePiastre, Piattaforma };
ModoTaratura modoTaratura(int tipoPfr, int tipoScheda);
// Where a brake value refers to: "RULLO" when characters 4 and 5 of the model are "53" or
// "69" and the model is not a K3369, else "CELLA".
QString posizioneFreno(const QString& modello);
// The controller-board path (true) or the plate-board path (false); neither: none.
std::optional<bool> percorsoSchedaCentrale(int tipoScheda, int tipoPfr, const QString& tipoImpianto);
// The parameter set of the plant.
QString insiemeParametri(int tipoPfr, const QString& tipoImpianto);
// The calibration-table channel of a roller choice: four-item list index + 1; three-item
// list: 0 the weight channel, 1 and 2 the brakes 3 and 4.
int canaleRulli(int voce, bool quattroVoci, int canalePesoTOT);
// The names of the plates and of the platforms.
QString nomePiattaforma(int p, bool multiFila);
QString nomeZoom(int piastra, bool peso);

// ---- platform drawing ----

// Plates 1..6 of the platform: 1, 2, 5 the front row (left, right, centre), 3, 4, 6 the
// rear row; plate p shows its weight channel 2p-1 above its brake channel 2p.
struct TRETTANGOLO {
    int x = 0, y = 0, larghezza = 0, altezza = 0;
    bool operator==(const TRETTANGOLO&) const = default;
};
struct TDISEGNOPIATTAFORMA {
    int larghezza = 0;                        // of the drawing
    std::array<bool, 7> visibile{};           // plates 1..6
    std::array<TRETTANGOLO, 7> piastra{};     // plates 1..6, in the drawing
    std::array<TRETTANGOLO, 13> forma{};      // channels 1..12, in their plate
    std::array<TRETTANGOLO, 13> etichetta{};  // channels 1..12, in their plate
};
// A plate is a third of `larghezzaBase` wide; the drawing one third (plus 2) for fewer
// than four plates, two thirds plus 30 for four or five, three thirds plus 2 for six or
// more. The left and right plates are drawn with more than three plates, the centre ones
// with six. The two rows share the height left by the centre strip; each label lies
// inside its shape with a margin of 2.
TDISEGNOPIATTAFORMA disegnoPiattaforma(int numPiastre, int larghezzaBase, int altezza, int striscia);
// The colour of channel `canale` in the drawing: the selected channel of plate `piastra`
// in mode `modo` ("P" weight, else brake) green with white text, the others yellow with
// black text.
struct TCOLORE {
    const char* sfondo;
    const char* testo;
};
TCOLORE coloreCanale(int canale, int piastra, const QString& modo);

// ---- proportional resize of the service forms ----

// A resize in percent of the old size (h height, w width) and the font factor (new height
// / height when h < w, else new width / width); none when the size is unchanged or either
// change is 0: then nothing is adjusted.
struct TRIDIMENSIONA {
    double h = 0, w = 0, fattoreFont = 1;
};
std::optional<TRIDIMENSIONA> ridimensionamento(QSize vecchia, QSize nuova);
// The live plate view's font height in pixels: a static text takes 60 % of its new height
// when its old height was below its old width, else 30 % of its new width; a button 40 %
// of its new height, else 30 % of its new width.
int altezzaFontVista(bool pulsante, QSize vecchia, QSize nuova);
// The calibration form's static text: the control's height, lowered in steps of 5 % of it
// until `misura` (the caption's size at a pixel height) fits with 10 pixels to spare.
int altezzaFontEtichetta(QSize controllo, const std::function<QSize(int)>& misura);

// ---- live plate view ----

struct TVALORIVISTA {
    std::array<int, 13> canale{};   // 1..12, newton as shown
    int anteriorN = 0, anteriorKg = 0;
    int posteriorN = 0, posteriorKg = 0;
    int totaleN = 0, totaleKg = 0;
    int ped1 = 0, ped2 = 0;
};
// The controller-board channels (newton, 1..12) as the page shows them.
TVALORIVISTA valoriCanaliPiastre(const std::array<double, 13>& dati, bool debug, int numPiastre);
// The totals of four plate boards' weights (newton): kg × 10 on a truck bench (daN).
TVALORIVISTA totaliSchedePiastre(const std::array<int, 5>& pesi, bool autocarro);

// The plate library's live block as one plate sample: weight and brake of cells 1..4, the
// pedal values taken as signed 16-bit.
CellInfo_PstrFreniKvr campioneDaLettura(const LetturaCelle& lettura);
// One plate sample as the four-plate page shows it: plate k's weight on channel 2k-1 and
// brake on 2k, the pedals, and the axle and vehicle totals (kg = Round(sum / 9.81)).
TVALORIVISTA valoriCampione(const CellInfo_PstrFreniKvr& campione);
// What a notification of the plate library does to the live plate view: a live block is
// shown when the plates are read through the plate-board client; an error of the zeroing
// ends the reading; anything else is ignored.
enum class AzioneNotifica { Nessuna, Mostra, Ferma };
AzioneNotifica azioneNotifica(int codice, int tipoScheda);

// The four plates read through the plate-board client: each plate's last weight is kept
// for the totals while its board fails.
struct TPIASTRAMOSTRATA {
    QString peso, freno;   // newton; "-10000" for a plate whose request failed
};
class TVISTASCHEDEPIASTRE {
public:
    // Plate i (1..4) after its request: the reply's weight and brake (newton) when `ok`.
    TPIASTRAMOSTRATA aggiorna(int i, bool ok, int peso, int freno);
    TVALORIVISTA totali(bool autocarro) const { return totaliSchedePiastre(m_pesi, autocarro); }

private:
    std::array<int, 5> m_pesi{};
};

// A whole number shown "#0000": at least four digits after the sign.
QString testoQuattroCifre(int valore);
// Texts with the system's decimal separator and no thousands grouping: `decimali` digits
// after it ("#0.000" is 3), drift millimetres ("#0.0") and a ratio ("#0.0000").
QString testoDecimaliLocali(double valore, int decimali);
QString testoMillimetri(double mm);
QString testoRapporto(double rapporto);
