// A four-axle truck on the multi-plate truck bench, from the entry form's data to its final
// summary, the signed brake-test file (read back with Python's configparser) and the
// printed report (pdftotext): tested in two axle groups of two axles ("Utilizzo Gruppo
// Assi") and as a whole vehicle, with the parking brake on axle 2 or on axle 4 alone. The
// run that holds the parking axle tests it; its step summary shows that axle's parking
// forces, imbalance and lever force, and passes; the summary, the file and the report carry
// the same parking forces and a positive test.
#include "consegnapiastre.h"

#include "instruments/connectpiastre.h"
#include "platetest/pianopiastre.h"
#include "platform/dialogs.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Wheel loads and the left wheels' service brake forces (kg) of the four-axle truck, and the
// left parking brake of its parking axle.
constexpr std::array<double, 4> kCarichi{2000, 1800, 1600, 1500};
constexpr std::array<double, 4> kFreni{1400, 1300, 1100, 1000};
constexpr double kStaz = 1300;

// The entry form's confirmation of the four-axle truck: a hand parking brake on the ticked
// axle `asseStaz`, the axle groups 2 and 2 when asked for.
DATIINSERIMENTO camionQuattroAssi(int asseStaz, bool gruppi)
{
    DATIINSERIMENTO d = camionSenzaStazionamento("4", "28000");
    d.FABBRICA = "IVECO";
    d.TIPO = "STRALIS";
    d.AZSTAZ = "MANO";
    d.AZSTAZINDICE = 1;
    d.ASSI[static_cast<std::size_t>(asseStaz - 1)] = true;
    d.GRUPPOASSI = gruppi;
    return d;
}

// How the truck brakes on the plates.
struct Frenata {
    int asseStaz;        // the axle whose parking brake holds
    double pedale;       // the pedal meter's force in the service runs...
    double leva;         // ...and in the parking run
    double destraStaz;   // the right parking brake over the left one (the service runs: 0.95)
};

// At each run the test `p` starts ("ESECUZIONE PROVA"), its title goes to `corse` and the
// truck crosses the plates: the service runs brake every axle, the parking run the parking
// axle alone.
void passaggiAlleCorse(BancoAutocarroMultipiastra& banco, OperatorePiastre& vista, const TPROVAPIASTRE& p,
                       const Frenata& fr, QStringList& corse)
{
    vista.suTesto = [&banco, &corse, q = &p, fr](const QString& t1, const QString&, const QString&) {
        if (t1 != "ESECUZIONE PROVA")
            return;
        const TPROVEPERASSE& corsa = q->piano.prova(q->piano.PROVAINCORSO, q->piano.PROVAPERASSE);
        corse << corsa.TESTO1;
        benchsim::PassaggioAutocarro a;
        const qint64 t0 = banco.clk.nowMs();
        a.ingressoMs = t0 + 1500;
        a.destra = corsa.STAZIONAMENTO ? fr.destraStaz : 0.95;
        const double comando = corsa.STAZIONAMENTO ? fr.leva : fr.pedale;
        banco.line.scenario().set(benchsim::quantity::pedale1,
                                  benchsim::Curve{{t0, 0}, {t0 + 1000, comando}, {t0 + 12000, comando}, {t0 + 12500, 0}});
        const std::array<double, 4> distanze{0, 1.3, 3.0, 4.4};
        for (std::size_t k = 0; k < 4; ++k) {
            const double freno = corsa.STAZIONAMENTO ? (static_cast<int>(k) + 1 == fr.asseStaz ? kStaz : 0.0) : kFreni[k];
            a.assi.push_back({kCarichi[k], freno, distanze[k]});
        }
        benchsim::passaggioAutocarro(banco.line.scenario(), a);
    };
}

} // namespace

TEST(ProvaPiastreGruppiAssi, TheRunHoldingTheParkingAxleTestsItAndEveryOutputCarriesIt)
{
    ASSERT_TRUE(testutil::haveProgram("pdftotext"));
    ASSERT_TRUE(testutil::haveProgram("openssl"));
    struct Caso {
        const char* nome;
        bool gruppi;           // the axle groups 2 and 2, else the whole vehicle
        int asseStaz;          // the axle box ticked
        const char* parcheggio;   // the parking run's title
        int parcheggioPasso;   // its place in the plan
        int NRUOTE;            // 0: as the entry form gives it
    };
    // The right wheels brake 95 % of the left ones in the service runs, 85 % in the parking
    // run, and the pedal (the service runs) and the lever (the parking run) differ.
    constexpr int kPedale = 520, kLeva = 310;
    const Caso casi[] = {
        {"groups, parking brake on axle 2", true, 2, "ESECUZIONE FRENO DI STAZIONAMENTO 1° GRUPPO ASSI", 2, 0},
        {"groups, parking brake on axle 4 alone", true, 4, "ESECUZIONE FRENO DI STAZIONAMENTO 2° GRUPPO ASSI", 3, 0},
        {"whole vehicle, parking brake on axle 2", false, 2, "ESECUZIONE FRENO DI STAZIONAMENTO", 2, 0},
        {"whole vehicle, parking brake on axle 4", false, 4, "ESECUZIONE FRENO DI STAZIONAMENTO", 2, 0},
        // A vehicle record that counts the wheels of all four axles.
        {"whole vehicle of eight wheels, parking brake on axle 4", false, 4, "ESECUZIONE FRENO DI STAZIONAMENTO", 2, 8},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        BancoAutocarroMultipiastra banco(QStringLiteral("provapiastre_gruppi_%1_asse%2_%3")
                                             .arg(c.gruppi ? "gruppi" : "intero")
                                             .arg(c.asseStaz)
                                             .arg(c.NRUOTE)
                                             .toLatin1()
                                             .constData());
        TPROGRAMMA& programma = banco.programma;

        // The entry form's confirmation: four axles, a hand parking brake on the ticked
        // axle, the axle groups 2 and 2 when asked for.
        const DATIINSERIMENTO d = camionQuattroAssi(c.asseStaz, c.gruppi);
        VEICOLO& v = programma.VEICOLOINESAME;
        ASSERT_TRUE(confermaAutocarro(d, v).ok());
        ASSERT_EQ(v.FRENOSTAZ, QString::number(c.asseStaz));
        ASSERT_EQ(v.NUMASSI, 4);
        if (c.NRUOTE > 0)
            v.NRUOTE = static_cast<quint8>(c.NRUOTE);
        IMPIANTO impianto;
        impianto.TIPOIMPIANTO = "AUTOCARRO";
        impianto.NUMPIASTRETOT = 10;
        impianto.multiplePiastre = true;
        const MODIPROVA modi = MODI_PROVA(d, "N3", impianto, {});
        programma.GRUPPOASSI = modi.GRUPPOASSI;
        programma.MONOASSE = modi.MONOASSE;
        ASSERT_EQ(programma.GRUPPOASSI, c.gruppi);
        ASSERT_FALSE(programma.MONOASSE);
        programma.STAZIONAMENTO = true;
        // The pedal meter gives each run its command force.
        PedalometroAlBanco pedalometro(banco.line.scenario(), programma, banco.servizi, banco.home, 6);

        ConsegnaAutocarro consegna(banco);
        // No pedal-meter check at the start.
        testutil::writeFile(banco.home + "/azk.dat", "");
        // The operator's F3 may come on the final summary, which prints: a machine with no
        // printer answers with a message, which the operator takes.
        platform::DialogScript dialoghi;

        // The test as the main form opens it: the groups typed in the entry form.
        OperatorePiastre vista;
        auto p = std::make_unique<TPROVAPIASTRE>(programma, banco.servizi, vista);
        if (c.gruppi) {
            ASSERT_TRUE(leggiGruppiAssi("2", "2", p->GRUPPOASSI1, p->GRUPPOASSI2));
        }
        QStringList corse;
        passaggiAlleCorse(banco, vista, *p, {c.asseStaz, kPedale, kLeva, 0.85}, corse);
        eseguiAvanzando(banco.clk, *p, vista, 900000);
        vista.suTesto = nullptr;
        ASSERT_TRUE(p->PROVATERMINATA) << vista.testi.join("\n").toStdString();

        // Each run valid at the first passage: the parking run is the group's, or the whole
        // vehicle's second run.
        const int runs = c.gruppi ? 3 : 2;
        ASSERT_EQ(p->piano.TOTPROVEDAFARE, runs);
        ASSERT_EQ(corse.size(), runs) << corse.join("\n").toStdString();
        EXPECT_EQ(corse[c.parcheggioPasso - 1], QString::fromUtf8(c.parcheggio));

        // The records: axle by axle, the parking record right after its axle's service one.
        const TRISULTATIASSETOTALE& r = p->RISULTATIVEICOLO;
        const int staz = c.asseStaz + 1;
        EXPECT_TRUE(r[staz].STAZIONAMENTO);
        EXPECT_NEAR(r[staz].FRENOSX, kStaz * 9.81, 600);
        EXPECT_NEAR(r[staz].FRENODX, kStaz * 0.85 * 9.81, 600);
        EXPECT_EQ(r[staz].PED1, kLeva);
        for (int a = 1; a <= 4; ++a) {
            const int k = a + (a > c.asseStaz ? 1 : 0);
            EXPECT_FALSE(r[k].STAZIONAMENTO) << a;
            EXPECT_NEAR(r[k].FRENOSX, kFreni[static_cast<std::size_t>(a - 1)] * 9.81, 800) << a;
            EXPECT_NEAR(r[k].PESOSX, kCarichi[static_cast<std::size_t>(a - 1)] * 9.81, 800) << a;
            EXPECT_EQ(r[k].PED1, kPedale) << a;
        }

        // Every step summary: a valid, regular run. The parking run's shows the parking
        // record: the axle's parking forces, its parking imbalance judged as such, and the
        // lever force.
        ASSERT_GE(vista.passi.size(), static_cast<qsizetype>(runs));
        for (const TRIEPILOGOPASSOPIASTRE& passo : vista.passi) {
            EXPECT_TRUE(passo.PROVAVALIDA) << passo.MESSVELOCITA.testo.toStdString();
            EXPECT_TRUE(passo.PROVAREGOLARE) << passo.fuoriLimite.join("; ").toStdString();
        }
        const auto parcheggio = std::find_if(vista.passi.cbegin(), vista.passi.cend(), [](const TRIEPILOGOPASSOPIASTRE& x) {
            return x.LABEFFSERV.testo == QStringLiteral("Eff. Freno Stazionamento");
        });
        ASSERT_NE(parcheggio, vista.passi.cend());
        EXPECT_EQ(parcheggio->forzaFrenoSXAutocarro.testo, QString::number(r[staz].FRENOSX));
        EXPECT_EQ(parcheggio->forzaFrenoDXAutocarro.testo, QString::number(r[staz].FRENODX));
        EXPECT_EQ(parcheggio->LABDISSANT.testo, QStringLiteral("Dissimetria Staz."));
        EXPECT_EQ(parcheggio->DISSANT.testo, QString::number(r[staz].FRENODISS));
        EXPECT_NEAR(r[staz].FRENODISS, 15, 2);
        EXPECT_EQ(parcheggio->DISSANT.giudizio, TGIUDIZIO::Superato);
        EXPECT_EQ(parcheggio->PED1PARZIALE.testo, QString::number(kLeva));
        EXPECT_EQ(parcheggio->EFFSERV.giudizio, TGIUDIZIO::Superato);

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

// The same truck in two axle groups, its parking brake on axle 2, and the parking test not
// asked for: group 1 still makes its parking run, whose step summary shows no parking
// efficiency or imbalance; the final summary and the verdict carry no parking test. The
// file of layout 200 (signed) has no parking section; the file of layout 100, which files
// every parking axle, carries the run axle 2's parking brake made.
TEST(ProvaPiastreGruppiAssi, TheGroupsMakeTheParkingRunAlsoWithoutTheParkingTest)
{
    ASSERT_TRUE(testutil::haveProgram("openssl"));
    for (const int protocollo : {200, 100}) {
        SCOPED_TRACE(protocollo);
        BancoAutocarroMultipiastra banco(
            QStringLiteral("provapiastre_gruppi_senza_staz_%1").arg(protocollo).toLatin1().constData());
        TPROGRAMMA& programma = banco.programma;
        const DATIINSERIMENTO d = camionQuattroAssi(2, true);
        ASSERT_TRUE(confermaAutocarro(d, programma.VEICOLOINESAME).ok());
        ASSERT_EQ(programma.VEICOLOINESAME.FRENOSTAZ, QStringLiteral("2"));
        programma.GRUPPOASSI = true;
        programma.MONOASSE = false;
        programma.STAZIONAMENTO = false;
        PedalometroAlBanco pedalometro(banco.line.scenario(), programma, banco.servizi, banco.home, 6);
        ConsegnaAutocarro consegna(banco);
        programma.VERSIONE_FIRMWARE = protocollo;
        testutil::writeFile(banco.home + "/azk.dat", "");
        platform::DialogScript dialoghi;

        OperatorePiastre vista;
        auto p = std::make_unique<TPROVAPIASTRE>(programma, banco.servizi, vista);
        ASSERT_TRUE(leggiGruppiAssi("2", "2", p->GRUPPOASSI1, p->GRUPPOASSI2));
        QStringList corse;
        passaggiAlleCorse(banco, vista, *p, {2, 400, 400, 0.95}, corse);
        eseguiAvanzando(banco.clk, *p, vista, 900000);
        vista.suTesto = nullptr;
        ASSERT_TRUE(p->PROVATERMINATA) << vista.testi.join("\n").toStdString();
        EXPECT_EQ(corse, (QStringList{"ESECUZIONE FRENO DI SERVIZIO 1° GRUPPO ASSI", "ESECUZIONE FRENO DI STAZIONAMENTO 1° GRUPPO ASSI",
                                      "ESECUZIONE FRENO DI SERVIZIO 2° GRUPPO ASSI"}));
        // The parking run's step summary: no parking value shown.
        const auto parcheggio = std::find_if(vista.passi.cbegin(), vista.passi.cend(), [](const TRIEPILOGOPASSOPIASTRE& x) {
            return x.LABEFFSERV.testo == QStringLiteral("Eff. Freno Stazionamento");
        });
        ASSERT_NE(parcheggio, vista.passi.cend());
        EXPECT_TRUE(parcheggio->EFFSERV.testo.isEmpty());
        EXPECT_TRUE(parcheggio->DISSANT.testo.isEmpty());
        // The final summary: four axle rows and no parking row, the test judged without it.
        const TRIEPILOGOFINALE& f = vista.finale;
        EXPECT_EQ(f.righe.size(), 4u);
        EXPECT_TRUE(f.righeStaz.empty());
        EXPECT_FALSE(f.EFFTOTALESTAZAUTOCARRO.visibile);
        EXPECT_EQ(f.ESITOFINALEAUTOCARRO.testo, "TEST POSITIVO");
        // F4: the delivered file.
        p->tastoCifra(4);
        ASSERT_TRUE(QFile::exists(consegna.file())) << vista.messaggi.join("\n").toStdString();
        const QStringList pfr = referti::comePython(consegna.file());
        for (int a = 1; a <= 4; ++a) {
            SCOPED_TRACE(a);
            const QString sx = chiave(pfr, QStringLiteral("DettagliFrenoStazionamentoAsse_%1/ForzaFrenanteSx").arg(a));
            const QString dx = chiave(pfr, QStringLiteral("DettagliFrenoStazionamentoAsse_%1/ForzaFrenanteDx").arg(a));
            if (protocollo == 100 && a == 2) {
                // The parking record, after axle 2's service record, holds the group's run.
                const TRISULTATIASSE& r = p->RISULTATIVEICOLO[3];
                ASSERT_TRUE(r.STAZIONAMENTO);
                EXPECT_NEAR(r.FRENOSX, kStaz * 9.81, 600);
                EXPECT_EQ(sx, QString::number(r.FRENOSX));
                EXPECT_EQ(dx, QString::number(r.FRENODX));
            } else {
                EXPECT_EQ(sx, "<assente>");
            }
        }
    }
}
