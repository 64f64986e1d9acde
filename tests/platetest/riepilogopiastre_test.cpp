// The plate test's summaries: validity of a run (speed, abrupt braking, static load), the
// brakes not detected, the out-of-limit lines with their texts, the command forces, the
// wheel-less side of a motorcycle; the final verdicts of a car and a truck, and each wheel's
// load in the car's.

#include "platetest/riepilogopiastre.h"

#include "instruments/risultatiasse.h"
#include "platetest/calcolipiastre.h"
#include "platetest/pianopiastre.h"
#include "stato/programma.h"

#include "riepilogopiastrefixture.h"

#include <cmath>

#include <QDate>

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <memory>

using Prova = ProvaRiepilogo;

TEST(RiepilogoPiastre, EntrySpeed)
{
    struct Caso {
        const char* categoria;
        const char* impianto;
        float velocita;
        bool valida;
        const char* messaggio;
    } casi[] = {
        {"AUTO", "AUTO", 8.0f, false, "Velocità inferiore a 10 Km/h"},
        {"AUTO", "AUTO", 8.5f, true, ""},
        {"MOTO", "AUTO", 6.0f, false, "Velocità inferiore a 7 Km/h"},
        {"AUTOCARRO", "AUTOCARRO", 4.0f, true, ""},
        {"AUTOCARRO", "AUTOCARRO", 3.9f, false, "Velocità inferiore al Limite minimo"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(c.categoria) + " " + std::to_string(c.velocita));
        Prova t(c.categoria);
        t.p->TIPOIMPIANTO = c.impianto;
        t.contesto.velocita = c.velocita;
        t.esegui();
        EXPECT_EQ(t.riepilogo.PROVAVALIDA, c.valida);
        if (!c.valida) {
            EXPECT_FALSE(t.riepilogo.PROVAREGOLARE);
            EXPECT_EQ(t.riepilogo.avvioTesto1, "Frenata non valida");
            EXPECT_EQ(t.riepilogo.avvioTesto2, QString::fromUtf8(c.messaggio));
        }
    }
}

TEST(RiepilogoPiastre, InvalidRuns)
{
    Prova brusca;
    brusca.asse(1, 2000, 4000, 2100, 2000, 300);
    brusca.esegui();
    EXPECT_FALSE(brusca.riepilogo.PROVAVALIDA);
    EXPECT_EQ(brusca.riepilogo.avvioTesto2, "Frenata brusca, dati non sufficienti.");

    Prova leggera;
    leggera.asse(2, 40, 3000, 30, 1500, 300);
    leggera.esegui();
    EXPECT_FALSE(leggera.riepilogo.PROVAVALIDA);
    EXPECT_EQ(leggera.riepilogo.avvioTesto2, "Peso statico non rilevato");
}

TEST(RiepilogoPiastre, OutOfLimitLines)
{
    Prova t;
    t.asse(1, 4000, 4000, 1900, 1900, 300);
    t.asse(2, 3000, 3000, 1390, 1390, 300);   // 6580 / 14000 = 47
    t.esegui();
    EXPECT_TRUE(t.riepilogo.PROVAVALIDA);
    EXPECT_FALSE(t.riepilogo.PROVAREGOLARE);
    EXPECT_EQ(t.riepilogo.TITOLO_RIEPILOGO.testo, "Esito Completo");
    EXPECT_EQ(t.riepilogo.EFFSERV.testo, "47");
    EXPECT_EQ(t.riepilogo.EFFSERV.giudizio, TGIUDIZIO::NonSuperato);
    EXPECT_EQ(t.riepilogo.fuoriLimite, QStringList{"Eff. Freno Servizio: 47(50)"});
    EXPECT_TRUE(t.riepilogo.MESSVELOCITA.visibile);
    EXPECT_EQ(t.riepilogo.MESSVELOCITA.testo, "Eff. Freno Servizio: 47(50)");
}

TEST(RiepilogoPiastre, LowCommandForceMakesTheRunIrregularWithoutAList)
{
    Prova t;
    t.asse(1, 4000, 4000, 2200, 2200, 8);
    t.esegui();
    EXPECT_TRUE(t.riepilogo.PROVAVALIDA);
    EXPECT_FALSE(t.riepilogo.PROVAREGOLARE);
    EXPECT_EQ(t.riepilogo.PED1PARZIALE.giudizio, TGIUDIZIO::NonSuperato);
    EXPECT_TRUE(t.riepilogo.fuoriLimite.isEmpty());
    EXPECT_FALSE(t.riepilogo.MESSVELOCITA.visibile);
}

TEST(RiepilogoPiastre, ParkingStep)
{
    // Secondary brake on the parking brake: both thresholds, the secondary one named.
    Prova t("AUTO", true);
    t.p->VEICOLOINESAME.FRENOSOCCORSO = "STAZIONAMENTO";
    t.piano->PROVAINCORSO = 2;
    t.piano->PROVATOTINCORSO = 2;
    t.asse(3, 3000, 3000, 1400, 1400, 300);   // 2800 / 14000 = 20
    (*t.r)[3].STAZIONAMENTO = true;
    t.esegui();
    EXPECT_EQ(t.p->EFFTOTSTAZIONAMENTO, 20);
    EXPECT_EQ(t.riepilogo.LABEFFSERV.testo, "Eff. Freno Staz./Soccorso");
    EXPECT_EQ(t.riepilogo.EFFSERV.giudizio, TGIUDIZIO::NonSuperato);
    EXPECT_EQ(t.riepilogo.fuoriLimite, QStringList{"Eff. Freno Staz./Soccorso : 20(25.0)"});

    // A rear-left brake under 50 N on the parking run of axle 2.
    Prova n("AUTO", true);
    n.piano->PROVAINCORSO = 2;
    n.piano->PROVATOTINCORSO = 2;
    n.asse(2, 3000, 3000, 30, 1500, 300);
    n.asse(3, 3000, 3000, 1400, 1400, 300);
    (*n.r)[3].STAZIONAMENTO = true;
    n.esegui();
    EXPECT_TRUE(n.riepilogo.PROVAVALIDA);
    EXPECT_FALSE(n.riepilogo.PROVAREGOLARE);
    EXPECT_EQ(n.riepilogo.fuoriLimite, QStringList{"Freno Posteriore SX non rilevato"});
}

TEST(RiepilogoPiastre, MotorcycleSideWithoutAWheel)
{
    Prova t("MOTO");
    t.p->VEICOLOINESAME.NRUOTE = 2;
    t.asse(1, 1200, 60, 600, 20, 300);
    t.asse(2, 1300, 1200, 700, 650, 300);
    t.contesto.velocita = 10;
    t.esegui();
    EXPECT_EQ((*t.r)[1].PESODINDX, 0);
    EXPECT_EQ((*t.r)[1].FRENODX, 0);
    EXPECT_EQ((*t.r)[1].PESODINSX, 1200);
    EXPECT_EQ((*t.r)[2].PESODINDX, 1200);
}

TEST(RiepilogoPiastre, FinalCarSummary)
{
    Prova t("AUTO", true);
    t.asse(3, 3000, 3000, 1400, 1400, 300);
    (*t.r)[3].STAZIONAMENTO = true;
    CALCOLO_DISSIMMETRIA(*t.r, *t.p);
    CALCOLA_PEDOMETRO(*t.r, *t.p, 1);
    CALCOLO_EFFICIENZA(*t.r, 3, *t.p);
    TRIEPILOGOFINALE f = riepilogoFinalePiastre(*t.r, *t.p, 1);
    EXPECT_TRUE(f.esito);
    EXPECT_EQ(f.ESITOFINALE.testo, "TEST POSITIVO");
    EXPECT_FALSE(f.EFFTOTALESOCCORSO.visibile);   // "NESSUNO": no secondary line
    // A threshold equal to the value passes; an imbalance above its limit fails.
    t.p->SOGLIAEFFSERVIZIO = t.p->EFFTOTSERVIZIO;
    t.p->SOGLIADISSSERVIZIO = (*t.r)[1].FRENODISS;
    EXPECT_TRUE(riepilogoFinalePiastre(*t.r, *t.p, 1).esito);
    t.asse(1, 4000, 4000, 2200, 1500, 300);
    CALCOLO_DISSIMMETRIA(*t.r, *t.p);
    f = riepilogoFinalePiastre(*t.r, *t.p, 1);
    EXPECT_FALSE(f.esito);
    EXPECT_EQ(f.ESITOFINALE.testo, "TEST NEGATIVO");
    EXPECT_EQ(f.FRENO_DISS1.giudizio, TGIUDIZIO::NonSuperato);
    // A command force of 10 N is red, 11 N is not.
    (*t.r)[1].PED1 = 10;
    EXPECT_EQ(riepilogoFinalePiastre(*t.r, *t.p, 1).PED1.giudizio, TGIUDIZIO::NonSuperato);
    (*t.r)[1].PED1 = 11;
    EXPECT_EQ(riepilogoFinalePiastre(*t.r, *t.p, 1).PED1.giudizio, TGIUDIZIO::NonGiudicato);
}

// Both wheels' loads of each axle: the right one's cells follow the right brake's rule, and
// a side that carried no wheel is empty (its load and force zeroed in the records).
TEST(RiepilogoPiastre, EachWheelsLoadInTheFinalCarSummary)
{
    struct Caso {
        const char* nome;
        const char* categoria;
        int ruote, singola;
        std::array<int, 4> carichi;   // dynamic loads: axle 1 left, right, axle 2 left, right
        // PESO_SX1, PESO_DX1, PESO_SX2, PESO_DX2, FRENO_DX1, FRENO_DISS1
        std::array<const char*, 6> celle;
    };
    const Caso casi[] = {
        {"car", "AUTO", 4, 0, {4100, 3900, 3000, 2800}, {"4100", "3900", "3000", "2800", "2200", "0"}},
        // Both wheels on the right plates: the left column is empty.
        {"motorcycle right", "MOTO", 2, 0, {40, 1500, 60, 1300}, {"", "1500", "", "1300", "2200", ""}},
        // Both wheels on the left plates: the right column is empty.
        {"motorcycle left", "MOTO", 2, 0, {1500, 40, 1300, 60}, {"1500", "", "1300", "", "", ""}},
        // One front wheel, on the left plate, and two rear wheels.
        {"three-wheeler", "MOTO", 3, 1, {1500, 50, 1300, 1200}, {"1500", "", "1300", "1200", "", ""}},
        // Two front wheels, one rear wheel on the left plate.
        {"three-wheeler, single rear", "MOTO", 3, 2, {1400, 1300, 1500, 30}, {"1400", "1300", "1500", "", "2200", "0"}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Prova t(c.categoria);
        VEICOLO& v = t.p->VEICOLOINESAME;
        v.NRUOTE = c.ruote;
        v.ASSERUOTASINGOLA = c.singola;
        v.FRENOSTAZ.clear();
        t.asse(1, c.carichi[0], c.carichi[1], 2200, 2200, 300);
        t.asse(2, c.carichi[2], c.carichi[3], 1500, 1500, 300);
        CALCOLO_DISSIMMETRIA(*t.r, *t.p);
        const TRIEPILOGOFINALE f = riepilogoFinalePiastre(*t.r, *t.p, 1);
        EXPECT_TRUE(f.colonnaPesoDestro);
        const std::array<const TCELLA*, 6> celle{&f.PESO_SX1, &f.PESO_DX1, &f.PESO_SX2, &f.PESO_DX2, &f.FRENO_DX1, &f.FRENO_DISS1};
        for (std::size_t i = 0; i < celle.size(); ++i)
            EXPECT_EQ(celle[i]->testo.toStdString(), c.celle[i]) << i;
        // The total mass is the four loads as the run measured them, taken before any side
        // is emptied.
        const int totale = c.carichi[0] + c.carichi[1] + c.carichi[2] + c.carichi[3];
        EXPECT_EQ(f.PESOTOTALEN.testo, QString::number(totale));
        EXPECT_EQ(f.PESOTOTALEKG.testo, QString::number(std::lround(totale / 9.81)));
        // An emptied side is zeroed in the records as well.
        for (int k : {1, 2}) {
            const TRISULTATIASSE& x = (*t.r)[k];
            if (c.celle[k == 1 ? 0 : 2][0] == '\0') {
                EXPECT_EQ(x.PESODINSX + x.FRENOSX, 0) << k;
            }
            if (c.celle[k == 1 ? 1 : 3][0] == '\0' && c.ruote != 3) {
                EXPECT_EQ(x.PESODINDX + x.FRENODX, 0) << k;
            }
        }
    }
}

TEST(RiepilogoPiastre, EntrySpeedValueAndParkingCommandForce)
{
    // The speed line carries the run's speed as the flow gives it.
    Prova t;
    t.contesto.velocita = 12.345f;
    t.esegui();
    EXPECT_EQ(t.riepilogo.VELOCITA.testo, "12.35 km/h");
    t.contesto.velocita = std::numeric_limits<float>::quiet_NaN();
    t.esegui();
    EXPECT_EQ(t.riepilogo.VELOCITA.testo, "0.00 km/h");
    // Re-shown from the graph view the panel keeps what it showed.
    t.contesto.velocita = 9;
    t.contesto.RIEPILOGOGRAFICO = true;
    t.esegui();
    EXPECT_EQ(t.riepilogo.VELOCITA.testo, "0.00 km/h");

    // The parking command of the final summary: by the command, from the meter's channel,
    // red at 10 N; not shown without a parking test.
    struct Caso {
        const char* azionamento;
        int tipoPedometro, ped1, ped2;
        const char* tipo;
        const char* valore;
        bool rosso;
    };
    for (const Caso& c : {Caso{"MANO", 1, 250, 30, "MANO", "250", false}, Caso{"PEDALE", 2, 250, 10, "PEDALE", "10", true},
                          Caso{"ELETTRICO", 1, 11, 0, "MANO", "11", false}}) {
        Prova f("AUTO", true);
        f.p->VEICOLOINESAME.AZIONAMENTOFRENOSTAZ = c.azionamento;
        f.asse(3, 3000, 3000, 1400, 1400, 0);
        (*f.r)[3].PED1 = c.ped1;
        (*f.r)[3].PED2 = c.ped2;
        (*f.r)[3].STAZIONAMENTO = true;
        const TRIEPILOGOFINALE r = riepilogoFinalePiastre(*f.r, *f.p, c.tipoPedometro);
        EXPECT_TRUE(r.PEDSTAZ.visibile && r.TipoPedStaz.visibile) << c.azionamento;
        EXPECT_EQ(r.TipoPedStaz.testo, c.tipo);
        EXPECT_EQ(r.PEDSTAZ.testo, c.valore);
        EXPECT_EQ(r.PEDSTAZ.giudizio == TGIUDIZIO::NonSuperato, c.rosso) << c.azionamento;
    }
    Prova senza("AUTO", false);
    const TRIEPILOGOFINALE r = riepilogoFinalePiastre(*senza.r, *senza.p, 1);
    EXPECT_FALSE(r.PEDSTAZ.visibile);
    EXPECT_FALSE(r.TipoPedStaz.visibile);
}

TEST(RiepilogoPiastre, MotorcycleRearAxleLineFrom2012)
{
    for (const auto& [data, riga] : {std::pair{QDate(2011, 12, 31), false}, std::pair{QDate(2012, 1, 1), true}}) {
        Prova t("MOTO");
        t.p->VEICOLOINESAME.NRUOTE = 2;
        t.p->VEICOLOINESAME.DATAPRIMAIMM = QDate(1899, 12, 30).daysTo(data);
        const TRIEPILOGOFINALE f = riepilogoFinalePiastre(*t.r, *t.p, 1);
        EXPECT_EQ(f.EFFTOTALESOCCORSO.visibile, riga) << data.toString().toStdString();
        if (riga) {
            EXPECT_EQ(f.LABEFFTOTALESOCCORSO.testo, "Eff. Asse Posteriore");
        }
    }
}

TEST(RiepilogoPiastre, FinalTruckSummary)
{
    Prova t("AUTOCARRO", true);
    VEICOLO& v = t.p->VEICOLOINESAME;
    v.NUMASSI = 3;
    v.FRENOSTAZ = "23";
    t.p->TIPOIMPIANTO = "AUTOCARRO";
    for (int k = 1; k <= 5; ++k)
        t.asse(k, 12345, 20000, 6000, 6500, 300);
    (*t.r)[3].STAZIONAMENTO = (*t.r)[5].STAZIONAMENTO = true;
    CALCOLO_DISSIMMETRIA(*t.r, *t.p);
    CALCOLO_EFFICIENZA(*t.r, 5, *t.p);
    const TRIEPILOGOFINALE f = riepilogoFinalePiastreAutocarro(*t.r, *t.p);
    ASSERT_EQ(f.righe.size(), 3u);
    ASSERT_EQ(f.righeStaz.size(), 2u);
    EXPECT_EQ(f.righe[0].massaSx.testo, "1234");   // 12345 N → 1234 daN
    EXPECT_EQ(f.righe[2].passo, 4);
    EXPECT_EQ(f.righeStaz[0].lblAsse.testo, "ASSE STAZ 2");
    EXPECT_EQ(f.righeStaz[1].lblAsse.testo, "ASSE STAZ 3");
    EXPECT_EQ(f.righeStaz[1].passo, 5);
    // Mixed brakes: the extrapolated value is not a force and is not judged.
    v.IMPIANTOFRENOSERVIZIO = "MISTO";
    t.p->FLAG_FORZE_ESTRAPOLATE = true;
    EXPECT_FALSE(riepilogoFinalePiastreAutocarro(*t.r, *t.p).EFFTOTALESERVIZIOESTRAUTOCARRO.visibile);
}

// The truck summary walks the records axle by axle and skips an axle's parking place only
// where the layout keeps one: with the parking test, or on the multi-plate bench whatever
// the test. Axle 3's record carries an imbalance out of limit: wherever it is, it is shown
// and it makes the test negative.
TEST(RiepilogoPiastre, TruckRowsFollowTheRecordLayout)
{
    struct Caso {
        const char* nome;
        bool stazionamento, multipiastra;
        std::vector<int> righe;   // records of axles 1..3
        int stazionamentoDa;      // record of axle 2's parking row (0: none)
    };
    const Caso casi[] = {
        {"parking test, axle by axle", true, false, {1, 2, 4}, 3},
        {"multi-plate bench without the parking test", false, true, {1, 2, 4}, 0},
        {"axle by axle without the parking test", false, false, {1, 2, 3}, 0},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Prova t("AUTOCARRO", c.stazionamento);
        VEICOLO& v = t.p->VEICOLOINESAME;
        v.NUMASSI = 3;
        v.FRENOSTAZ = "2";
        t.p->TIPOIMPIANTO = "AUTOCARRO";
        t.p->impiantoMultivuvived = c.multipiastra;
        t.p->MONOASSE = !c.multipiastra;
        // Every total within its limit: only the imbalances decide.
        t.p->EFFTOTSERVIZIO = 60;
        t.p->EFFTOTSTAZIONAMENTO = 20;
        for (int k = 1; k <= 4; ++k)
            t.asse(k, 10000 + 1000 * k, 10000 + 1000 * k, 6000, 6000, 300);
        const int terzo = c.righe[2];
        (*t.r)[terzo].FRENODX = 2000;
        (*t.r)[terzo].FRENODISS = 67;
        if (c.stazionamentoDa > 0)
            (*t.r)[c.stazionamentoDa].STAZIONAMENTO = true;
        const TRIEPILOGOFINALE f = riepilogoFinalePiastreAutocarro(*t.r, *t.p);
        ASSERT_EQ(f.righe.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(f.righe[i].passo, c.righe[i]) << i;
            EXPECT_EQ(f.righe[i].massaSx.testo, QString::number((10000 + 1000 * c.righe[i]) / 10)) << i;
        }
        EXPECT_EQ(f.righe[2].diss.testo, "67");
        EXPECT_EQ(f.righe[2].diss.giudizio, TGIUDIZIO::NonSuperato);
        ASSERT_EQ(f.righeStaz.size(), c.stazionamentoDa > 0 ? 1u : 0u);
        if (c.stazionamentoDa > 0) {
            EXPECT_EQ(f.righeStaz[0].passo, c.stazionamentoDa);
        }
        EXPECT_FALSE(f.esito);
        EXPECT_EQ(f.ESITOFINALEAUTOCARRO.testo, "TEST NEGATIVO");
    }
}

// The static-load check of a single-axle or a wheel-by-wheel run first writes the loads it
// looks at and the mode to error.log (whatever the debug switch); a whole-vehicle run
// writes nothing.
TEST(RiepilogoPiastre, SingleAxleAndWheelByWheelRunsLogTheirStaticLoads)
{
    struct Caso {
        bool monoasse, ruotaPerRuota;
        QStringList righe;
    };
    const QList<Caso> casi{
        {true, false, {"Peso Statico SX 4000", "Peso Statico DX 4000", QStringLiteral("N\u00b0 Ruote Veicolo: 4")}},
        {false, true, {"Peso Statico SX 4000", "Peso Statico DX 4000", "MODALITA' RUOTAPERRUOTA"}},
        {false, false, {}},
    };
    for (const Caso& c : casi) {
        Prova t;
        t.p->MONOASSE = c.monoasse;
        t.p->ASSEANTERIORE = c.monoasse;
        t.p->RUOTAPERUOTA = c.ruotaPerRuota;
        ASSERT_TRUE(costruisciPianoPiastre(*t.piano, *t.p).valido);
        QStringList scritte;
        t.contesto.scriviLog = [&scritte](const QString& r) { scritte << r; };
        t.esegui();
        EXPECT_EQ(scritte, c.righe) << c.monoasse << c.ruotaPerRuota;
    }
}
