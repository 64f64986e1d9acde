// Braking efficiencies of the vehicle and the limits of the command forces.
#include "rollertest/efficienza.h"

#include "instruments/risultatiasse.h"
#include "stato/programma.h"
#include "stampa.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Passo {
    int pesoSX, pesoDX, frenoSX, frenoDX;
    bool staz = false;
    double estrSX = 0, estrDX = 0;
};

struct Prova {
    std::unique_ptr<TRISULTATIASSETOTALE> R = std::make_unique<TRISULTATIASSETOTALE>();
    TPROGRAMMA p;
    int passi = 0;

    Prova(const char* categoria, std::initializer_list<Passo> lista)
    {
        p.VEICOLOINESAME.CATEGORIA = QString::fromLatin1(categoria);
        for (const Passo& s : lista) {
            TRISULTATIASSE& r = (*R)[++passi];
            r.PESODINSX = s.pesoSX;
            r.PESODINDX = s.pesoDX;
            r.FRENOSX = s.frenoSX;
            r.FRENODX = s.frenoDX;
            r.STAZIONAMENTO = s.staz;
            r.FRENOESTRAPOLATOSX = s.estrSX;
            r.FRENOESTRAPOLATODX = s.estrDX;
        }
        p.VEICOLOINESAME.NUMASSI = static_cast<quint8>(passi);
    }
    void calcola() { CALCOLO_EFFICIENZA(*R, passi, p); }
};

} // namespace

TEST(Efficienza, ServizioEStazionamento)
{
    // Front 2000/1800 N, rear 900/1000 N on 7000 + 5000 N: 47.5 % rounds half down to 47.
    Prova a("AUTO", {{3500, 3500, 2000, 1800}, {2500, 2500, 900, 1000}});
    a.calcola();
    EXPECT_EQ(a.p.EFFTOTSERVIZIO, 47);
    EXPECT_EQ(a.p.EFFTOTSTAZIONAMENTO, 0);

    // 104 %: service stored as 99, combination and extrapolated keep 104.
    Prova b("AUTOCARRO", {{5000, 5000, 5200, 5200}, {0, 0, 5200, 5200, true}});
    b.p.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
    b.p.FLAG_FORZE_ESTRAPOLATE = true;
    b.p.VEICOLOINESAME.IMPIANTOFRENOSERVIZIO = QStringLiteral("PNEUMATICO");
    b.p.VEICOLOINESAME.PORTCOMP = 1000;
    (*b.R)[1].FRENOESTRAPOLATOSX = 5101.5;   // rounds to 5102 (half to even)
    (*b.R)[1].FRENOESTRAPOLATODX = 5100;
    b.p.VEICOLOINESAME.AUTORIZZATOALTRAINO = true;
    b.p.VEICOLOINESAME.PORTRIMO = 0;
    b.calcola();
    EXPECT_EQ(b.p.EFFTOTSERVIZIO, 99);
    EXPECT_EQ(b.p.EFFTOTSTAZIONAMENTO, 99);
    EXPECT_EQ(b.p.EFFTOTSTAZIONAMENTOCOMB, 104);
    EXPECT_EQ(b.p.EFFTOTSERVIZIOESTRAPOLATE, 104);   // 10202 / 9810

    // No weighed service step: every efficiency 0, no division fault.
    Prova z("MOTO", {{0, 0, 800, 0}, {0, 0, 300, 0, true}});
    z.p.VEICOLOINESAME.AUTORIZZATOALTRAINO = true;
    z.p.EFFTOTSERVIZIO = z.p.EFFASSEPOSTERIORE = z.p.EFFTOTSTAZIONAMENTO = 50;
    z.calcola();
    EXPECT_EQ(z.p.EFFTOTSERVIZIO, 0);
    EXPECT_EQ(z.p.EFFASSEPOSTERIORE, 0);
    EXPECT_EQ(z.p.EFFTOTSTAZIONAMENTO, 0);
    EXPECT_EQ(z.p.EFFTOTSTAZIONAMENTOCOMB, 0);
    // Without a declared mass the extrapolated efficiency is 0.
    b.p.VEICOLOINESAME.PORTCOMP = 0;
    b.calcola();
    EXPECT_EQ(b.p.EFFTOTSERVIZIOESTRAPOLATE, 0);
}

TEST(Efficienza, RuotaSingolaEAssePosteriore)
{
    // A motorcycle whose single-wheel step is 2: the right weight of step 2 does not count.
    Prova m("MOTO", {{1000, 0, 600, 0}, {1000, 1000, 300, 0}});
    m.p.VEICOLOINESAME.ASSERUOTASINGOLA = 2;
    m.calcola();
    EXPECT_EQ(m.p.EFFTOTSERVIZIO, 45);      // 900 / 2000
    EXPECT_EQ(m.p.EFFASSEPOSTERIORE, 15);   // 300 / 2000
    // On a car the same setting changes nothing, and the rear-axle field is left alone.
    Prova a("AUTO", {{1000, 0, 600, 0}, {1000, 1000, 300, 0}});
    a.p.VEICOLOINESAME.ASSERUOTASINGOLA = 2;
    a.p.EFFASSEPOSTERIORE = 33;
    a.calcola();
    EXPECT_EQ(a.p.EFFTOTSERVIZIO, 30);      // 900 / 3000
    EXPECT_EQ(a.p.EFFASSEPOSTERIORE, 33);
}

TEST(Efficienza, Soccorso)
{
    struct Caso {
        const char* descrizione;
        const char* schema;
        double soglia;
        double atteso;
    };
    // Front 2000/1800, rear 900/1000, weights 7000 + 5000.
    const Caso casi[] = {
        {"XX, one-decimal threshold", "XX", 16.5, 22.5},
        {"XX, whole threshold: 22.5 half down", "XX", 16.0, 22},
        {"TT", "TT", 16.5, 15.8},           // min(3800/12000, 1900/12000)
        {"LL", "LL", 16.5, 39.2},           // min(4700, 4800) / 12000
        {"HT", "HT", 16.5, 31.7},           // min(3800, 5700) / 12000
        {"HH copies the service efficiency", "HH", 16.5, 47},
        {"NESSUNO keeps what it held", "NESSUNO", 16.5, -1},
        {"empty keeps what it held", "", 16.5, -1},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.descrizione);
        Prova a("AUTO", {{3500, 3500, 2000, 1800}, {2500, 2500, 900, 1000}});
        a.p.VEICOLOINESAME.FRENOSOCCORSO = QString::fromLatin1(c.schema);
        a.p.SOGLIAEFFSOCCORSO = c.soglia;
        a.p.EFFTOTSOCCORSO = -1;
        a.calcola();
        EXPECT_DOUBLE_EQ(a.p.EFFTOTSOCCORSO, c.atteso);
    }
    // The rear axle follows the first axle's parking step when it is tested.
    Prova s("AUTO", {{3500, 3500, 2000, 1800}, {0, 0, 700, 700, true}, {2500, 2500, 900, 1000}});
    s.p.VEICOLOINESAME.NUMASSI = 2;
    s.p.VEICOLOINESAME.FRENOSTAZ = QStringLiteral("1");
    s.p.STAZIONAMENTO = true;
    s.p.VEICOLOINESAME.FRENOSOCCORSO = QStringLiteral("XX");
    s.p.SOGLIAEFFSOCCORSO = 16.5;
    s.calcola();
    EXPECT_DOUBLE_EQ(s.p.EFFTOTSOCCORSO, 22.5);
    // Parking as secondary brake: 1400 / 12000, whole percent.
    s.p.VEICOLOINESAME.FRENOSOCCORSO = QStringLiteral("STAZIONAMENTO");
    s.calcola();
    EXPECT_DOUBLE_EQ(s.p.EFFTOTSOCCORSO, 12);
    // Zero weights: 0.
    Prova z("AUTO", {{0, 0, 2000, 1800}, {0, 0, 900, 1000}});
    z.p.VEICOLOINESAME.FRENOSOCCORSO = QStringLiteral("XX");
    z.calcola();
    EXPECT_DOUBLE_EQ(z.p.EFFTOTSOCCORSO, 0);
}

TEST(Efficienza, SoccorsoAutocarro)
{
    // Three axles, parking on axle 2, circuit 1 = axle 1 (step 1), circuit 2 = axles 2 and 3
    // (steps 2 and 4); the weight covers all three axles.
    Prova t("AUTOCARRO", {{10000, 10000, 3000, 3000, false, 3000, 3000},
                          {10000, 10000, 2000, 2000, false, 2500, 2500},
                          {0, 0, 1500, 1500, true},
                          {10000, 10000, 2000, 2000, false, 2500, 2500}});
    VEICOLO& v = t.p.VEICOLOINESAME;
    v.NUMASSI = 3;
    v.FRENOSTAZ = QStringLiteral("2");
    t.p.STAZIONAMENTO = true;
    v.FRENOSOCCORSO = QStringLiteral("TT");
    v.POSFRENOSOCCORSO = QStringLiteral("1");
    v.IMPIANTOFRENOSERVIZIO = QStringLiteral("PNEUMATICO");
    v.PORTCOMP = 6000;
    t.p.FLAG_FORZE_ESTRAPOLATE = true;
    t.calcola();
    EXPECT_DOUBLE_EQ(t.p.EFFTOTSOCCORSO, 10.0);   // min(6000, 8000) / 60000
    EXPECT_DOUBLE_EQ(t.p.EFFTOTSOCCORSOESTRAPOLATE, 10.2);   // min(6000, 10000) / 58860 -> 101.9 -> 102
    // Hydraulic brakes: no extrapolated circuits.
    v.IMPIANTOFRENOSERVIZIO = QStringLiteral("IDRAULICO");
    t.calcola();
    EXPECT_DOUBLE_EQ(t.p.EFFTOTSOCCORSOESTRAPOLATE, 0);
    // Parking not tested: the plan has no parking step, axle 3 is step 3.
    Prova u("AUTOCARRO", {{10000, 10000, 3000, 3000}, {10000, 10000, 2000, 2000}, {10000, 10000, 1000, 1000}});
    u.p.VEICOLOINESAME.NUMASSI = 3;
    u.p.VEICOLOINESAME.FRENOSTAZ = QStringLiteral("2");
    u.p.VEICOLOINESAME.FRENOSOCCORSO = QStringLiteral("TT");
    u.p.VEICOLOINESAME.POSFRENOSOCCORSO = QStringLiteral("1");
    u.calcola();
    EXPECT_DOUBLE_EQ(u.p.EFFTOTSOCCORSO, 10.0);   // min(6000, 6000) / 60000
}

TEST(Efficienza, Pedometro)
{
    struct Caso {
        const char* descrizione;
        const char* comando;
        const char* attesi;   // PED1/PED2 of steps 1..3 after the limits
    };
    // Thresholds: pedal 500, lever 200, parking 400; every step recorded 600/600; step 3 parking.
    const Caso casi[] = {
        {"pedal: PED1 only", "PEDALE", "500/600 500/600 400/400"},
        {"two levers: PED1 at step 1, PED2 after", "LEVA1_LEVA2", "200/600 600/200 400/400"},
        {"lever and pedal", "LEVA1_PEDALE1", "200/600 600/500 400/400"},
        {"other command: nothing on service steps", "", "600/600 600/600 400/400"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.descrizione);
        auto R = std::make_unique<TRISULTATIASSETOTALE>();
        for (int k = 1; k <= 3; ++k)
            (*R)[k].PED1 = (*R)[k].PED2 = 600;
        (*R)[3].STAZIONAMENTO = true;
        TPROGRAMMA p;
        p.VEICOLOINESAME.FRENOSERVIZIO = QString::fromLatin1(c.comando);
        p.SOGLIAFORZAPEDALE = 500;
        p.SOGLIAFORZALEVA = 200;
        p.SOGLIAFORZASTAZ = 400;
        CALCOLO_PEDOMETRO(*R, 3, p);
        QStringList l;
        for (int k = 1; k <= 3; ++k)
            l << QStringLiteral("%1/%2").arg((*R)[k].PED1).arg((*R)[k].PED2);
        EXPECT_EQ(l.join(QLatin1Char(' ')).toStdString(), c.attesi);
    }
    // A plan count beyond the store is clamped.
    auto R = std::make_unique<TRISULTATIASSETOTALE>();
    TPROGRAMMA p;
    CALCOLO_PEDOMETRO(*R, 20, p);
    CALCOLO_EFFICIENZA(*R, 20, p);
    EXPECT_EQ(p.EFFTOTSERVIZIO, 0);
}

TEST(Efficienza, PassoServizioAsse)
{
    VEICOLO v;
    v.FRENOSTAZ = QStringLiteral("12");
    EXPECT_EQ(passoServizioAsse(v, true, 1), 1);
    EXPECT_EQ(passoServizioAsse(v, true, 2), 3);
    EXPECT_EQ(passoServizioAsse(v, true, 3), 5);
    EXPECT_EQ(passoServizioAsse(v, false, 3), 3);
    EXPECT_EQ(cifreSoccorso(16.5), -1);
    EXPECT_EQ(cifreSoccorso(16.0), 0);
    EXPECT_EQ(cifreSoccorso(15.04), 0);
}
