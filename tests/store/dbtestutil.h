#pragma once
// Helpers of the database tests: the sqlite3 command-line shell, run on a database file, to
// build fixtures in an older structure and to look at what the program wrote.

#include "testutil.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <gtest/gtest.h>

namespace dbtest {

// Runs SQL (several statements allowed) through sqlite3 on the file; the output, rows as
// "a|b|c" lines, trimmed. A failure of the shell fails the test.
inline QString sqlite(const QString& file, const QString& sql)
{
    QByteArray out;
    const int rc = testutil::run("sqlite3", {"-batch", file, sql}, &out);
    EXPECT_EQ(rc, 0) << "sqlite3 failed on: " << sql.toStdString() << "\n" << out.toStdString();
    return QString::fromUtf8(out).trimmed();
}

// Holds an exclusive lock on a database file for its life (nothing for an empty name), as
// another program writing to it would.
class DatabaseLock {
public:
    explicit DatabaseLock(const QString& file)
    {
        if (file.isEmpty())
            return;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", m_name);
            db.setDatabaseName(file);
            EXPECT_TRUE(db.open());
            EXPECT_TRUE(QSqlQuery(db).exec("BEGIN EXCLUSIVE"));
            EXPECT_TRUE(QSqlQuery(db).exec("SELECT COUNT(*) FROM sqlite_schema"));
        }
        m_held = true;
    }
    ~DatabaseLock()
    {
        if (!m_held)
            return;
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            QSqlQuery(db).exec("ROLLBACK");
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

private:
    QString m_name = "dbtest-lock";
    bool m_held = false;
};

// A closed connection that will not wait for a lock when it opens: a locked file fails at once.
inline void noBusyWait(const QString& connection)
{
    QSqlDatabase::database(connection, false).setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
}

// The whole database as SQL text.
inline QString dump(const QString& file)
{
    return sqlite(file, ".dump");
}

} // namespace dbtest
