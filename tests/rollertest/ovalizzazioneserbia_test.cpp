// The Serbian test's own numbers: the ovality band and hold, the ovality spread of a
// recorded curve and its percentage, the braking time, the lock-curve cut of a
// four-wheel-drive axle and the simple EUSAMA value.
#include "rollertest/letturefreno.h"
#include "rollertest/ovalizzazioneserbia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

TEST(OvalizzazioneSerbia, FinestraDaiBloccaggi)
{
    struct Caso {
        double sx, dx;
        bool quattro;
        double inizio, fine;
    } casi[] = {
        {4000, 5000, false, 1800, 2750},
        {5000, 4000, false, 1800, 2750},
        {4000, 4200, true, 1800, 2300},   // 5 %: the left force
        {4000, 4300, true, 1935, 2435},   // 7 %: the right force
        {0, 4000, true, 1800, 2300},      // no left force: the right one
        {0, 0, false, 0, 500},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(testing::Message() << c.sx << "/" << c.dx << (c.quattro ? " 4WD" : ""));
        const TFINESTRAFORZA f = finestraOvalizzazione(c.sx, c.dx, c.quattro);
        EXPECT_DOUBLE_EQ(f.inizio, c.inizio);
        EXPECT_DOUBLE_EQ(f.fine, c.fine);
        EXPECT_TRUE(f.contiene(c.inizio));
        EXPECT_TRUE(f.contiene(c.fine));
        EXPECT_FALSE(f.contiene(c.fine + 0.5));
    }
}

TEST(OvalizzazioneSerbia, TempoMassimoFrenata)
{
    struct Caso {
        int entrata;
        bool quattro;
        int lato;
        int ms;
    } casi[] = {{1, false, 1, 20000}, {2, false, 1, 30000}, {3, false, 1, 30000},
                {1, true, 2, 20000},  {2, true, 1, 20000},  {2, true, 2, 30000}};
    for (const Caso& c : casi)
        EXPECT_EQ(tempoMassimoFrenata(c.entrata, c.quattro, c.lato), c.ms) << c.entrata << " " << c.lato;
}

namespace {

// Passes every 100 ms with one force on both sides; returns the pass that completed (or -1).
int tieni(TACQUISIZIONEOVALIZZAZIONE& a, qint64& t, int passi, const std::function<double(qint64)>& forza,
          int& campione)
{
    for (int i = 0; i < passi; ++i) {
        t += 100;
        const double f = forza(t);
        if (a.passo(t, f, f, campione++))
            return i;
    }
    return -1;
}

} // namespace

TEST(OvalizzazioneSerbia, LaTenutaDura4SecondiNellaFinestra)
{
    const TFINESTRAFORZA w{1800, 2750};
    struct Caso {
        const char* nome;
        std::function<double(qint64)> forza;
        bool completa;
        double variazione;
    } casi[] = {
        {"steady at the lower bound", [](qint64) { return 1800.0; }, true, 0},
        {"steady at the upper bound", [](qint64) { return 2750.0; }, true, 0},
        {"ripple of 100 N", [](qint64 t) { return (t / 100) % 2 ? 2100.0 : 2200.0; }, true, 100},
        {"below the band", [](qint64) { return 1799.0; }, false, 0},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        qint64 t = 0;
        int campione = 1;
        TACQUISIZIONEOVALIZZAZIONE a(w, true, true, t);
        const int fatto = tieni(a, t, 80, c.forza, campione);
        EXPECT_EQ(fatto >= 0, c.completa);
        if (c.completa) {
            EXPECT_DOUBLE_EQ(a.variazioneSX(), c.variazione);
            EXPECT_DOUBLE_EQ(a.variazioneDX(), c.variazione);
            EXPECT_GT(a.iovasx, 0);
            EXPECT_GT(a.iovasx_f, a.iovasx);
            EXPECT_EQ(a.iovadx_f, a.iovasx_f);
        }
    }
}

// A left wheel held steady in the band, with no right wheel held: an ordinary vehicle's empty
// right roller is still checked against the band (a reading of 0 lies in a band from 0), a
// four-wheel-drive axle's left run checks its left side alone.
TEST(OvalizzazioneSerbia, LaTenutaSenzaRuotaDestraGuardaIlRulloVuoto)
{
    struct Caso {
        const char* nome;
        TFINESTRAFORZA finestra;
        bool quattro;
        double destra;   // the board's right reading
        bool completa;
    } casi[] = {
        {"single track, empty roller at 0", {0, 2300}, false, 0, true},
        {"single track, empty roller drifting 4 N", {0, 2300}, false, 4, true},
        {"single track, right roller above the band", {0, 2300}, false, 2400, false},
        {"ordinary axle without its right wheel, right below the band", {1800, 2750}, false, 0, false},
        {"four-wheel drive, left run, right above the band", {1800, 2300}, true, 2400, true},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        qint64 t = 0;
        TACQUISIZIONEOVALIZZAZIONE a(c.finestra, true, false, t, c.quattro);
        bool fatto = false;
        for (int campione = 1; campione <= 80 && !fatto; ++campione) {
            t += 100;
            fatto = a.passo(t, 2000, c.destra, campione);
        }
        EXPECT_EQ(fatto, c.completa);
        if (c.completa) {
            EXPECT_DOUBLE_EQ(a.variazioneSX(), 0);
        }
    }
}

TEST(OvalizzazioneSerbia, UscireAllaFineRiparteLaFinestra)
{
    const TFINESTRAFORZA w{1800, 2750};
    qint64 t = 0;
    int campione = 1;
    TACQUISIZIONEOVALIZZAZIONE a(w, true, false, t);
    // Three passes fill the first block of three; the window then runs from t = 300.
    tieni(a, t, 3, [](qint64) { return 2000.0; }, campione);
    ASSERT_TRUE(a.inFinestra());
    const qint64 entrata = a.inizioFinestraMs();
    // 3.9 s inside, with a low reading among them.
    tieni(a, t, 38, [](qint64 t) { return t == 2000 ? 1900.0 : 2000.0; }, campione);
    EXPECT_FALSE(a.completa());
    EXPECT_EQ(a.minFrenoSX(), 1900);
    // A block of three far below leaves the band: the window restarts with fresh extremes.
    tieni(a, t, 3, [](qint64) { return 0.0; }, campione);
    EXPECT_FALSE(a.inFinestra());
    EXPECT_GT(a.inizioFinestraMs(), entrata);
    EXPECT_EQ(a.maxFrenoSX(), TACQUISIZIONEOVALIZZAZIONE::kMassimoIniziale);
    EXPECT_EQ(a.minFrenoSX(), TACQUISIZIONEOVALIZZAZIONE::kMinimoIniziale);
    EXPECT_EQ(a.iovasx, -1);
    // Back inside: 4 s more are needed.
    const int fatto = tieni(a, t, 60, [](qint64) { return 2300.0; }, campione);
    ASSERT_GE(fatto, 40);
    EXPECT_TRUE(a.completa());
    EXPECT_DOUBLE_EQ(a.variazioneSX(), 0);
}

TEST(OvalizzazioneSerbia, SpreadDellaCurva)
{
    struct Caso {
        const char* nome;
        std::vector<double> campioni;
        int inizio, fine;
        std::optional<double> mantieni;
        std::optional<int> spread;
    } casi[] = {
        // A window ending at sample 2 is not smoothed: the raw values.
        {"window of two samples", {100, 300}, 1, 2, std::nullopt, 200},
        // Three passes over samples 2..3 of 0, 400, 400, 400: 200, 300 / 100, 200 / 50, 125.
        {"three smoothing passes", {0, 400, 400, 400}, 1, 4, std::nullopt, 350},
        {"a kept value survives", {0, 400, 400, 400}, 1, 4, 400.0, 0},
        {"no positive sample", {0, 0, 0}, 1, 3, std::nullopt, std::nullopt},
        {"window beyond the store", {100}, 2500, 2600, std::nullopt, std::nullopt},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        TLETTUREFRENO l;
        for (std::size_t i = 0; i < c.campioni.size(); ++i)
            l.imposta(1, 1, static_cast<int>(i) + 1, c.campioni[i]);
        EXPECT_EQ(spreadOvalizzazione(l, 1, 1, c.inizio, c.fine, c.mantieni), c.spread);
        // The store itself is never changed.
        EXPECT_EQ(l.valore(1, 1, 2), c.campioni.size() > 1 ? c.campioni[1] : 0);
    }
}

TEST(OvalizzazioneSerbia, Percentuale)
{
    struct Caso {
        std::optional<int> spread;
        double max;
        std::optional<int> percento;
    } casi[] = {
        {200, 4000, 5},           {250, 4000, 6},  // 6.25
        {4000, 4000, 99},         {5000, 4000, 99},
        {std::nullopt, 4000, 99},  // not measured: a fail, never a pass
        {200, 0, std::nullopt},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(percentualeOvalizzazione(c.spread, c.max), c.percento) << c.max;
}

TEST(OvalizzazioneSerbia, TaglioCurveDiBloccaggio)
{
    struct Caso {
        const char* nome;
        double maxpedsx, maxpedDx;
        bool tagliata;
        int indiceSX;
        double maxSX, maxDX;
    } casi[] = {
        {"equal pedal maxima cut nothing", 300, 300, false, 6, 0, 0},
        {"left cut after its pedal passes the right maximum", 300, 250, true, 3, 2000, 2900},
        {"sample 1 above: every left sample cleared", 300, 50, true, 1, 0, 2900},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        TLETTUREFRENO m(1);
        // Left: pedal 100..300 with forces 1000..5000; right: pedal up to 250.
        const double pedSX[] = {100, 200, 260, 280, 300};
        const double pedDX[] = {100, 150, 200, 250};
        for (int i = 0; i < 5; ++i)
            m.aggiungi4wd(1, true, 1000.0 * (i + 1), pedSX[i], 0);
        for (int i = 0; i < 4; ++i)
            m.aggiungi4wd(1, false, 2000.0 + 300 * i, std::min(pedDX[i], c.maxpedDx), 0);
        TFORZEBLOCCAGGIO f;
        EXPECT_EQ(taglioCurvaMaxFreno(m, 1, c.maxpedsx, c.maxpedDx, f), c.tagliata);
        EXPECT_EQ(m.indiceLettureSX(1), c.indiceSX);
        if (c.tagliata) {
            EXPECT_DOUBLE_EQ(f.maxFrenataSX, c.maxSX);
            EXPECT_DOUBLE_EQ(f.maxFrenataDX, c.maxDX);
            EXPECT_EQ(m.indiceLettureDX(1), 5);   // the right pedal never exceeds its own maximum
            EXPECT_EQ(m.valore(1, 1, c.indiceSX), 0);
        }
    }
}

TEST(OvalizzazioneSerbia, EusamaSemplice)
{
    std::vector<int32_t> traccia(1300, 4000);
    traccia[10] = 1500;
    traccia[1250] = 100;   // beyond sample 1199: not read
    traccia[20] = -5;      // not positive: not read
    EXPECT_EQ(caricoMinimoEusama(traccia), 1500);
    EXPECT_EQ(caricoMinimoEusama(std::vector<int32_t>(10, 0)), 100000);
    struct Caso {
        int32_t minimo;
        double statico;
        std::optional<int> valore;
    } casi[] = {{1500, 4000, 38}, {1000, 4000, 25}, {1250, 10000, 12}, {1000, 0, std::nullopt}};
    for (const Caso& c : casi)
        EXPECT_EQ(eusamaSemplice(c.minimo, c.statico), c.valore) << c.minimo << "/" << c.statico;
}

TEST(OvalizzazioneSerbia, GraficoSospensioneDiUnaRuota)
{
    struct Caso {
        const char* nome;
        std::vector<int32_t> in, atteso;
    };
    const Caso casi[] = {
        {"three passes, each on the samples already smoothed", {4, 8, 0, 8, 4}, {4, 8, 6, 5, 4}},
        {"means truncated toward zero", {0, 0, 0, -3, 0}, {0, 0, 0, 0, 0}},
        {"too short to smooth", {5, 1, 9}, {5, 1, 9}},
        {"empty", {}, {}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(tracciaSospensioneSerbia(c.in), c.atteso);
    }
    // Samples 0, 1 and from 399 on keep their values.
    std::vector<int32_t> lunga(450, 100);
    lunga[0] = 7;
    lunga[1] = 9;
    lunga[400] = 3;
    const std::vector<int32_t> r = tracciaSospensioneSerbia(lunga);
    EXPECT_EQ(r[0], 7);
    EXPECT_EQ(r[1], 9);
    EXPECT_EQ(r[400], 3);
    EXPECT_EQ(r[399], 100);
}
