// The brake-test report (base, UK and Serbian/plate editions), checked on its cell model
// and on the produced PDF read back with pdftotext -layout, pdfinfo and pdffonts.

#include "pdfutil.h"
#include "testutil.h"

#include "reports/refertofreni.h"

#include <QDir>
#include <QImage>
#include <QFileInfo>
#include <QLocale>
#include <QPageLayout>
#include <QPrinter>

#include <gtest/gtest.h>

#include <clocale>

using namespace referto;
using namespace reporttest;

namespace {

// The verdict is asked of the report after its document has been built, so a value put in esito
// belongs to the document returned. Tests that look at cells alone leave the pointer null.
Documento crea(Edizione ed, const TDATIREFERTOFRENI& d, bool* esito = nullptr) {
    auto r = nuovoRefertoFreni(ed, d);
    Documento doc = r->crea();
    if (esito)
        *esito = r->esitoPositivo();
    return doc;
}

// Red here means bold and kRosso together; a cell with just one of the two does not count. A name
// the document does not hold gives false, so a negative check proves something about a cell only
// if its name is known to be right.
bool eRosso(const Documento& doc, const char* nome) {
    const Elemento* e = doc.elemento(QString::fromLatin1(nome));
    return e && e->grassetto && e->colore == kRosso;
}

// An unknown name and a cell without a background both give an invalid QColor. Comparing with
// kLime or kRosso therefore fails for a misspelt name instead of passing.
QColor sfondo(const Documento& doc, const char* nome) {
    const Elemento* e = doc.elemento(QString::fromLatin1(nome));
    return e ? e->sfondo : QColor();
}

} // namespace

// One car goes through the base edition twice: first its cells are read from the document model,
// then the same figures are looked for in the PDF text. A failure in the second half alone points
// at the printing, not at the values.
TEST(RefertoFreni, CellValuesOfACar) {
    // Starts as the opposite of what is expected, so the later check holds only if the report's
    // own verdict was written into it. The other tests follow the same habit.
    bool esito = false;
    const Documento doc = crea(Edizione::Base, datiAuto(pfrAuto()), &esito);
    // Stored weights are in newtons and the cells hold kilograms, divided by 9.81: 7848 / 9.81 =
    // 800 and 5886 / 9.81 = 600. The measured total adds the four wheels first, 13734 N, and 13734
    // / 9.81 = 1400.
    EXPECT_EQ(cella(doc, "PESOSTASSE_1"), "800");          // 7848 N
    EXPECT_EQ(cella(doc, "PESOSTASSE_2"), "600");          // 5886 N
    EXPECT_EQ(cella(doc, "PESOTOTALEMISURATO"), "1400");   // 3924 + 3924 + 2943 + 2943 N
    EXPECT_EQ(cella(doc, "FORZASX_1"), "1000");            // key spelt with another case
    // The imbalance is the difference of the two forces over the larger one: (1000 - 800) / 1000
    // gives 20 for axle 1, (900 - 850) / 900 gives 5.56 for axle 2.
    EXPECT_EQ(cella(doc, "DISSMIS_PP_1"), "20");           // 1000 / 800 at lock
    EXPECT_EQ(cella(doc, "DISSMIS_PP_2"), "5");            // 900 / 850: 5.56, a first dropped 5 rounds down
    EXPECT_EQ(cella(doc, "SFORZO_1"), "30.0");
    EXPECT_EQ(cella(doc, "limiteSFORZO"), "50");
    // Limit cells carry their comparison sign as part of the text: ">=" for an efficiency that
    // must be reached, "<=" for an imbalance that must not be passed.
    EXPECT_EQ(cella(doc, "EFFSERVLIM"), ">=58");
    EXPECT_EQ(cella(doc, "DISSLIM_1"), "<=20");
    EXPECT_EQ(cella(doc, "FORZASTAZSX_2"), "700");
    EXPECT_EQ(cella(doc, "SFORZO_STAZ_2"), "200");
    EXPECT_EQ(cella(doc, "marcaModelloVeicolo"), "FIAT PANDA");
    EXPECT_EQ(cella(doc, "annoPrimaImmatricolazione"), "01/01/2015");   // "00" day and month
    EXPECT_EQ(cella(doc, "indirizzoCliente"), "Via Roma 1 Torino(TO)");
    EXPECT_EQ(cella(doc, "dataScadenzaStrumento"), "31/12/2027");
    EXPECT_EQ(cella(doc, "QRLabel1"), "10100 Torino(TO)");
    EXPECT_EQ(cella(doc, "qlversoftware"), "SW Ver.: 1.0.0.1");
    EXPECT_EQ(cella(doc, "QRLabel129"), "10:15:00");
    EXPECT_TRUE(doc.elemento(QStringLiteral("nomeCliente"))->abilitato);
    EXPECT_TRUE(esito);
    EXPECT_EQ(cella(doc, "risultatoTestLabel"), "REGOLARE");
    EXPECT_EQ(sfondo(doc, "risultatoTestLabel"), kLime);

    // The same figures in the PDF.
    const QString pdf = pdfDi(doc, QStringLiteral("auto"));
    // Fatal on purpose: without a file, the text, page and font checks that follow would have
    // nothing to read.
    ASSERT_FALSE(pdf.isEmpty());
    const QString testo = testoPdf(pdf);
    for (const char* atteso : {"REFERTO PROVA DEI FRENI", "800", "1400", "1000", "30.0", "Centro Revisioni Nord",
                               "FIAT PANDA", "Risultati Frenata", "Squilibrio al blocco [%]", "REGOLARE"})
        EXPECT_TRUE(testo.contains(QString::fromLatin1(atteso))) << atteso;
    const auto info = infoPdf(pdf);
    // A4 in points: 210 mm / 25.4 * 72 = 595.276 and 297 mm / 25.4 * 72 = 841.89.
    EXPECT_EQ(info.at(QStringLiteral("Page size")), "595.276 x 841.89 pts (A4)");
    EXPECT_EQ(info.at(QStringLiteral("Pages")), "1");
    const QStringList fonts = fontPdf(pdf);
    // An empty font list would let the loop below pass without checking anything.
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString& f : fonts)
        EXPECT_TRUE(f.contains(QStringLiteral(" yes "))) << f.toStdString();   // embedded
}

// Title-band and caption cells taken from the booking copy and the result file.
TEST(RefertoFreni, HeaderCellsFromTheBookingAndTheResultFile) {
    // One row is one booking file. The first four fields are the input written to it or the text
    // expected from it, and riquadro tells whether the customer's part of the title band is
    // enabled.
    struct CasoPrenotazione {
        const char* data;        // "DataPrimaImm"
        const char* cognome;     // "CognomeDenominazione"
        const char* provincia;
        const char* annoAtteso;
        const char* indirizzoAtteso;
        bool riquadro;           // the customer box prints
    };
    // Dates are stored as eight digits, day, month, year: 15032015 prints as 15/03/2015. A date
    // that cannot be read empties its cell and leaves the others alone. The second row also has no
    // province, so the address ends at the town, without empty brackets.
    const CasoPrenotazione prenotazioni[] = {
        {"15032015", "Bianchi", "TO", "15/03/2015", "Via Roma 1 Torino(TO)", true},
        {"31022015", "Bianchi", "", "", "Via Roma 1 Torino", true},   // no such day
        {"xx032015", "", "TO", "", "Via Roma 1 Torino(TO)", false},   // not a number; no surname
    };
    for (const CasoPrenotazione& c : prenotazioni) {
        SCOPED_TRACE(c.data);
        const QString dir = testutil::freshDir(QStringLiteral("prenotazione"));
        testutil::writeFile(QDir(dir).filePath(QStringLiteral("REFERTO.PFR")), ini(pfrAuto()));
        // The booking copy carries the vehicle's stem with the extension ACC and lies beside the
        // result file, which is where caricaFileVeicolo looks for it below.
        testutil::writeFile(QDir(dir).filePath(QStringLiteral("AB123CD.ACC")),
                            ini({{QStringLiteral("DatiLibrettoVeicolo"), {{"DataPrimaImm", c.data}}},
                                 {QStringLiteral("Prenotazione"),
                                  {{"Nome", "Mario"}, {"CognomeDenominazione", c.cognome}, {"Indirizzo", "Via Roma 1"},
                                   {"Citta", "Torino"}, {"Provincia", c.provincia}}}}));
        // The false leaves the booking data out of the fixture, so what the header cells show has
        // to come from the ACC file just written.
        TDATIREFERTOFRENI d = datiAuto(pfrAuto(), false);
        // The last argument is the work folder, whose ARCHIVIO can supply a booking copy. It is
        // left empty here, so dir is the one source.
        caricaFileVeicolo(d, dir, QStringLiteral("AB123CD"), QString());
        const Documento doc = crea(Edizione::Base, d);
        EXPECT_EQ(cella(doc, "annoPrimaImmatricolazione"), QString::fromLatin1(c.annoAtteso));
        EXPECT_EQ(cella(doc, "indirizzoCliente"), QString::fromLatin1(c.indirizzoAtteso));
        // The blank between name and surname stays even when the surname is empty: the third row
        // expects "Mario " with its trailing blank. The text is filled in although the box does
        // not print.
        EXPECT_EQ(cella(doc, "nomeCliente"), QStringLiteral("Mario ") + QString::fromLatin1(c.cognome));
        // The frame, its title, the name and the address are switched together; with no surname
        // the four are disabled, even though name and address have text.
        for (const char* n : {"riquadroIntestazione", "titoloClienteIntestazione", "nomeCliente", "indirizzoCliente"})
            EXPECT_EQ(doc.elemento(QString::fromLatin1(n))->abilitato, c.riquadro) << n;
    }

    // Result-file values that decide the lock-imbalance limit and the caption of its row. The
    // category itself must reach its cell as it was stored.
    struct CasoRisultato {
        const char* categoria;   // "CategoriaInternazionale"
        const char* soccorso;    // "FrenoSoccorso"
        const char* limiteDiss;
        const char* didascalia;
    };
    // The row with an empty limit is also the one that keeps the design caption. The lower-case
    // "l3e" is not recognised as a motorcycle and gets the same limit and caption as M1.
    const CasoRisultato risultati[] = {
        {"M1", "STAZIONAMENTO", "<=20", "Squilibrio al blocco [%]"},
        {"L3e", "TT", "", "Squil. din. serv.(e socc.)[%]"},      // a motorcycle keeps the design text
        {"l3e", "NESSUNO", "<=20", "Squilibrio al blocco [%]"},  // compared as written
    };
    for (const CasoRisultato& c : risultati) {
        SCOPED_TRACE(std::string(c.categoria) + " " + c.soccorso);
        Sezioni pfr = pfrAuto();
        imposta(pfr, QStringLiteral("ProvaFreni"), QStringLiteral("CategoriaInternazionale"),
                QString::fromLatin1(c.categoria));
        imposta(pfr, QStringLiteral("ProvaFreni"), QStringLiteral("FrenoSoccorso"), QString::fromLatin1(c.soccorso));
        const Documento doc = crea(Edizione::Base, datiAuto(pfr));
        EXPECT_EQ(cella(doc, "DISSLIM_1"), QString::fromLatin1(c.limiteDiss));
        EXPECT_EQ(cella(doc, "titoloSquilibrioServizio"), QString::fromUtf8(c.didascalia));
        EXPECT_EQ(cella(doc, "categoriaInternazionale"), QString::fromLatin1(c.categoria));
    }
}

// A pedal force above its threshold turns the pedal verdict red, while the verdict of the whole
// test stays positive. The same data then show how the base and UK editions differ in printing the
// threshold, stored or missing.
TEST(RefertoFreni, PedalForceOverItsLimitMarksOnlyItsCell) {
    Sezioni pfr = pfrAuto();
    // Threshold and force are stored at ten times what the base edition prints: 400 becomes "40"
    // and 450 becomes "45.0", the force with one decimal and the limit without.
    imposta(pfr, QStringLiteral("ProvaFreni"), QStringLiteral("SogliaForzaPedale"), QStringLiteral("400"));
    imposta(pfr, QStringLiteral("DettagliFreniAsse_1"), QStringLiteral("SforzoPedale"), QStringLiteral("450"));
    bool esito = false;
    const Documento doc = crea(Edizione::Base, datiAuto(pfr), &esito);
    EXPECT_EQ(cella(doc, "SFORZO_1"), "45.0");
    EXPECT_EQ(cella(doc, "giudizioSforzo"), "IRREGOLARE");   // sticky: axle 2 is under
    EXPECT_EQ(sfondo(doc, "giudizioSforzo"), kRosso);
    EXPECT_EQ(cella(doc, "limiteSFORZO"), "40");
    EXPECT_TRUE(esito);
    EXPECT_EQ(cella(doc, "risultatoTestLabel"), "REGOLARE");
    const QString testo = testoPdf(pdfDi(doc, QStringLiteral("pedale")));
    EXPECT_TRUE(testo.contains(QStringLiteral("45.0")));
    EXPECT_TRUE(testo.contains(QStringLiteral("IRREGOLARE")));

    // The UK report prints the threshold as stored; without it the cell stays empty and the
    // verdict still compares against 400.
    const Documento uk = crea(Edizione::UK, datiAuto(pfr));
    EXPECT_EQ(cella(uk, "limiteSFORZO"), "400");
    // Compared letter for letter, so this literal has to follow the text the UK edition puts in
    // the cell, spelling included.
    EXPECT_EQ(cella(uk, "qlversoftware"), "Verzija sotftwera: 1.0.0.1");
    // The key is removed, not set to an empty value, to stand for a file that lacks it. Both names
    // are bound by reference, so the erase changes pfr itself and the reports built below see it.
    for (auto& [nome, voci] : pfr)
        if (nome == QStringLiteral("ProvaFreni"))
            std::erase_if(voci, [](const auto& kv) { return kv.first == QStringLiteral("SogliaForzaPedale"); });
    const Documento senza = crea(Edizione::UK, datiAuto(pfr));
    EXPECT_EQ(cella(senza, "limiteSFORZO"), "");
    EXPECT_EQ(cella(senza, "giudizioSforzo"), "IRREGOLARE");
    // With the threshold missing, the base edition prints "0" where the UK one leaves the cell
    // empty.
    EXPECT_EQ(cella(crea(Edizione::Base, datiAuto(pfr)), "limiteSFORZO"), "0");
}

// A zero pedal force marks its cell and fails the official test. The same file run as a free test
// passes, so the outcome depends on PROVALIBERA and not on the stored data.
TEST(RefertoFreni, MissingPedalForceFailsOnlyAnOfficialTest) {
    Sezioni pfr = pfrAuto();
    imposta(pfr, QStringLiteral("DettagliFreniAsse_2"), QStringLiteral("SforzoPedale"), QStringLiteral("0"));
    bool esito = true;
    Documento doc = crea(Edizione::Base, datiAuto(pfr), &esito);
    EXPECT_EQ(cella(doc, "SFORZO_2"), "0.0");
    EXPECT_TRUE(eRosso(doc, "SFORZO_2"));
    EXPECT_FALSE(esito);
    TDATIREFERTOFRENI libera = datiAuto(pfr);
    libera.PROVALIBERA = true;
    // The document is dropped, since just the verdict matters here. esito still holds false from
    // the official run, so the check after this call proves that it was set again.
    crea(Edizione::Base, libera, &esito);
    EXPECT_TRUE(esito);
}

// A motorcycle's command forces: lever and pedal values as stored, joined by the brake
// layout ("IC" linked front, "CC" combined), each empty or "0" one marked and, on an
// official test, failing it; the pedal limit and verdict stay untouched.
TEST(RefertoFreni, LeverCommandForcesFollowTheBrakeLayout) {
    // Input first, then expectation. The two forces not listed are the same in each row: lever 150
    // on axle 1 and pedal 180 on axle 2, set in the loop.
    struct Caso {
        const char* azionamento;
        const char* impianto;
        const char* pedale1;   // "SforzoPedale" of axle 1
        const char* leva2;     // "SforzoLeva" of axle 2
        // A free test keeps the red marks on missing forces but not their effect on the verdict;
        // two rows below differ in this flag alone.
        bool libera;
        const char* sforzo1;
        const char* sforzo2;
        const char* tipo1;
        const char* tipo2;
        // A cell is red when a force it prints is empty or "0", whichever side of the slash it is
        // on. A missing force that the layout does not print marks nothing.
        bool rosso1, rosso2, esito;
    };
    // Axle 1 starts from its lever, 150. Axle 2 starts from its lever with LEVA1_LEVA2 and from
    // its pedal with LEVA1_PEDALE1. "IC" joins the second force on axle 1 alone, giving "150/200";
    // "CC" does so on both axles, giving "120/180" or "180/120" on axle 2. An empty or unknown
    // layout joins nothing.
    const Caso casi[] = {
        {"LEVA1_LEVA2", "IC", "200", "120", false, "150/200", "120", "Leva 1/Leva2", "Leva2", false, false, true},
        {"LEVA1_LEVA2", "CC", "200", "120", false, "150/200", "120/180", "Leva 1/Leva2", "Leva 2/Leva1", false, false,
         true},
        {"LEVA1_LEVA2", "", "200", "120", false, "150", "120", "Leva1", "Leva2", false, false, true},
        {"LEVA1_PEDALE1", "IC", "200", "120", false, "150/200", "180", "Leva/Pedale", "Pedale", false, false, true},
        {"LEVA1_PEDALE1", "CC", "200", "120", false, "150/200", "180/120", "Leva/Pedale", "Pedale/Leva", false, false,
         true},
        {"LEVA1_PEDALE1", "XX", "200", "120", false, "150", "180", "Leva", "Pedale", false, false, true},
        // A missing force after the slash, and an empty one.
        {"LEVA1_LEVA2", "CC", "0", "", false, "150/0", "/180", "Leva 1/Leva2", "Leva 2/Leva1", true, true, false},
        {"LEVA1_LEVA2", "CC", "0", "", true, "150/0", "/180", "Leva 1/Leva2", "Leva 2/Leva1", true, true, true},
        // Not the lever that axle 2 reads: its pedal force is there.
        {"LEVA1_PEDALE1", "", "0", "", false, "150", "180", "Leva", "Pedale", false, false, true},
    };
    // Each pass starts again from the car's sections, so a layout or force set by one row cannot
    // reach the next.
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(c.azionamento) + " " + c.impianto + " " + c.pedale1 + "/" + c.leva2);
        Sezioni pfr = pfrAuto();
        imposta(pfr, QStringLiteral("ProvaFreni"), QStringLiteral("AzionamentoFrenoServizio"),
                QString::fromLatin1(c.azionamento));
        imposta(pfr, QStringLiteral("ProvaFreni"), QStringLiteral("ImpiantoFrenoMoto"), QString::fromLatin1(c.impianto));
        imposta(pfr, QStringLiteral("DettagliFreniAsse_1"), QStringLiteral("SforzoLeva"), QStringLiteral("150"));
        imposta(pfr, QStringLiteral("DettagliFreniAsse_1"), QStringLiteral("SforzoPedale"), QString::fromLatin1(c.pedale1));
        imposta(pfr, QStringLiteral("DettagliFreniAsse_2"), QStringLiteral("SforzoLeva"), QString::fromLatin1(c.leva2));
        imposta(pfr, QStringLiteral("DettagliFreniAsse_2"), QStringLiteral("SforzoPedale"), QStringLiteral("180"));
        TDATIREFERTOFRENI d = datiAuto(pfr);
        d.PROVALIBERA = c.libera;
        // Set to the opposite of the expected verdict, so a row cannot pass on a value that crea
        // left untouched.
        bool esito = !c.esito;
        const Documento doc = crea(Edizione::Base, d, &esito);
        EXPECT_EQ(cella(doc, "SFORZO_1"), QString::fromLatin1(c.sforzo1));
        EXPECT_EQ(cella(doc, "SFORZO_2"), QString::fromLatin1(c.sforzo2));
        EXPECT_EQ(cella(doc, "tipoped1"), QString::fromLatin1(c.tipo1));
        EXPECT_EQ(cella(doc, "tipoped2"), QString::fromLatin1(c.tipo2));
        EXPECT_EQ(eRosso(doc, "SFORZO_1"), c.rosso1);
        EXPECT_EQ(eRosso(doc, "SFORZO_2"), c.rosso2);
        EXPECT_EQ(esito, c.esito);
        // With lever commands the pedal limit and verdict cells stay empty, whether or not a force
        // is missing.
        EXPECT_EQ(cella(doc, "limiteSFORZO"), "");
        EXPECT_EQ(cella(doc, "giudizioSforzo"), "");
    }

    // On the page: both values of a combined layout in their cells.
    Sezioni pfr = pfrAuto();
    imposta(pfr, QStringLiteral("ProvaFreni"), QStringLiteral("AzionamentoFrenoServizio"), QStringLiteral("LEVA1_PEDALE1"));
    imposta(pfr, QStringLiteral("ProvaFreni"), QStringLiteral("ImpiantoFrenoMoto"), QStringLiteral("CC"));
    // Four different figures, so each pair found on the page shows which forces were read and in
    // what order: lever then pedal on axle 1, pedal then lever on axle 2.
    imposta(pfr, QStringLiteral("DettagliFreniAsse_1"), QStringLiteral("SforzoLeva"), QStringLiteral("152"));
    imposta(pfr, QStringLiteral("DettagliFreniAsse_1"), QStringLiteral("SforzoPedale"), QStringLiteral("213"));
    imposta(pfr, QStringLiteral("DettagliFreniAsse_2"), QStringLiteral("SforzoLeva"), QStringLiteral("127"));
    imposta(pfr, QStringLiteral("DettagliFreniAsse_2"), QStringLiteral("SforzoPedale"), QStringLiteral("186"));
    const QString testo = testoPdf(pdfDi(crea(Edizione::Base, datiAuto(pfr)), QStringLiteral("leve")));
    EXPECT_TRUE(testo.contains(QStringLiteral("152/213"))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("186/127"))) << testo.toStdString();
}

// The limits are inclusive: the threshold itself passes and the next whole number fails. Each row
// changes one value of a regular car and looks at the verdict cell that belongs to it.
TEST(RefertoFreni, VerdictsAtTheirThresholds) {
    struct Caso {
        const char* sezione;
        const char* chiave;
        const char* valore;
        const char* cellaGiudizio;
        const char* giudizio;
    };
    // Imbalance is tried around 20 for the service brake and 30 for parking, ovality around 20.
    // The last row has no figure to compare: the outcome stored in the file, "I", decides the
    // cell.
    const Caso casi[] = {
        {"DettagliFreniAsse_1", "Dissimmetria%Dinamica", "20", "giudizioDiss", "REGOLARE"},
        {"DettagliFreniAsse_1", "Dissimmetria%Dinamica", "21", "giudizioDiss", "IRREGOLARE"},
        {"DettagliFrenoStazionamentoAsse_2", "Dissimmetria%Dinamica", "30", "giudizioDissStaz", "REGOLARE"},
        {"DettagliFrenoStazionamentoAsse_2", "Dissimmetria%Dinamica", "31", "giudizioDissStaz", "IRREGOLARE"},
        {"DettagliFreniAsse_2", "Irreg%MaxDx", "20", "giudizioOval", "REGOLARE"},
        {"DettagliFreniAsse_2", "Irreg%MaxDx", "21", "giudizioOval", "IRREGOLARE"},
        {"ProvaFreni", "EsitoEffFrenoServizio", "I", "giudizioEff2", "IRREGOLARE"},
    };
    for (const Caso& c : casi) {
        Sezioni pfr = pfrAuto();
        imposta(pfr, QString::fromLatin1(c.sezione), QString::fromLatin1(c.chiave), QString::fromLatin1(c.valore));
        bool esito = false;
        const Documento doc = crea(Edizione::Base, datiAuto(pfr), &esito);
        EXPECT_EQ(cella(doc, c.cellaGiudizio), c.giudizio) << c.chiave << "=" << c.valore;
        // The background follows the word: kLime for REGOLARE, kRosso for IRREGOLARE.
        const bool positivo = QString::fromLatin1(c.giudizio) == QStringLiteral("REGOLARE");
        EXPECT_EQ(sfondo(doc, c.cellaGiudizio), positivo ? kLime : kRosso) << c.chiave << "=" << c.valore;
        // The report's own imbalance verdicts colour their cells only.
        const bool cambiaEsito = QString::fromLatin1(c.chiave) != QStringLiteral("Dissimmetria%Dinamica");
        // For an imbalance of 21 positivo is false but so is cambiaEsito, so the test is still
        // expected to pass. For an ovality of 21 cambiaEsito is true, and the expected outcome is
        // negative.
        EXPECT_EQ(esito, positivo || !cambiaEsito) << c.chiave << "=" << c.valore;
    }
}

// A vehicle without a parking brake: its file gives the parking control "NON PRESENTE" and
// no parking threshold, value, outcome or section. Every edition prints the parking column
// as not present, with no limit and no pass or fail colour, and the test's verdict is the
// service brake's.
TEST(RefertoFreni, AParkingBrakeNotPresentIsPrintedAsNotPresent) {
    Sezioni pfr = pfrAuto();
    const QString P = QStringLiteral("ProvaFreni");
    imposta(pfr, P, QStringLiteral("AzionamentoFrenoStazionamento"), QStringLiteral("NON PRESENTE"));
    // These keys stay in the file with empty values, while the axle's parking section is taken out
    // whole just below. The report has to cope with both forms of absence in the same file.
    for (const char* k : {"Soglia%EffFrenoStaz", "EffFrenoStazionamento", "EsitoEffFrenoStazionamento", "SogliaForzaStaz"})
        imposta(pfr, P, QString::fromLatin1(k), QString());
    togli(pfr, QStringLiteral("DettagliFrenoStazionamentoAsse_2"));
    for (const Edizione ed : {Edizione::Base, Edizione::UK, Edizione::Serba}) {
        SCOPED_TRACE(static_cast<int>(ed));
        bool esito = false;
        const Documento doc = crea(ed, datiAuto(pfr), &esito);
        for (const char* c : {"EFFSTAZLIM", "EFFSTAZLIM_BIS", "EFFSTAZMIS", "DISSLIMSTAZ2", "limiteSFORZO_STAZ",
                              "giudizioDissStaz", "FORZASTAZSX_2"})
            EXPECT_EQ(cella(doc, c), "") << c;
        // The words replace the verdict in the same cell. An invalid colour on the next line means
        // that no background was set; since sfondo gives the same for an unknown name, this text
        // check also shows that the cell is there.
        EXPECT_EQ(cella(doc, "giudizioEff2Staz"), "NON PRESENTE");
        EXPECT_FALSE(sfondo(doc, "giudizioEff2Staz").isValid());
        EXPECT_TRUE(esito);
        EXPECT_EQ(cella(doc, "risultatoTestLabel"), "REGOLARE");
        // The service column keeps its limits and verdict.
        EXPECT_EQ(cella(doc, "EFFSERVLIM"), ">=58");
        EXPECT_EQ(cella(doc, "giudizioEff2"), "REGOLARE");
    }
    const QString testo = testoPdf(pdfDi(crea(Edizione::Serba, datiAuto(pfr)), QStringLiteral("senza_staz")));
    EXPECT_TRUE(testo.contains(QStringLiteral("NON PRESENTE"))) << testo.toStdString();
    // IRREGOLARE contains REGOLARE, so counting the shorter word alone would count failures too.
    // Subtracting leaves the passes: four passes and one failure would count 5 - 1 = 4.
    EXPECT_EQ(testo.count(QStringLiteral("REGOLARE")) - testo.count(QStringLiteral("IRREGOLARE")), 4)
        << "the service column's efficiency, imbalance, ovality and pedal force; none for parking\n"
        << testo.toStdString();
}

// Over twenty, an ovality cell is red on either kind of bench. On an AUTOCARRO bench the mark is
// all that happens: the ovality verdict and the whole test stay positive.
TEST(RefertoFreni, OvalityOverTwentyIsMarkedButSparesTruckBenches) {
    Sezioni pfr = pfrAuto();
    // The two wheels of one axle sit on either side of the limit, so a single report shows that 20
    // is left plain and 21 is marked.
    imposta(pfr, QStringLiteral("DettagliFreniAsse_1"), QStringLiteral("Irreg%MaxSx"), QStringLiteral("20"));
    imposta(pfr, QStringLiteral("DettagliFreniAsse_1"), QStringLiteral("Irreg%MaxDx"), QStringLiteral("21"));
    bool esito = true;
    Documento doc = crea(Edizione::Base, datiAuto(pfr), &esito);
    EXPECT_FALSE(eRosso(doc, "OVASX_1"));
    EXPECT_TRUE(eRosso(doc, "OVADX_1"));
    EXPECT_FALSE(esito);
    TDATIREFERTOFRENI camion = datiAuto(pfr);
    camion.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
    doc = crea(Edizione::Base, camion, &esito);
    EXPECT_TRUE(eRosso(doc, "OVADX_1"));
    EXPECT_EQ(cella(doc, "giudizioOval"), "REGOLARE");
    EXPECT_TRUE(esito);
}

// Sections that are switched on add pages: a plain report takes one, the suspension test brings it
// to two, and the charts of a four-wheel-drive vehicle to three.
TEST(RefertoFreni, PageCountFollowsTheBands) {
    struct Caso {
        const char* nome;
        bool sospensioni, grafici, quattroRuote;
        const char* pagine;
    };
    const Caso casi[] = {{"solo", false, false, false, "1"},
                         {"sospensioni", true, false, false, "2"},
                         {"4wd", false, true, true, "3"}};
    for (const Caso& c : casi) {
        TDATIREFERTOFRENI d = datiAuto(pfrAuto());
        d.centro.PROVASOSATTIVA = c.sospensioni;
        // Given in each case, so the suspension flag and not the presence of figures accounts for
        // the extra page.
        d.valoriEusama = {45, 48, 38, 42};
        d.ATTIVAGRAFICI = c.grafici;
        d.VEICOLO4WD = c.quattroRuote;
        const Documento doc = crea(Edizione::Base, d);
        const QString pdf = pdfDi(doc, QString::fromLatin1(c.nome));
        const auto info = infoPdf(pdf);
        EXPECT_EQ(info.at(QStringLiteral("Pages")), c.pagine) << c.nome;
        EXPECT_EQ(info.at(QStringLiteral("Page size")), "595.276 x 841.89 pts (A4)") << c.nome;
        // The page count alone would not tell which band was added, so the suspension case also
        // looks for its text.
        if (c.sospensioni) {
            EXPECT_TRUE(testoPdf(pdf).contains(QStringLiteral("EUSAMA"))) << c.nome;
        }
    }
}

// The three editions are built from the same data, so a difference between their documents comes
// from the edition. The data are changed step by step, and a setting made early still holds for
// the reports built after it.
TEST(RefertoFreni, EditionsDifferOnlyWhereTheySay) {
    TDATIREFERTOFRENI d = datiAuto(pfrAuto());
    d.centro.PROVASOSATTIVA = true;
    d.centro.PROVADERATTIVA = true;
    // The two front figures differ to show which array is printed: DER_ANT reads "-4 m/Km", the
    // MKM one, not -3. The sign gives the direction, negative for SINISTRA and zero for CENTRALE.
    d.derivaFinale = {-3, 0};
    d.derivaFinaleMKM = {-4, 0};
    d.PROGRAMMABRENVIK = false;
    const Documento base = crea(Edizione::Base, d);
    EXPECT_TRUE(base.trovaBanda(QStringLiteral("tab_Deriva"))->abilitata);
    EXPECT_EQ(cella(base, "DER_ANT"), "-4 m/Km");
    EXPECT_EQ(cella(base, "DER_ANT_DIREZIONE"), "SINISTRA");
    EXPECT_EQ(cella(base, "DER_POS"), "0 m/Km");
    EXPECT_EQ(cella(base, "DER_POS_DIREZIONE"), "CENTRALE");
    EXPECT_FALSE(base.trovaBanda(QStringLiteral("tab_2wd_servizio"))->abilitata);   // charts off in the base test
    EXPECT_TRUE(base.elemento(QStringLiteral("LOGOORVANE"))->abilitato);
    // The base date line has no blank after its prefix; the UK one has one of its own.
    EXPECT_EQ(cella(base, "QRSysData1"), "Date/Time:14/12/2026 10:30:00");

    const Documento uk = crea(Edizione::UK, d);
    // Drift and suspension were switched on above, yet the UK edition keeps both bands off. It
    // enables the service chart band that the base edition left off with the same data.
    EXPECT_FALSE(uk.trovaBanda(QStringLiteral("tab_Deriva"))->abilitata);
    EXPECT_FALSE(uk.trovaBanda(QStringLiteral("tab_Sospensioni"))->abilitata);
    EXPECT_TRUE(uk.trovaBanda(QStringLiteral("tab_2wd_servizio"))->abilitata);
    EXPECT_FALSE(uk.elemento(QStringLiteral("QRgraficoFrenoStaz2"))->abilitato);
    EXPECT_TRUE(uk.elemento(QStringLiteral("L5"))->abilitato);
    EXPECT_EQ(cella(uk, "ATLmode"), "Automated Test Lane Mode");
    // Only the start is compared, so the cell may hold more after the time. The base cell above is
    // compared whole.
    EXPECT_TRUE(cella(uk, "QRSysData1").startsWith(QStringLiteral("Date/Time: 14/12/2026 10:30:00")));
    // The automated-lane note is one of the form's captions: translated when the configured
    // language is one the report translates its captions into, as written otherwise.
    d.traduci = [](const QString& t) {
        return t == QStringLiteral("Automated Test Lane Mode") ? QStringLiteral("Modalita linea automatica") : t;
    };
    d.centro.LINGUA = 2057;
    EXPECT_EQ(cella(crea(Edizione::UK, d), "ATLmode"), "Modalita linea automatica");
    d.centro.LINGUA = 1034;
    EXPECT_EQ(cella(crea(Edizione::UK, d), "ATLmode"), "Automated Test Lane Mode");
    // Manual advance empties the lane note, whatever the language.
    d.centro.AVANZAMENTOMANUALE = true;
    EXPECT_EQ(cella(crea(Edizione::UK, d), "ATLmode"), "");

    // From here on the base edition disables the axle weight cell and the Serbian one keeps it
    // enabled, with identical data. Disabled is not the same as empty, which is why the flag is
    // checked and not the text.
    d.PORTCOMP = 3500;
    const Documento rs = crea(Edizione::Serba, d);
    EXPECT_TRUE(cella(rs, "QRSysData1").startsWith(QStringLiteral("Datum/Vreme:")));
    EXPECT_TRUE(rs.elemento(QStringLiteral("PESOSTASSE_1"))->abilitato);
    EXPECT_FALSE(crea(Edizione::Base, d).elemento(QStringLiteral("PESOSTASSE_1"))->abilitato);
    EXPECT_FALSE(rs.trovaBanda(QStringLiteral("tab_Sospensioni"))->abilitata);
}

// Odd or missing input must still end in a document and a PDF. Besides the cells, each kind of
// input is checked for what must stay empty.
TEST(RefertoFreni, UnusualInputsStillGiveAReport) {
    // A motorcycle's single-wheel axle with the two-wheel keys present but empty.
    Sezioni moto = pfrAuto();
    for (const char* k : {"PesoStaticoAsse", "PesoStaticoSx", "PesoStaticoDx", "ForzaFrenanteSx", "ForzaFrenanteDX",
                          "Dissimmetria%Dinamica", "SforzoPedale", "Irreg%MaxSx", "Irreg%MaxDx"})
        imposta(moto, QStringLiteral("DettagliFreniAsse_2"), QString::fromLatin1(k), QString());
    imposta(moto, QStringLiteral("DettagliFreniAsse_2"), QStringLiteral("PesoStaticoRuotaSingola"), QStringLiteral("1200"));
    imposta(moto, QStringLiteral("DettagliFreniAsse_2"), QStringLiteral("ForzaFrenanteRuotaSingola"), QStringLiteral("610"));
    imposta(moto, QStringLiteral("DettagliFreniAsse_2"), QStringLiteral("Irreg%MaxRuotaSingola"), QStringLiteral("25"));
    TDATIREFERTOFRENI dm = datiAuto(moto);
    // Category, wheel count and single-wheel axle together describe the three-wheeler. Axle 2 is
    // the one whose figures come from the RuotaSingola keys.
    dm.CATEGORIA = QStringLiteral("MOTO");
    dm.NRUOTE = 3;
    dm.ASSERUOTASINGOLA = 2;
    Documento doc = crea(Edizione::Base, dm);
    // Single-wheel figures land in the left-hand cells, and the weight is printed as stored. An
    // ovality of 25 is over twenty, so it is marked as on a normal axle. With one wheel there is
    // nothing to compare, hence the empty imbalance.
    EXPECT_EQ(cella(doc, "PESOSTSX_2"), "1200");
    EXPECT_EQ(cella(doc, "FORZASX_2"), "610");
    EXPECT_EQ(cella(doc, "OVASX_2"), "25");
    EXPECT_TRUE(eRosso(doc, "OVASX_2"));
    EXPECT_EQ(cella(doc, "DISSMIS_PP_2"), "");
    EXPECT_FALSE(pdfDi(doc, QStringLiteral("moto")).isEmpty());

    // Four axles, each with a parking step; a count past the curve block.
    Sezioni quattro = pfrAuto();
    imposta(quattro, QStringLiteral("ProvaFreni"), QStringLiteral("NumTotaleAssi"), QStringLiteral("4"));
    for (int n = 1; n <= 4; ++n) {
        const QString a = QStringLiteral("DettagliFreniAsse_%1").arg(n);
        imposta(quattro, a, QStringLiteral("ForzaFrenanteSX"), QStringLiteral("500"));
        // The left force is a good number, so the empty imbalance checked later is due to this one
        // alone.
        imposta(quattro, a, QStringLiteral("ForzaFrenanteDX"), QStringLiteral("abc"));   // not a number
        imposta(quattro, QStringLiteral("DettagliFrenoStazionamentoAsse_%1").arg(n), QStringLiteral("ForzaFrenanteSx"),
                QStringLiteral("300"));
    }
    // The page has rolling-force cells for axles 1 and 2 only: a third axle's rolling forces
    // never print in the cells of that name (the parking columns of the lock-imbalance row).
    imposta(quattro, QStringLiteral("DettagliFreniAsse_3"), QStringLiteral("ForzaParrSX"), QStringLiteral("777"));
    imposta(quattro, QStringLiteral("DettagliFreniAsse_3"), QStringLiteral("ForzaParrDX"), QStringLiteral("778"));
    TDATIREFERTOFRENI d4 = datiAuto(quattro);
    auto curve = std::make_shared<TCURVEFRENI>();
    // 2500 is the count that lies past the curve block. Charts are on and the vehicle is
    // four-wheel drive, so each edition is built and printed with that count in its data.
    for (auto& c : curve->indicielencodatigrafico)
        c.fill(2500);
    d4.curve = curve;
    d4.VEICOLO4WD = true;
    for (Edizione ed : {Edizione::Base, Edizione::UK, Edizione::Serba}) {
        d4.ATTIVAGRAFICI = true;
        const Documento d = crea(ed, d4);
        EXPECT_EQ(cella(d, "DISSMIS_PP_1"), "");   // a non-numeric force prints no lock imbalance
        EXPECT_EQ(cella(d, "FORZA_ROT_SX_3"), "");
        EXPECT_EQ(cella(d, "FORZA_ROT_DX_3"), "");
        const QString pdf = pdfDi(d, QStringLiteral("quattro"));
        ASSERT_FALSE(pdf.isEmpty());
        const QString testo = testoPdf(pdf);
        EXPECT_TRUE(testo.contains(QStringLiteral("Squilibrio al blocco"))) << testo.toStdString();
        EXPECT_FALSE(testo.contains(QStringLiteral("777")) || testo.contains(QStringLiteral("778"))) << testo.toStdString();
    }

    // No result file: everything from it keeps its design text, the verdict is negative.
    Sezioni nessuno;
    bool esito = true;
    TDATIREFERTOFRENI vuoto = datiAuto(nessuno, false);
    // Clears whatever the fixture put in the result, leaving it in its default state, as when no
    // file has been read.
    vuoto.risultato = {};
    doc = crea(Edizione::Base, vuoto, &esito);
    EXPECT_FALSE(esito);
    EXPECT_EQ(cella(doc, "risultatoTestLabel"), "IRREGOLARE");
    EXPECT_EQ(cella(doc, "marcaModelloStrumento"), "-");
    EXPECT_FALSE(doc.elemento(QStringLiteral("nomeCliente"))->abilitato);
    EXPECT_FALSE(pdfDi(doc, QStringLiteral("vuoto")).isEmpty());

    // No booking copy: the vehicle cells stay empty.
    doc = crea(Edizione::Base, datiAuto(pfrAuto(), false));
    EXPECT_EQ(cella(doc, "marcaModelloVeicolo"), "");
    // Weights come from the result file, so they are printed even when the booking copy is
    // missing.
    EXPECT_EQ(cella(doc, "PESOSTASSE_1"), "800");
}

TEST(RefertoFreni, ReaderFindsTheFilesOfTheVehicle) {
    const QString dir = testutil::freshDir(QStringLiteral("lettura"));
    const QString lavoro = testutil::freshDir(QStringLiteral("lavoro"));
    // Written in lower case here and as REFERTO.PFR in other tests: the reader has to find either
    // spelling.
    testutil::writeFile(QDir(dir).filePath(QStringLiteral("referto.pfr")), ini(pfrAuto()));
    QDir().mkpath(QDir(lavoro).filePath(QStringLiteral("ARCHIVIO")));
    // The vehicle's folder has no booking copy, so this one, in ARCHIVIO under the work folder and
    // with the extension ac2, is the one to be found.
    testutil::writeFile(QDir(lavoro).filePath(QStringLiteral("ARCHIVIO/AB123CD.ac2")),
                        ini({{QStringLiteral("DatiLibrettoVeicolo"), {{"Fabbrica", "LANCIA"}}}}));
    TDATIREFERTOFRENI d;
    caricaFileVeicolo(d, dir, QStringLiteral("AB123CD"), lavoro);
    EXPECT_TRUE(d.risultato.letto);
    EXPECT_TRUE(d.risultato.provaFreni);
    EXPECT_EQ(d.risultato.assi[0].ForzaFrenanteSX, "1000");
    // The array counts from zero: staz[1] is axle 2, the one with a parking section in the
    // fixture, and staz[0] is axle 1, without one.
    EXPECT_TRUE(d.risultato.staz[1].presente);
    EXPECT_FALSE(d.risultato.staz[0].presente);
    EXPECT_EQ(d.accettazione.Fabbrica, "LANCIA");

    // A stem that is not a plain name reads no booking copy outside the folder.
    TDATIREFERTOFRENI e;
    // The result file has a fixed name and does not depend on the stem, so it is still read while
    // the booking copy is refused.
    caricaFileVeicolo(e, dir, QStringLiteral("../lavoro/ARCHIVIO/AB123CD"), lavoro);
    EXPECT_FALSE(e.accettazione.letta);
    EXPECT_TRUE(e.risultato.letto);   // referto.PFR of the folder
}

// The vehicle's photo (its own, else the folder's referto.jpg) is loaded, stretched, but
// never printed, in every edition: no pixel of it on the page.
TEST(RefertoFreni, ThePhotoIsLoadedButNeverPrinted) {
    const char* const foto[] = {"AB123CD.jpg", "referto.jpg"};
    for (const char* nome : foto) {
        SCOPED_TRACE(nome);
        const QString dir = testutil::freshDir(QStringLiteral("foto"));
        testutil::writeFile(QDir(dir).filePath(QStringLiteral("REFERTO.PFR")), ini(pfrAuto()));
        // A plain magenta picture, so that its colour can be looked for on the rendered page.
        QImage magenta(160, 120, QImage::Format_RGB32);
        magenta.fill(QColor(255, 0, 255));
        // Fatal, like the check that the photo was loaded: without a picture, finding no magenta
        // on the page would prove nothing.
        ASSERT_TRUE(magenta.save(QDir(dir).filePath(QString::fromLatin1(nome)), "JPG"));
        TDATIREFERTOFRENI d = datiAuto(pfrAuto());
        caricaFileVeicolo(d, dir, QStringLiteral("AB123CD"), QString());
        ASSERT_FALSE(d.foto.isNull());
        for (Edizione ed : {Edizione::Base, Edizione::UK, Edizione::Serba}) {
            SCOPED_TRACE(static_cast<int>(ed));
            const Documento doc = crea(ed, d);
            const Elemento* e = doc.elemento(QStringLiteral("immagineVeicolo"));
            ASSERT_NE(e, nullptr);
            // Present in the document, with its stretch flag set, but disabled: the element exists
            // and is not drawn.
            EXPECT_FALSE(e->abilitato);
            EXPECT_TRUE(e->adatta);
            const QImage pagina = immaginePagina(doc, 0, 50);
            int punti = 0;
            for (int y = 0; y < pagina.height(); ++y)
                for (int x = 0; x < pagina.width(); ++x) {
                    const QColor c = pagina.pixelColor(x, y);
                    // Ranges instead of the exact colour, because JPEG compression and scaling
                    // shift the values a little. The comparison counts as 0 or 1 for each pixel.
                    punti += c.red() > 200 && c.green() < 80 && c.blue() > 200;
                }
            EXPECT_EQ(punti, 0);
        }
    }
}

// esportaPdf answers with an empty string on success and with a message otherwise. A refused plate
// must also leave no file, neither in the archive nor in the folder above it.
TEST(RefertoFreni, ExportIntoTheArchiveChecksThePlate) {
    const Documento doc = crea(Edizione::Base, datiAuto(pfrAuto()));
    const QString archivio = testutil::freshDir(QStringLiteral("ARCHIVIO"));
    EXPECT_EQ(esportaPdf(doc, archivio, QStringLiteral("AB123CD")), "");
    EXPECT_EQ(QDir(archivio).entryList(QDir::Files), QStringList{QStringLiteral("AB123CD.PDF")});
    // A step to the parent folder, a separator inside the name, an empty plate and a control
    // character.
    for (const char* targa : {"../AB123CD", "AB/12", "", "AB\x01"}) {
        EXPECT_NE(esportaPdf(doc, archivio, QString::fromLatin1(targa)), "") << targa;
    }
    EXPECT_EQ(QDir(archivio).entryList(QDir::Files).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(QDir(archivio).filePath(QStringLiteral("../AB123CD.PDF"))));

    // A folder that cannot be made: an error and no file.
    const QString file = QDir(archivio).filePath(QStringLiteral("AB123CD.PDF"));
    // The path given as folder is the PDF exported above. A file already has that name, so no
    // folder can be made there.
    EXPECT_NE(esportaPdf(doc, file, QStringLiteral("XY")), "");
}

TEST(RefertoFreni, PrintingUsesA4WithItsMargins) {
    const Documento doc = crea(Edizione::Base, datiAuto(pfrAuto()));
    const QString path = QDir(testutil::freshDir(QStringLiteral("stampa"))).filePath(QStringLiteral("stampa.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    configuraStampante(printer, 99);   // no such printer: the default one
    // Set after configuraStampante because in Qt choosing a printer by name can change the output
    // format. Printing to a file lets the result be read back without a real printer.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    EXPECT_EQ(stampa(doc, printer), "");
    // Read after stampa, so these are the margins in force once the job is done: 10 mm on each
    // side.
    EXPECT_EQ(printer.pageLayout().margins(QPageLayout::Millimeter), QMarginsF(10, 10, 10, 10));
    EXPECT_TRUE(infoPdf(path).at(QStringLiteral("Page size")).endsWith(QStringLiteral("(A4)")));
    EXPECT_TRUE(testoPdf(path).contains(QStringLiteral("Risultati Frenata")));
}

// Numbers keep their decimal point whatever the locale. 455 is chosen because it prints as 45.5,
// which German formatting would turn into 45,5.
TEST(RefertoFreni, SameTextUnderAGermanLocale) {
    Sezioni pfr = pfrAuto();
    imposta(pfr, QStringLiteral("DettagliFreniAsse_1"), QStringLiteral("SforzoPedale"), QStringLiteral("455"));
    const TDATIREFERTOFRENI d = datiAuto(pfr);
    const QString prima = testoPdf(pdfDi(crea(Edizione::Base, d), QStringLiteral("c")));
    const QLocale vecchia;
    // Copied into a string, since a later setlocale call may overwrite the buffer that the
    // returned pointer refers to.
    const std::string vecchioC = std::setlocale(LC_ALL, nullptr);
    // Qt and the C library keep separate locales, and text could be formatted through either, so
    // both are switched.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    const QString dopo = testoPdf(pdfDi(crea(Edizione::Base, d), QStringLiteral("de")));
    // Both locales belong to the whole process. They are put back before the checks, so the tests
    // that run afterwards find them as they were.
    std::setlocale(LC_ALL, vecchioC.c_str());
    QLocale::setDefault(vecchia);
    // Shows that the number really is in the text; two empty texts would be equal as well.
    EXPECT_TRUE(prima.contains(QStringLiteral("45.5")));
    EXPECT_EQ(prima, dopo);
}

TEST(RefertoFreni, CaptionsFollowTheConfiguredLanguage) {
    TDATIREFERTOFRENI d = datiAuto(pfrAuto());
    // Knows one caption and one verdict, because the two follow different rules: the verdict is
    // translated under either language code used here, the caption only under the second.
    d.traduci = [](const QString& t) {
        if (t == QStringLiteral("Risultati Frenata"))
            return QStringLiteral("Braking results");
        if (t == QStringLiteral("REGOLARE"))
            return QStringLiteral("PASS");
        return t;
    };
    d.centro.LINGUA = 1034;   // not one the report knows: Italian captions, translated verdicts
    QString testo = testoPdf(pdfDi(crea(Edizione::Base, d), QStringLiteral("esp")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Risultati Frenata")));
    EXPECT_TRUE(testo.contains(QStringLiteral("PASS")));
    d.centro.LINGUA = 2057;
    testo = testoPdf(pdfDi(crea(Edizione::Base, d), QStringLiteral("eng")));
    EXPECT_TRUE(testo.contains(QStringLiteral("Braking results")));
    // The Italian caption has to be gone, not merely joined by its translation.
    EXPECT_FALSE(testo.contains(QStringLiteral("Risultati Frenata")));
}
