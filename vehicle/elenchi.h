#pragma once
// The lists the operator picks a vehicle from: the pending bookings of the inspection
// network, the formal errors of a booking, and the archive of past tests with its filter.
// Plain rows over the files; the list forms only show them.

#include "vehicle/prelievodativeicolo.h"
#include "vehicle/veicolo.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <functional>

// ---- pending bookings ----

// One booking file. TIPO is the kind code "A" light vehicle, "AC" heavy vehicle,
// "M" motorcycle; PROTOCOLLO the first 8 characters of the file name; FILE the path of the
// file the row was read from, which is the file a confirmation loads: the file whose plate
// and make the row shows. A name rebuilt from PROTOCOLLO would, for a file name longer or
// shorter than 8 characters, name another booking's file (a test on another vehicle) or
// none (a booking that can never be confirmed), and for a motorcycle booking listed from
// the car folder it would take the motorcycle folder's file of the same number instead of
// the one shown.
struct RIGAPRENOTAZIONE {
    QString TIPO;
    QString TARGA;
    QString PROTOCOLLO;
    QString MARCAMODELLO;
    QString FILE;
};

// The booking files (".ACC" for protocol 100, else ".AC2", any case) of the car folder,
// then those of the motorcycle folder whose booking number the car folder has not listed,
// each in name order. A file that cannot be read gives a row as far as it was read.
QList<RIGAPRENOTAZIONE> ELENCO_PRENOTAZIONI(const QString& cartellaAuto, const QString& cartellaMoto, int versione);

// The formal check of a booking file: True when it passes, else the error lines.
using VERIFICAPRENOTAZIONE = std::function<bool(const VEICOLO& veicolo, const QString& path, QString& errori)>;

struct ESITOPRENOTAZIONE {
    bool accettata = false;
    QString messaggio;   // a refusal without formal errors (file missing, unreadable, bad name)
    QString errori;      // formal-error lines
};
// Loads the booking of a row into v (emptied first, so nothing of the previous vehicle
// stays) and, for protocol 200, runs the formal check. A missing or unreadable file, a
// booking number that could not name a file, or a check that is not available refuses the
// booking.
ESITOPRENOTAZIONE CARICA_PRENOTAZIONE(const RIGAPRENOTAZIONE& riga, int versione, const VERIFICAPRENOTAZIONE& verifica,
                                      VEICOLO& v, const TLOGSCAMBIO& log = {});

// ---- formal errors ----

// Columns: file kind, section, entry, value, message, line number, cause, type number.
using RIGAERRORE = std::array<QString, 8>;
// The rows of an error text (lines separated by CR LF, fields by ";"). A line whose first
// field has exactly 3 characters fills the eight columns in order; any other fills the
// columns 1 to 5 with its first five fields. Control characters are dropped; at most nine
// fields of a line are used.
QList<RIGAERRORE> RIGHE_ERRORI(const QString& elenco);

// ---- the archive ----

struct RIGAARCHIVIO {
    QString TIPO;          // kind code
    QString NOME;          // plate, or chassis number for a plate that names no vehicle
    QString MARCAMODELLO;
    QDate DATA;            // date of the test; 30 December 1899 when the result file gives none
    QString FILE;          // the archived acceptance file
};
QString TESTO_DATA_ARCHIVIO(const QDate& data);   // "dd/MM/yyyy"

// The archived acceptance files ("*.AC2", then "*.ACC", any case, each in name order) of
// the archive folder. `leggero` is the light-vehicle word of the current language;
// `paese` 3 reads an ".ACC" entry's date from its ".f" result file. `eventi`, when given,
// runs before each file (the form lets pending events through).
QList<RIGAARCHIVIO> ELENCO_ARCHIVIO(const QString& cartellaArchivio, int paese, const QString& leggero,
                                    const std::function<void()>& eventi = {});

// The archive's filter: text in the name column (any case), from and to dates (invalid:
// no condition).
struct FILTROARCHIVIO {
    QString testo;
    QDate da;
    QDate a;
};
bool RIGA_VISIBILE(const RIGAARCHIVIO& riga, const FILTROARCHIVIO& filtro);

// The report PDF of an archived vehicle: the archive's file <nome>.pdf (any case) when the
// name is a plain file name and the file exists; otherwise an empty text.
QString PDF_REFERTO(const QString& cartellaArchivio, const QString& nome);
// Whether the archived vehicle has its result file <nome>.pfr.
bool HA_RISULTATO(const QString& cartellaArchivio, const QString& nome);
