#pragma once

#include "foundation/core/Money.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace qel {

// What a user types into an amount or number field, read the German way. Every editor that
// takes amounts (amount edits, grid cells, text edits bound to number fields) reads through
// these, so "1.234" means the same everywhere:
// - the comma is the decimal separator, points group the digits by three: "1.234" is 1234,
//   "1.234,5" is 1234.5, "1.234.567" is 1234567;
// - a single point that does not group by three is a decimal point: "12.5", "0.125";
// - blanks of any kind (also non-breaking ones from pasted text) and a trailing "€" are
//   ignored; a leading "+" or "-" gives the sign;
// - anything else is refused with a message: letters, two commas, malformed groups
//   ("1.2.3,4", "12.34,5"), and more digits before the comma than the field can hold.
//
// The result is the number as plain text with a point ("-1234.5"), or std::nullopt with the
// message in `error`. `maxWholeDigits` is the number of digits before the decimal separator
// the field takes (NUMERIC(18,4): 14).
std::optional<QString> normalizeNumberInput(QStringView text, QString* error = nullptr, int maxWholeDigits = 14);

// An amount typed by the user (see above); more than four decimals are rounded half away from
// zero. std::nullopt with the message in `error` for an empty text or one that is no amount.
std::optional<Money> parseMoneyInput(QStringView text, QString* error = nullptr, int maxWholeDigits = 14);

// The digits before the decimal separator a numeric field of that precision and scale holds
// (precision 0, unknown: 14, what Money holds).
int wholeDigitsOf(int precision, int scale);

} // namespace qel
