#pragma once

#include <QString>

namespace qel {

// The title a list shows over a column of its base table: the caption the table's form shows
// for the field, without its colon (the member list's titles are the member form's captions).
// Empty for a field without one: the list shows the field name.
QString ColumnTitleOf(const QString& table, const QString& field);

} // namespace qel
