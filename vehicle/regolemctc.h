#pragma once
// The rule tables of the formal check: DataMctc (one row per section and entry with its
// data type and checks) and ValueMctc (the allowed values of each coded data type).
// They are SQLite databases of the inspection network, DataMctc.db and ValueMctc.db in
// the rule folder (names found whatever their case), opened read only and read whole
// once per check: the file's values never reach SQL at all.
//
// A rule whose data type is neither one of the letters N D H B S C K nor a code of
// ValueMctc is kept: its entry gets no value check (presence, vehicle class and the
// content rules still apply), and the rest of the rule set works as before. Refusing the
// whole table for one such row would stop every booking of its protocol version.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

struct REGOLA_MCTC {
    QString SEZIONE;       // section lookup name ("DettagliFreniAsse_$N")
    QString ENTRY;         // entry lookup name ("$N" for entries named by a number)
    bool OBB = false;      // must be filled
    bool AC2 = false;      // must be filled in .AC2 files (with OBB)
    bool PR2 = false;      // must be filled in .PR2 files (with OBB)
    bool LEGGERO = false;  // belongs to files of light vehicles
    bool PESANTI = false;  // ... heavy vehicles
    bool MOTOVEICOLO = false;   // ... motorcycles
    QString TIPODATO;      // N D H B S C K, or a code of ValueMctc
    qint32 DIM = 0;        // maximum length
    qint32 DIMMIN = 0;     // minimum length
    qint32 PRE = 0;        // decimals
    bool MANUAL = false;   // a value typed by hand ("#" in front) allowed
    bool CONDIZIONE = false;    // may stay empty even when required
    QString VERIFICAENTRY;      // another entry that makes this one required when filled
    QString VERIFICASEZIONE;    // its section
};

class REGOLE_MCTC {
public:
    // Reads both tables from the folder. False, with the reason in `errore` (the text of
    // a formal-error message, such as "Tabella di verifica non trovata") and what it is
    // about in `valore` (the table), when a table is missing or unreadable.
    bool carica(const QString& cartella, QString& errore, QString& valore);

    // The rule of a section and entry (lookup names), exact comparison; nullptr if none.
    const REGOLA_MCTC* regola(const QString& sezione, const QString& entry) const;
    // Whether any rule names that section.
    bool conosceSezione(const QString& sezione) const { return m_sezioni.contains(sezione); }
    // Whether the data type is a code of ValueMctc, and whether a value belongs to it.
    bool codificato(const QString& codice) const { return m_valori.contains(codice); }
    bool valoreAmmesso(const QString& codice, const QString& valore) const;
    int righe() const { return static_cast<int>(m_regole.size()); }

private:
    QHash<QString, REGOLA_MCTC> m_regole;         // key: section + '\n' + entry
    QSet<QString> m_sezioni;
    QHash<QString, QSet<QString>> m_valori;       // code -> allowed values
};
