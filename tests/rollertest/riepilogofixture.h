#pragma once
// The results of the summary tests: a four-wheel car with two axles, the parking brake on
// axle 2 (steps 1 and 2 service, step 3 parking), every figure within its threshold.

#include "instruments/risultatiasse.h"
#include "stato/programma.h"

#include <memory>

struct DatiRiepilogo {
    TPROGRAMMA programma;
    std::unique_ptr<TRISULTATIASSETOTALE> R = std::make_unique<TRISULTATIASSETOTALE>();

    DatiRiepilogo()
    {
        VEICOLO& v = programma.VEICOLOINESAME;
        v.NRUOTE = 4;
        v.NUMASSI = 2;
        v.CATEGORIA = "AUTO";
        v.FRENOSTAZ = "2";
        programma.STAZIONAMENTO = true;
        programma.SOGLIAEFFSERVIZIO = 50;
        programma.SOGLIADISSSERVIZIO = 20;
        programma.SOGLIADISSFRENOSTAZ = 30;
        programma.SOGLIAEFFFRENOSTAZ = 16;
        programma.EFFTOTSERVIZIO = 60;
        programma.EFFTOTSTAZIONAMENTO = 20;
        for (int k = 1; k <= 3; ++k) {
            (*R)[k].PESOSX = 4000 - 1000 * (k > 1);
            (*R)[k].PESODX = 4000 - 1000 * (k > 1);
            (*R)[k].FRENOSX = 2500;
            (*R)[k].FRENODX = 2400;
            (*R)[k].PED1 = 10;
        }
    }
};
