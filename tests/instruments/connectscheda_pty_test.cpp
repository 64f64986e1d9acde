// TconnectScheda over a real pseudo-terminal, through the platform serial port, against
// the simulated boards: the same link as with a bench. Waits are kept short (TIMEOUT
// 40 ms); the exact timing rules are checked under the manual clock.

#include "instruments/connectscheda.h"

#include "boardfixtures.h"

#include "benchsim/controllerboard.h"
#include "platform/clock.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

using benchsim::BoardFault;

TEST_F(BoardPty, VersionAndASilentBoard)
{
    EXPECT_EQ(c->leggiVersione("1"), "SCHEDA SIM 1.0");

    board.setFault('V', BoardFault::silence());
    line.clearRequests();
    QString v;
    const qint64 ms = elapsed([&] { v = c->leggiVersione("1"); });
    EXPECT_EQ(v, "ERRORE");
    EXPECT_EQ(line.count('V'), 3);
    // Three sends wait 40 ms each and the failed call then waits 1000 ms more, so 1120 ms in all.
    // The 5 ms below that allow for timer rounding, and the extra second above for a loaded
    // machine.
    EXPECT_GE(ms, 3 * 40 + 1000 - 5);
    EXPECT_LT(ms, 3 * 40 + 1000 + 1000);
}

TEST_F(BoardPty, LettersSentOnceAndAStopFromTheKeyboard)
{
    // Letter 0 applies the fault to every request letter, so no call in the loop gets a reply.
    board.setFault(0, BoardFault::silence());
    int d = 0, f = 0, a = 0;
    Tdati dati;
    for (char letter : {'M', 'N', 'K', 'S', 'E', 'V'}) {
        SCOPED_TRACE(letter);
        line.clearRequests();
        // The previous letter's stop leaves the flag set, and a set flag would end the next wait
        // at once, cutting V to a single send.
        c->stopFlag = false;
        // The operator's stop arrives as an event while the request waits.
        QTimer::singleShot(200, [&] { c->stopFlag = true; });
        QString r;
        const qint64 ms = elapsed([&] {
            switch (letter) {
            case 'M': r = c->move("1", "1", d, f, dati); break;
            case 'N': r = c->move_pedalometro("1", "1", d, f, dati); break;
            case 'K': r = c->moveK("1", "1", d, f, dati, 1199); break;
            // S waits only TIMEOUT. At 40 ms it would return before the stop at 200 ms, and the
            // pending timer would fire during the next letter's request.
            case 'S': c->TIMEOUT = 5000; r = c->impostaPercentualeSlittamento("1", "10", "A"); c->TIMEOUT = 40; break;
            case 'E': r = c->scaricaFrequenze("1", a, a, a, a, a, a); break;
            default: r = c->leggiVersione("1"); break;
            }
        });
        // Without the stop even the shortest call, V, would take 3 * 40 + 1000 = 1120 ms, so
        // staying under 1000 shows that the stop ended the wait.
        EXPECT_LT(ms, 1000);
        EXPECT_NE(r, "OK");
        // Give a late frame the time to reach the board before counting.
        platform::clock().wait(30);
        // V has used its three sends by 120 ms, so the stop at 200 ms falls in its closing wait
        // and the count is still 3.
        EXPECT_EQ(line.count(letter), letter == 'V' ? 3 : 1);
    }
}

TEST_F(BoardPty, ChannelSwitchMakesThreeRounds)
{
    board.setFault('C', BoardFault::silence());
    QString r;
    const qint64 ms = elapsed([&] { r = c->commutaCanali("1", "A"); });
    EXPECT_EQ(r, "ERRORE TIMEOUT");
    platform::clock().wait(30);
    EXPECT_EQ(line.count('C'), 9);
    // Each round is three sends of 40 ms plus a wait of one more TIMEOUT, so three rounds make 480
    // ms and nine sends.
    EXPECT_GE(ms, 3 * 4 * 40 - 5);
    EXPECT_LT(ms, 3 * 4 * 40 + 1000);

    board.clearFaults();
    EXPECT_EQ(c->commutaCanali("1", "B"), "OK");
    EXPECT_EQ(board.gruppo(), 'B');
}

TEST_F(BoardPty, AlwaysDamagedChecksumEndsInBoundedTime)
{
    board.setFault('O', BoardFault::damagedChecksum());
    QString r;
    const qint64 ms = elapsed([&] { r = c->impostaUsciteDigitali("1", "5"); });
    EXPECT_EQ(r, "ERRORE TIMEOUT");
    // A damaged reply counts as none: three full waits, then 150 ms, give 270 ms before the
    // margin.
    EXPECT_LT(ms, 3 * 40 + 150 + 1000);
    platform::clock().wait(30);
    EXPECT_EQ(line.count('O'), 3);
}

TEST_F(BoardPty, SlipPercentageOutcomes)
{
    // Stream records after an accepted S would otherwise arrive among the replies to the next
    // calls.
    board.config().streamDopoSlittamento = false;
    for (const auto& [esito, text] : {std::pair{0, "OK"}, std::pair{1, "ERRORE"}, std::pair{2, "DATO ERRATO"}}) {
        board.setFault('S', BoardFault::outcome(esito));
        EXPECT_EQ(c->impostaPercentualeSlittamento("1", "15", "A"), text);
    }
    EXPECT_EQ(board.percentualeSlittamento(), 15);
}

TEST_F(BoardPty, StopSetBeforeSendsOnceWithoutWaiting)
{
    board.setFault('V', BoardFault::silence());
    c->stopFlag = true;
    QString r;
    const qint64 ms = elapsed([&] { r = c->leggiVersione("1"); });
    EXPECT_EQ(r, "ERRORE");
    // Less than one TIMEOUT, so not even the first wait ran.
    EXPECT_LT(ms, 40);
    platform::clock().wait(30);
    EXPECT_EQ(line.count('V'), 1);
}

TEST_F(BoardPty, ChunkedRepliesAndOutputs)
{
    // Gaps of 3 ms are short against the 40 ms wait, so the pieces can be joined before a resend.
    board.setFault('V', BoardFault::split({1, 5, 9}, 3));
    EXPECT_EQ(c->leggiVersione("1"), "SCHEDA SIM 1.0");
    EXPECT_EQ(c->impostaUsciteDigitali("1", "16"), "OK");   // 16 is a DLE on the wire
    EXPECT_EQ(board.uscite(), 16);
    line.scenario().set(benchsim::quantity::pesoSX, 450);
    EXPECT_EQ(c->commutaCanali("1", "A"), "OK");
    int v = 0;
    ASSERT_TRUE(c->leggiValoreCella("1", "1", v));
    // 450 / 1.517 is about 296.6, hence 297 within one count.
    EXPECT_NEAR(v, 297, 1);   // 450 kg at about 1.517 kg per count
}
