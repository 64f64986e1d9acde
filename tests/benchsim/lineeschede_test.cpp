// Boards on several pseudo-terminals at once: each answers its own version on its own
// line only; a line without boards stays silent.

#include "benchsim/lineeschede.h"
#include "instruments/connectscheda.h"

#include "testutil.h"

#include <gtest/gtest.h>

TEST(LineeSchede, EachBoardOnItsOwnLine)
{
    benchsim::LineeSchede linee(benchsim::LineeSchede::Modo::Pty);
    // Opened with no board added, so COM1 is a port the client can reach but where no address
    // answers.
    linee.linea("COM1");
    linee.scheda("COM3", 72, "P72#9@").config().replyDelayMs = 1;
    linee.scheda("COM3", 2, "P2").config().replyDelayMs = 1;
    ASSERT_TRUE(linee.valida());
    EXPECT_EQ(linee.nomi(), (QStringList{"COM1", "COM3"}));
    // Has to be set before the first connettiSeriale, since the client finds the pseudo-terminals
    // behind the COM names through it.
    qputenv("TARVISK_PORTS", linee.variabilePorte().toLocal8Bit());

    TconnectScheda c;
    c.logFolder = testutil::freshDir("lineeschede");
    auto chiedi = [&c](const char* porta, const char* indirizzo) {
        c.settaCom(115200, QString("\\\\.\\") + porta);
        c.connettiSeriale();
        // Well above the 1 ms reply delay of the boards, yet short enough that the two unanswered
        // addresses cost little.
        c.TIMEOUT = 40;
        return c.leggiVersione(indirizzo);
    };
    EXPECT_EQ(chiedi("COM3", "72"), "P72#9@");
    EXPECT_EQ(chiedi("COM3", "2"), "P2");
    EXPECT_EQ(chiedi("COM3", "71"), "ERRORE");
    EXPECT_EQ(chiedi("COM1", "72"), "ERRORE");
    // One call to chiedi gave three V requests: the client repeats before it returns ERRORE. The
    // count also shows they arrived on COM1, so the silence is not a port that failed to open.
    EXPECT_EQ(linee.linea("COM1").count('V', 72), 3);
    c.disconnettiSeriale();
    qunsetenv("TARVISK_PORTS");
}
