#pragma once

#include "foundation/core/Value.h"
#include "foundation/dataset/FieldDef.h"

#include <QMap>
#include <QString>

namespace qel {

namespace db { class Database; class Transaction; }

// What Firebird says a prepared statement is (its statement type).
enum class StatementType { Select, SelectForUpdate, Insert, Update, Delete, Ddl, ExecProcedure, SetGenerator, Other };

// Prepares the statement in the transaction (nothing runs) and returns its type. Errors of
// the statement (syntax, unknown table) reach the caller as qel::DbError.
StatementType PreparedStatementType(db::Transaction& transaction, const QString& sql);

// "Hier können nur Abfragen (select..) ausgeführt werden, ..." — the refusal of anything
// but a query.
QString SelectOnlyMessage();

// True when the statement is a plain query by the server's own statement type: a select (also
// one starting with WITH) that locks nothing. An execute block is refused even when it
// returns rows, since its body may write.
bool IsPlainSelect(db::Transaction& transaction, const QString& sql);

// Throws qel::Error with SelectOnlyMessage() unless IsPlainSelect.
void CheckSelectOnly(db::Transaction& transaction, const QString& sql);

// A query typed or stored by a user, run the only way such a query runs: its :PARAMETERS
// become bound parameters with the values given by name (a value typed in single quotes
// loses them; an empty value is NULL), it must be a plain select, and it reads in a read-only
// transaction. Returns all rows. Refusals and errors reach the caller as qel::Error.
RecordData RunUserSelect(db::Database& database, const QString& text, const QMap<QString, QString>& values = {});

// The value a typed parameter travels as.
Value TypedParameterValue(const QString& typed);

} // namespace qel
