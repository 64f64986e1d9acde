#pragma once
// A thin dataset over one SQLite table: the program reads and writes its configuration and
// reference tables with a cursor: open, first, next, fieldByName, edit, post. The table is read into
// memory when it is opened (or its filter or active index changes); the cursor starts on the
// first row, so `fieldByName` of a freshly opened configuration table reads its one row.
// Rows written through another table object are seen after refresh() (or close and open).
//
// Filters are WHERE texts written by the program with "?" (or ":name") placeholders and
// bound values; a value that comes from anywhere else is always bound, never pasted into
// the text.
//
// Text columns declared TEXT(n) hold at most n characters: a longer value is cut on write. Columns declared NOT NULL never receive a null: a null
// becomes the type's empty value.

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <vector>

// An SQL identifier (table, column, index name) in double quotes, inner quotes doubled:
// the one quoting of names for every statement the store builds.
QString quotedIdentifier(const QString& name);

class TDBTable;

// Column kinds of the program's tables, and how each is declared in SQLite.
enum class ColType { Auto, Text, Memo, Int, Byte, Bool, Float, Date, Blob };

// Declared type of a column (size: characters of a text, decimals of a float, -1 none).
struct ColumnType {
    ColType type = ColType::Memo;
    int size = -1;
};
// Parses a declared SQLite type such as "TEXT(50)", "FLOAT(1)", "BOOLEAN".
ColumnType parseDeclaredType(const QString& declared, bool primaryKey);
// The declared type that parseDeclaredType reads back (without constraints).
QString declaredType(ColumnType t);

// One column of the current row: reads convert the stored value, writes go into the
// edit buffer (the table must be in edit or append state).
class TDBField {
public:
    TDBField() = default;
    bool isValid() const { return m_table && m_col >= 0; }
    QString name() const;
    ColumnType type() const;

    QVariant value() const;
    bool isNull() const;
    QString asString() const;
    int asInteger() const;
    double asFloat() const;
    bool asBoolean() const;
    // Dates are stored as ISO text ("yyyy-MM-dd" for date columns); a number is read as
    // days since 30 December 1899. Null or unreadable gives an invalid QDateTime.
    QDateTime asDateTime() const;

    bool setValue(const QVariant& v);
    bool setAsString(const QString& s) { return setValue(s); }
    bool setAsInteger(int v) { return setValue(v); }
    bool setAsFloat(double v) { return setValue(v); }
    bool setAsBoolean(bool v) { return setValue(v); }
    bool setAsDateTime(const QDateTime& v) { return setValue(v); }
    bool clear() { return setValue(QVariant()); }

private:
    friend class TDBTable;
    TDBField(const TDBTable* t, int col) : m_table(const_cast<TDBTable*>(t)), m_col(col) {}
    TDBTable* m_table = nullptr;
    int m_col = -1;
};

class TDBTable {
public:
    enum class State { Inactive, Browse, Edit, Insert };

    TDBTable() = default;
    TDBTable(const QString& connectionName, const QString& tableName)
        : m_connection(connectionName), m_tableName(tableName) {}
    TDBTable(const TDBTable&) = delete;
    TDBTable& operator=(const TDBTable&) = delete;

    // Where the table lives: a named QSqlDatabase connection and the table's name.
    void setConnectionName(const QString& name);
    QString connectionName() const { return m_connection; }
    void setTableName(const QString& name);
    QString tableName() const { return m_tableName; }
    QSqlDatabase database() const;
    bool exists() const;

    // Opens the table (no effect when open); false with lastError() when the table is
    // missing, the connection cannot be opened or the filter is not valid SQL.
    bool open();
    // Closes; pending edits are dropped.
    void close();
    bool active() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    // Reads the rows again, keeping the cursor on the same row when it still passes.
    bool refresh();

    // Navigation. Moving with pending edits posts them first.
    void first();
    void next();
    void prior();
    void last();
    bool eof() const;
    bool bof() const { return m_bof; }
    int recordCount() const { return static_cast<int>(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    // 1-based number of the current row, 0 when there is none.
    int recNo() const;

    // The column of the current row; an invalid field (reads empty, writes refused) when
    // the table has no such column. Names compare without case.
    TDBField fieldByName(const QString& name) const;
    bool hasField(const QString& name) const { return columnIndex(name) >= 0; }
    QStringList fieldNames() const;

    // Editing: edit() the current row or append() a new one, set fields, post(). post()
    // writes only the columns that were set and then reads the row back (defaults, auto
    // number) and stays on it.
    bool edit();
    bool append();
    bool post();
    void cancel();

    // Filter: a WHERE text with placeholders and its bound values; takes effect while
    // filtered() is on. Changing either re-reads an open table.
    void setFilter(const QString& where, const QVariantList& binds = {});
    QString filter() const { return m_filter; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }

    // Moves to the first row (in the current order) whose column equals the value, text
    // compared exactly or without case; false and the cursor unchanged when none does.
    bool locate(const QString& column, const QVariant& value, bool caseInsensitive = false);

    // Active index: rows are read in the order of its fields (then table order). An empty
    // name clears it. The name may carry the extension VerificaIndice adds. False when the
    // table has no such index (the active index is then cleared).
    bool setIndexName(const QString& name);
    QString indexName() const { return m_indexName; }
    QStringList indexFields() const { return m_indexFields; }

    QString lastError() const { return m_error; }

private:
    friend class TDBField;
    struct Column {
        QString name;
        ColumnType type;
        bool notNull = false;
    };
    struct Row {
        qint64 rowid = 0;
        QVector<QVariant> values;
    };

    int columnIndex(const QString& name) const;
    bool readColumns();
    bool load(qint64 keepRowid);
    bool readRow(qint64 rowid, QVector<QVariant>& values);
    QVariant currentValue(int col) const;
    bool setBufferValue(int col, const QVariant& v);
    QVariant toStored(const Column& c, const QVariant& v) const;
    bool checkBrowse();
    void fail(const QString& message);

    QString m_connection;
    QString m_tableName;
    State m_state = State::Inactive;
    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
    int m_cursor = 0;          // index into m_rows; == size() at eof
    bool m_bof = true;
    bool m_eofFlag = true;
    QVector<QVariant> m_buffer;  // edit / insert buffer
    std::vector<bool> m_changed;
    QString m_filter;
    QVariantList m_binds;
    bool m_filtered = false;
    QString m_indexName;
    QStringList m_indexFields;
    QString m_error;
};

// Extension of the names VerificaIndice returns.
inline constexpr const char* kIndexExtension = "IND";

// Makes sure the table has an index on the fields (names separated by ";") and returns
// its name + "." + kIndexExtension, for the caller to make it the table's active index.
// With createFlag 0 an index is only looked up; otherwise a missing one is created and
// named TABLE_FIELD1_FIELD2 (TABLE: the table name up to its first ".", upper case). The
// table's active index is cleared first. Returns an empty text when no index can be had
// (unknown table or field, database error); never throws.
QString VerificaIndice(TDBTable& table, const QString& fields, int createFlag);
