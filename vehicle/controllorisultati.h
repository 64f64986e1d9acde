#pragma once
// Content checks of the result files of the inspection line (PFR, FON, GAS, OPA, DEC,
// VEL, FAR, GOM, OBD, FOT): the formal check hands each entry line of a result file
// here, as it hands booking files to CONTROLLO_ACC and CONTROLLO_AC2.

#include "vehicle/verificafile.h"

// The content check of one entry of a result file of kind `tipo`; kinds without content
// rules (IMM, PES, SOS, DER) add nothing.
void CONTROLLO_FILE_RISULTATO(CONTESTO_VERIFICA& contesto, const QString& tipo, const QString& sezione,
                              const QString& entry, const QString& valore, const QString& riga,
                              ERRORI_FORMALI& errori);
