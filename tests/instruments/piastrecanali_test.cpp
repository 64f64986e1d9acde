// Plate channels on the simulated controller boards under the manual clock: set-up of a
// plate test, zeroing, triggers and readings, the acquisition's stop rules, the
// processing onto one time base, the static weight and the wait for the vehicle to leave.
#include "boardfixtures.h"
#include "celleunitarie.h"

#include "benchsim/piastrecanali.h"
#include "instruments/analisipiastre.h"

#include <QDir>
#include <QFile>

using testutil::cellaUnitaria;
using testutil::celleUnitarie;

class PlateChannels : public BoardClock {
protected:
    void SetUp() override
    {
        BoardClock::SetUp();
        celleUnitarie(*c);
        c->numeroCampioni = 799;
        for (int ch = 1; ch <= 40; ++ch) {
            c->canaliHARDWARE[ch] = -1;
            c->canaliINDIRIZZO[ch] = -1;
        }
        for (int ch = 1; ch <= 12; ++ch) {
            c->canaliHARDWARE[ch] = ch <= 8 ? ch : ch - 8;
            c->canaliINDIRIZZO[ch] = ch <= 8 ? 1 : 2;
        }
        board1.config().gruppoA.clear();
        board2.config().gruppoA.clear();
        benchsim::configuraCanaliPiastre(board1, 1, 8, cellaUnitaria(), cellaUnitaria());
        benchsim::configuraCanaliPiastre(board2, 9, 4, cellaUnitaria(), cellaUnitaria());
        board1.config().replyDelayMs = 2;
        board2.config().replyDelayMs = 2;
    }

    // A ready block on channel ch.
    void blocco(int ch, int delay = 100, int fine = 4090, quint16 valore = 10)
    {
        benchsim::SampleBlock b;
        b.delay = delay;
        b.fine = fine;
        b.campioni.assign(798, valore);
        (ch <= 8 ? board1 : board2).setBlock('M', ch <= 8 ? ch : ch - 8, b);
    }
    void canaliAttivi(int n)
    {
        for (int ch = 1; ch <= 40; ++ch)
            c->canali[ch] = ch <= n;
    }
    // An input whose trigger is never reached: it answers "no data" for ever.
    void maiPronto(int ch) { (ch <= 8 ? board1 : board2).setBlock('M', ch <= 8 ? ch : ch - 8, benchsim::SampleBlock{}); }
};

TEST(PlateSetUp, ChannelsAndBlockCountByVehicleAndTest)
{
    struct Case {
        const char* name;
        const char* tipo;
        int ruote;
        bool monoasse, anteriore;
        int piastre;
        const char* impianto;
        int offset;
        std::vector<int> on;
        int maxCanali;
    };
    const Case cases[] = {
        {"car on four plates", "AUTO", 4, false, false, 4, "AUTO", 0, {1, 2, 3, 4, 5, 6, 7, 8}, 8},
        {"single-axle front", "AUTO", 4, true, true, 4, "AUTO", 0, {1, 2, 3, 4}, 4},
        {"three-wheeled motorcycle", "MOTO", 3, false, false, 4, "AUTO", 0, {5, 6, 7, 8}, 2},
        {"multi-plate single axle offset 2", "AUTOCARRO", 4, true, true, 10, "AUTOCARRO", 2, {5, 6, 7, 8, 9, 10, 11, 12}, 8},
        {"multi-plate single axle offset 0", "AUTOCARRO", 4, true, true, 10, "AUTOCARRO", 0, {1, 2, 3, 4}, 8},
        {"car on six plates", "AUTO", 4, false, false, 6, "AUTO", 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 8},
    };
    for (const auto& k : cases) {
        TconnectScheda c;
        c.logFlag = false;
        for (int ch = 1; ch <= 40; ++ch)
            c.canali[ch] = false;
        EXPECT_FALSE(c.impostaProvaPiastre(k.tipo, 2, static_cast<quint8>(k.ruote), k.monoasse, k.anteriore, false, k.piastre,
                                           "M1", false, k.impianto, k.offset));
        EXPECT_EQ(c.maxCanali, k.maxCanali) << k.name;
        EXPECT_EQ(c.numpiastre, k.piastre) << k.name;
        const int ultimo = std::max(12, 2 * k.piastre);
        for (int ch = 1; ch <= ultimo; ++ch) {
            const bool atteso = std::find(k.on.begin(), k.on.end(), ch) != k.on.end();
            EXPECT_EQ(c.canali[ch], atteso) << k.name << " channel " << ch;
        }
    }
}

TEST_F(PlateChannels, ZeroingWalksThePlatesByTheWiringRule)
{
    auto& s = line.scenario();
    for (int ch = 1; ch <= 12; ++ch)
        s.set(benchsim::quantity::canalePiastra(ch), ch * 10.0 / 9.81);   // ch * 10 counts
    EXPECT_TRUE(c->azzeramentoPiastre(2));
    EXPECT_EQ(c->zeri[1], 10);
    EXPECT_EQ(c->zeri[6], 60);
    EXPECT_EQ(c->zeri[3], 0);
    EXPECT_TRUE(c->azzeramentoPiastre(6));
    EXPECT_EQ(c->zeriCorretti[12], 120);
}

// A channel whose zeroing fails (three reads without answer) is counted, and the whole set
// is zeroed again until one round succeeds or five failures have accumulated. Esc makes
// every read fail at once: the zeroing still ends by its count, after the second round. Two
// plates: channels 1, 2, 5 and 6 of board 1.
TEST_F(PlateChannels, ZeroingRoundsUntilOneSucceedsOrFiveChannelsFailed)
{
    constexpr int kInviiPerLettura = 3 * 3;
    const struct {
        const char* caso;
        int persi;      // R replies of board 1 lost from the start; -1: every one
        bool esc;
        bool ok;
        QList<int> canali;   // the channels asked, in order, each once per zeroing attempt
    } casi[] = {
        {"channel 1 fails in the first round only", 3 * kInviiPerLettura, false, true, {1, 2, 5, 6, 1, 2, 5, 6}},
        {"board silent", -1, false, false, {1, 2, 5, 6, 1, 2, 5, 6}},
        {"Esc", 0, true, false, {1, 2, 5, 6, 1, 2, 5, 6}},
    };
    auto& s = line.scenario();
    for (int ch = 1; ch <= 6; ++ch)
        s.set(benchsim::quantity::canalePiastra(ch), 30 / 9.81);   // 30 counts
    for (const auto& k : casi) {
        SCOPED_TRACE(k.caso);
        for (int ch = 1; ch <= 6; ++ch)
            c->zeri[ch] = c->zeriCorretti[ch] = -7;
        if (k.persi != 0) {
            benchsim::BoardFault f = benchsim::BoardFault::silence();
            f.times = k.persi;
            board1.setFault('R', f);
        }
        c->stopFlag = k.esc;
        const qsizetype prima = line.requests().size();
        EXPECT_EQ(c->azzeramentoPiastre(2), k.ok);
        c->stopFlag = false;
        board1.clearFaults();
        QList<int> canali;
        for (qsizetype i = prima; i < line.requests().size(); ++i) {
            const auto& r = line.requests()[i];
            if (r.letter == 'R' && (canali.isEmpty() || canali.last() != r.data.at(0)))
                canali << static_cast<quint8>(r.data.at(0));
        }
        EXPECT_EQ(canali, k.canali);
        for (int ch : {1, 2, 5, 6})
            EXPECT_EQ(c->zeri[ch], k.ok ? 30 : -7) << ch;
    }
}

TEST_F(PlateChannels, WeightTriggerGoesOutAsSixteenBitPattern)
{
    c->logFlag = true;
    c->triggerPeso = 15;
    // 15 kg is 147 counts; a zero of -267 gives -120.
    c->zeri[3] = -267;
    EXPECT_TRUE(c->ImpostazioneTriggerPesoVuvived("1", 2));
    EXPECT_EQ(board1.trigger(3), std::optional<int>(-120));
    EXPECT_TRUE(log("utility.log").contains("Trigger indirizzo 1 canale 3 impostato a -120 dopo 0 tentativi"));
    EXPECT_EQ(c->TIMEOUT, 500);
}

TEST_F(PlateChannels, SingleReadingsAndInputVoltageByBoardInput)
{
    c->NUMEROBIT = 4096;
    board1.config().gruppoA.insert(9, benchsim::BoardInput{});
    board1.config().gruppoA.insert(12, benchsim::BoardInput{});
    for (const int hw : {3, 9, 12}) {
        double v = -1;
        c->tensioneIngresso = 0;
        ASSERT_TRUE(c->leggiSingoloCanaleVuvived("1", hw, 1, v)) << hw;
        EXPECT_DOUBLE_EQ(c->tensioneIngresso, 2500.0) << hw;
    }
    celleUnitarie(*c);
    line.scenario().set(benchsim::quantity::canalePiastra(2), 250 / 9.81);
    Tdaticanali n;
    TdaticanaliADC adc;
    board2.setFault('R', benchsim::BoardFault::silence());
    EXPECT_TRUE(c->leggiDatiPiastre("1", n, adc, 6));
    EXPECT_NEAR(n[2], 250, 0.5);
    EXPECT_EQ(adc[2], 250);
    EXPECT_EQ(adc[9], -10000);
    EXPECT_EQ(n[9], 0);
}

TEST_F(PlateChannels, AllBlocksInTheFirstPassEndOneAndAHalfSecondsAfterTheFirst)
{
    canaliAttivi(4);
    c->maxCanali = 4;
    for (int ch = 1; ch <= 4; ++ch)
        blocco(ch);
    QList<std::pair<int, int>> eventi;
    c->ONRicevutiDatiVuvived = [&](TconnectScheda*, quint8& v, quint8& tipo) { eventi.append({v, tipo}); };
    const qint64 t0 = clk.nowMs();
    EXPECT_TRUE(c->acquisisciDatiPiastre("1"));
    EXPECT_EQ(eventi, (QList<std::pair<int, int>>{{1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}, {4, 0}, {4, 1}}));
    // Four polls of a few ms, then the wait for the 1500 ms rule.
    EXPECT_GE(clk.nowMs() - t0, 1500);
    EXPECT_LT(clk.nowMs() - t0, 1540);
    EXPECT_EQ(c->delays[1], 100);
    EXPECT_EQ(c->fine[4], 4090);
    int mossi = 0;
    for (const auto& r : line.requests())
        mossi += r.letter == 'M' ? 1 : 0;
    EXPECT_EQ(mossi, 4);   // one M each, none after the blocks
}

TEST_F(PlateChannels, OneMissingBlockEndsAfterEightSecondsAndTheTruckAcceptsIt)
{
    canaliAttivi(4);
    c->maxCanali = 4;
    for (int ch = 1; ch <= 3; ++ch)
        blocco(ch);
    maiPronto(4);
    qint64 t0 = clk.nowMs();
    EXPECT_FALSE(c->acquisisciDatiPiastre("1"));
    EXPECT_EQ(c->messaggioErrore, "UN SOLO CANALE MANCANTE");
    EXPECT_GE(clk.nowMs() - t0, 8000);
    EXPECT_LT(clk.nowMs() - t0, 8100);

    c->numpiastre = 2;
    c->PiastreInFunzione = {1, 2};
    c->synchro();
    t0 = clk.nowMs();
    EXPECT_TRUE(c->acquisisciDatiMultipiastreAutocarro());
    EXPECT_EQ(c->maxCanali, 4);
    // The last channel is still awaited for a while before the run is taken without it.
    EXPECT_GE(clk.nowMs() - t0, 1500);
    EXPECT_LT(clk.nowMs() - t0, 1600);
    EXPECT_FALSE(c->canaleOk[4]);

    // A last block that completes within that while is taken too.
    clk.schedule(clk.nowMs() + 700, [this] { blocco(4); });
    c->synchro();
    EXPECT_TRUE(c->acquisisciDatiMultipiastreAutocarro());
    EXPECT_TRUE(c->canaleOk[4]);
}

// A truck run in which plate 1's weight channel never triggered while its brake channel
// sent a block: the processing takes plate 1 as zeros, and the diagnostic folder still
// holds every channel's own block as it arrived, the brake block too.
TEST_F(PlateChannels, MultiPlateDumpHoldsEveryChannelsOwnBlock)
{
    canaliAttivi(4);
    c->numpiastre = 2;
    c->PiastreInFunzione = {1, 2};
    maiPronto(1);
    blocco(2, 100, 4090, 77);
    blocco(3, 100, 4090, 900);
    blocco(4, 100, 4090, 55);
    c->synchro();
    ASSERT_TRUE(c->acquisisciDatiMultipiastreAutocarro());
    ASSERT_FALSE(c->canaleOk[1]);
    ASSERT_TRUE(c->canaleOk[2]);
    c->logFlag = true;
    ASSERT_TRUE(c->elaborazione_dati_multipiastre());
    const auto righe = [this](const char* file) {
        return QString::fromLatin1(testutil::readFile(logs + "/Prova_1/" + file)).split("\r\n", Qt::SkipEmptyParts);
    };
    const QStringList freno = righe("dati_canali_2.txt");
    ASSERT_EQ(freno.size(), c->numeroCampioni);
    EXPECT_EQ(freno.first(), "77");
    EXPECT_EQ(freno.count("77"), 798) << "the block's samples, then the position the board did not fill";
    EXPECT_EQ(righe("dati_canali_1.txt").count("0"), c->numeroCampioni);
    EXPECT_EQ(righe("dati_canali_3.txt").first(), "900");
    EXPECT_EQ(righe("dati_canali_4.txt").first(), "55");
    // Plate 1 converted from zeros, plate 2 from its blocks.
    EXPECT_EQ(righe("valoriRilevati_1.txt").first(), ";0;0;900;55");
    EXPECT_EQ(c->datiInterpolati[2][10], 0);
}

TEST_F(PlateChannels, NoBlockWaitsToTheOverallLimit)
{
    canaliAttivi(4);
    c->maxCanali = 4;
    for (int ch = 1; ch <= 4; ++ch)
        maiPronto(ch);
    qint64 t0 = clk.nowMs();
    EXPECT_FALSE(c->acquisisciDatiPiastre("1"));
    EXPECT_EQ(c->messaggioErrore, "TEMPO DI ATTESA OLTRE I LIMITI");
    EXPECT_GE(clk.nowMs() - t0, 180000);
    EXPECT_LT(clk.nowMs() - t0, 180100);

    c->numpiastre = 2;
    c->PiastreInFunzione = {1, 2};
    c->messaggioErrore.clear();
    t0 = clk.nowMs();
    EXPECT_FALSE(c->acquisisciDatiMultipiastreAutocarro());
    EXPECT_EQ(c->messaggioErrore, "TEMPO DI ATTESA OLTRE I LIMITI");
    EXPECT_GE(clk.nowMs() - t0, 300000);
    EXPECT_LT(clk.nowMs() - t0, 300100);
}

TEST_F(PlateChannels, TriggersThatAreNeverReachedKeepTheBoardsAnsweringNoData)
{
    // Armed triggers on loads that never come: every M answers "no data" to the end.
    canaliAttivi(2);
    c->maxCanali = 2;
    c->triggerPeso = 15;
    ASSERT_TRUE(c->ImpostazioneTriggerPesoVuvived("1", 1));
    ASSERT_EQ(c->impostaTrigger("1", "2", "100"), "OK");
    const qint64 t0 = clk.nowMs();
    EXPECT_FALSE(c->acquisisciDatiPiastre("1"));
    EXPECT_EQ(c->messaggioErrore, "TEMPO DI ATTESA OLTRE I LIMITI");
    EXPECT_GE(clk.nowMs() - t0, 180000);
}

TEST_F(PlateChannels, EscapeStopsTheAcquisitionAndEmptyRequestsAreRefused)
{
    canaliAttivi(4);
    c->maxCanali = 4;
    for (int ch = 1; ch <= 4; ++ch)
        maiPronto(ch);
    const qint64 t0 = clk.nowMs();
    clk.schedule(t0 + 3000, [this] { c->stopFlag = true; });
    EXPECT_FALSE(c->acquisisciDatiPiastre("1"));
    EXPECT_EQ(c->messaggioErrore, "PROVA INTERROTTA");
    EXPECT_LT(clk.nowMs() - t0, 3100);
    c->stopFlag = false;

    c->maxCanali = 0;
    EXPECT_FALSE(c->acquisisciDatiPiastre("1"));
    EXPECT_EQ(c->messaggioErrore, "LETTURA DATI NON COMPLETA");
    c->messaggioErrore.clear();
    c->numpiastre = 2;
    c->PiastreInFunzione.clear();
    EXPECT_FALSE(c->acquisisciDatiMultipiastreAutocarro());
    EXPECT_EQ(c->messaggioErrore, "LETTURA DATI NON COMPLETA");

    // A stop already set when the acquisition starts: the car variant's pass ends at once,
    // the truck variant's pass still visits its first position once.
    const auto polls = [this] {
        int n = 0;
        for (const auto& r : line.requests())
            n += r.letter == 'M' ? 1 : 0;
        return n;
    };
    c->PiastreInFunzione = {1, 2};
    c->maxCanali = 4;
    c->stopFlag = true;
    int prima = polls();
    EXPECT_FALSE(c->acquisisciDatiPiastre("1"));
    EXPECT_EQ(c->messaggioErrore, "PROVA INTERROTTA");
    EXPECT_EQ(polls() - prima, 0);
    prima = polls();
    EXPECT_FALSE(c->acquisisciDatiMultipiastreAutocarro());
    EXPECT_EQ(c->messaggioErrore, "PROVA INTERROTTA");
    EXPECT_EQ(polls() - prima, 1);
}

// A board that stops answering: the acquisition polls on (each poll giving up after its
// 2 s) until its own time rules end it, with their outcome texts; nothing takes the silence
// for the end of the run. Car variant: 180 s overall, 8000 ms after the first block; truck
// variant: 300 s overall, 20000 ms after the first block.
TEST_F(PlateChannels, ABoardSilentForGoodEndsTheAcquisitionByItsTimeRules)
{
    const struct {
        const char* caso;
        bool camion;
        int blocchi;           // channels 1.. with a ready block; the others never record
        qint64 limite;         // ms from the start (or from the first block) of the rule
        bool dalPrimo;         // the limit runs from the first block
        const char* esito;
    } casi[] = {
        {"car, no block", false, 0, 180000, false, "TEMPO DI ATTESA OLTRE I LIMITI"},
        {"car, three blocks of four", false, 3, 8000, true, "UN SOLO CANALE MANCANTE"},
        {"truck, no block", true, 0, 300000, false, "TEMPO DI ATTESA OLTRE I LIMITI"},
        {"truck, two blocks of four", true, 2, 20000, true, "LETTURA DATI NON COMPLETA"},
    };
    c->logFlag = true;
    canaliAttivi(4);
    for (const auto& k : casi) {
        SCOPED_TRACE(k.caso);
        board1.clearFaults();
        for (int ch = 1; ch <= 4; ++ch)
            ch <= k.blocchi ? blocco(ch) : maiPronto(ch);
        c->maxCanali = 4;
        c->numpiastre = 2;
        c->PiastreInFunzione = {1, 2};
        c->messaggioErrore.clear();
        QFile::remove(logs + "/utility.log");
        const qint64 t0 = clk.nowMs();
        // Silent 500 ms in: the ready blocks have arrived by then.
        board1.setFault(0, benchsim::BoardFault::silentFrom(t0 + 500));
        const qsizetype prima = line.requests().size();
        if (k.camion)
            c->synchro();
        EXPECT_FALSE(k.camion ? c->acquisisciDatiMultipiastreAutocarro() : c->acquisisciDatiPiastre("1"));
        EXPECT_EQ(c->messaggioErrore, k.esito);
        EXPECT_FALSE(c->lineaMuta);
        for (int ch = 1; ch <= 4; ++ch)
            EXPECT_EQ(c->canaleOk[ch], ch <= k.blocchi) << ch;
        // The rules are checked between passes: a pass polls each missing channel once, 2 s
        // each on the silent line.
        const qint64 durata = clk.nowMs() - t0;
        EXPECT_GE(durata, k.limite);
        EXPECT_LE(durata, k.limite + (4 - k.blocchi) * 2000 + 100);
        int muti = 0;
        for (qsizetype i = prima; i < line.requests().size(); ++i)
            muti += line.requests()[i].letter == 'M' && line.requests()[i].atMs >= t0 + 500 ? 1 : 0;
        EXPECT_GE(muti, 3) << "the missing channels polled on";
        EXPECT_TRUE(log("utility.log").contains(QStringLiteral("ERRORE CANALE %1 - TIMEOUT").arg(k.blocchi + 1)));
        EXPECT_FALSE(log("utility.log").contains("NON RISPONDE"));
    }
}

// The wait for the plates to empty and the static weight on board 1 (plates 1 and 2 in use,
// 40 kg each) when its replies are lost. A read left without an answer (all its sends)
// counts as a loaded plate, and the wait goes on; in the static weight it adds 0 kg, the
// other plates are still weighed, and the weighing says it met a silent line. A board silent
// for good holds the wait to its 240 s limit, which ends it as if the plates were free and
// says the line is silent; Esc ends it after the pass it cuts short.
TEST_F(PlateChannels, RepliesLostInTheLeaveWaitAndTheStaticWeight)
{
    constexpr int kInviiPerLettura = 3 * 3;   // three rounds of three sends
    constexpr qint64 kLetturaMutaMs = 6100;   // one read that gets no answer
    const struct {
        const char* caso;
        bool attesa;           // the wait for the plates to empty, else the static weight
        int persi;             // R replies of board 1 lost from the start; -1: every one
        qint64 escMs;          // Esc this long into the wait; -1: none
        qint64 minMs, maxMs;   // how long the operation took
        bool muta;             // lineaMuta afterwards
        double kg;             // the static weight
        int letture;           // R requests to board 1, at least
    } casi[] = {
        {"wait, one read unanswered", true, kInviiPerLettura, -1, kLetturaMutaMs - 1000, kLetturaMutaMs + 500, false, 0,
         kInviiPerLettura + 3},
        {"wait, board silent for good", true, -1, -1, 240000, 240000 + 2 * kLetturaMutaMs, true, 0, 240000 / 700},
        {"wait, board silent, Esc after 30 s", true, -1, 30000, 30000, 30000 + 2 * kLetturaMutaMs, false, 0, 0},
        // Four plates: the front and rear groups are weighed whatever plates are in use.
        {"static weight, one read unanswered", false, kInviiPerLettura, -1, 0, kLetturaMutaMs + 500, true, 40,
         kInviiPerLettura + 3},
        {"static weight, board silent", false, -1, -1, 0, 4 * kLetturaMutaMs, true, 0, 4 * kInviiPerLettura},
    };
    line.scenario().set(benchsim::quantity::canalePiastra(1), 40);
    line.scenario().set(benchsim::quantity::canalePiastra(3), 40);
    c->PiastreInFunzione = {1, 2};
    c->logFlag = true;
    for (const auto& k : casi) {
        SCOPED_TRACE(k.caso);
        c->stopFlag = false;
        c->lineaMuta = !k.muta;
        QFile::remove(logs + "/error.log");
        benchsim::BoardFault f = benchsim::BoardFault::silence();
        f.times = k.persi;
        board1.setFault('R', f);
        const int prima = line.count('R', 1);
        const qint64 t0 = clk.nowMs();
        quint64 esc = 0;
        if (k.escMs >= 0)
            esc = clk.scheduleIn(k.escMs, [this] { c->stopFlag = true; });
        if (k.attesa) {
            EXPECT_TRUE(c->veicoloScesoPiastre("1", 4, 2));
        } else {
            EXPECT_NEAR(c->calcoloPesoStaticoTotale("1", 4, false, false), k.kg, 0.5);
        }
        const qint64 durata = clk.nowMs() - t0;
        if (esc)
            clk.cancel(esc);
        board1.clearFaults();
        EXPECT_GE(durata, k.minMs);
        EXPECT_LE(durata, k.maxMs);
        EXPECT_EQ(c->lineaMuta, k.muta);
        EXPECT_GE(line.count('R', 1) - prima, k.letture) << "every plate read again, also after a read without answer";
        // Board 1 is asked up to the end: nothing takes a read without answer for the end.
        qint64 ultima = -1;
        for (const auto& r : line.requests())
            if (r.letter == 'R' && r.atMs >= t0)
                ultima = r.atMs;
        EXPECT_GE(ultima - t0, k.minMs - kLetturaMutaMs);
        const QString l = log("error.log");
        if (k.attesa) {
            EXPECT_TRUE(l.contains("Attesa discesa dalle piattaforme: Vuvived: 1 - Canale: 1 - ValoreConvertito:100 - k:0"))
                << l.toStdString();
        }
        EXPECT_EQ(l.contains("SCHEDA 1 NON RISPONDE - CANALE 1"), k.muta) << l.toStdString();
    }
}

// One block reply of board 1 is lost or comes damaged: the poll fails after its 2 s, the
// channel is polled again in the next pass and the acquisition completes, on both variants.
TEST_F(PlateChannels, ALostOrDamagedBlockIsPolledAgainAndTheRunCompletes)
{
    const struct {
        const char* caso;
        benchsim::BoardFault guasto;
    } casi[] = {
        {"no reply", benchsim::BoardFault::silence()},
        {"bad checksum", benchsim::BoardFault::damagedChecksum()},
        {"short", benchsim::BoardFault::shortPacket(100)},
        {"cut", benchsim::BoardFault::split({40}, 5000)},
    };
    c->logFlag = true;
    canaliAttivi(4);
    for (const bool camion : {false, true}) {
        for (const auto& k : casi) {
            SCOPED_TRACE(std::string(camion ? "truck, " : "car, ") + k.caso);
            c->maxCanali = 4;
            c->numpiastre = 2;
            c->PiastreInFunzione = {1, 2};
            c->messaggioErrore = "prima";
            for (int ch = 1; ch <= 4; ++ch)
                blocco(ch);
            benchsim::BoardFault f = k.guasto;
            f.times = 1;
            board1.setFault('M', f);
            QFile::remove(logs + "/utility.log");
            const qsizetype prima = line.requests().size();
            if (camion)
                c->synchro();
            EXPECT_TRUE(camion ? c->acquisisciDatiMultipiastreAutocarro() : c->acquisisciDatiPiastre("1"));
            EXPECT_FALSE(c->lineaMuta);
            EXPECT_EQ(c->messaggioErrore, "prima");
            for (int ch = 1; ch <= 4; ++ch)
                EXPECT_TRUE(c->canaleOk[ch]) << ch;
            QList<int> canaliM;
            for (qsizetype i = prima; i < line.requests().size(); ++i)
                if (line.requests()[i].letter == 'M')
                    canaliM << static_cast<quint8>(line.requests()[i].data.at(0));
            EXPECT_EQ(canaliM, (QList<int>{1, 2, 3, 4, 1})) << "channel 1 polled again in the next pass";
            EXPECT_EQ(c->datiAcquisiti[1][5], 10);
            EXPECT_TRUE(log("utility.log").contains("ERRORE CANALE 1 - TIMEOUT"));
            EXPECT_FALSE(log("utility.log").contains("NON RISPONDE"));
        }
    }
}

TEST_F(PlateChannels, SixteenBitSamplesAreSigned)
{
    canaliAttivi(1);
    c->maxCanali = 1;
    benchsim::SampleBlock b;
    b.delay = 50;
    b.fine = 4040;
    b.campioni = {65535, 32767, 32768};
    b.campioni.resize(798, 0);
    board1.setBlock('M', 1, b);
    ASSERT_TRUE(c->acquisisciDatiPiastre("1"));
    EXPECT_EQ(c->datiAcquisiti[1][1], -1);
    EXPECT_EQ(c->datiAcquisiti[1][2], 32767);
    EXPECT_EQ(c->datiAcquisiti[1][3], -32768);
}

TEST_F(PlateChannels, RecordedPassageOverTwoPlates)
{
    // The whole road: triggers armed, synchronisation, blocks recorded from the trigger,
    // "no data" until they are complete.
    auto& s = line.scenario();
    benchsim::ruotaSuPiastra(s, {1, 400, 1000, 6000, 300, 2000, 600});
    benchsim::ruotaSuPiastra(s, {2, 420, 1020, 6000, 280, 2000, 600});
    c->triggerPeso = 15;
    ASSERT_TRUE(c->ImpostazioneTriggerPesoVuvived("1", 1));
    ASSERT_TRUE(c->ImpostazioneTriggerPesoVuvived("1", 2));
    canaliAttivi(4);
    c->maxCanali = 4;
    ASSERT_TRUE(c->acquisisciDatiPiastre("1"));
    EXPECT_NEAR(c->delays[1], 1000, 5);
    EXPECT_NEAR(c->delays[3], 1020, 5);
    ASSERT_TRUE(c->elaborazione_dati());
    // From the earliest start to the earliest end, every 5 ms: the brake channels have no
    // trigger of their own and record from the synchronisation.
    int inizio = 99999, fine = 99999;
    for (int ch = 1; ch <= 4; ++ch) {
        inizio = std::min(inizio, c->delays[ch]);
        fine = std::min(fine, c->fine[ch]);
    }
    EXPECT_EQ(c->numElementiGrafico, (fine - inizio) / 5);
    int piccoFreno = 0;
    for (int t = 0; t < c->numElementiGrafico; ++t)
        piccoFreno = std::max(piccoFreno, c->datiInterpolati[2][t]);
    EXPECT_NEAR(piccoFreno, 300 * 9.81, 150);
    EXPECT_NEAR(c->datiInterpolati[1][(c->delays[1] - inizio) / 5 + 100], 400 * 9.81, 20);
    EXPECT_EQ(c->datiInterpolati[1][(c->delays[1] - inizio) / 5 - 10], 0);
}

// ---- processing, from the client's fields ----

class PlateProcessing : public ::testing::Test {
protected:
    std::unique_ptr<TconnectScheda> c = std::make_unique<TconnectScheda>();
    QString cartella = testutil::freshDir(QStringLiteral("plateproc"));
    void SetUp() override
    {
        c->logFlag = false;
        c->logFolder = cartella;
        celleUnitarie(*c);
        c->numeroCampioni = 400;
    }
    // Channel ch delivered samples `f(w)` (counts = newtons) from delay to fine.
    template <typename F>
    void canale(int ch, int delay, int fine, F f)
    {
        c->delays[ch] = delay;
        c->fine[ch] = fine;
        for (int w = 1; w <= c->numeroCampioni; ++w)
            c->datiAcquisiti[ch][w] = f(w);
    }
};

TEST_F(PlateProcessing, CommonTimeBaseFromTheEarliestStartToTheEarliestEnd)
{
    canale(1, 120, 2120, [](int w) { return 10 * w; });
    canale(3, 140, 2100, [](int) { return 500; });
    ASSERT_TRUE(c->elaborazione_dati());
    EXPECT_EQ(c->numElementiGrafico, 396);
    // Channel 1 holds 10 * w at 120 + 5 (w - 1) ms: position 0 is 125 ms, 395 is 2100 ms.
    EXPECT_EQ(c->datiGrafico[1][1], 20);
    EXPECT_EQ(c->datiGrafico[1][396], 3970);
    EXPECT_EQ(c->datiInterpolati[3][200], 500);
    EXPECT_EQ(c->datiInterpolati[5][10], 0);
}

TEST_F(PlateProcessing, MarkerFileWritesTheThreeCurveDumps)
{
    QFile marker(cartella + "/azp.psw");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    canale(1, 120, 2120, [](int w) { return 10 * w; });
    ASSERT_TRUE(c->elaborazione_dati());
    ASSERT_TRUE(c->elaborazione_dati());
    EXPECT_TRUE(testutil::readFile(cartella + "/grafico1.grf").startsWith("1;5;10;0;0;0;0;0;0;0;\r\n2;10;20;"));
    EXPECT_TRUE(QFile::exists(cartella + "/grafico2.grf"));
    EXPECT_TRUE(testutil::readFile(cartella + "/grafico_INT1.grf").startsWith("1;5;20;"));
    EXPECT_TRUE(testutil::readFile(cartella + "/DELAY_2.grf").startsWith("1;120;\r\n2;0;"));
    EXPECT_TRUE(QFile::exists(cartella + "/ZERO_1.grf"));
    EXPECT_TRUE(QFile::exists(cartella + "/grafico_average2.grf"));
}

TEST_F(PlateProcessing, CentralPlatesTakeTheSlotOfAnIdlePlate)
{
    struct Case {
        std::vector<int> piastre;
        int slot5;
    };
    const Case cases[] = {{{2, 5}, 1}, {{1, 5}, 2}, {{1, 2, 5}, 1}};
    for (const auto& k : cases) {
        c = std::make_unique<TconnectScheda>();
        SetUp();
        for (const int p : k.piastre)
            canale(2 * p - 1, 100, 2100, [p](int) { return 100 * p; });
        ASSERT_TRUE(c->elaborazione_dati());
        EXPECT_EQ(c->datiInterpolati[2 * k.slot5 - 1][50], 500) << k.slot5;
        EXPECT_TRUE(testutil::readFile(cartella + "/utility.log").contains("vuvived 5 lato: " + QByteArray::number(k.slot5)));
    }
}

TEST_F(PlateProcessing, SmoothingHalvesTowardZeroAndOversizedBlocksAreClamped)
{
    const int32_t a[] = {10, 0, 10};
    int32_t r[] = {10, 0, 10};
    lisciaRiga(a, r, 3);
    EXPECT_EQ(r[1], 10);
    const int32_t b[] = {-3, 0, 0};
    int32_t q[] = {-3, 0, 0};
    lisciaRiga(b, q, 3);
    EXPECT_EQ(q[1], -1);
    int32_t corta[] = {5, 0};
    lisciaRiga(corta, corta, 2);
    EXPECT_EQ(corta[1], 0);

    // A board end of 2^31 - 1: the rows hold 7000 positions and nothing is written past.
    c = std::make_unique<TconnectScheda>();
    SetUp();
    canale(1, 100, std::numeric_limits<int>::max(), [](int) { return 700; });
    canale(2, 100, std::numeric_limits<int>::max(), [](int) { return 70; });
    c->datiInterpolati[11][0] = 4242;   // the row after the pedals stays as it was
    ASSERT_TRUE(c->elaborazione_dati());
    EXPECT_EQ(c->numElementiGrafico, 7000);
    EXPECT_EQ(c->datiInterpolati[11][0], 4242);
    EXPECT_TRUE(testutil::readFile(cartella + "/error.log").contains("ridotti"));

    // A block that ends before it starts is refused.
    c = std::make_unique<TconnectScheda>();
    SetUp();
    canale(1, 2100, 100, [](int) { return 700; });
    ASSERT_TRUE(c->elaborazione_dati());
    EXPECT_EQ(c->numElementiGrafico, 0);
    EXPECT_TRUE(testutil::readFile(cartella + "/error.log").contains("scartato"));
}

TEST_F(PlateProcessing, MultiPlateSpikesAreFilteredAndEveryPositionCleared)
{
    c->numpiastre = 10;
    c->numeroCampioni = 399;
    canale(1, 100, 2100, [](int w) { return w == 1 ? 900 : w == 2 ? 950 : w == 3 ? 40000 : 0; });
    canale(3, 100, 2100, [](int w) { return w == 1 ? 900 : w == 2 ? 20000 : w == 3 ? 40000 : 0; });
    for (int o = 0; o <= 40; ++o)
        c->datiInterpolati[o][700] = 999;   // left from an earlier, longer run
    c->logFlag = true;
    ASSERT_TRUE(c->elaborazione_dati_multipiastre());
    EXPECT_EQ(c->numElementiGrafico, 785);
    // The diagnostic folder of the processing: raw blocks and converted values.
    const QByteArray grezzi = testutil::readFile(cartella + "/Prova_1/dati_canali_1.txt");
    EXPECT_TRUE(grezzi.startsWith("900\r\n950\r\n40000\r\n"));
    EXPECT_EQ(grezzi.count("\r\n"), 399);
    EXPECT_TRUE(testutil::readFile(cartella + "/Prova_1/valoriRilevati_1.txt").startsWith(";900;0;900;0;"));
    EXPECT_EQ(c->valoriFrenataMultivuvived[1][3], 950);
    EXPECT_EQ(c->valoriFrenataMultivuvived[3][3], 40000);
    EXPECT_EQ(c->datiInterpolati[1][700], 0);
}

TEST_F(PlateProcessing, MultiPlateDumpWritesWholeNewtonsWithHalvesAwayFromZero)
{
    // Half a newton per count: the counts 1, 3, 5, -3 are 0.5, 1.5, 2.5 and -1.5 N.
    c->portataCellaPeso = 0.5 / 9.81;
    c->numpiastre = 1;
    c->numeroCampioni = 4;
    canale(1, 100, 2100, [](int w) { return w == 1 ? 1 : w == 2 ? 3 : w == 3 ? 5 : -3; });
    c->logFlag = true;
    ASSERT_TRUE(c->elaborazione_dati_multipiastre());
    EXPECT_EQ(testutil::readFile(cartella + "/Prova_1/valoriRilevati_1.txt"), ";1;0\r\n;2;0\r\n;3;0\r\n;-2;0\r\n");
}

// ---- static weight and vehicle leave ----

TEST_F(PlateChannels, StaticWeightSumsTheGroupsOfThePlatesInUse)
{
    auto& s = line.scenario();
    for (int p = 1; p <= 6; ++p)
        s.set(benchsim::quantity::canalePiastra(2 * p - 1), 100.0 * p);
    c->PiastreInFunzione = {1, 2, 3, 4};
    EXPECT_DOUBLE_EQ(c->calcoloPesoStaticoTotale("1", 6, false, false), 0.0);
    EXPECT_NEAR(c->calcoloPesoStaticoTotale("1", 4, false, false), 1000.0, 0.5);
    // A single front axle on four plates: channels 1 and 3 only.
    EXPECT_NEAR(c->calcoloPesoStaticoTotale("1", 4, true, true), 300.0, 0.5);
    c->PiastreInFunzione = {1, 2, 3, 4, 5, 6};
    EXPECT_NEAR(c->calcoloPesoStaticoTotale("1", 6, false, false), 2100.0, 0.5);
}

TEST_F(PlateChannels, VehicleLeaveWaitsForThePlatesInUseOrTheLimit)
{
    auto& s = line.scenario();
    s.set(benchsim::quantity::canalePiastra(1), 60);
    s.set(benchsim::quantity::canalePiastra(3), benchsim::Curve{{0, 130}, {4999, 130}, {5000, 100}, {5999, 100}, {6000, 90}});
    c->PiastreInFunzione = {1, 2};
    int attese = 0;
    c->ONAttesa = [&](QObject*) { ++attese; };
    const qint64 t0 = clk.nowMs();
    EXPECT_TRUE(c->veicoloScesoPiastre("1", 4, 2));
    // Exactly 100 kg is still loaded.
    EXPECT_GE(clk.nowMs() - t0, 6000);
    EXPECT_LT(clk.nowMs() - t0, 6100);
    EXPECT_GT(attese, 0);

    s.set(benchsim::quantity::canalePiastra(3), 500);
    const qint64 t1 = clk.nowMs();
    EXPECT_TRUE(c->veicoloScesoPiastre("1", 4, 2));
    EXPECT_GE(clk.nowMs() - t1, 240000);
    EXPECT_LT(clk.nowMs() - t1, 240100);
}

TEST_F(PlateChannels, VehicleLeaveTracesEachReadingInFull)
{
    auto& s = line.scenario();
    s.set(benchsim::quantity::canalePiastra(1), 60);
    s.set(benchsim::quantity::canalePiastra(3), 40);
    c->PiastreInFunzione = {1, 2};
    c->logFlag = true;
    EXPECT_TRUE(c->veicoloScesoPiastre("1", 4, 2));
    const QString l = log("error.log");
    EXPECT_TRUE(l.contains("Attesa discesa dalle piattaforme: VuvivedAttiva: 2")) << l.toStdString();
    // 60 kg is 589 counts of one newton: the reading goes into the log with all its digits.
    EXPECT_TRUE(l.contains("Attesa discesa dalle piattaforme: Vuvived: 1 - Canale: 1 - Valore:60.0407747196738 - k:0"))
        << l.toStdString();
    EXPECT_TRUE(l.contains("Attesa discesa dalle piattaforme: Vuvived: 1 - Canale: 3 - ValoreConvertito:"))
        << l.toStdString();
    EXPECT_TRUE(l.contains(" - k:2")) << l.toStdString();
}

// ---- over a pseudo-terminal, on the real clock ----

class PlateChannelsPty : public BoardPty {};

TEST_F(PlateChannelsPty, BlocksArriveAndTheAcquisitionEndsOnTheRealClock)
{
    for (int ch = 1; ch <= 40; ++ch) {
        c->canaliHARDWARE[ch] = ch <= 2 ? ch : -1;
        c->canaliINDIRIZZO[ch] = 1;
        c->canali[ch] = ch <= 2;
    }
    c->numeroCampioni = 799;
    c->maxCanali = 2;
    c->TIMEOUT = 500;
    for (int ch = 1; ch <= 2; ++ch) {
        benchsim::SampleBlock b;
        b.delay = 30;
        b.fine = 4020;
        b.campioni.assign(798, 7);
        board.setBlock('M', ch, b);
    }
    const qint64 ms = elapsed([&] { EXPECT_TRUE(c->acquisisciDatiPiastre("1")); });
    EXPECT_GE(ms, 1500);
    EXPECT_LT(ms, 3000);
    EXPECT_EQ(c->datiAcquisiti[2][798], 7);
}
