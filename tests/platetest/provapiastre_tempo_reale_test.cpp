// The plate test on the real clock over a pseudo-terminal: start-up, one braking run of a
// two-axle car over the four plates, the wait for the plates to empty and the final
// summary, with the program's own serial code; on new plate boards and on old ones.
#include "platetest/provapiastre.h"

#include "instruments/connectpiastre.h"
#include "instruments/connectscheda.h"

#include "benchsim/controllerboard.h"
#include "benchsim/piastrecanali.h"
#include "benchsim/pty.h"
#include "benchsim/scenario.h"
#include "benchsim/schedepiastre.h"
#include "platform/clock.h"

#include "provapiastrefixture.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

// The whole test on the real clock with an operator who presses F3 where the row offers
// it; Esc after `guardiaMs` ends a test that hangs. The milliseconds it took.
qint64 eseguiTempoReale(TPROVAPIASTRE& prova, OperatorePiastre& vista, int guardiaMs)
{
    vista.suPulsanti = [&prova](const std::array<QString, 4>& d) {
        if (d[2] == "F3 - AVANTI")
            QTimer::singleShot(200, [&prova] { prova.PULSANTE3Click(); });
    };
    QTimer guardia;
    guardia.setSingleShot(true);
    QObject::connect(&guardia, &QTimer::timeout, [&prova] { prova.ESC(); });
    guardia.start(guardiaMs);
    QElapsedTimer t;
    t.start();
    prova.esegui();
    guardia.stop();
    vista.suPulsanti = nullptr;
    return t.elapsed();
}

// A four-plate car bench of new plate boards: board 2 on a pseudo-terminal as COM5, unit
// cells on its eight inputs, plates 1 to 4 active, a two-axle car.
struct BancoNuovePty {
    benchsim::ControllerBoardLine line;
    benchsim::ControllerBoard& board = line.addBoard(2);
    benchsim::PtyLine pty{line};
    QString home;
    TconnectScheda cypress;
    TConnectPIASTRE piastre;
    TPROGRAMMA programma;
    ServiziPiastre servizi;

    explicit BancoNuovePty(const QString& nome) : home(testutil::freshDir(nome))
    {
        board.config().versione = QStringLiteral("VK rev4 2.1");
        board.config().replyDelayMs = 1;
        board.config().gruppoA.clear();
        benchsim::configuraCanaliPiastre(board, 1, 8, cellaUnitaria(), cellaUnitaria());
        qputenv("TARVISK_PORTS", ("COM5=" + pty.devicePath()).toLocal8Bit());
        cypress.logFlag = false;
        cypress.logFolder = home;
        celleUnitarie(cypress);
        for (int ch = 1; ch <= 40; ++ch) {
            cypress.canaliINDIRIZZO[ch] = ch <= 8 ? 2 : -1;
            cypress.canaliHARDWARE[ch] = ch <= 8 ? ch : -1;
            cypress.canali[ch] = ch <= 8;
        }
        cypress.maxCanali = 8;
        piastre.logFolder = home;
        programma.cypress = &cypress;
        programma.ConnectPiatsre = &piastre;
        programma.EXE_DIR = home;
        programma.TIPOSCHEDA = 1;
        programma.BAUDRATE = 115200;
        programma.INDIRIZZOVUVIVED = "2";
        autoSuQuattroPiastre(programma);
        servizi.CONFIGURAZIONE.NUMPORTA = 5;
        servizi.CONFIGURAZIONE.TIPOPEDOMETRO = 2;
        servizi.CONFIGURAZIONE.TIPOPFR = "K2240 LD ";
        for (int p = 1; p <= 4; ++p)
            servizi.parametri[QStringLiteral("CaratteristicheImpianto/Vuvived%1").arg(p)] = "1";
    }
    ~BancoNuovePty() { qunsetenv("TARVISK_PORTS"); }
    BancoNuovePty(const BancoNuovePty&) = delete;
    BancoNuovePty& operator=(const BancoNuovePty&) = delete;
};

} // namespace

TEST(ProvaPiastreTempoReale, WholeTestOverAPseudoTerminal)
{
    BancoNuovePty banco(QStringLiteral("provapiastre_pty"));
    ASSERT_TRUE(banco.pty.isValid());
    benchsim::ControllerBoardLine& line = banco.line;
    TPROGRAMMA& programma = banco.programma;
    ServiziPiastre& servizi = banco.servizi;
    OperatorePiastre vista;
    auto prova = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    vista.suTesto = [&](const QString& t1, const QString&, const QString&) {
        if (t1 != "ESECUZIONE PROVA")
            return;
        const qint64 t0 = platform::clock().nowMs();
        for (int p = 1; p <= 4; ++p)
            benchsim::ruotaSuPiastra(line.scenario(), {p, p <= 2 ? 450.0 : 350.0, t0 + 1000, t0 + 8000,
                                                       p <= 2 ? 300.0 : 200.0, t0 + 3000, 2000});
    };
    const qint64 durata = eseguiTempoReale(*prova, vista, 40000);
    qunsetenv("TARVISK_PORTS");
    EXPECT_TRUE(prova->PROVATERMINATA) << vista.testi.join("\n").toStdString();
    EXPECT_TRUE(vista.finale.compilato);
    EXPECT_GT(prova->RISULTATIVEICOLO[1].FRENOSX, 2500);
    EXPECT_LT(durata, 30000);
}

// The same on old plate boards: the plate-board client on its own line at 460800 baud.
TEST(ProvaPiastreTempoReale, OldPlateBoardsOverAPseudoTerminal)
{
    benchsim::PlateBoards boards;
    benchsim::Scenario scenario;
    boards.setScenario(&scenario);
    benchsim::PtyLine pty{boards};
    ASSERT_TRUE(pty.isValid());
    qputenv("TARVISK_PORTS", ("COM7=" + pty.devicePath()).toLocal8Bit());

    const QString home = testutil::freshDir(QStringLiteral("provapiastre_vecchie_pty"));
    TConnectPIASTRE piastre;
    TPROGRAMMA programma;
    ServiziPiastre servizi;
    autoSuVecchieSchede(programma, servizi, piastre, home, 7);

    OperatorePiastre vista;
    auto prova = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    vista.suTesto = [&](const QString& t1, const QString&, const QString&) {
        if (t1 != "ESECUZIONE PROVA")
            return;
        benchsim::PlateBoards::Passaggio p;
        p.arrivoMs = scenario.elapsedMs() + 1000;
        benchsim::PlateBoards::passaggio(scenario, p);
    };
    const qint64 durata = eseguiTempoReale(*prova, vista, 40000);
    qunsetenv("TARVISK_PORTS");
    EXPECT_TRUE(prova->PROVATERMINATA) << vista.testi.join("\n").toStdString();
    EXPECT_TRUE(vista.finale.compilato);
    EXPECT_NEAR(prova->RISULTATIVEICOLO[1].FRENOSX, 3000, 300);
    EXPECT_NEAR(prova->RISULTATIVEICOLO[2].FRENOSX, 1800, 200);
    EXPECT_LT(durata, 30000) << vista.testi.join("\n").toStdString();
}

// A two-axle truck on the multi-plate truck bench: three boards, ten plates.
TEST(ProvaPiastreTempoReale, TruckOnTheMultiPlateBenchOverAPseudoTerminal)
{
    benchsim::ControllerBoardLine line;
    benchsim::PtyLine pty{line};
    ASSERT_TRUE(pty.isValid());
    qputenv("TARVISK_PORTS", ("COM5=" + pty.devicePath()).toLocal8Bit());
    const QString home = testutil::freshDir(QStringLiteral("provapiastre_autocarro_pty"));
    TconnectScheda cypress;
    TConnectPIASTRE piastre;
    TPROGRAMMA programma;
    ServiziPiastre servizi;
    autocarroSulBanco(line, cypress, piastre, programma, servizi, home);
    programma.FLAGDEBUG = false;

    OperatorePiastre vista;
    auto prova = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    vista.suTesto = [&](const QString& t1, const QString&, const QString&) {
        if (t1 == "ESECUZIONE PROVA")
            passaggioAutocarro(line.scenario(), line.scenario().elapsedMs(), false);
    };
    const qint64 durata = eseguiTempoReale(*prova, vista, 60000);
    qunsetenv("TARVISK_PORTS");
    EXPECT_TRUE(prova->PROVATERMINATA) << vista.testi.join("\n").toStdString();
    EXPECT_TRUE(vista.finale.compilato);
    EXPECT_NEAR(prova->RISULTATIVEICOLO[1].FRENOSX, 1500 * 9.81, 800);
    EXPECT_NEAR(prova->RISULTATIVEICOLO[2].FRENOSX, 1200 * 9.81, 800);
    EXPECT_LT(durata, 50000);
}

// The board falls silent 1.5 s into the first run: the message comes when the request for
// a channel's block has waited its 2 s for an answer (not at the three-minute limit), and
// F4 leaves at once.
TEST(ProvaPiastreTempoReale, BoardSilentDuringTheRunIsReportedWithinSecondsAndF4Leaves)
{
    BancoNuovePty banco(QStringLiteral("provapiastre_muta_pty"));
    ASSERT_TRUE(banco.pty.isValid());
    benchsim::ControllerBoardLine& line = banco.line;
    benchsim::ControllerBoard& board = banco.board;
    TPROGRAMMA& programma = banco.programma;
    ServiziPiastre& servizi = banco.servizi;
    OperatorePiastre vista;
    auto prova = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    QElapsedTimer orologio;
    orologio.start();
    qint64 silenzio = -1, messaggio = -1;
    vista.suTesto = [&](const QString& t1, const QString&, const QString& t3) {
        if (t1 == "ESECUZIONE PROVA" && silenzio < 0) {
            const qint64 t0 = platform::clock().nowMs();
            for (int p = 1; p <= 4; ++p)
                benchsim::ruotaSuPiastra(line.scenario(), {p, 400.0, t0 + 1000, t0 + 8000, 250.0, t0 + 3000, 2000});
            silenzio = orologio.elapsed() + 1500;
            board.setFault(0, benchsim::BoardFault::silentFrom(t0 + 1500));
        } else if (t3 == "PROVAFRENI NON CONNESSO" && messaggio < 0) {
            messaggio = orologio.elapsed();
        }
    };
    vista.suPulsanti = [&prova](const std::array<QString, 4>& d) {
        if (d[0] == "F1 - RIPETI" && d[3] == "F4 - USCITA" && d[2] == " ")
            QTimer::singleShot(200, [&prova] { prova->PULSANTE4Click(); });
    };
    QTimer guardia;
    guardia.setSingleShot(true);
    QObject::connect(&guardia, &QTimer::timeout, [&prova] { prova->ESC(); });
    guardia.start(40000);
    prova->esegui();
    guardia.stop();
    const qint64 fine = orologio.elapsed();
    ASSERT_GE(messaggio, 0) << vista.testi.join("\n").toStdString();
    EXPECT_LT(messaggio - silenzio, 4000);
    EXPECT_LT(fine - messaggio, 2000) << "F4 left without a wait on the silent line";
    EXPECT_FALSE(prova->PROVATERMINATA);
    EXPECT_GE(vista.chiusure, 1);
}
