#pragma once
// The alternate vehicle source of the French edition: its vehicle file ".cg", the
// identification file of each instrument, and the checksum that goes with every value
// written for the source.

#include "vehicle/veicolo.h"

#include <QString>

// Identification of one instrument; TIPOAPPA is "F" brake tester, "S" suspension tester,
// "R" drift tester. Dates are "ddmmyyyy" texts.
struct tidfile {
    QString MARCA;
    QString MODELLO;
    QString NUMSERIE;
    QString VERSIONE;
    QString DATA_MESSA_IN_SERVIZIO;
    QString DATA_ULTIMO_INTERVENTO;
    QString DATA_ULTIMA_VERIFICA;
    QString DATA_PENULTIMA_MANUTENZIONE;
    QString DATA_ULTIMA_MANUTENZIONE;
    QString TIPOAPPA;
};

// Sum of the character codes (UTF-16 units) weighted 1, 2, 3, 4, 5, 1, 2 ... by position,
// as a signed 32-bit integer (wrapping); 0 for an empty text.
qint32 CRC_NORDIVA(const QString& text);

// The identification file name: MARCA + MODELLO + NUMSERIE + "." + TIPOAPPA, blanks removed.
QString NOME_FILE_IDENTIFICAZIONE(const tidfile& dati);

enum class EsitoIdentificazione { Scritto, CartellaAssente, NomeRifiutato, ErroreScrittura };

// Writes the identification file of `dati` into CARTELLA when that folder exists
// (sections [IDENTIFICATION] and [CRC], keys "0300" to "0314"); keys of an existing file
// are replaced, other keys stay. Nothing is written when the folder is missing or the
// file name would not be a plain name (a separator, "..", a control character).
EsitoIdentificazione SCRIVI_IDENTIFICAZIONE(const QString& CARTELLA, const tidfile& DATI);

// Reads the vehicle file ".cg" at FILE (found whatever the case of its name) into v.
// Returns False and leaves v as it was when there is no such file, or when a threshold key
// (0251, 0253, 0254) holds something other than an integer; `errore` then carries that
// value's conversion error (untouched for a missing file).
bool LEGGI_VEICOLO_NORDIVA(const QString& FILE, VEICOLO& v, QString* errore = nullptr);
