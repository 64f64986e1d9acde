#pragma once
// The plate-test settings file ImpostazioneFrenata.cfg of the program folder: read at the
// start of every plate test (never written) into the plate library's settings record and
// the plate-board reading settings, then handed to the plate-board client.
//
// The file's decimal keys are written with a comma ("2,1"); they are read with an explicit
// comma parser, so the process-wide locale is never touched. A missing file, a missing key
// or a value that is not a number of the key's kind gives that key's default.

#include "engine/pstrfrenikvr.h"
#include "instruments/recordpiastre.h"

#include <QString>

#include <cstdint>

// What the plate-board client takes from the settings (its fields of the same names).
struct TLETTURAPIASTRE {
    quint8 dt = 0;               // pause between two polling rounds, ms
    int TIMEOUTLETTURA = 0;      // reply time-out, ms
    int TRIGGERPESO = 0;         // weight above which a plate counts as loaded
    int MAXLETTURE = 0;          // most readings of one braking run
    int FrenoAmmissibile = 0;
    int FrenoPercentuale = 0;
    int TRIGGERFRENO = 0;
    int DEVSTANDARD = 0;
    int TEMPOSTABILITA = 0;
    bool stabilita = false;
};

// The file in a program folder.
QString fileImpostazioneFrenata(const QString& EXE_DIR);

ImpostazioniFrenata_PstrFreniKvr CARICA_PARAMETRI_IMPOSTAZIONI(const QString& EXE_DIR);
TImpostazioniFrenataLettura CARICA_PARAMETRI_IMPOSTAZIONI_LETTURA(const QString& EXE_DIR);
// Non-zero: the plate-board client's peak detection analyses the run; 0: the plate library.
int TipoAnalisiFrenata(const QString& EXE_DIR);

// A decimal number of the settings file: digits with an optional "," and decimals (and an
// optional exponent). False for anything else, "2.5" included.
bool leggiDecimaleVirgola(const QString& testo, double& valore);

// The settings applied at the start of a test, in this order: the reading settings into
// the client, the library settings with the vehicle's pedal and lever limits in place of
// the file's, then the rest of the client's fields. CLIENT is the plate-board client or
// any record with its field names.
template <class CLIENT>
void APPLICA_IMPOSTAZIONI(const QString& EXE_DIR, int SOGLIAFORZAPEDALE, int SOGLIAFORZALEVA,
                          TImpostazioniFrenataLettura& lettura, ImpostazioniFrenata_PstrFreniKvr& impostazioni,
                          CLIENT& client);

// ---- implementation of the template ----
void applicaAlRecord(const TImpostazioniFrenataLettura& lettura, const ImpostazioniFrenata_PstrFreniKvr& imp,
                     TLETTURAPIASTRE& r);

template <class CLIENT>
void APPLICA_IMPOSTAZIONI(const QString& EXE_DIR, int SOGLIAFORZAPEDALE, int SOGLIAFORZALEVA,
                          TImpostazioniFrenataLettura& lettura, ImpostazioniFrenata_PstrFreniKvr& impostazioni,
                          CLIENT& client)
{
    lettura = CARICA_PARAMETRI_IMPOSTAZIONI_LETTURA(EXE_DIR);
    impostazioni = CARICA_PARAMETRI_IMPOSTAZIONI(EXE_DIR);
    impostazioni.maxPedalometroNewton1 = static_cast<float>(SOGLIAFORZAPEDALE);
    impostazioni.maxPedalometroNewton2 = static_cast<float>(SOGLIAFORZALEVA);
    TLETTURAPIASTRE r;
    applicaAlRecord(lettura, impostazioni, r);
    client.TEMPOSTABILITA = r.TEMPOSTABILITA;
    client.DEVSTANDARD = r.DEVSTANDARD;
    client.stabilita = r.stabilita;
    client.TRIGGERFRENO = r.TRIGGERFRENO;
    if constexpr (requires { client.FrenoPercentuale; })
        client.FrenoPercentuale = r.FrenoPercentuale;
    client.dt = r.dt;
    client.TIMEOUTLETTURA = r.TIMEOUTLETTURA;
    client.TRIGGERPESO = r.TRIGGERPESO;
    client.MAXLETTURE = r.MAXLETTURE;
    client.FrenoAmmissibile = r.FrenoAmmissibile;
}
