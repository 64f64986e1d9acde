// The truck roller-test report: the records read axle by axle, units, limits and the PDF.

#include "pdfutil.h"
#include "testutil.h"

#include "reports/formati.h"
#include "reports/refertocamion.h"
#include "store/database.h"
#include "store/dm.h"

#include <gtest/gtest.h>

#include <memory>

using namespace referto;
using namespace reporttest;

namespace {

// Builds a vehicle in which every record holds different forces, so a printed value tells which
// record it was read from. `frenostaz` lists the axles with a parking brake as digits: "23" means
// axles 2 and 3. Records are counted from 1. The verdict, the efficiencies and the side-slip
// settings are left at their defaults for the tests to set.
std::unique_ptr<TDATIREFERTOCAMION> camion(int assi, const char* frenostaz) {
    auto d = std::make_unique<TDATIREFERTOCAMION>();
    d->centro.RAGIONESOCIALE = QStringLiteral("Centro Mezzi Pesanti");
    d->centro.TIPOPFR = QStringLiteral("PFR-HD");
    d->veicolo.TARGA = QStringLiteral("TR555XX");
    d->veicolo.NUMASSI = static_cast<quint8>(assi);
    d->veicolo.FRENOSTAZ = QString::fromLatin1(frenostaz);
    d->veicolo.FRENOSOCCORSO = QStringLiteral("STAZIONAMENTO");
    d->veicolo.IMPIANTOFRENOSERVIZIO = QStringLiteral("PNEUMATICO");
    d->veicolo.PORTCOMP = 18000;
    d->SOGLIADISSSERVIZIO = 30;
    d->SOGLIADISSFRENOSTAZ = 50;
    d->SOGLIAFORZASTAZ = 600;
    d->stampato = QDateTime(QDate(2026, 12, 14), QTime(11, 0, 0));
    // Each record marks itself: brake forces 1000 * record number + 10 (left) / 20 (right).
    for (int r = 1; r <= kRecordCamion; ++r) {
        TRISULTATIASSE& x = d->RISULTATIPROVAFRENI[r];
        // Weights are the same in every record: 60000 N static and 58000 N dynamic per axle.
        // Totals therefore depend only on how many records are added up.
        x.PESOSX = x.PESODX = 30000;
        x.PESODINSX = x.PESODINDX = 29000;
        x.FRENOSX = 1000 * r + 10;
        x.FRENODX = 1000 * r + 20;
        // Imbalance and pedal force grow with the record number too, so the largest imbalance
        // names the last record that was considered.
        x.FRENODISS = r;
        x.PED1 = 100 * r;
    }
    return d;
}

QString cellaDi(const Documento& doc, const QString& nome) {
    const Elemento* e = doc.elemento(nome);
    return e ? e->testo : QStringLiteral("<none>");
}

} // namespace

// Records are taken in test order, not by axle number: each parking test uses up one record and
// shifts the axles after it. With "23", axle 3's service test is therefore record 4 and not 3.
TEST(RefertoCamion, ParkingAxlesTakeTheRecordAfterTheirServiceTest) {
    auto d = camion(3, "23");
    const Documento doc = RefertoCamion(*d).crea();
    // axle 1 service, axle 2 service, axle 2 parking, axle 3 service, axle 3 parking
    EXPECT_EQ(cellaDi(doc, "FF_ASSE1_SX"), "101");
    // Forces print as a tenth of the stored newtons: record 2 holds 2010 on the left, printed as
    // 201.
    EXPECT_EQ(cellaDi(doc, "FF_ASSE2_SX"), "201");
    EXPECT_EQ(cellaDi(doc, "FF_ASSESTAZ2_SX"), "301");
    EXPECT_EQ(cellaDi(doc, "FF_ASSE3_SX"), "401");
    EXPECT_EQ(cellaDi(doc, "FF_ASSESTAZ3_DX"), "502");
    // An axle of the vehicle without a parking brake prints a single space, while an axle the
    // vehicle does not have prints an empty text.
    EXPECT_EQ(cellaDi(doc, "FF_ASSESTAZ1_SX"), " ");
    EXPECT_EQ(cellaDi(doc, "FF_ASSE4_SX"), "");
    EXPECT_EQ(cellaDi(doc, "SL_ASSESTAZ3"), "500");
    // The parking total is written at the last parking axle, from both parking tests.
    EXPECT_EQ(cellaDi(doc, "PD_TOTALE_STAZ"), "11600");
    // Three service records of 60000 N make 180000 N, printed as 18000. The parking records weigh
    // the same axles again and must not be added.
    EXPECT_EQ(cellaDi(doc, "PS_TOTALE"), "18000");
    // The largest service imbalance, from records 1, 2 and 4. The parking figure takes the larger
    // of records 3 and 5.
    EXPECT_EQ(cellaDi(doc, "DISSIMMETRIA_SERVIZIO"), "4");
    EXPECT_EQ(cellaDi(doc, "DISSIMMETRIA_STAZIONAMENTO"), "5");
    // The emergency brake is set to the parking brake, so it shows the parking imbalance and the
    // parking limit of 50.
    EXPECT_EQ(cellaDi(doc, "DISSIMMETRIA_SOCCORSO"), "5");
    EXPECT_EQ(cellaDi(doc, "DISSIMMETRIA_SOCCORSO_LIMITE"), "<=50");
    EXPECT_EQ(cellaDi(doc, "EFF_SERV_ASSE1"), "3");   // 2030 / 60000
    // 180000 N / 9.81 gives 18348.6, rounded to 18349 kg. Over the allowed 18000 kg that is 101.9,
    // printed as 102 %.
    EXPECT_EQ(cellaDi(doc, "MASSA_VEICOLO_ISOLATO"), "18349");
    EXPECT_EQ(cellaDi(doc, "PERCENTUALE_DI_CARICO"), "102");
    EXPECT_EQ(cellaDi(doc, "QRLabel82"), "Orvane s.r.l. PFR-HD");

    const QString pdf = pdfDi(doc, QStringLiteral("camion"));
    const auto info = infoPdf(pdf);
    EXPECT_EQ(info.at(QStringLiteral("Pages")), "1");
    // A4 in PDF points: 210 mm / 25.4 * 72 = 595.276.
    EXPECT_EQ(info.at(QStringLiteral("Page size")), "595.276 x 841.89 pts (A4)");
    const QString testo = testoPdf(pdf);
    for (const char* atteso : {"PESATURA", "FRENO SERVIZIO", "FRENO STAZIONAMENTO", "Centro Mezzi Pesanti", "TR555XX",
                               "IRREGOLARE"})
        EXPECT_TRUE(testo.contains(QString::fromLatin1(atteso))) << atteso;
}

TEST(RefertoCamion, UnitsAndWeightlessAxles) {
    auto d = camion(2, "");
    // 57 N prints as 5, since the tenth is cut and not rounded. The axle adds first and cuts
    // after: 114 gives 11, where adding the two printed sides would give 10.
    d->RISULTATIPROVAFRENI[1].PESOSX = 57;
    d->RISULTATIPROVAFRENI[1].PESODX = 57;
    // Clearing the record sets the weights to zero, so a percentage has nothing to be divided by.
    // The cells must show "-" even with a rolling resistance of 300 present.
    d->RISULTATIPROVAFRENI[2] = {};
    d->RISULTATIPROVAFRENI[2].FORZAPARASSITASX = 300;   // computed percentage over no weight
    const Documento doc = RefertoCamion(*d).crea();
    EXPECT_EQ(cellaDi(doc, "PS_ASSE1_SX"), "5");
    EXPECT_EQ(cellaDi(doc, "PS_ASSE1"), "11");
    EXPECT_EQ(cellaDi(doc, "EFF_SERV_ASSE2"), "-");
    EXPECT_EQ(cellaDi(doc, "RRP_ASSE2_SX"), "-");
    EXPECT_EQ(cellaDi(doc, "PD_TOTALE_STAZ"), "");
    // No trailer authorisation: the combined parking efficiency and its limit are "-".
    EXPECT_EQ(cellaDi(doc, "EF_STAZIONAMENTO_COMB"), "-");
    EXPECT_EQ(cellaDi(doc, "EF_STAZIONAMENTO_LIM_COMB"), "-");
    EXPECT_FALSE(doc.trovaBanda(QStringLiteral("tab_Deriva"))->abilitata);
}

// A hydraulic system is judged on pedal force and shows no extrapolated forces; a pneumatic one
// does the opposite. The same data is printed under both layouts, then once more without a
// measured line pressure.
TEST(RefertoCamion, LimitsFollowTheBrakeLayout) {
    auto d = camion(2, "2");
    d->veicolo.IMPIANTOFRENOSERVIZIO = QStringLiteral("IDRAULICO");
    // The limit lies between the pedal forces of records 1 and 2: 100 passes, while 200 exceeds
    // 150 and must be bold and red.
    d->SOGLIAFORZAPEDALE = 150;
    d->FLAG_FORZE_ESTRAPOLATE = true;
    Documento doc = RefertoCamion(*d).crea();
    EXPECT_EQ(cellaDi(doc, "LIMITEPED"), "<=150");
    EXPECT_EQ(cellaDi(doc, "PED_ASSE1"), "100");
    EXPECT_EQ(cellaDi(doc, "FFC_ASSE1_SX"), "-");
    EXPECT_EQ(cellaDi(doc, "EF_SERVIZIO_FE"), "-");
    const Elemento* ped2 = doc.elemento(QStringLiteral("PED_ASSE2"));
    EXPECT_EQ(ped2->testo, "200");
    EXPECT_TRUE(ped2->grassetto);
    EXPECT_EQ(ped2->colore, kRosso);

    d->veicolo.IMPIANTOFRENOSERVIZIO = QStringLiteral("PNEUMATICO");
    d->RISULTATIPROVAFRENI[1].FRENOESTRAPOLATOSX = 12345;
    d->centro.PROVADERATTIVA = true;
    // The two side-slip values differ on purpose: the printed 3 shows that the m/Km figure is the
    // one used, not the 2.
    d->derivaFinale = {2, 0};
    d->derivaFinaleMKM = {3, 0};
    doc = RefertoCamion(*d).crea();
    EXPECT_EQ(cellaDi(doc, "LIMITEPED"), "-");
    EXPECT_EQ(cellaDi(doc, "PED_ASSE1"), "-");
    EXPECT_EQ(cellaDi(doc, "FFC_ASSE1_SX"), "1234");
    EXPECT_EQ(cellaDi(doc, "DER_ANT"), "3 m/Km");
    EXPECT_EQ(cellaDi(doc, "DER_ANT_DIREZIONE"), "DESTRA");
    EXPECT_EQ(cellaDi(doc, "DER_POS"), "0 m/Km");
    EXPECT_TRUE(doc.trovaBanda(QStringLiteral("tab_Deriva"))->abilitata);
    EXPECT_EQ(infoPdf(pdfDi(doc, QStringLiteral("deriva"))).at(QStringLiteral("Pages")), "1");

    // A plate test that measured no line pressure: no extrapolated force or efficiency is
    // printed or judged, the line pressure is the one measured (0).
    d->EFFTOTSERVIZIO = 60;
    // The measured 60 passes the limit of 50 while the extrapolated 0 would fail it, so a plain,
    // unbolded cell shows that the extrapolated value was not judged.
    d->SOGLIAEFFSERVIZIO = 50;
    d->EFFTOTSERVIZIOESTRAPOLATE = 0;
    // Record 1 still holds its extrapolated 12345, so the "-" below comes from this flag and not
    // from a missing value.
    d->ESTRAPOLATEMISURATE = false;
    doc = RefertoCamion(*d).crea();
    EXPECT_EQ(cellaDi(doc, "FFC_ASSE1_SX"), "-");
    EXPECT_EQ(cellaDi(doc, "EF_SERVIZIO_FE"), "-");
    EXPECT_EQ(cellaDi(doc, "EF_SERVIZIO_LIM_FE"), "-");
    EXPECT_FALSE(doc.elemento(QStringLiteral("EF_SERVIZIO_FE"))->grassetto);
    EXPECT_EQ(cellaDi(doc, "PR_ASSE1"), "0");
}

// The tester's make and model: the print name of the country's row of the configured model
// (an empty one included), the model code when the country has no row for it.
TEST(RefertoCamion, TesterModelFromTheCountrysRow) {
    TDM dm;
    dm.setDatabaseFolder(testutil::freshDir(QStringLiteral("camion_modello")) + QStringLiteral("/DATABASX"));
    QString errore;
    ASSERT_TRUE(AGGIORNA_STRUTTURA_DATABASE(dm, &errore)) << errore.toStdString();
    ASSERT_TRUE(dm.CONFIGURAZIONE.open());
    ASSERT_TRUE(dm.TABELLA.open());
    TDBTable& t = dm.TABELLA;
    struct Riga {
        const char* modello;
        int paese;
        const char* stampa;
    };
    // One row for each outcome: a print name for country 39, an empty print name for 39, and a
    // model known only to country 44.
    for (const Riga& r : {Riga{"PFR9", 39, "Modello 9000"}, Riga{"PFR8", 39, ""}, Riga{"PFR7", 44, "Solo 44"}}) {
        ASSERT_TRUE(t.append());
        t.fieldByName(QStringLiteral("MODELLO")).setValue(QString::fromLatin1(r.modello));
        t.fieldByName(QStringLiteral("PAESE")).setValue(r.paese);
        t.fieldByName(QStringLiteral("MODELLOSTAMPA")).setValue(QString::fromLatin1(r.stampa));
        ASSERT_TRUE(t.post());
    }
    struct Caso {
        const char* tipopfr;
        const char* atteso;
    };
    // The empty print name leaves the maker's name with its trailing space, which shows that the
    // row was found and used. PFR7 has no row for country 39, so its code is printed instead of
    // the other country's "Solo 44".
    for (const Caso& c : {Caso{"PFR9", "Orvane s.r.l. Modello 9000"}, Caso{"PFR8", "Orvane s.r.l. "},
                          Caso{"PFR7", "Orvane s.r.l. PFR7"}}) {
        SCOPED_TRACE(c.tipopfr);
        TDBTable& conf = dm.CONFIGURAZIONE;
        ASSERT_TRUE(conf.edit());
        conf.fieldByName(QStringLiteral("TIPOPFR")).setValue(QString::fromLatin1(c.tipopfr));
        conf.fieldByName(QStringLiteral("PAESE")).setValue(39);
        ASSERT_TRUE(conf.post());
        conf.first();
        auto d = camion(2, "");
        // Replaces the whole centre block set by camion(), so the model can only come from the
        // configuration and the model table.
        d->centro = leggiCentro(conf, &t);
        EXPECT_EQ(cellaDi(RefertoCamion(*d).crea(), "QRLabel82"), QString::fromLatin1(c.atteso));
    }
}

// A plate bench measures no ovality, rolling resistance or side slip, and has no rollers:
// the report of its results shows "-" there (never a red 0) and no side-slip band, whatever
// the configuration says.
TEST(RefertoCamion, PlateResultsShowNoRollerMeasurement) {
    // The run with rollers is the control: the same data must print its values there, which proves
    // that the "-" of the plate run comes from MISURERULLI alone.
    for (const bool rulli : {true, false}) {
        SCOPED_TRACE(rulli);
        auto d = camion(2, "2");
        d->MISURERULLI = rulli;
        d->centro.PROVADERATTIVA = true;
        d->centro.SLITTAMENTO = QStringLiteral("15");
        d->centro.COEFF_ADERENZA_RULLO_SX = 0.8;
        TRISULTATIASSE& x = d->RISULTATIPROVAFRENI[1];
        x.OVALIZZAZIONESX = 12;
        x.FORZAPARASSITASX = 400;
        // 9 is above the 4 % limit, so the cell has to be red with rollers and must not be without
        // them.
        x.FORZAPARASSITAPERCSX = 9;
        const Documento doc = RefertoCamion(*d).crea();
        const auto atteso = [&](const char* misura) { return QString::fromLatin1(rulli ? misura : "-"); };
        EXPECT_EQ(cellaDi(doc, "OVA_ASSE1_SX"), atteso("12"));
        // Never filled in for this axle: with rollers a zero is a real reading and prints as "0".
        EXPECT_EQ(cellaDi(doc, "OVA_ASSE2_DX"), atteso("0"));
        EXPECT_EQ(cellaDi(doc, "RR_ASSE1_SX"), atteso("400"));
        EXPECT_EQ(cellaDi(doc, "RRP_ASSE1_SX"), atteso("9"));
        EXPECT_EQ(doc.elemento(QStringLiteral("RRP_ASSE1_SX"))->colore == kRosso, rulli);
        EXPECT_EQ(cellaDi(doc, "LIMITE_RRP"), atteso("<=4%"));
        EXPECT_EQ(cellaDi(doc, "SLITTAMENTOIMPOSTATO"), atteso("15"));
        EXPECT_EQ(cellaDi(doc, "COEFF_ADERENZA_RULLO_SX"), atteso("0.80"));
        EXPECT_EQ(doc.trovaBanda(QStringLiteral("tab_Deriva"))->abilitata, rulli);
        // The plate results themselves are there.
        EXPECT_EQ(cellaDi(doc, "FF_ASSESTAZ2_SX"), "301");
    }
}

// A vehicle without a parking-brake axle has no parking record: its parking totals (the
// combined one too) and their limits print "-", never a red 0; one with a parking axle gets
// them.
TEST(RefertoCamion, ParkingTotalsOnlyWithAParkingAxle) {
    for (const char* frenostaz : {"", "2"}) {
        SCOPED_TRACE(frenostaz);
        const bool staz = *frenostaz != '\0';
        auto d = camion(2, frenostaz);
        // Without the towing authorisation the combined cells would print "-" in both runs and the
        // comparison would prove nothing.
        d->veicolo.AUTORIZZATOALTRAINO = true;
        d->SOGLIAEFFFRENOSTAZ = 16;
        d->SOGLIAEFFFRENOSTAZCOMB = 12;
        // Set below the imbalance of 3 that record 3, the parking test of axle 2, carries. With
        // both efficiencies at 0 under their limits of 16 and 12, all three totals are out of
        // limits, so they must be red whenever they are printed.
        d->SOGLIADISSFRENOSTAZ = 2;
        const Documento doc = RefertoCamion(*d).crea();
        const auto atteso = [&](const char* valore) { return QString::fromLatin1(staz ? valore : "-"); };
        EXPECT_EQ(cellaDi(doc, "EF_STAZIONAMENTO"), atteso("0"));
        EXPECT_EQ(cellaDi(doc, "EF_STAZIONAMENTO_LIM"), atteso(">=16"));
        EXPECT_EQ(cellaDi(doc, "EF_STAZIONAMENTO_COMB"), atteso("0"));
        EXPECT_EQ(cellaDi(doc, "EF_STAZIONAMENTO_LIM_COMB"), atteso(">=12"));
        EXPECT_EQ(cellaDi(doc, "DISSIMMETRIA_STAZIONAMENTO"), atteso("3"));
        EXPECT_EQ(cellaDi(doc, "DISSIMMETRIA_STAZIONAMENTO_LIMITE"), atteso("<=2"));
        for (const char* nome : {"EF_STAZIONAMENTO", "EF_STAZIONAMENTO_COMB", "DISSIMMETRIA_STAZIONAMENTO"})
            EXPECT_EQ(doc.elemento(QString::fromLatin1(nome))->colore == kRosso, staz) << nome;
    }
}

// Nine axles, each with a parking brake, would need eighteen records. Two per axle use up the ten
// at axle 5, whose parking test reads record 10. Axle 6 still has its cells but no record left, so
// it stays empty; axle 7 has no cell at all.
TEST(RefertoCamion, StopsAtTenRecordsAndSixAxles) {
    auto d = camion(9, "123456789");
    d->TESTPOSITIVO = true;
    const Documento doc = RefertoCamion(*d).crea();
    EXPECT_EQ(cellaDi(doc, "FF_ASSESTAZ5_SX"), "1001");   // record 10
    EXPECT_EQ(cellaDi(doc, "FF_ASSE6_SX"), "");
    EXPECT_EQ(cellaDi(doc, "FF_ASSE7_SX"), "<none>");
    EXPECT_EQ(cellaDi(doc, "QRLabel182"), "REGOLARE");
    auto vuoto = camion(0, "");
    // A vehicle with no axles must still produce a PDF.
    EXPECT_FALSE(pdfDi(RefertoCamion(*vuoto).crea(), QStringLiteral("vuoto")).isEmpty());
}

// Every caption and value of the truck report is printed whole: a text wider than its box
// is drawn smaller, never below the smallest size, and reads back whole from the PDF.
TEST(RefertoCamion, NoCaptionIsCut) {
    auto d = camion(3, "23");
    const Documento doc = RefertoCamion(*d).crea();
    QStringList tagliati;
    const auto controlla = [&](const Banda& b) {
        for (const Elemento& e : b.elementi) {
            // Only enabled, non-empty text elements are measured.
            if (e.tipo != TipoElemento::Testo || e.testo.isEmpty() || !e.abilitato)
                continue;
            const double serve = larghezzaTestoMm(e, doc.famigliaFont);
            // A text is reported when it needs more than its box less 1 mm, or when fitting it
            // takes a font below 70 % of its nominal size. Every offender is collected, so one run
            // lists them all with their measurements.
            if (serve > e.rect.width() - 1.0 || puntiAdattati(e, doc.famigliaFont) < e.punti * 0.7)
                tagliati << QStringLiteral("%1 \"%2\": %3 mm in %4 mm at %5 pt")
                                .arg(e.nome, e.testo)
                                .arg(serve, 0, 'f', 1)
                                .arg(e.rect.width() - 1.0, 0, 'f', 1)
                                .arg(puntiAdattati(e, doc.famigliaFont));
        }
    };
    controlla(doc.intestazionePagina);
    controlla(doc.piedePagina);
    for (const Banda& b : doc.bande)
        controlla(b);
    EXPECT_TRUE(tagliati.isEmpty()) << tagliati.join("\n").toStdString();
    // When TARVISK_SCREENS names a folder, the first page is also saved there as a picture to look
    // at. The checks do not depend on it.
    if (const QString cartella = qEnvironmentVariable("TARVISK_SCREENS"); !cartella.isEmpty())
        immaginePagina(doc, 0, 150).save(cartella + QStringLiteral("/referto_camion.png"));
    const QString testo = testoPdf(pdfDi(doc, QStringLiteral("didascalie")));
    EXPECT_EQ(doc.pagine(), 1);
    for (const char* atteso : {"Massa a pieno carico del veicolo (Kg)", "Rullo sx", "Rullo dx",
                               "Valori rilevati dal test", "SINGOLA RUOTA", "1° Asse", "6° Asse", "1° Asse Staz.",
                               "6° Asse Staz."})
        EXPECT_TRUE(testo.contains(QString::fromUtf8(atteso))) << atteso << "\n" << testo.toStdString();
}
