// The archive browser over a large archive: each archived test is an acceptance file and
// a result file in ARCHIVIO. Prints the time of filling the list (reading every file and
// building the rows) and of one keystroke in the plate filter, best of a few runs.
#include "app/formarchivioveicoli.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Creates or overwrites one file. A failed open is skipped silently, so that test would simply be
// absent from the archive.
void scrivi(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed; a platform
    // set by the caller is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // atoi gives 0 for text that is no number, and max raises it to 1.
    const int prove = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;

    QTemporaryDir home;
    const QString arch = home.path() + "/ARCHIVIO";
    QDir().mkpath(arch);
    for (int i = 0; i < prove; ++i) {
        // The number makes each plate, and so each pair of file names, unique: i = 42 gives
        // AB100042X.
        const QByteArray targa = "AB" + QByteArray::number(100000 + i) + "X";
        const QByteArray tipo = i % 5 == 0 ? "PESANTE" : "LEGGERO";
        // The test on 7 wins over the one on 5: i = 35 is PESANTE with L3e, i = 10 PESANTE with
        // N3.
        const QByteArray categoria = i % 7 == 0 ? "L3e" : i % 5 == 0 ? "N3" : "M1";
        scrivi(arch + "/" + targa + ".AC2",
               "[Prenotazione]\r\nCognomeDenominazione=Rossi\r\nNome=Mario\r\n[DatiLibrettoVeicolo]\r\nTarga=" + targa
                   + "\r\nTelaio=ZFA" + targa + "\r\nTipoVeicolo=" + tipo + "\r\nCategoriaInternazionale="
                   + categoria + "\r\nFabbrica=FIAT\r\nTipo=PANDA\r\nKm=12000\r\n");
        // Both parts keep two digits, days 10 to 27 and months 10 to 12: i = 20 gives 12122024.
        const QByteArray data = QByteArray::number(10 + i % 18) + QByteArray::number(10 + i % 3) + "2024";
        scrivi(arch + "/" + targa + ".PFR", "[ProvaFreni]\r\nTarga=" + targa + "\r\nDataMisura=" + data + "\r\n");
    }

    TPROGRAMMA programma;
    programma.EXE_DIR = home.path();
    TCONTESTOFORM contesto;
    contesto.programma = &programma;
    TFORMARCHIVIOVEICOLI form(contesto);

    // -1 marks a figure not measured yet, so the first round's time is taken as it is.
    qint64 lettura = -1, riempimento = -1, tasto = -1;
    for (int giro = 0; giro < 3; ++giro) {
        // Done before the timer starts: the previous round's filter is gone and the setText below
        // is a real change.
        form.ricercaText->clear();
        QElapsedTimer t;
        t.start();
        const QList<RIGAARCHIVIO> righe = ELENCO_ARCHIVIO(arch, 0, "LEGGERO");
        const qint64 l = t.nsecsElapsed();
        lettura = lettura < 0 ? l : std::min(lettura, l);
        t.restart();
        form.Aggiorna_Veicoli();
        const qint64 r = t.nsecsElapsed();
        riempimento = riempimento < 0 ? r : std::min(riempimento, r);
        t.restart();
        // X occurs in every plate, AB1000 only in the first hundred of the default archive; the
        // minimum mixes both cases.
        form.ricercaText->setText(giro % 2 ? "AB1000" : "X");   // one keystroke's filter
        const qint64 k = t.nsecsElapsed();
        tasto = tasto < 0 ? k : std::min(tasto, k);
    }
    // Read with the last round's X still in the filter.
    std::printf("archive rows: %d\n", form.TABACC->rowCount());
    std::printf("read the archive files alone: %.1f ms\n", lettura / 1e6);
    std::printf("fill the list (files and grid): %.1f ms\n", riempimento / 1e6);
    std::printf("one filter keystroke: %.2f ms\n", tasto / 1e6);
    return 0;
}
