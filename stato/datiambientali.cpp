/*
 * Runs datiAmbientaliValidi on the weather file at the program clock's time and, on refusal, logs
 * the reason before returning false.
 */
#include "stato/datiambientali.h"

#include "common/helpers.h"
#include "platform/clock.h"
#include "stato/programma.h"
#include "vehicle/ambiente.h"

bool DATIAMBIENTALI_VALIDI(const TPROGRAMMA& programma, const QString& FILEMETEO)
{
    QString motivo;
    const bool valido = datiAmbientaliValidi(FILEMETEO, platform::clock().now(), &motivo);
    if (!valido)
        ScriviLog(programma.EXE_DIR, "ErroreMeteo.log", motivo);
    return valido;
}
