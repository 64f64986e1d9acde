// Brake imbalance from two forces, from the largest difference of a step, and the
// four-wheel-drive comparison of two curves at equal command force.
#include "rollertest/dissimetria.h"

#include "rollertest/letturefreno.h"
#include "stampa.h"

#include <QStringList>

#include <gtest/gtest.h>

TEST(Dissimetria, DueForze)
{
    struct Caso {
        double sx, dx;
        int attesa;
    };
    const Caso casi[] = {
        {750, 1000, 25}, {1000, 750, 25}, {1000, 999.4, 0}, {0, 500, 100}, {0, 0, 99},
        {4000, 3800, 5}, {1000, 925, 7},   // 7.5 rounds half down
        {1000, 926, 7},  {1000, 924, 8},   {1000, 924.9, 7}, {200, 100, 50},   // only the first digit beyond counts
    };
    for (const Caso& c : casi)
        EXPECT_EQ(calcoloDissimetria(c.sx, c.dx), c.attesa) << c.sx << " " << c.dx;
}

TEST(Dissimetria, DaDifferenza)
{
    struct Caso {
        double delta, sx, dx;
        int attesa;
    };
    const Caso casi[] = {
        {300, 4000, 3800, 7},    // 7.5 half down
        {0, 4000, 3800, 0},
        {4000, 4000, 3800, 99},  // not above the difference
        {0, 0, 0, 99},
        {250, 1000, 500, 25},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(dissimetriaDaDifferenza(c.delta, c.sx, c.dx), c.attesa) << c.delta;
}

namespace {

// A four-wheel-drive curve: forces and command forces from sample 1, the index after them.
void curva(TLETTUREFRENO& s, int n, bool sinistro, const std::vector<double>& forze, const std::vector<double>& comandi)
{
    for (std::size_t i = 0; i < forze.size(); ++i)
        s.aggiungi4wd(n, sinistro, forze[i], comandi[i], static_cast<double>(i) * 10);
}

QString punti(const TTABELLAPUNTI& t)
{
    QStringList l;
    for (const TPUNTOFRENO& p : t)
        l << QStringLiteral("(%1,%2)").arg(p.comando).arg(p.forza);
    return l.join(QLatin1Char(' '));
}

} // namespace

TEST(Dissimetria, Ordina)
{
    struct Caso {
        const char* descrizione;
        std::vector<double> forze, comandi;
        int primo, numletture;
        const char* attesi;
    };
    const Caso casi[] = {
        {"a final run of equal commands gives no point", {100, 200, 300, 300, 330}, {10, 10, 12, 12, 12}, 0, 5, "(10,150)"},
        {"the free sample after the curve closes the last run", {100, 200, 300, 300, 330}, {10, 10, 12, 12, 12}, 0, 6,
         "(10,150) (12,310)"},
        {"samples before the braking are skipped", {5, 5, 100, 300}, {0, 0, 10, 20}, 2, 5, "(10,100) (20,300)"},
        {"means are rounded half to even", {101, 102, 0}, {10, 10, 11}, 0, 3, "(10,102)"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.descrizione);
        TLETTUREFRENO s(2);
        curva(s, 1, true, c.forze, c.comandi);
        curva(s, 1, false, c.forze, c.comandi);
        EXPECT_EQ(punti(ordina_letturafreno(s, 1, true, c.primo, c.numletture)), QString::fromLatin1(c.attesi));
        EXPECT_EQ(punti(ordina_letturafreno(s, 1, false, c.primo, c.numletture)), QString::fromLatin1(c.attesi));
    }
    // A table never grows past its room.
    TLETTUREFRENO s(1);
    for (int i = 1; i <= 30; ++i)
        s.aggiungi4wd(1, true, i * 10, i, 0);
    EXPECT_EQ(ordina_letturafreno(s, 1, true, 0, 31, 5).size(), 5u);
}

TEST(Dissimetria, Interpolazione)
{
    // The walk goes on while both tables have a point after the current one; the Serbian
    // and UK walk makes one pass first whatever their lengths.
    struct Caso {
        const char* descrizione;
        bool almenoUnPasso;
        TTABELLAPUNTI sx, dx;
        const char* attesiSX;
        const char* attesiDX;
    };
    const Caso casi[] = {
        {"matched pair, then the right side behind", false,
         {{10, 100}, {20, 200}, {30, 300}},
         {{10.4, 90}, {15, 150}, {20, 210}},
         "(10,100) (15,150)",
         "(10.4,90) (15,150)"},
        {"the left side behind", false,
         {{10, 100}, {15, 150}, {30, 300}},
         {{10, 90}, {20, 180}, {30, 310}},
         "(10,100) (15,150)",
         "(10,90) (15,135)"},
        {"zero command forces form no point", false, {{0, 50}, {10, 100}, {20, 200}}, {{10, 90}, {20, 180}, {30, 270}},
         "(10,100)", "(10,90)"},
        {"matched pair, then the right side behind, one pass first", true,
         {{10, 100}, {20, 200}, {30, 300}},
         {{10.4, 90}, {15, 150}, {20, 210}},
         "(10,100) (15,150)",
         "(10.4,90) (15,150)"},
        {"zero command forces form no point, one pass first", true, {{0, 50}, {10, 100}, {20, 200}},
         {{10, 90}, {20, 180}, {30, 270}}, "(10,100)", "(10,90)"},
        // Two one-point tables: no point after the first, so no pass; one pass first
        // compares them at their point. A one-point table beside a longer one alike.
        {"one point each", false, {{10, 100}}, {{10, 100}}, "", ""},
        {"one point on the left", false, {{10, 100}}, {{10, 90}, {20, 180}}, "", ""},
        {"one point each, one pass first", true, {{10, 100}}, {{10, 100}}, "(10,100)", "(10,100)"},
        {"one point on the left, one pass first", true, {{10, 100}}, {{10, 90}, {20, 180}}, "(10,100)", "(10,90)"},
        {"an empty table", false, {}, {{10, 90}, {20, 180}}, "", ""},
        {"an empty table, one pass first", true, {}, {{10, 90}, {20, 180}}, "", ""},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.descrizione);
        TTABELLAPUNTI a = {{1, 1}}, b = {{1, 1}};   // what the tables held before goes
        interpolazione_freno(c.sx, c.dx, a, b, PUNTIMAXTABELLA, c.almenoUnPasso);
        EXPECT_EQ(punti(a), QString::fromLatin1(c.attesiSX));
        EXPECT_EQ(punti(b), QString::fromLatin1(c.attesiDX));
    }
}

TEST(Dissimetria, EstraiMassimo)
{
    struct Caso {
        const char* descrizione;
        TTABELLAPUNTI sx, dx;
        double maxSX, maxDX;
        int valore, imax;
    };
    const Caso casi[] = {
        {"largest over the points above a third",
         {{10, 900}, {20, 2000}, {30, 3000}, {40, 0}},
         {{10, 600}, {20, 1800}, {30, 2400}, {40, 0}},
         3000, 2400, 20, 3},
        {"a point at a third does not count", {{10, 1000}, {20, 2000}, {30, 0}}, {{10, 500}, {20, 2000}, {30, 0}}, 3000,
         3000, 0, 0},
        {"ties keep the earlier point", {{10, 2000}, {20, 3000}, {30, 0}}, {{10, 1800}, {20, 2700}, {30, 0}}, 3000, 3000,
         10, 1},
        {"position 1 is examined even in short tables", {{10, 2000}}, {{10, 1500}}, 3000, 3000, 25, 1},
        {"no points", {}, {}, 3000, 3000, 0, 0},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.descrizione);
        const TDISSIMETRIAMAX r = estrai_valoremax_dissimetria(c.sx, c.dx, c.maxSX, c.maxDX, 1);
        EXPECT_EQ(r.valore, c.valore);
        EXPECT_EQ(r.imaxsx, c.imax);
        EXPECT_EQ(r.imaxdx, c.imax);
    }
}

// The four-wheel-drive imbalance of two runs' curves, by the walk of each edition: the
// base walk goes on only while both tables have a point after the current one, so curves
// of one point each compare nothing and give 0 (the first position, always examined, holds
// no point); the Serbian and UK walk compares them at that point. Forces: left 10 x command,
// right 8 x (20 %), maxima 600 and 480 N (a third: 200 N).
TEST(Dissimetria, CurvePairs4wd)
{
    struct Caso {
        const char* descrizione;
        std::vector<double> comandiSX, comandiDX;   // one sample per command force
        int base, almenoUnPasso;
    };
    const Caso casi[] = {
        {"normal curves", {30, 40, 50, 60}, {30, 40, 50, 60}, 20, 20},
        {"one point each", {60}, {60}, 0, 20},
        {"one point on the left", {60}, {50, 60}, 0, 20},
        {"one point on the right", {50, 60}, {60}, 0, 20},
        {"an empty left curve", {}, {30, 40, 50, 60}, 0, 0},
        {"both empty", {}, {}, 0, 0},
    };
    for (const Caso& c : casi) {
        for (const bool almenoUnPasso : {false, true}) {
            SCOPED_TRACE(std::string(c.descrizione) + (almenoUnPasso ? ", one pass first" : ""));
            TLETTUREFRENO s(2);
            // Each sample its own command force; the sample after the curve closes its last run.
            const auto corsa = [&](bool sinistro, const std::vector<double>& comandi, double fattore) {
                for (const double k : comandi)
                    s.aggiungi4wd(1, sinistro, fattore * k, k, 0);
            };
            corsa(true, c.comandiSX, 10);
            corsa(false, c.comandiDX, 8);
            QStringList righe;
            TTRACCIA t{[&](const QString& f, const QString& r) { righe << f + QLatin1Char('|') + r; }};
            const int atteso = almenoUnPasso ? c.almenoUnPasso : c.base;
            EXPECT_EQ(calcolo_dissimetria_4wd(s, 1, 0, 0, 600, 480, 1, t, PUNTIMAXTABELLA, QStringLiteral("Primo ciclo:"),
                                              almenoUnPasso),
                      atteso);
            EXPECT_EQ(righe.last(), QStringLiteral("CALOCLODISS.log|DISSIMETRIA :1 = %1").arg(atteso));
            // A point compared is logged; none, no line of its own.
            EXPECT_EQ(righe.filter(QStringLiteral("DISSIMETRIA ISTANTANEA")).isEmpty(), atteso == 0);
        }
    }
}

TEST(Dissimetria, Curve4wd)
{
    // Left run: command 10..60, forces 10 x command; right run: 8 x command. Samples 1-2 are
    // the parasitic phase and are skipped.
    TLETTUREFRENO s(10);
    const int n = 3;
    curva(s, n, true, {40, 40, 100, 200, 300, 400, 500, 600, 0}, {0, 0, 10, 20, 30, 40, 50, 60, 0});
    curva(s, n, false, {40, 40, 80, 160, 240, 320, 400, 480, 0}, {0, 0, 10, 20, 30, 40, 50, 60, 0});
    s.impostaIndiceLettureSX(n, 9);
    s.impostaIndiceLettureDX(n, 9);
    QStringList righe;
    TTRACCIA t{[&](const QString& f, const QString& r) { righe << f + QLatin1Char('|') + r; }};
    EXPECT_EQ(calcolo_dissimetria_4wd(s, n, 2, 2, 600, 480, 3, t), 20);
    EXPECT_EQ(righe.last(), QStringLiteral("CALOCLODISS.log|DISSIMETRIA :3 = 20"));
    EXPECT_TRUE(righe.contains(QStringLiteral("CALOCLODISS.log|DISSIMETRIA MAX :3 = 20")));
    // A curve outside the store gives 0 and a line of its own.
    righe.clear();
    EXPECT_EQ(calcolo_dissimetria_4wd(s, 11, 0, 0, 600, 480, 11, t), 0);
    EXPECT_TRUE(righe.first().startsWith(QStringLiteral("errori.log|Primo ciclo:")));
    // The Serbian edition says which computation failed.
    righe.clear();
    EXPECT_EQ(calcolo_dissimetria_4wd(s, 11, 0, 0, 600, 480, 11, t, 2000, QStringLiteral("CALCOLO_DISSIMETRIA_4WD:")), 0);
    EXPECT_TRUE(righe.first().startsWith(QStringLiteral("errori.log|CALCOLO_DISSIMETRIA_4WD:curva 11")));
}
