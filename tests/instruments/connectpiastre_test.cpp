// The plate-board client against the simulated plate boards: exchanges, faults, zeroing
// and the braking read loop, under the manual clock (and one run over a pseudo-terminal).
#include "platefixtures.h"

#include "instruments/connectped.h"

#include "platform/dialogs.h"
#include "platform/serialport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTime>

using benchsim::GuastoPiastra;
using Tipo = GuastoPiastra::Tipo;

TEST_F(PlateClock, ExchangeReadsWeightAndBrakeAndLogsTheRequest)
{
    c->FLAGLOG = true;
    boards.setValues(1, 300, -200);
    ASSERT_TRUE(inviaP(1));
    EXPECT_EQ(c->PESO, 300);
    EXPECT_EQ(c->FRENO, -200);
    EXPECT_EQ(c->ERRORTYPE, 0);
    EXPECT_TRUE(log("COMPIASTRE.log").contains("DOMANDA:2-129-80-209-3-"));
    EXPECT_TRUE(log("COMPIASTRE.log").contains("RISPOSTA RICEVUTA:"));
}

TEST_F(PlateClock, FaultyRepliesAreRetriedAndFailAfterFourAttempts)
{
    struct Case {
        const char* name;
        GuastoPiastra guasto;
    };
    const Case cases[] = {
        {"silence", {Tipo::Silenzio}},
        {"another board's reply", {Tipo::AltraScheda}},
        {"bad checksum", {Tipo::Checksum}},
        {"noise without STX", {Tipo::Rumore}},
        {"40 bytes without ETX", {Tipo::SenzaEtx}},
        {"pieces 40 ms apart", {Tipo::Spezzata, 3, 40}},
    };
    boards.setValues(2, 1234, 56);
    for (const auto& k : cases) {
        boards.setFault(2, k.guasto);
        const int prima = boards.requestsFor(2, "P");
        const qint64 t0 = clk.nowMs();
        c->PESO = 77;
        EXPECT_FALSE(inviaP(2)) << k.name;
        EXPECT_EQ(c->ERRORTYPE, 2) << k.name;
        EXPECT_EQ(boards.requestsFor(2, "P") - prima, 4) << k.name;
        EXPECT_NE(c->PESO, 1234) << k.name;
        EXPECT_LT(clk.nowMs() - t0, 4 * 200) << k.name;
        // Once the board behaves again, the next attempt counts.
        boards.setFault(2, {k.guasto.tipo, k.guasto.pezzo, k.guasto.pausaMs, 1});
        EXPECT_TRUE(inviaP(2)) << k.name;
        EXPECT_EQ(c->PESO, 1234) << k.name;
    }
    EXPECT_TRUE(log("COMPIASTRE.log").contains("ERRORE: RAGGIUNTO MASSIMO TENTEATIVI"));
}

TEST_F(PlateClock, ReplySplitOverReadsIsAssembledWhileEachGapIsUnderTheSilenceTime)
{
    boards.setValues(1, 300, 200);
    boards.setFault(1, {Tipo::Spezzata, 2, 25});
    const qint64 t0 = clk.nowMs();
    ASSERT_TRUE(inviaP(1));
    EXPECT_EQ(c->PESO, 300);
    // Ten bytes in five pieces 25 ms apart: 100 ms in all, longer than one silence time.
    EXPECT_GE(clk.nowMs() - t0, 100);
    EXPECT_EQ(boards.requestsFor(1, "P"), 1);
}

TEST_F(PlateClock, ShortRepliesWithOrWithoutChecksumAndZeroingMask)
{
    boards.setFault(1, {Tipo::Corta});
    ASSERT_TRUE(c->INVIA_COMANDO(c->CREA_DOMANDA(1, "Z1")));
    EXPECT_FALSE(c->ERRORRISP);
    boards.setFault(2, {Tipo::Rifiuto});
    ASSERT_TRUE(c->INVIA_COMANDO(c->CREA_DOMANDA(2, "Z1")));
    EXPECT_TRUE(c->ERRORRISP);

    // Boards whose short reply is the status byte and one byte more, with no address.
    GuastoPiastra statoPrimo;
    statoPrimo.statoPrimo = true;
    boards.setFault(4, statoPrimo);
    c->ERRORRISP = true;
    ASSERT_TRUE(c->INVIA_COMANDO(c->CREA_DOMANDA(4, "K1" + TConnectPIASTRE::MASSATOADC(981))));
    EXPECT_FALSE(c->ERRORRISP);
    EXPECT_EQ(boards.requestsFor(4, "K1" + TConnectPIASTRE::MASSATOADC(981)), 1);
    statoPrimo.tipo = Tipo::Rifiuto;
    boards.setFault(3, statoPrimo);
    ASSERT_TRUE(c->INVIA_COMANDO(c->CREA_DOMANDA(3, "Z2")));
    EXPECT_TRUE(c->ERRORRISP);

    boards.setFault(3, {Tipo::Silenzio});
    // Plate 2 refuses (no Z2 after its Z1), plate 3 is silent, 1 and 4 are zeroed.
    EXPECT_EQ(c->AZZERAMENTOSENSORI(), 0b1001);
    EXPECT_EQ(boards.zeroings(1, 1), 2);
    EXPECT_EQ(boards.zeroings(1, 2), 1);
    EXPECT_EQ(boards.requestsFor(2, "Z2"), 0);
    EXPECT_EQ(boards.zeroings(4, 2), 1);
}

// The new address goes out as the character of the address + 128; the board answers at
// its new address afterwards. A refusal is a reply: ERRORRISP tells it. An address that
// does not fit the character sends nothing.
TEST_F(PlateClock, NewAddressIsTheCharacterAddressPlus128)
{
    ASSERT_TRUE(c->IMPOSTAINDIRIZZO(2, 5));
    EXPECT_FALSE(c->ERRORRISP);
    QByteArray atteso("c");
    atteso.append(static_cast<char>(133));
    EXPECT_EQ(boards.requests().back().address, 2);
    EXPECT_EQ(boards.requests().back().comando, atteso);
    EXPECT_EQ(boards.address(2), 5);
    boards.setValues(2, 42, 0);
    ASSERT_TRUE(inviaP(5));
    EXPECT_EQ(c->PESO, 42);

    boards.setFault(3, {Tipo::Rifiuto});
    ASSERT_TRUE(c->IMPOSTAINDIRIZZO(3, 6));
    EXPECT_TRUE(c->ERRORRISP);

    const qsizetype inviate = boards.requests().size();
    EXPECT_FALSE(c->IMPOSTAINDIRIZZO(1, 128));
    EXPECT_FALSE(c->IMPOSTAINDIRIZZO(200, 1));
    EXPECT_EQ(boards.requests().size(), inviate);
}

TEST_F(PlateClock, ClimbIgnoresAFaultyWeightAndEndsOnTheTriggerOrTheStop)
{
    c->TRIGGERPESO = 150;
    boards.setValues(3, 30000, 0);
    stopAt(clk.nowMs() + 2000);
    EXPECT_FALSE(c->SALITA_VUVIVED("AUTO"));
    EXPECT_GE(clk.nowMs(), 2000);
    // Plates 1 and 2 are not watched on a full test.
    EXPECT_EQ(boards.requestsFor(1, "P"), 0);

    c->STOPLETTURA = false;
    boards.setValues(3, 0, 0);
    clk.schedule(clk.nowMs() + 500, [this] { boards.setValues(4, 150, 0); });
    const qint64 t0 = clk.nowMs();
    EXPECT_TRUE(c->SALITA_VUVIVED("AUTO"));
    EXPECT_GE(clk.nowMs() - t0, 500);
    EXPECT_EQ(c->tempo1, clk.nowMs());
    EXPECT_EQ(c->ATTESAASSE, (std::set<int>{3, 4}));
}

TEST(PlateReadLoop, PlateChoiceFollowsTheTestKind)
{
    TConnectPIASTRE c;
    c.STOPLETTURA = true;   // choose the plates only
    struct Case {
        const char* tipo;
        bool monoasse, anteriore, dis3, dis4;
        std::set<int> attesa, lettura;
    };
    const Case cases[] = {
        {"AUTO", false, false, false, false, {3, 4}, {1, 2, 3, 4}},
        {"AUTO", false, false, true, true, {3, 4}, {1, 2}},
        {"MOTO", true, true, false, false, {1, 2}, {1, 2}},
        {"AUTO", true, false, true, false, {3, 4}, {3, 4}},
        {"AUTOCARRO", false, true, false, false, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"AUTOCARRO", false, false, false, false, {3, 4}, {3, 4}},
    };
    for (const auto& k : cases) {
        c.MONOASSE = k.monoasse;
        c.ASSEANTERIORE = k.anteriore;
        c.VUVIVED3DISABILITATA = k.dis3;
        c.VUVIVED4DISABILITATA = k.dis4;
        EXPECT_FALSE(c.SALITA_VUVIVED(k.tipo));
        EXPECT_EQ(c.ATTESAASSE, k.attesa) << k.tipo;
        EXPECT_EQ(c.LETTURAASSE, k.lettura) << k.tipo;
    }
}

TEST_F(PlateClock, RunWithoutBrakingSucceedsAfterMaxReadingsWithThresholdsFromTheWeights)
{
    c->FLAGLOG = true;
    c->LETTURAASSE = {1, 2, 3, 4};
    c->MAXLETTURE = 40;
    c->TRIGGERFRENO = 60;
    boards.setValues(1, 100, 0);
    boards.setValues(2, 101, 0);
    boards.setValues(3, 4000, 0);
    boards.setValues(4, 0, 0);
    ASSERT_TRUE(c->AVVIO_LETTURA_FRENATA());
    EXPECT_EQ(c->LETTUREPROVA, 40);
    // 100 or less: weight + 100; above: the percentage of the weight.
    EXPECT_TRUE(log("error.log").contains("SOGLIE:  200 61 2400 100")) << log("error.log").left(2000).toStdString();
    // Constant weights resample to themselves.
    ASSERT_GT(c->NUMLETTURAFRENATA, 2);
    EXPECT_LE(c->NUMLETTURAFRENATA, kMaxLettureFrenata);
    EXPECT_EQ(c->DATAFRENATA[2].p[2], 4000);
    EXPECT_EQ(c->DATAFRENATA[2].p[0], 100);
}

TEST_F(PlateClock, StableWeightsAfterTheBrakingEndTheRunAndEmptyPlatesCountAsStable)
{
    c->LETTURAASSE = {1, 2, 3, 4};
    c->MAXLETTURE = 1500;
    c->TRIGGERFRENO = 10;
    c->stabilita = true;
    c->DEVSTANDARD = 5;
    c->TEMPOSTABILITA = 0;
    boards.setValues(1, 1000, 500);
    // The braking starts in cycle 1 (500 > 100) and ends in cycle 2; the 20 stability
    // samples are cycles 2 to 21.
    clk.schedule(clk.nowMs() + 2, [this] { boards.setValues(1, 1000, 0); });
    ASSERT_TRUE(c->AVVIO_LETTURA_FRENATA());
    EXPECT_EQ(c->LETTUREPROVA, 21);
}

// The stability samples begin once TEMPOSTABILITA ms have passed since the start, counted
// after the cycle's pause: with a pause of 200 ms and 300 ms the braking ends in cycle 2
// (row time about 200 ms, 400 ms after the pause), so cycle 2 is already the first sample.
// The trace names the plates 1 to 4.
TEST_F(PlateClock, StabilitySamplesStartAfterTheCyclePauseAndTheTraceNamesPlatesOneToFour)
{
    c->FLAGLOG = true;
    c->LETTURAASSE = {1, 2, 3, 4};
    c->MAXLETTURE = 1500;
    c->TRIGGERFRENO = 10;
    c->stabilita = true;
    c->DEVSTANDARD = 5;
    c->TEMPOSTABILITA = 300;
    c->dt = 200;
    boards.setValues(1, 1000, 500);
    boards.setValues(4, 800, 0);
    clk.schedule(clk.nowMs() + 100, [this] { boards.setValues(1, 1000, 0); });
    ASSERT_TRUE(c->AVVIO_LETTURA_FRENATA());
    EXPECT_EQ(c->LETTUREPROVA, 21);
    const QString traccia = log("error.log");
    for (const char* riga : {"Vuvived1 - Valore1: 1000", "Vuvived4 - Valore20: 800", "MEDIA1: 1000", "MEDIA4: 800",
                             "DSR3: 0", "K:4"})
        EXPECT_TRUE(traccia.contains(QLatin1String(riga))) << riga;
    EXPECT_FALSE(traccia.contains(QLatin1String("Vuvived0 - "))) << traccia.right(1500).toStdString();
}

TEST_F(PlateClock, MaxReadingsAboveTheTableAreClamped)
{
    c->LETTURAASSE = {1};
    c->MAXLETTURE = 5000;
    ASSERT_TRUE(c->AVVIO_LETTURA_FRENATA());
    EXPECT_EQ(c->MAXLETTURE, kRigheFrenata);
    EXPECT_EQ(c->LETTUREPROVA, kRigheFrenata);
}

TEST_F(PlateClock, APlateThatStopsAnsweringCarriesThePreviousCycleAndPedalsAreTakenEveryCycle)
{
    TconnectPed ped;
    ped.impostaPedalometro1(321);
    ped.impostaPedalometro2(-5);
    c->ConnectPed = &ped;
    c->LETTURAASSE = {1, 2};
    c->MAXLETTURE = 30;
    c->TRIGGERFRENO = 50;
    boards.setValues(1, 700, 0);
    boards.setValues(2, 900, 0);
    // Plate 2 goes silent after the first cycles, plate 1 keeps answering.
    clk.schedule(clk.nowMs() + 6, [this] { boards.setFault(2, {Tipo::Silenzio}); });
    ASSERT_TRUE(c->AVVIO_LETTURA_FRENATA());
    // The raw rows were resampled; every row still holds plate 2's last value.
    for (int f = 1; f <= c->NUMLETTURAFRENATA; ++f) {
        EXPECT_EQ(c->DATAFRENATA[static_cast<std::size_t>(f)].p[1], 900) << f;
        EXPECT_EQ(c->DATAFRENATA[static_cast<std::size_t>(f)].p[0], 700) << f;
    }
    // Plates 3 and 4 are not read in this front run: the rows keep the pedal forces all
    // the same, for the brake-peak analysis to check them against the vehicle's limit.
    EXPECT_EQ(c->DATAFRENATA[1].pdl1, 321);
    EXPECT_EQ(c->LETTUREPROVA, 30);
    EXPECT_EQ(c->DATAFRENATA[30].pdl1, 321);
    EXPECT_EQ(c->DATAFRENATA[30].pdl2, -5);
}

TEST_F(PlateClock, SinglePlateReadFailsWhenAPlateOfTheAxleDoesNotAnswer)
{
    c->LETTURAASSE = {1, 2};
    boards.setValues(1, 500, 0);
    boards.setValues(2, 600, 0);
    EXPECT_TRUE(c->AVVIO_LETTURA_PIASTRE());
    EXPECT_DOUBLE_EQ(c->CALCOLO_PESOTOTALE_PIASTRE(true, true), 1100.0);
    boards.setFault(2, {Tipo::Silenzio});
    EXPECT_FALSE(c->AVVIO_LETTURA_PIASTRE());
    EXPECT_DOUBLE_EQ(c->CALCOLO_PESOTOTALE_PIASTRE(true, true), 0.0);
}

TEST_F(PlateClock, LeaveWaitEndsAfterTheTimeBelowTheWeightOrAtItsOverallLimit)
{
    c->LETTURAASSE = {3, 4};
    boards.setValues(3, 5000, 0);
    boards.setValues(4, 5000, 0);
    // Plate 1 is loaded but not read in this wait: it does not hold the wait.
    boards.setValues(1, 9000, 0);
    clk.schedule(clk.nowMs() + 1000, [this] {
        boards.setValues(3, 50, 0);
        boards.setValues(4, 50, 0);
    });
    qint64 t0 = clk.nowMs();
    EXPECT_TRUE(c->ATTESA_DISCESA_PIASTRE(200, 3000));
    EXPECT_GE(clk.nowMs() - t0, 4000);
    EXPECT_LT(clk.nowMs() - t0, 4100);

    c->ATTESAMASSIMADISCESA = 20000;
    boards.setValues(3, 5000, 0);
    t0 = clk.nowMs();
    EXPECT_TRUE(c->ATTESA_DISCESA_PIASTRE(200, 3000));
    EXPECT_GE(clk.nowMs() - t0, 20000);
    EXPECT_LT(clk.nowMs() - t0, 20100);
    EXPECT_TRUE(log("error.log").contains("ATTESA DISCESA PIASTRE OLTRE IL LIMITE"));
}

TEST_F(PlateClock, PlatesThatNoLongerAnswerEndTheWaitForTheVehicleAndTheRunAndHoldTheLeaveWaitToItsLimit)
{
    // Every board stops answering while the bench waits for the vehicle: the round whose
    // exchanges all gave up ends the wait, which otherwise has no limit.
    const auto tutteMute = [this] {
        for (int k = 1; k <= 4; ++k)
            boards.setFault(k, {Tipo::Silenzio});
    };
    c->TIMEOUTLETTURA = 30;
    qint64 t0 = clk.nowMs();
    clk.schedule(t0 + 1500, tutteMute);
    EXPECT_FALSE(c->SALITA_VUVIVED("AUTO"));
    EXPECT_TRUE(c->lineaMuta);
    EXPECT_LE(clk.nowMs() - t0, 1500 + 5 + 2 * 4 * 31 + 10);
    EXPECT_TRUE(log("error.log").contains("NESSUNA RISPOSTA DALLE PIASTRE 3,4")) << "logged without the traces";

    // One silent plate of the two watched is not a silent line: the wait goes on.
    boards.clearFaults();
    boards.setFault(3, {Tipo::Silenzio});
    t0 = clk.nowMs();
    stopAt(t0 + 3000);
    EXPECT_FALSE(c->SALITA_VUVIVED("AUTO"));
    EXPECT_FALSE(c->lineaMuta);
    EXPECT_GE(clk.nowMs() - t0, 3000);
    c->STOPLETTURA = false;

    // The read loop: no plate answers in a whole cycle, the run ends without resampling.
    boards.clearFaults();
    c->LETTURAASSE = {1, 2, 3, 4};
    c->MAXLETTURE = 1500;
    c->NUMLETTURAFRENATA = 7;
    t0 = clk.nowMs();
    clk.schedule(t0 + 500, tutteMute);
    EXPECT_FALSE(c->AVVIO_LETTURA_FRENATA());
    EXPECT_TRUE(c->lineaMuta);
    EXPECT_EQ(c->NUMLETTURAFRENATA, 7);
    EXPECT_LE(clk.nowMs() - t0, 500 + 2 * 4 * 4 * 31);

    // The wait for the plates to empty counts a silent read as no plate free and goes on to
    // its limit, which ends it as always reporting the plates free; the silence it ended on
    // stays in lineaMuta and in the log, once.
    c->LETTURAASSE = {1, 2};
    c->ATTESAMASSIMADISCESA = 20000;
    QFile::remove(c->logFolder + "/error.log");
    t0 = clk.nowMs();
    EXPECT_TRUE(c->ATTESA_DISCESA_PIASTRE(200, 3000));
    EXPECT_TRUE(c->lineaMuta);
    EXPECT_GE(clk.nowMs() - t0, 20000);
    EXPECT_LE(clk.nowMs() - t0, 20000 + 2 * 4 * 31 + 10);
    EXPECT_EQ(log("error.log").count("NESSUNA RISPOSTA DALLE PIASTRE 1,2"), 1);

    // The line silent for a while: the wait goes on and ends when the plates are free.
    c->ATTESAMASSIMADISCESA = 240000;
    boards.setValues(1, 50, 0);
    boards.setValues(2, 50, 0);
    t0 = clk.nowMs();
    clk.schedule(t0 + 2000, [this] { boards.clearFaults(); });
    EXPECT_TRUE(c->ATTESA_DISCESA_PIASTRE(200, 3000));
    EXPECT_FALSE(c->lineaMuta);
    EXPECT_GE(clk.nowMs() - t0, 5000);
    EXPECT_LE(clk.nowMs() - t0, 5000 + 2 * 4 * 31 + 50);

    // A port that refuses to send is a line that no longer answers too.
    boards.clearFaults();
    c->com->close();
    EXPECT_FALSE(c->SALITA_VUVIVED("AUTO"));
    EXPECT_TRUE(c->lineaMuta);
}

TEST_F(PlateClock, PassageOverTheBenchIsRecordedAndAnalysed)
{
    benchsim::Scenario scenario;
    boards.setScenario(&scenario);
    benchsim::PlateBoards::Passaggio p;
    benchsim::PlateBoards::passaggio(scenario, p);
    c->ImpostazioniFrenata.lunghezzaVuvived = 2.1f;
    c->TRIGGERPESO = 150;
    c->TRIGGERFRENO = 20;
    c->MAXLETTURE = 1500;
    ASSERT_TRUE(c->SALITA_VUVIVED("AUTO"));
    EXPECT_NEAR(static_cast<double>(c->tempo1), 1000, 10);
    ASSERT_TRUE(c->AVVIO_LETTURA_FRENATA());
    // Front wheels arrive 2.1 m later at 12 km/h: 630 ms.
    EXPECT_NEAR(static_cast<double>(c->tempo2 - c->tempo1), 630, 10);
    EXPECT_DOUBLE_EQ(c->velocitaIngresso, 2.1f / ((c->tempo2 - c->tempo1) / 1000.0) * 3.6);
    EXPECT_NEAR(c->velocitaIngresso, 12, 0.2);
    EXPECT_GT(c->NUMLETTURAFRENATA, 400);

    tdatiVeicolo v;
    v.LIMITE1 = 500;
    c->RilevaPiccoFrenata("AUTO", v, 3, 1, true);
    const auto& r = c->risultatifrenata;
    EXPECT_NEAR(r.ForzaMax[0], 3000, 150);
    EXPECT_NEAR(r.ForzaMax[1], 3000, 150);
    EXPECT_NEAR(r.ForzaMax[2], 1800, 100);
    EXPECT_EQ(r.DissAntPicco, 0);
    EXPECT_GT(r.pesodin[0], 4000);
    EXPECT_EQ(c->vuvived.risultatiAnalisiFrenata.forzaFreno[0], r.ForzaMax[0]);
    // Without FLAGLOG the start and the cut of each wheel are still traced; the list of
    // the results is not.
    ASSERT_FALSE(c->FLAGLOG);
    const QString dati = log("datifrenata.log");
    for (const char* riga : {"RILEVATO pesi > 200: ", "0: Inizio Taglio: ", "3: Inizio Analisi ", "Peso Dinamico Minimo: 1 - "})
        EXPECT_TRUE(dati.contains(QLatin1String(riga))) << riga;
    EXPECT_TRUE(log("error.log").contains("RILEVATO SALITA VUVIVED 2 TEMPO: "));
    EXPECT_FALSE(log("error.log").contains("Funzione RilevaPiccoFrenata"));
    c->FLAGLOG = true;
    c->RilevaPiccoFrenata("AUTO", v, 3, 1, true);
    for (const char* riga : {"///////////////////////Funzione RilevaPiccoFrenata//////////////////////",
                             "PESODIN 3        :", "DissDinPos       :", "TEMPO 0          :"})
        EXPECT_TRUE(log("error.log").contains(QLatin1String(riga))) << riga;
    EXPECT_TRUE(log("error.log").contains(QString::fromUtf8("Velocit\u00e0 Piastre rilevata:")));
}

// A parking run brakes the rear wheels only, on weights that hold steady: the unbraked
// front plates do not end the braking, so neither the stable weights nor the time limit
// end the run before the braked wheels have released, and their peak is found.
TEST_F(PlateClock, AParkingRunIsRecordedUntilTheBrakedWheelsRelease)
{
    for (const bool stabilita : {true, false}) {
        SCOPED_TRACE(stabilita ? "stable weights" : "time limit");
        benchsim::Scenario scenario;
        boards.setScenario(&scenario);
        benchsim::PlateBoards::Passaggio p;
        p.arrivoMs = scenario.elapsedMs() + 1000;
        p.frenoMax = 0;
        p.frenoMaxPosteriore = 1500;
        benchsim::PlateBoards::passaggio(scenario, p);
        c->ImpostazioniFrenata.lunghezzaVuvived = 2.1f;
        c->TRIGGERPESO = 150;
        c->TRIGGERFRENO = 30;
        c->stabilita = stabilita;
        c->TEMPOSTABILITA = 25;
        c->DEVSTANDARD = 10;
        c->MAXLETTURE = 1500;
        c->dt = 10;   // the settings file's pause between reading rounds
        ASSERT_TRUE(c->SALITA_VUVIVED("AUTO"));
        ASSERT_TRUE(c->AVVIO_LETTURA_FRENATA());
        EXPECT_LT(c->LETTUREPROVA, c->MAXLETTURE);
        tdatiVeicolo v;
        v.STAZIONAMENTO = true;
        v.LIMITESTAZ = 500;
        c->RilevaPiccoFrenata("AUTO", v, 3, 1, true);
        const auto& r = c->risultatifrenata;
        EXPECT_EQ(r.ForzaMax[0], 0);
        EXPECT_NEAR(r.ForzaMax[2], 1500, 100);
        EXPECT_NEAR(r.ForzaMax[3], 1500, 100);
        boards.setScenario(nullptr);
    }
}

// A plate whose brake force never falls below its threshold (a wheel held braked, a brake
// channel off its zero) ends the braking once the run's time limit has passed: the stop
// decision then ends the run, at the limit without the stability test (5000 ms for a single
// axle, 3000 ms otherwise), 20 steady cycles later with it; never after MAXLETTURE cycles.
TEST_F(PlateClock, ABrakedPlateStayingAboveItsThresholdEndsByTheStopDecision)
{
    struct Caso {
        const char* nome;
        bool stabilita;
        bool monoasse;
        qint64 limite;
    };
    const Caso casi[] = {
        {"time limit", false, false, 3000},
        {"time limit, single axle", false, true, 5000},
        {"stable weights", true, false, 3000},
    };
    for (const Caso& k : casi) {
        SCOPED_TRACE(k.nome);
        c->FLAGLOG = true;
        c->LETTURAASSE = {1, 2, 3, 4};
        c->MAXLETTURE = 1500;
        c->TRIGGERFRENO = 10;
        c->dt = 5;
        c->stabilita = k.stabilita;
        c->MONOASSE = k.monoasse;
        c->TEMPOSTABILITA = 0;
        c->DEVSTANDARD = 5;
        boards.setValues(1, 1000, 500);
        boards.setValues(2, 800, 0);
        boards.setValues(3, 600, 0);
        boards.setValues(4, 600, 0);
        testutil::writeFile(logs + "/error.log", {});
        const qint64 t0 = clk.nowMs();
        ASSERT_TRUE(c->AVVIO_LETTURA_FRENATA());
        const qint64 durata = clk.nowMs() - t0;
        ASSERT_GT(c->LETTUREPROVA, 0);
        const double ciclo = static_cast<double>(durata) / c->LETTUREPROVA;
        EXPECT_LT(c->LETTUREPROVA, c->MAXLETTURE);
        EXPECT_GE(durata, k.limite);
        EXPECT_LE(durata, k.limite + (k.stabilita ? 21 : 1) * ciclo + 1);
        EXPECT_TRUE(log("error.log").contains("RILEVATA FRENATA IN DISCESA:500 0 0 0"));
        if (k.stabilita) {
            EXPECT_TRUE(log("error.log").contains("K:4"));
        }
    }
}

TEST_F(PlateClock, EntrySpeedFromTheArrivalOnTheRearAndOnTheFrontPlates)
{
    c->FLAGLOG = true;
    c->ImpostazioniFrenata.lunghezzaVuvived = 2.1f;
    c->LETTURAASSE = {1};
    c->MAXLETTURE = 3;
    boards.setValues(1, 500, 0);
    // The front plate answers 1 ms after the start: 300 ms after the arrival at the rear.
    c->tempo1 = clk.nowMs() + 1 - 300;
    ASSERT_TRUE(c->AVVIO_LETTURA_FRENATA());
    EXPECT_EQ(c->tempo2 - c->tempo1, 300);
    EXPECT_NEAR(c->velocitaIngresso, 25.2, 1e-4);
    // The trace gives both moments as times of day.
    const QRegularExpression riga(QStringLiteral(
        "tempo1: (\\d\\d:\\d\\d:\\d\\d\\.\\d{3}) - tempo2: (\\d\\d:\\d\\d:\\d\\d\\.\\d{3}) \\(\\*\\) diff1: 300 \\(\\*\\) diff2: -300"));
    const auto m = riga.match(log("error.log"));
    ASSERT_TRUE(m.hasMatch()) << log("error.log").toStdString();
    EXPECT_EQ(QTime::fromString(m.captured(1), "hh:mm:ss.zzz").msecsTo(QTime::fromString(m.captured(2), "hh:mm:ss.zzz")), 300);
}

TEST_F(PlateClock, EntrySpeedOfEqualTimesIsMinusOne)
{
    c->LETTURAASSE = {3};
    c->MAXLETTURE = 3;
    c->tempo1 = c->tempo2 = 100;
    ASSERT_TRUE(c->AVVIO_LETTURA_FRENATA());
    EXPECT_EQ(c->velocitaIngresso, -1);
}

TEST_F(PlateClock, StopEndsTheRunWithoutResampling)
{
    c->LETTURAASSE = {1, 2, 3, 4};
    c->MAXLETTURE = 1500;
    c->LETTUREPROVA = 17;
    c->NUMLETTURAFRENATA = 9;
    stopAt(clk.nowMs() + 200);
    EXPECT_FALSE(c->AVVIO_LETTURA_FRENATA());
    EXPECT_EQ(c->LETTUREPROVA, 17);
    EXPECT_EQ(c->NUMLETTURAFRENATA, 9);
}

TEST(PlateBoardsPty, ReadLoopOverAPseudoTerminal)
{
    benchsim::PlateBoards boards;
    benchsim::PtyLine pty{boards};
    ASSERT_TRUE(pty.isValid());
    boards.setValues(1, 1111, 22);
    boards.setValues(4, 4444, 55);
    qputenv("TARVISK_PORTS", ("COM9=" + pty.devicePath()).toLocal8Bit());
    TConnectPIASTRE c;
    c.logFolder = testutil::freshDir(QStringLiteral("platepty"));
    const bool open = c.OPENCOM(QStringLiteral("COM9"));
    qunsetenv("TARVISK_PORTS");
    ASSERT_TRUE(open);
    c.LETTURAASSE = {1, 2, 3, 4};
    c.MAXLETTURE = 20;
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(c.AVVIO_LETTURA_FRENATA());
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(c.LETTUREPROVA, 20);
    EXPECT_EQ(c.DATAFRENATA[1].p[0], 1111);
    EXPECT_EQ(c.DATAFRENATA[1].a[3], 55);
}

// The plate library's boxes reach the program's message box with their caption and text
// and the icon of their kind: an error box's, an information box's, none for a plain box.
TEST(PlateLibraryMessages, EachKindShowsWithItsIcon)
{
    platform::DialogScript script;
    const PstrMessageSink before = _SetMessageSink_PstrFreniKvr(nullptr);
    iniziaLibreriaPiastre();
    // A box the library raises itself: an in-data sample stored outside the in-data.
    VuvivedDll* engine = nullptr;
    _Allocate_PstrFreniKvr(&engine);
    ASSERT_NE(engine, nullptr);
    const CellInfo sample{};
    _SetInData_PstrFreniKvr(engine, 3, &sample);
    _Delete_PstrFreniKvr(&engine);
    // The program's sink, as the library calls it for each kind.
    const PstrMessageSink sink = _SetMessageSink_PstrFreniKvr(before);
    ASSERT_NE(sink, nullptr);
    struct Case {
        int kind;
        QMessageBox::Icon icon;
    };
    const Case cases[] = {{PSTR_MESSAGE_ERROR, QMessageBox::Critical},
                          {PSTR_MESSAGE_INFO, QMessageBox::Information},
                          {PSTR_MESSAGE_PLAIN, QMessageBox::NoIcon}};
    for (const Case& k : cases)
        sink(k.kind, "FINESTRA NON CREATA", "Classe : <KVRBASECLS> perch\xC3\xA9");
    const auto& calls = script.calls();
    ASSERT_EQ(calls.size(), 4);
    EXPECT_EQ(calls[0].kind, "message");
    EXPECT_EQ(calls[0].caption, "Errore nell'indice di accesso");
    EXPECT_EQ(calls[0].text, "indice oltre il numero di elementi");
    EXPECT_EQ(calls[0].icon, QMessageBox::Critical);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].kind);
        const platform::DialogCall& call = calls[static_cast<qsizetype>(i) + 1];
        EXPECT_EQ(call.caption, "FINESTRA NON CREATA");
        EXPECT_EQ(call.text, QString::fromUtf8("Classe : <KVRBASECLS> perché"));
        EXPECT_EQ(call.icon, cases[i].icon);
    }
}
