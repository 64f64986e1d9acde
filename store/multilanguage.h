#pragma once
// Translation of user-visible texts and of whole forms.
//
// Texts are written in Italian in the program and looked up in the message table
// MESSAGETEXT (one column per language code); a whole form is translated through the rows
// of LANGUAGE that name, for the form, a child object and a property path. The main form
// offers the translation services that work on the data module's tables (TRADUCI and
// friends, see forminiziale.h); the component tmultilanguage opens its own table objects
// on the same tables and translates from Italian into its own Lingua.

#include "store/dbtable.h"

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

// Language codes of the message table and their Windows language identifiers: "ITA" 1040,
// "ENG" 2057, "ESP" 1034, "FRA" 1036, "POR" 2070, "SRP" 2074 and, for the component only,
// "MAG" 14.
namespace lingue {
// The code of a language identifier; empty for any other. `conUngherese` adds "MAG".
QString codice(int lcid, bool conUngherese);
// The language number of a program language code ("ITA", "ENG" ...); 0 when unknown.
int lcid(const QString& codice);
// Trims blanks and control characters at both ends (characters up to the space).
QString trimTesto(const QString& text);
// Whether a text may be added to the message table: it holds an ASCII letter, no digit
// (a number inside a text would add a row per value) and fits the column.
bool daAggiungere(const QString& text);
// Whether the lookup of a text that is not in the table gives the text itself (it holds an
// ASCII letter) or an empty text.
bool haLettera(const QString& text);

// Looks a text up in the message table, from column `sorgente` into `destinazione`, and
// adds it when unknown: the translation steps shared by the two translators. `indici`
// selects an index on each column before its lookup (the component does, the main form
// does not). The table must be open.
QString traduciTesto(TDBTable& messagetext, const QString& sorgente, const QString& destinazione,
                     const QString& testo, bool indici);

// The name a form's rows carry in LANGUAGE: its object name, else its class name without
// the leading T, in upper case.
QString nomeForm(const QWidget* form);

// Translates a whole form: its own caption, then every property that LANGUAGE lists for
// the form (FORMNAME = the form's upper-case object name), each text through `traduci`.
// A translation that comes back empty leaves the property as it was. `ordineIndice` reads
// the rows in the order of an index on FORMNAME (else in stored order); `eventi` lets the
// application process pending events before each row.
void traduciForm(QWidget* form, TDBTable& language, const std::function<QString(const QString&)>& traduci,
                 bool ordineIndice, bool eventi);
} // namespace lingue

class tmultilanguage : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Lingua READ Lingua WRITE setLingua)
    Q_PROPERTY(QString LinguaPrec READ LinguaPrec WRITE setLinguaPrec)
    Q_PROPERTY(QString Data_dir READ Data_dir WRITE setData_dir)
public:
    explicit tmultilanguage(QObject* owner = nullptr);
    ~tmultilanguage() override;

    int Lingua() const { return m_lingua; }
    // Remembers the code of the language it replaces in LinguaPrec ("ENG" for a language
    // without a code), then takes the new one.
    void setLingua(int lingua);
    QString LinguaPrec() const { return m_linguaPrec; }
    void setLinguaPrec(const QString& codice) { m_linguaPrec = codice; }
    QString Data_dir() const { return m_dataDir; }
    // Points both tables at the data folder's database and opens those that exist.
    void setData_dir(const QString& folder);

    // From Italian into Lingua; an empty text when Lingua has no code or the message table
    // is not there.
    QString TRADUCI(const QString& testo);
    QString TRADUCITESTO(const QString& testo);
    // Translates the form through the component's LANGUAGE table (nothing when it is not
    // there). The result carries no information.
    bool CHANGE_LANGUAGE(QWidget* sender);

    TDBTable& messageText() { return m_messageText; }
    TDBTable& language() { return m_language; }

private:
    // Opens a table when the database file and the table exist. The tables live in the one
    // database file, which the start-up may create only after the data folder is set; so a
    // table not there yet is opened at its first use.
    bool apri(TDBTable& table);

    int m_lingua = 0;
    QString m_linguaPrec;
    QString m_dataDir;
    QString m_connection;
    TDBTable m_messageText;
    TDBTable m_language;
};
