#pragma once

#include <QString>
#include <QStringList>

namespace qel {

class RecordSet;

// The entries of the search box: for every row in the view, the texts of the search fields
// joined by "  |  ", sorted (German order, ignoring case) and each once. The current row
// does not move. No fields give no entries; unknown fields are left out.
QStringList buildSearchEntries(const RecordSet& set, const QStringList& fields);

// Moves to the first row (in the view's order) whose search fields begin with the values of
// the entry, field by field. False, and nothing moves, when none matches.
bool locateSearchEntry(RecordSet& set, const QStringList& fields, const QString& entry);

// The search fields as `SBFeldliste` holds them, separated by ";".
QStringList splitFieldList(const QString& list);

} // namespace qel
