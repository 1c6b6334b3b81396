#pragma once

#include "foundation/core/Value.h"
#include "foundation/dataset/FieldDef.h"
#include "foundation/db/Statement.h"
#include "foundation/tempdb/Sqlite.h"
#include "foundation/tempdb/TempTable.h"

#include <QList>
#include <QString>
#include <memory>

namespace qel {

namespace db { class Database; class Transaction; }
class RecordSet;

// The temporary database: lists and printed documents copy query results into its tables
// (TEMP for most reports, TLIST, STAB, ... for those that need several) and the report
// module reads them from there. It is an SQLite database in memory, private to this object:
// every run (and every CheckDatabase) starts empty, and nothing is left on disk.
//
// A table created again under the same name replaces the old one; a failed replacement
// leaves the old table as it was. Results read from it (RecordSet, RecordData, the rows of
// ATAB/ATAB2) are copies in memory, so they stay valid while their source table is replaced.
// Money (NUMERIC(18,4)) reads back as the same qel::Money, texts are UTF-8, dates ISO texts.
//
// Values from outside reach SQL as bound parameters (?); table names come from code and are
// checked (letters, digits, underscores). SQLite failures throw qel::Error.
class TADBs {
public:
    TADBs();
    ~TADBs();
    TADBs(const TADBs&) = delete;
    TADBs& operator=(const TADBs&) = delete;

    // Starts the temporary database anew, empty. True when it is ready; otherwise shows
    // "Temporäre DB ... konnte nicht erstellt werden" and returns false.
    bool CheckDatabase();
    bool isOpen() const { return m_connection.isOpen(); }
    QString databaseName() const;

    // Copies the result of a select on a Firebird database into the table (replacing it).
    // Double quotes in the SQL text become single quotes (literals the code writes itself).
    // Within a db::StatementScope of the database the select is prepared once.
    // False at once for an empty table name or SQL; a query without rows gives an empty table
    // with the query's fields. Errors of the query reach the caller as qel::DbError.
    bool CreateIBSQLResult(db::Database& database, const QString& table, const QString& sql,
                           const db::Params& params = {});
    // The same inside the caller's transaction (it sees what that transaction wrote).
    bool CreateIBSQLResult(db::Transaction& transaction, const QString& table, const QString& sql,
                           const db::Params& params = {});
    // The rows a copy of the select would hold, read into memory instead: the same fields
    // (names made unique, types as the table declares them) and values, without a table.
    // Within a db::StatementScope of the database the select is prepared once.
    static RecordData ReadIBSQLResult(db::Database& database, const QString& sql, const db::Params& params = {});
    static RecordData ReadIBSQLResult(db::Transaction& transaction, const QString& sql, const db::Params& params = {});
    // The same for a select on the temporary database; the select may read the very table it
    // replaces (it is read completely first).
    bool CreateAbsSQLResult(const QString& table, const QString& sql, const VarArray& params = {});
    // Runs one statement on the temporary database, its text as written (a second statement
    // in the text is refused). False for an empty text.
    bool ExecuteAbsSQL(const QString& sql, const VarArray& params = {});
    // The named column of the first row; empty for an empty text, no row, NULL or a column
    // the query lacks. Double quotes become single quotes.
    Value GetAbsSQLResult(const QString& column, const QString& sql, const VarArray& params = {});
    // The named columns ("A,B,C", blanks are part of the names) of the single row into
    // `result`. False for no row; for more than one row shows "Abfrage mehrdeutig!" and
    // returns false with an empty result. Double quotes become single quotes.
    bool GetAbsSQLResults(const QString& columns, const QString& sql, VarArray& result,
                          const VarArray& params = {});

    // Copies the rows of `data` (in its current order and filter) into the table, with its
    // fields plus the integer field POS_int numbering the rows from 1; texts lose trailing
    // blanks. A closed set is opened for the copy and closed again. False for an empty name.
    bool CopyCDSToAbs(RecordSet& data, const QString& table);
    // Copies the marked rows of `data` (walked in its current order) into the table; returns
    // the number of rows copied. 0, and no table, when the set is closed or nothing is marked.
    int CreateATabFromSelections(const RecordSet& data, const QString& table);
    // The same for a grid that marks rows by key: the rows whose `keyField` is in `keys`.
    int CreateATabFromSelections(const RecordSet& data, const QString& keyField, const QList<qint64>& keys,
                                 const QString& table);

    // The report data tables: ATAB on TEMP ("frxTab"), ATAB2 without a fixed table ("frxTab1").
    TempTable& ATAB() { return m_atab; }
    TempTable& ATAB2() { return m_atab2; }
    // Closes the table object and deletes the table behind it when it exists; errors ignored.
    void Delete_ATAB();
    void Delete_ATAB2();

    // --- For code that builds or reads tables itself ------------------------------------------
    // Creates the table with these fields, replacing one of the same name.
    void createTable(const QString& table, const FieldDefs& fields);
    // Appends rows (values in the table's column order) in one step: all or none.
    void insertRows(const QString& table, const std::vector<VarArray>& rows);
    bool tableExists(const QString& table) const;
    // Deletes the table when it exists.
    void dropTable(const QString& table);
    // The fields of a table as it was created (qel::Error when it does not exist).
    FieldDefs tableFields(const QString& table) const;
    // The complete result of a select on the temporary database, read into memory. Declared
    // columns keep their types; an expression column takes the type of its values.
    RecordData readQuery(const QString& sql, const VarArray& params = {}) const;
    // A RecordSet over a select on the temporary database, open. With a base table its rows
    // can be edited and applyUpdates() writes them to that table; without, it is read-only.
    std::unique_ptr<RecordSet> openQuery(const QString& sql, const VarArray& params = {},
                                         const QString& baseTable = {});

    tempdb::SqliteConnection& connection() { return m_connection; }
    const tempdb::SqliteConnection& connection() const { return m_connection; }

private:
    void replaceTable(const QString& table, FieldDefs fields, const std::vector<VarArray>& rows);
    void dropTableNoCheck(const QString& table);
    void createTableNoCheck(const QString& table, const FieldDefs& fields);
    int copyRows(const RecordSet& data, const QString& table, const std::vector<int>& rows, bool numbered);

    tempdb::SqliteConnection m_connection;
    TempTable m_atab;
    TempTable m_atab2;
};

} // namespace qel
