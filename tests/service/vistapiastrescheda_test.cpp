// The live plate view on the controller boards, against the simulated boards under the
// manual clock: the six-plate bench's connection (each plate's own board asked and its
// caption coloured, a silent last board keeping the reading from starting) and the view
// closed while it reads, which releases the board line.

#include "service/formcalibrazionepiastre.h"
#include "service/servizitaratura.h"

#include "../instruments/boardfixtures.h"

#include "benchsim/pedalmeter.h"
#include "benchsim/piastrecanali.h"
#include "celleunitarie.h"
#include "engine/pstrnotify.h"
#include "instruments/connectped.h"
#include "stato/programma.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <cmath>
#include <functional>
#include <map>
#include <vector>
#include <optional>

namespace {

// Plates on the controller boards from address 3 on: the client with unit cells and no
// channel mapped until a plate is placed; the view's program state on line COM5.
class VistaPiastreScheda : public BoardClock {
protected:
    TPROGRAMMA p;
    TSERVIZITARATURA s;

    void SetUp() override
    {
        BoardClock::SetUp();
        testutil::celleUnitarie(*c);
        for (int ch = 1; ch <= 40; ++ch)
            c->canaliINDIRIZZO[ch] = c->canaliHARDWARE[ch] = -1;
        p.TIPOSCHEDA = 1;
        p.TIPOIMPIANTO = QStringLiteral("AUTO");
        p.BAUDRATE = 115200;
        p.EXE_DIR = logs;
        p.cypress = c.get();
        p.INDIRIZZOVUVIVED = QStringLiteral("3");
        s.CONFIGURAZIONE.NUMPORTA = 5;
    }

    benchsim::ControllerBoard& scheda(int indirizzo, const QString& versione)
    {
        benchsim::ControllerBoard& b = line.board(indirizzo) ? *line.board(indirizzo) : line.addBoard(indirizzo);
        b.config().versione = versione;
        b.config().replyDelayMs = 2;
        b.config().gruppoA.clear();
        return b;
    }
    // Plates primo .. primo + quante - 1 on the inputs of the board at `indirizzo`: the
    // weight of plate k on input 2(k - primo) + 1, its brake on the next.
    void piastre(int indirizzo, const QString& versione, int primo, int quante)
    {
        benchsim::ControllerBoard& b = scheda(indirizzo, versione);
        benchsim::configuraCanaliPiastre(b, 2 * primo - 1, 2 * quante, testutil::cellaUnitaria(), testutil::cellaUnitaria());
        for (int i = 1; i <= 2 * quante; ++i) {
            c->canaliINDIRIZZO[2 * primo - 2 + i] = indirizzo;
            c->canaliHARDWARE[2 * primo - 2 + i] = i;
        }
    }
};

QString colore(const QWidget* l)
{
    const QString foglio = l->styleSheet();
    if (foglio.contains(QLatin1String("green")))
        return QStringLiteral("g");
    if (foglio.contains(QLatin1String("red")))
        return QStringLiteral("r");
    if (foglio.contains(QLatin1String("rgb(0,64,128)")))
        return QStringLiteral("n");
    return QStringLiteral("?");
}

TEST_F(VistaPiastreScheda, SixPlatesAskEachBoardAndColourItsPlate)
{
    // Plate o on the board at 3 + o - 1 (one board a plate, "NP" in the first board's
    // version) or, on the three-board bench, the same wiring asked at the first board and
    // the centre and right boards (5 and 7) only.
    const struct {
        const char* nome;
        const char* versione;
        int silente;           // the board that does not answer (0: none)
        const char* colori;    // plates 1..6: n navy, g green (answered), r red
        bool legge;            // the reading loop runs
        const char* chieste;   // addresses 3..8: 1 asked for its version, 0 not
    } casi[] = {
        {"one board a plate", "VK rev5 NP 3.1", 0, "nggggg", true, "111111"},
        {"one board a plate, plate 4's silent", "VK rev5 NP 3.1", 6, "nggrgg", true, "111111"},
        {"one board a plate, the last silent", "VK rev5 NP 3.1", 8, "nggggr", false, "111111"},
        {"three boards", "VK rev5 3.1", 0, "nnnnnn", true, "101010"},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        line.clearRequests();
        for (int o = 1; o <= 6; ++o) {
            piastre(2 + o, QString::fromLatin1(caso.versione), o, 1);
            line.board(2 + o)->clearFaults();
        }
        if (caso.silente)
            line.board(caso.silente)->setFault(0, benchsim::BoardFault::silence());
        p.NUMPIASTRETOT = 6;
        p.INDIRIZZOPIASTRECX = QStringLiteral("5");
        p.INDIRIZZOPIASTREDX = QStringLiteral("7");
        p.FLAGDEBUG = true;
        QFile::remove(logs + "/error.log");
        TFORMCALIBRAZIONEPIASTRE form(p, s);
        int richiesteVersione = 0;
        // Long enough for the zeroing and a few turns of reading past a silent board.
        const quint64 fine = clk.scheduleIn(600000, [&] {
            richiesteVersione = line.count('V');
            form.AVVIACALIBRAZIONE = false;
        });
        const qint64 t0 = clk.nowMs();
        form.FormActivate();
        clk.cancel(fine);
        QString colori, chieste;
        for (std::size_t o = 1; o <= 6; ++o)
            colori += colore(form.didascaliePiastre6[o]);
        for (int a = 3; a <= 8; ++a)
            chieste += line.count('V', a) > 0 ? QLatin1Char('1') : QLatin1Char('0');
        EXPECT_EQ(colori.toStdString(), caso.colori);
        EXPECT_EQ(chieste.toStdString(), caso.chieste);
        EXPECT_EQ(form.RISP, 3);   // the first board answered
        // With the debug option the centre and right boards of a three-board bench are
        // traced by their role.
        const QString tracce = log("error.log");
        const bool treSchede = QLatin1String(caso.chieste) == QLatin1String("101010");
        EXPECT_EQ(tracce.contains("Scheda centrale (4) [CENTRALE]VK rev5 3.1"), treSchede);
        EXPECT_EQ(tracce.contains("Scheda centrale (8) [DESTRA]VK rev5 3.1"), treSchede);
        if (caso.legge) {
            EXPECT_GT(form.giri(), 0u);
            // Asked once, at the connection: the reading asks no version again.
            EXPECT_EQ(richiesteVersione, line.count('V'));
        } else {
            // The last reply was an error: neither zeroing nor reading, the client stopped.
            EXPECT_EQ(form.giri(), 0u);
            EXPECT_TRUE(c->stopFlag);
            ASSERT_FALSE(line.requests().isEmpty());
            EXPECT_EQ(line.requests().back().letter, 'V');
            EXPECT_EQ(line.requests().back().address, 8);
            EXPECT_LT(clk.nowMs() - t0, 600000);   // ended by itself
        }
        form.reject();
    }
}

// The values each page shows, read from the simulated boards once the connection's zeroing
// is done: a six-plate bench on three boards and a four-plate bench on one, with the debug
// option (the raw values shown). Each channel goes to the label of its plate by the
// controls' names, rounded to 5 N (below 150 N 0 on six plates); the axle totals add the
// shown weights of that axle's plates; the pedal values are the keypad's.
TEST_F(VistaPiastreScheda, EachPageShowsItsChannelsInTheirPlatesRows)
{
    const struct {
        int piastre;
        // The object name of the label of channel c (1..12) on the page.
        std::vector<const char*> nomi;
        const char *anteriore, *posteriore, *totale;
        std::vector<int> asseAnteriore, assePosteriore;
        const char* pedale1;
    } casi[] = {
        {6,
         {"PANT_SX_VA6", "FANT_SX_VA6", "PANT_DX_VA6", "FANT_DX_VA6", "PPOS_SX_VA6", "FPOS_SX_VA6", "PPOS_DX_VA6", "FPOS_DX_VA6",
          "PANT_CN_VA6", "FANT_CN_VA6", "PPOS_CN_VA6", "FPOS_CN_VA6"},
         "PESOANTN6", "PESOPOSN6", "PESOTOTALEN6", {1, 3, 9}, {5, 7, 11}, "PEDVAL16"},
        {4,
         {"PANT_SX_VA", "FANT_SX_VA", "PANT_DX_VA", "FANT_DX_VA", "PPOS_SX_VA", "FPOS_SX_VA", "PPOS_DX_VA", "FPOS_DX_VA"},
         "PESOANTN", "PESOPOSN", "PESOTOTALEN", {1, 3}, {5, 7}, "PEDVAL1"},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.piastre);
        line.clearRequests();
        for (int o = 1; o <= caso.piastre; ++o)
            piastre(2 + o, QStringLiteral("VK rev5 3.1"), o, 1);
        for (int ch = 1; ch <= 12; ++ch)
            line.scenario().set(benchsim::quantity::canalePiastra(ch), 0);
        p.NUMPIASTRETOT = caso.piastre;
        p.INDIRIZZOPIASTRECX = QStringLiteral("5");
        p.INDIRIZZOPIASTREDX = QStringLiteral("7");
        p.FLAGDEBUG = true;
        s.CONFIGURAZIONE.TIPOPEDOMETRO = 2;
        p.distaloFlag = true;
        p.VALPED1 = 37;
        p.VALPED2 = 41;
        TFORMCALIBRAZIONEPIASTRE form(p, s);
        const int canali = 2 * caso.piastre;
        // Weights of 100 kg a plate and more, brakes of 10 kg a plate and more (plate 1's
        // brake under the six plates' threshold), once the zeroing has taken the empty plates.
        clk.scheduleIn(20000, [&] {
            for (int ch = 1; ch <= canali; ++ch)
                line.scenario().set(benchsim::quantity::canalePiastra(ch), ch % 2 ? 100.0 * (ch + 1) / 2 : 7.5 * ch);
        });
        clk.scheduleIn(40000, [&] { form.AVVIACALIBRAZIONE = false; });
        form.FormActivate();
        ASSERT_GT(form.giri(), 0u);
        EXPECT_EQ(form.pagine->currentWidget(), caso.piastre == 6 ? form.PANELCALIBRAZIONE6PIASTRE : form.PANELCALIBRAZIONE);
        const auto testo = [&form](const QString& nome) {
            const auto* l = form.findChild<QLabel*>(nome);
            return l ? l->text() : QStringLiteral("no such label");
        };
        std::map<int, int> mostrato;
        for (int ch = 1; ch <= canali; ++ch) {
            SCOPED_TRACE(ch);
            const double kg = ch % 2 ? 100.0 * (ch + 1) / 2 : 7.5 * ch;
            // Newton, to the nearest 5 N.
            int atteso = static_cast<int>(std::lround(kg * 9.81 / 5)) * 5;
            if (caso.piastre > 4 && atteso < 150)
                atteso = 0;
            const QString nome = QString::fromLatin1(caso.nomi[static_cast<std::size_t>(ch - 1)]);
            mostrato[ch] = testo(nome).toInt();
            EXPECT_NEAR(mostrato[ch], atteso, 5);
            EXPECT_EQ(mostrato[ch] % 5, 0);
            // The raw value beside it.
            EXPECT_FALSE(testo(QString(nome).replace(QLatin1String("_VA"), QLatin1String("_PPM"))).isEmpty());
        }
        const auto somma = [&](const std::vector<int>& ch) {
            int n = 0;
            for (int c : ch)
                n += mostrato[c];
            return n;
        };
        EXPECT_EQ(testo(QString::fromLatin1(caso.anteriore)).toInt(), somma(caso.asseAnteriore));
        EXPECT_EQ(testo(QString::fromLatin1(caso.posteriore)).toInt(), somma(caso.assePosteriore));
        EXPECT_EQ(testo(QString::fromLatin1(caso.totale)).toInt(), somma(caso.asseAnteriore) + somma(caso.assePosteriore));
        EXPECT_EQ(testo(QString::fromLatin1(caso.pedale1)), "37");
        form.reject();
    }
}

// A ten-plate bench, a board a plate from address 3 on and the pedal-force board at 35.
// F2 brings the periodic-verification panel up and, pressed again, the ten-plate page
// back. With neither plate electronics nor pedal meter (RISP 0) the reading still runs
// while the last board asked answered: the pedal-force board is read.
TEST_F(VistaPiastreScheda, TenPlatesF2AndAReadingWithoutPlates)
{
    for (int k = 1; k <= 10; ++k)
        piastre(2 + k, QStringLiteral("VK rev5 3.1"), k, 1);
    benchsim::ControllerBoard& pedale = scheda(35, QStringLiteral("PED 1.0"));
    benchsim::configuraCanaliPiastre(pedale, 1, 10, testutil::cellaUnitaria(), testutil::cellaUnitaria());
    line.scenario().set(benchsim::quantity::canalePiastra(9), 30);
    p.NUMPIASTRETOT = 10;
    for (const bool schedePiastre : {true, false}) {
        SCOPED_TRACE(schedePiastre);
        for (int k = 1; k <= 10; ++k) {
            line.board(2 + k)->clearFaults();
            if (!schedePiastre)
                line.board(2 + k)->setFault(0, benchsim::BoardFault::silence());
        }
        s.CONFIGURAZIONE.TIPOPEDOMETRO = schedePiastre ? 0 : 2;   // 2: the keypad's meter, not there
        p.distaloFlag = false;
        TFORMCALIBRAZIONEPIASTRE form(p, s);
        QStringList pagine;
        const auto premi = [&form](int tasto) {
            QKeyEvent k(QEvent::KeyPress, tasto, Qt::NoModifier);
            QCoreApplication::sendEvent(&form, &k);
        };
        const qint64 t0 = clk.nowMs();
        clk.schedule(t0 + 60000, [&] {
            pagine << form.pagine->currentWidget()->objectName();
            premi(Qt::Key_F2);
            pagine << (form.pagine->currentWidget() == form.PANELVERIFICAPERIODICA ? QStringLiteral("verifica") : QStringLiteral("?"));
            premi(Qt::Key_F2);
            pagine << form.pagine->currentWidget()->objectName();
            form.AVVIACALIBRAZIONE = false;
        });
        form.FormActivate();
        EXPECT_EQ(form.RISP, schedePiastre ? 3 : 0);
        EXPECT_GT(form.giri(), 0u);
        EXPECT_EQ(pagine, (QStringList{"panelcalibrazione10piastre", "verifica", "panelcalibrazione10piastre"}));
        EXPECT_FALSE(form.EDSFORZOCOMANDO->text().isEmpty());
        EXPECT_EQ(form.EDVALOREPESOTOT->text().isEmpty(), !schedePiastre);
        form.reject();
    }
}

// F1 on a ten-plate bench pressed while a cell reading waits for its board's reply: the
// twenty channels are zeroed once that reply is in, each at its first try, and the
// connection step follows.
TEST_F(VistaPiastreScheda, TenPlatesF1WhileARequestWaitsZeroesEveryChannel)
{
    for (int k = 1; k <= 10; ++k)
        piastre(2 + k, QStringLiteral("VK rev5 3.1"), k, 1);
    scheda(35, QStringLiteral("PED 1.0"));
    for (int k = 1; k <= 10; ++k)
        line.board(2 + k)->config().replyDelayMs = 30;
    p.NUMPIASTRETOT = 10;
    p.FLAGDEBUG = true;
    TFORMCALIBRAZIONEPIASTRE form(p, s);
    qint64 premuto = -1;
    std::function<void()> guarda = [&] {
        if (form.giri() < 3 || !c->richiestaInCorso()) {
            clk.scheduleIn(1, guarda);
            return;
        }
        premuto = clk.nowMs();
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &f1);
        clk.scheduleIn(20000, [&] { form.AVVIACALIBRAZIONE = false; });
    };
    clk.scheduleIn(1, guarda);
    form.FormActivate();
    ASSERT_GE(premuto, 0);
    const QString errori = QString::fromLatin1(testutil::readFile(logs + "/error.log"));
    EXPECT_FALSE(errori.contains(QLatin1String("Errore azzeramento canale"))) << errori.toStdString();
    for (int sw = 1; sw <= 20; ++sw)
        EXPECT_TRUE(errori.contains(QStringLiteral("Azzeramento canale %1 eseguito dopo 1 tentativi").arg(sw % 2 ? 1 : 2)))
            << sw;
    EXPECT_EQ(errori.count(QLatin1String("eseguito dopo 1 tentativi")), 20);
    // The boards are asked for their versions again after the zeroing.
    int versioni = 0;
    for (const benchsim::ReceivedRequest& r : line.requests())
        if (r.atMs >= premuto && r.letter == 'V')
            ++versioni;
    EXPECT_EQ(versioni, 11);
    form.reject();
}

// A four-plate bench: the periodic-verification panel brought up with F2 stays up over the
// sensors' zeroing (F1, the connection step again), and its labels keep following the
// plates: a wheel put on the front left plate after the zeroing shows in its weight.
TEST_F(VistaPiastreScheda, VerificationPanelStaysUpOverTheZeroing)
{
    piastre(3, QStringLiteral("VK rev5 3.1"), 1, 4);
    for (int ch = 1; ch <= 8; ++ch)
        line.scenario().set(benchsim::quantity::canalePiastra(ch), 0);
    p.NUMPIASTRETOT = 4;
    TFORMCALIBRAZIONEPIASTRE form(p, s);
    const auto premi = [&form](int tasto) {
        QKeyEvent k(QEvent::KeyPress, tasto, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &k);
    };
    QStringList pagine;
    const auto pagina = [&] { pagine << form.pagine->currentWidget()->objectName(); };
    std::size_t giriPrimaDiF1 = 0;
    clk.scheduleIn(10000, [&] {
        premi(Qt::Key_F2);
        pagina();
        giriPrimaDiF1 = form.giri();
        premi(Qt::Key_F1);
    });
    clk.scheduleIn(30000, [&] { line.scenario().set(benchsim::quantity::canalePiastra(1), 200); });
    clk.scheduleIn(50000, [&] {
        pagina();
        form.AVVIACALIBRAZIONE = false;
    });
    form.FormActivate();
    EXPECT_GT(form.giri(), giriPrimaDiF1);
    EXPECT_EQ(pagine, (QStringList{"PANELVERIFICAPERIODICA", "PANELVERIFICAPERIODICA"}));
    const auto* peso = form.findChild<QLabel*>(QStringLiteral("PESO_ANTSX_VP"));
    ASSERT_NE(peso, nullptr);
    EXPECT_NEAR(peso->text().toInt(), 200 * 9.81, 5);
    form.reject();
}

// A ten-plate bench with a wheel of 100 kg times its plate number on each plate: the first
// plate ("P5 SX") shown at the start, a selector's plate once it is pressed, its caption over
// its values; after F1 (the channels zeroed, the connection step again) the first plate
// again, under its own caption.
TEST_F(VistaPiastreScheda, TenPlatesShowTheChosenPlateUnderItsCaption)
{
    for (int k = 1; k <= 10; ++k) {
        piastre(2 + k, QStringLiteral("VK rev5 3.1"), k, 1);
        line.scenario().set(benchsim::quantity::canalePiastra(2 * k - 1), 100.0 * k);
    }
    scheda(35, QStringLiteral("PED 1.0"));
    p.NUMPIASTRETOT = 10;
    TFORMCALIBRAZIONEPIASTRE form(p, s);
    QStringList didascalie;
    std::vector<int> pesi;
    const auto guarda = [&] {
        didascalie << form.LbStaticText35->text();
        pesi.push_back(form.EDVALOREPESOTOT->text().toInt());
    };
    clk.scheduleIn(10000, [&] {
        guarda();
        form.P[4]->click();   // "P4 DX"
    });
    clk.scheduleIn(20000, [&] {
        guarda();
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &f1);
    });
    clk.scheduleIn(60000, [&] {
        guarda();
        form.AVVIACALIBRAZIONE = false;
    });
    form.FormActivate();
    EXPECT_EQ(didascalie, (QStringList{"P5 SX", "P4 DX", "P5 SX"}));
    ASSERT_EQ(pesi.size(), 3u);
    EXPECT_NEAR(pesi[0], 100, 1);
    EXPECT_NEAR(pesi[1], 400, 1);
    EXPECT_EQ(form.VUVIVEDDAVISUALIZZARE, 1);
    // The kilograms in newtons beside them.
    EXPECT_NEAR(form.EDVALOREPESOTOTN->text().toInt(), pesi[2] * 9.81, 1);
    form.reject();
}

// On a ten-plate bench the selectors and the pedal force are navy while the boards are
// asked for their versions; each then turns green, or red when its board does not answer.
TEST_F(VistaPiastreScheda, TenPlatesSelectorsNavyUntilTheirBoardAnswers)
{
    for (int k = 1; k <= 10; ++k)
        piastre(2 + k, QStringLiteral("VK rev5 3.1"), k, 1);
    scheda(35, QStringLiteral("PED 1.0"));
    line.board(3)->setFault(0, benchsim::BoardFault::silence());
    p.NUMPIASTRETOT = 10;
    TFORMCALIBRAZIONEPIASTRE form(p, s);
    QString durante;
    // Plate 1's board is asked first and keeps the view waiting for its reply.
    clk.scheduleIn(200, [&] {
        for (std::size_t k = 1; k <= 10; ++k)
            durante += colore(form.P[k]);
        durante += colore(form.LbStaticText37);
    });
    clk.scheduleIn(60000, [&] { form.AVVIACALIBRAZIONE = false; });
    form.FormActivate();
    EXPECT_EQ(durante, "nnnnnnnnnnn");
    QString dopo;
    for (std::size_t k = 1; k <= 10; ++k)
        dopo += colore(form.P[k]);
    dopo += colore(form.LbStaticText37);
    EXPECT_EQ(dopo, "rggggggggg" "g");
    form.reject();
}

// A four-plate bench whose pedal meter (the keypad program's) is not there: its captions
// stay navy while the plates are zeroed at the connection, and turn red once the connection
// step has its outcome.
TEST_F(VistaPiastreScheda, CaptionsTakeTheOutcomeOnceTheStartZeroingIsDone)
{
    piastre(3, QStringLiteral("VK rev5 3.1"), 1, 4);
    p.NUMPIASTRETOT = 4;
    s.CONFIGURAZIONE.TIPOPEDOMETRO = 2;
    p.distaloFlag = false;
    TFORMCALIBRAZIONEPIASTRE form(p, s);
    QString duranteAzzeramento;
    std::function<void()> guarda = [&] {
        if (line.count('R') == 0) {
            clk.scheduleIn(1, guarda);
            return;
        }
        duranteAzzeramento = colore(form.PEDLAB1) + colore(form.didascaliePiastre[1]);
        clk.scheduleIn(2000, [&] { form.AVVIACALIBRAZIONE = false; });
    };
    clk.scheduleIn(1, guarda);
    form.FormActivate();
    EXPECT_EQ(form.RISP, 1);
    EXPECT_EQ(duranteAzzeramento, "nn");
    EXPECT_EQ(colore(form.PEDLAB1) + colore(form.didascaliePiastre[1]), "rn");
    form.reject();
}

// The pedal meter's line by the configured kind of pedal-force device, as every form opens
// it: the serial meters (1, 3) are connected on their port and read into the pedal values,
// on the six-plate page too; without a device (0), and with the keypad program (2), no port
// is opened. Closing the view releases the line.
TEST_F(VistaPiastreScheda, PedalMeterLineByTheConfiguredKind)
{
    benchsim::PedalMeter meter;
    benchsim::InProcessLine lineaPedali{QStringLiteral("COM6"), meter};
    meter.setPedals(350, 420);
    meter.startReadings(50);
    TconnectPed ped;
    ped.logFolder = logs;
    p.ConnectPed = &ped;
    s.CONFIGURAZIONE.NUMPORTAPED = 6;
    piastre(3, QStringLiteral("VK rev5 3.1"), 1, 4);
    p.NUMPIASTRETOT = 4;
    const struct {
        int tipo;
        bool aperta;
        const char* pedale1;
        int piastre;
    } casi[] = {{0, false, "0", 4}, {1, true, "350", 4}, {3, true, "350", 4}, {2, false, "0", 4}, {1, true, "350", 6}};
    // The board's version reply takes a while: the pedal meter's line is looked at while the
    // request waits for it.
    line.board(3)->setFault('V', benchsim::BoardFault::delay(100));
    for (const auto& k : casi) {
        SCOPED_TRACE(k.tipo);
        SCOPED_TRACE(k.piastre);
        if (k.piastre == 6) {
            // Three boards: plate o on the board at 3 + o - 1, the centre and right at 5, 7.
            for (int o = 1; o <= 6; ++o)
                piastre(2 + o, QStringLiteral("VK rev5 3.1"), o, 1);
            p.INDIRIZZOPIASTRECX = QStringLiteral("5");
            p.INDIRIZZOPIASTREDX = QStringLiteral("7");
        }
        p.NUMPIASTRETOT = k.piastre;
        s.CONFIGURAZIONE.TIPOPEDOMETRO = k.tipo;
        ped.ped1 = ped.ped2 = 0;
        line.clearRequests();
        bool apertaLeggendo = false;
        std::optional<bool> apertaAllaVersione;
        {
            TFORMCALIBRAZIONEPIASTRE form(p, s);
            std::function<void()> guarda = [&] {
                if (line.count('V') > 0)
                    apertaAllaVersione = ped.FCommPortDriverPed->isOpen();
                else
                    clk.scheduleIn(1, guarda);
            };
            clk.scheduleIn(0, guarda);
            clk.scheduleIn(2000, [&] {
                apertaLeggendo = ped.FCommPortDriverPed->isOpen();
                form.AVVIACALIBRAZIONE = false;
            });
            form.FormActivate();
            EXPECT_EQ((k.piastre == 6 ? form.PEDVAL16 : form.PEDVAL1)->text(), k.pedale1);
            form.reject();
        }
        // Its line is opened once the plate electronics have answered.
        EXPECT_EQ(apertaAllaVersione, std::optional<bool>(false));
        EXPECT_EQ(apertaLeggendo, k.aperta);
        EXPECT_FALSE(ped.FCommPortDriverPed->isOpen());
    }
    p.ConnectPed = nullptr;
}

TEST_F(VistaPiastreScheda, ClosingTheViewWhileItReadsReleasesTheBoardLine)
{
    // A four-plate bench on the board at 3, opened modally as the service menu opens it,
    // closed by each of its ways out while the reading loop runs.
    const struct {
        const char* come;
        std::function<void(TFORMCALIBRAZIONEPIASTRE&)> chiudi;
    } casi[] = {
        {"F4", [](TFORMCALIBRAZIONEPIASTRE& f) {
             QKeyEvent k(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
             QCoreApplication::sendEvent(&f, &k);
         }},
        {"Esc", [](TFORMCALIBRAZIONEPIASTRE& f) {
             QKeyEvent k(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(&f, &k);
         }},
        {"the plate library's zeroing error", [](TFORMCALIBRAZIONEPIASTRE& f) {
             PstrNotifyEvent n(PSTRMSG_ERRORE_AZZERAMENTO, nullptr, nullptr);
             QCoreApplication::sendEvent(&f, &n);
         }},
    };
    piastre(3, QStringLiteral("VK rev5 3.1"), 1, 4);
    p.NUMPIASTRETOT = 4;
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.come);
        TFORMCALIBRAZIONEPIASTRE form(p, s);
        bool apertaLeggendo = false;
        quint64 giriAllaChiusura = 0;
        qint64 chiusura = -1;
        const quint64 passo = clk.scheduleIn(1500, [&] {
            apertaLeggendo = c->FCommPortDriver->isOpen();
            giriAllaChiusura = form.giri();
            chiusura = clk.nowMs();
            caso.chiudi(form);
        });
        // A view that did not close fails the case instead of hanging.
        bool limite = false;
        QTimer::singleShot(60000, &form, [&] {
            limite = true;
            form.AVVIACALIBRAZIONE = false;
            form.reject();
        });
        EXPECT_EQ(form.exec(), QDialog::Rejected);
        clk.cancel(passo);
        EXPECT_FALSE(limite);
        EXPECT_TRUE(apertaLeggendo);
        EXPECT_GT(giriAllaChiusura, 0u);
        EXPECT_FALSE(form.AVVIACALIBRAZIONE);
        EXPECT_FALSE(c->FCommPortDriver->isOpen());
        // Nothing reached the boards after the view was closed.
        ASSERT_GE(chiusura, 0);
        ASSERT_FALSE(line.requests().isEmpty());
        EXPECT_LE(line.requests().back().atMs, chiusura);
    }
}

} // namespace
