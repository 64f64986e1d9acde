// The formula evaluator: left-to-right arithmetic, functions, summations, and formulas
// outside its model that must end at once with NaN.
#include "geometry/cpfunction.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

namespace {

float evaluate(const std::string& formula, float x = 0)
{
    CPFunction f;
    f.SetFormula(formula.c_str());
    return f.Evaluate(x);
}

} // namespace

TEST(Formula, Values)
{
    struct Case {
        const char* formula;
        float x;
        float expected;
    } cases[] = {
        {"2+3*4", 0, 20},
        {"2*(3+4)", 0, 14},
        {"2^3^2", 0, 64},
        {"-2^2", 0, 4},
        {"2*-3", 0, -1},
        {"sen(rad(90))", 0, 1},
        {"grad(P)", 0, 180},
        {"1/0", 0, 1e7f},
        {"1/-0", 0, 1},  // the second operator replaces the first
        {"abs(-3)", 0, 3},
        {"x*x", 3, 9},
        {"2*sen(rad(x))+1", 30, 2},
        {"log(e)", 0, 1},
        {"senh(0)+cosh(0)+tanh(0)", 0, 1},
        {"asen(1)*2", 0, 3.1415927f},
        {"acos(1)+atan(0)+tan(0)", 0, 0},
        {"cos(0)", 0, 1},
        {"((((1))))+.5", 0, 1.5},
        {"1e3", 0, 3},
        {"som(1,10,2)j", 0, 25},
        {"som(0.5,3,1)j", 0, 6},
        {"som(1,4,1)j*j", 0, 30},
        {"2+som(1,3,1)j", 0, 12},
        {"som(-2,2,1)j", 0, 0},
        {"som(1,3,1)x", 2, 6},
        {"som(\n2,3,1)j", 0, 5},  // a blank of any kind before an argument is skipped
        {"", 0, 0},
        {"(1+2", 0, 3},       // a '(' without its ')' is closed at the end of the text
        {"2*(1+(3", 0, 8},
        {"2+3)", 0, 5},       // a ')' in a text without '(' is skipped
        {"1)+(2", 0, 3},      // a ')' before every '(' is skipped, the '(' closed at the end
        {"(1))*(2", 0, 2},
        {"sen(rad(90", 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(evaluate(c.formula, c.x), c.expected, 1e-5 * std::max(1.0f, std::fabs(c.expected))) << c.formula;
    CPFunction f;
    f.SetFormula("SEN(x)");
    EXPECT_EQ(f.Evaluate(0.5f), evaluate("sen(x)", 0.5f));
    EXPECT_EQ(f.GetTokens(), "0(x)");
    f.SetFormula("som(1,10,2)j");
    EXPECT_EQ(f.Evaluate(0), 25);
    EXPECT_EQ(f.Evaluate(0), 25) << "a second evaluation gives the same sum";
}

TEST(Formula, OutsideTheModelEndsAtOnce)
{
    const auto start = std::chrono::steady_clock::now();
    const std::string cases[] = {
        std::string(10000, '('),
        "som(1,3,0)j",
        "som(1,3,0.5)j",
        "som(16777216,16777300,1)j",  // the single-precision index no longer moves
        "som(1,3",
        "som(1,3,1",
        "1+" + std::string(100, '1'),
        "1+2+3+4+5+6+7+8+9+10+11+12+13+14+15+16+17+18+19+20+21+22+23+24+25+26+27+28+29+30+31+32+33",
        std::string(24, '(') + "1" + std::string(24, ')'),
        std::string(40, 'x') + std::string(40, 'x'),
    };
    for (const std::string& formula : cases)
        EXPECT_TRUE(std::isnan(evaluate(formula, 1))) << formula.substr(0, 40);
    // A som() argument is read as far as its digits go: 1e10 is 1.
    EXPECT_EQ(evaluate("som(1,1e10,1)j"), 1);
    // Within the limits.
    EXPECT_EQ(evaluate(std::string(23, '(') + "1" + std::string(23, ')')), 1);
    EXPECT_EQ(evaluate("som(1,100000,1)1"), 100000);
    // A sum is as long as its range and step make it.
    EXPECT_EQ(evaluate("som(1,1000000,100)1"), 10000);
    EXPECT_EQ(evaluate("som(1,1000000,9)1"), 111112);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(Formula, MatchName)
{
    EXPECT_EQ(MatchName("SENH(x)", "senh"), 1);
    EXPECT_EQ(MatchName("se", "sen"), 0);
    EXPECT_EQ(MatchName("cos", "cosh"), 0);
}
