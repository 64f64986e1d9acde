// The per-axle records of a plate run: the cells of each mode, the side-by-side presence
// threshold, the parking records, the single-axle record by the running counter, and
// negative values stored as 0.

#include "platetest/risultatipasso.h"

#include "platetest/pianopiastre.h"
#include "stato/programma.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

namespace {

TrisultatiAnalisiFrenata analisi()
{
    TrisultatiAnalisiFrenata a;
    a.forzaFreno = {1000, 1100, 600, 650};
    a.pesoStatico = {4000, 4100, 3000, 3100};
    a.pesoDinamico = {4500, 4600, 2500, 2600};
    a.efficienza = {22.4f, 23.6f, 24.5f, 25.5f};
    a.dissimmetriaAnt = 9.5f;
    a.dissimmetriaPost = 7.6f;
    return a;
}

const std::array<int32_t, 4> kTempi{300, 310, 320, 330};

struct Prova {
    std::unique_ptr<TPROGRAMMA> p = std::make_unique<TPROGRAMMA>();
    std::unique_ptr<TPIANOPIASTRE> piano = std::make_unique<TPIANOPIASTRE>();
    std::unique_ptr<TRISULTATIASSETOTALE> rv = std::make_unique<TRISULTATIASSETOTALE>();
    Prova(const char* frenostaz, bool lati, bool monoasse = false)
    {
        VEICOLO& v = p->VEICOLOINESAME;
        v.NUMASSI = 2;
        v.NRUOTE = 4;
        v.FRENOSTAZ = frenostaz;
        p->STAZIONAMENTO = true;
        p->LATOPERLATO = lati;
        p->MONOASSE = monoasse;
        EXPECT_TRUE(costruisciPianoPiastre(*piano, *p).valido);
    }
    QStringList tracce;
    void run(int entrata, int prova, const TrisultatiAnalisiFrenata& a)
    {
        piano->PROVAINCORSO = entrata;
        piano->PROVAPERASSE = prova;
        memorizzaRisultatiPasso(a, kTempi, *piano, *p, 350, 340, *rv, [this](const QString& t) { tracce << t; });
    }
};

} // namespace

TEST(RisultatiPasso, WholeVehicleRunAndTwoParkingAxles)
{
    Prova t("12", false);
    TrisultatiAnalisiFrenata a = analisi();
    a.forzaFreno[1] = -5;
    a.efficienza[1] = -3;
    t.run(1, 1, a);
    const TRISULTATIASSETOTALE& rv = *t.rv;
    EXPECT_EQ(rv[1].FRENOSX, 1000);
    EXPECT_EQ(rv[1].FRENODX, 0);     // negative stored as 0
    EXPECT_EQ(rv[1].EFFDX, 0);
    EXPECT_EQ(rv[1].EFFSX, 22);
    EXPECT_EQ(rv[1].FRENODISS, 10);  // 9.5 to even
    EXPECT_EQ(rv[2].PESODINSX, 2500);
    EXPECT_EQ(rv[2].EFFSX, 24);      // 24.5 to even
    EXPECT_EQ(rv[2].FRENODISS, 8);
    EXPECT_TRUE(rv[1].ACQUISIZIONETARGA);
    EXPECT_EQ(rv[1].TEMPOAZIONAMENTODX, 310);
    EXPECT_EQ(rv[2].PED1, 350);
    // Parking of "12": front cells into record 3, rear cells into record 4, in one run.
    t.run(2, 1, analisi());
    EXPECT_TRUE(rv[3].STAZIONAMENTO);
    EXPECT_TRUE(rv[4].STAZIONAMENTO);
    EXPECT_EQ(rv[3].FRENOSX, 1000);
    EXPECT_EQ(rv[4].FRENOSX, 600);
}

TEST(RisultatiPasso, SideBySidePresence)
{
    // A wheel reading less than 51 N is on the other plate of its row.
    Prova t("2", true);
    TrisultatiAnalisiFrenata a = analisi();
    a.pesoDinamico[0] = 40;
    t.run(1, 1, a);
    EXPECT_EQ((*t.rv)[1].FRENOSX, 1100);   // cell 1
    EXPECT_EQ((*t.rv)[2].FRENOSX, 650);    // cell 3
    t.run(1, 2, analisi());
    EXPECT_EQ((*t.rv)[1].FRENODX, 1100);
    EXPECT_EQ((*t.rv)[2].FRENODX, 650);
    EXPECT_TRUE((*t.rv)[2].ACQUISIZIONETARGA);
    // Parking of the rear axle, side by side.
    t.run(2, 1, analisi());
    t.run(2, 2, analisi());
    EXPECT_EQ((*t.rv)[3].FRENOSX, 600);
    EXPECT_EQ((*t.rv)[3].FRENODX, 650);
    EXPECT_TRUE((*t.rv)[3].STAZIONAMENTO);
}

TEST(RisultatiPasso, SingleAxleUsesTheRunningCounter)
{
    Prova t("1", false, true);
    t.p->ASSEANTERIORE = false;
    t.piano->PROVATOTINCORSO = 3;
    t.run(3, 1, analisi());
    const TRISULTATIASSE& r = (*t.rv)[3];
    EXPECT_EQ(r.FRENOSX, 600);
    EXPECT_EQ(r.FRENODX, 650);
    EXPECT_EQ(r.EFFSX, 24);   // 600 / 2500
    EXPECT_EQ(r.FRENODISS, 8);
    EXPECT_EQ((*t.rv)[1].FRENOSX, 0);
}

// The trace lines of each mode's records; a parking run without a parking axle stores
// nothing, and says so by its mode's line all the same.
TEST(RisultatiPasso, EachModeTracesItsRecords)
{
    struct Caso {
        const char* nome;
        const char* frenostaz;
        bool lati, monoasse;
        int entrata, prova;
        QStringList tracce;
    };
    const Caso casi[] = {
        {"single axle", "2", false, true, 1, 1, {"MONOASSE"}},
        {"parking", "2", false, false, 2, 1, {"STAZIONAMENTO"}},
        {"parking without a parking axle", "", false, false, 2, 1, {"STAZIONAMENTO"}},
        {"side by side", "2", true, false, 1, 2, {"LATO PER LATO (SX)", "Prova per asse 2 "}},
        {"side by side parking", "2", true, false, 2, 1,
         {"STAZIONAMENTO - LATO PER LATO", "STAZIONAMENTO - LATO PER LATO - PROVA IN CORSO 2",
          "STAZIONAMENTO - LATO PER LATO - PROVA PER ASSE 1", "STAZIONAMENTO - LATO PER LATO - LATO SINISTRO ********"}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Prova t(c.frenostaz, c.lati, c.monoasse);
        t.piano->PROVATOTINCORSO = 1;
        t.run(c.entrata, c.prova, analisi());
        EXPECT_EQ(t.tracce, c.tracce);
    }
}
