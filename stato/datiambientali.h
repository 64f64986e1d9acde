#pragma once
// The weather check of the program state.

#include <QString>

struct TPROGRAMMA;

// Whether the weather station's file is recent enough for an official test now (the
// program clock); when not, the reason goes to "ErroreMeteo.log" in the program folder.
bool DATIAMBIENTALI_VALIDI(const TPROGRAMMA& programma, const QString& FILEMETEO);
