/*
 * The client opens COM7 in SetUp, and a test then sends through it and can read its log files
 * back. The line is joined before the port opens, and the client is released first, while line,
 * boards and clock still exist.
 */
#pragma once
// The plate-board client joined to the simulated plate boards in-process under the
// manual clock.

#include "instruments/connectpiastre.h"

#include "benchsim/schedepiastre.h"
#include "benchsim/serialdevice.h"
#include "platform/clock.h"

#include "testutil.h"

#include <gtest/gtest.h>

#include <memory>

class PlateClock : public ::testing::Test {
protected:
    platform::ManualClock clk;
    platform::ScopedClock useClock{clk};
    benchsim::PlateBoards boards;
    benchsim::InProcessLine joined{QStringLiteral("COM7"), boards};
    std::unique_ptr<TConnectPIASTRE> c = std::make_unique<TConnectPIASTRE>();
    QString logs = testutil::freshDir(QStringLiteral("plateclock"));

    void SetUp() override
    {
        // Set before the port opens, so that logging from the opening onwards goes to the fresh
        // folder.
        c->logFolder = logs;
        ASSERT_TRUE(c->OPENCOM(QStringLiteral("COM7")));
    }
    void TearDown() override { c.reset(); }

    QString log(const char* name) const { return QString::fromLatin1(testutil::readFile(logs + "/" + name)); }
    void stopAt(qint64 ms)
    {
        clk.schedule(ms, [this] { c->STOPLETTURA = true; });
    }
    bool inviaP(quint8 plate) { return c->INVIA_COMANDO(c->CREA_DOMANDA(plate, "P")); }
};
