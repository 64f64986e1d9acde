#pragma once
// Content checks of the result files of the inspection line: the formal check hands each
// entry line of a result file here, as it hands booking files to CONTROLLO_ACC and
// CONTROLLO_AC2. A rule knows what the rule tables cannot say: entries required or
// forbidden by the vehicle, outcomes ("R"/"I") that must follow from the values and the
// limits, ambient conditions, a measurement time that overlaps another test.
//
// Every rule reads the files it needs through the check's state: the file under check,
// the booking's .AC2, and the other result files of the booking, each read once per check.

#include "vehicle/verificafile.h"

// The content check of one entry of a result file of kind `tipo`; kinds without content
// rules (IMM, PES, SOS, DER) add nothing.
void CONTROLLO_FILE_RISULTATO(CONTESTO_VERIFICA& contesto, const QString& tipo, const QString& sezione,
                              const QString& entry, const QString& valore, const QString& riga,
                              ERRORI_FORMALI& errori);

// A measurement time ("InizioMisura" or "FineMisura", "hhmmss") of a test of kind `tipo`
// must not fall inside the interval of another test of the same booking: the result files
// <booking>.<kind> in `cartella` (PFR, GAS, OPA, FAR, FON, GOM, DEC, OBD, in this order),
// whose main section is read as an INI file. The bounds count as inside. True when the
// time is acceptable, also when the file of the kind under check is not in the folder,
// the time is not a valid time or the entry is neither of the two; otherwise False with
// the message naming the first conflicting test. A booking number that is not a safe
// file name is refused with a message of its own.
bool CONTROLLO_TEMPI_MISURA(const QString& tipo, const QString& cartella, const QString& protocollo,
                            const QString& entry, const QString& valore, QString& messaggio);
