// Start-up of the plate test on new plate boards against the simulated boards: the
// silent board, the address moves of the "VK rev4/5" boards, the zeroing with its retries
// and its failure, Esc during zeroing and triggers (every channel and plate left still gets
// its one attempt), and the active plates.
#include "provapiastrefixture.h"

TEST_F(ProvaPiastre, SilentBoardEndsTheStartUpWithNothingSent)
{
    board.setFault(0, benchsim::BoardFault::silence());
    auto provaP = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    TPROVAPIASTRE& prova = *provaP;
    prova.esegui();
    EXPECT_TRUE(vista.mostrato("PROVAFRENI NON CONNESSO|VERIFICARE IMPOSTAZIONI| "));
    EXPECT_FALSE(prova.PROVAPFRATTIVA);
    EXPECT_EQ(vista.chiusure, 1);
    EXPECT_EQ(richieste('R'), 0) << "no zeroing";
    EXPECT_EQ(richieste('T'), 0) << "no trigger";
    EXPECT_EQ(richieste('A'), 0);
    EXPECT_TRUE(testutil::readFile(home + "/error.log").contains("ERRORE COMUNICAZIONE SCHEDA."));
}

// A board line that does not open is a first board that does not answer: the same message,
// and the silence logged.
TEST_F(ProvaPiastre, ALineThatDoesNotOpenIsLoggedAsASilentBoard)
{
    servizi.CONFIGURAZIONE.NUMPORTA = 9;   // no device behind COM9
    auto prova = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    prova->esegui();
    EXPECT_TRUE(vista.mostrato("PROVAFRENI NON CONNESSO|VERIFICARE IMPOSTAZIONI| ")) << vista.testi.join("\n").toStdString();
    EXPECT_FALSE(prova->PROVAPFRATTIVA);
    EXPECT_EQ(vista.chiusure, 1);
    EXPECT_TRUE(line.requests().isEmpty());
    EXPECT_TRUE(testutil::readFile(home + "/error.log").contains("ERRORE COMUNICAZIONE SCHEDA."));
}

TEST_F(ProvaPiastre, VkRev4BoardsMoveToTheirNewAddresses)
{
    auto provaP = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    TPROVAPIASTRE& prova = *provaP;
    connetti();
    ASSERT_EQ(prova.versioniEIndirizzi(), QStringLiteral("VK rev4 2.1#B"));
    EXPECT_EQ(richieste('A', 2), 1);
    EXPECT_EQ(richieste('A', 8), 1);
    EXPECT_EQ(board.address(), 72);
    EXPECT_EQ(boardDx.address(), 78);
    EXPECT_EQ(programma.INDIRIZZOVUVIVED, QStringLiteral("72"));
    EXPECT_EQ(programma.INDIRIZZOPIASTRESX, QStringLiteral("72"));
    EXPECT_EQ(programma.INDIRIZZOPIASTREDX, QStringLiteral("78"));
    EXPECT_EQ(servizi.parametri.value("Indirizzi/Indirizzovuvived"), QStringLiteral("72"));
    EXPECT_EQ(servizi.parametri.value("Indirizzi/IndirizzopiastreDX"), QStringLiteral("78"));
    EXPECT_EQ(servizi.CONFIGURAZIONE.VERFIRMWARE, QStringLiteral("VK rev4 2.1"));
    EXPECT_EQ(servizi.configurazioniApplicate, 1);
    EXPECT_EQ(cypress.canaliINDIRIZZO[1], 72);

    // Already moved: left alone.
    line.clearRequests();
    ASSERT_EQ(prova.versioniEIndirizzi(), QStringLiteral("VK rev4 2.1#B"));
    EXPECT_EQ(richieste('A'), 0);
    EXPECT_EQ(servizi.configurazioniApplicate, 1);
}

TEST_F(ProvaPiastre, BoardsThatAreNotMovedByVersionOrModel)
{
    struct Caso {
        const char* nome;
        const char* versione;
        const char* modello;
    };
    const Caso casi[] = {
        {"another firmware", "VK rev3 1.0", "K2240 RMZ"},
        {"a model without left and right boards", "VK rev5 1.0", "K2240 LD "},
    };
    for (const auto& c : casi) {
        line.clearRequests();
        board.config().versione = c.versione;
        servizi.CONFIGURAZIONE.TIPOPFR = c.modello;
        programma.INDIRIZZOVUVIVED = "2";
        board.config().address = 2;
        auto provaP = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    TPROVAPIASTRE& prova = *provaP;
        connetti();
        prova.versioniEIndirizzi();
        EXPECT_EQ(richieste('A', 2), 0) << c.nome;
        EXPECT_EQ(programma.INDIRIZZOVUVIVED, QStringLiteral("2")) << c.nome;
    }
    EXPECT_EQ(richieste('V', 8), 0) << "a plain four-plate model reads the first board only";
}

TEST_F(ProvaPiastre, StartUpZeroesEveryChannelAndSetsTheTriggers)
{
    // The first channel's readings stay silent long enough for two whole zeroing attempts
    // to fail (every read retried by the client).
    benchsim::BoardFault f = benchsim::BoardFault::silence();
    f.times = 54;
    board.setFault('R', f);
    auto provaP = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    TPROVAPIASTRE& prova = *provaP;
    ASSERT_TRUE(prova.avvio());
    EXPECT_TRUE(prova.PROVAPFRATTIVA);
    EXPECT_EQ(richieste('T', 72), 4) << "one weight trigger per active plate";
    EXPECT_FALSE(vista.testi.join("\n").contains("ERRORE AZZERAMENTO"));
    const QByteArray log = testutil::readFile(home + "/error.log");
    EXPECT_TRUE(log.contains("Errore azzeramento canale 1 vuvived 1 tentativo n.1"));
    EXPECT_TRUE(log.contains("Errore azzeramento canale 1 vuvived 1 tentativo n.2"));
    EXPECT_FALSE(log.contains("tentativo n.3"));
    EXPECT_EQ(vista.titoli.value(0), QStringLiteral("K2240 RMZ"));
}

TEST_F(ProvaPiastre, ZeroingFailureAndEscStopTheTest)
{
    {
        board.setFault('R', benchsim::BoardFault::silence());
        auto provaP = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    TPROVAPIASTRE& prova = *provaP;
        prova.esegui();
        // The first centre line says it; the lines below still name the plate that failed.
        EXPECT_TRUE(vista.mostrato("ERRORE AZZERAMENTO|NON SALIRE SULLE PIATTAFORME|(VUVIVED 1)"))
            << vista.testi.join("\n").toStdString();
        EXPECT_FALSE(prova.PROVAPFRATTIVA);
        EXPECT_EQ(richieste('T'), 0);
        EXPECT_EQ(vista.chiusure, 1);
        // The start-up ran to its end all the same: the test's date is taken, no step ran.
        EXPECT_GT(prova.RISULTATIVEICOLO[1].DATAMISURA, 0);
        EXPECT_FALSE(vista.testi.join("\n").contains("ESECUZIONE PROVA"));
    }
    board.clearFaults();
    board.config().address = 2;
    programma.INDIRIZZOVUVIVED = "2";
    vista.testi.clear();
    auto provaP = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    TPROVAPIASTRE& prova = *provaP;
    vista.suTesto = [&](const QString&, const QString&, const QString& t3) {
        if (t3 == "(VUVIVED 2)")
            prova.ESC();
    };
    const QByteArray logPrima = testutil::readFile(home + "/error.log");
    prova.esegui();
    // Esc as plate 2's zeroing starts: every channel left gets its one attempt, which fails
    // at once and is logged, then "ERRORE AZZERAMENTO" under the last plate; no trigger.
    EXPECT_TRUE(vista.mostrato("ERRORE AZZERAMENTO|NON SALIRE SULLE PIATTAFORME|(VUVIVED 4)"))
        << vista.testi.join("\n").toStdString();
    EXPECT_TRUE(vista.mostrato("AZZERAMENTO SENSORI|NON SALIRE SULLE PIATTAFORME|(VUVIVED 3)"));
    const QByteArray logEsc = testutil::readFile(home + "/error.log").mid(logPrima.size());
    for (int k = 2; k <= 4; ++k)
        for (int hw : {2 * k - 1, 2 * k})
            EXPECT_TRUE(logEsc.contains(QStringLiteral("Errore azzeramento canale %1 vuvived %2 tentativo n.1").arg(hw).arg(k).toLatin1()))
                << hw;
    EXPECT_FALSE(logEsc.contains("tentativo n.2")) << "one attempt a channel after Esc";
    EXPECT_EQ(richieste('T'), 0);
    vista.testi.clear();
    board.config().address = 2;
    programma.INDIRIZZOVUVIVED = "2";
    auto prova2P = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    TPROVAPIASTRE& prova2 = *prova2P;
    vista.suTesto = [&](const QString&, const QString&, const QString& t3) {
        if (t3 == "IMPOSTAZIONE TRIGGER VUVIVED 2")
            prova2.ESC();
    };
    line.clearRequests();
    const QByteArray logPrimaTrigger = testutil::readFile(home + "/error.log");
    prova2.esegui();
    // Esc as plate 2's trigger is set: each plate left gets its one attempt, whose failure is
    // logged, then "ERRORE IMPOSTAZIONE TRIGGER" under the last plate.
    EXPECT_TRUE(vista.mostrato("ERRORE IMPOSTAZIONE TRIGGER|NON SALIRE SULLE PIATTAFORME|IMPOSTAZIONE TRIGGER VUVIVED 4"))
        << vista.testi.join("\n").toStdString();
    EXPECT_EQ(richieste('T'), 4) << "a trigger request for every active plate";
    const QByteArray logTrigger = testutil::readFile(home + "/error.log").mid(logPrimaTrigger.size());
    for (int k = 2; k <= 4; ++k)
        EXPECT_TRUE(logTrigger.contains(QStringLiteral("Errore impostazione trigger vuvived %1 tentativo n.1").arg(k).toLatin1())) << k;
}

TEST_F(ProvaPiastre, SingleAxleTestKeepsOnlyThePlatesOfItsAxle)
{
    for (int k = 1; k <= 6; ++k)
        servizi.parametri[QStringLiteral("CaratteristicheImpianto/Vuvived%1").arg(k)] = "1";
    programma.MONOASSE = true;
    programma.ASSEANTERIORE = true;
    auto provaP = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    TPROVAPIASTRE& prova = *provaP;
    EXPECT_EQ(prova.piastreAttive(), (std::set<int>{1, 2, 5}));
    programma.ASSEANTERIORE = false;
    EXPECT_EQ(prova.piastreAttive(), (std::set<int>{3, 4, 6}));
    programma.impiantoMultivuvived = true;
    EXPECT_EQ(prova.piastreAttive(), (std::set<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(ProvaPiastre, ASecondActivationDuringTheTestIsIgnored)
{
    auto provaP = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    TPROVAPIASTRE& prova = *provaP;
    int avvii = 0;
    vista.suTesto = [&](const QString& t1, const QString&, const QString&) {
        if (t1 == "CONNESSIONE AL PROVAFRENI") {
            ++avvii;
            prova.esegui();
        }
        if (t1 == "ESECUZIONE PROVA")
            prova.ESC();
    };
    prova.esegui();
    EXPECT_EQ(avvii, 1);
}

// The further boards of a six-plate bench (centre at 4, right at 8) and of a left/right
// model: each is read only after a good reply, and a silent one ends the start-up with its
// own log line.
TEST_F(ProvaPiastre, ASilentFurtherBoardIsLoggedByItsPlaceAndEndsTheStartUp)
{
    struct Caso {
        const char* nome;
        int piastre;
        const char* modello;
        int muta;                // the silent board's address
        const char* riga;        // logged always
        bool destraLetta;        // the right board's version was asked for
    };
    const Caso casi[] = {
        {"six plates, centre board silent", 6, "K2240 LD6", 4, "ERRORE COMUNICAZIONE SECONDA SCHEDA (#4)", false},
        {"six plates, right board silent", 6, "K2240 LD6", 8, "ERRORE COMUNICAZIONE TERZA SCHEDA (#8)", true},
        {"left and right boards, right silent", 4, "K2240 RMZ", 8, "ERRORE COMUNICAZIONE SECONDA SCHEDA (#8)", true},
    };
    benchsim::ControllerBoard& centrale = line.addBoard(4);
    centrale.config().versione = QStringLiteral("VK rev3 1.0#C");
    centrale.config().replyDelayMs = 2;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        line.clearRequests();
        board.clearFaults();
        boardDx.clearFaults();
        centrale.clearFaults();
        line.board(c.muta)->setFault(0, benchsim::BoardFault::silence());
        QFile::remove(home + "/error.log");
        vista.testi.clear();
        programma.NUMPIASTRETOT = c.piastre;
        programma.INDIRIZZOPIASTRECX = "4";
        servizi.CONFIGURAZIONE.TIPOPFR = c.modello;
        auto prova = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
        prova->esegui();
        EXPECT_TRUE(vista.mostrato("PROVAFRENI NON CONNESSO|VERIFICARE IMPOSTAZIONI| "))
            << vista.testi.join("\n").toStdString();
        EXPECT_FALSE(prova->PROVAPFRATTIVA);
        EXPECT_TRUE(testutil::readFile(home + "/error.log").contains(c.riga));
        EXPECT_EQ(richieste('V', 8) > 0, c.destraLetta);
        EXPECT_EQ(richieste('R'), 0) << "no zeroing";
    }
}

// A six-plate bench moves its centre "VK rev4" board from 4 to 74 as the others.
TEST_F(ProvaPiastre, SixPlatesMoveTheCentreBoardToo)
{
    benchsim::ControllerBoard& centrale = line.addBoard(4);
    centrale.config().versione = QStringLiteral("VK rev4 2.1#C");
    centrale.config().replyDelayMs = 2;
    programma.NUMPIASTRETOT = 6;
    programma.INDIRIZZOPIASTRECX = "4";
    servizi.CONFIGURAZIONE.TIPOPFR = "K2240 LD6";
    auto prova = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    connetti();
    ASSERT_EQ(prova->versioniEIndirizzi(), QStringLiteral("VK rev4 2.1#B"));
    EXPECT_EQ(centrale.address(), 74);
    EXPECT_EQ(programma.INDIRIZZOPIASTRECX, QStringLiteral("74"));
    EXPECT_EQ(servizi.parametri.value("Indirizzi/IndirizzopiastreCX"), QStringLiteral("74"));
    EXPECT_EQ(board.address(), 72);
    EXPECT_EQ(boardDx.address(), 78);
    EXPECT_EQ(richieste('V', 8), 1) << "a six-plate model that is no left/right model reads the right board once";
}
