#pragma once
// TconnectScheda: the client of the controller boards' shared serial line. It owns the
// port, sends request frames, waits on the program clock (the user interface keeps
// running and a stop set from a key press ends every wait at once), reassembles and
// decodes the replies through schedacodec, and keeps the working set of the board
// operations. One shared instance lives in the start form; the bootloader form makes
// its own.

#include "instruments/schedacodec.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace platform {
class SerialPort;
}

// Reports an index outside a DArray (logged once per place in the program's output).
void indiceFuoriIntervallo(int i, int lo, int hi);

// A fixed array indexed Lo..Hi, as the board's channel tables are numbered. Indices often
// come from the configuration (channel maps, board numbers), so every access is checked,
// in release builds too: an index outside Lo..Hi is reported and reads a default value,
// and a write through it lands in a scratch element, never in a neighbour's memory.
template <typename T, int Lo, int Hi>
struct DArray {
    static_assert(Hi >= Lo);
    static constexpr int low = Lo;
    static constexpr int high = Hi;
    static constexpr int count = Hi - Lo + 1;

    std::array<T, count> a{};

    static constexpr bool contains(int i) { return i >= Lo && i <= Hi; }
    T& operator[](int i)
    {
        if (!contains(i)) [[unlikely]] {
            indiceFuoriIntervallo(i, Lo, Hi);
            m_scarto = T{};
            return m_scarto;
        }
        return a[static_cast<std::size_t>(i - Lo)];
    }
    const T& operator[](int i) const
    {
        if (!contains(i)) [[unlikely]] {
            indiceFuoriIntervallo(i, Lo, Hi);
            static const T vuoto{};
            return vuoto;
        }
        return a[static_cast<std::size_t>(i - Lo)];
    }
    void fill(const T& v) { a.fill(v); }
    T* data() { return a.data(); }
    const T* data() const { return a.data(); }

private:
    T m_scarto{};
};

// Request items.
using Tparametri = QStringList;
// One request frame.
using Tdomanda = QByteArray;
// One channel block of samples.
using Tdati = DArray<qint32, 1, 5000>;
using Tdaticanali = DArray<double, 1, 40>;
using TdaticanaliADC = DArray<qint32, 1, 40>;
using Tcanali = DArray<bool, 1, 40>;
using TdatiInterpolati = DArray<DArray<qint32, 0, 6999>, 0, 40>;
using ttabvalori = DArray<DArray<qint32, 0, 5000>, 0, 19>;
using TValoriFrenataInNewton = DArray<DArray<double, 1, 1199>, 1, 40>;

class TconnectScheda;
class TconnectPed;
using Tnotifydativuvived = std::function<void(TconnectScheda* sender, quint8& vuvived, quint8& tipovalori)>;
using TnotifyTriggervuvived = std::function<void(TconnectScheda* sender, quint8& vuvived)>;
using TNotifyEvent = std::function<void(QObject* sender)>;

// Newtons per kilogram: loads are read in kilograms and kept in newtons.
inline constexpr double kG = 9.81;

class TconnectScheda : public QObject, public schedacodec::ReplyFields {
    Q_OBJECT
public:
    explicit TconnectScheda(QObject* owner = nullptr);
    ~TconnectScheda() override;

    // ---- the link ----
    void settaCom(quint32 baud, const QString& porta);
    void connettiSeriale();
    void disconnettiSeriale();
    void inviaDomanda(const QString& indirizzo, const QString& comando, const Tparametri& parametri);
    void ricevutiDatiSeriale(const QByteArray& data);
    void analizzaRisposta(const QString& chunk);
    // The same for raw bytes (the receive event's path, without the text round trip).
    void analizzaRisposta(const char* data, qsizetype count);

    virtual void DORICEVUTIDATI(quint8 VUVIVED, quint8 TIPOVALORI);
    virtual void DOCHANGE();

    // ---- the command set ----
    QString leggiVersione(const QString& indirizzo);
    QString leggiVelo(const QString& indirizzo);
    QString impostaPercentualeSlittamento(const QString& indirizzo, const QString& perc, const QString& veicolo);
    QString impostaVelSlittamento(const QString& indirizzo, const QString& velSX, const QString& velDX);
    void synchro();
    QString impostaTrigger(const QString& indirizzo, const QString& canale, const QString& valore);
    QString impostaIndirizzo(const QString& indirizzo, const QString& nuovoIndirizzo);
    QString comandoInverter(const QString& indirizzo, const QString& comando);
    QString comandoInverterStato(const QString& indirizzo);
    QString impostaUsciteDigitali(const QString& indirizzo, const QString& statoUscite);
    QString avvioBootloader(const QString& indirizzo);
    QString commutaCanali(const QString& indirizzo, const QString& canale);
    QString impostaTipoPresenza(const QString& indirizzo, const QString& tipo);
    QString impostaGuadagno(const QString& indirizzo, const QString& gain);
    QString impostaFiltro(const QString& indirizzo, const QString& canale, const QString& valore);
    QString impostaDettaglio(const QString& indirizzo, const QString& canale, const QString& valore);
    QString abilita485(const QString& indirizzo, const QString& mode);
    QString scriviContatore(const QString& indirizzo, const QString& numeroContatore, const QString& nuovoValore);
    QString leggiContatore(const QString& indirizzo, const QString& numContatore);
    QString impostaIngressiAnalogiciRulli(const QString& indirizzo, const QString& pesi, const QString& freni);
    QString scaricaFrequenze(const QString& indirizzo, int& freqVuotoSX, int& freqVuotoDX, int& freqSlittSX,
                             int& freqSlittDX, int& PiccoFrenoSX, int& PiccoFrenoDX);
    bool leggiDatiTotali(const QString& indirizzo, quint8& stato, double& vel1, double& vel2, double& vel3, double& vel4);
    bool leggiInputDigitali(const QString& indirizzo, quint8& stato, double& vel1, double& vel2, double& vel3, double& vel4);
    bool leggiInputDigitaliLatoSX(const QString& indirizzo, quint8& stato, double& vel1, double& vel2);
    bool leggiInputDigitaliLatoDX(const QString& indirizzo, quint8& stato, double& vel1, double& vel2);
    bool leggiInputDigitaliLatoSxRPM(const QString& indirizzo, quint8& stato, double& vel1, double& vel2);
    bool leggiInputDigitaliLatoDxRPM(const QString& indirizzo, quint8& stato, double& vel1, double& vel2);
    QString move(const QString& indirizzo, const QString& canale, int& delay, int& fine, Tdati& dati);
    QString moveK(const QString& indirizzo, const QString& canale, int& delay, int& fine, Tdati& dati, int numeroDati);
    QString move_pedalometro(const QString& indirizzo, const QString& canale, int& delay, int& fine, Tdati& dati);
    bool leggiValoreCella(const QString& indirizzo, const QString& canale, int& valore);
    void settaRulli(int foriRulli, int foriRullini, int diametroRulli, int diametroRullini);

    // ---- measurement conversions (conversioni.cpp) ----
    // Kilograms of `valoreADC` counts above `zero`: "FORZA" selects the brake cells,
    // every other text the weight cells.
    double conversioneADC_Chili(int valoreADC, int zero, const QString& tipo) const;
    // The count that `chili` kilograms above `zero` give (halves to even).
    int conversioneChili_ADC(double chili, int zero, const QString& tipo) const;
    // `peso` corrected with the calibration points of channel `canale` (1..40).
    double correzzioneChiliByCanale(double peso, int canale) const;
    // The board's gain leaves the counts as they are.
    int correggiADC(int valore, const QString& gainScheda) const;
    // A raw count as the board sends it (0..65535) read as a signed 16-bit value.
    static int letturaConSegno(int raw);
    // The nearest integer, halves to even; a value beyond the integers (a conversion with
    // a zero cell datum) gives the nearest end of the range, not a wrapped number.
    static int arrotondaIntero(double v);
    // tensioneIngresso (mV, mid-scale 2500) of a signed reading.
    void impostaTensioneIngresso(int lettura);

    // ---- roller zeroing, weighing, brake forces (pesatura.cpp) ----
    bool azzeramentoRulliPerCanale(const QString& indirizzo, const QString& tipo, const QString& canale);
    bool azzeramentoSingoloCanale(const QString& indirizzo, int canaleHW, int canaleSW);
    bool leggiSingoloCanaleRulli(const QString& indirizzo, int canale, double& valore, int& valoreADC);
    bool pesaturaRulli(const QString& indirizzo);
    bool pesaturaEsternaRulli(const QString& indirizzo);
    bool pesaturaRulliAutocarro(const QString& indirizzo1, const QString& indirizzo2);
    bool rilevaForzaFrenanteRulli(const QString& indirizzo);
    bool rilevaForzaFrenanteRulliAutocarro(const QString& indirizzo1, const QString& indirizzo2);

    // ---- inputs, motors, clamps, ejector (motori.cpp) ----
    bool leggiStatoInput(const QString& indirizzo);
    bool presenzaAutoRulli(const QString& indirizzo);
    bool presenzaMotoRulli(const QString& indirizzo);
    bool presenzaMotoSXRulli(const QString& indirizzo);
    bool presenzaMotoDXRulli(const QString& indirizzo);
    bool presenzaAutocarroRulli(const QString& indirizzo1, const QString& indirizzo2);
    bool leggiTensionePotenziometro(const QString& indirizzo, int& valore);
    bool partenzaMotoreSinistroAvanti(const QString& indirizzo);
    bool partenzaMotoreSinistroIndietro(const QString& indirizzo);
    bool partenzaMotoreDestroAvanti(const QString& indirizzo);
    bool partenzaMotoreDestroIndietro(const QString& indirizzo);
    bool partenzaMotoreSinistroAvanti_MotoreDestroIndietro_4WD(const QString& indirizzo);
    bool partenzaMotoreSinistroIndietro_MotoreDestroAvanti_4WD(const QString& indirizzo);
    bool partenzaMotoreSinistroAvanti_MotoreDestroAvanti_QUAD(const QString& indirizzo);
    bool fermaMotori(const QString& indirizzo);
    bool fermaMotore(const QString& indirizzo, const QString& lato);
    bool morsaAnteriore(const QString& indirizzo);
    bool morsaPosteriore(const QString& indirizzo);
    bool espulsoreSU(const QString& indirizzo);
    bool espulsoreGIU(const QString& indirizzo);
    bool impostaDoppiaVelocita(const QString& indirizzo);
    bool impostaVelocitaNormale(const QString& indirizzo);
    // Stores the readings and speeds of a streamed X record.
    void memorizzaValori();
    // The last motor start gave up before its motor bits went out because a stop came:
    // the stop flag was set, or the motors were stopped (fermaMotori, the ejector) from an
    // event handler while the start waited for the electric brake. A caller that repeats
    // its start until the board takes it does not repeat this one.
    bool partenzaInterrotta = false;
    // Whole-byte stops sent so far (fermaMotori and the ejector operations, which clear the
    // motor bits): a caller that waits between the starts of one sequence compares it to
    // know whether the motors were stopped meanwhile.
    quint64 fermateMotori() const { return m_fermate; }

    // ---- suspension tester (sospensione.cpp) ----
    QString startMisura(const QString& indirizzo, const QString& lato);
    bool partenzaPannelloSinistroSospensioni(const QString& indirizzo, int frequenza, const QString& modalita);
    bool partenzaPannelloDestroSospensioni(const QString& indirizzo, int frequenza, const QString& modalita);
    bool fermaSospensioni(const QString& indirizzo, const QString& modalita);
    bool acquisisciDatiSospensioni(const QString& indirizzo, const QString& lato, int indice);
    bool elaborazione_dati_sospensioni();

    // ---- plate channels (piastrecanali.cpp) ----
    bool azzeramentoPiastre(int numPiastre);
    bool ImpostazioneTriggerPesoVuvived(const QString& indirizzo, quint8 Vuvived);
    bool leggiSingoloCanaleVuvived(const QString& indirizzo, int canaleHW, int canaleSW, double& valore);
    bool leggiDatiPiastre(const QString& indirizzo, Tdaticanali& datiPiastre, TdaticanaliADC& datiPiastreADC,
                          int numPiastreTot);
    bool acquisisciDatiPiastre(const QString& indirizzo);
    bool acquisisciDatiMultipiastreAutocarro();
    bool elaborazione_dati();
    bool elaborazione_dati_multipiastre();
    bool impostaProvaPiastre(const QString& tipoveicolo, quint8 ruoteperasse, quint8 numeroruote, bool monoasse,
                             bool anteriore, bool latoperlato, int numTotPiastre, const QString& categoriaint,
                             bool asseruotasingolaanteriore, const QString& TIPOIMPIANTO, int offset_piastre);
    double calcoloPesoStaticoTotale(const QString& indirizzo, int numPiastre, bool monoasse, bool monoasseAnteriore);
    bool veicoloScesoPiastre(const QString& indirizzo, int numPiastre, int numPiastreAttive);
    // A board of the plates sent no reply frame (not a stop): set by the wait for the plates
    // to empty when its limit came with such a board in its last pass (the wait ended as at
    // any limit, and this tells the plate test that the line is silent), and by the static
    // weight when one of its reads met such a board (that read added 0 kg). The wait, the
    // static weight and an acquisition clear it when they begin (a read left without an
    // answer counts as loaded or as 0 kg, a poll left without one is polled again).
    bool lineaMuta = false;
    // The static weight met a read that failed, whether its board sent nothing or only
    // damaged frames (that read added 0 kg): its total is short of that plate's load. Set
    // and cleared by the static weight alone.
    bool pesoIncompleto = false;
    // The pedal meter whose recording window the plate acquisition opens, and whose
    // curves the processing resamples; none: no pedal curves.
    TconnectPed* ConnectPed = nullptr;

    // Roller speeds from a frequency in tenths of hertz.
    double kmhRullini(double f) const;
    double kmhRulli(double f) const;
    double rpmRullini(double f) const;
    double rpmRulli(double f) const;

    // ---- serial link and request state ----
    std::unique_ptr<platform::SerialPort> FCommPortDriver;
    int TIMEOUT = 0;
    int MAXTENTATIVI = 3;
    bool stopFlag = false;
    bool logFlag = true;
    QString comando;
    // The reply frame being reassembled (INIZIO, RICEVUTODLE, risposta).
    schedacodec::FrameAssembler ricezione;
    bool rispostaCompleta = false;
    bool rispostaRicevuta = false;
    bool elaborazioneDati = false;
    bool STOPATTESA = false;
    // Folder of COM.log, COMDEC.log and utility.log; the program folder unless the owner
    // sets another.
    QString logFolder;

    // ---- reply values beyond schedacodec::ReplyFields ----
    bool comandocontinuoricevuto = false;
    // Arrival of the last streamed record, in milliseconds of the program clock.
    qint64 lastcomandocontinuo = 0;
    bool finecomandocontinuo = false;
    bool RICEVUTOSTOP = false;
    Tdati dati;
    int numValoriMAX = 0;
    // Samples per channel block that the boards deliver for M: 399 at program start; the
    // tester-model application sets it (799, or 399 for some plate boards).
    int numeroCampioni = 399;

    // ---- roller geometry ----
    int foriRulli = 0;
    int foriRullini = 0;
    double diametroRulli = 0;
    double diametroRullini = 0;

    // ---- cell data and calibration ----
    double tensioneCellaPeso = 0, tensioneCellaFreno = 0;
    double sensCellaPeso = 0, sensCellaFreno = 0;
    double portataCellaPeso = 0, portataCellaFreno = 0;
    double numeroCellePeso = 0, numeroCelleFreno = 0;
    double guadagnoADC_PESO = 0, guadagnoADC_FRENO = 0;
    double fattoreCorrezzionePESO = 0, fattoreCorrezzioneFRENO = 0;
    int NUMEROBIT = 0;
    double moltiplicatoreFreno = 0;
    QString gain = QStringLiteral("A");
    QString dettaglio = QStringLiteral("2");
    DArray<double, 1, 40> corrCH;
    // Row = channel; column 2k-1 the reference load of point k, 2k its reading (k = 1..10).
    DArray<DArray<double, 1, 20>, 1, 40> taratura;
    QString canalePesoTOT;
    double triggerPeso = 15;
    double triggerFreno = 15;
    bool flagPesoDinamico = false;
    bool flagTaraturaZero = false;
    bool taraturaFlag = false;
    QString numValoriAzzeramento;

    // ---- motor and output masks, equipment flags ----
    int PARTENZA_RULLO_SX_AVANTI = 0;
    int PARTENZA_RULLO_SX_INDIETRO = 0;
    int PARTENZA_RULLO_DX_AVANTI = 0;
    int PARTENZA_RULLO_DX_INDIETRO = 0;
    int IMPOSTA_DOPPIA_VELOCITA = 0;
    int FRENO_ELETTRICO_ATTIVO = 0;
    int VELOCITA_AUTOCARRO_ST_SX = 32;
    int VELOCITA_AUTO_ST_DX = 64;
    quint8 statoCorrenteUscite = 0;
    bool flagDoppiaVelocita = false;
    bool flagGestioneFrenoElettrico = false;
    bool FLAG_VECCHIA_ATTREZZATURA = false;
    bool FLAG_VECCHIA_ATTREZZATURA_INV_SX = false;
    bool FLAG_INVERSIONE_AUTOCARRO_FRENI = false;
    bool FLAG_INVERSIONE_AUTOCARRO_FRENO_SINISTRO = false;
    bool FLAG_INVERSIONE_AUTOCARRO_FRENO_DESTRO = false;

    // ---- channel maps and per-channel state ----
    DArray<int, 1, 40> canaliHARDWARE;
    DArray<int, 1, 40> canaliINDIRIZZO;
    Tcanali canali;
    DArray<bool, 1, 40> canaleOk;
    int maxCanali = 8;
    int numpiastre = 0;
    std::set<int> PiastreInFunzione;
    DArray<int, 1, 40> delays;
    DArray<int, 1, 40> offset;
    DArray<int, 1, 40> zeri;
    DArray<int, 1, 40> zeriCorretti;
    DArray<int, 1, 40> fine;

private:
    // The large sample buffers of the bench, allocated once with the client.
    struct Buffers;
    std::unique_ptr<Buffers> m_buffers;

public:
    // ---- acquired data and results ----
    DArray<Tdati, 1, 40>& datiAcquisiti;
    DArray<Tdati, 1, 40>& datiAcquisitiDeriva;
    ttabvalori& datiGrafico;
    int numElementiGrafico = 0;
    TdatiInterpolati& datiInterpolati;
    TdatiInterpolati& datiInterpolatiTemp;
    TValoriFrenataInNewton& valoriFrenata;
    TValoriFrenataInNewton& valoriFrenataMultivuvived;
    double pesoSX = 0, pesoDX = 0, pesoTOT = 0;
    double frenoSX = 0, frenoDX = 0;
    double tensioneIngresso = 0;
    double velRullinoDx = 0, velRullinoSx = 0, velRulloDx = 0, velRulloSx = 0;
    QString messaggioErrore;
    // Times in milliseconds of the program clock (elapsed times never cross midnight).
    qint64 time1 = 0;
    qint64 timeSend = 0;
    // A request waits for its reply: the caller is an event handler that runs inside that
    // wait, and a request of its own would be refused.
    bool richiestaInCorso() const { return m_attese > 0; }

    // ---- events ----
    Tnotifydativuvived ONRicevutiDatiVuvived;
    TNotifyEvent ONAttesa;
    TnotifyTriggervuvived ONRicevutiTriggerVuvived;

private:
    // The reply to the last request is in and no stop was asked. Inside a wait for a reply
    // (a request made from an event handler meanwhile) there is no reply of its own.
    bool rispostaOk() const { return m_attese == 0 && !stopFlag && rispostaRicevuta && elaborazioneDati; }
    // Waits up to `ms` for the reply (or a stop, or an I/O error); returns rispostaOk().
    bool attendiRisposta(qint64 ms);
    // One wait for a reply: counted, so a request made meanwhile is refused, and ended by
    // an I/O error of the line too.
    bool attendi(qint64 ms, const std::function<bool()>& condizione);
    void erroreLinea(const QString& what);
    int m_attese = 0;               // waits for a reply in progress
    bool m_erroreIO = false;        // the line failed since the last send
    bool m_domandaFallita = false;  // the last request was refused or could not be sent
    bool m_tramaIniziata = false;   // a reply frame began since the last request, whole or not
    int timeoutMs() const { return TIMEOUT > 0 ? TIMEOUT : 500; }
    char letteraCorrente() const;
    void log(const QString& file, const QString& text) const;
    void logComunicazione(const char* label, const char* data, qsizetype count) const;
    void elaboraPacchetto();
    QString esitoComeA(bool in) const;
    QString esitoComeB(bool in) const;
    QString inviaConRound(const QString& indirizzo, const QString& lettera, const QString& argomento,
                          const QString& logTimeout, const QString& logEsito);
    QString bloccoCampioni(const QString& lettera, const QString& indirizzo, const QString& canale, int attesaMs,
                           bool limiteM, int& delayOut, int& fineOut, Tdati& datiOut);
    bool leggiIngressi(const QString& indirizzo);
    // Sends the output byte with O; true when the board accepted it.
    bool inviaUscite(const QString& indirizzo);
    // The same, with the reply as impostaUsciteDigitali gives it ("ERRORE TIMEOUT": none).
    QString esitoUscite(const QString& indirizzo);
    quint64 m_fermate = 0;
    // Sends the output byte up to 4 times until accepted, 75 ms after each send.
    bool inviaUsciteRipetendo(const QString& indirizzo, bool fermaSuStop);
    // The motors' stop put on the wire now (fermaMotori outside a request).
    bool fermaMotoriSulFilo(const QString& indirizzo);
    // A stop asked for from an event handler while a request was out or awaited its reply:
    // the request ends at once as failed (no reply), and the stop goes out the moment its
    // wait has returned, before anything else reaches the line.
    void inviaFermataInCoda();
    void inviaDomandaSulFilo(const QString& indirizzo, const QString& comando, const Tparametri& parametri);
    int m_inDomanda = 0;            // requests being made (inviaDomanda, nested through handlers)
    bool m_fermataInCoda = false;   // a stop waits for the pending request to give up the line
    QString m_indirizzoFermata;     // the motor board of that stop
    bool m_fermataInInvio = false;  // a stop that waited is going out now
    bool partenzaMotori(const QString& indirizzo, int cancella, int imposta);
    bool partenzaPannello(const QString& indirizzo, int selezione);
    // One side of a weighing: kilograms of board channel `canaleScheda`, corrected on
    // client channel `canale`; false (and 0 kg) when the board did not answer.
    bool pesoLato(const QString& indirizzo, const QString& canaleScheda, int canale, double& kg);
    // The plate reading of channel `c` from input `hw` of the board at `addr`: the newtons
    // and the gain-corrected count; the calibration correction unless taraturaFlag (or
    // always, with `correzioneSempre`). False when the board gave no reading.
    bool letturaPiastra(const QString& addr, int hw, int c, double& newton, int& corretto, bool correzioneSempre = false);
    // Plate kilograms of the weight channel `c` at its own board address and input, with the
    // calibration correction always; false when the board gave no reading.
    bool chiliPiastra(int c, double& kg, double& kgGrezzi);
    // The request just made drew no reply frame at all (the board is silent), and no stop
    // ended it. A damaged reply (bad checksum, short, cut) is not silence.
    bool senzaRisposta() const;
    // Sets lineaMuta and logs the silent board (always) to `file`.
    void segnalaLineaMuta(const QString& file, const QString& addr, const QString& hw);
    // One M poll of plate channel `c` (raised to the events as `vuvived`); true when its
    // block arrived.
    bool interrogaCanale(int c, quint8 vuvived);
    // The multi-plate processing's diagnostic folder "Prova_<n>".
    void dumpMultipiastre(int n, int campioni);
    // One pass over (channel, event number) pairs: polls every channel that takes part
    // and has not delivered, counting the blocks and noting when the first arrived.
    // Whether any channel was polled. `primoSempre`: the first position is visited even
    // when the stop is already set (the truck pass); otherwise the pass ends at once.
    bool passoCanali(const std::vector<std::pair<int, quint8>>& ordine, const std::function<bool()>& fermato,
                     int& blocchi, qint64& primo, bool primoSempre = false);
    // Three smoothing rounds of rows 0..ultimaRiga of datiInterpolati.
    void liscia(int ultimaRiga);
    // Copies the M block in `dati` into the channel's datiAcquisiti with the sign rule.
    void copiaBlocco(int c);
};
