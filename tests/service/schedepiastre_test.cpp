// The plate-board service commands against the simulated plate boards: survey, zeroing,
// writing a known load, a board's new address and the "P" reading; under the manual clock
// and once over a pseudo-terminal.

#include "service/comandischedepiastre.h"
#include "service/taratura.h"

#include "../instruments/platefixtures.h"

#include "common/cadenza.h"
#include "service/operazionitaratura.h"

#include <QElapsedTimer>
#include <QFile>

using benchsim::GuastoPiastra;

namespace {

// Fixture that puts the service commands on the connection the base class opens to the simulated
// boards, so a test can compare each result with the requests that really reached a board.
class ComandiPiastre : public PlateClock {
protected:
    // Built from *c while the fixture is being constructed, so the base must have created c in its
    // own constructor; SetUp would be too late.
    TCOMANDISCHEDEPIASTRE cmd{*c};

    // Gives the commands in arrival order, counted from the start of the test, by the address each
    // was sent to and not by the board that now holds it.
    QList<QByteArray> comandiA(int address) const
    {
        QList<QByteArray> out;
        for (const auto& r : boards.requests())
            if (r.address == address)
                out << r.comando;
        return out;
    }
};

} // namespace

TEST_F(ComandiPiastre, SurveyMarksTheAnsweringPlatesAndSetsUpCarBenches)
{
    // Boards 2 and 4 move to address 0, so nothing replies at 2 and 4; the callback must still
    // report all four plates.
    boards.setAddress(2, 0);
    boards.setAddress(4, 0);
    boards.setDigits('4', '1', "9A1");
    QList<int> sentite;
    const auto stato = cmd.rileva(false, [&](int b) { sentite << b; });
    EXPECT_EQ(sentite, (QList<int>{1, 2, 3, 4}));
    for (int b : {1, 3}) {
        const TSTATOPIASTRA& s = stato[static_cast<std::size_t>(b)];
        EXPECT_TRUE(s.attiva) << b;
        EXPECT_TRUE(s.divisioneLetta && s.diviso10Letto && s.filtroLetto) << b;
        EXPECT_EQ(s.divisione, 4);
        EXPECT_EQ(s.diviso10, 1);
        EXPECT_EQ(s.filtro, "9A1");
        // The exact list also fixes the order: reads first, then the three writes. The state
        // checked above therefore still holds the 4, 1 and 9A1 set at the start.
        EXPECT_EQ(comandiA(b), (QList<QByteArray>{"V", "D", "B", "F", "f7B6", "d5", "b0"})) << b;
    }
    for (int b : {2, 4})
        EXPECT_FALSE(stato[static_cast<std::size_t>(b)].attiva) << b;
}

TEST_F(ComandiPiastre, TruckBenchSurveySendsNoConfiguration)
{
    cmd.rileva(true);
    for (int b = 1; b <= 4; ++b)
        EXPECT_EQ(comandiA(b), (QList<QByteArray>{"V", "D", "B", "F"})) << b;
}

TEST_F(ComandiPiastre, ZeroingMessages)
{
    EXPECT_EQ(cmd.zeroPeso(1), "Azzeramento peso eseguito");
    EXPECT_EQ(cmd.zeroFreno(1), "Azzeramento freno eseguito");
    // The list carries error texts only, so an empty one means that both weight and brake were
    // zeroed.
    EXPECT_TRUE(cmd.zeroSensori(1).isEmpty());
    // Two each: one from the single command above and one from zeroSensori.
    EXPECT_EQ(boards.zeroings(1, 1), 2);
    EXPECT_EQ(boards.zeroings(1, 2), 2);
    boards.setFault(2, {GuastoPiastra::Tipo::Rifiuto});
    EXPECT_EQ(cmd.zeroPeso(2), "Errore durante l'azzeramento del peso");
    // Two messages show that the brake is still tried after the weight has been refused.
    EXPECT_EQ(cmd.zeroSensori(2), (QStringList{"Errore durante l'azzeramento del peso", "Errore durante l'azzeramento del freno"}));
    boards.setFault(3, {GuastoPiastra::Tipo::Silenzio});
    EXPECT_EQ(cmd.zeroFreno(3), "");   // no reply: nothing to say
}

// A known load goes to the board at the press, as its mass code, and nothing else is
// written or asked.
TEST_F(ComandiPiastre, WritingALoadSendsTheMassCode)
{
    EXPECT_EQ(cmd.scriviPeso(1, 500), "Scrittura peso eseguito");
    // 500 kg x 9.81 = 4905 N is what gets coded; K1 addresses the weight, K2 below the brake.
    EXPECT_EQ(comandiA(1), (QList<QByteArray>{"K1" + TConnectPIASTRE::MASSATOADC(4905)}));
    EXPECT_EQ(cmd.scriviFreno(1, 100), "Scrittura freno eseguito");
    EXPECT_EQ(comandiA(1).last(), "K2" + TConnectPIASTRE::MASSATOADC(981));
    EXPECT_FALSE(QFile::exists(logs + "/error.log")) << log("error.log").toStdString();

    boards.setFault(2, {GuastoPiastra::Tipo::Rifiuto});
    EXPECT_EQ(cmd.scriviFreno(2, 100), "Errore durante la scrittura del freno");
}

TEST_F(ComandiPiastre, NewAddressIsSent)
{
    EXPECT_EQ(cmd.cambiaIndirizzo(2, 5), "Indirizzo impostato");
    QByteArray atteso("c");
    // The new address travels as one character, 128 + 5 = 133.
    atteso.append(static_cast<char>(133));
    EXPECT_EQ(comandiA(2), (QList<QByteArray>{atteso}));
    EXPECT_EQ(boards.address(2), 5);
    EXPECT_TRUE(cmd.leggi(5));
    EXPECT_FALSE(QFile::exists(logs + "/error.log")) << log("error.log").toStdString();
    // An address that does not fit the command's one character is refused, and nothing goes
    // out.
    EXPECT_EQ(cmd.cambiaIndirizzo(2, 300), "Indirizzo non valido");
    // The count stays at the one request sent to address 2 before the board moved to 5.
    EXPECT_EQ(comandiA(2).size(), 1);
}

TEST_F(ComandiPiastre, ReadingLoopIsPacedAndShowsErrors)
{
    boards.setValues(1, 981, 1962);
    TCADENZA cadenza(30);
    int giri = 0;
    std::optional<std::pair<int, int>> ultimo;
    const qint64 t0 = clk.nowMs();
    cicloLettura(cadenza, [&] { return giri < 10; }, [&] { ultimo = cmd.leggi(1); ++giri; });
    ASSERT_TRUE(ultimo);
    EXPECT_EQ(chiliDaNewton(ultimo->first), 100);
    EXPECT_EQ(chiliDaNewton(ultimo->second), 200);
    // Ten readings have nine pauses between them, so at least 270 ms must pass on the manual
    // clock.
    EXPECT_GE(clk.nowMs() - t0, 9 * 30);
    boards.setFault(1, {GuastoPiastra::Tipo::Silenzio});
    EXPECT_FALSE(cmd.leggi(1));
}

TEST(ComandiPiastrePty, SurveyOverAPseudoTerminal)
{
    benchsim::PlateBoards boards;
    benchsim::PtyLine pty{boards};
    ASSERT_TRUE(pty.isValid());
    boards.setAddress(3, 0);
    qputenv("TARVISK_PORTS", ("COM9=" + pty.devicePath()).toLocal8Bit());
    TConnectPIASTRE c;
    c.logFolder = testutil::freshDir(QStringLiteral("servizipty"));
    const bool open = c.OPENCOM(QStringLiteral("COM9"));
    // Cleared before the assertion on open, because a failed assertion leaves the test at once and
    // the variable would reach later tests.
    qunsetenv("TARVISK_PORTS");
    ASSERT_TRUE(open);
    TCOMANDISCHEDEPIASTRE cmd(c);
    QElapsedTimer t;
    t.start();
    const auto stato = cmd.rileva(false);
    // Real time runs here, with no manual clock: the bound covers the silent plate 3 as well as
    // the three that reply.
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_TRUE(stato[1].attiva);
    EXPECT_TRUE(stato[2].attiva);
    EXPECT_FALSE(stato[3].attiva);
    EXPECT_TRUE(stato[4].attiva);
    EXPECT_EQ(cmd.zeroPeso(4), "Azzeramento peso eseguito");
}
