// Acquisition of a plate step on new plate boards against the simulated boards: the
// samples handed to the plate library (times 5, 10, ..., 5(n-1), 5(n-1)), a truck plant
// handing over the count only, and a plate that never delivers as an acquisition error.
#include "provapiastrefixture.h"

#include "instruments/connectpiastre.h"

#include <QFile>

#include <algorithm>

namespace {

class AcquisizionePiastre : public PiastreSulBanco {
protected:
    std::vector<CellInfo_PstrFreniKvr> consegnati;
    int numeroConsegnato = -1;

    void SetUp() override
    {
        PiastreSulBanco::SetUp();
        auto& s = line.scenario();
        for (int k = 1; k <= 4; ++k)
            benchsim::ruotaSuPiastra(s, {k, 400.0 + 10 * k, 1000 + 10 * k, 6000, 300, 2000, 600});
        connetti();
        for (int k = 1; k <= 4; ++k)
            ASSERT_TRUE(cypress.ImpostazioneTriggerPesoVuvived("2", static_cast<quint8>(k)));
    }
    std::unique_ptr<TPROVAPIASTRE> prova()
    {
        auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
        EXPECT_TRUE(costruisciPianoPiastre(p->piano, programma).valido);
        p->PROVAPFRATTIVA = true;
        p->ingresso.numeroCampioni = [this](int n) { numeroConsegnato = n; };
        p->ingresso.campione = [this](int i, const CellInfo_PstrFreniKvr& c) {
            EXPECT_EQ(i, static_cast<int>(consegnati.size()));
            consegnati.push_back(c);
        };
        return p;
    }
};

} // namespace

TEST_F(AcquisizionePiastre, SamplesGoToTheLibraryWithTheirTimes)
{
    auto p = prova();
    ASSERT_TRUE(p->acquisizione());
    const int n = cypress.numElementiGrafico;
    ASSERT_GT(n, 100);
    EXPECT_EQ(numeroConsegnato, n);
    ASSERT_EQ(static_cast<int>(consegnati.size()), n);
    for (int j = 1; j < n; ++j)
        EXPECT_EQ(consegnati[static_cast<std::size_t>(j - 1)].t, static_cast<uint32_t>(5 * j)) << j;
    EXPECT_EQ(consegnati.back().t, static_cast<uint32_t>(5 * (n - 1)));
    int piccoFreno = 0;
    for (const auto& c : consegnati)
        piccoFreno = std::max(piccoFreno, c.a[0]);
    EXPECT_NEAR(piccoFreno, 300 * 9.81, 150);
    EXPECT_TRUE(vista.mostrato("FRENATA RILEVATA|ELABORAZIONE DATI IN CORSO|ATTENDERE"));
}

TEST_F(AcquisizionePiastre, ATruckPlantHandsOverTheCountOnly)
{
    // A truck plant tests axle by axle: the front axle's run waits for all eight blocks.
    programma.TIPOIMPIANTO = "AUTOCARRO";
    programma.MONOASSE = true;
    programma.ASSEANTERIORE = true;
    auto p = prova();
    ASSERT_TRUE(p->acquisizione());
    EXPECT_EQ(numeroConsegnato, cypress.numElementiGrafico);
    EXPECT_TRUE(consegnati.empty());
}

TEST_F(AcquisizionePiastre, APlateThatNeverDeliversIsAnAcquisitionError)
{
    // Plate 3's weight channel never reaches its trigger: its block stays empty.
    line.scenario().set(benchsim::quantity::canalePiastra(5), 0.0);
    auto p = prova();
    EXPECT_FALSE(p->acquisizione());
    EXPECT_TRUE(consegnati.empty());
    EXPECT_EQ(numeroConsegnato, -1);
    EXPECT_FALSE(vista.mostrato("FRENATA RILEVATA|ELABORAZIONE DATI IN CORSO|ATTENDERE"));
    // Nothing of the failure here: the client's reason stays its own, the screen shows no
    // error and the log holds none (the step's end traces the acquisition error).
    ASSERT_FALSE(cypress.messaggioErrore.isEmpty());
    EXPECT_FALSE(vista.testi.join("\n").contains("Errore Lettura")) << vista.testi.join("\n").toStdString();
    EXPECT_FALSE(QString::fromLatin1(testutil::readFile(home + "/error.log")).contains(cypress.messaggioErrore));
}

TEST_F(AcquisizionePiastre, TheGraficoMarkerShowsTheRawCurvesAndWaitsForTheOperator)
{
    TConnectPIASTRE piastre;
    programma.ConnectPiatsre = &piastre;
    servizi.CARTELLALAVORO = home;
    testutil::writeFile(home + "/grafico.txt", "");
    auto p = prova();
    ASSERT_TRUE(p->acquisizione());
    EXPECT_TRUE(vista.messaggi.contains("Attesa")) << vista.messaggi.join("\n").toStdString();
    EXPECT_GE(vista.grafici, 1);
    ASSERT_GE(p->DATIGRAFICIASSE.size(), 1u);
    // Block 1 holds the raw counts of the first 400 samples: one newton per count.
    const TGRAFICOPIASTRE& g = p->DATIGRAFICIASSE[0];
    EXPECT_NEAR(*std::max_element(g.valori[2].begin() + 1, g.valori[2].begin() + 401), 410 * 9.81, 20);
    EXPECT_EQ(g.tempo[399], 1995);
    // Without the marker nothing waits.
    QFile::remove(home + "/grafico.txt");
    vista.messaggi.clear();
    consegnati.clear();
    auto q = prova();
    ASSERT_TRUE(q->acquisizione());
    EXPECT_FALSE(vista.messaggi.contains("Attesa"));
}

TEST_F(AcquisizionePiastre, ChannelsAndBlocksAwaitedByTheTestMode)
{
    struct Caso {
        const char* nome;
        int piastre, ruote;
        const char* impianto;
        bool monoasse, anteriore, latoPerLato, ruotaPerRuota;
        int provaPerAsse, provaTot;
        int maxCanali;
        std::array<bool, 4> lati;   // channels of front left, front right, rear left, rear right
    };
    const Caso casi[] = {
        {"four wheels: as the entry set it", 4, 4, "AUTO", false, false, false, false, 1, 1, 8, {true, true, true, true}},
        {"three-wheeler on two plates", 2, 3, "MOTO", false, false, false, false, 1, 1, 2, {true, true, true, true}},
        {"six plates, single axle, later run", 6, 3, "MOTO", true, false, false, false, 1, 2, 6, {true, true, true, true}},
        {"truck plant, front axle", 4, 4, "AUTOCARRO", true, true, false, false, 1, 1, 8, {true, true, true, true}},
        {"truck plant, rear axle", 4, 4, "AUTOCARRO", true, false, false, false, 1, 1, 4, {true, true, true, true}},
        {"side by side, first run", 4, 4, "AUTO", false, false, true, false, 1, 1, 4, {true, false, true, false}},
        {"side by side, second run", 4, 4, "AUTO", false, false, true, false, 2, 2, 4, {false, true, false, true}},
        {"side by side, motorcycle plant", 4, 4, "MOTO", false, false, true, false, 2, 2, 4, {true, false, true, false}},
        {"wheel by wheel, front", 4, 4, "AUTO", false, true, false, true, 1, 1, 4, {true, false, true, false}},
        {"wheel by wheel, rear", 4, 4, "AUTO", false, false, false, true, 1, 1, 2, {false, false, true, false}},
    };
    for (const Caso& c : casi) {
        programma.NUMPIASTRETOT = c.piastre;
        programma.VEICOLOINESAME.NRUOTE = c.ruote;
        programma.TIPOIMPIANTO = c.impianto;
        programma.MONOASSE = c.monoasse;
        programma.ASSEANTERIORE = c.anteriore;
        programma.LATOPERLATO = c.latoPerLato;
        programma.RUOTAPERUOTA = c.ruotaPerRuota;
        for (int ch = 1; ch <= 8; ++ch)
            cypress.canali[ch] = true;
        cypress.maxCanali = 8;
        TPROVAPIASTRE p(programma, servizi, vista);
        p.piano.PROVAPERASSE = c.provaPerAsse;
        p.piano.PROVATOTINCORSO = c.provaTot;
        p.impostaCanaliPasso();
        EXPECT_EQ(cypress.maxCanali, c.maxCanali) << c.nome;
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(cypress.canali[static_cast<int>(2 * k + 1)], c.lati[k]) << c.nome << " " << k;
            EXPECT_EQ(cypress.canali[static_cast<int>(2 * k + 2)], c.lati[k]) << c.nome << " " << k;
        }
    }
}

// The peak analysis of a motorcycle with a lever and a pedal tested axle by axle: on its
// third plan entry (the second axle's service run, after the first axle's parking run) the
// run is of the whole-vehicle kind, whose front wheel is held to the lever's limit and rear
// wheel to the pedal's. The front wheel braked with the lever well below its limit counts.
TEST_F(ProvaPiastre, ALeverAndPedalRunOfTheWholeVehicleKindHasBothLimits)
{
    TConnectPIASTRE piastre;
    piastre.logFolder = home;
    programma.ConnectPiatsre = &piastre;
    programma.MONOASSE = true;
    programma.ASSEANTERIORE = true;
    programma.STAZIONAMENTO = true;
    programma.SOGLIAFORZALEVA = 400;
    programma.SOGLIAFORZAPEDALE = 500;
    programma.SOGLIAFORZASTAZ = 500;
    VEICOLO& v = programma.VEICOLOINESAME;
    v.CATEGORIA = "MOTO";
    v.NRUOTE = 2;
    v.FRENOSERVIZIO = "LEVA1_PEDALE1";
    v.IMPIANTOFRENOMOTO = "II";
    v.FRENOSTAZ = "1";
    v.AZIONAMENTOFRENOSTAZ = "MANO";
    auto p = provaConPiano(programma, servizi, vista);
    ASSERT_EQ(p->piano.numeroPassi, 3);
    ASSERT_FALSE(p->piano.prova(3, 1).STAZIONAMENTO);
    p->piano.PROVAINCORSO = p->piano.PROVATOTINCORSO = 3;
    p->piano.NUMASSEINCORSO = 2;
    // The wheel on the front left plate from sample 10, braking to 1000 N at sample 150
    // with the lever at 100 N.
    for (int f = 1; f <= 400; ++f) {
        CellInfo_PstrFreniKvr& c = piastre.DATAFRENATA[static_cast<std::size_t>(f)];
        c = CellInfo_PstrFreniKvr{};
        c.t = static_cast<uint32_t>(5 * f);
        if (f >= 10)
            c.p[0] = 4000;
        c.a[0] = f >= 100 && f <= 200 ? 1000 * (50 - std::abs(f - 150)) / 50 : 0;
        c.pdl1 = 100;
    }
    piastre.NUMLETTURAFRENATA = 400;
    p->analisi();
    EXPECT_EQ(p->RISULTATIVEICOLO[3].FRENOSX, 1000);
    EXPECT_FALSE(p->RISULTATIVEICOLO[3].STAZIONAMENTO);
}
