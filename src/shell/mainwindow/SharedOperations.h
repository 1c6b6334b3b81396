#pragma once

#include "foundation/core/Value.h"
#include "foundation/dataset/RecordSet.h"

#include <QString>

#include <functional>
#include <vector>

namespace qel {

// The plain parts of the main window's shared operations, apart from the window.

// The progress bar's position for `position` of `total`: 0 when the position is 0 (or the
// total is not above 0), else position × 100 / total rounded to the nearest integer, halves
// to even, within 0..100.
int ProgressPercent(qint64 position, qint64 total);

// A list of values, each followed by the delimiter ("A,B,D,"), with the value added: sorted,
// duplicates and empty parts dropped. A list without its last delimiter is completed first, so
// that the value never runs into the last item. The delimiter must be one character.
QString AddFeldwertDistinctText(const QString& list, const QString& value, const QString& delimiter);
// The same list without the first item that equals the value (whole items, case-sensitive):
// removing B from "AB,C," leaves "AB,C,"; from "A,B,C," gives "A,C,". A list without the item
// comes back unchanged.
QString DelFeldwertDistinctText(const QString& list, const QString& value, const QString& delimiter);

// Sets a field on the given rows (in their order): go to the row, edit, set the new value the
// function gives for the current one, post. The rows are RecordSet row ids (a grid's marks).
// Stops at the first error, which reaches the caller (the row being edited is cancelled).
void SetFieldOnRows(RecordSet& set, const std::vector<RecordSet::RowId>& rows, const QString& field,
                    const std::function<Value(const Value& current)>& change);

// The short name of a free field behind a label: the second and third character of the
// label's object name ("lF1" -> "F1").
QString FreeFieldShortName(const QString& objectName);

} // namespace qel
