// A truck without a parking brake on the multi-plate truck bench, from the entry form's data
// to its final summary, the signed brake-test file (read back with Python's configparser)
// and the printed report (pdftotext): all four give the vehicle no parking brake. The
// two-axle truck is one the plate-test report holds.
#include "consegnapiastre.h"

#include "instruments/connectpiastre.h"
#include "platform/dialogs.h"

#include <QDir>
#include <QFile>

TEST(ProvaPiastreSenzaStazionamento, SummaryFileAndReportAgreeOnATruckWithoutParkingBrake)
{
    ASSERT_TRUE(testutil::haveProgram("pdftotext"));
    ASSERT_TRUE(testutil::haveProgram("openssl"));
    BancoAutocarroMultipiastra banco("provapiastre_senzastazionamento");
    TPROGRAMMA& programma = banco.programma;

    // The entry form's confirmation: the vehicle record, and the parking test asked for, as
    // for every vehicle.
    DATIINSERIMENTO d = camionSenzaStazionamento("2", "18000");
    d.FABBRICA = "IVECO";
    d.TIPO = "STRALIS";
    VEICOLO& v = programma.VEICOLOINESAME;
    ASSERT_TRUE(confermaAutocarro(d, v).ok());
    ASSERT_EQ(v.FRENOSTAZ, "");
    programma.STAZIONAMENTO = true;

    ConsegnaAutocarro consegna(banco);
    // The operator's F3 may come on the final summary, which prints: a machine with no
    // printer answers with a message, which the operator takes.
    platform::DialogScript dialoghi;

    OperatorePiastre vista;
    auto p = std::make_unique<TPROVAPIASTRE>(programma, banco.servizi, vista);
    vista.suTesto = [&](const QString& t1, const QString&, const QString&) {
        if (t1 == "ESECUZIONE PROVA")
            passaggioAutocarro(banco.line.scenario(), banco.clk.nowMs(), false);
    };
    eseguiAvanzando(banco.clk, *p, vista, 900000);
    vista.suTesto = nullptr;
    ASSERT_TRUE(p->PROVATERMINATA) << vista.testi.join("\n").toStdString();

    // The summary: the service braking alone, a positive test.
    EXPECT_EQ(p->piano.TOTPROVEDAFARE, 1);
    EXPECT_TRUE(vista.finale.righeStaz.empty());
    EXPECT_FALSE(vista.finale.EFFTOTALESTAZAUTOCARRO.visibile);
    EXPECT_EQ(vista.finale.ESITOFINALEAUTOCARRO.testo, "TEST POSITIVO");

    // F2: the report, archived as a PDF.
    p->tastoCifra(2);
    const QString testo = consegna.testoReferto();
    ASSERT_FALSE(testo.isEmpty()) << consegna.stampa->errore().toStdString() << vista.messaggi.join("\n").toStdString();
    EXPECT_TRUE(testo.contains("EF456GH")) << testo.toStdString();
    EXPECT_TRUE(testo.contains("NON PRESENTE")) << testo.toStdString();
    // Each "REGOLARE" of the page is a verdict of the service column: the efficiency, the
    // imbalance, the ovality and the pedal force; none for a parking brake the truck does
    // not have.
    EXPECT_EQ(testo.count("REGOLARE"), 4) << testo.toStdString();
    EXPECT_FALSE(testo.contains("IRREGOLARE")) << testo.toStdString();

    // F4: the signed file, delivered.
    p->tastoCifra(4);
    ASSERT_TRUE(QFile::exists(consegna.file())) << vista.messaggi.join("\n").toStdString();
    EXPECT_EQ(consegna.firma(), QString());
    const QStringList pfr = referti::comePython(consegna.file());
    EXPECT_EQ(chiave(pfr, "ProvaFreni/AzionamentoFrenoStazionamento"), "NON PRESENTE");
    EXPECT_EQ(chiave(pfr, "ProvaFreni/EffFrenoStazionamento"), "");
    EXPECT_EQ(chiave(pfr, "ProvaFreni/EsitoEffFrenoStazionamento"), "");
    EXPECT_EQ(chiave(pfr, "ProvaFreni/EsitoEffFrenoServizio"), "R");
    for (const QString& r : pfr)
        EXPECT_FALSE(r.startsWith("DettagliFrenoStazionamentoAsse_")) << r.toStdString();
}
