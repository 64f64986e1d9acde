#pragma once
// TPROVARULLISERBIA: the roller brake test of the Serbian edition. It is the base run with
// these differences: the boards are tried three times each at start-up and the bench
// board's revision chooses the converter resolution; the drift test of both axles comes
// before the pedal meter; there is no declared-mass path; the weighing settles sooner
// within a narrower band and can use the external scales; each suspension wheel has its
// own result and repeat; the step chain has a lock run and an ovality acquisition (hooks
// here, empty until those phases exist); a blocked wheel or a lost connection ends the run
// for the operator's repeat; the four-wheel-drive comparison holds 2000 points a side; a
// key row keeps a repeat request.
//
// The free single-axle test (FLAG_TEST_LIBERO_ASSE) runs in this edition.

#include "rollertest/provarullibase.h"

#include <optional>

// Converter resolution of a bench board by its version reply: boards "TRU rev3" and
// "TRU rev4" (the first 8 characters) convert on 16384 steps; 0 when the reply says nothing.
int numeroBitDaVersioneBanco(const QString& versione);
// A truck bench's motor board of these revisions manages the electric brake.
bool gestioneFrenoElettricoDaVersione(const QString& versioneMotori);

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

class TPROVARULLISERBIA : public TPROVARULLIBASE {
public:
    using TPROVARULLIBASE::TPROVARULLIBASE;

    // ---- start-up ----
    QString leggiVersioniSchede() override;
    void primaDelPedometro() override;
    bool conMassaDichiarata() const override { return false; }
    int fondoScala() const override { return autocarro() ? 4550 : 7000; }

    // ---- the steps ----
    void preparazionePesatura() override;
    // The drift test ran for both axles before the first step.
    void derivaEPesatura() override {}
    void cicloPasso() override;
    // The lock run of the first service run of an axle (side 1, or 2 for the other side of
    // a four-wheel-drive axle): true when it ran, which leaves the motors stopped.
    virtual bool frenataMax(int /*latomisura*/) { return false; }
    // The lock curves of both sides of a four-wheel-drive axle, cut at their maxima.
    virtual void taglio_curva_maxfreno() {}
    // The ovality acquisition of a service step; false when the test stopped.
    virtual bool ovalizzazione() { return PROVAPFRATTIVA; }
    // The weighing on the external scales of a new service step; true when an axle was
    // weighed and stored.
    virtual bool pesaturaPeseEsterne();
    TREGOLEPESATURA regolePesatura() const override;
    qint64 attesaGiudizioMotore() const override;
    bool pulsantiMantengonoRipeti() const override { return true; }
    void ruotaBloccata() override;
    void nuovoTentativoConnessione() override;
    int capacitaTabella4wd() const override { return 2000; }
    // Left wheel, then right wheel, each with its result and its own repeat.
    void provaSospensioniAsse(int asse) override;
    // The drift test of the front and the rear axle, each confirmed by the operator.
    virtual void PROVA_DERIVA_ASSI();
    // The suspension summary keeps the labels' colours (no value bands).
    TRIEPILOGOSOSPENSIONI riepilogoSospensioniVeicolo() const override;

    // Tolerance of the external scales' steady weight (N).
    double tolleranzaPeseEsterne() const { return autocarro() ? 588 : 98; }
    // A motor whose delay is configured at 10 ms or less is judged after this time.
    static constexpr qint64 kGiudizioMotoreMinimoMs = 1300;

    // A result on the screen: F1 repeats it, F3 accepts it, F4 leaves (0: the test stopped).
    int confermaRisultato();

    int nTentativiPartenzaMotoreSX = 0, nTentativiPartenzaMotoreDX = 0;
    TESTREMIDERIVASERBIA estremiDeriva;
};
