#pragma once
// The camera program beside a simulated roller test: it looks at its folder every 100 ms
// from the moment the test asks for the plate until the passage ends with its lines cleared.

#include "benchsim/fotocamera.h"
#include "platform/clock.h"

#include <QString>

#include <memory>

struct CameraInAscolto {
    explicit CameraInAscolto(platform::ManualClock& c) : clk(c) {}

    // A fresh camera program on `cartella`.
    void nuova(const QString& cartella)
    {
        inAscolto = false;
        camera = std::make_unique<benchsim::Fotocamera>(cartella);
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
