// Weather files come from a station or another program: any bytes must read without a
// fault, and the validity check must answer.
#include "vehicle/ambiente.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const char* name : {"METEO.MET", "AMBIENTE.DAT"}) {
        const QString path = dir.path() + "/" + name;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(bytes);
        f.close();
        TDATIAMBIENTALI d;
        leggiDatiAmbientali(path, d);
        QString motivo;
        datiAmbientaliValidi(path, QDateTime(QDate(2026, 12, 13), QTime(10, 30)), &motivo);
    }
    return 0;
}
