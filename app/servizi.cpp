// Small services of the main form.
#include "app/forminiziale.h"

#include <QDir>
#include <QFile>

void TFORMINIZIALE::AZZERA_CARTELLA_TEMP()
{
    QDir temp(EXE_DIR + "/TEMP");
    for (const QFileInfo& fi : temp.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(fi.absoluteFilePath());
}

void TFORMINIZIALE::REGISTRA_DLL(const QString&) {}
