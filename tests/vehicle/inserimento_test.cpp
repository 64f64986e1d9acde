// The vehicle entry as plain data: names and dates, the checks of the confirmation in
// their order, the vehicle record, the thresholds and the limits dialog of a category (over
// a real limits table), the default brake boxes, the plate-bench flags, the vehicle copy
// (read back with Python's configparser) and the choice of the test form.
#include "vehicle/inserimento.h"

#include "store/database.h"
#include "store/datiriferimento.h"
#include "store/dm.h"
#include "testutil.h"
#include "vehicle/conversioni.h"

#include <QDir>
#include <QFileInfo>
#include "programmadb.h"

#include <gtest/gtest.h>

namespace {

// A light car typed by hand, as a free test on an Italian bench would confirm it.
DATIINSERIMENTO autovettura()
{
    // The baseline that CONTROLLI_CONFERMA and COMPILA_VEICOLO both accept unchanged together with
    // italiano(). The cases below alter a copy of it, so a refusal can be laid to the altered
    // fields. Changing a value here also moves the expectations of the vehicle record and of the
    // vehicle copy.
    DATIINSERIMENTO d;
    d.OPERATORE = "Rossi";
    d.DENOMINAZIONE = "Bianchi";
    d.NOME = "Anna";
    d.TARGA = "AB123CD";
    d.TELAIO = "ZFA0000001";
    d.FABBRICA = "FIAT";
    d.TIPO = "PANDA";
    d.KM = "12000";
    d.DATAPRIMAIMM = "15/03/2010";
    d.NUMTOTPOSTI = "5";
    d.MASSAVEICOLO = "900";
    d.MASSCOMP = "1400";
    d.TOTASSI = "2";
    d.TIPOVEICOLO = "LEGGERO";
    d.TIPOVEICOLOINDICE = 0;
    d.CATEGORIA = "M1";
    d.DESCRIZIONE = "AUTOVETTURA";
    d.AZFRENOSERVIZIO = "PEDALE";
    // Text and index of a box travel together. A free test stores the word by the index and an
    // official one stores the text, so a test that changes one of the two on purpose shows which
    // was read.
    d.AZFRENOSERVIZIOINDICE = 2;
    d.IMPIANTOSERVIZIO = "IDRAULICO";
    d.IMPIANTOSERVIZIOINDICE = 0;
    d.IMPIANTOSOCCORSO = "IDRAULICO";
    d.IMPIANTOSOCCORSOINDICE = 0;
    // "XX" is accepted with two axles only: the same entry with TOTASSI "3" is refused, while "TT"
    // with three axles passes.
    d.TIPOSOCCORSO = "XX";
    d.TIPOSOCCORSOINDICE = 0;
    // The number of entries in the emergency brake box. The entry for the parking brake is found
    // from the end of the list: with 7 entries numbered 0 to 6, index 5 is the second-to-last.
    d.TIPOSOCCORSOVOCI = 7;
    d.IMPIANTOSTAZ = "MECCANICO";
    d.IMPIANTOSTAZINDICE = 2;
    d.AZSTAZ = "MANO";
    d.AZSTAZINDICE = 1;
    // The flags count from zero, the stored axle from one: the second flag set here becomes
    // FRENOSTAZ "2" and the S in second place of "NSNNNNNNN".
    d.ASSI = {false, true, false, false, false, false, false};
    // The same counting for the emergency brake: the first flag set gives POSFRENOSOCCORSO "1".
    d.FSASSI = {true, false, false, false, false, false, false};
    return d;
}

CONTESTOCONFERMA italiano()
{
    // An Italian free test on a car bench. The language matters to the checks: an empty plate
    // passes with 1040 and is refused with the 2057 of the English case.
    CONTESTOCONFERMA c;
    c.LINGUA = 1040;
    c.TIPOIMPIANTO = "AUTO";
    return c;
}

// A limits table with the rows the tests need, in a fresh database.
struct Limiti {
    // The order counts: the folder must be set before the structure is created in it, and the
    // table is opened last. The structure update also fills the limits table, as the test of the
    // seeded limits shows, whereas the tests on this fixture count on their own rows alone, for
    // example when "N1" must not be found.
    Limiti()
    {
        dm.setDatabaseFolder(testutil::freshDir("limiti"));
        QString errore;
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and
        // GoogleTest does not allow that in a constructor. After a failure here the test goes on,
        // so its first message is the one to read.
        EXPECT_TRUE(AGGIORNA_STRUTTURA_DATABASE(dm, &errore)) << errore.toStdString();
        senzaDatiRiferimento(dm);
        EXPECT_TRUE(dm.LIMITI.open()) << dm.LIMITI.lastError().toStdString();
    }
    // Adds one row. The parameters cover what the look-up chooses by and the values that tell rows
    // apart; the other thresholds are the same in each row. A failed ASSERT leaves this function
    // but not the test that called it.
    void riga(const char* categoria, int paese, bool pesante, bool dopo2012, int effServizio, int forzaStaz,
              const char* descrizione = "")
    {
        TDBTable& t = dm.LIMITI;
        ASSERT_TRUE(t.append());
        t.fieldByName("CATEGORIA").setAsString(categoria);
        t.fieldByName("PAESE").setAsInteger(paese);
        t.fieldByName("PESANTE").setAsBoolean(pesante);
        t.fieldByName("IMMDOPO2012").setAsBoolean(dopo2012);
        t.fieldByName("DESCRIZIONE").setAsString(descrizione);
        t.fieldByName("SOGLIAEFFSERVIZIO").setAsInteger(effServizio);
        // Half the service threshold, divided as a floating value: 45 gives 22.5, which an integer
        // division would cut to 22.
        t.fieldByName("SOGLIAEFFSOCCORSO").setAsFloat(effServizio / 2.0);
        t.fieldByName("SOGLIAEFFFRENOSTAZ").setAsInteger(16);
        t.fieldByName("SOGLIADISSSERVIZIO").setAsInteger(20);
        t.fieldByName("SOGLIADISSSOCCORSO").setAsInteger(30);
        t.fieldByName("SOGLIADISSFRENOSTAZ").setAsInteger(40);
        t.fieldByName("SOGLIAFORZAPEDALE").setAsInteger(500);
        t.fieldByName("SOGLIAFORZALEVA").setAsInteger(200);
        t.fieldByName("SOGLIAFORZASTAZ").setAsInteger(forzaStaz);
        t.fieldByName("SOGLIAEFFFRENOSTAZCOMB").setAsInteger(12);
        ASSERT_TRUE(t.post()) << t.lastError().toStdString();
    }
    TDM dm;
};

} // namespace

TEST(Inserimento, NamesAndDates)
{
    // The code is what stands before the " - " of a list entry; a text without that separator
    // comes back whole.
    EXPECT_EQ(CODICE_CATEGORIA("M1 - Autovettura"), "M1");
    EXPECT_EQ(CODICE_CATEGORIA("L3e"), "L3e");
    // Words that mean a foreign plate, in upper or lower case, and an empty plate give way to the
    // chassis number. "ESTERI" below stays a plate, so the words are compared whole and not by
    // their first letters.
    for (const char* targa : {"", "estero", "EsTeRo", "EST", "estera"})
        EXPECT_EQ(NOME_VEICOLO(targa, "TELAIO9"), "TELAIO9") << targa;
    EXPECT_EQ(NOME_VEICOLO("ESTERI", "TELAIO9"), "ESTERI");

    // A booking date is eight characters, day, month and year. Day and month "00" become 01, so
    // "00001998" shows as 01/01/1998. A month that is not a number comes out empty and leaves
    // "31//1998", and a text of seven characters gives an empty result.
    struct {
        const char* booking;
        const char* shown;
    } date[] = {{"00001998", "01/01/1998"}, {"31A21998", "31//1998"}, {"15031998", "15/03/1998"},
                {"1503199", ""}, {"", ""}};
    for (const auto& d : date)
        EXPECT_EQ(DATA_PRENOTAZIONE_A_TESTO(d.booking), d.shown) << d.booking;
    // Day first, and leading zeros may be missing. The refused list below includes "31//1998", the
    // half-read form that the booking conversion can return, so such a text does not turn into a
    // date later.
    EXPECT_EQ(LEGGI_DATA_INSERIMENTO("1/2/2017"), QDate(2017, 2, 1));
    for (const char* cattiva : {"31/02/2017", "2017-02-01", "31//1998", "abc"})
        EXPECT_FALSE(LEGGI_DATA_INSERIMENTO(cattiva)) << cattiva;
}

// Each case gives the message of the first check that fails and the control that takes the focus;
// two empty strings mean the entry is accepted. The English case clears the plate and the parking
// axles together and expects the plate message, which fixes the order of those two checks.
TEST(Inserimento, ChecksInOrderWithTheirFocus)
{
    struct Caso {
        const char* nome;
        // Receives both the entry and the context, since some checks depend on the language, the
        // bench type or the extrapolated forces and not on the typed data alone.
        std::function<void(DATIINSERIMENTO&, CONTESTOCONFERMA&)> cambia;
        const char* messaggio;
        const char* controllo;
    } casi[] = {
        {"accepted", [](DATIINSERIMENTO&, CONTESTOCONFERMA&) {}, "", ""},
        {"no category", [](DATIINSERIMENTO& d, CONTESTOCONFERMA&) { d.CATEGORIA.clear(); d.TARGA.clear(); },
         "Selezionare la Categoria Internazionale", "CBCATEGORIA"},
        {"english, empty plate",
         [](DATIINSERIMENTO& d, CONTESTOCONFERMA& c) { d.TARGA.clear(); c.LINGUA = 2057; d.ASSI = {}; },
         "Type license plate", "EDTARGA"},
        {"italian, empty plate", [](DATIINSERIMENTO& d, CONTESTOCONFERMA&) { d.TARGA.clear(); }, "", ""},
        {"hand lever, no axle", [](DATIINSERIMENTO& d, CONTESTOCONFERMA&) { d.ASSI = {}; },
         "Selezionare l'asse di azionamento del freno di stazionamento", "CBCATEGORIA"},
        {"no parking brake, no axle",
         [](DATIINSERIMENTO& d, CONTESTOCONFERMA&) { d.ASSI = {}; d.AZSTAZ = "NON PRESENTE"; }, "", ""},
        {"six axles", [](DATIINSERIMENTO& d, CONTESTOCONFERMA&) { d.TOTASSI = "6"; },
         "Numero totali di assi superiore alla norma", "EDTOTASSI"},
        {"no axle count", [](DATIINSERIMENTO& d, CONTESTOCONFERMA&) { d.TOTASSI = ""; },
         "Numero totali di assi superiore alla norma", "EDTOTASSI"},
        {"five axles, seven parking axles",
         [](DATIINSERIMENTO& d, CONTESTOCONFERMA&) { d.TOTASSI = "5"; d.ASSI.fill(true); },
         "Numero totali di assi superiore alla norma", "EDTOTASSI"},
        {"five axles, five parking axles",
         [](DATIINSERIMENTO& d, CONTESTOCONFERMA&) { d.TOTASSI = "5"; d.ASSI = {true, true, true, true, true}; }, "",
         ""},
        {"no description", [](DATIINSERIMENTO& d, CONTESTOCONFERMA&) { d.DESCRIZIONE.clear(); },
         "Selezionare la descrizione del veicolo", "CBDESCRIZIONEVEICOLO"},
        {"truck, extrapolated forces, no gross mass",
         [](DATIINSERIMENTO& d, CONTESTOCONFERMA& c) {
             // The gross mass is asked for here with a truck bench and extrapolated forces. The
             // bench type and the flag are set along with the empty mass, so the case covers the
             // combination and not each condition by itself.
             c.TIPOIMPIANTO = "AUTOCARRO";
             c.FLAG_FORZE_ESTRAPOLATE = true;
             d.MASSCOMP.clear();
         },
         "Inserire la portata complessiva del veicolo", "EDMASSCOMP"},
    };
    for (const Caso& caso : casi) {
        DATIINSERIMENTO d = autovettura();
        CONTESTOCONFERMA c = italiano();
        // Entry and context are built anew for each case before the change is applied, so nothing
        // a case clears can reach the next one.
        caso.cambia(d, c);
        VEICOLO v;
        // Set for each case, the accepted one included, so a truck category in the record is no
        // reason for a refusal by itself.
        v.CATEGORIA = "AUTOCARRO";
        const ESITOCONFERMA e = CONTROLLI_CONFERMA(d, c, v);
        EXPECT_EQ(e.messaggio, caso.messaggio) << caso.nome;
        EXPECT_EQ(e.controllo, caso.controllo) << caso.nome;
    }
}

TEST(Inserimento, VehicleRecordOfAConfirmation)
{
    // A free test stores the Italian word of the entry chosen, whatever is shown.
    DATIINSERIMENTO d = autovettura();
    // The text changes while the index keeps the value of autovettura(), 1 for "MANO". The record
    // must therefore show the Italian word of the index and not "HAND"; the service system below
    // works the same way with index 0.
    d.AZSTAZ = "HAND";
    d.IMPIANTOSERVIZIO = "HYDRAULIC";
    d.TIPOSOCCORSOINDICE = 5;   // second-to-last: the parking brake
    d.TIPOSOCCORSO = "PARKING";
    CONTESTOCONFERMA c = italiano();
    VEICOLO v;
    v.NOMEFILE = "B0000001";
    ASSERT_TRUE(COMPILA_VEICOLO(d, c, v).ok());
    EXPECT_EQ(v.AZIONAMENTOFRENOSTAZ, "MANO");
    EXPECT_EQ(v.IMPIANTOFRENOSERVIZIO, "IDRAULICO");
    EXPECT_EQ(v.FRENOSOCCORSO, "STAZIONAMENTO");
    EXPECT_EQ(v.FRENOSTAZ, "2");
    // Nine letters, although the entry sets seven flags: the places beyond them are filled with N.
    EXPECT_EQ(v.POSASSISTAZIONAMENTO, "NSNNNNNNN");
    EXPECT_EQ(v.POSFRENOSOCCORSO, "1");
    EXPECT_EQ(v.CATEGORIA, "AUTO");
    // The record keeps two categories: CATEGORIA holds the word AUTO or AUTOCARRO, CATEGORIAINT
    // the international code.
    EXPECT_EQ(v.CATEGORIAINT, "M1");
    // The record holds the date as a number, so it is turned back into a date for the comparison.
    // The year is stored apart as text and has to agree with it.
    EXPECT_EQ(DATA_DA_NUMERO(v.DATAPRIMAIMM), QDate(2010, 3, 15));
    EXPECT_EQ(v.ANNOPRIMAIMM, "2010");
    EXPECT_EQ(v.NUMASSI, 2);
    EXPECT_EQ(v.NUMTOTPOSTI, 5);
    EXPECT_EQ(v.NRUOTE, 4);
    EXPECT_EQ(v.PORTCOMP, 1400);
    EXPECT_EQ(v.NOMEFILE, "B0000001");   // fields the form does not own stay

    // An official test stores the texts shown.
    c.PROVAUFFICIALE = true;
    // The same record is filled a second time, so these fields must be overwritten: "MANO" from
    // the free test gives way to "HAND".
    ASSERT_TRUE(COMPILA_VEICOLO(d, c, v).ok());
    EXPECT_EQ(v.AZIONAMENTOFRENOSTAZ, "HAND");
    EXPECT_EQ(v.FRENOSOCCORSO, "PARKING");

    // Refusals that come out of COMPILA_VEICOLO. They have the form used by CONTROLLI_CONFERMA, a
    // message and the control to focus, so a caller can show both in the same way.
    struct Rifiuto {
        const char* nome;
        std::function<void(DATIINSERIMENTO&)> cambia;
        const char* messaggio;
        const char* controllo;
    } rifiuti[] = {
        {"three axles, XX", [](DATIINSERIMENTO& x) { x.TOTASSI = "3"; },
         "Freno di soccorso selezionato valido solo per veicoli a 2 assi", "EDTOTASSI"},
        {"towing without mass", [](DATIINSERIMENTO& x) { x.TRAINO = true; }, "Inserire la massa rimorchiabile",
         "EDMASSARIMO"},
    };
    for (const Rifiuto& r : rifiuti) {
        DATIINSERIMENTO x = autovettura();
        r.cambia(x);
        VEICOLO w;
        const ESITOCONFERMA e = COMPILA_VEICOLO(x, italiano(), w);
        EXPECT_EQ(e.messaggio, r.messaggio) << r.nome;
        EXPECT_EQ(e.controllo, r.controllo) << r.nome;
    }
    // A date that cannot be read leaves the stored one as it was: the vehicle copy refuses it.
    {
        // 31 February has the right pattern but is no day of the calendar. The record starts with
        // a date and a year of its own, since in an empty record a value left alone would look
        // like one that was cleared. The category is still written, so the rest of the record is
        // filled in spite of the date.
        DATIINSERIMENTO x = autovettura();
        x.DATAPRIMAIMM = "31/02/2010";
        VEICOLO w;
        w.DATAPRIMAIMM = NUMERO_DA_DATA(QDate(2001, 5, 4));
        w.ANNOPRIMAIMM = "2001";
        EXPECT_TRUE(COMPILA_VEICOLO(x, italiano(), w).ok());
        EXPECT_EQ(DATA_DA_NUMERO(w.DATAPRIMAIMM), QDate(2001, 5, 4));
        EXPECT_EQ(w.ANNOPRIMAIMM, "2001");
        EXPECT_EQ(w.CATEGORIA, "AUTO");
    }
    // The pair of the refused three-axle case. Only the text becomes "TT", the index stays at 0 as
    // for "XX", so the check on the number of axles goes by the text.
    DATIINSERIMENTO tt = autovettura();
    tt.TOTASSI = "3";
    tt.TIPOSOCCORSO = "TT";
    VEICOLO w;
    EXPECT_TRUE(COMPILA_VEICOLO(tt, italiano(), w).ok());
    EXPECT_EQ(w.NUMASSI, 3);

    // A heavy truck authorised to tow is stored as not towing and needs no towable mass.
    DATIINSERIMENTO camion = autovettura();
    camion.TIPOVEICOLO = "PESANTE";
    camion.TIPOVEICOLOINDICE = 1;
    camion.CATEGORIA = "N3";
    // With a light vehicle the same flag and no towable mass are refused with "Inserire la massa
    // rimorchiabile". Here the flag is dropped from the record, so the mass is not asked for.
    camion.TRAINO = true;
    CONTESTOCONFERMA cc = italiano();
    cc.TIPOIMPIANTO = "AUTOCARRO";
    VEICOLO vc;
    ASSERT_TRUE(COMPILA_VEICOLO(camion, cc, vc).ok());
    EXPECT_EQ(vc.CATEGORIA, "AUTOCARRO");
    EXPECT_EQ(vc.TIPOVEICOLO, "PESANTE");
    EXPECT_FALSE(vc.AUTORIZZATOALTRAINO);
}

TEST(Inserimento, ThresholdsOfTheCategory)
{
    Limiti l;
    // The service thresholds 50, 45 and 58 all differ, so the value returned tells which row was
    // found. The two rows of edition 2 share the category and differ in the IMMDOPO2012 flag.
    l.riga("M1", 0, false, false, 50, 400);
    l.riga("M1", 2, false, false, 45, 300);
    l.riga("M1", 2, false, true, 58, 350);

    const std::optional<RIGALIMITI> m1 = CERCA_LIMITI(l.dm.LIMITI, 0, QDate(2010, 1, 1), "M1");
    ASSERT_TRUE(m1);
    EXPECT_FALSE(CERCA_LIMITI(l.dm.LIMITI, 0, QDate(2010, 1, 1), "m1"));   // exact comparison
    EXPECT_FALSE(CERCA_LIMITI(l.dm.LIMITI, 0, QDate(2010, 1, 1), "N1"));
    // The Serbian edition: rows by first registration before or after 1 January 2017.
    EXPECT_EQ(CERCA_LIMITI(l.dm.LIMITI, 2, QDate(2017, 1, 1), "M1")->SOGLIAEFFSERVIZIO, 58);
    // The day before the change still takes the older row with 45, while 1 January 2017 itself
    // already takes the newer one with 58, whatever year the column name IMMDOPO2012 carries.
    EXPECT_EQ(CERCA_LIMITI(l.dm.LIMITI, 2, QDate(2016, 12, 31), "M1")->SOGLIAEFFSERVIZIO, 45);

    VEICOLO v;
    SOGLIEPROVA s;
    // A parking brake worked by foot is judged by the pedal force of the row, 500, and not by its
    // parking force of 400.
    v.AZIONAMENTOFRENOSTAZ = "PEDALE";
    // The empty braces stand for no translation function, so the stored word is compared as it is.
    APPLICA_SOGLIE(m1, v, {}, s);
    EXPECT_EQ(s.SOGLIAFORZASTAZ, 500);
    EXPECT_EQ(s.SOGLIAEFFSERVIZIO, 50);
    // riga() writes no rear-axle threshold, yet 25 is expected: with this row it is half the
    // service threshold of 50.
    EXPECT_EQ(s.SOGLIAASSEPOSTERIORE, 25);
    EXPECT_EQ(s.SOGLIADISSFRENOSTAZ, 40);
    v.AZIONAMENTOFRENOSTAZ = "MANO";
    // When the parking brake is also the emergency brake, its dissymmetry is judged by the
    // emergency limit, 30 in this row, instead of the parking limit of 40. The hand lever brings
    // back the parking force of 400.
    v.FRENOSOCCORSO = "STAZIONAMENTO";
    APPLICA_SOGLIE(m1, v, {}, s);
    EXPECT_EQ(s.SOGLIAFORZASTAZ, 400);
    EXPECT_EQ(s.SOGLIADISSFRENOSTAZ, 30);
    // An English free test stores "PEDALE" while the word shown is "FOOT": still a foot brake.
    v.AZIONAMENTOFRENOSTAZ = "PEDALE";
    // The function turns a stored word into the one shown. Translating "PEDALE" to "FOOT" must not
    // lose the foot brake, otherwise the force would fall back to 400.
    APPLICA_SOGLIE(m1, v, [](const QString& w) { return w == "PEDALE" ? QString("FOOT") : w; }, s);
    EXPECT_EQ(s.SOGLIAFORZASTAZ, 500);
    // A category missing from the table keeps the previous thresholds.
    SOGLIEPROVA prima = s;
    // A drift value that differs from the expected 10, to show that this threshold is set even
    // without a row, while the force of 500 and the efficiency of 50 stay from the earlier call.
    prima.SOGLIADERIVA = 3;
    APPLICA_SOGLIE(std::nullopt, v, {}, prima);
    EXPECT_EQ(prima.SOGLIAFORZASTAZ, 500);
    EXPECT_EQ(prima.SOGLIAEFFSERVIZIO, 50);
    EXPECT_EQ(prima.SOGLIADERIVA, 10);
}

// A fresh installation's limits table answers every look-up the vehicle entry makes, in
// every edition: each category of the network's list and of the type boxes' lists, for a
// vehicle first registered on any date (none, before 2017, from 2017 on), is found with
// limits to judge by. The Serbian edition's two rows of a category give the older and the
// newer values by the registration.
TEST(Inserimento, EveryLookUpOfEveryEditionFindsTheSeededLimits)
{
    TDM dm;
    dm.setDatabaseFolder(testutil::freshDir("limiti_seme"));
    QString errore;
    // Unlike the Limiti fixture, this test keeps the rows that the structure update puts in the
    // table: they are what it checks.
    ASSERT_TRUE(AGGIORNA_STRUTTURA_DATABASE(dm, &errore)) << errore.toStdString();
    TDBTable& t = dm.LIMITI;
    ASSERT_TRUE(t.open()) << t.lastError().toStdString();
    QStringList categorie;
    for (const datiriferimento::Lista& l : datiriferimento::liste())
        if (QLatin1String(l.nome) == QLatin1String("CategorieInternazionali"))
            categorie = l.voci;
    // Without this an unknown list name would leave the list empty, and the loops below would pass
    // with fewer look-ups than intended.
    ASSERT_FALSE(categorie.isEmpty());
    for (int paese = 0; paese < datiriferimento::kEdizioni; ++paese) {
        SCOPED_TRACE(paese);
        // The categories the type boxes offer in this edition (light and heavy).
        QStringList offerte;
        // The light types use the filter of edition 0 in each edition except 3, which has its own;
        // the heavy types use the filter of the edition itself.
        for (const FILTROLIMITI& f : {FILTRO_LIMITI_TIPO(false, paese == 3 ? 3 : 0), FILTRO_LIMITI_TIPO(true, paese)}) {
            // The condition and its bound values are set first, then the filter is switched on and
            // the table read again, so that the loop walks the rows of this filter and not those
            // of the one before.
            t.setFilter(f.where, f.binds);
            t.setFiltered(true);
            ASSERT_TRUE(t.refresh());
            for (t.first(); !t.eof(); t.next())
                offerte << t.fieldByName("CATEGORIA").asString();
        }
        // Shows that the filters returned rows; with no rows offered, the look-ups below would run
        // on the network's list alone.
        EXPECT_TRUE(offerte.contains("N3")) << offerte.join(' ').toStdString();
        // The last filter, that of the heavy types, has not been cleared when these look-ups run
        // on the same table. Light categories must be found all the same.
        for (const QString& c : categorie + offerte)
            for (const QDate& d : {QDate(), QDate(2016, 12, 31), QDate(2017, 1, 1), QDate(2018, 3, 15)}) {
                // An invalid QDate stands for a vehicle without a registration date and must find
                // a row like the real dates do.
                const std::optional<RIGALIMITI> r = CERCA_LIMITI(t, paese, d, c);
                ASSERT_TRUE(r) << c.toStdString() << " " << d.toString().toStdString();
                EXPECT_GT(r->SOGLIAEFFSERVIZIO, 0) << c.toStdString();
            }
    }
    struct Caso {
        int paese;
        QDate data;
        const char* categoria;
        int servizio;
        double soccorso;
        int dissimetria, assePosteriore;
    };
    // Edition 2 carries the change of date: M1 gives 58 and 29.0 from 1 January 2017, but 50 and
    // 25.0 the day before and also with no date, which counts as old. For L4e the newer row lowers
    // the service value from 50 to 46 and adds a rear-axle threshold of 25. The other editions
    // appear with a single date each.
    const Caso casi[] = {
        {2, QDate(2018, 3, 15), "M1", 58, 29.0, 30, 0}, {2, QDate(2017, 1, 1), "M1", 58, 29.0, 30, 0},
        {2, QDate(2016, 12, 31), "M1", 50, 25.0, 30, 0}, {2, QDate(), "M1", 50, 25.0, 30, 0},
        {2, QDate(2018, 3, 15), "N1", 50, 25.0, 30, 0}, {2, QDate(2018, 3, 15), "L4e", 46, 0.0, 30, 25},
        {2, QDate(2016, 1, 1), "L4e", 50, 0.0, 0, 0},   {2, QDate(2018, 3, 15), "N3", 45, 22.5, 30, 0},
        {0, QDate(2018, 3, 15), "M1", 50, 25.0, 30, 0}, {1, QDate(2018, 3, 15), "M1", 50, 25.0, 30, 0},
        {3, QDate(2018, 3, 15), "O4", 43, 21.5, 30, 0}, {4, QDate(2018, 3, 15), "L7e", 50, 0.0, 0, 0},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::to_string(c.paese) + " " + c.categoria + " " + c.data.toString().toStdString());
        const std::optional<RIGALIMITI> r = CERCA_LIMITI(t, c.paese, c.data, c.categoria);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->SOGLIAEFFSERVIZIO, c.servizio);
        EXPECT_DOUBLE_EQ(r->SOGLIAEFFSOCCORSO, c.soccorso);
        EXPECT_EQ(r->SOGLIADISSSERVIZIO, c.dissimetria);
        EXPECT_EQ(r->SOGLIAASSEPOSTERIORE, c.assePosteriore);
    }
}

TEST(Inserimento, LimitsDialogTexts)
{
    // The row as the table would give it. TESTI_LIMITI prints these values unless the age and kind
    // of the vehicle call for lower ones, so ">=50%" means that the row was used.
    RIGALIMITI r;
    r.SOGLIAEFFSERVIZIO = 50;
    r.SOGLIAEFFSOCCORSO = 25;
    r.SOGLIAEFFFRENOSTAZ = 16;
    r.SOGLIAEFFFRENOSTAZCOMB = 12;
    r.SOGLIADISSSERVIZIO = 20;
    r.SOGLIADISSSOCCORSO = 30;
    r.SOGLIADISSFRENOSTAZ = 40;
    r.SOGLIAFORZAPEDALE = 500;
    r.SOGLIAFORZALEVA = 200;
    r.SOGLIAFORZASTAZ = 400;
    // The M2 cases share one date: 12 seats without ABS lower the service limit to 48, while 20
    // seats or ABS keep the 50 of the row. An emergency value from the row prints with a decimal,
    // ">=25.0%"; a replaced one prints as ">=24%" or ">=21.5%". For L3e the service limit alone is
    // lowered.
    struct Caso {
        const char* codice;
        bool leggero;
        bool abs;
        int posti;
        QDate data;
        // Tells a semitrailer from a trailer within O4: with the same date in 2013 the first gets
        // 45 and 22.5, the second keeps the 50 and 25.0 of the row.
        const char* descrizione;
        const char* servizio;
        const char* soccorso;
    } casi[] = {
        {"M2", true, false, 12, QDate(1991, 9, 15), "", ">=48%", ">=24%"},
        {"M2", true, false, 20, QDate(1991, 9, 15), "", ">=50%", ">=25.0%"},
        {"M2", true, true, 12, QDate(1991, 9, 15), "", ">=50%", ">=25.0%"},
        {"M1", true, false, 5, QDate(1991, 9, 30), "", ">=48%", ">=24%"},
        {"M3", false, true, 40, QDate(1990, 1, 1), "", ">=48%", ">=24%"},
        {"N2", false, true, 3, QDate(1987, 12, 31), "", ">=43%", ">=21.5%"},
        {"O4", false, true, 0, QDate(2013, 5, 1), "SEMIRIMORCHIO", ">=45%", ">=22.5%"},
        {"O4", false, true, 0, QDate(1987, 5, 1), "SEMIRIMORCHIO", ">=40%", ">=20%"},
        {"O4", false, true, 0, QDate(2013, 5, 1), "RIMORCHIO", ">=50%", ">=25.0%"},
        {"L3e", true, false, 2, QDate(1984, 12, 31), "", ">=40%", ">=25.0%"},
    };
    for (const Caso& c : casi) {
        INGRESSOLIMITI in;
        in.codice = c.codice;
        in.leggeroOMoto = c.leggero;
        in.abs = c.abs;
        in.posti = c.posti;
        in.data = c.data;
        in.descrizione = c.descrizione;
        const TESTILIMITI t = TESTI_LIMITI(in, r);
        EXPECT_EQ(t.EFFSERVIZIO, c.servizio) << c.codice << " " << c.descrizione;
        EXPECT_EQ(t.EFFSOCCORSO, c.soccorso) << c.codice << " " << c.descrizione;
    }
    INGRESSOLIMITI in;
    in.codice = "M1";
    in.data = QDate(2015, 1, 1);
    // Same rule as in APPLICA_SOGLIE: a parking brake worked by foot shows the pedal force of 500
    // and not the parking force of 400.
    in.azionamentoStaz = "PEDALE";
    // The service brake is worked either by pedal or by lever, so the text of the control not in
    // use is a dash.
    in.servizioPedale = true;
    TESTILIMITI t = TESTI_LIMITI(in, r);
    EXPECT_EQ(t.SOGLIALEVASTAZIONAMENTO, "<=500 N");
    EXPECT_EQ(t.SOGLIAPEDALE, "<=500 N");
    EXPECT_EQ(t.SOGLIALEVASERVIZIO, "-");
    EXPECT_EQ(t.EFFSTAZIONAMENTOCOMBINATO, "-");   // only for a vehicle authorised to tow
    EXPECT_EQ(t.DISSIMETRIASTAZIONAMENTO, "<=40%");
    // Three inputs change at once, and each has its own check: towing brings up the combined
    // parking efficiency, the hand lever the force of 400, and the parking brake used as emergency
    // brake the dissymmetry of 30.
    in.traino = true;
    in.azionamentoStaz = "MANO";
    in.soccorsoStazionamento = true;
    t = TESTI_LIMITI(in, r);
    EXPECT_EQ(t.SOGLIALEVASTAZIONAMENTO, "<=400 N");
    EXPECT_EQ(t.EFFSTAZIONAMENTOCOMBINATO, ">=12%");
    EXPECT_EQ(t.DISSIMETRIASTAZIONAMENTO, "<=30%");
    // No row: dashes only.
    t = TESTI_LIMITI(in, std::nullopt);
    // A missing row must show as dashes; a zero would read as a real limit.
    EXPECT_EQ(t.EFFSERVIZIO, "-");
    EXPECT_EQ(t.SOGLIALEVASTAZIONAMENTO, "-");
}

TEST(Inserimento, DefaultBrakesOfACategory)
{
    const auto o3 = DEFAULT_FRENI("O3", true);
    ASSERT_TRUE(o3);
    // The indexes follow the order of the box entries, which is the one autovettura() uses:
    // IDRAULICO 0, PNEUMATICO 1, MECCANICO 2. NESSUNO at 6 is the last of the seven emergency
    // entries. A change in the order of a list breaks these numbers.
    EXPECT_EQ(o3->IMPIANTOSOCCORSO.indice, 1);   // PNEUMATICO
    EXPECT_EQ(o3->IMPIANTOSTAZ.indice, 1);       // PNEUMATICO
    EXPECT_EQ(o3->TIPOSOCCORSO.indice, 6);       // NESSUNO
    EXPECT_EQ(o3->AZFRENOSERVIZIO.indice, -1);   // no selection
    const auto o1 = DEFAULT_FRENI("O1", false);
    EXPECT_EQ(o1->IMPIANTOSOCCORSO.indice, 0);   // IDRAULICO
    EXPECT_EQ(o1->IMPIANTOSTAZ.indice, 2);       // MECCANICO
    EXPECT_EQ(o1->TIPOSOCCORSO.indice, 0);       // XX
    const auto l4 = DEFAULT_FRENI("L4e", false);
    EXPECT_TRUE(l4->ruoteL);
    EXPECT_EQ(l4->AZSTAZ.indice, 3);   // NON PRESENTE
    EXPECT_EQ(l4->AZSTAZ.abilitata, false);
    EXPECT_EQ(l4->IMPIANTOSOCCORSO.abilitata, false);
    // The position of the single wheel can be chosen for L4e but not for L3e, and for L5e the list
    // holds front and rear in this order.
    EXPECT_EQ(l4->POSRUOTASINGOLA.abilitata, true);
    EXPECT_EQ(DEFAULT_FRENI("L3e", false)->POSRUOTASINGOLA.abilitata, false);
    EXPECT_EQ(DEFAULT_FRENI("L5e", false)->POSRUOTASINGOLA.lista, QStringList({"ANTERIORE", "POSTERIORE"}));
    // An unknown or empty code gives no result at all, so a caller has to test the optional before
    // it reads a box from it.
    EXPECT_FALSE(DEFAULT_FRENI("X1", false));
    EXPECT_FALSE(DEFAULT_FRENI("", false));
}

TEST(Inserimento, PlateBenchFlagsAndChannels)
{
    DATIINSERIMENTO d = autovettura();
    const IMPIANTO auto4{"AUTO", 4, false, false};
    MODIPROVA m = MODI_PROVA(d, "L5e", auto4, {});
    EXPECT_TRUE(m.MONOASSE);
    EXPECT_FALSE(m.ASSEANTERIORE);
    // Testing wheel by wheel excludes the single-axle mode: the same L5e that was MONOASSE a
    // moment ago no longer is.
    d.RUOTAPERUOTA = true;
    m = MODI_PROVA(d, "L5e", auto4, {});
    EXPECT_TRUE(m.RUOTAPERUOTA);
    EXPECT_FALSE(m.MONOASSE);
    // Compared with the M1 case below, both the category and the last flag of the bench differ, so
    // the case fixes the result of the two together.
    m = MODI_PROVA(autovettura(), "O4", {"AUTO", 4, false, true}, {});
    EXPECT_TRUE(m.MONOASSE);
    EXPECT_FALSE(m.ASSEANTERIORE);
    EXPECT_FALSE(m.USAVELOCITAPIASTRE);
    m = MODI_PROVA(autovettura(), "M1", auto4, {});
    EXPECT_FALSE(m.MONOASSE);
    EXPECT_TRUE(m.USAVELOCITAPIASTRE);

    MODIPROVA destro;
    destro.LATODESTRO = true;
    const auto sidecar = CANALI_PIASTRE("L4e", destro, 0, 4);
    ASSERT_TRUE(sidecar);
    EXPECT_EQ(sidecar->maxCanali, 4);
    // Counted from zero, channels 2, 3, 6 and 7 are on, the second pair in each of the first two
    // groups of four. That makes the four channels of maxCanali.
    EXPECT_EQ(sidecar->canali, (std::array<bool, 12>{false, false, true, true, false, false, true, true}));
    const auto triciclo = CANALI_PIASTRE("L5e", {}, 2, 6);
    ASSERT_TRUE(triciclo);
    EXPECT_EQ(triciclo->maxCanali, 6);
    // The same category with 1 instead of 2 as third argument has no channel layout, and neither
    // has an M1; both return an empty optional.
    EXPECT_FALSE(CANALI_PIASTRE("L5e", {}, 1, 6));
    EXPECT_FALSE(CANALI_PIASTRE("M1", {}, 0, 6));
}

TEST(Inserimento, TestFormByBenchAndEdition)
{
    // With bench type 1 the edition chooses the roller form, and edition 5 gets none. With type 0
    // the plate form comes out for both editions tried.
    struct {
        int tipoPfr;
        int paese;
        FORMPROVA form;
    } casi[] = {{1, 0, FORMPROVA::RulliBase}, {1, 3, FORMPROVA::RulliBase}, {1, 4, FORMPROVA::RulliBase},
                {1, 1, FORMPROVA::RulliUK},   {1, 2, FORMPROVA::RulliSerbia}, {1, 5, FORMPROVA::Nessuna},
                {0, 0, FORMPROVA::Piastre},   {0, 2, FORMPROVA::Piastre}};
    for (const auto& c : casi)
        EXPECT_EQ(SCELTA_FORM_PROVA(c.tipoPfr, c.paese), c.form) << c.tipoPfr << " " << c.paese;
}

TEST(Inserimento, VehicleCopyReadBackWithConfigparser)
{
    const QString cartella = testutil::freshDir("copia");
    QString errore;
    // A foreign plate names the copy after the chassis number; outside names are refused.
    EXPECT_EQ(PERCORSO_COPIA_VEICOLO(cartella, "estero", "ZFA1", &errore), cartella + "/ZFA1.ac2");
    for (const char* cattiva : {"../X", "A/B", "A\\B"}) {
        // Cleared on each round, so that the text found afterwards can come only from this call.
        errore.clear();
        EXPECT_TRUE(PERCORSO_COPIA_VEICOLO(cartella, cattiva, "ZFA1", &errore).isEmpty()) << cattiva;
        EXPECT_FALSE(errore.isEmpty()) << cattiva;
    }
    // The empty plate falls back to the chassis number, and ".." is refused there too: the name is
    // checked after the choice, not only when it comes from the plate. Building a path also leaves
    // the folder empty, as the next check shows.
    EXPECT_TRUE(PERCORSO_COPIA_VEICOLO(cartella, "", "..", &errore).isEmpty());
    EXPECT_TRUE(QDir(cartella).entryList(QDir::Files).isEmpty());

    // A heavy vehicle first, then a light one of the same plate: the second copy holds
    // nothing of the first.
    const QString file = cartella + "/AB123CD.ac2";
    DATIINSERIMENTO pesante = autovettura();
    pesante.TIPOVEICOLO = "PESANTE";
    // A value of the heavy vehicle that the light one does not have. It is found in the first copy
    // and must be gone after the second save to the same path.
    pesante.PRESSIONEDISTRIBUTORE = "650";
    pesante.PNEUMOIDRAULICAANT = "20";
    ASSERT_TRUE(SALVA_VEICOLO(file, pesante, "PESANTE", {}));
    EXPECT_TRUE(testutil::readFile(file).contains("PressioneRiferimento=650"));
    DATIINSERIMENTO leggero = autovettura();
    // An empty date is allowed and leaves the key DataPrimaImm out of the copy, while a date that
    // cannot be read makes the save fail, as the "32/01/2000" case shows.
    leggero.DATAPRIMAIMM.clear();
    // The copy holds the bare code "L5e", cut from the list entry as CODICE_CATEGORIA does.
    leggero.CATEGORIA = "L5e - Triciclo";
    leggero.SCHEMAFRENOSERVIZIO = "TT";
    // The box index counts from zero and the axle in the copy from one, so 1 is written as
    // AsseRuotaSingola=2.
    leggero.POSRUOTASINGOLAINDICE = 1;
    ASSERT_TRUE(SALVA_VEICOLO(file, leggero, "LEGGERO", {}));
    EXPECT_FALSE(SALVA_VEICOLO(cartella + "/X.ac2", [] {
        DATIINSERIMENTO x = autovettura();
        x.DATAPRIMAIMM = "32/01/2000";
        return x;
    }(), "LEGGERO", {}, &errore));
    EXPECT_EQ(errore, "'32/01/2000' is not a valid date");

    // Placed after the checks that need no Python, so those still run on a machine without it.
    if (!testutil::haveProgram("python3"))
        GTEST_SKIP() << "python3 not available";
    // The raw parser leaves percent signs in values alone, and optionxform=str keeps the case of
    // the keys, which configparser would otherwise turn to lower case. Each value comes out as
    // section/key=value on its own line.
    const QString script =
        "import configparser,sys\n"
        "c=configparser.RawConfigParser()\nc.optionxform=str\n"
        "c.read(sys.argv[1],encoding='cp1252')\n"
        "for s in c.sections():\n"
        "  for k,v in c.items(s): print(s+'/'+k+'='+v)\n";
    QByteArray out;
    ASSERT_EQ(testutil::run("python3", {"-c", script, file}, &out), 0) << out.toStdString();
    const QString testo = QString::fromUtf8(out);
    // Each text is looked for with its line end, so "AsseRuotaSingola=2" is not satisfied by a
    // longer value such as 20.
    for (const char* atteso :
         {"Prenotazione/Operatore=Rossi", "Prenotazione/CognomeDenominazione=Bianchi", "DatiLibrettoVeicolo/Targa=AB123CD",
          "DatiLibrettoVeicolo/TipoVeicolo=LEGGERO", "DatiLibrettoVeicolo/CategoriaInternazionale=L5e",
          "DatiLibrettoVeicolo/PosAssiStaz=NSNNNNNNN", "DatiLibrettoVeicolo/AsseRuotaSingola=2",
          "DatiLibrettoVeicolo/ImpiantoFrenoMoto=TT", "DatiLibrettoVeicolo/ImpFrenanteServ=IDRAULICO",
          "DatiLibrettoVeicolo/ImpFrenanteStaz=MECCANICO", "DatiLibrettoVeicolo/Veicolo4WD=N",
          "DatiLibrettoVeicolo/AutorizzatoTraino=N", "DatiLibrettoVeicolo/AzionamentoFrenoServizio=PEDALE"})
        EXPECT_TRUE(testo.contains(QString(atteso) + "\n")) << atteso << "\n" << testo.toStdString();
    // Names without a value, so that a key written empty is found as well.
    for (const char* assente : {"DataPrimaImm", "PressioneRiferimento", "FattoreConversione", "FrenoSoccorsoPesanti"})
        EXPECT_FALSE(testo.contains(assente)) << assente;
}
