// Times one resize of a fresh Serbian roller test form to 1920 x 1080, over several forms,
// and prints the median and the slowest.

#include "rollertest/formprovarulliserbia.h"
#include "provacomune/serviziprova.h"

#include "stato/programma.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int forme = std::clamp(argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20, 1, 1000);
    TPROGRAMMA programma;
    TSERVIZIPROVA servizi;
    std::vector<double> tempi;
    for (int i = 0; i < forme; ++i) {
        TFORMPROVARULLISERBIA form(programma, servizi);
        QElapsedTimer t;
        t.start();
        form.resize(1920, 1080);
        form.FormCanResize(1920, 1080);
        tempi.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(tempi.begin(), tempi.end());
    std::printf("resize of the Serbian roller form 800x600 -> 1920x1080, %d forms: median %.2f ms, slowest %.2f ms\n",
                forme, tempi[tempi.size() / 2], tempi.back());
    return 0;
}
