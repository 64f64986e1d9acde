#pragma once
// The roller diagnostics against the simulated bench inside the process, under the manual
// clock: the board client on the simulated line "COM5", the motor board and the bench
// board at address 1 (a car bench) or boards 1 and 2 (a truck bench), a vehicle whose
// wheels stand on the rollers.

#include "service/diagnosirulli.h"

#include "instruments/connectscheda.h"
#include "provacomune/serviziprova.h"
#include "stato/programma.h"

#include "benchsim/controllerboard.h"
#include "benchsim/serialdevice.h"
#include "benchsim/veicolo.h"
#include "platform/clock.h"

#include "testutil.h"
#include "bancoservizi.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

class DiagnosiBanco : public BancoRulliServizi {
protected:
    DiagnosiBanco() : BancoRulliServizi("diagnosi") {}

    std::unique_ptr<TDIAGNOSIRULLI> diag;
    QStringList messaggi;

    void SetUp() override
    {
        BancoRulliServizi::SetUp();
        programma.TIPOIMPIANTO = QStringLiteral("AUTO");
        servizi.CONFIGURAZIONE.TIPOPEDOMETRO = 2;
        servizi.CONFIGURAZIONE.SLITTAMENTO = 25;
    }
    void TearDown() override
    {
        diag.reset();
        veicolo.reset();
    }

    // A two-axle car whose first axle stands on the rollers.
    void autoSuiRulli()
    {
        benchsim::VeicoloConfig c;
        c.assi = {{400, 400}, {300, 300}};
        veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(line, board1, c);
        veicolo->arriva();
    }
    void crea()
    {
        diag = std::make_unique<TDIAGNOSIRULLI>(programma, servizi, *scheda);
        diag->messaggio = [this](const QString& t) { messaggi << t; };
    }
    // Activated with both bench boards silent.
    void attivaSenzaSchede()
    {
        for (benchsim::ControllerBoard* b : {&board1, &board2})
            b->setFault(0, benchsim::BoardFault::silence());
        crea();
        diag->attiva();
        EXPECT_EQ(diag->statusLabel3, "Provafreni non connesso");
    }
    // Activated, on the signals page.
    void segnali()
    {
        crea();
        diag->attiva();
        ASSERT_EQ(diag->RISP, 1);
        diag->paginaSegnali();
    }
    // The cycles run for `ms` of bench time (or until the form closed).
    void cicli(qint64 ms)
    {
        const qint64 fine = clk.nowMs() + ms;
        diag->esegui([&] { return clk.nowMs() >= fine; });
    }
    // The motor bits of the output byte in force now.
    int motori(benchsim::ControllerBoard& b) const { return b.uscite() & 0x0F; }
};
