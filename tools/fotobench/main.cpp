// tarvisk_fotobench [wait seconds (60)] [photo keys (20000)]
// 1. The camera wait with the real clock: a request no camera takes, waited for the whole
//    time-out, with a timer ticking as the user interface would; process CPU time over
//    wall time.
// 2. An answer whose photo fills the given number of keys of 76 base64 characters: the
//    time to read its values and decode its photo, and the growth of the peak memory.
#include "provacomune/fotocamera.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <ctime>

namespace {

double cpuSecondi()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

long piccoKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int secondi = argc > 1 ? std::atoi(argv[1]) : 60;
    const int chiavi = argc > 2 ? std::atoi(argv[2]) : 20000;

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString cam = dir.filePath("cam"), prog = dir.filePath("prog");
    QDir().mkpath(cam);
    QDir().mkpath(prog);

    // 2 first: the photo, before the wait's event loop has grown the heap.
    QByteArray risposta = "[FotoTarga]\r\nForzaFrenanteSingolaSx=3120\r\nForzaFrenanteDx=3050\r\n"
                          "TargaRiconosciuta=AB123CD\r\nGenerazioneFileIMM=N\r\nEsitoRiconoscimento=R\r\n";
    QByteArray foto(chiavi * 57, '\0');
    for (qsizetype i = 0; i < foto.size(); ++i)
        foto[i] = static_cast<char>((i * 7919) & 0xff);
    const QByteArray b64 = foto.toBase64();
    for (int k = 0; k < chiavi; ++k)
        risposta += QByteArray::number(k + 1) + "=" + b64.mid(qsizetype(k) * 76, 76) + "\r\n";
    const long prima = piccoKb();
    QElapsedTimer t;
    t.start();
    const TRISPOSTAFOTO r = leggiRispostaFoto(risposta);
    const qint64 nsLettura = t.nsecsElapsed();
    t.restart();
    const QByteArray decodificata = fotoDaRisposta(risposta);
    const qint64 nsFoto = t.nsecsElapsed();
    const long dopo = piccoKb();
    std::printf("answer of %d photo keys (%lld bytes): values %.1f ms, photo %.1f ms (%lld bytes, %s), "
                "peak memory +%ld kB\n",
                chiavi, static_cast<long long>(risposta.size()), nsLettura / 1e6, nsFoto / 1e6,
                static_cast<long long>(decodificata.size()), decodificata == foto ? "intact" : "DIFFERENT",
                dopo - prima);
    (void)r;

    TPROCEDURAFOTO p;
    p.cartellaCamera = cam;
    p.cartellaProgramma = prog;
    p.protocollo = QStringLiteral("200123");
    p.attesaMs = secondi * 1000;
    TRICHIESTAFOTO q;
    q.forza1 = 3120;
    q.forza2 = 3050;
    q.targa = QStringLiteral("AB123CD");
    QTimer tick;
    tick.start(100);
    QElapsedTimer parete;
    const double cpu0 = cpuSecondi();
    parete.start();
    const TRISULTATOFOTO ris = p.esegui(q);
    const double cpu = cpuSecondi() - cpu0;
    const double s = static_cast<double>(parete.nsecsElapsed()) / 1e9;
    std::printf("camera wait of %d s: outcome %s, wall %.3f s, cpu %.4f s, %.3f %% of a core\n", secondi,
                ris.esito == TESITOFOTO::ErroreTimeout ? "time-out" : "other", s, cpu, 100.0 * cpu / s);
    return 0;
}
