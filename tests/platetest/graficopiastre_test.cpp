// The curves of the plate test's runs: the rows each path writes, the side-by-side merge,
// the display copy, the channels shown and the time scale.
#include "platetest/graficopiastre.h"

#include "platetest/pianopiastre.h"
#include "stato/programma.h"
#include "instruments/risultatiasse.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every sample from index 1 up gets the same readings, so a curve built from them is flat and can
// be checked in any column. The eight cells differ, so a value names its cell: base 1000 gives p =
// 1000, 1010, 1020, 1030 and a = 1100, 1110, 1120, 1130. Sample 0 is left as constructed, since
// the recorded samples are counted from 1.
std::unique_ptr<Tdatafrenata> campioni(int base)
{
    auto d = std::make_unique<Tdatafrenata>();
    for (std::size_t c = 1; c < d->size(); ++c) {
        CellInfo_PstrFreniKvr& s = (*d)[c];
        for (std::size_t i = 0; i < 4; ++i) {
            s.p[i] = base + 10 * static_cast<int32_t>(i);
            s.a[i] = base + 100 + 10 * static_cast<int32_t>(i);
        }
        s.pdl1 = 3;
        s.pdl2 = 4;
    }
    return d;
}

} // namespace

// The cells do not go to the rows in index order: p[0] and p[1] land in rows 2 and 3, a[0] to a[3]
// in rows 4 to 7, and p[2] and p[3] in rows 8 and 9.
TEST(GraficoPiastre, PeakPathWritesTheStandardRowsAndFourHundredColumns)
{
    TPROGRAMMA p;
    TPIANOPIASTRE piano;
    // The run counter starts at 1 and the blocks at 0, so run 3 fills d[2] and the list must grow
    // to three blocks.
    piano.PROVATOTINCORSO = 3;
    TDATIGRAFICIASSE d;
    graficoPicco(d, *campioni(1000), piano, p);
    ASSERT_EQ(d.size(), 3u);
    const TGRAFICOPIASTRE& g = d[2];
    EXPECT_EQ(g.valori[0][1], 15) << "pedal forces times 5";
    EXPECT_EQ(g.valori[2][400], 1000);
    EXPECT_EQ(g.valori[3][1], 1010);
    EXPECT_EQ(g.valori[4][1], 1100);
    EXPECT_EQ(g.valori[7][1], 1130);
    EXPECT_EQ(g.valori[8][1], 1020);
    EXPECT_EQ(g.valori[9][1], 1030);
    EXPECT_EQ(g.valori[2][401], 0);
    // Columns are 5 ms apart: 399 * 5 = 1995. The time row ends at column 399 although the values
    // go on to column 400.
    EXPECT_EQ(g.tempo[399], 1995);
    EXPECT_EQ(g.tempo[400], 0);
}

// Two runs of one entry share d[0]: the second may write its own side's rows but must keep those
// of the first. Base 1000 marks values of run 1 and base 2000 those of run 2.
TEST(GraficoPiastre, SideBySideRunsShareTheEntryBlock)
{
    struct Caso {
        QString impianto;
        int destroAtteso;   // row 3 after the second run
    };
    for (const Caso& caso : {Caso{"AUTO", 2010}, Caso{"MOTO", 2000}}) {
        TPROGRAMMA p;
        p.LATOPERLATO = true;
        p.TIPOIMPIANTO = caso.impianto;
        TPIANOPIASTRE piano;
        // Two runs in entry 1 make the second call a merge; PROVAPERASSE then says which of the
        // two is being drawn.
        piano.passo(1).NUMPROVE = 2;
        TDATIGRAFICIASSE d;
        graficoPicco(d, *campioni(1000), piano, p);
        piano.PROVAPERASSE = 2;
        piano.PROVATOTINCORSO = 2;
        graficoPicco(d, *campioni(2000), piano, p);
        ASSERT_EQ(d.size(), 2u);
        const TGRAFICOPIASTRE& g = d[0];
        EXPECT_EQ(g.valori[2][5], 1000) << caso.impianto.toStdString() << ": left rows of run 1 kept";
        EXPECT_EQ(g.valori[8][5], 1020);
        // Row 3 comes from the second run's p[1] for AUTO (2000 + 10) but from its p[0] for MOTO
        // (2000), so the plant type chooses the source cell.
        EXPECT_EQ(g.valori[3][5], caso.destroAtteso) << caso.impianto.toStdString();
        EXPECT_EQ(d[1].tempo[399], 1995) << "the time row of run 2 goes to block 2";
        // The second block gets the time but no right-hand curve, because that curve was merged
        // into d[0].
        EXPECT_EQ(d[1].valori[3][5], 0);
    }
}

TEST(GraficoPiastre, LibraryAndTruckPathsLeaveThePedalRowsEmpty)
{
    TDATIGRAFICIASSE d;
    // This path takes a plain array counted from 0, unlike the samples of campioni: registrati[0]
    // is drawn in column 1. The 500 entries are more than the 400 columns, to exercise the cut.
    std::vector<CellInfo_PstrFreniKvr> registrati(500);
    registrati[0].pdl1 = 50;
    registrati[0].a[2] = 77;
    graficoLibreria(d, registrati.data(), 500, 1);
    EXPECT_EQ(d[0].valori[0][1], 0);
    // a[2] goes to row 4 + 2 = 6, the same row as on the peak path.
    EXPECT_EQ(d[0].valori[6][1], 77);
    EXPECT_EQ(d[0].tempo[399], 1995) << "at most 400 samples";
    EXPECT_EQ(d[0].tempo[400], 0);
    graficoAutocarro(d, *campioni(1000), 20000, 11);
    // Run number 11 must be refused before the list grows, so the size stays at the one block made
    // by the library path.
    EXPECT_EQ(d.size(), 1u) << "no block past 10";
    graficoAutocarro(d, *campioni(1000), 2, 2);
    // Column 2 of row 5 holds a[1] = 1000 + 100 + 10. Row 6 would hold a[2] = 1120 if that cell
    // were drawn.
    EXPECT_EQ(d[1].valori[5][2], 1110);
    EXPECT_EQ(d[1].valori[6][2], 0) << "rear cells are not drawn";
    EXPECT_EQ(d[1].tempo[1], 5);
}

// A lone spike of 800 shows the smoothing clearly: its column must drop below 800 but stay above
// 0, while the source block keeps the full value. The time row has to come through unsmoothed, or
// the curves would shift against the axis.
TEST(GraficoPiastre, TheDisplayCopySmoothsAndLeavesTheStoreAlone)
{
    auto g = std::make_unique<TGRAFICOPIASTRE>();
    g->valori[4][10] = 800;
    for (std::size_t k = 0; k <= 399; ++k)
        g->tempo[k] = static_cast<int32_t>(5 * k);
    const auto c = std::make_unique<TGRAFICOPIASTRE>(copiaSmorzata(*g));
    EXPECT_EQ(g->valori[4][10], 800);
    EXPECT_LT(c->valori[4][10], 800);
    EXPECT_GT(c->valori[4][10], 0);
    EXPECT_EQ(c->tempo[2], 10);
    EXPECT_EQ(c->tempo[398], 1990);
    EXPECT_EQ(c->valori[4][1], 0) << "column 1 is never changed";
}

// The scale is the last time times 100 over the width less 30 pixels: 2400 * 100 / (270 - 30) =
// 1000. The row is filled up to column 300 and is zero after it, so the last time has to be found
// among trailing zeros.
TEST(GraficoPiastre, TimeScaleNeverDividesByZero)
{
    auto g = std::make_unique<TGRAFICOPIASTRE>();
    for (std::size_t k = 0; k <= 300; ++k)
        g->tempo[k] = static_cast<int32_t>(8 * k);
    // The last time, 2400 ms, on the right edge of a graph 270 pixels wide: 240 pixels right
    // of its axis.
    EXPECT_EQ(scalaTempo(g->tempo, 270), 1000);
    // The inverse, as used to place a point: time * 100 / scale gives the pixels right of the
    // axis.
    EXPECT_EQ(2400 * 100 / scalaTempo(g->tempo, 270), 240);
    // A width of 30 leaves 30 - 30 = 0 pixels to divide by, and a width of 0 leaves a negative
    // number; both must give 2400 instead.
    EXPECT_EQ(scalaTempo(g->tempo, 30), 2400);
    EXPECT_EQ(scalaTempo(g->tempo, 0), 2400);
    // A row without times gives a scale of 0, so code that divides by the result has to test it
    // first.
    EXPECT_EQ(scalaTempo(std::array<int32_t, 5001>{}, 270), 0);
}

// From channel 2 to 9 the even ones belong to the left side and the odd ones to the right. The
// right side is shown from a FRENODX of 100 upward; at 99 the left is shown, although no left
// force is set here.
TEST(GraficoPiastre, ATwoWheelerShowsTheSideThatBraked)
{
    TPROGRAMMA p;
    p.VEICOLOINESAME.NRUOTE = 2;
    TRISULTATIASSETOTALE r;
    r[1].FRENODX = 100;
    TVISIBILITACANALI v = visibilitaCanali(1, p, r, visibilitaIniziale());
    for (int c : {2, 4, 6, 8})
        EXPECT_FALSE(v[static_cast<std::size_t>(c)]) << c;
    for (int c : {0, 1, 3, 5, 7, 9})
        EXPECT_TRUE(v[static_cast<std::size_t>(c)]) << c;
    r[1].FRENODX = 99;
    v = visibilitaCanali(1, p, r, visibilitaIniziale());
    EXPECT_TRUE(v[2]);
    EXPECT_FALSE(v[3]);
    // With four wheels both sides are shown, whatever the braking force, and channel 10 stays
    // hidden as in the starting set.
    p.VEICOLOINESAME.NRUOTE = 4;
    v = visibilitaCanali(1, p, r, visibilitaIniziale());
    EXPECT_TRUE(v[2] && v[3] && v[9]);
    EXPECT_FALSE(v[10]);
}

// The graph display decides channels 0..9 only: the channels beyond (the truck graph's
// command rows, shown by it) stay as they are, whatever the vehicle and the test mode.
TEST(GraficoPiastre, TheChannelsBeyondNineKeepTheirVisibility)
{
    struct Caso {
        const char* nome;
        int ruote;
        bool monoasse;
    };
    const Caso casi[] = {{"four wheels", 4, false}, {"two wheels", 2, false}, {"single axle", 4, true}};
    // Channels 10 to 14 are switched on to differ from the starting set; otherwise a reset to the
    // defaults would go unnoticed.
    TVISIBILITACANALI camion = visibilitaIniziale();
    for (std::size_t c = 1; c <= 14; ++c)
        camion[c] = true;
    for (const Caso& c : casi) {
        TPROGRAMMA p;
        p.VEICOLOINESAME.NRUOTE = c.ruote;
        p.MONOASSE = c.monoasse;
        TRISULTATIASSETOTALE r;
        for (int n : {1, 2}) {
            const TVISIBILITACANALI v = visibilitaCanali(n, p, r, camion);
            for (std::size_t k = 10; k < v.size(); ++k)
                EXPECT_EQ(v[k], camion[k]) << c.nome << " run " << n << " channel " << k;
            EXPECT_TRUE(v[0] && v[1]) << c.nome;
        }
    }
    // A run's graph starts with the standard rows only.
    const TVISIBILITACANALI iniziale = visibilitaIniziale();
    for (std::size_t k = 0; k < iniziale.size(); ++k)
        EXPECT_EQ(iniziale[k], k <= 9) << k;
}

TEST(GraficoPiastre, MultiPlateTruckGraphOfTheFirstTwoAxles)
{
    // The value names its source: axle 2, cell 4 gives 2400. Axle 3 is filled too, so that its
    // absence from the graph proves something.
    auto R2 = std::make_unique<TRISULTATIASSETOTALE>();
    for (int asse = 1; asse <= 3; ++asse)
        for (std::size_t l = 1; l <= 2600; ++l)
            for (std::size_t k = 1; k <= 4; ++k)
                (*R2)[asse].datifrenata[l][k] = 1000 * asse + 100 * static_cast<int32_t>(k);
    TDATIGRAFICIASSE d;
    // A leftover in row 14, which the cleaning has to reach as well as the plate rows.
    bloccoGrafico(d, 2)->valori[14][5] = 77;
    pulisciMultipiastre(d, 2);
    EXPECT_EQ(d[1].valori[14][5], 0);
    d[1].valori[1][1601] = 999;   // read by the smoothing, never written
    graficoMultipiastre(d, 2, *R2, tComandi{}, {}, 0);
    const TGRAFICOPIASTRE& g = d[1];
    // Brake left, weight left, brake right, weight right of axles 1 and 2.
    const std::array<int32_t, 9> attesi{0, 1100, 1400, 1200, 1300, 2100, 2400, 2200, 2300};
    for (std::size_t r = 1; r <= 8; ++r) {
        EXPECT_EQ(g.valori[r][1], attesi[r]) << r;
        EXPECT_EQ(g.valori[r][800], attesi[r]) << r << ": a flat curve stays flat";
    }
    EXPECT_EQ(g.valori[0][800], 0);
    EXPECT_EQ(g.valori[9][800], 0) << "a third axle is not drawn";
    // Column 1600 reads column 1601 in each pass, left to right in place.
    EXPECT_EQ(g.valori[1][1600], 1030);
    EXPECT_EQ(g.valori[1][1598], 1087);
    EXPECT_EQ(g.valori[5][1600], 656);
    EXPECT_EQ(g.tempo[1], 8);
    // Columns are 8 ms apart here, 1199 * 8 = 9592, and the time row stops before the curves do.
    EXPECT_EQ(g.tempo[1199], 9592);
    EXPECT_EQ(g.tempo[1200], 0);
    const auto t = didascalieMultipiastre();
    EXPECT_EQ(t[1], "Freno SX 1");
    EXPECT_EQ(t[6], "Peso SX 2");
    EXPECT_EQ(t[13], "Pressione 2");
    // The captions are indexed by row, so the two rows that hold no curve have empty ones.
    EXPECT_TRUE(t[9].isEmpty() && t[10].isEmpty());
}

// The command rows 11..14 of the truck graph: each channel shifted by its recording start
// against the entry plates', in 8 ms columns; the pedal force times 100; samples shifted
// outside columns 1..1499 dropped.
TEST(GraficoPiastre, MultiPlateCommandRowsLineUpWithThePlates)
{
    // Sample l of channel k is 10 * k + l, so neighbouring samples differ and a shift by a single
    // column shows up.
    auto R2 = std::make_unique<TRISULTATIASSETOTALE>();
    auto comandi = std::make_unique<tComandi>();
    for (int k = 1; k <= 4; ++k)
        for (std::size_t l = 1; l <= 1199; ++l)
            (*comandi)[k].Dati[l] = 10 * k + static_cast<int32_t>(l);
    struct Caso {
        int k;
        int ritardo;       // the channel's delay; the entry plates start at 400 ms
        int colonna;       // column of sample l = 1
        bool ultimoPerso;  // sample 1199 falls beyond column 1499
    };
    // (2808 - 400) / 8 = 301; (0 - 400) / 8 = -50; (405 - 400) / 8 = 0 (toward zero).
    const std::array<Caso, 4> casi{{{1, 480, 11, false}, {2, 2808, 302, true}, {3, 0, -49, false}, {4, 405, 1, false}}};
    TDATIGRAFICIASSE d;
    pulisciMultipiastre(d, 1);
    // The delays are listed in channel order, 1 to 4, and the last argument is the entry plates'
    // start that is subtracted from each.
    graficoMultipiastre(d, 1, *R2, *comandi, {480, 2808, 0, 405}, 400);
    const TGRAFICOPIASTRE& g = d[0];
    for (const Caso& c : casi) {
        const auto& riga = g.valori[static_cast<std::size_t>(10 + c.k)];
        const int fattore = c.k == 1 ? 100 : 1;
        // Sample l lands in column colonna + l - 1.
        for (int l : {1, 50, 51, 1198, 1199}) {
            const int colonna = c.colonna + l - 1;
            if (colonna >= 1 && colonna <= 1499) {
                EXPECT_EQ(riga[static_cast<std::size_t>(colonna)], (10 * c.k + l) * fattore) << c.k << " " << l;
            }
        }
        EXPECT_EQ(riga[1499] == (10 * c.k + 1199) * fattore, !c.ultimoPerso && c.colonna + 1198 == 1499) << c.k;
    }
    EXPECT_EQ(g.valori[12][301], 0) << "before the channel's start";
    EXPECT_EQ(g.valori[12][1499], 20 + 1198) << "its last sample but one";
    EXPECT_EQ(g.valori[13][1], 10 * 3 + 51) << "the first 50 samples of an early channel are lost";
    EXPECT_EQ(g.valori[11][10], 0);
    // (480 - 400) / 8 = 10 columns of shift put sample 1 in column 11, with the value (10 + 1) *
    // 100.
    EXPECT_EQ(g.valori[11][11], 1100);
}

TEST(GraficoPiastre, RawMultiPlateDisplayTakesNineChannels)
{
    TDATIGRAFICIASSE d;
    // The reader is called with channel and sample, and its result carries both: 71200 is channel
    // 7, sample 1200. A swapped argument or a wrong channel order would therefore show.
    graficoGrezzoMultipiastre(d, [](int canale, int campione) { return canale * 10000 + campione; });
    ASSERT_EQ(d.size(), 1u);
    // Rows 0 to 8 take three groups of three channels, skipping 4 to 6 and 10 to 12.
    const std::array<int, 9> canali{1, 2, 3, 7, 8, 9, 13, 14, 15};
    for (std::size_t r = 0; r < canali.size(); ++r)
        EXPECT_EQ(d[0].valori[r][1200], canali[r] * 10000 + 1200) << r;
    EXPECT_EQ(d[0].valori[9][1], 0);
    EXPECT_EQ(d[0].valori[1][1201], 0);
    // The columns are 5 ms apart on this path: 1199 * 5 = 5995.
    EXPECT_EQ(d[0].tempo[1199], 5995);
}
