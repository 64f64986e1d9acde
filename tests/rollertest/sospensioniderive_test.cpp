// The suspension (EUSAMA) and drift phases of the roller test against the simulated bench
// under the manual clock: panels with scripted dips, a drift plate with a scripted
// potentiometer, the weighing plates, and the operator's keys.

#include "provafixtures.h"
#include "rigaconfigurazione.h"

#include "rollertest/provarulliserbia.h"
#include "rollertest/provarulliuk.h"

#include "rollertest/formprovarullibase.h"
#include "rollertest/formprovarulliserbia.h"
#include "rollertest/ovalizzazioneserbia.h"
#include "provacomune/grafico.h"
#include "rollertest/numdisplay.h"
#include "provacomune/scrittorereferti.h"

#include "benchsim/sospensioni.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QSlider>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

using benchsim::quantity::pesoAsse;
using benchsim::quantity::pesoDX;

// Dips of a wheel: `n` dips down to `stabile` kg, one of them (the sixth) down to `profondo`.
benchsim::ProfiloSospensione buche(double stabile, double profondo, int n = 12)
{
    benchsim::ProfiloSospensione p;
    p.minimiKg.assign(static_cast<std::size_t>(n), stabile);
    p.minimiKg[5] = profondo;
    return p;
}

int newton(double kg)
{
    return static_cast<int>(std::nearbyint(kg * 9.81));
}

// Brake curve of the whole-run tests: from 10 s after the motors started up to `picco` kg.
benchsim::Curve frenata(double picco)
{
    return benchsim::Curve{{0, 0}, {10000, 0}, {13000, picco}};
}

// Dips of a wheel in its panel's run-down, after the stop: the editions fetch the trace
// recorded from their measurement start, late in the run-up.
benchsim::ProfiloSospensione bucheNelRallentamento(double stabile, double profondo)
{
    benchsim::ProfiloSospensione p = buche(stabile, profondo);
    p.primaBucaMs = 4500;
    return p;
}

// Where a graph draws the shown samples of `canale`: the highest and the lowest row, and the
// largest value drawn.
struct TSOSPENSIONERIGHE {
    int alto = std::numeric_limits<int>::max();
    int basso = std::numeric_limits<int>::min();
    qint32 massimo = 0;
};

TSOSPENSIONERIGHE sospensioneRigheDisegnate(const TGrafico& g, int canale)
{
    TSOSPENSIONERIGHE r;
    for (int i = 1; i <= TGrafico::kUltimoDisegnato; ++i)
        if (const std::optional<QPoint> q = g.puntoCurva(canale, i)) {
            r.alto = std::min(r.alto, q->y());
            r.basso = std::max(r.basso, q->y());
            r.massimo = std::max(r.massimo, g.ValoriX()[canale][i]);
        }
    return r;
}

} // namespace

class SospensioniDerive : public ProvaRulli {
protected:
    std::unique_ptr<benchsim::PannelliSospensione> pannelli;

    void SetUp() override
    {
        ProvaRulli::SetUp();
        // The panel board records a side every 8 ms.
        board1.config().periodoCampioniMs = 8;
        programma.rapportoMillivoltMillimetri = -0.5;
        programma.rapportoMillivoltMillimetri2 = 0.5;
        autoIdraulicaConSoglie();
    }

    // Panels with the left wheel's dips to 250 kg (one to 100 kg) and the right wheel's to
    // 300 kg (one to 120 kg).
    void pannelliConBuche()
    {
        pannelli = std::make_unique<benchsim::PannelliSospensione>(line, board1);
        pannelli->profili(1, {buche(250, 100)});
        pannelli->profili(2, {buche(300, 120)});
    }
    // The axle on the panels (400 kg left, 350 kg right), weighed in step 1.
    void assaleSuiPannelli()
    {
        collega();
        line.scenario().set(pesoAsse, 400);
        line.scenario().set(pesoDX, 350);
        prova->RISULTATIVEICOLO[1].PESOSX = newton(400);
        prova->RISULTATIVEICOLO[1].PESODX = newton(350);
        pannelliConBuche();
    }
    // The operator drives off the panels as soon as asked.
    void scendeDaiPannelli()
    {
        operatore.suTesto = [this](const QString& a, const QString&, const QString&) {
            if (a == QLatin1String("USCIRE DAI PANNELLI"))
                line.scenario().set(pesoAsse, 0);
        };
    }
    // A two-axle car with the parking brake on axle 2, arriving after 5 s; it leaves the
    // rollers when asked.
    void autoCompleta()
    {
        programma.STAZIONAMENTO = true;
        programma.VEICOLOINESAME.FRENOSTAZ = QStringLiteral("2");
        programma.VEICOLOINESAME.AZIONAMENTOFRENOSTAZ = QStringLiteral("LEVA");
        auto2Assi(5000);
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, frenata(400));
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, frenata(380));
        operatore.suTesto = [this](const QString& a, const QString&, const QString&) { esce(a); };
    }
    // A two-axle vehicle on the panels for the run of a form `p`: 400 kg left and 350 kg
    // right on each axle; at the deepest front left 100 kg, front right 120 kg, rear left
    // 200 kg, rear right 280 kg.
    void dueAssiSuiPannelli(TPROVARULLIBASE& p)
    {
        p.pedalometroClient = nullptr;
        collega();
        p.PROVAPFRATTIVA = true;
        for (const int passo : {1, 2}) {
            p.RISULTATIVEICOLO[static_cast<std::size_t>(passo)].PESOSX = newton(400);
            p.RISULTATIVEICOLO[static_cast<std::size_t>(passo)].PESODX = newton(350);
        }
        line.scenario().set(pesoAsse, 400);
        line.scenario().set(pesoDX, 350);
        pannelli = std::make_unique<benchsim::PannelliSospensione>(line, board1);
        pannelli->profili(1, {bucheNelRallentamento(250, 100), bucheNelRallentamento(250, 200)});
        pannelli->profili(2, {bucheNelRallentamento(300, 120), bucheNelRallentamento(300, 280)});
    }
    void esce(const QString& testo)
    {
        if (testo == QLatin1String("USCIRE DAI RULLI") && veicolo)
            clk.scheduleIn(500, [this] {
                if (veicolo)
                    veicolo->lascia();
            });
    }
    // The potentiometer at rest (2000 counts) moved by `mm` along points relative to now.
    void piastraDeriva(std::vector<std::pair<qint64, double>> mm)
    {
        for (auto& p : mm)
            p.first += clk.nowMs();
        line.scenario().set(benchsim::quantity::potenziometro,
                            benchsim::potenziometroDeriva(line.scenario(), 2000, 0.5, 0.5, std::move(mm)));
    }
    // The whole axle reaches the weighing plates `ms` from now.
    void sullePeseTra(qint64 ms, double kg = 800)
    {
        const qint64 t = clk.nowMs() - line.scenario().startMs() + ms;
        line.scenario().set(pesoAsse, benchsim::Curve{{t - 1, 0}, {t, kg}});
    }
    QStringList fileReferto() const
    {
        return QDir(cartella).entryList({QStringLiteral("REFERTO*")}, QDir::Files);
    }
    // A whole run with Esc 100 ms after the prompt that shows `fase`: the motors and the
    // panels stop, nothing is written and the form is asked to close.
    void escDurante(const QString& fase)
    {
        nuovaProva();
        operatore.chiusure = 0;
        operatore.testi.clear();
        bool premuto = false;
        operatore.suTesto = [&](const QString& a, const QString& b, const QString&) {
            if ((a == fase || b == fase) && !premuto) {
                premuto = true;
                operatore.premiTra(100, 27);
            }
        };
        prova->esegui();
        EXPECT_TRUE(premuto);
        EXPECT_FALSE(prova->PROVAPFRATTIVA);
        EXPECT_GE(operatore.chiusure, 1);
        EXPECT_EQ(ultimaUscita(), 0);
        EXPECT_TRUE(fileReferto().isEmpty());
        operatore.suTesto = {};
    }
};

// ---- suspension ----

TEST_F(SospensioniDerive, SuspensionOfAnAxleMeasuresTheKnownDips)
{
    assaleSuiPannelli();
    scendeDaiPannelli();
    prova->provaSospensioni(1);

    // Minima 1..11 count (the last is left out); their mean is taken before the smoothing,
    // which brings the first minimum to half the second (nothing comes before it).
    // Left: P 3924 N; ten minima at 250 kg, the sixth at 100 kg: mean 2319 N, smallest
    // 981 N: (|2319 − 3924| + 981) / 3924 = 66 %.
    // Right: P 3434 N; ten at 300 kg, the sixth at 120 kg: mean 2783 N, smallest 1177 N:
    // (651 + 1177) / 3434 = 53 %.
    EXPECT_NEAR(prova->sospensioni.eusama(1), 66, 1);
    EXPECT_NEAR(prova->sospensioni.eusama(2), 53, 1);
    const int L = prova->sospensioni.eusama(1), R = prova->sospensioni.eusama(2);
    EXPECT_EQ(prova->sospensioni.sbilanciamento(1), static_cast<int>(std::nearbyint((L - R) * 100.0 / L)));
    // The trace keeps the deep dip, one value per 8 ms.
    const std::vector<int32_t>& sx = prova->sospensioni.traccia(1);
    ASSERT_EQ(sx.size(), 1199U);
    EXPECT_NEAR(*std::min_element(sx.begin() + 199, sx.end()), newton(100), 12);
    EXPECT_NEAR(*std::min_element(prova->sospensioni.traccia(2).begin() + 199, prova->sospensioni.traccia(2).end()),
                newton(120), 12);
    // Left side, then right side, each panel stopped before its trace was fetched.
    EXPECT_EQ(line.count('s'), 2);
    // After each side's trace (K), two motor stops before the adhesion is computed.
    {
        QStringList dopoTraccia;
        bool traccia = false;
        for (const benchsim::ReceivedRequest& r : line.requests()) {
            const bool stop = r.letter == 'O' && (r.data.isEmpty() || r.data[0] == 0);
            if (r.letter == 'K') {
                traccia = true;
                if (dopoTraccia.isEmpty() || dopoTraccia.last() != QLatin1String("K"))
                    dopoTraccia << QStringLiteral("K");
            } else if (traccia && stop) {
                dopoTraccia << QStringLiteral("O0");
            } else {
                traccia = false;
            }
        }
        EXPECT_EQ(dopoTraccia, (QStringList{"K", "O0", "O0", "K", "O0", "O0"}));
    }
    EXPECT_TRUE(operatore.mostrato("ATTENZIONE|PANNELLO SINISTRO AVVIATO|"));
    EXPECT_TRUE(operatore.mostrato("NON SCENDERE DAI PANNELLI||"));
    EXPECT_TRUE(operatore.mostrato("ATTENZIONE|PANNELLO DESTRO AVVIATO|"));
    EXPECT_EQ(ultimaUscita(), 0);
    EXPECT_EQ(prova->pannelloEusama.sx.classe, TCLASSECOLORE::Verde);
    EXPECT_EQ(prova->pannelloEusama.dx.classe, TCLASSECOLORE::Lime);
    EXPECT_EQ(prova->pannelloEusama.sbilanciamento.classe, TCLASSECOLORE::Verde);
    EXPECT_EQ(prova->provaSucc, 1);
    EXPECT_TRUE(prova->PROVAPFRATTIVA);
    EXPECT_EQ(righe("TARVISK.LOG", "Fine esecuzione prova sospensione asse 1"), 1);

    // What the result files take.
    TDATIREFERTO d;
    prova->compilaDatiReferto(d);
    EXPECT_EQ(d.valoriEusama, (std::array<int, 4>{L, R, 0, 0}));
    EXPECT_EQ(d.sbilanciamento, (std::array<int, 2>{prova->sospensioni.sbilanciamento(1), 0}));
}

// The start-up's zeroing gives both suspension traces their zeros whether or not the bench
// weighs each side apart: a bench whose right cells read 200 counts (about 226 kg) under
// zero at rest measures what a bench without the offset measures (the adhesions and the
// imbalance of the known dips), with or without separate weighing. (A small offset hides:
// while the trace's mean stays under the static weight, the adhesion formula does not
// move with a shift of the whole trace.)
struct CasoZeri {
    bool separate;
    int zeroDX;
};

class SospensioniZeri : public SospensioniDerive, public ::testing::WithParamInterface<CasoZeri> {};

TEST_P(SospensioniZeri, BothTracesHaveTheirZeros)
{
    const CasoZeri c = GetParam();
    programma.PESE_SEPARATE = c.separate;
    prova->provaSospensioniAttiva = true;
    board1.config().gruppoA[2].zero = c.zeroDX;
    collega();
    line.scenario().set(pesoAsse, 0);
    line.scenario().set(pesoDX, 0);
    prova->AZZERAMENTO_PESO();
    EXPECT_EQ(scheda->zeriCorretti[2], c.zeroDX);
    // Every case starts its panels on the same phase of the board's sampling.
    clk.advance(1000 - clk.nowMs() % 1000);
    assaleSuiPannelli();
    scendeDaiPannelli();
    prova->provaSospensioni(1);
    EXPECT_EQ(prova->sospensioni.eusama(1), 66);
    EXPECT_EQ(prova->sospensioni.eusama(2), 53);
    EXPECT_EQ(prova->sospensioni.sbilanciamento(1), 20);
}

INSTANTIATE_TEST_SUITE_P(ConESenzaPeseSeparate, SospensioniZeri,
                         ::testing::Values(CasoZeri{true, 0}, CasoZeri{true, -200}, CasoZeri{false, -200},
                                           CasoZeri{false, 0}));

TEST_F(SospensioniDerive, TheVehicleIsHeldUntilThePanelsReadUnderTwentyKilograms)
{
    assaleSuiPannelli();
    qint64 invito = -1;
    operatore.suTesto = [&](const QString& a, const QString&, const QString&) {
        if (a == QLatin1String("USCIRE DAI PANNELLI") && invito < 0) {
            invito = clk.nowMs();
            const qint64 t = invito - line.scenario().startMs();
            line.scenario().set(pesoAsse, benchsim::Curve{{t + 999, 400}, {t + 1000, 25}, {t + 5999, 25}, {t + 6000, 15}});
        }
    };
    prova->provaSospensioni(1);
    ASSERT_GE(invito, 0);
    EXPECT_GE(clk.nowMs(), invito + 6000);
    EXPECT_LT(clk.nowMs(), invito + 6500);
}

TEST_F(SospensioniDerive, AThirdAxleNeverOverrunsTheStore)
{
    // A two-axle plan has no room for a third axle: nothing moves.
    assaleSuiPannelli();
    prova->provaSospensioni(3);
    EXPECT_EQ(prova->sospensioni.assi(), 2);
    EXPECT_EQ(line.count('s'), 0);
    EXPECT_EQ(line.count('O'), 0);
    EXPECT_TRUE(prova->PROVAPFRATTIVA);
}

TEST_F(SospensioniDerive, AThirdAxleOfAThreeAxlePlanHasItsOwnPlace)
{
    programma.VEICOLOINESAME.NUMASSI = 3;
    assaleSuiPannelli();
    scendeDaiPannelli();
    prova->provaSospensioni(3);
    EXPECT_EQ(prova->sospensioni.assi(), 3);
    EXPECT_NEAR(prova->sospensioni.eusama(5), 66, 1);
    EXPECT_NEAR(prova->sospensioni.eusama(6), 53, 1);
    EXPECT_GT(prova->sospensioni.sbilanciamento(3), 0);
    // The files carry the first two axles only.
    TDATIREFERTO d;
    prova->compilaDatiReferto(d);
    EXPECT_EQ(d.valoriEusama, (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(d.sbilanciamento, (std::array<int, 2>{0, 0}));
}

TEST_F(SospensioniDerive, F1RepeatsBothSidesOfTheAxle)
{
    assaleSuiPannelli();
    pannelli->profili(1, {buche(250, 100), buche(250, 200)});
    pannelli->profili(2, {buche(300, 120), buche(300, 200)});
    bool ripetuto = false;
    operatore.suPulsanti = [&](const std::array<QString, 4>& d) {
        if (d[0] == QLatin1String("F1 - RIPETI") && d[2] == QLatin1String("F3 - AVANTI") && !ripetuto) {
            ripetuto = true;
            operatore.premiTra(200, 1);
            return true;
        }
        return false;
    };
    scendeDaiPannelli();
    prova->provaSospensioni(1);
    EXPECT_TRUE(ripetuto);
    EXPECT_EQ(line.count('s'), 4);
    // The second run's values stand: the sixth dip at 200 kg is above half the second
    // minimum (1226 N), which becomes the smallest: (1516 + 1226) / 3924 = 70 %.
    EXPECT_NEAR(prova->sospensioni.eusama(1), 70, 1);
    EXPECT_EQ(operatore.conta("USCIRE DAI PANNELLI"), 1);
}

// A truck bench that offers the manual axle mass (wman.txt), with the suspension test: the
// motor start of every step asks for the go-ahead with F2 (the manual mass), F3 and F4.
// After the first axle the go-ahead is still set and the second axle's suspension test has
// asked to advance: F3 on that axle's question starts its own motors, and the test goes on
// axle by axle (no step left without its braking, none braked twice).
TEST_F(SospensioniDerive, F3OnTheManualMassQuestionStartsTheMotorsOfItsOwnStep)
{
    programma.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
    programma.VEICOLOINESAME.PORTCOMP = 1400;   // declared: no weighing
    servizi.CONFIGURAZIONE.PROVASOSATTIVA = true;
    testutil::writeFile(cartella + "/wman.txt", "");
    autoCompleta();
    pannelliConBuche();
    operatore.suTesto = [this](const QString& a, const QString&, const QString&) {
        esce(a);
        if (a == QLatin1String("USCIRE DAI PANNELLI"))
            line.scenario().set(pesoAsse, 0);
    };
    // The operator answers each question with F3 (the row's "F3 - AVANTI").
    QList<int> domande;
    operatore.suPulsanti = [&](const std::array<QString, 4>& d) {
        if (d[1] == QLatin1String("F2"))
            domande << prova->PROVAINCORSO;
        return false;
    };
    prova->esegui();
    EXPECT_TRUE(prova->PROVATERMINATA);
    // Service 1, service 2, parking 2, each asked once and braked once.
    EXPECT_EQ(domande, (QList<int>{1, 2, 3}));
    for (int passo = 1; passo <= 3; ++passo) {
        SCOPED_TRACE(passo);
        EXPECT_GT(prova->RISULTATIVEICOLO[passo].FRENOSX, 2000);
    }
    EXPECT_EQ(std::count(operatore.avvisi.cbegin(), operatore.avvisi.cend(), QStringLiteral("FRENARE GRADUALMENTE")), 3);
    EXPECT_EQ(ultimaUscita(), 0);
}

// The base form in a whole test, its panel board keeping every trace: the left side's panel
// is stopped, its trace is asked for and not asked again; the side stands with the run-up's
// prompts, no key row and no panel command, until Esc stops the motors and the test.
TEST_F(SospensioniDerive, AFailedAcquisitionWaitsUntilTheTestIsStopped)
{
    servizi.CONFIGURAZIONE = configurazioneDallaRiga(
        {{"NUMPORTA", 5}, {"TIPOPEDOMETRO", 0}, {"SLITTAMENTO", 15}, {"PROVASOSATTIVA", true}});
    autoCompleta();
    pannelliConBuche();
    board1.setFault('K', benchsim::BoardFault::silence());
    TFORMPROVARULLIBASE f(programma, servizi);
    TPROVARULLIBASE& p = f.prova();
    p.pedalometroClient = nullptr;
    const auto richieste = [&](char lettera, qint64 da) {
        int n = 0;
        for (const benchsim::ReceivedRequest& r : line.requests())
            n += r.letter == lettera && r.atMs >= da ? 1 : 0;
        return n;
    };
    qint64 primaK = -1, esc = -1;
    bool controllato = false, interrotta = false, fineInviata = false;
    QStringList inAttesa;
    std::function<void()> guarda = [&] {
        if (!f.isVisible())
            return;
        if (f.TESTOCENTRALE2->text() == QLatin1String("PREMERE AVANTI PER CONTINUARE"))
            QTest::keyClick(&f, Qt::Key_F3);
        if (primaK < 0 && line.count('K') > 0) {
            primaK = clk.nowMs();
            // Long after the board's 12 s for the trace: still waiting.
            clk.scheduleIn(40000, [&] {
                controllato = true;
                inAttesa << f.TESTOCENTRALE1->text() << f.TESTOCENTRALE2->text() << f.TESTOCENTRALE3->text();
                EXPECT_TRUE(p.PROVAPFRATTIVA);
                EXPECT_TRUE(f.PULSANTI->isHidden());
                EXPECT_FALSE(p.FLAG_ATTESA_RISPOSTA);
                // Neither the trace nor the panel asked again, the panel not running.
                EXPECT_EQ(richieste('K', primaK + 13000), 0);
                EXPECT_EQ(richieste('s', primaK), 0);
                EXPECT_EQ(richieste('O', primaK + 13000), 0);
                EXPECT_EQ(board1.uscite() & 64, 0);
                esc = clk.nowMs();
                QTest::keyClick(&f, Qt::Key_Escape);
                clk.scheduleIn(1000, [&] {
                    interrotta = f.Label4->text() == QLatin1String("PROVA INTERROTTA");
                    fineInviata = board1.uscite() == 0 && richieste('O', esc) > 0;
                    QTest::keyClick(&f, Qt::Key_Escape);
                });
            });
            return;
        }
        clk.scheduleIn(50, guarda);
    };
    clk.scheduleIn(50, guarda);
    f.show();
    QApplication::setActiveWindow(&f);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_GE(primaK, 0);
    ASSERT_TRUE(controllato);
    EXPECT_EQ(inAttesa, (QStringList{"ATTENZIONE", "INIZIO ACQUISIZIONE DATI", ""}));
    EXPECT_TRUE(interrotta);
    EXPECT_TRUE(fineInviata);
    for (const auto& e : board1.storiaUscite()) {
        if (e.atMs >= esc) {
            EXPECT_EQ(e.byte, 0);
        }
    }
    EXPECT_FALSE(p.PROVAPFRATTIVA);
    EXPECT_FALSE(p.PROVATERMINATA);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(fileReferto().isEmpty());
}

TEST_F(SospensioniDerive, SuspensionSummaryAndResultRule)
{
    TSOSPENSIONIPROVA s;
    s.dimensiona(2);
    s.registraEusama(1, 61);
    s.registraEusama(2, 20);
    s.registraEusama(3, 45);
    s.registraEusama(4, 30);
    s.registraSbilanciamento(1, 31);
    s.registraSbilanciamento(2, 30);
    EXPECT_FALSE(s.registraEusama(5, 1));
    EXPECT_FALSE(s.registraSbilanciamento(3, 1));
    EXPECT_EQ(s.eusama(7), 0);
    EXPECT_TRUE(s.traccia(9).empty());
    TRISULTATIASSETOTALE r{};
    r[1].PESOSX = 3924;
    r[1].PESODX = 3920;
    r[3].PESOSX = 2943;
    r[3].PESODX = 2950;
    // The rear wheels come from the rear axle's service step (3 when axle 1 has a parking step).
    const TRIEPILOGOSOSPENSIONI t = riepilogoSospensioni(s, r, 1, 3);
    EXPECT_EQ(t.antSX.testo, "61");
    EXPECT_EQ(t.antSX.classe, TCLASSECOLORE::Verde);
    EXPECT_EQ(t.antDX.classe, TCLASSECOLORE::Rosso);
    EXPECT_EQ(t.posSX.classe, TCLASSECOLORE::Lime);
    EXPECT_EQ(t.posDX.classe, TCLASSECOLORE::Giallo);
    EXPECT_EQ(t.sbilanciamentoAnteriore.classe, TCLASSECOLORE::Rosso);
    EXPECT_EQ(t.sbilanciamentoPosteriore.classe, TCLASSECOLORE::Verde);
    EXPECT_EQ(t.pesoRuotaAntSX, "400");
    EXPECT_EQ(t.pesoRuotaPosDX, "301");
    EXPECT_EQ(t.pesoTotaleVeicolo, "1400");

    // The result goes on by itself when the left value is good, or fair with a good right
    // value, or the right one fair with a good imbalance.
    struct Caso {
        TCLASSECOLORE sx, dx, sb;
        bool buono;
    } casi[] = {
        {TCLASSECOLORE::Verde, TCLASSECOLORE::Rosso, TCLASSECOLORE::Rosso, true},
        {TCLASSECOLORE::Lime, TCLASSECOLORE::Verde, TCLASSECOLORE::Rosso, true},
        {TCLASSECOLORE::Lime, TCLASSECOLORE::Lime, TCLASSECOLORE::Rosso, false},
        {TCLASSECOLORE::Rosso, TCLASSECOLORE::Lime, TCLASSECOLORE::Verde, true},
        {TCLASSECOLORE::Giallo, TCLASSECOLORE::Verde, TCLASSECOLORE::Verde, false},
    };
    for (const Caso& c : casi) {
        TPANNELLOEUSAMA p;
        p.sx.classe = c.sx;
        p.dx.classe = c.dx;
        p.sbilanciamento.classe = c.sb;
        EXPECT_EQ(p.buono(), c.buono);
    }
}

TEST_F(SospensioniDerive, EscDuringTheSuspensionTestStopsTheMotorsAndCloses)
{
    // The suspension test part of the test as the configuration row says.
    servizi.CONFIGURAZIONE = configurazioneDallaRiga(
        {{"NUMPORTA", 5}, {"TIPOPEDOMETRO", 0}, {"SLITTAMENTO", 15}, {"PROVASOSATTIVA", true}});
    const QString fasi[] = {QStringLiteral("PANNELLO SINISTRO ATTIVO"), QStringLiteral("ELABORAZIONE DATI IN CORSO"),
                            QStringLiteral("NON SCENDERE DAI PANNELLI"), QStringLiteral("PANNELLO DESTRO ATTIVO"),
                            QStringLiteral("USCIRE DAI PANNELLI")};
    for (const QString& fase : fasi) {
        SCOPED_TRACE(fase.toStdString());
        autoCompleta();
        pannelliConBuche();
        escDurante(fase);
        // The axle's end line in the program log, as for a test that went on.
        EXPECT_GE(righe("TARVISK.LOG", "Esecuzione prova sospensione asse 1"), 1);
        EXPECT_EQ(righe("TARVISK.LOG", "Fine esecuzione prova sospensione asse 1"),
                  righe("TARVISK.LOG", "Esecuzione prova sospensione asse 1"));
        pannelli.reset();
        veicolo.reset();
    }
}

// ---- drift ----

TEST_F(SospensioniDerive, DriftKeepsTheLargestReadingUnlessItIsZero)
{
    struct Caso {
        double primo, secondo;
        int mm, mkm;
    } casi[] = {
        {-3, -5, -3, -7},   // the largest is −3
        {-5, 0, -5, -11},   // the largest is 0: the smallest stands
        {5, 5, 5, 11},
        {23, 10, 23, 50},
    };
    collega();
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.primo);
        nuovaProva();
        prova->PROVAPFRATTIVA = true;
        operatore.testi.clear();
        line.scenario().set(pesoAsse, 0);
        piastraDeriva({{1, 0}, {2, c.primo}, {999, c.primo}, {1000, c.secondo}});
        sullePeseTra(2000);
        prova->PROVA_DERIVA(1);
        EXPECT_EQ(prova->deriva.derivaFinale[1], c.mm);
        EXPECT_EQ(prova->deriva.derivaFinaleMKM[1], c.mkm);
        EXPECT_EQ(prova->deriva.derivaFinale[2], 0);
        // The vehicle on the weighing plates ended the reading without a key.
        EXPECT_TRUE(operatore.mostrato("PROVA EFFETTUATA|ATTENDERE RISULTATI|"));
        EXPECT_TRUE(prova->PROVAPFRATTIVA);
        EXPECT_FALSE(prova->derivaPosteriore);
    }
}

TEST_F(SospensioniDerive, DriftReferenceIsReadAgainUntilItIsRead)
{
    collega();
    line.scenario().set(pesoAsse, 0);
    // Two readings of the reference get no answer (three sends each).
    board1.setFault('P', [] {
        benchsim::BoardFault f = benchsim::BoardFault::silence();
        f.times = 6;
        return f;
    }());
    piastraDeriva({{10000, 0}, {10001, 7}});
    sullePeseTra(12000);
    int richiesteAlPannello = -1;
    operatore.suTesto = [&](const QString&, const QString& b, const QString&) {
        if (b == QLatin1String("SALIRE SUL PANNELLO"))
            richiesteAlPannello = line.count('P');
    };
    prova->PROVA_DERIVA(1);
    // The reading started once the seventh request was answered, and measured against the
    // plate at rest.
    EXPECT_EQ(richiesteAlPannello, 7);
    EXPECT_EQ(prova->deriva.derivaFinale[1], 7);
    EXPECT_EQ(prova->deriva.derivaFinaleMKM[1], 15);
}

TEST_F(SospensioniDerive, EscWhileTheDriftReferenceIsUnreadStopsAndCloses)
{
    // The plate that does not answer is said, with its keys; the operator presses none of
    // them.
    collega();
    board1.setFault('P', benchsim::BoardFault::silence());
    piastraDeriva({{0, 30}});
    operatore.avantiDaSolo = false;
    operatore.premiTra(20000, 27);
    prova->PROVA_DERIVA(1);
    EXPECT_TRUE(operatore.mostrato("ATTENZIONE|CONNESSIONE INTERROTTA|PROVA DERIVA"));
    EXPECT_FALSE(prova->PROVAPFRATTIVA);
    EXPECT_EQ(operatore.chiusure, 1);
    EXPECT_EQ(prova->deriva.derivaFinale[1], 0);
    EXPECT_EQ(operatore.conta("SALIRE SUL PANNELLO"), 0);
    EXPECT_TRUE(operatore.mostrato("PROVA INTERROTTA||"));
    EXPECT_LT(clk.nowMs(), 25000);
}

TEST_F(SospensioniDerive, DriftKeysResetStopAndLeave)
{
    // F1 restarts the extremes (the reference stays), F3 ends the reading.
    collega();
    line.scenario().set(pesoAsse, 0);
    piastraDeriva({{1, 0}, {2, 9}, {1999, 9}, {2000, -4}});
    int passo = 0;
    operatore.suPulsanti = [&](const std::array<QString, 4>& d) {
        if (d[0] == QLatin1String("F1 - AZZERA")) {
            operatore.premiTra(2500, 1);
            operatore.premiTra(3500, 3);
            ++passo;
            return true;
        }
        return false;
    };
    prova->PROVA_DERIVA(1);
    EXPECT_EQ(passo, 1);
    EXPECT_EQ(prova->deriva.derivaFinale[1], -4);
    EXPECT_TRUE(prova->PROVAPFRATTIVA);

    // F4 leaves the test; the caller finds it stopped.
    nuovaProva();
    operatore.suPulsanti = [&](const std::array<QString, 4>& d) {
        if (d[0] == QLatin1String("F1 - AZZERA")) {
            operatore.premiTra(500, 4);
            return true;
        }
        return false;
    };
    prova->PROVAPFRATTIVA = true;
    prova->PROVA_DERIVA(2);
    EXPECT_FALSE(prova->PROVAPFRATTIVA);
    EXPECT_TRUE(operatore.mostrato("PROVA INTERROTTA||"));
}

TEST_F(SospensioniDerive, VehicleOnTheWeighingPlates)
{
    struct Caso {
        bool separate;
        double sx, dx;
        bool presente;
    } casi[] = {
        {false, 2000.0, 0, false},   // the whole axle on one channel; the right side is never read
        {false, 2000.1, 0, true},
        {true, 1000.0, 5000, false},
        {true, 5000, 1000.0, false},
        {true, 1000.1, 1000.1, true},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(veicoloSullePese(c.separate, c.sx, c.dx), c.presente) << c.separate << " " << c.sx << " " << c.dx;

    // On the bench: one channel, or one per side.
    collega();
    line.scenario().set(pesoAsse, 150);
    line.scenario().set(pesoDX, 0);
    EXPECT_FALSE(prova->VERIFICA_PRESENZA_VEICOLO_PESO());
    line.scenario().set(pesoAsse, 250);
    EXPECT_TRUE(prova->VERIFICA_PRESENZA_VEICOLO_PESO());
    programma.PESE_SEPARATE = true;
    line.scenario().set(pesoAsse, 150);
    EXPECT_FALSE(prova->VERIFICA_PRESENZA_VEICOLO_PESO());
    line.scenario().set(pesoDX, 150);
    EXPECT_TRUE(prova->VERIFICA_PRESENZA_VEICOLO_PESO());
}

TEST_F(SospensioniDerive, DriftSummary)
{
    TDERIVAPROVA d;
    EXPECT_FALSE(d.registra(3, 5));
    EXPECT_FALSE(d.registra(0, 5));
    const TRIEPILOGODERIVA zero = riepilogoDeriva(d, false, [](const QString& t) { return "[" + t + "]"; });
    EXPECT_EQ(zero.derivaAnteriore, "0 m/Km");
    EXPECT_EQ(zero.direzioneAnteriore, "[CENTRALE]");
    EXPECT_FALSE(zero.posterioreVisibile);
    ASSERT_TRUE(d.registra(1, -7));
    ASSERT_TRUE(d.registra(2, 23));
    const TRIEPILOGODERIVA r = riepilogoDeriva(d, true);
    EXPECT_EQ(r.derivaAnteriore, "-15 m/Km");
    EXPECT_EQ(r.direzioneAnteriore, "7 mm SINISTRA");
    EXPECT_EQ(r.derivaPosteriore, "50 m/Km");
    EXPECT_EQ(r.direzionePosteriore, "23 mm DESTRA");
    TDATIREFERTO dati;
    compilaReferto(TSOSPENSIONIPROVA{}, d, dati);
    EXPECT_EQ(dati.derivaFinaleMKM, (std::array<int, 2>{-15, 50}));
}

TEST_F(SospensioniDerive, DriftRunsOnlyBeforeTheFirstServiceStepAndNeverOnARepetition)
{
    // The drift test part of the test as the configuration row says.
    servizi.CONFIGURAZIONE = configurazioneDallaRiga(
        {{"NUMPORTA", 5}, {"TIPOPEDOMETRO", 0}, {"SLITTAMENTO", 15}, {"PROVADERATTIVA", true}});
    autoCompleta();
    // The plate reads 4 mm to the right while the vehicle crosses it.
    line.scenario().set(benchsim::quantity::potenziometro, 2000);
    operatore.suTesto = [this](const QString& a, const QString& b, const QString&) {
        esce(a);
        if (b == QLatin1String("SALIRE SUL PANNELLO"))
            line.scenario().set(benchsim::quantity::potenziometro, 1992);
    };
    bool ripetuto = false;
    operatore.suPulsanti = [&](const std::array<QString, 4>& d) {
        if (d[1] == QLatin1String("F2 - GRAFICO") && !ripetuto) {
            ripetuto = true;
            operatore.premiTra(200, 1);
            return true;
        }
        return false;
    };
    prova->esegui();

    EXPECT_TRUE(ripetuto);
    EXPECT_TRUE(prova->PROVATERMINATA);
    EXPECT_EQ(operatore.conta("SALIRE SUL PANNELLO"), 1);
    // Before the weighing of axle 1, ended by the axle on the weighing plates.
    const int deriva = static_cast<int>(operatore.testi.indexOf("AVVIO PROVA|SALIRE SUL PANNELLO|"));
    const auto primaPesata = std::find_if(operatore.testi.begin(), operatore.testi.end(),
                                          [](const QString& t) { return t.startsWith("MASSA ASSE VEICOLO|"); });
    ASSERT_NE(primaPesata, operatore.testi.end());
    EXPECT_LT(deriva, static_cast<int>(primaPesata - operatore.testi.begin()));
    EXPECT_EQ(prova->deriva.derivaFinale[1], 4);
    EXPECT_EQ(prova->deriva.derivaFinaleMKM[1], 9);
    // Both axles weighed.
    EXPECT_GT(prova->RISULTATIVEICOLO[1].PESOSX, 0);
    EXPECT_GT(prova->RISULTATIVEICOLO[2].PESOSX, 0);
}

TEST_F(SospensioniDerive, EscDuringTheDriftTestStopsTheMotorsAndCloses)
{
    servizi.CONFIGURAZIONE.PROVADERATTIVA = true;
    const QString fasi[] = {QStringLiteral("SALIRE SUL PANNELLO"), QStringLiteral("ATTENDERE RISULTATI")};
    for (const QString& fase : fasi) {
        SCOPED_TRACE(fase.toStdString());
        autoCompleta();
        line.scenario().set(benchsim::quantity::potenziometro, 2000);
        escDurante(fase);
        EXPECT_EQ(operatore.conta("MASSA ASSE VEICOLO"), 0);
        veicolo.reset();
    }
}

// ---- the form paints what the run hands over ----

TEST_F(SospensioniDerive, FormPaintsTheSuspensionAndDriftPanels)
{
    TFORMPROVARULLIBASE form(programma, servizi);
    TPANNELLOEUSAMA p;
    p.sx = {QStringLiteral("66"), TCLASSECOLORE::Verde, true};
    p.dx = {QStringLiteral("15"), TCLASSECOLORE::Rosso, true};
    p.sbilanciamento = {QStringLiteral("-"), TCLASSECOLORE::Invariato, true};
    form.mostraEusama(p);
    EXPECT_EQ(form.valoreEUSAMASX->text(), "66");
    EXPECT_TRUE(form.valoreEUSAMASX->styleSheet().contains("#008000"));
    EXPECT_TRUE(form.ValoreeusamaDX->styleSheet().contains("#ff0000"));
    EXPECT_EQ(form.valoreSbilanciamento->text(), "-");
    EXPECT_TRUE(form.valoreSbilanciamento->styleSheet().isEmpty());

    std::vector<int32_t> sx(1199, 3924), dx(1199, 3434);
    sx[300] = 981;
    form.mostraGraficiSospensioni(sx, dx, 1, 100);
    EXPECT_EQ(form.Grafico1->ValoriXOrig()[1][300], 981);
    EXPECT_EQ(form.Grafico1->ValoriYOrig()[1198], 8 * 1198);
    EXPECT_TRUE(form.Grafico1->Canali[1].Visible);
    EXPECT_FALSE(form.Grafico1->Canali[2].Visible);
    EXPECT_TRUE(form.Grafico2->Canali[2].Visible);
    // Each axle in its own channels and colours: front left red, front right yellow, rear
    // left lime, rear right olive.
    struct CasoAsse {
        int asse, canaleSX, canaleDX;
        QColor coloreSX, coloreDX;
    };
    for (const CasoAsse& c : {CasoAsse{1, 1, 2, QColor(255, 0, 0), QColor(255, 255, 0)},
                              CasoAsse{2, 3, 4, QColor(0, 255, 0), QColor(128, 128, 0)}}) {
        SCOPED_TRACE(c.asse);
        form.mostraGraficiSospensioni(sx, dx, c.asse, 100);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(form.Grafico1->Canali[static_cast<std::size_t>(i)].Visible, i == c.canaleSX) << i;
            EXPECT_EQ(form.Grafico2->Canali[static_cast<std::size_t>(i)].Visible, i == c.canaleDX) << i;
        }
        EXPECT_EQ(form.Grafico1->Canali[static_cast<std::size_t>(c.canaleSX)].Color, c.coloreSX);
        EXPECT_EQ(form.Grafico2->Canali[static_cast<std::size_t>(c.canaleDX)].Color, c.coloreDX);
        EXPECT_EQ(form.Grafico1->ValoriXOrig()[c.canaleSX][300], 981);
        EXPECT_EQ(form.Grafico2->ValoriXOrig()[c.canaleDX][300], 3434);
    }

    form.mostraBarraDeriva(-7);
    form.mostraValoreDeriva(QStringLiteral("-7"));
    EXPECT_EQ(form.derivaTrackBar->value(), -7);
    EXPECT_EQ(form.panelValoreDeriva->LbValore->text(), "-7");
    TDERIVAPROVA d;
    d.registra(1, -7);
    form.mostraRiepilogoDeriva(riepilogoDeriva(d, false));
    EXPECT_EQ(form.labelDerivaFinaleANT->text(), "-15 m/Km");
    EXPECT_EQ(form.labelDirezioneANT->text(), "7 mm SINISTRA");
    EXPECT_TRUE(form.labelDirezionePOS->isHidden());
    form.mostraRiepilogoDeriva(riepilogoDeriva(d, true));
    EXPECT_FALSE(form.labelDirezionePOS->isHidden());
    EXPECT_EQ(form.labelDerivaFinalePOS->text(), "0 m/Km");
}

TEST_F(SospensioniDerive, DriftSummaryGoesOnByItselfUnlessTheAdvanceIsManual)
{
    collega();
    operatore.avantiDaSolo = false;
    for (const bool manuale : {false, true}) {
        SCOPED_TRACE(manuale);
        nuovaProva();
        prova->PROVAPFRATTIVA = true;
        servizi.CONFIGURAZIONE.AVANZAMENTOMANUALE = manuale;
        line.scenario().set(pesoAsse, 0);
        piastraDeriva({{0, 0}});
        sullePeseTra(1000);
        qint64 riepilogo = -1;
        operatore.suPulsanti = [&](const std::array<QString, 4>& d) {
            if (d[2] == QLatin1String("F3 - AVANTI")) {
                riepilogo = clk.nowMs();
                if (manuale)
                    operatore.premiTra(20000, 3);
            }
            return false;
        };
        prova->PROVA_DERIVA(1);
        ASSERT_GE(riepilogo, 0);
        if (manuale) {
            EXPECT_EQ(clk.nowMs(), riepilogo + 20000);
        } else {
            EXPECT_GE(clk.nowMs(), riepilogo + 4000);
            EXPECT_LT(clk.nowMs(), riepilogo + 4100);
        }
    }
}

// The drift summary leaves on a key or after 3 whole seconds: a test stopped before, with no
// key pressed since the reading, leaves it on screen; a key pressed during the reading (F3
// that ended it) still counts as the answer.
TEST_F(SospensioniDerive, DriftSummaryStaysWhenTheTestStopsBeforeAnyAnswer)
{
    collega();
    operatore.avantiDaSolo = false;
    for (const bool f3 : {false, true}) {
        SCOPED_TRACE(f3);
        nuovaProva();
        prova->PROVAPFRATTIVA = true;
        operatore.pannelli.clear();
        line.scenario().set(pesoAsse, 0);
        piastraDeriva({{0, 0}});
        if (!f3)
            sullePeseTra(1000);
        operatore.suPulsanti = [&](const std::array<QString, 4>& d) {
            if (f3 && d[2] == QLatin1String("F3 - STOP"))
                operatore.premiTra(1000, 3);
            if (d[2] == QLatin1String("F3 - AVANTI"))
                clk.scheduleIn(1000, [this] { prova->ESC(); });
            return false;
        };
        prova->PROVA_DERIVA(1);
        operatore.suPulsanti = nullptr;
        EXPECT_FALSE(prova->PROVAPFRATTIVA);
        EXPECT_EQ(operatore.visibile(TVISTAPROVARULLI::Pannello::RIEPILOGO_FINALE_DERIVA), !f3);
    }
}

// ---- the Serbian and UK panels ----

namespace {

struct CasoEdizione {
    const char* nome;
    bool uk;
    // The run-up's window of the measurement start, ms from its beginning.
    qint64 misuraDa, misuraA;
};

const CasoEdizione kEdizioni[] = {
    {"Serbian", false, 2500, 3000},
    {"UK", true, 3000, 3500},
};

} // namespace

class SospensioniEdizioni : public SospensioniDerive, public ::testing::WithParamInterface<CasoEdizione> {
protected:
    // A command on the wire: "O" + output byte, "s" + side, "K"; when the board took it.
    struct Comando {
        QString nome;
        qint64 ms;
    };
    QList<std::pair<QString, qint64>> prompt;

    void nuovaEdizione()
    {
        if (GetParam().uk)
            prova = std::make_unique<TPROVARULLIUK>(programma, servizi, operatore);
        else
            prova = std::make_unique<TPROVARULLISERBIA>(programma, servizi, operatore);
        prova->pedalometroClient = nullptr;
        operatore.prova = prova.get();
        prompt.clear();
    }
    // The axle on the panels, its dips in the run-down; every prompt kept with its time, and
    // the vehicle leaves the panels when asked.
    void assaleConBucheNelRallentamento()
    {
        assaleSuiPannelli();
        pannelli->profili(1, {bucheNelRallentamento(250, 100)});
        pannelli->profili(2, {bucheNelRallentamento(300, 120)});
        operatore.suTesto = [this](const QString& a, const QString& b, const QString& c) {
            prompt.append({a + "|" + b + "|" + c, clk.nowMs()});
            if (a == QLatin1String("USCIRE DAI PANNELLI"))
                line.scenario().set(pesoAsse, 0);
        };
    }
    qint64 quando(const QString& riga) const
    {
        for (const auto& [testo, ms] : prompt)
            if (testo == riga)
                return ms;
        return -1;
    }
    // The panel commands the board took since `da`, in order.
    QList<Comando> comandi(qint64 da = 0) const
    {
        QList<Comando> c;
        for (const benchsim::ReceivedRequest& r : line.requests()) {
            if (r.atMs < da)
                continue;
            if (r.letter == 'O')
                c.append({QStringLiteral("O%1").arg(r.data.isEmpty() ? 0 : static_cast<quint8>(r.data[0])), r.atMs});
            else if (r.letter == 's')
                c.append({QStringLiteral("s") + QString::fromLatin1(r.data), r.atMs});
            else if (r.letter == 'K')
                c.append({QStringLiteral("K"), r.atMs});
        }
        return c;
    }
    // Their names, a repeat in a row counted once.
    static QStringList ordine(const QList<Comando>& c)
    {
        QStringList o;
        for (const Comando& x : c)
            if (o.isEmpty() || o.last() != x.nome)
                o << x.nome;
        return o;
    }
};

// Each wheel: a 3 s countdown, the panel started 100 ms after it, the run-up counting down
// with the measurement start sent on every pass of the edition's window, the panel stopped
// after it, the motors stopped 7 s later, and only then the trace, which holds the dips of
// the run-down.
TEST_P(SospensioniEdizioni, CountdownsCommandOrderAndRunDown)
{
    const CasoEdizione c = GetParam();
    nuovaEdizione();
    assaleConBucheNelRallentamento();
    prova->provaSospensioni(1);
    ASSERT_TRUE(prova->PROVAPFRATTIVA);

    const QList<Comando> filo = comandi();
    EXPECT_EQ(ordine(filo), (QStringList{"O16", "O80", "sS", "O16", "O0", "K", "O32", "O96", "sD", "O32", "O0", "K"}));
    const qint64 periodo = prova->cadenza.periodo();
    const auto primo = [&](const QString& nome, qint64 da) -> qint64 {
        for (const Comando& x : filo)
            if (x.nome == nome && x.ms >= da)
                return x.ms;
        return -1;
    };
    struct Lato {
        const char* nome;
        const char* s;
        int selezione;
    };
    for (const Lato& l : {Lato{"SINISTRO", "sS", 16}, Lato{"DESTRO", "sD", 32}}) {
        SCOPED_TRACE(l.nome);
        const QString lato = QString::fromLatin1(l.nome);
        const qint64 t0 = quando("ATTENZIONE|PARTENZA PANNELLO " + lato + "|3");
        ASSERT_GE(t0, 0);
        // One pass of the loop may come before the countdown's first second is shown.
        EXPECT_NEAR(quando("ATTENZIONE|PARTENZA PANNELLO " + lato + "|2"), t0 + 1000, periodo);
        EXPECT_NEAR(quando("ATTENZIONE|PARTENZA PANNELLO " + lato + "|1"), t0 + 2000, periodo);
        // The panel selected 100 ms after the countdown, started 750 ms later.
        const QString sel = QStringLiteral("O%1").arg(l.selezione);
        const qint64 selezione = primo(sel, t0);
        EXPECT_GE(selezione, t0 + 3100 - periodo);
        EXPECT_LT(selezione, t0 + 3100 + periodo + 20);
        const qint64 avvio = primo(QStringLiteral("O%1").arg(l.selezione | 64), selezione);
        ASSERT_GT(avvio, selezione);
        const qint64 tA = quando("ATTENZIONE|PANNELLO " + lato + " AVVIATO|");
        EXPECT_GE(tA, avvio + 100);
        // The run-up's countdown from 3, then the measurement start only in its window.
        EXPECT_EQ(quando("ATTENZIONE|ATTESA REGIME PANNELLO " + lato + "|3"), tA);
        EXPECT_GE(quando("ATTENZIONE|ATTESA REGIME PANNELLO " + lato + "|1"), tA + 2000);
        int misure = 0;
        for (const Comando& x : filo) {
            if (x.nome == QLatin1String(l.s)) {
                ++misure;
                EXPECT_GE(x.ms, tA + c.misuraDa);
                EXPECT_LE(x.ms, tA + c.misuraA + 10);
            }
        }
        EXPECT_GT(misure, 1);   // on every pass of the window
        // The panel's stop after the window, the motors' stop 7 s later, then the trace.
        const qint64 arresto = primo(sel, avvio + 1);
        EXPECT_GT(arresto, tA + c.misuraA);
        EXPECT_LT(arresto, tA + c.misuraA + periodo + 20);
        const qint64 motori = primo(QStringLiteral("O0"), arresto);
        EXPECT_GE(motori, arresto + 7000);
        EXPECT_LT(motori, arresto + 7000 + 100);
        EXPECT_GT(primo(QStringLiteral("K"), arresto), motori);
    }
    // The simple adhesion of the run-down's deepest dip: 100 of 400 kg, 120 of 350 kg.
    EXPECT_NEAR(prova->sospensioni.eusama(1), 25, 1);
    EXPECT_NEAR(prova->sospensioni.eusama(2), 34, 1);
    EXPECT_EQ(prova->provaSucc, 1);
    EXPECT_EQ(ultimaUscita(), 0);
}

// Esc in any wait of a wheel's panel ends it at once: the motors and the panel get their
// stop, no panel starts after the key, and the test closes.
TEST_P(SospensioniEdizioni, EscEndsEveryWaitWithTheStopOnTheWire)
{
    struct Fase {
        const char* nome;
        const char* prompt;   // the key comes `dopoMs` after this prompt first shows
        qint64 dopoMs;
        bool avviato;          // the panel runs when the key comes
    };
    const Fase fasi[] = {
        {"countdown", "ATTENZIONE|PARTENZA PANNELLO SINISTRO|3", 500, false},
        {"panel selected, not yet running", "ATTENZIONE|PARTENZA PANNELLO SINISTRO|3", 3400, false},
        {"run-up", "ATTENZIONE|ATTESA REGIME PANNELLO SINISTRO|3", 1000, true},
        {"measurement start", "ATTENZIONE|INIZIO ACQUISIZIONE DATI|", 100, true},
        {"run-down", "ATTENZIONE|INIZIO ACQUISIZIONE DATI|", 3000, false},
        {"trace", "ATTENZIONE|INIZIO ACQUISIZIONE DATI|", 8500, false},
    };
    for (const Fase& f : fasi) {
        SCOPED_TRACE(f.nome);
        nuovaEdizione();
        operatore.chiusure = 0;
        assaleConBucheNelRallentamento();
        qint64 tasto = -1;
        bool inMoto = false;
        const auto registra = operatore.suTesto;
        operatore.suTesto = [&](const QString& a, const QString& b, const QString& c3) {
            registra(a, b, c3);
            if (a + "|" + b + "|" + c3 == QLatin1String(f.prompt) && tasto < 0) {
                tasto = 0;
                clk.scheduleIn(f.dopoMs, [&] {
                    tasto = clk.nowMs();
                    inMoto = (board1.uscite() & 64) != 0;
                    operatore.premi(27);
                });
            }
        };
        const qint64 inizio = clk.nowMs();
        prova->provaSospensioni(1);
        ASSERT_GT(tasto, 0);
        EXPECT_EQ(inMoto, f.avviato);
        EXPECT_LT(clk.nowMs() - tasto, 1000);
        EXPECT_FALSE(prova->PROVAPFRATTIVA);
        EXPECT_GE(operatore.chiusure, 1);
        bool fermo = false;
        for (const Comando& x : comandi(tasto)) {
            EXPECT_FALSE(x.nome.startsWith('O') && (x.nome.mid(1).toInt() & 64) != 0) << qPrintable(x.nome) << " at " << x.ms;
            fermo = fermo || x.nome == QLatin1String("O0");
        }
        EXPECT_TRUE(fermo);
        EXPECT_EQ(ultimaUscita(), 0);
        EXPECT_FALSE(ordine(comandi(inizio)).contains(QStringLiteral("sD")));
        pannelli.reset();
        veicolo.reset();
    }
}

// In the Serbian and UK editions a trace that does not come is not judged: the board's reason
// and the choice of repeating the wheel (F1) or leaving (F4).
TEST_P(SospensioniEdizioni, AFailedAcquisitionAsksTheOperator)
{
    // The board keeps the first two trace requests unanswered: the left wheel's acquisition
    // gives up after 12 s, and the operator repeats the wheel.
    nuovaEdizione();
    assaleConBucheNelRallentamento();
    board1.setFault('K', [] {
        benchsim::BoardFault f = benchsim::BoardFault::silence();
        f.times = 2;
        return f;
    }());
    int errori = 0;
    operatore.suPulsanti = [&](const std::array<QString, 4>& d) {
        if (d[0] == QLatin1String("F1 - RIPETI") && d[3] == QLatin1String("F4 - USCITA") && d[2].isEmpty()) {
            ++errori;
            EXPECT_EQ(ultimaUscita(), 0);
            operatore.premiTra(200, 1);
            return true;
        }
        return false;
    };
    prova->provaSospensioni(1);
    EXPECT_EQ(errori, 1);
    EXPECT_TRUE(operatore.mostrato("ATTENZIONE|TEMPO DI ATTESA OLTRE I LIMITI|"));
    EXPECT_NEAR(prova->sospensioni.eusama(1), 25, 1);
    EXPECT_NEAR(prova->sospensioni.eusama(2), 34, 1);

    // F4 there leaves the test.
    nuovaEdizione();
    prova->PROVAPFRATTIVA = true;
    board1.setFault('K', benchsim::BoardFault::silence());
    operatore.suPulsanti = [&](const std::array<QString, 4>& d) {
        if (d[0] == QLatin1String("F1 - RIPETI") && d[2].isEmpty()) {
            operatore.premiTra(200, 4);
            return true;
        }
        return false;
    };
    operatore.chiusure = 0;
    prova->provaSospensioni(1);
    EXPECT_FALSE(prova->PROVAPFRATTIVA);
    EXPECT_EQ(operatore.chiusure, 1);
    EXPECT_EQ(ultimaUscita(), 0);
}

INSTANTIATE_TEST_SUITE_P(Edizioni, SospensioniEdizioni, ::testing::ValuesIn(kEdizioni),
                         [](const ::testing::TestParamInfo<CasoEdizione>& i) { return std::string(i.param.nome); });

// The Serbian edition judges each wheel on its own: F1 on the left wheel's result runs its
// panel, run-up and acquisition again, whose values replace the first ones.
TEST_F(SospensioniDerive, SerbianRepeatOfAWheelRunsItsPanelAgain)
{
    prova = std::make_unique<TPROVARULLISERBIA>(programma, servizi, operatore);
    prova->pedalometroClient = nullptr;
    operatore.prova = prova.get();
    assaleSuiPannelli();
    pannelli->profili(1, {bucheNelRallentamento(250, 100), bucheNelRallentamento(250, 200)});
    pannelli->profili(2, {bucheNelRallentamento(300, 120)});
    int risultati = 0;
    operatore.suPulsanti = [&](const std::array<QString, 4>& d) {
        if (d[0] != QLatin1String("F1 - RIPETI") || d[2] != QLatin1String("F3 - AVANTI"))
            return false;
        operatore.premiTra(200, ++risultati == 1 ? 1 : 3);
        return true;
    };
    scendeDaiPannelli();
    prova->provaSospensioni(1);
    // Left, left again, right: three results, three panel runs, each with its countdown.
    EXPECT_EQ(risultati, 3);
    int avvii = 0;
    quint8 prima = 0;
    for (const auto& e : board1.storiaUscite()) {
        avvii += (e.byte & 64) != 0 && (prima & 64) == 0 ? 1 : 0;
        prima = e.byte;
    }
    EXPECT_EQ(avvii, 3);
    EXPECT_EQ(operatore.conta("ATTENZIONE|PARTENZA PANNELLO SINISTRO|3"), 2);
    EXPECT_EQ(operatore.conta("ATTENZIONE|PANNELLO SINISTRO AVVIATO|"), 2);
    EXPECT_EQ(operatore.conta("ATTENZIONE|PANNELLO DESTRO AVVIATO|"), 1);
    // The Serbian value: the lowest load of the trace over the static load.
    EXPECT_NEAR(prova->sospensioni.eusama(1), 50, 1);
    EXPECT_NEAR(prova->sospensioni.eusama(2), 34, 1);
    EXPECT_EQ(operatore.conta("USCIRE DAI PANNELLI"), 1);
    EXPECT_EQ(prova->provaSucc, 1);
    EXPECT_TRUE(prova->PROVAPFRATTIVA);
    EXPECT_EQ(ultimaUscita(), 0);
}

// The Serbian form as its run fills it against the simulated panels, front axle and rear
// axle: each wheel's trace alone in the upper graph and its EUSAMA value in valoreEUSAMA
// beside it, under "Valore EUSAMA"; the lower graph hidden and no second value label, so no
// wheel's value stands beside an empty graph and the rear axle shows nothing of the front
// right wheel; the imbalance, under "Sbilanciam. SX/DX", with the right wheel only.
TEST_F(SospensioniDerive, SerbianFormShowsEachWheelsValueBesideItsOwnTrace)
{
    TFORMPROVARULLISERBIA form(programma, servizi);
    TPROVARULLIBASE& p = form.prova();
    dueAssiSuiPannelli(p);

    // What the operator sees on each wheel's result, before F3.
    struct Ruota {
        QString valore, didascalia, didascaliaSbilanciamento;
        bool valoreVisibile = false, didascaliaVisibile = false, graficoSottoVisibile = true;
        std::vector<int32_t> punti;   // the upper graph's shown channel
        QList<int> canali;            // the upper graph's shown channels
        QColor colore;
        TSOSPENSIONERIGHE righe;      // where the shown channel is drawn
        int altezza = 0;
        bool sbilanciamentoVisibile = false;
        QString sbilanciamento;
    };
    QList<Ruota> ruote;
    bool finito = false;
    int uscite = 0;
    std::function<void()> guarda = [&] {
        if (finito)
            return;
        if (p.FLAG_ATTESA_RISPOSTA && form.PanelGraficoSOS->isVisibleTo(&form)) {
            Ruota r;
            r.valore = form.valoreEUSAMA->text();
            r.valoreVisibile = form.valoreEUSAMA->isVisibleTo(&form);
            r.didascalia = form.labelEusama->text();
            r.didascaliaVisibile = form.labelEusama->isVisibleTo(&form);
            r.didascaliaSbilanciamento = form.labelSbilanciamento->isVisibleTo(&form) ? form.labelSbilanciamento->text()
                                                                                       : QString();
            r.graficoSottoVisibile = form.Grafico2->isVisibleTo(&form);
            for (int c = 0; c < 10; ++c)
                if (form.Grafico1->Canali[static_cast<std::size_t>(c)].Visible) {
                    r.canali << c;
                    r.colore = form.Grafico1->Canali[static_cast<std::size_t>(c)].Color;
                    for (int i = 0; i < 1199; ++i)
                        r.punti.push_back(form.Grafico1->ValoriX()[c][i]);
                    r.righe = sospensioneRigheDisegnate(*form.Grafico1, c);
                    r.altezza = form.Grafico1->height();
                }
            r.sbilanciamentoVisibile = form.valoreSbilanciamento->isVisibleTo(&form);
            r.sbilanciamento = form.valoreSbilanciamento->text();
            ruote << r;
            p.BTNPULSANT3Execute();
        }
        // The axle leaves the panels when told to, after its right wheel.
        if (uscite < ruote.size() / 2 && form.TESTOCENTRALE1->text() == QLatin1String("USCIRE DAI PANNELLI")) {
            ++uscite;
            line.scenario().set(pesoAsse, 0);
        }
        clk.scheduleIn(50, guarda);
    };
    clk.scheduleIn(50, guarda);
    p.provaSospensioni(1);
    // The rear axle drives on.
    line.scenario().set(pesoAsse, 400);
    p.PROVAINCORSO = 2;
    p.provaSospensioni(2);
    finito = true;

    ASSERT_EQ(ruote.size(), 4);
    // The panel has one value label: none of the base form's two side values.
    EXPECT_EQ(form.PanelGraficoSOS->findChild<QLabel*>("valoreEUSAMASX"), nullptr);
    EXPECT_EQ(form.PanelGraficoSOS->findChild<QLabel*>("ValoreeusamaDX"), nullptr);
    for (int w = 1; w <= 4; ++w) {
        SCOPED_TRACE(w);
        const Ruota& r = ruote[w - 1];
        EXPECT_EQ(r.valore, QString::number(p.sospensioni.eusama(w)));
        EXPECT_TRUE(r.valoreVisibile);
        EXPECT_TRUE(r.didascaliaVisibile);
        EXPECT_EQ(r.didascalia, "Valore EUSAMA");
        EXPECT_FALSE(r.graficoSottoVisibile);
        // The upper graph shows this wheel's own trace, as the edition smooths it.
        std::vector<int32_t> attesa = tracciaSospensioneSerbia(p.sospensioni.traccia(w));
        attesa.resize(1199, 0);
        EXPECT_EQ(r.punti, attesa);
        // In the wheel's own channel and colour: front left red, front right yellow, rear
        // left lime, rear right olive.
        const QColor colori[] = {QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 255, 0), QColor(128, 128, 0)};
        EXPECT_EQ(r.canali, QList<int>{w});
        EXPECT_EQ(r.colore, colori[w - 1]);
        // The whole trace inside the graph, its static load (over 3000 N: 350 or 400 kg) too:
        // the value axis fits the trace, no part of it is drawn above the top or below the
        // bottom edge.
        EXPECT_GT(r.righe.massimo, 3000);
        EXPECT_GE(r.righe.alto, 0) << r.righe.massimo;
        EXPECT_LT(r.righe.basso, r.altezza);
        EXPECT_EQ(r.sbilanciamentoVisibile, w % 2 == 0);
        EXPECT_EQ(r.didascaliaSbilanciamento, w % 2 == 0 ? "Sbilanciam. SX/DX" : "");
        if (w % 2 == 0) {
            EXPECT_EQ(r.sbilanciamento, QString::number(p.sospensioni.sbilanciamento(w / 2)));
        }
    }
    // Four different wheels: the lowest load over the static load, 100 of 400 kg, 120 of
    // 350 kg, 200 of 400 kg, 280 of 350 kg.
    EXPECT_NEAR(p.sospensioni.eusama(1), 25, 1);
    EXPECT_NEAR(p.sospensioni.eusama(2), 34, 1);
    EXPECT_NEAR(p.sospensioni.eusama(3), 50, 1);
    EXPECT_NEAR(p.sospensioni.eusama(4), 80, 1);
    EXPECT_EQ(ultimaUscita(), 0);
}

// The base form as its run fills it against the simulated panels, front axle and rear axle:
// each axle's two traces in the axle's own channels of the two graphs, in their colours
// (front left red, front right yellow, rear left lime, rear right olive), so the rear axle
// does not look like the front one.
TEST_F(SospensioniDerive, FormShowsEachAxleInItsOwnChannels)
{
    TFORMPROVARULLIBASE form(programma, servizi);
    TPROVARULLIBASE& p = form.prova();
    dueAssiSuiPannelli(p);

    // The channels each graph shows at the axle's result, and their colours.
    struct Visto {
        QList<int> canaliSX, canaliDX;
        QColor coloreSX, coloreDX;
        TSOSPENSIONERIGHE righeSX, righeDX;
        int altezzaSX = 0, altezzaDX = 0;
    };
    QList<Visto> visti;
    bool finito = false;
    int uscite = 0;
    std::function<void()> guarda = [&] {
        if (finito)
            return;
        if (p.FLAG_ATTESA_RISPOSTA && form.PanelGraficoSOS->isVisibleTo(&form)) {
            Visto v;
            for (int c = 0; c < 10; ++c) {
                const auto i = static_cast<std::size_t>(c);
                if (form.Grafico1->Canali[i].Visible) {
                    v.canaliSX << c;
                    v.coloreSX = form.Grafico1->Canali[i].Color;
                    v.righeSX = sospensioneRigheDisegnate(*form.Grafico1, c);
                    v.altezzaSX = form.Grafico1->height();
                }
                if (form.Grafico2->Canali[i].Visible) {
                    v.canaliDX << c;
                    v.coloreDX = form.Grafico2->Canali[i].Color;
                    v.righeDX = sospensioneRigheDisegnate(*form.Grafico2, c);
                    v.altezzaDX = form.Grafico2->height();
                }
            }
            visti << v;
            p.BTNPULSANT3Execute();
        }
        if (uscite < visti.size() && form.TESTOCENTRALE1->text() == QLatin1String("USCIRE DAI PANNELLI")) {
            ++uscite;
            line.scenario().set(pesoAsse, 0);
        }
        clk.scheduleIn(50, guarda);
    };
    clk.scheduleIn(50, guarda);
    p.provaSospensioni(1);
    line.scenario().set(pesoAsse, 400);
    p.PROVAINCORSO = 2;
    p.provaSospensioni(2);
    finito = true;

    ASSERT_EQ(visti.size(), 2);
    EXPECT_EQ(visti[0].canaliSX, QList<int>{1});
    EXPECT_EQ(visti[0].canaliDX, QList<int>{2});
    EXPECT_EQ(visti[0].coloreSX, QColor(255, 0, 0));
    EXPECT_EQ(visti[0].coloreDX, QColor(255, 255, 0));
    EXPECT_EQ(visti[1].canaliSX, QList<int>{3});
    EXPECT_EQ(visti[1].canaliDX, QList<int>{4});
    EXPECT_EQ(visti[1].coloreSX, QColor(0, 255, 0));
    EXPECT_EQ(visti[1].coloreDX, QColor(128, 128, 0));
    // Each trace whole inside its graph, its static load over 3000 N (350 or 400 kg) too.
    for (const Visto& v : visti) {
        EXPECT_GT(v.righeSX.massimo, 3000);
        EXPECT_GT(v.righeDX.massimo, 3000);
        EXPECT_GE(v.righeSX.alto, 0) << v.righeSX.massimo;
        EXPECT_GE(v.righeDX.alto, 0) << v.righeDX.massimo;
        EXPECT_LT(v.righeSX.basso, v.altezzaSX);
        EXPECT_LT(v.righeDX.basso, v.altezzaDX);
    }
    // The rear axle's traces are its own.
    EXPECT_EQ(form.Grafico1->ValoriXOrig()[3][300], p.sospensioni.traccia(3)[300]);
    EXPECT_EQ(form.Grafico2->ValoriXOrig()[4][300], p.sospensioni.traccia(4)[300]);
    EXPECT_EQ(ultimaUscita(), 0);
}
