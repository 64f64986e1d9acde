// Writes the files at the end of a plate test of a two-axle car with its parking brake on
// the rear axle (REFERTO.PFR in layout 200, REFERTO.PES, and a .bkt archive of 10 runs with
// every curve sample filled) into a temporary program folder, and rebuilds its final summary
// after the computations, many times; prints the mean time of each.

#include "instruments/risultatiasse.h"
#include "platetest/calcolipiastre.h"
#include "platetest/riepilogopiastre.h"
#include "platetest/scrittorepiastre.h"
#include "stato/programma.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number converts to 0 and is raised to 1, so the means below do not divide
    // by zero.
    const int giri = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 50;
    QTemporaryDir home;
    // Set before the program object is built, so that code reading this variable finds the
    // temporary folder from the start.
    qputenv("TARVISK_HOME", home.path().toLocal8Bit());

    auto p = std::make_unique<TPROGRAMMA>();
    auto rv = std::make_unique<TRISULTATIASSETOTALE>();
    VEICOLO& v = p->VEICOLOINESAME;
    v.TARGA = "AB123CD";
    v.CATEGORIA = "AUTO";
    v.CATEGORIAINT = "M1";
    v.TIPOVEICOLO = "LEGGERO";
    v.NUMASSI = 2;
    v.NRUOTE = 4;
    v.FRENOSTAZ = "2";
    v.FRENOSERVIZIO = "PEDALE";
    v.FRENOSOCCORSO = "XX";
    v.TIPOFRENOSTAZ = "MANO";
    v.AZIONAMENTOFRENOSTAZ = "MANO";
    p->STAZIONAMENTO = true;
    p->SOGLIAEFFSERVIZIO = 50;
    p->SOGLIADISSSERVIZIO = 30;
    p->SOGLIAEFFFRENOSTAZ = 16;
    p->SOGLIADISSFRENOSTAZ = 30;
    p->SOGLIAEFFSOCCORSO = 25;
    p->SOGLIAFORZAPEDALE = 500;
    p->SOGLIAFORZASTAZ = 400;
    // The columns are left weight, right weight, left brake and right brake. Rows 1 and 2 are the
    // service braking of the two axles; row 3 is the parking brake, marked by STAZIONAMENTO below.
    const int forze[3][4] = {{4100, 4000, 2600, 2500}, {2900, 3000, 1700, 1800}, {2950, 3050, 1100, 1000}};
    for (int k = 1; k <= 3; ++k) {
        TRISULTATIASSE& r = (*rv)[k];
        r.PESOSX = r.PESODINSX = forze[k - 1][0];
        r.PESODX = r.PESODINDX = forze[k - 1][1];
        r.FRENOSX = forze[k - 1][2];
        r.FRENODX = forze[k - 1][3];
        r.PED1 = r.PED2 = 300;
        r.STAZIONAMENTO = k == 3;
    }
    TDATIREFERTO dati;
    dati.TIPOPFR = "RB4000";
    dati.NUMSERIE = "0042";
    dati.MODALITAMCTC = "DIR";
    // Filled once, outside the timed loops: 10 runs of 20 channels with 5001 samples, about a
    // million values. The last sample of the last channel is 12345 + 35000 + 19 = 47364, at time
    // 10000.
    TDATIGRAFICIASSE grafici(10);
    for (std::size_t i = 0; i < grafici.size(); ++i)
        for (int j = 0; j < 5001; ++j) {
            grafici[i].tempo[static_cast<std::size_t>(j)] = j * 2;
            for (std::size_t c = 0; c < 20; ++c)
                grafici[i].valori[c][static_cast<std::size_t>(j)] = static_cast<int32_t>(12345 + j * 7 + int(c));
        }

    const QString cartella = home.path();
    TSCRITTOREREFERTIPIASTRE scrittore(*p, *rv, dati);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < giri; ++i) {
        // One set is the three files together. The first failure skips the rest and ends the tool,
        // so a mean is printed only when the whole series succeeded.
        if (!scrittore.SALVA_FILE_PFR_200(cartella) || !scrittore.SALVA_FILE_PES(cartella)
            || !ARCHIVIA_REVISIONE(cartella, v.TARGA, grafici, 10)) {
            std::fprintf(stderr, "scrittura non riuscita\n");
            return 1;
        }
    }
    const double file = double(t.nsecsElapsed()) / 1e6 / giri;

    t.restart();
    int positivi = 0;
    // A hundred rebuilds for each set of files: the default 50 sets give 5000 rebuilds.
    for (int i = 0; i < giri * 100; ++i) {
        // The three computations work on the same results object, which is not reset between
        // passes, and come before the summary that reads it.
        CALCOLO_DISSIMMETRIA(*rv, *p);
        CALCOLA_PEDOMETRO(*rv, *p, 1);
        CALCOLO_EFFICIENZA(*rv, 3, *p);
        // Counting the outcomes and printing them gives the summary's result a use.
        positivi += riepilogoFinalePiastre(*rv, *p, 1).esito ? 1 : 0;
    }
    // Nanoseconds to microseconds, where the file figure above is in milliseconds.
    const double riepilogo = double(t.nsecsElapsed()) / 1e3 / (giri * 100);
    std::printf("PFR 200 + PES + .bkt of 10 runs: %.2f ms per set (%d sets)\n", file, giri);
    std::printf("computations + final summary: %.2f us per rebuild (%d rebuilds, %d positive)\n", riepilogo,
                giri * 100, positivi);
    return 0;
}
