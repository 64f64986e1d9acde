// CPU of signing an exchange file, and the CPU the signing's waits cost.
//   firmabench [signatures]   (default 200)
// A 1024-bit key is made at start (the network's size) and given in its XML form, as the
// program reads it from the key file; the file signed is a brake-test file of about 3 KB.
// Then FIRMA_FILE on the real clock signs a file that appears 2.5 s after the call: the
// 1 s waits before the load attempts show as wall time with next to no CPU.
#include "vehicle/firmafile.h"

// The test key maker: a fresh key in XML form.
#include "../../tests/support/firmachiave.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>


#include <cstdio>
#include <ctime>

static double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const QString xml = firmatest::generaChiave(1024).xml;
    QByteArray testo = "[ProvaFreni]\r\n";
    for (int i = 0; testo.size() < 3000; ++i)
        testo += "Chiave" + QByteArray::number(i) + "=" + QByteArray::number(i * 37) + "\r\n";

    const double c0 = cpuSeconds();
    for (int i = 0; i < n; ++i)
        if (firmaRsaSha256(testo, xml).size() != FIRMA_LUNGHEZZA)
            return 1;
    const double perFirma = (cpuSeconds() - c0) / n;
    std::printf("signing %lld bytes (key import + SHA-256 + RSA-1024): %.3f ms CPU per signature (%d runs)\n",
                static_cast<long long>(testo.size()), perFirma * 1000, n);

    QTemporaryDir dir;
    const QString path = dir.path() + "/REFERTO.PFR";
    QTimer::singleShot(2500, [&] {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(testo);
    });
    QElapsedTimer wall;
    wall.start();
    const double c1 = cpuSeconds();
    const bool ok = FIRMA_FILE(path, xml, "12345", "01012020", "3", "OM1234");
    const double cpu = cpuSeconds() - c1;
    const double secondi = wall.nsecsElapsed() / 1e9;
    std::printf("FIRMA_FILE on a file that appears after 2.5 s: %s, wall %.3f s, cpu %.4f s (%.2f %% of a core)\n",
                ok ? "signed" : "FAILED", secondi, cpu, 100.0 * cpu / secondi);
    return ok ? 0 : 1;
}
