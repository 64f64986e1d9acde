// Boards that fall silent during a plate test, on each acquisition path and in the wait for
// the plates to empty, under the manual clock: an acquisition polls on to its own time
// limit (a lost reply is only asked again), the wait for the plates to empty tells the
// operator within the client's own retries; he repeats the step (F1, the line tried again)
// or leaves (F4); nothing is written.
#include "provapiastrefixture.h"

#include "instruments/connectpiastre.h"

#include "benchsim/scenario.h"
#include "benchsim/schedepiastre.h"

#include <QFile>

namespace {

const std::array<QString, 4> kRigaLineaMuta{QStringLiteral("F1 - RIPETI"), QStringLiteral(" "), QStringLiteral(" "),
                                            QStringLiteral("F4 - USCITA")};

// What the operator saw of a silent line, and when.
struct Esito {
    qint64 silenzioMs = -1;    // the line fell silent (clock ms)
    qint64 rigaMs = -1;        // the F1/F4 row came up
    int righe = 0;             // times it came up
    bool fine = false;         // the test returned from esegui()
};

// The whole test with an operator who advances wherever the row offers it and, when the
// line falls silent, answers with `tasto` (1: F1 after `primaDiF1`, 4: F4), 300 ms after the
// row appears. Esc after ten minutes ends a test that hangs.
void eseguiConLineaMuta(platform::ManualClock& clk, TPROVAPIASTRE& p, OperatorePiastre& vista, Esito& e, int tasto,
                        const std::function<void()>& primaDiF1 = {})
{
    vista.suPulsanti = [&, tasto](const std::array<QString, 4>& d) {
        if (d[2] == "F3 - AVANTI") {
            clk.scheduleIn(300, [&p] { p.PULSANTE3Click(); });
        } else if (d == kRigaLineaMuta) {
            if (e.rigaMs < 0)
                e.rigaMs = clk.nowMs();
            ++e.righe;
            const int t = e.righe == 1 ? tasto : 4;
            clk.scheduleIn(300, [&p, t, primaDiF1] {
                if (t == 1 && primaDiF1)
                    primaDiF1();
                t == 1 ? p.PULSANTE1Click() : p.PULSANTE4Click();
            });
        }
    };
    const quint64 guardia = clk.scheduleIn(600000, [&p] { p.ESC(); });
    p.esegui();
    clk.cancel(guardia);
    vista.suPulsanti = nullptr;
    e.fine = true;
}

// A car on the four plates of new plate boards.
class LineaMutaSchedeNuove : public PiastreSulBanco {
protected:
    TConnectPIASTRE piastre;
    int passaggi = 0;

    void SetUp() override
    {
        PiastreSulBanco::SetUp();
        programma.ConnectPiatsre = &piastre;
        piastre.logFolder = home;
        autoSuQuattroPiastre(programma);
        programma.STAZIONAMENTO = true;
        programma.VEICOLOINESAME.FRENOSTAZ = "2";
        programma.SOGLIAFORZASTAZ = 500;
        programma.SOGLIAEFFFRENOSTAZ = 16;
        programma.SOGLIADISSFRENOSTAZ = 30;
        servizi.CONFIGURAZIONE.TIPOPFR = "K2240 LD ";
    }
    // The car crosses the plates at every run; the board falls silent 1.5 s into the first.
    void silenzioNelPrimoPasso(Esito& e)
    {
        vista.suTesto = [this, &e](const QString& t1, const QString&, const QString&) {
            if (t1 != "ESECUZIONE PROVA")
                return;
            passaggio(clk.nowMs());
            if (e.silenzioMs < 0) {
                e.silenzioMs = clk.nowMs() + 1500;
                board.setFault(0, benchsim::BoardFault::silentFrom(e.silenzioMs));
            }
        };
    }
    void passaggio(qint64 t0)
    {
        ++passaggi;
        for (int k = 1; k <= 4; ++k)
            benchsim::ruotaSuPiastra(line.scenario(),
                                     {k, k <= 2 ? 450.0 : 350.0, t0 + 1000, t0 + 8000, k <= 2 ? 300.0 : 200.0, t0 + 3000, 2000});
    }
};

} // namespace

TEST_F(LineaMutaSchedeNuove, BoardsSilent1500MsIntoTheFirstRunEndTheAcquisitionAtItsLimitAndF4Leaves)
{
    auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    Esito e;
    silenzioNelPrimoPasso(e);
    eseguiConLineaMuta(clk, *p, vista, e, 4);
    const std::string testi = vista.testi.join("\n").toStdString();
    EXPECT_TRUE(vista.mostrato("PROVAFRENI NON CONNESSO|VERIFICARE IMPOSTAZIONI| ")) << testi;
    ASSERT_GE(e.rigaMs, 0) << testi;
    // The acquisition polls the silent line to its three-minute limit (checked between
    // passes of the eight channels, 2 s each), then the wait for the plates to empty gives
    // up after one plate read (three rounds of 2 s).
    EXPECT_GE(e.rigaMs - e.silenzioMs, 180000 - 1500);
    EXPECT_LE(e.rigaMs - e.silenzioMs, 180000 + 8 * 2000 + 6000 + 1000);
    EXPECT_TRUE(QString::fromLatin1(testutil::readFile(home + "/error.log")).contains("TEMPO DI ATTESA OLTRE I LIMITI"));
    EXPECT_EQ(e.righe, 1);
    EXPECT_LT(clk.nowMs() - e.rigaMs, 1000) << "no wait on the silent line after F4";
    EXPECT_FALSE(p->PROVAPFRATTIVA);
    EXPECT_FALSE(p->PROVATERMINATA);
    EXPECT_GE(vista.chiusure, 1);
    EXPECT_FALSE(QFile::exists(home + "/REFERTO.PFR"));
    EXPECT_FALSE(vista.titoli.contains("RIEPILOGO FINALE"));
}

TEST_F(LineaMutaSchedeNuove, F1TriesTheLineAgainAndTheStepRunsOnceItAnswers)
{
    auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    Esito e;
    silenzioNelPrimoPasso(e);
    // The cable is put back before F1.
    eseguiConLineaMuta(clk, *p, vista, e, 1, [this] { board.clearFaults(); });
    EXPECT_EQ(e.righe, 1);
    EXPECT_TRUE(p->PROVATERMINATA) << vista.testi.join("\n").toStdString();
    EXPECT_EQ(passaggi, 3) << "the first run again, then the parking run";
    EXPECT_TRUE(vista.finale.compilato);
    EXPECT_GT(p->RISULTATIVEICOLO[1].FRENOSX, 2500);
    EXPECT_TRUE(p->RISULTATIVEICOLO[3].STAZIONAMENTO);
}

TEST_F(LineaMutaSchedeNuove, BoardsSilentWhileTheCarLeavesThePlatesAreReportedAndNotWaitedOn)
{
    auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    Esito e;
    vista.suTesto = [&](const QString& t1, const QString&, const QString&) {
        if (t1 == "ESECUZIONE PROVA")
            passaggio(clk.nowMs());
    };
    // The line falls silent as the first run's summary comes up: the automatic advance, then
    // the wait for the plates to empty.
    vista.suTesto = [&, prima = vista.suTesto](const QString& t1, const QString& t2, const QString& t3) {
        prima(t1, t2, t3);
        if (t1 == "ELABORAZIONE DATI ESEGUITA" && e.silenzioMs < 0) {
            e.silenzioMs = clk.nowMs();
            board.setFault(0, benchsim::BoardFault::silence());
        }
    };
    eseguiConLineaMuta(clk, *p, vista, e, 4);
    const std::string testi = vista.testi.join("\n").toStdString();
    EXPECT_TRUE(vista.mostrato("PROVAFRENI NON CONNESSO|VERIFICARE IMPOSTAZIONI| ")) << testi;
    ASSERT_GE(e.rigaMs, 0) << testi;
    // The automatic advance after 2 s, then one plate read's three rounds of sends.
    EXPECT_LE(e.rigaMs - e.silenzioMs, 2000 + 300 + 6000 + 1000);
    EXPECT_EQ(passaggi, 1);
    EXPECT_FALSE(p->PROVATERMINATA);
    EXPECT_GE(vista.chiusure, 1);
    EXPECT_LT(clk.nowMs() - e.rigaMs, 1000);
    EXPECT_FALSE(QFile::exists(home + "/REFERTO.PFR"));
}

// The multi-plate truck bench: its three boards fall silent 1.5 s into the first run.
TEST(LineaMutaMultipiastra, BoardsSilentDuringTheTruckRunAreReportedAndF4Leaves)
{
    platform::ManualClock clk;
    platform::ScopedClock useClock{clk};
    benchsim::ControllerBoardLine line;
    benchsim::InProcessLine joined{QStringLiteral("COM5"), line};
    const QString home = testutil::freshDir(QStringLiteral("lineamuta_autocarro"));
    TconnectScheda cypress;
    TConnectPIASTRE piastre;
    TPROGRAMMA programma;
    ServiziPiastre servizi;
    autocarroSulBanco(line, cypress, piastre, programma, servizi, home);
    OperatorePiastre vista;
    auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    Esito e;
    vista.suTesto = [&](const QString& t1, const QString&, const QString&) {
        if (t1 != "ESECUZIONE PROVA" || e.silenzioMs >= 0)
            return;
        passaggioAutocarro(line.scenario(), clk.nowMs(), false);
        e.silenzioMs = clk.nowMs() + 1500;
        for (int indirizzo : {2, 4, 8})
            line.board(indirizzo)->setFault(0, benchsim::BoardFault::silentFrom(e.silenzioMs));
    };
    eseguiConLineaMuta(clk, *p, vista, e, 4);
    const std::string testi = vista.testi.join("\n").toStdString();
    EXPECT_TRUE(vista.mostrato("PROVAFRENI NON CONNESSO|VERIFICARE IMPOSTAZIONI| ")) << testi;
    ASSERT_GE(e.rigaMs, 0) << testi;
    // The truck's acquisition polls to its five-minute limit (checked between passes of
    // the bench's twenty channels, 2 s each), then the wait for the plates to empty gives
    // up after one plate read.
    EXPECT_GE(e.rigaMs - e.silenzioMs, 300000 - 1500);
    EXPECT_LE(e.rigaMs - e.silenzioMs, 300000 + 20 * 2000 + 6000 + 1000);
    EXPECT_TRUE(QString::fromLatin1(testutil::readFile(home + "/error.log")).contains("TEMPO DI ATTESA OLTRE I LIMITI"));
    EXPECT_FALSE(p->PROVATERMINATA);
    EXPECT_GE(vista.chiusure, 1);
    EXPECT_LT(clk.nowMs() - e.rigaMs, 1000);
}

// Old plate boards: silent before the vehicle arrives (the wait for it has no limit of its
// own) or 1.5 s into the run; F4 leaves, or F1 with the line back repeats the step.
TEST(LineaMutaSchedeVecchie, SilentPlatesEndTheWaitForTheCarAndTheReadLoop)
{
    struct Caso {
        const char* nome;
        qint64 silenzioMs;   // after the step's start; the car arrives at 1000 ms
        int tasto;
    };
    const Caso casi[] = {
        {"silent before the car arrives, F4", 500, 4},
        {"silent 1.5 s into the run, F4", 1500, 4},
        {"silent 1.5 s into the run, F1 with the line back", 1500, 1},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        BancoVecchieSchede banco("lineamuta_vecchie");
        platform::ManualClock& clk = banco.clk;
        benchsim::PlateBoards& boards = banco.boards;
        benchsim::Scenario& scenario = banco.scenario;
        TConnectPIASTRE& piastre = banco.piastre;
        TPROGRAMMA& programma = banco.programma;
        ServiziPiastre& servizi = banco.servizi;
        const QString& home = banco.home;
        OperatorePiastre vista;
        auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
        Esito e;
        int passaggi = 0;
        vista.suTesto = [&](const QString& t1, const QString&, const QString&) {
            if (t1 != "ESECUZIONE PROVA")
                return;
            ++passaggi;
            benchsim::PlateBoards::Passaggio pass;
            pass.arrivoMs = scenario.elapsedMs() + 1000;
            benchsim::PlateBoards::passaggio(scenario, pass);
            if (e.silenzioMs < 0) {
                e.silenzioMs = clk.nowMs() + caso.silenzioMs;
                clk.schedule(e.silenzioMs, [&boards] {
                    for (int k = 1; k <= 4; ++k)
                        boards.setFault(k, {benchsim::GuastoPiastra::Tipo::Silenzio});
                });
            }
        };
        eseguiConLineaMuta(clk, *p, vista, e, caso.tasto, [&boards] { boards.clearFaults(); });
        const std::string testi = vista.testi.join("\n").toStdString();
        EXPECT_TRUE(vista.mostrato("ERRORE|ERRORE LETTURA FRENATA|PROVAFRENI NON CONNESSO")) << testi;
        ASSERT_GE(e.rigaMs, 0) << testi;
        // At most two rounds of the four plates, each exchange giving up after its four
        // attempts of the silence time (the settings' maxerrordt).
        EXPECT_LE(e.rigaMs - e.silenzioMs, 2 * 4 * 4 * (piastre.TIMEOUTLETTURA + 1)) << testi;
        EXPECT_EQ(e.righe, 1);
        if (caso.tasto == 4) {
            EXPECT_FALSE(p->PROVATERMINATA);
            EXPECT_GE(vista.chiusure, 1);
            EXPECT_LT(clk.nowMs() - e.rigaMs, 1000) << "no wait on the silent line";
        } else {
            EXPECT_TRUE(p->PROVATERMINATA) << testi;
            EXPECT_EQ(passaggi, 2);
            EXPECT_NEAR(p->RISULTATIVEICOLO[1].FRENOSX, 3000, 150);
        }
        EXPECT_FALSE(QFile::exists(home + "/REFERTO.PFR"));
    }
}

// The last step done, the plates fall silent while the car leaves: the results are complete,
// so the final summary follows without waiting on the line.
TEST(LineaMutaSchedeVecchie, SilentAfterTheLastStepGoesToTheFinalSummary)
{
    BancoVecchieSchede banco("lineamuta_fine");
    platform::ManualClock& clk = banco.clk;
    benchsim::PlateBoards& boards = banco.boards;
    benchsim::Scenario& scenario = banco.scenario;
    TPROGRAMMA& programma = banco.programma;
    ServiziPiastre& servizi = banco.servizi;
    const QString& home = banco.home;
    OperatorePiastre vista;
    auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    vista.suTesto = [&](const QString& t1, const QString&, const QString&) {
        if (t1 == "ESECUZIONE PROVA") {
            benchsim::PlateBoards::Passaggio pass;
            pass.arrivoMs = scenario.elapsedMs() + 1000;
            benchsim::PlateBoards::passaggio(scenario, pass);
        }
    };
    TPROVAPIASTRE* q = p.get();
    vista.suPulsanti = [&](const std::array<QString, 4>& d) {
        if (d[2] == "F3 - AVANTI")
            clk.scheduleIn(300, [&, q] {
                for (int k = 1; k <= 4; ++k)
                    boards.setFault(k, {benchsim::GuastoPiastra::Tipo::Silenzio});
                q->PULSANTE3Click();
            });
    };
    const quint64 guardia = clk.scheduleIn(600000, [q] { q->ESC(); });
    p->esegui();
    clk.cancel(guardia);
    EXPECT_TRUE(p->PROVATERMINATA) << vista.testi.join("\n").toStdString();
    EXPECT_TRUE(vista.finale.compilato);
    EXPECT_EQ(vista.titoli.last(), QStringLiteral("RIEPILOGO FINALE"));
    EXPECT_LT(clk.nowMs(), 60000);
    EXPECT_TRUE(QString::fromLatin1(testutil::readFile(home + "/error.log")).contains("Attesa discesa non eseguita"));
}
