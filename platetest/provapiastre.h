#pragma once
// TPROVAPIASTRE: the plate brake test as a run without widgets. It borrows the program
// state (bench, board clients, vehicle), talks to the operator through TVISTAPROVAPIASTRE
// and to the main window through TSERVIZIPROVA. The whole test runs inside esegui(); the
// keys reach it only through the flags and counters below, which every wait reads again.
// Every wait is a wait on the program clock that ends on its event, when the test stops
// (Esc, a fatal error) or when the program exits.
//
// The editions derive from it and replace single phases: every phase is virtual. The
// run holds the whole plan and every result record: keep it on the heap.

#include "platetest/graficopiastre.h"
#include "platetest/pianopiastre.h"
#include "platetest/riepilogopiastre.h"
#include "platetest/scrittorepiastre.h"
#include "provacomune/fotocamera.h"
#include "provacomune/valoricorsa.h"
#include "provacomune/serviziprova.h"
#include "provacomune/vistaprova.h"
#include "stato/programma.h"
#include "common/cadenza.h"

#include "instruments/recordpiastre.h"
#include "instruments/risultatiasse.h"

#include "engine/pstrfrenikvr.h"

#include <QString>
#include <QTime>

#include <array>
#include <functional>
#include <memory>
#include <set>

class TconnectScheda;
class TConnectPIASTRE;
class TconnectPed;
class StatoVuvived;
class TCONSEGNA;

// What the plate test shows besides the generic view.
class TVISTAPROVAPIASTRE : public TVISTAPROVA {
public:
    // The plate diagram of the start panel (2, 4 or 6 plates): hidden, or shown; a diagram
    // that is not on show is laid out first for the bench and, on two plates, for the
    // channel `canale` whose data arrive (disposizionePiattaforma).
    virtual void mostraPiattaforma(bool /*visibile*/, int /*numPiastre*/, int /*canale*/ = 0) {}
    // A plate channel of the diagram (its weight or brake shape): being read (yellow) or its
    // data received (green).
    virtual void canalePiattaforma(int /*canale*/, bool /*ricevuto*/) {}
    // The title's text colour, kept until it is changed again: yellow while the title blinks
    // for the vehicle to leave, orange once the plates are free.
    enum class TCOLORETITOLO { Giallo, Arancio };
    virtual void coloreTitolo(TCOLORETITOLO /*colore*/) {}
    // The partial summary of the run just made.
    virtual void mostraRiepilogoPasso(const TRIEPILOGOPASSOPIASTRE& /*r*/, bool /*visibile*/) {}
    // The step summary's panel in front (the graph is drawn on it).
    virtual void riepilogoInPrimoPiano() {}
    // The button bar taken off the screen until the next row of keys shows it again; the
    // function and digit keys stay live. A view without a bar of its own shows the four
    // keys blank.
    virtual void nascondiPulsanti() { mostraPulsanti({QString(" "), QString(" "), QString(" "), QString(" ")}); }
    // The final summary shown again as it was built (after the plate photo of the photo
    // button), with the start panel and the photo away.
    virtual void riportaRiepilogoFinale() {}
    // The title line taken off the screen (the next title shows it again).
    virtual void nascondiTitolo() {}
    // The start panel (the three centre lines) taken off the screen; the next centre texts
    // show it again.
    virtual void nascondiAvvioProva() {}
    // The out-of-limit lines at the bottom of the step summary taken away (the summary
    // itself stays as it is).
    virtual void nascondiMessaggioVelocita() {}
    // The run has returned from the test (esegui): the form may close now (idle close).
    virtual void fineEsecuzione() {}
    // The final summary (verdict included) taken away and the start panel shown in its place:
    // a new step, or the whole test again, never runs under an earlier verdict.
    virtual void nascondiRiepilogoFinale() {}
    // The plate photo: the plate typed, the plate read, whether it was recognised, the
    // picture file (empty when none could be made).
    virtual void mostraFotoTarga(const QString& /*targa*/, const QString& /*riconosciuta*/, bool /*riconosciuta*/,
                                 const QString& /*foto*/) {}
    virtual void nascondiFotoTarga() {}
    virtual bool fotoTargaVisibile() const { return false; }
    // The note dialog of the end of test; the note typed (the given one when closed).
    virtual QString chiediNota(const QString& motivo, const QString& nota) { (void)motivo; return nota; }
    // The integrated speed of a replayed run.
    virtual void mostraVelocita(const QString& /*testo*/) {}
    // The graph: the display copy of a run (curves and times) with the channels shown, on
    // the time scale `scala` (its default fits the whole run); the channel labels take the
    // colours of their channels.
    virtual void mostraGrafico(const TGRAFICOPIASTRE& /*copia*/, const TVISIBILITACANALI& /*visibili*/,
                               const TSCALATEMPO& /*scala*/) {}
    // The graph taken away with its channel labels: the run shown recorded no curve.
    virtual void nascondiGrafico() {}
    // The final summary's graph icon offered, or not when no run of the test recorded a curve.
    virtual void offriGrafico(bool /*offerto*/) {}
    // The captions of the graph's channels 1..13 (an empty one clears its channel's).
    virtual void didascalieGrafico(const std::array<QString, 20>& /*testi*/) {}
    // The graph view of the final summary, entered (partial summary values hidden) or left.
    virtual void vistaGrafico(bool /*attiva*/) {}
    // The graph as wide as its row of channel labels, from the left edge of the first
    // weight label (PANTSX) to the right edge of the last brake label (FPOSDX).
    virtual void graficoSulleEtichette() {}
    // The graph text file of the curves last shown; False when it could not be written.
    virtual bool salvaGrafico(const QString& /*file*/) { return false; }
    // The final summary asks for the test to end by itself (Timerchiudi): one second later
    // the form calls the run's TimerchiudiTimer.
    virtual void chiusuraAutomatica() {}
    // F2 or F3 makes the report (`inCorso`) or has made it: its button disabled meanwhile,
    // the wait cursor shown; afterwards the button enabled again and the cursor restored.
    virtual void attesaPulsante(int /*pulsante*/, bool /*inCorso*/) {}
};

// The library calls of a run that take samples: the engine's in-data. Bound to the
// library's exports where the program builds the test; a test may leave them empty.
struct TINGRESSOVUVIVED {
    // Makes the program-wide engine when there is none (start of the test) and deletes it
    // (closing of the form).
    std::function<void()> creaMotore;
    std::function<void()> eliminaMotore;
    std::function<void(int n)> numeroCampioni;
    std::function<void(int indice, const CellInfo_PstrFreniKvr& c)> campione;
    // The service-brake analysis of the in-data; False when the library refused it.
    std::function<bool(const ImpostazioniFrenata_PstrFreniKvr& impostazioni, int n, FrenataRes& risultati)> analisiUtente;
};

class TPROVAPIASTRE {
public:
    TPROVAPIASTRE(TPROGRAMMA& programma, TSERVIZIPROVA& servizi, TVISTAPROVAPIASTRE& vista);
    virtual ~TPROVAPIASTRE();
    TPROVAPIASTRE(const TPROVAPIASTRE&) = delete;
    TPROVAPIASTRE& operator=(const TPROVAPIASTRE&) = delete;

    // ---- the run ----
    // The whole test (FormActivate): start-up, step loop, closing. Ignored while a test
    // runs and once the test has finished.
    virtual void esegui();
    // Connection and board preparation; False when the step loop must not run.
    virtual bool avvio();
    // Board versions, address moves and firmware version (first half of the preparation).
    virtual QString versioniEIndirizzi();
    // Zeroing of every active plate's channels and the weight triggers (second half).
    virtual void azzeramentoETrigger();
    // The active plates by the test mode and the plant entries.
    std::set<int> piastreAttive();
    // The pedal meter's own port (not for the meters the keypad program feeds).
    void apriPedalometro();
    virtual void verificaPedometro();
    // One pass of the step loop.
    virtual void passo();
    // Records the braking run; False on an acquisition error.
    virtual bool acquisizione();
    // New plate boards: the channels the step waits for (`maxCanali`) and, side by side or
    // wheel by wheel, the channels switched on for the run.
    void impostaCanaliPasso();
    // The analysis of the samples just recorded and the per-axle results.
    virtual void analisi();
    // The pedal meter's peaks of the run just recorded into MAXVALOREPED1/2 (0 without a
    // meter).
    void piccoPedali();
    // The entry speed of the run: the analysis' own, the plate-board client's measured one
    // (CALCOLOVELPIASTRE), or the truck analysis' first axle on the multi-plate bench.
    float velocitaIngresso(const TrisultatiAnalisiFrenata& analisi) const;
    // After the per-axle results of every analysed run: the command forces, the imbalances
    // (`dissimmetria`: the analysis left them to be computed from the forces), the
    // efficiencies and the step summary, then the graph of entry `grafico`.
    void calcoliERiepilogoPasso(bool dissimmetria, float velocita, int grafico);
    // The step summary of the run just made (its verdicts in PROVAVALIDA and PROVAREGOLARE)
    // and the graph of entry `grafico`, for a valid run or with the "grafico.txt" marker.
    void riepilogoDelPasso(float velocita);
    void graficoDelPasso(int grafico);
    // The trace blocks of the analysis results and of a result record (debug only).
    void tracciaAnalisi(const TrisultatiAnalisiFrenata& analisi, float velocita) const;
    void tracciaRecord(const TRISULTATIASSE& r) const;
    // The multi-plate truck bench: each axle's forces extrapolated to the reference
    // pressure (service runs of a truck plant with extrapolated forces, not hydraulic),
    // from the extremes of a bench that measures no line pressure.
    void estrapolateAutocarro();
    // The truck analysis of the multi-plate bench (samples into the plate-board client).
    virtual void analisiMultipiastre(bool parcheggio);
    // The multi-plate bench's command channels (the board's channels 31..34, for the
    // graph's rows of the pedal force and the line pressures) into the plate-board
    // client's `daticomandi`, each read once after the plates have delivered, as the
    // board's counts.
    void leggiComandiMultipiastre();
    // The vehicle record of the truck analysis (limits of the run's kind).
    tdatiVeicolo datiVeicoloAutocarro(bool parcheggio) const;
    // Its per-axle results into RISULTATIVEICOLO, axle by axle with the parking records.
    void copiaRisultatiAutocarro();
    // The truck graph of the multi-plate bench (axles 1 and 2), shown at once.
    void graficoAutocarroMultipiastre();
    // The raw curves of the run just recorded, with the "grafico.txt" marker in the work
    // folder: block 1 shown, then the operator's OK. False without the marker.
    bool graficoGrezzoSeRichiesto();
    // Photo, decision and leaving the plates.
    virtual void fineStep(bool erroreAcquisizione);
    virtual void fotoTarga();
    virtual void uscitaPiastre(bool erroreAcquisizione);
    // The wait for the vehicle to leave the plates, on the bench's board client; sets
    // lineaMuta when the line fell silent meanwhile.
    void attesaDiscesa(bool erroreAcquisizione);
    // The line fell silent: F1 (try again) or F4 and Esc (leave). True for F1.
    bool decisioneLineaMuta();
    // The bench's line fell silent in this step: only F1 and F4 act, and no wait is made on it.
    bool lineaMuta = false;
    // After the step loop: ports closed, final summary or close request.
    virtual void chiusura();
    // The board's and the pedal meter's lines given back and the board's events detached.
    void rilasciaLinee();
    // The form's idle check: True when the form must close now, that is once the run is out
    // of the test and the test was aborted or failed (neither running nor finished) or a
    // close was asked for.
    bool ApplicationEvents1Idle() const;

    // ---- the controller board's events (new plate boards), attached by the start-up and
    // detached when the test closes ----
    void collegaEventiScheda();
    void scollegaEventiScheda();
    // The board reads a plate channel's stored data (tipo 0 before, 1 after a good read).
    void RICEVUTIDATIVUVIVED(quint8 vuvived, quint8 tipovalori);
    // A trigger code letter of the boards.
    void RICEVUTITRIGGERVUVIVED(quint8 codice);
    // Raised again and again while the board waits for the vehicle to leave: the title
    // blinks.
    void AttesaDiscesa();
    // Multi-plate bookkeeping: plates whose data arrived, a trigger run under way, the
    // start-of-trigger hook done.
    int PIASTREACQUISITE = 0;
    bool FLAGTRIGGER = false;
    bool flag_start_memo = false;

    // ---- the plate library's notifications (posted events carrying copies) ----
    // Code 1001..1008 with the live block (1001) or the result block (1004), when given.
    void notifica(int codice, const LetturaCelle* lettura, const FrenataRes* risultati);
    // Code 1004: the braking run the library recorded and analysed.
    void frenataCompletata(FrenataRes r);
    // The counters point at a run of the plan (its texts can be read).
    bool corsaNelPiano() const;
    // The extrapolated forces of mixed and air brakes from the test's extremes (`estremi`).
    double FORZA_ESTRAPOLATA_MISTO(const QString& lato, bool asseAnteriore) const;
    double FORZA_ESTRAPOLATA_PNEUMATICO(const QString& lato) const;
    // ---- the graph ----
    // Shows the curves of run n (1..10): smoothed copy, channels by the vehicle; no graph at
    // all when the run recorded no curve.
    void VISUALIZZA_GRAFICO(int n);
    // Some run of the test recorded curves: the graph view has a graph to show.
    bool graficiRegistrati() const;
    // The graph icon of the final summary: the graph view, F1..F3 choose the graph.
    void Image1Click();
    // The graph view offers the graph of run n (1..3) on its key.
    bool graficoOfferto(int n) const;
    // A channel label: the channel shown or hidden.
    void PANTSXClick(int canale);
    // "Salva Grafico": the curves last shown into "PROVAGRAFICO.PRV" of the program folder.
    bool SalvaGrafico1Click();
    // The final summary with its computations (end of the test, leaving the graph view):
    // the imbalance is computed again in the side-by-side mode, and at the end of the test
    // also wheel by wheel (`fineProva`).
    void mostraRiepilogoFinaleProva(bool fineProva = true);
    // The vehicle's efficiencies (the secondary-brake dialog calls it after a new layout).
    void CALCOLO_EFFICIENZA();
    // The final summary of a car, motorcycle or light vehicle, and of a truck, as the
    // records and totals stand; each may start Timerchiudi.
    void VISUALIZZA_RIEPILOGO_FINALE();
    void VISUALIZZA_RIEPILOGO_FINALE_AUTOCARRO();
    // Timerchiudi fired: a finished test that ended on an error, or on a bench that closes
    // every test at its end, is ended with F4.
    void TimerchiudiTimer();
    // Timerblink fired: the title blinks once ("SCENDERE DALLE PIATTAFORME", then nothing),
    // and the pending events are let through.
    void TimerblinkTimer();
    bool RIEPILOGOGRAFICO = false;
    TVISIBILITACANALI canaliVisibili = visibilitaIniziale();

    // Replays the run recorded in "prova1.prv" of the program folder through the library;
    // False (with a message) when the file is missing or holds too few samples.
    bool carica_prova();

    // ---- keys ----
    void PULSANTE1Click();
    void PULSANTE2Click();
    void PULSANTE3Click();
    void PULSANTE4Click();
    // F3 skips the pedal-meter check while it runs, else it is PULSANTE3.
    void BTNPULSANT3Execute();
    // The digit keys act as F1..F4.
    void tastoCifra(int cifra);
    void ESC();
    // Advances the plan after a valid run; sets PROVATERMINATA after the last one.
    void avanza();
    // The test is finished but its run has not yet shown the final summary (the vehicle
    // leaves the plates after the last run): the finished test's keys wait.
    bool riepilogoFinaleInArrivo() const;

    // ---- prompts and logs ----
    void VISUALIZZA_AVVIOPROVA(const QString& t1, const QString& t2, const QString& t3);
    // The first centre line alone: the other two keep what they show.
    void VISUALIZZA_PRIMA_RIGA(const QString& t1);
    void VISUALIZZA_PULSANTI(const QString& p1, const QString& p2, const QString& p3, const QString& p4);
    void NASCONDI_PULSANTI();
    void VISUALIZZA_TITOLO(const QString& t);
    // A trace line (error.log when debugging) and a line written always.
    void traccia(const QString& riga) const;
    void logSempre(const QString& riga) const;
    QString TRADUCI(const QString& t) const { return servizi.TRADUCI(t); }
    // Waits up to ms on the program clock; ends early when the test stops or `fine` holds.
    void attendi(qint64 ms, const std::function<bool()>& fine = {});

    // ---- borrowed state ----
    TPROGRAMMA& programma;
    TSERVIZIPROVA& servizi;
    TVISTAPROVAPIASTRE& vista;
    TconnectScheda* cypress = nullptr;
    TConnectPIASTRE* ConnectPiatsre = nullptr;
    TconnectPed* pedalometro = nullptr;
    StatoVuvived* vuvived = nullptr;
    TINGRESSOVUVIVED ingresso;
    // The pace of the loops that poll the bench.
    TCADENZA cadenza;

    // ---- plan, results, flags ----
    TPIANOPIASTRE piano;
    TRISULTATIASSETOTALE RISULTATIVEICOLO{};
    TRISULTATIASSETOTALE RISULTATIVEICOLO2{};   // the truck analysis, one record per axle
    TRIEPILOGOPASSOPIASTRE riepilogoPasso;
    std::set<int> PIASTREATTIVE;
    int TOTPROVEPERASSE = 0;
    // Set by the opener: 2 for a trailer O3/O4, and the two axle groups typed.
    int ASSIMOTRICE = 0, GRUPPOASSI1 = 0, GRUPPOASSI2 = 0;
    int MAXVALOREPED1 = 0, MAXVALOREPED2 = 0;
    // The last notification code and the pedal values of the last live block.
    int COMANDORICEVUTO = 0;
    int valoreped1 = 0, valoreped2 = 0;
    // The test's pressure and force extremes of the extrapolated forces.
    TVALORICORSA estremi;
    bool PROVAATTIVA = false;
    bool PROVAPFRATTIVA = false;
    bool PROVATERMINATA = false;
    bool PROVAVALIDA = false;
    bool PROVAREGOLARE = false;
    bool VEICOLOUSCITO = false;
    bool FLAG_RICONOSCIMENTO_TARGA = false;
    bool VERIFICAPEDOMETRO = false, SALTAVERIFICAPEDOMETRO = false;
    bool ATTESARISPOSTA = false;
    int TASTOPREMUTO = 0;
    bool ripeti = false;
    QString codiceErrore;
    // The end of the measurement: the time the final summary was built (or the test ended
    // early); the brake-test file's and the report's end time.
    QTime finemisura;
    QString titolo;
    // The centre lines as last given (before translation).
    std::array<QString, 3> testiCentrali{};
    // The close request went to the form.
    bool chiusuraRichiesta = false;
    // A test is running inside esegui() (a second activation is ignored).
    bool inEsecuzione = false;
    // esegui() has run at least once (the idle check waits for the test's start).
    bool avviato = false;
    // The old plate boards' line did not open: the start-up ended with the form open.
    bool portaNonAperta = false;
    // F4's files are being written and delivered.
    bool uscitaInCorso = false;

    // ---- the end of the test (bound by the form to the shared delivery) ----
    // F2 on a finished test: archive and PDF.
    std::function<void()> archivia;
    // F3 on a finished test: print.
    std::function<void()> stampa;
    // F4 on a finished official test: the files, signed and delivered; False keeps the
    // form open (a result file could not be written).
    std::function<bool()> fileUscita;
    // The shared delivery with the plate test's writer (the defaults of the three above).
    void archiviaPredefinito();
    void stampaPredefinita();
    bool fileUscitaPredefinita();
    void archiviaRevisione();
    // The curves of every run, for the revision archive.
    TDATIGRAFICIASSE DATIGRAFICIASSE;
    // The final verdict of the summary shown.
    bool esitoFinale = false;

private:
    // The graphs the graph view offers on F1..F3 (index 1..3): a run the plan holds, whose
    // curves the test recorded.
    std::array<bool, 4> m_graficiOfferti{};
    // The display copy of the graph shown (large: on the heap) and its time scale.
    std::unique_ptr<TGRAFICOPIASTRE> m_graficoMostrato;
    TSCALATEMPO m_scalaMostrata;
    // The graph shown anew: `g`, the channels as they stand, on the time scale `scala`.
    void mostraCurve(const TGRAFICOPIASTRE& g, const TSCALATEMPO& scala = {});
    // A braking was recorded in this test; the samples of the last one as handed to the
    // plate-board client (whose copy the analysis trims in place), for a parking run from
    // standstill.
    bool m_registrato = false;
    std::unique_ptr<Tdatafrenata> m_ultimaFrenata;
    int m_ultimaNumero = 0;
    // F2's button is disabled while its report is made (enabled again once F2 is done).
    bool m_attesaArchiviazione = false;
    // This test's plate photo is in the program folder ("referto.jpg"): a later run keeps it.
    bool m_fotoDelTest = false;
    struct TFINEPROVA;
    std::shared_ptr<TFINEPROVA> m_fine;
    TCONSEGNA& consegna();
    // F2 or F4 is archiving or delivering the finished test.
    bool consegnaInCorso() const;
    bool fermata() const { return !PROVAPFRATTIVA; }
    QString cartellaLavoro() const;
    int consenso(const QString& m1, const QString& m2);
};
