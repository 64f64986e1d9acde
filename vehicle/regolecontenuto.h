#pragma once
// Small helpers shared by the content rules of the formal check (booking files and
// result files): reading an entry of a loaded exchange file, whether it is usable, the
// "name=value" cause of a related entry, lists of allowed texts and times in seconds.

#include "vehicle/filemisura.h"

#include <QString>

#include <initializer_list>

namespace regole {

// Whether v is one of the texts (exact comparison).
bool tra(const QString& v, std::initializer_list<const char*> valori);
// The value of an entry; empty when the section or the entry is absent.
QString valore(const TFILEMISURA& f, const QString& sezione, const QString& entry);
// The entry as LEGGI_ENTRY finds it (an absent entry has an empty name and ERRATO set).
TENTRY entry(const TFILEMISURA& f, const QString& sezione, const QString& entry);
// Found and not marked wrong.
bool usabile(const TFILEMISURA& f, const QString& sezione, const QString& entry);
// "name=value" of the entry as found; "=" when it is absent.
QString causa(const TFILEMISURA& f, const QString& sezione, const QString& entry);
// The folder `nome` under `base` whatever the case of its name (base/nome when none).
QString cartella(const QString& base, const QString& nome);
// A time "hhmmss" in whole seconds of the day; 0 for an invalid or absent time.
qint64 secondi(const QString& ora);

} // namespace regole
