// TconnectScheda against the simulated controller boards inside the process, under the
// manual clock: every time-out and round is checked to the millisecond without waiting.

#include "instruments/connectscheda.h"
#include "instruments/schedacodec.h"

#include "boardfixtures.h"

#include "benchsim/controllerboard.h"
#include "platform/clock.h"

#include <QFile>

#include <gtest/gtest.h>

using benchsim::BoardFault;
using benchsim::quantity::pesoSX;

TEST_F(BoardClock, VersionFromABoardAndFromASilentOne)
{
    QString v;
    EXPECT_EQ(timed([&] { v = c->leggiVersione("1"); }), 5);
    EXPECT_EQ(v, "SCHEDA SIM 1.0");

    board1.setFault('V', BoardFault::silence());
    line.clearRequests();
    EXPECT_EQ(timed([&] { v = c->leggiVersione("1"); }), 3 * 500 + 1000);
    EXPECT_EQ(v, "ERRORE");
    EXPECT_EQ(line.count('V'), 3);

    c->TIMEOUT = 250;
    line.clearRequests();
    EXPECT_EQ(timed([&] { v = c->leggiVersione("1"); }), 3 * 250 + 1000);
    EXPECT_EQ(line.count('V'), 3);

    // A board without that address answers nothing either.
    EXPECT_EQ(c->leggiVersione("9"), "ERRORE");
}

TEST_F(BoardClock, LettersSentOnceDoNotRetry)
{
    line.setScenario(nullptr);
    for (char l : {'M', 'N', 'K', 'S', 'E'})
        board1.setFault(l, BoardFault::silence());
    int d = 0, f = 0;
    Tdati dati;
    int a = 0, b = 0, e = 0, g = 0, h = 0, i = 0;
    struct Row {
        char letter;
        qint64 ms;
        std::function<QString()> call;
        const char* result;
    };
    const Row rows[] = {
        {'M', 2000, [&] { return c->move("1", "3", d, f, dati); }, "ERRORE"},
        {'N', 2000, [&] { return c->move_pedalometro("1", "3", d, f, dati); }, "ERRORE"},
        {'K', 10000, [&] { return c->moveK("1", "3", d, f, dati, 1199); }, "ERRORE"},
        {'S', 500, [&] { return c->impostaPercentualeSlittamento("1", "15", "A"); }, "ERRORE TIMEOUT"},
        {'E', 2000, [&] { return c->scaricaFrequenze("1", a, b, e, g, h, i); }, "NO DATA"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.letter);
        line.clearRequests();
        QString result;
        EXPECT_EQ(timed([&] { result = r.call(); }), r.ms);
        EXPECT_EQ(result, r.result);
        EXPECT_EQ(line.count(r.letter), 1);
        EXPECT_EQ(c->TIMEOUT, 500);   // the call's own wait does not stay
    }
    // A failed block writes its line whatever the logging says.
    EXPECT_EQ(log("utility.log").count("Timeout CANALE 3"), 3);
}

TEST_F(BoardClock, ChannelSwitchRounds)
{
    board1.setFault('C', BoardFault::silence());
    QString r;
    c->logFlag = true;
    EXPECT_EQ(timed([&] { r = c->commutaCanali("1", "B"); }), 3 * (3 * 500 + 500));
    EXPECT_EQ(r, "ERRORE TIMEOUT");
    EXPECT_EQ(line.count('C'), 9);
    EXPECT_TRUE(log("utility.log").contains("TIMEOUT COMMUTAZIONE CANALE"));

    // The third send is answered 30 ms into the round's own wait: that wait runs its
    // whole TIMEOUT. Answered 10 ms after the third send, the round ends at once.
    for (const auto& [delay, total] : {std::pair{530, 2000}, std::pair{10, 1010}}) {
        line.clearRequests();
        BoardFault twoSilent = BoardFault::silence();
        twoSilent.times = 2;
        board1.setFault('C', twoSilent);
        board1.setFault(0, BoardFault::delay(delay));
        EXPECT_EQ(timed([&] { r = c->commutaCanali("1", "B"); }), total);
        EXPECT_EQ(r, "OK");
        EXPECT_EQ(line.count('C'), 3);
        EXPECT_EQ(board1.gruppo(), 'B');
    }
    board1.clearFaults();
    board1.setFault('C', BoardFault::outcome(4));
    EXPECT_EQ(c->commutaCanali("1", "A"), "ERRORE");
    EXPECT_TRUE(log("utility.log").contains("Esito:4"));

    board1.setFault('f', BoardFault::silence());
    EXPECT_EQ(c->impostaTipoPresenza("1", "2"), "ERRORE TIMEOUT");
    EXPECT_TRUE(log("utility.log").contains("TIMEOUT IMPOSTAZIONE TIPO PRESENZA"));
}

TEST_F(BoardClock, CellReadingRoundsAndRawValue)
{
    line.scenario().set(pesoSX, -1.0);   // a count just below zero
    EXPECT_EQ(c->commutaCanali("1", "A"), "OK");
    int v = 0;
    EXPECT_EQ(timed([&] { EXPECT_TRUE(c->leggiValoreCella("1", "1", v)); }), 5);
    EXPECT_EQ(v, 65535);   // the raw reading, unsigned

    board1.setFault('R', BoardFault::silence());
    line.clearRequests();
    v = 7;
    EXPECT_EQ(timed([&] { EXPECT_FALSE(c->leggiValoreCella("1", "1", v)); }), 3 * (3 * 500 + 500));
    EXPECT_EQ(line.count('R'), 9);
    EXPECT_EQ(v, 7);

    // A round limit of 0 still reads once instead of never ending.
    c->MAXTENTATIVI = 0;
    EXPECT_EQ(timed([&] { EXPECT_FALSE(c->leggiValoreCella("1", "1", v)); }), 3 * 500 + 500);
}

TEST_F(BoardClock, DamagedAndShortRepliesEndLikeSilence)
{
    board1.setFault('O', BoardFault::damagedChecksum());
    QString r;
    EXPECT_EQ(timed([&] { r = c->impostaUsciteDigitali("1", "17"); }), 3 * 500 + 150);
    EXPECT_EQ(r, "ERRORE TIMEOUT");
    EXPECT_EQ(line.count('O'), 3);

    board1.setFault('O', BoardFault::shortPacket(1));
    line.clearRequests();
    c->logFlag = true;
    EXPECT_EQ(timed([&] { r = c->impostaUsciteDigitali("1", "17"); }), 3 * 500 + 150);
    EXPECT_EQ(r, "ERRORE TIMEOUT");
    EXPECT_EQ(line.count('O'), 3);
    EXPECT_EQ(log("COM.log").count("PACCHETTO CORTO"), 3);

    // One damaged reply, then a good one: the second send gets it.
    BoardFault once = BoardFault::damagedChecksum();
    once.times = 1;
    board1.setFault('O', once);
    line.clearRequests();
    EXPECT_EQ(timed([&] { r = c->impostaUsciteDigitali("1", "17"); }), 500 + 5);
    EXPECT_EQ(r, "OK");
    EXPECT_EQ(board1.uscite(), 17);

    // A reply whose second half comes after the wait: the new send drops the half frame
    // without a trace (none at all with logging off), and its own reply is taken.
    c->logFlag = false;
    QFile::remove(logs + "/COM.log");
    BoardFault lenta = BoardFault::split({4}, 600);
    lenta.times = 1;
    board1.setFault('V', lenta);
    EXPECT_EQ(timed([&] { r = c->leggiVersione("1"); }), 500 + 5);
    EXPECT_EQ(r, "SCHEDA SIM 1.0");
    clk.advance(1000);
    EXPECT_FALSE(QFile::exists(logs + "/COM.log"));
}

// Noise after a start pair that never closes is dropped once it passes the longest
// reply; the drop is traced in COM.log only while logging is on, like the rest of that
// file, and the next reply is taken whole.
TEST_F(BoardClock, AFrameThatNeverClosesIsTracedOnlyWithLogging)
{
    for (const bool traccia : {false, true}) {
        SCOPED_TRACE(traccia);
        c->logFlag = traccia;
        QFile::remove(logs + "/COM.log");
        line.send(QByteArray("\x10\x02", 2) + QByteArray(schedacodec::kMaxPacketBytes + 1, 'A'));
        clk.advance(100);
        EXPECT_EQ(log("COM.log").count("RISPOSTA SCARTATA"), traccia ? 1 : 0);
        EXPECT_EQ(c->leggiVersione("1"), "SCHEDA SIM 1.0");
    }
}

TEST_F(BoardClock, StopEndsEveryWaitAtOnce)
{
    board1.setFault(0, BoardFault::silence());
    c->stopFlag = true;
    QString r;
    EXPECT_EQ(timed([&] { r = c->leggiVersione("1"); }), 0);
    EXPECT_EQ(r, "ERRORE");
    EXPECT_EQ(line.count('V'), 1);
    EXPECT_EQ(c->commutaCanali("1", "A"), "ERRORE TIMEOUT");
    EXPECT_EQ(line.count('C'), 1);
    int v = 0;
    EXPECT_FALSE(c->leggiValoreCella("1", "1", v));
    EXPECT_EQ(line.count('R'), 1);

    // A key press during the wait (here at 700 ms) ends it there.
    c->stopFlag = false;
    line.clearRequests();
    clk.scheduleIn(700, [&] { c->stopFlag = true; });
    EXPECT_EQ(timed([&] { r = c->leggiVersione("1"); }), 700);
    EXPECT_EQ(line.count('V'), 2);

    c->stopFlag = false;
    clk.scheduleIn(300, [&] { c->stopFlag = true; });
    int d = 0, f = 0;
    EXPECT_EQ(timed([&] { r = c->moveK("1", "1", d, f, c->dati, 1199); }), 300);
    EXPECT_EQ(r, "ERRORE");
}

TEST_F(BoardClock, ClosedPortSendsNothing)
{
    c->logFlag = true;
    c->disconnettiSeriale();
    line.clearRequests();
    QString r;
    EXPECT_EQ(timed([&] { r = c->leggiVersione("1"); }), 1000);
    EXPECT_EQ(r, "ERRORE");
    EXPECT_EQ(line.requests().size(), 0);
    const QString u = log("utility.log");
    EXPECT_TRUE(u.contains("Porta seriale disconnessa"));
    EXPECT_TRUE(u.contains("Porta seriale non connessa"));

    // Connecting again logs it and resets the reply wait; a port that does not open is
    // not logged as connected, and the wait is reset all the same.
    c->TIMEOUT = 250;
    c->connettiSeriale();
    EXPECT_TRUE(log("utility.log").contains("Porta seriale connessa"));
    EXPECT_EQ(c->TIMEOUT, 500);
    c->settaCom(115200, logs + QStringLiteral("/nessuna-porta"));   // no such device
    EXPECT_FALSE(c->FCommPortDriver->isOpen());
    c->TIMEOUT = 250;
    c->connettiSeriale();
    EXPECT_FALSE(c->FCommPortDriver->isOpen());
    EXPECT_EQ(c->TIMEOUT, 500);
    EXPECT_EQ(log("utility.log").count("Porta seriale connessa"), 1);
}

TEST_F(BoardClock, OutcomeWordsToResults)
{
    struct Row {
        const char* what;
        char letter;
        std::optional<int> esito;
        std::function<QString()> call;
        const char* result;
    };
    const Row rows[] = {
        {"slip 0", 'S', 0, [&] { return c->impostaPercentualeSlittamento("1", "15", "A"); }, "OK"},
        {"slip 1", 'S', 1, [&] { return c->impostaPercentualeSlittamento("1", "15", "A"); }, "ERRORE"},
        {"slip 2", 'S', 2, [&] { return c->impostaPercentualeSlittamento("1", "15", "A"); }, "DATO ERRATO"},
        {"trigger accepted", 'T', 0, [&] { return c->impostaTrigger("1", "1", "65416"); }, "OK"},
        {"trigger, any word", 'T', 3, [&] { return c->impostaTrigger("1", "1", "300"); }, "OK"},
        {"outputs refused", 'O', 1, [&] { return c->impostaUsciteDigitali("1", "1"); }, "ERRORE"},
        {"filter refused", 'F', 1, [&] { return c->impostaFiltro("1", "1", "3"); }, "ERRORE SCRITTURA FLASH"},
        {"detail refused", 'D', 2, [&] { return c->impostaDettaglio("1", "1", "4"); }, "ERRORE SCRITTURA FLASH"},
        {"detail accepted", 'D', 0, [&] { return c->impostaDettaglio("1", "1", "4"); }, "OK"},
        {"counter 1", 'Y', 1, [&] { return c->scriviContatore("1", "3", "77"); }, "ERRORE"},
        {"counter 2", 'Y', 2, [&] { return c->scriviContatore("1", "3", "77"); }, "OK"},
        {"inverter", 'U', 0, [&] { return c->comandoInverter("1", "5"); }, "OK"},
        {"gain", 'G', 9, [&] { return c->impostaGuadagno("1", "B"); }, "ERRORE"},
        {"485", 'H', 0, [&] { return c->abilita485("1", "1"); }, "OK"},
        {"slip speeds", 'S', 1, [&] { return c->impostaVelSlittamento("1", "10", "12"); }, "ERRORE"},
    };
    board1.config().streamDopoSlittamento = false;   // no X records between the replies
    for (const Row& r : rows) {
        board1.clearFaults();
        if (r.esito && *r.esito != 0)
            board1.setFault(r.letter, BoardFault::outcome(*r.esito));
        EXPECT_EQ(r.call(), r.result) << r.what;
    }
    EXPECT_EQ(c->dettaglio, "4");
    EXPECT_EQ(board1.trigger(1), 300 - 0);  // the last trigger sent

    // B and P carry no outcome word: the one left by the last reply that had one decides.
    board1.clearFaults();
    EXPECT_EQ(c->impostaUsciteDigitali("1", "0"), "OK");
    EXPECT_EQ(c->avvioBootloader("1"), "OK");
    EXPECT_EQ(c->impostaIngressiAnalogiciRulli("1", "1", "1"), "OK");
    board1.setFault('O', BoardFault::outcome(5));
    EXPECT_EQ(c->impostaUsciteDigitali("1", "0"), "ERRORE");
    EXPECT_EQ(c->avvioBootloader("1"), "ERRORE");
    board1.setFault('B', BoardFault::silence());
    EXPECT_EQ(c->avvioBootloader("1"), "ERRORE TIMEOUT");

    // A trigger waits for nothing after its sends.
    board1.clearFaults();
    board1.setFault('T', BoardFault::silence());
    QString t;
    EXPECT_EQ(timed([&] { t = c->impostaTrigger("1", "1", "10"); }), 1500);
    EXPECT_EQ(t, "ERRORE TIMEOUT");
}

TEST_F(BoardClock, TextAndCounterReads)
{
    board1.config().velo = "33";
    board1.config().statoInverter = "RUN";
    EXPECT_EQ(c->leggiVelo("1"), "33");
    EXPECT_EQ(c->comandoInverterStato("1"), "RUN");
    EXPECT_EQ(c->versione, "RUN");
    EXPECT_EQ(c->scriviContatore("1", "3", "1234"), "OK");
    EXPECT_EQ(c->leggiContatore("1", "3"), "1234");
    EXPECT_EQ(c->parametro1, "3");
    board1.setFault('L', BoardFault::silence());
    EXPECT_EQ(c->leggiContatore("1", "3"), "ERRORE");
    board1.setFault('J', BoardFault::silence());
    QString r;
    EXPECT_EQ(timed([&] { r = c->comandoInverterStato("1"); }), 1500 + 2500);
    EXPECT_EQ(r, "ERRORE");
}

TEST_F(BoardClock, SampleBlocks)
{
    // Preset blocks: a recording, one not recorded yet, and the 600000 marker.
    std::vector<quint16> samples(798);
    for (int i = 0; i < 798; ++i)
        samples[static_cast<std::size_t>(i)] = static_cast<quint16>(i == 0 ? 65535 : i);
    board1.setBlock('M', 1, {120, 4110, samples});
    board1.setBlock('M', 2, {0, 0, {}});
    board1.setBlock('M', 3, {600000, 0, {}});
    board1.setBlock('K', 3, {600000, 700000, std::vector<quint16>(1199, 7)});
    c->numeroCampioni = 799;

    int d = -5, f = -5;
    Tdati out;
    out.fill(-9);
    EXPECT_EQ(c->move("1", "1", d, f, out), "OK");
    EXPECT_EQ(d, 120);
    EXPECT_EQ(f, 4110);
    EXPECT_EQ(out[1], -1);
    EXPECT_EQ(out[798], 797);
    EXPECT_EQ(out[799], 0);   // the whole block is copied

    d = f = -5;
    EXPECT_EQ(c->move("1", "2", d, f, out), "NO DATA");
    EXPECT_EQ(d, -5);
    EXPECT_EQ(c->move("1", "3", d, f, out), "ERRORE");
    EXPECT_EQ(d, -5);
    EXPECT_TRUE(log("utility.log").contains("Timeout CANALE 3"));
    EXPECT_EQ(c->moveK("1", "3", d, f, out, 1199), "OK");
    EXPECT_EQ(d, 600000);
    EXPECT_EQ(out[1199], 7);

    // A split reply, cut at every byte in turn, still gives the block.
    c->numeroCampioni = 4;
    board1.setBlock('M', 4, {50, 70, {1, 0x10, 0x1010}});
    for (int at = 1; at < 20; ++at) {
        board1.setFault('M', BoardFault::split({at}));
        out.fill(0);
        ASSERT_EQ(c->move("1", "4", d, f, out), "OK") << at;
        EXPECT_EQ(out[3], 0x1010) << at;
    }
    board1.setFault('M', BoardFault::split({3, 9, 11}, 40));
    EXPECT_EQ(c->move("1", "4", d, f, out), "OK");
}

TEST_F(BoardClock, SynchroAndRecordedBlocks)
{
    // Two plate boards record channel 1 from the synchronisation: no reply on broadcast.
    board1.config().gruppoA[1] = {QStringLiteral("piastra1"), 1.0, 100};
    board2.config().gruppoA[1] = {QStringLiteral("piastra2"), 1.0, 0};
    line.scenario().set("piastra1", benchsim::Curve{{0, 0}, {1000, 500}});
    line.scenario().set("piastra2", 42);
    c->numeroCampioni = 799;
    c->synchro();
    EXPECT_EQ(line.count('S', 255), 1);
    int d = 0, f = 0;
    Tdati out;
    EXPECT_EQ(c->move("1", "1", d, f, out), "NO DATA");   // still recording
    clk.advance(5000);
    EXPECT_EQ(c->move("1", "1", d, f, out), "OK");
    EXPECT_EQ(d, 1);
    EXPECT_EQ(f, 1 + 798 * 5);
    // Sample i is taken 1 + 5 i ms after the synchronisation; the load is t / 2 kg.
    EXPECT_EQ(out[1], 100 + 1);
    EXPECT_EQ(out[200], 100 + 498);
    EXPECT_EQ(c->move("2", "1", d, f, out), "OK");
    EXPECT_EQ(out[10], 42);

    // With a trigger the block starts where the load first reaches it.
    EXPECT_EQ(c->impostaTrigger("1", "1", "300"), "OK");   // count 300 = 200 kg
    line.scenario().restart();
    c->synchro();
    clk.advance(6000);
    EXPECT_EQ(c->move("1", "1", d, f, out), "OK");
    EXPECT_EQ(d, 399);   // 199.5 kg already rounds to the 300 counts
}

TEST_F(BoardClock, InputsAndSpeeds)
{
    using namespace benchsim::quantity;
    c->settaRulli(4, 4, 200, 50);
    auto& s = line.scenario();
    s.set(presenzaSX, 1);
    s.set(presenzaDX, 1);
    s.set(velRulloSX, 5.0);
    s.set(velRulloDX, 5.2);
    s.set(velRullinoSX, 4.8);
    s.set(velRullinoDX, 4.9);
    quint8 stato = 0;
    double v1 = 0, v2 = 0, v3 = 0, v4 = 0;
    ASSERT_TRUE(c->leggiInputDigitali("1", stato, v1, v2, v3, v4));
    EXPECT_EQ(stato, 3);
    EXPECT_NEAR(v1, 4.9, 0.01);
    EXPECT_NEAR(v2, 4.8, 0.01);
    EXPECT_NEAR(v3, 5.2, 0.05);
    EXPECT_NEAR(v4, 5.0, 0.05);
    const double f4 = c->f4;

    ASSERT_TRUE(c->leggiInputDigitaliLatoSX("1", stato, v1, v2));
    EXPECT_NEAR(v1, 5.0, 0.05);
    EXPECT_NEAR(v2, 4.8, 0.01);
    EXPECT_DOUBLE_EQ(c->f4, f4 / 10);   // left in the client divided by 10
    ASSERT_TRUE(c->leggiInputDigitaliLatoDxRPM("1", stato, v1, v2));
    EXPECT_NEAR(v1, 5.2 / 3.6 / (M_PI * 0.2) * 60, 0.5);

    s.set(presenzaDX, 0);
    ASSERT_TRUE(c->leggiDatiTotali("1", stato, v1, v2, v3, v4));
    EXPECT_EQ(stato, 2);
    EXPECT_NEAR(v1, 4.9, 0.01);
    EXPECT_EQ(c->TIPOCANALE, QLatin1Char('P'));

    board1.setFault('I', BoardFault::silence());
    stato = 99;
    EXPECT_FALSE(c->leggiInputDigitali("1", stato, v1, v2, v3, v4));
    EXPECT_EQ(stato, 99);

    // No speed sensors (a plate bench): speeds 0, not a division by zero.
    board1.clearFaults();
    c->settaRulli(0, 0, 0, 0);
    ASSERT_TRUE(c->leggiInputDigitali("1", stato, v1, v2, v3, v4));
    EXPECT_EQ(v1, 0);
}

TEST_F(BoardClock, SlipStreamEndsWithStop)
{
    using namespace benchsim::quantity;
    c->settaRulli(4, 4, 200, 50);
    auto& s = line.scenario();
    s.set(velRulloSX, 5.0);
    s.set(velRulloDX, 5.0);
    s.set(velRullinoSX, benchsim::Curve{{0, 5.0}, {1000, 5.0}, {1500, 3.0}});
    s.set(velRullinoDX, 5.0);
    c->finecomandocontinuo = c->RICEVUTOSTOP = true;
    ASSERT_EQ(c->impostaPercentualeSlittamento("1", "20", "A"), "OK");
    EXPECT_FALSE(c->finecomandocontinuo);
    c->comando = "X";   // the slip test reads the stream as X records
    clk.advance(350);
    EXPECT_TRUE(c->comandocontinuoricevuto);
    EXPECT_EQ(c->lastcomandocontinuo, 300);   // records at 100, 200, 300 ms
    EXPECT_NEAR(c->velRullinoSx, 5.0, 0.01);
    EXPECT_FALSE(c->RICEVUTOSTOP);
    clk.advance(2000);
    EXPECT_TRUE(c->RICEVUTOSTOP);
    EXPECT_TRUE(c->finecomandocontinuo);
    EXPECT_FALSE(board1.streaming());
    // 20 % slip is reached at 1250 ms; the record before it ran at 1200.
    EXPECT_NEAR(c->velRullinoSx, 5.0 - 2.0 * 200 / 500, 0.02);
}

TEST_F(BoardClock, NewAddressAndLogsOfATransaction)
{
    c->logFlag = true;
    EXPECT_EQ(c->impostaIndirizzo("2", "7"), "OK");
    EXPECT_EQ(c->leggiVersione("7"), "SCHEDA SIM 1.0");
    const QString dec = log("COMDEC.log");
    EXPECT_TRUE(dec.contains("DOMANDA: -16-2-7-86-81-16-3")) << dec.toStdString();
    EXPECT_TRUE(dec.contains("RISPOSTA: -16-2-83-67-72")) << dec.toStdString();
    EXPECT_TRUE(dec.contains("PACCHETTO: SCHEDA SIM 1.0") && dec.contains(" - 15"));
    EXPECT_TRUE(log("COM.log").contains(QString::fromLatin1("DOMANDA: \x10\x02\x07VQ\x10\x03")));

    // Events reach their handlers with the client as sender.
    quint8 seen = 0;
    c->ONRicevutiDatiVuvived = [&](TconnectScheda* s, quint8& v, quint8& t) { seen = s == c.get() ? v * 10 + t : 0; };
    c->DORICEVUTIDATI(3, 1);
    EXPECT_EQ(seen, 31);
    bool changed = false;
    c->ONAttesa = [&](QObject*) { changed = true; };
    c->DOCHANGE();
    EXPECT_TRUE(changed);
}
