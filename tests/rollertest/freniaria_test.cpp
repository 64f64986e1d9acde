// Air-brake pairs: the ring, cylinder pressure, extrapolation factor and forces, R² and the
// least-squares line.
#include "provacomune/freniaria.h"

#include "provacomune/valoricorsa.h"
#include "vehicle/veicolo.h"
#include "stampa.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

QString anello(const TANELLOFRENATA& a, int n)
{
    QStringList l;
    for (int i = 1; i <= n; ++i)
        l << QStringLiteral("%1/%2/%3/%4").arg(a.slot(1, i)).arg(a.slot(2, i)).arg(a.slot(3, i)).arg(a.slot(4, i));
    return l.join(QLatin1Char(' '));
}

VEICOLO veicolo()
{
    VEICOLO v;
    v.CONVERSIONEARIAOLIOANT = 2;
    v.CONVERSIONEARIAOLIOPOST = 3;
    v.REGOLATOREVUOTOCARICO = 0.5;
    v.PRESSIONEDISTRIBUTORE = 650;
    return v;
}

} // namespace

TEST(FreniAria, Anello)
{
    TANELLOFRENATA a;
    a.MEMORIZZAZIONE_VALORI_FRENATA(100, 200, 10, 99, false);
    a.MEMORIZZAZIONE_VALORI_FRENATA(300, 400, 30, 99, false);
    a.MEMORIZZAZIONE_VALORI_FRENATA(500, 600, 50, 70, true);
    EXPECT_EQ(anello(a, 5), QStringLiteral("100/200/10/10 200/300/20/20 300/400/30/30 400/500/40/50 500/600/50/70"));
    EXPECT_EQ(a.indice, 6);
    EXPECT_FALSE(a.vettoreCompleto);
    EXPECT_EQ(a.coppie(), 5);

    // At slot 100 the midpoint takes the last slot and the pair wraps to slot 1.
    a.indice = 100;
    a.MEMORIZZAZIONE_VALORI_FRENATA(700, 800, 70, 0, false);
    EXPECT_EQ(a.slot(1, 100), (a.slot(1, 99) + 700) / 2);
    EXPECT_EQ(a.slot(1, 1), 700);
    EXPECT_EQ(a.indice, 2);
    EXPECT_TRUE(a.vettoreCompleto);
    EXPECT_EQ(a.coppie(), 100);

    a.riavvia();
    EXPECT_EQ(a.indice, 1);
    EXPECT_FALSE(a.vettoreCompleto);
    a.azzera();
    EXPECT_EQ(a.slot(1, 1), 0);
}

TEST(FreniAria, PressioneEFattore)
{
    VEICOLO v = veicolo();
    struct Caso {
        const char* descrizione;
        bool anteriore, valvolaAnt;
        double attesa;
    };
    const Caso casi[] = {
        {"front axle ignores the load-sensing valve", true, false, 200},
        {"front axle with the valve acting on it", true, true, 100},
        {"rear axle", false, false, 150},
    };
    for (const Caso& c : casi) {
        v.REGOLATOREVUOTOCARICOANT = c.valvolaAnt;
        EXPECT_DOUBLE_EQ(PRESSIONE_CALCOLATA(v, 100, c.anteriore), c.attesa) << c.descrizione;
    }
    v.REGOLATOREVUOTOCARICOANT = false;
    EXPECT_EQ(pressioneRiferimento(v, 800), 650);
    EXPECT_EQ(pressioneRiferimento(v, 650), 650);
    EXPECT_EQ(pressioneRiferimento(v, 600), 600);

    TVALORICORSA c;
    c.maxFrenoSX = 5000;
    c.minFrenoSX = 1000;
    c.maxPressSX = 300;
    c.minPressSX = 100;
    // Front axle: cylinder pressures 600 and 200, 4000 N over 400.
    EXPECT_DOUBLE_EQ(FATTORE_ESTRAPOLAZIONE(v, c, QStringLiteral("SX"), true), 10);
    EXPECT_EQ(FATTORE_ESTRAPOLAZIONE(v, c, QStringLiteral("XX"), true), 1);
    // The pressure did not rise: factor 1 and the fixed line, whatever FLAGDEBUG says.
    QStringList righe;
    TTRACCIA t{[&](const QString& f, const QString& r) { righe << f + QLatin1Char('|') + r; }, false};
    c.maxPressDX = c.minPressDX = 200;
    EXPECT_EQ(FATTORE_ESTRAPOLAZIONE(v, c, QStringLiteral("DX"), true, t), 1);
    EXPECT_EQ(righe, QStringList{"calcoli.log|Errore durante il calcolo del fattore estrapolazione"});

    // Mixed: reference 650 -> 1300 at the cylinder, measured maximum at 600, 10 N per unit.
    EXPECT_DOUBLE_EQ(FORZA_ESTRAPOLATA_MISTO(v, c, 800, QStringLiteral("SX"), true), (1300 - 600) * 10 + 5000);
    EXPECT_EQ(FORZA_ESTRAPOLATA_MISTO(v, c, 800, QStringLiteral("?"), true), 0);

    // Air: Round(max) x (P - 40) / (Pmax - 40); 0 when the largest pressure stayed at 40 or below.
    c.maxFrenoSX = 4000.5;   // rounds to 4000
    c.pressioneMassimaRaggiunta = 540;
    EXPECT_DOUBLE_EQ(FORZA_ESTRAPOLATA_PNEUMATICO(v, c, 800, QStringLiteral("SX")), 4000.0 * 610 / 500);
    c.pressioneMassimaRaggiunta = 40;
    EXPECT_EQ(FORZA_ESTRAPOLATA_PNEUMATICO(v, c, 800, QStringLiteral("SX")), 0);
}

TEST(FreniAria, LinearitaERetta)
{
    struct Caso {
        const char* descrizione;
        std::vector<std::array<double, 2>> coppie;   // force, pressure
        double r2;
    };
    const Caso casi[] = {
        {"a straight line", {{100, 10}, {300, 30}, {500, 50}}, 1.0},
        {"no pair", {}, 0.0},
        {"no pressure variance", {{100, 10}, {300, 10}}, 0.0},
        // slots 100/10, 100/20, 100/30, 200/20, 300/10 with the midpoints
        {"scattered pairs", {{100, 10}, {100, 30}, {300, 10}}, 0.21875},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.descrizione);
        TANELLOFRENATA a;
        for (const auto& p : c.coppie)
            a.MEMORIZZAZIONE_VALORI_FRENATA(p[0], p[0], p[1], p[1], false);
        EXPECT_NEAR(a.CALCOLO_COEFFICIENTE_R2(QStringLiteral("SX")), c.r2, 1e-12);
        EXPECT_NEAR(a.CALCOLO_COEFFICIENTE_R2(QStringLiteral("DX")), c.r2, 1e-12);
    }

    TANELLOFRENATA a;
    for (int k = 1; k <= 3; ++k)
        a.MEMORIZZAZIONE_VALORI_FRENATA(10.0 * k + 5, 20.0 * k, k, 2.0 * k, true);
    EXPECT_TRUE(a.CALCOLO_RETTA_ESTRAPOLATA(QStringLiteral("SX"), false, true));
    EXPECT_NEAR(a.m_SX, 10, 1e-9);
    EXPECT_NEAR(a.q_SX, 5, 1e-9);
    a.CALCOLO_RETTA_ESTRAPOLATA(QStringLiteral("DX"), false, true);
    EXPECT_NEAR(a.m_DX, 10, 1e-9);   // right force against the right pressure
    // An air system takes the left sensor's pressure for both sides when it answered.
    a.CALCOLO_RETTA_ESTRAPOLATA(QStringLiteral("DX"), true, true);
    EXPECT_NEAR(a.m_DX, 20, 1e-9);
    // No pressure variance leaves the line as it was.
    TANELLOFRENATA piatto;
    piatto.m_SX = 7;
    piatto.MEMORIZZAZIONE_VALORI_FRENATA(100, 100, 5, 5, false);
    piatto.MEMORIZZAZIONE_VALORI_FRENATA(200, 200, 5, 5, false);
    piatto.CALCOLO_RETTA_ESTRAPOLATA(QStringLiteral("SX"), false, false);
    EXPECT_EQ(piatto.m_SX, 7);
}
