#pragma once
// The parameter store: text values addressed by a section and an entry, like an INI file,
// kept in the table Parametri so that neither a value nor a name can be read from the
// database file.
//
// Each row holds the section, the entry and the value as AES-256-GCM ciphertext (random
// 12-byte IV; stored as IV | ciphertext | 16-byte tag; the row's lookup hash and the column
// name are authenticated with it, so a value cannot be moved to another row or column),
// and KEYHASH, the HMAC-SHA256 of the upper-cased section and entry, by which a row is
// found. Section and entry therefore compare without case, as in an INI file; a row keeps
// the spelling it was first written with.
//
// Keys: PBKDF2-HMAC-SHA256 of the table password over a random 16-byte salt (iterations
// and salt stored in the table ParametriChiave, with an HMAC that tells a wrong password
// from a right one), 64 bytes: the first 32 the AES key, the last 32 the HMAC key. The
// password is the setting "Database/Password" (default "rvt8843"), read at every access;
// the derived keys are kept by the store object for as long as password and salt stay the
// same, so keep one object for the program's life.
//
// Texts are stored as Windows-1252 bytes: a character without such a byte becomes "?", and
// section, entry and value keep at most 50 characters.

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>
#include <stdexcept>

class TDM;
class TDBTable;

// A write the store refused, thrown to the caller of the write: its message says why
// ("Errore parametri: " followed by the store's error).
class ErroreParametri : public std::runtime_error {
public:
    explicit ErroreParametri(const QString& messaggio);
};

class ParameterStore {
public:
    struct Entry {
        QString section;
        QString entry;
        QString value;
    };

    // The store in the database of a connection. Without a password, the setting's is
    // used at each access.
    explicit ParameterStore(const QString& connectionName, std::optional<QString> password = std::nullopt);
    explicit ParameterStore(const TDM& dm, std::optional<QString> password = std::nullopt);
    ~ParameterStore();
    ParameterStore(const ParameterStore&) = delete;
    ParameterStore& operator=(const ParameterStore&) = delete;

    // The value of (section, entry): true and *value when stored; false when missing or on
    // an error (then *error says which: store missing, wrong password, damaged row...).
    bool read(const QString& section, const QString& entry, QString* value, QString* error = nullptr) const;
    // The stored value, or `defaultValue` when there is none (a missing entry is not an
    // error and stores nothing). Nothing, with *error and lastError() set, when the store
    // cannot be read: table missing, wrong password, a row that does not decrypt, a
    // database error.
    std::optional<QString> readEntry(const QString& section, const QString& entry, const QString& defaultValue,
                                     QString* error = nullptr) const;
    // As readEntry, but a failure also gives the default (lastError() says which failure).
    QString readEntryValue(const QString& section, const QString& entry, const QString& defaultValue) const;
    // Stores the value under (section, entry), replacing the first row found or adding one.
    bool writeEntryValue(const QString& section, const QString& entry, const QString& value,
                         QString* error = nullptr);
    // Every row, decrypted, ordered by section (without case), rows of one section in
    // table order. False on a failure.
    bool entries(QList<Entry>* out, QString* error = nullptr) const;

    // The error of the last read or write; empty after one that succeeded.
    QString lastError() const { return m_lastError; }

    // Creates the empty store with the password's key record, when the table is missing.
    static bool createTableIfMissing(QSqlDatabase db, QString* error = nullptr,
                                     std::optional<QString> password = std::nullopt);

private:
    struct Keys;
    bool keys(QSqlDatabase& db, const Keys** out, QString* error) const;
    // The first row of (section, entry): its hash and `column`, invalid when there is none.
    struct Row {
        QSqlDatabase db;
        const Keys* keys = nullptr;
        QByteArray hash;
        QVariant value;
    };
    bool findRow(const QString& section, const QString& entry, const char* column, Row* row, QString* error) const;
    QString password() const;
    bool fail(QString* error, const QString& message) const;

    QString m_connection;
    std::optional<QString> m_password;
    mutable Keys* m_keys = nullptr;
    mutable QString m_lastError;
};

// Copies the calibration table into the board client's matrix: row i of the table (from
// 1, in table order) gives matrix[i][2k-1] = "P"+k and matrix[i][2k] = "V"+k, k = 1..10
// (an empty cell reads 0). Rows beyond 40 are not copied; matrix rows beyond the table's
// keep their values; index 0 is not used. Opens the table when closed and leaves it open,
// after its last row. The result is always false, as callers expect.
bool sincronizzaTaratura_Matrice_Tabella(TDBTable& taratura, double (&matrix)[41][21]);
