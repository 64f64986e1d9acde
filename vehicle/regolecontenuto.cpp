/*
 * Reads single entries of a loaded exchange file through the LEGGI_ routines, compares texts,
 * finds folders and converts times, keeping no state between calls.
 */
#include "vehicle/regolecontenuto.h"

#include "vehicle/conversioni.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace regole {

bool tra(const QString& v, std::initializer_list<const char*> valori)
{
    for (const char* x : valori)
        if (v == QLatin1String(x))
            return true;
    return false;
}

QString valore(const TFILEMISURA& f, const QString& sezione, const QString& nome)
{
    QString v;
    LEGGI_VALORE_ENTRY(f, sezione, nome, v);
    return v;
}

TENTRY entry(const TFILEMISURA& f, const QString& sezione, const QString& nome)
{
    TENTRY e;
    LEGGI_ENTRY(f, sezione, nome, e);
    return e;
}

bool usabile(const TFILEMISURA& f, const QString& sezione, const QString& nome)
{
    return !entry(f, sezione, nome).ERRATO;
}

QString causa(const TFILEMISURA& f, const QString& sezione, const QString& nome)
{
    const TENTRY e = entry(f, sezione, nome);
    return e.NOMEENTRY + '=' + e.VALOREENTRY;
}

QString cartella(const QString& base, const QString& nome)
{
    const QDir dir(base);
    // The exact name is tried first and so wins over a sibling that differs in case; the fallback
    // path may name no folder at all.
    if (!QFileInfo(dir.filePath(nome)).isDir())
        for (const QString& e : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (e.compare(nome, Qt::CaseInsensitive) == 0)
                return dir.filePath(e);
    return dir.filePath(nome);
}

qint64 secondi(const QString& ora)
{
    // The time comes as a fraction of a day, so 0.25 gives 21600; rounding keeps an inexact binary
    // fraction from losing a second.
    return std::llround(ORA_DA_STRINGA(ora) * 86400.0);
}

} // namespace regole
