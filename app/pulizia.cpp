// Start-up clean-ups, import of a configuration file (config.ini) and the company data.
#include "store/dm.h"
#include "app/formdatiaziendali.h"
#include "app/forminiziale.h"
#include "platform/applicazione.h"
#include "common/helpers.h"
#include "store/parameterstore.h"
#include "platform/dialogs.h"
#include "platform/fileutil.h"
#include "platform/inifile.h"
#include "platform/registry.h"

#include <QDir>
#include <QFile>

namespace {

// Deletes the files of a folder that match the patterns (without regard to case, as the
// files come from Windows programs); a file that cannot be deleted is skipped.
void eliminaFile(const QString& cartella, const QStringList& modelli)
{
    if (cartella.isEmpty())
        return;
    const QDir dir(cartella);
    if (!dir.exists())
        return;
    for (const QString& modello : modelli)
        for (const QFileInfo& fi : dir.entryInfoList({modello}, QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(fi.absoluteFilePath());
}

} // namespace

void TFORMINIZIALE::PULIZIA_FILE_LAVORO()
{
    eliminaFile(DATA_DIR, {"*.MOV", "*.NET", "*.tdbl", "*.tdbv"});
    eliminaFile(EXE_DIR, {"*.FOT", "*.IMM", "*.ACC", "*.AC2"});
}

void TFORMINIZIALE::IMPORTA_CONFIG_INI()
{
    const QString path = platform::findFileNoCase(EXE_DIR.isEmpty() ? QDir::currentPath() : EXE_DIR, "config.ini");
    if (!QFile::exists(path))
        return;
    QString errore;
    platform::IniFile ini;
    if (!ini.load(path)) {
        errore = "config.ini: " + QFile(path).errorString();
    } else {
        // Every key of every section, in file order, into the store.
        for (const QString& sezione : ini.sections()) {
            for (const QString& chiave : ini.keys(sezione))
                if (!store().writeEntryValue(sezione, chiave, ini.readString(sezione, chiave), &errore))
                    break;
            if (!errore.isEmpty())
                break;
        }
    }
    QFile::remove(path);
    if (!errore.isEmpty()) {
        // The error is logged and shown, and ends the import only: the start-up goes on,
        // since stopping it here would leave the program open without its board addresses,
        // model, channel map and language. The parameters not imported keep their stored
        // values.
        ScriviLog(EXE_DIR, "TARVISK.LOG", "Importazione config.ini: " + errore);
        platform::messageBox(errore, {}, QMessageBox::Ok, QMessageBox::Critical, this);
    }
}

void TFORMINIZIALE::ELIMINA_FILE_OBSOLETI()
{
    eliminaFile(EXE_DIR, {"*config*.ini", "*chip*.exe"});
}

void TFORMINIZIALE::CARICA_DATI_AZIENDALI_REGISTRO()
{
    if (!DM || !DM->CONFIGURAZIONE.active())
        return;
    TDBTable& conf = DM->CONFIGURAZIONE;
    using platform::Registry;
    // The machine's data, then the user's: the user's win when both are there.
    for (const auto root : {Registry::Root::LocalMachine, Registry::Root::CurrentUser}) {
        if (!Registry::keyExists(root, kChiaveDatiAziendali) ||
            Registry::readString(root, kChiaveDatiAziendali, "RagioneSociale").isEmpty())
            continue;
        if (conf.eof())
            conf.first();
        bool salvati = conf.edit();
        for (const DatoAziendale& d : kDatiAziendali)
            salvati = salvati
                      && conf.fieldByName(d.colonna).setAsString(
                          Registry::readString(root, kChiaveDatiAziendali, d.valoreRegistro));
        // A row the database refuses is logged and shown in the application's error report,
        // never taken as copied, and ends the copy; the refused edit is dropped so that the
        // row's next save does not carry it. The start-up goes on, as at its other errors.
        if (!salvati || !conf.post()) {
            const QString errore = conf.lastError();
            conf.cancel();
            ScriviLog(EXE_DIR, "TARVISK.LOG", "Dati aziendali non salvati: " + errore);
            platform::Applicazione::rapportoErrore(errore, this);
            return;
        }
    }
}
