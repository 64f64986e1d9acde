// The final summary as a plain model: cells, judgements and the verdict.

#include "provacomune/riepilogo.h"

#include "riepilogofixture.h"

#include <gtest/gtest.h>

using Dati = DatiRiepilogo;

TEST(RiepilogoFinale, CarTableAndVerdict)
{
    struct Caso {
        const char* nome;
        int diss1, diss2, dissStaz, effServizio;
        bool esito;
    };
    // The imbalance equal to its threshold passes; one above it fails the test.
    const Caso casi[] = {
        {"all within", 20, 5, 30, 60, true},
        {"front imbalance above", 21, 5, 0, 60, false},
        {"rear imbalance above", 0, 21, 0, 60, false},
        {"parking imbalance above", 0, 0, 31, 60, false},
        {"service efficiency below", 0, 0, 0, 49, false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Dati d;
        (*d.R)[1].FRENODISS = c.diss1;
        (*d.R)[2].FRENODISS = c.diss2;
        (*d.R)[3].FRENODISS = c.dissStaz;
        d.programma.EFFTOTSERVIZIO = c.effServizio;
        const TRIEPILOGOFINALE r = riepilogoFinaleAuto(*d.R, d.programma, 2);
        EXPECT_EQ(r.esito, c.esito);
        EXPECT_EQ(r.ESITOFINALE.testo, c.esito ? "TEST POSITIVO" : "TEST NEGATIVO");
        EXPECT_EQ(r.ESITOFINALE.giudizio, c.esito ? TGIUDIZIO::Superato : TGIUDIZIO::NonSuperato);
        EXPECT_EQ(r.FRENO_DISS1.superata(), c.diss1 <= 20);
        EXPECT_EQ(r.ESITOEFFSERVIZIO.testo, c.effServizio >= 50 ? "Regolare" : "Irregolare");
    }

    Dati d;
    const TRIEPILOGOFINALE r = riepilogoFinaleAuto(*d.R, d.programma, 2);
    // A four-wheel car: whole axle weights and their sum.
    EXPECT_EQ(r.PESO_SX1.testo, "8000");
    EXPECT_EQ(r.PESO_SX2.testo, "6000");
    EXPECT_EQ(r.PESOTOTALEN.testo, "14000");
    EXPECT_EQ(r.PESOTOTALEKG.testo, "1427");
    EXPECT_EQ(r.LABSTAZ.testo, "ASSE STAZ 2");
    EXPECT_EQ(r.FRENO_SXSTAZ.testo, "2500");
    EXPECT_EQ(r.immagineVeicolo, "AUTOALTO.BMP");
    // A command force of 10 N is marked, without changing the verdict.
    EXPECT_EQ(r.PED1.giudizio, TGIUDIZIO::NonSuperato);
    EXPECT_TRUE(r.esito);
    EXPECT_TRUE(r.FRECCIASX);
}

TEST(RiepilogoFinale, TranslatedAndUntranslatedCaptions)
{
    // The verdicts and the parking row's label go through the translation table; the two
    // captions of the secondary line are set as they are.
    const TTRADUCI traduci = [](const QString& t) { return QStringLiteral("<") + t + QStringLiteral(">"); };
    struct Caso {
        const char* nome;
        const char* categoria;
        int nruote;
        double primaImm;   // date number of the first registration
        const char* soccorso;
    };
    const Caso casi[] = {
        {"car", "AUTO", 4, 45000, "Eff. Freno Soccorso"},
        {"motorcycle of 2012", "MOTO", 2, 40909, "Eff.Asse Posteriore"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Dati d;
        VEICOLO& v = d.programma.VEICOLOINESAME;
        v.CATEGORIA = c.categoria;
        v.NRUOTE = c.nruote;
        v.DATAPRIMAIMM = c.primaImm;
        (*d.R)[1].PESODINSX = (*d.R)[1].PESODINDX = 2000;
        const TRIEPILOGOFINALE r = riepilogoFinaleAuto(*d.R, d.programma, false, traduci);
        EXPECT_EQ(r.LABEFFTOTALESOCCORSO.testo, c.soccorso);
        EXPECT_EQ(r.ESITOEFFSERVIZIO.testo, "<Regolare>");
        EXPECT_EQ(r.ESITOFINALE.testo, "<TEST POSITIVO>");
        EXPECT_EQ(r.LABSTAZ.testo, "<ASSE STAZ >2");
    }
}

TEST(RiepilogoFinale, MotorcycleOnTheRightRollersEmptiesTheLeftColumn)
{
    Dati d;
    VEICOLO& v = d.programma.VEICOLOINESAME;
    v.NRUOTE = 2;
    v.CATEGORIA = "MOTO";
    v.FRENOSTAZ.clear();
    d.programma.STAZIONAMENTO = false;
    (*d.R)[1].PESODINSX = 100;
    (*d.R)[1].PESODINDX = 1500;
    const TRIEPILOGOFINALE r = riepilogoFinaleAuto(*d.R, d.programma, 0);
    EXPECT_TRUE(r.PESO_SX1.vuota());
    EXPECT_TRUE(r.FRENO_SX2.vuota());
    EXPECT_TRUE(r.FRENO_DISS1.vuota());
    EXPECT_EQ((*d.R)[1].FRENOSX, 0);
    EXPECT_EQ((*d.R)[2].FRENOSX, 0);
    EXPECT_FALSE(r.PED1.visibile);
}

TEST(RiepilogoFinale, TruckRowsAndParkingAxles)
{
    Dati d;
    VEICOLO& v = d.programma.VEICOLOINESAME;
    v.CATEGORIA = "AUTOCARRO";
    v.NUMASSI = 3;
    v.FRENOSTAZ = "23";
    v.FRENOSOCCORSO = "NESSUNO";
    v.IMPIANTOFRENOSERVIZIO = "IDRAULICO";
    for (int k = 1; k <= 5; ++k) {
        (*d.R)[k].PESODINSX = 20005;
        (*d.R)[k].PESODINDX = 19990;
        (*d.R)[k].FRENOSX = 15009;
        (*d.R)[k].FORZAPARASSITAPERCSX = 5;
        (*d.R)[k].FORZAPARASSITAPERCDX = 4;
    }
    (*d.R)[5].FRENODISS = 31;   // the second parking axle
    const TRIEPILOGOFINALE r = riepilogoFinaleAutocarro(*d.R, d.programma);
    ASSERT_EQ(r.righe.size(), 3u);
    ASSERT_EQ(r.righeStaz.size(), 2u);
    EXPECT_EQ(r.righe[0].passo, 1);
    EXPECT_EQ(r.righe[1].passo, 2);
    EXPECT_EQ(r.righe[2].passo, 4);
    EXPECT_EQ(r.righeStaz[0].lblAsse.testo, "ASSE STAZ 2");
    EXPECT_EQ(r.righeStaz[0].passo, 3);
    EXPECT_EQ(r.righeStaz[1].lblAsse.testo, "ASSE STAZ 3");
    EXPECT_EQ(r.righeStaz[1].passo, 5);
    // daN by integer division.
    EXPECT_EQ(r.righe[0].massaSx.testo, "2000");
    EXPECT_EQ(r.righe[0].massaTot.testo, "3999");
    EXPECT_EQ(r.righe[0].frenoSx.testo, "1500");
    // A rolling resistance of 5 % is marked.
    EXPECT_EQ(r.righe[0].rrSX.giudizio, TGIUDIZIO::NonSuperato);
    EXPECT_EQ(r.righe[0].rrDX.giudizio, TGIUDIZIO::NonGiudicato);
    EXPECT_EQ(r.righe[0].press.testo, "-");
    EXPECT_FALSE(r.righeStaz[1].diss.superata());
    EXPECT_FALSE(r.esito);
    EXPECT_EQ(r.ESITOFINALEAUTOCARRO.testo, "TEST NEGATIVO");
    EXPECT_FALSE(r.EFFTOTALESOCCORSOAUTOCARRO.visibile);
}

TEST(RiepilogoFinale, TruckTotalsAndLinePressures)
{
    struct Caso {
        const char* nome;
        bool stazionamento;
        double pressioni[2];
        const char* attese[2];
    };
    // The line pressure shows whole kPa, halves away from zero; the totals are there
    // whether or not the parking brake was tested.
    const Caso casi[] = {
        {"parking tested", true, {650.5, 651.5}, {"651", "652"}},
        {"parking not tested", false, {700.49, 2.5}, {"700", "3"}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Dati d;
        VEICOLO& v = d.programma.VEICOLOINESAME;
        v.CATEGORIA = "AUTOCARRO";
        v.FRENOSTAZ = "1";
        v.FRENOSOCCORSO = "NESSUNO";
        v.IMPIANTOFRENOSERVIZIO = "ARIA";
        d.programma.FLAG_FORZE_ESTRAPOLATE = true;
        d.programma.STAZIONAMENTO = c.stazionamento;
        d.programma.EFFTOTSERVIZIO = 47;
        d.programma.EFFTOTSERVIZIOESTRAPOLATE = 52;
        (*d.R)[1].PRESSIONEMASSIMA = c.pressioni[0];
        (*d.R)[c.stazionamento ? 3 : 2].PRESSIONEMASSIMA = c.pressioni[1];
        const TRIEPILOGOFINALE r = riepilogoFinaleAutocarro(*d.R, d.programma);
        ASSERT_EQ(r.righe.size(), 2u);
        EXPECT_EQ(r.righe[0].press.testo, c.attese[0]);
        EXPECT_EQ(r.righe[0].ped.testo, "-");
        // The first axle's parking step lies before the second axle's only when it was tested.
        EXPECT_EQ(r.righe[1].passo, c.stazionamento ? 3 : 2);
        EXPECT_EQ(r.righe[1].press.testo, c.attese[1]);
        EXPECT_EQ(r.massaTotaleN.testo, "1400");
        EXPECT_EQ(r.EFFTOTALESERVIZIOAUTOCARRO.testo, "47");
        EXPECT_EQ(r.EFFTOTALESERVIZIOAUTOCARRO.giudizio, TGIUDIZIO::NonSuperato);
        EXPECT_TRUE(r.EFFTOTALESERVIZIOESTRAUTOCARRO.visibile);
        EXPECT_EQ(r.EFFTOTALESERVIZIOESTRAUTOCARRO.testo, "52");
        EXPECT_EQ(r.EFFTOTALESTAZAUTOCARRO.visibile, c.stazionamento);
    }
}

// A vehicle with no parking-brake axle has no parking test, though the test asked for one:
// the car and the truck summary show no parking row and no parking total, judge none, and
// pass on the other brakes (its parking efficiency, never measured, is 0).
TEST(RiepilogoFinale, NoParkingAxleNoParkingTest)
{
    for (const bool autocarro : {false, true}) {
        SCOPED_TRACE(autocarro ? "truck" : "car");
        Dati d;
        VEICOLO& v = d.programma.VEICOLOINESAME;
        v.FRENOSTAZ.clear();
        v.AUTORIZZATOALTRAINO = true;
        v.FRENOSOCCORSO = "NESSUNO";
        d.programma.STAZIONAMENTO = true;
        d.programma.EFFTOTSTAZIONAMENTO = 0;
        d.programma.EFFTOTSTAZIONAMENTOCOMB = 0;
        if (autocarro) {
            v.CATEGORIA = "AUTOCARRO";
            const TRIEPILOGOFINALE r = riepilogoFinaleAutocarro(*d.R, d.programma);
            EXPECT_EQ(r.righe.size(), 2u);
            EXPECT_TRUE(r.righeStaz.empty());
            EXPECT_FALSE(r.EFFTOTALESTAZAUTOCARRO.visibile);
            EXPECT_FALSE(r.EFFTOTALESTAZCOMBAUTOCARRO.visibile);
            EXPECT_TRUE(r.esito);
            EXPECT_EQ(r.ESITOFINALEAUTOCARRO.testo, "TEST POSITIVO");
        } else {
            const TRIEPILOGOFINALE r = riepilogoFinaleAuto(*d.R, d.programma, 2);
            EXPECT_FALSE(r.PANELSTAZ);
            EXPECT_FALSE(r.LABSTAZ.visibile);
            EXPECT_TRUE(r.FRENO_SXSTAZ.vuota());
            EXPECT_FALSE(r.EFFTOTALESTAZ.visibile);
            EXPECT_FALSE(r.ESITOEFFSTAZ.visibile);
            EXPECT_FALSE(r.EFFTOTALESTAZCOMB.visibile);
            EXPECT_TRUE(r.esito);
            EXPECT_EQ(r.ESITOFINALE.testo, "TEST POSITIVO");
        }
    }
}
