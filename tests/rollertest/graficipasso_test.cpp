// The result charts of a braking step: the curves, peaks and smoothing, the reference lines
// of the imbalance chart, the graph store and its bounds, the pictures and the F2 key.

#include "rollertest/formprovarullibase.h"
#include "rollertest/graficipasso.h"
#include "rollertest/provarullibase.h"
#include "provacomune/serviziprova.h"
#include "rollertest/vistaprovarulli.h"

#include "platform/clock.h"

#include "provafixtures.h"
#include "testutil.h"

#include <QChart>
#include <QChartView>
#include <QXYSeries>
#include <QPushButton>
#include <QFrame>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

bool contiene(const std::vector<QPointF>& punti, QPointF p)
{
    return std::any_of(punti.begin(), punti.end(),
                       [&](const QPointF& q) { return qFuzzyCompare(q.x(), p.x()) && qFuzzyCompare(q.y(), p.y()); });
}

// The store, its working copy and the graph store of one test, with a chart builder over them.
struct BancoGrafici {
    TLETTUREFRENO letture;
    TLETTUREFRENO copia;
    std::unique_ptr<telencodatigrafico> dati = std::make_unique<telencodatigrafico>();
    tindicielencodatigrafico indici{};
    QStringList logFrenata;
    TCREAGRAFICO crea{letture, copia, *dati, indici};

    BancoGrafici()
    {
        crea.logFrenata = [this](const QStringList& r) { logFrenata += r; };
    }
    // One sample of an ordinary step (time in ms).
    void campione(int curva, double sx, double dx, double ped, double t) { letture.aggiungi(curva, sx, dx, ped, 0, t); }
    const TgrafPoint& punto(int grafico, int canale, int i) const
    {
        return (*dati)[static_cast<std::size_t>(grafico - 1)][static_cast<std::size_t>(canale)][static_cast<std::size_t>(i)];
    }
    int conteggio(int grafico, int canale) const
    {
        return indici[static_cast<std::size_t>(grafico - 1)][static_cast<std::size_t>(canale)];
    }
};

} // namespace

TEST(GraficiPasso, PeakSearchTakesTheFirstOrTheLastOfEqualMaxima)
{
    TLETTUREFRENO l;
    const double valori[] = {100, 300, 200, 300, 300, 50};
    for (int m = 1; m <= 6; ++m)
        l.imposta(1, 1, m, valori[m - 1]);
    const TPICCO primo = piccoSerie(l, 1, 1, 1, 6, false);
    EXPECT_EQ(primo.indice, 2);
    EXPECT_EQ(primo.valore, 300);
    const TPICCO ultimo = piccoSerie(l, 1, 1, 1, 6, true);
    EXPECT_EQ(ultimo.indice, 5);
    EXPECT_EQ(ultimo.valore, 300);
    // The range is honoured, and one beyond the store finds nothing.
    EXPECT_EQ(piccoSerie(l, 1, 1, 3, 4, false).indice, 4);
    EXPECT_EQ(piccoSerie(l, 1, 1, 1990, 5000, true).indice, 0);

    // An all-zero series has peak index 0 for both kinds.
    TLETTUREFRENO zero;
    EXPECT_EQ(piccoSerie(zero, 1, 1, 1, 2000, false).indice, 0);
    EXPECT_EQ(piccoSerie(zero, 1, 1, 1, 2000, true).indice, 0);
}

TEST(GraficiPasso, SmoothingRunsThreePassesAndKeepsTheResultForce)
{
    TLETTUREFRENO l;
    const double valori[] = {100, 300, 500, 700, 900};
    for (int m = 1; m <= 5; ++m)
        l.imposta(1, 1, m, valori[m - 1]);
    TLETTUREFRENO conRisultato = l;
    smorzaSerie(l, 1, 1, 5);
    const double attesi[] = {100, 125, 187, 287, 900};
    for (int m = 1; m <= 5; ++m)
        EXPECT_EQ(l.valore(1, 1, m), attesi[m - 1]) << m;

    // The sample equal to the result force (500) stays; the others average around it.
    const double risultato = 500;
    smorzaSerie(conRisultato, 1, 1, 5, &risultato);
    EXPECT_EQ(conRisultato.valore(1, 1, 3), 500);
    EXPECT_EQ(conRisultato.valore(1, 1, 2), 125);
    EXPECT_EQ(conRisultato.valore(1, 1, 4), 525);   // 600, 550, 525 beside the kept 500
}

TEST(GraficiPasso, ForceOverTimeOfATwoWheelStep)
{
    BancoGrafici b;
    // Left peak 1800 at sample 4, right peak 2000 at sample 5, then both fall.
    const double sx[] = {0, 600, 1200, 1800, 1700, 1600};
    const double dx[] = {0, 500, 1000, 1500, 2000, 1900};
    const double ped[] = {0, 1000, 2000, 3000, 3500, 3400};
    for (int m = 0; m < 6; ++m)
        b.campione(3, sx[m], dx[m], ped[m], 1000 + 460 * m);
    b.crea.PROVAINCORSO = 3;
    b.crea.FRENOSX = 1800;
    b.crea.FRENODX = 2000;
    b.crea.PED1 = 3600;
    TCURVEGRAFICO g = nuovaCurvaGrafico(TGRAFICOPASSO::graficoFreno1);
    b.crea.CREA_GRAFICO(g, 1, 2, true, false);

    // Up to each side's peak; the result forces survive the smoothing, the rest is averaged.
    ASSERT_EQ(g.serie[0].punti.size(), 4u);
    ASSERT_EQ(g.serie[1].punti.size(), 5u);
    EXPECT_EQ(g.serie[0].punti[3], QPointF(2.4, 1800));
    EXPECT_EQ(g.serie[1].punti[4], QPointF(2.8, 2000));
    EXPECT_LT(g.serie[0].punti[2].y(), 1200);
    // Times in seconds to one decimal: 1460 ms -> 1.5 s.
    EXPECT_EQ(g.serie[0].punti[1].x(), 1.5);
    // The command force in daN up to the later peak, then the step's command force.
    ASSERT_EQ(g.serie[2].punti.size(), 6u);
    EXPECT_TRUE(g.serie[2].attiva);
    EXPECT_EQ(g.serie[2].punti.back(), QPointF(2.8, 360));
    EXPECT_FALSE(g.serie[3].attiva);
    EXPECT_EQ(g.serie[2].legenda, "Forza Pedale");
    // Axes: forces up to the larger peak + 500, time up to the last second drawn + 2 (the
    // right curve and the command force reach 2.84 s: 3 s).
    EXPECT_EQ(g.sinistro.massimo, 2500);
    EXPECT_EQ(g.basso.massimo, 5);
    EXPECT_EQ(g.destro.massimo, 100);
    EXPECT_EQ(g.basso.titolo, "Tempo [s]");
    EXPECT_EQ(g.nomeImmagine, "grafico1_2_asse.bmp");
    EXPECT_EQ(g.dimensioneImmagine, QSize(350, 250));

    // The graph store: graph 3 (3 - 1) + 1 = 7; the last command point sits at the peak index.
    EXPECT_EQ(b.crea.numeroGrafico(1), 7);
    EXPECT_EQ(b.conteggio(7, 0), 4);
    EXPECT_EQ(b.conteggio(7, 1), 5);
    EXPECT_EQ(b.conteggio(7, 2), 5);
    EXPECT_EQ(b.punto(7, 1, 5).y, 2000);
    EXPECT_EQ(b.punto(7, 2, 5).y, 360);

    // The braking log: the heading, the samples of the four-wheel-drive runs (none here),
    // the count and every drawn force.
    ASSERT_FALSE(b.logFrenata.isEmpty());
    EXPECT_EQ(b.logFrenata[0], QString(37, '*') + "CREAGRAFICO" + QString(47, '*'));
    EXPECT_TRUE(b.logFrenata.contains("Creazione grafico servizio 2wd :7"));
    EXPECT_TRUE(b.logFrenata.contains("Creazione grafico servizio 2wd : FSX:1800"));
}

TEST(GraficiPasso, TwoCallsForTheSameStepGiveTheSameCurves)
{
    BancoGrafici b;
    for (int m = 0; m < 50; ++m)
        b.campione(1, 40.0 * m + (m % 3) * 17, 38.0 * m, 60.0 * m, 100.0 * m);
    const TLETTUREFRENO prima = b.letture;
    b.crea.FRENOSX = 1994;
    b.crea.FRENODX = 1862;
    for (int tipo = 1; tipo <= 2; ++tipo) {
        SCOPED_TRACE(tipo);
        TCURVEGRAFICO a = nuovaCurvaGrafico(tipo == 1 ? TGRAFICOPASSO::graficoFreno1 : TGRAFICOPASSO::graficoFreno2);
        TCURVEGRAFICO c = a;
        b.crea.CREA_GRAFICO(a, tipo, 1, true, false);
        b.crea.CREA_GRAFICO(c, tipo, 1, false, false);
        b.crea.CREA_GRAFICO(c, tipo, 1, false, false);
        for (std::size_t s = 0; s < a.serie.size(); ++s)
            EXPECT_EQ(a.serie[s].punti, c.serie[s].punti) << s;
    }
    // The smoothing works on the copy: the store is as recorded.
    TCURVEGRAFICO g = nuovaCurvaGrafico(TGRAFICOPASSO::graficoFreno1);
    b.crea.CREA_GRAFICO(g, 1, 1, true, false);
    EXPECT_TRUE(b.letture == prima);
    EXPECT_FALSE(b.copia == prima);
}

TEST(GraficiPasso, AllZeroSeriesDrawOnlyTheFinalPoints)
{
    // Two-wheel step: no force points; the command force keeps its last point.
    {
        BancoGrafici b;
        for (int m = 0; m < 20; ++m)
            b.campione(1, 0, 0, 0, 100.0 * m);
        b.crea.PED1 = 250;
        TCURVEGRAFICO g = nuovaCurvaGrafico(TGRAFICOPASSO::graficoFreno1);
        b.crea.CREA_GRAFICO(g, 1, 1, true, false);
        EXPECT_TRUE(g.serie[0].punti.empty());
        EXPECT_TRUE(g.serie[1].punti.empty());
        ASSERT_EQ(g.serie[2].punti.size(), 1u);
        EXPECT_EQ(g.serie[2].punti[0].y(), 25);
        EXPECT_EQ(g.sinistro.massimo, 500);
    }
    // Four-wheel drive: each run's force and command force end at their final points, and
    // kind 3 draws one final point per side.
    {
        BancoGrafici b;
        b.crea.VEICOLO4WD = true;
        for (int m = 0; m < 20; ++m) {
            b.letture.aggiungi4wd(1, true, 0, 0, 100.0 * m);
            b.letture.aggiungi4wd(1, false, 0, 0, 100.0 * m);
        }
        b.crea.FRENOSX = 10;
        b.crea.FRENODX = 20;
        b.crea.PED1 = 300;
        TCURVEGRAFICO sx = nuovaCurvaGrafico(TGRAFICOPASSO::graficoFreno1);
        TCURVEGRAFICO dx = nuovaCurvaGrafico(TGRAFICOPASSO::graficofreno1_dx);
        TCURVEGRAFICO f3 = nuovaCurvaGrafico(TGRAFICOPASSO::graficoFreno3);
        b.crea.CREA_GRAFICO(sx, 1, 1, true, false);
        b.crea.CREA_GRAFICO(dx, 1, 1, true, false);
        b.crea.CREA_GRAFICO(f3, 3, 1, true, false);
        EXPECT_EQ(sx.serie[0].punti, std::vector<QPointF>{QPointF(0, 10)});
        EXPECT_EQ(sx.serie[2].punti, std::vector<QPointF>{QPointF(0, 30)});
        EXPECT_TRUE(sx.serie[0].attiva && sx.serie[2].attiva && !sx.serie[1].attiva && !sx.serie[3].attiva);
        EXPECT_EQ(dx.serie[1].punti, std::vector<QPointF>{QPointF(0, 20)});
        EXPECT_EQ(dx.serie[3].punti, std::vector<QPointF>{QPointF(0, 30)});
        EXPECT_TRUE(dx.serie[1].attiva && dx.serie[3].attiva && !dx.serie[0].attiva && !dx.serie[2].attiva);
        EXPECT_EQ(f3.serie[0].punti, std::vector<QPointF>{QPointF(30, 10)});
        EXPECT_EQ(f3.serie[1].punti, std::vector<QPointF>{QPointF(30, 20)});
        EXPECT_EQ(sx.nomeImmagine, "grafico1_1_asse_sx.bmp");
        EXPECT_EQ(dx.nomeImmagine, "grafico1_1_asse_dx.bmp");
        EXPECT_EQ(f3.nomeImmagine, "grafico3_1_asse.bmp");
    }
}

TEST(GraficiPasso, ParkingStepShowsNoCommandForce)
{
    BancoGrafici b;
    for (int m = 0; m < 10; ++m)
        b.campione(2, 100.0 * m, 90.0 * m, 50.0 * m, 100.0 * m);
    b.crea.PROVAINCORSO = 2;
    b.crea.passoStazionamento = true;
    b.crea.PED1 = 500;
    TCURVEGRAFICO g = nuovaCurvaGrafico(TGRAFICOPASSO::graficoFreno1);
    b.crea.CREA_GRAFICO(g, 1, 2, true, true);
    EXPECT_FALSE(g.serie[2].attiva);
    EXPECT_TRUE(g.serie[2].punti.empty());
    EXPECT_EQ(b.conteggio(4, 2), 0);
    EXPECT_FALSE(g.serie[0].punti.empty());
    EXPECT_EQ(g.nomeImmagine, "grafico1_2_asse_staz.bmp");
}

TEST(GraficiPasso, ImbalanceChartLinesAndPoints)
{
    BancoGrafici b;
    // Samples above a third of the larger result force are drawn (right, left).
    const double sx[] = {100, 500, 900, 1500, 2000};
    const double dx[] = {100, 600, 700, 1450, 1600};
    for (int m = 0; m < 5; ++m)
        b.campione(1, sx[m], dx[m], 0, 100.0 * m);
    b.crea.FRENOSX = 2000;
    b.crea.FRENODX = 1600;
    b.crea.SOGLIADISSSERVIZIO = 20;
    b.crea.SOGLIADISSFRENOSTAZ = 30;
    TCURVEGRAFICO g = nuovaCurvaGrafico(TGRAFICOPASSO::graficoFreno2);
    b.crea.CREA_GRAFICO(g, 2, 1, true, false);

    EXPECT_EQ(g.serie[2].legenda, "R +20");
    EXPECT_EQ(g.serie[3].legenda, "R -20");
    EXPECT_TRUE(contiene(g.serie[2].punti, QPointF(4000, 5000)));
    EXPECT_TRUE(contiene(g.serie[3].punti, QPointF(5000, 4000)));
    EXPECT_TRUE(contiene(g.serie[1].punti, QPointF(2500, 2500)));
    EXPECT_EQ(g.serie[1].punti.size(), 500u);
    // Q = 2000 div 3 = 666: the first point (1600 div 3, 2000 div 3), then the recorded
    // samples with both forces above it.
    EXPECT_EQ(g.serie[0].punti, (std::vector<QPointF>{{533, 666}, {700, 900}, {1450, 1500}, {1600, 2000}}));
    // The marker: the largest difference in newton (400 at the last sample).
    EXPECT_EQ(g.serie[4].punti, std::vector<QPointF>{QPointF(1600, 2000)});
    EXPECT_TRUE(g.sinistro.automatico && g.basso.automatico);
    EXPECT_EQ(g.sinistro.titolo, "Freno SX [N]");
    EXPECT_EQ(g.nomeImmagine, "grafico2_1_asse.bmp");
    EXPECT_EQ(g.dimensioneImmagine, QSize(500, 250));
    // Store: graph 2, the first point at point 0 and the samples counted from point 1; the
    // marker at point 0 of channel 4.
    EXPECT_EQ(b.conteggio(2, 0), 3);
    EXPECT_EQ(b.punto(2, 0, 0).x, 533);
    EXPECT_EQ(b.punto(2, 0, 1).x, 700);
    EXPECT_EQ(b.conteggio(2, 3), 500);
    EXPECT_EQ(b.conteggio(2, 4), 1);
    EXPECT_EQ(b.punto(2, 4, 0).x, 1600);

    // A parking step takes its own limit.
    b.crea.passoStazionamento = true;
    b.crea.CREA_GRAFICO(g, 2, 1, true, true);
    EXPECT_EQ(g.serie[2].legenda, "R +30");
    EXPECT_TRUE(contiene(g.serie[2].punti, QPointF(3500, 5000)));
}

TEST(GraficiPasso, FourWheelDriveImbalanceComparesTheRunsAtEqualCommandForce)
{
    BancoGrafici b;
    b.crea.VEICOLO4WD = true;
    // Both runs rise with the command force; the right brakes 10 % less.
    for (int m = 1; m <= 40; ++m) {
        b.letture.aggiungi4wd(1, true, 60.0 * m, 10.0 * m, 100.0 * m);
        b.letture.aggiungi4wd(1, false, 54.0 * m, 10.0 * m, 100.0 * m);
    }
    b.crea.FRENOSX = 2400;
    b.crea.FRENODX = 2160;
    b.crea.maxFrenoSX = 2400;
    b.crea.maxFrenoDX = 2160;
    TCURVEGRAFICO g = nuovaCurvaGrafico(TGRAFICOPASSO::graficoFreno2);
    b.crea.CREA_GRAFICO(g, 2, 1, true, false);
    ASSERT_GE(g.serie[0].punti.size(), 3u);
    EXPECT_EQ(g.serie[0].punti.back(), QPointF(2160, 2400));
    for (std::size_t i = 1; i + 1 < g.serie[0].punti.size(); ++i)
        EXPECT_NEAR(g.serie[0].punti[i].x(), 0.9 * g.serie[0].punti[i].y(), 1) << i;
    ASSERT_EQ(g.serie[4].punti.size(), 1u);
    EXPECT_GT(g.serie[4].punti[0].y(), 800);
    EXPECT_EQ(g.dimensioneImmagine, QSize(350, 250));

    // The force/command chart of the same step: its command axis ends 2 daN past the largest
    // command force as it is, tenths of a daN included (not past that force rounded).
    for (int m = 1; m <= 40; ++m) {
        b.letture.imposta(1, 2, m, 10.0 * m + 3);
        b.letture.imposta(1, 4, m, 10.0 * m + 3);
    }
    TCURVEGRAFICO f3 = nuovaCurvaGrafico(TGRAFICOPASSO::graficoFreno3);
    b.crea.CREA_GRAFICO(f3, 3, 1, true, false);
    double comando = 0;
    for (int s = 0; s < 2; ++s)
        for (const QPointF& p : f3.serie[static_cast<std::size_t>(s)].punti)
            comando = std::max(comando, p.x());
    ASSERT_NE(comando, std::nearbyint(comando));
    EXPECT_DOUBLE_EQ(f3.basso.massimo, comando + 2);

    // The Serbian and UK editions end it 2 daN past that force rounded to a whole daN.
    b.crea.comandoArrotondato = true;
    b.crea.CREA_GRAFICO(f3, 3, 1, true, false);
    EXPECT_DOUBLE_EQ(f3.basso.massimo, std::nearbyint(comando) + 2);
}

TEST(GraficiPasso, StepTenWithAFullStoreStaysInsideTheGraphStore)
{
    BancoGrafici b;
    for (int m = 1; m <= 2100; ++m)
        b.campione(10, 1000 + m, 1001 + 0.9 * m, 10.0 * m, 10.0 * m);
    ASSERT_EQ(b.letture.indiciLetture(10), 2001);
    b.crea.PROVAINCORSO = 10;
    b.crea.FRENOSX = 3000;
    b.crea.FRENODX = 2900;
    b.crea.PED1 = 20000;
    EXPECT_EQ(b.crea.numeroGrafico(1), 28);
    EXPECT_EQ(b.crea.numeroGrafico(3), 30);

    TCURVEGRAFICO f1 = nuovaCurvaGrafico(TGRAFICOPASSO::graficoFreno1);
    b.crea.CREA_GRAFICO(f1, 1, 5, true, false);
    EXPECT_EQ(f1.serie[0].punti.size(), 2000u);
    EXPECT_EQ(b.conteggio(28, 0), 2000);
    EXPECT_EQ(b.punto(28, 0, 2000).y, 3000);
    EXPECT_EQ(b.punto(28, 2, 2000).y, 2000);   // the last command point at the peak

    // Kind 2: the first point and 2000 samples are drawn; the store keeps the first point at
    // point 0 and the 2000 samples after it (the last one's left force 3000).
    TCURVEGRAFICO f2 = nuovaCurvaGrafico(TGRAFICOPASSO::graficoFreno2);
    b.crea.CREA_GRAFICO(f2, 2, 5, true, false);
    EXPECT_EQ(f2.serie[0].punti.size(), 2001u);
    EXPECT_EQ(b.conteggio(29, 0), 2000);
    EXPECT_EQ(b.punto(29, 0, 2000).y, 3000);

    // A step beyond the plan stores nothing.
    b.crea.PROVAINCORSO = 11;
    EXPECT_EQ(b.crea.numeroGrafico(1), 0);
    TCURVEGRAFICO fuori = nuovaCurvaGrafico(TGRAFICOPASSO::graficoFreno1);
    b.crea.CREA_GRAFICO(fuori, 1, 6, true, false);
    EXPECT_TRUE(fuori.serie[0].punti.empty());
}

TEST(GraficiPasso, PictureNamesAndSizes)
{
    struct Caso {
        int tipo;
        bool staz;
        bool q;
        TGRAFICOPASSO grafico;
        const char* nome;
        QSize dim;
    };
    const Caso casi[] = {
        {1, true, false, TGRAFICOPASSO::graficoFreno1, "grafico1_2_asse_staz.bmp", {350, 250}},
        {2, false, false, TGRAFICOPASSO::graficoFreno2, "grafico2_2_asse.bmp", {500, 250}},
        {2, true, false, TGRAFICOPASSO::graficoFreno2, "grafico2_2_asse_staz.bmp", {500, 250}},
        {2, false, true, TGRAFICOPASSO::graficoFreno2, "grafico2_2_asse.bmp", {350, 250}},
        {1, false, true, TGRAFICOPASSO::graficoFreno1, "grafico1_2_asse_sx.bmp", {350, 250}},
        {1, true, true, TGRAFICOPASSO::graficofreno1_dx, "grafico1_2_asse_staz_dx.bmp", {350, 250}},
        {1, false, true, TGRAFICOPASSO::graficoFrenoFinale1, "grafico1_2_asse_dx.bmp", {350, 250}},
        {3, false, true, TGRAFICOPASSO::graficoFreno3, "grafico3_2_asse.bmp", {350, 250}},
    };
    const QString cartella = testutil::freshDir(QStringLiteral("graficipasso"));
    BancoGrafici b;
    for (int m = 0; m < 30; ++m) {
        b.campione(1, 50.0 * m, 45.0 * m, 30.0 * m, 100.0 * m);
        b.letture.aggiungi4wd(1, true, 50.0 * m, 30.0 * m, 100.0 * m);
        b.letture.aggiungi4wd(1, false, 45.0 * m, 30.0 * m, 100.0 * m);
    }
    b.crea.FRENOSX = 1450;
    b.crea.FRENODX = 1305;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(nomeImmagineGrafico(c.tipo, 2, c.staz, c.q, c.grafico), c.nome);
        b.crea.VEICOLO4WD = c.q;
        b.crea.passoStazionamento = c.staz;
        TCURVEGRAFICO g = nuovaCurvaGrafico(c.grafico);
        g.titolo = QStringLiteral("Grafico");
        b.crea.CREA_GRAFICO(g, c.tipo, 2, true, c.staz);
        ASSERT_EQ(g.nomeImmagine, c.nome);
        const QString percorso = cartella + "/" + g.nomeImmagine;
        ASSERT_TRUE(salvaImmagineGrafico(g, percorso));
        const QImage immagine(percorso);
        ASSERT_FALSE(immagine.isNull());
        EXPECT_EQ(immagine.size(), c.dim);
        // A 32-bit bitmap.
        QFile bmp(percorso);
        ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
        const QByteArray testa = bmp.read(30);
        EXPECT_TRUE(testa.startsWith("BM"));
        EXPECT_EQ(static_cast<quint8>(testa.at(28)), 32);
        EXPECT_EQ(immagine.pixelColor(0, 0), QColor(Qt::white));
        // Something besides the background was drawn.
        const QImage rgb = immagine.convertToFormat(QImage::Format_RGB32);
        int scuri = 0;
        for (int y = 0; y < rgb.height(); ++y)
            for (int x = 0; x < rgb.width(); ++x)
                scuri += qGray(rgb.pixel(x, y)) < 128 ? 1 : 0;
        EXPECT_GT(scuri, 200);
    }
    // A folder that does not exist: no picture, and the failure is reported.
    TCURVEGRAFICO g = nuovaCurvaGrafico(TGRAFICOPASSO::graficoFreno1);
    b.crea.CREA_GRAFICO(g, 1, 1, true, false);
    EXPECT_FALSE(salvaImmagineGrafico(g, cartella + "/manca/" + g.nomeImmagine));
}

// ---- the charts of the run ----

namespace {

class OperatoreGrafici : public OperatoreScript {
public:
    using OperatoreScript::OperatoreScript;
    bool pannello = false;
    int aperture = 0;
    QStringList grafici;   // name and title of every chart shown
    void mostraGrafico(const TCURVEGRAFICO& g) override { grafici << nomeGrafico(g.grafico) + "|" + g.titolo; }
    void mostraPannelloGrafici(bool visibile, bool) override
    {
        pannello = visibile;
        aperture += visibile ? 1 : 0;
    }
    bool pannelloGraficiVisibile() const override { return pannello; }
    void graficiPasso() override { prova->graficiPassoF2(); }
};

class GraficiProva : public ::testing::Test {
protected:
    platform::ManualClock clk;
    platform::ScopedClock useClock{clk};
    TPROGRAMMA programma;
    TSERVIZIPROVA servizi;
    OperatoreGrafici vista{clk};
    QString cartella = testutil::freshDir(QStringLiteral("graficiprova"));
    std::unique_ptr<TPROVARULLIBASE> prova;

    void SetUp() override
    {
        programma.EXE_DIR = cartella;
        servizi.CARTELLALAVORO = cartella;
        programma.SOGLIADISSSERVIZIO = 25;
        programma.SOGLIADISSFRENOSTAZ = 30;
        prova = std::make_unique<TPROVARULLIBASE>(programma, servizi, vista);
        vista.prova = prova.get();
        // Step 1 service on axle 1, step 2 parking on axle 2.
        prova->piano.prova(2, 1).STAZIONAMENTO = true;
        for (int k = 1; k <= 2; ++k) {
            for (int m = 0; m < 40; ++m) {
                prova->lettureFreno.aggiungi(k, 50.0 * m, 48.0 * m, 40.0 * m, 0, 100.0 * m);
                prova->lettureFreno.aggiungi4wd(k, true, 50.0 * m, 40.0 * m, 100.0 * m);
                prova->lettureFreno.aggiungi4wd(k, false, 48.0 * m, 40.0 * m, 100.0 * m);
            }
            prova->RISULTATIVEICOLO[static_cast<std::size_t>(k)].FRENOSX = 1950;
            prova->RISULTATIVEICOLO[static_cast<std::size_t>(k)].FRENODX = 1872;
            prova->RISULTATIVEICOLO[static_cast<std::size_t>(k)].PED1 = 1560;
        }
    }
    QSize dimensione(const char* nome) const { return QImage(cartella + "/" + nome).size(); }
};

} // namespace

TEST_F(GraficiProva, AnAdvancedStepDrawsAndSavesItsCharts)
{
    prova->PROVAINCORSO = 2;
    prova->NUMASSEINCORSO = 2;
    prova->disegnaGraficiPasso();
    EXPECT_EQ(vista.grafici, QStringList({"graficoFreno1|Grafico freni stazionamento asse 2",
                                          "graficoFreno2|Grafico dissimmetria freno stazionamento asse 2"}));
    EXPECT_EQ(dimensione("grafico1_2_asse_staz.bmp"), QSize(350, 250));
    EXPECT_EQ(dimensione("grafico2_2_asse_staz.bmp"), QSize(500, 250));
    EXPECT_EQ(prova->grafici[2].serie[2].legenda, "R +30");
    EXPECT_EQ(prova->indicielencodatigrafico[3][0], 40);   // graph 4: step 2, kind 1
    EXPECT_TRUE(QFile::exists(cartella + "/letturafrenata.log"));
}

TEST_F(GraficiProva, APictureThatCannotBeWrittenIsLoggedAndTheOthersAreSaved)
{
    // A folder stands where the force/time picture would go.
    ASSERT_TRUE(QDir(cartella).mkdir("grafico1_1_asse.bmp"));
    prova->disegnaGraficiPasso();
    EXPECT_EQ(dimensione("grafico2_1_asse.bmp"), QSize(500, 250));
    EXPECT_EQ(vista.grafici.size(), 2);
    QFile errori(cartella + "/error.log");
    ASSERT_TRUE(errori.open(QIODevice::ReadOnly));
    EXPECT_TRUE(errori.readAll().contains("Salvataggio grafico non riuscito: grafico1_1_asse.bmp"));
}

TEST_F(GraficiProva, ATestThatStopsBeforeItsEndKeepsItsPictures)
{
    // The next test's start-up deletes them (ProvaCompleta.StartUpDeletesThePicturesOfAStoppedTest).
    prova->disegnaGraficiPasso();
    QFile altro(cartella + "/logo.bmp");
    ASSERT_TRUE(altro.open(QIODevice::WriteOnly));
    altro.close();
    ASSERT_TRUE(QFile::exists(cartella + "/grafico1_1_asse.bmp"));
    prova->PROVAPFRATTIVA = false;
    prova->fineSequenza();
    EXPECT_EQ(QDir(cartella).entryList({"*.bmp"}, QDir::Files),
              QStringList({"grafico1_1_asse.bmp", "grafico2_1_asse.bmp", "logo.bmp"}));
    EXPECT_EQ(vista.chiusure, 1);
}

TEST_F(GraficiProva, AnAdvancedFourWheelDriveStepDrawsBothRunsAndTheForceCommandChart)
{
    programma.VEICOLOINESAME.VEICOLO4WD = true;
    prova->disegnaGraficiPasso();
    EXPECT_EQ(vista.grafici, QStringList({"graficoFreno1|Grafico freni servizio sx asse 1",
                                          "graficofreno1_dx|Grafico freni servizio dx asse 1",
                                          "graficoFreno2|Grafico dissimmetria freno servizio asse 1",
                                          "graficoFreno3|Grafico freno/sforzo servizio asse 1"}));
    for (const char* nome : {"grafico1_1_asse_sx.bmp", "grafico1_1_asse_dx.bmp", "grafico2_1_asse.bmp",
                             "grafico3_1_asse.bmp"})
        EXPECT_EQ(dimensione(nome), QSize(350, 250)) << nome;
}

// The step charts that F2 opened stay open at the advance, drawn for the step advanced.
TEST_F(GraficiProva, TheAdvanceLeavesTheStepChartsOpen)
{
    prova->PROVAINCORSO = 1;
    prova->PULSANTE2Click();
    ASSERT_TRUE(vista.pannello);
    vista.grafici.clear();
    prova->disegnaGraficiPasso();
    EXPECT_TRUE(vista.pannello);
    EXPECT_EQ(vista.aperture, 1);
    EXPECT_EQ(vista.grafici.size(), 2);
}

// A final chart keeps the texts of its design: the axis titles and legends its kind sets
// go on the step charts of that kind.
TEST_F(GraficiProva, AFinalChartSetsTheTextsOfTheStepCharts)
{
    prova->graficoFinale(1);
    const auto grafico = [this](TGRAFICOPASSO g) -> const TCURVEGRAFICO& {
        return prova->grafici[static_cast<std::size_t>(g)];
    };
    EXPECT_FALSE(grafico(TGRAFICOPASSO::graficoFrenoFinale1).serie[0].punti.empty());
    EXPECT_EQ(grafico(TGRAFICOPASSO::graficoFrenoFinale1).serie[2].legenda, "Forza Pedale SX");
    EXPECT_EQ(grafico(TGRAFICOPASSO::graficoFreno1).serie[2].legenda, "Forza Pedale");
    EXPECT_TRUE(grafico(TGRAFICOPASSO::graficoFreno1).serie[0].punti.empty());
}

TEST_F(GraficiProva, F2DuringAStepOpensAndClosesTheStepCharts)
{
    prova->PROVAINCORSO = 1;
    prova->PULSANTE2Click();
    EXPECT_TRUE(vista.pannello);
    EXPECT_EQ(vista.grafici.size(), 2);
    EXPECT_EQ(vista.grafici[0], "graficoFreno1|Grafico freni servizio asse 1");
    prova->PULSANTE2Click();
    EXPECT_FALSE(vista.pannello);
    EXPECT_EQ(vista.aperture, 1);
    // A pending question takes F2 as its answer, and a finished test leaves the charts alone.
    prova->FLAG_ATTESA_RISPOSTA = true;
    prova->PULSANTE2Click();
    EXPECT_EQ(prova->valoreRisposta, 2);
    prova->PROVATERMINATA = true;
    prova->PULSANTE2Click();
    EXPECT_EQ(vista.aperture, 1);
}

TEST_F(GraficiProva, TheFormShowsTheStepChartsOnF2)
{
    TFORMPROVARULLIBASE form(programma, servizi);
    TPROVARULLIBASE& p = form.prova();
    p.lettureFreno = prova->lettureFreno;
    p.RISULTATIVEICOLO = prova->RISULTATIVEICOLO;
    p.piano = prova->piano;
    ASSERT_TRUE(form.panelGrafico->isHidden());
    p.PULSANTE2Click();
    EXPECT_FALSE(form.panelGrafico->isHidden());
    EXPECT_EQ(form.AdvPageControlAsseRiepilogo->currentIndex(), 0);
    EXPECT_TRUE(form.graficofreno1_dx->isHidden());
    EXPECT_FALSE(form.AdvPageControlAsseRiepilogo->isTabVisible(2));
    for (int pagina = 0; pagina < 3; ++pagina)
        EXPECT_EQ(form.AdvPageControlAsseRiepilogo->tabText(pagina), QStringLiteral("GRAFICO %1").arg(pagina + 1));
    QChart* c = form.graficoFreno1->chart();
    EXPECT_EQ(c->title(), "Grafico freni servizio asse 1");
    ASSERT_EQ(c->series().size(), 3);   // left, right, command force
    EXPECT_EQ(form.graficoFreno2->chart()->series().size(), 5);
    p.PULSANTE2Click();
    EXPECT_TRUE(form.panelGrafico->isHidden());
}

// ---- the final chart view after a whole test ----

namespace {

// A car of two axles, parking brake on axle 2 (steps: service 1, service 2, parking 2),
// run to its final summary on the simulated bench.
class GraficiFinali : public ProvaRulli {
protected:
    void SetUp() override
    {
        ProvaRulli::SetUp();
        programma.SOGLIAEFFSERVIZIO = 50;
        programma.SOGLIADISSSERVIZIO = 30;
        programma.SOGLIAEFFFRENOSTAZ = 16;
        programma.SOGLIADISSFRENOSTAZ = 30;
        programma.SOGLIAFORZAPEDALE = 500;
        programma.STAZIONAMENTO = true;
        VEICOLO& v = programma.VEICOLOINESAME;
        v.FRENOSERVIZIO = QStringLiteral("PEDALE");
        v.IMPIANTOFRENOSERVIZIO = QStringLiteral("IDRAULICO");
        v.FRENOSOCCORSO = QStringLiteral("NESSUNO");
        v.FRENOSTAZ = QStringLiteral("2");
        v.AZIONAMENTOFRENOSTAZ = QStringLiteral("LEVA");
        servizi.CONFIGURAZIONE.TIPOPEDOMETRO = 0;
        operatore.suTesto = [this](const QString& a, const QString&, const QString&) {
            if (a == QLatin1String("USCIRE DAI RULLI") && veicolo)
                clk.scheduleIn(500, [this] {
                    if (veicolo)
                        veicolo->lascia();
                });
        };
        auto2Assi(5000);
        // Different peaks per axle, so that each view's curves are told apart.
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, rampa(10000, 400));
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, rampa(10000, 250));
        prova->esegui();
        ASSERT_TRUE(prova->PROVATERMINATA);
        ASSERT_TRUE(prova->piano.passoStazionamento(3));
    }

    // A form whose run holds the finished test, its final summary on screen.
    void riepilogoSulForm(TFORMPROVARULLIBASE& form)
    {
        TPROVARULLIBASE& p = form.prova();
        p.lettureFreno = prova->lettureFreno;
        p.RISULTATIVEICOLO = prova->RISULTATIVEICOLO;
        p.piano = prova->piano;
        p.statoTasti = prova->statoTasti;
        p.VISUALIZZA_RIEPILOGO_FINALE();
    }
};

// The last point of a chart's series by legend (the final point is the step's result).
QPointF ultimoPunto(QChart* c, const QString& legenda)
{
    for (QAbstractSeries* s : c->series())
        if (s->name() == legenda)
            if (auto* xy = qobject_cast<QXYSeries*>(s); xy && xy->count() > 0)
                return xy->at(xy->count() - 1);
    return {-1, -1};
}

} // namespace

TEST_F(GraficiFinali, TheButtonOpensTheViewTheKeysSwitchAxlesAndF4ReturnsToTheSummary)
{
    TFORMPROVARULLIBASE form(programma, servizi);
    riepilogoSulForm(form);
    TPROVARULLIBASE& p = form.prova();
    ASSERT_FALSE(form.RIEPILOGOFINALE->isHidden());
    // The car summary keeps the button out of sight; clicked, it opens the view.
    EXPECT_TRUE(form.pulsanteGraficoFinale->isHidden());
    ASSERT_TRUE(form.panelGraficiFinale->isHidden());
    form.pulsanteGraficoFinale->click();
    EXPECT_TRUE(p.statoTasti.RIEPILOGOGRAFICO);
    EXPECT_FALSE(form.panelGraficiFinale->isHidden());
    EXPECT_EQ(form.PULSANTE[0]->text(), "F1 - 1 ASSE");
    EXPECT_EQ(form.PULSANTE[1]->text(), "F2 - 2 ASSE");
    EXPECT_EQ(form.PULSANTE[2]->text(), "F3 - STAZ.");
    EXPECT_EQ(form.AdvPageControlRiepilogoFinale->currentIndex(), 0);
    EXPECT_FALSE(form.AdvPageControlRiepilogoFinale->isTabVisible(2));   // no four-wheel drive

    const auto R = [&](int passo) { return prova->RISULTATIVEICOLO[static_cast<std::size_t>(passo)]; };
    ASSERT_NE(R(1).FRENOSX, R(2).FRENOSX);
    // Service and parking of axle 2 lock the same wheels: their views differ by the command force.
    struct Vista {
        void (TPROVARULLIBASE::*tasto)();
        int passo;
        const char* parola;
        int serie;   // series of the force/time chart: left, right, and the command force unless parking
    };
    // The first view comes with the button; then F2, F3 and F1 switch.
    const Vista viste[] = {{nullptr, 1, "PRIMO ASSE", 3},
                           {&TPROVARULLIBASE::PULSANTE2Click, 2, "SECONDO ASSE", 3},
                           {&TPROVARULLIBASE::PULSANTE3Click, 3, "ASSE STAZIONAMENTO", 2},
                           {&TPROVARULLIBASE::PULSANTE1Click, 1, "PRIMO ASSE", 3}};
    for (const Vista& v : viste) {
        SCOPED_TRACE(v.parola);
        if (v.tasto)
            (p.*v.tasto)();
        EXPECT_EQ(p.PROVAINCORSO, v.passo);
        QChart* forze = form.graficoFrenoFinale1->chart();
        EXPECT_EQ(forze->title(), QString("Grafico forze frenanti e sforzi al comando - ") + v.parola);
        EXPECT_EQ(forze->series().size(), v.serie);
        EXPECT_DOUBLE_EQ(ultimoPunto(forze, "Freno SX").y(), R(v.passo).FRENOSX);
        EXPECT_DOUBLE_EQ(ultimoPunto(forze, "Freno DX").y(), R(v.passo).FRENODX);
        QChart* diss = form.graficoFrenoFinale2->chart();
        EXPECT_EQ(diss->title(), QString("Grafico dissimmetria freno servizio - ") + v.parola);
        // The imbalance curve is the step's: left force against right force.
        const std::vector<QPointF>& punti =
            p.grafici[static_cast<std::size_t>(TGRAFICOPASSO::graficoFrenoFinale2)].serie[0].punti;
        ASSERT_FALSE(punti.empty());
        auto* curva = qobject_cast<QXYSeries*>(diss->series().value(0));
        ASSERT_NE(curva, nullptr);
        EXPECT_EQ(curva->count(), int(punti.size()));
        const double piccoSX = std::max_element(punti.begin(), punti.end(), [](QPointF a, QPointF b) {
                                   return a.y() < b.y();
                               })->y();
        EXPECT_LE(piccoSX, R(v.passo).FRENOSX + 1);
        EXPECT_GT(piccoSX, R(v.passo).FRENOSX * 0.8);
    }
    // The view's charts are also saved as the report's pictures of their step.
    EXPECT_TRUE(QFile::exists(cartella + "/grafico1_2_asse_staz.bmp"));

    // F4 closes the view and shows the summary's keys; the form stays open.
    p.PULSANTE4Click();
    EXPECT_FALSE(p.statoTasti.RIEPILOGOGRAFICO);
    EXPECT_TRUE(form.panelGraficiFinale->isHidden());
    EXPECT_FALSE(form.RIEPILOGOFINALE->isHidden());
    EXPECT_EQ(form.PULSANTE[1]->text(), "F2 - ARCHIVIA");
}

TEST_F(GraficiFinali, WithoutAParkingBrakeF3StaysOnTheShownAxle)
{
    programma.VEICOLOINESAME.AZIONAMENTOFRENOSTAZ = QStringLiteral("NON PRESENTE");
    programma.VEICOLOINESAME.VEICOLO4WD = true;
    TFORMPROVARULLIBASE form(programma, servizi);
    riepilogoSulForm(form);
    TPROVARULLIBASE& p = form.prova();
    p.pulsanteGraficoFinaleClick();
    EXPECT_TRUE(form.PULSANTE[2]->text().trimmed().isEmpty());
    // Four-wheel drive adds the force/command page and chart.
    EXPECT_TRUE(form.AdvPageControlRiepilogoFinale->isTabVisible(2));
    EXPECT_EQ(form.graficoFrenoFinale3->chart()->title(), "Grafico freno/sforzo servizio - PRIMO ASSE");
    p.PULSANTE2Click();
    p.PULSANTE3Click();
    EXPECT_EQ(p.PROVAINCORSO, 2);
    EXPECT_EQ(form.graficoFrenoFinale2->chart()->title(), "Grafico dissimmetria freno servizio - SECONDO ASSE");
}
