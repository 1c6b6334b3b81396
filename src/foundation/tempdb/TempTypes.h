#pragma once

#include "foundation/dataset/FieldDef.h"

#include <QString>
#include <optional>

namespace qel::tempdb {

// Column types of the temporary tables. The declared type keeps what the field was, so that
// a table read back gives the same field types: INTEGER, NUMERIC(p,s) for money (held
// exactly, see Sqlite.cpp), DOUBLE PRECISION, VARCHAR(n), TEXT (memo), DATE, TIME,
// TIMESTAMP, BOOLEAN, BLOB. Dates are ISO texts, texts UTF-8.
QString declaredType(const FieldDef& field);

// The field described by a declared type; std::nullopt when the type says nothing
// (expressions, a column declared without a type), so the values decide.
std::optional<FieldDef> fieldFromDeclaredType(const QString& name, const QString& declared);

// Table names come from code: letters, digits and underscores, not starting with a digit.
// Anything else throws qel::Error.
QString checkedTableName(const QString& table);

// A name in double quotes for SQL text.
QString quotedName(const QString& name);

// Makes the field names unique (case-insensitively) by appending _1, _2, ...; a query
// that names a column twice (P.*, F.* over a join) still gives a table.
void makeNamesUnique(FieldDefs& fields);

} // namespace qel::tempdb
