#pragma once
// The live-update check, the update report at start-up and the module information text,
// as plain functions over plain records, so a test drives them with no window. The main
// form gathers the records, shows the wait form and closes when the updater started.

#include "app/moduloupdate.h"
#include "app/serviceupdate.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <stdexcept>

inline constexpr const char* kTipoProg = "TARVISKEST";
inline constexpr const char* kFileNuovaVersione = "NEWVERSIONESOFTWARE.CFG";

// The program as the service knows it: folder, running version, centre identifiers.
struct DatiProgramma {
    QString EXE_DIR;
    QString VERSIONE, RELEASE, BUILD, VERSIONESOFTWARE;
    QString PARTITAIVA, CODICEIMPRESA;
};

// What the check needs of the program.
struct DatiVerifica : DatiProgramma {
    QString FILEINFORMAZIONE;
    bool datiObbligatori = false;       // the company data are complete
    bool datiApparecchiatura = false;   // the tester's serial number is known
};

enum class EsitoVerifica {
    Silenzio,             // the service did not give its download server: nothing shown
    NessunAggiornamento,  // nothing offered (or the offer could not be read)
    DatiMancanti,         // an update is offered but company or tester data are missing
    GiaAggiornato,        // the offered version is not above the running one
    UpdaterAvviato,       // the updater runs: the program must close
};

// An error that ends the check (the updater's refresh failed, an offered version that is
// not a number, the updater's files not written or the updater not started): thrown to the
// check's caller, whose handler logs it (the activation) or shows it (the LIVEUPDATE
// command, through the application's error report).
class ErroreAggiornamento : public std::runtime_error {
public:
    explicit ErroreAggiornamento(const QString& messaggio);
};

// The download server from the service; false (SERVERPATH unchanged) when the service
// does not answer or answers with a code other than "00".
bool getFtpServer(const ImpostazioniServizio& imp, QString& SERVERPATH);

// The check. Messages go through platform::messageBox, texts through `traduci`; an error
// that ends it is thrown as ErroreAggiornamento.
EsitoVerifica VERIFICA_AGGIORNAMENTO(const DatiVerifica& dati, bool SHOW, TMODULOUPDATE& modulo,
                                     const std::function<QString(const QString&)>& traduci);

// Starts the updater named by the settings, found without regard to case in the program
// folder, detached, with its access code, the module name and the running major version.
bool avviaUpdater(const ImpostazioniServizio& imp, const QString& EXE_DIR, const QString& VERSIONE, QString* errore);

// The report of the last update to the service, when the marker file exists; the marker
// is deleted in every case. Nothing is shown.
void RAPPORTO_AGGIORNAMENTO(const DatiProgramma& dati, const ImpostazioniServizio& imp);

// The module information text sent with each check.
struct DatiInformazione {
    QString VERSIONESOFTWARE;
    QString RAGIONESOCIALE, PARTITAIVA, CODICEIMPRESA, INDIRIZZO, CAP, CITTA, PROV, TELEFONO, FAX;
    QString TIPOPFR, NUMSERIE;
    QDate DATASCADENZA;
    int TIPOPEDOMETRO = 0;
    bool NUOVAATTREZZATURA = false;
    QString VERFIRMWARE;
    struct Voce {
        QString section, entry, value;
    };
    QList<Voce> parametri;   // the parameter store, ordered by section
};
QString CREA_FILEINFORMAZIONE(const DatiInformazione& d);
