// The plate test's summaries: validity of a run (speed, abrupt braking, static load), the
// brakes not detected, the out-of-limit lines with their texts, the command forces, the
// wheel-less side of a motorcycle; the final verdicts of a car and a truck.

#include "platetest/riepilogopiastre.h"

#include "instruments/risultatiasse.h"
#include "platetest/calcolipiastre.h"
#include "platetest/pianopiastre.h"
#include "stato/programma.h"

#include "riepilogopiastrefixture.h"

#include <QDate>

#include <gtest/gtest.h>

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
