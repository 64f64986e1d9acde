#include "provacomune/numerobit.h"

#include <QStringList>

int numeroBitScheda(const QString& modello, const QString& versioneScheda, int attuale)
{
    static const QStringList kAltaRisoluzione = {QStringLiteral("K2369"), QStringLiteral("K2358"),
                                                 QStringLiteral("K3369"), QStringLiteral("K3358")};
    const QString rev = versioneScheda.left(8);
    const bool rev34 = rev == QLatin1String("TRU rev3") || rev == QLatin1String("TRU rev4");
    const bool rev345 = rev34 || rev == QLatin1String("TRU rev5");
    if (rev345 && kAltaRisoluzione.contains(modello.trimmed()))
        return 65536;
    if (rev34)
        return 16384;
    return attuale;
}
