// The calibration tools on the controller board, against the simulated roller boards
// under the manual clock: taking calibration points into a real calibration table, the
// zeroings, the roller and platform readings with their means, the cells of one plate
// board, the drift potentiometer and the converter resolution from the board's version.

#include "service/operazionitaratura.h"
#include "service/tabellataratura.h"

#include "../instruments/boardfixtures.h"

#include "common/cadenza.h"
#include "store/database.h"
#include "store/dm.h"

#include <QElapsedTimer>

#include <tuple>

using benchsim::BoardFault;
using namespace benchsim::quantity;

namespace {

class Taratura : public RollerBench {
protected:
    TDM dm;
    std::unique_ptr<TTABELLATARATURA> tabella;
    TBANCORULLI banco;

    void SetUp() override
    {
        RollerBench::SetUp();
        dm.setDatabaseFolder(testutil::freshDir(QStringLiteral("taraturadb")));
        QString errore;
        ASSERT_TRUE(AGGIORNA_STRUTTURA_DATABASE(dm, &errore)) << errore.toStdString();
        tabella = std::make_unique<TTABELLATARATURA>(dm.TARATURA);
        banco.indirizzo1 = QStringLiteral("1");
        banco.indirizzo2 = QStringLiteral("2");
        banco.logFolder = logs;
        c->canalePesoTOT = QStringLiteral("1");
        for (int i = 1; i <= 40; ++i)
            c->zeriCorretti[i] = 0;
    }
    // A load typed into the roller write's box.
    static TVALORERULLI carico(int kg)
    {
        TVALORERULLI v;
        v.valore = kg;
        v.testo = QString::number(kg);
        v.cella = true;
        v.modello = QStringLiteral("K2358");
        return v;
    }
    TPUNTITARATURA punti(int ch)
    {
        TPUNTITARATURA p;
        EXPECT_TRUE(tabella->leggi(ch, p));
        return p;
    }
};

} // namespace

TEST_F(Taratura, RollerPointReadsTheChannelWithoutCalibration)
{
    line.scenario().set(pesoSX, 100);
    c->corrCH[1] = 2;   // a correction that must not reach the point
    const auto no = [] { return false; };
    const TESITO e = scriviPuntoRulli(*c, *tabella, banco, 1, "Peso sinistro", carico(100), no);
    EXPECT_TRUE(e.ok);
    EXPECT_EQ(e.messaggio, "Punto di calibrazione inserito");
    const TPUNTITARATURA p = punti(1);
    EXPECT_DOUBLE_EQ(p.P[1], 100);
    EXPECT_NEAR(p.V[1], 100, 1.2);
    EXPECT_FALSE(c->taraturaFlag);
    EXPECT_EQ(line.count('C', 1), 1);

    // The brake channel switches to the brake inputs and drops the lever multiplier.
    line.scenario().set(frenoSX, 44);
    EXPECT_TRUE(scriviPuntoRulli(*c, *tabella, banco, 3, "Freno sinistro", carico(10), no).ok);
    EXPECT_DOUBLE_EQ(c->moltiplicatoreFreno, 1);
    EXPECT_NEAR(punti(3).V[1], 10, 0.5);
    EXPECT_DOUBLE_EQ(punti(1).P[1], 100);   // other rows untouched

    // On the tray model a value typed in newton is taken back to kilograms, after the
    // trace lines of the value as typed.
    TVALORERULLI n = carico(981);
    n.newton = true;
    EXPECT_TRUE(scriviPuntoRulli(*c, *tabella, banco, 3, "Freno sinistro", n, no).ok);
    EXPECT_DOUBLE_EQ(punti(3).P[2], 100);
    const QString tracce = log("error.log");
    for (const char* riga : {"; Valorescritto: 0\r\n", "; Valorescritto_edit: 981\r\n", "; 2 Valorescritto: 981\r\n",
                             "; 2 Valorescritto_edit: 981\r\n"})
        EXPECT_TRUE(tracce.contains(QLatin1String(riga))) << riga << tracce.toStdString();
}

// A board that refuses the switch is only logged and the point is taken; a reading that
// fails stores nothing.
TEST_F(Taratura, AFailedSwitchIsLoggedAFailedReadingStoresNoPoint)
{
    line.scenario().set(pesoSX, 100);
    const auto si = [] { return true; };
    board1.setFault('R', BoardFault::silence());
    TESITO e = scriviPuntoRulli(*c, *tabella, banco, 1, "Peso sinistro", carico(100), si);
    EXPECT_EQ(e.messaggio, "Errore lettura Peso sinistro");
    EXPECT_DOUBLE_EQ(punti(1).P[1], 0);
    board1.clearFaults();
    board1.setFault('C', BoardFault::outcome(1));
    c->logFlag = true;
    e = scriviPuntoRulli(*c, *tabella, banco, 1, "Peso sinistro", carico(100), si);
    EXPECT_TRUE(e.ok);
    EXPECT_EQ(e.messaggio, "Punto di calibrazione inserito");
    EXPECT_DOUBLE_EQ(punti(1).P[1], 100);
    EXPECT_TRUE(log("error.log").contains("Errore commutazione canale PESO"));
    EXPECT_FALSE(log("utility.log").contains("Commutazione canale PESO - OK"));
    board1.clearFaults();
    EXPECT_TRUE(scriviPuntoRulli(*c, *tabella, banco, 1, "Peso sinistro", carico(200), si).ok);
    EXPECT_TRUE(log("utility.log").contains("Commutazione canale PESO - OK"));
    // A channel without a row changes nothing.
    board1.clearFaults();
    c->canaliINDIRIZZO[40] = 1;
    c->canaliHARDWARE[40] = 1;
    e = scriviPuntoPiattaforma(*c, *tabella, 40, 10, si);
    EXPECT_FALSE(e.ok);
    EXPECT_FALSE(e.messaggio.isEmpty());
}

TEST_F(Taratura, PlatformPointAndReadingMeanOfFive)
{
    c->canaliINDIRIZZO[1] = 1;
    c->canaliHARDWARE[1] = 1;
    line.scenario().set(pesoSX, 102.3);
    TLETTOREPIATTAFORMA lettore(*c, canalePiattaforma(1, "P"));
    for (int i = 1; i < 5; ++i) {
        const TLETTURAPIATTAFORMA r = lettore.leggi();
        EXPECT_FALSE(r.errore);
        EXPECT_FALSE(r.pronta) << i;
    }
    const TLETTURAPIATTAFORMA r = lettore.leggi();
    ASSERT_TRUE(r.pronta);
    EXPECT_EQ(r.newton % 5, 0);
    EXPECT_NEAR(r.newton, 1003.6, 12);
    EXPECT_EQ(r.kg, chiliDaNewton(r.newton));

    const TESITO e = scriviPuntoPiattaforma(*c, *tabella, 1, 100, [] { return true; });
    EXPECT_EQ(e.messaggio, "Scrittura punto di calibrazione eseguito");
    EXPECT_NEAR(punti(1).V[1], 102.3, 1.2);

    board1.setFault('R', BoardFault::silence());
    EXPECT_TRUE(lettore.leggi().errore);
    EXPECT_EQ(canalePiattaforma(3, "F"), 6);
    EXPECT_EQ(canalePiattaforma(21, "P"), 0);
}

TEST_F(Taratura, RollerReadingNeedsFifteenReadingsAndShowsTheCell)
{
    line.scenario().set(frenoSX, 44);
    c->moltiplicatoreFreno = 4.4;
    TLETTORERULLI lettore(*c, "1", 3);
    ASSERT_TRUE(lettore.commuta());
    for (int i = 1; i < 15; ++i)
        ASSERT_FALSE(lettore.leggi().pronta) << i;
    const TLETTURARULLI r = lettore.leggi();
    ASSERT_TRUE(r.pronta);
    EXPECT_NEAR(r.kg, 44, 1);
    EXPECT_TRUE(r.cella);
    EXPECT_NEAR(r.cellaKg, 10, 1);

    line.scenario().set(frenoSX, 5.9);
    for (int i = 1; i < 15; ++i)
        lettore.leggi();
    EXPECT_EQ(lettore.leggi().kg, 0);
}

TEST_F(Taratura, WeightZeroingBySides)
{
    board1.config().gruppoA[1].zero = 40;
    board1.config().gruppoA[2].zero = 60;
    for (bool separate : {false, true}) {
        c->zeriCorretti[1] = -777;
        c->zeriCorretti[2] = -777;
        banco.peseSeparate = separate;
        EXPECT_TRUE(azzeramentoPesoRulli(*c, banco).ok);
        EXPECT_NEAR(c->zeriCorretti[1], 40, 1) << separate;
        if (separate)
            EXPECT_NEAR(c->zeriCorretti[2], 60, 1);
        else
            EXPECT_EQ(c->zeriCorretti[2], -777);
    }
}

// A board that does not switch its inputs is only logged: the cells are zeroed all the
// same, with one attempt while the form's reading flag is clear and up to the limits of
// each step while it holds.
TEST_F(Taratura, AFailedSwitchStillZeroesTheCells)
{
    board1.config().gruppoA[1].zero = 40;
    banco.debug = true;
    bool lettura = false;
    banco.letturaPeso = [&lettura] { return lettura; };
    board1.setFault('C', BoardFault::outcome(1));
    c->zeriCorretti[1] = -777;
    EXPECT_TRUE(azzeramentoPesoRulli(*c, banco).ok);
    EXPECT_NEAR(c->zeriCorretti[1], 40, 1);
    // The brake cells are zeroed on the inputs the board kept.
    c->zeriCorretti[3] = -777;
    EXPECT_TRUE(azzeramentoFrenoRulli(*c, banco).ok);
    EXPECT_NE(c->zeriCorretti[3], -777);
    EXPECT_EQ(line.count('C', 1), 2);
    QString tracce = log("error.log");
    EXPECT_EQ(tracce.count("Tentativo commutazione canale PESO"), 1);
    EXPECT_EQ(tracce.count("Commutazione canale FRENO DESTRO ERRATA"), 1);
    EXPECT_FALSE(tracce.contains("Commutazione canale PESO eseguita"));
    EXPECT_TRUE(tracce.contains("Azzeramento celle FRENO ESEGUITO CON SUCCESSO"));

    // With the flag set a refusing board is asked up to eleven times before the cells are
    // zeroed all the same.
    lettura = true;
    c->zeriCorretti[3] = -777;
    EXPECT_TRUE(azzeramentoFrenoRulli(*c, banco).ok);
    EXPECT_NE(c->zeriCorretti[3], -777);
    EXPECT_EQ(line.count('C', 1), 2 + 11);
    EXPECT_EQ(log("error.log").count("Commutazione canale FRENO DESTRO ERRATA"), 1 + 11);
}

TEST_F(Taratura, TruckBrakeZeroingUsesTheSecondBoard)
{
    banco.autocarro = true;
    banco.tipoScheda = 1;
    board2.config().gruppoB[2].zero = 30;
    c->zeriCorretti[4] = -777;
    EXPECT_TRUE(azzeramentoFrenoRulli(*c, banco).ok);
    EXPECT_EQ(line.count('C', 2), 1);
    EXPECT_NEAR(c->zeriCorretti[4], 30, 1);
    EXPECT_EQ(banco.indirizzoCanale(4), "2");
    banco.tipoScheda = 0;
    EXPECT_EQ(banco.indirizzoCanale(4), "1");
}

TEST_F(Taratura, DetailZeroKeepsTheOldZeroOfASilentChannel)
{
    board1.config().gruppoA[1].zero = 40;
    std::array<int, 13> zeri{};
    zeri.fill(17);
    const qint64 t0 = clk.nowMs();
    zeroDettaglio(*c, "1", zeri);
    EXPECT_NEAR(zeri[1], 40, 1);
    EXPECT_GE(clk.nowMs() - t0, 8 * 10 * 50);   // channels 1..8 wait 50 ms after each reading
    board1.setFault('R', BoardFault::silence());
    zeri.fill(17);
    zeroDettaglio(*c, "1", zeri);
    EXPECT_EQ(zeri[1], 17);
    EXPECT_EQ(zeri[12], 17);
}

TEST_F(Taratura, DetailCellsAndTheirMillivolts)
{
    c->NUMEROBIT = 4096;
    line.scenario().set(pesoSX, 0);
    std::array<int, 13> zeri{};
    auto celle = leggiDettaglio(*c, "1", false, true, zeri);
    ASSERT_TRUE(celle[0].letta);
    EXPECT_NEAR(celle[0].millivolt, 2500, 2);
    EXPECT_FALSE(celle[0].fuoriScala);
    EXPECT_EQ(canaliDettaglio(true, false), (std::array<int, 6>{2, 4, 6, 8, 0, 11}));
    board1.setFault('R', BoardFault::silence());
    celle = leggiDettaglio(*c, "1", false, true, zeri);
    EXPECT_FALSE(celle[0].letta);
}

TEST_F(Taratura, DriftPotentiometer)
{
    line.scenario().set(potenziometro, 1960);
    const auto d = leggiDeriva(*c, "1", 2000, 0.05, 0.07);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->differenza, 40);
    EXPECT_DOUBLE_EQ(d->millimetri, 2.0);
    line.scenario().set(potenziometro, 2040);
    EXPECT_DOUBLE_EQ(leggiDeriva(*c, "1", 2000, 0.05, 0.07)->millimetri, -40 * 0.07);
    board1.setFault('P', BoardFault::silence());
    EXPECT_FALSE(leggiDeriva(*c, "1", 2000, 0.05, 0.07));
}

TEST_F(Taratura, ConverterResolutionFromTheVersion)
{
    struct Caso {
        const char* versione;
        const char* modello;
        int atteso;
        bool salvato;
    };
    const Caso casi[] = {{"TRU rev4 1.2", "K2358", 65536, true},
                         {"TRU rev4 1.2", "K2340 LD", 16384, true},
                         {"SCHEDA SIM 1.0", "K2358", 4096, false}};
    for (const Caso& k : casi) {
        c->NUMEROBIT = 4096;
        board1.config().versione = k.versione;
        int salvato = 0;
        EXPECT_EQ(versioneERisoluzione(*c, "1", k.modello, [&](int n) { salvato = n; }), k.versione);
        EXPECT_EQ(c->NUMEROBIT, k.atteso) << k.versione << k.modello;
        EXPECT_EQ(salvato, k.salvato ? k.atteso : 0);
    }
    // A "TRU rev5" board of a model with 65536 steps: stored also when the client had it;
    // of another model: 16384, stored, whatever its parameters gave.
    for (const auto& [modello, prima, atteso] :
         {std::tuple<const char*, int, int>{"K3358", 65536, 65536}, {"K2340 LD", 4096, 16384}}) {
        c->NUMEROBIT = prima;
        board1.config().versione = QStringLiteral("TRU rev5 1.0");
        int salvato = 0;
        versioneERisoluzione(*c, "1", modello, [&](int n) { salvato = n; });
        EXPECT_EQ(c->NUMEROBIT, atteso) << modello;
        EXPECT_EQ(salvato, atteso) << modello;
    }
    board1.setFault('V', BoardFault::silence());
    c->NUMEROBIT = 4096;
    EXPECT_EQ(versioneERisoluzione(*c, "1", "K2358", {}), "ERRORE");
    EXPECT_EQ(c->NUMEROBIT, 4096);
}

TEST_F(Taratura, ReadingLoopWaitsOnTheClockWithASilentBoard)
{
    board1.setFault('R', BoardFault::silence());
    c->canaliINDIRIZZO[1] = 1;
    c->canaliHARDWARE[1] = 1;
    TLETTOREPIATTAFORMA lettore(*c, 1);
    TCADENZA cadenza(30);
    int errori = 0;
    cicloLettura(cadenza, [&] { return errori < 3; }, [&] { errori += lettore.leggi().errore; });
    EXPECT_EQ(errori, 3);
    EXPECT_EQ(cadenza.cicli(), 3u);
}

TEST_F(BoardPty, RollerReadingLoopOnTheRealClock)
{
    celleEsempio(*c);
    celleEsempio(board);
    line.scenario().set(pesoSX, 250);
    TLETTORERULLI lettore(*c, "1", 1);
    ASSERT_TRUE(lettore.commuta());
    TCADENZA cadenza(20);
    std::optional<TLETTURARULLI> valore;
    QElapsedTimer t;
    t.start();
    cicloLettura(cadenza, [&] { return !valore && t.elapsed() < 5000; }, [&] {
        const TLETTURARULLI r = lettore.leggi();
        if (r.pronta)
            valore = r;
    });
    ASSERT_TRUE(valore);
    EXPECT_NEAR(valore->kg, 250, 2);
    EXPECT_EQ(cadenza.cicli(), 15u);
    EXPECT_GE(t.elapsed(), 14 * 20);   // paced, not spun
}
