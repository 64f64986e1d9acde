// Units of measure: names by code, counts, and conversions between units of a quantity.
#include "geometry/nomium.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(Units, NamesAndCounts)
{
    struct Case {
        int code;
        const char* name;
    } cases[] = {
        {0x0512, "t/m"},
        {0x3001, "ERRORE"},
        {0x0101, "cmm"},
        {0x040E, "q\xB7" "cm"},
        {0x080E, "q\xB7" "cm/mgrd"},
        {0x0820, "q\xB7" "cm/grd"},
        {0x0832, "q\xB7" "cm/mrad"},
        {0x0844, "q\xB7" "cm/rad"},
        {0x0848, "t\xB7m/rad"},
        {0x0604, "DN/mm\xB2"},
        {0x0618, "mm. Hg"},
        {0x0703, "N/m\xB3"},
        {0x0B05, "Kg/cm\xB2"},
        {0x0E04, "mm/cm"},
        {0x0F02, "cm^4"},
        {0x1003, "m\xB2"},
        {0x2001, "Unit\xE0"},
        {0x0D04, "giri/min"},
        {0x0500, "ERRORE"},  // no unit chosen
        {0x0513, "ERRORE"},  // past the last unit
    };
    for (const Case& c : cases)
        EXPECT_STREQ(UMName(c.code), c.name) << std::hex << c.code;

    const int counts[][2] = {{0x01, 5},  {0x02, 4},  {0x03, 6},  {0x04, 18}, {0x05, 18}, {0x06, 24}, {0x07, 18},
                             {0x08, 72}, {0x09, 5},  {0x0A, 12}, {0x0B, 12}, {0x0C, 12}, {0x0D, 4},  {0x0E, 9},
                             {0x0F, 3},  {0x10, 3},  {0x11, 3},  {0x20, 4},  {0x12, 0},  {0x00, 0}};
    for (const auto& [quantity, count] : counts)
        EXPECT_EQ(UMCount(quantity << 8), count) << std::hex << quantity;
    EXPECT_EQ(NomiUM::Instance().ForCode(0x0800), &NomiUM::Instance().momentPerAngle);
}

TEST(Units, Conversions)
{
    struct Case {
        double value;
        int from;
        int to;
        double expected;
    } cases[] = {
        {12.5, 0x0104, 0x0103, 125},                          // cm -> mm
        {2, 0x060B, 0x0616, 2},                               // Kgf/cm² -> bar
        {30, 0x0202, 0x0204, 30 * 0.017453292519944444},      // grd -> rad
        {1, 0x0D04, 0x0D01, 0.1 * 1.0471975512},   // giri/min -> rad/sec
        {1, 0x0617, 0x0613, 9806},                            // m.c.a. -> Pa
        {7, 0x0304, 0x0302, 7},                               // Kgf -> DN
        {7, 0x0302, 0x0304, 7},                               // DN -> Kgf
        {7, 0x0305, 0x0303, 7},                               // q -> KN
        {70, 0x0301, 0x0302, 7},                              // N -> DN
        {3, 0x0904, 0x0901, 3000},                            // KN/Kg -> m/sec²
        {3, 0x0905, 0x0901, 30},                              // g -> m/sec²
        {2, 0x1102, 0x1101, 2000},                            // cm³ -> mm³
        {2, 0x0F02, 0x0F01, 20000},                           // cm^4 -> mm^4
        {2, 0x0815, 0x0839, 2 * 57.29577951307855},           // N·m/grd -> N·m/rad
        {2000, 0x0839, 0x0827, 2},                            // N·m/rad -> N·m/mrad
        {3, 0x2001, 0x2003, 300},                             // Unità -> %
        {30, 0x2004, 0x2003, 3},                              // 1/1000 -> %
        {1, 0x0D01, 0x0D04, 10 / 1.0471975512},               // rad/sec -> giri/min
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ConvertUM(c.value, c.from, c.to), c.expected, 1e-9 * std::abs(c.expected))
            << std::hex << c.from << " -> " << c.to;
    }
    // Kgf/cm² is unit 11 of the pressures, bar unit 22.
    EXPECT_STREQ(UMName(0x060B), "Kgf/cm\xB2");
    EXPECT_STREQ(UMName(0x0616), "bar");
    // A unit to itself is the value bit for bit, also with a factor.
    const double odd = 0.1 + 0.2;
    EXPECT_EQ(ConvertUM(odd, 0x0617, 0x0617), odd);
    // Base units.
    EXPECT_NEAR(UMToBase(5, 0x0103), 0.005, 1e-15);
    EXPECT_NEAR(UMFromBase(5, 0x0103), 5000, 1e-9);
    EXPECT_NEAR(UMFromBase(1, 0x0D04), 10 / 1.0471975512, 1e-9);
    // An unlisted quantity is neutral: only the other code's scale applies.
    EXPECT_NEAR(ConvertUM(1, 0x3001, 0x0103), 1000, 1e-9);
    int kind;
    double factor;
    bool has;
    EXPECT_EQ(UMScale(0x0800, kind, factor, has), 0);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(UMScaleInverse(0x0618, kind, factor, has), -1);
    EXPECT_TRUE(has);
    EXPECT_DOUBLE_EQ(factor, 1 / 1.333224);
}
