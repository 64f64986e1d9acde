// Programs a 256-row image (288 bytes a row) into the simulated bootloader over a
// pseudo-terminal with the real clock, and prints the wall time, the time the bytes need
// at 57600 baud (10 bits a byte, both directions), the fixed pauses of the procedure and
// the CPU time the process used.
#include "instruments/bootloader.h"
#include "instruments/connectscheda.h"

#include "benchsim/bootloaderdevice.h"
#include "benchsim/serialdevice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

class Silenziosa : public TBootloaderVista {
public:
    void stato(const QString&) override {}
};

double cpuSecondi()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

QByteArray immagine(quint32 silicon, int righe, int size)
{
    QByteArray t = QByteArray::number(silicon, 16).rightJustified(8, '0') + "0000\r\n";
    quint32 x = 12345;
    for (int r = 0; r < righe; ++r) {
        QByteArray b;
        const int riga = 20 + r;
        b.append(char(0));
        b.append(char(riga >> 8));
        b.append(char(riga & 0xFF));
        b.append(char(size >> 8));
        b.append(char(size & 0xFF));
        for (int i = 0; i < size; ++i) {
            x = x * 1103515245u + 12345u;
            b.append(char((x >> 16) & 0xFF));
        }
        quint8 s = 0;
        for (const char c : b)
            s = quint8(s + quint8(c));
        b.append(char(quint8(0 - s)));
        t += ":" + b.toHex() + "\r\n";
    }
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    constexpr int kRighe = 256;
    QTemporaryDir dir;
    benchsim::BootloaderDevice dev;
    dev.arrays = {{0, {0, 511}}};
    benchsim::PtyLine pty(dev);
    if (!pty.isValid()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    qputenv("TARVISK_PORTS", ("COM1=" + pty.devicePath()).toLocal8Bit());
    QFile f(dir.filePath("upd.cyacd"));
    if (!f.open(QIODevice::WriteOnly) || f.write(immagine(dev.siliconId, kRighe, dev.rowSize)) < 0)
        return 1;
    f.close();

    TconnectScheda scheda;
    scheda.logFolder = dir.path();
    scheda.settaCom(115200, "\\\\.\\COM1");
    scheda.connettiSeriale();
    TBootloader boot;
    boot.logFolder = dir.path();
    Silenziosa vista;

    const double cpu0 = cpuSecondi();
    QElapsedTimer t;
    t.start();
    const bool ok = boot.bootloader(scheda, "4", "\\\\.\\COM1", f.fileName(), vista);
    const double wall = double(t.elapsed()) / 1000.0;
    const double cpu = cpuSecondi() - cpu0;

    const qint64 byteTot = dev.bytesReceived() + dev.bytesSent();
    const double linea = double(byteTot) * 10.0 / 57600.0;
    // Pauses the procedure takes whatever the line: start-up, analysis, and per row seven
    // chunks, the last part and the verification.
    const double pause = (500 + 2500 + 1000 + 500 + 500 + 50 + 50) / 1000.0 + kRighe * (7 * 15 + 15 + 25) / 1000.0;
    std::printf("result            %s\n", ok ? "programmed" : "FAILED");
    std::printf("rows              %d x %d bytes\n", kRighe, dev.rowSize);
    std::printf("bytes on the line %lld (host %lld, device %lld)\n", static_cast<long long>(byteTot),
                static_cast<long long>(dev.bytesReceived()), static_cast<long long>(dev.bytesSent()));
    std::printf("line-rate bound   %.2f s at 57600 baud\n", linea);
    std::printf("fixed pauses      %.2f s\n", pause);
    std::printf("bound + pauses    %.2f s\n", linea + pause);
    std::printf("wall time         %.2f s\n", wall);
    std::printf("CPU time          %.2f s (%.1f %% of wall)\n", cpu, 100.0 * cpu / wall);
    return ok ? 0 : 2;
}
