/*
 * Loads the two rule tables into memory and then answers every lookup from there. Loading reads
 * the allowed values first and the rules second, each through one helper that opens a private
 * database connection and passes rows to a callback. The lookups see whatever the last load left
 * behind, so a load must have returned true before their answers mean anything.
 */
#include "vehicle/regolemctc.h"

#include "platform/fileutil.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>
#include <functional>

namespace {

// The newline keeps pairs apart that would otherwise join to the same text, such as "AB" + "C" and
// "A" + "BC".
QString chiave(const QString& sezione, const QString& entry) { return sezione + QChar('\n') + entry; }

// Opens the SQLite file read only (never created), runs one fixed query and hands each
// row to `riga`. False when the file or the table is missing or cannot be read.
bool leggiTabella(const QString& file, const QString& sql, const std::function<void(const QSqlQuery&)>& riga)
{
    if (!QFileInfo(file).isFile())
        return false;
    // Qt registers connections by name for the whole process, so each call takes a fresh number;
    // the atomic counter keeps names distinct between threads too.
    static std::atomic<quint64> contatore{0};
    const QString nome = QStringLiteral("regolemctc_%1").arg(++contatore);
    bool ok = false;
    {
        // The connection and the query live in this inner block because both must be destroyed
        // before removeDatabase is called on their name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (q.exec(sql)) {
                ok = true;
                while (q.next())
                    riga(q);
                // next() returns false at the end of the rows and also on a read error, and
                // lastError tells the two apart. Rows handed over before the error are not taken
                // back.
                if (q.lastError().isValid())
                    ok = false;
            }
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(nome);
    return ok;
}

QString testo(const QSqlQuery& q, int i) { return q.value(i).isNull() ? QString() : q.value(i).toString(); }
// The text "true" converts to the number 0, hence the second test; NULL counts as false.
bool flag(const QSqlQuery& q, int i) { return q.value(i).toInt() != 0 || q.value(i).toString().compare("true", Qt::CaseInsensitive) == 0; }

} // namespace

bool REGOLE_MCTC::carica(const QString& cartella, QString& errore, QString& valore)
{
    // Emptying first means a failed load keeps nothing from an earlier folder. A failure on the
    // second table still leaves the values just read in m_valori.
    m_regole.clear();
    m_sezioni.clear();
    m_valori.clear();
    errore.clear();
    valore.clear();

    const bool valori = leggiTabella(platform::findFileNoCase(cartella, QStringLiteral("ValueMctc.db")),
                                     QStringLiteral("SELECT CODICE, VALORE FROM ValueMctc"),
                                     [this](const QSqlQuery& q) { m_valori[testo(q, 0)].insert(testo(q, 1)); });
    if (!valori) {
        errore = QStringLiteral("Tabella di verifica non trovata");
        valore = QStringLiteral("ValueMctc");
        return false;
    }

    const bool dati = leggiTabella(
        platform::findFileNoCase(cartella, QStringLiteral("DataMctc.db")),
        QStringLiteral("SELECT SEZIONE, ENTRY, OBB, AC2, PR2, LEGGERO, PESANTI, MOTOVEICOLO, TIPODATO, DIM, DIMMIN, "
                       "PRE, MANUAL, CONDIZIONE, VERIFICAENTRY, VERIFICASEZIONE FROM DataMctc"),
        [&](const QSqlQuery& q) {
            REGOLA_MCTC r;
            r.SEZIONE = testo(q, 0);
            r.ENTRY = testo(q, 1);
            r.OBB = flag(q, 2);
            r.AC2 = flag(q, 3);
            r.PR2 = flag(q, 4);
            r.LEGGERO = flag(q, 5);
            r.PESANTI = flag(q, 6);
            r.MOTOVEICOLO = flag(q, 7);
            r.TIPODATO = testo(q, 8);
            r.DIM = q.value(9).toInt();
            r.DIMMIN = q.value(10).toInt();
            r.PRE = q.value(11).toInt();
            r.MANUAL = flag(q, 12);
            r.CONDIZIONE = flag(q, 13);
            r.VERIFICAENTRY = testo(q, 14);
            r.VERIFICASEZIONE = testo(q, 15);
            m_sezioni.insert(r.SEZIONE);
            const QString k = chiave(r.SEZIONE, r.ENTRY);
            // When a section and entry occur in several rows, the first one read wins.
            if (!m_regole.contains(k))
                m_regole.insert(k, r);
        });
    if (!dati) {
        errore = QStringLiteral("Tabella di verifica non trovata");
        valore = QStringLiteral("DataMctc");
        return false;
    }
    return true;
}

const REGOLA_MCTC* REGOLE_MCTC::regola(const QString& sezione, const QString& entry) const
{
    const auto it = m_regole.constFind(chiave(sezione, entry));
    // The pointer leads into m_regole, so it must not be kept across another carica or beyond the
    // life of this object.
    return it == m_regole.constEnd() ? nullptr : &it.value();
}

bool REGOLE_MCTC::valoreAmmesso(const QString& codice, const QString& valore) const
{
    const auto it = m_valori.constFind(codice);
    // An unknown code gives false just like a value outside a known code's list; codificato
    // distinguishes the two.
    return it != m_valori.constEnd() && it->contains(valore);
}
