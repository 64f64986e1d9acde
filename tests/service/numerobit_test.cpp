/*
 * Checks the value numeroBitScheda returns against a table of board model and version pairs.
 */
#include "provacomune/numerobit.h"

#include <gtest/gtest.h>

TEST(NumeroBitScheda, DalModelloEDallaVersione)
{
    struct Caso {
        const char* modello;
        const char* versione;
        int atteso;
    };
    // Neither string decides alone: K2369 gives 65536 with "TRU rev5.1" but 4096 with "QM rev5".
    for (const Caso& c : {Caso{"K2369", "TRU rev5.1", 65536}, Caso{"K3358", "TRU rev3", 65536},
                          Caso{"K2358", "TRU rev4.0#x", 65536}, Caso{"K3369", "TRU rev6", 4096},
                          Caso{"K1340", "TRU rev4.2", 16384}, Caso{"K1340", "TRU rev5", 4096},
                          Caso{"K2369", "QM rev5", 4096}, Caso{"", "ERRORE", 4096}}) {
        // Names the failing pair, since all cases share one EXPECT_EQ.
        SCOPED_TRACE(std::string(c.modello) + " " + c.versione);
        EXPECT_EQ(numeroBitScheda(QString::fromLatin1(c.modello), QString::fromLatin1(c.versione), 4096), c.atteso);
    }
}
