/*
 * Gives a SQLite table a record cursor. Opening reads the column structure and copies the selected
 * rows into memory; moving the cursor works on that copy, while edit and append fill a buffer that
 * post writes back by rowid or as a new row. The column types parsed from the declared text decide
 * how values are converted on write and compared in searches. Moves, reloads and searches post a
 * pending edit first through checkBrowse and stop if that fails. A field holds its table and a
 * column number and so follows the cursor. VerificaIndice finds or creates the index whose name
 * setIndexName then turns into a row order.
 */
#include "store/dbtable.h"

#include "common/helpers.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <exception>

// Makes a name usable in SQL text, where it cannot be bound as a value. An inner quote is doubled,
// so a"b becomes "a""b" and does not end the identifier early.
QString quotedIdentifier(const QString& name)
{
    QString s = name;
    s.replace('"', "\"\"");
    return '"' + s + '"';
}

namespace {


// SQLite may hold text in a column of any declared type except an integer primary key, so the
// conversions below look at the value itself and not at the column.
bool isText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString;
}

// Decides whether locate compares as numbers. Dates are not among them: they are compared as text.
bool isNumeric(ColType t)
{
    switch (t) {
    case ColType::Auto:
    case ColType::Int:
    case ColType::Byte:
    case ColType::Bool:
    case ColType::Float:
        return true;
    default:
        return false;
    }
}

qint64 toInteger(const QVariant& v)
{
    if (v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // nearbyint follows the current rounding mode, by default to the even neighbour on a tie:
        // 2.5 gives 2 and 3.5 gives 4.
        return static_cast<qint64>(std::nearbyint(v.toDouble()));
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        if (s.compare("True", Qt::CaseInsensitive) == 0)
            return 1;
        bool ok = false;
        const qint64 n = s.toLongLong(&ok);
        return ok ? n : 0;
    }
    default: {
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        return ok ? n : 0;
    }
    }
}

double toReal(const QVariant& v)
{
    if (v.isNull())
        return 0.0;
    if (isText(v))
        return ConvertiInFloat(v.toString());
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1.0 : 0.0;
    return v.toDouble();
}

// Text counts as true for "True", "T" or "1", the words in any letter case; other text, even "2",
// is false. A number is true when it is not 0.
bool toBool(const QVariant& v)
{
    if (v.isNull())
        return false;
    if (isText(v)) {
        const QString s = v.toString().trimmed();
        return s.compare("True", Qt::CaseInsensitive) == 0 || s == "1"
            || s.compare("T", Qt::CaseInsensitive) == 0;
    }
    return toReal(v) != 0.0;
}

const QDate kDateEpoch(1899, 12, 30);

QDateTime toDateTime(const QVariant& v)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return v.toDate().startOfDay();
    case QMetaType::QString: {
        // ISO text with a time is tried first, then a bare date, which gets the start of its day.
        // Text that is neither gives an invalid QDateTime, as a null does.
        const QString s = v.toString().trimmed();
        QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
        if (dt.isValid())
            return dt;
        const QDate d = QDate::fromString(s, Qt::ISODate);
        return d.isValid() ? d.startOfDay() : QDateTime();
    }
    default: {
        // Days since 30 December 1899, the time of day as the fraction.
        const double days = v.toDouble();
        // The whole part selects the day and the rest the time, rounded to the millisecond: 2.25
        // is day 2, 1 January 1900, plus 21600000 ms, so 06:00.
        const double whole = std::floor(days);
        const auto ms = static_cast<qint64>(std::nearbyint((days - whole) * 86400000.0));
        return kDateEpoch.addDays(static_cast<qint64>(whole)).startOfDay().addMSecs(ms);
    }
    }
}

} // namespace

// --- declared types --------------------------------------------------------------------

ColumnType parseDeclaredType(const QString& declared, bool primaryKey)
{
    // Splits the upper-cased text into a type word and an optional size: "varchar(50)" gives
    // VARCHAR and 50. A second number in the brackets is accepted and dropped. A word with digits,
    // such as INT8, does not match; the whole text is then the base and there is no size.
    static const QRegularExpression re(R"(^\s*([A-Z ]+?)\s*(?:\(\s*(\d+)\s*(?:,\s*\d+\s*)?\))?\s*$)");
    const auto m = re.match(declared.toUpper());
    const QString base = m.hasMatch() ? m.captured(1) : declared.toUpper().trimmed();
    const int size = m.hasMatch() && !m.captured(2).isEmpty() ? m.captured(2).toInt() : -1;
    if (primaryKey && base.contains("INT"))
        return {ColType::Auto, -1};
    if (base == "BOOLEAN" || base == "BOOL")
        return {ColType::Bool, -1};
    // Must be tested before the general INT case below, which would also match TINYINT.
    if (base == "TINYINT" || base == "BYTE")
        return {ColType::Byte, -1};
    if (base == "DATE" || base == "DATETIME")
        return {ColType::Date, -1};
    if (base.contains("INT"))
        return {ColType::Int, -1};
    // A text type with a size above 0 is a Text that gets cut on write; without a size, or with 0,
    // it is a Memo of free length.
    if (base.contains("CHAR") || base.contains("TEXT") || base.contains("CLOB"))
        return size > 0 ? ColumnType{ColType::Text, size} : ColumnType{ColType::Memo, -1};
    if (base.contains("REAL") || base.contains("FLOA") || base.contains("DOUB"))
        return {ColType::Float, size};
    if (base.contains("BLOB") || base.isEmpty())
        return {ColType::Blob, -1};
    // A type word not recognised above, such as NUMERIC, is treated as text without a limit.
    return {ColType::Memo, -1};
}

// The counterpart of parseDeclaredType: FLOAT(1) and TEXT(50) come back with the same type and
// size. Auto and Int share INTEGER, and reading back tells them apart by the primary key.
QString declaredType(ColumnType t)
{
    switch (t.type) {
    case ColType::Auto:
    case ColType::Int:
        return "INTEGER";
    case ColType::Byte:
        return "TINYINT";
    case ColType::Bool:
        return "BOOLEAN";
    case ColType::Float:
        return t.size >= 0 ? QString("FLOAT(%1)").arg(t.size) : QString("FLOAT");
    case ColType::Date:
        return "DATE";
    case ColType::Text:
        return QString("TEXT(%1)").arg(t.size);
    case ColType::Memo:
        return "TEXT";
    case ColType::Blob:
        return "BLOB";
    }
    return "TEXT";
}

// --- TDBField --------------------------------------------------------------------------

QString TDBField::name() const
{
    return isValid() ? m_table->m_columns[static_cast<size_t>(m_col)].name : QString();
}

ColumnType TDBField::type() const
{
    return isValid() ? m_table->m_columns[static_cast<size_t>(m_col)].type : ColumnType{};
}

QVariant TDBField::value() const
{
    // Asks the table at each call, so the same field gives another value after the cursor moves,
    // and the buffered value during an edit.
    return isValid() ? m_table->currentValue(m_col) : QVariant();
}

bool TDBField::isNull() const
{
    return value().isNull();
}

QString TDBField::asString() const
{
    // Null gives an empty string, the same as an empty text; use isNull to tell them apart.
    const QVariant v = value();
    if (v.isNull())
        return {};
    switch (type().type) {
    case ColType::Bool:
        return toBool(v) ? QStringLiteral("True") : QStringLiteral("False");
    case ColType::Float:
        // Fifteen significant digits hide the binary tail of a double, and 12.0 prints as 12. Text
        // found in a float column is returned as it stands.
        if (!isText(v))
            return QString::number(v.toDouble(), 'g', 15);
        break;
    default:
        break;
    }
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

int TDBField::asInteger() const
{
    return static_cast<int>(toInteger(value()));
}

double TDBField::asFloat() const
{
    return toReal(value());
}

bool TDBField::asBoolean() const
{
    return toBool(value());
}

QDateTime TDBField::asDateTime() const
{
    return toDateTime(value());
}

bool TDBField::setValue(const QVariant& v)
{
    // Fails on an invalid field, and on a table that is not in edit or insert state.
    return isValid() && m_table->setBufferValue(m_col, v);
}

// --- TDBTable --------------------------------------------------------------------------

void TDBTable::setConnectionName(const QString& name)
{
    // The rows and columns in memory belong to the old connection, so they are dropped first.
    // close does not post: a pending edit is lost.
    close();
    m_connection = name;
}

void TDBTable::setTableName(const QString& name)
{
    close();
    m_tableName = name;
}

QSqlDatabase TDBTable::database() const
{
    // The true argument opens the connection if it is not open yet; callers still have to check
    // isOpen.
    return QSqlDatabase::database(m_connection, true);
}

bool TDBTable::exists() const
{
    // Asks the file, so it works on a table that is not open. The name is compared without regard
    // to case, as SQLite does with table names.
    QSqlDatabase db = database();
    if (!db.isOpen() || m_tableName.isEmpty())
        return false;
    QSqlQuery q(db);
    q.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
    q.addBindValue(m_tableName);
    return q.exec() && q.next();
}

void TDBTable::fail(const QString& message)
{
    m_error = message;
}

bool TDBTable::readColumns()
{
    m_columns.clear();
    QSqlDatabase db = database();
    if (!db.isOpen()) {
        fail(QString("database not open: %1").arg(db.lastError().text()));
        return false;
    }
    if (!exists()) {
        fail(QString("no such table: %1").arg(m_tableName));
        return false;
    }
    QSqlQuery q(db);
    q.prepare("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?) ORDER BY cid");
    q.addBindValue(m_tableName);
    if (!q.exec()) {
        fail(q.lastError().text());
        return false;
    }
    while (q.next()) {
        Column c;
        c.name = q.value(0).toString();
        c.type = parseDeclaredType(q.value(1).toString(), q.value(3).toInt() == 1);
        c.notNull = q.value(2).toInt() != 0;
        m_columns.push_back(c);
    }
    return !m_columns.empty();
}

int TDBTable::columnIndex(const QString& name) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

QStringList TDBTable::fieldNames() const
{
    QStringList names;
    for (const Column& c : m_columns)
        names << c.name;
    return names;
}

static QString columnList(const QStringList& names)
{
    QStringList q;
    for (const QString& n : names)
        q << quotedIdentifier(n);
    return q.join(", ");
}

// Reads all rows again and puts the cursor on the one with keepRowid, or on the first if it is not
// found; callers pass -1 when there is no row to keep.
bool TDBTable::load(qint64 keepRowid)
{
    m_rows.clear();
    // The rowid comes first in the select list, which is why column i is read from i + 1 below.
    QString sql = QString("SELECT rowid, %1 FROM %2").arg(columnList(fieldNames()), quotedIdentifier(m_tableName));
    if (m_filtered && !m_filter.trimmed().isEmpty())
        sql += " WHERE (" + m_filter + ")";
    QStringList order;
    for (const QString& f : m_indexFields)
        order << quotedIdentifier(f);
    // The rowid as last key gives rows with equal index fields a fixed order, and it is the whole
    // order when no index is set.
    order << "rowid";
    sql += " ORDER BY " + order.join(", ");

    QSqlQuery q(database());
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    if (ok) {
        if (m_filtered)
            for (const QVariant& b : m_binds)
                q.addBindValue(b);
        ok = q.exec();
    }
    if (!ok) {
        // After a failure the table shows as empty, with both ends flagged. The state is not
        // changed here; open sets it back to Inactive itself.
        fail(q.lastError().text());
        m_cursor = 0;
        m_bof = m_eofFlag = true;
        return false;
    }
    const int n = static_cast<int>(m_columns.size());
    while (q.next()) {
        Row r;
        r.rowid = q.value(0).toLongLong();
        r.values.resize(n);
        for (int i = 0; i < n; ++i)
            r.values[i] = q.value(i + 1);
        m_rows.push_back(std::move(r));
    }
    m_cursor = 0;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].rowid == keepRowid) {
            m_cursor = static_cast<int>(i);
            break;
        }
    m_bof = m_cursor == 0;
    m_eofFlag = m_rows.empty();
    return true;
}

bool TDBTable::readRow(qint64 rowid, QVector<QVariant>& values)
{
    // Fetches what SQLite really stored, including column defaults and type conversions the buffer
    // does not know about.
    QSqlQuery q(database());
    q.prepare(QString("SELECT %1 FROM %2 WHERE rowid = ?").arg(columnList(fieldNames()), quotedIdentifier(m_tableName)));
    q.addBindValue(rowid);
    if (!q.exec() || !q.next()) {
        fail(q.lastError().text());
        return false;
    }
    values.resize(static_cast<int>(m_columns.size()));
    for (int i = 0; i < values.size(); ++i)
        values[i] = q.value(i);
    return true;
}

bool TDBTable::open()
{
    // An open table is not read again; refresh does that.
    if (active())
        return true;
    m_error.clear();
    if (!readColumns())
        return false;
    m_state = State::Browse;
    if (!load(-1)) {
        m_state = State::Inactive;
        return false;
    }
    return true;
}

// The filter and the index fields are kept, so opening again applies them.
void TDBTable::close()
{
    m_state = State::Inactive;
    m_rows.clear();
    m_columns.clear();
    m_buffer.clear();
    m_changed.clear();
    m_cursor = 0;
    m_bof = m_eofFlag = true;
}

bool TDBTable::refresh()
{
    if (!active())
        return false;
    if (!checkBrowse())
        return false;
    // Taken after the pending edit is posted, so a row just appended stays the current one.
    const qint64 keep = m_rows.empty() ? -1 : m_rows[static_cast<size_t>(m_cursor)].rowid;
    return load(keep);
}

bool TDBTable::checkBrowse()
{
    // A failed post leaves the state and the buffer as they are; the caller can correct the values
    // or cancel.
    if (m_state == State::Edit || m_state == State::Insert)
        return post();
    return true;
}

void TDBTable::first()
{
    if (!active() || !checkBrowse())
        return;
    m_cursor = 0;
    m_bof = true;
    m_eofFlag = m_rows.empty();
}

void TDBTable::next()
{
    if (!active() || !checkBrowse())
        return;
    // On the last row the cursor stays and only eof is raised. With three rows, the third next()
    // after first() ends a loop on eof while recNo still says 3.
    if (m_cursor + 1 < recordCount()) {
        ++m_cursor;
        m_bof = false;
        m_eofFlag = false;
    } else {
        m_eofFlag = true;
    }
}

void TDBTable::prior()
{
    if (!active() || !checkBrowse())
        return;
    if (m_cursor > 0) {
        --m_cursor;
        m_eofFlag = false;
        m_bof = false;
    } else {
        m_bof = true;
    }
}

void TDBTable::last()
{
    if (!active() || !checkBrowse())
        return;
    // Raises eof at once although the cursor is on a valid row, so a backward loop must test bof
    // instead.
    m_cursor = m_rows.empty() ? 0 : recordCount() - 1;
    m_eofFlag = true;
    m_bof = m_rows.empty();
}

bool TDBTable::eof() const
{
    // A closed table counts as being at its end, so a loop on eof does not run on it.
    return !active() || m_eofFlag;
}

int TDBTable::recNo() const
{
    return active() && !m_rows.empty() ? m_cursor + 1 : 0;
}

TDBField TDBTable::fieldByName(const QString& name) const
{
    // An unknown name gives a field with column -1. The field keeps a pointer to this table and
    // must not outlive it.
    return TDBField(this, columnIndex(name));
}

QVariant TDBTable::currentValue(int col) const
{
    if (col < 0 || !active())
        return {};
    // During an edit or insert the buffer is what is read. In a new row, columns not set yet read
    // as null, and their database defaults appear after post.
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer.value(col);
    if (m_rows.empty())
        return {};
    return m_rows[static_cast<size_t>(m_cursor)].values.value(col);
}

QVariant TDBTable::toStored(const Column& c, const QVariant& v) const
{
    // A null text (QString()) is a null too: Qt 6's QVariant does not count it as one.
    const bool nullText = v.typeId() == QMetaType::QString && v.toString().isNull();
    // A null is kept where the column allows it. In a NOT NULL column it becomes an empty text or
    // blob, or 0, since SQLite would refuse the row otherwise.
    if (v.isNull() || nullText) {
        if (!c.notNull)
            return {};
        switch (c.type.type) {
        case ColType::Text:
        case ColType::Memo:
        case ColType::Date:
            return QString("");
        case ColType::Blob:
            return QByteArray("");
        default:
            return qlonglong(0);
        }
    }
    switch (c.type.type) {
    case ColType::Text: {
        QString s = v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15) : v.toString();
        // Cuts silently: "ABCDE" in a TEXT(3) column is stored as "ABC".
        if (c.type.size >= 0 && s.size() > c.type.size)
            s.truncate(c.type.size);
        return s;
    }
    case ColType::Memo:
        return v.toString();
    case ColType::Auto:
    case ColType::Int:
    case ColType::Byte:
        return qlonglong(toInteger(v));
    case ColType::Bool:
        return qlonglong(toBool(v) ? 1 : 0);
    case ColType::Float:
        return toReal(v);
    case ColType::Date:
        // Dates are stored as ISO text, and the time of a QDateTime is dropped. Other values pass
        // unchanged, and toDateTime reads both text and day numbers back.
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().toString(Qt::ISODate);
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date().toString(Qt::ISODate);
        return v;
    case ColType::Blob:
        return v.toByteArray();
    }
    return v;
}

bool TDBTable::setBufferValue(int col, const QVariant& v)
{
    if (m_state != State::Edit && m_state != State::Insert) {
        fail(QString("%1: not in edit mode").arg(m_tableName));
        return false;
    }
    // The conversion happens here and not at post, so reading the field back already shows the cut
    // or converted value. The column is marked even when the value is the same as before. col must
    // be a valid column; TDBField::setValue checks that.
    m_buffer[col] = toStored(m_columns[static_cast<size_t>(col)], v);
    m_changed[static_cast<size_t>(col)] = true;
    return true;
}

bool TDBTable::edit()
{
    // A second call keeps the running edit with the values already set.
    if (m_state == State::Edit || m_state == State::Insert)
        return true;
    if (!active() || m_rows.empty()) {
        fail(QString("%1: no row to edit").arg(m_tableName));
        return false;
    }
    m_buffer = m_rows[static_cast<size_t>(m_cursor)].values;
    // Only marked columns go into the UPDATE, so what another connection wrote to the others is
    // not overwritten.
    m_changed.assign(m_columns.size(), false);
    m_state = State::Edit;
    return true;
}

bool TDBTable::append()
{
    if (!active()) {
        fail(QString("%1: table not open").arg(m_tableName));
        return false;
    }
    if (!checkBrowse())
        return false;
    // The buffer starts with nulls, and the cursor stays where it was until post.
    m_buffer = QVector<QVariant>(static_cast<int>(m_columns.size()));
    m_changed.assign(m_columns.size(), false);
    m_state = State::Insert;
    return true;
}

void TDBTable::cancel()
{
    // The cursor has not moved, so after a cancelled append the earlier row is current again.
    if (m_state == State::Edit || m_state == State::Insert)
        m_state = State::Browse;
    m_buffer.clear();
    m_changed.clear();
}

bool TDBTable::post()
{
    // With nothing pending this succeeds on an open table, so callers need not check the state
    // first.
    if (m_state != State::Edit && m_state != State::Insert)
        return active();
    QStringList names;
    QVariantList values;
    // Names and values are gathered in the same order, which the question marks of both statements
    // rely on.
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_changed[i]) {
            names << m_columns[i].name;
            values << m_buffer[static_cast<int>(i)];
        }
    QSqlQuery q(database());
    if (m_state == State::Edit) {
        const qint64 rowid = m_rows[static_cast<size_t>(m_cursor)].rowid;
        // An edit without a marked column runs no statement and still ends successfully.
        if (!names.isEmpty()) {
            QStringList sets;
            for (const QString& n : names)
                sets << quotedIdentifier(n) + " = ?";
            q.prepare(QString("UPDATE %1 SET %2 WHERE rowid = ?").arg(quotedIdentifier(m_tableName), sets.join(", ")));
            for (const QVariant& v : values)
                q.addBindValue(v);
            q.addBindValue(rowid);
            if (!q.exec()) {
                fail(q.lastError().text());
                return false;
            }
            // A row another connection deleted since it was read matches nothing: the
            // update stored nothing, which is no success to report.
            if (q.numRowsAffected() == 0) {
                fail(QString("%1: the row being edited is no longer in the table").arg(m_tableName));
                return false;
            }
            QVector<QVariant> stored;
            if (readRow(rowid, stored))
                m_rows[static_cast<size_t>(m_cursor)].values = stored;
        }
    } else {
        QString sql;
        if (names.isEmpty()) {
            // SQLite accepts no empty column list, so a row without any value needs this form.
            sql = QString("INSERT INTO %1 DEFAULT VALUES").arg(quotedIdentifier(m_tableName));
        } else {
            QStringList marks;
            for (int i = 0; i < names.size(); ++i)
                marks << "?";
            sql = QString("INSERT INTO %1 (%2) VALUES (%3)").arg(quotedIdentifier(m_tableName), columnList(names), marks.join(", "));
        }
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec()) {
            fail(q.lastError().text());
            return false;
        }
        Row r;
        r.rowid = q.lastInsertId().toLongLong();
        if (!readRow(r.rowid, r.values))
            r.values = m_buffer;
        // The new row goes to the end of the rows in memory, whatever the index order or the
        // filter says; the next load places it properly or leaves it out.
        m_rows.push_back(std::move(r));
        m_cursor = recordCount() - 1;
        m_bof = false;
        m_eofFlag = false;
    }
    // Reached on success only: the error returns above keep the edit open.
    m_state = State::Browse;
    m_buffer.clear();
    m_changed.clear();
    return true;
}

void TDBTable::setFilter(const QString& where, const QVariantList& binds)
{
    // where is SQL text and its question marks take binds in order. It takes effect while
    // filtering is switched on; the reload then goes back to the first row.
    m_filter = where;
    m_binds = binds;
    if (active() && m_filtered && checkBrowse())
        load(-1);
}

void TDBTable::setFiltered(bool on)
{
    if (m_filtered == on)
        return;
    // Reloads even without a filter text, so a real switch also moves the cursor to the first row.
    m_filtered = on;
    if (active() && checkBrowse())
        load(-1);
}

bool TDBTable::locate(const QString& column, const QVariant& value, bool caseInsensitive)
{
    // Searches the rows in memory, so rows hidden by the filter are not found. The first match in
    // the current order wins; without one the cursor stays where it was.
    const int col = columnIndex(column);
    if (!active() || col < 0 || !checkBrowse())
        return false;
    const bool numeric = isNumeric(m_columns[static_cast<size_t>(col)].type.type);
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const QVariant& stored = m_rows[i].values[col];
        bool match;
        // A null matches only a null, not 0 or an empty text. In numeric columns 5 and 5.0 are
        // equal, and caseInsensitive has an effect on the other columns alone.
        if (stored.isNull() || value.isNull())
            match = stored.isNull() && value.isNull();
        else if (numeric)
            match = toReal(stored) == toReal(value);
        else
            match = stored.toString().compare(value.toString(), cs) == 0;
        if (match) {
            m_cursor = static_cast<int>(i);
            m_bof = m_cursor == 0;
            m_eofFlag = false;
            return true;
        }
    }
    return false;
}

// The fields of an index of this table, in key order; empty when there is none.
static QStringList indexColumns(QSqlDatabase db, const QString& table, const QString& index, QString* canonicalName)
{
    QSqlQuery q(db);
    q.prepare("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE"
              " AND name = ? COLLATE NOCASE");
    q.addBindValue(table);
    q.addBindValue(index);
    if (!q.exec() || !q.next())
        return {};
    // The name as spelled in the database, which may differ in case from the one asked for.
    const QString name = q.value(0).toString();
    if (canonicalName)
        *canonicalName = name;
    q.finish();
    QSqlQuery c(db);
    c.prepare("SELECT name FROM pragma_index_info(?) ORDER BY seqno");
    c.addBindValue(name);
    QStringList cols;
    if (c.exec())
        while (c.next()) {
            if (c.value(0).isNull())
                return {};  // an index on an expression
            cols << c.value(0).toString();
        }
    return cols;
}

bool TDBTable::setIndexName(const QString& name)
{
    // The name is accepted with or without the extension. An empty one returns to rowid order, and
    // so does an unknown one, which also gives false.
    QString base = name.trimmed();
    const QString ext = QString(".") + kIndexExtension;
    if (base.endsWith(ext, Qt::CaseInsensitive))
        base.chop(ext.size());
    QStringList fields;
    QString canonical;
    bool ok = true;
    if (!base.isEmpty()) {
        fields = indexColumns(database(), m_tableName, base, &canonical);
        ok = !fields.isEmpty();
        if (!ok)
            fail(QString("%1: no index %2").arg(m_tableName, base));
    }
    m_indexName = ok && !base.isEmpty() ? canonical + ext : QString();
    // Two indexes on the same fields give the same order, so only a change of fields reloads. The
    // current row is kept by its rowid.
    if (fields != m_indexFields) {
        m_indexFields = fields;
        if (active() && checkBrowse()) {
            const qint64 keep = m_rows.empty() ? -1 : m_rows[static_cast<size_t>(m_cursor)].rowid;
            load(keep);
        }
    }
    return ok;
}

// --- VerificaIndice --------------------------------------------------------------------

static QString verificaIndice(TDBTable& table, const QString& fields, int createFlag)
{
    // Puts the table back in rowid order, whatever the outcome. The name returned is not applied;
    // the caller passes it to setIndexName.
    table.setIndexName(QString());
    if (table.tableName().isEmpty() || fields.isEmpty() || !table.exists())
        return {};
    QSqlDatabase db = table.database();
    const QString ext = QString(".") + kIndexExtension;

    // Look up: the first index (in creation order) on exactly these fields.
    QStringList indexes;
    {
        QSqlQuery q(db);
        q.prepare("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE ORDER BY rowid");
        q.addBindValue(table.tableName());
        if (!q.exec())
            return {};
        while (q.next())
            indexes << q.value(0).toString();
    }
    // Order and letter case must agree: "A;B" matches an index on A then B, not one on B then A.
    for (const QString& index : indexes)
        if (indexColumns(db, table.tableName(), index, nullptr).join(';') == fields)
            return index + ext;
    // With 0 the call is a pure look-up; any other value lets it change the database.
    if (createFlag == 0)
        return {};

    // Every field must be a column of the table.
    QStringList columns;
    {
        QSqlQuery q(db);
        q.prepare("SELECT name FROM pragma_table_info(?)");
        q.addBindValue(table.tableName());
        if (!q.exec())
            return {};
        while (q.next())
            columns << q.value(0).toString();
    }
    // SQLite can take a double-quoted name that matches no column for a string literal, so a wrong
    // field name might not be refused by CREATE INDEX.
    const QStringList wanted = fields.split(';');
    for (const QString& f : wanted)
        if (!columns.contains(f, Qt::CaseInsensitive))
            return {};

    // The part before the first dot names the index: table "Tabella.dat" with "MODELLO;PAESE"
    // gives TABELLA_MODELLO_PAESE.
    const QString tableWord = table.tableName().section('.', 0, 0).toUpper();
    const QString name = tableWord + "_" + QString(fields).replace(';', '_');

    // A same-named index of another table is not ours to replace.
    QSqlQuery q(db);
    // Index names are unique across a whole database, not per table, so this looks at all of them.
    q.prepare("SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = ? COLLATE NOCASE");
    q.addBindValue(name);
    if (!q.exec())
        return {};
    if (q.next() && q.value(0).toString().compare(table.tableName(), Qt::CaseInsensitive) != 0)
        return {};
    // Ends the read of sqlite_master; SQLite refuses to drop an index while a statement on the
    // connection is still reading.
    q.finish();

    // An index of that name on other fields is replaced.
    QStringList cols;
    for (const QString& f : wanted)
        cols << quotedIdentifier(f);
    if (!q.exec("DROP INDEX IF EXISTS " + quotedIdentifier(name)))
        return {};
    if (!q.exec(QString("CREATE INDEX %1 ON %2 (%3)").arg(quotedIdentifier(name), quotedIdentifier(table.tableName()), cols.join(", "))))
        return {};
    return name + ext;
}

QString VerificaIndice(TDBTable& table, const QString& fields, int createFlag)
{
    // An exception ends as an empty name, like an index not found or not created, so callers have
    // a single result to test.
    try {
        return verificaIndice(table, fields, createFlag);
    } catch (const std::exception&) {
        return {};
    }
}
