#pragma once
// The calculations of the calibration tools, apart from any window: the calibration
// points of a channel, the averaging and rounding of the live readings, the millivolts of
// a plate cell, the zero of a channel from several readings, the drift-plate ratio, the
// mode of the calibration form and the values of the live plate view.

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
double riferimentoRulli(int valore, const QString& modello, bool newton);
// The value box of the tray or dynamometer: round(kg × multiplier); none when a box is
// empty or not a number.
std::optional<int> valoreVassoio(const QString& kg, const QString& moltiplicatore);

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

// ---- live plate view ----

struct TVALORIVISTA {
    std::array<int, 13> canale{};   // 1..12, newton as shown
    int anteriorN = 0, anteriorKg = 0;
    int posteriorN = 0, posteriorKg = 0;
    int totaleN = 0, totaleKg = 0;
};
// The controller-board channels (newton, 1..12) as the page shows them.
TVALORIVISTA valoriCanaliPiastre(const std::array<double, 13>& dati, bool debug, int numPiastre);
// The totals of four plate boards' weights (newton): kg × 10 on a truck bench (daN).
TVALORIVISTA totaliSchedePiastre(const std::array<int, 5>& pesi, bool autocarro);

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

// Texts with the system's decimal separator: drift millimetres ("#0.0") and a ratio
// ("#0.0000").
QString testoMillimetri(double mm);
QString testoRapporto(double rapporto);
