#pragma once
// What a test form needs of the main window beyond the program state: the configuration
// row, translation, the parameter store, the bench parameters, the calibration copy, the
// configuration applied again, and the plate photo from a camera answer. The main window
// provides them; a test may keep the neutral defaults below (no translation, every
// parameter at its default, nothing to import, nothing stored).

#include "provacomune/fotocamera.h"

#include <QString>

class QWidget;
class IREFERTOPROVA;
class TDBTable;
struct TDATIREFERTO;

// The configuration columns the tests and the service tools read.
struct TCONFIGPROVA {
    int SLITTAMENTO = 15;
    bool PROVASOSATTIVA = false;
    bool PROVADERATTIVA = false;
    int NUMPORTA = 1;
    int TIPOPEDOMETRO = 0;
    int NUMPORTAPED = 0;
    QString PORTAPRESSSX;
    int PAESE = 0;
    int LINGUA = 1040;
    QString TIPOPFR;            // the configured model code
    bool ABILITAWEBCAM = false;
    bool CHIUDIFINEPROVA = false;
    bool AVANZAMENTOMANUALE = false;   // a regular step waits for F3 too
    QString VERFIRMWARE;        // written: the motor board's version text
    QString PORTA;              // the plate-board line, "COM<n>"
    double RAPPORTOVOLTMM = 0;  // drift ratios SX and DX, mm per mV
    double RAPPORTOVOLTMM2 = 0;
};

// Fills the record from the configuration row (the table's current row), every column of
// it; a column the table does not have leaves its field as it was.
void leggiConfigurazioneProva(const TDBTable& riga, TCONFIGPROVA& configurazione);

class TSERVIZIPROVA {
public:
    virtual ~TSERVIZIPROVA() = default;

    TCONFIGPROVA CONFIGURAZIONE;
    // The work folder of the exchange files and marker files; the program folder when empty.
    QString CARTELLALAVORO;

    virtual QString TRADUCI(const QString& testo) { return testo; }
    virtual QString readEntryValue(const QString&, const QString&, const QString& valoreDefault)
    {
        return valoreDefault;
    }
    // Loads the bench parameters of a plant type ("RULLI", "RULLIAUTOCARRO") into the board
    // client. False when the parameter store could not be read (the client keeps the values
    // it had), with the reason in `errore`.
    virtual bool importaParametri(const QString&, QString* /*errore*/ = nullptr) { return true; }
    virtual bool sincronizzaTaratura_Matrice_Tabella() { return true; }
    // Sets a parameter-store entry (edits the row or appends it).
    virtual void writeEntryValue(const QString&, const QString&, const QString&) {}
    // Applies the configuration again (the board client's channel addresses among it).
    virtual void APPLICA_CONFIGURAZIONE() {}
    // Stores CONFIGURAZIONE.VERFIRMWARE in the configuration row.
    virtual void salvaVersioneFirmware(const QString& versione) { CONFIGURAZIONE.VERFIRMWARE = versione; }
    // Translates the captions of a window.
    virtual void Imposta_lingua_programma(QWidget*) {}
    // The plate photo of a camera answer (Base64 under the keys "1", "2", ... of
    // [FotoTarga]) written into NOMEFOTO; true when NOMEFOTO exists afterwards.
    virtual bool CREA_FOTO_DAFILE(const QString& NOMEFILE, const QString& NOMEFOTO)
    {
        return scriviFotoDaRisposta(NOMEFILE, NOMEFOTO);
    }

    // ---- the end of the test ----
    // The report of the test (PDF and print); without one no report is made.
    IREFERTOPROVA* REFERTO = nullptr;
    // What the result files read from the configuration (model, approval numbers, serial
    // number, expiry, link mode) and from the limits row of the vehicle's category.
    virtual void datiReferto(TDATIREFERTO&) {}
    // The current signing key of an approval number and link ("RETE" or "DIR"); False when
    // there is none (then nothing is signed).
    virtual bool GET_IDCHIAVE(const QString&, const QString&, QString&, QString&) { return false; }
};
