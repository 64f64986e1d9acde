#pragma once
// What the calibration tools need of the main window beyond the services of a test: the
// calibration table, the model's default bench parameters and the storing of the drift
// ratios. The main window provides them; the neutral defaults below keep a tool usable
// without a database (nothing stored).

#include "provacomune/serviziprova.h"

class TDBTable;

class TSERVIZITARATURA : public TSERVIZIPROVA {
public:
    // The calibration table; none: points cannot be stored.
    virtual TDBTable* tabellaTaratura() { return nullptr; }
    // The model's default bench parameters back (the channel reset before a calibration).
    virtual void carica_valori_default(const QString& /*modello*/) {}
    // Stores the drift ratios in the configuration row; false when it could not.
    virtual bool salvaRapportiDeriva(double sx, double dx)
    {
        CONFIGURAZIONE.RAPPORTOVOLTMM = sx;
        CONFIGURAZIONE.RAPPORTOVOLTMM2 = dx;
        return true;
    }
};
