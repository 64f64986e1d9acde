#include "rollertest/fileserbia.h"

QString TSCRITTOREREFERTISERBIA::marcaPfr200() const
{
    return QStringLiteral("Brenvik s.r.l.");
}

QString TSCRITTOREREFERTISERBIA::tipoPfr200() const
{
    return dati.MODELLOSTAMPAPAESE.isEmpty() ? dati.TIPOPFR : dati.MODELLOSTAMPAPAESE;
}
