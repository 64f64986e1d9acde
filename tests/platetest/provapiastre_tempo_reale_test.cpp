// The plate test on the real clock over a pseudo-terminal: start-up, the braking runs of a
// two-axle car over the four plates, the wait for the plates to empty and the final
// summary, with the program's own serial code; on new plate boards (with the pedal meter
// on a line of its own) and on old ones.
#include "platetest/provapiastre.h"
#include "platetest/scrittorepiastre.h"

#include "instruments/connectped.h"
#include "instruments/connectpiastre.h"
#include "instruments/connectscheda.h"

#include "benchsim/controllerboard.h"
#include "benchsim/pedalmeter.h"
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
// it (unless the runs must advance by themselves); Esc after `guardiaMs` ends a test that
// hangs. The milliseconds it took.
qint64 eseguiTempoReale(TPROVAPIASTRE& prova, OperatorePiastre& vista, int guardiaMs, bool operatoreAvanza = true)
{
    vista.suPulsanti = [&prova, operatoreAvanza](const std::array<QString, 4>& d) {
        if (operatoreAvanza && d[2] == "F3 - AVANTI")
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

// The value of a key in the INI text of a file.
QString chiave(const QString& file, const QString& sezione, const QString& nome)
{
    QString sez;
    for (const QByteArray& r : testutil::readFile(file).split('\n')) {
        const QString riga = QString::fromLatin1(r).trimmed();
        if (riga.startsWith(QLatin1Char('[')))
            sez = riga.mid(1, riga.size() - 2);
        else if (sez == sezione && riga.startsWith(nome + QLatin1Char('=')))
            return riga.mid(nome.size() + 1);
    }
    return QStringLiteral("<assente>");
}

// A two-axle car with parking on axle 2: the service run and the parking run, the driver
// pressing the pedal (450 and 350 units on the meter's two channels, below the pedal's
// limit of 500 N: a harder press is no valid braking) and then pulling the lever (400 and
// 300). Both runs are regular and advance by themselves; the command forces
// come from the meter's peaks, and each step summary judges the efficiency the final
// summary gives.
TEST(ProvaPiastreTempoReale, WholeTestOverAPseudoTerminal)
{
    BancoNuovePty banco(QStringLiteral("provapiastre_pty"));
    ASSERT_TRUE(banco.pty.isValid());
    benchsim::ControllerBoardLine& line = banco.line;
    TPROGRAMMA& programma = banco.programma;
    ServiziPiastre& servizi = banco.servizi;
    const QString& home = banco.home;
    // The pedal meter on its own line, COM6.
    benchsim::PedalMeter meter;
    meter.setScenario(&line.scenario());
    benchsim::PtyLine ptyPed{meter};
    ASSERT_TRUE(ptyPed.isValid());
    meter.startReadings(40);
    qputenv("TARVISK_PORTS", ("COM5=" + banco.pty.devicePath() + ",COM6=" + ptyPed.devicePath()).toLocal8Bit());
    TconnectPed ped;
    ped.logFolder = home;
    ped.numeroCampioni = banco.cypress.numeroCampioni;
    banco.cypress.ConnectPed = &ped;
    programma.ConnectPed = &ped;
    stazionamentoSulSecondoAsse(programma);
    programma.FLAGDEBUG = true;
    programma.VEICOLOINESAME.TIPOFRENOSTAZ = "MANO";
    programma.VEICOLOINESAME.AZIONAMENTOFRENOSTAZ = "MANO";
    servizi.CONFIGURAZIONE.NUMPORTAPED = 6;
    servizi.CONFIGURAZIONE.TIPOPEDOMETRO = 1;   // the serial meter

    OperatorePiastre vista;
    auto prova = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    int corsa = 0;
    vista.suTesto = [&](const QString& t1, const QString&, const QString&) {
        if (t1 != "ESECUZIONE PROVA")
            return;
        ++corsa;
        benchsim::Scenario& s = line.scenario();
        const qint64 t0 = s.elapsedMs();
        for (int p = 1; p <= 4; ++p)
            benchsim::ruotaSuPiastra(s, {p, p <= 2 ? 450.0 : 350.0, t0 + 1000, t0 + 6500,
                                         p <= 2 ? 300.0 : 200.0, t0 + 3000, 2000});
        const double p1 = corsa == 1 ? 450 : 400, p2 = corsa == 1 ? 350 : 300;
        s.set(benchsim::quantity::pedale1, benchsim::Curve{{t0 + 1800, 0}, {t0 + 2300, p1}, {t0 + 3700, p1}, {t0 + 4200, 0}});
        s.set(benchsim::quantity::pedale2, benchsim::Curve{{t0 + 1800, 0}, {t0 + 2300, p2}, {t0 + 3700, p2}, {t0 + 4200, 0}});
    };
    const qint64 durata = eseguiTempoReale(*prova, vista, 60000, false);
    qunsetenv("TARVISK_PORTS");
    const QString testi = vista.testi.join("\n");
    ASSERT_TRUE(prova->PROVATERMINATA) << testutil::readFile(home + "/error.log").toStdString();
    EXPECT_EQ(corsa, 2) << "each run advanced by itself";
    EXPECT_TRUE(vista.finale.compilato);
    const TRISULTATIASSETOTALE& rv = prova->RISULTATIVEICOLO;
    EXPECT_GT(rv[1].FRENOSX, 2500);
    // The meter's peaks of each run.
    EXPECT_EQ(rv[1].PED1, 450);
    EXPECT_EQ(rv[1].PED2, 350);
    EXPECT_EQ(rv[2].PED1, 450);
    EXPECT_EQ(rv[3].PED1, 400);
    EXPECT_EQ(rv[3].PED2, 300);
    EXPECT_TRUE(rv[3].STAZIONAMENTO);

    // Each run's summary: regular, and the efficiency the final summary gives.
    ASSERT_GE(vista.passi.size(), 2);
    const TRIEPILOGOPASSOPIASTRE& servizio = vista.passi[0];
    const TRIEPILOGOPASSOPIASTRE& stazionamento = vista.passi.last();
    EXPECT_TRUE(servizio.PROVAREGOLARE) << servizio.fuoriLimite.join("; ").toStdString();
    EXPECT_TRUE(stazionamento.PROVAREGOLARE) << stazionamento.fuoriLimite.join("; ").toStdString();
    EXPECT_GE(servizio.EFFSERV.testo.toInt(), 50);
    EXPECT_EQ(servizio.EFFSERV.testo, vista.finale.EFFTOTALESERVIZIO.testo);
    EXPECT_EQ(servizio.EFFSERV.giudizio, TGIUDIZIO::Superato);
    EXPECT_EQ(servizio.PED1PARZIALE.testo, "450");
    EXPECT_GE(stazionamento.EFFSERV.testo.toInt(), 16);
    EXPECT_EQ(stazionamento.EFFSERV.testo, vista.finale.EFFTOTALESTAZ.testo);
    EXPECT_EQ(stazionamento.EFFSERV.giudizio, TGIUDIZIO::Superato);
    EXPECT_EQ(stazionamento.PED1PARZIALE.testo, "400");
    EXPECT_TRUE(servizio.VELOCITA.testo.endsWith(" km/h"));
    EXPECT_EQ(vista.finale.ESITOFINALE.testo, "TEST POSITIVO");
    // The run's trace blocks, in the order the computations ran.
    const QString log = QString::fromLatin1(testutil::readFile(home + "/error.log"));
    const QStringList attese{"PESODIN 0        :", "Velocit\u00e0 rilevata:", "err_IntervPDX    :",
                             "ASSE POSTERIORE - STAZIONAMENTO", "Inizio Calcolo Pedometro", "Fine Calcolo Efficienza",
                             "Inizio Visualizza riepilogo", "Fine Visualizza grafico"};
    qsizetype da = 0;
    for (const QString& riga : attese) {
        const qsizetype i = log.indexOf(riga, da);
        EXPECT_GE(i, 0) << riga.toStdString();
        da = std::max<qsizetype>(i, da);
    }

    // The brake-test file takes the command forces; no missing-force code.
    referti::Prova riferimento;
    TSCRITTOREREFERTIPIASTRE scrittore(programma, prova->RISULTATIVEICOLO, riferimento.dati);
    ASSERT_TRUE(scrittore.SALVA_FILE_PFR_200(home));
    const QString pfr = home + "/REFERTO.PFR";
    EXPECT_EQ(chiave(pfr, "DettagliFreniAsse_1", "SforzoPedale"), "450");
    EXPECT_EQ(chiave(pfr, "DettagliFrenoStazionamentoAsse_2", "SforzoStaz"), "400");
    EXPECT_EQ(chiave(pfr, "ProvaFreni", "CodErrore"), "");
    EXPECT_LT(durata, 45000) << testi.toStdString();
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

// One reply of the board lost in the first run, on the real clock: the request waits its
// 2 s, the channel is asked again in the next pass and the run gives its results, with no
// word of a board that is not connected. The operator leaves at the step's summary.
TEST(ProvaPiastreTempoReale, AReplyLostDuringTheRunIsAskedAgainAndTheRunGivesItsResults)
{
    BancoNuovePty banco(QStringLiteral("provapiastre_persa_pty"));
    ASSERT_TRUE(banco.pty.isValid());
    benchsim::ControllerBoardLine& line = banco.line;
    benchsim::ControllerBoard& board = banco.board;
    OperatorePiastre vista;
    auto prova = std::make_unique<TPROVAPIASTRE>(banco.programma, banco.servizi, vista);
    qint64 inizio = -1;
    vista.suTesto = [&](const QString& t1, const QString&, const QString&) {
        if (t1 != "ESECUZIONE PROVA" || inizio >= 0)
            return;
        inizio = line.scenario().elapsedMs();
        for (int p = 1; p <= 4; ++p)
            benchsim::ruotaSuPiastra(line.scenario(), {p, 400.0, inizio + 1000, inizio + 8000, 250.0, inizio + 3000, 2000});
        benchsim::BoardFault persa = benchsim::BoardFault::silence();
        persa.times = 1;
        board.setFault('M', persa);
    };
    bool riepilogo = false;
    vista.suPulsanti = [&](const std::array<QString, 4>& d) {
        if (d[2] == "F3 - AVANTI" && !riepilogo) {
            riepilogo = true;
            QTimer::singleShot(200, [&prova] { prova->ESC(); });
        }
    };
    QTimer guardia;
    guardia.setSingleShot(true);
    QObject::connect(&guardia, &QTimer::timeout, [&prova] { prova->ESC(); });
    guardia.start(40000);
    QElapsedTimer orologio;
    orologio.start();
    prova->esegui();
    guardia.stop();
    const std::string testi = vista.testi.join("\n").toStdString();
    EXPECT_TRUE(riepilogo) << testi;
    EXPECT_FALSE(vista.testi.join("\n").contains("PROVAFRENI NON CONNESSO")) << testi;
    EXPECT_GT(prova->RISULTATIVEICOLO[1].FRENOSX, 2000) << testi;
    EXPECT_GT(prova->RISULTATIVEICOLO[1].FRENODX, 2000) << testi;
    EXPECT_LT(orologio.elapsed(), 30000);
}
