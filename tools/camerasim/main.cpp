// camerasim: the plate-camera stand-in on a real folder, for trying the plate test by hand.
//   camerasim <folder> [--guasto nessuno|maiprende|senzarisposta|tardiva|forze|esitox|base64|nonnumerica|
//                                senzaimmagine]
//             [--targa TEXT] [--ritardo MS]
// It looks at the folder every 100 ms until interrupted.
#include "benchsim/fotocamera.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <map>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 2) {
        std::fprintf(stderr, "usage: camerasim <folder> [--guasto NAME] [--targa TEXT] [--ritardo MS]\n");
        return 2;
    }
    using G = benchsim::CameraScript::Guasto;
    // The map's keys are the exact spellings accepted after --guasto; the lookup is
    // case-sensitive.
    const std::map<QString, G> guasti{{"nessuno", G::Nessuno},        {"maiprende", G::MaiPrende},
                                      {"senzarisposta", G::PrendeSenzaRisposta}, {"tardiva", G::RispostaTardiva},
                                      {"forze", G::ForzeErrate},       {"esitox", G::EsitoX},
                                      {"base64", G::Base64Errato},     {"nonnumerica", G::ForzaNonNumerica},
                                      {"senzaimmagine", G::ImmagineMancante}};
    benchsim::Fotocamera camera(a.at(1));
    // Options are read in pairs from the third argument on. A last option without its value is
    // ignored, and an unknown one is skipped together with its value.
    for (int i = 2; i + 1 < a.size(); i += 2) {
        if (a.at(i) == "--guasto") {
            const auto it = guasti.find(a.at(i + 1));
            if (it == guasti.end()) {
                std::fprintf(stderr, "unknown fault mode\n");
                return 2;
            }
            camera.script.guasto = it->second;
            // The late answer brings its own delay of 20 s. The order of options matters: a
            // --ritardo given after --guasto tardiva replaces it, one given before is overwritten.
            if (it->second == G::RispostaTardiva)
                camera.script.ritardoMs = 20000;
        } else if (a.at(i) == "--targa") {
            camera.script.targaRiconosciuta = a.at(i + 1);
        } else if (a.at(i) == "--ritardo") {
            // Text that is not a number gives 0.
            camera.script.ritardoMs = a.at(i + 1).toInt();
        }
    }
    QElapsedTimer t;
    t.start();
    QTimer timer;
    // The lambda holds references to main's locals, which stay alive because exec() returns before
    // they are destroyed.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The camera gets its time as milliseconds since start-up, and the counts are printed just
        // when controlla() returns true.
        if (camera.controlla(t.elapsed()))
            std::fprintf(stdout, "requests %d answers %d\n", camera.richiestePrese(), camera.risposteScritte());
        std::fflush(stdout);
    });
    timer.start(100);
    return app.exec();
}
