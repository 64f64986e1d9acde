#pragma once
// Where the service tools write their trace lines: files of the program folder (ScriviLog),
// "error.log" for the traces; lines marked debug only with the main form's debug option,
// which a tool reads again before every line (it may change while the tool is open). A
// test gives its own sink to collect the lines.

#include "common/helpers.h"
#include "provacomune/traccia.h"
#include "stato/programma.h"

inline TTRACCIA tracciaServizio(const TPROGRAMMA& programma)
{
    TTRACCIA t;
    t.debug = programma.FLAGDEBUG;
    t.scrivi = [&programma](const QString& file, const QString& riga) { ScriviLog(programma.EXE_DIR, file, riga); };
    return t;
}
