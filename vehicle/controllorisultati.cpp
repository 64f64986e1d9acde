#include "vehicle/controllorisultati.h"

void CONTROLLO_FILE_RISULTATO(CONTESTO_VERIFICA& contesto, const QString& tipo, const QString& sezione,
                              const QString& entry, const QString& valore, const QString& riga,
                              ERRORI_FORMALI& errori)
{
    // The per-kind content rules of the result files plug in here.
    Q_UNUSED(contesto);
    Q_UNUSED(tipo);
    Q_UNUSED(sezione);
    Q_UNUSED(entry);
    Q_UNUSED(valore);
    Q_UNUSED(riga);
    Q_UNUSED(errori);
}
