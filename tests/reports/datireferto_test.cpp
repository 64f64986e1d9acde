// Filling the report inputs from the configuration row, the models table and the program state.

#include "testutil.h"

#include "reports/datireferto.h"
#include "stato/programma.h"
#include "store/database.h"
#include "store/dm.h"

#include <QMap>
#include <QVariantMap>

#include <gtest/gtest.h>

using namespace referto;

// Follows the settings from a fresh database to the centre's record: the configuration row gives
// the model and the country, and these two pick the print name in the models table.
TEST(DatiReferto, CentreFromTheConfigurationAndTheModelsTable) {
    TDM dm;
    dm.setDatabaseFolder(testutil::freshDir(QStringLiteral("db")) + QStringLiteral("/DATABASX"));
    QString errore;
    // The folder is new, so the structure update has to create the tables before any of them can
    // be opened.
    ASSERT_TRUE(AGGIORNA_STRUTTURA_DATABASE(dm, &errore)) << errore.toStdString();
    ASSERT_TRUE(dm.CONFIGURAZIONE.open());
    ASSERT_TRUE(dm.TABELLA.open());
    TDBTable& c = dm.CONFIGURAZIONE;
    // The test appends no configuration row: it edits the one the structure update left.
    ASSERT_TRUE(c.edit());
    const QVariantMap valori = {{"RAGIONESOCIALE", "Centro Nord"}, {"PROV", "TO"}, {"LINGUA", 2057},
                                {"PROVASOSATTIVA", true}, {"TIPOPFR", "PFR9"}, {"PAESE", 39},
                                {"DATASCADENZA", QDate(2027, 6, 30)}, {"COEFF_ADERENZA_RULLO_SX", 0.75}};
    // The map runs in key order, not in the order written above, and a field that refuses its
    // value is named in the failure.
    for (auto it = valori.begin(); it != valori.end(); ++it)
        ASSERT_TRUE(c.fieldByName(it.key()).setValue(it.value())) << it.key().toStdString();
    ASSERT_TRUE(c.post());
    TDBTable& t = dm.TABELLA;
    // Both rows carry the same model, and the one of the other country goes in first: a look-up by
    // model alone would meet the wrong name before the right one.
    for (const auto& [paese, stampa] : {std::pair{44, "Other country"}, {39, "Modello 9000"}}) {
        ASSERT_TRUE(t.append());
        t.fieldByName(QStringLiteral("MODELLO")).setValue(QStringLiteral("PFR9"));
        t.fieldByName(QStringLiteral("PAESE")).setValue(paese);
        t.fieldByName(QStringLiteral("MODELLOSTAMPA")).setValue(QString::fromLatin1(stampa));
        ASSERT_TRUE(t.post());
    }
    c.first();
    // Whoever reads the shared models table next finds it as it was: all rows, unfiltered,
    // on the same row.
    const int righe = t.recordCount();
    // The cursor is put on the row of country 44 while the configuration says 39, so reading the
    // current row, or leaving the cursor on the row found, would show below.
    ASSERT_TRUE(t.locate(QStringLiteral("PAESE"), 44));
    const int riga = t.recNo();
    const TCENTRO centro = leggiCentro(c, &t);
    EXPECT_FALSE(t.filtered());
    EXPECT_TRUE(t.filter().isEmpty());
    EXPECT_EQ(t.recordCount(), righe);
    EXPECT_EQ(t.recNo(), riga);
    EXPECT_EQ(centro.RAGIONESOCIALE, "Centro Nord");
    EXPECT_EQ(centro.LINGUA, 2057);
    EXPECT_TRUE(centro.PROVASOSATTIVA);
    // This field was not among the values written, so it reads as false.
    EXPECT_FALSE(centro.PROVADERATTIVA);
    EXPECT_EQ(centro.DATASCADENZA, QDate(2027, 6, 30));
    EXPECT_DOUBLE_EQ(centro.COEFF_ADERENZA_RULLO_SX, 0.75);
    EXPECT_EQ(centro.MODELLOSTAMPA, "Modello 9000");
    // The country look-up leaves the shared table's filter and row alone.
    t.setFilter(QStringLiteral("PAESE = ?"), {44});
    // The filter now hides the row of country 39, yet the look-up must still find it and then
    // leave the filter showing its single row of country 44.
    t.setFiltered(true);
    EXPECT_EQ(rigaModelloStampaPaese(t, 39, QStringLiteral("PFR9")), "Modello 9000");
    EXPECT_EQ(rigaModelloStampaPaese(t, 44, QStringLiteral("PFR9")), "Other country");
    // A country without a row for the model gives no value at all, which is distinct from an empty
    // name.
    EXPECT_EQ(rigaModelloStampaPaese(t, 2, QStringLiteral("PFR9")), std::nullopt);
    EXPECT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.fieldByName(QStringLiteral("PAESE")).asInteger(), 44);
    EXPECT_TRUE(linguaDelReferto(centro.LINGUA));
    EXPECT_FALSE(linguaDelReferto(1034));
}

// The Serbian and UK brake-test files read the model on the shared models table filtered on
// the configured country, and the filter stays on: a later reader that sets none sees only
// that country's rows. A model listed only for another country has no print name there.
TEST(DatiReferto, CountryLookUpLeavesTheModelsTableFiltered) {
    TDM dm;
    dm.setDatabaseFolder(testutil::freshDir(QStringLiteral("dbpaese")) + QStringLiteral("/DATABASX"));
    QString errore;
    ASSERT_TRUE(AGGIORNA_STRUTTURA_DATABASE(dm, &errore)) << errore.toStdString();
    TDBTable& t = dm.TABELLA;
    ASSERT_TRUE(t.open());
    struct Riga {
        const char* modello;
        int paese;
        const char* stampa;
    };
    // PFR9 is listed for three countries under different names, PFR7 only for country 44, and PFR6
    // has a row whose print name is empty.
    for (const Riga& r : {Riga{"PFR9", 44, "Other country"}, Riga{"PFR9", 2, "Modello Srbija"}, Riga{"PFR7", 44, "Solo 44"},
                          Riga{"PFR5", 2, "Altro"}, Riga{"PFR9", 3, "Paese 3"}, Riga{"PFR6", 2, ""}}) {
        ASSERT_TRUE(t.append());
        t.fieldByName(QStringLiteral("MODELLO")).setValue(QString::fromLatin1(r.modello));
        t.fieldByName(QStringLiteral("PAESE")).setValue(r.paese);
        t.fieldByName(QStringLiteral("MODELLOSTAMPA")).setValue(QString::fromLatin1(r.stampa));
        ASSERT_TRUE(t.post());
    }
    // The rows of each country (the new table may come with models of its own).
    t.setFiltered(false);
    // Counted over the whole unfiltered table, so the expected numbers include rows the test did
    // not add. A country met for the first time starts from zero.
    QMap<int, int> righe;
    for (t.first(); !t.eof(); t.next())
        ++righe[t.fieldByName(QStringLiteral("PAESE")).asInteger()];
    struct Caso {
        int paese;
        const char* modello;
        const char* stampa;   // null: no row
    };
    // PFR7 has a row, but not for country 2, so that case finds nothing; PFR6 for country 2 finds
    // its row and gives an empty name.
    for (const Caso& c : {Caso{2, "PFR9", "Modello Srbija"}, Caso{2, "PFR7", nullptr}, Caso{3, "PFR9", "Paese 3"},
                          Caso{44, "PFR7", "Solo 44"}, Caso{2, "PFR6", ""}}) {
        SCOPED_TRACE(c.paese);
        SCOPED_TRACE(c.modello);
        // The previous case left its filter on. Taking it off makes each case start alike and
        // proves that the call itself turns it on.
        t.setFiltered(false);
        const std::optional<QString> stampa = modelloStampaPaeseFiltrando(t, c.paese, QString::fromLatin1(c.modello));
        // Has to stop the case on a mismatch, since the value is dereferenced below. An empty
        // expected name is not null, so it still requires a value.
        ASSERT_EQ(stampa.has_value(), c.stampa != nullptr);
        if (c.stampa) {
            EXPECT_EQ(stampa->toStdString(), c.stampa);
        }
        EXPECT_TRUE(t.filtered());
        // The filter is on the country alone, not on the model: for country 2 the rows of PFR9,
        // PFR5 and PFR6 all remain, even when the model asked for is PFR7.
        EXPECT_EQ(t.recordCount(), righe.value(c.paese));
        for (t.first(); !t.eof(); t.next())
            EXPECT_EQ(t.fieldByName(QStringLiteral("PAESE")).asInteger(), c.paese);
    }
}

// One program state fills three kinds of report data through the overloads of caricaStato; each is
// checked on a few of the fields it takes.
TEST(DatiReferto, ProgramStateOfTheVehicleUnderTest) {
    auto p = std::make_unique<TPROGRAMMA>();
    p->VEICOLOINESAME.VEICOLO4WD = true;
    p->VEICOLOINESAME.TARGA = QStringLiteral("AB123CD");
    p->VEICOLOINESAME.NUMASSI = 3;
    p->TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
    // The report holds the opposite flag: a test that is not official comes out with PROVALIBERA
    // true.
    p->PROVAUFFICIALE = false;
    p->SOGLIADISSSERVIZIO = 25;
    TDATIREFERTOFRENI f;
    caricaStato(f, *p);
    EXPECT_TRUE(f.VEICOLO4WD);
    EXPECT_TRUE(f.PROVALIBERA);
    EXPECT_EQ(f.SOGLIADISSSERVIZIO, 25);
    auto c = std::make_unique<TDATIREFERTOCAMION>();
    caricaStato(*c, *p);
    // The truck report keeps the vehicle as a nested record, while the brake and suspension ones
    // carry its fields directly.
    EXPECT_EQ(c->veicolo.NUMASSI, 3);
    TDATIREFERTOSOSPENSIONI s;
    caricaStato(s, *p);
    EXPECT_EQ(s.TARGA, "AB123CD");
    TRISULTATIASSETOTALE r;
    r[2].FRENOSX = 1000;
    r[2].FRENODX = 901;
    // The final forces are numbered one lower than the axle results: entry 2 comes out at index 1,
    // left force first. The 901 must come through exactly, not rounded to the ten.
    EXPECT_EQ(forzeFinali(r)[1], (std::array<int, 2>{1000, 901}));
}
