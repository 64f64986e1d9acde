// The UK edition's judgement, efficiency totals and final summaries over its curve vectors
// (1 first axle service, 2 first axle parking, 3 second axle service, 4 second axle parking).
#include "rollertest/esitouk.h"

#include "instruments/risultatiasse.h"
#include "stato/programma.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A two-axle car of the UK bench; vector v holds weights 2000 N a wheel on the service
// vectors and forces `forze[v]` a wheel.
struct ProvaUK {
    std::unique_ptr<TRISULTATIASSETOTALE> R = std::make_unique<TRISULTATIASSETOTALE>();
    std::unique_ptr<TPIANOPROVE> piano = std::make_unique<TPIANOPROVE>();
    TPROGRAMMA p;

    ProvaUK(const char* frenostaz, std::array<int, 6> forze, const char* categoria = "AUTO")
    {
        VEICOLO& v = p.VEICOLOINESAME;
        v.CATEGORIA = categoria;
        v.NUMASSI = 2;
        v.NRUOTE = 4;
        v.FRENOSTAZ = frenostaz;
        v.FRENOSOCCORSO = "NESSUNO";
        v.FRENOSERVIZIO = "PEDALE";
        p.STAZIONAMENTO = true;
        p.SOGLIAEFFSERVIZIO = 50;
        p.SOGLIADISSSERVIZIO = 30;
        p.SOGLIAEFFFRENOSTAZ = 16;
        p.SOGLIADISSFRENOSTAZ = 30;
        p.SOGLIAFORZAPEDALE = 500;
        p.SOGLIAFORZASTAZ = 400;
        for (int k = 1; k <= 5; ++k) {
            TRISULTATIASSE& r = (*R)[k];
            r.STAZIONAMENTO = k == 2 || k == 4;
            if (!r.STAZIONAMENTO)
                r.PESODINSX = r.PESODINDX = r.PESOSX = r.PESODX = 2000;
            r.FRENOSX = r.FRENODX = forze[static_cast<std::size_t>(k)];
            r.FRENODISS = k;
            r.PED1 = 900;
        }
    }

    // The plan's entries by their parking flags, the cursor on `entry`.
    void pianoUK(std::initializer_list<bool> staz, int entry)
    {
        int k = 0;
        for (bool s : staz) {
            ++k;
            piano->passo(k).NUMPROVE = 1;
            piano->prova(k, 1).STAZIONAMENTO = s;
        }
        piano->TOTPROVEDAFARE = piano->TOTPROVEPERASSE = k;
        piano->PROVAINCORSO = entry;
        piano->PROVAPERASSE = 1;
    }
};

TEST(EsitoUK, EfficiencyTotalsOverEntriesOneToFour)
{
    // Service 1 and 3 (1200 + 1200 N a wheel on 8000 N) = 60 %; parking 2 and 4 (400 + 400
    // N a wheel) = 20 %; entry 5 (a fifth entry of a longer plan) never counts, and the
    // plan's counts do not matter.
    const struct {
        const char* frenostaz;
        std::array<int, 6> forze;
        int servizio, staz;
    } casi[] = {
        {"2", {0, 1200, 0, 1200, 800, 5000}, 60, 20},
        {"1", {0, 1200, 800, 1200, 0, 5000}, 60, 20},
        {"12", {0, 1200, 400, 1200, 400, 5000}, 60, 20},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.frenostaz);
        ProvaUK u(c.frenostaz, c.forze);
        (*u.R)[5].PESODINSX = (*u.R)[5].PESODINDX = 100;
        CALCOLO_EFFICIENZA_UK(*u.R, u.p);
        EXPECT_EQ(u.p.EFFTOTSERVIZIO, c.servizio);
        EXPECT_EQ(u.p.EFFTOTSTAZIONAMENTO, c.staz);
    }
}

TEST(EsitoUK, SecondAxleIsAlwaysEntryThree)
{
    // A motorcycle's rear axle efficiency and a car's "TT" secondary brake read entry 3,
    // where the base edition would read entry 2 (its second axle without a first-axle
    // parking test).
    ProvaUK moto("2", {0, 1200, 0, 600, 0, 0}, "MOTO");
    (*moto.R)[2].FRENOSX = (*moto.R)[2].FRENODX = 3000;   // never the rear axle
    CALCOLO_EFFICIENZA_UK(*moto.R, moto.p);
    EXPECT_EQ(moto.p.EFFASSEPOSTERIORE, 15);   // 1200 / 8000
    CALCOLO_EFFICIENZA(*moto.R, 3, moto.p);
    EXPECT_EQ(moto.p.EFFASSEPOSTERIORE, 75);   // the base edition's entry 2: 6000 / 8000

    ProvaUK tt("2", {0, 1200, 0, 400, 0, 0});
    tt.p.VEICOLOINESAME.FRENOSOCCORSO = "TT";
    tt.p.SOGLIAEFFSOCCORSO = 25;
    CALCOLO_EFFICIENZA_UK(*tt.R, tt.p);
    EXPECT_DOUBLE_EQ(tt.p.EFFTOTSOCCORSO, 10);   // the weaker circuit: 800 / 8000
}

TEST(EsitoUK, CommandForcesBoundedOnEntriesOneToFour)
{
    ProvaUK u("12", {0, 1200, 400, 1200, 400, 0});
    u.p.VEICOLOINESAME.FRENOSERVIZIO = "PEDALE";
    CALCOLO_PEDOMETRO_UK(*u.R, u.p);
    EXPECT_EQ((*u.R)[1].PED1, 500);
    EXPECT_EQ((*u.R)[2].PED1, 400);
    EXPECT_EQ((*u.R)[4].PED1, 400);
    EXPECT_EQ((*u.R)[5].PED1, 900);
}

TEST(EsitoUK, PartialSummaryOfAVectorWithOrWithoutDeclaredMass)
{
    // FRENOSTAZ "2": plan entries service 1 (vector 1), parking 2 (vector 4), service 2
    // (vector 3); the last entry is judged on vector 3's imbalance.
    for (const double portcomp : {0.0, 1500.0}) {
        SCOPED_TRACE(portcomp);
        ProvaUK u("2", {0, 1200, 0, 1200, 800, 0});
        u.p.VEICOLOINESAME.PORTCOMP = portcomp;
        u.pianoUK({false, true, false}, 3);
        TAVANZAMENTO a;
        a.NUMASSIESEGUITI = 1;
        a.NUMASSISTAZESEGUITI = 1;
        const TRIEPILOGOPASSO r = CONTROLLO_ESITO_UK(*u.piano, *u.R, a, u.p, 3);
        ASSERT_TRUE(r.aggiornato);
        // Computed and judged either way, shown only without a declared mass.
        EXPECT_EQ(r.EFFICIENZA_SERV.testo, QString("60(50)"));
        EXPECT_EQ(r.EFFICIENZA_SERV.aspetto, TASPETTO::Superato);
        EXPECT_EQ(r.EFFICIENZA_SERV.visibile.has_value(), portcomp == 0);
        EXPECT_EQ(r.RIEPILOGO_EFFICIENZA.visibile.has_value(), portcomp == 0);
        EXPECT_EQ(r.DISSIMMETRIA_ASSE.testo, QString("3(30)"));
        // The command force is judged without a meter configured.
        EXPECT_EQ(r.SFORZO1.testo, QString("500"));
        EXPECT_EQ(r.SFORZO1.aspetto, TASPETTO::Superato);
        EXPECT_EQ(u.p.EFFTOTSERVIZIO, 60);
        EXPECT_EQ(u.p.EFFTOTSTAZIONAMENTO, 20);
    }
    // The parking entry (plan entry 2) on vector 4.
    ProvaUK u("2", {0, 1200, 0, 1200, 800, 0});
    u.pianoUK({false, true, false}, 2);
    TAVANZAMENTO a;
    const TRIEPILOGOPASSO r = CONTROLLO_ESITO_UK(*u.piano, *u.R, a, u.p, 4);
    EXPECT_EQ(r.DISSIMMETRIA_STAZ.testo, QString("4(30)"));
    EXPECT_EQ(r.EFFICIENZA_STAZ.testo, QString("20(16)"));
    EXPECT_EQ(r.EFFICIENZA_STAZ.visibile, std::optional<bool>(true));
}

TEST(EsitoUK, CarSummaryRowsFromTheVectors)
{
    const struct {
        const char* frenostaz;
        const char* freno2;
        const char* frenoStaz;
    } casi[] = {{"2", "1300", "1400"}, {"1", "1300", "1200"}, {"12", "1300", "1200"}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.frenostaz);
        ProvaUK u(c.frenostaz, {0, 1100, 1200, 1300, 1400, 1500});
        const TPASSIRIEPILOGO ps = passiRiepilogoUK(c.frenostaz, true);
        EXPECT_EQ(ps.q, 3);
        const TRIEPILOGOFINALE r = riepilogoFinaleAutoUK(*u.R, u.p);
        EXPECT_EQ(r.FRENO_SX1.testo, QString("1100"));
        EXPECT_EQ(r.FRENO_SX2.testo, QString(c.freno2));
        EXPECT_EQ(r.FRENO_SXSTAZ.testo, QString(c.frenoStaz));
        EXPECT_EQ(r.PESOTOTALEN.testo, QString("8000"));
        // Command-force cells whatever the configured meter.
        EXPECT_EQ(r.PED1.testo, QString("900"));
        EXPECT_EQ(r.PED2.testo, QString("900"));
        EXPECT_TRUE(r.PED1.visibile);
    }
}

TEST(EsitoUK, TruckSummaryRowsFromTheVectors)
{
    const struct {
        const char* frenostaz;
        std::vector<int> servizio, staz;
    } casi[] = {{"2", {1, 3}, {4}}, {"1", {1, 3}, {2}}, {"12", {1, 3}, {2, 4}}, {"", {1, 3}, {}}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.frenostaz);
        ProvaUK u(c.frenostaz, {0, 11000, 12000, 13000, 14000, 15000}, "AUTOCARRO");
        const TRIEPILOGOFINALE r = riepilogoFinaleAutocarroUK(*u.R, u.p);
        std::vector<int> servizio, staz;
        for (const TRIGAAUTOCARRO& g : r.righe)
            servizio.push_back(g.passo);
        for (const TRIGAAUTOCARRO& g : r.righeStaz)
            staz.push_back(g.passo);
        EXPECT_EQ(servizio, c.servizio);
        EXPECT_EQ(staz, c.staz);
        EXPECT_EQ(r.righe.at(1).frenoSx.testo, QString("1300"));
        EXPECT_EQ(r.massaTotaleN.testo, QString("800"));
    }
}

} // namespace
