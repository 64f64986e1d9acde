#pragma once
// Factory parameters of each tester model, written into the parameter store.

#include "stato/importaparametri.h"

#include <QString>

class ParameterStore;
class TDBTable;
struct TPROGRAMMA;

// Writes the default parameters of a model into the store: the cell values of its family
// (only those marked for a reset unless `resetTuttiValori`), and with `resetTuttiValori`
// also the plant's general entries, the plate presence and the board addresses. The plant
// details (suspension tester, firmware, serial number) come from the configuration row
// when one is given. A write the store refuses ends the writing there, with the reason in
// the result.
EsitoParametri carica_valori_default(const TPROGRAMMA& programma, TDBTable* configurazione, ParameterStore& store,
                                     const QString& modellodefault, bool resetTuttiValori);

// True for the serial numbers of the older instruments, whose cells differ.
bool modelloQRV(const QString& numeroSerie);
