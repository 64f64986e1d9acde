#pragma once
// A two-axle car on four plates of new plate boards, simulated inside the process under the
// manual clock, with the plate-board client lent to the test: the car crosses the plates
// once per run of the plan (parking brake on axle 2: a service run and a parking run).

#include "provapiastrefixture.h"

#include "instruments/connectpiastre.h"

#include <QDir>

class ProvaCompletaPiastre : public PiastreSulBanco {
protected:
    TConnectPIASTRE piastre;
    void SetUp() override
    {
        PiastreSulBanco::SetUp();
        programma.ConnectPiatsre = &piastre;
        programma.SOGLIAEFFSERVIZIO = 50;
        programma.SOGLIAFORZAPEDALE = 500;
        stazionamentoSulSecondoAsse(programma);
        programma.SOGLIADISSSERVIZIO = 30;
        programma.VEICOLOINESAME.TIPOVEICOLO = "LEGGERO";
        programma.VEICOLOINESAME.IMPIANTOFRENOSERVIZIO = "IDRAULICO";
        programma.VEICOLOINESAME.FRENOSOCCORSO = "NESSUNO";
        programma.VEICOLOINESAME.AZIONAMENTOFRENOSTAZ = "LEVA";
        servizi.CONFIGURAZIONE.TIPOPFR = "K2240 LD ";
        programma.FLAGDEBUG = true;
        piastre.logFolder = home;
    }
    // The whole test with an operator who advances wherever the row offers it; the car
    // crosses the plates at every run.
    std::unique_ptr<TPROVAPIASTRE> eseguiFinoAlRiepilogo(TSERVIZIPROVA& s)
    {
        auto p = std::make_unique<TPROVAPIASTRE>(programma, s, vista);
        vista.suTesto = [this](const QString& t1, const QString&, const QString&) {
            if (t1 == "ESECUZIONE PROVA")
                passaggio(clk.nowMs());
        };
        eseguiAvanzando(clk, *p, vista);
        return p;
    }
    // An official test whose files go out in protocol `protocollo` under the booking
    // `numero` to the output folder `uscita` (made here), the main window's part for the
    // files in `sf`; no pedal meter (its check skipped by the marker file).
    void ufficiale(ServiziFilePiastre& sf, int protocollo, const QString& numero, const QString& uscita)
    {
        QDir().mkpath(uscita);
        sf.CONFIGURAZIONE = servizi.CONFIGURAZIONE;
        sf.parametri = servizi.parametri;
        programma.PROVAUFFICIALE = true;
        programma.VERSIONE_FIRMWARE = protocollo;
        programma.PROTOCOLLO = numero;
        programma.MCTC_DIR_OUT_PFR = uscita;
        testutil::writeFile(home + "/azk.dat", "");
    }
    // The car's wheels over the four plates from `t0` (scenario time): front axle on plates
    // 1, 2, rear axle on plates 3, 4.
    QList<QByteArray> fotoMostrate(const benchsim::CameraScript& script);
    // The camera of an official test with the camera enabled (identifier "200123"), its
    // folder and the output folder in the program folder, with the fault `guasto`.
    std::unique_ptr<CameraAlBanco> cameraConGuasto(benchsim::CameraScript::Guasto guasto)
    {
        const QString cam = home + "/webcam", out = home + "/out";
        QDir().mkpath(cam);
        QDir().mkpath(out);
        programma.MCTC_DIR_WEBCAM = cam;
        programma.MCTC_DIR_OUT_PFR = out;
        programma.PROTOCOLLO = "200123";
        servizi.CONFIGURAZIONE.ABILITAWEBCAM = true;
        auto banco = std::make_unique<CameraAlBanco>(clk, cam);
        banco->camera.script.guasto = guasto;
        return banco;
    }
    void passaggio(qint64 t0)
    {
        auto& s = line.scenario();
        for (int k = 1; k <= 4; ++k)
            benchsim::ruotaSuPiastra(s, {k, k <= 2 ? 450.0 : 350.0, t0 + 1000, t0 + 8000, k <= 2 ? 300.0 : 200.0, t0 + 3000, 2000});
    }

    // A new test whose car drives over the plates; it runs to the first run's summary
    // (its keys showing "F1 - RIPETI") and Esc ends it there.
    std::unique_ptr<TPROVAPIASTRE> primaCorsa()
    {
        auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
        vista.suTesto = [this](const QString& t1, const QString&, const QString&) {
            if (t1 == "ESECUZIONE PROVA")
                passaggio(clk.nowMs());
        };
        bool fermata = false;
        TPROVAPIASTRE* prova = p.get();
        vista.suPulsanti = [&](const std::array<QString, 4>& d) {
            if (d[0] == "F1 - RIPETI" && !fermata) {
                fermata = true;
                clk.scheduleIn(100, [prova] { prova->ESC(); });
            }
        };
        const quint64 guardia = clk.scheduleIn(600000, [prova] { prova->ESC(); });
        p->esegui();
        clk.cancel(guardia);
        vista.suPulsanti = nullptr;
        EXPECT_TRUE(fermata) << vista.testi.join("\n").toStdString();
        return fermata ? std::move(p) : nullptr;
    }
};
