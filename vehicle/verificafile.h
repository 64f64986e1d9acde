#pragma once
// The formal check of the inspection network's exchange files: a file must follow the
// network's layout to the character, and its sections and entries must agree with the
// rule set of its kind, protocol version and vehicle class. Which files the program
// submits to it: see the entry points below.
//
// The check produces one formal-error line per finding (see COMPONI_ERRORE):
//   KIND;section;entry;value;message;line number;cause;type CR LF
// An empty text lets the file pass. The check fails closed: a file it cannot check (the
// file, the rule tables or the rule file missing, a file too long, an internal error)
// gives a line and False, never True. A rule row of a data type it does not know only
// gives its entry no value check.
//
// Rule data of the network, read only, under the work folder CARTELLALAVORO (folder and
// file names found whatever their case):
//   FILE_MCTC_<version>/<rule name>.CFG  rule file: the sections and entries a file of one
//                                        kind and vehicle class must hold (ACC_L_VIS.CFG,
//                                        PFR_P.CFG ...), read with the exchange-file loader
//   FILE_MCTC_<version>/DataMctc.db      SQLite database with the table DataMctc: one row
//                                        per (section, entry) with its data type and checks
//   FILE_MCTC_<version>/ValueMctc.db     SQLite database with the table ValueMctc: the
//                                        allowed values of the coded data types
//   MCTC.INI                             lists of allowed vehicle descriptions
// Columns of DataMctc: SEZIONE, ENTRY, TIPODATO (text); OBB, AC2, PR2, LEGGERO, PESANTI,
// MOTOVEICOLO, MANUAL, CONDIZIONE (0/1); DIM, DIMMIN, PRE (integers); VERIFICAENTRY,
// VERIFICASEZIONE (text). Columns of ValueMctc: CODICE, VALORE (text).
//
// All the state of one check lives in a CONTESTO_VERIFICA, so checks of different files
// never see each other's data.

#include "vehicle/filemisura.h"
#include "vehicle/regolemctc.h"
#include "vehicle/veicolo.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

// ---- raw lines ----

struct TRIGA {
    qint32 RIGACOUNT = 0;   // bytes of the line, its line end included
    QByteArray RIGA;
};

constexpr int MAXRIGHE = 4000;

struct TFILEMISURABYTE {
    QString TIPOSTRUMENTO;  // last three characters of the extension, upper case
    QString VERSIONE;       // "200" for .AC2 .PR2 .FOT .IMM .DEC .GOM, else "100"
    QString PROTOCOLLO;     // first 8 characters of the file name, upper case
    QString FILEPATH;
    qint32 RIGHECOUNT = 0;
    double DATAFILE = 0;
    bool MODIFIED = false;
    std::vector<TRIGA> RIGHE;   // at most MAXRIGHE
    bool TROPPERIGHE = false;   // the file has more lines than MAXRIGHE
    QString ESITOFILEMISURA;
    qint32 ESITOFINALE = 0;
};

// ---- the state of one check ----

struct CONTESTO_VERIFICA {
    QString CARTELLALAVORO;      // work folder holding the rule data
    TFILEMISURA FILECORRENTE;    // the file under check
    TFILEMISURA FILEREGOLE;      // the rule file (.CFG) of its kind and vehicle class
    TFILEMISURA FILEAC2;         // the booking's .AC2, empty when it has none
    TFILEMISURA FILEACC;         // the booking's .ACC, empty when it has none
    TFILEMISURABYTE FILEBYTE;    // the file under check as raw lines
    // The rule tables read last, kept for the next check while their files are unchanged
    // (same folder, size and time of writing).
    std::shared_ptr<const REGOLE_MCTC> REGOLE;
    QString REGOLECHIAVE;
    // Other files of the booking that the content rules read (result files of other
    // tests), each read once per check; emptied when a check starts.
    QHash<QString, std::shared_ptr<const TFILEMISURA>> ALTRIFILE;
};

// Another exchange file read by the content rules, loaded the first time it is asked for
// in a check and kept for the rest of it; nullptr when it does not exist.
const TFILEMISURA* ALTRO_FILE(CONTESTO_VERIFICA& contesto, const QString& path);

// ---- the findings ----

// Collects the formal-error lines of one check. Findings are capped per line of the file
// and per file, so a hostile file cannot make the text grow without bound; what was left
// out is told by one closing line.
class ERRORI_FORMALI {
public:
    static constexpr int kMassimoPerRiga = 16;
    static constexpr int kMassimoPerFile = 1000;

    ERRORI_FORMALI(CONTESTO_VERIFICA& contesto, QString& testo, const QString& tipo)
        : m_contesto(contesto), m_testo(testo), m_tipo(tipo) {}

    // Makes the line with COMPONI_ERRORE (which marks FILECORRENTE) and keeps it while the
    // caps allow. `sezione` is the section name; the kind is put in front of it.
    void aggiungi(const QString& sezione, const QString& entry, const QString& valore, const QString& dettaglio,
                  quint8 tipo);
    // The same with the whole first field given ("KIND;section").
    void aggiungiTesto(const QString& tipoSezione, const QString& entry, const QString& valore,
                       const QString& dettaglio, quint8 tipo);
    // Lines already made (by another check) added one by one under the same caps.
    void aggiungiRighe(const QString& righe);
    // Whether one more finding of the current line would be kept. A caller that would
    // have to build a large value asks first, and counts the finding left out with ometti().
    bool ammessa() const;
    void ometti() { ++m_omesse; }
    // The findings of one line of the file follow (the per-line cap applies to them)...
    void nuovaRiga()
    {
        m_dellaRiga = 0;
        m_perRiga = true;
    }
    // ... or findings about the file as a whole (only the per-file cap applies).
    void fineRighe() { m_perRiga = false; }
    // Appends the closing line when findings were left out.
    void chiudi();

    const QString& tipo() const { return m_tipo; }
    bool vuoto() const { return m_testo.isEmpty(); }
    qint64 omesse() const { return m_omesse; }

private:
    void aggiungiRiga(const QString& riga);

    CONTESTO_VERIFICA& m_contesto;
    QString& m_testo;
    QString m_tipo;
    int m_dellaRiga = 0;
    bool m_perRiga = false;
    int m_totali = 0;
    qint64 m_omesse = 0;
};

// ---- entry points ----

// The program itself checks only bookings: the pending bookings list runs VERIFICA_FILE on
// the ".AC2" of a protocol-200 booking before the test. The end-of-test keys sign the
// result files and deliver them as written, with no formal check on that path; the engine
// takes every kind all the same, with the content rules of each result kind, so a result
// file can be checked against the rules of its kind (the tests do, as a round trip of the
// writers).

// Formal check of one file; True when it gave no finding. visualOk is set, for an ".AC2"
// file that passed, to whether every visual-inspection item has a value; otherwise it is
// left as it was.
bool VERIFICA_FILE(CONTESTO_VERIFICA& contesto, const VEICOLO& veicolo, const QString& path, bool& visualOk,
                   QString& errori);
// The check with its failures: a missing file or an internal error gives a line and False.
bool VERIFICA_FILEMISURA(CONTESTO_VERIFICA& contesto, const VEICOLO& veicolo, const QString& path, QString& errori);
// The engine: appends its findings to errori; True when errori is empty at the end.
bool CONTROLLO_FORMALE(CONTESTO_VERIFICA& contesto, const VEICOLO& veicolo, const QString& path, QString& errori);
// Reads the file as raw lines into contesto.FILEBYTE; False when it does not exist.
bool CARICA_FILEMISURABYTE(CONTESTO_VERIFICA& contesto, const QString& path);
// The same from bytes in memory; path gives kind and version.
void CARICA_FILEMISURABYTE_DA_BYTE(CONTESTO_VERIFICA& contesto, const QByteArray& bytes, const QString& path);

// The checks made on named entries whatever their rule says (measurement times, expiry
// dates, protocol version entries, approval numbers, key blocks of serial instruments),
// for an entry of section `sezione` of the file under check.
void CONTROLLO_ENTRY_SPECIALI(CONTESTO_VERIFICA& contesto, const VEICOLO& veicolo, const QString& sezione,
                              const QString& entry, const QString& valore, int riga, ERRORI_FORMALI& errori);

// The key block of an instrument connected by a serial line: its Checksum entry and the
// four entries of its key. `applica` tells whether the block belongs in the file (link
// type and protocol version); when it does not, a filled entry is "Valore non consentito"
// (type 9); when it does, an empty one is "Dato Obbligatorio mancante", the Checksum goes
// to VERIFICA_CHECKSUM_RS and the modulus (172) and exponent (4) to their size and
// alphabet tests. `riga` is the line number as text.
enum class PARTE_FIRMA { Id = 0, DataRegistrazione = 1, Modulo = 2, Esponente = 3, Checksum = 4 };
void CONTROLLO_FIRMA_STRUMENTO(ERRORI_FORMALI& errori, const QString& sezione, const QString& entry,
                               const QString& valore, const QString& riga, PARTE_FIRMA parte, bool applica,
                               const QString& omologazione, const QString& messaggioDimensione,
                               bool carattereConValore);

// The content check of one entry by the kind of the file under check: the booking and
// acceptance files here, the result files through CONTROLLO_FILE_RISULTATO.
void CONTROLLO_SEMANTICO(CONTESTO_VERIFICA& contesto, const QString& tipo, const QString& sezione,
                         const QString& entry, const QString& valore, const QString& riga, ERRORI_FORMALI& errori);

// The acceptance date of the booking: DataAccettazione of section Prenotazione of the
// booking's .AC2, else of its .ACC; empty when neither is there.
QString DATA_ACCETTAZIONE(const CONTESTO_VERIFICA& contesto);
