#pragma once
// Rule data of the formal check for the tests, the fuzz target and the benchmark, built
// from the readable tables under tests/data/verifica:
//   regole.txt  -> FILE_MCTC_100 and FILE_MCTC_200, each with DataMctc.db, ValueMctc.db
//                  and one rule file per group of rows and vehicle class: ACC_<L|P|M>_VIS.CFG
//                  for the group ACC, <group>_<L|P|M>.CFG for any other (PES_L.CFG ...)
//   valori.txt  -> the rows of ValueMctc
//   MCTC.INI    -> copied into the work folder
// The booking fixtures (auto.AC2, autocarro.AC2, motociclo.AC2, ciclomotore.AC2) are
// stored with LF line ends; prenotazione() writes them with CR LF, as the network does.
// Header only, so a fuzz target or a benchmark can include it alone.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace dativerifica {

// The rows of a ";"-separated table, comment lines ("#") and blank lines left out.
inline QList<QStringList> righe(const QString& path)
{
    QList<QStringList> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& riga : f.readAll().split('\n')) {
        const QString t = QString::fromUtf8(riga).trimmed();
        if (!t.isEmpty() && !t.startsWith('#'))
            out << t.split(';');
    }
    return out;
}

inline QByteArray crlf(QByteArray bytes)
{
    bytes.replace("\r\n", "\n");
    bytes.replace("\n", "\r\n");
    return bytes;
}

inline bool scriviFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Runs `sql` statements on a new SQLite file, the rows bound.
inline bool scriviTabella(const QString& file, const QString& crea, const QString& inserisci,
                          const QList<QVariantList>& valori)
{
    QFile::remove(file);
    static int contatore = 0;
    const QString nome = QStringLiteral("dativerifica_%1").arg(++contatore);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(crea);
            db.transaction();
            for (const QVariantList& riga : valori) {
                q.prepare(inserisci);
                for (const QVariant& v : riga)
                    q.addBindValue(v);
                ok = ok && q.exec();
            }
            db.commit();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(nome);
    return ok;
}

using Modifica = std::function<void(QList<QStringList>& regole, QList<QStringList>& valori)>;

// Builds the rule data under the work folder `cartella` from the tables in `sorgente`.
inline bool costruisci(const QString& cartella, const QString& sorgente, const Modifica& modifica = {})
{
    QList<QStringList> regole = righe(sorgente + QStringLiteral("/regole.txt"));
    QList<QStringList> valori = righe(sorgente + QStringLiteral("/valori.txt"));
    if (modifica)
        modifica(regole, valori);

    QList<QVariantList> datiRighe;
    for (const QStringList& r : regole) {
        if (r.size() < 8)
            continue;
        const QString f = r[7];
        const auto b = [&](char c) { return QVariant(f.contains(QLatin1Char(c)) ? 1 : 0); };
        datiRighe << QVariantList{r[1], r[2], b('O'), b('A'), b('P'), b('L'), b('H'), b('M'), r[3], r[4].toInt(),
                                  r[5].toInt(), r[6].toInt(), b('#'), b('C'), r.value(8), r.value(9)};
    }
    QList<QVariantList> valoriRighe;
    for (const QStringList& r : valori)
        if (r.size() >= 2)
            valoriRighe << QVariantList{r[0], r[1]};

    for (const char* versione : {"100", "200"}) {
        const QString dir = cartella + QStringLiteral("/FILE_MCTC_") + QLatin1String(versione);
        QDir().mkpath(dir);
        if (!scriviTabella(dir + QStringLiteral("/DataMctc.db"),
                           QStringLiteral("CREATE TABLE DataMctc (SEZIONE TEXT, ENTRY TEXT, OBB BOOLEAN, AC2 BOOLEAN, "
                                          "PR2 BOOLEAN, LEGGERO BOOLEAN, PESANTI BOOLEAN, MOTOVEICOLO BOOLEAN, "
                                          "TIPODATO TEXT, DIM INTEGER, DIMMIN INTEGER, PRE INTEGER, MANUAL BOOLEAN, "
                                          "CONDIZIONE BOOLEAN, VERIFICAENTRY TEXT, VERIFICASEZIONE TEXT)"),
                           QStringLiteral("INSERT INTO DataMctc VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"), datiRighe))
            return false;
        if (!scriviTabella(dir + QStringLiteral("/ValueMctc.db"),
                           QStringLiteral("CREATE TABLE ValueMctc (CODICE TEXT, VALORE TEXT)"),
                           QStringLiteral("INSERT INTO ValueMctc VALUES (?,?)"), valoriRighe))
            return false;

        // One rule file per group and class: its sections, and in them the entries to fill.
        struct Classe {
            char flag;
            const char* lettera;
        };
        for (const Classe cl : {Classe{'L', "L"}, Classe{'H', "P"}, Classe{'M', "M"}}) {
            QStringList gruppi;
            for (const QStringList& r : regole)
                if (!r.isEmpty() && !gruppi.contains(r[0]))
                    gruppi << r[0];
            for (const QString& gruppo : gruppi) {
                QStringList sezioni;
                QMap<QString, QStringList> entry;
                for (const QStringList& r : regole) {
                    if (r.size() < 8 || r[0] != gruppo || !r[7].contains(QLatin1Char(cl.flag)))
                        continue;
                    if (!sezioni.contains(r[1]))
                        sezioni << r[1];
                    if (r[7].contains('O'))
                        entry[r[1]] << r[2];
                }
                QByteArray testo;
                for (const QString& s : sezioni) {
                    testo += '[' + s.toUtf8() + "]\r\n";
                    for (const QString& e : entry.value(s))
                        testo += e.toUtf8() + "=\r\n";
                }
                const QString nome = gruppo + '_' + QLatin1String(cl.lettera)
                                     + (gruppo == QLatin1String("ACC") ? QStringLiteral("_VIS") : QString())
                                     + QStringLiteral(".CFG");
                if (!scriviFile(dir + '/' + nome, testo))
                    return false;
            }
        }
    }
    QFile ini(sorgente + QStringLiteral("/MCTC.INI"));
    return ini.open(QIODevice::ReadOnly) && scriviFile(cartella + QStringLiteral("/MCTC.INI"), crlf(ini.readAll()));
}

// A booking fixture written as <cartella>/<numero>.AC2 with CR LF line ends, each line
// passed through `cambia` first (return it unchanged, changed, or a null array to drop it).
inline QString prenotazione(const QString& sorgente, const QString& fixture, const QString& cartella,
                            const QString& numero, const std::function<QByteArray(const QByteArray&)>& cambia = {})
{
    QFile f(sorgente + '/' + fixture);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray out;
    for (const QByteArray& riga : f.readAll().split('\n')) {
        if (riga.isEmpty())
            continue;
        const QByteArray nuova = cambia ? cambia(riga) : riga;
        if (!nuova.isNull())
            out += crlf(nuova + '\n');
    }
    const QString path = cartella + '/' + numero + QStringLiteral(".AC2");
    return scriviFile(path, out) ? path : QString();
}

} // namespace dativerifica
