#pragma once
// Ambient conditions of an official test (temperature, humidity, pressure, wind) and the
// weather files they come from.
//
// Weather files are INI texts; their name decides how they are read:
//   METEO.MET / METEO.INI  [DatiAmbientali], else [ValoriAmbientali]: TempAmbiente,
//                          UmiditaRelativa, PressAtmosferica, VelocitaVento; when neither
//                          section is there: IN/Temp, IN/Hum, IN/Pressure,
//                          WIND/AverageSpeed. A station also writes, in
//                          [ValoriAmbientali], DataMisura "ddmmyyyy", InizioMisura and
//                          FineMisura "hhmmss".
//   AMBIENTE.DAT           [AMBIENTE]: Temperatura, Umidita, Pressione, Vento.
// A value that begins with "#" was entered by hand; the "#" is not part of the value.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

struct TDATIAMBIENTALI {
    QString TEMPERATURA;
    qint32 TEMPERATURA_VALORE = 0;
    bool TEMPERATURA_MANUALE = false;
    bool TEMPERATURA_ATTIVA = false;
    QTime TEMPERATURA_MISURA;
    QString UMIDITA;
    bool UMIDITA_MANUALE = false;
    bool UMIDITA_ATTIVA = false;
    QTime UMIDITA_MISURA;
    qint32 UMIDITA_VALORE = 0;
    QString PRESSIONE;
    bool PRESSIONE_MANUALE = false;
    bool PRESSIONE_ATTIVA = false;
    QTime PRESSIONE_MISURA;
    double PRESSIONE_VALORE = 0;
    QString VENTO;
    bool VENTO_MANUALE = false;
    bool VENTO_ATTIVA = false;
    QTime VENTO_MISURA;
    double VENTO_VALORE = 0;
    QDate DATAMISURA;
    QTime INIZIOMISURA;
    QTime FINEMISURA;
};

// Reads a weather file into the four texts and normalises them: the first "," becomes
// ".", a leading "#" is removed and sets the _MANUALE flag, the temperature becomes a
// whole number (halves away from zero). True when the file exists; a missing file or one
// of another name leaves the texts as they were (still normalised).
bool leggiDatiAmbientali(const QString& fileMeteo, TDATIAMBIENTALI& dati);

// Writes [DatiAmbientali] with the four texts as they are ("#" included). False only
// when the file could not be written.
bool scriviDatiAmbientali(const QString& fileMeteo, const TDATIAMBIENTALI& dati);

// Whether a weather station's file is recent enough for an official test at `adesso`:
// measured today, and FineMisura within 4 whole minutes of the time of day with every
// value from the station, or within 59 whole minutes with every value entered by hand.
// A mixture is never valid; a file that is missing or cannot be read is never valid.
// `motivo` receives the line for the weather log when the answer is false.
bool datiAmbientaliValidi(const QString& fileMeteo, const QDateTime& adesso, QString* motivo = nullptr);
