#pragma once

#include "foundation/core/Value.h"

#include <QString>

namespace qel::reports {

// The text of a value under a display format of a report object:
// - "%w.pn" numbers with thousands separators and p decimals ("%2.2n" → 1.234,56),
//   "%w.pf" without separators, "%d" whole numbers, "%w.pm" amounts with " €";
// - FormatFloat patterns ",0.00", "0.0000", "#,##0.00 €";
// - date patterns "dd.mm.yyyy", "dd.mm.yy hh:nn" (m is the month, n the minute);
// - empty: the value as the program shows it (dates dd.MM.yyyy, decimal comma).
// `decimals` >= 0 replaces the decimals of a number format (the decimals field of an object).
// Amounts (qel::Money) are rounded exactly, half away from zero; no double is involved.
QString formatReportValue(const Value& value, const QString& format, int decimals = -1);

// True when the format is one formatReportValue understands (empty included).
bool isValidReportFormat(const QString& format);

} // namespace qel::reports
