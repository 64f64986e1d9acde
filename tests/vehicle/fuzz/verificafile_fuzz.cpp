// Runs the whole formal check on random files against the test rule data (built once from
// tests/data/verifica into a temporary work folder). The first byte picks the kind of the
// file (AC2, ACC of protocol 100, PES, PFR), the second the vehicle class; the rest is
// the file. Every run must end with a bounded number of well-formed finding lines.
// Seeds: corpus/verificafile/ (the car booking, a weighing file, a broken header, the
// car's brake-test file).
#include "vehicle/verificafile.h"

#include "../dativerifica.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QString g_cartella;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    static platform::ManualClock orologio(QDateTime(QDate(2026, 3, 31), QTime(10, 0, 0)));
    static platform::ScopedClock scoped(orologio);
    static QTemporaryDir dir;
    g_cartella = dir.path();
    const QString dati = QStringLiteral(TARVISK_TEST_DATA "/verifica");
    if (!dativerifica::costruisci(g_cartella, dati))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static const char* const kTipi[] = {"AC2", "ACC", "PES", "PFR"};
    static const char* const kClassi[] = {"LEGGERO", "PESANTE", "MOTOVEICOLO"};
    const QString path = g_cartella + QStringLiteral("/P0000001.") + QLatin1String(kTipi[data[0] % 4]);
    if (!dativerifica::scriviFile(path, QByteArray(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2))))
        std::abort();

    VEICOLO v;
    v.TIPOVEICOLO = QLatin1String(kClassi[data[1] % 3]);
    v.CATEGORIAINT = QStringLiteral("M1");
    v.NOMEFILE = QStringLiteral("P0000001");
    v.NUMASSI = data[1] % 5;
    v.NUMALIM = 1;
    v.FRENOSTAZ = QStringLiteral("2");
    CONTESTO_VERIFICA c;
    c.CARTELLALAVORO = g_cartella;
    QString errori;
    bool visuale = false;
    const bool ok = VERIFICA_FILE(c, v, path, visuale, errori);
    if (ok != errori.isEmpty())
        std::abort();
    const QStringList righe = errori.split(QStringLiteral("\r\n"));
    // At most the capped findings and the closing line; the split leaves one empty tail.
    if (righe.size() > ERRORI_FORMALI::kMassimoPerFile + 2 || !righe.back().isEmpty())
        std::abort();
    return 0;
}
