/*
 * Describes each table of the program's database as data and brings a database file into line with
 * it. The descriptions are built once, and both the lookups and the SQL that creates tables or
 * adds columns draw on them. AGGIORNA_STRUTTURA_DATABASE opens the database, starts a transaction
 * and runs Upgrade inside it. The steps check what the file already has before changing it, and a
 * failing one throws UpgradeError, so the whole upgrade is either committed or rolled back. On
 * success the configuration dataset is left open on its first row; once the transaction has begun,
 * a failure leaves it closed.
 */
#include "store/database.h"

#include "store/datiriferimento.h"
#include "store/dm.h"
#include "store/parameterstore.h"

#include <QSqlError>
#include <QSqlQuery>

#include <map>
#include <set>

namespace {

using C = ColType;

// Builds 41 columns: the key CH and 20 pairs of P and V. The definitions hold bare pointers into
// `names`, so that list must outlive them and must not change after the pointers are taken.
std::vector<ColumnDef> taraturaColumns()
{
    // CH, then P1, V1, P2, V2 ... P20, V20. The names live as long as the program.
    static std::vector<QByteArray> names;
    std::vector<ColumnDef> cols{{"CH", C::Auto, -1, false}};
    // Filled on the first call only: a second filling would double the columns and could move the
    // names that earlier definitions point to.
    if (names.empty())
        for (int k = 1; k <= 20; ++k) {
            names.push_back("P" + QByteArray::number(k));
            names.push_back("V" + QByteArray::number(k));
        }
    for (const QByteArray& n : names)
        cols.push_back({n.constData(), C::Float, 2, false});
    return cols;
}

// Each entry gives the name the program uses, the name in the file and the columns in creation
// order. A column is its name, type, size and whether it is required; the size is a length for
// texts and a number of decimals for floats, with -1 for none. Columns added later to an existing
// file go to its end, so the order there can differ from the order here.
std::vector<TableDef> buildTables()
{
    std::vector<TableDef> t;
    t.push_back({"TABELLA", "Tabella", {
        {"CODICE", C::Auto, -1, false},
        {"DESCRIZIONE", C::Text, 20, false},
        {"MODELLO", C::Text, 20, false},
        {"OMOLOGAZIONE", C::Text, 50, false},
        {"OMOLOGAZIONE2R", C::Text, 50, false},
        {"OMOLOGAZIONE34", C::Text, 50, false},
        {"PESAINTERNA", C::Bool, -1, false},
        {"34RUOTE", C::Text, 20, false},
        {"PROVASOSPENSIONE", C::Bool, -1, false},
        {"TIPOSCHEDA", C::Int, -1, false},
        {"TIPOPFR", C::Int, -1, false},
        {"MODELLOSTAMPA", C::Text, 50, false},
        {"CLASSE", C::Int, -1, false},
        {"PAESE", C::Int, -1, false},
    }});
    // A column added to this list reaches a new file through createIfMissing(), but an existing
    // file gets it only if configurazione() also names it in an addIfMissing() call.
    t.push_back({"CONFIGURAZIONE", "Configurazione", {
        {"CODICE", C::Auto, -1, false},
        {"PORTA", C::Text, 10, true},
        {"BAUDRATE", C::Int, -1, false},
        {"NUMPORTA", C::Int, -1, false},
        {"OMOLOGAZIONE", C::Text, 50, true},
        {"NUMSERIE", C::Text, 35, true},
        {"DATASCADENZA", C::Date, -1, false},
        {"TIPOPFR", C::Text, 15, true},
        {"TIPOPEDOMETRO", C::Byte, -1, false},
        {"PORTAPED", C::Text, 10, true},
        {"NUMPORTAPED", C::Int, -1, false},
        {"MODALITAMCTC", C::Text, 10, true},
        {"VERSIONEMCTC", C::Text, 10, true},
        {"INPUTMCTC", C::Text, 100, true},
        {"OUTPUTMCTC", C::Text, 100, true},
        {"DIRMETEO", C::Text, 200, true},
        {"STAMPANTE", C::Text, 200, true},
        {"AVANZAMENTOMANUALE", C::Bool, -1, false},
        {"OMOLOGAZIONE2R", C::Text, 30, true},
        {"OMOLOGAZIONE34R", C::Text, 30, true},
        {"RAGIONESOCIALE", C::Text, 100, true},
        {"RESPONSABILE", C::Text, 50, true},
        {"INDIRIZZO", C::Text, 50, true},
        {"CAP", C::Text, 5, true},
        {"CITTA", C::Text, 50, true},
        {"PROV", C::Text, 2, true},
        {"TELEFONO", C::Text, 20, true},
        {"FAX", C::Text, 20, true},
        {"VISELENCO", C::Bool, -1, false},
        {"NUOVAATTREZZATURA", C::Bool, -1, false},
        {"DEBUG", C::Bool, -1, false},
        {"INPUTMOTO", C::Text, 150, true},
        {"OUTPUTMOTO", C::Text, 150, true},
        {"OVALIZZAZIONE", C::Bool, -1, false},
        {"SLITTAMENTO", C::Byte, -1, false},
        {"NUMSERIE2R", C::Text, 15, true},
        {"ABILITAWEBCAM", C::Bool, -1, false},
        {"RULLI_NO_BLOCK", C::Bool, -1, false},
        {"RPM_OMOLOGAZIONE_SX", C::Float, 1, false},
        {"RPM_OMOLOGAZIONE_DX", C::Float, 1, false},
        {"PORTAPRESSSX", C::Text, 20, true},
        {"PORTAPRESSDX", C::Text, 20, true},
        {"COEFF_ADERENZA_RULLO_SX", C::Float, 2, false},
        {"COEFF_ADERENZA_RULLO_DX", C::Float, 2, false},
        {"CALCOLOFORZEESTRAPOLATE", C::Bool, -1, false},
        {"PARTITAIVA", C::Text, 15, true},
        {"CODICEIMPRESA", C::Text, 10, true},
        {"OUTPUTCLK", C::Text, 150, true},
        {"LINGUA", C::Int, -1, false},
        {"VERFIRMWARE", C::Text, 50, true},
        {"CHIUDIFINEPROVA", C::Bool, -1, false},
        {"MOTORIBLOCCATIDREVAN", C::Bool, -1, false},
        {"PROVASOSATTIVA", C::Bool, -1, false},
        {"PROVADERATTIVA", C::Bool, -1, false},
        {"RAPPORTOVOLTMM", C::Float, -1, false},
        {"RAPPORTOVOLTMM2", C::Float, -1, false},
        {"PROVA_SOSPENSIONI_PRESENTE", C::Bool, -1, false},
        {"PROVA_DERIVA_PRESENTE", C::Bool, -1, false},
        {"PESE_INTEGRATE", C::Bool, -1, false},
        {"PAESE", C::Int, -1, true},
        {"DATAMESSAINSERVIZIO", C::Date, -1, false},
        {"DATAULTINTERVENTO", C::Date, -1, false},
        {"DATAPENULTMANUTENZIONE", C::Date, -1, false},
        {"DATAULTMANUTENZIONE", C::Date, -1, false},
        {"DATAULTVERIFICA", C::Date, -1, false},
        {"MODELLOSOS", C::Text, 30, true},
        {"NUMSERIESOS", C::Text, 10, true},
        {"MODELLODER", C::Text, 30, true},
        {"NUMSERIEDER", C::Text, 10, true},
    }});
    t.push_back({"LIMITI", "LIMITI", {
        {"ID", C::Auto, -1, false},
        {"CATEGORIA", C::Text, 50, false},
        {"DETTAGLIO", C::Text, 50, false},
        {"DETTAGLIOENG", C::Text, 50, false},
        {"DESCRIZIONE", C::Text, 50, false},
        {"DESCRIZIONEENG", C::Text, 50, false},
        {"IMMDOPO2012", C::Bool, -1, false},
        {"PESANTE", C::Bool, -1, false},
        {"PAESE", C::Int, -1, false},
        {"SOGLIAEFFSERVIZIO", C::Int, -1, false},
        {"SOGLIAEFFFRENOSTAZ", C::Int, -1, false},
        {"SOGLIAASSEPOSTERIORE", C::Int, -1, false},
        {"SOGLIADISSSERVIZIO", C::Int, -1, false},
        {"SOGLIADISSFRENOSTAZ", C::Int, -1, false},
        {"SOGLIADISSSOCCORSO", C::Int, -1, false},
        {"SOGLIAEFFFRENOSTAZCOMB", C::Int, -1, false},
        {"SOGLIAFORZAPEDALE", C::Int, -1, false},
        {"SOGLIAFORZASTAZ", C::Int, -1, false},
        {"SOGLIAFORZALEVA", C::Int, -1, false},
        {"SOGLIAEFFSOCCORSO", C::Float, -1, false},
    }});
    t.push_back({"ARCHIVIO", "ARCHIVIO", {
        {"PROTOCOLLO", C::Text, 10, false},
        {"TARGA", C::Text, 50, false},
        {"TELAIO", C::Text, 50, false},
        {"CAP", C::Text, 5, false},
        {"CITTA", C::Text, 50, false},
        {"PROV", C::Text, 2, false},
        {"TELEFONO", C::Text, 20, false},
        {"FAX", C::Text, 20, false},
    }});
    t.push_back({"TARATURA", "Taratura", taraturaColumns()});
    // Each value of a parameter row is ciphertext; KEYHASH is the keyed hash of the row's
    // section and entry, by which a row is found (see parameterstore.h).
    t.push_back({"PARAMETRI", "Parametri", {
        {"KEYHASH", C::Text, 64, true},
        {"SECTION", C::Blob, -1, false},
        {"ENTRY", C::Blob, -1, false},
        {"VALUE", C::Blob, -1, false},
    }});
    t.push_back({"NOTE", "NOTE", {
        {"CODICE", C::Text, 3, false},
        {"DESCRIZIONE", C::Memo, -1, false},
        {"ID", C::Auto, -1, false},
    }});
    t.push_back({"LANGUAGE", "Language", {
        {"ID", C::Auto, -1, false},
        {"FORMNAME", C::Text, 50, false},
        {"OBJECTNAME", C::Text, 50, false},
        {"PROPERTYNAME", C::Text, 50, false},
        {"ITA", C::Text, 255, false},
        {"ENG", C::Text, 255, false},
        {"ESP", C::Text, 255, false},
        {"FRA", C::Text, 255, false},
        {"DEU", C::Text, 255, false},
        {"L1", C::Text, 255, false},
        {"L2", C::Text, 255, false},
    }});
    t.push_back({"RESPONSABILITECNICI", "responsabilitecnici", {
        {"ID", C::Auto, -1, false},
        {"TECNICO", C::Text, 255, false},
    }});
    t.push_back({"MESSAGETEXT", "MESSAGETEXT", {
        {"ID", C::Auto, -1, false},
        {"ITA", C::Text, 255, false},
        {"ENG", C::Text, 255, false},
        {"ESP", C::Text, 255, false},
        {"SRP", C::Text, 255, false},
        {"FRA", C::Text, 255, false},
        {"POR", C::Text, 255, false},
        {"MAG", C::Text, 255, false},
    }});
    return t;
}


// A failed step of the upgrade: what was being done and the database's word on it.
struct UpgradeError {
    QString text;
};

// Holds the steps of one upgrade. The helpers throw UpgradeError instead of returning a status, so
// a step can assume that the ones before it worked. The class neither begins nor ends a
// transaction: the caller must have one open, and must roll it back when run() throws.
class Upgrade {
public:
    Upgrade(TDM& dm) : m_dm(dm), m_db(dm.database()) {}
    void run();

private:
    // The name must be one listed in buildTables(), because the pointer found is used without a
    // check.
    const TableDef& def(const char* object) const { return *findTable(object); }
    void exec(const QString& sql, const QVariantList& binds = {});
    bool tableExists(const QString& table);
    // The table's actual name in the file (case as created); empty when missing.
    QString actualName(const QString& table);
    // Upper-case column name -> declared type.
    std::map<QString, ColumnType> columns(const QString& table);
    void createIfMissing(const TableDef& t);
    // Adds the described column when the table lacks it; true when it was added.
    bool addIfMissing(const TableDef& t, const char* column);
    void rebuild(const QString& table, const std::map<QString, std::pair<QString, QString>>& changes);
    int rowCount(const QString& table);
    void setFirstRow(const QString& table, const char* column, const QVariant& value);

    void configurazione();

    TDM& m_dm;
    // A QSqlDatabase is a handle: this copy uses the same connection as the caller's, so the
    // transaction begun there covers each query made here.
    QSqlDatabase m_db;
};

// Binds the values to the question marks in order. A failure at either the prepare or the
// execution throws, with the first 120 characters of the statement to show which step it was.
void Upgrade::exec(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(m_db);
    bool ok = q.prepare(sql);
    if (ok) {
        for (const QVariant& b : binds)
            q.addBindValue(b);
        ok = q.exec();
    }
    if (!ok)
        throw UpgradeError{sql.left(120) + ": " + q.lastError().text()};
}

QString Upgrade::actualName(const QString& table)
{
    QSqlQuery q(m_db);
    // SQLite treats table names as equal whatever their case, but compares the text stored in
    // sqlite_master exactly, hence the NOCASE.
    q.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
    q.addBindValue(table);
    if (!q.exec())
        throw UpgradeError{q.lastError().text()};
    return q.next() ? q.value(0).toString() : QString();
}

bool Upgrade::tableExists(const QString& table)
{
    return !actualName(table).isEmpty();
}

std::map<QString, ColumnType> Upgrade::columns(const QString& table)
{
    QSqlQuery q(m_db);
    q.prepare("SELECT name, type, pk FROM pragma_table_info(?)");
    q.addBindValue(table);
    if (!q.exec())
        throw UpgradeError{q.lastError().text()};
    std::map<QString, ColumnType> cols;
    while (q.next())
        cols[q.value(0).toString().toUpper()] = parseDeclaredType(q.value(1).toString(), q.value(2).toInt() == 1);
    return cols;
}

int Upgrade::rowCount(const QString& table)
{
    QSqlQuery q(m_db);
    if (!q.exec("SELECT COUNT(*) FROM " + quotedIdentifier(table)) || !q.next())
        throw UpgradeError{q.lastError().text()};
    return q.value(0).toInt();
}

// Only the table's presence is checked. An existing table is not compared with its description;
// missing columns are left to addIfMissing() and changed types to rebuild().
void Upgrade::createIfMissing(const TableDef& t)
{
    if (!tableExists(t.tableName))
        exec(createTableSql(t));
}

// The result lets the caller give a starting value only to a column that is new, without touching
// one the user may have filled. The column must be in the description `t`, since findColumn()
// returns null for an unknown name.
bool Upgrade::addIfMissing(const TableDef& t, const char* column)
{
    if (columns(t.tableName).count(QString(column).toUpper()))
        return false;
    const ColumnDef* c = findColumn(t, column);
    // Rows already in the table take the default from columnSql(): an empty text, 0 for a required
    // number, and NULL where there is no default.
    exec(QString("ALTER TABLE %1 ADD COLUMN %2").arg(quotedIdentifier(t.tableName), columnSql(*c)));
    return true;
}

void Upgrade::setFirstRow(const QString& table, const char* column, const QVariant& value)
{
    // In an empty table MIN(rowid) is NULL and matches no row, so the statement changes nothing
    // and does not fail.
    exec(QString("UPDATE %1 SET %2 = ? WHERE rowid = (SELECT MIN(rowid) FROM %1)").arg(quotedIdentifier(table), quotedIdentifier(column)),
         {value});
}

// SQLite cannot change a column's type: the table is copied into a new one with the
// changed columns (name -> {column definition, value expression over the old row}), the
// old one dropped and the new one renamed; its indexes and auto-number counter are kept.
// Runs inside the upgrade's transaction.
void Upgrade::rebuild(const QString& tableName, const std::map<QString, std::pair<QString, QString>>& changes)
{
    // The name as stored is needed because the queries below compare it exactly, both in
    // sqlite_master and in sqlite_sequence.
    const QString table = actualName(tableName);
    QString tableSql;
    QStringList indexSql;
    {
        // The reading queries sit in blocks of their own so that they are finished before the
        // DROP: SQLite refuses to drop a table while a read on the same connection is still open.
        QSqlQuery q(m_db);
        // The statements must be read now, as dropping the table removes its indexes as well.
        // Indexes that SQLite makes by itself for a constraint have no SQL text and are skipped.
        q.prepare("SELECT type, sql FROM sqlite_master WHERE tbl_name = ? AND sql IS NOT NULL ORDER BY rowid");
        q.addBindValue(table);
        if (!q.exec())
            throw UpgradeError{q.lastError().text()};
        while (q.next()) {
            if (q.value(0).toString() == "table")
                tableSql = q.value(1).toString();
            else if (q.value(0).toString() == "index")
                indexSql << q.value(1).toString();
        }
    }
    const bool autoIncrement = tableSql.contains("AUTOINCREMENT", Qt::CaseInsensitive);

    QStringList defs, names, exprs;
    {
        QSqlQuery q(m_db);
        q.prepare("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) ORDER BY cid");
        q.addBindValue(table);
        if (!q.exec())
            throw UpgradeError{q.lastError().text()};
        while (q.next()) {
            const QString name = q.value(0).toString();
            names << quotedIdentifier(name);
            // The keys of `changes` must be upper case, or the column is silently copied
            // unchanged. A changed column keeps its place and its old name in `names`, so its new
            // definition must carry the same name for the INSERT to work.
            const auto change = changes.find(name.toUpper());
            if (change != changes.end()) {
                defs << change->second.first;
                exprs << change->second.second;
                continue;
            }
            QString d = quotedIdentifier(name) + " " + q.value(1).toString();
            if (q.value(4).toInt() == 1)
                d += autoIncrement ? " PRIMARY KEY AUTOINCREMENT" : " PRIMARY KEY";
            if (q.value(2).toInt() != 0)
                d += " NOT NULL";
            if (!q.value(3).isNull())
                d += " DEFAULT " + q.value(3).toString();
            defs << d;
            exprs << quotedIdentifier(name);
        }
    }

    // The counter has to be read before the DROP, which deletes its row. A table that has never
    // handed out a number may have no row there; `sequence` then stays invalid and the restore is
    // skipped.
    QVariant sequence;
    if (autoIncrement) {
        QSqlQuery q(m_db);
        q.prepare("SELECT seq FROM sqlite_sequence WHERE name = ?");
        q.addBindValue(table);
        if (q.exec() && q.next())
            sequence = q.value(0);
    }

    const QString temp = table + "_upgrade";
    exec(QString("CREATE TABLE %1 (%2)").arg(quotedIdentifier(temp), defs.join(", ")));
    // Copying in rowid order keeps the rows in sequence even in a table without an integer key,
    // where the copies receive new rowids.
    exec(QString("INSERT INTO %1 (%2) SELECT %3 FROM %4 ORDER BY rowid")
             .arg(quotedIdentifier(temp), names.join(", "), exprs.join(", "), quotedIdentifier(table)));
    exec("DROP TABLE " + quotedIdentifier(table));
    exec(QString("ALTER TABLE %1 RENAME TO %2").arg(quotedIdentifier(temp), quotedIdentifier(table)));
    // The indexes come last because their statements name the table by its final name, and their
    // own names become free only when the old table is dropped.
    for (const QString& sql : indexSql)
        exec(sql);
    // The copy sets the counter to the highest number it contains. If the old counter stood at 12
    // and the last remaining row is 9, the copy gives 9 and MAX restores 12, so numbers of deleted
    // rows are not used again.
    if (sequence.isValid())
        exec("UPDATE sqlite_sequence SET seq = MAX(seq, ?) WHERE name = ?", {sequence, table});
}

// In a new installation createIfMissing() makes the table with all its columns, so the additions
// below find nothing to do and the row inserted near the end brings the starting values. In an
// existing file the additions and rebuilds do the work. The columns are read again before each
// type check, since the steps before it may have changed the table.
void Upgrade::configurazione()
{
    const TableDef& t = def("CONFIGURAZIONE");
    const QString name = t.tableName;
    createIfMissing(t);

    // Company data, added together.
    for (const char* c : {"RAGIONESOCIALE", "RESPONSABILE", "INDIRIZZO", "CAP", "CITTA", "PROV", "TELEFONO", "FAX"})
        addIfMissing(t, c);
    for (const char* c : {"VISELENCO", "NUOVAATTREZZATURA", "DEBUG", "INPUTMOTO"})
        addIfMissing(t, c);

    // Country edition: once a text (the country's name), now its number.
    {
        const auto cols = columns(name);
        const auto paese = cols.find("PAESE");
        if (paese == cols.end()) {
            addIfMissing(t, "PAESE");
        } else if (paese->second.type == ColType::Text || paese->second.type == ColType::Memo) {
            // A row with 'SERBIA' becomes 2. A text not listed, or NULL, falls to ELSE and becomes
            // 0, so the new column, which is NOT NULL, gets a value for each row.
            rebuild(name, {{"PAESE", {columnSql(*findColumn(t, "PAESE")),
                                      "CASE \"PAESE\" WHEN 'SERBIA' THEN 2 WHEN 'UNITED KINGDOM' THEN 1"
                                      " WHEN 'PORTUGAL' THEN 4 ELSE 0 END"}}});
        }
    }

    for (const char* c : {"OUTPUTMOTO", "OUTPUTCLK", "OVALIZZAZIONE", "SLITTAMENTO", "NUMSERIE2R", "ABILITAWEBCAM",
                          "RULLI_NO_BLOCK", "RPM_OMOLOGAZIONE_SX", "RPM_OMOLOGAZIONE_DX", "PORTAPRESSSX",
                          "PORTAPRESSDX", "COEFF_ADERENZA_RULLO_SX", "COEFF_ADERENZA_RULLO_DX",
                          "CALCOLOFORZEESTRAPOLATE", "PARTITAIVA", "CODICEIMPRESA", "BAUDRATE"})
        addIfMissing(t, c);

    // Set only when the column has just been added: the existing row would otherwise hold an empty
    // text here, and NULL in LINGUA below. A value already in the file is left alone.
    if (addIfMissing(t, "VERSIONEMCTC"))
        setFirstRow(name, "VERSIONEMCTC", QString("200"));
    if (addIfMissing(t, "LINGUA"))
        setFirstRow(name, "LINGUA", 1040);

    // Firmware version texts: at least 50 characters.
    {
        const auto cols = columns(name);
        const auto fw = cols.find("VERFIRMWARE");
        if (fw == cols.end())
            addIfMissing(t, "VERFIRMWARE");
        else if (fw->second.type == ColType::Text && fw->second.size < 50)
            rebuild(name, {{"VERFIRMWARE", {columnSql(*findColumn(t, "VERFIRMWARE")), "COALESCE(\"VERFIRMWARE\", '')"}}});
    }

    for (const char* c : {"CHIUDIFINEPROVA", "MOTORIBLOCCATIDREVAN"})
        addIfMissing(t, c);

    // Roller speeds at type approval: decimals, one shown.
    {
        const auto cols = columns(name);
        // Both columns are collected first, so the table is copied once even when both need the
        // change.
        std::map<QString, std::pair<QString, QString>> changes;
        for (const char* c : {"RPM_OMOLOGAZIONE_SX", "RPM_OMOLOGAZIONE_DX"}) {
            const auto it = cols.find(c);
            // A column already declared as a float with one decimal is skipped. Otherwise its
            // values are cast to REAL; a NULL stays NULL, which these columns allow.
            if (it != cols.end() && !(it->second.type == ColType::Float && it->second.size == 1))
                changes[c] = {columnSql(*findColumn(t, c)), QString("CAST(%1 AS REAL)").arg(quotedIdentifier(c))};
        }
        if (!changes.empty())
            rebuild(name, changes);
    }

    for (const char* c : {"DATAMESSAINSERVIZIO", "DATAULTINTERVENTO", "DATAPENULTMANUTENZIONE", "DATAULTMANUTENZIONE",
                          "DATAULTVERIFICA", "MODELLOSOS", "NUMSERIESOS", "MODELLODER", "NUMSERIEDER"})
        addIfMissing(t, c);

    // A new installation: one configuration row with empty values.
    if (rowCount(name) == 0)
        exec(QString("INSERT INTO %1 (\"VERSIONEMCTC\", \"LINGUA\") VALUES (?, ?)").arg(quotedIdentifier(name)),
             {QString("200"), 1040});

    // Slip limit: 0 means never set.
    TDBTable& conf = m_dm.CONFIGURAZIONE;
    // Closed and opened again so that the dataset reads the table after the changes above,
    // including a row that was just inserted.
    conf.close();
    if (!conf.open())
        throw UpgradeError{conf.lastError()};
    if (!conf.isEmpty() && conf.fieldByName("SLITTAMENTO").asInteger() == 0) {
        // The calls stop at the first that fails, and the error then undoes the whole upgrade. A
        // limit other than 0 is never overwritten.
        if (!conf.edit() || !conf.fieldByName("SLITTAMENTO").setAsInteger(18) || !conf.post())
            throw UpgradeError{conf.lastError()};
    }
}

// The order matters at the end: the data is filled in last, when the tables named here exist.
void Upgrade::run()
{
    QString err;
    // The parameter store creates its own table, so PARAMETRI is missing from the
    // createIfMissing() calls below. Its error is rethrown as an UpgradeError so that it leads to
    // the same rollback.
    if (!ParameterStore::createTableIfMissing(m_db, &err))
        throw UpgradeError{err};

    configurazione();

    const TableDef& tabella = def("TABELLA");
    createIfMissing(tabella);
    // Neither column is required, so models already in the table get NULL in both.
    addIfMissing(tabella, "CLASSE");
    addIfMissing(tabella, "PAESE");

    createIfMissing(def("ARCHIVIO"));

    const TableDef& taratura = def("TARATURA");
    createIfMissing(taratura);
    // Only a completely empty table is filled. Each row takes its defaults: CH comes from the
    // auto-number, 1 to 20 in a new table, and the P and V values start as NULL.
    if (rowCount(taratura.tableName) == 0)
        for (int i = 0; i < 20; ++i)
            exec(QString("INSERT INTO %1 DEFAULT VALUES").arg(quotedIdentifier(taratura.tableName)));

    createIfMissing(def("RESPONSABILITECNICI"));

    // Tables that come with an installation: created empty when missing, so the program
    // can open them. This stands in for the installation, which brings them: the program
    // is its own installer here.
    for (const char* object : {"LIMITI", "NOTE", "LANGUAGE", "MESSAGETEXT"})
        createIfMissing(def(object));

    // A new installation: the tester models and the category limits.
    QString err2;
    if (!datiriferimento::riempiTabelle(m_db, &err2))
        throw UpgradeError{err2};
}

} // namespace

// Built at the first call and not changed afterwards, so pointers to its tables and columns stay
// valid while the program runs.
const std::vector<TableDef>& databaseTables()
{
    static const std::vector<TableDef> tables = buildTables();
    return tables;
}

// Accepts either the program's name for a table or its name in the file, ignoring case. Returns
// null when neither matches, which callers must check unless the name is known to be listed.
const TableDef* findTable(const QString& name)
{
    for (const TableDef& t : databaseTables())
        if (name.compare(t.object, Qt::CaseInsensitive) == 0 || name.compare(t.tableName, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// The pointer refers into `table` and is valid only as long as that description is. Null when the
// column is not described.
const ColumnDef* findColumn(const TableDef& table, const QString& column)
{
    for (const ColumnDef& c : table.columns)
        if (column.compare(c.name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// New tables, added columns and rebuilt columns all take their definition from here, so a column
// is declared alike whichever way it came into the file.
QString columnSql(const ColumnDef& c)
{
    QString s = quotedIdentifier(c.name) + " ";
    // SQLite accepts AUTOINCREMENT only on a column declared exactly as INTEGER PRIMARY KEY, so
    // the usual type text, NOT NULL and default are left out.
    if (c.type == ColType::Auto)
        return s + "INTEGER PRIMARY KEY AUTOINCREMENT";
    s += declaredType({c.type, c.size});
    if (c.required)
        s += " NOT NULL";
    // SQLite refuses to add a NOT NULL column to an existing table without a default that is not
    // NULL. PAESE in the configuration therefore ends in NOT NULL DEFAULT 0, while SLITTAMENTO,
    // not required, gets neither. A required date or blob would have no default and could not be
    // added this way; none is described so at present.
    if (c.type == ColType::Text || c.type == ColType::Memo)
        s += " DEFAULT ''";
    else if (c.required && c.type != ColType::Date && c.type != ColType::Blob)
        s += " DEFAULT 0";
    return s;
}

QString createTableSql(const TableDef& table)
{
    QStringList cols;
    for (const ColumnDef& c : table.columns)
        cols << columnSql(c);
    return QString("CREATE TABLE %1 (%2)").arg(quotedIdentifier(table.tableName), cols.join(", "));
}

// Returns false with the reason in `error`, which may be null.
bool AGGIORNA_STRUTTURA_DATABASE(TDM& dm, QString* error)
{
    QString err;
    if (!dm.openDatabase(&err)) {
        if (error)
            *error = err;
        return false;
    }
    QSqlDatabase db = dm.database();
    // In SQLite, creating, altering and dropping tables belong to the transaction too, so a
    // rollback also restores the old structure.
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    try {
        Upgrade(dm).run();
    } catch (const UpgradeError& e) {
        db.rollback();
        // The dataset may have been opened on rows or columns that the rollback has just removed.
        dm.CONFIGURAZIONE.close();
        if (error)
            *error = e.text;
        return false;
    }
    // A failed commit can leave the transaction open, so it is rolled back explicitly. The error
    // text is read first, because the rollback could replace it.
    if (!db.commit()) {
        if (error)
            *error = db.lastError().text();
        db.rollback();
        dm.CONFIGURAZIONE.close();
        return false;
    }
    dm.CONFIGURAZIONE.first();
    return true;
}
