// The plate test on old plate boards (the plate-board client's own line) against the
// simulated boards under the manual clock: zeroing, the wait for the vehicle, the recorded
// braking handed to the library with times 5, 10, ..., then Esc.
#include "provapiastrefixture.h"

#include "instruments/connectpiastre.h"

#include "benchsim/scenario.h"
#include "benchsim/schedepiastre.h"

#include <QFile>

TEST(ProvaPiastreVecchieSchede, ARunIsRecordedAndHandedToTheLibrary)
{
    platform::ManualClock clk;
    platform::ScopedClock useClock{clk};
    benchsim::PlateBoards boards;
    benchsim::InProcessLine joined{QStringLiteral("COM7"), boards};
    benchsim::Scenario scenario;
    boards.setScenario(&scenario);
    const QString home = testutil::freshDir(QStringLiteral("provapiastre_vecchie"));
    TConnectPIASTRE piastre;
    piastre.logFolder = home;

    TPROGRAMMA programma;
    programma.ConnectPiatsre = &piastre;
    programma.EXE_DIR = home;
    programma.TIPOSCHEDA = 0;
    autoSuQuattroPiastre(programma);
    ServiziPiastre servizi;
    servizi.CONFIGURAZIONE.NUMPORTA = 7;
    servizi.CONFIGURAZIONE.TIPOPEDOMETRO = 2;
    servizi.CONFIGURAZIONE.TIPOPFR = "K2240 LD ";

    OperatorePiastre vista;
    std::vector<CellInfo_PstrFreniKvr> consegnati;
    auto prova = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    prova->ingresso.campione = [&](int, const CellInfo_PstrFreniKvr& c) { consegnati.push_back(c); };
    vista.suTesto = [&](const QString& t1, const QString&, const QString&) {
        if (t1 != "ESECUZIONE PROVA")
            return;
        benchsim::PlateBoards::Passaggio p;
        p.arrivoMs = clk.nowMs() + 1000;
        p.durataFrenataMs = 1500;
        p.permanenzaMs = 6000;
        benchsim::PlateBoards::passaggio(scenario, p);
    };
    vista.suPulsanti = [&](const std::array<QString, 4>& d) {
        if (d[2] == "F3 - AVANTI")
            clk.scheduleIn(300, [&] { prova->PULSANTE3Click(); });
    };
    // Esc once the run has been analysed.
    const quint64 guardia = clk.scheduleIn(60000, [&] { prova->ESC(); });
    prova->esegui();
    clk.cancel(guardia);
    EXPECT_TRUE(vista.mostrato("PROVA IN CORSO|INIZIO ACQUISIZIONE FRENATA| ")) << vista.testi.join("\n").toStdString();
    ASSERT_GT(consegnati.size(), 100u);
    for (std::size_t j = 0; j < consegnati.size(); ++j)
        ASSERT_EQ(consegnati[j].t, static_cast<uint32_t>(5 * (j + 1))) << j;
    EXPECT_TRUE(vista.mostrato("ELABORAZIONE DATI ESEGUITA|RILEVAMENTO PICCO FRENATA IN CORSO|ATTENDERE"));
    EXPECT_FALSE(prova->PROVAPFRATTIVA) << "Esc ended the test";
    EXPECT_FALSE(QFile::exists(home + "/REFERTO.PFR"));
}
