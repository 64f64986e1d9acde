// The connection test against simulated boards on several lines, in process under the
// manual clock: what it shows, what it stores in the configuration row and the parameter
// store, and the searches over the ports and the plate addresses.

#include "instruments/testconnessione.h"

#include "benchsim/lineeschede.h"
#include "instruments/connectscheda.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "stato/impiantoprogramma.h"
#include "stato/programma.h"
#include "store/database.h"
#include "store/dm.h"
#include "store/parameterstore.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <memory>

using namespace testconnessione;

namespace {

// The configuration being edited, as the form would give it.
struct Modifica final : LinkConfigurazione {
    QString p = "COM1", b = "115200", m, n;
    QString porta() const override { return p; }
    void setPorta(const QString& x) override { p = x; }
    QString baudrate() const override { return b; }
    QString modello() const override { return m; }
    QString numeroSerie() const override { return n; }
    bool sospensioni() const override { return false; }
    bool deriva() const override { return false; }
};

class Connessione : public ::testing::Test {
protected:
    platform::ManualClock clk;
    platform::ScopedClock useClock{clk};
    platform::DialogScript dialoghi;
    benchsim::LineeSchede linee{benchsim::LineeSchede::Modo::InProcess};
    QString home = testutil::freshDir(QStringLiteral("testconnessione"));
    std::unique_ptr<TDM> dm = std::make_unique<TDM>();
    std::unique_ptr<ParameterStore> store;
    TPROGRAMMA programma;
    std::unique_ptr<TconnectScheda> scheda = std::make_unique<TconnectScheda>();
    Modifica link;
    std::unique_ptr<ImpiantoProgramma> impianto;

    void SetUp() override
    {
        dm->setDatabaseFolder(home);
        ASSERT_TRUE(AGGIORNA_STRUTTURA_DATABASE(*dm));
        ASSERT_TRUE(dm->CONFIGURAZIONE.open());
        store = std::make_unique<ParameterStore>(*dm);
        programma.EXE_DIR = home;
        programma.INDIRIZZOMOTORI = "1";
        programma.INDIRIZZOBANCO1 = "2";
        programma.INDIRIZZOBANCO2 = "3";
        programma.INDIRIZZOVUVIVED = "2";
        scheda->logFolder = home;
        scheda->logFlag = false;
        impianto = std::make_unique<ImpiantoProgramma>(programma, dm->CONFIGURAZIONE, *store);
    }
    void TearDown() override
    {
        scheda.reset();
        impianto.reset();
        store.reset();
        dm.reset();
    }

    std::unique_ptr<TestConnessione> test(const QString& modello)
    {
        link.m = modello;
        auto t = std::make_unique<TestConnessione>(*scheda, link, *impianto);
        t->MODELLOPFR = modello;
        return t;
    }
    QString conf(const char* col) { return dm->CONFIGURAZIONE.fieldByName(col).asString(); }
    void setConf(const char* col, const QString& v)
    {
        ASSERT_TRUE(dm->CONFIGURAZIONE.edit());
        dm->CONFIGURAZIONE.fieldByName(col).setAsString(v);
        ASSERT_TRUE(dm->CONFIGURAZIONE.post());
    }
    // Addresses the V requests of a line went to, in order.
    static QList<int> indirizziV(const benchsim::ControllerBoardLine& l)
    {
        QList<int> out;
        for (const auto& r : l.requests())
            if (r.letter == 'V')
                out << r.address;
        return out;
    }
};

TEST(TestConnessioneTesti, RepliesAndSerialNumbers)
{
    struct Caso {
        const char* risposta;
        const char* versione;
        const char* serie;
    } casi[] = {
        {"V1#123@S456D789", "V1", "123"},
        {"V1#123S456D789", "V1", ""},          // no at sign: no serial number
        {"V1@9#123", "V1@9", ""},              // the at sign before the "#"
        {"SCHEDA 2.1", "SCHEDA 2.1", ""},
        {"#77@", "", "77"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.risposta);
        EXPECT_EQ(parteVersione(c.risposta), c.versione);
        EXPECT_EQ(numeroSerie(c.risposta), c.serie);
    }
    for (const char* s : {"AB12000", "12x45", "12X45", ""})
        EXPECT_FALSE(numeroSerieUsabile(s)) << s;
    EXPECT_TRUE(numeroSerieUsabile("12345"));
    EXPECT_TRUE(numeroSerieUsabile("1000A"));

    // The accessory serials of a reply with a "#": after the at sign, or after the "#"
    // without one; the "S" and "D" of the version text before them never count. "-" is
    // a serial that is not set.
    struct Accessori {
        const char* risposta;
        const char* sospensioni;
        const char* deriva;
    } accessori[] = {
        {"SD-V1#123@S456D789", "456", "789"},
        {"SD-V1#123@S456", "456", "-"},
        {"SD-V1#123@D789", "-", "789"},
        {"SD-V1#123", "-", "-"},
        {"V1#123S456D789", "456", "789"},     // no at sign: the text after the "#"
        {"SCHEDA 2.1#77S1D2", "1", "2"},
        {"V1#123@D789S456", "", "789S456"},   // the "D" first: no suspension serial
        {"SD-V1 S4D5", "-", "-"},             // no "#": nothing
    };
    for (const auto& c : accessori) {
        SCOPED_TRACE(c.risposta);
        const SerieAccessorie a = serieAccessorie(c.risposta);
        EXPECT_EQ(a.sospensioni.value_or("-"), QString(c.sospensioni));
        EXPECT_EQ(a.deriva.value_or("-"), QString(c.deriva));
    }

    EXPECT_EQ(indirizzoSuccessivo("2"), "71");
    EXPECT_EQ(indirizzoSuccessivo("71"), "72");
    EXPECT_EQ(indirizzoSuccessivo("72"), "2");
    EXPECT_EQ(indirizzoSuccessivo("5"), "5");
    EXPECT_EQ(nomePorta("COM12"), "\\\\.\\COM12");
    EXPECT_EQ(baudDaTesto("57600"), 57600u);
    EXPECT_EQ(baudDaTesto("57k"), 0u);
}

TEST_F(Connessione, SingleBoardWithSerialsOfTheAccessories)
{
    linee.scheda("COM1", 1, "V1#123@S456D789");
    auto t = test("K2358 XX");
    t->apri();
    EXPECT_EQ(t->righe[1], "SCHEDA UNICA VERSIONE: V1");
    EXPECT_EQ(t->numSerie, "123");
    EXPECT_TRUE(t->schedaNuova);
    EXPECT_EQ(t->NUMSERIESOS, "456");
    EXPECT_EQ(t->NUMSERIEDER, "789");
    EXPECT_EQ(programma.TIPOPFR, 1);
    EXPECT_EQ(conf("VERFIRMWARE"), "V1");
    EXPECT_EQ(conf("NUMSERIE"), "123");
    EXPECT_FALSE(t->pannelloNumeroSerie);
    EXPECT_TRUE(dialoghi.calls().isEmpty());
    EXPECT_FALSE(t->ricercaVisibile);
    EXPECT_EQ(t->captionRicerca2, "RICERCA SU COM1");
    EXPECT_EQ(t->titolo, "TIPO PROVA FRENI: RULLI | IMPIANTO:  | MODELLO: K2358");
    t->chiudi({});
    EXPECT_EQ(conf("NUMSERIE"), "123");
}

TEST_F(Connessione, ReplyWithoutAtSignAsksForTheSerialNumber)
{
    linee.scheda("COM1", 1, "V1#123S456D789");
    auto t = test("K2358 XX");
    t->apri();
    EXPECT_EQ(t->numSerie, "");
    // The accessories' serials still follow the "#".
    EXPECT_EQ(t->NUMSERIESOS, "456");
    EXPECT_EQ(t->NUMSERIEDER, "789");
    EXPECT_TRUE(t->pannelloNumeroSerie);
    EXPECT_TRUE(t->memorizzaDB);
    EXPECT_EQ(dialoghi.texts(), QStringList{"Inserire il numero di serie dello strumento"});
    // OK with an empty serial stays; a typed one is stored when the form closes.
    EXPECT_FALSE(t->ok({}));
    EXPECT_EQ(dialoghi.texts().last(), "Inserire un numero di serie valido");
    EXPECT_TRUE(t->ok("5555"));
    t->chiudi("5555");
    EXPECT_EQ(conf("NUMSERIE"), "5555");
}

TEST_F(Connessione, UsableStoredSerialWinsOverTheBoards)
{
    setConf("NUMSERIE", "12345");
    linee.scheda("COM1", 1, "V1#999@");
    auto t = test("K2340 XX");
    t->apri();
    EXPECT_EQ(conf("NUMSERIE"), "12345");
    EXPECT_FALSE(t->pannelloNumeroSerie);

    // An unusable stored serial ("000" at the end) takes the board's.
    setConf("NUMSERIE", "AB12000");
    t->apri();
    EXPECT_EQ(conf("NUMSERIE"), "999");
}

TEST_F(Connessione, TruckBenchJoinsTheBenchBoards)
{
    programma.TIPOIMPIANTO = "AUTOCARRO";
    linee.scheda("COM1", 1, "M7#1@");
    linee.scheda("COM1", 3, "B2");   // the left bench board (address 2) is missing
    setConf("NUMSERIE", "12345");
    auto t = test("K3353 JU");
    t->apri();
    EXPECT_EQ(t->righe[1], "SCHEDA GESTIONE MOTORI VERSIONE: M7");
    EXPECT_EQ(t->righe[2], "ERRORE COMUNICAZIONE SCHEDA BANCO SINISTRO");
    EXPECT_EQ(t->righe[3], "SCHEDA BANCO DESTRO VERSIONE: B2");
    EXPECT_EQ(conf("VERFIRMWARE"), "M7--B2");
}

TEST_F(Connessione, FirmwareVersionsOnConfirmation)
{
    programma.TIPOIMPIANTO = "AUTOCARRO";
    programma.TIPOPFR = 1;
    link.m = "K3353 JU";
    linee.scheda("COM1", 1, "M7#1@");
    linee.scheda("COM1", 3, "B2#5");
    EXPECT_EQ(versioniFirmware(*scheda, link, *impianto, 1).value_or("-"), "M7--B2#5");
    EXPECT_FALSE(versioniFirmware(*scheda, link, *impianto, 0));

    // The motor board silent: nothing to store.
    linee.linea("COM1").board(1)->setFault('V', benchsim::BoardFault::silence());
    EXPECT_FALSE(versioniFirmware(*scheda, link, *impianto, 1));

    // A plate board silent at 72 is read at 2 on a single-plate-board plant.
    programma.TIPOPFR = 0;
    programma.INDIRIZZOVUVIVED = "72";
    link.m = "K2250 XX";
    linee.scheda("COM1", 2, "P3#1@");
    EXPECT_EQ(versioniFirmware(*scheda, link, *impianto, 1).value_or("-"), "P3");
    // Not for the single master models.
    link.m = "K1240 LD";
    EXPECT_FALSE(versioniFirmware(*scheda, link, *impianto, 1));
}

TEST_F(Connessione, PlateSearchWithNoBoardTriesTheThreeAddresses)
{
    for (const char* com : {"COM1", "COM2", "COM3"})
        linee.linea(com);
    auto t = test("K2250 XX");
    t->apri();
    EXPECT_EQ(t->righe[1], "ERRORE COMUNICAZIONE SCHEDA MASTER");
    EXPECT_EQ(t->righe[3], "Strumento non trovato");
    EXPECT_TRUE(t->ricercaVisibile);
    EXPECT_TRUE(t->ricerca2Visibile);
    EXPECT_EQ(conf("VERFIRMWARE"), "");

    for (const char* com : {"COM1", "COM2", "COM3"})
        linee.linea(com).clearRequests();
    t->ricerca();
    for (const char* com : {"COM1", "COM2", "COM3"}) {
        SCOPED_TRACE(com);
        // Each request is tried three times by the board client.
        EXPECT_EQ(indirizziV(linee.linea(com)), (QList<int>{2, 2, 2, 71, 71, 71, 72, 72, 72}));
    }
    EXPECT_EQ(t->righe[5], "Nessuna risposta");
    EXPECT_TRUE(t->ricercaAbilitata);
    EXPECT_FALSE(t->ricerca2Abilitata);
    EXPECT_EQ(link.p, "COM1");
}

TEST_F(Connessione, RollerSearchFindsTheBoardOnItsOnlyPort)
{
    for (const char* com : {"COM1", "COM2", "COM4"})
        linee.linea(com);
    linee.scheda("COM3", 1, "R5#2468@");
    auto t = test("K2340 XX");
    t->apri();
    ASSERT_TRUE(t->ricercaVisibile);
    t->ricerca();
    EXPECT_EQ(link.p, "COM3");
    EXPECT_EQ(programma.INDIRIZZOMOTORI, "1");
    EXPECT_EQ(indirizziV(linee.linea("COM4")), QList<int>{});   // the search stopped at COM3
    // The test ran again on the port found.
    EXPECT_EQ(t->righe[1], "SCHEDA UNICA VERSIONE: R5");
    EXPECT_EQ(t->captionRicerca2, "RICERCA SU COM3");
    EXPECT_EQ(conf("VERFIRMWARE"), "R5");
    EXPECT_EQ(conf("NUMSERIE"), "2468");
    // The port found is stored with the version read there.
    EXPECT_EQ(conf("PORTA"), "COM3");
    EXPECT_EQ(conf("NUMPORTA"), "3");
    EXPECT_FALSE(t->ricercaVisibile);
}

TEST_F(Connessione, SearchOnTheChosenPortStoresThePlateAddresses)
{
    programma.INDIRIZZOVUVIVED = "72";
    linee.scheda("COM1", 2, "P9#1@");
    auto t = test("K2250 XX");
    t->apri();   // nobody at 72
    ASSERT_TRUE(t->ricerca2Visibile);
    t->ricercaSu();
    EXPECT_EQ(t->indirizzo, "2");
    EXPECT_EQ(programma.INDIRIZZOVUVIVED, "2");
    EXPECT_EQ(programma.INDIRIZZOPIASTRESX, "2");
    EXPECT_EQ(programma.INDIRIZZOPIASTRECX, "4");
    EXPECT_EQ(programma.INDIRIZZOPIASTREDX, "8");
    // The defaults the search reloads write the addresses of the program state.
    EXPECT_EQ(store->readEntryValue("Indirizzi", "Indirizzovuvived", "?"), "2");
    EXPECT_EQ(store->readEntryValue("Indirizzi", "IndirizzopiastreSX", "?"), "2");
    EXPECT_EQ(store->readEntryValue("Indirizzi", "IndirizzopiastreCX", "?"), "4");
    EXPECT_EQ(store->readEntryValue("Indirizzi", "IndirizzopiastreDX", "?"), "8");
    EXPECT_EQ(t->righe[1], "SCHEDA MASTER VERSIONE: P9");
    EXPECT_EQ(conf("VERFIRMWARE"), "P9");
    EXPECT_EQ(conf("PORTA"), "COM1");
    EXPECT_EQ(conf("NUMPORTA"), "1");
}

// A search that finds the boards stores the address they answered at in the parameter
// store, after the model's defaults that the search loads (and that name the model's own
// addresses), so that the version stored and the address stored belong together; the
// program talks to that address from then on.
TEST_F(Connessione, ASearchStoresTheAddressFoundAfterTheModelsDefaults)
{
    struct Caso {
        const char* nome;
        const char* modello;
        bool suPorta;           // "RICERCA SU" (else "RICERCA")
        const char* porta;      // where the board answers
        int indirizzo;
        // The entries of section "Indirizzi" after the search, and the program's addresses.
        QList<std::pair<const char*, const char*>> voci;
        QList<std::pair<QString*, const char*>> programmaDopo;
    };
    const Caso casi[] = {
        {"RICERCA, roller model whose defaults name the motor board 2", "K2340 RM", false, "COM3", 1,
         {{"Indirizzomotori", "1"}}, {{&programma.INDIRIZZOMOTORI, "1"}}},
        {"RICERCA SU, roller model whose defaults name the motor board 4", "K2340 XX", true, "COM1", 1,
         {{"Indirizzomotori", "1"}}, {{&programma.INDIRIZZOMOTORI, "1"}}},
        {"RICERCA, plate board at 71", "K2250 XX", false, "COM2", 71,
         {{"Indirizzovuvived", "71"}}, {{&programma.INDIRIZZOVUVIVED, "71"}}},
        {"RICERCA SU, plate model whose defaults name 71 to 74", "K3240", true, "COM1", 72,
         {{"Indirizzovuvived", "72"}, {"IndirizzopiastreSX", "72"}, {"IndirizzopiastreCX", "74"},
          {"IndirizzopiastreDX", "78"}},
         {{&programma.INDIRIZZOVUVIVED, "72"}, {&programma.INDIRIZZOPIASTREDX, "78"}}},
    };
    int n = 0;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        programma.INDIRIZZOMOTORI = "1";
        programma.INDIRIZZOVUVIVED = "2";
        link.p = "COM1";
        benchsim::LineeSchede bench{benchsim::LineeSchede::Modo::InProcess};
        for (const char* com : {"COM1", "COM2", "COM3"})
            bench.linea(com);
        auto t = test(c.modello);
        t->apri();   // nobody answers yet
        ASSERT_TRUE(t->ricercaVisibile);
        // The board switched on, at its address.
        const QString versione = QString("V%1").arg(++n);
        bench.scheda(c.porta, c.indirizzo, versione + "#1@");
        if (c.suPorta)
            t->ricercaSu();
        else
            t->ricerca();
        EXPECT_EQ(t->righe[5], QString("Trovata su ") + c.porta);
        EXPECT_EQ(conf("VERFIRMWARE"), versione);
        for (const auto& [entry, valore] : c.voci)
            EXPECT_EQ(store->readEntryValue("Indirizzi", entry, "?"), valore) << entry;
        for (const auto& [campo, valore] : c.programmaDopo)
            EXPECT_EQ(*campo, valore);
        scheda->disconnettiSeriale();
    }
}

TEST_F(Connessione, MultiPlateBenchListsItsTenBoards)
{
    setConf("NUMSERIE", "12345");
    linee.scheda("COM1", 2, "P1#1@");
    linee.scheda("COM1", 3, "P2#2@");   // boards 3 to 10 are missing
    auto t = test("K3258 XX");
    // Line 2 names each board while it is asked: shown before its request goes out.
    QStringList richiesteAllaVista;
    t->aggiornato = [&] {
        if (t->righe[2].startsWith("VERIFICA SCHEDA"))
            richiesteAllaVista << t->righe[2] + " " + QString::number(indirizziV(linee.linea("COM1")).size());
    };
    t->apri();
    EXPECT_TRUE(programma.impiantoMultivuvived);
    ASSERT_FALSE(richiesteAllaVista.isEmpty());
    // Board 1 was asked (its request and the client's own resends) before board 2's line
    // showed, and nothing for board 2 had gone out yet.
    EXPECT_EQ(richiesteAllaVista.first(), "VERIFICA SCHEDA 2... 1");
    EXPECT_EQ(t->righe[1], "SCHEDA PIATTAFORMA 1 VERSIONE: P1");
    EXPECT_EQ(t->righe[2], "P1: P1#1@ ||  P2: P2");
    EXPECT_EQ(t->righe[3], "P3: ERRORE ||  P4: ERRORE");
    EXPECT_EQ(t->righe[6], "P9: ERRORE ||  P10: ERRORE");
    EXPECT_EQ(conf("VERFIRMWARE"), "P1");
}

TEST_F(Connessione, PlateModelWithNoBoardToAsk)
{
    programma.NUMPIASTRETOT = 2;
    setConf("VERFIRMWARE", "OLD");
    auto t = test("K2250 RMZ");
    t->apri();
    EXPECT_FALSE(t->ricercaVisibile);
    EXPECT_EQ(conf("VERFIRMWARE"), "");
}

} // namespace
