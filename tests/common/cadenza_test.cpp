#include "common/cadenza.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

TEST(Cadenza, PeriodFromTheSetting)
{
    struct Caso {
        const char* testo;
        int ms;
    } casi[] = {{"30", 30}, {" 45 ", 45}, {"1", 1}, {"1000", 1000}, {"0", 30}, {"-5", 30}, {"1001", 30},
                {"", 30}, {"2,5", 30}, {"abc", 30}};
    for (const Caso& c : casi)
        EXPECT_EQ(periodoCicloDaTesto(c.testo), c.ms) << c.testo;
    TCADENZA cadenza(0);
    EXPECT_EQ(cadenza.periodo(), kPeriodoCicloPredefinitoMs);
}

// A cycle begins one period after the previous one began; a slow cycle is not slowed
// further; the condition ends the wait at once.
TEST(Cadenza, WaitsOnlyForWhatIsLeftOfThePeriod)
{
    platform::ManualClock clk;
    platform::ScopedClock uso(clk);
    TCADENZA cadenza(30);
    const qint64 t0 = clk.nowMs();
    ASSERT_TRUE(cadenza.ciclo());   // the first begins at once
    EXPECT_EQ(clk.nowMs(), t0);
    clk.advance(10);                // a cycle whose work takes 10 ms
    ASSERT_TRUE(cadenza.ciclo());
    EXPECT_EQ(clk.nowMs(), t0 + 30);
    clk.advance(45);                // a slow line: the next begins at once
    ASSERT_TRUE(cadenza.ciclo());
    EXPECT_EQ(clk.nowMs(), t0 + 75);

    bool esc = false;
    clk.scheduleIn(5, [&] { esc = true; });
    EXPECT_FALSE(cadenza.ciclo([&] { return esc; }));
    EXPECT_EQ(clk.nowMs(), t0 + 80);
    EXPECT_EQ(cadenza.cicli(), 3u);

    cadenza.riavvia();
    ASSERT_TRUE(cadenza.ciclo());
    EXPECT_EQ(clk.nowMs(), t0 + 80);
}
