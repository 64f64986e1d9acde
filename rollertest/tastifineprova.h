#pragma once
// The four function keys of the roller test (F1..F4, or "1".."4") as decision lists over
// the test's state flags: the first rule that matches acts. The keys only set flags, ask
// the screen for panels and the running test for its actions (roll-out, restart, close),
// and call the end-of-test files; the running test polls the flags. A test drives this
// class with a scripted screen and test, no window.

#include "rollertest/piano.h"

#include <QString>

#include <array>

class TCONSEGNA;

// The request and state flags the keys read and set (the test's fields).
struct TSTATOTASTI {
    bool FLAG_ATTESA_RISPOSTA = false;
    int valoreRisposta = 0;
    bool FLAG_USCITA_DAI_RULLI = false;
    bool Flag_PartenzaMotori = false;
    bool FLAG_RIEPILOGO_PARZIALE = false;
    bool FLAG_RIPETI_PROVA = false;
    bool FLAG_AVANZA_PROVA = false;
    bool FLAG_STAMPA = false;
    bool PROVAATTIVA = false;
    bool PROVAPFRATTIVA = false;
    bool PROVATERMINATA = false;
    bool RIEPILOGOGRAFICO = false;   // the final chart view is on screen
    bool FLAG_RICONOSCIMENTO_TARGA = false;   // the plate photo on screen carries a recognition
    bool FLAG_TEST_LIBERO_ASSE = false;   // the free single-axle test: F3 never ends it
    int NUMASSIESEGUITI = 0;
    int NUMASSISTAZESEGUITI = 0;
};

// What the keys need of the screen. The test form implements it; a screen without chart
// panels or plate picture keeps the defaults (nothing to show, nothing visible).
class IVISTATASTI {
public:
    virtual ~IVISTATASTI() = default;
    virtual void nascondiPulsanti() = 0;
    virtual void graficiPasso() {}                        // show or hide the step charts
    virtual void apriGraficoFinale() {}                   // show the final chart view
    virtual void vistaGraficoFinale(int /*vista*/) {}     // 1 first axle, 2 second, 3 parking
    virtual void chiudiGraficoFinale() {}                 // hide the final chart view
    virtual bool immagineTargaVisibile() const { return false; }
    virtual void nascondiImmagineTarga() {}
    virtual bool riepilogoSosDerVisibile() const { return false; }
    virtual void nascondiRiepilogoSosDer() {}
    virtual void nascondiTitolo() {}
    // The print key (F3's button) off while a report is made; on: back as it was.
    virtual void abilitaTastoStampa(bool /*abilitato*/) {}
};

// What the keys need of the running test.
class IPROVATASTI {
public:
    virtual ~IPROVATASTI() = default;
    virtual void uscitaRulli(bool avanti) = 0;          // start the rollers to roll the vehicle out
    virtual void riavviaProva() = 0;                    // run the whole test again
    virtual void abbassaEspulsore() = 0;
    virtual void chiudiProva() = 0;                     // disconnect the boards and close the form
    virtual void mostraTasti(const std::array<QString, 4>& didascalie) = 0;   // a key row, translated
    virtual void mostraRiepilogoFinale() = 0;           // the final summary panel again
    virtual void tracciaTasto(const QString& riga) = 0; // trace line (error.log when debugging)
    // The axle under test once the plan has moved past step `passoFinito` (PROVAINCORSO
    // already names the next step): the next axle, unless that step is a parking step.
    virtual int asseDopoAvanzamento(const TPIANOPROVE& piano, int passoFinito) const;
};

class TTASTIFINEPROVA {
public:
    TTASTIFINEPROVA(TSTATOTASTI& stato, TPIANOPROVE& piano, TPROGRAMMA& programma, IVISTATASTI& vista,
                    IPROVATASTI& prova, TCONSEGNA& consegna);

    void PULSANTE1Click();
    void PULSANTE2Click();
    void PULSANTE3Click();
    void PULSANTE4Click();
    void pulsanteGraficoFinaleClick();

    // Advances the plan cursor past the test just finished (F3 with an advance requested):
    // counts the axle done, moves to the next step, and marks the test finished after its
    // last step. The cursor never reaches past the plan's last step. In the free
    // single-axle test the cursor stays on its one step and only the count of tests grows:
    // the next axle is tested in its place, until F4 or Esc.
    void avanzaPiano();

    // F4 reads whether the test is complete enough for the network's files.
    bool provaCompleta() const;

private:
    bool rispondi(int valore);
    void tastiRiepilogo();
    // A view of the final charts (1 first axle, 2 second, 3 parking) on its plan step.
    void vistaGrafico(int quale);

    TSTATOTASTI& s;
    TPIANOPROVE& piano;
    TPROGRAMMA& programma;
    IVISTATASTI& vista;
    IPROVATASTI& prova;
    TCONSEGNA& consegna;
};
