// The report the end-of-test keys make: the brake-test report of a car from the work
// folder's vehicle and result files, the truck report from the step results, read back
// from the PDF with pdftotext and pdfinfo; a PDF that cannot be written is reported.

#include "../rollertest/referti_fixture.h"
#include "app/refertoprova.h"

#include "platform/clock.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QString testoPdf(const QString& path)
{
    QByteArray out;
    if (testutil::run("pdftotext", {"-layout", path, "-"}, &out) != 0)
        return {};
    return QString::fromUtf8(out);
}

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

    platform::ManualClock orologio;
    platform::ScopedClock usa{orologio};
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
    const QString testo = testoPdf(pdf);
    for (const char* atteso : {"OFFICINA VERDI SRL", "AB123CD", "FIAT PANDA", "ZFA12300000123456"})
        EXPECT_TRUE(testo.contains(atteso)) << atteso << "\n" << testo.toStdString();
    // The forces of the result file: front axle 2600 / 2500 N.
    EXPECT_TRUE(testo.contains("2600")) << testo.toStdString();
    EXPECT_TRUE(testo.contains("2500")) << testo.toStdString();
}

TEST_F(RefertoProva, TruckReportTakesTheStepResultsAndTheOutcome)
{
    ASSERT_TRUE(testutil::haveProgram("pdftotext"));
    TPROGRAMMA& p = *prova.programma;
    p.VEICOLOINESAME.CATEGORIA = "AUTOCARRO";
    p.VEICOLOINESAME.TIPOVEICOLO = "PESANTE";
    p.TIPOIMPIANTO = "AUTOCARRO";
    TREFERTOPROVARULLI referto(referto::Edizione::Base, centro);
    for (const bool positivo : {true, false}) {
        SCOPED_TRACE(positivo);
        prova.dati.TESTPOSITIVO = positivo;
        const QString pdf = lavoro + (positivo ? "/si.PDF" : "/no.PDF");
        ASSERT_TRUE(referto.esportaPdf(provaReferto(), pdf)) << referto.errore().toStdString();
        const QString testo = testoPdf(pdf);
        EXPECT_TRUE(testo.contains("OFFICINA VERDI SRL")) << testo.toStdString();
        EXPECT_TRUE(testo.contains("AB123CD")) << testo.toStdString();
        EXPECT_EQ(testo.contains("IRREGOLARE"), !positivo) << testo.toStdString();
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
}

} // namespace
