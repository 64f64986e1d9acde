#pragma once
// Content checks of the booking and acceptance files (kinds PRE and ACC of protocol 100,
// PR2 and AC2 of protocol 200): what the rule tables of the formal check cannot say.
// Dates that must match today or each other, vehicle data that must agree with the
// vehicle's type, category and fuel, entries required or forbidden by other entries.
//
// The formal check calls them once for each entry line, in file order. Each rule that
// fires adds one finding; a finding of type 9 also marks the entry as wrong in the file
// under check, so a later rule that needs that entry usable skips it.

#include "vehicle/verificafile.h"

// Kinds PRE and ACC; reads the file under check and the booking's .ACC.
void CONTROLLO_ACC(CONTESTO_VERIFICA& contesto, const QString& tipo, const QString& sezione, const QString& entry,
                   const QString& valore, const QString& riga, ERRORI_FORMALI& errori);
// Kinds PR2 and AC2 (nothing for any other kind); reads the file under check and the
// booking's .AC2.
void CONTROLLO_AC2(CONTESTO_VERIFICA& contesto, const QString& tipo, const QString& sezione, const QString& entry,
                   const QString& valore, const QString& riga, ERRORI_FORMALI& errori);
