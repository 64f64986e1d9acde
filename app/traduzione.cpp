// The main form's translation services over the language tables of the data module.

#include "app/forminiziale.h"
#include "store/dm.h"
#include "store/multilanguage.h"

namespace {
int linguaConfigurata()
{
    if (!DM || !DM->CONFIGURAZIONE.active())
        return 0;
    return DM->CONFIGURAZIONE.fieldByName("LINGUA").asInteger();
}
} // namespace

QString TFORMINIZIALE::CODICE_LINGUA(int lingua)
{
    return lingue::codice(lingua, false);
}

int TFORMINIZIALE::LINGUA_TO_CODICE(const QString& lingua)
{
    return lingue::lcid(lingua);
}

QString TFORMINIZIALE::TRADUCI(const QString& text)
{
    if (LINGUAPREC.isEmpty())
        LINGUAPREC = QStringLiteral("ITA");
    return NewTRADUCI(text, LINGUAPREC, linguaConfigurata());
}

QString TFORMINIZIALE::NewTRADUCI(const QString& testo, const QString& linguaPrec, int lingua)
{
    const QString s = linguaPrec.isEmpty() ? QStringLiteral("ITA") : linguaPrec;
    QString t = CODICE_LINGUA(lingua);
    if (t.isEmpty())
        t = QStringLiteral("ENG");
    // Without the data module's tables (before the start-up) texts stay as written.
    if (!DM || DM->databaseFolder().isEmpty())
        return testo;
    TDBTable& mt = DM->MESSAGETEXT;
    if (!mt.active() && !mt.open())
        return testo;
    return lingue::traduciTesto(mt, s, t, testo, false);
}

QString TFORMINIZIALE::TRADUCI_LINGUA(const QString& linguaDa, const QString& linguaA, const QString& testo)
{
    if (LINGUAPREC.isEmpty())
        LINGUAPREC = QStringLiteral("ITA");
    return NewTRADUCI(testo, linguaDa, LINGUA_TO_CODICE(linguaA));
}

bool TFORMINIZIALE::CHANGE_LANGUAGE(QWidget* sender, const QString& lang)
{
    // The target is always the configured language; `lang` is accepted for the callers.
    Q_UNUSED(lang);
    if (!DM || DM->databaseFolder().isEmpty())
        return false;
    // Pending events run between rows, also while the main form translates itself inside its
    // own start-up (its first activation waits for the start-up's end, primaAttivazione).
    lingue::traduciForm(sender, DM->LANGUAGE, [this](const QString& s) { return TRADUCI(s); }, false, true);
    return true;
}

void TFORMINIZIALE::Imposta_lingua_programma(QWidget* form)
{
    QString codice;
    switch (linguaConfigurata()) {
    case 1036: codice = "FRA"; break;
    case 1040: codice = "ITA"; break;
    case 2070: codice = "POR"; break;
    case 2074: codice = "SRP"; break;
    default: codice = "ENG"; break;
    }
    CHANGE_LANGUAGE(form, codice);
}

void TFORMINIZIALE::impostaLingua(int lingua)
{
    if (TRADUTTORE)
        TRADUTTORE->setLingua(lingua);
}
