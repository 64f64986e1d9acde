#include "provacomune/numerobit.h"

#include "instruments/connectscheda.h"

#include <QStringList>

int numeroBitScheda(const QString& versione, const QString& modello, int attuale, bool rev5)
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
    if (rev34 || (rev5 && rev345))
        return 16384;
    return attuale;
}

void impostaRisoluzione(TconnectScheda& s, const QString& versione, const QString& modello,
                        const std::function<void(int)>& salva, bool rev5)
{
    // One rule for the boards of the models with 65536 steps (K2369, K2358, K3369, K3358)
    // in every form and run that reads a board's version: one that stored 16384 for such a
    // board would leave every later value of that bench that goes through the converter's
    // steps off by a factor of four, and each would overwrite what the other stored. A
    // "TRU rev5" board of another model: 16384 where the calibration form reads it, the
    // resolution its parameters gave it in the other forms and runs.
    if (versione == QLatin1String("ERRORE"))
        return;
    s.NUMEROBIT = numeroBitScheda(versione, modello, s.NUMEROBIT, rev5);
    const QString inizio = versione.left(8);
    const bool decisa = inizio == QLatin1String("TRU rev3") || inizio == QLatin1String("TRU rev4")
                        || (inizio == QLatin1String("TRU rev5") && (rev5 || s.NUMEROBIT == 65536));
    if (salva && decisa)
        salva(s.NUMEROBIT);
}

QString sezioneNumeroBit(bool autocarro)
{
    return autocarro ? QStringLiteral("CaratteristicheCelleRulliAutocarro") : QStringLiteral("CaratteristicheCelleRulli");
}
