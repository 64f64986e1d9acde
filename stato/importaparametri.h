#pragma once
// The board client's parameters of a plant type, from the parameter store.

#include <QString>

class ParameterStore;
struct TPROGRAMMA;

struct EsitoParametri {
    bool ok = true;
    QString errore;   // what failed, for the operator; empty when ok
    explicit operator bool() const { return ok; }
};

// Loads the controller-board client's (programma.cypress) parameters of a plant type
// ("RULLI", "RULLIAUTOCARRO", "PIASTRE") and programma.flagInvertiFreni. Every entry is
// read and converted before anything is set: when the store cannot be read (table
// missing, a row that does not decrypt, a database error) or a stored value is not a
// number of the expected form, the result says why and the client keeps every value it
// had. A store failure is written once to the program log (TARVISK.LOG).
EsitoParametri importaParametri(TPROGRAMMA& programma, const ParameterStore& store, const QString& tipoImpianto);
