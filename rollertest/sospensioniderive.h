#pragma once
// What the suspension and drift phases of a roller test leave behind, as plain records: the
// EUSAMA value of every wheel, the imbalance and the load traces of every axle, and the
// drift of the front and rear axle. The result files, the final summary and the reports
// read these records; the form only paints the summaries built from them.

#include "instruments/risultatiasse.h"
#include "rollertest/eusama.h"
#include "rollertest/piano.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

struct TDATIREFERTO;

// The suspension results, sized for the axles of the plan. Channels are numbered per wheel:
// 2 × axle − 1 the left wheel, 2 × axle the right one. A channel or an axle beyond the
// store is refused and reads as 0 (an empty trace).
class TSOSPENSIONIPROVA {
public:
    void dimensiona(int assi);
    int assi() const { return static_cast<int>(m_sbilanciamento.size()); }
    bool dimensionato() const { return !m_sbilanciamento.empty(); }

    bool registraEusama(int canale, int valore);
    bool registraSbilanciamento(int asse, int valore);
    // The load trace of a wheel, one value per 8 ms (newton).
    bool registraTraccia(int canale, std::vector<int32_t> campioni);

    int eusama(int canale) const;
    int sbilanciamento(int asse) const;
    const std::vector<int32_t>& traccia(int canale) const;

private:
    std::vector<int> m_eusama;          // channel c at c − 1
    std::vector<int> m_sbilanciamento;  // axle a at a − 1
    std::vector<std::vector<int32_t>> m_tracce;
};

// The drift of the front (1) and rear (2) axle: millimetres, signed (positive towards the
// right), and the same in metres per kilometre.
struct TDERIVAPROVA {
    std::array<int, 3> derivaFinale{};      // index 1..2
    std::array<int, 3> derivaFinaleMKM{};   // index 1..2
    // Keeps `mm` for the axle (and its m/km); False for an axle outside 1..2.
    bool registra(int asse, int mm);
};

// The values the suspension and drift files take: channels 1..4, axles 1 and 2.
void compilaReferto(const TSOSPENSIONIPROVA& sospensioni, const TDERIVAPROVA& deriva, TDATIREFERTO& dati);

// The vehicle stands on the weighing plates. With separate plates each side reads above
// 1000 N; without them the whole axle is read on one channel, so it reads above 2000 N.
bool veicoloSullePese(bool peseSeparate, double pesoSX, double pesoDX);

// One judged value of the suspension panels.
struct TVALORESOSPENSIONE {
    QString testo;
    TCLASSECOLORE classe = TCLASSECOLORE::Invariato;
    bool visibile = true;
};

// The result labels of the axle under test: left and right EUSAMA and their imbalance. A
// label whose new value falls outside every class keeps the colour it had.
struct TPANNELLOEUSAMA {
    TVALORESOSPENSIONE sx, dx, sbilanciamento;
    // Shown after both sides: the left value is good, or fair with a good right value, or
    // the right value is fair with a good imbalance.
    bool buono() const;
};

// The suspension summary: EUSAMA and imbalance of the front and rear axles, the wheel
// weights (kg) and the vehicle's total.
struct TRIEPILOGOSOSPENSIONI {
    TVALORESOSPENSIONE antSX, antDX, posSX, posDX, sbilanciamentoAnteriore, sbilanciamentoPosteriore;
    QString pesoRuotaAntSX, pesoRuotaAntDX, pesoRuotaPosSX, pesoRuotaPosDX, pesoTotaleVeicolo;
};
// The wheel weights come from the service steps `passoAnteriore` and `passoPosteriore`
// (0: none).
TRIEPILOGOSOSPENSIONI riepilogoSospensioni(const TSOSPENSIONIPROVA& s, const TRISULTATIASSETOTALE& risultati,
                                           int passoAnteriore, int passoPosteriore);

// The drift summary: value in m/km and direction of the front and rear axle.
struct TRIEPILOGODERIVA {
    QString derivaAnteriore, direzioneAnteriore;
    QString derivaPosteriore, direzionePosteriore;
    bool posterioreVisibile = false;
};
TRIEPILOGODERIVA riepilogoDeriva(const TDERIVAPROVA& d, bool posterioreVisibile, const TTRADUCI& traduci = {});
