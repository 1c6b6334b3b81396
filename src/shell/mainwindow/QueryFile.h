#pragma once

#include "foundation/dataset/FieldDef.h"
#include "foundation/db/Statement.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qel {

namespace db { class Database; class Transaction; }

// A stored query file run by the main window's "Ausführen auf ..." entries: only what
// Firebird itself reports as a select runs, in a read-only transaction, and the values the
// user types for its named parameters (":JAHR") travel as bound parameters, never as text.

// The query text with each named parameter replaced by "?", and the names in the order of
// their occurrence (a name used twice is listed twice). Colons inside string literals,
// quoted names and comments are not parameters. A trailing ";" is dropped.
struct ParameterisedQuery {
    QString sql;
    QStringList names;
};
ParameterisedQuery ParameteriseQuery(const QString& text);

// Runs the query text on the database: refuses anything but a plain select (the message of
// SelectOnlyMessage(), std::nullopt), asks the value of every parameter occurrence through `askValue` (the name
// with its colon; std::nullopt when the user cancels, which ends the run without a query),
// and reads the result in a read-only transaction. A typed value in single quotes loses them,
// an empty one is NULL. Database errors reach the caller.
// Without `askValue` the prompter asks ("Eingabe Abfrageparameter", prompt ":NAME=").
std::optional<RecordData> RunSelectQuery(db::Database& database, const QString& text,
                                         const std::function<std::optional<QString>(const QString& name)>& askValue = {});

} // namespace qel
