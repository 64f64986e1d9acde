#pragma once
// The controller-board client joined to the simulated boards: in-process under the
// manual clock (BoardClock), or over a real pseudo-terminal (BoardPty). Tests of every
// board operation derive their fixtures from these.

#include "instruments/connectscheda.h"

#include "benchsim/controllerboard.h"
#include "benchsim/serialdevice.h"
#include "platform/clock.h"
#include "platform/serialport.h"

#include "testutil.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <memory>

class BoardClock : public ::testing::Test {
protected:
    platform::ManualClock clk;
    platform::ScopedClock useClock{clk};
    benchsim::ControllerBoardLine line;
    benchsim::InProcessLine joined{QStringLiteral("COM5"), line};
    benchsim::ControllerBoard& board1 = line.addBoard(1);
    benchsim::ControllerBoard& board2 = line.addBoard(2);
    std::unique_ptr<TconnectScheda> c = std::make_unique<TconnectScheda>();
    QString logs = testutil::freshDir(QStringLiteral("boardclock"));

    void SetUp() override
    {
        c->logFolder = logs;
        c->logFlag = false;
        c->settaCom(115200, QStringLiteral("\\\\.\\COM5"));
        c->connettiSeriale();
        ASSERT_TRUE(c->FCommPortDriver->isOpen());
        ASSERT_EQ(c->TIMEOUT, 500);
    }
    void TearDown() override { c.reset(); }

    // Milliseconds an operation takes on the manual clock.
    template <typename F>
    qint64 timed(F&& f)
    {
        const qint64 t0 = clk.nowMs();
        f();
        return clk.nowMs() - t0;
    }
    QString log(const char* name) const { return QString::fromLatin1(testutil::readFile(logs + "/" + name)); }
};

class BoardPty : public ::testing::Test {
protected:
    benchsim::ControllerBoardLine line;
    benchsim::PtyLine pty{line};
    benchsim::ControllerBoard& board = line.addBoard(1);
    std::unique_ptr<TconnectScheda> c = std::make_unique<TconnectScheda>();

    void SetUp() override
    {
        ASSERT_TRUE(pty.isValid());
        qputenv("TARVISK_PORTS", ("COM4=" + pty.devicePath()).toLocal8Bit());
        c->logFlag = false;
        c->settaCom(115200, QStringLiteral("\\\\.\\COM4"));
        c->connettiSeriale();
        qunsetenv("TARVISK_PORTS");
        ASSERT_TRUE(c->FCommPortDriver->isOpen()) << c->FCommPortDriver->lastError().toStdString();
        c->TIMEOUT = 40;
        board.config().replyDelayMs = 1;
    }

    template <typename F>
    qint64 elapsed(F&& f)
    {
        QElapsedTimer t;
        t.start();
        f();
        return t.elapsed();
    }
};

// The example cell data: 4096 counts over 5000 mV; weight set of four 1000 kg cells at
// 2 mV/V, 5 V supply, amplifier 432 (one count = 5000 / 4096 x 1000 / 4320 x 4 kg, about
// 1.1303 kg); brake set of one 300 kg cell with a lever multiplier of 4.4.
inline void celleEsempio(TconnectScheda& c)
{
    c.NUMEROBIT = 4096;
    c.tensioneCellaPeso = 5;
    c.sensCellaPeso = 2;
    c.portataCellaPeso = 1000;
    c.numeroCellePeso = 4;
    c.guadagnoADC_PESO = 432;
    c.fattoreCorrezzionePESO = 1;
    c.tensioneCellaFreno = 5;
    c.sensCellaFreno = 2;
    c.portataCellaFreno = 300;
    c.numeroCelleFreno = 1;
    c.guadagnoADC_FRENO = 432;
    c.fattoreCorrezzioneFRENO = 1;
    c.moltiplicatoreFreno = 4.4;
    for (int i = 1; i <= 20; ++i)
        c.corrCH[i] = 1;
}

// The same cells as the simulated board sees them.
inline void celleEsempio(benchsim::ControllerBoard& b)
{
    benchsim::Cella peso;
    peso.sensibilita = 2;
    benchsim::Cella freno = peso;
    freno.portata = 300;
    freno.numero = 1;
    freno.moltiplicatore = 4.4;
    b.config().setCelle(peso, freno);
}

// Kilograms of one count of the example weight and brake sets.
inline constexpr double kKgPesoPerCount = 5000.0 / 4096.0 * 1000.0 / 4320.0 * 4.0;
inline constexpr double kKgFrenoPerCount = 5000.0 / 4096.0 * 300.0 / 4320.0 * 4.4;

// A roller bench under the manual clock: the client and both boards carry the example
// cells, and the client the default output masks.
class RollerBench : public BoardClock {
protected:
    void SetUp() override
    {
        BoardClock::SetUp();
        celleEsempio(*c);
        celleEsempio(board1);
        celleEsempio(board2);
        c->PARTENZA_RULLO_SX_AVANTI = 1;
        c->PARTENZA_RULLO_SX_INDIETRO = 2;
        c->PARTENZA_RULLO_DX_AVANTI = 4;
        c->PARTENZA_RULLO_DX_INDIETRO = 8;
        c->IMPOSTA_DOPPIA_VELOCITA = 16;
        c->settaRulli(4, 4, 200, 50);
    }
};
