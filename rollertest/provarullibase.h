#pragma once
// TPROVARULLIBASE: the roller brake test of the base edition as a run without widgets.
// It borrows the program state (bench, board client, vehicle), talks to the operator
// through TVISTAPROVARULLI and to the main window through TSERVIZIPROVA, and keeps the
// fields every phase shares. Every wait is a wait on the program clock that ends on its
// event, when the test stops (Esc, a fatal error) or when the program exits; the keys
// reach the run only through its request flags and the key handlers below.
//
// The editions derive from it and replace single phases: every phase is virtual.

#include "rollertest/calcolipasso.h"
#include "rollertest/esito.h"
#include "provacomune/consegna.h"
#include "provacomune/freniaria.h"
#include "rollertest/graficipasso.h"
#include "rollertest/letturefreno.h"
#include "provacomune/riepilogo.h"
#include "rollertest/piano.h"
#include "provacomune/serviziprova.h"
#include "rollertest/tastifineprova.h"
#include "rollertest/sospensioniderive.h"
#include "provacomune/valoricorsa.h"
#include "rollertest/vistaprovarulli.h"
#include "stato/programma.h"

#include "common/cadenza.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

class TconnectScheda;
class TconnectPed;
class TConnectPressureSensor;
class TSCRITTOREREFERTI;
struct TDATIREFERTO;

class TPROVARULLIBASE : public IPROVATASTI {
public:
    TPROVARULLIBASE(TPROGRAMMA& programma, TSERVIZIPROVA& servizi, TVISTAPROVARULLI& vista);
    ~TPROVARULLIBASE() override;
    TPROVARULLIBASE(const TPROVARULLIBASE&) = delete;
    TPROVARULLIBASE& operator=(const TPROVARULLIBASE&) = delete;

    // ---- the run ----
    // The whole test: start-up, then the steps. Returns when the test has stopped or is done.
    virtual void esegui();
    // The start-up: settings, connections, roll-out, zeroing, plan, pedal-meter and
    // pressure checks, set-up of the first step. False when the test cannot go on.
    virtual bool avvioProva();
    // The steps of the plan, each up to its braking phase.
    virtual void sequenzaPassi();
    // One step before braking: vehicle, weighing, brake channel, motors, idle speed and
    // parasitic forces. False when the step did not get there.
    virtual bool fasiPrimaDellaFrenata();
    // The plan of the test (a vehicle the plan refuses ends the test with the reason).
    virtual void SettaggioTESTI();
    // After the run, whatever its end: motors stopped and, after an abort, the
    // connections closed and the form asked to close.
    virtual void fineProva();
    // After an exception out of the run: the motors' stop on the wire whatever the flags
    // say, then as fineProva.
    void fermaDopoEccezione();
    // The motors' stop (unless the test stands finished at its summary and no exception
    // came) and, after an abort asked to close, the connections closed.
    void chiusuraCorsa(bool dopoEccezione);

    // ---- phases ----
    virtual void COMMUTA_CANALE_PESO();
    virtual void COMMUTA_CANALE_FRENO();
    virtual void AZZERAMENTO_PESO();
    virtual void AZZERAMENTO_FRENO();
    virtual void AttesaVeicolo();
    virtual bool pesaturaVeicolo();
    virtual void inserimentoPesoManuale();
    virtual bool partenzaMotori(int latomisura);
    virtual void controlliPeriodici(bool comandocontinuo, bool VerifichePresenza);
    virtual void eliminazionePicchiAnomaliVelocita();
    virtual bool letturaVelocitaVuoto();
    virtual bool rilevaForzeParassite();
    virtual void verificaPedometro();
    virtual void verificaPressioneMassima();
    // The start-up's line-pressure check runs for this vehicle: in this edition when the
    // pressure sensor was made (a truck on a truck bench with extrapolated forces) and the
    // service brake is not hydraulic.
    virtual bool controlloPressioneDovuto() const;
    // The connected sensors serve the vehicle's service brake system (false: "ERRORE
    // CONNESSIONE SENSORI PRESSIONE", and no step runs).
    virtual bool sensoriPressioneSufficienti(const QString& impianto, int connessi) const;
    // The largest line pressure of the start-up check: whether the sensor's second circuit
    // counts in it, and whether both circuits are shown, for a service brake system.
    struct TCIRCUITIPRESSIONE {
        bool secondoNelMassimo = true;
        bool mostraEntrambi = false;
    };
    virtual TCIRCUITIPRESSIONE circuitiPressione(const QString& impianto) const;
    virtual void uscitaDaiRulli();

    // ---- what an edition sizes or orders differently ----
    // The board versions read at start-up: the motor board's, then the bench boards' as the
    // edition reads them. The reply that decides the connection ("ERRORE": not connected).
    virtual QString leggiVersioniSchede();
    // Before the pedal meter is connected (an edition's drift test of every axle).
    virtual void primaDelPedometro() {}
    // The vehicle's declared mass replaces the weighing (no roll-out, no weight zeroing).
    virtual bool conMassaDichiarata() const;
    // Full scale of the force dial and bars.
    virtual int fondoScala() const { return 7000; }
    // The weighing preparation of a new service step, before its phases.
    virtual void preparazionePesatura();
    // The switch to the weight channels before a new service step is weighed (of the left
    // bench board alone with `soloSinistra`).
    void commutaCanalePesoPasso(bool soloSinistra = false);
    // The weighing's rules: distance from the mean of the last weights, and the times (from
    // the start of the weighing window and from the first steady reading) of a steady axle.
    struct TREGOLEPESATURA {
        double tolleranza = 300;
        qint64 stabileDopoMs = 5000;
        qint64 confermaDopoMs = 8000;
    };
    virtual TREGOLEPESATURA regolePesatura() const;
    // When the motors are judged after their start command (ms).
    qint64 attesaGiudizioMotore() const;
    // A motor whose delay is configured at 10 ms or less is judged after this time.
    static constexpr qint64 kGiudizioMotoreMinimoMs = 1300;
    // A key row keeps an operator's repeat request (false: showing keys clears it).
    virtual bool pulsantiMantengonoRipeti() const { return false; }
    // The head of every step drops the operator's repeat request, and the end of a step
    // that stays on the rollers clicks F3 also for a repeat (F3 confirms it). False: the
    // request stands until a key row clears it, and a repeat clicks nothing.
    virtual bool ripetizioneConfermataDaF3() const { return false; }
    // The board versions are asked (with their attempts and error lines) also when the
    // port did not open; false: a port that did not open ends the start-up at once.
    virtual bool versioniAPortaChiusa() const { return false; }
    // The zero check at the end of a truck test pauses 20 ms after each attempt to switch the
    // second board to its brake cells, as after each one on the first board (false: the
    // second board is asked again at once).
    virtual bool pausaCommutazioneFrenoSecondaScheda() const { return true; }
    // The zero check reads the brake cells once at its end, also after a switch to them that
    // the boards never confirmed (false: only once they are switched).
    virtual bool letturaFrenoZeroSenzaCommutazione() const { return true; }
    // A truck bench's speed selection before the right motor's start of a sequential start
    // is followed by the 50 ms pause of every other start (false: the start goes out at once).
    virtual bool pausaVelocitaMotoreDestro() const { return true; }
    // The zero check switches the second board back to its brake cells only once the first
    // board has answered its own switch (false: whatever the first one answered).
    virtual bool frenoSecondaSchedaDopoLaPrima() const { return true; }
    // The wait on an invalid braking's F1 or F4 brings the form to the front with the focus
    // on each pass.
    virtual bool nonValidaInPrimoPiano() const { return false; }
    // The end of a step merges the two runs of a four-wheel-drive axle before it shows its
    // final values (false: the step computations merge them afterwards).
    virtual bool unione4wdPrimaDelRisultato() const { return false; }
    // A follower roller that stood still while its motor ran: the motors are stopped.
    virtual void ruotaBloccata();
    // The stopped wheel's question takes only F1 and F4 (the UK question takes any answer).
    virtual bool soloRipetiOUscitaSuRuotaBloccata() const { return true; }
    // F1 on a lost connection.
    virtual void nuovoTentativoConnessione();
    // Points of the four-wheel-drive comparison tables.
    virtual int capacitaTabella4wd() const;
    // Their matching makes one pass whatever the tables' lengths (false: only while both
    // tables have a point after the current one).
    virtual bool interpolazione4wdAlmenoUnPasso() const { return false; }
    // The words before the reason of a failed four-wheel-drive imbalance in errori.log.
    virtual QString prefissoErroreDissimetria4wd() const { return QStringLiteral("Primo ciclo:"); }
    // The rules of the braking run that an edition sets otherwise.
    struct TREGOLEFRENATA {
        int tempoMaxProvaMs = 60000;           // the countdown's start
        int limiteIndice4wd = LIMITEINDICE4WD; // a four-wheel-drive run's counter stops here
        // An ordinary or single-roller step's counter stops here, later samples rewriting the
        // last one (by default it runs on, and a full curve refuses further samples).
        int limiteIndiceCurva = std::numeric_limits<int>::max();
        bool mediaVisualizzazione = true;      // the display shows means of three readings
        bool azzeraForzeScheda = true;         // the board's forces are zeroed at the start
        bool pedale4wdOltre = false;           // the right run stops above (not at) the left's pedal force
        qint64 limiteAutoMs = 60000;           // time limit of a car bench
        // The car bench's limit counts from the start of the measurement (iniziomem, before
        // the parasitic forces), not from the call; a truck bench's counts from the call.
        bool limiteAutoDallaMisura = false;
        bool limiteAutoRegistraTempo = false;  // that limit records the braking time ("RAGGIUNTO TEMPO MASSIMO")
        bool limiteTempo4wdAuto = false;       // a four-wheel-drive run on a car bench has the time limit
        bool limiteTempo4wdAutocarro = false;  // a four-wheel-drive run on a truck bench has the time limit
        bool soglie4wdPrimaDelTempo = false;   // the four-wheel-drive thresholds are judged before the time
        // A four-wheel-drive run keeps its force and command-force maxima as it records
        // (the command force's whenever it rises, the left run's also as the reference of
        // the right run), not in the cycles where the side's force rises; the right run's
        // force maximum no longer rises once its command force has passed the left one's.
        bool massimi4wdInRegistrazione = false;
        // The command-force traces: pedalometro.log and pedalometro_l.log (a rise of the
        // command-force maximum, with the debug option), PEDALOMETRO.log (the four-wheel-drive
        // comparison, every cycle, always).
        bool tracceMisuratorePedale = false;
        // The board's stop report (RICEVUTOSTOP) counts as a wheel's slip.
        bool arrestoDellaScheda = true;
        // Freno.log also gets the forces the run last took, beside the board's, each cycle.
        bool tracciaForzeMedie = true;
        // Each cycle of the right run of an air-braked four-wheel-drive axle at the left
        // run's line pressure writes "RAGGIUNTA PRESSIONE LATO SX" in the debug trace,
        // whether or not the bench stops the run there.
        bool tracciaPressione4wd = false;
        // The cycle that stops the run still makes its periodic checks (a board reading).
        bool controlliDopoArresto = false;
    };
    virtual TREGOLEFRENATA regoleFrenata() const { return {}; }
    // The braking run's countdown reads "0 s" at its call and in every cycle without
    // braking (false: it shows the seconds left from the call on, braking or not).
    virtual bool secondiAZeroSenzaFrenata() const { return false; }
    // The idle-speed reading also ends when the step stops being active (F3).
    virtual bool vuotoFinisceSenzaProvaAttiva() const { return false; }
    // The parasitic forces of a continuous-command board are means of two readings.
    virtual bool mediaParassiteComandoContinuo() const { return true; }
    // The motor start, the idle speed, the parasitic forces and the braking write their
    // start and end in the program log.
    virtual bool logFasiMisura() const { return true; }
    // Each step writes its start ("Inizio prova asse") and its end ("Fine prova asse") in
    // the program log.
    virtual bool logInizioFinePasso() const { return true; }
    // How long the end of a step shows its results (ms).
    virtual qint64 attesaFineProvaMs() const { return 3000; }
    // The curve and result element of the current entry: its rows, fill indexes, time row,
    // result record and graph slot (the plan step in this edition).
    virtual int elementoCorrente() const;
    // The waits for the vehicle on the rollers: a single-wheel axle, an axle with its right
    // wheel on one board, a two-board truck bench.
    enum class TATTESAVEICOLO { RUOTASINGOLA, UNASCHEDA, DUESCHEDE };
    // The presence shapes are painted once more from the board's last inputs after that wait
    // (false: they keep the reading painted during the wait).
    virtual bool ricoloraDopoAttesa(TATTESAVEICOLO) const { return true; }
    // After an accepted step the vehicle stays on the rollers for the step `prossimo`.
    virtual bool restaSuiRulli(int prossimo) const;
    // Each pass of the roll-out's waits brings the form to the front with the focus (a
    // window opened meanwhile would otherwise keep the keys); the step summary's wait does
    // so in every edition.
    virtual bool attesaInPrimoPiano() const { return false; }
    void primoPianoInAttesa();
    // The weighing brings the prompt panel forward as it starts.
    virtual bool pannelloTestiInPesatura() const { return true; }
    // The first wait of that roll-out, while the keys may drive the rollers, brings the form
    // to the front with the focus on each pass.
    virtual bool uscitaAzionataInPrimoPiano() const { return attesaInPrimoPiano(); }
    // The motor start goes ahead without the operator's F3 (not with a manual axle mass).
    virtual bool partenzaAutomatica() const { return false; }
    // After a failed motor start the operator may try again (F1) or leave (F4); without
    // the choice the run stops there.
    virtual bool sceltaDopoPartenzaFallita() const { return true; }
    // A failed start stops the run as it stops the motors, before its message and the
    // periodic check that follows it; with the choice above the run is then made active
    // again for that question alone (false: the run stays active until the question).
    virtual bool arrestoAllaPartenzaFallita() const { return false; }
    // The right motor's loops of a sequential start also follow a left start that failed or
    // was stopped, each making a single pass (false: only a confirmed left start).
    virtual bool motoreDestroDopoArresto() const { return false; }
    // That choice is asked again from the go-ahead (F3) rather than from the countdown, and
    // any key but F4 tries again (false: only F1 tries again).
    virtual bool ripartenzaDalConsenso() const { return false; }
    // The number a failed start of the left motor (or of both) or of the right one is
    // logged with: here always 1.
    virtual int partenzaFallita(bool /*sinistro*/) { return 1; }
    // The slip limit sent to the board after the start of both motors.
    virtual int slittamentoInviato() const;
    // The start of both motors (four-wheel drive, quadricycle) sends the slip limit only
    // with the continuous reading (COMANDOCONTINUO.TXT), as the start of the right motor
    // does (false: always).
    virtual bool slittamentoSimultaneoConComandoContinuo() const { return false; }
    // The resolution written in the step charts' pictures (dots per inch).
    virtual int risoluzioneImmaginiGrafico() const { return 96; }
    // A parking step starts clean too: the thresholds of the last braking, the board's
    // weights, the fault count and the slip limit are reset at every step (false: at the
    // service steps only).
    virtual bool azzeramentiOgniPasso() const { return false; }
    // The merge of a four-wheel-drive axle's two runs keeps as the command force the right
    // run's at its curve's peak (false: the right run's highest).
    virtual bool pedale4wdAlPiccoDestro() const { return false; }
    // The key that goes on after the vehicle left the rollers.
    virtual QString tastoVeicoloUscito() const { return QStringLiteral("F3 - AVANTI"); }
    // The weighing's log names the values of its first steady reading and logs a failed
    // confirmation.
    virtual bool tracciaDettagliPesatura() const { return true; }
    // The axle mass is shown (and held 3 s) only when the weighing stored it; false: after
    // every steady weighing.
    virtual bool massaMostrataSoloSeMemorizzata() const { return false; }
    // The imbalance shown at the end of a braking step (car and truck benches).
    virtual int dissimetriaFineProva(const TRISULTATIASSE& R) const;
    // The command icons count the step under the cursor as the first axle's, and put the
    // first axle's command on this side's bar (this edition: axle 1, on the left bar).
    struct TPRIMOASSEICONE {
        bool primo = false;
        TLATOPRIMOASSE lato = TLATOPRIMOASSE::Sinistro;
    };
    virtual TPRIMOASSEICONE primoAsseIcone() const;
    // The command icons of the step under the cursor.
    TICONESFORZO iconeSforzoPasso() const;
    // What decides the command-force (or line pressure) bars of the step under the cursor.
    TCOMANDOPASSO comandoPasso() const;

    // ---- prompts, keys and logs ----
    void VISUALIZZA_AVVIOPROVA(const QString& TESTO1, const QString& TESTO2, const QString& TESTO3);
    void VISUALIZZA_AVVIOPROVA_SENZA_TRADUCI(const QString& TESTO1, const QString& TESTO2, const QString& TESTO3);
    void VISUALIZZA_PULSANTI(const QString& P1, const QString& P2, const QString& P3, const QString& P4);
    void NASCONDI_PULSANTI();
    // One line in letturafrenata.log of the work folder; a failure is logged and ignored.
    void salva_log_frenata(const QString& messaggio);
    void salva_log_frenata(const QStringList& righe);
    int consenso_proseguire(const QString& MSG1, const QString& MSG2);
    QString TRADUCI(const QString& testo) const { return servizi.TRADUCI(testo); }

    // The keys (F1..F4 and the digits, Esc, F5, clamps, ejector). F1..F4 and the final
    // chart button are the decision lists of the end-of-test keys, with their files.
    virtual void PULSANTE1Click();
    virtual void PULSANTE2Click();
    virtual void PULSANTE3Click();
    virtual void PULSANTE4Click();
    void pulsanteGraficoFinaleClick();
    void BTNPULSANT3Execute();
    void ESC();
    // The window closes while the test runs (the program ends): Esc, and the test ends at
    // once, without the interrupted step's keys.
    void chiusuraFinestra();
    void F5();
    void MorsaAnterioreExecute();
    void MorsaPosterioreExecute();
    void EspulsoreSU_ActionExecute();
    void EspulsoreGIU_ActionExecute();

    // ---- waits ----
    // Lets the application process its events once.
    void elabora();
    // Waits up to `ms` (events processed), ending early when `fine` holds or the test stops.
    void attendi(qint64 ms, const std::function<bool()>& fine = {});
    // Waits for `fine`, the test stopping or the program exiting, in passes of `passoMs`.
    void attendiFinche(const std::function<bool()>& fine, qint64 passoMs = 1000);
    // Begins one cycle of a loop that polls the bench: waits idle for what is left of the
    // cycle period (events processed), ending at once when the test stops, the program
    // exits or `fine` holds; false then, and the loop ends.
    bool ciclo(const std::function<bool()>& fine = {});
    // Waits for an answer key (FLAG_ATTESA_RISPOSTA set first); 0 when the test stopped.
    int attendiRisposta();
    // Waits for an answer key (FLAG_ATTESA_RISPOSTA set first, and valoreRisposta cleared
    // when `azzeraRisposta`) and, when `automatico`, no longer than until more than 3 whole
    // seconds have passed; FLAG_ATTESA_RISPOSTA is clear on return.
    void attendiRispostaOAvanzamento(bool automatico, bool azzeraRisposta = true);
    bool inChiusura() const;
    // Esc (or the end of the test by a key) asked the form to close.
    bool chiusuraRichiesta() const { return m_chiusuraRichiesta; }

    // ---- borrowed state ----
    TPROGRAMMA& programma;
    TSERVIZIPROVA& servizi;
    TVISTAPROVARULLI& vista;
    TconnectScheda* cypress = nullptr;
    TconnectPed* pedalometroClient = nullptr;
    std::unique_ptr<TConnectPressureSensor> PressSX;

    // ---- plan and progress (the plan and its cursor live in `piano`) ----
    TPIANOPROVE piano;
    int& TOTPROVEDAFARE = piano.TOTPROVEDAFARE;
    int& TOTPROVEPERASSE = piano.TOTPROVEPERASSE;
    int& PROVAINCORSO = piano.PROVAINCORSO;
    int& PROVAPERASSE = piano.PROVAPERASSE;
    int& PROVATOTINCORSO = piano.PROVATOTINCORSO;
    int& NUMASSEINCORSO = piano.NUMASSEINCORSO;
    std::array<TPROVEDAFARE, MAXPROVEDAFARE + 1>& provedafare = piano.provedafare;
    // The flags the keys share with the phases live in `statoTasti`.
    TSTATOTASTI statoTasti;
    int& NUMASSIESEGUITI = statoTasti.NUMASSIESEGUITI;
    int& NUMASSISTAZESEGUITI = statoTasti.NUMASSISTAZESEGUITI;
    TRISULTATIASSETOTALE RISULTATIVEICOLO{};   // 1..10

    // ---- state ----
    bool& PROVAPFRATTIVA = statoTasti.PROVAPFRATTIVA;
    bool& PROVAATTIVA = statoTasti.PROVAATTIVA;
    bool& PROVATERMINATA = statoTasti.PROVATERMINATA;
    bool& FLAG_TEST_LIBERO_ASSE = statoTasti.FLAG_TEST_LIBERO_ASSE;
    bool& Flag_PartenzaMotori = statoTasti.Flag_PartenzaMotori;
    bool& FLAG_RIEPILOGO_PARZIALE = statoTasti.FLAG_RIEPILOGO_PARZIALE;
    bool& FLAG_ATTESA_RISPOSTA = statoTasti.FLAG_ATTESA_RISPOSTA;
    int& valoreRisposta = statoTasti.valoreRisposta;
    bool& FLAG_RIPETI_PROVA = statoTasti.FLAG_RIPETI_PROVA;
    bool& FLAG_AVANZA_PROVA = statoTasti.FLAG_AVANZA_PROVA;
    bool& FLAG_USCITA_DAI_RULLI = statoTasti.FLAG_USCITA_DAI_RULLI;
    bool& FLAG_STAMPA = statoTasti.FLAG_STAMPA;
    bool PresenzaSX = false, PresenzaDX = false, PresenzaRulli = false;
    bool latoDX = true;
    bool motoreSinistroInMovimento = false, motoreDestroInMovimento = false;
    bool VERIFICAPEDOMETRO = false, SALTAVERIFICAPEDOMETRO = false;
    bool esegui_calcolo_dissimmetria_picco = false;
    QString codiceErrore;
    bool provaSospensioniAttiva = false, provaDeriva = false;

    // ---- settings of the run ----
    // The pace of every loop that polls the bench (period from the parameter store).
    TCADENZA cadenza;
    int ritardoMotori = 1300;
    int tempoAttesaComando = 10;
    int provaSucc = -1;
    int dissimetriaIstantanea = 0;
    bool PRESSSXATTIVO = false;

    // ---- phase flags ----
    bool step1 = false, step2 = false, step7 = false;
    // The axle masses of the step under way are known (weighed, typed or copied).
    bool massePasso = false;
    // A step repeated after it was stopped before its masses were known is weighed again.
    bool pesaturaDaRipetere = false;

    // ---- live values ----
    double velRulloSx = 0, velRulloDx = 0, velRullinoSx = 0, velRullinoDx = 0;
    double velRullinoSxVuoto = 0, velRullinoDxVuoto = 0;
    double frenoSX = 0, frenoDX = 0;
    // The values of the run that the step computations read.
    TVALORICORSA corsa;
    double& maxFrenoSX = corsa.maxFrenoSX;
    double& maxFrenoDX = corsa.maxFrenoDX;
    double& minFrenoSX = corsa.minFrenoSX;
    double& minFrenoDX = corsa.minFrenoDX;
    double& forzaParassitaSx = corsa.forzaParassitaSx;
    double& forzaParassitaDx = corsa.forzaParassitaDx;
    double& maxPressSX = corsa.maxPressSX;
    double& maxPressDX = corsa.maxPressDX;
    double& ped4wd = corsa.ped4wd;
    double pedalometro = 0, pedalometro2 = 0;
    bool impostaPercentualeSlittamento = false;
    bool frenataTroppoVeloce = false, startFrenata = false;
    quint8 statoInput = 0, statoInputSX = 0, statoInputDX = 0;
    QString commutazione = QStringLiteral("NESSUNA");
    double sogliaAcquisizioneFreno = 0;
    double velMinima = 3.0;
    double slittamento = 15;
    int ritardoMotoreDestro = 1300;
    int faultMovimentoMotori = 0;
    int contatoreFault = 0;
    int limiteFault = 5;
    int bias = 0;
    int percentualeSlittamento = 15;
    // Times on the program clock, in milliseconds.
    qint64 startSX = 0, startDX = 0, iniziomem = 0;
    // The latest reading of the periodic checks succeeded: the inputs and speeds above are
    // the board's latest, not those an earlier reading left.
    bool ultimaLetturaRiuscita = false;

    // ---- sample store: one curve per plan step, with its fill indexes ----
    TLETTUREFRENO lettureFreno;

    // ---- braking run, end of step, step outcome and final summary ----
    // The steps of the plan from the step preparation to the final summary.
    virtual void sequenzaProva();
    // The preparation of the step under the cursor (flags, weights or their copy, rows).
    virtual void preparazionePasso();
    // The phases of the step until its measurement is complete (step7) or the test stops.
    virtual void cicloPasso();
    // The braking run: True when it ended on a stop rule (motors stopped), False on Esc.
    virtual bool frenata();
    // The closing of a measured run: too-fast rule, dynamic masses, final display, step7.
    virtual void calcoliFineProva();
    // What follows the step loop: judgement, partial summary, repetition, advance, roll-out.
    virtual void esitoPasso();
    // The step computations of a measured run; the validity code.
    virtual int calcoliPassoCorrente();
    // What the step computations work on, for the current entry.
    TPASSO passoCalcoli();
    // How those computations treat an ordinary step's curves and which imbalance they store:
    // this edition holds the tail at the peak and judges the largest difference.
    virtual TCURVAORDINARIA curvaOrdinaria() const { return TCURVAORDINARIA::TenutaAlPicco; }
    // An edition's own results of the measured step, once the common ones are written.
    virtual void risultatiEdizionePasso() {}
    virtual void riepilogoParziale();
    // The judgement of the step under the cursor for its partial summary.
    virtual TRIEPILOGOPASSO esitoPassoCorrente(const TAVANZAMENTO& avanzamento);
    virtual void frenataNonValida(int V);
    virtual void passoInterrotto();
    // A step that Esc interrupted offers its repeat (F1) or the end of the test (F4), as a
    // step stopped by a failure does (false: Esc ends the test at once).
    virtual bool ripetizioneDopoEsc() const { return true; }
    // The repeat of a four-wheel-drive axle: F1 the whole axle (from its left run), F2 its
    // right run alone.
    void sceltaRipetizione4wd();
    // Roll-out of the vehicle after a step (then F3).
    virtual void uscitaDopoPasso();
    // One read of the bench board's inputs; nothing when it got no sound reply (a silent
    // board, a damaged reply).
    std::optional<quint8> ingressiBanco();
    // Moves the plate-camera photos of the booking to the network output folder.
    virtual void spostaFotoTarga();
    // After a step's partial summary is shown: the plate read by the camera program (none
    // in this edition). True when the step is to be repeated.
    virtual bool riconoscimentoTarga() { return false; }
    // Deletes the camera's answer and image of the booking before a repeat.
    virtual void cancellaFotoTarga() {}
    // The end of the test: truck zero check, efficiencies, final summary and its keys.
    virtual void fineSequenza();
    // The efficiency totals and the command-force bounds over this edition's result
    // entries (also called again by the secondary-brake dialog).
    virtual void CALCOLO_EFFICIENZA();
    virtual void CALCOLO_PEDOMETRO();
    virtual void verificaTaraturaZero();
    virtual void VISUALIZZA_RIEPILOGO_FINALE();
    // The car summary's command-force cells are filled (a pedal meter is configured).
    virtual bool celleComandoRiepilogo() const;
    // An edition's own cells of the car summary, added once the common ones are judged.
    virtual void completaRiepilogoFinale(TRIEPILOGOFINALE& /*r*/, const TTRADUCI& /*traduci*/) {}
    virtual void VISUALIZZA_RIEPILOGO_FINALE_AUTOCARRO();
    // The final summary's contents (the car table, or the truck table), from the results
    // as this edition keeps them.
    virtual TRIEPILOGOFINALE compilaRiepilogoFinale(bool autocarro);
    // The suspension test of an axle, before its first service braking.
    virtual void provaSospensioni(int asse);
    // The step charts of the advanced step, drawn and saved as pictures for the report.
    virtual void disegnaGraficiPasso();
    // Fills one chart for the step under the cursor (PROVAINCORSO), saves its picture in
    // the work folder and shows it.
    virtual void CREA_GRAFICO(TGRAFICOPASSO grafico, int tipoGrafico, int nasse, bool stampafile, bool stazionamento);
    // Whether a chart of the current entry is filled anew; a chart that is not keeps what
    // it showed and only takes its new title.
    virtual bool disegnaGrafico(TGRAFICOPASSO /*grafico*/) const { return true; }
    // The charts write the samples of a two-sided force chart to the braking log.
    virtual bool tracceGraficoDueRuote() const { return true; }
    // The imbalance chart of a two-sided step smooths its curves and marks the largest
    // imbalance in percent (false: the recorded pairs and the largest difference in newton).
    virtual bool dissimmetriaGraficoSmorzata() const { return false; }
    // The imbalance chart's diagonal and limit lines are also written to the graph store.
    virtual bool lineeRiferimentoGraficoMemorizzate() const { return true; }
    // The time axis of a two-sided force chart follows the left curve alone (false: every
    // curve drawn).
    virtual bool asseTempoCurvaSinistra() const { return false; }
    // The command axis of the force-against-command chart ends at the largest command force
    // rounded to a whole daN, plus 2 (false: at that force as it stands, plus 2).
    virtual bool asseComandoArrotondato() const { return false; }
    // F2 during a test: shows the step charts of the current axle, or hides them.
    virtual void graficiPassoF2();
    // The final chart view (1 first axle, 2 second axle, 3 parking axle) of the step the
    // keys put under the cursor: its charts titled with the axle's word and filled.
    virtual void graficoFinale(int quale);
    // The step under the cursor is a parking step.
    bool passoStazionamento() const;

    // ---- suspension and drift ----
    // The EUSAMA value of one wheel from its stored trace, shown with the axle's imbalance
    // after the right wheel.
    virtual void calcoloEUSAMA(int canale);
    // The EUSAMA value of a wheel from its trace and static load (0: not measured).
    virtual int valoreEusamaRuota(int canale, const std::vector<int32_t>& campioni, int32_t P);
    // The EUSAMA and imbalance values are painted by their value bands.
    virtual bool coloriEusama() const { return true; }
    // Each wheel's trace is shown alone in the upper graph, its value in the label beside
    // it, the lower graph and its label hidden (false: the axle's left trace above with its
    // value, the right one below with its own).
    virtual bool graficoSospensioniPerRuota() const { return false; }
    // The two load traces of the axle in the graphs.
    virtual void VISUALIZZA_GRAFICO_SOS(int asse);
    // The suspension summary (the "SOS" link of the final summary).
    virtual void sosLinkClick();
    // The summary's values, as this edition paints them.
    virtual TRIEPILOGOSOSPENSIONI riepilogoSospensioniVeicolo() const;
    // The drift test of an axle as it drives over the plate towards the rollers.
    virtual void PROVA_DERIVA(int asse);
    virtual bool VERIFICA_PRESENZA_VEICOLO_PESO();
    // The drift plate at rest, read until it answers: a plate that does not answer one read
    // (the board's sends and waits) is said to the operator, whose F3 goes on without the
    // drift reading and whose F4 leaves, each as the edition's drift test takes them, while
    // the plate is read again. Letto: `riposo` holds the plate at rest; Lasciato: F3;
    // Uscita: F4; Fine: the test stopped (Esc) or the program ends.
    enum class TRIPOSODERIVA { Letto, Lasciato, Uscita, Fine };
    TRIPOSODERIVA leggiRiposoDeriva(int& riposo);
    // The drift summary (the "DER" link of the final summary).
    virtual void derLinkClick();
    // The drift summary is brought in front of the other panels.
    virtual bool riepilogoDerivaDavanti() const { return true; }
    // With the drift plate, before a new service step: the drift test (first axle), then
    // the weighing and the wait for the vehicle on the rollers.
    virtual void derivaEPesatura();
    // The values the suspension and drift files take.
    void compilaDatiReferto(TDATIREFERTO& dati) const;

    TSOSPENSIONIPROVA sospensioni;   // sized for the axles of the plan at the first test
    TDERIVAPROVA deriva;
    bool derivaPosteriore = false;   // the drift summary shows its rear row
    TPANNELLOEUSAMA pannelloEusama;  // the result labels as last shown

    bool step3 = false, step4 = false, step5 = false, step6 = false;
    qint64 time1 = 0;            // start of braking, program clock ms
    int TEMPOMAXPROVA = 60000;
    double valPed1 = 0, valPed2 = 0;
    bool usoPedalometro1 = true;
    bool sogliaPedalometro = false, sogliaPressione = false;
    double press4wd = 0;
    double maxFrenoSXPrec = 0, minFrenoSXPrec = 0, maxPressSXPrec = 0, minPressSXPrec = 0;
    double slittamentoSX = 0, slittamentoDX = 0;
    TANELLOFRENATA DATIFRENATA;
    TLETTUREFRENO lettureFrenotemp4wd, lettureFreno2;
    int validita = -1;             // the last step's validity code
    TRIEPILOGOPASSO riepilogoPasso;
    TRIEPILOGOFINALE riepilogoFinale;
    qint64 finemisura = 0;
    // The result charts as last filled, and the graph store the report reads (three
    // graphs per plan step).
    std::array<TCURVEGRAFICO, NUMEROGRAFICIPASSO> grafici = graficiIniziali();
    std::unique_ptr<telencodatigrafico> datigraficofreno = std::make_unique<telencodatigrafico>();
    tindicielencodatigrafico indicielencodatigrafico{};

    // ---- end of the test ----
    // The end-of-test keys with their files (made on first use).
    TTASTIFINEPROVA& tastiFineProva();
    // F2's archive or F4's files are under way (their waits let the keys through).
    bool consegnaInCorso() const;
    // What the keys need of the running test.
    void uscitaRulli(bool avanti) override;
    void riavviaProva() override;
    void abbassaEspulsore() override;
    void chiudiProva() override;
    void mostraTasti(const std::array<QString, 4>& didascalie) override;
    void mostraRiepilogoFinale() override;
    void tracciaTasto(const QString& riga) override { traccia(riga); }
    // The result-file writers of this edition.
    virtual std::unique_ptr<TSCRITTOREREFERTI> creaScrittore(const TDATIREFERTO& dati);
    // The end-of-test files of this edition (archive, signing, delivery).
    virtual std::unique_ptr<TCONSEGNA> creaConsegna(TSCRITTOREREFERTI& scrittore,
                                                    const TIMPOSTAZIONICONSEGNA& impostazioni,
                                                    IREFERTOPROVA& referto, TCERCACHIAVE cercaChiave);
    // What the result files and the report take from this test besides its results: the
    // configuration and limits row (through the services), the end time, the final outcome,
    // the suspension and drift values.
    virtual void datiReferto(TDATIREFERTO& dati);

protected:
    // While one lives, Esc and a key that answers the run's question also end the board
    // client's wait in progress (its stop flag): a board that does not answer holds the key
    // up no longer than the press.
    class TLETTURAINTERROMPIBILE {
    public:
        explicit TLETTURAINTERROMPIBILE(TPROVARULLIBASE& p) : prova(p)
        {
            prova.m_escFermaScheda = prova.m_rispostaFermaScheda = true;
        }
        ~TLETTURAINTERROMPIBILE() { prova.m_escFermaScheda = prova.m_rispostaFermaScheda = false; }
        TLETTURAINTERROMPIBILE(const TLETTURAINTERROMPIBILE&) = delete;
        TLETTURAINTERROMPIBILE& operator=(const TLETTURAINTERROMPIBILE&) = delete;

    private:
        TPROVARULLIBASE& prova;
    };

    // ---- the view, set only where something changes ----
    // A loop repeats its prompts, captions and gauges every cycle; the view gets a value
    // only when it differs from what the run last gave it. Showing or hiding a panel, or
    // zeroing the gauges, forgets what was shown, so the next value always goes through.
    void mostraPannello(TVISTAPROVARULLI::Pannello pannello, bool visibile);
    void azzeraIndicatori();
    void dimenticaVista() { m_vista = {}; }
    void aggiornaSecondi(const QString& testo);
    void aggiornaAvviso(const QString& testo);
    void aggiornaPresenza(bool sx, bool dx);
    void aggiornaPedometri(int ped1, int ped2);
    // The command-force bars and captions of the measuring panel (left, right; a bar
    // without a value is left as it is).
    void aggiornaSforzoComando(std::optional<double> sx, std::optional<double> dx);
    // Both command-force bars to 0 with the captions "000" of a run that has read nothing;
    // the next value shown replaces them.
    void azzeraSforzoComando();
    // The line pressure bars (left, and the right one when given), in whole kPa.
    void aggiornaPressioni(double sx, std::optional<double> dx);
    void aggiornaIndicatore(int divisore, double x);
    void aggiornaLancetta(int divisore, double x);
    // The left force label and track bar, the dial left as it is.
    void mostraForzaSinistra(int divisore, double x);
    // Both force labels' text, the dial and bars left as they are.
    void testiForza(const QString& testo);
    // The imbalance label, and the colour of the dial's section by the judgement (none: the
    // section is left as it is).
    void aggiornaDissimetria(const QString& testo, std::optional<bool> entroLimite);
    // The dial's section between the left and the right force, in the display unit.
    void aggiornaSezione(int divisore, double sx, double dx);

    // ---- helpers of the phases ----
    bool autocarro() const;
    bool dueSchede() const;   // a truck bench with one board per side
    QString fileLavoro(const QString& nome) const;
    bool esisteFileLavoro(const QString& nome) const;
    void traccia(const QString& testo) const;         // error.log, only with FLAGDEBUG
    void tracciaSempre(const QString& testo) const;   // error.log
    void logProva(const QString& testo) const;        // the program log, always
    void logFase(const QString& testo) const;         // the program log, when the edition logs its phases
    void logFile(const QString& file, const QString& testo, bool soloDebug = true) const;
    // The ejector moves for this vehicle and step.
    bool regolaEspulsore() const;
    // The rollers driven to roll the vehicle out (F3 forward, F2 backward).
    void rulliPerUscita(bool avanti);
    // A roll-out a key asked for while a board's reply was awaited (forward: true), made at
    // the run's next cycle.
    std::optional<bool> m_rulliRichiesti;
    // Clears the request flags after an operator's F1 on a fault.
    void ripristinaDopoRipetizione();
    // Refreshes what the end-of-test files read (before a key that may write them).
    void aggiornaDatiFineProva();
    // The command forces of the pedal meter into valPed1/2, pedalometro/2, usoPedalometro1
    // (with `usaCanale1` a car's second channel reads 0).
    void letturaPedalometro(bool usaCanale1);
    bool usaCanale1() const;
    // The truck conditions of a braking step: a truck bench with extrapolated forces, a
    // service step, a brake that is not hydraulic (the line pressures are followed).
    bool condizioniAutocarro(const TPROVEPERASSE& passo) const;
    // The line pressures of one braking cycle of run `corsaLato` (1 left or both sides, 2 the
    // right run of a four-wheel-drive axle): the highest reached (with `ariaCompressa`) and,
    // on a four-wheel-drive air-braked axle, the left run's pressure that the right run
    // reaches (sogliaPressione). True when the right run is at that pressure in this cycle.
    bool pressioniCiclo(int corsaLato, bool ariaCompressa, double pressione, double pressione2);
    // The pedal comparison of a four-wheel-drive axle braked in two halves: the left run
    // (`corsaLato` 1) leaves its pedal maximum in `riferimento`; the right run stops once
    // its pedal reaches it (`oltre`: passes it). A left run that saw no command force, or a
    // bench without a pedal meter (`conMisuratore` false), gives nothing to compare: the
    // right run does not end at its first cycle. The right run's force maximum rises with
    // each comparison (`alzaMassimoDestro`; false: it is left to the recording, which stops
    // raising it once the pedal has reached the left one's).
    void confrontoPedale4wd(int corsaLato, double& riferimento, bool oltre, bool conMisuratore = true,
                            bool alzaMassimoDestro = true);
    // The debug lines of a wheel that reached the slip limit: its follower speed as the
    // slip rule compared it (`rullino`), its idle speed, its roller speed, its slip, the limit.
    void tracciaSlittamento(bool sinistro, double rullino) const;
    // One braking cycle's start rule: out of braking the start values restart (and the
    // countdown reads "0 s" where secondiAZeroSenzaFrenata says so); in braking
    // its start time is taken once and, with air brakes, the first pressures and the
    // pressure and force pairs.
    // With `mantieniMassimiComando` a cycle below the start keeps the command-force maxima
    // (a braking whose measurement is over and is being released).
    void cicloInizioFrenata(bool frenando, bool ariaCompressa, bool misto, double pressione, double pressione2,
                            bool mantieniMassimiComando = false);
    // The slip of each side from the roller speeds (the follower speeds it compared).
    void calcoloSlittamenti(double& rullinoSx, double& rullinoDx);
    // Speed selection of a truck bench before every start command, then a 50 ms pause
    // unless `pausa` is false.
    void selezioneVelocita(bool pausa = true);
    // The board's slip limit and continuous reading after a motor start.
    void inviaSlittamento(const QString& percentuale);
    // The current step and test of the plan (clamped into the plan's range).
    TPROVEDAFARE& passoCorrente();
    TPROVEPERASSE& provaCorrente();
    TRISULTATIASSE& risultatiCorrenti();
    static int arrotonda(double v);   // halves to even
    // One side of the suspension test: panel, acquisition, trace, EUSAMA. False when the
    // test stopped (the motors and panels then have their stop).
    virtual bool latoSospensioni(const QString& lato, int canale);
    // The panel of one side ("S" or "D") from its start to the moment its trace is to be
    // fetched, with its prompts; false when the test stopped first.
    virtual bool pannelloSospensioni(const QString& lato);
    // The side's trace fetched from the motor board into its row `canaleScheda` once the
    // panel has run; false when the board gave none.
    virtual bool acquisizioneSospensioni(const QString& lato, int canaleScheda);
    // After the trace was copied: the board's trace log on and the motors' stop.
    virtual void dopoTracciaSospensioni();
    // The panel of side `lato` was stopped and its trace did not come: true when the side is
    // run again; false when the test stopped.
    virtual bool latoSenzaTraccia(const QString& lato);
    // How long "PROVA EFFETTUATA" stands before the trace is processed (ms).
    virtual qint64 attesaElaborazioneSospensioniMs() const { return 200; }
    // The panel commands of the single-panel mode: a side's panel started (true when the
    // board took it), the running panel stopped.
    bool avviaPannello(bool sinistro);
    bool fermaPannello();
    // Axles of the plan (of the vehicle while no plan is built).
    int assiDelPiano() const;
    // The service step of an axle in the plan; 0 when none.
    int passoServizioAsse(int asse) const;
    // The suspension store sized for the plan; false (logged) for an axle beyond it.
    bool asseSospensioni(int asse);

private:
    // What the run last gave the view.
    struct TULTIMAVISTA {
        std::optional<std::array<QString, 3>> testi;
        std::optional<QString> secondi, avviso, dissimetria;
        std::optional<bool> dissimetriaEntro;
        std::optional<std::pair<double, double>> sezione;
        std::optional<std::pair<bool, bool>> presenza;
        std::optional<std::pair<int, int>> pedometri;
        std::optional<int> barraSX, barraDX;
        std::optional<std::pair<int, std::optional<int>>> pressioni;
        // (bar value, label text, divisor)
        std::optional<std::tuple<int, QString, int>> indicatore, lancetta;
    };
    TULTIMAVISTA m_vista;
    void mostraTesti(const QString& t1, const QString& t2, const QString& t3);
    void aggiornaForza(std::optional<std::tuple<int, QString, int>>& ultimo,
                       void (TVISTAPROVARULLI::*mostra)(int, double),
                       int divisore, double x);

    struct TFINEPROVA;
    bool m_chiusuraRichiesta = false;
    // The test ends without the interrupted step's keys: F4 ended it, or the window closed.
    bool m_fineSenzaRipetizione = false;
    // Esc also ends the board client's own wait (its stop flag) while this is set.
    bool m_escFermaScheda = false;
    // So does a key that answers the run's question, while this is set.
    bool m_rispostaFermaScheda = false;
    void rispostaFermaScheda();
    std::shared_ptr<TFINEPROVA> m_fine;   // shared_ptr: the type is complete only in fineprova.cpp
};
