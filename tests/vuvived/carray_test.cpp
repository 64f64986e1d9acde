// The array template: growth by steps with a spare element, Reserve and SetSize, copies
// and removal; the sampled function it holds for the channels.
#include "framework/carray.h"

#include <gtest/gtest.h>

// Pins down how the array template grows, copies and removes, then how a sampled function behaves
// as its element. Add returns the new count, and once storage exists the capacity stays above the
// count, which is why the expected capacities look one too large. The last test nests one array
// inside the elements of another to check that copying reaches the inner samples.
TEST(CArray, AddGrowsByFiveKeepingASpareElement)
{
    CArray<int> a;
    EXPECT_EQ(a.GetCapacity(), 0);
    EXPECT_EQ(a.Add(10), 1);
    EXPECT_EQ(a.GetCapacity(), 5);
    for (int i = 1; i < 4; ++i)
        a.Add(10 + i);
    EXPECT_EQ(a.GetCapacity(), 5);  // four elements, one spare
    // The fifth element would use up the spare, so the capacity first grows by a step, from 5 to
    // 10.
    EXPECT_EQ(a.Add(14), 5);
    EXPECT_EQ(a.GetCapacity(), 10);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(*a.GetAt(i), 10 + i);
}

TEST(CArray, AddOfAnElementOfTheSameArray)
{
    CArray<CString> a;
    // Four elements bring the array to the point where the next Add must grow; with fewer, the
    // storage would stay put and the case would go untested.
    for (int i = 0; i < 4; ++i)
        a.Add(CString(i));
    a.Add(a[0]);  // this Add moves the storage the value lives in
    EXPECT_STREQ(a[4].c_str(), "0");
}

TEST(CArray, ReserveAndSetSize)
{
    CArray<int> empty;
    // Room is made for the requested count plus the spare, so 0 still allocates one element. The
    // result is 1 when storage grew and 0 when it already sufficed.
    EXPECT_EQ(empty.Reserve(0), 1);
    EXPECT_EQ(empty.GetCapacity(), 1);

    CArray<int> a;
    a.Add(1);
    a.Add(2);
    EXPECT_EQ(a.GetCapacity(), 5);
    // Growth here is exact, 7 + 1 = 8, and not rounded to the step of 5.
    a.SetSize(7);
    EXPECT_EQ(a.GetCount(), 7);
    EXPECT_EQ(a.GetCapacity(), 8);
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[1], 2);

    EXPECT_EQ(a.Reserve(3), 0);
    // Eight elements need nine places with the spare, so a capacity of 8 is not enough.
    EXPECT_EQ(a.Reserve(8), 1);
    EXPECT_EQ(a.GetCapacity(), 9);

    a.SetSize(0);
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.GetCapacity(), 9);  // storage kept
    // A negative size counts as zero.
    a.SetSize(-1);
    EXPECT_EQ(a.GetCount(), 0);
}

TEST(CArray, CopyTakesGrowthStepAndElements)
{
    CArray<CString> a;
    a.SetGrowthStep(20);
    a.Add("uno");
    a.Add("due");
    CArray<CString> copy(a);
    EXPECT_EQ(copy.GetGrowthStep(), 20);
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_STREQ(copy[1].c_str(), "due");
    copy[0] = "changed";
    EXPECT_STREQ(a[0].c_str(), "uno");  // copies share nothing

    CArray<CString> assigned;
    assigned.Add("old");
    assigned = a;
    EXPECT_EQ(assigned.GetCount(), 2);
    EXPECT_EQ(assigned.GetGrowthStep(), 20);
    CArray<CString>& same = assigned;
    // Self-assignment through an alias: clearing the target before copying would lose both
    // strings.
    assigned = same;
    EXPECT_EQ(assigned.GetCount(), 2);
    EXPECT_STREQ(assigned[0].c_str(), "uno");
}

TEST(CArray, RemoveAt)
{
    CArray<int> a;
    for (int v : {1, 2, 3})
        a.Add(v);
    EXPECT_FALSE(a.RemoveAt(3));
    EXPECT_FALSE(a.RemoveAt(-1));
    EXPECT_TRUE(a.RemoveAt(2));
    EXPECT_EQ(a.GetCount(), 2);
    // The array holds 1 and 2 here, so removing the first must shift 2 down to index 0.
    EXPECT_TRUE(a.RemoveAt(0));
    EXPECT_EQ(a.GetCount(), 1);
    EXPECT_EQ(a[0], 2);
}

TEST(FunzioneDiT, NewAndCopied)
{
    CArray<FunzioneDiT> set;
    // Elements made by SetSize must be properly constructed: step starts at 1.0, which zeroed
    // memory would not give.
    set.SetSize(2);
    EXPECT_EQ(set[1].tmin, 0.0f);
    EXPECT_EQ(set[1].tmax, 0.0f);
    EXPECT_EQ(set[1].step, 1.0);
    EXPECT_EQ(set[1].samples.GetCount(), 0);

    set[0].samples.Add(1.5f);
    set[0].samples.Add(2.5f);
    set[0].tmax = 9;
    set[0].step = 4.5;
    CArray<FunzioneDiT> copy(set);
    ASSERT_EQ(copy[0].samples.GetCount(), 2);
    EXPECT_EQ(copy[0].samples[1], 2.5f);
    EXPECT_EQ(copy[0].tmax, 9.0f);
    EXPECT_EQ(copy[0].step, 4.5);
    copy[0].samples[1] = 0;
    EXPECT_EQ(set[0].samples[1], 2.5f);
}
