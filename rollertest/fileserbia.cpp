#include "rollertest/fileserbia.h"

QString TSCRITTOREREFERTISERBIA::marcaPfr200() const
{
    return QStringLiteral("Brenvik s.r.l.");
}

QString TSCRITTOREREFERTISERBIA::tipoPfr200() const
{
    // The print name of the country's row, an empty one too; the model code only when the
    // country has no row of it.
    return dati.MODELLOSTAMPAPAESE.value_or(dati.TIPOPFR);
}
