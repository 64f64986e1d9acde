#pragma once
// Helpers of the database tests: the sqlite3 command-line shell, run on a database file, to
// build fixtures in an older structure and to look at what the program wrote.

#include "testutil.h"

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

// The whole database as SQL text.
inline QString dump(const QString& file)
{
    return sqlite(file, ".dump");
}

} // namespace dbtest
