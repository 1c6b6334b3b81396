#pragma once

#include "foundation/core/Value.h"

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace qel::tempdb {

// One SQLite connection; closed with the object. Failures throw qel::Error.
class SqliteConnection {
public:
    SqliteConnection() = default;
    explicit SqliteConnection(const QString& name) { open(name); }
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    void open(const QString& name);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    sqlite3* handle() const;

    // Runs statements without parameters or results (DDL, savepoints).
    void exec(const QString& sql);
    // Rows changed by the last insert, update or delete.
    qint64 changes() const;

private:
    sqlite3* m_db = nullptr;
};

// The storage class SQLite holds a value in.
enum class StorageClass { Null, Integer, Real, Text, Blob };

// One prepared statement; finalized with the object.
class SqliteStatement {
public:
    // Prepares the first statement of `sql`; `rest` (when given) receives the text after it.
    SqliteStatement(const SqliteConnection& connection, const QString& sql, QString* rest = nullptr);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Binds the values to the ? markers in order; a count that differs throws.
    void bind(const VarArray& params);
    // Steps once: true with a row, false when done.
    bool step();
    void reset();

    bool isEmpty() const { return m_stmt == nullptr; }  // the text held only blanks or comments
    int columnCount() const;
    QString columnName(int index) const;
    QString declaredType(int index) const;  // empty for expressions

    StorageClass storageClass(int index) const;
    // The column of the current row as the value type SQLite holds it in.
    Value naturalValue(int index) const;
    // The column of the current row converted to a field type.
    Value value(int index, Value::Type type) const;

private:
    [[noreturn]] void fail() const;

    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_sql;
};

// A savepoint that rolls back unless released: a failed replacement leaves the old table.
class Savepoint {
public:
    explicit Savepoint(SqliteConnection& connection);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    void release();

private:
    SqliteConnection& m_connection;
    bool m_open = true;
};

} // namespace qel::tempdb
