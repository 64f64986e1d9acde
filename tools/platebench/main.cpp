// Figures of the plate side:
//  - CPU share while the plate acquisition waits on controller boards that answer
//    "no data", and while the climb waits on an empty plate bench (real clock, the
//    simulated boards on pseudo-terminals in this same process: the share covers both);
//  - read-loop cycles per second over a pseudo-terminal with four plate boards;
//  - time of the processing of 12 channels x 798 samples, of the peak analysis on 800
//    rows and of the truck analysis on 10 x 790 rows.
//   platebench [seconds of each CPU measurement]   (default 3)
#include "instruments/analisipiastre.h"
#include "instruments/connectpiastre.h"
#include "instruments/connectscheda.h"

#include "benchsim/controllerboard.h"
#include "benchsim/schedepiastre.h"
#include "benchsim/serialdevice.h"
#include "platform/serialport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

template <typename F>
void cpuShare(const char* what, F&& f)
{
    QElapsedTimer wall;
    const double cpu0 = cpuSeconds();
    wall.start();
    f();
    const double cpu = cpuSeconds() - cpu0;
    const double elapsed = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    std::printf("%s: wall %.2f s, cpu %.3f s, %.1f %% of a core\n", what, elapsed, cpu, 100.0 * cpu / elapsed);
}

template <typename F>
double microseconds(int repeat, F&& f)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < repeat; ++i)
        f();
    return static_cast<double>(t.nsecsElapsed()) / 1e3 / repeat;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int secondi = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir tmp;
    qputenv("TARVISK_HOME", tmp.path().toLocal8Bit());

    // Acquisition on controller boards that keep answering "no data".
    {
        benchsim::ControllerBoardLine line;
        benchsim::PtyLine pty{line};
        auto& board = line.addBoard(1);
        board.config().replyDelayMs = 2;
        for (int i = 1; i <= 4; ++i)
            board.setBlock('M', i, benchsim::SampleBlock{});
        qputenv("TARVISK_PORTS", ("COM4=" + pty.devicePath()).toLocal8Bit());
        TconnectScheda c;
        c.logFlag = false;
        c.logFolder = tmp.path();
        c.settaCom(115200, QStringLiteral("\\\\.\\COM4"));
        c.connettiSeriale();
        for (int ch = 1; ch <= 40; ++ch) {
            c.canaliHARDWARE[ch] = ch <= 4 ? ch : -1;
            c.canaliINDIRIZZO[ch] = 1;
            c.canali[ch] = ch <= 4;
        }
        c.maxCanali = 4;
        c.TIMEOUT = 500;
        QTimer::singleShot(secondi * 1000, [&c] { c.stopFlag = true; });
        cpuShare("acquisition waiting on \"no data\" (4 channels)", [&] { c.acquisisciDatiPiastre("1"); });
    }

    // The climb on an empty plate bench, and the read loop with four boards.
    {
        benchsim::PlateBoards boards;
        benchsim::PtyLine pty{boards};
        boards.setReplyDelay(0);
        qputenv("TARVISK_PORTS", ("COM9=" + pty.devicePath()).toLocal8Bit());
        TConnectPIASTRE c;
        c.logFolder = tmp.path();
        c.OPENCOM(QStringLiteral("COM9"));
        QTimer::singleShot(secondi * 1000, [&c] { c.STOPLETTURA = true; });
        cpuShare("climb waiting on an empty bench", [&] { c.SALITA_VUVIVED("AUTO"); });

        c.STOPLETTURA = false;
        c.LETTURAASSE = {1, 2, 3, 4};
        c.MAXLETTURE = 1500;
        QElapsedTimer t;
        t.start();
        c.AVVIO_LETTURA_FRENATA();
        const double s = static_cast<double>(t.nsecsElapsed()) / 1e9;
        std::printf("read loop over a pseudo-terminal, four boards: %d cycles in %.2f s, %.0f cycles/s\n",
                    c.LETTUREPROVA, s, c.LETTUREPROVA / s);
    }

    // Processing of 12 channels x 798 samples.
    {
        TconnectScheda c;
        c.logFlag = false;
        c.logFolder = tmp.path();
        c.numeroCampioni = 799;
        c.NUMEROBIT = 4096;
        c.tensioneCellaPeso = c.tensioneCellaFreno = 5;
        c.sensCellaPeso = c.sensCellaFreno = 2;
        c.portataCellaPeso = c.portataCellaFreno = 1000;
        c.numeroCellePeso = c.numeroCelleFreno = 4;
        c.guadagnoADC_PESO = c.guadagnoADC_FRENO = 432;
        c.fattoreCorrezzionePESO = c.fattoreCorrezzioneFRENO = 1;
        for (int ch = 1; ch <= 40; ++ch)
            c.corrCH[ch] = 1;
        for (int ch = 1; ch <= 12; ++ch) {
            c.delays[ch] = 100 + ch;
            c.fine[ch] = 4090 + ch;
            for (int w = 1; w <= 799; ++w)
                c.datiAcquisiti[ch][w] = (w * ch) % 3000;
        }
        const double us = microseconds(20, [&] { c.elaborazione_dati(); });
        std::printf("processing of 12 channels x 798 samples: %.0f us\n", us);
    }

    // Peak analysis on 800 rows.
    {
        auto curva = std::make_unique<Tdatafrenata>();
        auto prova = std::make_unique<Tdatafrenata>();
        auto lavoro = std::make_unique<Tdatafrenata>();
        for (int f = 1; f <= 800; ++f) {
            auto& r = (*curva)[static_cast<std::size_t>(f)];
            r.t = static_cast<uint32_t>(5 * f);
            for (std::size_t k = 0; k < 4; ++k) {
                r.p[k] = f > 20 ? 4000 : 0;
                r.a[k] = static_cast<int32_t>(3000 * std::exp(-std::pow((f - 300.0 - 20.0 * k) / 40.0, 2)));
            }
        }
        ParametriPicco par;
        par.categoria = QStringLiteral("AUTO");
        par.veicolo.LIMITE1 = 500;
        par.ASSEDOPPIO = true;
        trisultatifrenata r;
        TrisultatiAnalisiFrenata condivisi;
        int fa = 0, fa2 = 0;
        const double us = microseconds(200, [&] {
            *lavoro = *curva;
            RilevaPiccoFrenata(*lavoro, *prova, 800, par, r, condivisi, fa, fa2);
        });
        std::printf("peak analysis on 800 rows: %.0f us (with a copy of the run)\n", us);
    }

    // Truck analysis on 10 plates x 790 rows.
    {
        auto m = std::make_unique<tMultiPiattaforme>();
        for (int i = 1; i <= 10; ++i)
            for (int k = 1; k <= kRighePiattaforma; ++k) {
                auto& row = (*m)[i].DatiFrenata[static_cast<std::size_t>(k)];
                row[5] = 8 * k;
                row[3] = (k % 200 > 20 && k % 200 < 150) ? 40000 : 0;
                row[4] = (k % 200 > 60 && k % 200 < 110) ? 8000 : 0;
            }
        auto R = std::make_unique<TRISULTATIASSETOTALE>();
        const double us = microseconds(50, [&] { ElaborazioneCurvaAutocarro(*m, false, *R, 0, 4); });
        std::printf("truck analysis on 10 x 790 rows: %.0f us\n", us);
    }
    return 0;
}
