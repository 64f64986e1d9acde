// The UK plan and curve vectors, the UK imbalance and the rates of force change over a
// recorded curve.

#include "rollertest/calcoliuk.h"
#include "rollertest/pianouk.h"

#include "stato/programma.h"

#include <gtest/gtest.h>

namespace {

struct CasoPiano {
    const char* frenostaz;
    int assi;
    std::vector<int> vettori;
    bool quattro = false;   // four-wheel drive: the base plan, order and texts
};

class PianoUK : public ::testing::TestWithParam<CasoPiano> {};

TEST_P(PianoUK, VettoriDelleVociNellOrdine)
{
    const CasoPiano& c = GetParam();
    auto programma = std::make_unique<TPROGRAMMA>();
    programma->STAZIONAMENTO = true;
    VEICOLO& v = programma->VEICOLOINESAME;
    v.NRUOTE = 4;
    v.NUMASSI = c.assi;
    v.FRENOSTAZ = QString::fromLatin1(c.frenostaz);
    v.FRENOSERVIZIO = QStringLiteral("PEDALE");
    v.VEICOLO4WD = c.quattro;
    auto piano = std::make_unique<TPIANOPROVE>();
    TASSIPIANOUK assi{};
    ASSERT_TRUE(SettaggioTESTI_UK(*piano, assi, *programma).valido);
    std::vector<int> vettori;
    for (int n = 1; n <= piano->numeroPassi; ++n)
        vettori.push_back(indiceVettore_UK(assi[static_cast<std::size_t>(n)], piano->passoStazionamento(n)));
    EXPECT_EQ(vettori, c.vettori);
    if (!c.quattro) {
        EXPECT_EQ(piano->TOTPROVEDAFARE, static_cast<int>(c.vettori.size()));
        return;
    }
    // Four-wheel drive: each entry and its two runs as the base plan makes them.
    auto base = std::make_unique<TPIANOPROVE>();
    ASSERT_TRUE(SettaggioTESTI(*base, *programma, false).valido);
    ASSERT_EQ(piano->numeroPassi, base->numeroPassi);
    EXPECT_EQ(piano->TOTPROVEDAFARE, base->TOTPROVEDAFARE);
    for (int n = 1; n <= piano->numeroPassi; ++n) {
        EXPECT_EQ(piano->passoStazionamento(n), base->passoStazionamento(n)) << n;
        ASSERT_EQ(piano->passo(n).NUMPROVE, 2) << n;
        for (int k = 1; k <= 2; ++k) {
            EXPECT_EQ(piano->prova(n, k).TESTO1, base->prova(n, k).TESTO1) << n << "/" << k;
            EXPECT_EQ(piano->prova(n, k).TESTO2, base->prova(n, k).TESTO2) << n << "/" << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Piani, PianoUK,
                         ::testing::Values(CasoPiano{"1", 2, {1, 2, 3}}, CasoPiano{"2", 2, {1, 4, 3}},
                                           CasoPiano{"12", 2, {1, 2, 3, 4}}, CasoPiano{"", 2, {1, 3}},
                                           CasoPiano{"1", 1, {1, 2}},
                                           // four-wheel drive, its second axle's parking brake
                                           // after its service brake as in the base plan
                                           CasoPiano{"2", 2, {1, 3, 4}, true},
                                           CasoPiano{"1", 2, {1, 2, 3}, true}));

TEST(PianoUK, TestiDiServizioConLAsseTraSpaziERifiutoDiTreAssi)
{
    auto programma = std::make_unique<TPROGRAMMA>();
    VEICOLO& v = programma->VEICOLOINESAME;
    v.NRUOTE = 4;
    v.NUMASSI = 2;
    auto piano = std::make_unique<TPIANOPROVE>();
    TASSIPIANOUK assi{};
    ASSERT_TRUE(SettaggioTESTI_UK(*piano, assi, *programma).valido);
    EXPECT_EQ(piano->prova(1, 1).TESTO1, QStringLiteral("ESECUZIONE FRENO DI SERVIZIO  1 ASSE"));
    EXPECT_EQ(piano->prova(2, 1).TESTO2, QStringLiteral("PROVA FRENO DI SERVIZIO  2 ASSE ESEGUITA"));
    EXPECT_TRUE(piano->prova(2, 1).ACQUISIZIONETARGA);

    v.NUMASSI = 3;
    const TPIANOPROVE prima = *piano;
    const TESITOPIANO esito = SettaggioTESTI_UK(*piano, assi, *programma);
    EXPECT_FALSE(esito.valido);
    EXPECT_TRUE(esito.messaggio.contains(QStringLiteral("DUE ASSI")));
    EXPECT_EQ(piano->TOTPROVEDAFARE, prima.TOTPROVEDAFARE);
}

TEST(PianoUK, IndiceVettore)
{
    EXPECT_EQ(indiceVettore_UK(1, false), 1);
    EXPECT_EQ(indiceVettore_UK(1, true), 2);
    EXPECT_EQ(indiceVettore_UK(2, false), 3);
    EXPECT_EQ(indiceVettore_UK(2, true), 4);
    EXPECT_EQ(indiceVettore_UK(3, false), 0);
}

TEST(Frenata75UK, SogliaSuiLatiMisurati)
{
    // Lock forces 4000 / 3600: 2700; a force equal to it does not count.
    const double s = soglia75UK(4000, 3600, true, true);
    EXPECT_DOUBLE_EQ(s, 2700);
    EXPECT_FALSE(raggiunto75UK(2700, 2701, s, true, true));
    EXPECT_FALSE(raggiunto75UK(2701, 2700, s, true, true));
    EXPECT_TRUE(raggiunto75UK(2701, 2701, s, true, true));
    // One wheel on the rollers, or one half of a four-wheel-drive axle: its own lock force.
    EXPECT_DOUBLE_EQ(soglia75UK(4000, 0, true, false), 3000);
    EXPECT_TRUE(raggiunto75UK(3001, 0, 3000, true, false));
    EXPECT_DOUBLE_EQ(soglia75UK(0, 3600, false, true), 2700);
    EXPECT_TRUE(raggiunto75UK(0, 2701, 2700, false, true));
    EXPECT_FALSE(raggiunto75UK(5000, 5000, 0, false, false));
}

// A curve of samples (left, right, time).
TLETTUREFRENO curva(const std::vector<std::array<double, 3>>& campioni, int c = 3)
{
    TLETTUREFRENO l;
    l.impostaIndiciLetture(c, 1);
    for (const auto& s : campioni)
        l.aggiungi(c, s[0], s[1], 0, 0, s[2]);
    return l;
}

TEST(DissimmetriaUK, CampioniOltre400N)
{
    struct Caso {
        std::vector<std::array<double, 3>> campioni;
        int atteso;
    };
    const std::vector<Caso> casi = {
        {{{1000, 875, 10}}, 12},
        {{{1000, 874, 10}}, 13},
        {{{400, 100, 10}, {1000, 900, 20}}, 10},   // exactly 400 N takes no part
        {{{300, 100, 10}, {400, 900, 20}}, 0},     // no sample qualifies
        {{}, 0},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(calcoloDissimmetriaUK(curva(c.campioni), 3), c.atteso);
}

TEST(RateUK, AumentoEDiminuzione)
{
    // Below 400 N, then rising 1 N/ms on the left and 0.5 N/ms on the right; the last
    // sample does not count (the last but one closes the span).
    TLETTUREFRENO l = curva({{100, 100, 0}, {500, 450, 100}, {600, 500, 200}, {700, 550, 300}, {9999, 9999, 400}});
    TRATAFORZAUK inc = rateOfIncreaseUK(l, 3);
    ASSERT_TRUE(inc.calcolato);
    EXPECT_DOUBLE_EQ(inc.sx, 1.0);
    EXPECT_DOUBLE_EQ(inc.dx, 0.5);

    // From sample 3 (first after the 75 % point) to the last but one: falling.
    TLETTUREFRENO r = curva({{500, 500, 0}, {800, 800, 100}, {800, 700, 200}, {600, 500, 300}, {400, 400, 400},
                             {0, 0, 500}});
    TRATAFORZAUK dec = rateOfDecreaseUK(r, 3, 3);
    ASSERT_TRUE(dec.calcolato);
    EXPECT_DOUBLE_EQ(dec.sx, -2.0);
    EXPECT_DOUBLE_EQ(dec.dx, -1.5);
}

TEST(RateUK, LaPendenzaValeAncheConIlPenultimoPrimaDelCampioneDiPartenza)
{
    // The first sample with both forces above 400 N is the last recorded one: the slope
    // runs back to the last but one.
    TRATAFORZAUK inc = rateOfIncreaseUK(curva({{100, 100, 0}, {300, 350, 100}, {900, 650, 200}}), 3);
    ASSERT_TRUE(inc.calcolato);
    EXPECT_DOUBLE_EQ(inc.sx, 6.0);
    EXPECT_DOUBLE_EQ(inc.dx, 3.0);

    // The release ends in the cycle after the 75 % point: the 75 % sample (4) is the last
    // recorded, the last but one is sample 3, recorded in the 75 % cycle.
    TRATAFORZAUK dec = rateOfDecreaseUK(curva({{500, 500, 0}, {800, 800, 100}, {1000, 900, 200}, {0, 100, 300}}), 3, 4);
    ASSERT_TRUE(dec.calcolato);
    EXPECT_DOUBLE_EQ(dec.sx, -10.0);
    EXPECT_DOUBLE_EQ(dec.dx, -8.0);
}

TEST(RateUK, NonCalcolateSenzaDueCampioniDistintiNeTempoPositivo)
{
    // No sample above 400 N; fewer than three samples; equal times.
    EXPECT_FALSE(rateOfIncreaseUK(curva({{100, 100, 0}, {300, 300, 10}, {350, 390, 20}}), 3).calcolato);
    EXPECT_FALSE(rateOfIncreaseUK(curva({{500, 500, 0}, {600, 600, 10}}), 3).calcolato);
    EXPECT_FALSE(rateOfIncreaseUK(curva({{500, 500, 10}, {600, 600, 10}, {700, 700, 10}}), 3).calcolato);
    // The 75 % sample not recorded yet, or beyond the curve.
    TLETTUREFRENO l = curva({{500, 500, 0}, {600, 600, 10}, {700, 700, 20}});
    EXPECT_FALSE(rateOfDecreaseUK(l, 3, 4).calcolato);
    EXPECT_FALSE(rateOfDecreaseUK(l, 3, 0).calcolato);
    EXPECT_FALSE(rateOfDecreaseUK(l, 3, 2).calcolato);   // the last but one is the sample itself
}

TEST(RateUK, CurvaPienaNonVaOltre2000Campioni)
{
    TLETTUREFRENO l;
    l.impostaIndiciLetture(1, 1);
    for (int i = 0; i < 2500; ++i)
        l.aggiungi(1, 1000 + i, 900 + i, 0, 0, 10.0 * i);
    EXPECT_EQ(l.indiciLetture(1), CAMPIONIPERSERIE + 1);
    EXPECT_EQ(calcoloDissimmetriaUK(l, 1), 10);
    const TRATAFORZAUK inc = rateOfIncreaseUK(l, 1);
    ASSERT_TRUE(inc.calcolato);
    EXPECT_DOUBLE_EQ(inc.sx, 0.1);
}

} // namespace
