// A whole plate test on new plate boards against the simulated boards under the manual
// clock: a two-axle car crosses the four plates once per run of the plan, the operator
// advances, and the final summary follows.
#include "provapiastrefixture.h"

#include "instruments/connectpiastre.h"

#include "benchsim/fotocamera.h"

#include <QDir>
#include <QFile>

class ProvaCompletaPiastre : public PiastreSulBanco {
protected:
    TConnectPIASTRE piastre;
    void SetUp() override
    {
        PiastreSulBanco::SetUp();
        programma.ConnectPiatsre = &piastre;
        programma.SOGLIAEFFSERVIZIO = 50;
        programma.SOGLIAFORZAPEDALE = 500;
        programma.SOGLIADISSSERVIZIO = 30;
        programma.VEICOLOINESAME.TIPOVEICOLO = "LEGGERO";
        programma.VEICOLOINESAME.IMPIANTOFRENOSERVIZIO = "IDRAULICO";
        programma.VEICOLOINESAME.FRENOSOCCORSO = "NESSUNO";
        programma.VEICOLOINESAME.AZIONAMENTOFRENOSTAZ = "LEVA";
        servizi.CONFIGURAZIONE.TIPOPFR = "K2240 LD ";
        programma.FLAGDEBUG = true;
        piastre.logFolder = home;
    }
    // The car's wheels over the four plates from `t0` (scenario time): front axle on plates
    // 1, 2, rear axle on plates 3, 4.
    void passaggio(qint64 t0)
    {
        auto& s = line.scenario();
        for (int k = 1; k <= 4; ++k)
            benchsim::ruotaSuPiastra(s, {k, k <= 2 ? 450.0 : 350.0, t0 + 1000, t0 + 8000, k <= 2 ? 300.0 : 200.0, t0 + 3000, 2000});
    }
};

TEST_F(ProvaCompletaPiastre, TwoAxleCarOverThePlates)
{
    auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    int passaggi = 0;
    vista.suTesto = [&](const QString& t1, const QString&, const QString&) {
        if (t1 == "ESECUZIONE PROVA") {
            ++passaggi;
            passaggio(clk.nowMs());
        }
    };
    // The operator advances wherever the row offers it.
    vista.suPulsanti = [&](const std::array<QString, 4>& d) {
        if (d[2] == "F3 - AVANTI")
            clk.scheduleIn(300, [&] { p->PULSANTE3Click(); });
    };
    const quint64 guardia = clk.scheduleIn(600000, [&] { p->ESC(); });
    p->esegui();
    clk.cancel(guardia);
    EXPECT_TRUE(p->PROVATERMINATA);
    EXPECT_TRUE(p->PROVAPFRATTIVA);
    EXPECT_EQ(passaggi, p->piano.TOTPROVEDAFARE);
    EXPECT_TRUE(vista.finale.compilato);
    EXPECT_EQ(vista.titoli.last(), QStringLiteral("RIEPILOGO FINALE"));
    EXPECT_GT(p->RISULTATIVEICOLO[1].FRENOSX, 2500);
    EXPECT_GT(p->RISULTATIVEICOLO[1].PESODINSX, 4000);
    EXPECT_EQ(vista.chiusure, 0) << "the final summary waits for the keys";
}

TEST_F(ProvaCompletaPiastre, OfficialTestWithThePlatePhotoAndTheCamera)
{
    const QString cam = home + "/webcam", out = home + "/out";
    QDir().mkpath(cam);
    QDir().mkpath(out);
    programma.MCTC_DIR_WEBCAM = cam;
    programma.MCTC_DIR_OUT_PFR = out;
    programma.PROTOCOLLO = "200123";
    servizi.CONFIGURAZIONE.ABILITAWEBCAM = true;
    benchsim::Fotocamera camera(cam);
    std::function<void()> guarda = [&] {
        camera.controlla(clk.nowMs());
        clk.scheduleIn(100, guarda);
    };
    clk.scheduleIn(100, guarda);
    auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    vista.suTesto = [&](const QString& t1, const QString&, const QString&) {
        if (t1 == "ESECUZIONE PROVA")
            passaggio(clk.nowMs());
    };
    vista.suPulsanti = [&](const std::array<QString, 4>& d) {
        if (d[2] == "F3 - AVANTI")
            clk.scheduleIn(300, [&] { p->PULSANTE3Click(); });
    };
    const quint64 guardia = clk.scheduleIn(600000, [&] { p->ESC(); });
    p->esegui();
    clk.cancel(guardia);
    EXPECT_TRUE(p->PROVATERMINATA);
    EXPECT_TRUE(vista.mostrato("Targa acquisita|Targa riconosciuta| ")) << vista.testi.join("\n").toStdString();
    EXPECT_GE(camera.richiestePrese(), 1);
    EXPECT_TRUE(camera.ultimaRichiesta().contains("TargaNominale=AB123CD"));
    EXPECT_TRUE(QFile::exists(out + "/200123.FOT"));
}
