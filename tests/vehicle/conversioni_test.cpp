// Conversions of exchange-file values and the rounding with which the test forms round
// percentages. Date numbers are written as literals (days since 30/12/1899) so the
// expected values do not come from the code under test.
#include "vehicle/conversioni.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One row of the table test. The conversion has already run when the row is built, so the loop
// only compares. Both numbers are double, which holds every 32-bit integer exactly, so dates,
// times, integers and reals can share one table.
struct Caso {
    const char* descrizione;
    double ottenuto;
    double atteso;
};

// Widens the integer result to double so that it fits a row of Caso.
double intero(const char* text)
{
    return INTERO_DA_STRINGA(QString::fromLatin1(text));
}

} // namespace

TEST(Conversioni, ValoriDeiFileDiScambio)
{
    // Refused text gives 0 for dates, times and integers, but -1 for reals. A 0 from ORA is
    // therefore ambiguous: "000000" is a valid midnight and "240000" is refused, yet both give 0.
    // Times are fractions of a day, so 12:30 is 0.5 + 30/1440. DATA_ZERO reads day and month 00 as
    // 1: "00002010" gives 40179, which is 1 January 2010, while DATA refuses a day 00.
    const Caso casi[] = {
        {"DATA 29 February 2024", DATA_DA_STRINGA("29022024"), 45351},
        {"DATA 29 February 2023 does not exist", DATA_DA_STRINGA("29022023"), 0},
        {"DATA seven digits", DATA_DA_STRINGA("2902202"), 0},
        {"DATA nine digits", DATA_DA_STRINGA("290220244"), 0},
        {"DATA letters in the day", DATA_DA_STRINGA("a1022024"), 0},
        {"DATA month 13", DATA_DA_STRINGA("01132024"), 0},
        {"DATA year 0", DATA_DA_STRINGA("01010000"), 0},
        {"DATA day 00", DATA_DA_STRINGA("00012010"), 0},
        {"DATA sign in a part", DATA_DA_STRINGA("-1012024"), 0},
        {"DATA_ZERO day and month 00", DATA_DA_STRINGA_ZERO("00002010"), 40179},
        {"DATA_ZERO month 13", DATA_DA_STRINGA_ZERO("00132010"), 0},
        {"DATA_ZERO letters", DATA_DA_STRINGA_ZERO("0000201x"), 0},
        {"ORA 23:59:59", ORA_DA_STRINGA("235959"), 86399.0 / 86400.0},
        {"ORA 12:30:00", ORA_DA_STRINGA("123000"), 0.5 + 30.0 / 1440.0},
        {"ORA hour 24", ORA_DA_STRINGA("240000"), 0},
        {"ORA minute 60", ORA_DA_STRINGA("126000"), 0},
        {"ORA with separators", ORA_DA_STRINGA("12:30"), 0},
        {"ORA midnight is 0", ORA_DA_STRINGA("000000"), 0},
        {"INTERO empty", intero(""), 0},
        {"INTERO digits then letter", intero("12a"), 0},
        {"INTERO negative", intero("-7"), -7},
        {"INTERO beyond 32 bits", intero("2147483648"), 0},
        {"INTERO lowest 32-bit", intero("-2147483648"), -2147483648.0},
        {"INTERO inner blank", intero("1 2"), 0},
        {"REALE comma", VALORE_REALE("12,5"), 12.5},
        {"REALE negative", VALORE_REALE("-3.25"), -3.25},
        {"REALE manual mark", VALORE_REALE("#12.5"), -1},
        {"REALE exponent", VALORE_REALE("1e3"), -1},
        {"REALE empty", VALORE_REALE(""), -1},
        {"REALE lone point", VALORE_REALE("."), -1},
        {"REALE lone comma", VALORE_REALE(","), -1},
        {"REALE lone minus", VALORE_REALE("-"), -1},
        {"REALE two points", VALORE_REALE("1.2.3"), -1},
        {"REALE minus inside", VALORE_REALE("1-2"), -1},
        {"REALE blank", VALORE_REALE(" 1"), -1},
        {"REALE trailing point", VALORE_REALE("5."), 5},
        {"REALE leading point", VALORE_REALE(".5"), 0.5},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the description tells which row
    // failed.
    for (const Caso& c : casi)
        EXPECT_DOUBLE_EQ(c.ottenuto, c.atteso) << c.descrizione;

    // 45356 is five days after the 45351 of 29 February 2024, hence 5 March, with day and month
    // padded to two digits.
    EXPECT_EQ(DATA_A_STRINGA(45356), "05032024");
    EXPECT_EQ(DATA_A_STRINGA(45356.75), "05032024");   // the time of day is dropped
    // A round trip alone would miss an equal shift in both directions; the literal day numbers
    // above rule that out.
    EXPECT_EQ(DATA_A_STRINGA(DATA_DA_STRINGA("29022024")), "29022024");
}

// The first digit beyond the kept ones decides, and a 5 there rounds down.
TEST(Conversioni, ArrotondaDecimaliCinqueArrotondaPerDifetto)
{
    struct Riga {
        // Power of ten of the last digit kept: 0 rounds to units, -1 to tenths.
        int n;
        double x;
        double atteso;
    };
    // Digits after the deciding one are ignored: 69.58 has a 5 there and stays 69, though it is
    // nearer to 70. Binary storage must not change that digit: 0.06 is held slightly below its
    // decimal value, and cutting the stored digits would find a 5 and give 0 instead of 0.1.
    const Riga righe[] = {
        {0, 69.49, 69},   {0, 69.5, 69},    {0, 69.58, 69},  {0, 69.6, 70},
        {0, 99.5, 99},    {0, 99.6, 100},   {0, 2.999999999, 3},
        {0, 0.5, 0},      {0, 0.0, 0},      {0, 12.0, 12},
        {-1, 2.35, 2.3},  {-1, 2.359, 2.3}, {-1, 2.36, 2.4}, {-1, 2.34, 2.3},
        {-1, 0.05, 0},    {-1, 0.06, 0.1},  {-1, 45.45, 45.4}, {-1, 45.46, 45.5},
        // Below zero the same steps: -69.5 keeps -69, -69.6 goes to -70.
        {0, -69.5, -69},  {0, -69.6, -70},
        // Arithmetic faults give 0.
        {0, std::numeric_limits<double>::quiet_NaN(), 0},
        {0, std::numeric_limits<double>::infinity(), 0},
        {0, 1e300, 0},
    };
    // NaN never compares equal, so that row passes only if the function really returns 0.
    for (const Riga& r : righe)
        EXPECT_DOUBLE_EQ(ARROTONDA_DECIMALI(r.n, r.x), r.atteso) << "N=" << r.n << " X=" << r.x;
}
