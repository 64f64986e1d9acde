// A Serbian or UK roller test that the operator ends with an error code, against the
// simulated bench and the camera stand-in under the manual clock: the vehicle leaves the
// rollers while the camera is awaited after the second axle and no repeat is asked. The test
// ends on its final summary, which stays open for the keys; F2 and F4 deliver the signed
// brake-test file carrying the error as its CodErrore.

#include "provaukfixture.h"

#include "fotocamerafixture.h"
#include "firmachiave.h"

#include "provacomune/scrittorereferti.h"
#include "rollertest/provarulliserbia.h"

#include "platform/inifile.h"

#include <QDir>

namespace {

const QString kErrore = QStringLiteral("Errata conduzione della prova freni");

} // namespace

class FineConErrore : public ProvaUK {
protected:
    CameraInAscolto ascolto{clk};
    ServiziConChiave serviziFirma;
    QString ingresso = testutil::freshDir(QStringLiteral("ingresso"));

    void SetUp() override
    {
        ProvaUK::SetUp();
        ascolto.prepara(cartella);
        ASSERT_FALSE(firmatest::chiave().xml.isEmpty());
    }

    // The edition's two-axle car, official in protocol 200, through its test: the camera
    // never takes the request, the vehicle leaves 2 s after the plate is asked for, and the
    // operator wants no repeat.
    void provaConErrore(bool uk)
    {
        if (uk) {
            autoUK(QString());
        } else {
            autoIdraulicaConSoglie();
            programma.STAZIONAMENTO = false;
            auto2Assi(5000);
            veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, tenutaERampa(133, 400));
            veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, tenutaERampa(133, 380));
        }
        ascolto.targaUfficiale(programma, cartella);
        ascolto.camera->script.guasto = benchsim::CameraScript::Guasto::MaiPrende;
        programma.PRIVATEKEY = firmatest::chiave().xml;
        programma.MCTC_DIR_IN_PFR = ingresso;
        testutil::writeFile(ingresso + "/200123.AC2", "[DatiVeicolo]\r\nTarga=AB123CD\r\n");
        serviziFirma.CONFIGURAZIONE = servizi.CONFIGURAZIONE;
        serviziFirma.CARTELLALAVORO = cartella;
        if (uk)
            prova = std::make_unique<TPROVARULLIUK>(programma, serviziFirma, operatore);
        else
            prova = std::make_unique<TPROVARULLISERBIA>(programma, serviziFirma, operatore);
        prova->pedalometroClient = nullptr;
        operatore.prova = prova.get();
        operatore.suConsenso = [](const QString&, const QString&) { return 2; };
        operatore.chiusure = 0;
        operatore.suTesto = [this](const QString& a, const QString& b, const QString&) {
            if (a == QLatin1String("USCIRE DAI RULLI") && veicolo)
                clk.scheduleIn(500, [this] {
                    if (veicolo)
                        veicolo->lascia();
                });
            if (ascolto.suTesto(a, b))
                clk.scheduleIn(2000, [this] {
                    if (veicolo)
                        veicolo->lascia();
                });
        };
        prova->esegui();
        operatore.suTesto = {};
    }

    // The brake-test file delivered to the network under the booking number (empty: none).
    QByteArray consegnato() const { return testutil::readFile(ascolto.uscita + "/200123.PFR"); }
    static QString codErrore(const QString& file)
    {
        return platform::IniFile(file).readString(QStringLiteral("ProvaFreni"), QStringLiteral("CodErrore"));
    }
};

TEST_F(FineConErrore, TheFinalSummaryStaysAndF2AndF4DeliverTheError)
{
    ASSERT_TRUE(testutil::haveProgram("openssl"));
    const struct {
        const char* nome;
        bool uk;
    } edizioni[] = {{"serbia", false}, {"uk", true}};
    for (const auto& e : edizioni) {
        SCOPED_TRACE(e.nome);
        for (const QString& f : QDir(ascolto.uscita).entryList(QDir::Files))
            QFile::remove(ascolto.uscita + "/" + f);
        QDir(cartella + "/ARCHIVIO").removeRecursively();
        ascolto.nuova();
        operatore.consensi.clear();
        programma.EFFTOTSERVIZIO = 0;
        provaConErrore(e.uk);

        EXPECT_EQ(operatore.consensi, QStringList{"Veicolo uscito dai rulli|Ripetere la prova?"});
        ASSERT_EQ(prova->codiceErrore, kErrore);
        // The final summary of the results so far, the step summary gone; the form is not
        // asked to close, the motors are stopped and the board's line is let go.
        EXPECT_TRUE(prova->PROVATERMINATA);
        EXPECT_TRUE(prova->riepilogoFinale.compilato);
        EXPECT_TRUE(operatore.visibile(TVISTAPROVARULLI::Pannello::RIEPILOGOFINALE));
        EXPECT_FALSE(operatore.visibile(TVISTAPROVARULLI::Pannello::RIEPILOGO));
        EXPECT_EQ(operatore.chiusure, 0);
        EXPECT_EQ(ultimaUscita(), 0);
        EXPECT_FALSE(scheda->FCommPortDriver->isOpen());
        EXPECT_TRUE(consegnato().isEmpty());
        // The efficiency totals are this test's, from its results.
        EXPECT_GT(programma.EFFTOTSERVIZIO, 0);

        // F2: archived and delivered, signed, with the error; the booking consumed.
        operatore.premi(2);
        const QByteArray f2 = consegnato();
        ASSERT_FALSE(f2.isEmpty());
        EXPECT_EQ(codErrore(ascolto.uscita + "/200123.PFR"), kErrore);
        EXPECT_EQ(firmatest::verificaConOpenssl(f2), QString());
        EXPECT_EQ(codErrore(cartella + "/ARCHIVIO/AB123CD.PFR"), kErrore);
        EXPECT_FALSE(QFile::exists(ingresso + "/200123.AC2"));
        EXPECT_EQ(operatore.chiusure, 0);

        // F4: delivered again with the error, then the form closes.
        QFile::remove(ascolto.uscita + "/200123.PFR");
        operatore.premi(4);
        const QByteArray f4 = consegnato();
        ASSERT_FALSE(f4.isEmpty());
        EXPECT_EQ(codErrore(ascolto.uscita + "/200123.PFR"), kErrore);
        EXPECT_EQ(firmatest::verificaConOpenssl(f4), QString());
        EXPECT_EQ(operatore.chiusure, 1);
        EXPECT_FALSE(prova->PROVAPFRATTIVA);
        veicolo.reset();
    }
}
