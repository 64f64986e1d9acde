/*
 * Checks an acceptance file for inspection items without a value, and looks a value up in a
 * constants section. Both functions read the INI file afresh from disk on each call; the model
 * passed to the first serves for composing the findings.
 */
#include "vehicle/sezionivisive.h"

#include "platform/inifile.h"
#include "vehicle/filemisura.h"

#include <QFileInfo>

bool CONTROLLO_SEZIONI_VISIVE(TFILEMISURA& verifica, const QString& path, QString& errori, bool sempre)
{
    static const char* const kSezioni[] = {
        "Vis_DispositiviFrenatura", "Vis_Sterzo", "Vis_Visibilita", "Vis_ImpiantoElettrico",
        "Vis_AssiRuotePneumaticiSospensioni", "Vis_TelaioElementiFissatiTelaio", "Vis_AltriEquipaggiamenti",
        "Vis_EffettiNocivi", "Vis_IdentificazioneVeicolo",
    };
    static const QStringList kEsenti = {"OraInizioControlli", "OraFineControlli", "DataControlli", "Operatore"};

    errori.clear();
    const QString nome = QFileInfo(path).fileName();
    const qsizetype punto = nome.lastIndexOf('.');
    // At most the last three characters of the extension are kept, so "123.AC2" gives "AC2"; a
    // name without a dot gives an empty kind.
    const QString tipo = punto < 0 ? QString() : nome.mid(punto + 1).right(3);

    const platform::IniFile ini(TROVA_FILE(path));
    const bool esito = !ini.readString(QStringLiteral("EsitoComplessivo"), QStringLiteral("EsitoRevisione")).isEmpty();
    bool risultato = true;
    for (const char* s : kSezioni) {
        const QString sezione = QString::fromLatin1(s);
        // The loop runs over the names present in the section, so an item whose line is absent
        // altogether produces no finding.
        for (const auto& coppia : ini.sectionValues(sezione)) {
            const QString& chiave = coppia.first;
            // a repeated name reads the value of its first line, as every INI reader does
            if (kEsenti.contains(chiave) || !ini.readString(sezione, chiave).isEmpty())
                continue;
            // The result turns false even when no finding is written, so a caller can get false
            // with `errori` empty.
            risultato = false;
            if (esito || sempre)
                errori += COMPONI_ERRORE(verifica, tipo + ';' + sezione, chiave, QString(),
                                         QStringLiteral("Dato obbligatorio mancante;0;"), 1);
        }
    }
    return risultato;
}

bool VALORE_IN_SEZIONE(const QString& file, const QString& sezione, const QString& valore)
{
    const platform::IniFile ini(TROVA_FILE(file));
    const auto valori = ini.sectionValues(sezione);
    // Starting at 1 skips the count: with the values 2, A, B, a search for "2" gives false and one
    // for "B" gives true.
    for (qsizetype i = 1; i < valori.size(); ++i)
        if (valori[i].second == valore)
            return true;
    return false;
}
