/*
 * Keeps text settings encrypted in an SQLite table, found by a keyed hash of their names, and at
 * the end copies a calibration table into a matrix. Single reads and writes share one path:
 * findRow clears the last error, has keys() derive or reuse the key pair and check it against the
 * stored verifier, then looks the hash up; open() or seal() handles the cell. entries() also
 * passes through keys(), but walks the whole table. The table and its key record must exist first;
 * createTableIfMissing makes them. Const methods change the cached keys and the last error.
 */
#include "store/parameterstore.h"

#include "store/database.h"
#include "store/dbtable.h"
#include "store/dm.h"
#include "platform/cp1252.h"
#include "platform/paths.h"

#include <QSqlError>
#include <QSqlQuery>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>

namespace {

constexpr const char* kTable = "Parametri";
constexpr const char* kKeyTable = "ParametriChiave";
constexpr int kSaltBytes = 16;
// Used only when a store is created. An existing store is read with the count in its own
// ITERAZIONI, so another number here leaves it readable.
constexpr int kIterations = 100000;
// seal() and open() set no IV length, so this has to stay at the 12 bytes AES-GCM takes by
// default.
constexpr int kIvBytes = 12;
constexpr int kTagBytes = 16;
constexpr int kTextChars = 50;
// Part of the stored format: with another text here, the check in keys() would reject stores
// already created, even under the right password.
constexpr const char* kVerifierText = "Tarvisk parameter store";

QString defaultPassword()
{
    return platform::setting("Database/Password", "rvt8843").toString();
}

// Windows-1252 bytes of a text, at most kTextChars of them.
QByteArray storedText(const QString& text)
{
    return platform::cp1252::encode(text).left(kTextChars);
}

// Gives 32 raw bytes, or an empty array when the HMAC call fails.
QByteArray hmac(const QByteArray& key, const QByteArray& data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!HMAC(EVP_sha256(), key.constData(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(data.constData()), static_cast<size_t>(data.size()), out, &len))
        return {};
    return QByteArray(reinterpret_cast<const char*>(out), static_cast<int>(len));
}

// The password goes in as UTF-8, unlike the stored texts, so characters outside Windows-1252 still
// make a difference to the keys.
bool derive(const QString& password, const QByteArray& salt, int iterations, QByteArray* out)
{
    const QByteArray pw = password.toUtf8();
    out->resize(64);
    return PKCS5_PBKDF2_HMAC(pw.constData(), static_cast<int>(pw.size()),
                             reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<int>(salt.size()),
                             iterations, EVP_sha256(), 64, reinterpret_cast<unsigned char*>(out->data())) == 1;
}

// Empty on a failure, so that the zero-filled buffer is never taken for random bytes.
QByteArray randomBytes(int n)
{
    QByteArray b(n, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(b.data()), n) != 1)
        return {};
    return b;
}

// IV | ciphertext | tag, or empty on a failure.
QByteArray seal(const QByteArray& key, const QByteArray& aad, const QByteArray& plain)
{
    // Each call needs a new IV, because GCM breaks down when one key meets the same IV twice.
    // Sealing the same text again therefore gives other bytes, and sealed cells cannot be compared
    // to find equal texts.
    const QByteArray iv = randomBytes(kIvBytes);
    if (iv.isEmpty())
        return {};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx)
        return {};
    QByteArray out = iv;
    QByteArray ct(plain.size() + 16, '\0');
    int len = 0, total = 0;
    // The update with a null output buffer feeds in the additional data: it is authenticated but
    // not part of the result, and has to come before the plaintext.
    bool ok = EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr,
                                 reinterpret_cast<const unsigned char*>(key.constData()),
                                 reinterpret_cast<const unsigned char*>(iv.constData())) == 1
        && EVP_EncryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(aad.constData()),
                             static_cast<int>(aad.size())) == 1
        && EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(ct.data()), &len,
                             reinterpret_cast<const unsigned char*>(plain.constData()), static_cast<int>(plain.size())) == 1;
    total = len;
    ok = ok && EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(ct.data()) + total, &len) == 1;
    total += len;
    QByteArray tag(kTagBytes, '\0');
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, tag.data()) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return {};
    ct.truncate(total);
    // The length is 12 + n + 16: a 5-byte text gives 33 bytes and an empty one still gives 28, so
    // an empty result can only mean a failure.
    return out + ct + tag;
}

bool open(const QByteArray& key, const QByteArray& aad, const QByteArray& sealed, QByteArray* plain)
{
    // 28 bytes are the sealed form of an empty text; anything shorter cannot hold both IV and tag.
    if (sealed.size() < kIvBytes + kTagBytes)
        return false;
    const QByteArray iv = sealed.left(kIvBytes);
    const QByteArray ct = sealed.mid(kIvBytes, sealed.size() - kIvBytes - kTagBytes);
    QByteArray tag = sealed.right(kTagBytes);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx)
        return false;
    QByteArray out(ct.size() + 16, '\0');
    int len = 0, total = 0;
    bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr,
                                 reinterpret_cast<const unsigned char*>(key.constData()),
                                 reinterpret_cast<const unsigned char*>(iv.constData())) == 1
        && EVP_DecryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(aad.constData()),
                             static_cast<int>(aad.size())) == 1
        && EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                             reinterpret_cast<const unsigned char*>(ct.constData()), static_cast<int>(ct.size())) == 1;
    total = len;
    // The tag has to be set before the final call, which is the one that checks it. Until then the
    // decrypted bytes are unverified, so *plain is assigned only afterwards and keeps its old
    // content on a failure.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) == 1;
    ok = ok && EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + total, &len) == 1;
    total += len;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return false;
    out.truncate(total);
    *plain = out;
    return true;
}

// Puts the size in front as four bytes, highest first, so that joined texts keep their boundary:
// "AB" + "C" and "A" + "BC" would otherwise give the same bytes and the same hash.
QByteArray lengthPrefixed(const QByteArray& b)
{
    const auto n = static_cast<quint32>(b.size());
    QByteArray out;
    out.append(static_cast<char>(n >> 24)).append(static_cast<char>(n >> 16));
    out.append(static_cast<char>(n >> 8)).append(static_cast<char>(n));
    return out + b;
}

// Binds a cell to its place, as in "<hash>:VALUE". Writer and reader must build exactly the same
// bytes, or open() fails.
QByteArray aad(const QByteArray& keyHash, const char* column)
{
    return keyHash + ':' + column;
}

// Ignores case because SQLite itself does so for table names.
bool tableExists(QSqlDatabase& db, const char* name)
{
    QSqlQuery q(db);
    q.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
    q.addBindValue(QString(name));
    return q.exec() && q.next();
}

} // namespace

// The derived keys together with the three inputs they came from; keys() compares the inputs to
// decide whether the pair still fits.
struct ParameterStore::Keys {
    QString password;
    QByteArray salt;
    int iterations = 0;
    QByteArray enc;
    QByteArray mac;

    // Overwrites the key bytes in place before the memory is released. data() detaches a shared
    // QByteArray, so a copy of enc or mac held elsewhere would survive the wipe.
    void wipe()
    {
        if (!enc.isEmpty())
            OPENSSL_cleanse(enc.data(), static_cast<size_t>(enc.size()));
        if (!mac.isEmpty())
            OPENSSL_cleanse(mac.data(), static_cast<size_t>(mac.size()));
    }
    // The lookup hash of (section, entry), as stored in KEYHASH.
    QByteArray keyHash(const QString& section, const QString& entry) const
    {
        // The text is cut and converted before the upper-casing, so the hash sees only what is
        // stored: a 60-character name is found by its first 50. The outer storedText cuts again,
        // since upper-casing can lengthen a text ("ß" becomes "SS").
        const QByteArray s = storedText(platform::cp1252::decode(storedText(section)).toUpper());
        const QByteArray e = storedText(platform::cp1252::decode(storedText(entry)).toUpper());
        return hmac(mac, lengthPrefixed(s) + lengthPrefixed(e)).toHex();
    }
};

// Takes the message as it is, adding no prefix, and converts it to the local 8-bit encoding that
// what() will return.
ErroreParametri::ErroreParametri(const QString& messaggio) : std::runtime_error(messaggio.toLocal8Bit().toStdString())
{
}

// Touches no database: the connection is looked up by name at each access, and the keys are
// derived at the first one.
ParameterStore::ParameterStore(const QString& connectionName, std::optional<QString> password)
    : m_connection(connectionName), m_password(std::move(password))
{
}

ParameterStore::ParameterStore(const TDM& dm, std::optional<QString> password)
    : ParameterStore(dm.connectionName(), std::move(password))
{
}

ParameterStore::~ParameterStore()
{
    if (m_keys)
        m_keys->wipe();
    delete m_keys;
}

// A password given to the constructor wins even when it is empty; only an absent one falls back to
// the setting.
QString ParameterStore::password() const
{
    return m_password ? *m_password : defaultPassword();
}

// Always returns false, so that callers can record the error and leave in one statement. The
// message is kept even when the caller passes no error pointer.
bool ParameterStore::fail(QString* error, const QString& message) const
{
    m_lastError = message;
    if (error)
        *error = message;
    return false;
}

// Static, so it reports through *error alone and leaves every object's lastError() as it was. When
// the table is there it returns at once, without looking at the password.
bool ParameterStore::createTableIfMissing(QSqlDatabase db, QString* error, std::optional<QString> password)
{
    auto failed = [&](const QString& m) {
        if (error)
            *error = m;
        return false;
    };
    if (tableExists(db, kTable))
        return true;
    const TableDef* def = findTable("PARAMETRI");
    QSqlQuery q(db);
    // A key record left from an earlier store is dropped, because the new one gets its own salt
    // and keys() reads just one record. The index on KEYHASH is not unique, which is why lookups
    // take the lowest rowid.
    if (!q.exec(createTableSql(*def))
        || !q.exec(QString("CREATE INDEX \"PARAMETRI_KEYHASH\" ON \"%1\" (\"KEYHASH\")").arg(kTable))
        || !q.exec(QString("DROP TABLE IF EXISTS \"%1\"").arg(kKeyTable))
        || !q.exec(QString("CREATE TABLE \"%1\" (\"SALT\" BLOB NOT NULL, \"ITERAZIONI\" INTEGER NOT NULL,"
                           " \"VERIFICA\" BLOB NOT NULL)").arg(kKeyTable)))
        return failed(q.lastError().text());
    const QByteArray salt = randomBytes(kSaltBytes);
    QByteArray derived;
    if (salt.isEmpty() || !derive(password ? *password : defaultPassword(), salt, kIterations, &derived))
        return failed("key derivation failed");
    // Uses the second half of the derived bytes, the same half keys() takes as its HMAC key; the
    // two must stay in step.
    const QByteArray verifier = hmac(derived.mid(32), kVerifierText);
    OPENSSL_cleanse(derived.data(), static_cast<size_t>(derived.size()));
    q.prepare(QString("INSERT INTO \"%1\" (\"SALT\", \"ITERAZIONI\", \"VERIFICA\") VALUES (?, ?, ?)").arg(kKeyTable));
    q.addBindValue(salt);
    q.addBindValue(kIterations);
    q.addBindValue(verifier);
    if (!q.exec())
        return failed(q.lastError().text());
    return true;
}

// Hands out a pointer to the cached pair, which the object still owns. It is valid only until a
// later call derives new keys, so it must not be kept between accesses.
bool ParameterStore::keys(QSqlDatabase& db, const Keys** out, QString* error) const
{
    if (!db.isOpen())
        return fail(error, QString("database not open: %1").arg(db.lastError().text()));
    if (!tableExists(db, kTable))
        return fail(error, "parameter store missing");
    QSqlQuery q(db);
    if (!q.exec(QString("SELECT \"SALT\", \"ITERAZIONI\", \"VERIFICA\" FROM \"%1\" LIMIT 1").arg(kKeyTable)) || !q.next())
        return fail(error, "parameter store has no key record");
    const QByteArray salt = q.value(0).toByteArray();
    const int iterations = q.value(1).toInt();
    const QByteArray verifier = q.value(2).toByteArray();
    const QString pw = password();
    // The derivation is slow on purpose, so it is repeated only when the password, the salt or the
    // count differs from the cached one.
    if (!m_keys || m_keys->password != pw || m_keys->salt != salt || m_keys->iterations != iterations) {
        if (m_keys)
            m_keys->wipe();
        delete m_keys;
        // Cleared before the derivation, which may fail: the destructor would otherwise delete the
        // old pair a second time.
        m_keys = nullptr;
        QByteArray derived;
        if (iterations <= 0 || !derive(pw, salt, iterations, &derived))
            return fail(error, "key derivation failed");
        // The values follow the order in which Keys declares its fields.
        auto k = new Keys{pw, salt, iterations, derived.left(32), derived.mid(32)};
        OPENSSL_cleanse(derived.data(), static_cast<size_t>(derived.size()));
        m_keys = k;
    }
    // Checked on cached keys too. After a wrong password the useless pair stays cached, so the
    // next try with it fails here without another derivation.
    const QByteArray check = hmac(m_keys->mac, kVerifierText);
    // CRYPTO_memcmp takes one length for both sides, so the sizes are compared first; its running
    // time does not depend on where the bytes differ.
    if (check.size() != verifier.size() || CRYPTO_memcmp(check.constData(), verifier.constData(), static_cast<size_t>(check.size())) != 0)
        return fail(error, "wrong password for the parameter store");
    *out = m_keys;
    return true;
}

// True means that the lookup worked, not that a row exists: without one, row->value stays invalid
// and the hash is still filled in for an insert.
bool ParameterStore::findRow(const QString& section, const QString& entry, const char* column, Row* row,
                             QString* error) const
{
    m_lastError.clear();
    row->db = QSqlDatabase::database(m_connection, true);
    if (!keys(row->db, &row->keys, error))
        return false;
    row->hash = row->keys->keyHash(section, entry);
    QSqlQuery q(row->db);
    // The column goes into the SQL as text, so it must be a literal from this code, never a name
    // that came from outside.
    q.prepare(QString("SELECT %2 FROM \"%1\" WHERE \"KEYHASH\" = ? ORDER BY rowid LIMIT 1").arg(kTable, column));
    q.addBindValue(QString::fromLatin1(row->hash));
    if (!q.exec())
        return fail(error, q.lastError().text());
    row->value = q.next() ? q.value(0) : QVariant();
    return true;
}

bool ParameterStore::read(const QString& section, const QString& entry, QString* value, QString* error) const
{
    Row row;
    // A missing row returns false with lastError() empty; readEntry relies on this to tell it from
    // a failure.
    if (!findRow(section, entry, "\"VALUE\"", &row, error) || !row.value.isValid())
        return false;
    const Keys* k = row.keys;
    const QByteArray& hash = row.hash;
    QByteArray plain;
    if (!open(k->enc, aad(hash, "VALUE"), row.value.toByteArray(), &plain))
        return fail(error, "parameter store row cannot be decrypted");
    if (value)
        *value = platform::cp1252::decode(plain);
    return true;
}

std::optional<QString> ParameterStore::readEntry(const QString& section, const QString& entry,
                                                const QString& defaultValue, QString* error) const
{
    QString v;
    if (read(section, entry, &v, error))
        return v;
    if (m_lastError.isEmpty())   // no such row
        return defaultValue;
    return std::nullopt;
}

QString ParameterStore::readEntryValue(const QString& section, const QString& entry, const QString& defaultValue) const
{
    return readEntry(section, entry, defaultValue).value_or(defaultValue);
}

// Looks up only the rowid, so the old value is not decrypted, and a row whose value no longer
// decrypts can still be overwritten.
bool ParameterStore::writeEntryValue(const QString& section, const QString& entry, const QString& value, QString* error)
{
    Row row;
    if (!findRow(section, entry, "rowid", &row, error))
        return false;
    const Keys* k = row.keys;
    const QByteArray& hash = row.hash;
    const QVariant& rowid = row.value;
    QSqlQuery q(row.db);

    const QByteArray sealedValue = seal(k->enc, aad(hash, "VALUE"), storedText(value));
    if (sealedValue.isEmpty())
        return fail(error, "encryption failed");
    if (rowid.isValid()) {
        // Only VALUE changes. The row keeps its KEYHASH, so the value sealed above with that hash
        // will open again.
        q.prepare(QString("UPDATE \"%1\" SET \"VALUE\" = ? WHERE rowid = ?").arg(kTable));
        q.addBindValue(sealedValue);
        q.addBindValue(rowid);
    } else {
        // The names are sealed in the caller's spelling; only the hash uses the upper-cased form.
        const QByteArray s = seal(k->enc, aad(hash, "SECTION"), storedText(section));
        const QByteArray e = seal(k->enc, aad(hash, "ENTRY"), storedText(entry));
        if (s.isEmpty() || e.isEmpty())
            return fail(error, "encryption failed");
        q.prepare(QString("INSERT INTO \"%1\" (\"KEYHASH\", \"SECTION\", \"ENTRY\", \"VALUE\") VALUES (?, ?, ?, ?)").arg(kTable));
        q.addBindValue(QString::fromLatin1(hash));
        q.addBindValue(s);
        q.addBindValue(e);
        q.addBindValue(sealedValue);
    }
    if (!q.exec())
        return fail(error, q.lastError().text());
    return true;
}

// A single row that does not decrypt fails the whole listing, and *out is then left untouched
// because the rows are collected locally.
bool ParameterStore::entries(QList<Entry>* out, QString* error) const
{
    m_lastError.clear();
    QSqlDatabase db = QSqlDatabase::database(m_connection, true);
    const Keys* k = nullptr;
    if (!keys(db, &k, error))
        return false;
    QSqlQuery q(db);
    if (!q.exec(QString("SELECT \"KEYHASH\", \"SECTION\", \"ENTRY\", \"VALUE\" FROM \"%1\" ORDER BY rowid").arg(kTable)))
        return fail(error, q.lastError().text());
    QList<Entry> rows;
    while (q.next()) {
        const QByteArray hash = q.value(0).toString().toLatin1();
        QByteArray s, e, v;
        if (!open(k->enc, aad(hash, "SECTION"), q.value(1).toByteArray(), &s)
            || !open(k->enc, aad(hash, "ENTRY"), q.value(2).toByteArray(), &e)
            || !open(k->enc, aad(hash, "VALUE"), q.value(3).toByteArray(), &v))
            return fail(error, "parameter store row cannot be decrypted");
        rows.append({platform::cp1252::decode(s), platform::cp1252::decode(e), platform::cp1252::decode(v)});
    }
    // Sorted here because the database holds the section only as ciphertext. The stable sort keeps
    // rowid order within a section: "B", "a", "b" becomes "a", "B", "b".
    std::stable_sort(rows.begin(), rows.end(), [](const Entry& a, const Entry& b) {
        return a.section.compare(b.section, Qt::CaseInsensitive) < 0;
    });
    if (out)
        *out = rows;
    return true;
}

bool sincronizzaTaratura_Matrice_Tabella(TDBTable& taratura, double (&matrix)[41][21])
{
    if (!taratura.open())
        return false;
    // A table that was already open may stand on any row, while matrix row 1 must come from the
    // first.
    taratura.first();
    int i = 1;
    // The matrix has 41 rows, so 40 is the last valid index; further table rows are ignored.
    while (!taratura.eof() && i <= 40) {
        for (int k = 1; k <= 10; ++k) {
            // Pairs fill columns 1 to 20: k = 1 goes to columns 1 and 2, k = 10 to columns 19 and
            // 20, the last of the 21.
            matrix[i][2 * k - 1] = taratura.fieldByName("P" + QString::number(k)).asFloat();
            matrix[i][2 * k] = taratura.fieldByName("V" + QString::number(k)).asFloat();
        }
        ++i;
        taratura.next();
    }
    // After the last row, as a full walk leaves it.
    taratura.last();
    return false;
}
