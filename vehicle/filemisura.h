#pragma once
// The in-memory model of an exchange file of the inspection network (booking and
// acceptance files ACC, AC2, PRE, PR2, result files PFR, PES, GAS ... and the rule files
// CFG), its loader, the look-ups every reader and check uses, and the formal-error line.
//
// Unlike an ordinary INI reader the model keeps the order of sections and entries,
// duplicate sections and entries, the line number of every item, and marks on the lines
// that break the file format. Names always compare exactly (case kept, no trimming).
//
// File format as the loader reads it:
//   - one byte is one character (Windows-1252); lines end at CR, LF or CR LF;
//   - "[name]" opens a section; "key=value" (the value may hold "=") is an entry;
//   - a control character (below 32) is dropped and marks its line "Carattere non valido";
//     a stray "]" (or, in version 200 files, a blank after "[") marks it "Presenza spazio";
//     a "[" after the start of a line without "=" marks the line and drops the entries
//     after it up to the next good header;
//   - line numbers count the lines that hold at least one byte; blank lines are skipped.
// Limits: 20 sections per file and 4100 entries per section. Lines past these limits are
// not stored: the section that could not take them (for a 21st section, the 20th) is
// marked with the cause "Numero massimo di sezioni superato (riga n)" or
// "Numero massimo di entry superato (riga n)", so a check that reports marks reports it.

#include <QList>
#include <QString>

#include <array>

struct TENTRY {
    QString NOMEENTRY;    // text before the first "=" of the line, unchanged
    QString VALOREENTRY;  // text after the first "=", unchanged
    QString NUMRIGA;      // line number as decimal text
    bool ERRATO = false;  // the line broke the format, or a check marked the entry
    QString TIPOERRORE;   // detail text of a check's error
    QString CAUSAERRORE;
};

struct TSEZIONE {
    QString NOMESEZIONE;  // text between the brackets, unchanged
    qint32 ENTRYCOUNT = 0;
    qint32 NUMRIGA = 0;   // line number of the header
    QList<TENTRY> ENTRY;  // in file order, ENTRYCOUNT of them
    bool ERRATA = false;  // the header broke the format, or a check marked the section
    QString TIPOERRORE;   // "Carattere non valido", "Presenza spazio" or a check's detail
    QString CAUSAERRORE;
};

constexpr int MAXSEZIONI = 20;
constexpr int MAXENTRY = 4100;
constexpr int BLOCCOLETTURA = 8192;

struct TFILEMISURA {
    QString TIPOSTRUMENTO;  // last three characters of the extension, upper case
    QString VERSIONE;       // "100" or "200"
    QString PROTOCOLLO;     // booking number given by the caller
    QString FILEPATH;
    qint32 SEZIONICOUNT = 0;
    double DATAFILE = 0;    // last-write time as a date number
    bool MODIFIED = false;
    std::array<TSEZIONE, MAXSEZIONI> SEZIONI;
    QString ESITOFILEMISURA;
    qint32 ESITOFINALE = 0;
    qint32 ESITOPROVA = 0;
};

// Loads the file at path into model (emptied first). The file is found whatever the case
// of its name: this stands in for the case-blind file names of the Windows folders the
// inspection network's files are written for, where the booking number's case varies. True when it exists and was read whole; False when it does not exist (the
// model is then empty) or reading failed part way (the items read so far stay).
bool CARICA_FILEMISURA(const QString& path, const QString& protocollo, TFILEMISURA& model);
// The same from bytes already in memory; path gives kind and version, no file is touched.
void CARICA_FILEMISURA_DA_BYTE(const QByteArray& bytes, const QString& path, const QString& protocollo,
                               TFILEMISURA& model);

bool ESISTE_SEZIONE(const TFILEMISURA& model, const QString& sezione);
// The value of the first entry of that name in the sections of that name, in order.
// On a miss the result is False and valore keeps what it held.
bool LEGGI_VALORE_ENTRY(const TFILEMISURA& model, const QString& sezione, const QString& entry, QString& valore);
// The same search returning the whole entry; a miss gives an entry with empty name,
// value and line number and ERRATO True (its TIPOERRORE and CAUSAERRORE left as they were).
void LEGGI_ENTRY(const TFILEMISURA& model, const QString& sezione, const QString& entry, TENTRY& out);
bool SEGNA_SEZIONE_ERRATA(TFILEMISURA& model, const QString& sezione, const QString& causa);
bool SEGNA_ENTRY_ERRATA(TFILEMISURA& model, const QString& sezione, const QString& entry, const QString& causa);

// The formal-error line "kind;section;entry;value;detail;type" + CR LF, "//" in front of
// a value holding ";" (else in front of an entry holding ";"). Marks the section of
// `verifica` (the file under check) when the entry is empty, or the entry when the type is 9.
QString COMPONI_ERRORE(TFILEMISURA& verifica, const QString& tipoSezione, const QString& entry,
                       const QString& valore, const QString& dettaglio, quint8 tipo);
// The marks alone that COMPONI_ERRORE makes, for a finding whose line is not kept.
void SEGNA_ERRORE(TFILEMISURA& verifica, const QString& tipoSezione, const QString& entry, const QString& dettaglio,
                  quint8 tipo);

// The main section of a result-file kind; other kinds leave sezione unchanged.
void SEZIONE_DA_TIPO(const QString& tipo, QString& sezione);
// The protocol version of the file at path, already loaded into `verifica`.
void RILEVA_TIPO_FILE(const TFILEMISURA& verifica, const QString& path, QString& versione);

// The path of an existing file whatever the case of its name, or an empty text.
QString TROVA_FILE(const QString& path);
