// A four-axle truck tested in two axle groups of two axles ("Utilizzo Gruppo Assi") on the
// multi-plate truck bench, from the entry form's data to its final summary, the signed
// brake-test file (read back with Python's configparser) and the printed report
// (pdftotext): the parking brake, on axle 2 or on axle 4 alone, is tested by the run of the
// group that holds its axle, and the summary, the file and the report carry the same
// parking forces and a positive test.
#include "consegnapiastre.h"

#include "instruments/connectpiastre.h"
#include "platetest/pianopiastre.h"
#include "platform/dialogs.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

TEST(ProvaPiastreGruppiAssi, TheGroupHoldingTheParkingAxleTestsItAndEveryOutputCarriesIt)
{
    ASSERT_TRUE(testutil::haveProgram("pdftotext"));
    ASSERT_TRUE(testutil::haveProgram("openssl"));
    struct Caso {
        const char* nome;
        int asseStaz;          // the axle box ticked
        const char* gruppo;    // the group whose parking run tests it
        int parcheggioPasso;   // its place in the plan
    };
    // Wheel loads and the left wheels' service brake forces (kg), and the parking brake.
    const std::array<double, 4> carichi{2000, 1800, 1600, 1500};
    const std::array<double, 4> freni{1400, 1300, 1100, 1000};
    constexpr double kStaz = 1300;
    for (const Caso& c : {Caso{"parking brake on axle 2", 2, "1° GRUPPO ASSI", 2},
                          Caso{"parking brake on axle 4 alone", 4, "2° GRUPPO ASSI", 3}}) {
        SCOPED_TRACE(c.nome);
        BancoAutocarroMultipiastra banco(c.asseStaz == 2 ? "provapiastre_gruppi_asse2" : "provapiastre_gruppi_asse4");
        TPROGRAMMA& programma = banco.programma;

        // The entry form's confirmation: four axles, a hand parking brake on the ticked
        // axle, the axle groups 2 and 2.
        DATIINSERIMENTO d = camionSenzaStazionamento("4", "28000");
        d.FABBRICA = "IVECO";
        d.TIPO = "STRALIS";
        d.AZSTAZ = "MANO";
        d.AZSTAZINDICE = 1;
        d.ASSI[static_cast<std::size_t>(c.asseStaz - 1)] = true;
        d.GRUPPOASSI = true;
        VEICOLO& v = programma.VEICOLOINESAME;
        ASSERT_TRUE(confermaAutocarro(d, v).ok());
        ASSERT_EQ(v.FRENOSTAZ, QString::number(c.asseStaz));
        ASSERT_EQ(v.NUMASSI, 4);
        IMPIANTO impianto;
        impianto.TIPOIMPIANTO = "AUTOCARRO";
        impianto.NUMPIASTRETOT = 10;
        impianto.multiplePiastre = true;
        const MODIPROVA modi = MODI_PROVA(d, "N3", impianto, {});
        programma.GRUPPOASSI = modi.GRUPPOASSI;
        programma.MONOASSE = modi.MONOASSE;
        ASSERT_TRUE(programma.GRUPPOASSI);
        programma.STAZIONAMENTO = true;

        ConsegnaAutocarro consegna(banco);
        // The operator's F3 may come on the final summary, which prints: a machine with no
        // printer answers with a message, which the operator takes.
        platform::DialogScript dialoghi;

        // The test as the main form opens it: the groups typed in the entry form.
        OperatorePiastre vista;
        auto p = std::make_unique<TPROVAPIASTRE>(programma, banco.servizi, vista);
        ASSERT_TRUE(leggiGruppiAssi("2", "2", p->GRUPPOASSI1, p->GRUPPOASSI2));
        TPROVAPIASTRE* q = p.get();
        QStringList corse;
        vista.suTesto = [&, q](const QString& t1, const QString&, const QString&) {
            if (t1 != "ESECUZIONE PROVA")
                return;
            const TPROVEPERASSE& corsa = q->piano.prova(q->piano.PROVAINCORSO, q->piano.PROVAPERASSE);
            corse << corsa.TESTO1;
            // The service runs brake every axle, the parking run the parking axle alone.
            benchsim::PassaggioAutocarro a;
            a.ingressoMs = banco.clk.nowMs() + 1500;
            const std::array<double, 4> distanze{0, 1.3, 3.0, 4.4};
            for (std::size_t k = 0; k < 4; ++k) {
                const double freno = corsa.STAZIONAMENTO ? (static_cast<int>(k) + 1 == c.asseStaz ? kStaz : 0.0) : freni[k];
                a.assi.push_back({carichi[k], freno, distanze[k]});
            }
            benchsim::passaggioAutocarro(banco.line.scenario(), a);
        };
        eseguiAvanzando(banco.clk, *p, vista, 900000);
        vista.suTesto = nullptr;
        ASSERT_TRUE(p->PROVATERMINATA) << vista.testi.join("\n").toStdString();

        // Three runs, each valid at the first passage: the parking run is the group's.
        ASSERT_EQ(p->piano.TOTPROVEDAFARE, 3);
        ASSERT_EQ(corse.size(), 3) << corse.join("\n").toStdString();
        EXPECT_EQ(corse[c.parcheggioPasso - 1], QStringLiteral("ESECUZIONE FRENO DI STAZIONAMENTO ") + c.gruppo);

        // The records: axle by axle, the parking record right after its axle's service one.
        const TRISULTATIASSETOTALE& r = p->RISULTATIVEICOLO;
        const int staz = c.asseStaz + 1;
        EXPECT_TRUE(r[staz].STAZIONAMENTO);
        EXPECT_NEAR(r[staz].FRENOSX, kStaz * 9.81, 600);
        EXPECT_NEAR(r[staz].FRENODX, kStaz * 0.95 * 9.81, 600);
        for (int a = 1; a <= 4; ++a) {
            const int k = a + (a > c.asseStaz ? 1 : 0);
            EXPECT_FALSE(r[k].STAZIONAMENTO) << a;
            EXPECT_NEAR(r[k].FRENOSX, freni[static_cast<std::size_t>(a - 1)] * 9.81, 800) << a;
            EXPECT_NEAR(r[k].PESOSX, carichi[static_cast<std::size_t>(a - 1)] * 9.81, 800) << a;
        }

        // The final summary: four axle rows, the parking row of the axle, a positive test.
        const TRIEPILOGOFINALE& f = vista.finale;
        ASSERT_EQ(f.righe.size(), 4u);
        ASSERT_EQ(f.righeStaz.size(), 1u);
        const TRIGAAUTOCARRO& rigaStaz = f.righeStaz.front();
        EXPECT_EQ(rigaStaz.asse, c.asseStaz);
        EXPECT_EQ(rigaStaz.passo, staz);
        EXPECT_EQ(rigaStaz.frenoSx.testo, QString::number(r[staz].FRENOSX / 10));
        EXPECT_EQ(rigaStaz.frenoDx.testo, QString::number(r[staz].FRENODX / 10));
        EXPECT_TRUE(f.EFFTOTALESTAZAUTOCARRO.visibile);
        EXPECT_GE(programma.EFFTOTSTAZIONAMENTO, programma.SOGLIAEFFFRENOSTAZ);
        EXPECT_EQ(f.ESITOFINALEAUTOCARRO.testo, "TEST POSITIVO");

        // F2: the report, archived as a PDF: the parking row of the axle with its forces.
        p->tastoCifra(2);
        const QString testo = consegna.testoReferto();
        ASSERT_FALSE(testo.isEmpty()) << consegna.stampa->errore().toStdString() << vista.messaggi.join("\n").toStdString();
        const QString riga = rigaPdf(testo, QStringLiteral("%1° Asse Staz.").arg(c.asseStaz));
        EXPECT_TRUE(riga.contains(QStringLiteral("%1 %2").arg(r[staz].FRENOSX / 10).arg(r[staz].FRENODX / 10)))
            << riga.toStdString() << "\n" << testo.toStdString();
        EXPECT_TRUE(testo.contains(QRegularExpression("Risultato test freni:\\s+REGOLARE"))) << testo.toStdString();

        // F4: the signed file, delivered, with the axle's parking section.
        p->tastoCifra(4);
        ASSERT_TRUE(QFile::exists(consegna.file())) << vista.messaggi.join("\n").toStdString();
        EXPECT_EQ(consegna.firma(), QString());
        const QStringList pfr = referti::comePython(consegna.file());
        const QString sezione = QStringLiteral("DettagliFrenoStazionamentoAsse_%1/").arg(c.asseStaz);
        EXPECT_EQ(chiave(pfr, sezione + "ForzaFrenanteSx"), QString::number(r[staz].FRENOSX));
        EXPECT_EQ(chiave(pfr, sezione + "ForzaFrenanteDx"), QString::number(r[staz].FRENODX));
        for (int a = 1; a <= 4; ++a) {
            if (a != c.asseStaz) {
                EXPECT_EQ(chiave(pfr, QStringLiteral("DettagliFrenoStazionamentoAsse_%1/ForzaFrenanteSx").arg(a)), "<assente>") << a;
            }
        }
        EXPECT_EQ(chiave(pfr, "ProvaFreni/EffFrenoStazionamento"), f.EFFTOTALESTAZAUTOCARRO.testo);
        EXPECT_EQ(chiave(pfr, "ProvaFreni/EsitoEffFrenoStazionamento"), "R");
        EXPECT_EQ(chiave(pfr, "ProvaFreni/EsitoEffFrenoServizio"), "R");
    }
}
