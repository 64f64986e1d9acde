#pragma once
// Brake imbalance of an axle: the difference of the two wheels' forces as a percentage of
// the larger one, from two single forces, or for a four-wheel-drive axle (each wheel braked
// in a run of its own) from the two brake curves compared at equal command force.

#include "provacomune/dissimetriaforze.h"
#include "provacomune/traccia.h"

#include <vector>

class TLETTUREFRENO;

// The live or final imbalance of a car bench from the largest left-right difference of the
// step: that difference over the larger maximum, rounded half down; 99 when the larger
// maximum is not above the difference.
int dissimetriaDaDifferenza(double deltaFrenoMAX, double maxFrenoSX, double maxFrenoDX);

// One compared point: command force and brake force.
struct TPUNTOFRENO {
    double comando = 0;
    double forza = 0;
};
// A table of points (at most `capacita`; the four-wheel-drive comparison uses 500).
constexpr int PUNTIMAXTABELLA = 500;
using TTABELLAPUNTI = std::vector<TPUNTOFRENO>;

// One point per run of equal command forces of one run's curve of a four-wheel-drive step
// (left: force series 1, command series 2; right: series 3 and 4), over the samples after
// `primo` up to `numletture`: the command force and the rounded mean force. A run that
// reaches the end of the samples gives no point. At most `capacita` points.
TTABELLAPUNTI ordina_letturafreno(const TLETTUREFRENO& letture, int curva, bool frenosx, int primo,
                                  int numletture, int capacita = PUNTIMAXTABELLA);

// Both curves on common command-force points; a point one side lacks is estimated through
// the origin with that side's current force-to-command ratio. The two outputs always have
// the same length (at most `capacita`). The walk goes on while both tables have a point
// after the current one, so two one-point tables give no point; with `almenoUnPasso` (the
// Serbian and UK tests) it makes one pass first whatever their lengths, and two one-point
// tables give their point. An empty table gives none.
void interpolazione_freno(const TTABELLAPUNTI& tabsx, const TTABELLAPUNTI& tabdx, TTABELLAPUNTI& inttabsx,
                          TTABELLAPUNTI& inttabdx, int capacita = PUNTIMAXTABELLA, bool almenoUnPasso = false);

// The largest imbalance over the compared points where both forces are above a third of
// the larger maximum; 0 when none counts. The first position is always examined: in
// tables with no point it holds no comparable point. imaxsx, imaxdx: its position (0 when
// none).
struct TDISSIMETRIAMAX {
    int valore = 0;
    int imaxsx = 0;
    int imaxdx = 0;
};
TDISSIMETRIAMAX estrai_valoremax_dissimetria(const TTABELLAPUNTI& tabsx, const TTABELLAPUNTI& tabdx,
                                             double maxFrenoSX, double maxFrenoDX, int PROVAINCORSO,
                                             const TTRACCIA& traccia = {});

// The four-wheel-drive imbalance of curve `curva` of the store (the corrected copy of the
// step): the three routines above in a row (`almenoUnPasso` as interpolazione_freno's).
// Lines go to CALOCLODISS.log; a failure goes to errori.log after `prefissoErrore`
// ("Primo ciclo:" in the base and UK editions, "CALCOLO_DISSIMETRIA_4WD:" in the Serbian
// one).
int calcolo_dissimetria_4wd(const TLETTUREFRENO& letture, int curva, int i4wdsx, int i4wddx, double maxFrenoSX,
                            double maxFrenoDX, int PROVAINCORSO, const TTRACCIA& traccia = {},
                            int capacita = PUNTIMAXTABELLA, const QString& prefissoErrore = QStringLiteral("Primo ciclo:"),
                            bool almenoUnPasso = false);
