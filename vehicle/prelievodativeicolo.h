#pragma once
// Reader of the network's booking (acceptance) files: ".ACC" (protocol 100) and ".AC2"
// (protocols 200 and 210), named after the booking number, into a VEICOLO with the
// thresholds and limits of its category.

#include "vehicle/veicolo.h"

#include <QString>

// Where the exchange routines write their log lines; the main form passes its folder and
// file name. An empty folder writes no line.
struct TLOGSCAMBIO {
    QString CARTELLA;
    QString NOMEFILE;
};

// Reads the booking file FILE (found whatever the case of its name) into v. When no such
// file exists v is left unchanged; otherwise v receives a whole new record. Writes
// " Inizio prelievo dati veicolo :" + FILE to the exchange log first.
void PRELIEVO_DATI_VEICOLO(const QString& FILE, VEICOLO& v, const TLOGSCAMBIO& log = {});
