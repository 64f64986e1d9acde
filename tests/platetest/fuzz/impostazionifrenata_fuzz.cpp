// The plate-test settings file is edited by hand: any bytes must load without a fault, and
// every value handed on must be a number (no NaN, no infinity).
#include "platetest/impostazionifrenata.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    QFile f(fileImpostazioneFrenata(dir.path()));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    f.close();
    TLETTURAPIASTRE client;
    TImpostazioniFrenataLettura lettura;
    ImpostazioniFrenata_PstrFreniKvr imp{};
    APPLICA_IMPOSTAZIONI(dir.path(), 500, 400, lettura, imp, client);
    for (const float x : {imp.dlmetri, imp.gammaCorrezDSSPost, imp.lunghezzaVuvived, imp.PesoMinimo})
        if (!std::isfinite(x))
            std::abort();
    TipoAnalisiFrenata(dir.path());
    return 0;
}
