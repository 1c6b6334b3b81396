#pragma once

#include "foundation/core/Error.h"
#include "foundation/dataset/RecordSet.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace qel {

namespace db { class Database; class Transaction; }

// A row of a change log that could not be written. The message is in plain words for the user
// (a refusal by the database adds the database's own text below it); detail() names the table
// and the row's key for diagnosis.
class ResolveError : public Error {
public:
    enum class Kind {
        Conflict,  // another seat holds the row: saving again in a moment can succeed
        Stale,     // another seat changed or deleted the row since it was read: saving again cannot
        Failed,    // the database refused the statement (constraint, type, ...)
    };
    ResolveError(const QString& message, Kind kind, RecordSet::RowId row, const QString& detail = {})
        : Error(message), m_kind(kind), m_row(row), m_detail(detail) {}
    Kind kind() const { return m_kind; }
    RecordSet::RowId row() const { return m_row; }
    // "T_MITGL (ID_MG=5)": the table and the row as the database knows them.
    const QString& detail() const { return m_detail; }

private:
    Kind m_kind;
    RecordSet::RowId m_row;
    QString m_detail;
};

// A base table as the database describes it.
struct TableInfo {
    struct Column {
        QString name;
        bool computed = false;
        bool blob = false;
    };
    QString name;                 // as stored in the system tables
    std::vector<Column> columns;  // in position order
    QStringList primaryKey;       // empty when the table has none

    const Column* column(const QString& name) const;  // case-insensitive; nullptr if none
};

// Reads a table's columns and primary key from the system tables. The name is looked up
// as given and upper-cased; qel::Error when there is no such table or view. Callers pass
// names from code; nothing but a name found here ever reaches SQL text.
TableInfo readTableInfo(db::Transaction& transaction, const QString& table);
// The name as an SQL identifier: double-quoted, inner quotes doubled.
QString quotedIdentifier(const QString& name);

// Writes the change log of a RecordSet into one base table.
//
// Which fields: a field is written when it belongs to the table (its originTable is the table,
// or it has no origin and its name is a column of the table), is not readOnly and its column
// is not computed. Fields of other tables (joins) and expressions are never written.
// Order: deletions, then changes, then insertions, each in the order they were made.
// Finding a row: with a primary key whose columns are all fields of the set, by the key's
// original values; otherwise by all written fields of the original row compared with
// IS NOT DISTINCT FROM (one row at most, ROWS 1).
// Conflicts: a change also requires every changed column, memo and blob columns included,
// to still hold its original value; a deletion requires every written field to hold it. A row not
// found so (changed or deleted meanwhile) or locked by another seat's open transaction is a
// ResolveError of kind Conflict; a statement the database refuses one of kind Failed.
// Insertions name only the fields that have a value, so omitted columns get their defaults.
class Resolver {
public:
    // In one transaction of its own: all rows or none. On success the set's change log is
    // merged; on failure the transaction is rolled back, the log kept and the error thrown.
    static void applyUpdates(db::Database& database, const QString& table, RecordSet& set);
    // Into the caller's transaction. The caller commits and then calls set.mergeChangeLog();
    // on an exception the caller rolls back and the log is still complete.
    static void applyUpdates(db::Transaction& transaction, const QString& table, RecordSet& set);
    // The change log in the order it is written: deletions free keys that changes and
    // insertions may take; each group in the order the rows were first changed.
    static std::vector<RecordSet::Change> writingOrder(const RecordSet& set);
};

// Writes single rows of a set's change log into one table, in the caller's transaction, by
// the rules of Resolver (which writes all of them so).
class RowWriter {
public:
    // Reads the table's description; qel::Error when there is no such table.
    RowWriter(db::Transaction& transaction, const QString& table, const RecordSet& set);
    ~RowWriter();
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;
    // A ResolveError when the database refuses the row or another seat has it.
    void write(const RecordSet::Change& change);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace qel
