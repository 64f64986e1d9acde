// The plate test's F2 with the program's report, the plate-test report: a two-axle car
// crosses the simulated plates under the manual clock, and the archived PDF is read back
// with pdfinfo and pdftotext.
#include "consegnapiastre.h"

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

// F2 archives the vehicle file as the test found it, the brake-test file and the revision
// archive, then makes the report from the vehicle file refreshed from the output folder,
// which stays in the work folder.
TEST_F(RefertoProvaPiastre, F2ArchivesTheCarTestWithItsPdf)
{
    ASSERT_TRUE(testutil::haveProgram("pdftotext"));
    auto p = provaFinita();
    ASSERT_TRUE(p->PROVATERMINATA) << vista.testi.join("\n").toStdString();
    const QString uscita = home + "/uscita";
    QDir().mkpath(uscita);
    programma.MCTC_DIR_OUT_PFR = uscita;
    programma.VEICOLOINESAME.NOMEFILE = "201123";
    const QByteArray prenotazione = "[DatiLibrettoVeicolo]\r\nFabbrica=FIAT\r\nTipo=PANDA 4X4\r\nTarga=AB123CD\r\n";
    testutil::writeFile(uscita + "/201123.AC2", prenotazione);
    const QByteArray copiaIngresso = testutil::readFile(home + "/AB123CD.AC2");
    p->tastoCifra(2);
    EXPECT_EQ(testutil::readFile(home + "/ARCHIVIO/AB123CD.AC2"), copiaIngresso);
    EXPECT_EQ(testutil::readFile(home + "/AB123CD.AC2"), prenotazione);

    const QString pdf = home + "/ARCHIVIO/AB123CD.PDF";
    ASSERT_TRUE(QFile::exists(pdf)) << referto->errore().toStdString() << vista.messaggi.join("\n").toStdString();
    // The results page and the page of its charts.
    EXPECT_TRUE(eseguiProgramma("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+2\\b")));
    const QString testo = eseguiProgramma("pdftotext", {"-layout", pdf, "-"});
    for (const char* atteso : {"OFFICINA VERDI SRL", "AB123CD", "FIAT PANDA 4X4", "Datum/Vreme:", "Verzija sotftwera:",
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

namespace {

// A three-axle N3 truck on the multi-plate truck bench (parking brake on axles 2 and 3, or
// none), with the program's report.
class RefertoAutocarroPiastre : public ::testing::Test, protected BancoAutocarroMultipiastra {
protected:
    RefertoAutocarroPiastre() : BancoAutocarroMultipiastra("referto_autocarro_piastre") {}
    OperatorePiastre vista;
    referto::TCENTRO centro;
    std::unique_ptr<TREFERTOPROVARULLI> referto;

    std::unique_ptr<TPROVAPIASTRE> provaFinita(const QString& frenoStaz = "23")
    {
        VEICOLO& v = programma.VEICOLOINESAME;
        v.NUMASSI = 3;
        v.FRENOSTAZ = frenoStaz;
        v.POSASSISTAZIONAMENTO = frenoStaz;
        if (frenoStaz.isEmpty())
            v.AZIONAMENTOFRENOSTAZ = "NON PRESENTE";
        programma.STAZIONAMENTO = true;
        programma.VERSIONE_FIRMWARE = 200;
        programma.VERSIONESOFTWARE = "1.0.0.1";
        programma.PROTOCOLLO = "200789";
        servizi.CARTELLALAVORO = home;
        centro.RAGIONESOCIALE = "TRASPORTI ROSSI SRL";
        centro.LINGUA = 1040;
        referto = std::make_unique<TREFERTOPROVARULLI>(referto::Edizione::Base, centro);
        referto->impostaProvaPiastre();
        servizi.REFERTO = referto.get();
        testutil::writeFile(home + "/EF456GH.AC2", "[DatiLibrettoVeicolo]\r\nFabbrica=IVECO\r\nTarga=EF456GH\r\n");

        auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
        TPROVAPIASTRE* q = p.get();
        vista.suTesto = [this, q](const QString& t1, const QString&, const QString&) {
            if (t1 != "ESECUZIONE PROVA")
                return;
            // The service run brakes every axle, the parking run axles 2 and 3.
            const bool parcheggio = q->piano.prova(q->piano.PROVAINCORSO, q->piano.PROVAPERASSE).STAZIONAMENTO;
            benchsim::PassaggioAutocarro a;
            a.ingressoMs = clk.nowMs() + 1500;
            a.assi = {{2500, parcheggio ? 0.0 : 1500.0, 0.0},
                      {2000, parcheggio ? 800.0 : 1200.0, 3.0},
                      {1800, parcheggio ? 700.0 : 1000.0, 4.4}};
            benchsim::passaggioAutocarro(line.scenario(), a);
        };
        eseguiAvanzando(clk, *p, vista, 900000);
        vista.suTesto = nullptr;
        return p;
    }
};

} // namespace

// F2 on a three-axle truck archives the truck report: every axle with its static weights,
// the parking axles with their forces, and the mass of the whole truck.
TEST_F(RefertoAutocarroPiastre, F2ArchivesTheReportOfEveryAxle)
{
    ASSERT_TRUE(testutil::haveProgram("pdftotext"));
    auto p = provaFinita();
    ASSERT_TRUE(p->PROVATERMINATA) << vista.testi.join("\n").toStdString();
    const TRIEPILOGOFINALE& f = vista.finale;
    ASSERT_EQ(f.righe.size(), 3u);
    ASSERT_EQ(f.righeStaz.size(), 2u);
    p->tastoCifra(2);

    const QString pdf = home + "/ARCHIVIO/EF456GH.PDF";
    ASSERT_TRUE(QFile::exists(pdf)) << referto->errore().toStdString() << vista.messaggi.join("\n").toStdString();
    const QString testo = eseguiProgramma("pdftotext", {"-layout", pdf, "-"});
    EXPECT_TRUE(testo.contains("PESATURA")) << testo.toStdString();
    EXPECT_FALSE(testo.contains("Peso misurato")) << "not the two-axle layout";
    const TRISULTATIASSETOTALE& r = p->RISULTATIVEICOLO;
    const std::array<double, 3> carichi{2500, 2000, 1800};
    long long statico = 0;
    for (const TRIGAAUTOCARRO& asse : f.righe) {
        SCOPED_TRACE(asse.asse);
        const TRISULTATIASSE& x = r[asse.passo];
        ASSERT_NEAR(x.PESOSX + x.PESODX, 2 * carichi.at(static_cast<std::size_t>(asse.asse - 1)) * 9.81, 1500);
        // Static weights of the two wheels and of the axle (daN), then the service run's
        // dynamic ones.
        const QString atteso = QStringLiteral("%1 %2 %3 %4 %5").arg(x.PESOSX / 10).arg(x.PESODX / 10)
                                   .arg((x.PESOSX + x.PESODX) / 10).arg(x.PESODINSX / 10).arg(x.PESODINDX / 10);
        const QString riga = rigaPdf(testo, QStringLiteral("%1° Asse").arg(asse.asse));
        EXPECT_TRUE(riga.contains(atteso)) << riga.toStdString() << " / " << atteso.toStdString();
        statico += x.PESOSX + x.PESODX;
    }
    for (const TRIGAAUTOCARRO& staz : f.righeStaz) {
        SCOPED_TRACE(staz.asse);
        const TRISULTATIASSE& x = r[staz.passo];
        ASSERT_GT(x.FRENOSX, 0);
        const QString riga = rigaPdf(testo, QStringLiteral("%1° Asse Staz.").arg(staz.asse));
        EXPECT_TRUE(riga.contains(QStringLiteral("%1 %2").arg(x.FRENOSX / 10).arg(x.FRENODX / 10))) << riga.toStdString();
    }
    // The mass of the whole truck: about 12.6 t, from the static weights of its three axles.
    const long long massa = std::llround(statico / 9.81);
    EXPECT_NEAR(massa, 12600, 300);
    QString rigaMassa;
    for (const QString& riga : testo.split('\n'))
        if (riga.contains("Massa max veicolo isolato"))
            rigaMassa = riga.simplified();
    EXPECT_TRUE(rigaMassa.contains(QString::number(massa))) << rigaMassa.toStdString();
    EXPECT_TRUE(rigaPdf(testo, "TOTALE VEICOLO").contains(QString::number(std::llround(statico / 10.0))))
        << testo.toStdString();
    // The end of the measurement is the archived brake-test file's (hhmmss), after its start.
    QString inizio, fine;
    for (const QString& riga : referti::comePython(home + "/ARCHIVIO/EF456GH.PFR")) {
        if (riga.startsWith("ProvaFreni/InizioMisura="))
            inizio = riga.section('=', 1);
        if (riga.startsWith("ProvaFreni/FineMisura="))
            fine = riga.section('=', 1);
    }
    ASSERT_EQ(fine.size(), 6);
    EXPECT_GT(fine, inizio);
    const QString ora = fine.left(2) + ":" + fine.mid(2, 2) + ":" + fine.right(2);
    EXPECT_TRUE(testo.contains(QRegularExpression("Ora Fine Misura:\\s+" + ora))) << ora.toStdString() << "\n"
                                                                                 << testo.toStdString();
}

// A three-axle truck without a parking brake: no parking test ran, its summary shows none
// and passes; the truck report prints no parking efficiency, limit or imbalance (no failed
// parking brake), and its verdict is the summary's.
TEST_F(RefertoAutocarroPiastre, F2ReportOfATruckWithoutParkingBrakeShowsNoParkingResult)
{
    ASSERT_TRUE(testutil::haveProgram("pdftotext"));
    // The operator's F3 may come on the final summary, which prints: a machine with no
    // printer answers with a message, which the operator takes.
    platform::DialogScript dialoghi;
    auto p = provaFinita("");
    ASSERT_TRUE(p->PROVATERMINATA) << vista.testi.join("\n").toStdString();
    const TRIEPILOGOFINALE& f = vista.finale;
    ASSERT_EQ(f.righe.size(), 3u);
    EXPECT_TRUE(f.righeStaz.empty());
    EXPECT_EQ(f.ESITOFINALEAUTOCARRO.testo, "TEST POSITIVO");
    p->tastoCifra(2);

    const QString pdf = home + "/ARCHIVIO/EF456GH.PDF";
    ASSERT_TRUE(QFile::exists(pdf)) << referto->errore().toStdString() << vista.messaggi.join("\n").toStdString();
    const QString testo = eseguiProgramma("pdftotext", {"-layout", pdf, "-"});
    // The totals table: measure and limit of the efficiency and of the imbalance.
    const QRegularExpression staz("\\bStazionamento\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)\\s*$",
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = staz.match(testo);
    ASSERT_TRUE(m.hasMatch()) << testo.toStdString();
    for (int c = 1; c <= 4; ++c)
        EXPECT_EQ(m.captured(c), "-") << m.captured(0).toStdString();
    EXPECT_TRUE(testo.contains(QRegularExpression("Stazionamento combinato\\s+-\\s+-"))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QRegularExpression("Risultato test freni:\\s+REGOLARE"))) << testo.toStdString();
    EXPECT_FALSE(testo.contains("IRREGOLARE")) << testo.toStdString();
}
