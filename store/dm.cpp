/*
 * Ties a fixed set of table objects to one SQLite file through a named connection. Construction
 * gives the tables their names; setDatabaseFolder then registers the connection and hands its name
 * to each table, so it has to come before openDatabase, which fails while the folder is empty.
 * Closing takes the tables first, then the connection they read through.
 */
#include "store/dm.h"

#include "store/database.h"

#include <QDir>
#include <QSqlError>

#include <atomic>

namespace {
std::atomic<int> g_nextConnection{1};
}

TDM* DM = nullptr;

TDM::TDM()
    : m_connection(QString("tarvisk-dm-%1").arg(g_nextConnection.fetch_add(1)))
{
    if (!DM)
        DM = this;
    for (const TableDef& def : databaseTables())
        if (TDBTable* t = table(def.object))
            t->setTableName(def.tableName);
}

TDM::~TDM()
{
    if (DM == this)
        DM = nullptr;
    // The QSqlDatabase handle inside closeDatabase is gone once it returns; Qt wants no handle
    // left when removeDatabase runs.
    closeDatabase();
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::removeDatabase(m_connection);
}

std::array<TDBTable*, 10> TDM::tables()
{
    return {&TABELLA, &CONFIGURAZIONE, &LIMITI, &ARCHIVIO, &TARATURA,
            &PARAMETRI, &NOTE, &LANGUAGE, &RESPONSABILITECNICI, &MESSAGETEXT};
}

TDBTable* TDM::table(const QString& objectName)
{
    // Entry i here must name entry i of tables(): "LIMITI" at index 2 returns &LIMITI. Reordering
    // one list alone would hand out the wrong table.
    static const char* const names[] = {"TABELLA", "CONFIGURAZIONE", "LIMITI", "ARCHIVIO", "TARATURA",
                                        "PARAMETRI", "NOTE", "LANGUAGE", "RESPONSABILITECNICI", "MESSAGETEXT"};
    const auto all = tables();
    for (size_t i = 0; i < all.size(); ++i)
        if (objectName.compare(names[i], Qt::CaseInsensitive) == 0)
            return all[i];
    return nullptr;
}

QString TDM::databaseFile() const
{
    return m_folder.isEmpty() ? QString() : m_folder + "/" + kDatabaseFileName;
}

void TDM::setDatabaseFolder(const QString& folder)
{
    closeDatabase();
    m_folder = QDir::cleanPath(QString(folder).replace('\\', '/'));
    {
        QSqlDatabase db = QSqlDatabase::contains(m_connection) ? QSqlDatabase::database(m_connection, false)
                                                               : QSqlDatabase::addDatabase("QSQLITE", m_connection);
        db.setDatabaseName(databaseFile());
        db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000");
    }
    for (TDBTable* t : tables())
        t->setConnectionName(m_connection);
}

bool TDM::openDatabase(QString* error)
{
    if (m_folder.isEmpty()) {
        if (error)
            *error = "no database folder";
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (db.isOpen())
        return true;
    // SQLite creates a missing file but not a missing folder; a failed mkpath surfaces as the open
    // error below.
    QDir().mkpath(m_folder);
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    return true;
}

void TDM::closeDatabase()
{
    for (TDBTable* t : tables())
        t->close();
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
}

QSqlDatabase TDM::database() const
{
    return QSqlDatabase::database(m_connection, false);
}
