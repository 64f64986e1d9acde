// The sample store: per-step curves, their fill indexes and their bounds.
#include "rollertest/letturefreno.h"

#include <gtest/gtest.h>

TEST(LettureFreno, CampioniEIndici)
{
    TLETTUREFRENO s(10, 5);
    EXPECT_EQ(s.indiciLetture(10), 1);
    EXPECT_EQ(s.indiciLetture(11), 0);   // no such curve
    // Samples are stored truncated; each step has its own series.
    EXPECT_TRUE(s.aggiungi(10, 1234.9, -5.7, 80.5, 0, 20.9));
    EXPECT_EQ(s.valore(10, 1, 1), 1234);
    EXPECT_EQ(s.valore(10, 2, 1), -5);
    EXPECT_EQ(s.valore(10, 5, 1), 20);
    EXPECT_EQ(s.valore(9, 1, 1), 0);
    EXPECT_EQ(s.indiciLetture(10), 2);

    // A full curve stops storing; nothing is written past it and the index stays.
    for (int i = 2; i <= 5; ++i)
        EXPECT_TRUE(s.aggiungi(10, i, i, 0, 0, 0));
    EXPECT_FALSE(s.aggiungi(10, 99, 99, 0, 0, 0));
    EXPECT_EQ(s.indiciLetture(10), 6);
    EXPECT_EQ(s.valore(10, 1, 5), 5);
    EXPECT_FALSE(s.aggiungi(11, 1, 1, 0, 0, 0));
    EXPECT_FALSE(s.imposta(0, 1, 1, 1));
    EXPECT_FALSE(s.imposta(1, 7, 1, 1));
    EXPECT_EQ(s.valore(10, 1, 6), 0);

    // A four-wheel-drive run whose index reaches its limit keeps rewriting that sample.
    TLETTUREFRENO q(2, 10);
    for (int i = 1; i <= 6; ++i)
        EXPECT_TRUE(q.aggiungi4wd(1, false, 100.0 * i, i, i, 4));
    EXPECT_EQ(q.indiceLettureDX(1), 4);
    EXPECT_EQ(q.valore(1, 3, 4), 600);
    EXPECT_EQ(q.valore(1, 4, 3), 3);
    EXPECT_EQ(q.valore(1, 6, 4), 6);
    EXPECT_EQ(q.indiceLettureSX(1), 1);

    // Indexes set from outside stay within the store.
    q.impostaIndiceLettureSX(1, 500);
    EXPECT_EQ(q.indiceLettureSX(1), 11);
    q.azzeraCurva(1, 3);
    EXPECT_EQ(q.valore(1, 3, 3), 0);
    EXPECT_EQ(q.valore(1, 3, 4), 600);
}
