// The analyses of plate runs on recorded-run fixtures: the brake-peak analysis of a
// four-plate curve, the multi-plate truck analysis, and the plate library's wrappers.
#include "instruments/analisipiastre.h"
#include "instruments/statovuvived.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A resampled run of `n` rows 5 ms apart: every plate loaded with `peso` from row 10.
std::unique_ptr<Tdatafrenata> corsa(int n, int peso = 4000)
{
    auto c = std::make_unique<Tdatafrenata>();
    for (int f = 1; f <= n; ++f) {
        auto& r = (*c)[static_cast<std::size_t>(f)];
        r.t = static_cast<uint32_t>(5 * f);
        if (f >= 10)
            r.p.fill(peso);
    }
    return c;
}

// A triangular brake bump on plate `piastra` (1..4): from row `da`, `salita` rows up to
// `picco`, then as many down.
void gobba(Tdatafrenata& c, int piastra, int da, int picco, int salita = 50, int pesoAlPicco = 0)
{
    for (int k = 0; k <= 2 * salita; ++k) {
        const int v = picco * (salita - std::abs(k - salita)) / salita;
        auto& r = c[static_cast<std::size_t>(da + k)];
        r.a[static_cast<std::size_t>(piastra - 1)] = v;
        if (k == salita && pesoAlPicco)
            r.p[static_cast<std::size_t>(piastra - 1)] = pesoAlPicco;
    }
}

struct Analisi {
    trisultatifrenata r;
    TrisultatiAnalisiFrenata condivisi;
    int fa = 0, fa2 = 0;
};

Analisi analizza(Tdatafrenata& c, int n, ParametriPicco par = {})
{
    if (par.categoria.isEmpty())
        par.categoria = QStringLiteral("AUTO");
    if (par.veicolo.LIMITE1 == 0)
        par.veicolo.LIMITE1 = 500;
    Analisi a;
    auto prova = std::make_unique<Tdatafrenata>();
    RilevaPiccoFrenata(c, *prova, n, par, a.r, a.condivisi, a.fa, a.fa2);
    return a;
}

} // namespace

TEST(AnalisiPicco, ImbalancePercentagesRoundUpFromSixTenths)
{
    EXPECT_EQ(arrotondaDissimmetria(20.5), 20);
    EXPECT_EQ(arrotondaDissimmetria(20.6), 21);
    EXPECT_EQ(arrotondaDissimmetria(20.0), 20);
    EXPECT_EQ(arrotondaDissimmetria(0.0), 0);
}

TEST(AnalisiPicco, FrontPeaksGiveForcesEfficienciesAndImbalances)
{
    struct Case {
        int f1, f2, diss;
    };
    const Case cases[] = {{1000, 800, 20}, {1000, 795, 20}, {1000, 794, 21}, {800, 800, 0}};
    for (const auto& k : cases) {
        auto c = corsa(400);
        gobba(*c, 1, 100, k.f1);
        gobba(*c, 2, 100, k.f2);
        const auto a = analizza(*c, 400);
        EXPECT_EQ(a.r.ForzaMax[0], k.f1);
        EXPECT_EQ(a.r.ForzaMax[1], k.f2);
        EXPECT_EQ(a.r.DissAntPicco, k.diss) << k.f1 << "/" << k.f2;
        EXPECT_EQ(a.r.Eff[0], static_cast<int>(std::nearbyint(k.f1 / 40.0)));
        EXPECT_EQ(a.r.pesoSt[0], 4000);
        EXPECT_EQ(a.r.DissAnt, 0);   // without the double-axle request
        EXPECT_EQ(a.condivisi.dissimmetriaAnt, static_cast<float>(k.diss));
        EXPECT_EQ(a.condivisi.forzaFreno[1], k.f2);
    }
}

TEST(AnalisiPicco, TheHigherOfTwoBumpsWinsAndEqualPeaksKeepTheFirst)
{
    auto c = corsa(600);
    gobba(*c, 1, 100, 900, 50, 3000);
    gobba(*c, 1, 300, 1200, 50, 3500);
    auto a = analizza(*c, 600);
    EXPECT_EQ(a.r.ForzaMax[0], 1200);
    EXPECT_EQ(a.r.pesodin[0], 3500);

    c = corsa(600);
    gobba(*c, 1, 100, 1000, 50, 3000);
    gobba(*c, 1, 300, 1000, 50, 3500);
    a = analizza(*c, 600);
    EXPECT_EQ(a.r.ForzaMax[0], 1000);
    EXPECT_EQ(a.r.pesodin[0], 3000);
}

TEST(AnalisiPicco, APedalAtTheLimitDoesNotRaiseThePeak)
{
    auto c = corsa(400);
    gobba(*c, 1, 100, 1000);
    for (int f = 100; f <= 200; ++f)
        (*c)[static_cast<std::size_t>(f)].pdl1 = 500;
    const auto a = analizza(*c, 400);
    EXPECT_EQ(a.r.ForzaMax[0], 0);
    EXPECT_EQ(a.r.Eff[0], 0);
}

TEST(AnalisiPicco, DoubleAxleImbalanceFromTheLargestSimultaneousDifference)
{
    auto c = corsa(400);
    gobba(*c, 1, 100, 1000);
    gobba(*c, 2, 100, 600);
    ParametriPicco par;
    par.ASSEDOPPIO = true;
    const auto a = analizza(*c, 400, par);
    EXPECT_EQ(a.r.DissAntPicco, 40);
    EXPECT_EQ(a.r.DissAnt, 40);
    EXPECT_EQ(a.condivisi.dissimmetriaAntMax, 40.0f);
}

TEST(AnalisiPicco, ACurveShorterThanItsWindowLeavesEveryWheelAtZero)
{
    auto c = corsa(15);
    gobba(*c, 1, 1, 1000, 6);
    const auto a = analizza(*c, 15);
    EXPECT_EQ(a.r, trisultatifrenata{});
}

TEST(AnalisiPicco, TrimmedCurveStartsAfterTheArrivalOnTheFrontPlates)
{
    auto c = corsa(400);
    const int S = 10;   // first row with a front weight above 200
    const auto a = analizza(*c, 400);
    (void)a;
    EXPECT_EQ((*c)[1], CellInfo_PstrFreniKvr{});
    EXPECT_EQ((*c)[2].t, static_cast<uint32_t>(5 * (S + 1) - 5 * S));
    EXPECT_EQ((*c)[2].p[0], 4000);
}

// The speed the plates measure, from the arrival on the rear plates (row 10) to the front
// ones (row 30): 1 m in 100 ms, 36 km/h, for a car and for a motorcycle alike; the
// motorcycle's curve is trimmed from its own start, the first row with a front weight.
TEST(AnalisiPicco, PlateSpeedForEveryCategoryAndTheMotorcycleStart)
{
    for (const char* categoria : {"AUTO", "MOTO"}) {
        SCOPED_TRACE(categoria);
        auto c = corsa(400);
        for (int f = 10; f < 30; ++f)
            (*c)[static_cast<std::size_t>(f)].p[0] = (*c)[static_cast<std::size_t>(f)].p[1] = 0;
        ParametriPicco par;
        par.categoria = QString::fromLatin1(categoria);
        par.lunghezzaVuvived = 1.0;
        par.USAVELOCITAPIASTRE = true;
        const auto a = analizza(*c, 400, par);
        EXPECT_NEAR(a.r.VELPIASTRE, 36.0, 1e-9);
        EXPECT_NEAR(a.condivisi.velocita, 36.0f, 1e-4);
        EXPECT_EQ((*c)[2].t, 5u);
        EXPECT_EQ((*c)[2].p[0], 4000);
    }
}

namespace {

// One axle passing every plate: weight `peso` from row 10 to 200, and a brake bump on the
// given plates.
std::unique_ptr<tMultiPiattaforme> camion(int peso, int frenoSX, int frenoDX)
{
    auto m = std::make_unique<tMultiPiattaforme>();
    for (int i = 1; i <= 10; ++i) {
        auto& pl = (*m)[i];
        for (int k = 1; k <= kRighePiattaforma; ++k) {
            pl.DatiFrenata[static_cast<std::size_t>(k)][5] = 8 * k;
            if (k >= 10 && k <= 200)
                pl.DatiFrenata[static_cast<std::size_t>(k)][3] = peso;
        }
    }
    for (int k = 60; k <= 140; ++k) {
        const int forma = 40 - std::abs(k - 100);
        (*m)[1].DatiFrenata[static_cast<std::size_t>(k)][4] = frenoSX * forma / 40;
        (*m)[2].DatiFrenata[static_cast<std::size_t>(k)][4] = frenoDX * forma / 40;
    }
    return m;
}

} // namespace

TEST(AnalisiAutocarro, BrakeImbalanceAndEfficiencyOfAnAxle)
{
    auto m = camion(40000, 1000, 800);
    auto R = std::make_unique<TRISULTATIASSETOTALE>();
    ASSERT_TRUE(ElaborazioneCurvaAutocarro(*m, false, *R, 0, 1));
    const auto& e = (*R)[1];
    EXPECT_EQ(e.FRENOSX, 1000);
    EXPECT_EQ(e.FRENODX, 800);
    EXPECT_EQ(e.FRENODISS, 20);
    EXPECT_EQ(e.PESODINSX, 40000);
    EXPECT_EQ(e.EFFSX, 2);   // 2.5 to the even neighbour
    EXPECT_EQ(e.VUVIVEDPICCOFRENOSX, 1);
    EXPECT_EQ(e.IPICCOFRENOSX, 100);
    // Valid only when plate 1 beats a force of 500 or more stored before it (heavy vehicles).
    EXPECT_FALSE(e.FRENATAVALIDA);
    // The curve: left brake in column 1, right in column 2, at the plate's rows.
    EXPECT_EQ(e.datifrenata[100][1], 1000);
    EXPECT_EQ(e.datifrenata[100][2], 800);

    m = camion(40000, 0, 0);
    ASSERT_TRUE(ElaborazioneCurvaAutocarro(*m, false, *R, 0, 1));
    EXPECT_EQ((*R)[1].FRENODISS, 100);
    EXPECT_EQ(percentualeDissimmetria(900, 900), 0);
}

TEST(AnalisiAutocarro, LightVehiclesAreSeenFromAHundredNewton)
{
    auto m = camion(300, 200, 200);
    auto R = std::make_unique<TRISULTATIASSETOTALE>();
    ASSERT_TRUE(ElaborazioneCurvaAutocarro(*m, true, *R, 0, 1));
    EXPECT_EQ((*R)[1].FRENOSX, 200);
    ASSERT_TRUE(ElaborazioneCurvaAutocarro(*m, false, *R, 0, 1));
    EXPECT_EQ((*R)[1].FRENOSX, 0);
}

// Above ten axles nothing is touched; with none, the entries are cleared and no axle is
// analysed, so an earlier run's forces do not stay as this run's.
TEST(AnalisiAutocarro, AnAxleCountOutsideOneToTenAnalysesNothing)
{
    auto m = camion(40000, 1000, 800);
    auto R = std::make_unique<TRISULTATIASSETOTALE>();
    for (int e = 1; e <= 10; ++e) {
        (*R)[e].FRENOSX = 4242;
        (*R)[e].EFFSX = 42;
    }
    const TRISULTATIASSETOTALE prima = *R;
    EXPECT_FALSE(ElaborazioneCurvaAutocarro(*m, false, *R, 0, 12));
    EXPECT_TRUE(*R == prima);
    EXPECT_FALSE(ElaborazioneCurvaAutocarro(*m, false, *R, 0, 0));
    for (int e = 1; e <= 10; ++e) {
        EXPECT_EQ((*R)[e].FRENOSX, 0) << e;
        EXPECT_EQ((*R)[e].EFFSX, 42) << e;   // not a field the analysis clears
    }
}

// ---- the plate library's wrappers ----

namespace {

int g_stop = 0;
CellInfo g_campione{};

} // namespace

TEST(StatoVuvived, StopOnlyWithAnEngineAndSamplesWidenedFieldByField)
{
    EsportazioniVuvived e;
    e.stop = [](VuvivedDll*) { ++g_stop; };
    e.readData = [](VuvivedDll*, int, CellInfo* d) { *d = g_campione; };
    StatoVuvived s(e);
    g_stop = 0;
    s.StopDll();
    EXPECT_EQ(g_stop, 0);
    int motore = 0;
    s.handleVuvived = reinterpret_cast<VuvivedDll*>(&motore);
    s.StopDll();
    EXPECT_EQ(g_stop, 1);
    // Deleting goes through the library, which clears the handle; without an engine it is
    // not called.
    e.elimina = [](VuvivedDll** h) { ++g_stop; *h = nullptr; };
    StatoVuvived conElimina(e);
    conElimina.DeleteDll();
    EXPECT_EQ(g_stop, 1);
    conElimina.handleVuvived = reinterpret_cast<VuvivedDll*>(&motore);
    conElimina.DeleteDll();
    EXPECT_EQ(g_stop, 2);
    EXPECT_EQ(conElimina.handleVuvived, nullptr);

    g_campione = CellInfo{{-5, 2, 3, -32768}, {32767, -1, 7, 8}, -300, 12, 4000000000u};
    CellInfo_PstrFreniKvr c;
    s.ReadDataDll(0, c);
    EXPECT_EQ(c.p[0], -5);
    EXPECT_EQ(c.p[3], -32768);
    EXPECT_EQ(c.a[0], 32767);
    EXPECT_EQ(c.a[1], -1);
    EXPECT_EQ(c.pdl1, -300);
    EXPECT_EQ(c.t, 4000000000u);

    // Without the library's exports the calls give nothing and leave no garbage.
    StatoVuvived vuoto;
    vuoto.StopDll();
    EXPECT_EQ(vuoto.GetNDataDll(), 0);
    CellInfo_PstrFreniKvr z;
    z.p[0] = 99;
    vuoto.ReadDataDll(3, z);
    EXPECT_EQ(z, CellInfo_PstrFreniKvr{});
    EXPECT_EQ(vuoto.ImpostazioniFrenata.nLetturemin, 200);
    EXPECT_EQ(vuoto.ImpostazioniFrenata.lunghezzaVuvived, 0.0f);
}

TEST(StatoVuvived, AnalysisResultsMoveAsTheWordTableSays)
{
    EsportazioniVuvived e;
    // The library's analysis: every output word k (4..47) holds k, as integer or single.
    e.analisi = [](VuvivedDll*, AnalisiFrenataRec* r, int* out) {
        auto* w = reinterpret_cast<int32_t*>(r);
        for (int k = 4; k < 48; ++k)
            w[k] = k;
        const int singoli[] = {4, 18, 19, 20, 21, 22, 23, 24};
        for (const int k : singoli) {
            const float f = static_cast<float>(k);
            std::memcpy(&w[k], &f, sizeof f);
        }
        *out = 1;
        return 1;
    };
    StatoVuvived s(e);
    s.risultatiAnalisiFrenata.riservati = {11, 12, 13, 14};
    s.risultatiAnalisiFrenata.dissimmetriaAntMax = 25.5f;
    s.risultatiAnalisiFrenata.dissimmetriaPostMax = 26.5f;
    s.AnalisiFrenataDll(0, 1, 0, 2);
    const auto& d = s.datiAnalisiFrenata;
    EXPECT_EQ(d.metodo, 1);
    EXPECT_EQ(d.nAsse, 2);
    const auto& r = s.risultatiAnalisiFrenata;
    EXPECT_EQ(s.esitoVuvived, 1);
    EXPECT_EQ(r.velocita, 4.0f);
    EXPECT_EQ(r.ruoteValide, 5);
    EXPECT_EQ(r.forzaFreno[0], 6);
    EXPECT_EQ(r.pesoDinamico[3], 17);
    EXPECT_EQ(r.efficienza[0], 19.0f);   // wheel efficiencies, words 19-22 to 18-21
    EXPECT_EQ(r.efficienza[3], 22.0f);
    EXPECT_EQ(r.efficienzaTotale, 18.0f);  // word 18 to 22
    EXPECT_EQ(r.dissimmetriaAnt, 23.0f);
    EXPECT_EQ(r.dissimmetriaPost, 24.0f);
    // Per wheel start, peak, end: words 25, 26, 27 for wheel 1.
    EXPECT_EQ(r.indiceInizio[0], 25);
    EXPECT_EQ(r.indicePicco[0], 26);
    EXPECT_EQ(r.indiceFine[0], 27);
    EXPECT_EQ(r.indiceFine[3], 36);
    EXPECT_EQ(r.errore[0], 37);
    EXPECT_EQ(r.errore[10], 47);
    EXPECT_EQ(r.riservati, (std::array<int32_t, 4>{11, 12, 13, 14}));
    EXPECT_EQ(r.dissimmetriaAntMax, 25.5f);
    EXPECT_EQ(r.dissimmetriaPostMax, 26.5f);
}

namespace {

// A convoy of `assi` axles rolling over all ten plates at the same time: on every plate
// each axle ramps up to 40000 N, stays 60 rows and leaves, 20 rows before the next one.
// Axle j brakes on plate i with 1000 j + 100 (10 - i), so every axle brakes hardest on
// the lowest pair that counts it.
std::unique_ptr<tMultiPiattaforme> convoglio(int assi)
{
    static constexpr int kRampa[] = {1000, 2000, 4000, 8000, 16000, 32000, 40000};
    auto m = std::make_unique<tMultiPiattaforme>();
    for (int i = 1; i <= 10; ++i) {
        auto& pl = (*m)[i];
        for (int k = 1; k <= kRighePiattaforma; ++k)
            pl.DatiFrenata[static_cast<std::size_t>(k)][5] = 8 * k;
        for (int j = 1; j <= assi; ++j) {
            const int s = 10 + (j - 1) * 90;
            for (int r = 0; r < 67; ++r) {
                auto& row = pl.DatiFrenata[static_cast<std::size_t>(s + r)];
                row[3] = r < 7 ? kRampa[r] : 40000;
                const int forma = std::max(0, 20 - std::abs(r - 37));
                row[4] = (1000 * j + 100 * (10 - i)) * forma / 20;
            }
        }
    }
    return m;
}

} // namespace

// Pair P sees at most P axles of the vehicle, so each axle's force comes from the lowest
// pair that counts it; the tractor's leading axles are passed over and the first axle
// after them becomes entry 1.
TEST(AnalisiAutocarro, EachPairCountsItsAxlesAfterTheTractor)
{
    struct Caso {
        const char* nome;
        int assiSullePiastre;
        quint8 motrice, assi;
        std::vector<std::pair<int, int>> attese;   // per entry: brake force, plate of the peak
    };
    const Caso casi[] = {
        {"five axles, no tractor", 5, 0, 5, {{1900, 1}, {2700, 3}, {3500, 5}, {4300, 7}, {5100, 9}}},
        {"two tractor axles skipped", 3, 2, 1, {{3900, 1}}},
        {"tractor axles skipped, two analysed", 4, 2, 2, {{3900, 1}, {4700, 3}}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        auto m = convoglio(c.assiSullePiastre);
        auto R = std::make_unique<TRISULTATIASSETOTALE>();
        ASSERT_TRUE(ElaborazioneCurvaAutocarro(*m, false, *R, c.motrice, c.assi));
        for (std::size_t a = 0; a < c.attese.size(); ++a) {
            SCOPED_TRACE(a + 1);
            const auto& e = (*R)[static_cast<int>(a) + 1];
            EXPECT_EQ(e.FRENOSX, c.attese[a].first);
            EXPECT_EQ(e.VUVIVEDPICCOFRENOSX, c.attese[a].second);
            EXPECT_EQ(e.FRENODX, c.attese[a].first - 100);   // the right plate of the pair
            EXPECT_EQ(e.VUVIVEDPICCOFRENODX, c.attese[a].second + 1);
            EXPECT_EQ(e.PESODINSX, 40000);
        }
        EXPECT_EQ((*R)[static_cast<int>(c.attese.size()) + 1].FRENOSX, 0);
    }
}
