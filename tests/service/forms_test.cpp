// The calibration form and the live plate view driven against the simulated boards under
// the manual clock: the plate survey's marks, the converter resolution stored at
// activation, the live view's failing plate and totals, and a plate line that does not open.

#include "service/formcalibrazionepiastre.h"
#include "service/formtaratura.h"
#include "service/servizitaratura.h"
#include "service/tabellataratura.h"

#include "../instruments/boardfixtures.h"
#include "../instruments/platefixtures.h"
#include "casinumerobit.h"

#include "platform/dialogs.h"
#include "engine/pstrnotify.h"
#include "instruments/connectpiastre.h"
#include "stato/programma.h"
#include "store/database.h"
#include "store/dm.h"
#include "rigaconfigurazione.h"
#include "tasto.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <array>
#include <functional>
#include <memory>
#include <ostream>

namespace {

class ServiziProva : public TSERVIZITARATURA {
public:
    QStringList scritture;
    void writeEntryValue(const QString& s, const QString& e, const QString& v) override { scritture << s + "/" + e + "=" + v; }
};

// The services with a real calibration table.
class ConTabella : public ServiziProva {
public:
    TDBTable* t = nullptr;
    TDBTable* tabellaTaratura() override { return t; }
};

// A car roller bench whose weight channel is read through the controller-board client.
TPROGRAMMA programmaRulli(TconnectScheda& c, const QString& logs)
{
    TPROGRAMMA p;
    p.BAUDRATE = 115200;
    p.TIPOPFR = 1;
    p.TIPOSCHEDA = 1;
    p.TIPOIMPIANTO = QStringLiteral("AUTO");
    p.INDIRIZZOBANCO1 = QStringLiteral("1");
    p.EXE_DIR = logs;
    p.cypress = &c;
    c.canalePesoTOT = QStringLiteral("1");
    return p;
}

// The K2358 roller bench's services with a fresh calibration table in folder `nome`, the
// model and the board's line as its configuration row holds them.
struct TabellaRulli {
    TDM dm;
    ConTabella s;
    explicit TabellaRulli(const QString& nome)
    {
        dm.setDatabaseFolder(testutil::freshDir(nome));
        EXPECT_TRUE(AGGIORNA_STRUTTURA_DATABASE(dm));
        s.t = &dm.TARATURA;
        riga({{"TIPOPFR", "K2358"}, {"NUMPORTA", 5}});
    }
    // More columns stored in the row, the services' configuration read from it again.
    void riga(const QList<QPair<QString, QVariant>>& colonne) { s.CONFIGURAZIONE = configurazioneDallaRiga(dm, colonne); }
};

// A four-plate bench whose plates are read through the plate-board client.
TPROGRAMMA vistaSchedePiastre(TConnectPIASTRE& c, const QString& logs)
{
    TPROGRAMMA p;
    p.TIPOSCHEDA = 0;
    p.NUMPIASTRETOT = 4;
    p.EXE_DIR = logs;
    p.ConnectPiatsre = &c;
    return p;
}

// A real engine of the plate library on the client, with the library's stop and delete.
bool apriMotore(TConnectPIASTRE& c)
{
    EsportazioniVuvived e;
    e.stop = _Stop_PstrFreniKvr;
    e.elimina = _Delete_PstrFreniKvr;
    c.vuvived = StatoVuvived(e);
    return _Allocate_PstrFreniKvr(&c.vuvived.handleVuvived) != nullptr;
}

// Runs `azione` once, at the first moment that `pronto` holds while the last request the
// plate boards received is a `comando` (to `indirizzo`; 0: any) still waiting for its reply
// (the boards' replies made slow enough for that).
void mentreAttende(platform::ManualClock& clk, const benchsim::PlateBoards& boards, const QByteArray& comando, int indirizzo,
                   std::function<bool()> pronto, std::function<void()> azione)
{
    // The look-out is owned by the clock's next call of it alone.
    auto guarda = std::make_shared<std::function<void()>>();
    const std::weak_ptr<std::function<void()>> se = guarda;
    *guarda = [&clk, &boards, comando, indirizzo, pronto = std::move(pronto), azione = std::move(azione), se] {
        const auto& r = boards.requests();
        const bool attende = !r.isEmpty() && r.last().comando == comando && (indirizzo == 0 || r.last().address == indirizzo)
                             && clk.nowMs() <= r.last().atMs + 10;
        if (attende && pronto())
            azione();
        else if (const auto g = se.lock())
            clk.scheduleIn(1, [g] { (*g)(); });
    };
    clk.scheduleIn(1, [guarda] { (*guarda)(); });
}

// Runs `azione` once, at the first millisecond of the clock at which `quando` holds.
void appena(platform::ManualClock& clk, std::function<bool()> quando, std::function<void()> azione)
{
    auto guarda = std::make_shared<std::function<void()>>();
    const std::weak_ptr<std::function<void()>> se = guarda;
    *guarda = [&clk, quando = std::move(quando), azione = std::move(azione), se] {
        if (quando())
            azione();
        else if (const auto g = se.lock())
            clk.scheduleIn(1, [g] { (*g)(); });
    };
    clk.scheduleIn(1, [guarda] { (*guarda)(); });
}

// The board's weight inputs 1 and 2 at rest on 900, its brake inputs on 200: a zero taken
// on the other kind's inputs shows.
void zeriDistinti(benchsim::ControllerBoard& b)
{
    for (const int i : {1, 2}) {
        b.config().gruppoA[i].zero = 900;
        b.config().gruppoB[i].zero = 200;
    }
}

// The calibration form of a car bench whose plate boards are on the configuration's first
// line (COM7): activated, its plate-board panel open.
struct PannelloSchedePiastre {
    TPROGRAMMA p;
    ServiziProva s;
    std::unique_ptr<TFORMTARATURAPIASTRE> form;
    PannelloSchedePiastre(TConnectPIASTRE& c, const QString& logs) : p(vistaSchedePiastre(c, logs))
    {
        p.TIPOIMPIANTO = QStringLiteral("AUTO");
        s.CONFIGURAZIONE = configurazioneDallaRiga({{"NUMPORTA", 1}, {"PORTA", "COM7"}});
        form = std::make_unique<TFORMTARATURAPIASTRE>(p, s);
        form->FormActivate();
        form->BTNTARAVUVIVED->click();
    }
};

} // namespace

// A roller-bench form test over a table of cases, each shown by its `nome`.
template <typename Caso>
class CasiAlBancoRulli : public RollerBench, public ::testing::WithParamInterface<Caso> {};

template <typename Caso>
    requires requires(const Caso& c, std::ostream& os) { os << c.nome; }
void PrintTo(const Caso& c, std::ostream* os)
{
    *os << c.nome;
}

TEST_F(PlateClock, LiveViewShowsAFailingPlateAndKeepsItsWeightInTheTotals)
{
    TPROGRAMMA p;
    p.TIPOSCHEDA = 0;
    p.NUMPIASTRETOT = 4;
    p.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
    p.EXE_DIR = logs;
    p.ConnectPiatsre = c.get();
    ServiziProva s;
    // The plate boards' line as the configuration row names it.
    s.CONFIGURAZIONE = configurazioneDallaRiga({{"NUMPORTA", 7}});
    boards.setValues(1, 6000, 10);
    boards.setValues(2, 4000, 20);
    TFORMCALIBRAZIONEPIASTRE form(p, s);
    clk.schedule(300, [&] { boards.setFault(1, {benchsim::GuastoPiastra::Tipo::Silenzio}); });
    clk.schedule(1500, [&] { form.AVVIACALIBRAZIONE = false; });
    form.FormActivate();
    EXPECT_GT(form.giri(), 3u);
    EXPECT_EQ(form.valore[1]->text(), "-10000");
    EXPECT_EQ(form.valore[2]->text(), "-10000");
    EXPECT_EQ(form.valore[3]->text(), "4000");
    EXPECT_EQ(form.valoreVerifica[3]->text(), "4000");
    EXPECT_EQ(form.valoreVerifica[1]->text(), "-10000");
    EXPECT_TRUE(form.PANELVERIFICAPERIODICA->isHidden());
    form.VERIFICAPERIODICABTN->click();
    EXPECT_FALSE(form.PANELVERIFICAPERIODICA->isHidden());
    EXPECT_EQ(form.PESOANTN->text(), "10000");
    EXPECT_EQ(form.PESOANTKG->text(), "10190");   // Round(10000 / 9.81) x 10, daN
    EXPECT_EQ(form.LbStaticText32->text(), "daN");
    // Both instruments there: the plates' and the pedal meters' captions navy.
    for (QLabel* l : {form.didascaliePiastre[1], form.didascaliePiastre[4], form.didascalieFreni[1], form.didascalieFreni[4],
                      form.PEDLAB1, form.PEDLAB2})
        EXPECT_TRUE(l->styleSheet().contains("rgb(0,64,128)")) << l->objectName().toStdString();
}

// No version is asked of the older plate boards: a plate line that does not open leaves
// both instruments counted as there and the reading going, each plate without a reply.
TEST(VistaPiastre, APlateLineThatDoesNotOpenShowsEveryPlateWithoutAReply)
{
    platform::ManualClock clk;
    platform::ScopedClock useClock{clk};
    TConnectPIASTRE c;
    TPROGRAMMA p;
    p.TIPOSCHEDA = 0;
    p.NUMPIASTRETOT = 4;
    p.EXE_DIR = testutil::freshDir(QStringLiteral("vistachiusa"));
    c.logFolder = p.EXE_DIR;
    p.ConnectPiatsre = &c;
    ServiziProva s;
    s.CONFIGURAZIONE.NUMPORTA = 250;   // no such line
    TFORMCALIBRAZIONEPIASTRE form(p, s);
    // While it reads nothing is sent; F1 tries the plates' zeroing all the same.
    bool inviatoPrima = true;
    clk.schedule(clk.nowMs() + 4000, [&] {
        inviatoPrima = testutil::readFile(p.EXE_DIR + "/COMPIASTRE.log").contains("INVIO");
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &f1);
    });
    clk.schedule(clk.nowMs() + 8000, [&] { form.OKBTN->click(); });
    form.FormActivate();
    EXPECT_EQ(form.RISP, 3);
    EXPECT_GT(form.giri(), 3u);
    for (std::size_t ch = 1; ch <= 8; ++ch)
        EXPECT_EQ(form.valore[ch]->text(), "-10000") << ch;
    // Both instruments counted as there: their captions navy.
    for (QLabel* l : {form.didascaliePiastre[1], form.PEDLAB1})
        EXPECT_TRUE(l->styleSheet().contains("rgb(0,64,128)")) << l->objectName().toStdString();
    // No plate answered: the totals were never given.
    for (QLabel* l : {form.PESOANTKG, form.PESOANTN, form.PESOPOSKG, form.PESOPOSN, form.PESOTOTALEKG, form.PESOTOTALEN})
        EXPECT_EQ(l->text(), QString()) << l->objectName().toStdString();
    // Nothing of its own in the program log; the reading sends nothing on a line that is
    // not open, the zeroing does and finds it closed.
    EXPECT_FALSE(QFile::exists(p.EXE_DIR + "/error.log"));
    EXPECT_FALSE(inviatoPrima);
    EXPECT_TRUE(testutil::readFile(p.EXE_DIR + "/COMPIASTRE.log").contains("ERRORE INVIO PORTA COM"));
}

// A kind of board that is neither the older plate boards nor the controller board connects
// nothing: no line is opened, nothing is read, and the captions say that neither the plate
// electronics nor the pedal meter is there.
TEST(VistaPiastre, AnotherKindOfBoardConnectsNothingAndMarksBothInstrumentsMissing)
{
    platform::ManualClock clk;
    platform::ScopedClock useClock{clk};
    TConnectPIASTRE piastre;
    TconnectScheda scheda;
    TPROGRAMMA p;
    p.TIPOSCHEDA = 2;
    p.NUMPIASTRETOT = 4;
    p.EXE_DIR = testutil::freshDir(QStringLiteral("vistaaltrascheda"));
    p.ConnectPiatsre = &piastre;
    p.cypress = &scheda;
    ServiziProva s;
    s.CONFIGURAZIONE.TIPOPEDOMETRO = 1;
    TFORMCALIBRAZIONEPIASTRE form(p, s);
    form.FormActivate();
    EXPECT_EQ(form.RISP, 0);
    EXPECT_EQ(form.giri(), 0u);
    EXPECT_FALSE(piastre.com->isOpen());
    EXPECT_FALSE(scheda.FCommPortDriver->isOpen());
    for (QLabel* l : {form.didascaliePiastre[1], form.didascaliePiastre[4], form.didascalieFreni[1], form.didascalieFreni[4],
                      form.PEDLAB1, form.PEDLAB2})
        EXPECT_TRUE(l->styleSheet().contains("red")) << l->objectName().toStdString();
    form.reject();
}

// F1 on the live view of the older plate boards, pressed while a plate's request waits for
// its reply: each plate's weight and brake are zeroed once that request has returned, and
// the plates go on showing their own values, none taking a zeroing's reply for its reading.
TEST_F(PlateClock, LiveViewF1WhileAPlateRequestWaitsZeroesEveryPlate)
{
    TPROGRAMMA p = vistaSchedePiastre(*c, logs);
    ServiziProva s;
    s.CONFIGURAZIONE = configurazioneDallaRiga({{"NUMPORTA", 7}});
    for (int k = 1; k <= 4; ++k)
        boards.setValues(k, 1000 * k, 100 * k);
    boards.setReplyDelay(20);
    TFORMCALIBRAZIONEPIASTRE form(p, s);
    qint64 premuto = -1;
    QStringList mostrati;   // plate 1's weight at every millisecond after the key
    std::function<void()> campiona = [&] {
        mostrati << form.valore[1]->text();
        if (clk.nowMs() < premuto + 600)
            clk.scheduleIn(1, campiona);
        else
            form.AVVIACALIBRAZIONE = false;
    };
    mentreAttende(clk, boards, "P", 0, [&] { return form.giri() >= 3; }, [&] {
        premuto = clk.nowMs();
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &f1);
        clk.scheduleIn(1, campiona);
    });
    form.FormActivate();
    ASSERT_GE(premuto, 0);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(boards.requestsFor(k, "Z1"), 1) << k;
        EXPECT_EQ(boards.requestsFor(k, "Z2"), 1) << k;
    }
    mostrati.removeDuplicates();
    EXPECT_EQ(mostrati, QStringList{"1000"});
}

TEST_F(PlateClock, CalibrationFormSurveysThePlateBoards)
{
    TPROGRAMMA p = vistaSchedePiastre(*c, logs);
    p.TIPOIMPIANTO = QStringLiteral("AUTO");
    ServiziProva s;
    // The plate boards' line as the configuration row names it.
    s.CONFIGURAZIONE = configurazioneDallaRiga({{"NUMPORTA", 1}, {"PORTA", "COM7"}});
    boards.setAddress(2, 0);
    boards.setAddress(4, 0);
    // An engine of the plate library left open would share the plate line: deleted first.
    ASSERT_TRUE(apriMotore(*c));
    TFORMTARATURAPIASTRE form(p, s);
    // Each plate's state shows as its replies come: plate 1 is marked while plate 3 still
    // waits to be asked.
    bool primaSegnataPrimaDellaTerza = false;
    std::function<void()> guarda = [&] {
        if (form.VUVIVED[1]->text() == "Vuvived collegata" && form.VUVIVED[3]->text() == "Attesa collegamento")
            primaSegnataPrimaDellaTerza = true;
        if (form.VUVIVED[4]->text() == "Attesa collegamento" || form.VUVIVED[4]->text() == "----------")
            clk.scheduleIn(1, guarda);
    };
    clk.scheduleIn(1, guarda);
    // A plate that answered "V" shows as connected while its boxes are still asked.
    QString primaDuranteD;
    mentreAttende(clk, boards, "D", 1, [] { return true; }, [&] {
        primaDuranteD = form.VUVIVED[1]->text() + (form.VUVIVED[1]->styleSheet().contains("green") ? "|green" : "");
    });
    form.FormActivate();
    EXPECT_TRUE(primaSegnataPrimaDellaTerza);
    EXPECT_EQ(primaDuranteD.toStdString(), "Vuvived collegata|green");
    EXPECT_EQ(c->vuvived.handleVuvived, nullptr);
    EXPECT_EQ(form.modo(), ModoTaratura::SchedePiastre);
    EXPECT_EQ(form.VUVIVED[1]->text(), "Vuvived collegata");
    EXPECT_EQ(form.VUVIVED[3]->text(), "Vuvived collegata");
    EXPECT_EQ(form.VUVIVED[2]->text(), "Vuvived non collegata");
    EXPECT_TRUE(form.VUVIVED[2]->styleSheet().contains("red"));
    EXPECT_TRUE(form.VUVIVED[1]->styleSheet().contains("green"));
    EXPECT_EQ(form.vuvivedattiva, (std::array<bool, 5>{false, true, false, true, false}));
    EXPECT_TRUE(form.BTNINVIAINDIRIZZO->isEnabled());
    EXPECT_EQ(form.DIVISIONE[1]->text(), "5");
    // "Zero Sensori [F3]" is on show beside the plate boards' panel; F3 zeroes the weight
    // and the brake of the plate chosen, and says nothing when both are accepted.
    EXPECT_TRUE(form.ZEROSENSORI->isVisibleTo(&form));
    EXPECT_TRUE(form.ZEROSENSORI->isEnabled());
    form.EDINDVUVIVED->setValue(3);
    platform::DialogScript dialoghi;
    QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &f3);
    EXPECT_EQ(boards.requestsFor(3, "Z1"), 1);
    EXPECT_EQ(boards.requestsFor(3, "Z2"), 1);
    EXPECT_TRUE(dialoghi.texts().isEmpty()) << dialoghi.texts().join("|").toStdString();
    // A board that refuses both: each refusal in a message of its own, as written.
    boards.setFault(3, {benchsim::GuastoPiastra::Tipo::Rifiuto});
    QCoreApplication::sendEvent(&form, &f3);
    EXPECT_EQ(dialoghi.texts(), (QStringList{"Errore durante l'azzeramento del peso",
                                             "Errore durante l'azzeramento del freno"}));
}

// The plate-board panel's commands that change a board go out at the press: a known load
// as the weight or brake reference (its mass code), a board's new address. The operator
// sees the board's answer and nothing else; no line of theirs goes to the program log.
TEST_F(PlateClock, CalibrationFormSendsTheBoardCommandsAtThePress)
{
    PannelloSchedePiastre pannello(*c, logs);
    TFORMTARATURAPIASTRE& form = *pannello.form;
    const QString errori = log("error.log");
    struct Caso {
        QPushButton* pulsante;
        QLineEdit* casella;
        int piastra;
        const char* chili;
        QByteArray comando;
        const char* messaggio;
    };
    const Caso casi[] = {
        {form.BTNSCRIVIPESO, form.EDSCRIVIPESO, 1, "500", "K1" + TConnectPIASTRE::MASSATOADC(4905), "Scrittura peso eseguito"},
        {form.BTNSCRIVIFRENO, form.EDSCRIVIFRENO, 3, "100", "K2" + TConnectPIASTRE::MASSATOADC(981), "Scrittura freno eseguito"},
    };
    for (const Caso& k : casi) {
        SCOPED_TRACE(k.messaggio);
        ASSERT_TRUE(k.pulsante->isEnabled());
        platform::DialogScript dialoghi;
        form.EDINDVUVIVED->setValue(k.piastra);
        k.casella->setText(QString::fromLatin1(k.chili));
        const qsizetype prima = boards.requests().size();
        k.pulsante->click();
        EXPECT_EQ(dialoghi.texts(), QStringList{QString::fromLatin1(k.messaggio)});
        ASSERT_EQ(boards.requests().size(), prima + 1);
        EXPECT_EQ(boards.requests().last().address, k.piastra);
        EXPECT_EQ(boards.requests().last().comando, k.comando);
    }
    platform::DialogScript dialoghi;
    form.EDVECCHIOIND->setText(QStringLiteral("2"));
    form.EDNUOVOIND->setText(QStringLiteral("5"));
    const qsizetype prima = boards.requests().size();
    form.BTNINVIAINDIRIZZO->click();
    // No question first: "c" and the character of the new address + 128, to the old address.
    EXPECT_EQ(dialoghi.texts(), QStringList{QStringLiteral("Indirizzo impostato")});
    ASSERT_EQ(boards.requests().size(), prima + 1);
    QByteArray indirizzo("c");
    indirizzo.append(static_cast<char>(133));
    EXPECT_EQ(boards.requests().last().address, 2);
    EXPECT_EQ(boards.requests().last().comando, indirizzo);
    EXPECT_EQ(boards.address(2), 5);
    EXPECT_EQ(log("error.log"), errori);
}

// A box of the plate-board panel that holds no whole number (left empty, a word, a
// number with a unit) is refused as its conversion refuses it: the conversion's message,
// and nothing goes to any board (no reference of 0 N written, no address given to board 0).
TEST_F(PlateClock, CalibrationFormSendsNothingForABoxWithoutANumber)
{
    PannelloSchedePiastre pannello(*c, logs);
    TFORMTARATURAPIASTRE& form = *pannello.form;
    form.EDINDVUVIVED->setValue(1);
    struct Caso {
        QPushButton* pulsante;
        QLineEdit* casella;
        const char* testo;
    };
    const Caso casi[] = {
        {form.BTNSCRIVIPESO, form.EDSCRIVIPESO, ""},
        {form.BTNSCRIVIPESO, form.EDSCRIVIPESO, "500kg"},
        {form.BTNSCRIVIFRENO, form.EDSCRIVIFRENO, "abc"},
        {form.BTNSCRIVIFRENO, form.EDSCRIVIFRENO, "  "},
        {form.BTNINVIAINDIRIZZO, form.EDVECCHIOIND, ""},
        {form.BTNINVIAINDIRIZZO, form.EDNUOVOIND, ""},
        {form.BTNINVIAINDIRIZZO, form.EDNUOVOIND, "5 "},
    };
    for (const Caso& k : casi) {
        SCOPED_TRACE(k.casella->objectName().toStdString() + " \"" + k.testo + "\"");
        // The other boxes hold good values.
        form.EDSCRIVIPESO->setText(QStringLiteral("500"));
        form.EDSCRIVIFRENO->setText(QStringLiteral("100"));
        form.EDVECCHIOIND->setText(QStringLiteral("2"));
        form.EDNUOVOIND->setText(QStringLiteral("5"));
        k.casella->setText(QString::fromLatin1(k.testo));
        ASSERT_TRUE(k.pulsante->isEnabled());
        platform::DialogScript dialoghi;
        const qsizetype prima = boards.requests().size();
        k.pulsante->click();
        EXPECT_EQ(dialoghi.texts(), QStringList{QStringLiteral("'%1' is not a valid integer value").arg(k.testo)});
        EXPECT_EQ(boards.requests().size(), prima);
    }
    EXPECT_EQ(boards.address(2), 2);
}

// The plate-board panel's commands pressed while the plate reading's request waits for
// its board's reply, by a board that takes them and by one that refuses them: each shows
// the board's own answer to it (the command goes out once that request has returned, never
// taking its reply for its own), and the reading goes on showing the plate.
TEST_F(PlateClock, PlateBoardCommandsPressedWhileAReadingWaitsShowTheirOwnAnswer)
{
    PannelloSchedePiastre pannello(*c, logs);
    TFORMTARATURAPIASTRE& form = *pannello.form;
    form.EDSCRIVIPESO->setText(QStringLiteral("500"));
    form.EDSCRIVIFRENO->setText(QStringLiteral("100"));
    form.EDVECCHIOIND->setText(QStringLiteral("1"));
    form.EDNUOVOIND->setText(QStringLiteral("1"));
    boards.setValues(1, 4000, 1000);
    boards.setReplyDelay(20);
    const auto f3 = [&form] {
        QKeyEvent k(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &k);
    };
    struct Caso {
        const char* nome;
        std::function<void()> premi;
        const char* accettato;   // messages, "|" between them
        const char* rifiutato;
    };
    const Caso casi[] = {
        {"Zero Peso", [&] { form.BTNZEROPESO->click(); }, "Azzeramento peso eseguito", "Errore durante l'azzeramento del peso"},
        {"Zero Freno", [&] { form.BTNZEROFRENO->click(); }, "Azzeramento freno eseguito", "Errore durante l'azzeramento del freno"},
        {"Scrivi Peso", [&] { form.BTNSCRIVIPESO->click(); }, "Scrittura peso eseguito", "Errore durante la scrittura del peso"},
        {"Scrivi Freno", [&] { form.BTNSCRIVIFRENO->click(); }, "Scrittura freno eseguito", "Errore durante la scrittura del freno"},
        {"Invia Indirizzo", [&] { form.BTNINVIAINDIRIZZO->click(); }, "Indirizzo impostato",
         "Errore durante la configurazione dell'indirizzo"},
        {"F3", f3, "", "Errore durante l'azzeramento del peso|Errore durante l'azzeramento del freno"},
    };
    for (const Caso& k : casi) {
        for (const bool rifiuto : {false, true}) {
            SCOPED_TRACE(std::string(k.nome) + (rifiuto ? ", refused" : ", taken"));
            boards.clearFaults();
            if (rifiuto)
                boards.setFault(1, {benchsim::GuastoPiastra::Tipo::Rifiuto});
            platform::DialogScript dialoghi;
            QString pesoDopo;
            const qint64 t0 = clk.nowMs();
            // A few rounds in, while a "P" request waits for its reply.
            mentreAttende(clk, boards, "P", 0, [&] { return clk.nowMs() >= t0 + 300; }, [&] {
                k.premi();
                clk.scheduleIn(500, [&] {
                    pesoDopo = form.EDPESON->text();
                    form.LbButton1->click();   // stops the reading
                });
            });
            form.LbButton1->click();   // returns when the reading ends
            EXPECT_EQ(dialoghi.texts().join("|").toStdString(), rifiuto ? k.rifiutato : k.accettato);
            EXPECT_EQ(pesoDopo.toStdString(), "4000");
        }
    }
}

// F4 pressed while "Aggiorna" waits for a plate's reply: the survey goes on to its end,
// every plate marked as it answered, and the plate reading starts after it.
TEST_F(PlateClock, PlateReadingKeyDuringASurveyStartsOnceTheSurveyIsDone)
{
    TPROGRAMMA p = vistaSchedePiastre(*c, logs);
    p.TIPOIMPIANTO = QStringLiteral("AUTO");
    ServiziProva s;
    s.CONFIGURAZIONE = configurazioneDallaRiga({{"NUMPORTA", 1}, {"PORTA", "COM7"}});
    TFORMTARATURAPIASTRE form(p, s);
    form.FormActivate();
    for (int k = 1; k <= 4; ++k)
        boards.setValues(k, 1000 * k, 100 * k);
    boards.setReplyDelay(20);
    const qsizetype prima = boards.requests().size();
    qint64 premuto = -1;
    mentreAttende(clk, boards, "V", 2, [] { return true; }, [&] {
        premuto = clk.nowMs();
        QKeyEvent f4(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &f4);
    });
    // The reading, once running, is stopped by its button.
    std::function<void()> ferma = [&] {
        if (form.cicloContinuo && form.EDPESON->text() == QLatin1String("1000"))
            form.LbButton1->click();
        else
            clk.scheduleIn(50, ferma);
    };
    clk.scheduleIn(1, ferma);
    form.LbButton2->click();   // "Aggiorna"
    clk.wait(20000, [&] { return !form.cicloContinuo && form.LbButton1->text() == QLatin1String("START [F4]"); });
    ASSERT_GE(premuto, 0);
    for (std::size_t k = 1; k <= 4; ++k)
        EXPECT_EQ(form.VUVIVED[k]->text(), "Vuvived collegata") << k;
    EXPECT_EQ(form.DIVISIONE[4]->text(), "5");
    // No plate was read before the survey's last command.
    qint64 ultimoRilievo = -1, primaLettura = -1;
    for (const auto& r : boards.requests().mid(prima)) {
        if (r.comando == "P") {
            if (primaLettura < 0)
                primaLettura = r.atMs;
        } else {
            ultimoRilievo = r.atMs;
        }
    }
    ASSERT_GE(primaLettura, 0);
    EXPECT_GT(primaLettura, ultimoRilievo);
    EXPECT_EQ(form.EDPESON->text(), "1000");
}

TEST_F(RollerBench, CalibrationFormStoresTheConverterResolution)
{
    TPROGRAMMA p = programmaRulli(*c, logs);
    ServiziProva s;
    s.CONFIGURAZIONE.NUMPORTA = 5;
    s.CONFIGURAZIONE.TIPOPFR = QStringLiteral("K2358");
    board1.config().versione = QStringLiteral("TRU rev4 2.1");
    TFORMTARATURAPIASTRE form(p, s);
    form.FormActivate();
    EXPECT_EQ(c->NUMEROBIT, 65536);
    EXPECT_EQ(s.scritture, QStringList{"CaratteristicheCelleRulli/NUMEROBIT=65536"});
    EXPECT_EQ(form.posizioneCalibraFreno, "CELLA");
    EXPECT_EQ(form.Label1->text(), "VERIFICA METROLOGICA RULLI");
    // Brake then weight zeroing at activation.
    EXPECT_EQ(line.count('C', 1), 2);
    // The tray of the model: kilograms on it times 10.2 become the value to write.
    EXPECT_FALSE(form.edkgvassoio->isHidden());
    form.edkgvassoio->setText("50");
    EXPECT_EQ(form.valorePesoScrittoRulli->text(), "510");
    form.edkgvassoio->clear();
    EXPECT_EQ(form.valorePesoScrittoRulli->text(), "");
}

// The calibration form decides and stores the resolution by the one rule of every form
// and run that reads the bench board's version (the table of cases they share), and a
// "TRU rev5" board of any model as well.
TEST_F(RollerBench, CalibrationFormDecidesTheResolutionAsEveryFormDoes)
{
    for (const CasoNumeroBit& k : kCasiNumeroBit) {
        SCOPED_TRACE(std::string(k.versione) + " " + k.modello);
        TPROGRAMMA p = programmaRulli(*c, logs);
        p.TIPOIMPIANTO = QString::fromLatin1(k.impianto);
        ServiziProva s;
        s.CONFIGURAZIONE.NUMPORTA = 5;
        s.CONFIGURAZIONE.TIPOPFR = QString::fromLatin1(k.modello);
        board1.config().versione = QString::fromLatin1(k.versione);
        c->NUMEROBIT = k.prima;
        TFORMTARATURAPIASTRE form(p, s);
        form.FormActivate();
        const int atteso = k.attesoTaratura ? k.attesoTaratura : k.atteso;
        const char* scritta = k.attesoTaratura ? k.scrittaTaratura : k.scritta;
        EXPECT_EQ(c->NUMEROBIT, atteso);
        EXPECT_EQ(s.scritture.filter(QStringLiteral("NUMEROBIT")),
                  scritta ? QStringList{QString::fromLatin1(scritta)} : QStringList{});
    }
}

// A plate line that closes while the view reads: the plates show no reply from then on,
// and the view reads on until it is closed.
TEST_F(PlateClock, LiveViewGoesOnWhenThePlateLineCloses)
{
    TPROGRAMMA p = vistaSchedePiastre(*c, logs);
    ServiziProva s;
    s.CONFIGURAZIONE = configurazioneDallaRiga({{"NUMPORTA", 7}});
    boards.setValues(1, 6000, 10);
    TFORMCALIBRAZIONEPIASTRE form(p, s);
    QString primaDellaChiusura;
    clk.schedule(500, [&] {
        primaDellaChiusura = form.valore[1]->text();
        c->CLOSECOM();
    });
    quint64 giriAllaChiusura = 0;
    clk.schedule(600, [&] { giriAllaChiusura = form.giri(); });
    clk.schedule(3000, [&] { form.AVVIACALIBRAZIONE = false; });
    form.FormActivate();
    EXPECT_GE(clk.nowMs(), 3000);
    EXPECT_EQ(primaDellaChiusura, "6000");
    EXPECT_GT(form.giri(), giriAllaChiusura + 10);
    EXPECT_EQ(form.valore[1]->text(), "-10000");
}

// The plate boards keep their calibration in the boards themselves: the survey hides the
// buttons of the plates' table rows, "Tara Vuvived" enables them without showing them, and
// "Aggiorna" leaves them hidden. A port that does not open leaves them as they start,
// disabled, with nothing that enables them.
TEST_F(PlateClock, PlateBoardPanelKeepsThePlateRowButtonsHidden)
{
    TPROGRAMMA p = vistaSchedePiastre(*c, logs);
    p.TIPOIMPIANTO = QStringLiteral("AUTO");
    ServiziProva s;
    s.CONFIGURAZIONE.PORTA = QStringLiteral("COM7");
    const auto bottoni = [](const TFORMTARATURAPIASTRE& f) {
        return std::array<QPushButton*, 4>{f.puntiTaraPesoBtn, f.puntiTaraFrenoBtn, f.cancellaPuntiPeso,
                                           f.cancellaPuntiFreno};
    };
    {
        TFORMTARATURAPIASTRE form(p, s);
        form.FormActivate();
        EXPECT_TRUE(form.puntiTaraFrenoBtn->isHidden());
        form.BTNTARAVUVIVED->click();
        form.LbButton2->click();
        for (QPushButton* b : bottoni(form)) {
            EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
            EXPECT_TRUE(b->isHidden()) << b->objectName().toStdString();
        }
    }
    s.CONFIGURAZIONE.PORTA = QStringLiteral("COM9");
    platform::DialogScript dialoghi;
    TFORMTARATURAPIASTRE form(p, s);
    form.FormActivate();
    EXPECT_EQ(dialoghi.texts(), QStringList{"Errore durante la connessione alla porta: COM9"});
    EXPECT_FALSE(form.BTNTARAVUVIVED->isEnabled());
    for (QPushButton* b : bottoni(form))
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
}

TEST(FormTaraturaPiattaforma, TheDrawingShowsTheSelectedChannel)
{
    TPROGRAMMA p;
    p.TIPOPFR = 0;
    p.TIPOSCHEDA = 1;
    p.NUMPIASTRETOT = 4;
    p.EXE_DIR = testutil::freshDir(QStringLiteral("piattaforma"));
    ServiziProva s;
    TFORMTARATURAPIASTRE form(p, s);
    form.FormActivate();
    const auto verdi = [&form] {
        QList<int> v;
        for (int c = 1; c <= 12; ++c)
            if (form.SHAPE_CANALE[static_cast<std::size_t>(c)]->styleSheet().contains("green"))
                v << c;
        return v;
    };
    EXPECT_FALSE(form.PIATTAFORMA->isHidden());
    EXPECT_FALSE(form.pannelloPiastra[4]->isHidden());
    EXPECT_TRUE(form.pannelloPiastra[5]->isHidden());   // no centre plates on four
    EXPECT_EQ(verdi(), QList<int>{1});
    EXPECT_TRUE(form.LABEL_CANALE[3]->styleSheet().contains("yellow"));
    form.modalitaFrenoBtn->click();
    EXPECT_EQ(verdi(), QList<int>{2});
    form.INDIRIZZOPIATTAFORMA->setValue(3);
    EXPECT_EQ(verdi(), QList<int>{6});
    EXPECT_EQ(form.LABEL_CANALE[6]->text(), "F.3");
    EXPECT_TRUE(form.LABEL_CANALE[6]->styleSheet().contains("color:white"));
}

// The drawing shows the left and right plates of a bench with more than three plates, the
// centre ones with six; a smaller bench has no plate drawn.
TEST(FormTaraturaPiattaforma, ThePlatesDrawnFollowThePlateCount)
{
    struct Caso {
        int piastre;
        QList<int> disegnate;
    };
    const Caso casi[] = {{2, {}}, {3, {}}, {4, {1, 2, 3, 4}}, {6, {1, 2, 3, 4, 5, 6}}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.piastre);
        TPROGRAMMA p;
        p.TIPOPFR = 0;
        p.TIPOSCHEDA = 1;
        p.NUMPIASTRETOT = c.piastre;
        p.EXE_DIR = testutil::freshDir(QStringLiteral("piattaformapiastre"));
        ServiziProva s;
        TFORMTARATURAPIASTRE form(p, s);
        form.FormActivate();
        QList<int> disegnate;
        for (int q = 1; q <= 6; ++q)
            if (!form.pannelloPiastra[static_cast<std::size_t>(q)]->isHidden())
                disegnate << q;
        EXPECT_FALSE(form.PIATTAFORMA->isHidden());
        EXPECT_EQ(disegnate, c.disegnate);
    }
}

// F2 turns the platform to the brake channel on a plate bench; on a bench of another
// kind F1 to F6 press nothing.
TEST(FormTaraturaPiattaforma, TheModeKeysActOnAKnownBenchKindOnly)
{
    for (const int tipoPfr : {0, 2}) {
        TPROGRAMMA p;
        p.TIPOPFR = tipoPfr;
        p.TIPOSCHEDA = 1;
        p.NUMPIASTRETOT = 4;
        p.EXE_DIR = testutil::freshDir(QStringLiteral("piattaformatasti"));
        ServiziProva s;
        TFORMTARATURAPIASTRE form(p, s);
        form.FormActivate();
        QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &f2);
        EXPECT_EQ(form.SHAPE_CANALE[2]->styleSheet().contains("green"), tipoPfr == 0) << tipoPfr;
    }
}

TEST_F(PlateClock, LiveViewShowsTheLibraryBlockAndEndsOnAZeroingError)
{
    // The plate library's own engine, deleted when the view closes.
    ASSERT_TRUE(apriMotore(*c));

    TPROGRAMMA p = vistaSchedePiastre(*c, logs);
    ServiziProva s;
    s.CONFIGURAZIONE = configurazioneDallaRiga({{"NUMPORTA", 7}});
    boards.setValues(1, 6000, 10);
    TFORMCALIBRAZIONEPIASTRE form(p, s);
    QStringList mostrati;
    clk.schedule(300, [&] {
        LetturaCelle l{};
        l.cella[0].peso = 3000;
        l.cella[3].freno = 700;
        l.pdl1 = 0xFFFF;   // -1
        PstrNotifyEvent n(PSTRMSG_LETTURA, &l, nullptr);
        QCoreApplication::sendEvent(&form, &n);
        mostrati << form.valore[1]->text() << form.valore[8]->text() << form.PEDVAL1->text()
                 << form.PESOANTN->text();
    });
    clk.schedule(600, [&] {
        QCoreApplication::postEvent(&form, new PstrNotifyEvent(PSTRMSG_ERRORE_AZZERAMENTO, nullptr, nullptr));
    });
    clk.schedule(60000, [&] { form.AVVIACALIBRAZIONE = false; });
    form.FormActivate();
    EXPECT_EQ(mostrati, (QStringList{"3000", "700", "-1", "3000"}));
    EXPECT_LT(clk.nowMs(), 2000);   // ended by the notification
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(c->vuvived.handleVuvived, nullptr);
}

TEST_F(PlateClock, PlateBoardZoomShowsTheChosenPairWhileReading)
{
    TPROGRAMMA p = vistaSchedePiastre(*c, logs);
    p.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
    ServiziProva s;
    s.CONFIGURAZIONE.PORTA = QStringLiteral("COM7");
    boards.setValues(2, 6000, 100);
    TFORMTARATURAPIASTRE form(p, s);
    form.FormActivate();
    form.EDINDVUVIVED->setValue(2);
    QKeyEvent f6(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &f6);
    EXPECT_FALSE(form.PanelZoom->isHidden());
    EXPECT_EQ(form.titoloZoom->text(), "FRENO ANTERIORE DESTRO");
    // The zero and write buttons come once a press of the reading's button is done.
    bool zeroInLettura = true;
    clk.schedule(clk.nowMs() + 500, [&] {
        zeroInLettura = form.BTNZEROPESO->isEnabled() || form.BTNSCRIVIFRENO->isEnabled();
        form.LbButton1->click();
    });
    EXPECT_FALSE(form.BTNZEROPESO->isEnabled());
    form.LbButton1->click();
    EXPECT_FALSE(zeroInLettura);
    EXPECT_TRUE(form.BTNZEROPESO->isEnabled());
    EXPECT_TRUE(form.BTNSCRIVIFRENO->isEnabled());
    EXPECT_EQ(form.zoomNewton->text(), "100");
    EXPECT_EQ(form.zoomChili->text(), "10");
    EXPECT_EQ(form.zoomMillivolt->text(), "-");
    // F5 turns to the weight and toggles the panel off.
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &f5);
    EXPECT_TRUE(form.PanelZoom->isHidden());
    EXPECT_EQ(form.titoloZoom->text(), "PESO ANTERIORE DESTRO");
}

TEST(VistaPiastre, AResizeFitsTheTextsToTheirControlsOnlyWhenBothSidesChange)
{
    TPROGRAMMA p;
    p.TIPOSCHEDA = 2;   // nothing to connect
    p.NUMPIASTRETOT = 4;
    p.EXE_DIR = testutil::freshDir(QStringLiteral("ridimensiona"));
    ServiziProva s;
    TFORMCALIBRAZIONEPIASTRE form(p, s);
    // A window no longer maximised, at a size of its own.
    form.setWindowState(Qt::WindowNoState);
    form.resize(800, 600);
    form.show();
    QCoreApplication::processEvents();
    const int prima = QFontInfo(form.OKBTN->font()).pixelSize();
    form.resize(1000, 600);   // the width alone
    QCoreApplication::processEvents();
    EXPECT_EQ(QFontInfo(form.OKBTN->font()).pixelSize(), prima);
    form.resize(1100, 900);
    QCoreApplication::processEvents();
    // A button takes 40 % of its height, within what fits in it.
    const int dopo = QFontInfo(form.OKBTN->font()).pixelSize();
    EXPECT_NE(dopo, prima);
    // Larger than the window can hold it never makes the window grow.
    EXPECT_EQ(form.size(), QSize(1100, 900));
    form.AVVIACALIBRAZIONE = false;
    form.reject();
}

// A roller reading that is running when a point is written or the channel is zeroed ends
// through its START/STOP button: the button reads "START [F4]" again, so its next press
// starts a reading instead of only clearing the flag.
TEST_F(RollerBench, RollerWriteAndZeroStopTheRunningReadingThroughItsButton)
{
    TabellaRulli tabella(QStringLiteral("formrullidb"));
    ConTabella& s = tabella.s;
    TPROGRAMMA p = programmaRulli(*c, logs);
    line.scenario().set(benchsim::quantity::pesoSX, 100);
    TFORMTARATURAPIASTRE form(p, s);
    form.tecnicoAbilitatoOrvane = true;
    form.FormActivate();
    platform::DialogScript dialoghi;
    dialoghi.answer(QMessageBox::Yes);
    form.taraCanaleBtn->click();   // the channel's reset enables its write and zero
    ASSERT_TRUE(form.scriviPesoRulliBtn->isEnabled());
    form.valorePesoScrittoRulli->setText("100");

    const struct {
        const char* azione;
        QPushButton* bottone;
    } casi[] = {{"write", form.scriviPesoRulliBtn}, {"zero", form.zeroPesoRulliBtn}};
    for (const auto& k : casi) {
        if (form.LETTURAPESO)   // a set flag with no reading running: one press clears it
            form.letturaCanaleRulliBtn->click();
        ASSERT_EQ(form.letturaCanaleRulliBtn->text(), "START [F4]") << k.azione;
        clk.schedule(clk.nowMs() + 1500, [&] {   // the reading runs from its second second
            EXPECT_EQ(form.letturaCanaleRulliBtn->text(), "STOP [F4]") << k.azione;
            k.bottone->click();
        });
        form.letturaCanaleRulliBtn->click();   // returns when the reading ends
        EXPECT_FALSE(form.LETTURAPESO) << k.azione;
        EXPECT_EQ(form.letturaCanaleRulliBtn->text(), "START [F4]") << k.azione;
    }
    EXPECT_TRUE(dialoghi.texts().contains("Punto di calibrazione inserito"));
}

// F2 and F4 pressed while the activation zeroes the brake cells, its reading button
// disabled: no reading starts inside the zeroing's waits (the presses act once the
// activation is over, F4 starting a reading and F2 stopping it), and the brake zeros are
// taken on the brake inputs the zeroing switched the board to.
TEST_F(RollerBench, ReadingKeysDuringTheStartZeroingLeaveItOnItsInputs)
{
    TabellaRulli tabella(QStringLiteral("formrullitastiazzeramento"));
    TPROGRAMMA p = programmaRulli(*c, logs);
    zeriDistinti(board1);
    TFORMTARATURAPIASTRE form(p, tabella.s);
    bool premuti = false;
    std::function<void()> guarda = [&] {
        bool freno = false;
        for (const benchsim::ReceivedRequest& r : line.requests())
            freno = freno || (r.letter == 'C' && r.data == "B");
        // Between two of its requests, in one of its waits.
        if (!freno || c->richiestaInCorso()) {
            clk.scheduleIn(1, guarda);
            return;
        }
        premuti = true;
        for (const int tasto : {Qt::Key_F4, Qt::Key_F2}) {
            QKeyEvent k(QEvent::KeyPress, tasto, Qt::NoModifier);
            QCoreApplication::sendEvent(&form, &k);
        }
    };
    clk.scheduleIn(1, guarda);
    // A reading started by the keys would hold the activation: the form closed after a while.
    clk.scheduleIn(10000, [&] {
        if (form.LETTURAPESO)
            form.reject();
    });
    form.FormActivate();
    ASSERT_TRUE(premuti);
    EXPECT_EQ(form.letturaCanaleRulliBtn->text(), "START [F4]");
    EXPECT_EQ(c->zeri[3], 200);
    EXPECT_EQ(c->zeri[4], 200);
}

// START pressed between the form's showing and its activation: it acts once the activation
// (its zeroing and the reading's reset state) is over, and the next press stops it.
TEST_F(RollerBench, ReadingPressedBeforeTheActivationActsAfterIt)
{
    TabellaRulli tabella(QStringLiteral("formrulliprimadiattivare"));
    TPROGRAMMA p = programmaRulli(*c, logs);
    TFORMTARATURAPIASTRE form(p, tabella.s);
    form.show();
    form.letturaCanaleRulliBtn->click();
    EXPECT_EQ(form.letturaCanaleRulliBtn->text(), "START [F4]");
    EXPECT_FALSE(form.LETTURAPESO);
    QString durante;
    clk.schedule(clk.nowMs() + 30000, [&] {
        durante = form.letturaCanaleRulliBtn->text();
        form.letturaCanaleRulliBtn->click();
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(durante, "STOP [F4]");
    EXPECT_EQ(form.letturaCanaleRulliBtn->text(), "START [F4]");
    EXPECT_FALSE(form.LETTURAPESO);
    form.hide();
}

// Keys pressed while the activation runs: as the board's version is read (its reply
// awaited), or between two requests of the start-up zeroing, the reading button greyed.
// Each press waits for the activation's end, then acts once, in the order pressed: no
// reading runs beneath the activation, no STOP is lost (the reading ends, its button
// "START [F4]" again), and the cells are zeroed on their own inputs (the brake cells'
// zeros are the brake inputs', the weight cell's the weight input's).
struct TastoAvvio {
    enum Momento { Versione, Azzeramento } quando;
    int tasto;
};

struct PremutiNellAvvio {
    const char* nome;
    std::vector<TastoAvvio> tasti;
    QByteArrayList commutazioni;   // the board's input switches, the activation's first
    bool lettura;                  // a reading ran after the activation
    bool fermaIlTest;              // the reading left running is stopped by the test
};

using TastiNellAvvio = CasiAlBancoRulli<PremutiNellAvvio>;

TEST_P(TastiNellAvvio, ActOnceTheActivationIsOverInTheirOrder)
{
    const PremutiNellAvvio& k = GetParam();
    TabellaRulli tabella(QStringLiteral("formrullitastiavvio"));
    TPROGRAMMA p = programmaRulli(*c, logs);
    zeriDistinti(board1);
    TFORMTARATURAPIASTRE form(p, tabella.s);
    // The keys come as the keyboard's do: delivered by the wait the activation is in.
    const auto premi = [&](TastoAvvio::Momento m) {
        for (const TastoAvvio& t : k.tasti)
            if (t.quando == m)
                QCoreApplication::postEvent(&form, new QKeyEvent(QEvent::KeyPress, t.tasto, Qt::NoModifier));
    };
    bool versione = false, azzeramento = false;
    appena(clk, [&] { return !line.requests().isEmpty() && line.requests().last().letter == 'V' && c->richiestaInCorso(); },
           [&] {
               versione = true;
               premi(TastoAvvio::Versione);
           });
    const QString inCorso = QStringLiteral("AZZERAMENTO IN CORSO - ATTENDERE");
    appena(clk, [&] { return form.Label1->text() == inCorso && line.count('C', 1) > 0 && !c->richiestaInCorso(); },
           [&] {
               azzeramento = true;
               premi(TastoAvvio::Azzeramento);
           });
    // The activation's end: its last step names the chosen channel on the channel's zero
    // button.
    qint64 fine = -1;
    appena(clk, [&] { return form.zeroPesoRulliBtn->text() != QLatin1String("Zero sensori"); }, [&] {
        fine = clk.nowMs();
        if (k.fermaIlTest)
            clk.schedule(fine + 3000, [&] { tasto(form, Qt::Key_F4); });
    });
    qint64 lettura = -1;   // when a reading's loop was first seen running
    appena(clk, [&] { return form.cicloContinuo; }, [&] { lettura = clk.nowMs(); });
    // The activation and what was pressed in it take seconds: one still running a minute
    // on (a reading left running with its STOP lost) is ended by closing the form, and any
    // reading still running is stopped every ten seconds after that.
    bool finita = false, trattenuta = false;
    std::function<void()> ferma = [&] {
        if (finita)
            return;
        trattenuta = true;
        form.reject();
        form.LETTURAPESO = false;
        clk.scheduleIn(10000, ferma);
    };
    clk.schedule(clk.nowMs() + 60000, ferma);
    form.FormActivate();
    finita = true;
    // With nothing to do after it, the activation ended as it returned.
    if (fine < 0)
        fine = clk.nowMs();
    ASSERT_TRUE(versione);
    ASSERT_TRUE(azzeramento);
    EXPECT_FALSE(trattenuta) << "the activation, or a reading started in it, was still running a minute on";
    EXPECT_FALSE(form.LETTURAPESO);
    EXPECT_EQ(form.letturaCanaleRulliBtn->text(), "START [F4]");
    // The activation's own switches, brake then weight inputs, with nothing between them;
    // the presses' after its end. A reading runs after it, or none.
    QByteArrayList commutazioni, primaDellaFine;
    for (const benchsim::ReceivedRequest& r : line.requests()) {
        if (r.letter != 'C')
            continue;
        commutazioni << r.data;
        if (r.atMs < fine)
            primaDellaFine << r.data;
    }
    EXPECT_EQ(commutazioni, k.commutazioni);
    EXPECT_EQ(primaDellaFine, (QByteArrayList{"B", "A"}));
    EXPECT_EQ(lettura >= 0, k.lettura);
    if (lettura >= 0) {
        EXPECT_GE(lettura, fine);
    }
    EXPECT_EQ(c->zeri[3], 200);
    EXPECT_EQ(c->zeri[4], 200);
    EXPECT_EQ(c->zeri[1], 900);
}

const PremutiNellAvvio kPremutiNellAvvio[] = {
    // An operator's START as the form opens, and the STOP pressed while it zeroes.
    {"START_versione_STOP_azzeramento", {{TastoAvvio::Versione, Qt::Key_F4}, {TastoAvvio::Azzeramento, Qt::Key_F4}},
     {"B", "A", "A", "A"}, true, false},
    {"START_STOP_azzeramento", {{TastoAvvio::Azzeramento, Qt::Key_F4}, {TastoAvvio::Azzeramento, Qt::Key_F2}},
     {"B", "A", "A", "A"}, true, false},
    {"START_versione", {{TastoAvvio::Versione, Qt::Key_F4}}, {"B", "A", "A", "A"}, true, true},
    // "Zero Sensori" pressed while the start-up zeroes: its weight zeroing after it.
    {"ZeroSensori_azzeramento", {{TastoAvvio::Azzeramento, Qt::Key_F3}}, {"B", "A", "A"}, false, false},
    // START as the form opens, then "Zero Sensori" and STOP while it zeroes: the reading,
    // zeroed beneath it, then stopped.
    {"START_versione_ZeroSensori_STOP_azzeramento",
     {{TastoAvvio::Versione, Qt::Key_F4}, {TastoAvvio::Azzeramento, Qt::Key_F3}, {TastoAvvio::Azzeramento, Qt::Key_F4}},
     {"B", "A", "A", "A", "A"}, true, false},
};

INSTANTIATE_TEST_SUITE_P(Tasti, TastiNellAvvio, ::testing::ValuesIn(kPremutiNellAvvio),
                         [](const auto& info) { return std::string(info.param.nome); });

// The brake channel chosen while the weight reading runs: the reading goes on showing the
// weight it started on (not the weight input taken for a brake cell). Then the brake
// channel's zero pressed: the reading is stopped through its START/STOP button, whose work
// switches the board to the chosen channel's brake inputs a second after the press, so the
// zero taken is the brake cell's, not the weight cell's the reading had the board on.
TEST_F(RollerBench, ZeroPressedDuringAReadingZeroesTheChosenChannelOnItsInputs)
{
    TabellaRulli tabella(QStringLiteral("formrullizerocanale"));
    TPROGRAMMA p = programmaRulli(*c, logs);
    board1.config().gruppoA[1].zero = 900;
    board1.config().gruppoB[1].zero = 200;
    TFORMTARATURAPIASTRE form(p, tabella.s);
    form.tecnicoAbilitatoOrvane = true;
    form.FormActivate();   // zeroes the empty bench
    line.scenario().set(benchsim::quantity::pesoSX, 100);
    if (form.LETTURAPESO)   // a set flag with no reading running: one press clears it
        form.letturaCanaleRulliBtn->click();
    ASSERT_EQ(form.radioGroupCanaliRulli->currentIndex(), 0);   // "Peso"
    qint64 premuto = -1;
    QString kgPrima, kgDopo;
    const qint64 t0 = clk.nowMs();
    clk.schedule(t0 + 2500, [&] {
        ASSERT_EQ(form.letturaCanaleRulliBtn->text(), "STOP [F4]");
        kgPrima = form.lblPesoKg->text();
        QTest::keyClick(form.radioGroupCanaliRulli, Qt::Key_Down);   // "Freno sinistro"
    });
    clk.schedule(t0 + 4000, [&] {
        kgDopo = form.lblPesoKg->text();
        platform::DialogScript dialoghi;
        dialoghi.answer(QMessageBox::Yes);
        form.taraCanaleBtn->click();   // the channel's reset enables its zero
        premuto = clk.nowMs();
        form.zeroPesoRulliBtn->click();
    });
    form.letturaCanaleRulliBtn->click();   // returns when the reading ends
    ASSERT_GE(premuto, 0);
    EXPECT_NEAR(kgPrima.toInt(), 100, 2);
    EXPECT_EQ(kgDopo, kgPrima) << "the weight input read as the brake channel";
    EXPECT_FALSE(form.LETTURAPESO);
    EXPECT_EQ(form.letturaCanaleRulliBtn->text(), "START [F4]");
    // After the press: the switch to the brake inputs a second later, then the readings of
    // the zeroing.
    QList<benchsim::ReceivedRequest> dopo;
    for (const benchsim::ReceivedRequest& r : line.requests())
        if (r.atMs >= premuto)
            dopo << r;
    ASSERT_FALSE(dopo.isEmpty());
    EXPECT_EQ(dopo.first().letter, 'C');
    EXPECT_EQ(dopo.first().data, QByteArray("B"));
    EXPECT_GE(dopo.first().atMs - premuto, 1000);
    EXPECT_EQ(c->zeri[3], 200) << "the zero of the weight cell the reading was on";
}

// "Zero Sensori" pressed while a roller reading runs, another channel chosen meanwhile:
// the zeroing switches the board to the chosen channel's inputs, and the reading goes on
// with that channel, showing its own load (never the channel it started on, read on the
// inputs of the other kind or on the other cell), its button still "STOP [F4]". On the
// empty bench's zeros: 100 kg on the left weight cell, 80 kg on the right, 20 kg on the
// left brake, 30 kg on the right, all taken off while the zeroing runs.
struct ZeroInLettura {
    const char* nome;
    const char* impianto;
    bool peseSeparate;
    int da, a;      // items of the channel choice: at the reading's start, at the zeroing
    int kg;         // what the chosen channel shows
    bool cella;     // a brake channel: its values at the cell shown
};

// The loads of the channels on the empty bench's zeros (100 kg on the left weight cell,
// 80 kg on the right, 20 kg on the left brake, 30 kg on the right), and the channel
// choice's item taken as the operator takes it.
template <typename Caso>
class CanaliAlBancoRulli : public CasiAlBancoRulli<Caso> {
protected:
    void carichi(bool su)
    {
        this->line.scenario().set(benchsim::quantity::pesoSX, su ? 100 : 0);
        this->line.scenario().set(benchsim::quantity::pesoDX, su ? 80 : 0);
        this->line.scenario().set(benchsim::quantity::frenoSX, su ? 20 : 0);
        this->line.scenario().set(benchsim::quantity::frenoDX, su ? 30 : 0);
    }
    static void scegli(TFORMTARATURAPIASTRE& form, int voce)
    {
        QTest::keyClick(form.radioGroupCanaliRulli, Qt::Key_Home);
        for (int i = 0; i < voce; ++i)
            QTest::keyClick(form.radioGroupCanaliRulli, Qt::Key_Down);
    }
};

class ZeroSensoriInLettura : public CanaliAlBancoRulli<ZeroInLettura> {};

TEST_P(ZeroSensoriInLettura, TheReadingGoesOnWithTheChannelChosen)
{
    const ZeroInLettura& k = GetParam();
    TabellaRulli tabella(QStringLiteral("formrullizerolettura"));
    TPROGRAMMA p = programmaRulli(*c, logs);
    p.TIPOIMPIANTO = QLatin1String(k.impianto);
    p.PESE_SEPARATE = k.peseSeparate;
    p.INDIRIZZOBANCO2 = QStringLiteral("2");
    TFORMTARATURAPIASTRE form(p, tabella.s);
    form.FormActivate();   // zeroes the empty bench
    carichi(true);
    scegli(form, k.da);
    ASSERT_EQ(form.radioGroupCanaliRulli->currentIndex(), k.da);
    if (form.LETTURAPESO)   // a set flag with no reading running: one press clears it
        form.letturaCanaleRulliBtn->click();
    qint64 azzerato = -1;
    QString pulsante, kg, newton;
    bool cella = false;
    clk.schedule(clk.nowMs() + 3000, [&] {
        scegli(form, k.a);
        // Between two of the reading's requests, as an operator's press comes.
        appena(clk, [&] { return !c->richiestaInCorso(); }, [&] {
            carichi(false);
            tasto(form, Qt::Key_F3);   // "Zero Sensori", done when the press returns
            carichi(true);
            azzerato = clk.nowMs();
            pulsante = form.letturaCanaleRulliBtn->text();
            for (QLabel* l : {form.lblPesoKg, form.lblPesoN})
                l->clear();
            clk.schedule(azzerato + 3000, [&] {
                kg = form.lblPesoKg->text();
                newton = form.lblPesoN->text();
                cella = form.lblValoreAllaCellaKg->isVisibleTo(&form);
                tasto(form, Qt::Key_F4);
            });
        });
    });
    form.letturaCanaleRulliBtn->click();   // returns when the reading ends
    ASSERT_GE(azzerato, 0);
    EXPECT_EQ(pulsante, "STOP [F4]");
    EXPECT_NEAR(kg.toInt(), k.kg, 2) << kg.toStdString();
    EXPECT_NEAR(newton.toInt(), k.kg * 9.81, 20) << newton.toStdString();
    EXPECT_EQ(cella, k.cella);
    EXPECT_FALSE(form.LETTURAPESO);
    EXPECT_EQ(form.letturaCanaleRulliBtn->text(), "START [F4]");
}

const ZeroInLettura kZeroInLettura[] = {
    {"auto_Peso_poi_FrenoSinistro", "AUTO", false, 0, 1, 20, true},
    {"auto_FrenoSinistro_poi_Peso", "AUTO", false, 1, 0, 100, false},
    {"auto_FrenoSinistro_poi_FrenoDestro", "AUTO", false, 1, 2, 30, true},
    {"peseSeparate_PesoSinistro_poi_PesoDestro", "AUTO", true, 0, 1, 80, false},
    {"peseSeparate_FrenoDestro_poi_PesoSinistro", "AUTO", true, 3, 0, 100, false},
    {"autocarro_PesoSinistro_poi_FrenoDestro", "AUTOCARRO", false, 0, 3, 30, true},
    {"autocarro_FrenoDestro_poi_PesoDestro", "AUTOCARRO", false, 3, 1, 80, false},
};

INSTANTIATE_TEST_SUITE_P(Canali, ZeroSensoriInLettura, ::testing::ValuesIn(kZeroInLettura),
                         [](const auto& info) { return std::string(info.param.nome); });

// Another channel chosen while the roller reading runs. One of the same kind on the same
// board (the two brakes of a car bench, the two weights of separate scales) is read from
// then on, on the inputs the board is switched to. One of the other kind, or on the other
// board of a truck bench, is not read before START or "Zero Sensori" switch its board: the
// reading goes on showing the channel it started on.
struct SceltaInLettura {
    const char* nome;
    const char* impianto;
    bool peseSeparate;
    int da, a;            // items of the channel choice: at the reading's start, during it
    int kgPrima, kgDopo;  // what the reading shows before the choice and after it
};

class CanaleSceltoInLettura : public CanaliAlBancoRulli<SceltaInLettura> {};

TEST_P(CanaleSceltoInLettura, TheReadingShowsTheChannelItsInputsServe)
{
    const SceltaInLettura& k = GetParam();
    TabellaRulli tabella(QStringLiteral("formrullisceltalettura"));
    TPROGRAMMA p = programmaRulli(*c, logs);
    p.TIPOIMPIANTO = QLatin1String(k.impianto);
    p.PESE_SEPARATE = k.peseSeparate;
    p.INDIRIZZOBANCO2 = QStringLiteral("2");
    TFORMTARATURAPIASTRE form(p, tabella.s);
    form.FormActivate();   // zeroes the empty bench
    carichi(true);
    scegli(form, k.da);
    if (form.LETTURAPESO)   // a set flag with no reading running: one press clears it
        form.letturaCanaleRulliBtn->click();
    QString prima, dopo;
    clk.schedule(clk.nowMs() + 3000, [&] {
        prima = form.lblPesoKg->text();
        scegli(form, k.a);
        clk.scheduleIn(3000, [&] {
            dopo = form.lblPesoKg->text();
            tasto(form, Qt::Key_F4);
        });
    });
    form.letturaCanaleRulliBtn->click();   // returns when the reading ends
    EXPECT_NEAR(prima.toInt(), k.kgPrima, 2) << prima.toStdString();
    EXPECT_NEAR(dopo.toInt(), k.kgDopo, 2) << dopo.toStdString();
    EXPECT_EQ(form.letturaCanaleRulliBtn->text(), "START [F4]");
}

const SceltaInLettura kSceltaInLettura[] = {
    {"auto_FrenoSinistro_poi_FrenoDestro", "AUTO", false, 1, 2, 20, 30},
    {"auto_FrenoDestro_poi_FrenoSinistro", "AUTO", false, 2, 1, 30, 20},
    {"peseSeparate_PesoSinistro_poi_PesoDestro", "AUTO", true, 0, 1, 100, 80},
    {"auto_Peso_poi_FrenoSinistro", "AUTO", false, 0, 1, 100, 100},
    {"auto_FrenoSinistro_poi_Peso", "AUTO", false, 1, 0, 20, 20},
    {"autocarro_FrenoSinistro_poi_FrenoDestro", "AUTOCARRO", false, 2, 3, 20, 20},
    {"autocarro_PesoDestro_poi_PesoSinistro", "AUTOCARRO", false, 1, 0, 80, 80},
};

INSTANTIATE_TEST_SUITE_P(Canali, CanaleSceltoInLettura, ::testing::ValuesIn(kSceltaInLettura),
                         [](const auto& info) { return std::string(info.param.nome); });

// "Zero Sensori" pressed while the roller reading runs, the load left on the cell: the zero
// is taken under it, and the first value shown after the zeroing is measured on that zero
// alone (0 kg), never a mean that holds readings taken before it. The press comes at
// several points of the reading's mean of fifteen.
class ZeroSensoriNuovaMedia : public RollerBench, public ::testing::WithParamInterface<int> {};

TEST_P(ZeroSensoriNuovaMedia, TheFirstValueAfterTheZeroingIsItsOwn)
{
    TabellaRulli tabella(QStringLiteral("formrullizeromedia"));
    TPROGRAMMA p = programmaRulli(*c, logs);
    TFORMTARATURAPIASTRE form(p, tabella.s);
    form.FormActivate();   // zeroes the empty bench
    line.scenario().set(benchsim::quantity::pesoSX, 100);
    if (form.LETTURAPESO)   // a set flag with no reading running: one press clears it
        form.letturaCanaleRulliBtn->click();
    QString prima;
    QStringList visti;   // the values shown after the zeroing, as they change
    const auto vivo = std::make_shared<bool>(true);
    std::function<void()> guarda = [&, vivo] {
        if (!*vivo)
            return;
        if (const QString t = form.lblPesoKg->text(); !t.isEmpty() && (visti.isEmpty() || visti.last() != t))
            visti << t;
        clk.scheduleIn(1, guarda);
    };
    clk.schedule(clk.nowMs() + 3000 + GetParam(), [&] {
        appena(clk, [&] { return !c->richiestaInCorso(); }, [&] {
            prima = form.lblPesoKg->text();
            tasto(form, Qt::Key_F3);   // "Zero Sensori", done when the press returns
            form.lblPesoKg->clear();
            clk.scheduleIn(1, guarda);
            clk.scheduleIn(3000, [&] {
                *vivo = false;
                tasto(form, Qt::Key_F4);
            });
        });
    });
    form.letturaCanaleRulliBtn->click();   // returns when the reading ends
    *vivo = false;
    EXPECT_NEAR(prima.toInt(), 100, 2);
    ASSERT_FALSE(visti.isEmpty());
    EXPECT_EQ(visti.first().toStdString(), "0") << visti.join(" ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Momenti, ZeroSensoriNuovaMedia, ::testing::Values(0, 120, 240, 360),
                         [](const auto& info) { return "ms" + std::to_string(info.param); });

// A press that ends the roller reading, made in a wait beneath another press: STOP, then
// "Zero Sensori" within the second STOP leaves the board; "Zero Sensori", then Esc or
// "Chiudi" while it zeroes. The reading ends once the zeroing is over (its loop returns,
// its button "START [F4]"); it never goes on after a STOP, nor inside a closed form.
struct PremutoInAttesa {
    const char* nome;
    int primo;     // the press made while the reading runs
    int secondo;   // the press made 300 ms later, in the first one's wait
    int chiusa;    // the form's result (-1: left open)
    int cambi;     // switches of the board's inputs at least, from the first press on
};

using LetturaFermataNellAttesa = CasiAlBancoRulli<PremutoInAttesa>;

TEST_P(LetturaFermataNellAttesa, TheReadingEnds)
{
    const PremutoInAttesa& k = GetParam();
    TabellaRulli tabella(QStringLiteral("formrullifermaattesa"));
    TPROGRAMMA p = programmaRulli(*c, logs);
    TFORMTARATURAPIASTRE form(p, tabella.s);
    form.FormActivate();
    line.scenario().set(benchsim::quantity::pesoSX, 100);
    if (form.LETTURAPESO)   // a set flag with no reading running: one press clears it
        form.letturaCanaleRulliBtn->click();
    int risultato = -1;
    QObject::connect(&form, &QDialog::finished, [&](int r) { risultato = r; });
    qint64 premuto = -1;
    clk.schedule(clk.nowMs() + 3000, [&] {
        appena(clk, [&] { return !c->richiestaInCorso(); }, [&] {
            ASSERT_EQ(form.letturaCanaleRulliBtn->text(), "STOP [F4]");
            premuto = clk.nowMs();
            clk.scheduleIn(300, [&] { tasto(form, k.secondo); });
            tasto(form, k.primo);
        });
    });
    // A reading still running a minute on is ended by the test.
    bool finita = false, trattenuta = false;
    clk.schedule(clk.nowMs() + 60000, [&] {
        if (finita || !form.cicloContinuo)
            return;
        trattenuta = true;
        form.LETTURAPESO = false;
    });
    form.letturaCanaleRulliBtn->click();   // returns when the reading ends
    finita = true;
    ASSERT_GE(premuto, 0);
    EXPECT_FALSE(trattenuta) << "the reading went on after the press that ended it";
    int cambi = 0;
    for (const benchsim::ReceivedRequest& r : line.requests())
        cambi += r.letter == 'C' && r.atMs >= premuto;
    EXPECT_GE(cambi, k.cambi) << "the STOP's switch and the zeroing's";
    EXPECT_FALSE(form.LETTURAPESO);
    EXPECT_FALSE(form.cicloContinuo);
    EXPECT_EQ(form.letturaCanaleRulliBtn->text(), "START [F4]");
    EXPECT_EQ(risultato, k.chiusa);
}

INSTANTIATE_TEST_SUITE_P(Tasti, LetturaFermataNellAttesa,
                         ::testing::Values(PremutoInAttesa{"STOP_poi_ZeroSensori", Qt::Key_F4, Qt::Key_F3, -1, 2},
                                           PremutoInAttesa{"ZeroSensori_poi_Esc", Qt::Key_F3, Qt::Key_Escape,
                                                           QDialog::Rejected, 0},
                                           PremutoInAttesa{"ZeroSensori_poi_Chiudi", Qt::Key_F3, Qt::Key_F12,
                                                           QDialog::Accepted, 0}),
                         [](const auto& info) { return std::string(info.param.nome); });

// A roller reading leaves the board a second after its START before it switches the
// board's inputs and reads; a STOP within that second ends it before any reading (each
// press, the STOP too, switches the inputs a second after it).
TEST_F(RollerBench, RollerReadingStartsASecondAfterItsButton)
{
    TabellaRulli tabella(QStringLiteral("formrullidbattesa"));
    ConTabella& s = tabella.s;
    TPROGRAMMA p = programmaRulli(*c, logs);
    line.scenario().set(benchsim::quantity::pesoSX, 100);
    TFORMTARATURAPIASTRE form(p, s);
    form.FormActivate();
    if (form.LETTURAPESO)   // a set flag with no reading running: one press clears it
        form.letturaCanaleRulliBtn->click();
    ASSERT_EQ(form.letturaCanaleRulliBtn->text(), "START [F4]");
    for (const qint64 stop : {qint64(2000), qint64(600)}) {
        line.clearRequests();
        const qint64 t0 = clk.nowMs();
        clk.schedule(t0 + stop, [&] { form.letturaCanaleRulliBtn->click(); });
        form.letturaCanaleRulliBtn->click();   // returns when the reading ends
        EXPECT_EQ(form.letturaCanaleRulliBtn->text(), "START [F4]") << stop;
        if (stop < 1000) {
            EXPECT_EQ(line.count('R'), 0) << "stopped before the first reading";
            EXPECT_EQ(line.count('C', 1), 2) << "each press switches the inputs";
            continue;
        }
        ASSERT_FALSE(line.requests().isEmpty());
        EXPECT_GE(line.requests().first().atMs - t0, 1000);
    }
}

// "Chiudi [F12]" pressed while the roller reading runs stops it through its START/STOP
// button first (a second, then the switch of the board's inputs), then the form closes.
TEST_F(RollerBench, F12StopsTheRunningReadingThroughItsButtonBeforeClosing)
{
    TPROGRAMMA p = programmaRulli(*c, logs);
    ServiziProva s;
    s.CONFIGURAZIONE.NUMPORTA = 5;
    TFORMTARATURAPIASTRE form(p, s);
    form.FormActivate();
    if (form.LETTURAPESO)   // a set flag with no reading running: one press clears it
        form.letturaCanaleRulliBtn->click();
    qint64 premuto = -1;
    int risultato = -1;
    QObject::connect(&form, &QDialog::finished, [&](int r) { risultato = r; });
    clk.schedule(clk.nowMs() + 2000, [&] {
        ASSERT_EQ(form.letturaCanaleRulliBtn->text(), "STOP [F4]");
        line.clearRequests();
        premuto = clk.nowMs();
        QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &f12);
    });
    form.letturaCanaleRulliBtn->click();   // returns when the reading ends
    ASSERT_GE(premuto, 0);
    EXPECT_EQ(risultato, QDialog::Accepted);
    EXPECT_FALSE(form.LETTURAPESO);
    EXPECT_EQ(form.letturaCanaleRulliBtn->text(), "START [F4]");
    QList<benchsim::ReceivedRequest> cambi;
    for (const benchsim::ReceivedRequest& r : line.requests())
        if (r.letter == 'C')
            cambi << r;
    ASSERT_EQ(cambi.size(), 1);
    EXPECT_EQ(cambi.first().data, QByteArray("A"));
    EXPECT_GE(cambi.first().atMs - premuto, 1000);
}

// On a platform bench with the new plate boards, opening the detail view while the platform
// reading runs, and going back while the detail reading runs, end each reading through its
// own START/STOP button: both read "START" again.
TEST_F(RollerBench, PlatformAndDetailReadingsEndThroughTheirButtons)
{
    TPROGRAMMA p;
    p.TIPOPFR = 0;
    p.TIPOSCHEDA = 1;
    p.NUMPIASTRETOT = 4;
    p.flagNuovaSchedaPiastre = true;
    p.EXE_DIR = logs;
    p.cypress = c.get();
    for (int ch = 1; ch <= 8; ++ch) {
        c->canaliINDIRIZZO[ch] = 1;
        c->canaliHARDWARE[ch] = ch;
    }
    p.BAUDRATE = 115200;
    ServiziProva s;
    s.CONFIGURAZIONE.NUMPORTA = 5;
    TFORMTARATURAPIASTRE form(p, s);
    form.FormActivate();
    QPushButton* indietro = form.indietroBtn;

    if (form.LETTURAPESO)   // a set flag with no reading running: one press clears it
        form.AVVIOSTOPMISURA->click();
    clk.schedule(clk.nowMs() + 500, [&] {
        EXPECT_EQ(form.AVVIOSTOPMISURA->text(), "STOP [F4]");
        form.dettaglioBtn->click();
    });
    form.AVVIOSTOPMISURA->click();   // returns when the reading ends
    EXPECT_FALSE(form.LETTURAPESO);
    EXPECT_EQ(form.AVVIOSTOPMISURA->text(), "START [F4]");
    EXPECT_FALSE(form.panelDettaglio->isHidden());

    // The detail zeroing keeps every way out of the view closed while it waits.
    bool chiusoDuranteAzzeramento = false;
    clk.schedule(clk.nowMs() + 100, [&] { chiusoDuranteAzzeramento = !indietro->isEnabled() && !form.startBtnDettaglio->isEnabled(); });
    form.zeroBtnDettaglio->click();
    EXPECT_TRUE(chiusoDuranteAzzeramento);
    EXPECT_TRUE(indietro->isEnabled());

    clk.schedule(clk.nowMs() + 500, [&] {
        EXPECT_EQ(form.startBtnDettaglio->text(), "STOP");
        indietro->click();
    });
    form.startBtnDettaglio->click();
    EXPECT_EQ(form.startBtnDettaglio->text(), "START");
    EXPECT_TRUE(form.panelDettaglio->isHidden());

    // A board's new address goes out at the press, with no question first.
    platform::DialogScript dialoghi;
    form.indirizzoAttualeEdit->setText("1");
    form.newAddressEdit->setText("7");
    form.impostaIndirizzoBtn->click();
    EXPECT_EQ(board1.config().address, 7);
    EXPECT_FALSE(dialoghi.texts().join("\n").contains("Impostare l'indirizzo")) << dialoghi.texts().join("\n").toStdString();
}

namespace {

// A car roller bench's calibration form, its weight channel's board refusing to switch its
// inputs: the refusal is only logged. "Zero Sensori" (F3) zeroes the cells and shows
// nothing; the reading (F4) shows its values; "Zero Sensori" pressed while the reading
// runs zeroes, and the reading goes on.
TEST_F(RollerBench, AFailedSwitchLeavesTheRollerZeroingAndReadingGoing)
{
    TabellaRulli tabella(QStringLiteral("formrullicommutazione"));
    TPROGRAMMA p = programmaRulli(*c, logs);
    board1.config().gruppoA[1].zero = 40;
    TFORMTARATURAPIASTRE form(p, tabella.s);
    form.FormActivate();
    ASSERT_TRUE(form.ZEROSENSORI->isVisibleTo(&form));
    board1.setFault('C', benchsim::BoardFault::outcome(1));
    platform::DialogScript dialoghi;
    const auto premi = [&form](int tasto) {
        QKeyEvent k(QEvent::KeyPress, tasto, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &k);
    };

    c->zeriCorretti[1] = -777;
    line.clearRequests();
    premi(Qt::Key_F3);
    EXPECT_NEAR(c->zeriCorretti[1], 40, 1);
    EXPECT_EQ(line.count('C', 1), 1);
    EXPECT_EQ(form.letturaCanaleRulliBtn->text(), "START [F4]");
    EXPECT_FALSE(form.LETTURAPESO);

    // 100 kg on the scale while it reads, taken off for the zeroing.
    line.scenario().set(benchsim::quantity::pesoSX, 100);
    QString letto, durante, dopo;
    bool inLettura = false;
    int lettureDopoLoZero = 0;
    clk.schedule(clk.nowMs() + 3000, [&] {
        letto = form.lblPesoKg->text();
        c->zeriCorretti[1] = -777;
        line.scenario().set(benchsim::quantity::pesoSX, 0);
        premi(Qt::Key_F3);   // through the running reading
        line.scenario().set(benchsim::quantity::pesoSX, 100);
        durante = form.letturaCanaleRulliBtn->text();
        inLettura = form.LETTURAPESO;
        lettureDopoLoZero = line.count('R', 1);
        form.lblPesoKg->clear();
    });
    clk.schedule(clk.nowMs() + 6000, [&] {
        dopo = form.lblPesoKg->text();
        lettureDopoLoZero = line.count('R', 1) - lettureDopoLoZero;
        premi(Qt::Key_F4);
    });
    premi(Qt::Key_F4);   // returns when the reading ends
    EXPECT_NEAR(letto.toInt(), 100, 2) << letto.toStdString();
    EXPECT_NEAR(c->zeriCorretti[1], 40, 1);
    EXPECT_EQ(durante, "STOP [F4]");
    EXPECT_TRUE(inLettura);
    EXPECT_GE(lettureDopoLoZero, 15);
    EXPECT_NEAR(dopo.toInt(), 100, 2) << dopo.toStdString();
    EXPECT_EQ(form.letturaCanaleRulliBtn->text(), "START [F4]");
    EXPECT_TRUE(dialoghi.texts().isEmpty()) << dialoghi.texts().join("|").toStdString();
    EXPECT_TRUE(log("error.log").contains("Errore commutazione canale PESO"));

    // The selected channel's own zero (enabled by "Calibra") switches nothing first and
    // shows nothing: its outcome goes to the log.
    line.scenario().set(benchsim::quantity::pesoSX, 0);
    form.tecnicoAbilitatoOrvane = true;
    form.taraCanaleBtn->setEnabled(true);
    dialoghi.answer(QMessageBox::Yes);
    form.taraCanaleBtn->click();
    ASSERT_TRUE(form.zeroPesoRulliBtn->isEnabled());
    const int domande = dialoghi.texts().size();
    c->zeriCorretti[1] = -777;
    line.clearRequests();
    form.zeroPesoRulliBtn->click();
    EXPECT_NEAR(c->zeriCorretti[1], 40, 1);
    EXPECT_EQ(line.count('C', 1), 0);
    EXPECT_EQ(dialoghi.texts().size(), domande);
}

// A truck roller bench with a board a side: both boards' versions are traced with the
// debug option, and the brake then the weight cells zeroed.
TEST_F(RollerBench, TruckCalibrationFormTracesBothBoards)
{
    TPROGRAMMA p = programmaRulli(*c, logs);
    p.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
    p.INDIRIZZOBANCO2 = QStringLiteral("2");
    p.FLAGDEBUG = true;
    board1.config().versione = QStringLiteral("TRU rev4 2.1");
    board2.config().versione = QStringLiteral("TRU rev4 2.2");
    TabellaRulli tabella(QStringLiteral("formrullicamion"));
    TFORMTARATURAPIASTRE form(p, tabella.s);
    form.FormActivate();
    const QString tracce = log("error.log");
    EXPECT_TRUE(tracce.contains("Tipo impianto RULLIAUTOCARRO"));
    EXPECT_TRUE(tracce.contains("Scheda centrale TRU rev4 2.1"));
    EXPECT_TRUE(tracce.contains("Scheda centrale TRU rev4 2.2"));
    EXPECT_LT(tracce.indexOf("Azzeramento celle freno in corso..."), tracce.indexOf("Azzeramento celle in corso..."));
    EXPECT_EQ(line.count('C', 2), 2);   // the second board: brake, then weight inputs
}

// A platform bench with the new plate boards: F5 starts and stops the platform reading as
// F4 does (the detail view opens by its button only); F3 in the detail view zeroes the
// platform channel, not the detail board. The detail view takes the platform panel's
// place, titled by the plate; a board with single cells has no one brake cell but a switch
// between its weight and brake cells. PESO and FRENO leave SCRIVI as it is; a new plate
// number disables it.
TEST_F(RollerBench, PlatformKeysAndTheDetailView)
{
    TPROGRAMMA p;
    p.TIPOPFR = 0;
    p.TIPOSCHEDA = 1;
    p.NUMPIASTRETOT = 4;
    p.flagNuovaSchedaPiastre = true;
    p.EXE_DIR = logs;
    p.cypress = c.get();
    p.BAUDRATE = 115200;
    for (int ch = 1; ch <= 8; ++ch) {
        c->canaliINDIRIZZO[ch] = 1;
        c->canaliHARDWARE[ch] = ch;
    }
    TabellaRulli tabella(QStringLiteral("formpiattaformatasti"));
    tabella.riga({{"TIPOPFR", "K3240"}, {"VERFIRMWARE", "NP 2.0"}});
    line.scenario().set(benchsim::quantity::pesoSX, 100);
    TFORMTARATURAPIASTRE form(p, tabella.s);
    form.tecnicoAbilitatoOrvane = true;
    form.FormActivate();
    ASSERT_FALSE(form.dettaglioBtn->isHidden());
    EXPECT_FALSE(form.ZEROSENSORI->isVisibleTo(&form));
    // The start-up zeroing of a plate bench's channels leaves the plate boards' marks
    // blank, black on white, and "Tara Vuvived" enabled.
    EXPECT_TRUE(form.BTNTARAVUVIVED->isEnabled());
    for (std::size_t b = 1; b <= 4; ++b) {
        EXPECT_EQ(form.VUVIVED[b]->text(), "----------") << b;
        EXPECT_TRUE(form.VUVIVED[b]->styleSheet().contains("background-color:white;color:black")) << b;
    }
    const auto premi = [&form](int tasto) {
        QKeyEvent k(QEvent::KeyPress, tasto, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &k);
    };
    platform::DialogScript dialoghi;
    // F8 on a plate bench: no brake reference to switch, nothing changes.
    premi(Qt::Key_F8);
    EXPECT_TRUE(form.labelMoltiplicatore->text().isEmpty());
    EXPECT_TRUE(form.visualizzazionePosCalibraFreno.isEmpty());
    // F3 zeroes the platform channel before "CALIBRA" has enabled its button too.
    ASSERT_FALSE(form.AzzeramentoVuvivedBtn->isEnabled());
    premi(Qt::Key_F3);
    EXPECT_EQ(dialoghi.texts(), QStringList{"Azzeramento eseguito"});
    dialoghi.answer(QMessageBox::Yes);
    form.calibraPiattaforma->click();
    ASSERT_TRUE(form.scriviBtn->isEnabled());
    premi(Qt::Key_F2);   // the brake, then the weight again
    premi(Qt::Key_F1);
    EXPECT_TRUE(form.scriviBtn->isEnabled());
    EXPECT_TRUE(form.cancellaPuntiBtn->isEnabled());

    c->logFlag = true;
    QString inLettura, valore;
    clk.schedule(clk.nowMs() + 1000, [&] {
        inLettura = form.AVVIOSTOPMISURA->text();
        valore = form.VALORENEWTON->text();
        premi(Qt::Key_F5);
    });
    premi(Qt::Key_F5);   // returns when the reading ends
    c->logFlag = false;
    EXPECT_EQ(inLettura, "STOP [F4]");
    EXPECT_FALSE(valore.isEmpty());
    EXPECT_NE(valore, "ERRORE");
    EXPECT_EQ(form.AVVIOSTOPMISURA->text(), "START [F4]");
    EXPECT_FALSE(form.LETTURAPESO);
    EXPECT_TRUE(form.panelDettaglio->isHidden());
    const QString tracce = log("error.log");
    for (const char* riga : {"*************** VALORE ************", "Indirizzo scheda: 1", "Canale : 1",
                             "Lettura dati canale: 1", "Lettura dati eseguita"})
        EXPECT_TRUE(tracce.contains(QLatin1String(riga))) << riga;

    form.dettaglioBtn->click();
    EXPECT_FALSE(form.panelDettaglio->isHidden());
    EXPECT_TRUE(form.TARATURAPIASTREXARN->isHidden());
    EXPECT_EQ(form.labelTitoloVuvived->text(), "PIATTAFORMA ANTERIORE SINISTRA");
    EXPECT_EQ(form.editIndirizzoVuvived->text(), "1");
    EXPECT_FALSE(form.panelFreno->isVisibleTo(&form));
    EXPECT_TRUE(form.panelPesoFrenoSwitch->isVisibleTo(&form));
    EXPECT_TRUE(form.pesoBtnSwitch->styleSheet().contains("green"));
    EXPECT_TRUE(form.frenoBtnSwitch->styleSheet().contains("rgb(0,64,128)"));
    form.frenoBtnSwitch->click();
    EXPECT_EQ(form.labelPesoMedia->text(), "FRENO TOTALE");
    EXPECT_TRUE(form.frenoBtnSwitch->styleSheet().contains("green"));
    EXPECT_TRUE(form.pesoBtnSwitch->styleSheet().contains("rgb(0,64,128)"));
    form.pesoBtnSwitch->click();
    EXPECT_EQ(form.labelPesoMedia->text(), "PESO TOTALE");

    // F3 in the detail view: the platform channel's zero and its message; the detail
    // board's zeroing (ten readings of each cell) does not run.
    form.AzzeramentoVuvivedBtn->setEnabled(true);
    const int letturePrima = line.count('R', 1);
    premi(Qt::Key_F3);
    EXPECT_TRUE(dialoghi.texts().contains("Azzeramento eseguito") || dialoghi.texts().contains("Errore durante l'azzeramento"))
        << dialoghi.texts().join("|").toStdString();
    EXPECT_LT(line.count('R', 1) - letturePrima, 80);

    form.indietroBtn->click();
    EXPECT_TRUE(form.panelDettaglio->isHidden());
    EXPECT_FALSE(form.TARATURAPIASTREXARN->isHidden());
    form.INDIRIZZOPIATTAFORMA->setValue(2);
    EXPECT_FALSE(form.scriviBtn->isEnabled());
    EXPECT_FALSE(form.cancellaPuntiBtn->isEnabled());
}

} // namespace

namespace {

// Services whose translation marks what it translated.
class ConTabellaTradotta : public ConTabella {
public:
    QString TRADUCI(const QString& testo) override { return "[" + testo + "]"; }
};

void premiTasto(QWidget& w, int tasto)
{
    QKeyEvent k(QEvent::KeyPress, tasto, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &k);
}

// The roller panel of a car roller bench: the texts the form translates (its title, the
// channel's name as the activation gives it, its questions) and those it shows as written
// (the zeroing's titles, a chosen channel's name, its messages); the units; a brake
// channel's values at the cell; F8 switching where a brake value refers to.
TEST_F(RollerBench, RollerPanelTextsUnitsAndBrakeCellValues)
{
    TDM dm;
    dm.setDatabaseFolder(testutil::freshDir(QStringLiteral("formrullitesti")));
    ASSERT_TRUE(AGGIORNA_STRUTTURA_DATABASE(dm));
    ConTabellaTradotta s;
    s.t = &dm.TARATURA;
    s.CONFIGURAZIONE.TIPOPFR = QStringLiteral("K2358");
    s.CONFIGURAZIONE.NUMPORTA = 5;
    TPROGRAMMA p = programmaRulli(*c, logs);
    TFORMTARATURAPIASTRE form(p, s);
    form.tecnicoAbilitatoOrvane = true;
    form.FormActivate();
    EXPECT_EQ(form.Label1->text(), "[VERIFICA METROLOGICA RULLI]");
    platform::DialogScript dialoghi;
    form.visualizzaPuntiTaraturaRulliBtn->click();
    ASSERT_EQ(dialoghi.texts().size(), 1);
    EXPECT_EQ(dialoghi.texts().last(), "Non sono ancora stati configurati dei punti di taratura per il[Peso]");

    // "Zero Sensori": its titles as written.
    QStringList titoli;
    std::function<void()> guarda = [&] {
        if (titoli.isEmpty() || titoli.last() != form.Label1->text())
            titoli << form.Label1->text();
        if (form.Label1->text() != "VERIFICA METROLOGICA RULLI")
            clk.scheduleIn(5, guarda);
    };
    clk.scheduleIn(1, guarda);
    premiTasto(form, Qt::Key_F3);
    EXPECT_EQ(titoli, QStringList{"AZZERAMENTO IN CORSO - ATTENDERE"});
    EXPECT_EQ(form.Label1->text(), "VERIFICA METROLOGICA RULLI");

    // The unit shown beside the value to write follows the choice.
    EXPECT_EQ(form.labelUM->text(), "Kg");
    premiTasto(*form.rgUnitaMisura, Qt::Key_Down);
    EXPECT_EQ(form.labelUM->text(), "N");

    // The left brake: its name as the item's own, its zoom titled by it.
    premiTasto(*form.radioGroupCanaliRulli, Qt::Key_Down);
    ASSERT_EQ(form.radioGroupCanaliRulli->currentIndex(), 1);
    form.visualizzaPuntiTaraturaRulliBtn->click();
    EXPECT_EQ(dialoghi.texts().last(), "Non sono ancora stati configurati dei punti di taratura per ilFreno sinistro");
    premiTasto(form, Qt::Key_F5);
    EXPECT_EQ(form.titoloZoom->text(), "Freno sinistro");
    premiTasto(form, Qt::Key_F5);

    // The reset's question translated; a value below 1 refused as written.
    dialoghi.answer(QMessageBox::Yes);
    form.taraCanaleBtn->click();
    EXPECT_TRUE(dialoghi.texts().last().startsWith("[La CALIBRAZIONE dello strumento")) << dialoghi.texts().last().toStdString();
    form.valorePesoScrittoRulli->setText("0");
    form.scriviPesoRulliBtn->click();
    EXPECT_EQ(dialoghi.texts().last(), "Inserire un valore > 0");

    // A brake read: the values at the cell, kilograms and newton, each in its label.
    line.scenario().set(benchsim::quantity::frenoSX, 440);
    QString kg, newton;
    bool visibili = false;
    clk.schedule(clk.nowMs() + 4000, [&] {
        kg = form.lblValoreAllaCellaKg->text();
        newton = form.lblValoreAllaCellaN->text();
        visibili = form.lblValoreAllaCellaKg->isVisibleTo(&form) && form.lblValoreAllaCellaN->isVisibleTo(&form);
        premiTasto(form, Qt::Key_F4);
    });
    premiTasto(form, Qt::Key_F4);   // returns when the reading ends
    EXPECT_TRUE(visibili);
    bool okKg = false, okN = false;
    const int cellaKg = kg.toInt(&okKg), cellaN = newton.toInt(&okN);
    ASSERT_TRUE(okKg && okN) << kg.toStdString() << " " << newton.toStdString();
    EXPECT_GT(cellaKg, 0);
    EXPECT_NEAR(cellaN, cellaKg * 9.81, 9.81);

    // F8: the brake value's reference from the cell to the roller's periphery and back.
    EXPECT_EQ(form.visualizzazionePosCalibraFreno, "CELLA");
    premiTasto(form, Qt::Key_F8);
    EXPECT_EQ(form.visualizzazionePosCalibraFreno, "RULLO");
    for (const QPushButton* b : {form.posizioneBtn, form.cambioPosizioneBtn})
        EXPECT_EQ(b->text(), "RULLO [F8]") << b->objectName().toStdString();
    for (const QLabel* l : {form.labelMoltiplicatore, form.labelPosizioneLettura})
        EXPECT_EQ(l->text(), "[VALORE ALLA PERIFERIA DEL RULLO]") << l->objectName().toStdString();
    // The second switch does what F8 does.
    form.cambioPosizioneBtn->click();
    EXPECT_EQ(form.visualizzazionePosCalibraFreno, "CELLA");
    for (const QPushButton* b : {form.posizioneBtn, form.cambioPosizioneBtn})
        EXPECT_EQ(b->text(), "CELLA [F8]") << b->objectName().toStdString();
    for (const QLabel* l : {form.labelMoltiplicatore, form.labelPosizioneLettura})
        EXPECT_EQ(l->text(), "[VALORE SULLA CELLA DI CARICO]") << l->objectName().toStdString();
}

} // namespace

namespace {

// The drift plate: its zero when the panel opens, the reading that takes the ratios from
// their boxes as they are typed (',' or '.'), and a ratio set from known millimetres.
TEST_F(RollerBench, DriftPlateReadsWithTheRatiosAsTyped)
{
    TabellaRulli tabella(QStringLiteral("formderiva"));
    TPROGRAMMA p = programmaRulli(*c, logs);
    p.INDIRIZZOMOTORI = QStringLiteral("1");
    tabella.riga({{"RAPPORTOVOLTMM", 0.02}, {"RAPPORTOVOLTMM2", 0.03}});
    line.scenario().set(benchsim::quantity::potenziometro, 2000);
    TFORMTARATURAPIASTRE form(p, tabella.s);
    form.FormActivate();
    form.btnDeriva->click();
    const int zero = form.mVZero->text().toInt();
    ASSERT_FALSE(form.mVZero->text().isEmpty());
    // The drift panel stands in the roller panel's place; its switch stays to bring it back.
    EXPECT_TRUE(form.panelDeriva->isVisibleTo(&form));
    EXPECT_FALSE(form.letturaCanaleRulliBtn->isVisibleTo(&form));
    EXPECT_TRUE(form.btnDeriva->isVisibleTo(&form));
    EXPECT_EQ(form.btnDeriva->text(), "PESE/FRENI");

    line.scenario().set(benchsim::quantity::potenziometro, 1000);
    form.rapportoVoltMM->setText(QStringLiteral("0,05"));
    QString differenza, millimetri;
    clk.schedule(clk.nowMs() + 1000, [&] {
        differenza = form.diffTensioneDeriva->text();
        millimetri = form.mmDeriva->text();
        form.startDeriva->click();
    });
    form.startDeriva->click();   // returns when the reading ends
    const int diff = differenza.toInt();
    ASSERT_GT(diff, 0) << differenza.toStdString() << " zero " << zero;
    EXPECT_EQ(millimetri, testoMillimetri(diff * 0.05));
    EXPECT_EQ(form.startDeriva->text(), "START");

    form.edMMCalibSX->setText(QStringLiteral("10"));
    form.setRapportoSX->click();
    EXPECT_DOUBLE_EQ(tabella.s.CONFIGURAZIONE.RAPPORTOVOLTMM, 10.0 / diff);
    EXPECT_DOUBLE_EQ(p.rapportoMillivoltMillimetri, 10.0 / diff);
    EXPECT_EQ(form.rapportoVoltMM->text(), testoRapporto(10.0 / diff));
    EXPECT_DOUBLE_EQ(tabella.s.CONFIGURAZIONE.RAPPORTOVOLTMM2, 0.03);

    form.btnDeriva->click();
    EXPECT_FALSE(form.panelDeriva->isVisibleTo(&form));
    EXPECT_TRUE(form.letturaCanaleRulliBtn->isVisibleTo(&form));
    EXPECT_EQ(form.btnDeriva->text(), "DERIVA");
}

// The panels switched while the drift plate is read: the reading goes on behind the roller
// panel (its value follows the plate there too), and back on the drift panel its button
// still reads "STOP" over a value that follows the plate; the next press stops it.
TEST_F(RollerBench, DriftReadingGoesOnWhileTheRollerPanelIsShown)
{
    TabellaRulli tabella(QStringLiteral("derivadietro"));
    TPROGRAMMA p = programmaRulli(*c, logs);
    p.INDIRIZZOMOTORI = QStringLiteral("1");
    tabella.riga({{"RAPPORTOVOLTMM", 0.05}, {"RAPPORTOVOLTMM2", 0.05}});
    line.scenario().set(benchsim::quantity::potenziometro, 2000);
    TFORMTARATURAPIASTRE form(p, tabella.s);
    form.FormActivate();
    form.btnDeriva->click();
    // What the form shows at a moment of the reading.
    struct Vista {
        bool deriva = false;
        QString bottone, tensione, zero, differenza;
    };
    const auto vista = [&form] {
        return Vista{form.panelDeriva->isVisibleTo(&form), form.startDeriva->text(), form.tensioneDeriva->text(),
                     form.mVZero->text(), form.diffTensioneDeriva->text()};
    };
    Vista inizio, dietro, ritorno, dopo;
    const qint64 t0 = clk.nowMs();
    clk.schedule(t0 + 1000, [&] {
        inizio = vista();
        form.btnDeriva->click();   // to the roller panel
        line.scenario().set(benchsim::quantity::potenziometro, 1500);
    });
    clk.schedule(t0 + 2000, [&] {
        dietro = vista();
        form.btnDeriva->click();   // back: the zero is taken again
    });
    clk.schedule(t0 + 2500, [&] {
        ritorno = vista();
        line.scenario().set(benchsim::quantity::potenziometro, 1200);
    });
    clk.schedule(t0 + 3500, [&] {
        dopo = vista();
        form.startDeriva->click();
    });
    clk.schedule(t0 + 60000, [&] { form.reject(); });   // a reading that does not stop
    form.startDeriva->click();   // returns when the reading ends
    EXPECT_LT(clk.nowMs() - t0, 3600) << "the press after the switch stopped the reading";
    EXPECT_EQ(form.startDeriva->text(), "START");

    EXPECT_TRUE(inizio.deriva);
    EXPECT_EQ(inizio.bottone, "STOP");
    EXPECT_FALSE(dietro.deriva);
    EXPECT_EQ(dietro.bottone, "STOP");
    EXPECT_NE(dietro.tensione, inizio.tensione) << "the reading went on behind the roller panel";
    EXPECT_TRUE(ritorno.deriva);
    EXPECT_EQ(ritorno.bottone, "STOP");
    EXPECT_EQ(ritorno.zero, dietro.tensione) << "the zero taken on the way back";
    EXPECT_EQ(ritorno.tensione, ritorno.zero);
    EXPECT_EQ(dopo.bottone, "STOP");
    EXPECT_NE(dopo.tensione, ritorno.tensione) << "the value follows the plate";
    EXPECT_EQ(dopo.differenza.toInt(), dopo.zero.toInt() - dopo.tensione.toInt());
    EXPECT_GT(dopo.differenza.toInt(), 0);
}

// A platform point written by F7 after "CALIBRA": a value in newton stored in kilograms, a
// second write of the same load asks under its translated title and No keeps the row.
TEST_F(RollerBench, PlatformPointWrittenByF7AsksBeforeOverwriting)
{
    TPROGRAMMA p;
    p.TIPOPFR = 0;
    p.TIPOSCHEDA = 1;
    p.NUMPIASTRETOT = 4;
    p.EXE_DIR = logs;
    p.cypress = c.get();
    p.BAUDRATE = 115200;
    for (int ch = 1; ch <= 8; ++ch) {
        c->canaliINDIRIZZO[ch] = 1;
        c->canaliHARDWARE[ch] = ch;
    }
    TDM dm;
    dm.setDatabaseFolder(testutil::freshDir(QStringLiteral("formpiattaformapunti")));
    ASSERT_TRUE(AGGIORNA_STRUTTURA_DATABASE(dm));
    ConTabellaTradotta s;
    s.t = &dm.TARATURA;
    s.CONFIGURAZIONE = configurazioneDallaRiga(dm, {{"TIPOPFR", "K3240"}, {"NUMPORTA", 5}});
    TFORMTARATURAPIASTRE form(p, s);
    form.tecnicoAbilitatoOrvane = true;
    form.FormActivate();   // zeroes the plates unloaded
    line.scenario().set(benchsim::quantity::pesoSX, 100);
    platform::DialogScript dialoghi;
    dialoghi.answer(QMessageBox::Yes);
    form.calibraPiattaforma->click();
    premiTasto(*form.radioGroupUnitaMisura, Qt::Key_Down);
    ASSERT_EQ(form.labelUnita->text(), "N");
    TTABELLATARATURA tabella(dm.TARATURA);
    TPUNTITARATURA punti;
    const struct {
        QMessageBox::StandardButton risposta;
        const char* fatto;   // the message after the write, "" for none
    } casi[] = {{QMessageBox::Yes, "Scrittura punto di calibrazione eseguito"}, {QMessageBox::No, ""}};
    for (const auto& k : casi) {
        dialoghi.clear();
        dialoghi.answer(k.risposta);
        form.valoreCalibrazione->setText("981");
        premiTasto(form, Qt::Key_F7);
        ASSERT_TRUE(tabella.leggi(1, punti));
        EXPECT_DOUBLE_EQ(punti.P[1], 100) << k.fatto;
        EXPECT_DOUBLE_EQ(punti.P[2], 0) << k.fatto;
        EXPECT_GT(punti.V[1], 0) << k.fatto;
        EXPECT_EQ(dialoghi.texts().filter("Scrittura punto").join("|"), QString::fromLatin1(k.fatto)) << k.fatto;
    }
    // The second write's question: text and title through the translation.
    ASSERT_FALSE(dialoghi.calls().isEmpty());
    EXPECT_EQ(dialoghi.calls().first().text, "[Punto già presente sovrascrivere il punto precedente?]");
    EXPECT_EQ(dialoghi.calls().first().caption, "[Scrittura punto calibrazione]");
    dialoghi.clear();
    form.visualizzaPuntiBtn->click();
    EXPECT_EQ(dialoghi.texts(), QStringList{"100"});
}

// The ratios of the configuration row shown "#0.000" at activation: no thousands grouping,
// so a large ratio's box still reads back as the ratio it shows.
TEST_F(RollerBench, DriftRatiosShownAsTheirPatternWithoutGrouping)
{
    TabellaRulli tabella(QStringLiteral("formrapporti"));
    TPROGRAMMA p = programmaRulli(*c, logs);
    tabella.riga({{"RAPPORTOVOLTMM", 1234.5}, {"RAPPORTOVOLTMM2", 0.03}});
    TFORMTARATURAPIASTRE form(p, tabella.s);
    form.FormActivate();
    const QString virgola = QLocale::system().decimalPoint();
    EXPECT_EQ(form.rapportoVoltMM->text(), "1234" + virgola + "500");
    EXPECT_EQ(form.rapportoVoltMM2->text(), "0" + virgola + "030");
    EXPECT_DOUBLE_EQ(rapportoDaTesto(form.rapportoVoltMM->text()).value_or(-1), 1234.5);
}

} // namespace

