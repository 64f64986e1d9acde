#pragma once
// The four controls of a truck roller bench without a window: adhesion, friction,
// motor/reducer holding test and R2 data collection, with the steps they share
// (connection and board versions, zeroing, channel switching, presence waits, smoothed
// forces, lost reads). The controls form shows what the view is told and forwards its
// keys; a test drives a control against the simulated bench.
//
// Motor safety: F2, F3 during a run, F4, Esc and the form closing stop the motors
// through the guard (at once, or the moment a pending board request returns); a stopped
// run starts no motor. Every motor-running phase has a maximum run time. The adhesion and
// friction controls count the passes whose input read failed and end the run at the third
// (motors stopped, "ATTENZIONE CONNESSIONE INTERROTTA"); in the motor/reducer test and the
// R2 control, which count none, a read that fails with a motor running ends the run at
// once. A channel switch made with a motor running gives up after a number of attempts.

#include "common/cadenza.h"
#include "provacomune/traccia.h"
#include "service/arrestomotori.h"
#include "service/controllicalcoli.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

struct TPROGRAMMA;
class TSERVIZIPROVA;
class TconnectScheda;
class TConnectPressureSensor;

// What the controls form shows; component names as on the form.
class TVISTACONTROLLI {
public:
    enum class Aspetto { Normale, Superato, Fallito };
    virtual ~TVISTACONTROLLI() = default;
    // The message line of the mode's panel.
    virtual void messaggio(const QString& testo) = 0;
    // The button bar: shown with these captions, or hidden (empty list).
    virtual void pulsanti(const QStringList& didascalie) = 0;
    virtual void valore(const QString& nome, const QString& testo, Aspetto aspetto = Aspetto::Normale) = 0;
    virtual void lampada(const QString& nome, bool verde) = 0;
    virtual void rigaMemo(const QString& riga) = 0;
};

// The choices on the panels and the configuration columns the controls read and write.
struct TCONFIGCONTROLLI {
    int tipoVerifica = 0;            // tipoVerificaRadioGroup: 0 initial, 1 periodic, -1 none
    bool motoreSX = true;            // ChkBoxSX
    bool motoreDX = true;            // ChkBoxDX
    bool latoDestro = false;         // latoMotore on "Destro"
    double rpmOmologazioneSX = 0;    // RPM_OMOLOGAZIONE_SX
    double rpmOmologazioneDX = 0;    // RPM_OMOLOGAZIONE_DX
};

class TCONTROLLI {
public:
    enum Modo { Aderenza = 1, Attrito = 2, MotoreRiduttore = 3, CoefficienteR2 = 4 };

    TCONTROLLI(TPROGRAMMA& programma, TSERVIZIPROVA& servizi, TconnectScheda& scheda, TVISTACONTROLLI& vista);
    ~TCONTROLLI();
    TCONTROLLI(const TCONTROLLI&) = delete;
    TCONTROLLI& operator=(const TCONTROLLI&) = delete;

    quint8 TIPOTEST = 0;
    bool INIZIOPROVA = false;
    double slittamento = 0;
    TCONFIGCONTROLLI config;

    // Trace lines ("error.log", and the logs of the results) go through this sink.
    TTRACCIA traccia;

    // Limits of a run: the longest time with a motor running, the failed input reads that
    // end it, the attempts of a channel switch.
    qint64 durataMassimaMs = 180000;
    int lettureperseMax = 3;
    int tentativiCommutazioneMax = 10;

    // The adhesion result to store (slip class and both coefficients; false when the row
    // did not take them), and the new reference speeds of the motor/reducer test (a side
    // without a value keeps the one stored); the form writes them to the configuration row.
    std::function<bool(int slittamento, double sx, double dx)> salvaAderenza;
    std::function<void(std::optional<double> rpmSX, std::optional<double> rpmDX)> salvaRiferimenti;
    // The reference speeds as stored now (SX, DX), read at the start of every motor/reducer
    // run; without it the run takes those of `config`.
    std::function<std::pair<double, double>()> leggiRiferimenti;

    // ---- the form ----
    void attiva();
    void F2();
    void F3();
    void F4();
    void ESC();
    // The form closes: motors stopped, run ended, pressure sensor closed.
    void chiudi();
    bool chiusuraRichiesta() const { return m_chiusura; }
    TARRESTOMOTORI& arresto() { return m_arresto; }
    TCADENZA cadenza;

    // ---- the controls (F3) ----
    void CONTROLLO_ADERENZA();
    void CONTROLLO_ATTRITO();
    void CONTROLLO_TESTMOTORE_RIDUTTORE();
    void CONTROLLO_COEFFICIENTE_R2();

    // Outcomes of the last run, for the form and the tests.
    struct Esito {
        bool completata = false;
        bool superatoSX = false, superatoDX = false;
        int forzaSX = 0, forzaDX = 0;        // last smoothed (friction, motor test)
        int massimoSX = 0, massimoDX = 0;    // highest smoothed
        double coeffSX = 0, coeffDX = 0;
        int classe = 0;
        double giriSX = 0, giriDX = 0;       // last roller speeds read (rpm)
        int lettureperse = 0;
    } esito;
    TConnectPressureSensor* sensorePressione() const { return m_pressione.get(); }

private:
    bool inizio();   // inverts INIZIOPROVA; false: the press only stopped a run
    // Connection and board versions; false when the run is not to go on (refused: see
    // m_nonConnesso, or stopped meanwhile).
    bool connessione();
    // A read lost with a motor running, or too many lost: motors stopped, "ATTENZIONE
    // CONNESSIONE INTERROTTA" for 2 s, then the run ends.
    void connessioneInterrotta();
    void chiusuraPasso();
    void fine(bool completata);
    bool pausa(int ms);
    bool camion() const;
    bool dueSchede() const;
    void log(const QString& testo, bool soloDebug = true) const;
    // A failed attempt writes `testoErrore` (debug) when given.
    bool commutaScheda(const QString& indirizzo, const QString& canale, const QString& testoErrore = {});
    // The debug trace of a slip that ended a control.
    void tracciaSlittamento(bool destro, double rullino, double rullo) const;
    bool commutaPeso();
    bool commutaFreni();   // both boards, 200 ms apart
    void AZZERAMENTO_PESO();
    void AZZERAMENTO_FRENO();
    bool attesaSalita(const QString& lampadaSX, const QString& lampadaDX);
    // Roll-off: "USCIRE DAI RULLI" and the wait while a wheel is seen; with none,
    // `senzaRuota` on the message line.
    bool attesaDiscesaMoto(const QString& senzaRuota);
    // The input reads of a pass of the adhesion and friction controls: board 1 then, when it
    // answered, board 2; lamps; a pass whose read failed is counted as lost.
    enum class Ingressi { Letti, Persi, Interrotta };
    // Letti: both read; Persi: a read failed, the run goes on; Interrotta: the run ends (the
    // third lost pass, or a stop).
    Ingressi letturaIngressi(const QString& lampadaSX, const QString& lampadaDX, bool rpm);
    bool avvia(bool sinistro);
    // Brake forces of both boards into the smoothed sides; false when the read failed.
    // `fineAlSilenzio`: a read that fails with a motor running ends the run (lettura).
    bool leggiForze(TFORZALISCIATA& sx, TFORZALISCIATA& dx, bool alzaMassimi, bool fineAlSilenzio);
    // "PROVA TERMINATA" and the two values (name, text) in the look of their side's
    // outcome; the run counts as completed.
    void esitoFinale(const std::pair<QString, QString>& sx, const std::pair<QString, QString>& dx,
                     const std::function<void()>& memorizza = {});
    // A read of the motor/reducer test and the R2 control; one that fails with a motor
    // running ends the run with the motors off ("ATTENZIONE CONNESSIONE INTERROTTA").
    bool lettura(const std::function<bool()>& domanda);
    bool tempoScaduto(qint64 inizioMs);
    void rigaVistaForza(const QString& nome, const TFORZALISCIATA& f, int limite);

    TPROGRAMMA& m_programma;
    TSERVIZIPROVA& m_servizi;
    TconnectScheda& m_scheda;
    TVISTACONTROLLI& m_vista;
    TARRESTOMOTORI m_arresto;
    std::unique_ptr<TConnectPressureSensor> m_pressione;
    bool m_chiusura = false;
    // The last connection was refused ("PROVAFRENI NON CONNESSO"): the run ends with the
    // closing steps alone.
    bool m_nonConnesso = false;
    // Inputs of the last reads.
    quint8 m_ingressiSX = 0, m_ingressiDX = 0;
    double m_rulloSX = 0, m_rullinoSX = 0, m_rulloDX = 0, m_rullinoDX = 0;
};
