#pragma once
// TPROVARULLISERBIA: the roller brake test of the Serbian edition. It is the base run with
// these differences: the boards are tried three times each at start-up and the bench
// board's revision chooses the converter resolution; the drift test of both axles comes
// before the pedal meter; there is no declared-mass path; the weighing settles sooner
// within a narrower band and can use the external scales; each suspension wheel has its
// own result and repeat; the step chain has a lock run (the force at wheel lock) and an
// ovality acquisition (a steady pedal held in a band below the lock forces), and the ovality
// of each wheel is judged; the braking counts down 20 or 30 s and gives a car bench 30 s; a
// blocked wheel or a lost connection ends the run for the operator's repeat; the
// four-wheel-drive comparison holds 2000 points a side; a key row keeps a repeat request;
// the step computations end an ordinary step's curves at their peaks, and a car axle's
// imbalance is the larger of its peaks' one and the running imbalance of the smoothed curves.
//
// The free single-axle test (FLAG_TEST_LIBERO_ASSE) runs in this edition.

#include "rollertest/ovalizzazioneserbia.h"
#include "rollertest/provarullibase.h"

#include <optional>

// A truck bench's motor board of these revisions manages the electric brake: "QM rev3",
// "QM rev4", "QM rev5", "QM rev5.3" and "TRU rev5c2". The UK test's list has no "TRU rev5c2".
bool gestioneFrenoElettricoDaVersione(const QString& versioneMotori);
bool gestioneFrenoElettricoDaVersioneUK(const QString& versioneMotori);

// The drift plate: the reading in millimetres from the rest value `riposo`, the value
// `lettura` and the plate's millivolts per millimetre, rounded half to even; nothing when
// the ratio is 0 (a configuration error, never a division).
std::optional<int> derivaMillimetriSerbia(int riposo, int lettura, double rapportoMillivoltMillimetri);
// The extremes of one axle's drift reading; the value shown is the one of larger size,
// the lowest on a tie.
struct TESTREMIDERIVASERBIA {
    int massimo = -500;
    int minimo = 500;
    void azzera() { *this = {}; }
    int lettura(int mm);   // takes a reading; the value shown
};

class TCONSEGNASERBIA;

class TPROVARULLISERBIA : public TPROVARULLIBASE {
public:
    using TPROVARULLIBASE::TPROVARULLIBASE;

    // ---- start-up ----
    QString leggiVersioniSchede() override;
    // The third line of the start-up while a truck bench's right board does not answer.
    virtual QString segnoErroreSecondaScheda() const { return QStringLiteral("ERRORE"); }
    // The debug trace names the motor board's reply also when it never answered.
    virtual bool tracciaSchedaMotoriMuta() const { return true; }
    void primaDelPedometro() override;
    bool conMassaDichiarata() const override { return false; }
    int fondoScala() const override { return autocarro() ? 4550 : 7000; }
    // The motor board's revision (its version up to "#") manages the electric brake.
    virtual bool gestioneFrenoElettrico(const QString& versioneMotori) const
    {
        return gestioneFrenoElettricoDaVersione(versioneMotori);
    }

    // ---- the steps ----
    void preparazionePesatura() override;
    // Only the single-wheel wait paints the shapes once more; after the two-board wait each
    // shape keeps its own board's reading.
    bool ricoloraDopoAttesa(TATTESAVEICOLO attesa) const override
    {
        return attesa == TATTESAVEICOLO::RUOTASINGOLA;
    }
    // The weighing leaves the panels as they are.
    bool pannelloTestiInPesatura() const override { return false; }
    // The roll-out between steps keeps the form in front while the keys may drive the
    // rollers (its other waits leave it where it is).
    bool uscitaAzionataInPrimoPiano() const override { return true; }
    // A steady weighing that stores nothing (a truck bench with a side at 0, the right side
    // of a single weighing input among them) shows no mass: the mass on screen would pass
    // for the axle's, while the step has none to judge its braking against.
    bool massaMostrataSoloSeMemorizzata() const override { return true; }
    // The drift test ran for both axles before the first step.
    void derivaEPesatura() override {}
    void cicloPasso() override;
    // The lock run of the first service run of an axle (side 1, or 2 for the other side of
    // a four-wheel-drive axle): true when it ran, which leaves the motors stopped.
    virtual bool frenataMax(int latomisura);
    // The lock forces and pedal maxima a lock run leaves (one side's of a four-wheel-drive
    // half), shown on the gauges.
    void valoriBloccaggio(int latomisura, int divisore);
    // One cycle of a lock or braking run on side(s) `lato` (1 left or both, 2 right half):
    // the maxima with their pedal and pressure maxima, the gauges, the line pressures and
    // the pedal bars (the right half's left bar shows `riferimento4wd`).
    void letturaLati(int lato, bool ariaCompressa, int divisore, bool canale1, double riferimento4wd);
    // The lock curves of both sides of a four-wheel-drive axle, cut at the right run's
    // highest pedal force, and the lock forces they keep.
    virtual void taglio_curva_maxfreno();
    // The ovality acquisition of a service step; false when the test stopped.
    virtual bool ovalizzazione();
    // The ovality of the step's wheels from the recorded hold, into its results.
    virtual void ovalizzazionePasso();
    void risultatiEdizionePasso() override { ovalizzazionePasso(); }
    // The step computations end an ordinary step's curves at their peaks and store the
    // larger of the peaks' imbalance and the running imbalance of the smoothed curves.
    TCURVAORDINARIA curvaOrdinaria() const override { return TCURVAORDINARIA::TaglioAlPicco; }
    TREGOLEFRENATA regoleFrenata() const override;
    bool secondiAZeroSenzaFrenata() const override { return true; }
    qint64 attesaFineProvaMs() const override { return 5000; }
    TRIEPILOGOPASSO esitoPassoCorrente(const TAVANZAMENTO& avanzamento) override;
    // The weighing on the external scales of a new service step; true when an axle was
    // weighed and stored.
    virtual bool pesaturaPeseEsterne();
    TREGOLEPESATURA regolePesatura() const override;
    // The car summary: the command forces whatever pedal meter is configured, and the
    // ovality column with its verdict.
    bool celleComandoRiepilogo() const override { return true; }
    void completaRiepilogoFinale(TRIEPILOGOFINALE& r, const TTRADUCI& traduci) override;
    // A mixed (air over hydraulic) brake is read from the one sensor: its second circuit
    // (Pressione2) counts in the largest pressure and both circuits are shown.
    TCIRCUITIPRESSIONE circuitiPressione(const QString& impianto) const override;
    // The line-pressure check runs on a truck bench with extrapolated forces for every
    // vehicle whose service brake is not hydraulic, whether the pressure sensor was made for
    // it (a truck) or not. A sensor that was not made counts as one that did not open: the
    // sensors' error stops the test. Mends a crash: the check would open a sensor that was
    // never made.
    bool controlloPressioneDovuto() const override;
    // A failed start asks again from the go-ahead; only F4 leaves.
    bool ripartenzaDalConsenso() const override { return true; }
    bool arrestoAllaPartenzaFallita() const override { return true; }
    // Each side's failed starts are counted over the step (both motors of a simultaneous
    // start on the left count), whatever motor start of the step they failed in.
    int partenzaFallita(bool sinistro) override
    {
        return sinistro ? ++nTentativiPartenzaMotoreSX : ++nTentativiPartenzaMotoreDX;
    }
    // The slip limit goes to the board only with the continuous reading, after any start.
    bool slittamentoSimultaneoConComandoContinuo() const override { return true; }
    int risoluzioneImmaginiGrafico() const override { return 500; }
    // A four-wheel-drive truck's parking run would otherwise find the line-pressure
    // threshold its service run reached and stop at its first reading.
    bool azzeramentiOgniPasso() const override { return true; }
    // The merge of a four-wheel-drive axle keeps the right run's command force at its peak.
    bool pedale4wdAlPiccoDestro() const override { return true; }
    bool pulsantiMantengonoRipeti() const override { return true; }
    bool ripetizioneConfermataDaF3() const override { return true; }
    // A board whose port did not open is still asked three times, each failure in error.log.
    bool versioniAPortaChiusa() const override { return true; }
    bool unione4wdPrimaDelRisultato() const override { return true; }
    bool pausaCommutazioneFrenoSecondaScheda() const override { return false; }
    bool pausaVelocitaMotoreDestro() const override { return false; }
    bool frenoSecondaSchedaDopoLaPrima() const override { return false; }
    bool nonValidaInPrimoPiano() const override { return true; }
    // The repeat of an invalid braking prepares its step anew: the step counter is kept.
    void frenataNonValida(int V) override;
    void ruotaBloccata() override;
    void nuovoTentativoConnessione() override;
    // "PROVA INTERROTTA" asks F1 (repeat) or F4 (end) as a question: F4 ends the run, whose
    // end makes no files. An interrupted right run of a four-wheel-drive axle is repeated
    // alone or with the whole axle, as after its summary.
    void passoInterrotto() override;
    // Esc during a step ends the test at once: the form closes when the run returns.
    bool ripetizioneDopoEsc() const override { return false; }
    int capacitaTabella4wd() const override { return 2000; }
    bool interpolazione4wdAlmenoUnPasso() const override { return true; }
    QString prefissoErroreDissimetria4wd() const override { return QStringLiteral("CALCOLO_DISSIMETRIA_4WD:"); }
    // The command icons: the first entry of the plan is the first axle's, its command on
    // the right bar.
    TPRIMOASSEICONE primoAsseIcone() const override { return {PROVAINCORSO == 1, TLATOPRIMOASSE::Destro}; }
    // The idle speed ends on F3 too; the parasitic forces take the board's readings as they
    // come; the motor start and the measuring phases write no start and end lines.
    bool vuotoFinisceSenzaProvaAttiva() const override { return true; }
    bool mediaParassiteComandoContinuo() const override { return false; }
    bool logFasiMisura() const override { return false; }
    // Nor does a step write its start and end there.
    bool logInizioFinePasso() const override { return false; }
    // The charts keep the braking log to the four-wheel-drive samples (their comparison
    // tables hold 2000 points a side, as the step's imbalance).
    bool tracceGraficoDueRuote() const override { return false; }
    // The imbalance chart of a two-sided step smooths its curves twice and marks the
    // largest imbalance in percent; the time axis of its force chart follows the left curve.
    bool dissimmetriaGraficoSmorzata() const override { return true; }
    bool asseTempoCurvaSinistra() const override { return true; }
    bool asseComandoArrotondato() const override { return true; }
    // The imbalance chart's reference lines are drawn, not stored.
    bool lineeRiferimentoGraficoMemorizzate() const override { return false; }
    // Left wheel, then right wheel, each with its result and its own repeat.
    void provaSospensioni(int asse) override;
    // A wheel's panel: a 3 s countdown before it starts, then its run-up, whose phase
    // (`faseRegimePannello`) counts down, starts the measurement and finally stops the
    // panel; the panel runs down for 7 s before the motors' stop. The trace is fetched
    // after that stop, once.
    bool pannelloSospensioni(const QString& lato) override;
    bool acquisizioneSospensioni(const QString& lato, int canaleScheda) override;
    void dopoTracciaSospensioni() override {}
    bool latoSenzaTraccia(const QString& lato) override;
    qint64 attesaElaborazioneSospensioniMs() const override { return 500; }
    // What the run-up does `ms` after it began: shows its countdown, sends the measurement
    // start, nothing, or stops the panel.
    enum class TFASEREGIME { Conteggio, Misura, Nulla, Arresto };
    virtual TFASEREGIME faseRegimePannello(qint64 ms) const;
    // The countdown before the panel starts, and the panel's run-down after its stop (ms).
    static constexpr qint64 kConteggioPannelloMs = 3000;
    static constexpr qint64 kArrestoPannelloMs = 7000;
    // The graph of one wheel (1 front left to 4 rear right), smoothed.
    void VISUALIZZA_GRAFICO_SOS(int ruota) override;
    // The drift test of the front and the rear axle, each confirmed by the operator.
    virtual void PROVA_DERIVA_ASSI();
    // The simple EUSAMA: the lowest load over the static load, without a colour verdict.
    int valoreEusamaRuota(int canale, const std::vector<int32_t>& campioni, int32_t P) override;
    bool coloriEusama() const override { return false; }
    bool graficoSospensioniPerRuota() const override { return true; }
    // The drift summary is shown where it lies.
    bool riepilogoDerivaDavanti() const override { return false; }
    // The suspension summary keeps the labels' colours (no value bands).
    TRIEPILOGOSOSPENSIONI riepilogoSospensioniVeicolo() const override;

    // Tolerance of the external scales' steady weight (N).
    double tolleranzaPeseEsterne() const { return autocarro() ? 588 : 98; }

    // A result on the screen: F1 repeats it, F3 accepts it, F4 leaves (0: the test stopped);
    // F2 shows or hides the step charts and the result stays.
    int confermaRisultato();
    // The drift summary before the brake test: until F1 or F3 (F4 ends the test).
    void riepilogoDeriva();
    // The drift plate at rest (leggiRiposoDeriva): F3 on a plate that does not answer leaves
    // the drift test, F4 ends the test through the F4 handler (Fine then).
    TRIPOSODERIVA riposoDerivaSerbia(int& riposo);

    // The lock run's time limit (ms from its call) on a car and on a truck bench.
    qint64 limiteFrenataMaxMs() const { return autocarro() ? 30000 : 60000; }
    // The lock values stay on the screen this long.
    static constexpr qint64 kMostraBloccaggioMs = 2000;

    // ---- plate recognition and the end of the test ----
    bool riconoscimentoTarga() override;
    // A test the operator ended with an error code (the vehicle left the rollers while the
    // camera was awaited, and no repeat): the boards are let go and the final summary of
    // the results so far stays on screen for the keys, which deliver the error in the file.
    void fineSequenza() override;
    // The photo of the camera's answer, through the main form's CREA_FOTO_DAFILE; empty
    // without one.
    QByteArray fotoRisposta();
    // The result element whose forces the camera request carries (elementoForzeFotoSerbia).
    virtual int elementoForzeFoto() const;
    void cancellaFotoTarga() override;
    void spostaFotoTarga() override;
    std::unique_ptr<TSCRITTOREREFERTI> creaScrittore(const TDATIREFERTO& dati) override;
    std::unique_ptr<TCONSEGNA> creaConsegna(TSCRITTOREREFERTI& scrittore, const TIMPOSTAZIONICONSEGNA& impostazioni,
                                            IREFERTOPROVA& referto, TCERCACHIAVE cercaChiave) override;
    // The operator's note of this edition's end-of-test files comes from the view.
    void collegaConsegna(TCONSEGNASERBIA& consegna);
    bool& FLAG_RICONOSCIMENTO_TARGA = statoTasti.FLAG_RICONOSCIMENTO_TARGA;
    bool uscitaVeicoloFoto = false;   // the vehicle left the rollers while the camera was awaited

    int nTentativiPartenzaMotoreSX = 0, nTentativiPartenzaMotoreDX = 0;
    // Lock forces and pedal maxima of the lock runs, the ovality spreads and windows.
    double maxFrenataSX = 0, maxFrenataDX = 0;
    double maxpedsx = 0, maxpedDx = 0;
    double variazioneSX = 0, variazioneDX = 0;
    int iovasx = -1, iovasx_f = -1, iovadx = -1, iovadx_f = -1;
    // The lock curves of a four-wheel-drive axle (left series 1, 2; right 3, 4).
    TLETTUREFRENO lettureFrenomax;
    TESTREMIDERIVASERBIA estremiDeriva;
};
