// The plate test on old plate boards (the plate-board client's own line) against the
// simulated boards under the manual clock: zeroing, the wait for the vehicle, the recorded
// braking handed to the library with times 5, 10, ..., the peak analysis of every run,
// the final summary; Esc writes nothing.
#include "provapiastrefixture.h"

#include "instruments/connectpiastre.h"

#include "benchsim/scenario.h"
#include "benchsim/schedepiastre.h"

#include <QFile>

namespace {

class ProvaPiastreVecchieSchede : public ::testing::Test, protected BancoVecchieSchede {
protected:
    ProvaPiastreVecchieSchede() : BancoVecchieSchede("provapiastre_vecchie") {}
    OperatorePiastre vista;
    std::vector<CellInfo_PstrFreniKvr> consegnati;
    int passaggi = 0;

    void SetUp() override { stazionamentoSulSecondoAsse(programma); }

    // The run with an operator who advances wherever the row offers it; the car crosses
    // the plates at every step (the parking run brakes the rear wheels only).
    std::unique_ptr<TPROVAPIASTRE> esegui(qint64 escDopoMs)
    {
        auto prova = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
        TPROVAPIASTRE* q = prova.get();
        prova->ingresso.campione = [this](int, const CellInfo_PstrFreniKvr& c) { consegnati.push_back(c); };
        vista.suTesto = [this, q](const QString& t1, const QString&, const QString&) {
            if (t1 != "ESECUZIONE PROVA")
                return;
            ++passaggi;
            benchsim::PlateBoards::Passaggio p;
            p.arrivoMs = clk.nowMs() + 1000;
            if (q->piano.prova(q->piano.PROVAINCORSO, q->piano.PROVAPERASSE).STAZIONAMENTO) {
                p.frenoMax = 0;
                p.frenoMaxPosteriore = 1500;
            }
            consegnati.clear();
            benchsim::PlateBoards::passaggio(scenario, p);
        };
        eseguiAvanzando(clk, *prova, vista, escDopoMs);
        return prova;
    }
};

} // namespace

TEST_F(ProvaPiastreVecchieSchede, ACarOverThePlatesToTheFinalSummary)
{
    programma.FLAGDEBUG = true;
    auto prova = esegui(600000);
    EXPECT_TRUE(vista.mostrato("PROVA IN CORSO|INIZIO ACQUISIZIONE FRENATA| ")) << vista.testi.join("\n").toStdString();
    EXPECT_TRUE(vista.mostrato("ELABORAZIONE DATI ESEGUITA|RILEVAMENTO PICCO FRENATA IN CORSO|ATTENDERE"));
    ASSERT_TRUE(prova->PROVATERMINATA) << vista.testi.join("\n").toStdString();
    EXPECT_EQ(passaggi, 2) << "both runs valid at the first passage";
    // The last run's samples went to the library with times 5, 10, ...
    ASSERT_GT(consegnati.size(), 100u);
    for (std::size_t j = 0; j < consegnati.size(); ++j)
        ASSERT_EQ(consegnati[j].t, static_cast<uint32_t>(5 * (j + 1))) << j;
    // The peak analysis: front and rear service forces, then the rear parking forces.
    const TRISULTATIASSETOTALE& r = prova->RISULTATIVEICOLO;
    EXPECT_NEAR(r[1].FRENOSX, 3000, 150);
    EXPECT_NEAR(r[1].FRENODX, 3000, 150);
    EXPECT_NEAR(r[2].FRENOSX, 1800, 100);
    EXPECT_NEAR(r[2].PESOSX, 3000, 100);
    EXPECT_TRUE(r[3].STAZIONAMENTO);
    EXPECT_NEAR(r[3].FRENOSX, 1500, 100);
    EXPECT_TRUE(vista.finale.compilato);
    EXPECT_EQ(vista.titoli.last(), QStringLiteral("RIEPILOGO FINALE"));
    EXPECT_FALSE(vista.testi.join("\n").contains("Velocit")) << "the car entered fast enough";
    // The hand-off's trace names the client's most readings of a run (the settings' 400).
    ASSERT_EQ(piastre.MAXLETTURE, 400);
    EXPECT_NE(static_cast<int>(consegnati.size()), piastre.MAXLETTURE);
    EXPECT_TRUE(testutil::readFile(home + "/error.log").contains("Funzione setindatanumber400"));
}

TEST_F(ProvaPiastreVecchieSchede, EscDuringTheRunWritesNothing)
{
    auto prova = esegui(2500);
    EXPECT_TRUE(vista.mostrato("PROVA IN CORSO|INIZIO ACQUISIZIONE FRENATA| ")) << vista.testi.join("\n").toStdString();
    EXPECT_FALSE(prova->PROVAPFRATTIVA) << "Esc ended the test";
    EXPECT_FALSE(prova->PROVATERMINATA);
    EXPECT_FALSE(QFile::exists(home + "/REFERTO.PFR"));
}

// A line that does not open leaves the form up with its message until the operator leaves
// it (F4, or Esc): the start-up closes nothing by itself.
TEST_F(ProvaPiastreVecchieSchede, ALineThatDoesNotOpenKeepsTheFormUntilF4)
{
    servizi.CONFIGURAZIONE.NUMPORTA = 9;   // no device behind COM9
    auto prova = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    prova->esegui();
    // The first centre line alone says it; nothing was shown below it.
    EXPECT_TRUE(vista.mostrato("PROVAFRENI NON CONNESSO||")) << vista.testi.join("\n").toStdString();
    EXPECT_EQ(vista.chiusure, 0);
    EXPECT_FALSE(prova->PROVATERMINATA);
    EXPECT_TRUE(boards.requests().isEmpty());
    prova->tastoCifra(4);
    EXPECT_EQ(vista.chiusure, 1);
    EXPECT_FALSE(QFile::exists(home + "/REFERTO.PFR"));
}

// The pedal meter of a bench with old plate boards: its port opens with the boards', and
// each run's command forces are the meter's peaks of that run.
TEST_F(ProvaPiastreVecchieSchede, ThePedalMeterGivesEachRunItsCommandForces)
{
    PedalometroAlBanco pedalometro(scenario, programma, servizi, home, 8);
    vista.suTesto = [this](const QString& t1, const QString&, const QString&) {
        if (t1 != "PROVA IN CORSO")
            return;
        const qint64 t0 = clk.nowMs();
        scenario.set(benchsim::quantity::pedale1, benchsim::Curve{{t0, 0}, {t0 + 300, 420}, {t0 + 1500, 420}, {t0 + 1800, 0}});
    };
    auto prova = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    TPROVAPIASTRE* q = prova.get();
    const auto arrivo = [this, q](const QString& t1, const QString&, const QString&) {
        if (t1 != "ESECUZIONE PROVA")
            return;
        benchsim::PlateBoards::Passaggio p;
        p.arrivoMs = clk.nowMs() + 1000;
        if (q->piano.prova(q->piano.PROVAINCORSO, q->piano.PROVAPERASSE).STAZIONAMENTO) {
            p.frenoMax = 0;
            p.frenoMaxPosteriore = 1500;
        }
        benchsim::PlateBoards::passaggio(scenario, p);
    };
    const auto pedale = vista.suTesto;
    vista.suTesto = [arrivo, pedale](const QString& a, const QString& b, const QString& c) {
        arrivo(a, b, c);
        pedale(a, b, c);
    };
    eseguiAvanzando(clk, *prova, vista);
    ASSERT_TRUE(prova->PROVATERMINATA) << vista.testi.join("\n").toStdString();
    EXPECT_EQ(prova->RISULTATIVEICOLO[1].PED1, 420);
    EXPECT_EQ(prova->RISULTATIVEICOLO[3].PED1, 420);
}

// A single-axle test on the front plates: the wait for the vehicle and every reading go to
// plates 1 and 2 only, so an axle driven onto them starts each run; plates 3 and 4 are
// never polled.
TEST_F(ProvaPiastreVecchieSchede, ASingleAxleTestWaitsForAndReadsTheFrontPlates)
{
    programma.MONOASSE = true;
    programma.ASSEANTERIORE = true;
    PedalometroAlBanco pedalometro(scenario, programma, servizi, home, 8);
    scenario.set(benchsim::quantity::pedale1, 420.0);
    auto prova = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    vista.suTesto = [this](const QString& t1, const QString&, const QString&) {
        if (t1 != "ESECUZIONE PROVA")
            return;
        ++passaggi;
        // One axle onto the front plates, from the side of the lane the rear plates are not on.
        benchsim::PassaggioAuto p;
        p.arrivoMs = clk.nowMs() + 1000;
        p.distanzaM = 0.01;
        p.posteriore = {};
        const benchsim::CurvePassaggio c = benchsim::passaggioAuto(p);
        for (int k = 1; k <= 2; ++k) {
            const benchsim::CurvePiastra piastra = c.piastre[static_cast<std::size_t>(k - 1)];
            scenario.set(benchsim::quantity::pesoPiastra(k), benchsim::Curve::function([piastra](qint64 ms) { return piastra.pesoKg.at(ms) * 9.81; }));
            scenario.set(benchsim::quantity::frenoPiastra(k), benchsim::Curve::function([piastra](qint64 ms) { return piastra.frenoKg.at(ms) * 9.81; }));
        }
    };
    eseguiAvanzando(clk, *prova, vista);
    ASSERT_TRUE(prova->PROVATERMINATA) << vista.testi.join("\n").toStdString();
    EXPECT_EQ(passaggi, 3) << "service axle 1, service axle 2, parking axle 2, each valid at once";
    for (int k = 3; k <= 4; ++k)
        EXPECT_EQ(boards.requestsFor(k, "P"), 0) << k;
    EXPECT_NEAR(prova->RISULTATIVEICOLO[1].FRENOSX, 300 * 9.81, 300 * 9.81 * 0.02);
    EXPECT_NEAR(prova->RISULTATIVEICOLO[1].PESOSX, 450 * 9.81, 450 * 9.81 * 0.02);
}

// A plate switched off by its marker file in the program folder ("VUVIVED3DIS.TXT") is
// left out of the braking readings: its weight and force are 0 in every sample handed on,
// while the plate beside it is read.
TEST_F(ProvaPiastreVecchieSchede, APlateSwitchedOffByItsMarkerIsLeftOutOfTheReadings)
{
    testutil::writeFile(home + "/VUVIVED3DIS.TXT", "");
    auto prova = esegui(20000);
    ASSERT_GT(passaggi, 0);
    EXPECT_TRUE(piastre.VUVIVED3DISABILITATA);
    EXPECT_FALSE(piastre.VUVIVED1DISABILITATA || piastre.VUVIVED2DISABILITATA || piastre.VUVIVED4DISABILITATA);
    ASSERT_GT(consegnati.size(), 100u);
    int pesoDestro = 0;
    for (const CellInfo_PstrFreniKvr& c : consegnati) {
        ASSERT_EQ(c.p[2], 0);
        ASSERT_EQ(c.a[2], 0);
        pesoDestro = std::max(pesoDestro, c.p[3]);
    }
    EXPECT_GT(pesoDestro, 1000);
}
