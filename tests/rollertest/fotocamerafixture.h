#pragma once
// The camera program beside a simulated roller test: it looks at its folder every 100 ms
// from the moment the test asks for the plate until the passage ends with its lines cleared.

#include "benchsim/fotocamera.h"
#include "platform/clock.h"
#include "stato/programma.h"
#include "testutil.h"

#include <QDir>
#include <QString>

#include <memory>

struct CameraInAscolto {
    explicit CameraInAscolto(platform::ManualClock& c) : clk(c) {}

    // The camera folder and the network's output folder under `base`, made; a camera
    // program on the first.
    void prepara(const QString& base)
    {
        cam = base + "/webcam";
        uscita = base + "/uscita";
        QDir().mkpath(cam);
        QDir().mkpath(uscita);
        nuova();
    }
    // An official two-axle M1 car in protocol 200 whose plate is asked for after its
    // second axle, with the pedal-meter check off ("azk.dat" in the work folder).
    void targaUfficiale(TPROGRAMMA& p, const QString& cartellaLavoro) const
    {
        p.VEICOLOINESAME.NUMASSI = 2;
        p.VEICOLOINESAME.TARGA = QStringLiteral("AB123CD");
        p.VEICOLOINESAME.CATEGORIAINT = QStringLiteral("M1");
        p.PROVAUFFICIALE = true;
        p.VERSIONE_FIRMWARE = 200;
        p.PROTOCOLLO = QStringLiteral("200123");
        p.MCTC_DIR_WEBCAM = cam;
        p.MCTC_DIR_OUT_PFR = uscita;
        testutil::writeFile(cartellaLavoro + "/azk.dat", "");
    }
    // A fresh camera program on the camera folder.
    void nuova()
    {
        inAscolto = false;
        camera = std::make_unique<benchsim::Fotocamera>(cam);
    }
    // The prompt lines of the test; true when the plate was asked for just now.
    bool suTesto(const QString& a, const QString& b)
    {
        if (b == QLatin1String("Acquisizione Targa in corso...") && !inAscolto) {
            inAscolto = true;
            guarda();
            return true;
        }
        if (a.isEmpty() && b.isEmpty())
            inAscolto = false;
        return false;
    }

    platform::ManualClock& clk;
    QString cam, uscita;
    std::unique_ptr<benchsim::Fotocamera> camera;
    bool inAscolto = false;

private:
    void guarda()
    {
        clk.scheduleIn(100, [this] {
            if (!inAscolto || !camera)
                return;
            camera->controlla(clk.nowMs());
            guarda();
        });
    }
};
