#pragma once
// The program state, plan and records of the plate summaries' tests: a two-axle car with a
// hand-lever parking brake on axle 2, its thresholds, and a service run that passes; each
// test changes what it is about.

#include "instruments/risultatiasse.h"
#include "platetest/calcolipiastre.h"
#include "platetest/graficopiastre.h"
#include "platetest/pianopiastre.h"
#include "platetest/riepilogopiastre.h"
#include "stato/programma.h"

#include <QDate>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// The step summary of a service run as the run makes it: imbalance, command forces and
// efficiencies, then the summary of a run entering at 12.5 km/h.
inline void riepilogoPassoServizio(TRIEPILOGOPASSOPIASTRE& riepilogo, const TPIANOPIASTRE& piano,
                                   TRISULTATIASSETOTALE& risultati, int totProvePerAsse, TPROGRAMMA& p)
{
    CALCOLO_DISSIMMETRIA(risultati, p);
    CALCOLA_PEDOMETRO(risultati, p, 1);
    CALCOLO_EFFICIENZA(risultati, totProvePerAsse, p);
    TCONTESTORIEPILOGO ctx;
    ctx.velocita = 12.5f;
    ctx.TIPOPEDOMETRO = 1;
    VISUALIZZA_RIEPILOGO(riepilogo, piano, risultati, p, ctx);
}

// The curves a car's run leaves in blocks 1..`corse` of the graph store, as the peak
// analysis writes them (400 columns, 5 ms apart): the wheels' loads, and brake forces that
// rise to their peak and fall back.
inline void curveDelleCorse(TDATIGRAFICIASSE& d, int corse)
{
    for (int n = 1; n <= corse; ++n) {
        TGRAFICOPIASTRE* g = bloccoGrafico(d, n);
        ASSERT_NE(g, nullptr);
        for (std::size_t c = 1; c <= 400; ++c) {
            const auto freno = static_cast<int32_t>(c < 100 || c > 300 ? 0 : 2000 - 20 * std::abs(static_cast<int>(c) - 200));
            for (std::size_t r : {2, 3, 8, 9})
                g->valori[r][c] = 3000;
            for (std::size_t r : {4, 5, 6, 7})
                g->valori[r][c] = freno;
            g->tempo[c - 1] = static_cast<int32_t>(5 * (c - 1));
        }
    }
}

struct ProvaRiepilogo {
    std::unique_ptr<TPROGRAMMA> p = std::make_unique<TPROGRAMMA>();
    std::unique_ptr<TRISULTATIASSETOTALE> r = std::make_unique<TRISULTATIASSETOTALE>();
    std::unique_ptr<TPIANOPIASTRE> piano = std::make_unique<TPIANOPIASTRE>();
    TRIEPILOGOPASSOPIASTRE riepilogo;
    TCONTESTORIEPILOGO contesto;

    explicit ProvaRiepilogo(const char* categoria = "AUTO", bool stazionamento = false)
    {
        VEICOLO& v = p->VEICOLOINESAME;
        v.CATEGORIA = categoria;
        v.NRUOTE = 4;
        v.NUMASSI = 2;
        v.FRENOSERVIZIO = "PEDALE";
        v.FRENOSOCCORSO = "NESSUNO";
        v.FRENOSTAZ = "2";
        v.AZIONAMENTOFRENOSTAZ = "MANO";
        v.DATAPRIMAIMM = QDate(1899, 12, 30).daysTo(QDate(2015, 1, 1));
        p->STAZIONAMENTO = stazionamento;
        p->TIPOIMPIANTO = "AUTO";
        p->SOGLIAEFFSERVIZIO = 50;
        p->SOGLIADISSSERVIZIO = 30;
        p->SOGLIAEFFFRENOSTAZ = 16;
        p->SOGLIADISSFRENOSTAZ = 30;
        p->SOGLIAEFFSOCCORSO = 25;
        p->SOGLIAFORZAPEDALE = 500;
        p->SOGLIAFORZASTAZ = 400;
        EXPECT_TRUE(costruisciPianoPiastre(*piano, *p).valido);
        asse(1, 4000, 4000, 2200, 2200, 300);
        asse(2, 3000, 3000, 1500, 1500, 300);
        contesto.velocita = 12;
    }
    void asse(int k, int wsx, int wdx, int fsx, int fdx, int ped)
    {
        TRISULTATIASSE& x = (*r)[k];
        x.PESOSX = x.PESODINSX = wsx;
        x.PESODX = x.PESODINDX = wdx;
        x.FRENOSX = fsx;
        x.FRENODX = fdx;
        x.PED1 = ped;
        x.PED2 = ped;
        x.EFFSX = wsx > 0 ? fsx * 100 / wsx : 0;
        x.EFFDX = wdx > 0 ? fdx * 100 / wdx : 0;
    }
    void esegui()
    {
        CALCOLO_DISSIMMETRIA(*r, *p);
        CALCOLA_PEDOMETRO(*r, *p, 1);
        CALCOLO_EFFICIENZA(*r, 3, *p);
        VISUALIZZA_RIEPILOGO(riepilogo, *piano, *r, *p, contesto);
    }
};
