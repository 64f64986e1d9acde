#include "provacomune/numerobit.h"

#include <QStringList>

int numeroBitScheda(const QString& versione, const QString& modello, int attuale)
{
    const QString inizio = versione.left(8);
    const bool rev34 = inizio == QLatin1String("TRU rev3") || inizio == QLatin1String("TRU rev4");
    const bool rev345 = rev34 || inizio == QLatin1String("TRU rev5");
    static const QStringList modelli16 = {QStringLiteral("K2369"), QStringLiteral("K2358"), QStringLiteral("K3369"),
                                          QStringLiteral("K3358")};
    bool sedici = false;
    for (const QString& m : modelli16)
        sedici = sedici || modello.contains(m);
    if (rev345 && sedici)
        return 65536;
    if (rev34)
        return 16384;
    return attuale;
}
