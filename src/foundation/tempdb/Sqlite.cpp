/*
 * Wraps the SQLite C interface for the temporary database. A connection object owns the handle, a
 * statement object owns one prepared statement and converts between Value and SQLite storage, and
 * a savepoint guards a table replacement. Failures throw qel::Error with a German message,
 * SQLite's text and, where known, the SQL. Values are written in forms the readers parse back:
 * dates and times as ISO text, and money as a double or, when too large, as decimal text in a
 * blob.
 */
#include "foundation/tempdb/Sqlite.h"

#include "foundation/core/Error.h"

#include <sqlite3.h>

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace qel::tempdb {

namespace {

// Without a connection the message says so instead of asking SQLite for one.
[[noreturn]] void raise(sqlite3* db, const QString& sql = {})
{
    QString text = QStringLiteral("Fehler in der temporären Datenbank: %1")
                       .arg(QString::fromUtf8(db ? sqlite3_errmsg(db) : "keine Verbindung"));
    if (!sql.isEmpty())
        text += QLatin1Char('\n') + sql;
    throw Error(text);
}

// Money up to 10^11 survives a double exactly (15 significant digits); larger amounts are
// kept as their decimal text in a blob, which no column affinity rewrites.
constexpr qint64 ExactDoubleUnits = 1'000'000'000'000'000LL;

QString timeText(const QTime& t)
{
    // Milliseconds are written only when present, so a time is written as 08:30:00 rather than
    // 08:30:00.000.
    return t.msec() ? t.toString(QStringLiteral("HH:mm:ss.zzz")) : t.toString(QStringLiteral("HH:mm:ss"));
}

void bindText(sqlite3_stmt* stmt, int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the UTF-8 buffer dies
    // when this function returns.
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void bindValue(sqlite3_stmt* stmt, int index, const Value& v)
{
    switch (v.type()) {
    case Value::Type::Empty: sqlite3_bind_null(stmt, index); break;
    case Value::Type::Bool: sqlite3_bind_int64(stmt, index, v.toBool() ? 1 : 0); break;
    case Value::Type::Int: sqlite3_bind_int64(stmt, index, v.toInt64()); break;
    case Value::Type::Money: {
        const Money m = v.toMoney();
        // Amounts inside the exact range go in as a double amount. Anything beyond it goes in as
        // the four-decimal text that moneyFromText reads back.
        if (m.units() > -ExactDoubleUnits && m.units() < ExactDoubleUnits) {
            sqlite3_bind_double(stmt, index, double(m.units()) / double(Money::UnitsPerOne));
        } else {
            const QByteArray text = m.toString(4).toLatin1();
            sqlite3_bind_blob(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        break;
    }
    case Value::Type::Double: sqlite3_bind_double(stmt, index, v.toDouble()); break;
    case Value::Type::Text: bindText(stmt, index, v.toString()); break;
    case Value::Type::Date: bindText(stmt, index, v.toDate().toString(Qt::ISODate)); break;
    case Value::Type::Time: bindText(stmt, index, timeText(v.toTime())); break;
    case Value::Type::DateTime: {
        const QDateTime dt = v.toDateTime();
        bindText(stmt, index, dt.date().toString(Qt::ISODate) + QLatin1Char(' ') + timeText(dt.time()));
        break;
    }
    case Value::Type::Bytes: {
        const QByteArray bytes = v.toBytes();
        sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

QTime parseTime(const QString& text)
{
    const QString t = text.trimmed();
    // The longest format is tried first, so text with milliseconds keeps them; HH:mm still accepts
    // times written without seconds.
    for (const auto& format : {QStringLiteral("HH:mm:ss.zzz"), QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm")}) {
        const QTime time = QTime::fromString(t, format);
        if (time.isValid())
            return time;
    }
    return {};
}

QDate parseDate(const QString& text)
{
    // Only the first ten characters are read as ISO, so "2024-12-31 08:00:00" yields its date.
    // Other text falls back to Value's own date reading.
    const QDate d = QDate::fromString(text.trimmed().left(10), Qt::ISODate);
    return d.isValid() ? d : Value(text).toDate();
}

QDateTime parseDateTime(const QString& text)
{
    const QString t = text.trimmed();
    const QDate date = parseDate(t);
    if (!date.isValid())
        return {};
    // Any time starts after the date and one separator character. An unreadable or absent time
    // becomes midnight.
    const QString rest = t.mid(10);
    if (rest.isEmpty())
        return wallClockDateTime(date, QTime(0, 0));
    const QTime time = parseTime(rest.mid(1));
    return wallClockDateTime(date, time.isValid() ? time : QTime(0, 0));
}

// The text written for large amounts ("-922337203685477.5807") is read without the range
// limit of typed input; anything else as a typed amount.
Money moneyFromText(const QString& text)
{
    static const QRegularExpression plain(QStringLiteral("^(-?)(\\d{1,15})(?:\\.(\\d{1,4}))?$"));
    const auto match = plain.match(text.trimmed());
    if (match.hasMatch()) {
        // __int128 holds up to 15 whole digits times UnitsPerOne without overflow. The fraction is
        // padded on the right, so "12.5" adds 5000. "-922337203685477.5807" gives exactly the
        // qint64 maximum before the sign is applied; anything larger falls through to
        // Money::parse.
        const __int128 units = __int128(match.captured(2).toLongLong()) * Money::UnitsPerOne
            + match.captured(3).leftJustified(4, QLatin1Char('0')).toLongLong();
        if (units <= std::numeric_limits<qint64>::max())
            return Money::fromUnits(qint64(match.captured(1).isEmpty() ? units : -units));
    }
    // Text that Money::parse cannot read gives a default Money.
    return Money::parse(text).value_or(Money());
}

} // namespace

SqliteConnection::~SqliteConnection()
{
    close();
}

void SqliteConnection::open(const QString& name)
{
    // Opening again closes the current handle first.
    close();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        // sqlite3_open_v2 can hand back a handle even when it fails, so that handle is closed
        // before throwing.
        sqlite3_close(db);
        throw Error(QStringLiteral("Fehler in der temporären Datenbank: %1").arg(message));
    }
    // Double quotes name columns and tables only; a string in double quotes is an error
    // instead of silently becoming a literal.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    m_db = db;
}

void SqliteConnection::close()
{
    if (m_db) {
        // sqlite3_close_v2 defers the actual close while prepared statements on the handle remain
        // unfinalized.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

sqlite3* SqliteConnection::handle() const
{
    // Statements and exec get the handle through here, so using a closed connection throws instead
    // of passing a null handle on.
    if (!m_db)
        throw Error(QStringLiteral("Die temporäre Datenbank ist nicht geöffnet."));
    return m_db;
}

void SqliteConnection::exec(const QString& sql)
{
    // sqlite3_exec runs every statement in the text, one after another.
    if (sqlite3_exec(handle(), sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        raise(m_db, sql);
}

qint64 SqliteConnection::changes() const
{
    return sqlite3_changes64(handle());
}

SqliteStatement::SqliteStatement(const SqliteConnection& connection, const QString& sql, QString* rest)
    : m_db(connection.handle()), m_sql(sql)
{
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    // Passing the byte length lets SQLite stop at the buffer end. tail points into utf8, just
    // after the first statement.
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &m_stmt, &tail) != SQLITE_OK)
        raise(m_db, sql);
    // The rest is rebuilt from the bytes between tail and the end of utf8, which is still alive
    // here.
    if (rest)
        *rest = tail ? QString::fromUtf8(tail, int(utf8.constData() + utf8.size() - tail)) : QString();
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

void SqliteStatement::fail() const
{
    raise(m_db, m_sql);
}

void SqliteStatement::bind(const VarArray& params)
{
    // A text of only blanks or comments prepares no statement, and then exactly zero values are
    // accepted.
    const int expected = m_stmt ? sqlite3_bind_parameter_count(m_stmt) : 0;
    if (int(params.size()) != expected)
        throw Error(QStringLiteral("Fehler in der temporären Datenbank: %1 Parameter erwartet, %2 übergeben\n%3")
                        .arg(expected).arg(params.size()).arg(m_sql));
    if (!m_stmt)
        return;
    // Old bindings are cleared first, because reset keeps them.
    sqlite3_clear_bindings(m_stmt);
    for (int i = 0; i < expected; ++i)
        bindValue(m_stmt, i + 1, params[size_t(i)]);
}

bool SqliteStatement::step()
{
    if (!m_stmt)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any other result code throws; fail never returns.
    fail();
}

void SqliteStatement::reset()
{
    // reset makes the statement runnable again for the next bind and step.
    if (m_stmt)
        sqlite3_reset(m_stmt);
}

int SqliteStatement::columnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

QString SqliteStatement::columnName(int index) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, index));
}

QString SqliteStatement::declaredType(int index) const
{
    const char* decl = sqlite3_column_decltype(m_stmt, index);
    return decl ? QString::fromUtf8(decl) : QString();
}

StorageClass SqliteStatement::storageClass(int index) const
{
    // SQLite reports the type of the value in the current row, which may differ from row to row in
    // the same column.
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER: return StorageClass::Integer;
    case SQLITE_FLOAT: return StorageClass::Real;
    case SQLITE_TEXT: return StorageClass::Text;
    case SQLITE_BLOB: return StorageClass::Blob;
    default: return StorageClass::Null;
    }
}

Value SqliteStatement::naturalValue(int index) const
{
    switch (storageClass(index)) {
    case StorageClass::Null: return {};
    case StorageClass::Integer: return Value(qint64(sqlite3_column_int64(m_stmt, index)));
    case StorageClass::Real: return Value(sqlite3_column_double(m_stmt, index));
    case StorageClass::Text: return value(index, Value::Type::Text);
    case StorageClass::Blob: return value(index, Value::Type::Bytes);
    }
    return {};
}

Value SqliteStatement::value(int index, Value::Type type) const
{
    const StorageClass storage = storageClass(index);
    if (storage == StorageClass::Null)
        return {};
    // sqlite3_column_text is called before sqlite3_column_bytes, so the byte count is that of the
    // UTF-8 text.
    const auto text = [&] {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
        return QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, index));
    };
    const auto number = [&] { return sqlite3_column_double(m_stmt, index); };
    switch (type) {
    case Value::Type::Empty: return naturalValue(index);
    case Value::Type::Bool:
        // Numbers count as true when nonzero; text goes through Value's own conversion.
        if (storage == StorageClass::Integer || storage == StorageClass::Real)
            return Value(number() != 0);
        return Value(Value(text()).toBool());
    case Value::Type::Int:
        if (storage == StorageClass::Integer)
            return Value(qint64(sqlite3_column_int64(m_stmt, index)));
        // A real read as an integer is rounded half away from zero, so 2.5 gives 3.
        if (storage == StorageClass::Real)
            return Value(qint64(std::llround(number())));
        return Value(Value(text()).toInt64());
    case Value::Type::Money:
        if (storage == StorageClass::Integer)
            return Value(Money::fromInt(sqlite3_column_int64(m_stmt, index)));
        if (storage == StorageClass::Real)
            return Value(Money::fromDouble(number()));
        // Text and blob storage are read as the decimal text that bindValue writes for large
        // amounts.
        return Value(moneyFromText(text()));
    case Value::Type::Double:
        if (storage == StorageClass::Integer || storage == StorageClass::Real)
            return Value(number());
        return Value(Value(text()).toDouble());
    case Value::Type::Text: return Value(text());
    // Dates and times are read from text whatever their storage class, matching the ISO text that
    // bindValue writes.
    case Value::Type::Date: return Value(parseDate(text()));
    case Value::Type::Time: return Value(parseTime(text()));
    case Value::Type::DateTime: return Value(parseDateTime(text()));
    case Value::Type::Bytes: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(m_stmt, index));
        return Value::bytes(QByteArray(p, sqlite3_column_bytes(m_stmt, index)));
    }
    }
    return {};
}

Savepoint::Savepoint(SqliteConnection& connection)
    : m_connection(connection)
{
    // SQLite savepoints nest by name, so rollback to and release act on the most recent
    // qel_replace.
    m_connection.exec(QStringLiteral("savepoint qel_replace"));
}

Savepoint::~Savepoint()
{
    if (!m_open)
        return;
    try {
        // Rolling back to the savepoint undoes the work but leaves the savepoint open, so release
        // has to follow to remove it.
        m_connection.exec(QStringLiteral("rollback to qel_replace"));
        m_connection.exec(QStringLiteral("release qel_replace"));
    } catch (...) {
        // Undoing a failed replacement must not hide the failure itself.
    }
}

void Savepoint::release()
{
    // m_open is cleared only after release succeeds. If release throws, the destructor still rolls
    // back.
    m_connection.exec(QStringLiteral("release qel_replace"));
    m_open = false;
}

} // namespace qel::tempdb
