#pragma once
// The configuration record of a test's or a service tool's services as the program loads
// it: the columns given are stored in the configuration row (as the configuration form and
// the vehicle entry store them), and the record is read back from that row by the
// program's own reader. Every other field takes what the row holds (a new installation's
// row: empty, LINGUA 1040, SLITTAMENTO 18), so a test gives every column it relies on.

#include "programmadb.h"

#include "provacomune/serviziprova.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// On the configuration row of `dm` (open).
inline TCONFIGPROVA configurazioneDallaRiga(TDM& dm, const QList<QPair<QString, QVariant>>& colonne)
{
    scriviConfigurazione(dm, colonne);
    TCONFIGPROVA configurazione;
    leggiConfigurazioneProva(dm.CONFIGURAZIONE, configurazione);
    return configurazione;
}

// On the row of a new database of its own.
inline TCONFIGPROVA configurazioneDallaRiga(const QList<QPair<QString, QVariant>>& colonne)
{
    ProgrammaDb db(QStringLiteral("rigaconfigurazione"));
    return configurazioneDallaRiga(db.dm, colonne);
}
