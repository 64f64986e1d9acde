// The roller diagnostics on the real clock over a pseudo-terminal: the motor started from
// the signals page stops on Esc, with the stop frame on the wire within a short bound.

#include "service/diagnosirulli.h"

#include "instruments/connectscheda.h"
#include "provacomune/serviziprova.h"
#include "stato/programma.h"

#include "benchsim/controllerboard.h"
#include "benchsim/serialdevice.h"
#include "benchsim/veicolo.h"
#include "platform/clock.h"

#include "testutil.h"
#include "../instruments/boardfixtures.h"

#include <QTimer>
#include <gtest/gtest.h>

TEST(DiagnosiTempoReale, EscFermaIlMotoreSulFilo)
{
    benchsim::ControllerBoardLine line;
    benchsim::PtyLine pty{line};
    ASSERT_TRUE(pty.isValid());
    benchsim::ControllerBoard& board = line.addBoard(1);
    celleEsempio(board);
    board.config().replyDelayMs = 2;
    benchsim::VeicoloConfig c;
    c.assi = {{400, 400}};
    benchsim::VeicoloSuiRulli veicolo(line, board, c);
    veicolo.arriva();

    const QString cartella = testutil::freshDir(QStringLiteral("diagnositemporeale"));
    qputenv("TARVISK_PORTS", ("COM4=" + pty.devicePath()).toLocal8Bit());
    TconnectScheda scheda;
    celleEsempio(scheda);
    scheda.PARTENZA_RULLO_SX_AVANTI = 1;
    scheda.canalePesoTOT = QStringLiteral("1");
    scheda.settaRulli(4, 4, 200, 50);
    scheda.logFolder = cartella;
    scheda.logFlag = false;
    scheda.TIMEOUT = 100;
    TPROGRAMMA programma;
    programma.cypress = &scheda;
    programma.EXE_DIR = cartella;
    programma.TIPOIMPIANTO = QStringLiteral("AUTO");
    programma.INDIRIZZOBANCO1 = programma.INDIRIZZOBANCO2 = programma.INDIRIZZOMOTORI = QStringLiteral("1");
    programma.BAUDRATE = 115200;
    programma.FLAGDEBUG = true;
    TSERVIZIPROVA servizi;
    servizi.CONFIGURAZIONE.NUMPORTA = 4;
    servizi.CONFIGURAZIONE.TIPOPEDOMETRO = 2;
    TDIAGNOSIRULLI diag(programma, servizi, scheda);
    diag.attiva();
    qunsetenv("TARVISK_PORTS");
    ASSERT_EQ(diag.RISP, 1);
    diag.paginaSegnali();

    qint64 t0 = -1;
    QTimer::singleShot(300, [&] { diag.tasto(6); });
    QTimer::singleShot(900, [&] {
        t0 = platform::clock().nowMs();
        diag.tasto(27);
    });
    // A run that does not end fails instead of hanging.
    const qint64 limite = platform::clock().nowMs() + 5000;
    diag.esegui([&] { return platform::clock().nowMs() > limite; });
    ASSERT_TRUE(diag.chiuso());
    ASSERT_GE(t0, 0);
    ASSERT_FALSE(board.storiaUscite().isEmpty());
    bool acceso = false;
    std::optional<qint64> fermata;
    for (const benchsim::UsciteEvento& e : board.storiaUscite()) {
        acceso = acceso || (e.byte & 0x01);
        if (e.atMs >= t0 && (e.byte & 0x0F) == 0 && !fermata)
            fermata = e.atMs;
    }
    EXPECT_TRUE(acceso);
    ASSERT_TRUE(fermata.has_value());
    EXPECT_LT(*fermata - t0, 250);
    EXPECT_EQ(board.uscite() & 0x0F, 0);
}
