// The plate test's F2 with the program's report, the plate-test report: a two-axle car
// crosses the simulated plates under the manual clock, and the archived PDF is read back
// with pdfinfo and pdftotext.
#include "../platetest/provapiastrefixture.h"

#include "app/refertoprova.h"
#include "instruments/connectpiastre.h"
#include "platform/dialogs.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

QString eseguiProgramma(const QString& programma, const QStringList& argomenti)
{
    QByteArray out;
    if (testutil::run(programma, argomenti, &out) != 0)
        return {};
    return QString::fromUtf8(out);
}

class RefertoProvaPiastre : public PiastreSulBanco {
protected:
    TConnectPIASTRE piastre;
    referto::TCENTRO centro;
    std::unique_ptr<TREFERTOPROVARULLI> referto;

    // A two-axle car's whole test on the four-plate bench, with the program's report.
    std::unique_ptr<TPROVAPIASTRE> provaFinita()
    {
        piastre.logFolder = home;
        programma.ConnectPiatsre = &piastre;
        autoSuQuattroPiastre(programma);
        programma.VERSIONE_FIRMWARE = 200;
        programma.VERSIONESOFTWARE = "1.0.0.1";
        programma.PROTOCOLLO = "201123";
        servizi.CONFIGURAZIONE.TIPOPFR = "K2240 LD ";
        servizi.CARTELLALAVORO = home;
        centro.RAGIONESOCIALE = "OFFICINA VERDI SRL";
        centro.CITTA = "FORLI";
        centro.LINGUA = 1040;
        referto = std::make_unique<TREFERTOPROVARULLI>(referto::Edizione::Base, centro);
        referto->impostaProvaPiastre();
        servizi.REFERTO = referto.get();
        testutil::writeFile(home + "/AB123CD.AC2", "[DatiLibrettoVeicolo]\r\nFabbrica=FIAT\r\nTipo=PANDA\r\nTarga=AB123CD\r\n");

        auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
        vista.suTesto = [this](const QString& t1, const QString&, const QString&) {
            if (t1 != "ESECUZIONE PROVA")
                return;
            const qint64 t0 = clk.nowMs();
            for (int k = 1; k <= 4; ++k)
                benchsim::ruotaSuPiastra(line.scenario(), {k, k <= 2 ? 450.0 : 350.0, t0 + 1000, t0 + 8000,
                                                           k <= 2 ? 300.0 : 200.0, t0 + 3000, 2000});
        };
        eseguiAvanzando(clk, *p, vista);
        return p;
    }
};

} // namespace

TEST_F(RefertoProvaPiastre, F2ArchivesTheCarTestWithItsPdf)
{
    ASSERT_TRUE(testutil::haveProgram("pdftotext"));
    auto p = provaFinita();
    ASSERT_TRUE(p->PROVATERMINATA) << vista.testi.join("\n").toStdString();
    p->tastoCifra(2);

    const QString pdf = home + "/ARCHIVIO/AB123CD.PDF";
    ASSERT_TRUE(QFile::exists(pdf)) << referto->errore().toStdString() << vista.messaggi.join("\n").toStdString();
    // The results page and the page of its charts.
    EXPECT_TRUE(eseguiProgramma("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+2\\b")));
    const QString testo = eseguiProgramma("pdftotext", {"-layout", pdf, "-"});
    for (const char* atteso : {"OFFICINA VERDI SRL", "AB123CD", "FIAT PANDA", "Datum/Vreme:", "Verzija sotftwera:",
                               "freni servizio asse 1"})
        EXPECT_TRUE(testo.contains(atteso)) << atteso << "\n" << testo.toStdString();
    // The front left brake force of the run, as the exchange file holds it.
    EXPECT_GT(p->RISULTATIVEICOLO[1].FRENOSX, 2500);
    EXPECT_TRUE(testo.contains(QString::number(p->RISULTATIVEICOLO[1].FRENOSX))) << testo.toStdString();
    for (const char* f : {"AB123CD.AC2", "AB123CD.PFR", "AB123CD.bkt"})
        EXPECT_TRUE(QFile::exists(home + "/ARCHIVIO/" + f)) << f;
}

// F3 on the finished test prints the report and keeps its PDF in the archive, whether or
// not a printer took the page.
TEST_F(RefertoProvaPiastre, F3PrintsAndKeepsThePdfInTheArchive)
{
    ASSERT_TRUE(testutil::haveProgram("pdftotext"));
    auto p = provaFinita();
    ASSERT_TRUE(p->PROVATERMINATA) << vista.testi.join("\n").toStdString();
    // A machine with no printer answers with a message: the operator takes it.
    platform::DialogScript dialoghi;
    p->tastoCifra(3);
    const QString pdf = home + "/ARCHIVIO/AB123CD.PDF";
    ASSERT_TRUE(QFile::exists(pdf)) << referto->errore().toStdString() << vista.messaggi.join("\n").toStdString();
    const QString testo = eseguiProgramma("pdftotext", {"-layout", pdf, "-"});
    for (const char* atteso : {"AB123CD", "Datum/Vreme:", "freni servizio asse 1"})
        EXPECT_TRUE(testo.contains(atteso)) << atteso << "\n" << testo.toStdString();
    // F3 archives nothing else: the brake-test file stays in the work folder.
    EXPECT_FALSE(QFile::exists(home + "/ARCHIVIO/AB123CD.PFR"));
}
