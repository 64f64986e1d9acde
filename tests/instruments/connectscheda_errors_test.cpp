// The board client's error path over a real pseudo-terminal: the line's faults logged as
// what they are, a request made while another waits refused, addresses and number items
// that are not numbers refused, and channel tables that refuse indices outside them.

#include "instruments/connectscheda.h"

#include "boardfixtures.h"

#include "benchsim/controllerboard.h"
#include "platform/clock.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class BoardErrors : public ::testing::Test {
protected:
    benchsim::ControllerBoardLine line;
    benchsim::ControllerBoard& board = line.addBoard(1);
    std::unique_ptr<benchsim::PtyLine> pty = std::make_unique<benchsim::PtyLine>(line);
    std::unique_ptr<TconnectScheda> c = std::make_unique<TconnectScheda>();
    QString logs = testutil::freshDir(QStringLiteral("boarderrors"));

    void SetUp() override
    {
        ASSERT_TRUE(pty->isValid());
        qputenv("TARVISK_PORTS", ("COM4=" + pty->devicePath()).toLocal8Bit());
        c->logFolder = logs;
        c->logFlag = false;
        c->settaCom(115200, QStringLiteral("\\\\.\\COM4"));
        c->connettiSeriale();
        qunsetenv("TARVISK_PORTS");
        ASSERT_TRUE(c->FCommPortDriver->isOpen()) << c->FCommPortDriver->lastError().toStdString();
        c->TIMEOUT = 100;
        board.config().replyDelayMs = 1;
        QFile::remove(logs + "/utility.log");   // whatever opening the port reported
    }
    QString utility() const { return QString::fromLatin1(testutil::readFile(logs + "/utility.log")); }
};

} // namespace

TEST_F(BoardErrors, PeerClosedMidRunIsLoggedAsAnIoError)
{
    ASSERT_EQ(c->leggiVersione("1"), "SCHEDA SIM 1.0");
    EXPECT_FALSE(utility().contains("ERRORE I/O"));

    // The far end goes away, as an unplugged adapter does.
    pty.reset();
    QFileSystemWatcher watch({logs});
    platform::RealClock real;
    EXPECT_TRUE(real.wait(5000, [&] { return utility().contains("ERRORE I/O"); })) << utility().toStdString();
    // Reported as the device gone or the read failing, depending on how the line ends.
    EXPECT_TRUE(utility().contains("ERRORE I/O: dispositivo scollegato") ||
                utility().contains("ERRORE I/O: lettura non riuscita"))
        << utility().toStdString();
    EXPECT_FALSE(c->FCommPortDriver->isOpen());

    // The next request fails at once and says why, instead of waiting out its time-outs.
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(c->leggiVersione("1"), "ERRORE");
    EXPECT_LT(t.elapsed(), 1000);
}

TEST_F(BoardErrors, RequestWhileAnotherWaitsIsRefused)
{
    board.config().replyDelayMs = 40;
    // An event handler that runs during the wait asks the same client for something else.
    QString nested = "not run";
    QTimer::singleShot(5, [&] { nested = c->impostaUsciteDigitali("1", "3"); });
    line.clearRequests();
    EXPECT_EQ(c->leggiVersione("1"), "SCHEDA SIM 1.0");
    EXPECT_EQ(nested, "ERRORE TIMEOUT");
    EXPECT_EQ(line.count('O'), 0);   // never reached the line
    EXPECT_EQ(line.count('V'), 1);
    EXPECT_TRUE(utility().contains("DOMANDA O RIFIUTATA: IN ATTESA DELLA RISPOSTA A V")) << utility().toStdString();
    // Afterwards the client takes requests again.
    board.config().replyDelayMs = 1;
    EXPECT_EQ(c->impostaUsciteDigitali("1", "3"), "OK");
}

TEST_F(BoardErrors, AddressOrNumberItemThatIsNotANumberIsRefused)
{
    line.clearRequests();
    EXPECT_EQ(c->leggiVersione("uno"), "ERRORE");
    EXPECT_EQ(c->impostaUsciteDigitali("1", "tre"), "ERRORE TIMEOUT");
    EXPECT_EQ(c->impostaTrigger("", "1", "300"), "ERRORE TIMEOUT");
    platform::RealClock().wait(20);
    EXPECT_EQ(line.count('V') + line.count('O') + line.count('T'), 0);   // nothing sent, not even to address 0
    const QString log = utility();
    EXPECT_TRUE(log.contains("DOMANDA V NON INVIATA: INDIRIZZO NON NUMERICO [uno]")) << log.toStdString();
    EXPECT_TRUE(log.contains("DOMANDA O NON INVIATA: VALORE NON NUMERICO [#tre]")) << log.toStdString();
    EXPECT_TRUE(log.contains("DOMANDA T NON INVIATA: INDIRIZZO NON NUMERICO []")) << log.toStdString();
}

TEST(ChannelTables, IndicesOutsideAreRefusedInEveryBuild)
{
    DArray<int, 1, 40> canali;
    canali.fill(7);
    // A channel number from the configuration beyond the table: read as 0, written nowhere.
    for (int fuori : {0, 41, -1, 1000}) {
        EXPECT_EQ(std::as_const(canali)[fuori], 0) << fuori;
        canali[fuori] = 99;
    }
    for (int i = 1; i <= 40; ++i)
        EXPECT_EQ(canali[i], 7) << i;
    using Canali = DArray<int, 1, 40>;
    EXPECT_TRUE(Canali::contains(40));
    EXPECT_FALSE(Canali::contains(41));
}
