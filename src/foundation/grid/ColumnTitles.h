#pragma once

#include "foundation/dataset/FieldDef.h"

#include <QString>

namespace qel {

// The title a list shows over a column of its base table: the caption the table's form shows
// for the field, without its colon (the member list's titles are the member form's captions).
// Empty for a field without one: the list shows the field name.
QString ColumnTitleOf(const QString& table, const QString& field);
// The title of a field's column in a grid over `table` (empty: a grid without a base table).
// The base table's mapping first: it may title a joined column as its own form shows it (a
// plot's tenant). Then the column's own table, for joined columns and for grids without a base
// table, unless the select renamed the column.
QString ColumnTitleOf(const QString& table, const FieldDef& field);

// What a user calls the rows of a table ("Mitglieder" for T_MITGL), for protocols and lists
// that name tables; the table's own name for a table without one (names case-insensitive).
QString TableTitleOf(const QString& table);

} // namespace qel
