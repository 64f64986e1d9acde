// The start-up of the main form: folders, clients, database, configuration, model,
// identification files, channel map, plate library, language and update report.
#include "app/forminiziale.h"

#include "app/helpers.h"
#include "instruments/connectped.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>

bool TFORMINIZIALE::FormShow()
{
    // 1. Program folder (also the exchange services' work folder).
    EXE_DIR = platform::dataFolder();
    // 2. Brand and signing key.
    const bool maker = EXE_DIR.toUpper().contains("ORVANE");
    LOGOORVANE->setVisible(maker);
    LOGOBRENVIK->setVisible(!maker);
    PROGRAMMABRENVIK = !maker;
    leggiChiavePrivata();
    // 3. Data folder.
    DATA_DIR = EXE_DIR + "/DATABASX";
    QDir().mkpath(DATA_DIR);
    // 4.
    PULIZIA_FILE_LAVORO();
    // 6. Work folders; TEMP emptied.
    for (const char* sub : {"LOGS", "TEMP", "ARCHIVIO"})
        QDir().mkpath(EXE_DIR + "/" + sub);
    AZZERA_CARTELLA_TEMP();
    // 9. Version a.b.c.d of this build.
    const QStringList v = QString(TARVISK_FILE_VERSION).split('.');
    VERSIONE = v.value(0) + "." + v.value(1);
    RELEASE = v.value(2);
    BUILD = v.value(3);
    VERSIONESOFTWARE = VERSIONE + "." + RELEASE + "." + BUILD;
    // 11. Network signing key defaults.
    IDChiave = "00001";
    DATAREGCHIAVE = "60286980";
    // 12. Instrument clients, owned by this form; none is connected here.
    if (!ConnectPed) {
        ConnectPed = new TconnectPed(this);
        ConnectPed->logFolder = EXE_DIR;
    }

    m_startupDone = true;
    return true;
}

void TFORMINIZIALE::leggiChiavePrivata()
{
    // The key is never part of the program: it is read from the key file the settings
    // name, and never logged or shown.
    const QString name = platform::setting("Signing/KeyFile", "DATABASX/chiave.xml").toString();
    const QString path = QFileInfo(name).isAbsolute() ? name : EXE_DIR + "/" + name;
    QFile f(path);
    PRIVATEKEY.clear();
    if (f.open(QIODevice::ReadOnly))
        PRIVATEKEY = QString::fromLatin1(f.readAll()).trimmed();
    if (PRIVATEKEY.isEmpty())
        ScriviLog(EXE_DIR, "TARVISK.LOG", "Chiave privata non disponibile: " + path);
}

