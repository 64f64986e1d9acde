#pragma once
// The summaries of a plate test as plain data: the step summary after every run (what the
// panel shows, whether the run is valid and regular, the out-of-limit list) and the final
// summary of a car or a truck with its verdicts. The form paints them; the files and the
// reports read the numbers, never a caption or a colour.
//
// Verdicts come from the numbers. Texts go through the translator given (the main form's
// TRADUCI), values are never translated.

#include "provacomune/riepilogo.h"
#include "provacomune/traduci.h"

#include <QString>
#include <QStringList>

#include <functional>

struct TPROGRAMMA;
struct TPIANOPIASTRE;
struct TRISULTATIASSETOTALE;

struct TRIEPILOGOPASSOPIASTRE {
    bool PROVAVALIDA = true;
    bool PROVAREGOLARE = true;
    TCELLA TITOLO_RIEPILOGO;
    TCELLA LABVELOCITA, VELOCITA;       // the speed line: the run's entry speed, "###0.00 km/h"
    TCELLA LABEFFSERV, EFFSERV{QStringLiteral("0")};
    TCELLA LABDISSANT, DISSANT;
    TCELLA LABEFFSOCC, EFFSOCC{QStringLiteral("0")};
    TCELLA LABDISSPOS, DISSPOS;
    TCELLA LABELPED1, PED1PARZIALE, LABELPED2, PED2PARZIALE;
    bool panelForzeRuoteAutocarro = false;
    TCELLA forzaFrenoSXAutocarro, forzaFrenoDXAutocarro;
    // The bottom line: the reason of an invalid run or the out-of-limit lines.
    TCELLA MESSVELOCITA;
    QStringList fuoriLimite;
    // An invalid run asks for a repeat: "Frenata non valida" and the reason.
    QString avvioTesto1, avvioTesto2;
};

// What the step summary reads besides the plan, the records and the program state.
struct TCONTESTORIEPILOGO {
    float velocita = 0;                    // entry speed of the run, km/h
    int TIPOPEDOMETRO = 0;
    bool USAPIASTREPOSTERIORI = false;     // marker file in the program folder
    bool RIEPILOGOGRAFICO = false;         // re-shown from the graph view: contents kept
    int GRUPPOASSI1 = 0;                   // axles of the first axle group (axle-group mode)
    // The lines the static-load check of a single-axle or wheel-by-wheel run appends to
    // "error.log" (whatever the debug switch); none when empty.
    std::function<void(const QString&)> scriviLog;
};

// VISUALIZZA_RIEPILOGO: updates `r` (the panel as it stands) for the run just made. The
// empty side of a two- or three-wheeler is zeroed in the records.
void VISUALIZZA_RIEPILOGO(TRIEPILOGOPASSOPIASTRE& r, const TPIANOPIASTRE& piano, TRISULTATIASSETOTALE& RISULTATIVEICOLO,
                          const TPROGRAMMA& programma, const TCONTESTORIEPILOGO& contesto, const TTRADUCI& traduci = {});

// The final summaries. TOTPROVEPERASSE: records in use. The car summary zeroes the empty
// side of a two- or three-wheeler in the records.
TRIEPILOGOFINALE riepilogoFinalePiastre(TRISULTATIASSETOTALE& RISULTATIVEICOLO, const TPROGRAMMA& programma,
                                        int TIPOPEDOMETRO, const TTRADUCI& traduci = {});
TRIEPILOGOFINALE riepilogoFinalePiastreAutocarro(const TRISULTATIASSETOTALE& RISULTATIVEICOLO,
                                                 const TPROGRAMMA& programma, const TTRADUCI& traduci = {});

// The entry speed "###0.00 km/h" ('.' whatever the locale); one that is no number reads 0.00.
QString testoVelocita(double kmh);
// Truck loads and forces in daN: newton / 10, integer division.
int daN(int newton);
