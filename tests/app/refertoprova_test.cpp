// The report the end-of-test keys make: the brake-test report of a car from the work
// folder's vehicle and result files, the truck report from the step results, read back
// from the PDF with pdftotext and pdfinfo; a PDF that cannot be written is reported.

#include "../rollertest/referti_fixture.h"
#include "app/refertoprova.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "reports/loghi.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinterInfo>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

QString pagine(const QString& path)
{
    QByteArray out;
    if (testutil::run("pdfinfo", {path}, &out) != 0)
        return {};
    for (const QString& riga : QString::fromUtf8(out).split('\n'))
        if (riga.startsWith("Pages:"))
            return riga.mid(6).trimmed();
    return {};
}

// Page 1 of a PDF as poppler renders it, `dpi` dots per inch, without smoothing (a text's
// edges stay black); null when pdftoppm failed.
QImage paginaPdf(const QString& pdf, int dpi)
{
    const QString radice = pdf + ".pagina";
    if (testutil::run("pdftoppm", {"-r", QString::number(dpi), "-f", "1", "-l", "1", "-aa", "no", "-aaVector", "no",
                                   "-singlefile", "-png", pdf, radice})
        != 0)
        return {};
    return QImage(radice + ".png");
}

// How many pixels of the page's rectangle (millimetres from the page's corner) have a
// colour within `tolleranza` of `colore` in each channel.
int pixelDiColore(const QImage& pagina, int dpi, const QRectF& mm, const QColor& colore, int tolleranza = 48)
{
    const double k = dpi / 25.4;
    const QRect r = QRect(QPoint(qRound(mm.left() * k), qRound(mm.top() * k)),
                          QPoint(qRound(mm.right() * k), qRound(mm.bottom() * k)))
                        .intersected(pagina.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = pagina.pixelColor(x, y);
            if (std::abs(c.red() - colore.red()) <= tolleranza && std::abs(c.green() - colore.green()) <= tolleranza
                && std::abs(c.blue() - colore.blue()) <= tolleranza)
                ++n;
        }
    return n;
}

class RefertoProva : public ::testing::Test {
protected:
    void SetUp() override
    {
        lavoro = testutil::freshDir("lavoro");
        centro.RAGIONESOCIALE = "OFFICINA VERDI SRL";
        centro.CITTA = "FORLI";
        centro.LINGUA = 1040;
    }

    TPROVAREFERTO provaReferto() const { return {*prova.programma, *prova.risultati, prova.dati, lavoro}; }
    // A heavy truck on a truck bench.
    void camion()
    {
        TPROGRAMMA& p = *prova.programma;
        p.VEICOLOINESAME.CATEGORIA = "AUTOCARRO";
        p.VEICOLOINESAME.TIPOVEICOLO = "PESANTE";
        p.TIPOIMPIANTO = "AUTOCARRO";
    }

    platform::ManualClock orologio;
    platform::ScopedClock usa{orologio};
    platform::DialogScript dialoghi;
    referti::Prova prova;
    referto::TCENTRO centro;
    QString lavoro;
};

TEST_F(RefertoProva, CarReportReadsTheWorkFolderFiles)
{
    ASSERT_TRUE(testutil::haveProgram("pdftotext"));
    ASSERT_TRUE(prova.scrittore().SALVA_FILE_PFR_200(lavoro));
    testutil::writeFile(lavoro + "/AB123CD.AC2", "[DatiLibrettoVeicolo]\r\nFabbrica=FIAT\r\nTipo=PANDA\r\n"
                                                 "Telaio=ZFA12300000123456\r\nTarga=AB123CD\r\n");
    TREFERTOPROVARULLI referto(referto::Edizione::Base, centro);
    const QString pdf = lavoro + "/ARCHIVIO/AB123CD.PDF";
    ASSERT_TRUE(referto.esportaPdf(provaReferto(), pdf)) << referto.errore().toStdString();
    EXPECT_EQ(pagine(pdf), "1");
    const QString testo = testutil::testoPdf(pdf);
    for (const char* atteso : {"OFFICINA VERDI SRL", "AB123CD", "FIAT PANDA", "ZFA12300000123456"})
        EXPECT_TRUE(testo.contains(atteso)) << atteso << "\n" << testo.toStdString();
    // The forces of the result file: front axle 2600 / 2500 N.
    EXPECT_TRUE(testo.contains("2600")) << testo.toStdString();
    EXPECT_TRUE(testo.contains("2500")) << testo.toStdString();
}

TEST_F(RefertoProva, TruckReportTakesTheStepResultsAndTheOutcome)
{
    ASSERT_TRUE(testutil::haveProgram("pdftotext"));
    camion();
    TREFERTOPROVARULLI referto(referto::Edizione::Base, centro);
    for (const bool positivo : {true, false}) {
        SCOPED_TRACE(positivo);
        prova.dati.TESTPOSITIVO = positivo;
        const QString pdf = lavoro + (positivo ? "/si.PDF" : "/no.PDF");
        ASSERT_TRUE(referto.esportaPdf(provaReferto(), pdf)) << referto.errore().toStdString();
        const QString testo = testutil::testoPdf(pdf);
        EXPECT_TRUE(testo.contains("OFFICINA VERDI SRL")) << testo.toStdString();
        EXPECT_TRUE(testo.contains("AB123CD")) << testo.toStdString();
        EXPECT_EQ(testo.contains("IRREGOLARE"), !positivo) << testo.toStdString();
    }
}

TEST_F(RefertoProva, SerbianEditionPrintsItsBrakeReportForATruckToo)
{
    ASSERT_TRUE(testutil::haveProgram("pdftotext"));
    camion();
    ASSERT_TRUE(prova.scrittore().SALVA_FILE_PFR_200(lavoro));
    testutil::writeFile(lavoro + "/AB123CD.AC2", "[DatiLibrettoVeicolo]\r\nFabbrica=IVECO\r\nTipo=STRALIS\r\n"
                                                 "Telaio=WJM12300000123456\r\nTarga=AB123CD\r\n");
    struct Caso {
        referto::Edizione edizione;
        bool libretto;   // the brake report prints the booking's vehicle data
    };
    for (const Caso& c : {Caso{referto::Edizione::Base, false}, Caso{referto::Edizione::Serba, true}}) {
        TREFERTOPROVARULLI referto(referto::Edizione::Base, centro);
        referto.impostaEdizione(c.edizione);
        const QString pdf = lavoro + (c.libretto ? "/serbo.PDF" : "/base.PDF");
        ASSERT_TRUE(referto.esportaPdf(provaReferto(), pdf)) << referto.errore().toStdString();
        // The truck report takes one page, this brake report two (its curves).
        EXPECT_EQ(pagine(pdf), QString(c.libretto ? "2" : "1"));
        const QString testo = testutil::testoPdf(pdf);
        EXPECT_EQ(testo.contains("IVECO STRALIS"), c.libretto) << testo.toStdString();
    }
}

// The plate test's report is the Serbian edition's form for every vehicle, a truck too (not
// the truck report): its title band's texts, the booking's vehicle data and its chart
// pages, which print whether or not the test handed curves.
TEST_F(RefertoProva, PlateTestPrintsThePlateTestReportForACarAndATruck)
{
    ASSERT_TRUE(testutil::haveProgram("pdftotext"));
    for (const bool autocarro : {false, true}) {
        SCOPED_TRACE(autocarro ? "truck" : "car");
        if (autocarro)
            camion();
        ASSERT_TRUE(prova.scrittore().SALVA_FILE_PFR_200(lavoro));
        testutil::writeFile(lavoro + "/AB123CD.AC2", autocarro ? "[DatiLibrettoVeicolo]\r\nFabbrica=IVECO\r\nTipo=STRALIS\r\n"
                                                               : "[DatiLibrettoVeicolo]\r\nFabbrica=FIAT\r\nTipo=PANDA\r\n");
        TREFERTOPROVARULLI referto(referto::Edizione::Base, centro);
        referto.impostaProvaPiastre();
        const QString pdf = lavoro + (autocarro ? "/camion.PDF" : "/auto.PDF");
        ASSERT_TRUE(referto.esportaPdf(provaReferto(), pdf)) << referto.errore().toStdString();
        EXPECT_EQ(pagine(pdf), "2");
        const QString testo = testutil::testoPdf(pdf);
        for (const char* atteso : {"REFERTO PROVA DEI FRENI", "Datum/Vreme:", "Verzija sotftwera: 1.0.0.1",
                                   "freni servizio asse 1", "dissimmetria freno servizio asse 2"})
            EXPECT_TRUE(testo.contains(atteso)) << atteso << "\n" << testo.toStdString();
        EXPECT_TRUE(testo.contains(autocarro ? "IVECO STRALIS" : "FIAT PANDA")) << testo.toStdString();
        for (const char* assente : {"Date/Time:", "SW Ver.", "PESATURA", "REPORT FINALE PROVA DERIVA"})
            EXPECT_FALSE(testo.contains(assente)) << assente << "\n" << testo.toStdString();
    }
}

// A run's graph store with a few known curves: step 1 brake force over time, step 2
// brake force against pedal force with a count past the channel's end, and a negative count.
struct StoreProva {
    std::unique_ptr<telencodatigrafico> dati = std::make_unique<telencodatigrafico>();
    tindicielencodatigrafico indici{};

    StoreProva()
    {
        auto& forza = (*dati)[0][0];
        for (int i = 0; i <= 4; ++i)
            forza[static_cast<std::size_t>(i)] = {i * 0.5, i * 100.0};
        indici[0][0] = 3;   // point 4 lies past the count
        auto& pedale = (*dati)[3 * (2 - 1) + 2][1];
        for (std::size_t i = 0; i < pedale.size(); ++i)
            pedale[i] = {static_cast<double>(i), 2.0 * static_cast<double>(i)};
        indici[3 * (2 - 1) + 2][1] = 5000;
        (*dati)[7][2][0] = {9, 9};
        indici[7][2] = -4;
    }
};

TEST_F(RefertoProva, CurvesComeFromTheRunsGraphStoreWithinItsSize)
{
    EXPECT_EQ(curveReferto(provaReferto()), nullptr);

    const StoreProva store;
    TPROVAREFERTO p = provaReferto();
    p.datigraficofreno = store.dati.get();
    p.indicielencodatigrafico = &store.indici;
    const auto curve = curveReferto(p);
    ASSERT_NE(curve, nullptr);

    EXPECT_EQ(curve->indicielencodatigrafico[0][0], 3);
    for (int i = 0; i <= 3; ++i) {
        EXPECT_DOUBLE_EQ(curve->datigraficofreno[0][0][static_cast<std::size_t>(i)].x, i * 0.5);
        EXPECT_DOUBLE_EQ(curve->datigraficofreno[0][0][static_cast<std::size_t>(i)].y, i * 100.0);
    }
    EXPECT_DOUBLE_EQ(curve->datigraficofreno[0][0][4].y, 0);

    const std::size_t pedale = 3 * (2 - 1) + 2;
    EXPECT_EQ(curve->indicielencodatigrafico[pedale][1], PUNTIGRAFICO - 1);
    EXPECT_DOUBLE_EQ(curve->datigraficofreno[pedale][1][PUNTIGRAFICO - 1].y, 2.0 * (PUNTIGRAFICO - 1));

    EXPECT_EQ(curve->indicielencodatigrafico[7][2], 0);
    EXPECT_DOUBLE_EQ(curve->datigraficofreno[7][2][0].x, 9);

    // Every other graph stays empty.
    EXPECT_EQ(curve->indicielencodatigrafico[1][0], 0);
    EXPECT_DOUBLE_EQ(curve->datigraficofreno[1][0][1].y, 0);
}

TEST_F(RefertoProva, CarReportWithCurvesIsWrittenByEveryEdition)
{
    ASSERT_TRUE(testutil::haveProgram("pdftotext"));
    ASSERT_TRUE(prova.scrittore().SALVA_FILE_PFR_200(lavoro));
    testutil::writeFile(lavoro + "/AB123CD.AC2", "[DatiLibrettoVeicolo]\r\nFabbrica=FIAT\r\nTipo=PANDA\r\n"
                                                 "Targa=AB123CD\r\n");
    const StoreProva store;
    TPROVAREFERTO p = provaReferto();
    p.datigraficofreno = store.dati.get();
    p.indicielencodatigrafico = &store.indici;
    for (const auto edizione : {referto::Edizione::Base, referto::Edizione::UK, referto::Edizione::Serba}) {
        SCOPED_TRACE(static_cast<int>(edizione));
        TREFERTOPROVARULLI referto(edizione, centro);
        const QString pdf = lavoro + QString("/curve%1.PDF").arg(static_cast<int>(edizione));
        ASSERT_TRUE(referto.esportaPdf(p, pdf)) << referto.errore().toStdString();
        EXPECT_FALSE(pagine(pdf).isEmpty());
        const QString testo = testutil::testoPdf(pdf);
        EXPECT_TRUE(testo.contains("AB123CD")) << testo.toStdString();
        EXPECT_TRUE(testo.contains("2600")) << testo.toStdString();
    }
}

TEST_F(RefertoProva, APdfThatCannotBeWrittenIsReported)
{
    ASSERT_TRUE(prova.scrittore().SALVA_FILE_PFR_200(lavoro));
    // The archive "folder" is a file: nothing can be created below it.
    testutil::writeFile(lavoro + "/ARCHIVIO", "x");
    TREFERTOPROVARULLI referto(referto::Edizione::Base, centro);
    EXPECT_FALSE(referto.esportaPdf(provaReferto(), lavoro + "/ARCHIVIO/AB123CD.PDF"));
    EXPECT_FALSE(referto.errore().isEmpty());
    EXPECT_FALSE(QFile::exists(lavoro + "/ARCHIVIO/AB123CD.PDF"));
    EXPECT_EQ(dialoghi.texts(), QStringList{"Referto PDF non creato: " + referto.errore()});
}

TEST_F(RefertoProva, PrintingWithNoPrinterIsShown)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    ASSERT_TRUE(prova.scrittore().SALVA_FILE_PFR_200(lavoro));
    TREFERTOPROVARULLI referto(referto::Edizione::Base, centro);
    EXPECT_FALSE(referto.stampa(provaReferto()));
    EXPECT_EQ(dialoghi.texts(), QStringList{"Referto non stampato: Nessuna stampante installata"});
}

TEST_F(RefertoProva, SuspensionReportOfTheTest)
{
    ASSERT_TRUE(testutil::haveProgram("pdftotext"));
    TREFERTOPROVARULLI referto(referto::Edizione::UK, centro);
    const QString pdf = lavoro + "/sos.pdf";
    ASSERT_TRUE(referto::scriviPdf(referto.documentoSospensioni(provaReferto()), pdf).isEmpty());
    EXPECT_EQ(pagine(pdf), "1");
    const QString testo = testutil::testoPdf(pdf);
    EXPECT_TRUE(testo.contains("AB123CD")) << testo.toStdString();
    EXPECT_TRUE(testo.contains("OFFICINA VERDI SRL"));
    for (const char* valore : {"71", "69", "58", "61"})
        EXPECT_TRUE(testo.contains(valore)) << valore;
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        EXPECT_FALSE(referto.stampaSospensioni(provaReferto()));
        EXPECT_EQ(dialoghi.texts(), QStringList{"Referto sospensioni non stampato: Nessuna stampante installata"});
    }
}

// Every brake report shows its logo, rendered from its PDF: the maker's or the other
// brand's in the base report by the brand the program runs as, the other brand's in the
// UK, Serbian and plate reports; the suspension report has the other brand's logo in its
// page header and the vehicle's picture in its results area. The logo's box lies at 150 mm
// from the title band's left, 15 mm from its top (the suspension header's at 150, 0).
TEST_F(RefertoProva, EveryReportPrintsItsLogo)
{
    ASSERT_TRUE(testutil::haveProgram("pdftoppm"));
    ASSERT_TRUE(prova.scrittore().SALVA_FILE_PFR_200(lavoro));
    const int dpi = 60;
    const QColor orvane = coloreLogo("ORVANE");
    const QColor brenvik = coloreLogo("BRENVIK");
    // Page margin 10 mm and the brake reports' page header of 0.26 mm above the title band.
    const QRectF logoFreni(160, 25.26, 40, 20);
    struct Caso {
        const char* nome;
        referto::Edizione edizione;
        bool piastre;
        bool brenvik;        // the brand the program runs as
        const char* marca;   // the logo printed
    };
    const Caso casi[] = {
        {"base, maker's program", referto::Edizione::Base, false, false, "ORVANE"},
        {"base, other brand's program", referto::Edizione::Base, false, true, "BRENVIK"},
        {"UK", referto::Edizione::UK, false, false, "BRENVIK"},
        {"Serbian", referto::Edizione::Serba, false, false, "BRENVIK"},
        {"plate test", referto::Edizione::Base, true, false, "BRENVIK"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        prova.programma->PROGRAMMABRENVIK = c.brenvik;
        TREFERTOPROVARULLI referto(c.edizione, centro);
        if (c.piastre)
            referto.impostaProvaPiastre();
        const QString pdf = lavoro + "/logo_" + QString::number(&c - casi) + ".PDF";
        ASSERT_TRUE(referto.esportaPdf(provaReferto(), pdf)) << referto.errore().toStdString();
        const QImage pagina = paginaPdf(pdf, dpi);
        ASSERT_FALSE(pagina.isNull());
        const bool orv = QLatin1String(c.marca) == QLatin1String("ORVANE");
        EXPECT_GT(pixelDiColore(pagina, dpi, logoFreni, orv ? orvane : brenvik), 40);
        EXPECT_EQ(pixelDiColore(pagina, dpi, logoFreni, orv ? brenvik : orvane), 0);
    }

    TREFERTOPROVARULLI referto(referto::Edizione::UK, centro);
    const QString pdf = lavoro + "/sos_logo.pdf";
    ASSERT_TRUE(referto::scriviPdf(referto.documentoSospensioni(provaReferto()), pdf).isEmpty());
    const QImage pagina = paginaPdf(pdf, dpi);
    ASSERT_FALSE(pagina.isNull());
    EXPECT_GT(pixelDiColore(pagina, dpi, QRectF(160, 10, 40, 20), brenvik), 40);
    EXPECT_EQ(pixelDiColore(pagina, dpi, QRectF(160, 10, 40, 20), orvane), 0);
    // The vehicle's axles and tyres, grey, around the values of the results area (its top
    // at 10 + 22 + 106 mm); nothing else on the page is that grey.
    EXPECT_GT(pixelDiColore(pagina, dpi, QRectF(10, 138, 190, 60), QColor(96, 102, 110), 24), 400);
    EXPECT_EQ(pixelDiColore(pagina, dpi, QRectF(10, 40, 190, 90), QColor(96, 102, 110), 24), 0);
}

// The end times the reports print: the truck report the end of the test's last step, the
// suspension report the moment it is printed (its date is that day), whatever time the
// test's summary holds.
TEST_F(RefertoProva, EndTimesOfTheReports)
{
    ASSERT_TRUE(testutil::haveProgram("pdftotext"));
    orologio.setWallTime(QDateTime(QDate(2026, 12, 14), QTime(11, 22, 33)));
    ASSERT_EQ(prova.dati.finemisura, QTime(9, 41, 7));

    TREFERTOPROVARULLI sospensioni(referto::Edizione::UK, centro);
    const QString sos = lavoro + "/sos_ora.pdf";
    ASSERT_TRUE(referto::scriviPdf(sospensioni.documentoSospensioni(provaReferto()), sos).isEmpty());
    const QString testoSos = testutil::testoPdf(sos);
    EXPECT_TRUE(testoSos.contains("11:22:33")) << testoSos.toStdString();
    EXPECT_TRUE(testoSos.contains("14/12/2026")) << testoSos.toStdString();
    EXPECT_TRUE(testoSos.contains("09:30:10")) << testoSos.toStdString();   // the first step's start
    EXPECT_FALSE(testoSos.contains("09:41:07")) << testoSos.toStdString();

    camion();
    TREFERTOPROVARULLI refertoCamion(referto::Edizione::Base, centro);
    const QString pdf = lavoro + "/camion_ora.PDF";
    ASSERT_TRUE(refertoCamion.esportaPdf(provaReferto(), pdf)) << refertoCamion.errore().toStdString();
    const QString testo = testutil::testoPdf(pdf);
    // Steps: axle 1, axle 2, axle 2's parking brake, which ended at 09:31:30.
    EXPECT_TRUE(testo.contains("09:31:30")) << testo.toStdString();
    EXPECT_TRUE(testo.contains("09:30:10")) << testo.toStdString();
}

// The texts the report writes follow every configured language, not only the languages
// whose fixed captions the report translates.
TEST_F(RefertoProva, VerdictsAreTranslatedInEveryLanguage)
{
    ASSERT_TRUE(testutil::haveProgram("pdftotext"));
    const referto::Traduttore spagnolo = [](const QString& t) {
        return t == "REGOLARE" ? QString("CORRECTO") : t == "IRREGOLARE" ? QString("INCORRECTO") : t;
    };
    for (const bool suCamion : {false, true}) {
        SCOPED_TRACE(suCamion);
        if (suCamion)
            camion();
        ASSERT_TRUE(prova.scrittore().SALVA_FILE_PFR_200(lavoro));
        centro.LINGUA = 1034;
        prova.dati.TESTPOSITIVO = true;
        TREFERTOPROVARULLI referto(referto::Edizione::Base, centro, spagnolo);
        const QString pdf = lavoro + (suCamion ? "/camion.PDF" : "/auto.PDF");
        ASSERT_TRUE(referto.esportaPdf(provaReferto(), pdf)) << referto.errore().toStdString();
        const QString testo = testutil::testoPdf(pdf);
        EXPECT_TRUE(testo.contains("CORRECTO")) << testo.toStdString();
    }
}

} // namespace
