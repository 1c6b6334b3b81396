#pragma once

#include "foundation/core/Value.h"
#include "foundation/db/Statement.h"

#include <QList>
#include <QString>

namespace qel {

namespace db { class Database; }

// The plain routines nearly all database work goes through. Each call runs in a transaction
// of its own on the given connection, commits (also after a select) and cleans up, on success
// and failure alike. Values always go in as bound parameters (the ? markers of the SQL).

// Runs a statement. False for an empty SQL text or when the commit fails (then rolled back);
// an error while executing reaches the caller as qel::DbError.
bool ExecuteIBSQL(db::Database& database, const QString& sql, const db::Params& params = {});

// The named column of the first row; empty for an empty SQL text, no row or NULL.
// Double quotes in the SQL text become single quotes (for literals the code itself writes).
Value GetIBSQLResult(db::Database& database, const QString& column, const QString& sql,
                     const db::Params& params = {});

// The named columns ("A, B ,C") of the single row into `result`. False for no row; for more
// than one row shows "Abfrage mehrdeutig!" and returns false with an empty result.
bool GetIBSQLResults(db::Database& database, const QString& columns, const QString& sql, VarArray& result,
                     const db::Params& params = {});

// A line of a list filled from a query, with the key of its row when one was asked for.
struct ListEntry {
    QString text;
    qint64 key = 0;
    bool operator==(const ListEntry&) const = default;
};

// Fills `list` with the column's text of every row, in the query's order. Errors while
// reading are swallowed: the list keeps the lines read so far.
void FillListFromSQL(db::Database& database, const QString& sql, const QString& column, QList<ListEntry>& list,
                     const QString& keyColumn = {}, const db::Params& params = {});

} // namespace qel
