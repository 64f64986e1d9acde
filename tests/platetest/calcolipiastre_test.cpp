// The plate test's computations: the rounding of efficiencies and imbalances, the 99 cap
// of the vehicle efficiencies (never of the secondary one), the secondary efficiency's
// decimals, the command-force caps, and the extrapolated efficiencies of each test.

#include "platetest/calcolipiastre.h"

#include "instruments/risultatiasse.h"
#include "stato/programma.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Fixture {
    std::unique_ptr<TPROGRAMMA> p = std::make_unique<TPROGRAMMA>();
    std::unique_ptr<TRISULTATIASSETOTALE> r = std::make_unique<TRISULTATIASSETOTALE>();
    Fixture()
    {
        VEICOLO& v = p->VEICOLOINESAME;
        v.CATEGORIA = "AUTO";
        v.NRUOTE = 4;
        v.NUMASSI = 2;
        v.FRENOSERVIZIO = "PEDALE";
        v.FRENOSOCCORSO = "XX";
        p->SOGLIAEFFSOCCORSO = 25;
    }
    void asse(int k, int fsx, int fdx, int wsx, int wdx, bool staz = false)
    {
        TRISULTATIASSE& x = (*r)[k];
        x.FRENOSX = fsx;
        x.FRENODX = fdx;
        x.PESODINSX = x.PESOSX = wsx;
        x.PESODINDX = x.PESODX = wdx;
        x.STAZIONAMENTO = staz;
    }
};

} // namespace

TEST(CalcoliPiastre, RoundingAndCaps)
{
    EXPECT_EQ(efficienzaPiastre(475, 1000), 47);   // a first decimal of 5 rounds down
    EXPECT_EQ(efficienzaPiastre(476, 1000), 48);
    EXPECT_EQ(efficienzaPiastre(1000, 1000), 99);
    EXPECT_EQ(efficienzaPiastre(1500, 1000), 99);
    EXPECT_EQ(efficienzaPiastre(10, 0), 0);
    EXPECT_EQ(efficienzaPiastre(10, -5), 0);
    EXPECT_EQ(dissimmetriaPiastre(0, 0), 100);
    EXPECT_EQ(dissimmetriaPiastre(0, 800), 100);
    EXPECT_EQ(dissimmetriaPiastre(800, 0), 100);
    EXPECT_EQ(dissimmetriaPiastre(1000, 1000), 0);
    EXPECT_EQ(dissimmetriaPiastre(1000, 875), 12);   // 12.5 → 12
    EXPECT_EQ(decimaliSoccorso(16.5), -1);
    EXPECT_EQ(decimaliSoccorso(16.0), 0);
}

TEST(CalcoliPiastre, VehicleEfficiencies)
{
    struct Caso {
        const char* nome;
        int f1, f2, w1, w2;        // front and rear force per wheel, load per wheel
        int servizio;
        double soccorso;
        double soglia;
    } casi[] = {
        // 4400 / 14000 = 31.4; diagonals 2200 / 14000 = 15.7
        {"car of the example", 1500, 700, 4000, 3000, 31, 16.0, 25},
        // 29200 / 14000 = 208 shows 99; diagonals 14600 / 14000 = 104.3 stays 104
        {"service 100 % or more shows 99, secondary stays", 7300, 7300, 3500, 3500, 99, 104.0, 25},
        // 3200 / 12400 = 25.8 → 26; diagonals 1600 / 12400 = 12.90 → 12.9
        {"secondary with one decimal", 1000, 600, 3100, 3100, 26, 12.9, 16.5},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Fixture f;
        f.p->SOGLIAEFFSOCCORSO = c.soglia;
        f.asse(1, c.f1, c.f1, c.w1, c.w1);
        f.asse(2, c.f2, c.f2, c.w2, c.w2);
        CALCOLO_EFFICIENZA(*f.r, 2, *f.p);
        EXPECT_EQ(f.p->EFFTOTSERVIZIO, c.servizio);
        EXPECT_EQ(f.p->EFFTOTSERVIZIOPARZIALE, c.servizio);
        EXPECT_DOUBLE_EQ(f.p->EFFTOTSOCCORSO, c.soccorso);
    }
}

TEST(CalcoliPiastre, ParkingRearAndCombined)
{
    Fixture f;
    VEICOLO& v = f.p->VEICOLOINESAME;
    v.FRENOSTAZ = "2";
    v.AUTORIZZATOALTRAINO = true;
    v.PORTRIMO = 1000;
    v.FRENOSOCCORSO = "STAZIONAMENTO";
    f.p->STAZIONAMENTO = true;
    f.asse(1, 2000, 2000, 4000, 4000);
    f.asse(2, 3000, 3000, 3000, 3000);
    f.asse(3, 1400, 1400, 3000, 3000, true);
    f.p->EFFTOTSTAZIONAMENTOCOMB = 77;
    CALCOLO_EFFICIENZA(*f.r, 3, *f.p);
    EXPECT_EQ(f.p->EFFTOTSTAZIONAMENTO, 20);         // 2800 / 14000
    EXPECT_EQ(f.p->EFFASSEPOSTERIORE, 43);           // 6000 / 14000 = 42.86
    EXPECT_EQ(f.p->EFFTOTSTAZIONAMENTOCOMB, 12);     // 2800 / (9810 + 14000)
    EXPECT_DOUBLE_EQ(f.p->EFFTOTSOCCORSO, 20);
    // A vehicle that may not tow keeps the combined value of before.
    v.AUTORIZZATOALTRAINO = false;
    f.p->EFFTOTSTAZIONAMENTOCOMB = 77;
    CALCOLO_EFFICIENZA(*f.r, 3, *f.p);
    EXPECT_EQ(f.p->EFFTOTSTAZIONAMENTOCOMB, 77);
    // "NESSUNO" leaves the secondary value of the previous computation.
    v.FRENOSOCCORSO = "NESSUNO";
    f.p->EFFTOTSOCCORSO = 12.5;
    CALCOLO_EFFICIENZA(*f.r, 3, *f.p);
    EXPECT_DOUBLE_EQ(f.p->EFFTOTSOCCORSO, 12.5);
}

TEST(CalcoliPiastre, CommandForceCaps)
{
    struct Caso {
        const char* nome;
        const char* servizio;
        bool staz, monoasse;
        int tipoPed;
        int ped1, ped2, atteso1, atteso2;
    } casi[] = {
        {"pedal above its limit, both controls", "PEDALE", false, false, 0, 650, 100, 500, 500},
        {"pedal above its limit, single axle", "PEDALE", false, true, 0, 650, 100, 500, 100},
        {"pedal within its limit", "PEDALE", false, false, 0, 480, 100, 480, 100},
        {"two levers", "LEVA1_LEVA2", false, false, 0, 450, 150, 300, 150},
        {"lever and pedal", "LEVA1_PEDALE1", false, false, 0, 450, 650, 300, 500},
        {"parking, one meter", "PEDALE", true, false, 0, 450, 100, 400, 400},
        {"parking, two meters kept apart", "PEDALE", true, false, 3, 450, 100, 400, 100},
        {"parking, single axle", "PEDALE", true, true, 0, 100, 450, 100, 400},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Fixture f;
        f.p->VEICOLOINESAME.FRENOSERVIZIO = c.servizio;
        f.p->MONOASSE = c.monoasse;
        f.p->SOGLIAFORZAPEDALE = 500;
        f.p->SOGLIAFORZALEVA = 300;
        f.p->SOGLIAFORZASTAZ = 400;
        TRISULTATIASSE& x = (*f.r)[1];
        x.STAZIONAMENTO = c.staz;
        x.PED1 = c.ped1;
        x.PED2 = c.ped2;
        CALCOLA_PEDOMETRO(*f.r, *f.p, c.tipoPed);
        EXPECT_EQ(x.PED1, c.atteso1);
        EXPECT_EQ(x.PED2, c.atteso2);
        CALCOLA_PEDOMETRO(*f.r, *f.p, c.tipoPed);   // a second call changes nothing
        EXPECT_EQ(x.PED1, c.atteso1);
        EXPECT_EQ(x.PED2, c.atteso2);
    }
}

TEST(CalcoliPiastre, ImbalanceOfTheFirstThreeRecords)
{
    Fixture f;
    VEICOLO& v = f.p->VEICOLOINESAME;
    v.FRENOSTAZ = "2";
    f.asse(1, 0, 800, 3000, 3000);
    f.asse(2, 1000, 875, 3000, 3000);
    f.asse(3, 0, 0, 3000, 3000, true);
    f.asse(4, 100, 900, 3000, 3000);
    (*f.r)[4].FRENODISS = 5;
    CALCOLO_DISSIMMETRIA(*f.r, *f.p);
    EXPECT_EQ((*f.r)[1].FRENODISS, 100);
    EXPECT_EQ((*f.r)[2].FRENODISS, 12);
    EXPECT_EQ((*f.r)[3].FRENODISS, 100);
    EXPECT_EQ((*f.r)[4].FRENODISS, 5);   // not touched
    // A three-wheeler whose single wheel is on axle 1: nothing to compare there.
    v.NRUOTE = 3;
    v.ASSERUOTASINGOLA = 1;
    f.asse(1, 700, 800, 3000, 3000);
    CALCOLO_DISSIMMETRIA(*f.r, *f.p);
    EXPECT_EQ((*f.r)[1].FRENODISS, 0);
    EXPECT_EQ((*f.r)[2].FRENODISS, 12);
}

// The loads of a truck's secondary efficiency are the service records of its axles, each
// axle's parking place skipped where the layout keeps one: with the parking test, and on
// the multi-plate bench whether or not it runs; a bench tested axle by axle without the
// parking test has the axles one after the other.
TEST(CalcoliPiastre, TruckSecondaryAndExtrapolated)
{
    struct Caso {
        const char* nome;
        bool stazionamento, multipiastra;
        int servizioAsse3;   // the record of axle 3's service run
    };
    const Caso casi[] = {
        {"parking test", true, false, 4},
        {"multi-plate bench without the parking test", false, true, 4},
        {"axle by axle without the parking test", false, false, 3},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Fixture f;
        VEICOLO& v = f.p->VEICOLOINESAME;
        v.CATEGORIA = "AUTOCARRO";
        v.NUMASSI = 3;
        v.FRENOSTAZ = "2";
        v.FRENOSOCCORSO = "TT";
        v.POSFRENOSOCCORSO = "1";
        v.PORTCOMP = 20000;
        v.IMPIANTOFRENOSERVIZIO = "PNEUMATICO";
        f.p->STAZIONAMENTO = c.stazionamento;
        f.p->impiantoMultivuvived = c.multipiastra;
        f.p->FLAG_FORZE_ESTRAPOLATE = true;
        f.p->SOGLIAEFFSOCCORSO = 25;
        f.asse(1, 10000, 10000, 30000, 30000);
        f.asse(2, 12000, 12000, 40000, 40000);
        if (c.servizioAsse3 == 4)
            f.asse(3, c.stazionamento ? 5000 : 0, c.stazionamento ? 5000 : 0, c.stazionamento ? 40000 : 0,
                   c.stazionamento ? 40000 : 0, c.stazionamento);
        f.asse(c.servizioAsse3, 12000, 12000, 30000, 30000);
        for (int k : {1, 2, c.servizioAsse3}) {
            (*f.r)[k].FRENOESTRAPOLATOSX = 20000;
            (*f.r)[k].FRENOESTRAPOLATODX = 20000;
            (*f.r)[k].PRESSIONEMASSIMA = 650;
        }
        CALCOLO_EFFICIENZA(*f.r, 4, *f.p);
        // Loads of axles 1..3 = 200000 N: circuit 1 = 20000, circuit 2 = 48000.
        EXPECT_DOUBLE_EQ(f.p->EFFTOTSOCCORSO, 10);
        EXPECT_DOUBLE_EQ(f.p->EFFTOTSOCCORSOESTRAPOLATE, 61.2);   // 120000 / 196200
        EXPECT_EQ(f.p->EFFTOTSERVIZIOESTRAPOLATE, 61);

        // Hydraulic, mixed (its value is a pressure), an air brake whose line pressure the
        // test did not measure, or no extrapolated forces: 0, never the value of the test
        // before.
        for (const char* impianto : {"IDRAULICO", "MISTO"}) {
            v.IMPIANTOFRENOSERVIZIO = impianto;
            CALCOLO_EFFICIENZA(*f.r, 4, *f.p);
            EXPECT_EQ(f.p->EFFTOTSERVIZIOESTRAPOLATE, 0) << impianto;
            EXPECT_DOUBLE_EQ(f.p->EFFTOTSOCCORSOESTRAPOLATE, 0) << impianto;
        }
        v.IMPIANTOFRENOSERVIZIO = "PNEUMATICO";
        CALCOLO_EFFICIENZA(*f.r, 4, *f.p);
        ASSERT_EQ(f.p->EFFTOTSERVIZIOESTRAPOLATE, 61);
        for (int k = 1; k <= 10; ++k)
            (*f.r)[k].PRESSIONEMASSIMA = 0;
        CALCOLO_EFFICIENZA(*f.r, 4, *f.p);
        EXPECT_EQ(f.p->EFFTOTSERVIZIOESTRAPOLATE, 0) << "no line pressure measured";
        EXPECT_DOUBLE_EQ(f.p->EFFTOTSOCCORSOESTRAPOLATE, 0) << "no line pressure measured";
    }
}
