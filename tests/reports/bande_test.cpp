// The band layout: pages from band heights, the kept-with rule, header and footer room,
// and named items.

#include "reports/bande.h"

#include <gtest/gtest.h>

using namespace referto;

namespace {

Documento bande(std::initializer_list<std::pair<double, const char*>> elenco) {
    Documento doc;
    int i = 0;
    for (const auto& [altezza, conCui] : elenco) {
        Banda& b = doc.banda(QStringLiteral("B%1").arg(i++));
        b.altezza = altezza;
        b.conCui = QString::fromLatin1(conCui);
    }
    return doc;
}

std::vector<int> pagine(const Documento& doc) {
    std::vector<int> p;
    for (const Posizione& x : doc.impagina())
        p.push_back(x.pagina);
    return p;
}

} // namespace

TEST(Bande, PagesFromHeightsAndTheKeptWithRule) {
    // 277 mm of room on an A4 page with 10 mm margins.
    EXPECT_EQ(pagine(bande({{250, ""}, {27, ""}})), (std::vector<int>{0, 0}));
    EXPECT_EQ(pagine(bande({{250, ""}, {27.5, ""}})), (std::vector<int>{0, 1}));
    // Kept with the first band: it needs room for both, so it starts a new page.
    EXPECT_EQ(pagine(bande({{200, ""}, {20, "B0"}})), (std::vector<int>{0, 1}));
    EXPECT_EQ(pagine(bande({{100, ""}, {20, "B0"}})), (std::vector<int>{0, 0}));
    // A band taller than a page still gets a page of its own.
    EXPECT_EQ(pagine(bande({{10, ""}, {400, ""}, {10, ""}})), (std::vector<int>{0, 1, 2}));

    Documento doc = bande({{150, ""}, {50, ""}, {60, "B1"}});
    EXPECT_EQ(pagine(doc), (std::vector<int>{0, 0, 1}));
    doc.banda(QStringLiteral("B1")).abilitata = false;   // disabled: neither printed nor kept with
    EXPECT_EQ(pagine(doc), (std::vector<int>{0, 0}));
    EXPECT_EQ(doc.pagine(), 1);

    // The page header takes room on every page, an enabled footer at the bottom.
    Documento conTesta = bande({{270, ""}, {270, ""}});
    conTesta.intestazionePagina.abilitata = true;
    conTesta.intestazionePagina.altezza = 10;
    const auto pos = conTesta.impagina();
    ASSERT_EQ(pos.size(), 2u);
    EXPECT_EQ(pos[1].pagina, 1);
    EXPECT_EQ(pos[1].alto, 10);
    Documento conPiede = bande({{260, ""}});
    conPiede.piedePagina.abilitata = true;
    conPiede.piedePagina.altezza = 20;
    conPiede.banda(QStringLiteral("x")).altezza = 1;
    EXPECT_EQ(conPiede.pagine(), 2);
}

TEST(Bande, NamedItems) {
    Documento doc;
    Banda& b = doc.banda(QStringLiteral("Dati"));
    b.campo(QStringLiteral("FORZASX_1"), 0, 0, 10, 5);
    EXPECT_TRUE(doc.imposta(QStringLiteral("forzasx_1"), QStringLiteral("1000")));
    EXPECT_EQ(doc.elemento(QStringLiteral("FORZASX_1"))->testo, "1000");
    EXPECT_FALSE(doc.imposta(QStringLiteral("FORZASX_3"), QStringLiteral("1")));
    EXPECT_EQ(doc.elemento(QString()), nullptr);
    EXPECT_TRUE(doc.abilita(QStringLiteral("dati"), false));
    EXPECT_FALSE(doc.trovaBanda(QStringLiteral("DATI"))->abilitata);
    EXPECT_EQ(doc.pagine(), 1);   // an empty report is one page
}
