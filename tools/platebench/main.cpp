// Figures of the plate side:
//  - each wait of the plate test, on the real clock, through the program's serial code on
//    pseudo-terminals served by the bench simulator in a process of its own, so the CPU
//    share is the client's alone: the acquisition polling controller boards that answer
//    "no data", the wait for the vehicle on an empty plate bench, and the two waits for
//    the plates to empty (controller boards, plate boards) with the vehicle still on them;
//    each with its requests per second, without and with the debug traces;
//  - for comparison, the same requests at the same pace by a bare loop of system calls on
//    the same lines: what sleeping until each reply and each pause of the pace costs on
//    this machine, whoever waits;
//  - read-loop cycles per second over a pseudo-terminal with four plate boards;
//  - time of the processing of 12 channels x 798 samples, of the peak analysis on 800
//    rows and of the truck analysis on 10 x 790 rows.
//   platebench [seconds of each CPU measurement (default 3)] [only this wait: 1..4, or 5 the bare loops]
// The simulator is the one built beside this tool; BENCHSIM names another.
#include "instruments/analisipiastre.h"
#include "instruments/connectpiastre.h"
#include "instruments/connectscheda.h"
#include "instruments/piastrecodec.h"
#include "instruments/schedacodec.h"

#include "platform/serialport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#ifndef TARVISK_BENCHSIM
#define TARVISK_BENCHSIM "benchsim"
#endif

namespace {

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Runs `wait` (which must end on its own, here by a stop set from a timer) and prints the
// share of a core this process used and the requests per second `port` carried.
int g_sola = 0;     // only this wait (1..4), for a profiler; 0 every one
int g_attesa = 0;   // the wait being measured

// Runs `wait` for `ms`, when `stop` (called from a timer) ends it, and prints the share of
// a core this process used and the requests per second `port` carried.
void misuraAttesa(const QString& what, const platform::SerialPort& port, int ms, const std::function<void()>& stop,
                  const std::function<void()>& wait)
{
    ++g_attesa;
    if (g_sola > 0 && (g_attesa - 1) % 4 + 1 != g_sola)
        return;
    QTimer::singleShot(ms, stop);
    QElapsedTimer wall;
    const quint64 r0 = port.writes();
    const double cpu0 = cpuSeconds();
    wall.start();
    wait();
    const double cpu = cpuSeconds() - cpu0;
    const double elapsed = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    const double richieste = static_cast<double>(port.writes() - r0);
    std::printf("%-58s wall %5.2f s, cpu %.3f s, %5.2f %% of a core, %4.0f requests/s, %4.0f us a request\n",
                qPrintable(what), elapsed, cpu, 100.0 * cpu / elapsed, richieste / elapsed,
                richieste > 0 ? cpu / richieste * 1e6 : 0.0);
    std::fflush(stdout);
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

// The simulator in a process of its own on pseudo-terminals: controller board 1 on COM4
// (a car's 500 kg on each weight cell of inputs 1 and 2, nothing on inputs 3 to 6) and four
// plate boards on COM9 (a car's front axle on plates 1 and 2, plates 3 and 4 empty).
class Simulatore {
public:
    explicit Simulatore(const QString& cartella)
    {
        const QString scenario = cartella + QStringLiteral("/banco.txt");
        QFile f(scenario);
        if (f.open(QIODevice::WriteOnly))
            f.write("pesoSX 0:500\npesoDX 0:500\npesoPiastra1 0:4000\npesoPiastra2 0:4000\n");
        f.close();
        QString programma = qEnvironmentVariable("BENCHSIM");
        if (programma.isEmpty())
            programma = QStringLiteral(TARVISK_BENCHSIM);
        m_processo.start(programma, {QStringLiteral("--boards"), QStringLiteral("COM4=1"), QStringLiteral("--plates"),
                                     QStringLiteral("COM9"), QStringLiteral("--scenario"), scenario});
        QElapsedTimer t;
        t.start();
        while (m_porte.isEmpty() && t.elapsed() < 10000 && m_processo.state() != QProcess::NotRunning) {
            m_processo.waitForReadyRead(200);
            m_uscita += m_processo.readAllStandardOutput();
            for (const QByteArray& riga : m_uscita.split('\n'))
                if (riga.startsWith("TARVISK_PORTS="))
                    m_porte = QString::fromLocal8Bit(riga.mid(14)).trimmed();
        }
    }
    ~Simulatore()
    {
        m_processo.terminate();
        if (!m_processo.waitForFinished(5000))
            m_processo.kill();
        m_processo.waitForFinished(2000);
    }
    Simulatore(const Simulatore&) = delete;
    Simulatore& operator=(const Simulatore&) = delete;

    QString porte() const { return m_porte; }
    QString errore() { return QString::fromLocal8Bit(m_processo.readAllStandardError()); }

private:
    QProcess m_processo;
    QByteArray m_uscita;
    QString m_porte;
};

// The simulated roller board's weight cells: four 1000 kg cells, 1.49 mV/V at 5 V,
// amplifier 432, 4096 counts for 5000 mV.
void celleRulli(TconnectScheda& c)
{
    c.NUMEROBIT = 4096;
    c.tensioneCellaPeso = c.tensioneCellaFreno = 5;
    c.sensCellaPeso = c.sensCellaFreno = 1.49;
    c.portataCellaPeso = c.portataCellaFreno = 1000;
    c.numeroCellePeso = c.numeroCelleFreno = 4;
    c.guadagnoADC_PESO = c.guadagnoADC_FRENO = 432;
    c.fattoreCorrezzionePESO = c.fattoreCorrezzioneFRENO = 1;
    for (int ch = 1; ch <= 40; ++ch)
        c.corrCH[ch] = 1;
}

void attesePiastre(int secondi, bool tracce, const QString& cartella)
{
    const char* modo = tracce ? "with traces" : "no traces";
    const int ms = secondi * 1000;
    {
        TconnectScheda c;
        c.logFolder = cartella;
        c.logFlag = tracce;
        celleRulli(c);
        c.settaCom(115200, QStringLiteral("\\\\.\\COM4"));
        c.connettiSeriale();
        if (!c.FCommPortDriver->isOpen()) {
            std::printf("controller-board line not open\n");
            return;
        }
        // Channels 1..4 on inputs 3..6 of board 1, whose weight triggers the empty inputs
        // never reach: every M poll answers "no data".
        for (int ch = 1; ch <= 40; ++ch) {
            c.canaliHARDWARE[ch] = ch <= 4 ? ch + 2 : -1;
            c.canaliINDIRIZZO[ch] = 1;
            c.canali[ch] = ch <= 4;
        }
        for (int in = 3; in <= 6; ++in)
            c.impostaTrigger(QStringLiteral("1"), QString::number(in), QStringLiteral("1000"));
        c.maxCanali = 4;
        const QString m = QStringLiteral(" (%1)").arg(QLatin1String(modo));
        misuraAttesa(QStringLiteral("acquisition on \"no data\", 4 channels") + m, *c.FCommPortDriver, ms,
                     [&c] { c.stopFlag = true; }, [&] { c.acquisisciDatiPiastre(QStringLiteral("1")); });

        // Plates 1 and 2 in use, on inputs 1 and 2, with 500 kg each.
        c.stopFlag = false;
        c.canaliHARDWARE[1] = 1;
        c.canaliHARDWARE[3] = 2;
        c.PiastreInFunzione = {1, 2};
        misuraAttesa(QStringLiteral("plates to empty, controller board") + m, *c.FCommPortDriver, ms,
                     [&c] { c.stopFlag = true; }, [&] { c.veicoloScesoPiastre(QStringLiteral("1"), 2, 2); });
    }
    {
        TConnectPIASTRE c;
        c.logFolder = cartella;
        c.FLAGLOG = tracce;
        if (!c.OPENCOM(QStringLiteral("COM9"))) {
            std::printf("plate-board line not open\n");
            return;
        }
        const QString m = QStringLiteral(" (%1)").arg(QLatin1String(modo));
        misuraAttesa(QStringLiteral("vehicle on an empty bench, plate boards") + m, *c.com, ms,
                     [&c] { c.STOPLETTURA = true; }, [&] { c.SALITA_VUVIVED(QStringLiteral("AUTO")); });

        c.STOPLETTURA = false;
        c.LETTURAASSE = {1, 2};
        misuraAttesa(QStringLiteral("plates to empty, plate boards") + m, *c.com, ms, [&c] { c.STOPLETTURA = true; },
                     [&] { c.ATTESA_DISCESA_PIASTRE(200, 3000); });
    }
}

// The same requests at the same pace by a bare loop of system calls on the line `com`:
// each round sends the requests one after the other, each awaited until its last byte
// (`fine`) or 31 ms of silence, and the next round begins one period after this one began.
void lineaNuda(const char* what, const QString& com, const QList<QByteArray>& giro, int periodoMs, char fine, int secondi)
{
    const QByteArray percorso = QFile::encodeName(platform::PortMap::devicePath(com));
    const int fd = ::open(percorso.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        std::printf("%s: the line cannot be opened\n", what);
        return;
    }
    termios t{};
    if (::tcgetattr(fd, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
    }
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = cpuSeconds();
    quint64 richieste = 0;
    char buf[256];
    while (wall.elapsed() < secondi * 1000) {
        const qint64 inizio = wall.elapsed();
        for (const QByteArray& r : giro) {
            if (::write(fd, r.constData(), static_cast<size_t>(r.size())) == r.size())
                ++richieste;
            for (;;) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 31) <= 0)
                    break;
                const ssize_t n = ::read(fd, buf, sizeof buf);
                if (n > 0 && buf[n - 1] == fine)
                    break;
            }
        }
        const qint64 resto = inizio + periodoMs - wall.elapsed();
        if (resto > 0)
            ::poll(nullptr, 0, static_cast<int>(resto));
    }
    const double cpu = cpuSeconds() - cpu0;
    const double elapsed = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    ::close(fd);
    std::printf("%-58s wall %5.2f s, cpu %.3f s, %5.2f %% of a core, %4.0f requests/s, %4.0f us a request\n", what,
                elapsed, cpu, 100.0 * cpu / elapsed, static_cast<double>(richieste) / elapsed,
                richieste > 0 ? cpu / static_cast<double>(richieste) * 1e6 : 0.0);
    std::fflush(stdout);
}

void lineeNude(int secondi)
{
    QList<QByteArray> m;
    for (int in = 3; in <= 6; ++in)
        m << schedacodec::buildFrame(1, 'M', {QStringLiteral("#%1").arg(in)});
    lineaNuda("bare loop: M to 4 inputs, a pass every 10 ms", QStringLiteral("COM4"), m, 10, '\x03', secondi);
    lineaNuda("bare loop: P to plates 3 and 4, a round every 5 ms", QStringLiteral("COM9"),
              {piastrecodec::creaDomanda(3, "P"), piastrecodec::creaDomanda(4, "P")}, 5, '\x03', secondi);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int secondi = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    g_sola = argc > 2 ? std::atoi(argv[2]) : 0;
    QTemporaryDir tmp;
    qputenv("TARVISK_HOME", tmp.path().toLocal8Bit());

    {
        Simulatore sim(tmp.path());
        if (sim.porte().isEmpty()) {
            std::printf("the bench simulator did not start: %s\n", qPrintable(sim.errore()));
            return 1;
        }
        qputenv("TARVISK_PORTS", sim.porte().toLocal8Bit());
        attesePiastre(secondi, false, tmp.path());
        attesePiastre(secondi, true, tmp.path());
        if (g_sola == 0 || g_sola == 5)
            lineeNude(secondi);
        if (g_sola > 0)
            return 0;

        // The read loop with four boards.
        TConnectPIASTRE c;
        c.logFolder = tmp.path();
        if (c.OPENCOM(QStringLiteral("COM9"))) {
            c.LETTURAASSE = {1, 2, 3, 4};
            c.MAXLETTURE = 1500;
            QElapsedTimer t;
            t.start();
            c.AVVIO_LETTURA_FRENATA();
            const double s = static_cast<double>(t.nsecsElapsed()) / 1e9;
            std::printf("read loop over a pseudo-terminal, four boards: %d cycles in %.2f s, %.0f cycles/s\n",
                        c.LETTUREPROVA, s, c.LETTUREPROVA / s);
        }
    }

    // Processing of 12 channels x 798 samples.
    {
        TconnectScheda c;
        c.logFlag = false;
        c.logFolder = tmp.path();
        c.numeroCampioni = 799;
        celleRulli(c);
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
