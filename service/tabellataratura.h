#pragma once
// The calibration table as the calibration tools use it: the ten points of one channel
// (row CH), read and written whole.

#include "service/taratura.h"

class TDBTable;

class TTABELLATARATURA {
public:
    explicit TTABELLATARATURA(TDBTable& tabella) : m_tabella(tabella) {}

    // The points of channel `ch`; false when the table has no row for it (or cannot be read).
    bool leggi(int ch, TPUNTITARATURA& punti);
    // Writes slots 1..10 of channel `ch` and posts; false when the row is missing or the
    // write failed (other rows untouched).
    bool scrivi(int ch, const TPUNTITARATURA& punti);
    // Every point of channel `ch` cleared.
    bool cancella(int ch);

private:
    bool trova(int ch);
    TDBTable& m_tabella;
};
