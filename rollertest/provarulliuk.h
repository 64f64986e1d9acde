#pragma once
// TPROVARULLIUK: the roller brake test of the UK edition. It is the Serbian run with these
// differences: curves and results are kept per curve vector (1 first axle service, 2 first
// axle parking, 3 second axle service, 4 second axle parking) rather than per plan step,
// and vehicles of more than two axles are refused; a declared mass replaces the weighing;
// the motors start without the operator's F3 when the advance is automatic, and a failed
// start stops the run; a service step first brakes each wheel to its lock, each roller
// stopping on its own wheel's slip (`frenataMax`), then brakes gradually to 75 % of the
// smaller lock force, measuring the rates of force increase and decrease and the UK
// imbalance over the samples above 400 N, and ends when both wheels roll freely again
// (`frenata`); a parking step is the lock run alone. There is no idle-speed phase and no
// ovality acquisition. The step computations keep the curves as recorded and judge a car
// axle's imbalance by the largest difference of its samples.

#include "rollertest/calcoliuk.h"
#include "rollertest/pianouk.h"
#include "rollertest/provarulliserbia.h"

class TPROVARULLIUK : public TPROVARULLISERBIA {
public:
    using TPROVARULLISERBIA::TPROVARULLISERBIA;

    // ---- plan and curve vectors ----
    void SettaggioTESTI() override;
    int indiceVettore_UK(int asse, bool stazionamento) const { return ::indiceVettore_UK(asse, stazionamento); }
    // The curve vector of plan step n (0 outside the plan).
    int vettorePasso(int n) const;
    // The curve vector of the current entry. An entry outside the plan (the final graph
    // view of a plan without parking steps names entry 3) takes the vector of the axle
    // under test and a service step. Every phase of the entry records at the vector's
    // counters and time rows, the parasitic forces of a four-wheel-drive half too: at the
    // plan entry's counters (another vector's, from the second axle on) the braking that
    // continues the curve at the vector's counters would write over them, and their times
    // would go to a row no chart reads.
    int elementoCorrente() const override;
    // The result element that holds the weights of the current entry's axle (1 or 3).
    int elementoPesi() const;
    // The axle (1 or 2) of plan step n.
    int assePasso(int n) const;
    bool restaSuiRulli(int prossimo) const override;
    // The roll-out between entries: the vehicle comes back over the panels.
    void uscitaDopoPasso() override;
    bool letturaFrenoZeroSenzaCommutazione() const override { return false; }
    bool frenoSecondaSchedaDopoLaPrima() const override { return true; }
    bool nonValidaInPrimoPiano() const override { return false; }
    bool attesaInPrimoPiano() const override { return true; }
    // The waits on one board paint the shapes once more; after the two-board wait each
    // shape keeps its own board's reading.
    bool ricoloraDopoAttesa(TATTESAVEICOLO attesa) const override { return attesa != TATTESAVEICOLO::DUESCHEDE; }
    // The camera request carries the second axle's service forces, element 3 (element 2 is
    // the first axle's parking braking, empty without that entry).
    int elementoForzeFoto() const override { return 3; }

    // ---- start-up ----
    QString segnoErroreSecondaScheda() const override { return QStringLiteral("..."); }
    bool tracciaSchedaMotoriMuta() const override { return false; }
    // The line-pressure check (run as in the Serbian test, whether the sensor was made for
    // the vehicle or not) serves air and air-over-hydraulic brakes only: any other system (a
    // mechanical brake), or a sensor that was not made or does not open, stops the test with
    // the sensors' error rather than leaving it waiting for a pressure that never comes.
    bool sensoriPressioneSufficienti(const QString& impianto, int connessi) const override;

    // ---- the steps ----
    // The motor start; on a single-track axle the left roller's idle speed (the reference of
    // the braking's slip) is also taken once its motor is confirmed, as a two-wheel axle
    // takes both after its right motor. The right roller of a single-track axle is not
    // started: no wheel turns its sensing roll, so its run-up check would always fail and
    // stop the run.
    bool partenzaMotori(int latomisura) override;
    // The suspension panel's run-up: the countdown up to 3 s, the measurement start up to
    // 3.5 s, the panel's stop after it.
    TFASEREGIME faseRegimePannello(qint64 ms) const override;
    void preparazionePasso() override;
    // The phase loop weighs: nothing before it.
    void preparazionePesatura() override {}
    void cicloPasso() override;
    // An interrupted step (a failed motor start stops the run) ends the run: "PROVA
    // INTERROTTA" with only F4 on offer, and no wait for a repeat.
    void passoInterrotto() override;
    bool conMassaDichiarata() const override;
    bool pesaturaVeicolo() override;
    void inserimentoPesoManuale() override;
    bool partenzaAutomatica() const override;
    bool sceltaDopoPartenzaFallita() const override { return false; }
    bool motoreDestroDopoArresto() const override { return true; }
    int slittamentoInviato() const override { return static_cast<int>(slittamento); }
    bool gestioneFrenoElettrico(const QString& versioneMotori) const override
    {
        return gestioneFrenoElettricoDaVersioneUK(versioneMotori);
    }
    // The merge of a four-wheel-drive axle keeps the right run's highest command force.
    bool pedale4wdAlPiccoDestro() const override { return false; }
    // After a simultaneous start the slip limit goes to the board only with the continuous
    // reading (COMANDOCONTINUO.TXT), as after a sequential start: so for a quadricycle, whose
    // motors the program stops on its wheels' slip. Decision: a four-wheel-drive axle gets
    // it whatever the work folder holds. The pedal brakes both wheels of the axle alike,
    // while a half stops only the roller of the wheel it measures: without the board's own
    // slip limit the other wheel locks on its still turning roller, the periodic checks take
    // its standing sensing roll for a blocked wheel ("RUOTA ... BLOCCATA") and the half never
    // reaches its gradual braking.
    bool slittamentoSimultaneoConComandoContinuo() const override
    {
        return !programma.VEICOLOINESAME.VEICOLO4WD;
    }
    QString tastoVeicoloUscito() const override { return QStringLiteral("F3 - RIPETI"); }
    bool tracciaDettagliPesatura() const override { return false; }
    void ruotaBloccata() override;
    bool soloRipetiOUscitaSuRuotaBloccata() const override { return false; }
    void nuovoTentativoConnessione() override;
    bool frenataMax(int latomisura) override;
    bool frenata() override;
    // The step computations keep the recorded release of the curves (no tail hold, no peak
    // cut) and judge the largest difference.
    TCURVAORDINARIA curvaOrdinaria() const override { return TCURVAORDINARIA::Registrata; }
    // The UK test measures no ovality.
    void risultatiEdizionePasso() override {}
    // The two runs of a four-wheel-drive axle are merged by the step computations, after
    // the end of the step has shown its values.
    bool unione4wdPrimaDelRisultato() const override { return false; }
    qint64 attesaFineProvaMs() const override { return 3000; }
    int dissimetriaFineProva(const TRISULTATIASSE& R) const override;
    // The four-wheel-drive comparison tables hold the base edition's points.
    int capacitaTabella4wd() const override { return TPROVARULLIBASE::capacitaTabella4wd(); }
    QString prefissoErroreDissimetria4wd() const override { return TPROVARULLIBASE::prefissoErroreDissimetria4wd(); }

    // ---- the UK computations ----
    void calcoloDissimmetriaUK();
    void calcoloRateOfIncrease();
    void calcoloRateOfDecrease();

    // The axle of each plan step.
    TASSIPIANOUK assiPiano{};
    // The motors start without F3 (the configuration's manual advance clear), read at the
    // start of each run from the configuration record; the summary wait after each entry
    // looks at the record itself at every pass (see riepilogoParziale).
    bool avanzamentoAutomatico = true;
    // The vehicle drives onto the rollers over the suspension panels for the next entry: at
    // the start of the test and after each roll-out between entries.
    bool veicoloDaiPannelli = true;
    // The step's result came from a maximum braking (a parking step).
    bool fineDaFrenataMax = false;
    double maxDiss = 0;
    double RATEINC_SX = 0, RATEINC_DX = 0;
    double RATEDEC_SX = 0, RATEDEC_DX = 0;
    bool rateIncCalcolato = false, rateDecCalcolato = false;
    int indiceMax = 0;
    // The maximum braking's limits (ms from its call).
    qint64 limiteFrenataMaxUKMs() const { return autocarro() ? 30000 : 60000; }
    // A side is steady after its force stayed within 150 N per cycle for more than 5 s
    // with a slip above 10 %.
    static constexpr double kVariazioneStabileN = 150;
    static constexpr double kSlittamentoStabile = 10;
    static constexpr qint64 kStabileDopoS = 5;
    // The release ends when both wheels slip less than this (percent).
    static constexpr double kSlittamentoRilascio = 1;

    // ---- outcome, summaries, charts, keys and end-of-test files (fineprovauk.cpp) ----
    // The step judged on its vector, the efficiencies over entries 1 to 4.
    TRIEPILOGOPASSO esitoPassoCorrente(const TAVANZAMENTO& avanzamento) override;
    void CALCOLO_EFFICIENZA() override;
    void CALCOLO_PEDOMETRO() override;
    TRIEPILOGOFINALE compilaRiepilogoFinale(bool autocarro) override;
    // No ovality column: this edition measures no ovality.
    void completaRiepilogoFinale(TRIEPILOGOFINALE& /*r*/, const TTRADUCI& /*traduci*/) override {}
    // The force-against-time chart and the imbalance diagram of a parking vector keep what
    // they showed (only their titles change).
    bool disegnaGrafico(TGRAFICOPASSO grafico) const override;
    int asseDopoAvanzamento(const TPIANOPROVE& piano, int passoFinito) const override;
    std::unique_ptr<TSCRITTOREREFERTI> creaScrittore(const TDATIREFERTO& dati) override;
    std::unique_ptr<TCONSEGNA> creaConsegna(TSCRITTOREREFERTI& scrittore, const TIMPOSTAZIONICONSEGNA& impostazioni,
                                            IREFERTOPROVA& referto, TCERCACHIAVE cercaChiave) override;

private:
    // The sides the current run measures (a four-wheel-drive half measures one).
    bool misuraSX() const;
    bool misuraDX() const;
    // The weights of a parking step's axle also go to the axle's service element.
    void pesiNellElementoDiServizio();
    // A rate into its two fields (0 and a log line when it was not computed).
    bool registraRata(const TRATAFORZAUK& r, double& sx, double& dx, const char* nome);
    // A new attempt of the gradual braking clears the curve of the measured side(s).
    void azzeraCurvaTentativo();
};
