// The small array of values that the reference system's projections accept.
#include "framework/slimarray.h"
#include "geometry/punto.h"

#include <gtest/gtest.h>

TEST(SlimArray, GrowsCopiesAndFrees)
{
    SlimArray<Punto, 1> a;
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.GetData(), nullptr);
    a.SetSize(2);
    EXPECT_EQ(a[1].X, 0);  // new elements are default points
    a[0].X = 5;
    EXPECT_EQ(a.Add(a[0]), 3);  // an element of its own block
    EXPECT_EQ(a[2].X, 5);
    SlimArray<Punto, 1> b(a);
    b[0].X = 1;
    EXPECT_EQ(a[0].X, 5);
    SlimArray<Punto, 1> c;
    c = b;
    SlimArray<Punto, 1>& self = c;
    c = self;
    EXPECT_EQ(c.GetCount(), 3);
    EXPECT_EQ(c[0].X, 1);
    c.SetSize(1);
    EXPECT_EQ(c.GetCount(), 1);
    c.SetSize(-4);
    EXPECT_EQ(c.GetCount(), 0);
    SlimArray<Vettore3D, 5> v;
    v.Add(Vettore3D{1, 2, 3});
    EXPECT_EQ(v[0].z, 3);
}
