// A vehicle without a parking brake on the roller bench, in every edition (base, Serbian,
// UK), a car and a truck: the vehicle entry form confirmed with no parking axle ticked (its
// parking control then reads "NON PRESENTE"), which asks for the parking test of every
// vehicle; the run of the edition's roller test that the confirmation opens, against the
// simulated bench under the manual clock; F2 on its final summary archives and delivers the
// signed brake-test file and saves the report as PDF (the UK edition prints its report with
// F3, here onto a PDF file); F4 leaves. The final summary, the signed file (read back with
// Python's configparser, the signature checked with openssl) and the report (pdftotext)
// agree: no parking brake shown, filed or judged, and a vehicle whose other brakes pass
// passes.
#include "../rollertest/provaukfixture.h"

#include "app/contestoform.h"
#include "app/forminserimento.h"
#include "app/refertoprova.h"
#include "firmachiave.h"
#include "platform/dialogs.h"
#include "programmadb.h"
#include "rollertest/provarulliserbia.h"
#include "vehicle/inserimento.h"

#include "../rollertest/referti_fixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

struct CasoSenzaStazionamento {
    const char* nome;
    int paese;          // the configured edition: 0 base, 2 Serbian, 1 UK
    bool autocarro;     // a truck on a truck bench (else a car on a car bench)
    referto::Edizione edizione;
    // The report is the brake-test report, which prints the parking column as not present
    // (the truck report prints no parking totals instead).
    bool refertoFreni;
};

void PrintTo(const CasoSenzaStazionamento& c, std::ostream* os)
{
    *os << c.nome;
}

const CasoSenzaStazionamento kCasiSenzaStazionamento[] = {
    {"BaseCar", 0, false, referto::Edizione::Base, true},
    {"BaseTruck", 0, true, referto::Edizione::Base, false},
    {"SerbianCar", 2, false, referto::Edizione::Serba, true},
    // The Serbian edition prints its brake-test report for a truck too.
    {"SerbianTruck", 2, true, referto::Edizione::Serba, true},
    {"UKCar", 1, false, referto::Edizione::UK, true},
    {"UKTruck", 1, true, referto::Edizione::UK, false},
};

// The bench's report: the edition's, saved as PDF on F2; the printer stands for a PDF
// printer (each print is saved as `stampato`).
class RefertoSuPdf : public IREFERTOPROVA {
public:
    RefertoSuPdf(referto::Edizione edizione, const referto::TCENTRO& centro, QString stampato)
        : m_referto(edizione, centro), m_stampato(std::move(stampato))
    {
    }
    bool esportaPdf(const TPROVAREFERTO& prova, const QString& pdf) override { return m_referto.esportaPdf(prova, pdf); }
    bool stampa(const TPROVAREFERTO& prova) override { return m_referto.esportaPdf(prova, m_stampato); }

private:
    TREFERTOPROVARULLI m_referto;
    QString m_stampato;
};

class ProvaRulliSenzaStazionamento : public ProvaUK, public ::testing::WithParamInterface<CasoSenzaStazionamento> {
protected:
    std::unique_ptr<ProgrammaDb> db;
    TCONTESTOFORM contesto;
    ServiziConChiave serviziChiave;
    std::unique_ptr<RefertoSuPdf> referto;
    platform::DialogScript dialoghi;
    QString uscita = testutil::freshDir("senzastaz_uscita");
    QString stampato;
    // What the run left at its end, before F2: its final summary.
    TRIEPILOGOFINALE finale;
    bool programmaStazionamento = false;

    void SetUp() override
    {
        ProvaUK::SetUp();
        const CasoSenzaStazionamento& c = GetParam();
        db = std::make_unique<ProgrammaDb>(QStringLiteral("senzastaz_db"));
        db->config({{"PAESE", c.paese}, {"LINGUA", 1040}});
        // The limits of the two categories for the configured country, which the entry
        // form lists, and for the country whose rows the UK edition judges by (0).
        TDBTable& limiti = db->dm.LIMITI;
        ASSERT_TRUE(limiti.active() || limiti.open());
        const auto categoria = [&limiti](int paese, bool pesante) {
            ASSERT_TRUE(limiti.append());
            const char* descrizione = pesante ? "AUTOCARRO" : "AUTOVETTURA";
            const std::pair<const char*, QVariant> riga[] = {
                {"CATEGORIA", pesante ? "N3" : "M1"}, {"DETTAGLIO", descrizione}, {"DESCRIZIONE", descrizione},
                {"PESANTE", pesante}, {"IMMDOPO2012", false}, {"PAESE", paese}, {"SOGLIAEFFSERVIZIO", 50},
                {"SOGLIAEFFFRENOSTAZ", 16}, {"SOGLIADISSSERVIZIO", 30}, {"SOGLIADISSFRENOSTAZ", 30},
                {"SOGLIAFORZAPEDALE", 700}, {"SOGLIAFORZASTAZ", 600}, {"SOGLIAEFFSOCCORSO", 25.0}};
            for (const auto& [colonna, valore] : riga)
                ASSERT_TRUE(limiti.fieldByName(colonna).setValue(valore)) << colonna;
            ASSERT_TRUE(limiti.post()) << limiti.lastError().toStdString();
        };
        for (const int paese : QSet<int>{c.paese, 0})
            for (const bool pesante : {false, true})
                categoria(paese, pesante);

        // The bench: rollers (a truck bench weighs each side on its own input), protocol
        // 200, the signing key and the network's output folder.
        programma.TIPOPFR = 1;
        programma.VERSIONE_FIRMWARE = 200;
        programma.VERSIONESOFTWARE = "1.0.0.1";
        programma.PRIVATEKEY = firmatest::chiave().xml;
        programma.MCTC_DIR_OUT_PFR = uscita;
        programma.MCTC_DIR_IN_PFR = testutil::freshDir("senzastaz_ingresso");
        programma.DIR_METEO = cartella;
        if (c.autocarro) {
            programma.TIPOIMPIANTO = "AUTOCARRO";
            programma.PESE_SEPARATE = true;
            board1.config().gruppoA[1].quantity = benchsim::quantity::pesoSX;
            board1.config().gruppoA[2].quantity = benchsim::quantity::pesoDX;
            // Its sensing rolls, turned by free-rolling wheels, read some 6 % above their
            // rollers, which the test's 95 % takes back (a wheel braked to no slip reads
            // none): the client knows them as 50 mm rolls, the board counts 47 mm ones.
            board1.config().diametroRullini = 47;
        }
        servizi.CONFIGURAZIONE.PAESE = c.paese;
        servizi.CONFIGURAZIONE.LINGUA = 1040;
        servizi.CONFIGURAZIONE.TIPOPEDOMETRO = 0;
        servizi.CONFIGURAZIONE.SLITTAMENTO = 30;
        serviziChiave.CONFIGURAZIONE = servizi.CONFIGURAZIONE;
        serviziChiave.CARTELLALAVORO = cartella;
        referto::TCENTRO centro;
        centro.RAGIONESOCIALE = "OFFICINA VERDI SRL";
        centro.LINGUA = 1040;
        stampato = cartella + "/stampa.pdf";
        referto = std::make_unique<RefertoSuPdf>(c.edizione, centro, stampato);
        serviziChiave.REFERTO = referto.get();

        contesto.programma = &programma;
        contesto.dm = &db->dm;
        contesto.getLista = [autocarro = c.autocarro](const QString&) {
            return autocarro ? QStringLiteral("AUTOCARRO\r\n") : QStringLiteral("AUTOVETTURA\r\n");
        };
        contesto.avviaProva = [this](FORMPROVA form, const PARAMETRIPIASTRE&, QWidget*) { return esegui(form); };
    }

    // The run the confirmation opens: the edition's test of the vehicle on the rollers, to
    // its final summary; then F2 (and the UK's F3, which prints), and F4.
    bool esegui(FORMPROVA form)
    {
        const CasoSenzaStazionamento& c = GetParam();
        programmaStazionamento = programma.STAZIONAMENTO;
        if (form == FORMPROVA::RulliUK)
            prova = std::make_unique<TPROVARULLIUK>(programma, serviziChiave, operatore);
        else if (form == FORMPROVA::RulliSerbia)
            prova = std::make_unique<TPROVARULLISERBIA>(programma, serviziChiave, operatore);
        else if (form == FORMPROVA::RulliBase)
            prova = std::make_unique<TPROVARULLIBASE>(programma, serviziChiave, operatore);
        else
            return false;
        prova->pedalometroClient = nullptr;
        operatore.prova = prova.get();

        // Two axles of 400 kg and 300 kg a wheel arriving after 5 s, braked as the edition
        // brakes: the UK's lock run and gradual braking on tyres that slip from 72 % of their
        // grip, the Serbian ovality hold and braking, the base's one braking.
        benchsim::VeicoloConfig config;
        config.assi = {{400, 400}, {300, 300}};
        if (form == FORMPROVA::RulliUK)
            config.inizioSlittamento = 0.72;
        veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(line, board1, config);
        veicolo->arrivaAlle(clk.nowMs() + 5000);
        if (form == FORMPROVA::RulliUK) {
            veicolo->pedale(1, corseUK(400, false));
            veicolo->pedale(2, corseUK(300, false));
        } else if (form == FORMPROVA::RulliSerbia) {
            veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, tenutaERampa(133, 400));
            veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, tenutaERampa(133, 380));
        } else {
            veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, rampa(kInizioFrenata, 400));
            veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, rampa(kInizioFrenata, 380));
        }
        esceQuandoChiesto();
        prova->esegui();
        operatore.suTesto = {};
        finale = prova->riepilogoFinale;
        if (!prova->PROVATERMINATA)
            return false;
        operatore.premi(2);
        if (c.edizione == referto::Edizione::UK)
            operatore.premi(3);
        operatore.premi(4);
        return prova->PROVATERMINATA;
    }
};

} // namespace

TEST_P(ProvaRulliSenzaStazionamento, SummaryFileAndReportAgreeOnAVehicleWithoutParkingBrake)
{
    ASSERT_TRUE(testutil::haveProgram("pdftotext"));
    ASSERT_TRUE(testutil::haveProgram("openssl"));
    ASSERT_TRUE(testutil::haveProgram("python3"));
    const CasoSenzaStazionamento& c = GetParam();
    const QString targa = c.autocarro ? "EF456GH" : "AB123CD";

    // The vehicle entry: the plate, the registration date, the category, the parking
    // control "NON PRESENTE" (no parking axle ticked); confirmed.
    TFORMINSERIMENTO f(contesto);
    f.show();
    f.EDTARGA->setText(targa);
    f.EDDATAPRIMAIMM->setText("15/03/2015");
    f.EDTOTASSI->setText("2");
    ASSERT_EQ(CODICE_CATEGORIA(f.CBCATEGORIA->text()), c.autocarro ? "N3" : "M1");
    f.CBAZSTAZ->setItemIndex(3);
    emit f.CBAZSTAZ->activated(3);
    ASSERT_EQ(f.CBAZSTAZ->text(), "NON PRESENTE");
    for (const auto* asse : f.ASSE)
        ASSERT_FALSE(asse->isChecked());
    f.OKBTNClick();
    ASSERT_TRUE(dialoghi.texts().isEmpty()) << dialoghi.texts().join("\n").toStdString();
    const VEICOLO& v = programma.VEICOLOINESAME;
    EXPECT_EQ(v.FRENOSTAZ, "");
    EXPECT_EQ(v.AZIONAMENTOFRENOSTAZ, "NON PRESENTE");
    EXPECT_EQ(v.CATEGORIA, c.autocarro ? "AUTOCARRO" : "AUTO");
    EXPECT_TRUE(programmaStazionamento) << "the confirmation asks for the parking test of every vehicle";
    ASSERT_TRUE(prova && prova->PROVATERMINATA) << operatore.testi.join("\n").toStdString();

    // The run: the service steps alone.
    EXPECT_EQ(prova->TOTPROVEDAFARE, 2);
    for (int k = 1; k <= 2; ++k)
        EXPECT_FALSE(prova->RISULTATIVEICOLO[k].STAZIONAMENTO) << k;

    // The final summary: no parking row, total or verdict; the test passes on its service
    // brake.
    ASSERT_TRUE(finale.compilato);
    EXPECT_EQ(finale.autocarro, c.autocarro);
    QString effServizio;
    if (c.autocarro) {
        EXPECT_TRUE(finale.righeStaz.empty());
        EXPECT_FALSE(finale.EFFTOTALESTAZAUTOCARRO.visibile);
        EXPECT_FALSE(finale.EFFTOTALESTAZCOMBAUTOCARRO.visibile);
        EXPECT_EQ(finale.ESITOFINALEAUTOCARRO.testo, "TEST POSITIVO");
        effServizio = finale.EFFTOTALESERVIZIOAUTOCARRO.testo;
    } else {
        EXPECT_FALSE(finale.PANELSTAZ);
        EXPECT_FALSE(finale.LABSTAZ.visibile);
        for (const TCELLA* cella : {&finale.FRENO_SXSTAZ, &finale.EFF_SXSTAZ, &finale.FRENO_DXSTAZ,
                                    &finale.EFF_DXSTAZ, &finale.FRENO_DISSSTAZ})
            EXPECT_TRUE(cella->vuota()) << cella->testo.toStdString();
        EXPECT_FALSE(finale.EFFTOTALESTAZ.visibile);
        EXPECT_FALSE(finale.ESITOEFFSTAZ.visibile);
        EXPECT_FALSE(finale.EFFTOTALESTAZCOMB.visibile);
        EXPECT_EQ(finale.ESITOEFFSERVIZIO.testo, "Regolare");
        EXPECT_EQ(finale.ESITOFINALE.testo, "TEST POSITIVO");
        effServizio = finale.EFFTOTALESERVIZIO.testo;
    }
    EXPECT_TRUE(finale.esito);
    ASSERT_GE(effServizio.toInt(), 50);

    // The signed brake-test file the free test delivered under its plate.
    const QString pfr = uscita + "/" + targa + ".PFR";
    ASSERT_TRUE(QFile::exists(pfr)) << operatore.messaggi.join("\n").toStdString();
    EXPECT_EQ(firmatest::verificaConOpenssl(testutil::readFile(pfr)), QString());
    const QStringList righe = referti::comePython(pfr);
    const auto chiave = [&righe](const QString& nome) {
        for (const QString& r : righe)
            if (r.startsWith(nome + "="))
                return r.mid(nome.size() + 1);
        return QStringLiteral("<assente>");
    };
    EXPECT_EQ(chiave("ProvaFreni/AzionamentoFrenoStazionamento"), "NON PRESENTE");
    EXPECT_EQ(chiave("ProvaFreni/PosAssiStaz"), "");
    EXPECT_EQ(chiave("ProvaFreni/EffFrenoStazionamento"), "");
    EXPECT_EQ(chiave("ProvaFreni/EsitoEffFrenoStazionamento"), "");
    EXPECT_EQ(chiave("ProvaFreni/EffFrenoServizio"), effServizio);
    EXPECT_EQ(chiave("ProvaFreni/EsitoEffFrenoServizio"), "R");
    for (const QString& r : righe) {
        EXPECT_FALSE(r.startsWith("DettagliFrenoStazionamentoAsse_")) << r.toStdString();
        EXPECT_FALSE(r.contains("/Esito") && r.endsWith("=I")) << r.toStdString();
    }

    // The report: saved into the archive by F2, printed by the UK's F3.
    const QString pdf = c.edizione == referto::Edizione::UK ? stampato : cartella + "/ARCHIVIO/" + targa + ".PDF";
    ASSERT_TRUE(QFile::exists(pdf)) << QDir(cartella + "/ARCHIVIO").entryList().join(" ").toStdString();
    const QString testo = testutil::testoPdf(pdf);
    EXPECT_TRUE(testo.contains(targa)) << testo.toStdString();
    EXPECT_TRUE(testo.contains("REGOLARE")) << testo.toStdString();
    EXPECT_FALSE(testo.contains("IRREGOLARE")) << testo.toStdString();
    // The brake-test report prints the parking column "NON PRESENTE" with no limit beside
    // the service one's; the truck report its parking totals and limits "-".
    if (c.refertoFreni)
        EXPECT_TRUE(testo.contains(QRegularExpression("REGOLARE +NON PRESENTE"))) << testo.toStdString();
    else
        EXPECT_TRUE(testo.contains(QRegularExpression("Stazionamento +- +- +- +-"))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(">=50")) << testo.toStdString();
    EXPECT_FALSE(testo.contains(">=16")) << testo.toStdString();
    EXPECT_TRUE(testo.contains(effServizio)) << testo.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Edizioni, ProvaRulliSenzaStazionamento, ::testing::ValuesIn(kCasiSenzaStazionamento),
                         [](const ::testing::TestParamInfo<CasoSenzaStazionamento>& i) { return std::string(i.param.nome); });
