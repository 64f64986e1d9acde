// The UK edition of the roller test against the simulated bench under the manual clock:
// the plan by curve vectors, the declared mass, the maximum braking that stops each roller
// at its own wheel's slip, the gradual braking with its release, and whole tests.

#include "provaukfixture.h"


#include <QRegularExpression>

#include <map>

TEST_F(ProvaUK, WholeCarWithParkingBrakeOnTheFirstAxle)
{
    autoUK(QStringLiteral("1"));
    nuovaUK();
    esceQuandoChiesto();
    // Each valid braking takes the measuring panel away before its summary is shown.
    int riepiloghi = 0;
    operatore.suPulsanti = [&](const std::array<QString, 4>& d) {
        if (d[1] == QLatin1String("F2 - GRAFICO")) {
            ++riepiloghi;
            EXPECT_FALSE(operatore.visibile(TVISTAPROVARULLI::Pannello::MISURE)) << riepiloghi;
        }
        return false;
    };
    prova->esegui();
    operatore.suPulsanti = {};
    EXPECT_EQ(riepiloghi, 3);
    EXPECT_TRUE(prova->PROVATERMINATA);
    EXPECT_EQ(prova->TOTPROVEDAFARE, 3);
    const auto& R = prova->RISULTATIVEICOLO;
    // Service results of both axles in vectors 1 and 3, the parking result in vector 2.
    EXPECT_GT(R[1].FRENOSX, 1500);
    EXPECT_GT(R[1].FRENODX, 1500);
    EXPECT_GT(R[1].PESOSX, 3000);
    EXPECT_TRUE(R[2].STAZIONAMENTO);
    EXPECT_GT(R[2].FRENOSX, 2500);
    EXPECT_FALSE(R[3].STAZIONAMENTO);
    EXPECT_GT(R[3].FRENOSX, 1000);
    EXPECT_GT(R[3].PESOSX, 2000);
    EXPECT_EQ(R[4].FRENOSX, 0);
    // The service curves in the rows of their vectors; the parking step records none.
    const TLETTUREFRENO& l = prova->lettureFreno;
    EXPECT_GT(l.indiciLetture(1), 50);
    EXPECT_EQ(l.indiciLetture(2), 1);
    EXPECT_GT(l.indiciLetture(3), 50);
    EXPECT_EQ(l.indiciLetture(4), 1);
    // The braking reached its 75 % point and the release ended it.
    EXPECT_TRUE(uk->rateIncCalcolato);
    EXPECT_GT(uk->RATEINC_SX, 0);
    EXPECT_TRUE(operatore.avvisi.contains(QStringLiteral("RAGGIUNTO 75% FORZA MASSIMA")));
    EXPECT_TRUE(operatore.avvisi.contains(QStringLiteral("FINE TEST")));
    // The passes of the step summaries' waits and of the roll-out's waits bring the form to
    // the front with the focus.
    const auto rullo = QStringLiteral("USCIRE DAI RULLI||");
    EXPECT_TRUE(operatore.primiPiani.contains(rullo));
    EXPECT_GE(operatore.primiPiani.size() - operatore.primiPiani.count(rullo), 3) << "one pass a summary at least";
    // A roller was stopped on its own: the right motor alone ran after a left stop.
    EXPECT_TRUE(uscite().contains(4));
    EXPECT_EQ(ultimaUscita(), 0);
    // The speeds and slips of every braking cycle (debug on), each pair on one line with
    // nothing between a number and the next label.
    const QStringList zorpo = log("zorpo.log").split(QLatin1Char('\n'));
    for (const char* primo : {"Vel Rullo SX: ", "Vel Rullino a vuoto SX: ", "Vel Rullino SX: ", "SlittamentoSX: "}) {
        const QString etichetta = QString::fromLatin1(primo);
        const QString secondo = QString(etichetta).replace(QLatin1String("SX"), QLatin1String("DX"));
        const QRegularExpression coppia("; " + QRegularExpression::escape(etichetta) + "-?[0-9.e+-]+"
                                        + QRegularExpression::escape(secondo) + "-?[0-9.e+-]+\\r?$");
        int righeCoppia = 0;
        for (const QString& r : zorpo) {
            if (!r.contains(etichetta))
                continue;
            ++righeCoppia;
            EXPECT_TRUE(coppia.match(r).hasMatch()) << r.toStdString();
        }
        EXPECT_GT(righeCoppia, 50) << primo;
    }
}

TEST_F(ProvaUK, RepeatedStepGoesOnToTheNextStep)
{
    // F1 on the first axle's summary repeats its step once (the car stays on the rollers and
    // brakes the axle again); F3 on the repeat's summary goes on to the second axle. The
    // motors start by themselves (automatic advance): no key but those of the summaries.
    autoUK(QString());
    veicolo->pedale(1, corseUK(400, false) + corseUK(400, false));
    nuovaUK();
    esceQuandoChiesto();
    operatore.avantiDaSolo = false;
    int riepiloghi = 0;
    operatore.suPulsanti = [&](const std::array<QString, 4>& d) {
        if (d[1] != QLatin1String("F2 - GRAFICO"))
            return false;
        ++riepiloghi;
        // A step repeated once more than asked: leave rather than loop.
        operatore.premiTra(200, riepiloghi == 1 ? 1 : riepiloghi > 3 ? 27 : 3);
        return true;
    };
    prova->esegui();
    operatore.suPulsanti = {};
    EXPECT_EQ(riepiloghi, 3);
    EXPECT_TRUE(prova->PROVATERMINATA);
    EXPECT_EQ(operatore.conta(QStringLiteral("NON USCIRE DAI RULLI")), 1);
    // F3 confirmed the repeat once.
    EXPECT_EQ(righe("error.log", QStringLiteral("RIPETIZIONE ULTIMA PROVA")), 1);
    EXPECT_GT(prova->RISULTATIVEICOLO[1].FRENOSX, 1500);
    EXPECT_GT(prova->RISULTATIVEICOLO[3].FRENOSX, 1000);
    EXPECT_EQ(veicolo->assiUsciti(), 2);
}

TEST_F(ProvaUK, SuspensionPanelsMeasureEachAxleOnceAndTheVehicleIsAwaitedAtEveryEntry)
{
    // The suspension test on, the mass declared; F1 repeats the first axle's service step.
    // The panels measure axle 1 at its first entry and axle 2 at its own, not at the
    // repeat nor at the first axle's parking step, when the axle stands on the rollers; the
    // vehicle is awaited on the rollers after the panels at every entry. The operator
    // presses F3 on every row that offers "F3 - AVANTI", also on the motor go-ahead that
    // the automatic advance has already taken: that F3 does not move the plan on.
    autoUK(QStringLiteral("1"));
    veicolo->pedale(1, corseUK(400, false) + corseUK(400, true));
    const auto pannelli = pannelliUK();
    nuovaUK();
    operatore.suTesto = [this](const QString& a, const QString&, const QString&) {
        if (a == QLatin1String("USCIRE DAI PANNELLI"))
            line.scenario().set(benchsim::quantity::pesoAsse, 0);
        if (a == QLatin1String("USCIRE DAI RULLI") && veicolo)
            clk.scheduleIn(500, [this] {
                if (veicolo)
                    veicolo->lascia();
            });
    };
    int riepiloghi = 0;
    operatore.suPulsanti = [&](const std::array<QString, 4>& d) {
        if (d[1] != QLatin1String("F2 - GRAFICO"))
            return false;
        operatore.premiTra(200, ++riepiloghi == 1 ? 1 : riepiloghi > 4 ? 27 : 3);
        return true;
    };
    prova->esegui();
    operatore.suTesto = {};
    operatore.suPulsanti = {};
    EXPECT_TRUE(prova->PROVATERMINATA);
    EXPECT_EQ(riepiloghi, 4);
    EXPECT_EQ(operatore.conta(QStringLiteral("ATTENZIONE|PANNELLO SINISTRO AVVIATO|")), 2);
    EXPECT_EQ(operatore.conta(QStringLiteral("ATTENZIONE|PANNELLO DESTRO AVVIATO|")), 2);
    EXPECT_EQ(operatore.conta(QStringLiteral("AVVIO PROVA|SALIRE SUI RULLI|")), 4);
    const auto& R = prova->RISULTATIVEICOLO;
    EXPECT_GT(R[1].FRENOSX, 1500);
    EXPECT_GT(R[1].EFFSX, 0);
    EXPECT_TRUE(R[2].STAZIONAMENTO);
    EXPECT_GT(R[2].FRENOSX, 2500);
    EXPECT_GT(R[3].FRENOSX, 1000);
    EXPECT_GT(R[3].EFFSX, 0);
    EXPECT_EQ(ultimaUscita(), 0);
}

TEST_F(ProvaUK, FinalGraphViewOfAPlanWithoutParkingStepsShowsTheSecondAxleOnF3)
{
    // No parking step in the plan: F3's parking view names plan entry 3, which the plan
    // does not hold; it shows the second axle's service curves, as F2's view does.
    autoUK(QString());
    programma.STAZIONAMENTO = false;
    nuovaUK();
    esceQuandoChiesto();
    prova->esegui();
    ASSERT_TRUE(prova->PROVATERMINATA);
    const auto punti = [this] {
        return prova->grafici[static_cast<std::size_t>(TGRAFICOPASSO::graficoFrenoFinale1)].serie[0].punti;
    };
    prova->pulsanteGraficoFinaleClick();
    const auto primo = punti();
    prova->PULSANTE2Click();
    const auto secondo = punti();
    prova->PULSANTE3Click();
    const auto stazionamento = punti();
    ASSERT_FALSE(primo.empty());
    ASSERT_FALSE(secondo.empty());
    EXPECT_FALSE(primo == secondo);
    EXPECT_TRUE(stazionamento == secondo);
    EXPECT_EQ(prova->PROVAINCORSO, 3);
}

TEST_F(ProvaUK, MaximumBrakingStopsEachRollerOnItsOwn)
{
    struct Caso {
        const char* nome;
        double destro;        // share of the pedal's force on the right wheel
        bool stabile;         // both wheels slip a steady 15 % instead of locking
        QStringList avvisi;   // in this order among the messages
        QList<int> uscite;    // the last output bytes, in order
        qint64 rampaDa = 5000;  // when the pedal starts to rise, ms from the motors' start
        const char* ultimo = nullptr;   // the message the step ends on
    };
    const QList<Caso> casi = {
        // The right roller still turns after "STOP RULLI": the run stops it after the step,
        // or starts it again with the other one.
        {"left wheel locks", 0.5, false,
         {"RAGGIUNTO SLITTAMENTO SX", "ATTESA 3 s", "ATTESA 2 s", "ATTESA 1 s", "STOP RULLI"}, {5, 4}},
        {"both lock together", 1.0, false, {"RAGGIUNTO SLITTAMENTO SX", "RAGGIUNTO SLITTAMENTO"}, {5, 4, 0}},
        {"steady readings", 1.0, true, {"LETTURE STABILI"}, {5, 0}},
        // The time-out strikes within the 3 s after the left wheel's stop: both motors get
        // their stop and the motor checks of that cycle still show the wait.
        {"left wheel locks just before the time-out", 0.5, false,
         {"RAGGIUNTO SLITTAMENTO SX", "ATTESA 3 s", "FUORI TEMPO MASSIMO", "ATTESA 2 s"}, {0}, 59500, "ATTESA 2 s"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        autoUK(QString());
        benchsim::PedaleSim corsa;
        if (c.stabile) {
            corsa.pedaleN = benchsim::Curve{{0, 0}, {5000, 0}, {6000, 100}};
            veicolo->rullinoRallentato(1, benchsim::EventoSim::MotoriAccesi, 4000, 0.85);
            veicolo->rullinoRallentato(2, benchsim::EventoSim::MotoriAccesi, 4000, 0.85);
        } else {
            corsa.pedaleN = benchsim::Curve{{0, 0}, {c.rampaDa, 0}, {c.rampaDa + 4000, 480}};
            corsa.destro = c.destro;
        }
        veicolo->pedale(1, {corsa});
        nuovaUK();
        motoriAvviati();
        operatore.avvisi.clear();
        operatore.storiaForze.clear();
        const qint64 inizio = clk.nowMs();
        EXPECT_TRUE(uk->frenataMax(1));
        // The run starts with both command-force captions "000", before its prompt.
        const qsizetype azzerati = operatore.storiaForze.indexOf(QStringLiteral("CMD:000"));
        EXPECT_GE(azzerati, 0);
        EXPECT_LT(azzerati, operatore.storiaForze.indexOf(QStringLiteral("!FRENARE GRADUALMENTE")));
        qsizetype da = 0;
        for (const QString& a : c.avvisi) {
            const qsizetype i = operatore.avvisi.indexOf(a, da);
            EXPECT_GE(i, da) << a.toStdString();
            da = std::max(da, i);
        }
        if (c.ultimo) {
            ASSERT_FALSE(operatore.avvisi.isEmpty());
            EXPECT_EQ(operatore.avvisi.last(), QString::fromLatin1(c.ultimo));
        }
        const QList<int> b = uscite();
        ASSERT_GE(b.size(), c.uscite.size());
        EXPECT_EQ(b.mid(b.size() - c.uscite.size()), c.uscite);
        EXPECT_FALSE(uk->motoreSinistroInMovimento || uk->motoreDestroInMovimento);
        if (c.stabile) {
            EXPECT_LT(clk.nowMs() - inizio, 20000);
        }
        scheda->fermaMotori(programma.INDIRIZZOMOTORI);
        veicolo.reset();
    }
}

TEST_F(ProvaUK, DeclaredMassIsNotWeighed)
{
    autoUK(QString());
    programma.VEICOLOINESAME.PORTCOMP = 1500;
    passoPreparato();
    operatore.testi.clear();
    const qint64 inizio = clk.nowMs();
    uk->pesaturaVeicolo();
    EXPECT_DOUBLE_EQ(scheda->pesoTOT, 7357.5);
    const TRISULTATIASSE& r = prova->RISULTATIVEICOLO[1];
    EXPECT_EQ(r.PESOSX, 3679);
    EXPECT_EQ(r.PESODX, 3679);
    EXPECT_EQ(r.PESODINSX, 3679);
    EXPECT_EQ(r.PESODINDX, 3679);
    EXPECT_EQ(operatore.conta(QStringLiteral("MASSA ASSE VEICOLO")), 0);
    EXPECT_LT(clk.nowMs() - inizio, 3000);
}

// A steady weighing shows the axle's mass for 3 s only when it stores it: the single
// weighing input of a truck bench leaves its right side at 0, so nothing is stored and the
// last line shown is the weighing's own countdown, not the mass.
TEST_F(ProvaUK, AxleMassIsShownOnlyWhenTheWeighingStoresIt)
{
    struct Caso {
        const char* banco;
        bool memorizzato;
    };
    for (const Caso& c : {Caso{"AUTO", true}, Caso{"AUTOCARRO", false}}) {
        SCOPED_TRACE(c.banco);
        autoUK(QString());
        programma.TIPOIMPIANTO = QString::fromLatin1(c.banco);
        nuovaUK();
        passoPreparato();
        // 800 kg on the one weighing input.
        line.scenario().set(benchsim::quantity::pesoAsse, 800);
        operatore.testi.clear();
        const auto esc = clk.scheduleIn(60000, [this] { prova->ESC(); });
        uk->pesaturaVeicolo();
        clk.cancel(esc);
        ASSERT_TRUE(prova->PROVAPFRATTIVA);
        ASSERT_FALSE(operatore.testi.isEmpty());
        const QString ultimo = operatore.testi.last();
        EXPECT_TRUE(ultimo.startsWith(QStringLiteral("MASSA ASSE VEICOLO|"))) << ultimo.toStdString();
        EXPECT_EQ(ultimo.endsWith(QStringLiteral(" Kg|")), c.memorizzato) << ultimo.toStdString();
        EXPECT_EQ(prova->RISULTATIVEICOLO[1].PESOSX > 0, c.memorizzato);
    }
}

TEST_F(ProvaUK, ParkingOfTheSecondAxleIsWeighedIntoItsServiceElement)
{
    autoUK(QStringLiteral("2"));
    nuovaUK();
    esceQuandoChiesto();
    prova->esegui();
    EXPECT_TRUE(prova->PROVATERMINATA);
    const auto& R = prova->RISULTATIVEICOLO;
    EXPECT_TRUE(R[4].STAZIONAMENTO);
    EXPECT_GT(R[4].FRENOSX, 1500);
    EXPECT_GT(R[3].PESOSX, 2000);
    EXPECT_GT(R[3].FRENOSX, 1000);
    EXPECT_EQ(R[2].FRENOSX, 0);
    // The car stays on the rollers from the parking to the service step of axle 2.
    EXPECT_EQ(operatore.conta(QStringLiteral("NON USCIRE DAI RULLI")), 1);
    EXPECT_EQ(veicolo->assiUsciti(), 2);
}

TEST_F(ProvaUK, EachAxleStaysOnTheRollersFromItsServiceToItsParkingStep)
{
    // Plans whose second axle's parking step follows its service step: the base plan of a
    // four-wheel-drive car (parking brake on axle 2) and a car with both parking brakes. The
    // car stays on the rollers whenever the next step tests the axle on them, so also from
    // the second axle's service step to its parking step; it rolls out only between the
    // axles and at the end. The second axle's weights are those of its service step.
    const QString non = QStringLiteral("NON USCIRE DAI RULLI");
    const QString esci = QStringLiteral("USCIRE DAI RULLI");
    struct Caso {
        const char* nome;
        bool quattro;
        const char* frenostaz;
        QStringList ordine;   // the prompts between the steps
    };
    const Caso casi[] = {
        // Left half of axle 1, (roll-out), left half of axle 2, its service step, the left
        // half of its parking step, (the end).
        {"four-wheel drive", true, "2", {non, esci, non, non, non, esci}},
        // Axle 1's service step, its parking step, axle 2's service step, its parking step.
        {"both parking brakes", false, "12", {non, esci, non, esci}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        autoUKStazionamentoDopoServizio(QString::fromLatin1(c.frenostaz), c.quattro);
        nuovaUK();
        operatore.testi.clear();
        esceQuandoChiesto();
        prova->esegui();
        operatore.suTesto = {};
        EXPECT_TRUE(prova->PROVATERMINATA);
        EXPECT_EQ(restaOEsce(), c.ordine);
        EXPECT_EQ(veicolo->assiUsciti(), 2);
        const auto& R = prova->RISULTATIVEICOLO;
        EXPECT_GT(R[3].PESOSX, 2000);
        EXPECT_GT(R[3].FRENOSX, 1000);
        EXPECT_GT(R[3].EFFSX, 0);
        EXPECT_TRUE(R[4].STAZIONAMENTO);
        EXPECT_GT(R[4].FRENOSX, 1500);
        if (!c.quattro) {
            EXPECT_TRUE(R[2].STAZIONAMENTO);
            EXPECT_GT(R[2].FRENOSX, 2500);
        }
        EXPECT_EQ(ultimaUscita(), 0);
        veicolo.reset();
        programma.VEICOLOINESAME = VEICOLO{};
        bancoAuto(programma, servizi, *scheda, cartella);
    }
}

TEST_F(ProvaUK, SuspensionPanelsMeasureOnlyWhenAnAxleComesOverThem)
{
    // The suspension test on, the mass declared, in the plans whose second axle's parking
    // step follows its service step. The panels measure each time the car comes onto the
    // rollers over them: at the first entry and after the first axle's roll-out; never at
    // an entry whose axle stays on the rollers (an axle's parking step after its service
    // step, the right run of a four-wheel-drive axle).
    struct Caso {
        const char* nome;
        bool quattro;
        const char* frenostaz;
    };
    for (const Caso& c : {Caso{"four-wheel drive", true, "2"}, Caso{"both parking brakes", false, "12"}}) {
        SCOPED_TRACE(c.nome);
        autoUKStazionamentoDopoServizio(QString::fromLatin1(c.frenostaz), c.quattro);
        const auto pannelli = pannelliUK();
        nuovaUK();
        operatore.testi.clear();
        // The panels started, by the number of axles gone from the rollers at the time.
        std::map<int, int> pannelliPerUsciti;
        operatore.suTesto = [&](const QString& a, const QString& b, const QString&) {
            if (a == QLatin1String("USCIRE DAI PANNELLI"))
                line.scenario().set(benchsim::quantity::pesoAsse, 0);
            if (a == QLatin1String("ATTENZIONE") && b == QLatin1String("PANNELLO SINISTRO AVVIATO") && veicolo)
                ++pannelliPerUsciti[veicolo->assiUsciti()];
            if (a == QLatin1String("USCIRE DAI RULLI") && veicolo)
                clk.scheduleIn(500, [this] {
                    if (veicolo)
                        veicolo->lascia();
                });
        };
        prova->esegui();
        operatore.suTesto = {};
        EXPECT_TRUE(prova->PROVATERMINATA);
        EXPECT_EQ(pannelliPerUsciti, (std::map<int, int>{{0, 1}, {1, 1}}));
        EXPECT_EQ(operatore.conta(QStringLiteral("ATTENZIONE|PANNELLO DESTRO AVVIATO|")), 2);
        const auto& R = prova->RISULTATIVEICOLO;
        EXPECT_GT(R[3].FRENOSX, 1000);
        EXPECT_TRUE(R[4].STAZIONAMENTO);
        EXPECT_GT(R[4].FRENOSX, 1500);
        EXPECT_EQ(ultimaUscita(), 0);
        veicolo.reset();
        programma.VEICOLOINESAME = VEICOLO{};
        bancoAuto(programma, servizi, *scheda, cartella);
    }
}

TEST_F(ProvaUK, FirstAxleParkingBrakeNotTestedTheCarRollsOnToTheSecondAxle)
{
    // The vehicle's parking brake is on axle 1 but the parking test is not asked for: the
    // second axle's service step follows the first, so the first axle rolls out.
    autoUK(QStringLiteral("1"));
    programma.STAZIONAMENTO = false;
    nuovaUK();
    esceQuandoChiesto();
    prova->esegui();
    EXPECT_TRUE(prova->PROVATERMINATA);
    EXPECT_EQ(prova->TOTPROVEDAFARE, 2);
    EXPECT_EQ(operatore.conta(QStringLiteral("NON USCIRE DAI RULLI")), 0);
    EXPECT_EQ(veicolo->assiUsciti(), 2);
    // The second axle's brake (300 kg a wheel) was measured, not the first one's again.
    EXPECT_GT(prova->RISULTATIVEICOLO[3].PESOSX, 2000);
    EXPECT_LT(prova->RISULTATIVEICOLO[3].PESOSX, 3500);
    EXPECT_GT(prova->RISULTATIVEICOLO[3].FRENOSX, 1000);
}

TEST_F(ProvaUK, ThreeAxleVehicleIsRefused)
{
    autoUK(QString());
    programma.VEICOLOINESAME.NUMASSI = 3;
    nuovaUK();
    prova->esegui();
    EXPECT_FALSE(prova->PROVATERMINATA);
    ASSERT_FALSE(operatore.messaggi.isEmpty());
    EXPECT_TRUE(operatore.messaggi.last().contains(QStringLiteral("DUE ASSI")));
}

// ---- start-up ----

TEST_F(ProvaUK, SilentRightBoardOfATruckBenchIsMarkedWithDots)
{
    // A truck bench with one board a side; nothing answers at the right board's address: it
    // is asked three times, each failure logged and marked "..." (where the Serbian start
    // shows "ERRORE"), and the test is not connected.
    struct Caso {
        const char* nome;
        bool uk;
        QString segno;
    };
    const Caso casi[] = {{"UK", true, QStringLiteral("...")}, {"Serbian", false, QStringLiteral("ERRORE")}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        QFile::remove(cartella + "/error.log");
        nuovaSuBancoAutocarro(c.uk);
        programma.TIPOSCHEDA = 1;
        programma.INDIRIZZOBANCO2 = QStringLiteral("3");
        EXPECT_FALSE(prova->avvioProva());
        const QString destro = QStringLiteral("CONNESSIONE AL PROVAFRENI|SCHEDA BANCO DESTRO|");
        EXPECT_EQ(operatore.conta(destro + c.segno), 3);
        EXPECT_EQ(operatore.conta(destro + (c.uk ? QStringLiteral("ERRORE") : QStringLiteral("..."))), 0);
        EXPECT_EQ(righe("error.log", QStringLiteral("ERRORE COMUNICAZIONE SECONDA SCHEDA (indirizzo 3 )")), 3);
        EXPECT_EQ(operatore.testi.last(), "PROVAFRENI NON CONNESSO|VERIFICARE IMPOSTAZIONI|PREMI ESC PER USCIRE");
        scheda->disconnettiSeriale();
    }
}

TEST_F(ProvaUK, ZeroCheckReadsTheBrakeCellsOnlyOnceSwitchedBackToThem)
{
    // A truck bench with the zero check, at the end of a test stopped while its boards were
    // on the weights: the weights are read, then the board never confirms the switch back
    // to the brake cells. The UK check reads no brake cell then; the Serbian one reads them
    // once all the same.
    struct Caso {
        const char* nome;
        bool uk;
        int lettureFreno;
    };
    for (const Caso& c : {Caso{"UK", true, 0}, Caso{"Serbian", false, 2}}) {
        SCOPED_TRACE(c.nome);
        nuovaSuBancoAutocarro(c.uk);
        scheda->flagTaraturaZero = true;
        collega();
        prova->commutazione = QStringLiteral("PESO");
        prova->PROVAPFRATTIVA = false;
        board1.setFault('C', benchsim::BoardFault::silence());
        line.clearRequests();
        prova->fineSequenza();
        board1.clearFaults();
        EXPECT_TRUE(operatore.mostrato("VERIFICA TARATURA DI ZERO|ATTENDERE PREGO|"));
        // The cell readings before the first switch attempt (the weights) and after the last.
        int pesi = 0, dopo = 0, commutazioni = 0;
        for (const benchsim::ReceivedRequest& q : line.requests()) {
            if (q.letter == 'C') {
                ++commutazioni;
                dopo = 0;
            } else if (q.letter == 'R') {
                ++(commutazioni == 0 ? pesi : dopo);
            }
        }
        EXPECT_EQ(pesi, 2);
        EXPECT_GT(commutazioni, 1);
        EXPECT_EQ(dopo, c.lettureFreno);
        EXPECT_EQ(prova->commutazione, QStringLiteral("PESO"));
        scheda->disconnettiSeriale();
    }
}

// ---- motors ----

TEST_F(ProvaUK, MotorStart)
{
    // Automatic advance on a car: no key; a failed left start stops the run without asking.
    struct Caso {
        const char* nome;
        bool bloccato;
        bool risultato;
    };
    for (const Caso& c : {Caso{"automatic go-ahead", false, true}, Caso{"left motor fails", true, false}}) {
        SCOPED_TRACE(c.nome);
        autoUK(QString());
        nuovaUK();
        operatore.avantiDaSolo = false;
        operatore.pulsanti.clear();
        passoPreparato();
        // After the failed left start the right motor's loops make one pass each: two more
        // readings of the bench after the left one's, and no motor command.
        qsizetype dopoFallimento = -1;
        operatore.suTesto = [&](const QString&, const QString& b, const QString&) {
            if (b == "RUOTA SX BLOCCATA" && dopoFallimento < 0)
                dopoFallimento = line.requests().size();
        };
        if (c.bloccato)
            veicolo->bloccaRullino(1, 0);
        EXPECT_EQ(uk->partenzaMotori(1), c.risultato);
        operatore.suTesto = nullptr;
        if (c.bloccato) {
            ASSERT_GE(dopoFallimento, 0);
            QByteArray lettere;
            for (qsizetype i = dopoFallimento; i < line.requests().size(); ++i)
                lettere += line.requests()[i].letter;
            EXPECT_EQ(lettere, QByteArray("XXX"));
        }
        EXPECT_TRUE(operatore.mostrato("PARTENZA MOTORI|PREMERE AVANTI PER CONTINUARE|"));
        EXPECT_EQ(prova->PROVAPFRATTIVA, c.risultato);
        for (const auto& row : operatore.pulsanti)
            EXPECT_NE(row[0], QStringLiteral("F1 - RIPETI"));
        if (c.bloccato) {
            EXPECT_EQ(ultimaUscita(), 0);
            EXPECT_TRUE(operatore.mostrato("ATTENZIONE|RUOTA SX BLOCCATA|"));
        }
        veicolo.reset();
    }
}

// Motors started together (a four-wheel-drive car, a quadricycle) that do not start stop
// the run before "MOTORI NON AVVIATI" is shown for its 1.5 s: a vehicle that drives off
// meanwhile is not waited on with the off-the-rollers prompt, the start ends at once after
// the message.
TEST_F(ProvaUK, FailedSimultaneousStartStopsTheRunBeforeItsMessage)
{
    struct Caso {
        const char* nome;
        bool quattro;
        const char* descrizione;
    };
    for (const Caso& c : {Caso{"four-wheel drive", true, ""}, Caso{"quadricycle", false, "QUAD"}}) {
        SCOPED_TRACE(c.nome);
        autoUK(QString());
        programma.VEICOLOINESAME.VEICOLO4WD = c.quattro;
        programma.VEICOLOINESAME.DESCRIZIONEVEICOLO = QString::fromLatin1(c.descrizione);
        nuovaUK();
        operatore.avantiDaSolo = false;
        operatore.escPremuto = false;
        passoPreparato();
        veicolo->bloccaRullino(1, 0);
        qint64 fallita = -1;
        operatore.suTesto = [&](const QString&, const QString& b, const QString&) {
            if (b != QLatin1String("MOTORI NON AVVIATI") || fallita >= 0)
                return;
            fallita = clk.nowMs();
            // The vehicle leaves the rollers while the message is shown; Esc a minute
            // later only ends a wait that should not be there.
            veicolo->caloPresenza(1, fallita + 200, fallita + 600000);
            veicolo->caloPresenza(2, fallita + 200, fallita + 600000);
            operatore.premiTra(60000, 27);
        };
        EXPECT_FALSE(uk->partenzaMotori(1));
        operatore.suTesto = nullptr;
        ASSERT_GE(fallita, 0);
        EXPECT_GE(clk.nowMs() - fallita, 1500);
        EXPECT_LT(clk.nowMs() - fallita, 3000);
        EXPECT_FALSE(operatore.escPremuto);
        EXPECT_FALSE(prova->PROVAPFRATTIVA);
        EXPECT_EQ(ultimaUscita(), 0);
        veicolo.reset();
    }
}

// A left motor that does not start in a whole test stops the run: the step shows "PROVA
// INTERROTTA" with only F4 on offer and the run ends by itself, motors stopped, the form
// asked to close; no repeat is offered.
TEST_F(ProvaUK, FailedMotorStartEndsTheRun)
{
    autoUK(QString());
    nuovaUK();
    operatore.avantiDaSolo = false;
    veicolo->bloccaRullino(1, 0);
    prova->esegui();
    EXPECT_FALSE(prova->PROVAPFRATTIVA);
    EXPECT_FALSE(prova->PROVATERMINATA);
    EXPECT_TRUE(operatore.mostrato("ATTENZIONE|RUOTA SX BLOCCATA|"));
    ASSERT_TRUE(operatore.avvisi.contains(QStringLiteral("PROVA INTERROTTA")));
    ASSERT_FALSE(operatore.pulsanti.isEmpty());
    EXPECT_EQ(operatore.pulsanti.last(), (std::array<QString, 4>{"", "", "", "F4 - USCITA"}));
    for (const auto& riga : operatore.pulsanti)
        EXPECT_NE(riga[0].trimmed(), QStringLiteral("F1 - RIPETI"));
    EXPECT_GE(operatore.chiusure, 1);
    EXPECT_EQ(ultimaUscita(), 0);
    EXPECT_EQ(prova->RISULTATIVEICOLO[1].FRENOSX, 0);
}

TEST_F(ProvaUK, TruckWithManualMassWaitsForF3)
{
    autoUK(QString());
    programma.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
    testutil::writeFile(cartella + "/wman.txt", "");
    nuovaUK();
    operatore.avantiDaSolo = false;
    passoPreparato();
    const qint64 inizio = clk.nowMs();
    operatore.premiTra(20000, 3);
    EXPECT_TRUE(uk->partenzaMotori(1));
    EXPECT_GE(clk.nowMs() - inizio, 20000);
}

TEST_F(ProvaUK, BlockedWheelThenF1KeepsThePhaseGoing)
{
    rullinoSinistroFermo();
    operatore.tasti = {1};
    uk->nTentativiPartenzaMotoreSX = 2;
    for (int i = 0; i < 4; ++i)
        prova->controlliPeriodici(false, true);
    EXPECT_TRUE(operatore.mostrato("ATTENZIONE|RUOTA SX BLOCCATA|"));
    EXPECT_TRUE(operatore.mostrato("PARTENZA MOTORI|PREMERE AVANTI PER CONTINUARE|"));
    EXPECT_TRUE(prova->PROVAPFRATTIVA);
    EXPECT_TRUE(prova->PROVAATTIVA);
    EXPECT_EQ(uk->nTentativiPartenzaMotoreSX, 0);
    EXPECT_EQ(ultimaUscita(), 0);   // no motor command after the stop
}

// The bench stops answering while the parasitic forces of the first axle's gradual braking
// are measured: five failed reads stop the motors and ask. F1 keeps the run going, the
// motors stopped (the braking that follows meets stopped rollers, the motors start again,
// and the test ends whole); F4 ends the run.
TEST_F(ProvaUK, LostConnectionInAPhase)
{
    struct Caso {
        int tasto;
        bool terminata;
    };
    for (const Caso c : {Caso{1, true}, Caso{4, false}}) {
        SCOPED_TRACE(c.tasto);
        veicolo.reset();
        board1.clearFaults();
        autoUK(QString());
        nuovaUK();
        operatore.testi.clear();
        qint64 silenzio = -1, domanda = -1;
        operatore.suTesto = [&](const QString& a, const QString& b, const QString& t3) {
            esceSeChiesto(a);
            if (silenzio < 0 && b == QLatin1String("MISURA FORZE PARASSITE")) {
                silenzio = clk.nowMs();
                board1.setFault('X', benchsim::BoardFault::silentFrom(silenzio));
            }
            if (domanda < 0 && b == QLatin1String("CONNESSIONE INTERROTTA") && t3.isEmpty()) {
                domanda = clk.nowMs();
                board1.clearFaults();
                operatore.premiTra(200, c.tasto);
            }
        };
        prova->esegui();
        operatore.suTesto = {};
        ASSERT_GE(domanda, 0);
        EXPECT_EQ(operatore.conta(QStringLiteral("CONNESSIONE INTERROTTA")), 1);
        // The motors' stop went out between the silence and the question.
        bool fermati = false;
        for (const auto& u : board1.storiaUscite())
            fermati = fermati || (u.byte == 0 && u.atMs >= silenzio && u.atMs <= domanda);
        EXPECT_TRUE(fermati);
        EXPECT_EQ(prova->PROVATERMINATA, c.terminata);
        EXPECT_EQ(prova->PROVAPFRATTIVA, c.terminata);
        EXPECT_EQ(ultimaUscita(), 0);
        if (c.terminata) {
            EXPECT_EQ(righe("error.log", QStringLiteral("NUOVO TENTATIVO DI CONNESSIONE")), 1);
            EXPECT_GT(prova->RISULTATIVEICOLO[1].FRENOSX, 1500);
            EXPECT_GT(prova->RISULTATIVEICOLO[3].FRENOSX, 1000);
        } else {
            EXPECT_EQ(righe("error.log", QStringLiteral("ESCI DALLA PROVA")), 1);
            EXPECT_EQ(prova->RISULTATIVEICOLO[1].FRENOSX, 0);
        }
    }
}

// ---- braking ----

TEST_F(ProvaUK, BrakingReleaseAndSlipStop)
{
    struct Caso {
        const char* nome;
        bool slittaPrima;   // the first gradual braking locks a wheel before 75 %
    };
    // No slip at the 75 % point: the step ends in that very cycle (the release has no
    // sample of its own). A first gradual braking that locks a wheel: the slip stop is
    // no error, the motors stop, start again and the braking is repeated, with no question
    // to the operator; the second braking ends the step.
    for (const Caso& c : {Caso{"release in the 75 % cycle", false}, Caso{"slip stop, then the braking again", true}}) {
        SCOPED_TRACE(c.nome);
        autoIdraulicaConSoglie();
        servizi.CONFIGURAZIONE.SLITTAMENTO = 30;
        programma.STAZIONAMENTO = false;
        benchsim::VeicoloConfig config;
        config.assi = {{400, 400}, {300, 300}};
        veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(line, board1, config);
        veicolo->arriva();
        QList<benchsim::PedaleSim> corse = corseUK(400, false);
        if (c.slittaPrima) {
            // The first gradual braking pulls to the left: the left wheel locks while the
            // right one is far from its 75 % point.
            benchsim::PedaleSim storta = corse.first();
            storta.destro = 0;
            corse.insert(1, storta);
        }
        veicolo->pedale(1, corse);
        nuovaUK();
        bool chiesto = false;
        operatore.suPulsanti = [&](const std::array<QString, 4>& d) {
            chiesto = chiesto || (d[0] == QLatin1String("F1 - RIPETI") && d[3] == QLatin1String("F4 - USCITA"));
            return false;
        };
        operatore.avvisi.clear();
        operatore.avvisiNelTempo.clear();
        operatore.testi.clear();
        collega();
        clk.advance(3000);
        uk->SettaggioTESTI();
        uk->preparazionePasso();
        const qsizetype usciteIniziali = board1.storiaUscite().size();
        operatore.comandiAzzerati = 0;
        uk->cicloPasso();
        EXPECT_TRUE(prova->step7);
        EXPECT_TRUE(prova->PROVAPFRATTIVA);
        EXPECT_FALSE(chiesto);
        // Each braking (the lock run, every gradual braking) starts with both command-force
        // captions "000".
        EXPECT_EQ(operatore.comandiAzzerati, c.slittaPrima ? 3 : 2);
        EXPECT_FALSE(operatore.mostrato("ATTENZIONE|RAGGIUNTO SLITTAMENTO|"));
        EXPECT_FALSE(uk->rateDecCalcolato);
        const qsizetype i75 = operatore.avvisi.indexOf(QStringLiteral("RAGGIUNTO 75% FORZA MASSIMA"));
        ASSERT_GE(i75, 0);
        ASSERT_GE(operatore.avvisi.size(), i75 + 3);
        EXPECT_EQ(operatore.avvisi[i75 + 1], QStringLiteral("RILASCIARE GRADUALMENTE IL FRENO"));
        EXPECT_EQ(operatore.avvisi[i75 + 2], QStringLiteral("FINE TEST"));
        EXPECT_TRUE(uk->rateIncCalcolato);
        EXPECT_TRUE(log("error.log").contains("Rate DEC non calcolato"));
        // The end shows the UK imbalance of the step.
        EXPECT_EQ(operatore.dissimetrie.last(), QString::number(int(uk->maxDiss)) + "%");

        // On the wire: the motors start for the lock run and for each gradual braking, and
        // stop after each; a slip stop's stop is followed by the next start.
        QList<std::pair<int, qint64>> uscite;
        for (qsizetype i = usciteIniziali; i < board1.storiaUscite().size(); ++i)
            uscite.append({board1.storiaUscite()[i].byte, board1.storiaUscite()[i].atMs});
        int avvii = 0;
        for (qsizetype i = 0; i < uscite.size(); ++i)
            avvii += uscite[i].first == 5 && (i == 0 || uscite[i - 1].first != 5) ? 1 : 0;
        EXPECT_EQ(avvii, c.slittaPrima ? 3 : 2);
        // Each braking begins with its prompt: the lock run, then each gradual braking; a
        // gradual braking that slips ends on the slip message.
        QList<qint64> frenate;
        qint64 tSlittamento = -1;
        for (const auto& [testo, t] : operatore.avvisiNelTempo) {
            if (testo == QLatin1String("FRENARE GRADUALMENTE"))
                frenate << t;
            else if (testo == QLatin1String("RAGGIUNTO SLITTAMENTO") && frenate.size() == 2)
                tSlittamento = t;
        }
        EXPECT_EQ(frenate.size(), c.slittaPrima ? 3 : 2);
        if (c.slittaPrima) {
            ASSERT_GE(tSlittamento, 0);
            // The stop went out before the message, the new start after it.
            qsizetype arresto = -1;
            for (qsizetype i = 0; i < uscite.size(); ++i)
                if (uscite[i].first == 0 && uscite[i].second <= tSlittamento)
                    arresto = i;
            ASSERT_GE(arresto, 0);
            EXPECT_GT(uscite[arresto].second, tSlittamento - 200);
            ASSERT_LT(arresto + 1, uscite.size());
            EXPECT_NE(uscite[arresto + 1].first, 0);
            EXPECT_GT(uscite[arresto + 1].second, tSlittamento);
        } else {
            EXPECT_LT(tSlittamento, 0);
        }
        operatore.suPulsanti = {};
        EXPECT_EQ(ultimaUscita(), 0);
        veicolo.reset();
        QFile::remove(cartella + "/error.log");
    }
}

// A service step braked past its 75 % point, then released: the step ends ("FINE TEST" and
// the motors' stop) only once each measured wheel rolls freely again, the rate of decrease
// is measured over the release, and the curve and the force-against-time chart keep the
// recorded release (no hold at the peak). A motorcycle's single wheel as a car's two.
TEST_F(ProvaUK, ServiceStepEndsAfterTheReleaseAndKeepsIt)
{
    struct Caso {
        const char* nome;
        bool moto;
    };
    for (const Caso& c : {Caso{"motorcycle", true}, Caso{"car", false}}) {
        SCOPED_TRACE(c.nome);
        // The tyres slip from 30 % of their grip (1 % more for every further 0.7 %).
        const benchsim::VeicoloConfig config = veicoloUK(c.moto, false, 0.3);
        VEICOLO& v = programma.VEICOLOINESAME;
        veicolo->arriva();
        // The lock run's pedal rises to 60 % of the grip and holds: the lock force is the
        // slip stop's (30 %, at 51 % of the grip); the gradual braking rises to half the grip,
        // past its 75 % point, and releases.
        const double carico = config.assi[0].caricoSX;
        const double presa = config.aderenza * carico;
        benchsim::PedaleSim bloccaggio, graduale;
        bloccaggio.pedaleN = benchsim::Curve{{0, 0}, {5000, 0}, {8000, 0.6 * presa}};
        graduale.pedaleN = benchsim::profiloRilascio(9000, 0.5 * presa);
        veicolo->pedale(1, {bloccaggio, graduale});
        nuovaUK();
        operatore.avvisi.clear();
        operatore.avvisiNelTempo.clear();
        // The simulated slip of each wheel (percent) whenever a message line is shown.
        QHash<qint64, std::array<double, 2>> slittamenti;
        operatore.suAvviso = [&](const QString&) {
            const qint64 t = clk.nowMs();
            std::array<double, 2> s{};
            for (int lato = 1; lato <= 2; ++lato) {
                const double rullo = veicolo->rullo(lato, t);
                s[std::size_t(lato - 1)] = rullo > 0 ? (1 - veicolo->rullino(lato, t) / rullo) * 100 : 0;
            }
            slittamenti.insert(t, s);
        };
        collega();
        clk.advance(3000);
        uk->SettaggioTESTI();
        uk->latoDX = !c.moto;   // as the step loop sets it for a two-wheeled vehicle
        uk->percentualeSlittamento = 30;
        uk->preparazionePasso();
        uk->cicloPasso();
        ASSERT_TRUE(prova->step7) << qPrintable(operatore.avvisi.join('\n'));

        const qint64 t75 = operatore.tempoAvviso(QStringLiteral("RAGGIUNTO 75% FORZA MASSIMA"));
        const qint64 tRilascio = operatore.tempoAvviso(QStringLiteral("RILASCIARE GRADUALMENTE IL FRENO"));
        const qint64 tFine = operatore.tempoAvviso(QStringLiteral("FINE TEST"));
        ASSERT_GE(t75, 0);
        ASSERT_GE(tRilascio, t75);
        ASSERT_GT(tFine, tRilascio + 1000);
        // At the 75 % point the wheels still brake; the step ends as they roll freely again.
        ASSERT_TRUE(slittamenti.contains(t75) && slittamenti.contains(tFine));
        for (std::size_t lato = 0; lato < (c.moto ? 1U : 2U); ++lato) {
            EXPECT_GT(slittamenti[t75][lato], 5) << "side " << lato + 1;
            EXPECT_LT(slittamenti[tFine][lato], 1) << "side " << lato + 1;
        }
        // The motors' stop is the end's: none reached the board from the 75 % point on
        // before it.
        qint64 arresto = -1;
        for (const auto& e : board1.storiaUscite()) {
            if (e.atMs >= t75 && e.byte == 0) {
                arresto = e.atMs;
                break;
            }
        }
        EXPECT_GT(arresto, tFine - 200);
        EXPECT_LE(arresto, tFine);
        // The rollers run down after that stop: on a clamp bench F7 and F8 leave the clamps
        // as they are until the next step starts its motors' count afresh.
        {
            const QString modello = servizi.CONFIGURAZIONE.TIPOPFR;
            servizi.CONFIGURAZIONE.TIPOPFR = QStringLiteral("K1340 LD");
            const auto uscite = board1.storiaUscite().size();
            uk->MorsaAnterioreExecute();
            uk->MorsaPosterioreExecute();
            EXPECT_EQ(board1.storiaUscite().size(), uscite);
            servizi.CONFIGURAZIONE.TIPOPFR = modello;
        }
        EXPECT_TRUE(uk->velRullinoSxVuoto > 0);
        EXPECT_TRUE(uk->rateDecCalcolato);
        EXPECT_LT(uk->RATEDEC_SX, 0);
        if (!c.moto) {
            EXPECT_LT(uk->RATEDEC_DX, 0);
        }

        // The release was recorded after the 75 % point, and the step's computations keep it.
        const int curva = uk->elementoCorrente();
        const TLETTUREFRENO& l = uk->lettureFreno;
        const int n = l.indiciLetture(curva) - 1;
        ASSERT_GT(n, uk->indiceMax + 5);
        std::vector<double> registrati;
        for (int i = 1; i <= n; ++i)
            registrati.push_back(l.valore(curva, c.moto ? 1 : 2, i));
        uk->calcoliPassoCorrente();
        for (int i = 1; i <= n; ++i)
            ASSERT_EQ(l.valore(curva, c.moto ? 1 : 2, i), registrati[std::size_t(i - 1)]) << "sample " << i;
        const double picco = c.moto ? uk->maxFrenoSX : uk->maxFrenoDX;
        EXPECT_LT(registrati.back(), picco - 200);

        // The force-against-time chart draws each side up to its peak, not the release, and
        // the report's graph store holds what it draws.
        uk->CREA_GRAFICO(TGRAFICOPASSO::graficoFreno1, 1, 1, false, false);
        const TCURVEGRAFICO& g = uk->grafici[static_cast<std::size_t>(TGRAFICOPASSO::graficoFreno1)];
        const std::size_t serie = c.moto ? 0 : 1;
        const auto& punti = g.serie[serie].punti;
        ASSERT_FALSE(punti.empty());
        EXPECT_LT(punti.size(), std::size_t(n));
        double altezza = 0;
        for (const QPointF& q : punti)
            altezza = std::max(altezza, q.y());
        EXPECT_EQ(punti.back().y(), altezza);
        EXPECT_EQ(uk->indicielencodatigrafico[std::size_t(3 * (curva - 1))][serie], int(punti.size()));
        if (c.moto) {
            EXPECT_TRUE(g.serie[1].punti.empty());
        } else {
            EXPECT_LT(g.serie[0].punti.size(), std::size_t(n));
        }

        EXPECT_EQ(ultimaUscita(), 0);
        operatore.suAvviso = {};
        veicolo.reset();
        v = VEICOLO{};
        bancoAuto(programma, servizi, *scheda, cartella);
    }
}

// The release of a gradual braking ends the step once the wheels roll freely, also on a
// truck bench (whose slip limit compares the roller with 95 % of its sensing roll, so a
// freely rolling wheel reads 5 % there), with the motors' stop and a success. The release
// has no time limit: when a sensing roll never confirms it, the step waits on, motors
// running, until Esc stops them, and no success is told.
TEST_F(ProvaUK, ReleaseEndsOnATruckBenchAndOnlyOnEscWhenNeverSeen)
{
    struct Caso {
        const char* nome;
        const char* impianto;
        bool rullinoLento;   // the left sensing roll reads 5 % slow once the motors run
    };
    for (const Caso& c : {Caso{"truck, wheels roll freely", "AUTOCARRO", false},
                          Caso{"car, a sensing roll reads slow", "AUTO", true}}) {
        SCOPED_TRACE(c.nome);
        // The tyres slip from 90 % of their grip: the lock run stops on the slip limit
        // (15 %) past that; the gradual braking rises to 85 % of the grip, past its 75 % point
        // and short of the slip limit (the truck's slip reads 5 % there), and releases.
        const benchsim::VeicoloConfig config = veicoloUK(false, false, 0.9);
        programma.TIPOIMPIANTO = QString::fromLatin1(c.impianto);
        veicolo->arriva();
        const double presa = config.aderenza * config.assi[0].caricoSX;
        benchsim::PedaleSim bloccaggio, graduale;
        bloccaggio.pedaleN = benchsim::Curve{{0, 0}, {5000, 0}, {9000, 1.5 * presa}};
        graduale.pedaleN = benchsim::profiloRilascio(9000, 0.85 * presa);
        veicolo->pedale(1, {bloccaggio, graduale});
        nuovaUK();
        operatore.avvisi.clear();
        operatore.avvisiNelTempo.clear();
        // The dial's section between the two forces follows the braking: at the 75 % point
        // it spans the current forces, in the display unit (daN on a truck bench).
        std::optional<std::pair<double, double>> sezione75, forze75;
        // A release never seen: Esc 60 s after the release was asked for.
        qint64 esc = -1;
        operatore.suAvviso = [&](const QString& t) {
            if (t == QLatin1String("RAGGIUNTO 75% FORZA MASSIMA")) {
                sezione75 = operatore.sezione;
                forze75 = std::pair{uk->frenoSX, uk->frenoDX};
            }
            if (c.rullinoLento && esc < 0 && t == QLatin1String("RILASCIARE GRADUALMENTE IL FRENO")) {
                esc = clk.nowMs() + 60000;
                clk.scheduleIn(60000, [this] { prova->ESC(); });
            }
        };
        if (c.rullinoLento)
            veicolo->rullinoRallentato(1, benchsim::EventoSim::MotoriAccesi, 6000, 0.95);
        collega();
        clk.advance(3000);
        uk->SettaggioTESTI();
        uk->preparazionePasso();
        uk->cicloPasso();
        const qint64 tRilascio = operatore.tempoAvviso(QStringLiteral("RILASCIARE GRADUALMENTE IL FRENO"));
        const qint64 tFine = operatore.tempoAvviso(QStringLiteral("FINE TEST"));
        ASSERT_GE(tRilascio, 0);
        if (c.rullinoLento) {
            // Still releasing when Esc came, a minute on: no end told, the motors stopped
            // after Esc and nothing started after it.
            EXPECT_FALSE(prova->PROVAPFRATTIVA);
            EXPECT_LT(tFine, 0);
            ASSERT_GE(esc, 0);
            EXPECT_GE(clk.nowMs(), esc);
            QList<int> dopoEsc;
            for (const auto& e : board1.storiaUscite())
                if (e.atMs >= esc)
                    dopoEsc << e.byte;
            EXPECT_FALSE(dopoEsc.isEmpty());
            for (const int u : dopoEsc)
                EXPECT_EQ(u, 0);
        } else {
            ASSERT_TRUE(prova->step7);
            EXPECT_TRUE(prova->PROVAPFRATTIVA);
            ASSERT_GT(tFine, tRilascio);
            // The pedal is off 3.5 s after its peak, which comes 3 s after the start.
            EXPECT_LT(tFine - tRilascio, 8000);
        }
        EXPECT_TRUE(uk->rateIncCalcolato);
        operatore.suAvviso = {};
        ASSERT_TRUE(sezione75 && forze75);
        const double divisore = c.rullinoLento ? 1 : 10;
        EXPECT_GT(forze75->first, 0);
        EXPECT_GT(forze75->second, 0);
        EXPECT_DOUBLE_EQ(sezione75->first, forze75->first / divisore);
        EXPECT_DOUBLE_EQ(sezione75->second, forze75->second / divisore);
        EXPECT_EQ(ultimaUscita(), 0);
        veicolo.reset();
        programma.VEICOLOINESAME = VEICOLO{};
        bancoAuto(programma, servizi, *scheda, cartella);
        QFile::remove(cartella + "/error.log");
    }
}

// Esc while the lock values are shown, after both wheels locked: the lock run counts as
// stopped (its maxima are still kept and shown for the whole 2 s), so no step is completed
// for the stopped test.
TEST_F(ProvaUK, MaximumBrakingStoppedWhileItsValuesAreShownCountsAsStopped)
{
    autoUK(QString());
    benchsim::PedaleSim corsa;
    corsa.pedaleN = benchsim::Curve{{0, 0}, {5000, 0}, {9000, 480}};
    corsa.destro = 1.0;
    veicolo->pedale(1, {corsa});
    nuovaUK();
    motoriAvviati();
    qint64 ultimoStop = -1;
    operatore.suAvviso = [&](const QString& t) {
        if (t == QLatin1String("RAGGIUNTO SLITTAMENTO")) {
            ultimoStop = clk.nowMs();
            operatore.premiTra(500, 27);
        }
    };
    EXPECT_FALSE(uk->frenataMax(1));
    operatore.suAvviso = {};
    ASSERT_GE(ultimoStop, 0);
    EXPECT_TRUE(operatore.escPremuto);
    EXPECT_FALSE(uk->PROVAPFRATTIVA);
    EXPECT_GE(clk.nowMs() - ultimoStop, 2000);
    EXPECT_GT(uk->maxFrenataSX, 500);
    EXPECT_GT(uk->maxFrenataDX, 500);
    EXPECT_FALSE(uk->motoreSinistroInMovimento || uk->motoreDestroInMovimento);
    EXPECT_EQ(ultimaUscita(), 0);
}

TEST_F(ProvaUK, MaximumBrakingTimeOutFromItsCall)
{
    // A pedal too light to lock a wheel: the time-out ends the run with both motors off.
    struct Caso {
        const char* impianto;
        qint64 limite;
    };
    for (const Caso& c : {Caso{"AUTO", 60000}, Caso{"AUTOCARRO", 30000}}) {
        SCOPED_TRACE(c.impianto);
        autoUK(QString());
        programma.TIPOIMPIANTO = QString::fromLatin1(c.impianto);
        benchsim::PedaleSim leggero;
        leggero.pedaleN = benchsim::Curve{{0, 0}, {5000, 0}, {6000, 100}};
        veicolo->pedale(1, {leggero});
        nuovaUK();
        motoriAvviati();
        operatore.avvisi.clear();
        const qint64 inizio = clk.nowMs();
        EXPECT_TRUE(uk->frenataMax(1));
        const qint64 durata = clk.nowMs() - inizio - 2000;   // less the 2 s the maxima stay shown
        EXPECT_GT(durata, c.limite);
        EXPECT_LT(durata, c.limite + 1000);
        EXPECT_TRUE(operatore.avvisi.contains(QStringLiteral("FUORI TEMPO MASSIMO")));
        EXPECT_EQ(ultimaUscita(), 0);
        EXPECT_GT(uk->maxFrenataSX, 500);
        veicolo.reset();
    }
}

TEST_F(ProvaUK, EndOfStepShowsZeroWhenNoSampleQualifies)
{
    collega();
    auto2Assi();
    uk->SettaggioTESTI();
    uk->preparazionePasso();
    uk->maxDiss = 0;
    uk->maxFrenoSX = 350;
    uk->maxFrenoDX = 380;
    uk->calcoliFineProva();
    ASSERT_FALSE(operatore.dissimetrie.isEmpty());
    EXPECT_EQ(operatore.dissimetrie.last(), QStringLiteral("0%"));
    EXPECT_TRUE(prova->step7);
}

TEST_F(ProvaUK, MotorcycleAndFourWheelDriveServiceAxlesFinish)
{
    // Each measured wheel's own lock force sets its 75 % point: a motorcycle's single
    // wheel, each half of a four-wheel-drive axle.
    struct Caso {
        const char* nome;
        bool moto;
    };
    for (const Caso& c : {Caso{"motorcycle", true}, Caso{"four-wheel drive", false}}) {
        SCOPED_TRACE(c.nome);
        QFile::remove(cartella + "/error.log");
        const benchsim::VeicoloConfig config = veicoloUK(c.moto, !c.moto, 0.72);
        VEICOLO& v = programma.VEICOLOINESAME;
        veicolo->arrivaAlle(clk.nowMs() + 5000);
        for (int asse : {1, 2}) {
            QList<benchsim::PedaleSim> corse = corseUK(config.assi[std::size_t(asse - 1)].caricoSX, false);
            if (!c.moto)
                corse << corse;   // the left half, then the right half
            veicolo->pedale(asse, corse);
        }
        nuovaUK();
        esceQuandoChiesto();
        prova->esegui();
        EXPECT_TRUE(prova->PROVATERMINATA);
        const auto& R = prova->RISULTATIVEICOLO;
        EXPECT_GT(R[1].FRENOSX, 800);
        EXPECT_GT(R[3].FRENOSX, 800);
        if (c.moto) {
            EXPECT_EQ(R[1].FRENODX, 0);
            EXPECT_EQ(R[3].FRENODX, 0);
        } else {
            EXPECT_GT(R[1].FRENODX, 800);
            EXPECT_GT(R[3].FRENODX, 800);
            // No pedal meter: the left half leaves no pedal force to compare, so no right
            // half ends on it.
            EXPECT_FALSE(testutil::readFile(cartella + "/error.log").contains("RAGGIUNTO PEDALOMETRO LATO SX"));
        }
        EXPECT_EQ(operatore.conta(QStringLiteral("RAGGIUNTO SLITTAMENTO")), 0);
        // Every measured run ended with its release.
        EXPECT_EQ(operatore.avvisi.count(QStringLiteral("FINE TEST")), c.moto ? 2 : 4);
        // Each axle weighed at its entry: a four-wheel-drive axle in both its runs.
        EXPECT_EQ(righe("error.log", QStringLiteral("PESATURA COMPLETATA")), c.moto ? 2 : 4);
        EXPECT_EQ(ultimaUscita(), 0);
        operatore.suTesto = {};
        operatore.avvisi.clear();
        veicolo.reset();
        v = VEICOLO{};
        bancoAuto(programma, servizi, *scheda, cartella);
    }
}

TEST_F(ProvaUK, FourWheelDriveSendsTheSlipLimitUnchanged)
{
    // Where the Serbian start adds 5 to the limit of a four-wheel-drive axle, the UK start
    // sends the limit itself.
    autoUK(QString());
    servizi.CONFIGURAZIONE.SLITTAMENTO = 15;
    programma.VEICOLOINESAME.VEICOLO4WD = true;
    testutil::writeFile(cartella + "/COMANDOCONTINUO.TXT", "");
    nuovaUK();
    line.clearRequests();
    motoriAvviati();
    QList<QByteArray> slittamenti;
    for (const benchsim::ReceivedRequest& q : line.requests())
        if (q.letter == 'S' && q.address == 1)
            slittamenti << q.data.left(2);
    ASSERT_FALSE(slittamenti.isEmpty());
    for (const QByteArray& d : slittamenti)
        EXPECT_EQ(d, QByteArray("15"));
}

namespace {

// The test of an edition waits for the vehicle, and leaves the presence shapes (left, right)
// painted.
struct CasoPresenza {
    const char* nome;
    int edizione;   // 0 base, 1 UK, 2 Serbian
    std::pair<bool, bool> presenza;
};

} // namespace

TEST_F(ProvaUK, CarWaitPaintsThePresenceAgainByEdition)
{
    // Both wheels arrive together. The base and UK forms paint the shapes once more after
    // the wait; the Serbian form keeps those painted before the reading that ended it.
    const CasoPresenza casi[] = {{"UK", 1, {true, true}}, {"Serbian", 2, {false, false}}, {"base", 0, {true, true}}};
    for (const CasoPresenza& c : casi) {
        SCOPED_TRACE(c.nome);
        nuovaEdizione(c.edizione);
        programma.TIPOIMPIANTO = QStringLiteral("AUTO");
        programma.VEICOLOINESAME.NRUOTE = 4;
        collega();
        board1.config().ingressi = QStringLiteral("ingressiAuto");
        const qint64 arrivo = clk.nowMs() + 3000;
        line.scenario().set(QStringLiteral("ingressiAuto"), benchsim::Curve{{0, 0}, {arrivo - 1, 0}, {arrivo, 3}});
        prova->latoDX = true;
        prova->AttesaVeicolo();
        EXPECT_GE(clk.nowMs(), arrivo);
        EXPECT_EQ(operatore.presenza, c.presenza);
    }
}

TEST_F(ProvaUK, TwoBoardTruckWaitKeepsEachBoardsPresence)
{
    // Each board sees the wheel of its own side only. After the wait the UK and Serbian
    // forms keep the shapes of each board's reading; the base run paints them again from the
    // last board read (the right board's inputs), which shows the left wheel absent.
    const CasoPresenza casi[] = {{"UK", 1, {true, true}}, {"Serbian", 2, {true, true}}, {"base", 0, {false, true}}};
    for (const CasoPresenza& c : casi) {
        SCOPED_TRACE(c.nome);
        nuovaEdizione(c.edizione);
        programma.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
        programma.TIPOSCHEDA = 1;
        programma.VEICOLOINESAME.NRUOTE = 4;
        collega();
        // Inputs byte: 2 left presence, 1 right presence.
        board1.config().ingressi = QStringLiteral("ingressiSX");
        board2.config().ingressi = QStringLiteral("ingressiDX");
        line.scenario().set(QStringLiteral("ingressiSX"), 2);
        line.scenario().set(QStringLiteral("ingressiDX"), 1);
        prova->latoDX = true;
        prova->AttesaVeicolo();
        EXPECT_EQ(operatore.presenza, c.presenza);
    }
}

// The UK run has no idle-speed reading: F1 in the lock run that opens a run weighing nothing
// (a parking step, the right run of a four-wheel-drive axle), where no key is offered,
// lets the run go on and brake its axle; the request stands, so after the run's summary the
// run is made again once (the right run alone on a four-wheel-drive axle). The test ends on
// its final summary with the motors stopped and every step braked.
TEST_F(ProvaUK, F1InTheLockRunOfARunThatWeighsNothingRepeatsTheRunOnce)
{
    for (const bool quattro : {false, true}) {
        SCOPED_TRACE(quattro ? "right run of a four-wheel-drive axle" : "parking step");
        autoUKStazionamentoDopoServizio(QStringLiteral("2"), quattro);
        nuovaUK();
        operatore.testi.clear();
        F1SenzaPesatura f1;
        operatore.suAvviso = [&](const QString& t) {
            f1SenzaPesatura(f1, t == QLatin1String("FRENARE GRADUALMENTE"));
        };
        operatore.suTesto = [&](const QString& a, const QString& b, const QString&) {
            esceSeChiesto(a);
            contaPartenzeDopoF1(f1, b);
        };
        ripeteLaCorsaDestra();
        prova->esegui();
        ASSERT_TRUE(f1.premuto);
        EXPECT_EQ(f1.partenzeDopo, 1);
        EXPECT_TRUE(prova->PROVATERMINATA);
        const auto& R = prova->RISULTATIVEICOLO;
        EXPECT_GT(R[1].FRENOSX, 1000);
        EXPECT_GT(R[3].FRENOSX, 1000);
        EXPECT_TRUE(R[4].STAZIONAMENTO);
        EXPECT_GT(R[4].FRENOSX, 1500);
        EXPECT_EQ(ultimaUscita(), 0);
        if (HasFailure())
            std::printf("%s\n", qPrintable(operatore.testi.join('\n')));
        operatore.suTesto = {};
        operatore.suAvviso = {};
        operatore.suPulsanti = {};
        veicolo.reset();
        programma.VEICOLOINESAME = VEICOLO{};
        bancoAuto(programma, servizi, *scheda, cartella);
    }
}
