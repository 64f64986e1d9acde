#pragma once
// The four function keys of the roller test (F1..F4, or "1".."4") as decision lists over
// the test's state flags: the first rule that matches acts. The keys only set flags and
// call the view (roll-out, charts, restart, close) and the end-of-test files; the running
// test polls the flags. A test drives this class with a scripted view, no window.

#include "rollertest/piano.h"

#include <QString>

class TCONSEGNA;

// The request and state flags the keys read and set (the test form's fields).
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
    bool RIEPILOGOGRAFICO = false;
    int NUMASSIESEGUITI = 0;
    int NUMASSISTAZESEGUITI = 0;
};

// What the keys need of the form.
class IVISTATASTI {
public:
    virtual ~IVISTATASTI() = default;
    virtual void uscitaRulli(bool avanti) = 0;          // roll the vehicle out
    virtual void graficiPasso() = 0;                    // show or hide the step charts
    virtual void vistaGraficoFinale(int vista) = 0;     // 1 first axle, 2 second, 3 parking
    virtual void apriGraficoFinale() = 0;               // the final chart view with its keys
    virtual void chiudiGraficoFinale() = 0;             // back to the summary's keys
    virtual void riavviaProva() = 0;                    // run the whole test again
    virtual void nascondiPulsanti() = 0;
    virtual bool immagineTargaVisibile() const = 0;
    virtual void nascondiImmagineTarga() = 0;           // and show the summary's keys (F4)
    virtual bool riepilogoSosDerVisibile() const = 0;
    virtual void nascondiRiepilogoSosDer() = 0;         // and show the summary's keys
    virtual void abbassaEspulsore() = 0;
    virtual void chiudi() = 0;                          // disconnect the boards and close
    virtual void log(const QString& riga) = 0;          // trace line (error.log when debugging)
};

class TTASTIFINEPROVA {
public:
    TTASTIFINEPROVA(TSTATOTASTI& stato, TPIANOPROVE& piano, TPROGRAMMA& programma, IVISTATASTI& vista,
                    TCONSEGNA& consegna);

    void PULSANTE1Click();
    void PULSANTE2Click();
    void PULSANTE3Click();
    void PULSANTE4Click();
    void pulsanteGraficoFinaleClick();

    // F4 reads whether the test is complete enough for the network's files.
    bool provaCompleta() const;

private:
    bool rispondi(int valore);
    void avanzaPiano();

    TSTATOTASTI& s;
    TPIANOPROVE& piano;
    TPROGRAMMA& programma;
    IVISTATASTI& vista;
    TCONSEGNA& consegna;
};
