// The plate test plan: each test mode as a table of vehicles, the photo run, the parking
// entries, and the plans refused before anything is stored.

#include "platetest/pianopiastre.h"
#include "stato/programma.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <tuple>

namespace {

enum Modo { Semplice, Assi, Gruppi, Lati, Ruote };

struct Caso {
    const char* nome;
    Modo modo;
    const char* frenostaz;
    bool stazionamento;
    int numassi;
    // DESCRIZIONE of each run in plan order, "+" marking the run followed by the photo.
    std::vector<const char*> prove;
    // Axle groups: the axles of the first group (the second holds the rest).
    int gruppo1 = 1;
};

std::unique_ptr<TPROGRAMMA> programma(const Caso& c)
{
    auto p = std::make_unique<TPROGRAMMA>();
    VEICOLO& v = p->VEICOLOINESAME;
    v.NUMASSI = static_cast<quint8>(c.numassi);
    v.NRUOTE = 4;
    v.CATEGORIA = c.numassi > 2 ? "AUTOCARRO" : "AUTO";
    v.FRENOSTAZ = c.frenostaz;
    v.FRENOSERVIZIO = "PEDALE";
    v.AZIONAMENTOFRENOSTAZ = "MANO";
    p->STAZIONAMENTO = c.stazionamento;
    p->MONOASSE = c.modo == Assi;
    p->GRUPPOASSI = c.modo == Gruppi;
    p->LATOPERLATO = c.modo == Lati;
    p->RUOTAPERUOTA = c.modo == Ruote;
    return p;
}

std::vector<std::string> prove(const TPIANOPIASTRE& piano)
{
    std::vector<std::string> out;
    for (int e = 1; e <= piano.numeroPassi; ++e)
        for (int k = 1; k <= piano.passo(e).NUMPROVE; ++k) {
            const TPROVEPERASSE& r = piano.prova(e, k);
            out.push_back(r.DESCRIZIONE.toStdString() + (r.ACQUISIZIONETARGA ? "+" : ""));
        }
    return out;
}

} // namespace

TEST(PianoPiastre, ModesAndParkingEntries)
{
    const Caso casi[] = {
        {"axle mode, parking on axle 2", Assi, "2", true, 2,
         {"SERVIZIO 1° ASSE", "SERVIZIO 2° ASSE+", "STAZIONAMENTO"}},
        {"axle mode, parking on axle 1", Assi, "1", true, 2,
         {"SERVIZIO 1° ASSE", "STAZIONAMENTO", "SERVIZIO 2° ASSE+"}},
        {"axle mode, parking not requested", Assi, "2", false, 2, {"SERVIZIO 1° ASSE", "SERVIZIO 2° ASSE+"}},
        {"groups, parking in group 2", Gruppi, "2", true, 3,
         {"SERVIZIO 1° GRUPPO ASSI", "SERVIZIO 2° GRUPPO ASSI+", "STAZIONAMENTO"}},
        // The axle groups make the parking run of the group that holds the parking axle
        // whether or not the parking test was asked for.
        {"groups, parking not requested", Gruppi, "2", false, 3,
         {"SERVIZIO 1° GRUPPO ASSI", "SERVIZIO 2° GRUPPO ASSI+", "STAZIONAMENTO"}},
        {"side by side with parking", Lati, "2", true, 2,
         {"SERVIZIO", "SERVIZIO+", "STAZIONAMENTO", "STAZIONAMENTO"}},
        {"side by side, parking not requested", Lati, "2", false, 2, {"SERVIZIO", "SERVIZIO+"}},
        {"wheel by wheel, parking on axle 1", Ruote, "1", true, 2,
         {"SERVIZIO", "SERVIZIO", "STAZIONAMENTO", "STAZIONAMENTO", "SERVIZIO", "SERVIZIO"}},
        {"plain car with parking", Semplice, "2", true, 2, {"SERVIZIO+", "STAZIONAMENTO"}},
        {"plain car without parking", Semplice, "2", false, 2, {"SERVIZIO+"}},
        // No parking axle (the parking control "NON PRESENTE"): no parking test, whatever
        // was requested.
        {"plain truck without a parking axle", Semplice, "", true, 3, {"SERVIZIO+"}},
        {"side by side without a parking axle", Lati, "", true, 2, {"SERVIZIO", "SERVIZIO+"}},
        {"groups without a parking axle", Gruppi, "", true, 3, {"SERVIZIO 1° GRUPPO ASSI", "SERVIZIO 2° GRUPPO ASSI+"}},
        // The group that holds the parking axle makes the parking run.
        {"groups 2+2, parking on axle 2", Gruppi, "2", true, 4,
         {"SERVIZIO 1° GRUPPO ASSI", "STAZIONAMENTO", "SERVIZIO 2° GRUPPO ASSI+"}, 2},
        {"groups 2+2, parking on axle 4 alone", Gruppi, "4", true, 4,
         {"SERVIZIO 1° GRUPPO ASSI", "SERVIZIO 2° GRUPPO ASSI+", "STAZIONAMENTO"}, 2},
        {"groups 2+2, parking on axles 2 and 3", Gruppi, "23", true, 4,
         {"SERVIZIO 1° GRUPPO ASSI", "STAZIONAMENTO", "SERVIZIO 2° GRUPPO ASSI+", "STAZIONAMENTO"}, 2},
        {"groups 1+3, parking on axle 1", Gruppi, "1", true, 4,
         {"SERVIZIO 1° GRUPPO ASSI", "STAZIONAMENTO", "SERVIZIO 2° GRUPPO ASSI+"}, 1},
        // Six axles and four parking axles fill the ten result records.
        {"six axles, four parking axles", Semplice, "1234", true, 6, {"SERVIZIO+", "STAZIONAMENTO"}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        auto p = programma(c);
        auto piano = std::make_unique<TPIANOPIASTRE>();
        const TESITOPIANOPIASTRE e = costruisciPianoPiastre(*piano, *p, c.gruppo1, c.numassi - c.gruppo1);
        ASSERT_TRUE(e.valido) << e.messaggio.toStdString();
        std::vector<std::string> attese(c.prove.begin(), c.prove.end());
        EXPECT_EQ(prove(*piano), attese);
        EXPECT_EQ(piano->TOTPROVEDAFARE, static_cast<int>(attese.size()));
        EXPECT_EQ(p->TOTPROVEDAFARE, piano->TOTPROVEDAFARE);
        // The summaries and the files read the parking test from the flag.
        EXPECT_EQ(p->STAZIONAMENTO, c.stazionamento && *c.frenostaz != '\0');
    }
}

TEST(PianoPiastre, TextsOfTheRuns)
{
    Caso c{"", Ruote, "1", true, 2, {}};
    auto p = programma(c);
    p->VEICOLOINESAME.FRENOSERVIZIO = "LEVA1_LEVA2";
    auto piano = std::make_unique<TPIANOPIASTRE>();
    ASSERT_TRUE(costruisciPianoPiastre(*piano, *p).valido);
    EXPECT_EQ(piano->prova(1, 2).TESTO1, "ESECUZIONE FRENO DI SERVIZIO RUOTA ANTERIORE DX");
    EXPECT_EQ(piano->prova(1, 1).TESTO3, "FRENARE CON LA LEVA DX");
    EXPECT_EQ(piano->prova(2, 1).TESTO1, "ESECUZIONE FRENO DI STAZIONAMENTO LATO SX");
    EXPECT_EQ(piano->prova(2, 1).TESTO3, "FRENARE CON LA LEVA");
    EXPECT_TRUE(piano->passo(2).STAZIONAMENTO);
    // The second axle's entry is entry 3: no heading, the later entries' command.
    EXPECT_EQ(piano->prova(3, 1).TESTO1, "");
    EXPECT_EQ(piano->prova(3, 1).TESTO3, "FRENARE CON LA LEVA SX");

    Caso m{"", Assi, "", false, 2, {}};
    auto q = programma(m);
    q->VEICOLOINESAME.FRENOSERVIZIO = "LEVA1_PEDALE1";
    q->VEICOLOINESAME.IMPIANTOFRENOMOTO = "IC";
    ASSERT_TRUE(costruisciPianoPiastre(*piano, *q).valido);
    EXPECT_EQ(piano->prova(1, 1).TESTO3, "FRENARE CON LA LEVA DX E IL PEDALE");
    EXPECT_EQ(piano->prova(2, 1).TESTO3, "FRENARE CON IL PEDALE");
    EXPECT_EQ(piano->prova(2, 1).TESTO2, "PROVA FRENO DI SERVIZIO 2° ASSE ESEGUITA");

    Caso s{"", Semplice, "2", true, 2, {}};
    auto e = programma(s);
    e->VEICOLOINESAME.AZIONAMENTOFRENOSTAZ = "ELETTRICO";
    ASSERT_TRUE(costruisciPianoPiastre(*piano, *e).valido);
    EXPECT_EQ(piano->prova(2, 1).TESTO3, "AZIONARE LO STAZIONAMENTO TRAMITE PULSANTE");
}

// Each run as (entry, run of the entry, axle in progress): a parking entry stays on the
// axle of the service entry before it.
TEST(PianoPiastre, WalkingThePlan)
{
    struct Cammino {
        Caso caso;
        std::vector<std::tuple<int, int, int>> attesi;
    };
    const Cammino casi[] = {
        {{"side by side with parking", Lati, "2", true, 2, {}}, {{1, 1, 1}, {1, 2, 1}, {2, 1, 1}, {2, 2, 1}}},
        {{"axle mode, parking on axle 1", Assi, "1", true, 2, {}}, {{1, 1, 1}, {2, 1, 1}, {3, 1, 2}}},
        {{"axle mode, parking on axle 2", Assi, "2", true, 2, {}}, {{1, 1, 1}, {2, 1, 2}, {3, 1, 2}}},
        {{"truck, parking on axles 1 and 3", Assi, "13", true, 3, {}},
         {{1, 1, 1}, {2, 1, 1}, {3, 1, 2}, {4, 1, 3}, {5, 1, 3}}},
    };
    for (const Cammino& c : casi) {
        auto p = programma(c.caso);
        auto piano = std::make_unique<TPIANOPIASTRE>();
        ASSERT_TRUE(costruisciPianoPiastre(*piano, *p).valido) << c.caso.nome;
        std::vector<std::tuple<int, int, int>> visti;
        bool finito = false;
        while (!finito && visti.size() <= 10) {
            visti.emplace_back(piano->PROVAINCORSO, piano->PROVAPERASSE, piano->NUMASSEINCORSO);
            finito = piano->avanza();
        }
        EXPECT_EQ(visti, c.attesi) << c.caso.nome;
        EXPECT_LE(piano->PROVAINCORSO, MAXPROVEDAFARE) << c.caso.nome;
    }
}

TEST(PianoPiastre, RefusedPlansStoreNothing)
{
    struct Rifiuto {
        const char* nome;
        Modo modo;
        const char* frenostaz;
        int numassi;
        int g1, g2;
    } casi[] = {
        {"three axles wheel by wheel with parking: 12 runs", Ruote, "123", 3, 0, 0},
        {"parking digit beyond the axles", Assi, "3", 2, 0, 0},
        {"repeated parking digit", Assi, "22", 2, 0, 0},
        {"parking text not digits", Assi, "2a", 2, 0, 0},
        {"no axle", Semplice, "", 0, 0, 0},
        {"more axles than the summary's rows", Semplice, "", 10, 0, 0},
        // The ten result records: seven axles with four parking axles need eleven, six
        // with five as many; the truck report has rows for six axles.
        {"seven axles, parking on four", Semplice, "1234", 7, 0, 0},
        {"seven axles, parking on four, axle groups", Gruppi, "1234", 7, 3, 4},
        {"six axles, parking on five", Semplice, "12345", 6, 0, 0},
        {"seven axles, past the report's rows", Semplice, "", 7, 0, 0},
        {"a car with a third axle", Semplice, "", -3, 0, 0},
        {"groups not adding up", Gruppi, "", 3, 1, 1},
        {"first group empty", Gruppi, "", 3, 0, 3},
    };
    for (const Rifiuto& r : casi) {
        SCOPED_TRACE(r.nome);
        Caso c{"", r.modo, r.frenostaz, true, std::abs(r.numassi), {}};
        auto p = programma(c);
        if (r.numassi < 0)
            p->VEICOLOINESAME.CATEGORIA = "AUTO";
        p->TOTPROVEDAFARE = 77;
        auto piano = std::make_unique<TPIANOPIASTRE>();
        piano->TOTPROVEDAFARE = 55;
        const TESITOPIANOPIASTRE e = costruisciPianoPiastre(*piano, *p, r.g1, r.g2);
        EXPECT_FALSE(e.valido);
        EXPECT_FALSE(e.messaggio.isEmpty());
        EXPECT_EQ(piano->TOTPROVEDAFARE, 55);
        EXPECT_EQ(p->TOTPROVEDAFARE, 77);
        EXPECT_TRUE(p->STAZIONAMENTO);
    }
}

// Each entry of the axle-group mode carries its group, which the analysis and the copy of
// the truck results read: a parking entry the group of the service entry before it.
TEST(PianoPiastre, EachGroupEntryKnowsItsGroup)
{
    struct CasoGruppi {
        const char* frenostaz;
        int gruppo1;
        std::vector<int> gruppi;   // of entries 1, 2, ...
    } casi[] = {
        {"2", 2, {1, 1, 2}},
        {"4", 2, {1, 2, 2}},
        {"13", 2, {1, 1, 2, 2}},
        {"", 3, {1, 2}},
    };
    for (const CasoGruppi& g : casi) {
        SCOPED_TRACE(g.frenostaz);
        Caso c{"", Gruppi, g.frenostaz, true, 4, {}, g.gruppo1};
        auto p = programma(c);
        auto piano = std::make_unique<TPIANOPIASTRE>();
        ASSERT_TRUE(costruisciPianoPiastre(*piano, *p, g.gruppo1, 4 - g.gruppo1).valido);
        std::vector<int> visti;
        for (int e = 1; e <= piano->numeroPassi; ++e)
            visti.push_back(piano->gruppoAssi(e));
        EXPECT_EQ(visti, g.gruppi);
        EXPECT_EQ(piano->gruppoAssi(piano->numeroPassi + 1), 0);
    }
    // Other modes have no groups.
    Caso a{"", Assi, "2", true, 2, {}};
    auto p = programma(a);
    auto piano = std::make_unique<TPIANOPIASTRE>();
    ASSERT_TRUE(costruisciPianoPiastre(*piano, *p).valido);
    for (int e = 1; e <= piano->numeroPassi; ++e)
        EXPECT_EQ(piano->gruppoAssi(e), 0);
}

TEST(PianoPiastre, AxleGroupsTypedAtEntry)
{
    int g1 = -1, g2 = -1;
    EXPECT_TRUE(leggiGruppiAssi("1", " 2", g1, g2));
    EXPECT_EQ(g1, 1);
    EXPECT_EQ(g2, 2);
    // Any whole number, signed or large, is a group.
    EXPECT_TRUE(leggiGruppiAssi("-1", "2147483647", g1, g2));
    EXPECT_EQ(g1, -1);
    EXPECT_EQ(g2, 2147483647);
    struct Rifiuto {
        const char* primo;
        const char* secondo;
        const char* errore;
    };
    for (const Rifiuto& k : {Rifiuto{"", "3", "'' is not a valid integer value"},
                             Rifiuto{"1x", "2", "'1x' is not a valid integer value"},
                             Rifiuto{"1", "2 ", "'2 ' is not a valid integer value"},
                             Rifiuto{"1.0", "2", "'1.0' is not a valid integer value"},
                             Rifiuto{"99999999999", "2", "'99999999999' is not a valid integer value"}}) {
        g1 = g2 = -7;
        QString errore;
        EXPECT_FALSE(leggiGruppiAssi(k.primo, k.secondo, g1, g2, &errore)) << k.primo << "," << k.secondo;
        EXPECT_EQ(errore, k.errore);
        EXPECT_EQ(g1, -7);
        EXPECT_EQ(g2, -7);
    }
    // Groups that do not make up the vehicle's axles: no plan, also for numbers whose sum
    // would not fit an int.
    for (auto [a, b] : std::vector<std::pair<int, int>>{{0, 3},
                                                        {3, 0},
                                                        {2, 2},
                                                        {-1, 4},
                                                        {100, -97},
                                                        {1, std::numeric_limits<int>::max()},
                                                        {2, std::numeric_limits<int>::max()},
                                                        {std::numeric_limits<int>::max(), 1},
                                                        {std::numeric_limits<int>::min(), 3}}) {
        auto programma = std::make_unique<TPROGRAMMA>();
        programma->VEICOLOINESAME.NUMASSI = 3;
        programma->VEICOLOINESAME.CATEGORIA = "AUTOCARRO";
        programma->GRUPPOASSI = true;
        auto piano = std::make_unique<TPIANOPIASTRE>();
        const TESITOPIANOPIASTRE e = costruisciPianoPiastre(*piano, *programma, a, b);
        EXPECT_FALSE(e.valido) << a << "," << b;
        EXPECT_EQ(e.messaggio, "Gruppi assi non validi");
    }
}
