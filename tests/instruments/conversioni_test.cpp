// Load conversions of the controller-board client: counts to kilograms with the weight
// or brake cells, the reverse for thresholds, and the per-channel calibration correction.

#include "instruments/connectscheda.h"

#include "boardfixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

class ConversioniCelle : public ::testing::Test {
protected:
    TconnectScheda c;
    void SetUp() override { celleEsempio(c); }

    // Calibration point k (1..10) of a channel: reference load P, uncorrected reading V.
    void punto(int canale, int k, double P, double V)
    {
        c.taratura[canale][2 * k - 1] = P;
        c.taratura[canale][2 * k] = V;
    }
};

} // namespace

TEST_F(ConversioniCelle, CountsToKilograms)
{
    EXPECT_NEAR(c.conversioneADC_Chili(1, 0, "PESO"), 1.1303, 0.0001);
    EXPECT_DOUBLE_EQ(c.conversioneADC_Chili(1, 0, "PESO"), kKgPesoPerCount);
    EXPECT_EQ(c.conversioneADC_Chili(250, 250, "PESO"), 0);
    // Below the zero the load is negative: nothing is clamped.
    EXPECT_DOUBLE_EQ(c.conversioneADC_Chili(90, 100, "PESO"), -10 * kKgPesoPerCount);

    // Only the exact text "FORZA" selects the brake cells (the multiplier is the caller's).
    const double freno = 5000.0 / 4096.0 * 300.0 / 4320.0;
    EXPECT_DOUBLE_EQ(c.conversioneADC_Chili(1, 0, "FORZA"), freno);
    for (const char* tipo : {"PESO", "", "forza", "F", "FORZA "})
        EXPECT_DOUBLE_EQ(c.conversioneADC_Chili(1, 0, tipo), kKgPesoPerCount) << tipo;
}

TEST_F(ConversioniCelle, KilogramsToCountsRoundsHalvesToEven)
{
    // The inverse up to whole counts, for either set and any zero.
    for (const char* tipo : {"PESO", "FORZA"}) {
        for (const int zero : {0, 37, -120}) {
            for (const double kg : {0.0, 0.4, 15.0, 299.9, 450.0, -12.3}) {
                const int n = c.conversioneChili_ADC(kg, zero, tipo);
                const double k = c.conversioneADC_Chili(1, 0, tipo);
                EXPECT_LE(std::abs(c.conversioneADC_Chili(n, zero, tipo) - kg), k / 2 + 1e-9)
                    << tipo << " " << zero << " " << kg;
            }
        }
    }

    // One kilogram per count: a load half-way between two counts takes the even one, and
    // the zero is added after that rounding.
    c.NUMEROBIT = 5000;
    c.portataCellaPeso = 4320;
    c.numeroCellePeso = 1;
    ASSERT_DOUBLE_EQ(c.conversioneADC_Chili(1, 0, "PESO"), 1.0);
    struct Row {
        double kg;
        int zero;
        int counts;
    };
    const Row rows[] = {{2.5, 0, 2}, {3.5, 0, 4}, {-2.5, 0, -2}, {2.5, 1, 3}, {2.49, 0, 2}, {2.51, 0, 3}};
    for (const Row& r : rows)
        EXPECT_EQ(c.conversioneChili_ADC(r.kg, r.zero, "PESO"), r.counts) << r.kg << " " << r.zero;

    // A cell datum of 0 gives an infinite or zero scale: the count stays a bounded number.
    c.sensCellaPeso = 0;
    EXPECT_EQ(c.conversioneChili_ADC(10, 5, "PESO"), 5);
    c.sensCellaPeso = 2;
    c.portataCellaPeso = 0;
    EXPECT_EQ(c.conversioneChili_ADC(10, 5, "PESO"), std::numeric_limits<int>::max());
    EXPECT_EQ(c.conversioneChili_ADC(-10, 5, "PESO"), std::numeric_limits<int>::min());
}

TEST_F(ConversioniCelle, CalibrationCorrection)
{
    // Channel 1: two points, the rest empty.
    punto(1, 1, 100, 98);
    punto(1, 2, 200, 195);
    // Channel 2: all ten points, reading 2 % low.
    for (int k = 1; k <= 10; ++k)
        punto(2, k, 100.0 * k, 98.0 * k);
    // Channel 3: a reference load without its reading.
    punto(3, 1, 100, 0);
    c.corrCH[3] = 1.25;
    // Channel 4: no calibration.
    c.corrCH[4] = 1.1;

    struct Row {
        int canale;
        double peso;
        double atteso;
    };
    const Row rows[] = {
        {1, 49, 50},        // first segment, from (0, 0)
        {1, 98, 100},       // on a point
        {1, 146.5, 150},    // between the points
        {1, 292, 300},      // beyond the last used point: along the second segment
        {1, -9.8, -10},     // below the first: along the first segment
        {1, 0, 0},
        {2, 1078, 1100},    // above V10: along the segment from point 9 to point 10
        {2, 490, 500},
        {3, 40, 50},        // no usable first segment: the channel's factor
        {4, 100, 110},      // no calibration: the channel's factor
        {25, 100, 0},       // beyond channel 20 the factor is 0
    };
    for (const Row& r : rows)
        EXPECT_NEAR(c.correzzioneChiliByCanale(r.peso, r.canale), r.atteso, 1e-9) << r.canale << " " << r.peso;

    // The gain correction leaves counts as they are, for any gain letter.
    for (const char* g : {"A", "B", "Z", ""})
        EXPECT_EQ(c.correggiADC(-1234, g), -1234);
}

TEST(ConversioniLetture, SignedReadingsAndInputVoltage)
{
    struct Row {
        int raw;
        int signedValue;
    };
    const Row rows[] = {{65535, -1}, {32768, -32768}, {32767, 32767}, {0, 0}, {1, 1}};
    for (const Row& r : rows)
        EXPECT_EQ(TconnectScheda::letturaConSegno(r.raw), r.signedValue) << r.raw;

    TconnectScheda c;
    c.NUMEROBIT = 4096;
    c.impostaTensioneIngresso(0);
    EXPECT_DOUBLE_EQ(c.tensioneIngresso, 2500);   // mid-scale
    c.impostaTensioneIngresso(-2048);
    EXPECT_DOUBLE_EQ(c.tensioneIngresso, 0);
    c.impostaTensioneIngresso(1);
    EXPECT_DOUBLE_EQ(c.tensioneIngresso, 2500 + 5000.0 / 4096);
}
